// Keys between Qt's events and the window system's codes.
#include "platform/WinControl.h"
#include "platform/qt/QtPrivate.h"

#include <gtest/gtest.h>

TEST(Keys, KeysWithACodeGoBothWays)
{
    const std::pair<int, int> cases[] = {
        {Qt::Key_Delete, VK_DELETE}, {Qt::Key_Left, VK_LEFT},   {Qt::Key_PageUp, VK_PRIOR}, {Qt::Key_Control, VK_CONTROL},
        {Qt::Key_Plus, VK_ADD},      {Qt::Key_Minus, VK_SUBTRACT}, {Qt::Key_F1, VK_F1},     {Qt::Key_F12, VK_F1 + 11},
        {Qt::Key_A, 'A'},            {Qt::Key_9, '9'},
    };
    for (auto [qt, vk] : cases) {
        EXPECT_EQ(VirtualKey(qt), vk) << qt;
        EXPECT_EQ(QtKey(vk), qt) << vk;
    }
    EXPECT_EQ(VirtualKey(Qt::Key_Enter), VK_RETURN);
}

// Their character codes coincide with cursor and editing keys: '.' must not delete, '%' not move.
TEST(Keys, OtherPrintableCharactersHaveNoCode)
{
    for (int qt : {int(Qt::Key_Period), int(Qt::Key_Percent), int(Qt::Key_Ampersand), int(Qt::Key_Exclam),
                   int(Qt::Key_ParenLeft), int(Qt::Key_Comma)})
        EXPECT_EQ(VirtualKey(qt), 0) << qt;
    EXPECT_EQ(QtKey(0x7FFF), int(Qt::Key_unknown));
}

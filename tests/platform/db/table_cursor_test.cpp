// The cursor rules the window relies on, the same for both formats.
#include "DbTestUtil.h"

#include "platform/db/DbError.h"
#include "platform/db/Table.h"

#include <gtest/gtest.h>

namespace {

// The parameter is the file extension, which selects the format WriteKnown produces.
class TableCursor : public ::testing::TestWithParam<const char*> {};

TEST_P(TableCursor, WalksFromFirstToLastAndBack)
{
    TTable t;
    t.SetTableName(dbtest::WriteKnown(dbtest::ScratchDir(), GetParam(), 5));
    t.SetActive(true);
    ASSERT_TRUE(t.Active());
    EXPECT_EQ(t.RecNo(), 1);
    EXPECT_TRUE(t.BOF());
    EXPECT_FALSE(t.EOF());
    EXPECT_FALSE(t.IsEmpty());

    // Counting starts at 1 because opening already stands on the first record. Four calls of Next
    // move to records 2 to 5, and the fifth only sets EOF.
    int seen = 1;
    for (t.Next(); !t.EOF(); t.Next())
        ++seen;
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(t.RecNo(), 5);  // Next at the end sets EOF without moving
    EXPECT_EQ(t.Fields()[0].AsString(), "Na\xC3\xAFve");

    // Prior after EOF both clears the mark and moves, from record 5 to 4.
    t.Prior();
    EXPECT_FALSE(t.EOF());
    EXPECT_EQ(t.RecNo(), 4);
    t.First();
    EXPECT_TRUE(t.BOF());
    t.Prior();
    EXPECT_TRUE(t.BOF());
    EXPECT_EQ(t.RecNo(), 1);
    t.Last();
    // Last sets EOF at once, without a further Next, so a loop that runs while !EOF() does nothing
    // after it.
    EXPECT_TRUE(t.EOF());
    EXPECT_FALSE(t.BOF());
    EXPECT_EQ(t.Fields()[0].AsString(), "Na\xC3\xAFve");
}

TEST_P(TableCursor, RecNoMovesOnlyInsideTheTable)
{
    TTable t;
    t.SetTableName(dbtest::WriteKnown(dbtest::ScratchDir(), GetParam(), 5));
    t.Open();
    t.SetRecNo(3);
    EXPECT_EQ(t.RecNo(), 3);
    EXPECT_FALSE(t.BOF());
    EXPECT_EQ(t.Fields()[0].AsString(), "Crème brûlée");
    // Record numbers run from 1 to 5. Anything outside is ignored without an error, and the cursor
    // stays on record 3.
    for (int bad : {0, -1, 6, 1000}) {
        t.SetRecNo(bad);
        EXPECT_EQ(t.RecNo(), 3) << bad;
    }
    // Returning to the current record keeps the end marks: after walking past the last record
    // and going back to it, Next stays disabled.
    t.Last();
    t.Next();
    t.SetRecNo(5);
    EXPECT_TRUE(t.EOF());
}

TEST_P(TableCursor, EmptyTableIsAtBothEnds)
{
    TTable t;
    t.SetTableName(dbtest::WriteKnown(dbtest::ScratchDir(), GetParam(), 0));
    t.Open();
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_TRUE(t.BOF());
    EXPECT_TRUE(t.EOF());
    EXPECT_EQ(t.RecNo(), 0);
    // The field list comes from the table's structure, so it is complete even without records.
    EXPECT_EQ(t.Fields().Count(), 5);
    t.Next();
    t.Last();
    t.Prior();
    EXPECT_TRUE(t.BOF() && t.EOF());
    // Reading a field with no current record gives empty text instead of an error.
    EXPECT_EQ(t.Fields()[0].AsString(), "");
}

TEST_P(TableCursor, ClosedTableRefusesWorkAndOpenTableKeepsItsName)
{
    TTable t;
    EXPECT_FALSE(t.Active());
    EXPECT_THROW(t.Next(), EDatabaseError);
    EXPECT_THROW(t.IsEmpty(), EDatabaseError);
    EXPECT_EQ(t.Fields().Count(), 0);
    std::string file = dbtest::WriteKnown(dbtest::ScratchDir(), GetParam(), 2);
    t.SetTableName(file);
    t.Open();
    // A new name is refused while the table is open, and the old one stays in force.
    EXPECT_THROW(t.SetTableName("other.dbf"), EDatabaseError);
    EXPECT_EQ(t.TableName(), file);
    t.Close();
    EXPECT_FALSE(t.Active());
    EXPECT_EQ(t.Fields().Count(), 0);
    t.Close();  // closing twice is harmless
    // Closing empties the field list, so indexing it raises the list's error, not a database
    // error.
    EXPECT_THROW(t.Fields()[0], EListError);
}

// Skipping the dot gives the suffixes "dbf" and "db"; GoogleTest does not accept a dot in a test
// name.
INSTANTIATE_TEST_SUITE_P(Formats, TableCursor, ::testing::Values(".dbf", ".db"),
                         [](const auto& info) { return std::string(info.param + 1); });

}  // namespace

// Shared set-up of the window tests: a widget application, message boxes and file dialogs
// answered by hooks, tables written into a scratch folder.
#pragma once

#include "apps/rowscope/fMain.h"
#include "platform/Graphics.h"
#include "platform/db/TableWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class AppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<TfmMain> NewWindow();
    std::string TablePath(const std::string& name) const;
    // A dBase table of count records with the given fields; values "r<index>f<field>".
    std::string MakeTable(const std::string& name, const std::vector<TWriteField>& fields, int count);
    // The client point at the centre of a control, as the view shows it.
    static TPoint CentreOf(TfmMain& w, TVelaControl* c);
    static void Click(TfmMain& w, TVelaControl* c);
    static void Hover(TfmMain& w, TVelaControl* c);
    static void OpenViaDialog(TfmMain& w, const std::string& file);
    // The window as it is painted on the screen (the view fills the form from its top left),
    // also saved under the test's name for a person to look at.
    void Grab(TfmMain& w, TBitmap& bmp, const std::string& name = "");
    // A control's place in the view's client area.
    static TRect ClientRectOf(TfmMain& w, TVelaControl* c);

    std::vector<std::string> Messages;
    std::string Scratch;
};

TColor BrushColor(TVelaControl* c);
TColor PenColor(TVelaControl* c);
int PenStyle(TVelaControl* c);
TColor FontColor(TVelaControl* c);
// Pixels inside r (clipped to the bitmap) that are darker than mid grey: text and lines.
int CountInk(const TBitmap& bmp, const TRect& r);
// The rows of r that hold ink, as [first, last]; {-1, -1} when none do.
std::pair<int, int> InkRows(const TBitmap& bmp, const TRect& r);

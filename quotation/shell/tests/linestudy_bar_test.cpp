// The main frame's line-study bar: made hidden on the left from an empty
// profile, its buttons and tips, its glyphs, the stored style it is made
// with, its press handing the tool to the page in front, its command that
// shows and hides it, and its state at exit read again by the next frame.
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>

#include <set>
#include <string>
#include <vector>

#include "platform/user_test.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/CommandStates.h"
#include "quotation/shell/LineStudyBar.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/TesselApp.h"
#include "quotation/shell/TradeArea.h"
#include "quotation/shell/tests/recording_page.h"
#include "../../../tradeapi/tests/support.h"

using namespace qshell;

namespace linestudy_bar_tests {

class LineStudyBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    profile_ = dir_.File("Orionel.ini");
    app_.m_pszProfileName = profile_.c_str();
    SetFrameSettingLookup([](uint32_t, CString*) { return false; });
    g_frameClosing = false;
    FrameHooks hooks;
    hooks.openFormulary = [](HWND) { return false; };
    SetFrameHooks(hooks);
    ASSERT_TRUE(MakeFrame());
  }
  void TearDown() override {
    EndFrame();
    SetPageStateReader(nullptr);
    SetFrameSettingLookup(nullptr);
    SetFrameHooks(FrameHooks());
    RecordActiveChildFrame(nullptr);
  }
  bool MakeFrame() {
    frame_ = new CMainFrame;
    if (!frame_->CreateMainFrame("Quotation")) return false;
    app_.m_pMainWnd = frame_;
    frame_->MoveWindow(0, 0, 900, 720);  // room for the bar's 22 buttons in one column
    frame_->ShowWindow(SW_SHOW);
    frame_->RecalcLayout();
    return true;
  }
  void EndFrame() {
    if (frame_ && ::IsWindow(frame_->GetSafeHwnd())) frame_->DestroyWindow();
    frame_ = nullptr;
    app_.m_pMainWnd = nullptr;
    MSG msg;  // the quit that the main window's end posts
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    RecordActiveChildFrame(nullptr);
  }
  // The left edge of the pages' area in the frame's client area.
  int PagesLeft() {
    CRect pages;
    ::GetWindowRect(frame_->m_hWndMDIClient, &pages);
    frame_->ScreenToClient(&pages);
    return pages.left;
  }

  testsupport::TempDir dir_;
  std::string profile_;
  CQVControlApp app_;
  CMainFrame* frame_ = nullptr;
};

TEST_F(LineStudyBarTest, AnEmptyProfileGivesAHiddenBarDockedOnTheLeftWithTheToolsAndTheirTips) {
  CLineStudyBar* bar = FindLineStudyBar(frame_);
  ASSERT_NE(nullptr, bar);
  EXPECT_EQ(frame_->GetLineStudyBar(), bar);
  EXPECT_FALSE(IsLineStudyBarShown(frame_));
  EXPECT_EQ(CBRS_ALIGN_LEFT, bar->GetBarStyle() & CBRS_ALIGN_ANY);
  ASSERT_NE(nullptr, bar->GetParent());
  EXPECT_EQ(AFX_IDW_DOCKBAR_LEFT, static_cast<UINT>(bar->GetParent()->GetDlgCtrlID())) << "docked, not floating";
  EXPECT_FALSE(bar->IsFloating());
  // the menu-image bar keeps the frame's tool bar id
  EXPECT_NE(static_cast<CControlBar*>(bar), frame_->GetControlBar(AFX_IDW_TOOLBAR));
  // the buttons: the drawing tools in their order, then list, delete, delete all
  const std::vector<LineStudyButton>& buttons = LineStudyButtons();
  ASSERT_EQ(22u, buttons.size());
  ASSERT_EQ(22, static_cast<int>(bar->SendMessage(TB_BUTTONCOUNT)));
  for (UINT command = 30095; command <= 30113; ++command)
    EXPECT_EQ(command, bar->GetItemID(static_cast<int>(command - 30095)));
  EXPECT_EQ(30114u, bar->GetItemID(19));
  EXPECT_EQ(30118u, bar->GetItemID(20));
  EXPECT_EQ(30115u, bar->GetItemID(21));
  struct Tip {
    UINT command;
    const char* text;
  } tips[] = {{30095, "阻速线"}, {30097, "线段"},     {30110, "半圆弧"},       {30111, "文本"},
              {30113, "下箭头"}, {30114, "画线列表"}, {30115, "清除所有画线"}, {30118, "删除"}};
  for (const Tip& tip : tips) {
    const int index = bar->CommandToIndex(tip.command);
    ASSERT_GE(index, 0) << tip.command;
    EXPECT_STREQ(tip.text, bar->GetTipText(index).GetString()) << tip.command;
  }
  // every button has an image in both looks
  EXPECT_EQ(22, bar->imageList.GetImageCount());
  EXPECT_EQ(22, bar->disabledImageList.GetImageCount());
}

// Every glyph draws something, inside its own cell, and no two are alike.
TEST(LineStudyGlyphs, EachButtonHasAPictureOfItsOwn) {
  HBITMAP strip = PaintLineStudyGlyphs();
  ASSERT_NE(nullptr, strip);
  BITMAP info{};
  ASSERT_TRUE(::GetObject(strip, sizeof info, &info));
  const int count = static_cast<int>(LineStudyButtons().size());
  ASSERT_EQ(LineStudyGlyphSize * count, info.bmWidth);
  ASSERT_EQ(LineStudyGlyphSize, std::abs(info.bmHeight));
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, strip);
  std::set<std::string> pictures;
  for (int cell = 0; cell < count; ++cell) {
    std::string picture;
    int inked = 0;
    for (int y = 0; y < LineStudyGlyphSize; ++y)
      for (int x = 0; x < LineStudyGlyphSize; ++x) {
        const bool ink = ::GetPixel(dc, cell * LineStudyGlyphSize + x, y) != LineStudyGlyphMask;
        inked += ink ? 1 : 0;
        picture += ink ? '#' : '.';
      }
    EXPECT_GE(inked, 10) << "button " << LineStudyButtons()[size_t(cell)].command;
    EXPECT_TRUE(pictures.insert(picture).second) << "button " << LineStudyButtons()[size_t(cell)].command;
  }
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::DeleteObject(strip);
}

// The stored style never makes the bar anything but a child; the shown bit
// and the bar bits are taken as they are.
TEST(LineStudyBarStyles, TheStoredValueGivesAChildWithItsShownStateAndBarBits) {
  struct Case {
    DWORD stored, made;
  } cases[] = {
      {0x40001FB4, 0x40001FB4},                                           // the default: hidden, left
      {0x50001FB4, 0x50001FB4},                                           // shown
      {0x00001FB4, 0x40001FB4},                                           // no window bits: a hidden child
      {0x50002FB4, 0x50002FB4},                                           // aligned top
      {WS_POPUP | WS_VISIBLE | WS_DISABLED | 0x1FB4, 0x50001FB4},         // never a pop-up, never disabled
      {0x50000000 | CBRS_TOOLTIPS, 0x50000000 | CBRS_TOOLTIPS | 0x1000},  // no alignment: left
      {0xFFFFFFFF, 0x50000000 | 0xFFFF | CBRS_GRIPPER},
  };
  for (const Case& c : cases) EXPECT_EQ(c.made, LineStudyBarStyle(c.stored)) << std::hex << c.stored;
}

// A press on a tool's button goes through the main frame to the page in
// front, as the menu's command does; the bar's own command shows it beside
// the pages and hides it again.
TEST_F(LineStudyBarTest, APressHandsTheToolToThePageInFrontAndItsCommandShowsAndHidesIt) {
  auto* page = new shellrecording::CRecordingPage;
  ASSERT_TRUE(page->CreatePage(frame_, "page"));
  frame_->RecalcLayout();
  const int hiddenLeft = PagesLeft();
  // the menu's command reaches the page frame, which shows the bar
  page->SendMessage(WM_COMMAND, LineStudyBarCommand);
  ASSERT_TRUE(IsLineStudyBarShown(frame_));
  CLineStudyBar* bar = FindLineStudyBar(frame_);
  CRect place;
  bar->GetWindowRect(&place);
  frame_->ScreenToClient(&place);
  EXPECT_GT(place.Height(), place.Width()) << "a column on the left";
  EXPECT_GE(place.Height(), 22 * 20) << "all its buttons in one column";
  EXPECT_GE(PagesLeft(), hiddenLeft + place.Width()) << "the pages make room";
  CRect button;
  bar->GetItemRect(bar->CommandToIndex(30097), &button);
  platform::test::Click(bar->GetSafeHwnd(), button.CenterPoint().x, button.CenterPoint().y);
  bar->GetItemRect(bar->CommandToIndex(30115), &button);
  platform::test::Click(bar->GetSafeHwnd(), button.CenterPoint().x, button.CenterPoint().y);
  std::vector<UINT> tools;
  for (UINT command : page->Commands())
    if (command != LineStudyBarCommand) tools.push_back(command);
  EXPECT_EQ((std::vector<UINT>{30097, 30115}), tools);
  if (const char* keep = getenv("QUOTATION_KEEP_SHOT")) platform::test::SaveWindowPNG(frame_->GetSafeHwnd(), keep);
  page->SendMessage(WM_COMMAND, LineStudyBarCommand);
  EXPECT_FALSE(IsLineStudyBarShown(frame_));
  EXPECT_EQ(hiddenLeft, PagesLeft());
}

// At exit a shown bar keeps its style with the shown bits, its place in its
// dock bar and that it does not float; the next frame makes it shown. A
// hidden bar keeps a hidden child's style.
TEST_F(LineStudyBarTest, TheStateAtExitIsWhatTheNextFrameMakesTheBarWith) {
  ASSERT_TRUE(ToggleLineStudyBar(frame_));
  CLineStudyBar* bar = FindLineStudyBar(frame_);
  bar->SaveState(&app_);
  const DWORD shown = static_cast<DWORD>(app_.GetProfileInt(BarStateSection, LineStudyBarStyleKey, 0));
  EXPECT_EQ(0x50000000u, shown & 0x50000000u);
  EXPECT_EQ(CBRS_ALIGN_LEFT, shown & CBRS_ALIGN_ANY);
  EXPECT_EQ(0, static_cast<int>(app_.GetProfileInt(BarStateSection, LineStudyBarFloatKey, -1)));
  LPBYTE data = nullptr;
  UINT bytes = 0;
  ASSERT_TRUE(app_.GetProfileBinary(BarStateSection, LineStudyBarPlaceKey, &data, &bytes));
  ASSERT_EQ(16u, bytes);
  int32_t v[4];
  memcpy(v, data, sizeof v);
  delete[] data;
  CRect place;
  bar->GetWindowRect(&place);
  bar->GetParent()->ScreenToClient(&place);
  EXPECT_EQ(CRect(v[0], v[1], v[2], v[3]), place) << "in its dock bar";

  EndFrame();
  ASSERT_TRUE(MakeFrame());
  EXPECT_TRUE(IsLineStudyBarShown(frame_)) << "shown as it was left";
  EXPECT_FALSE(ToggleLineStudyBar(frame_));
  FindLineStudyBar(frame_)->SaveState(&app_);
  const DWORD hidden = static_cast<DWORD>(app_.GetProfileInt(BarStateSection, LineStudyBarStyleKey, 0));
  EXPECT_EQ(0x40000000u, hidden & 0x50000000u);
  EndFrame();
  ASSERT_TRUE(MakeFrame());
  EXPECT_FALSE(IsLineStudyBarShown(frame_));
  ASSERT_NE(nullptr, FindLineStudyBar(frame_));
}

// Ctrl+X of the window menu's item shows and hides the bar from the page in
// front; in a text field it is the field's own, and X alone or with Shift
// too is nobody's.
TEST_F(LineStudyBarTest, CtrlXShowsAndHidesTheBarOutsideTextFields) {
  auto* page = new shellrecording::CRecordingPage;
  ASSERT_TRUE(page->CreatePage(frame_, "page"));
  CEdit* edit = new CEdit;
  ASSERT_TRUE(edit->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 20), page, 1001));
  struct Case {
    std::vector<UINT> held;
    bool inEdit, consumed, shownAfter;
  } cases[] = {
      {{VK_CONTROL}, false, true, true},  {{VK_CONTROL}, true, false, true},  // the edit's cut
      {{}, false, false, true},           {{VK_CONTROL, VK_SHIFT}, false, false, true},
      {{VK_CONTROL}, false, true, false},
  };
  ::SetActiveWindow(frame_->GetSafeHwnd());
  for (const Case& c : cases) {
    HWND target = c.inEdit ? edit->GetSafeHwnd() : page->GetSafeHwnd();
    ::SetFocus(target);
    for (UINT vk : c.held) platform::test::KeyDown(vk);
    platform::test::Pump();  // the thread's key state follows the handled input
    MSG msg{target, WM_KEYDOWN, 'X', 0, 0, {0, 0}};
    EXPECT_EQ(c.consumed, frame_->PreTranslateMessage(&msg) != FALSE) << c.held.size() << " " << c.inEdit;
    EXPECT_EQ(c.shownAfter, IsLineStudyBarShown(frame_)) << c.held.size() << " " << c.inEdit;
    for (UINT vk : {VK_CONTROL, VK_SHIFT}) platform::test::KeyUp(vk);
    platform::test::Pump();
  }
  edit->DestroyWindow();
  delete edit;
}

// The window menu's item is checked while the bar shows, on a chart page
// (a K-line page here).
TEST_F(LineStudyBarTest, TheMenuItemIsCheckedWhileTheBarShows) {
  auto* page = new shellrecording::CRecordingPage;
  ASSERT_TRUE(page->CreatePage(frame_, "page"));
  SetPageStateReader([](CQVChildFrame*, CommandPageState& state) {
    state.present = true;
    state.pageKind = 4;
  });
  struct CheckRecorder : CCmdUI {
    void Enable(BOOL) override {}
    void SetCheck(int c) override { checked = c; }
    int checked = -1;
  };
  for (bool shown : {true, false}) {
    if (shown != IsLineStudyBarShown(frame_)) ToggleLineStudyBar(frame_);
    CheckRecorder cmd;
    cmd.m_nID = LineStudyBarCommand;
    UpdateFrameCommand(page, &cmd);
    EXPECT_EQ(shown ? 1 : 0, cmd.checked);
  }
  SetPageStateReader(nullptr);
}

TEST(LineStudyBarColumns, AsFewColumnsAsLetEveryButtonShow) {
  const struct {
    int buttons, height, borders, room, columns;
  } cases[] = {
      {22, 22, 4, 0, 1},    // no room known yet
      {22, 22, 4, 488, 1},  // exactly one column's height
      {22, 22, 4, 487, 2},  // a pixel less
      {22, 22, 4, 246, 2},  // eleven rows
      {22, 22, 4, 245, 3},  // eight rows
      {22, 22, 4, 10, 22},  // never more columns than buttons
      {1, 22, 4, 10, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.columns, LineStudyBarColumns(c.buttons, c.height, c.borders, c.room)) << c.room;
}

// In a frame too low for the bar's column the bar docked on the left wraps
// into a second column, every button inside the bar and the bar inside the
// frame; made higher again it is one column.
TEST_F(LineStudyBarTest, InALowFrameTheBarWrapsIntoASecondColumnAndEveryButtonShows) {
  ASSERT_TRUE(ToggleLineStudyBar(frame_));
  CLineStudyBar* bar = FindLineStudyBar(frame_);
  ASSERT_NE(nullptr, bar);
  const struct {
    int height;
    int columns;
  } cases[] = {{600, 2}, {720, 1}, {420, 2}};
  for (const auto& c : cases) {
    frame_->MoveWindow(0, 0, 900, c.height);
    frame_->RecalcLayout();
    EXPECT_EQ(c.columns, bar->Columns()) << c.height;
    CRect shown, client;
    bar->GetWindowRect(&shown);
    frame_->ScreenToClient(&shown);
    frame_->GetClientRect(&client);
    EXPECT_LE(shown.bottom, client.bottom) << c.height;
    CRect inside;
    bar->GetClientRect(&inside);
    std::set<int> lefts;
    for (int i = 0; i < 22; ++i) {
      CRect button;
      bar->GetItemRect(i, &button);
      lefts.insert(button.left);
      EXPECT_LE(button.bottom, inside.bottom) << c.height << ": button " << i;
      EXPECT_LE(button.right, inside.right) << c.height << ": button " << i;
    }
    EXPECT_EQ(static_cast<size_t>(c.columns), lefts.size()) << c.height;
    EXPECT_GT(shown.Height(), shown.Width()) << c.height << ": still a column on the left";
  }
}

}  // namespace linestudy_bar_tests

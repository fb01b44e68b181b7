// The customizable toolbar: records and labels of the loaded bar, a reset,
// and the saved state in the registry and the profile.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/base/tests/temp_folder.h"
#include "platform/wingdi_record.h"
#include "quotation/controls/bars/CustomizeDialog.h"
#include "quotation/controls/bars/ToolBarEx.h"
#include "quotation/foundation/helpers/TextHelpers.h"
#include "support.h"

namespace {
class ToolBarEx : public ::testing::Test {
 protected:
  void SetUp() override {
    app.m_pszProfileName = profile;
    frame.CreateEx(0, AfxRegisterWndClass(0), "frame", WS_POPUP, 0, 0, 400, 100, nullptr, nullptr);
  }
  void TearDown() override { frame.DestroyWindow(); }
  // Makes and loads the main toolbar as the main frame does.
  void Load(CQVCJToolBar& bar) {
    ASSERT_TRUE(bar.CreateEx(&frame, TBSTYLE_FLAT, WS_CHILD | CBRS_ALIGN_TOP | CBRS_TOOLTIPS | CBRS_FLYBY,
                             CRect(0, 0, 0, 0), 59392));
    ASSERT_TRUE(bar.LoadBar(26151));
  }
  TBBUTTON Button(CQVCJToolBar& bar, int index) {
    TBBUTTON b{};
    bar.GetToolBarCtrl().GetButton(index, &b);
    return b;
  }
  // a registry of its own while the test lasts, then the run's again
  suitepaths::TempFolder registry{"qv-registry"};
  suitepaths::ScopedVariable registryDir{"PLATFORM_REGISTRY_DIR", registry.path()};
  ProgramFolder folder;
  CString profile = CString(folder.SettingFile("Orionel.ini").c_str());
  CWinApp app{"QuoteTest"};
  CWnd frame;
};

TEST_F(ToolBarEx, RecordsTakeTheTipAsLabelAndEqualLabelsShareOneString) {
  app.WriteProfileInt("工具条", "工具条-DispText", 0);
  CQVCJToolBar bar;
  EXPECT_EQ(g_toolbarLabelMode, kLabelsShown);
  Load(bar);
  ASSERT_EQ(bar.m_buttons.GetSize(), 5);
  EXPECT_EQ(bar.m_defaultButtonCount, 5);
  EXPECT_STREQ(bar.m_buttons[0].text, "打开");
  EXPECT_STREQ(bar.m_buttons[1].text, "保存") << "no newline: the whole text";
  EXPECT_STREQ(bar.m_buttons[3].text, "打印") << "after the second newline";
  EXPECT_TRUE(bar.m_buttons[0].shownByDefault);
  EXPECT_TRUE(bar.GetToolBarCtrl().GetStyle() & CCS_ADJUSTABLE);
  EXPECT_NE(Button(bar, 0).iString, -1);
  EXPECT_EQ(Button(bar, 0).iString, Button(bar, 4).iString) << "one string for one label";
  EXPECT_NE(Button(bar, 0).iString, Button(bar, 1).iString);
  EXPECT_EQ(Button(bar, 2).iString, -1) << "separators take no label";
}

TEST_F(ToolBarEx, AResetBringsBackTheResourceButtonsWithoutLabelsAndSmallIcons) {
  app.WriteProfileInt("工具条", "工具条-DispText", 1);
  CQVCJToolBar bar;
  Load(bar);
  bar.SetIconSize(1, false);
  EXPECT_EQ(g_toolbarIconSize, 1);
  bar.GetToolBarCtrl().DeleteButton(0);
  bar.GetToolBarCtrl().DeleteButton(0);
  NMHDR reset{bar.m_hWnd, 59392, UINT(TBN_RESET)};
  frame.SendMessage(WM_NOTIFY, 59392, LPARAM(&reset));
  ASSERT_EQ(bar.GetToolBarCtrl().GetButtonCount(), 5);
  const int ids[] = {32101, 32102, 0, 32103, 32104};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Button(bar, i).idCommand, ids[i]) << i;
    EXPECT_EQ(Button(bar, i).iString, -1) << i;
    EXPECT_FALSE(Button(bar, i).fsStyle & BTNS_SHOWTEXT) << i;
  }
  EXPECT_EQ(g_toolbarLabelMode, kLabelsNone);
  EXPECT_EQ(g_toolbarIconSize, 0);
  EXPECT_FALSE(bar.GetToolBarCtrl().GetStyle() & TBSTYLE_LIST);
}

TEST_F(ToolBarEx, TheSavedStateLeadsWithIconSizeAndLabelModeAndReachesTheProfileAtOnce) {
  app.WriteProfileInt("工具条", "工具条-DispText", -1);
  {
    CQVCJToolBar bar;
    EXPECT_EQ(g_toolbarLabelMode, kLabelsNone) << "a stored -1 reads as no labels";
    Load(bar);
    bar.SaveToolbarState();
    HKEY key = nullptr;
    ASSERT_EQ(::RegOpenKeyEx(HKEY_CURRENT_USER, ToolbarStateKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    BYTE data[260];
    DWORD size = sizeof data, type = 0;
    ASSERT_EQ(::RegQueryValueEx(key, "ToolBars-26151", nullptr, &type, data, &size), ERROR_SUCCESS);
    ::RegCloseKey(key);
    EXPECT_EQ(size, DWORD(kToolbarStateHeadSize + 5 * 12)) << "8 bytes more than the control's own records";
    const BYTE head[] = {0, 0, 0, 0, 2, 0, 0, 0};
    EXPECT_EQ(std::vector<BYTE>(data, data + 8), std::vector<BYTE>(head, head + 8));
    CString stored = app.GetProfileString("Toolbar Setting", "ToolBars-26151", "");
    EXPECT_STREQ(stored, EncodeLetterPairs(data, int(size)));
    EXPECT_EQ(app.GetProfileInt("Toolbar Setting", "TextOptions", -5), 2);
    EXPECT_EQ(app.GetProfileInt("Toolbar Setting", "IconOptions", -5), 0);
    g_toolbarLabelMode = kLabelsShown;
  }
  EXPECT_EQ(app.GetProfileInt("工具条", "工具条-DispText", -5), 0) << "the destruction writes the mode back";
}
}  // namespace

namespace {
TEST(ToolBarLayoutCommit, EmbeddedControlsFollowTheirSeparatorAndHideWhenDockedSideways) {
  ProgramFolder folder;
  CWinApp app("QuoteTest");
  CString profile = CString(folder.SettingFile("Orionel.ini").c_str());
  app.m_pszProfileName = profile;
  CWnd frame;
  frame.CreateEx(0, AfxRegisterWndClass(0), "frame", WS_POPUP, 0, 0, 600, 200, nullptr, nullptr);
  CQVCJToolBar bar;
  ASSERT_TRUE(bar.CreateEx(&frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_SIZE_DYNAMIC,
                           CRect(0, 0, 0, 0), 59392));
  ASSERT_TRUE(bar.LoadBar(26151));
  CRect inside(0, 0, 100, 100);
  bar.AdjustInsideRect(inside, TRUE);
  EXPECT_EQ(bar.GetBorders().right, 0) << "aligned top: no room kept for arrows";
  // A combo box on a separator that carries its id, and a stray child.
  TBBUTTON place{80, 4001, TBSTATE_ENABLED, BTNS_SEP};
  bar.GetToolBarCtrl().InsertButton(2, &place);
  CComboBox combo;
  combo.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(0, 0, 80, 12), &bar, 4001);
  CWnd stray;
  stray.CreateEx(0, "Static", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &bar, 4999);
  bar.CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK | LM_COMMIT);
  CRect slot, at;
  bar.GetToolBarCtrl().GetItemRect(2, &slot);
  combo.GetWindowRect(&at);
  bar.ScreenToClient(&at);
  EXPECT_EQ(at.left, slot.left);
  EXPECT_EQ(at.Width(), 80) << "keeps its size";
  EXPECT_EQ(at.top, slot.top + std::max(0, (slot.Height() - at.Height()) / 2));
  EXPECT_TRUE(combo.GetStyle() & WS_VISIBLE);
  EXPECT_FALSE(stray.GetStyle() & WS_VISIBLE) << "not a button of the bar";
  // Docked left: the controls hide and 60 pixels stay free at the bottom.
  bar.SetBarStyle((bar.GetBarStyle() & ~CBRS_ALIGN_ANY) | CBRS_ALIGN_LEFT);
  bar.CalcDynamicLayout(-1, LM_VERTDOCK | LM_COMMIT);
  EXPECT_FALSE(combo.GetStyle() & WS_VISIBLE);
  EXPECT_EQ(bar.GetBorders().right, 60);
  bar.DestroyWindow();
  frame.DestroyWindow();
}
// What the customize dialog showed while it ran.
struct CustomizeRun {
  std::string caption;
  int rows = 0, itemHeight = 0, labelAfterChoice = 0;
  bool separatorDrawn = false, etched = false;
};

// Runs the bar's customize dialog, choosing "无文字标签" in the label box
// while it is open, and closes it.
CustomizeRun Customize(CQVCJToolBar& bar) {
  CustomizeRun run;
  bool done = false;
  platform::test::SetModalHandler([&](HWND modal) {
    if (done) return;
    done = true;
    char caption[128] = "";
    ::GetWindowText(modal, caption, sizeof caption);
    run.caption = caption;
    HWND box = ::GetDlgItem(modal, IDC_LABEL_MODE);
    run.rows = box ? int(::SendMessage(box, CB_GETCOUNT, 0, 0)) : -1;
    run.itemHeight = int(::SendMessage(::GetDlgItem(modal, TBCUSTOM_CURRENT), LB_GETITEMHEIGHT, 0, 0));
    HWND current = ::GetDlgItem(modal, TBCUSTOM_CURRENT);
    // the separator row (the bar's third button) drawn into a recording DC
    HDC screen = ::GetDC(nullptr);
    HDC dc = PlatformCreateRecordingDC(screen);
    ::ReleaseDC(nullptr, screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(dc, 200, 40);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    DRAWITEMSTRUCT item{ODT_LISTBOX, TBCUSTOM_CURRENT, 2, ODA_DRAWENTIRE, 0, current, dc, {0, 0, 200, 30}};
    item.itemData = ::SendMessage(current, LB_GETITEMDATA, 2, 0);
    ::SendMessage(modal, WM_DRAWITEM, TBCUSTOM_CURRENT, LPARAM(&item));
    for (const GdiRecord& r : PlatformTakeRecords(dc)) {
      if (r.call == "DrawText" && r.text == "分割符") run.separatorDrawn = true;
      // the etched line: a two-pixel band across the middle, shadow above
      if (r.call == "ExtTextOut" && r.bkColor == ::GetSysColor(COLOR_BTNSHADOW) && r.args.size() >= 7 &&
          r.args[4] == 14 && r.args[6] - r.args[4] == 1)
        run.etched = true;
    }
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    if (box) {
      ::SendMessage(box, CB_SETCURSEL, kLabelsNone, 0);
      ::SendMessage(modal, WM_COMMAND, MAKEWPARAM(IDC_LABEL_MODE, CBN_SELENDOK), LPARAM(box));
    }
    run.labelAfterChoice = g_toolbarLabelMode;
    ::PostMessage(modal, WM_COMMAND, MAKEWPARAM(TBCUSTOM_CLOSE, BN_CLICKED), 0);
  });
  bar.GetToolBarCtrl().SendMessage(TB_CUSTOMIZE);
  platform::test::SetModalHandler({});
  return run;
}

TEST_F(ToolBarEx, TheCustomizeDialogOffersTheLabelModesAndChangesTheBarWhileOpen) {
  struct Case {
    const char* name;
    int iconSize;
    std::string caption;
    int itemHeight;
  } cases[] = {
      {"主工具条", 0, "自定义工具栏 - 主工具条", 15 + 6},
      {"", 1, "自定义工具栏", 24 + 6},
  };
  for (const Case& c : cases) {
    app.WriteProfileInt("工具条", "工具条-DispText", 0);
    CQVCJToolBar bar;
    Load(bar);
    bar.SetWindowText(c.name);
    bar.SetIconSize(c.iconSize, false);
    ASSERT_EQ(g_toolbarLabelMode, kLabelsShown);
    CustomizeRun run = Customize(bar);
    EXPECT_EQ(run.caption, c.caption);
    EXPECT_EQ(run.rows, 3);
    EXPECT_EQ(run.itemHeight, c.itemHeight);
    EXPECT_TRUE(run.separatorDrawn) << "the bar's separator row";
    EXPECT_TRUE(run.etched) << "with its etched line";
    EXPECT_EQ(run.labelAfterChoice, kLabelsNone) << "changed while the dialog was open";
    EXPECT_EQ(Button(bar, 0).iString, -1) << "the label is gone";
    EXPECT_EQ(bar.m_pCustomize, nullptr);
  }
}
}  // namespace

namespace {
// The 16-colour strip: black, grey 128, grey 192, white and red, 4 pixels each.
TEST(LoadMappedBitmap, TheFourStandardColoursBecomeTheButtonColoursAndTheRestStays) {
  const INT elements[] = {COLOR_BTNTEXT, COLOR_BTNSHADOW, COLOR_BTNFACE, COLOR_BTNHIGHLIGHT};
  COLORREF saved[4];
  for (int i = 0; i < 4; i++) saved[i] = ::GetSysColor(elements[i]);
  const COLORREF mine[] = {RGB(10, 20, 30), RGB(40, 50, 60), RGB(70, 80, 90), RGB(100, 110, 120)};
  ::SetSysColors(4, elements, mine);
  HBITMAP bitmap = LoadMappedBitmap(AfxGetResourceHandle(), 26199, 40, 8);  // stretched twice
  ::SetSysColors(4, elements, saved);
  ASSERT_NE(bitmap, nullptr);
  BITMAP bm{};
  ::GetObject(bitmap, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 40);
  EXPECT_EQ(bm.bmHeight, 8);
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  for (int stripe = 0; stripe < 4; stripe++) EXPECT_EQ(::GetPixel(dc, stripe * 8 + 4, 3), mine[stripe]) << stripe;
  EXPECT_EQ(::GetPixel(dc, 36, 6), RGB(255, 0, 0)) << "other colours stay";
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::DeleteObject(bitmap);
  EXPECT_EQ(LoadMappedBitmap(AfxGetResourceHandle(), 26198, 40, 8), nullptr) << "no such resource";
  EXPECT_EQ(LoadMappedBitmap(AfxGetResourceHandle(), 26199, 0, 8), nullptr);
}
}  // namespace

namespace {
// A bar docked at the left of a frame, its buttons in a column, its window
// 50 pixels taller than its first button: every other button is cut off.
struct VerticalBar {
  ProgramFolder folder;
  CWinApp app{"QuoteTest"};
  CFrameWnd* frame = new CFrameWnd;
  CQVCJToolBar bar;
  CRect first;
  VerticalBar() {
    EXPECT_TRUE(frame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
    EXPECT_TRUE(bar.CreateEx(frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_LEFT | CBRS_SIZE_DYNAMIC,
                             CRect(0, 0, 0, 0), 59392));
    EXPECT_TRUE(bar.LoadBar(26151));
    bar.CalcDynamicLayout(-1, LM_VERTDOCK | LM_COMMIT);
    bar.GetToolBarCtrl().GetItemRect(0, &first);
    CRect client, window;
    bar.GetClientRect(&client);
    bar.ClientToScreen(&client);
    bar.GetWindowRect(&window);
    const int top = client.top - window.top;
    bar.SetWindowPos(nullptr, 0, 0, 30, top + first.bottom + ToolbarOverflowBand + 1, SWP_NOZORDER | SWP_NOACTIVATE);
    frame->ShowWindow(SW_SHOW);
  }
  ~VerticalBar() {
    bar.DestroyWindow();
    frame->DestroyWindow();
  }
};
}  // namespace

// The overflow arrows of a vertical bar (images 19 and 18 of the glyph
// strip at its bottom) and its menu of the buttons cut off below them, in
// bar order with the separator as a menu separator; a bar along the top
// keeps no such band.
TEST(ToolBarOverflow, AVerticalBarShowsItsArrowsAndOffersTheCutOffButtonsInAMenu) {
  VerticalBar v;
  ASSERT_TRUE(g_toolbarArrowImages.GetSafeHandle());
  EXPECT_EQ(g_toolbarArrowImages.GetImageCount(), 20);
  EXPECT_EQ(v.bar.GetBorders().right, 60);
  CRect window;
  v.bar.GetWindowRect(&window);
  v.bar.RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  const int arrows = window.Height() - ToolbarOverflowBand + 4;
  EXPECT_EQ(platform::test::WindowPixel(v.bar.m_hWnd, 4, arrows), RGB(0, 0, 200)) << "image 19 at the left";
  EXPECT_EQ(platform::test::WindowPixel(v.bar.m_hWnd, window.Width() - 13 + 4, arrows), RGB(0, 160, 0))
      << "image 18 at the right";

  CMenu menu;
  ASSERT_TRUE(v.bar.BuildOverflowMenu(menu));
  struct Item {
    UINT id;
    const char* text;
  } expected[] = {{32102, "保存"}, {0, ""}, {32103, "提示"}, {32104, "打开文件"}};
  ASSERT_EQ(menu.GetMenuItemCount(), 4);
  for (int i = 0; i < 4; ++i) {
    CString text;
    menu.GetMenuString(UINT(i), text, MF_BYPOSITION);
    EXPECT_EQ(menu.GetMenuItemID(i), expected[i].id) << i;
    EXPECT_STREQ(text, expected[i].text) << i;
  }
  // a press in the band, as the pointer gives it: outside the client area
  CPoint band(window.left + 15, window.bottom - 10);
  CPoint inside = band;
  v.bar.ScreenToClient(&inside);
  EXPECT_TRUE(v.bar.InOverflowBand(inside));
  CPoint above(window.left + 15, window.bottom - ToolbarOverflowBand - 5);
  v.bar.ScreenToClient(&above);
  EXPECT_FALSE(v.bar.InOverflowBand(above));

  // along the top: no band, no menu
  v.bar.SetBarStyle((v.bar.GetBarStyle() & ~CBRS_ALIGN_ANY) | CBRS_ALIGN_TOP);
  v.bar.CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK | LM_COMMIT);
  EXPECT_EQ(v.bar.GetBorders().right, 0);
  EXPECT_FALSE(v.bar.InOverflowBand(inside));
}

// The stored form of a button keeps a disabled bit where the control keeps
// an enabled one; writing it back changes the control's button.
TEST_F(ToolBarEx, ButtonDataKeepsTheDisabledSenseAndWritesBackWhatChanged) {
  CQVCJToolBar bar;
  Load(bar);
  TBBUTTON b = bar.GetButtonData(0);
  EXPECT_TRUE(Button(bar, 0).fsState & TBSTATE_ENABLED);
  EXPECT_FALSE(b.fsState & TBSTATE_ENABLED) << "stored: not disabled";
  b.fsState |= TBSTATE_ENABLED;  // stored: disabled
  bar.SetButtonData(0, b);
  EXPECT_FALSE(bar.GetToolBarCtrl().IsButtonEnabled(32101));
  EXPECT_EQ(Button(bar, 0).idCommand, 32101);
  EXPECT_EQ(bar.GetToolBarCtrl().GetButtonCount(), 5);
  b.fsState &= ~TBSTATE_ENABLED;
  bar.SetButtonData(0, b);
  EXPECT_TRUE(bar.GetToolBarCtrl().IsButtonEnabled(32101));
}

// The flat borders and the gripper as the recording device context logs
// them: an etched top for a bar that cannot be dragged, and four-pixel dots
// on every second row of a horizontal bar.
TEST_F(ToolBarEx, FlatBordersAndTheGripperAreDrawnPixelByPixel) {
  CQVCJToolBar bar;
  Load(bar);
  bar.SetBarStyle(bar.GetBarStyle() | CBRS_BORDER_LEFT | CBRS_BORDER_BOTTOM | CBRS_GRIPPER);
  HDC screen = ::GetDC(nullptr);
  HDC dc = PlatformCreateRecordingDC(screen);
  ::ReleaseDC(nullptr, screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(dc, 200, 40);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  CRect rect(0, 0, 200, 30);
  bar.DrawBorders(CDC::FromHandle(dc), rect);
  EXPECT_EQ(rect, CRect(1, 0, 200, 29)) << "one pixel off each bordered edge";
  const COLORREF face = ::GetSysColor(COLOR_3DFACE);
  EXPECT_EQ(::GetPixel(dc, 0, 5), face) << "the left border";
  PlatformTakeRecords(dc);
  bar.DrawGripper(CDC::FromHandle(dc), CRect(0, 0, 200, 30));
  int dots = 0;
  bool placed = true;
  for (const GdiRecord& r : PlatformTakeRecords(dc)) {
    if (r.call != "SetPixel" || r.args.size() < 2) continue;
    ++dots;
    placed = placed && r.args[0] >= 3 && r.args[0] <= 6 && (r.args[1] - 4) % 2 == 0 && r.args[1] < 4 + 22;
  }
  EXPECT_EQ(dots, 11 * 4) << "rows 0, 2 .. 20 below 30 - 8";
  EXPECT_TRUE(placed);
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
}

// Two bars in one row of the frame's top dock bar: the first one's width is
// cut where its neighbour starts, and never below 48 pixels.
TEST(ToolBarDockRow, ABarEndsAtItsNeighbourInTheRowButKeeps48Pixels) {
  ProgramFolder folder;
  CWinApp app("QuoteTest");
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 300)));
  frame->EnableDocking(CBRS_ALIGN_ANY);
  CQVCJToolBar first, second;
  for (CQVCJToolBar* bar : {&first, &second}) {
    ASSERT_TRUE(bar->CreateEx(frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect(0, 0, 0, 0),
                              bar == &first ? 59392 : 59393));
    ASSERT_TRUE(bar->LoadBar(26151));
    bar->EnableDocking(CBRS_ALIGN_ANY);
  }
  frame->DockControlBar(&first, AFX_IDW_DOCKBAR_TOP);
  frame->RecalcLayout();
  CRect a;
  first.GetWindowRect(&a);
  CRect place(a.right, a.top, a.right + 100, a.bottom);
  frame->DockControlBar(&second, AFX_IDW_DOCKBAR_TOP, &place);
  frame->RecalcLayout();
  first.GetWindowRect(&a);
  const CSize alone = first.CalcFixedLayout(FALSE, TRUE);
  CRect b;
  second.GetWindowRect(&b);
  ASSERT_EQ(a.top, b.top) << "one row";
  struct Case {
    int overlap, width;
  } cases[] = {{0, alone.cx}, {20, alone.cx - 20}, {int(alone.cx) - 10, 48}};
  for (const Case& c : cases) {
    // the neighbour moved to start inside the first bar
    CPoint at(a.right - c.overlap, b.top);
    second.GetParent()->ScreenToClient(&at);
    second.SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(first.CalcFixedLayout(FALSE, TRUE).cx, c.width) << c.overlap;
  }
  first.DestroyWindow();
  second.DestroyWindow();
  frame->DestroyWindow();
}

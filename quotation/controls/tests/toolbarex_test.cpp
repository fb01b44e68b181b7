// The customizable toolbar: records and labels of the loaded bar, a reset,
// and the saved state in the registry and the profile.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/wingdi_record.h"
#include "quotation/controls/bars/CustomizeDialog.h"
#include "quotation/controls/bars/ToolBarEx.h"
#include "quotation/foundation/helpers/TextHelpers.h"
#include "support.h"

namespace {
class ToolBarEx : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qv-registry-XXXXXX";
    registry = ::mkdtemp(tmpl);
    ::setenv("PLATFORM_REGISTRY_DIR", registry.c_str(), 1);
    app.m_pszProfileName = profile;
    frame.CreateEx(0, AfxRegisterWndClass(0), "frame", WS_POPUP, 0, 0, 400, 100, nullptr, nullptr);
  }
  void TearDown() override {
    frame.DestroyWindow();
    ::unsetenv("PLATFORM_REGISTRY_DIR");
    std::error_code ec;
    std::filesystem::remove_all(registry, ec);
  }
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
  std::string registry;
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

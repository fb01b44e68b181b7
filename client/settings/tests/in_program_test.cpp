// The settings inside the real program: the main window of a client logged
// in to the simulated trading server opens the options dialog from its menu
// command and for message 1054, forgets it after OK, follows the saved
// options (a relayout of the panes leaves every panel painted), and restarts
// the client after the cache has been cleared.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "client/business/MenuMgr.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/PeerMessages.h"
#include "client/settings/ColorSettingDlg.h"
#include "client/settings/FontSettingDlg.h"
#include "client/settings/OptionSettingDlg.h"
#include "client/settings/ShortcutSettingDlg.h"
#include "client/foundation/HotKeyMgr.h"
#include "client/settings/SettingsInstall.h"
#include "client/settings/SettingsResource.h"
#include "client/panels/MainPanelSet.h"
#include "client/panels/PanelPagesInstall.h"
#include "client/panels/PanelsResource.h"
#include "client/panels/QuoteDrivenLists.h"
#include "client/panels/QuoteDrivenInstall.h"
#include "client/business/CodeTableMgr.h"
#include "client/business/PreOrderMgr.h"
#include "client/business/tests/fill.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/trade/BroadcastHandler.h"
#include "client/shell/CorvaneDlg.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/shell/SettingsWindows.h"
#include "client/shell/tests/support.h"
#include "client/trade/CommHandler.h"
#include "platform/user_test.h"

using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

constexpr int kOptionsCommand = 1054;
constexpr int kCacheCommand = 1053;
constexpr int kExitCommand = 1029;

// Message boxes answered by their kind: OK for OK/Cancel, Yes for Yes/No.
std::vector<std::string> g_boxes;
int AnswerByKind(HWND, const char* text, const char*, UINT type) {
  g_boxes.push_back(text);
  return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
}

bool Asked(const std::string& text) {
  for (const std::string& box : g_boxes)
    if (box == text) return true;
  return false;
}

class InProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.Start(true));
    m_folder.reset(new shelltest::ClientFolder(m_server.Address()));
    CConfigMgr::Instance().m_Timeout = 5;
    CCommHandler::Instance().SetApi(nullptr);
    CAppContext::Instance().Reset();
    MessageBoxStandIn::Reset();
    g_boxes.clear();
    SetShellMessageBoxPresenter(&AnswerByKind);
    shelltest::LogIn(m_server);
    if (HasFatalFailure()) return;
    CMenuMgr::GetInstance().LoadMenuFile(m_folder->File("Setting/Menu.xml"));
    InstallClientSettings();
  }
  void TearDown() override {
    UninstallSettingsWindows();
    platform::test::SetModalHandler({});
    SetShellMessageBoxPresenter(nullptr);
    MessageBoxStandIn::Reset();
    CMenuMgr::GetInstance().Clear();
    CAppContext::Instance().SetStartMode(1);
    CCopyDataSender::Instance().SetTargetWnd(0);
  }
  void Run(std::function<void(CCorvaneDlg&)> step) {
    CCorvaneDlg main;
    bool done = false;
    platform::test::SetModalHandler([&](HWND modal) {
      if (modal != main.GetSafeHwnd() || done) return;
      done = true;
      step(main);
    });
    main.DoModal();
    platform::test::SetModalHandler({});
    EXPECT_TRUE(done);
  }

  shelltest::Server m_server;
  std::unique_ptr<shelltest::ClientFolder> m_folder;
};

TEST_F(InProgram, options_MenuAndMessageOpenOneDialogThatOkSavesAndCloses) {
  mkdir(m_folder->File("List").c_str(), 0755);
  WriteFile(m_folder->File("List/EntrFlow.ini"), "[Info]\nAllColumnNames=a∧b∧\nUserColumnIndexs=0∧\n");
  Run([&](CCorvaneDlg& main) {
    main.SendMessage(WM_COMMAND, kOptionsCommand, 0);
    auto* options = dynamic_cast<COptionSettingDlg*>(main.FindCmdWnd(kOptionsCommand));
    ASSERT_NE(options, nullptr);
    HWND dialog = options->GetSafeHwnd();
    EXPECT_TRUE(::IsWindowVisible(dialog));
    EXPECT_EQ(::GetParent(dialog), nullptr);
    EXPECT_TRUE(::GetWindowLong(dialog, GWL_STYLE) & WS_CAPTION);
    EXPECT_EQ(platform::test::Text(dialog), "系统设置");
    EXPECT_EQ(options->GetCurrentPage()->GetPageId(), 0);

    // A list window asks for its column page.
    EXPECT_EQ(CAppContext::Instance().SendMainWndMsg(1054, 17, 0), 1);
    EXPECT_EQ(main.FindCmdWnd(kOptionsCommand), options);
    EXPECT_EQ(options->GetCurrentPage()->GetPageId(), 17);
    EXPECT_EQ(options->SelectedTreePage(), 17);

    // The fund information off: Apply, and the main window hides its bar.
    main.SendMessage(1054, 0, 0);
    EXPECT_TRUE(::IsWindowVisible(main.GetInfoBar().GetSafeHwnd()));
    platform::test::Click(::GetDlgItem(options->GetCurrentPage()->GetSafeHwnd(), IDC_SYSTEM_FUND_INFO));
    platform::test::Click(::GetDlgItem(dialog, IDC_OPTION_APPLY));
    EXPECT_FALSE(::IsWindowVisible(main.GetInfoBar().GetSafeHwnd()));

    // The order panel's defer row, saved by OK.
    main.SendMessage(1054, 2, 0);
    platform::test::Click(::GetDlgItem(options->GetCurrentPage()->GetSafeHwnd(), IDC_TRADE_SHOW_DEFER_MODE));
    platform::test::Click(::GetDlgItem(dialog, IDOK));
    EXPECT_EQ(main.FindCmdWnd(kOptionsCommand), nullptr);
    EXPECT_FALSE(::IsWindow(dialog));
    EXPECT_TRUE(CConfigMgr::Instance().m_ShowDeferMode);

    main.SendMessage(WM_COMMAND, kExitCommand, 0);
  });
  CConfigMgr::Instance().LoadUserOptions();
  EXPECT_TRUE(CConfigMgr::Instance().m_ShowDeferMode);
  EXPECT_FALSE(CConfigMgr::Instance().m_ShowFundInfo);
}

TEST_F(InProgram, appearance_CacheClearingFromTheMenuRestartsTheClient) {
  // The client's program in the folder records that it was started again.
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = '\0';
  std::string name = self;
  name = name.substr(name.rfind('/') + 1);
  const std::string script = m_folder->File(name);
  WriteFile(script, "#!/bin/sh\necho restarted > '" + m_folder->File("restarted") + "'\n");
  chmod(script.c_str(), 0755);
  WriteFile(m_folder->File("ServerData.ini"), "[Info]\ncode_table=x\nprod_code=y\n[FeeTemplate]\nalm_b_fare_list=z\n");
  Run([&](CCorvaneDlg& main) { main.SendMessage(WM_COMMAND, kCacheCommand, 0); });
  EXPECT_TRUE(Asked("确认清除选中数据？"));
  EXPECT_TRUE(Asked("清除缓存数据成功！"));
  EXPECT_TRUE(Asked("确认重启系统？"));
  EXPECT_EQ(ReadFile(m_folder->File("ServerData.ini")),
            "[Info]\ncode_table=\nprod_code=\ncity_code=\nstore_code=\nvariety=\nVARIETY_SUBSTITUE=\nBranch=\n"
            "VARIETY_ETF=\nVARIETY_OFFSET=\nquery_list_table=\n[FeeTemplate]\nalm_b_fare_list=\nalm_m_fare_list=\n");
  std::string restarted;
  for (int i = 0; i < 500 && restarted.empty(); ++i) {
    restarted = ReadFile(m_folder->File("restarted"));
    if (restarted.empty()) usleep(10000);
  }
  EXPECT_EQ(restarted, "restarted\n");
  EXPECT_EQ(m_server.Requests("8002").size(), 1u);
}

// The pixels of a window's image on a grid.
std::vector<COLORREF> GridPixels(HWND window, int stepX = 23, int stepY = 9) {
  RECT r;
  ::GetWindowRect(window, &r);
  std::vector<COLORREF> pixels;
  for (int y = 1; y < r.bottom - r.top; y += stepY)
    for (int x = 1; x < r.right - r.left; x += stepX) pixels.push_back(platform::test::WindowPixel(window, x, y));
  return pixels;
}

TEST_F(InProgram, options_SavedTradeOptionsRelayOutThePanesAndEveryPanelStaysPainted) {
  Run([&](CCorvaneDlg& main) {
    // The panels beside the order panel, which the relayout leaves in place.
    std::vector<HWND> kept;
    for (int kind : {0, 7})  // the quotation table and the order flow
      if (CWnd* page = main.GetPanelWindow(kind)) kept.push_back(page->GetSafeHwnd());
    ASSERT_EQ(kept.size(), 2u);
    std::vector<std::vector<COLORREF>> before;
    for (HWND page : kept) {
      ASSERT_TRUE(::IsWindowVisible(page));
      before.push_back(GridPixels(page));
    }
    main.SendMessage(WM_COMMAND, kOptionsCommand, 0);
    auto* options = dynamic_cast<COptionSettingDlg*>(main.FindCmdWnd(kOptionsCommand));
    ASSERT_NE(options, nullptr);
    main.SendMessage(1054, 2, 0);
    platform::test::Click(::GetDlgItem(options->GetCurrentPage()->GetSafeHwnd(), IDC_TRADE_SHOW_DEFER_MODE));
    platform::test::Click(::GetDlgItem(options->GetSafeHwnd(), IDOK));
    ASSERT_TRUE(CConfigMgr::Instance().m_ShowDeferMode);
    for (size_t i = 0; i < kept.size(); ++i) {
      const std::vector<COLORREF> after = GridPixels(kept[i]);
      ASSERT_EQ(after.size(), before[i].size());
      size_t changed = 0;
      for (size_t k = 0; k < after.size(); ++k) changed += after[k] != before[i][k];
      EXPECT_EQ(changed, 0u) << "panel " << i << ": " << changed << " of " << after.size() << " points repainted wrong";
    }
    // The order panel shows its new row, painted.
    CWnd* trade = main.GetPanelWindow(1);
    ASSERT_NE(trade, nullptr);
    HWND label = ::GetDlgItem(trade->GetSafeHwnd(), IDC_TRADE_TYPE_LABEL);
    ASSERT_TRUE(::IsWindowVisible(label));
    const std::vector<COLORREF> text = GridPixels(label, 1, 1);
    EXPECT_NE(std::count(text.begin(), text.end(), text.front()), std::ptrdiff_t(text.size())) << "its label drawn";
    main.SendMessage(WM_COMMAND, kExitCommand, 0);
  });
}

// Every control of the plain pages changed in the program, saved by OK, is
// shown again as it was left after a restart, and the options hold it.
TEST_F(InProgram, options_EveryPlainPageShowsWhatOkSavedAfterARestart) {
  const int trade[] = {IDC_TRADE_ASK_CONFIRM,       IDC_TRADE_CANCEL_CONFIRM,    IDC_TRADE_MODIFY_CONFIRM,
                       IDC_TRADE_COVER_CONFIRM,     IDC_TRADE_OPP_COVER_CONFIRM, IDC_TRADE_POSI_OVER_CONFIRM,
                       IDC_TRADE_SHOW_DEFER_MODE,   IDC_TRADE_SHOW_ORDER_TYPE,   IDC_TRADE_CLICK_UPDATE_ORDER,
                       IDC_TRADE_DCLICK_SEND_ORDER, IDC_TRADE_PREORDER_CONFIRM,  IDC_TRADE_ASK_CREATE_PREORDER};
  const struct {
    int page;
    std::vector<int> boxes;
    std::vector<std::pair<int, const char*>> edits;
    std::vector<std::pair<int, int>> picks;  // a drop-down list and the entry picked
  } pages[] = {
      {0, {IDC_SYSTEM_FUND_INFO}, {{IDC_SYSTEM_LOCK_TIME, "7"}}},
      {2, std::vector<int>(std::begin(trade), std::end(trade)), {}},
      {3, {IDC_FLOW_ACTIVE_ORDER}, {{IDC_FLOW_PART_MATCH_TIME, "5"}, {IDC_FLOW_ALL_MATCH_TIME, "6"}}},
      {4, {IDC_QUOTE_CLICK_UPDATE, IDC_QUOTE_DCLICK_UPDATE}, {}},
      {6,
       {IDC_TIPS_ORDER_SUCCEED, IDC_TIPS_ORDER_FAIL, IDC_TIPS_DEAL_SUCCEED, IDC_TIPS_CANCEL_SUCCEED,
        IDC_TIPS_CANCEL_FAIL},
       {{IDC_TIPS_BEFORE_DEAL_TIME, "30"}},
       {{IDC_TIPS_ORDER_SUCCEED_SOUND, 1}, {IDC_TIPS_CANCEL_FAIL_SOUND, 1}}},
  };
  std::map<std::pair<int, int>, UINT> left;
  // A number edit of the client's own keeps its text in an edit inside it.
  auto editOf = [](HWND page, int id) {
    HWND control = ::GetDlgItem(page, id);
    HWND inner = ::GetWindow(control, GW_CHILD);
    return inner ? inner : control;
  };
  auto open = [&](CCorvaneDlg& main, int page) -> HWND {
    main.SendMessage(1054, page, 0);
    auto* options = dynamic_cast<COptionSettingDlg*>(main.FindCmdWnd(kOptionsCommand));
    if (!options || !options->GetCurrentPage()) return nullptr;
    return options->GetCurrentPage()->GetSafeHwnd();
  };
  Run([&](CCorvaneDlg& main) {
    for (const auto& p : pages) {
      SCOPED_TRACE(p.page);
      HWND page = open(main, p.page);
      ASSERT_NE(page, nullptr);
      for (int box : p.boxes) {
        const UINT before = ::IsDlgButtonChecked(page, box);
        platform::test::Click(::GetDlgItem(page, box));
        const UINT after = ::IsDlgButtonChecked(page, box);
        left[std::make_pair(p.page, box)] = after;
        EXPECT_NE(after, before) << box << " takes the click";
      }
      for (const auto& [edit, text] : p.edits) ::SetWindowText(editOf(page, edit), text);
      for (const auto& [box, entry] : p.picks) {
        HWND combo = ::GetDlgItem(page, box);
        ::SendMessage(combo, CB_SETCURSEL, WPARAM(entry), 0);
        ::SendMessage(page, WM_COMMAND, MAKEWPARAM(box, CBN_SELCHANGE), LPARAM(combo));
      }
    }
    auto* options = dynamic_cast<COptionSettingDlg*>(main.FindCmdWnd(kOptionsCommand));
    ASSERT_NE(options, nullptr);
    platform::test::Click(::GetDlgItem(options->GetSafeHwnd(), IDOK));
    EXPECT_EQ(main.FindCmdWnd(kOptionsCommand), nullptr);
    main.SendMessage(WM_COMMAND, kExitCommand, 0);
  });
  // The next start reads the options afresh.
  CConfigMgr& config = CConfigMgr::Instance();
  config.m_AutoLockScreenFreeTime = -1;
  config.LoadUserOptions();
  EXPECT_EQ(config.m_AutoLockScreenFreeTime, 7);
  EXPECT_EQ(config.m_PartMatchTime, 5);
  EXPECT_EQ(config.m_AllMatchTime, 6);
  EXPECT_EQ(config.m_TipsAndFeedBackBeforeDealTime, "30");
  EXPECT_EQ(config.m_AskConfirm, left[std::make_pair(2, int(IDC_TRADE_ASK_CONFIRM))] == BST_CHECKED);
  Run([&](CCorvaneDlg& main) {
    for (const auto& p : pages) {
      SCOPED_TRACE(p.page);
      HWND page = open(main, p.page);
      ASSERT_NE(page, nullptr);
      for (int box : p.boxes) EXPECT_EQ(::IsDlgButtonChecked(page, box), left[std::make_pair(p.page, box)]) << box;
      for (const auto& [edit, text] : p.edits) EXPECT_EQ(platform::test::Text(editOf(page, edit)), text) << edit;
      for (const auto& [box, entry] : p.picks)
        EXPECT_EQ(::SendDlgItemMessage(page, box, CB_GETCURSEL, 0, 0), entry) << box;
    }
    main.SendMessage(WM_COMMAND, kExitCommand, 0);
  });
}

// The colour page in the program: its colour column shows each row's
// colour, also after a scheme is taken over; the caption column keeps the
// row's own background.
TEST_F(InProgram, appearance_TheColourColumnShowsEachRowsColour) {
  Run([&](CCorvaneDlg& main) {
    main.SendMessage(1054, 11, 0);
    auto* options = dynamic_cast<COptionSettingDlg*>(main.FindCmdWnd(kOptionsCommand));
    auto* page = options ? dynamic_cast<CColorSettingDlg*>(options->GetCurrentPage()) : nullptr;
    ASSERT_NE(page, nullptr);
    CMulLanListCtl& list = page->GetList();
    auto pixelOf = [&](int row, int column) {
      CRect cell;
      list.GetSubItemRect(row, column, LVIR_LABEL, cell);
      return platform::test::WindowPixel(list.GetSafeHwnd(), cell.CenterPoint().x, cell.CenterPoint().y);
    };
    for (int scheme : {0, 1}) {
      SCOPED_TRACE(scheme);
      if (scheme) {
        HWND combo = ::GetDlgItem(page->GetSafeHwnd(), IDC_COLOR_SCHEME);
        ::SendMessage(combo, CB_SETCURSEL, WPARAM(scheme), 0);
        ::SendMessage(page->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_COLOR_SCHEME, CBN_SELCHANGE), LPARAM(combo));
      }
      list.Invalidate();
      platform::test::Pump();
      const int rows = std::min(list.GetItemCount(), 4);
      ASSERT_GE(rows, 2);
      for (int row = 0; row < rows; ++row) {
        const std::string& key = page->RowKeys()[size_t(row)];
        SCOPED_TRACE(key);
        EXPECT_EQ(pixelOf(row, 0), page->PageColors().at(key).color);
        EXPECT_EQ(pixelOf(row, 1), row % 2 == 0 ? list.GetEvenRowColor() : list.GetOddRowColor());
      }
    }
    main.SendMessage(WM_COMMAND, kExitCommand, 0);
  });
}

// A shortcut changed on the shortcut page of the program works in the main
// window once OK saved it, and the old key no longer does; the page's tab
// title names the new key.
TEST_F(InProgram, appearance_AChangedShortcutWorksInTheMainWindow) {
  const int f1 = CHotKeyMgr::MakeKey(VK_F1), f3 = CHotKeyMgr::MakeKey(VK_F3);
  const int altA = CHotKeyMgr::MakeKey('A', VK_MENU);
  Run([&](CCorvaneDlg& main) {
    // The window ends whatever the checks find.
    struct Exit {
      CCorvaneDlg& main;
      ~Exit() {
        CHotKeyMgr::SetTickSource(nullptr);
        main.SendMessage(WM_COMMAND, kExitCommand, 0);
      }
    } exit{main};
    int depthKind = -1;
    ASSERT_TRUE(CHotKeyMgr::Instance().GetCommand(f3, depthKind));
    CWnd* depth = main.GetPanelWindow(depthKind);
    CWnd* quotes = main.GetPanelWindow(0);
    ASSERT_NE(depth, nullptr);
    ASSERT_NE(quotes, nullptr);
    ASSERT_FALSE(depth->IsWindowVisible()) << "the quotes are in front at start";

    main.SendMessage(1054, 13, 0);
    auto* options = dynamic_cast<COptionSettingDlg*>(main.FindCmdWnd(kOptionsCommand));
    auto* page = options ? dynamic_cast<CShortcutSettingDlg*>(options->GetCurrentPage()) : nullptr;
    ASSERT_NE(page, nullptr);
    int row = -1;
    for (int r = 0; r < page->GetList().GetItemCount(); ++r)
      if (int(page->GetList().CListCtrl::GetItemData(r)) == f3) row = r;
    ASSERT_GE(row, 0);
    // The editor runs its own loop inside this step: a timer of that loop
    // types Alt+A into it and confirms, and closes an editor that stays.
    static bool edited, stayed;
    edited = stayed = false;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
      HWND editor = ::GetActiveWindow();
      if (!::GetDlgItem(editor, IDC_SHORTCUT_KEY)) return;
      if (edited) {
        stayed = true;
        ::PostMessage(editor, WM_COMMAND, IDCANCEL, 0);
        return;
      }
      edited = true;
      platform::test::Click(::GetDlgItem(editor, IDC_SHORTCUT_ALT));
      ::SetFocus(::GetDlgItem(editor, IDC_SHORTCUT_KEY));
      ::SendDlgItemMessage(editor, IDC_SHORTCUT_KEY, EM_SETSEL, 0, -1);
      platform::test::Type("a");
      ::PostMessage(editor, WM_COMMAND, IDOK, 0);
    });
    page->EditRow(row);
    ::KillTimer(nullptr, timer);
    ASSERT_TRUE(edited);
    ASSERT_FALSE(stayed) << (g_boxes.empty() ? "" : g_boxes.back());
    platform::test::Click(::GetDlgItem(options->GetSafeHwnd(), IDOK));
    ASSERT_EQ(main.FindCmdWnd(kOptionsCommand), nullptr);

    // Each press comes a second after the one before, beyond the time in
    // which a repeated key counts once.
    CHotKeyMgr::SetTickSource([] {
      static DWORD now = ::GetTickCount();
      return now += 1000;
    });
    auto press = [&](UINT vk, std::initializer_list<UINT> modifiers) {
      ::SetForegroundWindow(main.GetSafeHwnd());
      ::SetFocus(main.GetSafeHwnd());
      platform::test::Key(vk, modifiers);
    };
    // The pressed key's command reaches the window through its queue.
    auto until = [](CWnd* page) {
      for (int i = 0; i < 500 && !page->IsWindowVisible(); ++i) platform::test::PumpFor(10);
      return page->IsWindowVisible() != FALSE;
    };
    press('A', {VK_MENU});
    EXPECT_TRUE(until(depth)) << "the new key brings its page to the front";
    // The label names the key with its modifier, as the user presses it.
    const std::string title = PageKindTitle(depthKind);
    EXPECT_EQ(title.substr(title.size() - 7), "(Alt+A)") << title;
    press(VK_F1, {});
    EXPECT_TRUE(until(quotes));
    // The old key does nothing: the page of the key pressed after it comes
    // to the front, and the quotes stay.
    int positionsKind = -1;
    ASSERT_TRUE(CHotKeyMgr::Instance().GetCommand(CHotKeyMgr::MakeKey(VK_F7), positionsKind));
    CWnd* positions = main.GetPanelWindow(positionsKind);
    ASSERT_NE(positions, nullptr);
    ASSERT_FALSE(positions->IsWindowVisible());
    press(VK_F3, {});
    press(VK_F7, {});
    EXPECT_TRUE(until(positions));
    EXPECT_TRUE(quotes->IsWindowVisible());
    EXPECT_FALSE(depth->IsWindowVisible()) << "the old key does nothing";
    int action = -1;
    EXPECT_TRUE(CHotKeyMgr::Instance().GetCommand(altA, action));
    EXPECT_EQ(action, depthKind);
    EXPECT_TRUE(CHotKeyMgr::Instance().GetCommand(f1, action));
  });
  // The next start binds the keys as they were saved.
  CHotKeyMgr& keys = CHotKeyMgr::Instance();
  const std::map<int, HotKeyEntry> saved = keys.GetAll();
  keys.Clear();
  keys.LoadOrDefault();
  EXPECT_EQ(keys.GetAll().size(), saved.size());
  int action = -1;
  EXPECT_TRUE(keys.GetCommand(altA, action));
  EXPECT_FALSE(keys.GetCommand(f3, action));
  keys.Clear();
  keys.SetDefaults();
}

// A list font changed on the font page of the program: OK gives the main
// window's lists the new font at once.
TEST_F(InProgram, appearance_AChangedListFontReachesTheListsOfTheMainWindow) {
  const FontEntry original = CFontMgr::Instance().GetFonts().at("OtherTable");
  Run([&](CCorvaneDlg& main) {
    struct Exit {
      CCorvaneDlg& main;
      ~Exit() { main.SendMessage(WM_COMMAND, kExitCommand, 0); }
    } exit{main};
    CWnd* flow = main.GetPanelWindow(7);  // the order flow, a list panel
    ASSERT_NE(flow, nullptr);
    CWnd* list = flow->GetDlgItem(1424);
    ASSERT_NE(list, nullptr);
    main.SendMessage(1054, 10, 0);
    auto* options = dynamic_cast<COptionSettingDlg*>(main.FindCmdWnd(kOptionsCommand));
    auto* page = options ? dynamic_cast<CFontSettingDlg*>(options->GetCurrentPage()) : nullptr;
    ASSERT_NE(page, nullptr);
    const auto& keys = page->RowKeys();
    const int row = int(std::find(keys.begin(), keys.end(), "OtherTable") - keys.begin());
    ASSERT_LT(row, int(keys.size()));
    const int before = page->PageFonts().at("OtherTable").size;
    // The chooser runs its own loop inside this step: a timer of that loop
    // gives it a size of 30 points and confirms.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
      HWND chooser = ::GetActiveWindow();
      if (!::GetDlgItem(chooser, IDC_FONT_SIZE)) return;
      ::SetDlgItemText(chooser, IDC_FONT_SIZE, "30");
      ::PostMessage(chooser, WM_COMMAND, IDOK, 0);
    });
    page->PickFont(row);
    ::KillTimer(nullptr, timer);
    ASSERT_NE(page->PageFonts().at("OtherTable").size, before);
    platform::test::Click(::GetDlgItem(options->GetSafeHwnd(), IDOK));
    ASSERT_EQ(main.FindCmdWnd(kOptionsCommand), nullptr);
    CFontObj* font = CFontMgr::Instance().GetFont("OtherTable");
    ASSERT_NE(font, nullptr);
    LOGFONT shown = {}, saved = {};
    HFONT used = reinterpret_cast<HFONT>(list->SendMessage(WM_GETFONT));
    auto* control = dynamic_cast<CListControl*>(list);
    if (control && control->GetListFont()) used = HFONT(control->GetListFont()->GetSafeHandle());
    ASSERT_NE(used, nullptr);
    ::GetObject(used, sizeof shown, &shown);
    ::GetObject(font->GetSafeHandle(), sizeof saved, &saved);
    EXPECT_EQ(shown.lfHeight, saved.lfHeight);
    EXPECT_NE(shown.lfHeight, before);
  });
  CFontMgr::Instance().SetFont("OtherTable", original);
}

// The quote-driven market inside the program: the server's quotes and
// states of an instrument of that market reach its two lists through the
// main window's feed, and a conditional order on the quoted prices fires on
// the quote that meets it; the quotes of other instruments do not.
class QuoteDrivenInProgram : public InProgram {
 protected:
  void SetUp() override {
    InProgram::SetUp();
    if (HasFatalFailure()) return;
    tablefill::AddInst("Au(T+D)", 1, 0.01, 0, 0, 1000);
    tablefill::AddInst("Au100g", 6, 0.01);
    CConfigMgr::Instance().m_QtLoadAllInst = true;
    InstallPanelPages();
    InstallQuoteDrivenLists();
    ASSERT_TRUE(CMsgNotifyMgr::Instance().AttachWindowThread());
    CBroadcastHandler::Instance().Regist();
    std::string error;
    ASSERT_EQ(CCommHandler::Instance().SubscribeYC(error), 0) << error;
    ASSERT_TRUE(PumpUntil([&] { return m_server.Cmd("stats").find("baccept=1") != std::string::npos; }));
  }
  void TearDown() override {
    CBroadcastHandler::Instance().Close();
    CPreOrderMgr::Instance().ClearPreOrders();
    UninstallQuoteDrivenLists();
    UninstallPanelPages();
    CConfigMgr::Instance().m_QtLoadAllInst = false;
    tablefill::ResetTables();
    CQuoteCache::Instance().Clear();
    InProgram::TearDown();
  }
  static bool PumpUntil(const std::function<bool()>& condition) {
    for (int i = 0; i < 500 && !condition(); ++i) platform::test::PumpFor(10);
    return condition();
  }
  bool Push(const std::string& pairs) { return m_server.Cmd("bsend " + pairs).rfind("OK", 0) == 0; }
};

std::string CellOf(CListControl& list, const char* key) { return list.GetCellTextById(0, key).GetString(); }

TEST_F(QuoteDrivenInProgram, TheServersQuotesAndStatesOfTheMarketFillBothListsAndNoOtherQuoteDoes) {
  Run([&](CCorvaneDlg& main) {
    auto* prices = dynamic_cast<CQuoQuotation*>(main.GetPanelWindow(15));
    auto* deals = dynamic_cast<CQuoDealQuotation*>(main.GetPanelWindow(14));
    ASSERT_NE(prices, nullptr);
    ASSERT_NE(deals, nullptr);
    CMulLanListCtl& priceList = prices->GetList();
    CMulLanListCtl& dealList = deals->GetList();
    ASSERT_EQ(priceList.GetItemCount(), 1) << "the one instrument of the market";
    ASSERT_EQ(CellOf(priceList, "instNo"), "Au100g");
    EXPECT_EQ(CellOf(priceList, "askPrice"), "0.00");

    // A conditional purchase when the quoted sell price is at most 301.30.
    PreOrderInfo condition;
    condition.kind = 6;
    condition.order.key = InstKey("Au100g");
    condition.order.tradeType.Set(1, 1);
    condition.order.amount = 1;
    condition.trigger.triggerBasis = 24;
    condition.trigger.comparison = 2;
    condition.trigger.triggerPrice = 301.30;
    const int conditionId = CPreOrderMgr::Instance().AddPreOrder(condition);
    const auto conditionState = [&] {
      PreOrderInfo now;
      return CPreOrderMgr::Instance().FindPreOrder(now, conditionId) ? now.state : -1;
    };
    ASSERT_EQ(conditionState(), 0);

    // An instrument of another market first: its quote is no quoted price.
    ASSERT_TRUE(Push("ApiName=onRecvDeferQuotation#instID=Au(T+D)#ask1=280.50#askLot1=9#bid1=280.20#bidLot1=8#"));
    ASSERT_TRUE(
        Push("ApiName=onRecvSpotQuotation#instID=Au100g#ask1=301.25#askLot1=7#bid1=301.05#bidLot1=5#"
             "last=301.15#open=300.80#high=302.00#low=300.50#volume=42#turnOver=1264830#"
             "quoteDate=20261220#quoteTime=09:30:05#sequenceNo=17#"));
    ASSERT_TRUE(PumpUntil([&] { return CellOf(dealList, "lastPrice") == "301.15"; }))
        << CellOf(dealList, "lastPrice") << m_server.Log();
    // the customer's prices: the dealer's ask is the buy price, its bid the sell price
    EXPECT_EQ(CellOf(priceList, "bidPrice"), "301.25");
    EXPECT_EQ(CellOf(priceList, "bidLot"), "7.00");
    EXPECT_EQ(CellOf(priceList, "askPrice"), "301.05");
    EXPECT_EQ(CellOf(priceList, "askLot"), "5.00");
    EXPECT_EQ(CellOf(priceList, "quoteTime"), "09:30:05");
    EXPECT_EQ(CellOf(priceList, "seqNo2"), "17");
    EXPECT_EQ(CellOf(dealList, "highPrice"), "302.00");
    EXPECT_EQ(CellOf(dealList, "lowPrice"), "300.50");
    EXPECT_EQ(CellOf(dealList, "tradeVolume"), "42");
    EXPECT_EQ(CellOf(dealList, "quoteDate"), "2026-12-20");
    EXPECT_EQ(CellOf(dealList, "naturalDate"), "2026-12-20");
    EXPECT_EQ(FindQuotedPrice(InstKey("Au(T+D)")).askPrice, 0) << "no quoted price of the deferred instrument";
    EXPECT_DOUBLE_EQ(FindQuotedPrice(InstKey("Au100g")).bidPrice, 301.25) << "the board's prices too";
    EXPECT_NE(conditionState(), 0) << "the condition met by the first quoted price fires on it";

    // A later quote changes only what it carries.
    ASSERT_TRUE(Push("ApiName=onRecvSpotQuotation#instID=Au100g#bid1=301.10#bidLot1=6#last=301.20#"));
    ASSERT_TRUE(PumpUntil([&] { return CellOf(dealList, "lastPrice") == "301.20"; }));
    EXPECT_EQ(CellOf(priceList, "askPrice"), "301.10");
    EXPECT_EQ(CellOf(priceList, "bidPrice"), "301.25");

    // The instrument's trading state, in both lists.
    EXPECT_EQ(CellOf(priceList, "instState"), "");
    ASSERT_TRUE(Push("ApiName=onRecvRtnSpotInstStateUpdate#instID=Au100g#tradeState=5#SequenceNo=1#"));
    const std::string name = CCodeTableMgr::GetCodeName("b_inst_stat", "5");
    ASSERT_FALSE(name.empty());
    EXPECT_TRUE(PumpUntil([&] { return CellOf(priceList, "instState") == name; })) << CellOf(priceList, "instState");
    EXPECT_TRUE(PumpUntil([&] { return CellOf(dealList, "instState") == name; })) << CellOf(dealList, "instState");
    main.SendMessage(WM_COMMAND, kExitCommand, 0);
  });
}

}  // namespace

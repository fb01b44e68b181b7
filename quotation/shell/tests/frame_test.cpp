// The main frame off-screen: its creation without a caption, the relay of
// the registered messages to the active page, "Compile Data" 0, the
// smallest size, the title bar as caption, the exit prompt and closes
// requested from outside.
#include <gtest/gtest.h>
#include <afxdlgs.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <limits.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "quotation/indicators/FormulaHostData.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/RequestBatch.h"
#include "platform/paths.h"
#include "platform/user_test.h"
#include "platform/winstr.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/kline/FormulaBridge.h"
#include "quotation/controls/dialogs/MessageBoxes.h"
#include "quotation/controls/menus/MenuXP.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/DockBars.h"
#include "quotation/shell/TradeArea.h"
#include "quotation/shell/BossKey.h"
#include "quotation/shell/CloseRequest.h"
#include "quotation/shell/FrameFunctions.h"
#include "quotation/shell/KeyPresses.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/PaneRoute.h"
#include "quotation/shell/TradeArea.h"
#include "quotation/shell/MainToolBar.h"
#include "quotation/shell/MenuFunctions.h"
#include "quotation/shell/tests/recording_page.h"
#include "quotation/shell/PromptWindows.h"
#include "quotation/shell/StatusWnd.h"
#include "quotation/shell/TesselApp.h"
#include "quotation/shell/tests/pump_until.h"
#include "../../../tradeapi/tests/support.h"

extern char** environ;

using namespace qshell;

namespace {

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    profile_ = dir_.File("Orionel.ini");
    app_.m_pszProfileName = profile_.c_str();
    SetFrameSettingLookup([this](uint32_t number, CString* value) {
      auto it = settings_.find(number);
      if (it == settings_.end()) return false;
      *value = it->second.c_str();
      return true;
    });
    g_frameClosing = false;
    // The pages' start request binds no formula library here.
    FrameHooks hooks;
    hooks.openFormulary = [](HWND) { return false; };
    SetFrameHooks(hooks);
    frame_ = new CMainFrame;
    ASSERT_TRUE(frame_->CreateMainFrame("Quotation"));
    hwnd_ = frame_->GetSafeHwnd();
    app_.m_pMainWnd = frame_;
  }
  void TearDown() override {
    platform::test::SetMessageBoxHandler(nullptr);
    if (::IsWindow(hwnd())) frame_->DestroyWindow();
    app_.m_pMainWnd = nullptr;
    MSG msg;  // the quit that the main window's end posts
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    SetFrameSettingLookup(nullptr);
    SetFrameHooks(FrameHooks());
    RecordActiveChildFrame(nullptr);
  }
  HWND hwnd() { return hwnd_; }
  shellrecording::CRecordingPage* AddPage() {
    auto* page = new shellrecording::CRecordingPage;
    EXPECT_TRUE(page->CreatePage(frame_, "page"));
    return page;
  }

  testsupport::TempDir dir_;
  std::string profile_;
  CQVControlApp app_;
  CMainFrame* frame_ = nullptr;
  HWND hwnd_ = nullptr;
  std::map<uint32_t, std::string> settings_;
};

// The messages that are relayed, and whether the page's answer comes back.
struct RelayCase {
  MessageId id;
  bool result;
};
const RelayCase kRelayed[] = {
    {MessageId::CommData, false},    {MessageId::WindowDataExchange, false}, {MessageId::CompileDragData, true},
    {MessageId::DownloadQv, true},   {MessageId::GetQelMain, true},          {MessageId::MenuSelect, true},
    {MessageId::DownloadData, true}, {MessageId::DownloadDataOther, false},  {MessageId::InformationRequest, false},
    {MessageId::CompileData, true},
};

}  // namespace

TEST_F(FrameTest, HasNoCaptionAndItsOwnTitleBar) {
  EXPECT_EQ(0u, frame_->GetStyle() & WS_CAPTION);
  EXPECT_EQ(2, frame_->GetWindowMode());
  CString title;
  frame_->GetWindowText(title);
  EXPECT_EQ("Quotation", std::string(title));
  CWnd* bar = frame_->GetDlgItem(TitleBarId);
  ASSERT_NE(nullptr, bar);
  EXPECT_EQ(bar->GetSafeHwnd(), frame_->GetTitleBar()->GetSafeHwnd());
}

TEST_F(FrameTest, TheProfileTitlePrefixWins) {
  ASSERT_TRUE(app_.WriteProfileString("CLIENT_TITLE", "PREFIX_TITLE", "我的行情"));
  CMainFrame* other = new CMainFrame;
  ASSERT_TRUE(other->CreateMainFrame("Quotation"));
  EXPECT_EQ("我的行情", std::string(other->GetTitlePrefix()));
  other->DestroyWindow();
}

TEST_F(FrameTest, WithoutAPageEveryRelayedMessageAnswersZero) {
  for (const RelayCase& c : kRelayed) {
    if (c.id == MessageId::CompileData) continue;
    EXPECT_EQ(0, ::SendMessage(hwnd(), RegisteredMessage(c.id), 7, 8)) << RegisteredMessageName(c.id);
  }
  EXPECT_EQ(0, ::SendMessage(hwnd(), RegisteredMessage(MessageId::CompileData), 3, 0));
  EXPECT_EQ(0, ::SendMessage(hwnd(), WM_USER + 6, 0xABCDE, 0));
}

// The answer is the table the formula library reads as a pointer array
// object: its table of virtual functions, element block and 32-bit count.
TEST_F(FrameTest, CompileDataZeroAnswersTheProgramsTwelveSharedObjects) {
  platform::test::SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDOK; });
  EXPECT_EQ(12, RegisterFormulaObjects());
  EXPECT_EQ(12, RegisterFormulaObjects());
  platform::test::SetMessageBoxHandler(nullptr);
  struct Read {
    void* vtable;
    void** elements;
    int32_t count;
  };
  const auto* table =
      reinterpret_cast<const Read*>(::SendMessage(hwnd(), RegisteredMessage(MessageId::CompileData), 0, 0));
  ASSERT_NE(nullptr, table);
  ASSERT_EQ(12, table->count);
  EXPECT_EQ(GetPublicData()->GetFormulaTable(), table->elements[0]);
  EXPECT_EQ(GetPublicData()->GetDataSource(), table->elements[4]);
  void* (*release)(void*, int) = nullptr;
  memcpy(&release, &table->elements[9], sizeof release);
  EXPECT_EQ(&formulabridge::HostRelease, release);
  for (int i = 0; i < 12; ++i) EXPECT_NE(nullptr, table->elements[i]) << i;
  EXPECT_NE(nullptr, *static_cast<void**>(table->elements[10]));
  // the readers of the program's records, for the library's engine
  const auto* readers = static_cast<const RecordReaders*>(table->elements[11]);
  EXPECT_EQ(indicators::StoreRecordReaders().realtimeItem, readers->realtimeItem);
  EXPECT_EQ(indicators::StoreRecordReaders().financeField, readers->financeField);
}

TEST_F(FrameTest, CompileDataZeroAnswersTheSharedObjectsWithoutAPage) {
  const LRESULT r = ::SendMessage(hwnd(), RegisteredMessage(MessageId::CompileData), 0, 0);
  EXPECT_EQ(reinterpret_cast<LRESULT>(&GetPublicData()->GetSharedObjects()), r);
  shellrecording::CRecordingPage* page = AddPage();
  EXPECT_EQ(r, ::SendMessage(hwnd(), RegisteredMessage(MessageId::CompileData), 0, 0));
  EXPECT_TRUE(page->RelayedMessages().empty());  // answered by the frame itself
}

TEST_F(FrameTest, RelayedMessagesReachTheActivePageWithTheirParameters) {
  shellrecording::CRecordingPage* page = AddPage();
  EXPECT_EQ(page, GetActiveChildFrame(frame_));
  // The query message answers the page frame's base part, the download
  // message's code 9 (the update command) 1, the others 0.
  for (const RelayCase& c : kRelayed)
    EXPECT_EQ(c.id == MessageId::GetQelMain     ? reinterpret_cast<LRESULT>(static_cast<CQVBaseMainFrame*>(page))
              : c.id == MessageId::DownloadData ? 1
                                                : 0,
              ::SendMessage(hwnd(), RegisteredMessage(c.id), 9, 10))
        << RegisteredMessageName(c.id);
  ASSERT_EQ(sizeof kRelayed / sizeof *kRelayed, page->RelayedMessages().size());
  for (size_t i = 0; i < page->RelayedMessages().size(); ++i) {
    const auto& r = page->RelayedMessages()[i];
    EXPECT_EQ(RegisteredMessage(kRelayed[i].id), r.message) << i;
    EXPECT_EQ(9u, r.wParam);
    EXPECT_EQ(10, r.lParam);
  }
  // An instrument the stock index does not know sends nothing.
  ::SendMessage(hwnd(), WM_USER + 6, 0x600000, 0);
  ::SendMessage(hwnd(), RegisteredMessage(MessageId::UserSix), 0x1234, 0);
  EXPECT_EQ(sizeof kRelayed / sizeof *kRelayed, page->RelayedMessages().size());
}

TEST_F(FrameTest, KeepsItsSmallestSizeAndIsDraggedByItsTitleBar) {
  MINMAXINFO info{};
  ::SendMessage(hwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(MinTrackWidth, info.ptMinTrackSize.x);
  EXPECT_EQ(MinTrackHeight, info.ptMinTrackSize.y);
  frame_->MoveWindow(0, 0, 800, 600);
  CRect bar;
  frame_->GetTitleBar()->GetWindowRect(&bar);
  EXPECT_EQ(TitleBarHeight, bar.Height());
  const CPoint inside = bar.CenterPoint();
  EXPECT_EQ(HTCAPTION, ::SendMessage(hwnd(), WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y)));
  EXPECT_NE(HTCAPTION, ::SendMessage(hwnd(), WM_NCHITTEST, 0, MAKELPARAM(inside.x, bar.bottom + 40)));
}

TEST_F(FrameTest, TheExitPromptDecidesWhetherTheFrameCloses) {
  struct Case {
    const char* setting;  // null: no such setting
    int answer;
    bool asked, closes;
  } cases[] = {
      {"1", IDNO, true, false}, {"1", IDYES, true, true}, {"0", IDNO, false, true}, {nullptr, IDNO, false, true}};
  for (const Case& c : cases) {
    settings_.clear();
    if (c.setting) settings_[ExitPromptSetting] = c.setting;
    if (!::IsWindow(hwnd())) {
      g_frameClosing = false;
      frame_ = new CMainFrame;
      ASSERT_TRUE(frame_->CreateMainFrame("Quotation"));
      hwnd_ = frame_->GetSafeHwnd();
      app_.m_pMainWnd = frame_;
    }
    int asked = 0, shutdowns = 0;
    frame_->SetShutdownHook([&] { ++shutdowns; });
    platform::test::SetMessageBoxHandler([&](const std::string& text, const std::string& caption, UINT type) {
      ++asked;
      EXPECT_EQ("是否退出系统？", text);
      EXPECT_EQ(UINT(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), type & 0xFFF);
      (void)caption;
      return c.answer;
    });
    ::SendMessage(hwnd(), WM_CLOSE, 0, 0);
    EXPECT_EQ(c.asked ? 1 : 0, asked) << (c.setting ? c.setting : "none");
    EXPECT_EQ(!c.closes, ::IsWindow(hwnd()) != FALSE) << (c.setting ? c.setting : "none");
    EXPECT_EQ(c.closes ? 1 : 0, shutdowns);
    EXPECT_EQ(c.closes, g_frameClosing);
  }
}

TEST_F(FrameTest, AnInstrumentRequestShowsTheInstrumentOfItsHexadecimalCode) {
  TempProgramFolder program;
  CreateSpecialBourses();
  MarketSpec market{"上海证券", 0x1100, 20100615, {}, {}};
  market.kinds.push_back({"上证A股", 0x1101, 2, 1000, 2, {{570, 690}, {780, 900}}});
  market.instruments.push_back({MakeKey(0x1101, "600000"), "浦发", 1000, 0});
  market.instruments.push_back({MakeKey(0x1101, "001234"), "样本", 1000, 0});
  const std::string bytes = EncodeMarket(market);
  ASSERT_EQ(1, BuildMarketFromAnswer(bytes.data(), int(bytes.size()),
                                     GetMarketAnswerStockCount(bytes.data(), int(bytes.size())), nullptr, nullptr, 1));
  shellrecording::CRecordingPage* page = AddPage();
  struct Case {
    WPARAM wParam;
    const char* shown;  // null: nothing is sent
  } cases[] = {{0x600000, "600000"}, {0x1234, "001234"}, {0xABCDE, nullptr}, {0x999999, nullptr}};
  for (const Case& c : cases) {
    for (UINT message : {UINT(WM_USER + 6), RegisteredMessage(MessageId::UserSix)}) {
      const size_t before = page->RelayedMessages().size();
      std::string code;
      page->SetDragHook([&](const CodeInfo& record) { code = record.GetCode(); });
      EXPECT_EQ(0, ::SendMessage(hwnd(), message, c.wParam, 0));
      if (!c.shown) {
        EXPECT_EQ(before, page->RelayedMessages().size()) << std::hex << c.wParam;
        continue;
      }
      ASSERT_EQ(before + 1, page->RelayedMessages().size()) << std::hex << c.wParam;
      EXPECT_EQ(RegisteredMessage(MessageId::CompileDragData), page->RelayedMessages().back().message);
      EXPECT_EQ(DragInstrument, page->RelayedMessages().back().wParam);
      EXPECT_EQ(c.shown, code);
    }
  }
}

TEST_F(FrameTest, KeysThatTheFrameTakesBeforeThePage) {
  shellrecording::CRecordingPage* page = AddPage();
  int toggled = 0;
  SetSettingModeToggle([&](CMDIChildWnd* child) {
    EXPECT_EQ(page, child);
    ++toggled;
  });
  struct Case {
    UINT message, key;
    bool allThree, ctrl, consumed;
    int toggles;
  } cases[] = {
      {WM_KEYDOWN, VK_F10, false, false, true, 0},    // F10 never opens the menu bar
      {WM_KEYDOWN, VK_F10, false, true, false, 0},    // Ctrl+F10 is left alone
      {WM_KEYUP, VK_F10, false, false, false, 0},     // only the key's down
      {WM_KEYDOWN, VK_RETURN, true, false, true, 1},  // Ctrl+Alt+Shift+Enter: the page's setting mode
      {WM_KEYUP, VK_RETURN, true, false, true, 1},    // any keyboard message of it
      {WM_KEYDOWN, VK_BACK, true, false, true, 0},    // taken without action
      {WM_KEYDOWN, VK_RETURN, false, false, false, 0}, {WM_CHAR, 'a', false, false, false, 0},
  };
  // Input reaches the window with the focus, which keeps the key state.
  frame_->ShowWindow(SW_SHOW);
  ::SetActiveWindow(hwnd());
  ::SetFocus(page->GetSafeHwnd());
  for (const Case& c : cases) {
    toggled = 0;
    if (c.allThree)
      for (UINT vk : {VK_CONTROL, VK_MENU, VK_SHIFT}) platform::test::KeyDown(vk);
    if (c.ctrl) platform::test::KeyDown(VK_CONTROL);
    platform::test::Pump();  // the thread's key state follows the handled input
    MSG msg{page->GetSafeHwnd(), c.message, c.key, 0, 0, {0, 0}};
    EXPECT_EQ(c.consumed, frame_->PreTranslateMessage(&msg) != FALSE) << c.key << " " << c.message;
    EXPECT_EQ(c.toggles, toggled) << c.key << " " << c.message;
    for (UINT vk : {VK_CONTROL, VK_MENU, VK_SHIFT}) platform::test::KeyUp(vk);
    platform::test::Pump();
  }
  SetSettingModeToggle(nullptr);
}

namespace frame_keys_tests {
// The items of a menu and its popups that name a key after a tab.
void KeyedItems(CMenu* menu, std::vector<std::pair<CString, UINT>>* items) {
  for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
    if (CMenu* popup = menu->GetSubMenu(i)) {
      KeyedItems(popup, items);
      continue;
    }
    CString text;
    menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
    const int tab = text.Find('\t');
    if (tab >= 0) items->push_back({text.Mid(tab + 1), menu->GetMenuItemID(i)});
  }
}
}  // namespace frame_keys_tests

// Every key the main menu names gives its item's command through the main
// frame's table, except the keys a page takes itself, which the table must
// not see first.
TEST_F(FrameTest, TheMainMenusKeysAreTheFramesAcceleratorTable) {
  ASSERT_NE(nullptr, frame_->m_hAccelTable);
  std::vector<ACCEL> table(static_cast<size_t>(::CopyAcceleratorTable(frame_->m_hAccelTable, nullptr, 0)));
  ASSERT_FALSE(table.empty());
  ::CopyAcceleratorTable(frame_->m_hAccelTable, table.data(), static_cast<int>(table.size()));
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(MainMenuId));
  std::vector<std::pair<CString, UINT>> items;
  frame_keys_tests::KeyedItems(&menu, &items);
  ASSERT_GE(items.size(), 8u);
  const std::vector<BYTE> pageKeys = {VK_F5, VK_F10};
  for (const auto& item : items) {
    std::vector<BYTE> held;
    BYTE key = 0;
    if (item.first == "Esc") continue;  // the page's return
    ASSERT_TRUE(ParseKeyName(item.first, &held, &key)) << item.first.GetString();
    BYTE flags = FVIRTKEY;
    for (BYTE m : held) flags |= m == VK_CONTROL ? FCONTROL : m == VK_MENU ? FALT : FSHIFT;
    const bool page = held.empty() && std::find(pageKeys.begin(), pageKeys.end(), key) != pageKeys.end();
    int found = 0;
    for (const ACCEL& a : table)
      if (a.key == key && (a.fVirt & ~0x80) == flags) {
        ++found;
        EXPECT_EQ(item.second, a.cmd) << item.first.GetString();
      }
    EXPECT_EQ(page ? 0 : 1, found) << item.first.GetString();
  }
}

namespace frame_menu_ids_tests {
// The command ids of a menu tree, with the texts of their items.
void CollectIds(CMenu* menu, std::multimap<UINT, CString>* ids) {
  for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
    if (CMenu* sub = menu->GetSubMenu(i)) {
      CollectIds(sub, ids);
      continue;
    }
    const UINT id = menu->GetMenuItemID(i);
    if (id == 0) continue;  // a separator
    CString text;
    menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
    ids->emplace(id, text);
  }
}
}  // namespace frame_menu_ids_tests

// Each command of the main menu has one item: two items of one command
// would show the user two names for one dialog.
TEST_F(FrameTest, EachCommandOfTheMainMenuHasOneItem) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(MainMenuId));
  std::multimap<UINT, CString> ids;
  frame_menu_ids_tests::CollectIds(&menu, &ids);
  ASSERT_GE(ids.size(), 20u);
  for (auto it = ids.begin(); it != ids.end(); it = ids.upper_bound(it->first)) {
    std::string texts;
    for (auto one = ids.lower_bound(it->first); one != ids.upper_bound(it->first); ++one)
      texts += std::string(one->second) + ";";
    EXPECT_EQ(1u, ids.count(it->first)) << it->first << ": " << texts;
  }
  EXPECT_EQ(1u, ids.count(29876)) << "条件选股";
}

// A key of the table gives its command to the page in front before the
// window it goes to sees it, also where the page frames' own keys (Ctrl+F6,
// Ctrl+F4) would take it (Ctrl+F4 closes the page in front as its item
// does, not the last one); in a text field Ctrl with a letter stays the
// field's; the page's keys, a key up and other modifiers are not the
// table's.
TEST_F(FrameTest, TheTablesKeysGiveTheirCommandsBeforeThePageSeesThem) {
  shellrecording::CRecordingPage* page = AddPage();
  shellrecording::CRecordingPage* second = AddPage();
  ASSERT_EQ(second, frame_->MDIGetActive());
  CEdit* edit = new CEdit;
  ASSERT_TRUE(edit->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 20), second, 1001));
  std::vector<UINT> given;
  SetKeyCommandWatch([&given](UINT id) { given.push_back(id); });
  struct Case {
    const char* key;
    UINT message;
    bool inEdit;
    UINT command;  // 0: none, and the message is not consumed
  } cases[] = {
      {"Ctrl+P", WM_KEYDOWN, false, 26233},
      {"Ctrl+F6", WM_KEYDOWN, false, 27332},
      {"Shift+F1", WM_KEYDOWN, false, 57669},
      {"Alt+1", WM_SYSKEYDOWN, false, 29869},
      {"Ctrl+Alt+Shift+F11", WM_KEYDOWN, false, 26106},
      {"Ctrl+F5", WM_KEYDOWN, true, 30648},
      {"Ctrl+Z", WM_KEYDOWN, false, 30009},
      {"Ctrl+Z", WM_KEYDOWN, true, 0},
      {"Ctrl+P", WM_KEYDOWN, true, 0},
      {"Ctrl+P", WM_KEYUP, false, 0},
      {"Ctrl+Shift+P", WM_KEYDOWN, false, 0},
      {"F5", WM_KEYDOWN, false, 0},
      {"F1", WM_KEYDOWN, false, 0},
      {"Ctrl+F1", WM_KEYDOWN, false, 0},
      {"P", WM_KEYDOWN, false, 0},
  };
  frame_->ShowWindow(SW_SHOW);
  ::SetActiveWindow(hwnd());
  for (const Case& c : cases) {
    std::vector<BYTE> held;
    BYTE key = 0;
    ASSERT_TRUE(ParseKeyName(c.key, &held, &key)) << c.key;
    HWND target = c.inEdit ? edit->GetSafeHwnd() : second->GetSafeHwnd();
    ::SetFocus(target);
    for (BYTE vk : held) platform::test::KeyDown(vk);
    platform::test::Pump();  // the thread's key state follows the handled input
    given.clear();
    MSG msg{target, c.message, key, 0, 0, {0, 0}};
    EXPECT_EQ(c.command != 0, frame_->PreTranslateMessage(&msg) != FALSE) << c.key << " " << c.inEdit;
    EXPECT_EQ(c.command ? std::vector<UINT>{c.command} : std::vector<UINT>{}, given) << c.key << " " << c.inEdit;
    for (UINT vk : {VK_CONTROL, VK_MENU, VK_SHIFT}) platform::test::KeyUp(vk);
    platform::test::Pump();
    EXPECT_EQ(second, frame_->MDIGetActive()) << c.key << " left the page in front";
    ASSERT_TRUE(::IsWindow(second->GetSafeHwnd())) << c.key << " closed the page";
  }
  edit->DestroyWindow();
  delete edit;
  // the page closed below deletes itself with its window
  const HWND secondWindow = second->GetSafeHwnd();
  for (int closes = 0; closes < 2; ++closes) {
    CMDIChildWnd* front = frame_->MDIGetActive();
    ::SetFocus(front->GetSafeHwnd());
    platform::test::KeyDown(VK_CONTROL);
    platform::test::Pump();
    given.clear();
    MSG msg{front->GetSafeHwnd(), WM_KEYDOWN, VK_F4, 0, 0, {0, 0}};
    EXPECT_TRUE(frame_->PreTranslateMessage(&msg));
    EXPECT_EQ(std::vector<UINT>{40507}, given);
    platform::test::KeyUp(VK_CONTROL);
    platform::test::Pump();
  }
  EXPECT_FALSE(::IsWindow(secondWindow)) << "the page in front closed";
  EXPECT_TRUE(::IsWindow(page->GetSafeHwnd())) << "the last page stays";
  EXPECT_EQ(page, frame_->MDIGetActive());
  SetKeyCommandWatch(nullptr);
}

TEST_F(FrameTest, TheApplicationAnswersItsOutsideRequestAndSwallowsF12) {
  const int getMain = static_cast<int>(RegisteredMessage(MessageId::GetQelMain));
  EXPECT_EQ(1, app_.HandleExternalRequest(getMain, "Quotation"));
  EXPECT_EQ(0, app_.HandleExternalRequest(getMain, "Quotation.exe"));
  EXPECT_EQ(0, app_.HandleExternalRequest(getMain + 1, "Quotation"));
  MSG up{hwnd(), WM_KEYUP, VK_F12, 0, 0, {0, 0}};
  EXPECT_TRUE(app_.PreTranslateMessage(&up));
}

namespace {
// A window whose handler throws, as a fault deep in a page would.
class CThrowingWnd : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_APP + 1) throw std::runtime_error("a page's fault");
    return CWnd::WindowProc(message, wParam, lParam);
  }
};
}  // namespace

TEST_F(FrameTest, AnExceptionEndsTheLoopAndIsLogged) {
  const std::string log = dir_.File("run.log");
  SetRunLogFile(log.c_str());
  CThrowingWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), "throws", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  wnd.PostMessage(WM_APP + 1);
  EXPECT_EQ(0, app_.Run());
  wnd.DestroyWindow();
  const std::string text = platform::GbkToUtf8(testsupport::ReadFile(log));
  EXPECT_NE(std::string::npos, text.find("CQVControlApp::Run()!")) << text;
  EXPECT_NE(std::string::npos, text.find(platform::GbkToUtf8("模块：Tessel  文件：.\\QelControl 行：582"))) << text;
  // While the frame closes nothing is logged.
  testsupport::WriteFile(log, "");
  g_frameClosing = true;
  CThrowingWnd other;
  ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), "throws", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  other.PostMessage(WM_APP + 1);
  EXPECT_EQ(0, app_.Run());
  other.DestroyWindow();
  EXPECT_EQ("", testsupport::ReadFile(log));
  SetRunLogFile("");
}

TEST_F(FrameTest, TheMainToolBarActsOnThePageUnlessItSitsInAControlBar) {
  shellrecording::CRecordingPage* page = AddPage();
  CWnd holder;
  ASSERT_TRUE(holder.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 200, 40, nullptr, 0));
  CMainToolBar bar;
  ASSERT_TRUE(bar.CToolBarCtrl::Create(WS_CHILD, CRect(0, 0, 200, 30), &holder, 1));
  EXPECT_EQ(1, bar.SendCommand(29875, 0));
  EXPECT_EQ(std::vector<UINT>{29875}, page->Commands());

  CStatusBar status;
  ASSERT_TRUE(status.Create(frame_));
  CMainToolBar inBar;
  ASSERT_TRUE(inBar.CToolBarCtrl::Create(WS_CHILD, CRect(0, 0, 200, 30), &status, 2));
  EXPECT_EQ(1, inBar.SendCommand(29881, 0));
  EXPECT_EQ(std::vector<UINT>{29875}, page->Commands());
  inBar.DestroyWindow();
  bar.DestroyWindow();
  holder.DestroyWindow();
}

namespace {

// A top-level frame that notes whether the frames were being closed when
// its close arrived.
class NotingFrame : public CFrameWnd {
 public:
  bool closedWhileClosingFrames = false;
  int closes = 0;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CLOSE) {
      ++closes;
      closedWhileClosingFrames = IsClosingFrames();
      return 0;  // stays open for the test to read
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }
};

}  // namespace

TEST_F(FrameTest, CloseOtherFramesKeepsTheMainWindowAndTheGivenFrame) {
  shellrecording::CRecordingPage* kept = AddPage();
  shellrecording::CRecordingPage* other = AddPage();
  HWND otherWindow = other->GetSafeHwnd();
  const HWND keptWindow = kept->GetSafeHwnd();  // the frame is deleted with its window
  // Frames delete themselves when their windows go.
  auto* loose = new NotingFrame;
  auto* keptLoose = new NotingFrame;
  ASSERT_TRUE(loose->Create(nullptr, "loose", WS_OVERLAPPEDWINDOW));
  ASSERT_TRUE(keptLoose->Create(nullptr, "kept", WS_OVERLAPPEDWINDOW));
  EXPECT_EQ(1, CloseOtherFrames(kept));
  EXPECT_FALSE(IsClosingFrames());
  EXPECT_TRUE(::IsWindow(hwnd()));
  EXPECT_TRUE(::IsWindow(kept->GetSafeHwnd()));
  EXPECT_FALSE(::IsWindow(otherWindow));
  EXPECT_EQ(1, loose->closes);
  EXPECT_TRUE(loose->closedWhileClosingFrames);
  EXPECT_EQ(1, keptLoose->closes);
  CloseOtherFrames(keptLoose);
  EXPECT_EQ(2, loose->closes);
  EXPECT_EQ(1, keptLoose->closes);
  EXPECT_FALSE(::IsWindow(keptWindow));  // kept only the first time
  loose->DestroyWindow();
  keptLoose->DestroyWindow();
}

// The frame's client area by window mode: the framed mode keeps the
// default; any other mode has none in full screen or when maximised at the
// screen's top, and starts at 0 and ends a pixel higher when maximised
// above it. A double click on the frame leaves full screen; maximised, the
// frame takes the work area unless in full screen.
TEST_F(FrameTest, TheClientAreaFollowsTheWindowModeAndTheFullScreenMode) {
  uint64_t& state = GetPublicData()->chartFlags;
  struct Case {
    const char* name;
    uint16_t mode;
    bool fullScreen, maximised;
    RECT proposed;
    enum { Default, Whole, FromTop } expect;
  } cases[] = {
      {"framed", FramedWindowMode, false, false, {10, 10, 810, 610}, Case::Default},
      {"framed, full screen", FramedWindowMode, true, false, {10, 10, 810, 610}, Case::Default},
      {"framed and alternative",
       FramedWindowMode | AlternativeWindowMode,
       false,
       false,
       {10, 10, 810, 610},
       Case::Default},
      {"alternative, full screen", AlternativeWindowMode, true, false, {10, 10, 810, 610}, Case::Whole},
      {"alternative, maximised above the screen",
       AlternativeWindowMode,
       false,
       true,
       {-4, -4, 804, 604},
       Case::FromTop},
      {"alternative, maximised at the top", AlternativeWindowMode, false, true, {0, 0, 800, 600}, Case::Whole},
      {"no mode, maximised at the top", 0, false, true, {0, 2, 800, 600}, Case::Whole},
  };
  for (const Case& c : cases) {
    frame_->ShowWindow(c.maximised ? SW_MAXIMIZE : SW_RESTORE);
    ASSERT_EQ(c.maximised, frame_->IsZoomed() != FALSE) << c.name;
    SetWindowMode(c.mode);
    if (c.fullScreen) state |= FullScreenState;
    else state &= ~FullScreenState;
    RECT got = c.proposed, byDefault = c.proposed;
    ::SendMessage(hwnd(), WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&got));
    ::DefWindowProc(hwnd(), WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&byDefault));
    RECT want = c.expect == Case::Default ? byDefault : c.proposed;
    if (c.expect == Case::FromTop) {
      want = byDefault;
      want.top = 0;
      want.bottom -= 1;
    }
    EXPECT_EQ(CRect(want), CRect(got)) << c.name;
  }
  // the restored frame has a border, so its default differs from no border
  RECT framed{10, 10, 810, 610};
  frame_->ShowWindow(SW_RESTORE);
  ::DefWindowProc(hwnd(), WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&framed));
  EXPECT_NE(CRect(10, 10, 810, 610), CRect(framed));
  SetWindowMode(FramedWindowMode);

  RECT work;
  ASSERT_TRUE(::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
  MINMAXINFO info{};
  ::SendMessage(hwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(CSize(work.right - work.left, work.bottom - work.top), CSize(info.ptMaxSize));
  EXPECT_EQ(CPoint(work.left, work.top), CPoint(info.ptMaxPosition));
  state |= FullScreenState;
  MINMAXINFO full{};
  ::SendMessage(hwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&full));
  EXPECT_NE(CSize(work.right - work.left, work.bottom - work.top), CSize(full.ptMaxSize)) << "full screen";
  EXPECT_EQ(MinTrackWidth, full.ptMinTrackSize.x);
  ::SendMessage(hwnd(), WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
  EXPECT_EQ(0u, state & FullScreenState);
}

// The folder picker is the main window's: the folder typed into it comes
// back with a backslash at its end, a cancel gives an empty text.
TEST_F(FrameTest, TheFolderPickerBelongsToTheMainWindowAndEndsItsFolderInABackslash) {
  const std::string folder = platform::WindowsPath(dir_.Path().substr(0, dir_.Path().size() - 1));
  HWND owner = nullptr;
  bool cancel = false;
  platform::test::SetModalHandler([&](HWND modal) {
    owner = ::GetWindow(modal, GW_OWNER);
    ::SetDlgItemText(modal, IDC_BROWSE_FOLDER, folder.c_str());
    ::PostMessage(modal, WM_COMMAND, cancel ? IDCANCEL : IDOK, 0);
  });
  EXPECT_EQ(CString((folder + "\\").c_str()), BrowseForFolder("选择下载目录", BIF_RETURNONLYFSDIRS));
  EXPECT_EQ(hwnd(), owner);
  cancel = true;
  EXPECT_EQ(CString(), BrowseForFolder("选择下载目录", BIF_RETURNONLYFSDIRS));
  platform::test::SetModalHandler({});
}

// The frame's connect and disconnect reach the active page frame as its
// commands, and its request is the request of that frame's active view;
// without a page frame nothing happens.
TEST_F(FrameTest, ConnectDisconnectAndTheRequestGoToTheActivePageFrame) {
  frame_->ChildConnect();
  frame_->ChildDisconnect();
  shellrecording::CRecordingPage* page = AddPage();
  frame_->ChildConnect();
  frame_->ChildDisconnect();
  EXPECT_EQ((std::vector<UINT>{ConnectCommand, DisconnectCommand}), page->Commands());
  // the request of the page frame's active view, the length cleared first
  struct AskingView : CQVView {
    uint8_t* MakeAskData(int serial, int16_t* length) override {
      *length = 3;
      return new uint8_t[3]{static_cast<uint8_t>(serial), 0, 0};
    }
  } view;
  int16_t length = 99;
  EXPECT_EQ(nullptr, frame_->ChildMakeAskData(7, &length));
  EXPECT_EQ(0, length);
  page->CQVBaseMainFrame::SetActiveView(&view);
  std::unique_ptr<uint8_t[]> request(frame_->ChildMakeAskData(7, &length));
  ASSERT_NE(nullptr, request);
  EXPECT_EQ(3, length);
  EXPECT_EQ(7, request[0]);
  page->CQVBaseMainFrame::SetActiveView(nullptr);
}

// The menus take their command icons from the frame's hidden tool bar
// (0xE800), which goes with the frame.
TEST_F(FrameTest, TheMenusIconsComeFromTheFramesHiddenToolBar) {
  CWnd* bar = frame_->GetDlgItem(AFX_IDW_TOOLBAR);
  ASSERT_NE(nullptr, bar);
  EXPECT_EQ(frame_->GetMenuToolBar(), bar);
  EXPECT_EQ(bar, g_pMainToolBar);
  EXPECT_FALSE(bar->IsWindowVisible());
  EXPECT_EQ(DWORD(WS_CHILD), bar->GetStyle() & (WS_CHILD | WS_VISIBLE));
  frame_->DestroyWindow();
  EXPECT_EQ(nullptr, g_pMainToolBar);
}

TEST_F(FrameTest, WindowModeAndShowingOnlyOnAChange) {
  SetWindowMode(FramedWindowMode | AlternativeWindowMode);
  EXPECT_EQ(AlternativeWindowMode, TestWindowMode(AlternativeWindowMode));
  SetWindowMode(FramedWindowMode);
  EXPECT_EQ(0, TestWindowMode(AlternativeWindowMode));
  CWnd window;
  ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
  EXPECT_EQ(SW_HIDE, ShowWindowIfChanged(&window, SW_HIDE));  // hidden already: nothing done
  ShowWindowIfChanged(&window, SW_SHOW);
  EXPECT_TRUE(window.IsWindowVisible());
  EXPECT_EQ(SW_SHOW, ShowWindowIfChanged(&window, SW_SHOW));
  ShowWindowIfChanged(&window, SW_HIDE);
  EXPECT_FALSE(window.IsWindowVisible());
  window.DestroyWindow();
}

TEST_F(FrameTest, ACloseRequestFromOutsideClosesInOrderWithoutTheQuestion) {
  settings_[ExitPromptSetting] = "1";
  int asked = 0, shutdowns = 0;
  platform::test::SetMessageBoxHandler([&](const std::string&, const std::string&, UINT) { return ++asked, IDNO; });
  frame_->SetShutdownHook([&] { ++shutdowns; });
  ASSERT_TRUE(WatchCloseRequests(hwnd()));
  // the signal only wakes the watcher, which posts to the frame's thread
  kill(getpid(), SIGTERM);
  MSG msg;
  while (::IsWindow(hwnd()) && ::GetMessage(&msg, nullptr, 0, 0)) {
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  StopCloseRequests();
  EXPECT_FALSE(::IsWindow(hwnd()));
  EXPECT_EQ(0, asked);
  EXPECT_EQ(1, shutdowns);
  EXPECT_TRUE(g_frameClosing);
}

namespace {

// A command no menu gives: the handler of the frame or page that takes it
// opens a modal window.
constexpr UINT ModalCommand = 0x7F01;
using ModalHandler = std::function<void(CWnd*)>;

template <class Frame>
class CModalCommandFrame : public Frame {
 public:
  using Frame::Frame;
  ModalHandler onModal;
  int handledAfterModal = 0;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (LOWORD(wParam) != ModalCommand || !onModal) return Frame::OnCommand(wParam, lParam);
    onModal(this);
    return TRUE;
  }
};
using CModalPage = CModalCommandFrame<shellrecording::CRecordingPage>;
using CModalMainFrame = CModalCommandFrame<CMainFrame>;

// What the handler opens, owned by its window; its answer.
int OpenTimedBoxWithoutCancel(HWND owner) {
  return TimedMessageBox(owner, "without Cancel", "tip", MB_OK | MB_ICONEXCLAMATION, 0, 0, nullptr);
}
int OpenMessageBox(HWND owner) { return ::MessageBoxA(owner, "continue?", "tip", MB_YESNO); }
int OpenContextMenu(HWND owner) {
  HMENU menu = ::CreatePopupMenu();
  ::AppendMenu(menu, MF_STRING, 100, "item");
  const int chosen = ::TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, owner, nullptr);
  ::DestroyMenu(menu);
  return chosen;
}
// The program's own dialog, with its own loop, shown at its first idle
// moment.
int OpenAboutDialog(HWND owner) { return int(CAboutDlg(CWnd::FromHandle(owner)).DoModal()); }
// A box of a window the frame does not own (a library's own top-level
// window), which leaves the frame enabled.
int OpenBoxOfAnUnownedWindow(HWND) {
  CWnd window;
  if (!window.CreateEx(0, AfxRegisterWndClass(0), "library", WS_POPUP, 0, 0, 10, 10, nullptr, 0)) return -1;
  const int answer = ::MessageBoxA(window.GetSafeHwnd(), "continue?", "tip", MB_YESNO);
  window.DestroyWindow();
  return answer;
}
int OpenFileDialog(HWND owner) {
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, nullptr, CWnd::FromHandle(owner));
  return int(dialog.DoModal());
}

struct ModalCloseCase {
  const char* name;
  bool inPage;  // the handler is the page frame's, else the main frame's
  int (*open)(HWND owner);
  UINT close;  // posted to the main frame before the modal window opens
  int answer;  // what the modal window answers the handler
};
const ModalCloseCase kModalCloses[] = {
    {"a timed box without Cancel in a page's handler, closed from outside", true, OpenTimedBoxWithoutCancel,
     CloseRequestMessage, IDCANCEL},
    {"a timed box without Cancel in a page's handler, at the end of a run", true, OpenTimedBoxWithoutCancel, WM_CLOSE,
     IDCANCEL},
    {"a message box in a page's handler, closed from outside", true, OpenMessageBox, CloseRequestMessage, IDCANCEL},
    {"a context menu in a page's handler, closed from outside", true, OpenContextMenu, CloseRequestMessage, 0},
    {"a file dialog in the main frame's handler, closed from outside", false, OpenFileDialog, CloseRequestMessage,
     IDCANCEL},
    {"a message box in the main frame's handler, at the end of a run", false, OpenMessageBox, WM_CLOSE, IDCANCEL},
    {"the program's own dialog in the main frame's handler, at the end of a run", false, OpenAboutDialog, WM_CLOSE,
     IDCANCEL},
    {"a box of a window the frame does not own in a page's handler, at the end of a run", true,
     OpenBoxOfAnUnownedWindow, WM_CLOSE, IDCANCEL},
    {"a box of a window the frame does not own in a page's handler, closed from outside", true,
     OpenBoxOfAnUnownedWindow, CloseRequestMessage, IDCANCEL},
};

}  // namespace

// A close that the modal loop of a handler takes (asked from outside, the
// end of a run) ends the modal window with Cancel, also a box without a
// Cancel button (a menu chooses nothing), and closes the frame in order once the handler returned:
// nothing the handler uses after the modal window is destroyed under it.
TEST_F(FrameTest, ACloseArrivingInAHandlersModalLoopEndsTheModalAndWaitsForTheHandler) {
  frame_->DestroyWindow();
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  // message boxes show as windows with their own loop
  platform::test::SetModalHandler([](HWND) {});
  for (const ModalCloseCase& test : kModalCloses) {
    SCOPED_TRACE(test.name);
    g_frameClosing = false;
    auto* main = new CModalMainFrame;
    ASSERT_TRUE(main->CreateMainFrame("Quotation"));
    frame_ = main;
    hwnd_ = main->GetSafeHwnd();
    app_.m_pMainWnd = main;
    int shutdowns = 0;
    main->SetShutdownHook([&] { ++shutdowns; });
    auto* page = new CModalPage;
    ASSERT_TRUE(page->CreatePage(main, "page"));
    const HWND pageWindow = page->GetSafeHwnd();
    int answer = 0;
    bool ownWindowKept = false, pageKept = false, frameKept = false;
    auto handler = [&](CWnd* self) {
      const HWND own = self->GetSafeHwnd();
      ::PostMessage(hwnd(), test.close, 0, 0);
      answer = test.open(own);
      ownWindowKept = ::IsWindow(own);
      pageKept = ::IsWindow(pageWindow);
      frameKept = ::IsWindow(hwnd());
      // the handler goes on with its own object, as handlers do
      if (ownWindowKept && test.inPage) ++static_cast<CModalPage*>(self)->handledAfterModal;
      if (ownWindowKept && !test.inPage) ++static_cast<CModalMainFrame*>(self)->handledAfterModal;
    };
    if (test.inPage) page->onModal = handler;
    else main->onModal = handler;
    ::SendMessage(hwnd(), WM_COMMAND, ModalCommand, 0);
    EXPECT_TRUE(ownWindowKept);
    EXPECT_TRUE(pageKept);
    EXPECT_TRUE(frameKept);
    if (!frameKept) break;  // the objects are gone
    EXPECT_EQ(1, test.inPage ? page->handledAfterModal : main->handledAfterModal);
    EXPECT_EQ(test.answer, answer);
    EXPECT_EQ(0, shutdowns);
    // the close comes from the loop after the handler, in order
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(hwnd()); }));
    EXPECT_EQ(1, shutdowns);
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    app_.m_pMainWnd = nullptr;
    RecordActiveChildFrame(nullptr);
  }
  platform::test::SetModalHandler({});
}

TEST_F(FrameTest, RunningProcessesAreAskedToCloseOnlyWhenTheUserAgrees) {
  const std::string path = dir_.File("TradeDummy");
  ASSERT_TRUE(testsupport::WriteFile(path, testsupport::ReadFile("/bin/sleep")));
  ASSERT_EQ(0, chmod(path.c_str(), 0755));
  const CString log = dir_.File("run.log").c_str();
  for (int answer : {IDNO, IDYES}) {
    pid_t pid = -1;
    char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("60"), nullptr};
    ASSERT_EQ(0, posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ));
    std::string question;
    platform::test::SetMessageBoxHandler([&](const std::string& text, const std::string&, UINT type) {
      question = text;
      EXPECT_EQ(UINT(MB_YESNO), type & 0xF);
      return answer;
    });
    const int asked =
        AskProgramProcessesToClose((platform::WindowsPath(path) + ".exe").c_str(), "关闭吗？", hwnd(), log);
    EXPECT_EQ("关闭吗？", question);
    int status = 0;
    if (answer == IDNO) {
      EXPECT_EQ(0, asked);
      EXPECT_EQ(0, waitpid(pid, &status, WNOHANG));  // still running
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    } else {
      EXPECT_EQ(1, asked);
      // asked to end, not killed
      ASSERT_EQ(pid, waitpid(pid, &status, 0));
      EXPECT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(SIGTERM, WTERMSIG(status));
    }
  }
  const std::string lines = testsupport::ReadFile(dir_.File("run.log"));
  EXPECT_NE(std::string::npos, lines.find("未关闭 nProcess:")) << lines;
  EXPECT_NE(std::string::npos, lines.find("成功关闭 nProcess:")) << lines;
  // nothing runs: nothing is asked
  int asked = 0;
  platform::test::SetMessageBoxHandler([&](const std::string&, const std::string&, UINT) { return ++asked, IDYES; });
  EXPECT_EQ(0, AskProgramProcessesToClose((platform::WindowsPath(path) + ".exe").c_str(), "?", hwnd(), log));
  EXPECT_EQ(0, asked);
}

// The page tab strip of the main frame's bars: a tab per page frame in the
// order they came, a picked tab activating its page, and a closed page's tab
// gone at the next layout.
TEST_F(FrameTest, ThePageTabStripFollowsThePageFramesAndActivatesThePickedOne) {
  auto* bar = dynamic_cast<CDlgToolBarPage*>(FindDockBar(frame_, BarKindPage));
  ASSERT_NE(nullptr, bar);
  auto* strip = dynamic_cast<CPageTabStrip*>(bar->m_pContent);
  ASSERT_NE(nullptr, strip);
  ASSERT_NE(nullptr, FindDockBar(frame_, BarKindStatus));
  ASSERT_NE(nullptr, FindDockBar(frame_, BarKindMain));
  frame_->MoveWindow(0, 0, 800, 600);
  frame_->ShowWindow(SW_SHOW);
  shellrecording::CRecordingPage* first = AddPage();
  shellrecording::CRecordingPage* second = AddPage();
  frame_->RecalcLayout();
  ASSERT_EQ(2, strip->GetItemCount());
  EXPECT_EQ(first->GetSafeHwnd(), strip->PageOfTab(0));
  EXPECT_EQ(second->GetSafeHwnd(), strip->PageOfTab(1));
  EXPECT_EQ(1, strip->GetCurSel()) << "the active page's tab";
  CRect tab;
  ASSERT_TRUE(strip->GetItemRect(0, &tab));
  platform::test::Click(strip->GetSafeHwnd(), tab.CenterPoint().x, tab.CenterPoint().y);
  EXPECT_EQ(first, GetActiveChildFrame(frame_));
  EXPECT_EQ(0, strip->GetCurSel());
  // a page that comes later and a page activated by other means show at the
  // program's idle time
  shellrecording::CRecordingPage* third = AddPage();
  frame_->MDIActivate(second);
  frame_->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
  ASSERT_EQ(3, strip->GetItemCount());
  EXPECT_EQ(third->GetSafeHwnd(), strip->PageOfTab(2));
  EXPECT_EQ(1, strip->GetCurSel());
  second->DestroyWindow();
  frame_->RecalcLayout();
  ASSERT_EQ(2, strip->GetItemCount());
  EXPECT_EQ(first->GetSafeHwnd(), strip->PageOfTab(0));
  EXPECT_EQ(third->GetSafeHwnd(), strip->PageOfTab(1));
}

// The main frame's tool column toggles from a bar's command while a page
// frame is active: the page holds no such bar, the main frame does, and the
// pages take the column's room.
TEST_F(FrameTest, TheToolColumnOfTheMainFrameTogglesWhileAPageIsActive) {
  frame_->MoveWindow(0, 0, 800, 600);
  frame_->ShowWindow(SW_SHOW);
  AddPage();
  CDlgToolBarBase* column = FindDockBar(frame_, BarKindMain);
  CDlgToolBarBase* status = FindDockBar(frame_, BarKindStatus);
  ASSERT_TRUE(column && status);
  frame_->RecalcLayout();
  ASSERT_TRUE(column->IsShown());
  // the page tab bar, 20 wide, lies between the column and the pages
  CRect tabBar;
  ASSERT_TRUE(::IsWindow(frame_->GetPageTabBar()->GetSafeHwnd()));
  frame_->GetPageTabBar()->GetWindowRect(&tabBar);
  ASSERT_EQ(20, tabBar.Width());
  CRect pages;
  ::GetWindowRect(frame_->m_hWndMDIClient, &pages);
  frame_->ScreenToClient(&pages);
  EXPECT_EQ(pages.left, 30 + 20);
  EXPECT_TRUE(status->IsCommandChecked(BarToggleMain));
  status->OnBarCommand(BarToggleMain);
  EXPECT_FALSE(column->IsShown());
  EXPECT_FALSE(status->IsCommandChecked(BarToggleMain));
  ::GetWindowRect(frame_->m_hWndMDIClient, &pages);
  frame_->ScreenToClient(&pages);
  EXPECT_EQ(pages.left, 20);
  status->OnBarCommand(BarToggleMain);
  EXPECT_TRUE(column->IsShown());
}

// The caption's menu bar shows the main menu: a click opens a popup owned by
// the main frame, and the chosen item reaches the active page as its command;
// the system buttons sit at the right end of the caption.
TEST_F(FrameTest, TheCaptionsMenuBarShowsTheMainMenuAndItsCommandsReachThePage) {
  frame_->MoveWindow(0, 0, 800, 600);
  frame_->ShowWindow(SW_SHOW);
  shellrecording::CRecordingPage* page = AddPage();
  frame_->RecalcLayout();
  platform::test::Pump();
  CMenuToolBar& bar = frame_->GetTitleBar()->m_menuBar;
  ASSERT_TRUE(::IsWindow(bar.GetSafeHwnd()));
  std::vector<std::string> items;
  for (int i = 0; i < bar.ItemCount(); ++i) items.emplace_back(bar.Item(i)->m_text);
  EXPECT_EQ(items, (std::vector<std::string>{"系统(&S)", "即时(&R)", "技术(&T)", "数据(&D)", "系统工具(&S)", "窗口(&W)",
                                             "帮助(&H)"}));
  CRect buttons, client;
  frame_->GetTitleBar()->m_sysButtons.m_close.GetWindowRect(&buttons);
  frame_->ScreenToClient(&buttons);
  frame_->GetClientRect(&client);
  EXPECT_EQ(client.right, buttons.right) << "the close button ends the caption";
  EXPECT_EQ(0, buttons.top);
  // the caption drags the frame, but the menu bar and the buttons take their clicks
  CPoint onMenu = bar.Item(1)->m_rect.CenterPoint(), onTitle(client.right / 2, 10);
  bar.ClientToScreen(&onMenu);
  frame_->ClientToScreen(&onTitle);
  EXPECT_EQ(HTCLIENT, ::SendMessage(hwnd(), WM_NCHITTEST, 0, MAKELPARAM(onMenu.x, onMenu.y)));
  CPoint onClose = buttons.CenterPoint();
  frame_->ClientToScreen(&onClose);
  EXPECT_EQ(HTCLIENT, ::SendMessage(hwnd(), WM_NCHITTEST, 0, MAKELPARAM(onClose.x, onClose.y)));
  EXPECT_EQ(HTCAPTION, ::SendMessage(hwnd(), WM_NCHITTEST, 0, MAKELPARAM(onTitle.x, onTitle.y)));
  // 系统: Down twice selects 断开连接 (30016), Enter chooses it
  auto steps = std::make_shared<int>(0);
  platform::test::SetModalHandler([steps](HWND) {
    if ((*steps)++ < 2) {
      ::keybd_event(VK_DOWN, 0, 0, 0);
      ::keybd_event(VK_DOWN, 0, KEYEVENTF_KEYUP, 0);
    } else if (*steps == 3) {
      ::keybd_event(VK_RETURN, 0, 0, 0);
      ::keybd_event(VK_RETURN, 0, KEYEVENTF_KEYUP, 0);
    } else {
      ::EndMenu();
    }
  });
  platform::test::Click(bar.GetSafeHwnd(), bar.Item(0)->m_rect.CenterPoint().x, 15);
  platform::test::Pump();
  platform::test::SetModalHandler({});
  EXPECT_EQ(std::vector<UINT>{30016}, page->Commands());
}

// The program's own commands of the main menu: File New forgets the last
// page file, Exit closes the main frame.
TEST_F(FrameTest, FileNewForgetsTheLastPageFileAndExitClosesTheFrame) {
  ASSERT_TRUE(app_.WriteProfileString("System", "LastOpenDoc", "/tmp/a.qte"));
  ASSERT_TRUE(app_.WriteProfileString("System", "Other", "1"));
  frame_->SendMessage(WM_COMMAND, ID_FILE_NEW);
  EXPECT_EQ("", std::string(app_.GetProfileString("System", "LastOpenDoc", "")));
  EXPECT_EQ("1", std::string(app_.GetProfileString("System", "Other", "")));
  frame_->SendMessage(WM_COMMAND, ID_APP_EXIT);
  EXPECT_FALSE(::IsWindow(hwnd()));
}

// A page without a caption takes one at its activation: the text its page
// reports alone without a page name, "name-text" with one; a caption it has
// is kept, and the main frame shows the maximised page's caption.
TEST_F(FrameTest, APageWithoutACaptionTakesItsNameAndTheTextItsPageReports) {
  frame_->ShowWindow(SW_SHOW);
  auto* unnamed = new shellrecording::CRecordingPage;
  ASSERT_TRUE(unnamed->CreatePage(frame_, ""));
  frame_->MDIActivate(unnamed);
  CString caption;
  unnamed->GetWindowText(caption);
  EXPECT_EQ("黄金报价", std::string(caption));
  shellrecording::CRecordingPage* named = AddPage();
  frame_->MDIActivate(named);
  named->GetWindowText(caption);
  const CString kept = caption;
  EXPECT_FALSE(kept.IsEmpty());
  frame_->MDIActivate(unnamed);
  frame_->MDIActivate(named);
  named->GetWindowText(caption);
  EXPECT_EQ(std::string(kept), std::string(caption)) << "a caption it has is kept";
  named->SetWindowText("");
  frame_->MDIActivate(unnamed);
  frame_->MDIActivate(named);
  named->GetWindowText(caption);
  EXPECT_EQ("page-黄金报价", std::string(caption));
  named->MDIMaximize();
  frame_->GetWindowText(caption);
  EXPECT_NE(std::string::npos, std::string(caption).find("[page-黄金报价]")) << caption.GetString();
}

// The caption follows what the page shows: a page that shows another
// instrument has it replaced by its next activation or the text its page
// gives; the composed analysis page (26043) keeps its name alone, a kept
// empty text gives the name alone, and an empty result keeps the caption.
TEST_F(FrameTest, ThePageCaptionIsBuiltAnewFromTheNameAndTheTextThePageGives) {
  frame_->ShowWindow(SW_SHOW);
  shellrecording::CRecordingPage* named = AddPage();
  frame_->MDIActivate(named);
  auto* unnamed = new shellrecording::CRecordingPage;
  ASSERT_TRUE(unnamed->CreatePage(frame_, ""));
  auto captionOf = [](CWnd* page) {
    CString caption;
    page->GetWindowText(caption);
    return std::string(caption);
  };
  named->SetWindowText("page-AU9999");  // what it showed before
  frame_->MDIActivate(unnamed);
  frame_->MDIActivate(named);
  EXPECT_EQ("page-黄金报价", captionOf(named)) << "the activation builds it anew";
  const struct {
    const char* text;
    bool keep;
    const char* caption;
  } cases[] = {
      {"AUTD", false, "page-AUTD"},
      {"", true, "page"},
      {"", false, "page-黄金报价"},
  };
  for (const auto& c : cases) {
    named->UpdatePageCaption(c.text, c.keep);
    EXPECT_EQ(c.caption, captionOf(named)) << c.text << c.keep;
  }
  unnamed->UpdatePageCaption("", true);
  EXPECT_EQ("黄金报价", captionOf(unnamed)) << "nothing to show keeps the caption";
  qshell::FramePage record = named->GetPageRecord();
  record.pageId = 26043;
  named->ApplyPageInfo(record, false);
  named->UpdatePageCaption("AUTD");
  EXPECT_EQ("page", captionOf(named));
}

// The title bar paints the main window's title, which names the maximised
// page in front: bringing another page to the front, captioning the page in
// front anew and closing it each leave the title bar to be painted again
// with the new title.
TEST_F(FrameTest, TheTitleBarIsPaintedAgainWithTheTitleOfThePageInFront) {
  frame_->ShowWindow(SW_SHOW);
  auto* first = new shellrecording::CRecordingPage;
  ASSERT_TRUE(first->CreatePage(frame_, "甲页"));
  auto* second = new shellrecording::CRecordingPage;
  ASSERT_TRUE(second->CreatePage(frame_, "乙页"));
  CWnd& title = frame_->GetTitleBar()->m_sysButtons;
  ASSERT_TRUE(::IsWindow(title.GetSafeHwnd()));
  auto titleText = [this] {
    CString text;
    frame_->GetWindowText(text);
    return std::string(text);
  };
  const struct {
    const char* step;
    std::function<void()> run;
    const char* shown;
  } steps[] = {
      {"activate", [&] { frame_->MDIActivate(first); }, "[甲页-黄金报价]"},
      {"caption", [&] { first->UpdatePageCaption("AUTD"); }, "[甲页-AUTD]"},
      {"close", [&] { first->SendMessage(WM_CLOSE); }, "[乙页-黄金报价]"},
  };
  for (const auto& step : steps) {
    title.UpdateWindow();
    ASSERT_FALSE(::GetUpdateRect(title.GetSafeHwnd(), nullptr, FALSE)) << step.step;
    step.run();
    EXPECT_NE(std::string::npos, titleText().find(step.shown)) << step.step << ": " << titleText();
    EXPECT_TRUE(::GetUpdateRect(title.GetSafeHwnd(), nullptr, FALSE)) << step.step;
  }
}

namespace {

// A page frame's view that records the answers its frame hands it.
class AnswerRecordingView : public CView {
 public:
  std::vector<LPARAM> answers;
  void OnDraw(CDC*) override {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == RegisteredMessage(MessageId::CommData)) {
      answers.push_back(lParam);
      return 0;
    }
    return CView::WindowProc(message, wParam, lParam);
  }
};

struct SentRequest {
  std::vector<uint8_t> bytes;
  int flags, market;
};

// A page frame of the main frame whose sent requests the frame hooks record
// in sent, with a view that records its answers active in it.
void OpenRecordingPage(CMainFrame* frame, std::vector<SentRequest>* sent, CChildFrame** page,
                       AnswerRecordingView** view) {
  FrameHooks hooks;
  hooks.openFormulary = [](HWND) { return false; };
  hooks.sendRequest = [sent](const void* packet, int length, int flags, int market) {
    const auto* bytes = static_cast<const uint8_t*>(packet);
    sent->push_back({std::vector<uint8_t>(bytes, bytes + length), flags, market});
    return length;
  };
  SetFrameHooks(hooks);
  *page = new CChildFrame;
  FramePage record;
  record.name = "page";
  ASSERT_TRUE((*page)->CreatePageFrame(frame, record));
  *view = new AnswerRecordingView;
  ASSERT_TRUE((*view)->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), *page, AFX_IDW_PANE_FIRST,
                              nullptr));
  (*page)->CMDIChildWnd::SetActiveView(*view);
}

}  // namespace

// The road of a page's requests and answers: the chart library's batch
// reaches the page frame's send routine (the frame the main frame's query
// message names), and a notification sent to the main frame reaches the
// page frame's view first and then the program's session.
TEST_F(FrameTest, APagesRequestsLeaveThroughItsFrameAndItsAnswersComeBackToItsView) {
  std::vector<SentRequest> sent;
  std::vector<std::string> order;
  CChildFrame* page = nullptr;
  AnswerRecordingView* view = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenRecordingPage(frame_, &sent, &page, &view));
  ASSERT_EQ(static_cast<CQVBaseMainFrame*>(page), GetBaseMainFrame(nullptr));

  // a request of 28 bytes, sent at once in a container
  std::vector<uint8_t> request(28, 0);
  request[0] = 0x02;
  request[1] = 0x08;
  request[2] = 7;
  memcpy(request.data() + 10, "AUTD", 4);
  RequestList requests{new uint8_t[28]};
  memcpy(requests[0], request.data(), 28);
  LengthList lengths{28};
  EXPECT_EQ(1, PostRequestPackets(7, requests, lengths, StockList(), BatchFlag::SendNow));
  const SentRequest* container = nullptr;
  for (const SentRequest& one : sent)
    if (one.bytes.size() >= 18 && one.bytes[0] == 0xFE && one.bytes[1] == 0x8F) container = &one;
  ASSERT_NE(nullptr, container);
  EXPECT_EQ(int(BatchFlag::SendNow), container->flags);
  // the request is a member of the container (beside the batch's push
  // subscriptions)
  const std::vector<uint8_t>& bytes = container->bytes;
  const int members = bytes[16] | bytes[17] << 8;
  size_t at = 18 + 2 * size_t(members);
  bool found = false;
  for (int i = 0; i < members && at <= bytes.size(); ++i) {
    const size_t size = bytes[18 + 2 * i] | bytes[19 + 2 * i] << 8;
    if (size == 28 && at + size <= bytes.size() && memcmp(bytes.data() + at, request.data(), 28) == 0) found = true;
    at += size;
  }
  EXPECT_EQ(bytes.size(), at);
  EXPECT_TRUE(found);

  // a single packet: market 0 is the one its head names; none, no sending
  sent.clear();
  std::vector<uint8_t> routed(20, 0);
  routed[3] = 2 << 2;
  page->SendPacket(routed.data(), int(routed.size()), 0, 0);
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(2, sent[0].market);
  std::vector<uint8_t> classless(16, 0);
  page->SendPacket(classless.data(), int(classless.size()), 0, 0);
  page->SendPacket(nullptr, 20, 0, 1);
  EXPECT_EQ(1u, sent.size());

  // the answers: the page's view first, then the program's session
  quotepackets::CommNotifyData note{};
  note.size = sizeof note;
  note.kind = quotepackets::NotifyReceive;
  note.status = quotepackets::StatusComplete;
  const LPARAM answer = reinterpret_cast<LPARAM>(&note);
  frame_->SetCommDataHook([&](WPARAM, LPARAM lParam) {
    order.push_back(view->answers.empty() ? "session first" : "session after the view");
    EXPECT_EQ(answer, lParam);
  });
  EXPECT_EQ(0, ::SendMessage(hwnd(), RegisteredMessage(MessageId::CommData), 0, answer));
  ASSERT_EQ(1u, view->answers.size());
  EXPECT_EQ(answer, view->answers[0]);
  EXPECT_EQ(std::vector<std::string>{"session after the view"}, order);

  // without the program's send routine nothing goes anywhere
  SetFrameHooks(FrameHooks());
  page->SendRequestPacket(routed.data(), int(routed.size()), 0, 1);
  frame_->SetCommDataHook(nullptr);
  page->DestroyWindow();
}

// A page that asked and went behind takes its own answer: every complete
// answer reaches the page in front first and then each page behind it; a
// notification that carries no answer (a connection's state, a part of an
// answer still coming) stays the front page's.
TEST_F(FrameTest, ACompleteAnswerReachesThePagesBehindTheFrontOneToo) {
  std::vector<SentRequest> sent;
  CChildFrame* back = nullptr;
  CChildFrame* front = nullptr;
  AnswerRecordingView* backView = nullptr;
  AnswerRecordingView* frontView = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenRecordingPage(frame_, &sent, &back, &backView));
  ASSERT_NO_FATAL_FAILURE(OpenRecordingPage(frame_, &sent, &front, &frontView));
  front->MDIActivate();
  ASSERT_EQ(front, GetActiveChildFrame(frame_));
  std::vector<std::string> order;
  for (AnswerRecordingView* view : {frontView, backView}) view->answers.clear();
  frame_->SetCommDataHook([&](WPARAM, LPARAM) {
    order.push_back(std::to_string(frontView->answers.size()) + " " + std::to_string(backView->answers.size()));
  });
  const struct {
    int kind, status;
    bool behind;
  } cases[] = {{quotepackets::NotifyReceive, quotepackets::StatusComplete, true},
               {quotepackets::NotifyReceive, 1, false},
               {4, 0, false},
               {8, 0, false}};
  for (const auto& c : cases) {
    quotepackets::CommNotifyData note{};
    note.size = sizeof note;
    note.kind = c.kind;
    note.status = c.status;
    frontView->answers.clear();
    backView->answers.clear();
    order.clear();
    EXPECT_EQ(0, ::SendMessage(hwnd(), RegisteredMessage(MessageId::CommData), 0, reinterpret_cast<LPARAM>(&note)));
    EXPECT_EQ(std::vector<LPARAM>{reinterpret_cast<LPARAM>(&note)}, frontView->answers) << c.kind << "/" << c.status;
    EXPECT_EQ(c.behind ? 1u : 0u, backView->answers.size()) << c.kind << "/" << c.status;
    // the session sees it after the pages
    EXPECT_EQ(std::vector<std::string>{c.behind ? "1 1" : "1 0"}, order) << c.kind << "/" << c.status;
  }
  // once the front page has gone, the page left takes the answers in front
  frontView->answers.clear();
  backView->answers.clear();
  quotepackets::CommNotifyData note{};
  note.size = sizeof note;
  note.kind = quotepackets::NotifyReceive;
  note.status = quotepackets::StatusComplete;
  frame_->SetCommDataHook(nullptr);
  front->DestroyWindow();
  ASSERT_EQ(back, GetActiveChildFrame(frame_));
  EXPECT_EQ(0, ::SendMessage(hwnd(), RegisteredMessage(MessageId::CommData), 0, reinterpret_cast<LPARAM>(&note)));
  EXPECT_EQ(1u, backView->answers.size());
  SetFrameHooks(FrameHooks());
  back->DestroyWindow();
}

namespace frame_pane_route_tests {
// Holds the batches back until the test sends them.
struct HeldTimer : BatchTimer {
  std::vector<uintptr_t> started;
  bool Start(uintptr_t id, unsigned) override {
    started.push_back(id);
    return true;
  }
  void Stop(uintptr_t) override {}
};

// A request of the requester `key`: 28 bytes, type 0x0402.
RequestList OneRequest(uint32_t key, LengthList* lengths) {
  auto* request = new uint8_t[28]();
  request[0] = 0x02;
  request[1] = 0x04;
  memcpy(request + 4, &key, sizeof key);
  memcpy(request + 10, "AUTD", 4);
  *lengths = {28};
  return {request};
}

// The types of a container's members.
std::vector<int> MemberTypes(const std::vector<uint8_t>& bytes) {
  std::vector<int> types;
  const int members = bytes[16] | bytes[17] << 8;
  size_t at = 18 + 2 * size_t(members);
  for (int i = 0; i < members; ++i) {
    const size_t size = bytes[18 + 2 * i] | bytes[19 + 2 * i] << 8;
    if (at + 2 <= bytes.size()) types.push_back(bytes[at] | bytes[at + 1] << 8);
    at += size;
  }
  return types;
}
}  // namespace frame_pane_route_tests

// The chart page's own panes send their batches at once without touching
// the subscriptions; the batch of a pane of another page takes the chart
// library's road with the flags it gave: the subscriptions reset at once,
// the batch held for its delay, then sent with the frame's subscriptions.
TEST_F(FrameTest, TheChartPagesBatchesGoAtOnceAndOtherPanesKeepTheirRoad) {
  using namespace frame_pane_route_tests;
  std::vector<SentRequest> sent;
  CChildFrame* page = nullptr;
  AnswerRecordingView* view = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenRecordingPage(frame_, &sent, &page, &view));
  HeldTimer timer;
  SetBatchTimer(&timer);
  const std::vector<uint32_t> own = {0x51, 0x52};
  const struct {
    uint32_t key;
    // what leaves before the timer: the containers' member types
    std::vector<std::vector<int>> atOnce;
    int flagsAtOnce;
    // what the timer sends, and with which flags
    std::vector<std::vector<int>> onTimer;
    int flagsOnTimer;
  } cases[] = {
      {0x52, {{0x0402}}, int(1 | BatchFlag::SendNow | BatchFlag::NoPushNoReset), {}, 0},
      {0x77, {{0x0A01, 0x0A0A}}, 0, {{0x0402, 0x0A01, 0x0A0A}}, 1},
  };
  for (const auto& c : cases) {
    sent.clear();
    timer.started.clear();
    LengthList lengths;
    RequestList requests = OneRequest(c.key, &lengths);
    EXPECT_EQ(c.key, BatchRequester(requests, lengths));
    PostPaneBatch(own, 9, requests, lengths, StockList(), 1);
    // the batch took the request
    EXPECT_EQ(nullptr, requests[0]);
    std::vector<std::vector<int>> atOnce;
    for (const SentRequest& one : sent) atOnce.push_back(MemberTypes(one.bytes));
    EXPECT_EQ(c.atOnce, atOnce) << std::hex << c.key;
    if (!sent.empty()) EXPECT_EQ(c.flagsAtOnce, sent.back().flags) << std::hex << c.key;
    ASSERT_EQ(c.onTimer.empty() ? 0u : 1u, timer.started.size()) << std::hex << c.key;
    if (c.onTimer.empty()) continue;
    sent.clear();
    SendBatchOnTimer(timer.started[0]);
    std::vector<std::vector<int>> later;
    for (const SentRequest& one : sent) later.push_back(MemberTypes(one.bytes));
    EXPECT_EQ(c.onTimer, later) << std::hex << c.key;
    if (!sent.empty()) EXPECT_EQ(c.flagsOnTimer, sent.back().flags);
  }
  // a batch whose records are all empty names no requester
  LengthList none{0};
  RequestList empty{nullptr};
  EXPECT_EQ(0u, BatchRequester(empty, none));
  SetBatchTimer(nullptr);
  SetFrameHooks(FrameHooks());
  page->DestroyWindow();
}

// The page view of a page frame, which the K-line refresh after a change of
// the cost-distribution settings reaches.
TEST_F(FrameTest, APageFramesPageViewIsFoundAndTheChartRefreshNeedsAPage) {
  RefreshActiveChartPane();  // no page: nothing
  auto* page = new CChildFrame;
  FramePage record;
  record.name = "page";
  ASSERT_TRUE(page->CreatePageFrame(frame_, record));
  EXPECT_EQ(nullptr, FindFramePageView(page));
  RefreshActiveChartPane();  // a page without a page view: nothing
  auto* holder = new AnswerRecordingView;
  ASSERT_TRUE(
      holder->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), page, AFX_IDW_PANE_FIRST, nullptr));
  page->CMDIChildWnd::SetActiveView(holder);
  CQVView inner, other;
  ASSERT_TRUE(inner.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD, CRect(0, 0, 10, 10), holder, 1));
  ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD, CRect(0, 0, 10, 10), page, 2));
  // the page inside the frame's view, unless the frame part records one
  EXPECT_EQ(&inner, FindFramePageView(page));
  page->CQVBaseMainFrame::SetActiveView(&other);
  EXPECT_EQ(&other, FindFramePageView(page));
  RefreshActiveChartPane();  // a page view without a K-line pane: nothing
  page->CQVBaseMainFrame::SetActiveView(nullptr);
  inner.DestroyWindow();
  other.DestroyWindow();
  page->DestroyWindow();
}

// The exit sequence's steps of the other parts: the open pages are saved
// before the closing flag, the bar state after it, and neither when the
// user keeps the frame; the trading window watch runs on the frame's own
// timer until the frame closes.
TEST(BossKey, TheSettingsNumberGivesTheKeyAndItsModifiers) {
  const struct {
    const char* setting;  // null: no setting
    UINT modifiers, key;
  } cases[] = {{nullptr, MOD_CONTROL, VK_F11},
               {"131194", MOD_CONTROL, VK_F11},
               {"122", MOD_CONTROL, VK_F11},
               {"65658", MOD_SHIFT, VK_F11},
               {"262209", MOD_ALT, 'A'},
               {"458817", MOD_SHIFT | MOD_CONTROL | MOD_ALT, 'A'},
               {"65", 0, 'A'}};
  for (const auto& c : cases) {
    CString value = c.setting ? c.setting : "";
    const qshell::HotKey hot = qshell::BossKeyOf(c.setting ? &value : nullptr);
    EXPECT_EQ(c.modifiers, hot.modifiers) << (c.setting ? c.setting : "none");
    EXPECT_EQ(c.key, hot.key) << (c.setting ? c.setting : "none");
  }
}

// The boss key hides the shown frame and shows the hidden one; with the
// notice asked for, the hiding waits for its message first.
TEST_F(FrameTest, TheBossKeyHidesTheFrameAndShowsItAgain) {
  frame_->ShowWindow(SW_SHOW);
  ASSERT_TRUE(frame_->IsWindowVisible());
  std::vector<std::string> notices;
  platform::test::SetMessageBoxHandler([&notices](const std::string& text, const std::string&, UINT) {
    notices.push_back(text);
    return IDYES;
  });
  ::SendMessage(hwnd(), WM_HOTKEY, qshell::BossKeyId + 1, 0);  // not the boss key
  EXPECT_TRUE(frame_->IsWindowVisible());
  ::SendMessage(hwnd(), WM_HOTKEY, qshell::BossKeyId, 0);
  EXPECT_FALSE(frame_->IsWindowVisible());
  EXPECT_TRUE(notices.empty());
  ::SendMessage(hwnd(), WM_HOTKEY, qshell::BossKeyId, 0);
  EXPECT_TRUE(frame_->IsWindowVisible());
  EXPECT_FALSE(::GetWindowLong(hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  settings_[qshell::HideNoticeSetting] = "1";
  ::SendMessage(hwnd(), WM_HOTKEY, qshell::BossKeyId, 0);
  EXPECT_FALSE(frame_->IsWindowVisible());
  ASSERT_EQ(1u, notices.size());
  EXPECT_NE(std::string::npos, notices[0].find("系统快速隐藏，您可以按下相同的快捷键还原窗口")) << notices[0];
  // a key of another setting registers
  settings_[qshell::BossKeySetting] = "65658";
  EXPECT_TRUE(qshell::RegisterBossKey(hwnd()));
  qshell::UnregisterBossKey(hwnd());
  platform::test::SetMessageBoxHandler(nullptr);
}

TEST(TradeArea, TheClientsTextAndItsProgramsProcess) {
  const struct {
    const char* text;
    size_t size;
    intptr_t window;
    int code;
  } cases[] = {{"4242 9997", 9, 4242, 9997},
               {"abcdefghi", 9, 0, 0},
               {"9995", 4, 0, 9995},
               {"12 9995xyz", 7, 12, 9995},
               {"-7 9994", 7, -7, 9994}};
  for (const auto& c : cases) {
    const qshell::TradeMessage message = qshell::ParseTradeMessage(c.text, c.size);
    EXPECT_EQ(c.window, message.window) << c.text;
    EXPECT_EQ(c.code, message.code) << c.text;
  }
  EXPECT_EQ(0, qshell::ParseTradeMessage(nullptr, 4).code);
  // this test program is a running process of its name, in any case; other
  // copies of it may run beside it (a parallel test run), so any process
  // found must run a program of this name, as /proc tells
  const auto programOf = [](int pid) {
    char exe[PATH_MAX] = {0};
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    if (pid <= 0 || readlink(link.c_str(), exe, sizeof exe - 1) <= 0) return std::string();
    return std::string(strrchr(exe, '/') + 1);
  };
  const std::string self = programOf(getpid());
  ASSERT_FALSE(self.empty());
  const auto findsAProgramOfThisName = [&](const CString& name) {
    // a copy found may end before it is looked at: then look again
    for (int attempt = 0; attempt < 50; ++attempt) {
      const int pid = qshell::FindProcessByName(name);
      if (pid <= 0) return false;
      const std::string found = programOf(pid);
      if (!found.empty()) return found == self;
    }
    return false;
  };
  CString name = CString(self.c_str()) + ".exe";
  EXPECT_TRUE(findsAProgramOfThisName(name)) << static_cast<const char*>(name);
  name.MakeUpper();
  EXPECT_TRUE(findsAProgramOfThisName(name)) << static_cast<const char*>(name);
  EXPECT_EQ(-1, qshell::FindProcessByName("NoSuchTrader.exe"));
  EXPECT_EQ(-1, qshell::FindProcessByName(""));
}

// At exit the main tool bar (the tool button column) and the status panel
// are recorded: shown with their place, hidden with the hidden style.
TEST_F(FrameTest, TheMainToolBarAndTheStatusPanelAreRecordedAtExit) {
  CControlBar* tools = frame_->GetControlBar(4098);
  ASSERT_TRUE(tools && tools->GetSafeHwnd());
  frame_->ShowControlBar(tools, TRUE, FALSE);
  ASSERT_TRUE(qshell::SaveMainBarState(frame_, &app_));
  EXPECT_EQ(0x50000000u, static_cast<UINT>(app_.GetProfileInt("工具条", "主工具条", 0)) & 0x50000000u);
  EXPECT_EQ(0, static_cast<int>(app_.GetProfileInt("工具条", "主工具条-FLOAT", -1)));
  LPBYTE data = nullptr;
  UINT bytes = 0;
  ASSERT_TRUE(app_.GetProfileBinary("工具条", "主工具条-pos", &data, &bytes));
  delete[] data;
  EXPECT_EQ(16u, bytes);
  const bool statusShown = frame_->GetControlBar(4099) && (frame_->GetControlBar(4099)->GetStyle() & WS_VISIBLE);
  EXPECT_EQ(statusShown ? 5 : 0, static_cast<int>(app_.GetProfileInt("工具条", "状态栏", -1)));
  frame_->ShowControlBar(tools, FALSE, FALSE);
  ASSERT_TRUE(qshell::SaveMainBarState(frame_, &app_));
  const UINT hidden = app_.GetProfileInt("工具条", "主工具条", 0);
  EXPECT_EQ(0x40000000u, hidden & 0x50000000u);
  // a frame without the tool column writes nothing
  auto* plain = new CFrameWnd;  // deletes itself with its window
  ASSERT_TRUE(plain->Create(nullptr, "plain", WS_OVERLAPPEDWINDOW));
  EXPECT_FALSE(qshell::SaveMainBarState(plain, &app_));
  plain->DestroyWindow();
}

// The trading area keeps its place: an empty profile gives a hidden bar
// docked at the bottom; shown and floating at exit it stores its style,
// screen rectangle and floating state, and the next one floats again at
// that size.
TEST_F(FrameTest, TheTradingAreaStoresItsPlaceAndFloatsAgainWhereItWas) {
  char self[PATH_MAX] = {0};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  const CString running = CString(strrchr(self, '/') + 1) + ".exe";
  CRect stored;
  {
    qshell::CTradeArea area(frame_);
    ASSERT_TRUE(area.Create());
    area.tradeExeName = [&running] { return running; };
    EXPECT_FALSE(area.IsTradeAreaVisible());
    EXPECT_FALSE(area.Floating());
    // hidden: only the style is written
    area.SaveState(&app_);
    const UINT hidden = app_.GetProfileInt("工具条", "交易区", 0x7FFFFFFF);
    EXPECT_NE(0x7FFFFFFFu, hidden);
    EXPECT_EQ(0u, hidden & 0x50000000u);
    EXPECT_EQ(-1, static_cast<int>(app_.GetProfileInt("工具条", "交易区-FLOAT", -1)));
    frame_->FloatControlBar(&area.Bar(), CPoint(140, 160), CBRS_ALIGN_TOP);
    ASSERT_EQ(1, area.ShowTradeArea(true));
    ASSERT_TRUE(area.Floating());
    area.Bar().GetWindowRect(&stored);
    area.SaveState(&app_);
  }
  EXPECT_EQ(1, static_cast<int>(app_.GetProfileInt("工具条", "交易区-FLOAT", 0)));
  EXPECT_EQ(0x50000000u, static_cast<UINT>(app_.GetProfileInt("工具条", "交易区", 0)) & 0x50000000u);
  LPBYTE data = nullptr;
  UINT bytes = 0;
  ASSERT_TRUE(app_.GetProfileBinary("工具条", "交易区-pos", &data, &bytes));
  ASSERT_EQ(16u, bytes);
  int32_t v[4];
  memcpy(v, data, sizeof v);
  delete[] data;
  EXPECT_EQ(CRect(stored), CRect(v[0], v[1], v[2], v[3]));
  qshell::CTradeArea again(frame_);
  ASSERT_TRUE(again.Create());
  EXPECT_TRUE(again.Floating());
}

// The trading client's codes move the trading area between absent,
// attached, shown and embedded-hidden; the watch hides it once the client's
// window is gone, and showing it without a running client starts one.
TEST_F(FrameTest, TheTradingClientsWindowIsEmbeddedShownHiddenAndWatched) {
  qshell::CTradeArea area(frame_);
  ASSERT_TRUE(area.Create());
  frame_->SetCopyDataHook([&area](const COPYDATASTRUCT* data) { return area.OnCopyData(data); });
  char self[PATH_MAX] = {0};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  CString running = CString(strrchr(self, '/') + 1) + ".exe";
  area.tradeExeName = [&running] { return running; };
  int starts = 0;
  area.startClient = [&starts] { ++starts; };
  EXPECT_FALSE(area.IsTradeAreaVisible());
  auto send = [this](const std::string& text) {
    COPYDATASTRUCT data{12, static_cast<DWORD>(text.size()), const_cast<char*>(text.data())};
    return ::SendMessage(hwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  };
  CWnd client;
  ASSERT_TRUE(client.CreateEx(0, AfxRegisterWndClass(0), "交易", WS_POPUP, 0, 0, 300, 200, nullptr, 0));
  const std::string handle = std::to_string(reinterpret_cast<intptr_t>(client.GetSafeHwnd()));

  // attached: a child of the bar, the area still hidden
  EXPECT_EQ(1, send(handle + " 9997"));
  EXPECT_EQ(area.Bar().GetSafeHwnd(), ::GetAncestor(client.GetSafeHwnd(), GA_PARENT));
  EXPECT_EQ(client.GetSafeHwnd(), area.EmbeddedWindow());
  EXPECT_FALSE(area.IsTradeAreaVisible());
  EXPECT_FALSE(area.Embedded());
  // shown, then embedded but hidden
  send(handle + " 9995");
  EXPECT_TRUE(area.IsTradeAreaVisible());
  EXPECT_TRUE(area.Embedded());
  send(handle + " 9994");
  EXPECT_FALSE(area.IsTradeAreaVisible());
  EXPECT_TRUE(area.Embedded());
  // a modal state of the client: the frame is disabled and the area hidden
  send(handle + " 9995");
  send(handle + " 9992");
  EXPECT_FALSE(frame_->IsWindowEnabled());
  EXPECT_FALSE(area.IsTradeAreaVisible());
  send(handle + " 9993");
  EXPECT_TRUE(frame_->IsWindowEnabled());
  EXPECT_FALSE(area.IsTradeAreaVisible());
  // no text: nothing
  COPYDATASTRUCT empty{12, 0, nullptr};
  EXPECT_EQ(0, ::SendMessage(hwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&empty)));
  EXPECT_EQ(0, starts);

  // the watch: nothing while the window lives; once it is gone the area hides
  send(handle + " 9995");
  ::SendMessage(hwnd(), WM_TIMER, frame_->TradingWatchTimerId(), 0);
  EXPECT_TRUE(area.IsTradeAreaVisible());
  client.DestroyWindow();
  ::SendMessage(hwnd(), WM_TIMER, frame_->TradingWatchTimerId(), 0);
  EXPECT_FALSE(area.IsTradeAreaVisible());
  EXPECT_FALSE(area.Embedded());

  // no client running: showing starts it instead
  running = "NoSuchTrader.exe";
  send("0 9995");
  EXPECT_EQ(1, starts);
  EXPECT_FALSE(area.IsTradeAreaVisible());
  EXPECT_FALSE(area.Embedded());
  frame_->SetCopyDataHook(nullptr);
}

TEST_F(FrameTest, TheExitSavesThePagesThenTheBarsAndTheTradingWatchRunsOnItsTimer) {
  std::vector<std::string> steps;
  frame_->SetSaveOpenPages([&] { steps.push_back(g_frameClosing ? "pages after the flag" : "pages"); });
  frame_->SetSaveBarState([&] { steps.push_back(g_frameClosing ? "bars" : "bars before the flag"); });
  frame_->SetShutdownHook([&] { steps.push_back("shutdown"); });
  int watched = 0;
  EXPECT_FALSE(frame_->StartTradingWindowWatch(nullptr));
  ASSERT_TRUE(frame_->StartTradingWindowWatch([&] { ++watched; }));
  ::SendMessage(hwnd(), WM_TIMER, frame_->TradingWatchTimerId(), 0);
  ::SendMessage(hwnd(), WM_TIMER, frame_->TradingWatchTimerId() + 1, 0);  // not the frame's
  EXPECT_EQ(1, watched);
  settings_[ExitPromptSetting] = "1";
  platform::test::SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDNO; });
  ::SendMessage(hwnd(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(steps.empty());
  ::SendMessage(hwnd(), WM_TIMER, frame_->TradingWatchTimerId(), 0);
  EXPECT_EQ(2, watched);  // still watching
  platform::test::SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDYES; });
  ::SendMessage(hwnd(), WM_CLOSE, 0, 0);
  EXPECT_EQ((std::vector<std::string>{"pages", "bars", "shutdown"}), steps);
  EXPECT_FALSE(::IsWindow(hwnd()));
  EXPECT_EQ(2, watched);
}

// The data tip's line limit and delay (periphery_test.cpp: the tip's header
// and the chart view's cannot share a file).
struct TipTuning {
  int lines, delay;
};
TipTuning GetTipTuning();
void SetTipTuning(TipTuning tuning);

// A restart of the automatic switch installed while the program's statics
// are made, as the page views install theirs, is still there when the
// settings are applied.
namespace {
std::vector<CMDIChildWnd*>& EarlyRestarts() {
  static std::vector<CMDIChildWnd*> restarts;
  return restarts;
}
const bool g_earlyRestartInstalled =
    (SetAutoSwitchRestart([](CMDIChildWnd* child) { EarlyRestarts().push_back(child); }), true);
}  // namespace

TEST_F(FrameTest, AnAutomaticSwitchRestartInstalledAtTheProgramsStartIsKept) {
  ASSERT_TRUE(g_earlyRestartInstalled);
  settings_[qshell::AutoSwitchSetting] = "5";
  shellrecording::CRecordingPage* page = AddPage();
  EarlyRestarts().clear();
  frame_->ApplySystemSettings();
  EXPECT_EQ(std::vector<CMDIChildWnd*>{page}, EarlyRestarts());
  qshell::UnregisterBossKey(hwnd());
}

TEST_F(FrameTest, TheSystemSettingsSetTheTipAndRestartTheActivePagesAutomaticSwitch) {
  const TipTuning kept = GetTipTuning();
  std::vector<CMDIChildWnd*> restarted;
  SetAutoSwitchRestart([&](CMDIChildWnd* child) { restarted.push_back(child); });
  // Without the settings nothing changes; a switch time without a page
  // restarts nothing.
  settings_[qshell::AutoSwitchSetting] = "5";
  frame_->ApplySystemSettings();
  EXPECT_EQ(kept.lines, GetTipTuning().lines);
  EXPECT_EQ(kept.delay, GetTipTuning().delay);
  EXPECT_TRUE(restarted.empty());
  settings_[qshell::TipLinesSetting] = "3";
  settings_[qshell::TipDelaySetting] = "250";
  shellrecording::CRecordingPage* page = AddPage();
  frame_->ApplySystemSettings();
  EXPECT_EQ(3, GetTipTuning().lines);
  EXPECT_EQ(250, GetTipTuning().delay);
  ASSERT_EQ(1u, restarted.size());
  EXPECT_EQ(page, restarted[0]);
  // A delay of 0 keeps the delay; a switch time of 0 restarts nothing.
  settings_[qshell::TipDelaySetting] = "0";
  settings_[qshell::AutoSwitchSetting] = "0";
  frame_->ApplySystemSettings();
  EXPECT_EQ(250, GetTipTuning().delay);
  EXPECT_EQ(1u, restarted.size());
  SetAutoSwitchRestart(nullptr);
  SetTipTuning(kept);
  qshell::UnregisterBossKey(hwnd());
}

TEST_F(FrameTest, TheTransfersProgressReachesTheStatusWindowAndTheLastOneIsKept) {
  auto* status = dynamic_cast<CQVStatusWnd*>(frame_->GetStatusWindow());
  ASSERT_NE(nullptr, status);
  qshell::SetStatusProgress(0.25f);
  EXPECT_FLOAT_EQ(0.25f, status->Progress());
  EXPECT_FLOAT_EQ(0.25f, qshell::LastStatusProgress());
  qshell::SetStatusProgress(0);
  EXPECT_FLOAT_EQ(0, qshell::LastStatusProgress());
  qshell::SetStatusProgress(0);  // both 0: nothing stored
  EXPECT_FLOAT_EQ(0, qshell::LastStatusProgress());
  qshell::SetStatusProgress(1);
  EXPECT_FLOAT_EQ(1, qshell::LastStatusProgress());
  qshell::SetStatusProgress(0);
}

// The tool band waits hidden for the first page's main tool bar: the first
// request builds it with its menu buttons and switches the band to show on
// demand, a later request builds nothing; a rebuild takes the old bar's
// menu buttons with it and makes them anew. Switched off ("主工具条") the
// band no longer comes, stays off through a rebuild and is recorded off at
// exit; switched on it shows on demand again.
TEST_F(FrameTest, TheToolBandIsBuiltForTheFirstPageAndSwitchedOffStaysOff) {
  ::SetCursorPos(2000, 2000);  // away from the frame
  frame_->MoveWindow(0, 0, 800, 600);
  frame_->ShowWindow(SW_SHOW);
  qshell::CToolBand* band = frame_->GetToolBand();
  ASSERT_TRUE(band->Exists());
  EXPECT_FALSE(band->Visible());
  EXPECT_EQ(nullptr, band->MainToolBar());
  EXPECT_EQ(nullptr, band->FindButton(28775));
  frame_->SetPageToolBar(26028, 0);
  CNewToolBar* bar = band->MainToolBar();
  ASSERT_NE(nullptr, bar);
  EXPECT_EQ(14, static_cast<int>(bar->SendMessage(TB_BUTTONCOUNT)));  // 12 buttons in 3 groups
  EXPECT_EQ(0, bar->CommandToIndex(30024));
  EXPECT_EQ(13, bar->CommandToIndex(28774));
  for (UINT id : {28775u, 28776u, 28777u, 28778u}) {
    CButtonXP* button = band->FindButton(id);
    ASSERT_NE(nullptr, button) << id;
    EXPECT_NE(0u, button->GetStyle() & WS_VISIBLE) << id;
    EXPECT_EQ(band->Host(), button->GetParent()) << id;
  }
  EXPECT_EQ(nullptr, band->FindButton(30060));
  EXPECT_TRUE(band->Band()->AutoHide());
  EXPECT_FALSE(band->Visible()) << "on demand, with the pointer away";
  EXPECT_TRUE(frame_->IsMainToolBarShown());
  // the next page builds nothing; a rebuild makes the buttons anew
  frame_->SetPageToolBar(26028, 0);
  EXPECT_EQ(bar, band->MainToolBar());
  HWND oldTrend = band->FindButton(28775)->GetSafeHwnd();
  frame_->CreateMainToolBar(26028, 0);
  EXPECT_FALSE(::IsWindow(oldTrend)) << "the old bar's button went with it";
  ASSERT_NE(nullptr, band->FindButton(28775));
  EXPECT_TRUE(::IsWindow(band->FindButton(28775)->GetSafeHwnd()));
  // switched off
  frame_->SetToolBandShown(false);
  EXPECT_FALSE(frame_->IsMainToolBarShown());
  EXPECT_FALSE(band->Band()->AutoHide());
  EXPECT_FALSE(band->Visible());
  frame_->CreateMainToolBar(26028, 0);
  EXPECT_FALSE(band->Shown());
  EXPECT_FALSE(band->Band()->AutoHide());
  ASSERT_TRUE(qshell::SaveMainBarState(frame_, &app_));
  EXPECT_EQ(0u, static_cast<UINT>(app_.GetProfileInt("工具条", "主工具条", 0)) & WS_VISIBLE);
  frame_->SetToolBandShown(true);
  EXPECT_TRUE(frame_->IsMainToolBarShown());
  EXPECT_TRUE(band->Band()->AutoHide());
  // locked, the band stays and pushes the pages down; unlocked it gives
  // the room back
  auto pagesTop = [&] {
    CRect pages;
    ::GetWindowRect(frame_->m_hWndMDIClient, &pages);
    frame_->ScreenToClient(&pages);
    return pages.top;
  };
  const LONG onDemandTop = pagesTop();
  band->Host()->SendMessage(WM_LOCKBTN_SETLOCKED, TRUE);
  EXPECT_FALSE(band->Band()->AutoHide());
  EXPECT_TRUE(band->Visible());
  EXPECT_GE(pagesTop(), onDemandTop + qshell::ToolBandHeight)
      << band->Band()->BandHeight() << " " << (band->Band()->ReBar().GetStyle() & WS_VISIBLE) << " "
      << band->Band()->ReBar().GetSafeHwnd();
  band->Host()->SendMessage(WM_LOCKBTN_SETLOCKED, FALSE);
  EXPECT_TRUE(band->Band()->AutoHide());
  // the pointer watch finds the pointer away and hides the band
  for (int i = 0; i < 40 && band->Visible(); ++i) platform::test::PumpFor(50);
  EXPECT_FALSE(band->Visible());
  EXPECT_EQ(onDemandTop, pagesTop());
}

// The developers' broadcast replay: a data file's non-blank lines trimmed
// into the list, a missing file named in full, the chosen lines handed on
// in list order once each, and no replay at all where it is not allowed;
// the test window's notices, its one replay window and its template query.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "client/business/tests/support.h"
#include "client/controls/tests/support.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/panels/BroadcastReplayDlg.h"
#include "client/panels/PanelsResource.h"
#include "client/panels/TestDlg.h"
#include "client/foundation/MessageBoxSeam.h"
#include "platform/user_test.h"
#include "support.h"

namespace {

// The data folder's path has backslashes, which std::filesystem takes for separators only on
// Windows. "a\b\" becomes "a/b/"; the argument is a copy, so the caller's path stays as it was.
std::string FileSystemPath(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

// Gives each test its own program folder with one data file, and a dialog whose packets end in
// `sent` instead of a real handler. The folder is declared before the dialog, so it outlives it.
class BroadcastReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panelstest::ResetOptions();
    const std::string folder = FileSystemPath(CBroadcastTestDlg::DataFolder());
    std::filesystem::create_directories(folder);
    // Five lines, of which one is empty and one holds only spaces, so three packets remain.
    // Leading spaces, a tab and a carriage return are there to be trimmed. The temporary stream
    // closes at the end of the statement, so the file is complete before the dialog is created.
    std::ofstream(folder + "orders.txt") << "  ApiName=onRecvRtnOrder#a=1  \n\n   \nApiName=onRecvRtnMatch#b=2\r\n"
                                         << "\tApiName=onRecvRtnOrder#c=3\n";
    ASSERT_TRUE(dialog.Create(IDD_BROADCAST_TEST, &parent));
    dialog.SetSink([this](const std::string& packet) { sent.push_back(packet); });
    // The rule reads `allowed` each time it is asked, so a test can forbid the replay after the
    // dialog is open.
    dialog.SetReplayRule([this] { return allowed; });
  }
  void TearDown() override {
    dialog.DestroyWindow();
    MessageBoxStandIn::Reset();
  }
  CListBox& List() { return *static_cast<CListBox*>(dialog.GetDlgItem(IDC_BRC_LIST)); }
  CComboBox& Files() { return *static_cast<CComboBox*>(dialog.GetDlgItem(IDC_BRC_FILES)); }
  businesstest::ProgramFolderScope folder;
  ParentWindow parent;
  CBroadcastTestDlg dialog{&parent};
  std::vector<std::string> sent;
  bool allowed = true;
};

TEST_F(BroadcastReplayTest, TheChosenLinesGoOutInListOrderOnceEach) {
  ASSERT_EQ(Files().GetCount(), 1);
  // Selecting from code sends the dialog no selection notice, so the list is still empty until the
  // load command.
  Files().SetCurSel(0);
  // a button's press, release and double click load nothing; its click (or the command) does
  const LPARAM load = (LPARAM)dialog.GetDlgItem(IDC_BRC_LOAD)->GetSafeHwnd();
  // The notice travels in the high word of wParam. BN_CLICKED is 0, so the bare button id sent
  // further down counts as a click.
  for (WORD notice : {BN_HILITE, BN_UNHILITE, BN_DOUBLECLICKED})
    ::SendMessage(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_BRC_LOAD, notice), load);
  EXPECT_EQ(List().GetCount(), 0);
  ::SendMessage(dialog.m_hWnd, WM_COMMAND, IDC_BRC_LOAD, 0);
  ASSERT_EQ(List().GetCount(), 3) << "blank lines skipped";
  CString first;
  List().GetText(0, first);
  EXPECT_STREQ(first.GetString(), "ApiName=onRecvRtnOrder#a=1") << "trimmed";
  ::SendMessage(dialog.m_hWnd, WM_COMMAND, IDC_BRC_SEND, 0);
  EXPECT_EQ(MessageBoxStandIn::LastText(), "必须至少选择一项，如果多选，按顺序发送");
  EXPECT_TRUE(sent.empty());
  // Selected in reverse, row 2 before row 0, so the expected result shows that list order decides
  // and not the order of choosing. Row 1 is left out and must not be sent.
  List().SetSel(2, TRUE);
  List().SetSel(0, TRUE);
  ::SendMessage(dialog.m_hWnd, WM_COMMAND, IDC_BRC_SEND, 0);
  EXPECT_EQ(sent, (std::vector<std::string>{"ApiName=onRecvRtnOrder#a=1", "ApiName=onRecvRtnOrder#c=3"}));
  // Where a replay is not allowed (a live session of a release build),
  // nothing reaches the handler.
  allowed = false;
  // Drops the two packets of the permitted replay, so that anything found afterwards could only
  // come from the forbidden one.
  sent.clear();
  ::SendMessage(dialog.m_hWnd, WM_COMMAND, IDC_BRC_SEND, 0);
  EXPECT_TRUE(sent.empty());
  // An empty selection would leave `sent` empty as well; the text shows that it was the rule that
  // refused.
  EXPECT_EQ(MessageBoxStandIn::LastText(), "广播回放只在离线模拟或调试版本中可用");
}

TEST_F(BroadcastReplayTest, AMissingFileIsNamedInFullAndLeavesTheListEmpty) {
  Files().SetCurSel(0);
  ::SendMessage(dialog.m_hWnd, WM_COMMAND, IDC_BRC_LOAD, 0);
  // The list has to be full first, otherwise the empty list below would not show that a failed
  // load removes the old lines.
  ASSERT_EQ(List().GetCount(), 3);
  // The file goes while the file box still offers its name, which is how the load comes to miss
  // it.
  std::filesystem::remove(FileSystemPath(CBroadcastTestDlg::DataFolder()) + "orders.txt");
  ::SendMessage(dialog.m_hWnd, WM_COMMAND, IDC_BRC_LOAD, 0);
  EXPECT_EQ(List().GetCount(), 0);
  // The message carries the folder as the dialog knows it, not the form converted by
  // FileSystemPath.
  EXPECT_EQ(MessageBoxStandIn::LastText(), "未打开文件:\n\t" + CBroadcastTestDlg::DataFolder() + "orders.txt");
  EXPECT_EQ(MessageBoxStandIn::LastCaption(), "提示");
}

}  // namespace

namespace {

// Keeps (group-known message, wParam) of what it is sent.
class NoticeCatcher : public CWnd {
 public:
  // A popup that is never shown is enough, since the notices need only a window handle to reach.
  NoticeCatcher() {
    CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr);
    for (int group : {25, 30, 58}) CMsgNotifyMgr::Instance().Register(group, m_hWnd);
  }
  ~NoticeCatcher() override {
    // The registrations end while the handle is still valid, so no notice is sent to a destroyed
    // window.
    for (int group : {25, 30, 58}) CMsgNotifyMgr::Instance().Unregister(group, m_hWnd);
    DestroyWindow();
  }
  std::vector<std::pair<UINT, WPARAM>> got;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Only the three messages under test are kept, so the window's own creation and system
    // messages do not disturb the counts. Each message still goes on to the base class.
    if (message == 3055 || message == 3067 || message == 3146) got.emplace_back(message, wParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Each button is pressed through WM_COMMAND and judged by what the catcher receives, so the
// notices pass through the real notification manager.
TEST(TestWindow, ItsButtonsSendTheClientsNoticesAndOpenOneReplayWindow) {
  businesstest::ProgramFolderScope folder;
  ParentWindow parent;
  CTestDlg test(&parent);
  ASSERT_TRUE(test.Create(IDD_TEST, &parent));
  NoticeCatcher catcher;
  const struct {
    int button;
    UINT message;
    WPARAM wParam;
  } rows[] = {{IDC_TEST_ALERT_ON, 3055, 1},      {IDC_TEST_ALERT_OFF, 3055, 0},     {IDC_TEST_LINK_LOST, 3067, 0},
              {IDC_TEST_LINK_BACK, 3067, 1},     {IDC_TEST_PRICE_COLOURS, 3146, 0}, {IDC_TEST_LIST_COLOURS, 3146, 0},
              {IDC_TEST_RELOAD_COLOURS, 3146, 0}};
  for (const auto& row : rows) {
    // Emptied for each row, so the count of one below belongs to this button alone.
    catcher.got.clear();
    // the drawn button's press, release and double click tell nothing
    const LPARAM button = (LPARAM)::GetDlgItem(test.GetSafeHwnd(), row.button);
    for (WORD notice : {BN_HILITE, BN_UNHILITE, BN_DOUBLECLICKED})
      test.SendMessage(WM_COMMAND, MAKEWPARAM(row.button, notice), button);
    EXPECT_TRUE(catcher.got.empty()) << row.button;
    test.SendMessage(WM_COMMAND, MAKEWPARAM(row.button, BN_CLICKED), button);
    // Asserted rather than expected, because the next checks read the first element.
    ASSERT_EQ(catcher.got.size(), 1u) << row.button;
    EXPECT_EQ(catcher.got[0].first, row.message) << row.button;
    EXPECT_EQ(catcher.got[0].second, row.wParam) << row.button;
  }
  catcher.got.clear();
  // These buttons have work of their own but must send none of the three watched notices.
  for (int quiet : {IDC_TEST_FONTS, IDC_TEST_BUTTONS, IDC_TEST_LOG})
    test.SendMessage(WM_COMMAND, MAKEWPARAM(quiet, BN_CLICKED), 0);
  EXPECT_TRUE(catcher.got.empty());

  // The replay window is made once and shown again.
  EXPECT_EQ(test.Replay(), nullptr);
  test.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TEST_REPLAY, BN_CLICKED), 0);
  CBroadcastTestDlg* replay = test.Replay();
  ASSERT_NE(replay, nullptr);
  EXPECT_TRUE(replay->IsWindowVisible());
  // Hidden, not destroyed, so the second click has to bring back the same object.
  replay->ShowWindow(SW_HIDE);
  test.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TEST_REPLAY, BN_CLICKED), 0);
  EXPECT_EQ(test.Replay(), replay);
  EXPECT_TRUE(replay->IsWindowVisible());

  // A template query runs by the chosen name only.
  std::vector<std::string> ran;
  // The runner is static and holds a reference to the local `ran`. It is therefore replaced by an
  // empty one below, before `ran` goes out of scope.
  CTestDlg::SetTemplateQueryRunner([&](const std::string& name, CWnd*) { ran.push_back(name); });
  auto* names = static_cast<CComboBox*>(test.GetDlgItem(IDC_TEST_QUERY_NAMES));
  names->AddString("Q0001");
  // An index of -1 clears the selection, which sets up the case of no chosen name.
  names->SetCurSel(-1);
  test.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TEST_RUN_QUERY, BN_CLICKED), 0);
  EXPECT_TRUE(ran.empty()) << "none chosen";
  // The entry is looked up by its text, as its index depends on what else the box holds and on its
  // sorting.
  names->SetCurSel(names->FindStringExact(-1, "Q0001"));
  test.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TEST_RUN_QUERY, BN_CLICKED), 0);
  EXPECT_EQ(ran, std::vector<std::string>{"Q0001"});
  CTestDlg::SetTemplateQueryRunner({});
  auto* functions = static_cast<CComboBox*>(test.GetDlgItem(IDC_TEST_FUNCTIONS));
  ASSERT_EQ(functions->GetCount(), 1);
  CString entry;
  functions->GetLBText(0, entry);
  EXPECT_EQ(std::string(entry.GetString()), "打印当前场次信息");
  test.DestroyWindow();
}

}  // namespace

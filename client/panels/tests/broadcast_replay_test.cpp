// The developers' broadcast replay: a data file's non-blank lines trimmed
// into the list, a missing file named in full, the chosen lines handed on
// in list order once each, and no replay at all where it is not allowed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "client/business/tests/support.h"
#include "client/controls/tests/support.h"
#include "client/panels/BroadcastReplayDlg.h"
#include "client/panels/PanelsResource.h"
#include "client/shell/MessageBoxSeam.h"
#include "platform/user_test.h"
#include "support.h"

namespace {

std::string FileSystemPath(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

class BroadcastReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panelstest::ResetOptions();
    const std::string folder = FileSystemPath(CBroadcastTestDlg::DataFolder());
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "orders.txt") << "  ApiName=onRecvRtnOrder#a=1  \n\n   \nApiName=onRecvRtnMatch#b=2\r\n"
                                         << "\tApiName=onRecvRtnOrder#c=3\n";
    ASSERT_TRUE(dialog.Create(IDD_BROADCAST_TEST, &parent));
    dialog.SetSink([this](const std::string& packet) { sent.push_back(packet); });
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
  Files().SetCurSel(0);
  ::SendMessage(dialog.m_hWnd, WM_COMMAND, IDC_BRC_LOAD, 0);
  ASSERT_EQ(List().GetCount(), 3) << "blank lines skipped";
  CString first;
  List().GetText(0, first);
  EXPECT_STREQ(first.GetString(), "ApiName=onRecvRtnOrder#a=1") << "trimmed";
  ::SendMessage(dialog.m_hWnd, WM_COMMAND, IDC_BRC_SEND, 0);
  EXPECT_EQ(MessageBoxStandIn::LastText(), "必须至少选择一项，如果多选，按顺序发送");
  EXPECT_TRUE(sent.empty());
  List().SetSel(2, TRUE);
  List().SetSel(0, TRUE);
  ::SendMessage(dialog.m_hWnd, WM_COMMAND, IDC_BRC_SEND, 0);
  EXPECT_EQ(sent, (std::vector<std::string>{"ApiName=onRecvRtnOrder#a=1", "ApiName=onRecvRtnOrder#c=3"}));
  // Where a replay is not allowed (a live session of a release build),
  // nothing reaches the handler.
  allowed = false;
  sent.clear();
  ::SendMessage(dialog.m_hWnd, WM_COMMAND, IDC_BRC_SEND, 0);
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(MessageBoxStandIn::LastText(), "广播回放只在离线模拟或调试版本中可用");
}

TEST_F(BroadcastReplayTest, AMissingFileIsNamedInFullAndLeavesTheListEmpty) {
  Files().SetCurSel(0);
  ::SendMessage(dialog.m_hWnd, WM_COMMAND, IDC_BRC_LOAD, 0);
  ASSERT_EQ(List().GetCount(), 3);
  std::filesystem::remove(FileSystemPath(CBroadcastTestDlg::DataFolder()) + "orders.txt");
  ::SendMessage(dialog.m_hWnd, WM_COMMAND, IDC_BRC_LOAD, 0);
  EXPECT_EQ(List().GetCount(), 0);
  EXPECT_EQ(MessageBoxStandIn::LastText(), "未打开文件:\n\t" + CBroadcastTestDlg::DataFolder() + "orders.txt");
  EXPECT_EQ(MessageBoxStandIn::LastCaption(), "提示");
}

}  // namespace

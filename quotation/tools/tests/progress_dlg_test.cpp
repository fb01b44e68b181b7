// The progress window: reports, details, the Stop of each kind, and the
// download progress of the shell made with it.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/user_test.h"
#include "quotation/shell/FrameServices.h"
#include "quotation/shell/ProgressWindow.h"
#include "quotation/tools/ProgressDlg.h"
#include "quotation/tools/ToolDialogs.h"

namespace progress_dlg_tests {

class Progress : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::test::SetMessageBoxHandler([this](const std::string& text, const std::string&, UINT) {
      told.push_back(text);
      return answer;
    });
  }
  void TearDown() override {
    if (window) window->DestroyWindow();
    platform::test::SetMessageBoxHandler(nullptr);
    qshell::DownloadProcessingFlag().store(0);
  }
  CString Text(UINT id) {
    CString text;
    window->GetDlgItemText(id, text);
    return text;
  }
  CProgressDlg* window = nullptr;
  std::vector<std::string> told;
  int answer = IDYES;
};

// Reports move the bar (a total of 0 leaves it, reset puts it back) and
// add their lines to the status and the details.
TEST_F(Progress, ReportsMoveTheBarAndAddLines) {
  new CProgressDlg(&window, nullptr, true);
  ASSERT_NE(nullptr, window);
  EXPECT_STREQ("关闭", Text(IDCANCEL).GetString());
  EXPECT_NE(0u, window->GetDlgItem(CProgressDlg::DetailsButton)->GetStyle() & WS_VISIBLE);
  EXPECT_EQ(1, window->SendProgress(1, 4, 0, "第一"));
  EXPECT_FLOAT_EQ(0.25f, window->Fraction());
  EXPECT_EQ(1, window->SendProgress(3, 0, 0, ""));
  EXPECT_FLOAT_EQ(0.25f, window->Fraction());
  window->SendProgress(3, 4, 0, "第二");
  EXPECT_FLOAT_EQ(0.75f, window->Fraction());
  window->SendProgress(3, 4, 1, "");
  EXPECT_FLOAT_EQ(0.0f, window->Fraction());
  EXPECT_STREQ("第二", Text(CProgressDlg::StatusId).GetString());
  EXPECT_STREQ("第一\r\n第二\r\n", Text(CProgressDlg::DetailsEdit).GetString());
}

// The details button folds the box open and shut again; it is hidden
// unless asked for.
TEST_F(Progress, TheDetailsFoldOpenAndShut) {
  new CProgressDlg(&window, nullptr, true);
  CRect shut, open, box;
  window->GetWindowRect(&shut);
  window->GetDlgItem(CProgressDlg::DetailsEdit)->GetWindowRect(&box);
  EXPECT_LT(shut.bottom, box.bottom);
  window->SendMessage(WM_COMMAND, MAKEWPARAM(CProgressDlg::DetailsButton, BN_CLICKED), 0);
  window->GetWindowRect(&open);
  EXPECT_EQ(box.bottom + 5, open.bottom);
  window->SendMessage(WM_COMMAND, MAKEWPARAM(CProgressDlg::DetailsButton, BN_CLICKED), 0);
  window->GetWindowRect(&open);
  EXPECT_EQ(box.top - 5, open.bottom);
  window->DestroyWindow();
  EXPECT_EQ(nullptr, window) << "the owner's pointer is cleared";
  new CProgressDlg(&window, nullptr, false);
  EXPECT_EQ(0u, window->GetDlgItem(CProgressDlg::DetailsButton)->GetStyle() & WS_VISIBLE);
}

// Stop by kind: a plain window closes; kind 6 asks and stops the
// calculation only on Yes (or without asking when told so); kind 3 stops
// it at once; kind 4 asks while the transfer runs and stops it on Yes.
TEST_F(Progress, StopFollowsTheKind) {
  int stops = 0;
  new CProgressDlg(&window, nullptr, false);
  window->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  EXPECT_EQ(nullptr, window);

  new CProgressDlg(&window, nullptr, false);
  window->m_nKind = CProgressDlg::ConfirmedCalcKind;
  window->stopCalc = [&stops] { ++stops; };
  answer = IDNO;
  window->Stop();
  ASSERT_NE(nullptr, window);
  EXPECT_EQ(0, stops);
  EXPECT_EQ("这将导致计算结果不完整甚至错误!\n确实要停止吗?", told.back());
  answer = IDYES;
  window->Stop();
  EXPECT_EQ(nullptr, window);
  EXPECT_EQ(1, stops);

  new CProgressDlg(&window, nullptr, false);
  window->m_nKind = CProgressDlg::ConfirmedCalcKind;
  window->m_bNoConfirm = true;
  window->stopCalc = [&stops] { ++stops; };
  told.clear();
  window->Stop();
  EXPECT_TRUE(told.empty());
  EXPECT_EQ(2, stops);

  // as the program's window of a report run: its stop action, and the
  // program's cancel, which asks nothing
  new CProgressDlg(&window, nullptr, false);
  qshell::ProgressWindow* shown = window;
  shown->SetMode(CProgressDlg::ConfirmedCalcKind);
  shown->SetStopAction([&stops] { ++stops; });
  shown->StopWithoutAsking();
  EXPECT_TRUE(told.empty());
  EXPECT_EQ(nullptr, window);
  EXPECT_EQ(3, stops);

  new CProgressDlg(&window, nullptr, false);
  window->m_nKind = CProgressDlg::CalcKind;
  window->stopCalc = [&stops] { ++stops; };
  window->Stop();
  EXPECT_EQ(4, stops);
  EXPECT_EQ(nullptr, window);

  const unsigned before = qshell::DownloadStopCount();
  new CProgressDlg(&window, nullptr, false);
  window->SetMode(CProgressDlg::DownloadKind);
  qshell::DownloadProcessingFlag().store(1);
  answer = IDNO;
  window->Stop();
  ASSERT_NE(nullptr, window);
  EXPECT_EQ("当前正在处理，是否终止？", told.back());
  EXPECT_EQ(before, qshell::DownloadStopCount());
  answer = IDYES;
  window->Stop();
  EXPECT_EQ(nullptr, window);
  EXPECT_EQ(before + 1, qshell::DownloadStopCount());
  EXPECT_EQ(0, qshell::DownloadProcessingFlag().load());
}

// Installed, the window is the shell's download progress window: made and
// shown with the state, and its closing by the user ends the state.
TEST_F(Progress, TheShellsDownloadProgressUsesIt) {
  InstallToolDialogs();
  qshell::ProgressState& state = qshell::DownloadProgress();
  state.exists = true;
  state.shown = true;
  state.mode = CProgressDlg::DownloadKind;
  state.text = "进行中: 1 / 2";
  state.position = 0.5;
  qshell::ShowDownloadProgress(nullptr);
  auto* shown = dynamic_cast<CProgressDlg*>(qshell::DownloadProgressWindow());
  ASSERT_NE(nullptr, shown);
  EXPECT_TRUE(shown->IsShown());
  EXPECT_FLOAT_EQ(0.5f, shown->Fraction());
  shown->Stop();
  EXPECT_EQ(nullptr, qshell::DownloadProgressWindow());
  EXPECT_FALSE(qshell::DownloadProgress().exists);
  qshell::SetProgressWindowFactory(nullptr);
}

}  // namespace progress_dlg_tests

// The busy dialog run by the session context (one at a time, ended by the
// waiter or by its time-out, never by the user) and the download window over
// transfers that succeed, fail, or never end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "client/foundation/AppContext.h"
#include "client/shell/BusyDlg.h"
#include "client/shell/DownloadDlg.h"
#include "client/shell/ShellResource.h"
#include "platform/user_test.h"

namespace {

using platform::test::FindControl;
using platform::test::Text;
using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TEST(BusyDialog, OneAtATimeEndedByTheWaiterNeverByTheUser) {
  CAppContext& context = CAppContext::Instance();
  bool second = true, visible = false;
  std::string text;
  int idles = 0;
  platform::test::SetModalHandler([&](HWND modal) {
    if (idles++ > 0) return;
    visible = ::IsWindowVisible(modal);
    second = context.ShowBusyDialog(1000);  // refused at once
    platform::test::Key(VK_ESCAPE);         // nothing
    platform::test::Key(VK_RETURN);
    ::SendMessage(modal, WM_COMMAND, IDCANCEL, 0);
    platform::test::PumpFor(450);  // two animation steps
    EXPECT_TRUE(::IsWindow(modal));
    context.CloseBusyDialog(true);
  });
  const auto start = Clock::now();
  EXPECT_TRUE(context.ShowBusyDialog(10000));
  platform::test::SetModalHandler(nullptr);
  EXPECT_LT(MsSince(start), 5000);
  EXPECT_TRUE(visible);
  EXPECT_FALSE(second);
  EXPECT_FALSE(context.IsBusy());
}

TEST(BusyDialog, TheTimeOutEndsItWithCancelAndTheDotsTurn) {
  CBusyDlg dialog;
  dialog.SetTimeout(900);
  std::vector<std::string> texts;
  platform::test::SetModalHandler([&](HWND) {
    if (texts.empty() || texts.back() != dialog.GetText()) texts.push_back(dialog.GetText());
  });
  const auto start = Clock::now();
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  platform::test::SetModalHandler(nullptr);
  EXPECT_GE(MsSince(start), 900);
  EXPECT_LT(MsSince(start), 5000);
  ASSERT_GE(texts.size(), 4u);
  EXPECT_EQ(texts[0], "正在处理中，请稍等");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "正在处理中，请稍等．．．"), texts.end());
  EXPECT_FALSE(dialog.IsRunning());
  // The session context's dialog ends at the time-out it is given, with no
  // end from the waiter.
  const auto again = Clock::now();
  EXPECT_FALSE(CAppContext::Instance().ShowBusyDialog(1000));
  EXPECT_GE(MsSince(again), 1000);
  EXPECT_LT(MsSince(again), 1000 + 2000);
}

TEST(BusyDialog, AnEndFromAnotherThreadReachesIt) {
  CBusyDlg dialog;
  dialog.SetTimeout(20000);
  dialog.EndBusy(true);  // nothing runs: forgotten
  std::thread ender;
  platform::test::SetModalHandler([&](HWND) {
    if (!ender.joinable()) ender = std::thread([&] { dialog.EndBusy(true); });
  });
  const auto start = Clock::now();
  EXPECT_EQ(dialog.DoModal(), IDOK);
  platform::test::SetModalHandler(nullptr);
  ender.join();
  EXPECT_LT(MsSince(start), 5000);
}

// A transfer that reports as its mode says: it finishes, fails, waits for
// the cancel request or ignores it until it is released.
class ScriptedTransfer {
 public:
  enum Mode { kSucceed, kFail, kWaitForCancel, kIgnoreCancel };
  std::atomic<int> runs{0};
  std::atomic<bool> sawCancel{false};
  // A test that looks at the open dialog clears this and sets it once it
  // has looked: the transfer finishes only then, however busy the machine.
  std::atomic<bool> looked{true};
  std::atomic<int> mode{kSucceed};
  // Lets a transfer that ignores the cancel go on.
  void Release() {
    std::lock_guard<std::mutex> g(lock);
    released = true;
    changed.notify_all();
  }
  int Ended() {
    std::lock_guard<std::mutex> g(lock);
    return ended;
  }
  // Waits until every transfer started has ended.
  bool WaitEnded() {
    std::unique_lock<std::mutex> g(lock);
    return changed.wait_for(g, std::chrono::seconds(10), [this] { return ended == runs; });
  }
  FileTransferFunction Function() {
    return [this](HWND window, const std::string& source, const std::string& path, int option,
                  const std::atomic<int>& cancel) {
      const bool result = Run(window, source, cancel);
      std::lock_guard<std::mutex> g(lock);
      ++ended;
      changed.notify_all();
      return result;
    };
  }

 private:
  std::mutex lock;
  std::condition_variable changed;
  bool released = false;
  int ended = 0;

  bool Run(HWND window, const std::string& source, const std::atomic<int>& cancel) {
    {
      std::lock_guard<std::mutex> g(lock);
      ++runs;
    }
    {
      FileTransferNotice notice;
      notice.fileName = source;
      PostTransferNotice(window, notice);
      notice.state = FileTransferNotice::kProgress;
      std::snprintf(notice.sizes.total, sizeof notice.sizes.total, "%11d", 200);
      std::snprintf(notice.sizes.done, sizeof notice.sizes.done, "%11d", 50);
      PostTransferNotice(window, notice);
      switch (mode.load()) {
        case kFail:
          notice.state = FileTransferNotice::kFailed;
          PostTransferNotice(window, notice);
          return false;
        case kWaitForCancel: {
          const auto start = Clock::now();
          while (cancel.load() != kTransferCancelled && MsSince(start) < 10000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          sawCancel = cancel.load() == kTransferCancelled;
          return false;
        }
        case kIgnoreCancel: {
          std::unique_lock<std::mutex> g(lock);
          changed.wait_for(g, std::chrono::seconds(10), [this] { return released; });
          g.unlock();
          PostTransferNotice(window, notice);  // the window is gone by now
          return false;
        }
        default: {
          const auto start = Clock::now();
          while (!looked.load() && MsSince(start) < 10000) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
          notice.state = FileTransferNotice::kFinished;
          std::snprintf(notice.sizes.done, sizeof notice.sizes.done, "%11d", 400);  // beyond the total
          PostTransferNotice(window, notice);
          return true;
      }
    }
  }
};

TEST(DownloadDialog, AFinishedTransferEndsWithOk) {
  ScriptedTransfer transfer;
  CDownloadDlg dialog;
  dialog.SetSource("legal.pdf", "/tmp/legal.pdf");
  dialog.SetTitle("协议下载", true);
  dialog.SetTransfer(transfer.Function());
  transfer.looked = false;
  std::string caption, file;
  int position = -1;
  platform::test::SetModalHandler([&](HWND modal) {
    caption = Text(modal);
    if (Text(FindControl(modal, IDC_DOWNLOAD_FILE)) == "legal.pdf") file = "legal.pdf";
    position = std::max<int>(
        position, int(::SendMessage(FindControl(modal, IDC_DOWNLOAD_PROGRESS), 0x0408 /* PBM_GETPOS */, 0, 0)));
    if (position >= 25) transfer.looked = true;
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  platform::test::SetModalHandler(nullptr);
  EXPECT_EQ(caption, "协议下载");
  EXPECT_EQ(file, "legal.pdf");
  EXPECT_GE(position, 25);
  EXPECT_EQ(transfer.runs, 1);
  EXPECT_TRUE(transfer.WaitEnded());
}

TEST(DownloadDialog, AFailureOffersARetryThatStartsAgain) {
  ScriptedTransfer transfer;
  transfer.mode = ScriptedTransfer::kFail;
  CDownloadDlg dialog;
  dialog.SetSource("legal.pdf", "/tmp/legal.pdf");
  dialog.SetTransfer(transfer.Function());
  std::string status, retryText;
  bool retryShown = false;
  int step = 0;
  platform::test::SetModalHandler([&](HWND modal) {
    HWND retry = FindControl(modal, IDC_DOWNLOAD_RETRY);
    if (step == 0 && ::IsWindowVisible(retry)) {
      step = 1;
      status = Text(FindControl(modal, IDC_DOWNLOAD_STATUS));
      retryText = Text(retry);
      retryShown = true;
      transfer.mode = ScriptedTransfer::kSucceed;
      ::SendMessage(modal, WM_COMMAND, MAKEWPARAM(IDC_DOWNLOAD_RETRY, BN_CLICKED), LPARAM(retry));
    }
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  platform::test::SetModalHandler(nullptr);
  EXPECT_TRUE(retryShown);
  EXPECT_EQ(status, "下载失败，请重试！");
  EXPECT_EQ(retryText, "重试");
  EXPECT_EQ(transfer.runs, 2);
  EXPECT_TRUE(transfer.WaitEnded());
}

TEST(DownloadDialog, CancelEndsTheTransferAndNeverHangs) {
  for (bool ignore : {false, true}) {
    ScriptedTransfer transfer;
    transfer.mode = ignore ? ScriptedTransfer::kIgnoreCancel : ScriptedTransfer::kWaitForCancel;
    CDownloadDlg dialog;
    dialog.SetTransfer(transfer.Function());
    dialog.SetCancelWait(400);
    bool asked = false;
    platform::test::SetModalHandler([&](HWND modal) {
      if (!asked && transfer.runs > 0) {
        asked = true;
        ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
      }
    });
    const auto start = Clock::now();
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    platform::test::SetModalHandler(nullptr);
    EXPECT_LT(MsSince(start), 2500) << ignore;  // a transfer that ignores the cancel is left after the wait
    EXPECT_EQ(transfer.sawCancel.load(), !ignore);
    // The abandoned transfer ends by itself; its notice finds no window.
    transfer.Release();
    EXPECT_TRUE(transfer.WaitEnded());
  }
  // The client's own routine reports nothing: the window stays at 0 % until
  // the user cancels.
  CDownloadDlg dialog;
  int position = -1;
  platform::test::SetModalHandler([&](HWND modal) {
    position = int(::SendMessage(FindControl(modal, IDC_DOWNLOAD_PROGRESS), 0x0408, 0, 0));
    platform::test::Key(VK_RETURN);  // Enter does nothing
    ::PostMessage(modal, WM_SYSCOMMAND, 0xF060, 0);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  platform::test::SetModalHandler(nullptr);
  EXPECT_EQ(position, 0);
}

// The program asked to end while the cancel waits for a transfer that does
// not stop: the wait ends at once and the quit stays for the program's loop.
TEST(DownloadDialog, AQuitEndsTheCancelsWaitAndStaysQueued) {
  ScriptedTransfer transfer;
  transfer.mode = ScriptedTransfer::kIgnoreCancel;
  CDownloadDlg dialog;
  dialog.SetTransfer(transfer.Function());
  dialog.SetCancelWait(60000);
  bool asked = false;
  platform::test::SetModalHandler([&](HWND modal) {
    if (!asked && transfer.runs > 0) {
      asked = true;
      ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
      ::PostQuitMessage(9);
    }
  });
  dialog.DoModal();
  platform::test::SetModalHandler(nullptr);
  EXPECT_EQ(0, transfer.Ended()) << "the window closed while the transfer still ran";
  MSG quit = {};
  const bool queued = ::PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
  transfer.Release();
  EXPECT_TRUE(transfer.WaitEnded());
  ASSERT_TRUE(queued) << "the quit is there still";
  EXPECT_EQ(9u, quit.wParam);
}

TEST(DownloadDialog, ANotClosableWindowIgnoresCancel) {
  ScriptedTransfer transfer;
  transfer.mode = ScriptedTransfer::kSucceed;
  CDownloadDlg dialog;
  dialog.SetTitle("下载", false);
  dialog.SetTransfer(transfer.Function());
  int step = 0;
  platform::test::SetModalHandler([&](HWND modal) {
    if (step++ == 0) ::SendMessage(modal, WM_COMMAND, IDCANCEL, 0);  // ignored; the transfer then finishes
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  platform::test::SetModalHandler(nullptr);
  EXPECT_TRUE(transfer.WaitEnded());
}

}  // namespace

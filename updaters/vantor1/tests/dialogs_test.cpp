// Vantor1's dialogs, headless, against nginx on loopback: the information
// dialog's "更新" and "暂不更新", the question before the client is ended
// ("升级" / "暂不升级"), a mandatory update that refuses to close and disables
// "暂不升级", a failed file fetched again by "重试", what the client is
// started with afterwards, the command lines that end Vantor1 silently, and
// a close while the server's name is still looked up.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "MainDlg.h"
#include "platform/user_test.h"
#include "resource.h"
#include "support.h"

using namespace updtest;
using platform::test::FindControl;
using platform::test::Text;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

const char kCloseClientQuestion[] = "需要关闭客户端程序才能完成升级！";
const char kMustUpdate[] = "客户端程序必须要升级才能正常使用!";
const char kNotUpdated[] = "客户端没有升级到最新版本，可能将会影响您的正常使用!";

bool Shown(HWND root, int id) {
  HWND item = FindControl(root, id);
  return item && ::IsWindowVisible(item);
}

// Clicks a button by the message its click sends, posted so that a message
// box it opens runs in the dialog's own loop, where the handler answers it.
void PostClick(HWND root, int id) {
  HWND button = FindControl(root, id);
  ASSERT_NE(nullptr, button);
  ::PostMessage(::GetParent(button), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)button);
}

// True when the last line of a log view lies inside its visible area.
bool LastLineVisible(HWND view) {
  int lines = (int)::SendMessage(view, EM_GETLINECOUNT, 0, 0);
  int last = (int)::SendMessage(view, EM_LINEINDEX, std::max(0, lines - 2), 0);  // the text ends with a line break
  POINTL at = {};
  ::SendMessage(view, EM_POSFROMCHAR, (WPARAM)&at, last);
  RECT client;
  ::GetClientRect(view, &client);
  return lines > 8 && at.y >= 0 && at.y + 8 <= client.bottom;
}

// What a message box showed: its text, and its two buttons' texts and states.
struct BoxSeen {
  std::string text, yes, no;
  bool noEnabled = true;
};

class Dialogs : public Version2Install {
 protected:
  void SetUp() override {
    Version2Install::SetUp();
    platform::test::ClearMessageBoxes();
  }
  void TearDown() override {
    platform::test::SetModalHandler(nullptr);
    Version2Install::TearDown();
  }
  // Runs the main dialog; `onMain` is called with it at every idle, a
  // message box is answered by `answer` after its texts are noted.
  void RunMain(std::function<void(HWND)> onMain, std::function<int(const BoxSeen&)> answer) {
    CMainDlg dialog;
    platform::test::SetModalHandler([&](HWND modal) {
      if (modal == dialog.m_hWnd) return onMain(modal);
      BoxSeen seen;
      HWND yes = FindControl(modal, IDYES), no = FindControl(modal, IDNO);
      for (HWND child = ::GetWindow(modal, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (platform::test::ClassName(child) == "Static" && !Text(child).empty() && Text(child)[0] != '#')
          seen.text = Text(child);
      if (yes) seen.yes = Text(yes);
      if (no) {
        seen.no = Text(no);
        seen.noEnabled = ::IsWindowEnabled(no);
      }
      boxes.push_back(seen);
      ::SendMessage(modal, WM_COMMAND, answer(seen), 0);
    });
    dialog.DoModal();
    platform::test::SetModalHandler(nullptr);
  }
  // Clicks "打开客户端" once the update dialog shows it.
  static void OpenClientAtTheEnd(HWND main) {
    if (Shown(main, IDC_OPEN_CLIENT)) PostClick(main, IDC_OPEN_CLIENT);
  }
  std::vector<BoxSeen> boxes;
};

TEST_F(Dialogs, UpdateAndConfirmInstallsVersion2AndRestartsTheClient) {
  ClientNotes notes;
  testsupport::Child client;
  ASSERT_TRUE(client.Start({install.File("Corvane.exe")}));
  ASSERT_EQ("run", notes.Next());
  std::string current, next;
  bool clicked = false;
  RunMain(
      [&](HWND main) {
        if (!clicked) {
          ASSERT_TRUE(Shown(main, IDC_INFO_UPDATE));
          current = Text(FindControl(main, IDC_INFO_CURRENT_VERSION));
          next = Text(FindControl(main, IDC_INFO_NEW_VERSION));
          PostClick(main, IDC_INFO_UPDATE);
          clicked = true;
          return;
        }
        OpenClientAtTheEnd(main);
      },
      [](const BoxSeen&) { return IDYES; });
  EXPECT_EQ("1", current);
  EXPECT_EQ("2", next);
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ(kCloseClientQuestion, boxes[0].text);
  EXPECT_EQ("升级", boxes[0].yes);
  EXPECT_EQ("暂不升级", boxes[0].no);
  EXPECT_TRUE(boxes[0].noEnabled);
  EXPECT_EQ("ended", notes.Next());
  EXPECT_EQ(kResultUpdated, TheUpdateSettings().Result());
  ExpectVersion2();
  platform::test::ClearMessageBoxes();
  StartClientAfterUpdate();
  EXPECT_EQ("run|UUPDATE", notes.Next());
  EXPECT_TRUE(platform::test::MessageBoxes().empty());  // no message after a successful update
}

// A double click on "更新" starts the update once; the second click does not
// close the window over the update it started.
TEST_F(Dialogs, ADoubleClickOnUpdateRunsTheUpdate) {
  bool clicked = false;
  RunMain(
      [&](HWND main) {
        if (!clicked) {
          PostClick(main, IDC_INFO_UPDATE);
          PostClick(main, IDC_INFO_UPDATE);
          clicked = true;
          return;
        }
        OpenClientAtTheEnd(main);
      },
      [](const BoxSeen&) { return IDYES; });
  EXPECT_TRUE(boxes.empty());  // no client runs to be asked about
  EXPECT_EQ(kResultUpdated, TheUpdateSettings().Result());
  ExpectVersion2();
}

TEST_F(Dialogs, LaterKeepsVersion1AndStartsTheClientWithTheWarning) {
  ClientNotes notes;
  RunMain([](HWND main) { PostClick(main, IDC_INFO_LATER); }, [](const BoxSeen&) { return IDOK; });
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(kResultNotUpdated, TheUpdateSettings().Result());
  ExpectVersion1();
  platform::test::SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDOK; });
  StartClientAfterUpdate();
  platform::test::SetMessageBoxHandler(nullptr);
  ASSERT_EQ(1u, platform::test::MessageBoxes().size());
  EXPECT_EQ(kNotUpdated, platform::test::MessageBoxes()[0].text);
  EXPECT_EQ("提示", platform::test::MessageBoxes()[0].caption);
  EXPECT_EQ("run|UUPDATE", notes.Next());
}

TEST_F(Dialogs, KeepingTheClientChangesNothingAndBringsItBack) {
  ClientNotes notes;
  testsupport::Child client;
  ASSERT_TRUE(client.Start({install.File("Corvane.exe")}));
  ASSERT_EQ("run", notes.Next());
  bool clicked = false;
  RunMain(
      [&](HWND main) {
        if (!clicked) PostClick(main, IDC_INFO_UPDATE);
        clicked = true;
        OpenClientAtTheEnd(main);
      },
      [](const BoxSeen&) { return IDNO; });
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ(kCloseClientQuestion, boxes[0].text);
  EXPECT_EQ(kResultCancelled, TheUpdateSettings().Result());
  EXPECT_TRUE(client.Running());
  ExpectVersion1();
  platform::test::ClearMessageBoxes();
  StartClientAfterUpdate();
  EXPECT_TRUE(platform::test::MessageBoxes().empty());
  EXPECT_TRUE(client.Running());
  EXPECT_EQ("", notes.Next(300));  // the running client is not started twice
}

TEST_F(Dialogs, AMandatoryUpdateRefusesEscapeUntilItHasEndedAndRetriesAFailedFile) {
  ASSERT_TRUE(UseServerSettings(serverIni + "Constraint=1\r\n"));
  unlink(server.File("up/Setting/cfg.ini").c_str());
  ClientNotes notes;
  testsupport::Child client;
  ASSERT_TRUE(client.Start({install.File("Corvane.exe")}));
  ASSERT_EQ("run", notes.Next());
  bool escaped = false, infoShown = false, lastLineSeen = false;
  RunMain(
      [&](HWND main) {
        if (Shown(main, IDC_INFO_UPDATE)) infoShown = true;
        if (!escaped && Shown(main, IDC_RETRY)) {
          // The log shows its last line, "下载失败, 请重试!", beside "重试".
          lastLineSeen = LastLineVisible(FindControl(main, IDC_LOG_VIEW));
          // Held after the failed file: Esc, pressed with the focus in
          // the nested update dialog, reaches the main dialog, which
          // refuses to close with a message. The key is handled by the
          // dialog's own loop once this returns.
          escaped = true;
          ::SetFocus(FindControl(main, IDC_RETRY));
          platform::test::KeyDown(VK_ESCAPE);
          platform::test::KeyUp(VK_ESCAPE);
          return;
        }
        OpenClientAtTheEnd(main);
      },
      [&](const BoxSeen& seen) {
        if (seen.text == kMustUpdate) {
          // The file is back on the server; "重试" fetches it.
          WriteFile(server.File("up/Setting/cfg.ini"), "[a]\r\nb=2\r\n");
          for (HWND top : platform::test::TopLevelWindows())
            if (FindControl(top, IDC_RETRY) && Shown(top, IDC_RETRY)) PostClick(top, IDC_RETRY);
          return IDOK;
        }
        return IDYES;
      });
  EXPECT_FALSE(infoShown);  // straight to the update dialog
  EXPECT_TRUE(lastLineSeen);
  ASSERT_EQ(2u, boxes.size());
  EXPECT_EQ(kMustUpdate, boxes[0].text);
  EXPECT_EQ(kCloseClientQuestion, boxes[1].text);
  EXPECT_EQ("暂不升级", boxes[1].no);
  EXPECT_FALSE(boxes[1].noEnabled);
  EXPECT_EQ("ended", notes.Next());
  EXPECT_EQ(kResultUpdated, TheUpdateSettings().Result());
  ExpectVersion2();
}

// A double click on "重试" lets the worker go on once. Its second click
// comes while the failed file is fetched again (the peer posts it when
// that request arrives); it is not kept for the next file that fails,
// which waits for the user like the first.
TEST_F(Dialogs, ADoubleClickOnRetryFetchesAFailedFileOnce) {
  std::atomic<HWND> dialog{nullptr};
  std::atomic<int> settingAsked{0}, laterAsked{0};
  std::atomic<bool> laterBack{false};
  std::promise<void> laterAskedAgain;
  testsupport::LoopbackServer peer([&](int fd) {
    std::string request;
    while (request.find("\r\n\r\n") == std::string::npos) {
      std::string byte = testsupport::RecvFd(fd, 1, 10000);
      if (byte.empty()) return;
      request += byte;
    }
    std::string path = request.substr(4, request.find(' ', 4) - 4), body;
    bool found = true;
    if (path == "/up/Corvane.exe") {
      body = newClient;
    } else if (path == "/up/Setting/cfg.ini") {
      found = ++settingAsked > 1;
      body = "[a]\r\nb=2\r\n";
      if (found) ::PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_RETRY, BN_CLICKED), 0);  // the second click
    } else {  // the file with the Chinese name
      if (++laterAsked == 2) laterAskedAgain.set_value();
      found = laterBack;
      body = "新";
    }
    testsupport::SendAllFd(
        fd, found ? "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body
                  : std::string("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"));
  });
  ASSERT_TRUE(UseServerSettings("[Update]\r\nVERSION=2\r\nIP=http://127.0.0.1:" + std::to_string(peer.Port()) +
                                "/up/\r\nAppName=Corvane.exe\r\n"));
  std::future<void> askedAgain = laterAskedAgain.get_future();
  int phase = 0;
  bool heldWithoutAsking = false;
  RunMain(
      [&](HWND main) {
        if (phase == 0) {
          PostClick(main, IDC_INFO_UPDATE);
          phase = 1;
        } else if (phase == 1 && Shown(main, IDC_RETRY)) {
          dialog = ::GetParent(FindControl(main, IDC_RETRY));
          PostClick(main, IDC_RETRY);  // the first click
          phase = 2;
        } else if (phase == 2 && laterAsked > 0 && Shown(main, IDC_RETRY)) {
          // Held after the next failure, the worker asks nothing more of
          // the server however long the user takes.
          heldWithoutAsking = askedAgain.wait_for(std::chrono::milliseconds(1500)) == std::future_status::timeout;
          laterBack = true;
          PostClick(main, IDC_RETRY);
          phase = 3;
        } else if (phase == 3) {
          OpenClientAtTheEnd(main);
        }
      },
      [](const BoxSeen&) { return IDYES; });
  EXPECT_TRUE(heldWithoutAsking);
  EXPECT_EQ(2, settingAsked);
  EXPECT_EQ(2, laterAsked);
  EXPECT_EQ(kResultUpdated, TheUpdateSettings().Result());
  ExpectVersion2();
}

// A server list that cannot be read: the dialog says so, shows no
// placeholder text, and the client is started without argument after "错误!".
TEST_F(Dialogs, AnUnreadableListEndsInAnErrorWithoutPlaceholders) {
  ASSERT_TRUE(UseServerSettings(serverIni + "Constraint=1\r\n"));
  WriteFile(install.File("TempUpdate/UpdateFiles.xml"), "<catalogs><catalog><item name=\"a\"</catalogs>");
  ClientNotes notes;
  std::string count = "?", file = "?", log;
  RunMain(
      [&](HWND main) {
        if (!Shown(main, IDC_OPEN_CLIENT)) return;
        count = Text(FindControl(main, IDC_COUNT_TEXT));
        file = Text(FindControl(main, IDC_FILE_TEXT));
        log = Text(FindControl(main, IDC_LOG_VIEW));
        PostClick(main, IDC_OPEN_CLIENT);
      },
      [](const BoxSeen&) { return IDOK; });
  EXPECT_EQ("", count);
  EXPECT_EQ("", file);
  EXPECT_NE(std::string::npos, log.find("读取失败!")) << log;
  EXPECT_EQ(kResultNotFinished, TheUpdateSettings().Result());
  platform::test::SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDOK; });
  StartClientAfterUpdate();
  platform::test::SetMessageBoxHandler(nullptr);
  ASSERT_EQ(1u, platform::test::MessageBoxes().size());
  EXPECT_EQ("错误!", platform::test::MessageBoxes()[0].text);
  EXPECT_EQ("run", notes.Next());
  ExpectVersion1();
}

TEST_F(Dialogs, OtherCommandLinesEndWithoutAWindow) {
  for (const char* line : {"Vantor1.exe 1", "Vantor1.exe", "Vantor1.exe UPDATE x"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(1, RunFirstStage(line));
    EXPECT_EQ(nullptr, platform::test::FindTopLevel("程序更新"));
  }
  EXPECT_EQ(kResultNotFinished, TheUpdateSettings().Result());
  EXPECT_EQ("", nginx.AccessLog());  // nothing was fetched
}

// Closing the window while the update server's name is looked up, the
// name server never answering, ends the download and the window at once
// (the resolver's own wait is 10 seconds); the client stays as it was.
TEST_F(Dialogs, ClosingWhileTheServerNameIsLookedUpEndsAtOnce) {
  SilentResolver resolver;
  ASSERT_TRUE(
      UseServerSettings("[Update]\r\nVERSION=2\r\nIP=http://updates.example.test:8080/up/\r\n"
                        "AppName=Corvane.exe\r\n"));
  std::atomic<HWND> main{nullptr};
  std::future<void> asked = resolver.Asked();
  std::chrono::steady_clock::time_point closed;
  // Closes the window once the name server has been asked (the worker then
  // waits on the lookup), as the user's Escape does.
  std::thread closer([&] {
    if (asked.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return;
    closed = std::chrono::steady_clock::now();
    ::PostMessage(main, WM_COMMAND, IDCANCEL, 0);
  });
  RunMain(
      [&](HWND dialog) {
        if (main) return;
        main = dialog;
        PostClick(dialog, IDC_INFO_UPDATE);
      },
      [](const BoxSeen&) { return IDOK; });
  const auto ended = std::chrono::steady_clock::now();
  closer.join();
  ASSERT_EQ(std::future_status::ready, asked.wait_for(std::chrono::seconds(0)));
  EXPECT_LT(ended - closed, std::chrono::seconds(4));
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(kResultNotUpdated, TheUpdateSettings().Result());
  ExpectVersion1();
}

}  // namespace

// The login context: password rules, lazily fetched customer fields, message
// boxes, restart, thread stop and tips.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include <sys/stat.h>

#include "../AppContext.h"
#include "../ConfigMgr.h"
#include "../LanguageMgr.h"
#include "../MsgNotifyMgr.h"
#include "../PeerMessages.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/foundation/ContextServices.h"
#include "context_fixture.h"
#include "support.h"
#include "wnd_fixture.h"

namespace {

// One password and the answers expected for it. The two sequence checks and the repeat check are
// run with a length of three, and `up3` stands for rising runs, `down3` for falling ones.
struct PasswordCase {
  const char* text;
  bool mix;
  bool up3;
  bool down3;
  bool repeat3;
};

TEST(AppContextPassword, RulesOverTable) {
  const PasswordCase cases[] = {
      // text        mix    asc3   desc3  rep3
      {"abc123", true, true, false, false},   {"ab1234", true, true, false, false},
      {"a1b2c3", true, false, false, false},  {"ab4321", true, false, true, false},
      {"12ab654", true, false, true, false},   // windows holding letters are skipped
      {"123456", false, true, false, false},   // all digits
      {"abcdef", false, false, false, false},  // all letters, letter runs never count
      {"ab 123", false, true, false, false},   // a space
      {"ab中12", false, false, false, false},  // a Chinese character
      {"aa1aa", true, false, false, false},   {"x111y", true, false, false, true},
      {"11", false, false, false, false},                                             // shorter than the run
      {"", false, false, false, false},       {"a1357b", true, false, false, false},  // steps of two are no sequence
  };
  // A window is three neighbouring characters. "ab4321" falls through 4-3-2, while "ab1234" rises
  // through 1-2-3; the windows that include a or b count for neither.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CAppContext::IsLetterDigitMix(c.text), c.mix);
    EXPECT_EQ(CAppContext::HasSequentialChars(c.text, true, 3), c.up3);
    EXPECT_EQ(CAppContext::HasSequentialChars(c.text, false, 3), c.down3);
    EXPECT_EQ(CAppContext::HasRepeatedChars(c.text, 3), c.repeat3);
  }
  // Only ASCII letters skip a window: other characters take part in sequences.
  EXPECT_TRUE(CAppContext::HasSequentialChars("a9:;b", true, 3));
  // Holding a letter and a digit is not enough for a mix: the ':' and ';' spoil it, just as the
  // space does in "ab 123".
  EXPECT_FALSE(CAppContext::IsLetterDigitMix("a9:;b"));
  // The six-long run used by the password forms.
  EXPECT_TRUE(CAppContext::HasSequentialChars("x123456", true, 6));
  // The digits before the y make a run of five only. The three windows of six are "x12345",
  // "12345y" and "2345y6", and each holds a letter, so none is tested as a sequence.
  EXPECT_FALSE(CAppContext::HasSequentialChars("x12345y6", true, 6));
  EXPECT_TRUE(CAppContext::HasSequentialChars("987654", false, 6));
  // High bytes compare as signed characters and never wrap into a sequence.
  EXPECT_FALSE(CAppContext::HasSequentialChars("\x7E\x7F\x80", true, 3));
}

// SetLoginInfo accepts this local type, so it works from the member names; a renamed field no
// longer fits. The defaults leave the account and member fields empty, which is what makes the
// customer query necessary in the next test.
struct FakeLogin {
  std::string user_id = "U1", acct_no, user_name = "张三", acct_type = "1", exch_date = "20261215",
              last_exch_date = "20261214", m_sys_stat = "3", branch_name = "B", branch_id = "B01", member_id,
              member_name;
  ArrayListMsg alm_take_man_list, alm_noread_bulletin_list;
  int no_affirm_rpt_num = 2;
  std::string need_change_pwd = "1";
};

TEST_F(AppContextTest, FailedCustomerQueryLeavesFieldEmptyAndIsRetried) {
  ctx.SetLoginInfo(FakeLogin());
  EXPECT_EQ(ctx.GetAcctNo(), "");
  // The second read has to ask again: an empty result is not remembered as an answer, hence two
  // queries for two reads.
  EXPECT_EQ(ctx.GetAcctNo(), "");
  EXPECT_EQ(ContextServicesRecorder::CustInfoQueries(), 2);
  EXPECT_EQ(ContextServicesRecorder::LastCustInfoUser(), "U1");

  CustInfoAnswer a;
  a.member_no = "M9";
  a.member_id = "MID";
  a.cust_abbr = "ZS";
  a.acct_no = "A77";
  a.cust_id = "C5";
  // Code 0 marks the answer as usable. The next getter makes the third query, and its answer
  // serves the getters after it.
  ContextServicesRecorder::SetCustInfoAnswer(0, a);
  EXPECT_EQ(ctx.GetCustId(), "C5");
  // One answer fills all five fields: no further queries.
  EXPECT_EQ(ctx.GetAcctNo(), "A77");
  EXPECT_EQ(ctx.GetCustAbbr(), "ZS");
  EXPECT_EQ(ctx.GetMemberId(), "MID");
  EXPECT_EQ(ctx.GetMemberNo(), "M9");
  EXPECT_EQ(ContextServicesRecorder::CustInfoQueries(), 3);

  // Asking for another user's short name sends a query of its own under that user's id and does
  // not use the fields kept for the logged-in user.
  EXPECT_EQ(ctx.GetCustAbbrOf("U2"), "ZS");
  EXPECT_EQ(ContextServicesRecorder::LastCustInfoUser(), "U2");
  // The answer still carries "ZS", but the code is not 0, so the text must be ignored. The name
  // found for U2 a moment ago must not come back either.
  ContextServicesRecorder::SetCustInfoAnswer(-2, a);
  EXPECT_EQ(ctx.GetCustAbbrOf("U2"), "");
}

TEST_F(AppContextTest, LoginAnswerAndOnceOnlyCertificate) {
  FakeLogin l;
  l.acct_no = "A1";
  l.member_id = "M7";
  l.member_name = "七号会员";
  ctx.SetLoginInfo(l);
  // The login's seat is the session's.
  EXPECT_EQ(ctx.GetSessionText(), "M7");
  EXPECT_EQ(ctx.GetLoginSeat(), "M7");
  EXPECT_EQ(ctx.GetLoginSeatName(), "七号会员");
  EXPECT_EQ(ctx.GetAcctNo(), "A1");  // present: no query
  EXPECT_EQ(ContextServicesRecorder::CustInfoQueries(), 0);
  EXPECT_EQ(ctx.GetUserName(), "张三");
  EXPECT_EQ(ctx.GetExchDate(), "20261215");
  EXPECT_EQ(ctx.GetLastExchDate(), "20261214");
  EXPECT_EQ(ctx.GetStoredText(), "3");
  EXPECT_EQ(ctx.GetNoAffirmRptNum(), 2);
  EXPECT_TRUE(ctx.IsPasswordChangeDue());

  // Type and number are each fixed by their first non-empty value, independently. The first call
  // sets type "1" and leaves the number open, the second can only add "N1", and the third changes
  // nothing.
  ctx.SetCertInfo("1", "");
  ctx.SetCertInfo("2", "N1");
  ctx.SetCertInfo("3", "N2");
  EXPECT_EQ(ctx.GetCertType(), "1");
  EXPECT_EQ(ctx.GetCertNum(), "N1");

  // Reset has to empty the certificate fields as well; as they keep their first value, the next
  // login could not replace them otherwise.
  ctx.Reset();
  EXPECT_EQ(ctx.GetUserId(), "");
  EXPECT_EQ(ctx.GetSessionText(), "");
  EXPECT_EQ(ctx.GetLoginSeat(), "");
  EXPECT_EQ(ctx.GetLoginSeatName(), "");
  EXPECT_EQ(ctx.GetCertType(), "");
  EXPECT_FALSE(ctx.IsPasswordChangeDue());
  // Only "1" asks for the change.
  for (const char* value : {"0", "", "2", "yes"}) {
    l.need_change_pwd = value;
    ctx.SetLoginInfo(l);
    EXPECT_FALSE(ctx.IsPasswordChangeDue()) << value;
  }
}

// One thread writes while the other reads the same strings. A reader must get one whole value,
// never a mixture of two dates.
TEST_F(AppContextTest, BroadcastSettersRaceWithReaders) {
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; i < 2000; ++i) {
      ctx.SetExchDate(i % 2 ? "20261215" : "20261216");
      ctx.SetStoredText(i % 2 ? "3" : "4");
    }
    // Set after the last write, so the reading loop overlaps the writing and is certain to end.
    stop = true;
  });
  while (!stop) {
    const std::string d = ctx.GetExchDate();
    // Empty is accepted because the reader may come before the first write.
    EXPECT_TRUE(d.empty() || d == "20261215" || d == "20261216");
  }
  // The thread uses `stop` and `ctx` by reference and must have ended before they go; destroying a
  // std::thread that is still joinable would terminate the program.
  writer.join();
}

// ---- message boxes ----

struct BoxLanguageCase {
  int language;
  const char* yes;
  const char* no;
};

TEST_F(AppContextTest, MessageBoxButtonsFollowLanguage) {
  const BoxLanguageCase cases[] = {{1, "Yes", "No"}, {0, "是", "否"}};
  // The configuration object is shared by the whole process, so the language is put back after the
  // loop.
  const int savedLanguage = CConfigMgr::Instance().GetLanguage();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    CConfigMgr::Instance().SetLanguage(c.language);
    MessageBoxStandIn::SetAnswer(IDNO);
    EXPECT_EQ(ctx.ShowMessageBox("继续吗？", "提示", nullptr, MB_YESNO), IDNO);
    EXPECT_EQ(MessageBoxStandIn::LastText(), "继续吗？");
    EXPECT_EQ(MessageBoxStandIn::LastCaption(), "提示");
    EXPECT_EQ(MessageBoxStandIn::LastType(), static_cast<UINT>(MB_YESNO));

    // The stand-in shows no window: the hook goes with the call, so a later
    // box (or any window activated later) keeps its own texts.
    std::string yes, no;
    // With the handler empty, MessageBoxA opens a real box, which the modal handler can look into.
    platform::test::SetMessageBoxHandler({});
    platform::test::SetModalHandler([&](HWND box) {
      yes = platform::test::Text(platform::test::FindControl(box, IDYES));
      EndDialog(box, IDYES);
    });
    // Called directly, not through the context: button texts left over from the call above would
    // show up here.
    MessageBoxA(nullptr, "q", "c", MB_YESNO);
    platform::test::SetModalHandler({});
    EXPECT_NE(yes, "Yes");
    EXPECT_NE(yes, "是");

    // A box shown as a window of its own gets the language's buttons.
    SetShellMessageBoxPresenter([](HWND owner, const char* text, const char* caption, UINT type) {
      return MessageBoxA(owner, text, caption, type);
    });
    platform::test::SetModalHandler([&](HWND box) {
      yes = platform::test::Text(platform::test::FindControl(box, IDYES));
      no = platform::test::Text(platform::test::FindControl(box, IDNO));
      EndDialog(box, IDYES);
    });
    EXPECT_EQ(ctx.ShowMessageBox("继续吗？", "提示", nullptr, MB_YESNO), IDYES);
    platform::test::SetModalHandler({});
    SetShellMessageBoxPresenter(nullptr);
    EXPECT_EQ(yes, c.yes);
    EXPECT_EQ(no, c.no);
  }
  CConfigMgr::Instance().SetLanguage(savedLanguage);
}

TEST_F(AppContextTest, ShowMessageUsesSystemTitleAndOwner) {
  RecordingWindows windows;
  HWND main = windows.Create();
  CWnd mainWnd;
  mainWnd.Attach(main);
  ctx.SetMainWnd(&mainWnd);

  ctx.ShowMessage("文本");
  EXPECT_EQ(MessageBoxStandIn::LastCaption(), CLanguageMgr::Instance().System.SystemTitle);
  EXPECT_EQ(MessageBoxStandIn::LastType(), static_cast<UINT>(MB_ICONEXCLAMATION | MB_OK));
  // Our own front window or the main window owns the box.
  EXPECT_TRUE(ctx.IsOwnProcessWnd(MessageBoxStandIn::LastOwner()));

  // A window passed by the caller is the owner itself, in place of the one the context would pick.
  HWND other = windows.Create();
  CWnd otherWnd;
  otherWnd.Attach(other);
  ctx.ShowMessage("文本", &otherWnd);
  EXPECT_EQ(MessageBoxStandIn::LastOwner(), other);

  // Without a main window, sending and posting both return 0. Clearing the pointer also matters
  // for the end of the test, since `mainWnd` lives on the stack.
  ctx.SetMainWnd(nullptr);
  EXPECT_EQ(ctx.SendMainWndMsg(WM_USER + 5, 0, 0), 0);
  EXPECT_EQ(ctx.PostMainWndMsg(WM_USER + 5, 0, 0), 0);
  EXPECT_FALSE(ctx.IsOwnProcessWnd(nullptr));
  // The wrappers give up their handles before the windows are destroyed, so they are not left
  // holding dead ones.
  otherWnd.Detach();
  mainWnd.Detach();
  DestroyWindow(other);
  DestroyWindow(main);
}

// ---- restart ----

TEST_F(AppContextTest, RestartStartsProgramWithLinkArguments) {
  TempDir dir;
  CConfigMgr::Instance().BuildPaths(dir.Path());
  std::string path, args;
  ctx.GetRestartCommand(path, args);
  EXPECT_EQ(path.substr(0, dir.Path().size()), dir.Path());
  EXPECT_EQ(path.substr(path.size() - 4), ".exe");
  EXPECT_EQ(args, "");

  // A stand-in program that records its arguments.
  const std::string out = dir / "args.txt";
  // The file is a shell script in spite of its .exe ending. It writes its arguments to a file,
  // where the test can see what the new process really received.
  WriteFileBytes(path, "#!/bin/sh\necho \"$*\" > '" + out + "'\n");
  // The script needs the execute permission to be started.
  chmod(path.c_str(), 0700);

  const intptr_t saved = CCopyDataSender::Instance().GetTargetWnd();
  CCopyDataSender::Instance().SetTargetWnd(123456);
  ctx.SetStartMode(4);
  ctx.GetRestartCommand(path, args);
  // Start mode first, then the target window as a decimal number, separated by a space.
  EXPECT_EQ(args, "4 123456");
  ASSERT_TRUE(ctx.Restart());
  // The new program runs in its own process, so its output may come later than the return of
  // Restart. The loop waits up to 200 times 10 ms, about two seconds.
  for (int i = 0; i < 200 && ReadFileBytes(out).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ReadFileBytes(out), "4 123456\n");
  CCopyDataSender::Instance().SetTargetWnd(saved);
  EXPECT_EQ(MessageBoxStandIn::Count(), 0);
}

TEST_F(AppContextTest, FailedRestartSaysSo) {
  TempDir dir;
  // This directory is never created, so there is no program to start.
  CConfigMgr::Instance().BuildPaths(dir / "missing/");
  std::string path, args;
  ctx.GetRestartCommand(path, args);
  EXPECT_FALSE(ctx.Restart());
  ASSERT_EQ(MessageBoxStandIn::Count(), 1);
  const std::string text = MessageBoxStandIn::LastText();
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test; the error number that follows depends on the system.
  EXPECT_EQ(text.rfind("重启失败[" + path + "][", 0), 0u) << text;
  // The number in the last brackets must not be 0: the error has to be picked up before another
  // call clears it.
  EXPECT_NE(text, "重启失败[" + path + "][0]");
}

// ---- dialogs and threads ----

TEST_F(AppContextTest, StopThreadsEndsEachInOrder) {
  ctx.StopThreads();
  const std::vector<std::string> expected = {"simorder", "simreceiver", "worker", "delayreq"};
  EXPECT_EQ(ContextServicesRecorder::EndedThreads(), expected);
}

TEST_F(AppContextTest, FeedbackSoundQueuesPlayAction) {
  // An empty file name counts as success but must not queue an action.
  EXPECT_TRUE(ctx.PlayFeedbackSound(""));
  EXPECT_TRUE(ContextServicesRecorder::QueuedActions().empty());
  EXPECT_TRUE(ctx.PlayFeedbackSound("ding.wav"));
  const auto actions = ContextServicesRecorder::QueuedActions();
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].kind, 3);
  ASSERT_EQ(actions[0].flags.size(), 1u);
  // The sound's file name travels as the key of the action's flags.
  EXPECT_EQ(actions[0].flags.begin()->first, "ding.wav");
}

TEST_F(AppContextTest, PromptNotifiesGroupAndPopsUpOnMainWindow) {
  RecordingWindows windows;
  RecordingWindows::Clear();
  HWND listener = windows.Create();
  HWND main = windows.Create();
  CMsgNotifyMgr::Instance().Register(48, listener);
  CWnd mainWnd;
  mainWnd.Attach(main);
  ctx.SetMainWnd(&mainWnd);

  // `popup` is left at its default here: the tip is announced to the group but does not reach the
  // main window.
  PromptMsg quiet;
  quiet.title = "t";
  EXPECT_TRUE(ctx.AddPrompt(quiet));
  PromptMsg loud;
  loud.popup = 1;
  EXPECT_TRUE(ctx.AddPrompt(loud));
  // Lets queued window messages arrive before the log is read.
  platform::test::Pump();

  std::vector<WPARAM> notified, popped;
  for (const auto& r : RecordingWindows::Log()) {
    if (r.hwnd == listener && r.msg == 3113) notified.push_back(r.wParam);
    if (r.hwnd == main && r.msg == 3048) popped.push_back(r.wParam);
  }
  ASSERT_EQ(notified.size(), 2u);
  EXPECT_EQ(notified[1], notified[0] + 1);  // the store numbers the tips
  ASSERT_EQ(popped.size(), 1u);
  // The pop-up message carries the number of the second tip. If the tips were numbered 5 and 6,
  // the listener would get 5 and 6 and the main window only 6.
  EXPECT_EQ(popped[0], notified[1]);

  // The notifier outlives the test, so the listener is taken out before its window is destroyed.
  CMsgNotifyMgr::Instance().Unregister(48, listener);
  ctx.SetMainWnd(nullptr);
  mainWnd.Detach();
  DestroyWindow(listener);
  DestroyWindow(main);
}

}  // namespace

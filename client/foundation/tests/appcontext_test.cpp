// The login context: password rules, lazily fetched customer fields, message
// boxes, restart, seat switch, busy dialog, thread stop and tips.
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
#include "client/shell/ShellDialogs.h"
#include "client/foundation/ContextServices.h"
#include "support.h"
#include "wnd_fixture.h"

namespace {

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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CAppContext::IsLetterDigitMix(c.text), c.mix);
    EXPECT_EQ(CAppContext::HasSequentialChars(c.text, true, 3), c.up3);
    EXPECT_EQ(CAppContext::HasSequentialChars(c.text, false, 3), c.down3);
    EXPECT_EQ(CAppContext::HasRepeatedChars(c.text, 3), c.repeat3);
  }
  // Only ASCII letters skip a window: other characters take part in sequences.
  EXPECT_TRUE(CAppContext::HasSequentialChars("a9:;b", true, 3));
  EXPECT_FALSE(CAppContext::IsLetterDigitMix("a9:;b"));
  // The six-long run used by the password forms.
  EXPECT_TRUE(CAppContext::HasSequentialChars("x123456", true, 6));
  EXPECT_FALSE(CAppContext::HasSequentialChars("x12345y6", true, 6));
  EXPECT_TRUE(CAppContext::HasSequentialChars("987654", false, 6));
  // High bytes compare as signed characters and never wrap into a sequence.
  EXPECT_FALSE(CAppContext::HasSequentialChars("\x7E\x7F\x80", true, 3));
}

class AppContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ContextServicesRecorder::Reset();
    MessageBoxStandIn::Reset();
    SeatDlgStandIn::Reset();
    ctx.SetStartMode(1);
  }
  CAppContext ctx;
};

struct FakeLogin {
  std::string user_id = "U1", acct_no, user_name = "张三", acct_type = "1", exch_date = "20261215",
              last_exch_date = "20261214", m_sys_stat = "3", branch_name = "B", branch_id = "B01";
  ArrayListMsg alm_take_man_list, alm_noread_bulletin_list;
  int no_affirm_rpt_num = 2;
};

TEST_F(AppContextTest, FailedCustomerQueryLeavesFieldEmptyAndIsRetried) {
  ctx.SetLoginInfo(FakeLogin());
  EXPECT_EQ(ctx.GetAcctNo(), "");
  EXPECT_EQ(ctx.GetAcctNo(), "");
  EXPECT_EQ(ContextServicesRecorder::CustInfoQueries(), 2);
  EXPECT_EQ(ContextServicesRecorder::LastCustInfoUser(), "U1");

  CustInfoAnswer a;
  a.member_no = "M9";
  a.member_id = "MID";
  a.cust_abbr = "ZS";
  a.acct_no = "A77";
  a.cust_id = "C5";
  ContextServicesRecorder::SetCustInfoAnswer(0, a);
  EXPECT_EQ(ctx.GetCustId(), "C5");
  // One answer fills all five fields: no further queries.
  EXPECT_EQ(ctx.GetAcctNo(), "A77");
  EXPECT_EQ(ctx.GetCustAbbr(), "ZS");
  EXPECT_EQ(ctx.GetMemberId(), "MID");
  EXPECT_EQ(ctx.GetMemberNo(), "M9");
  EXPECT_EQ(ContextServicesRecorder::CustInfoQueries(), 3);

  EXPECT_EQ(ctx.GetCustAbbrOf("U2"), "ZS");
  EXPECT_EQ(ContextServicesRecorder::LastCustInfoUser(), "U2");
  ContextServicesRecorder::SetCustInfoAnswer(-2, a);
  EXPECT_EQ(ctx.GetCustAbbrOf("U2"), "");
}

TEST_F(AppContextTest, LoginAnswerAndOnceOnlyCertificate) {
  FakeLogin l;
  l.acct_no = "A1";
  ctx.SetLoginInfo(l);
  EXPECT_EQ(ctx.GetAcctNo(), "A1");  // present: no query
  EXPECT_EQ(ContextServicesRecorder::CustInfoQueries(), 0);
  EXPECT_EQ(ctx.GetUserName(), "张三");
  EXPECT_EQ(ctx.GetExchDate(), "20261215");
  EXPECT_EQ(ctx.GetLastExchDate(), "20261214");
  EXPECT_EQ(ctx.GetStoredText(), "3");
  EXPECT_EQ(ctx.GetNoAffirmRptNum(), 2);

  ctx.SetCertInfo("1", "");
  ctx.SetCertInfo("2", "N1");
  ctx.SetCertInfo("3", "N2");
  EXPECT_EQ(ctx.GetCertType(), "1");
  EXPECT_EQ(ctx.GetCertNum(), "N1");

  ctx.Reset();
  EXPECT_EQ(ctx.GetUserId(), "");
  EXPECT_EQ(ctx.GetCertType(), "");
}

TEST_F(AppContextTest, BroadcastSettersRaceWithReaders) {
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; i < 2000; ++i) {
      ctx.SetExchDate(i % 2 ? "20261215" : "20261216");
      ctx.SetStoredText(i % 2 ? "3" : "4");
    }
    stop = true;
  });
  while (!stop) {
    const std::string d = ctx.GetExchDate();
    EXPECT_TRUE(d.empty() || d == "20261215" || d == "20261216");
  }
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
    platform::test::SetMessageBoxHandler({});
    platform::test::SetModalHandler([&](HWND box) {
      yes = platform::test::Text(platform::test::FindControl(box, IDYES));
      EndDialog(box, IDYES);
    });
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

  HWND other = windows.Create();
  CWnd otherWnd;
  otherWnd.Attach(other);
  ctx.ShowMessage("文本", &otherWnd);
  EXPECT_EQ(MessageBoxStandIn::LastOwner(), other);

  ctx.SetMainWnd(nullptr);
  EXPECT_EQ(ctx.SendMainWndMsg(WM_USER + 5, 0, 0), 0);
  EXPECT_EQ(ctx.PostMainWndMsg(WM_USER + 5, 0, 0), 0);
  EXPECT_FALSE(ctx.IsOwnProcessWnd(nullptr));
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
  WriteFileBytes(path, "#!/bin/sh\necho \"$*\" > '" + out + "'\n");
  chmod(path.c_str(), 0700);

  const intptr_t saved = CCopyDataSender::Instance().GetTargetWnd();
  CCopyDataSender::Instance().SetTargetWnd(123456);
  ctx.SetStartMode(4);
  ctx.GetRestartCommand(path, args);
  EXPECT_EQ(args, "4 123456");
  ASSERT_TRUE(ctx.Restart());
  for (int i = 0; i < 200 && ReadFileBytes(out).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ReadFileBytes(out), "4 123456\n");
  CCopyDataSender::Instance().SetTargetWnd(saved);
  EXPECT_EQ(MessageBoxStandIn::Count(), 0);
}

TEST_F(AppContextTest, FailedRestartSaysSo) {
  TempDir dir;
  CConfigMgr::Instance().BuildPaths(dir / "missing/");
  std::string path, args;
  ctx.GetRestartCommand(path, args);
  EXPECT_FALSE(ctx.Restart());
  ASSERT_EQ(MessageBoxStandIn::Count(), 1);
  const std::string text = MessageBoxStandIn::LastText();
  EXPECT_EQ(text.rfind("重启失败[" + path + "][", 0), 0u) << text;
  EXPECT_NE(text, "重启失败[" + path + "][0]");
}

// ---- dialogs and threads ----

TEST_F(AppContextTest, SeatSwitchKeepsSeatOnlyOnOk) {
  SeatDlgStandIn::SetAnswer(IDOK, "S01");
  EXPECT_EQ(ctx.SwitchSeat("p"), IDOK);
  EXPECT_EQ(SeatDlgStandIn::LastParam(), "p");
  EXPECT_EQ(ctx.GetSessionText(), "S01");
  SeatDlgStandIn::SetAnswer(IDCANCEL, "S02");
  EXPECT_EQ(ctx.SwitchSeat("p"), IDCANCEL);
  EXPECT_EQ(ctx.GetSessionText(), "S01");
}

TEST_F(AppContextTest, BusyDialogIsSingleAndEndsByOkCancelOrTime) {
  auto shown = std::async(std::launch::async, [&] { return ctx.ShowBusyDialog(10000); });
  while (!ctx.IsBusy()) std::this_thread::yield();
  EXPECT_FALSE(ctx.ShowBusyDialog(10000));  // one at a time
  // Wait until the dialog is up, then end it with OK.
  for (int i = 0; i < 500 && shown.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready; ++i) {
    ctx.CloseBusyDialog(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(shown.get());
  EXPECT_FALSE(ctx.IsBusy());

  // Its time passes: it ends itself with Cancel.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(ctx.ShowBusyDialog(50));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
  EXPECT_FALSE(ctx.IsBusy());

  // Closing when nothing shows just clears the flag.
  ctx.CloseBusyDialog(false);
  EXPECT_FALSE(ctx.IsBusy());
}

TEST_F(AppContextTest, StopThreadsEndsEachInOrder) {
  ctx.StopThreads();
  const std::vector<std::string> expected = {"simorder", "simreceiver", "worker", "delayreq"};
  EXPECT_EQ(ContextServicesRecorder::EndedThreads(), expected);
}

TEST_F(AppContextTest, FeedbackSoundQueuesPlayAction) {
  EXPECT_TRUE(ctx.PlayFeedbackSound(""));
  EXPECT_TRUE(ContextServicesRecorder::QueuedActions().empty());
  EXPECT_TRUE(ctx.PlayFeedbackSound("ding.wav"));
  const auto actions = ContextServicesRecorder::QueuedActions();
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].kind, 3);
  ASSERT_EQ(actions[0].flags.size(), 1u);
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

  PromptMsg quiet;
  quiet.title = "t";
  EXPECT_TRUE(ctx.AddPrompt(quiet));
  PromptMsg loud;
  loud.popup = 1;
  EXPECT_TRUE(ctx.AddPrompt(loud));
  platform::test::Pump();

  std::vector<WPARAM> notified, popped;
  for (const auto& r : RecordingWindows::Log()) {
    if (r.hwnd == listener && r.msg == 3113) notified.push_back(r.wParam);
    if (r.hwnd == main && r.msg == 3048) popped.push_back(r.wParam);
  }
  ASSERT_EQ(notified.size(), 2u);
  EXPECT_EQ(notified[1], notified[0] + 1);  // the store numbers the tips
  ASSERT_EQ(popped.size(), 1u);
  EXPECT_EQ(popped[0], notified[1]);

  CMsgNotifyMgr::Instance().Unregister(48, listener);
  ctx.SetMainWnd(nullptr);
  mainWnd.Detach();
  DestroyWindow(listener);
  DestroyWindow(main);
}

}  // namespace

#include "client/business/InstMgr.h"
#include "client/business/QuoteCache.h"
#include "client/business/SystemParamMgr.h"
#include "client/trade/CommHandler.h"

// The customer's list (from the Setting folder of a program folder of the
// test's own) comes first, without repeats, then the table's instruments of
// the kind that the list does not hold, in id order.
TEST_F(AppContextTest, MergedInstrumentListKeepsListOrderThenAddsTheTable) {
  TempDir dir;
  CConfigMgr& config = CConfigMgr::Instance();
  const std::string programFolder = config.GetInstallDir();
  config.BuildPaths(dir.Path());
  WriteFileBytes(dir / "Setting/SGEOptional.ini",
                 "[Info]\nAllColumnIDs=MlAu(T+D)∧MlAg(T+D)∧MlmAu(T+D)∧MlOff(T+D)∧MlNone\n"
                 "UserColumnIndexs=0∧1∧0∧2∧3∧4\n");
  AddTableInst("MlAg(T+D)", 1, 1);
  AddTableInst("MlAu(T+D)", 1, 0.01);
  AddTableInst("MlmAu(T+D)", 1, 0.05);
  AddTableInst("MlOff(T+D)", 1, 0.01, false);  // inactive: never in the list
  AddTableInst("MlAu(T+N1)", 1, 0.01);
  AddTableInst("MlAu99.99", 0, 0.01);  // another kind
  AddTableInst("MlAu(T+N2)", 1, 0.01);
  CInstListMgr::Instance().Reload();
  std::vector<std::string> out;
  ctx.MergeInstLists(out, 1, 1, "ml");
  EXPECT_EQ(out, (std::vector<std::string>{"MlAu(T+D)", "MlAg(T+D)", "MlmAu(T+D)", "MlAu(T+N1)", "MlAu(T+N2)",
                                           "MlOff(T+D)"}));
  // Nothing matches the filter: nothing merged.
  out.clear();
  ctx.MergeInstLists(out, 1, 1, "no-such-inst");
  EXPECT_TRUE(out.empty());
  config.BuildPaths(programFolder);
  CInstListMgr::Instance().Reload();
}

namespace {
// The system parameters the simulated server answers (9030), by id; any
// other id is refused.
std::map<std::string, std::string> g_serverParams;

int AnswerSystemParams(CRspPacket& reply, CReqPacket& request, const std::string& code) {
  const auto it = g_serverParams.find(request.GetFieldValue("para_id"));
  if (code != "9030" || it == g_serverParams.end()) {
    reply.SetRspCode("HJ9999");
    return 0;
  }
  reply.SetRspCode("00000000");
  reply.SetField("htm_para_info", "para_id｜para_value｜∧" + it->first + "ˇ" + it->second + "ˇ｜∧");
  return 0;
}
}  // namespace

TEST_F(AppContextTest, DeferredDeliveryTestPriceByBaseAndRate) {
  struct Case {
    const char* base;  // nullptr: the parameter is not cached
    const char* rate;
    double average, lastClose, lastSettle;
    double test, delivery;
  } cases[] = {
      {nullptr, nullptr, 0, 300, 310, 1.07 * 310, 1.07 * 310},  // lastSettle and 0.07 by default
      {"average", "0.1", 305, 300, 310, 1.1 * 305, 305},        // a non-zero average is the price
      {"lastClose", "0", 0, 300, 310, 300, 300},
      {"lastSettle", "0.05", 0, 300, 0, 1.05 * 300, 1.05 * 300},  // zero settlement: the last close
      {"average", "0.05", 0, 0, 310, 0, 0},                       // zero and zero
      {"other", "0.05", 0, 300, 310, 1.05 * 310, 1.05 * 310},     // any other base: settlement
  };
  // The parameters come from the server through the simulation path.
  CConfigMgr::Instance().SetSimulationMode(true);
  CCommHandler::Instance().SetSimulator(AnswerSystemParams);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base ? c.base : "(default)");
    CSystemParamMgr::Instance().Clear();
    g_serverParams.clear();
    if (c.base) {
      g_serverParams["DeferDeliveryTestPriceBasePrice"] = c.base;
      g_serverParams["DeferDeliveryTestPriceUpRate"] = c.rate;
    }
    QuoteRecord q;
    q.key = InstKey("Au(T+D)");
    q.SetField(QuoteRecord::kAverage, c.average);
    q.SetField(QuoteRecord::kLastClose, c.lastClose);
    q.SetField(QuoteRecord::kLastSettle, c.lastSettle);
    CQuoteCache::Instance().UpdateQuote(q);
    EXPECT_NEAR(ctx.CalcDeferDeliveryTestPrice("Au(T+D)"), c.test, 1e-9);
    EXPECT_NEAR(ctx.GetDeferDeliveryPrice("Au(T+D)"), c.delivery, 1e-9);
  }
  // An instrument without a quote has no price.
  EXPECT_EQ(ctx.GetDeferDeliveryPrice("Ag(T+D)"), 0);
  CSystemParamMgr::Instance().Clear();
  CCommHandler::Instance().SetSimulator(nullptr);
  CConfigMgr::Instance().SetSimulationMode(false);
}

// The communication status window, headless, fed by real sessions.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/idtable.h"
#include "quotecomm/CommApp.h"
#include "quotecomm/CommSupport.h"
#include "quotecomm/CommStatusWindow.h"
#include "quotecomm/Communication.h"
#include "quotecomm/ControlColours.h"
#include "platform/user_test.h"
#include "quotecomm/QuoteComm.h"
#include "quotecomm/tests/support.h"

using namespace quotetest;
using quotecomm::CDlgCommStatus;

namespace {

// Site flags that Open() uses by default; a test that needs more combines them with this value.
constexpr uint16_t StatusSiteCredentials = 0x0800;

// Members are built in the order profile, host, server and destroyed in reverse. TearDown runs
// before that, so the status window closes while the sessions and the host window it may refer to
// still exist.
struct Status : ::testing::Test {
  Profile profile;
  Host host;
  QuoteServer server;
  // Slot 0 holds the session, slot 1 the id of the test-packet flag and slot 2 the id of the
  // parent window. The count in the request says how many slots are valid.
  uint32_t list[3] = {0, 0, 0};
  void SetUp() override { ASSERT_TRUE(server.Start()); }
  void TearDown() override { quotecomm::CloseStatusWindow(); }
  // Failures are reported with EXPECT because gtest's fatal assertions need a function returning
  // void. The handle is returned by value since the next connect writes its own handle into the
  // host's slot.
  uint32_t Open(uint16_t flags = StatusSiteCredentials) {
    auto site = host.Site(server.Port(), flags);
    EXPECT_EQ(QelConnect(&site), 1);
    uint32_t session = host.Session();
    EXPECT_TRUE(host.PumpUntil([&] { return QelGetConnectStatus(session, 0) == 3; }));
    return session;
  }
  // Passes two slots, so no parent window is named. The result belongs to the library and is null
  // when no window was opened.
  CDlgCommStatus* Show(uint32_t session) {
    list[0] = session;
    DuplexaStatusRequest request{0, platform::IdOf(list), 2};
    EXPECT_EQ(QelSetCommOptions(0, 0, reinterpret_cast<intptr_t>(&request), 5, 0), 1);
    return quotecomm::StatusWindow();
  }
  bool Logged(CDlgCommStatus* w, const std::string& part) {
    for (auto& line : w->LogLines())
      if (line.text.find(part) != std::string::npos) return true;
    return false;
  }
  // A failed ASSERT here returns from Send only; the test itself goes on to its next statement.
  void Send(uint32_t session, const Bytes& r) {
    ASSERT_EQ(QelSendData(session, r.data(), static_cast<int>(r.size())), 1);
  }
};

TEST_F(Status, CountsACompleteAnswerOnceAndNamesItsType) {
  uint32_t session = Open();
  CDlgCommStatus* w = Show(session);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Label(CDlgCommStatus::LabelServer), "所有服务器");
  size_t before = host.Answers().size();
  Send(session, Request(0x0301, "AG9999", 0));  // the answer: 208 + 241 x 8 bytes, then packed
  ASSERT_TRUE(host.PumpUntil([&] { return host.Answers().size() > before; }));
  // The packed length depends on the compression, so the expected byte count comes from the notice
  // itself, not from the 2136 bytes (208 + 241 x 8) before packing.
  int total = 0;
  for (auto& n : host.notices)
    if (n.record.kind == 32 && n.record.status == 4) total = n.record.total;
  EXPECT_EQ(w->Label(CDlgCommStatus::LabelAnswers), "1");
  EXPECT_EQ(w->Label(CDlgCommStatus::LabelBytesReceived), std::to_string(total) + " B");
  EXPECT_EQ(w->Label(CDlgCommStatus::LabelRequests), "1");
  EXPECT_TRUE(Logged(w, "发送开始\t(0)(0x301) \"分时走势\"")) << (w->LogLines().empty() ? "" : w->LogLines()[0].text);
  // One packet gives one log entry: the packed wrapper on the first line, the answer found inside
  // it on an indented second line. That is why the answer count above is 1 and not 2.
  EXPECT_TRUE(Logged(w, "接收完成\t(0)\"压缩数据包\"\r\n\t\t\t(0)(0x301) \"分时走势\""));
}

TEST_F(Status, ANewMarkerOverALeftBufferIsNoAnswerAndACancelledReceiveIsLogged) {
  uint32_t session = Open();
  CDlgCommStatus* w = Show(session);
  // Each answer must be complete before the next request goes out, so that the second one starts
  // while the first one's buffer is still there.
  for (size_t n = 1; n <= 2; ++n) {
    Send(session, Request(0x0400));
    ASSERT_TRUE(host.PumpUntil([&] { return host.Answers().size() == n; }));
  }
  // Checks that the case really occurred; without this notice the two expectations below would
  // pass without testing anything.
  ASSERT_GT(host.Count(32, 16), 0) << "the second answer's marker found the first one's buffer";
  EXPECT_EQ(w->Label(CDlgCommStatus::LabelAnswers), "2");
  EXPECT_FALSE(Logged(w, "接收取消")) << "a report without bytes shows nothing";

  // a receive cancelled with bytes in hand
  Bytes part = Request(0x0400);
  // The report is built by hand and given straight to the window. The request is 28 bytes long (20
  // of head, 8 of payload), so total is 28; with 12 done, the log line must show 28 and then 12.
  quotepackets::CommNotifyData r{};
  r.size = 36;
  r.session = session;
  r.kind = quotepackets::NotifyReceive;
  r.status = quotepackets::StatusNewMarker;
  r.total = 28;
  r.done = 12;
  r.data = platform::IdOf(part.data());
  w->OnCommNotify(host.Window(), &r);
  // The id stands for the vector's address and has to be given up before the vector goes out of
  // scope.
  platform::ReleaseId(part.data());
  EXPECT_TRUE(Logged(w, "接收取消\t28\t12。\r\n"));
}

TEST_F(Status, PushesOnlyResetTheirAge) {
  uint32_t session = Open(StatusSiteCredentials | 0x4000);  // packed pushes arrive inflated
  CDlgCommStatus* w = Show(session);
  // OnTimer is called directly, so the ages follow the calls and not the clock. Two ticks show 1
  // s, as the first tick after a reset shows 0 s. After the push, one more tick gives the index
  // bar 0 s, while the real-time age, not reset, has had three ticks and shows 2 s.
  w->OnTimer();
  w->OnTimer();
  EXPECT_EQ(w->Label(CDlgCommStatus::AgeIndexBar), "1 s");
  Send(session, Request(0x0A02, "AU9999"));
  // The host records these packets as complete answers too, yet the window's own answer count has
  // to stay 0.
  ASSERT_TRUE(host.PumpUntil([&] { return host.Answers().size() >= 3; }));
  for (auto& line : w->LogLines()) EXPECT_EQ(line.text.find("接收"), std::string::npos) << line.text;
  EXPECT_EQ(w->Label(CDlgCommStatus::LabelAnswers), "0");
  w->OnTimer();
  EXPECT_EQ(w->Label(CDlgCommStatus::AgeIndexBar), "0 s");
  EXPECT_EQ(w->Label(CDlgCommStatus::AgeRealTime), "2 s");
}

TEST_F(Status, StopReceivingShowsNothingAndMonitoringHidesOtherSessions) {
  uint32_t first = Open();
  CDlgCommStatus* w = Show(first);
  // Set before the second connect, so that connection's events are held back as well as the packet
  // of the first session.
  w->SetOption(CDlgCommStatus::CheckStopReceiving, true);
  auto site = host.Site(server.Port(), StatusSiteCredentials);
  ASSERT_EQ(QelConnect(&site), 1);
  uint32_t second = host.Session();
  ASSERT_TRUE(host.PumpUntil([&] { return QelGetConnectStatus(second, 0) == 3; }));
  Send(first, Request(0x0400));
  ASSERT_TRUE(host.PumpUntil([&] { return !host.Answers().empty(); }));
  EXPECT_TRUE(w->LogLines().empty()) << "neither events nor packets";
  w->SetOption(CDlgCommStatus::CheckStopReceiving, false);

  auto menu = w->ServerMenu();
  // One entry for all servers, then one for each of the two sessions.
  ASSERT_EQ(menu.size(), 3u);
  EXPECT_EQ(menu[0].first, "所有服务器");
  w->ChooseServer(second);
  EXPECT_EQ(w->Label(CDlgCommStatus::LabelServer), "127.0.0.1:" + std::to_string(server.Port()));
  size_t answers = host.Answers().size();
  Send(first, Request(0x0400));
  ASSERT_TRUE(host.PumpUntil([&] { return host.Answers().size() > answers; }));
  // The first 0x0400 request went out while receiving was stopped and left no line, so a match
  // here could only come from the one sent after the second session was chosen.
  EXPECT_FALSE(Logged(w, "盘后分析")) << "lines of the first session are hidden";
  QelDisconnect(first);
  ASSERT_TRUE(host.WaitFor(8));
  EXPECT_TRUE(Logged(w, "连接断开(127.0.0.1 : ")) << "its connection events still show";
}

TEST_F(Status, DescriptionsReadNoFurtherThanThePacket) {
  uint32_t session = Open();
  CDlgCommStatus* w = Show(session);
  // a composite whose second member runs past the end of the packet
  auto container = quotepackets::BuildContainer({Request(0x0301), Request(0x0400)});
  // Both members are 28 bytes long. Cutting one byte leaves the container's own count at 2 but the
  // second member incomplete, so the text gives the count 2 and lists only member 01.
  container.resize(container.size() - 1);
  std::string text = w->DescribePacket(container.data(), static_cast<int>(container.size()), host.Window(), true);
  EXPECT_NE(text.find("子请求个数:2"), std::string::npos);
  EXPECT_NE(text.find("01.(0)(0x301)"), std::string::npos);
  EXPECT_EQ(text.find("02."), std::string::npos);
  // a received test packet: the receive time goes into a copy, never into the packet
  Bytes test(48, 0);
  // The type is stored low byte first, so these two bytes make 0x0904.
  test[0] = 0x04;
  test[1] = 0x09;
  Bytes before = test;
  w->DescribePacket(test.data(), static_cast<int>(test.size()), host.Window(), false);
  EXPECT_EQ(test, before);
  // The temporary packet lives until the end of the full expression, so its data pointer stays
  // valid throughout the call.
  EXPECT_EQ(w->DescribePacket(Request(0x7777).data(), 28, host.Window(), true), "(0)(0x7777) \"未知\"");
}

TEST_F(Status, TraceLevelZeroClosesTheWindow) {
  uint32_t session = Open();
  ASSERT_NE(Show(session), nullptr);
  EXPECT_EQ(QelSetCommOptions(0, 0, session, 0, 0), 1);
  EXPECT_EQ(quotecomm::StatusWindow(), nullptr);
}

// The status window takes the host's send-test-packets flag as its value
// (the check box writes into it) and, in a host without a main window, the
// window the host names as its parent.
TEST_F(Status, TheValueIsTheHostsTestPacketFlagAndTheHostsWindowIsTheParent) {
  uint32_t session = Open();
  int flag = 0;
  list[0] = session;
  list[1] = platform::IdOf(&flag);
  list[2] = platform::IdOf(host.Window());
  DuplexaStatusRequest request{0, platform::IdOf(list), 3};
  ASSERT_EQ(QelSetCommOptions(0, 0, reinterpret_cast<intptr_t>(&request), 5, 0), 1);
  CDlgCommStatus* w = quotecomm::StatusWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(GetParent(w->Window()), host.Window());
  HWND check = GetDlgItem(w->Window(), CDlgCommStatus::CheckTestPackets);
  EXPECT_TRUE(IsWindowEnabled(check));
  EXPECT_EQ(IsDlgButtonChecked(w->Window(), CDlgCommStatus::CheckTestPackets), BST_UNCHECKED);
  SendMessage(check, BM_CLICK, 0, 0);
  EXPECT_EQ(flag, 1);
  SendMessage(check, BM_CLICK, 0, 0);
  EXPECT_EQ(flag, 0);
  // The check box writes through the flag's id, so the window is closed before the ids of the flag
  // and the parent are released.
  quotecomm::CloseStatusWindow();
  platform::ReleaseId(&flag);
  platform::ReleaseId(host.Window());

  list[1] = 0;
  // Slot 2 still holds the old window id; only the count of 2 keeps it from being used. With slot
  // 1 zero there is no flag to write, so the check box is disabled.
  DuplexaStatusRequest two{0, platform::IdOf(list), 2};
  ASSERT_EQ(QelSetCommOptions(0, 0, reinterpret_cast<intptr_t>(&two), 5, 0), 1);
  w = quotecomm::StatusWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(GetParent(w->Window()), nullptr) << "two values name no window";
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w->Window(), CDlgCommStatus::CheckTestPackets)));
}

// A session request for a handle that is not live is ignored but answered;
// one without a handle is no request.
TEST_F(Status, TraceRequestsForHandlesThatAreNotLiveAreIgnored) {
  EXPECT_EQ(QelSetCommOptions(0, 0, 0x7FFFFFF0, 2, 0), 1);
  EXPECT_EQ(QelSetCommOptions(0, 0, 0, 2, 0), 0);
  EXPECT_EQ(quotecomm::StatusWindow(), nullptr);
}

// Flag 4 reads the common site record again from the profile and clears the
// last error; the call answers 0.
TEST(CommOptions, FlagFourReloadsTheCommonSiteRecord) {
  Profile profile;
  // The record read here says "use a proxy": the library's record goes back
  // as it was, so that later tests of the program connect directly.
  struct KeepCommonRecord {
    uint8_t saved[quotecomm::CommonSiteRecordSize];
    KeepCommonRecord() { memcpy(saved, quotecomm::Settings().common, sizeof saved); }
    // Being a destructor, this also restores the record when an ASSERT leaves the test early.
    ~KeepCommonRecord() { memcpy(quotecomm::Settings().common, saved, sizeof saved); }
  } keep;
  uint8_t before = quotecomm::Settings().common[quotecomm::CommonUseProxy];
  EXPECT_EQ(before, 0);
  uint8_t common[quotecomm::CommonSiteRecordSize] = {0};
  int32_t migrated = 1;
  // Offset 1341 is not aligned for an int32, so the value is copied in bytewise.
  memcpy(common + 1341, &migrated, 4);
  common[quotecomm::CommonUseProxy] = 1;
  ASSERT_TRUE(quotecomm::WriteIniBinary("站点公共信息", "站点公共信息", common, sizeof common, profile.Path().c_str()));
  EXPECT_EQ(quotecomm::Settings().common[quotecomm::CommonUseProxy], 0) << "nothing is read until asked";
  // The failing send comes before the reload, so that the empty last error checked below follows a
  // failure.
  EXPECT_EQ(QelSendData(0x7FFFFFF0, common, 28), 0);
  int options = 0;
  EXPECT_EQ(QelSetCommOptions(reinterpret_cast<intptr_t>(&options), 0, 0, 4, 0), 0);
  EXPECT_EQ(quotecomm::Settings().common[quotecomm::CommonUseProxy], 1);
  EXPECT_EQ(QelGetLastError(nullptr, 0), 0) << "the call empties the last error";
  EXPECT_EQ(XQVSetCommOptions(reinterpret_cast<intptr_t>(&options), 0, 0, 1, 0, 0), 0) << "no site record, no dialog";
}

// The host's control colours reach the window's controls: copied with any
// mode but 1, read from the host's record at every paint with mode 1.
// Each value field stands right of its caption, in its group's column.
TEST_F(Status, EachFieldStandsBesideItsCaption) {
  CDlgCommStatus* w = Show(Open());
  ASSERT_NE(w, nullptr);
  struct {
    int id;
    const char* caption;
    RECT field;
  } cases[] = {
      {CDlgCommStatus::LabelServer, "被监控服务器:", {100, 20, 270, 36}},
      {CDlgCommStatus::LabelBytesSent, "发送数据总量:", {100, 80, 270, 96}},
      {CDlgCommStatus::LabelTransfer, "当前收发状态:", {100, 120, 270, 136}},
      {CDlgCommStatus::AgeIndexBar, "指数条", {350, 20, 410, 36}},
      {CDlgCommStatus::AgeTicks, "分笔:", {350, 100, 410, 116}},
  };
  for (const auto& c : cases) {
    HWND field = GetDlgItem(w->Window(), c.id);
    ASSERT_NE(field, nullptr) << c.caption;
    RECT r;
    GetWindowRect(field, &r);
    // GetWindowRect answers in screen coordinates. Mapping the rectangle as two points makes them
    // relative to the window's client area, which the table uses.
    MapWindowPoints(nullptr, w->Window(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(std::vector<LONG>({r.left, r.top, r.right, r.bottom}),
              std::vector<LONG>({c.field.left, c.field.top, c.field.right, c.field.bottom}))
        << c.caption;
    char caption[64] = {};
    // The caption is the sibling just before the field, so a control created between the two would
    // break this check.
    GetWindowText(GetWindow(field, GW_HWNDPREV), caption, sizeof(caption));
    EXPECT_STREQ(caption, c.caption);
  }
}

TEST_F(Status, TheHostsControlColoursPaintTheLabels) {
  quotecomm::ControlColourRecord colours{};
  // Every other entry gets a different colour, so the expected pixel can only come from the entry
  // for static controls.
  for (auto& entry : colours.entries) entry = {RGB(10, 20, 30), RGB(200, 200, 0), 0};
  colours.entries[quotecomm::ControlStatic] = {RGB(0, 128, 64), RGB(255, 255, 255), 0};
  SetControlColor(0, &colours);
  CDlgCommStatus* w = Show(Open());
  ASSERT_NE(w, nullptr);
  HWND label = GetDlgItem(w->Window(), CDlgCommStatus::LabelTransfer);
  InvalidateRect(label, nullptr, TRUE);
  // UpdateWindow paints at once, so the pixel is read after the repaint. Point 160, 8 lies near
  // the right end of the 170 x 16 field, where background is expected and not text.
  UpdateWindow(label);
  EXPECT_EQ(platform::test::WindowPixel(label, 160, 8), RGB(0, 128, 64));

  colours.entries[quotecomm::ControlStatic].background = RGB(90, 0, 0);
  InvalidateRect(label, nullptr, TRUE);
  UpdateWindow(label);
  EXPECT_EQ(platform::test::WindowPixel(label, 160, 8), RGB(0, 128, 64)) << "a copy does not follow the record";
  // From here the library reads this local record at each paint, so it has to be let go with the
  // null call below before the test returns.
  SetControlColor(1, &colours);
  InvalidateRect(label, nullptr, TRUE);
  UpdateWindow(label);
  EXPECT_EQ(platform::test::WindowPixel(label, 160, 8), RGB(90, 0, 0)) << "a kept record is read again";
  SetControlColor(1, nullptr);
  SetControlColor(0, nullptr);  // no record, nothing changes
  InvalidateRect(label, nullptr, TRUE);
  UpdateWindow(label);
  EXPECT_EQ(platform::test::WindowPixel(label, 160, 8), RGB(0, 128, 64)) << "the copy is used again";
  // The colours were set before a window existed and do not end with it; left in place, they would
  // colour the windows of later tests.
  quotecomm::ClearControlColours();
}

}  // namespace

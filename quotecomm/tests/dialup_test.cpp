// Dial-up before a quote session, against a remote access provider that
// reports the states it is given from a thread of its own.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "quotecomm/DialUp.h"
// the dialogs bring the window layer
#include "platform/user_test.h"
#include "quotecomm/CommApp.h"
#include "quotecomm/QuoteComm.h"
#include "quotecomm/tests/support.h"

namespace qc = quotecomm;
namespace ui = platform::test;

namespace {

// Dial either fails at once with dialResult or hands out connection 0x51 and starts a thread that
// passes the queued states to the notifier. HangUp only records the handle, so a test can tell a
// line that was kept from one that was dropped.
class FakeRas : public qc::RasProvider {
 public:
  std::vector<UINT> states;      // reported one after another
  bool holdAfterStates = false;  // then waits until released
  DWORD dialResult = 0;
  std::vector<uint32_t> hungUp;
  qc::RasDialParams dialled{};
  qc::RasDialParams stored{};

  // Release must come before join: with holdAfterStates set the thread waits for m_released, and
  // join would block forever. Skipping the join would end the process, since destroying a joinable
  // std::thread calls std::terminate.
  ~FakeRas() override {
    Release();
    if (m_thread.joinable()) m_thread.join();
  }
  DWORD Dial(const qc::RasDialParams& params, Notifier notifier, uint32_t* connection) override {
    dialled = params;
    // A failed dial leaves *connection unwritten and starts no thread, so there is nothing to hang
    // up.
    if (dialResult) return dialResult;
    *connection = 0x51;
    // The thread outlives this call, so it holds its own copy of notifier. It reads states without
    // the lock, so tests fill that in before dialling. One object can start only one thread, as
    // assigning over a joinable one terminates.
    m_thread = std::thread([this, notifier] {
      for (UINT s : states) notifier(qc::RasDialEvent, s, 0);
      std::unique_lock<std::mutex> lock(m_mutex);
      // The predicate is checked before sleeping, so a Release that came earlier is not lost.
      m_wake.wait(lock, [this] { return !holdAfterStates || m_released; });
    });
    return 0;
  }
  DWORD HangUp(uint32_t connection) override {
    hungUp.push_back(connection);
    return 0;
  }
  std::string ErrorString(DWORD error) override { return error == 676 ? "线路忙。" : "错误"; }
  bool Connected(uint32_t) override { return true; }
  bool EntryParams(const std::string&, qc::RasDialParams& params) override {
    params = stored;
    return true;
  }
  void Release() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_released = true;
    m_wake.notify_all();
  }

 private:
  std::thread m_thread;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_released = false;
};

struct Dialling : ::testing::Test {
  FakeRas ras;
  std::vector<std::string> boxes;
  void SetUp() override {
    qc::SetRasProvider(&ras);
    // The connection is shared by the whole process, so a value left by an earlier test is cleared
    // here.
    qc::DialConnection() = 0;
    ui::SetMessageBoxHandler([this](const std::string& text, const std::string&, UINT) {
      boxes.push_back(text);
      return IDOK;
    });
  }
  // The handlers hold references to the fixture or to locals of a test body, and the provider
  // points at ras, so none may stay installed for the next test.
  void TearDown() override {
    ui::SetModalHandler(nullptr);
    ui::SetMessageBoxHandler(nullptr);
    qc::SetRasProvider(nullptr);
  }
  // Runs the status dialog directly, without the entry dialog of DialUp. The slot starts at 0, so
  // a result of 0 means no connection was kept.
  uint32_t Dial() {
    uint32_t slot = 0;
    qc::RasDialParams params{};
    params.size = sizeof params;
    strcpy(params.entryName, "办公室");
    qc::CDlgDialStatus dialog(&slot, params, nullptr);
    dialog.DoModal();
    return slot;
  }
};

TEST_F(Dialling, WithoutAProviderDialUpIsNotAvailable) {
  qc::SetRasProvider(nullptr);
  EXPECT_FALSE(qc::DialUpAvailable());
  EXPECT_FALSE(qc::DialUp("办公室"));
}

TEST_F(Dialling, TheConnectedStateEndsTheDialogAndKeepsTheConnection) {
  ras.states = {0, 1, 5, 21, qc::RasConnected};
  EXPECT_EQ(Dial(), 0x51u);
  EXPECT_TRUE(ras.hungUp.empty());
  EXPECT_STREQ(ras.dialled.entryName, "办公室");
}

TEST_F(Dialling, FailuresAndTheDisconnectedStateLeaveNoConnection) {
  ras.dialResult = 676;
  EXPECT_EQ(Dial(), 0u);
  EXPECT_EQ(boxes, std::vector<std::string>{"线路忙。"});
  EXPECT_TRUE(ras.hungUp.empty()) << "nothing was open";

  // Here the dial itself succeeds and gives out 0x51 before the disconnected state arrives, so
  // exactly one hang-up is due, unlike the 676 case above.
  FakeRas dropped;
  dropped.states = {0, 1, qc::RasDisconnected};
  qc::SetRasProvider(&dropped);
  EXPECT_EQ(Dial(), 0u);
  EXPECT_EQ(dropped.hungUp, std::vector<uint32_t>{0x51});
}

TEST_F(Dialling, CancelWhileDiallingHangsUpTheHalfOpenConnection) {
  ras.states = {0, 1};
  ras.holdAfterStates = true;
  std::string status, title;
  ui::SetModalHandler([&](HWND modal) {
    std::string text = ui::Text(GetDlgItem(modal, IDC_DIAL_STATUS));
    // Other modals and earlier status texts are passed over, so the cancel is posted only once
    // dialling shows.
    if (text != "正在拨号...") return;
    status = text;
    title = ui::Text(modal);
    PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(Dial(), 0u);
  EXPECT_EQ(status, "正在拨号...");
  EXPECT_EQ(title, "正在与 办公室 连接...");
  EXPECT_EQ(ras.hungUp, std::vector<uint32_t>{0x51});
}

TEST_F(Dialling, AnEntryWithoutANumberShowsTheDefaultNumberAndKeepsItsOwn) {
  strcpy(ras.stored.userName, "dialer");
  ras.states = {0, qc::RasConnected};
  std::string phone;
  ui::SetModalHandler([&](HWND modal) {
    if (ui::Text(modal) != "连接到") return;
    phone = ui::Text(GetDlgItem(modal, IDC_DIAL_PHONE));
    SetDlgItemText(modal, IDC_DIAL_PASSWORD, "dial-pw");
    PostMessage(modal, WM_COMMAND, IDOK, 0);
  });
  EXPECT_TRUE(qc::DialUp("办公室"));
  EXPECT_EQ(phone, "<缺省号码>");
  // The placeholder is display text only; the number handed to the provider stays empty.
  EXPECT_STREQ(ras.dialled.phoneNumber, "");
  EXPECT_STREQ(ras.dialled.userName, "dialer");
  EXPECT_STREQ(ras.dialled.password, "dial-pw");
  EXPECT_EQ(qc::DialConnection(), 0x51u);
}

TEST_F(Dialling, ClosingASessionWhileDialledInAsksWhetherToHangUp) {
  quotetest::Profile profile;
  quotetest::QuoteServer server;
  ASSERT_TRUE(server.Start());
  quotetest::Host host;
  // IDCANCEL has to go first: hungUp is never cleared between passes, and that pass expects it
  // empty.
  for (int answer : {IDCANCEL, IDOK}) {
    qc::DialConnection() = 0x51;
    quotecomm::SiteRecord site = host.Site(server.Port(), qc::FlagSiteCredentials);
    ASSERT_EQ(QelConnect(&site), 1);
    ASSERT_TRUE(host.WaitFor(4));
    std::string asked;
    ui::SetModalHandler([&](HWND modal) {
      asked = ui::Text(modal);
      PostMessage(modal, WM_COMMAND, answer, 0);
    });
    EXPECT_EQ(QelDisconnect(host.Session()), 0);
    // The handler refers to asked and answer, which end with this pass.
    ui::SetModalHandler(nullptr);
    EXPECT_EQ(asked, "拨号网络");
    if (answer == IDOK) {
      EXPECT_EQ(ras.hungUp, std::vector<uint32_t>{0x51});
      EXPECT_EQ(qc::DialConnection(), 0u);
    } else {
      EXPECT_TRUE(ras.hungUp.empty()) << "否 keeps the line";
      EXPECT_EQ(qc::DialConnection(), 0x51u);
    }
  }
  qc::DialConnection() = 0;
}

}  // namespace

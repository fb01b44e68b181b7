// A query window that is destroyed and deleted while it waits for its answer
// (the main window closes its command windows, at a logout say): once the
// answer is in, none of the window's code runs on the deleted object, and
// the next window works as before.
#include <gtest/gtest.h>

#include "../../business/tests/fill.h"
#include "client/queries/QueryDialogs.h"
#include "client/queries/QueryWindowBase.h"
#include "client/queries/QueryWindows.h"
#include "platform/user_test.h"
#include "support.h"

namespace {

class ClosedWhileWaiting : public queriestest::QueryServerTest {
 protected:
  void SetUp() override {
    QueryServerTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    tablefill::ResetTables();
    tablefill::AddInst("Au99.99", 0, 0.001);
    queriestest::WriteListFile("AcctEntrFlow", {"num", "order_no", "prod_code"}, {"序号", "委托号", "合约"});
  }
};

// The window the timer below destroys while the query waits.
CWnd* g_doomed = nullptr;
bool g_destroyedWhileWaiting = false;

void CALLBACK DestroyWhileWaiting(HWND, UINT, UINT_PTR timer, DWORD) {
  if (!g_doomed || !IsBusyWaiting()) return;
  ::KillTimer(nullptr, timer);
  g_doomed->DestroyWindow();
  delete g_doomed;
  g_doomed = nullptr;
  g_destroyedWhileWaiting = true;
}

TEST_F(ClosedWhileWaiting, NoCodeRunsOnTheDeletedWindowAfterTheAnswer) {
  struct Case {
    int command;
    const char* code;
    const char* answer;
  };
  const Case cases[] = {
      // Paged: the rows, the page selector and the selection mark follow the answer.
      {1041, "6002",
       "@code=00000000\npaginal_num=20\ncurr_page=1\npage_count=2\n@list alm_result\n000101|Au99.99\n@end\n"},
      // Not paged: the rows follow the answer.
      {1039, "3069", "@code=00000000\n@list alm_result\nAu99.99|b|000101|1|0.5|1|380|381\n@end\n"},
      // A failed answer would show its tip.
      {1125, "2001", "@code=HJ9999\nrsp_msg=失败\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    server.Answer(c.code, queriestest::kHeldAnswer + std::string(c.answer));
    const size_t before = server.Requests(c.code).size();
    g_doomed = CreateQueryWindow(c.command, nullptr);
    ASSERT_NE(g_doomed, nullptr);
    g_doomed->ShowWindow(SW_SHOW);
    const HWND window = g_doomed->GetSafeHwnd();
    g_destroyedWhileWaiting = false;
    ::SetTimer(nullptr, 0, 20, DestroyWhileWaiting);
    ::SendMessage(window, WM_COMMAND, MAKEWPARAM(kIdQuery, BN_CLICKED), 0);
    EXPECT_TRUE(g_destroyedWhileWaiting);
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(server.Requests(c.code).size(), before + 1) << server.Log();
    EXPECT_FALSE(IsBusyWaiting());

    // A new window of the command queries and fills as before.
    server.Answer(c.code, c.answer);
    std::unique_ptr<CWnd> next(CreateQueryWindow(c.command, nullptr));
    ASSERT_NE(next, nullptr);
    next->SendMessage(WM_COMMAND, MAKEWPARAM(kIdQuery, BN_CLICKED), 0);
    EXPECT_EQ(server.Requests(c.code).size(), before + 2);
    EXPECT_TRUE(next->IsWindowEnabled());
    next->DestroyWindow();
  }
}

}  // namespace

// End to end on loopback: the finance chart view asks the simulated quote
// server for an instrument's finance records through the quote
// communication library and charts the last report of each year: a share's
// reports, of the same shares and with growing figures.
#include <gtest/gtest.h>

#include "quotation/datalink/tests/live_quote.h"
#include "quotation/views/FinanceView.h"

namespace {

class LiveParent : public CWnd {
 public:
  LiveParent() { CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 800, 700, nullptr, 0); }
  ~LiveParent() override { DestroyWindow(); }
};

// The view's requests go out on the test's quote session.
class LiveView : public CQVGraphicFinanceView {
 public:
  commlink::QuoteSession* session = nullptr;
  bool SendFinanceRequest(const finance::FinanceRequest& request) override {
    return session && session->SendToConnection(&request, sizeof request, 0, 1) > 0;
  }
};

TEST(LiveFinance, TheViewChartsTheLastReportOfEachYearTheServerAnswers) {
  testsupport::TempDir folder;
  livequote::LiveQuote live;
  ASSERT_TRUE(live.Start(folder.File("Communication.ini"), {"--seed", "20260105", "--stocks"})) << live.why;
  LiveParent parent;
  LiveView view;
  view.session = live.session.get();
  ASSERT_TRUE(view.CreateView(&parent, CRect(0, 0, 600, 660), 1));
  live.session->AddCommDataReceiver(view.GetSafeHwnd());

  StockUserInfo share;
  share.codeInfo.type = static_cast<short>(0x1101);
  memcpy(share.codeInfo.code, "600003", 6);
  strcpy(share.name, "江南航运");
  view.SetStock(&share, 1);
  ASSERT_TRUE(livequote::Pump([&view] { return !view.m_records.empty(); }, 20)) << live.ServerLog();
  // two reports a year over three years: the December ones stay
  ASSERT_EQ(view.m_records.size(), 3u);
  for (const finance::FinanceRecord& record : view.m_records) EXPECT_EQ(record.date % 10000, 1231);
  EXPECT_LT(view.m_records[0].date, view.m_records[2].date);
  // item 3 the total shares, item 22 the main revenue, item 35 the earnings per share
  EXPECT_GT(view.m_records[0].values[2], 0);
  EXPECT_EQ(view.m_records[0].values[2], view.m_records[2].values[2]);
  EXPECT_LT(view.m_records[0].values[21], view.m_records[2].values[21]);
  EXPECT_LT(view.m_records[0].values[34], view.m_records[2].values[34]);
  for (CQVGraphicFinanceFigure* figure : view.m_figures) EXPECT_EQ(figure->GetItemCount(), 3);
  EXPECT_NE(live.ServerLog().find("REQ 0x0802 28"), std::string::npos) << live.ServerLog();
  view.DestroyWindow();
}

}  // namespace

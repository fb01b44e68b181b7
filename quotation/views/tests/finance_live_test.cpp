// End to end on loopback: the finance chart view asks the simulated quote
// server for an instrument's finance records through the quote
// communication library and charts the last report of each year.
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
  ASSERT_TRUE(live.Start(folder.File("Communication.ini"), {"--seed", "20260105"})) << live.why;
  LiveParent parent;
  LiveView view;
  view.session = live.session.get();
  ASSERT_TRUE(view.CreateView(&parent, CRect(0, 0, 600, 660), 1));
  live.session->AddCommDataReceiver(view.GetSafeHwnd());

  StockUserInfo gold;
  gold.codeInfo.type = static_cast<short>(0x6101);
  memcpy(gold.codeInfo.code, "AUTD", 4);
  strcpy(gold.name, "黄金延期");
  view.SetStock(&gold, 1);
  ASSERT_TRUE(livequote::Pump([&view] { return !view.m_records.empty(); }, 20)) << live.ServerLog();
  // two reports a year over three years: the December ones stay
  ASSERT_EQ(view.m_records.size(), 3u);
  for (const finance::FinanceRecord& record : view.m_records) EXPECT_EQ(record.date % 10000, 1231);
  EXPECT_LT(view.m_records[0].date, view.m_records[2].date);
  for (CQVGraphicFinanceFigure* figure : view.m_figures) EXPECT_EQ(figure->GetItemCount(), 3);
  EXPECT_NE(live.ServerLog().find("REQ 0x0802 28"), std::string::npos) << live.ServerLog();
  view.DestroyWindow();
}

}  // namespace

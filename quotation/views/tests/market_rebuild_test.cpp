// A start-up answer that arrives while a page is open, as a reconnect
// brings one: the market's records of the contracts it drops are deleted,
// and the page looks its stocks up again by code before it paints or takes
// a key.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/kline/TechAnalysisPane.h"
#include "quotation/shell/InitialData.h"
#include "quotation/views/BaseView.h"

namespace {

constexpr uint16_t GoldMarket = 0x6100, GoldKind = 0x6101;

// The start-up answer of one gold market of the contracts.
std::string GoldAnswer(const std::vector<const char*>& codes) {
  MarketSpec market{"上海黄金", GoldMarket, 20260105, {}, {}};
  market.kinds.push_back(KindSpec{"现货", GoldKind, int(codes.size()), 100, 2, {{570, 690}, {810, 930}}});
  int price = 1000;
  for (const char* code : codes)
    market.instruments.push_back(InstrumentSpec{MakeKey(GoldKind, code), "合约", ++price, 0});
  std::string answer(20, '\0');
  answer[0] = 0x01;
  answer[1] = 0x01;
  const int16_t count = 1;
  memcpy(&answer[16], &count, 2);
  return answer + EncodeMarket(market);
}

int32_t Apply(const std::string& answer) {
  int32_t status = 1;
  qshell::ApplyInitData(reinterpret_cast<const uint8_t*>(answer.data()), int32_t(answer.size()), 1, 0, &status,
                        nullptr);
  return status;
}

StockUserInfo* Listed(const char* code) {
  const CodeInfo key = MakeKey(GoldKind, code);
  return GetStockByCodeInfo(&key, 0);
}

std::string CodeOf(const StockUserInfo* stock) { return stock ? stock->GetCode().GetString() : "none"; }

class PageView : public CQVBaseView {
 public:
  CWnd* KeyFrame() override { return nullptr; }
};

class MarketRebuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qshell::InitDataServices services;
    services.prepareTrendFile = [](CQVBourseInfo*) {};
    services.saveMarket = [](CQVBourseInfo*) {};
    qshell::SetInitDataServices(services);
    GetKLineHost().postRequests = [](int, RequestList&, LengthList&, const StockList&, uint32_t) {};
    parent.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 800, 600, nullptr, 0);
  }
  void TearDown() override {
    GetKLineHost().postRequests = nullptr;
    qshell::SetInitDataServices(qshell::InitDataServices());
    parent.DestroyWindow();
  }

  TempProgramFolder folder;  // empties the market table at the end
  CWnd parent;
};

TEST_F(MarketRebuildTest, AnOpenPageLooksItsStocksUpAgainWhenTheMarketIsRebuilt) {
  struct Case {
    const char* what;
    std::vector<const char*> after;
    const char* current;              // the page's stock after the answer
    std::vector<std::string> paging;  // its paging list
    int pagingIndex;                  // after Page Down
    const char* paged;                // the pane's stock after Page Down
  } cases[] = {
      {"the answer keeps every contract",
       {"AU9999", "AG9999", "AUTD"},
       "AU9999",
       {"AU9999", "AG9999", "AUTD"},
       1,
       "AG9999"},
      {"the answer drops the page's contract", {"AG9999", "AUTD"}, "none", {"AG9999", "AUTD"}, -1, "AU9999"},
      {"the answer drops the next contract", {"AUTD", "AU9999"}, "AU9999", {"AU9999", "AUTD"}, 1, "AUTD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(qshell::InitStatusDone, Apply(GoldAnswer({"AU9999", "AG9999", "AUTD"})));
    {
      PageView view;
      ASSERT_TRUE(view.CreateView(&parent, CRect(0, 0, 600, 400), 1));
      StockUserInfo* shown = Listed("AU9999");
      ASSERT_NE(nullptr, shown);
      auto pane = std::make_unique<CCutTechAnalysis>(&view, shown, 3, 6, 0x24, 0);
      pane->SetRect(RECT{0, 0, 600, 400}, &view);
      view.AddObject(pane.get());
      view.currentStock = shown;
      view.displayRequest.code = shown->codeInfo;
      const std::vector<StockUserInfo*> list{shown, Listed("AG9999"), Listed("AUTD")};
      ASSERT_EQ(0, view.SetPagingList(&view.displayRequest, &list, -1));
      view.AddCreatedObject(pane.get(), view.displayRequest, shown, false);

      ASSERT_EQ(qshell::InitStatusDone, Apply(GoldAnswer(c.after)));
      // what the page stores, paints and pages through reads its stocks
      EXPECT_STREQ("AU9999", view.GetActiveRequest()->code.GetCode());
      view.Invalidate();
      view.UpdateWindow();
      view.SendMessage(WM_KEYDOWN, VK_NEXT, 0);
      EXPECT_EQ(c.paged, CodeOf(pane->GetStock()));
      EXPECT_EQ(c.current, CodeOf(view.currentStock));
      std::vector<std::string> paging;
      for (StockUserInfo* stock : view.pagingList) paging.push_back(CodeOf(stock));
      EXPECT_EQ(c.paging, paging);
      EXPECT_EQ(c.pagingIndex, view.pagingIndex);
      ASSERT_EQ(1u, view.createdList.size());
      EXPECT_EQ(c.current, CodeOf(view.createdList[0]->stock));

      view.RemoveAllObjects();
      pane.reset();
    }
  }
}

}  // namespace

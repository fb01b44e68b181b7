// End to end on loopback: the star field asks the simulated quote server
// (with its Shanghai A shares) for the report of its category through the
// quote communication library, makes a star of every share of the answer,
// selects one and tells its view; a click on another star selects that one.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "quotation/chart/ChartView.h"
#include "quotation/chart/tests/support.h"
#include "quotation/datalink/QuoteSession.h"
#include "quotation/datalink/tests/live_quote.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/kline/StarField.h"
#include "quotation/kline/TechAnalysisPane.h"

namespace starfield_live_tests {

CCutStarField* g_field = nullptr;
CQVView* g_view = nullptr;

LRESULT CALLBACK ViewWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisterWindowMessage("QEL Comm Data") && lParam && g_field) {
    g_field->OnAnswerData(reinterpret_cast<const void*>(lParam), g_view);
    return 1;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

// A view that keeps the stocks its pane told it about.
class SelectionView : public CQVView {
 public:
  void RedrawObject(CQVBase*) override {}
  void OnStockChanged(StockUserInfo* stock) override { told.emplace_back(stock->codeInfo.code, 6); }
  std::vector<std::string> told;
};

class LiveStarField : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(live.Start(folder.Native("Communication.ini"), {"--stocks", "--trend-points", "120"})) << live.why;
    std::vector<std::string> codes;
    for (int i = 0; i < 8; ++i) codes.push_back("60000" + std::to_string(i));
    AddTestMarket(0x1100, {TestKind{0x1100, {"1A0001"}}, TestKind{0x1101, codes}});
    if (!AfxGetApp()) app.reset(new CWinApp);
    WriteFileBytes(folder.Native("Orionel.ini"), "");
    profile = folder.Windows("Orionel.ini");
    AfxGetApp()->m_pszProfileName = profile;
    viewWindow = livequote::MakeWindow("LiveStarFieldView", ViewWindow);
    live.session->AddCommDataReceiver(viewWindow);
    commlink::QuoteSession* session = live.session.get();
    GetKLineHost().postRequests = [session](int, RequestList& requests, LengthList& lengths, const StockList&,
                                            uint32_t) {
      for (size_t i = 0; i < requests.size(); ++i) session->SendToConnection(requests[i], lengths[i], 0, 1);
    };
  }
  void TearDown() override {
    g_field = nullptr;
    GetKLineHost().postRequests = nullptr;
    field.reset();
    if (viewWindow) DestroyWindow(viewWindow);
    if (AfxGetApp()) AfxGetApp()->m_pszProfileName = nullptr;
  }

  ChartTestFolder folder;
  livequote::LiveQuote live;
  std::unique_ptr<CWinApp> app;
  CString profile;
  HWND viewWindow = nullptr;
  SelectionView view;
  std::unique_ptr<CCutStarField> field;
};

TEST_F(LiveStarField, TheServersReportMakesAStarOfEveryShareAndTheSelectionReachesTheView) {
  // the price field across, the change in percent up: both report fields
  WritePrivateProfileStringA("星空图X", "Current", "10049", profile);
  WritePrivateProfileStringA("星空图Y", "Current", "10057", profile);
  const CodeInfo own = MakeCode(0x1101, "600003");
  field = std::make_unique<CCutStarField>(&view, GetStockByCodeInfo(&own, 0));
  g_field = field.get();
  g_view = &view;
  field->SetRect(RECT{0, 0, 600, 400}, &view);
  DisplayRequest request;
  request.kind = 114;
  request.code = own;
  field->ChangeRequest(request);
  ASSERT_TRUE(livequote::Pump([this] { return !field->Items().empty(); }, 20)) << live.ServerLog();
  EXPECT_NE(std::string::npos, live.ServerLog().find("REQ 0x0202 44"));

  const std::vector<StarFieldItem>& stars = field->Items();
  ASSERT_EQ(8u, stars.size());
  int selected = 0;
  for (size_t i = 0; i < stars.size(); ++i) {
    ASSERT_TRUE(stars[i].stock) << i;
    EXPECT_GT(stars[i].x, 0) << "a price of the server's day";
    if (i) EXPECT_LE(stars[i - 1].x, stars[i].x) << "sorted across";
    if (stars[i].flags & StarFieldItem::Selected) {
      ++selected;
      EXPECT_EQ("600003", std::string(stars[i].stock->codeInfo.code, 6)) << "the pane's own share";
    }
  }
  EXPECT_EQ(1, selected);
  ASSERT_FALSE(view.told.empty());
  EXPECT_EQ("600003", view.told.back());

  // a click on the star of another share selects it, and the view is told
  const auto other = std::find_if(stars.begin(), stars.end(),
                                  [](const StarFieldItem& s) { return !(s.flags & StarFieldItem::Selected); });
  ASSERT_NE(stars.end(), other);
  const std::string code(other->stock->codeInfo.code, 6);
  POINT point{};
  field->Figure()->ValueToPoint(point, other->x, other->y);
  EXPECT_EQ(1, field->Figure()->OnButtonDown(point.x, point.y));
  EXPECT_EQ(code, view.told.back());
  EXPECT_EQ(code, std::string(field->GetStock()->codeInfo.code, 6));
  EXPECT_TRUE(other->flags & StarFieldItem::Selected);
}

// The report's amount is the float of the real-time record: across the
// day's volume, up the amount, each share's star lies at an amount per
// volume of about its price (the server's price x volume / 100).
TEST_F(LiveStarField, TheAmountAxisReadsTheReportsAmountAsTheFloatItIs) {
  WritePrivateProfileStringA("星空图X", "Current", "10051", profile);
  WritePrivateProfileStringA("星空图Y", "Current", "10067", profile);
  // the server's previous closes of its shares
  const int closes[] = {1052, 456, 688, 1275, 1530, 923, 2210, 317};
  for (int i = 0; i < 8; ++i) {
    const CodeInfo code = MakeCode(0x1101, ("60000" + std::to_string(i)).c_str());
    GetStockByCodeInfo(&code, 0)->prevClose = closes[i];
  }
  const CodeInfo own = MakeCode(0x1101, "600003");
  field = std::make_unique<CCutStarField>(&view, GetStockByCodeInfo(&own, 0));
  g_field = field.get();
  g_view = &view;
  field->SetRect(RECT{0, 0, 600, 400}, &view);
  DisplayRequest request;
  request.kind = 114;
  request.code = own;
  field->ChangeRequest(request);
  ASSERT_TRUE(livequote::Pump([this] { return !field->Items().empty(); }, 20)) << live.ServerLog();
  for (const StarFieldItem& star : field->Items()) {
    ASSERT_TRUE(star.stock);
    const std::string code(star.stock->codeInfo.code, 6);
    ASSERT_GT(star.x, 0) << code;
    ASSERT_GT(star.stock->prevClose, 0) << code;
    const double perLot = star.y / star.x * 100 / star.stock->prevClose;
    EXPECT_GT(perLot, 0.8) << code << ": amount " << star.y << " of " << star.x;
    EXPECT_LT(perLot, 1.25) << code << ": amount " << star.y << " of " << star.x;
  }
}

}  // namespace starfield_live_tests

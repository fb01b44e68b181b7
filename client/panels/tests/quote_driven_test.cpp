// The quote order dialog (side from the price given, the price rounded to
// two decimals, the quantity required, the confirmation's follow-up
// question) and the wind vane (shares of its own product only, the bar at
// the whole percent, empty details before any broadcast).
#include <gtest/gtest.h>

#include "client/business/tests/fill.h"
#include "client/business/tests/support.h"
#include "client/controls/tests/support.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/TipsStore.h"
#include "client/business/CodeTexts.h"
#include "client/panels/OrderChecks.h"
#include "client/panels/PanelsResource.h"
#include "client/panels/QuoteDrivenDlgs.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/trade/BroadcastHandler.h"
#include "client/trade/BroadcastRecords.h"
#include "platform/user_test.h"
#include "support.h"

namespace {

namespace pt = platform::test;

std::string QuoteDrivenText(HWND window) {
  char text[256] = {};
  ::GetWindowText(window, text, sizeof text);
  return text;
}

class QuoteDrivenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panelstest::ResetOptions();
    tablefill::ResetTables();
    tablefill::AddInst("Ag(T+D)", 1, 0.01, 0, 0, 1000);
    CConfigMgr::Instance().m_AskConfirm = false;
  }
  void TearDown() override {
    pt::SetModalHandler(nullptr);
    tablefill::ResetTables();
    MessageBoxStandIn::Reset();
  }
  businesstest::ProgramFolderScope folder;
  ParentWindow parent;
};

TEST_F(QuoteDrivenTest, TheQuoteOrderTakesItsSideFromThePriceAndRoundsItToTwoDecimals) {
  const struct {
    const char* price;
    bool buy;
    double sent;
    int side;
    const char* caption;
  } cases[] = {{"12.347", true, 12.35, 1, "报价买入"},
               {"12.341", true, 12.34, 1, "报价买入"},
               {"12.345", false, 12.34, 2, "报价卖出"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.price);
    CQuoOrderDlg dialog(&parent);
    dialog.SetInstrument("Ag(T+D)");
    dialog.SetPrice(c.price, c.buy);
    const OrderParam order = dialog.BuildOrder(3);
    EXPECT_EQ(order.tradeType.bs, c.side);
    EXPECT_NEAR(order.price, c.sent, 1e-6);
    EXPECT_EQ(order.amount, 3);
    EXPECT_EQ(order.orderCmd, "0");
    std::string caption, shown;
    pt::SetModalHandler([&](HWND modal) {
      caption = QuoteDrivenText(modal);
      shown = QuoteDrivenText(pt::FindControl(modal, IDC_QUO_PRICE));
      ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
    });
    dialog.DoModal();
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(shown, c.price) << "the price as received";
  }
}

TEST_F(QuoteDrivenTest, AQuantityIsNeededAndTheConfirmationAsksBeforeItStopsAsking) {
  panelstest::OrderRecorder recorder;
  CQuoOrderDlg dialog(&parent);
  dialog.SetInstrument("Ag(T+D)");
  dialog.SetPrice("5012.4", true);
  CConfigMgr::Instance().m_AskConfirm = true;
  // The confirmation ticks "下次不再提醒" and goes on; the follow-up question
  // is answered No: "AskConfirm" stays on.
  bool refused = false;
  std::vector<std::string> confirmations;
  HWND order = nullptr;
  int boxes = 0;
  pt::SetModalHandler([&](HWND modal) {
    if (QuoteDrivenText(modal) == "报价下单") {  // the confirmation, opened by the OK posted below
      confirmations.push_back(QuoteDrivenText(modal));
      ::CheckDlgButton(modal, IDC_CONFIRM_NO_ASK, BST_CHECKED);
      MessageBoxStandIn::SetAnswer(IDNO);
      ::SendMessage(modal, WM_COMMAND, IDOK, 0);
      ::PostMessage(order, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    order = modal;
    HWND edit = ::GetWindow(pt::FindControl(modal, IDC_QUO_AMOUNT), GW_CHILD);
    ::SetWindowText(edit, "0");
    ::SendMessage(modal, WM_COMMAND, IDOK, 0);
    refused = MessageBoxStandIn::LastText() == "请输入手数";
    boxes = MessageBoxStandIn::Count();
    ::SetWindowText(edit, "2");
    ::PostMessage(modal, WM_COMMAND, IDOK, 0);
  });
  dialog.DoModal();
  EXPECT_TRUE(refused);
  EXPECT_EQ(confirmations.size(), 1u) << "the zero quantity asked nothing";
  EXPECT_EQ(MessageBoxStandIn::Count(), boxes + 2) << "the follow-up question, then the road's refusal";
  EXPECT_TRUE(CConfigMgr::Instance().m_AskConfirm);
  // The order went through the one road, which refuses a trade type
  // without an order code: an instrument outside the quote-driven market
  // has no kind here.
  EXPECT_EQ(MessageBoxStandIn::LastText(), "该交易方式不能下单！");
  EXPECT_TRUE(recorder.orders.empty());
}

TEST_F(QuoteDrivenTest, AnInstrumentOfTheQuoteDrivenMarketIsOrderedWithThatMarketsKindAndCodes) {
  tablefill::AddInst("Au(Q)", kQuoteDrivenMarketKind, 0.01, 0, 0, 1000);
  panelstest::OrderRecorder recorder;
  for (const bool buy : {true, false}) {
    SCOPED_TRACE(buy);
    CQuoOrderDlg dialog(&parent);
    dialog.SetInstrument("Au(Q)");
    dialog.SetPrice("601.25", buy);
    const OrderParam order = dialog.BuildOrder(2);
    EXPECT_EQ(order.tradeType.kind, kQuoteDrivenTradeKind);
    EXPECT_EQ(GetOrderCode(order.tradeType), buy ? "4110" : "4112");
    pt::SetModalHandler([&](HWND modal) {
      ::SetWindowText(::GetWindow(pt::FindControl(modal, IDC_QUO_AMOUNT), GW_CHILD), "2");
      ::PostMessage(modal, WM_COMMAND, IDOK, 0);
      ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);  // the dialog stays open for the next order
    });
    dialog.DoModal();
  }
  ASSERT_EQ(recorder.orders.size(), 2u) << MessageBoxStandIn::LastText();
  EXPECT_EQ(recorder.orders[0].order.tradeType.kind, kQuoteDrivenTradeKind);
  EXPECT_EQ(recorder.orders[0].order.tradeType.bs, 1);
  EXPECT_EQ(recorder.orders[1].order.tradeType.bs, 2);
  EXPECT_EQ(recorder.orders[0].order.amount, 2);
}

TEST_F(QuoteDrivenTest, TheWindVaneShowsItsOwnProductsSharesAndTheBarAtTheWholePercent) {
  CWindVaneDlg vane("Au(T+D)", &parent);
  ASSERT_TRUE(vane.Create(IDD_WIND_VANE, &parent));
  WindVaneRecord info;
  info.prod_code = "Ag(T+D)";
  info.moreStorPer = "60";
  ::SendMessage(vane.m_hWnd, CBroadcastHandler::kPosiStatMsg, WPARAM(&info), 0);
  EXPECT_EQ(vane.Bar(0).GetPosition(), 0) << "another product changes nothing";
  info.prod_code = "Au(T+D)";
  info.moreStorPer = "37.5";
  info.nullStorPer = "40.1";
  info.lookPer = "22.4";
  ::SendMessage(vane.m_hWnd, CBroadcastHandler::kPosiStatMsg, WPARAM(&info), 0);
  EXPECT_EQ(vane.Bar(0).GetPosition(), 37);
  EXPECT_EQ(vane.Bar(1).GetPosition(), 40);
  EXPECT_EQ(vane.Bar(2).GetPosition(), 22);
  EXPECT_EQ(QuoteDrivenText(::GetDlgItem(vane.m_hWnd, IDC_VANE_LONG_TEXT)), "37.5%");
  // The tips: the panel's own and those of its row titles and detail buttons.
  const struct {
    int id;  // 0: the panel itself
    const char* text;
  } tips[] = {{0, "多空风向标"},
              {IDC_VANE_LONG_TITLE, "多仓"},
              {IDC_VANE_SHORT_TITLE, "空仓"},
              {IDC_VANE_LOOK_TITLE, "观望"},
              {IDC_VANE_LONG_DETAILS, "多仓详情"},
              {IDC_VANE_SHORT_DETAILS, "空仓详情"}};
  EXPECT_EQ(vane.ToolTip().GetToolCount(), 6);
  for (const auto& tip : tips) {
    CString text;
    vane.ToolTip().GetText(text, tip.id ? vane.GetDlgItem(tip.id) : &vane);
    EXPECT_EQ(std::string(text.GetString()), tip.text) << tip.id;
  }
  // Details of a product without a broadcast: empty values.
  std::string value, label;
  pt::SetModalHandler([&](HWND modal) {
    value = QuoteDrivenText(pt::FindControl(modal, IDC_VANE_DETAIL_VALUE1));
    label = QuoteDrivenText(pt::FindControl(modal, IDC_VANE_DETAIL_LABEL0));
    ::PostMessage(modal, WM_COMMAND, IDOK, 0);
  });
  ::SendMessage(vane.m_hWnd, WM_COMMAND, IDC_VANE_SHORT_DETAILS, 0);
  EXPECT_EQ(label, "看空：");
  EXPECT_EQ(value, "");
  // With the store's record the averages are grouped with two decimals.
  WindVaneRecord stored;
  stored.prod_code = "Au(T+D)";
  stored.openMoreStorAvg = "1285.5";
  CPosiStatMgr::Instance().Update(stored);
  ::SendMessage(vane.m_hWnd, WM_COMMAND, IDC_VANE_LONG_DETAILS, 0);
  EXPECT_EQ(label, "看多：");
  EXPECT_EQ(value, "1,285.50");
  vane.DestroyWindow();
}

}  // namespace

// The quote order dialog (side from the price given, the price rounded to
// two decimals, the quantity required, the confirmation's follow-up
// question) and the wind vane (shares of its own product only, the bar at
// the whole percent, empty details before any broadcast, every text whole and
// legible in the box the main window gives it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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
#include "platform/dialog_fit_test.h"
#include "platform/user_test.h"
#include "support.h"

namespace {

namespace pt = platform::test;

std::string QuoteDrivenText(HWND window) {
  char text[256] = {};
  ::GetWindowText(window, text, sizeof text);
  return text;
}

// What `text` in `font` (none: the window's device context's own) needs
// beyond `width` x `height` pixels on one line; empty when it fits.
std::string Shortfall(HWND window, HFONT font, const std::string& text, int width, int height) {
  HDC dc = ::GetDC(window);
  HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
  TEXTMETRIC metrics{};
  ::GetTextMetrics(dc, &metrics);
  RECT laid{0, 0, 0, 0};
  ::DrawText(dc, text.c_str(), -1, &laid, DT_SINGLELINE | DT_CALCRECT);
  if (old) ::SelectObject(dc, old);
  ::ReleaseDC(window, dc);
  if (laid.right <= width && metrics.tmHeight <= height) return "";
  return "needs " + std::to_string(laid.right) + "x" + std::to_string(metrics.tmHeight) + ", has " +
         std::to_string(width) + "x" + std::to_string(height);
}

// The contrast of two colours, 1 (none) to 21 (black on white).
double Contrast(COLORREF a, COLORREF b) {
  auto luminance = [](COLORREF c) {
    auto channel = [](int v) {
      const double s = v / 255.0;
      return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(GetRValue(c)) + 0.7152 * channel(GetGValue(c)) + 0.0722 * channel(GetBValue(c));
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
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
  int opened = 0;
  pt::SetModalHandler([&](HWND modal) {
    ++opened;
    value = QuoteDrivenText(pt::FindControl(modal, IDC_VANE_DETAIL_VALUE1));
    label = QuoteDrivenText(pt::FindControl(modal, IDC_VANE_DETAIL_LABEL0));
    ::PostMessage(modal, WM_COMMAND, IDOK, 0);
  });
  // the drawn button's press, release and double click open nothing, its click the box
  const LPARAM shortDetails = (LPARAM)::GetDlgItem(vane.m_hWnd, IDC_VANE_SHORT_DETAILS);
  for (WORD notice : {BN_HILITE, BN_UNHILITE, BN_DOUBLECLICKED, BN_CLICKED})
    ::SendMessage(vane.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_VANE_SHORT_DETAILS, notice), shortDetails);
  EXPECT_EQ(1, opened);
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

TEST_F(QuoteDrivenTest, TheWindVaneBoxShowsEveryTextWholeAndEachShareLegibleOnItsBar) {
  // The main window's top strip gives every box 157 x 43 pixels; the shares
  // are the broadcast's texts with two decimals.
  const COLORREF fills[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(173, 216, 230)};
  for (const char* product : {"mAu(T+D)", "Au(T+D)", "Au(T+N1)", "Ag99.99"}) {
    SCOPED_TRACE(product);
    CWindVaneDlg vane(product, &parent);
    ASSERT_TRUE(vane.Create(IDD_WIND_VANE, &parent));
    vane.SetWindowPos(nullptr, 0, 0, 157, 43, SWP_NOZORDER | SWP_SHOWWINDOW);
    WindVaneRecord info;
    info.prod_code = product;
    info.moreStorPer = "100.00";
    info.nullStorPer = "0.00";
    info.lookPer = "50.00";
    ::SendMessage(vane.m_hWnd, CBroadcastHandler::kPosiStatMsg, WPARAM(&info), 0);

    // Each shown label and button: its text on one line in its font, as the
    // control draws it, with the parts side by side inside the box.
    std::vector<std::pair<int, RECT>> shown;
    const RECT box{0, 0, 157, 43};
    for (HWND control = ::GetWindow(vane.m_hWnd, GW_CHILD); control; control = ::GetWindow(control, GW_HWNDNEXT)) {
      if (!::IsWindowVisible(control)) continue;
      const int id = ::GetDlgCtrlID(control);
      RECT at = pt::ScreenRect(control);
      ::MapWindowPoints(nullptr, vane.m_hWnd, reinterpret_cast<POINT*>(&at), 2);
      RECT inside{};
      ::IntersectRect(&inside, &at, &box);
      EXPECT_TRUE(::EqualRect(&inside, &at)) << id << " leaves the box";
      for (const auto& other : shown) {
        RECT both{};
        EXPECT_FALSE(::IntersectRect(&both, &at, &other.second)) << id << " covers " << other.first;
      }
      shown.emplace_back(id, at);
      platform::test::dialog_fit::Layout room{};
      if (!platform::test::dialog_fit::LayoutOf(control, room)) continue;
      const std::string text = QuoteDrivenText(control);
      EXPECT_FALSE(text.empty()) << id;
      const auto font = reinterpret_cast<HFONT>(::SendMessage(control, WM_GETFONT, 0, 0));
      EXPECT_EQ(Shortfall(control, font, text, room.width, room.height), "") << id << " " << text;
    }
    std::string ids;
    for (const auto& part : shown) ids += std::to_string(part.first) + " ";
    EXPECT_EQ(shown.size(), 9u) << "the product, two buttons, three titles and three bars: " << ids;

    // Each bar: its share right-aligned in its client area, in the panel's
    // font, in a colour that reads on the bar's fill and on its background.
    HFONT panelFont = reinterpret_cast<HFONT>(::SendDlgItemMessage(vane.m_hWnd, IDC_VANE_PRODUCT, WM_GETFONT, 0, 0));
    LOGFONT expected{};
    ::GetObject(panelFont, sizeof expected, &expected);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      CVaneBar& bar = vane.Bar(i);
      RECT client{};
      bar.GetClientRect(&client);
      LOGFONT drawn{};
      ASSERT_TRUE(bar.TextFont() && ::GetObject(bar.TextFont(), sizeof drawn, &drawn));
      EXPECT_STREQ(drawn.lfFaceName, expected.lfFaceName);
      EXPECT_EQ(drawn.lfHeight, expected.lfHeight);
      const std::string caption = bar.Caption().GetString();
      EXPECT_EQ(caption, std::string(i == 0 ? "100.00%" : i == 1 ? "0.00%" : "50.00%"));
      EXPECT_EQ(Shortfall(bar.m_hWnd, bar.TextFont(), caption, client.right - 2, client.bottom), "");
      EXPECT_EQ(bar.FillColor(), fills[i]);
      EXPECT_GE(Contrast(bar.TextColor(), bar.FillColor()), 4.5);
      EXPECT_GE(Contrast(bar.TextColor(), bar.BackColor()), 4.5);
    }
    vane.DestroyWindow();
  }
}

}  // namespace

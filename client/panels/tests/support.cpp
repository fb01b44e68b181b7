#include "support.h"

#include "client/business/InstMgr.h"
#include "client/business/tests/fill.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/panels/OrderChecks.h"
#include "client/panels/PanelsResource.h"
#include "client/panels/TradeDlg.h"
#include "client/foundation/MessageBoxSeam.h"
#include "platform/user_test.h"

namespace panelstest {

OrderRecorder::OrderRecorder() {
  // The lambda holds this, so the recorder must stay at one address until its destructor takes the
  // function out.
  SetPlaceOrderFunction([this](RspPlaceOrder& rsp, const OrderParam& order, int mode) {
    orders.push_back({order, mode});
    // The code is independent of result, unlike the cancellation's below: a test that wants a
    // failing code sets both.
    rsp.rsp_code = code;
    rsp.rsp_msg = result == 0 ? "委托成功" : "委托失败";
    // Counted after the push, so the first order gets "L1"; refused orders use up a number too.
    rsp.local_order_no = "L" + std::to_string(orders.size());
    return result;
  });
  SetCancelOrderFunction([this](RspHeader& rsp, ReqCancelOrder& req, int mode) {
    cancels.push_back(req.cancel_order_no);
    cancelModes.push_back(mode);
    rsp.rsp_code = cancelResult == 0 ? "00000000" : "HJ0001";
    rsp.rsp_msg = cancelResult == 0 ? "撤单成功" : "撤单失败";
    return cancelResult;
  });
}

OrderRecorder::~OrderRecorder() {
  SetPlaceOrderFunction(nullptr);
  SetCancelOrderFunction(nullptr);
}

DialogAnswers::DialogAnswers(std::vector<Answer> list) : answers(std::move(list)) {
  platform::test::SetModalHandler([this](HWND modal) {
    // Once the answers run out, a further dialog is neither recorded nor answered here.
    if (next >= answers.size()) return;
    const Answer answer = answers[next++];
    titles.push_back(platform::test::Text(modal));
    HWND body = platform::test::FindControl(modal, IDC_CONFIRM_BODY);
    bodies.push_back(body ? platform::test::Text(body) : std::string());
    // Ticked before the command is sent, because the dialog handles OK within that call.
    if (answer == kOkNoAsk) ::CheckDlgButton(modal, IDC_CONFIRM_NO_ASK, BST_CHECKED);
    ::SendMessage(modal, WM_COMMAND, answer == kCancel ? IDCANCEL : IDOK, 0);
  });
}

DialogAnswers::~DialogAnswers() { platform::test::SetModalHandler(nullptr); }

void ResetOptions() {
  CConfigMgr& config = CConfigMgr::Instance();
  config.m_AskConfirm = false;
  config.m_PosiOFConfirm = false;
  config.m_CancelOrderConfirm = false;
  config.m_ModifyOrderConfirm = false;
  config.m_RiskSimpleMaxHand = 0;
  config.m_RiskOffsetPrice = 0;
  config.m_RiskClearMode = 0;
  config.m_TipsAndFeedBackOrderSucceed = 0;
  config.m_TipsAndFeedBackOrderFail = 0;
  config.m_TipsAndFeedBackCancelSucceed = 0;
  config.m_TipsAndFeedBackCancelFail = 0;
  config.m_MatchBrisk = true;
  config.m_PartMatchTime = 2;
  config.m_AllMatchTime = 2;
  config.m_ModifyOrderDelay = 0;
  config.m_ActiveOrder = false;
  config.m_ShowDeferMode = true;
  config.m_ShowOrderType = true;
  MessageBoxStandIn::Reset();
}

void AddInstWithQuote(const std::string& id, double last, double bid, double ask, double lower, double upper,
                      int marketKind) {
  tablefill::AddInst(id, marketKind, 0.01, 0, 0, 1000);
  QuoteRecord quote;
  quote.key = InstKey(id);
  quote.SetField(QuoteRecord::kLast, last);
  quote.SetField(QuoteRecord::kBid1, bid);
  quote.SetField(QuoteRecord::kAsk1, ask);
  quote.SetField(QuoteRecord::kLowLimit, lower);
  quote.SetField(QuoteRecord::kHighLimit, upper);
  // The field after each best price holds its lots. The two differ so that swapped sides show: the
  // panel test reads 7 for the bid and 9 for the ask.
  quote.SetField(QuoteRecord::kBid1 + 1, 7);
  quote.SetField(QuoteRecord::kAsk1 + 1, 9);
  CQuoteCache::Instance().UpdateQuote(quote);
}

std::string UserOption(const std::string& key) {
  CConfigMgr& config = CConfigMgr::Instance();
  return config.ReadIniString("System", key, config.GetUserIniPath(), "");
}

std::string Cell(CListControl& list, int row, const char* key) { return list.GetCellTextById(row, key).GetString(); }

COLORREF RowTextColor(CListControl& list, int row) {
  const CListControl::GridColor* color = list.FindCellColor(row, 0);
  // An explicit black is also 0, so it reads the same as no colour.
  return color ? color->text : 0;
}

void SelectRows(CListCtrl& list, std::initializer_list<int> rows) {
  // The mask limits the change to the selection, leaving the focused row alone.
  for (int row = 0; row < list.GetItemCount(); ++row) list.SetItemState(row, 0, LVIS_SELECTED);
  for (int row : rows) list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
}

ProposalCatcher::ProposalCatcher() {
  // The window is never shown; it exists because registration needs a handle.
  CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr);
  CMsgNotifyMgr::Instance().Register(kGroupOrderProposal, m_hWnd);
}

ProposalCatcher::~ProposalCatcher() {
  // Comes before DestroyWindow, which resets m_hWnd.
  CMsgNotifyMgr::Instance().Unregister(kGroupOrderProposal, m_hWnd);
  DestroyWindow();
}

LRESULT ProposalCatcher::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kMsgOrderProposal) return CWnd::WindowProc(message, wParam, lParam);
  // Copies the order, since wParam points at the sender's own object, which may change or vanish
  // after the call.
  proposals.emplace_back(*reinterpret_cast<OrderParam*>(wParam), lParam);
  return 1;
}

}  // namespace panelstest

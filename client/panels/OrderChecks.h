#pragma once
// The one set of order checks of the trading panels and the one road by
// which an order leaves them. Every panel that sends an order (the order
// entry panel by its button and by a fill-and-send request, the order
// flow's modification) goes through SendCheckedOrder, which refuses an
// order without a quantity or without an order instruction before anything
// is sent. The four checks of the order entry panel are free operations on
// an order: each shows its own messages and answers whether the order may
// go on; the edit passed in (may be null) takes the focus when it refuses.
#include <functional>
#include <string>

#include <afxwin.h>

#include "client/trade/TradeRecords.h"
#include "client/messages/MsgOrder.h"

// The return code of an order refused because the daily statement is not
// confirmed.
inline const char kDailyStatementUnconfirmed[] = "HJ4034";
// The main window's command that opens the daily statement confirmation.
constexpr UINT kCommandConfirmDailyStatement = 1037;
// The quote-driven market (market id "60") and the trade kind its orders
// take: the kind of that market, whose order codes are 4110 and 4112 and
// whose market id is "60" again.
constexpr int kQuoteDrivenMarketKind = 6;
constexpr int kQuoteDrivenTradeKind = 10;

// Delivery (8) and neutral-warehouse (9) orders have no price of their own.
bool IsDeliveryTradeKind(int kind);

// An empty instrument, no side or no trade kind is refused.
bool CheckInstAndDirection(const OrderParam& order);
// A quantity not above 0 is refused; a quantity above the largest orderable
// one (when maxAmount is 0 or more) or above the per-order limit asks
// whether to go on.
bool CheckAmount(const OrderParam& order, CWnd* amountEdit, int maxAmount);
// Only while the price edit is enabled (or none is given) and the trade kind
// is not 8 or 9: a price outside the quote's limits is refused (limits below
// or at 1 are not checked); a price farther from the last price than the
// offset setting allows asks whether to go on.
bool CheckPrice(const OrderParam& order, CWnd* priceEdit);
// The overflow warning and the order confirmation the options ask for.
bool ConfirmOrder(const OrderParam& order);
// The confirmation of an order of a quote board, owned by `owner`; switching
// the confirmation off is asked once more in a box of `boxStyle`.
bool ConfirmQuoteOrder(CWnd* owner, const OrderParam& order, UINT boxStyle);

// A typed price as it is sent: two decimals, the third rounding down from 0
// to 5 and up from 6, plus 0.000000001.
double RoundOrderPrice(double price);

// Why an order may not be sent at all: "" when it may, else the message
// shown (no instrument, no side, no quantity, no order instruction, a
// trade type without an order code).
std::string OrderRefusal(const OrderParam& order);

// Sends the order through the trade handler, unless OrderRefusal refuses it
// (then it shows the message, sends nothing and answers -1). A market
// instruction goes out with price 0. After the answer, a return code of
// HJ4034 asks whether to confirm the daily statement when askDailyStatement
// is set. Answers the trade handler's result (0 success). With
// keepUnshownFailure an answered failure that the tip mode does not show is
// kept among the prompts all the same (KeepUnshownFailure).
int SendCheckedOrder(RspPlaceOrder& rsp, OrderParam order, int tipMode, bool askDailyStatement,
                     bool keepUnshownFailure = false);

// A failed order or cancellation whose tip the feedback options leave out
// (`tipMode`) is still told: its failure tip ("下单失败", "撤单失败" with
// the server's message) is kept unread among the prompts, without popping
// up, so that the customer can find why nothing was placed or cancelled.
void KeepUnshownOrderFailure(int result, int tipMode, const RspHeader& rsp);
void KeepUnshownCancelFailure(int result, int tipMode, const RspHeader& rsp);

// The tip mode of an order from the two feedback options.
int OrderTipMode();
// The tip mode of a cancellation from its two feedback options.
int CancelTipMode();

// The trade handler's order and cancel calls; tests put recorders in their
// place (an empty function restores the trade handler).
using PlaceOrderFunction = std::function<int(RspPlaceOrder&, const OrderParam&, int)>;
void SetPlaceOrderFunction(PlaceOrderFunction function);
using CancelOrderFunction = std::function<int(RspHeader&, ReqCancelOrder&, int)>;
void SetCancelOrderFunction(CancelOrderFunction function);
int CallCancelOrder(RspHeader& rsp, ReqCancelOrder& req, int mode);

/*
 * Describes the messages of fixing-price trading: looking up sessions and prices, reporting a
 * reference price, placing and cancelling orders, and carrying an order into the next game. Each
 * field list is expanded by WIRE_RECORD or WIRE_RESPONSE into one record, and the closing list
 * assigns the layouts to codes. The game_id and prod_code fields recur through the requests and
 * tie a report, an order or a continuation to its game and product. The requests all start with
 * oper_flag.
 */
#pragma once
// Fixing-price trading messages: records, their layouts and
// the transactions that carry them.
// Each record is its list of fields (see Records.h).
#include "client/messages/Common.h"

// The rows of the answer also carry the two first_fr_ times, which the
// request has no field for.
#define REQ_QUERY_FP_SESSIONS_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                     \
  FIELD(Text, prod_code)                    \
  FIELD(Text, game_id)                      \
  FIELD(Text, game_name)                    \
  FIELD(Text, game_start_time)              \
  FIELD(Text, is_settle_price)              \
  FIELD(Text, control_type)                 \
  FIELD(Int, open_continue_time)            \
  FIELD(Int, refprice_start_continue_time)  \
  FIELD(Int, refprice_end_continue_time)    \
  FIELD(Int, first_mr_start_continue_time)  \
  FIELD(Int, first_mr_end_continue_time)    \
  FIELD(Int, other_mr_start_continue_time)  \
  FIELD(Int, other_mr_end_continue_time)    \
  FIELD(Int, other_fr_start_continue_time)  \
  FIELD(Int, other_fr_end_continue_time)
// The start of a game is Text, while the lengths of its phases are Int and can be calculated with
// directly. They go in pairs, such as other_mr_start_continue_time and other_mr_end_continue_time.
WIRE_RECORD(ReqQueryFpSessions, REQ_QUERY_FP_SESSIONS_FIELDS);

#define RSP_QUERY_FP_SESSIONS_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                     \
  FIELD(Table, htm_fp_round)
// The sessions are table rows, and the request record does not cover all their keys; read the two
// first_fr_ times from the row itself.
WIRE_RESPONSE(RspQueryFpSessions, RSP_QUERY_FP_SESSIONS_FIELDS);

#define REQ_QUERY_FP_PRICE_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                  \
  FIELD(Text, cust_id)                   \
  FIELD(Text, prod_code)                 \
  FIELD(Text, exch_date)
WIRE_RECORD(ReqQueryFpPrice, REQ_QUERY_FP_PRICE_FIELDS);

// The answer carries no oper_flag.
#define RSP_QUERY_FP_PRICE_FIELDS(FIELD) \
  FIELD(Num, last_settle_price)          \
  FIELD(Text, is_refPrice_flag)          \
  FIELD(Table, htm_result)
// last_settle_price stands outside the table as a Num, so it can be read without going through the
// rows.
WIRE_RESPONSE(RspQueryFpPrice, RSP_QUERY_FP_PRICE_FIELDS);

// oper_flag: 1 query, 2 report (report_price set only then).
#define REQ_REPORT_REFERENCE_PRICE_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                          \
  FIELD(Text, exch_date)                         \
  FIELD(Text, member_id)                         \
  FIELD(Text, acct_no)                           \
  FIELD(Text, prod_code)                         \
  FIELD(Text, game_id)                           \
  FIELD(Text, report_price)
// report_price is Text, so clear it when reusing a record from a report (2) for a query (1).
WIRE_RECORD(ReqReportReferencePrice, REQ_REPORT_REFERENCE_PRICE_FIELDS);

#define RSP_REPORT_REFERENCE_PRICE_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                          \
  FIELD(Table, htm_refprice_info)
WIRE_RESPONSE(RspReportReferencePrice, RSP_REPORT_REFERENCE_PRICE_FIELDS);

// Buy (4401) and sell (4402) declarations.
#define REQ_FP_ORDER_FIELDS(FIELD) \
  FIELD(Int, oper_flag)            \
  FIELD(Text, client_serial_no)    \
  FIELD(Text, acct_no)             \
  FIELD(Text, prod_code)           \
  FIELD(Text, market_id)           \
  FIELD(Text, bs)                  \
  FIELD(Int, entr_amount)          \
  FIELD(Text, order_send_type)     \
  FIELD(Text, order_type)          \
  FIELD(Text, game_id)             \
  FIELD(Text, round_id)            \
  FIELD(Text, price)               \
  FIELD(Text, client_serial_no_all)
// The side is stated twice, by the code and by bs, so a record filled for 4401 needs a new bs
// before it goes out as 4402. entr_amount is an Int and cannot hold part of a unit, while price is
// Text.
WIRE_RECORD(ReqFpOrder, REQ_FP_ORDER_FIELDS);

#define RSP_FP_ORDER_FIELDS(FIELD) \
  FIELD(Int, oper_flag)            \
  FIELD(Text, client_serial_no)    \
  FIELD(Text, local_order_no)      \
  FIELD(Text, order_no)
// client_serial_no is in the request as well, which lets a caller match the answer to its order;
// local_order_no and order_no are new in the answer.
WIRE_RESPONSE(RspFpOrder, RSP_FP_ORDER_FIELDS);

#define REQ_CANCEL_ALL_FP_ORDERS_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                        \
  FIELD(Text, acct_no)                         \
  FIELD(Text, prod_code)                       \
  FIELD(Text, bs)
// Has no order number and no game_id, so it cannot be narrowed to a single order, only to an
// account, a product and a side.
WIRE_RECORD(ReqCancelAllFpOrders, REQ_CANCEL_ALL_FP_ORDERS_FIELDS);

// oper_flag: 1 continue into the next game, 2 cancel that, 3 query.
#define REQ_CONTINUE_FP_ORDER_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                     \
  FIELD(Text, exch_date)                    \
  FIELD(Text, acct_no)                      \
  FIELD(Text, member_id)                    \
  FIELD(Text, prod_code)                    \
  FIELD(Text, game_id)
WIRE_RECORD(ReqContinueFpOrder, REQ_CONTINUE_FP_ORDER_FIELDS);

// operation_type "1": the order is continued, "0": it is not.
#define RSP_CONTINUE_FP_ORDER_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                     \
  FIELD(Text, exch_date)                    \
  FIELD(Text, operation_type)               \
  FIELD(Text, acct_no)                      \
  FIELD(Text, cust_id)                      \
  FIELD(Text, member_id)                    \
  FIELD(Text, prod_code)                    \
  FIELD(Text, game_id)
// oper_flag and operation_type are different scales: after a query (oper_flag 3) the state is in
// operation_type, where "0" means not continued. Cancelling is asked for with 2, not with "0".
WIRE_RESPONSE(RspContinueFpOrder, RSP_CONTINUE_FP_ORDER_FIELDS);

// The transactions of these messages (see DECLARE_TRANSACTIONS).
#define FIXING_TRANSACTIONS(TRANSACTION)                                                        \
  TRANSACTION(QueryFpSessions, "4003", kReqQueryFpSessions, kRspQueryFpSessions)                \
  TRANSACTION(QueryFpPrice, "4111", kReqQueryFpPrice, kRspQueryFpPrice)                         \
  TRANSACTION(ReportReferencePrice, "4301", kReqReportReferencePrice, kRspReportReferencePrice) \
  TRANSACTION(FpBuy, "4401", kReqFpOrder, kRspFpOrder)                                          \
  TRANSACTION(FpSell, "4402", kReqFpOrder, kRspFpOrder)                                         \
  TRANSACTION(CancelAllFpOrders, "4405", kReqCancelAllFpOrders, kRspHeader)                     \
  TRANSACTION(ContinueFpOrder, "F406", kReqContinueFpOrder, kRspContinueFpOrder)
// FpBuy and FpSell share both layouts, so a change for one side affects the other. Codes have to
// stay strings: "F406" is not a number.
DECLARE_TRANSACTIONS(FIXING_TRANSACTIONS);

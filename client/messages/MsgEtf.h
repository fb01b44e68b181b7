/*
 * Describes the messages for looking up and binding ETF funds, trading them, and applying for,
 * revoking or cancelling a charge margin. Two field lists are building blocks: the fund's fields
 * and the trade's basket are passed the same FIELD macro from inside larger lists, so one edit
 * changes several records at once. WIRE_RECORD and WIRE_RESPONSE turn the finished lists into
 * requests and answers, and the closing list assigns these to codes, with some records serving
 * several transactions. Requests start with oper_flag, except the one for the ETF flow.
 */
#pragma once
// ETF and charge-margin messages: records, their layouts and
// the transactions that carry them.
// Each record is its list of fields (see Records.h).
#include "client/messages/Common.h"

// One ETF fund, as a row of the 4510 table gives it.
#define ETF_FUND_INFO_FIELDS(FIELD)      \
  FIELD(Text, exch_date)                 \
  FIELD(Text, etf_id)                    \
  FIELD(Text, etf_name)                  \
  FIELD(Text, prod_code1)                \
  FIELD(Text, day_cash_balance1)         \
  FIELD(Text, last_cash_balance1)        \
  FIELD(Text, prod_code2)                \
  FIELD(Text, day_cash_balance2)         \
  FIELD(Text, last_cash_balance2)        \
  FIELD(Text, prod_code3)                \
  FIELD(Text, day_cash_balance3)         \
  FIELD(Text, last_cash_balance3)        \
  FIELD(Text, prod_code4)                \
  FIELD(Text, day_cash_balance4)         \
  FIELD(Text, last_cash_balance4)        \
  FIELD(Text, prod_code5)                \
  FIELD(Text, day_cash_balance5)         \
  FIELD(Text, last_cash_balance5)        \
  FIELD(Text, min_exch_volumn)           \
  FIELD(Text, min_exch_weight)           \
  FIELD(Text, day_subscription_limit)    \
  FIELD(Text, day_redemption_limit)      \
  FIELD(Text, subs_rede_flag)            \
  FIELD(Text, weight_of_share)           \
  FIELD(Text, start_subscription_date)   \
  FIELD(Text, end_subscription_date)     \
  FIELD(Text, confirm_subscription_date) \
  FIELD(Text, etf_sub_state)
// The list holds 28 fields and feeds three records: this one and both sides of 4510. Five products
// take three fields each, joined by their number: day_cash_balance2 and last_cash_balance2 belong
// to prod_code2. All of it is Text, so amounts have to be converted before they are compared; as
// text, "100" sorts before "20".
WIRE_RECORD(EtfFundInfo, ETF_FUND_INFO_FIELDS);

// The fund of one row of a 4510 table (keys the row lacks stay empty).
EtfFundInfo EtfFundOfRow(const HashtableMsg& table, unsigned int row);

#define REQ_QUERY_ETF_FUNDS_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                   \
  ETF_FUND_INFO_FIELDS(FIELD)
// The fund's 28 fields follow oper_flag on the same level, which makes 29, and not as a nested
// EtfFundInfo. A field called oper_flag added to the fund list would therefore appear twice here
// and fail to compile.
WIRE_RECORD(ReqQueryEtfFunds, REQ_QUERY_ETF_FUNDS_FIELDS);

#define RSP_QUERY_ETF_FUNDS_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                   \
  ETF_FUND_INFO_FIELDS(FIELD)             \
  FIELD(Table, htm_result)
// Has the fields of one fund and also a table for several. EtfFundOfRow turns a row of such a
// table into an EtfFundInfo; because missing keys stay empty there, an empty field may mean that
// the row did not have it. The name htm_result is taken here and cannot be added to the fund list.
WIRE_RESPONSE(RspQueryEtfFunds, RSP_QUERY_ETF_FUNDS_FIELDS);

// oper_flag: 1 the bindings, 2 bind, 3 release.
#define REQ_BIND_ETF_FUND_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                 \
  FIELD(Text, branch_id)                \
  FIELD(Text, acct_no)                  \
  FIELD(Text, etf_id)                   \
  FIELD(Text, acct_stock_no)            \
  FIELD(Text, deposit_unit)             \
  FIELD(Text, etf_bind_flag)
// The same record lists, makes and releases bindings, so the flag decides whether anything
// changes: 1 only reads, 2 and 3 alter the binding.
WIRE_RECORD(ReqBindEtfFund, REQ_BIND_ETF_FUND_FIELDS);

#define RSP_BIND_ETF_FUND_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                 \
  FIELD(Text, acct_no)                  \
  FIELD(Text, cust_name)                \
  FIELD(Text, etf_id)                   \
  FIELD(Text, acct_stock_no)            \
  FIELD(Text, etf_bind_flag)            \
  FIELD(Text, deposit_unit)             \
  FIELD(Table, htm_bind_list)
// Repeats the request's fields without branch_id and adds cust_name and the table of bindings.
// deposit_unit and etf_bind_flag stand in the opposite order to the request, so copy between the
// two by name and not by position.
WIRE_RESPONSE(RspBindEtfFund, RSP_BIND_ETF_FUND_FIELDS);

// A subscription, purchase or redemption of a fund: the trade, the accounts,
// the units, the five products with their weights and the totals.
#define ETF_BASKET_FIELDS(FIELD) \
  FIELD(Text, b_etf_trade_type)  \
  FIELD(Text, acct_no)           \
  FIELD(Text, etf_id)            \
  FIELD(Text, acct_stock_no)     \
  FIELD(Text, deposit_unit)      \
  FIELD(Text, prod_code1)        \
  FIELD(Text, weight1)           \
  FIELD(Text, prod_code2)        \
  FIELD(Text, weight2)           \
  FIELD(Text, prod_code3)        \
  FIELD(Text, weight3)           \
  FIELD(Text, prod_code4)        \
  FIELD(Text, weight4)           \
  FIELD(Text, prod_code5)        \
  FIELD(Text, weight5)           \
  FIELD(Text, total_weight)      \
  FIELD(Text, total_volume)

// Subscription and purchase both send oper_flag 0.
#define REQ_ETF_PURCHASE_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                \
  ETF_BASKET_FIELDS(FIELD)
// Subscription and purchase share the code 4551, this layout and the flag, which leaves
// b_etf_trade_type as the field that names the kind of trade. The totals are plain fields that do
// not follow the products: with weight1 at 30 and weight2 at 20, total_weight holds whatever the
// caller put there. Set it again after changing a weight.
WIRE_RECORD(ReqEtfPurchase, REQ_ETF_PURCHASE_FIELDS);

#define REQ_ETF_REDEEM_FIELDS(FIELD) \
  FIELD(Int, oper_flag)              \
  FIELD(Text, exch_date)             \
  FIELD(Text, acct_no)               \
  FIELD(Text, etf_id)                \
  FIELD(Text, acct_stock_no)         \
  FIELD(Text, deposit_unit)          \
  FIELD(Text, total_volume)
// Does not use the basket list: a redemption sends the units and the total volume, but no
// products, weights or b_etf_trade_type. It has an exch_date, which the purchase request lacks.
WIRE_RECORD(ReqEtfRedeem, REQ_ETF_REDEEM_FIELDS);

// The answer of 4551 and 4552; it carries no oper_flag.
#define RSP_ETF_PURCHASE_FIELDS(FIELD) \
  FIELD(Text, acct_no)                 \
  FIELD(Text, etf_id)                  \
  FIELD(Text, local_serial_no)
// local_serial_no is worth keeping, since the flow answer carries a field of the same name by
// which the trade can be recognised. The flow request has no such field, so the match has to be
// made on what comes back.
WIRE_RESPONSE(RspEtfPurchase, RSP_ETF_PURCHASE_FIELDS);

// One of the two requests without oper_flag.
#define REQ_QUERY_ETF_FLOW_FIELDS(FIELD) \
  FIELD(Text, b_etf_trade_type)          \
  FIELD(Text, acct_no)                   \
  FIELD(Text, etf_id)                    \
  FIELD(Text, acct_type)                 \
  FIELD(Text, branch_id)                 \
  FIELD(Text, grade_id)
// Code that sets oper_flag on any request it is given does not compile for this type. The kind of
// trade is chosen with b_etf_trade_type instead.
WIRE_RECORD(ReqQueryEtfFlow, REQ_QUERY_ETF_FLOW_FIELDS);

#define RSP_QUERY_ETF_FLOW_FIELDS(FIELD) \
  FIELD(Text, exch_date)                 \
  ETF_BASKET_FIELDS(FIELD)               \
  FIELD(Text, b_real_exch_fare)          \
  FIELD(Text, m_real_exch_fare)          \
  FIELD(Text, real_case_bal)             \
  FIELD(Text, local_serial_no)           \
  FIELD(Text, b_serial_no)               \
  FIELD(Text, trade_state)               \
  FIELD(Table, htm_result)
// The basket puts 17 fields between exch_date and the fares, 25 in all. It is the same list that
// 4551 sends, so a sixth product added there would change this answer and the purchase request
// together.
WIRE_RESPONSE(RspQueryEtfFlow, RSP_QUERY_ETF_FLOW_FIELDS);

// oper_flag: 0 the flow, 1 apply, 2 revoke an application.
#define REQ_APPLY_CHARGE_MARGIN_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                       \
  FIELD(Text, local_serial_no)                \
  FIELD(Text, acct_no)                        \
  FIELD(Text, offsetid)                       \
  FIELD(Text, quantity)                       \
  FIELD(Text, duedate)                        \
  FIELD(Text, charge_stat)                    \
  FIELD(Text, charge_cancel_stat)             \
  FIELD(Text, b_offsetapplyno)                \
  FIELD(Text, esti_amount)                    \
  FIELD(Text, e_exch_time_start)              \
  FIELD(Text, e_exch_time_end)                \
  FIELD(Text, charge_end_date_start)          \
  FIELD(Text, charge_end_date_end)            \
  FIELD(Text, offset_exch_type)               \
  FIELD(Text, e_term_type)                    \
  FIELD(Text, c_term_type)                    \
  FIELD(Text, branch_id)                      \
  FIELD(Text, acct_type)
// All three flags share these fields. Two periods are given as pairs, e_exch_time_start with
// e_exch_time_end and charge_end_date_start with charge_end_date_end; being Text, they are not
// checked for order. Flag 2 withdraws an application here, while the same 2 sent with 4612 cancels
// a charge, so the flag means nothing without its code.
WIRE_RECORD(ReqApplyChargeMargin, REQ_APPLY_CHARGE_MARGIN_FIELDS);

#define RSP_APPLY_CHARGE_MARGIN_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                       \
  FIELD(Table, charge_resut)
// Query, application and revocation all answer with this table, and the returned oper_flag tells
// them apart.
WIRE_RESPONSE(RspApplyChargeMargin, RSP_APPLY_CHARGE_MARGIN_FIELDS);

#define REQ_OFFSET_PRODUCTS_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                   \
  FIELD(Text, offset_id)                  \
  FIELD(Text, offset_name)                \
  FIELD(Text, offset_prod_type)           \
  FIELD(Text, offset_name_2)              \
  FIELD(Num, price_mul)                   \
  FIELD(Num, dis_rate)                    \
  FIELD(Num, fund_mul)                    \
  FIELD(Num, most_date)                   \
  FIELD(Text, is_exch)                    \
  FIELD(Text, offset_prod_stat)           \
  FIELD(Text, exch_date)                  \
  FIELD(Text, c_term_type)                \
  FIELD(Text, c_teller_id)                \
  FIELD(Text, c_date)                     \
  FIELD(Text, o_term_type)                \
  FIELD(Text, o_teller_id)                \
  FIELD(Text, o_date)
// The product key is offset_id here but offsetid in the 4610 and 4612 requests, so a product found
// with this message has to be copied across by hand. Four fields, price_mul, dis_rate, fund_mul
// and most_date, are Num, where the other margin requests keep even quantities as Text. The fields
// starting with c_ and o_ form two sets of terminal type, teller and date.
WIRE_RECORD(ReqOffsetProducts, REQ_OFFSET_PRODUCTS_FIELDS);

#define RSP_OFFSET_PRODUCTS_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                   \
  FIELD(Table, offset_prod_resut)
// The record is named OffsetProducts but its transaction QueryOffsetProducts, so search for both
// names when tracing 4611.
WIRE_RESPONSE(RspOffsetProducts, RSP_OFFSET_PRODUCTS_FIELDS);

// oper_flag: 0 the cancellation flow, 2 cancel a charge.
#define REQ_CANCEL_CHARGE_MARGIN_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                        \
  FIELD(Text, acct_no)                         \
  FIELD(Text, offsetid)                        \
  FIELD(Text, b_offsetapplyno)                 \
  FIELD(Text, e_exch_time_start)               \
  FIELD(Text, e_exch_time_end)                 \
  FIELD(Text, charge_end_date_start)           \
  FIELD(Text, charge_end_date_end)             \
  FIELD(Text, e_term_type)                     \
  FIELD(Text, c_term_type)                     \
  FIELD(Text, exch_date_start)                 \
  FIELD(Text, exch_date_end)
// Three periods can be given: e_exch_time, charge_end_date and exch_date, each as a _start and an
// _end field. The last of them is not in the 4610 request.
WIRE_RECORD(ReqCancelChargeMargin, REQ_CANCEL_CHARGE_MARGIN_FIELDS);

#define RSP_CANCEL_CHARGE_MARGIN_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                        \
  FIELD(Text, offsetapplyno)                   \
  FIELD(Text, appdate)                         \
  FIELD(Text, apptime)                         \
  FIELD(Text, offsetid)                        \
  FIELD(Text, offsetname)                      \
  FIELD(Text, quantity)                        \
  FIELD(Text, duedate)                         \
  FIELD(Text, submitdate)                      \
  FIELD(Text, state)                           \
  FIELD(Text, exch_date)                       \
  FIELD(Table, charge_cancel_resut)
// Carries the fields of one charge next to a table. The application number is offsetapplyno here
// and b_offsetapplyno in the request, and the product is offsetid with offsetname, so field names
// from 4611 do not fit.
WIRE_RESPONSE(RspCancelChargeMargin, RSP_CANCEL_CHARGE_MARGIN_FIELDS);

// The transactions of these messages (see DECLARE_TRANSACTIONS).
#define ETF_TRANSACTIONS(TRANSACTION)                                                  \
  TRANSACTION(QueryEtfFunds, "4510", kReqQueryEtfFunds, kRspQueryEtfFunds)             \
  TRANSACTION(BindEtfFund, "4530", kReqBindEtfFund, kRspBindEtfFund)                   \
  TRANSACTION(EtfSubscribe, "4551", kReqEtfPurchase, kRspEtfPurchase)                  \
  TRANSACTION(EtfPurchase, "4551", kReqEtfPurchase, kRspEtfPurchase)                   \
  TRANSACTION(EtfRedeem, "4552", kReqEtfRedeem, kRspEtfPurchase)                       \
  TRANSACTION(QueryEtfFlow, "4553", kReqQueryEtfFlow, kRspQueryEtfFlow)                \
  TRANSACTION(ApplyChargeMargin, "4610", kReqApplyChargeMargin, kRspApplyChargeMargin) \
  TRANSACTION(QueryOffsetProducts, "4611", kReqOffsetProducts, kRspOffsetProducts)     \
  TRANSACTION(CancelChargeMargin, "4612", kReqCancelChargeMargin, kRspCancelChargeMargin)
// EtfSubscribe and EtfPurchase are the same in code and layouts and differ only in name, so a
// lookup by "4551" cannot tell which was sent. RspEtfPurchase answers both of them and EtfRedeem,
// so a field added for one reaches all three.
DECLARE_TRANSACTIONS(ETF_TRANSACTIONS);

/*
 * Turns lists of order fields into request and response structs plus the constant layouts that
 * describe them. A request record is filled by the caller and written to a packet by EncodeRecord;
 * the answer is read back by DecodeRecord through the response layout. The field name is both the
 * struct member and the wire key, and the list order is the order in which fields are stored and
 * read. The closing table ties a transaction name to its code and its two layouts, so it has to
 * follow the records it names.
 */
#pragma once
// Order messages: records, their layouts and
// the transactions that carry them.
// Each record is its list of fields (see Records.h).
#include "client/messages/Common.h"

// Here oper_flag is Text, while the other requests of this header have it as Int, so it starts
// empty instead of 0 and goes through the check for "#" and "=". An unset field is still stored,
// as an empty text or a zero.
#define REQ_PLACE_ORDER_FIELDS(FIELD) \
  FIELD(Text, oper_flag)              \
  FIELD(Text, client_serial_no)       \
  FIELD(Text, acct_no)                \
  FIELD(Text, cust_id)                \
  FIELD(Text, bank_no)                \
  FIELD(Text, b_market_id)            \
  FIELD(Text, prod_code)              \
  FIELD(Text, offset_flag)            \
  FIELD(Text, deli_flag)              \
  FIELD(Text, bs)                     \
  FIELD(Num, entr_price)              \
  FIELD(Int, entr_amount)             \
  FIELD(Text, cov_type)               \
  FIELD(Text, match_type)             \
  FIELD(Text, src_match_no)           \
  FIELD(Text, order_send_type)        \
  FIELD(Text, auto_send_time_s)       \
  FIELD(Text, auto_send_time_e)       \
  FIELD(Text, auto_send_stat_s)       \
  FIELD(Text, auto_send_stat_t)       \
  FIELD(Text, auto_send_way)          \
  FIELD(Text, auto_send_comp)         \
  FIELD(Text, auto_send_price)        \
  FIELD(Text, bourse_id)              \
  FIELD(Num, entr_weight)             \
  FIELD(Text, product_id)             \
  FIELD(Text, order_type)
// One bad text refuses the whole order: with acct_no "12#3", EncodeRecord returns ok false and key
// "acct_no", and the packet stays unchanged because texts are checked before anything is stored.
WIRE_RECORD(ReqPlaceOrder, REQ_PLACE_ORDER_FIELDS);

// Both fields are Text, so an answer without local_order_no leaves it empty rather than keeping
// the value of an earlier decode.
#define RSP_PLACE_ORDER_FIELDS(FIELD) \
  FIELD(Text, client_serial_no)       \
  FIELD(Text, local_order_no)
// RspHeader is the base because DecodeRecord writes rsp_msg into the record before it reads the
// listed fields.
WIRE_RESPONSE(RspPlaceOrder, RSP_PLACE_ORDER_FIELDS);

#define REQ_CANCEL_ORDER_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                \
  FIELD(Text, cancel_order_no)
WIRE_RECORD(ReqCancelOrder, REQ_CANCEL_ORDER_FIELDS);

// cov_price is Text and goes out exactly as the caller wrote it, whereas cov_amount is an int and
// is sent as 0 when unset.
#define REQ_TRIAL_CLOSE_POSITION_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                        \
  FIELD(Text, acct_no)                         \
  FIELD(Text, prod_code)                       \
  FIELD(Text, cov_bs)                          \
  FIELD(Text, cov_price)                       \
  FIELD(Int, cov_amount)
WIRE_RECORD(ReqTrialClosePosition, REQ_TRIAL_CLOSE_POSITION_FIELDS);

// The figures are kept as the texts received, so they must be converted before any arithmetic, and
// an empty one means the key was missing or had no value.
#define RSP_TRIAL_CLOSE_POSITION_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                        \
  FIELD(Text, acct_no)                         \
  FIELD(Text, cust_abbr)                       \
  FIELD(Text, prod_code)                       \
  FIELD(Text, remain_long)                     \
  FIELD(Text, remain_short)                    \
  FIELD(Text, cov_exch_fare)                   \
  FIELD(Text, cov_surplus)                     \
  FIELD(Text, can_use_bal)
WIRE_RESPONSE(RspTrialClosePosition, RSP_TRIAL_CLOSE_POSITION_FIELDS);

// Three rows of the transaction table use this layout with the same code, 4074, so neither the
// code nor the layout tells a query from an add or a cancel.
#define REQ_SERVER_COND_ORDER_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                     \
  FIELD(Text, start_date)                   \
  FIELD(Text, end_date)                     \
  FIELD(Text, acct_no)                      \
  FIELD(Text, delegate_type)                \
  FIELD(Text, src_match_no)                 \
  FIELD(Text, trigger_status)               \
  FIELD(Text, serial_no)                    \
  FIELD(Text, exch_type)                    \
  FIELD(Text, prod_code)                    \
  FIELD(Num, entr_price)                    \
  FIELD(Int, entr_amount)                   \
  FIELD(Text, entr_price_type)              \
  FIELD(Text, trigger_condition)            \
  FIELD(Text, trigger_value_type)           \
  FIELD(Text, trigger_value)                \
  FIELD(Int, base_adjust_step)              \
  FIELD(Int, entr_adjust_step)
WIRE_RECORD(ReqServerCondOrder, REQ_SERVER_COND_ORDER_FIELDS);

// order_status_set is a list, sent as the text of its ToString; that text may contain "=", but a
// "#" in it refuses the request.
#define REQ_QUERY_FORCE_CLOSE_ORDERS_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                            \
  FIELD(Text, acct_no)                             \
  FIELD(Text, instid)                              \
  FIELD(Text, gene_type)                           \
  FIELD(Text, begin_date)                          \
  FIELD(Text, end_date)                            \
  FIELD(List, order_status_set)
WIRE_RECORD(ReqQueryForceCloseOrders, REQ_QUERY_FORCE_CLOSE_ORDERS_FIELDS);

// The transactions of these messages (see DECLARE_TRANSACTIONS).
#define ORDER_TRANSACTIONS(TRANSACTION)                                                   \
  TRANSACTION(PlaceOrder, nullptr, kReqPlaceOrder, kRspPlaceOrder)                        \
  TRANSACTION(CancelOrder, "4061", kReqCancelOrder, kRspHeader)                           \
  TRANSACTION(TrialClosePosition, "4071", kReqTrialClosePosition, kRspTrialClosePosition) \
  TRANSACTION(QueryServerCondOrders, "4074", kReqServerCondOrder, kRspAlmList_alm_result) \
  TRANSACTION(AddServerCondOrder, "4074", kReqServerCondOrder, kRspAlmList_alm_result)    \
  TRANSACTION(CancelServerCondOrder, "4074", kReqServerCondOrder, kRspAlmList_alm_result) \
  TRANSACTION(QueryForceCloseOrders, "3069", kReqQueryForceCloseOrders, kRspAlmList_alm_result)
// PlaceOrder has nullptr in the place of the code, so whatever uses that code must test it before
// treating it as a string.
DECLARE_TRANSACTIONS(ORDER_TRANSACTIONS);

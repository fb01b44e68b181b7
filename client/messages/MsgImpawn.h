/*
 * Describes the messages for pledging between two customers and for cancelling such pledges. Both
 * halves work alike: one request lists flows, another carries a single application through its
 * steps, with oper_flag choosing the step. The cancellation half marks its own numbers, state and
 * amount with c_ and reads its rows from tables ending in _cancel. Field lists become records
 * first, and the table at the end then ties them to codes.
 */
#pragma once
// Pledge messages: records, their layouts and
// the transactions that carry them.
// Each record is its list of fields (see Records.h).
#include "client/messages/Common.h"

// Query conditions; an empty text is no condition. Dates are YYYYMMDD.
#define REQ_QUERY_IMPAWN_FLOW_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                     \
  FIELD(Text, impawn_no)                    \
  FIELD(Text, local_impawn_no)              \
  FIELD(Text, impawn_stat)                  \
  FIELD(Text, check_stat)                   \
  FIELD(Text, start_date)                   \
  FIELD(Text, end_date)                     \
  FIELD(Text, in_cust_id)                   \
  FIELD(Text, out_cust_id)
// Both the pledge's state and its check state can be conditions here, which the query for
// cancellable pledges does not offer.
WIRE_RECORD(ReqQueryImpawnFlow, REQ_QUERY_IMPAWN_FLOW_FIELDS);

// The answer of 5034 and 5104.
#define RSP_IMPAWN_FLOW_DETAIL_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                      \
  FIELD(Table, htm_impawn_flow_detail)
// Two transactions depend on this one layout, so a field added for 5034 also becomes part of the
// answer of 5104.
WIRE_RESPONSE(RspImpawnFlowDetail, RSP_IMPAWN_FLOW_DETAIL_FIELDS);

// oper_flag: 1 details of one application, 2 add, 3 modify, 4 delete, 5 apply,
// 6 revoke, 7 cancel, 8 check passed, 9 check failed.
#define REQ_QUERY_IMPAWN_DETAIL_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                       \
  FIELD(Text, local_impawn_no)                \
  FIELD(Text, impawn_no)                      \
  FIELD(Text, impawn_flag)                    \
  FIELD(Text, out_cust_id)                    \
  FIELD(Text, in_cust_id)                     \
  FIELD(Text, contact_no)                     \
  FIELD(Text, loan_no)                        \
  FIELD(Num, loan_bal)                        \
  FIELD(Text, due_date)                       \
  FIELD(Text, impawn_stat)                    \
  FIELD(Int, count)                           \
  FIELD(Text, stor_id)                        \
  FIELD(Text, variety_id)                     \
  FIELD(Int, impawn_std_amt)                  \
  FIELD(Text, check_stat)                     \
  ENTRY_CHECK_STAMP_FIELDS(FIELD)             \
  FIELD(Text, start_date)                     \
  FIELD(Text, out_member_id)                  \
  FIELD(Text, in_member_id)                   \
  FIELD(Text, days_count)                     \
  FIELD(Text, acct_no)                        \
  FIELD(List, alm_impawn_flow_detail)
// ENTRY_CHECK_STAMP_FIELDS is spliced in between check_stat and start_date, and the cancel request
// splices in the same list, so editing it alters both. Types are mixed: loan_bal is a Num, count
// and impawn_std_amt are Int, but days_count is Text. Flags 2 to 9 act on an application; only
// flag 1 merely reads.
WIRE_RECORD(ReqQueryImpawnDetail, REQ_QUERY_IMPAWN_DETAIL_FIELDS);

// Has the same two fields as RspImpawnFlowDetail but is a record of its own, so 5035 can change
// without touching 5034 and 5104.
#define RSP_QUERY_IMPAWN_DETAIL_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                       \
  FIELD(Table, htm_impawn_flow_detail)
WIRE_RESPONSE(RspQueryImpawnDetail, RSP_QUERY_IMPAWN_DETAIL_FIELDS);

// The seven fields are those of the flow query without impawn_stat and check_stat, so a caller
// cannot narrow this search by state.
#define REQ_QUERY_CANCELABLE_IMPAWNS_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                            \
  FIELD(Text, impawn_no)                           \
  FIELD(Text, local_impawn_no)                     \
  FIELD(Text, start_date)                          \
  FIELD(Text, end_date)                            \
  FIELD(Text, in_cust_id)                          \
  FIELD(Text, out_cust_id)
WIRE_RECORD(ReqQueryCancelableImpawns, REQ_QUERY_CANCELABLE_IMPAWNS_FIELDS);

// The c_ keys belong to the cancellation, not to the pledge it cancels. impawn_check_no,
// impawn_flag and check_stat carry no prefix although they are part of the same request.
#define REQ_QUERY_IMPAWN_CANCEL_DETAIL_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                              \
  FIELD(Text, impawn_check_no)                       \
  FIELD(Text, impawn_flag)                           \
  FIELD(Text, c_local_impawn_no)                     \
  FIELD(Text, c_impawn_no)                           \
  FIELD(Text, c_impawn_stat)                         \
  FIELD(Text, check_stat)                            \
  FIELD(Text, start_date)                            \
  FIELD(Text, end_date)                              \
  FIELD(Text, in_cust_id)                            \
  FIELD(Text, out_cust_id)
WIRE_RECORD(ReqQueryImpawnCancelDetail, REQ_QUERY_IMPAWN_CANCEL_DETAIL_FIELDS);

// The key ends in _cancel. A reader written for htm_impawn_flow_detail finds no such field here.
#define RSP_QUERY_IMPAWN_CANCEL_DETAIL_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                              \
  FIELD(Table, htm_impawn_flow_detail_cancel)
WIRE_RESPONSE(RspQueryImpawnCancelDetail, RSP_QUERY_IMPAWN_CANCEL_DETAIL_FIELDS);

// oper_flag: 1 details still modifiable, 2 add, 3 modify, 4 delete, 5 apply,
// 8 details that can be cancelled, 9 revoke at the exchange.
#define REQ_CANCEL_IMPAWN_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                 \
  FIELD(Text, c_local_impawn_no)        \
  FIELD(Text, c_impawn_no)              \
  FIELD(Text, impawn_check_no)          \
  FIELD(Text, impawn_flag)              \
  FIELD(Text, out_cust_id)              \
  FIELD(Text, in_cust_id)               \
  FIELD(Text, out_member_id)            \
  FIELD(Text, in_member_id)             \
  FIELD(Text, acct_no)                  \
  FIELD(Text, c_impawn_stat)            \
  FIELD(Int, count)                     \
  FIELD(Text, stor_id)                  \
  FIELD(Text, variety_id)               \
  FIELD(Int, c_impawn_amt)              \
  FIELD(Text, check_stat)               \
  ENTRY_CHECK_STAMP_FIELDS(FIELD)       \
  FIELD(List, alm_impawn_flow_detail_cancel)
// The flag values do not carry over from the pledge detail request. There 8 and 9 record a check
// as passed or failed; here 8 lists details and 9 revokes at the exchange. Sharing one set of
// constants between 5035 and 5106 would therefore trigger the wrong operation.
WIRE_RECORD(ReqCancelImpawn, REQ_CANCEL_IMPAWN_FIELDS);

// The two row fields differ in kind as well as in name: the _cancel key is a Table, the
// _can_cancel key a List, so each needs its own reading code.
#define RSP_CANCEL_IMPAWN_FIELDS(FIELD)       \
  FIELD(Int, oper_flag)                       \
  FIELD(Table, htm_impawn_flow_detail_cancel) \
  FIELD(List, alm_impawn_flow_detail_can_cancel)
WIRE_RESPONSE(RspCancelImpawn, RSP_CANCEL_IMPAWN_FIELDS);

// The transactions of these messages (see DECLARE_TRANSACTIONS).
#define IMPAWN_TRANSACTIONS(TRANSACTION)                                                                 \
  TRANSACTION(QueryImpawnFlow, "5034", kReqQueryImpawnFlow, kRspImpawnFlowDetail)                        \
  TRANSACTION(QueryImpawnDetail, "5035", kReqQueryImpawnDetail, kRspQueryImpawnDetail)                   \
  TRANSACTION(QueryCancelableImpawns, "5104", kReqQueryCancelableImpawns, kRspImpawnFlowDetail)          \
  TRANSACTION(QueryImpawnCancelDetail, "5105", kReqQueryImpawnCancelDetail, kRspQueryImpawnCancelDetail) \
  TRANSACTION(CancelImpawn, "5106", kReqCancelImpawn, kRspCancelImpawn)
// Declares five transactions. QueryImpawnFlow and QueryCancelableImpawns differ in code and
// request but name the same answer layout.
DECLARE_TRANSACTIONS(IMPAWN_TRANSACTIONS);

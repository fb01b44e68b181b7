#pragma once
// Gold lending messages: records, their layouts and
// the transactions that carry them.
// Each record is its list of fields (see Records.h).
#include "client/messages/Common.h"

// out_ keys name the lending side, in_ keys the borrowing side.
#define REQ_QUERY_LEND_TRANSFER_FLOW_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                            \
  FIELD(Text, lend_type)                           \
  FIELD(Text, lend_no)                             \
  FIELD(Text, local_lend_no)                       \
  FIELD(Text, lend_stat)                           \
  FIELD(Text, start_date)                          \
  FIELD(Text, end_date)                            \
  FIELD(Text, in_cust_id)                          \
  FIELD(Text, out_cust_id)
WIRE_RECORD(ReqQueryLendTransferFlow, REQ_QUERY_LEND_TRANSFER_FLOW_FIELDS);

// The answer of 5036, 5037 and 5107.
#define RSP_LEND_FLOW_DETAIL_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                    \
  FIELD(Table, htm_lend_flow_detail)
WIRE_RESPONSE(RspLendFlowDetail, RSP_LEND_FLOW_DETAIL_FIELDS);

// oper_flag: 1 details of one application, 2 add, 3 modify, 4 delete, 5 apply,
// 6 revoke, 7 report a breach, 8 check passed, 9 check failed, 10 varieties
// that can be taken out. lend_bal is a text, unlike the pledge loan_bal.
#define REQ_QUERY_LEND_TRANSFER_DETAIL_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                              \
  FIELD(Text, local_lend_no)                         \
  FIELD(Text, lend_no)                               \
  FIELD(Text, lend_type)                             \
  FIELD(Text, lend_flag)                             \
  FIELD(Text, out_cust_id)                           \
  FIELD(Text, in_cust_id)                            \
  FIELD(Text, contact_no)                            \
  FIELD(Text, due_date)                              \
  FIELD(Text, lend_stat)                             \
  FIELD(Int, count)                                  \
  FIELD(Text, stor_id)                               \
  FIELD(Text, variety_id)                            \
  FIELD(Int, lend_std_amt)                           \
  FIELD(Text, lend_bal)                              \
  FIELD(Text, check_stat)                            \
  ENTRY_CHECK_STAMP_FIELDS(FIELD)                    \
  FIELD(Text, lend_rate)                             \
  FIELD(Int, days)                                   \
  FIELD(Text, start_date)                            \
  FIELD(Text, notional_principal)                    \
  FIELD(Text, out_member_id)                         \
  FIELD(Text, in_member_id)                          \
  FIELD(Text, acct_no)                               \
  FIELD(List, alm_lend_flow_detail)
WIRE_RECORD(ReqQueryLendTransferDetail, REQ_QUERY_LEND_TRANSFER_DETAIL_FIELDS);

// oper_flag: 1 lendings that can be returned, 2 that can be taken out.
#define REQ_QUERY_RETURNABLE_LENDS_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                          \
  FIELD(Text, lend_type)                         \
  FIELD(Text, lend_no)                           \
  FIELD(Text, local_lend_no)                     \
  FIELD(Text, start_date)                        \
  FIELD(Text, end_date)                          \
  FIELD(Text, in_cust_id)                        \
  FIELD(Text, out_cust_id)
WIRE_RECORD(ReqQueryReturnableLends, REQ_QUERY_RETURNABLE_LENDS_FIELDS);

// In the return messages out_ is the returning side, in_ the receiving side.
#define REQ_QUERY_LEND_RETURN_DETAIL_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                            \
  FIELD(Text, lend_check_no)                       \
  FIELD(Text, c_local_lend_no)                     \
  FIELD(Text, c_lend_stat)                         \
  FIELD(Text, check_stat)                          \
  FIELD(Text, start_date)                          \
  FIELD(Text, end_date)                            \
  FIELD(Text, in_cust_id)                          \
  FIELD(Text, out_cust_id)
WIRE_RECORD(ReqQueryLendReturnDetail, REQ_QUERY_LEND_RETURN_DETAIL_FIELDS);

#define RSP_QUERY_LEND_RETURN_DETAIL_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                            \
  FIELD(Table, htm_lend_flow_detail_cancel)
WIRE_RESPONSE(RspQueryLendReturnDetail, RSP_QUERY_LEND_RETURN_DETAIL_FIELDS);

// oper_flag: 1 details of a return, 2 add, 3 modify, 4 delete, 5 apply,
// 6 revoke at the exchange, 9 varieties of a return that can be revoked.
#define REQ_RETURN_LEND_FIELDS(FIELD) \
  FIELD(Int, oper_flag)               \
  FIELD(Text, c_local_lend_no)        \
  FIELD(Text, c_lend_no)              \
  FIELD(Text, lend_check_no)          \
  FIELD(Text, lend_type)              \
  FIELD(Text, lend_flag)              \
  FIELD(Text, out_cust_id)            \
  FIELD(Text, in_cust_id)             \
  FIELD(Text, c_lend_stat)            \
  FIELD(Int, count)                   \
  FIELD(Text, stor_id)                \
  FIELD(Text, variety_id)             \
  FIELD(Int, c_lend_amt)              \
  FIELD(Text, check_stat)             \
  ENTRY_CHECK_STAMP_FIELDS(FIELD)     \
  FIELD(Text, out_member_id)          \
  FIELD(Text, in_member_id)           \
  FIELD(Text, acct_no)                \
  FIELD(Text, interest)               \
  FIELD(List, alm_lend_flow_detail_cancel)
WIRE_RECORD(ReqReturnLend, REQ_RETURN_LEND_FIELDS);

#define RSP_RETURN_LEND_FIELDS(FIELD)       \
  FIELD(Int, oper_flag)                     \
  FIELD(Table, htm_lend_flow_detail_cancel) \
  FIELD(List, alm_lend_flow_detail_can_cancel)
WIRE_RESPONSE(RspReturnLend, RSP_RETURN_LEND_FIELDS);

// The transactions of these messages (see DECLARE_TRANSACTIONS).
#define LEND_TRANSACTIONS(TRANSACTION)                                                             \
  TRANSACTION(QueryLendTransferFlow, "5036", kReqQueryLendTransferFlow, kRspLendFlowDetail)        \
  TRANSACTION(QueryLendTransferDetail, "5037", kReqQueryLendTransferDetail, kRspLendFlowDetail)    \
  TRANSACTION(QueryReturnableLends, "5107", kReqQueryReturnableLends, kRspLendFlowDetail)          \
  TRANSACTION(QueryLendReturnDetail, "5108", kReqQueryLendReturnDetail, kRspQueryLendReturnDetail) \
  TRANSACTION(ReturnLend, "5109", kReqReturnLend, kRspReturnLend)
DECLARE_TRANSACTIONS(LEND_TRANSACTIONS);

#pragma once
// User and customer information messages: records, their layouts and
// the transactions that carry them.
// Each record is its list of fields (see Records.h).
#include "client/messages/Common.h"

struct ReqUserInfo;
void PrepareUserInfo(ReqUserInfo& record);
#define REQ_USER_INFO_FIELDS(FIELD) \
  FIELD(Int, oper_flag)             \
  FIELD(Text, acct_no)              \
  FIELD(Text, qry_cust_info)        \
  FIELD(Text, qry_fund)             \
  FIELD(Text, qry_storage)          \
  FIELD(Text, qry_forward)          \
  FIELD(Text, qry_defer)            \
  FIELD(Text, qry_surplus)          \
  FIELD(Text, is_check_stat)        \
  FIELD(Text, qry_large)            \
  FIELD(Text, bourse_id)
WIRE_RECORD_WITH_RULES(ReqUserInfo, , REQ_USER_INFO_FIELDS, &PrepareUserInfo, nullptr);

#define RSP_USER_INFO_FIELDS(FIELD)     \
  FIELD(Int, oper_flag)                 \
  FIELD(Text, c_acct_no)                \
  FIELD(Text, c_cust_id)                \
  FIELD(Text, c_account_no)             \
  FIELD(Text, open_acct_type)           \
  FIELD(Text, cust_bank_code)           \
  FIELD(Text, cust_bank_name)           \
  FIELD(Text, c_open_bank_name)         \
  FIELD(Text, c_cust_abbr)              \
  FIELD(Text, c_b_fare_model_id)        \
  FIELD(Text, c_m_fare_model_id)        \
  FIELD(Text, c_acct_type)              \
  FIELD(Text, c_ocma_flag)              \
  FIELD(Text, c_acct_stat)              \
  FIELD(Text, c_broker_acct_no)         \
  FIELD(Text, c_cert_type)              \
  FIELD(Text, c_cert_num)               \
  FIELD(Text, c_branch_id)              \
  FIELD(Text, c_trans_check_info)       \
  FIELD(Text, f_currency_id)            \
  FIELD(Text, f_curr_bal)               \
  FIELD(Text, f_can_use_bal)            \
  FIELD(Text, f_can_get_bal)            \
  FIELD(Text, f_in_bal)                 \
  FIELD(Text, f_out_bal)                \
  FIELD(Text, f_buy_bal)                \
  FIELD(Text, f_sell_bal)               \
  FIELD(Text, f_exch_froz_bal)          \
  FIELD(Text, f_posi_margin)            \
  FIELD(Text, f_base_margin)            \
  FIELD(Text, f_take_margin)            \
  FIELD(Text, f_stor_margin)            \
  FIELD(Text, f_pt_reserve)             \
  FIELD(Text, f_ag_margin)              \
  FIELD(Text, f_forward_froz)           \
  FIELD(Text, f_exch_fare)              \
  FIELD(Text, r_surplus)                \
  FIELD(Text, r_risk_index)             \
  FIELD(Text, r_risk_level)             \
  FIELD(Table, hlm_stor_info)           \
  FIELD(Table, htm_t5_info)             \
  FIELD(Table, htm_td_info)             \
  FIELD(Text, f_offset_quota)           \
  FIELD(Text, f_avaliable_offset_quota) \
  FIELD(Text, f_used_offset_quota)      \
  FIELD(Text, f_offset_entr_margin)     \
  FIELD(Table, htm_large_info)
WIRE_RESPONSE(RspUserInfo, RSP_USER_INFO_FIELDS);

#define REQ_QUERY_CUST_INFO_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                   \
  FIELD(Text, acct_no)                    \
  FIELD(Text, cust_abbr)                  \
  FIELD(Text, exec_cert_num)
WIRE_RECORD(ReqQueryCustInfo, REQ_QUERY_CUST_INFO_FIELDS);

#define RSP_CUST_INFO_FIELDS(FIELD) \
  FIELD(Int, oper_flag)             \
  FIELD(Text, member_no)            \
  FIELD(Text, member_id)            \
  FIELD(Text, acct_no)              \
  FIELD(Text, cust_id)              \
  FIELD(Text, cust_abbr)
WIRE_RESPONSE(RspCustInfo, RSP_CUST_INFO_FIELDS);

// The transactions of these messages (see DECLARE_TRANSACTIONS).
#define USER_INFO_TRANSACTIONS(TRANSACTION)                      \
  TRANSACTION(QueryUserInfo, "1020", kReqUserInfo, kRspUserInfo) \
  TRANSACTION(QueryCustInfo, "2012", kReqQueryCustInfo, kRspCustInfo)
DECLARE_TRANSACTIONS(USER_INFO_TRANSACTIONS);

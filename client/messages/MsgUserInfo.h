/*
 * Describes the user information and customer information queries, each as a request and a
 * response with their layouts. The user query passes through a rule that adjusts a copy of the
 * request before it is encoded. The customer response holds more members than its layout reads:
 * one field list comes from the wire, the other belongs to the windows. For that reason its struct
 * and layout are written out by hand instead of by WIRE_RESPONSE.
 */
#pragma once
// User and customer information messages: records, their layouts and
// the transactions that carry them.
// Each record is its list of fields (see Records.h).
#include "client/messages/Common.h"

// Declared ahead because PrepareUserInfo takes the record by reference before the struct exists,
// and the layout needs the function's address.
struct ReqUserInfo;
void PrepareUserInfo(ReqUserInfo& record);
// The qry_ fields are texts, not integers, so one left unset reaches the rule as an empty text,
// not as 0.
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
// The second argument is empty on purpose: a request has no base. EncodeRecord runs
// PrepareUserInfo on a copy, so what is sent can differ from the caller's record, which stays
// unchanged. The check for "#" and "=" comes after the rule and so covers the values it sets.
WIRE_RECORD_WITH_RULES(ReqUserInfo, , REQ_USER_INFO_FIELDS, &PrepareUserInfo, nullptr);

// Member names are also the wire keys, so a spelling such as f_avaliable_offset_quota must stay as
// it is: renaming the member would make decoding look for another key and leave the text empty.
// Balances and margins are texts and need converting before arithmetic. The four Table fields keep
// their earlier contents when their key is missing, unlike the texts, which are emptied.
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
// No finish rule is given, so the record holds the values just as they were read.
WIRE_RESPONSE(RspUserInfo, RSP_USER_INFO_FIELDS);

// This layout has no rule before encoding, so the record is encoded without being copied, and
// empty search fields are sent as empty texts.
#define REQ_QUERY_CUST_INFO_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                   \
  FIELD(Text, acct_no)                    \
  FIELD(Text, cust_abbr)                  \
  FIELD(Text, exec_cert_num)
WIRE_RECORD(ReqQueryCustInfo, REQ_QUERY_CUST_INFO_FIELDS);

// Only this list goes into the layout, so a field added here is both a member and a key read from
// the answer, while one added to the list below is a member only.
#define RSP_CUST_INFO_FIELDS(FIELD) \
  FIELD(Int, oper_flag)             \
  FIELD(Text, member_no)            \
  FIELD(Text, member_id)            \
  FIELD(Text, acct_no)              \
  FIELD(Text, cust_id)              \
  FIELD(Text, cust_abbr)
// The customer record's other fields, in their order after the five that
// 2012 fills: no answer fills them, the corporate customer windows show and
// edit them; the spare ones only keep their places. `take_persons` holds the
// persons entitled to take delivery of gold, a row each of name, certificate
// number and certificate type.
#define CUST_INFO_LOCAL_FIELDS(FIELD) \
  FIELD(Text, acct_type)              \
  FIELD(Text, spare_text7)            \
  FIELD(Text, spare_text8)            \
  FIELD(Text, spare_text9)            \
  FIELD(Text, cust_name)              \
  FIELD(Text, cert_type)              \
  FIELD(Text, cert_num)               \
  FIELD(Text, acct_stat)              \
  FIELD(Text, spare_text14)           \
  FIELD(Text, area_code)              \
  FIELD(Text, corp_prop)              \
  FIELD(Text, corp_code)              \
  FIELD(Text, org_type)               \
  FIELD(Text, contact_person)         \
  FIELD(Text, contact_phone)          \
  FIELD(Text, contact_addr)           \
  FIELD(Text, spare_text22)           \
  FIELD(Text, spare_text23)           \
  FIELD(Text, zip_code)               \
  FIELD(Text, reg_capital)            \
  FIELD(Text, tax_reg_no)             \
  FIELD(Text, spare_text27)           \
  FIELD(Text, spare_text28)           \
  FIELD(Text, spare_text29)           \
  FIELD(Text, spare_text30)           \
  FIELD(Text, spare_text31)           \
  FIELD(Text, spare_text32)           \
  FIELD(Text, spare_text33)           \
  FIELD(Text, spare_text34)           \
  FIELD(Text, spare_text35)           \
  FIELD(Text, taxpayer_addr)          \
  FIELD(Text, taxpayer_phone)         \
  FIELD(Text, taxpayer_bank_code)     \
  FIELD(Text, taxpayer_bank_branch)   \
  FIELD(Text, taxpayer_bank_acct)     \
  FIELD(Text, spare_text41)           \
  FIELD(Text, spare_text42)           \
  FIELD(Text, spare_text43)           \
  FIELD(Text, agency)                 \
  FIELD(Text, spare_text45)           \
  FIELD(List, spare_list1)            \
  FIELD(List, spare_list2)            \
  FIELD(List, take_persons)           \
  FIELD(Text, open_date)              \
  FIELD(Text, mobile_phone)           \
  FIELD(Text, spare_text48)           \
  FIELD(Text, spare_text49)           \
  FIELD(Text, bank_cust_no)           \
  FIELD(Text, open_region)            \
  FIELD(Text, credit_code)            \
  FIELD(Text, en_abbr)                \
  FIELD(Text, en_name)                \
  FIELD(Text, invoice_receiver)       \
  FIELD(Text, invoice_addr)           \
  FIELD(Text, invoice_phone)          \
  FIELD(Text, legal_auth)             \
  FIELD(Text, spare_text59)           \
  FIELD(Text, spare_text60)           \
  FIELD(Text, taxpayer_id)
// Both lists become members of one struct, which WIRE_RESPONSE cannot do without putting both into
// the layout too. If the local fields were in the layout, each decode would empty the local texts,
// since the answer has no keys for them.
struct RspCustInfo : RspHeader {
  // The wire fields come first and the local ones after, and this is the order that positional
  // initialisation follows, after the header. Inserting a field in the middle shifts the later
  // positions.
  RSP_CUST_INFO_FIELDS(WIRE_MEMBER)
  CUST_INFO_LOCAL_FIELDS(WIRE_MEMBER)
};
// WIRE_FIELD expands to pointers such as &RecordType::acct_no, so the alias RecordType must be
// visible here under exactly that name.
template <>
struct WireFields<RspCustInfo> {
  using RecordType = RspCustInfo;
  // Uses only the wire list. FIELD(Text, acct_no) becomes Text("acct_no", &RecordType::acct_no),
  // and the six rows give the array the size that Layout takes as its count.
  static constexpr FieldDef<RspCustInfo> list[] = {RSP_CUST_INFO_FIELDS(WIRE_FIELD)};
};
// Decoding through this layout touches rsp_msg and the six listed fields. Local fields survive a
// second decode into the same record, so use a new record when the customer changes. The layout
// points at the static list above and does not copy it.
inline constexpr RecordLayout<RspCustInfo> kRspCustInfo =
    Layout("RspCustInfo", WireFields<RspCustInfo>::list, nullptr, nullptr);

// The transactions of these messages (see DECLARE_TRANSACTIONS).
#define USER_INFO_TRANSACTIONS(TRANSACTION)                      \
  TRANSACTION(QueryUserInfo, "1020", kReqUserInfo, kRspUserInfo) \
  TRANSACTION(QueryCustInfo, "2012", kReqQueryCustInfo, kRspCustInfo)
// Both rows name layouts defined above, kRspCustInfo among them, which is used like the generated
// ones although it is written by hand.
DECLARE_TRANSACTIONS(USER_INFO_TRANSACTIONS);

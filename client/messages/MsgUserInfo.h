#pragma once
// User and customer information messages: records, their layouts and
// the transactions that carry them.
// Members bear the names of their wire keys; the layouts list the keys in
// record order.
#include "client/messages/Common.h"

struct ReqUserInfo {
    int oper_flag = 0;
    std::string acct_no;
    std::string qry_cust_info;
    std::string qry_fund;
    std::string qry_storage;
    std::string qry_forward;
    std::string qry_defer;
    std::string qry_surplus;
    std::string is_check_stat;
    std::string qry_large;
    std::string bourse_id;
};
void PrepareUserInfo(ReqUserInfo& record);
inline constexpr FieldDef<ReqUserInfo> kReqUserInfoFields[] = {
    Int("oper_flag", &ReqUserInfo::oper_flag),
    Text("acct_no", &ReqUserInfo::acct_no),
    Text("qry_cust_info", &ReqUserInfo::qry_cust_info),
    Text("qry_fund", &ReqUserInfo::qry_fund),
    Text("qry_storage", &ReqUserInfo::qry_storage),
    Text("qry_forward", &ReqUserInfo::qry_forward),
    Text("qry_defer", &ReqUserInfo::qry_defer),
    Text("qry_surplus", &ReqUserInfo::qry_surplus),
    Text("is_check_stat", &ReqUserInfo::is_check_stat),
    Text("qry_large", &ReqUserInfo::qry_large),
    Text("bourse_id", &ReqUserInfo::bourse_id),
};
inline constexpr RecordLayout<ReqUserInfo> kReqUserInfo = Layout("ReqUserInfo", kReqUserInfoFields, &PrepareUserInfo, nullptr);

struct RspUserInfo : RspHeader {
    int oper_flag = 0;
    std::string c_acct_no;
    std::string c_cust_id;
    std::string c_account_no;
    std::string open_acct_type;
    std::string cust_bank_code;
    std::string cust_bank_name;
    std::string c_open_bank_name;
    std::string c_cust_abbr;
    std::string c_b_fare_model_id;
    std::string c_m_fare_model_id;
    std::string c_acct_type;
    std::string c_ocma_flag;
    std::string c_acct_stat;
    std::string c_broker_acct_no;
    std::string c_cert_type;
    std::string c_cert_num;
    std::string c_branch_id;
    std::string c_trans_check_info;
    std::string f_currency_id;
    std::string f_curr_bal;
    std::string f_can_use_bal;
    std::string f_can_get_bal;
    std::string f_in_bal;
    std::string f_out_bal;
    std::string f_buy_bal;
    std::string f_sell_bal;
    std::string f_exch_froz_bal;
    std::string f_posi_margin;
    std::string f_base_margin;
    std::string f_take_margin;
    std::string f_stor_margin;
    std::string f_pt_reserve;
    std::string f_ag_margin;
    std::string f_forward_froz;
    std::string f_exch_fare;
    std::string r_surplus;
    std::string r_risk_index;
    std::string r_risk_level;
    HashtableMsg hlm_stor_info;
    HashtableMsg htm_t5_info;
    HashtableMsg htm_td_info;
    std::string f_offset_quota;
    std::string f_avaliable_offset_quota;
    std::string f_used_offset_quota;
    std::string f_offset_entr_margin;
    HashtableMsg htm_large_info;
};
inline constexpr FieldDef<RspUserInfo> kRspUserInfoFields[] = {
    Int("oper_flag", &RspUserInfo::oper_flag),
    Text("c_acct_no", &RspUserInfo::c_acct_no),
    Text("c_cust_id", &RspUserInfo::c_cust_id),
    Text("c_account_no", &RspUserInfo::c_account_no),
    Text("open_acct_type", &RspUserInfo::open_acct_type),
    Text("cust_bank_code", &RspUserInfo::cust_bank_code),
    Text("cust_bank_name", &RspUserInfo::cust_bank_name),
    Text("c_open_bank_name", &RspUserInfo::c_open_bank_name),
    Text("c_cust_abbr", &RspUserInfo::c_cust_abbr),
    Text("c_b_fare_model_id", &RspUserInfo::c_b_fare_model_id),
    Text("c_m_fare_model_id", &RspUserInfo::c_m_fare_model_id),
    Text("c_acct_type", &RspUserInfo::c_acct_type),
    Text("c_ocma_flag", &RspUserInfo::c_ocma_flag),
    Text("c_acct_stat", &RspUserInfo::c_acct_stat),
    Text("c_broker_acct_no", &RspUserInfo::c_broker_acct_no),
    Text("c_cert_type", &RspUserInfo::c_cert_type),
    Text("c_cert_num", &RspUserInfo::c_cert_num),
    Text("c_branch_id", &RspUserInfo::c_branch_id),
    Text("c_trans_check_info", &RspUserInfo::c_trans_check_info),
    Text("f_currency_id", &RspUserInfo::f_currency_id),
    Text("f_curr_bal", &RspUserInfo::f_curr_bal),
    Text("f_can_use_bal", &RspUserInfo::f_can_use_bal),
    Text("f_can_get_bal", &RspUserInfo::f_can_get_bal),
    Text("f_in_bal", &RspUserInfo::f_in_bal),
    Text("f_out_bal", &RspUserInfo::f_out_bal),
    Text("f_buy_bal", &RspUserInfo::f_buy_bal),
    Text("f_sell_bal", &RspUserInfo::f_sell_bal),
    Text("f_exch_froz_bal", &RspUserInfo::f_exch_froz_bal),
    Text("f_posi_margin", &RspUserInfo::f_posi_margin),
    Text("f_base_margin", &RspUserInfo::f_base_margin),
    Text("f_take_margin", &RspUserInfo::f_take_margin),
    Text("f_stor_margin", &RspUserInfo::f_stor_margin),
    Text("f_pt_reserve", &RspUserInfo::f_pt_reserve),
    Text("f_ag_margin", &RspUserInfo::f_ag_margin),
    Text("f_forward_froz", &RspUserInfo::f_forward_froz),
    Text("f_exch_fare", &RspUserInfo::f_exch_fare),
    Text("r_surplus", &RspUserInfo::r_surplus),
    Text("r_risk_index", &RspUserInfo::r_risk_index),
    Text("r_risk_level", &RspUserInfo::r_risk_level),
    Table("hlm_stor_info", &RspUserInfo::hlm_stor_info),
    Table("htm_t5_info", &RspUserInfo::htm_t5_info),
    Table("htm_td_info", &RspUserInfo::htm_td_info),
    Text("f_offset_quota", &RspUserInfo::f_offset_quota),
    Text("f_avaliable_offset_quota", &RspUserInfo::f_avaliable_offset_quota),
    Text("f_used_offset_quota", &RspUserInfo::f_used_offset_quota),
    Text("f_offset_entr_margin", &RspUserInfo::f_offset_entr_margin),
    Table("htm_large_info", &RspUserInfo::htm_large_info),
};
inline constexpr RecordLayout<RspUserInfo> kRspUserInfo = Layout("RspUserInfo", kRspUserInfoFields);

struct ReqQueryCustInfo {
    int oper_flag = 0;
    std::string acct_no;
    std::string cust_abbr;
    std::string exec_cert_num;
};
inline constexpr FieldDef<ReqQueryCustInfo> kReqQueryCustInfoFields[] = {
    Int("oper_flag", &ReqQueryCustInfo::oper_flag),
    Text("acct_no", &ReqQueryCustInfo::acct_no),
    Text("cust_abbr", &ReqQueryCustInfo::cust_abbr),
    Text("exec_cert_num", &ReqQueryCustInfo::exec_cert_num),
};
inline constexpr RecordLayout<ReqQueryCustInfo> kReqQueryCustInfo = Layout("ReqQueryCustInfo", kReqQueryCustInfoFields);

struct RspCustInfo : RspHeader {
    int oper_flag = 0;
    std::string member_no;
    std::string member_id;
    std::string acct_no;
    std::string cust_id;
    std::string cust_abbr;
};
inline constexpr FieldDef<RspCustInfo> kRspCustInfoFields[] = {
    Int("oper_flag", &RspCustInfo::oper_flag),
    Text("member_no", &RspCustInfo::member_no),
    Text("member_id", &RspCustInfo::member_id),
    Text("acct_no", &RspCustInfo::acct_no),
    Text("cust_id", &RspCustInfo::cust_id),
    Text("cust_abbr", &RspCustInfo::cust_abbr),
};
inline constexpr RecordLayout<RspCustInfo> kRspCustInfo = Layout("RspCustInfo", kRspCustInfoFields);

namespace tx {
inline constexpr Transaction<ReqUserInfo, RspUserInfo> QueryUserInfo{"1020", "CTradeHandler::QueryUserInfo", &kReqUserInfo, &kRspUserInfo};
inline constexpr Transaction<ReqQueryCustInfo, RspCustInfo> QueryCustInfo{"2012", "CTradeHandler::QueryCustInfo", &kReqQueryCustInfo, &kRspCustInfo};
}  // namespace tx

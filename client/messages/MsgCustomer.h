#pragma once
// Customer information, fund account, institution, points and activity messages: records, their layouts and
// the transactions that carry them.
// Members bear the names of their wire keys; the layouts list the keys in
// record order.
#include "client/messages/Common.h"

// oper_flag: 1 corporate, 2 personal customer.
struct ReqModifyCustInfo {
    int oper_flag = 0;
    std::string acct_type;
    std::string member_id;
    std::string acct_no;
    std::string ocma_flag;
    std::string bank_no;
    std::string cust_abbr;
    std::string cust_name;
    std::string broker_id;
    ArrayListMsg alm_cust_type_id;
    std::string cert_type_id;
    std::string cert_num;
    std::string area_code;
    std::string trans_check_info;
    std::string corp_prop_id;
    std::string corp_code;
    std::string contacter;
    std::string tel;
    std::string addr;
    std::string position;
    std::string fax;
    std::string zipcode;
    std::string reg_capital;
    std::string tax_no;
    std::string exec_name;
    std::string exec_posi;
    std::string exec_sex;
    std::string exec_tel;
    std::string exec_cert_type_id;
    std::string exec_cert_num;
    std::string exec_fax;
    std::string memo;
    std::string sex;
    std::string birth_day;
    std::string cust_ename;
    std::string cust_eabbr;
    std::string bond_account_no;
    ArrayListMsg alm_takeman_info;
    std::string broker_region_code;
    std::string credit_code;
    std::string invoicereceiver;
    std::string invoicereceiveraddress;
    std::string invoicereceiverphone;
    std::string is_legal_authorized;
    std::string member_no;
    std::string org_type;
    std::string taxpayer_identifier;
    std::string mail;
    std::string mobile_phone;
};
inline constexpr FieldDef<ReqModifyCustInfo> kReqModifyCustInfoFields[] = {
    Int("oper_flag", &ReqModifyCustInfo::oper_flag),
    Text("acct_type", &ReqModifyCustInfo::acct_type),
    Text("member_id", &ReqModifyCustInfo::member_id),
    Text("acct_no", &ReqModifyCustInfo::acct_no),
    Text("ocma_flag", &ReqModifyCustInfo::ocma_flag),
    Text("bank_no", &ReqModifyCustInfo::bank_no),
    Text("cust_abbr", &ReqModifyCustInfo::cust_abbr),
    Text("cust_name", &ReqModifyCustInfo::cust_name),
    Text("broker_id", &ReqModifyCustInfo::broker_id),
    List("alm_cust_type_id", &ReqModifyCustInfo::alm_cust_type_id),
    Text("cert_type_id", &ReqModifyCustInfo::cert_type_id),
    Text("cert_num", &ReqModifyCustInfo::cert_num),
    Text("area_code", &ReqModifyCustInfo::area_code),
    Text("trans_check_info", &ReqModifyCustInfo::trans_check_info),
    Text("corp_prop_id", &ReqModifyCustInfo::corp_prop_id),
    Text("corp_code", &ReqModifyCustInfo::corp_code),
    Text("contacter", &ReqModifyCustInfo::contacter),
    Text("tel", &ReqModifyCustInfo::tel),
    Text("addr", &ReqModifyCustInfo::addr),
    Text("position", &ReqModifyCustInfo::position),
    Text("fax", &ReqModifyCustInfo::fax),
    Text("zipcode", &ReqModifyCustInfo::zipcode),
    Text("reg_capital", &ReqModifyCustInfo::reg_capital),
    Text("tax_no", &ReqModifyCustInfo::tax_no),
    Text("exec_name", &ReqModifyCustInfo::exec_name),
    Text("exec_posi", &ReqModifyCustInfo::exec_posi),
    Text("exec_sex", &ReqModifyCustInfo::exec_sex),
    Text("exec_tel", &ReqModifyCustInfo::exec_tel),
    Text("exec_cert_type_id", &ReqModifyCustInfo::exec_cert_type_id),
    Text("exec_cert_num", &ReqModifyCustInfo::exec_cert_num),
    Text("exec_fax", &ReqModifyCustInfo::exec_fax),
    Text("memo", &ReqModifyCustInfo::memo),
    Text("sex", &ReqModifyCustInfo::sex),
    Text("birth_day", &ReqModifyCustInfo::birth_day),
    Text("cust_ename", &ReqModifyCustInfo::cust_ename),
    Text("cust_eabbr", &ReqModifyCustInfo::cust_eabbr),
    Text("bond_account_no", &ReqModifyCustInfo::bond_account_no),
    List("alm_takeman_info", &ReqModifyCustInfo::alm_takeman_info),
    Text("broker_region_code", &ReqModifyCustInfo::broker_region_code),
    Text("credit_code", &ReqModifyCustInfo::credit_code),
    Text("invoicereceiver", &ReqModifyCustInfo::invoicereceiver),
    Text("invoicereceiveraddress", &ReqModifyCustInfo::invoicereceiveraddress),
    Text("invoicereceiverphone", &ReqModifyCustInfo::invoicereceiverphone),
    Text("is_legal_authorized", &ReqModifyCustInfo::is_legal_authorized),
    Text("member_no", &ReqModifyCustInfo::member_no),
    Text("org_type", &ReqModifyCustInfo::org_type),
    Text("taxpayer_identifier", &ReqModifyCustInfo::taxpayer_identifier),
    Text("mail", &ReqModifyCustInfo::mail),
    Text("mobile_phone", &ReqModifyCustInfo::mobile_phone),
};
inline constexpr RecordLayout<ReqModifyCustInfo> kReqModifyCustInfo = Layout("ReqModifyCustInfo", kReqModifyCustInfoFields);

// oper_flag: 1 query, 2 change (exch_pwd: the 16 middle digits of the digest).
struct ReqQueryFundAccount {
    int oper_flag = 0;
    std::string acct_no;
    std::string member_id;
    std::string new_account_no;
    std::string old_account_no;
    std::string branch_id;
    std::string exch_pwd;
};
inline constexpr FieldDef<ReqQueryFundAccount> kReqQueryFundAccountFields[] = {
    Int("oper_flag", &ReqQueryFundAccount::oper_flag),
    Text("acct_no", &ReqQueryFundAccount::acct_no),
    Text("member_id", &ReqQueryFundAccount::member_id),
    Text("new_account_no", &ReqQueryFundAccount::new_account_no),
    Text("old_account_no", &ReqQueryFundAccount::old_account_no),
    Text("branch_id", &ReqQueryFundAccount::branch_id),
    Text("exch_pwd", &ReqQueryFundAccount::exch_pwd),
};
inline constexpr RecordLayout<ReqQueryFundAccount> kReqQueryFundAccount = Layout("ReqQueryFundAccount", kReqQueryFundAccountFields);

struct RspQueryFundAccount : RspHeader {
    int oper_flag = 0;
    ArrayListMsg alm_result_info;
};
inline constexpr FieldDef<RspQueryFundAccount> kRspQueryFundAccountFields[] = {
    Int("oper_flag", &RspQueryFundAccount::oper_flag),
    List("alm_result_info", &RspQueryFundAccount::alm_result_info),
};
inline constexpr RecordLayout<RspQueryFundAccount> kRspQueryFundAccount = Layout("RspQueryFundAccount", kRspQueryFundAccountFields);

struct ReqQueryThirdPartyInst {
    int oper_flag = 0;
    std::string acct_no;
    std::string member_id;
    std::string mid_branch_id;
};
inline constexpr FieldDef<ReqQueryThirdPartyInst> kReqQueryThirdPartyInstFields[] = {
    Int("oper_flag", &ReqQueryThirdPartyInst::oper_flag),
    Text("acct_no", &ReqQueryThirdPartyInst::acct_no),
    Text("member_id", &ReqQueryThirdPartyInst::member_id),
    Text("mid_branch_id", &ReqQueryThirdPartyInst::mid_branch_id),
};
inline constexpr RecordLayout<ReqQueryThirdPartyInst> kReqQueryThirdPartyInst = Layout("ReqQueryThirdPartyInst", kReqQueryThirdPartyInstFields);

struct RspQueryThirdPartyInst : RspHeader {
    int oper_flag = 0;
    ArrayListMsg alm_result_info;
};
inline constexpr FieldDef<RspQueryThirdPartyInst> kRspQueryThirdPartyInstFields[] = {
    Int("oper_flag", &RspQueryThirdPartyInst::oper_flag),
    List("alm_result_info", &RspQueryThirdPartyInst::alm_result_info),
};
inline constexpr RecordLayout<RspQueryThirdPartyInst> kRspQueryThirdPartyInst = Layout("RspQueryThirdPartyInst", kRspQueryThirdPartyInstFields);

struct ReqQueryIntegralFlow {
    int oper_flag = 0;
    std::string integral_change_type_id;
    std::string integral_change_type_name;
    std::string exch_start_date;
    std::string exch_end_date;
    std::string cust_id;
    std::string member_id;
};
inline constexpr FieldDef<ReqQueryIntegralFlow> kReqQueryIntegralFlowFields[] = {
    Int("oper_flag", &ReqQueryIntegralFlow::oper_flag),
    Text("integral_change_type_id", &ReqQueryIntegralFlow::integral_change_type_id),
    Text("integral_change_type_name", &ReqQueryIntegralFlow::integral_change_type_name),
    Text("exch_start_date", &ReqQueryIntegralFlow::exch_start_date),
    Text("exch_end_date", &ReqQueryIntegralFlow::exch_end_date),
    Text("cust_id", &ReqQueryIntegralFlow::cust_id),
    Text("member_id", &ReqQueryIntegralFlow::member_id),
};
inline constexpr RecordLayout<ReqQueryIntegralFlow> kReqQueryIntegralFlow = Layout("ReqQueryIntegralFlow", kReqQueryIntegralFlowFields);

struct RspQueryIntegralFlow : RspHeader {
    int oper_flag = 0;
    HashtableMsg htm_list_info;
};
inline constexpr FieldDef<RspQueryIntegralFlow> kRspQueryIntegralFlowFields[] = {
    Int("oper_flag", &RspQueryIntegralFlow::oper_flag),
    Table("htm_list_info", &RspQueryIntegralFlow::htm_list_info),
};
inline constexpr RecordLayout<RspQueryIntegralFlow> kRspQueryIntegralFlow = Layout("RspQueryIntegralFlow", kRspQueryIntegralFlowFields);

struct ReqQueryIntegralExpiry {
    int oper_flag = 0;
    std::string cust_id;
    std::string member_id;
    std::string query_date;
};
inline constexpr FieldDef<ReqQueryIntegralExpiry> kReqQueryIntegralExpiryFields[] = {
    Int("oper_flag", &ReqQueryIntegralExpiry::oper_flag),
    Text("cust_id", &ReqQueryIntegralExpiry::cust_id),
    Text("member_id", &ReqQueryIntegralExpiry::member_id),
    Text("query_date", &ReqQueryIntegralExpiry::query_date),
};
inline constexpr RecordLayout<ReqQueryIntegralExpiry> kReqQueryIntegralExpiry = Layout("ReqQueryIntegralExpiry", kReqQueryIntegralExpiryFields);

struct RspQueryIntegralExpiry : RspHeader {
    int oper_flag = 0;
    std::string cust_id;
    double integral_total = 0.0;
    std::string Integral_due_reminder_date;
    std::string expire_date_1;
    double expire_date_1_integral = 0.0;
    std::string expire_date_2;
    double expire_date_2_integral = 0.0;
    std::string expire_date_3;
    double expire_date_3_integral = 0.0;
    std::string expire_date_4;
    double expire_date_4_integral = 0.0;
    std::string expire_date_5;
    double expire_date_5_integral = 0.0;
    std::string expire_date_6;
    double expire_date_6_integral = 0.0;
};
inline constexpr FieldDef<RspQueryIntegralExpiry> kRspQueryIntegralExpiryFields[] = {
    Int("oper_flag", &RspQueryIntegralExpiry::oper_flag),
    Text("cust_id", &RspQueryIntegralExpiry::cust_id),
    Num("integral_total", &RspQueryIntegralExpiry::integral_total),
    Text("Integral_due_reminder_date", &RspQueryIntegralExpiry::Integral_due_reminder_date),
    Text("expire_date_1", &RspQueryIntegralExpiry::expire_date_1),
    Num("expire_date_1_integral", &RspQueryIntegralExpiry::expire_date_1_integral),
    Text("expire_date_2", &RspQueryIntegralExpiry::expire_date_2),
    Num("expire_date_2_integral", &RspQueryIntegralExpiry::expire_date_2_integral),
    Text("expire_date_3", &RspQueryIntegralExpiry::expire_date_3),
    Num("expire_date_3_integral", &RspQueryIntegralExpiry::expire_date_3_integral),
    Text("expire_date_4", &RspQueryIntegralExpiry::expire_date_4),
    Num("expire_date_4_integral", &RspQueryIntegralExpiry::expire_date_4_integral),
    Text("expire_date_5", &RspQueryIntegralExpiry::expire_date_5),
    Num("expire_date_5_integral", &RspQueryIntegralExpiry::expire_date_5_integral),
    Text("expire_date_6", &RspQueryIntegralExpiry::expire_date_6),
    Num("expire_date_6_integral", &RspQueryIntegralExpiry::expire_date_6_integral),
};
inline constexpr RecordLayout<RspQueryIntegralExpiry> kRspQueryIntegralExpiry = Layout("RspQueryIntegralExpiry", kRspQueryIntegralExpiryFields);

struct ReqQueryActivities {
    int oper_flag = 0;
    std::string activity_id;
    std::string member_id;
    std::string activity_status_id;
    std::string activity_start_date;
    std::string activity_end_date;
    int paginal_num = 0;
    int curr_page = 0;
    int page_count = 0;
};
inline constexpr FieldDef<ReqQueryActivities> kReqQueryActivitiesFields[] = {
    Int("oper_flag", &ReqQueryActivities::oper_flag),
    Text("activity_id", &ReqQueryActivities::activity_id),
    Text("member_id", &ReqQueryActivities::member_id),
    Text("activity_status_id", &ReqQueryActivities::activity_status_id),
    Text("activity_start_date", &ReqQueryActivities::activity_start_date),
    Text("activity_end_date", &ReqQueryActivities::activity_end_date),
    Int("paginal_num", &ReqQueryActivities::paginal_num),
    Int("curr_page", &ReqQueryActivities::curr_page),
    Int("page_count", &ReqQueryActivities::page_count),
};
inline constexpr RecordLayout<ReqQueryActivities> kReqQueryActivities = Layout("ReqQueryActivities", kReqQueryActivitiesFields);

// The answer carries no oper_flag.
struct RspQueryActivities : RspHeader {
    int paginal_num = 0;
    int curr_page = 0;
    int page_count = 0;
    ArrayListMsg alm_result;
};
inline constexpr FieldDef<RspQueryActivities> kRspQueryActivitiesFields[] = {
    Int("paginal_num", &RspQueryActivities::paginal_num),
    Int("curr_page", &RspQueryActivities::curr_page),
    Int("page_count", &RspQueryActivities::page_count),
    List("alm_result", &RspQueryActivities::alm_result),
};
inline constexpr RecordLayout<RspQueryActivities> kRspQueryActivities = Layout("RspQueryActivities", kRspQueryActivitiesFields);

struct ReqBuyPackage {
    int oper_flag = 0;
    std::string package_id;
    std::string cust_id;
    std::string member_id;
};
inline constexpr FieldDef<ReqBuyPackage> kReqBuyPackageFields[] = {
    Int("oper_flag", &ReqBuyPackage::oper_flag),
    Text("package_id", &ReqBuyPackage::package_id),
    Text("cust_id", &ReqBuyPackage::cust_id),
    Text("member_id", &ReqBuyPackage::member_id),
};
inline constexpr RecordLayout<ReqBuyPackage> kReqBuyPackage = Layout("ReqBuyPackage", kReqBuyPackageFields);

struct ReqQueryExchangeSubjects {
    int oper_flag = 0;
    std::string cust_id;
    std::string member_id;
};
inline constexpr FieldDef<ReqQueryExchangeSubjects> kReqQueryExchangeSubjectsFields[] = {
    Int("oper_flag", &ReqQueryExchangeSubjects::oper_flag),
    Text("cust_id", &ReqQueryExchangeSubjects::cust_id),
    Text("member_id", &ReqQueryExchangeSubjects::member_id),
};
inline constexpr RecordLayout<ReqQueryExchangeSubjects> kReqQueryExchangeSubjects = Layout("ReqQueryExchangeSubjects", kReqQueryExchangeSubjectsFields);

struct ReqApplySubjectExchange {
    int oper_flag = 0;
    std::string cust_id;
    std::string member_id;
    std::string subject_matter_id;
};
inline constexpr FieldDef<ReqApplySubjectExchange> kReqApplySubjectExchangeFields[] = {
    Int("oper_flag", &ReqApplySubjectExchange::oper_flag),
    Text("cust_id", &ReqApplySubjectExchange::cust_id),
    Text("member_id", &ReqApplySubjectExchange::member_id),
    Text("subject_matter_id", &ReqApplySubjectExchange::subject_matter_id),
};
inline constexpr RecordLayout<ReqApplySubjectExchange> kReqApplySubjectExchange = Layout("ReqApplySubjectExchange", kReqApplySubjectExchangeFields);

namespace tx {
inline constexpr Transaction<ReqModifyCustInfo, RspHeader> ModifyCustInfo{"2021", "CTradeHandler::ModifyCustInfo", &kReqModifyCustInfo, &kRspHeader};
inline constexpr Transaction<ReqQueryFundAccount, RspQueryFundAccount> QueryFundAccount{"2031", "CTradeHandler::QueryFundAccount", &kReqQueryFundAccount, &kRspQueryFundAccount};
inline constexpr Transaction<ReqQueryThirdPartyInst, RspQueryThirdPartyInst> QueryThirdPartyInst{"2203", "CTradeHandler::QueryThirdPartyInst", &kReqQueryThirdPartyInst, &kRspQueryThirdPartyInst};
inline constexpr Transaction<ReqQueryIntegralFlow, RspQueryIntegralFlow> QueryIntegralFlow{"5019", "CTradeHandler::QueryIntegralFlow", &kReqQueryIntegralFlow, &kRspQueryIntegralFlow};
inline constexpr Transaction<ReqQueryIntegralExpiry, RspQueryIntegralExpiry> QueryIntegralExpiry{"5029", "CTradeHandler::QueryIntegralExpiry", &kReqQueryIntegralExpiry, &kRspQueryIntegralExpiry};
inline constexpr Transaction<ReqQueryActivities, RspQueryActivities> QueryActivities{"7207", "CTradeHandler::QueryActivities", &kReqQueryActivities, &kRspQueryActivities};
inline constexpr Transaction<ReqBuyPackage, RspHeader> BuyPackage{"7213", "CTradeHandler::BuyPackage", &kReqBuyPackage, &kRspHeader};
inline constexpr Transaction<ReqQueryExchangeSubjects, RspAlmList> QueryExchangeSubjects{"7229", "CTradeHandler::QueryExchangeSubjects", &kReqQueryExchangeSubjects, &kRspAlmList_alm_result};
inline constexpr Transaction<ReqApplySubjectExchange, RspHeader> ApplySubjectExchange{"7226", "CTradeHandler::ApplySubjectExchange", &kReqApplySubjectExchange, &kRspHeader};
}  // namespace tx

#pragma once
// Seat rights, menu, operator and legal document messages: records, their layouts and
// the transactions that carry them.
// Members bear the names of their wire keys; the layouts list the keys in
// record order.
#include "client/messages/Common.h"

struct ReqQuerySeatRights {
    int oper_flag = 0;
    std::string acct_no;
    std::string member_id;
};
inline constexpr FieldDef<ReqQuerySeatRights> kReqQuerySeatRightsFields[] = {
    Int("oper_flag", &ReqQuerySeatRights::oper_flag),
    Text("acct_no", &ReqQuerySeatRights::acct_no),
    Text("member_id", &ReqQuerySeatRights::member_id),
};
inline constexpr RecordLayout<ReqQuerySeatRights> kReqQuerySeatRights = Layout("ReqQuerySeatRights", kReqQuerySeatRightsFields);

struct RspQuerySeatRights : RspHeader {
    int oper_flag = 0;
    std::string acct_no;
    ArrayListMsg alm_busi_info;
    ArrayListMsg alm_menu_info;
    ArrayListMsg alm_exch_info;
    ArrayListMsg alm_prod_info;
};
inline constexpr FieldDef<RspQuerySeatRights> kRspQuerySeatRightsFields[] = {
    Int("oper_flag", &RspQuerySeatRights::oper_flag),
    Text("acct_no", &RspQuerySeatRights::acct_no),
    List("alm_busi_info", &RspQuerySeatRights::alm_busi_info),
    List("alm_menu_info", &RspQuerySeatRights::alm_menu_info),
    List("alm_exch_info", &RspQuerySeatRights::alm_exch_info),
    List("alm_prod_info", &RspQuerySeatRights::alm_prod_info),
};
inline constexpr RecordLayout<RspQuerySeatRights> kRspQuerySeatRights = Layout("RspQuerySeatRights", kRspQuerySeatRightsFields);

struct ReqQueryCustMenu {
    int oper_flag = 0;
    std::string menu_id;
    std::string menu_name;
    std::string state;
    std::string apply_scope;
};
inline constexpr FieldDef<ReqQueryCustMenu> kReqQueryCustMenuFields[] = {
    Int("oper_flag", &ReqQueryCustMenu::oper_flag),
    Text("menu_id", &ReqQueryCustMenu::menu_id),
    Text("menu_name", &ReqQueryCustMenu::menu_name),
    Text("state", &ReqQueryCustMenu::state),
    Text("apply_scope", &ReqQueryCustMenu::apply_scope),
};
inline constexpr RecordLayout<ReqQueryCustMenu> kReqQueryCustMenu = Layout("ReqQueryCustMenu", kReqQueryCustMenuFields);

struct RspQueryCustMenu : RspHeader {
    int oper_flag = 0;
    ArrayListMsg alm_menu_info;
};
inline constexpr FieldDef<RspQueryCustMenu> kRspQueryCustMenuFields[] = {
    Int("oper_flag", &RspQueryCustMenu::oper_flag),
    List("alm_menu_info", &RspQueryCustMenu::alm_menu_info),
};
inline constexpr RecordLayout<RspQueryCustMenu> kRspQueryCustMenu = Layout("RspQueryCustMenu", kRspQueryCustMenuFields);

// oper_flag: 1 add, 2 modify, 4 deregister, 5 query, 6 modify the rights
// (the three lists hold the ids of the ticked items).
struct ReqQueryOperatorInfo {
    int oper_flag = 0;
    std::string user_id;
    std::string user_name;
    std::string tel;
    std::string cert_type;
    std::string cert_num;
    std::string member_id;
    std::string acct_no;
    ArrayListMsg alm_exch_info;
    ArrayListMsg alm_prod_info;
    ArrayListMsg alm_menu_info;
};
inline constexpr FieldDef<ReqQueryOperatorInfo> kReqQueryOperatorInfoFields[] = {
    Int("oper_flag", &ReqQueryOperatorInfo::oper_flag),
    Text("user_id", &ReqQueryOperatorInfo::user_id),
    Text("user_name", &ReqQueryOperatorInfo::user_name),
    Text("tel", &ReqQueryOperatorInfo::tel),
    Text("cert_type", &ReqQueryOperatorInfo::cert_type),
    Text("cert_num", &ReqQueryOperatorInfo::cert_num),
    Text("member_id", &ReqQueryOperatorInfo::member_id),
    Text("acct_no", &ReqQueryOperatorInfo::acct_no),
    List("alm_exch_info", &ReqQueryOperatorInfo::alm_exch_info),
    List("alm_prod_info", &ReqQueryOperatorInfo::alm_prod_info),
    List("alm_menu_info", &ReqQueryOperatorInfo::alm_menu_info),
};
inline constexpr RecordLayout<ReqQueryOperatorInfo> kReqQueryOperatorInfo = Layout("ReqQueryOperatorInfo", kReqQueryOperatorInfoFields);

struct RspQueryOperatorInfo : RspHeader {
    int oper_flag = 0;
    ArrayListMsg alm_user_info;
    ArrayListMsg alm_exch_info;
    ArrayListMsg alm_prod_info;
    ArrayListMsg alm_menu_info;
};
inline constexpr FieldDef<RspQueryOperatorInfo> kRspQueryOperatorInfoFields[] = {
    Int("oper_flag", &RspQueryOperatorInfo::oper_flag),
    List("alm_user_info", &RspQueryOperatorInfo::alm_user_info),
    List("alm_exch_info", &RspQueryOperatorInfo::alm_exch_info),
    List("alm_prod_info", &RspQueryOperatorInfo::alm_prod_info),
    List("alm_menu_info", &RspQueryOperatorInfo::alm_menu_info),
};
inline constexpr RecordLayout<RspQueryOperatorInfo> kRspQueryOperatorInfo = Layout("RspQueryOperatorInfo", kRspQueryOperatorInfoFields);

// oper_flag: 1 reset (passwords sent as given), 2 change (the trade handler
// puts the digests in before encoding).
struct ReqModifyOperatorPassword {
    int oper_flag = 0;
    std::string user_id;
    std::string old_pwd;
    std::string new_pwd;
};
inline constexpr FieldDef<ReqModifyOperatorPassword> kReqModifyOperatorPasswordFields[] = {
    Int("oper_flag", &ReqModifyOperatorPassword::oper_flag),
    Text("user_id", &ReqModifyOperatorPassword::user_id),
    Text("old_pwd", &ReqModifyOperatorPassword::old_pwd),
    Text("new_pwd", &ReqModifyOperatorPassword::new_pwd),
};
inline constexpr RecordLayout<ReqModifyOperatorPassword> kReqModifyOperatorPassword = Layout("ReqModifyOperatorPassword", kReqModifyOperatorPasswordFields);

// oper_flag: 1 change the business types, 2 bind a seat.
struct ReqChangeOperatorBusiType {
    int oper_flag = 0;
    std::string member_id;
    std::string acct_no;
    ArrayListMsg alm_busi_info;
};
inline constexpr FieldDef<ReqChangeOperatorBusiType> kReqChangeOperatorBusiTypeFields[] = {
    Int("oper_flag", &ReqChangeOperatorBusiType::oper_flag),
    Text("member_id", &ReqChangeOperatorBusiType::member_id),
    Text("acct_no", &ReqChangeOperatorBusiType::acct_no),
    List("alm_busi_info", &ReqChangeOperatorBusiType::alm_busi_info),
};
inline constexpr RecordLayout<ReqChangeOperatorBusiType> kReqChangeOperatorBusiType = Layout("ReqChangeOperatorBusiType", kReqChangeOperatorBusiTypeFields);

struct ReqQueryLegalDocDetail {
    int oper_flag = 0;
    std::string legal_id;
    std::string legal_name;
    std::string effect_date;
    std::string legal_state;
    std::string legal_version;
    int tole_day = 0;
    std::string file_name;
};
inline constexpr FieldDef<ReqQueryLegalDocDetail> kReqQueryLegalDocDetailFields[] = {
    Int("oper_flag", &ReqQueryLegalDocDetail::oper_flag),
    Text("legal_id", &ReqQueryLegalDocDetail::legal_id),
    Text("legal_name", &ReqQueryLegalDocDetail::legal_name),
    Text("effect_date", &ReqQueryLegalDocDetail::effect_date),
    Text("legal_state", &ReqQueryLegalDocDetail::legal_state),
    Text("legal_version", &ReqQueryLegalDocDetail::legal_version),
    Int("tole_day", &ReqQueryLegalDocDetail::tole_day),
    Text("file_name", &ReqQueryLegalDocDetail::file_name),
};
inline constexpr RecordLayout<ReqQueryLegalDocDetail> kReqQueryLegalDocDetail = Layout("ReqQueryLegalDocDetail", kReqQueryLegalDocDetailFields);

struct RspQueryLegalDocDetail : RspHeader {
    int oper_flag = 0;
    ArrayListMsg alm_legal_info;
};
inline constexpr FieldDef<RspQueryLegalDocDetail> kRspQueryLegalDocDetailFields[] = {
    Int("oper_flag", &RspQueryLegalDocDetail::oper_flag),
    List("alm_legal_info", &RspQueryLegalDocDetail::alm_legal_info),
};
inline constexpr RecordLayout<RspQueryLegalDocDetail> kRspQueryLegalDocDetail = Layout("RspQueryLegalDocDetail", kRspQueryLegalDocDetailFields);

// alm_sign_info: one row of busi_id, legal_id and version per document.
struct ReqSignLegalDoc {
    int oper_flag = 0;
    std::string acct_no;
    std::string member_id;
    ArrayListMsg alm_sign_info;
};
inline constexpr FieldDef<ReqSignLegalDoc> kReqSignLegalDocFields[] = {
    Int("oper_flag", &ReqSignLegalDoc::oper_flag),
    Text("acct_no", &ReqSignLegalDoc::acct_no),
    Text("member_id", &ReqSignLegalDoc::member_id),
    List("alm_sign_info", &ReqSignLegalDoc::alm_sign_info),
};
inline constexpr RecordLayout<ReqSignLegalDoc> kReqSignLegalDoc = Layout("ReqSignLegalDoc", kReqSignLegalDocFields);

namespace tx {
inline constexpr Transaction<ReqQuerySeatRights, RspQuerySeatRights> QuerySeatRights{"1011", "CTradeHandler::QuerySeatRights", &kReqQuerySeatRights, &kRspQuerySeatRights};
inline constexpr Transaction<ReqQueryCustMenu, RspQueryCustMenu> QueryCustMenu{"1012", "CTradeHandler::QueryCustMenu", &kReqQueryCustMenu, &kRspQueryCustMenu};
inline constexpr Transaction<ReqQueryOperatorInfo, RspQueryOperatorInfo> QueryOperatorInfo{"1013", "CTradeHandler::QueryOperatorInfo", &kReqQueryOperatorInfo, &kRspQueryOperatorInfo};
inline constexpr Transaction<ReqModifyOperatorPassword, RspHeader> ModifyOperatorPassword{"1014", "CTradeHandler::ModifyOperatorPassword", &kReqModifyOperatorPassword, &kRspHeader};
inline constexpr Transaction<ReqChangeOperatorBusiType, RspOperFlag> ChangeOperatorBusiType{"1504", "CTradeHandler::ChangeOperatorBusiType", &kReqChangeOperatorBusiType, &kRspOperFlag};
inline constexpr Transaction<ReqQueryLegalDocDetail, RspQueryLegalDocDetail> QueryLegalDocDetail{"1300", "CTradeHandler::QueryLegalDocDetail", &kReqQueryLegalDocDetail, &kRspQueryLegalDocDetail};
inline constexpr Transaction<ReqSignLegalDoc, RspHeader> SignLegalDoc{"1505", "CTradeHandler::SignLegalDoc", &kReqSignLegalDoc, &kRspHeader};
}  // namespace tx

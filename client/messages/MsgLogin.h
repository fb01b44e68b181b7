#pragma once
// Login, session and password messages: records, their layouts and
// the transactions that carry them.
// Members bear the names of their wire keys; the layouts list the keys in
// record order.
#include "client/messages/Common.h"

struct ReqAuthenticate {
    int oper_flag = 0;
    std::string user_type;
    std::string user_id_type;
    std::string user_id;
    std::string user_pwd;
    std::string login_ip;
    std::string bank_no;
    std::string net_envionment;
    std::string net_agent;
    std::string validate_no;
    std::string validate_code;
};
inline constexpr FieldDef<ReqAuthenticate> kReqAuthenticateFields[] = {
    Int("oper_flag", &ReqAuthenticate::oper_flag),
    Text("user_type", &ReqAuthenticate::user_type),
    Text("user_id_type", &ReqAuthenticate::user_id_type),
    Text("user_id", &ReqAuthenticate::user_id),
    Text("user_pwd", &ReqAuthenticate::user_pwd),
    Text("login_ip", &ReqAuthenticate::login_ip),
    Text("bank_no", &ReqAuthenticate::bank_no),
    Text("net_envionment", &ReqAuthenticate::net_envionment),
    Text("net_agent", &ReqAuthenticate::net_agent),
    Text("validate_no", &ReqAuthenticate::validate_no),
    Text("validate_code", &ReqAuthenticate::validate_code),
};
inline constexpr RecordLayout<ReqAuthenticate> kReqAuthenticate = Layout("ReqAuthenticate", kReqAuthenticateFields);

struct RspAuthenticate : RspHeader {
    int oper_flag = 0;
    std::string session_id;
    std::string session_key;
    HashtableMsg htm_server_list;
    ArrayListMsg htm_more_login_list;
};
inline constexpr FieldDef<RspAuthenticate> kRspAuthenticateFields[] = {
    Int("oper_flag", &RspAuthenticate::oper_flag),
    Text("session_id", &RspAuthenticate::session_id),
    Text("session_key", &RspAuthenticate::session_key),
    Table("htm_server_list", &RspAuthenticate::htm_server_list),
    List("htm_more_login_list", &RspAuthenticate::htm_more_login_list),
};
inline constexpr RecordLayout<RspAuthenticate> kRspAuthenticate = Layout("RspAuthenticate", kRspAuthenticateFields);

struct ReqLogin {
    int oper_flag = 0;
    std::string user_type;
    std::string user_id_type;
    std::string user_id;
    std::string user_pwd;
    std::string login_ip;
    std::string ver_num;
    std::string is_down_para;
    std::string bank_no;
    std::string login_server_code;
    std::string session_id;
};
inline constexpr FieldDef<ReqLogin> kReqLoginFields[] = {
    Int("oper_flag", &ReqLogin::oper_flag),
    Text("user_type", &ReqLogin::user_type),
    Text("user_id_type", &ReqLogin::user_id_type),
    Text("user_id", &ReqLogin::user_id),
    Text("user_pwd", &ReqLogin::user_pwd),
    Text("login_ip", &ReqLogin::login_ip),
    Text("ver_num", &ReqLogin::ver_num),
    Text("is_down_para", &ReqLogin::is_down_para),
    Text("bank_no", &ReqLogin::bank_no),
    Text("login_server_code", &ReqLogin::login_server_code),
    Text("session_id", &ReqLogin::session_id),
};
inline constexpr RecordLayout<ReqLogin> kReqLogin = Layout("ReqLogin", kReqLoginFields);

struct RspLogin : RspHeader {
    int oper_flag = 0;
    std::string check_code;
    std::string member_id;
    std::string member_name;
    std::string branch_id;
    std::string branch_name;
    std::string acct_type;
    std::string user_id;
    std::string acct_no;
    std::string user_name;
    std::string sys_date;
    std::string exch_date;
    std::string exch_time;
    std::string last_exch_date;
    std::string version;
    std::string m_sys_stat;
    std::string b_sys_stat;
    std::string first_login;
    std::string need_change_pwd;
    std::string last_login_date;
    std::string last_login_time;
    std::string last_lan_ip;
    std::string last_www_ip;
    std::string exist_login;
    int no_affirm_rpt_num = 0;
    std::string comp_stat;
    std::string auto_entry_menu_id;
    std::string more_login_msg;
    ArrayListMsg alm_menu_info;
    ArrayListMsg alm_cust_type_id;
    ArrayListMsg alm_take_man_list;
    ArrayListMsg alm_role_list;
    ArrayListMsg alm_code_table_list;
    ArrayListMsg alm_prod_code_list;
    ArrayListMsg alm_variety_list;
    ArrayListMsg alm_city_code_list;
    ArrayListMsg alm_fare_type_list;
    ArrayListMsg alm_query_list;
    ArrayListMsg alm_report_list;
    ArrayListMsg alm_noread_bulletin_list;
    ArrayListMsg five_login_info;
    ArrayListMsg alm_delivery_quota;
};
inline constexpr FieldDef<RspLogin> kRspLoginFields[] = {
    Int("oper_flag", &RspLogin::oper_flag),
    Text("check_code", &RspLogin::check_code),
    Text("member_id", &RspLogin::member_id),
    Text("member_name", &RspLogin::member_name),
    Text("branch_id", &RspLogin::branch_id),
    Text("branch_name", &RspLogin::branch_name),
    Text("acct_type", &RspLogin::acct_type),
    Text("user_id", &RspLogin::user_id),
    Text("acct_no", &RspLogin::acct_no),
    Text("user_name", &RspLogin::user_name),
    Text("sys_date", &RspLogin::sys_date),
    Text("exch_date", &RspLogin::exch_date),
    Text("exch_time", &RspLogin::exch_time),
    Text("last_exch_date", &RspLogin::last_exch_date),
    Text("version", &RspLogin::version),
    Text("m_sys_stat", &RspLogin::m_sys_stat),
    Text("b_sys_stat", &RspLogin::b_sys_stat),
    Text("first_login", &RspLogin::first_login),
    Text("need_change_pwd", &RspLogin::need_change_pwd),
    Text("last_login_date", &RspLogin::last_login_date),
    Text("last_login_time", &RspLogin::last_login_time),
    Text("last_lan_ip", &RspLogin::last_lan_ip),
    Text("last_www_ip", &RspLogin::last_www_ip),
    Text("exist_login", &RspLogin::exist_login),
    Int("no_affirm_rpt_num", &RspLogin::no_affirm_rpt_num),
    Text("comp_stat", &RspLogin::comp_stat),
    Text("auto_entry_menu_id", &RspLogin::auto_entry_menu_id),
    Text("more_login_msg", &RspLogin::more_login_msg),
    List("alm_menu_info", &RspLogin::alm_menu_info),
    List("alm_cust_type_id", &RspLogin::alm_cust_type_id),
    List("alm_take_man_list", &RspLogin::alm_take_man_list),
    List("alm_role_list", &RspLogin::alm_role_list),
    List("alm_code_table_list", &RspLogin::alm_code_table_list),
    List("alm_prod_code_list", &RspLogin::alm_prod_code_list),
    List("alm_variety_list", &RspLogin::alm_variety_list),
    List("alm_city_code_list", &RspLogin::alm_city_code_list),
    List("alm_fare_type_list", &RspLogin::alm_fare_type_list),
    List("alm_query_list", &RspLogin::alm_query_list),
    List("alm_report_list", &RspLogin::alm_report_list),
    List("alm_noread_bulletin_list", &RspLogin::alm_noread_bulletin_list),
    List("five_login_info", &RspLogin::five_login_info),
    List("alm_delivery_quota", &RspLogin::alm_delivery_quota),
};
inline constexpr RecordLayout<RspLogin> kRspLogin = Layout("RspLogin", kRspLoginFields);

struct ReqLogout {
    int oper_flag = 0;
    std::string user_type;
    std::string user_id;
    std::string session_id;
};
inline constexpr FieldDef<ReqLogout> kReqLogoutFields[] = {
    Int("oper_flag", &ReqLogout::oper_flag),
    Text("user_type", &ReqLogout::user_type),
    Text("user_id", &ReqLogout::user_id),
    Text("session_id", &ReqLogout::session_id),
};
inline constexpr RecordLayout<ReqLogout> kReqLogout = Layout("ReqLogout", kReqLogoutFields);

struct ReqGetServerCaptcha {
    int oper_flag = 0;
    int img_width = 0;
    int img_height = 0;
};
inline constexpr FieldDef<ReqGetServerCaptcha> kReqGetServerCaptchaFields[] = {
    Int("oper_flag", &ReqGetServerCaptcha::oper_flag),
    Int("img_width", &ReqGetServerCaptcha::img_width),
    Int("img_height", &ReqGetServerCaptcha::img_height),
};
inline constexpr RecordLayout<ReqGetServerCaptcha> kReqGetServerCaptcha = Layout("ReqGetServerCaptcha", kReqGetServerCaptchaFields);

struct RspGetServerCaptcha : RspHeader {
    int oper_flag = 0;
    std::string img;
    int expire_time = 0;
    std::string serial_no;
};
inline constexpr FieldDef<RspGetServerCaptcha> kRspGetServerCaptchaFields[] = {
    Int("oper_flag", &RspGetServerCaptcha::oper_flag),
    Text("img", &RspGetServerCaptcha::img),
    Int("expire_time", &RspGetServerCaptcha::expire_time),
    Text("serial_no", &RspGetServerCaptcha::serial_no),
};
inline constexpr RecordLayout<RspGetServerCaptcha> kRspGetServerCaptcha = Layout("RspGetServerCaptcha", kRspGetServerCaptchaFields);

struct ReqModifyPassword {
    int oper_flag = 0;
    std::string acct_no;
    std::string acct_type;
    std::string old_exch_pwd;
    std::string exch_pwd;
    std::string old_fund_pwd;
    std::string fund_pwd;
};
inline constexpr FieldDef<ReqModifyPassword> kReqModifyPasswordFields[] = {
    Int("oper_flag", &ReqModifyPassword::oper_flag),
    Text("acct_no", &ReqModifyPassword::acct_no),
    Text("acct_type", &ReqModifyPassword::acct_type),
    Text("old_exch_pwd", &ReqModifyPassword::old_exch_pwd),
    Text("exch_pwd", &ReqModifyPassword::exch_pwd),
    Text("old_fund_pwd", &ReqModifyPassword::old_fund_pwd),
    Text("fund_pwd", &ReqModifyPassword::fund_pwd),
};
inline constexpr RecordLayout<ReqModifyPassword> kReqModifyPassword = Layout("ReqModifyPassword", kReqModifyPasswordFields);

namespace tx {
inline constexpr Transaction<ReqAuthenticate, RspAuthenticate> Authenticate{"8006", "CTradeHandler::Authenticate", &kReqAuthenticate, &kRspAuthenticate};
inline constexpr Transaction<ReqLogin, RspLogin> Login{"8001", "CTradeHandler::Login", &kReqLogin, &kRspLogin};
inline constexpr Transaction<ReqLogout, RspHeader> Logout{"8002", "CTradeHandler::Logout", &kReqLogout, &kRspHeader};
inline constexpr Transaction<ReqGetServerCaptcha, RspGetServerCaptcha> GetServerCaptcha{"K010", "CTradeHandler::GetServerCaptcha", &kReqGetServerCaptcha, &kRspGetServerCaptcha};
inline constexpr Transaction<ReqModifyPassword, RspHeader> ModifyPassword{"2022", "CTradeHandler::ModifyPassword", &kReqModifyPassword, &kRspHeader};
}  // namespace tx

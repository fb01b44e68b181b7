/*
 * Describes the messages that open and close a session, fetch a captcha image and change
 * passwords. The session runs through three of them: the answer to Authenticate supplies
 * session_id, and the requests of Login and Logout both have a field for it. Since the login
 * answer does not repeat it, the client has to keep the value from the authentication. As
 * elsewhere, field lists become records and a table binds them to transaction codes.
 */
#pragma once
// Login, session and password messages: records, their layouts and
// the transactions that carry them.
// Each record is its list of fields (see Records.h).
#include "client/messages/Common.h"

// Who logs in, as the authentication and the login both send it.
#define LOGIN_USER_FIELDS(FIELD) \
  FIELD(Text, user_type)         \
  FIELD(Text, user_id_type)      \
  FIELD(Text, user_id)           \
  FIELD(Text, user_pwd)          \
  FIELD(Text, login_ip)

// The user fields are spliced in after oper_flag, so a change to LOGIN_USER_FIELDS reaches the
// login request as well. The key net_envionment has to be used exactly as spelled here.
#define REQ_AUTHENTICATE_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                \
  LOGIN_USER_FIELDS(FIELD)             \
  FIELD(Text, bank_no)                 \
  FIELD(Text, net_envionment)          \
  FIELD(Text, net_agent)               \
  FIELD(Text, validate_no)             \
  FIELD(Text, validate_code)
WIRE_RECORD(ReqAuthenticate, REQ_AUTHENTICATE_FIELDS);

// htm_more_login_list is a List despite the htm_ prefix, which marks a Table in the other records.
// Choose the accessor by the declared type, not by the prefix.
#define RSP_AUTHENTICATE_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                \
  FIELD(Text, session_id)              \
  FIELD(Text, session_key)             \
  FIELD(Table, htm_server_list)        \
  FIELD(List, htm_more_login_list)
WIRE_RESPONSE(RspAuthenticate, RSP_AUTHENTICATE_FIELDS);

// Repeats the user fields, password included, next to session_id, so the client still needs the
// credentials after authenticating.
#define REQ_LOGIN_FIELDS(FIELD)  \
  FIELD(Int, oper_flag)          \
  LOGIN_USER_FIELDS(FIELD)       \
  FIELD(Text, ver_num)           \
  FIELD(Text, is_down_para)      \
  FIELD(Text, bank_no)           \
  FIELD(Text, login_server_code) \
  FIELD(Text, session_id)
WIRE_RECORD(ReqLogin, REQ_LOGIN_FIELDS);

// Carries the start-up data in one answer: single values first, then 14 lists. Apart from
// oper_flag only no_affirm_rpt_num is an Int; first_login, need_change_pwd and exist_login are
// Text and must be compared as text.
#define RSP_LOGIN_FIELDS(FIELD)         \
  FIELD(Int, oper_flag)                 \
  FIELD(Text, check_code)               \
  FIELD(Text, member_id)                \
  FIELD(Text, member_name)              \
  FIELD(Text, branch_id)                \
  FIELD(Text, branch_name)              \
  FIELD(Text, acct_type)                \
  FIELD(Text, user_id)                  \
  FIELD(Text, acct_no)                  \
  FIELD(Text, user_name)                \
  FIELD(Text, sys_date)                 \
  FIELD(Text, exch_date)                \
  FIELD(Text, exch_time)                \
  FIELD(Text, last_exch_date)           \
  FIELD(Text, version)                  \
  FIELD(Text, m_sys_stat)               \
  FIELD(Text, b_sys_stat)               \
  FIELD(Text, first_login)              \
  FIELD(Text, need_change_pwd)          \
  FIELD(Text, last_login_date)          \
  FIELD(Text, last_login_time)          \
  FIELD(Text, last_lan_ip)              \
  FIELD(Text, last_www_ip)              \
  FIELD(Text, exist_login)              \
  FIELD(Int, no_affirm_rpt_num)         \
  FIELD(Text, comp_stat)                \
  FIELD(Text, auto_entry_menu_id)       \
  FIELD(Text, more_login_msg)           \
  FIELD(List, alm_menu_info)            \
  FIELD(List, alm_cust_type_id)         \
  FIELD(List, alm_take_man_list)        \
  FIELD(List, alm_role_list)            \
  FIELD(List, alm_code_table_list)      \
  FIELD(List, alm_prod_code_list)       \
  FIELD(List, alm_variety_list)         \
  FIELD(List, alm_city_code_list)       \
  FIELD(List, alm_fare_type_list)       \
  FIELD(List, alm_query_list)           \
  FIELD(List, alm_report_list)          \
  FIELD(List, alm_noread_bulletin_list) \
  FIELD(List, five_login_info)          \
  FIELD(List, alm_delivery_quota)
WIRE_RESPONSE(RspLogin, RSP_LOGIN_FIELDS);

// Names user_type and user_id directly, because splicing in LOGIN_USER_FIELDS would also add the
// password and the address.
#define REQ_LOGOUT_FIELDS(FIELD) \
  FIELD(Int, oper_flag)          \
  FIELD(Text, user_type)         \
  FIELD(Text, user_id)           \
  FIELD(Text, session_id)
WIRE_RECORD(ReqLogout, REQ_LOGOUT_FIELDS);

#define REQ_GET_SERVER_CAPTCHA_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                      \
  FIELD(Int, img_width)                      \
  FIELD(Int, img_height)
WIRE_RECORD(ReqGetServerCaptcha, REQ_GET_SERVER_CAPTCHA_FIELDS);

// The image travels in a Text field while the requested size is given as Int. The layout fixes
// neither the image's encoding nor the unit of expire_time.
#define RSP_GET_SERVER_CAPTCHA_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                      \
  FIELD(Text, img)                           \
  FIELD(Int, expire_time)                    \
  FIELD(Text, serial_no)
WIRE_RESPONSE(RspGetServerCaptcha, RSP_GET_SERVER_CAPTCHA_FIELDS);

// Holds two independent pairs, one for the exch password and one for the fund password. In each
// pair the key with old_ is the current password and the key without it the new one.
#define REQ_MODIFY_PASSWORD_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                   \
  FIELD(Text, acct_no)                    \
  FIELD(Text, acct_type)                  \
  FIELD(Text, old_exch_pwd)               \
  FIELD(Text, exch_pwd)                   \
  FIELD(Text, old_fund_pwd)               \
  FIELD(Text, fund_pwd)
WIRE_RECORD(ReqModifyPassword, REQ_MODIFY_PASSWORD_FIELDS);

// The transactions of these messages (see DECLARE_TRANSACTIONS).
#define LOGIN_TRANSACTIONS(TRANSACTION)                                             \
  TRANSACTION(Authenticate, "8006", kReqAuthenticate, kRspAuthenticate)             \
  TRANSACTION(Login, "8001", kReqLogin, kRspLogin)                                  \
  TRANSACTION(Logout, "8002", kReqLogout, kRspHeader)                               \
  TRANSACTION(GetServerCaptcha, "K010", kReqGetServerCaptcha, kRspGetServerCaptcha) \
  TRANSACTION(ModifyPassword, "2022", kReqModifyPassword, kRspHeader)
// Codes are quoted text because they are not all numeric, as K010 shows. Logout and ModifyPassword
// answer with kRspHeader, so they have no answer record of their own here.
DECLARE_TRANSACTIONS(LOGIN_TRANSACTIONS);

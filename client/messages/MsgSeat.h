/*
 * Describes the exchanges about seat rights, menus, operators, passwords and legal documents.
 * Field lists become structs and layouts, and the transaction table at the end pairs them. Several
 * requests serve more than one action, chosen by the value of oper_flag, and send their whole
 * field list whichever action it is. Requests whose answers need no fields of their own use the
 * shared kRspHeader or kRspOperFlag.
 */
#pragma once
// Seat rights, menu, operator and legal document messages: records, their layouts and
// the transactions that carry them.
// Each record is its list of fields (see Records.h).
#include "client/messages/Common.h"

#define REQ_QUERY_SEAT_RIGHTS_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                     \
  FIELD(Text, acct_no)                      \
  FIELD(Text, member_id)
WIRE_RECORD(ReqQuerySeatRights, REQ_QUERY_SEAT_RIGHTS_FIELDS);

// The lists keep their old contents when a key is missing, so decoding into a reused record could
// mix the rights of two accounts.
#define RSP_QUERY_SEAT_RIGHTS_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                     \
  FIELD(Text, acct_no)                      \
  FIELD(List, alm_busi_info)                \
  FIELD(List, alm_menu_info)                \
  FIELD(List, alm_exch_info)                \
  FIELD(List, alm_prod_info)
WIRE_RESPONSE(RspQuerySeatRights, RSP_QUERY_SEAT_RIGHTS_FIELDS);

// The four texts after oper_flag are sent even when empty.
#define REQ_QUERY_CUST_MENU_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                   \
  FIELD(Text, menu_id)                    \
  FIELD(Text, menu_name)                  \
  FIELD(Text, state)                      \
  FIELD(Text, apply_scope)
WIRE_RECORD(ReqQueryCustMenu, REQ_QUERY_CUST_MENU_FIELDS);

// alm_menu_info is also a key of the seat rights and operator answers, but each record has its own
// member for it.
#define RSP_QUERY_CUST_MENU_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                   \
  FIELD(List, alm_menu_info)
WIRE_RESPONSE(RspQueryCustMenu, RSP_QUERY_CUST_MENU_FIELDS);

// oper_flag: 1 add, 2 modify, 4 deregister, 5 query, 6 modify the rights
// (the three lists hold the ids of the ticked items).
#define REQ_QUERY_OPERATOR_INFO_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                       \
  FIELD(Text, user_id)                        \
  FIELD(Text, user_name)                      \
  FIELD(Text, tel)                            \
  FIELD(Text, cert_type)                      \
  FIELD(Text, cert_num)                       \
  FIELD(Text, member_id)                      \
  FIELD(Text, acct_no)                        \
  FIELD(List, alm_exch_info)                  \
  FIELD(List, alm_prod_info)                  \
  FIELD(List, alm_menu_info)
// The layout is the same for each oper_flag, so the three lists are sent for an add or a query
// too, as the text of whatever they hold. A "#" in one of them refuses the request, also when the
// action does not concern rights.
WIRE_RECORD(ReqQueryOperatorInfo, REQ_QUERY_OPERATOR_INFO_FIELDS);

// The three rights lists come beside alm_user_info, not inside it, and use the same keys as in the
// request.
#define RSP_QUERY_OPERATOR_INFO_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                       \
  FIELD(List, alm_user_info)                  \
  FIELD(List, alm_exch_info)                  \
  FIELD(List, alm_prod_info)                  \
  FIELD(List, alm_menu_info)
WIRE_RESPONSE(RspQueryOperatorInfo, RSP_QUERY_OPERATOR_INFO_FIELDS);

// oper_flag: 1 reset (passwords sent as given), 2 change (the trade handler
// puts the digests in before encoding).
#define REQ_MODIFY_OPERATOR_PASSWORD_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                            \
  FIELD(Text, user_id)                             \
  FIELD(Text, old_pwd)                             \
  FIELD(Text, new_pwd)
// The check for "#" and "=" sees the passwords as they stand at encoding. With oper_flag 1, a
// new_pwd of "a=b" is refused with key "new_pwd" and nothing is stored; with 2 it is the digests
// that must be free of both characters.
WIRE_RECORD(ReqModifyOperatorPassword, REQ_MODIFY_OPERATOR_PASSWORD_FIELDS);

// oper_flag: 1 change the business types, 2 bind a seat.
#define REQ_CHANGE_OPERATOR_BUSI_TYPE_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                             \
  FIELD(Text, member_id)                            \
  FIELD(Text, acct_no)                              \
  FIELD(List, alm_busi_info)
// For both actions the answer is read with kRspOperFlag, so it brings back no list of the
// resulting business types.
WIRE_RECORD(ReqChangeOperatorBusiType, REQ_CHANGE_OPERATOR_BUSI_TYPE_FIELDS);

// tole_day is an int and goes out as 0 when unset, while the unset texts go out empty.
#define REQ_QUERY_LEGAL_DOC_DETAIL_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                          \
  FIELD(Text, legal_id)                          \
  FIELD(Text, legal_name)                        \
  FIELD(Text, effect_date)                       \
  FIELD(Text, legal_state)                       \
  FIELD(Text, legal_version)                     \
  FIELD(Int, tole_day)                           \
  FIELD(Text, file_name)
WIRE_RECORD(ReqQueryLegalDocDetail, REQ_QUERY_LEGAL_DOC_DETAIL_FIELDS);

// The details come as a list even when a single legal_id was asked for, so the caller must handle
// an empty list before taking a row.
#define RSP_QUERY_LEGAL_DOC_DETAIL_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                          \
  FIELD(List, alm_legal_info)
WIRE_RESPONSE(RspQueryLegalDocDetail, RSP_QUERY_LEGAL_DOC_DETAIL_FIELDS);

// alm_sign_info: one row of busi_id, legal_id and version per document.
#define REQ_SIGN_LEGAL_DOC_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                  \
  FIELD(Text, acct_no)                   \
  FIELD(Text, member_id)                 \
  FIELD(List, alm_sign_info)
// The documents travel together in one list field, so a "#" in a single row refuses the signing of
// all of them.
WIRE_RECORD(ReqSignLegalDoc, REQ_SIGN_LEGAL_DOC_FIELDS);

// The transactions of these messages (see DECLARE_TRANSACTIONS).
#define SEAT_TRANSACTIONS(TRANSACTION)                                                       \
  TRANSACTION(QuerySeatRights, "1011", kReqQuerySeatRights, kRspQuerySeatRights)             \
  TRANSACTION(QueryCustMenu, "1012", kReqQueryCustMenu, kRspQueryCustMenu)                   \
  TRANSACTION(QueryOperatorInfo, "1013", kReqQueryOperatorInfo, kRspQueryOperatorInfo)       \
  TRANSACTION(ModifyOperatorPassword, "1014", kReqModifyOperatorPassword, kRspHeader)        \
  TRANSACTION(ChangeOperatorBusiType, "1504", kReqChangeOperatorBusiType, kRspOperFlag)      \
  TRANSACTION(QueryLegalDocDetail, "1300", kReqQueryLegalDocDetail, kRspQueryLegalDocDetail) \
  TRANSACTION(SignLegalDoc, "1505", kReqSignLegalDoc, kRspHeader)
// The layouts named in the rows are the k constants that the WIRE_ lines above define, so a new
// row goes in only after its records are declared.
DECLARE_TRANSACTIONS(SEAT_TRANSACTIONS);

/*
 * Turns lists of named fields into the requests and answers for opening and closing accounts,
 * resetting passwords, binding bank cards and keeping contacts. Each list is a macro that applies
 * whatever macro it is given as FIELD to a kind and a name, so one list is the single place to add
 * or drop a field. Requests go through WIRE_RECORD and answers through WIRE_RESPONSE; the closing
 * transaction list then pairs a code with the two layouts, named after the records with a k in
 * front. Layouts without a list here, such as kRspHeader, are shared ones.
 */
#pragma once
// Account opening, bank card and contact messages: records, their layouts and
// the transactions that carry them.
// Each record is its list of fields (see Records.h).
#include "client/messages/Common.h"
#include "client/messages/MsgFund.h"

// oper_flag: 1 card check, 2 risk evaluation, 3 one-time code (otp_Oper_Flag
// "GET" or "VERIFY" with the code in dy_Password), 4 open, 5 trading time.
#define REQ_OPEN_ACCOUNT_SERVICE_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                        \
  FIELD(Text, account_no)                      \
  FIELD(Text, cert_type_id)                    \
  FIELD(Text, cert_num)                        \
  FIELD(Text, cust_name)                       \
  FIELD(Text, risk_answer)                     \
  FIELD(Text, mobile_phone)                    \
  FIELD(Text, fund_pwd)                        \
  FIELD(Text, exch_pwd)                        \
  FIELD(Text, addr)                            \
  FIELD(Text, zipcode)                         \
  FIELD(Text, area_code)                       \
  FIELD(Text, dy_Password)                     \
  FIELD(Text, email)                           \
  FIELD(Text, tel)                             \
  FIELD(Text, branch_id)                       \
  FIELD(Text, ecif_client_no)                  \
  FIELD(Text, open_fare)                       \
  FIELD(Text, broker_id)                       \
  FIELD(Text, otp_Oper_Flag)
// One record serves all five services, so a caller fills only what the chosen oper_flag needs.
// Asking for a one-time code and checking it both send oper_flag 3: first otp_Oper_Flag "GET",
// then "VERIFY" with the code, so that field alone separates the two steps. The member is
// dy_Password with a capital P, while the close, recover and bind requests below have dy_password.
WIRE_RECORD(ReqOpenAccountService, REQ_OPEN_ACCOUNT_SERVICE_FIELDS);

// The answer carries no oper_flag. The risk evaluation's answer (service 2)
// may add the questionnaire's total score and the name of the level
// reached; a server that leaves them out leaves them empty.
#define RSP_OPEN_ACCOUNT_SERVICE_FIELDS(FIELD) \
  FIELD(Text, cust_id)                         \
  FIELD(Text, cust_name)                       \
  FIELD(Text, mobile_phone)                    \
  FIELD(Text, ecif_client_no)                  \
  FIELD(Text, branch_id)                       \
  FIELD(Text, open_fare)                       \
  FIELD(Text, isAdv)                           \
  FIELD(Text, risk_score)                      \
  FIELD(Text, risk_level)
// The five services share this answer, and without an oper_flag in it the caller has to remember
// which service it asked for. risk_score is Text, so a score left out reads as empty and not as
// zero; test for empty before turning it into a number.
WIRE_RESPONSE(RspOpenAccountService, RSP_OPEN_ACCOUNT_SERVICE_FIELDS);

// oper_flag: 1 authenticate, 2 open the account.
#define REQ_AUTH_OTHER_BANK_CUSTOMER_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                            \
  FIELD(Text, account_no)                          \
  FIELD(Text, cert_type_id)                        \
  FIELD(Text, cert_num)                            \
  FIELD(Text, cust_name)                           \
  FIELD(Text, cust_bank_code)                      \
  FIELD(Text, fund_pwd)                            \
  FIELD(Text, exch_pwd)                            \
  FIELD(Text, addr)                                \
  FIELD(Text, zipcode)                             \
  FIELD(Text, area_code)                           \
  FIELD(Text, mobile_phone)                        \
  FIELD(Text, email)                               \
  FIELD(Text, tel)                                 \
  FIELD(Text, branch_id)                           \
  FIELD(Text, broker_id)                           \
  FIELD(Text, acct_type)
// The flag values do not match those of K001: 2 opens the account here but asks for the risk
// evaluation there, where opening is 4. The record has no risk_answer and no one-time code fields,
// and adds cust_bank_code and acct_type, so it cannot stand in for ReqOpenAccountService.
WIRE_RECORD(ReqAuthOtherBankCustomer, REQ_AUTH_OTHER_BANK_CUSTOMER_FIELDS);

#define RSP_AUTH_OTHER_BANK_CUSTOMER_FIELDS(FIELD) \
  FIELD(Text, cust_id)                             \
  FIELD(Text, cust_name)                           \
  FIELD(Text, open_fare)
// Authenticating and opening both come back in this record, with nothing in it to say which of the
// two was asked for. Its three fields have the same names in RspOpenAccountService.
WIRE_RESPONSE(RspAuthOtherBankCustomer, RSP_AUTH_OTHER_BANK_CUSTOMER_FIELDS);

// oper_flag: 1 close, 2 send a one-time code, 3 settle the interest.
#define REQ_CLOSE_ACCOUNT_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                 \
  FIELD(Text, acct_no)                  \
  FIELD(Text, exch_pwd)                 \
  FIELD(Text, fund_pwd)                 \
  FIELD(Text, dy_password)
// The flag numbers are not the order of the steps: 1 is the closing itself, while the code is
// requested with 2 and the interest settled with 3. A flag of 1 carried over from K001 or K002,
// where it only checks or authenticates, would ask for the account to be closed.
WIRE_RECORD(ReqCloseAccount, REQ_CLOSE_ACCOUNT_FIELDS);

// K004 (1 reset the trading password, 2 send a code) and K004_1 (3 reset
// the fund password); the new password travels in exch_pwd.
#define REQ_RECOVER_PASSWORD_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                    \
  FIELD(Text, cert_type_id)                \
  FIELD(Text, cert_num)                    \
  FIELD(Text, account_no)                  \
  FIELD(Text, dy_password)                 \
  FIELD(Text, exch_pwd)                    \
  FIELD(Text, acct_no)
// Shared by RecoverPassword and ResetFundPassword, so a change to the list reaches both. Code and
// flag have to agree: a new fund password goes out as "K004_1" with oper_flag 3, a new trading
// password as "K004" with 1. There is no fund_pwd field to fill, and acct_no and account_no are
// two separate fields.
WIRE_RECORD(ReqRecoverPassword, REQ_RECOVER_PASSWORD_FIELDS);

// The certificate type key is cert_type here.
#define REQ_CHANGE_MOBILE_PHONE_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                       \
  FIELD(Text, acct_no)                        \
  FIELD(Text, cert_type)                      \
  FIELD(Text, cert_num)                       \
  FIELD(Text, account_no)                     \
  FIELD(Text, mobile_phone)                   \
  FIELD(Text, fund_pwd)
// Code that copies certificate data from another request has to map cert_type_id to cert_type by
// hand; cert_num keeps its name.
WIRE_RECORD(ReqChangeMobilePhone, REQ_CHANGE_MOBILE_PHONE_FIELDS);

#define RSP_QUERY_BANK_LIMIT_LIST_FIELDS(FIELD) FIELD(Table, htm_bank_list)
// The limits arrive as rows of a single table. K006 sends the shared kReqOperFlag layout, so it
// has no request list of its own to extend.
WIRE_RESPONSE(RspQueryBankLimitList, RSP_QUERY_BANK_LIMIT_LIST_FIELDS);

#define REQ_BIND_HN_BANK_CARD_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                     \
  FIELD(Text, acct_no)                      \
  FIELD(Text, account_no)
// The card is account_no here but bind_account_no in the K008 request, and no one-time code or
// telephone is sent.
WIRE_RECORD(ReqBindHnBankCard, REQ_BIND_HN_BANK_CARD_FIELDS);

// oper_flag: 1 bind or change, 2 unbind.
#define REQ_BIND_OTHER_BANK_CARD_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                        \
  FIELD(Text, acct_no)                         \
  FIELD(Text, bind_account_no)                 \
  FIELD(Text, bind_bank_no)                    \
  FIELD(Text, bind_mobile_phone)               \
  FIELD(Text, dy_password)
// A first binding and a change of card use the same flag 1, so the request does not say which of
// them is meant. The bank goes out as bind_bank_no, while the K009 answer reports bind_bank_code
// and bind_bank_name; the card number and telephone keep their names in both.
WIRE_RECORD(ReqBindOtherBankCard, REQ_BIND_OTHER_BANK_CARD_FIELDS);

#define RSP_QUERY_OPEN_CARD_INFO_FIELDS(FIELD) \
  FIELD(Text, cust_name)                       \
  FIELD(Text, cert_type_id)                    \
  FIELD(Text, cert_num)                        \
  FIELD(Text, account_no)                      \
  FIELD(Text, account_type)                    \
  FIELD(Text, bind_account_no)                 \
  FIELD(Text, bind_bank_code)                  \
  FIELD(Text, bind_bank_name)                  \
  FIELD(Text, bind_stat)                       \
  FIELD(Text, bind_mobile_phone)               \
  FIELD(Text, open_acct_type)                  \
  FIELD(Text, acct_type)                       \
  FIELD(Text, tip_msg)                         \
  FIELD(Table, pay_way)                        \
  FIELD(Table, second_class_card_hstm)
// Three similar names are separate fields: account_type, open_acct_type and acct_type. The list
// fixes only the names of the two tables, not the keys of their rows, so a changed row key is not
// caught by the compiler.
WIRE_RESPONSE(RspQueryOpenCardInfo, RSP_QUERY_OPEN_CARD_INFO_FIELDS);

// oper_flag: 1 query, 2 replace. Rows: name, certificate type code,
// certificate number, mobile telephone.
#define REQ_MAINTAIN_TAKE_CONTACT_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                         \
  FIELD(Text, acct_no)                          \
  FIELD(List, almCorpContact)
// The columns of a row are known only by their order, which the list cannot check: a row built as
// name, certificate number, type code would still compile.
WIRE_RECORD(ReqMaintainTakeContact, REQ_MAINTAIN_TAKE_CONTACT_FIELDS);

#define RSP_MAINTAIN_TAKE_CONTACT_FIELDS(FIELD) FIELD(List, alm_takeman_info)
// The contacts come back as alm_takeman_info, not under the request's name almCorpContact.
// Querying and replacing share this answer.
WIRE_RESPONSE(RspMaintainTakeContact, RSP_MAINTAIN_TAKE_CONTACT_FIELDS);

#define REQ_CHECK_RISK_EVALUATION_VALID_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                               \
  FIELD(Text, Cust_id)                                \
  FIELD(Text, Cert_type)                              \
  FIELD(Text, Cert_num)
// Three names start with a capital: Cust_id, Cert_type and Cert_num. C++ tells them apart from the
// cust_id and cert_num of other records, so code written for those does not fit here.
WIRE_RECORD(ReqCheckRiskEvaluationValid, REQ_CHECK_RISK_EVALUATION_VALID_FIELDS);

#define RSP_CHECK_RISK_EVALUATION_VALID_FIELDS(FIELD) FIELD(Text, Is_avail)
// Is_avail is text, so it cannot be used as a truth value directly; IsRiskEvaluationValid compares
// it. An empty or different text, such as "0", counts as not in force.
WIRE_RESPONSE(RspCheckRiskEvaluationValid, RSP_CHECK_RISK_EVALUATION_VALID_FIELDS);

// True only when the answer says the evaluation is in force ("1").
bool IsRiskEvaluationValid(const RspCheckRiskEvaluationValid& answer);

// The transactions of these messages (see DECLARE_TRANSACTIONS).
#define ACCOUNT_TRANSACTIONS(TRANSACTION)                                                          \
  TRANSACTION(OpenAccountService, "K001", kReqOpenAccountService, kRspOpenAccountService)          \
  TRANSACTION(AuthOtherBankCustomer, "K002", kReqAuthOtherBankCustomer, kRspAuthOtherBankCustomer) \
  TRANSACTION(CloseAccount, "K003", kReqCloseAccount, kRspHeader)                                  \
  TRANSACTION(RecoverPassword, "K004", kReqRecoverPassword, kRspHeader)                            \
  TRANSACTION(ResetFundPassword, "K004_1", kReqRecoverPassword, kRspHeader)                        \
  TRANSACTION(ChangeMobilePhone, "K005", kReqChangeMobilePhone, kRspHeader)                        \
  TRANSACTION(QueryBankLimitList, "K006", kReqOperFlag, kRspQueryBankLimitList)                    \
  TRANSACTION(BindHnBankCard, "K007", kReqBindHnBankCard, kRspHeader)                              \
  TRANSACTION(BindOtherBankCard, "K008", kReqBindOtherBankCard, kRspHeader)                        \
  TRANSACTION(QueryOpenCardInfo, "K009", kReqAcctNo, kRspQueryOpenCardInfo)                        \
  TRANSACTION(MaintainTakeContact, "G202", kReqMaintainTakeContact, kRspMaintainTakeContact)       \
  TRANSACTION(CheckRiskEvaluationValid, "3053", kReqCheckRiskEvaluationValid, kRspCheckRiskEvaluationValid)
// A line gives the transaction's name, its code, the request layout and the answer layout. Codes
// are strings because some, like "K004_1", are not numbers. Six of the twelve answer with the
// plain kRspHeader. When adding a line at the end, give the line before it a trailing backslash,
// or the macro stops there.
DECLARE_TRANSACTIONS(ACCOUNT_TRANSACTIONS);

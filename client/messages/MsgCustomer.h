/*
 * Builds the requests and answers for changing customer data, managing fund accounts, looking up
 * institutions, following points and joining activities. Each field list is a macro expanded into
 * one record by WIRE_RECORD or WIRE_RESPONSE, and the closing list binds the resulting layouts to
 * transaction codes. The requests all begin with oper_flag. Four of the five answer records carry
 * it too, which lets a caller see what an answer belongs to; the activities answer is the
 * exception. Multi-row results come as a List or a Table whose row contents the field lists do not
 * describe.
 */
#pragma once
// Customer information, fund account, institution, points and activity messages: records, their layouts and
// the transactions that carry them.
// Each record is its list of fields (see Records.h).
#include "client/messages/Common.h"

// oper_flag: 1 corporate, 2 personal customer.
#define REQ_MODIFY_CUST_INFO_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                    \
  FIELD(Text, acct_type)                   \
  FIELD(Text, member_id)                   \
  FIELD(Text, acct_no)                     \
  FIELD(Text, ocma_flag)                   \
  FIELD(Text, bank_no)                     \
  FIELD(Text, cust_abbr)                   \
  FIELD(Text, cust_name)                   \
  FIELD(Text, broker_id)                   \
  FIELD(List, alm_cust_type_id)            \
  FIELD(Text, cert_type_id)                \
  FIELD(Text, cert_num)                    \
  FIELD(Text, area_code)                   \
  FIELD(Text, trans_check_info)            \
  FIELD(Text, corp_prop_id)                \
  FIELD(Text, corp_code)                   \
  FIELD(Text, contacter)                   \
  FIELD(Text, tel)                         \
  FIELD(Text, addr)                        \
  FIELD(Text, position)                    \
  FIELD(Text, fax)                         \
  FIELD(Text, zipcode)                     \
  FIELD(Text, reg_capital)                 \
  FIELD(Text, tax_no)                      \
  FIELD(Text, exec_name)                   \
  FIELD(Text, exec_posi)                   \
  FIELD(Text, exec_sex)                    \
  FIELD(Text, exec_tel)                    \
  FIELD(Text, exec_cert_type_id)           \
  FIELD(Text, exec_cert_num)               \
  FIELD(Text, exec_fax)                    \
  FIELD(Text, memo)                        \
  FIELD(Text, sex)                         \
  FIELD(Text, birth_day)                   \
  FIELD(Text, cust_ename)                  \
  FIELD(Text, cust_eabbr)                  \
  FIELD(Text, bond_account_no)             \
  FIELD(List, alm_takeman_info)            \
  FIELD(Text, broker_region_code)          \
  FIELD(Text, credit_code)                 \
  FIELD(Text, invoicereceiver)             \
  FIELD(Text, invoicereceiveraddress)      \
  FIELD(Text, invoicereceiverphone)        \
  FIELD(Text, is_legal_authorized)         \
  FIELD(Text, member_no)                   \
  FIELD(Text, org_type)                    \
  FIELD(Text, taxpayer_identifier)         \
  FIELD(Text, mail)                        \
  FIELD(Text, mobile_phone)
// Company and person share this flat record, so fields such as reg_capital and birth_day stand
// side by side and oper_flag tells which kind of customer is meant. Apart from oper_flag and the
// two lists, alm_cust_type_id and alm_takeman_info, the fields are Text, numbers and dates
// included, so the record does not check their form. The answer is the plain kRspHeader, without a
// record that repeats the changed data.
WIRE_RECORD(ReqModifyCustInfo, REQ_MODIFY_CUST_INFO_FIELDS);

// oper_flag: 1 query, 2 change (exch_pwd: the 16 middle digits of the digest).
#define REQ_QUERY_FUND_ACCOUNT_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                      \
  FIELD(Text, acct_no)                       \
  FIELD(Text, member_id)                     \
  FIELD(Text, new_account_no)                \
  FIELD(Text, old_account_no)                \
  FIELD(Text, branch_id)                     \
  FIELD(Text, exch_pwd)
// A change names both accounts, old_account_no and new_account_no. exch_pwd takes a shortened
// digest and never the password as typed: of a digest 32 digits long, for example, the middle 16
// are digits 9 to 24, with eight dropped at either end.
WIRE_RECORD(ReqQueryFundAccount, REQ_QUERY_FUND_ACCOUNT_FIELDS);

#define RSP_QUERY_FUND_ACCOUNT_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                      \
  FIELD(List, alm_result_info)
// The returned oper_flag tells the answer to a query (1) from the answer to a change (2), since
// both use this record.
WIRE_RESPONSE(RspQueryFundAccount, RSP_QUERY_FUND_ACCOUNT_FIELDS);

#define REQ_QUERY_THIRD_PARTY_INST_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                          \
  FIELD(Text, acct_no)                           \
  FIELD(Text, member_id)                         \
  FIELD(Text, mid_branch_id)
// The middle branch has its own field, mid_branch_id; the branch_id of the fund account request
// does not exist here.
WIRE_RECORD(ReqQueryThirdPartyInst, REQ_QUERY_THIRD_PARTY_INST_FIELDS);

#define RSP_QUERY_THIRD_PARTY_INST_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                          \
  FIELD(List, alm_result_info)
// Has the same two fields as RspQueryFundAccount but is a type of its own. Adding a field to one
// does not add it to the other, and code that reads the rows of one alm_result_info should not be
// assumed to fit the other.
WIRE_RESPONSE(RspQueryThirdPartyInst, RSP_QUERY_THIRD_PARTY_INST_FIELDS);

#define REQ_QUERY_INTEGRAL_FLOW_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                       \
  FIELD(Text, integral_change_type_id)        \
  FIELD(Text, integral_change_type_name)      \
  FIELD(Text, exch_start_date)                \
  FIELD(Text, exch_end_date)                  \
  FIELD(Text, cust_id)                        \
  FIELD(Text, member_id)
// The period is two Text fields, so nothing in the record keeps exch_start_date before
// exch_end_date; the caller has to see to the order. The kind of change can be given by id and by
// name, which are separate fields that have to agree.
WIRE_RECORD(ReqQueryIntegralFlow, REQ_QUERY_INTEGRAL_FLOW_FIELDS);

#define RSP_QUERY_INTEGRAL_FLOW_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                       \
  FIELD(Table, htm_list_info)
// The entries are in a Table, unlike the List in the fund account and institution answers, so code
// that walks those lists does not carry over.
WIRE_RESPONSE(RspQueryIntegralFlow, RSP_QUERY_INTEGRAL_FLOW_FIELDS);

#define REQ_QUERY_INTEGRAL_EXPIRY_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                         \
  FIELD(Text, cust_id)                          \
  FIELD(Text, member_id)                        \
  FIELD(Text, query_date)
// Takes one query_date, where the flow request above takes a start and an end.
WIRE_RECORD(ReqQueryIntegralExpiry, REQ_QUERY_INTEGRAL_EXPIRY_FIELDS);

#define RSP_QUERY_INTEGRAL_EXPIRY_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                         \
  FIELD(Text, cust_id)                          \
  FIELD(Num, integral_total)                    \
  FIELD(Text, Integral_due_reminder_date)       \
  FIELD(Text, expire_date_1)                    \
  FIELD(Num, expire_date_1_integral)            \
  FIELD(Text, expire_date_2)                    \
  FIELD(Num, expire_date_2_integral)            \
  FIELD(Text, expire_date_3)                    \
  FIELD(Num, expire_date_3_integral)            \
  FIELD(Text, expire_date_4)                    \
  FIELD(Num, expire_date_4_integral)            \
  FIELD(Text, expire_date_5)                    \
  FIELD(Num, expire_date_5_integral)            \
  FIELD(Text, expire_date_6)                    \
  FIELD(Num, expire_date_6_integral)
// Dates and points are tied together only by the number in their names: expire_date_3_integral
// belongs to expire_date_3. They are separate fields and not an array, so code handling them has
// to name each pair, and a seventh date would need two more fields here and in that code. The
// dates are Text and the points Num. Integral_due_reminder_date starts with a capital, unlike its
// neighbours.
WIRE_RESPONSE(RspQueryIntegralExpiry, RSP_QUERY_INTEGRAL_EXPIRY_FIELDS);

#define REQ_QUERY_ACTIVITIES_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                    \
  FIELD(Text, activity_id)                 \
  FIELD(Text, member_id)                   \
  FIELD(Text, activity_status_id)          \
  FIELD(Text, activity_start_date)         \
  FIELD(Text, activity_end_date)           \
  FIELD(Int, paginal_num)                  \
  FIELD(Int, curr_page)                    \
  FIELD(Int, page_count)
// The only request here that asks for a page. Its paging fields, paginal_num, curr_page and
// page_count, come back under the same names in the answer, so a caller can compare the page it
// asked for with the one it got.
WIRE_RECORD(ReqQueryActivities, REQ_QUERY_ACTIVITIES_FIELDS);

// The answer carries no oper_flag.
#define RSP_QUERY_ACTIVITIES_FIELDS(FIELD) \
  FIELD(Int, paginal_num)                  \
  FIELD(Int, curr_page)                    \
  FIELD(Int, page_count)                   \
  FIELD(List, alm_result)
// The rows hold one page only, so a caller that wants the whole result has to go by curr_page and
// page_count and ask again.
WIRE_RESPONSE(RspQueryActivities, RSP_QUERY_ACTIVITIES_FIELDS);

#define REQ_BUY_PACKAGE_FIELDS(FIELD) \
  FIELD(Int, oper_flag)               \
  FIELD(Text, package_id)             \
  FIELD(Text, cust_id)                \
  FIELD(Text, member_id)
// No quantity or price is sent: package_id alone says what is bought, and cust_id and member_id
// say for whom.
WIRE_RECORD(ReqBuyPackage, REQ_BUY_PACKAGE_FIELDS);

#define REQ_QUERY_EXCHANGE_SUBJECTS_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                           \
  FIELD(Text, cust_id)                            \
  FIELD(Text, member_id)
// The subjects come back in the shared layout kRspAlmList_alm_result, so there is no answer list
// here to extend.
WIRE_RECORD(ReqQueryExchangeSubjects, REQ_QUERY_EXCHANGE_SUBJECTS_FIELDS);

#define REQ_APPLY_SUBJECT_EXCHANGE_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                          \
  FIELD(Text, cust_id)                           \
  FIELD(Text, member_id)                         \
  FIELD(Text, subject_matter_id)
// The fields of ReqQueryExchangeSubjects plus subject_matter_id, so the same customer data fills
// both and only the chosen subject is added.
WIRE_RECORD(ReqApplySubjectExchange, REQ_APPLY_SUBJECT_EXCHANGE_FIELDS);

// The transactions of these messages (see DECLARE_TRANSACTIONS).
#define CUSTOMER_TRANSACTIONS(TRANSACTION)                                                      \
  TRANSACTION(ModifyCustInfo, "2021", kReqModifyCustInfo, kRspHeader)                           \
  TRANSACTION(QueryFundAccount, "2031", kReqQueryFundAccount, kRspQueryFundAccount)             \
  TRANSACTION(QueryThirdPartyInst, "2203", kReqQueryThirdPartyInst, kRspQueryThirdPartyInst)    \
  TRANSACTION(QueryIntegralFlow, "5019", kReqQueryIntegralFlow, kRspQueryIntegralFlow)          \
  TRANSACTION(QueryIntegralExpiry, "5029", kReqQueryIntegralExpiry, kRspQueryIntegralExpiry)    \
  TRANSACTION(QueryActivities, "7207", kReqQueryActivities, kRspQueryActivities)                \
  TRANSACTION(BuyPackage, "7213", kReqBuyPackage, kRspHeader)                                   \
  TRANSACTION(QueryExchangeSubjects, "7229", kReqQueryExchangeSubjects, kRspAlmList_alm_result) \
  TRANSACTION(ApplySubjectExchange, "7226", kReqApplySubjectExchange, kRspHeader)
// Three of the nine, the change of customer data, the package purchase and the subject exchange,
// answer with kRspHeader alone. The lines are not sorted by code ("7229" stands before "7226"), so
// look through the whole list before adding a code.
DECLARE_TRANSACTIONS(CUSTOMER_TRANSACTIONS);

/*
 * Describes the messages for moving funds, asking for fee rates and taking delivery, again as
 * field lists expanded into records and then into a transaction table. Some layouts are shared:
 * 3101 and 5101 each appear under two transaction names with the same request and answer, so the
 * code alone does not tell the two uses apart. Three rows answer with general layouts that come in
 * through Common.h instead of records declared here.
 */
#pragma once
// Fund transfer, fee and delivery messages: records, their layouts and
// the transactions that carry them.
// Each record is its list of fields (see Records.h).
#include "client/messages/Common.h"

// The amount exch_bal is a Num, while the remaining fields after oper_flag are Text, send_stat
// included. Both transactions on 3101 use this list, so a change made for transfers also alters
// the query for today's transfers.
#define REQ_TRANSFER_FUNDS_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                  \
  FIELD(Text, serial_no)                 \
  FIELD(Text, acct_no)                   \
  FIELD(Text, access_way)                \
  FIELD(Num, exch_bal)                   \
  FIELD(Text, remark)                    \
  FIELD(Text, fund_pwd)                  \
  FIELD(Text, branch_id)                 \
  FIELD(Text, grade_id)                  \
  FIELD(Text, o_term_type)               \
  FIELD(Text, send_stat)                 \
  FIELD(Text, dy_password)
WIRE_RECORD(ReqTransferFunds, REQ_TRANSFER_FUNDS_FIELDS);

#define REQ_QUERY_CUST_FARE_RATE_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                        \
  FIELD(Text, exch_date)                       \
  FIELD(Text, acct_no)                         \
  FIELD(Text, member_id)                       \
  FIELD(Text, prod_code)
WIRE_RECORD(ReqQueryCustFareRate, REQ_QUERY_CUST_FARE_RATE_FIELDS);

// Leaves out the request's oper_flag and prod_code. A caller who asked for one product has to keep
// that code itself to label the answer.
#define RSP_QUERY_CUST_FARE_RATE_FIELDS(FIELD) \
  FIELD(Text, exch_date)                       \
  FIELD(Text, acct_no)                         \
  FIELD(Text, member_id)                       \
  FIELD(List, alm_fare_info)
WIRE_RESPONSE(RspQueryCustFareRate, RSP_QUERY_CUST_FARE_RATE_FIELDS);

// Named after its content rather than an operation, because it holds just the flag and the
// account. QueryFareRates uses it; adding a field for one transaction would change it for any
// other user.
#define REQ_ACCT_NO_FIELDS(FIELD) \
  FIELD(Int, oper_flag)           \
  FIELD(Text, acct_no)
WIRE_RECORD(ReqAcctNo, REQ_ACCT_NO_FIELDS);

#define RSP_QUERY_FARE_RATES_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                    \
  FIELD(List, alm_b_fare_list)             \
  FIELD(List, alm_m_fare_list)
WIRE_RESPONSE(RspQueryFareRates, RSP_QUERY_FARE_RATES_FIELDS);

// Shared by ApplyTakeDelivery and QueryLendTakeFlow. app_amount is Text here, unlike the Int
// amounts in the pledge requests, so a number must be formatted before it is stored.
#define REQ_APPLY_TAKE_DELIVERY_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                       \
  FIELD(Text, local_sheet_no)                 \
  FIELD(Text, sheet_no)                       \
  FIELD(Text, acct_no)                        \
  FIELD(Text, cust_id)                        \
  FIELD(Text, variety_id)                     \
  FIELD(Text, app_amount)                     \
  FIELD(Text, city_code)                      \
  FIELD(Text, stor_id)                        \
  FIELD(Text, take_mode)                      \
  FIELD(Text, take_man)                       \
  FIELD(Text, cert_type_id)                   \
  FIELD(Text, cert_num)                       \
  FIELD(Text, app_pwd)                        \
  FIELD(Text, app_record)                     \
  FIELD(Text, take_date)                      \
  FIELD(Text, start_date)                     \
  FIELD(Text, end_date)                       \
  FIELD(Text, gold_forword)                   \
  FIELD(Text, lend_check_no)                  \
  FIELD(Text, remark)                         \
  FIELD(Text, tel)                            \
  FIELD(Text, pickup_sourt)                   \
  FIELD(Text, draw_type)                      \
  FIELD(Text, self_draw)                      \
  FIELD(Text, trade_draw)
WIRE_RECORD(ReqApplyTakeDelivery, REQ_APPLY_TAKE_DELIVERY_FIELDS);

// Here htm_take_sheet_detail is a Table, while the print transaction's layout is named for
// alm_take_sheet_detail. The prefix is part of the key, so the two are not interchangeable.
#define RSP_APPLY_TAKE_DELIVERY_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                       \
  FIELD(Table, htm_take_sheet_detail)         \
  FIELD(List, alm_take_man_list)
WIRE_RESPONSE(RspApplyTakeDelivery, RSP_APPLY_TAKE_DELIVERY_FIELDS);

// Unusually for a request, it holds a List, under the same key as the answer's only field. Code
// working with alm_take_sheet_date must know which direction it is handling.
#define REQ_QUERY_TAKE_DATES_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                    \
  FIELD(Text, year)                        \
  FIELD(Text, branch_id)                   \
  FIELD(Text, is_search_usefull)           \
  FIELD(Text, search_num)                  \
  FIELD(List, alm_take_sheet_date)
WIRE_RECORD(ReqQueryTakeDates, REQ_QUERY_TAKE_DATES_FIELDS);

// With a single field the list fits on one line without a backslash. There is no oper_flag to read
// back.
#define RSP_QUERY_TAKE_DATES_FIELDS(FIELD) FIELD(List, alm_take_sheet_date)
WIRE_RESPONSE(RspQueryTakeDates, RSP_QUERY_TAKE_DATES_FIELDS);

#define REQ_PRINT_TAKE_SHEET_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                    \
  FIELD(Text, local_sheet_no)              \
  FIELD(Text, sheet_no)                    \
  FIELD(Text, acct_no)                     \
  FIELD(Text, cust_id)                     \
  FIELD(Text, start_date)                  \
  FIELD(Text, end_date)
WIRE_RECORD(ReqPrintTakeSheet, REQ_PRINT_TAKE_SHEET_FIELDS);

// The transactions of these messages (see DECLARE_TRANSACTIONS).
#define FUND_TRANSACTIONS(TRANSACTION)                                                 \
  TRANSACTION(TransferFunds, "3101", kReqTransferFunds, kRspHtmTable_htm_result)       \
  TRANSACTION(QueryTodayTransfers, "3101", kReqTransferFunds, kRspHtmTable_htm_result) \
  TRANSACTION(QueryCustFareRate, "2001", kReqQueryCustFareRate, kRspQueryCustFareRate) \
  TRANSACTION(QueryFareRates, "2040", kReqAcctNo, kRspQueryFareRates)                  \
  TRANSACTION(ApplyTakeDelivery, "5101", kReqApplyTakeDelivery, kRspApplyTakeDelivery) \
  TRANSACTION(QueryLendTakeFlow, "5101", kReqApplyTakeDelivery, kRspApplyTakeDelivery) \
  TRANSACTION(QueryTakeDates, "5041", kReqQueryTakeDates, kRspQueryTakeDates)          \
  TRANSACTION(PrintTakeSheet, "5103", kReqPrintTakeSheet, kRspAlmList_alm_take_sheet_detail)
// Creates eight transactions from six distinct codes. Looking up a row by code is therefore
// ambiguous for 3101 and 5101; the transaction name is what identifies it.
DECLARE_TRANSACTIONS(FUND_TRANSACTIONS);

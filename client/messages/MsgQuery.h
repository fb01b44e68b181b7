/*
 * Describes paged queries, report settings, report data and statement confirmation as field lists
 * that expand into structs and layouts. The same lists drive both directions: EncodeRecord walks a
 * request layout to fill a packet, and DecodeRecord walks a response layout to fill a record.
 * Integers, tables and lists whose keys are missing keep their earlier values, so a response
 * record should be fresh for each answer.
 */
#pragma once
// Paged query, report and statement messages: records, their layouts and
// the transactions that carry them.
// Each record is its list of fields (see Records.h).
#include "client/messages/Common.h"

// curr_page and paginal_num are sent even when left at 0, so the caller has to set both before
// encoding.
#define REQ_QUERY_PAGED_FIELDS(FIELD) \
  FIELD(Int, oper_flag)               \
  FIELD(Text, login_branch_id)        \
  FIELD(Text, login_teller_id)        \
  FIELD(Int, paginal_num)             \
  FIELD(Int, curr_page)               \
  FIELD(Text, query_id)               \
  FIELD(List, alm_view_field)
WIRE_RECORD(ReqQueryPaged, REQ_QUERY_PAGED_FIELDS);

// A missing page_count or curr_page is not reported by decoding; in a new record it simply stays
// 0.
#define RSP_QUERY_PAGED_FIELDS(FIELD) \
  FIELD(Int, oper_flag)               \
  FIELD(Int, paginal_num)             \
  FIELD(Int, page_count)              \
  FIELD(Int, curr_page)               \
  FIELD(List, alm_result)
WIRE_RESPONSE(RspQueryPaged, RSP_QUERY_PAGED_FIELDS);

// The request carries c_rdlc_ver and the answer s_rdlc_ver; being separate keys in separate
// records, the two texts can be compared after decoding.
#define REQ_QUERY_REPORT_SETTINGS_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                         \
  FIELD(Text, report_id)                        \
  FIELD(Text, c_rdlc_ver)
WIRE_RECORD(ReqQueryReportSettings, REQ_QUERY_REPORT_SETTINGS_FIELDS);

#define RSP_QUERY_REPORT_SETTINGS_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                         \
  FIELD(Text, report_id)                        \
  FIELD(Text, report_name)                      \
  FIELD(Int, cell_num)                          \
  FIELD(Int, cell_inv_width)                    \
  FIELD(Int, cell_inv_height)                   \
  FIELD(Text, s_rdlc_ver)                       \
  FIELD(List, alm_data_source)                  \
  FIELD(List, alm_options)
WIRE_RESPONSE(RspQueryReportSettings, RSP_QUERY_REPORT_SETTINGS_FIELDS);

// alm_ds_list is checked as a list, so "=" may occur in its text but "#" refuses the request.
#define REQ_QUERY_REPORT_DATA_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                     \
  FIELD(Text, exch_date)                    \
  FIELD(List, alm_ds_list)
WIRE_RECORD(ReqQueryReportData, REQ_QUERY_REPORT_DATA_FIELDS);

// A MonthTable row adds a key but no member. For example, Table and MonthTable of Title read the
// keys "Title" and "TitleMonth" in that order, both into the member Title, so an answer with only
// the month key still fills it. A MonthTable row does not compile unless the list also has the
// Table row of that name.
#define RSP_QUERY_REPORT_DATA_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                     \
  FIELD(Table, Title)                       \
  FIELD(MonthTable, Title)                  \
  FIELD(Table, AcctSettleRisk)              \
  FIELD(MonthTable, AcctSettleRisk)         \
  FIELD(Table, AcctSettleFund)              \
  FIELD(MonthTable, AcctSettleFund)         \
  FIELD(Table, AcctSettleFundDetail)        \
  FIELD(MonthTable, AcctSettleFundDetail)   \
  FIELD(Table, AcctSettleStorage)           \
  FIELD(MonthTable, AcctSettleStorage)      \
  FIELD(Table, AcctSettleForward)           \
  FIELD(Table, AcctSettleDefer)             \
  FIELD(MonthTable, AcctSettleDefer)        \
  FIELD(Table, AcctSettleSurplus)           \
  FIELD(MonthTable, AcctSettleSurplus)      \
  FIELD(Table, AcctSettleMatchFlow)         \
  FIELD(Table, AcctSettleFundInOutFlow)
// The layout has 18 rows but the struct only 11 members of its own, because seven rows are month
// keys.
WIRE_RESPONSE(RspQueryReportData, RSP_QUERY_REPORT_DATA_FIELDS);

#define REQ_CONFIRM_DAILY_STATEMENT_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                           \
  FIELD(Text, acct_no)                            \
  FIELD(Text, affirm_date)
WIRE_RECORD(ReqConfirmDailyStatement, REQ_CONFIRM_DAILY_STATEMENT_FIELDS);

// The answer does not repeat acct_no, so the caller must remember which account it confirmed.
#define RSP_CONFIRM_DAILY_STATEMENT_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                           \
  FIELD(Text, affirm_date)
WIRE_RESPONSE(RspConfirmDailyStatement, RSP_CONFIRM_DAILY_STATEMENT_FIELDS);

// The transactions of these messages (see DECLARE_TRANSACTIONS).
#define QUERY_TRANSACTIONS(TRANSACTION)                                                      \
  TRANSACTION(QueryPaged, "6002", kReqQueryPaged, kRspQueryPaged)                            \
  TRANSACTION(QueryReportSettings, "6005", kReqQueryReportSettings, kRspQueryReportSettings) \
  TRANSACTION(QueryReportData, "6007", kReqQueryReportData, kRspQueryReportData)             \
  TRANSACTION(ConfirmDailyStatement, "2201", kReqConfirmDailyStatement, kRspConfirmDailyStatement)
DECLARE_TRANSACTIONS(QUERY_TRANSACTIONS);

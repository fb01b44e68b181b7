#pragma once
// Paged query, report and statement messages: records, their layouts and
// the transactions that carry them.
// Members bear the names of their wire keys; the layouts list the keys in
// record order.
#include "client/messages/Common.h"

struct ReqQueryPaged {
    int oper_flag = 0;
    std::string login_branch_id;
    std::string login_teller_id;
    int paginal_num = 0;
    int curr_page = 0;
    std::string query_id;
    ArrayListMsg alm_view_field;
};
inline constexpr FieldDef<ReqQueryPaged> kReqQueryPagedFields[] = {
    Int("oper_flag", &ReqQueryPaged::oper_flag),
    Text("login_branch_id", &ReqQueryPaged::login_branch_id),
    Text("login_teller_id", &ReqQueryPaged::login_teller_id),
    Int("paginal_num", &ReqQueryPaged::paginal_num),
    Int("curr_page", &ReqQueryPaged::curr_page),
    Text("query_id", &ReqQueryPaged::query_id),
    List("alm_view_field", &ReqQueryPaged::alm_view_field),
};
inline constexpr RecordLayout<ReqQueryPaged> kReqQueryPaged = Layout("ReqQueryPaged", kReqQueryPagedFields);

struct RspQueryPaged : RspHeader {
    int oper_flag = 0;
    int paginal_num = 0;
    int page_count = 0;
    int curr_page = 0;
    ArrayListMsg alm_result;
};
inline constexpr FieldDef<RspQueryPaged> kRspQueryPagedFields[] = {
    Int("oper_flag", &RspQueryPaged::oper_flag),
    Int("paginal_num", &RspQueryPaged::paginal_num),
    Int("page_count", &RspQueryPaged::page_count),
    Int("curr_page", &RspQueryPaged::curr_page),
    List("alm_result", &RspQueryPaged::alm_result),
};
inline constexpr RecordLayout<RspQueryPaged> kRspQueryPaged = Layout("RspQueryPaged", kRspQueryPagedFields);

struct ReqQueryReportSettings {
    int oper_flag = 0;
    std::string report_id;
    std::string c_rdlc_ver;
};
inline constexpr FieldDef<ReqQueryReportSettings> kReqQueryReportSettingsFields[] = {
    Int("oper_flag", &ReqQueryReportSettings::oper_flag),
    Text("report_id", &ReqQueryReportSettings::report_id),
    Text("c_rdlc_ver", &ReqQueryReportSettings::c_rdlc_ver),
};
inline constexpr RecordLayout<ReqQueryReportSettings> kReqQueryReportSettings = Layout("ReqQueryReportSettings", kReqQueryReportSettingsFields);

struct RspQueryReportSettings : RspHeader {
    int oper_flag = 0;
    std::string report_id;
    std::string report_name;
    int cell_num = 0;
    int cell_inv_width = 0;
    int cell_inv_height = 0;
    std::string s_rdlc_ver;
    ArrayListMsg alm_data_source;
    ArrayListMsg alm_options;
};
inline constexpr FieldDef<RspQueryReportSettings> kRspQueryReportSettingsFields[] = {
    Int("oper_flag", &RspQueryReportSettings::oper_flag),
    Text("report_id", &RspQueryReportSettings::report_id),
    Text("report_name", &RspQueryReportSettings::report_name),
    Int("cell_num", &RspQueryReportSettings::cell_num),
    Int("cell_inv_width", &RspQueryReportSettings::cell_inv_width),
    Int("cell_inv_height", &RspQueryReportSettings::cell_inv_height),
    Text("s_rdlc_ver", &RspQueryReportSettings::s_rdlc_ver),
    List("alm_data_source", &RspQueryReportSettings::alm_data_source),
    List("alm_options", &RspQueryReportSettings::alm_options),
};
inline constexpr RecordLayout<RspQueryReportSettings> kRspQueryReportSettings = Layout("RspQueryReportSettings", kRspQueryReportSettingsFields);

struct ReqQueryReportData {
    int oper_flag = 0;
    std::string exch_date;
    ArrayListMsg alm_ds_list;
};
inline constexpr FieldDef<ReqQueryReportData> kReqQueryReportDataFields[] = {
    Int("oper_flag", &ReqQueryReportData::oper_flag),
    Text("exch_date", &ReqQueryReportData::exch_date),
    List("alm_ds_list", &ReqQueryReportData::alm_ds_list),
};
inline constexpr RecordLayout<ReqQueryReportData> kReqQueryReportData = Layout("ReqQueryReportData", kReqQueryReportDataFields);

struct RspQueryReportData : RspHeader {
    int oper_flag = 0;
    HashtableMsg Title;
    HashtableMsg AcctSettleRisk;
    HashtableMsg AcctSettleFund;
    HashtableMsg AcctSettleFundDetail;
    HashtableMsg AcctSettleStorage;
    HashtableMsg AcctSettleForward;
    HashtableMsg AcctSettleDefer;
    HashtableMsg AcctSettleSurplus;
    HashtableMsg AcctSettleMatchFlow;
    HashtableMsg AcctSettleFundInOutFlow;
};
inline constexpr FieldDef<RspQueryReportData> kRspQueryReportDataFields[] = {
    Int("oper_flag", &RspQueryReportData::oper_flag),
    Table("Title", &RspQueryReportData::Title),
    Table("TitleMonth", &RspQueryReportData::Title),
    Table("AcctSettleRisk", &RspQueryReportData::AcctSettleRisk),
    Table("AcctSettleRiskMonth", &RspQueryReportData::AcctSettleRisk),
    Table("AcctSettleFund", &RspQueryReportData::AcctSettleFund),
    Table("AcctSettleFundMonth", &RspQueryReportData::AcctSettleFund),
    Table("AcctSettleFundDetail", &RspQueryReportData::AcctSettleFundDetail),
    Table("AcctSettleFundDetailMonth", &RspQueryReportData::AcctSettleFundDetail),
    Table("AcctSettleStorage", &RspQueryReportData::AcctSettleStorage),
    Table("AcctSettleStorageMonth", &RspQueryReportData::AcctSettleStorage),
    Table("AcctSettleForward", &RspQueryReportData::AcctSettleForward),
    Table("AcctSettleDefer", &RspQueryReportData::AcctSettleDefer),
    Table("AcctSettleDeferMonth", &RspQueryReportData::AcctSettleDefer),
    Table("AcctSettleSurplus", &RspQueryReportData::AcctSettleSurplus),
    Table("AcctSettleSurplusMonth", &RspQueryReportData::AcctSettleSurplus),
    Table("AcctSettleMatchFlow", &RspQueryReportData::AcctSettleMatchFlow),
    Table("AcctSettleFundInOutFlow", &RspQueryReportData::AcctSettleFundInOutFlow),
};
inline constexpr RecordLayout<RspQueryReportData> kRspQueryReportData = Layout("RspQueryReportData", kRspQueryReportDataFields);

struct ReqConfirmDailyStatement {
    int oper_flag = 0;
    std::string acct_no;
    std::string affirm_date;
};
inline constexpr FieldDef<ReqConfirmDailyStatement> kReqConfirmDailyStatementFields[] = {
    Int("oper_flag", &ReqConfirmDailyStatement::oper_flag),
    Text("acct_no", &ReqConfirmDailyStatement::acct_no),
    Text("affirm_date", &ReqConfirmDailyStatement::affirm_date),
};
inline constexpr RecordLayout<ReqConfirmDailyStatement> kReqConfirmDailyStatement = Layout("ReqConfirmDailyStatement", kReqConfirmDailyStatementFields);

struct RspConfirmDailyStatement : RspHeader {
    int oper_flag = 0;
    std::string affirm_date;
};
inline constexpr FieldDef<RspConfirmDailyStatement> kRspConfirmDailyStatementFields[] = {
    Int("oper_flag", &RspConfirmDailyStatement::oper_flag),
    Text("affirm_date", &RspConfirmDailyStatement::affirm_date),
};
inline constexpr RecordLayout<RspConfirmDailyStatement> kRspConfirmDailyStatement = Layout("RspConfirmDailyStatement", kRspConfirmDailyStatementFields);

namespace tx {
inline constexpr Transaction<ReqQueryPaged, RspQueryPaged> QueryPaged{"6002", "CTradeHandler::QueryPaged", &kReqQueryPaged, &kRspQueryPaged};
inline constexpr Transaction<ReqQueryReportSettings, RspQueryReportSettings> QueryReportSettings{"6005", "CTradeHandler::QueryReportSettings", &kReqQueryReportSettings, &kRspQueryReportSettings};
inline constexpr Transaction<ReqQueryReportData, RspQueryReportData> QueryReportData{"6007", "CTradeHandler::QueryReportData", &kReqQueryReportData, &kRspQueryReportData};
inline constexpr Transaction<ReqConfirmDailyStatement, RspConfirmDailyStatement> ConfirmDailyStatement{"2201", "CTradeHandler::ConfirmDailyStatement", &kReqConfirmDailyStatement, &kRspConfirmDailyStatement};
}  // namespace tx

#pragma once
// Fund transfer, fee and delivery messages: records, their layouts and
// the transactions that carry them.
// Members bear the names of their wire keys; the layouts list the keys in
// record order.
#include "client/messages/Common.h"

struct ReqTransferFunds {
    int oper_flag = 0;
    std::string serial_no;
    std::string acct_no;
    std::string access_way;
    double exch_bal = 0.0;
    std::string remark;
    std::string fund_pwd;
    std::string branch_id;
    std::string grade_id;
    std::string o_term_type;
    std::string send_stat;
    std::string dy_password;
};
inline constexpr FieldDef<ReqTransferFunds> kReqTransferFundsFields[] = {
    Int("oper_flag", &ReqTransferFunds::oper_flag),
    Text("serial_no", &ReqTransferFunds::serial_no),
    Text("acct_no", &ReqTransferFunds::acct_no),
    Text("access_way", &ReqTransferFunds::access_way),
    Num("exch_bal", &ReqTransferFunds::exch_bal),
    Text("remark", &ReqTransferFunds::remark),
    Text("fund_pwd", &ReqTransferFunds::fund_pwd),
    Text("branch_id", &ReqTransferFunds::branch_id),
    Text("grade_id", &ReqTransferFunds::grade_id),
    Text("o_term_type", &ReqTransferFunds::o_term_type),
    Text("send_stat", &ReqTransferFunds::send_stat),
    Text("dy_password", &ReqTransferFunds::dy_password),
};
inline constexpr RecordLayout<ReqTransferFunds> kReqTransferFunds = Layout("ReqTransferFunds", kReqTransferFundsFields);

struct ReqQueryCustFareRate {
    int oper_flag = 0;
    std::string exch_date;
    std::string acct_no;
    std::string member_id;
    std::string prod_code;
};
inline constexpr FieldDef<ReqQueryCustFareRate> kReqQueryCustFareRateFields[] = {
    Int("oper_flag", &ReqQueryCustFareRate::oper_flag),
    Text("exch_date", &ReqQueryCustFareRate::exch_date),
    Text("acct_no", &ReqQueryCustFareRate::acct_no),
    Text("member_id", &ReqQueryCustFareRate::member_id),
    Text("prod_code", &ReqQueryCustFareRate::prod_code),
};
inline constexpr RecordLayout<ReqQueryCustFareRate> kReqQueryCustFareRate = Layout("ReqQueryCustFareRate", kReqQueryCustFareRateFields);

struct RspQueryCustFareRate : RspHeader {
    std::string exch_date;
    std::string acct_no;
    std::string member_id;
    ArrayListMsg alm_fare_info;
};
inline constexpr FieldDef<RspQueryCustFareRate> kRspQueryCustFareRateFields[] = {
    Text("exch_date", &RspQueryCustFareRate::exch_date),
    Text("acct_no", &RspQueryCustFareRate::acct_no),
    Text("member_id", &RspQueryCustFareRate::member_id),
    List("alm_fare_info", &RspQueryCustFareRate::alm_fare_info),
};
inline constexpr RecordLayout<RspQueryCustFareRate> kRspQueryCustFareRate = Layout("RspQueryCustFareRate", kRspQueryCustFareRateFields);

struct ReqAcctNo {
    int oper_flag = 0;
    std::string acct_no;
};
inline constexpr FieldDef<ReqAcctNo> kReqAcctNoFields[] = {
    Int("oper_flag", &ReqAcctNo::oper_flag),
    Text("acct_no", &ReqAcctNo::acct_no),
};
inline constexpr RecordLayout<ReqAcctNo> kReqAcctNo = Layout("ReqAcctNo", kReqAcctNoFields);

struct RspQueryFareRates : RspHeader {
    int oper_flag = 0;
    ArrayListMsg alm_b_fare_list;
    ArrayListMsg alm_m_fare_list;
};
inline constexpr FieldDef<RspQueryFareRates> kRspQueryFareRatesFields[] = {
    Int("oper_flag", &RspQueryFareRates::oper_flag),
    List("alm_b_fare_list", &RspQueryFareRates::alm_b_fare_list),
    List("alm_m_fare_list", &RspQueryFareRates::alm_m_fare_list),
};
inline constexpr RecordLayout<RspQueryFareRates> kRspQueryFareRates = Layout("RspQueryFareRates", kRspQueryFareRatesFields);

struct ReqApplyTakeDelivery {
    int oper_flag = 0;
    std::string local_sheet_no;
    std::string sheet_no;
    std::string acct_no;
    std::string cust_id;
    std::string variety_id;
    std::string app_amount;
    std::string city_code;
    std::string stor_id;
    std::string take_mode;
    std::string take_man;
    std::string cert_type_id;
    std::string cert_num;
    std::string app_pwd;
    std::string app_record;
    std::string take_date;
    std::string start_date;
    std::string end_date;
    std::string gold_forword;
    std::string lend_check_no;
    std::string remark;
    std::string tel;
    std::string pickup_sourt;
    std::string draw_type;
    std::string self_draw;
    std::string trade_draw;
};
inline constexpr FieldDef<ReqApplyTakeDelivery> kReqApplyTakeDeliveryFields[] = {
    Int("oper_flag", &ReqApplyTakeDelivery::oper_flag),
    Text("local_sheet_no", &ReqApplyTakeDelivery::local_sheet_no),
    Text("sheet_no", &ReqApplyTakeDelivery::sheet_no),
    Text("acct_no", &ReqApplyTakeDelivery::acct_no),
    Text("cust_id", &ReqApplyTakeDelivery::cust_id),
    Text("variety_id", &ReqApplyTakeDelivery::variety_id),
    Text("app_amount", &ReqApplyTakeDelivery::app_amount),
    Text("city_code", &ReqApplyTakeDelivery::city_code),
    Text("stor_id", &ReqApplyTakeDelivery::stor_id),
    Text("take_mode", &ReqApplyTakeDelivery::take_mode),
    Text("take_man", &ReqApplyTakeDelivery::take_man),
    Text("cert_type_id", &ReqApplyTakeDelivery::cert_type_id),
    Text("cert_num", &ReqApplyTakeDelivery::cert_num),
    Text("app_pwd", &ReqApplyTakeDelivery::app_pwd),
    Text("app_record", &ReqApplyTakeDelivery::app_record),
    Text("take_date", &ReqApplyTakeDelivery::take_date),
    Text("start_date", &ReqApplyTakeDelivery::start_date),
    Text("end_date", &ReqApplyTakeDelivery::end_date),
    Text("gold_forword", &ReqApplyTakeDelivery::gold_forword),
    Text("lend_check_no", &ReqApplyTakeDelivery::lend_check_no),
    Text("remark", &ReqApplyTakeDelivery::remark),
    Text("tel", &ReqApplyTakeDelivery::tel),
    Text("pickup_sourt", &ReqApplyTakeDelivery::pickup_sourt),
    Text("draw_type", &ReqApplyTakeDelivery::draw_type),
    Text("self_draw", &ReqApplyTakeDelivery::self_draw),
    Text("trade_draw", &ReqApplyTakeDelivery::trade_draw),
};
inline constexpr RecordLayout<ReqApplyTakeDelivery> kReqApplyTakeDelivery = Layout("ReqApplyTakeDelivery", kReqApplyTakeDeliveryFields);

struct RspApplyTakeDelivery : RspHeader {
    int oper_flag = 0;
    HashtableMsg htm_take_sheet_detail;
    ArrayListMsg alm_take_man_list;
};
inline constexpr FieldDef<RspApplyTakeDelivery> kRspApplyTakeDeliveryFields[] = {
    Int("oper_flag", &RspApplyTakeDelivery::oper_flag),
    Table("htm_take_sheet_detail", &RspApplyTakeDelivery::htm_take_sheet_detail),
    List("alm_take_man_list", &RspApplyTakeDelivery::alm_take_man_list),
};
inline constexpr RecordLayout<RspApplyTakeDelivery> kRspApplyTakeDelivery = Layout("RspApplyTakeDelivery", kRspApplyTakeDeliveryFields);

struct ReqQueryTakeDates {
    int oper_flag = 0;
    std::string year;
    std::string branch_id;
    std::string is_search_usefull;
    std::string search_num;
    ArrayListMsg alm_take_sheet_date;
};
inline constexpr FieldDef<ReqQueryTakeDates> kReqQueryTakeDatesFields[] = {
    Int("oper_flag", &ReqQueryTakeDates::oper_flag),
    Text("year", &ReqQueryTakeDates::year),
    Text("branch_id", &ReqQueryTakeDates::branch_id),
    Text("is_search_usefull", &ReqQueryTakeDates::is_search_usefull),
    Text("search_num", &ReqQueryTakeDates::search_num),
    List("alm_take_sheet_date", &ReqQueryTakeDates::alm_take_sheet_date),
};
inline constexpr RecordLayout<ReqQueryTakeDates> kReqQueryTakeDates = Layout("ReqQueryTakeDates", kReqQueryTakeDatesFields);

struct RspQueryTakeDates : RspHeader {
    ArrayListMsg alm_take_sheet_date;
};
inline constexpr FieldDef<RspQueryTakeDates> kRspQueryTakeDatesFields[] = {
    List("alm_take_sheet_date", &RspQueryTakeDates::alm_take_sheet_date),
};
inline constexpr RecordLayout<RspQueryTakeDates> kRspQueryTakeDates = Layout("RspQueryTakeDates", kRspQueryTakeDatesFields);

struct ReqPrintTakeSheet {
    int oper_flag = 0;
    std::string local_sheet_no;
    std::string sheet_no;
    std::string acct_no;
    std::string cust_id;
    std::string start_date;
    std::string end_date;
};
inline constexpr FieldDef<ReqPrintTakeSheet> kReqPrintTakeSheetFields[] = {
    Int("oper_flag", &ReqPrintTakeSheet::oper_flag),
    Text("local_sheet_no", &ReqPrintTakeSheet::local_sheet_no),
    Text("sheet_no", &ReqPrintTakeSheet::sheet_no),
    Text("acct_no", &ReqPrintTakeSheet::acct_no),
    Text("cust_id", &ReqPrintTakeSheet::cust_id),
    Text("start_date", &ReqPrintTakeSheet::start_date),
    Text("end_date", &ReqPrintTakeSheet::end_date),
};
inline constexpr RecordLayout<ReqPrintTakeSheet> kReqPrintTakeSheet = Layout("ReqPrintTakeSheet", kReqPrintTakeSheetFields);

namespace tx {
inline constexpr Transaction<ReqTransferFunds, RspHtmTable> TransferFunds{"3101", "CTradeHandler::TransferFunds", &kReqTransferFunds, &kRspHtmTable_htm_result};
inline constexpr Transaction<ReqTransferFunds, RspHtmTable> QueryTodayTransfers{"3101", "CTradeHandler::QueryTodayTransfers", &kReqTransferFunds, &kRspHtmTable_htm_result};
inline constexpr Transaction<ReqQueryCustFareRate, RspQueryCustFareRate> QueryCustFareRate{"2001", "CTradeHandler::QueryCustFareRate", &kReqQueryCustFareRate, &kRspQueryCustFareRate};
inline constexpr Transaction<ReqAcctNo, RspQueryFareRates> QueryFareRates{"2040", "CTradeHandler::QueryFareRates", &kReqAcctNo, &kRspQueryFareRates};
inline constexpr Transaction<ReqApplyTakeDelivery, RspApplyTakeDelivery> ApplyTakeDelivery{"5101", "CTradeHandler::ApplyTakeDelivery", &kReqApplyTakeDelivery, &kRspApplyTakeDelivery};
inline constexpr Transaction<ReqApplyTakeDelivery, RspApplyTakeDelivery> QueryLendTakeFlow{"5101", "CTradeHandler::QueryLendTakeFlow", &kReqApplyTakeDelivery, &kRspApplyTakeDelivery};
inline constexpr Transaction<ReqQueryTakeDates, RspQueryTakeDates> QueryTakeDates{"5041", "CTradeHandler::QueryTakeDates", &kReqQueryTakeDates, &kRspQueryTakeDates};
inline constexpr Transaction<ReqPrintTakeSheet, RspAlmList> PrintTakeSheet{"5103", "CTradeHandler::PrintTakeSheet", &kReqPrintTakeSheet, &kRspAlmList_alm_take_sheet_detail};
}  // namespace tx

#pragma once
// Fixing-price trading messages: records, their layouts and
// the transactions that carry them.
// Members bear the names of their wire keys; the layouts list the keys in
// record order.
#include "client/messages/Common.h"

// The rows of the answer also carry the two first_fr_ times, which the
// request has no field for.
struct ReqQueryFpSessions {
    int oper_flag = 0;
    std::string prod_code;
    std::string game_id;
    std::string game_name;
    std::string game_start_time;
    std::string is_settle_price;
    std::string control_type;
    int open_continue_time = 0;
    int refprice_start_continue_time = 0;
    int refprice_end_continue_time = 0;
    int first_mr_start_continue_time = 0;
    int first_mr_end_continue_time = 0;
    int other_mr_start_continue_time = 0;
    int other_mr_end_continue_time = 0;
    int other_fr_start_continue_time = 0;
    int other_fr_end_continue_time = 0;
};
inline constexpr FieldDef<ReqQueryFpSessions> kReqQueryFpSessionsFields[] = {
    Int("oper_flag", &ReqQueryFpSessions::oper_flag),
    Text("prod_code", &ReqQueryFpSessions::prod_code),
    Text("game_id", &ReqQueryFpSessions::game_id),
    Text("game_name", &ReqQueryFpSessions::game_name),
    Text("game_start_time", &ReqQueryFpSessions::game_start_time),
    Text("is_settle_price", &ReqQueryFpSessions::is_settle_price),
    Text("control_type", &ReqQueryFpSessions::control_type),
    Int("open_continue_time", &ReqQueryFpSessions::open_continue_time),
    Int("refprice_start_continue_time", &ReqQueryFpSessions::refprice_start_continue_time),
    Int("refprice_end_continue_time", &ReqQueryFpSessions::refprice_end_continue_time),
    Int("first_mr_start_continue_time", &ReqQueryFpSessions::first_mr_start_continue_time),
    Int("first_mr_end_continue_time", &ReqQueryFpSessions::first_mr_end_continue_time),
    Int("other_mr_start_continue_time", &ReqQueryFpSessions::other_mr_start_continue_time),
    Int("other_mr_end_continue_time", &ReqQueryFpSessions::other_mr_end_continue_time),
    Int("other_fr_start_continue_time", &ReqQueryFpSessions::other_fr_start_continue_time),
    Int("other_fr_end_continue_time", &ReqQueryFpSessions::other_fr_end_continue_time),
};
inline constexpr RecordLayout<ReqQueryFpSessions> kReqQueryFpSessions = Layout("ReqQueryFpSessions", kReqQueryFpSessionsFields);

struct RspQueryFpSessions : RspHeader {
    int oper_flag = 0;
    HashtableMsg htm_fp_round;
};
inline constexpr FieldDef<RspQueryFpSessions> kRspQueryFpSessionsFields[] = {
    Int("oper_flag", &RspQueryFpSessions::oper_flag),
    Table("htm_fp_round", &RspQueryFpSessions::htm_fp_round),
};
inline constexpr RecordLayout<RspQueryFpSessions> kRspQueryFpSessions = Layout("RspQueryFpSessions", kRspQueryFpSessionsFields);

struct ReqQueryFpPrice {
    int oper_flag = 0;
    std::string cust_id;
    std::string prod_code;
    std::string exch_date;
};
inline constexpr FieldDef<ReqQueryFpPrice> kReqQueryFpPriceFields[] = {
    Int("oper_flag", &ReqQueryFpPrice::oper_flag),
    Text("cust_id", &ReqQueryFpPrice::cust_id),
    Text("prod_code", &ReqQueryFpPrice::prod_code),
    Text("exch_date", &ReqQueryFpPrice::exch_date),
};
inline constexpr RecordLayout<ReqQueryFpPrice> kReqQueryFpPrice = Layout("ReqQueryFpPrice", kReqQueryFpPriceFields);

// The answer carries no oper_flag.
struct RspQueryFpPrice : RspHeader {
    double last_settle_price = 0.0;
    std::string is_refPrice_flag;
    HashtableMsg htm_result;
};
inline constexpr FieldDef<RspQueryFpPrice> kRspQueryFpPriceFields[] = {
    Num("last_settle_price", &RspQueryFpPrice::last_settle_price),
    Text("is_refPrice_flag", &RspQueryFpPrice::is_refPrice_flag),
    Table("htm_result", &RspQueryFpPrice::htm_result),
};
inline constexpr RecordLayout<RspQueryFpPrice> kRspQueryFpPrice = Layout("RspQueryFpPrice", kRspQueryFpPriceFields);

// oper_flag: 1 query, 2 report (report_price set only then).
struct ReqReportReferencePrice {
    int oper_flag = 0;
    std::string exch_date;
    std::string member_id;
    std::string acct_no;
    std::string prod_code;
    std::string game_id;
    std::string report_price;
};
inline constexpr FieldDef<ReqReportReferencePrice> kReqReportReferencePriceFields[] = {
    Int("oper_flag", &ReqReportReferencePrice::oper_flag),
    Text("exch_date", &ReqReportReferencePrice::exch_date),
    Text("member_id", &ReqReportReferencePrice::member_id),
    Text("acct_no", &ReqReportReferencePrice::acct_no),
    Text("prod_code", &ReqReportReferencePrice::prod_code),
    Text("game_id", &ReqReportReferencePrice::game_id),
    Text("report_price", &ReqReportReferencePrice::report_price),
};
inline constexpr RecordLayout<ReqReportReferencePrice> kReqReportReferencePrice = Layout("ReqReportReferencePrice", kReqReportReferencePriceFields);

struct RspReportReferencePrice : RspHeader {
    int oper_flag = 0;
    HashtableMsg htm_refprice_info;
};
inline constexpr FieldDef<RspReportReferencePrice> kRspReportReferencePriceFields[] = {
    Int("oper_flag", &RspReportReferencePrice::oper_flag),
    Table("htm_refprice_info", &RspReportReferencePrice::htm_refprice_info),
};
inline constexpr RecordLayout<RspReportReferencePrice> kRspReportReferencePrice = Layout("RspReportReferencePrice", kRspReportReferencePriceFields);

// Buy (4401) and sell (4402) declarations.
struct ReqFpOrder {
    int oper_flag = 0;
    std::string client_serial_no;
    std::string acct_no;
    std::string prod_code;
    std::string market_id;
    std::string bs;
    int entr_amount = 0;
    std::string order_send_type;
    std::string order_type;
    std::string game_id;
    std::string round_id;
    std::string price;
    std::string client_serial_no_all;
};
inline constexpr FieldDef<ReqFpOrder> kReqFpOrderFields[] = {
    Int("oper_flag", &ReqFpOrder::oper_flag),
    Text("client_serial_no", &ReqFpOrder::client_serial_no),
    Text("acct_no", &ReqFpOrder::acct_no),
    Text("prod_code", &ReqFpOrder::prod_code),
    Text("market_id", &ReqFpOrder::market_id),
    Text("bs", &ReqFpOrder::bs),
    Int("entr_amount", &ReqFpOrder::entr_amount),
    Text("order_send_type", &ReqFpOrder::order_send_type),
    Text("order_type", &ReqFpOrder::order_type),
    Text("game_id", &ReqFpOrder::game_id),
    Text("round_id", &ReqFpOrder::round_id),
    Text("price", &ReqFpOrder::price),
    Text("client_serial_no_all", &ReqFpOrder::client_serial_no_all),
};
inline constexpr RecordLayout<ReqFpOrder> kReqFpOrder = Layout("ReqFpOrder", kReqFpOrderFields);

struct RspFpOrder : RspHeader {
    int oper_flag = 0;
    std::string client_serial_no;
    std::string local_order_no;
    std::string order_no;
};
inline constexpr FieldDef<RspFpOrder> kRspFpOrderFields[] = {
    Int("oper_flag", &RspFpOrder::oper_flag),
    Text("client_serial_no", &RspFpOrder::client_serial_no),
    Text("local_order_no", &RspFpOrder::local_order_no),
    Text("order_no", &RspFpOrder::order_no),
};
inline constexpr RecordLayout<RspFpOrder> kRspFpOrder = Layout("RspFpOrder", kRspFpOrderFields);

struct ReqCancelAllFpOrders {
    int oper_flag = 0;
    std::string acct_no;
    std::string prod_code;
    std::string bs;
};
inline constexpr FieldDef<ReqCancelAllFpOrders> kReqCancelAllFpOrdersFields[] = {
    Int("oper_flag", &ReqCancelAllFpOrders::oper_flag),
    Text("acct_no", &ReqCancelAllFpOrders::acct_no),
    Text("prod_code", &ReqCancelAllFpOrders::prod_code),
    Text("bs", &ReqCancelAllFpOrders::bs),
};
inline constexpr RecordLayout<ReqCancelAllFpOrders> kReqCancelAllFpOrders = Layout("ReqCancelAllFpOrders", kReqCancelAllFpOrdersFields);

// oper_flag: 1 continue into the next game, 2 cancel that, 3 query.
struct ReqContinueFpOrder {
    int oper_flag = 0;
    std::string exch_date;
    std::string acct_no;
    std::string member_id;
    std::string prod_code;
    std::string game_id;
};
inline constexpr FieldDef<ReqContinueFpOrder> kReqContinueFpOrderFields[] = {
    Int("oper_flag", &ReqContinueFpOrder::oper_flag),
    Text("exch_date", &ReqContinueFpOrder::exch_date),
    Text("acct_no", &ReqContinueFpOrder::acct_no),
    Text("member_id", &ReqContinueFpOrder::member_id),
    Text("prod_code", &ReqContinueFpOrder::prod_code),
    Text("game_id", &ReqContinueFpOrder::game_id),
};
inline constexpr RecordLayout<ReqContinueFpOrder> kReqContinueFpOrder = Layout("ReqContinueFpOrder", kReqContinueFpOrderFields);

// operation_type "1": the order is continued, "0": it is not.
struct RspContinueFpOrder : RspHeader {
    int oper_flag = 0;
    std::string exch_date;
    std::string operation_type;
    std::string acct_no;
    std::string cust_id;
    std::string member_id;
    std::string prod_code;
    std::string game_id;
};
inline constexpr FieldDef<RspContinueFpOrder> kRspContinueFpOrderFields[] = {
    Int("oper_flag", &RspContinueFpOrder::oper_flag),
    Text("exch_date", &RspContinueFpOrder::exch_date),
    Text("operation_type", &RspContinueFpOrder::operation_type),
    Text("acct_no", &RspContinueFpOrder::acct_no),
    Text("cust_id", &RspContinueFpOrder::cust_id),
    Text("member_id", &RspContinueFpOrder::member_id),
    Text("prod_code", &RspContinueFpOrder::prod_code),
    Text("game_id", &RspContinueFpOrder::game_id),
};
inline constexpr RecordLayout<RspContinueFpOrder> kRspContinueFpOrder = Layout("RspContinueFpOrder", kRspContinueFpOrderFields);

namespace tx {
inline constexpr Transaction<ReqQueryFpSessions, RspQueryFpSessions> QueryFpSessions{"4003", "CTradeHandler::QueryFpSessions", &kReqQueryFpSessions, &kRspQueryFpSessions};
inline constexpr Transaction<ReqQueryFpPrice, RspQueryFpPrice> QueryFpPrice{"4111", "CTradeHandler::QueryFpPrice", &kReqQueryFpPrice, &kRspQueryFpPrice};
inline constexpr Transaction<ReqReportReferencePrice, RspReportReferencePrice> ReportReferencePrice{"4301", "CTradeHandler::ReportReferencePrice", &kReqReportReferencePrice, &kRspReportReferencePrice};
inline constexpr Transaction<ReqFpOrder, RspFpOrder> FpBuy{"4401", "CTradeHandler::FpBuy", &kReqFpOrder, &kRspFpOrder};
inline constexpr Transaction<ReqFpOrder, RspFpOrder> FpSell{"4402", "CTradeHandler::FpSell", &kReqFpOrder, &kRspFpOrder};
inline constexpr Transaction<ReqCancelAllFpOrders, RspHeader> CancelAllFpOrders{"4405", "CTradeHandler::CancelAllFpOrders", &kReqCancelAllFpOrders, &kRspHeader};
inline constexpr Transaction<ReqContinueFpOrder, RspContinueFpOrder> ContinueFpOrder{"F406", "CTradeHandler::ContinueFpOrder", &kReqContinueFpOrder, &kRspContinueFpOrder};
}  // namespace tx

#pragma once
// Order messages: records, their layouts and
// the transactions that carry them.
// Members bear the names of their wire keys; the layouts list the keys in
// record order.
#include "client/messages/Common.h"

struct ReqPlaceOrder {
    std::string oper_flag;
    std::string client_serial_no;
    std::string acct_no;
    std::string cust_id;
    std::string bank_no;
    std::string b_market_id;
    std::string prod_code;
    std::string offset_flag;
    std::string deli_flag;
    std::string bs;
    double entr_price = 0.0;
    int entr_amount = 0;
    std::string cov_type;
    std::string match_type;
    std::string src_match_no;
    std::string order_send_type;
    std::string auto_send_time_s;
    std::string auto_send_time_e;
    std::string auto_send_stat_s;
    std::string auto_send_stat_t;
    std::string auto_send_way;
    std::string auto_send_comp;
    std::string auto_send_price;
    std::string bourse_id;
    double entr_weight = 0.0;
    std::string product_id;
    std::string order_type;
};
inline constexpr FieldDef<ReqPlaceOrder> kReqPlaceOrderFields[] = {
    Text("oper_flag", &ReqPlaceOrder::oper_flag),
    Text("client_serial_no", &ReqPlaceOrder::client_serial_no),
    Text("acct_no", &ReqPlaceOrder::acct_no),
    Text("cust_id", &ReqPlaceOrder::cust_id),
    Text("bank_no", &ReqPlaceOrder::bank_no),
    Text("b_market_id", &ReqPlaceOrder::b_market_id),
    Text("prod_code", &ReqPlaceOrder::prod_code),
    Text("offset_flag", &ReqPlaceOrder::offset_flag),
    Text("deli_flag", &ReqPlaceOrder::deli_flag),
    Text("bs", &ReqPlaceOrder::bs),
    Num("entr_price", &ReqPlaceOrder::entr_price),
    Int("entr_amount", &ReqPlaceOrder::entr_amount),
    Text("cov_type", &ReqPlaceOrder::cov_type),
    Text("match_type", &ReqPlaceOrder::match_type),
    Text("src_match_no", &ReqPlaceOrder::src_match_no),
    Text("order_send_type", &ReqPlaceOrder::order_send_type),
    Text("auto_send_time_s", &ReqPlaceOrder::auto_send_time_s),
    Text("auto_send_time_e", &ReqPlaceOrder::auto_send_time_e),
    Text("auto_send_stat_s", &ReqPlaceOrder::auto_send_stat_s),
    Text("auto_send_stat_t", &ReqPlaceOrder::auto_send_stat_t),
    Text("auto_send_way", &ReqPlaceOrder::auto_send_way),
    Text("auto_send_comp", &ReqPlaceOrder::auto_send_comp),
    Text("auto_send_price", &ReqPlaceOrder::auto_send_price),
    Text("bourse_id", &ReqPlaceOrder::bourse_id),
    Num("entr_weight", &ReqPlaceOrder::entr_weight),
    Text("product_id", &ReqPlaceOrder::product_id),
    Text("order_type", &ReqPlaceOrder::order_type),
};
inline constexpr RecordLayout<ReqPlaceOrder> kReqPlaceOrder = Layout("ReqPlaceOrder", kReqPlaceOrderFields);

struct RspPlaceOrder : RspHeader {
    std::string client_serial_no;
    std::string local_order_no;
};
inline constexpr FieldDef<RspPlaceOrder> kRspPlaceOrderFields[] = {
    Text("client_serial_no", &RspPlaceOrder::client_serial_no),
    Text("local_order_no", &RspPlaceOrder::local_order_no),
};
inline constexpr RecordLayout<RspPlaceOrder> kRspPlaceOrder = Layout("RspPlaceOrder", kRspPlaceOrderFields);

struct ReqCancelOrder {
    int oper_flag = 0;
    std::string cancel_order_no;
};
inline constexpr FieldDef<ReqCancelOrder> kReqCancelOrderFields[] = {
    Int("oper_flag", &ReqCancelOrder::oper_flag),
    Text("cancel_order_no", &ReqCancelOrder::cancel_order_no),
};
inline constexpr RecordLayout<ReqCancelOrder> kReqCancelOrder = Layout("ReqCancelOrder", kReqCancelOrderFields);

struct ReqTrialClosePosition {
    int oper_flag = 0;
    std::string acct_no;
    std::string prod_code;
    std::string cov_bs;
    std::string cov_price;
    int cov_amount = 0;
};
inline constexpr FieldDef<ReqTrialClosePosition> kReqTrialClosePositionFields[] = {
    Int("oper_flag", &ReqTrialClosePosition::oper_flag),
    Text("acct_no", &ReqTrialClosePosition::acct_no),
    Text("prod_code", &ReqTrialClosePosition::prod_code),
    Text("cov_bs", &ReqTrialClosePosition::cov_bs),
    Text("cov_price", &ReqTrialClosePosition::cov_price),
    Int("cov_amount", &ReqTrialClosePosition::cov_amount),
};
inline constexpr RecordLayout<ReqTrialClosePosition> kReqTrialClosePosition = Layout("ReqTrialClosePosition", kReqTrialClosePositionFields);

struct RspTrialClosePosition : RspHeader {
    int oper_flag = 0;
    std::string acct_no;
    std::string cust_abbr;
    std::string prod_code;
    std::string remain_long;
    std::string remain_short;
    std::string cov_exch_fare;
    std::string cov_surplus;
    std::string can_use_bal;
};
inline constexpr FieldDef<RspTrialClosePosition> kRspTrialClosePositionFields[] = {
    Int("oper_flag", &RspTrialClosePosition::oper_flag),
    Text("acct_no", &RspTrialClosePosition::acct_no),
    Text("cust_abbr", &RspTrialClosePosition::cust_abbr),
    Text("prod_code", &RspTrialClosePosition::prod_code),
    Text("remain_long", &RspTrialClosePosition::remain_long),
    Text("remain_short", &RspTrialClosePosition::remain_short),
    Text("cov_exch_fare", &RspTrialClosePosition::cov_exch_fare),
    Text("cov_surplus", &RspTrialClosePosition::cov_surplus),
    Text("can_use_bal", &RspTrialClosePosition::can_use_bal),
};
inline constexpr RecordLayout<RspTrialClosePosition> kRspTrialClosePosition = Layout("RspTrialClosePosition", kRspTrialClosePositionFields);

struct ReqServerCondOrder {
    int oper_flag = 0;
    std::string start_date;
    std::string end_date;
    std::string acct_no;
    std::string delegate_type;
    std::string src_match_no;
    std::string trigger_status;
    std::string serial_no;
    std::string exch_type;
    std::string prod_code;
    double entr_price = 0.0;
    int entr_amount = 0;
    std::string entr_price_type;
    std::string trigger_condition;
    std::string trigger_value_type;
    std::string trigger_value;
    int base_adjust_step = 0;
    int entr_adjust_step = 0;
};
inline constexpr FieldDef<ReqServerCondOrder> kReqServerCondOrderFields[] = {
    Int("oper_flag", &ReqServerCondOrder::oper_flag),
    Text("start_date", &ReqServerCondOrder::start_date),
    Text("end_date", &ReqServerCondOrder::end_date),
    Text("acct_no", &ReqServerCondOrder::acct_no),
    Text("delegate_type", &ReqServerCondOrder::delegate_type),
    Text("src_match_no", &ReqServerCondOrder::src_match_no),
    Text("trigger_status", &ReqServerCondOrder::trigger_status),
    Text("serial_no", &ReqServerCondOrder::serial_no),
    Text("exch_type", &ReqServerCondOrder::exch_type),
    Text("prod_code", &ReqServerCondOrder::prod_code),
    Num("entr_price", &ReqServerCondOrder::entr_price),
    Int("entr_amount", &ReqServerCondOrder::entr_amount),
    Text("entr_price_type", &ReqServerCondOrder::entr_price_type),
    Text("trigger_condition", &ReqServerCondOrder::trigger_condition),
    Text("trigger_value_type", &ReqServerCondOrder::trigger_value_type),
    Text("trigger_value", &ReqServerCondOrder::trigger_value),
    Int("base_adjust_step", &ReqServerCondOrder::base_adjust_step),
    Int("entr_adjust_step", &ReqServerCondOrder::entr_adjust_step),
};
inline constexpr RecordLayout<ReqServerCondOrder> kReqServerCondOrder = Layout("ReqServerCondOrder", kReqServerCondOrderFields);

struct ReqQueryForceCloseOrders {
    int oper_flag = 0;
    std::string acct_no;
    std::string instid;
    std::string gene_type;
    std::string begin_date;
    std::string end_date;
    ArrayListMsg order_status_set;
};
inline constexpr FieldDef<ReqQueryForceCloseOrders> kReqQueryForceCloseOrdersFields[] = {
    Int("oper_flag", &ReqQueryForceCloseOrders::oper_flag),
    Text("acct_no", &ReqQueryForceCloseOrders::acct_no),
    Text("instid", &ReqQueryForceCloseOrders::instid),
    Text("gene_type", &ReqQueryForceCloseOrders::gene_type),
    Text("begin_date", &ReqQueryForceCloseOrders::begin_date),
    Text("end_date", &ReqQueryForceCloseOrders::end_date),
    List("order_status_set", &ReqQueryForceCloseOrders::order_status_set),
};
inline constexpr RecordLayout<ReqQueryForceCloseOrders> kReqQueryForceCloseOrders = Layout("ReqQueryForceCloseOrders", kReqQueryForceCloseOrdersFields);

namespace tx {
inline constexpr Transaction<ReqPlaceOrder, RspPlaceOrder> PlaceOrder{nullptr, "CTradeHandler::PlaceOrder", &kReqPlaceOrder, &kRspPlaceOrder};
inline constexpr Transaction<ReqCancelOrder, RspHeader> CancelOrder{"4061", "CTradeHandler::CancelOrder", &kReqCancelOrder, &kRspHeader};
inline constexpr Transaction<ReqTrialClosePosition, RspTrialClosePosition> TrialClosePosition{"4071", "CTradeHandler::TrialClosePosition", &kReqTrialClosePosition, &kRspTrialClosePosition};
inline constexpr Transaction<ReqServerCondOrder, RspAlmList> QueryServerCondOrders{"4074", "CTradeHandler::QueryServerCondOrders", &kReqServerCondOrder, &kRspAlmList_alm_result};
inline constexpr Transaction<ReqServerCondOrder, RspAlmList> AddServerCondOrder{"4074", "CTradeHandler::AddServerCondOrder", &kReqServerCondOrder, &kRspAlmList_alm_result};
inline constexpr Transaction<ReqServerCondOrder, RspAlmList> CancelServerCondOrder{"4074", "CTradeHandler::CancelServerCondOrder", &kReqServerCondOrder, &kRspAlmList_alm_result};
inline constexpr Transaction<ReqQueryForceCloseOrders, RspAlmList> QueryForceCloseOrders{"3069", "CTradeHandler::QueryForceCloseOrders", &kReqQueryForceCloseOrders, &kRspAlmList_alm_result};
}  // namespace tx

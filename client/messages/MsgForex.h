#pragma once
// Forex settlement and offset collateral messages: records, their layouts and
// the transactions that carry them.
// Members bear the names of their wire keys; the layouts list the keys in
// record order.
#include "client/messages/Common.h"

// oper_flag: 1 settlement flow, 2 quote, 3 settle at the quoted price,
// 4 price board, 5 currencies opened for the customer.
struct ReqQueryForexFlow {
    int oper_flag = 0;
    std::string acct_no;
    std::string forex_type;
    double exch_bal = 0.0;
    std::string remark;
    std::string cust_id;
    std::string cust_abbr;
    std::string cust_type;
    std::string ask_serial_no;
    std::string serial_no;
    double pre_deal_bal = 0.0;
    std::string in_account_flag;
    std::string is_show_sub;
    std::string currency_id;
    double forex_pre_exch_price = 0.0;
};
inline constexpr FieldDef<ReqQueryForexFlow> kReqQueryForexFlowFields[] = {
    Int("oper_flag", &ReqQueryForexFlow::oper_flag),
    Text("acct_no", &ReqQueryForexFlow::acct_no),
    Text("forex_type", &ReqQueryForexFlow::forex_type),
    Num("exch_bal", &ReqQueryForexFlow::exch_bal),
    Text("remark", &ReqQueryForexFlow::remark),
    Text("cust_id", &ReqQueryForexFlow::cust_id),
    Text("cust_abbr", &ReqQueryForexFlow::cust_abbr),
    Text("cust_type", &ReqQueryForexFlow::cust_type),
    Text("ask_serial_no", &ReqQueryForexFlow::ask_serial_no),
    Text("serial_no", &ReqQueryForexFlow::serial_no),
    Num("pre_deal_bal", &ReqQueryForexFlow::pre_deal_bal),
    Text("in_account_flag", &ReqQueryForexFlow::in_account_flag),
    Text("is_show_sub", &ReqQueryForexFlow::is_show_sub),
    Text("currency_id", &ReqQueryForexFlow::currency_id),
    Num("forex_pre_exch_price", &ReqQueryForexFlow::forex_pre_exch_price),
};
inline constexpr RecordLayout<ReqQueryForexFlow> kReqQueryForexFlow = Layout("ReqQueryForexFlow", kReqQueryForexFlowFields);

struct RspQueryForexFlow : RspHeader {
    int oper_flag = 0;
    std::string cust_id;
    std::string forex_type;
    double forex_pre_deal_bal = 0.0;
    double forex_pre_exch_price = 0.0;
    double forex_pre_exch_bal = 0.0;
    std::string ask_serial_no;
    std::string serial_no;
    double middle_price = 0.0;
    double buy_price = 0.0;
    double sell_price = 0.0;
    std::string settle_bank_name;
    ArrayListMsg alm_forex_list;
    ArrayListMsg alm_result;
};
inline constexpr FieldDef<RspQueryForexFlow> kRspQueryForexFlowFields[] = {
    Int("oper_flag", &RspQueryForexFlow::oper_flag),
    Text("cust_id", &RspQueryForexFlow::cust_id),
    Text("forex_type", &RspQueryForexFlow::forex_type),
    Num("forex_pre_deal_bal", &RspQueryForexFlow::forex_pre_deal_bal),
    Num("forex_pre_exch_price", &RspQueryForexFlow::forex_pre_exch_price),
    Num("forex_pre_exch_bal", &RspQueryForexFlow::forex_pre_exch_bal),
    Text("ask_serial_no", &RspQueryForexFlow::ask_serial_no),
    Text("serial_no", &RspQueryForexFlow::serial_no),
    Num("middle_price", &RspQueryForexFlow::middle_price),
    Num("buy_price", &RspQueryForexFlow::buy_price),
    Num("sell_price", &RspQueryForexFlow::sell_price),
    Text("settle_bank_name", &RspQueryForexFlow::settle_bank_name),
    List("alm_forex_list", &RspQueryForexFlow::alm_forex_list),
    List("alm_result", &RspQueryForexFlow::alm_result),
};
inline constexpr RecordLayout<RspQueryForexFlow> kRspQueryForexFlow = Layout("RspQueryForexFlow", kRspQueryForexFlowFields);

struct ReqQueryOffsetConfig {
    int oper_flag = 0;
    std::string offseted_id;
    std::string offseted_type;
    std::string offset_max_day;
    std::string offset_grace_day;
};
inline constexpr FieldDef<ReqQueryOffsetConfig> kReqQueryOffsetConfigFields[] = {
    Int("oper_flag", &ReqQueryOffsetConfig::oper_flag),
    Text("offseted_id", &ReqQueryOffsetConfig::offseted_id),
    Text("offseted_type", &ReqQueryOffsetConfig::offseted_type),
    Text("offset_max_day", &ReqQueryOffsetConfig::offset_max_day),
    Text("offset_grace_day", &ReqQueryOffsetConfig::offset_grace_day),
};
inline constexpr RecordLayout<ReqQueryOffsetConfig> kReqQueryOffsetConfig = Layout("ReqQueryOffsetConfig", kReqQueryOffsetConfigFields);

struct RspQueryOffsetConfig : RspHeader {
    int oper_flag = 0;
    HashtableMsg offsetconfig_result;
};
inline constexpr FieldDef<RspQueryOffsetConfig> kRspQueryOffsetConfigFields[] = {
    Int("oper_flag", &RspQueryOffsetConfig::oper_flag),
    Table("offsetconfig_result", &RspQueryOffsetConfig::offsetconfig_result),
};
inline constexpr RecordLayout<RspQueryOffsetConfig> kRspQueryOffsetConfig = Layout("RspQueryOffsetConfig", kRspQueryOffsetConfigFields);

struct ReqQueryOffsetSubTypes {
    int oper_flag = 0;
    std::string offseted_id;
    std::string offseted_name;
    std::string offset_type_id;
    std::string offset_type_name;
    std::string offset_type_short_name;
};
inline constexpr FieldDef<ReqQueryOffsetSubTypes> kReqQueryOffsetSubTypesFields[] = {
    Int("oper_flag", &ReqQueryOffsetSubTypes::oper_flag),
    Text("offseted_id", &ReqQueryOffsetSubTypes::offseted_id),
    Text("offseted_name", &ReqQueryOffsetSubTypes::offseted_name),
    Text("offset_type_id", &ReqQueryOffsetSubTypes::offset_type_id),
    Text("offset_type_name", &ReqQueryOffsetSubTypes::offset_type_name),
    Text("offset_type_short_name", &ReqQueryOffsetSubTypes::offset_type_short_name),
};
inline constexpr RecordLayout<ReqQueryOffsetSubTypes> kReqQueryOffsetSubTypes = Layout("ReqQueryOffsetSubTypes", kReqQueryOffsetSubTypesFields);

// The answer carries no oper_flag.
struct RspQueryOffsetSubTypes : RspHeader {
    std::string offseted_id;
    std::string offseted_name;
    HashtableMsg htm_result;
};
inline constexpr FieldDef<RspQueryOffsetSubTypes> kRspQueryOffsetSubTypesFields[] = {
    Text("offseted_id", &RspQueryOffsetSubTypes::offseted_id),
    Text("offseted_name", &RspQueryOffsetSubTypes::offseted_name),
    Table("htm_result", &RspQueryOffsetSubTypes::htm_result),
};
inline constexpr RecordLayout<RspQueryOffsetSubTypes> kRspQueryOffsetSubTypes = Layout("RspQueryOffsetSubTypes", kRspQueryOffsetSubTypesFields);

// The request names variety_unit before count_unit; the answer puts
// count_unit before price_multip and variety_unit after it.
struct ReqQueryOffsetVarieties {
    int oper_flag = 0;
    std::string offseted_id;
    std::string offseted_type;
    std::string offset_type_id;
    std::string offset_type_name;
    std::string variety_id;
    std::string variety_name;
    std::string short_name;
    std::string deposit_side;
    std::string deposit_side_insti;
    std::string price_source;
    std::string variety_unit;
    std::string count_unit;
    double price_multip = 0.0;
    double discount_rate = 0.0;
    double risk_tolerance = 0.0;
    std::string is_allow_access;
    std::string is_allow_pledge;
    std::string is_allow_exchange;
    std::string o_term_type;
    std::string o_teller_id;
    std::string o_date;
    std::string c_term_type;
    std::string c_date;
    std::string c_teller_id;
    std::string memo1;
    std::string memo2;
};
inline constexpr FieldDef<ReqQueryOffsetVarieties> kReqQueryOffsetVarietiesFields[] = {
    Int("oper_flag", &ReqQueryOffsetVarieties::oper_flag),
    Text("offseted_id", &ReqQueryOffsetVarieties::offseted_id),
    Text("offseted_type", &ReqQueryOffsetVarieties::offseted_type),
    Text("offset_type_id", &ReqQueryOffsetVarieties::offset_type_id),
    Text("offset_type_name", &ReqQueryOffsetVarieties::offset_type_name),
    Text("variety_id", &ReqQueryOffsetVarieties::variety_id),
    Text("variety_name", &ReqQueryOffsetVarieties::variety_name),
    Text("short_name", &ReqQueryOffsetVarieties::short_name),
    Text("deposit_side", &ReqQueryOffsetVarieties::deposit_side),
    Text("deposit_side_insti", &ReqQueryOffsetVarieties::deposit_side_insti),
    Text("price_source", &ReqQueryOffsetVarieties::price_source),
    Text("variety_unit", &ReqQueryOffsetVarieties::variety_unit),
    Text("count_unit", &ReqQueryOffsetVarieties::count_unit),
    Num("price_multip", &ReqQueryOffsetVarieties::price_multip),
    Num("discount_rate", &ReqQueryOffsetVarieties::discount_rate),
    Num("risk_tolerance", &ReqQueryOffsetVarieties::risk_tolerance),
    Text("is_allow_access", &ReqQueryOffsetVarieties::is_allow_access),
    Text("is_allow_pledge", &ReqQueryOffsetVarieties::is_allow_pledge),
    Text("is_allow_exchange", &ReqQueryOffsetVarieties::is_allow_exchange),
    Text("o_term_type", &ReqQueryOffsetVarieties::o_term_type),
    Text("o_teller_id", &ReqQueryOffsetVarieties::o_teller_id),
    Text("o_date", &ReqQueryOffsetVarieties::o_date),
    Text("c_term_type", &ReqQueryOffsetVarieties::c_term_type),
    Text("c_date", &ReqQueryOffsetVarieties::c_date),
    Text("c_teller_id", &ReqQueryOffsetVarieties::c_teller_id),
    Text("memo1", &ReqQueryOffsetVarieties::memo1),
    Text("memo2", &ReqQueryOffsetVarieties::memo2),
};
inline constexpr RecordLayout<ReqQueryOffsetVarieties> kReqQueryOffsetVarieties = Layout("ReqQueryOffsetVarieties", kReqQueryOffsetVarietiesFields);

struct RspQueryOffsetVarieties : RspHeader {
    int oper_flag = 0;
    std::string offseted_id;
    std::string offseted_type;
    std::string offset_type_id;
    std::string offset_type_name;
    std::string variety_id;
    std::string variety_name;
    std::string short_name;
    std::string deposit_side;
    std::string deposit_side_insti;
    std::string price_source;
    std::string count_unit;
    double price_multip = 0.0;
    std::string variety_unit;
    double discount_rate = 0.0;
    double risk_tolerance = 0.0;
    std::string is_allow_access;
    std::string is_allow_pledge;
    std::string is_allow_exchange;
    std::string o_term_type;
    std::string o_teller_id;
    std::string o_date;
    std::string c_term_type;
    std::string c_date;
    std::string c_teller_id;
    std::string memo1;
    std::string memo2;
    std::string prod_name;
    std::string prod_code;
    HashtableMsg currencyconfig_result;
};
inline constexpr FieldDef<RspQueryOffsetVarieties> kRspQueryOffsetVarietiesFields[] = {
    Int("oper_flag", &RspQueryOffsetVarieties::oper_flag),
    Text("offseted_id", &RspQueryOffsetVarieties::offseted_id),
    Text("offseted_type", &RspQueryOffsetVarieties::offseted_type),
    Text("offset_type_id", &RspQueryOffsetVarieties::offset_type_id),
    Text("offset_type_name", &RspQueryOffsetVarieties::offset_type_name),
    Text("variety_id", &RspQueryOffsetVarieties::variety_id),
    Text("variety_name", &RspQueryOffsetVarieties::variety_name),
    Text("short_name", &RspQueryOffsetVarieties::short_name),
    Text("deposit_side", &RspQueryOffsetVarieties::deposit_side),
    Text("deposit_side_insti", &RspQueryOffsetVarieties::deposit_side_insti),
    Text("price_source", &RspQueryOffsetVarieties::price_source),
    Text("count_unit", &RspQueryOffsetVarieties::count_unit),
    Num("price_multip", &RspQueryOffsetVarieties::price_multip),
    Text("variety_unit", &RspQueryOffsetVarieties::variety_unit),
    Num("discount_rate", &RspQueryOffsetVarieties::discount_rate),
    Num("risk_tolerance", &RspQueryOffsetVarieties::risk_tolerance),
    Text("is_allow_access", &RspQueryOffsetVarieties::is_allow_access),
    Text("is_allow_pledge", &RspQueryOffsetVarieties::is_allow_pledge),
    Text("is_allow_exchange", &RspQueryOffsetVarieties::is_allow_exchange),
    Text("o_term_type", &RspQueryOffsetVarieties::o_term_type),
    Text("o_teller_id", &RspQueryOffsetVarieties::o_teller_id),
    Text("o_date", &RspQueryOffsetVarieties::o_date),
    Text("c_term_type", &RspQueryOffsetVarieties::c_term_type),
    Text("c_date", &RspQueryOffsetVarieties::c_date),
    Text("c_teller_id", &RspQueryOffsetVarieties::c_teller_id),
    Text("memo1", &RspQueryOffsetVarieties::memo1),
    Text("memo2", &RspQueryOffsetVarieties::memo2),
    Text("prod_name", &RspQueryOffsetVarieties::prod_name),
    Text("prod_code", &RspQueryOffsetVarieties::prod_code),
    Table("currencyconfig_result", &RspQueryOffsetVarieties::currencyconfig_result),
};
inline constexpr RecordLayout<RspQueryOffsetVarieties> kRspQueryOffsetVarieties = Layout("RspQueryOffsetVarieties", kRspQueryOffsetVarietiesFields);

// oper_flag: 1 pledged goods or applications, 4 delete an item, 5 the pledge
// states (answered in alm_code_list), 6 funds available for an application.
struct ReqOffsetPledge {
    int oper_flag = 0;
    std::string start_date;
    std::string end_date;
    std::string pledge_no;
    std::string acct_no;
    std::string offset_id;
    std::string offset_type_id;
    std::string variety_id;
    double apply_bal = 0.0;
    std::string due_date;
    std::string pledge_state;
    std::string memo;
};
inline constexpr FieldDef<ReqOffsetPledge> kReqOffsetPledgeFields[] = {
    Int("oper_flag", &ReqOffsetPledge::oper_flag),
    Text("start_date", &ReqOffsetPledge::start_date),
    Text("end_date", &ReqOffsetPledge::end_date),
    Text("pledge_no", &ReqOffsetPledge::pledge_no),
    Text("acct_no", &ReqOffsetPledge::acct_no),
    Text("offset_id", &ReqOffsetPledge::offset_id),
    Text("offset_type_id", &ReqOffsetPledge::offset_type_id),
    Text("variety_id", &ReqOffsetPledge::variety_id),
    Num("apply_bal", &ReqOffsetPledge::apply_bal),
    Text("due_date", &ReqOffsetPledge::due_date),
    Text("pledge_state", &ReqOffsetPledge::pledge_state),
    Text("memo", &ReqOffsetPledge::memo),
};
inline constexpr RecordLayout<ReqOffsetPledge> kReqOffsetPledge = Layout("ReqOffsetPledge", kReqOffsetPledgeFields);

struct RspOffsetPledge : RspHeader {
    int oper_flag = 0;
    HashtableMsg htm_result;
    ArrayListMsg alm_code_list;
    double ref_rate = 0.0;
    double dis_rate = 0.0;
    double ref_amount = 0.0;
    std::string count_unit;
    double variety_can_use = 0.0;
};
inline constexpr FieldDef<RspOffsetPledge> kRspOffsetPledgeFields[] = {
    Int("oper_flag", &RspOffsetPledge::oper_flag),
    Table("htm_result", &RspOffsetPledge::htm_result),
    List("alm_code_list", &RspOffsetPledge::alm_code_list),
    Num("ref_rate", &RspOffsetPledge::ref_rate),
    Num("dis_rate", &RspOffsetPledge::dis_rate),
    Num("ref_amount", &RspOffsetPledge::ref_amount),
    Text("count_unit", &RspOffsetPledge::count_unit),
    Num("variety_can_use", &RspOffsetPledge::variety_can_use),
};
inline constexpr RecordLayout<RspOffsetPledge> kRspOffsetPledge = Layout("RspOffsetPledge", kRspOffsetPledgeFields);

// oper_flag: 1 the cancellation flow, 2 cancel the pledge orig_pledge_no.
struct ReqQueryOffsetPledgeCancelFlow {
    int oper_flag = 0;
    std::string start_date;
    std::string end_date;
    std::string orig_pledge_no;
    std::string offset_id;
    std::string offset_type_id;
    std::string variety_id;
    std::string acct_no;
    std::string pledge_cancel_state;
};
inline constexpr FieldDef<ReqQueryOffsetPledgeCancelFlow> kReqQueryOffsetPledgeCancelFlowFields[] = {
    Int("oper_flag", &ReqQueryOffsetPledgeCancelFlow::oper_flag),
    Text("start_date", &ReqQueryOffsetPledgeCancelFlow::start_date),
    Text("end_date", &ReqQueryOffsetPledgeCancelFlow::end_date),
    Text("orig_pledge_no", &ReqQueryOffsetPledgeCancelFlow::orig_pledge_no),
    Text("offset_id", &ReqQueryOffsetPledgeCancelFlow::offset_id),
    Text("offset_type_id", &ReqQueryOffsetPledgeCancelFlow::offset_type_id),
    Text("variety_id", &ReqQueryOffsetPledgeCancelFlow::variety_id),
    Text("acct_no", &ReqQueryOffsetPledgeCancelFlow::acct_no),
    Text("pledge_cancel_state", &ReqQueryOffsetPledgeCancelFlow::pledge_cancel_state),
};
inline constexpr RecordLayout<ReqQueryOffsetPledgeCancelFlow> kReqQueryOffsetPledgeCancelFlow = Layout("ReqQueryOffsetPledgeCancelFlow", kReqQueryOffsetPledgeCancelFlowFields);

struct RspQueryOffsetPledgeCancelFlow : RspHeader {
    int oper_flag = 0;
    HashtableMsg htm_result;
};
inline constexpr FieldDef<RspQueryOffsetPledgeCancelFlow> kRspQueryOffsetPledgeCancelFlowFields[] = {
    Int("oper_flag", &RspQueryOffsetPledgeCancelFlow::oper_flag),
    Table("htm_result", &RspQueryOffsetPledgeCancelFlow::htm_result),
};
inline constexpr RecordLayout<RspQueryOffsetPledgeCancelFlow> kRspQueryOffsetPledgeCancelFlow = Layout("RspQueryOffsetPledgeCancelFlow", kRspQueryOffsetPledgeCancelFlowFields);

namespace tx {
inline constexpr Transaction<ReqQueryForexFlow, RspQueryForexFlow> QueryForexFlow{"3201", "CTradeHandler::QueryForexFlow", &kReqQueryForexFlow, &kRspQueryForexFlow};
inline constexpr Transaction<ReqQueryOffsetConfig, RspQueryOffsetConfig> QueryOffsetConfig{"3601", "CTradeHandler::QueryOffsetConfig", &kReqQueryOffsetConfig, &kRspQueryOffsetConfig};
inline constexpr Transaction<ReqQueryOffsetSubTypes, RspQueryOffsetSubTypes> QueryOffsetSubTypes{"3602", "CTradeHandler::QueryOffsetSubTypes", &kReqQueryOffsetSubTypes, &kRspQueryOffsetSubTypes};
inline constexpr Transaction<ReqQueryOffsetVarieties, RspQueryOffsetVarieties> QueryOffsetVarieties{"1031", "CTradeHandler::QueryOffsetVarieties", &kReqQueryOffsetVarieties, &kRspQueryOffsetVarieties};
inline constexpr Transaction<ReqOffsetPledge, RspOffsetPledge> QueryOffsetPledgeState{"3801", "CTradeHandler::QueryOffsetPledgeState", &kReqOffsetPledge, &kRspOffsetPledge};
inline constexpr Transaction<ReqQueryOffsetPledgeCancelFlow, RspQueryOffsetPledgeCancelFlow> QueryOffsetPledgeCancelFlow{"3803", "CTradeHandler::QueryOffsetPledgeCancelFlow", &kReqQueryOffsetPledgeCancelFlow, &kRspQueryOffsetPledgeCancelFlow};
}  // namespace tx

#pragma once
// ETF and charge-margin messages: records, their layouts and
// the transactions that carry them.
// Members bear the names of their wire keys; the layouts list the keys in
// record order.
#include "client/messages/Common.h"

// One ETF fund, as a row of the 4510 table gives it.
struct EtfFundInfo {
    std::string exch_date;
    std::string etf_id;
    std::string etf_name;
    std::string prod_code1;
    std::string day_cash_balance1;
    std::string last_cash_balance1;
    std::string prod_code2;
    std::string day_cash_balance2;
    std::string last_cash_balance2;
    std::string prod_code3;
    std::string day_cash_balance3;
    std::string last_cash_balance3;
    std::string prod_code4;
    std::string day_cash_balance4;
    std::string last_cash_balance4;
    std::string prod_code5;
    std::string day_cash_balance5;
    std::string last_cash_balance5;
    std::string min_exch_volumn;
    std::string min_exch_weight;
    std::string day_subscription_limit;
    std::string day_redemption_limit;
    std::string subs_rede_flag;
    std::string weight_of_share;
    std::string start_subscription_date;
    std::string end_subscription_date;
    std::string confirm_subscription_date;
    std::string etf_sub_state;
};
inline constexpr FieldDef<EtfFundInfo> kEtfFundInfoFields[] = {
    Text("exch_date", &EtfFundInfo::exch_date),
    Text("etf_id", &EtfFundInfo::etf_id),
    Text("etf_name", &EtfFundInfo::etf_name),
    Text("prod_code1", &EtfFundInfo::prod_code1),
    Text("day_cash_balance1", &EtfFundInfo::day_cash_balance1),
    Text("last_cash_balance1", &EtfFundInfo::last_cash_balance1),
    Text("prod_code2", &EtfFundInfo::prod_code2),
    Text("day_cash_balance2", &EtfFundInfo::day_cash_balance2),
    Text("last_cash_balance2", &EtfFundInfo::last_cash_balance2),
    Text("prod_code3", &EtfFundInfo::prod_code3),
    Text("day_cash_balance3", &EtfFundInfo::day_cash_balance3),
    Text("last_cash_balance3", &EtfFundInfo::last_cash_balance3),
    Text("prod_code4", &EtfFundInfo::prod_code4),
    Text("day_cash_balance4", &EtfFundInfo::day_cash_balance4),
    Text("last_cash_balance4", &EtfFundInfo::last_cash_balance4),
    Text("prod_code5", &EtfFundInfo::prod_code5),
    Text("day_cash_balance5", &EtfFundInfo::day_cash_balance5),
    Text("last_cash_balance5", &EtfFundInfo::last_cash_balance5),
    Text("min_exch_volumn", &EtfFundInfo::min_exch_volumn),
    Text("min_exch_weight", &EtfFundInfo::min_exch_weight),
    Text("day_subscription_limit", &EtfFundInfo::day_subscription_limit),
    Text("day_redemption_limit", &EtfFundInfo::day_redemption_limit),
    Text("subs_rede_flag", &EtfFundInfo::subs_rede_flag),
    Text("weight_of_share", &EtfFundInfo::weight_of_share),
    Text("start_subscription_date", &EtfFundInfo::start_subscription_date),
    Text("end_subscription_date", &EtfFundInfo::end_subscription_date),
    Text("confirm_subscription_date", &EtfFundInfo::confirm_subscription_date),
    Text("etf_sub_state", &EtfFundInfo::etf_sub_state),
};
inline constexpr RecordLayout<EtfFundInfo> kEtfFundInfo = Layout("EtfFundInfo", kEtfFundInfoFields);

// The fund of one row of a 4510 table (keys the row lacks stay empty).
EtfFundInfo EtfFundOfRow(const HashtableMsg& table, unsigned int row);

struct ReqQueryEtfFunds {
    int oper_flag = 0;
    std::string exch_date;
    std::string etf_id;
    std::string etf_name;
    std::string prod_code1;
    std::string day_cash_balance1;
    std::string last_cash_balance1;
    std::string prod_code2;
    std::string day_cash_balance2;
    std::string last_cash_balance2;
    std::string prod_code3;
    std::string day_cash_balance3;
    std::string last_cash_balance3;
    std::string prod_code4;
    std::string day_cash_balance4;
    std::string last_cash_balance4;
    std::string prod_code5;
    std::string day_cash_balance5;
    std::string last_cash_balance5;
    std::string min_exch_volumn;
    std::string min_exch_weight;
    std::string day_subscription_limit;
    std::string day_redemption_limit;
    std::string subs_rede_flag;
    std::string weight_of_share;
    std::string start_subscription_date;
    std::string end_subscription_date;
    std::string confirm_subscription_date;
    std::string etf_sub_state;
};
inline constexpr FieldDef<ReqQueryEtfFunds> kReqQueryEtfFundsFields[] = {
    Int("oper_flag", &ReqQueryEtfFunds::oper_flag),
    Text("exch_date", &ReqQueryEtfFunds::exch_date),
    Text("etf_id", &ReqQueryEtfFunds::etf_id),
    Text("etf_name", &ReqQueryEtfFunds::etf_name),
    Text("prod_code1", &ReqQueryEtfFunds::prod_code1),
    Text("day_cash_balance1", &ReqQueryEtfFunds::day_cash_balance1),
    Text("last_cash_balance1", &ReqQueryEtfFunds::last_cash_balance1),
    Text("prod_code2", &ReqQueryEtfFunds::prod_code2),
    Text("day_cash_balance2", &ReqQueryEtfFunds::day_cash_balance2),
    Text("last_cash_balance2", &ReqQueryEtfFunds::last_cash_balance2),
    Text("prod_code3", &ReqQueryEtfFunds::prod_code3),
    Text("day_cash_balance3", &ReqQueryEtfFunds::day_cash_balance3),
    Text("last_cash_balance3", &ReqQueryEtfFunds::last_cash_balance3),
    Text("prod_code4", &ReqQueryEtfFunds::prod_code4),
    Text("day_cash_balance4", &ReqQueryEtfFunds::day_cash_balance4),
    Text("last_cash_balance4", &ReqQueryEtfFunds::last_cash_balance4),
    Text("prod_code5", &ReqQueryEtfFunds::prod_code5),
    Text("day_cash_balance5", &ReqQueryEtfFunds::day_cash_balance5),
    Text("last_cash_balance5", &ReqQueryEtfFunds::last_cash_balance5),
    Text("min_exch_volumn", &ReqQueryEtfFunds::min_exch_volumn),
    Text("min_exch_weight", &ReqQueryEtfFunds::min_exch_weight),
    Text("day_subscription_limit", &ReqQueryEtfFunds::day_subscription_limit),
    Text("day_redemption_limit", &ReqQueryEtfFunds::day_redemption_limit),
    Text("subs_rede_flag", &ReqQueryEtfFunds::subs_rede_flag),
    Text("weight_of_share", &ReqQueryEtfFunds::weight_of_share),
    Text("start_subscription_date", &ReqQueryEtfFunds::start_subscription_date),
    Text("end_subscription_date", &ReqQueryEtfFunds::end_subscription_date),
    Text("confirm_subscription_date", &ReqQueryEtfFunds::confirm_subscription_date),
    Text("etf_sub_state", &ReqQueryEtfFunds::etf_sub_state),
};
inline constexpr RecordLayout<ReqQueryEtfFunds> kReqQueryEtfFunds = Layout("ReqQueryEtfFunds", kReqQueryEtfFundsFields);

struct RspQueryEtfFunds : RspHeader {
    int oper_flag = 0;
    std::string exch_date;
    std::string etf_id;
    std::string etf_name;
    std::string prod_code1;
    std::string day_cash_balance1;
    std::string last_cash_balance1;
    std::string prod_code2;
    std::string day_cash_balance2;
    std::string last_cash_balance2;
    std::string prod_code3;
    std::string day_cash_balance3;
    std::string last_cash_balance3;
    std::string prod_code4;
    std::string day_cash_balance4;
    std::string last_cash_balance4;
    std::string prod_code5;
    std::string day_cash_balance5;
    std::string last_cash_balance5;
    std::string min_exch_volumn;
    std::string min_exch_weight;
    std::string day_subscription_limit;
    std::string day_redemption_limit;
    std::string subs_rede_flag;
    std::string weight_of_share;
    std::string start_subscription_date;
    std::string end_subscription_date;
    std::string confirm_subscription_date;
    std::string etf_sub_state;
    HashtableMsg htm_result;
};
inline constexpr FieldDef<RspQueryEtfFunds> kRspQueryEtfFundsFields[] = {
    Int("oper_flag", &RspQueryEtfFunds::oper_flag),
    Text("exch_date", &RspQueryEtfFunds::exch_date),
    Text("etf_id", &RspQueryEtfFunds::etf_id),
    Text("etf_name", &RspQueryEtfFunds::etf_name),
    Text("prod_code1", &RspQueryEtfFunds::prod_code1),
    Text("day_cash_balance1", &RspQueryEtfFunds::day_cash_balance1),
    Text("last_cash_balance1", &RspQueryEtfFunds::last_cash_balance1),
    Text("prod_code2", &RspQueryEtfFunds::prod_code2),
    Text("day_cash_balance2", &RspQueryEtfFunds::day_cash_balance2),
    Text("last_cash_balance2", &RspQueryEtfFunds::last_cash_balance2),
    Text("prod_code3", &RspQueryEtfFunds::prod_code3),
    Text("day_cash_balance3", &RspQueryEtfFunds::day_cash_balance3),
    Text("last_cash_balance3", &RspQueryEtfFunds::last_cash_balance3),
    Text("prod_code4", &RspQueryEtfFunds::prod_code4),
    Text("day_cash_balance4", &RspQueryEtfFunds::day_cash_balance4),
    Text("last_cash_balance4", &RspQueryEtfFunds::last_cash_balance4),
    Text("prod_code5", &RspQueryEtfFunds::prod_code5),
    Text("day_cash_balance5", &RspQueryEtfFunds::day_cash_balance5),
    Text("last_cash_balance5", &RspQueryEtfFunds::last_cash_balance5),
    Text("min_exch_volumn", &RspQueryEtfFunds::min_exch_volumn),
    Text("min_exch_weight", &RspQueryEtfFunds::min_exch_weight),
    Text("day_subscription_limit", &RspQueryEtfFunds::day_subscription_limit),
    Text("day_redemption_limit", &RspQueryEtfFunds::day_redemption_limit),
    Text("subs_rede_flag", &RspQueryEtfFunds::subs_rede_flag),
    Text("weight_of_share", &RspQueryEtfFunds::weight_of_share),
    Text("start_subscription_date", &RspQueryEtfFunds::start_subscription_date),
    Text("end_subscription_date", &RspQueryEtfFunds::end_subscription_date),
    Text("confirm_subscription_date", &RspQueryEtfFunds::confirm_subscription_date),
    Text("etf_sub_state", &RspQueryEtfFunds::etf_sub_state),
    Table("htm_result", &RspQueryEtfFunds::htm_result),
};
inline constexpr RecordLayout<RspQueryEtfFunds> kRspQueryEtfFunds = Layout("RspQueryEtfFunds", kRspQueryEtfFundsFields);

// oper_flag: 1 the bindings, 2 bind, 3 release.
struct ReqBindEtfFund {
    int oper_flag = 0;
    std::string branch_id;
    std::string acct_no;
    std::string etf_id;
    std::string acct_stock_no;
    std::string deposit_unit;
    std::string etf_bind_flag;
};
inline constexpr FieldDef<ReqBindEtfFund> kReqBindEtfFundFields[] = {
    Int("oper_flag", &ReqBindEtfFund::oper_flag),
    Text("branch_id", &ReqBindEtfFund::branch_id),
    Text("acct_no", &ReqBindEtfFund::acct_no),
    Text("etf_id", &ReqBindEtfFund::etf_id),
    Text("acct_stock_no", &ReqBindEtfFund::acct_stock_no),
    Text("deposit_unit", &ReqBindEtfFund::deposit_unit),
    Text("etf_bind_flag", &ReqBindEtfFund::etf_bind_flag),
};
inline constexpr RecordLayout<ReqBindEtfFund> kReqBindEtfFund = Layout("ReqBindEtfFund", kReqBindEtfFundFields);

struct RspBindEtfFund : RspHeader {
    int oper_flag = 0;
    std::string acct_no;
    std::string cust_name;
    std::string etf_id;
    std::string acct_stock_no;
    std::string etf_bind_flag;
    std::string deposit_unit;
    HashtableMsg htm_bind_list;
};
inline constexpr FieldDef<RspBindEtfFund> kRspBindEtfFundFields[] = {
    Int("oper_flag", &RspBindEtfFund::oper_flag),
    Text("acct_no", &RspBindEtfFund::acct_no),
    Text("cust_name", &RspBindEtfFund::cust_name),
    Text("etf_id", &RspBindEtfFund::etf_id),
    Text("acct_stock_no", &RspBindEtfFund::acct_stock_no),
    Text("etf_bind_flag", &RspBindEtfFund::etf_bind_flag),
    Text("deposit_unit", &RspBindEtfFund::deposit_unit),
    Table("htm_bind_list", &RspBindEtfFund::htm_bind_list),
};
inline constexpr RecordLayout<RspBindEtfFund> kRspBindEtfFund = Layout("RspBindEtfFund", kRspBindEtfFundFields);

// Subscription and purchase both send oper_flag 0.
struct ReqEtfPurchase {
    int oper_flag = 0;
    std::string b_etf_trade_type;
    std::string acct_no;
    std::string etf_id;
    std::string acct_stock_no;
    std::string deposit_unit;
    std::string prod_code1;
    std::string weight1;
    std::string prod_code2;
    std::string weight2;
    std::string prod_code3;
    std::string weight3;
    std::string prod_code4;
    std::string weight4;
    std::string prod_code5;
    std::string weight5;
    std::string total_weight;
    std::string total_volume;
};
inline constexpr FieldDef<ReqEtfPurchase> kReqEtfPurchaseFields[] = {
    Int("oper_flag", &ReqEtfPurchase::oper_flag),
    Text("b_etf_trade_type", &ReqEtfPurchase::b_etf_trade_type),
    Text("acct_no", &ReqEtfPurchase::acct_no),
    Text("etf_id", &ReqEtfPurchase::etf_id),
    Text("acct_stock_no", &ReqEtfPurchase::acct_stock_no),
    Text("deposit_unit", &ReqEtfPurchase::deposit_unit),
    Text("prod_code1", &ReqEtfPurchase::prod_code1),
    Text("weight1", &ReqEtfPurchase::weight1),
    Text("prod_code2", &ReqEtfPurchase::prod_code2),
    Text("weight2", &ReqEtfPurchase::weight2),
    Text("prod_code3", &ReqEtfPurchase::prod_code3),
    Text("weight3", &ReqEtfPurchase::weight3),
    Text("prod_code4", &ReqEtfPurchase::prod_code4),
    Text("weight4", &ReqEtfPurchase::weight4),
    Text("prod_code5", &ReqEtfPurchase::prod_code5),
    Text("weight5", &ReqEtfPurchase::weight5),
    Text("total_weight", &ReqEtfPurchase::total_weight),
    Text("total_volume", &ReqEtfPurchase::total_volume),
};
inline constexpr RecordLayout<ReqEtfPurchase> kReqEtfPurchase = Layout("ReqEtfPurchase", kReqEtfPurchaseFields);

struct ReqEtfRedeem {
    int oper_flag = 0;
    std::string exch_date;
    std::string acct_no;
    std::string etf_id;
    std::string acct_stock_no;
    std::string deposit_unit;
    std::string total_volume;
};
inline constexpr FieldDef<ReqEtfRedeem> kReqEtfRedeemFields[] = {
    Int("oper_flag", &ReqEtfRedeem::oper_flag),
    Text("exch_date", &ReqEtfRedeem::exch_date),
    Text("acct_no", &ReqEtfRedeem::acct_no),
    Text("etf_id", &ReqEtfRedeem::etf_id),
    Text("acct_stock_no", &ReqEtfRedeem::acct_stock_no),
    Text("deposit_unit", &ReqEtfRedeem::deposit_unit),
    Text("total_volume", &ReqEtfRedeem::total_volume),
};
inline constexpr RecordLayout<ReqEtfRedeem> kReqEtfRedeem = Layout("ReqEtfRedeem", kReqEtfRedeemFields);

// The answer of 4551 and 4552; it carries no oper_flag.
struct RspEtfPurchase : RspHeader {
    std::string acct_no;
    std::string etf_id;
    std::string local_serial_no;
};
inline constexpr FieldDef<RspEtfPurchase> kRspEtfPurchaseFields[] = {
    Text("acct_no", &RspEtfPurchase::acct_no),
    Text("etf_id", &RspEtfPurchase::etf_id),
    Text("local_serial_no", &RspEtfPurchase::local_serial_no),
};
inline constexpr RecordLayout<RspEtfPurchase> kRspEtfPurchase = Layout("RspEtfPurchase", kRspEtfPurchaseFields);

// One of the two requests without oper_flag.
struct ReqQueryEtfFlow {
    std::string b_etf_trade_type;
    std::string acct_no;
    std::string etf_id;
    std::string acct_type;
    std::string branch_id;
    std::string grade_id;
};
inline constexpr FieldDef<ReqQueryEtfFlow> kReqQueryEtfFlowFields[] = {
    Text("b_etf_trade_type", &ReqQueryEtfFlow::b_etf_trade_type),
    Text("acct_no", &ReqQueryEtfFlow::acct_no),
    Text("etf_id", &ReqQueryEtfFlow::etf_id),
    Text("acct_type", &ReqQueryEtfFlow::acct_type),
    Text("branch_id", &ReqQueryEtfFlow::branch_id),
    Text("grade_id", &ReqQueryEtfFlow::grade_id),
};
inline constexpr RecordLayout<ReqQueryEtfFlow> kReqQueryEtfFlow = Layout("ReqQueryEtfFlow", kReqQueryEtfFlowFields);

struct RspQueryEtfFlow : RspHeader {
    std::string exch_date;
    std::string b_etf_trade_type;
    std::string acct_no;
    std::string etf_id;
    std::string acct_stock_no;
    std::string deposit_unit;
    std::string prod_code1;
    std::string weight1;
    std::string prod_code2;
    std::string weight2;
    std::string prod_code3;
    std::string weight3;
    std::string prod_code4;
    std::string weight4;
    std::string prod_code5;
    std::string weight5;
    std::string total_weight;
    std::string total_volume;
    std::string b_real_exch_fare;
    std::string m_real_exch_fare;
    std::string real_case_bal;
    std::string local_serial_no;
    std::string b_serial_no;
    std::string trade_state;
    HashtableMsg htm_result;
};
inline constexpr FieldDef<RspQueryEtfFlow> kRspQueryEtfFlowFields[] = {
    Text("exch_date", &RspQueryEtfFlow::exch_date),
    Text("b_etf_trade_type", &RspQueryEtfFlow::b_etf_trade_type),
    Text("acct_no", &RspQueryEtfFlow::acct_no),
    Text("etf_id", &RspQueryEtfFlow::etf_id),
    Text("acct_stock_no", &RspQueryEtfFlow::acct_stock_no),
    Text("deposit_unit", &RspQueryEtfFlow::deposit_unit),
    Text("prod_code1", &RspQueryEtfFlow::prod_code1),
    Text("weight1", &RspQueryEtfFlow::weight1),
    Text("prod_code2", &RspQueryEtfFlow::prod_code2),
    Text("weight2", &RspQueryEtfFlow::weight2),
    Text("prod_code3", &RspQueryEtfFlow::prod_code3),
    Text("weight3", &RspQueryEtfFlow::weight3),
    Text("prod_code4", &RspQueryEtfFlow::prod_code4),
    Text("weight4", &RspQueryEtfFlow::weight4),
    Text("prod_code5", &RspQueryEtfFlow::prod_code5),
    Text("weight5", &RspQueryEtfFlow::weight5),
    Text("total_weight", &RspQueryEtfFlow::total_weight),
    Text("total_volume", &RspQueryEtfFlow::total_volume),
    Text("b_real_exch_fare", &RspQueryEtfFlow::b_real_exch_fare),
    Text("m_real_exch_fare", &RspQueryEtfFlow::m_real_exch_fare),
    Text("real_case_bal", &RspQueryEtfFlow::real_case_bal),
    Text("local_serial_no", &RspQueryEtfFlow::local_serial_no),
    Text("b_serial_no", &RspQueryEtfFlow::b_serial_no),
    Text("trade_state", &RspQueryEtfFlow::trade_state),
    Table("htm_result", &RspQueryEtfFlow::htm_result),
};
inline constexpr RecordLayout<RspQueryEtfFlow> kRspQueryEtfFlow = Layout("RspQueryEtfFlow", kRspQueryEtfFlowFields);

// oper_flag: 0 the flow, 1 apply, 2 revoke an application.
struct ReqApplyChargeMargin {
    int oper_flag = 0;
    std::string local_serial_no;
    std::string acct_no;
    std::string offsetid;
    std::string quantity;
    std::string duedate;
    std::string charge_stat;
    std::string charge_cancel_stat;
    std::string b_offsetapplyno;
    std::string esti_amount;
    std::string e_exch_time_start;
    std::string e_exch_time_end;
    std::string charge_end_date_start;
    std::string charge_end_date_end;
    std::string offset_exch_type;
    std::string e_term_type;
    std::string c_term_type;
    std::string branch_id;
    std::string acct_type;
};
inline constexpr FieldDef<ReqApplyChargeMargin> kReqApplyChargeMarginFields[] = {
    Int("oper_flag", &ReqApplyChargeMargin::oper_flag),
    Text("local_serial_no", &ReqApplyChargeMargin::local_serial_no),
    Text("acct_no", &ReqApplyChargeMargin::acct_no),
    Text("offsetid", &ReqApplyChargeMargin::offsetid),
    Text("quantity", &ReqApplyChargeMargin::quantity),
    Text("duedate", &ReqApplyChargeMargin::duedate),
    Text("charge_stat", &ReqApplyChargeMargin::charge_stat),
    Text("charge_cancel_stat", &ReqApplyChargeMargin::charge_cancel_stat),
    Text("b_offsetapplyno", &ReqApplyChargeMargin::b_offsetapplyno),
    Text("esti_amount", &ReqApplyChargeMargin::esti_amount),
    Text("e_exch_time_start", &ReqApplyChargeMargin::e_exch_time_start),
    Text("e_exch_time_end", &ReqApplyChargeMargin::e_exch_time_end),
    Text("charge_end_date_start", &ReqApplyChargeMargin::charge_end_date_start),
    Text("charge_end_date_end", &ReqApplyChargeMargin::charge_end_date_end),
    Text("offset_exch_type", &ReqApplyChargeMargin::offset_exch_type),
    Text("e_term_type", &ReqApplyChargeMargin::e_term_type),
    Text("c_term_type", &ReqApplyChargeMargin::c_term_type),
    Text("branch_id", &ReqApplyChargeMargin::branch_id),
    Text("acct_type", &ReqApplyChargeMargin::acct_type),
};
inline constexpr RecordLayout<ReqApplyChargeMargin> kReqApplyChargeMargin = Layout("ReqApplyChargeMargin", kReqApplyChargeMarginFields);

struct RspApplyChargeMargin : RspHeader {
    int oper_flag = 0;
    HashtableMsg charge_resut;
};
inline constexpr FieldDef<RspApplyChargeMargin> kRspApplyChargeMarginFields[] = {
    Int("oper_flag", &RspApplyChargeMargin::oper_flag),
    Table("charge_resut", &RspApplyChargeMargin::charge_resut),
};
inline constexpr RecordLayout<RspApplyChargeMargin> kRspApplyChargeMargin = Layout("RspApplyChargeMargin", kRspApplyChargeMarginFields);

struct ReqOffsetProducts {
    int oper_flag = 0;
    std::string offset_id;
    std::string offset_name;
    std::string offset_prod_type;
    std::string offset_name_2;
    double price_mul = 0.0;
    double dis_rate = 0.0;
    double fund_mul = 0.0;
    double most_date = 0.0;
    std::string is_exch;
    std::string offset_prod_stat;
    std::string exch_date;
    std::string c_term_type;
    std::string c_teller_id;
    std::string c_date;
    std::string o_term_type;
    std::string o_teller_id;
    std::string o_date;
};
inline constexpr FieldDef<ReqOffsetProducts> kReqOffsetProductsFields[] = {
    Int("oper_flag", &ReqOffsetProducts::oper_flag),
    Text("offset_id", &ReqOffsetProducts::offset_id),
    Text("offset_name", &ReqOffsetProducts::offset_name),
    Text("offset_prod_type", &ReqOffsetProducts::offset_prod_type),
    Text("offset_name_2", &ReqOffsetProducts::offset_name_2),
    Num("price_mul", &ReqOffsetProducts::price_mul),
    Num("dis_rate", &ReqOffsetProducts::dis_rate),
    Num("fund_mul", &ReqOffsetProducts::fund_mul),
    Num("most_date", &ReqOffsetProducts::most_date),
    Text("is_exch", &ReqOffsetProducts::is_exch),
    Text("offset_prod_stat", &ReqOffsetProducts::offset_prod_stat),
    Text("exch_date", &ReqOffsetProducts::exch_date),
    Text("c_term_type", &ReqOffsetProducts::c_term_type),
    Text("c_teller_id", &ReqOffsetProducts::c_teller_id),
    Text("c_date", &ReqOffsetProducts::c_date),
    Text("o_term_type", &ReqOffsetProducts::o_term_type),
    Text("o_teller_id", &ReqOffsetProducts::o_teller_id),
    Text("o_date", &ReqOffsetProducts::o_date),
};
inline constexpr RecordLayout<ReqOffsetProducts> kReqOffsetProducts = Layout("ReqOffsetProducts", kReqOffsetProductsFields);

struct RspOffsetProducts : RspHeader {
    int oper_flag = 0;
    HashtableMsg offset_prod_resut;
};
inline constexpr FieldDef<RspOffsetProducts> kRspOffsetProductsFields[] = {
    Int("oper_flag", &RspOffsetProducts::oper_flag),
    Table("offset_prod_resut", &RspOffsetProducts::offset_prod_resut),
};
inline constexpr RecordLayout<RspOffsetProducts> kRspOffsetProducts = Layout("RspOffsetProducts", kRspOffsetProductsFields);

// oper_flag: 0 the cancellation flow, 2 cancel a charge.
struct ReqCancelChargeMargin {
    int oper_flag = 0;
    std::string acct_no;
    std::string offsetid;
    std::string b_offsetapplyno;
    std::string e_exch_time_start;
    std::string e_exch_time_end;
    std::string charge_end_date_start;
    std::string charge_end_date_end;
    std::string e_term_type;
    std::string c_term_type;
    std::string exch_date_start;
    std::string exch_date_end;
};
inline constexpr FieldDef<ReqCancelChargeMargin> kReqCancelChargeMarginFields[] = {
    Int("oper_flag", &ReqCancelChargeMargin::oper_flag),
    Text("acct_no", &ReqCancelChargeMargin::acct_no),
    Text("offsetid", &ReqCancelChargeMargin::offsetid),
    Text("b_offsetapplyno", &ReqCancelChargeMargin::b_offsetapplyno),
    Text("e_exch_time_start", &ReqCancelChargeMargin::e_exch_time_start),
    Text("e_exch_time_end", &ReqCancelChargeMargin::e_exch_time_end),
    Text("charge_end_date_start", &ReqCancelChargeMargin::charge_end_date_start),
    Text("charge_end_date_end", &ReqCancelChargeMargin::charge_end_date_end),
    Text("e_term_type", &ReqCancelChargeMargin::e_term_type),
    Text("c_term_type", &ReqCancelChargeMargin::c_term_type),
    Text("exch_date_start", &ReqCancelChargeMargin::exch_date_start),
    Text("exch_date_end", &ReqCancelChargeMargin::exch_date_end),
};
inline constexpr RecordLayout<ReqCancelChargeMargin> kReqCancelChargeMargin = Layout("ReqCancelChargeMargin", kReqCancelChargeMarginFields);

struct RspCancelChargeMargin : RspHeader {
    int oper_flag = 0;
    std::string offsetapplyno;
    std::string appdate;
    std::string apptime;
    std::string offsetid;
    std::string offsetname;
    std::string quantity;
    std::string duedate;
    std::string submitdate;
    std::string state;
    std::string exch_date;
    HashtableMsg charge_cancel_resut;
};
inline constexpr FieldDef<RspCancelChargeMargin> kRspCancelChargeMarginFields[] = {
    Int("oper_flag", &RspCancelChargeMargin::oper_flag),
    Text("offsetapplyno", &RspCancelChargeMargin::offsetapplyno),
    Text("appdate", &RspCancelChargeMargin::appdate),
    Text("apptime", &RspCancelChargeMargin::apptime),
    Text("offsetid", &RspCancelChargeMargin::offsetid),
    Text("offsetname", &RspCancelChargeMargin::offsetname),
    Text("quantity", &RspCancelChargeMargin::quantity),
    Text("duedate", &RspCancelChargeMargin::duedate),
    Text("submitdate", &RspCancelChargeMargin::submitdate),
    Text("state", &RspCancelChargeMargin::state),
    Text("exch_date", &RspCancelChargeMargin::exch_date),
    Table("charge_cancel_resut", &RspCancelChargeMargin::charge_cancel_resut),
};
inline constexpr RecordLayout<RspCancelChargeMargin> kRspCancelChargeMargin = Layout("RspCancelChargeMargin", kRspCancelChargeMarginFields);

namespace tx {
inline constexpr Transaction<ReqQueryEtfFunds, RspQueryEtfFunds> QueryEtfFunds{"4510", "CTradeHandler::QueryEtfFunds", &kReqQueryEtfFunds, &kRspQueryEtfFunds};
inline constexpr Transaction<ReqBindEtfFund, RspBindEtfFund> BindEtfFund{"4530", "CTradeHandler::BindEtfFund", &kReqBindEtfFund, &kRspBindEtfFund};
inline constexpr Transaction<ReqEtfPurchase, RspEtfPurchase> EtfSubscribe{"4551", "CTradeHandler::EtfSubscribe", &kReqEtfPurchase, &kRspEtfPurchase};
inline constexpr Transaction<ReqEtfPurchase, RspEtfPurchase> EtfPurchase{"4551", "CTradeHandler::EtfPurchase", &kReqEtfPurchase, &kRspEtfPurchase};
inline constexpr Transaction<ReqEtfRedeem, RspEtfPurchase> EtfRedeem{"4552", "CTradeHandler::EtfRedeem", &kReqEtfRedeem, &kRspEtfPurchase};
inline constexpr Transaction<ReqQueryEtfFlow, RspQueryEtfFlow> QueryEtfFlow{"4553", "CTradeHandler::QueryEtfFlow", &kReqQueryEtfFlow, &kRspQueryEtfFlow};
inline constexpr Transaction<ReqApplyChargeMargin, RspApplyChargeMargin> ApplyChargeMargin{"4610", "CTradeHandler::ApplyChargeMargin", &kReqApplyChargeMargin, &kRspApplyChargeMargin};
inline constexpr Transaction<ReqOffsetProducts, RspOffsetProducts> QueryOffsetProducts{"4611", "CTradeHandler::QueryOffsetProducts", &kReqOffsetProducts, &kRspOffsetProducts};
inline constexpr Transaction<ReqCancelChargeMargin, RspCancelChargeMargin> CancelChargeMargin{"4612", "CTradeHandler::CancelChargeMargin", &kReqCancelChargeMargin, &kRspCancelChargeMargin};
}  // namespace tx

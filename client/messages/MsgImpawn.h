#pragma once
// Pledge messages: records, their layouts and
// the transactions that carry them.
// Members bear the names of their wire keys; the layouts list the keys in
// record order.
#include "client/messages/Common.h"

// Query conditions; an empty text is no condition. Dates are YYYYMMDD.
struct ReqQueryImpawnFlow {
    int oper_flag = 0;
    std::string impawn_no;
    std::string local_impawn_no;
    std::string impawn_stat;
    std::string check_stat;
    std::string start_date;
    std::string end_date;
    std::string in_cust_id;
    std::string out_cust_id;
};
inline constexpr FieldDef<ReqQueryImpawnFlow> kReqQueryImpawnFlowFields[] = {
    Int("oper_flag", &ReqQueryImpawnFlow::oper_flag),
    Text("impawn_no", &ReqQueryImpawnFlow::impawn_no),
    Text("local_impawn_no", &ReqQueryImpawnFlow::local_impawn_no),
    Text("impawn_stat", &ReqQueryImpawnFlow::impawn_stat),
    Text("check_stat", &ReqQueryImpawnFlow::check_stat),
    Text("start_date", &ReqQueryImpawnFlow::start_date),
    Text("end_date", &ReqQueryImpawnFlow::end_date),
    Text("in_cust_id", &ReqQueryImpawnFlow::in_cust_id),
    Text("out_cust_id", &ReqQueryImpawnFlow::out_cust_id),
};
inline constexpr RecordLayout<ReqQueryImpawnFlow> kReqQueryImpawnFlow = Layout("ReqQueryImpawnFlow", kReqQueryImpawnFlowFields);

// The answer of 5034 and 5104.
struct RspImpawnFlowDetail : RspHeader {
    int oper_flag = 0;
    HashtableMsg htm_impawn_flow_detail;
};
inline constexpr FieldDef<RspImpawnFlowDetail> kRspImpawnFlowDetailFields[] = {
    Int("oper_flag", &RspImpawnFlowDetail::oper_flag),
    Table("htm_impawn_flow_detail", &RspImpawnFlowDetail::htm_impawn_flow_detail),
};
inline constexpr RecordLayout<RspImpawnFlowDetail> kRspImpawnFlowDetail = Layout("RspImpawnFlowDetail", kRspImpawnFlowDetailFields);

// oper_flag: 1 details of one application, 2 add, 3 modify, 4 delete, 5 apply,
// 6 revoke, 7 cancel, 8 check passed, 9 check failed.
struct ReqQueryImpawnDetail {
    int oper_flag = 0;
    std::string local_impawn_no;
    std::string impawn_no;
    std::string impawn_flag;
    std::string out_cust_id;
    std::string in_cust_id;
    std::string contact_no;
    std::string loan_no;
    double loan_bal = 0.0;
    std::string due_date;
    std::string impawn_stat;
    int count = 0;
    std::string stor_id;
    std::string variety_id;
    int impawn_std_amt = 0;
    std::string check_stat;
    std::string o_term_type;
    std::string o_teller_id;
    std::string o_date;
    std::string c_term_type;
    std::string c_teller_id;
    std::string c_date;
    std::string start_date;
    std::string out_member_id;
    std::string in_member_id;
    std::string days_count;
    std::string acct_no;
    ArrayListMsg alm_impawn_flow_detail;
};
inline constexpr FieldDef<ReqQueryImpawnDetail> kReqQueryImpawnDetailFields[] = {
    Int("oper_flag", &ReqQueryImpawnDetail::oper_flag),
    Text("local_impawn_no", &ReqQueryImpawnDetail::local_impawn_no),
    Text("impawn_no", &ReqQueryImpawnDetail::impawn_no),
    Text("impawn_flag", &ReqQueryImpawnDetail::impawn_flag),
    Text("out_cust_id", &ReqQueryImpawnDetail::out_cust_id),
    Text("in_cust_id", &ReqQueryImpawnDetail::in_cust_id),
    Text("contact_no", &ReqQueryImpawnDetail::contact_no),
    Text("loan_no", &ReqQueryImpawnDetail::loan_no),
    Num("loan_bal", &ReqQueryImpawnDetail::loan_bal),
    Text("due_date", &ReqQueryImpawnDetail::due_date),
    Text("impawn_stat", &ReqQueryImpawnDetail::impawn_stat),
    Int("count", &ReqQueryImpawnDetail::count),
    Text("stor_id", &ReqQueryImpawnDetail::stor_id),
    Text("variety_id", &ReqQueryImpawnDetail::variety_id),
    Int("impawn_std_amt", &ReqQueryImpawnDetail::impawn_std_amt),
    Text("check_stat", &ReqQueryImpawnDetail::check_stat),
    Text("o_term_type", &ReqQueryImpawnDetail::o_term_type),
    Text("o_teller_id", &ReqQueryImpawnDetail::o_teller_id),
    Text("o_date", &ReqQueryImpawnDetail::o_date),
    Text("c_term_type", &ReqQueryImpawnDetail::c_term_type),
    Text("c_teller_id", &ReqQueryImpawnDetail::c_teller_id),
    Text("c_date", &ReqQueryImpawnDetail::c_date),
    Text("start_date", &ReqQueryImpawnDetail::start_date),
    Text("out_member_id", &ReqQueryImpawnDetail::out_member_id),
    Text("in_member_id", &ReqQueryImpawnDetail::in_member_id),
    Text("days_count", &ReqQueryImpawnDetail::days_count),
    Text("acct_no", &ReqQueryImpawnDetail::acct_no),
    List("alm_impawn_flow_detail", &ReqQueryImpawnDetail::alm_impawn_flow_detail),
};
inline constexpr RecordLayout<ReqQueryImpawnDetail> kReqQueryImpawnDetail = Layout("ReqQueryImpawnDetail", kReqQueryImpawnDetailFields);

struct RspQueryImpawnDetail : RspHeader {
    int oper_flag = 0;
    HashtableMsg htm_impawn_flow_detail;
};
inline constexpr FieldDef<RspQueryImpawnDetail> kRspQueryImpawnDetailFields[] = {
    Int("oper_flag", &RspQueryImpawnDetail::oper_flag),
    Table("htm_impawn_flow_detail", &RspQueryImpawnDetail::htm_impawn_flow_detail),
};
inline constexpr RecordLayout<RspQueryImpawnDetail> kRspQueryImpawnDetail = Layout("RspQueryImpawnDetail", kRspQueryImpawnDetailFields);

struct ReqQueryCancelableImpawns {
    int oper_flag = 0;
    std::string impawn_no;
    std::string local_impawn_no;
    std::string start_date;
    std::string end_date;
    std::string in_cust_id;
    std::string out_cust_id;
};
inline constexpr FieldDef<ReqQueryCancelableImpawns> kReqQueryCancelableImpawnsFields[] = {
    Int("oper_flag", &ReqQueryCancelableImpawns::oper_flag),
    Text("impawn_no", &ReqQueryCancelableImpawns::impawn_no),
    Text("local_impawn_no", &ReqQueryCancelableImpawns::local_impawn_no),
    Text("start_date", &ReqQueryCancelableImpawns::start_date),
    Text("end_date", &ReqQueryCancelableImpawns::end_date),
    Text("in_cust_id", &ReqQueryCancelableImpawns::in_cust_id),
    Text("out_cust_id", &ReqQueryCancelableImpawns::out_cust_id),
};
inline constexpr RecordLayout<ReqQueryCancelableImpawns> kReqQueryCancelableImpawns = Layout("ReqQueryCancelableImpawns", kReqQueryCancelableImpawnsFields);

struct ReqQueryImpawnCancelDetail {
    int oper_flag = 0;
    std::string impawn_check_no;
    std::string impawn_flag;
    std::string c_local_impawn_no;
    std::string c_impawn_no;
    std::string c_impawn_stat;
    std::string check_stat;
    std::string start_date;
    std::string end_date;
    std::string in_cust_id;
    std::string out_cust_id;
};
inline constexpr FieldDef<ReqQueryImpawnCancelDetail> kReqQueryImpawnCancelDetailFields[] = {
    Int("oper_flag", &ReqQueryImpawnCancelDetail::oper_flag),
    Text("impawn_check_no", &ReqQueryImpawnCancelDetail::impawn_check_no),
    Text("impawn_flag", &ReqQueryImpawnCancelDetail::impawn_flag),
    Text("c_local_impawn_no", &ReqQueryImpawnCancelDetail::c_local_impawn_no),
    Text("c_impawn_no", &ReqQueryImpawnCancelDetail::c_impawn_no),
    Text("c_impawn_stat", &ReqQueryImpawnCancelDetail::c_impawn_stat),
    Text("check_stat", &ReqQueryImpawnCancelDetail::check_stat),
    Text("start_date", &ReqQueryImpawnCancelDetail::start_date),
    Text("end_date", &ReqQueryImpawnCancelDetail::end_date),
    Text("in_cust_id", &ReqQueryImpawnCancelDetail::in_cust_id),
    Text("out_cust_id", &ReqQueryImpawnCancelDetail::out_cust_id),
};
inline constexpr RecordLayout<ReqQueryImpawnCancelDetail> kReqQueryImpawnCancelDetail = Layout("ReqQueryImpawnCancelDetail", kReqQueryImpawnCancelDetailFields);

struct RspQueryImpawnCancelDetail : RspHeader {
    int oper_flag = 0;
    HashtableMsg htm_impawn_flow_detail_cancel;
};
inline constexpr FieldDef<RspQueryImpawnCancelDetail> kRspQueryImpawnCancelDetailFields[] = {
    Int("oper_flag", &RspQueryImpawnCancelDetail::oper_flag),
    Table("htm_impawn_flow_detail_cancel", &RspQueryImpawnCancelDetail::htm_impawn_flow_detail_cancel),
};
inline constexpr RecordLayout<RspQueryImpawnCancelDetail> kRspQueryImpawnCancelDetail = Layout("RspQueryImpawnCancelDetail", kRspQueryImpawnCancelDetailFields);

// oper_flag: 1 details still modifiable, 2 add, 3 modify, 4 delete, 5 apply,
// 8 details that can be cancelled, 9 revoke at the exchange.
struct ReqCancelImpawn {
    int oper_flag = 0;
    std::string c_local_impawn_no;
    std::string c_impawn_no;
    std::string impawn_check_no;
    std::string impawn_flag;
    std::string out_cust_id;
    std::string in_cust_id;
    std::string out_member_id;
    std::string in_member_id;
    std::string acct_no;
    std::string c_impawn_stat;
    int count = 0;
    std::string stor_id;
    std::string variety_id;
    int c_impawn_amt = 0;
    std::string check_stat;
    std::string o_term_type;
    std::string o_teller_id;
    std::string o_date;
    std::string c_term_type;
    std::string c_teller_id;
    std::string c_date;
    ArrayListMsg alm_impawn_flow_detail_cancel;
};
inline constexpr FieldDef<ReqCancelImpawn> kReqCancelImpawnFields[] = {
    Int("oper_flag", &ReqCancelImpawn::oper_flag),
    Text("c_local_impawn_no", &ReqCancelImpawn::c_local_impawn_no),
    Text("c_impawn_no", &ReqCancelImpawn::c_impawn_no),
    Text("impawn_check_no", &ReqCancelImpawn::impawn_check_no),
    Text("impawn_flag", &ReqCancelImpawn::impawn_flag),
    Text("out_cust_id", &ReqCancelImpawn::out_cust_id),
    Text("in_cust_id", &ReqCancelImpawn::in_cust_id),
    Text("out_member_id", &ReqCancelImpawn::out_member_id),
    Text("in_member_id", &ReqCancelImpawn::in_member_id),
    Text("acct_no", &ReqCancelImpawn::acct_no),
    Text("c_impawn_stat", &ReqCancelImpawn::c_impawn_stat),
    Int("count", &ReqCancelImpawn::count),
    Text("stor_id", &ReqCancelImpawn::stor_id),
    Text("variety_id", &ReqCancelImpawn::variety_id),
    Int("c_impawn_amt", &ReqCancelImpawn::c_impawn_amt),
    Text("check_stat", &ReqCancelImpawn::check_stat),
    Text("o_term_type", &ReqCancelImpawn::o_term_type),
    Text("o_teller_id", &ReqCancelImpawn::o_teller_id),
    Text("o_date", &ReqCancelImpawn::o_date),
    Text("c_term_type", &ReqCancelImpawn::c_term_type),
    Text("c_teller_id", &ReqCancelImpawn::c_teller_id),
    Text("c_date", &ReqCancelImpawn::c_date),
    List("alm_impawn_flow_detail_cancel", &ReqCancelImpawn::alm_impawn_flow_detail_cancel),
};
inline constexpr RecordLayout<ReqCancelImpawn> kReqCancelImpawn = Layout("ReqCancelImpawn", kReqCancelImpawnFields);

struct RspCancelImpawn : RspHeader {
    int oper_flag = 0;
    HashtableMsg htm_impawn_flow_detail_cancel;
    ArrayListMsg alm_impawn_flow_detail_can_cancel;
};
inline constexpr FieldDef<RspCancelImpawn> kRspCancelImpawnFields[] = {
    Int("oper_flag", &RspCancelImpawn::oper_flag),
    Table("htm_impawn_flow_detail_cancel", &RspCancelImpawn::htm_impawn_flow_detail_cancel),
    List("alm_impawn_flow_detail_can_cancel", &RspCancelImpawn::alm_impawn_flow_detail_can_cancel),
};
inline constexpr RecordLayout<RspCancelImpawn> kRspCancelImpawn = Layout("RspCancelImpawn", kRspCancelImpawnFields);

namespace tx {
inline constexpr Transaction<ReqQueryImpawnFlow, RspImpawnFlowDetail> QueryImpawnFlow{"5034", "CTradeHandler::QueryImpawnFlow", &kReqQueryImpawnFlow, &kRspImpawnFlowDetail};
inline constexpr Transaction<ReqQueryImpawnDetail, RspQueryImpawnDetail> QueryImpawnDetail{"5035", "CTradeHandler::QueryImpawnDetail", &kReqQueryImpawnDetail, &kRspQueryImpawnDetail};
inline constexpr Transaction<ReqQueryCancelableImpawns, RspImpawnFlowDetail> QueryCancelableImpawns{"5104", "CTradeHandler::QueryCancelableImpawns", &kReqQueryCancelableImpawns, &kRspImpawnFlowDetail};
inline constexpr Transaction<ReqQueryImpawnCancelDetail, RspQueryImpawnCancelDetail> QueryImpawnCancelDetail{"5105", "CTradeHandler::QueryImpawnCancelDetail", &kReqQueryImpawnCancelDetail, &kRspQueryImpawnCancelDetail};
inline constexpr Transaction<ReqCancelImpawn, RspCancelImpawn> CancelImpawn{"5106", "CTradeHandler::CancelImpawn", &kReqCancelImpawn, &kRspCancelImpawn};
}  // namespace tx

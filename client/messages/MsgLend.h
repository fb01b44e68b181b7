#pragma once
// Gold lending messages: records, their layouts and
// the transactions that carry them.
// Members bear the names of their wire keys; the layouts list the keys in
// record order.
#include "client/messages/Common.h"

// out_ keys name the lending side, in_ keys the borrowing side.
struct ReqQueryLendTransferFlow {
    int oper_flag = 0;
    std::string lend_type;
    std::string lend_no;
    std::string local_lend_no;
    std::string lend_stat;
    std::string start_date;
    std::string end_date;
    std::string in_cust_id;
    std::string out_cust_id;
};
inline constexpr FieldDef<ReqQueryLendTransferFlow> kReqQueryLendTransferFlowFields[] = {
    Int("oper_flag", &ReqQueryLendTransferFlow::oper_flag),
    Text("lend_type", &ReqQueryLendTransferFlow::lend_type),
    Text("lend_no", &ReqQueryLendTransferFlow::lend_no),
    Text("local_lend_no", &ReqQueryLendTransferFlow::local_lend_no),
    Text("lend_stat", &ReqQueryLendTransferFlow::lend_stat),
    Text("start_date", &ReqQueryLendTransferFlow::start_date),
    Text("end_date", &ReqQueryLendTransferFlow::end_date),
    Text("in_cust_id", &ReqQueryLendTransferFlow::in_cust_id),
    Text("out_cust_id", &ReqQueryLendTransferFlow::out_cust_id),
};
inline constexpr RecordLayout<ReqQueryLendTransferFlow> kReqQueryLendTransferFlow = Layout("ReqQueryLendTransferFlow", kReqQueryLendTransferFlowFields);

// The answer of 5036, 5037 and 5107.
struct RspLendFlowDetail : RspHeader {
    int oper_flag = 0;
    HashtableMsg htm_lend_flow_detail;
};
inline constexpr FieldDef<RspLendFlowDetail> kRspLendFlowDetailFields[] = {
    Int("oper_flag", &RspLendFlowDetail::oper_flag),
    Table("htm_lend_flow_detail", &RspLendFlowDetail::htm_lend_flow_detail),
};
inline constexpr RecordLayout<RspLendFlowDetail> kRspLendFlowDetail = Layout("RspLendFlowDetail", kRspLendFlowDetailFields);

// oper_flag: 1 details of one application, 2 add, 3 modify, 4 delete, 5 apply,
// 6 revoke, 7 report a breach, 8 check passed, 9 check failed, 10 varieties
// that can be taken out. lend_bal is a text, unlike the pledge loan_bal.
struct ReqQueryLendTransferDetail {
    int oper_flag = 0;
    std::string local_lend_no;
    std::string lend_no;
    std::string lend_type;
    std::string lend_flag;
    std::string out_cust_id;
    std::string in_cust_id;
    std::string contact_no;
    std::string due_date;
    std::string lend_stat;
    int count = 0;
    std::string stor_id;
    std::string variety_id;
    int lend_std_amt = 0;
    std::string lend_bal;
    std::string check_stat;
    std::string o_term_type;
    std::string o_teller_id;
    std::string o_date;
    std::string c_term_type;
    std::string c_teller_id;
    std::string c_date;
    std::string lend_rate;
    int days = 0;
    std::string start_date;
    std::string notional_principal;
    std::string out_member_id;
    std::string in_member_id;
    std::string acct_no;
    ArrayListMsg alm_lend_flow_detail;
};
inline constexpr FieldDef<ReqQueryLendTransferDetail> kReqQueryLendTransferDetailFields[] = {
    Int("oper_flag", &ReqQueryLendTransferDetail::oper_flag),
    Text("local_lend_no", &ReqQueryLendTransferDetail::local_lend_no),
    Text("lend_no", &ReqQueryLendTransferDetail::lend_no),
    Text("lend_type", &ReqQueryLendTransferDetail::lend_type),
    Text("lend_flag", &ReqQueryLendTransferDetail::lend_flag),
    Text("out_cust_id", &ReqQueryLendTransferDetail::out_cust_id),
    Text("in_cust_id", &ReqQueryLendTransferDetail::in_cust_id),
    Text("contact_no", &ReqQueryLendTransferDetail::contact_no),
    Text("due_date", &ReqQueryLendTransferDetail::due_date),
    Text("lend_stat", &ReqQueryLendTransferDetail::lend_stat),
    Int("count", &ReqQueryLendTransferDetail::count),
    Text("stor_id", &ReqQueryLendTransferDetail::stor_id),
    Text("variety_id", &ReqQueryLendTransferDetail::variety_id),
    Int("lend_std_amt", &ReqQueryLendTransferDetail::lend_std_amt),
    Text("lend_bal", &ReqQueryLendTransferDetail::lend_bal),
    Text("check_stat", &ReqQueryLendTransferDetail::check_stat),
    Text("o_term_type", &ReqQueryLendTransferDetail::o_term_type),
    Text("o_teller_id", &ReqQueryLendTransferDetail::o_teller_id),
    Text("o_date", &ReqQueryLendTransferDetail::o_date),
    Text("c_term_type", &ReqQueryLendTransferDetail::c_term_type),
    Text("c_teller_id", &ReqQueryLendTransferDetail::c_teller_id),
    Text("c_date", &ReqQueryLendTransferDetail::c_date),
    Text("lend_rate", &ReqQueryLendTransferDetail::lend_rate),
    Int("days", &ReqQueryLendTransferDetail::days),
    Text("start_date", &ReqQueryLendTransferDetail::start_date),
    Text("notional_principal", &ReqQueryLendTransferDetail::notional_principal),
    Text("out_member_id", &ReqQueryLendTransferDetail::out_member_id),
    Text("in_member_id", &ReqQueryLendTransferDetail::in_member_id),
    Text("acct_no", &ReqQueryLendTransferDetail::acct_no),
    List("alm_lend_flow_detail", &ReqQueryLendTransferDetail::alm_lend_flow_detail),
};
inline constexpr RecordLayout<ReqQueryLendTransferDetail> kReqQueryLendTransferDetail = Layout("ReqQueryLendTransferDetail", kReqQueryLendTransferDetailFields);

// oper_flag: 1 lendings that can be returned, 2 that can be taken out.
struct ReqQueryReturnableLends {
    int oper_flag = 0;
    std::string lend_type;
    std::string lend_no;
    std::string local_lend_no;
    std::string start_date;
    std::string end_date;
    std::string in_cust_id;
    std::string out_cust_id;
};
inline constexpr FieldDef<ReqQueryReturnableLends> kReqQueryReturnableLendsFields[] = {
    Int("oper_flag", &ReqQueryReturnableLends::oper_flag),
    Text("lend_type", &ReqQueryReturnableLends::lend_type),
    Text("lend_no", &ReqQueryReturnableLends::lend_no),
    Text("local_lend_no", &ReqQueryReturnableLends::local_lend_no),
    Text("start_date", &ReqQueryReturnableLends::start_date),
    Text("end_date", &ReqQueryReturnableLends::end_date),
    Text("in_cust_id", &ReqQueryReturnableLends::in_cust_id),
    Text("out_cust_id", &ReqQueryReturnableLends::out_cust_id),
};
inline constexpr RecordLayout<ReqQueryReturnableLends> kReqQueryReturnableLends = Layout("ReqQueryReturnableLends", kReqQueryReturnableLendsFields);

// In the return messages out_ is the returning side, in_ the receiving side.
struct ReqQueryLendReturnDetail {
    int oper_flag = 0;
    std::string lend_check_no;
    std::string c_local_lend_no;
    std::string c_lend_stat;
    std::string check_stat;
    std::string start_date;
    std::string end_date;
    std::string in_cust_id;
    std::string out_cust_id;
};
inline constexpr FieldDef<ReqQueryLendReturnDetail> kReqQueryLendReturnDetailFields[] = {
    Int("oper_flag", &ReqQueryLendReturnDetail::oper_flag),
    Text("lend_check_no", &ReqQueryLendReturnDetail::lend_check_no),
    Text("c_local_lend_no", &ReqQueryLendReturnDetail::c_local_lend_no),
    Text("c_lend_stat", &ReqQueryLendReturnDetail::c_lend_stat),
    Text("check_stat", &ReqQueryLendReturnDetail::check_stat),
    Text("start_date", &ReqQueryLendReturnDetail::start_date),
    Text("end_date", &ReqQueryLendReturnDetail::end_date),
    Text("in_cust_id", &ReqQueryLendReturnDetail::in_cust_id),
    Text("out_cust_id", &ReqQueryLendReturnDetail::out_cust_id),
};
inline constexpr RecordLayout<ReqQueryLendReturnDetail> kReqQueryLendReturnDetail = Layout("ReqQueryLendReturnDetail", kReqQueryLendReturnDetailFields);

struct RspQueryLendReturnDetail : RspHeader {
    int oper_flag = 0;
    HashtableMsg htm_lend_flow_detail_cancel;
};
inline constexpr FieldDef<RspQueryLendReturnDetail> kRspQueryLendReturnDetailFields[] = {
    Int("oper_flag", &RspQueryLendReturnDetail::oper_flag),
    Table("htm_lend_flow_detail_cancel", &RspQueryLendReturnDetail::htm_lend_flow_detail_cancel),
};
inline constexpr RecordLayout<RspQueryLendReturnDetail> kRspQueryLendReturnDetail = Layout("RspQueryLendReturnDetail", kRspQueryLendReturnDetailFields);

// oper_flag: 1 details of a return, 2 add, 3 modify, 4 delete, 5 apply,
// 6 revoke at the exchange, 9 varieties of a return that can be revoked.
struct ReqReturnLend {
    int oper_flag = 0;
    std::string c_local_lend_no;
    std::string c_lend_no;
    std::string lend_check_no;
    std::string lend_type;
    std::string lend_flag;
    std::string out_cust_id;
    std::string in_cust_id;
    std::string c_lend_stat;
    int count = 0;
    std::string stor_id;
    std::string variety_id;
    int c_lend_amt = 0;
    std::string check_stat;
    std::string o_term_type;
    std::string o_teller_id;
    std::string o_date;
    std::string c_term_type;
    std::string c_teller_id;
    std::string c_date;
    std::string out_member_id;
    std::string in_member_id;
    std::string acct_no;
    std::string interest;
    ArrayListMsg alm_lend_flow_detail_cancel;
};
inline constexpr FieldDef<ReqReturnLend> kReqReturnLendFields[] = {
    Int("oper_flag", &ReqReturnLend::oper_flag),
    Text("c_local_lend_no", &ReqReturnLend::c_local_lend_no),
    Text("c_lend_no", &ReqReturnLend::c_lend_no),
    Text("lend_check_no", &ReqReturnLend::lend_check_no),
    Text("lend_type", &ReqReturnLend::lend_type),
    Text("lend_flag", &ReqReturnLend::lend_flag),
    Text("out_cust_id", &ReqReturnLend::out_cust_id),
    Text("in_cust_id", &ReqReturnLend::in_cust_id),
    Text("c_lend_stat", &ReqReturnLend::c_lend_stat),
    Int("count", &ReqReturnLend::count),
    Text("stor_id", &ReqReturnLend::stor_id),
    Text("variety_id", &ReqReturnLend::variety_id),
    Int("c_lend_amt", &ReqReturnLend::c_lend_amt),
    Text("check_stat", &ReqReturnLend::check_stat),
    Text("o_term_type", &ReqReturnLend::o_term_type),
    Text("o_teller_id", &ReqReturnLend::o_teller_id),
    Text("o_date", &ReqReturnLend::o_date),
    Text("c_term_type", &ReqReturnLend::c_term_type),
    Text("c_teller_id", &ReqReturnLend::c_teller_id),
    Text("c_date", &ReqReturnLend::c_date),
    Text("out_member_id", &ReqReturnLend::out_member_id),
    Text("in_member_id", &ReqReturnLend::in_member_id),
    Text("acct_no", &ReqReturnLend::acct_no),
    Text("interest", &ReqReturnLend::interest),
    List("alm_lend_flow_detail_cancel", &ReqReturnLend::alm_lend_flow_detail_cancel),
};
inline constexpr RecordLayout<ReqReturnLend> kReqReturnLend = Layout("ReqReturnLend", kReqReturnLendFields);

struct RspReturnLend : RspHeader {
    int oper_flag = 0;
    HashtableMsg htm_lend_flow_detail_cancel;
    ArrayListMsg alm_lend_flow_detail_can_cancel;
};
inline constexpr FieldDef<RspReturnLend> kRspReturnLendFields[] = {
    Int("oper_flag", &RspReturnLend::oper_flag),
    Table("htm_lend_flow_detail_cancel", &RspReturnLend::htm_lend_flow_detail_cancel),
    List("alm_lend_flow_detail_can_cancel", &RspReturnLend::alm_lend_flow_detail_can_cancel),
};
inline constexpr RecordLayout<RspReturnLend> kRspReturnLend = Layout("RspReturnLend", kRspReturnLendFields);

namespace tx {
inline constexpr Transaction<ReqQueryLendTransferFlow, RspLendFlowDetail> QueryLendTransferFlow{"5036", "CTradeHandler::QueryLendTransferFlow", &kReqQueryLendTransferFlow, &kRspLendFlowDetail};
inline constexpr Transaction<ReqQueryLendTransferDetail, RspLendFlowDetail> QueryLendTransferDetail{"5037", "CTradeHandler::QueryLendTransferDetail", &kReqQueryLendTransferDetail, &kRspLendFlowDetail};
inline constexpr Transaction<ReqQueryReturnableLends, RspLendFlowDetail> QueryReturnableLends{"5107", "CTradeHandler::QueryReturnableLends", &kReqQueryReturnableLends, &kRspLendFlowDetail};
inline constexpr Transaction<ReqQueryLendReturnDetail, RspQueryLendReturnDetail> QueryLendReturnDetail{"5108", "CTradeHandler::QueryLendReturnDetail", &kReqQueryLendReturnDetail, &kRspQueryLendReturnDetail};
inline constexpr Transaction<ReqReturnLend, RspReturnLend> ReturnLend{"5109", "CTradeHandler::ReturnLend", &kReqReturnLend, &kRspReturnLend};
}  // namespace tx

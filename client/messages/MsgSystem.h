#pragma once
// System parameter, risk, server time and take password messages: records, their layouts and
// the transactions that carry them.
// Members bear the names of their wire keys; the layouts list the keys in
// record order.
#include "client/messages/Common.h"

struct ReqQuerySystemParams {
    int oper_flag = 0;
    std::string para_id;
    std::string para_type;
    std::string para_desc;
    std::string para_value;
};
inline constexpr FieldDef<ReqQuerySystemParams> kReqQuerySystemParamsFields[] = {
    Int("oper_flag", &ReqQuerySystemParams::oper_flag),
    Text("para_id", &ReqQuerySystemParams::para_id),
    Text("para_type", &ReqQuerySystemParams::para_type),
    Text("para_desc", &ReqQuerySystemParams::para_desc),
    Text("para_value", &ReqQuerySystemParams::para_value),
};
inline constexpr RecordLayout<ReqQuerySystemParams> kReqQuerySystemParams = Layout("ReqQuerySystemParams", kReqQuerySystemParamsFields);

struct RspQueryRiskDegree : RspHeader {
    int oper_flag = 0;
    std::string risk_degree1;
    std::string risk_degree2;
    std::string risk_grade;
};
void FinishRiskDegree(RspQueryRiskDegree& record);
inline constexpr FieldDef<RspQueryRiskDegree> kRspQueryRiskDegreeFields[] = {
    Int("oper_flag", &RspQueryRiskDegree::oper_flag),
    Text("risk_degree1", &RspQueryRiskDegree::risk_degree1),
    Text("risk_degree2", &RspQueryRiskDegree::risk_degree2),
    Text("risk_grade", &RspQueryRiskDegree::risk_grade),
};
inline constexpr RecordLayout<RspQueryRiskDegree> kRspQueryRiskDegree = Layout("RspQueryRiskDegree", kRspQueryRiskDegreeFields, nullptr, &FinishRiskDegree);

struct RspQueryRiskNotices : RspHeader {
    int oper_flag = 0;
    ArrayListMsg alm_result;
};
inline constexpr FieldDef<RspQueryRiskNotices> kRspQueryRiskNoticesFields[] = {
    Int("oper_flag", &RspQueryRiskNotices::oper_flag),
    List("alm_result", &RspQueryRiskNotices::alm_result),
};
inline constexpr RecordLayout<RspQueryRiskNotices> kRspQueryRiskNotices = Layout("RspQueryRiskNotices", kRspQueryRiskNoticesFields);

struct ReqResetTakePassword {
    int oper_flag = 0;
    std::string sheet_no;
    std::string acct_no;
    std::string old_pwd;
    std::string new_take_pwd;
};
inline constexpr FieldDef<ReqResetTakePassword> kReqResetTakePasswordFields[] = {
    Int("oper_flag", &ReqResetTakePassword::oper_flag),
    Text("sheet_no", &ReqResetTakePassword::sheet_no),
    Text("acct_no", &ReqResetTakePassword::acct_no),
    Text("old_pwd", &ReqResetTakePassword::old_pwd),
    Text("new_take_pwd", &ReqResetTakePassword::new_take_pwd),
};
inline constexpr RecordLayout<ReqResetTakePassword> kReqResetTakePassword = Layout("ReqResetTakePassword", kReqResetTakePasswordFields);

struct RspGetServerTime : RspHeader {
    int oper_flag = 0;
    std::string server_time;
};
inline constexpr FieldDef<RspGetServerTime> kRspGetServerTimeFields[] = {
    Int("oper_flag", &RspGetServerTime::oper_flag),
    Text("server_time", &RspGetServerTime::server_time),
};
inline constexpr RecordLayout<RspGetServerTime> kRspGetServerTime = Layout("RspGetServerTime", kRspGetServerTimeFields);

namespace tx {
inline constexpr Transaction<ReqQuerySystemParams, RspHtmTable> QuerySystemParams{"9030", "CTradeHandler::QuerySystemParams", &kReqQuerySystemParams, &kRspHtmTable_htm_para_info};
inline constexpr Transaction<ReqOperFlag, RspQueryRiskDegree> QueryRiskDegree{"3099", "CTradeHandler::QueryRiskDegree", &kReqOperFlag, &kRspQueryRiskDegree};
inline constexpr Transaction<ReqOperFlag, RspQueryRiskNotices> QueryRiskNotices{"3064", "CTradeHandler::QueryRiskNotices", &kReqOperFlag, &kRspQueryRiskNotices};
inline constexpr Transaction<ReqResetTakePassword, RspOperFlag> ResetTakePassword{"G501", "CTradeHandler::ResetTakePassword", &kReqResetTakePassword, &kRspOperFlag};
inline constexpr Transaction<ReqOperFlag, RspGetServerTime> GetServerTime{"4000", "CTradeHandler::GetServerTime", &kReqOperFlag, &kRspGetServerTime};
}  // namespace tx

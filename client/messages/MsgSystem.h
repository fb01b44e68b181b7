/*
 * Describes the exchanges for system parameters, risk, server time and the take password, as
 * structs with layouts. Requests that need only an operation flag share kReqOperFlag. The risk
 * degree answer differs from the rest: a rule runs on it after decoding.
 */
#pragma once
// System parameter, risk, server time and take password messages: records, their layouts and
// the transactions that carry them.
// Each record is its list of fields (see Records.h).
#include "client/messages/Common.h"

#define REQ_QUERY_SYSTEM_PARAMS_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                       \
  FIELD(Text, para_id)                        \
  FIELD(Text, para_type)                      \
  FIELD(Text, para_desc)                      \
  FIELD(Text, para_value)
WIRE_RECORD(ReqQuerySystemParams, REQ_QUERY_SYSTEM_PARAMS_FIELDS);

// The layout below stores the address of FinishRiskDegree, so the function must be declared first,
// and its parameter needs this forward declaration.
struct RspQueryRiskDegree;
void FinishRiskDegree(RspQueryRiskDegree& record);
#define RSP_QUERY_RISK_DEGREE_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                     \
  FIELD(Text, risk_degree1)                 \
  FIELD(Text, risk_degree2)                 \
  FIELD(Text, risk_grade)
// DecodeRecord calls the rule last, once rsp_msg and the four fields are in place. ReadFields
// alone does not call it.
WIRE_RECORD_WITH_RULES(RspQueryRiskDegree, : RspHeader, RSP_QUERY_RISK_DEGREE_FIELDS, nullptr, &FinishRiskDegree);

#define RSP_QUERY_RISK_NOTICES_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                      \
  FIELD(List, alm_result)
WIRE_RESPONSE(RspQueryRiskNotices, RSP_QUERY_RISK_NOTICES_FIELDS);

// Both passwords are plain Text fields, so one holding "#" or "=" is refused before anything is
// stored.
#define REQ_RESET_TAKE_PASSWORD_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                       \
  FIELD(Text, sheet_no)                       \
  FIELD(Text, acct_no)                        \
  FIELD(Text, old_pwd)                        \
  FIELD(Text, new_take_pwd)
WIRE_RECORD(ReqResetTakePassword, REQ_RESET_TAKE_PASSWORD_FIELDS);

// server_time is empty when the key is missing, so test it before parsing.
#define RSP_GET_SERVER_TIME_FIELDS(FIELD) \
  FIELD(Int, oper_flag)                   \
  FIELD(Text, server_time)
WIRE_RESPONSE(RspGetServerTime, RSP_GET_SERVER_TIME_FIELDS);

// The transactions of these messages (see DECLARE_TRANSACTIONS).
#define SYSTEM_TRANSACTIONS(TRANSACTION)                                                    \
  TRANSACTION(QuerySystemParams, "9030", kReqQuerySystemParams, kRspHtmTable_htm_para_info) \
  TRANSACTION(QueryRiskDegree, "3099", kReqOperFlag, kRspQueryRiskDegree)                   \
  TRANSACTION(QueryRiskNotices, "3064", kReqOperFlag, kRspQueryRiskNotices)                 \
  TRANSACTION(ResetTakePassword, "G501", kReqResetTakePassword, kRspOperFlag)               \
  TRANSACTION(GetServerTime, "4000", kReqOperFlag, kRspGetServerTime)
DECLARE_TRANSACTIONS(SYSTEM_TRANSACTIONS);

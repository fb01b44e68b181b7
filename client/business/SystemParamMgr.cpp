/*
 * Answers a parameter from the map when it can and otherwise asks the server within the call, so
 * the caller waits for the answer.
 */
#include "client/business/SystemParamMgr.h"

#include "client/business/AlmHtmBase.h"
#include "client/messages/Messages.h"

CSystemParamMgr& CSystemParamMgr::Instance() {
  static CSystemParamMgr mgr;
  return mgr;
}

std::string CSystemParamMgr::GetParamValue(const std::string& id, const std::string& defaultValue, bool force) {
  const auto it = m_values.find(id);
  if (it != m_values.end() && !force) return it->second;
  ReqQuerySystemParams request;
  request.oper_flag = 1;
  request.para_id = id;
  RspHtmTable answer;
  const int result = CTradeHandler::Instance().Run(tx::QuerySystemParams, answer, request, tx::QuerySystemParams.code,
                                                   0, kTipOnFailure, "获取系统参数");
  // Returns before the map is touched: a forced call that fails gives the default even while an
  // older value stays stored.
  if (result != 0 || answer.table.size() == 0) return defaultValue;
  const std::string value = SystemParamValue(answer, defaultValue);
  m_values[id] = value;
  return value;
}

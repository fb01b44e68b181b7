/*
 * Remembers which matches were already announced today, so that a repeated broadcast raises no
 * second notice. The keys live in a set and are rewritten to the user's ini file after each new
 * one. LoadHistory brings them back after a login and drops them when the saved exchange date is
 * not the current one. With the option off, queries answer false and the stored history is left
 * alone.
 */
#include "client/trade/HisMatchNo.h"

#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/IniSection.h"
#include "client/foundation/MyLog.h"
#include "client/trade/BroadcastRecords.h"
#include "tradeapi/NestedMsg.h"

namespace {
const char kSection[] = "LocalMatchHis";
const char kKey[] = "MatchNo";
bool IsOn() { return CConfigMgr::Instance().m_LocalMatchHis; }
}  // namespace

CHisMatchNo& CHisMatchNo::Instance() {
  static CHisMatchNo history;
  return history;
}

std::string CHisMatchNo::MatchKey(const MatchRecord& m) { return m.matchNo + m.orderNo; }

bool CHisMatchNo::IsHisMatchFlow(const MatchRecord& match) {
  if (!IsOn()) return false;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // Test and insertion are one step under the lock, so when two threads ask about the same match
  // only one of them gets false.
  if (m_keys.insert(MatchKey(match)).second) {
    // Kept across a restart of the client on the same trading day.
    Save();
    return false;
  }
  CMyLog::Instance().Log("CHisMatchNo::IsHisMatchFlow", __LINE__, 1, 0, "成交单[%s,%s]当天已经通知，不再重复提醒",
                         match.matchNo.c_str(), match.orderNo.c_str());
  return true;
}

void CHisMatchNo::Reset() {
  if (!IsOn()) return;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_keys.clear();
  CConfigMgr& cfg = CConfigMgr::Instance();
  cfg.WriteIniString(kSection, kKey, cfg.GetUserIniPath(), "");
}

void CHisMatchNo::LoadHistory() {
  if (!IsOn()) return;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_keys.clear();
  CIniSection ini;
  ini.Load(CConfigMgr::Instance().GetUserIniPath(), kSection);
  const std::string text = ini.GetString(kKey);
  if (text.empty()) return;
  ArrayListMsg saved;
  saved.Parse(text, 0);
  if (saved.size() < 2) return;
  if (saved.GetStringEx(0) != CAppContext::Instance().GetExchDate()) {
    // Reset takes m_lock again while it is held here, which works only because the mutex is
    // recursive.
    Reset();
    return;
  }
  const ArrayListMsg keys = saved.GetValue(1);
  for (unsigned int i = 0; i < keys.size(); ++i) m_keys.insert(saved.GetStringEx(1, i));
}

void CHisMatchNo::Save() const {
  // The exchange date, then the keys one level down: "date∧k1｜k2｜∧".
  std::string text = CAppContext::Instance().GetExchDate() + "∧";
  for (const std::string& k : m_keys) text += k + "｜";
  text += "∧";
  CConfigMgr& cfg = CConfigMgr::Instance();
  cfg.WriteIniString(kSection, kKey, cfg.GetUserIniPath(), text);
}

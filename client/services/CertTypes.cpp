/*
 * Turns a configured table into the entries of a combo, emptying the combo first so that a second
 * call replaces the entries.
 */
#include "client/services/CertTypes.h"

#include "client/controls/DataCombos.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/MyLog.h"
#include "tradeapi/NestedMsg.h"

int LoadCertTypes(CDataComb* combo, const char* source) {
  // A null combo, or one without a window yet, gives 0 without a log line.
  if (!combo || !::IsWindow(combo->GetSafeHwnd())) return 0;
  combo->ClearItems();
  CConfigMgr& config = CConfigMgr::Instance();
  const HashtableMsg table(config.ReadIniString("OpenAccount", "CerType", config.GetSettingIniPath("Data"), ""));
  if (table.size() == 0) {
    CMyLog::Instance().Log(source, __LINE__, 1, 0, "读取证件配置异常！");
    return 0;
  }
  for (unsigned row = 0; row < table.size(); ++row)
    combo->InsertItem(int(row), table.GetString(row, "cert_name").c_str(), table.GetString(row, "cert_id").c_str());
  return int(table.size());
}

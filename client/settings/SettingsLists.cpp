/*
 * Resets a settings list, styles it and gives it columns from its configuration file, or from the
 * caller's fallback when that file yields none.
 */
#include "client/settings/SettingsLists.h"

#include "client/foundation/ConfigMgr.h"
#include "client/foundation/ControlStyling.h"
#include "client/controls/ListStyle.h"

void PrepareSettingsList(CMulLanListCtl& list, const std::string& configName,
                         const std::vector<FallbackColumn>& fallback) {
  list.SetSortable(false);
  list.SetOwnItemData(false);
  list.ResetList();
  ApplyListStyle(&list, kSettingsRowHeight);
  if (list.LoadColumns(CConfigMgr::Instance().GetListIniPath(configName).c_str()) && list.GetColumnCount() > 0) return;
  std::vector<CString> keys;
  for (const FallbackColumn& column : fallback) {
    list.InsertColumn(int(keys.size()), column.caption, LVCFMT_LEFT, column.width);
    // Keys are collected in the order of insertion, so position n in `keys` names column n.
    keys.push_back(column.key);
  }
  list.SetColumnKeys(keys);
}

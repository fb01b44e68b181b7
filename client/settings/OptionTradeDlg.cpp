/*
 * Carries the order-entry options between the process-wide CConfigMgr and the page's check boxes.
 * LoadValues sets the boxes from the flags, OnCommand marks the page as changed on a click, and
 * Save brings the boxes back into the flags and the user options. The confirmation and click
 * options run through one table, so loading and saving can't drift apart. The two optional rows
 * are handled apart from it because they share one notice to the order entry panel.
 */
#include "client/settings/OptionTradeDlg.h"

#include "client/foundation/ConfigMgr.h"
#include "client/settings/OptionPageTable.h"
#include "client/settings/SettingsResource.h"

namespace {
struct FlagBox {
  int id;
  // A pointer to member, so that one loop can read and write a different flag of the configuration
  // for each row of the table.
  bool CConfigMgr::*flag;
  const char* key;
};
// The confirmation and click options, in the order a save writes them.
const FlagBox kFlagBoxes[] = {
    {IDC_TRADE_ASK_CONFIRM, &CConfigMgr::m_AskConfirm, "AskConfirm"},
    {IDC_TRADE_CANCEL_CONFIRM, &CConfigMgr::m_CancelOrderConfirm, "CancelOrderConfirm"},
    {IDC_TRADE_MODIFY_CONFIRM, &CConfigMgr::m_ModifyOrderConfirm, "ModifyOrderConfirm"},
    {IDC_TRADE_COVER_CONFIRM, &CConfigMgr::m_CovPosiConfirm, "CovPosiConfirm"},
    {IDC_TRADE_POSI_OVER_CONFIRM, &CConfigMgr::m_PosiOFConfirm, "PosiOFConfirm"},
    {IDC_TRADE_CLICK_UPDATE_ORDER, &CConfigMgr::m_ClickUpdateOrder, "ClickUpdateOrder"},
    {IDC_TRADE_DCLICK_SEND_ORDER, &CConfigMgr::m_DClickSendOrder, "DClickSendOrder"},
    {IDC_TRADE_OPP_COVER_CONFIRM, &CConfigMgr::m_OppCovConfirm, "OppCovConfirm"},
    {IDC_TRADE_PREORDER_CONFIRM, &CConfigMgr::m_PreOrderConfirm, "PreOrderConfirm"},
    {IDC_TRADE_ASK_CREATE_PREORDER, &CConfigMgr::m_checkAskCreatePreorder, "checkAskCreatePreorder"},
};
}  // namespace

COptionTradeDlg::COptionTradeDlg(CWnd* parent) : COptionBaseDlg(IDD_OPTION_TRADE, parent) {}

void COptionTradeDlg::LoadValues() {
  CConfigMgr& config = CConfigMgr::Instance();
  for (const FlagBox& box : kFlagBoxes) Check(box.id, config.*box.flag);
  Check(IDC_TRADE_SHOW_DEFER_MODE, config.m_ShowDeferMode);
  Check(IDC_TRADE_SHOW_ORDER_TYPE, config.m_ShowOrderType);
}

bool COptionTradeDlg::CheckInput() {
  // Check boxes have no invalid state, so there is nothing to refuse here.
  UpdateData(TRUE);
  return true;
}

void COptionTradeDlg::Save() {
  CConfigMgr& config = CConfigMgr::Instance();
  for (const FlagBox& box : kFlagBoxes) SaveCheckFlag(box.id, config.*box.flag, box.key);
  bool changed = false;
  // The flags are held by address, so the assignment in the loop changes the configuration itself
  // and not a copy.
  for (auto [id, flag] : {std::pair<int, bool*>{IDC_TRADE_SHOW_DEFER_MODE, &config.m_ShowDeferMode},
                          std::pair<int, bool*>{IDC_TRADE_SHOW_ORDER_TYPE, &config.m_ShowOrderType}}) {
    const bool checked = ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED;
    if (*flag != checked) {
      *flag = checked;
      changed = true;
    }
  }
  if (changed && GetNotifyMsg() != 0) {
    // Flags and stored options are both up to date before the panel hears of the change.
    WriteUserOption("ShowDeferMode", config.m_ShowDeferMode ? "1" : "0");
    WriteUserOption("ShowOrderType", config.m_ShowOrderType ? "1" : "0");
    NotifyGroup(kGroupTradePanel);
  }
}

BOOL COptionTradeDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // BN_CLICKED is 0, which is also the high word of a menu command. A control sends its window
  // handle in lParam and a menu sends 0, so the second test keeps menu commands from marking the
  // page.
  if (HIWORD(wParam) == BN_CLICKED && lParam != 0) SetModified();
  return COptionBaseDlg::OnCommand(wParam, lParam);
}

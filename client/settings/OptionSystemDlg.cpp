/*
 * Moves the fund information flag, the layout mode and the lock time between CConfigMgr and the
 * controls. Link mode decides which control is live: the layout combo inside it, the fund
 * information box outside it. LoadValues hides the other one, and Save has to follow the same
 * split. For each option Save updates the configuration object before it writes the user option.
 */
#include "client/settings/OptionSystemDlg.h"

#include <cstdlib>

#include "client/controls/DragMgr.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/IniSection.h"
#include "client/settings/OptionPageTable.h"
#include "client/settings/SettingsResource.h"

namespace {
constexpr int kLockMinutesMax = 360;
// Three characters are enough for the largest value, 360.
constexpr int kLockTextLength = 3;
// The stored layouts that the restore button rebuilds.
constexpr int kLayoutDefaultMode = -1;
constexpr int kLayoutCompactMode = 0;
}  // namespace

BEGIN_MESSAGE_MAP(COptionSystemDlg, COptionBaseDlg)
ON_CBN_SELCHANGE(IDC_SYSTEM_LAYOUT, OnChanged)
ON_BN_CLICKED(IDC_SYSTEM_FUND_INFO, OnChanged)
ON_BN_CLICKED(IDC_SYSTEM_RESTORE_LAYOUT, OnRestoreLayout)
ON_MESSAGE(WM_CUT, OnEditChanged)
END_MESSAGE_MAP()

COptionSystemDlg::COptionSystemDlg(CWnd* parent) : COptionBaseDlg(IDD_OPTION_SYSTEM, parent) {}

void COptionSystemDlg::DoDataExchange(CDataExchange* exchange) {
  COptionBaseDlg::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_SYSTEM_LOCK_TIME, m_lockTime);
  DDX_Control(exchange, IDC_SYSTEM_LAYOUT, m_layout);
}

void COptionSystemDlg::LoadValues() {
  CConfigMgr& config = CConfigMgr::Instance();
  Check(IDC_SYSTEM_FUND_INFO, config.m_ShowFundInfo);
  if (CAppContext::Instance().IsLinkMode()) {
    GetDlgItem(IDC_SYSTEM_FUND_INFO)->ShowWindow(SW_HIDE);
    m_layout.ResetContent();
    // The positions are the layout modes themselves, 0 compact and 1 loose, so Save uses the
    // selection as the mode without translation.
    m_layout.AddString("紧凑");
    m_layout.AddString("松散");
    m_layout.SetCurSel(config.GetLayoutMode());
  } else {
    GetDlgItem(IDC_SYSTEM_LAYOUT_LABEL)->ShowWindow(SW_HIDE);
    m_layout.ShowWindow(SW_HIDE);
  }
  CIniSection texts;
  texts.Load(config.GetLanguageFilePath(), "OptionSetting");
  SetDlgItemText(IDC_SYSTEM_LOCK_LABEL, texts.GetString("LockScreenFreeTime", "锁屏等待时间（分）").c_str());
  m_lockTime.SetIntegerFormat(kRangeBoth, 1, 0, kLockMinutesMax);
  m_lockTime.LimitText(kLockTextLength);
  CString minutes;
  minutes.Format("%d", config.m_AutoLockScreenFreeTime);
  m_lockTime.SetWindowText(minutes);
  m_openedMinutes = minutes;
  GetDlgItem(IDC_SYSTEM_RESTORE_LAYOUT)->ShowWindow(SW_HIDE);
}

// Has nothing to refuse: the exchange above only binds controls, and Save reads the lock time
// straight from its edit.
bool COptionSystemDlg::CheckInput() {
  UpdateData(TRUE);
  return true;
}

void COptionSystemDlg::Save() {
  CConfigMgr& config = CConfigMgr::Instance();
  const bool linked = CAppContext::Instance().IsLinkMode();
  // Inside the market program the box is hidden and the flag kept.
  const UINT fund = linked ? UINT(config.m_ShowFundInfo ? BST_CHECKED : BST_UNCHECKED)
                           : ::IsDlgButtonChecked(m_hWnd, IDC_SYSTEM_FUND_INFO);
  bool fundChanged = false;
  // Tested in both directions, so an unchanged box is neither written nor announced.
  if (fund == BST_CHECKED && !config.m_ShowFundInfo) {
    config.m_ShowFundInfo = true;
    fundChanged = true;
  } else if (fund == BST_UNCHECKED && config.m_ShowFundInfo) {
    config.m_ShowFundInfo = false;
    fundChanged = true;
  }
  if (fundChanged && GetNotifyMsg() != 0) {
    WriteUserOption("ShowFundInfo", config.m_ShowFundInfo ? "1" : "0");
    NotifyGroup(kGroupMainWindow);
  }
  if (linked) {
    const int selection = m_layout.GetCurSel();
    // An unchanged selection is skipped, as ApplyLayout would rebuild the panels for nothing.
    if (selection != config.GetLayoutMode()) {
      config.SetLayoutMode(selection);
      WriteUserOption("LayoutMode", selection != 0 ? "1" : "0");
      CDragMgr::Instance().ApplyLayout(selection);
    }
  }
  CString minutes;
  m_lockTime.GetWindowText(minutes);
  // Memory gets the number and the option the text: "15" gives 15, and an empty edit gives 0,
  // which means never.
  config.m_AutoLockScreenFreeTime = atoi(minutes.GetString());
  WriteUserOption("AutoLockScreenFreeTime", minutes.GetString());
}

void COptionSystemDlg::OnChanged() { SetModified(); }

LRESULT COptionSystemDlg::OnEditChanged(WPARAM, LPARAM) {
  CString minutes;
  m_lockTime.GetWindowText(minutes);
  // Typing the opened text back sets no new mark, but does not take back an earlier one.
  if (minutes != m_openedMinutes) SetModified();
  return 1;
}

// Acts at once instead of waiting for Save. Link mode also records mode 0 in the configuration;
// outside it mode -1 is only applied.
void COptionSystemDlg::OnRestoreLayout() {
  if (CAppContext::Instance().IsLinkMode()) {
    CConfigMgr::Instance().SetLayoutMode(kLayoutCompactMode);
    CDragMgr::Instance().ApplyLayout(kLayoutCompactMode);
  } else {
    CDragMgr::Instance().ApplyLayout(kLayoutDefaultMode);
  }
}

/*
 * Edits one check box and two blink times, which live in CConfigMgr while the client runs and in
 * the user ini file between runs. LoadValues shows the config values and then takes them as the
 * baseline for change detection; CheckInput refuses an empty time; Save relies on that check and
 * copies the controls back to config and file.
 */
#include "client/settings/OptionEntryFlowDlg.h"

#include <cstdlib>

#include "client/controls/SchemeLink.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/LanguageMgr.h"
#include "client/settings/OptionPageTable.h"
#include "client/settings/SettingsResource.h"

namespace {
constexpr int kPartMatchLowest = -1;
constexpr int kAllMatchLowest = 0;
constexpr int kBlinkSecondsMax = 100;
}  // namespace

BEGIN_MESSAGE_MAP(COptionEntryFlowDlg, COptionBaseDlg)
ON_BN_CLICKED(IDC_FLOW_ACTIVE_ORDER, OnActiveOrderClicked)
ON_MESSAGE(WM_CUT, OnEditChanged)
END_MESSAGE_MAP()

COptionEntryFlowDlg::COptionEntryFlowDlg(CWnd* parent) : COptionBaseDlg(IDD_OPTION_ENTRY_FLOW, parent) {
  WatchEdits({&m_partMatchTime, &m_allMatchTime});
}

void COptionEntryFlowDlg::DoDataExchange(CDataExchange* exchange) {
  COptionBaseDlg::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_FLOW_PART_MATCH_TIME, m_partMatchTime);
  DDX_Control(exchange, IDC_FLOW_ALL_MATCH_TIME, m_allMatchTime);
}

void COptionEntryFlowDlg::LoadValues() {
  CConfigMgr& config = CConfigMgr::Instance();
  Check(IDC_FLOW_ACTIVE_ORDER, config.m_ActiveOrder);
  m_partMatchTime.SetNumberFormat(kRangeBoth, 0, 1, kPartMatchLowest, kBlinkSecondsMax, false);
  m_allMatchTime.SetNumberFormat(kRangeBoth, 0, 1, kAllMatchLowest, kBlinkSecondsMax, false);
  CString text;
  text.Format("%d", config.m_PartMatchTime);
  m_partMatchTime.SetText(text, true);
  text.Format("%d", config.m_AllMatchTime);
  m_allMatchTime.SetText(text, true);
  // Must follow both SetText calls, since the texts present now become the baseline. With 30
  // shown, typing 31 marks the page changed; typing 30 again does not unmark it.
  RememberOpenedTexts();
  ApplyColors();
}

bool COptionEntryFlowDlg::CheckInput() {
  UpdateData(TRUE);
  CLanguageMgr& language = CLanguageMgr::Instance();
  // The first empty edit ends the check, so the user gets one message at a time even when both are
  // empty.
  if (m_partMatchTime.GetText().empty()) {
    CAppContext::Instance().ShowMessage(language.GetTipsText("PartTimeNull", "部分成交闪烁时间不能为空"), this);
    return false;
  }
  if (m_allMatchTime.GetText().empty()) {
    CAppContext::Instance().ShowMessage(language.GetTipsText("AllMatchTimeNull", "全部成交闪烁时间不能为空"), this);
    return false;
  }
  return true;
}

void COptionEntryFlowDlg::Save() {
  CConfigMgr& config = CConfigMgr::Instance();
  const UINT active = ::IsDlgButtonChecked(m_hWnd, IDC_FLOW_ACTIVE_ORDER);
  bool activeChanged = false;
  if (active == BST_CHECKED && !config.m_ActiveOrder) {
    config.m_ActiveOrder = true;
    activeChanged = true;
  } else if (active == BST_UNCHECKED && config.m_ActiveOrder) {
    config.m_ActiveOrder = false;
    activeChanged = true;
  }
  // The file gets the text as it stands in the edit and the config its integer value, for example
  // "30" and 30. CheckInput has run before, so atoi does not meet an empty text.
  const std::string part = m_partMatchTime.GetText();
  config.m_PartMatchTime = atoi(part.c_str());
  WriteUserOption("PartMatchTime", part);
  const std::string all = m_allMatchTime.GetText();
  config.m_AllMatchTime = atoi(all.c_str());
  WriteUserOption("AllMatchTime", all);
  // Comes last so that the config already holds the new check state and both new times when the
  // entry flow receives the message.
  if (activeChanged && GetNotifyMsg() != 0) {
    WriteUserOption("ActiveOrder", config.m_ActiveOrder ? "1" : "0");
    NotifyGroup(kGroupEntryFlow);
  }
}

void COptionEntryFlowDlg::OnActiveOrderClicked() { SetModified(); }

/*
 * Gives the option pages their shared behaviour: filling the controls on creation, saving check
 * boxes against stored flags, writing options and sending notices. Watched edits work in three
 * steps: WatchEdits registers them, RememberOpenedTexts stores their texts as the baseline, and
 * OnEditChanged compares against that baseline.
 */
#include "client/settings/OptionBaseDlg.h"

#include "client/controls/SchemeLink.h"
#include "client/controls/ScrollEditEx.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/foundation/MyLog.h"

COptionBaseDlg::COptionBaseDlg(UINT templateId, CWnd* parent) : CBaseDialog(templateId, parent, false) {}

BOOL COptionBaseDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  LoadValues();
  return TRUE;
}

void COptionBaseDlg::SetModified() {
  m_changed = true;
  if (CWnd* parent = GetParent()) parent->SendMessage(kMsgOptionPageChanged, 0, 0);
}

// Enter is swallowed before a control or default button sees it. Escape still becomes a cancel
// command in CDialog, which ends in the empty OnCancel.
BOOL COptionBaseDlg::PreTranslateMessage(MSG* message) {
  if (message->message == WM_KEYDOWN && message->wParam == VK_RETURN) return TRUE;
  return CDialog::PreTranslateMessage(message);
}

bool COptionBaseDlg::IsChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED; }

void COptionBaseDlg::Check(int id, bool checked) {
  ::CheckDlgButton(m_hWnd, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

void COptionBaseDlg::SaveCheckFlag(int checkId, bool& flag, const char* key) {
  const UINT state = ::IsDlgButtonChecked(m_hWnd, checkId);
  // With the flag false and the box checked, the first save writes "1"; a second save finds the
  // two equal and writes nothing.
  if (state == BST_CHECKED && !flag) {
    flag = true;
    WriteUserOption(key, "1");
  } else if (state == BST_UNCHECKED && flag) {
    flag = false;
    WriteUserOption(key, "0");
  }
}

bool COptionBaseDlg::WriteUserOption(const char* key, const std::string& value) const {
  return WriteSettingChecked("System", key, CConfigMgr::Instance().GetUserIniPath(), value);
}

void COptionBaseDlg::NotifyGroup(int group) const {
  if (m_notifyMsg != 0) CMsgNotifyMgr::Instance().Notify(group, UINT(m_notifyMsg), 0, 0);
}

bool WriteSettingChecked(const std::string& section, const std::string& key, const std::string& file,
                         const std::string& value) {
  if (CConfigMgr::Instance().WriteIniString(section, key, file, value)) return true;
  CMyLog::Instance().Log("WriteSettingChecked", __LINE__, 1, 0, "设置写入失败：[%s] %s=%s，文件%s", section.c_str(),
                         key.c_str(), value.c_str(), file.c_str());
  return false;
}

// Keeps plain pointers, so the edits must live as long as the page, as its own members do. Both
// vectors get the same length here, because the other methods use one index for both.
void COptionBaseDlg::WatchEdits(std::initializer_list<CScrollEditEx*> edits) {
  m_watched.assign(edits);
  m_openedTexts.assign(m_watched.size(), std::string());
}

void COptionBaseDlg::RememberOpenedTexts() {
  for (size_t i = 0; i < m_watched.size(); ++i) m_openedTexts[i] = m_watched[i]->GetText();
}

void COptionBaseDlg::ApplyColors() {
  for (CScrollEditEx* edit : m_watched) {
    // Edits are registered in the page's constructor, before they have windows, so one without a
    // window is skipped.
    if (!edit->GetSafeHwnd()) continue;
    edit->SetTextColor(SchemeColor("clrText"));
    edit->SetBkColor(SchemeColor("clrbk"));
  }
}

LRESULT COptionBaseDlg::OnEditChanged(WPARAM, LPARAM) {
  for (size_t i = 0; i < m_watched.size(); ++i) {
    if (m_watched[i]->GetText() != m_openedTexts[i]) {
      SetModified();
      break;
    }
  }
  return 1;
}

/*
 * Lets the user change key bindings on a copy of the hot key manager's table. OnInitDialog takes
 * the copy, EditRow changes it through the modal editor, and FillList shows it again after an
 * accepted edit. The manager itself is untouched until Save replaces its whole table, writes the
 * file and notifies the other windows.
 */
#include "client/settings/ShortcutSettingDlg.h"

#include "client/business/CodeTexts.h"
#include "client/controls/SchemeLink.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/ControlStyling.h"
#include "client/controls/ListStyle.h"
#include "client/foundation/MyLog.h"
#include "client/settings/ModifyShortCutDlg.h"
#include "client/settings/OptionPageTable.h"
#include "client/settings/SettingsLists.h"
#include "client/settings/SettingsResource.h"

namespace {
const char kActionColumn[] = "Item";
const char kKeyColumn[] = "shortcut";
}  // namespace

std::string ShortcutKeyLabel(const HotKeyEntry& binding) { return CHotKeyMgr::KeyLabel(binding); }

std::string ShortcutActionCaption(int action) { return GetTabTitle(action); }

BEGIN_MESSAGE_MAP(CShortcutSettingDlg, COptionBaseDlg)
ON_NOTIFY(NM_DBLCLK, IDC_SHORTCUT_LIST, OnListDoubleClick)
END_MESSAGE_MAP()

CShortcutSettingDlg::CShortcutSettingDlg(CWnd* parent) : COptionBaseDlg(IDD_SHORTCUT_SETTING, parent) {}

void CShortcutSettingDlg::DoDataExchange(CDataExchange* exchange) {
  COptionBaseDlg::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_SHORTCUT_LIST, m_list);
}

BOOL CShortcutSettingDlg::OnInitDialog() {
  COptionBaseDlg::OnInitDialog();
  m_bindings = CHotKeyMgr::Instance().GetAll();
  PrepareSettingsList(m_list, "ShortCut", {{kActionColumn, "功能", 200}, {kKeyColumn, "快捷键", 150}});
  FillList();
  return TRUE;
}

bool CShortcutSettingDlg::CheckInput() {
  UpdateData(TRUE);
  return true;
}

void CShortcutSettingDlg::FillList() {
  m_list.DeleteAllItems();
  int row = 0;
  // The map sorts by key code, so a row can move after its key is edited. The key is therefore
  // stored as item data, and EditRow finds the binding by it.
  for (const auto& entry : m_bindings) {
    m_list.InsertItem(row, "");
    m_list.SetItemTextByKey(row, kActionColumn, ShortcutActionCaption(entry.second.command).c_str());
    m_list.SetItemTextByKey(row, kKeyColumn, ShortcutKeyLabel(entry.second).c_str());
    m_list.SetItemData(row, DWORD_PTR(entry.first));
    ++row;
  }
}

void CShortcutSettingDlg::ApplySkin() {
  COptionBaseDlg::ApplySkin();
  // The skin may be applied before the list has its window.
  if (m_list.GetSafeHwnd()) ApplyListStyle(&m_list, kSettingsRowHeight);
  SetBkColor(SchemeColor("clrbk"));
  SetTextColor(SchemeColor("clrText"));
  if (m_hWnd) Invalidate();
}

void CShortcutSettingDlg::OnListDoubleClick(NMHDR* header, LRESULT* result) {
  EditRow(reinterpret_cast<const NMITEMACTIVATE*>(header)->iItem);
  *result = 0;
}

void CShortcutSettingDlg::EditRow(int row) {
  // A double click beside the rows reports row -1.
  if (row < 0 || row >= m_list.GetItemCount()) return;
  const auto it = m_bindings.find(int(m_list.CListCtrl::GetItemData(row)));
  if (it == m_bindings.end()) return;
  CModifyShortCutDlg editor(it->second, m_bindings, this);
  if (editor.DoModal() != IDOK) return;
  // Erasing comes first: when the editor is accepted with the key unchanged, the opposite order
  // would delete the entry just stored.
  m_bindings.erase(editor.GetOldKey());
  m_bindings[editor.GetBinding().key] = editor.GetBinding();
  FillList();
  SetModified();
}

void CShortcutSettingDlg::Save() {
  CHotKeyMgr& keys = CHotKeyMgr::Instance();
  // Without clearing, a binding moved from F2 to Alt+A would still answer to F2 as well.
  keys.Clear();
  for (const auto& entry : m_bindings) keys.SetHotKey(entry.second, entry.first);
  // A failed write is logged and nothing more: the new bindings are already in the manager, so the
  // other windows are told either way.
  if (!keys.Save())
    CMyLog::Instance().Log("CShortcutSettingDlg::Save", __LINE__, 1, 0, "快捷键设置写入失败：%s",
                           CConfigMgr::Instance().GetSettingIniPath("ShortCutKey").c_str());
  NotifyGroup(kGroupShortcuts);
}

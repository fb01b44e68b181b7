/*
 * Edits one key binding and checks it against the caller's table. OnInitDialog splits the stored
 * code into modifier box and key text, and OnOK joins them again. The three flags, not the boxes,
 * hold the chosen modifier: Toggle changes them, ShowFlags copies them to the boxes, and OnOK
 * reads them. The table is held by reference and must outlive the dialog; m_oldKey keeps the code
 * the binding came with.
 */
#include "client/settings/ModifyShortCutDlg.h"

#include <cctype>

#include "client/foundation/AppContext.h"
#include "client/foundation/LanguageMgr.h"
#include "client/settings/SettingsResource.h"
#include "client/settings/ShortcutSettingDlg.h"

namespace {
// These match VK_SHIFT, VK_CONTROL and VK_MENU, and they form the upper part of a key code.
constexpr int kShift = 16;
constexpr int kCtrl = 17;
constexpr int kAlt = 18;
constexpr int kTypedKeyLength = 1;
// What BM_SETCHECK is given for a set flag; the box takes it as checked.
constexpr WPARAM kSetCheckValue = 8;

struct ModifierBox {
  int modifier;
  int box;
  const char* prefix;
};
constexpr ModifierBox kModifierBoxes[] = {
    {kAlt, IDC_SHORTCUT_ALT, "Alt+"}, {kCtrl, IDC_SHORTCUT_CTRL, "Ctrl+"}, {kShift, IDC_SHORTCUT_SHIFT, "Shift+"}};
}  // namespace

BEGIN_MESSAGE_MAP(CModifyShortCutDlg, CBaseDialog)
ON_BN_CLICKED(IDC_SHORTCUT_CTRL, OnCtrl)
ON_BN_CLICKED(IDC_SHORTCUT_SHIFT, OnShift)
ON_BN_CLICKED(IDC_SHORTCUT_ALT, OnAlt)
END_MESSAGE_MAP()

CModifyShortCutDlg::CModifyShortCutDlg(const HotKeyEntry& binding, const std::map<int, HotKeyEntry>& table,
                                       CWnd* parent)
    : CBaseDialog(IDD_MODIFY_SHORTCUT, parent, false), m_binding(binding), m_oldKey(binding.key), m_table(table) {}

void CModifyShortCutDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_SHORTCUT_KEY, m_key);
}

BOOL CModifyShortCutDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  std::string label = ShortcutKeyLabel(m_binding);
  // Ctrl with key 65 is stored as 17 * 65536 + 65 = 1114177, and the shift gives 17 back. A
  // modifier of 0 matches no box.
  const int modifier = m_binding.key >> 16;
  for (const ModifierBox& box : kModifierBoxes) {
    if (modifier != box.modifier) continue;
    ::CheckDlgButton(m_hWnd, box.box, BST_CHECKED);
    // The edit shows the key alone, so "Ctrl+A" becomes "A". This relies on ShortcutKeyLabel using
    // the same prefixes as kModifierBoxes.
    label = label.substr(std::string(box.prefix).size());
    if (box.modifier == kAlt) m_alt = true;
    if (box.modifier == kCtrl) m_ctrl = true;
    if (box.modifier == kShift) m_shift = true;
  }
  m_key.SetWindowText(label.c_str());
  // The limit applies to typed text only, so a longer name set from code, such as "F12", is not
  // cut.
  m_key.LimitText(kTypedKeyLength);
  return TRUE;
}

// `flag` must be one of the three members, because the others are told apart by address. Switching
// a flag off leaves no modifier at all.
void CModifyShortCutDlg::Toggle(bool& flag) {
  flag = !flag;
  if (flag) {
    for (bool* other : {&m_alt, &m_ctrl, &m_shift})
      if (other != &flag) *other = false;
  }
  ShowFlags();
}

void CModifyShortCutDlg::ShowFlags() {
  SendDlgItemMessage(IDC_SHORTCUT_ALT, BM_SETCHECK, m_alt ? kSetCheckValue : BST_UNCHECKED, 0);
  SendDlgItemMessage(IDC_SHORTCUT_CTRL, BM_SETCHECK, m_ctrl ? kSetCheckValue : BST_UNCHECKED, 0);
  SendDlgItemMessage(IDC_SHORTCUT_SHIFT, BM_SETCHECK, m_shift ? kSetCheckValue : BST_UNCHECKED, 0);
}

void CModifyShortCutDlg::OnCtrl() { Toggle(m_ctrl); }
void CModifyShortCutDlg::OnShift() { Toggle(m_shift); }
void CModifyShortCutDlg::OnAlt() { Toggle(m_alt); }

// Warns and puts the focus back on the key; the caller must return afterwards for the dialog to
// stay open.
void CModifyShortCutDlg::Refuse(const char* key, const char* text) {
  CLanguageMgr& language = CLanguageMgr::Instance();
  CAppContext::Instance().ShowMessageBox(language.GetTipsText(key, text), language.GetTipsText("Tips", "提示"), this,
                                         MB_ICONWARNING);
  m_key.SetFocus();
}

void CModifyShortCutDlg::OnOK() {
  int modifier = 0;
  // At most one flag is set, so the order of these tests does not matter; with none set the code
  // is the bare key.
  if (m_shift) modifier = kShift;
  if (m_alt) modifier = kAlt;
  if (m_ctrl) modifier = kCtrl;
  CString typed;
  m_key.GetWindowText(typed);
  if (typed.IsEmpty()) {
    Refuse("ShortCutIsNull", "快捷键不能为空!");
    return;
  }
  std::string name = typed.GetString();
  // Raises ASCII letters only, so "a" and "A" give the same code and the same stored name.
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  const int key = CHotKeyMgr::KeyFromName(name);
  const int code = modifier * 65536 + key;
  const auto existing = m_table.find(code);
  // A code already held by the same command is no clash, so confirming an unchanged shortcut is
  // accepted.
  if (existing != m_table.end() && existing->second.command != m_binding.command) {
    Refuse("ShortCutIsExisted", "快捷键已存在!");
    return;
  }
  // Assigned only after both checks, so a refused attempt leaves the binding as it was.
  m_binding.key = code;
  m_binding.name = name;
  EndDialog(IDOK);
}

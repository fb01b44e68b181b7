#pragma once
// The shortcut page (page id 13): every key binding of the client, with the
// caption of its action and its key label; a double click opens the editor
// of that binding. Edits stay on the page until it saves: a save hands the
// page's table to the hot key manager, where the keyboard hook uses it at
// once, writes the shortcut file and tells group 51 (message 3139) to show
// the new key labels. A cancelled options dialog leaves the bindings as they
// were.
#include <map>

#include "client/controls/CustomLists.h"
#include "client/foundation/HotKeyMgr.h"
#include "client/settings/OptionBaseDlg.h"

class CShortcutSettingDlg : public COptionBaseDlg {
 public:
  explicit CShortcutSettingDlg(CWnd* parent);

  bool CheckInput() override;
  void Save() override;
  void ApplySkin() override;

  const std::map<int, HotKeyEntry>& PageBindings() const { return m_bindings; }
  // Runs the editor on the binding shown in `row`.
  void EditRow(int row);
  CMulLanListCtl& GetList() { return m_list; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  afx_msg void OnListDoubleClick(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  void FillList();

  std::map<int, HotKeyEntry> m_bindings;
  CMulLanListCtl m_list;
};

// The key label of a binding: "Alt+", "Ctrl+" or "Shift+" before the key
// name for the modifiers 18, 17 and 16.
std::string ShortcutKeyLabel(const HotKeyEntry& binding);
// The caption of an action from the language texts; empty for an action
// without one.
std::string ShortcutActionCaption(int action);

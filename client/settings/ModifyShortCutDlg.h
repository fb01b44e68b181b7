#pragma once
// The editor of one shortcut ("快捷键设置"), run modally from the shortcut
// page: one modifier (Ctrl, Shift or Alt; checking one clears the others)
// and one key (F1 to F12, a letter or a digit). It refuses an empty key and
// a key that another action already has in the table it is given; confirmed,
// the binding holds the new key code (modifier × 65536 + key) and key text,
// its action unchanged.
#include <map>

#include "client/controls/BaseDialog.h"
#include "client/controls/ShortCutEdit.h"
#include "client/foundation/HotKeyMgr.h"

class CModifyShortCutDlg : public CBaseDialog {
 public:
  CModifyShortCutDlg(const HotKeyEntry& binding, const std::map<int, HotKeyEntry>& table, CWnd* parent);

  const HotKeyEntry& GetBinding() const { return m_binding; }
  int GetOldKey() const { return m_oldKey; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  void OnOK() override;
  afx_msg void OnCtrl();
  afx_msg void OnShift();
  afx_msg void OnAlt();
  DECLARE_MESSAGE_MAP()

 private:
  void Toggle(bool& flag);
  void ShowFlags();
  void Refuse(const char* key, const char* text);

  HotKeyEntry m_binding;
  int m_oldKey;
  const std::map<int, HotKeyEntry>& m_table;
  bool m_alt = false, m_ctrl = false, m_shift = false;
  CShortCutEdit m_key;
};

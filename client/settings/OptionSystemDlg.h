#pragma once
// The system page (page id 0): whether the main window shows its fund
// information, the idle minutes before the screen locks (0 never), and, only
// while the client runs inside the market program, the layout mode of the
// main window's panels. A change of the fund information is announced to
// the main window (group 53, message 3049); a new layout mode rebuilds the
// panels at once. The lock time is written on every save.
#include "client/controls/BaseComboBox.h"
#include "client/controls/PriceEdit.h"
#include "client/settings/OptionBaseDlg.h"

class COptionSystemDlg : public COptionBaseDlg {
 public:
  explicit COptionSystemDlg(CWnd* parent);

  bool CheckInput() override;
  void LoadValues() override;
  void Save() override;

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  afx_msg void OnChanged();
  afx_msg LRESULT OnEditChanged(WPARAM, LPARAM);
  afx_msg void OnRestoreLayout();
  DECLARE_MESSAGE_MAP()

 private:
  CPriceEdit m_lockTime;
  CBaseComboBox m_layout;
  // The lock time the page was opened with: the edit's own change notice
  // of the opening does not mark the page changed.
  CString m_openedMinutes;
};

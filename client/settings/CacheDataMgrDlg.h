#pragma once
// The cache clearing window ("清除缓存数据", command 1053): empties the
// server tables the client keeps in ServerData.ini, so that the business
// data managers fetch them again, and asks the main window to restart the
// client (WM_CLOSE with kind 1). Opening it selects every table and asks
// whether to clear them; declined, the window stays for the user to choose
// the tables and clear them with "清除选中数据". Success is reported and the
// restart asked for only when every value was written; a write that fails
// is logged and reported, and the client is not restarted.
//
// Besides the six tables of its boxes it always empties "VARIETY_ETF",
// "VARIETY_OFFSET", "query_list_table" and the two fee templates.
#include "client/controls/BaseDialog.h"

class CCacheDataMgrDlg : public CBaseDialog {
 public:
  explicit CCacheDataMgrDlg(CWnd* mainWindow);

  BOOL Create();
  // Empties the checked tables and those always emptied; true when every
  // write succeeded.
  bool ClearSelected();

 protected:
  BOOL OnInitDialog() override;
  void LoadTexts() override;
  void ApplyFonts() override;
  afx_msg void OnSelectAll();
  afx_msg void OnClear();
  afx_msg void OnClose();
  DECLARE_MESSAGE_MAP()

 private:
  // Asks the confirmation; on OK clears, reports, restarts and closes.
  void ConfirmAndClear();
  bool AnyTableChecked() const;
  CString Text(const char* key, const char* def) const;
};

#pragma once
// The entry-flow page (page id 3): whether the entry flow watches active
// orders, and how many seconds matched rows blink (part match -1 to 100,
// -1 never and 0 always; full match 0 to 100, 0 never). An empty time keeps
// the user on the page. Both times are written on every save; a change of
// the active-order check tells the entry flow (group 17, message 3137).
#include "client/controls/ScrollEditEx.h"
#include "client/settings/OptionBaseDlg.h"

class COptionEntryFlowDlg : public COptionBaseDlg {
 public:
  explicit COptionEntryFlowDlg(CWnd* parent);

  bool CheckInput() override;
  void LoadValues() override;
  void Save() override;

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  afx_msg void OnActiveOrderClicked();
  DECLARE_MESSAGE_MAP()

 private:
  CScrollEditEx m_partMatchTime;
  CScrollEditEx m_allMatchTime;
};

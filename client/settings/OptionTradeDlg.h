#pragma once
// The order-entry page (page id 2): confirmations before orders,
// cancellations and modifications, reminders, the optional rows of the order
// entry panel and what a click on a position or storage row does. Each box
// is one user option; a save writes only the options that changed. A change
// of either optional row writes both and tells the order entry panel
// (group 16, message 3105).
#include "client/settings/OptionBaseDlg.h"

class COptionTradeDlg : public COptionBaseDlg {
 public:
  explicit COptionTradeDlg(CWnd* parent);

  bool CheckInput() override;
  void LoadValues() override;
  void Save() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

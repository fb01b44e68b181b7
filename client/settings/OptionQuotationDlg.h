#pragma once
// The quote page (page id 4): what a click and a double click on a quote
// row do. A save writes the options that changed; the page announces
// nothing.
#include "client/settings/OptionBaseDlg.h"

class COptionQuotationDlg : public COptionBaseDlg {
 public:
  explicit COptionQuotationDlg(CWnd* parent);

  bool CheckInput() override;
  void LoadValues() override;
  void Save() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

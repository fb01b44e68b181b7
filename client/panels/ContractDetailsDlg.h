#pragma once
// The contract details window ("合约代码详情", list 43): every instrument of
// the instrument table with its name, variety, tick, limits, units and
// market, in the table's order.
#include <afxwin.h>

#include "client/controls/ListBaseDlg.h"

constexpr int kContractDetailsListId = 43;

class CContractDetailsDlg : public CListBaseDlg {
 public:
  // `hosted`: a window of the main window, which closes it.
  explicit CContractDetailsDlg(CWnd* parent = nullptr, bool hosted = false);
  BOOL OnInitDialog() override;
  // Writes the list's column file with its own columns when it has none.
  static void WriteColumnFile();
  void LoadListColumns() override;
  void FillList() override;
};

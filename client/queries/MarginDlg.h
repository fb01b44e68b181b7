#pragma once
// The customer's margin occupation by the larger and the smaller side of
// the positions ("大边占用保证金查询"): a paged query of the list
// "AcctLargeSideDetail" whose sides, margins and effective date are shown
// in their display forms.
#include <string>
#include <vector>

#include "client/queries/PageQuery.h"

class CMarginDlg : public CPageQuery {
 public:
  static constexpr UINT kTemplateId = 273;
  static constexpr int kListId = 30;

  CMarginDlg(CWnd* parent, bool hosted);

  void FormatValue(std::string& value, const std::string& columnId) override;
  // The row's values as far as both it and the view columns reach.
  std::vector<std::string> FormatRow(const ArrayListMsg& row) override;
  void FillRow(const ArrayListMsg& row, int index) override;
  BOOL OnInitDialog() override;
};

#pragma once
// The legal documents the customer has signed (command 1122): the paged
// list "CustLastLegalDocument" with no filter of its own, its two dates
// shown as YYYY-MM-DD (in the export too), unsorted, and "详情", which opens
// the selected document's details.
#include <string>
#include <vector>

#include "client/controls/Buttons.h"
#include "client/queries/PageQuery.h"

constexpr int kLegalDocSignedCommand = 1122;

class CQueryLegalDocSignFlowDlg : public CPageQuery {
 public:
  static constexpr int kListId = 79;

  CQueryLegalDocSignFlowDlg(CWnd* parent, bool hosted);

  void FormatValue(std::string& value, const std::string& columnId) override;
  // The row's values, formatted, as far as both it and the view columns
  // reach.
  std::vector<std::string> FormatRow(const ArrayListMsg& row) override;
  void FillRow(const ArrayListMsg& row, int index) override;
  BOOL OnInitDialog() override;

  afx_msg void OnDetail();

 protected:
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  void PlaceDetailButton();

  CMyButton m_detail;
};

CWnd* MakeLegalDocSignedWindow(CWnd* mainWindow);

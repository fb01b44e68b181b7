#pragma once
// The two agreement viewers of the account opening: the customer agreement
// (Setting\Areement.ini, with the fee table) and the deferred-delivery risk
// disclosure (Setting\Areement2.ini), one label per line of the file,
// scrolled by the page host.
#include <vector>

#include <afxcmn.h>

#include "client/services/ScrollDlgEx.h"

class CAgreementDlg : public CBaseDialogEx {
 public:
  CAgreementDlg();
  ~CAgreementDlg() override;
  size_t LabelCount() const { return m_labels.size(); }

 protected:
  // The second viewer: its template, caption and file, and no fee table.
  CAgreementDlg(UINT templateId, const char* caption, const char* fileName, bool fees);
  BOOL OnInitDialog() override;
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void FillFees();

  const char* m_caption;
  const char* m_fileName;
  bool m_fees;
  std::vector<CGuiLabelMul*> m_labels;
  CListCtrl m_feeTable;
};

class CAgreement2Dlg : public CAgreementDlg {
 public:
  CAgreement2Dlg();
};

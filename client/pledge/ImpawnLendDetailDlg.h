#pragma once
// The modal editor of one detail line of a pledge, pledge cancellation,
// lending or lend-return application: a delivery variety, a warehouse and a
// standard weight in grams for a customer number the caller fixes. The
// weight is checked against the variety's minimum and step; the caller's
// record is written on OK and is to be read only after IDOK.
#include "client/controls/BaseDialog.h"
#include "client/controls/DataCombos.h"
#include "client/controls/LimitInputEdit.h"
#include "client/pledge/PledgeRules.h"

class CImpawnLendDetailDlg : public CBaseDialog {
 public:
  explicit CImpawnLendDetailDlg(CWnd* parent = nullptr);

  // The kind (DetailKind) and the caller's record, before DoModal.
  void SetDetail(int kind, ImpawnLendDetailInfo* detail);

  // The checks of OK in their order; true when the record holds the line.
  bool CheckInput();
  void UpdateWeightHint();

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void LoadTexts() override;
  void OnOK() override;
  afx_msg void OnVarietyChanged();
  DECLARE_MESSAGE_MAP()

 private:
  int m_kind = 0;
  ImpawnLendDetailInfo* m_detail = nullptr;
  CLimitInputEdit m_acctNo;
  CDataComb m_stor;
  CCmbVariety m_variety;
  CLimitInputEdit m_weight;
};

#pragma once
// The modal form of one application to take lent metal out of a warehouse
// (5101/2): city, warehouse, take-delivery person and document, weight and
// the six-digit take-delivery password. Customers of account type "3" take
// their document from the login's list of persons and may apply only on a
// take-delivery day of their branch (5041) within five days.
#include <cstdint>
#include <string>

#include "client/controls/BaseDialog.h"
#include "client/controls/DataCombos.h"
#include "client/controls/LimitInputEdit.h"
#include "tradeapi/NestedMsg.h"

struct VarietyInfo;

// What the opener hands over: the variety and what of it can be taken, the
// lend registration number and the borrowing customer.
struct LendTakeInput {
  std::string variety_id;
  std::int64_t can_take_weight = 0;
  std::string lend_check_no, in_cust_id;
  std::string reserved[7];
};

class CLendTakeDetailDlg : public CBaseDialog {
 public:
  static constexpr int kTakeDateDays = 5;

  CLendTakeDetailDlg();

  void SetInput(const LendTakeInput* input) { m_input = input; }

  bool ValidateInput();
  void FillTakeDates();

  afx_msg void OnApply();
  afx_msg void OnCityChanged();
  afx_msg void OnTakeManChanged();
  afx_msg void UpdateWeightTip();

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void LoadTexts() override;
  void OnOK() override { OnApply(); }

  DECLARE_MESSAGE_MAP()

 private:
  void LoadTakeDates();
  std::string Text(int id) const;
  void Enable(int id, bool on);

  const LendTakeInput* m_input = nullptr;
  const VarietyInfo* m_variety = nullptr;
  ArrayListMsg m_takeDates;
  CDataComb m_city, m_stor, m_takeMan, m_takeDate;
  CCmbVariety m_varietyBox;
  CCmbCodeTable m_certType;
  CLimitInputEdit m_pwd, m_pwd2, m_amount, m_certNum, m_checkNo, m_tel;
};

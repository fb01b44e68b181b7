#pragma once
// The outcome of the risk tolerance questionnaire: below the threshold the
// customer is offered the questionnaire again; at or above it the customer
// signs the declaration and the server says whether the evaluation is in
// force (3053). The account opening's risk evaluation page shows it when
// the server's evaluation carries a score.
#include <string>

#include "client/controls/BaseDialog.h"

struct RiskEvalResult {
  int score = 0;
  std::string levelName;
  // The certificate the evaluation is for; empty: the logged-in customer's.
  std::string certType, certNum;
};

// The whole number of a score text (an optional sign and at most nine
// digits); false for anything else, `score` then unchanged.
bool ReadRiskScore(const std::string& text, int& score);

class CRiskResult : public CBaseDialog {
 public:
  static constexpr int kThreshold = 37;

  CRiskResult(CWnd* parent, const RiskEvalResult& result);

  void ShowResult();
  afx_msg void OnDeclarationClicked();
  afx_msg void OnBnClickedOk();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override { OnBnClickedOk(); }
  DECLARE_MESSAGE_MAP()

 private:
  RiskEvalResult m_result;
};

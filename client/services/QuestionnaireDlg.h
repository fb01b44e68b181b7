#pragma once
// The questionnaire pages of the account opening: the risk evaluation
// (Setting\RiskEvaluate.ini, answers evaluated by the server) and the
// suitability questionnaire (Setting\Fitness.ini, enough "是" needed). Each
// section of the file is one question, each of its lines one option; the
// options of a question are one group of radio buttons tagged with the
// first byte of their text.
#include <string>
#include <vector>

#include "client/services/ScrollDlgEx.h"

class CQuestionnairePage : public CBaseDialogEx {
 public:
  struct Question {
    CGuiLabelMul* label = nullptr;
    std::vector<CButton*> options;
  };
  CQuestionnairePage(UINT templateId, const char* tagName, int okId);
  ~CQuestionnairePage() override;
  bool IsPassed() const { return m_passed; }
  const std::vector<Question>& Questions() const { return m_questions; }
  // The tag of the chosen option per question (0 when unanswered).
  std::vector<char> ChosenTags() const;
  // The text of the chosen option per question (empty when unanswered).
  std::vector<std::string> ChosenTexts() const;
  // Every option unchosen.
  void ClearAnswers();

 protected:
  // Builds the questions of the file below the page's title.
  void BuildQuestions(const std::string& file);
  void OnCancel() override;
  afx_msg void OnCancelOpening();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 protected:
  bool m_passed = false;
  std::vector<Question> m_questions;

 private:
  const char* m_tagName;
  int m_okId;
};

class CRiskEvaluateDlg : public CQuestionnairePage {
 public:
  CRiskEvaluateDlg();
  // Scrolls so that question `k` (from 0) shows.
  void ScrollToQuestion(int k);
  int LineHeight() const { return m_lineHeight; }

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnNext();
  afx_msg LRESULT OnForcedLogout(WPARAM, LPARAM);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  RECT m_okRect = {};
  RECT m_introRect = {};
  int m_lineHeight = 0;
};

class CFitnessDlg : public CQuestionnairePage {
 public:
  CFitnessDlg();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
};

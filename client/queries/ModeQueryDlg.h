#pragma once
// The template query: one dialog for every query the server defines in its
// query modes. Its conditions (a label and a value control each) are made at
// run time from the mode of its query id; a query sends every condition as a
// field of the paged query 6002 beside the paging fields. A few query ids get
// default dates, linked combos, instrument lists, or the package purchase.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/queries/ListModelDlg.h"

struct QueryCondItem;

struct ConditionControl {
  std::unique_ptr<CWnd> control;
  std::string caption;
  std::string kind;
  std::string field;
};

// A condition's control for a kind of the creation table, a child of the
// dialog; null for any other kind (with a log line).
std::unique_ptr<CWnd> CreateImpControl(CWnd* dialog, int controlId, const std::string& caption, const std::string& kind,
                                       const std::string& field);
// The request value of a condition: a text.
std::string GetImpControlValue(const ConditionControl& condition);
// The list id of the column settings of a query id (0 for any other).
int ModeQueryListId(const std::string& queryId);

class CModeQueryDlg : public CPageQueryVeltraDlg {
 public:
  CModeQueryDlg(const std::string& queryId, CWnd* parent, const std::string& caption = "");
  ~CModeQueryDlg() override;

  void CreateControls() override;
  void InitChildren() override;
  bool CheckInput() override;
  QueryConditions GetFilterPairs() override;

  int BuildConditionControls();
  const ConditionControl* FindCondition(const std::string& field) const;
  CWnd* GetConditionControl(const std::string& field) const;
  void SetDatesToLastExchDate();
  void SetupProdCodeCombo(int marketKind);
  void SetupFpProdCodeCombo();
  void LinkFeeCodeCombos();
  void AddOperationButton(const char* text);
  const std::vector<std::unique_ptr<ConditionControl>>& Conditions() const { return m_records; }
  CMyButton& GetOperationButton() { return m_operationButton; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnDestroy();
  afx_msg void OnOperationButton();
  DECLARE_MESSAGE_MAP()

 private:
  void NameSpecificSetup();

  std::map<std::string, ConditionControl*> m_byField;
  std::vector<std::unique_ptr<ConditionControl>> m_records;
  std::map<HWND, std::pair<std::string, std::string>> m_links;
  CMyButton m_operationButton;
};

#pragma once
// Offset of margin with stored metal: the application window (4610/1) with
// the estimate of what the quantity is worth, opened through the account
// type gate, and the three windows that follow the offsets: the
// applications (4610/0, revoke 4610/2, command 1098), the offsets in force
// (4612/0, cancellation 4612/2, command 1097) and the offset products on a
// trading date (4611, command 1096).
#include <string>
#include <vector>

#include "client/controls/BaseDialog.h"
#include "client/controls/CustomLists.h"
#include "client/controls/DataCombos.h"
#include "client/controls/HostedDialog.h"
#include "client/controls/LimitInputEdit.h"
#include "client/pledge/PledgeLists.h"

// The estimate of an offset: ((price × quantity) × price multiplier) ×
// discount rate, 0 when either text is empty, held at fund multiple ×
// stock; the price is the last, else the opening, else the previous close.
struct OffsetEstimateInput {
  double last = 0, open = 0, lastClose = 0;
  double quantity = 0;
  std::string priceMul, disRate;
  double fundMul = 0, stock = 0;
};
double OffsetEstimate(const OffsetEstimateInput& input);

// The first fault of a due date against the trading date and the longest
// term in days, or null: before the trading date, or beyond it by more than
// the term.
const char* DueDateFault(const std::string& dueDate, const std::string& exchDate, int mostDays);

// The account type gate, then the application window; true when it ended
// with IDOK (the caller then queries again).
bool OpenOffsetApplication(CWnd* caller);

class CChargeApplyDlg : public CBaseDialog {
 public:
  CChargeApplyDlg();

  const std::string& ProductId() const { return m_productId; }

  void FillProducts();
  void ClearFields();
  bool ValidateInput();

  afx_msg void OnProductChanged();
  afx_msg void UpdateEstimate();
  afx_msg void OnApply();

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void OnOK() override { OnApply(); }

  DECLARE_MESSAGE_MAP()

 private:
  std::string Text(int id) const;
  std::string InstId() const;

  std::string m_productId;
  CDataComb m_product;
  CLimitInputEdit m_bankAcct, m_quantity;
};

// What the three flow windows share: the list with its columns, the
// product combo, the date pickers set to today and the query.
class COffsetFlowDlg : public CHostedDialog {
 public:
  COffsetFlowDlg(UINT templateId, const char* listName, const std::vector<ListColumn>& columns, CWnd* parent,
                 bool hosted);

  CMulLanListCtl& ListCtl() { return m_list; }

  afx_msg void OnQuery();

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;

  // The window's own controls, before the first query.
  virtual void InitControls() {}
  // True when the query may run.
  virtual bool ValidateDates() { return true; }
  // Sends the window's query; true with the answer's table.
  virtual bool SendQuery(HashtableMsg& table) = 0;
  // After a query that passed its date check.
  virtual void AfterQuery() {}
  std::string Text(int id) const;
  std::string Date(int id) const;
  bool DateOrder(int first, int second, const char* message);

  const char* m_listName;
  const std::vector<ListColumn>& m_columns;
  CMulLanListCtl m_list;
  CDataComb m_product;

  DECLARE_MESSAGE_MAP()
};

// The two flow windows with an application button and an action on the
// selected row (revoke, apply for cancellation).
class COffsetActionDlg : public COffsetFlowDlg {
 public:
  using COffsetFlowDlg::COffsetFlowDlg;

  // Given false, disables the action button.
  void EnableRevokeButton(bool enable);

  afx_msg void OnApplication();
  afx_msg void OnAction();

 protected:
  void InitControls() override;
  void AfterQuery() override { EnableRevokeButton(false); }
  afx_msg void OnFlowChanged(NMHDR* header, LRESULT* result);
  // Whether a selected row allows the action.
  virtual bool RowAllowsAction(int row) = 0;
  // Sends the action for the row; true on success.
  virtual bool SendAction(int row) = 0;

  CLimitInputEdit m_number;

  DECLARE_MESSAGE_MAP()
};

class CChargeMarginDlg : public COffsetActionDlg {
 public:
  CChargeMarginDlg(CWnd* parent, bool hosted);

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  bool ValidateDates() override;
  bool SendQuery(HashtableMsg& table) override;
  bool RowAllowsAction(int) override { return true; }
  bool SendAction(int row) override;

 private:
  CCmbCodeTable m_state;
};

class CChargeCancelDlg : public COffsetActionDlg {
 public:
  CChargeCancelDlg(CWnd* parent, bool hosted);

 protected:
  bool ValidateDates() override;
  bool SendQuery(HashtableMsg& table) override;
  bool RowAllowsAction(int row) override;
  bool SendAction(int row) override;
};

class COffsetDlg : public COffsetFlowDlg {
 public:
  COffsetDlg(CWnd* parent, bool hosted);

 protected:
  bool SendQuery(HashtableMsg& table) override;
};

constexpr const char* kOffsetMarginFlowList = "OffsetMarginFlow";
constexpr const char* kOffsetCancelFlowList = "OffsetCancelFlow";
constexpr const char* kOffsetFlowList = "OffsetFlow";

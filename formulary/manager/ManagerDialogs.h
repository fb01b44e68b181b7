#pragma once
// Small dialogs of the formula library that the analysis tools build on:
// - CDlgStockList ("测试股票", template 7125): a list of stocks with one
//   optional fixed stock, filled through the host's keyboard wizard and by
//   stocks the host drags onto it;
// - CSelUnionDlg ("请选择组合条件", 7123): choosing and deleting the combined
//   conditions of the stock selection;
// - CDlgInputUnionName ("保存组合条件", 223): the name of a combined
//   condition.
#include <afxwin.h>

#include <vector>

#include "quotation/controls/dialogs/BaseDialog.h"
#include "quotation/controls/dialogs/ListBase.h"

class StockUserInfo;
class ICombinedConditions;
struct CompileDragData;

// "Compile Data" codes of the stock list to the host.
constexpr WPARAM kCompileDataStockOfCode = 19;
constexpr WPARAM kCompileDataKeyboardWizard = 23;
// What the stock list offers the host's keyboard wizard: the key message and
// the window the wizard reports the chosen stock to.
struct KeyboardWizardOffer {
  const MSG* message;
  HWND window;
};

class CDlgStockList : public CQelBaseDialog {
 public:
  explicit CDlgStockList(CWnd* parent = nullptr);
  INT_PTR DoModal() override;

  // Replaces the list by a copy of stocks and sets the fixed stock (or none).
  void SetStocks(StockUserInfo* fixed, const std::vector<StockUserInfo*>& stocks);
  // Replaces out by a copy of the dialog's stocks (without the fixed one).
  void GetStocks(std::vector<StockUserInfo*>& out) const { out = m_stocks; }
  CQelListCtrlBase& List() { return m_list; }
  // A stock dropped by the host ("Compile Drag Data"): 0, or -1 when the
  // host knows no stock for the record.
  LRESULT OnStockDropped(const CompileDragData* drag);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnCancel() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // Offers a key message to the host's keyboard wizard; true when taken.
  bool OfferToHost(const MSG& message);
  void FillList();
  void DeleteMarked();
  int AddRow(int row, const StockUserInfo* stock);

  std::vector<StockUserInfo*> m_stocks;  // not owned
  StockUserInfo* m_pFixed = nullptr;
  CQelListCtrlBase m_list;
};

class CSelUnionDlg : public CQelBaseDialog {
 public:
  CSelUnionDlg(ICombinedConditions* conditions, CWnd* parent);
  INT_PTR DoModal() override;
  CListBox& List() { return m_list; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  // The index of the selected entry's record in the owner's array, or -1.
  int SelectedCondition() const;
  ICombinedConditions* m_pConditions;
  CListBox m_list;
};

class CDlgInputUnionName : public CQelBaseDialog {
 public:
  explicit CDlgInputUnionName(CWnd* parent = nullptr);
  INT_PTR DoModal() override;
  CString m_strName;

 protected:
  void OnOK() override;
};

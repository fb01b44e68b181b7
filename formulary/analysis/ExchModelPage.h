#pragma once
// The wizard's page "市场模型设置" (template 137): single-stock or
// whole-market test (with its limits of stocks held and bought at once),
// the funds, the fee rate and the list of test stocks. Stocks are added
// through the host's keyboard wizard (the host sends the pick back as
// "Compile Data Drag" through the sheet) and removed with "删除股票"; the
// stocks are the host's records and are never freed here. Leaving the page
// forward needs at least one stock ("股票不能为空").
#include <afxcmn.h>

#include <memory>
#include <vector>

#include "formulary/analysis/ExchPageBase.h"
#include "formulary/engine/LineRecords.h"

class CWizPageExchModel : public CWizPageExchBase {
 public:
  // A test group the host keeps: a name and a number.
  struct TestGroup {
    CString name;
    int value = 0;
  };
  using TestGroups = std::vector<TestGroup>;

  explicit CWizPageExchModel(CWnd* parent);

  BOOL OnKillActive(int direction) override;
  void OnSetActive() override;
  BOOL SaveControls() override;
  BOOL LoadFrom(TExchHead* record) override;
  BOOL PreTranslateMessage(MSG* msg) override;

  // Adds the host's stock of a pick of the keyboard wizard; -1 without one.
  LRESULT AddPickedStock(const CompileDragData* pick);
  void RemoveClickedStock();
  const std::vector<StockUserInfo*>& TestStocks() const { return m_arTestStocks; }
  const TExchModel& Record() const { return m_Model; }
  int ClickedItem() const { return m_nClickedItem; }
  TestGroups* Groups() { return m_pTestGroups.get(); }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  enum : UINT {
    IDC_SINGLE = 1842,
    IDC_WHOLE = 1843,
    IDC_HOLD_LABEL = 1888,
    IDC_MAX_HOLD = 1847,
    IDC_HOLD_UNIT = 1889,
    IDC_BUY_GROUP = 1890,
    IDC_BUY_ALL = 1166,
    IDC_BUY_AT_MOST = 1845,
    IDC_MAX_BUY = 1846,
    IDC_BUY_UNIT = 1892,
    IDC_RANDOM = 1856,
    IDC_BY_INDICATOR = 106,
    IDC_DESCENDING = 1874,
    IDC_ASCENDING = 1794,
    IDC_SORT_TEXT = 1873,
    IDC_FUNDS_LABEL = 1372,
    IDC_FUNDS = 1163,
    IDC_FEE_RATE = 1164,
    IDC_STOCKS = 1335,
    IDC_ADD = 1014,
    IDC_REMOVE = 1016,
    IDC_GROUP_NAMES = 1364,
    IDC_GROUPS = 1654,
  };
  void LoadControls();
  void ShowWholeMarket(bool show);
  void FillList();
  void SelectRow(int row);
  void UpdateRemoveButton();
  void ShowSortText();
  void ChooseSortFormula();
  bool OfferKey(const MSG& message);
  CString GroupNames() const;

  TExchModel m_Model;
  std::vector<StockUserInfo*> m_arTestStocks;
  std::unique_ptr<TestGroups> m_pTestGroups;
  int m_nClickedItem = -1;
  CListCtrl m_wndStocks;
};

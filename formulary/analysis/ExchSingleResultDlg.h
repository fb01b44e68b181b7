#pragma once
// "评测结果" (template 7120): the results of one evaluation run for all
// tested stocks in five tabs, "摘要", "详细", "明细" (the deal list), "设定"
// and "提示"; below them the list of the run's stocks (hidden when fewer
// than two stocks were tested), whose picked row chooses the stock the
// tabs show (the first row: all stocks). The window is modeless, made once
// by the wizard sheet and then shown and hidden ("关闭窗口" and Esc hide
// it); when it is destroyed it clears its owner's pointer to it and
// deletes itself.
#include <afxcmn.h>

#include "formulary/analysis/ExchCalcMain.h"
#include "formulary/analysis/ExchReport.h"
#include "quotation/controls/dialogs/BaseDialog.h"
#include "quotation/controls/dialogs/Edits.h"

class CDlgSingleExchCalcResult : public CQelBaseDialog {
 public:
  enum : UINT { IDD = 7120 };
  enum Tab { kSummary, kDetails, kDeals, kSettings, kTips };
  // Creates the (hidden) window at once; ownerSlot is cleared when it goes.
  CDlgSingleExchCalcResult(CWnd* parent, CDlgSingleExchCalcResult** ownerSlot);
  ~CDlgSingleExchCalcResult() override;

  // Prepares tabs, lists and report for calc (null: the running one).
  int InitResult(CExchCalcMain* calc, int run);
  // Shows the run (a combination number); nothing when there is none.
  void ShowRun(int run);
  void ShowCurrentTab();
  void Layout();

  int Run() const { return m_nRun; }
  CExchCalcMain* Calc() const { return m_pCalc; }
  CQelTabCtrl& Tabs() { return m_wndTabs; }
  CListCtrl& Deals() { return m_wndDeals; }
  CListCtrl& Stocks() { return m_wndStocks; }
  CRichEditCtrlResult& Report() { return m_wndReport; }

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;
  // Enter hides the window as Esc does.
  void OnOK() override { Hide(); }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  enum : UINT { IDC_TABS = 7038, IDC_SAVE = 7056, IDC_HIDE = 7087, IDC_DEALS = 7088, IDC_STOCKS = 7089 };
  void Hide();

  CExchCalcMain* m_pCalc = nullptr;
  int m_nRun = 0;
  CDlgSingleExchCalcResult** m_ppOwner;
  CRichEditCtrlResult m_wndReport;
  CQelTabCtrl m_wndTabs;
  CListCtrl m_wndDeals;
  CListCtrl m_wndStocks;
};

#pragma once
// The batch evaluation behind the dialog "交易优选": a list of trade-system
// formulas evaluated one after the other, each with all its parameters
// optimised, keeping each formula's best run. The dialog passes the
// worker's notifications on to OnNotify; each formula's end (7774) or
// failure (7773) starts the next one from the notification, and the batch
// reports 7775 started, 7776 stopped and 7778 finished to the dialog.
#include <afxcmn.h>

#include "formulary/analysis/ExchCalcMain.h"

class CFormulaKindTree;
class CQelProgressCtrl;

// 1 while a batch runs, 0 after a stop, -1 after a refused continuation.
extern int g_nBatchState;

class CExchBatchCalc : public CExchCalcMain {
 public:
  CExchBatchCalc();
  ~CExchBatchCalc() override;

  // The formulas of a manager page (its formula entries in order).
  void CollectFormulas(const CFormulaKindTree* group);
  // Check boxes, full rows, the columns "交易名称" to "成功率".
  void InitList(CListCtrl* list);
  void FillList(CListCtrl* list);
  // nRow -1 appends a row for the formula; either way its best run's five
  // values are written.
  void AddRow(CListCtrl* list, CExpression* pExpression, int nRow);
  void CheckAll(CListCtrl* list, BOOL bCheck);
  void TakeTicked(CListCtrl* list);
  // The stored best run of the formula (an empty one stored when none).
  TExchCaclResult* GetBestOf(CExpression* pExpression);
  int StoreBest(CExpression* pExpression, TExchCaclResult* run);
  int FindFormula(CExpression* pExpression) const;
  int FindTicked(int n) const;
  void DeleteBest();

  // 1 when a running batch does not stop, else 0.
  int StartBatch();
  int StopBatch();
  int Next(int n);
  // The notifications of the worker as the dialog passes them on.
  LRESULT OnNotify(WPARAM wParam, LPARAM lParam);

  CArray<CExpression*, CExpression*> m_arFormulas;  // not owned
  CArray<CExpression*, CExpression*> m_arTicked;
  CMapStringToPtr m_mapBest;  // name -> owned TExchCaclResult
  CArray<StockUserInfo*, StockUserInfo*> m_arTestStocks;
  StockUserInfo* m_pDefaultStock = nullptr;
  int m_nCriterion = 0;
  int m_nOption1 = 0;
  int m_nOption2 = 1;
  int m_nOption3 = 0;
  int m_nOption4 = 0;
  CListCtrl* m_pList = nullptr;
  CQelProgressCtrl* m_pProgress = nullptr;
  int m_nCurrent = -1;
  int m_nProgressTotal = 0;
  double m_dProgressShare = 0;
};

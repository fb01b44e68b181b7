#pragma once
// The block chart (template 7009, `CDlgBlockPicAnalysis`): how the values of
// one project column of the block analysis are spread, a histogram of all
// stocks of the group (green) against the stocks of one block (red), values
// up the side and counts across; the block's stocks with their values in a
// list, where a double click marks a stock's bucket and has the host show
// the stock. Modeless; it deletes itself when its window is gone.
#include <afxwin.h>

#include <vector>

#include "formulary/analysis/BlockAnalysis.h"
#include "quotation/controls/dialogs/BaseDialog.h"

class CDlgBlockPicAnalysis : public CQelBaseDialog {
 public:
  enum : UINT { IDD = 7009, IDC_LIST = 7040, IDC_AREA = 7054 };
  static constexpr int kBuckets = 100;
  // Nothing given is owned; `column` is the list column of the clicked cell.
  CDlgBlockPicAnalysis(CWnd* parent, const BlockTypeInfo* group, const StockSortList* sorted, int block, int column);
  BOOL CreateWindowIn(CWnd* parent);

  double Minimum() const { return m_dMin; }
  double Maximum() const { return m_dMax; }
  const std::vector<int>& BlockCounts() const { return m_block; }
  const std::vector<int>& GroupCounts() const { return m_group; }
  int BlockTop() const { return m_nMaxA; }
  int GroupTop() const { return m_nMaxB; }
  int Selected() const { return m_nSelected; }
  CListBox& List() { return m_list; }
  // The bucket of a value, -1 for none.
  int BucketOf(double value) const;
  // The divisor of the value labels and the unit label.
  static double ValueDivisor(double minimum, double maximum);
  static CString UnitLabel(double divisor);
  // A double click on list entry `index`.
  void OnPick(int index);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override { DestroyWindow(); }
  void PostNcDestroy() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Compute();
  void Paint(CDC& dc);
  void PaintMarkers(CDC& dc);

  const BlockTypeInfo* m_pGroup;
  const StockSortList* m_pSorted;
  int m_nBlock;
  int m_nValue;
  double m_dMin = 99999.0;
  double m_dMax = -99999.0;
  std::vector<int> m_block = std::vector<int>(kBuckets, 0);
  std::vector<int> m_group = std::vector<int>(kBuckets, 0);
  int m_nMaxA = 1;
  int m_nMaxB = 1;
  int m_nSelected = 0;
  CRect m_area;
  double m_dVu = 1, m_dHu = 1;
  COLORREF m_background = (COLORREF)-1;
  std::vector<int> m_positions;  // list entry → the stock's position in the group
  CListBox m_list;
};

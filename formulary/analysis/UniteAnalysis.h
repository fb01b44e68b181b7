#pragma once
// The unite analysis "联动分析" (template 7010, `CDlgUniteAnalysis`): one line
// per company whose shares trade on several markets (A, B and H share, from
// Setting\UniteAnalyseStock.ini), one column per property of a share or a
// ratio between the A share and its B or H share. The columns are chosen
// from the list header's menu (the host's titles "联动分析") and kept in
// Setting\UniteAnalyseColName.def. A new modeless window per request 0xC00;
// it deletes itself when its window is gone.
#include <afxcmn.h>
#include <afxwin.h>

#include <vector>

#include "formulary/manager/ManagerLists.h"
#include "quotation/controls/dialogs/BaseDialog.h"

class StockUserInfo;

struct CUniteLineData {
  StockUserInfo* shares[3] = {};  // A, B, H
};
struct UniteColData {
  WORD id = 0;
  CString title;
};
struct DisplayLineData {
  std::vector<CString> cells;
  int line = 0;
  int row = 0;
};

// UniteAnalyseColName.def: the count, then every column's id and title.
std::vector<UniteColData> ReadUniteColumns(const CString& path);
bool WriteUniteColumns(const CString& path, const std::vector<UniteColData>& columns);

class CDlgUniteAnalysis : public CQelBaseDialog {
 public:
  enum : UINT { IDD = 7010, IDC_LIST = 1104, ID_REMOVE_COLUMN = 11271, ID_FIRST = 11223, ID_LAST = 11323 };
  explicit CDlgUniteAnalysis(CWnd* parent);
  BOOL CreateWindowIn(CWnd* parent);
  CString m_strStockFile;
  CString m_strColumnFile;

  const std::vector<CUniteLineData>& Lines() const { return m_lines; }
  const std::vector<UniteColData>& Columns() const { return m_columns; }
  const std::vector<DisplayLineData>& Rows() const { return m_rows; }
  CBaseListCtrl& List() { return m_list; }
  // A field of a share; there is no source of field values: the id itself.
  static double GetFieldValue(const CString& code, int column);
  // The header column the next command acts on.
  void SetHeaderColumn(int column) { m_nHeaderColumn = column; }
  void OnColumnCommand(UINT id);
  void SortBy(int column);
  void OnDoubleClick(int item, int subItem);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnOK() override {}
  void OnCancel() override;
  void PostNcDestroy() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ReadLines();
  CString Cell(const CUniteLineData& line, WORD id) const;
  void Compute(size_t column);
  void ResetColumns();
  void FillList();

  std::vector<CUniteLineData> m_lines;
  std::vector<UniteColData> m_columns;
  std::vector<DisplayLineData> m_rows;
  int m_nHeaderColumn = 0;
  int m_nSortColumn = 255;
  int m_nSortFlag = 0;
  bool m_bSaved = false;
  CBaseListCtrl m_list;
};

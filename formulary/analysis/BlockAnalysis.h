#pragma once
// The block analysis "板块分析 " (template 7008, `CDlgBlockAnalysis`): for
// every block of a block group one row with its name, its stock count and
// one aggregated value per project column (an indicator formula, a
// statistic method and a display format). The market program builds the
// groups and computes every stock's values ("Compile Data" 10, 11); the
// window aggregates them per block, lists, sorts and exports them. The
// project columns live in Setting\blockanalyse.def. One window at most
// (request 0xB00), modeless, a child of the formula manager.
#include <afxcmn.h>
#include <afxwin.h>

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "formulary/engine/BlockGroups.h"
#include "formulary/manager/ManagerLists.h"
#include "quotation/controls/dialogs/BaseDialog.h"
#include "quotation/controls/dialogs/Edits.h"
#include "quotation/foundation/stocks/CodeKey.h"

// One column of the list.
struct ListColHandName {
  CString name;
  CString formula;
  int method = 0;  // 0 mean, 1 mean weighted by the stocks' weights, 2 total
  int format = 1;  // 0 "123", 1 "123.45", 2 "123.456", 3 "1.2345E+2"
  int width = 70;
};

struct StockSortData {
  int code = 0;
  int position = 0;
  // The code itself: the codes of letters (gold, futures) all have the
  // number 0, and codes of one number are told apart by it.
  std::string text;
  // The bourse of the code's type (its market and exchange, 0 when not
  // known): the same code on two bourses (a Shanghai and a Shenzhen share,
  // an index and a share) names two stocks.
  uint16_t bourse = 0;
};
using StockSortList = std::vector<StockSortData>;

// The number of the leading digits of a code (0 when it starts otherwise).
int CodeNumber(const char* code);
// The record of a code (at most six characters) at that position, of any
// bourse.
StockSortData SortEntry(const char* code, int position);
// The record of a stock's key at that position.
StockSortData SortEntry(const CodeInfo& key, int position);
// Inserts keeping the codes ascending (after equal ones).
void InsertSorted(StockSortList& list, const StockSortData& entry);
// The stock's position in its group's stocks, or -1: among the records of
// the code's number the one of the code (the record found when they have no
// code); a record of a bourse is found only by a key of that bourse.
int FindStockPosition(const StockSortList& list, const char* code);
// The same by the stock's key: its code on its bourse.
int FindStockPosition(const StockSortList& list, const CodeInfo& key);
// A value cell in a column's display format.
CString FormatBlockValue(double value, int format);
// blockanalyse.def: the project columns (the two fixed ones are never
// stored).
std::vector<ListColHandName> ReadBlockColumns(const CString& path);
bool WriteBlockColumns(const CString& path, const std::vector<ListColHandName>& projects);

using BlockGroupList = std::vector<std::unique_ptr<BlockTypeInfo>>;

class CDlgBlockAnalysis : public CQelBaseDialog {
 public:
  enum : UINT {
    IDD = 7008,
    IDC_TABS = 1080,
    IDC_LIST = 1104,
    IDC_START = 7036,
    IDC_ADD = 7037,
    IDC_SAVE = 7055,
    IDC_CLOSE = 7057,
    ID_ADD_COLUMN = 32784,
    ID_EDIT_COLUMN = 32785,
    ID_DELETE_COLUMN = 32786,
  };
  struct Row {
    CString name;
    std::vector<double> numbers;  // 0 the stock count, k the value of column k + 1
  };
  struct GroupState {
    int computed = 2;
    std::vector<Row> rows;
    StockSortList sorted;
    bool requested = false;
  };

  CDlgBlockAnalysis(CWnd* parent, int unused);
  ~CDlgBlockAnalysis() override;
  BOOL CreateWindowIn(CWnd* parent);

  const std::vector<ListColHandName>& Columns() const { return m_columns; }
  std::vector<ListColHandName>& Columns() { return m_columns; }
  const std::vector<GroupState>& Groups() const { return m_groups; }
  CBaseListCtrl& List() { return m_list; }
  CString m_strDefinition;
  // The project dialog; tests replace it (true on OK).
  std::function<bool(ListColHandName& column, const CString& caption)> runProjectDialog;

  void Start();
  void Aggregate(int group);
  void SortBy(int column);
  void FillList(int group);
  bool SaveResults(const CString& path);
  void AddColumn(const ListColHandName& column);
  void DeleteColumn(int column, bool ask);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnOK() override {}
  void OnCancel() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT Send(WPARAM code, LPARAM lParam);
  void MakeRows(int group);
  void ResetColumns();
  void DiscardValues();
  void RebuildFormulaNames();
  void EnableControls(bool enable);
  void Layout();
  void OnDoubleClick(int item, int column);
  void EditColumn(int column);
  int CurrentGroup() const;

  std::vector<ListColHandName> m_columns;
  std::vector<CString> m_formulas;
  BlockGroupList* m_pGroupList = nullptr;
  std::vector<GroupState> m_groups;
  int m_nHeaderColumn = -1;
  bool m_bDestroyed = false;
  CQelTabCtrl m_tabs;
  CBaseListCtrl m_list;
};

// The add-project dialog "增加项目" (template 7011).
class CDlgAddProjectToBlock : public CQelBaseDialog {
 public:
  enum : UINT {
    IDD = 7011,
    IDC_NAME = 1089,
    IDC_FORMAT = 7042,
    IDC_METHOD = 7043,
    IDC_CANCEL = 7047,
    IDC_FORMULA = 7051,
    IDC_CHOOSE = 7053,
    IDC_NEW = 7054,
  };
  CDlgAddProjectToBlock(CWnd* parent, const ListColHandName& column, const CString& caption);
  INT_PTR DoModal() override;
  ListColHandName m_column;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  void EnableOk();
  // 新建指标: the manager's editor on a new indicator; its saved name
  // becomes the formula.
  void NewFormula();
  CString m_strCaption;
};

// Opens (or shows) the one block analysis window under the manager.
CDlgBlockAnalysis* OpenBlockAnalysis(CWnd* manager);
CDlgBlockAnalysis* CurrentBlockAnalysis();

#pragma once
// The paged query windows of today's and past days' records. Each is a paged
// list query (CPageQuery) described by a table: its template, title, list
// name and id, its filters (label and control, the request field each
// feeds), how its columns are shown, and the column carrying a price of the
// row's instrument. One class serves the table; the named classes are the
// windows the main window's commands open.
#include <memory>
#include <string>
#include <vector>

#include "client/controls/DateTimeCtrls.h"
#include "client/controls/InstCodeCombo.h"
#include "client/queries/PageQuery.h"

enum class FilterKind {
  kInst,       // instrument combo; sends the instrument id
  kTradeType,  // trade types of the chosen instrument's market kind
  kOffset,     // open/close flag (code table), disabled for instruments of other kinds
  kCodeTable,  // any code table, with an empty first entry
  kOrderCmd,   // order instruction kinds
  kVariety,    // delivery varieties, with an empty first entry
  kFeeCode,    // fee codes; choosing one fills the sub-fee combo
  kSubFee,     // sub-fee codes of the chosen fee code
  kDate,       // date picker, sent as YYYYMMDD
};

struct QueryFilterDef {
  UINT labelId;
  const char* labelSection;
  const char* labelKey;
  const char* labelDefault;
  UINT controlId;
  FilterKind kind;
  const char* codeType;    // code table of kOffset and kCodeTable
  const char* requestKey;  // the request field it feeds
};

enum class CellRule { kDate, kTime, kMoney, kAmount, kPrice, kYesNo, kCode };

struct ColumnRuleDef {
  const char* column;
  CellRule rule;
  const char* codeTable;
};

struct PagedQueryDef {
  UINT templateId;
  const char* titleKey;
  const char* titleDefault;
  const char* listName;
  int listId;
  std::vector<QueryFilterDef> filters;
  std::vector<ColumnRuleDef> rules;
  const char* instPriceColumn;  // shown with the row's instrument's decimals, or null
  int instMarketKind;           // the market kind the instrument combo lists (7 all)
  bool instNotify;              // the window hears instrument changes (3025)
  bool dateCheck;               // the start date may not follow the end date
  int marginColumn;             // the column of the margin tooltip, -1 none
  int marginOrigin;             // 0: the list's left edge, else that x
  int marginOverflowColumns;
};

// The descriptions of the eleven windows, by menu command.
const PagedQueryDef* FindPagedQueryDef(int commandId);

class CPagedQueryDlg : public CPageQuery {
 public:
  CPagedQueryDlg(const PagedQueryDef& def, CWnd* parent, bool hosted);
  ~CPagedQueryDlg() override;

  void LoadTexts() override;
  void ApplyColors() override;
  void RegisterFilters() override;
  bool CheckPageSize() override;
  QueryConditions GetConditions() override;
  void FormatValue(std::string& value, const std::string& columnId) override;
  std::vector<std::string> FormatRow(const ArrayListMsg& row) override;
  void FillRow(const ArrayListMsg& row, int index) override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  const PagedQueryDef& Def() const { return m_def; }
  // The control of a filter by its control id, or null.
  CWnd* FilterControl(UINT controlId) const;
  // The rectangle over which the margin tooltip shows now.
  RECT MarginRect();
  CToolTipCtrl* MarginTip() { return m_tip.get(); }

 protected:
  afx_msg LRESULT OnInstChanged(WPARAM, LPARAM);
  afx_msg void OnFeeCodeChanged();
  DECLARE_MESSAGE_MAP()

 private:
  struct Filter {
    const QueryFilterDef* def;
    std::unique_ptr<CStatic> label;
    std::unique_ptr<CWnd> control;
  };
  Filter* FindFilter(FilterKind kind);
  std::string ValueOf(const Filter& filter) const;

  const PagedQueryDef& m_def;
  std::vector<Filter> m_filters;
  std::unique_ptr<CToolTipCtrl> m_tip;
  RECT m_listRect{0, 0, 0, 0};
};

// The windows of the menu commands, by their class names.
template <int Command>
class CQueryWindowOf : public CPagedQueryDlg {
 public:
  CQueryWindowOf(CWnd* parent, bool hosted) : CPagedQueryDlg(*FindPagedQueryDef(Command), parent, hosted) {}
};
using CQueryTodEntryFlowDlg = CQueryWindowOf<1041>;
using CQueryTodMatchFlowDlg = CQueryWindowOf<1042>;
using CQueryTodPosiDlg = CQueryWindowOf<1044>;
using CQueryTodTransferFundDlg = CQueryWindowOf<1045>;
using CQueryHisEntryFlowDlg = CQueryWindowOf<1046>;
using CQueryHisMatchFlowDlg = CQueryWindowOf<1047>;
using CQueryHisPosiDlg = CQueryWindowOf<1048>;
using CQueryHisStoreDlg = CQueryWindowOf<1049>;
using CQueryHisFundFlowDlg = CQueryWindowOf<1050>;
using CQueryHisFundDlg = CQueryWindowOf<1051>;
using CQueryHisFeeDetailsDlg = CQueryWindowOf<1052>;

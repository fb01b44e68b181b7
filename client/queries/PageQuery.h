#pragma once
// The paged list queries of the trading client. CPageQueryBase owns the
// window: the filter bar (pairs a derived dialog registers, the query button,
// single items), the result list and the paging bar (first, previous, next
// and last page, the page and page-size selectors, the column settings and
// the export), their layout and the paging logic. CPageQuery owns what
// depends on the list: its column file, the paged query 6002 that names the
// list as query id and asks for the user's columns, the filling of the list,
// the reaction to saved column settings and the export.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "client/controls/Buttons.h"
#include "client/controls/CustomLists.h"
#include "client/controls/DataCombos.h"
#include "client/messages/MsgQuery.h"
#include "client/queries/QueryWindowBase.h"
#include "tradeapi/NestedMsg.h"

// Control ids of both query families.
enum : UINT {
  kIdQuery = 999,
  kIdFirstPage = 1573,
  kIdPrevPage = 1574,
  kIdNextPage = 1575,
  kIdLastPage = 1576,
  kIdPageCombo = 1577,
  kIdPageSizeCombo = 1578,
  kIdColumnSettings = 1579,
  kIdExport = 1580,
  kIdResultList = 1581,
};

// Sent through notification group 8 after the columns of a list were saved
// (wParam: the list id).
constexpr UINT kMsgColumnsSaved = 3036;

struct ListExportSheet;

using QueryConditions = std::vector<std::pair<std::string, std::string>>;

// What every query window does alike. The system font on every child but
// lists and their headers (they keep the list style's font); nothing without
// a window.
void ApplySystemFontToChildren(HWND window);
// Every static text among the window's children centred upright.
void CentreStaticChildren(HWND window);
// A list's columns read again from the list's column file, in the list style.
void LoadListColumns(CMulLanListCtl& list, const std::string& listName);
// The page sizes of the code table "paginal_num", smallest first, the
// first chosen.
void FillPageSizes(CComboBox& combo);
// The page size chosen in a combo filled by `FillPageSizes`; -1 without a
// choice.
int ChosenPageSize(const CComboBox& combo);
// The page combo's entries "第1页" to the page count, the current page chosen.
void FillPageNumbers(CComboBox& combo, int pageCount, int currentPage);
// The filter bar of a query window `cx` wide placed: each pair's label and
// control, the query button (restyled) and the single items (each with a
// window); gives the top of the list under it.
int PlaceFilterBar(int cx, const std::vector<std::pair<CWnd*, CWnd*>>& filterPairs, CMyButton& queryButton,
                   const std::vector<CWnd*>& singles);
// The list style of the query windows' result lists; nothing without a
// window.
void StyleResultList(CMulLanListCtl& list);
// A page's rows appended to the list: each row's number counts on from the
// pages before it, `fillRow` writes its columns.
void FillPageRows(CMulLanListCtl& list, const RspQueryPaged& rsp,
                  const std::function<void(const ArrayListMsg&, int)>& fillRow);
// One paged request: `send` (false when the window went away, and so is
// this) sends it and gives the trade handler's outcome; a refused request
// shows one page and fills nothing, an answered one is filled by `fill` and
// tells its page count and page.
bool RunPagedRequest(int& pageCount, int& currentPage, const std::function<bool(RspQueryPaged&, int&)>& send,
                     const std::function<void(const RspQueryPaged&)>& fill);
// The export's text columns (those `isKey` names) and alignments, as the
// list's column file shows the captions already read into `sheet`.
void DescribeExportColumns(ListExportSheet& sheet, CMulLanListCtl& list, const std::string& listName,
                           const std::function<bool(const std::string&)>& isKey);
// The result list and the query button of a query window, made as children
// of `parent` (placed later).
void CreateResultList(CWnd* parent, CMulLanListCtl& list);
void CreateQueryButton(CWnd* parent, CMyButton& query);
// The paging bar's windows made as children of `parent`: the four page
// buttons, the page and page-size combos, the column-settings and export
// buttons, in that order.
void CreatePagingControls(CWnd* parent, CMyButton (&pageButtons)[4], CComboBox& pageCombo, CComboBox& pageSizeCombo,
                          CMyButton& columnsButton, CMyButton& exportButton);
// A filter window handed to a query window: a label and its control become
// a pair, a single item's windows (each given) stand on their own.
void AddFilterWindows(std::vector<std::pair<CWnd*, CWnd*>>& pairs, std::vector<CWnd*>& singles, CWnd* first,
                      CWnd* second, bool single);
// One paged request sent through the trade handler with the window's
// conditions while `owner` waits; a failure's tip is shown here, on the
// window's thread. False when the window went away meanwhile.
bool SendPagedRequest(CWnd* owner, ReqQueryPaged& req, const QueryConditions& conditions, const std::string& operation,
                      RspQueryPaged& rsp, int& outcome);

class CPageQueryBase : public CQueryWindow {
 public:
  CPageQueryBase(UINT templateId, CWnd* parent, bool hosted, const std::string& caption);

  virtual void ResetPage();
  virtual void LoadPageSizes() {}
  virtual bool CheckPageSize();
  // False when the window was destroyed while it waited for the answer.
  virtual bool RunQuery(int& pageCount, int& currentPage) = 0;
  virtual void ExportToExcel(bool /*allPages*/) {}
  virtual void RegisterFilters() {}
  virtual void SetupColumns() {}
  virtual void OpenColumnSettings() {}

  void AddFilterItem(CWnd* label, CWnd* control, bool single);
  int GetCurrentPage() const;
  int GetPageSize() const;
  void Requery();
  void FillPageCombo(int pageCount, int currentPage);

  CMulLanListCtl& GetList() { return m_list; }
  CComboBox& GetPageCombo() { return m_pageCombo; }
  CComboBox& GetPageSizeCombo() { return m_pageSizeCombo; }

  BOOL OnInitDialog() override;
  void OnOK() override {}

 protected:
  // Creates a right-aligned label and places a combo of the given style; both
  // are then the dialog's children with these ids.
  void MakeLabel(CStatic& label, UINT id, const std::string& text);
  void MakeCombo(CComboBox& combo, UINT id, DWORD style);
  void MakeDatePicker(CWnd& picker, UINT id);
  void Navigate(UINT id);

  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnQueryClicked();
  afx_msg void OnPageButton(UINT id);
  afx_msg void OnPageSelected();
  afx_msg void OnPageSizeSelected();
  afx_msg void OnColumnSettingsClicked();
  afx_msg void OnExportClicked();
  DECLARE_MESSAGE_MAP()

 protected:
  CMulLanListCtl m_list;
  CMyButton m_pageButtons[4];
  CBaseComboBox m_pageCombo;
  CBaseComboBox m_pageSizeCombo;
  CMyButton m_columnsButton;
  CMyButton m_exportButton;
  CMyButton m_queryButton;
  std::vector<std::pair<CWnd*, CWnd*>> m_filterPairs;
  std::vector<CWnd*> m_singleItems;
};

class CPageQuery : public CPageQueryBase {
 public:
  CPageQuery(UINT templateId, CWnd* parent, bool hosted, const std::string& caption);

  void LoadPageSizes() override;
  bool RunQuery(int& pageCount, int& currentPage) override;
  void ExportToExcel(bool allPages) override;
  void SetupColumns() override { ReloadColumns(); }
  void OpenColumnSettings() override;

  virtual QueryConditions GetConditions() { return {}; }
  virtual void FillList(const RspQueryPaged& rsp);
  virtual void FillRow(const ArrayListMsg& row, int index);
  virtual void FormatValue(std::string& /*value*/, const std::string& /*columnId*/) {}
  virtual void LoadViewColumns();
  virtual bool IsKeyColumn(const std::string& columnId) const;
  virtual std::vector<std::string> FormatRow(const ArrayListMsg& /*row*/) { return {}; }

  void ApplyColors() override;
  void ApplyFonts() override;

  void ReloadColumns();
  // The row's value of a view column; empty when it is none or the row is
  // shorter.
  std::string GetValueByKey(const ArrayListMsg& row, const std::string& columnId) const;
  const std::string& GetListName() const { return m_listName; }
  int GetListId() const { return m_listId; }
  const std::vector<std::string>& GetViewColumns() const { return m_viewColumns; }
  // The request a page would carry now (page `page`, 0: the selected one).
  ReqQueryPaged BuildRequest(int page) const;
  // Sends one page, waiting in the busy state; the trade handler's result.
  // False when the window was destroyed while it waited for the answer.
  bool SendPage(RspQueryPaged& rsp, int page, const std::string& title, int& outcome);

  BOOL OnInitDialog() override;

 protected:
  afx_msg LRESULT OnColumnsSaved(WPARAM listId, LPARAM);
  DECLARE_MESSAGE_MAP()

 protected:
  void ExportCurrentList();
  void ExportAllPages();
  void WriteExport(std::vector<std::vector<std::string>> rows, int textRows);
  // An answer row's cells (in view order) as a row of the list's columns;
  // `number` is its number across the pages.
  std::vector<std::string> CellsUnderColumns(const std::vector<std::string>& cells, int number);

  std::string m_listName;
  int m_listId = 0;
  std::vector<std::string> m_viewColumns;
};

// A price text with the decimals of the instrument's tick (two when the
// instrument is unknown); an empty price stays empty.
std::string InstPriceText(const std::string& price, const std::string& instId);

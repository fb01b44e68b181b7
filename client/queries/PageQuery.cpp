/*
 * Runs paged queries against the server and shows the result one page at a time, between a filter
 * bar above and a paging bar below. The free functions work on controls handed to them; the base
 * class creates and lays out those controls and turns clicks into Requery, while the derived class
 * builds the request, fills the rows and exports them. A query runs from Requery through RunQuery
 * and SendPage to SendPagedRequest, and its reply comes back through FillList and the page combo.
 * The selected entry of that combo is the current page, so code that wants another page selects it
 * first and then calls Requery. The view columns name the fields in the request and also give the
 * order in which reply cells are read, so both must use the same list.
 */
#include "client/queries/PageQuery.h"

#include <cstdlib>
#include <map>

#include "client/business/CodeTableMgr.h"
#include "client/business/PriceText.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ColorFontMgr.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/ControlStyling.h"
#include "client/controls/ListStyle.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/queries/ListBase.h"
#include "client/queries/ListExport.h"
#include "client/queries/QueryLayout.h"
#include "client/trade/TradeHandler.h"

namespace {
// The order must follow the command ids, because button i is created with the id kIdFirstPage + i.
const char* const kPageButtonTexts[4] = {"|<<", "<", ">", ">>|"};

// Skips a window that is not created yet, so a layout can run before the controls exist. It moves
// without repainting, which leaves the redraw to the caller.
void PlacePaged(CWnd& window, const RECT& r) {
  if (window.GetSafeHwnd()) window.MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
}

void ShowPagedTip(const std::string& text) {
  CAppContext::Instance().ShowMessageBox(text, QueryText("Tips", "tip", "提示"), nullptr, MB_ICONEXCLAMATION);
}

std::vector<int> ReadInts(const std::string& file, const char* key) {
  std::vector<int> out;
  for (int v : CListCtlEx::ReadConfigNumbers(file.c_str(), key)) out.push_back(v);
  return out;
}

// The enumeration also reaches grandchildren, so the header inside a list arrives as a window of
// its own and needs its own test.
bool IsListOrHeader(HWND child) {
  char name[64] = {};
  ::GetClassName(child, name, sizeof name);
  return strcmp(name, "SysListView32") == 0 || strcmp(name, "SysHeader32") == 0;
}

BOOL CALLBACK SetChildFont(HWND child, LPARAM font) {
  // Lists and their headers keep the font they have; the other children get the new one.
  if (!IsListOrHeader(child)) ::SendMessage(child, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
  return TRUE;
}

// SS_CENTERIMAGE centres a label's text vertically, in line with the control beside it. Returning
// TRUE keeps the enumeration going.
BOOL CALLBACK CentreStatic(HWND child, LPARAM) {
  char name[64] = {};
  ::GetClassName(child, name, sizeof name);
  if (strcmp(name, "Static") == 0)
    ::SetWindowLong(child, GWL_STYLE, ::GetWindowLong(child, GWL_STYLE) | SS_CENTERIMAGE);
  return TRUE;
}
}  // namespace

void ApplySystemFontToChildren(HWND window) {
  CFontObj* font = CFontMgr::Instance().GetFont("System");
  if (window && font && font->GetSafeHandle())
    ::EnumChildWindows(window, &SetChildFont, reinterpret_cast<LPARAM>(font->GetSafeHandle()));
}

void CentreStaticChildren(HWND window) { ::EnumChildWindows(window, &CentreStatic, 0); }

// The reset comes first because ReloadColumns calls this again on a list that already has columns.
void LoadListColumns(CMulLanListCtl& list, const std::string& listName) {
  list.ResetList();
  list.LoadColumns(CConfigMgr::Instance().GetListIniPath(listName).c_str());
  ApplyListStyle(&list, 24);
}

// The map sorts the sizes as numbers: codes 100, 20 and 50 are listed as 20, 50, 100, where text
// order would put 100 first. If two codes give the same number, the first one's text stays. The
// smallest size is selected at the start.
void FillPageSizes(CComboBox& combo) {
  combo.ResetContent();
  std::map<int, std::string> sizes;
  for (const CodeItem& item : CCodeTableMgr::GetCodeList("paginal_num"))
    sizes.emplace(atoi(item.codeId.c_str()), item.codeDesc);
  int index = 0;
  for (const auto& size : sizes) {
    combo.InsertString(index, size.second.c_str());
    // The size travels as item data, so ChosenPageSize does not have to parse the displayed text.
    combo.SetItemData(index, static_cast<DWORD_PTR>(size.first));
    ++index;
  }
  if (!sizes.empty()) combo.SetCurSel(0);
}

// Gives -1 when no size is selected.
int ChosenPageSize(const CComboBox& combo) {
  const int selected = combo.GetCurSel();
  return selected < 0 ? -1 : static_cast<int>(combo.GetItemData(selected));
}

// Page i sits at index i - 1, and currentPage counts from 1. Selecting an entry from code sends no
// CBN_SELCHANGE, so filling the combo does not start another query.
void FillPageNumbers(CComboBox& combo, int pageCount, int currentPage) {
  combo.ResetContent();
  for (int i = 1; i <= pageCount; ++i) {
    char text[32];
    snprintf(text, sizeof text, "第%d页", i);
    combo.InsertString(i - 1, text);
  }
  combo.SetCurSel(currentPage - 1);
}

// Lays out the label and control pairs, the query button and the single windows for a width of cx,
// and returns the top edge left for the list. The measured pairs and the resulting rectangles
// share the index of filterPairs. The entries of singles must not be null, since they are
// dereferenced here.
int PlaceFilterBar(int cx, const std::vector<std::pair<CWnd*, CWnd*>>& filterPairs, CMyButton& queryButton,
                   const std::vector<CWnd*>& singles) {
  const std::vector<FilterPairIn> pairs = MeasureFilterPairs(filterPairs);
  const bool query = queryButton.GetSafeHwnd() != nullptr;
  const FilterBarOut bar = LayoutFilterBar(cx, pairs, query, static_cast<int>(singles.size()));
  for (size_t i = 0; i < filterPairs.size(); ++i) {
    // A pair without a label window is skipped together with its control; this also guards the
    // dereference of the label below.
    if (!pairs[i].labelExists) continue;
    PlacePaged(*filterPairs[i].first, bar.labels[i]);
    if (filterPairs[i].second) PlacePaged(*filterPairs[i].second, bar.controls[i]);
  }
  if (query) {
    PlacePaged(queryButton, bar.query);
    queryButton.LoadStyle();
  }
  for (size_t i = 0; i < singles.size(); ++i) PlacePaged(*singles[i], bar.singles[i]);
  return bar.listTop;
}

// The captions must be in the sheet before this call, because one text flag is added per caption
// and the alignments are cut to the same count. Columns that isKey accepts are marked as text.
void DescribeExportColumns(ListExportSheet& sheet, CMulLanListCtl& list, const std::string& listName,
                           const std::function<bool(const std::string&)>& isKey) {
  for (size_t j = 0; j < sheet.captions.size(); ++j)
    sheet.textColumns.push_back(isKey(list.GetColumnKey(static_cast<int>(j)).GetString()));
  const std::string file = CConfigMgr::Instance().GetListIniPath(listName);
  sheet.alignments = DisplayedColumnAlignments(ReadInts(file, "AllColumnAligns"), ReadInts(file, "UserColumnIndexs"),
                                               sheet.captions.size());
}

void CreateResultList(CWnd* parent, CMulLanListCtl& list) {
  list.SetOwnScrollBars();
  // The empty rectangle is replaced by the first layout. LVS_SHOWSELALWAYS keeps the selected row
  // marked while the focus is elsewhere.
  list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 0, 0),
              parent, kIdResultList);
}

void CreateQueryButton(CWnd* parent, CMyButton& query) {
  query.Create(QueryText("Custom", "Query", "查询").c_str(), WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), parent,
               kIdQuery);
}

void CreatePagingControls(CWnd* parent, CMyButton (&pageButtons)[4], CComboBox& pageCombo, CComboBox& pageSizeCombo,
                          CMyButton& columnsButton, CMyButton& exportButton) {
  const CRect none(0, 0, 0, 0);
  // The four ids must be consecutive, because the message map routes the range from kIdFirstPage
  // to kIdLastPage to one handler.
  for (int i = 0; i < 4; ++i)
    pageButtons[i].Create(kPageButtonTexts[i], WS_CHILD | WS_VISIBLE, none, parent, kIdFirstPage + i);
  const DWORD comboStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST;
  pageCombo.Create(comboStyle, none, parent, kIdPageCombo);
  pageSizeCombo.Create(comboStyle, none, parent, kIdPageSizeCombo);
  columnsButton.Create("设置显示列", WS_CHILD | WS_VISIBLE, none, parent, kIdColumnSettings);
  exportButton.Create("导出Excel", WS_CHILD | WS_VISIBLE, none, parent, kIdExport);
}

// A pair is kept as given, even with a null member, while single items are added one by one and
// nulls are dropped.
void AddFilterWindows(std::vector<std::pair<CWnd*, CWnd*>>& pairs, std::vector<CWnd*>& singles, CWnd* first,
                      CWnd* second, bool single) {
  if (!single) {
    pairs.emplace_back(first, second);
    return;
  }
  if (first) singles.push_back(first);
  if (second) singles.push_back(second);
}

// The return value and the outcome say different things: false means that RunWhileBusy reported
// failure, while true means the transaction ran and outcome tells how it ended, with 0 as success.
bool SendPagedRequest(CWnd* owner, ReqQueryPaged& req, const QueryConditions& conditions, const std::string& operation,
                      RspQueryPaged& rsp, int& outcome) {
  const ExtraPairs pairs(conditions.begin(), conditions.end());
  // Until the transaction writes its result the outcome is a failure, so a run that never got that
  // far cannot be read as success.
  outcome = -1;
  // The transaction runs off the window's thread; its tip, shown only on
  // failure, is shown here, on the window's thread.
  if (!RunWhileBusy(owner, [&] { outcome = CTradeHandler::Instance().QueryPaged(rsp, req, pairs, 3, operation); }))
    return false;
  if (CTradeHandler::NeedShowResult(outcome, 2)) {
    const TipStyle style;
    CTradeHandler::ShowResultTip(outcome, style.kind, style.popup, operation, rsp, style.append);
  }
  return true;
}

void StyleResultList(CMulLanListCtl& list) {
  if (list.GetSafeHwnd()) ApplyListStyle(&list, 24);
}

// Expects an empty list, since rows are inserted from index 0 and would push older ones down. The
// row must be inserted before its cells can be set.
void FillPageRows(CMulLanListCtl& list, const RspQueryPaged& rsp,
                  const std::function<void(const ArrayListMsg&, int)>& fillRow) {
  for (unsigned i = 0; i < rsp.alm_result.size(); ++i) {
    const int row = static_cast<int>(i);
    list.InsertItem(row, "");
    // Numbering continues across pages and uses the page and size of the reply, not the combos.
    // Page 3 with 20 rows per page starts at (3 - 1) * 20 + 0 + 1 = 41.
    const int number = (rsp.curr_page - 1) * rsp.paginal_num + row + 1;
    list.SetItemText(row, "num", std::to_string(number).c_str());
    fillRow(rsp.alm_result.GetValue(i), row);
  }
}

// Separates three endings. If send returns false, the caller's page values stay untouched; if the
// outcome is not 0, nothing is filled and the paging falls back to page 1 of 1; otherwise the rows
// are filled and the paging is taken from the reply.
bool RunPagedRequest(int& pageCount, int& currentPage, const std::function<bool(RspQueryPaged&, int&)>& send,
                     const std::function<void(const RspQueryPaged&)>& fill) {
  RspQueryPaged rsp;
  rsp.page_count = 1;
  rsp.curr_page = 1;
  int outcome = -1;
  if (!send(rsp, outcome)) return false;
  if (outcome != 0) {
    pageCount = 1;
    currentPage = 1;
    return true;
  }
  fill(rsp);
  pageCount = rsp.page_count;
  currentPage = rsp.curr_page;
  return true;
}

std::string InstPriceText(const std::string& price, const std::string& instId) {
  // An empty price stays empty; atof would turn it into 0 and show a price that was never sent.
  if (price.empty()) return price;
  return FormatInstPrice(atof(price.c_str()), instId);
}

// ---- CPageQueryBase ----

BEGIN_MESSAGE_MAP(CPageQueryBase, CQueryWindow)
ON_WM_SIZE()
ON_BN_CLICKED(kIdQuery, OnQueryClicked)
ON_COMMAND_RANGE(kIdFirstPage, kIdLastPage, OnPageButton)
ON_CBN_SELCHANGE(kIdPageCombo, OnPageSelected)
ON_CBN_SELCHANGE(kIdPageSizeCombo, OnPageSizeSelected)
ON_BN_CLICKED(kIdColumnSettings, OnColumnSettingsClicked)
ON_BN_CLICKED(kIdExport, OnExportClicked)
END_MESSAGE_MAP()

CPageQueryBase::CPageQueryBase(UINT templateId, CWnd* parent, bool hosted, const std::string& caption)
    : CQueryWindow(templateId, parent, hosted, caption) {}

// The order matters: the combos must exist before ResetPage and LoadPageSizes fill them, and the
// filters must be registered before the layout at the end.
BOOL CPageQueryBase::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  CreateResultList(this, m_list);
  CreatePagingControls(this, m_pageButtons, m_pageCombo, m_pageSizeCombo, m_columnsButton, m_exportButton);
  CreateQueryButton(this, m_queryButton);
  ResetPage();
  LoadPageSizes();
  SetupColumns();
  RegisterFilters();
  CRect client;
  GetClientRect(&client);
  // The controls were created with empty rectangles and get their places only through a size
  // message, so one is sent by hand with the present client size.
  SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
  return TRUE;
}

void CPageQueryBase::MakeLabel(CStatic& label, UINT id, const std::string& text) {
  // The label's own size: its text in the dialog's font, at least a row high.
  CClientDC dc(this);
  // A fresh device context holds the system font, so the dialog's font is selected for measuring;
  // the old one goes back before the context is destroyed.
  CFont* old = dc.SelectObject(GetFont());
  CSize size = dc.GetTextExtent(text.c_str(), static_cast<int>(text.size()));
  dc.SelectObject(old);
  label.Create(text.c_str(), WS_CHILD | WS_VISIBLE | SS_RIGHT | SS_CENTERIMAGE, CRect(0, 0, size.cx + 4, 22), this, id);
}

void CPageQueryBase::MakeCombo(CComboBox& combo, UINT id, DWORD style) {
  // For a drop-down combo the height of 200 includes the opened list, not just the closed field.
  combo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | style, CRect(0, 0, 100, 200), this, id);
  // Combos that know their own items are filled here, but only while empty, so existing entries
  // are not doubled.
  if (auto* filled = dynamic_cast<CBaseComboBox*>(&combo))
    if (combo.GetCount() == 0) filled->FillItems();
}

// The picker must really be a CDateTimeCtrl, because the static cast does not check it.
void CPageQueryBase::MakeDatePicker(CWnd& picker, UINT id) {
  static_cast<CDateTimeCtrl&>(picker).Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 100, 22), this, id);
}

void CPageQueryBase::AddFilterItem(CWnd* label, CWnd* control, bool single) {
  AddFilterWindows(m_filterPairs, m_singleItems, label, control, single);
}

void CPageQueryBase::ResetPage() { FillPageNumbers(m_pageCombo, 1, 1); }

bool CPageQueryBase::CheckPageSize() {
  if (m_pageSizeCombo.GetCurSel() >= 0) return true;
  ShowPagedTip("请选择每页数量！");
  return false;
}

// Index 0 is page 1; without a selection the result is 0.
int CPageQueryBase::GetCurrentPage() const { return m_pageCombo.GetCurSel() + 1; }

int CPageQueryBase::GetPageSize() const { return ChosenPageSize(m_pageSizeCombo); }

// Queries the page now selected in the combo. Without a page size nothing is sent and the old rows
// stay. Otherwise the list is cleared before the request, so a query that fails leaves it empty
// instead of showing rows of another page.
void CPageQueryBase::Requery() {
  if (CheckPageSize()) {
    m_list.DeleteAllItems();
    int pages = 1, current = 1;
    // On false the page combo is left as it is, with the requested page still selected.
    if (!RunQuery(pages, current)) return;
    FillPageCombo(pages, current);
  }
  m_list.SetSelectionMark(-1);
}

void CPageQueryBase::FillPageCombo(int pageCount, int currentPage) {
  FillPageNumbers(m_pageCombo, pageCount, currentPage);
}

void CPageQueryBase::OnSize(UINT type, int cx, int cy) {
  CBaseDialog::OnSize(type, cx, cy);
  std::vector<CWnd*> singles;
  // Null or uncreated windows are filtered out because PlaceFilterBar dereferences what it gets
  // and counts it in the layout.
  for (CWnd* item : m_singleItems)
    if (item && item->GetSafeHwnd()) singles.push_back(item);
  const int listTop = PlaceFilterBar(cx, m_filterPairs, m_queryButton, singles);
  const PagingBarOut paging = LayoutPagingBar(cx, cy, listTop);
  PlacePaged(m_list, paging.list);
  for (int i = 0; i < 4; ++i) {
    PlacePaged(m_pageButtons[i], paging.buttons[i]);
    if (m_pageButtons[i].GetSafeHwnd()) m_pageButtons[i].LoadStyle();
  }
  PlacePaged(m_pageCombo, paging.pageCombo);
  PlacePaged(m_pageSizeCombo, paging.sizeCombo);
  PlacePaged(m_columnsButton, paging.columns);
  PlacePaged(m_exportButton, paging.exportButton);
  for (CMyButton* button : {&m_columnsButton, &m_exportButton})
    if (button->GetSafeHwnd()) button->LoadStyle();
  // The moves above do not repaint, so the whole window is redrawn once here.
  Invalidate();
}

// Changed conditions can yield fewer pages, so a new query starts again at page 1.
void CPageQueryBase::OnQueryClicked() {
  ResetPage();
  Requery();
}

void CPageQueryBase::OnPageButton(UINT id) { Navigate(id); }

// Moves the combo's selection and queries again. With five pages and page 3 shown (s = 2, n = 5),
// previous selects index 1, next index 3 and last index 4. At either end a tip appears and nothing
// is sent; an empty list ignores the buttons.
void CPageQueryBase::Navigate(UINT id) {
  if (m_list.GetItemCount() == 0) return;
  const int s = m_pageCombo.GetCurSel();
  const int n = m_pageCombo.GetCount();
  switch (id) {
    case kIdFirstPage:
    case kIdPrevPage:
      if (s == 0) {
        ShowPagedTip("已经是首页");
        return;
      }
      m_pageCombo.SetCurSel(id == kIdFirstPage ? 0 : s - 1);
      break;
    case kIdNextPage:
    case kIdLastPage:
      if (s + 1 == n) {
        ShowPagedTip("已经是末页");
        return;
      }
      m_pageCombo.SetCurSel(id == kIdNextPage ? s + 1 : n - 1);
      break;
    default:
      return;
  }
  // Selecting by code raises no selection message, so the query has to be started explicitly.
  Requery();
}

void CPageQueryBase::OnPageSelected() { Requery(); }

// The same page number covers other rows under a new size, so paging restarts at page 1.
void CPageQueryBase::OnPageSizeSelected() {
  ResetPage();
  Requery();
}

void CPageQueryBase::OnColumnSettingsClicked() { OpenColumnSettings(); }

void CPageQueryBase::OnExportClicked() { ExportToExcel(true); }

// ---- CPageQuery ----

BEGIN_MESSAGE_MAP(CPageQuery, CPageQueryBase)
ON_MESSAGE(kMsgColumnsSaved, OnColumnsSaved)
END_MESSAGE_MAP()

CPageQuery::CPageQuery(UINT templateId, CWnd* parent, bool hosted, const std::string& caption)
    : CPageQueryBase(templateId, parent, hosted, caption) {}

BOOL CPageQuery::OnInitDialog() {
  CPageQueryBase::OnInitDialog();
  FollowColumnSettings();
  // Runs after the base set-up so that the labels created there are reached as well.
  CentreStaticChildren(m_hWnd);
  return TRUE;
}

void CPageQuery::ApplyColors() { StyleResultList(m_list); }

void CPageQuery::ApplyFonts() { ApplySystemFontToChildren(m_hWnd); }

void CPageQuery::LoadPageSizes() { FillPageSizes(m_pageSizeCombo); }

// The list's columns and the view columns come from the same settings and must be reloaded
// together, because FillRow addresses list cells by view column id.
void CPageQuery::ReloadColumns() {
  m_viewColumns.clear();
  LoadListColumns(m_list, m_listName);
  LoadViewColumns();
}

void CPageQuery::LoadViewColumns() {
  std::vector<std::string> ids;
  CConfigMgr::Instance().ReadColumnList(CConfigMgr::Instance().GetListIniPath(m_listName), "UserColumnIndexs", false,
                                        ids);
  m_viewColumns.clear();
  // The row number is worked out on the client. Left in, it would be requested as a field and take
  // up a position among the reply's cells.
  for (const std::string& id : ids)
    if (id != "num") m_viewColumns.push_back(id);
}

// These columns are exported as text instead of numbers.
bool CPageQuery::IsKeyColumn(const std::string& id) const {
  return id == "order_no" || id == "local_order_no" || id == "serial_no" || id == "match_no";
}

// Only asks the main window to show the option page for this list id; the new columns are picked
// up later, when OnColumnsSaved gets the same id.
void CPageQuery::OpenColumnSettings() {
  CAppContext::Instance().SendMainWndMsg(kMsgShowOptionPage, static_cast<WPARAM>(m_listId), 0);
}

// A page above 0 is requested as given, while 0 means the page selected in the combo.
ReqQueryPaged CPageQuery::BuildRequest(int page) const {
  ReqQueryPaged req;
  req.oper_flag = 1;
  req.login_branch_id = CAppContext::Instance().GetBranchName();
  req.login_teller_id = CAppContext::Instance().GetUserId();
  req.paginal_num = GetPageSize();
  req.curr_page = page > 0 ? page : GetCurrentPage();
  req.query_id = m_listName;
  std::string view;
  // Each id is followed by the separator, the last one too: the columns a and b give "a∧b∧".
  for (const std::string& id : m_viewColumns) view += id + "∧";
  req.alm_view_field = ArrayListMsg(view, 0);
  return req;
}

// The conditions are fetched anew on each call, so an export sends those in force at that moment,
// page by page.
bool CPageQuery::SendPage(RspQueryPaged& rsp, int page, const std::string& title, int& outcome) {
  ReqQueryPaged req = BuildRequest(page);
  return SendPagedRequest(this, req, GetConditions(), title, rsp, outcome);
}

bool CPageQuery::RunQuery(int& pageCount, int& currentPage) {
  // The window's caption serves as the operation name in the result tip.
  CString title;
  GetWindowText(title);
  return RunPagedRequest(
      pageCount, currentPage,
      [&](RspQueryPaged& rsp, int& outcome) { return SendPage(rsp, 0, title.GetString(), outcome); },
      [this](const RspQueryPaged& rsp) { FillList(rsp); });
}

void CPageQuery::FillList(const RspQueryPaged& rsp) {
  FillPageRows(m_list, rsp, [this](const ArrayListMsg& row, int index) { FillRow(row, index); });
}

// Cell i belongs to view column i. The loop ends at the shorter of the two, so a short reply row
// leaves the remaining cells blank. FormatValue changes the value in place before it is shown.
void CPageQuery::FillRow(const ArrayListMsg& row, int index) {
  for (unsigned i = 0; i < m_viewColumns.size() && i < row.size(); ++i) {
    std::string value = row.GetStringEx(i);
    FormatValue(value, m_viewColumns[i]);
    m_list.SetItemText(index, m_viewColumns[i].c_str(), value.c_str());
  }
}

// Finds a raw, unformatted cell by column id. The result is empty if the column is not in the view
// or the row is too short to hold it.
std::string CPageQuery::GetValueByKey(const ArrayListMsg& row, const std::string& columnId) const {
  for (unsigned i = 0; i < m_viewColumns.size(); ++i)
    if (m_viewColumns[i] == columnId) return i < row.size() ? row.GetStringEx(i) : std::string();
  return std::string();
}

// Messages for other lists are ignored. The columns are reloaded before the query, because the
// request names them and the reply is read in their order.
LRESULT CPageQuery::OnColumnsSaved(WPARAM listId, LPARAM) {
  if (static_cast<int>(listId) != m_listId) return 0;
  ReloadColumns();
  Requery();
  return 1;
}

void CPageQuery::ExportToExcel(bool allPages) {
  if (allPages) ExportAllPages();
  else ExportCurrentList();
}

void CPageQuery::ExportCurrentList() {
  std::vector<std::string> captions;
  std::vector<std::vector<std::string>> rows;
  ReadListTexts(m_list, captions, rows);
  // The text range is one longer than the data: 20 rows give 21.
  WriteExport(rows, static_cast<int>(rows.size()) + 1);
}

// Fetches the pages again one after another, as many as the combo holds, and leaves the list on
// screen alone. If a send returns false, the export ends without writing anything.
void CPageQuery::ExportAllPages() {
  std::vector<std::vector<std::string>> rows;
  const int pages = m_pageCombo.GetCount();
  for (int p = 1; p <= pages; ++p) {
    RspQueryPaged rsp;
    int outcome = -1;
    if (!SendPage(rsp, p, "分页查询", outcome)) return;
    // A page with a failed outcome is left out and the others are still exported. Row numbers come
    // from each reply, so with 20 rows per page a missing page 2 makes them go from 20 to 41.
    if (outcome != 0) continue;
    for (unsigned i = 0; i < rsp.alm_result.size(); ++i) {
      const std::vector<std::string> cells = FormatRow(rsp.alm_result.GetValue(i));
      const int number = (rsp.curr_page - 1) * rsp.paginal_num + static_cast<int>(i) + 1;
      rows.push_back(CellsUnderColumns(cells, number));
    }
  }
  const int pageSize = GetPageSize();
  // An upper bound rather than the exact count: five pages of 20 give 101 even if the last page is
  // shorter. A missing page size of -1 counts as 0.
  WriteExport(rows, (pageSize > 0 ? pageSize : 0) * pages + 1);
}

std::vector<std::string> CPageQuery::CellsUnderColumns(const std::vector<std::string>& cells, int number) {
  // The cells come in the order of the view columns; the sheet has the
  // list's columns, which may hold the row number "num" too: each value
  // goes under its own heading, as the list shows it.
  std::vector<std::string> row;
  const int columns = m_list.GetColumnCount();
  for (int j = 0; j < columns; ++j) {
    const std::string key = m_list.GetColumnKey(j).GetString();
    // Stays empty for a column that is neither the row number nor in the view, so the row still
    // gets one cell per list column.
    std::string text;
    if (key == "num") {
      text = std::to_string(number);
    } else {
      for (size_t i = 0; i < m_viewColumns.size() && i < cells.size(); ++i)
        if (m_viewColumns[i] == key) text = cells[i];
    }
    row.push_back(text);
  }
  return row;
}

// Takes the rows by value so that they can be moved into the sheet.
void CPageQuery::WriteExport(std::vector<std::vector<std::string>> rows, int textRows) {
  ListExportSheet sheet;
  CString title;
  GetWindowText(title);
  sheet.sheetName = title.GetString();
  std::vector<std::vector<std::string>> ignored;
  // Only the captions are wanted here; the list's own rows are discarded. This must come before
  // DescribeExportColumns, which sizes its flags by the captions.
  ReadListTexts(m_list, sheet.captions, ignored);
  sheet.rows = std::move(rows);
  sheet.textRows = textRows;
  DescribeExportColumns(sheet, m_list, m_listName, [this](const std::string& id) { return IsKeyColumn(id); });
  WriteListWorkbook(sheet);
}

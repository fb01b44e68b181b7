/*
 * Runs the query windows: it builds their controls, lays them out, sends the query and fills the
 * result list. The base dialog fixes the order of start-up, and its subclasses add the condition
 * band, the paging bar and the paged request through virtual methods. A query goes through
 * DoQuery, which checks the input, empties the list and calls ShowQueryResult; the paged windows
 * continue to RunPagedQuery and FillRows. In the last class m_viewFields names the requested
 * fields and also gives the position of each value in an answer row, so request and filling must
 * use the same state of it.
 */
#include "client/queries/ListModelDlg.h"

#include <cstdlib>
#include <map>

#include "client/business/CodeTableMgr.h"
#include "client/business/PriceText.h"
#include "client/business/QueryModes.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ColorFontMgr.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/ControlStyling.h"
#include "client/controls/ListStyle.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/queries/QueryLayout.h"
#include "client/trade/TradeHandler.h"

namespace {
void PlaceListChild(CWnd* window, const RECT& r) {
  // Skips a window that is not created yet, so layout may run at any time. The move does not
  // repaint; LayoutControls invalidates the whole dialog once at its end.
  if (window && window->GetSafeHwnd()) window->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
}

void PlaceListChild(CWnd* window, int x, int y, int w, int h) { PlaceListChild(window, RECT{x, y, x + w, y + h}); }

void ShowListTip(const std::string& text) {
  CAppContext::Instance().ShowMessageBox(text, QueryText("Tips", "tip", "提示"), nullptr, MB_ICONEXCLAMATION);
}
}  // namespace

// ---- CListBaseDlgEx ----

BEGIN_MESSAGE_MAP(CListBaseDlgEx, CQueryWindow)
ON_WM_SIZE()
ON_BN_CLICKED(kIdColumnSettings, OnColumnSettings)
ON_BN_CLICKED(kIdExport, OnExport)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CListBaseDlgEx::CListBaseDlgEx(UINT templateId, bool hosted, CWnd* parent, const std::string& caption)
    : CQueryWindow(templateId, parent, hosted, caption) {}

// The order matters: the controls must exist before their columns and fonts are set, and the
// formats must be loaded before OnColumnFormatsLoaded, in which subclasses fill their combo boxes.
BOOL CListBaseDlgEx::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  CreateControls();
  InitChildren();
  LoadColumnFormats();
  OnColumnFormatsLoaded();
  CRect client;
  GetClientRect(&client);
  // Lays the controls out through OnSize with the present client size, since size messages sent
  // before the controls existed could not place them.
  SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
  return TRUE;
}

void CListBaseDlgEx::InitChildren() {
  // Registered by window handle, so the entry has to be removed in OnDestroy while the handle is
  // still valid.
  CMsgNotifyMgr::Instance().Register(kGroupColumnSettings, m_hWnd);
  CentreStaticChildren(m_hWnd);
  ApplyChildFonts();
}

void CListBaseDlgEx::InitListStyle() { StyleResultList(m_list); }

void CListBaseDlgEx::ApplyChildFonts() { ApplySystemFontToChildren(m_hWnd); }

void CListBaseDlgEx::OnSize(UINT type, int cx, int cy) {
  LayoutControls(cx, cy);
  CBaseDialog::OnSize(type, cx, cy);
}

void CListBaseDlgEx::OnColumnSettings() { OpenColumnSettings(); }
void CListBaseDlgEx::OnExport() { ExportToExcel(); }

void CListBaseDlgEx::OnDestroy() {
  CQueryWindow::OnDestroy();
  // MFC detaches the handle after WM_NCDESTROY, which follows this message, so m_hWnd can still be
  // used here.
  if (m_hWnd) CMsgNotifyMgr::Instance().Unregister(kGroupColumnSettings, m_hWnd);
}

// ---- CQueryBaseDlg ----

BEGIN_MESSAGE_MAP(CQueryBaseDlg, CListBaseDlgEx)
ON_WM_TIMER()
ON_BN_CLICKED(kIdQuery, OnQueryClicked)
ON_MESSAGE(kMsgColumnsSaved, OnColumnsChanged)
END_MESSAGE_MAP()

CQueryBaseDlg::CQueryBaseDlg(UINT templateId, bool hosted, CWnd* parent, const std::string& caption)
    : CListBaseDlgEx(templateId, hosted, parent, caption) {}

// The list must be created before its columns are loaded. The base call comes last because it
// styles the child windows that exist at that moment.
void CQueryBaseDlg::InitChildren() {
  CreateQueryControls();
  OnQueryControlsCreated();
  LoadListColumns();
  CListBaseDlgEx::InitChildren();
}

void CQueryBaseDlg::CreateQueryControls() {
  CreateResultList(this, m_list);
  CreateQueryButton(this, m_queryButton);
}

void CQueryBaseDlg::AddConditionControls(CWnd* first, CWnd* second, bool single) {
  AddFilterWindows(m_conditions, m_extras, first, second, single);
}

// A missing column file is first written from the query mode's default columns. With neither a
// file nor a mode, or when nothing could be written, the list keeps the columns it has.
void CQueryBaseDlg::LoadListColumns() {
  const std::string file = CConfigMgr::Instance().GetListIniPath(m_listName);
  if (::GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES) {
    const QueryFrameDef* mode = CQueryModeMgr::GetInstance().FindQueryFrame(m_listName);
    if (!mode) return;
    std::vector<CString> ids, names;
    for (unsigned i = 0; i < mode->defaultColumnIds.size(); ++i)
      ids.push_back(mode->defaultColumnIds.GetStringEx(i).c_str());
    for (unsigned i = 0; i < mode->defaultColumnTitles.size(); ++i)
      names.push_back(mode->defaultColumnTitles.GetStringEx(i).c_str());
    // A first run may have no list folder yet.
    ::CreateDirectoryA((CConfigMgr::Instance().GetInstallDir() + "List").c_str(), nullptr);
    if (CListCtlEx::WriteDefaultColumns(file.c_str(), ids, names) == 0) return;
  }
  // The method runs again after the user saves new columns, so the list is reset before the file
  // is read anew.
  m_list.ResetList();
  m_list.LoadColumns(file.c_str());
  ApplyListStyle(&m_list, 24);
}

void CQueryBaseDlg::LayoutControls(int width, int height) {
  // A size before the controls exist places only what exists.
  const std::vector<FilterPairIn> pairs = MeasureFilterPairs(m_conditions);
  std::vector<CWnd*> extras;
  for (CWnd* extra : m_extras)
    if (extra && extra->GetSafeHwnd()) extras.push_back(extra);
  const bool query = m_queryButton.GetSafeHwnd() != nullptr;
  const ConditionBandOut band =
      LayoutConditionBand(width, pairs, query, static_cast<int>(extras.size()), m_labelMinWidth);
  for (size_t i = 0; i < m_conditions.size(); ++i) {
    // pairs is parallel to m_conditions, so one index serves both; a pair without a label window
    // is not placed at all.
    if (!pairs[i].labelExists) continue;
    PlaceListChild(m_conditions[i].first, band.labels[i]);
    PlaceListChild(m_conditions[i].second, band.controls[i]);
  }
  if (query) {
    PlaceListChild(&m_queryButton, band.query);
    m_queryButton.LoadStyle();
  }
  for (size_t i = 0; i < extras.size(); ++i) PlaceListChild(extras[i], band.extras[i]);
  LayoutResultArea(width, height, band.resultTop);
  if (m_hWnd) Invalidate();
}

// Refused input returns before the list is emptied, so the old rows stay. A query that fails later
// leaves the list empty.
void CQueryBaseDlg::DoQuery() {
  if (!CheckInput()) return;
  m_list.DeleteAllItems();
  if (!ShowQueryResult()) return;
  m_list.SetSelectionMark(-1);
}

void CQueryBaseDlg::OnQueryClicked() {
  // Disabled before the query so that a second click cannot start another one. The timer message
  // arrives only when messages are pumped, so the button comes back 100 ms after the click at the
  // earliest, and later when the query blocks.
  m_queryButton.EnableWindow(FALSE);
  SetTimer(1, 100, nullptr);
  DoQuery();
}

void CQueryBaseDlg::OnTimer(UINT_PTR id) {
  if (m_queryButton.GetSafeHwnd() && !m_queryButton.IsWindowEnabled()) {
    m_queryButton.EnableWindow(TRUE);
    // SetTimer repeats until it is killed, so the first tick that enables the button also ends the
    // timer.
    KillTimer(1);
  }
  CListBaseDlgEx::OnTimer(id);
}

LRESULT CQueryBaseDlg::OnColumnsChanged(WPARAM listId, LPARAM) {
  // The message carries a list id, and a window that shows another list ignores it with 0.
  if (static_cast<int>(listId) != m_listId) return 0;
  LoadListColumns();
  DoQuery();
  return 1;
}

// ---- CPageQueryBaseDlg ----

BEGIN_MESSAGE_MAP(CPageQueryBaseDlg, CQueryBaseDlg)
ON_COMMAND_RANGE(kIdFirstPage, kIdLastPage, OnPageButton)
ON_CBN_SELCHANGE(kIdPageCombo, OnPageSelected)
ON_CBN_SELCHANGE(kIdPageSizeCombo, OnPageSizeSelected)
END_MESSAGE_MAP()

CPageQueryBaseDlg::CPageQueryBaseDlg(UINT templateId, bool hosted, CWnd* parent, const std::string& caption)
    : CQueryBaseDlg(templateId, hosted, parent, caption) {}

void CPageQueryBaseDlg::CreateQueryControls() {
  CreatePagingControls(this, m_pageButtons, m_pageCombo, m_pageSizeCombo, m_columnsButton, m_exportButton);
  CQueryBaseDlg::CreateQueryControls();
}

void CPageQueryBaseDlg::ResetPageCombo() { FillPageNumbers(m_pageCombo, 1, 1); }

void CPageQueryBaseDlg::FillPageSizeCombo() { FillPageSizes(m_pageSizeCombo); }

int CPageQueryBaseDlg::GetPageSize() const { return ChosenPageSize(m_pageSizeCombo); }

void CPageQueryBaseDlg::OnColumnFormatsLoaded() {
  // Runs before the first query, so that the combo boxes already hold page 1 and a page size when
  // a request reads them.
  ResetPageCombo();
  FillPageSizeCombo();
}

bool CPageQueryBaseDlg::ShowQueryResult() {
  int pages = 1, current = 1;
  // On failure the page combo keeps its entries and its selection.
  if (!RunPagedQuery(pages, current)) return false;
  FillPageCombo(pages, current);
  return true;
}

void CPageQueryBaseDlg::FillPageCombo(int pageCount, int currentPage) {
  FillPageNumbers(m_pageCombo, pageCount, currentPage);
}

// Keeps 35 pixels below the list for the paging bar, whose controls stand from h - 30 to h - 5.
void CPageQueryBaseDlg::LayoutResultArea(int w, int h, int top) {
  PlaceListChild(&m_list, m_leftMargin, top, w - 2 * m_leftMargin, h - top - 35);
  // 50 is the right edge of the first button, not its width. With a left margin of 10 the four
  // buttons take 10-50, 60-100, 110-150 and 160-200, and the combo boxes begin at 210.
  RECT r{m_leftMargin, h - 30, 50, h - 5};
  for (int i = 0; i < 4; ++i) {
    if (m_pageButtons[i].GetSafeHwnd()) {
      PlaceListChild(&m_pageButtons[i], r);
      m_pageButtons[i].LoadStyle();
    }
    const int width = r.right - r.left;
    r.left = r.right + 10;
    r.right = r.left + width;
  }
  r.right = r.left + 110;
  // The height given to a drop-down combo box includes its opened list, hence 100 here; it is set
  // back to the button height after the loop.
  r.bottom = r.top + 100;
  for (CComboBox* combo : {static_cast<CComboBox*>(&m_pageCombo), static_cast<CComboBox*>(&m_pageSizeCombo)}) {
    if (combo->GetSafeHwnd()) {
      PlaceListChild(combo, r);
      r.left = r.right + 10;
      r.right = r.left + 110;
    }
  }
  r.bottom = h - 5;
  for (CMyButton* button : {&m_columnsButton, &m_exportButton}) {
    if (button->GetSafeHwnd()) {
      PlaceListChild(button, r);
      button->LoadStyle();
    }
    // Outside the test, unlike in the combo loop: a missing button still keeps its place, while a
    // missing combo box does not.
    r.left = r.right + 10;
    r.right = r.left + 110;
  }
}

void CPageQueryBaseDlg::OnPageButton(UINT id) {
  if (m_list.GetItemCount() == 0) return;
  const int s = m_pageCombo.GetCurSel();
  const int k = m_pageCombo.GetCount();
  // Selections count from 0. With five pages and selection 2 the targets are 0, 1, 3 and 4; at
  // either end a tip is shown and no query is sent.
  if ((id == kIdFirstPage || id == kIdPrevPage) && s == 0) return ShowListTip("已经是首页");
  if ((id == kIdNextPage && k == s + 1) || (id == kIdLastPage && k - 1 == s)) return ShowListTip("已经是末页");
  const int target = id == kIdFirstPage ? 0 : id == kIdPrevPage ? s - 1 : id == kIdNextPage ? s + 1 : k - 1;
  m_pageCombo.SetCurSel(target);
  // Setting the selection from code sends no CBN_SELCHANGE, so OnPageSelected does not run and the
  // query must be started here.
  DoQuery();
}

void CPageQueryBaseDlg::OnPageSelected() { DoQuery(); }

void CPageQueryBaseDlg::OnPageSizeSelected() {
  // A page number found with the old page size points to other rows under the new one, so the
  // query starts again at page 1.
  ResetPageCombo();
  DoQuery();
}

// ---- CNotPageQueryBase ----

CNotPageQueryBase::CNotPageQueryBase(UINT templateId, bool hosted, CWnd* parent, const std::string& caption)
    : CQueryBaseDlg(templateId, hosted, parent, caption) {}

void CNotPageQueryBase::FillRows(const HashtableMsg& result) {
  for (unsigned i = 0; i < result.size(); ++i) {
    // The row must exist before FillRow can set its cells.
    m_list.InsertItem(static_cast<int>(i), "");
    FillRow(result, static_cast<int>(i));
  }
}

void CNotPageQueryBase::FillRow(const HashtableMsg& result, int row) {
  for (int c = 0; c < m_list.GetColumnCount(); ++c) {
    // Values are fetched by the keys of the columns shown, so the order of the fields in the
    // answer does not matter.
    const CString key = m_list.GetColumnKey(c);
    std::string value = result.GetString(row, key.GetString());
    FormatCell(value, key.GetString());
    m_list.SetItemText(row, key, value.c_str());
  }
}

void CNotPageQueryBase::LayoutResultArea(int w, int h, int top) {
  PlaceListChild(&m_list, m_leftMargin, top, w - 2 * m_leftMargin, h - top - m_listBottomMargin);
}

// ---- CPageQueryVeltraDlg ----

BEGIN_MESSAGE_MAP(CPageQueryVeltraDlg, CPageQueryBaseDlg)
ON_MESSAGE(kMsgColumnsSaved, OnColumnsChangedVeltra)
END_MESSAGE_MAP()

CPageQueryVeltraDlg::CPageQueryVeltraDlg(UINT templateId, bool hosted, CWnd* parent, const std::string& caption)
    : CPageQueryBaseDlg(templateId, hosted, parent, caption) {}

std::string CPageQueryVeltraDlg::ReadViewFields() const {
  std::vector<std::string> ids;
  CConfigMgr::Instance().ReadColumnList(CConfigMgr::Instance().GetListIniPath(m_listName), "UserColumnIndexs", false,
                                        ids);
  std::string text;
  for (const std::string& id : ids)
    if (id != "num") text += id + "∧";
  return text;
}

void CPageQueryVeltraDlg::LoadViewFields() {
  m_viewFields.clear();
  m_viewFields.Parse(ReadViewFields(), 0);
}

void CPageQueryVeltraDlg::OnColumnFormatsLoaded() {
  // Must come before the first request, because BuildRequest copies m_viewFields into it.
  LoadViewFields();
  CPageQueryBaseDlg::OnColumnFormatsLoaded();
}

LRESULT CPageQueryVeltraDlg::OnColumnsChangedVeltra(WPARAM listId, LPARAM lParam) {
  // The request asks for the columns the user shows now, not for those of
  // the dialog's start.
  if (static_cast<int>(listId) == m_listId) {
    LoadViewFields();
    LoadColumnFormats();
  }
  // This map entry hides the one of the base class for the same message, so the base handler is
  // called by hand. It runs the query, which is why the fields and formats are reloaded above.
  return OnColumnsChanged(listId, lParam);
}

ReqQueryPaged CPageQueryVeltraDlg::BuildRequest() const {
  ReqQueryPaged req;
  req.oper_flag = 1;
  req.login_branch_id = CAppContext::Instance().GetBranchName();
  req.login_teller_id = CAppContext::Instance().GetUserId();
  req.paginal_num = GetPageSize();
  req.curr_page = GetCurrentPage();
  req.query_id = GetQueryId();
  req.alm_view_field = m_viewFields;
  return req;
}

bool CPageQueryVeltraDlg::SendPagedQuery(RspQueryPaged& rsp, int& outcome) {
  ReqQueryPaged req = BuildRequest();
  // Set before any return, so the caller has a defined outcome even when no request is sent.
  outcome = -1;
  // Without a page size (no "paginal_num" code table) nothing is asked for.
  if (req.paginal_num <= 0) {
    ShowListTip("请选择每页数量！");
    return false;
  }
  const QueryConditions filters = GetFilterPairs();
  CString title;
  GetWindowText(title);
  return SendPagedRequest(this, req, filters, title.GetString(), rsp, outcome);
}

// Hands sending and filling to the shared paging routine as callbacks. Both capture this and write
// to the window's list, so the window must live through the call.
bool CPageQueryVeltraDlg::RunPagedQuery(int& pageCount, int& currentPage) {
  return RunPagedRequest(
      pageCount, currentPage, [this](RspQueryPaged& rsp, int& outcome) { return SendPagedQuery(rsp, outcome); },
      [this](const RspQueryPaged& rsp) { FillRows(rsp); });
}

void CPageQueryVeltraDlg::FillRows(const RspQueryPaged& rsp) {
  FillPageRows(m_list, rsp, [this](const ArrayListMsg& row, int index) { FillRow(row, index); });
}

void CPageQueryVeltraDlg::FillRow(const ArrayListMsg& row, int index) {
  // The instrument is looked up among the requested fields. When the user does not show
  // "prod_code" it stays empty, and "entr_price" is formatted like an ordinary column.
  const std::string inst = m_listName == "AcctEntrFlow" ? FindFieldValue(row, "prod_code") : std::string();
  for (unsigned j = 0; j < m_viewFields.size(); ++j) {
    const std::string field = m_viewFields.GetStringEx(j);
    // A row shorter than the field list gives empty text for the missing values, so the cell is
    // still written.
    std::string value = j < row.size() ? row.GetStringEx(j) : std::string();
    if (!inst.empty() && field == "entr_price") {
      // The instrument's precision is the display; the column's money
      // format would cut a third decimal again.
      value = InstPriceText(value, inst);
    } else {
      FormatCell(value, field);
    }
    m_list.SetItemText(index, field.c_str(), value.c_str());
  }
}

std::string CPageQueryVeltraDlg::FindFieldValue(const ArrayListMsg& row, const std::string& field) const {
  int found = -1;
  for (unsigned j = 0; j < m_viewFields.size(); ++j)
    if (m_viewFields.GetStringEx(j) == field) found = static_cast<int>(j);
  // Covers both a field that was not requested and a row that ends before its position; either
  // gives an empty string.
  if (found < 0 || static_cast<unsigned>(found) >= row.size()) return std::string();
  return row.GetStringEx(found);
}

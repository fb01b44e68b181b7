/*
 * Fetches a daily or monthly statement in two server steps and shows it in a dialog that deletes
 * itself when its window goes. A query window supplies the date, FetchStatement gets the report
 * settings and then the data, and CReportDlg::ShowStatement keeps the data, builds the view and
 * decides on the confirm button. Query window and dialog refer to each other and break that link
 * with kMsgStatementClosed: 1 asks the query window to close as well, 0 only to forget.
 * ShowSettlementReport takes the same path without a query window and finds its earlier dialog
 * again by a window handle.
 */
#include "client/queries/StatementDlgs.h"

#include <cstdio>
#include <cstdlib>

#include "client/business/DateControls.h"
#include "client/controls/SchemeLink.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/LanguageMgr.h"
#include "client/queries/ReportPreview.h"
#include "client/trade/TradeHandler.h"

namespace {
const char* const kDailyReport = "RptAcctSettleCollectTrader";
const char* const kMonthlyReport = "RptAcctSettleCollectMonthTrader";
// The buttons' row under the report view.
constexpr int kButtonBand = 32, kStatementButtonWidth = 90, kStatementButtonHeight = 24, kButtonGap = 10, kEdge = 25,
              kBottom = 5;
// Added to the report's height to give the window's outer height, so it has to cover the caption
// and borders as well as the button band.
constexpr int kShrinkSlack = 100;

std::string TipsText(const char* key, const char* def) { return CLanguageMgr::Instance().GetTipsText(key, def); }
}  // namespace

// The number is assigned at run time, the same for every caller that registers this name. It is
// therefore no constant, and CReportDlg::WindowProc compares it with an if rather than a case
// label.
UINT PrintViewCloseMessage() {
  static const UINT message = ::RegisterWindowMessage(kPrintViewCloseName);
  return message;
}

// ---- the statement dialog ----

CReportDlg::CReportDlg(CWnd* parent)
    : CBaseDialog(kTemplate, parent, false), m_template(QueryWindowTemplate("Dialog", 358, 154)), m_parentWnd(parent) {}

// The second construction step, to be called once before ShowStatement. On FALSE the callers
// delete the object themselves.
BOOL CReportDlg::CreateWindowNow() {
  if (!CreateIndirect(reinterpret_cast<LPCDLGTEMPLATE>(m_template.data()), m_parentWnd)) return FALSE;
  MakeControls();
  return TRUE;
}

// The buttons all start at the origin and get their places from Layout at the end. Confirm is
// created without WS_VISIBLE, so it stays hidden until ShowStatement has decided. Close carries
// IDCANCEL and so needs no case in OnCommand: the base class brings it to OnCancel.
void CReportDlg::MakeControls() {
  const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  m_placeholder.Create("", WS_CHILD, CRect(0, 0, 0, 0), this, kIdPlaceholder);
  m_excel.Create("输出到excel", button, CRect(0, 0, kStatementButtonWidth, kStatementButtonHeight), this, kIdExcel);
  m_preview.Create("打印预览", button, CRect(0, 0, kStatementButtonWidth, kStatementButtonHeight), this, kIdPreview);
  m_confirm.Create("确认日结单", WS_CHILD | WS_TABSTOP, CRect(0, 0, kStatementButtonWidth, kStatementButtonHeight),
                   this, kIdConfirm);
  m_close.Create("关闭", button, CRect(0, 0, kStatementButtonWidth, kStatementButtonHeight), this, IDCANCEL);
  CRect client;
  GetClientRect(&client);
  Layout(client.Width(), client.Height());
}

// The kind decides more than the caption: the title, the report type of the preview and whether a
// confirmation is asked for at all depend on m_daily.
void CReportDlg::SetStatementKind(bool daily) {
  m_daily = daily;
  SetWindowText(daily ? "日结单查询" : "月结单查询");
}

// Daily "20240315" gives "2024年03月15日客户日结单", monthly "202403" gives "2024年03月客户月结单". A date of
// another length for a daily statement, or one shorter than six characters for a monthly one, is
// put in front as it stands.
std::string CReportDlg::GetReportTitle() const {
  std::string title;
  if (m_daily) {
    title = m_date.size() == 8 ? m_date.substr(0, 4) + "年" + m_date.substr(4, 2) + "月" + m_date.substr(6, 2) + "日"
                               : m_date;
    return title + "客户日结单";
  }
  if (m_date.size() >= 6) {
    std::string month = m_date.substr(4);
    if (month.size() == 1) month = "0" + month;
    title = m_date.substr(0, 4) + "年" + month + "月";
  } else {
    title = m_date;
  }
  return title + "客户月结单";
}

// Kind, date and data are stored first because GetReportTitle and ConfirmWanted read them from the
// members. The dialog may be shown again with another statement, so the window of the previous
// view is destroyed before a new view is made.
void CReportDlg::ShowStatement(bool daily, const RspQueryReportData& data, const std::string& date) {
  SetStatementKind(daily);
  SetStatementDate(date);
  KeepReportData(data);
  if (m_view && ::IsWindow(m_view->GetSafeHwnd())) m_view->DestroyWindow();
  m_view = new CReportView;
  m_view->SetReportType(daily ? kReportDaily : kReportMonthly);
  m_view->SetPrintMode(kPrintScreen);
  if (!m_view->CreateView(this, m_data, GetReportTitle().c_str())) {
    delete m_view;
    m_view = nullptr;
  } else {
    m_view->ShowWindow(SW_SHOW);
  }
  // For a daily statement this is a round trip to the server, made each time a statement is shown.
  m_confirm.ShowWindow(ConfirmWanted() ? SW_SHOW : SW_HIDE);
  // Undoes the shrinking OnReportHeight may have done for an earlier statement. The change of size
  // also sends WM_SIZE, through which Layout places the new view.
  SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(SW_SHOW);
  CenterWindow(GetParent());
}

// Reads the button's own style bit instead of asking IsWindowVisible, which would also say no
// while the dialog itself is hidden.
bool CReportDlg::IsConfirmShown() const { return (m_confirm.GetStyle() & WS_VISIBLE) != 0; }

bool CReportDlg::SendConfirm(int operFlag, RspConfirmDailyStatement& rsp) {
  ReqConfirmDailyStatement req;
  req.oper_flag = operFlag;
  req.acct_no = CAppContext::Instance().GetUserId();
  req.affirm_date = m_date;
  // Starts as a failure, so only an outcome of 0 set by the step counts as success.
  int outcome = -1;
  return RunQueryStep(
             this, "日结单确认", rsp, [&] { return CTradeHandler::Instance().ConfirmDailyStatement(rsp, req, 3); },
             outcome) &&
         outcome == 0;
}

// Three conditions: the statement is daily, its day is due, and the last confirmed date lies
// before it. The dates are compared as text, which orders them rightly only as YYYYMMDD. With
// exchange date 20240315 and statement 20240314, a last confirmation of 20240313 shows the button
// and one of 20240314 does not.
bool CReportDlg::ConfirmWanted() {
  if (!m_daily) return false;
  RspConfirmDailyStatement rsp;
  if (!SendConfirm(1, rsp)) return false;
  CAppContext& context = CAppContext::Instance();
  const std::string exchDate = context.GetExchDate();
  // The second half matters only when both dates are equal: the current day's own statement is due
  // only while the stored text is "7".
  const bool due = exchDate > m_date || (exchDate >= m_date && context.GetStoredText() == "7");
  return due && rsp.affirm_date < m_date;
}

// A failed request leaves the button in place for another try. After success the button is hidden
// before the message appears, and OnCancel then closes the dialog together with its query window.
// That ends in `delete this`, so no member may be used after it.
void CReportDlg::OnConfirmStatement() {
  RspConfirmDailyStatement rsp;
  if (!SendConfirm(2, rsp)) return;
  m_confirm.ShowWindow(SW_HIDE);
  CAppContext::Instance().ShowMessage(TipsText("RJDAffirmSus", "日结单确认成功！"), this);
  OnCancel();
}

// The main window is preferred as the first argument, with this dialog standing in when there is
// none. The frame pointer is kept until the preview's closing message arrives in WindowProc.
void CReportDlg::OnPrintPreview() {
  CWnd* main = CAppContext::Instance().GetMainWnd();
  m_previewFrame =
      OpenStatementPreview(main ? main : this, this, m_daily ? kReportDaily : kReportMonthly, GetReportTitle(), m_data);
}

void CReportDlg::OnReportHeight(int height) {
  // Only a report that leaves the window lower than kHeight shrinks it: a height of 400 gives 500,
  // while 550 gives 650 and changes nothing. A height of 0 is ignored.
  if (!m_view || height == 0 || height + kShrinkSlack >= kHeight) return;
  CRect window;
  GetWindowRect(&window);
  SetWindowPos(nullptr, 0, 0, window.Width(), height + kShrinkSlack, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CenterWindow(GetParent());
}

// The view keeps its report as a finished image, so invalidating alone would show the old colours
// again. It has to be marked for a new rendering first.
void CReportDlg::ApplyColors() {
  if (m_view && ::IsWindow(m_view->GetSafeHwnd())) {
    m_view->MarkForRedraw();
    m_view->Invalidate();
  }
}

void CReportDlg::Layout(int cx, int cy) {
  // WM_SIZE can arrive while the dialog is being created, before MakeControls has run. Close is
  // the last button created, so once its window exists the others have had their turn.
  if (!::IsWindow(m_close.GetSafeHwnd())) return;
  m_placeholder.MoveWindow(0, 0, cx, 0);
  if (m_view && ::IsWindow(m_view->GetSafeHwnd())) m_view->MoveWindow(0, 0, cx, cy - kButtonBand);
  // In a client area of 960 by 600 the view takes the upper 568 pixels and the buttons start at
  // 571. Close stands at 845 and confirm at 745, counted from the right edge; excel stands at 25
  // and preview at 125.
  const int top = cy - kStatementButtonHeight - kBottom;
  const int closeLeft = cx - kStatementButtonWidth - kEdge;
  m_close.MoveWindow(closeLeft, top, kStatementButtonWidth, kStatementButtonHeight);
  m_confirm.MoveWindow(closeLeft - kStatementButtonWidth - kButtonGap, top, kStatementButtonWidth,
                       kStatementButtonHeight);
  m_excel.MoveWindow(kEdge, top, kStatementButtonWidth, kStatementButtonHeight);
  m_preview.MoveWindow(kEdge + kStatementButtonWidth + kButtonGap, top, kStatementButtonWidth, kStatementButtonHeight);
}

// Clearing m_queryWnd before the message also keeps the WM_DESTROY branch of WindowProc from
// sending a second notice when this window goes.
void CReportDlg::OnCancel() {
  const HWND query = m_queryWnd;
  m_queryWnd = nullptr;  // told now; it may be gone when this window goes
  if (query && ::IsWindow(query)) ::SendMessage(query, kMsgStatementClosed, 1, 0);
  DestroyWindow();
}

BOOL CReportDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case kIdConfirm:
        OnConfirmStatement();
        return TRUE;
      case kIdPreview:
        OnPrintPreview();
        return TRUE;
      case kIdExcel:
        if (m_view && ::IsWindow(m_view->GetSafeHwnd())) m_view->ExportToExcel();
        return TRUE;
      default:
        break;
    }
  }
  return CBaseDialog::OnCommand(wParam, lParam);
}

LRESULT CReportDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE) {
    // The base class handles the new size first; the controls are then placed by the client size
    // carried in lParam.
    const LRESULT result = CBaseDialog::WindowProc(message, wParam, lParam);
    Layout(LOWORD(lParam), HIWORD(lParam));
    return result;
  }
  if (message == kMsgReportHeight) {
    OnReportHeight(static_cast<int>(wParam));
    return 0;
  }
  if (message == PrintViewCloseMessage()) {
    // The frame is closing, so the pointer is dropped before it can dangle, and the view goes back
    // to its screen settings.
    m_previewFrame = nullptr;
    if (m_view && ::IsWindow(m_view->GetSafeHwnd())) m_view->ResetScreenMode();
    return 0;
  }
  // Reached with m_queryWnd still set only when the window goes without OnCancel. The 0 sent here
  // makes the query window drop its pointer without closing itself.
  if (message == WM_DESTROY && m_queryWnd && ::IsWindow(m_queryWnd)) {
    // Going with its query window (an owned window goes before its owner),
    // it has the query window forget it first.
    const HWND query = m_queryWnd;
    m_queryWnd = nullptr;
    ::SendMessage(query, kMsgStatementClosed, 0, 0);
  }
  return CBaseDialog::WindowProc(message, wParam, lParam);
}

// The dialog owns itself from here on: it must be created with new, and a pointer to it is invalid
// once its window is destroyed.
void CReportDlg::PostNcDestroy() {
  CBaseDialog::PostNcDestroy();
  delete this;
}

// ---- the main window's statement ----

namespace {
// Fetches a statement: the settings of the report, then its data for the
// date. False when the owner went meanwhile or either step failed
// (`failed` tells which).
bool FetchStatement(CWnd* owner, const std::string& reportId, const std::string& date, RspQueryReportData& data,
                    bool& settingsFailed, bool& dataFailed) {
  // With both flags cleared first, a false result with neither set tells the caller that the owner
  // went, and no message is due.
  settingsFailed = dataFailed = false;
  CTradeHandler& handler = CTradeHandler::Instance();
  RspQueryReportSettings settings;
  int outcome = -1;
  if (!RunQueryStep(
          owner, "获取报表设置", settings, [&] { return handler.QueryReportSettings(settings, reportId, 3); }, outcome))
    return false;
  if (outcome != 0) {
    settingsFailed = true;
    return false;
  }
  ReqQueryReportData req;
  req.oper_flag = 1;
  req.exch_date = date;
  // The data request carries the data sources named in the settings answer, so the two steps
  // cannot be swapped or run side by side.
  req.alm_ds_list = settings.alm_data_source;
  if (!RunQueryStep(
          owner, "获取报表数据", data, [&] { return handler.QueryReportData(data, req, 3); }, outcome))
    return false;
  dataFailed = outcome != 0;
  return !dataFailed;
}

// A handle and not a pointer, because the dialog deletes itself. It is not reset when the window
// goes, so it must be tested with IsWindow before use.
HWND g_settlementReport = nullptr;
}  // namespace

CReportDlg* ShowSettlementReport(CWnd* mainWindow) {
  const std::string date = CAppContext::Instance().GetLastExchDate();
  RspQueryReportData data;
  bool settingsFailed = false, dataFailed = false;
  // The fetch comes before the search for the earlier window: a failure leaves a statement already
  // on the screen as it was, and a window closed during the wait is not picked up.
  if (!FetchStatement(mainWindow, kDailyReport, date, data, settingsFailed, dataFailed)) {
    if (settingsFailed || dataFailed)
      CAppContext::Instance().ShowMessage(TipsText("Connect Server Fail", "交易超时"), mainWindow);
    return nullptr;
  }
  // A handle value can be given to another window later, so the cast checks that it still belongs
  // to a CReportDlg; otherwise a new one is made.
  auto* statement =
      ::IsWindow(g_settlementReport) ? dynamic_cast<CReportDlg*>(CWnd::FromHandle(g_settlementReport)) : nullptr;
  if (!statement) {
    statement = new CReportDlg(mainWindow);
    if (!statement->CreateWindowNow()) {
      delete statement;
      return nullptr;
    }
    g_settlementReport = statement->GetSafeHwnd();
  }
  // No query window is set for this dialog, so closing it notifies nobody.
  statement->ShowStatement(true, data, date);
  return statement;
}

// ---- the query windows ----

CStatementQueryDlg::CStatementQueryDlg(UINT templateId, CWnd* parent, bool hosted, const std::string& caption,
                                       bool daily)
    : CQueryWindow(templateId, parent, hosted, caption), m_daily(daily) {
  m_template = QueryWindowTemplate(caption, 355, 31);
}

CStatementQueryDlg::~CStatementQueryDlg() = default;

// The date comes from the derived window through StatementDate; m_daily selects the report and
// travels on to the dialog.
void CStatementQueryDlg::OnQuery() {
  if (m_statement && ::IsWindow(m_statement->GetSafeHwnd())) {
    m_statement->SetFocus();
    return;
  }
  const std::string date = StatementDate();
  RspQueryReportData data;
  bool settingsFailed = false, dataFailed = false;
  if (!FetchStatement(this, m_daily ? kDailyReport : kMonthlyReport, date, data, settingsFailed, dataFailed)) {
    // A failed data query has told the user already.
    if (settingsFailed) CAppContext::Instance().ShowMessage(TipsText("Connect Server Fail", "交易超时"), this);
    return;
  }
  auto* statement = new CReportDlg(this);
  if (!statement->CreateWindowNow()) {
    delete statement;
    return;
  }
  // Both links are made before ShowStatement, which may wait for the server's answer about the
  // confirmation. A close of either window during that wait must already find them.
  m_statement = statement;
  statement->SetQueryDlg(this);
  statement->ShowStatement(m_daily, data, date);
}

// The pointer is cleared before WM_CLOSE, so that the WM_DESTROY branch below does not try to
// destroy a statement that is already closing.
void CStatementQueryDlg::OnStatementClosed(WPARAM closeToo) {
  m_statement = nullptr;
  if (closeToo == 1) SendMessage(WM_CLOSE);
}

LRESULT CStatementQueryDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Lets another window start the same query as the button does.
    case kMsgRunStatementQuery:
      OnQuery();
      return 0;
    case kMsgStatementClosed:
      OnStatementClosed(wParam);
      return 1;
    case WM_DESTROY:
      if (m_statement && ::IsWindow(m_statement->GetSafeHwnd())) {
        // Cut first, or the statement would send kMsgStatementClosed back into this window while
        // it is being destroyed.
        m_statement->SetQueryDlg(nullptr);
        m_statement->DestroyWindow();
      }
      m_statement = nullptr;
      break;
    default:
      break;
  }
  return CQueryWindow::WindowProc(message, wParam, lParam);
}

CQueryDailyStatementDlg::CQueryDailyStatementDlg(CWnd* parent, bool hosted)
    : CStatementQueryDlg(131, parent, hosted, QueryText("Menu", "QryDayBalSheet", "日结单查询"), true) {}

void CQueryDailyStatementDlg::LoadTexts() { SetWindowText(QueryText("Menu", "QryDayBalSheet", "日结单查询").c_str()); }

BOOL CQueryDailyStatementDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_label.Create(QueryText("Query", "Date", "查询日期").c_str(), WS_CHILD | WS_VISIBLE | SS_RIGHT | SS_CENTERIMAGE,
                 CRect(10, 12, 90, 34), this, kIdLabel);
  m_date.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(95, 12, 225, 34), this, kIdDate);
  m_query.Create(QueryText("Custom", "Query", "查询").c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                 CRect(240, 10, 310, 35), this, kIdQuery);
  SkinChildControls();
  SetDateCtrlToExchDate(&m_date);
  return TRUE;
}

std::string CQueryDailyStatementDlg::StatementDate() { return GetDlgDateText(this, kIdDate); }

BOOL CQueryDailyStatementDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kIdQuery && HIWORD(wParam) == BN_CLICKED) {
    OnQuery();
    return TRUE;
  }
  return CStatementQueryDlg::OnCommand(wParam, lParam);
}

CQueryMonthlyStatementDlg::CQueryMonthlyStatementDlg(CWnd* parent, bool hosted)
    : CStatementQueryDlg(132, parent, hosted, QueryText("Menu", "QryMonBalSheet", "月结单查询"), false),
      m_calendar(this) {}

void CQueryMonthlyStatementDlg::LoadTexts() {
  SetWindowText(QueryText("Menu", "QryMonBalSheet", "月结单查询").c_str());
}

// "20240315" gives 2024 and 2, "20240105" gives 2023 and 12. A date of fewer than six characters
// has no full month and counts as January, so "2024" also gives 2023 and 12.
void CQueryMonthlyStatementDlg::PreviousMonth(const std::string& exchDate, int& year, int& month) {
  year = atoi(exchDate.substr(0, 4).c_str());
  month = exchDate.size() >= 6 ? atoi(exchDate.substr(4, 2).c_str()) : 1;
  if (month <= 1) {
    month = 12;
    --year;
  } else {
    --month;
  }
}

BOOL CQueryMonthlyStatementDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_label.Create(QueryText("Query", "Date", "查询日期").c_str(), WS_CHILD | WS_VISIBLE | SS_RIGHT | SS_CENTERIMAGE,
                 CRect(10, 12, 90, 34), this, kIdLabel);
  m_month.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_READONLY, CRect(95, 12, 205, 34), this, kIdMonth);
  m_drop.Create("▼", WS_CHILD | WS_VISIBLE, CRect(205, 12, 225, 34), this, kIdDrop);
  // The dialog colours the button itself: were the button to follow the
  // scheme on its own as well, whichever of the two heard a change last
  // would decide its face.
  LeaveGroup(kGroupColorScheme, m_drop.m_hWnd);
  ColorDropButton();
  ::SetWindowPos(m_drop.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  m_query.Create(QueryText("Custom", "Query", "查询").c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                 CRect(240, 10, 310, 35), this, kIdQuery);
  SkinChildControls();
  int year = 0, month = 0;
  // The default is the month before the exchange date's month. The calendar and the edit field are
  // both set from it, because StatementDate reads the calendar while the user sees the read-only
  // field.
  PreviousMonth(CAppContext::Instance().GetExchDate(), year, month);
  m_calendar.SetTarget(&m_month);
  if (m_calendar.Create(CMonCalendarDlg::kTemplate, this)) m_calendar.ShowWindow(SW_HIDE);
  m_calendar.SetYearMonth(year, month);
  char shown[32];
  snprintf(shown, sizeof shown, "%d/%d", year, month);
  m_month.SetWindowText(shown);
  return TRUE;
}

// Pads the month to two digits: 2024 and 3 give "202403", where the field shows "2024/3".
// GetReportTitle relies on the six characters.
std::string CQueryMonthlyStatementDlg::StatementDate() {
  int year = 0, month = 0;
  m_calendar.GetYearMonth(year, month);
  char text[32];
  snprintf(text, sizeof text, "%d%s%d", year, month <= 9 ? "0" : "", month);
  return text;
}

// The drop button comes after the base class, so its own colours are the last ones set.
void CQueryMonthlyStatementDlg::ApplyColors() {
  CStatementQueryDlg::ApplyColors();
  ColorDropButton();
}

void CQueryMonthlyStatementDlg::ColorDropButton() {
  // A colour change may come before OnInitDialog has created the button.
  if (!::IsWindow(m_drop.GetSafeHwnd())) return;
  // Loads the button's regular colours first; the calls below then replace those that must match
  // the dialog.
  m_drop.LoadColors();
  const COLORREF back = SchemeColor("clrbk");
  m_drop.SetColor(CMyButton::kFocusFrame, back, FALSE);
  m_drop.SetColor(CMyButton::kGradientTop, back, FALSE);
  // The face takes the dialog's background, so the arrow takes the
  // dialog's text colour: the buttons' own text colour is meant for their
  // grey face and may be the background itself (white on white).
  const COLORREF text = SchemeColor("clrText");
  m_drop.SetColor(CMyButton::kText, text, FALSE);
  m_drop.SetColor(CMyButton::kFocusText, text, FALSE);
  m_drop.SetColor(CMyButton::kGradientBottom, back);
}

// Works as a toggle: a second click hides the calendar again. It does nothing if the calendar's
// window could not be created in OnInitDialog.
void CQueryMonthlyStatementDlg::OnDropMonth() {
  if (!::IsWindow(m_calendar.GetSafeHwnd())) return;
  if (m_calendar.IsWindowVisible()) {
    m_calendar.ShowWindow(SW_HIDE);
    return;
  }
  CRect edit;
  m_month.GetWindowRect(&edit);
  // The edit field's rectangle is in screen coordinates and is passed on unconverted, which relies
  // on the calendar being a popup and not a child window.
  m_calendar.SetWindowPos(nullptr, edit.left, edit.bottom, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  m_calendar.ShowWindow(SW_SHOW);
}

BOOL CQueryMonthlyStatementDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HandleClick(wParam, kIdQuery, [this] { OnQuery(); }) || HandleClick(wParam, kIdDrop, [this] { OnDropMonth(); }))
    return TRUE;
  return CStatementQueryDlg::OnCommand(wParam, lParam);
}

// The batch evaluation dialog.
#include "formulary/analysis/ExchOptimizeDlg.h"

#include <cstring>
#include <vector>

#include "formulary/analysis/ExchSheet.h"
#include "formulary/analysis/StockRange.h"
#include "formulary/engine/SelectionCondition.h"
#include "formulary/manager/DialogTemplates.h"
#include "formulary/manager/FormulaManager.h"
#include "formulary/manager/FormularyState.h"
#include "formulary/manager/ManagerDialogs.h"
#include "quotation/foundation/config/RegisteredMessages.h"

namespace {

// IDOK is not listed but is used as well: it is the button that starts and stops the batch.
enum : UINT {
  IDC_LIST = 1104,
  IDC_DEFAULT_STOCKS = 7106,
  IDC_OWN_STOCKS = 7107,
  IDC_ALL = 7115,
  IDC_TARGET = 7111,
  IDC_PERIOD = 7108,
  IDC_ALL_DATA = 7114,
  IDC_BEGIN = 7109,
  IDC_END = 7110,
  IDC_PROGRESS = 7113,
  IDC_NOTE = 7116,
};
// The caption doubles as state: StartOrStop compares the button's text with kStart to decide what
// a click means.
const char* const kStart = "开始";
const char* const kStop = "停止";
// The order matters: TakeTestSettings passes the selected index plus one to the batch as its
// criterion, so "胜率" at index 2 becomes 3.
const char* const kTargets[] = {"利润率", "年回报", "胜率", "交易数", "成功率"};
constexpr WPARAM kHostCurrentStock = 71;
constexpr BYTE kTradeSystems = 4;
constexpr LONGLONG kSecondsPerDay = 86400;
constexpr WORD kBatchDefaultType = 0x1201;
const char* const kBatchDefaultCode = "000001";
// "本地全部数据": from the pickers' earliest day to today
const CTime kEarliestDay(1978, 1, 1, 0, 0, 0);

}  // namespace

CDlgExchOptimize::CDlgExchOptimize(CWnd* parent) : CQelBaseDialog(IDD, parent) {
  // the batch starts from the wizard's last settings but never writes its
  // own (its period, signals and last formula) over them
  m_Batch.m_strSettingsPath.Empty();
}

// The batch is stopped first, so that the period globals are not changed back under a running
// test. If no start ever got past its checks, m_bPeriodTaken is false and the globals were not
// touched.
CDlgExchOptimize::~CDlgExchOptimize() {
  m_Batch.StopBatch();
  m_Batch.Stop();
  // the process-wide test period is the wizard's again
  if (m_bPeriodTaken) {
    g_nBeginDate = m_nSavedBegin;
    g_nEndDate = m_nSavedEnd;
  }
}

// The template is looked up in memory, so the resource name is cleared and CDialog::DoModal is
// called directly with the template pointer. A missing template gives -1, the value MFC itself
// returns when a dialog cannot be created.
INT_PTR CDlgExchOptimize::DoModal() {
  m_lpszTemplateName = nullptr;
  m_lpDialogTemplate = FindFormularyTemplate(IDD);
  return m_lpDialogTemplate ? CDialog::DoModal() : -1;
}

BOOL CDlgExchOptimize::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  // The batch reports to this window by message, and WindowProc picks the reports up. The handle
  // exists only from here on, so this cannot move to the constructor.
  m_Batch.m_Notify.m_hWnd = m_hWnd;
  m_Batch.m_Notify.m_nMessage = RegisteredMessage(MessageId::CompileData);
  SetDlgItemText(IDOK, kStart);
  m_wndProgress.SubclassDlgItem(IDC_PROGRESS, this);
  m_wndProgress.ShowWindow(SW_HIDE);
  m_Batch.m_pProgress = &m_wndProgress;
  m_wndList.SubclassDlgItem(IDC_LIST, this);
  m_Batch.InitList(&m_wndList);
  // The parent need not be the formula manager; the library's manager stands in then. With
  // neither, no formulas are collected and the list is filled from what the batch already holds.
  auto* manager = dynamic_cast<CDlgFormulaMan*>(GetParent());
  if (!manager) manager = Library().manager;
  if (manager) m_Batch.CollectFormulas(manager->GetKindPage(kTradeSystems));
  m_Batch.FillList(&m_wndList);
  CheckDlgButton(IDC_ALL_DATA, BST_CHECKED);
  for (const char* target : kTargets) SendDlgItemMessage(IDC_TARGET, CB_ADDSTRING, 0, (LPARAM)target);
  SendDlgItemMessage(IDC_TARGET, CB_SETCURSEL, 0);
  SendDlgItemMessage(IDC_PERIOD, CB_ADDSTRING, 0, (LPARAM) "日线");
  SendDlgItemMessage(IDC_PERIOD, CB_SETCURSEL, 0);
  m_wndBegin.SubclassDlgItem(IDC_BEGIN, this);
  m_wndEnd.SubclassDlgItem(IDC_END, this);
  const CTime first(1978, 1, 1, 0, 0, 0), last(2038, 1, 1, 0, 0, 0);
  // the row of the test period has no room for the weekday
  for (CDateTimeCtrl* picker : {&m_wndBegin, &m_wndEnd}) {
    picker->SetFormat("yyyy年MM月dd日");
    picker->SetRange(&first, &last);
  }
  const CTime today = CTime::GetCurrentTime();
  // 29 February has no counterpart a year earlier, so 2024-02-29 starts the period at 2023-02-28.
  // The other days keep their number.
  const int day = today.GetMonth() == 2 && today.GetDay() == 29 ? 28 : today.GetDay();
  m_wndBegin.SetTime(CTime(today.GetYear() - 1, today.GetMonth(), day, 0, 0, 0));
  // "All data" was ticked above, so this greys both pickers until the user clears the tick.
  EnablePickers();
  return TRUE;
}

void CDlgExchOptimize::EnablePickers() {
  const bool all = IsDlgButtonChecked(IDC_ALL_DATA) == BST_CHECKED;
  m_wndBegin.EnableWindow(!all);
  m_wndEnd.EnableWindow(!all);
}

// Finds a default stock by falling through its sources: the one already set, the first of the own
// list, the host window's current stock, then a fixed code. The own list is emptied last, because
// its first entry may be needed before that.
void CDlgExchOptimize::UseDefaultStocks() {
  if (!m_Batch.m_pDefaultStock) {
    if (m_Batch.m_arTestStocks.GetSize() > 0) {
      m_Batch.m_pDefaultStock = m_Batch.m_arTestStocks[0];
    } else if (HWND host = Library().hostWindow) {
      if (::IsWindow(host))
        m_Batch.m_pDefaultStock = reinterpret_cast<StockUserInfo*>(
            ::SendMessage(host, RegisteredMessage(MessageId::CompileData), kHostCurrentStock, 0));
    }
  }
  if (!m_Batch.m_pDefaultStock) {
    // the market's default stock, as the wizard takes it
    CodeInfo code{};
    code.type = (short)kBatchDefaultType;
    memcpy(code.code, kBatchDefaultCode, sizeof code.code);
    m_Batch.m_pDefaultStock = CExchCalcMain::FindHostStock(&code);
  }
  m_Batch.m_arTestStocks.RemoveAll();
}

// Edits a copy of the list, so cancelling the dialog leaves the test stocks as they were. Only
// pointers are copied in either direction.
void CDlgExchOptimize::ChooseOwnStocks() {
  std::vector<StockUserInfo*> stocks;
  for (INT_PTR i = 0; i < m_Batch.m_arTestStocks.GetSize(); ++i) stocks.push_back(m_Batch.m_arTestStocks[i]);
  CDlgStockList dialog(this);
  dialog.SetStocks(m_Batch.m_pDefaultStock, stocks);
  if (dialog.DoModal() != IDOK) return;
  dialog.GetStocks(stocks);
  m_Batch.m_arTestStocks.RemoveAll();
  for (StockUserInfo* stock : stocks) m_Batch.m_arTestStocks.Add(stock);
}

// All checks come before the first change, so a refused start leaves the process-wide period and
// the batch settings alone.
BOOL CDlgExchOptimize::TakeTestSettings() {
  CTime begin = kEarliestDay, end = CTime::GetCurrentTime();
  if (IsDlgButtonChecked(IDC_ALL_DATA) != BST_CHECKED) {
    if (m_wndBegin.GetTime(begin) != GDT_VALID || m_wndEnd.GetTime(end) != GDT_VALID) {
      MessageBox("请选择测试时段", kExchBoxCaption, MB_ICONWARNING);
      return FALSE;
    }
  }
  // Both ends are cut to midnight, so picking the same day twice gives 0 days whatever the time of
  // day. An end before the begin gives a negative number and is refused with it. From 1 to 11
  // March is 10 days.
  begin = CTime(begin.GetYear(), begin.GetMonth(), begin.GetDay(), 0, 0, 0);
  end = CTime(end.GetYear(), end.GetMonth(), end.GetDay(), 0, 0, 0);
  const int days = (int)((end - begin).GetTotalSeconds() / kSecondsPerDay);
  if (days <= 0) {
    MessageBox("测试时间长度不能为0!", kExchBoxCaption, MB_ICONWARNING);
    return FALSE;
  }
  // Only the first start saves the globals. A second start would otherwise save the batch's own
  // period, and the destructor would restore that one.
  if (!m_bPeriodTaken) {
    m_bPeriodTaken = true;
    m_nSavedBegin = g_nBeginDate;
    m_nSavedEnd = g_nEndDate;
  }
  g_nBeginDate = DateNumber(begin);
  g_nEndDate = DateNumber(end);
  m_Batch.m_Buy.m_nDataCount = days;
  // every formula listed is a trade system: its own buy and sell signals,
  // on the period of the list (day bars)
  m_Batch.m_Buy.m_cCond = EXCH_COND_TRADE_SYSTEM;
  m_Batch.m_Buy.m_strLine = "ENTERLONG";
  m_Batch.m_Buy.m_strParam1 = "EXITLONG";
  m_Batch.m_Buy.m_strParam2.Empty();
  CString period;
  GetDlgItemText(IDC_PERIOD, period);
  m_Batch.m_Exp.m_nPeriod = PeriodIndexFromName(period);
  // without a choice of test stocks the default ones
  if (m_Batch.m_arTestStocks.GetSize() == 0 && !m_Batch.m_pDefaultStock) {
    CheckRadioButton(IDC_DEFAULT_STOCKS, IDC_OWN_STOCKS, IDC_DEFAULT_STOCKS);
    UseDefaultStocks();
  }
  // the figure the best run of each formula is chosen by
  const int target = (int)SendDlgItemMessage(IDC_TARGET, CB_GETCURSEL);
  // Without a selection CB_GETCURSEL gives -1, and the first target, number 1, is used.
  m_Batch.m_nCriterion = target >= 0 ? target + 1 : 1;
  return TRUE;
}

// Refused settings return before the caption changes, so the next click tries to start again. The
// settings and the ticked formulas are handed to the batch before StartBatch, which has no
// arguments and works from what they left in it.
void CDlgExchOptimize::StartOrStop() {
  CString text;
  GetDlgItemText(IDOK, text);
  if (text == kStart) {
    if (!TakeTestSettings()) return;
    SetDlgItemText(IDOK, kStop);
    GetDlgItem(IDC_NOTE)->ShowWindow(SW_HIDE);
    m_wndProgress.ShowWindow(SW_SHOW);
    m_Batch.TakeTicked(&m_wndList);
    m_Batch.StartBatch();
  } else {
    SetDlgItemText(IDOK, kStart);
    m_wndProgress.ShowWindow(SW_HIDE);
    m_Batch.StopBatch();
  }
}

// The batch holds pointers to the progress bar and this window's handle, so it is stopped while
// both still exist, before the base class closes the dialog.
void CDlgExchOptimize::OnCancel() {
  m_Batch.StopBatch();
  m_Batch.Stop();
  CQelBaseDialog::OnCancel();
}

// Windows sends IDOK with a zero notification code for Enter too, and BN_CLICKED is zero, so Enter
// starts or stops the batch like a click. Returning TRUE here keeps the base class from closing
// the dialog on IDOK.
BOOL CDlgExchOptimize::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) != BN_CLICKED) return CQelBaseDialog::OnCommand(wParam, lParam);
  switch (LOWORD(wParam)) {
    case IDOK:
      StartOrStop();
      return TRUE;
    case IDC_DEFAULT_STOCKS:
      UseDefaultStocks();
      return TRUE;
    case IDC_OWN_STOCKS:
      ChooseOwnStocks();
      return TRUE;
    case IDC_ALL_DATA:
      EnablePickers();
      return TRUE;
    case IDC_ALL:
      // The box has already toggled when the click arrives, so its new state is the one given to
      // all rows.
      m_Batch.CheckAll(&m_wndList, IsDlgButtonChecked(IDC_ALL) == BST_CHECKED);
      return TRUE;
    default:
      return CQelBaseDialog::OnCommand(wParam, lParam);
  }
}

LRESULT CDlgExchOptimize::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisteredMessage(MessageId::CompileData)) {
    // The batch sees each notification first, the final one included; only then does the dialog
    // show its closing note.
    m_Batch.OnNotify(wParam, lParam);
    if (wParam == EXCH_NOTIFY_BATCH_FINISHED) {
      SetDlgItemText(IDC_NOTE, "完成优选!");
      GetDlgItem(IDC_NOTE)->ShowWindow(SW_SHOW);
      m_wndProgress.ShowWindow(SW_HIDE);
    }
    return 0;
  }
  return CQelBaseDialog::WindowProc(message, wParam, lParam);
}

// The trade-system evaluation wizard.
#include "formulary/analysis/ExchSheet.h"

#include <cstring>

#include "formulary/analysis/ExchBuyPage.h"
#include "formulary/analysis/ExchFormulaPage.h"
#include "formulary/analysis/ExchModelPage.h"
#include "formulary/analysis/ExchRunsPage.h"
#include "formulary/analysis/ExchSellPage.h"
#include "formulary/analysis/ExchSettingsPage.h"
#include "formulary/analysis/ExchSingleResultDlg.h"
#include "formulary/manager/FormularyState.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/SystemPaths.h"

// Runs the evaluation wizard from choosing a formula to showing results. OnInitDialog makes m_Calc
// the shared current evaluation, points its notices at this window and adds the step pages.
// OnExecute saves the active page, then starts, stops or shows details according to the finish
// button's caption. Progress and results come back as messages through WindowProc to
// OnCompileData, which updates the controls and passes most notices to the active page. The
// caption, the number of pages and the step strip together reflect the state, so they have to
// change in step.
const char* const kExchBoxCaption = "评测系统提示";

namespace {

const char* const kSourceName = "SheetExchMain";
const char* const kStopCaption = "停止";
const char* const kExecuteCaption = "执行";
const char* const kDetailsCaption = "详情";
// The step pages, in order; the optimisation result page comes after them.
constexpr int kStepCount = 5;
const char* const kStepMarks[kStepCount] = {"①", "②", "③", "④", "⑤"};

}  // namespace

CSheetExchMain::CSheetExchMain(CWnd* parent, const CString& formulaName)
    : CQelNewWizDialog(IDD_EXCH_SHEET, parent), m_strFormula(formulaName) {}

CSheetExchMain::~CSheetExchMain() {
  // The result window was created with the sheet's parent as its parent, so destroying the sheet's
  // window does not remove it.
  if (m_pResultDlg && m_pResultDlg->GetSafeHwnd()) m_pResultDlg->DestroyWindow();
  // The window has to go while the members still exist, because messages sent during its
  // destruction can still reach this class.
  if (m_hWnd) DestroyWindow();
  // The global is cleared only if it still points to this sheet's evaluation; otherwise it would
  // outlive m_Calc or wipe out another one.
  if (g_pCurrentCalc == &m_Calc) g_pCurrentCalc = nullptr;
}

void CSheetExchMain::LogFailure(int line, const char* text) { WriteRunLogFailure(kSourceName, line, text); }

// ---- opening

BOOL CSheetExchMain::OnInitDialog() {
  SetPlaceholderID(kExchPlaceholderId);
  g_pCurrentCalc = &m_Calc;
  // The window and message must be set before a start, as the sheet learns about progress and the
  // end of a run only through these notices.
  m_Calc.m_Notify.m_hWnd = m_hWnd;
  m_Calc.m_Notify.m_nMessage = RegisteredMessage(MessageId::CompileData);
  if (!m_strFormula.IsEmpty())
    if (CExpression* named = FindExpressionByName(m_strFormula))
      if (named != m_Calc.m_Exp.m_pExpression) {
        m_Calc.m_Buy.ResetForFormula(named, kExchFirstLine);
        m_Calc.SetFormula(named);
      }

  auto* formula = new CWizPageExchSelIndicator(this);
  auto* buy = new CWizPageExchBuy(this);
  auto* sell = new CWizPageExchSell(this);
  auto* model = new CWizPageExchModel(this);
  auto* settings = new CWizPageExchResult(this);
  AddPage(formula, IDD_EXCH_FORMULA);
  formula->LoadFrom(&m_Calc.m_Exp);
  AddPage(buy, IDD_EXCH_BUY);
  buy->LoadFrom(&m_Calc.m_Buy);
  AddPage(sell, IDD_EXCH_SELL);
  sell->LoadFrom(&m_Calc.m_Sell);
  AddPage(model, IDD_EXCH_MODEL);
  model->LoadFrom(&m_Calc.m_Model);
  AddPage(settings, IDD_EXCH_SETTINGS);

  m_wndProgress.Create(WS_CHILD | WS_VISIBLE | PBS_SMOOTH, CRect(0, 0, 10, 10), this, kExchProgressId);
  m_wndProgress.SetRange32(0, 100);
  m_wndProgress.ShowWindow(SW_HIDE);
  m_wndSteps.Create(this, kExchStepsId, kStepCount, CRect(0, 0, 10, 10));
  // The item data are page ids, which SyncStepStrip later searches for. This needs the five ids to
  // be consecutive and in step order: i = 4 gives 134 + 4 = 138, the settings page.
  for (int i = 0; i < kStepCount; ++i) m_wndSteps.SetItem(i, kStepMarks[i], (int)(IDD_EXCH_FORMULA + i), 0);
  // The callback gets the window handle instead of an object pointer, so OnStepClicked can test
  // whether the sheet still exists.
  m_wndSteps.SetCallback(&CSheetExchMain::OnStepClicked, (LPARAM)m_hWnd);
  m_wndSteps.SetCurSel(0);
  PlaceStripAndProgress();
  m_wndSteps.ShowWindow(SW_SHOW);
  return CQelNewWizDialog::OnInitDialog();
}

void CSheetExchMain::PlaceStripAndProgress() {
  CRect place;
  GetClientRect(&place);
  place.left += 4;
  if (CWnd* back = GetDlgItem(kWizardBackId)) {
    CRect button;
    back->GetWindowRect(&button);
    ScreenToClient(&button);
    // The shared strip area lies left of the Back button: with the button at left 200, top 300 and
    // bottom 323, it ends at 192 and runs from 301 to 322.
    place.top = button.top + 1;
    place.bottom = button.bottom - 1;
    place.right = button.left - 8;
  } else {
    place.bottom -= 10;
    place.top = place.bottom - 10;
    place.right = place.left + 100;
  }
  // Both controls take the same rectangle, since SetRunning shows one and hides the other.
  m_wndProgress.MoveWindow(place, TRUE);
  m_wndSteps.MoveWindow(place, TRUE);
  m_wndSteps.RecalcLayout(CRect());
}

// ---- steps

int CSheetExchMain::OnStepClicked(LPARAM sheet, int index, int) {
  HWND window = (HWND)sheet;
  if (!::IsWindow(window)) return 1;
  // FromHandlePermanent finds only windows with a lasting MFC object and creates no temporary
  // wrapper; the cast then confirms that it is this class.
  auto* self = dynamic_cast<CSheetExchMain*>(CWnd::FromHandlePermanent(window));
  return self ? self->StepClicked(index) : 1;
}

int CSheetExchMain::StepClicked(int index) {
  // The index is read before the runs page is removed. From that page it is 5, and no page may be
  // left at 5 afterwards, hence the null tests below.
  const int active = GetActiveIndex();
  RemovePage(IDD_EXCH_RUNS);
  int direction;
  if (index < active) {
    // The active page can refuse the move; -1 then leaves it in place. A finished move returns 0,
    // and 1 means that no page was changed.
    if (GetPage(active) && GetPage(active)->OnWizardBack() == -1) return -1;
    direction = kWizardDirectionBack;
  } else if (index > active) {
    if (GetPage(active) && GetPage(active)->OnWizardNext() == -1) return -1;
    direction = kWizardDirectionNext;
  } else {
    return 1;
  }
  if (!ActivatePage(GetPage(index), direction)) return 1;
  // With five pages, index 4 is the last: Next is disabled and Finish enabled, which also makes
  // Enter execute instead of moving on.
  const bool last = index > 0 && index == GetPageCount() - 1;
  EnableBack(index > 0);
  EnableNext(!last);
  EnableFinish(last);
  return 0;
}

void CSheetExchMain::SyncStepStrip() {
  try {
    if (CQelNewWizPage* page = GetActivePage()) m_wndSteps.SetCurSelByData((int)page->m_nID);
  } catch (...) {
    LogFailure(__LINE__, "SetCurTab Other exception...");
  }
}

void CSheetExchMain::OnBack() {
  try {
    // RemovePage returns TRUE only if the runs page was there; Back then returns to the last step
    // page instead of going one step further.
    if (RemovePage(IDD_EXCH_RUNS)) ShowLastPage();
    else CQelNewWizDialog::OnBack();
    SyncStepStrip();
  } catch (...) {
    LogFailure(__LINE__, "Other exception...");
  }
}

void CSheetExchMain::OnNext() {
  try {
    CQelNewWizDialog::OnNext();
    SyncStepStrip();
  } catch (...) {
    LogFailure(__LINE__, "Other exception...");
  }
}

BOOL CSheetExchMain::RemovePage(UINT id) {
  try {
    CQelNewWizPage* page = GetPageByID(id);
    if (!page) return FALSE;
    TakePage(page);
    // The page's answer is ignored, so it cannot prevent its removal. The call still matters,
    // because the runs page resets the finish caption in it; the delete must come last.
    page->OnKillActive(kWizardDirectionBack);
    delete page;
    return TRUE;
  } catch (...) {
    LogFailure(__LINE__, "exception...");
    return FALSE;
  }
}

int CSheetExchMain::ApplyActivePage() {
  auto* page = dynamic_cast<CWizPageExchBase*>(GetPage(GetActiveIndex()));
  if (!page) return -1;
  page->SaveControls();
  page->ApplyToCalc(nullptr);
  return 0;
}

// ---- running

int CSheetExchMain::StartCalc() { return m_Calc.Start(&m_Calc); }

bool CSheetExchMain::StopRunning() {
  // A nonzero result from Stop counts as a failure only while g_RunState is not -1.
  if (m_Calc.Stop() != 0 && !g_RunState.Is(-1)) {
    MessageBox("停止交易评测计算失败!", kExchBoxCaption, MB_ICONWARNING);
    return false;
  }
  return true;
}

void CSheetExchMain::OnExecute() {
  try {
    ApplyActivePage();
    CString caption;
    GetDlgItemText(kWizardFinishId, caption);
    // The caption serves as the state of the button, so the texts set by SetRunning and by the
    // runs page must match these constants.
    if (caption.CompareNoCase(kStopCaption) == 0) {
      StopRunning();
    } else if (caption.CompareNoCase(kExecuteCaption) == 0) {
      if (StartCalc() != 0) MessageBox("开始交易评测计算失败!", kExchBoxCaption, MB_ICONWARNING);
    } else if (auto* runs = dynamic_cast<CWizPageUnionExchCaclResult*>(GetPageByID(IDD_EXCH_RUNS))) {
      runs->ShowSelectedRun();
    }
  } catch (...) {
    CString text;
    text.Format("Other Exception: %s", strerror(errno));
    LogFailure(__LINE__, text);
  }
}

void CSheetExchMain::SetRunning(BOOL running) {
  // Five step pages mean "执行"; a sixth page is the runs page, where the button opens the selected
  // run's details.
  const char* idle = GetPageCount() < 6 ? kExecuteCaption : kDetailsCaption;
  SetFinishText(running ? kStopCaption : idle);
  m_wndProgress.ShowWindow(running ? SW_SHOW : SW_HIDE);
  m_wndSteps.ShowWindow(running ? SW_HIDE : SW_SHOW);
  m_wndProgress.SetPos(0);
}

void CSheetExchMain::ShowCalcError(int code) {
  const char* text = nullptr;
  switch (code) {
    case 1:
      text = "计算失败:未知的原因!";
      break;
    case 100:
      text = "计算失败:没有用于计算的数据!";
      break;
    case 101:
      text = "计算失败:传入无效的参数!";
      break;
    case 102:
      text = "计算失败:没有指定公式或公式不正确!";
      break;
    case 103:
      text = "计算失败:单支股票的计算不成功!";
      break;
    case 104:
      text = "计算失败:系统内存不足或其它内存错误!";
      break;
    case 105:
      text = "计算失败:对各股票评测结果的统计不成功!";
      break;
    default:
      // Codes not listed above, 0 among them, show no message.
      return;
  }
  MessageBox(text, kExchBoxCaption, MB_ICONWARNING);
}

int CSheetExchMain::ShowSingleResult(int run) {
  if (!m_pResultDlg) {
    m_pResultDlg = new CDlgSingleExchCalcResult(GetParent(), &m_pResultDlg);
    if (!m_pResultDlg->GetSafeHwnd()) {
      delete m_pResultDlg;
      // Resetting the pointer lets the next call try to create the window again; an existing
      // window is reused for later runs.
      m_pResultDlg = nullptr;
      return 1;
    }
    m_pResultDlg->CenterWindow(this);
  }
  // The lists take the columns of the evaluation's last run.
  m_pResultDlg->InitResult(&m_Calc, run);
  m_pResultDlg->ShowRun(run);
  return 1;
}

bool CSheetExchMain::ShowFinishedRuns() {
  // With no parameter selected there is only run 0, so the single-run window is used and no runs
  // page is added.
  if (m_Calc.m_Optimize.GetSelectedCount() <= 0) {
    ShowSingleResult(0);
    return true;
  }
  auto* runs = dynamic_cast<CWizPageUnionExchCaclResult*>(GetPageByID(IDD_EXCH_RUNS));
  if (!runs) {
    runs = new CWizPageUnionExchCaclResult(this);
    AddPage(runs, IDD_EXCH_RUNS);
    SetActivePageByID(IDD_EXCH_RUNS);
    if (!runs->PrepareRunList(nullptr)) {
      MessageBox("显示计算结果失败!", kExchBoxCaption, MB_ICONWARNING);
      return false;
    }
  } else {
    SetActivePageByID(IDD_EXCH_RUNS);
  }
  // An existing page may still hold the rows of the previous optimisation, so the list is emptied
  // before it is filled.
  runs->ClearRunList();
  runs->FillRunList(nullptr);
  return true;
}

bool CSheetExchMain::FormulaChosen(LPARAM lParam) {
  auto* formula = reinterpret_cast<CExpression*>(lParam);
  // Choosing the same formula again must not reset the buy rules the user has edited; false also
  // keeps the notice from the active page.
  if (!formula || formula == m_Calc.m_Exp.m_pExpression) return false;
  m_Calc.m_Buy.ResetForFormula(formula, kExchFirstLine);
  if (auto* buy = dynamic_cast<CWizPageExchBuy*>(GetPageByID(IDD_EXCH_BUY))) {
    buy->LoadFrom(&m_Calc.m_Buy);
    // The record is loaded in either case, but the controls can be refreshed only once the page
    // has a window.
    if (buy->GetSafeHwnd()) buy->Reload();
  }
  return true;
}

LRESULT CSheetExchMain::OnCompileData(WPARAM wParam, LPARAM lParam) {
  bool forward = true;
  switch (wParam) {
    case EXCH_NOTIFY_PROGRESS:
      m_wndProgress.SetPos((int)lParam);
      break;
    case EXCH_NOTIFY_STARTED:
      SetRunning(TRUE);
      // the formula's own parameter values were saved by the start
      m_Calc.m_bEditable = 0;
      break;
    case kExchStopped:
      SetRunning(FALSE);
      m_Calc.m_bEditable = 1;
      m_Calc.RestoreParams();
      break;
    case EXCH_NOTIFY_FAILED:
      SetRunning(FALSE);
      m_Calc.m_bEditable = 1;
      ShowCalcError((int)lParam);
      m_Calc.RestoreParams();
      break;
    case EXCH_NOTIFY_FINISHED:
      // The formula's own parameter values are put back before any results are shown.
      m_Calc.RestoreParams();
      // This has to come before SetRunning(FALSE), which counts pages: once the runs page is added
      // there are six and the button reads "详情"; before that it would read "执行".
      forward = ShowFinishedRuns();
      // The run is over even when its results cannot be shown.
      SetRunning(FALSE);
      m_Calc.m_bEditable = 1;
      break;
    case kExchFormulaChosen:
      forward = FormulaChosen(lParam);
      break;
    default:
      break;
  }
  if (forward)
    if (CQelNewWizPage* page = GetActivePage())
      if (page->GetSafeHwnd()) page->SendMessage(RegisteredMessage(MessageId::CompileData), wParam, lParam);
  return 0;
}

// ---- keys and closing

BOOL CSheetExchMain::PreTranslateMessage(MSG* msg) {
  CQelNewWizPage* page = GetActivePage();
  // Messages inside the page reached it on their way up already.
  if (page && page->GetSafeHwnd() && msg->hwnd != page->m_hWnd && !::IsChild(page->m_hWnd, msg->hwnd) &&
      page->PreTranslateMessage(msg))
    return TRUE;
  return CQelNewWizDialog::PreTranslateMessage(msg);
}

void CSheetExchMain::OnClose() {
  // If the evaluation cannot be stopped, the sheet stays open, because the running calculation
  // still uses m_Calc.
  if (!StopRunning()) return;
  if (m_pResultDlg && m_pResultDlg->GetSafeHwnd()) m_pResultDlg->DestroyWindow();
  CQelNewWizDialog::OnCancel();
}

void CSheetExchMain::OnCancel() {
  if (!StopRunning()) return;
  CQelNewWizDialog::OnCancel();
}

LRESULT CSheetExchMain::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisteredMessage(MessageId::CompileData)) return OnCompileData(wParam, lParam);
  if (message == RegisteredMessage(MessageId::CompileDragData)) {
    if (CQelNewWizPage* page = GetActivePage())
      if (page->GetSafeHwnd()) page->SendMessage(message, wParam, lParam);
    return 0;
  }
  switch (message) {
    case WM_KEYDOWN:
      if (wParam == VK_RETURN && GetDlgItem(kWizardNextId)) {
        // Whether Next is enabled decides what Enter does: it moves on from the earlier steps and
        // executes on the last one.
        if (GetDlgItem(kWizardNextId)->IsWindowEnabled()) OnNext();
        else OnExecute();
        return 0;
      }
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == kExchCloseId && HIWORD(wParam) == BN_CLICKED) {
        OnClose();
        return 0;
      }
      if (LOWORD(wParam) == IDOK) return 0;  // Enter has its own meaning here
      break;
    default:
      break;
  }
  return CQelNewWizDialog::WindowProc(message, wParam, lParam);
}

// The single-run result window of the evaluation.
#include "formulary/analysis/ExchSingleResultDlg.h"

#include "formulary/engine/Expression.h"
#include "formulary/manager/DialogTemplates.h"

namespace {

// Control id for the report, which InitResult creates in code. The other controls come from the
// dialog template and are subclassed in OnInitDialog.
constexpr UINT kReportId = 50004;
// InitResult inserts these by index and ShowCurrentTab switches on that index, so their order has
// to match enum Tab.
const char* const kTabTexts[] = {"摘要", "详细", "明细", "设定", "提示"};
constexpr int kRightMargin = 6;
constexpr int kBottomMargin = 5;

}  // namespace

// The window is created in the constructor body, after the control members exist, because
// OnInitDialog attaches template controls to them. InitResult has to follow before ShowRun can
// show anything.
CDlgSingleExchCalcResult::CDlgSingleExchCalcResult(CWnd* parent, CDlgSingleExchCalcResult** ownerSlot)
    : CQelBaseDialog(IDD, parent), m_ppOwner(ownerSlot) {
  CreateFromTemplate(*this, IDD, parent);
}

CDlgSingleExchCalcResult::~CDlgSingleExchCalcResult() {
  // Clearing m_ppOwner first keeps PostNcDestroy, reached through DestroyWindow, from deleting the
  // object a second time. A direct delete therefore leaves the owner's pointer for the owner to
  // reset.
  m_ppOwner = nullptr;
  if (m_hWnd) DestroyWindow();
}

BOOL CDlgSingleExchCalcResult::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  m_wndTabs.SubclassDlgItem(IDC_TABS, this);
  m_wndDeals.SubclassDlgItem(IDC_DEALS, this);
  m_wndStocks.SubclassDlgItem(IDC_STOCKS, this);
  return TRUE;
}

// Returns -1 without a window or a calculation. It may be called again: the tabs are rebuilt,
// while the report control is created only once.
int CDlgSingleExchCalcResult::InitResult(CExchCalcMain* calc, int run) {
  if (!GetSafeHwnd()) return -1;
  m_wndTabs.DeleteAllItems();
  for (int i = 0; i < (int)(sizeof kTabTexts / sizeof kTabTexts[0]); ++i) m_wndTabs.InsertItem(i, kTabTexts[i]);
  m_pCalc = calc ? calc : g_pRunningCalc;
  if (!m_pCalc) return -1;
  m_nRun = run;
  m_pCalc->InitDealList(&m_wndDeals);
  m_pCalc->InitStockResultList(&m_wndStocks);
  if (!m_wndReport.GetSafeHwnd()) {
    m_wndReport.Create(this, kReportId);
    m_wndReport.CreateTip();
  }
  Layout();
  ShowCurrentTab();
  return 0;
}

void CDlgSingleExchCalcResult::ShowRun(int run) {
  m_nRun = run;
  TExchCaclResult* result = m_pCalc ? m_pCalc->GetResult(run) : nullptr;
  if (!result || !GetSafeHwnd()) return;
  CExpression* formula = m_pCalc->m_Exp.m_pExpression;
  CString title = ExchKindText(formula ? formula->m_cKind : 0) + "-";
  if (formula) title += formula->GetName();
  title += result->GetParamText() + "-评测结果";
  SetWindowText(title);
  m_wndTabs.SetCurSel(kSummary);
  m_pCalc->FillStockResults(&m_wndStocks);
  // SetItemState highlights the row but does not move the selection mark, and ShowCurrentTab reads
  // the mark, so both are set.
  m_wndStocks.SetSelectionMark(0);
  m_wndStocks.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ShowCurrentTab();
  ShowWindow(SW_SHOW);
}

void CDlgSingleExchCalcResult::ShowCurrentTab() {
  if (!m_pCalc || !m_wndReport.GetSafeHwnd()) return;
  // Row 0 stands for all stocks and becomes -1; row 3 becomes stock 2.
  const int stock = m_wndStocks.GetSelectionMark() - 1;
  switch (m_wndTabs.GetCurSel()) {
    case kSummary:
      m_wndReport.ShowResult(m_pCalc, stock, m_nRun, TRUE);
      break;
    case kDetails:
      m_wndReport.ShowResult(m_pCalc, stock, m_nRun, FALSE);
      break;
    case kDeals:
      m_pCalc->FillDeals(&m_wndDeals, stock);
      break;
    case kSettings:
      m_wndReport.ShowSettings(m_pCalc, FALSE, m_nRun, nullptr);
      break;
    case kTips:
      m_wndReport.ShowTips();
      break;
    default:
      break;
  }
  Layout();
}

// The deal list and the report share one rectangle, whose left and top come from the deal list's
// present place. In a 600 by 400 client area it ends at 594 and 395. With a stock list 80 high,
// that list takes 315 to 395 and the shared area ends at 310.
void CDlgSingleExchCalcResult::Layout() {
  if (!m_wndDeals.GetSafeHwnd() || !m_wndStocks.GetSafeHwnd()) return;
  CRect client, upper;
  GetClientRect(&client);
  m_wndDeals.GetWindowRect(&upper);
  ScreenToClient(&upper);
  upper.right = client.right - kRightMargin;
  const bool fewStocks = !m_pCalc || m_pCalc->m_Model.m_arStocks.GetSize() < 2;
  if (fewStocks) {
    m_wndStocks.ShowWindow(SW_HIDE);
    upper.bottom = client.bottom - kBottomMargin;
  } else {
    CRect lower;
    m_wndStocks.GetWindowRect(&lower);
    ScreenToClient(&lower);
    const int height = lower.Height();
    lower.bottom = client.bottom - kBottomMargin;
    lower.top = lower.bottom - height;
    lower.right = client.right - kRightMargin;
    m_wndStocks.MoveWindow(&lower);
    m_wndStocks.ShowWindow(SW_SHOW);
    upper.bottom = lower.top - kBottomMargin;
  }
  const bool deals = m_wndTabs.GetSafeHwnd() && m_wndTabs.GetCurSel() == kDeals;
  m_wndDeals.MoveWindow(&upper);
  m_wndDeals.ShowWindow(deals ? SW_SHOW : SW_HIDE);
  if (m_wndReport.GetSafeHwnd()) {
    m_wndReport.MoveWindow(&upper);
    m_wndReport.ShowWindow(deals ? SW_HIDE : SW_SHOW);
  }
}

void CDlgSingleExchCalcResult::Hide() {
  ShowWindow(SW_HIDE);
  if (CWnd* parent = GetParent()) parent->SetFocus();
}

void CDlgSingleExchCalcResult::OnCancel() { Hide(); }

BOOL CDlgSingleExchCalcResult::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDC_SAVE:
        if (m_pCalc) m_pCalc->SaveResultFile(this);
        return TRUE;
      case IDC_HIDE:
        Hide();
        return TRUE;
      default:
        break;
    }
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

// A tab change and a click on a stock row both redraw from the current tab and selection mark, so
// neither passes any state along.
BOOL CDlgSingleExchCalcResult::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && ((header->idFrom == IDC_TABS && header->code == TCN_SELCHANGE) ||
                 (header->idFrom == IDC_STOCKS && header->code == NM_CLICK))) {
    ShowCurrentTab();
    return TRUE;
  }
  return CQelBaseDialog::OnNotify(wParam, lParam, result);
}

LRESULT CDlgSingleExchCalcResult::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = CQelBaseDialog::WindowProc(message, wParam, lParam);
  // Sizing can happen before the controls are attached; Layout then returns at its handle checks.
  if (message == WM_SIZE) Layout();
  return result;
}

void CDlgSingleExchCalcResult::PostNcDestroy() {
  CQelBaseDialog::PostNcDestroy();
  // Only a window its owner still points to deletes itself. The slot is emptied first, and no
  // member may be touched after the delete.
  if (m_ppOwner && *m_ppOwner == this) {
    *m_ppOwner = nullptr;
    m_ppOwner = nullptr;
    delete this;
  }
}

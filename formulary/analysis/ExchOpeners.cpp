// The openers of the trade-system evaluation.
#include "formulary/analysis/ExchOpeners.h"

#include <cerrno>
#include <cstring>

#include "formulary/analysis/ExchOptimizeDlg.h"
#include "formulary/analysis/ExchResource.h"
#include "formulary/analysis/ExchSheet.h"
#include "formulary/engine/Expression.h"
#include "formulary/engine/LineRecords.h"
#include "formulary/manager/AnalysisTools.h"
#include "formulary/manager/DialogTemplates.h"
#include "formulary/manager/FormulaManager.h"
#include "formulary/manager/FormularyState.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/SystemPaths.h"

namespace {

constexpr char kCaption[] = "评测系统提示";
constexpr WPARAM kCurrentStock = 71;

int Today() {
  CTime now = CTime::GetCurrentTime();
  return now.GetYear() * 10000 + now.GetMonth() * 100 + now.GetDay();
}

// Calendar days from one yyyymmdd to another.
int DaysBetween(int from, int to) {
  auto time = [](int date) {
    CTime t(date / 10000, date / 100 % 100, date % 100, 12, 0, 0);
    return t.GetTime();
  };
  if (from <= 19700101 || to <= from) return 0;
  return (int)((time(to) - time(from)) / 86400);
}

constexpr WORD kEvaluationWizard = 0x950;
constexpr WORD kBatchEvaluation = 0x960;

intptr_t OpenEvaluationWizard(CDlgFormulaMan* manager, intptr_t, ExpressRequest&) {
  try {
    CSheetExchMain sheet(manager);
    sheet.DoModal();
  } catch (...) {
    CString text;
    text.Format("交易系统 other Exception: %s", strerror(errno));
    WriteRunLogFailure("ExchOpeners", __LINE__, text);
  }
  return 0;
}

intptr_t OpenBatchEvaluation(CDlgFormulaMan* manager, intptr_t, ExpressRequest&) {
  CDlgExchOptimize dialog(manager);
  dialog.DoModal();
  return 0;
}

}  // namespace

void InstallExchOpeners() {
  InstallAnalysisOpener(kEvaluationWizard, OpenEvaluationWizard);
  InstallAnalysisOpener(kBatchEvaluation, OpenBatchEvaluation);
}

CDlgExchRun::CDlgExchRun(CWnd* parent, const CString& formulaName)
    : CQelBaseDialog(IDD_EXCH_RUN, parent), m_strFormula(formulaName) {}

CDlgExchRun::~CDlgExchRun() = default;

INT_PTR CDlgExchRun::DoModal() {
  // the template of the library's own resources
  m_lpszTemplateName = nullptr;
  m_lpDialogTemplate = FindFormularyTemplate(IDD_EXCH_RUN);
  return m_lpDialogTemplate ? CDialog::DoModal() : -1;
}

void CDlgExchRun::CompleteSettings(CExchCalcMain& calc, int today) {
  if (calc.m_Model.m_arStocks.GetSize() == 0 || calc.m_Model.m_arStocks[0] == nullptr) {
    calc.m_Model.m_arStocks.RemoveAll();
    if (auto* stock = reinterpret_cast<StockUserInfo*>(calc.SendToHost(kCurrentStock, 0)))
      calc.m_Model.m_arStocks.Add(stock);
  }
  if (g_nEndDate <= 19700101) g_nEndDate = today;
  if (g_nBeginDate <= 19700101 || g_nBeginDate >= g_nEndDate) g_nBeginDate = g_nEndDate - 10000;
  TExchBuy buy = calc.m_Buy;
  buy.m_nDataCount = DaysBetween(g_nBeginDate, g_nEndDate);
  if (CExpression* formula = calc.m_Exp.m_pExpression) {
    // the formula's own signal, when nothing else was chosen for it
    if (formula->m_cKind == KIND_TRADING_SYSTEM && buy.m_cCond == EXCH_COND_NONE) {
      buy.m_cCond = EXCH_COND_TRADE_SYSTEM;
      buy.m_strLine = "ENTERLONG";
      buy.m_strParam1 = "EXITLONG";
      buy.m_strParam2.Empty();
    } else if (formula->m_cKind == KIND_SELECTION && buy.m_cCond == EXCH_COND_NONE) {
      buy.m_cCond = EXCH_COND_SELECTION;
    } else if (formula->m_cKind == KIND_COLOURED_KLINE && buy.m_cCond == EXCH_COND_NONE) {
      buy.m_cCond = EXCH_COND_COLOURED_KLINE;
    }
  }
  calc.SetParam(&buy);
  TExchModel model = calc.m_Model;
  calc.SetParam(&model);
}

BOOL CDlgExchRun::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  m_calc = std::make_unique<CExchCalcMain>();
  m_calc->m_Notify.m_hWnd = GetSafeHwnd();
  m_calc->m_Notify.m_nMessage = RegisteredMessage(MessageId::CompileData);
  if (!m_strFormula.IsEmpty())
    if (CExpression* formula = FindExpressionByName(m_strFormula)) m_calc->SetFormula(formula);
  CompleteSettings(*m_calc, Today());
  CRect client;
  GetClientRect(&client);
  m_report.Create(this, IDC_EXCH_RUN_REPORT);
  m_report.MoveWindow(4, 26, client.Width() - 8, client.Height() - 30);
  m_report.CreateTip();
  m_report.ShowSettings(m_calc.get(), FALSE, 0, nullptr);
  if (CWnd* save = GetDlgItem(IDC_EXCH_RUN_SAVE)) save->EnableWindow(FALSE);
  return TRUE;
}

void CDlgExchRun::SetStatus(const CString& text) { SetDlgItemText(IDC_EXCH_RUN_STATUS, text); }

void CDlgExchRun::Warn(const CString& text) { MessageBox(text, kCaption, MB_OK | MB_ICONWARNING); }

void CDlgExchRun::OnStart() {
  if (!m_calc) return;
  if (m_bRunning) {
    m_calc->Stop();
    return;
  }
  if (!m_calc->m_Exp.m_pExpression) {
    Warn("计算失败:没有指定公式或公式不正确!");
    return;
  }
  if (m_calc->m_Model.m_arStocks.GetSize() == 0) {
    Warn("没有测试股票!");
    return;
  }
  m_bRunning = true;
  m_calc->m_bEditable = 0;
  SetDlgItemText(IDC_EXCH_RUN_START, "停止");
  SetStatus("正在计算...");
  if (m_calc->Start(m_calc.get()) != 0 && m_bRunning) {
    // the worker never reported
    m_bRunning = false;
    m_calc->m_bEditable = 1;
    SetDlgItemText(IDC_EXCH_RUN_START, "执行");
    Warn(ExchResultText(EXCH_FAIL_UNKNOWN));
  }
}

void CDlgExchRun::OnCancel() {
  if (m_calc && m_bRunning) m_calc->Stop();
  CQelBaseDialog::OnCancel();
}

LRESULT CDlgExchRun::OnNotify(WPARAM code, LPARAM lParam) {
  switch (code) {
    case EXCH_NOTIFY_PROGRESS: {
      CString text;
      text.Format("正在计算...%d%%", (int)lParam);
      SetStatus(text);
      return 0;
    }
    case EXCH_NOTIFY_STARTED:
      m_calc->SaveParams();
      return 0;
    case EXCH_NOTIFY_FAILED:
    case EXCH_NOTIFY_FINISHED: {
      m_calc->RestoreParams();
      m_bRunning = false;
      m_calc->m_bEditable = 1;
      m_nLastResult = code == EXCH_NOTIFY_FINISHED ? 0 : (int)lParam;
      SetDlgItemText(IDC_EXCH_RUN_START, "执行");
      if (code == EXCH_NOTIFY_FINISHED) {
        SetStatus("计算完成");
        if (m_report.ShowResult(m_calc.get(), -1, -1, TRUE) == 1)
          m_report.ShowDetails(m_calc->GetTotal(-1), m_calc.get());
        m_report.SetSel(0, 0);
        if (CWnd* save = GetDlgItem(IDC_EXCH_RUN_SAVE)) save->EnableWindow(TRUE);
      } else {
        SetStatus(lParam == EXCH_FAIL_STOPPED ? "计算已停止" : ExchResultText((int)lParam));
        // the message box waits for the user: the worker must not, so it
        // shows once the worker has gone on
        if (lParam != EXCH_FAIL_STOPPED) PostMessage(WM_COMMAND, MAKEWPARAM(IDC_EXCH_RUN_STATUS, 0x7773), lParam);
      }
      return 0;
    }
    default:
      return 0;
  }
}

LRESULT CDlgExchRun::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisteredMessage(MessageId::CompileData)) return OnNotify(wParam, lParam);
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDC_EXCH_RUN_START:
        OnStart();
        return 0;
      case IDC_EXCH_RUN_SAVE:
        if (m_calc && !m_bRunning) m_calc->SaveResultFile(this);
        return 0;
      default:
        break;
    }
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDC_EXCH_RUN_STATUS && HIWORD(wParam) == 0x7773) {
    Warn(ExchResultText((int)lParam));
    return 0;
  }
  return CQelBaseDialog::WindowProc(message, wParam, lParam);
}

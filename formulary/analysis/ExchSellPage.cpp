// The evaluation wizard's close page.
#include "formulary/analysis/ExchSellPage.h"

#include <cstdlib>

#include "formulary/analysis/ExchSheet.h"

namespace {

// Edits the close rules of an evaluation through check boxes and number fields. LoadFrom copies a
// record into m_Sell, LoadControls writes that copy to the controls, and SaveControls reads them
// back and hands the copy on through ApplyToCalc. On leaving, OnKillActive runs CheckControls
// before SaveControls, so refused input does not replace the stored rules.
enum : UINT {
  IDC_HOLD = 1194,
  IDC_HOLD_PERIODS = 1195,
  IDC_PROFIT = 1185,
  IDC_PROFIT_PERCENT = 1189,
  IDC_LOSS = 1184,
  IDC_LOSS_PERCENT = 1188,
  IDC_FALL_BACK = 1186,
  IDC_FALL_BACK_PERIODS = 1190,
  IDC_FALL_BACK_PERCENT = 1191,
  IDC_SIDEWAYS = 1187,
  IDC_SIDEWAYS_PERIODS = 1192,
  IDC_SIDEWAYS_PERCENT = 1193,
};

}  // namespace

// The base class receives the address of m_Sell before that member is constructed, so its
// constructor must not read or write the record.
CWizPageExchSell::CWizPageExchSell(CWnd* parent) : CWizPageExchBase(IDD_EXCH_SELL, parent, &m_Sell) {}

BOOL CWizPageExchSell::LoadFrom(TExchHead* record) {
  // The type tag has to be tested before the cast, since the static_cast itself checks nothing.
  if (!record || record->m_cType != EXCH_SELL) return FALSE;
  m_Sell = *static_cast<TExchSell*>(record);
  return TRUE;
}

CString CWizPageExchSell::Text(UINT id) {
  CString text;
  GetDlgItemText(id, text);
  return text;
}

void CWizPageExchSell::LoadControls() {
  const struct {
    UINT id;
    int on;
  } boxes[] = {{IDC_HOLD, m_Sell.m_bHoldPeriods},
               {IDC_PROFIT, m_Sell.m_bStopProfit},
               {IDC_LOSS, m_Sell.m_bStopLoss},
               {IDC_FALL_BACK, m_Sell.m_bFallBack},
               {IDC_SIDEWAYS, m_Sell.m_bSideways}};
  for (const auto& box : boxes) CheckDlgButton(box.id, box.on ? BST_CHECKED : BST_UNCHECKED);
  CString text;
  // "%.f" prints no decimals and no point, so 7.0 appears as "7", a form that atoi reads back
  // unchanged.
  text.Format("%.f", m_Sell.m_fHoldPeriods);
  SetDlgItemText(IDC_HOLD_PERIODS, text);
  text.Format("%.f", m_Sell.m_fStopProfit);
  SetDlgItemText(IDC_PROFIT_PERCENT, text);
  text.Format("%.f", m_Sell.m_fStopLoss);
  SetDlgItemText(IDC_LOSS_PERCENT, text);
  text.Format("%d", m_Sell.m_nFallBackPeriods);
  SetDlgItemText(IDC_FALL_BACK_PERIODS, text);
  text.Format("%d", m_Sell.m_nFallBackPercent);
  SetDlgItemText(IDC_FALL_BACK_PERCENT, text);
  text.Format("%d", m_Sell.m_nSidewaysPeriods);
  SetDlgItemText(IDC_SIDEWAYS_PERIODS, text);
  text.Format("%d", m_Sell.m_nSidewaysPercent);
  SetDlgItemText(IDC_SIDEWAYS_PERCENT, text);
}

void CWizPageExchSell::OnSetActive() {
  SetSheetTitle("平仓设置");
  if (GetSafeHwnd()) LoadControls();
}

BOOL CWizPageExchSell::CheckControls() {
  const struct {
    UINT box, edit;
    bool whole;
    const char* empty;
    const char* notAbove;
  } rules[] = {
      {IDC_HOLD, IDC_HOLD_PERIODS, true, "平仓周期不能为空", "平仓周期必须大于0"},
      {IDC_PROFIT, IDC_PROFIT_PERCENT, false, "目标利润止赢不能为空", "目标利润止赢必须大于0"},
      {IDC_LOSS, IDC_LOSS_PERCENT, false, "损失止损不能为空", "最大损失止损必须大于0"},
  };
  for (const auto& rule : rules) {
    // The field of an unticked rule is not looked at, so it may stay empty or hold 0.
    if (!Ticked(rule.box)) continue;
    const CString text = Text(rule.edit);
    if (text.IsEmpty()) {
      Warn(rule.empty);
      return FALSE;
    }
    // A whole-number rule is tested on the value left after cutting decimals: "0.9" periods
    // becomes 0 and is refused. Text without a leading number also gives 0.
    const double value = rule.whole ? (double)atoi(text) : atof(text);
    if (value <= 0) {
      Warn(rule.notAbove);
      return FALSE;
    }
  }
  if (!Ticked(IDC_HOLD) && !Ticked(IDC_PROFIT) && !Ticked(IDC_LOSS) && !Ticked(IDC_FALL_BACK) &&
      !Ticked(IDC_SIDEWAYS)) {
    Warn("平仓条件不能为空");
    return FALSE;
  }
  return TRUE;
}

BOOL CWizPageExchSell::SaveControls() {
  m_Sell.m_bHoldPeriods = Ticked(IDC_HOLD);
  m_Sell.m_bStopProfit = Ticked(IDC_PROFIT);
  m_Sell.m_bStopLoss = Ticked(IDC_LOSS);
  m_Sell.m_bFallBack = Ticked(IDC_FALL_BACK);
  m_Sell.m_bSideways = Ticked(IDC_SIDEWAYS);
  // Numbers are stored for unticked rules as well, so they appear again when the page is next
  // shown.
  m_Sell.m_fHoldPeriods = (float)atoi(Text(IDC_HOLD_PERIODS));
  m_Sell.m_fStopProfit = (float)atoi(Text(IDC_PROFIT_PERCENT));
  m_Sell.m_fStopLoss = (float)atoi(Text(IDC_LOSS_PERCENT));
  m_Sell.m_nFallBackPeriods = (short)atoi(Text(IDC_FALL_BACK_PERIODS));
  m_Sell.m_nSidewaysPeriods = (short)atoi(Text(IDC_SIDEWAYS_PERIODS));
  // The cast drops the decimals: "2.9" is stored as 2.
  m_Sell.m_nFallBackPercent = (short)atof(Text(IDC_FALL_BACK_PERCENT));
  m_Sell.m_nSidewaysPercent = (short)atof(Text(IDC_SIDEWAYS_PERCENT));
  return ApplyToCalc(nullptr);
}

BOOL CWizPageExchSell::OnKillActive(int direction) {
  // A change in this direction is neither checked nor saved; for the others, FALSE reports that
  // the page cannot be left.
  if (direction == kWizardDirectionOther) return TRUE;
  if (!CheckControls()) return FALSE;
  const BOOL saved = SaveControls();
  ApplyToCalc(nullptr);
  return saved;
}

/*
 * Edits the three stop distances of one instrument and returns them in m_record. The caller
 * chooses the mode with SetAddMode or SetModifyMode before running the dialog, because
 * OnInitDialog builds the title, the instrument list and the fields from it. OnOK moves the fields
 * into m_record, checks them, shows a summary and ends the dialog with IDOK. The record is
 * overwritten before the checks, so it should be read only after IDOK.
 */
#include "client/settings/ModifyInstStopPLDlg.h"

#include <algorithm>
#include <cstdlib>

#include "client/business/InstMgr.h"
#include "client/controls/SchemeLink.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/IniSection.h"
#include "client/settings/SettingsResource.h"

namespace {
constexpr int kTicksMax = 100000;
constexpr int kInstMarket = 1;
constexpr int kInstKind = 1;
}  // namespace

CModifyInstStopPLDlg::CModifyInstStopPLDlg(CWnd* parent) : CBaseDialog(IDD_MODIFY_INST_STOP_PL, parent, false) {}

// The ids are copied, so the caller's vector need not outlive the call.
void CModifyInstStopPLDlg::SetAddMode(const std::vector<std::string>& listedIds) {
  m_add = true;
  m_listed = listedIds;
}

void CModifyInstStopPLDlg::SetModifyMode(const StopPLInstSetting& record) {
  m_add = false;
  m_record = record;
}

void CModifyInstStopPLDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_STOPPL_INST, m_inst);
  DDX_Control(exchange, IDC_STOPPL_LOSS, m_loss);
  DDX_Control(exchange, IDC_STOPPL_PROFIT, m_profit);
  DDX_Control(exchange, IDC_STOPPL_TRAILING, m_trailing);
}

BOOL CModifyInstStopPLDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  CIniSection texts;
  texts.LoadLanguageSection("ModifyInstStopPL");
  SetWindowText(m_add ? texts.GetString("AddInst", "添加品种止盈止损").c_str()
                      : texts.GetString("ModifyInst", "修改品种止盈止损").c_str());
  SetDlgItemText(IDOK, m_add ? texts.GetString("Add", "添加").c_str() : texts.GetString("Modify", "修改").c_str());
  for (CScrollEditEx* edit : {&m_loss, &m_profit, &m_trailing}) {
    edit->SetTextColor(SchemeColor("clrText"));
    edit->SetBkColor(SchemeColor("clrbk"));
    // The lower limit of 0 matters beyond the field itself: the zero test in OnOK relies on no
    // value being negative.
    edit->SetNumberFormat(kRangeBoth, 0, 1, 0, kTicksMax, false);
  }
  std::vector<InstKey> insts;
  CInstMgr::Instance().FillInstList(insts, kInstMarket, kInstKind);
  for (const InstKey& inst : insts) {
    if (m_add && std::find(m_listed.begin(), m_listed.end(), inst.instId) != m_listed.end()) continue;
    m_inst.AddString(inst.instId.c_str());
  }
  if (m_add) {
    if (m_inst.GetCount() > 0) m_inst.SetCurSel(0);
  } else {
    // The record may name an instrument that the list does not offer. It is then added, and the
    // index AddString returns selects it even in a sorted combo.
    if (m_inst.SelectString(-1, m_record.key.instId.c_str()) == CB_ERR) {
      m_inst.SetCurSel(m_inst.AddString(m_record.key.instId.c_str()));
    }
    // In this mode the combo only displays: OnOK leaves the record's key as it is.
    m_inst.EnableWindow(FALSE);
  }
  CString text;
  text.Format("%d", m_record.stopLossTicks);
  m_loss.SetText(text, true);
  text.Format("%d", m_record.stopProfitTicks);
  m_profit.SetText(text, true);
  text.Format("%d", m_record.dynamicTicks);
  m_trailing.SetText(text, true);
  // Has to follow the filling above: a stored trailing stop of 30 is overwritten with 0 here, and
  // OnOK then reads 0 from the hidden field.
  if (!CConfigMgr::Instance().m_StopPLDys) {
    m_trailing.SetText("0", true);
    m_trailing.ShowWindow(SW_HIDE);
    GetDlgItem(IDC_STOPPL_TRAILING_LABEL)->ShowWindow(SW_HIDE);
  }
  return TRUE;
}

void CModifyInstStopPLDlg::OnOK() {
  if (m_add) {
    const int selection = m_inst.GetCurSel();
    CString inst;
    // With nothing selected `inst` stays empty, and the check for an empty id below refuses it.
    if (selection >= 0) m_inst.GetLBText(selection, inst);
    m_record.key = InstKey(inst.GetString(), 1);
  }
  // atoi turns a field left empty into 0.
  m_record.stopProfitTicks = atoi(m_profit.GetText().c_str());
  m_record.stopLossTicks = atoi(m_loss.GetText().c_str());
  m_record.dynamicTicks = atoi(m_trailing.GetText().c_str());
  CAppContext& context = CAppContext::Instance();
  if (m_record.key.instId.empty()) {
    context.ShowMessage("请选择品种", this);
    return;
  }
  // The sum can stand for "all are 0" because no field goes below 0; it reaches 300000 at most,
  // well within an int.
  if (m_record.stopProfitTicks + m_record.stopLossTicks + m_record.dynamicTicks == 0) {
    context.ShowMessage("调整价位不能全部为0", this);
    m_loss.SetEditFocus();
    return;
  }
  CString summary;
  summary.Format("品种%s\r\n", m_record.key.instId.c_str());
  const std::pair<const char*, int> values[] = {
      {"止损", m_record.stopLossTicks}, {"止盈", m_record.stopProfitTicks}, {"追踪止损", m_record.dynamicTicks}};
  for (const auto& value : values) {
    // Distances of 0 are left out: loss 50, profit 100 and trailing 0 give two lines.
    if (value.second == 0) continue;
    CString line;
    line.Format("设置了%s，调整价位为%d", value.first, value.second);
    summary += line + "\r\n";
  }
  context.ShowMessage(summary.GetString(), this);
  EndDialog(IDOK);
}

/*
 * Edits one detail line in a modal dialog, working directly on a record owned by the caller.
 * SetDetail comes first, then DoModal fills the controls from the record, and OK closes the dialog
 * only when CheckInput has accepted the entries and written them back.
 */
#include "client/pledge/ImpawnLendDetailDlg.h"

#include <cinttypes>
#include <cstdio>

#include "client/controls/InputLimits.h"
#include "client/business/VarietyTables.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/IniSection.h"
#include "client/foundation/LanguageMgr.h"
#include "client/pledge/PledgeResource.h"

BEGIN_MESSAGE_MAP(CImpawnLendDetailDlg, CBaseDialog)
ON_CBN_SELCHANGE(IDC_DETAIL_VARIETY, OnVarietyChanged)
END_MESSAGE_MAP()

CImpawnLendDetailDlg::CImpawnLendDetailDlg(CWnd* parent) : CBaseDialog(IDD_IMPAWN_LEND_DETAIL, parent, false) {}

// Keeps the pointer without copying, so the record must outlive the dialog. With null the fields
// are not prefilled and OK never closes the dialog.
void CImpawnLendDetailDlg::SetDetail(int kind, ImpawnLendDetailInfo* detail) {
  m_kind = kind;
  m_detail = detail;
}

void CImpawnLendDetailDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_DETAIL_ACCT_NO, m_acctNo);
  DDX_Control(exchange, IDC_DETAIL_STOR, m_stor);
  DDX_Control(exchange, IDC_DETAIL_VARIETY, m_variety);
  DDX_Control(exchange, IDC_DETAIL_WEIGHT, m_weight);
}

void CImpawnLendDetailDlg::LoadTexts() {
  CIniSection texts;
  texts.LoadLanguageSection("ImpawnLendDetail");
  CLanguageMgr& language = CLanguageMgr::Instance();
  // The mark goes before the labels of the fields the user must fill in; the customer number is
  // fixed and gets none.
  const std::string mark = language.GetStar();
  SetWindowText(texts.GetString(DetailKindCaptionKey(m_kind), "明细").c_str());
  SetDlgItemText(IDOK, language.Custom.ok.c_str());
  SetDlgItemText(IDCANCEL, language.Custom.cancel.c_str());
  SetDlgItemText(IDC_DETAIL_ACCT_LABEL, texts.GetString("acct_no", "客户号").c_str());
  SetDlgItemText(IDC_DETAIL_WEIGHT_LABEL, (mark + texts.GetString("weight", "标准重量(克)")).c_str());
  SetDlgItemText(IDC_DETAIL_VARIETY_LABEL, (mark + texts.GetString("variety", "交割品种")).c_str());
  SetDlgItemText(IDC_DETAIL_STOR_LABEL, (mark + texts.GetString("stor_name", "仓库名称")).c_str());
}

BOOL CImpawnLendDetailDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SkinChildControls();
  SetEditLimit10(&m_weight);
  SetDigitEditLimit10(&m_acctNo);
  FillStorCombo(&m_stor, "");
  if (m_detail) {
    m_acctNo.SetWindowText((m_detail->acct_no.empty() ? OwnCustomerNumber() : m_detail->acct_no).c_str());
    m_acctNo.EnableWindow(FALSE);
    if (!m_detail->variety_id.empty()) m_variety.SelectByData(m_detail->variety_id);
    // A weight of 0 counts as not entered and leaves the field blank.
    if (m_detail->weight != 0) {
      char text[32];
      std::snprintf(text, sizeof text, "%" PRId64, m_detail->weight);
      m_weight.SetWindowText(text);
    }
    if (!m_detail->stor_id.empty()) m_stor.SelectByData(m_detail->stor_id);
  }
  // Windows sends no CBN_SELCHANGE for a selection made by code, so the hint has to be refreshed
  // here.
  UpdateWeightHint();
  return TRUE;
}

// With no variety chosen or found, the hint is cleared so that an old one does not remain.
void CImpawnLendDetailDlg::UpdateWeightHint() {
  const VarietyInfo* variety = CVarietyMgr::GetInstance().FindVariety(m_variety.GetCurData(), true);
  const std::string hint = m_variety.GetCurData().empty() || !variety ? std::string() : WeightHint(*variety, m_kind);
  SetDlgItemText(IDC_DETAIL_HINT, hint.c_str());
}

void CImpawnLendDetailDlg::OnVarietyChanged() { UpdateWeightHint(); }

// Each field is written to the record as soon as it passes, so a later refusal leaves the record
// partly updated.
bool CImpawnLendDetailDlg::CheckInput() {
  CAppContext& context = CAppContext::Instance();
  if (!m_detail) return false;
  CString text;
  m_acctNo.GetWindowText(text);
  const std::string acct = text.GetString();
  // "0012345678" passes, while "12345678" fails by its length and "12345 7890" by the blank.
  bool digits = acct.size() == 10;
  for (char c : acct) digits = digits && c >= '0' && c <= '9';
  if (!digits) {
    context.ShowMessage("请填写正确的客户号，客户号必须为10位数字！", this);
    m_acctNo.SetFocus();
    return false;
  }
  m_detail->acct_no = acct;
  // A hidden warehouse field is not required, and stor_id then keeps its value. A control also
  // counts as invisible while its dialog is hidden.
  if (m_stor.IsWindowVisible()) {
    if (m_stor.GetCurData().empty()) {
      context.ShowMessage("请选择仓库！", this);
      m_stor.SetFocus();
      return false;
    }
    m_detail->stor_id = m_stor.GetCurData();
  }
  const std::string varietyId = m_variety.GetCurData();
  if (varietyId.empty()) {
    context.ShowMessage("请选择交割品种！", this);
    m_variety.SetFocus();
    return false;
  }
  const VarietyInfo* variety = CVarietyMgr::GetInstance().FindVariety(varietyId, true);
  if (!variety) {
    context.ShowMessage("交割品种信息为空！", this);
    m_variety.SetFocus();
    return false;
  }
  m_detail->variety_id = varietyId;
  m_weight.GetWindowText(text);
  const std::string weight = text.GetString();
  const std::string fault = CheckDetailWeight(weight, *variety, m_kind);
  if (!fault.empty()) {
    context.ShowMessage(fault, this);
    // Focus moves only for a missing or zero weight; other faults leave it where it is.
    if (weight.empty() || ReadWeight(weight) == 0) m_weight.SetFocus();
    return false;
  }
  m_detail->weight = ReadWeight(weight);
  return true;
}

void CImpawnLendDetailDlg::OnOK() {
  if (CheckInput()) CBaseDialog::OnOK();
}

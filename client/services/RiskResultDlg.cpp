/*
 * Shows the outcome of a risk questionnaire and acts on the customer's answer. The score in
 * m_result picks one of two layouts in ShowResult, and OnBnClickedOk makes the same comparison, so
 * the button's caption and its action agree. Below the threshold it closes with IDCANCEL;
 * otherwise the declaration must be ticked before the server is asked about the evaluation.
 */
#include "client/services/RiskResultDlg.h"

#include <cstdio>
#include <cstdlib>

#include "client/foundation/AppContext.h"
#include "client/foundation/ColorFontMgr.h"
#include "client/messages/MsgAccount.h"
#include "client/services/MoneyResource.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"

namespace {
const char kRedoCaption[] = "重做风险承受能力测评";
constexpr size_t kMaxScoreDigits = 9;
}  // namespace

// Nine digits at most keep the value within a 32-bit int, so atoi cannot overflow: 999999999 fits,
// while ten digits might not. "-5" gives -5; "", "+" and "12a" are refused before score is
// touched.
bool ReadRiskScore(const std::string& text, int& score) {
  size_t at = 0;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  const size_t digits = text.size() - at;
  if (digits == 0 || digits > kMaxScoreDigits) return false;
  for (size_t i = at; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  score = std::atoi(text.c_str());
  return true;
}

BEGIN_MESSAGE_MAP(CRiskResult, CBaseDialog)
ON_BN_CLICKED(IDOK, OnBnClickedOk)
ON_BN_CLICKED(IDC_RR_DECLARATION, OnDeclarationClicked)
END_MESSAGE_MAP()

CRiskResult::CRiskResult(CWnd* parent, const RiskEvalResult& result)
    : CBaseDialog(IDD_RISK_RESULT, parent, false), m_result(result) {}

BOOL CRiskResult::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  if (CFontObj* font = CFontMgr::Instance().GetFont("Heading"))
    GetDlgItem(IDC_RR_HEADING)->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font->GetSafeHandle()), TRUE);
  SetDlgItemText(IDC_RR_HEADING, "Halden银行代理贵金属业务风险评估");
  SetDlgItemText(IDC_RR_DECLARATION,
                 "投资者签署：依据诚实守信的原则，本人如实填写了本问卷。本人已知晓自己的风险承受能力评估结果，并在做出"
                 "投资决策前将认真阅读相关风险揭示书，了解投资产品和服务的风险级别。");
  ShowResult();
  return TRUE;
}

void CRiskResult::ShowResult() {
  // Both controls start hidden; only the branch for a sufficient score shows the declaration
  // again.
  GetDlgItem(IDC_RR_SIGNATURE)->ShowWindow(SW_HIDE);
  GetDlgItem(IDC_RR_DECLARATION)->ShowWindow(SW_HIDE);
  CWnd* ok = GetDlgItem(IDOK);
  char opinion[512];
  // The threshold itself counts as sufficient: 36 leads to the redo button, 37 to the declaration.
  if (m_result.score < kThreshold) {
    ok->EnableWindow(TRUE);
    std::snprintf(opinion, sizeof opinion,
                  "评估意见：您的风险承受能力评级属于： %s 型\r\n\r\n您的贵金属交易风险承受能力不符合贵金属投资要求。",
                  m_result.levelName.c_str());
    ok->SetWindowText(kRedoCaption);
    // The caption is measured with the button's own font, as a new DC starts with a different one.
    // The old font goes back before the DC is released.
    CClientDC dc(ok);
    CFont* font = ok->GetFont();
    CFont* old = font ? dc.SelectObject(font) : nullptr;
    const int width = dc.GetTextExtent(kRedoCaption).cx;
    if (old) dc.SelectObject(old);
    CRect rect;
    ok->GetWindowRect(&rect);
    ScreenToClient(&rect);
    // InflateRect widens both sides, so a caption of 120 pixels adds 62 on each, 124 in all. The
    // rectangle was converted first because MoveWindow expects the parent's client coordinates.
    rect.InflateRect(width / 2 + 2, 0);
    ok->MoveWindow(&rect);
  } else {
    // Locked until OnDeclarationClicked finds the box ticked; clearing the box locks it again.
    ok->EnableWindow(FALSE);
    std::snprintf(opinion, sizeof opinion,
                  "评估意见：您的风险承受能力评级属于： %s 型\r\n\r\n您的贵金属交易风险承受能力符合投资要求。",
                  m_result.levelName.c_str());
    ok->SetWindowText("确定");
    GetDlgItem(IDC_RR_DECLARATION)->ShowWindow(SW_SHOW);
  }
  SetDlgItemText(IDC_RR_OPINION, opinion);
}

void CRiskResult::OnDeclarationClicked() {
  GetDlgItem(IDOK)->EnableWindow(IsDlgButtonChecked(IDC_RR_DECLARATION) == BST_CHECKED ? TRUE : FALSE);
}

void CRiskResult::OnBnClickedOk() {
  if (m_result.score < kThreshold) {
    EndDialog(IDCANCEL);
    return;
  }
  CAppContext& context = CAppContext::Instance();
  ReqCheckRiskEvaluationValid req;
  req.oper_flag = 1;
  req.Cust_id = context.GetUserId();
  req.Cert_type = m_result.certType.empty() ? context.GetCertType() : m_result.certType;
  req.Cert_num = m_result.certNum.empty() ? context.GetCertNum() : m_result.certNum;
  RspCheckRiskEvaluationValid rsp;
  // A failed request leaves the dialog open, so OK can be pressed again.
  if (CTradeHandler::Instance().CheckRiskEvaluationValid(rsp, req, "风险测评生效", kShowFailures) != 0) return;
  context.ShowMessage(IsRiskEvaluationValid(rsp) ? "风险测评已生效" : "风险测评未生效");
  // IDOK means that the server answered, not that the evaluation is in force; the message shows
  // which it was.
  EndDialog(IDOK);
}

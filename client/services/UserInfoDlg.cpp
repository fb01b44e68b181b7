/*
 * Queries the customer's account and opening card data once when the page is initialised, then
 * paints it as label and value rows. OnInitDialog stores both answers and the translated labels in
 * members. DrawContent asks LayoutRows for the geometry at each paint and draws what it returns,
 * so measuring and drawing share one set of rectangles. The stored card answer also decides
 * whether the bound card rows appear and whether the window is made taller for them.
 */
#include "client/services/UserInfoDlg.h"

#include <algorithm>

#include "client/business/CodeTableMgr.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ColorFontMgr.h"
#include "client/foundation/IniSection.h"
#include "client/services/MoneyResource.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"

namespace {
// Sizes both the label table and the value array, which are matched by index: a row added or moved
// in one must be added or moved in the other.
constexpr int kLabelCount = 8;
}  // namespace

CUserInfoDlg::CUserInfoDlg(CWnd* parent, bool hosted) : CScrollDlg(IDD_USER_INFO, parent, hosted) {}

BOOL CUserInfoDlg::Create(CWnd* parent) { return CDialog::Create(IDD_USER_INFO, parent); }

void CUserInfoDlg::LoadTexts() {
  CIniSection menu;
  menu.LoadLanguageSection("Menu");
  SetWindowText(menu.GetString("QueryUserInfo", "客户信息查看").c_str());
}

BOOL CUserInfoDlg::OnInitDialog() {
  CScrollDlg::OnInitDialog();
  // The page's rows are the answer's customer group, which only its flag
  // asks for.
  ReqUserInfo req;
  req.qry_cust_info = "1";
  CTradeHandler::Instance().QueryUserInfo(m_userInfo, req, kShowFailures);
  static const char* const labels[kLabelCount][2] = {
      {"TradeCode", "交易编码"},      {"BankNO", "银行帐号"},
      {"Customer", "客户名称"},       {"AccountState", "账户状态"},
      {"Agent", "所属代理机构"},      {"BankName", "签约账户所属银行"},
      {"BindBankNo", "绑定银行账号"}, {"BindBankName", "绑定账号所属行"}};
  CIniSection texts;
  texts.LoadLanguageSection("UserInfo");
  m_labels.clear();
  for (const auto& label : labels) m_labels.push_back(texts.GetString(label[0], label[1]));
  ReqAcctNo card;
  card.oper_flag = 1;
  card.acct_no = CAppContext::Instance().GetAcctNo();
  // The failure text is shown here with the server's message, so the call is told to give no tip
  // of its own.
  if (CTradeHandler::Instance().QueryOpenCardInfo(m_cardInfo, card, "查询开户卡信息", kNoTipOfItsOwn) != 0)
    CAppContext::Instance().ShowMessage("查询客户开户信息失败，失败信息：" + m_cardInfo.rsp_msg);
  if (ShowsBoundCard()) {
    CRect window;
    GetWindowRect(&window);
    // SWP_NOMOVE makes the zero position ignored; just the height grows, by 80, to hold the two
    // extra rows.
    SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() + kBindExtraHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  }
  return TRUE;
}

// Both text heights and the label column width depend on the selected font, so this selects the
// same "System" font as DrawContent; measuring in another would make the drawn text miss its
// rectangles.
std::vector<CUserInfoDlg::Row> CUserInfoDlg::LayoutRows(CDC* dc, CRect page) const {
  CAppContext& context = CAppContext::Instance();
  const std::string values[kLabelCount] = {
      m_userInfo.c_acct_no,       m_userInfo.c_account_no,
      m_userInfo.c_cust_abbr,     CCodeTableMgr::GetCodeName("acct_stat", m_userInfo.c_acct_stat),
      context.GetBranchName(),    context.GetBankName(),
      m_cardInfo.bind_account_no, m_cardInfo.bind_bank_name};
  HGDIOBJ old = nullptr;
  if (CFontObj* font = CFontMgr::Instance().GetFont("System"))
    old = ::SelectObject(dc->GetSafeHdc(), font->GetSafeHandle());
  int labelWidth = 0, labelHeight = 0;
  for (const std::string& label : m_labels) {
    const CSize size = dc->GetTextExtent(label.c_str(), int(label.size()));
    labelWidth = std::max(labelWidth, int(size.cx));
    labelHeight = std::max(labelHeight, int(size.cy));
  }
  // The bound card's number and bank are the last two entries, so stopping at 8 - 2 = 6 leaves
  // them out.
  const int shown = ShowsBoundCard() ? kLabelCount : kLabelCount - 2;
  std::vector<Row> rows;
  int top = page.top + 20;
  const int left = page.left + 40;
  for (int i = 0; i < shown && i < int(m_labels.size()); ++i) {
    Row row;
    row.label = m_labels[size_t(i)];
    row.value = values[i];
    row.labelRect = CRect(left, top, left + labelWidth, top + labelHeight);
    CRect value(left + labelWidth + 20, top, page.right - 20, top + labelHeight);
    // DT_CALCRECT draws nothing and resizes the copy to the wrapped text; its height alone is
    // used. With labels 16 high and a value wrapping to 32, a row at top 20 ends at 52 and the
    // next starts at 72.
    CRect measured = value;
    dc->DrawText(row.value.c_str(), int(row.value.size()), &measured, DT_CALCRECT | DT_WORDBREAK | DT_LEFT);
    value.bottom = top + std::max(labelHeight, int(measured.Height()));
    row.valueRect = value;
    rows.push_back(row);
    top = value.bottom + kRowGap;
  }
  if (old) ::SelectObject(dc->GetSafeHdc(), old);
  return rows;
}

void CUserInfoDlg::DrawContent(CDC* dc, CRect client) {
  HGDIOBJ old = nullptr;
  if (CFontObj* font = CFontMgr::Instance().GetFont("System"))
    old = ::SelectObject(dc->GetSafeHdc(), font->GetSafeHandle());
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(GetTextColor());
  for (Row& row : LayoutRows(dc, client)) {
    dc->DrawText(row.label.c_str(), int(row.label.size()), &row.labelRect, DT_LEFT | DT_SINGLELINE);
    dc->DrawText(row.value.c_str(), int(row.value.size()), &row.valueRect, DT_LEFT | DT_WORDBREAK);
  }
  if (old) ::SelectObject(dc->GetSafeHdc(), old);
}

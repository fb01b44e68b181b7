/*
 * Builds both agreement viewers at run time from text files, with one class whose constructor
 * arguments choose template, caption, file and fee table. Initialisation stacks a label per line,
 * then the table if wanted, then the button, carrying a running vertical position and the widest
 * right edge. These two give the content size for the scrolling base class. The labels are heap
 * objects owned by the dialog.
 */
#include "client/services/AgreementDlg.h"

#include <algorithm>
#include <string>

#include "client/controls/SchemeLink.h"
#include "client/foundation/ConfigMgr.h"
#include "client/services/ServicesResource.h"
#include "client/services/WizardTexts.h"

namespace {
const char kAgreementCaption[] = "代理个人客户贵金属交易业务协议书";
const char kAgreementTitle[] = "Halden银行代理个人客户贵金属交易业务协议书";
const char kDisclosureTitle[] = "Halden银行代理个人贵金属延期交收交易风险揭示书";

const char* const kFeeRows[][4] = {
    {"开户费", "60元/户", "开立黄金账户卡", ""},
    {"补办黄金账户卡", "10元/户", "补办黄金账户卡", ""},
    {"交易手续费", "成交金额×0.8‰", "买/卖成交、开仓/平仓成交", ""},
    {"延期补偿费", "持仓量×当日结算价×0.175‰", "按自然日逐日支付", ""},
    {"提货保证金", "【运保费率+上日结算价×（1+价格涨幅预期）×溢短预期】×提货重量", "申请提货时预收",
     "实际清算时以上海黄金交易所运保费、溢短差清算金额为准扣划"},
    {"仓储费", "库存黄金重量×仓储费率", "每月25日", "个人客户暂免"},
};
}  // namespace

BEGIN_MESSAGE_MAP(CAgreementDlg, CBaseDialogEx)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CAgreementDlg::CAgreementDlg() : CAgreementDlg(IDD_AGREEMENT, kAgreementCaption, "Areement", true) {}

// Caption and file name are kept as bare pointers, so callers must pass strings that outlive the
// dialog, such as literals.
CAgreementDlg::CAgreementDlg(UINT templateId, const char* caption, const char* fileName, bool fees)
    : CBaseDialogEx(templateId, nullptr, false), m_caption(caption), m_fileName(fileName), m_fees(fees) {}

CAgreementDlg::~CAgreementDlg() {
  // Covers labels that OnDestroy did not free; after it has run, the list is empty and nothing is
  // deleted twice.
  for (CGuiLabelMul* label : m_labels) delete label;
}

CAgreement2Dlg::CAgreement2Dlg() : CAgreementDlg(IDD_AGREEMENT2, kDisclosureTitle, "Areement2", false) {}

BOOL CAgreementDlg::OnInitDialog() {
  CBaseDialogEx::OnInitDialog();
  SetWindowText(m_caption);
  std::vector<std::string> lines;
  ReadTextLines(lines, CConfigMgr::Instance().GetSettingIniPath(m_fileName), "");
  HFONT font = SchemeFont("System");
  int y = 50, width = 0;
  for (const std::string& line : lines) {
    const SIZE size = MeasureTextSize(line.c_str(), font);
    auto* label = new CGuiLabelMul;
    // Each label is exactly as large as its measured text. A first line of 200 by 16 covers 10,50
    // to 210,66, and the next one starts at 81.
    label->CreateLabel(line.c_str(), RECT{10, y, 10 + size.cx, y + size.cy}, this);
    if (font) label->SetFont(CFont::FromHandle(font));
    m_labels.push_back(label);
    width = std::max<int>(width, 10 + size.cx);
    y += size.cy + 15;
  }
  CWnd* fees = GetDlgItem(IDC_AGREEMENT_FEES);
  if (m_fees && fees) {
    RECT r;
    fees->GetWindowRect(&r);
    // Only the position changes; the table keeps its template size, which is then added to the
    // running height and width.
    fees->SetWindowPos(nullptr, 10, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    y += r.bottom - r.top + 40;
    width = std::max<int>(width, 10 + r.right - r.left);
  } else {
    if (fees) fees->ShowWindow(SW_HIDE);
    y += 30;
  }
  RECT client;
  GetClientRect(&client);
  if (CWnd* ok = GetDlgItem(IDOK)) {
    RECT r;
    ok->GetWindowRect(&r);
    const int bw = r.right - r.left;
    // Centres a pair of buttons 20 apart and takes the left place: a client width of 800 and a
    // button width of 80 give 310.
    ok->SetWindowPos(nullptr, (client.right - client.left - 20 - 2 * bw) / 2, y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    y += r.bottom - r.top;
  }
  // The content never becomes lower than its present height, so a short text does not shrink the
  // page.
  SetContentSize(SIZE{width + 10, std::max<int>(GetContentSize().cy, y) + 20}, true);
  ApplyFonts();
  // Set after ApplyFonts so that the large font is the last one the title receives.
  if (HFONT big = SchemeFont("BigFont")) GetDlgItem(IDC_AGREEMENT_TITLE)->SetFont(CFont::FromHandle(big));
  SetDlgItemText(IDC_AGREEMENT_TITLE, m_fees ? kAgreementTitle : kDisclosureTitle);
  if (m_fees) FillFees();
  return TRUE;
}

void CAgreementDlg::FillFees() {
  if (!m_feeTable.SubclassDlgItem(IDC_AGREEMENT_FEES, this)) return;
  const char* const headers[] = {"收费项目", "收费标准", "收取时间", "备注"};
  const int widths[] = {100, 390, 200, 350};
  for (int c = 0; c < 4; ++c) m_feeTable.InsertColumn(c, headers[c], LVCFMT_CENTER, widths[c]);
  // The bounds repeat the dimensions of kFeeRows, so a row added there also needs this count
  // raised.
  for (int r = 0; r < 6; ++r) {
    m_feeTable.InsertItem(r, kFeeRows[r][0]);
    for (int c = 1; c < 4; ++c) m_feeTable.SetItemText(r, c, kFeeRows[r][c]);
  }
}

void CAgreementDlg::OnDestroy() {
  for (CGuiLabelMul* label : m_labels) {
    // The window is destroyed while its C++ object still exists, and only then is the object
    // deleted.
    if (label->GetSafeHwnd()) label->DestroyWindow();
    delete label;
  }
  m_labels.clear();
  CBaseDialogEx::OnDestroy();
}

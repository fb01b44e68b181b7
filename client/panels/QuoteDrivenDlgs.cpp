/*
 * Implements the quote order dialog, the wind vane box and the vane's details window. The order
 * dialog is given an instrument and a price before it opens; OK turns the typed quantity into an
 * order, has it confirmed and sends it. The vane and the details window register for the
 * position-statistics group on opening and unregister after their window is gone. The vane shows
 * its shares straight from the pushed record, while the details reread the store. Sizing runs from
 * Layout through Measure to FitTextFont, so the font is settled before a width is taken from it.
 */
#include "client/panels/QuoteDrivenDlgs.h"

#include <algorithm>

#include <cstdlib>
#include <utility>

#include "client/controls/InputLimits.h"
#include "client/business/PriceText.h"
#include "client/controls/SchemeLink.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/LanguageMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/foundation/TipsStore.h"
#include "client/panels/ConfirmDlg.h"
#include "client/business/InstMgr.h"
#include "client/panels/OrderChecks.h"
#include "client/panels/PanelsResource.h"
#include "client/trade/BroadcastHandler.h"
#include "client/trade/BroadcastRecords.h"

namespace {

constexpr int kPosiStatGroup = CBroadcastHandler::kPosiStatGroup;
constexpr UINT kPosiStatMsg = CBroadcastHandler::kPosiStatMsg;

}  // namespace

// ---- the quote order ----

CQuoOrderDlg::CQuoOrderDlg(CWnd* parent) : CBaseDialog(IDD_QUO_ORDER, parent, false) {}

// Fills one text and leaves the other alone, so a dialog is to be given one side before it opens:
// the title, the shown price and the order's side are all taken from these two texts.
void CQuoOrderDlg::SetPrice(const std::string& price, bool buy) { (buy ? m_buyPrice : m_sellPrice) = price; }

void CQuoOrderDlg::DoDataExchange(CDataExchange* dx) {
  CBaseDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_QUO_AMOUNT, m_amount);
}

BOOL CQuoOrderDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_amount.SetNumberFormat(kRangeBoth, 0, 1, 0, 2000000, false);
  SetAmountSpinRange(&m_amount, 1);
  ApplyColors();
  ApplyFonts();
  if (!m_buyPrice.empty()) {
    SetWindowText("报价买入");
    SetDlgItemText(IDC_QUO_PRICE, m_buyPrice.c_str());
  } else if (!m_sellPrice.empty()) {
    SetWindowText("报价卖出");
    SetDlgItemText(IDC_QUO_PRICE, m_sellPrice.c_str());
  }
  m_amount.SetText("1", true);
  return TRUE;
}

void CQuoOrderDlg::ApplyColors() {
  if (!m_amount.m_hWnd) return;
  m_amount.SetTextColor(SchemeColor("clrText"));
  m_amount.SetBkColor(SchemeColor("clrbk"));
}

void CQuoOrderDlg::ApplyFonts() {
  HFONT font = SchemeFont("BigFont");
  if (!font || !m_amount.m_hWnd) return;
  m_amount.SetEditFont(CFont::FromHandle(font));
  if (CWnd* price = GetDlgItem(IDC_QUO_PRICE)) price->SetFont(CFont::FromHandle(font));
}

OrderParam CQuoOrderDlg::BuildOrder(int amount) const {
  OrderParam order;
  order.key = m_inst;
  const bool buy = m_buyPrice > m_sellPrice;
  // An instrument of the quote-driven market takes that market's kind;
  // any other has none and is refused by the order checks.
  const bool quoteDriven = CInstMgr::Instance().GetInstKind(m_inst) == kQuoteDrivenMarketKind;
  order.tradeType.Set(buy ? 1 : 2, quoteDriven ? kQuoteDrivenTradeKind : 0);
  order.price = RoundOrderPrice(std::atof((buy ? m_buyPrice : m_sellPrice).c_str()));
  order.amount = amount;
  order.orderCmd = "0";
  return order;
}

bool CQuoOrderDlg::Confirm(const OrderParam& order) {
  return ConfirmQuoteOrder(this, order, MB_YESNO | MB_ICONINFORMATION);
}

void CQuoOrderDlg::OnOK() {
  // Reads the leading number and drops its fraction: "2.9" orders 2, while a text that is no
  // number gives 0 and is refused below.
  const int amount = static_cast<int>(std::atof(m_amount.GetText().c_str()));
  if (amount <= 0) {
    CAppContext::Instance().ShowMessage("请输入手数", this);
    return;
  }
  const OrderParam order = BuildOrder(amount);
  if (!Confirm(order)) return;
  RspPlaceOrder rsp;
  SendCheckedOrder(rsp, order, 0, true);
  // The dialog stays open for the next order.
}

// ---- the wind vane ----

namespace {

// The box's spacing, in pixels: before its left edge (which sets it apart
// from its neighbour in the main window's strip), around its other edges and
// between its columns.
constexpr int kVaneLead = 4;
constexpr int kVaneMargin = 1;
constexpr int kVaneGap = 3;
// A push button's text keeps 4 pixels from its sides and 3 from its top and
// bottom; a bar's caption ends 2 pixels short of its right edge.
constexpr int kButtonInsetX = 4;
constexpr int kButtonInsetY = 3;
constexpr int kBarCaptionMargin = 2;
// The smallest text the box shrinks its font to, in pixels a character.
constexpr int kLeastTextHeight = 8;
// The widest share a bar shows.
constexpr char kWidestShare[] = "100.00%";

// The record of the store, in the broadcast's form.
void FillDetails(CWnd& dialog, const WindVaneRecord& r, bool longSide) {
  // An empty average stays empty instead of being formatted as a number; the two percentages below
  // likewise get their sign only when there is a figure.
  auto money = [](const std::string& text) { return text.empty() ? text : FormatNumberText(text, true, 2, 2); };
  dialog.SetDlgItemText(IDC_VANE_DETAIL_MEMO, r.memo.c_str());
  const std::string share = longSide ? r.moreStorPer : r.nullStorPer;
  const std::string ratio = longSide ? r.haveMoreStorPer : r.haveNullStorPer;
  dialog.SetDlgItemText(IDC_VANE_DETAIL_VALUE0, share.empty() ? "" : (share + "%").c_str());
  dialog.SetDlgItemText(IDC_VANE_DETAIL_VALUE1, money(longSide ? r.openMoreStorAvg : r.openNullStorAvg).c_str());
  dialog.SetDlgItemText(IDC_VANE_DETAIL_VALUE2, money(longSide ? r.haveMoreSotrAvg : r.haveNullStorAvg).c_str());
  dialog.SetDlgItemText(IDC_VANE_DETAIL_VALUE3, ratio.empty() ? "" : (ratio + "%").c_str());
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgWindVaneDetails, CBaseDialog)
ON_MESSAGE(kPosiStatMsg, OnPosiStat)
END_MESSAGE_MAP()

CDlgWindVaneDetails::CDlgWindVaneDetails(CWnd* parent) : CBaseDialog(IDD_VANE_DETAILS, parent, false) {}

BOOL CDlgWindVaneDetails::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  const char* longLabels[] = {"看多：", "开多仓均价：", "持多仓均价：", "持仓比例："};
  const char* shortLabels[] = {"看空：", "开空仓均价：", "持空仓均价：", "持仓比例："};
  for (int i = 0; i < 4; ++i) SetDlgItemText(IDC_VANE_DETAIL_LABEL0 + i, (m_long ? longLabels : shortLabels)[i]);
  Fill();
  m_registered = m_hWnd;
  CMsgNotifyMgr::Instance().Register(kPosiStatGroup, m_hWnd);
  return TRUE;
}

void CDlgWindVaneDetails::Fill() {
  SetDlgItemText(IDC_VANE_DETAIL_PRODUCT, m_prodCode.c_str());
  // A product the store does not hold is filled from a default record, so the fields are rewritten
  // rather than left with earlier figures.
  CPosiStatMgr& store = CPosiStatMgr::Instance();
  FillDetails(*this, store.Contains(m_prodCode) ? store.Find(m_prodCode) : WindVaneRecord(), m_long);
}

LRESULT CDlgWindVaneDetails::OnPosiStat(WPARAM wParam, LPARAM) {
  const auto* info = reinterpret_cast<const WindVaneRecord*>(wParam);
  // The pushed record only tells which product changed; the figures are reread from the store,
  // which must therefore hold the new record before this message arrives.
  if (info && info->prod_code == m_prodCode) Fill();
  return 0;
}

void CDlgWindVaneDetails::PostNcDestroy() {
  // MFC has already detached the window here and m_hWnd is null, so the handle saved at
  // registration is used. It is null if the dialog was never initialised, and nothing is then
  // undone.
  if (m_registered) CMsgNotifyMgr::Instance().Unregister(kPosiStatGroup, m_registered);
  m_registered = nullptr;
  CBaseDialog::PostNcDestroy();
}

// Makes its own bold font from the given font's description, so the caller keeps its handle and
// may delete it later, as FitTextFont does with m_textFont when the size changes. A null or
// unreadable font leaves the present one in place.
void CVaneBar::UseFont(HFONT font) {
  LOGFONT face{};
  if (!font || !::GetObject(font, sizeof face, &face)) return;
  face.lfWeight = FW_BOLD;
  m_font.DeleteObject();
  m_font.CreateFontIndirect(&face);
}

BEGIN_MESSAGE_MAP(CWindVaneDlg, CBaseDialog)
ON_MESSAGE(kPosiStatMsg, OnPosiStat)
ON_WM_PAINT()
ON_WM_SIZE()
END_MESSAGE_MAP()

CWindVaneDlg::CWindVaneDlg(const std::string& prodCode, CWnd* parent)
    : CBaseDialog(IDD_WIND_VANE, parent, false), m_prodCode(prodCode) {}

void CWindVaneDlg::DoDataExchange(CDataExchange* dx) {
  CBaseDialog::DoDataExchange(dx);
  // The index carries the meaning: 0 long, 1 short, 2 waiting. The colours in OnInitDialog, the
  // shares in OnPosiStat and the rows in Layout follow the same order and have to change with it.
  DDX_Control(dx, IDC_VANE_LONG_BAR, m_bars[0]);
  DDX_Control(dx, IDC_VANE_SHORT_BAR, m_bars[1]);
  DDX_Control(dx, IDC_VANE_LOOK_BAR, m_bars[2]);
}

BOOL CWindVaneDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SetDlgItemText(IDC_VANE_PRODUCT, m_prodCode.c_str());
  const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(173, 216, 230)};
  for (int i = 0; i < 3; ++i) {
    // The bars go without the sunken frame: the box's rows have no pixel to
    // spare for it, and the gap between them sets them apart.
    m_bars[i].ModifyStyleEx(WS_EX_STATICEDGE | WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
    m_bars[i].SetTextColor(RGB(0, 0, 0));
    m_bars[i].SetBkColor(RGB(255, 255, 255));
    m_bars[i].SetRange(0, 100);
    m_bars[i].SetStartColor(colours[i]);
    m_bars[i].SetEndColor(colours[i]);
  }
  if (m_tip.Create(this)) {
    m_tip.AddTool(this, "多空风向标");
    const std::pair<int, const char*> tools[] = {{IDC_VANE_LONG_TITLE, "多仓"},
                                                 {IDC_VANE_SHORT_TITLE, "空仓"},
                                                 {IDC_VANE_LOOK_TITLE, "观望"},
                                                 {IDC_VANE_LONG_DETAILS, "多仓详情"},
                                                 {IDC_VANE_SHORT_DETAILS, "空仓详情"}};
    for (const auto& tool : tools)
      if (CWnd* control = GetDlgItem(tool.first)) m_tip.AddTool(control, tool.second);
  }
  m_registered = m_hWnd;
  CMsgNotifyMgr::Instance().Register(kPosiStatGroup, m_hWnd);
  ApplyColors();
  CRect client;
  GetClientRect(&client);
  // Laid out here as well as in OnSize, because a size message that came before the bars were
  // bound could not place them.
  Layout(client.Width(), client.Height());
  return TRUE;
}

void CWindVaneDlg::ApplyColors() {
  SetTextColor(SchemeColor("CustomInfoText"));
  SetBkColor(SchemeColor("CustomInfoBK"));
  if (m_hWnd) Invalidate();
}

BOOL CWindVaneDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_MOUSEMOVE && m_tip.GetSafeHwnd()) m_tip.RelayEvent(msg);
  // Taken here, Enter and Esc do not reach the dialog's default handling, which would turn them
  // into OK and Cancel commands. OnOK and OnCancel are empty too, so neither key closes the
  // embedded box.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) return TRUE;
  return CBaseDialog::PreTranslateMessage(msg);
}

LRESULT CWindVaneDlg::OnPosiStat(WPARAM wParam, LPARAM) {
  const auto* info = reinterpret_cast<const WindVaneRecord*>(wParam);
  if (!info || info->prod_code != m_prodCode) return 0;
  const std::string* shares[] = {&info->moreStorPer, &info->nullStorPer, &info->lookPer};
  const int texts[] = {IDC_VANE_LONG_TEXT, IDC_VANE_SHORT_TEXT, IDC_VANE_LOOK_TEXT};
  for (int i = 0; i < 3; ++i) {
    const std::string share = *shares[i] + "%";
    SetDlgItemText(texts[i], share.c_str());
    // The share shows on its bar, which its hidden text has no room beside.
    m_bars[i].ShowCaption(TRUE, share.c_str());
    // The bar moves in whole percent with the fraction cut off, while the caption keeps the text
    // as sent: "45.67" gives position 45 and caption "45.67%".
    m_bars[i].SetPos(std::atoi(shares[i]->c_str()));
    m_bars[i].Invalidate();
  }
  return 0;
}

BOOL CWindVaneDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // a details button's drawn press and double click are no command
  const bool click = !lParam || HIWORD(wParam) == BN_CLICKED;
  if (click && (id == IDC_VANE_LONG_DETAILS || id == IDC_VANE_SHORT_DETAILS)) {
    CDlgWindVaneDetails details(this);
    details.SetProduct(m_prodCode, id == IDC_VANE_LONG_DETAILS);
    details.DoModal();
    // The box swallows Enter and Esc: the keys go back to the main window.
    if (CWnd* parent = GetParent()) parent->SetFocus();
    return TRUE;
  }
  return CBaseDialog::OnCommand(wParam, lParam);
}

void CWindVaneDlg::OnSize(UINT type, int cx, int cy) {
  CBaseDialog::OnSize(type, cx, cy);
  if (cx > 0 && cy > 0) Layout(cx, cy);
}

// Not a pure measurement: it first refits m_textFont to the row height, then takes the widths in
// that font. A row is a third of the box less a pixel of gap, so a box 43 high asks for a line of
// 43 / 3 - 1 = 13 pixels. LeastWidth and Layout both come through here and so agree on the widths.
CWindVaneDlg::Widths CWindVaneDlg::Measure(int cy) {
  FitTextFont(std::max(1, cy / 3 - 1));
  Widths w;
  CClientDC dc(this);
  // Restoring the saved state takes the member fonts out of the device context again; a font still
  // selected could not be deleted by the next fit.
  const int saved = dc.SaveDC();
  if (m_textFont.GetSafeHandle()) dc.SelectObject(&m_textFont);
  TEXTMETRIC metrics{};
  dc.GetTextMetrics(&metrics);
  w.line = metrics.tmHeight;
  auto widthOf = [&](int id) {
    CString text;
    GetDlgItemText(id, text);
    return text.IsEmpty() ? 0 : static_cast<int>(dc.GetTextExtent(text).cx);
  };
  for (int id : {IDC_VANE_LONG_TITLE, IDC_VANE_SHORT_TITLE, IDC_VANE_LOOK_TITLE})
    w.title = std::max(w.title, widthOf(id));
  w.button = std::max(widthOf(IDC_VANE_LONG_DETAILS), widthOf(IDC_VANE_SHORT_DETAILS)) + 2 * kButtonInsetX + 1;
  w.product = widthOf(IDC_VANE_PRODUCT);
  // a share in its bar's own (bold) font
  if (HFONT barFont = m_bars[0].TextFont()) ::SelectObject(dc.GetSafeHdc(), barFont);
  w.barLeast = static_cast<int>(dc.GetTextExtent(kWidestShare).cx) + kBarCaptionMargin + 1;
  dc.RestoreDC(saved);
  return w;
}

// Mirrors Layout's arithmetic and has to change with it. With a product 20 wide, buttons 30,
// titles 24 and a share 50, it gives 4 + max(20, 61) + 3 + 24 + 3 + 50 + 1 = 146, and Layout at
// 146 finds exactly those 61 pixels for the left column.
int CWindVaneDlg::LeastWidth(int cy) {
  const Widths w = Measure(cy);
  return kVaneLead + std::max(w.product, 2 * w.button + 1) + kVaneGap + w.title + kVaneGap + w.barLeast + kVaneMargin;
}

void CWindVaneDlg::Layout(int cx, int cy) {
  // The product with its two detail buttons under it on the left; the long,
  // short and waiting rows, each a title and its bar, one under the other on
  // the right, a pixel of gap under each bar. Every column is as wide as its
  // texts in the panel's font.
  const int rowTop[] = {0, cy / 3, 2 * cy / 3, cy};
  const int titles[] = {IDC_VANE_LONG_TITLE, IDC_VANE_SHORT_TITLE, IDC_VANE_LOOK_TITLE};
  const Widths w = Measure(cy);
  const int line = w.line, titleWidth = w.title, buttonWidth = w.button, productWidth = w.product,
            barLeast = w.barLeast;

  // The product column gives way before a bar becomes too narrow for its
  // share.
  const int leftRoom = cx - kVaneLead - kVaneMargin - titleWidth - 2 * kVaneGap - barLeast;
  // With the widths of LeastWidth's example in a box 140 wide, leftRoom is 55: the left column
  // shrinks from 61 to 55 and each button to (55 - 1) / 2 = 27, while the bars still get 140 - 1 -
  // 89 = 50 pixels. Once the left column is down to zero, the bars shrink.
  const int left = std::max(0, std::min(std::max(productWidth, 2 * buttonWidth + 1), leftRoom));
  auto place = [&](int id, int x, int y, int width, int height) {
    if (CWnd* control = GetDlgItem(id)) control->MoveWindow(x, y, std::max(0, width), std::max(0, height), FALSE);
  };
  place(IDC_VANE_PRODUCT, kVaneLead, std::max(0, (rowTop[1] - line) / 2), left, line);
  const int productBottom = std::max(0, (rowTop[1] - line) / 2) + line;
  // The buttons stand on the bottom margin and give up height when the product line leaves too
  // little. With a line of 13 in a box 43 high they are min(19, 29) = 19 high and start at 23.
  const int buttonHeight = std::min(line + 2 * kButtonInsetY, cy - kVaneMargin - productBottom);
  const int buttonTop = cy - kVaneMargin - buttonHeight;
  const int half = std::min(buttonWidth, (left - 1) / 2);
  place(IDC_VANE_LONG_DETAILS, kVaneLead, buttonTop, half, buttonHeight);
  place(IDC_VANE_SHORT_DETAILS, kVaneLead + half + 1, buttonTop, half, buttonHeight);
  const int titleLeft = kVaneLead + left + kVaneGap;
  const int barLeft = titleLeft + titleWidth + kVaneGap;
  for (int i = 0; i < 3; ++i) {
    // The last row takes the remainder of the division: at 43 high the rows are 14, 14 and 15, and
    // the bars in them 13, 13 and 15.
    const int height = rowTop[i + 1] - rowTop[i];
    place(titles[i], titleLeft, rowTop[i] + std::max(0, (height - line) / 2), titleWidth, std::min(line, height));
    if (m_bars[i].GetSafeHwnd())
      m_bars[i].MoveWindow(barLeft, rowTop[i], std::max(0, cx - kVaneMargin - barLeft),
                           std::max(1, height - (i < 2 ? 1 : 0)), FALSE);
  }
  Invalidate();
}

void CWindVaneDlg::FitTextFont(int line) {
  CFont* dialogFont = GetFont();
  LOGFONT face{};
  if (!dialogFont || !dialogFont->GetLogFont(&face)) return;
  CClientDC dc(this);
  // Tries sizes downwards from the dialog font's own and stops at the first whose measured line
  // fits. kLeastTextHeight is accepted unmeasured, so in a very low box the line can be taller
  // than asked.
  int height = std::max(kLeastTextHeight, std::abs(static_cast<int>(face.lfHeight)));
  for (; height > kLeastTextHeight; --height) {
    face.lfHeight = -height;
    CFont candidate;
    if (!candidate.CreateFontIndirect(&face)) continue;
    CFont* old = dc.SelectObject(&candidate);
    TEXTMETRIC metrics{};
    dc.GetTextMetrics(&metrics);
    // The candidate has to leave the device context before it goes out of scope and is deleted.
    dc.SelectObject(old);
    if (metrics.tmHeight <= line) break;
  }
  LOGFONT current{};
  // The font is rebuilt only when its size differs, since each layout comes through here. The
  // height is set in face again because the loop can leave another there: 9 when no size fitted
  // and height ended at 8.
  if (!m_textFont.GetSafeHandle() || !m_textFont.GetLogFont(&current) || current.lfHeight != -height) {
    face.lfHeight = -height;
    m_textFont.DeleteObject();
    if (!m_textFont.CreateFontIndirect(&face)) return;
  }
  // The parts made after an earlier fit take it too.
  const int texts[] = {IDC_VANE_PRODUCT,    IDC_VANE_LONG_TITLE,   IDC_VANE_SHORT_TITLE,
                       IDC_VANE_LOOK_TITLE, IDC_VANE_LONG_TEXT,    IDC_VANE_SHORT_TEXT,
                       IDC_VANE_LOOK_TEXT,  IDC_VANE_LONG_DETAILS, IDC_VANE_SHORT_DETAILS};
  for (int id : texts)
    if (CWnd* control = GetDlgItem(id)) control->SetFont(&m_textFont, FALSE);
  for (CVaneBar& bar : m_bars)
    if (bar.GetSafeHwnd()) bar.UseFont(static_cast<HFONT>(m_textFont.GetSafeHandle()));
}

void CWindVaneDlg::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(client, SchemeColor("CustomInfoBK"));
}

void CWindVaneDlg::PostNcDestroy() {
  if (m_registered) CMsgNotifyMgr::Instance().Unregister(kPosiStatGroup, m_registered);
  m_registered = nullptr;
  CBaseDialog::PostNcDestroy();
}

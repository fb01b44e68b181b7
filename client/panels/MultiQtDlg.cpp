/*
 * Draws a ladder of ten price levels on each side of one instrument and turns clicks on it into
 * order proposals. Layout computes one rectangle per level, and painting, hit testing and
 * proposing all work from these rectangles, so it must run again whenever the size, font or
 * arrangement changes. Quote messages replace m_quote, after which UpdateBarScale refits the
 * quantity bars and the window is repainted. An instrument chosen elsewhere arrives as an order
 * proposal message and reloads the quote from the cache.
 */
#include "client/panels/MultiQtDlg.h"

#include <algorithm>
#include <string>

#include "client/business/PriceText.h"
#include "client/controls/SchemeLink.h"
#include "client/controls/Selectors.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/LanguageMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/panels/HoldingParts.h"
#include "client/panels/QuotationDlg.h"
#include "client/panels/TradeDlg.h"

namespace {

constexpr int kHeader = 20;
constexpr int kMinRow = 20;
constexpr int kPriceRight = 85;
constexpr int kLabelWidth = 30;
// One pixel more than kPriceRight, so bars are drawn only where some width is left beyond the
// price column.
constexpr int kMinBarWidth = 86;
constexpr int kLevels = 10;
constexpr int kAskSide = 0;
constexpr int kBidSide = 1;

// Label and price colours of asks and bids, bar colours of asks and bids;
// built on the first drawing and kept for the life of the program.
struct Gradients {
  COLORREF colours[4][kLevels];
};

const Gradients& LevelColours() {
  // The scheme colours are read once, on the first call; later calls return the same table.
  static const Gradients table = [] {
    Gradients g{};
    // Each row holds the start and end passed to GradientColor, so level 1 has exactly the first
    // colour of its row. DrawLevel picks rows 0 and 1 for text and rows 2 and 3 for bars.
    const char* const ends[4][2] = {{"MultiQtTextSellBegin", "MultiQtTextSellEnd"},
                                    {"MultiQtTextBuyBegin", "MultiQtTextBuyEnd"},
                                    {"MultiQtBlockSellEnd", "MultiQtBlockSellBegin"},
                                    {"MultiQtBlockBuyBegin", "MultiQtBlockBuyEnd"}};
    for (int i = 0; i < 4; ++i)
      for (int level = 1; level <= kLevels; ++level)
        g.colours[i][level - 1] = GradientColor(SchemeColor(ends[i][0]), SchemeColor(ends[i][1]), level);
    return g;
  }();
  return table;
}

// The language text with its first "%d" replaced by the number; the text
// itself is never used as a format.
std::string NumberedText(const CIniSection& texts, const char* key, const char* text, int number) {
  std::string value = texts.GetString(key, text);
  // With the text "ask%d" and the number 3 the result is "ask3". A language text without "%d" is
  // returned unchanged.
  const std::string::size_type at = value.find("%d");
  if (at != std::string::npos) value.replace(at, 2, std::to_string(number));
  return value;
}

void Line(HDC dc, int x1, int y1, int x2, int y2) {
  ::MoveToEx(dc, x1, y1, nullptr);
  ::LineTo(dc, x2, y2);
}

}  // namespace

COLORREF GradientColor(COLORREF a, COLORREF b, int level) {
  // The division comes first and drops the remainder: from 200 to 255 the step is 55 / 10 = 5, so
  // level 10 gives 200 + 5 * 9 = 245 and not 255. Channels that differ by less than 10 keep the
  // start value on all levels.
  auto channel = [level](int from, int to) { return from + (to - from) / kLevels * (level - 1); };
  return RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
             channel(GetBValue(a), GetBValue(b)));
}

BEGIN_MESSAGE_MAP(CMultiQtDlg, CDragBaseDlg)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_CONTEXTMENU()
ON_COMMAND(kCommandMultiQtLayout, OnSwitchLayout)
ON_MESSAGE(kMsgQuoteUpdated, OnQuote)
ON_MESSAGE(kMsgOrderProposal, OnInstChosen)
END_MESSAGE_MAP()

CMultiQtDlg::CMultiQtDlg(CWnd* parent) : CDragBaseDlg(parent) { SetPageKind(kMultiQtPanelKind); }

BOOL CMultiQtDlg::OnInitDialog() {
  CDragBaseDlg::OnInitDialog();
  // Any stored value other than kLayoutLeftRight falls back to the up-down layout.
  m_layout = CConfigMgr::Instance().GetMultiQtShowMode() == kLayoutLeftRight ? kLayoutLeftRight : kLayoutUpDown;
  m_texts.Load(CConfigMgr::Instance().GetLanguageFilePath(), "QtDlg");
  // The handle is kept because OnDestroy unregisters by it.
  m_registered = m_hWnd;
  for (int group : {kGroupQuotes, kGroupOrderProposal, kGroupInstrumentChosen})
    CMsgNotifyMgr::Instance().Register(group, m_hWnd);
  Layout();
  LoadInstrument();
  return TRUE;
}

void CMultiQtDlg::OnDestroy() {
  UnregisterGroups(m_registered, {kGroupOrderProposal, kGroupQuotes, kGroupInstrumentChosen});
  CDragBaseDlg::OnDestroy();
}

void CMultiQtDlg::ApplyFonts() {
  CDragBaseDlg::ApplyFonts();
  if (!m_hWnd) return;
  // The row height depends on the font. DrawLevel skips a rectangle whose height differs from the
  // current row height, so the rectangles must be rebuilt when the fonts change.
  Layout();
  UpdateBarScale();
}

int CMultiQtDlg::RowHeight() {
  const int height = SchemeFontHeight(m_hWnd, "MultQtPriceVolume");
  return std::max(kMinRow, height);
}

void CMultiQtDlg::Layout() {
  // Levels that don't fit keep an empty rectangle, which excludes them from drawing and hit
  // testing.
  for (auto& side : m_levelRects)
    for (CRect& rc : side) rc.SetRectEmpty();
  CRect r;
  GetClientRect(&r);
  CRect a = r;
  a.top += kHeader;
  const int h = RowHeight();
  if (m_layout == kLayoutUpDown) {
    // For a client height of 420 and rows of 20, the area starts at 20 and m is 220. Ask level 1
    // takes 200 to 220 and ask level 10 takes 20 to 40, while bid level 1 starts at 220 and bid
    // level 10 ends at 420. One pixel less in height and the tenth bid level no longer fits.
    const int m = a.top + a.Height() / 2;
    for (int k = 1; k <= kLevels; ++k) {
      if (m - k * h >= a.top) m_levelRects[kAskSide][k - 1] = CRect(r.left, m - k * h, r.right, m - (k - 1) * h);
      if (m + k * h <= r.bottom) m_levelRects[kBidSide][k - 1] = CRect(r.left, m + (k - 1) * h, r.right, m + k * h);
    }
  } else {
    const int middle = r.left + r.Width() / 2;
    const int n = h > 0 ? a.Height() / h : 0;
    for (int k = 1; k <= kLevels && k <= n; ++k) {
      const int top = a.top + (k - 1) * h;
      m_levelRects[kAskSide][k - 1] = CRect(r.left, top, middle, top + h);
      m_levelRects[kBidSide][k - 1] = CRect(middle, top, r.right, top + h);
    }
  }
}

void CMultiQtDlg::UpdateBarScale() {
  CRect r;
  GetClientRect(&r);
  // The bars share the width to the right of the price column, which in the left-right layout is
  // that of half the panel.
  m_barSpace = m_layout == kLayoutLeftRight ? r.Width() / 2 - kPriceRight : r.Width() - kPriceRight;
  int largest = 0;
  for (int level = 1; level <= kLevels; ++level)
    for (bool ask : {true, false})
      largest = std::max(largest, static_cast<int>(m_quote.GetField(QuoteLevelField(ask, level, true))));
  // The largest of the twenty quantities gets the full bar space: with 200 pixels and a largest
  // quantity of 400 the scale is 0.5, so a quantity of 100 draws 50 pixels. Without any quantity
  // the old scale stays, which avoids a division by zero.
  if (largest > 0) m_barScale = m_barSpace / largest;
}

void CMultiQtDlg::LoadInstrument() {
  // The record is emptied first, so an instrument without a cached quote doesn't show the levels
  // of the previous one.
  m_quote = QuoteRecord();
  m_quote.key = m_inst;
  CQuoteCache::Instance().FindQuote(m_quote);
  UpdateBarScale();
  Invalidate(TRUE);
}

void CMultiQtDlg::OnSize(UINT type, int cx, int cy) {
  CDragBaseDlg::OnSize(type, cx, cy);
  Layout();
  UpdateBarScale();
  Invalidate(TRUE);
}

LRESULT CMultiQtDlg::OnQuote(WPARAM wParam, LPARAM) {
  const auto* quote = reinterpret_cast<const QuoteRecord*>(wParam);
  if (!quote || quote->key != m_inst) return 1;
  m_quote = *quote;
  UpdateBarScale();
  // No erase is needed, since OnPaint fills the whole client area through its bitmap.
  Invalidate(FALSE);
  return 1;
}

LRESULT CMultiQtDlg::OnInstChosen(WPARAM wParam, LPARAM) {
  const auto* order = reinterpret_cast<const OrderParam*>(wParam);
  if (!order) return 1;
  // A proposal for the instrument already shown, such as one made by ProposeAt, causes no reload.
  if (order->key != m_inst) {
    m_inst = order->key;
    LoadInstrument();
  }
  return 1;
}

void CMultiQtDlg::DrawLevel(HDC dc, int side, int level, int h) {
  const CRect& rc = m_levelRects[side][level - 1];
  // Empty rectangles have height 0 and end here, since a row is at least kMinRow high.
  if (rc.Height() != h) return;
  const bool ask = side == kAskSide;
  const int quantity = static_cast<int>(m_quote.GetField(QuoteLevelField(ask, level, true)));
  const std::string price = FormatInstPrice(m_quote.GetField(QuoteLevelField(ask, level, false)), m_inst.instId);
  const Gradients& colours = LevelColours();
  const COLORREF text = colours.colours[ask ? 0 : 1][level - 1];
  const COLORREF bar = colours.colours[ask ? 2 : 3][level - 1];
  const int width = static_cast<int>(quantity * m_barScale);
  if (rc.Width() >= kMinBarWidth) {
    HBRUSH brush = ::CreateSolidBrush(bar);
    // The bar grows leftwards from the right edge. It is painted before the texts, because the
    // quantity is written over it.
    RECT barRect = {rc.right - width, rc.top + 1, rc.right, rc.bottom};
    ::FillRect(dc, &barRect, brush);
    ::DeleteObject(brush);
  }
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, text);
  const std::string label =
      ask ? NumberedText(m_texts, "ask%d", "卖%d", level) : NumberedText(m_texts, "bid%d", "买%d", level);
  RECT labelRect = {rc.left, rc.top, rc.left + kLabelWidth, rc.bottom};
  ::DrawTextA(dc, label.c_str(), -1, &labelRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  RECT priceRect = {rc.left + kLabelWidth, rc.top, rc.left + kPriceRight, rc.bottom};
  ::DrawTextA(dc, price.c_str(), -1, &priceRect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  ::SetTextColor(dc, RGB(255 - GetRValue(bar), 255 - GetGValue(bar), 255 - GetBValue(bar)));
  // The quantity is drawn in the inverse of the bar colour: a bar of (200, 30, 30) gives a text of
  // (55, 225, 225).
  const std::string amount = std::to_string(quantity);
  SIZE extent{};
  ::GetTextExtentPoint32A(dc, amount.c_str(), static_cast<int>(amount.size()), &extent);
  // A quantity that doesn't fit beyond the price column is left out instead of being cut off.
  if (rc.Width() - kPriceRight >= extent.cx) {
    RECT amountRect = {rc.left + kPriceRight, rc.top, rc.right, rc.bottom};
    ::DrawTextA(dc, amount.c_str(), -1, &amountRect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  }
}

void CMultiQtDlg::OnPaint() {
  PAINTSTRUCT ps;
  HDC screen = ::BeginPaint(m_hWnd, &ps);
  CRect r;
  GetClientRect(&r);
  // Everything is drawn into a memory bitmap and copied to the screen in one step, which prevents
  // flicker. The bitmap is at least 1 by 1 even when the client area is empty.
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, std::max(1, r.Width()), std::max(1, r.Height()));
  HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
  HBRUSH back = ::CreateSolidBrush(SchemeColor("clrbk"));
  ::FillRect(dc, &r, back);
  ::DeleteObject(back);
  // The header: instrument left, change right, a line below.
  ::SetBkMode(dc, TRANSPARENT);
  const COLORREF oldText = ::SetTextColor(dc, SchemeColor("clrText"));
  HPEN pen = ::CreatePen(PS_SOLID, 1, SchemeColor("clrText"));
  HGDIOBJ oldPen = ::SelectObject(dc, pen);
  RECT header = {r.left, r.top, r.right, r.top + kHeader};
  HGDIOBJ oldFont = nullptr;
  // The font that was in the device context first is remembered, so that it can be selected back
  // before the context is deleted.
  if (HFONT font = SchemeFont("MultQtProcode")) oldFont = ::SelectObject(dc, font);
  ::DrawTextA(dc, m_inst.instId.c_str(), -1, &header, DT_LEFT | DT_BOTTOM | DT_SINGLELINE);
  if (HFONT font = SchemeFont("MultQtDiff")) ::SelectObject(dc, font);
  const std::string change = FormatInstPrice(m_quote.upDown, m_inst.instId);
  ::DrawTextA(dc, change.c_str(), -1, &header, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
  Line(dc, r.left, r.top + kHeader, r.right, r.top + kHeader);
  ::SetTextColor(dc, oldText);
  if (HFONT font = SchemeFont("MultQtPriceVolume")) ::SelectObject(dc, font);
  const int h = RowHeight();
  for (int level = 1; level <= kLevels; ++level) {
    DrawLevel(dc, kAskSide, level, h);
    DrawLevel(dc, kBidSide, level, h);
  }
  const int top = r.top + kHeader;
  if (m_layout == kLayoutLeftRight) {
    const int x = r.left + r.Width() / 2;
    Line(dc, x, top, x, r.bottom);
  } else {
    // The same middle as in Layout, so the line runs between ask level 1 and bid level 1.
    const int y = top + (r.bottom - top) / 2;
    Line(dc, r.left, y, r.right, y);
  }
  if (oldFont) ::SelectObject(dc, oldFont);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(pen);
  ::BitBlt(screen, 0, 0, r.Width(), r.Height(), dc, 0, 0, SRCCOPY);
  ::SelectObject(dc, oldBitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  ::EndPaint(m_hWnd, &ps);
}

bool CMultiQtDlg::HitTest(CPoint point, int& side, int& level) const {
  for (int s : {kAskSide, kBidSide})
    for (int k = 1; k <= kLevels; ++k) {
      const CRect& rc = m_levelRects[s][k - 1];
      // PtInRect excludes the right and bottom edges, so a point on the border of two rows belongs
      // to one of them only.
      if (!rc.IsRectEmpty() && rc.PtInRect(point)) {
        side = s;
        level = k;
        return true;
      }
    }
  return false;
}

bool CMultiQtDlg::ProposeAt(CPoint point, LPARAM flag) {
  int side = 0, level = 0;
  if (!HitTest(point, side, level)) return false;
  OrderParam order;
  order.key = m_inst;
  order.amount = 1;
  order.orderCmd = "0";
  const bool ask = side == kAskSide;
  // An ask level buys at that ask, a bid level sells at that bid.
  order.tradeType.Set(ask ? kSideBuy : kSideSell, kKindOpen);
  order.price = m_quote.GetField(QuoteLevelField(ask, level, false));
  // The message carries a pointer to the local order, which is valid only until this method
  // returns. The flag tells a single click (0) from a double click (1).
  CMsgNotifyMgr::Instance().Notify(kGroupOrderProposal, kMsgOrderProposal, reinterpret_cast<WPARAM>(&order), flag);
  return true;
}

void CMultiQtDlg::OnLButtonDown(UINT flags, CPoint point) {
  CDragBaseDlg::OnLButtonDown(flags, point);
  ProposeAt(point, 0);
}

void CMultiQtDlg::OnLButtonDblClk(UINT flags, CPoint point) {
  // Windows sends a button-down message before the double-click message, so a double click has
  // already proposed the level with flag 0 when it is proposed here with flag 1.
  CPoint cursor;
  ::GetCursorPos(&cursor);
  ScreenToClient(&cursor);
  ProposeAt(cursor, 1);
  CDragBaseDlg::OnLButtonDblClk(flags, point);
}

void CMultiQtDlg::OnContextMenu(CWnd*, CPoint point) {
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  // The item names the layout it switches to. The choice comes back as a WM_COMMAND message and
  // reaches OnSwitchLayout.
  menu.AppendMenu(MF_STRING, kCommandMultiQtLayout, m_layout == kLayoutLeftRight ? "上下显示" : "左右显示");
  menu.TrackPopupMenu(TPM_LEFTALIGN, point.x, point.y, this);
  menu.DestroyMenu();
}

void CMultiQtDlg::SwitchLayout() {
  m_layout = m_layout == kLayoutUpDown ? kLayoutLeftRight : kLayoutUpDown;
  CConfigMgr::Instance().SetMultiQtShowMode(m_layout);
  Layout();
  UpdateBarScale();
  Invalidate(TRUE);
}

void CMultiQtDlg::OnSwitchLayout() { SwitchLayout(); }

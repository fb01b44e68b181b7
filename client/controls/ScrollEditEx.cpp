/*
 * Combines an edit and a spin button into one numeric control. The child windows are made on the
 * first call of a format setter, so a format has to be set before the user can type; until then
 * the value and text are kept in members. A spin click becomes a WM_VSCROLL that adds a signed
 * number of steps, an edit change arrives as WM_CUT, and both end in NotifyChanged, which posts
 * WM_CUT onwards. The font shrinks to fit the text as long as the edit still uses the control's
 * own font.
 */
#include "client/controls/ScrollEditEx.h"

#include <algorithm>
#include <cstdlib>

#include "client/controls/InputLimits.h"
#include "client/business/InstMgr.h"
#include "client/business/QuoteCache.h"
#include "client/controls/SchemeLink.h"
#include "client/foundation/Formatting.h"

#include <commctrl.h>

namespace {
constexpr DWORD kEditStyle = 0x50000082;  // child, visible, right-aligned, auto scroll
constexpr DWORD kSpinStyle = 0x40000034;  // child, aligned right, auto buddy, arrow keys
constexpr int kEditFontWeight = 900;
constexpr double kPriceRangeTop = 100000000;
}  // namespace

BEGIN_MESSAGE_MAP(CScrollEditEx, CWnd)
ON_WM_VSCROLL()
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_WM_CTLCOLOR()
ON_MESSAGE(WM_CUT, OnEditChanged)
ON_MESSAGE(kMsgColorSchemeChanged, OnColorSchemeChanged)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CScrollEditEx::CScrollEditEx() {
  // Registered on construction, so the class exists before a dialog template that names it creates
  // the window.
  if (!RegisterControlClass("ScrollEditEx")) AfxThrowResourceException();
}

CScrollEditEx::~CScrollEditEx() = default;

void CScrollEditEx::CreateChildren() {
  m_textColor = SchemeColor("clrText");
  // Makes repeated calls harmless: the children are created once, and not before the control has
  // its own window.
  if (::IsWindow(m_edit.GetSafeHwnd()) || !::IsWindow(m_hWnd)) return;
  RECT client;
  GetClientRect(&client);
  m_editFontHeight = client.bottom - 2;
  m_editFont.CreateFont(m_editFontHeight, 0, 0, 0, kEditFontWeight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
  m_edit.Create(kEditStyle, client, this, kEditId);
  m_edit.ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
  m_edit.SetFont(&m_editFont);
  // The auto buddy style picks the preceding window in the z-order, so the edit has to be created
  // before the spin button.
  m_spin.Create(kSpinStyle, CRect(0, 0, 0, 0), this, kSpinId);
  m_spin.ShowWindow(SW_SHOW);
  // The range -1 to 1 with the position at 0 leaves room for one move either way; OnVScroll
  // returns it to 0 after each step.
  m_spin.SendMessage(UDM_SETRANGE32, WPARAM(-1), 1);
  m_spin.SendMessage(UDM_SETPOS32, 0, 0);
  Attach(m_hWnd);
}

namespace {
HFONT MakeEditFont(int height) {
  return ::CreateFont(height, 0, 0, 0, kEditFontWeight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
}
}  // namespace

void CScrollEditEx::FitOwnFont() {
  if (!::IsWindow(m_edit.GetSafeHwnd()) || !m_editFont.GetSafeHandle()) return;
  // A font the window's owner gave the edit is left as it is.
  if (reinterpret_cast<HFONT>(m_edit.SendMessage(WM_GETFONT)) != m_editFont.GetSafeHandle()) return;
  RECT client, edit;
  GetClientRect(&client);
  m_edit.GetClientRect(&edit);
  const std::string text = GetWindowString(m_edit.m_hWnd);
  // The edit's margins and caret take a few pixels of its width.
  const int room = int(edit.right - edit.left) - 4;
  // Starts from the full height, for example 20 in a client 22 high, and goes down one pixel at a
  // time until the text fits the width. At 6 the search ends, whether or not the text fits.
  int height = std::max<int>(1, client.bottom - 2);
  if (!text.empty() && room > 0) {
    HDC dc = ::GetDC(m_edit.m_hWnd);
    for (; height > 6; --height) {
      HFONT font = MakeEditFont(height);
      HGDIOBJ old = ::SelectObject(dc, font);
      SIZE size{};
      ::GetTextExtentPoint32(dc, text.c_str(), int(text.size()), &size);
      ::SelectObject(dc, old);
      ::DeleteObject(font);
      if (size.cx <= room) break;
    }
    ::ReleaseDC(m_edit.m_hWnd, dc);
  }
  // An unchanged height keeps the current font and avoids a needless redraw.
  if (height == m_editFontHeight) return;
  m_editFontHeight = height;
  HFONT fresh = MakeEditFont(height);
  // The edit gets the new font before the old one is deleted, since a font must not be destroyed
  // while a control uses it. m_editFont then owns the new handle.
  m_edit.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(fresh), TRUE);
  m_editFont.DeleteObject();
  m_editFont.Attach(fresh);
}

void CScrollEditEx::Attach(HWND hwnd) {
  m_window = hwnd;
  JoinGroup(kGroupColorScheme, hwnd);
  LoadColors();
}

void CScrollEditEx::LoadColors() {
  SetOuterColor(SchemeColor("clrbk"));
  SetFrameColor(SchemeColor("clrEditBorder"));
  SetFocusColor(SchemeColor("clrbk"));
  SetDisableColor(SchemeColor("clrEditDisable"));
  m_spin.SetButtonColor(SchemeColor("BtnStartBk"));
  m_spin.SetArrowColor(SchemeColor("BtnText"));
  m_spin.SetBkColor(SchemeColor("clrbk"));
  if (::IsWindow(m_hWnd)) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CScrollEditEx::SetNumberFormat(int rangeKind, short tailLength, double step, double lower, double upper,
                                    bool zeroOnBackspace) {
  CreateChildren();
  m_edit.SetIntegerFormat(rangeKind, step, lower, upper);
  m_edit.SetZeroOnBackspace(zeroOnBackspace);
  m_edit.SetTailLength(tailLength);
  // The limits are read back so that the members match what the edit really holds.
  m_step = m_edit.GetStep();
  m_min = m_edit.GetLower();
  m_max = m_edit.GetUpper();
}

// The tail length counts characters: with 2 decimals a tail of 3 is passed on as 4, which in
// "12.34" covers "2.34", while a tail of 2 stays 2 and covers "34".
void CScrollEditEx::SetDecimalFormat(int rangeKind, short decimals, double step, short tailLength, double lower,
                                     double upper, bool zeroOnBackspace) {
  CreateChildren();
  m_edit.SetDecimalFormat(rangeKind, decimals, step, lower, upper);
  m_edit.SetZeroOnBackspace(zeroOnBackspace);
  // Past the decimals the tail takes the decimal point in as well.
  m_edit.SetTailLength(tailLength > decimals ? short(tailLength + 1) : tailLength);
  m_step = m_edit.GetStep();
  m_min = m_edit.GetLower();
  m_max = m_edit.GetUpper();
}

void CScrollEditEx::SetValue(double value) {
  m_value = value;
  if (::IsWindow(m_edit.GetSafeHwnd())) {
    m_edit.SetValue(value);
    // The text is taken from the edit, which may format the value its own way.
    m_text = GetWindowString(m_edit.m_hWnd);
    FitOwnFont();
    return;
  }
  // Without an edit the decimals follow the step, or are 2 when no positive step is set.
  m_text = RemoveCommas(FormatRoundedAmount(value, m_step > 0 ? GetDecimalCount(m_step) : 2));
  if (::IsWindow(m_hWnd)) SetWindowText(m_text.c_str());
}

void CScrollEditEx::SetText(const char* text, bool numeric) {
  if (numeric) {
    // A null or non-numeric text becomes 0 here; the plain text path below leaves m_value
    // untouched.
    SetValue(std::atof(text ? text : ""));
    return;
  }
  m_text = text ? text : "";
  if (::IsWindow(m_edit.GetSafeHwnd())) {
    m_edit.SetWindowText(m_text.c_str());
    FitOwnFont();
  }
}

std::string CScrollEditEx::GetText() const {
  return ::IsWindow(m_edit.GetSafeHwnd()) ? GetWindowString(m_edit.m_hWnd) : m_text;
}

double CScrollEditEx::GetValue() const {
  return ::IsWindow(m_edit.GetSafeHwnd()) ? std::atof(GetText().c_str()) : m_value;
}

void CScrollEditEx::SetRange(double minimum, double maximum) {
  m_min = minimum;
  m_max = maximum;
  m_edit.SetRange(kRangeBoth, minimum, maximum);
}

void CScrollEditEx::GetRange(double& minimum, double& maximum) const {
  minimum = m_min;
  maximum = m_max;
}

void CScrollEditEx::SetStep(double step) {
  m_step = step;
  m_edit.SetStep(step);
}

void CScrollEditEx::SetEditFocus() {
  if (!::IsWindow(m_edit.GetSafeHwnd())) return;
  m_edit.SetFocus();
  m_edit.SelectTail();
}

// The caller keeps ownership of the font and must keep it alive while the edit uses it. From then
// on FitOwnFont leaves the edit alone.
void CScrollEditEx::SetEditFont(CFont* font) {
  if (::IsWindow(m_edit.GetSafeHwnd())) m_edit.SetFont(font, TRUE);
}

void CScrollEditEx::SetBkColor(COLORREF color) {
  m_backColor = color;
  // The old brush has to go first, because a CBrush can hold only one handle. OnCtlColor applies
  // the text colour too only once this brush exists.
  m_backBrush.DeleteObject();
  m_backBrush.CreateSolidBrush(color);
  if (::IsWindow(m_hWnd)) Invalidate();
}

void CScrollEditEx::SetTextColor(COLORREF color) {
  m_textColor = color;
  if (::IsWindow(m_hWnd)) Invalidate();
}

void CScrollEditEx::EnableEdit(bool enable) {
  if (::IsWindow(m_edit.GetSafeHwnd())) m_edit.EnableWindow(enable);
  if (::IsWindow(m_spin.GetSafeHwnd())) m_spin.EnableWindow(enable);
}

bool CScrollEditEx::IsEditEnabled() const { return ::IsWindow(m_edit.GetSafeHwnd()) && m_edit.IsWindowEnabled(); }

BOOL CScrollEditEx::PreTranslateMessage(MSG* msg) {
  if (::IsWindow(m_spin.GetSafeHwnd()) && !m_spin.IsWindowVisible() && m_edit.IsWindowVisible())
    m_spin.ShowWindow(SW_SHOW);
  if (msg->message == WM_LBUTTONDOWN && msg->hwnd == m_spin.GetSafeHwnd()) {
    RECT spin;
    m_spin.GetClientRect(&spin);
    // The click is split at half height: in a button 20 high, y from 0 to 9 steps up and the rest
    // steps down. The press is swallowed, so the spin button does not handle it itself.
    const bool upper = GET_Y_LPARAM(msg->lParam) < (spin.bottom - spin.top) / 2;
    PostMessage(WM_VSCROLL, upper ? MAKELONG(SB_LINEUP, 1) : MAKELONG(SB_LINEDOWN, WORD(-1)),
                reinterpret_cast<LPARAM>(m_spin.m_hWnd));
    return TRUE;
  }
  return CWnd::PreTranslateMessage(msg);
}

void CScrollEditEx::OnVScroll(UINT code, UINT position, CScrollBar*) {
  if (code == SB_ENDSCROLL) return;
  // The step count travels as an unsigned word, so 0xFFFF has to be read as a signed short to give
  // -1. With a step of 0.5, a value of 10 then becomes 9.5.
  const int steps = short(LOWORD(position));
  const double value = std::atof(GetText().c_str()) + steps * m_step;
  // A result outside the range is dropped and the text stays, but the focus and the notification
  // still follow.
  if (m_edit.InRange(value)) SetValue(value);
  SetEditFocus();
  NotifyChanged(1);
  if (::IsWindow(m_spin.GetSafeHwnd())) m_spin.SendMessage(UDM_SETPOS32, 0, 0);
}

void CScrollEditEx::NotifyChanged(WPARAM how) {
  ::PostMessage(::GetParent(m_hWnd), WM_CUT, how, reinterpret_cast<LPARAM>(this));
  // The target receives the value cut to a whole number, so 12.7 arrives as 12. Its lParam is 0
  // for a change of kind 1, which the spin path uses, and this control otherwise. Both messages
  // are posted, so they are handled after the current one.
  if (m_notifyTarget)
    ::PostMessage(m_notifyTarget, WM_CUT, WPARAM(int(GetValue())), how == 1 ? 0 : reinterpret_cast<LPARAM>(this));
}

void CScrollEditEx::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (!::IsWindow(m_edit.GetSafeHwnd())) return;
  m_edit.MoveWindow(0, 0, cx, cy, TRUE);
  // Setting the buddy again makes the right-aligned spin button place itself at the edit's new
  // right edge.
  m_spin.SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(m_edit.m_hWnd), 0);
  m_spin.ShowWindow(SW_SHOW);
  FitOwnFont();
}

void CScrollEditEx::OnSetFocus(CWnd*) {
  if (::IsWindow(m_edit.GetSafeHwnd())) m_edit.SetFocus();
}

HBRUSH CScrollEditEx::OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) {
  HBRUSH brush = CWnd::OnCtlColor(dc, wnd, kind);
  // The kind is not checked, so a disabled edit, which asks for static colours, is painted the
  // same way. The brush stays owned by m_backBrush.
  if (wnd && wnd->GetSafeHwnd() == m_edit.GetSafeHwnd() && m_backBrush.GetSafeHandle()) {
    dc->SetBkMode(TRANSPARENT);
    dc->SetBkColor(m_backColor);
    dc->SetTextColor(m_textColor);
    return static_cast<HBRUSH>(m_backBrush.GetSafeHandle());
  }
  return brush;
}

LRESULT CScrollEditEx::OnEditChanged(WPARAM how, LPARAM) {
  // The new text may need another font height, so it is fitted before anyone is notified.
  FitOwnFont();
  NotifyChanged(how);
  return 0;
}

LRESULT CScrollEditEx::OnColorSchemeChanged(WPARAM, LPARAM) {
  LoadColors();
  return 1;
}

void CScrollEditEx::OnDestroy() {
  m_edit.DeleteBrushes();
  DeleteBrushes();
  CWnd::OnDestroy();
  LeaveGroup(kGroupColorScheme, m_hWnd);
}

// ---- price setters of the spin price edit ----

void CScrollEditEx::SetPriceValue(double price) { SetValue(price); }

void CScrollEditEx::SetPriceFromQuote(const QuoteRecord& quote, int field) { SetPriceValue(quote.GetField(field)); }

void CScrollEditEx::SetPriceFromCache(const std::string& instId, int field) {
  QuoteRecord quote;
  // The key goes in with the record, and the lookup works on that same record.
  quote.key = InstKey(instId);
  CQuoteCache::Instance().FindQuote(quote);
  SetPriceFromQuote(quote, field);
}

// An instrument the table does not hold leaves the edit as it is.
bool CScrollEditEx::SetTickByInst(const std::string& instId) {
  double tick = 0;
  // The tick value itself is not used here: the lookup only decides whether SetPriceSpinByTick is
  // called at all.
  return CInstMgr::Instance().GetTickSize(tick, InstKey(instId)) && SetPriceSpinByTick(this, instId);
}

// The parameter-wizard edit and its spin edits.
#include "formulary/analysis/ParamWizardEdit.h"

#include <algorithm>
#include <cstdlib>

#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/ValueNodes.h"
#include "formulary/manager/ManagerLists.h"
#include "formulary/manager/NotesDlg.h"
#include "quotation/foundation/config/RegisteredMessages.h"

namespace {

// Draws a text with a small spin edit wherever a "Param#" marker and its digit stand, so that
// parameters can be set in place. Content is either one running text broken into rows or a list of
// lines with aligned labels; each replaces the other. Both layouts run from StartLayout to Finish
// and store items, which painting only draws; scrolling and resizing lay out again. A changed
// value is announced by the spin edit to the wizard edit, which passes the message to its own
// parent. A panel class wraps the wizard edit for the notes window.
const char* const kMarker = "Param#";
// Must equal the length of kMarker, since the digit is read this many bytes after the marker's
// start.
constexpr int kMarkerLength = 6;
// A layout of any such control is running (the size change of one lays
// out none of them again meanwhile).
bool g_layingOut = false;

// Lead bytes of two-byte GBK characters run from 0x81 to 0xFE.
bool IsLeadByte(unsigned char c) { return c >= 0x81 && c != 0xFF; }

// The parameter a marker names by the digit at `at` after it: 1 to 9, 0
// for none.
int ParameterNumber(const CString& text, int at) {
  const char digit = at < text.GetLength() ? text[at] : 0;
  return digit >= '1' && digit <= '9' ? digit - '0' : 0;
}

// The number of bytes of whole characters within `count` bytes of text.
int CharBoundary(const CString& text, int count) {
  int at = 0;
  while (at < text.GetLength()) {
    int size = IsLeadByte((unsigned char)text[at]) && at + 1 < text.GetLength() ? 2 : 1;
    // With two double-byte characters and a count of 3, the second would end at 4, so the result
    // is 2.
    if (at + size > count) break;
    at += size;
  }
  return at;
}

COLORREF Background() {
  COLORREF colour = ControlWindowColour();
  return colour == CLR_INVALID ? ::GetSysColor(COLOR_WINDOW) : colour;
}

}  // namespace

// The last space before count decides the cut, and that space opens the rest: "ab cd ef" with
// count 7 gives "ab cd", rest " ef" and count 5. Without such a space nothing is taken and count
// becomes 0, which leaves the caller to cut inside a word.
CString LeftWords(const CString& text, int& count, CString& rest) {
  int taken = 0;
  for (int at = 0; at < text.GetLength() && at < count; at++)
    if (text[at] == ' ' && at > 0) taken = at;
  if (text.GetLength() <= count) taken = text.GetLength();
  count = taken;
  rest = text.Mid(taken);
  return text.Left(taken);
}

// ---- the spin edit

BOOL CParamSpinEdit::Create(CWnd* parent, const RECT& rect, UINT id) {
  if (!CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_CLIPCHILDREN, rect, parent, id)) return FALSE;
  CRect client(0, 0, rect.right - rect.left, rect.bottom - rect.top);
  const int arrows = 14;
  m_edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
                CRect(0, 0, std::max(1, (int)client.right - arrows), client.bottom), this, IDC_EDIT);
  // No buddy is set, so the arrows change the value only through UDN_DELTAPOS in WindowProc.
  m_spin.Create(WS_CHILD | WS_VISIBLE | UDS_ARROWKEYS,
                CRect(std::max(0, (int)client.right - arrows), 0, client.right, client.bottom), this, IDC_SPIN);
  // An up-down starts with minimum 100 and maximum 0, where the up arrow counts down; this range
  // turns the direction round.
  m_spin.SetRange32(0, 100);
  return TRUE;
}

void CParamSpinEdit::SetValueObject(CNumericValue* value) {
  m_pValue = value;
  ShowValue();
}

void CParamSpinEdit::MoveTo(int x, int y) {
  SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CParamSpinEdit::SetControlFont(CFont* font) {
  SetFont(font);
  if (m_edit.GetSafeHwnd()) m_edit.SetFont(font);
}

void CParamSpinEdit::ShowValue() {
  if (!m_edit.GetSafeHwnd()) return;
  CString text;
  if (m_pValue) text.Format("%g", m_pValue->GetValue(nullptr));
  // Marks the text as set by code, so that a focus loss reported meanwhile does not apply it.
  m_bShowing = true;
  m_edit.SetWindowText(text);
  m_bShowing = false;
}

bool CParamSpinEdit::ApplyText() {
  if (!m_pValue) return false;
  CString text;
  m_edit.GetWindowText(text);
  text.Trim();
  char* end = nullptr;
  double value = strtod(text, &end);
  // An empty text also leaves end at the terminator, hence its own test. A text that is no number
  // gives way to the current value.
  if (text.IsEmpty() || !end || *end) {
    ShowValue();
    return false;
  }
  double low = m_pValue->GetMin(), high = m_pValue->GetMax();
  // Bounds count only when high is above low; otherwise the value passes unclamped.
  if (high > low) value = std::min(high, std::max(low, value));
  if (value != m_pValue->GetValue(nullptr)) {
    m_pValue->SetValue(value);
    Changed();
  }
  ShowValue();
  return true;
}

void CParamSpinEdit::Step(int delta) {
  if (!m_pValue) return;
  double step = m_pValue->GetStep();
  // With a step of zero the arrows would do nothing, and with a negative one they would run
  // backwards.
  if (step <= 0) step = 1;
  double value = m_pValue->GetValue(nullptr) + delta * step;
  double low = m_pValue->GetMin(), high = m_pValue->GetMax();
  if (high > low) value = std::min(high, std::max(low, value));
  m_pValue->SetValue(value);
  ShowValue();
  Changed();
}

void CParamSpinEdit::Changed() {
  if (CWnd* parent = GetParent())
    parent->SendMessage(RegisteredMessage(MessageId::CompileUpdateData), GetDlgCtrlID(), (LPARAM)this);
}

LRESULT CParamSpinEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY && lParam) {
    const auto* header = reinterpret_cast<const NMUPDOWN*>(lParam);
    if (header->hdr.idFrom == IDC_SPIN && header->hdr.code == UDN_DELTAPOS) {
      // Only the direction counts: the larger deltas an up-down sends while an arrow is held still
      // give one step each. The nonzero answer stops the control from moving its own position.
      Step(header->iDelta > 0 ? 1 : -1);
      return 1;
    }
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDC_EDIT && HIWORD(wParam) == EN_KILLFOCUS && !m_bShowing) {
    ApplyText();
    return 0;
  }
  if (message == WM_SETFOCUS && m_edit.GetSafeHwnd()) {
    m_edit.SetFocus();
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---- the wizard edit

CEditEidolon::CEditEidolon() = default;

CEditEidolon::~CEditEidolon() {
  // The spin edits are child windows, so their objects go first, while the parent window still
  // exists.
  m_spins.clear();
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CEditEidolon::Create(DWORD exStyle, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(exStyle, AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW)), "", style | WS_VSCROLL,
                  rect, parent, id);
}

void CEditEidolon::MeasureSpin() {
  CClientDC dc(this);
  CFont* old = m_font.GetSafeHandle() ? dc.SelectObject(&m_font) : nullptr;
  CSize marker = dc.GetTextExtent(kMarker);
  CSize letter = dc.GetTextExtent("A");
  if (old) dc.SelectObject(old);
  // A marker 60 wide gives a spin 90 wide. KeepSpins and both layouts use these sizes, so they
  // must be measured before spins are made or placed.
  m_nSpinWidth = marker.cx * 3 / 2;
  m_nSpinHeight = marker.cy;
  m_nLineHeight = std::max(1, (int)letter.cy);
}

void CEditEidolon::SetControlFont(CFont* font, BOOL redraw) {
  LOGFONT description{};
  if (!font || !font->GetLogFont(&description)) return;
  // The description is already copied, so font may even be m_font itself, and the caller's font is
  // not needed afterwards.
  m_font.DeleteObject();
  m_font.CreateFontIndirect(&description);
  MeasureSpin();
  SetFont(&m_font, redraw);
  for (auto& spin : m_spins) spin->SetControlFont(&m_font);
}

int CEditEidolon::TextWidth(CDC& dc, const CString& text) const { return dc.GetTextExtent(text).cx; }

void CEditEidolon::KeepSpins(int count) {
  while ((int)m_spins.size() > count) m_spins.pop_back();
  // A spin's index is its parameter's number less 1 and also its control id, so spins are added
  // and removed only at the end.
  while ((int)m_spins.size() < count) {
    auto spin = std::make_unique<CParamSpinEdit>();
    spin->Create(this, CRect(0, 0, m_nSpinWidth, m_nSpinHeight + 4), (UINT)m_spins.size());
    if (m_font.GetSafeHandle()) spin->SetControlFont(&m_font);
    m_spins.push_back(std::move(spin));
  }
  // BindSpin shows again those the content names; a parameter without a marker keeps its spin
  // hidden.
  for (auto& spin : m_spins) spin->ShowWindow(SW_HIDE);
}

void CEditEidolon::BindSpin(int number, int x, int y) {
  CParamSpinEdit* spin = Spin(number - 1);
  if (!spin) return;
  CValue* value = m_pParameters ? m_pParameters->GetOrderAt(number - 1) : nullptr;
  // A missing or non-numeric parameter casts to null, and the spin shows an empty field.
  spin->SetValueObject(dynamic_cast<CNumericValue*>(value));
  spin->MoveTo(x, y);
}

// The parameters get a spin edit each; with none there is nothing to lay
// out and the edit shows it has none. Otherwise the edit is repainted first
// when asked (it showed the other kind of content).
bool CEditEidolon::ShowsParameters(CMapVariabile* parameters, bool repaint) {
  const int count = parameters ? (int)parameters->GetCount() : 0;
  KeepSpins(count);
  if (count == 0) {
    m_bNoParameters = true;
    Invalidate();
    return false;
  }
  m_bNoParameters = false;
  if (repaint) Invalidate();
  return true;
}

// A layout begins with no items, the old one no longer valid.
void CEditEidolon::StartLayout() {
  // The flag is shared by all these controls until Finish clears it; a layout that left before
  // Finish would stop every one of them from following size changes.
  g_layingOut = true;
  m_bLayoutValid = false;
  m_items.clear();
}

void CEditEidolon::SetLines(const CStringArray* lines, CMapVariabile* parameters, BOOL focusFirst) {
  const bool textShown = !m_strText.IsEmpty();
  m_strText.Empty();
  // Only the pointer is kept and each layout reads the array again, so the array must live until
  // other content is set.
  m_pLines = lines;
  m_pParameters = parameters;
  m_bFocusFirst = focusFirst;
  m_items.clear();
  if (!lines) {
    m_spins.clear();
    m_bNoParameters = true;
    Invalidate();
    return;
  }
  if (ShowsParameters(parameters, textShown)) LayoutLines(focusFirst);
}

void CEditEidolon::LayoutLines(BOOL focusFirst) {
  StartLayout();
  CClientDC dc(this);
  CFont* old = m_font.GetSafeHandle() ? dc.SelectObject(&m_font) : nullptr;
  CRect client;
  GetClientRect(&client);
  // The gap is divided first: h = 16 gives 16 / 3 * 2 = 10. Row 2 then starts 2 * 16 + 3 * 10 = 62
  // below top.
  const int h = m_nLineHeight, g = h / 3 * 2, top = client.top - m_nScroll;
  int widest = 0;
  for (INT_PTR i = 0; i < m_pLines->GetSize(); i++) {
    int at = m_pLines->GetAt(i).Find(kMarker);
    if (at >= 0) widest = std::max(widest, at);
  }
  CString format;
  // Pads labels on the left to a common length. If the farthest marker stands at 7, the format is
  // "%12s" and "Low" gets nine spaces before it, so in a fixed-width font all labels end in one
  // column.
  format.Format("%%%is", widest + 5);
  int row = 0;
  for (INT_PTR i = 0; i < m_pLines->GetSize(); i++, row++) {
    const CString& line = m_pLines->GetAt(i);
    const int y = row * h + (row + 1) * g + top;
    DrawData item;
    int at = line.Find(kMarker);
    if (at < 0) {
      item.firstText = line;
      item.first = CRect(client.left, y, client.left + TextWidth(dc, line), y + h);
    } else {
      item.firstText.Format(format, line.Left(at).GetString());
      item.first = CRect(client.left, y, client.left + TextWidth(dc, item.firstText), y + h);
      const int numberAt = at + kMarkerLength;
      const int number = ParameterNumber(line, numberAt);
      item.spin = Spin(number - 1);
      BindSpin(number, item.first.right, y - m_nSpinHeight / 4);
      item.secondText = line.Mid(numberAt + 1);
      int left = item.first.right + m_nSpinWidth;
      item.second = CRect(left, y, left + TextWidth(dc, item.secondText), y + h);
    }
    m_items.push_back(item);
  }
  if (old) dc.SelectObject(old);
  m_nRows = row;
  Finish(focusFirst);
}

void CEditEidolon::SetText(const CString& text, CMapVariabile* parameters, BOOL focusFirst) {
  const bool linesShown = m_pLines != nullptr;
  if (text.CompareNoCase(m_strText) != 0) {
    // Line breaks go, because LayoutText finds the rows by width and each piece is drawn as a
    // single line.
    CString plain = text;
    plain.Remove('\n');
    plain.Remove('\r');
    m_strText = plain;
  }
  m_pLines = nullptr;
  m_pParameters = parameters;
  m_bFocusFirst = focusFirst;
  m_items.clear();
  if (m_strText.IsEmpty()) {
    KeepSpins(0);
    m_bNoParameters = true;
    Invalidate();
    return;
  }
  if (ShowsParameters(parameters, linesShown)) LayoutText(focusFirst);
}

void CEditEidolon::LayoutText(BOOL focusFirst) {
  StartLayout();
  CClientDC dc(this);
  CFont* old = m_font.GetSafeHandle() ? dc.SelectObject(&m_font) : nullptr;
  CRect client;
  GetClientRect(&client);
  const int usable = std::max(1, (int)client.Width() - 2 * ::GetSystemMetrics(SM_CXHSCROLL));
  const int h = m_nLineHeight, g = h / 3 * 2, top = client.top - m_nScroll;
  int row = 0, x = 0;
  auto y = [&] { return row * h + (row + 1) * g + top; };
  auto newRow = [&] {
    row++;
    x = 0;
  };
  // Places a run of text from x on, cutting it where it overflows (with
  // room kept for a spin edit after it when one follows).
  auto place = [&](CString piece, int reserve) {
    while (!piece.IsEmpty()) {
      if (x >= usable) newRow();
      const int width = TextWidth(dc, piece);
      // The reserve counts the following spin as part of the piece, so when both do not fit, the
      // end of the text moves to the next row along with the spin.
      const int overflow = x + width + reserve - usable;
      if (overflow <= 0) {
        DrawData item;
        item.firstText = piece;
        item.first = CRect(x, y(), x + width, y() + h);
        m_items.push_back(item);
        x += width;
        return;
      }
      const int length = piece.GetLength();
      const int perByte = std::max(1, width / std::max(1, length));
      // Estimates the bytes that fit from the average width. With usable 200, x 0, a 20-byte piece
      // 180 wide and reserve 60, the overflow is 40 and a byte 9, so fit is 20 - 1 - 4 = 15. The
      // lower limit of 2 admits one double-byte character, so each round takes something and the
      // loop ends.
      int fit = std::max(2, std::min(length, length - 1 - overflow / perByte));
      CString rest;
      int count = fit;
      CString words = LeftWords(piece, count, rest);
      if (words.IsEmpty()) {
        // no whole word fits: whole characters
        count = std::max(CharBoundary(piece, fit), x == 0 ? std::max(1, CharBoundary(piece, 2)) : 0);
        words = piece.Left(count);
        rest = piece.Mid(count);
      }
      if (!words.IsEmpty()) {
        DrawData item;
        item.firstText = words;
        item.first = CRect(x, y(), x + TextWidth(dc, words), y() + h);
        m_items.push_back(item);
      }
      newRow();
      piece = rest;
      if (words.IsEmpty() && reserve) return;
    }
  };
  CString rest = m_strText;
  for (int at = rest.Find(kMarker); at >= 0; at = rest.Find(kMarker)) {
    place(rest.Left(at), m_nSpinWidth);
    const int numberAt = at + kMarkerLength;
    const int number = ParameterNumber(rest, numberAt);
    // A spin that does not fit moves to a new row, except at a row's start, where another row
    // would offer no more room.
    if (x + m_nSpinWidth > usable && x > 0) newRow();
    if (Spin(number - 1)) {
      // A parameter named twice has one spin: the later marker moves it, while room is kept at
      // both.
      BindSpin(number, x, y() - m_nSpinHeight / 4);
      DrawData item;
      item.spin = Spin(number - 1);
      m_items.push_back(item);
      x += m_nSpinWidth;
    }
    rest = rest.Mid(numberAt + 1);
  }
  place(rest, 0);
  if (old) dc.SelectObject(old);
  m_nRows = row + 1;
  Finish(focusFirst);
}

void CEditEidolon::Finish(BOOL focusFirst) {
  m_bLayoutValid = true;
  // Cleared before the scroll bar changes: showing or hiding it alters the client width, and the
  // WM_SIZE that follows must be able to lay out again.
  g_layingOut = false;
  const int h = m_nLineHeight, g = h / 3 * 2;
  // Three rows with h = 16 and g = 10 make 3 * 16 + 4 * 10 = 88; the bar shows when the client is
  // lower than 16 + 88 = 104.
  m_nTotalHeight = m_nRows * h + (m_nRows + 1) * g;
  CRect client;
  GetClientRect(&client);
  if (client.Height() < h + m_nTotalHeight) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_POS;
    info.nMin = 0;
    info.nMax = m_nTotalHeight;
    info.nPos = m_nScroll;
    SetScrollInfo(SB_VERT, &info, TRUE);
    ShowScrollBar(SB_VERT, TRUE);
  } else {
    ShowScrollBar(SB_VERT, FALSE);
    m_nScroll = 0;
  }
  if (focusFirst && !m_spins.empty()) m_spins.front()->SetFocus();
  Invalidate();
}

void CEditEidolon::ClearText() {
  m_strText.Empty();
  m_pParameters = nullptr;
  m_pLines = nullptr;
}

void CEditEidolon::Relayout(BOOL focusFirst) {
  // Without parameters there is only the notice to paint. After ClearText neither lines nor text
  // remain, so nothing is laid out either.
  if (m_bNoParameters) return;
  if (m_pLines) LayoutLines(focusFirst);
  else if (!m_strText.IsEmpty()) LayoutText(focusFirst);
}

void CEditEidolon::OnVScroll(UINT code) {
  const int h = m_nLineHeight, total = m_nTotalHeight;
  CRect client;
  GetClientRect(&client);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(SB_VERT, &info);
  switch (code) {
    case SB_LINEUP:
      m_nScroll = m_nScroll < h ? 0 : m_nScroll - h;
      break;
    case SB_LINEDOWN:
      // The last step jumps to the end: with h = 16 and total = 88, 48 goes to 64, but from 64 the
      // sum 80 exceeds 72 and gives 88.
      m_nScroll = m_nScroll + h > total - h ? total : m_nScroll + h;
      break;
    case SB_PAGEUP:
      m_nScroll = std::max(0, m_nScroll - (int)client.Height());
      break;
    case SB_PAGEDOWN:
      m_nScroll = std::min(total, m_nScroll + (int)client.Height());
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      // The position in the message has only 16 bits; nTrackPos has 32.
      m_nScroll = info.nTrackPos;
      break;
    default:
      return;
  }
  SetScrollPos(SB_VERT, m_nScroll, TRUE);
  // Item positions include the scroll offset, so a new layout is what moves texts and spins.
  Relayout(m_bFocusFirst);
  Invalidate();
}

void CEditEidolon::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  // Fills the whole client area, since WM_ERASEBKGND is answered without erasing.
  dc.FillSolidRect(&client, Background());
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
  CFont* old = m_font.GetSafeHandle() ? dc.SelectObject(&m_font) : nullptr;
  if (m_bNoParameters) {
    dc.DrawText("无参数配置！", &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  } else if (m_bLayoutValid) {
    for (DrawData& item : m_items) {
      if (!item.firstText.IsEmpty()) dc.DrawText(item.firstText, &item.first, DT_SINGLELINE | DT_NOPREFIX);
      if (!item.secondText.IsEmpty()) dc.DrawText(item.secondText, &item.second, DT_SINGLELINE | DT_NOPREFIX);
    }
  }
  if (old) dc.SelectObject(old);
}

BOOL CEditEidolon::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_TAB || msg->wParam == VK_RETURN) && !m_spins.empty()) {
    HWND focus = ::GetFocus();
    for (size_t i = 0; i < m_spins.size(); i++) {
      CParamSpinEdit& spin = *m_spins[i];
      // The spin edit hands its focus to the inner edit, so both handles are compared.
      if (!spin.IsWindowVisible() || (focus != spin.GetSafeHwnd() && focus != spin.Edit().GetSafeHwnd())) continue;
      spin.ApplyText();
      m_spins[(i + 1) % m_spins.size()]->SetFocus();
      return TRUE;
    }
  }
  return CWnd::PreTranslateMessage(msg);
}

LRESULT CEditEidolon::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisteredMessage(MessageId::CompileUpdateData)) {
    CWnd* parent = GetParent();
    return parent ? parent->SendMessage(message, wParam, lParam) : 0;
  }
  switch (message) {
    case WM_CREATE: {
      LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      m_font.CreateFont(-14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "GB321");
      SetFont(&m_font, FALSE);
      MeasureSpin();
      return result;
    }
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_VSCROLL:
      OnVScroll(LOWORD(wParam));
      return 0;
    case WM_SIZE: {
      LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      if (!g_layingOut) Relayout(m_bFocusFirst);
      return result;
    }
    case WM_DESTROY:
      // WM_DESTROY arrives before the child windows are destroyed, so the spin objects can still
      // take their own windows down.
      m_spins.clear();
      m_items.clear();
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---- the parameter panel of the manager's notes window

namespace {

class CEidolonPanel : public IParamPanel {
 public:
  CWnd* Window() override { return m_edit.GetSafeHwnd() ? &m_edit : nullptr; }
  void Show(const CString& text, CMapVariabile* parameters) override {
    if (!text.IsEmpty()) {
      m_edit.SetText(text, parameters, TRUE);
      return;
    }
    // the prompt of every parameter: " 请设置计算参数：" and "NAMEParam#N(MIN-MAX)"
    m_lines.RemoveAll();
    m_lines.Add(" 请设置计算参数：");
    for (int i = 0; parameters && i < parameters->GetOrderCount(); i++) {
      CValue* entry = parameters->GetOrderAt(i);
      // Skipped parameters still use up a number: if the second of three is not numeric, the
      // markers are 1 and 3, matching the order index BindSpin uses.
      if (!entry || !entry->IsStyle(VALUE_NUMERIC)) continue;
      auto* value = static_cast<CNumericValue*>(entry);
      CString low, high, line;
      low.Format("%g", value->GetMin());
      high.Format("%g", value->GetMax());
      line.Format("%sParam#%i(%s-%s)", parameters->GetKeyByValue(value).GetString(), i + 1, low.GetString(),
                  high.GetString());
      m_lines.Add(line);
    }
    // The edit keeps a pointer to the lines, which is why they are a member and not a local.
    m_edit.SetLines(&m_lines, parameters, TRUE);
  }
  void Clear() override {
    m_edit.ClearText();
    m_edit.SetLines(nullptr, nullptr, FALSE);
  }
  CEditEidolon m_edit;
  CStringArray m_lines;
};

std::unique_ptr<IParamPanel> MakeEidolonPanel(CWnd* parent, UINT id) {
  auto panel = std::make_unique<CEidolonPanel>();
  // The starting size is nominal; a later resize lays the content out. On failure the panel is
  // released and the caller gets null.
  if (!panel->m_edit.Create(WS_EX_CLIENTEDGE, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, CRect(0, 0, 10, 10),
                            parent, id))
    return nullptr;
  return panel;
}

}  // namespace

// Only the factory's address is handed over; a panel is made when the factory is called.
void InstallParamWizardPanel() { InstallParamPanelFactory(&MakeEidolonPanel); }

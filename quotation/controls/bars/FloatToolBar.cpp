/*
 * Keeps a row or column of text buttons, paints them off screen and reports clicks to an owner
 * window. Create fixes the direction and the first font, so SetButtonSize belongs before it and
 * AddButton after it. Mouse messages find a button through ButtonAt and store it with its state in
 * m_nHot through SetHot; the repaint that follows reads m_nHot to pick the look and the tooltip
 * text. A release over a button sends the owner two messages in turn.
 */
#include "quotation/controls/bars/FloatToolBar.h"

#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/Drawing.h"

// The records and the font handle belong to this object. Paint takes the font out of its device
// contexts before it returns, so no context still holds it here or in SetTextFont.
CFloatToolBar::~CFloatToolBar() {
  for (FloatButton* b : m_buttons) {
    if (b->bitmap) ::DeleteObject(b->bitmap);
    delete b;
  }
  if (m_font) ::DeleteObject(m_font);
}

BOOL CFloatToolBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (m_hWnd) return FALSE;
  const bool child = (style & WS_CHILD) != 0, popup = (style & WS_POPUP) != 0;
  // Exactly one of WS_CHILD and WS_POPUP must be given; both or neither is refused. A popup gets
  // id 0 below, because for such a window that argument would be taken as a menu handle.
  if (child == popup) return FALSE;
  if (!CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW)),
                child ? "FloatToolBar_Child" : "FloatToolBar", style & ~WS_BORDER, rect, parent, child ? id : 0))
    return FALSE;
  m_bVertical = (style & 0x1) != 0;
  if (m_tooltip.Create(this)) m_tooltip.Activate(TRUE);
  ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // The division comes first and drops the remainder: a button height of 22 gives 22 / 5 * 3 = 12.
  // A later SetButtonSize does not change the font.
  SetTextFont(m_nButtonHeight / 5 * 3, "Arial");
  return TRUE;
}

void CFloatToolBar::SetTextFont(int height, LPCSTR face) {
  if (m_font) ::DeleteObject(m_font);
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWeight = FW_BOLD;
  lf.lfCharSet = ANSI_CHARSET;
  lf.lfPitchAndFamily = FF_SWISS;
  lstrcpyn(lf.lfFaceName, face ? face : "", LF_FACESIZE);
  m_font = ::CreateFontIndirect(&lf);
}

void CFloatToolBar::AddButton(UINT id, COLORREF text, COLORREF back, LPCSTR caption, LPCSTR data, int length, int gap) {
  if (length == 0) length = m_bVertical ? m_nButtonHeight : m_nButtonWidth;
  // With a width of 22 and gaps of 2, a horizontal strip gets buttons at 2 to 24 and 26 to 48. A
  // length of 0 stands for the default size along the strip, and m_nOffset keeps the end of the
  // last button.
  const int p = m_nOffset + gap;
  CRect r = m_bVertical ? CRect(0, p, m_nButtonWidth, p + length) : CRect(p, 0, p + length, m_nButtonHeight);
  m_buttons.push_back(new FloatButton{id, r, nullptr, caption ? caption : "", data ? data : "", text, back});
  m_nOffset = p + length;
}

void CFloatToolBar::FitToButtons(int mode) {
  if (m_buttons.empty() || !m_hWnd) return;
  CSize size;
  const int n = int(m_buttons.size());
  // Mode 0 ends the window at the last button's far corner, so gaps and special lengths count: 48
  // by 22 for two buttons of 22 with gaps of 2. Other modes multiply the count by the default
  // size, here 44 by 22.
  if (mode == 0) size = CSize(m_buttons.back()->rect.right, m_buttons.back()->rect.bottom);
  else if (m_bVertical) size = CSize(m_nButtonWidth, n * m_nButtonHeight);
  else size = CSize(n * m_nButtonWidth, m_nButtonHeight);
  SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
}

BOOL CFloatToolBar::PreTranslateMessage(MSG* msg) {
  // The tooltip control sees the mouse through these relayed messages, as the tool is added
  // without subclassing the window.
  if (m_tooltip.m_hWnd) m_tooltip.RelayEvent(msg);
  return CWnd::PreTranslateMessage(msg);
}

int CFloatToolBar::ButtonAt(CPoint point) const {
  // PtInRect leaves out the right and bottom edges, so a point in a gap gives -1 and touching
  // buttons do not share a pixel. Where rectangles overlap, the button added first wins.
  for (size_t i = 0; i < m_buttons.size(); i++)
    if (m_buttons[i]->rect.PtInRect(point)) return int(i);
  return -1;
}

void CFloatToolBar::SetHot(int index, int state) {
  // Button 2 pressed is 2 * 16 + 2 = 34; dividing by 16 gives the button back and the remainder
  // the state. An unchanged value returns early, which spares a repaint on each mouse move.
  const int hot = index * 16 + state;
  if (hot == m_nHot) return;
  m_nHot = hot;
  Invalidate(TRUE);
}

void CFloatToolBar::UpdateTip() {
  if (m_buttons.empty()) return;
  if (!m_tooltip.m_hWnd && m_tooltip.Create(this)) m_tooltip.Activate(TRUE);
  if (!m_tooltip.m_hWnd) return;
  size_t index = size_t(m_nHot / 16);
  if (index >= m_buttons.size()) index = 0;
  // The whole window is one tool, so the tool is removed and added again with the caption of the
  // button in m_nHot.
  m_tooltip.DelTool(this);
  m_tooltip.AddTool(this, m_buttons[index]->caption);
}

void CFloatToolBar::Paint() {
  // This must be built before the early return below: it validates the window, and without that
  // WM_PAINT would keep coming.
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  CDC dc;
  dc.CreateCompatibleDC(&paint);
  CBitmap image;
  image.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
  CBitmap* old = dc.SelectObject(&image);
  CBitmap back;
  if (back.LoadBitmap(FloatStripBackground)) {
    int cx = 0, cy = 0;
    GetBitmapExtent(HBITMAP(back.m_hObject), cx, cy);
    DrawBitmapAlpha(dc.m_hDC, 0, 0, client.Width(), client.Height(), HBITMAP(back.m_hObject), 0, 0, cx, cy, 255);
  }
  HGDIOBJ oldFont = m_font ? dc.SelectObject(CFont::FromHandle(m_font)) : nullptr;
  for (size_t i = 0; i < m_buttons.size(); i++) {
    const FloatButton& b = *m_buttons[i];
    const int state = size_t(m_nHot / 16) == i ? m_nHot % 16 : StateNone;
    CRect local(0, 0, b.rect.Width(), b.rect.Height());
    CDC cell;
    cell.CreateCompatibleDC(&paint);
    CBitmap cellImage;
    cellImage.CreateCompatibleBitmap(&paint, local.Width(), local.Height());
    CBitmap* oldCell = cell.SelectObject(&cellImage);
    HGDIOBJ cellFont = m_font ? ::SelectObject(cell.m_hDC, m_font) : nullptr;
    if (state == StateHot || state == StatePressed) {
      CBrush fill(0xEDE0D2);
      cell.FillRect(&local, &fill);
      CBrush frame(0xFF9933);
      cell.FrameRect(&local, &frame);
    } else {
      CBrush fill(b.back);
      cell.FillRect(&local, &fill);
    }
    cell.SetTextColor(b.text);
    cell.SetBkMode(TRANSPARENT);
    CRect text = local;
    // Hot text sits one pixel up and left, and pressed text drops back to the centre, which gives
    // the push effect.
    if (state == StateHot) text.OffsetRect(-1, -1);
    cell.DrawText(b.caption, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.BitBlt(b.rect.left, b.rect.top, local.Width(), local.Height(), &cell, 0, 0, SRCCOPY);
    if (cellFont) ::SelectObject(cell.m_hDC, cellFont);
    cell.SelectObject(oldCell);
  }
  if (oldFont) ::SelectObject(dc.m_hDC, oldFont);
  paint.BitBlt(0, 0, client.Width(), client.Height(), &dc, 0, 0, SRCCOPY);
  dc.SelectObject(old);
  UpdateTip();
}

LRESULT CFloatToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  switch (message) {
    case WM_MOUSEMOVE: {
      if (!m_bTracking) {
        // The system's leave report is good for one time, so m_bTracking is cleared on
        // WM_MOUSELEAVE and the next move asks again.
        TRACKMOUSEEVENT track{sizeof track, TME_HOVER | TME_LEAVE, m_hWnd, 1};
        m_bTracking = ::TrackMouseEvent(&track);
      }
      const int over = ButtonAt(point);
      if (over < 0) {
        if (m_tooltip.m_hWnd) m_tooltip.DelTool(this);
        if (m_nHot != 0) SetHot(0, StateNone);
      } else if (!(m_nHot / 16 == over && m_nHot % 16 == StatePressed)) {
        SetHot(over, StateHot);
      }
      break;
    }
    case WM_MOUSELEAVE:
      m_bTracking = FALSE;
      // The button index stays and just the state goes, for example 34 becomes 32.
      SetHot(m_nHot / 16, StateNone);
      return 0;
    case WM_LBUTTONDOWN: {
      const int over = ButtonAt(point);
      if (over >= 0) SetHot(over, StatePressed);
      break;
    }
    case WM_LBUTTONUP: {
      const int over = ButtonAt(point);
      if (over < 0) break;
      SetHot(over, StateHot);
      LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      if (m_pOwner && ::IsWindow(m_pOwner->m_hWnd)) {
        // the record may go while the owner handles the command: use copies
        const UINT id = m_buttons[size_t(over)]->id;
        const CString data = m_buttons[size_t(over)]->data;
        m_pOwner->SendMessage(WM_COMMAND, id, 0);
        m_pOwner->SendMessage(RegisteredMessage(MessageId::FloatToolBar), id, LPARAM(LPCSTR(data)));
      }
      return r;
    }
    case WM_PAINT:
      Paint();
      return 0;
    // Paint copies a full client-sized picture to the window, so erasing first would just flicker.
    case WM_ERASEBKGND:
      return 1;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

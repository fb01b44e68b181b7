/*
 * Paints push buttons by hand and keeps the mouse state that the painting depends on. Both button
 * families work the same way: the window procedure updates hover and press flags and invalidates
 * the button, and the owner-draw request then arrives at DrawItem, which turns flags and item
 * state into a frame, a fill and a caption. CQelButton follows the mouse by holding the capture,
 * while CCustomButtonBase asks the system for a leave message. CSkinButton keeps the state logic
 * of its base and replaces only the two painting steps. Background erasing is suppressed in both
 * families, so the drawing code is responsible for the button's whole area.
 */
#include "quotation/controls/dialogs/QelButton.h"

#include <algorithm>

#include "quotation/controls/dialogs/ImageStrip.h"
#include "quotation/foundation/helpers/Drawing.h"
#include "quotation/foundation/helpers/DrawingResources.h"

IMPLEMENT_DYNAMIC(CQelButton, CButton)
IMPLEMENT_DYNAMIC(CCustomButtonBase, CButton)
IMPLEMENT_DYNAMIC(CSkinButton, CCustomButtonBase)

namespace {
void Frame3d(CDC* dc, const CRect& r, COLORREF topLeft, COLORREF bottomRight) {
  dc->Draw3dRect(&r, topLeft, bottomRight);
}
}  // namespace

// ---- CQelButton --------------------------------------------------------------
CQelButton::CQelButton()
    : m_pFont(&GetDrawingResources().regularFont),
      m_pBkColor(&GetDrawingResources().btnFace),
      m_pTextColor(&GetDrawingResources().btnText) {}

CQelButton::~CQelButton() {
  FreeImages();
  if (m_tooltip.m_hWnd) m_tooltip.DestroyWindow();
  if (m_hWnd) DestroyWindow();
}

// The low four bits of a button style hold one type value, not separate flags, so they are cleared
// before the new type goes in. Adding BS_OWNERDRAW (0xB) to a group box (7), for example, would
// give 0xF, a different type.
BOOL CQelButton::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style = (cs.style & ~DWORD(0xF)) | BS_OWNERDRAW;
  return CButton::PreCreateWindow(cs);
}

// Also covers buttons made by a dialog template and attached later, for which PreCreateWindow does
// not run.
void CQelButton::PreSubclassWindow() {
  DWORD style = GetStyle();
  if ((style & 0xF) != BS_OWNERDRAW) ModifyStyle(0xF, BS_OWNERDRAW);
}

// Deletes the handles only if the button owns them; one flag covers the normal and the hot image
// together. The glyph is reset too, and the image setters all come through here, so SetGlyph has
// to be called after them.
void CQelButton::FreeImages() {
  if (m_bOwnImages) {
    if (m_hBitmap) ::DeleteObject(m_hBitmap);
    if (m_hBitmapHot) ::DeleteObject(m_hBitmapHot);
    if (m_hIcon) ::DestroyIcon(m_hIcon);
    if (m_hIconHot) ::DestroyIcon(m_hIconHot);
  }
  m_hBitmap = m_hBitmapHot = nullptr;
  m_hIcon = m_hIconHot = nullptr;
  m_bOwnImages = FALSE;
  m_nGlyph = -1;
  m_cxImage = m_cyImage = 0;
}

// The size is read from the normal bitmap alone, and the hot one is drawn into the same rectangle.
// A null bitmap leaves the button without an image.
void CQelButton::SetBitmaps(HBITMAP bitmap, BOOL own, HBITMAP hot) {
  FreeImages();
  if (!bitmap) return;
  m_hBitmap = bitmap;
  m_hBitmapHot = hot;
  m_bOwnImages = own;
  BITMAP bm{};
  ::GetObject(bitmap, sizeof bm, &bm);
  m_cxImage = bm.bmWidth;
  m_cyImage = bm.bmHeight;
}

void CQelButton::SetIcons(HICON icon, BOOL own, HICON hot) {
  FreeImages();
  if (!icon) return;
  m_hIcon = icon;
  m_hIconHot = hot;
  m_bOwnImages = own;
  ICONINFO info{};
  // GetIconInfo hands out fresh copies of the mask and colour bitmaps, which the caller has to
  // delete; otherwise two GDI objects would leak with each call.
  if (::GetIconInfo(icon, &info)) {
    BITMAP bm{};
    ::GetObject(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
    m_cxImage = bm.bmWidth;
    // An icon without a colour bitmap stacks its two masks in one bitmap of double height: a 32 by
    // 64 mask means a 32 by 32 icon.
    m_cyImage = info.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
    if (info.hbmMask) ::DeleteObject(info.hbmMask);
  }
}

// A resource id of 0 just clears the images. If the normal bitmap cannot be loaded, an existing
// window is hidden; if only the hot one fails, its handle stays null and the normal picture is
// used under the mouse as well.
void CQelButton::LoadBitmaps(UINT resourceId, UINT hotResourceId) {
  FreeImages();
  if (!resourceId) return;
  HINSTANCE module = AfxGetResourceHandle();
  auto load = [module](UINT id) {
    return (HBITMAP)::LoadImage(module, MAKEINTRESOURCE(id), IMAGE_BITMAP, 0, 0,
                                LR_LOADMAP3DCOLORS | LR_CREATEDIBSECTION);
  };
  HBITMAP normal = load(resourceId);
  if (!normal) {
    if (m_hWnd) ShowWindow(SW_HIDE);
    return;
  }
  SetBitmaps(normal, TRUE, hotResourceId ? load(hotResourceId) : nullptr);
}

// The tooltip window is created with the first non-null text. Null only deactivates it, and a
// later text updates the same tool and switches it on again.
void CQelButton::SetTooltipText(LPCSTR text) {
  if (text) {
    if (!m_tooltip.m_hWnd) {
      m_tooltip.Create(this);
      m_tooltip.AddTool(this, text);
    } else {
      m_tooltip.UpdateTipText(text, this);
    }
  }
  if (m_tooltip.m_hWnd) m_tooltip.Activate(text != nullptr);
}

// Adds 10 pixels around the content and another 10 to the width if there is a caption. A 16 by 16
// image with a 40 by 13 caption gives 16 + 40 + 10 + 10 = 76 by 16 + 10 = 26; without the caption
// it is 26 by 26. With getOnly set, the window keeps its size.
CSize CQelButton::SizeToContent(BOOL getOnly) {
  CString caption;
  if (m_hWnd) GetWindowText(caption);
  CSize text(0, 0);
  {
    CClientDC dc(m_hWnd ? this : nullptr);
    CFont* old = dc.SelectObject(&GetDrawingResources().regularFont);
    // An empty caption is measured as a space to obtain a line height; its width is then dropped.
    text = dc.GetTextExtent(caption.IsEmpty() ? CString(" ") : caption);
    if (caption.IsEmpty()) text.cx = 0;
    dc.SelectObject(old);
  }
  CSize size(m_cxImage + text.cx + 10 + (caption.IsEmpty() ? 0 : 10), std::max<int>(m_cyImage, text.cy) + 10);
  if (!getOnly && m_hWnd) SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return size;
}

void CQelButton::DrawFocus(CDC* dc, CRect rect) {
  const int inset = m_nFlatStyle == 1 ? 2 : 3;
  rect.DeflateRect(inset, inset);
  dc->DrawFocusRect(&rect);
}

// Style 3 has no frame at all, and style 1 shows a single line only while hovered or pressed.
// Styles 0 and 2 are framed at rest too, and style 2 changes its frame colours under the mouse.
// The pressed look needs press and hover together, or the control's own selected state, and it
// also shifts the content.
void CQelButton::DrawItem(LPDRAWITEMSTRUCT item) {
  CDC* dc = CDC::FromHandle(item->hDC);
  CRect rect(item->rcItem);
  const DrawingResources& res = GetDrawingResources();
  dc->FillSolidRect(&rect, *m_pBkColor);
  if (item->itemState & ODS_FOCUS) DrawFocus(dc, rect);
  CRect content = rect;
  if (m_nFlatStyle != 3) {
    if ((m_bPressed && m_bHover) || (item->itemState & ODS_SELECTED)) {
      Frame3d(dc, rect, res.darkShadow, res.btnHighlight);
      if (m_nFlatStyle != 1) {
        CRect inner = rect;
        inner.DeflateRect(1, 1);
        Frame3d(dc, inner, res.btnShadow, res.light3d);
      }
      content.OffsetRect(m_cxPressShift, m_cyPressShift);
    } else if (m_nFlatStyle != 1 || m_bHover) {
      if (m_nFlatStyle == 0 || (m_nFlatStyle == 2 && m_bHover)) Frame3d(dc, rect, res.light3d, res.btnShadow);
      else Frame3d(dc, rect, res.btnHighlight, res.darkShadow);
    }
  }
  DrawContent(dc, content, item->itemState);
}

void CQelButton::DrawContent(CDC* dc, CRect rect, UINT itemState) {
  CString caption;
  GetWindowText(caption);
  CRect text = rect, image = rect;
  if (m_cxImage && !caption.IsEmpty()) {
    if (m_bImageRight) {
      // The image gets a strip of its own width that ends 5 pixels before the right edge. In a
      // rectangle from 0 to 100 with a 16 pixel image, the text ends at 79 and the image takes 79
      // to 95.
      text.right -= 5 + m_cxImage;
      image.left = text.right;
      image.right = rect.right - 5;
    } else {
      text.left += m_cxImage + 5;
    }
  }
  if (m_cxImage) {
    const int left = image.left + (image.Width() - m_cxImage) / 2;
    int top = image.top;
    int height = image.Height();
    // The image is centred vertically if it fits; otherwise it starts at the top and its rectangle
    // is limited to the available height.
    if (height >= m_cyImage) top = image.top + (height - m_cyImage) / 2, height = m_cyImage;
    image = CRect(left, top, left + m_cxImage, top + height);
  } else {
    image.SetRectEmpty();
  }
  CFont* old = dc->SelectObject(m_pFont);
  dc->SetBkMode(TRANSPARENT);
  const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  // A highlight copy one pixel lower and to the right, drawn before the real caption, gives
  // disabled text its engraved look.
  if (itemState & ODS_DISABLED) {
    CRect emboss = text;
    emboss.OffsetRect(1, 1);
    dc->SetTextColor(GetDrawingResources().btnHighlight);
    dc->DrawText(caption, &emboss, format);
  }
  dc->SetTextColor(*m_pTextColor);
  dc->DrawText(caption, &text, format);
  dc->SelectObject(old);
  if (image.IsRectEmpty()) return;
  const UINT disabled = (itemState & ODS_DISABLED) ? DSS_DISABLED : DSS_NORMAL;
  // A glyph takes precedence over an icon, and an icon over a bitmap. All three need a non-zero
  // image size, since an empty image rectangle has already returned above.
  if (m_nGlyph != -1) {
    POINT pt{image.left, image.top};
    DrawGlyph(dc, m_nGlyph, &pt);
  } else if (m_hIcon) {
    HICON icon = m_bHover && m_hIconHot ? m_hIconHot : m_hIcon;
    ::DrawState(dc->m_hDC, nullptr, nullptr, (LPARAM)icon, 0, image.left, image.top, image.Width(), image.Height(),
                DST_ICON | disabled);
  } else if (m_hBitmap) {
    HBITMAP bitmap = m_bHover && m_hBitmapHot ? m_hBitmapHot : m_hBitmap;
    ::DrawState(dc->m_hDC, nullptr, nullptr, (LPARAM)bitmap, 0, image.left, image.top, image.Width(), image.Height(),
                DST_BITMAP | disabled);
  }
}

// UpdateWindow paints at once instead of waiting for the queue, so a press is visible before the
// click is handled.
void CQelButton::Repaint() {
  if (!m_hWnd) return;
  Invalidate(FALSE);
  UpdateWindow();
}

// The tool is registered without subclassing the button, so the tooltip learns of mouse moves and
// left clicks only through this relay.
BOOL CQelButton::PreTranslateMessage(MSG* msg) {
  if (m_tooltip.m_hWnd && msg->message >= WM_MOUSEMOVE && msg->message <= WM_LBUTTONUP) m_tooltip.RelayEvent(msg);
  return CButton::PreTranslateMessage(msg);
}

// Hover works through the mouse capture: the first move inside takes it, so the move that leaves
// the button still arrives here. Style 0 has no hover look and is followed only while the left
// button is down. The caller does not pass the message on, hence the Default call on each way out.
void CQelButton::OnMouseMove(UINT flags, CPoint point) {
  const BOOL hover = m_bHover, pressed = m_bPressed;
  m_bInside = FALSE;
  const bool leftDown = (flags & MK_LBUTTON) != 0;
  if (leftDown || m_nFlatStyle != 0) {
    CRect client;
    GetClientRect(&client);
    if (client.PtInRect(point)) {
      m_bInside = TRUE;
      m_bHover = TRUE;
      if (leftDown) m_bPressed = TRUE;
      if (!m_bCaptured) {
        SetCapture();
        m_bCaptured = TRUE;
        Repaint();
        Default();
        return;
      }
    } else {
      // Dragging out with the left button down clears only the press, so the button pops up and
      // sinks again if the mouse returns.
      if (leftDown) m_bPressed = FALSE;
      else m_bHover = FALSE;
      // The capture is kept while a mouse button, Shift or Ctrl is down; the first move outside
      // without them gives it back.
      if (m_bCaptured && (flags & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_SHIFT | MK_CONTROL)) == 0) {
        ::ReleaseCapture();
        m_bCaptured = FALSE;
        m_bHover = FALSE;
        Repaint();
        Default();
        return;
      }
    }
  }
  if (hover != m_bHover || pressed != m_bPressed) Repaint();
  Default();
}

LRESULT CQelButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return TRUE;
    case BM_SETSTYLE:  // the dialog manager's default-button style: stay owner-drawn
      wParam = (wParam & ~WPARAM(0xF)) | BS_OWNERDRAW;
      break;
    case WM_MOUSEMOVE:
      OnMouseMove(UINT(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      return 0;
    case WM_LBUTTONDOWN: {
      m_bPressed = m_bHover = TRUE;
      if (::GetCapture() != m_hWnd) {
        SetCapture();
        m_bCaptured = TRUE;
      }
      Repaint();
      return CButton::WindowProc(message, wParam, lParam);
    }
    case WM_LBUTTONUP: {
      m_bPressed = m_bHover = FALSE;
      Repaint();
      LRESULT r = CButton::WindowProc(message, wParam, lParam);
      // The control reports the click from inside the call above, and the handler may destroy the
      // window. Without the handle check, a null window would match a null capture.
      if (m_hWnd && ::GetCapture() == m_hWnd) ::ReleaseCapture();
      m_bCaptured = FALSE;
      return r;
    }
    case WM_CANCELMODE: {
      LRESULT r = CButton::WindowProc(message, wParam, lParam);
      if (m_bCaptured) {
        ::ReleaseCapture();
        m_bCaptured = FALSE;
        Repaint();
      }
      return r;
    }
    case WM_SETCURSOR:
      if (m_hCursor) {
        POINT pt;
        ::GetCursorPos(&pt);
        ScreenToClient(&pt);
        CRect client;
        GetClientRect(&client);
        // Returning TRUE keeps the default handling from putting the class cursor back; outside
        // the client area that handling still applies.
        if (client.PtInRect(pt)) {
          ::SetCursor(m_hCursor);
          return TRUE;
        }
      }
      break;
    default:
      break;
  }
  return CButton::WindowProc(message, wParam, lParam);
}

// ---- CCustomButtonBase --------------------------------------------------------
CCustomButtonBase::CCustomButtonBase() : m_crBk(::GetSysColor(COLOR_BTNFACE)) {
  // The columns follow StateIndex. The disabled fill is the system face colour as it was at
  // construction.
  const COLORREF frame[4] = {RGB(105, 102, 108), RGB(134, 131, 138), RGB(44, 43, 44), RGB(204, 204, 204)};
  const COLORREF fill[4] = {RGB(105, 102, 108), RGB(166, 168, 171), RGB(92, 93, 95), ::GetSysColor(COLOR_BTNFACE)};
  const COLORREF text[4] = {RGB(255, 255, 255), RGB(45, 108, 194), RGB(45, 108, 194), RGB(204, 204, 204)};
  for (int i = 0; i < 4; i++) {
    m_crFrame[i] = frame[i];
    m_crFill[i] = fill[i];
    m_crText[i] = text[i];
  }
  m_hFont = (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
}

CCustomButtonBase::~CCustomButtonBase() {
  if (m_tooltip.m_hWnd) m_tooltip.DestroyWindow();
  if (m_hWnd) DestroyWindow();
}

// Disabled is tested first, and the Focused bit does not affect the result: Pressed with Focused
// (0x14) gives 2. A code with none of the four states counts as normal.
int CCustomButtonBase::StateIndex(UINT state) {
  if (state & Disabled) return 3;
  if (state & Normal) return 0;
  if (state & Hover) return 1;
  if (state & Pressed) return 2;
  return 0;
}

void CCustomButtonBase::SetColors(int index, COLORREF frame, COLORREF fill, COLORREF text) {
  if (index < 0 || index > 3) return;
  m_crFrame[index] = frame;
  m_crFill[index] = fill;
  m_crText[index] = text;
}

// Only the handle is stored and this class does not delete it, so the caller has to keep the
// picture alive while the button uses it. The offsets say where in the picture the button's area
// begins.
void CCustomButtonBase::SetBkPicture(HBITMAP picture, int x, int y) {
  m_hBkPicture = picture;
  m_xBkPicture = x;
  m_yBkPicture = y;
}

// A null text shows the caption as it reads at this moment; a later caption change needs another
// call. Before the window exists no tool is created, so the call has to be repeated afterwards.
void CCustomButtonBase::SetTip(BOOL active, LPCSTR text) {
  m_bTipActive = active;
  m_pszTip = text;
  if (!m_hWnd) return;
  CString caption;
  GetWindowText(caption);
  if (!m_tooltip.m_hWnd) {
    m_tooltip.Create(this);
    m_tooltip.AddTool(this, text ? text : (LPCSTR)caption);
  } else {
    m_tooltip.UpdateTipText(text ? text : (LPCSTR)caption, this);
  }
}

BOOL CCustomButtonBase::PreTranslateMessage(MSG* msg) {
  if (m_bTipActive && m_tooltip.m_hWnd && msg->message == WM_MOUSEMOVE) m_tooltip.RelayEvent(msg);
  return CButton::PreTranslateMessage(msg);
}

// Pressed replaces hover, and a disabled window ignores both. The background goes first because
// DrawFace paints over it.
void CCustomButtonBase::DrawItem(LPDRAWITEMSTRUCT item) {
  UINT state;
  if (!IsWindowEnabled()) {
    state = Disabled;
  } else {
    state = m_bTracking ? Hover : Normal;
    if (item->itemState & (ODS_SELECTED | ODS_DEFAULT)) state = Pressed;
  }
  if (item->itemState & ODS_FOCUS) state |= Focused;
  CDC* dc = CDC::FromHandle(item->hDC);
  CRect rect(item->rcItem);
  DrawBackground(dc, rect);
  DrawFace(dc, rect, state);
}

void CCustomButtonBase::DrawFace(CDC* dc, CRect rect, UINT state) {
  const int i = StateIndex(state);
  dc->FillSolidRect(&rect, m_crFill[i]);
  CBrush frame(m_crFrame[i]);
  dc->FrameRect(&rect, &frame);
  CString caption;
  GetWindowText(caption);
  CRect text = rect;
  text.DeflateRect(2, 2);
  if (state & Pressed) text.OffsetRect(2, 2);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(m_crText[i]);
  HGDIOBJ old = m_hFont ? ::SelectObject(dc->m_hDC, m_hFont) : nullptr;
  dc->DrawText(caption, &text, m_nTextFormat);
  if (old) ::SelectObject(dc->m_hDC, old);
  if (state & Focused) {
    CRect focus = rect;
    focus.DeflateRect(2, 2);
    dc->DrawFocusRect(&focus);
  }
}

void CCustomButtonBase::DrawBackground(CDC* dc, CRect rect) {
  if (m_hBkPicture) {
    int w = 0, h = 0;
    GetBitmapExtent(m_hBkPicture, w, h);
    const int sw = w - m_xBkPicture < rect.Width() ? w - m_xBkPicture : w;
    const int sh = h - m_yBkPicture < rect.Height() ? h - m_yBkPicture : h;
    DrawBitmapAlpha(dc->m_hDC, rect.left, rect.top, rect.Width(), rect.Height(), m_hBkPicture, m_xBkPicture,
                    m_yBkPicture, sw, sh, 255);
    return;
  }
  dc->FillSolidRect(&rect, m_crBk);
}

LRESULT CCustomButtonBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE:
      // A leave request is good for one message, so it is made again on the first move after each
      // leave. The value -1 marks the move sent by the leave case below, which must not start
      // tracking again.
      if (wParam != WPARAM(-1) && !m_bTracking) {
        TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, m_hWnd, 1};
        m_bTracking = ::TrackMouseEvent(&tme);
        Invalidate(FALSE);
      }
      break;
    case WM_MOUSELEAVE:
      m_bTracking = FALSE;
      // Gives the control a position outside its client area, so that it sees the mouse as gone
      // too.
      SendMessage(WM_MOUSEMOVE, WPARAM(-1), LPARAM(-1));
      Invalidate(FALSE);
      break;
    case WM_ERASEBKGND:
      return 1;
    default:
      break;
  }
  return CButton::WindowProc(message, wParam, lParam);
}

// ---- CSkinButton -----------------------------------------------------------------
CSkinButton::~CSkinButton() {
  // The handle is a field of the base class, but it is owned and released here.
  if (m_hSkin) ::DeleteObject(m_hSkin);
}

void CSkinButton::SetSkin(UINT resourceId, int states) {
  SetSkinBitmap(LoadPngResource(AfxGetResourceHandle(), WORD(resourceId)), states);
}

// Takes over the bitmap and frees the previous one, unless the same handle is passed again. A null
// bitmap removes the skin and brings back the base class painting. The owner-draw style and the
// caption tooltip are set only if the window already exists.
void CSkinButton::SetSkinBitmap(HBITMAP bitmap, int states) {
  if (m_hSkin && m_hSkin != bitmap) ::DeleteObject(m_hSkin);
  m_hSkin = bitmap;
  if (m_hWnd) ModifyStyle(0, BS_OWNERDRAW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
  for (auto& r : m_rcStates) r.SetRectEmpty();
  int w = 0, h = 0;
  if (m_hSkin && states > 0 && GetBitmapExtent(m_hSkin, w, h)) {
    // One cell per state; a strip of more cells than there are states keeps
    // the first four.
    const int cell = w / states;
    // A strip 400 wide with 4 states gives cells of 100, the pressed one spanning 200 to 300. With
    // fewer than four states the remaining rectangles stay empty.
    for (int i = 0; i < std::min(states, 4); i++) m_rcStates[i] = CRect(i * cell, 0, (i + 1) * cell, h);
  }
  if (m_hWnd) SetTip(TRUE, nullptr);
}

void CSkinButton::DrawFace(CDC* dc, CRect rect, UINT state) {
  if (!m_hSkin) {
    CCustomButtonBase::DrawFace(dc, rect, state);
    return;
  }
  const CRect& cell = m_rcStates[StateIndex(state)];
  // A state for which the strip has no cell draws nothing.
  if (cell.IsRectEmpty()) return;
  DrawBitmapAlpha(dc->m_hDC, rect.left, rect.top, rect.Width(), rect.Height(), m_hSkin, cell.left, cell.top,
                  cell.Width(), cell.Height(), 255);
}

// With a skin, neither the colour nor the background picture is painted; the cell drawn by
// DrawFace is the only output.
void CSkinButton::DrawBackground(CDC* dc, CRect rect) {
  if (!m_hSkin) CCustomButtonBase::DrawBackground(dc, rect);
}

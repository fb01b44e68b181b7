/*
 * Paints a whole toolbar by itself and adjusts how embedded controls count in its layout. WM_PAINT
 * first runs a pending layout, then gives PaintButtons a buffer, the cursor and the mouse button's
 * state; PaintButtons asks the control for the rectangles, states and images, so nothing about the
 * look is kept between paints. CalcDynamicLayout and the TB_GETBUTTON case work as a pair through
 * m_placeholderMode: the first sets it around the base class's call, the second alters the answers
 * given meanwhile. Outside that call the mode must be 0, or painting would read altered states.
 */
#include "quotation/controls/bars/ToolBarXP.h"

#include "quotation/controls/menus/DrawUtils.h"

IMPLEMENT_DYNAMIC(CToolBarXP, CQVCJToolBar)

BOOL CToolBarXP::LoadBar(int barId) {
  if (!CQVCJToolBar::LoadBar(barId)) return 0;
  m_cxLeftBorder = m_cxRightBorder = m_cyTopBorder = m_cyBottomBorder = 0;
  // A mask of 0 makes the message replace all extended styles, not just the one named here.
  GetToolBarCtrl().SendMessage(TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
  return 1;
}

CSize CToolBarXP::CalcDynamicLayout(int length, DWORD mode) {
  m_placeholderMode = (mode & LM_VERTDOCK) ? 1 : 2;
  CSize size = CQVCJToolBar::CalcDynamicLayout(length, mode);
  m_placeholderMode = 0;
  return size;
}

void CToolBarXP::PaintButtons(CDC& dc, const CRect& area, CPoint cursor, bool leftDown) {
  COLORREF face = ::GetSysColor(COLOR_3DFACE), highlight = ::GetSysColor(COLOR_HIGHLIGHT);
  dc.FillSolidRect(&area, ShadeColor(face, 20, 0));
  dc.SetBkMode(TRANSPARENT);
  CToolBarCtrl& ctrl = GetToolBarCtrl();
  CRect client;
  GetClientRect(&client);
  HIMAGELIST images = HIMAGELIST(ctrl.SendMessage(TB_GETIMAGELIST));
  int count = ctrl.GetButtonCount();
  // Without a hot button this is -1, which matches no index.
  int hotItem = int(ctrl.SendMessage(TB_GETHOTITEM));
  for (int i = 0; i < count; ++i) {
    TBBUTTON b{};
    ctrl.GetButton(i, &b);
    if (b.fsState & TBSTATE_HIDDEN) continue;
    CRect r;
    ctrl.GetItemRect(i, &r);
    CRect meet;
    if (!meet.IntersectRect(&r, &area)) continue;
    bool enabled = (b.fsState & TBSTATE_ENABLED) != 0;
    bool checked = (b.fsState & TBSTATE_CHECKED) != 0;
    bool indeterminate = (b.fsState & TBSTATE_INDETERMINATE) != 0;
    bool dropDown = (b.fsStyle & BTNS_DROPDOWN) != 0;
    bool hot = i == hotItem && enabled;
    bool pressed = false;
    if (indeterminate) {
      CSelectPen pen(dc.m_hDC, ::GetSysColor(COLOR_3DDKSHADOW));
      dc.MoveTo(r.left, r.bottom - 1);
      dc.LineTo(r.left, r.top);
      dc.LineTo(r.right - 1, r.top);
      dc.LineTo(r.right - 1, r.bottom - 1);
      dc.LineTo(r.left, r.bottom - 1);
      // Counts as hot even when disabled, so the icon code below draws its silhouette one pixel
      // further in.
      hot = true;
    } else if (hot || checked) {
      pressed = leftDown && r.PtInRect(cursor);
      CRect main = r;
      // The last 13 pixels are the arrow part. For a button from 0 to 40, a press at x 26 is on
      // the main part, while one at 27 leaves pressed false.
      if (dropDown && pressed) {
        pressed = cursor.x < r.right - 13;
        main.right -= 13;
      }
      COLORREF fill = (pressed || (hot && checked)) ? ShadeColor(highlight, 50, -50)
                      : hot                         ? ShadeColor(highlight, 70, -57)
                                                    : ShadeColor(highlight, 80, -66);
      {
        CSelectPen pen(dc.m_hDC, highlight);
        CSelectBrush brush(dc.m_hDC, fill);
        dc.Rectangle(&main);
        if (dropDown) {
          if (pressed) {
            CSelectBrush arrow(dc.m_hDC, ShadeColor(highlight, 70, -66));
            dc.Rectangle(main.right - 1, r.top, main.right - 1 + 13, r.bottom);
          } else {
            dc.MoveTo(r.right - 14, r.top);
            dc.LineTo(r.right - 14, r.bottom);
          }
        }
      }
    }
    if (b.fsStyle & BTNS_SEP) {
      if (b.idCommand) continue;  // its control paints itself
      CSelectPen pen(dc.m_hDC, ShadeColor(face, -15, 0));
      // A separator that ends a row becomes a horizontal line across the bar; the others get a
      // vertical line in their middle.
      if (b.fsState & TBSTATE_WRAP) {
        dc.MoveTo(client.left + 2, r.bottom - 4);
        dc.LineTo(client.right - 2, r.bottom - 4);
      } else {
        int x = (r.left + r.right) / 2 - 1;
        dc.MoveTo(x, r.top + 2);
        dc.LineTo(x, r.bottom - 2);
      }
      continue;
    }
    CRect body = r;
    if (dropDown) {
      int mid = (r.top + r.bottom) / 2;
      COLORREF arrow = hot && !indeterminate ? RGB(0, 0, 0)
                       : enabled             ? ::GetSysColor(COLOR_BTNTEXT)
                                             : ::GetSysColor(COLOR_GRAYTEXT);
      CSelectPen pen(dc.m_hDC, arrow);
      // LineTo leaves out its end point, so the rows are 5, 3 and 1 pixels wide: a triangle
      // pointing down, centred on r.right - 7.
      dc.MoveTo(r.right - 9, mid - 1);
      dc.LineTo(r.right - 4, mid - 1);
      dc.MoveTo(r.right - 8, mid);
      dc.LineTo(r.right - 5, mid);
      dc.SetPixel(r.right - 7, mid + 1, arrow);
      body.right -= 14;
    }
    if (b.iBitmap < 0 || !images) continue;
    // The silhouette is the whole picture of a disabled button and the shadow of a raised one. A
    // hot icon is drawn at offset 2 over a shadow at 4; a pressed one sits at 3 with no shadow.
    if (!enabled || (hot && !pressed)) {
      int lift = hot ? 1 : 0;
      COLORREF shade =
          hot ? (indeterminate ? ShadeColor(face, -20, 0) : ShadeColor(highlight, 50, -66)) : ShadeColor(face, -27, 0);
      HICON icon = ImageList_GetIcon(images, b.iBitmap, ILD_TRANSPARENT);
      CBrush brush(shade);
      ::DrawState(dc.m_hDC, HBRUSH(brush.m_hObject), nullptr, LPARAM(icon), 0, body.left + 3 + lift,
                  body.top + 3 + lift, m_sizeImage.cx, m_sizeImage.cy, DST_ICON | DSS_MONO);
      // ImageList_GetIcon makes a new icon on each call, and the caller has to destroy it.
      if (icon) ::DestroyIcon(icon);
    }
    if (enabled) {
      int offset = hot && !pressed ? 2 : 3;
      ImageList_Draw(images, b.iBitmap, dc.m_hDC, body.left + offset, body.top + offset, ILD_TRANSPARENT);
    }
  }
}

LRESULT CToolBarXP::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      // The base class gets no WM_PAINT, so a delayed layout must be run here. It comes before
      // CPaintDC so that whatever it invalidates falls into this paint.
      if (m_bDelayedButtonLayout) {
        m_bDelayedButtonLayout = FALSE;
        CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH | LM_COMMIT);
      }
      CPaintDC paint(this);
      CRect area = paint.m_ps.rcPaint;
      if (area.IsRectEmpty()) GetClientRect(&area);
      CBufferDC buffer(paint.m_hDC, area);
      CSelectStockObject font(buffer.m_hDC, DEFAULT_GUI_FONT);
      CPoint cursor;
      ::GetCursorPos(&cursor);
      ScreenToClient(&cursor);
      PaintButtons(buffer, area, cursor, (::GetKeyState(VK_LBUTTON) & 0x8000) != 0);
      return 0;
    }
    case TB_GETBUTTON: {
      LRESULT r = CQVCJToolBar::WindowProc(message, wParam, lParam);
      auto* b = reinterpret_cast<TBBUTTON*>(lParam);
      // Only the caller's copy is changed; the control keeps the real state.
      if (r && b && m_placeholderMode && IsControlPlaceholder(*b)) {
        if (m_placeholderMode == 1) b->fsState |= TBSTATE_HIDDEN;
        else b->fsState &= ~TBSTATE_HIDDEN;
      }
      return r;
    }
  }
  return CQVCJToolBar::WindowProc(message, wParam, lParam);
}

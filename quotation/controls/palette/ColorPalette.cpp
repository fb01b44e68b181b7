/*
 * Draws a colour grid with a button row and turns mouse and keyboard input into messages for an
 * owner window. The host window passes its input to the control, which changes the current colour,
 * invalidates what changed and posts the outcome back to the host. The host forwards that message
 * to the owner and, as a pop-up, hides. Layout has to run before drawing or hit testing, because
 * both use the rectangles it computes. The marked cell is not stored but looked up from the
 * current colour, so a colour outside the grid marks no cell and appears as a swatch in the button
 * row.
 */
#include "quotation/controls/palette/ColorPalette.h"

#include "quotation/controls/menus/DrawUtils.h"

namespace {
// RRGGBB, row by row: grey, red, orange, yellow, green, cyan, blue, magenta.
const DWORD kColors[48] = {
    0xFFFFFF, 0xFFC0C0, 0xFFE0C0, 0xFFFFC0, 0xC0FFC0, 0xC0FFFF, 0xC0C0FF, 0xFFC0FF,  //
    0xE0E0E0, 0xFF8080, 0xFFE080, 0xFFFF80, 0x80FF80, 0x80FFFF, 0x8080FF, 0xFF80FF,  //
    0xC0C0C0, 0xFF0000, 0xFFC000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF,  //
    0x808080, 0xC00000, 0xFF8000, 0xC0C000, 0x00C000, 0x00C0C0, 0x0000C0, 0xC000C0,  //
    0x404040, 0x800000, 0x804000, 0x808000, 0x008000, 0x008080, 0x000080, 0x800080,  //
    0x000000, 0x400000, 0x804040, 0x404000, 0x004000, 0x004040, 0x000040, 0x400040,
};
const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

// A two-pixel white frame inside `r` and a one-pixel black frame around it.
void SelectionFrame(CDC* dc, CRect r) {
  // For a cell from 0 to 20 the white lines lie 1 and 2 pixels inside its edge and the black one 1
  // pixel outside, over the neighbouring cells.
  CRect in = r;
  in.DeflateRect(1, 1);
  dc->Draw3dRect(&in, kWhite, kWhite);
  in.DeflateRect(1, 1);
  dc->Draw3dRect(&in, kWhite, kWhite);
  CRect out = r;
  out.InflateRect(1, 1);
  dc->Draw3dRect(&out, kBlack, kBlack);
}

void EtchedLine(CDC* dc, int left, int top, int right) {
  // A dark line with a white one directly below it looks like a groove.
  dc->FillSolidRect(left, top, right - left, 1, PaletteSysColors().shadow);
  dc->FillSolidRect(left, top + 1, right - left, 1, kWhite);
}
}  // namespace

void CFOSysColorCache::Refresh() {
  face = ::GetSysColor(COLOR_BTNFACE);
  shadow = ::GetSysColor(COLOR_BTNSHADOW);
}

CFOSysColorCache& PaletteSysColors() {
  // One cache serves all palettes. It is filled on first use, and callers get a reference, so a
  // later Refresh reaches them all.
  static CFOSysColorCache cache = [] {
    CFOSysColorCache c;
    c.Refresh();
    return c;
  }();
  return cache;
}

COLORREF PaletteColor(int index) {
  // The table holds red in the high byte while a COLORREF holds it in the low one, so the bytes
  // are swapped: index 17, 0xFF0000, becomes 0x0000FF. The index is not checked and must be 0 to
  // 47.
  DWORD v = kColors[index];
  return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// ---- one cell --------------------------------------------------------------
IMPLEMENT_DYNCREATE(CFOColorCellObj, CObject)

CFOColorCellObj::~CFOColorCellObj() { delete m_pBrush; }

void CFOColorCellObj::SetColor(COLORREF color) {
  // The brush is made from the colour, so it is dropped here and Brush builds a new one on demand;
  // a kept brush would go on painting the old colour.
  delete m_pBrush;
  m_pBrush = nullptr;
  m_crColor = color;
}

CBrush* CFOColorCellObj::Brush() {
  // The cell owns the brush and deletes it, so callers only borrow it, and only until the next
  // SetColor.
  if (!m_pBrush) m_pBrush = new CBrush(m_crColor);
  return m_pBrush;
}

void CFOColorCellObj::PrepareDC(CDC* dc) {
  // There is room for one saved state, so each PrepareDC needs its RestoreDC before the next one.
  // The restore also takes the cell's brush out of the DC.
  m_nSaved = dc->SaveDC();
  dc->SetBkMode(TRANSPARENT);
  dc->SelectObject(Brush());
  dc->SelectStockObject(NULL_PEN);
}

void CFOColorCellObj::RestoreDC(CDC* dc) { dc->RestoreDC(m_nSaved); }

void CFOColorCellObj::Draw(CDC* dc) {
  PrepareDC(dc);
  const CFOSysColorCache& sys = PaletteSysColors();
  dc->FillSolidRect(&m_rcCell, sys.face);
  // The inset leaves a rim of the face colour around the swatch, which separates neighbouring
  // colours.
  CRect swatch = m_rcCell;
  swatch.DeflateRect(m_nInset, m_nInset);
  dc->FillRect(&swatch, Brush());
  dc->Draw3dRect(&swatch, sys.shadow, sys.shadow);
  RestoreDC(dc);
}

void CFOColorCellObj::DrawSelection(CDC* dc) { SelectionFrame(dc, m_rcCell); }

// ---- the control -----------------------------------------------------------
IMPLEMENT_DYNCREATE(CFODropColorPaletteControl, CObject)

CFODropColorPaletteControl::CFODropColorPaletteControl() : m_strMore("更多颜色...") {
  // The control makes its own font from the GUI font's description, with the system font as
  // fallback, so m_font can be freed without touching a stock object.
  LOGFONT lf{};
  HGDIOBJ gui = ::GetStockObject(DEFAULT_GUI_FONT);
  if (!gui || !::GetObject(gui, sizeof lf, &lf)) ::GetObject(::GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
  m_font.CreateFontIndirect(&lf);
}

BOOL CFODropColorPaletteControl::Create(CWnd* host, COLORREF color, const CRect& rect, BOOL popup) {
  // These fields come first because Layout reads the position and the pop-up flag. The rectangle
  // is in the host's client coordinates.
  m_rcPosition = rect;
  m_pParentWnd = host;
  m_crCurrent = color;
  m_bPopup = popup;
  Layout();
  return TRUE;
}

void CFODropColorPaletteControl::InitColors() {
  for (int i = 0; i < 48; i++) m_cells[i].SetColor(PaletteColor(i));
}

void CFODropColorPaletteControl::Layout() {
  // The standard colours are written again on every layout, so a colour set directly on a cell
  // does not outlast a resize.
  InitColors();
  // In a client of 200 by 180 with the margin of 2, the separator runs from 156 to 160, the button
  // row from 160 to 178, and the grid ends at 154.
  const int l = m_rcPosition.left + m_nMargin, r = m_rcPosition.right - m_nMargin, b = m_rcPosition.bottom - m_nMargin;
  int gridBottom = b;
  if (m_bShowMore) {
    m_rcSeparator.SetRect(l, b - 22, r, b - 18);
    m_rcMore.SetRect(l, b - 18, r, b);
    m_rcMoreArea = m_rcMore;
    gridBottom = b - 24;
  } else {
    m_rcMore.SetRectEmpty();
  }
  // A pop-up starts its grid lower to make room for the groove that Draw puts 10 pixels below the
  // top.
  LayoutCells(l, m_rcPosition.top + (m_bPopup ? 14 : 4), r, gridBottom);
}

void CFODropColorPaletteControl::LayoutCells(int left, int top, int right, int bottom) {
  m_rcCells.SetRect(left, top, right, bottom);
  // Each edge is computed from the full width, so neighbours share it and rounding does not add
  // up. From 2 to 198 the columns start at 2, 26, 51, 75 and so on, 24 or 25 pixels wide.
  auto x = [&](int k) { return left + int((right - left) * (1.0 / m_nColumns) * k); };
  auto y = [&](int j) { return top + int((bottom - top) * (1.0 / m_nRows) * j); };
  // The limit of 48 keeps the loop inside the cell array if the row and column counts are raised.
  for (int i = 0; i < m_nRows * m_nColumns && i < 48; i++) {
    int row = i / m_nColumns, col = i % m_nColumns;
    m_cells[i].m_rcCell.SetRect(x(col), y(row), x(col + 1), y(row + 1));
  }
}

int CFODropColorPaletteControl::SelectedIndex() const {
  // The loop does not stop at a match, so the last one wins. The result -1 means a custom colour,
  // and callers test for it before indexing.
  int found = -1;
  for (int i = 0; i < 48; i++)
    if (m_cells[i].m_crColor == m_crCurrent) found = i;
  return found;
}

CRect CFODropColorPaletteControl::LineStyleRect() const {
  // This starts from m_rcMoreArea because DrawMoreButton changes m_rcMore. A row from 2 to 198
  // gives a left half from 2 to 100.
  CRect r = m_rcMoreArea;
  r.right = r.left + r.Width() / 2;
  return r;
}

void CFODropColorPaletteControl::DrawBorder(CDC* dc, const CRect& rect, int style) {
  if (style != 2) return;
  CRect r = rect;
  dc->Draw3dRect(&r, kWhite, kBlack);
  r.DeflateRect(1, 1);
  dc->Draw3dRect(&r, PaletteSysColors().face, PaletteSysColors().shadow);
}

void CFODropColorPaletteControl::DrawPressedFrame(CDC* dc, int left, int top, int right, int bottom) {
  SelectionFrame(dc, CRect(left, top, right, bottom));
}

void CFODropColorPaletteControl::DrawMoreButton(CDC* dc, BOOL custom) {
  const CFOSysColorCache& sys = PaletteSysColors();
  dc->FillSolidRect(&m_rcMore, sys.face);
  // m_rcMore serves both as the text box here and as the hit area for the mouse, so drawing
  // affects later clicks. It starts over from the full row each time.
  m_rcMore = m_rcMoreArea;
  const int middle = m_rcMoreArea.left + m_rcMoreArea.Width() / 2;
  if (m_bSplit) m_rcMore.left = middle + 1;
  if (custom) {
    // For a row ending at 198 the swatch box spans 177 to 198 and the colour itself 181 to 194.
    // The text area then ends at 175.
    CRect swatch(m_rcMoreArea.right - 21, m_rcMoreArea.top, m_rcMoreArea.right, m_rcMoreArea.bottom);
    dc->Draw3dRect(&swatch, sys.shadow, kWhite);
    swatch.DeflateRect(4, 4);
    dc->FillSolidRect(&swatch, m_crCurrent);
    dc->Draw3dRect(&swatch, sys.shadow, sys.shadow);
    m_rcMore.right -= 23;
  }
  CFont* old = dc->SelectObject(&m_font);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(kBlack);
  CRect text = m_rcMore;
  text.DeflateRect(2, 2);
  dc->DrawText(m_strMore, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (m_bSplit) {
    CRect left = LineStyleRect();
    left.DeflateRect(2, 2);
    dc->DrawText("设置线条风格...", &left, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The left edge goes back to the row's start so that the hit area covers both halves again.
    // The right edge keeps any shortening made for the swatch.
    m_rcMore.left = m_rcMoreArea.left;
  }
  dc->SelectObject(old);
}

void CFODropColorPaletteControl::Draw(CDC* dc) {
  const CFOSysColorCache& sys = PaletteSysColors();
  CFont* old = dc->SelectObject(&m_font);
  dc->FillSolidRect(&m_rcPosition, sys.face);
  const int l = m_rcPosition.left + m_nMargin, r = m_rcPosition.right - m_nMargin;
  if (m_bPopup) EtchedLine(dc, l, m_rcPosition.top + 10, r);
  DrawBorder(dc, m_rcPosition, m_nBorderStyle);
  for (CFOColorCellObj& cell : m_cells) cell.Draw(dc);
  // The selection is drawn after all the cells, as its black outline overlaps the neighbours and
  // they would paint over it.
  const int selected = SelectedIndex();
  if (selected >= 0) m_cells[selected].DrawSelection(dc);
  if (m_bShowMore) {
    EtchedLine(dc, m_rcSeparator.left, m_rcSeparator.top, m_rcSeparator.right);
    // No marked cell means the current colour is a custom one, so the row shows it as a swatch.
    DrawMoreButton(dc, selected < 0);
    if (m_bLineStylePressed) {
      CRect half = LineStyleRect();
      DrawPressedFrame(dc, half.left, half.top, half.right, half.bottom);
    }
    if (m_bMorePressed) {
      CRect part = m_rcMoreArea;
      // The frame starts one pixel past the left half, at 101 for a row from 2 to 198, just where
      // the button's text area begins.
      if (m_bSplit) part.left = LineStyleRect().right + 1;
      DrawPressedFrame(dc, part.left, part.top, part.right, part.bottom);
    }
  }
  dc->SelectObject(old);
}

// An index of -1 is accepted and ignored, so callers can pass SelectedIndex unchecked.
void CFODropColorPaletteControl::InvalidateCell(int index) {
  if (index < 0 || !m_pParentWnd || !m_pParentWnd->GetSafeHwnd()) return;
  CRect r = m_cells[index].m_rcCell;
  // The selection frame reaches outside the cell, so invalidating the bare cell would leave parts
  // of the old outline behind.
  r.InflateRect(2, 2);
  m_pParentWnd->InvalidateRect(&r, FALSE);
}

void CFODropColorPaletteControl::InvalidateRow() {
  if (m_pParentWnd && m_pParentWnd->GetSafeHwnd()) m_pParentWnd->InvalidateRect(&m_rcMoreArea, FALSE);
}

void CFODropColorPaletteControl::HideHost() {
  // An embedded palette stays visible. A pop-up is only hidden, so its window and control live on.
  if (m_bPopup && m_pParentWnd && m_pParentWnd->GetSafeHwnd()) m_pParentWnd->ShowWindow(SW_HIDE);
}

void CFODropColorPaletteControl::Post(UINT message, COLORREF color) {
  // Posting lets the current input handler finish before the host sees the message and passes it
  // to the owner.
  if (m_pParentWnd && m_pParentWnd->GetSafeHwnd()) m_pParentWnd->PostMessage(message, color, 0);
}

CFOColorCellObj* CFODropColorPaletteControl::HitTestCells(int x, int y) {
  for (int i = 0; i < 48; i++) {
    if (!m_cells[i].HitTest(x, y)) continue;
    // This does more than test: a hit also makes the cell's colour current. The old index has to
    // be read first, since it can no longer be looked up once m_crCurrent changes.
    const int old = SelectedIndex();
    m_crCurrent = m_cells[i].m_crColor;
    InvalidateCell(SelectedIndex());
    InvalidateCell(old);
    return &m_cells[i];
  }
  return nullptr;
}

void CFODropColorPaletteControl::SetCurrentColor(COLORREF color) {
  const int old = SelectedIndex();
  m_crCurrent = color;
  const int now = SelectedIndex();
  // A custom colour has no cell to mark, so the button row with its swatch is repainted instead.
  if (now < 0) {
    InvalidateRow();
  } else {
    InvalidateCell(now);
  }
  InvalidateCell(old);
}

void CFODropColorPaletteControl::OnColorSelected(COLORREF color, LPARAM) {
  // OnButtonUp leaves the line style flag set, so when that button hides a pop-up, the loss of
  // activation that follows is not reported as a chosen colour.
  if (!m_bLineStylePressed) Post(WM_PALETTE_CHOSEN, color);
  InvalidateRow();
  HideHost();
}

void CFODropColorPaletteControl::OnCancel(COLORREF color, LPARAM) {
  Post(WM_PALETTE_CANCELLED, color);
  InvalidateRow();
  HideHost();
}

void CFODropColorPaletteControl::TrackPress(CPoint pt) {
  // This runs on the press and on each move with the button held, so dragging across the grid
  // changes the current colour along the way. Nothing is posted until the release.
  CFOColorCellObj* cell = HitTestCells(pt.x, pt.y);
  m_bMorePressed = m_bLineStylePressed = FALSE;
  if (!cell && m_bShowMore && m_rcMore.PtInRect(pt)) {
    // m_rcMore spans both halves, so the left one is tested first. In a split row from 2 to 198, x
    // = 50 presses the line style half and x = 150 the other.
    if (m_bSplit && LineStyleRect().PtInRect(pt)) {
      m_bLineStylePressed = TRUE;
    } else {
      m_bMorePressed = TRUE;
    }
  }
  InvalidateRow();
}

void CFODropColorPaletteControl::OnButtonUp(CPoint pt) {
  if (m_bMorePressed || m_bLineStylePressed) {
    m_bMorePressed = FALSE;
    InvalidateRow();
  }
  // The place of the release decides, not that of the press. Released outside the grid and the
  // button row, the mouse triggers nothing.
  for (CFOColorCellObj& cell : m_cells)
    if (cell.HitTest(pt.x, pt.y)) {
      OnColorSelected(cell.m_crColor);
      return;
    }
  if (!m_bShowMore) return;
  if (m_bSplit && LineStyleRect().PtInRect(pt)) {
    Post(WM_PALETTE_LINESTYLE, m_crCurrent);
    HideHost();
  } else if (m_rcMore.PtInRect(pt)) {
    Post(WM_PALETTE_MORE, m_crCurrent);
    HideHost();
  }
}

void CFODropColorPaletteControl::OnKeyDown(UINT key) {
  int index = SelectedIndex();
  // With a custom colour the arrow keys start from the first cell, so Right goes to cell 1 and
  // Left selects cell 0.
  if (index < 0) index = 0;
  int row = index / m_nColumns, col = index % m_nColumns;
  const int cells = m_nRows * m_nColumns;
  switch (key) {
    case VK_ESCAPE:
    case VK_CANCEL:
      if (m_bPopup) OnCancel(m_crCurrent);
      return;
    case VK_RETURN:
      if (m_bPopup) OnColorSelected(m_crCurrent);
      return;
    case VK_TAB:
      // The host claims the Tab key for itself, so going back to the previous control has to be
      // done by hand here.
      if (::GetKeyState(VK_SHIFT) < 0) {
        CWnd* parent = m_pParentWnd ? m_pParentWnd->GetParent() : nullptr;
        if (parent) {
          CWnd* prev = parent->GetNextDlgTabItem(m_pParentWnd, TRUE);
          if (prev) prev->SetFocus();
        }
      } else if (m_bShowMore) {
        Post(WM_PALETTE_MORE, m_crCurrent);
        HideHost();
      }
      return;
    case VK_LEFT:
      // Left stops at the first cell, while Right wraps from 47 to 0.
      if (index > 0) index--;
      break;
    case VK_RIGHT:
      index = (index + 1) % cells;
      break;
    case VK_UP:
      // Up and Down wrap within the column: Up from cell 3 goes to 5 * 8 + 3 = 43, and Down from
      // 43 returns to 3.
      index = (row == 0 ? m_nRows - 1 : row - 1) * m_nColumns + col;
      break;
    case VK_DOWN:
      index = (row == m_nRows - 1 ? 0 : row + 1) * m_nColumns + col;
      break;
    default:
      return;
  }
  SetCurrentColor(m_cells[index].m_crColor);
}

// ---- the host window -------------------------------------------------------
IMPLEMENT_DYNAMIC(CFODropColorPaletteWnd, CWnd)

CFODropColorPaletteWnd::~CFODropColorPaletteWnd() {
  // The window goes first because its last messages still reach WindowProc, which uses the
  // control.
  if (m_hWnd) DestroyWindow();
  delete m_pControl;
}

BOOL CFODropColorPaletteWnd::Create(DWORD style, int left, int top, int right, int bottom, CWnd* owner, UINT id,
                                    COLORREF color, BOOL popup) {
  m_pOwner = owner;
  LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), nullptr);
  HWND parent = owner ? owner->GetSafeHwnd() : nullptr;
  if (!CreateEx(0, cls, "CFODropColorPaletteWnd", style, left, top, right - left, bottom - top, parent,
                (style & WS_CHILD) ? HMENU(UINT_PTR(id)) : nullptr))
    return FALSE;
  // The control is made only once the window exists, so the WM_SIZE sent during creation finds
  // none. It therefore gets its first layout from the client size read here.
  delete m_pControl;
  m_pControl = new CFODropColorPaletteControl;
  CRect client;
  GetClientRect(&client);
  m_pControl->Create(this, color, client, popup);
  UpdateWindow();
  return TRUE;
}

void CFODropColorPaletteWnd::SetSplit(BOOL split, BOOL redraw) {
  // Before Create there is no control to hold the setting, so this must be called after it.
  if (!m_pControl) return;
  m_pControl->m_bSplit = split;
  if (redraw && m_hWnd) InvalidateRect(&m_pControl->m_rcMoreArea, FALSE);
}

LRESULT CFODropColorPaletteWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  CFODropColorPaletteControl* c = m_pControl;
  // While the mouse is captured, positions left of or above the window are negative, so the halves
  // are read as signed values.
  const CPoint pt(short(LOWORD(lParam)), short(HIWORD(lParam)));
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      if (c) {
        // The inner block ends the buffer's life before EndPaint gives back the DC it was built
        // on.
        CBufferDC buffer(dc, c->m_rcPosition);
        c->Draw(&buffer);
      }
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Draw fills the whole client area, so erasing first would only add flicker.
      return 1;
    case WM_SIZE:
      if (c) {
        GetClientRect(&c->m_rcPosition);
        c->Layout();
      }
      break;
    case WM_GETDLGCODE:
      // Inside a dialog, the arrow, Tab, Enter and Escape keys would otherwise go to the dialog's
      // own navigation and not reach OnKeyDown.
      return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS;
    case WM_LBUTTONDOWN:
      SetCapture();
      SetFocus();
      if (c) c->TrackPress(pt);
      return 0;
    case WM_MOUSEMOVE:
      if (c && ::GetCapture() == m_hWnd) c->TrackPress(pt);
      return 0;
    case WM_LBUTTONUP:
      if (::GetCapture() == m_hWnd) ::ReleaseCapture();
      if (c) c->OnButtonUp(pt);
      return 0;
    case WM_LBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
      SetFocus();
      return 0;
    case WM_KEYDOWN:
      if (c) c->OnKeyDown(UINT(wParam));
      return 0;
    case WM_SYSCOLORCHANGE:
      PaletteSysColors().Refresh();
      Invalidate(FALSE);
      break;
    case WM_PALETTE_CHOSEN:
    case WM_PALETTE_CANCELLED:
    case WM_PALETTE_MORE:
    case WM_PALETTE_LINESTYLE:
      // The control's messages arrive here with the colour in wParam and go on to the owner
      // unchanged.
      if (m_pOwner && m_pOwner->GetSafeHwnd()) m_pOwner->PostMessage(message, wParam, lParam);
      if (c && c->m_bPopup) ShowWindow(SW_HIDE);
      return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---- the pop-up ------------------------------------------------------------
IMPLEMENT_DYNAMIC(CFOPopupColorPaletteWnd, CFODropColorPaletteWnd)

CPoint CFOPopupColorPaletteWnd::Place(DWORD style, const CRect& anchor, CSize size, const CRect& work) {
  CPoint at;
  // With an anchor from 980 to 1000, a height of 180 and a work area ending at 1040, 1180 is too
  // far down, so the window goes above, at 800.
  at.y = size.cy + anchor.bottom >= work.bottom ? anchor.top - size.cy : anchor.bottom;
  if (style & 1) {
    // An anchor from 1800 to 1850, a width of 200 and a right limit of 1920 give 2000, so the
    // right edges are aligned and x is 1650. Without the flag, the window would go left of the
    // anchor, at 1600.
    at.x = size.cx + anchor.left >= work.right ? anchor.right - size.cx : anchor.left;
  } else {
    at.x = size.cx + anchor.right < work.right ? anchor.right : anchor.left - size.cx;
  }
  return at;
}

BOOL CFOPopupColorPaletteWnd::Create(DWORD style, const RECT* anchor, CWnd* owner, COLORREF color, int cx, int cy) {
  CRect frame(0, 0, cx, cy);
  // Bit 1 only selects the alignment for Place and must not reach Windows as a window style.
  const DWORD windowStyle = (style & ~DWORD(1)) | WS_POPUP;
  ::AdjustWindowRectEx(&frame, windowStyle, FALSE, 0);
  CRect work;
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  const CPoint at = Place(style, CRect(*anchor), frame.Size(), work);
  if (!CFODropColorPaletteWnd::Create(windowStyle, at.x, at.y, at.x + frame.Width(), at.y + frame.Height(), owner, 0,
                                      color, TRUE))
    return FALSE;
  // The keyboard handling depends on the focus, so the pop-up takes it as soon as it is open.
  SetFocus();
  return TRUE;
}

LRESULT CFOPopupColorPaletteWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Activation messages can arrive during creation, before there is a control. Later, clicking
  // elsewhere reports the current colour as chosen and hides the pop-up.
  if (message == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE && m_pControl)
    m_pControl->OnColorSelected(m_pControl->m_crCurrent);
  return CFODropColorPaletteWnd::WindowProc(message, wParam, lParam);
}

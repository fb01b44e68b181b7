#pragma once
// The colour palette: a grid of 48 colours (6 rows of 8) with the current
// colour marked and a button row ("更多颜色..." and, split, "设置线条风格...")
// at the bottom. The control is a plain object that a host window draws and
// feeds; the pop-up host places itself next to an anchor rectangle, hides
// itself after every final action and takes losing the activation as a
// choice. What the user did goes to the owner as a posted message with the
// colour in wParam.
#include <afxwin.h>

constexpr UINT WM_PALETTE_CHOSEN = WM_USER + 220;     // 1244: wParam the chosen colour
constexpr UINT WM_PALETTE_CANCELLED = WM_USER + 221;  // 1245: wParam the current colour
constexpr UINT WM_PALETTE_MORE = WM_USER + 222;       // 1246: "更多颜色..."
constexpr UINT WM_PALETTE_LINESTYLE = WM_USER + 224;  // 1248: "设置线条风格..."

// The two system colours the palette draws with, read at start and again on
// WM_SYSCOLORCHANGE.
struct CFOSysColorCache {
  COLORREF face = 0, shadow = 0;
  void Refresh();
};
CFOSysColorCache& PaletteSysColors();

// The colour of cell i (row i / 8, column i % 8).
COLORREF PaletteColor(int index);

class CFOColorCellObj : public CObject {
  DECLARE_DYNCREATE(CFOColorCellObj)
 public:
  CFOColorCellObj() = default;
  ~CFOColorCellObj() override;
  CRect m_rcCell;
  COLORREF m_crColor = RGB(255, 255, 255);
  CBrush* m_pBrush = nullptr;
  int m_nInset = 1;

  virtual BOOL HitTest(int x, int y) const { return m_rcCell.PtInRect(CPoint(x, y)); }
  virtual void PrepareDC(CDC* dc);
  virtual void Draw(CDC* dc);
  virtual void DrawSelection(CDC* dc);
  virtual void RestoreDC(CDC* dc);
  void SetColor(COLORREF color);
  CBrush* Brush();

 private:
  int m_nSaved = 0;
};

class CFODropColorPaletteControl : public CObject {
  DECLARE_DYNCREATE(CFODropColorPaletteControl)
 public:
  CFODropColorPaletteControl();
  CFOColorCellObj m_cells[48];
  CRect m_rcCells, m_rcPosition, m_rcMore, m_rcMoreArea, m_rcSeparator;
  COLORREF m_crCurrent = 0;
  CWnd* m_pParentWnd = nullptr;
  BOOL m_bPopup = FALSE;
  BOOL m_bMorePressed = FALSE, m_bLineStylePressed = FALSE;
  CString m_strMore;
  int m_nRows = 6, m_nColumns = 8;
  BOOL m_bShowMore = TRUE;
  int m_nMargin = 2;
  int m_nBorderStyle = 2;
  CFont m_font;
  BOOL m_bSplit = TRUE;

  virtual BOOL Create(CWnd* host, COLORREF color, const CRect& rect, BOOL popup);
  virtual void Layout();
  virtual void LayoutCells(int left, int top, int right, int bottom);
  virtual void InitColors();
  virtual void Draw(CDC* dc);
  virtual void Relayout() { Layout(); }
  virtual CFOColorCellObj* HitTestCells(int x, int y);
  virtual void OnColorSelected(COLORREF color, LPARAM lParam = 0);
  virtual void OnCancel(COLORREF color, LPARAM lParam = 0);
  virtual void DrawBorder(CDC* dc, const CRect& rect, int style);
  virtual void DrawMoreButton(CDC* dc, BOOL custom);
  virtual void DrawPressedFrame(CDC* dc, int left, int top, int right, int bottom);

  // The cell marked as current (the last one of the current colour), -1 for none.
  int SelectedIndex() const;
  void SetCurrentColor(COLORREF color);
  // The left half of the button row ("设置线条风格...").
  CRect LineStyleRect() const;
  // What the host hands on.
  void TrackPress(CPoint pt);
  void OnButtonUp(CPoint pt);
  void OnKeyDown(UINT key);

 private:
  void InvalidateCell(int index);
  void InvalidateRow();
  void HideHost();
  void Post(UINT message, COLORREF color);
};

class CFODropColorPaletteWnd : public CWnd {
  DECLARE_DYNAMIC(CFODropColorPaletteWnd)
 public:
  CFODropColorPaletteWnd() = default;
  ~CFODropColorPaletteWnd() override;
  CFODropColorPaletteControl* m_pControl = nullptr;
  CWnd* m_pOwner = nullptr;

  BOOL Create(DWORD style, int left, int top, int right, int bottom, CWnd* owner, UINT id, COLORREF color, BOOL popup);
  void SetSplit(BOOL split, BOOL redraw);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CFOPopupColorPaletteWnd : public CFODropColorPaletteWnd {
  DECLARE_DYNAMIC(CFOPopupColorPaletteWnd)
 public:
  // Style WS_POPUP | WS_VISIBLE, plus 1 to align with the anchor's left
  // edge; the anchor in screen coordinates; the client size.
  BOOL Create(DWORD style, const RECT* anchor, CWnd* owner, COLORREF color, int cx, int cy);
  // Where a window of that outer size goes next to the anchor in the work area.
  static CPoint Place(DWORD style, const CRect& anchor, CSize size, const CRect& work);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

#pragma once
// The small borderless window that follows the cursor while a heading or a
// row of a grid is dragged: it shows the dragged cell as the grid paints
// it. It stays hidden until the drag loop places it, and deletes itself
// once destroyed. In column mode the cursor is held to the grid's width and
// the heading's height until the window goes.
#include <afxwin.h>

class CQVGridCtrl;

class CQELDragWnd : public CWnd {
 public:
  // Registers "QELDragWnd" the first time.
  CQELDragWnd();
  ~CQELDragWnd() override;
  // A hidden popup of the cell rectangle's size (screen coordinates).
  virtual BOOL Create(const RECT& cell, const RECT& bound, CQVGridCtrl* grid, int row, int col, int rowMode,
                      int reserved);
  // The dragged cell, painted by the grid into the client rectangle.
  virtual void OnDraw(CDC* dc);
  static const char* ClassName();

 protected:
  void PostNcDestroy() override;
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  DECLARE_MESSAGE_MAP()

 private:
  CQVGridCtrl* m_pGrid = nullptr;
  int m_nRow = -1;
  int m_nCol = -1;
  int m_nRowMode = 0;
  int m_nReserved = 0;
};

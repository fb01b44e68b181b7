#pragma once
// The order boards' container and the boards' base. `CControlPanel` lays
// equally sized blocks out in as many columns as its width holds, scrolls
// vertically in a 17-pixel bar of its non-client area, marks one block
// selected, swaps two blocks when one is dropped on the other, and lets a
// block dragged out of it float as a topmost window until the button is
// released, when it docks again before the block under its centre. The
// blocks (`CControlWnd`) forward their mouse messages to it. Main thread
// only.
#include <list>

#include <afxwin.h>

#include "client/controls/BaseDialog.h"
#include "client/controls/DrawScrollBar.h"

class CControlWnd;

struct BlockSlot {
  CControlWnd* block = nullptr;
  CRect rect;       // docked: panel client coordinates; floating: screen
  CRect startRect;  // at the last layout or the start of the drag
};

// The base of every order board: the block side of the panel's mouse
// protocol, the board colours, and Enter and Escape doing nothing.
class CControlWnd : public CBaseDialog {
 public:
  CControlWnd(UINT templateId, CWnd* parent);
  ~CControlWnd() override;

  void SetPanelWnd(CWnd* panel) { m_panelWnd = panel; }
  void SetDragBlockRef(CControlWnd** ref) { m_dragBlockRef = ref; }
  void SetSelectedBlockRef(CControlWnd** ref) { m_selectedBlockRef = ref; }
  void SetDraggingFlagRef(bool* ref) { m_draggingRef = ref; }
  void SetSelected(bool selected) { m_selected = selected; }
  bool IsSelected() const { return m_selected; }
  void SetDocked(bool docked) { m_docked = docked; }
  bool IsDocked() const { return m_docked; }
  bool IsPressed() const { return m_pressed; }
  COLORREF GetBoardBkColor() const { return m_bkColor; }

  BOOL OnInitDialog() override;

 protected:
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnRButtonUp(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind);
  DECLARE_MESSAGE_MAP()

  bool m_selected = false;
  bool m_docked = true;
  CWnd* m_panelWnd = nullptr;
  bool m_pressed = false;
  CControlWnd** m_dragBlockRef = nullptr;
  CControlWnd** m_selectedBlockRef = nullptr;
  HBRUSH m_bkBrush = nullptr;
  bool* m_draggingRef = nullptr;
  COLORREF m_bkColor;
  COLORREF m_textColor;
};

class CControlPanel : public CBaseDialog {
 public:
  static constexpr int kScrollBarWidth = 17;
  static constexpr int kScrollStep = 5;

  explicit CControlPanel(CWnd* parent = nullptr);
  // Deletes the blocks still held, floating ones first.
  ~CControlPanel() override;

  void AddBlock(CControlWnd* block);
  void RemoveBlock(CControlWnd* block);
  void ReplaceBlock(CControlWnd* oldBlock, CControlWnd* newBlock);
  void SetBlockSize(int width, int height);
  void SetBlockGaps(int horizontal, int vertical) {
    m_gapX = horizontal;
    m_gapY = vertical;
  }
  void SetLocked(bool locked) { m_locked = locked; }

  int ColumnCount(int width) const;
  void LayoutBlocks(int width);

  // State, for the owner and tests.
  const std::list<BlockSlot>& GetDocked() const { return m_docked; }
  const std::list<BlockSlot>& GetFloating() const { return m_floating; }
  CControlWnd* GetSelectedBlock() const { return m_selected.block; }
  CSize GetContentSize() const { return m_content; }
  int GetScrollY() const { return m_scrollY; }
  int GetColumns() const { return m_columns; }
  bool IsScrollBarShown() const { return m_bar.IsShown() != FALSE; }
  void GetBarInfo(SCROLLINFO& info) const { m_bar.GetScrollInfo(&info); }
  int GetBlockWidth() const { return m_blockWidth; }
  int GetBlockHeight() const { return m_blockHeight; }

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void ApplyColors() override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnRButtonUp(UINT flags, CPoint point);
  afx_msg void OnNcCalcSize(BOOL calcValid, NCCALCSIZE_PARAMS* params);
  DECLARE_MESSAGE_MAP()

 private:
  void Attach(CControlWnd* block);
  void SelectBlock(const BlockSlot& slot);
  void FloatBlock(CControlWnd* block, const CRect& screenRect);
  void DockBlock(const BlockSlot& slot);
  void UpdateScrollBars();
  void PlaceScrollBar();
  void CloseGapOnGrow();
  void OnVScroll(int code, int track);
  void OnWheel(short delta);
  void ScrollContentTo(int offsetY);
  int ClientWidth() const;
  int ClientHeight() const;

  BlockSlot m_drag;
  BlockSlot m_selected;
  std::list<BlockSlot> m_docked;
  std::list<BlockSlot> m_floating;
  int m_blockWidth = 400;
  int m_blockHeight = 160;
  int m_columns = 0;
  int m_marginX = 4;
  int m_marginY = 2;
  int m_gapX = 3;
  int m_gapY = 10;
  bool m_dragging = false;
  CPoint m_dragStart;
  bool m_locked = true;
  CColorScrollBar m_bar;
  int m_scrollX = 0;
  int m_scrollY = 0;
  CSize m_content;
};

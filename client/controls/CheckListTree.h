#pragma once
// MyCheckListBox: a list of check boxes in the scheme colours whose items the
// user reorders by dragging them inside the list (the column-setting and
// operator-permission dialogs). A press held for a moment starts the drag;
// a quick click toggles or selects as in a plain check list box. The drop
// moves the selected item to the row under the cursor, counting from the
// list's top index, so that a scrolled list moves the item the user sees.
// The owner calls RegisterDropTarget once the list is a window.
//
// CMyTreeCtrl: a tree view in the scheme colours whose selected item is drawn
// in the scheme's tree highlight colours and which suspends redrawing while a
// branch expands; it can own the item data of its top-level items.
//
// Both join notification group 58 when their frame is attached, reload
// their colours on message 3146 and leave the group on WM_DESTROY.
#include <functional>

#include <afxcmn.h>
#include <afxwin.h>

#include "client/controls/CustomBorder.h"
#include "client/controls/DragBaseDlg.h"
#include "mfc/ui/checklist.h"

class MyCheckListBox : public CCheckListBox, public CCustomBorder {
 public:
  // The press must last this long before a drag starts.
  static constexpr UINT kDragDelayMs = 250;
  static constexpr UINT_PTR kDragTimer = 1;

  void Attach(HWND hwnd) override;
  void DrawItem(LPDRAWITEMSTRUCT item) override;
  void MeasureItem(LPMEASUREITEMSTRUCT item) override;

  virtual BOOL RegisterDropTarget();
  virtual BOOL OnDropMessage(COleDropInfo* info);
  virtual BOOL OnDropExMessage(COleDropInfo* info);
  virtual BOOL OnDragOverMessage(COleDropInfo* info);

  // Moves one item, with its text, item data and check (an indeterminate
  // check becomes unchecked); the selection is not restored.
  void MoveItem(int from, int to);
  void LoadColors();
  bool IsDragging() const { return m_dragging != FALSE; }

 protected:
  void PreSubclassWindow() override;
  afx_msg LRESULT OnDragOverMsg(WPARAM wParam, LPARAM);
  afx_msg LRESULT OnDropMsg(WPARAM wParam, LPARAM);
  afx_msg LRESULT OnDropExMsg(WPARAM wParam, LPARAM);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnColorSchemeChanged(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  BOOL Drop(COleDropInfo* info);
  void MoveSelectionTo(CPoint point);
  void StartDrag();

  COleDropTargetEx m_dropTarget;
  BOOL m_dragging = FALSE;
  // The button went down and has not come up again.
  bool m_pressArmed = false;
  RECT m_lastItemRect{};
};

class CMyTreeCtrl : public CTreeCtrl, public CCustomBorder {
 public:
  // The tree owns the item data of its top-level items from now on and
  // hands each to the deleter when its window is destroyed (items below
  // them are not visited).
  void SetItemDataDeleter(std::function<void(DWORD_PTR)> deleter) { m_deleter = std::move(deleter); }
  void Attach(HWND hwnd) override;
  void LoadColors();

 protected:
  void PreSubclassWindow() override;
  afx_msg BOOL OnItemExpanding(NMHDR* header, LRESULT* result);
  afx_msg BOOL OnItemExpanded(NMHDR* header, LRESULT* result);
  afx_msg void OnCustomDraw(NMHDR* header, LRESULT* result);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnColorSchemeChanged(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  std::function<void(DWORD_PTR)> m_deleter;
};

#pragma once
// An owner-drawn list box of the settings dialogs whose entries the user
// reorders by dragging. Each entry's item data points to a record whose
// second field is its text (DragListRecord). The mode says what the
// dialog around it does: 1 a column chooser (a double-click moves the
// entry to the other list), 2 a list whose selection change first lets the
// dialog keep the edits of the entry selected before, 3 the field list of
// the common indicator settings (an icon before each entry, a double-click
// moves the entry). The dialog is told through a DragListOwner.
// Main thread only.
#include <afxwin.h>
#include <mfc/ui/checklist.h>

// The start of the record an entry's item data points to.
struct DragListRecord {
  int value;
  const char* text;
};

class DragListOwner {
 public:
  virtual ~DragListOwner() = default;
  // Mode 2: the entry selected before a press on another one.
  virtual void KeepEditsOf(int previousIndex) {}
  // Modes 1 and 3: a double-click asks to move the selected entry.
  virtual void MoveSelectedToOtherList(CListBox* list) {}
};

class CQVDragListBox : public CDragListBox {
  DECLARE_DYNAMIC(CQVDragListBox)
 public:
  CQVDragListBox() = default;

  void CancelDrag(CPoint pt) override;
  // Moves the source entry before the entry under the point (its data with
  // it); nothing when either is -1 or it would not move.
  void Dropped(int nSrcIndex, CPoint pt) override;
  void DrawItem(LPDRAWITEMSTRUCT draw) override;
  void MeasureItem(LPMEASUREITEMSTRUCT measure) override;

  void SetOwner(DragListOwner* owner) { m_pOwner = owner; }

  int m_nListMode = 1;

  // The frame colour of a selected entry (BGR).
  static constexpr COLORREF SelectionFrame = 0xFA7D00;

 protected:
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  DragListOwner* m_pOwner = nullptr;
};

// The common controls' list-box hit test, looked up by name on first use
// and kept (the layer's own when the library is not there).
int DragListItemFromPt(HWND list, POINT screenPoint, BOOL autoScroll);

#pragma once
// List boxes of the framework beyond CListBox: CCheckListBox, an owner-drawn
// list with a check box before each item, and CDragListBox, whose items the
// user reorders by dragging.
#include "mfc/ui/wnd.h"
#include "commctrl.h"

#include <vector>

// WM_COMMAND code a check list box sends its parent when the user changed a
// check box.
#define CLBN_CHKCHANGE 40

class CCheckListBox : public CListBox {
  DECLARE_DYNAMIC(CCheckListBox)
 public:
  CCheckListBox() = default;
  ~CCheckListBox() override;
  // The style must be owner-drawn; LBS_OWNERDRAWFIXED | LBS_HASSTRINGS is
  // added when neither owner-draw style is given.
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  // BS_CHECKBOX, BS_AUTOCHECKBOX, BS_AUTO3STATE or BS_3STATE.
  void SetCheckStyle(UINT nStyle);
  UINT GetCheckStyle() const { return m_nStyle; }
  void SetCheck(int nIndex, int nCheck);
  int GetCheck(int nIndex) const;
  void Enable(int nIndex, BOOL bEnabled = TRUE);
  BOOL IsEnabled(int nIndex) const;
  virtual CRect OnGetCheckPosition(CRect rectItem, CRect rectCheckBox);
  UINT CalcMinimumItemHeight();

  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void PreSubclassWindow() override;

  enum { kBoxSize = 13, kBoxArea = 15 };  // the check box and the room it takes

 protected:
  // What the list box keeps as an item's data: the check state, whether
  // it may change, and the caller's own data.
  struct CheckData {
    int check = 0;
    BOOL enabled = TRUE;
    DWORD_PTR data = 0;
  };
  CheckData* dataOf(int nIndex) const;
  CheckData* ensureData(int nIndex);
  void freeAll();
  void PreDrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  void InvalidateCheck(int nIndex);
  // Moves the item's check on by one for the automatic styles; false for
  // the others, whose checks the program sets.
  bool autoToggle(int nIndex);
  void notifyParent();
  int CheckFromPoint(CPoint point, BOOL& bInCheck);
  UINT m_nStyle = BS_CHECKBOX;
  std::vector<CheckData*> m_owned;  // every wrapper handed to the list

  // with the automatic styles a press or double-click on a check box, or
  // the space bar, moves the check on and tells the parent (after the
  // list's own handling has selected the item)
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  DECLARE_MESSAGE_MAP()
};

class CDragListBox : public CListBox {
  DECLARE_DYNAMIC(CDragListBox)
 public:
  CDragListBox() = default;
  ~CDragListBox() override;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // The item under a screen point, or -1.
  int ItemFromPt(CPoint pt, BOOL bAutoScroll = TRUE) const;

  virtual void DrawInsert(int nItem);
  virtual BOOL BeginDrag(CPoint pt);
  virtual UINT Dragging(CPoint pt);
  virtual void CancelDrag(CPoint pt);
  virtual void Dropped(int nSrcIndex, CPoint pt);

  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void PreSubclassWindow() override;

  int m_nLast = -1;  // the item the insert mark is at, -1 when none

 protected:
  // Inverts the two-pixel insert mark above item nIndex.
  void DrawSingle(int nIndex);
};

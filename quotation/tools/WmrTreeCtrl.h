#pragma once
// CWmrTreeCtrl: a tree view with check boxes in which checking or
// clearing an item (a click on its box, or Space on the caret item) gives
// the same state to every item below it. Parents are not changed. The
// data download window's tree of markets and instruments. Main thread
// only.
#include <afxcmn.h>

class CWmrTreeCtrl : public CTreeCtrl {
 public:
  CWmrTreeCtrl() = default;
  ~CWmrTreeCtrl() override = default;

  // Sets the item's state and, with `subtree`, that of all items below it;
  // the result of setting the item's own state.
  BOOL SetCheckTree(HTREEITEM item, BOOL check, BOOL subtree);
  // The hit-test flags of the last left-button press.
  UINT LastHitFlags() const { return m_hitFlags; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void CheckChildren(HTREEITEM item, BOOL check);
  UINT m_hitFlags = 0;
};

/*
 * Toggles an item's check box together with its whole subtree, for mouse and keyboard alike.
 * WindowProc acts at the press, before the base class gets the message, and stores the hit flags.
 * OnChildNotify reads those flags when the click notification follows and, for a box, answers 1 so
 * that the tree does not toggle it again.
 */
#include "quotation/tools/WmrTreeCtrl.h"

BOOL CWmrTreeCtrl::SetCheckTree(HTREEITEM item, BOOL check, BOOL subtree) {
  if (!item) return FALSE;
  const BOOL result = SetCheck(item, check);
  if (subtree) CheckChildren(item, check);
  return result;
}

void CWmrTreeCtrl::CheckChildren(HTREEITEM item, BOOL check) {
  for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child)) {
    SetCheck(child, check);
    CheckChildren(child, check);
  }
}

LRESULT CWmrTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN) {
    const CPoint point(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    UINT flags = 0;
    HTREEITEM item = HitTest(point, &flags);
    // Stored for presses off the boxes too, since the next NM_CLICK is judged by these flags.
    m_hitFlags = flags;
    if (item && (flags & TVHT_ONITEMSTATEICON)) {
      SelectItem(item);
      SetCheckTree(item, !GetCheck(item), TRUE);
    }
  } else if (message == WM_KEYDOWN && wParam == VK_SPACE) {
    // the caret item and its subtree; the tree does not toggle it again
    if (HTREEITEM caret = GetSelectedItem()) SetCheckTree(caret, !GetCheck(caret), TRUE);
    return 0;
  }
  return CTreeCtrl::WindowProc(message, wParam, lParam);
}

BOOL CWmrTreeCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_NOTIFY && lParam) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header->code == NM_CLICK) {
      // a click on a box was handled at the press
      if (result) *result = (m_hitFlags & TVHT_ONITEMSTATEICON) ? 1 : 0;
      // TRUE ends the reflection here, so the parent's handlers do not get this notification.
      return TRUE;
    }
    if (header->code == TVN_KEYDOWN) {
      if (result) *result = 0;
      return TRUE;
    }
  }
  return CTreeCtrl::OnChildNotify(message, wParam, lParam, result);
}

/*
 * Tells whether a split part holds a live MFC window or a child node.
 */
#include <afxwin.h>

#include "client/foundation/SplitNode.h"

bool SplitNode::PartHasContent(int side) const {
  CWnd* pane = side == 1 ? firstPane : secondPane;
  SplitNode* child = side == 1 ? firstChild : secondChild;
  return (pane != nullptr && pane->GetSafeHwnd() != nullptr) || child != nullptr;
}

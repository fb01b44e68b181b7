/*
 * Keeps the links and the geometry of one split node. For a drop, MakeRoom has to run before
 * SetPaneByDockCode, which overwrites the addressed slot. The geometry methods shift rectangle
 * edges by a delta and treat every orientation other than 1 as one above the other. Panes are
 * never deleted here, and a child node only by RemoveChild on request.
 */
#include "client/foundation/SplitNode.h"

#include <utility>

int SplitNode::SideOfDockCode(int code) {
  if (code == 3 || code == 5) return 1;
  if (code == 4 || code == 6) return 2;
  return 0;
}

int SplitNode::OrientationOfDockCode(int code) {
  if (code == 3 || code == 4) return 1;
  if (code == 5 || code == 6) return 2;
  return 0;
}

int SplitNode::SetOrientationFromDockCode(int code) {
  const int o = OrientationOfDockCode(code);
  // splitPos is a width in one orientation and a height in the other, so it is dropped on a
  // change: 300 under orientation 1 becomes 0 after code 5. An unset orientation keeps it, and an
  // unknown code sets the orientation to 0.
  if (orientation != 0 && orientation != o) splitPos = 0;
  orientation = o;
  return orientation;
}

void SplitNode::ResetSplitPos() { splitPos = 0; }

// Only the contents change places; rectangles, minimum sizes and splitPos stay with their side.
void SplitNode::SwapParts() {
  std::swap(firstPane, secondPane);
  std::swap(firstChild, secondChild);
}

void SplitNode::SetPaneByDockCode(CWnd* pane, int code) {
  if (code == 3 || code == 5) firstPane = pane;
  else secondPane = pane;
}

// Copies the addressed part's content to the opposite part. The source slot is not cleared, and a
// pane takes precedence over a child.
void SplitNode::MakeRoom(int code) {
  if (code == 3 || code == 5) {
    if (firstPane != nullptr) secondPane = firstPane;
    else secondChild = firstChild;
  } else if (code == 4 || code == 6) {
    if (secondPane != nullptr) firstPane = secondPane;
    else firstChild = secondChild;
  }
}

void SplitNode::ReplacePane(CWnd* oldPane, CWnd* newPane) {
  if (firstPane == oldPane) firstPane = newPane;
  else if (secondPane == oldPane) secondPane = newPane;
}

int SplitNode::RemovePane(CWnd* pane) {
  // Without this check a null pane would match an empty slot and be reported as removed.
  if (pane == nullptr) return 0;
  if (firstPane == pane) {
    firstPane = nullptr;
    return 1;
  }
  if (secondPane == pane) {
    secondPane = nullptr;
    return 2;
  }
  return 0;
}

void SplitNode::RemoveChild(SplitNode* node, bool destroy) {
  if (node == nullptr) return;
  if (firstChild == node) firstChild = nullptr;
  else if (secondChild == node) secondChild = nullptr;
  else return;
  // Reached only if the node was held here. SplitNode has no destructor, so nodes below the
  // deleted one are not freed with it.
  if (destroy) delete node;
}

// The return value tells the caller which type to cast content to; content may be null when only
// the kind matters.
int SplitNode::GetPart(int side, void** content) const {
  CWnd* pane = side == 1 ? firstPane : secondPane;
  SplitNode* child = side == 1 ? firstChild : secondChild;
  if (pane != nullptr) {
    if (content) *content = pane;
    return 1;
  }
  if (child != nullptr) {
    if (content) *content = child;
    return 2;
  }
  if (content) *content = nullptr;
  return 0;
}

int SplitNode::CountUsedParts() const {
  int n = 0;
  if (firstPane != nullptr || firstChild != nullptr) ++n;
  if (secondPane != nullptr || secondChild != nullptr) ++n;
  return n;
}

// Counts slots, not parts: a part with both a pane and a child adds 2 here but 1 in
// CountUsedParts.
int SplitNode::CountFilledSlots() const {
  return (firstPane != nullptr) + (secondPane != nullptr) + (firstChild != nullptr) + (secondChild != nullptr);
}

int SplitNode::GetMinSize(int which) const {
  if (orientation == 1) {
    if (which == 1) return minFirstWidth;
    if (which == 2) return minSecondWidth;
    return minFirstWidth + minSecondWidth;
  }
  if (which == 1) return minFirstHeight;
  if (which == 2) return minSecondHeight;
  return minFirstHeight + minSecondHeight;
}

int SplitNode::GetExtent(int which) const {
  const RECT& r = which == 0 ? whole : (which == 1 ? first : second);
  if (orientation == 1) return r.right - r.left;
  return r.bottom - r.top;
}

void SplitNode::SyncSplitPos() { splitPos = orientation == 1 ? first.right - first.left : first.bottom - first.top; }

void SplitNode::MoveBar(int delta) {
  if (orientation == 1) {
    bar.left += delta;
    bar.right += delta;
    first.right = bar.left;
    second.left = bar.right;
  } else {
    bar.top += delta;
    bar.bottom += delta;
    first.bottom = bar.top;
    second.top = bar.bottom;
  }
  SyncSplitPos();
}

// The first part keeps its size, so splitPos stays valid.
void SplitNode::GrowAtEnd(int delta) {
  if (orientation == 1) {
    whole.right += delta;
    second.right += delta;
  } else {
    whole.bottom += delta;
    second.bottom += delta;
  }
}

// Here a negative delta enlarges the node, the opposite of GrowAtEnd.
void SplitNode::GrowAtStart(int delta) {
  if (orientation == 1) {
    whole.left += delta;
    first.left += delta;
  } else {
    whole.top += delta;
    first.top += delta;
  }
}

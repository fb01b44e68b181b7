/*
 * Repositions child windows after a resize in three independent ways. The first records, when a
 * window is added, the signed distance of its edges from the parent's client area or from other
 * windows, and later places an edge at its reference minus that distance. The second measures a
 * row or column of windows once and lays them end to end from the recorded gaps and proportions.
 * The third moves, enables or shows a set of windows together. Both layouts pass over windows that
 * have been destroyed and apply their moves as one batch.
 */
#include "client/controls/ChildMove.h"

#include <cctype>
#include <cstdarg>
#include <string>

#include "client/controls/LayoutMgr.h"

namespace TOOL {

CChildMove::~CChildMove() {
  for (Entry* entry : m_entries) delete entry;
}

int CChildMove::EdgeOf(char letter) {
  // The cast matters because toupper is undefined for a negative char.
  switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'L':
      return kLeft;
    case 'T':
      return kTop;
    case 'R':
      return kRight;
    case 'B':
      return kBottom;
    default:
      return -1;
  }
}

int CChildMove::EdgeValue(const RECT& rect, int edge) {
  switch (edge) {
    case kLeft:
      return rect.left;
    case kTop:
      return rect.top;
    case kRight:
      return rect.right;
    default:
      return rect.bottom;
  }
}

// The parent as reference means its own client area, which starts at 0,0 and so is in the same
// coordinates as the children's rectangles.
RECT CChildMove::ReferenceRect(HWND reference, HWND parent) {
  if (reference == parent) {
    RECT client{0, 0, 0, 0};
    ::GetClientRect(parent, &client);
    return client;
  }
  return RectInParent(reference);
}

void CChildMove::AddWindow(HWND window, int mode, const char* anchors, ...) {
  // Without SetParent, the parent of the first window added serves all later entries too.
  if (!m_parent) m_parent = ::GetParent(window);
  auto* entry = new Entry;
  entry->mode = mode;
  entry->window = window;
  const RECT r = RectInParent(window);
  RECT c{0, 0, 0, 0};
  ::GetClientRect(m_parent, &c);
  // Distances are parent edge minus window edge: in a client 400 wide, a right edge at 390 stores
  // 10, a left edge at 10 stores -10. Modes may be combined, each filling the slots of its own two
  // edges.
  if (mode & kMoveKeepLeftTop) {
    entry->distances[kLeft] = c.left - r.left;
    entry->distances[kTop] = c.top - r.top;
  }
  if (mode & kMoveKeepLeftBottom) {
    entry->distances[kLeft] = c.left - r.left;
    entry->distances[kBottom] = c.bottom - r.bottom;
  }
  if (mode & kMoveKeepRightTop) {
    entry->distances[kRight] = c.right - r.right;
    entry->distances[kTop] = c.top - r.top;
  }
  if (mode & kMoveKeepRightBottom) {
    entry->distances[kRight] = c.right - r.right;
    entry->distances[kBottom] = c.bottom - r.bottom;
  }
  if (anchors) {
    va_list args;
    va_start(args, anchors);
    std::string text(anchors);
    size_t start = 0;
    // Outer bars are optional: "|LR|TB|" is read as the tokens LR and TB.
    if (!text.empty() && text.front() == '|') start = 1;
    if (!text.empty() && text.back() == '|') text.pop_back();
    while (start <= text.size()) {
      size_t end = text.find('|', start);
      if (end == std::string::npos) end = text.size();
      const std::string token = text.substr(start, end - start);
      start = end + 1;
      // A handle is consumed for each token, even an empty or unknown one, so that later tokens
      // stay paired with their own windows. A null handle ends the list.
      HWND reference = va_arg(args, HWND);
      if (!reference) break;
      const int edge = token.empty() ? -1 : EdgeOf(token[0]);
      const int referenceEdge = token.size() < 2 ? -1 : EdgeOf(token[1]);
      if (edge < 0 || referenceEdge < 0) continue;
      entry->references[edge] = reference;
      entry->referenceEdges[edge] = referenceEdge;
      const bool bothHorizontal =
          (edge == kLeft || edge == kRight) && (referenceEdge == kLeft || referenceEdge == kRight);
      const bool bothVertical =
          (edge == kTop || edge == kBottom) && (referenceEdge == kTop || referenceEdge == kBottom);
      if (bothHorizontal || bothVertical)
        entry->distances[edge] = EdgeValue(ReferenceRect(reference, m_parent), referenceEdge) - EdgeValue(r, edge);
      else entry->referenceEdges[edge] = -1;  // the reference is kept, the edge never follows it
    }
    va_end(args);
  }
  for (Entry*& existing : m_entries) {
    if (existing->window == window) {
      delete existing;
      existing = entry;
      return;
    }
  }
  m_entries.push_back(entry);
}

// Works out every new rectangle before moving anything, so references are read where they stand
// before the batch. The client size is read from the parent, not from the arguments.
void CChildMove::Relayout(int /*clientWidth*/, int /*clientHeight*/) {
  struct Move {
    HWND window;
    RECT rect;
  };
  std::vector<Move> moves;
  RECT c{0, 0, 0, 0};
  ::GetClientRect(m_parent, &c);
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    Entry* entry = *it;
    if (!::IsWindow(entry->window)) {
      delete entry;
      it = m_entries.erase(it);
      continue;
    }
    ++it;
    const RECT r = RectInParent(entry->window);
    const int* d = entry->distances;
    LONG edges[kEdges] = {r.left, r.top, r.right, r.bottom};
    for (int e = 0; e < kEdges; ++e) {
      HWND reference = entry->references[e];
      // An edge whose reference is gone stays at its current position.
      if (reference && ::IsWindow(reference) && entry->referenceEdges[e] >= 0)
        edges[e] = EdgeValue(ReferenceRect(reference, m_parent), entry->referenceEdges[e]) - d[e];
    }
    // Marks the edges no mode has placed yet, so that combined modes stretch the window. With
    // left-top and right-bottom together, a window from 10 to 390 in a client 400 wide runs from
    // 10 to 490 at 500. With right-bottom alone the left edge is still free and is set from the
    // width, so the window moves without changing size. Modes overwrite what a reference gave; a
    // reference decides only the edges that no mode writes.
    bool freeEdge[kEdges] = {true, true, true, true};
    const int width = r.right - r.left, height = r.bottom - r.top;
    const int mode = entry->mode;
    if (mode & kMoveKeepLeftTop) {
      edges[kLeft] = c.left - d[kLeft];
      edges[kTop] = c.top - d[kTop];
      freeEdge[kLeft] = freeEdge[kTop] = false;
    }
    if (mode & kMoveKeepLeftBottom) {
      if (freeEdge[kLeft]) edges[kLeft] = c.left - d[kLeft];
      edges[kBottom] = c.bottom - d[kBottom];
      if (freeEdge[kTop]) edges[kTop] = edges[kBottom] - height;
      freeEdge[kLeft] = freeEdge[kTop] = freeEdge[kBottom] = false;
    }
    if (mode & kMoveKeepRightTop) {
      edges[kRight] = c.right - d[kRight];
      if (freeEdge[kTop]) edges[kTop] = c.top - d[kTop];
      if (freeEdge[kLeft]) edges[kLeft] = edges[kRight] - width;
      freeEdge[kLeft] = freeEdge[kTop] = freeEdge[kRight] = false;
    }
    if (mode & kMoveKeepRightBottom) {
      if (freeEdge[kRight]) edges[kRight] = c.right - d[kRight];
      if (freeEdge[kBottom]) edges[kBottom] = c.bottom - d[kBottom];
      if (freeEdge[kLeft]) edges[kLeft] = edges[kRight] - width;
      if (freeEdge[kTop]) edges[kTop] = edges[kBottom] - height;
    }
    const RECT result{edges[kLeft], edges[kTop], edges[kRight], edges[kBottom]};
    // Windows already in place are left out of the batch.
    if (!::EqualRect(&result, &r)) moves.push_back(Move{entry->window, result});
  }
  HDWP defer = ::BeginDeferWindowPos(int(moves.size()));
  // Each call may return a different handle for the batch, so the latest one must be passed on.
  for (const Move& m : moves)
    defer = ::DeferWindowPos(defer, m.window, nullptr, m.rect.left, m.rect.top, m.rect.right - m.rect.left,
                             m.rect.bottom - m.rect.top, SWP_NOZORDER);
  ::EndDeferWindowPos(defer);
}

}  // namespace TOOL

// Measures the windows as they stand; they must be given in order along the axis, since each gap
// is taken from the end of the one before. Any direction but kHorizontal means a column.
void CRatioLayout::Init(HWND parent, int direction, int count, ...) {
  Clear();
  m_parent = parent;
  m_direction = direction;
  va_list args;
  va_start(args, count);
  int total = 0, previousTrailing = 0;
  for (int i = 0; i < count; ++i) {
    HWND window = va_arg(args, HWND);
    if (!window) break;
    const RECT r = RectInParent(window);
    const int leading = Horizontal() ? r.left : r.top;
    const int trailing = Horizontal() ? r.right : r.bottom;
    m_items.push_back(Item{r, window, m_items.empty() ? leading : leading - previousTrailing, 0.0f});
    total += trailing - leading;
    previousTrailing = trailing;
  }
  va_end(args);
  RECT client{0, 0, 0, 0};
  ::GetClientRect(parent, &client);
  // Everything that is not window length, that is the gaps and both margins, stays constant.
  // Windows at 10-30 and 40-100 in a client of 110 give a total of 80, a fixed length of 30 and
  // shares of 0.25 and 0.75.
  m_fixedLength = (Horizontal() ? client.right : client.bottom) - total;
  // Windows of no length at all share nothing: each keeps its size.
  for (Item& item : m_items) {
    const int length = Horizontal() ? item.rect.right - item.rect.left : item.rect.bottom - item.rect.top;
    item.share = total > 0 ? float(length) / float(total) : 0.0f;
  }
}

void CRatioLayout::Relayout(int clientWidth, int clientHeight) {
  if (m_items.empty()) return;
  // Continuing the example in Init, a client of 190 leaves 160 to share: the windows become 10-50
  // and 60-180, and the margin of 10 at the end is kept.
  const int available = (Horizontal() ? clientWidth : clientHeight) - m_fixedLength;
  HDWP defer = ::BeginDeferWindowPos(int(m_items.size()));
  int previousTrailing = 0;
  bool first = true;
  for (Item& item : m_items) {
    // A destroyed window takes its gap and share with it: the next one follows the last live
    // window, and the others do not grow.
    if (!::IsWindow(item.window)) continue;
    // Refreshed for the other axis, whose position and size are kept as they are now.
    item.rect = RectInParent(item.window);
    const int leading = first ? item.gap : previousTrailing + item.gap;
    const int trailing = int(float(leading) + float(available) * item.share);
    first = false;
    previousTrailing = trailing;
    RECT r = item.rect;
    if (Horizontal()) {
      r.left = leading;
      r.right = trailing;
    } else {
      r.top = leading;
      r.bottom = trailing;
    }
    defer =
        ::DeferWindowPos(defer, item.window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER);
  }
  ::EndDeferWindowPos(defer);
}

void CWndGroup::Add(HWND window) {
  const RECT r = RectInParent(window);
  // The first window sets the bounding rectangle; later ones extend it.
  if (m_windows.empty()) m_rect = r;
  else ::UnionRect(&m_rect, &m_rect, &r);
  m_windows.push_back(window);
}

int CWndGroup::CollectInside(HWND frame) {
  RECT frameRect;
  ::GetWindowRect(frame, &frameRect);
  int added = 0;
  HWND parent = ::GetParent(frame);
  for (HWND sibling = ::GetWindow(parent, GW_CHILD); sibling; sibling = ::GetWindow(sibling, GW_HWNDNEXT)) {
    if (sibling == frame) continue;
    RECT r, overlap;
    ::GetWindowRect(sibling, &r);
    // Compared in screen coordinates. Rectangles that merely touch do not overlap, so a sibling
    // ending at 100 is not taken by a frame starting there.
    if (::IntersectRect(&overlap, &r, &frameRect)) {
      Add(sibling);
      ++added;
    }
  }
  return added;
}

void CWndGroup::Move(const POINT* delta) {
  if (!delta || (delta->x == 0 && delta->y == 0)) return;
  HDWP defer = ::BeginDeferWindowPos(int(m_windows.size()));
  for (HWND window : m_windows) {
    // Only direct children of the parent given to SetParent are moved, because the new position is
    // in that parent's coordinates. The group's rectangle shifts by the delta in either case.
    if (::GetParent(window) != m_parent) continue;
    const RECT r = RectInParent(window);
    defer =
        ::DeferWindowPos(defer, window, nullptr, r.left + delta->x, r.top + delta->y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  ::EndDeferWindowPos(defer);
  ::OffsetRect(&m_rect, delta->x, delta->y);
}

void CWndGroup::Enable(bool enable) {
  for (HWND window : m_windows)
    if (::GetParent(window) == m_parent) ::EnableWindow(window, enable);
}

void CWndGroup::Show(int command) {
  for (HWND window : m_windows)
    if (::GetParent(window) == m_parent) ::ShowWindow(window, command);
}

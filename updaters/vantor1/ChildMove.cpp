// The dialog layout helper of Vantor1.
#include "ChildMove.h"

#include <cctype>

namespace {
// Keeps child windows in place while their parent changes size. AddWindow measures each child
// against the parent's client area and its linked windows at the moment of the call, so it must
// run while the layout is as wanted. Relayout later applies those stored distances to the current
// rectangles and moves the changed windows in one batch. Edges are handled as numbers in RECT
// order, and all rectangles are in the parent's client coordinates.
int EdgeIndex(char c) {
  switch (toupper((unsigned char)c)) {
    case 'L':
      return 0;
    case 'T':
      return 1;
    case 'R':
      return 2;
    case 'B':
      return 3;
    default:
      return -1;
  }
}

int& Edge(RECT& r, int index) {
  switch (index) {
    case 0:
      return r.left;
    case 1:
      return r.top;
    case 2:
      return r.right;
    default:
      return r.bottom;
  }
}

bool Horizontal(int edge) { return edge == 0 || edge == 2; }
}  // namespace

RECT CChildMove::ChildRect(HWND window) const {
  RECT r = {};
  GetWindowRect(window, &r);
  // A null source window means screen coordinates; the RECT is passed as two points, its top left
  // and bottom right corners.
  MapWindowPoints(nullptr, m_parent, (LPPOINT)&r, 2);
  return r;
}

RECT CChildMove::ReferenceRect(HWND window) const {
  RECT r = {};
  if (window == m_parent) GetClientRect(m_parent, &r);
  else r = ChildRect(window);
  return r;
}

void CChildMove::AddWindow(HWND child, int mode, const char* edges, const std::vector<HWND>& references) {
  if (!child || !IsWindow(child)) return;
  if (!m_parent) m_parent = GetParent(child);
  Entry entry{child, mode, {0, 0, 0, 0}, {}};
  RECT client = {};
  GetClientRect(m_parent, &client);
  RECT r = ChildRect(child);
  // All four distances count inwards: a child ending at 390 in a client area 400 wide has 10 on
  // the right.
  entry.distance[0] = r.left - client.left;
  entry.distance[1] = r.top - client.top;
  entry.distance[2] = client.right - r.right;
  entry.distance[3] = client.bottom - r.bottom;
  std::string spec = edges ? edges : "";
  size_t item = 0, start = 0;
  while (start < spec.size()) {
    size_t end = spec.find('|', start);
    if (end == std::string::npos) end = spec.size();
    std::string pair = spec.substr(start, end - start);
    start = end + 1;
    HWND reference = item < references.size() ? references[item] : m_parent;
    // Counted before the item is checked, so that a malformed item still uses up its reference and
    // the later pairs keep theirs.
    ++item;
    if (pair.size() != 2) continue;
    int childEdge = EdgeIndex(pair[0]), referenceEdge = EdgeIndex(pair[1]);
    // Left and right link only to left or right, top and bottom to top or bottom.
    if (childEdge < 0 || referenceEdge < 0 || Horizontal(childEdge) != Horizontal(referenceEdge) || !reference)
      continue;
    RECT ref = ReferenceRect(reference);
    // Signed, child minus reference: a left edge at 110 linked to a right edge at 100 stores 10,
    // which Relayout adds to the reference's new edge.
    entry.links.push_back({childEdge, reference, referenceEdge, Edge(r, childEdge) - Edge(ref, referenceEdge)});
  }
  for (Entry& e : m_entries)
    if (e.window == child) {
      e = entry;
      return;
    }
  m_entries.push_back(entry);
}

void CChildMove::Relayout() {
  if (!m_parent || !IsWindow(m_parent)) return;
  RECT client = {};
  GetClientRect(m_parent, &client);
  struct Move {
    HWND window;
    RECT rect;
  };
  std::vector<Move> moves;
  // The index advances only past live windows, since erasing a dead one moves the next entry into
  // its slot.
  for (size_t i = 0; i < m_entries.size();) {
    Entry& e = m_entries[i];
    if (!IsWindow(e.window)) {
      m_entries.erase(m_entries.begin() + (long)i);
      continue;
    }
    ++i;
    RECT old = ChildRect(e.window);
    RECT r = old;
    int width = old.right - old.left, height = old.bottom - old.top;
    bool linked[4] = {false, false, false, false};
    for (const Link& link : e.links) {
      if (!IsWindow(link.reference)) continue;
      RECT ref = ReferenceRect(link.reference);
      Edge(r, link.childEdge) = Edge(ref, link.referenceEdge) + link.distance;
      linked[link.childEdge] = true;
    }
    // Each bit holds one horizontal and one vertical edge. Mode 8 holds right and bottom, so the
    // child moves at its old size; mode 15 holds all four, so it stretches.
    bool keepLeft = e.mode & (kLeftTop | kLeftBottom), keepRight = e.mode & (kRightTop | kRightBottom);
    bool keepTop = e.mode & (kLeftTop | kRightTop), keepBottom = e.mode & (kLeftBottom | kRightBottom);
    // One linked edge of an axis that the mode leaves alone: the other edge
    // follows, so that the size stays.
    if (!keepLeft && !keepRight) {
      if (linked[0] && !linked[2]) r.right = r.left + width;
      if (linked[2] && !linked[0]) r.left = r.right - width;
    }
    if (!keepTop && !keepBottom) {
      if (linked[1] && !linked[3]) r.bottom = r.top + height;
      if (linked[3] && !linked[1]) r.top = r.bottom - height;
    }
    // The mode comes after the links and overrides them on its edges. With mode 8, a right
    // distance of 10 and a width of 80, a client area 500 wide puts the child at 410 to 490.
    if (keepLeft) r.left = client.left + e.distance[0];
    if (keepRight) r.right = client.right - e.distance[2];
    if (keepLeft && !keepRight) r.right = r.left + width;
    if (keepRight && !keepLeft) r.left = r.right - width;
    if (keepTop) r.top = client.top + e.distance[1];
    if (keepBottom) r.bottom = client.bottom - e.distance[3];
    if (keepTop && !keepBottom) r.bottom = r.top + height;
    if (keepBottom && !keepTop) r.top = r.bottom - height;
    if (!EqualRect(&r, &old)) moves.push_back({e.window, r});
  }
  if (moves.empty()) return;
  HDWP batch = BeginDeferWindowPos((int)moves.size());
  for (const Move& m : moves)
    if (batch)
      batch = DeferWindowPos(batch, m.window, nullptr, m.rect.left, m.rect.top, m.rect.right - m.rect.left,
                             m.rect.bottom - m.rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
  if (batch) EndDeferWindowPos(batch);
}

/*
 * Divides the control's area among panes by a binary tree of nodes, whose two sides hold a pane or
 * a further node with a draggable bar between them. Minimum sizes are gathered from the leaves
 * upward, rectangles are handed down from the root, and then the pane windows are moved to them.
 * Resizing, relayout and dragging all end in that same layout step. The control owns the nodes;
 * the bar positions are saved when the window is destroyed and read back when a node is added
 * without a position.
 */
#include "client/controls/Splitter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "client/controls/SchemeLink.h"
#include "client/foundation/AppContext.h"

namespace {
const char* const kProfileSection = "splt";
const char* const kProfileEntry = "SplitterInfo";
constexpr int kStateNoWindow = 0;
constexpr int kStateMinimised = 1;
constexpr int kStateNormal = 2;
constexpr int kStateMaximised = 3;
// A resize by the same amount in both directions with a height change of
// exactly this much is the frame toggling its caption, not a real resize.
constexpr int kIgnoredCaptionToggle = 6;

// Whether the first WM_SIZE of the process that reached a tree was seen.
bool g_firstSizeSeen = false;

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }
// Nodes with only one side in use have a bar of zero thickness, which this test keeps from being
// painted.
bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
// The right and bottom edges are outside, so a bar of zero thickness can never be hit.
bool Contains(const RECT& r, CPoint p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// A parent comes before its children and the first side before the second. Painting, hit testing
// and saving all use this order.
void CollectPreOrder(SplitNode* node, std::vector<SplitNode*>& out) {
  if (!node) return;
  out.push_back(node);
  CollectPreOrder(node->firstChild, out);
  CollectPreOrder(node->secondChild, out);
}
}  // namespace

// --- CSSplitter -------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSSplitter, CStatic)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CSSplitter::CSSplitter()
    : m_trackingColor(::GetSysColor(COLOR_BTNFACE)),
      m_backgroundColor(SchemeColor("clrSplitter")),
      m_barColor(SchemeColor("clrSplitter")) {}

// OnDestroy normally has freed the tree and cleared the root already. This covers a tree whose
// control never got a window.
CSSplitter::~CSSplitter() {
  DeleteTree(m_root);
  m_root = nullptr;
}

BOOL CSSplitter::PreCreateWindow(CREATESTRUCT& cs) {
  // The control paints only its background and bars: a relayout that
  // repaints them must not wipe a panel that kept its place, whose pages
  // and their controls have nothing to paint again.
  cs.style |= SS_NOTIFY | WS_CLIPCHILDREN;
  return CStatic::PreCreateWindow(cs);
}

// The highest id starts at the control's own id and rises with the nodes added afterwards.
int CSSplitter::Create(DWORD style, CWnd* parent, UINT id, const RECT& rect) {
  m_highestId = int(id);
  CStatic::Create("", style | SS_NOTIFY, rect, parent, id);
  RecreateBrushes();
  return 1;
}

void CSSplitter::RecreateBrushes() {
  m_backgroundBrush.DeleteObject();
  m_barBrush.DeleteObject();
  m_backgroundBrush.CreateSolidBrush(m_backgroundColor);
  m_barBrush.CreateSolidBrush(m_barColor);
}

// A pane is skipped when it or the splitter has no window yet, so both should exist before the
// node is added.
void CSSplitter::AdoptWindows(SplitNode* node) {
  // The panels become children of the splitter; their owner is then the
  // splitter's parent chain, as for every child window.
  for (CWnd* window : {node->firstPane, node->secondPane}) {
    if (!window || !window->GetSafeHwnd() || !GetSafeHwnd()) continue;
    window->SetParent(this);
  }
}

void CSSplitter::RaiseHighestId(const SplitNode* node) { m_highestId = std::max(m_highestId, node->id); }

// The tree takes ownership of the node. A position of -1 asks for the saved size; if none is
// stored it stays -1, and the layout later splits the space in half.
void CSSplitter::AddNode(SplitNode* node, SplitNode* parent, bool asFirst) {
  if (!node) return;
  AdoptWindows(node);
  node->parent = parent;
  if (node->splitPos == -1) node->splitPos = LoadSavedSize(node->id);
  if (!parent) m_root = node;
  else if (asFirst) parent->firstChild = node;
  else parent->secondChild = node;
  RaiseHighestId(node);
}

// Sets only the link to the parent: the parent's child pointers stay as they are and no saved size
// is read.
void CSSplitter::AttachNode(SplitNode* node, SplitNode* parent) {
  if (!node) return;
  AdoptWindows(node);
  node->parent = parent;
  if (!parent) m_root = node;
  RaiseHighestId(node);
}

std::vector<SplitNode*> CSSplitter::Nodes() const {
  std::vector<SplitNode*> nodes;
  CollectPreOrder(m_root, nodes);
  return nodes;
}

SplitNode* CSSplitter::FindNodeOfWindow(CWnd* window) const {
  // Unused pane slots are null, so a null search would otherwise match the first node with an
  // empty slot.
  if (!window) return nullptr;
  for (SplitNode* node : Nodes())
    if (node->firstPane == window || node->secondPane == window) return node;
  return nullptr;
}

// Walks upward, since removing an empty node may leave its parent empty too, and stops at the
// first node with something in it. The parent is read first because the node is not used after its
// removal.
void CSSplitter::PruneEmptyNodes(SplitNode* node) {
  while (node && node->CountFilledSlots() == 0) {
    SplitNode* parent = node->parent;
    if (!parent) {
      // An empty root goes too: the tree is then empty.
      if (node == m_root) {
        delete node;
        m_root = nullptr;
      }
      return;
    }
    parent->RemoveChild(node, true);
    node = parent;
  }
}

// Frees the children before the node, whose pointers are needed to reach them. The caller must
// clear its own pointer afterwards.
void CSSplitter::DeleteTree(SplitNode* node) {
  if (!node) return;
  DeleteTree(node->firstChild);
  DeleteTree(node->secondChild);
  delete node;
}

// The size maps, the push list and the dragged node all refer to nodes by address, so they must go
// together with the tree. Writing a null entry name removes the whole profile section.
void CSSplitter::ResetLayout() {
  DeleteTree(m_root);
  m_root = nullptr;
  m_normalSizes.clear();
  m_maximisedSizes.clear();
  m_preMinimiseSizes.clear();
  m_pushList.clear();
  m_draggedNode = nullptr;
  if (CWinApp* app = AfxGetApp()) app->WriteProfileString(kProfileSection, nullptr, nullptr);
}

// The stored text looks like "1:240|12:80|". Each part is compared from its start with the id and
// colon, so id 2 does not match "12:80" while id 12 yields 80. Without an application or a
// matching part the result is -1.
int CSSplitter::LoadSavedSize(int id) const {
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  const std::string stored = static_cast<const char*>(app->GetProfileString(kProfileSection, kProfileEntry, ""));
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "%d:", id);
  const size_t prefixLength = std::char_traits<char>::length(prefix);
  size_t start = 0;
  while (start < stored.size()) {
    size_t end = stored.find('|', start);
    if (end == std::string::npos) end = stored.size();
    const std::string part = stored.substr(start, end - start);
    if (!part.empty() && part.compare(0, prefixLength, prefix) == 0) return std::atoi(part.c_str() + prefixLength);
    start = end + 1;
  }
  return -1;
}

// Writes the form LoadSavedSize reads, one id and position for each node; an empty tree gives an
// empty text.
std::string CSSplitter::FormatSizes() const {
  std::string text;
  char item[48];
  for (const SplitNode* node : Nodes()) {
    std::snprintf(item, sizeof item, "%d:%d|", node->id, node->splitPos);
    text += item;
  }
  return text;
}

// Reports the state of the main window and not of this control, because that is what decides which
// remembered sizes OnSize uses.
int CSSplitter::MainWindowState() {
  CWnd* main = CAppContext::Instance().GetMainWnd();
  if (!main || !main->GetSafeHwnd()) return kStateNoWindow;
  if (main->IsIconic()) return kStateMinimised;
  if (main->IsZoomed()) return kStateMaximised;
  return kStateNormal;
}

// --- minimum sizes and layout -----------------------------------------------

void CSSplitter::WindowMinimum(CWnd* window, int& width, int& height) const {
  // The pane writes its minimum through the two pointers, so the message has to be sent, not
  // posted. A pane that does not answer leaves the values passed in, which are then raised to the
  // smallest side allowed.
  if (window && window->GetSafeHwnd())
    window->SendMessage(kMsgQueryMinSize, reinterpret_cast<WPARAM>(&width), reinterpret_cast<LPARAM>(&height));
  width = std::max(width, m_minimumSide);
  height = std::max(height, m_minimumSide);
}

// Works from the leaves up and stores the minimum of both sides in each node. With orientation 1
// the sides lie next to each other: panes of 100x50 and 80x70 need 180x70. Otherwise they are
// stacked and need 100x120.
void CSSplitter::ComputeMinimum(SplitNode* node, int& width, int& height) {
  int sideWidth[2] = {0, 0};
  int sideHeight[2] = {0, 0};
  SplitNode* children[2] = {node->firstChild, node->secondChild};
  CWnd* windows[2] = {node->firstPane, node->secondPane};
  int* minWidth[2] = {&node->minFirstWidth, &node->minSecondWidth};
  int* minHeight[2] = {&node->minFirstHeight, &node->minSecondHeight};
  for (int side = 0; side < 2; ++side) {
    if (children[side]) {
      ComputeMinimum(children[side], sideWidth[side], sideHeight[side]);
      *minWidth[side] = std::max(*minWidth[side], sideWidth[side]);
      *minHeight[side] = std::max(*minHeight[side], sideHeight[side]);
    } else if (windows[side]) {
      WindowMinimum(windows[side], *minWidth[side], *minHeight[side]);
      sideWidth[side] = *minWidth[side];
      sideHeight[side] = *minHeight[side];
    }
  }
  if (node->orientation == 1) {
    width = sideWidth[0] + sideWidth[1];
    height = std::max(sideHeight[0], sideHeight[1]);
  } else {
    width = std::max(sideWidth[0], sideWidth[1]);
    height = sideHeight[0] + sideHeight[1];
  }
}

// Places one node and then its children. Remembered sizes win over everything else; with a
// proportion the node adapts to a resize, and without one the current bar position is kept.
void CSSplitter::LayoutNode(SplitNode* node, const RECT& rect, const double* proportion, const SizeMap* kept) {
  if (!node || node->CountUsedParts() == 0) return;
  const bool horizontal = node->orientation == 1;
  // Read before the rectangle is replaced, so that the change in extent can be worked out below.
  const int oldExtent = node->GetExtent(0);
  node->whole = rect;
  const int total = horizontal ? Width(rect) : Height(rect);
  const bool firstUsed = node->firstPane || node->firstChild;
  const bool secondUsed = node->secondPane || node->secondChild;
  const bool bothUsed = firstUsed && secondUsed;
  // With only one side in use there is no bar, and that side gets the whole extent.
  const int bar = bothUsed ? m_barThickness : 0;
  const int min1 = node->GetMinSize(1);
  const int min2 = node->GetMinSize(2);
  int first = 0;
  int second = 0;
  SizeMap::const_iterator keptSize;
  if (kept && (keptSize = kept->find(node)) != kept->end()) {
    if (!bothUsed) {
      first = firstUsed ? total : 0;
      second = firstUsed ? 0 : total;
    } else {
      first = keptSize->second;
      second = total - first - bar;
      // A remembered size that no longer fits is dropped for an even split. With a total of 300, a
      // bar of 4 and a smallest side of 20, a remembered 290 leaves 6, so both sides become 148.
      if (first < m_minimumSide || second < m_minimumSide) {
        first = (total - bar) / 2;
        second = total - first - bar;
      }
    }
  } else if (!bothUsed) {
    first = firstUsed ? total : 0;
    second = firstUsed ? 0 : total;
  } else {
    if (proportion) {
      // The ratio only tells whether the control shrinks; it does not scale anything. While
      // shrinking, a side already at its minimum stays there. Otherwise half the change goes to
      // the first side: position 200 in an extent growing from 400 to 500 becomes 250.
      const double p = proportion[horizontal ? 0 : 1];
      const int secondCurrent = node->GetExtent(2);
      if (min1 != 0 && node->splitPos == min1 && p < 1.0) first = node->splitPos;
      else if (min2 != 0 && secondCurrent == min2 && p < 1.0) first = total - min2 - bar;
      else first = std::max(node->splitPos + (total - oldExtent) / 2, min1);
    } else {
      // A position below 1 means that none is known yet.
      first = node->splitPos < 1 ? (total - bar) / 2 : node->splitPos;
    }
    second = total - first - bar;
    // The second side takes its minimum from the first if that one has room. With a total of 300,
    // a bar of 4, a first side of 250 and minimums of 50 and 100, the second grows from 46 to 100
    // and the first drops to 196.
    if (second < min2 && first > min1 && first - min1 + second >= min1) {
      second = min2;
      first = total - min2 - bar;
    }
  }
  // First side from the node's left or top edge, then the bar, then the
  // second side.
  node->first = node->bar = node->second = rect;
  if (horizontal) {
    node->first.right = rect.left + first;
    node->bar.left = node->first.right;
    node->bar.right = node->bar.left + bar;
    node->second.left = node->bar.right;
    node->second.right = node->second.left + second;
  } else {
    node->first.bottom = rect.top + first;
    node->bar.top = node->first.bottom;
    node->bar.bottom = node->bar.top + bar;
    node->second.top = node->bar.bottom;
    node->second.bottom = node->second.top + second;
  }
  node->SyncSplitPos();
  // The children divide the rectangles just assigned, so the parent must be finished first.
  LayoutNode(node->firstChild, node->first, proportion, kept);
  LayoutNode(node->secondChild, node->second, proportion, kept);
}

// Relies on the rectangles LayoutNode has stored. The control itself needs no erasing, since
// OnPaint fills its whole client area.
void CSSplitter::MoveWindows() {
  for (SplitNode* node : Nodes()) {
    if (node->firstPane && node->firstPane->GetSafeHwnd()) node->firstPane->MoveWindow(&node->first, TRUE);
    if (node->secondPane && node->secondPane->GetSafeHwnd()) node->secondPane->MoveWindow(&node->second, TRUE);
  }
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// Minimums come first because the layout reads them. The current bar positions are kept as far as
// the minimums allow; with minimumOnly no window moves.
void CSSplitter::Relayout(bool minimumOnly) {
  if (!m_root) return;
  int width = 0;
  int height = 0;
  ComputeMinimum(m_root, width, height);
  if (minimumOnly || !GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  LayoutNode(m_root, client, nullptr, nullptr);
  MoveWindows();
}

// The keys are node addresses, so a map has meaning only for the tree it was taken from.
void CSSplitter::StoreSizes(SizeMap& map) const {
  map.clear();
  for (SplitNode* node : Nodes()) map[node] = node->splitPos;
}

// Accepts a map only if it covers exactly the present nodes. One taken before a node was added or
// removed is refused as a whole, as is one never filled.
bool CSSplitter::MapFitsTree(const SizeMap& map) const {
  const std::vector<SplitNode*> nodes = Nodes();
  if (map.size() != nodes.size()) return false;
  for (SplitNode* node : nodes)
    if (map.count(node) == 0) return false;
  return true;
}

void CSSplitter::OnSize(UINT type, int cx, int cy) {
  CStatic::OnSize(type, cx, cy);
  if (!m_root || m_root->parent) return;
  if (!g_firstSizeSeen) {
    g_firstSizeSeen = true;
    return;
  }
  // Compared with the last size laid out. The early returns do not record their size, so the next
  // message is still measured against that one.
  const int dw = cx - m_lastWidth;
  const int dh = cy - m_lastHeight;
  // The main window's sizing frame put on as it is restored, while it is
  // still maximised, shrinks both sides by the same amount; a layout of
  // that passing size would move the bars away from where the maximised
  // state keeps them.
  const int frame = 2 * ::GetSystemMetrics(SM_CXFRAME);
  if (m_lastWidth != -1 && dw == dh && (dh == kIgnoredCaptionToggle || (frame > 0 && dh == -frame))) return;
  const int state = MainWindowState();
  const SizeMap* kept = nullptr;
  // Each window state has its own bar positions. Going from normal to maximised saves the normal
  // ones and brings back the maximised ones, and the reverse on the way back; leaving the
  // minimised state restores those saved on entering it. Saving must happen before LayoutNode
  // changes the positions.
  switch (state) {
    case kStateMinimised:
      StoreSizes(m_preMinimiseSizes);
      break;
    case kStateMaximised:
      if (m_lastState == kStateNormal) {
        StoreSizes(m_normalSizes);
        kept = &m_maximisedSizes;
      } else if (m_lastState == kStateMinimised) {
        kept = &m_preMinimiseSizes;
      }
      break;
    case kStateNormal:
      if (m_lastState == kStateMaximised) {
        StoreSizes(m_maximisedSizes);
        kept = &m_normalSizes;
      } else if (m_lastState == kStateMinimised) {
        kept = &m_preMinimiseSizes;
      }
      break;
    default:
      break;
  }
  if (kept && !MapFitsTree(*kept)) kept = nullptr;
  double proportion[2];
  const double* useProportion = nullptr;
  // A last size of -1 means nothing was laid out yet, and zero would divide by zero. In both cases
  // the stored positions are used as they are.
  if (m_lastWidth != -1 && m_lastHeight != -1 && m_lastWidth != 0 && m_lastHeight != 0) {
    proportion[0] = double(cx) / m_lastWidth;
    proportion[1] = double(cy) / m_lastHeight;
    useProportion = proportion;
  }
  const RECT whole = {0, 0, cx, cy};
  LayoutNode(m_root, whole, useProportion, kept);
  MoveWindows();
  m_lastState = state;
  m_lastWidth = cx;
  m_lastHeight = cy;
}

// --- painting ---------------------------------------------------------------

BOOL CSSplitter::OnEraseBkgnd(CDC*) { return TRUE; }

void CSSplitter::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillRect(&client, &m_backgroundBrush);
  for (SplitNode* node : Nodes())
    if (!IsEmpty(node->bar)) dc.FillRect(&node->bar, &m_barBrush);
}

// --- dragging a bar ---------------------------------------------------------

SplitNode* CSSplitter::NodeOfBarAt(CPoint point) const {
  for (SplitNode* node : Nodes())
    if (Contains(node->bar, point)) return node;
  return nullptr;
}

// Orientation 1 puts the sides left and right, so its bar moves horizontally.
void CSSplitter::SetSizeCursor(const SplitNode* node) const {
  ::SetCursor(::LoadCursor(nullptr, node->orientation == 1 ? IDC_SIZEWE : IDC_SIZENS));
}

// The line inverts the pixels below it, so drawing it twice at the same point removes it. It is
// shifted by the distance the mouse has moved, so a bar gripped off its edge does not jump.
void CSSplitter::DrawTrackingLine(CPoint at) {
  if (!m_draggedNode) return;
  CWnd* parent = GetParent();
  if (!parent) return;
  CDC* dc = parent->GetDC();
  if (!dc) return;
  CPen pen;
  pen.CreatePen(PS_SOLID, m_barThickness, m_trackingColor);
  CPen* oldPen = dc->SelectObject(&pen);
  const int oldRop = dc->SetROP2(R2_NOT);
  const RECT& bar = m_draggedNode->bar;
  if (m_draggedNode->orientation == 1) {
    const int x = bar.left + (at.x - m_dragStart.x);
    dc->MoveTo(x, bar.top);
    dc->LineTo(x, bar.bottom);
  } else {
    const int y = bar.top + (at.y - m_dragStart.y);
    dc->MoveTo(bar.left, y);
    dc->LineTo(bar.right, y);
  }
  dc->SetROP2(oldRop);
  // The pen has to leave the device context before its object is destroyed.
  dc->SelectObject(oldPen);
  parent->ReleaseDC(dc);
}

// Finds how far the bar may go and records in the push list what each bar on the way absorbs. Say
// the move is +80 and the second side is 150 with a minimum of 100: this node takes 50, and the
// other 30 passes to the next enclosing bar on that side. If there is none, the allowed move is
// 50.
CPoint CSSplitter::AllowedPoint(CPoint requested) {
  m_pushList.clear();
  const bool horizontal = m_draggedNode->orientation == 1;
  int d = horizontal ? requested.x - m_dragStart.x : requested.y - m_dragStart.y;
  if (d == 0) return requested;
  const RECT& draggedBar = m_draggedNode->bar;
  const int draggedBarStart = horizontal ? draggedBar.left : draggedBar.top;
  SplitNode* node = m_draggedNode;
  while (node) {
    int a = d;
    bool absorbed = false;
    const int first = node->GetExtent(1);
    const int second = node->GetExtent(2);
    const int min1 = node->GetMinSize(1);
    const int min2 = node->GetMinSize(2);
    if (first + a < min1) {
      a = min1 - first;
    } else if (second - a >= min2) {
      absorbed = true;
    } else {
      a = second - min2;
    }
    m_pushList.emplace_back(node, a);
    if (absorbed) return requested;
    // What is left has to be taken by a bar further out.
    d -= a;
    // The nearest enclosing node of the same direction whose bar lies
    // on the side of the move; an enclosing node of the other direction
    // ends the search.
    SplitNode* next = nullptr;
    for (SplitNode* up = node->parent; up; up = up->parent) {
      if (up->orientation != m_draggedNode->orientation) break;
      const int barStart = horizontal ? up->bar.left : up->bar.top;
      if ((d < 0 && barStart < draggedBarStart) || (d > 0 && barStart > draggedBarStart)) {
        next = up;
        break;
      }
    }
    node = next;
  }
  CPoint allowed = requested;
  // Whatever no bar could absorb is taken off the request.
  if (horizontal) allowed.x -= d;
  else allowed.y -= d;
  return allowed;
}

// Uses the push list from the dragged node outward. With entries of 50 and 30 and a move of 80,
// the inner bar moves 80 while its node's far edge moves 30, so its second side loses 50; then the
// outer bar moves 30 and the outer edge stays.
void CSSplitter::ApplyDrag() {
  const bool horizontal = m_draggedNode->orientation == 1;
  int distance = horizontal ? m_dragPoint.x - m_dragStart.x : m_dragPoint.y - m_dragStart.y;
  if (m_pushList.empty()) return;
  for (auto& [node, amount] : m_pushList) {
    const int shift = distance - amount;
    // The edge of the node facing the move goes with it, and its side
    // toward that edge follows.
    if (shift != 0) {
      if (distance > 0) node->GrowAtEnd(shift);
      else node->GrowAtStart(shift);
    }
    node->MoveBar(distance);
    distance = shift;
  }
  // The outermost node pushed keeps its own rectangle, so laying out from there down is enough.
  SplitNode* last = m_pushList.back().first;
  const RECT area = last->whole;
  LayoutNode(last, area, nullptr, nullptr);
  MoveWindows();
}

void CSSplitter::OnLButtonDown(UINT flags, CPoint point) {
  if (SplitNode* node = NodeOfBarAt(point)) {
    m_draggedNode = node;
    m_dragStart = m_dragPoint = point;
    // With the mouse captured, the moves and the release arrive here even outside the control.
    SetCapture();
    DrawTrackingLine(point);
    SetSizeCursor(node);
  }
  CStatic::OnLButtonDown(flags, point);
}

void CSSplitter::OnMouseMove(UINT flags, CPoint point) {
  if (m_draggedNode) {
    // m_dragPoint is always where the line is currently drawn, so this removes the old one before
    // the new one appears.
    DrawTrackingLine(m_dragPoint);
    const CPoint allowed = AllowedPoint(point);
    DrawTrackingLine(allowed);
    m_dragPoint = allowed;
    SetSizeCursor(m_draggedNode);
  } else if (const SplitNode* node = NodeOfBarAt(point)) {
    SetSizeCursor(node);
  }
  CStatic::OnMouseMove(flags, point);
}

void CSSplitter::OnLButtonUp(UINT flags, CPoint point) {
  if (m_draggedNode) {
    // Removes the last line before any window moves over it.
    DrawTrackingLine(m_dragPoint);
    const bool horizontal = m_draggedNode->orientation == 1;
    const bool moved = horizontal ? point.x != m_dragStart.x : point.y != m_dragStart.y;
    if (moved) {
      // The release point decides the final position within what the
      // minimum sizes allow.
      m_dragPoint = AllowedPoint(point);
      ApplyDrag();
    }
    // Cleared only now, because ApplyDrag needs both the node and the push list.
    m_draggedNode = nullptr;
    m_pushList.clear();
    ReleaseCapture();
  }
  CStatic::OnLButtonUp(flags, point);
}

// The sizes are read from the tree, so they must be saved before it is freed. An empty tree writes
// nothing and leaves the sizes saved earlier in place.
void CSSplitter::OnDestroy() {
  const std::string sizes = FormatSizes();
  if (!sizes.empty())
    if (CWinApp* app = AfxGetApp()) app->WriteProfileString(kProfileSection, kProfileEntry, sizes.c_str());
  DeleteTree(m_root);
  m_root = nullptr;
  CStatic::OnDestroy();
}

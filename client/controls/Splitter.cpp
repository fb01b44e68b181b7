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
bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
bool Contains(const RECT& r, CPoint p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

void CollectPreOrder(CSplitterNode* node, std::vector<CSplitterNode*>& out) {
  if (!node) return;
  out.push_back(node);
  CollectPreOrder(node->firstChild, out);
  CollectPreOrder(node->secondChild, out);
}
}  // namespace

// --- CSplitterNode ----------------------------------------------------------

int CSplitterNode::GetUsedSides() const { return int(firstWindow || firstChild) + int(secondWindow || secondChild); }

int CSplitterNode::CountParts() const {
  return int(firstWindow != nullptr) + int(secondWindow != nullptr) + int(firstChild != nullptr) +
         int(secondChild != nullptr);
}

void CSplitterNode::DetachChild(CSplitterNode* child, bool destroy) {
  if (!child) return;
  if (firstChild == child) firstChild = nullptr;
  else if (secondChild == child) secondChild = nullptr;
  else return;
  if (destroy) delete child;
}

int CSplitterNode::GetExtent(int which) const {
  const RECT& r = which == 0 ? rect : (which == 1 ? firstRect : secondRect);
  return direction == 1 ? Width(r) : Height(r);
}

bool CSplitterNode::HasSide(int side) const {
  CWnd* window = side == 1 ? firstWindow : secondWindow;
  const CSplitterNode* child = side == 1 ? firstChild : secondChild;
  return (window && window->GetSafeHwnd()) || child;
}

int CSplitterNode::GetMinExtent(int side) const {
  const int first = direction == 1 ? firstMinWidth : firstMinHeight;
  const int second = direction == 1 ? secondMinWidth : secondMinHeight;
  if (side == 1) return first;
  if (side == 2) return second;
  return first + second;
}

void CSplitterNode::UpdateSize() { size = GetExtent(1); }

void CSplitterNode::MoveBar(int amount) {
  if (direction == 1) {
    barRect.left += amount;
    barRect.right += amount;
    firstRect.right = barRect.left;
    secondRect.left = barRect.right;
  } else {
    barRect.top += amount;
    barRect.bottom += amount;
    firstRect.bottom = barRect.top;
    secondRect.top = barRect.bottom;
  }
  UpdateSize();
}

int CSplitterNode::RemoveWindow(CWnd* window) {
  if (!window) return 0;
  if (firstWindow == window) {
    firstWindow = nullptr;
    return 1;
  }
  if (secondWindow == window) {
    secondWindow = nullptr;
    return 2;
  }
  return 0;
}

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

CSSplitter::~CSSplitter() {
  DeleteTree(m_root);
  m_root = nullptr;
}

BOOL CSSplitter::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style |= SS_NOTIFY;
  return CStatic::PreCreateWindow(cs);
}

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

void CSSplitter::AdoptWindows(CSplitterNode* node) {
  // The panels become children of the splitter; their owner is then the
  // splitter's parent chain, as for every child window.
  for (CWnd* window : {node->firstWindow, node->secondWindow}) {
    if (!window || !window->GetSafeHwnd() || !GetSafeHwnd()) continue;
    window->SetParent(this);
  }
}

void CSSplitter::RaiseHighestId(const CSplitterNode* node) { m_highestId = std::max(m_highestId, node->id); }

void CSSplitter::AddNode(CSplitterNode* node, CSplitterNode* parent, bool asFirst) {
  if (!node) return;
  AdoptWindows(node);
  node->parent = parent;
  if (node->size == -1) node->size = LoadSavedSize(node->id);
  if (!parent) m_root = node;
  else if (asFirst) parent->firstChild = node;
  else parent->secondChild = node;
  RaiseHighestId(node);
}

void CSSplitter::AttachNode(CSplitterNode* node, CSplitterNode* parent) {
  if (!node) return;
  AdoptWindows(node);
  node->parent = parent;
  if (!parent) m_root = node;
  RaiseHighestId(node);
}

std::vector<CSplitterNode*> CSSplitter::Nodes() const {
  std::vector<CSplitterNode*> nodes;
  CollectPreOrder(m_root, nodes);
  return nodes;
}

CSplitterNode* CSSplitter::FindNodeOfWindow(CWnd* window) const {
  if (!window) return nullptr;
  for (CSplitterNode* node : Nodes())
    if (node->firstWindow == window || node->secondWindow == window) return node;
  return nullptr;
}

void CSSplitter::PruneEmptyNodes(CSplitterNode* node) {
  while (node && node->CountParts() == 0) {
    CSplitterNode* parent = node->parent;
    if (!parent) {
      // An empty root goes too: the tree is then empty.
      if (node == m_root) {
        delete node;
        m_root = nullptr;
      }
      return;
    }
    parent->DetachChild(node, true);
    node = parent;
  }
}

void CSSplitter::DeleteTree(CSplitterNode* node) {
  if (!node) return;
  DeleteTree(node->firstChild);
  DeleteTree(node->secondChild);
  delete node;
}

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

std::string CSSplitter::FormatSizes() const {
  std::string text;
  char item[48];
  for (const CSplitterNode* node : Nodes()) {
    std::snprintf(item, sizeof item, "%d:%d|", node->id, node->size);
    text += item;
  }
  return text;
}

int CSSplitter::MainWindowState() {
  CWnd* main = CAppContext::Instance().GetMainWnd();
  if (!main || !main->GetSafeHwnd()) return kStateNoWindow;
  if (main->IsIconic()) return kStateMinimised;
  if (main->IsZoomed()) return kStateMaximised;
  return kStateNormal;
}

// --- minimum sizes and layout -----------------------------------------------

void CSSplitter::WindowMinimum(CWnd* window, int& width, int& height) const {
  if (window && window->GetSafeHwnd())
    window->SendMessage(kMsgQueryMinSize, reinterpret_cast<WPARAM>(&width), reinterpret_cast<LPARAM>(&height));
  width = std::max(width, m_minimumSide);
  height = std::max(height, m_minimumSide);
}

void CSSplitter::ComputeMinimum(CSplitterNode* node, int& width, int& height) {
  int sideWidth[2] = {0, 0};
  int sideHeight[2] = {0, 0};
  CSplitterNode* children[2] = {node->firstChild, node->secondChild};
  CWnd* windows[2] = {node->firstWindow, node->secondWindow};
  int* minWidth[2] = {&node->firstMinWidth, &node->secondMinWidth};
  int* minHeight[2] = {&node->firstMinHeight, &node->secondMinHeight};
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
  if (node->direction == 1) {
    width = sideWidth[0] + sideWidth[1];
    height = std::max(sideHeight[0], sideHeight[1]);
  } else {
    width = std::max(sideWidth[0], sideWidth[1]);
    height = sideHeight[0] + sideHeight[1];
  }
}

void CSSplitter::LayoutNode(CSplitterNode* node, const RECT& rect, const double* proportion, const SizeMap* kept) {
  if (!node || node->GetUsedSides() == 0) return;
  const bool horizontal = node->direction == 1;
  const int oldExtent = node->GetExtent(0);
  node->rect = rect;
  const int total = horizontal ? Width(rect) : Height(rect);
  const bool firstUsed = node->firstWindow || node->firstChild;
  const bool secondUsed = node->secondWindow || node->secondChild;
  const bool bothUsed = firstUsed && secondUsed;
  const int bar = bothUsed ? m_barThickness : 0;
  const int min1 = node->GetMinExtent(1);
  const int min2 = node->GetMinExtent(2);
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
      const double p = proportion[horizontal ? 0 : 1];
      const int secondCurrent = node->GetExtent(2);
      if (min1 != 0 && node->size == min1 && p < 1.0) first = node->size;
      else if (min2 != 0 && secondCurrent == min2 && p < 1.0) first = total - min2 - bar;
      else first = std::max(node->size + (total - oldExtent) / 2, min1);
    } else {
      first = node->size < 1 ? (total - bar) / 2 : node->size;
    }
    second = total - first - bar;
    if (second < min2 && first > min1 && first - min1 + second >= min1) {
      second = min2;
      first = total - min2 - bar;
    }
  }
  // First side from the node's left or top edge, then the bar, then the
  // second side.
  node->firstRect = node->barRect = node->secondRect = rect;
  if (horizontal) {
    node->firstRect.right = rect.left + first;
    node->barRect.left = node->firstRect.right;
    node->barRect.right = node->barRect.left + bar;
    node->secondRect.left = node->barRect.right;
    node->secondRect.right = node->secondRect.left + second;
  } else {
    node->firstRect.bottom = rect.top + first;
    node->barRect.top = node->firstRect.bottom;
    node->barRect.bottom = node->barRect.top + bar;
    node->secondRect.top = node->barRect.bottom;
    node->secondRect.bottom = node->secondRect.top + second;
  }
  node->UpdateSize();
  LayoutNode(node->firstChild, node->firstRect, proportion, kept);
  LayoutNode(node->secondChild, node->secondRect, proportion, kept);
}

void CSSplitter::MoveWindows() {
  for (CSplitterNode* node : Nodes()) {
    if (node->firstWindow && node->firstWindow->GetSafeHwnd()) node->firstWindow->MoveWindow(&node->firstRect, TRUE);
    if (node->secondWindow && node->secondWindow->GetSafeHwnd())
      node->secondWindow->MoveWindow(&node->secondRect, TRUE);
  }
  if (GetSafeHwnd()) Invalidate(FALSE);
}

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

void CSSplitter::StoreSizes(SizeMap& map) const {
  map.clear();
  for (CSplitterNode* node : Nodes()) map[node] = node->size;
}

bool CSSplitter::MapFitsTree(const SizeMap& map) const {
  const std::vector<CSplitterNode*> nodes = Nodes();
  if (map.size() != nodes.size()) return false;
  for (CSplitterNode* node : nodes)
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
  const int dw = cx - m_lastWidth;
  const int dh = cy - m_lastHeight;
  if (m_lastWidth != -1 && dw == dh && dh == kIgnoredCaptionToggle) return;
  const int state = MainWindowState();
  const SizeMap* kept = nullptr;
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
  for (CSplitterNode* node : Nodes())
    if (!IsEmpty(node->barRect)) dc.FillRect(&node->barRect, &m_barBrush);
}

// --- dragging a bar ---------------------------------------------------------

CSplitterNode* CSSplitter::NodeOfBarAt(CPoint point) const {
  for (CSplitterNode* node : Nodes())
    if (Contains(node->barRect, point)) return node;
  return nullptr;
}

void CSSplitter::SetSizeCursor(const CSplitterNode* node) const {
  ::SetCursor(::LoadCursor(nullptr, node->direction == 1 ? IDC_SIZEWE : IDC_SIZENS));
}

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
  const RECT& bar = m_draggedNode->barRect;
  if (m_draggedNode->direction == 1) {
    const int x = bar.left + (at.x - m_dragStart.x);
    dc->MoveTo(x, bar.top);
    dc->LineTo(x, bar.bottom);
  } else {
    const int y = bar.top + (at.y - m_dragStart.y);
    dc->MoveTo(bar.left, y);
    dc->LineTo(bar.right, y);
  }
  dc->SetROP2(oldRop);
  dc->SelectObject(oldPen);
  parent->ReleaseDC(dc);
}

CPoint CSSplitter::AllowedPoint(CPoint requested) {
  m_pushList.clear();
  const bool horizontal = m_draggedNode->direction == 1;
  int d = horizontal ? requested.x - m_dragStart.x : requested.y - m_dragStart.y;
  if (d == 0) return requested;
  const RECT& draggedBar = m_draggedNode->barRect;
  const int draggedBarStart = horizontal ? draggedBar.left : draggedBar.top;
  CSplitterNode* node = m_draggedNode;
  while (node) {
    int a = d;
    bool absorbed = false;
    const int first = node->GetExtent(1);
    const int second = node->GetExtent(2);
    const int min1 = node->GetMinExtent(1);
    const int min2 = node->GetMinExtent(2);
    if (first + a < min1) {
      a = min1 - first;
    } else if (second - a >= min2) {
      absorbed = true;
    } else {
      a = second - min2;
    }
    m_pushList.emplace_back(node, a);
    if (absorbed) return requested;
    d -= a;
    // The nearest enclosing node of the same direction whose bar lies
    // on the side of the move; an enclosing node of the other direction
    // ends the search.
    CSplitterNode* next = nullptr;
    for (CSplitterNode* up = node->parent; up; up = up->parent) {
      if (up->direction != m_draggedNode->direction) break;
      const int barStart = horizontal ? up->barRect.left : up->barRect.top;
      if ((d < 0 && barStart < draggedBarStart) || (d > 0 && barStart > draggedBarStart)) {
        next = up;
        break;
      }
    }
    node = next;
  }
  CPoint allowed = requested;
  if (horizontal) allowed.x -= d;
  else allowed.y -= d;
  return allowed;
}

void CSSplitter::ApplyDrag() {
  const bool horizontal = m_draggedNode->direction == 1;
  int distance = horizontal ? m_dragPoint.x - m_dragStart.x : m_dragPoint.y - m_dragStart.y;
  if (m_pushList.empty()) return;
  for (auto& [node, amount] : m_pushList) {
    const int shift = distance - amount;
    // The edge of the node facing the move goes with it, and its side
    // toward that edge follows.
    if (shift != 0) {
      if (horizontal) {
        if (distance > 0) {
          node->rect.right += shift;
          node->secondRect.right += shift;
        } else {
          node->rect.left += shift;
          node->firstRect.left += shift;
        }
      } else {
        if (distance > 0) {
          node->rect.bottom += shift;
          node->secondRect.bottom += shift;
        } else {
          node->rect.top += shift;
          node->firstRect.top += shift;
        }
      }
    }
    node->MoveBar(distance);
    distance = shift;
  }
  CSplitterNode* last = m_pushList.back().first;
  const RECT area = last->rect;
  LayoutNode(last, area, nullptr, nullptr);
  MoveWindows();
}

void CSSplitter::OnLButtonDown(UINT flags, CPoint point) {
  if (CSplitterNode* node = NodeOfBarAt(point)) {
    m_draggedNode = node;
    m_dragStart = m_dragPoint = point;
    SetCapture();
    DrawTrackingLine(point);
    SetSizeCursor(node);
  }
  CStatic::OnLButtonDown(flags, point);
}

void CSSplitter::OnMouseMove(UINT flags, CPoint point) {
  if (m_draggedNode) {
    DrawTrackingLine(m_dragPoint);
    const CPoint allowed = AllowedPoint(point);
    DrawTrackingLine(allowed);
    m_dragPoint = allowed;
    SetSizeCursor(m_draggedNode);
  } else if (const CSplitterNode* node = NodeOfBarAt(point)) {
    SetSizeCursor(node);
  }
  CStatic::OnMouseMove(flags, point);
}

void CSSplitter::OnLButtonUp(UINT flags, CPoint point) {
  if (m_draggedNode) {
    DrawTrackingLine(m_dragPoint);
    const bool horizontal = m_draggedNode->direction == 1;
    const bool moved = horizontal ? point.x != m_dragStart.x : point.y != m_dragStart.y;
    if (moved) {
      // The release point decides the final position within what the
      // minimum sizes allow.
      m_dragPoint = AllowedPoint(point);
      ApplyDrag();
    }
    m_draggedNode = nullptr;
    m_pushList.clear();
    ReleaseCapture();
  }
  CStatic::OnLButtonUp(flags, point);
}

void CSSplitter::OnDestroy() {
  const std::string sizes = FormatSizes();
  if (!sizes.empty())
    if (CWinApp* app = AfxGetApp()) app->WriteProfileString(kProfileSection, kProfileEntry, sizes.c_str());
  DeleteTree(m_root);
  m_root = nullptr;
  CStatic::OnDestroy();
}

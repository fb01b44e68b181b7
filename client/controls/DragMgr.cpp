/*
 * Turns stored layout text into a tree of splitter nodes and tab panels, changes that tree as tabs
 * are dropped, floated or redocked, and writes it back as text. On the way in, ReadWholeValue and
 * ParseLayout fill m_currentLayout, LayoutIsTree checks it and BuildNode makes the live nodes. On
 * the way out, CaptureLiveLayout reads the live nodes, MergeStoredLayout fills gaps from
 * m_currentLayout and FormatLayout makes the text. Init and SetHostPanel must come before the
 * first Rebuild, which needs the splitter and a host window. A drop takes its input from the
 * shared DragState. Panels removed by a drop or a float are kept in m_retiredPanels and deleted on
 * a later call.
 */
#include "client/controls/DragMgr.h"

#include <cstdio>
#include <cstdlib>

#include <afxole.h>

#include "client/business/CommandBase.h"
#include "client/controls/DragBaseDlg.h"
#include "client/controls/MyTabCtrl.h"
#include "client/controls/TabPanel.h"
#include "client/controls/Splitter.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/foundation/MyLog.h"
#include "client/foundation/PeerMessages.h"
#include "tradeapi/NestedMsg.h"

namespace {
const char* const kLayoutSection = "layout";
const char* const kRowSeparator = "∧";
// A stored value is first read into a buffer of this size (the file's
// historical limit); longer values are read again with a larger buffer.
constexpr DWORD kFirstReadBuffer = 1024;
// Doubling from 1024 reaches this 16 MB limit on the fifteenth read, which is the last one tried.
constexpr DWORD kLargestReadBuffer = 1u << 24;

// Empty pieces are kept and the result has at least one part: "3,5," gives "3", "5" and "", and an
// empty text gives one empty part.
std::vector<std::string> SplitAt(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    if (end == std::string::npos) {
      parts.push_back(text.substr(start));
      break;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The whole value of a key of a profile file, empty when absent.
std::string ReadWholeValue(const std::string& file, const char* section, const char* key) {
  for (DWORD size = kFirstReadBuffer; size <= kLargestReadBuffer; size *= 2) {
    std::string buffer(size, '\0');
    // A value of exactly 1022 characters fits the first buffer but is still read again, because
    // 1022 + 2 is not below 1024; the second read with 2048 settles it.
    const DWORD got = ::GetPrivateProfileString(section, key, "", &buffer[0], size, file.c_str());
    // a value cut short fills the buffer, or all but one byte of it when
    // the cut would have split a double-byte character (the separator "∧")
    if (got + 2 < size) {
      // Drops the zero bytes behind the text, which would otherwise count as part of the string.
      buffer.resize(got);
      return buffer;
    }
  }
  // A value that does not fit the largest buffer comes back like an absent one, not cut short.
  return std::string();
}
}  // namespace

// --- drag state ---------------------------------------------------------------

TabDragState& DragState() {
  // One state serves the whole program, so there can be one drag at a time; it is made on the
  // first call.
  static TabDragState state;
  return state;
}

// Resets the fields in place. A reference taken earlier from DragState() stays valid but then sees
// null pointers and kZoneNone.
void ClearDragState() { DragState() = TabDragState(); }

// --- layout texts -------------------------------------------------------------

const char* LayoutKey(int layout) {
  switch (layout) {
    case kLayoutDefault:
      return "default_layout";
    case kLayoutFast:
      return "fast_layout";
    case kLayoutLoose:
      return "loose_layout";
    case kLayoutQuotation:
      return "HQ_layout";
    default:
      // kLayoutCurrent (-2) has no case of its own and lands here, as does an unknown number.
      return "cur_layout";
  }
}

// Page kinds 3 and 5 of a pane become "1:0:3,5,"; the last comma leaves an empty piece that
// ParseLayoutSide skips.
std::string FormatLayoutSide(const LayoutSide& side) {
  char item[32];
  std::snprintf(item, sizeof item, "%d:%d:", side.kind, side.value);
  std::string text = item;
  for (int id : side.ids) {
    std::snprintf(item, sizeof item, "%d,", id);
    text += item;
  }
  return text;
}

std::string FormatLayoutNode(const LayoutNode& node) {
  // Eight ints of up to 11 characters take 88 bytes; the five field separators and three commas
  // fit in the rest. The sides have no fixed length and are therefore added as strings.
  char head[160];
  std::snprintf(head, sizeof head, "%d｜%d｜%d｜%d,%d,%d,%d｜%d｜", node.id, node.direction, node.parentId,
                int(node.rect.left), int(node.rect.top), int(node.rect.right), int(node.rect.bottom), node.size);
  return head + FormatLayoutSide(node.first) + "｜" + FormatLayoutSide(node.second) + "｜";
}

std::string FormatLayout(const LayoutMap& layout) {
  std::string text;
  for (const auto& entry : layout) text += FormatLayoutNode(entry.second) + kRowSeparator;
  return text;
}

LayoutSide ParseLayoutSide(const std::string& text) {
  LayoutSide side;
  const std::vector<std::string> parts = SplitAt(text, ':');
  // Anything but three parts gives an empty side, so a damaged field costs that side and not the
  // whole node. "0:0:" does have three parts, the last one empty, and yields no ids.
  if (parts.size() != 3) return side;
  side.kind = std::atoi(parts[0].c_str());
  side.value = std::atoi(parts[1].c_str());
  if (!parts[2].empty())
    for (const std::string& id : SplitAt(parts[2], ','))
      if (!id.empty()) side.ids.push_back(std::atoi(id.c_str()));
  return side;
}

LayoutMap ParseLayout(const std::string& text) {
  LayoutMap layout;
  const ArrayListMsg rows(text, 0);
  for (unsigned int row = 0; row < rows.size(); ++row) {
    auto field = [&](unsigned int index) { return rows.GetStringEx(row, index); };
    LayoutNode node;
    // Text that is not a number reads as 0 through atoi, here and in the fields below.
    node.id = std::atoi(field(0).c_str());
    node.direction = std::atoi(field(1).c_str());
    node.parentId = std::atoi(field(2).c_str());
    node.size = std::atoi(field(4).c_str());
    // Without exactly four corners the rectangle stays all zero. That does not hurt a rebuild,
    // since BuildNode takes the id, direction, size and sides but not the rectangle.
    const std::vector<std::string> corners = SplitAt(field(3), ',');
    if (corners.size() == 4)
      node.rect = {std::atoi(corners[0].c_str()), std::atoi(corners[1].c_str()), std::atoi(corners[2].c_str()),
                   std::atoi(corners[3].c_str())};
    node.first = ParseLayoutSide(field(5));
    node.second = ParseLayoutSide(field(6));
    layout.emplace(node.id, node);
  }
  return layout;
}

namespace {
bool SubtreeIsTree(const LayoutMap& layout, int id, std::set<int>& visited) {
  // A second visit means a loop or a child shared by two parents; both are refused. With node 1
  // leading to 2 and 2 back to 1, the second insert of 1 fails here.
  if (!visited.insert(id).second) return false;
  const auto found = layout.find(id);
  // Reached when the starting id itself is missing, because the recursion below first checks that
  // the child exists.
  if (found == layout.end()) return true;
  for (const LayoutSide* side : {&found->second.first, &found->second.second}) {
    // The ids of a pane are page kinds, not node ids, and must not be followed.
    if (side->kind == kSidePane || side->ids.empty()) continue;
    // A child id with no node is accepted, as BuildNode leaves such a side empty. Like there, the
    // first id of the side is the one that counts.
    if (layout.count(side->ids.front()) && !SubtreeIsTree(layout, side->ids.front(), visited)) return false;
  }
  return true;
}
}  // namespace

bool LayoutIsTree(const LayoutMap& layout, int rootId) {
  // the walks below go one call deep per level: a layout is bounded first
  if (layout.size() > kMostLayoutNodes) return false;
  std::set<int> visited;
  // Nodes that the root does not lead to are not examined, so a stray row does not make the layout
  // fail.
  return SubtreeIsTree(layout, rootId, visited);
}

namespace {
// With nodes 2 and 7 both at parentId 0, node 2 is the root, because the map is walked in id
// order; 7 is then built only if a side reached from 2 names it.
const LayoutNode* FindRoot(const LayoutMap& layout) {
  for (const auto& entry : layout)
    if (entry.second.parentId == 0) return &entry.second;
  return nullptr;
}

// Walks the sides as the build does: a pane side is a panel, any other side
// with ids leads to the node of its first id.
bool SubtreePlacesPanel(const LayoutMap& layout, const LayoutNode& node) {
  for (const LayoutSide* side : {&node.first, &node.second}) {
    // A pane without page kinds does not count, because CreateTabPanel makes no panel for an empty
    // list.
    if (side->ids.empty()) continue;
    if (side->kind == kSidePane) return true;
    const auto child = layout.find(side->ids.front());
    if (child != layout.end() && SubtreePlacesPanel(layout, child->second)) return true;
  }
  return false;
}
}  // namespace

bool LayoutPlacesPanel(const LayoutMap& layout) {
  const LayoutNode* root = FindRoot(layout);
  // The order of the tests matters: SubtreePlacesPanel remembers no visited nodes and would
  // recurse without end on a loop, so LayoutIsTree has to pass first.
  return root && LayoutIsTree(layout, root->id) && SubtreePlacesPanel(layout, *root);
}

// --- the manager ----------------------------------------------------------------

namespace {
// Added to both width and height when a page floats, which makes room for the caption and frame: a
// page of 600 by 400 gets a window of 640 by 440.
constexpr int kFloatGrowth = 40;
// Asks the main window to take the delivery quotation page out of its tabs.
constexpr UINT kMsgTakeOutDeliveryPage = 1070;
constexpr DWORD kFloatingStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
// Wider than the style set on floating, so that minimise and maximise boxes a window gained
// meanwhile go too. On a child window the same two bits mean WS_GROUP and WS_TABSTOP, so these are
// cleared as well.
constexpr DWORD kRedockRemovedStyle = kFloatingStyle | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// Strips blanks at both ends but not tabs or line ends: "  Orders " becomes "Orders". The cast
// needs a CString of char, so this code belongs to a non-Unicode build.
std::string Trimmed(const CString& text) {
  std::string value = static_cast<const char*>(text);
  const size_t first = value.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  const size_t last = value.find_last_not_of(' ');
  return value.substr(first, last - first + 1);
}
}  // namespace

CDragMgr& CDragMgr::Instance() {
  static CDragMgr manager;
  return manager;
}

CDragMgr::CDragMgr() = default;

CDragMgr::~CDragMgr() {
  ReleaseRetiredPanels();
  for (CTabPanel* panel : m_panels) delete panel;
  m_panels.clear();
  // The manager owns the outline. Release leaves it in place for the next Init, so this is where
  // it finally goes.
  if (m_outline) {
    if (m_outline->GetSafeHwnd()) m_outline->DestroyWindow();
    delete m_outline;
    m_outline = nullptr;
  }
}

void CDragMgr::Init(CSSplitter* splitter, const std::string& layoutFile, CCommandBase* mainWindow) {
  AfxOleInit();
  m_splitter = splitter;
  m_layoutFile = layoutFile;
  m_mainWindow = mainWindow;
  // When the main window is no page source, one set earlier through SetPageSource stays in use.
  if (auto* source = dynamic_cast<CDockPageSource*>(mainWindow)) m_pageSource = source;
  if (m_outline && !m_outline->GetSafeHwnd()) {
    // Its owner went, and the window with it.
    delete m_outline;
    m_outline = nullptr;
  }
  if (!m_outline) {
    m_outline = new CDragDashWnd;
    if (!m_outline->Create(CAppContext::Instance().GetMainWnd())) {
      // After a failed creation the pointer goes back to null, which HideDragOutline checks; drops
      // then work without an outline, and the next Init tries again.
      delete m_outline;
      m_outline = nullptr;
    }
  }
}

LayoutMap CDragMgr::LoadLayout(int layout) const {
  if (m_layoutFile.empty()) return LayoutMap();
  LayoutMap nodes = ParseLayout(ReadWholeValue(m_layoutFile, kLayoutSection, LayoutKey(layout)));
  // The same limit as in LayoutIsTree, applied before the nodes are kept: 1000 nodes pass, 1001
  // give an empty layout.
  if (nodes.size() > kMostLayoutNodes) {
    const std::string line = std::string("a stored layout of ") + std::to_string(nodes.size()) + " nodes (" +
                             LayoutKey(layout) + ") is more than a window holds; layout refused";
    CMyLog::Instance().Log("CDragMgr::LoadLayout", __LINE__, 1, 0, line.c_str());
    return LayoutMap();
  }
  return nodes;
}

void CDragMgr::LoadInitialLayout() {
  const bool nextToQuotation = CCopyDataSender::Instance().GetTargetWnd() != 0;
  m_currentLayout = LoadLayout(nextToQuotation ? kLayoutQuotation : kLayoutCurrent);
  // A stored layout that would leave the main panel empty (no root, a loop,
  // or no pane with a page) gives way to the preset like a missing one.
  if (LayoutPlacesPanel(m_currentLayout)) return;
  // The preset loaded here is not checked again. If it is missing too, the layout stays empty and
  // Rebuild returns when it finds no root.
  if (CAppContext::Instance().IsLinkMode()) {
    CConfigMgr::Instance().SetLayoutMode(0);
    m_currentLayout = LoadLayout(kLayoutFast);
  } else {
    m_currentLayout = LoadLayout(kLayoutDefault);
  }
}

// --- building ---------------------------------------------------------------------

SplitNode* CDragMgr::BuildNode(const LayoutNode& stored, SplitNode* parent, std::set<int>& visited) {
  // A node reached twice would make the tree a loop.
  if (!visited.insert(stored.id).second) return nullptr;
  auto* node = new SplitNode;
  node->id = stored.id;
  node->orientation = stored.direction;
  node->splitPos = stored.size;
  const LayoutSide* sides[2] = {&stored.first, &stored.second};
  for (int index = 0; index < 2; ++index) {
    const LayoutSide& side = *sides[index];
    CWnd** window = index == 0 ? &node->firstPane : &node->secondPane;
    SplitNode** child = index == 0 ? &node->firstChild : &node->secondChild;
    if (side.kind == kSidePane) {
      *window = CreatePane(side);
    } else if (!side.ids.empty()) {
      // A child id without a stored node leaves this side empty, and the rest of the tree is still
      // built.
      const auto found = m_currentLayout.find(side.ids.front());
      if (found != m_currentLayout.end()) *child = BuildNode(found->second, node, visited);
    }
  }
  // Children are built first, so each is attached to a parent that is not yet attached itself; the
  // root comes last, with a null parent.
  m_splitter->AttachNode(node, parent);
  return node;
}

// Adds to whatever the splitter holds and clears nothing. ApplyLayout and RedockPage therefore
// call ClearLayout before they come here.
void CDragMgr::Rebuild(bool skipPlacement) {
  if (!m_splitter) return;
  const LayoutNode* root = FindRoot(m_currentLayout);
  if (!root) return;
  // Checked before a window or node is made, so a refused layout leaves nothing half built.
  if (!LayoutIsTree(m_currentLayout, root->id)) {
    CMyLog::Instance().Log("CDragMgr::Rebuild", __LINE__, 1, 0,
                           "a layout node names itself or an ancestor as child; layout refused");
    return;
  }
  // The splitter window is created on the first build. It has to exist before BuildNode runs,
  // because CreateTabPanel makes it the parent of the panels and would otherwise fall back to the
  // host panel.
  if (!m_splitter->GetSafeHwnd()) {
    if (!m_hostPanel || !m_hostPanel->GetSafeHwnd()) return;
    CRect client;
    m_hostPanel->GetClientRect(&client);
    m_splitter->Create(WS_CHILD | WS_VISIBLE, m_hostPanel, UINT(root->id), client);
  }
  std::set<int> visited;
  BuildNode(*root, nullptr, visited);
  m_splitter->Relayout(skipPlacement);
}

void CDragMgr::ApplyLayout(int layout) {
  CConfigMgr& config = CConfigMgr::Instance();
  // The flag is cleared in memory and in the user's ini file before the message goes out, so code
  // that runs on the message finds both already changed.
  config.m_DeliveryQtInMain = false;
  config.WriteIniString("System", "DeliveryQtInMain", config.GetUserIniPath(), "0");
  CAppContext::Instance().SendMainWndMsg(kMsgTakeOutDeliveryPage, 1, 0);
  // Floating pages become hidden children of the main window first, so that the panels of the new
  // layout meet them as ordinary child windows again.
  RedockAllFloating();
  ClearLayout();
  m_currentLayout = LoadLayout(layout);
  Rebuild(false);
}

// --- saving -----------------------------------------------------------------------

LayoutSide CDragMgr::CaptureSide(CWnd* window, const SplitNode* child) const {
  LayoutSide side;
  if (window) {
    // The window is recognised by comparing pointers with the known panels. One that is not in the
    // list falls through and the side is recorded as a child node, or as empty.
    for (CTabPanel* panel : m_panels)
      if (panel == window) {
        side.kind = kSidePane;
        panel->AppendPageKinds(side.ids);
        return side;
      }
  }
  if (child) {
    side.kind = kSideChild;
    side.ids.push_back(child->id);
  }
  return side;
}

void CDragMgr::CaptureNode(const SplitNode* node, LayoutMap& layout) const {
  // An id already captured is skipped with its whole subtree. This ends the recursion on a
  // repeated node and makes unique ids a condition for a complete picture.
  if (!node || layout.count(node->id)) return;
  LayoutNode stored;
  stored.id = node->id;
  stored.direction = node->orientation;
  stored.size = node->splitPos;
  // The root gets 0, the mark by which FindRoot finds it when the layout is loaded again.
  stored.parentId = node->parent ? node->parent->id : 0;
  stored.rect = node->whole;
  stored.first = CaptureSide(node->firstPane, node->firstChild);
  stored.second = CaptureSide(node->secondPane, node->secondChild);
  // Entered before the recursion, so that the check at the top already knows this node when its
  // children are walked.
  layout.emplace(stored.id, stored);
  CaptureNode(node->firstChild, layout);
  CaptureNode(node->secondChild, layout);
}

LayoutMap CDragMgr::CaptureLiveLayout() const {
  LayoutMap layout;
  if (m_splitter) CaptureNode(m_splitter->GetRoot(), layout);
  return layout;
}

// Nodes are matched by id, and a node unknown to m_currentLayout, such as one added by a drop,
// stays as captured. A live pane of kind 5 over a stored 3,5 becomes 5,3: missing kinds go to the
// end. With as many live kinds as stored ones nothing is added.
LayoutMap CDragMgr::MergeStoredLayout(LayoutMap picture) const {
  for (auto& [id, node] : picture) {
    const auto stored = m_currentLayout.find(id);
    if (stored == m_currentLayout.end()) continue;
    // 0 means that no split position is set, as DockDrop leaves it when it reuses a node.
    if (node.size == 0) node.size = stored->second.size;
    LayoutSide* sides[2] = {&node.first, &node.second};
    const LayoutSide* storedSides[2] = {&stored->second.first, &stored->second.second};
    for (int index = 0; index < 2; ++index) {
      LayoutSide& side = *sides[index];
      const LayoutSide& storedSide = *storedSides[index];
      // FloatPage can leave a side empty without pruning the node. Taking the stored side here
      // keeps the place of a page that still floats when the layout is saved.
      if (side.kind == kSideEmpty && side.ids.empty()) {
        side = storedSide;
      } else if (side.kind == kSidePane && storedSide.kind == kSidePane && side.ids.size() < storedSide.ids.size()) {
        // Pages without a window at the moment keep their place.
        for (int kind : storedSide.ids)
          if (std::find(side.ids.begin(), side.ids.end(), kind) == side.ids.end()) side.ids.push_back(kind);
      }
    }
  }
  return picture;
}

// Has to run before ClearLayout, which empties both the live tree and the stored layout merged
// into it. The text goes to the current key even if the session began with a preset or the
// quotation layout, so those keys are left as they are.
void CDragMgr::SaveLayout() {
  CWnd* main = CAppContext::Instance().GetMainWnd();
  if (!main || !main->GetSafeHwnd() || !main->IsZoomed() || main->IsIconic() || m_layoutFile.empty()) return;
  const std::string text = FormatLayout(MergeStoredLayout(CaptureLiveLayout()));
  ::WritePrivateProfileString(kLayoutSection, LayoutKey(kLayoutCurrent), text.c_str(), m_layoutFile.c_str());
}

// --- panels -----------------------------------------------------------------------

void CDragMgr::ReleaseRetiredPanels() {
  // Must not run while a method of a retired panel or of its tab control is still on the call
  // stack. Callers therefore do this at the start of an operation, before they retire anything
  // new.
  for (CTabPanel* panel : m_retiredPanels) delete panel;
  m_retiredPanels.clear();
}

void CDragMgr::DestroyAllPanels() {
  ReleaseRetiredPanels();
  for (CTabPanel* panel : m_panels) {
    // The tree lets go of the panel first, so that no node is left with a pointer to a deleted
    // object.
    ClearPanelFromNode(panel);
    if (panel->GetSafeHwnd()) {
      panel->SetFreeTabItems(true);
      panel->GiveBackPages();
      panel->DestroyWindow();
    }
    // Deleted at once, unlike in RemovePanel, so this method must not be called from inside one of
    // these panels.
    delete panel;
  }
  m_panels.clear();
}

void CDragMgr::ClearLayout() {
  // Panels go before the splitter is reset, because ClearPanelFromNode still looks up their nodes.
  // m_snapshotLayout is left alone: RedockPage needs it right after this call.
  DestroyAllPanels();
  if (m_splitter) m_splitter->ResetLayout();
  m_currentLayout.clear();
}

void CDragMgr::Release() {
  // Comes first because it still needs m_splitter, which is set to null below.
  ClearLayout();
  m_snapshotLayout.clear();
  m_floatingWindows.clear();
  m_specialWindows.clear();
  m_splitter = nullptr;
  m_layoutFile.clear();
  m_mainWindow = nullptr;
  m_pageSource = nullptr;
  m_hostPanel = nullptr;
}

void CDragMgr::RegisterWindow(CWnd* window) {
  if (window) m_specialWindows.insert(window);
}

// Panels made by CreatePane or for a dragged page all have id 0, so an id tells panels apart only
// if it was given through CreateTabPanel.
CTabPanel* CDragMgr::FindTabPanel(int panelId) const {
  for (CTabPanel* panel : m_panels)
    if (panel->GetPanelId() == panelId && panel->GetSafeHwnd()) return panel;
  return nullptr;
}

CTabPanel* CDragMgr::CreateTabPanel(const std::vector<int>& pageKinds, int tabLayout, int panelId) {
  if (pageKinds.empty()) return nullptr;
  // The parent is the splitter, else the host panel, else the main window, whichever first has a
  // window.
  CWnd* parent = m_splitter && m_splitter->GetSafeHwnd() ? static_cast<CWnd*>(m_splitter) : m_hostPanel;
  if (!parent || !parent->GetSafeHwnd()) parent = CAppContext::Instance().GetMainWnd();
  auto* panel = new CTabPanel(nullptr);
  // Id and page kinds are set before Create, so they are in place when the window's own start-up
  // code runs.
  panel->SetPanelId(panelId);
  panel->SetPageKinds(pageKinds, tabLayout);
  if (!panel->Create(kTabPanelTemplate, parent)) {
    delete panel;
    return nullptr;
  }
  // The panel starts with no area; a later Relayout of the splitter gives it its place.
  panel->MoveWindow(0, 0, 0, 0, FALSE);
  panel->ShowWindow(SW_SHOW);
  // From here on the manager owns the panel. One whose window could not be created never gets this
  // far.
  m_panels.push_back(panel);
  return panel;
}

CTabPanel* CDragMgr::CreatePane(const LayoutSide& side) { return CreateTabPanel(side.ids, kStripTop, 0); }

CTabPanel* CDragMgr::CreatePanelForDraggedPage() {
  std::vector<int> kinds;
  // Without a page source or a dragged page the list stays empty, CreateTabPanel returns null and
  // DockDrop stops before it has changed anything.
  if (m_pageSource && DragState().dragPage) m_pageSource->GetPageKindsOfWindow(kinds, DragState().dragPage);
  if (kinds.size() > 1) kinds.resize(1);
  CTabPanel* panel = CreateTabPanel(kinds, kStripTop, 0);
  if (panel) panel->SetTabStripHeight(kTabStripHeight);
  return panel;
}

// Does not touch the splitter tree, so callers use ClearPanelFromNode first. A panel no longer in
// the list is ignored, which makes a second removal do nothing.
void CDragMgr::RemovePanel(CTabPanel* panel) {
  const auto found = std::find(m_panels.begin(), m_panels.end(), panel);
  if (found == m_panels.end()) return;
  m_panels.erase(found);
  if (panel->GetSafeHwnd()) {
    // The pages leave before the window goes, which takes its children.
    panel->GiveBackPages();
    panel->DestroyWindow();
  }
  // The panel's tab control may be running the drag that removed it; the
  // object goes once that call has returned.
  m_retiredPanels.push_back(panel);
}

void CDragMgr::ClearPanelFromNode(CTabPanel* panel) {
  if (!m_splitter || !panel) return;
  if (SplitNode* node = m_splitter->FindNodeOfWindow(panel)) node->RemovePane(panel);
}

// --- finders ----------------------------------------------------------------------

CTabPanel* CDragMgr::FindPanelByTabCtrl(const CMyTabCtrl* tabCtrl) const {
  if (!tabCtrl) return nullptr;
  for (CTabPanel* panel : m_panels)
    if (&panel->GetTabCtrl() == tabCtrl) return panel;
  return nullptr;
}

CWnd* CDragMgr::FindHostOfTabCtrl(CMyTabCtrl* tabCtrl) const {
  if (!tabCtrl || !tabCtrl->GetSafeHwnd()) return nullptr;
  CTabPanel* panel = FindPanelByTabCtrl(tabCtrl);
  if (!panel || !panel->GetSafeHwnd()) return nullptr;
  // Two steps up from the panel: its parent is the splitter, and the splitter's parent is the
  // host.
  CWnd* splitter = panel->GetParent();
  return splitter ? splitter->GetParent() : nullptr;
}

CWnd* CDragMgr::FindHostOfPage(CWnd* page) const {
  if (!page || !page->GetSafeHwnd()) return nullptr;
  // May be null. The loop tests for that, because a tab control without a window also has a null
  // handle and would otherwise match.
  const HWND parent = ::GetParent(page->GetSafeHwnd());
  for (CTabPanel* panel : m_panels)
    if (panel->GetTabCtrl().GetSafeHwnd() == parent && parent) return FindHostOfTabCtrl(&panel->GetTabCtrl());
  return nullptr;
}

CMyTabCtrl* CDragMgr::FindTabCtrlByPanelId(int panelId) const {
  for (CTabPanel* panel : m_panels)
    if (panel->GetPanelId() == panelId && panel->GetTabCtrl().GetSafeHwnd()) return &panel->GetTabCtrl();
  return nullptr;
}

// --- floating ---------------------------------------------------------------------

void CDragMgr::FloatPage(CWnd* page, bool allowed) {
  ReleaseRetiredPanels();
  if (!page || !allowed || !m_mainWindow || !m_mainWindow->IsOrderPanel(page) || !page->GetSafeHwnd()) return;
  CWnd* parent = page->GetParent();
  if (!parent) return;
  // Taken while the page is still in its tab, so that RedockPage can rebuild the arrangement with
  // the page in its old place.
  m_snapshotLayout = CaptureLiveLayout();
  // The page leaves its tab first, which hides it; it shows again as a
  // window of its own.
  auto* tabCtrl = dynamic_cast<CMyTabCtrl*>(CWnd::FromHandlePermanent(parent->GetSafeHwnd()));
  // The screen position is read before the page is taken out of the tab and given a new parent.
  CRect r;
  page->GetWindowRect(&r);
  if (tabCtrl) {
    tabCtrl->RemoveTabOfWindow(page);
    tabCtrl->Relayout();
  }
  // SetParent leaves the style bits alone, so WS_CHILD is exchanged for the popup style
  // separately, and SWP_FRAMECHANGED below makes the new frame take effect.
  page->SetParent(nullptr);
  page->ModifyStyle(WS_CHILD, kFloatingStyle);
  ::SetWindowPos(page->GetSafeHwnd(), HWND_TOPMOST, r.left, r.top, r.Width() + kFloatGrowth, r.Height() + kFloatGrowth,
                 SWP_SHOWWINDOW | SWP_FRAMECHANGED);
  page->CenterWindow();
  // A panel without tabs leaves the tree and is retired, not deleted, since its tab control may
  // have started this call.
  if (tabCtrl && tabCtrl->GetTabCount() == 0) {
    if (CTabPanel* panel = FindPanelByTabCtrl(tabCtrl)) {
      ClearPanelFromNode(panel);
      RemovePanel(panel);
    }
  }
  m_floatingWindows.insert(page);
  if (m_splitter) m_splitter->Relayout();
  CMsgNotifyMgr::Instance().Notify(kGroupDockNotices, kMsgPageDockChanged, reinterpret_cast<WPARAM>(this), 1);
}

void CDragMgr::MakeChildAgain(CWnd* window) {
  if (!window || !window->GetSafeHwnd()) return;
  // The child style is set before SetParent, the reverse of the order in FloatPage, as Windows
  // asks for when a top-level window becomes a child.
  window->ModifyStyle(kRedockRemovedStyle, WS_CHILD);
  // Until a panel takes it again the page waits, hidden, in the main window.
  window->ShowWindow(SW_HIDE);
  if (CWnd* main = CAppContext::Instance().GetMainWnd(); main && main->GetSafeHwnd() && main != window)
    window->SetParent(main);
}

void CDragMgr::RedockPage(CWnd* page) {
  ReleaseRetiredPanels();
  // The page is a child window again before the panels are rebuilt from the snapshot.
  MakeChildAgain(page);
  m_floatingWindows.erase(page);
  ClearLayout();
  // Copied after ClearLayout, which empties m_currentLayout. The whole tree is rebuilt, so changes
  // made since the page floated are replaced by the snapshot.
  m_currentLayout = m_snapshotLayout;
  Rebuild(false);
}

// Rebuilds nothing itself: the pages stay hidden in the main window until the caller builds a
// layout that shows them.
void CDragMgr::RedockAllFloating() {
  for (CWnd* window : m_floatingWindows) MakeChildAgain(window);
  m_floatingWindows.clear();
}

// --- dropping ---------------------------------------------------------------------

bool CDragMgr::IsDragActive() const { return DragState().dragWindow && DragState().targetTab; }

void CDragMgr::HideDragOutline() {
  if (m_outline && m_outline->GetSafeHwnd()) m_outline->ShowWindow(SW_HIDE);
}

void CDragMgr::OnTabDrop() {
  if (!IsDragActive() || !m_splitter) return;
  // Panels removed by an earlier drag are no longer on any call stack.
  ReleaseRetiredPanels();
  const TabDragState& state = DragState();
  // Panels and nodes are looked up before anything moves. If one of the four is missing, the tree
  // stays unchanged and just the outline is hidden.
  CTabPanel* source = FindPanelByTabCtrl(state.sourceTab);
  CTabPanel* target = FindPanelByTabCtrl(state.targetTab);
  SplitNode* sourceNode = source ? m_splitter->FindNodeOfWindow(source) : nullptr;
  SplitNode* targetNode = target ? m_splitter->FindNodeOfWindow(target) : nullptr;
  if (sourceNode && targetNode) {
    switch (state.dropZone) {
      case kZoneMerge:
        MergeDrop(source, target, sourceNode);
        break;
      case kZoneSwap:
        if (state.dragKind == kDragOneTab) SwapPagesDrop();
        else SwapPanelsDrop(source, target, sourceNode, targetNode);
        break;
      case kZoneLeft:
      case kZoneRight:
      case kZoneTop:
      case kZoneBottom:
        DockDrop(source, target, sourceNode, targetNode);
        break;
      default:
        break;
    }
  }
  HideDragOutline();
}

void CDragMgr::MergeDrop(CTabPanel* source, CTabPanel* target, SplitNode* sourceNode) {
  const TabDragState& state = DragState();
  CMyTabCtrl& from = source->GetTabCtrl();
  CMyTabCtrl& to = target->GetTabCtrl();
  // Dropped on its own tab control, the page is already where it should be; going on would remove
  // and add the same tabs.
  if (&from == &to) return;
  // Pages are collected before any is moved, because each removal shifts the tab indexes that
  // PageAt uses.
  std::vector<CWnd*> pages;
  if (state.dragKind == kDragTabGroup) {
    for (int index = 0; index < from.GetTabCount(); ++index)
      if (CWnd* page = from.PageAt(index); page && page->GetSafeHwnd()) pages.push_back(page);
  } else if (state.dragPage) {
    pages.push_back(state.dragPage);
  }
  for (CWnd* page : pages) {
    CString text;
    page->GetWindowText(text);
    const std::string title = Trimmed(text);
    from.RemoveTabOfWindow(page);
    page->SetParent(&to);
    to.InsertTab(to.GetTabCount(), title.c_str(), page);
  }
  to.Relayout();
  to.Invalidate();
  if (from.GetTabCount() > 0) {
    from.Relayout();
    from.Invalidate();
  } else {
    ClearPanelFromNode(source);
    RemovePanel(source);
  }
  // Follows the clearing of the source pane, so that a node emptied by the move can be found.
  // sourceNode is not used after this.
  m_splitter->PruneEmptyNodes(sourceNode);
  m_splitter->Relayout();
}

void CDragMgr::DockDrop(CTabPanel* source, CTabPanel* target, SplitNode* sourceNode, SplitNode* targetNode) {
  const TabDragState& state = DragState();
  const int zone = state.dropZone;
  CTabPanel* pane = nullptr;
  // A dragged group, or the single tab of a panel, moves the existing panel; a tab with neighbours
  // gets a new one.
  if (state.dragKind == kDragTabGroup || source->GetTabCtrl().GetTabCount() == 1) {
    // A panel cannot dock beside itself.
    if (source == target) return;
    pane = source;
    ClearPanelFromNode(source);
  } else {
    // Made before the tab leaves the source, so that a failure ends the drop with the page still
    // in its old tab.
    pane = CreatePanelForDraggedPage();
    if (!pane) return;
    source->GetTabCtrl().RemoveTabOfWindow(state.dragPage);
    source->GetTabCtrl().Relayout();
    pane->GetTabCtrl().Relayout();
  }
  // The dock zones are the node's dock codes.
  const int side = SplitNode::SideOfDockCode(zone);
  // If source and target shared a node, clearing the source above has already freed one half, and
  // the node is reused with a new direction. With two used parts a new node has to take the
  // target's place.
  if (targetNode->CountUsedParts() == 2) {
    auto* node = new SplitNode;
    // One above the highest id keeps ids unique, which CaptureNode relies on: with ids 1, 2 and 4
    // the new node gets 5.
    node->id = m_splitter->GetHighestId() + 1;
    node->SetOrientationFromDockCode(zone);
    // Has to be read before RemovePane clears the target from its node; it tells AddNode which
    // half the new node takes.
    const bool targetWasFirst = targetNode->firstPane == target;
    // Side 1 puts the moved pane first and the target second; the other side reverses them.
    node->firstPane = side == 1 ? static_cast<CWnd*>(pane) : target;
    node->secondPane = side == 1 ? static_cast<CWnd*>(target) : pane;
    targetNode->RemovePane(target);
    m_splitter->AddNode(node, targetNode, targetWasFirst);
  } else {
    targetNode->SetOrientationFromDockCode(zone);
    // The occupant goes to the side away from the zone.
    CWnd* occupantWindow = targetNode->firstPane ? targetNode->firstPane : targetNode->secondPane;
    SplitNode* occupantChild = targetNode->firstChild ? targetNode->firstChild : targetNode->secondChild;
    // Both halves are emptied after the occupant has been saved, so that no old pointer remains in
    // the half that is not assigned below.
    targetNode->firstPane = targetNode->secondPane = nullptr;
    targetNode->firstChild = targetNode->secondChild = nullptr;
    if (side == 1) {
      targetNode->firstPane = pane;
      targetNode->secondPane = occupantWindow;
      targetNode->secondChild = occupantChild;
    } else {
      targetNode->secondPane = pane;
      targetNode->firstPane = occupantWindow;
      targetNode->firstChild = occupantChild;
    }
    // The old split position belonged to another arrangement, so it goes back to 0, meaning not
    // set.
    targetNode->splitPos = 0;
    m_splitter->AttachNode(targetNode, targetNode->parent);
  }
  m_splitter->PruneEmptyNodes(sourceNode);
  m_splitter->Relayout();
}

void CDragMgr::SwapPagesDrop() {
  const TabDragState& state = DragState();
  CWnd* dragged = state.dragPage;
  CWnd* other = state.targetPage;
  CMyTabCtrl* from = state.sourceTab;
  CMyTabCtrl* to = state.targetTab;
  if (!dragged || !other || dragged == other) return;
  // Both positions are found before either tab changes. Within one control, page A at 0 and B at 2
  // end up as B at 0 and A at 2, with tab 2 selected last.
  const int draggedIndex = from->IndexOfWindow(dragged);
  const int otherIndex = to->IndexOfWindow(other);
  if (draggedIndex < 0 || otherIndex < 0) return;
  other->SetParent(from);
  dragged->SetParent(to);
  // Just the windows are exchanged. Both controls keep their number of tabs, so no panel runs
  // empty and no node needs pruning.
  from->SetTabWindow(draggedIndex, other);
  to->SetTabWindow(otherIndex, dragged);
  from->SelectTab(draggedIndex);
  to->SelectTab(otherIndex);
  from->Relayout();
  to->Relayout();
  m_splitter->Relayout();
}

void CDragMgr::SwapPanelsDrop(CTabPanel* source, CTabPanel* target, SplitNode* sourceNode, SplitNode* targetNode) {
  if (source == target) return;
  // Two ReplacePane calls on one node would not work: after the first, the target would stand in
  // both halves and the second could not tell them apart.
  if (sourceNode == targetNode) {
    sourceNode->SwapParts();
  } else {
    sourceNode->ReplacePane(source, target);
    targetNode->ReplacePane(target, source);
  }
  m_splitter->AttachNode(sourceNode, sourceNode->parent);
  m_splitter->AttachNode(targetNode, targetNode->parent);
  m_splitter->Relayout();
}

void CDragMgr::Recalc() {
  if (m_splitter) m_splitter->Relayout(false);
}

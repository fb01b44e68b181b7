#pragma once
// The layout manager of the main window's docked pages. The host panel owns
// a splitter whose tree divides its area into panes; every pane holds one
// tab panel whose tabs are pages, known by their page kind (a small integer
// kept by the main window). The single manager
//  - builds the splitter tree and its tab panels from a stored layout when
//    the host panel opens, and when the user picks another layout;
//  - changes the tree when the user drops a dragged tab or tab group on a
//    tab control (merge, swap, or dock to one side);
//  - floats a page out as a top-level window and puts it back;
//  - writes the current layout back to the layout file (section "layout",
//    key "cur_layout") when the host panel closes, while the main window is
//    maximised.
//
// A stored layout is a list of nodes, rows joined by "∧" and fields by "｜":
//   id｜direction｜parentId｜left,top,right,bottom｜size｜first｜second｜∧
// with each side "kind:value:" followed by "id," per id ("1:0:3,5" a pane
// of page kinds 3 and 5, "2:0:4" child node 4, "0:0:" empty).
//
// The manager asks the main window for page windows and their kinds
// through CDockPageSource, and whether a page may float through its
// CCommandBase. UI thread only.
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <afxwin.h>

class CCommandBase;
class CDragDashWnd;
class CMyTabCtrl;
class CSSplitter;
class CTabPanel;
struct SplitNode;

// The (page window, title) pairs of a tab panel, in tab order.
using TabPageList = std::vector<std::pair<CWnd*, CString>>;

// What the manager and the tab panels ask the main window.
class CDockPageSource {
 public:
  virtual ~CDockPageSource() = default;
  // Appends the page kind whose page window is `page`; nothing when none.
  virtual void GetPageKindsOfWindow(std::vector<int>& kinds, CWnd* page) = 0;
  // Empties `pages`, then appends (window, title) of every kind whose page
  // window exists, in the order of `kinds`.
  virtual void GetPagesOfKinds(TabPageList& pages, const std::vector<int>& kinds) = 0;
};

// Side kinds of a stored node.
constexpr int kSideEmpty = 0;
constexpr int kSidePane = 1;
constexpr int kSideChild = 2;

struct LayoutSide {
  int kind = kSideEmpty;
  int value = 0;         // written as 0, ignored when read
  std::vector<int> ids;  // page kinds of a pane, or the child node's id
};

struct LayoutNode {
  int id = 0;
  int direction = 0;
  int size = -1;
  int parentId = 0;
  RECT rect = {0, 0, 0, 0};
  LayoutSide first;
  LayoutSide second;
};

using LayoutMap = std::map<int, LayoutNode>;

// Drop zones of a dragged tab over a tab control.
enum DropZone {
  kZoneNone = 0,
  kZoneMerge = 1,
  kZoneSwap = 2,
  kZoneLeft = 3,
  kZoneRight = 4,
  kZoneTop = 5,
  kZoneBottom = 6,
};

// Kinds of drag.
constexpr int kDragOneTab = 1;
constexpr int kDragTabGroup = 2;

// The state of one tab drag, filled by the tab control that started it and
// read by the drop; cleared when the drag ends.
struct TabDragState {
  CWnd* dragPage = nullptr;
  CWnd* dragWindow = nullptr;
  CMyTabCtrl* sourceTab = nullptr;
  CMyTabCtrl* targetTab = nullptr;
  CWnd* targetPage = nullptr;
  int dragKind = 0;
  int dropZone = kZoneNone;
};
TabDragState& DragState();
void ClearDragState();

// Layout numbers and their keys in section "layout".
constexpr int kLayoutDefault = -1;
constexpr int kLayoutFast = 0;
constexpr int kLayoutLoose = 1;
constexpr int kLayoutQuotation = 2;
constexpr int kLayoutCurrent = -2;
const char* LayoutKey(int layout);

// The text of one side ("1:0:3,5"), and of one node's row without the row
// separator.
std::string FormatLayoutSide(const LayoutSide& side);
std::string FormatLayoutNode(const LayoutNode& node);
// Every node in id order, each row followed by "∧".
std::string FormatLayout(const LayoutMap& layout);
LayoutSide ParseLayoutSide(const std::string& text);
// Nodes keyed by id; the first row of an id wins.
LayoutMap ParseLayout(const std::string& text);
// The most nodes a stored layout may have; a larger one is refused whole
// (the main window holds a few dozen).
constexpr std::size_t kMostLayoutNodes = 1000;
// True when every child reference of the layout leads to a node that is
// not the node itself nor one of its ancestors (no node is reached twice
// from the root); false for a layout of more than kMostLayoutNodes.
bool LayoutIsTree(const LayoutMap& layout, int rootId);
// True when building the layout places at least one panel: it has a root (the
// first node in id order that hangs from no node), is a tree, and a pane
// naming at least one page kind is reached from the root.
bool LayoutPlacesPanel(const LayoutMap& layout);

class CDragMgr {
 public:
  static CDragMgr& Instance();
  CDragMgr();
  virtual ~CDragMgr();

  // Called once by the host panel when it opens: starts OLE, keeps the
  // splitter, the layout file and the main window, and makes the drag
  // outline. The page source is the main window when it is one.
  void Init(CSSplitter* splitter, const std::string& layoutFile, CCommandBase* mainWindow);
  void SetPageSource(CDockPageSource* source) { m_pageSource = source; }
  CDockPageSource* GetPageSource() const { return m_pageSource; }
  void SetHostPanel(CWnd* hostPanel) { m_hostPanel = hostPanel; }
  CWnd* GetHostPanel() const { return m_hostPanel; }
  CSSplitter* GetSplitter() const { return m_splitter; }
  const std::string& GetLayoutFile() const { return m_layoutFile; }

  // Chooses and loads the start layout: "HQ_layout" next to the quotation
  // program, else "cur_layout"; when that gives nothing "fast_layout" in
  // link mode, else "default_layout".
  void LoadInitialLayout();
  // Builds the splitter tree and panels from the current layout; with
  // skipPlacement only the minimum sizes are computed.
  void Rebuild(bool skipPlacement);
  // Replaces the whole arrangement by a stored layout.
  void ApplyLayout(int layout);
  // Writes the live tree to "cur_layout", only while the main window
  // exists, is maximised and is not minimised.
  void SaveLayout();
  void DestroyAllPanels();
  void ClearLayout();
  // Called when the host panel goes with the main window: the manager lets
  // go of the splitter, the layout file, the main window and its page
  // source, and the windows registered with it, so that a later layout
  // change with no main window touches none of them.
  void Release();

  // The names the main window uses.
  void ChooseLayout() { LoadInitialLayout(); }
  void BuildLayout(bool show) { Rebuild(!show); }
  void ShowLayout() { Recalc(); }
  void RecalcLayout() { Recalc(); }
  void SaveCurrentLayout() { SaveLayout(); }
  void DestroyPanels() { DestroyAllPanels(); }
  // Enters a window into the set of special panels (the order entry).
  void RegisterWindow(CWnd* window);
  bool IsRegisteredWindow(CWnd* window) const { return m_specialWindows.count(window) != 0; }
  // The tab panel whose panel id is `panelId`, or null.
  CTabPanel* FindTabPanel(int panelId) const;

  CTabPanel* CreateTabPanel(const std::vector<int>& pageKinds, int tabLayout, int panelId);
  virtual CTabPanel* CreatePane(const LayoutSide& side);
  CTabPanel* CreatePanelForDraggedPage();
  void RemovePanel(CTabPanel* panel);

  CTabPanel* FindPanelByTabCtrl(const CMyTabCtrl* tabCtrl) const;
  CWnd* FindHostOfTabCtrl(CMyTabCtrl* tabCtrl) const;
  CWnd* FindHostOfPage(CWnd* page) const;
  CMyTabCtrl* FindTabCtrlByPanelId(int panelId) const;

  void FloatPage(CWnd* page, bool allowed);
  void RedockPage(CWnd* page);
  void RedockAllFloating();
  // Carries out the drop described by the drag state.
  void OnTabDrop();
  bool IsDragActive() const;
  static bool IsSideZone(int zone) { return zone >= kZoneLeft && zone <= kZoneBottom; }
  void HideDragOutline();
  // Clears the side of the splitter node that holds the panel.
  void ClearPanelFromNode(CTabPanel* panel);
  void Recalc();

  // The stored layout of the number (whole, however long).
  LayoutMap LoadLayout(int layout) const;
  // The live splitter tree as stored nodes.
  LayoutMap CaptureLiveLayout() const;
  const LayoutMap& GetCurrentLayout() const { return m_currentLayout; }
  void SetCurrentLayout(const LayoutMap& layout) { m_currentLayout = layout; }
  const LayoutMap& GetSnapshotLayout() const { return m_snapshotLayout; }
  const std::vector<CTabPanel*>& GetPanels() const { return m_panels; }
  const std::set<CWnd*>& GetFloatingWindows() const { return m_floatingWindows; }
  CDragDashWnd* GetDragOutline() const { return m_outline; }

 private:
  SplitNode* BuildNode(const LayoutNode& stored, SplitNode* parent, std::set<int>& visited);
  void CaptureNode(const SplitNode* node, LayoutMap& layout) const;
  LayoutSide CaptureSide(CWnd* window, const SplitNode* child) const;
  void MergeDrop(CTabPanel* source, CTabPanel* target, SplitNode* sourceNode);
  void DockDrop(CTabPanel* source, CTabPanel* target, SplitNode* sourceNode, SplitNode* targetNode);
  void SwapPagesDrop();
  void SwapPanelsDrop(CTabPanel* source, CTabPanel* target, SplitNode* sourceNode, SplitNode* targetNode);
  void MakeChildAgain(CWnd* window);
  // The live picture with the stored layout's sizes, sides and page
  // kinds where the picture lacks them.
  LayoutMap MergeStoredLayout(LayoutMap picture) const;
  void ReleaseRetiredPanels();

  std::vector<CTabPanel*> m_panels;
  // Removed panels whose objects wait until the call that removed them
  // has returned.
  std::vector<CTabPanel*> m_retiredPanels;
  std::set<CWnd*> m_floatingWindows;
  LayoutMap m_currentLayout;
  LayoutMap m_snapshotLayout;
  CSSplitter* m_splitter = nullptr;
  std::string m_layoutFile;
  CCommandBase* m_mainWindow = nullptr;
  CWnd* m_hostPanel = nullptr;
  CDockPageSource* m_pageSource = nullptr;
  std::set<CWnd*> m_specialWindows;
  CDragDashWnd* m_outline = nullptr;
};

#pragma once
// The splitter control of the main window's host panel: a binary tree of
// split nodes divides the control's client area among panel windows. Every
// node splits its rectangle side by side (direction 1) or one above the
// other (direction 2), with a bar of fixed thickness between the two sides;
// each side holds a panel window or a further node.
//
// The user drags a bar to resize; a drag that would squeeze a side below its
// minimum pushes the bars of enclosing nodes of the same direction. The
// control keeps the sizes across resizes of the main window (separately for
// its normal and maximised state) and stores the first-side size of every
// node in the application profile (section "splt", entry "SplitterInfo",
// "id:size|" per node in pre-order) when it is destroyed, so the next run
// starts with the same bar positions.
//
// Panels report their minimum size through message 6024 (wParam and lParam
// point to the minimum width and height, both 32-bit).
#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <afxwin.h>

// Asks a panel window for its minimum size: wParam int* width, lParam int*
// height; a window that does not answer leaves them as they were.
constexpr UINT kMsgQueryMinSize = WM_USER + 5000;

// One node of the splitter tree.
struct CSplitterNode {
  int id = 1;
  int direction = 1;  // 1 sides left and right, 2 top and bottom
  int size = -1;      // extent of the first side along the direction; -1 unknown
  CSplitterNode* parent = nullptr;
  RECT rect = {0, 0, 0, 0};
  RECT firstRect = {0, 0, 0, 0};
  RECT secondRect = {0, 0, 0, 0};
  RECT barRect = {0, 0, 0, 0};
  CWnd* firstWindow = nullptr;
  CWnd* secondWindow = nullptr;
  CSplitterNode* firstChild = nullptr;
  CSplitterNode* secondChild = nullptr;
  int firstMinWidth = 0;
  int firstMinHeight = 0;
  int secondMinWidth = 0;
  int secondMinHeight = 0;

  // How many of the two sides hold a window or a child (0 to 2).
  int GetUsedSides() const;
  // Windows and children held, 0 to 4; 0 means the node is empty.
  int CountParts() const;
  // Clears the matching child pointer, deleting the child when asked.
  void DetachChild(CSplitterNode* child, bool destroy);
  // 0 the node, 1 the first side, 2 the second: width for direction 1,
  // else height.
  int GetExtent(int which) const;
  // Whether the side (1 or 2) holds a window with a handle or a child.
  bool HasSide(int side) const;
  // The side's minimum extent along the direction (1 or 2); the sum of
  // both for any other value.
  int GetMinExtent(int side) const;
  void UpdateSize();
  // Moves the bar along the direction; the first side's far edge and the
  // second side's near edge follow.
  void MoveBar(int amount);
  // Clears the side that holds the window; the side number, 0 when none.
  int RemoveWindow(CWnd* window);
};

class CSSplitter : public CStatic {
 public:
  CSSplitter();
  ~CSSplitter() override;

  // Creates the control without text; the control id is the first
  // highest id. Returns 1.
  int Create(DWORD style, CWnd* parent, UINT id, const RECT& rect);
  // Attaches a node under a parent (first or second side; null parent: the
  // root). A node of size -1 takes its stored size.
  void AddNode(CSplitterNode* node, CSplitterNode* parent, bool asFirst);
  // Attaches a node whose place in the parent is already set (or the root).
  void AttachNode(CSplitterNode* node, CSplitterNode* parent);
  // Computes the minimum sizes; unless minimumOnly, lays the whole tree out
  // in the client area and moves every window.
  void Relayout(bool minimumOnly = false);
  CSplitterNode* FindNodeOfWindow(CWnd* window) const;
  // Deletes the node and its emptied ancestors, up to the first that
  // still holds something.
  void PruneEmptyNodes(CSplitterNode* node);
  // Frees the tree and forgets the stored sizes.
  void ResetLayout();
  void RecreateBrushes();
  // The stored size of the node id, -1 when there is none.
  int LoadSavedSize(int id) const;

  CSplitterNode* GetRoot() const { return m_root; }
  void SetRoot(CSplitterNode* root) { m_root = root; }
  int GetHighestId() const { return m_highestId; }
  int GetBarThickness() const { return m_barThickness; }
  void SetColors(COLORREF background, COLORREF bar) {
    m_backgroundColor = background;
    m_barColor = bar;
  }
  // "id:size|" of every node in pre-order.
  std::string FormatSizes() const;
  // The nodes of the tree in pre-order.
  std::vector<CSplitterNode*> Nodes() const;
  // The state of the application's main window: 0 none, 1 minimised,
  // 3 maximised, 2 otherwise.
  static int MainWindowState();

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  using SizeMap = std::map<CSplitterNode*, int>;

  void ComputeMinimum(CSplitterNode* node, int& width, int& height);
  void WindowMinimum(CWnd* window, int& width, int& height) const;
  void LayoutNode(CSplitterNode* node, const RECT& rect, const double* proportion, const SizeMap* kept);
  void MoveWindows();
  void StoreSizes(SizeMap& map) const;
  bool MapFitsTree(const SizeMap& map) const;
  CSplitterNode* NodeOfBarAt(CPoint point) const;
  void SetSizeCursor(const CSplitterNode* node) const;
  void DrawTrackingLine(CPoint at);
  CPoint AllowedPoint(CPoint requested);
  void ApplyDrag();
  void DeleteTree(CSplitterNode* node);
  void RaiseHighestId(const CSplitterNode* node);
  void AdoptWindows(CSplitterNode* node);

  int m_highestId = 0;
  int m_barThickness = 2;
  CSplitterNode* m_root = nullptr;
  CBrush m_backgroundBrush;
  CBrush m_barBrush;
  COLORREF m_trackingColor;
  COLORREF m_backgroundColor;
  COLORREF m_barColor;
  int m_lastWidth = -1;
  int m_lastHeight = -1;
  int m_minimumSide = 6;
  SizeMap m_normalSizes;
  SizeMap m_maximisedSizes;
  SizeMap m_preMinimiseSizes;
  int m_lastState = 0;
  CPoint m_dragStart;
  CPoint m_dragPoint;
  CSplitterNode* m_draggedNode = nullptr;
  std::list<std::pair<CSplitterNode*, int>> m_pushList;
};

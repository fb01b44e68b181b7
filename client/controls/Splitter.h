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

#include "client/foundation/SplitNode.h"

// Asks a panel window for its minimum size: wParam int* width, lParam int*
// height; a window that does not answer leaves them as they were.
constexpr UINT kMsgQueryMinSize = WM_USER + 5000;

class CSSplitter : public CStatic {
 public:
  CSSplitter();
  ~CSSplitter() override;

  // Creates the control without text; the control id is the first
  // highest id. Returns 1.
  int Create(DWORD style, CWnd* parent, UINT id, const RECT& rect);
  // Attaches a node under a parent (first or second side; null parent: the
  // root). A node of size -1 takes its stored size.
  void AddNode(SplitNode* node, SplitNode* parent, bool asFirst);
  // Attaches a node whose place in the parent is already set (or the root).
  void AttachNode(SplitNode* node, SplitNode* parent);
  // Computes the minimum sizes; unless minimumOnly, lays the whole tree out
  // in the client area and moves every window.
  void Relayout(bool minimumOnly = false);
  SplitNode* FindNodeOfWindow(CWnd* window) const;
  // Deletes the node and its emptied ancestors, up to the first that
  // still holds something.
  void PruneEmptyNodes(SplitNode* node);
  // Frees the tree and forgets the stored sizes.
  void ResetLayout();
  void RecreateBrushes();
  // The stored size of the node id, -1 when there is none.
  int LoadSavedSize(int id) const;

  SplitNode* GetRoot() const { return m_root; }
  void SetRoot(SplitNode* root) { m_root = root; }
  int GetHighestId() const { return m_highestId; }
  int GetBarThickness() const { return m_barThickness; }
  void SetColors(COLORREF background, COLORREF bar) {
    m_backgroundColor = background;
    m_barColor = bar;
  }
  // "id:size|" of every node in pre-order.
  std::string FormatSizes() const;
  // The nodes of the tree in pre-order.
  std::vector<SplitNode*> Nodes() const;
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
  using SizeMap = std::map<SplitNode*, int>;

  void ComputeMinimum(SplitNode* node, int& width, int& height);
  void WindowMinimum(CWnd* window, int& width, int& height) const;
  void LayoutNode(SplitNode* node, const RECT& rect, const double* proportion, const SizeMap* kept);
  void MoveWindows();
  void StoreSizes(SizeMap& map) const;
  bool MapFitsTree(const SizeMap& map) const;
  SplitNode* NodeOfBarAt(CPoint point) const;
  void SetSizeCursor(const SplitNode* node) const;
  void DrawTrackingLine(CPoint at);
  CPoint AllowedPoint(CPoint requested);
  void ApplyDrag();
  void DeleteTree(SplitNode* node);
  void RaiseHighestId(const SplitNode* node);
  void AdoptWindows(SplitNode* node);

  int m_highestId = 0;
  int m_barThickness = 2;
  SplitNode* m_root = nullptr;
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
  SplitNode* m_draggedNode = nullptr;
  std::list<std::pair<SplitNode*, int>> m_pushList;
};

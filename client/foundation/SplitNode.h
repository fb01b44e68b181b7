#pragma once
// One node of the two-way split tree that arranges the main window's panels.
// A node divides its rectangle into a first and a second part, side by side
// (orientation 1) or one above the other (orientation 2), with a splitter bar
// between them; each part holds a pane or another node.
//
// The splitter control and the drag-and-dock manager build their trees of
// these nodes; id and parent belong to them.
//
// Dock codes say where a dropped pane goes: 3 and 5 address the first part,
// 4 and 6 the second; 3 and 4 ask for side-by-side parts, 5 and 6 for parts
// one above the other.
#include "client/foundation/WinRecords.h"

class CWnd;

struct SplitNode {
  int id = 1;
  int orientation = 1;  // 1 side by side, 2 one above the other, 0 unset
  int splitPos = -1;    // size of the first part; 0 or less when unset
  SplitNode* parent = nullptr;
  double ratio = 0.5;
  RECT whole = {0, 0, 0, 0};
  RECT first = {0, 0, 0, 0};
  RECT second = {0, 0, 0, 0};
  RECT bar = {0, 0, 0, 0};
  CWnd* firstPane = nullptr;
  CWnd* secondPane = nullptr;
  SplitNode* firstChild = nullptr;
  SplitNode* secondChild = nullptr;
  int minFirstWidth = 0;
  int minFirstHeight = 0;
  int minSecondWidth = 0;
  int minSecondHeight = 0;

  static int SideOfDockCode(int code);
  static int OrientationOfDockCode(int code);

  int SetOrientationFromDockCode(int code);
  void ResetSplitPos();
  void SwapParts();
  // Codes 3 and 5 the first part, any other the second.
  void SetPaneByDockCode(CWnd* pane, int code);
  void MakeRoom(int code);
  void ReplacePane(CWnd* oldPane, CWnd* newPane);
  // Clears the part that holds the pane; its side, 0 when none.
  int RemovePane(CWnd* pane);
  // Clears the part that holds the node, deleting it when asked.
  void RemoveChild(SplitNode* node, bool destroy);
  // (1, pane) when the part holds a pane, else (2, node) when it holds a
  // node, else (0, null). Side 1 is the first part, any other the second.
  int GetPart(int side, void** content) const;
  // True when the part's pane exists and has a window, or it holds a node.
  bool PartHasContent(int side) const;
  // How many of the two parts hold a pane or a node (0 to 2).
  int CountUsedParts() const;
  // Panes and nodes held, 0 to 4; 0 means the node is empty.
  int CountFilledSlots() const;
  // The part's minimum extent along the orientation (1 or 2); the sum of
  // both for any other value.
  int GetMinSize(int which) const;
  // 0 the whole node, 1 the first part, any other the second: the width
  // side by side, else the height.
  int GetExtent(int which) const;
  void SyncSplitPos();
  // Moves the bar along the orientation; the first part's far edge and the
  // second part's near edge follow.
  void MoveBar(int delta);
  // Moves the node's far edge (right, or bottom) and the second part's.
  void GrowAtEnd(int delta);
  // Moves the node's near edge (left, or top) and the first part's.
  void GrowAtStart(int delta);
  // Kept for the layout, which calls it after a drag; nothing to do here.
  void OnLayoutChanged() {}
};

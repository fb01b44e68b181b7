#pragma once
// One node of the two-way split tree that arranges the main window's panels.
// A node divides its rectangle into a first and a second part, side by side
// (orientation 1) or one above the other (orientation 2), with a splitter bar
// between them; each part holds a pane or another node.
//
// Dock codes say where a dropped pane goes: 3 and 5 address the first part,
// 4 and 6 the second; 3 and 4 ask for side-by-side parts, 5 and 6 for parts
// one above the other.
#include "client/foundation/WinRecords.h"

class CWnd;

struct SplitNode {
  int orientation = 1;  // 1 side by side, 2 one above the other, 0 unset
  int splitPos = -1;    // size of the first part; 0 or less when unset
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
  void SetPaneByDockCode(CWnd* pane, int code);
  void MakeRoom(int code);
  void ReplacePane(CWnd* oldPane, CWnd* newPane);
  int RemovePane(CWnd* pane);
  void RemoveChild(SplitNode* node, bool destroy);
  // (1, pane) when the part holds a pane, else (2, node) when it holds a
  // node, else (0, null). Side 1 is the first part, any other the second.
  int GetPart(int side, void** content) const;
  // True when the part's pane exists and has a window, or it holds a node.
  bool PartHasContent(int side) const;
  int CountUsedParts() const;
  int CountFilledSlots() const;
  int GetMinSize(int which) const;
  int GetExtent(int which) const;
  void SyncSplitPos();
  void MoveBar(int delta);
  void GrowAtEnd(int delta);
  void GrowAtStart(int delta);
  // Kept for the layout, which calls it after a drag; nothing to do here.
  void OnLayoutChanged() {}
};

#pragma once
// The dialog layout helper of Vantor1: keeps a dialog's child windows at
// their distances to the dialog's client edges (by move mode) or to edges
// of other windows (by edge links) when the dialog is resized. The least
// the updater needs of the trading client's layout helper of the same name.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/winuser.h"

class CChildMove {
 public:
  // Move-mode bits: the corner whose two edges keep their distances to the
  // parent's client edges; combined bits stretch the child.
  enum { kLeftTop = 1, kLeftBottom = 2, kRightTop = 4, kRightBottom = 8 };

  CChildMove() {}
  // Registers `child` (again: in its place). `edges` is a "|"-separated
  // list of two-letter items (child edge, reference edge: L T R B), one
  // reference window per item; the parent as reference counts by its
  // client area.
  void AddWindow(HWND child, int mode, const char* edges = nullptr, const std::vector<HWND>& references = {});
  // Moves every registered child to its place; the owner calls it on
  // every size change.
  void Relayout();
  HWND Parent() const { return m_parent; }
  void SetParent(HWND parent) { m_parent = parent; }

 private:
  struct Link {
    int childEdge;  // 0 left, 1 top, 2 right, 3 bottom
    HWND reference;
    int referenceEdge;
    int distance;
  };
  struct Entry {
    HWND window;
    int mode;
    int distance[4];  // to the parent's client edges, as in RECT order
    std::vector<Link> links;
  };
  RECT ChildRect(HWND window) const;  // in the parent's client coordinates
  RECT ReferenceRect(HWND window) const;
  HWND m_parent = nullptr;
  std::vector<Entry> m_entries;
};

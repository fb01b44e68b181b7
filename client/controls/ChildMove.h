#pragma once
// Helpers that move and size sibling child windows of a dialog when it is
// resized or a section of a form moves (parent client coordinates, one
// deferred batch per relayout):
// - TOOL::CChildMove keeps chosen edges at fixed distances from the edges of
//   the parent's client area or of other windows;
// - CRatioLayout shares the parent's width or height among a row or column
//   of windows in proportion to their first sizes;
// - CWndGroup moves, shows, hides, enables or disables a set of windows.
#include <vector>

#include <windows.h>
#include "platform/winuser.h"

namespace TOOL {

// Move modes, relative to the parent's client area.
constexpr int kMoveKeepLeftTop = 1;
constexpr int kMoveKeepLeftBottom = 2;
constexpr int kMoveKeepRightTop = 4;
constexpr int kMoveKeepRightBottom = 8;

class CChildMove {
 public:
  CChildMove() = default;
  ~CChildMove();
  CChildMove(const CChildMove&) = delete;
  CChildMove& operator=(const CChildMove&) = delete;

  void SetParent(HWND parent) { m_parent = parent; }
  // `anchors` is a "|"-separated list of two-letter tokens "XY" (each of
  // L, T, R, B): edge X of the window follows edge Y of the next reference
  // window among the extra HWND arguments. Registering a window again
  // replaces its entry in place.
  void AddWindow(HWND window, int mode, const char* anchors, ...);
  void Relayout(int clientWidth, int clientHeight);
  int Count() const { return int(m_entries.size()); }

 private:
  enum Edge { kLeft, kTop, kRight, kBottom, kEdges };
  struct Entry {
    int mode = 0;
    HWND window = nullptr;
    HWND references[kEdges] = {nullptr, nullptr, nullptr, nullptr};
    int distances[kEdges] = {0, 0, 0, 0};
    int referenceEdges[kEdges] = {-1, -1, -1, -1};
  };
  static int EdgeOf(char letter);
  static int EdgeValue(const RECT& rect, int edge);
  static RECT ReferenceRect(HWND reference, HWND parent);

  HWND m_parent = nullptr;
  std::vector<Entry*> m_entries;
};

}  // namespace TOOL

class CRatioLayout {
 public:
  static constexpr int kHorizontal = 8192;

  ~CRatioLayout() { Clear(); }
  // Reads up to `count` HWND arguments (stopping at a null handle).
  void Init(HWND parent, int direction, int count, ...);
  void Relayout(int clientWidth, int clientHeight);
  void Clear() { m_items.clear(); }
  int Count() const { return int(m_items.size()); }

 private:
  struct Item {
    RECT rect;
    HWND window;
    int gap;
    float share;
  };
  bool Horizontal() const { return m_direction == kHorizontal; }

  HWND m_parent = nullptr;
  int m_fixedLength = 0;
  int m_direction = kHorizontal;
  std::vector<Item> m_items;
};

class CWndGroup {
 public:
  void SetParent(HWND parent) { m_parent = parent; }
  void Add(HWND window);
  // Adds every sibling of the frame other than itself whose rectangle meets
  // the frame's, in z-order; returns how many.
  int CollectInside(HWND frame);
  void Move(const POINT* delta);
  void Enable(bool enable);
  void Show(int command);
  const RECT& GetRect() const { return m_rect; }
  int Count() const { return int(m_windows.size()); }

 private:
  std::vector<HWND> m_windows;
  HWND m_parent = nullptr;
  RECT m_rect{0, 0, 0, 0};
};

#pragma once
// Layout managers of the client's dialogs, on sibling child windows in the
// parent's client coordinates:
// - CControlAutoLayoutMgr flows groups of controls (a label and its field,
//   say) left to right and wraps them into rows like words of a text;
// - CMateLayoutMgr is such a flow whose groups are label-control pairs of a
//   fixed label width, control width and row height;
// - CCtrlGridLayout places label-control pairs of forms built at run time
//   in a grid of columns and rows.
// The flows move every window of a relayout in one deferred batch.
#include <list>
#include <vector>

#include <windows.h>
#include "platform/winuser.h"

class CLayoutGroup {
 public:
  void AddWindow(HWND hwnd);
  // The union of the windows' rectangles in parent client coordinates.
  void ComputeRect();
  const RECT& GetRect() const { return m_rect; }
  int Count() const { return int(m_windows.size()); }
  // True for an empty group; otherwise whether the first window exists and
  // has WS_VISIBLE.
  bool IsVisible() const;
  // Defers every live member to its position plus the offset.
  HDWP Move(HDWP defer, int dx, int dy);

 private:
  std::vector<HWND> m_windows;
  RECT m_rect{0, 0, 0, 0};
};

class CControlAutoLayoutMgr {
 public:
  explicit CControlAutoLayoutMgr(HWND parent);
  virtual ~CControlAutoLayoutMgr();
  CControlAutoLayoutMgr(const CControlAutoLayoutMgr&) = delete;
  CControlAutoLayoutMgr& operator=(const CControlAutoLayoutMgr&) = delete;

  void SetSpacing(int horizontal, int vertical);
  void GetSpacing(int& horizontal, int& vertical) const;
  void SetRowSpacing(int vertical) { m_verticalSpacing = vertical; }
  void SetMargins(int left, int right, int top, int bottom);
  RECT GetMargins() const { return RECT{m_leftMargin, m_topMargin, m_rightMargin, m_bottomMargin}; }
  void SetLeftMargin(int left) { m_leftMargin = left; }
  // A group of up to `count` windows (HWND arguments), stopping at a null
  // handle and skipping handles that are no windows.
  void AddGroup(int count, ...);
  // Places the groups for the client width; `needed` receives the size
  // the layout takes.
  void Relayout(int clientWidth, int clientHeight, SIZE* needed);
  int GroupCount() const { return int(m_groups.size()); }

 protected:
  void AppendGroup(CLayoutGroup* group) { m_groups.push_back(group); }

  std::list<CLayoutGroup*> m_groups;
  int m_horizontalSpacing = 10;
  int m_verticalSpacing = 5;
  int m_leftMargin = 10;
  int m_topMargin = 10;
  int m_rightMargin = 10;
  int m_bottomMargin = 10;
  HWND m_window;
};

class CMateLayoutMgr : public CControlAutoLayoutMgr {
 public:
  CMateLayoutMgr(HWND parent, int labelWidth, int controlWidth, int rowHeight, int gap);
  void SetLabelWidth(int width) { m_labelWidth = width; }
  HWND GetWindow() const { return m_window; }
  // Sizes and places the pair in a row of the row height, then adds it as
  // one group.
  void AddMate(HWND label, HWND control);

 private:
  int m_labelWidth;
  int m_controlWidth;
  int m_rowHeight;
  int m_gap;
};

class CCtrlGridLayout {
 public:
  // Item kinds: an ordinary pair, a pair whose control spans all columns,
  // and a pair after which the row ends.
  static constexpr int kItemNormal = 0;
  static constexpr int kItemFullWidth = 1;
  static constexpr int kItemEndsRow = 2;

  explicit CCtrlGridLayout(HWND parent) : m_parent(parent) {}
  virtual ~CCtrlGridLayout() = default;
  void AddItem(HWND label, HWND control, int kind);
  void Layout();
  SIZE GetSize() const;

  int m_columns = 0;
  int m_column = 0;
  int m_row = 0;
  int m_labelWidth = 130;
  int m_controlWidth = 200;
  int m_rowHeight = 24;
  int m_columnGap = 10;
  int m_rowGap = 3;
  int m_labelGap = 3;
  POINT m_origin{0, 0};

 private:
  struct Item {
    HWND label;
    HWND control;
    int kind;
  };
  void PlaceItem(const Item& item);

  HWND m_parent;
  std::vector<Item> m_items;
};

// The window's rectangle in its parent's client coordinates.
RECT RectInParent(HWND hwnd);

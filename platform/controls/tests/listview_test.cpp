// The list view in report view: columns and items, selection by mouse and
// keyboard, sorting through column clicks, custom-draw colours read back from
// pixels, hit tests, owner draw, owner data, check boxes, label editing, and
// a list of 100,000 items that scrolls and repaints.
#include "platform/base/tests/suite_paths.h"
#include "notify_fixture.h"
#include "platform/controls_test.h"
#include "platform/winbase.h"
#include "platform/winstr.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

using namespace platform::test;
using ctltest::Parent;

namespace {

const int kId = 42;

// Pictures go to the build folder.
std::string pngPath(const char* name) { return suitepaths::BinaryDir() + "/" + name; }

struct ListFixture : ::testing::Test {
  std::unique_ptr<Parent> p;
  HWND lv = nullptr;
  void SetUp() override { p.reset(new Parent(420, 320)); }
  void TearDown() override { p.reset(); }
  HWND make(DWORD style, int cx = 400, int cy = 300) {
    lv = p->child(WC_LISTVIEW, LVS_REPORT | style, kId, 0, 0, cx, cy);
    return lv;
  }
  void columns(std::initializer_list<std::pair<const char*, int>> cols) {
    int i = 0;
    for (auto& c : cols) {
      LVCOLUMNA col{};
      col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
      col.pszText = (LPSTR)c.first;
      col.cx = c.second;
      col.fmt = i == 2 ? LVCFMT_RIGHT : LVCFMT_LEFT;
      ASSERT_EQ(ListView_InsertColumn(lv, i, &col), i);
      ++i;
    }
  }
  int add(const char* text, LPARAM data, std::initializer_list<const char*> subs = {}) {
    LVITEMA it{};
    it.mask = LVIF_TEXT | LVIF_PARAM;
    it.iItem = ListView_GetItemCount(lv);
    it.pszText = (LPSTR)text;
    it.lParam = data;
    int i = ListView_InsertItem(lv, &it);
    int s = 1;
    for (const char* t : subs) ListView_SetItemText(lv, i, s++, t);
    return i;
  }
  void fill(int n) {
    char b[32];
    for (int i = 0; i < n; ++i) {
      snprintf(b, sizeof b, "项%03d", i);
      add(b, i);
    }
  }
  std::string text(int i, int sub) {
    char b[128] = "";
    ListView_GetItemText(lv, i, sub, b, sizeof b);
    return b;
  }
  std::vector<int> selected() {
    std::vector<int> v;
    for (int i = ListView_GetNextItem(lv, -1, LVNI_SELECTED); i >= 0; i = ListView_GetNextItem(lv, i, LVNI_SELECTED))
      v.push_back(i);
    return v;
  }
  int focused() { return ListView_GetNextItem(lv, -1, LVNI_FOCUSED); }
  RECT itemRect(int i, int code = LVIR_BOUNDS) {
    RECT r{};
    ListView_GetItemRect(lv, i, &r, code);
    return r;
  }
  void clickItem(int i, int x = 20) {
    RECT r = itemRect(i);
    Click(lv, x, (r.top + r.bottom) / 2);
  }
  void clickWith(UINT vk, int i) {
    KeyDown(vk);
    Pump();
    clickItem(i);
    KeyUp(vk);
    Pump();
  }
  // a right click in between keeps two left clicks from making a double click
  void breakDoubleClick() { PostMessage(lv, WM_NULL, 0, 0); }
};

// An image list of 16 x 16 images keyed on magenta: image i a square of
// colours[i], `inset` pixels in from each edge.
HIMAGELIST SquareImages(std::initializer_list<COLORREF> colours, int inset) {
  const int n = int(colours.size());
  HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, n, n);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP b = CreateCompatibleBitmap(nullptr, 16 * n, 16);
  HGDIOBJ o = SelectObject(dc, b);
  RECT all{0, 0, 16 * n, 16};
  HBRUSH key = CreateSolidBrush(RGB(255, 0, 255));
  FillRect(dc, &all, key);
  DeleteObject(key);
  int i = 0;
  for (COLORREF colour : colours) {
    RECT square{16 * i + inset, inset, 16 * i + 16 - inset, 16 - inset};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &square, brush);
    DeleteObject(brush);
    ++i;
  }
  SelectObject(dc, o);
  ImageList_AddMasked(il, b, RGB(255, 0, 255));
  DeleteObject(b);
  DeleteDC(dc);
  return il;
}

// The list printed into a bitmap of the given size, and the pixels in which
// two such pictures differ inside and outside a rectangle.
class Printed {
 public:
  Printed(int width, int height) : width_(width), height_(height) {
    surface_ = PlatformCreateBitmap32(width, height, &bits_);
    dc_ = PlatformCreateBitmapDC(surface_, 0, 0, nullptr);
  }
  ~Printed() {
    DeleteDC(dc_);
    DeleteObject(surface_);
  }
  std::vector<uint32_t> Of(HWND lv) {
    SendMessage(lv, WM_PRINTCLIENT, (WPARAM)dc_, 0);
    GdiFlush();
    const uint32_t* p = (const uint32_t*)bits_;
    return std::vector<uint32_t>(p, p + width_ * height_);
  }
  struct Changes {
    int inside = 0, outside = 0;
  };
  Changes Between(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const RECT& r) const {
    Changes c;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        if (a[y * width_ + x] != b[y * width_ + x]) ++(in ? c.inside : c.outside);
      }
    return c;
  }

 private:
  int width_, height_;
  void* bits_ = nullptr;
  HBITMAP surface_;
  HDC dc_;
};

// A bar the owner hid stays hidden through what makes the list lay itself
// out again (items, sizes, column widths), until the owner shows it; the
// other bar keeps coming and going as the rows need it.
TEST_F(ListFixture, AScrollBarTheOwnerHidStaysHidden) {
  make(0, 200, 120);
  columns({{"wide", 10000}});
  auto bars = [&] {
    const LONG style = GetWindowLong(lv, GWL_STYLE);
    return std::string(style & WS_HSCROLL ? "H" : "-") + (style & WS_VSCROLL ? "V" : "-");
  };
  fill(2);
  ASSERT_EQ("H-", bars()) << "the wide column needs the horizontal bar";
  ShowScrollBar(lv, SB_HORZ, FALSE);
  struct Step {
    const char* name;
    std::function<void()> act;
    const char* bars;
  } steps[] = {
      {"the owner hid it", [] {}, "--"},
      {"rows come", [&] { fill(30); }, "-V"},
      {"the list is resized", [&] { SetWindowPos(lv, nullptr, 0, 0, 180, 100, SWP_NOMOVE | SWP_NOZORDER); }, "-V"},
      {"the column is widened", [&] { ListView_SetColumnWidth(lv, 0, 12000); }, "-V"},
      {"the rows go", [&] { ListView_DeleteAllItems(lv); }, "--"},
      {"the owner shows it again", [&] { ShowScrollBar(lv, SB_HORZ, TRUE); }, "H-"},
      {"and the list keeps it as it needs it", [&] { fill(3); }, "H-"},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(step.bars, bars()) << step.name;
  }
}

TEST_F(ListFixture, ColumnsItemsSubItemsAndData) {
  make(0);
  columns({{"代码", 80}, {"名称", 100}, {"价格", 60}});
  EXPECT_EQ(add("600000", 11, {"浦发银行", "10.50"}), 0);
  EXPECT_EQ(add("000001", 22, {"平安银行"}), 1);
  // inserting before an item moves it down
  LVITEMA it{};
  it.mask = LVIF_TEXT | LVIF_PARAM;
  it.iItem = 1;
  it.pszText = (LPSTR) "中间";
  it.lParam = 33;
  EXPECT_EQ(ListView_InsertItem(lv, &it), 1);
  it.iItem = 99;  // past the end: appended
  EXPECT_EQ(ListView_InsertItem(lv, &it), 3);
  it.iSubItem = 1;  // items are inserted as sub-item 0 only
  EXPECT_EQ(ListView_InsertItem(lv, &it), -1);
  EXPECT_EQ(ListView_GetItemCount(lv), 4);
  EXPECT_EQ(text(0, 1), "浦发银行");
  EXPECT_EQ(text(0, 2), "10.50");
  EXPECT_EQ(text(2, 0), "000001");
  EXPECT_EQ(text(2, 2), "");
  EXPECT_EQ(text(9, 0), "");
  LVITEMA g{};
  g.mask = LVIF_PARAM | LVIF_STATE;
  g.iItem = 2;
  g.stateMask = 0xFFFF;
  ASSERT_TRUE(ListView_GetItem(lv, &g));
  EXPECT_EQ(g.lParam, 22);
  EXPECT_EQ(g.state, 0u);
  g.iItem = 4;
  EXPECT_FALSE(ListView_GetItem(lv, &g));
  // LVM_SETITEM on sub-item text, item data, image
  LVITEMA s{};
  s.mask = LVIF_PARAM | LVIF_TEXT;
  s.iItem = 2;
  s.lParam = 77;
  s.pszText = (LPSTR) "000002";
  EXPECT_TRUE(ListView_SetItem(lv, &s));
  EXPECT_EQ(text(2, 0), "000002");
  g.iItem = 2;
  ListView_GetItem(lv, &g);
  EXPECT_EQ(g.lParam, 77);
  // a short buffer is cut, as the length says
  char small[4];
  EXPECT_EQ(ListView_GetItemText(lv, 0, 1, small, sizeof small), 3);
  // columns
  char name[32];
  LVCOLUMNA col{};
  col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
  col.pszText = name;
  col.cchTextMax = sizeof name;
  ASSERT_TRUE(ListView_GetColumn(lv, 1, &col));
  EXPECT_STREQ(name, "名称");
  EXPECT_EQ(col.cx, 100);
  EXPECT_EQ(col.iSubItem, 1);
  EXPECT_EQ(ListView_GetColumnWidth(lv, 2), 60);
  EXPECT_TRUE(ListView_SetColumnWidth(lv, 2, 90));
  EXPECT_EQ(ListView_GetColumnWidth(lv, 2), 90);
  HWND hd = ListView_GetHeader(lv);
  ASSERT_NE(hd, nullptr);
  EXPECT_EQ(Header_GetItemCount(hd), 3);
  HDITEMA hi{};
  hi.mask = HDI_WIDTH;
  Header_GetItem(hd, 2, &hi);
  EXPECT_EQ(hi.cxy, 90);
  EXPECT_TRUE(ListView_DeleteColumn(lv, 1));
  EXPECT_EQ(Header_GetItemCount(hd), 2);
  EXPECT_FALSE(ListView_DeleteColumn(lv, 5));
  // text kept by the parent
  ListView_SetItemText(lv, 3, 0, LPSTR_TEXTCALLBACK);
  p->answer = [](UINT m, WPARAM, LPARAM lp, LRESULT*) {
    if (m == WM_NOTIFY && ((NMHDR*)lp)->code == LVN_GETDISPINFO) {
      auto* di = (NMLVDISPINFO*)lp;
      if (di->item.mask & LVIF_TEXT) lstrcpyn(di->item.pszText, "回调", di->item.cchTextMax);
    }
    return false;
  };
  EXPECT_EQ(text(3, 0), "回调");
  EXPECT_EQ(ListView_GetStringWidth(lv, "回调"), ListView_GetStringWidth(lv, "回") * 2);
}

TEST_F(ListFixture, TheFontSetsRowAndHeaderHeights) {
  make(0);
  columns({{"名称", 100}});
  fill(3);
  RECT hr;
  GetWindowRect(ListView_GetHeader(lv), &hr);
  int row = itemRect(0).bottom - itemRect(0).top, head = hr.bottom - hr.top;
  EXPECT_EQ(itemRect(0).top, head);  // the rows start below the header
  HFONT big = CreateFont(-28, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
  SendMessage(lv, WM_SETFONT, (WPARAM)big, TRUE);
  GetWindowRect(ListView_GetHeader(lv), &hr);
  EXPECT_GT(itemRect(0).bottom - itemRect(0).top, row + 10);
  EXPECT_GT(hr.bottom - hr.top, head + 10);
  EXPECT_EQ(itemRect(0).top, hr.bottom - hr.top);
  EXPECT_EQ((HFONT)SendMessage(lv, WM_GETFONT, 0, 0), big);
  // an image list taller than the text makes taller rows
  SendMessage(lv, WM_SETFONT, 0, TRUE);
  HIMAGELIST il = ImageList_Create(32, 32, ILC_COLOR24, 1, 1);
  ListView_SetImageList(lv, il, LVSIL_SMALL);
  EXPECT_GE(itemRect(0).bottom - itemRect(0).top, 32);
  DestroyWindow(lv);
  DeleteObject(big);
}

TEST_F(ListFixture, SelectionWithTheMouseAndModifiers) {
  make(LVS_SHOWSELALWAYS);
  columns({{"名称", 120}, {"数量", 80}});
  fill(10);
  p->codes.clear();
  clickItem(2);
  EXPECT_EQ(selected(), std::vector<int>{2});
  EXPECT_EQ(focused(), 2);
  EXPECT_EQ(ListView_GetSelectionMark(lv), 2);
  // the changes came as changing/changed pairs, then the click
  auto ev = p->events();
  std::vector<UINT> want{(UINT)NM_SETFOCUS, (UINT)LVN_ITEMCHANGING, (UINT)LVN_ITEMCHANGED, (UINT)NM_CLICK};
  EXPECT_EQ(ev, want);
  Click(lv, 5, 5, 1);  // (in the header: only keeps the next clicks single)
  clickWith(VK_SHIFT, 5);
  EXPECT_EQ(selected(), std::vector<int>({2, 3, 4, 5}));
  EXPECT_EQ(focused(), 5);
  EXPECT_EQ(ListView_GetSelectionMark(lv), 2);
  clickWith(VK_CONTROL, 8);
  EXPECT_EQ(selected(), std::vector<int>({2, 3, 4, 5, 8}));
  clickWith(VK_CONTROL, 3);
  EXPECT_EQ(selected(), std::vector<int>({2, 4, 5, 8}));
  EXPECT_EQ(ListView_GetSelectedCount(lv), 4u);
  // a plain click selects one
  clickItem(7);
  EXPECT_EQ(selected(), std::vector<int>{7});
  // a click below the items clears the selection
  Click(lv, 20, 280);
  EXPECT_TRUE(selected().empty());
  EXPECT_EQ(ListView_GetSelectedCount(lv), 0u);

  // the parent may refuse a change
  p->answer = [](UINT m, WPARAM, LPARAM lp, LRESULT* r) {
    if (m == WM_NOTIFY && ((NMHDR*)lp)->code == LVN_ITEMCHANGING && ((NMLISTVIEW*)lp)->iItem == 4)
      return *r = TRUE, true;
    return false;
  };
  clickItem(4);
  EXPECT_TRUE(selected().empty());
  p->answer = nullptr;

  // states set by messages; -1 means every item
  ListView_SetItemState(lv, -1, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(ListView_GetSelectedCount(lv), 10u);
  ListView_SetItemState(lv, -1, 0, LVIS_SELECTED);
  EXPECT_EQ(ListView_GetSelectedCount(lv), 0u);
  ListView_SetItemState(lv, 6, LVIS_FOCUSED, LVIS_FOCUSED);
  ListView_SetItemState(lv, 1, LVIS_FOCUSED, LVIS_FOCUSED);  // the focus moves, it is never on two items
  EXPECT_EQ(focused(), 1);
  EXPECT_EQ(ListView_GetItemState(lv, 6, LVIS_FOCUSED), 0u);
  EXPECT_EQ(ListView_GetNextItem(lv, 1, LVNI_FOCUSED), -1);
  EXPECT_EQ(ListView_GetNextItem(lv, -1, LVNI_ALL), 0);
  EXPECT_EQ(ListView_GetNextItem(lv, 3, LVNI_ABOVE), 2);
  EXPECT_EQ(ListView_GetNextItem(lv, 3, LVNI_BELOW), 4);
  EXPECT_EQ(ListView_GetNextItem(lv, 9, LVNI_ALL), -1);
}

TEST_F(ListFixture, SingleSelectionIgnoresModifiers) {
  make(LVS_SINGLESEL);
  columns({{"名称", 120}});
  fill(6);
  clickItem(1);
  clickWith(VK_SHIFT, 4);
  EXPECT_EQ(selected(), std::vector<int>{4});
  clickWith(VK_CONTROL, 2);
  EXPECT_EQ(selected(), std::vector<int>{2});
  ListView_SetItemState(lv, 5, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(selected(), std::vector<int>{5});
}

TEST_F(ListFixture, KeyboardNavigation) {
  make(0, 400, 200);
  columns({{"名称", 120}});
  fill(50);
  int pp = ListView_GetCountPerPage(lv);
  ASSERT_GT(pp, 3);
  SetFocus(lv);
  Pump();
  struct Step {
    UINT vk;
    std::vector<UINT> mods;
    int focus;
    std::vector<int> sel;  // empty: not checked
  } steps[] = {
      {VK_DOWN, {}, 0, {0}},  // nothing focused: the first item
      {VK_DOWN, {}, 1, {1}},
      {VK_DOWN, {VK_SHIFT}, 2, {1, 2}},
      {VK_DOWN, {VK_SHIFT}, 3, {1, 2, 3}},
      {VK_UP, {VK_SHIFT}, 2, {1, 2}},
      {VK_DOWN, {VK_CONTROL}, 3, {1, 2}},  // only the focus moves
      {VK_SPACE, {VK_CONTROL}, 3, {1, 2, 3}},
      {VK_END, {}, 49, {49}},
      {VK_HOME, {}, 0, {0}},
      {VK_NEXT, {}, pp - 1, {pp - 1}},          // to the bottom of the page
      {VK_NEXT, {}, 2 * pp - 2, {2 * pp - 2}},  // then a page further (the page now starts at pp - 1)
      {VK_PRIOR, {}, pp - 1, {pp - 1}},         // to the top of the page
      {VK_PRIOR, {}, 0, {0}},                   // then a page further
      {VK_UP, {}, 0, {0}},                      // nothing above the first
  };
  for (auto& s : steps) {
    if (s.mods.empty()) Key(s.vk);
    else Key(s.vk, {s.mods[0]});
    EXPECT_EQ(focused(), s.focus) << "key " << s.vk;
    if (!s.sel.empty()) {
      EXPECT_EQ(selected(), s.sel) << "key " << s.vk;
    }
    // the focused item is always on screen
    int top = ListView_GetTopIndex(lv);
    EXPECT_GE(focused(), top);
    EXPECT_LT(focused(), top + pp);
  }
  // the parent hears of each key
  p->codes.clear();
  Key(VK_DOWN);
  EXPECT_EQ(p->countOf(LVN_KEYDOWN), 1);
  // Enter activates the focused item
  p->codes.clear();
  Key(VK_RETURN);
  EXPECT_EQ(p->events(), std::vector<UINT>({(UINT)LVN_KEYDOWN, (UINT)NM_RETURN, (UINT)LVN_ITEMACTIVATE}));
  // typing finds an item by its beginning
  Type("项02");
  EXPECT_EQ(focused(), 20);
}

// Sorting through the column click: the parent sorts by the clicked column.
struct SortState {
  HWND lv;
  int col;
  bool asc;
};
int CALLBACK compareByText(LPARAM a, LPARAM b, LPARAM ctx) {
  auto* s = (SortState*)ctx;
  // the items keep their places during the sort, so indexes stored as data
  // still find them
  char x[64], y[64];
  ListView_GetItemText(s->lv, (int)a, s->col, x, sizeof x);
  ListView_GetItemText(s->lv, (int)b, s->col, y, sizeof y);
  int c = strcmp(x, y);
  return s->asc ? c : -c;
}

TEST_F(ListFixture, DeletingAColumnMovesTheLaterSubItemsDown) {
  make(0);
  columns({{"", 0}, {"代码", 80}, {"名称", 100}, {"价格", 60}});
  add("placeholder", 1, {"600000", "浦发银行", "10.50"});
  // The placeholder column 0 goes: its label goes with it, the first
  // column shows sub-item 0 and is reported as such.
  ASSERT_TRUE(ListView_DeleteColumn(lv, 0));
  for (int column = 0; column < 3; ++column) {
    LVCOLUMNA col{};
    col.mask = LVCF_SUBITEM;
    ASSERT_TRUE(ListView_GetColumn(lv, column, &col));
    EXPECT_EQ(col.iSubItem, column);
  }
  EXPECT_EQ(text(0, 0), "600000");
  EXPECT_EQ(text(0, 1), "浦发银行");
  EXPECT_EQ(text(0, 2), "10.50");
  RECT label{LVIR_LABEL, 0, 0, 0};
  ASSERT_TRUE(SendMessage(lv, LVM_GETSUBITEMRECT, 0, (LPARAM)&label));
  EXPECT_EQ(label.right - label.left, 80);  // the first column's label, not the whole row
  // A middle column: the ones after it move down, the first stays.
  ASSERT_TRUE(ListView_DeleteColumn(lv, 1));
  EXPECT_EQ(text(0, 0), "600000");
  EXPECT_EQ(text(0, 1), "10.50");
  EXPECT_EQ(text(0, 2), "");
}

TEST_F(ListFixture, ColumnClickSortsThroughSortItems) {
  make(0);
  columns({{"代码", 80}, {"名称", 100}});
  const char* codes[] = {"600036", "000001", "300750", "601318"};
  const char* names[] = {"招商银行", "平安银行", "宁德时代", "中国平安"};
  for (int i = 0; i < 4; ++i) add(codes[i], i, {names[i]});
  SortState state{lv, 0, true};
  std::vector<int> clicked;
  p->answer = [&](UINT m, WPARAM, LPARAM lp, LRESULT*) {
    if (m == WM_NOTIFY && ((NMHDR*)lp)->code == LVN_COLUMNCLICK) {
      auto* nm = (NMLISTVIEW*)lp;
      clicked.push_back(nm->iSubItem);
      state.asc = state.col == nm->iSubItem ? !state.asc : true;
      state.col = nm->iSubItem;
      // item data := current index, as the compare function reads by index
      for (int i = 0; i < ListView_GetItemCount(lv); ++i) {
        LVITEMA it{};
        it.mask = LVIF_PARAM;
        it.iItem = i;
        it.lParam = i;
        ListView_SetItem(lv, &it);
      }
      ListView_SortItems(lv, compareByText, (LPARAM)&state);
    }
    return false;
  };
  ListView_SetItemState(lv, 2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);  // 300750
  HWND hd = ListView_GetHeader(lv);
  RECT r;
  Header_GetItemRect(hd, 0, &r);
  state.col = -1;
  Click(hd, r.left + 20, 8);
  EXPECT_EQ(clicked, std::vector<int>{0});
  std::vector<std::string> got;
  for (int i = 0; i < 4; ++i) got.push_back(text(i, 0));
  EXPECT_EQ(got, std::vector<std::string>({"000001", "300750", "600036", "601318"}));
  // selection and focus travel with their item
  EXPECT_EQ(selected(), std::vector<int>{1});
  EXPECT_EQ(focused(), 1);
  Click(hd, 5, 30, 1);        // keeps the next click single
  Click(hd, r.left + 20, 8);  // again: descending
  got.clear();
  for (int i = 0; i < 4; ++i) got.push_back(text(i, 0));
  EXPECT_EQ(got, std::vector<std::string>({"601318", "600036", "300750", "000001"}));
  EXPECT_EQ(text(0, 1), "中国平安");  // sub-items move with the item
  // by index directly
  EXPECT_TRUE(ListView_SortItemsEx(lv, compareByText, (LPARAM)&state));
  EXPECT_EQ(text(0, 0), "601318");
  // no sort header: no column clicks
  SetWindowLong(lv, GWL_STYLE, GetWindowLong(lv, GWL_STYLE) | LVS_NOSORTHEADER);
  clicked.clear();
  Click(hd, r.left + 20, 8);
  EXPECT_TRUE(clicked.empty());
}

TEST_F(ListFixture, SortedStylesInsertInOrder) {
  make(LVS_SORTASCENDING);
  columns({{"名称", 120}});
  for (const char* t : {"delta", "Alpha", "charlie", "bravo", "echo"}) add(t, 0);
  std::vector<std::string> got;
  for (int i = 0; i < 5; ++i) got.push_back(text(i, 0));
  EXPECT_EQ(got, std::vector<std::string>({"Alpha", "bravo", "charlie", "delta", "echo"}));
}

TEST_F(ListFixture, FindItem) {
  make(0);
  columns({{"名称", 120}});
  for (const char* t : {"上海", "深圳", "上证", "北京", "SHANGHAI"}) add(t, ListView_GetItemCount(lv) * 10);
  struct Case {
    UINT flags;
    const char* s;
    LPARAM data;
    int start, want;
  } cases[] = {
      {LVFI_STRING, "深圳", 0, -1, 1},
      {LVFI_STRING, "上", 0, -1, -1},  // exact by default
      {LVFI_PARTIAL | LVFI_STRING, "上", 0, -1, 0},
      {LVFI_PARTIAL | LVFI_STRING, "上", 0, 0, 2},  // searching starts after `start`
      {LVFI_PARTIAL | LVFI_STRING, "上", 0, 2, -1},
      {LVFI_PARTIAL | LVFI_STRING | LVFI_WRAP, "上", 0, 2, 0},
      {LVFI_STRING, "shanghai", 0, -1, 4},  // case does not matter
      {LVFI_PARAM, nullptr, 30, -1, 3},
      {LVFI_PARAM, nullptr, 31, -1, -1},
  };
  for (auto& c : cases) {
    LVFINDINFOA fi{};
    fi.flags = c.flags;
    fi.psz = c.s;
    fi.lParam = c.data;
    EXPECT_EQ(ListView_FindItem(lv, c.start, &fi), c.want) << (c.s ? c.s : "param") << " from " << c.start;
  }
}

TEST_F(ListFixture, HitTestsAndRectangles) {
  make(0);
  HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 1, 1);
  ListView_SetImageList(lv, il, LVSIL_SMALL);
  columns({{"名称", 100}, {"代码", 80}, {"价格", 70}});
  fill(5);
  RECT b = itemRect(1), icon = itemRect(1, LVIR_ICON), label = itemRect(1, LVIR_LABEL);
  RECT r0 = itemRect(0);
  EXPECT_EQ(b.top, r0.bottom);  // rows follow each other
  EXPECT_EQ(b.left, 0);
  EXPECT_EQ(b.right, 250);
  EXPECT_EQ(icon.right - icon.left, 16);
  EXPECT_EQ(label.left, icon.right);
  EXPECT_EQ(label.right, 100);
  RECT sub{};
  ListView_GetSubItemRect(lv, 1, 2, LVIR_BOUNDS, &sub);
  EXPECT_EQ(sub.left, 180);
  EXPECT_EQ(sub.right, 250);
  EXPECT_EQ(sub.top, b.top);
  int y = (b.top + b.bottom) / 2;
  struct Case {
    int x, y;
    bool sub;
    int item;
    UINT flags;
    int subItem;
  } cases[] = {
      {icon.left + 3, y, false, 1, LVHT_ONITEMICON, 0},
      {label.left + 10, y, false, 1, LVHT_ONITEMLABEL, 0},
      {150, y, false, -1, LVHT_NOWHERE, 0},  // a sub-item is no hit without full-row select
      {150, y, true, 1, LVHT_ONITEMLABEL, 1},
      {200, y, true, 1, LVHT_ONITEMLABEL, 2},
      {300, y, true, -1, LVHT_NOWHERE, 0},    // right of the last column
      {20, 290, false, -1, LVHT_NOWHERE, 0},  // below the last item
      {20, -5, false, -1, LVHT_ABOVE, 0},
      {20, 400, false, -1, LVHT_BELOW, 0},
      {-3, y, false, -1, LVHT_TOLEFT, 0},
  };
  for (auto& c : cases) {
    LVHITTESTINFO hi{};
    hi.pt = POINT{c.x, c.y};
    int r = c.sub ? ListView_SubItemHitTest(lv, &hi) : ListView_HitTest(lv, &hi);
    EXPECT_EQ(r, c.item) << c.x << "," << c.y;
    EXPECT_EQ(hi.flags, c.flags) << c.x << "," << c.y;
    if (c.sub && r >= 0) {
      EXPECT_EQ(hi.iSubItem, c.subItem);
    }
  }
  ListView_SetExtendedListViewStyle(lv, LVS_EX_FULLROWSELECT);
  LVHITTESTINFO hi{};
  hi.pt = POINT{150, y};
  EXPECT_EQ(ListView_HitTest(lv, &hi), 1);
  // the drag image: icon and label of the item, placed where they are
  POINT at{};
  HIMAGELIST drag = (HIMAGELIST)SendMessage(lv, LVM_CREATEDRAGIMAGE, 1, (LPARAM)&at);
  ASSERT_NE(drag, nullptr);
  int cx = 0, cy = 0;
  ImageList_GetIconSize(drag, &cx, &cy);
  EXPECT_EQ(ImageList_GetImageCount(drag), 1);
  EXPECT_EQ(cy, b.bottom - b.top);
  EXPECT_GE(cx, 16 + ListView_GetStringWidth(lv, "项001"));
  EXPECT_EQ(at.x, icon.left);
  EXPECT_EQ(at.y, b.top);
  ImageList_Destroy(drag);

  // the columns and the header move together when the list scrolls sideways
  ListView_SetColumnWidth(lv, 2, 400);
  HWND hd = ListView_GetHeader(lv);
  ASSERT_TRUE(ListView_Scroll(lv, 60, 0));
  EXPECT_EQ(itemRect(1).left, -60);
  RECT hr;
  GetWindowRect(hd, &hr);
  POINT o{hr.left, hr.top};
  ScreenToClient(lv, &o);
  EXPECT_EQ(o.x, -60);
  hi.pt = POINT{150 - 60, y};
  EXPECT_EQ(ListView_SubItemHitTest(lv, &hi), 1);
  EXPECT_EQ(hi.iSubItem, 1);
}

TEST_F(ListFixture, CustomDrawColoursReachThePixels) {
  make(0);
  columns({{"名称", 100}, {"代码", 80}, {"价格", 70}});
  fill(4);
  const COLORREF rowBk = RGB(255, 220, 0), cellBk = RGB(0, 120, 255), listBk = RGB(250, 250, 240);
  ListView_SetBkColor(lv, listBk);
  ListView_SetTextBkColor(lv, CLR_NONE);
  std::vector<int> subStages;
  p->answer = [&](UINT m, WPARAM, LPARAM lp, LRESULT* r) {
    if (m != WM_NOTIFY || ((NMHDR*)lp)->code != NM_CUSTOMDRAW) return false;
    auto* cd = (NMLVCUSTOMDRAW*)lp;
    switch (cd->nmcd.dwDrawStage) {
      case CDDS_PREPAINT:
        *r = CDRF_NOTIFYITEMDRAW;
        return true;
      case CDDS_ITEMPREPAINT:
        if (cd->nmcd.dwItemSpec == 1) cd->clrTextBk = rowBk;
        *r = cd->nmcd.dwItemSpec == 2 ? CDRF_NOTIFYSUBITEMDRAW : CDRF_DODEFAULT;
        return true;
      case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
        subStages.push_back(cd->iSubItem);
        if (cd->iSubItem == 2) cd->clrTextBk = cellBk;
        *r = CDRF_DODEFAULT;
        return true;
    }
    return false;
  };
  InvalidateRect(lv, nullptr, TRUE);
  Pump();
  RECT r1 = itemRect(1), r2 = itemRect(2), r3 = itemRect(3);
  // row 1 on its colour in every column; near the right edge of each cell
  // (the text is left-aligned, the price column right-aligned)
  EXPECT_EQ(WindowPixel(lv, 95, r1.top + 2), rowBk);
  EXPECT_EQ(WindowPixel(lv, 175, r1.top + 2), rowBk);
  EXPECT_EQ(WindowPixel(lv, 185, r1.top + 2), rowBk);
  // row 2: only the third column
  EXPECT_EQ(WindowPixel(lv, 185, r2.top + 2), cellBk);
  EXPECT_EQ(WindowPixel(lv, 95, r2.top + 2), listBk);
  EXPECT_EQ(subStages, std::vector<int>({0, 1, 2}));
  // row 3: as the list says
  EXPECT_EQ(WindowPixel(lv, 95, r3.top + 2), listBk);
  // beyond the columns: the list's background
  EXPECT_EQ(WindowPixel(lv, 300, r1.top + 2), listBk);

  // a selected row keeps the highlight unless the parent clears CDIS_SELECTED
  SetFocus(lv);
  ListView_SetExtendedListViewStyle(lv, LVS_EX_FULLROWSELECT);
  ListView_SetItemState(lv, 1, LVIS_SELECTED, LVIS_SELECTED);
  Pump();
  EXPECT_EQ(WindowPixel(lv, 175, r1.top + 2), GetSysColor(COLOR_HIGHLIGHT));
  p->answer = [&](UINT m, WPARAM, LPARAM lp, LRESULT* r) {
    if (m != WM_NOTIFY || ((NMHDR*)lp)->code != NM_CUSTOMDRAW) return false;
    auto* cd = (NMLVCUSTOMDRAW*)lp;
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return *r = CDRF_NOTIFYITEMDRAW, true;
    if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
      cd->nmcd.uItemState &= ~CDIS_SELECTED;
      cd->clrTextBk = rowBk;
    }
    return *r = CDRF_DODEFAULT, true;
  };
  InvalidateRect(lv, nullptr, TRUE);
  Pump();
  EXPECT_EQ(WindowPixel(lv, 175, r1.top + 2), rowBk);
}

// Whether some pixel of the rectangle is close to `c` (text is smoothed at
// its edges, so only its core has the exact colour).
bool anyPixelNear(HWND h, RECT r, COLORREF c) {
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      COLORREF p = WindowPixel(h, x, y);
      if (abs(GetRValue(p) - GetRValue(c)) < 40 && abs(GetGValue(p) - GetGValue(c)) < 40 &&
          abs(GetBValue(p) - GetBValue(c)) < 40)
        return true;
    }
  return false;
}

TEST_F(ListFixture, TextColoursFromTheListAndFromCustomDraw) {
  make(0);
  columns({{"名称", 100}, {"代码", 80}});
  add("工商银行", 0, {"601398"});
  add("建设银行", 1, {"601939"});
  const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
  ListView_SetTextColor(lv, red);
  EXPECT_EQ((COLORREF)SendMessage(lv, LVM_GETTEXTCOLOR, 0, 0), red);
  p->answer = [&](UINT m, WPARAM, LPARAM lp, LRESULT* r) {
    if (m != WM_NOTIFY || ((NMHDR*)lp)->code != NM_CUSTOMDRAW) return false;
    auto* cd = (NMLVCUSTOMDRAW*)lp;
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return *r = CDRF_NOTIFYITEMDRAW, true;
    if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT)
      return *r = cd->nmcd.dwItemSpec == 1 ? CDRF_NOTIFYSUBITEMDRAW : 0, true;
    if (cd->nmcd.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM) && cd->iSubItem == 1) cd->clrText = blue;
    return *r = 0, true;
  };
  InvalidateRect(lv, nullptr, TRUE);
  Pump();
  RECT a{0, itemRect(0).top, 100, itemRect(0).bottom}, b{100, itemRect(0).top, 180, itemRect(0).bottom};
  RECT c{0, itemRect(1).top, 100, itemRect(1).bottom}, d{100, itemRect(1).top, 180, itemRect(1).bottom};
  EXPECT_TRUE(anyPixelNear(lv, a, red));
  EXPECT_TRUE(anyPixelNear(lv, b, red));
  EXPECT_TRUE(anyPixelNear(lv, c, red));  // the item's other columns keep the list's colour
  EXPECT_TRUE(anyPixelNear(lv, d, blue));
  EXPECT_FALSE(anyPixelNear(lv, d, red));
}

TEST_F(ListFixture, RedrawItemsRepaintsOnlyThoseRows) {
  make(0);
  columns({{"名称", 100}});
  fill(30);
  Pump();
  std::vector<int> drawn;
  p->answer = [&](UINT m, WPARAM, LPARAM lp, LRESULT* r) {
    if (m != WM_NOTIFY || ((NMHDR*)lp)->code != NM_CUSTOMDRAW) return false;
    auto* cd = (NMLVCUSTOMDRAW*)lp;
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return *r = CDRF_NOTIFYITEMDRAW, true;
    if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) drawn.push_back((int)cd->nmcd.dwItemSpec);
    return *r = 0, true;
  };
  ListView_RedrawItems(lv, 4, 6);
  UpdateWindow(lv);
  EXPECT_EQ(drawn, std::vector<int>({4, 5, 6}));
  drawn.clear();
  ListView_Update(lv, 9);
  UpdateWindow(lv);
  EXPECT_EQ(drawn, std::vector<int>{9});
  drawn.clear();
  ListView_SetItemText(lv, 2, 0, "改");  // a change repaints its row
  UpdateWindow(lv);
  EXPECT_EQ(drawn, std::vector<int>{2});
  drawn.clear();
  ListView_RedrawItems(lv, 200, 300);  // off screen: nothing
  UpdateWindow(lv);
  EXPECT_TRUE(drawn.empty());
}

TEST_F(ListFixture, GridLinesAndHighlightWithoutFocus) {
  make(LVS_SHOWSELALWAYS);
  columns({{"名称", 100}, {"代码", 80}});
  fill(3);
  ListView_SetExtendedListViewStyle(lv, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  ListView_SetItemState(lv, 0, LVIS_SELECTED, LVIS_SELECTED);
  Pump();
  RECT r0 = itemRect(0);
  EXPECT_EQ(WindowPixel(lv, 99, r0.bottom + 3), GetSysColor(COLOR_BTNFACE));           // a column line
  EXPECT_EQ(WindowPixel(lv, 50, itemRect(1).bottom - 1), GetSysColor(COLOR_BTNFACE));  // a row line
  // without the focus, LVS_SHOWSELALWAYS shows the selection in the face colour
  EXPECT_NE(GetFocus(), lv);
  EXPECT_EQ(WindowPixel(lv, 150, r0.top + 2), GetSysColor(COLOR_BTNFACE));
}

TEST_F(ListFixture, OwnerDrawnFixedRows) {
  std::vector<UINT> drawn;
  UINT state1 = 0;
  int measured = 0;
  p->answer = [&](UINT m, WPARAM, LPARAM lp, LRESULT* r) {
    if (m == WM_MEASUREITEM) {
      auto* mi = (MEASUREITEMSTRUCT*)lp;
      EXPECT_EQ(mi->CtlType, (UINT)ODT_LISTVIEW);
      mi->itemHeight = 30;
      ++measured;
      return *r = TRUE, true;
    }
    if (m == WM_DRAWITEM) {
      auto* di = (DRAWITEMSTRUCT*)lp;
      EXPECT_EQ(di->CtlType, (UINT)ODT_LISTVIEW);
      EXPECT_EQ(di->rcItem.bottom - di->rcItem.top, 30);
      drawn.push_back(di->itemID);
      if (di->itemID == 1) state1 = di->itemState;
      FillRect(di->hDC, &di->rcItem, (HBRUSH)GetStockObject(BLACK_BRUSH));
      return *r = TRUE, true;
    }
    return false;
  };
  make(LVS_OWNERDRAWFIXED, 400, 200);
  columns({{"名称", 100}, {"代码", 80}});
  fill(20);
  drawn.clear();
  ListView_SetItemState(lv, 1, LVIS_SELECTED, LVIS_SELECTED);
  InvalidateRect(lv, nullptr, TRUE);
  Pump();
  EXPECT_GE(measured, 1);
  int per = ListView_GetCountPerPage(lv);
  EXPECT_EQ(itemRect(1).bottom - itemRect(1).top, 30);
  // only the rows on screen are drawn
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.front(), 0u);
  EXPECT_LE((int)drawn.size(), per + 1);
  EXPECT_TRUE(state1 & ODS_SELECTED);
  EXPECT_EQ(WindowPixel(lv, 150, itemRect(1).top + 5), RGB(0, 0, 0));
  // a forced WM_WINDOWPOSCHANGED measures again
  int before = measured;
  RECT w;
  GetWindowRect(lv, &w);
  WINDOWPOS wp{lv,
               nullptr,
               0,
               0,
               w.right - w.left,
               w.bottom - w.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER};
  SendMessage(lv, WM_WINDOWPOSCHANGED, 0, (LPARAM)&wp);
  ListView_GetCountPerPage(lv);
  EXPECT_GT(measured, before);
}

TEST_F(ListFixture, CheckBoxes) {
  make(0);
  columns({{"名称", 120}});
  fill(4);
  ListView_SetExtendedListViewStyle(lv, LVS_EX_CHECKBOXES);
  EXPECT_NE(ListView_GetImageList(lv, LVSIL_STATE), nullptr);
  EXPECT_FALSE(ListView_GetCheckState(lv, 1));
  RECT st = itemRect(1, LVIR_BOUNDS);
  Click(lv, st.left + 5, (st.top + st.bottom) / 2);  // on the box
  EXPECT_TRUE(ListView_GetCheckState(lv, 1));
  EXPECT_TRUE(selected().empty());  // a click on the box does not select
  SetFocus(lv);
  ListView_SetItemState(lv, 2, LVIS_FOCUSED, LVIS_FOCUSED);
  Key(VK_SPACE);
  EXPECT_TRUE(ListView_GetCheckState(lv, 2));
  Key(VK_SPACE);
  EXPECT_FALSE(ListView_GetCheckState(lv, 2));
  ListView_SetCheckState(lv, 3, TRUE);
  EXPECT_EQ(ListView_GetItemState(lv, 3, LVIS_STATEIMAGEMASK), (UINT)INDEXTOSTATEIMAGEMASK(2));
  add("新", 9);
  EXPECT_EQ(ListView_GetItemState(lv, 4, LVIS_STATEIMAGEMASK), (UINT)INDEXTOSTATEIMAGEMASK(1));
}

TEST_F(ListFixture, DeletingItemsNotifiesAndMovesFocus) {
  make(0);
  columns({{"名称", 120}});
  fill(6);
  ListView_SetItemState(lv, 4, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_SetSelectionMark(lv, 4);
  std::vector<LPARAM> deleted;
  p->answer = [&](UINT m, WPARAM, LPARAM lp, LRESULT*) {
    if (m == WM_NOTIFY && ((NMHDR*)lp)->code == LVN_DELETEITEM) deleted.push_back(((NMLISTVIEW*)lp)->lParam);
    return false;
  };
  EXPECT_TRUE(ListView_DeleteItem(lv, 1));
  EXPECT_EQ(deleted, std::vector<LPARAM>{1});
  EXPECT_EQ(focused(), 3);
  EXPECT_EQ(selected(), std::vector<int>{3});
  EXPECT_EQ(ListView_GetSelectionMark(lv), 3);
  EXPECT_FALSE(ListView_DeleteItem(lv, 9));
  EXPECT_TRUE(ListView_DeleteItem(lv, 3));
  EXPECT_EQ(focused(), -1);
  EXPECT_EQ(ListView_GetSelectedCount(lv), 0u);
  // all at once: one per item, unless the parent declines them
  deleted.clear();
  p->codes.clear();
  EXPECT_TRUE(ListView_DeleteAllItems(lv));
  EXPECT_EQ(deleted.size(), 4u);
  EXPECT_EQ(p->countOf(LVN_DELETEALLITEMS), 1);
  fill(3);
  deleted.clear();
  p->answer = [&](UINT m, WPARAM, LPARAM lp, LRESULT* r) {
    if (m == WM_NOTIFY && ((NMHDR*)lp)->code == LVN_DELETEALLITEMS) return *r = TRUE, true;
    if (m == WM_NOTIFY && ((NMHDR*)lp)->code == LVN_DELETEITEM) deleted.push_back(0);
    return false;
  };
  ListView_DeleteAllItems(lv);
  EXPECT_TRUE(deleted.empty());
  EXPECT_EQ(ListView_GetItemCount(lv), 0);
}

TEST_F(ListFixture, ClicksDoubleClicksAndRightClicksReportTheItem) {
  make(0);
  columns({{"名称", 100}, {"代码", 80}});
  fill(5);
  std::vector<std::pair<UINT, int>> acts;
  p->answer = [&](UINT m, WPARAM, LPARAM lp, LRESULT*) {
    if (m != WM_NOTIFY || ((NMHDR*)lp)->hwndFrom != lv) return false;
    UINT c = ((NMHDR*)lp)->code;
    if (c == NM_CLICK || c == NM_DBLCLK || c == NM_RCLICK || c == LVN_ITEMACTIVATE) {
      auto* nm = (NMITEMACTIVATE*)lp;
      acts.push_back({c, nm->iItem * 10 + nm->iSubItem});
    }
    return false;
  };
  RECT r = itemRect(2);
  int y = (r.top + r.bottom) / 2;
  DoubleClick(lv, 150, y);
  Click(lv, 30, y, 1);
  std::vector<std::pair<UINT, int>> want{{(UINT)NM_CLICK, 21}, {(UINT)NM_DBLCLK, 21}, {(UINT)NM_RCLICK, 20}};
  // (no activation: the double click was beside the label)
  EXPECT_EQ(acts, want);
  acts.clear();
  Click(lv, 30, itemRect(4).top + 3);
  DoubleClick(lv, 30, y);
  ASSERT_GE(acts.size(), 3u);
  EXPECT_EQ(acts[acts.size() - 2], std::make_pair((UINT)NM_DBLCLK, 20));
  EXPECT_EQ(acts.back().first, (UINT)LVN_ITEMACTIVATE);
  // dragging an item begins a drag; pressing one of several selected items
  // keeps them all for it
  ListView_SetItemState(lv, 1, LVIS_SELECTED, LVIS_SELECTED);
  ListView_SetItemState(lv, 2, LVIS_SELECTED, LVIS_SELECTED);
  p->codes.clear();
  ctltest::dragThrough(lv, {{30, y}, {30, y + 40}});
  EXPECT_EQ(p->countOf(LVN_BEGINDRAG), 1);
  EXPECT_EQ(ListView_GetSelectedCount(lv), 2u);
  // without a drag, the release leaves the pressed item selected alone
  Click(lv, 5, 5, 1);
  Click(lv, 30, y);
  EXPECT_EQ(ListView_GetSelectedCount(lv), 1u);
  EXPECT_EQ(ListView_GetNextItem(lv, -1, LVNI_SELECTED), 2);
}

TEST_F(ListFixture, HeaderlessReportAndTheOtherViews) {
  make(LVS_NOCOLUMNHEADER);
  columns({{"名称", 100}, {"代码", 80}});
  fill(30);
  EXPECT_FALSE(IsWindowVisible(ListView_GetHeader(lv)));
  EXPECT_EQ(itemRect(0).top, 0);
  int rows = ListView_GetCountPerPage(lv);
  // the list view: one column of rows as wide as the window
  EXPECT_EQ(SendMessage(lv, LVM_SETVIEW, LV_VIEW_LIST, 0), 1);
  EXPECT_EQ(SendMessage(lv, LVM_GETVIEW, 0, 0), LV_VIEW_LIST);
  RECT c;
  GetClientRect(lv, &c);
  EXPECT_EQ(itemRect(3).right, c.right);
  EXPECT_EQ(ListView_GetCountPerPage(lv), rows);
  clickItem(3, 250);
  EXPECT_EQ(selected(), std::vector<int>{3});
  SetFocus(lv);
  Key(VK_RIGHT);  // moves down the column
  EXPECT_EQ(focused(), 4);
  // back to report: the header shows again above the rows
  SendMessage(lv, LVM_SETVIEW, LV_VIEW_DETAILS, 0);
  SetWindowLong(lv, GWL_STYLE, GetWindowLong(lv, GWL_STYLE) & ~LVS_NOCOLUMNHEADER);
  EXPECT_TRUE(IsWindowVisible(ListView_GetHeader(lv)));
  EXPECT_GT(itemRect(0).top, 0);
}

TEST_F(ListFixture, OneAndTwoClickActivation) {
  make(0);
  columns({{"名称", 120}});
  fill(5);
  ListView_SetExtendedListViewStyle(lv, LVS_EX_ONECLICKACTIVATE);
  clickItem(1);
  EXPECT_EQ(p->countOf(LVN_ITEMACTIVATE), 1);
  ListView_SetExtendedListViewStyle(lv, LVS_EX_TWOCLICKACTIVATE);
  p->codes.clear();
  Click(lv, 5, 5, 1);
  clickItem(3);  // first click selects
  EXPECT_EQ(p->countOf(LVN_ITEMACTIVATE), 0);
  Click(lv, 5, 5, 1);
  clickItem(3);  // the second activates
  EXPECT_EQ(p->countOf(LVN_ITEMACTIVATE), 1);
  // with these styles the hot item follows the mouse
  RECT r = itemRect(4);
  POINT a{20, (r.top + r.bottom) / 2};
  ClientToScreen(lv, &a);
  MouseMove(a.x, a.y);
  Pump();
  EXPECT_EQ(SendMessage(lv, LVM_GETHOTITEM, 0, 0), 4);
  EXPECT_GE(p->countOf(LVN_HOTTRACK), 1);
  POINT out{500, 500};
  MouseMove(out.x, out.y);
  Pump();
  EXPECT_EQ(SendMessage(lv, LVM_GETHOTITEM, 0, 0), -1);
}

TEST_F(ListFixture, EditingALabel) {
  make(LVS_EDITLABELS);
  columns({{"名称", 120}});
  fill(3);
  std::string edited;
  bool accept = true;
  p->answer = [&](UINT m, WPARAM, LPARAM lp, LRESULT* r) {
    if (m == WM_NOTIFY && ((NMHDR*)lp)->code == LVN_ENDLABELEDIT) {
      auto* di = (NMLVDISPINFO*)lp;
      edited = di->item.pszText ? di->item.pszText : "(cancelled)";
      return *r = accept, true;
    }
    return false;
  };
  HWND e = ListView_EditLabel(lv, 1);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(ListView_GetEditControl(lv), e);
  EXPECT_EQ(Text(e), "项001");
  SendMessage(e, WM_SETTEXT, 0, (LPARAM) "改名");
  Key(VK_RETURN);
  EXPECT_EQ(edited, "改名");
  EXPECT_EQ(text(1, 0), "改名");
  EXPECT_EQ(ListView_GetEditControl(lv), nullptr);
  EXPECT_FALSE(IsWindow(e));
  // Escape cancels
  e = ListView_EditLabel(lv, 2);
  SendMessage(e, WM_SETTEXT, 0, (LPARAM) "不要");
  Key(VK_ESCAPE);
  EXPECT_EQ(edited, "(cancelled)");
  EXPECT_EQ(text(2, 0), "项002");
  // the parent refuses the text
  accept = false;
  e = ListView_EditLabel(lv, 0);
  SendMessage(e, WM_SETTEXT, 0, (LPARAM) "拒绝");
  Key(VK_RETURN);
  EXPECT_EQ(text(0, 0), "项000");
  // or the editing itself
  p->answer = [&](UINT m, WPARAM, LPARAM lp, LRESULT* r) {
    if (m == WM_NOTIFY && ((NMHDR*)lp)->code == LVN_BEGINLABELEDIT) return *r = TRUE, true;
    return false;
  };
  EXPECT_EQ(ListView_EditLabel(lv, 0), nullptr);
  // a second, slow click on the focused item's label starts the editing
  p->answer = nullptr;
  UINT dbl = GetDoubleClickTime();
  SetDoubleClickTime(60);
  SetFocus(lv);
  clickItem(2);
  PumpFor(100);
  EXPECT_EQ(ListView_GetEditControl(lv), nullptr);
  clickItem(2);
  EXPECT_EQ(ListView_GetEditControl(lv), nullptr);  // not yet: it could still be a double click
  PumpFor(100);
  HWND slow = ListView_GetEditControl(lv);
  ASSERT_NE(slow, nullptr);
  EXPECT_EQ(GetFocus(), slow);
  // clicking elsewhere ends it, keeping the text
  clickItem(0);
  EXPECT_EQ(ListView_GetEditControl(lv), nullptr);
  SetDoubleClickTime(dbl);
}

TEST_F(ListFixture, AutoSizedColumns) {
  make(0);
  columns({{"名称", 20}, {"一个很长的列标题", 20}});
  add("短", 0, {"x"});
  add("一个相当长的名字", 1, {"y"});
  ListView_SetColumnWidth(lv, 0, LVSCW_AUTOSIZE);
  int w = ListView_GetColumnWidth(lv, 0);
  EXPECT_GE(w, ListView_GetStringWidth(lv, "一个相当长的名字"));
  EXPECT_LT(w, ListView_GetStringWidth(lv, "一个相当长的名字") + 20);
  ListView_SetColumnWidth(lv, 1, LVSCW_AUTOSIZE);
  int narrow = ListView_GetColumnWidth(lv, 1);
  ListView_SetColumnWidth(lv, 1, LVSCW_AUTOSIZE_USEHEADER);
  // the last column takes the rest of the window
  RECT c;
  GetClientRect(lv, &c);
  EXPECT_EQ(ListView_GetColumnWidth(lv, 1), c.right - w);
  EXPECT_GT(ListView_GetColumnWidth(lv, 1), narrow);
}

TEST_F(ListFixture, DraggingTheHeaderDividerResizesTheColumn) {
  make(0);
  columns({{"名称", 100}, {"代码", 80}});
  fill(3);
  HWND hd = ListView_GetHeader(lv);
  std::vector<UINT> heard;
  p->answer = [&](UINT m, WPARAM, LPARAM lp, LRESULT*) {
    if (m == WM_NOTIFY && ((NMHDR*)lp)->hwndFrom == hd) heard.push_back(((NMHDR*)lp)->code);
    return false;
  };
  ctltest::dragThrough(hd, {{100, 8}, {140, 8}});
  EXPECT_EQ(ListView_GetColumnWidth(lv, 0), 140);
  RECT sub{};
  ListView_GetSubItemRect(lv, 0, 1, LVIR_BOUNDS, &sub);
  EXPECT_EQ(sub.left, 140);
  // the parent hears the header's notifications through the list
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front(), (UINT)HDN_BEGINTRACK);
  // and may refuse them
  p->answer = [&](UINT m, WPARAM, LPARAM lp, LRESULT* r) {
    if (m == WM_NOTIFY && ((NMHDR*)lp)->code == HDN_BEGINTRACK) return *r = TRUE, true;
    return false;
  };
  ctltest::dragThrough(hd, {{140, 8}, {60, 8}});
  EXPECT_EQ(ListView_GetColumnWidth(lv, 0), 140);
}

TEST_F(ListFixture, OwnerDrawnHeaderItemsAreDrawnByTheListsParent) {
  make(0);
  columns({{"名称", 100}, {"代码", 80}});
  HWND hd = ListView_GetHeader(lv);
  HDITEMA hi{};
  hi.mask = HDI_FORMAT;
  hi.fmt = HDF_OWNERDRAW;
  Header_SetItem(hd, 1, &hi);
  std::vector<UINT> drawn;
  p->answer = [&](UINT m, WPARAM, LPARAM lp, LRESULT* r) {
    if (m != WM_DRAWITEM) return false;
    auto* di = (DRAWITEMSTRUCT*)lp;
    if (di->CtlType == ODT_HEADER) drawn.push_back(di->itemID);
    return *r = TRUE, true;
  };
  InvalidateRect(hd, nullptr, TRUE);
  Pump();
  EXPECT_EQ(drawn, std::vector<UINT>{1});
}

TEST_F(ListFixture, ColumnsReorderedByDraggingTheirHeaders) {
  make(0);
  columns({{"名称", 100}, {"代码", 80}, {"价格", 60}});
  add("甲", 0, {"a1", "p1"});
  ListView_SetExtendedListViewStyle(lv, LVS_EX_HEADERDRAGDROP);
  HWND hd = ListView_GetHeader(lv);
  EXPECT_TRUE(GetWindowLong(hd, GWL_STYLE) & HDS_DRAGDROP);
  // the first column dropped after the second
  ctltest::dragThrough(hd, {{30, 8}, {60, 8}, {170, 8}});
  int order[3];
  ASSERT_TRUE(ListView_GetColumnOrderArray(lv, 3, order));
  EXPECT_EQ(std::vector<int>(order, order + 3), std::vector<int>({1, 0, 2}));
  RECT sub{};
  ListView_GetSubItemRect(lv, 0, 1, LVIR_BOUNDS, &sub);
  EXPECT_EQ(sub.left, 0);  // 代码 now comes first
  RECT label = itemRect(0, LVIR_LABEL);
  EXPECT_EQ(label.left, 80);
  EXPECT_EQ(label.right, 180);
  // and set by message
  int back[3] = {2, 1, 0};
  EXPECT_TRUE(ListView_SetColumnOrderArray(lv, 3, back));
  ListView_GetSubItemRect(lv, 0, 2, LVIR_BOUNDS, &sub);
  EXPECT_EQ(sub.left, 0);
  LVHITTESTINFO hi{};
  hi.pt = POINT{10, (label.top + label.bottom) / 2};
  ListView_SubItemHitTest(lv, &hi);
  EXPECT_EQ(hi.iSubItem, 2);
}

TEST_F(ListFixture, OwnerData) {
  make(LVS_OWNERDATA);
  columns({{"名称", 100}, {"代码", 80}});
  int asked = 0, hintFrom = -1, hintTo = -1;
  p->answer = [&](UINT m, WPARAM, LPARAM lp, LRESULT* r) {
    if (m != WM_NOTIFY) return false;
    auto* nm = (NMHDR*)lp;
    if (nm->code == LVN_GETDISPINFO) {
      auto* di = (NMLVDISPINFO*)lp;
      ++asked;
      if (di->item.mask & LVIF_TEXT)
        snprintf(di->item.pszText, di->item.cchTextMax, "%d/%d", di->item.iItem, di->item.iSubItem);
    } else if (nm->code == LVN_ODCACHEHINT) {
      hintFrom = ((NMLVCACHEHINT*)lp)->iFrom;
      hintTo = ((NMLVCACHEHINT*)lp)->iTo;
    } else if (nm->code == LVN_ODFINDITEM) {
      auto* fi = (NMLVFINDITEM*)lp;
      return *r = atoi(fi->lvfi.psz), true;
    }
    return false;
  };
  ListView_SetItemCountEx(lv, 100000, LVSICF_NOINVALIDATEALL);
  EXPECT_EQ(ListView_GetItemCount(lv), 100000);
  EXPECT_EQ(text(73456, 1), "73456/1");
  InvalidateRect(lv, nullptr, TRUE);
  asked = 0;
  Pump();
  int per = ListView_GetCountPerPage(lv);
  EXPECT_EQ(hintFrom, 0);
  EXPECT_GE(hintTo, per - 1);
  EXPECT_LE(asked, (per + 1) * 2);  // the rows on screen, two columns each
  ListView_EnsureVisible(lv, 99999, FALSE);
  Pump();
  EXPECT_EQ(hintTo, 99999);
  EXPECT_EQ(ListView_GetTopIndex(lv), 100000 - per);
  // selection is kept by the list
  clickItem(99998);
  EXPECT_EQ(selected(), std::vector<int>{99998});
  ListView_SetItemState(lv, -1, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(ListView_GetSelectedCount(lv), 100000u);
  ListView_SetItemState(lv, -1, 0, LVIS_SELECTED);
  EXPECT_EQ(ListView_GetSelectedCount(lv), 0u);
  LVFINDINFOA fi{LVFI_STRING, "1234"};
  EXPECT_EQ(ListView_FindItem(lv, -1, &fi), 1234);
  // a range chosen with Shift comes as one notification
  clickItem(99990);
  p->codes.clear();
  clickWith(VK_SHIFT, 99995);
  EXPECT_EQ(p->countOf(LVN_ODSTATECHANGED), 1);
  EXPECT_EQ(ListView_GetSelectedCount(lv), 6u);
  ListView_SetItemCount(lv, 10);
  EXPECT_EQ(ListView_GetTopIndex(lv), 0);
}

// 100,000 items: filling, scrolling with the bar and the wheel, repainting,
// finding and deleting, each at the cost of what is on screen.
TEST_F(ListFixture, HundredThousandItemsScrollAndRepaint) {
  make(LVS_SHOWSELALWAYS);
  columns({{"代码", 100}, {"名称", 120}, {"价格", 80}});
  // the costs are measured in this thread's processor time, which a busy
  // machine does not inflate the way it does the wall clock
  auto cpuNow = [] {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
  };
  long long t0 = cpuNow();
  SendMessage(lv, WM_SETREDRAW, FALSE, 0);
  char b[32];
  for (int i = 0; i < 100000; ++i) {
    snprintf(b, sizeof b, "%06d", i);
    LVITEMA it{};
    it.mask = LVIF_TEXT | LVIF_PARAM;
    it.iItem = i;
    it.pszText = b;
    it.lParam = i;
    ListView_InsertItem(lv, &it);
    if (i % 1000 == 0) ListView_SetItemText(lv, i, 1, "整千");
  }
  SendMessage(lv, WM_SETREDRAW, TRUE, 0);
  Pump();
  auto ms = [&](long long a) { return cpuNow() - a; };
  EXPECT_LT(ms(t0), 3000);
  EXPECT_EQ(ListView_GetItemCount(lv), 100000);
  int per = ListView_GetCountPerPage(lv);
  // the scroll bar knows the rows and the page
  SCROLLINFO si{sizeof(si), SIF_ALL};
  GetScrollInfo(lv, SB_VERT, &si);
  EXPECT_EQ(si.nMax, 99999);
  EXPECT_EQ((int)si.nPage, per);
  // scroll by the bar, the wheel and the keyboard
  SendMessage(lv, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(ListView_GetTopIndex(lv), per);
  SendMessage(lv, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(ListView_GetTopIndex(lv), 100000 - per);
  SetFocus(lv);
  POINT c{50, 100};
  ClientToScreen(lv, &c);
  MouseWheel(c.x, c.y, 120);
  Pump();
  EXPECT_EQ(ListView_GetTopIndex(lv), 100000 - per - 3);
  ListView_Scroll(lv, 0, -itemRect(0).bottom + itemRect(0).top);  // a row up, in pixels
  EXPECT_EQ(ListView_GetTopIndex(lv), 100000 - per - 4);
  // painting after each scroll touches only the rows on screen
  int drawnItems = 0;
  p->answer = [&](UINT m, WPARAM, LPARAM lp, LRESULT* r) {
    if (m != WM_NOTIFY || ((NMHDR*)lp)->code != NM_CUSTOMDRAW) return false;
    auto* cd = (NMLVCUSTOMDRAW*)lp;
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return *r = CDRF_NOTIFYITEMDRAW, true;
    if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) ++drawnItems;
    return false;
  };
  t0 = cpuNow();
  for (int k = 0; k < 20; ++k) {
    int target = k * 4999;
    if (target < 0x10000) SendMessage(lv, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, target), 0);
    else ListView_EnsureVisible(lv, target + per - 1, FALSE);
    EXPECT_EQ(ListView_GetTopIndex(lv), target);
    drawnItems = 0;
    UpdateWindow(lv);
    EXPECT_GE(drawnItems, per);
    EXPECT_LE(drawnItems, per + 1);
  }
  EXPECT_LT(ms(t0), 2000);
  p->answer = nullptr;
  // lookups far down the list
  EXPECT_EQ(text(98000, 1), "整千");
  LVFINDINFOA fi{LVFI_PARAM, nullptr, 99990};
  EXPECT_EQ(ListView_FindItem(lv, -1, &fi), 99990);
  ListView_SetItemState(lv, 50000, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_EnsureVisible(lv, 50000, FALSE);
  t0 = cpuNow();
  for (int k = 0; k < 1000; ++k) ListView_DeleteItem(lv, 10);
  EXPECT_EQ(focused(), 49000);
  EXPECT_EQ(text(49000, 0), "050000");
  EXPECT_LT(ms(t0), 1500);
  EXPECT_TRUE(SaveWindowPNG(lv, pngPath("listview_100k.png").c_str()));
}

TEST_F(ListFixture, PictureOfAReportView) {
  make(LVS_SHOWSELALWAYS);
  HIMAGELIST il = SquareImages({RGB(200, 30, 30), RGB(30, 160, 60)}, 3);
  ListView_SetImageList(lv, il, LVSIL_SMALL);
  ListView_SetExtendedListViewStyle(lv, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES);
  columns({{"代码", 110}, {"名称", 120}, {"最新价", 80}});
  const char* rows[][3] = {{"600000", "浦发银行", "10.52"},
                           {"600036", "招商银行", "35.10"},
                           {"000001", "平安银行", "12.08"},
                           {"601318", "中国平安", "48.66"},
                           {"300750", "宁德时代", "201.30"}};
  for (int i = 0; i < 5; ++i) {
    int k = add(rows[i][0], i, {rows[i][1], rows[i][2]});
    LVITEMA it{};
    it.mask = LVIF_IMAGE;
    it.iItem = k;
    it.iImage = i % 2;
    ListView_SetItem(lv, &it);
  }
  ListView_SetCheckState(lv, 1, TRUE);
  SetFocus(lv);
  ListView_SetItemState(lv, 2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  HWND hd = ListView_GetHeader(lv);
  HDITEMA hi{};
  hi.mask = HDI_FORMAT;
  Header_GetItem(hd, 2, &hi);
  hi.fmt |= HDF_SORTDOWN;
  Header_SetItem(hd, 2, &hi);
  Pump();
  EXPECT_EQ(WindowPixel(lv, 250, itemRect(2).top + 3), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_TRUE(SaveWindowPNG(lv, pngPath("listview_report.png").c_str()));
}

// A sub-item's text stays inside its cell whatever the column's width and
// alignment: the cells around a long text are the same pixel for pixel as
// around an empty one, and a column narrower than its padding shows nothing.
TEST_F(ListFixture, SubItemTextStaysInsideItsCell) {
  enum Shows { kNothing, kSomething, kEither };  // what the long text leaves in its own cell
  struct Case {
    int width, fmt;
    Shows shows;
  } cases[] = {
      {0, LVCFMT_LEFT, kNothing},    {3, LVCFMT_LEFT, kEither},       {5, LVCFMT_RIGHT, kEither},
      {11, LVCFMT_CENTER, kEither},  {12, LVCFMT_LEFT, kNothing},     {20, LVCFMT_RIGHT, kSomething},
      {40, LVCFMT_LEFT, kSomething}, {40, LVCFMT_CENTER, kSomething}, {40, LVCFMT_RIGHT, kSomething},
  };
  const int kWidth = 260, kHeight = 60;
  Printed printed(kWidth, kHeight);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width << ", format " << c.fmt);
    make(0, kWidth, kHeight);
    for (int k = 0; k < 3; ++k) {
      LVCOLUMNA col{};
      col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
      col.pszText = (LPSTR) "列";
      col.cx = k == 1 ? c.width : 60;
      col.fmt = k == 1 ? c.fmt : LVCFMT_LEFT;
      ListView_InsertColumn(lv, k, &col);
    }
    add("WWWWWWWWWWWW", 0, {"", "WWWWWWWWWWWW"});
    RECT cell{};
    ListView_GetSubItemRect(lv, 0, 1, LVIR_BOUNDS, &cell);
    std::vector<uint32_t> empty = printed.Of(lv);
    ListView_SetItemText(lv, 0, 1, (LPSTR) "888888888888白银延期WWWW");
    Printed::Changes changes = printed.Between(empty, printed.Of(lv), cell);
    EXPECT_EQ(changes.outside, 0);
    if (c.shows != kEither) {
      EXPECT_EQ(changes.inside > 0, c.shows == kSomething);
    }
    DestroyWindow(lv);
  }
}

// The label's text, image and highlight stay inside its cell whatever the
// column's width and place: the pixels around the cell of a long label with
// an image are those around an empty label without one.
TEST_F(ListFixture, LabelStaysInsideItsCell) {
  struct Case {
    const char* what;
    int width;
    bool second;  // the label's column shown after another column
    bool image;
    DWORD style, ex;
    bool selected;
  } cases[] = {
      {"wide", 60, false, false, 0, 0, false},
      {"wide, shown second", 60, true, false, 0, 0, false},
      {"narrower than its padding", 3, true, false, 0, 0, false},
      {"no width", 0, true, false, 0, 0, false},
      {"narrower than its image", 10, true, true, 0, 0, false},
      {"with an image", 60, true, true, 0, 0, false},
      {"selected", 60, true, false, LVS_SHOWSELALWAYS, 0, true},
      {"selected, full row", 60, true, false, LVS_SHOWSELALWAYS, LVS_EX_FULLROWSELECT, true},
      {"selected with an image", 14, true, true, LVS_SHOWSELALWAYS, 0, true},
  };
  const int kWidth = 260, kHeight = 60, kOther = 60;
  Printed printed(kWidth, kHeight);
  HIMAGELIST images = SquareImages({RGB(200, 30, 30)}, 0);
  auto setLabel = [&](const char* text, int image) {
    LVITEMA it{};
    it.mask = LVIF_TEXT | LVIF_IMAGE;
    it.pszText = (LPSTR)text;
    it.iImage = image;
    ListView_SetItem(lv, &it);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make(c.style | LVS_SHAREIMAGELISTS, kWidth, kHeight);
    if (c.ex) ListView_SetExtendedListViewStyle(lv, c.ex);
    if (c.image) ListView_SetImageList(lv, images, LVSIL_SMALL);
    for (int k = 0; k < 3; ++k) {
      LVCOLUMNA col{};
      col.mask = LVCF_TEXT | LVCF_WIDTH;
      col.pszText = (LPSTR) "列";
      col.cx = k == 0 ? c.width : kOther;
      ListView_InsertColumn(lv, k, &col);
    }
    if (c.second) {
      int order[] = {1, 0, 2};
      ListView_SetColumnOrderArray(lv, 3, order);
    }
    add("", 0, {"", ""});
    if (c.selected) ListView_SetItemState(lv, 0, LVIS_SELECTED, LVIS_SELECTED);
    setLabel("", I_IMAGENONE);
    std::vector<uint32_t> empty = printed.Of(lv);
    setLabel("888888888888白银延期WWWW", c.image ? 0 : I_IMAGENONE);
    const RECT row = itemRect(0);
    const int left = c.second ? kOther : 0;
    Printed::Changes changes = printed.Between(empty, printed.Of(lv), RECT{left, row.top, left + c.width, row.bottom});
    EXPECT_EQ(changes.outside, 0);
    if (c.width >= 10) {
      EXPECT_GT(changes.inside, 0);
    }
    DestroyWindow(lv);
  }
  ImageList_Destroy(images);
}

}  // namespace

TEST_F(ListFixture, TheHeadingFollowsAStyleChangeAfterCreation) {
  // from each starting style to each wanted one, with the columns made
  // before or after, and the window shown or still hidden (as a dialog is
  // while it sets its controls up); the heading is there only in report
  // view without LVS_NOCOLUMNHEADER
  struct Case {
    DWORD from, to;
  };
  for (Case c : {Case{LVS_REPORT, LVS_REPORT | LVS_NOCOLUMNHEADER}, Case{LVS_REPORT | LVS_NOCOLUMNHEADER, LVS_REPORT},
                 Case{LVS_ICON, LVS_REPORT | LVS_NOCOLUMNHEADER}, Case{LVS_LIST, LVS_REPORT},
                 Case{LVS_SMALLICON | LVS_NOCOLUMNHEADER, LVS_REPORT}}) {
    for (int variant = 0; variant < 4; ++variant) {
      const bool columnsFirst = variant & 1, hidden = variant & 2;
      SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to) + (columnsFirst ? " columns first" : "") +
                   (hidden ? " hidden" : ""));
      if (hidden) ShowWindow(p->hwnd, SW_HIDE);
      lv = p->child(WC_LISTVIEW, c.from, kId, 0, 0, 400, 300);
      if (columnsFirst) columns({{"名称", 100}, {"代码", 80}});
      const LONG s = GetWindowLong(lv, GWL_STYLE);
      SetWindowLong(lv, GWL_STYLE, (s & ~(LVS_TYPEMASK | LVS_NOCOLUMNHEADER)) | c.to);
      if (!columnsFirst) columns({{"名称", 100}, {"代码", 80}});
      fill(5);
      if (hidden) ShowWindow(p->hwnd, SW_SHOW);
      UpdateWindow(lv);
      const bool heading = !(c.to & LVS_NOCOLUMNHEADER);
      HWND header = ListView_GetHeader(lv);
      EXPECT_EQ(heading, IsWindowVisible(header) != FALSE);
      const int top = itemRect(0).top;
      if (heading) {
        RECT hr;
        GetWindowRect(header, &hr);
        EXPECT_EQ(top, hr.bottom - hr.top);
        EXPECT_GT(top, 0);
      } else {
        EXPECT_EQ(top, 0);
      }
      // right of the columns the top line is the heading's face, or the
      // list's background where there is no heading
      EXPECT_EQ(WindowPixel(lv, 250, 2), GetSysColor(heading ? COLOR_BTNFACE : COLOR_WINDOW));
      DestroyWindow(lv);
    }
  }
}

// The test interface reads a cell's text whole, whatever its length and
// wherever a buffer's end would cut a double-byte character, and a row's
// cells one for each column.
TEST_F(ListFixture, TheTestInterfaceReadsCellsWhole) {
  make(0);
  columns({{"代码", 80}, {"名称", 100}, {"价格", 60}});
  std::string wide;
  for (int i = 0; i < 128; ++i) wide += "中";  // 256 bytes: a 256-byte buffer cuts it at 254
  const std::string texts[] = {"浦发银行", "", wide, "a" + wide, std::string(1000, 'x') + "尾"};
  for (const std::string& text : texts) {
    const int row = add("600000", 0, {"", text.c_str()});
    EXPECT_EQ(text, ListViewCellText(lv, row, 2)) << text.size() << " bytes";
    EXPECT_EQ((std::vector<std::string>{"600000", "", text}), ListViewRowCells(lv, row));
  }
  // a callback cell's text is the parent's answer
  const int callback = add(LPSTR_TEXTCALLBACK, 0, {"平安银行"});
  p->answer = [](UINT m, WPARAM, LPARAM lp, LRESULT*) {
    if (m == WM_NOTIFY && ((NMHDR*)lp)->code == LVN_GETDISPINFO) {
      auto* di = (NMLVDISPINFO*)lp;
      if ((di->item.mask & LVIF_TEXT) && di->item.iSubItem == 0)
        lstrcpyn(di->item.pszText, "回调", di->item.cchTextMax);
    }
    return false;
  };
  EXPECT_EQ((std::vector<std::string>{"回调", "平安银行", ""}), ListViewRowCells(lv, callback));
  // a row or a column the list does not have reads empty
  EXPECT_EQ("", ListViewCellText(lv, callback + 1, 0));
  EXPECT_EQ("", ListViewCellText(lv, -1, 0));
  EXPECT_EQ("", ListViewCellText(lv, 0, 7));
  EXPECT_EQ((std::vector<std::string>{"", "", ""}), ListViewRowCells(lv, callback + 1));
}

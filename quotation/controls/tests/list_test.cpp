// The list base: the cell ellipsis, check-list keys, what a double click
// tells the parent, and the item data it owns.
#include <gtest/gtest.h>

#include <vector>

#include "quotation/controls/dialogs/ListBase.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "support.h"

namespace {
// Checks the text shortening by itself, then the list control base with real windows. The list
// tests build a fixture of one list kind: a parent window holding a three-row report list whose
// middle row is selected and focused. They drive the list with keys, direct calls or queued mouse
// messages, while the parent records what the list sends it. The assertions then compare those
// records, and the state of the rows, with what the kind should produce.
TEST(ListEllipsis, CellsAreCutToTheirWidth) {
  auto width = [](const CString& s) { return s.GetLength() * 6; };  // 6 pixels a character
  // At 36 pixels, six characters fit; the ten-character text needs 60, so it keeps two characters
  // plus the dots, 30 pixels in all.
  struct Case {
    const char* text;
    int available;
    const char* shown;
  } cases[] = {{"abcdef", 36, "abcdef"},          // fits
               {"abcdefghij", 36, "ab..."},       // 6 fit: keep 2, add "..."
               {"abcdefghij", 12, "a..."},        // only two characters fit: the first and "..."
               {"abcdefghij", 3, "abcdefghij"}};  // nothing fits: the text stays whole
  for (const Case& c : cases)
    EXPECT_EQ(ShortenToFit(c.text, c.available, width), c.shown) << c.text << " " << c.available;
}

class Parent : public CWnd {
 public:
  std::vector<std::pair<WPARAM, LPARAM>> notified;
  std::vector<int> toggledImages;
  std::vector<WPARAM> drags;  // 0 dragging outside, 1 dropped
  POINT lastDrag{};

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == QelListNotify) notified.emplace_back(wParam, lParam);
    // One registered message carries two kinds of data, told apart by wParam. If it equals this
    // window's own pointer, lParam is an LVITEM with the new check image; otherwise it is a drag
    // report and lParam is a POINT. The pointer test must come first, or a toggled item would be
    // read as a point.
    if (message == RegisteredMessage(MessageId::CompileDragData) && wParam == WPARAM(this))
      toggledImages.push_back(reinterpret_cast<LVITEM*>(lParam)->iImage);
    else if (message == RegisteredMessage(MessageId::CompileDragData)) {
      drags.push_back(wParam);
      lastDrag = *reinterpret_cast<POINT*>(lParam);
    }
    // Lets a test queue a pointer jump between mouse messages, so it takes effect at exactly that
    // place in the sequence.
    if (message == WM_APP) ::SetCursorPos(int(wParam), int(lParam));  // the pointer moves on
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

struct Fixture {
  Parent parent;
  CQelListCtrlBase list;
  Fixture(BYTE kind) {
    parent.CreateEx(0, "Static", "p", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr);
    list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &parent, 3);
    list.SetListStyle(kind);
    list.InsertColumn(0, "名称", LVCFMT_LEFT, 100);
    for (int i = 0; i < 3; i++) {
      LVITEM item{};
      item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
      item.iItem = i;
      item.pszText = const_cast<char*>(i == 0 ? "黄金" : i == 1 ? "白银" : "铂金");
      item.iImage = 0;
      // Row i carries 100 + i, so 101 identifies the selected middle row and 102 the last one in
      // the tests below.
      item.lParam = 100 + i;
      list.InsertItem(&item);
    }
    list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.SetSelectionMark(1);
    // The simulated keys go to the focused window, so without this the list would not see them.
    list.SetFocus();
  }
  ~Fixture() {
    list.DestroyWindow();
    parent.DestroyWindow();
  }
  // Returns the row's image index, which doubles as its check mark: 0 unchecked, 1 checked.
  int Image(int row) {
    LVITEM item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    list.GetItem(&item);
    return item.iImage;
  }
};

TEST(ListBase, CheckListsToggleWithSpaceAndCtrlOrShiftA) {
  Fixture f(18);
  platform::test::Key(VK_SPACE);
  EXPECT_EQ(f.Image(1), 1);
  platform::test::Key(VK_SPACE);
  EXPECT_EQ(f.Image(1), 0);
  EXPECT_EQ(f.parent.toggledImages, (std::vector<int>{1, 0}));
  platform::test::Key('A');
  EXPECT_EQ(f.parent.toggledImages.size(), 2u) << "plain A does nothing";
  platform::test::Key('A', {VK_CONTROL});
  for (int row = 0; row < 3; row++) EXPECT_EQ(f.Image(row), 1) << row;
  CPtrArray checked;
  EXPECT_EQ(f.list.CollectCheckedItems(checked), 3);
  EXPECT_EQ(static_cast<CQelListCtrlBase::ItemData*>(checked[2])->param, 102u);
  // The array holds plain pointers and frees nothing, so the caller deletes the collected items.
  for (INT_PTR i = 0; i < checked.GetSize(); i++) delete static_cast<CQelListCtrlBase::ItemData*>(checked[i]);
  platform::test::Key('A', {VK_SHIFT});
  for (int row = 0; row < 3; row++) EXPECT_EQ(f.Image(row), 0) << row;
  // Two toggles by Space, three by Ctrl+A and three by Shift+A make eight reports, one for each
  // changed row.
  EXPECT_EQ(f.parent.toggledImages.size(), 8u);
}

TEST(ListBase, ADoubleClickTellsTheParentByKind) {
  {
    Fixture f(1);
    f.list.Activate();
    ASSERT_EQ(f.parent.notified.size(), 1u);
    EXPECT_EQ(f.parent.notified[0], (std::pair<WPARAM, LPARAM>{515, 10}));
  }
  {
    Fixture f(2);
    f.list.Activate();
    ASSERT_EQ(f.parent.notified.size(), 1u);
    EXPECT_EQ(f.parent.notified[0], (std::pair<WPARAM, LPARAM>{2, 101}));
  }
  {
    Fixture f(0);
    f.list.Activate();
    EXPECT_TRUE(f.parent.notified.empty());
  }
}

TEST(ListBase, ItemDataIsFreedWithTheList) {
  Fixture f(0);
  for (int i = 0; i < 3; i++) f.list.AddItemData(new CQelListCtrlBase::ItemData{"x", DWORD_PTR(i)});
  EXPECT_EQ(f.list.ItemDataCount(), 3);
  // Destroying the list early lets the count be read while the C++ object still exists; the
  // fixture's own DestroyWindow then finds no window.
  f.list.DestroyWindow();
  EXPECT_EQ(f.list.ItemDataCount(), 0) << "freed on destruction";
}
TEST(ListBase, KindEightReportsDraggingOutsideAndTheDropOnly) {
  const UINT up = WM_LBUTTONUP, esc = WM_KEYDOWN, out = WM_APP, move = WM_MOUSEMOVE;
  struct Case {
    const char* name;
    BYTE kind;
    std::vector<UINT> queued;  // WM_APP: the pointer goes outside the list
    std::vector<WPARAM> drags;
  } cases[] = {
      {"dropped outside", 8, {move, out, move, move, up}, {0, 0, 1}},
      {"escape outside", 8, {out, move, esc, move, up}, {0}},
      {"released inside", 8, {move, move, up}, {}},
      {"kind 1 tells nothing", 1, {out, move, up}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(c.kind);
    ::SetCursorPos(50, 30);  // on the list
    // The whole script is queued before the sent move below starts the drag. Each posted mouse
    // message has the same client point (40, 20); only the real pointer, moved to (600, 500) by
    // WM_APP, makes a move count as outside. In the first case the move before the jump reports
    // nothing, the two after it give 0, 0 and the release gives 1.
    for (UINT m : c.queued) {
      if (m == WM_APP) f.parent.PostMessage(WM_APP, 600, 500);
      else if (m == WM_KEYDOWN) f.list.PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
      else f.list.PostMessage(m, m == WM_MOUSEMOVE ? MK_LBUTTON : 0, MAKELPARAM(40, 20));
    }
    f.list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, 20));  // the drag starts
    Pump();
    EXPECT_EQ(f.parent.drags, c.drags);
    if (!c.drags.empty()) {
      EXPECT_EQ(f.parent.lastDrag.x, 600);
    }
    EXPECT_NE(::GetCapture(), f.list.m_hWnd);
    // With no drop reported, whether cancelled or released inside, the cursor must be back to the
    // arrow.
    if (c.drags.empty() || c.drags.back() == 0) {
      EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_ARROW));
    }
  }
}

TEST(ListBase, SomeKindsNeverStartADrag) {
  for (BYTE kind : {4, 16, 17, 21}) {
    Fixture f(kind);
    f.list.PostMessage(WM_LBUTTONUP, 0, 0);
    f.list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, 20));
    MSG m;
    // A drag would have taken the queued button release; finding it still there shows that the
    // list never began one.
    EXPECT_TRUE(::PeekMessage(&m, f.list.m_hWnd, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE)) << int(kind);
    EXPECT_NE(::GetCapture(), f.list.m_hWnd);
  }
}
}  // namespace

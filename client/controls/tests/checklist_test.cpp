// The check list box that reorders its items by dragging, and the tree in
// the scheme colours: where a dragged item lands (also in a scrolled list),
// that a quick click starts no drag, that a moved item keeps its check and
// data, and that the tree owns its top-level item data when asked to.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/controls/CheckListTree.h"
#include "support.h"

namespace {
constexpr int kRows = 5;

class CheckListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AfxOleInit());
    ASSERT_TRUE(
        list.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT,
                    CRect(10, 10, 210, 10), &parent, 91));
    list.SetCheckStyle(BS_AUTOCHECKBOX);
    itemHeight = int(list.SendMessage(LB_GETITEMHEIGHT));
    RECT frame, client;
    list.GetWindowRect(&frame);
    list.GetClientRect(&client);
    // Room for exactly five rows.
    list.SetWindowPos(nullptr, 0, 0, frame.right - frame.left,
                      (frame.bottom - frame.top) - client.bottom + kRows * itemHeight, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_TRUE(list.RegisterDropTarget());
  }
  void TearDown() override { platform::test::SetModalHandler(nullptr); }
  void Fill(int count) {
    for (int i = 0; i < count; ++i) {
      list.AddString(std::string(1, char('A' + i)).c_str());
      list.SetItemData(i, DWORD_PTR(100 + i));
    }
  }
  std::string Order() {
    std::string order;
    for (int i = 0; i < list.GetCount(); ++i) {
      CString text;
      list.GetText(i, text);
      order += text.GetString();
    }
    return order;
  }
  POINT RowPoint(int row) {
    POINT point{60, row * itemHeight + itemHeight / 2};
    list.ClientToScreen(&point);
    return point;
  }
  // Presses on the visible row `from`, holds until the drag starts and
  // releases over the client point (x 60, y).
  void Drag(int from, int dropY) {
    static std::function<void()> step;
    static bool done;
    POINT target{60, dropY};
    list.ClientToScreen(&target);
    step = [target] {
      platform::test::MouseMove(target.x, target.y - 1);
      platform::test::MouseMove(target.x, target.y);
      platform::test::MouseUp(target.x, target.y);
    };
    done = false;
    platform::test::SetModalHandler([](HWND) {
      if (done) return;
      done = true;
      step();
    });
    const POINT press = RowPoint(from);
    platform::test::MouseDown(press.x, press.y);
    PumpTranslated(parent.m_hWnd);
    list.PostMessage(WM_TIMER, MyCheckListBox::kDragTimer);  // the hold has lasted long enough
    PumpTranslated(parent.m_hWnd);
    platform::test::SetModalHandler(nullptr);
    EXPECT_TRUE(done) << "no drag started";
  }
  ParentWindow parent;
  MyCheckListBox list;
  int itemHeight = 0;
};
}  // namespace

TEST_F(CheckListTest, DraggedItemLandsOnTheRowUnderTheCursor) {
  struct Case {
    const char* name;
    int from;
    int dropRow;  // visible row; -1 below the last item
    const char* order;
  } cases[] = {
      {"third onto the first row", 2, 0, "CABDE"},
      {"first onto row 3", 0, 3, "BCADE"},
      {"onto its own row", 1, 1, "ABCDE"},
      {"last onto the row above", 4, 3, "ABCED"},
  };
  for (const Case& c : cases) {
    list.ResetContent();
    Fill(kRows);
    Drag(c.from, c.dropRow * itemHeight + itemHeight / 2);
    EXPECT_EQ(Order(), c.order) << c.name;
    EXPECT_FALSE(list.IsDragging());
  }
  // Below the last row of a shorter list: to the end; the last item stays.
  list.ResetContent();
  Fill(3);
  Drag(0, 4 * itemHeight + 2);
  EXPECT_EQ(Order(), "BCA");
  Drag(2, 4 * itemHeight + 2);
  EXPECT_EQ(Order(), "BCA");
}

TEST_F(CheckListTest, ScrolledListMovesTheItemTheUserSees) {
  Fill(20);
  list.SetTopIndex(10);
  PumpTranslated(parent.m_hWnd);
  ASSERT_EQ(list.GetTopIndex(), 10);
  Drag(2, itemHeight / 2);  // the item shown on row 2 (index 12) onto row 0 (index 10)
  CString text;
  list.GetText(10, text);
  EXPECT_EQ(std::string(text.GetString()), "M");
  list.GetText(11, text);
  EXPECT_EQ(std::string(text.GetString()), "K");
}

TEST_F(CheckListTest, QuickClickTogglesWithoutADragAndMovedItemsKeepCheckAndData) {
  Fill(kRows);
  // A click on the check box of row 1: the button comes up before the hold
  // would start a drag, so the timer finds nothing to do.
  RECT item;
  list.GetItemRect(1, &item);
  platform::test::Click(list.m_hWnd, item.left + 5, (item.top + item.bottom) / 2);
  PumpTranslated(parent.m_hWnd);
  list.PostMessage(WM_TIMER, MyCheckListBox::kDragTimer);
  PumpTranslated(parent.m_hWnd);
  EXPECT_EQ(list.GetCheck(1), 1);
  EXPECT_EQ(Order(), "ABCDE");

  list.SetCheck(3, 2);
  list.MoveItem(1, 4);
  EXPECT_EQ(Order(), "ACDEB");
  EXPECT_EQ(list.GetCheck(4), 1);
  EXPECT_EQ(list.GetItemData(4), DWORD_PTR(101));
  list.MoveItem(2, 0);  // an indeterminate check becomes unchecked
  EXPECT_EQ(Order(), "DACEB");
  EXPECT_EQ(list.GetCheck(0), 0);
  EXPECT_EQ(list.GetItemData(0), DWORD_PTR(103));
}

TEST(MyTreeCtrl, OwnsTopLevelDataAndRedrawsAfterAnExpansion) {
  SchemeColors scheme({{"clrText", RGB(10, 20, 30)}, {"clrTreeTextBk", RGB(200, 220, 240)}});
  ParentWindow parent;
  CMyTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                          CRect(10, 10, 200, 200), &parent, 92));
  std::vector<DWORD_PTR> deleted;
  tree.SetItemDataDeleter([&](DWORD_PTR data) { deleted.push_back(data); });
  HTREEITEM gold = tree.InsertItem("黄金");
  tree.SetItemData(gold, 1);
  HTREEITEM silver = tree.InsertItem("白银");
  tree.SetItemData(silver, 2);
  for (int i = 0; i < 50; ++i) tree.SetItemData(tree.InsertItem("Au(T+D)", gold), 99);
  tree.Expand(gold, TVE_EXPAND);
  PumpTranslated(parent.m_hWnd);
  EXPECT_TRUE(tree.GetItemState(gold, TVIS_EXPANDED) & TVIS_EXPANDED);
  // Redrawing is back on: a selected item is painted in the tree's highlight.
  tree.SelectItem(silver);
  RECT rect;
  tree.GetItemRect(silver, &rect, TRUE);
  EXPECT_EQ(ClientPixelAt(tree.m_hWnd, rect.left + 1, rect.top + 1), RGB(200, 220, 240));
  tree.DestroyWindow();
  EXPECT_EQ(deleted, (std::vector<DWORD_PTR>{1, 2}));
}

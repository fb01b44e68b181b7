// The order boards' container: the grid of columns and its content height,
// the scroll bar's range, wheel clamping and closing the gap when the panel
// grows, and the drags the blocks forward (swap, float out as a topmost
// window, dock before the block under the centre, nothing while locked).
#include <gtest/gtest.h>

#include <vector>

#include "client/controls/tests/support.h"
#include "client/panels/ControlPanel.h"
#include "platform/user_test.h"
#include "support.h"

namespace {

namespace pt = platform::test;

class ControlPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panelstest::ResetOptions();
    parent.MoveWindow(0, 0, 900, 700);
    panel = new CControlPanel(&parent);
    ASSERT_TRUE(panel->Create(kEmptyChildDialogTemplate, &parent));
    panel->SetBlockSize(100, 80);
    panel->MoveWindow(0, 0, 400, 300);
    panel->ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    if (panel) {
      panel->DestroyWindow();
      delete panel;
    }
  }
  CControlWnd* AddBlocks(int count) {
    CControlWnd* first = nullptr;
    for (int i = 0; i < count; ++i) {
      auto* block = new CControlWnd(kEmptyChildDialogTemplate, panel);
      EXPECT_TRUE(block->Create(kEmptyChildDialogTemplate, panel));
      block->ShowWindow(SW_SHOW);
      panel->AddBlock(block);
      blocks.push_back(block);
      if (!first) first = block;
    }
    return first;
  }
  std::vector<CControlWnd*> Order() const {
    std::vector<CControlWnd*> order;
    for (const BlockSlot& s : panel->GetDocked()) order.push_back(s.block);
    return order;
  }
  static CPoint Centre(CWnd* wnd) {
    const RECT r = pt::ScreenRect(wnd->m_hWnd);
    return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // Presses on the block, moves by the steps and releases.
  void Drag(CWnd* block, std::vector<CPoint> moves) {
    CPoint at = Centre(block);
    pt::MouseMove(at.x, at.y);
    pt::MouseDown(at.x, at.y);
    pt::Pump();
    for (const CPoint& to : moves) {
      at += to;
      pt::MouseMove(at.x, at.y);
      pt::Pump();
    }
    pt::MouseUp(at.x, at.y);
    pt::Pump();
  }
  SCROLLINFO Bar() const {
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    panel->GetBarInfo(info);
    return info;
  }
  ParentWindow parent;
  CControlPanel* panel = nullptr;
  std::vector<CControlWnd*> blocks;
};

TEST_F(ControlPanelTest, ColumnsFitTheWidthAndTheContentHeightFollowsTheRows) {
  EXPECT_EQ(panel->GetContentSize().cy, 4) << "empty: twice the top margin";
  EXPECT_FALSE(panel->IsScrollBarShown());
  // (width + 3 - 8) / (100 + 3), at least 1.
  const struct { int width, columns; } widths[] = {{50, 1}, {210, 1}, {211, 2}, {314, 3}, {400, 3}};
  for (const auto& w : widths) EXPECT_EQ(panel->ColumnCount(w.width), w.columns) << w.width;
  panel->MoveWindow(0, 0, 250, 300);  // two columns
  AddBlocks(3);
  EXPECT_EQ(panel->GetColumns(), 2);
  EXPECT_EQ(panel->GetContentSize().cy, 2 * (80 + 10) + 4);
  EXPECT_FALSE(panel->IsScrollBarShown());
  // The third block starts the second row at the left margin.
  const BlockSlot& third = panel->GetDocked().back();
  EXPECT_EQ(third.rect, CRect(4, 2 + 90, 104, 2 + 90 + 80));
  EXPECT_EQ(panel->GetSelectedBlock(), blocks[0]) << "the first block is selected";
  EXPECT_TRUE(blocks[0]->IsSelected());
}

TEST_F(ControlPanelTest, TheBarScrollsInStepsOfFiveTheWheelStopsAtTheEndsAndGrowingClosesTheGap) {
  panel->MoveWindow(0, 0, 150, 200);  // one column
  AddBlocks(6);                       // 6 x 90 + 4 = 544 high
  ASSERT_TRUE(panel->IsScrollBarShown());
  CRect client;
  panel->GetClientRect(&client);
  EXPECT_EQ(client.Width(), 150 - CControlPanel::kScrollBarWidth) << "the bar takes the client's right";
  SCROLLINFO info = Bar();
  EXPECT_EQ(info.nPage, 40u);
  EXPECT_EQ(info.nMax, (544 - 200 + 4) / 5 - 1 + 40);
  EXPECT_EQ(info.nPos, 0);
  // Upwards at the top: nothing.
  ::SendMessage(blocks[0]->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(120)), 0);
  EXPECT_EQ(panel->GetScrollY(), 0);
  // Downwards, forwarded by a block: three units of five pixels.
  const CRect before = panel->GetDocked().front().rect;
  ::SendMessage(blocks[0]->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), 0);
  EXPECT_EQ(panel->GetScrollY(), -15);
  EXPECT_EQ(Bar().nPos, 3);
  RECT moved = pt::ScreenRect(blocks[0]->m_hWnd);
  EXPECT_EQ(moved.top, pt::ScreenRect(panel->m_hWnd).top + before.top - 15) << "the windows move";
  EXPECT_EQ(panel->GetDocked().front().rect.top, before.top - 15) << "and their places";
  // Down to the end and no further.
  const int last = info.nMax - int(info.nPage) + 1;
  for (int i = 0; i < 40; ++i) ::SendMessage(blocks[0]->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), 0);
  EXPECT_EQ(Bar().nPos, last);
  EXPECT_EQ(panel->GetScrollY(), -last * 5);
  ::SendMessage(panel->m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(Bar().nPos, last) << "clamped";
  ::SendMessage(panel->m_hWnd, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(panel->GetScrollY(), 0);
  ::SendMessage(panel->m_hWnd, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(panel->GetScrollY(), -last * 5);
  // Growing while at the bottom closes the band below, never above the top.
  panel->MoveWindow(0, 0, 150, 400);
  EXPECT_EQ(panel->GetScrollY(), 400 - 544) << "the content's end at the bottom";
  panel->MoveWindow(0, 0, 150, 700);
  EXPECT_EQ(panel->GetScrollY(), 0);
  EXPECT_FALSE(panel->IsScrollBarShown());
  EXPECT_EQ(panel->GetDocked().front().rect.top, 2);
}

TEST_F(ControlPanelTest, DroppingOnAnotherBlockSwapsThemElsewhereTheBlockReturns) {
  AddBlocks(3);  // 400 wide: one row of three
  panel->SetLocked(false);
  const std::vector<CControlWnd*> start = Order();
  // Onto the third block: they exchange places.
  Drag(blocks[0], {CPoint(100, 0), CPoint(106, 0)});
  EXPECT_EQ(Order(), (std::vector<CControlWnd*>{blocks[2], blocks[1], blocks[0]}));
  EXPECT_EQ(pt::ScreenRect(blocks[0]->m_hWnd).left, pt::ScreenRect(panel->m_hWnd).left + 4 + 2 * 103);
  EXPECT_TRUE(blocks[0]->IsSelected());
  // Into the empty band below: back to its own place.
  Drag(blocks[1], {CPoint(0, 60), CPoint(0, 50)});
  EXPECT_EQ(Order(), (std::vector<CControlWnd*>{blocks[2], blocks[1], blocks[0]}));
  EXPECT_EQ(pt::ScreenRect(blocks[1]->m_hWnd).top, pt::ScreenRect(panel->m_hWnd).top + 2);
  EXPECT_TRUE(panel->GetFloating().empty());
}

TEST_F(ControlPanelTest, ABlockDraggedOutFloatsTopmostAndDocksBeforeTheBlockUnderItsCentre) {
  AddBlocks(3);
  panel->SetLocked(false);
  CControlWnd* dragged = blocks[2];
  const CPoint start = Centre(dragged);
  pt::MouseMove(start.x, start.y);
  pt::MouseDown(start.x, start.y);
  pt::Pump();
  // Partly out over the bottom edge: it leaves the panel.
  pt::MouseMove(start.x, start.y + 250);
  pt::Pump();
  ASSERT_EQ(panel->GetFloating().size(), 1u);
  EXPECT_FALSE(dragged->IsDocked());
  EXPECT_EQ(::GetParent(dragged->m_hWnd), nullptr);
  EXPECT_TRUE(::GetWindowLong(dragged->m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(panel->GetDocked().size(), 2u);
  // It follows the mouse, then is released over the first block.
  const CPoint first = Centre(blocks[0]);
  pt::MouseMove(first.x, first.y + 5);
  pt::Pump();
  EXPECT_EQ(Centre(dragged), CPoint(first.x, first.y + 5));
  pt::MouseUp(first.x, first.y + 5);
  pt::Pump();
  EXPECT_TRUE(panel->GetFloating().empty());
  EXPECT_TRUE(dragged->IsDocked());
  EXPECT_EQ(::GetParent(dragged->m_hWnd), panel->m_hWnd);
  EXPECT_EQ(Order(), (std::vector<CControlWnd*>{blocks[2], blocks[0], blocks[1]}));
  // Released over no block: at the end.
  Drag(blocks[2], {CPoint(0, 250), CPoint(0, 400)});
  EXPECT_EQ(Order(), (std::vector<CControlWnd*>{blocks[0], blocks[1], blocks[2]}));
}

TEST_F(ControlPanelTest, ALockedPanelNeitherDragsNorSelectsOnTheLeftButRightClicksSelect) {
  AddBlocks(2);
  ASSERT_TRUE(blocks[0]->IsSelected());
  Drag(blocks[1], {CPoint(-60, 0), CPoint(-50, 0)});
  EXPECT_EQ(Order(), blocks);
  EXPECT_FALSE(blocks[1]->IsSelected());
  EXPECT_EQ(pt::ScreenRect(blocks[1]->m_hWnd).left, pt::ScreenRect(panel->m_hWnd).left + 4 + 103);
  pt::Click(blocks[1]->m_hWnd, -1, -1, 1);
  pt::Pump();
  EXPECT_TRUE(blocks[1]->IsSelected());
  EXPECT_FALSE(blocks[0]->IsSelected());
  // Enter and Escape do not close the panel or a block.
  pt::KeyDown(VK_ESCAPE);
  pt::KeyDown(VK_RETURN);
  pt::Pump();
  EXPECT_TRUE(::IsWindowVisible(panel->m_hWnd));
  EXPECT_TRUE(::IsWindowVisible(blocks[1]->m_hWnd));
}

TEST(ControlBlock, ABlockNeverAttachedForwardsNothing) {
  ParentWindow parent;
  CControlWnd block(kEmptyChildDialogTemplate, &parent);
  ASSERT_TRUE(block.Create(kEmptyChildDialogTemplate, &parent));
  block.MoveWindow(0, 0, 100, 80);
  block.ShowWindow(SW_SHOW);
  ::SendMessage(block.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  pt::Click(block.m_hWnd);
  ::SendMessage(block.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(120)), 0);
  ::SendMessage(block.m_hWnd, WM_COMMAND, IDCANCEL, 0);
  ::SendMessage(block.m_hWnd, WM_COMMAND, IDOK, 0);
  pt::Pump();
  EXPECT_FALSE(block.IsPressed());
  EXPECT_TRUE(::IsWindowVisible(block.m_hWnd)) << "Enter and Escape do nothing";
  EXPECT_TRUE(parent.messages.empty() ||
              std::find(parent.messages.begin(), parent.messages.end(), UINT(WM_MOUSEWHEEL)) == parent.messages.end());
  block.DestroyWindow();
}

}  // namespace

// The drag loops driven by synthesised input, and the drag manager's
// groups.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include <afxwin.h>
#include "formulary/engine/Expression.h"
#include "platform/user_test.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/DragManager.h"
#include "quotation/chart/Figure.h"
#include "quotation/chart/Pane.h"

namespace {

// Drives mouse drags through a window and checks how objects, splitter bars and drag groups
// follow. The loop tests queue their mouse and key input first and then call OnLButtonDown, which
// works through that input and returns 1 when something was moved. The group tests create no
// window: they place figures in a pane, add the figures' object ids to a manager and check the
// resulting rectangles, lookups and change calls.
RECT DragRectOf(CQVBase* object) {
  RECT rect{};
  object->GetRect(rect);
  return rect;
}

// Gives each test a visible popup window of its own. The queue is pumped after creation and again
// before destruction, so messages left over from one test do not mix with the input another one
// queues.
class DragLoopTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { GetPublicData()->InitProperties(); }
  void SetUp() override {
    ASSERT_TRUE(view.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, 0));
    platform::test::Pump();
  }
  void TearDown() override {
    platform::test::Pump();
    view.DestroyWindow();
  }
  CQVView view;
};

TEST_F(DragLoopTest, AVerticalObjectMovesOnlyDown) {
  CQVDrawObj object(RECT{50, 50, 150, 100});
  object.SetView(&view);
  object.SetObjectType(ObjectType::Vertical);
  platform::test::MouseMove(110, 90);
  platform::test::MouseMove(120, 100);
  platform::test::MouseUp(120, 100);
  // The pointer goes from (100, 70) to (120, 100). Only the 30 pixels downward count: top 50
  // becomes 80 and bottom 100 becomes 130, while left stays 50.
  EXPECT_EQ(object.OnLButtonDown(MK_LBUTTON, 100, 70, &view), 1);
  RECT rect = DragRectOf(&object);
  EXPECT_EQ(rect.left, 50);
  EXPECT_EQ(rect.top, 80);
  EXPECT_EQ(rect.bottom, 130);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(DragLoopTest, EscapeCommitsAndNoMoveChangesNothing) {
  CQVDrawObj object(RECT{50, 50, 150, 100});
  object.SetView(&view);
  platform::test::MouseMove(110, 80);
  platform::test::KeyDown(VK_ESCAPE);
  // Escape ends the loop without undoing it: the move by (10, 10) already made stays, so left and
  // top go from 50 to 60.
  EXPECT_EQ(object.OnLButtonDown(MK_LBUTTON, 100, 70, &view), 1);
  platform::test::KeyUp(VK_ESCAPE);
  EXPECT_EQ(DragRectOf(&object).left, 60);
  EXPECT_EQ(DragRectOf(&object).top, 60);
  // Clears the key-up message away before the next drag queues its own input.
  platform::test::Pump();

  platform::test::MouseUp(100, 70);
  // The button is released where it was pressed, so the result is 0 and the rectangle keeps its
  // place.
  EXPECT_EQ(object.OnLButtonDown(MK_LBUTTON, 100, 70, &view), 0);
  EXPECT_EQ(DragRectOf(&object).left, 60);
  CQVDrawObj hidden(RECT{0, 0, 10, 10});
  hidden.SetView(&view);
  hidden.Show(0, nullptr);
  // No input is queued for this call, so a hidden object has to refuse before it waits for any.
  EXPECT_EQ(hidden.OnLButtonDown(MK_LBUTTON, 5, 5, &view), 0);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(DragLoopTest, ABarDragMovesItsNeighbours) {
  CCutBase pane(RECT{0, 0, 400, 300});
  CQVDrawObj* left = new CQVDrawObj(RECT{0, 0, 199, 300});
  CQVDrawObj* right = new CQVDrawObj(RECT{203, 0, 400, 300});
  left->SetView(&view);
  right->SetView(&view);
  pane.AddFigure(left);
  pane.AddFigure(right);
  // The bar covers 200 to 202 and its neighbours end at 199 and start at 203; the drag has to keep
  // these distances.
  CDrawXSplitter* bar = new CDrawXSplitter(RECT{200, 0, 202, 300}, &view, &pane);
  pane.AddBar(bar);
  EXPECT_EQ(bar->OnLButtonDown(MK_LBUTTON, 201, 100, &view), 0);  // no neighbours: no capture
  EXPECT_EQ(GetCapture(), nullptr);
  bar->AddLeftLink(left->GetObjectID());
  bar->AddRightLink(right->GetObjectID());
  platform::test::MouseMove(230, 100);
  platform::test::MouseMove(251, 120);
  platform::test::MouseUp(251, 120);
  // Pressing at 201 and releasing at 251 shifts the bar by 50, from 200 to 250. The neighbours'
  // facing edges shift with it, to 249 and 253, and the 20 pixels downward are ignored.
  EXPECT_EQ(bar->OnLButtonDown(MK_LBUTTON, 201, 100, &view), 1);
  EXPECT_EQ(DragRectOf(bar).left, 250);
  EXPECT_EQ(DragRectOf(left).right, 249);
  EXPECT_EQ(DragRectOf(right).left, 253);
  EXPECT_EQ(DragRectOf(bar).top, 0);
}

TEST(DragManagers, MembersShareTheGroupRectangle) {
  CQVView view;
  CCutBase pane(RECT{0, 0, 500, 500});
  std::vector<CQVDrawObj*> members;
  for (RECT rect : {RECT{10, 10, 50, 50}, RECT{20, 60, 80, 90}, RECT{5, 5, 6, 6}, RECT{100, 0, 120, 40}}) {
    CQVDrawObj* member = new CQVDrawObj(rect);
    member->SetView(&view);
    pane.AddFigure(member);
    members.push_back(member);
  }
  CDragObjManager group(RECT{}, &view, &pane);
  EXPECT_TRUE(group.TestState(ObjectState::DragManager));
  // With true, the member's rectangle is united with the group's: the first two give (10, 10, 80,
  // 90). With false, the third member only takes over the shared rectangle; its own left edge of 5
  // would otherwise have widened the group.
  group.AddMember(members[0]->GetObjectID(), true);
  group.AddMember(members[1]->GetObjectID(), true);
  group.AddMember(members[2]->GetObjectID(), false);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(DragRectOf(members[i]).bottom, 90) << i;
  group.AddMember(members[3]->GetObjectID(), true);  // the union with the first member
  for (CQVDrawObj* member : members) {
    RECT rect = DragRectOf(member);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 120);
    EXPECT_EQ(rect.bottom, 90);
  }
  // Adding an id that is already present leaves its index at 1, and one removal is enough to be
  // rid of it: three members remain.
  group.AddMember(members[1]->GetObjectID(), false);
  int16_t index = -1;
  EXPECT_EQ(group.IndexOfMember(members[1]->GetObjectID(), index), 1);
  EXPECT_EQ(index, 1);
  group.RemoveMember(members[1]->GetObjectID(), true);
  EXPECT_FALSE(group.HasMember(members[1]->GetObjectID()));
  EXPECT_EQ(group.GetMembers().size(), 3u);
  EXPECT_EQ(group.GetMemberAt(-1), nullptr);
  EXPECT_EQ(group.GetMemberAt(3), nullptr);
  EXPECT_EQ(group.GetFirstMember(), members[0]);
  EXPECT_EQ(group.GetLastMember(), members[3]);
  group.AddMember(0x7FFFFFF0, false);  // not in the pane: skipped
  // The unknown id is now the last entry but finds no object in the pane, so the result is null
  // although the group has members.
  EXPECT_EQ(group.GetLastMember(), nullptr);
  // Relayout has to get past the id without an object and still reach the real members.
  group.Relayout(RECT{1, 2, 3, 4});
  EXPECT_EQ(DragRectOf(members[3]).right, 3);
  EXPECT_EQ(DragRectOf(members[1]).right, 120);  // no longer a member
}

// A K-line figure as the group sees it.
class KLineMember : public CQVMinuteFigure {
 public:
  KLineMember(bool main, int kind, const CExpression* expression) : main_(main), kind_(kind), expression_(expression) {}
  bool IsKLineFigure() const override { return true; }
  bool IsMainKLine() const override { return main_; }
  // Logs the first byte of the record, or 0 for a null record. The exception is thrown before
  // logging, so a failing call leaves no entry.
  int OnIndicatorChange(int first, int second, const uint8_t* record) override {
    if (fails) throw CUserException();
    changes.push_back(record ? record[0] : 0);
    return 1;
  }
  const CExpression* GetIndicatorExpression() const override { return expression_; }
  int GetIndicatorKind() const override { return kind_; }
  std::vector<int> changes;
  bool fails = false;

 private:
  bool main_;
  int kind_;
  const CExpression* expression_;
};

TEST(DragManagers, KLineMembersTakeChangesAnswerLookupsAndComeFirstInTheView) {
  CQVView view;
  CCutBase pane(RECT{0, 0, 500, 500});
  CExpression mainChart, own, other;
  mainChart.AddStyle(0x8);
  other.AddStyle(0x8);
  auto* main = new KLineMember(true, 0x1, &mainChart);
  auto* first = new KLineMember(false, 0x4, &own);
  // A kind of -1 has every bit set, yet the lookup for 0x80 below must find nothing: a negative
  // kind means no kind and is not to be tested as a mask.
  auto* second = new KLineMember(false, -1, nullptr);
  auto* plain = new CQVDrawObj(RECT{});
  CDragObjManager group(RECT{}, &view, &pane);
  // The group keeps ids and finds the objects through the pane, while reordering acts on the
  // view's list, so each member is entered in all three.
  for (CQVDrawObj* member : std::initializer_list<CQVDrawObj*>{main, plain, first, second}) {
    member->SetView(&view);
    pane.AddFigure(member);
    view.AddObject(member);
    group.AddMember(member->GetObjectID(), false);
  }

  // kind 7 (or none) reaches every K-line member, 8 and 11 all but the main one, others none
  const uint8_t seven[] = {7}, eight[] = {8}, eleven[] = {11}, nine[] = {9};
  group.PassIndicatorChange(1, 2, seven);
  group.PassIndicatorChange(1, 2, nullptr);
  group.PassIndicatorChange(1, 2, eight);
  group.PassIndicatorChange(1, 2, eleven);
  group.PassIndicatorChange(1, 2, nine);
  EXPECT_EQ(main->changes, (std::vector<int>{7, 0}));
  EXPECT_EQ(first->changes, (std::vector<int>{7, 0, 8, 11}));
  first->fails = true;  // a failing member ends the pass
  // The exception does not leave the group, as nothing here catches it. The second member comes
  // after the failing one and stays at four changes.
  group.PassIndicatorChange(1, 2, eight);
  EXPECT_EQ(second->changes.size(), 4u);

  EXPECT_EQ(group.FindKLineByExpression(&own, true), static_cast<int>(first->GetObjectID()));
  EXPECT_EQ(group.FindKLineByExpression(&other, true), -1);
  // With false, two different expressions match when both carry style 0x8, as mainChart and other
  // do; with true, only the same expression matches.
  EXPECT_EQ(group.FindKLineByExpression(&other, false), static_cast<int>(main->GetObjectID()));  // both main-chart
  EXPECT_EQ(group.FindKLineByExpression(nullptr, false), -1);
  // One shared bit is enough: the mask 0x6 finds kind 0x4.
  EXPECT_EQ(group.FindKLineByKind(0x4 | 0x2), static_cast<int>(first->GetObjectID()));
  EXPECT_EQ(group.FindKLineByKind(0x1), static_cast<int>(main->GetObjectID()));
  EXPECT_EQ(group.FindKLineByKind(0x80), -1);

  // The outcome is as if main, first and second were put at the head one after another, which
  // leaves second in front and the plain object behind them all.
  group.ReorderKLines();
  ASSERT_EQ(view.objects.size(), 4u);
  EXPECT_EQ(view.objects[0], second);  // reverse member order at the head
  EXPECT_EQ(view.objects[1], first);
  EXPECT_EQ(view.objects[2], main);
  EXPECT_EQ(view.objects[3], plain);
}

}  // namespace

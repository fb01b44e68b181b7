// The drag list box of the settings dialogs, the tab-set dialog's list
// operations and the new-page dialog's checks, on real windows of the layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quotation/views/PageDialogs.h"
#include "quotation/views/QVDragListBox.h"

using namespace qviews;

namespace {

// Gives each test a visible top-level window to parent its controls, because item rectangles,
// screen points and selection need real windows. The controls are locals of the test bodies, so
// each test destroys its own before TearDown destroys the host.
class ListHost : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        host_.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 420, 320, nullptr, nullptr));
  }
  void TearDown() override { host_.DestroyWindow(); }
  CWnd host_;
};

std::vector<std::string> Texts(CListBox& list) {
  std::vector<std::string> texts;
  for (int i = 0; i < list.GetCount(); ++i) {
    CString t;
    list.GetText(i, t);
    texts.push_back(static_cast<const char*>(t));
  }
  return texts;
}

// Drops are given as a source index and a screen point. The item data are pointers into records,
// so comparing addresses shows that the very same record travelled with its text.
TEST_F(ListHost, ADroppedEntryMovesBeforeTheTargetWithItsDataUnlessItWouldNotMove) {
  CQVDragListBox list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY, CRect(10, 10, 200, 300), &host_, 100));
  std::vector<DragListRecord> records(6);
  std::vector<std::string> names;
  // All names are stored before the next loop takes their c_str(): a later push_back could
  // reallocate the vector and leave the records' text pointers dangling.
  for (int i = 0; i < 6; ++i) names.push_back("项" + std::to_string(i));
  for (int i = 0; i < 6; ++i) {
    records[i] = {i, names[i].c_str()};
    list.AddString(names[i].c_str());
    list.SetItemDataPtr(i, &records[i]);
  }
  // Measures the row at call time, so after a move at(0) means whichever entry now stands first.
  auto at = [&](int item) {
    CRect r;
    list.GetItemRect(item, &r);
    CPoint p = r.CenterPoint();
    list.ClientToScreen(&p);
    return p;
  };
  const std::vector<std::string> before = Texts(list);
  list.Dropped(2, at(2));  // onto itself
  // Entry 2 already stands directly before entry 3, so inserting it there changes nothing.
  list.Dropped(2, at(3));  // onto the entry below
  list.Dropped(-1, at(3));
  list.Dropped(2, CPoint(-500, -500));  // nowhere
  EXPECT_EQ(before, Texts(list));
  // Taking 项1 out of row 1 shifts the target 项4 from row 4 to row 3, so the moved entry lands at
  // 3, not 4.
  list.Dropped(1, at(4));
  EXPECT_EQ((std::vector<std::string>{"项0", "项2", "项3", "项1", "项4", "项5"}), Texts(list));
  EXPECT_EQ(&records[1], list.GetItemDataPtr(3));
  EXPECT_EQ(3, list.GetCurSel());
  EXPECT_EQ(-1, list.m_nLast);  // no insert mark is left
  // The source is the row in the current order, where 项4 is still at 4. Moving up, the target row
  // 0 does not shift.
  list.Dropped(4, at(0));       // upwards
  EXPECT_EQ((std::vector<std::string>{"项4", "项0", "项2", "项3", "项1", "项5"}), Texts(list));
  EXPECT_EQ(&records[4], list.GetItemDataPtr(0));
  // The list is declared before records and names and so outlives them; its window goes while the
  // item data still point to live records.
  list.DestroyWindow();
}

// TabSetList works on the box it is given, so selections are set and results read directly on the
// box.
TEST_F(ListHost, TabsAreAddedOnceMovedAndRemovedWithTheirRecords) {
  CListBox box;
  ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY, CRect(10, 10, 200, 300), &host_, 101));
  TabSetList list(box);
  EXPECT_EQ(0, list.Add("上海黄金"));
  // a tab whose text begins an entry's is a tab of its own (the prefix
  // search would only select that entry)
  EXPECT_EQ(1, list.Add("上海"));
  EXPECT_EQ(0, list.Add("上海黄金"));  // there already: selected only
  EXPECT_EQ(0, box.GetCurSel());
  EXPECT_EQ(-1, list.Add(""));
  EXPECT_EQ(2, list.Add("深圳"));
  EXPECT_EQ((std::vector<std::string>{"上海黄金", "上海", "深圳"}), Texts(box));
  // moves: not past either end; the moved entry stays selected
  box.SetCurSel(0);
  EXPECT_FALSE(list.MoveSelected(-1));
  EXPECT_TRUE(list.MoveSelected(+1));
  EXPECT_EQ(1, box.GetCurSel());
  EXPECT_EQ((std::vector<std::string>{"上海", "上海黄金", "深圳"}), Texts(box));
  // The record must follow its text from row 0 to row 1.
  EXPECT_EQ("上海黄金", std::string(static_cast<ItemTemp*>(box.GetItemDataPtr(1))->text));
  box.SetCurSel(2);
  EXPECT_FALSE(list.MoveSelected(+1));
  // removing the last selects the new last; the only one leaves it empty
  EXPECT_TRUE(list.RemoveSelected());
  EXPECT_EQ(1, box.GetCurSel());
  box.SetCurSel(0);
  EXPECT_TRUE(list.RemoveSelected());
  // The entry below moves up into row 0 and becomes the selected one.
  EXPECT_EQ(0, box.GetCurSel());
  EXPECT_TRUE(list.RemoveSelected());
  EXPECT_EQ(0, box.GetCount());
  EXPECT_FALSE(list.RemoveSelected());
  list.Add("一");
  list.Add("二");
  list.RemoveAll();
  EXPECT_TRUE(list.Texts().empty());
  box.DestroyWindow();

  CComboBox names;
  ASSERT_TRUE(names.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(210, 10, 400, 200), &host_, 102));
  EXPECT_EQ(0, AddSetName(names, "常用"));
  // As with the tabs, a name that merely begins an existing one gets its own entry.
  EXPECT_EQ(1, AddSetName(names, "常"));
  EXPECT_EQ(0, AddSetName(names, "常用"));
  EXPECT_EQ(2, names.GetCount());
  EXPECT_EQ(0, names.GetCurSel());
  names.DestroyWindow();
}

// Each row that expects a message trips a single check, so its message and focus can come from no
// other. Mode 2 passes even with both texts empty.
TEST(NewPageDialog, NamesAreCheckedInOrderAndTheAbbreviationStopsAtSix) {
  struct Case {
    int mode;
    const char* name;
    const char* abbreviation;
    bool system, open;
    const char* message;  // its beginning; empty: the dialog closes
    UINT focus;
  } cases[] = {
      {0, "", "AB", false, false, "页面名称不能为空", NewPageNameBox},
      {0, "a/b", "AB", false, false, "页面名称不能包含下列任何字符之一", NewPageNameBox},
      {1, "a|b", "AB", false, false, "页面名称不能包含下列任何字符之一", NewPageNameBox},
      {0, "我的", "", false, false, "键盘精灵不能为空", NewPageAbbreviation},
      {0, "技术分析", "JSFX", true, false, "\r\n1、抱歉！\" 技术分析 \"是系统页面名称", NewPageNameBox},
      {0, "我的", "WD", false, true, "该页面已经打开,无法产生", NewPageNameBox},
      {0, "我的", "WD", false, false, "", 0},
      {2, "", "", false, false, "", 0},  // opening closes at once
  };
  for (const Case& c : cases) {
    PageNameCheck check = CheckNewPageName(c.mode, c.name, c.abbreviation, c.system, "技术分析、分时走势", c.open);
    EXPECT_EQ(0, std::string(check.message).find(c.message)) << c.name << ": " << std::string(check.message);
    // find("") returns 0 for any message, so the rows expecting none need this separate test.
    if (!*c.message) {
      EXPECT_TRUE(check.message.IsEmpty()) << c.name;
    }
    EXPECT_EQ(c.focus, check.focus) << c.name;
  }
  EXPECT_NE(std::string::npos,
            std::string(CheckNewPageName(0, "技术分析", "J", true, "技术分析、分时走势", false).message)
                .find("技术分析、分时走势"));
  EXPECT_EQ("", std::string(PageAbbreviation("")));
  EXPECT_LE(PageAbbreviation("abcdefghij").GetLength(), AbbreviationLimit);
}

}  // namespace

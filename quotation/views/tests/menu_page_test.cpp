// The keyboard-driven main menu page: its head items, the command texts of
// its items, its levels (entering, going back with the sub-menu left
// selected) and the keys it takes.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quotation/kline/ListObject.h"
#include "quotation/views/ViewMenuPage.h"
#include "quotation/views/tests/page_frame.h"

namespace menu_page_tests {

TEST(MenuPageItems, HeadItemsGiveColumnsRowsStyleAndTitle) {
  struct Case {
    const char* text;
    int columns, rows;
    uint32_t flags;
    const char* title;
  };
  const Case cases[] = {
      {"1;-1;curcenvcerhf;即时分析", 1, -1, 0x100 | 0x2000 | 0x4000 | 0x8000, "即时分析"},
      {"2;10;CurCenVceColRhf;大盘分析", 2, 10, 0x100 | 0x2000 | 0x4000 | 0x1000 | 0x8000, "大盘分析"},
      {"3;2;invcdfmul", 3, 2, 0x200 | 0x400 | 0x800, "   "},  // no title field: three blanks
      {"4", 4, 0, 0, "kept"},                                 // nothing more: the title stays
      {"2;5", 2, 5, 0, "kept"},
  };
  for (const Case& c : cases) {
    const menupage::HeadItem head = menupage::ParseHeadItem(c.text, "kept");
    EXPECT_EQ(c.columns, head.columns) << c.text;
    EXPECT_EQ(c.rows, head.rows) << c.text;
    EXPECT_EQ(c.flags, head.flags) << c.text;
    EXPECT_EQ(CString(c.title), head.title) << c.text;
  }
}

TEST(MenuPageItems, TheCommandPartFollowsTheLastQuestionMark) {
  CString command;
  EXPECT_EQ(CString("１．分时走势图"), menupage::ShownText("１．分时走势图?96;48", &command));
  EXPECT_EQ(CString("96;48"), command);
  EXPECT_EQ(CString("为何?怎样"), menupage::ShownText("为何?怎样?36;2", &command));
  EXPECT_EQ(CString("36;2"), command);
  EXPECT_EQ(CString("８．退出系统"), menupage::ShownText("８．退出系统", &command));
  EXPECT_TRUE(command.IsEmpty());
}

TEST(MenuPageItems, CommandTextsPlanTheirRequestTheChoiceAndThePage) {
  struct Case {
    const char* command;
    bool opens;
    int kind;
    uint32_t flags;
    short codeType;
    int option;
    int page;
  };
  const Case cases[] = {
      {"36;2", true, 36, 2, 0, menupage::SelectCode, menupage::NoPage},
      {"96", true, 96, 0x30, 0, menupage::SelectCode, menupage::NoPage},
      {"105;0", true, 105, 0, 0, menupage::SelectCode, menupage::NoPage},
      {"80;97", true, 80, 97, 0, 0, 28491},
      {"80", false, 0, 0, 0, 0, 0},  // a notice needs its number
      {"130", true, 130, 0x8100, 0x1101, menupage::SelectCategory, 26201},
      {"130;768", true, 130, 768 | 0x8000, 0x1101, menupage::SelectCategory, 26201},
      {"132", true, 132, 132, 0x1101, 0, 29867},
      {"132;1", true, 132, 257, 0x1101, 0, 29867},
      {"256;512", true, 256, 512 | 0x8000, 0x1101, menupage::SelectCategory, 29867},
      {"272", true, 272, 320, 0x1101, menupage::SelectCategory, 26201},
      {"272;64", true, 272, 320, 0x1101, menupage::SelectCategory, 26201},
      {"272;74", true, 272, 330, 0x1101, menupage::SelectCategory, 29867},  // 'J': the ranking board
      {"18", true, 18, 0, 0, 0, menupage::NoPage},
      {"114;768", false, 0, 0, 0, 0, 0},  // the quote analyses open nothing
      {"35", false, 0, 0, 0, 0, 0},
      {"", false, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    menupage::ItemPlan plan;
    ASSERT_EQ(c.opens, menupage::PlanItemCommand(c.command, plan)) << c.command;
    if (!c.opens) continue;
    EXPECT_EQ(c.kind, plan.request.kind) << c.command;
    EXPECT_EQ(c.flags, plan.request.flags) << c.command;
    EXPECT_EQ(c.codeType, plan.request.code.type) << c.command;
    EXPECT_EQ(c.option, plan.selectOption) << c.command;
    EXPECT_EQ(c.page, plan.pageId) << c.command;
    EXPECT_EQ(c.kind != 80, plan.askData) << c.command;
    EXPECT_EQ(c.kind >= 16 && c.kind <= 34, plan.majorIndex) << c.command;
  }
}

class MenuPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    page_ = new CViewMenuPage;
    ASSERT_TRUE(page_->CreateView(&frame_, CRect(0, 0, 600, 400), 1));
    page_->OnInitialUpdate();
  }
  void TearDown() override {
    menupage::SetStockSelector(nullptr);
    page_->DestroyWindow();
    delete page_;
  }
  std::string Selected() {
    const std::vector<CString> texts = page_->LevelTexts();
    const int index = page_->List() ? page_->List()->GetCurrentIndex() : -1;
    return index >= 0 && index < static_cast<int>(texts.size()) ? std::string(texts[index]) : std::string();
  }
  pagetest::PageFrame frame_;
  CViewMenuPage* page_ = nullptr;
};

// The shipped menu: the top level's eight entries in one column; entering
// "４．技术分析" shows its seven periods without their command texts, and
// Esc comes back with the sub-menu selected; Esc at the top level is left
// to the normal key handling.
TEST_F(MenuPageTest, LevelsAreEnteredAndLeftWithTheSubMenuSelected) {
  ASSERT_NE(nullptr, page_->List());
  EXPECT_EQ(CString("行情分析系统"), page_->Title());
  std::vector<CString> top = page_->LevelTexts();
  ASSERT_EQ(8u, top.size());
  EXPECT_EQ(CString("１．大盘分析"), top[0]);
  EXPECT_EQ(CString("８．退出系统"), top[7]);
  EXPECT_EQ(0, page_->DispatchKeyToObjects(VK_ESCAPE, 1, 0));
  EXPECT_FALSE(page_->CanReturn());

  // the arrows move the list's cursor
  for (int i = 0; i < 3; ++i) EXPECT_NE(0, page_->DispatchKeyToObjects(VK_DOWN, 1, 0));
  EXPECT_EQ("４．技术分析", Selected());
  EXPECT_EQ(1, page_->OpenSelectedItem());
  EXPECT_EQ(CString("技术分析"), page_->Title());
  EXPECT_TRUE(page_->CanReturn());
  const std::vector<CString> periods = page_->LevelTexts();
  ASSERT_EQ(7u, periods.size());
  EXPECT_EQ(CString("２．１５分钟"), periods[1]);
  EXPECT_EQ("１．５分钟", Selected());

  EXPECT_EQ(1, page_->DispatchKeyToObjects(VK_ESCAPE, 1, 0));
  EXPECT_EQ(CString("行情分析系统"), page_->Title());
  EXPECT_FALSE(page_->CanReturn());
  EXPECT_EQ("４．技术分析", Selected());

  // the index level is a grid of two columns filled by columns
  page_->List()->SelectIndex(0, page_);
  page_->OpenSelectedItem();
  EXPECT_EQ(CString("大盘分析"), page_->Title());
  EXPECT_EQ(19u, page_->LevelTexts().size());
  EXPECT_EQ(2, page_->List()->EffectiveColumns());
  EXPECT_TRUE(page_->List()->IsStyle(ListStyle::ByColumns));
}

// Without a page frame in front Enter is swallowed and opens nothing; an
// item's display that asks for an instrument opens nothing when the choice
// is cancelled, and the choice is asked with the item's request.
TEST_F(MenuPageTest, EnterWithoutAFrameAndACancelledChoiceOpenNothing) {
  page_->List()->SelectIndex(3, page_);
  EXPECT_EQ(1, page_->DispatchKeyToObjects(VK_RETURN, 1, 0));
  EXPECT_EQ(CString("行情分析系统"), page_->Title());

  std::vector<std::pair<int, int>> asked;
  menupage::SetStockSelector([&asked](DisplayRequest* request, int option) {
    asked.emplace_back(request->kind, static_cast<int>(request->flags));
    EXPECT_EQ(menupage::SelectCode, option);
    return false;
  });
  EXPECT_EQ(0, page_->RunItemCommand("36;2"));
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ(36, asked[0].first);
  EXPECT_EQ(2, asked[0].second);
  // the quote analyses ask nothing and open nothing
  EXPECT_EQ(0, page_->RunItemCommand("114;768"));
  EXPECT_EQ(1u, asked.size());
}

// A menu of the caller's: a level without rows or title fields, an item
// whose command text is its only text.
TEST_F(MenuPageTest, AMenuOfItsOwnShowsItsHeadAndItems) {
  CMenu menu;
  menu.CreateMenu();
  menu.AppendMenu(MF_STRING, 65535, "3");
  menu.AppendMenu(MF_STRING, 65535, "甲?96;48");
  menu.AppendMenu(MF_STRING, 65535, "乙");
  menu.AppendMenu(MF_STRING, 65535, "丙");
  menu.AppendMenu(MF_STRING, 65535, "丁");
  page_->LoadMenuFrom(menu.Detach());
  EXPECT_EQ(CString("行情分析系统"), page_->Title());  // no title field: the title stays
  ASSERT_EQ(4u, page_->LevelTexts().size());
  EXPECT_EQ(CString("甲"), page_->LevelTexts()[0]);
  EXPECT_EQ(3, page_->List()->EffectiveColumns());
  EXPECT_EQ(2, page_->List()->EffectiveRows());
}

}  // namespace menu_page_tests

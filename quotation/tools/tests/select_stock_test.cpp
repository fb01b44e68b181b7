// The instrument selection: the categories by market, the tabs of the
// modes, and the choice carried out into the caller's record.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/user_test.h"
#include "quotation/chart/DisplayRequest.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/tools/SelectStock.h"
#include "support.h"

using tooltest::Rows;

namespace {

using Strings = std::vector<std::string>;

class SelectStock : public ::testing::Test {
 protected:
  void SetUp() override {
    tooltest::WriteBytes(folder.Block("block.def"), "[地区]\n上海=\n");
    tooltest::WriteBytes(folder.Block("UsrDefblock.def"), "[自定义板块]\n我的=\n");
    tooltest::WriteBytes(folder.Block("我的.blk"), tooltest::BlockBytes({{0x8101, "AG9999"}}));
  }
  // Runs the dialog, `steps` on it, then Cancel unless it ended.
  INT_PTR Run(CDlgSelStock& dialog, std::function<void(CDlgSelStock&)> steps) {
    return tooltest::RunModal([&] { return dialog.DoModal(); }, nullptr,
                              [&](HWND) {
                                steps(dialog);
                                if (::IsWindow(dialog.GetSafeHwnd()) && (dialog.StateFlags() & QelContinueModal))
                                  dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
                              });
  }
  static Strings Tabs(CTabCtrl& tabs) {
    Strings texts;
    for (int i = 0; i < tabs.GetItemCount(); ++i) {
      char text[64] = {};
      TCITEM item{};
      item.mask = TCIF_TEXT;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      tabs.GetItem(i, &item);
      texts.push_back(text);
    }
    return texts;
  }

  tooltest::ProgramFolder folder;
  tooltest::Market gold{0x8101, {"AU9999", "AG9999"}};
  tooltest::Market stocks{0x1101, {"600000"}};
};

}  // namespace

// Every market's categories without a code type, one market's with it; the
// first category's instruments are listed at once.
TEST_F(SelectStock, TheCategoriesFollowTheCodeTypeAndListTheirInstruments) {
  Strings all, gold, right, tabs;
  std::string caption;
  CDlgSelStock any(nullptr);
  any.m_wMode = CDlgSelStock::OpenMode;
  Run(any, [&](CDlgSelStock& d) {
    all = Rows(d.Left());
    tabs = Tabs(d.TabStrip());
  });
  CDlgSelStock one(nullptr);
  one.m_wMode = CDlgSelStock::OverlayMode;
  one.m_wCodeType = 0x8000;
  Run(one, [&](CDlgSelStock& d) {
    gold = Rows(d.Left());
    right = Rows(d.Right());
    caption = platform::test::Text(d.GetSafeHwnd());
    tabs.push_back(std::to_string(d.TabStrip().GetItemCount()));
    platform::test::SaveWindowPNG(d.GetSafeHwnd(), "/tmp/qtools-select-stock.png");
  });
  EXPECT_EQ(2u, all.size());
  EXPECT_EQ((Strings{"现货"}), gold);
  EXPECT_EQ((Strings{"AU9999名", "AG9999名"}), right);
  EXPECT_EQ("叠加货币", caption);
  EXPECT_EQ((Strings{"系统分类", "系统板块", "自定板块", "3"}), tabs) << "no overlay tab outside the stock market";
}

// Write-code mode: a double-clicked instrument's code goes into the record
// and the dialog ends; OK without a chosen instrument ends it too.
TEST_F(SelectStock, TheWriteCodeModeWritesTheChosenInstrumentIntoTheRecord) {
  DisplayRequest record;
  CDlgSelStock dialog(nullptr);
  dialog.m_wMode = CDlgSelStock::WriteCodeMode;
  dialog.m_wCodeType = 0x8000;
  dialog.m_pRecord = &record;
  EXPECT_EQ(IDOK, Run(dialog, [&](CDlgSelStock& d) {
              d.Right().SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(10, 22));
              if (d.StateFlags() & QelContinueModal) {
                d.SendMessage(QelListNotify, 2, d.Right().GetItemData(1));
              }
            }));
  EXPECT_EQ(0x8101, static_cast<uint16_t>(record.code.type));
  EXPECT_EQ("AG9999", std::string(record.code.code, 6));

  CDlgSelStock none(nullptr);
  none.m_wMode = CDlgSelStock::WriteCodeMode;
  none.m_wCodeType = 0x8000;
  EXPECT_EQ(IDOK, Run(none, [&](CDlgSelStock& d) {
              d.Right().SetSelectionMark(-1);
              d.Right().ShowWindow(SW_HIDE);
              d.SendMessage(WM_COMMAND, IDOK, 0);
            }));
}

// The category-or-block mode of a user-block record: one tab, the user
// blocks; choosing one names it in the record with the block code type, a
// double-click ends the dialog.
TEST_F(SelectStock, TheCategoryOrBlockModeWritesTheChosenBlock) {
  DisplayRequest record;
  record.kind = 272;
  record.flags = 0x300;
  Strings tabs, left;
  bool rightShown = true;
  CDlgSelStock dialog(nullptr);
  dialog.m_wMode = CDlgSelStock::CategoryMode;
  dialog.m_pRecord = &record;
  EXPECT_EQ(IDOK, Run(dialog, [&](CDlgSelStock& d) {
              tabs = Tabs(d.TabStrip());
              left = Rows(d.Left());
              rightShown = d.Right().IsWindowVisible();
              tooltest::SelectRow(d.Left(), 1);
              d.SendMessage(QelListNotify, 515, 10);
            }));
  EXPECT_EQ((Strings{"自定板块"}), tabs);
  EXPECT_EQ((Strings{"自选板块", "我的"}), left);
  EXPECT_FALSE(rightShown);
  EXPECT_EQ("我的", std::string(record.name));
  EXPECT_EQ(0x1401, static_cast<uint16_t>(record.code.type));
}

// The tabs of the blocks: the tree of block.def and the user blocks, whose
// instruments fill the right list.
TEST_F(SelectStock, TheBlockTabsListTheirBlocksInstruments) {
  Strings user;
  bool treeShown = false;
  CDlgSelStock dialog(nullptr);
  dialog.m_wMode = CDlgSelStock::OpenMode;
  Run(dialog, [&](CDlgSelStock& d) {
    d.ChangeTab(1);
    treeShown = d.BlockTree().IsWindowVisible() && !d.Left().IsWindowVisible();
    d.ChangeTab(2);
    tooltest::SelectRow(d.Left(), 1);
    user = Rows(d.Right());
  });
  EXPECT_TRUE(treeShown);
  EXPECT_EQ((Strings{"AG9999名"}), user);
}

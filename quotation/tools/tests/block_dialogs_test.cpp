// The dialogs around the block manager: the blocks of an instrument, the
// batch that adds marked rows to a block, and the set operations of two
// blocks, each over a program folder of its own.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/user_test.h"
#include "quotation/tools/BlockDialogs.h"
#include "quotation/tools/BlockManager.h"
#include "support.h"

using tooltest::BlockBytes;
using tooltest::BlockCodes;
using tooltest::Rows;

namespace {

using Strings = std::vector<std::string>;

class BlockDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::test::ClearMessageBoxes();
    platform::test::SetMessageBoxHandler([this](const std::string& text, const std::string&, UINT type) {
      told.push_back(text);
      return (type & 0xF) == MB_YESNO || (type & 0xF) == MB_YESNOCANCEL ? answer : IDOK;
    });
    tooltest::WriteBytes(folder.Block("UsrDefblock.def"), "[自定义板块]\nA=\nB=\n");
    // XX0000 is in no market: a member, never listed
    tooltest::WriteBytes(folder.Block("A.blk"),
                         BlockBytes({{0x8101, "AU9999"}, {0x8101, "AG9999"}, {0x8101, "XX0000"}}));
    tooltest::WriteBytes(folder.Block("B.blk"),
                         BlockBytes({{0x8101, "PT9995"}, {0x8101, "XX0000"}, {0x8101, "AU9999"}}));
    tooltest::WriteBytes(folder.Block("自选板块.blk"), BlockBytes({{0x8101, "AU9999"}}));
  }
  void TearDown() override { platform::test::SetMessageBoxHandler(nullptr); }

  static Strings Codes(const std::vector<StockUserInfo*>& stocks) {
    Strings codes;
    for (StockUserInfo* stock : stocks) codes.push_back(std::string(stock->GetCode()));
    return codes;
  }

  tooltest::ProgramFolder folder;
  tooltest::Market market{0x8101, {"AU9999", "AG9999", "PT9995"}};
  Strings told;
  int answer = IDYES;
};

// Picks block `row` in the block manager that comes up next and confirms.
void PickBlock(int row) {
  tooltest::WhenShown(nullptr, [row](HWND window) {
    auto* manager = dynamic_cast<CDlgBlockManager*>(CWnd::FromHandlePermanent(window));
    ASSERT_NE(nullptr, manager);
    tooltest::SelectRow(manager->Blocks(), row);
    manager->SendMessage(WM_COMMAND, IDOK, 0);
  });
}

}  // namespace

// The blocks whose file holds the instrument, the favourites first, each
// with its number of known instruments; a null instrument keeps the last.
TEST_F(BlockDialogs, TheMembershipWindowListsTheBlocksOfTheInstrument) {
  tooltest::HostFrame host;
  CBlockIncludeDlg window(market.Stock("AU9999"), &host);
  ASSERT_TRUE(::IsWindow(window.GetSafeHwnd()));
  EXPECT_EQ(1, window.RefreshList());
  EXPECT_EQ("AU9999名(AU9999)所属板块", platform::test::Text(window.GetSafeHwnd()));
  EXPECT_EQ((Strings{"自选板块", "A", "B"}), Rows(window.List()));
  EXPECT_EQ((Strings{"1", "2", "2"}), Rows(window.List(), 1)) << "only the known instruments count";
  platform::test::SaveWindowPNG(window.GetSafeHwnd(), "/tmp/qtools-block-include.png");
  EXPECT_EQ(0, window.SetStock(nullptr));
  EXPECT_EQ(1, window.SetStock(market.Stock("PT9995")));
  window.RefreshList();
  EXPECT_EQ((Strings{"B"}), Rows(window.List()));
  window.SendMessage(WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(::IsWindow(window.GetSafeHwnd())) << "关闭 hides it";
  EXPECT_FALSE(window.IsWindowVisible());
  window.Show();
  EXPECT_TRUE(window.IsWindowVisible());
}

// Union keeps A's order and appends B's new instruments; difference keeps
// A's instruments that B's file lacks (an unknown code is still a member);
// intersection follows B; a block with itself.
TEST_F(BlockDialogs, TheSetOperationsOfTwoBlocks) {
  EXPECT_EQ((Strings{"AU9999", "AG9999", "PT9995"}), Codes(CBlockCalDlg::Combine("A", "B", BlockUnion)));
  EXPECT_EQ((Strings{"AG9999"}), Codes(CBlockCalDlg::Combine("A", "B", BlockDifference)));
  EXPECT_EQ((Strings{"AU9999"}), Codes(CBlockCalDlg::Combine("A", "B", BlockIntersection)));
  EXPECT_EQ((Strings{"AU9999", "AG9999"}), Codes(CBlockCalDlg::Combine("A", "a", BlockUnion)));
  EXPECT_EQ((Strings{}), Codes(CBlockCalDlg::Combine("A", "A", BlockDifference)));
  EXPECT_EQ((Strings{"AU9999", "AG9999"}), Codes(CBlockCalDlg::Combine("A", "A", BlockIntersection)));
}

// The calculation as a user runs it: 开始计算 without groups says so; both
// groups chosen in the block manager, the union is listed and counted,
// rows are removed (the next one selected), and 加到板块 appends the rest to
// the block picked, skipping what it holds.
TEST_F(BlockDialogs, TheCalculationDialogChoosesGroupsListsTrimsAndStoresTheResult) {
  std::string line, afterRemove;
  Strings listed, left;
  bool addEnabled = true;
  CBlockCalDlg dialog(nullptr);
  tooltest::RunModal([&] { return dialog.DoModal(); }, "板块组合计算",
                     [&](HWND) {
                       dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CBlockCalDlg::Calculate, BN_CLICKED), 0);
                       PickBlock(1);  // 自选板块, A, B
                       dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CBlockCalDlg::ChooseFirst, BN_CLICKED), 0);
                       PickBlock(2);
                       dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CBlockCalDlg::ChooseSecond, BN_CLICKED), 0);
                       dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CBlockCalDlg::Calculate, BN_CLICKED), 0);
                       line = platform::test::Text(dialog.GetDlgItem(CBlockCalDlg::ResultLabel)->GetSafeHwnd());
                       listed = Rows(dialog.Results());
                       dialog.Results().SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
                       dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CBlockCalDlg::RemoveResult, BN_CLICKED), 0);
                       afterRemove = platform::test::Text(dialog.GetDlgItem(CBlockCalDlg::ResultLabel)->GetSafeHwnd());
                       left = Rows(dialog.Results());
                       PickBlock(0);
                       dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CBlockCalDlg::AddToBlock, BN_CLICKED), 0);
                       for (int row : {1, 0}) {
                         dialog.Results().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
                         dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CBlockCalDlg::RemoveResult, BN_CLICKED), 0);
                       }
                       addEnabled = dialog.GetDlgItem(CBlockCalDlg::AddToBlock)->IsWindowEnabled();
                       platform::test::SaveWindowPNG(dialog.GetSafeHwnd(), "/tmp/qtools-block-calc.png");
                       dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
                     });
  EXPECT_EQ((Strings{"请选择两个股票组合!"}), told);
  EXPECT_EQ("计算结果:共    3 只股票", line);
  EXPECT_EQ((Strings{"AU9999", "AG9999", "PT9995"}), listed);
  EXPECT_EQ((Strings{"AU9999", "AG9999"}), left) << "the last row removed";
  EXPECT_EQ("删除结果:还有    2 只股票", afterRemove);
  EXPECT_EQ((Strings{"AU9999", "AG9999"}), BlockCodes(folder.Block("自选板块.blk")));
  EXPECT_FALSE(addEnabled);
}

// Without a page table the batch lists nothing; marked rows (全选中, the
// Space key) enable 加入到板块, which appends them to the block picked,
// the manager adding nothing itself.
TEST_F(BlockDialogs, TheBatchAddsTheMarkedRowsToThePickedBlock) {
  bool enabledAtFirst = true, enabledMarked = false, enabledNone = true;
  Strings rows;
  CBlockBatch dialog(nullptr);
  tooltest::RunModal([&] { return dialog.DoModal(); }, "批量操作",
                     [&](HWND) {
                       rows = Rows(dialog.List());
                       enabledAtFirst = dialog.GetDlgItem(CBlockBatch::AddButton)->IsWindowEnabled();
                       for (const char* code : {"PT9995", "AG9999", "AU9999"}) {
                         StockUserInfo* stock = market.Stock(code);
                         const int row =
                             dialog.List().InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, dialog.List().GetItemCount(),
                                                      code, 0, 0, 0, reinterpret_cast<LPARAM>(stock));
                         (void)row;
                       }
                       dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CBlockBatch::MarkAll, BN_CLICKED), 0);
                       enabledMarked = dialog.GetDlgItem(CBlockBatch::AddButton)->IsWindowEnabled();
                       dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CBlockBatch::MarkNone, BN_CLICKED), 0);
                       enabledNone = dialog.GetDlgItem(CBlockBatch::AddButton)->IsWindowEnabled();
                       tooltest::SelectRow(dialog.List(), 0);
                       dialog.List().SetFocus();
                       dialog.List().PostMessage(WM_KEYDOWN, VK_SPACE, 0);
                       tooltest::WhenShown("批量操作", [&](HWND) {
                         PickBlock(1);
                         dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CBlockBatch::AddButton, BN_CLICKED), 0);
                         dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
                       });
                     });
  EXPECT_TRUE(rows.empty());
  EXPECT_FALSE(enabledAtFirst);
  EXPECT_TRUE(enabledMarked);
  EXPECT_FALSE(enabledNone);
  EXPECT_EQ((Strings{"AU9999", "AG9999", "XX0000", "PT9995"}), BlockCodes(folder.Block("A.blk")));
}

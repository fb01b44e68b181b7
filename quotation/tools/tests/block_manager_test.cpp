// The block manager over a program folder of its own: the lists of its
// modes, the answer to its notify window, and the operations on the user
// blocks as a user gives them (buttons, in-place editing, keys, drags).
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/user_test.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/tools/BlockManager.h"
#include "quotation/tools/PublicInput.h"
#include "support.h"

using tooltest::BlockBytes;
using tooltest::BlockCodes;
using tooltest::Rows;

namespace {

using Strings = std::vector<std::string>;

class BlockManager : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::test::ClearMessageBoxes();
    platform::test::SetMessageBoxHandler([this](const std::string& text, const std::string&, UINT type) {
      told.push_back(text);
      return (type & 0xF) == MB_YESNO ? answer : IDOK;
    });
    tooltest::WriteBytes(folder.Block("block.def"), "[地区]\n上海=\n北京=\n[自定义板块]\n错的=\n[行业]\n黄金=\n");
    tooltest::WriteBytes(folder.Block("UsrDefblock.def"), "[自定义板块]\n自选板块=\n我的=\n备用=\n");
    tooltest::WriteBytes(folder.Block("我的.blk"), BlockBytes({{0x8101, "AU9999"}, {0x8101, "AG9999"}, {0x8101, "XX0000"}}));
    tooltest::WriteBytes(folder.Block("备用.blk"), BlockBytes({}));
    tooltest::WriteBytes(folder.Block("上海.blk"), BlockBytes({{0x8101, "AU9995"}}));
  }
  void TearDown() override { platform::test::SetMessageBoxHandler(nullptr); }

  // Opens the dialog in `mode`, runs `steps` on it and closes it with
  // `close` (IDOK or IDCANCEL); the dialog's result.
  INT_PTR Run(int mode, CWnd* notify, std::function<void(CDlgBlockManager&)> steps, UINT close = IDCANCEL) {
    CDlgBlockManager dialog(mode, notify);
    return tooltest::RunModal([&] { return dialog.DoModal(); }, nullptr, [&](HWND) {
      steps(dialog);
      if (::IsWindow(dialog.GetSafeHwnd())) dialog.SendMessage(WM_COMMAND, close, 0);
    });
  }

  tooltest::ProgramFolder folder;
  tooltest::Market market{0x8101, {"AU9999", "AG9999", "AU9995"}};
  Strings told;
  int answer = IDYES;
};

}  // namespace

// The user blocks' mode lists "自定义板块" first and the sections of
// block.def after it (the one of the same name once), the favourites first
// among the user blocks, and the known instruments of the first block; the
// favourites' file is made empty.
TEST_F(BlockManager, TheUserModeListsTheCategoriesBlocksAndTheFirstBlocksInstruments) {
  Strings categories, blocks, codes;
  std::string caption, status;
  bool hint = false;
  Run(BlockUserMode, nullptr, [&](CDlgBlockManager& dialog) {
    categories = Rows(dialog.Categories());
    blocks = Rows(dialog.Blocks());
    tooltest::SelectRow(dialog.Blocks(), 1);
    codes = Rows(dialog.Codes());
    caption = platform::test::Text(dialog.GetSafeHwnd());
    status = platform::test::Text(dialog.GetDlgItem(CDlgBlockManager::StatusText)->GetSafeHwnd());
    hint = dialog.GetDlgItem(CDlgBlockManager::Hint)->IsWindowVisible();
    platform::test::SaveWindowPNG(dialog.GetSafeHwnd(), "/tmp/qtools-block-manager.png");
  });
  EXPECT_EQ((Strings{"自定义板块", "地区", "行业"}), categories);
  EXPECT_EQ((Strings{"自选板块", "我的", "备用"}), blocks);
  EXPECT_EQ((Strings{"AU9999名", "AG9999名"}), codes) << "the unknown code is not listed";
  EXPECT_EQ("自定义板块", caption);
  EXPECT_EQ("我的 股票数:   2只", status);
  EXPECT_TRUE(hint);
  EXPECT_TRUE(tooltest::Exists(folder.Block("自选板块.blk")));
  EXPECT_EQ("", tooltest::ReadBytes(folder.Block("自选板块.blk")));
}

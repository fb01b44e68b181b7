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
    tooltest::WriteBytes(folder.Block("我的.blk"),
                         BlockBytes({{0x8101, "AU9999"}, {0x8101, "AG9999"}, {0x8101, "XX0000"}}));
    tooltest::WriteBytes(folder.Block("备用.blk"), BlockBytes({}));
    tooltest::WriteBytes(folder.Block("上海.blk"), BlockBytes({{0x8101, "AU9995"}}));
  }
  void TearDown() override { platform::test::SetMessageBoxHandler(nullptr); }

  // Opens the dialog in `mode`, runs `steps` on it and closes it with
  // `close` (IDOK or IDCANCEL); the dialog's result.
  INT_PTR Run(int mode, CWnd* notify, std::function<void(CDlgBlockManager&)> steps, UINT close = IDCANCEL) {
    CDlgBlockManager dialog(mode, notify);
    return tooltest::RunModal(
        [&] { return dialog.DoModal(); }, nullptr,
        [&](HWND) {
          steps(dialog);
          if (::IsWindow(dialog.GetSafeHwnd()) && (dialog.StateFlags() & QelContinueModal) && !tooltest::StepsPending())
            dialog.SendMessage(WM_COMMAND, close, 0);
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

// The system view lists no favourites, sorts the blocks and edits nothing
// in place; the picker of mode 64 hides the instruments and stretches the
// block list over their place.
TEST_F(BlockManager, TheSystemViewAndThePickerShowTheirModesLists) {
  Strings blocks, system;
  bool editable = true, codesShown = true, hint = true;
  CRect blockRect, before;
  Run(BlockSystemView, nullptr, [&](CDlgBlockManager& dialog) {
    tooltest::WriteBytes(folder.Block("UsrDefblock.def"), "[自定义板块]\n自选板块=\n乙=\n甲=\n");
    dialog.FillBlockList("自定义板块");
    blocks = Rows(dialog.Blocks());
    editable = (dialog.Blocks().GetStyle() & LVS_EDITLABELS) || (dialog.Categories().GetStyle() & LVS_EDITLABELS);
    hint = dialog.GetDlgItem(CDlgBlockManager::Hint)->IsWindowVisible();
    tooltest::SelectRow(dialog.Categories(), 1);
    system = Rows(dialog.Blocks());
  });
  EXPECT_EQ((Strings{"甲", "乙"}), blocks) << "sorted (GBK order), without the favourites";
  EXPECT_FALSE(editable);
  EXPECT_FALSE(hint);
  EXPECT_EQ((Strings{"北京", "上海"}), system) << "choosing a category lists its blocks";
  Run(BlockPickMode, nullptr, [&](CDlgBlockManager& dialog) {
    codesShown = dialog.Codes().IsWindowVisible();
    dialog.Blocks().GetWindowRect(&blockRect);
    dialog.Codes().GetWindowRect(&before);
  });
  EXPECT_FALSE(codesShown);
  EXPECT_EQ(before.bottom, blockRect.bottom);
}

namespace {

// A window that opened the manager: it takes the chosen block's name and
// answers as told.
class Receiver : public CWnd {
 public:
  explicit Receiver(LRESULT answer) : answer_(answer) {
    CreateEx(0, AfxRegisterWndClass(0), "receiver", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
  }
  ~Receiver() override { DestroyWindow(); }
  std::vector<std::string> names;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == RegisteredMessage(MessageId::CompileData) && wParam == 2) {
      names.push_back(reinterpret_cast<const char*>(lParam));
      return answer_;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  LRESULT answer_;
};

}  // namespace

// 确定 hands the selected block to the window that opened the manager; a
// double-click on a block acts as 确定 only when adding; without a
// selection nothing is handed out and the result is still IDOK.
TEST_F(BlockManager, OkHandsTheChosenBlockToTheNotifyWindow) {
  Receiver batch(1);
  EXPECT_EQ(IDOK, Run(
                      BlockAddMode, &batch, [&](CDlgBlockManager& dialog) { tooltest::SelectRow(dialog.Blocks(), 2); },
                      IDOK));
  EXPECT_EQ((Strings{"备用"}), batch.names);
  EXPECT_EQ(BlockBytes({}), tooltest::ReadBytes(folder.Block("备用.blk"))) << "the receiver did the work";

  Receiver picker(0);
  bool open = false;
  Run(BlockChooseMode, &picker, [&](CDlgBlockManager& dialog) {
    dialog.SendMessage(QelListNotify, 515, 10);
    open = ::IsWindow(dialog.GetSafeHwnd()) && dialog.IsWindowVisible();
  });
  EXPECT_TRUE(open) << "a double-click only picks in the adding mode";
  EXPECT_TRUE(picker.names.empty());

  EXPECT_EQ(IDOK, Run(BlockAddMode, &picker, [&](CDlgBlockManager& dialog) {
              tooltest::SelectRow(dialog.Blocks(), 1);
              dialog.SendMessage(QelListNotify, 515, 10);
            }));
  EXPECT_EQ((Strings{"我的"}), picker.names);

  Receiver none(0);
  EXPECT_EQ(IDOK, Run(
                      BlockAddMode, &none,
                      [&](CDlgBlockManager& dialog) {
                        dialog.Blocks().DeleteAllItems();
                        dialog.Blocks().SetSelectionMark(-1);
                      },
                      IDOK));
  EXPECT_TRUE(none.names.empty());
}

// 新建板块 asks for a name (a name in use is refused by the input) and makes
// the empty block in the user blocks; the new block is selected.
TEST_F(BlockManager, NewBlockMakesAnEmptyUserBlockUnderANewName) {
  Strings blocks, inputTold;
  Run(BlockUserMode, nullptr, [&](CDlgBlockManager& dialog) {
    tooltest::WhenShown("新建板块", [&](HWND input) {
      ::SetDlgItemText(input, CDlgPublicInput::TextEdit, "我的");
      ::SendMessage(input, WM_COMMAND, IDOK, 0);
      inputTold = told;
      ::SetDlgItemText(input, CDlgPublicInput::TextEdit, " 新的 ");
      ::SendMessage(input, WM_COMMAND, IDOK, 0);
    });
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgBlockManager::NewBlockButton, BN_CLICKED), 0);
    blocks = Rows(dialog.Blocks());
  });
  EXPECT_EQ((Strings{"该命名已经存在，请重新输入"}), inputTold);
  EXPECT_EQ((Strings{"自选板块", "我的", "备用", "新的"}), blocks);
  EXPECT_TRUE(tooltest::Exists(folder.Block("新的.blk")));
  EXPECT_EQ("", tooltest::ReadBytes(folder.Block("新的.blk")));
  EXPECT_NE(std::string::npos, tooltest::ReadBytes(folder.Block("UsrDefblock.def")).find("新的="));
}

// Renaming in place: the same text, an empty one, one of 33 bytes, another
// row's name and a name that is no plain file name change nothing; 32 bytes
// are taken, the file follows and the index entry is replaced; the
// favourites are never renamed.
TEST_F(BlockManager, RenamingABlockInPlaceChecksTheNameAndMovesItsFileAndEntry) {
  const CString longest('a', 32), tooLong('a', 33);
  std::vector<bool> taken;
  bool self = true;
  Strings blocks;
  Run(BlockUserMode, nullptr, [&](CDlgBlockManager& dialog) {
    self = dialog.BeginRename(0);
    ASSERT_TRUE(dialog.BeginRename(1));
    for (const char* name : {"我的", "  ", tooLong.GetString(), "备用", "../外面", "a*b"})
      taken.push_back(dialog.EndRename(1, name));
    taken.push_back(dialog.EndRename(1, longest));
    blocks = Rows(dialog.Blocks());
  });
  EXPECT_FALSE(self);
  EXPECT_EQ((std::vector<bool>{false, false, false, false, false, false, true}), taken);
  EXPECT_EQ(4u, told.size());
  EXPECT_EQ(" 板块名称长度超过最大数: 32 个字符,输入将被自动取消! ", told[0]);
  EXPECT_EQ("板块名重复，改名不起效，输入将被自动取消!", told[1]);
  EXPECT_EQ((Strings{"自选板块", std::string(longest), "备用"}), blocks);
  EXPECT_FALSE(tooltest::Exists(folder.Block("我的.blk")));
  EXPECT_EQ(3u, BlockCodes(folder.Block(std::string(longest) + ".blk")).size());
  const std::string index = tooltest::ReadBytes(folder.Block("UsrDefblock.def"));
  EXPECT_EQ(std::string::npos, index.find("我的")) << index;
  EXPECT_NE(std::string::npos, index.find(std::string(longest) + "=")) << index;
  EXPECT_FALSE(tooltest::Exists(folder.native + "外面.blk"));
}

// The real in-place edit: Enter on the edit box renames.
TEST_F(BlockManager, TheListsEditBoxRenamesTheBlock) {
  Strings blocks;
  Run(BlockUserMode, nullptr, [&](CDlgBlockManager& dialog) {
    dialog.Blocks().SetFocus();
    CEdit* edit = dialog.Blocks().EditLabel(2);
    ASSERT_NE(nullptr, edit);
    edit->SetWindowText("改过");
    platform::test::Key(VK_RETURN);
    platform::test::Pump();
    blocks = Rows(dialog.Blocks());
  });
  EXPECT_EQ((Strings{"自选板块", "我的", "改过"}), blocks);
  EXPECT_TRUE(tooltest::Exists(folder.Block("改过.blk")));
}

// Emptying leaves a zero-length file; removing the last instrument leaves
// only the magic; the favourites cannot be deleted; a deleted block's file
// and entries go.
TEST_F(BlockManager, EmptyingRemovingInstrumentsAndDeletingBlocks) {
  Strings codes, afterDelete;
  Run(BlockUserMode, nullptr, [&](CDlgBlockManager& dialog) {
    tooltest::SelectRow(dialog.Blocks(), 1);
    tooltest::SelectRow(dialog.Codes(), 0);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgBlockManager::DeleteCodeButton, BN_CLICKED), 0);
    codes = Rows(dialog.Codes());
    EXPECT_EQ((std::vector<std::string>{"AG9999"}), BlockCodes(folder.Block("我的.blk")));
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgBlockManager::DeleteCodeButton, BN_CLICKED), 0);
    EXPECT_EQ(BlockBytes({}), tooltest::ReadBytes(folder.Block("我的.blk")));
    tooltest::WriteBytes(folder.Block("我的.blk"), BlockBytes({{0x8101, "AU9999"}}));
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgBlockManager::ClearButton, BN_CLICKED), 0);
    EXPECT_EQ("", tooltest::ReadBytes(folder.Block("我的.blk")));
    EXPECT_TRUE(tooltest::Exists(folder.Block("我的.blk")));
    tooltest::SelectRow(dialog.Blocks(), 0);
    dialog.OnBnClickedDeleteBlock();
    EXPECT_TRUE(tooltest::Exists(folder.Block("自选板块.blk")));
    tooltest::SelectRow(dialog.Blocks(), 1);
    dialog.Blocks().SetFocus();
    // the key goes through the dialog's own loop
    dialog.Blocks().PostMessage(WM_KEYDOWN, VK_DELETE, 0);
    tooltest::WhenShown("自定义板块", [&](HWND) {
      afterDelete = Rows(dialog.Blocks());
      dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
  });
  EXPECT_EQ((Strings{"AG9999名"}), codes) << "the unknown code is not listed and goes with the rewrite";
  EXPECT_EQ((Strings{"请确认是否清空 ？", "请确认是否删除？", "对不起,自选板块不能删除!", "请确认是否删除？"}), told);
  EXPECT_EQ((Strings{"自选板块", "备用"}), afterDelete);
  EXPECT_FALSE(tooltest::Exists(folder.Block("我的.blk")));
  EXPECT_EQ(std::string::npos, tooltest::ReadBytes(folder.Block("UsrDefblock.def")).find("我的"));
}

// Deleting the user category removes its section (it is listed first again),
// a system category is refused; blocks dropped on a system category stay,
// dropped on another user category their entries move.
TEST_F(BlockManager, CategoriesAreDeletedAndBlocksDraggedBetweenThem) {
  tooltest::WriteBytes(folder.Block("block.def"), "[地区]\n上海=\n北京=\n[行业]\n黄金=\n");
  tooltest::WriteBytes(folder.Block("UsrDefblock.def"), "[自定义板块]\n我的=\n备用=\n[收藏]\n");
  Strings categories;
  LRESULT onSystem = 1, onUser = 0;
  Run(BlockUserMode, nullptr, [&](CDlgBlockManager& dialog) {
    CRect row;
    auto dropOn = [&](int target) {
      dialog.Categories().GetItemRect(target, &row, LVIR_BOUNDS);
      CPoint point = row.CenterPoint();
      dialog.Categories().ClientToScreen(&point);
      return dialog.SendMessage(RegisteredMessage(MessageId::CompileDragData), 1, reinterpret_cast<LPARAM>(&point));
    };
    tooltest::SelectRow(dialog.Blocks(), 1);
    onSystem = dropOn(1);
    dialog.Categories().InsertItem(3, "收藏");
    onUser = dropOn(3);
    tooltest::SelectRow(dialog.Categories(), 1);
    dialog.OnBnClickedDeleteCategory();
    tooltest::SelectRow(dialog.Categories(), 0);
    dialog.OnBnClickedDeleteCategory();
    categories = Rows(dialog.Categories());
  });
  EXPECT_EQ(0, onSystem);
  EXPECT_EQ(1, onUser);
  EXPECT_EQ((Strings{"对不起，\"地区\"分类不能删除！", "请确认是否删除 \"自定义板块\" 分类？"}), told);
  EXPECT_EQ((Strings{"自定义板块", "地区", "行业"}), categories);
  const std::string index = tooltest::ReadBytes(folder.Block("UsrDefblock.def"));
  EXPECT_EQ(std::string::npos, index.find("[自定义板块]")) << index;
  EXPECT_NE(std::string::npos, index.find("[收藏]\n我的=")) << index;
}

// "板块向导" shows only while the program gives the manager a wizard; it runs
// the wizard with the chosen block and category, and after OK the lists are
// read again with the maintained block chosen.
TEST_F(BlockManager, TheWizardButtonRunsTheInstalledWizardAndShowsItsBlockAfterOk) {
  bool shown = true;
  Run(BlockUserMode, nullptr,
      [&](CDlgBlockManager& dialog) { shown = dialog.GetDlgItem(CDlgBlockManager::WizardButton)->IsWindowVisible(); });
  EXPECT_FALSE(shown) << "no wizard, no button";

  Strings presets;
  bool ok = false;
  CDlgBlockManager::SetBlockWizard([&](CWnd* parent, CString& block, CString& category) {
    presets.push_back(std::string(block) + "|" + std::string(category));
    if (!ok) return false;
    // what the wizard's finish writes for a new user block
    tooltest::WriteBytes(folder.Block("UsrDefblock.def"), "[自定义板块]\n自选板块=\n我的=\n备用=\n新的=\n");
    tooltest::WriteBytes(folder.Block("新的.blk"), BlockBytes({{0x8101, "AU9995"}}));
    block = "新的";
    return true;
  });
  Strings blocks, codes;
  Run(BlockUserMode, nullptr, [&](CDlgBlockManager& dialog) {
    shown = dialog.GetDlgItem(CDlgBlockManager::WizardButton)->IsWindowVisible();
    tooltest::SelectRow(dialog.Blocks(), 1);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgBlockManager::WizardButton, BN_CLICKED), 0);
    EXPECT_EQ((Strings{"自选板块", "我的", "备用"}), Rows(dialog.Blocks())) << "cancelled: nothing read again";
    ok = true;
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgBlockManager::WizardButton, BN_CLICKED), 0);
    blocks = Rows(dialog.Blocks());
    codes = Rows(dialog.Codes());
  });
  CDlgBlockManager::SetBlockWizard(nullptr);
  EXPECT_TRUE(shown);
  EXPECT_EQ((Strings{"我的|自定义板块", "我的|自定义板块"}), presets);
  EXPECT_EQ((Strings{"自选板块", "我的", "备用", "新的"}), blocks);
  EXPECT_EQ((Strings{"AU9995名"}), codes) << "the maintained block is the chosen one";
}

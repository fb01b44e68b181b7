// The block wizard: its categories and blocks from the block folder, the
// step that needs a name, the instrument lists with their filter and the
// rule that keeps a row once, and the block file written on finish.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/user_test.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/tests/modal_runner.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/settings/BlockWizard.h"

namespace block_wizard_tests {

namespace t = platform::test;

// A market of one kind "A股" (0x1101) with three named instruments.
void ListStocks() {
  auto* record = new CQVBourseInfo(0x1100);
  record->kindCount = 2;
  record->kinds[0].type = 0x1100;
  record->kinds[1].type = 0x1101;
  strcpy(record->kinds[1].name, "A股");
  std::vector<StockUserInfo*>* stocks = record->EnsureStockCount(3);
  record->kinds[1].stockCount = 3;
  record->kinds[1].firstIndex = 0;
  const char* codes[] = {"600000", "600001", "600010"};
  const char* names[] = {"浦发银行", "邯郸钢铁", "包钢股份"};
  for (int i = 0; i < 3; ++i) {
    (*stocks)[i]->codeInfo.type = 0x1101;
    memcpy((*stocks)[i]->codeInfo.code, codes[i], 6);
    strcpy((*stocks)[i]->name, names[i]);
    record->AddStockKeys((*stocks)[i]->GetCode(), "", "", i);
  }
  AddBourseInfo(record);
}

std::vector<std::string> Texts(const std::vector<CString>& texts) {
  std::vector<std::string> out;
  for (const CString& text : texts) out.push_back(std::string(text));
  return out;
}

}  // namespace block_wizard_tests

using namespace block_wizard_tests;

// "全部板块" lists the block files by name without "自选板块"; a next step
// without a name is refused; a new block of a system category with the
// instruments chosen (a row met twice kept once) is written and registered
// in block.def on finish.
TEST(BlockWizard, MakesANewBlockOfTheChosenInstrumentsInItsCategory) {
  TempProgramFolder folder;
  ListStocks();
  WriteFileBytes(folder.Native("Block/block.def"), "[行业板块]\r\n银行=\r\n");
  for (const char* name : {"银行", "自选板块", "钢铁"})
    WriteFileBytes(folder.Native(std::string("Block/") + name + ".blk"), std::string("\x78\x03\x00\x00", 4));
  std::vector<std::string> allBlocks, userBlocks, found, filtered, chosen;
  std::vector<std::string> boxes;
  t::SetMessageBoxHandler([&](const std::string& text, const std::string& caption, UINT) {
    boxes.push_back(caption + "|" + text);
    return IDOK;
  });
  VPKBlockWIZDlg wizard(nullptr);
  wizard.category = "行业板块";
  bool done = false;
  t::SetModalHandler([&](HWND modal) {
    if (done) return;
    done = true;
    VPKBlockPPageBlock& blocks = wizard.BlockPage();
    blocks.ChooseCategory(blockwizard::AllCategory);
    allBlocks = Texts(blocks.Blocks());
    blocks.ChooseCategory(blockwizard::UserCategory);
    userBlocks = Texts(blocks.Blocks());
    blocks.ChooseCategory("行业板块");
    blocks.NewBlock();
    ::SetDlgItemText(blocks.GetSafeHwnd(), blockwizard::NameEdit, "");
    wizard.Next();
    ::SetDlgItemText(blocks.GetSafeHwnd(), blockwizard::NameEdit, "钢铁股");
    wizard.Next();
    VPKBlockPPageT& stocks = wizard.StockPage();
    found = Texts(stocks.FoundTexts());
    ::SendDlgItemMessage(stocks.GetSafeHwnd(), blockwizard::FieldCombo, CB_SETCURSEL, 1, 0);
    ::SetDlgItemText(stocks.GetSafeHwnd(), blockwizard::FilterEdit, "钢");
    stocks.ListFound(true);
    filtered = Texts(stocks.FoundTexts());
    stocks.Move(true, true);
    stocks.ListFound(true);
    stocks.Move(true, true);  // the same rows again: kept once
    for (StockUserInfo* stock : stocks.Chosen()) chosen.push_back(std::string(blockwizard::RowText(stock)));
    ::SendMessage(modal, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(IDOK, quotetests::RunModalInHandler(wizard));
  t::SetModalHandler(nullptr);
  t::SetMessageBoxHandler(nullptr);
  EXPECT_EQ((std::vector<std::string>{"钢铁", "银行"}), allBlocks);
  ASSERT_FALSE(userBlocks.empty());
  EXPECT_EQ("自选板块", userBlocks[0]);
  EXPECT_EQ((std::vector<std::string>{"提示|请输入或选择维护的板块"}), boxes);
  EXPECT_EQ(1, wizard.Step());
  EXPECT_EQ(3u, found.size());
  EXPECT_EQ((std::vector<std::string>{"600001 邯郸钢铁", "600010 包钢股份"}), filtered);
  EXPECT_EQ(filtered, chosen);
  EXPECT_EQ(CString("钢铁股"), wizard.blockName);
  const std::string file = ReadFileBytes(folder.Native("Block/钢铁股.blk"));
  ASSERT_EQ(4u + 16u, file.size());
  EXPECT_EQ(std::string("\x78\x03\x00\x00", 4), file.substr(0, 4));
  EXPECT_EQ("600001", file.substr(6, 6));
  EXPECT_NE(std::string::npos, ReadFileBytes(folder.Native("Block/block.def")).find("钢铁股")) << "registered";
}

// A market whose first kind holds all its instruments ("黄金全部") and
// whose second holds them again: "全部" lists each instrument once, and the
// kind of all of them lists them as they are.
TEST(BlockWizard, AllKindsListEachInstrumentOnceWhenAKindHoldsTheOthers) {
  TempProgramFolder folder;
  auto* record = new CQVBourseInfo(0x6100);
  record->kindCount = 2;
  const struct {
    uint16_t type;
    const char* name;
  } kinds[] = {{0x6100, "黄金全部"}, {0x6101, "上海黄金"}};
  for (int k = 0; k < 2; ++k) {
    record->kinds[k].type = kinds[k].type;
    strcpy(record->kinds[k].name, kinds[k].name);
    record->kinds[k].stockCount = 2;
    record->kinds[k].firstIndex = 0;
  }
  std::vector<StockUserInfo*>* stocks = record->EnsureStockCount(2);
  const char* codes[] = {"AU9999", "AUTD"};
  for (int i = 0; i < 2; ++i) {
    (*stocks)[i]->codeInfo.type = 0x6101;
    memcpy((*stocks)[i]->codeInfo.code, codes[i], strlen(codes[i]));
    record->AddStockKeys((*stocks)[i]->GetCode(), "", "", i);
  }
  AddBourseInfo(record);
  std::vector<std::string> all, ofKind;
  VPKBlockWIZDlg wizard(nullptr);
  t::SetModalHandler([&](HWND modal) {
    if (!all.empty()) return;
    VPKBlockPPageT& page = wizard.StockPage();
    HWND markets = ::GetDlgItem(page.GetSafeHwnd(), blockwizard::MarketCombo);
    ::SendMessage(markets, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("黄金"));
    page.FillKinds();
    page.ListFound(false);
    all = Texts(page.FoundTexts());
    ::SendDlgItemMessage(page.GetSafeHwnd(), blockwizard::KindCombo, CB_SETCURSEL, 1, 0);
    page.ListFound(false);
    ofKind = Texts(page.FoundTexts());
    ::SendMessage(modal, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(IDCANCEL, quotetests::RunModalInHandler(wizard));
  t::SetModalHandler(nullptr);
  EXPECT_EQ((std::vector<std::string>{"AU9999", "AUTD"}), all);
  EXPECT_EQ(all, ofKind);
}

// The trading state window: each market's instruments in its own list,
// states by name once the cache has them, and a state notification
// updating only the row of its instrument in its market's list.
#include <gtest/gtest.h>

#include "client/business/CodeTableMgr.h"
#include "client/business/tests/fill.h"
#include "client/business/tests/support.h"
#include "client/controls/tests/support.h"
#include "client/foundation/ColorFontMgr.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/TextConst.h"
#include "client/panels/HoldingParts.h"
#include "client/panels/PanelsResource.h"
#include "client/panels/ContractDetailsDlg.h"
#include "client/panels/TradeStateDlg.h"
#include "client/trade/BroadcastRecords.h"
#include "support.h"

namespace {

using panelstest::Cell;

class TradeStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panelstest::ResetOptions();
    tablefill::ResetTables();
    CQuoteCache::Instance().Clear();
    ArrayListMsg codes;
    codes.Parse("b_inst_stat｜5｜连续交易｜∧b_inst_stat｜2｜开盘集合竞价｜∧b_market_id｜02｜延期市场｜∧", 0);
    ASSERT_TRUE(CCodeTableMgr::Instance().Load(&codes));
    tablefill::AddInst("Au99.99", 0, 0.01, 0, 0, 1000);
    tablefill::AddInst("Au(T+D)", 1, 0.01, 0, 0, 1000);
    tablefill::AddInst("Ag(T+D)", 1, 1, 0, 0, 1);
    tablefill::AddInst("Au(T+N1)", 2, 0.01, 0, 0, 1000);
    tablefill::AddInst("X03", 3, 0.01, 0, 0, 1);
    InstStateInfo state;
    state.instID = "Ag(T+D)";
    state.tradeState = "2";
    CQuoteCache::Instance().HandleInstState(state);
    ASSERT_TRUE(window.Create(IDD_TRADE_STATE, &parent));
  }
  void TearDown() override {
    window.DestroyWindow();
    tablefill::ResetTables();
    CQuoteCache::Instance().Clear();
  }
  std::string StateOf(const std::string& marketId, const std::string& id) {
    CMulLanListCtl& list = *window.ListOfMarket(marketId);
    for (int row = 0; row < list.GetItemCount(); ++row)
      if (Cell(list, row, "Inst") == id) return Cell(list, row, "InstState");
    return "<none>";
  }
  businesstest::ProgramFolderScope folder;
  ParentWindow parent;
  CTradeStateDlg window{&parent};
};

TEST_F(TradeStateTest, EachMarketListsItsInstrumentsAndAStateNotificationUpdatesItsRow) {
  EXPECT_EQ(window.ListOfMarket("00")->GetItemCount(), 1);
  EXPECT_EQ(window.ListOfMarket("02")->GetItemCount(), 2);
  EXPECT_EQ(window.ListOfMarket("01")->GetItemCount(), 1);
  EXPECT_EQ(window.ListOfMarket("03"), nullptr);
  EXPECT_EQ(Cell(*window.ListOfMarket("02"), 0, "Market"), "延期市场");
  EXPECT_EQ(StateOf("02", "Ag(T+D)"), "开盘集合竞价") << "the state the cache already had";
  EXPECT_EQ(StateOf("02", "Au(T+D)"), "") << "none received yet";
  InstStateInfo state;
  state.instID = "Au(T+D)";
  state.tradeState = "5";
  ::SendMessage(window.m_hWnd, kMsgInstState, WPARAM(&state), 0);
  EXPECT_EQ(StateOf("02", "Au(T+D)"), "连续交易");
  EXPECT_EQ(StateOf("02", "Ag(T+D)"), "开盘集合竞价");
  // An instrument of market index 3 changes no list.
  state.instID = "X03";
  EXPECT_EQ(::SendMessage(window.m_hWnd, kMsgInstState, WPARAM(&state), 0), 1);
  EXPECT_EQ(StateOf("00", "Au99.99"), "");
  EXPECT_EQ(StateOf("01", "Au(T+N1)"), "");
}

TEST_F(TradeStateTest, ContractDetailsShowTicksWithTwoDecimalsAndUnitsGrouped) {
  CContractDetailsDlg details(&parent);
  ASSERT_TRUE(details.Create(IDD_CONTRACT_DETAILS, &parent));
  CListControl& list = details.GetList();
  ASSERT_EQ(list.GetItemCount(), 5);
  int row = -1;
  for (int i = 0; i < list.GetItemCount(); ++i)
    if (Cell(list, i, "prod_code") == "Au(T+D)") row = i;
  ASSERT_GE(row, 0);
  EXPECT_EQ(Cell(list, row, "tick"), "0.01");
  EXPECT_EQ(Cell(list, row, "measure_unit"), "1,000");
  EXPECT_EQ(Cell(list, row, "market_id"), "延期市场");
  details.DestroyWindow();
}

// The lists take the scheme's list colours: the headers' captions show on
// the header background, not black on black.
TEST_F(TradeStateTest, TheListsTakeTheSchemesListColours) {
  CColorMgr& colors = CColorMgr::Instance();
  for (const char* market : {"00", "02", "01"}) {
    CMulLanListCtl& list = *window.ListOfMarket(market);
    EXPECT_EQ(list.GetListHeader().GetBkColor(), colors.GetColor("clrListHeadBk")) << market;
    EXPECT_EQ(list.GetListHeader().GetTextColor(), colors.GetColor("clrListText")) << market;
    EXPECT_NE(list.GetListHeader().GetBkColor(), list.GetListHeader().GetTextColor()) << market;
  }
}

}  // namespace

namespace {

// The column widths of the spot market's list of a window opened on the
// column file as it stands.
std::vector<int> OpenedWidths(ParentWindow& parent) {
  CTradeStateDlg opened{&parent};
  if (!opened.Create(IDD_TRADE_STATE, &parent)) return {};
  CMulLanListCtl& list = *opened.ListOfMarket("00");
  std::vector<int> widths;
  for (int column = 0; column < list.GetHeaderCtrl()->GetItemCount(); ++column)
    widths.push_back(list.GetColumnWidth(column));
  opened.DestroyWindow();
  return widths;
}

}  // namespace

// The trading state's column file: one the program writes, or wrote before
// with its generator's plain widths (the list has no column settings page),
// gets the widths that hold the markets' texts; one whose widths or columns
// someone set is read as it stands.
TEST_F(TradeStateTest, TheProgramsOwnColumnFileGetsFittingWidthsAUsersStays) {
  const std::string file = CConfigMgr::Instance().GetListIniPath("TradeState");
  const std::vector<CString> keys = {"Market", "Inst", "InstState"}, captions = {"市场", "合约代码", "交易状态"};
  const struct {
    const char* name;
    bool generated;            // the generator's file is there before
    std::vector<int> written;  // widths set in it afterwards (none: its own)
    std::vector<int> opened;
  } cases[] = {
      {"no file: the window writes it", false, {}, {94, 70, 80}},
      {"the generator's file of an installation", true, {}, {94, 70, 80}},
      {"a user's widths", true, {120, 60, 90}, {120, 60, 90}},
      {"one width of the generator's kept, the others a user's", true, {100, 100, 90}, {100, 100, 90}},
      // a file cut short (two widths of three) is nobody's to fill in: read
      // as it stands, its third column without a width left out
      {"a file cut short", true, {100, 100}, {100, 100}},
  };
  ::DeleteFileA(file.c_str());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.generated) ASSERT_EQ(CListCtlEx::WriteDefaultColumns(file.c_str(), keys, captions), 1);
    if (!c.written.empty()) {
      CString widths;
      for (int width : c.written) widths.AppendFormat("%d%s", width, SEP_LEVEL0.c_str());
      ::WritePrivateProfileStringA("Info", "AllColumnWidths", widths, file.c_str());
    }
    EXPECT_EQ(OpenedWidths(parent), c.opened);
    EXPECT_EQ(CListCtlEx::ReadConfigNumbers(file.c_str(), "AllColumnWidths"), c.opened) << "the file as read next";
    ::DeleteFileA(file.c_str());
  }
}

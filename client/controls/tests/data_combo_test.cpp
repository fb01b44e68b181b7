// Combos that know their entries: codes carried as data, the trade codes
// listed per instrument kind, the quotation price types.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "client/business/CodeTableMgr.h"
#include "client/business/VarietyTables.h"
#include "client/controls/DataCombos.h"
#include "client/controls/Selectors.h"
#include "support.h"

TEST(DataCombo, EntriesByCode) {
  ParentWindow parent;
  CDataComb combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 150, 200), &parent, 81));
  combo.InsertItem(0, "", "");
  combo.InsertItem(1, "黄金", "Au");
  combo.InsertItem(2, "白银", "Ag");
  combo.InsertItem(3, "白银二", "Ag");
  EXPECT_EQ(combo.GetCurData(), "");  // nothing selected
  EXPECT_TRUE(combo.SelectByData("Ag"));
  EXPECT_EQ(combo.GetCurSel(), 2);
  EXPECT_EQ(combo.GetCurData(), "Ag");
  EXPECT_FALSE(combo.SelectByData("Pt"));
  EXPECT_EQ(combo.GetCurSel(), 2);
  combo.DeleteByData("Ag");  // only the first of the two
  EXPECT_EQ(combo.GetCount(), 3);
  EXPECT_TRUE(combo.SelectByData("Ag"));
  EXPECT_EQ(combo.GetCurSel(), 2);
  CString text;
  combo.GetLBText(2, text);
  EXPECT_STREQ(text.GetString(), "白银二");
  combo.ClearItems();
  EXPECT_EQ(combo.GetCount(), 0);
  combo.DestroyWindow();
}

// An entry appended with index -1 carries its code at the place the list
// gave it; the codes go with the combo even when its dialog's destruction
// takes the drop-down list first (the sanitizer run sees a leak otherwise).
TEST(DataCombo, AppendedEntriesKeepTheirCodesAndTheCodesGoWithTheCombo) {
  auto parent = std::make_unique<ParentWindow>();
  CDataComb combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 150, 200), parent.get(), 83));
  EXPECT_EQ(combo.InsertItem(-1, "黄金", "Au"), 0);
  EXPECT_EQ(combo.InsertItem(-1, "白银", "Ag"), 1);
  EXPECT_TRUE(combo.SelectByData("Ag"));
  EXPECT_EQ(combo.GetCurSel(), 1);
  parent.reset();
  EXPECT_EQ(combo.GetSafeHwnd(), nullptr);
}

TEST(DataCombo, TradeCodesListedPerInstrumentKind) {
  const char* codes[] = {"4011", "4012", "4021", "4022", "4041", "4061"};
  struct Case {
    int kind;
    std::vector<std::string> listed;
  } cases[] = {
      {7, {"4011", "4012", "4021", "4022", "4041"}},
      {0, {"4011", "4012"}},
      {1, {"4041"}},
      {2, {"4021", "4022"}},
      {5, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> listed;
    for (const char* code : codes)
      if (IsTradeCodeListed(c.kind, code)) listed.push_back(code);
    EXPECT_EQ(listed, c.listed) << c.kind;
  }
}

TEST(PriceTypeCombo, SetsSelectionAndNotification) {
  ParentWindow parent;
  CCmbQtPriceType combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 150, 200), &parent, 82));
  ASSERT_EQ(combo.GetCount(), 3);
  CString text;
  combo.GetLBText(0, text);
  EXPECT_STREQ(text.GetString(), "最新价");
  EXPECT_EQ(combo.GetCurPriceType(), 1);
  combo.GetLBText(2, text);
  EXPECT_STREQ(text.GetString(), "买一价");
  combo.SetCurSel(-1);
  EXPECT_EQ(combo.GetCurPriceType(), kPriceTypeNone);
  combo.SetMode(CCmbQtPriceType::kSetLatest);
  EXPECT_EQ(combo.GetCount(), 2);
  EXPECT_EQ(combo.GetCurPriceType(), 24);
  combo.SetMode(9);
  EXPECT_EQ(combo.GetCount(), 1);
  EXPECT_EQ(combo.GetCurPriceType(), kPriceTypeNone);
  // Choosing by the keyboard tells the parent.
  combo.SetMode(CCmbQtPriceType::kSetQuote);
  combo.SetFocus();
  parent.messages.clear();
  platform::test::Key(VK_DOWN);
  EXPECT_EQ(combo.GetCurPriceType(), 3);
  EXPECT_EQ(std::count(parent.messages.begin(), parent.messages.end(), kMsgPriceTypeChanged), 1);
  combo.DestroyWindow();
}

namespace {

std::vector<std::string> Texts(const CComboBox& combo) {
  std::vector<std::string> texts;
  for (int i = 0; i < combo.GetCount(); ++i) {
    CString text;
    combo.GetLBText(i, text);
    texts.push_back(text.GetString());
  }
  return texts;
}

void LoadCodeTables() {
  ArrayListMsg codes;
  codes.Parse(
      "exch_code｜4011｜现货买｜∧exch_code｜4021｜远期买｜∧exch_code｜4022｜远期卖｜∧"
      "exch_code｜4041｜延期开多｜∧exch_code｜4061｜交割｜∧"
      "market_id｜00｜现货｜∧market_id｜01｜远期｜∧market_id｜02｜延期｜∧",
      0);
  CCodeTableMgr::Instance().Load(&codes);
}

}  // namespace

TEST(DataCombo, TradeTypesCodeTablesAndVarietiesFillFromTheCaches) {
  LoadCodeTables();
  ParentWindow parent;
  CCmbTradeType types;
  types.SetInstKind(2);
  ASSERT_TRUE(types.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 150, 200), &parent, 83));
  EXPECT_EQ(Texts(types), (std::vector<std::string>{"", "远期买", "远期卖"}));
  // The instrument combo's notification: wParam 0 means every kind.
  types.SendMessage(kMsgInstrumentKindChanged, 1, 5);
  EXPECT_EQ(types.GetCount(), 0) << "kind 5 lists nothing, not even the empty entry";
  types.SendMessage(kMsgInstrumentKindChanged, 0, 2);
  EXPECT_EQ(Texts(types), (std::vector<std::string>{"", "现货买", "远期买", "远期卖", "延期开多"}));
  EXPECT_TRUE(types.SelectByData("4041"));
  EXPECT_EQ(types.GetCurData(), "4041");

  CCmbCodeTable markets;
  markets.SetCodeType("market_id", true);
  ASSERT_TRUE(markets.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 40, 150, 200), &parent, 84));
  EXPECT_EQ(Texts(markets), (std::vector<std::string>{"", "现货", "远期", "延期"}));
  markets.SelectCode("02");
  EXPECT_EQ(markets.GetCurSel(), 3) << "the empty entry counts as a position";
  markets.SelectCode("99");
  EXPECT_EQ(markets.GetCurSel(), 3);
  markets.SetCurSel(0);
  EXPECT_EQ(markets.GetCurCode(), "");

  CVarietyMgr::GetInstance().Reset();
  ArrayListMsg varieties;
  varieties.Parse("V1｜Au9999｜金｜1｜1｜1｜g｜0｜∧V2｜Ag99.9｜银｜1｜1｜1｜g｜0｜∧", 0);
  CVarietyMgr::GetInstance().ParseList(varieties);
  CCmbVariety variety;
  variety.SetAddEmpty(true);
  ASSERT_TRUE(variety.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 70, 150, 200), &parent, 85));
  EXPECT_EQ(Texts(variety), (std::vector<std::string>{"", "Au9999", "Ag99.9"}));
  EXPECT_TRUE(variety.SelectByData("V2"));
  CVarietyMgr::GetInstance().Reset();
  types.DestroyWindow();
  markets.DestroyWindow();
  variety.DestroyWindow();
}

namespace {

// Picks entry `index` of a drop-down combo as the user does: a click on the
// field drops the list, a click on the entry's row chooses it.
void ClickEntry(HWND combo, int index) {
  platform::test::Click(combo);
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(combo, &info));
  ASSERT_TRUE(::IsWindowVisible(info.hwndList)) << "the list dropped";
  RECT row{};
  ASSERT_NE(::SendMessage(info.hwndList, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&row)), LB_ERR);
  POINT at{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
  ::ClientToScreen(info.hwndList, &at);
  // The row lies inside the dropped list (the list is not scrolled past it).
  EXPECT_EQ(::WindowFromPoint(at), info.hwndList);
  platform::test::Click(info.hwndList, (row.left + row.right) / 2, (row.top + row.bottom) / 2);
  EXPECT_FALSE(::IsWindowVisible(info.hwndList)) << "closed by the choice";
}

int Count(const std::vector<std::pair<int, int>>& commands, int id, int code) {
  return static_cast<int>(std::count(commands.begin(), commands.end(), std::make_pair(id, code)));
}

}  // namespace

// The code-table, variety and trade-type combos chosen by the user: Down and
// Enter on the focused combo take the next entry, a click on a row of the
// dropped list takes that row; each choice reaches the parent as one
// CBN_SELCHANGE and the combo reads the chosen entry's code.
TEST(DataCombo, TheUserPicksEntriesWithTheKeysAndFromTheDroppedList) {
  LoadCodeTables();
  CVarietyMgr::GetInstance().Reset();
  ArrayListMsg varieties;
  varieties.Parse("V1｜Au9999｜金｜1｜1｜1｜g｜0｜∧V2｜Ag99.9｜银｜1｜1｜1｜g｜0｜∧", 0);
  CVarietyMgr::GetInstance().ParseList(varieties);
  ParentWindow parent;
  CCmbCodeTable markets;
  markets.SetCodeType("market_id", true);
  CCmbVariety variety;
  variety.SetAddEmpty(true);
  CCmbTradeType types;
  types.SetInstKind(2);
  ASSERT_TRUE(
      markets.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(10, 10, 150, 200), &parent, 86));
  ASSERT_TRUE(
      variety.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(160, 10, 300, 200), &parent, 87));
  ASSERT_TRUE(
      types.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(10, 60, 150, 250), &parent, 88));
  struct Row {
    const char* name;
    CDataComb* combo;
    int id;
    const char* byKeys;   // the code after Down, Down and Enter from the empty entry
    int clicked;          // the row clicked
    const char* byClick;  // its code
  } rows[] = {
      {"code table", &markets, 86, "01", 3, "02"},
      {"variety", &variety, 87, "V2", 1, "V1"},
      {"trade type", &types, 88, "4022", 1, "4021"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.combo->SetCurSel(0);
    parent.commands.clear();
    row.combo->SetFocus();
    KeyTranslated(parent.m_hWnd, VK_DOWN);
    KeyTranslated(parent.m_hWnd, VK_DOWN);
    KeyTranslated(parent.m_hWnd, VK_RETURN);
    EXPECT_EQ(row.combo->GetCurData(), row.byKeys);
    EXPECT_EQ(Count(parent.commands, row.id, CBN_SELCHANGE), 2) << "one per step";
    parent.commands.clear();
    ClickEntry(row.combo->m_hWnd, row.clicked);
    PumpTranslated(parent.m_hWnd);
    EXPECT_EQ(row.combo->GetCurSel(), row.clicked);
    EXPECT_EQ(row.combo->GetCurData(), row.byClick);
    EXPECT_EQ(Count(parent.commands, row.id, CBN_SELCHANGE), 1);
  }
  CVarietyMgr::GetInstance().Reset();
  markets.DestroyWindow();
  variety.DestroyWindow();
  types.DestroyWindow();
}

// The right side's panes as a chart view hosts them: the manager and the
// pane it shows by panel kind, the right-bottom pane's forms, tabs, layout
// and requests, the cost-distribution and index panes, and the zoom box.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>
#include <memory>
#include <string>
#include <vector>

#include "platform/idtable.h"
#include "platform/user_test.h"
#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartView.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/kline/KLineFigure.h"
#include "quotation/panels/CostDistribution.h"
#include "quotation/chart/PaneFactory.h"
#include "quotation/panels/CutRMainManager.h"
#include "quotation/panels/DefRightPanels.h"
#include "quotation/views/ViewRight.h"
#include "quotation/panels/IndexDetail.h"
#include "quotation/panels/PanelTables.h"
#include "quotation/panels/RightBottom.h"
#include "quotation/panels/ZoomBox.h"
#include "quotation/trend/StockTrendPane.h"
#include "quotation/trend/TrendTips.h"
#include "support.h"

namespace {

// The array is zeroed before the copy, so a code shorter than it, such as "AUTD", is zero-padded
// and records with equal text have equal code bytes. The copy length comes from the string, so a
// code must not be longer than the array. The code also serves as the name.
StockUserInfo Instrument(uint16_t type, const char* code) {
  StockUserInfo stock;
  stock.codeInfo.type = static_cast<short>(type);
  std::memset(stock.codeInfo.code, 0, sizeof stock.codeInfo.code);
  std::memcpy(stock.codeInfo.code, code, std::strlen(code));
  std::strncpy(stock.name, code, sizeof stock.name);
  return stock;
}

// Looks for the object by address alone and does not look inside it.
bool ViewHolds(const CQVView& view, const CQVBase* object) {
  return std::find(view.objects.begin(), view.objects.end(), object) != view.objects.end();
}

// Tables that remember their kind and count the requests asked of them;
// each answers a 28-byte request of type 0x7000 + its kind.
struct RecordingTables {
  // Filled by make and keyed by the table's address. Entries are not taken out when a table is
  // freed; a later table at the same address overwrites the old entry with its own kind.
  std::map<const CQVDrawObj*, PanelTableKind> kinds;
  // Grows by one for each packet asked of a table, whatever its kind, so a test can read it before
  // and after a step and compare.
  int requests = 0;
  std::map<const CQVDrawObj*, int> modes;
  // What every table reports as the code of the row under a point, wherever the point lies. A test
  // sets it before it double-clicks.
  CString rowCode;
  // broker tables given a name style and a queue: table, style, from
  std::vector<std::tuple<PanelTableKind, int, PanelTableKind>> names;

  // The callbacks capture this object's address, so it must stay alive and in place as long as a
  // pane may call the installed tables.
  RecordingTables() {
    PanelTables tables;
    // Hands out a bare heap object that stands in for the real table. Nothing here frees it; the
    // map keeps only its address, and ownership goes to the caller.
    tables.make = [this](PanelTableKind kind, CQVView* view, StockUserInfo* stock) -> CQVDrawObj* {
      auto* table = new CQVDrawObj(RECT{});
      table->SetView(view);
      if (stock) table->SetStock(stock);
      kinds[table] = kind;
      return table;
    };
    tables.setStock = [](CQVDrawObj* table, StockUserInfo* stock, CQVView*) {
      if (stock) table->SetStock(stock);
    };
    // The layout numbers expected below rest on these heights: with a title of 20 and a form of
    // 100, a pane starting at 0 has its title at 0 to 20 and its form at 20 to 120.
    tables.naturalHeight = [this](CQVDrawObj* table, CQVView*) {
      return kinds[table] == PanelTableKind::StockTitle ? 20 : 100;
    };
    // The packet carries the type in bytes 0 and 1 and the low byte of the serial in byte 2, the
    // rest being zero. As the type is 0x7000 plus the kind's number, a test can tell from a packet
    // which kind of table was asked.
    tables.request = [this](CQVDrawObj* table, StockUserInfo*, int serial) {
      ++requests;
      std::vector<uint8_t> packet(28, 0);
      const uint16_t type = static_cast<uint16_t>(0x7000 + static_cast<int>(kinds[table]));
      std::memcpy(packet.data(), &type, 2);
      packet[2] = static_cast<uint8_t>(serial);
      return packet;
    };
    tables.setMode = [this](CQVDrawObj* table, int mode) { modes[table] = mode; };
    tables.rowCodeAt = [this](CQVDrawObj*, POINT, CQVView*) { return rowCode; };
    // A missing source table is logged as StockTitle, which keeps the log a plain tuple. No
    // expectation uses that kind as a source, so a null source would show up as a mismatch.
    tables.brokerNames = [this](CQVDrawObj* table, int style, CQVDrawObj* from) {
      names.emplace_back(kinds[table], style, from ? kinds[from] : PanelTableKind::StockTitle);
    };
    InstallPanelTables(tables);
  }
  // A null or unknown table answers StockTitle rather than failing, so tests that expect another
  // kind fail on the comparison. It uses find, not the index operator, because the latter would
  // insert an entry and could not be used in a const method.
  PanelTableKind KindOf(const CQVDrawObj* table) const {
    auto found = kinds.find(table);
    return found == kinds.end() ? PanelTableKind::StockTitle : found->second;
  }
};

// Each test gets a new pair. The tables are declared before the view, so they are installed before
// the view is built and are still there while the view is destroyed.
class RightSide : public ::testing::Test {
 protected:
  RecordingTables tables;
  CQVView view;
};

// ---- the manager

TEST_F(RightSide, EveryInstrumentButAStockIndexGetsTheRightBottomPane) {
  for (int kind : {3, 4, 5, 6, 7, 9, 15, 0, 12}) {
    StockUserInfo gold = Instrument(0x6101, "AUTD");
    CCutRMainManager manager(kind, &gold, &view);
    SCOPED_TRACE(kind);
    // Kinds 4 and 15 are kept as given and the others in the list fall back to 3: a manager asked
    // for kind 9 reports 3.
    EXPECT_EQ(manager.GetPanelKind(), kind == 4 || kind == 15 ? kind : 3);
    ASSERT_NE(manager.GetDefaultCut(), nullptr);
    EXPECT_EQ(manager.GetCurrentPane(), manager.GetDefaultCut());
    EXPECT_TRUE(manager.IsDefaultKind());
    // Of these kinds only 4 opens on the trend tab; 15 keeps its own number but starts on the
    // ticks like 3.
    EXPECT_EQ(manager.GetDefaultCut()->GetSubPage(), kind == 4 ? RTab::Trend : RTab::Ticks);
    // The view is shared by all rounds, so its list is emptied to let the next manager start with
    // no objects from this one.
    view.objects.clear();
  }
}

TEST_F(RightSide, AStockIndexOfAKindWithoutPaneAnswersNeutrally) {
  StockUserInfo index = Instrument(0x1100, "000001");
  // Kind 0 is also in the list of the test above, where an instrument that is no stock index gets
  // a pane for it. The type 0x1100 is what makes the difference here.
  for (int kind : {17, 0, 8, 10, 14, 16}) {
    CCutRMainManager manager(kind, &index, &view);
    SCOPED_TRACE(kind);
    EXPECT_EQ(manager.GetCurrentPane(), nullptr);
    EXPECT_EQ(manager.GetStock(), nullptr);
    // Starts at a value other than 0, so that the check below proves the call wrote the length and
    // did not just leave it.
    int16_t length = 5;
    EXPECT_EQ(manager.MakeAskData(nullptr, 0, 0, &length, 0, 0, 0), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(manager.GetContextMenuId(0, 1, 1), -1);
    EXPECT_EQ(manager.OnLButtonDown(0, 1, 1, &view), 0);
    EXPECT_EQ(manager.OnKeyDown(VK_F5, 1, 0, &view), 0);
    EXPECT_EQ(manager.CompareStock(&index), 0);
    EXPECT_EQ(manager.AttachToView(&view, 1), 1);
    EXPECT_FALSE(ViewHolds(view, &manager)) << "the manager is never among the view's objects";
  }
}

TEST_F(RightSide, TheIndexKindsShowTheirPanesAndTheCompactHostShowsTheTrendForKindFive) {
  StockUserInfo index = Instrument(0x1100, "000001");
  CCutRMainManager manager(5, &index, &view);
  EXPECT_NE(manager.GetIndexTech(), nullptr);
  EXPECT_EQ(manager.GetCurrentPane(), manager.GetIndexTech());
  manager.SetPanelType(7);
  EXPECT_EQ(manager.GetCurrentPane(), manager.GetIndexADLBBI());
  manager.SetPanelType(6);
  EXPECT_EQ(manager.GetCurrentPane(), manager.GetIndexTrend());
  // The compact option is looked at when the kind is set, so the option has to be in place before
  // the call. The kind stays 5 although the pane shown is the one that kind 6 shows.
  view.options |= RightHostCompact;
  manager.SetPanelType(5);
  EXPECT_EQ(manager.GetCurrentPane(), manager.GetIndexTrend());
  EXPECT_EQ(manager.GetPanelKind(), 5);
  // a kind outside the table: the pane stays recorded but leaves the view
  view.options &= ~RightHostCompact;
  // Kind 3 with a real rectangle puts objects into the view first. Without them the empty list
  // after kind 99 would prove nothing.
  manager.SetPanelType(3);
  manager.SetRect(RECT{0, 0, 200, 400}, &view);
  ASSERT_FALSE(view.objects.empty());
  CCutBase* before = manager.GetCurrentPane();
  manager.SetPanelType(99);
  EXPECT_EQ(manager.GetCurrentPane(), before);
  EXPECT_TRUE(view.objects.empty());
}

// Neither of the two numbered tabs has a pane in a compact host, and the second call shows that
// starting with no current pane is fine too. The default pane is not lost meanwhile: the ladder
// tab makes it current again and selects its sub-page.
TEST_F(RightSide, ATabOfNoPaneInACompactHostLeavesNoneUntilAnotherTab) {
  StockUserInfo gold = Instrument(0x6101, "AUTD");
  view.options |= RightHostCompact;
  CCutRMainManager manager(3, &gold, &view);
  EXPECT_EQ(manager.OnRightTab(40035), 0);
  EXPECT_EQ(manager.GetCurrentPane(), nullptr);
  EXPECT_EQ(manager.OnRightTab(40009), 0);
  EXPECT_EQ(manager.GetCurrentPane(), nullptr);
  manager.OnRightTab(RTab::Ladder);
  EXPECT_EQ(manager.GetCurrentPane(), manager.GetDefaultCut());
  EXPECT_EQ(manager.GetDefaultCut()->GetSubPage(), RTab::Ladder);
}

TEST_F(RightSide, TheManagerComparesCodesByteByByte) {
  StockUserInfo a = Instrument(0x6101, "AUTD"), b = Instrument(0x6101, "AGTD"), c = Instrument(0x6101, "AUTD");
  CCutRMainManager manager(3, &a, &view);
  EXPECT_EQ(manager.CompareStock(&c), 0);
  // The sign is that of the manager's own code against the argument's. "AUTD" and "AGTD" agree in
  // 'A' and differ in the second byte, 0x55 against 0x47, so the manager's is the greater.
  EXPECT_EQ(manager.CompareStock(&b), 1) << "'U' above 'G'";
  manager.ChangeStock(&b);
  EXPECT_EQ(manager.CompareStock(&a), -1);
  // A null record gives 0, the same answer as an equal code, so 0 alone does not tell a caller
  // that the instruments match.
  EXPECT_EQ(manager.CompareStock(nullptr), 0);
}

TEST_F(RightSide, ASavedManagerOfKindFourComesBackOnTheTrendTab) {
  StockUserInfo gold = Instrument(0x6101, "AUTD");
  CMemFile file;
  {
    CCutRMainManager manager(4, &gold, &view);
    CArchive store(&file, CArchive::store);
    manager.Serialize(store);
    // The archive buffers what it is given; closing it writes the rest to the memory file before
    // the file is rewound and read.
    store.Close();
  }
  view.objects.clear();
  file.SeekToBegin();
  // The object is made through its runtime class, as MFC makes objects when it loads them, so it
  // gets no kind, instrument or view from a constructor call. The view is set by hand before
  // loading; the kind, tab and code checked below come out of Serialize.
  std::unique_ptr<CObject> made(RUNTIME_CLASS(CCutRMainManager)->CreateObject());
  auto* loaded = dynamic_cast<CCutRMainManager*>(made.get());
  ASSERT_NE(loaded, nullptr);
  loaded->SetView(&view);
  CArchive load(&file, CArchive::load);
  loaded->Serialize(load);
  EXPECT_EQ(loaded->GetPanelKind(), 4);
  ASSERT_NE(loaded->GetDefaultCut(), nullptr);
  EXPECT_EQ(loaded->GetDefaultCut()->GetSubPage(), RTab::Trend);
  ASSERT_NE(loaded->GetStock(), nullptr);
  EXPECT_EQ(loaded->GetStock()->GetCode(), "AUTD");
}

// ---- the right-bottom pane

TEST_F(RightSide, TheQuoteFormAndTickTableFollowTheInstrumentsMarket) {
  // The market type alone does not settle the form: under 0x6101 the codes lead to three different
  // ones. Nor is it enough that a code contains "999", since AG999 and PT9995 get StockForm1 with
  // Tick0 while AG9990 gets FuturesFormA with Tick2. The tick table is a separate choice: 000002
  // and 600000 share a form but not a tick table.
  struct Case {
    uint16_t type;
    const char* code;
    PanelTableKind form;
    PanelTableKind ticks;
  } cases[] = {
      {0x6101, "AU9999", PanelTableKind::StockForm1, PanelTableKind::Tick0},
      {0x6101, "AG999", PanelTableKind::StockForm1, PanelTableKind::Tick0},
      {0x6101, "AG9990", PanelTableKind::FuturesFormA, PanelTableKind::Tick2},
      {0x6101, "PT9995", PanelTableKind::StockForm1, PanelTableKind::Tick0},
      {0x6101, "AUTD", PanelTableKind::FuturesFormB, PanelTableKind::Tick2},
      {0x6201, "AUTN1", PanelTableKind::FuturesFormA, PanelTableKind::Tick2},
      {0x6301, "XAU", PanelTableKind::ForeignFormForex, PanelTableKind::Tick4},
      {0x5101, "USD", PanelTableKind::ForeignForm, PanelTableKind::Tick4},
      {0x1201, "000002", PanelTableKind::StockForm1, PanelTableKind::Tick1},
      {0x1101, "600000", PanelTableKind::StockForm1, PanelTableKind::Tick0},
      {0x1100, "000001", PanelTableKind::IndexForm, PanelTableKind::Tick0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    StockUserInfo stock = Instrument(c.type, c.code);
    CCutRBottom pane(RECT{}, &stock, &view);
    pane.SelectSubPage(RTab::Ticks);
    pane.SetRect(RECT{0, 0, 220, 500}, &view);
    ASSERT_NE(pane.GetMainForm(), nullptr);
    ASSERT_NE(pane.GetTickTable(), nullptr);
    // Compared as numbers so that a failed check prints a readable value for the kind.
    EXPECT_EQ(static_cast<int>(tables.KindOf(pane.GetMainForm())), static_cast<int>(c.form));
    EXPECT_EQ(static_cast<int>(tables.KindOf(pane.GetTickTable())), static_cast<int>(c.ticks));
    view.objects.clear();
  }
}

TEST_F(RightSide, TheTickTabLaysOutTitleFormAndTicksAndADoubleClickGivesTheFormsPlaceToTheTicks) {
  StockUserInfo gold = Instrument(0x6101, "AU9999");
  CCutRBottom pane(RECT{}, &gold, &view);
  pane.SetKind(3);
  pane.SetRect(RECT{0, 0, 220, 500}, &view);
  CQVDrawObj* title = pane.GetTable(PanelTableKind::StockTitle);
  ASSERT_NE(title, nullptr);
  RECT place{};
  title->GetRect(place);
  EXPECT_EQ(place.bottom, 20);
  pane.GetMainForm()->GetRect(place);
  EXPECT_EQ(place.top, 20);
  EXPECT_EQ(place.bottom, 120);
  pane.GetTickTable()->GetRect(place);
  EXPECT_EQ(place.top, 120);
  EXPECT_EQ(place.bottom, 496) << "1 above the bottom, then 3 short";
  EXPECT_TRUE(pane.GetMainForm()->IsVisible());
  EXPECT_TRUE(ViewHolds(view, pane.GetTickTable()));

  // The point at height 300 lies in the tick table both with the form shown (120 to 496) and
  // without it (from 21), so the same click can switch the form off and on again.
  pane.OnLButtonDblClk(0, 100, 300, &view);
  EXPECT_TRUE(pane.IsFormHidden(RTab::Ticks));
  EXPECT_FALSE(pane.GetMainForm()->IsVisible());
  pane.GetTickTable()->GetRect(place);
  EXPECT_EQ(place.top, 21) << "the ticks grow up to the title";
  pane.OnLButtonDblClk(0, 100, 300, &view);
  EXPECT_FALSE(pane.IsFormHidden(RTab::Ticks));
  EXPECT_TRUE(pane.GetMainForm()->IsVisible());

  // a page of a past day keeps its form whatever is clicked
  view.options |= 0x800000;
  pane.OnLButtonDblClk(0, 100, 300, &view);
  view.options &= ~0x800000u;
  EXPECT_FALSE(pane.IsFormHidden(RTab::Ticks));
}

// The panel's menu (26007): the item of the sub-page shown switches the
// sub-page's quote form as a double click does; an item of another
// sub-page, or a tab the menu does not offer, is left to the host view.
TEST_F(RightSide, TheMenuItemOfTheSubPageShownSwitchesItsQuoteFormAndOtherItemsAreTheViews) {
  StockUserInfo gold = Instrument(0x6101, "AU9999");
  CCutRBottom pane(RECT{}, &gold, &view);
  pane.SetKind(3);
  pane.SetRect(RECT{0, 0, 220, 500}, &view);
  ASSERT_EQ(pane.GetSubPage(), RTab::Ticks);
  const struct {
    UINT command;
    int taken;
    bool hidden;  // the ticks' form after it
  } cases[] = {
      {RTab::Ladder, 0, false},  // another sub-page of the menu
      {RTab::Ticks, 1, true},
      {RTab::Ticks, 1, false},
      {RTab::Quote, 0, false},  // a tab without a menu item
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pane.OnCommand(c.command, &view), c.taken) << c.command;
    EXPECT_EQ(pane.IsFormHidden(RTab::Ticks), c.hidden) << c.command;
    EXPECT_EQ(pane.GetMainForm()->IsVisible(), !c.hidden) << c.command;
    EXPECT_EQ(pane.GetSubPage(), RTab::Ticks) << "the pane chooses no sub-page itself";
  }
  // the other sub-pages' options stay
  for (int tab : {RTab::Ladder, RTab::Trend, RTab::Index, RTab::Finance, RTab::Cost, RTab::Placing, RTab::ChartValue})
    EXPECT_FALSE(pane.IsFormHidden(tab)) << tab;
  // a page of a past day keeps its form
  view.options |= 0x800000;
  // The command still counts as taken, answer 1, although the form stays. Only an item that is not
  // the shown sub-page's goes back to the host with 0.
  EXPECT_EQ(pane.OnCommand(RTab::Ticks, &view), 1);
  view.options &= ~0x800000u;
  EXPECT_FALSE(pane.IsFormHidden(RTab::Ticks));
}

TEST_F(RightSide, TheTickRequestAsksFor500TicksAndAPushForHongKong) {
  StockUserInfo gold = Instrument(0x6101, "AU9999");
  CCutRBottom pane(RECT{}, &gold, &view);
  pane.SelectSubPage(RTab::Ticks);
  // The packet read below has its type at byte 0, the serial 9 at byte 2, the asking table's key
  // at 4, the instrument's 8 bytes at 8 and again at 20, a size at 16 and the tick count at 28, 36
  // bytes in all. The key lets the answer be matched to the tick table and not to the pane.
  std::vector<std::vector<uint8_t>> packets = pane.MakeRequests(RTab::Ticks, 9);
  ASSERT_EQ(packets.size(), 1u);
  const std::vector<uint8_t>& ticks = packets[0];
  ASSERT_EQ(ticks.size(), 36u);
  uint16_t type, size, count;
  uint32_t key;
  std::memcpy(&type, ticks.data(), 2);
  std::memcpy(&key, ticks.data() + 4, 4);
  std::memcpy(&size, ticks.data() + 16, 2);
  std::memcpy(&count, ticks.data() + 28, 2);
  EXPECT_EQ(type, 0x0603);
  EXPECT_EQ(ticks[2], 9);
  EXPECT_EQ(key, pane.GetTickTable()->GetRequestKey()) << "the tick table asks";
  EXPECT_EQ(size, 2);
  EXPECT_EQ(0, std::memcmp(ticks.data() + 8, &gold.codeInfo, 8));
  EXPECT_EQ(0, std::memcmp(ticks.data() + 20, &gold.codeInfo, 8));
  EXPECT_EQ(count, 500);

  // with the quote tab's request first: the form's, then the ticks
  packets = pane.MakeRequests(RTab::Quote, 9);
  ASSERT_EQ(packets.size(), 2u);
  std::memcpy(&type, packets[0].data(), 2);
  EXPECT_EQ(type, 0x7000 + static_cast<int>(PanelTableKind::StockForm1));
  std::memcpy(&type, packets[1].data(), 2);
  EXPECT_EQ(type, 0x0603);

  // For this market the tick request is followed by a second packet of 28 bytes, so a caller must
  // send the whole list and not just its first entry.
  StockUserInfo share = Instrument(0x2101, "00005");
  CCutRBottom hongKong(RECT{}, &share, &view);
  hongKong.SelectSubPage(RTab::Ticks);
  packets = hongKong.MakeRequests(RTab::Ticks, 3);
  ASSERT_EQ(packets.size(), 2u);
  ASSERT_EQ(packets[1].size(), 28u);
  std::memcpy(&type, packets[1].data(), 2);
  EXPECT_EQ(type, 0x0A06);
}

TEST_F(RightSide, TheBrokerNameMenuHandsTheQueueToTheOtherTableOfTheSide) {
  StockUserInfo share = Instrument(0x2101, "00005");
  CCutRBottom pane(RECT{}, &share, &view);
  using Names = std::tuple<PanelTableKind, int, PanelTableKind>;
  pane.SelectSubPage(RTab::HKBuyCodes);
  // Command 29999 moves from the codes to the names with style 1, 30000 does so with style 2, and
  // 30001 goes back to the codes, logged as style -1. Each entry names the receiving table first
  // and the table that supplies the queue last.
  EXPECT_EQ(pane.OnCommand(29999, &view), 1);
  EXPECT_EQ(pane.GetSubPage(), RTab::HKBuyNames);
  EXPECT_EQ(pane.OnCommand(30001, &view), 1);
  EXPECT_EQ(pane.GetSubPage(), RTab::HKBuyCodes);
  pane.SelectSubPage(RTab::HKSellCodes);
  pane.OnCommand(30000, &view);
  EXPECT_EQ(pane.GetSubPage(), RTab::HKSellNames);
  pane.SelectSubPage(RTab::Ticks);
  // This one command adds the last two entries of the log: with no broker tab shown, both name
  // tables are served, each as its own source, and the sell side's style goes from 2 to 1.
  pane.OnCommand(29999, &view);
  EXPECT_EQ(pane.GetSubPage(), RTab::Ticks) << "another tab stays";
  EXPECT_EQ(tables.names, (std::vector<Names>{
                              {PanelTableKind::HKBrokerNamesBuy, 1, PanelTableKind::HKBrokerCodesBuy},
                              {PanelTableKind::HKBrokerCodesBuy, -1, PanelTableKind::HKBrokerNamesBuy},
                              {PanelTableKind::HKBrokerNamesSell, 2, PanelTableKind::HKBrokerCodesSell},
                              // on another tab the name tables made so far take the style and rebuild
                              {PanelTableKind::HKBrokerNamesBuy, 1, PanelTableKind::HKBrokerNamesBuy},
                              {PanelTableKind::HKBrokerNamesSell, 1, PanelTableKind::HKBrokerNamesSell},
                          }));
}

TEST_F(RightSide, AHistoryPageAsksForTheTicksOfItsTrendsDay) {
  StockUserInfo gold = Instrument(0x6101, "AU9999");
  CCutRBottom pane(RECT{}, &gold, &view);
  pane.SelectSubPage(RTab::Ticks);
  CCutStockTrend trend(RECT{}, &view, &gold, 0x800000);
  // The day is copied into the first 4 bytes of the trend's day head as a plain number, 20261218,
  // and must come out unchanged at byte 32 of the request.
  const int32_t day = 20261218;
  std::memcpy(trend.m_dayHead, &day, 4);
  // The pane finds the day through the view, so the trend has to be the view's active pane and the
  // view mode has to be set before the request is built.
  view.activePane = &trend;
  view.viewMode = 2;
  std::vector<std::vector<uint8_t>> packets = pane.MakeRequests(RTab::Ticks, 4);
  // The trend is local to this test while the view belongs to the fixture and lives longer, so the
  // pointer is dropped here, ahead of the assertions that can leave the test early.
  view.activePane = nullptr;
  ASSERT_EQ(packets.size(), 1u);
  ASSERT_EQ(packets[0].size(), 44u);
  uint16_t type, size, all;
  int32_t date;
  std::memcpy(&type, packets[0].data(), 2);
  std::memcpy(&size, packets[0].data() + 16, 2);
  std::memcpy(&all, packets[0].data() + 28, 2);
  std::memcpy(&date, packets[0].data() + 32, 4);
  EXPECT_EQ(type, 0x0604);
  EXPECT_EQ(size, 3);
  // The 16 bits at byte 28, which hold the count 500 in the request for the current ticks, are all
  // ones here. The request is 8 bytes longer, 44 against 36, and has the day behind this field.
  EXPECT_EQ(all, 0xFFFF);
  EXPECT_EQ(date, day);
}

TEST_F(RightSide, TheShownTabAgainAsksForNothingAndTheSameRecordChangesNothing) {
  StockUserInfo gold = Instrument(0x6101, "AU9999");
  CCutRBottom pane(RECT{}, &gold, &view);
  pane.SelectSubPage(RTab::Quote);
  pane.SetRect(RECT{0, 0, 220, 500}, &view);
  // Read after the tab and the rectangle are set, so the comparison covers just the repeated
  // selection of the same tab.
  const int asked = tables.requests;
  EXPECT_GT(asked, 0);
  pane.SelectSubPage(RTab::Quote);
  EXPECT_EQ(tables.requests, asked);

  CQVDrawObj* form = pane.GetMainForm();
  ASSERT_NE(form, nullptr);
  // Emptying the form by hand makes a handover visible: if the pane passed the record on, the form
  // would have an instrument again. The record is a copy at another address, so the pane has to
  // compare contents, not pointers.
  form->ReleaseStock();
  StockUserInfo same = gold;
  pane.ChangeStock(&same);
  EXPECT_EQ(form->GetStock(), nullptr) << "an equal record is not handed on";
  StockUserInfo silver = Instrument(0x6101, "AG9999");
  pane.ChangeStock(&silver);
  ASSERT_NE(pane.GetMainForm()->GetStock(), nullptr);
  EXPECT_EQ(pane.GetMainForm()->GetStock()->GetCode(), "AG9999");
}

TEST_F(RightSide, TheTitleTabShowsOnlyTheTitleOverTheWholePane) {
  StockUserInfo gold = Instrument(0x6101, "AU9999");
  CCutRBottom pane(RECT{}, &gold, &view);
  pane.SelectSubPage(RTab::Ticks);
  pane.SetRect(RECT{0, 0, 220, 500}, &view);
  pane.SelectSubPage(RTab::TitleOnly);
  CQVDrawObj* title = pane.GetTable(PanelTableKind::StockTitle);
  ASSERT_NE(title, nullptr);
  RECT place{};
  title->GetRect(place);
  // The title gets the full height of 500 instead of its natural 20.
  EXPECT_EQ(place.bottom, 500);
  // Each object of the pane must be visible exactly when it is the title, so a form or tick table
  // left showing from the ticks tab would fail here.
  for (CQVDrawObj* object : pane.GetObjects()) EXPECT_EQ(object->IsVisible() != 0, object == title);
}

TEST_F(RightSide, TheIndexTabShowsTheMarketsMajorIndexAsItsActiveChild) {
  StockUserInfo share = Instrument(0x1101, "600000");
  CCutRBottom pane(RECT{}, &share, &view);
  // After this the index trend exists and is the active child. Choosing the ticks later takes away
  // the active role but keeps the object, which is why it can still be asked for its visibility at
  // the end.
  pane.SelectSubPage(RTab::Index);
  pane.SetRect(RECT{0, 0, 220, 500}, &view);
  ASSERT_NE(pane.GetIndexTrend(), nullptr);
  EXPECT_EQ(pane.GetActiveChild(), pane.GetIndexTrend());
  EXPECT_EQ(pane.GetSubPane(RTab::Index), pane.GetIndexTrend());
  EXPECT_TRUE(ViewHolds(view, pane.GetIndexTrend()));
  EXPECT_TRUE(pane.GetIndexTrend()->IsVisible());
  pane.SelectSubPage(RTab::Ticks);
  EXPECT_EQ(pane.GetActiveChild(), nullptr);
  EXPECT_FALSE(pane.GetIndexTrend()->IsVisible()) << "another tab only hides it";
}

// ---- the cost distribution

TEST_F(RightSide, TheCostPanePublishesItsFigureAndItsEndClearsTheFramesFigure) {
  CQVBaseMainFrame frame;
  view.frame = &frame;
  StockUserInfo share = Instrument(0x1101, "600000");
  {
    CCutRUserDefine pane(RECT{}, &share, &view);
    EXPECT_EQ(pane.LayoutPane(RECT{0, 0, 100, 100}, nullptr, &view, 0), 0) << "no figure yet";
    // Argument 1 asks for the figure, which is null until one is created, and argument 0 answers
    // the pane itself.
    EXPECT_EQ(pane.GetFigurePane(1), nullptr);
    EXPECT_EQ(pane.GetFigurePane(0), &pane);
    pane.CreateFigure(CostFigureId, nullptr);
    ASSERT_NE(pane.GetFigure(), nullptr);
    EXPECT_EQ(pane.GetFigure()->GetObjectID(), CostFigureId);
    EXPECT_EQ(pane.GetFigurePane(1), static_cast<CQVBase*>(pane.GetFigure()));
    EXPECT_EQ(frame.costDistributionFigure, static_cast<CQVBase*>(pane.GetFigure()));
    CQVDrawObj other;
    // The inner block ends with the pane's destruction. The frame's pointer is reset then even
    // though it no longer names this pane's figure, so code that changes the destructor must not
    // expect a check of who published it.
    frame.costDistributionFigure = &other;  // another pane published its own
  }
  EXPECT_EQ(frame.costDistributionFigure, nullptr);
  // The frame is a local that goes away at the end of the test, before the fixture's view, so the
  // view must let go of it.
  view.frame = nullptr;
}

// ---- the index panes

TEST_F(RightSide, AnIndexPaneWithoutInstrumentHasNoObjectsAndAsksForNothing) {
  // Without an instrument the constructors make no title, chart or tick list, so the request paths
  // must cope with these being null. The length is set to 0 along with the null packet.
  CCutRMajorIndexTech tech(RECT{}, nullptr, &view);
  EXPECT_EQ(tech.GetTitle(), nullptr);
  EXPECT_EQ(tech.GetChart(), nullptr);
  int16_t length = 3;
  EXPECT_EQ(tech.MakeAskData(nullptr, 0, 0, &length, 0, 0, 0), nullptr);
  EXPECT_EQ(length, 0);
  CCutRMajorIndexTrend trend(RECT{}, nullptr, &view);
  EXPECT_EQ(trend.GetTickList(), nullptr);
  EXPECT_TRUE(trend.MakeRequests(1).empty());
}

TEST_F(RightSide, TwoDoubleClicksOnTheTechnicalPanesChartRestoreTheForm) {
  StockUserInfo index = Instrument(0x1100, "000001");
  CCutRMajorIndexTech tech(RECT{}, &index, &view);
  tech.SetRect(RECT{0, 0, 200, 420}, &view);
  RECT form{}, chart{};
  tech.GetIndexForm()->GetRect(form);
  EXPECT_EQ(form.top, 20);
  // Of the 420 pixels the title takes 20, which leaves 400, and the form gets 200 of them, from 20
  // to 220. The click at height 300 therefore falls on the chart below it, and still does once the
  // chart is expanded.
  EXPECT_EQ(form.bottom - form.top, 200) << "half of the room below the title";
  tech.OnLButtonDblClk(0, 100, 300, &view);
  EXPECT_TRUE(tech.IsChartExpanded());
  EXPECT_FALSE(tech.GetIndexForm()->IsVisible());
  tech.GetChart()->GetRect(chart);
  EXPECT_EQ(chart.top, 20);
  // The expanded chart ends 3 short of the pane's bottom, 420 - 3 = 417, and starts right at the
  // title's lower edge.
  EXPECT_EQ(chart.bottom, 417);
  tech.OnLButtonDblClk(0, 100, 300, &view);
  EXPECT_FALSE(tech.IsChartExpanded());
  EXPECT_TRUE(tech.GetIndexForm()->IsVisible());
  tech.GetIndexForm()->GetRect(form);
  EXPECT_EQ(form.bottom - form.top, 200);
}

// The index panes' title, form and tick list stay the pane's: a view that
// lets go of its own objects leaves them to the pane, which frees them once.
TEST_F(RightSide, TheIndexPanesKeepTheirObjectsWhenTheViewLetsGoOfItsOwn) {
  StockUserInfo index = Instrument(0x1100, "000001");
  StockUserInfo other = Instrument(0x1100, "399001");
  auto tech = std::make_unique<CCutRMajorIndexTech>(RECT{}, &index, &view);
  auto trend = std::make_unique<CCutRMajorIndexTrend>(RECT{}, &index, &view);
  auto adl = std::make_unique<CCutRMajorIndexADLBBI>(RECT{}, &index, &view);
  const std::vector<std::pair<CCutBase*, std::vector<CQVDrawObj*>>> panes{
      {tech.get(), {tech->GetTitle(), tech->GetIndexForm()}},
      {trend.get(), {trend->GetNameTitle(), trend->GetIndexForm(), trend->GetTickList()}},
      {adl.get(), {adl->GetNameTitle(), adl->GetIndexForm(), adl->GetTickList()}}};
  for (const auto& pane : panes) {
    for (CQVDrawObj* object : pane.second) ASSERT_NE(object, nullptr);
    pane.first->AttachToView(&view, 0);
    for (CQVDrawObj* object : pane.second) EXPECT_TRUE(ViewHolds(view, object));
  }
  // The view's list becomes empty while the panes keep their pointers. The steps after it use the
  // same objects again, which holds only if the view has not deleted them.
  view.ReleasePanes(false);
  EXPECT_TRUE(view.objects.empty());
  for (const auto& pane : panes) {
    pane.first->ChangeStock(&other);
    for (CQVDrawObj* object : pane.second) {
      // The name title carries text and is checked by that; the other objects must hold the new
      // instrument's record.
      if (auto* title = dynamic_cast<CDrawTitle*>(object)) {
        EXPECT_EQ(title->text, "399001") << "the name title names the new index";
        continue;
      }
      ASSERT_NE(object->GetStock(), nullptr);
      EXPECT_EQ(object->GetStock()->GetCode(), "399001");
    }
    pane.first->AttachToView(&view, 0);
    for (CQVDrawObj* object : pane.second) EXPECT_TRUE(ViewHolds(view, object)) << "back in the view";
  }
  // The panes go while the view is still alive, and each has to take its objects out of the view's
  // list. An entry left behind would point to freed memory.
  tech.reset();
  trend.reset();
  adl.reset();
  EXPECT_TRUE(view.objects.empty()) << "the panes took their objects with them";
}

// Stands in for the application's main window and keeps the wParam of each drag-data message it
// gets. The message number is registered at run time, so it is compared here and not listed as a
// constant; the message is then passed on as usual.
class MainWindow : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == RegisteredMessage(MessageId::CompileDragData)) posted.push_back(wParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<WPARAM> posted;
};

TEST_F(RightSide, ADoubleClickedTickRowOpensTheInstrumentItNames) {
  TestMarket market{0x6101, {"AU9999", "AUTD"}};
  // MFC allows one application object per process, so one is made only if the test program has
  // none yet.
  std::unique_ptr<CWinApp> app(AfxGetApp() ? nullptr : new CWinApp("right side"));
  MainWindow main;
  main.CreateEx(0, AfxRegisterWndClass(0), "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
  ASSERT_NE(AfxGetApp(), nullptr);
  CWnd* saved = AfxGetApp()->m_pMainWnd;
  // The pane's message is expected at the application's main window. The old pointer is kept and
  // put back at the end, because this window is a local of the test.
  AfxGetApp()->m_pMainWnd = &main;
  StockUserInfo index = Instrument(0x1100, "000001");
  CCutRMajorIndexTrend trend(RECT{}, &index, &view);
  trend.SetRect(RECT{0, 0, 200, 400}, &view);
  tables.rowCode = "";
  EXPECT_EQ(trend.OnLButtonDblClk(0, 50, 300, &view), 0) << "an empty row opens nothing";
  tables.rowCode = "ZZZZ";
  trend.OnLButtonDblClk(0, 50, 300, &view);
  // Posted messages arrive only when the queue is run. Without this the empty list would also be
  // seen if a message were still waiting.
  platform::test::Pump();
  EXPECT_TRUE(main.posted.empty()) << "no instrument of that code";
  // This code is in the test market set up above, unlike "ZZZZ", so the row can be turned into an
  // instrument: one message arrives and the pane remembers what it opened.
  tables.rowCode = "AUTD";
  trend.OnLButtonDblClk(0, 50, 300, &view);
  platform::test::Pump();
  ASSERT_EQ(main.posted.size(), 1u);
  EXPECT_EQ(main.posted[0], 4096u);
  EXPECT_EQ(trend.LastOpened().GetCode(), "AUTD");
  AfxGetApp()->m_pMainWnd = saved;
  main.DestroyWindow();
}

// ---- the zoom box

COLORREF PixelAt(CBitmap& bitmap, CDC& dc, int x, int y) {
  (void)bitmap;
  // The pixel is read from whatever bitmap is selected into the device context, so the surface
  // must still be selected when this is called.
  return dc.GetPixel(x, y);
}

TEST(ZoomBox, TheShownPictureIsStretchedAndFramedAndNothingIsDrawnOtherwise) {
  CAmpliferBox box(RECT{10, 10, 30, 30});
  EXPECT_FALSE(box.IsVisible()) << "made hidden";
  EXPECT_EQ(box.GetFlags(), ZoomBoxInitialFlags);
  HDC screen = ::GetDC(nullptr);
  CDC target;
  target.CreateCompatibleDC(CDC::FromHandle(screen));
  CBitmap surface;
  // Made from the screen's context on purpose: a new memory context holds a monochrome bitmap, and
  // a bitmap compatible with that would lose the colours checked below.
  surface.CreateCompatibleBitmap(CDC::FromHandle(screen), 60, 60);
  ::ReleaseDC(nullptr, screen);
  CBitmap* old = target.SelectObject(&surface);
  auto clear = [&] { target.FillSolidRect(0, 0, 60, 60, RGB(0, 0, 0)); };
  clear();
  // Being shown is not enough to draw: the box is visible here but has no picture yet, so the
  // surface stays black.
  box.Show(1, nullptr);
  box.Draw(&target, RECT{0, 0, 60, 60});
  EXPECT_EQ(PixelAt(surface, target, 20, 20), RGB(0, 0, 0)) << "no picture: nothing";

  ASSERT_EQ(box.CreatePicture(nullptr, 1), 1);
  EXPECT_EQ(box.GetFlags(), ZoomBoxInitialFlags | 1);
  {
    CDC memory;
    memory.CreateCompatibleDC(&target);
    CBitmap* was = memory.SelectObject(box.GetPicture());
    memory.FillSolidRect(0, 0, 20, 20, RGB(0, 0, 255));
    // A bitmap can be selected into only one device context at a time, so the picture is released
    // here before the box draws from it.
    memory.SelectObject(was);
  }
  box.Draw(&target, RECT{0, 0, 60, 60});
  EXPECT_EQ(PixelAt(surface, target, 20, 20), RGB(0, 0, 255));
  // The box spans 10 to 30, 20 pixels, and is drawn 24 wide, so x = 33 is the last column of the
  // stretched picture.
  EXPECT_EQ(PixelAt(surface, target, 33, 25), RGB(0, 0, 255)) << "4 pixels wider and taller";
  EXPECT_EQ(PixelAt(surface, target, 10, 20), RGB(255, 255, 255)) << "the left line";
  EXPECT_EQ(PixelAt(surface, target, 20, 10), RGB(255, 255, 255)) << "the top line";
  EXPECT_EQ(PixelAt(surface, target, 20, 32), RGB(255, 255, 255)) << "the bottom line, 2 below";

  clear();
  // With the frame bits gone the pixel at the left edge, white before, shows the picture's own
  // colour, so the picture is drawn under the frame and not inside it.
  box.RemoveStyle(ZoomBoxStyle::Frame);
  box.Draw(&target, RECT{0, 0, 60, 60});
  EXPECT_EQ(PixelAt(surface, target, 10, 20), RGB(0, 0, 255)) << "no frame without its bits";

  clear();
  box.Show(0, nullptr);
  box.Draw(&target, RECT{0, 0, 60, 60});
  EXPECT_EQ(PixelAt(surface, target, 20, 20), RGB(0, 0, 0)) << "hidden: nothing";
  // Puts the first bitmap back so that the surface is not selected in a context when it is
  // destroyed.
  target.SelectObject(old);
}

}  // namespace

namespace {

// The right-hand view hosting the manager: the strip's tabs reach the
// manager's pane, which shows and places the tab windows in its content.
TEST(RightHandView, TheStripsTabsReachTheManagerAndTheTabWindowsTakeTheContent) {
  RecordingTables tables;
  HostWindow host;
  // The tab windows and the pane factory are registered for the whole process, and both must be in
  // place before the view is made and asked for a manager. The end of the test takes them out
  // again.
  InstallRightPanelTabs();
  RegisterRightManagerPane();
  std::unique_ptr<CWnd> made(CViewRight::MakeInPanel(&host, 4097));
  auto* view = dynamic_cast<CViewRight*>(made.get());
  ASSERT_NE(view, nullptr);
  view->MoveWindow(0, 0, 226, 400);
  EXPECT_EQ(view->StripTabs(), CViewRight::DefaultTabs());
  StockUserInfo gold = Instrument(0x6101, "AU9999");
  ASSERT_EQ(view->ShowManagerFor(&gold, 3), 1);
  auto* manager = dynamic_cast<CCutRMainManager*>(view->GetRightManager());
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(view->CurrentTab(), RTab::Ticks) << "the pane's first tab is marked";
  CWnd* values = view->FindTabWindow(RTab::ChartValue);
  ASSERT_NE(values, nullptr);
  EXPECT_FALSE(values->IsWindowVisible()) << "the ticks show no tab window";
  // A null instrument is refused with 0, where a real one gave 1; the manager obtained before
  // stays in use below.
  EXPECT_EQ(view->ShowManagerFor(nullptr, 3), 0);

  // the strip's third place is "值"
  const CRect strip = view->StripRect();
  EXPECT_EQ(strip.Height(), kRightStripHeight);
  const int width = strip.Width() / static_cast<int>(view->StripTabs().size());
  // The strip is shared out evenly among its tabs, so the third place starts at twice the width of
  // one; 2 pixels more puts the point safely inside it.
  EXPECT_EQ(view->TabAt(CPoint(2 * width + 2, 5)), RTab::ChartValue);
  EXPECT_EQ(view->TabAt(CPoint(5, kRightStripHeight + 5)), 0) << "below the strip";
  // SendMessage returns after the click has been handled, so the results can be checked at once
  // without running the queue.
  view->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(2 * width + 2, 5));
  EXPECT_EQ(view->CurrentTab(), RTab::ChartValue);
  EXPECT_EQ(manager->GetDefaultCut()->GetSubPage(), RTab::ChartValue);
  EXPECT_TRUE(values->IsWindowVisible());
  CRect area;
  values->GetWindowRect(&area);
  // The window's rectangle comes in screen coordinates and has to be converted before it can be
  // compared with the strip's height.
  view->ScreenToClient(&area);
  EXPECT_GE(area.top, kRightStripHeight) << "below the strip, under the title and form";
  EXPECT_GT(area.Height(), 0);
  view->OnTabChosen(RTab::Finance);
  EXPECT_FALSE(values->IsWindowVisible());
  EXPECT_TRUE(view->FindTabWindow(RTab::Finance)->IsWindowVisible());
  view->OnTabChosen(RTab::Ticks);
  EXPECT_FALSE(view->FindTabWindow(RTab::Finance)->IsWindowVisible());

  // another instrument of the page goes to the pane
  StockUserInfo silver = Instrument(0x6101, "AG9999");
  // The kind is unchanged, so the existing manager is kept and given the new instrument; the
  // pointer taken earlier is used again to check it.
  view->ShowManagerFor(&silver, 3);
  ASSERT_NE(manager->GetStock(), nullptr);
  EXPECT_EQ(manager->GetStock()->GetCode(), "AG9999");
  // The window is destroyed while the C++ object is still whole, so its own handlers see the
  // closing messages; the object is freed after that.
  made->DestroyWindow();
  made.reset();
  // Undoes the registrations once the view is gone, so later tests do not find the tab windows or
  // the pane factory of this one.
  InstallRightTabWindows({});
  RegisterPaneFactory(PaneClass::RightManager, nullptr);
}

}  // namespace

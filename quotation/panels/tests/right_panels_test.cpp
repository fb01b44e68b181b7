// The small tabs of the right-hand panel: their windows and grids, keys and
// double clicks, the ex-rights rows and the chart-value figures.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "platform/idtable.h"
#include "platform/paths.h"
#include "platform/user_test.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/FinanceData.h"
#include "quotation/grid/RightGrids.h"
#include "quotation/panels/DefFinance.h"
#include "quotation/panels/DefRightPanels.h"
#include "quotation/panels/GridFinance.h"
#include "quotation/views/ViewRight.h"
#include "support.h"

namespace {

// A window that records the keys and double clicks it receives.
class Recorder : public CWnd {
 public:
  struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  // The message is noted before the base class handles it, so seen holds keys and double clicks in
  // arrival order whatever CWnd does with them. Messages of other kinds pass through unrecorded.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KEYDOWN || message == WM_LBUTTONDBLCLK) seen.push_back({message, wParam, lParam});
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<Seen> seen;
};

// A placing tab whose keys go to a page view the test gives.
class KeyedPlacing : public CDefRightPlacing {
 public:
  // Answers null until a test sets view, so one panel can be tried both without and with a page
  // view.
  CWnd* GetKeyPageView() override { return view; }
  CWnd* view = nullptr;
};

// The code field is zeroed first and only the characters are copied, without a terminator, so
// whole-record comparisons of codeInfo see no stray bytes. The length is not checked here: code
// must fit the field.
StockUserInfo RightInstrument(uint16_t type, const char* code, int prevClose = 0) {
  StockUserInfo stock;
  stock.codeInfo.type = static_cast<short>(type);
  std::memset(stock.codeInfo.code, 0, sizeof stock.codeInfo.code);
  std::memcpy(stock.codeInfo.code, code, std::strlen(code));
  stock.prevClose = prevClose;
  return stock;
}

// Copies the text into a std::string, so the result stays valid after the string returned by
// GetItemText is gone.
std::string Cell(CQVGridCtrl* grid, int row, int col) { return grid->GetItemText(row, col).GetString(); }

class RightPanels : public ::testing::Test {
 protected:
  RightPanels() {
    // An empty ex-rights file gives the program its (empty) table.
    std::ofstream(platform::NativePath(GetSettingFilePath("default.PWR")), std::ios::binary) << std::string(16, '\0');
    LoadChuQuanFile("");
    // The previous close of 1000 is what the signs in the chart-value tests refer to: a limit of
    // 1100 lies above it and one of 900 below.
    stock = RightInstrument(0x1101, "600000", 1000);
  }
  // The ex-rights table is reached through free functions and is no member of the fixture, so it
  // has to be emptied here or its events would carry over into the next test.
  ~RightPanels() override { ClearChuQuanTable(true); }
  // Replaces the events of one instrument. The array must exist already; if it doesn't, the
  // assertion leaves only this helper and the calling test runs on.
  void Events(StockUserInfo& of, const std::vector<ChuQuanData>& list) {
    ChuQuanArray* events = FindChuQuanArray(&of.codeInfo);
    ASSERT_NE(events, nullptr);
    // The array holds plain pointers, so the old events are deleted before RemoveAll forgets them.
    // For the same reason each new event is a heap copy: the next call deletes it.
    for (INT_PTR i = 0; i < events->GetSize(); ++i) delete events->Event(i);
    events->RemoveAll();
    for (const ChuQuanData& event : list) events->Add(new ChuQuanData(event));
  }
  // The date is a yyyymmdd number and the shares and dividend are per single share, while the grid
  // prints them per ten: a bonus of 0.3 shows as 10送3 and a dividend of 0.05 as 10派0.5元.
  static ChuQuanData Event(int date, float bonus, float rights, float price, float dividend) {
    ChuQuanData event;
    event.date = date;
    event.bonus = bonus;
    event.rights = rights;
    event.rightsPrice = price;
    event.dividend = dividend;
    return event;
  }

  // Members are built in this order before the constructor body runs, so the folder is there when
  // the body writes default.PWR. They are destroyed in reverse, the host window before the folder.
  PanelsProgramFolder folder;
  HostWindow host;
  StockUserInfo stock;
};

TEST_F(RightPanels, TheTabStripMakesTheChartValueAndPlacingWindowsWithTheirGrids) {
  // The caller owns the panel that MakeRightPanel returns, hence the unique_ptr, although its
  // window is a child of the host.
  std::unique_ptr<CDefRightBase> placing(MakeRightPanel(&host, RightTab::Placing));
  std::unique_ptr<CDefRightBase> values(MakeRightPanel(&host, RightTab::ChartValue));
  ASSERT_NE(dynamic_cast<CDefRightPlacing*>(placing.get()), nullptr);
  ASSERT_NE(dynamic_cast<CDefRightChartValue*>(values.get()), nullptr);
  // An id just past the last tab id, 40035, or a missing host gives null instead of a half-made
  // panel.
  EXPECT_EQ(MakeRightPanel(&host, 40036), nullptr);
  EXPECT_EQ(MakeRightPanel(nullptr, RightTab::Placing), nullptr);
  EXPECT_EQ(placing->GetDlgCtrlID(), RightTab::Placing);

  // each owns its grid from the start, as a child with its own id
  auto* placingGrid = dynamic_cast<CGridRightPlacing*>(placing->GetGrid());
  auto* finance = dynamic_cast<CGridFinance*>(values->GetGrid());
  ASSERT_NE(placingGrid, nullptr);
  ASSERT_NE(finance, nullptr);
  EXPECT_EQ(placingGrid->GetDlgCtrlID(), static_cast<int>(kPlacingGridId));
  EXPECT_EQ(finance->GetDlgCtrlID(), static_cast<int>(kChartValueGridId));
  EXPECT_EQ(std::string(finance->GetHelpID()), "[个股-右小图值]");
  EXPECT_EQ(std::string(placingGrid->GetHelpID()), "[个股-右小图配]");
  EXPECT_EQ(finance->GetColumnCount(), 2);
  EXPECT_EQ(finance->GetFixedRowCount(), 0);
  EXPECT_EQ(placingGrid->GetFixedRowCount(), 1) << "the ex-rights grid has its heading row";
  EXPECT_EQ(std::string(finance->GetTitle()), "财务报表");

  // the grid covers the panel below a 2-pixel band; the panel never erases
  placing->MoveWindow(10, 20, 200, 300);
  // GetWindowRect answers in screen coordinates; converting them to the panel's client area takes
  // the panel's own offset of (10, 20) out, so only the 2-pixel band at the top remains.
  CRect grid;
  placingGrid->GetWindowRect(&grid);
  placing->ScreenToClient(&grid);
  EXPECT_EQ(grid, CRect(0, 2, 200, 300));
  // A nonzero answer tells Windows that the background is dealt with, so it isn't erased before
  // painting.
  EXPECT_EQ(placing->SendMessage(WM_ERASEBKGND, 0, 0), 1);

  // Creation by runtime class makes only the C++ object; no window is attached to it, and deleting
  // it must work in that state.
  std::unique_ptr<CObject> made(RUNTIME_CLASS(CDefRightPlacing)->CreateObject());
  EXPECT_NE(dynamic_cast<CDefRightPlacing*>(made.get()), nullptr) << "creatable by its class name";

  // Releasing is done twice on purpose: the second call finds no grid and has to do nothing.
  placing->ReleaseGrid();
  EXPECT_EQ(placing->GetGrid(), nullptr);
  placing->ReleaseGrid();

  // a panel whose host goes first has let its grid go with it
  auto* inner = new Recorder;
  inner->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &host, 5);
  std::unique_ptr<CDefRightBase> orphan(MakeRightPanel(inner, RightTab::ChartValue));
  ASSERT_NE(orphan->GetGrid(), nullptr);
  // Destroying a window destroys its child windows too, so the panel and its grid lose theirs
  // here. The panel's C++ object lives on in orphan and must have dropped its grid pointer, or
  // deleting it later would touch a dead grid.
  inner->DestroyWindow();
  delete inner;
  EXPECT_EQ(orphan->GetGrid(), nullptr);
  EXPECT_EQ(orphan->GetSafeHwnd(), nullptr);
}

TEST_F(RightPanels, ThePlacingTabShowsEveryEventAndRefillsForTheSameInstrument) {
  std::unique_ptr<CDefRightBase> panel(MakeRightPanel(&host, RightTab::Placing));
  panel->MoveWindow(0, 0, 200, 300);
  CQVGridTable* grid = panel->GetGrid();
  Events(stock, {Event(20080516, 0.3f, 0, 0, 0.05f), Event(20100701, 0, 0.3f, 5.5f, 0)});

  // tab ids outside 40029..40035, or no instrument, change nothing
  panel->OnTabSelected(40036, &stock);
  panel->OnTabSelected(RightTab::Finance, nullptr);
  EXPECT_EQ(panel->GetStock(), nullptr);
  EXPECT_EQ(grid->GetRowCount(), 1);
  // The first valid tab id is accepted although this panel was made for another tab: the range of
  // ids is tested, not equality. One heading and two events make three rows.
  panel->OnTabSelected(RightTab::First, &stock);
  EXPECT_EQ(panel->GetStock(), &stock);
  ASSERT_EQ(grid->GetRowCount(), 3);
  EXPECT_EQ(Cell(grid, 1, 0), "08/05/16 10送3 10派0.5元") << "the first event is a data row";
  EXPECT_EQ(Cell(grid, 2, 0), "10/07/01 10配3 配价5.5元");

  // the same instrument again keeps the pointer and still shows the new events
  Events(stock, {Event(20120101, 0, 0, 0, 0.1f)});
  // Events has just deleted the event objects shown before, so the panel may not skip the refill
  // because the instrument pointer is unchanged. The count falls from three rows to two.
  panel->SetStock(&stock);
  EXPECT_EQ(panel->GetStock(), &stock);
  ASSERT_EQ(grid->GetRowCount(), 2);
  EXPECT_EQ(Cell(grid, 1, 0), "12/01/01 10派1元");

  // painted: the event's row has text, the row below none
  platform::test::Pump();
  CRect eventRow, emptyRow;
  // The row below the last event is the same rectangle moved down by one row height, so both areas
  // have equal size and their pixel counts can be compared.
  grid->GetCellRect(1, 0, &eventRow);
  emptyRow = eventRow;
  emptyRow.OffsetRect(0, eventRow.Height());
  // The background colour is read from the middle of the empty row, so the test depends on no
  // fixed colour.
  const COLORREF back =
      platform::test::WindowPixel(grid->GetSafeHwnd(), emptyRow.CenterPoint().x, emptyRow.CenterPoint().y);
  // Counts the pixels that differ from the background. Two pixels are left out on every side so
  // that lines at the cell's edge don't count as text.
  auto inked = [&](const CRect& rect) {
    int count = 0;
    for (int y = rect.top + 2; y < rect.bottom - 2; ++y)
      for (int x = rect.left + 2; x < rect.right - 2; ++x)
        if (platform::test::WindowPixel(grid->GetSafeHwnd(), x, y) != back) ++count;
    return count;
  };
  EXPECT_GT(inked(eventRow), 20);
  EXPECT_EQ(inked(emptyRow), 0);

  // an instrument without events leaves the heading only
  StockUserInfo other = RightInstrument(0x1101, "600001");
  // Passing an empty list leaves the instrument with an array that holds no events, and the refill
  // must then remove the row of the former instrument.
  Events(other, {});
  panel->SetStock(&other);
  EXPECT_EQ(grid->GetRowCount(), 1);
}

TEST_F(RightPanels, KeysTheGridDoesNotKeepReachThePageViewAndDoubleClicksTheHost) {
  Recorder view;
  view.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &host, 7);
  Recorder parent;
  parent.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 300), &host, 8);
  // The panel is declared after the two recorders and so destroyed before them; the windows it
  // lies in and forwards to outlive it.
  KeyedPlacing panel;
  ASSERT_TRUE(panel.CreatePanel(&parent, RightTab::Placing));
  panel.MoveWindow(10, 20, 200, 100);
  CQVGridTable* grid = panel.GetGrid();
  ASSERT_NE(grid, nullptr);
  const UINT parentMessage = RegisteredMessage(MessageId::ParentMsg);

  // without a page view the grid keeps every key
  TableKeyRecord record{};
  record.kind = WM_KEYDOWN;
  record.key = 'A';
  EXPECT_EQ(panel.SendMessage(parentMessage, reinterpret_cast<WPARAM>(grid), reinterpret_cast<LPARAM>(&record)), 0);
  panel.view = &view;
  // The arrow keys stay with the grid even when a page view is there, since the grid needs them to
  // move its focus.
  for (UINT arrow : {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN}) {
    record.key = arrow;
    EXPECT_EQ(panel.SendMessage(parentMessage, reinterpret_cast<WPARAM>(grid), reinterpret_cast<LPARAM>(&record)), 0)
        << arrow;
  }
  record.key = 'A';
  // With a sender that isn't the panel's grid the key is not passed on, although 'A' would be with
  // the right one.
  EXPECT_EQ(panel.SendMessage(parentMessage, 0, reinterpret_cast<LPARAM>(&record)), 0) << "another sender";
  EXPECT_TRUE(view.seen.empty());

  // a key typed in the grid goes through the panel to the page view
  grid->SendMessage(WM_KEYDOWN, 'A', 0);
  // SendMessage returns only after the message is handled, so the result can be checked at once
  // without pumping messages.
  ASSERT_EQ(view.seen.size(), 1u);
  EXPECT_EQ(view.seen[0].wParam, static_cast<WPARAM>('A'));
  EXPECT_EQ(view.seen[0].lParam, 0);

  // the pad's plus reaches the panel's parent; a double click arrives at the
  // same screen position
  grid->SendMessage(WM_KEYDOWN, VK_ADD, 0);
  // The point (5, 6) is relative to the panel, which lies at (10, 20) in its parent, so the parent
  // has to receive (15, 26).
  panel.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 6));
  // Exactly two messages also shows that the 'A' given to the page view did not reach the parent
  // as well.
  ASSERT_EQ(parent.seen.size(), 2u);
  EXPECT_EQ(parent.seen[0].message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(parent.seen[0].wParam, static_cast<WPARAM>(VK_ADD));
  EXPECT_EQ(parent.seen[1].message, static_cast<UINT>(WM_LBUTTONDBLCLK));
  EXPECT_EQ(parent.seen[1].lParam, MAKELPARAM(15, 26));
}

TEST_F(RightPanels, UpAndDownMoveTheFocusPastTheVisibleRows) {
  std::unique_ptr<CDefRightBase> panel(MakeRightPanel(&host, RightTab::ChartValue));
  auto* grid = dynamic_cast<CGridFinance*>(panel->GetGrid());
  ASSERT_NE(grid, nullptr);
  for (int row = 0; row < 18; ++row) grid->WriteRow(row, "字段", "1");
  // The panel is only five rows high for 18 rows, and the band above the grid takes a little more,
  // so some rows are out of sight and the focus has something to move past.
  panel->MoveWindow(0, 0, 200, 5 * grid->GetDefaultRowHeightValue());
  platform::test::Pump();

  panel->SendMessage(WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(grid->GetFocusCell().row, 0) << "above the first row stays on row 0";
  CellRange visible;
  grid->GetVisibleRange(&visible);
  // The last visible row is noted before the key is sent, because moving the focus beyond it can
  // scroll the grid and change the range.
  const int firstLast = visible.maxRow;
  // The first Down goes straight to the row after the visible ones, not from row 0 to row 1.
  panel->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(grid->GetFocusCell().row, firstLast + 1);
  // Twenty presses are more than the 18 rows can take, so the focus runs into the end and must
  // stop at row 17.
  for (int i = 0; i < 20; ++i) panel->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(grid->GetFocusCell().row, 17) << "the last row keeps the focus";
}

TEST_F(RightPanels, TheRightHandViewHoldsTheTabsThePanelsMake) {
  // The list of tab makers is shared by the program and is read when a view is made, so it must be
  // installed before MakeInPanel. The end of the test empties it again for the tests that follow.
  InstallRightPanelTabs();
  CWnd* made = CViewRight::MakeInPanel(&host, 4097);
  auto* view = dynamic_cast<CViewRight*>(made);
  ASSERT_NE(view, nullptr);
  view->MoveWindow(0, 0, 226, 380);
  // the default tabs the panels make, in the list's order, the first shown
  std::vector<std::string> tabs;
  for (HWND child = ::GetWindow(view->GetSafeHwnd(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    // FromHandlePermanent finds only windows that have a lasting CWnd object and makes no
    // temporary one; child windows without such an object are skipped.
    CWnd* window = CWnd::FromHandlePermanent(child);
    if (!window) continue;
    // Class name, id and visibility go into one string, so a single comparison checks the kind,
    // the order and the shown state of the tabs.
    tabs.push_back(std::string(window->GetRuntimeClass()->m_lpszClassName) + " " +
                   std::to_string(window->GetDlgCtrlID()) + (window->IsWindowVisible() ? " shown" : ""));
  }
  const std::vector<std::string> expected = {"CDefRightChartValue 40034 shown", "CDefRightPlacing 40032",
                                             "CDefFinance 40030"};
  EXPECT_EQ(tabs, expected);
  auto* values = dynamic_cast<CDefRightChartValue*>(view->FindTabWindow(RightTab::ChartValue));
  ASSERT_NE(values, nullptr);
  CRect area;
  values->GetWindowRect(&area);
  view->ScreenToClient(&area);
  EXPECT_EQ(area, CRect(0, kRightStripHeight, 226, 380)) << "below the tab strip";
  // The result is the number of tab windows the view holds afterwards: still the three from
  // before.
  EXPECT_EQ(view->MakeTabWindows({RightTab::ChartValue}), 3) << "a second window for an id is refused";

  // a tab chosen with an instrument shows it
  Events(stock, {Event(20080516, 0.3f, 0, 0, 0.05f)});
  view->SelectTab(RightTab::Placing, &stock);
  auto* placing = dynamic_cast<CDefRightBase*>(view->FindTabWindow(RightTab::Placing));
  ASSERT_NE(placing, nullptr);
  EXPECT_EQ(placing->GetStock(), &stock);
  EXPECT_EQ(Cell(placing->GetGrid(), 1, 0), "08/05/16 10送3 10派0.5元");
  // as the panel that owns it ends it (DockBarHost::DestroyRightView)
  made->DestroyWindow();
  // The window is destroyed first and the object deleted after it; the view does not delete
  // itself, as this order shows.
  delete made;
  InstallRightTabWindows({});
}

// ---- the finance tab

// Writes the finance file of the Setting folder with one record and loads it.
void LoadFinance(const char* code, const std::vector<std::pair<int, float>>& items) {
  // The file is an 8-byte head and one record of 166 bytes. The record has the code at offset 4
  // and its figures from offset 18, which leaves room for 148 / 4 = 37 floats.
  std::string bytes(8 + 166, '\0');
  std::memcpy(&bytes[8 + 4], code, std::strlen(code));
  for (const auto& item : items) {
    // The ids come in two runs: 11151 to 11159 take slots 0 to 8, and 11172 onwards take slots
    // from 9. So 11195 lands in slot 32, and 11199 in slot 36, the last one. Ids between the runs
    // have no slot and must not be passed.
    const int index = item.first <= 11159 ? item.first - 11151 : 9 + item.first - 11172;
    std::memcpy(&bytes[8 + 10 + 8 + 4 * index], &item.second, 4);
  }
  // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
  // before the file is loaded.
  std::ofstream(platform::NativePath(GetSettingFilePath("curfinance.fin")), std::ios::binary) << bytes;
  LoadCurFinanceFile("");
}

TEST(FinanceValues, UnitsAndDecimals) {
  // The unit depends on the id: 11151 counts in 万, so 98760 is 9.876亿 and is cut, not rounded, to
  // 9.87亿. 11172 counts in thousands, so 98765 is 9876.5万. A zero gives an empty text.
  const struct {
    int id;
    double value;
    const char* text;
  } cases[] = {
      {11151, 98760, "9.87亿"}, {11151, 8500, "8500万"},     {11172, 98765, "9876.5万"},
      {11172, 250000, "2.5亿"}, {11195, 0.5, "0.5元"},       {11195, 0.004, "0.004元"},
      {11195, 0, ""},           {11192, -1234, " -123.4万"}, {11199, 12.345, "12.34％"},
      {11180, 1.5, "1.5元"},    {11151, 10000, "1亿"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(std::string(CDefFinance::FormatFinanceValue(c.id, c.value)), c.text) << c.id << " " << c.value;
}

TEST_F(RightPanels, TheFinanceTabShowsTheRecordOfEachInstrument) {
  LoadFinance("600000", {{11151, 98760}, {11157, 8500}, {11195, 0.5f}, {11192, -1234}});
  std::unique_ptr<CDefRightBase> panel(MakeRightPanel(&host, RightTab::Finance));
  auto* finance = dynamic_cast<CDefFinance*>(panel.get());
  ASSERT_NE(finance, nullptr);
  auto* grid = dynamic_cast<CGridFinance*>(panel->GetGrid());
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(std::string(grid->GetHelpID()), "[个股-右小图财]");
  panel->SetStock(&stock);
  // The row count equals the 37 figures of a record, but the rows follow their own order: id 11157
  // is in row 1 and id 11195 in row 33.
  ASSERT_EQ(grid->GetRowCount(), 37);
  EXPECT_EQ(Cell(grid, 0, 0), "总股本");
  EXPECT_EQ(Cell(grid, 0, 1), "9.87亿");
  EXPECT_EQ(Cell(grid, 1, 0), "流通A股");
  EXPECT_EQ(Cell(grid, 1, 1), "8500万");
  EXPECT_EQ(Cell(grid, 14, 0), "总资产");
  EXPECT_EQ(Cell(grid, 22, 0), "每股公积金");
  EXPECT_EQ(Cell(grid, 31, 0), "净利润");
  EXPECT_EQ(Cell(grid, 31, 1), " -123.4万") << "a negative value after a blank";
  EXPECT_EQ(Cell(grid, 33, 1), "0.5元");
  EXPECT_EQ(Cell(grid, 2, 1), "") << "a figure of 0 is empty";

  // an instrument without a record: the same rows, empty values
  StockUserInfo other = RightInstrument(0x1101, "600001");
  panel->SetStock(&other);
  ASSERT_EQ(grid->GetRowCount(), 37);
  EXPECT_EQ(Cell(grid, 0, 1), "");
  EXPECT_EQ(finance->GetFinanceRecord().valid, 0);
  int row = -1;
  // A row number of -1 is refused, and so is a missing grid below; both answer -1.
  EXPECT_EQ(finance->AddFinanceRow(grid, 11151, &row), -1);
  row = 0;
  EXPECT_EQ(finance->AddFinanceRow(nullptr, 11151, &row), -1);
  // The finance table also lives outside the fixture, so the record is dropped here lest another
  // test find it.
  ClearFinanceTable(true);
}

// ---- the chart-value figures

class ChartValues : public RightPanels {
 protected:
  // The base fixture is complete by now, so the host and the instrument can be used. No request
  // goes out yet: a test has to call Ask before answers count.
  ChartValues() {
    panel.reset(MakeRightPanel(&host, RightTab::ChartValue));
    panel->MoveWindow(0, 0, 200, 400);
    grid = dynamic_cast<CGridFinance*>(panel->GetGrid());
    panel->SetStock(&stock);
  }
  // The tab's data query as the view makes it, under the program's next
  // serial; answers the serial (the requests themselves are dropped).
  BYTE Ask() {
    BYTE serial = GetQuoteRequests().AdvanceRequestSerial(1);
    short length = 0;
    // The last field is null, so the tab asks for the instrument it was given through SetStock.
    PanelQuery query{RightTab::ChartValue, 0, &serial, &length, nullptr};
    // The message result is a pointer to a heap vector that now belongs to the sender; the
    // unique_ptr frees it.
    std::unique_ptr<std::vector<RequestPacket>> requests(
        reinterpret_cast<std::vector<RequestPacket>*>(panel->SendMessage(
            RegisteredMessage(MessageId::ParentMsg), RightTab::ChartValue, reinterpret_cast<LPARAM>(&query))));
    EXPECT_TRUE(requests) << "the tab asks";
    return serial;
  }
  // An answer of the serial (the newest request's when none is given).
  std::vector<BYTE> Answer(WORD type, size_t size, void* key, int serial = -1) {
    // Builds the common head of an answer: type at 0, serial at 2, the requester's 4-byte id at 4
    // and the contract at 8. The contract is that of the fixture's stock, whatever the panel
    // shows.
    std::vector<BYTE> answer(size, 0);
    std::memcpy(answer.data(), &type, 2);
    answer[2] = static_cast<BYTE>(serial >= 0 ? serial : grid->GetAskSerial());
    const uint32_t id = platform::IdOf(key);
    std::memcpy(answer.data() + 4, &id, 4);
    std::memcpy(answer.data() + 8, &stock.codeInfo, 8);
    return answer;
  }
  std::vector<BYTE> Statistics(const FinanceStatistics& figures, int serial = -1) {
    std::vector<BYTE> answer = Answer(FinanceAnswer::Statistics, sizeof figures, grid, serial);
    // The first 16 bytes of FinanceStatistics are the answer's head, which Answer has filled, so
    // only what follows is copied from figures.
    std::memcpy(answer.data() + 16, reinterpret_cast<const BYTE*>(&figures) + 16, sizeof figures - 16);
    return answer;
  }
  std::vector<BYTE> Push(uint32_t volume, float amount, int32_t price) {
    // A push is a 20-byte head, a 32-byte block that starts with the contract, and 112 bytes of
    // quote data at offset 52. The serial and requester id stay zero, as a push answers no
    // request.
    std::vector<BYTE> answer(20 + 32 + 112, 0);
    const WORD type = 0x0A01;
    std::memcpy(answer.data(), &type, 2);
    answer[1] = 0x0A;
    const int32_t count = 1;
    std::memcpy(answer.data() + 16, &count, 4);
    std::memcpy(answer.data() + 20, &stock.codeInfo, 8);
    std::memcpy(answer.data() + 52 + 12, &price, 4);
    std::memcpy(answer.data() + 52 + 16, &volume, 4);
    std::memcpy(answer.data() + 52 + 20, &amount, 4);
    return answer;
  }
  void Deliver(const std::vector<BYTE>& answer) { grid->OnCommNotify(4, answer.data(), answer.size()); }

  // The panel is destroyed before the base fixture's members, so before its host window. The grid
  // pointer below it is borrowed from the panel and goes with it.
  std::unique_ptr<CDefRightBase> panel;
  CGridFinance* grid = nullptr;
};

TEST_F(ChartValues, TheQueryOfTab40034GivesThePriceLimitAndStatisticsRequests) {
  const UINT parentMessage = RegisteredMessage(MessageId::ParentMsg);
  BYTE serial = 9;
  short length = 0;
  PanelQuery query{RightTab::ChartValue, 0, &serial, &length, &stock};
  auto* requests = reinterpret_cast<std::vector<RequestPacket>*>(
      panel->SendMessage(parentMessage, RightTab::ChartValue, reinterpret_cast<LPARAM>(&query)));
  ASSERT_NE(requests, nullptr);
  std::unique_ptr<std::vector<RequestPacket>> owned(requests);
  ASSERT_EQ(requests->size(), 2u);
  // The length is that of one packet, not of both: a 20-byte head and the 8-byte contract.
  EXPECT_EQ(length, 28);
  const WORD types[] = {FinanceAnswer::PriceLimits, FinanceAnswer::Statistics};
  for (size_t i = 0; i < 2; ++i) {
    const RequestPacket& packet = (*requests)[i];
    ASSERT_EQ(packet.size(), 28u);
    quotepackets::AskDataHead head;
    std::memcpy(&head, packet.data(), sizeof head);
    EXPECT_EQ(head.type, types[i]);
    EXPECT_EQ(head.index, 9);
    EXPECT_EQ(head.key, platform::IdOf(grid));
    EXPECT_EQ(head.count, 1);
    EXPECT_EQ(head.option, 0);
    EXPECT_EQ(std::memcmp(packet.data() + 8, &stock.codeInfo, 8), 0);
    EXPECT_EQ(std::memcmp(packet.data() + 20, &stock.codeInfo, 8), 0) << "the code again as payload";
  }
  // a query of another tab, or a record of another id, is not this tab's
  query.id = RightTab::Finance;
  // Only the id inside the query differs here while wParam still names this tab, so the panel has
  // to check the query's own id.
  EXPECT_EQ(panel->SendMessage(parentMessage, RightTab::ChartValue, reinterpret_cast<LPARAM>(&query)), 0);
  EXPECT_TRUE(grid->MakeStockRequests(nullptr, 0, nullptr).empty());
}

TEST_F(ChartValues, AnswersFillTheLimitAndStatisticsRows) {
  // Without a request of its own the grid takes no answers, so the right one below would be
  // dropped too.
  Ask();
  // a limit answer of another requester is not this grid's
  std::vector<BYTE> limits = Answer(FinanceAnswer::PriceLimits, 36, panel.get());
  const int32_t up = 1100, down = 900;
  std::memcpy(limits.data() + 28, &up, 4);
  std::memcpy(limits.data() + 32, &down, 4);
  Deliver(limits);
  EXPECT_EQ(grid->GetRowCount(), 0);
  limits = Answer(FinanceAnswer::PriceLimits, 36, grid);
  std::memcpy(limits.data() + 28, &up, 4);
  std::memcpy(limits.data() + 32, &down, 4);
  Deliver(limits);
  ASSERT_EQ(grid->GetRowCount(), 2);
  EXPECT_EQ(Cell(grid, 0, 0), "涨停价");
  EXPECT_EQ(Cell(grid, 1, 0), "跌停价");
  EXPECT_EQ(Cell(grid, 0, 1)[0], '+') << "above the previous close";
  EXPECT_EQ(Cell(grid, 1, 1)[0], '-');

  // statistics without deals, for an instrument with earnings of 0.5 and
  // 500,000 tradable shares
  LoadFinance("600000", {{11195, 0.5f}, {11157, 5000}});
  // With minutes at -1 and no deals the averages must not divide by zero: the per-deal figures
  // show 0, and the per-minute ones the whole total, 250000 shares being 2500手.
  FinanceStatistics figures{};
  figures.minutes = -1;
  figures.totalVolume = 250000;
  figures.totalAmount = 3.5e7f;
  figures.newPrice = 1050;
  figures.average10 = 1000;
  Deliver(Statistics(figures));
  // The two limit rows stay and the statistics add 16 rows below them.
  ASSERT_EQ(grid->GetRowCount(), 18);
  const struct {
    int row;
    const char* label;
    const char* value;
  } quiet[] = {{5, "总金额", "3500.00万"}, {6, "成交笔数", "0笔"},    {7, "每笔均量", "0手"},
               {8, "每笔均额", "0万"},     {9, "分钟均量", "2500手"}, {10, "分钟均额", "3500.00万"},
               {11, "10天均值", "0"},      {17, "一年最低", "0"}};
  for (const auto& row : quiet) {
    EXPECT_EQ(Cell(grid, row.row, 0), row.label) << row.label;
    EXPECT_EQ(Cell(grid, row.row, 1), row.value) << row.label;
  }
  EXPECT_EQ(Cell(grid, 2, 0), "市盈率");
  EXPECT_DOUBLE_EQ(std::atof(Cell(grid, 2, 1).c_str()), 2100) << "1050 / 0.5 in price units";
  EXPECT_EQ(Cell(grid, 3, 0), "换手率");
  EXPECT_EQ(Cell(grid, 3, 1).substr(Cell(grid, 3, 1).size() - 1), "%");
  EXPECT_DOUBLE_EQ(std::atof(Cell(grid, 3, 1).c_str()), 0.5) << "250000 of 500000 shares";
  EXPECT_EQ(Cell(grid, 4, 0), "流通盘");
  // The tradable shares are given in units of 10,000, so 5000 stands for 50,000,000 or 0.5亿;
  // 250000 shares traded are 0.5% of that.
  EXPECT_DOUBLE_EQ(std::atof(Cell(grid, 4, 1).c_str()), 0.5);
  EXPECT_NE(Cell(grid, 4, 1).find("亿"), std::string::npos);

  // with deals; then a push with a smaller total volume changes nothing,
  // a larger one counts a deal
  figures.dealCount = 50;
  figures.minutes = 9;
  // The same request may be answered again. Now 2500手 over 50 deals give 50手 each, 3500万 give
  // 70.00万, and the minutes count from 0, so 9 divides by ten: 250手.
  Deliver(Statistics(figures));
  EXPECT_EQ(Cell(grid, 6, 1), "50笔");
  EXPECT_EQ(Cell(grid, 7, 1), "50手");
  EXPECT_EQ(Cell(grid, 8, 1), "70.00万");
  EXPECT_EQ(Cell(grid, 9, 1), "250手");
  EXPECT_EQ(Cell(grid, 11, 1)[0], '-') << "the 10-day average below the new price";
  Deliver(Push(240000, 3.6e7f, 1060));
  EXPECT_EQ(grid->GetStatistics()->dealCount, 50);
  // The volume grows from 250000 to 260000, so the push is taken: volume, amount and price are
  // replaced and the deal count goes up by one.
  Deliver(Push(260000, 3.6e7f, 1060));
  EXPECT_EQ(grid->GetStatistics()->dealCount, 51);
  EXPECT_EQ(grid->GetStatistics()->totalVolume, 260000u);
  EXPECT_EQ(grid->GetStatistics()->newPrice, 1060);
  EXPECT_EQ(Cell(grid, 6, 1), "51笔");
  EXPECT_EQ(Cell(grid, 5, 1), "3600.00万");

  // a push of another instrument is not this panel's: the panel that shows
  // another one has neither the former figures nor any of its own yet
  StockUserInfo other = RightInstrument(0x1101, "600001");
  panel->SetStock(&other);
  // Push carries the contract of the fixture's stock, 600000, while the panel now shows 600001.
  Deliver(Push(270000, 3.7e7f, 1070));
  EXPECT_EQ(grid->GetStatistics(), nullptr);
  EXPECT_EQ(grid->GetRowCount(), 0);
  ClearFinanceTable(true);
}

// What the tab shows of the answers that come after its instrument changed
// or another request went out: only the answers of its own newest request,
// and nothing of an instrument it no longer shows.
TEST_F(ChartValues, OnlyTheAnswersOfTheNewestRequestForTheShownContractFillTheRows) {
  StockUserInfo other = RightInstrument(0x1101, "600001");
  StockUserInfo again = stock;  // another record of the same contract
  // Each case lists the steps after a clean start, which of its requests is then answered, and the
  // rows expected: 18 when the answer is taken, 0 when it is dropped.
  struct Case {
    const char* what;
    std::vector<std::string> steps;  // ask, switch, again, back, pages (others ask meanwhile)
    int answered;                    // the request answered: 0 none, 1 the first, 2 the second
    int rows;                        // the rows then
  } cases[] = {
      {"the answer of the request", {"ask"}, 1, 18},
      {"other pages asked since", {"ask", "pages"}, 1, 18},
      {"no request made", {}, 0, 0},
      {"an earlier request answered", {"ask", "ask"}, 1, 0},
      {"the newer of two answered", {"ask", "ask"}, 2, 18},
      {"answered after a switch to another contract", {"ask", "switch"}, 1, 0},
      {"the other contract's own request answered", {"ask", "switch", "ask"}, 2, 18},
      {"the first contract's answer once the other asked", {"ask", "switch", "ask"}, 1, 0},
      {"another record of the same contract", {"ask", "again"}, 1, 18},
      {"switched away and back before the answer", {"ask", "switch", "back"}, 1, 0},
  };
  FinanceStatistics figures{};
  figures.dealCount = 5;
  figures.totalVolume = 500;
  figures.newPrice = 1010;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The former case may have left another instrument in the panel, so each one starts by setting
    // the first again.
    panel->SetStock(&stock);
    // the figures of an earlier question are on screen
    Deliver(Statistics(figures, Ask()));
    ASSERT_EQ(grid->GetRowCount(), 18);
    // Switching away and back clears the rows and also ends the request just answered, so a late
    // answer to it cannot fill the rows of the case itself.
    panel->SetStock(&other);
    ASSERT_EQ(grid->GetRowCount(), 0) << "another contract shows none of the former one's figures";
    ASSERT_EQ(grid->GetStatistics(), nullptr);
    panel->SetStock(&stock);

    std::vector<int> asked;
    for (const std::string& step : c.steps) {
      if (step == "ask") asked.push_back(Ask());
      else if (step == "pages") GetQuoteRequests().AdvanceRequestSerial(3);
      else panel->SetStock(step == "switch" ? &other : step == "again" ? &again : &stock);
    }
    // When no request is to be answered, advancing by 0 gives the current serial, which is that of
    // the request made before the switch away and back.
    const int serial = c.answered ? asked[size_t(c.answered - 1)] : GetQuoteRequests().AdvanceRequestSerial(0);
    std::vector<BYTE> limits = Answer(FinanceAnswer::PriceLimits, 36, grid, serial);
    Deliver(limits);
    // Both answers carry the first contract's code even when the other contract asked, and are
    // still taken then: the serial and requester id decide, not the code in the answer.
    Deliver(Statistics(figures, serial));
    EXPECT_EQ(grid->GetRowCount(), c.rows);
    EXPECT_EQ(grid->GetStatistics() != nullptr, c.rows > 0);
    if (c.rows) {
      EXPECT_EQ(Cell(grid, 6, 1), "5笔");
    }
  }
}

TEST_F(ChartValues, AFinanceGridOutsideTheChartValueTabTakesNoAnswers) {
  CGridFinance loose;
  ASSERT_TRUE(loose.Create(CRect(0, 0, 100, 100), &host, 1002, kSmallGridStyle));
  // The answer bears this grid's own id, so the id alone must not be enough for a grid outside the
  // tab to take it.
  std::vector<BYTE> answer = Answer(FinanceAnswer::Statistics, sizeof(FinanceStatistics), &loose);
  loose.OnCommNotify(4, answer.data(), answer.size());
  EXPECT_EQ(loose.GetStatistics(), nullptr);
  EXPECT_EQ(loose.GetRowCount(), 0);
}

}  // namespace

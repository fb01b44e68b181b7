// The composite ranking tables: the one request of the nine blocks, the
// rows a block's part of the answer fills, the value texts per block kind,
// and the focus moving between neighbouring tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/idtable.h"
#include "quotation/controls/dialogs/QVSplitterWnd.h"
#include "quotation/grid/CompositeRanking.h"
#include "quotation/grid/TableHost.h"
#include "support.h"
#include "platform/wingdi_record.h"

namespace {

// A host whose active child frame is a plain window.
class RankingFrameHost : public TableHost {
 public:
  // The object registers itself as the table host for its lifetime. The destructor clears the
  // registration to null and does not put an earlier host back, so two hosts must not overlap.
  RankingFrameHost() { InstallTableHost(this); }
  ~RankingFrameHost() override { InstallTableHost(nullptr); }
  CWnd* GetActiveChildFrame() override { return frame; }
  CWnd* GetCurrentPane(CWnd*) override { return pane; }
  void SetCurrentPane(CWnd*, CWnd* p) override { pane = p; }
  // Null stands for no active child frame. The tests set it partway through to compare both cases
  // with the same tables.
  CWnd* frame = nullptr;
  CWnd* pane = nullptr;
};

// Codes(3) gives AU1000, AU1001 and AU1002. Each has six characters, which is exactly the width of
// the code field in an answer record.
std::vector<std::string> Codes(int count) {
  std::vector<std::string> codes;
  for (int i = 0; i < count; ++i) codes.push_back("AU" + std::to_string(1000 + i));
  return codes;
}

class Ranking : public ::testing::Test {
 protected:
  // The names are pointers into the strings of codes, so codes is filled first and must not change
  // while the market is being built from them.
  Ranking() : codes(Codes(20)) {
    std::vector<const char*> names;
    for (const std::string& code : codes) names.push_back(code.c_str());
    market.reset(new TestMarket(0x6100, names));
    middle.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), &host, 1);
  }
  // The blocks and the row count are globals that outlast a test. This body runs before the
  // members are destroyed, so the owners are cleared while the parent windows still exist, and the
  // next test starts from 9 rows again.
  ~Ranking() override {
    for (CompositeRankingBlock& block : g_CompositeRankingBlocks) block.owner = nullptr;
    g_CompositeRankingRows = 9;
  }
  // The kind is an index into the global block array, and the block is set after the table has its
  // window and its first layout. The default height of 215 is the one that yields 9 rows per
  // block.
  CQelGridTableSpe* Table(int kind, int height = 215) {
    CQelGridTableSpe* table = new CQelGridTableSpe;
    EXPECT_NE(0u, table->Create(CRect(0, 0, 300, height), &middle, 0));
    GridTableInit setup;
    table->InitTable(setup);
    table->SetBlock(&g_CompositeRankingBlocks[kind]);
    return table;
  }
  // Rows per block `rows`, one record per code with the price and value.
  std::string Answer(WORD mask, short rows, const std::vector<int>& values, int price = 598000) {
    // The header is zero but for the block mask at byte 16 and the rows per block at byte 18. The
    // mask is not simply 1 shifted by the kind: kind 7 answers to 0x080, but kind 3 to 0x002.
    std::string answer(kCompositeRankingRecordsOffset, '\0');
    std::memcpy(&answer[16], &mask, 2);
    std::memcpy(&answer[18], &rows, 2);
    // A record takes 16 bytes: type at 0, code at 2, price at 8 and value at 12. Codes are taken
    // from the fixture in order, so at most 20 values can be passed.
    for (size_t i = 0; i < values.size(); ++i) {
      char record[16] = {0};
      const short type = 0x6100;
      std::memcpy(record, &type, 2);
      std::strncpy(record + 2, codes[i].c_str(), 6);
      std::memcpy(record + 8, &price, 4);
      std::memcpy(record + 12, &values[i], 4);
      answer.append(record, 16);
    }
    return answer;
  }
  // This calls the ranking handler directly, so neither the request serial nor the notification
  // path plays a part in these tests.
  void Deliver(CQelGridTableSpe* table, const std::string& answer, int kind) {
    table->OnRankingAnswer(reinterpret_cast<const BYTE*>(answer.data()), answer.size(), kind);
  }
  // The column is looked up through the table's own value column id, so one helper serves the
  // tables of different blocks.
  std::string Value(CQelGridTableSpe* table, int row) {
    return std::string(table->GetItemText(row, table->FindColumnIndex(table->GetValueColumnId())));
  }

  TestLook look;
  HostWindow host;
  CWnd middle;
  std::vector<std::string> codes;
  std::unique_ptr<TestMarket> market;
};

// The packet is 4 bytes of type and serial, 4 of requester id, 8 of code field, a count of 2 and a
// 16-byte body: 4 + 4 + 8 + 4 + 16 = 36. In the body 0x01FF has nine bits set, one per block.
TEST_F(Ranking, OneRequestAsksForAllNineBlocks) {
  CQelGridTableSpe* table = Table(0);
  CRect grid;
  table->GetGridRect(&grid);
  // The expected 9 rows depend on this height: 214.5 / 21 is about 10.2, cut to 10, less one.
  ASSERT_EQ(grid.Height(), 215);
  table->SetSettingCategory(0x1141);
  RequestPacket packet = table->MakeAskData(7, nullptr);
  ASSERT_EQ(packet.size(), 36u);
  // The length is given explicitly because the text holds zero bytes, at which a plain literal
  // would end.
  std::string expected("\x05\x02\x07\x00", 4);
  const uint32_t id = platform::IdOf(table);
  expected.append(reinterpret_cast<const char*>(&id), 4);
  expected += std::string("\x01\x13", 2) + std::string(6, '\0') + std::string("\x02\x00\x00\x00", 4);
  expected += std::string("\x01\x13\x09\x00\xFF\x01", 6) + std::string(10, '\0');
  EXPECT_EQ(std::string(packet.begin(), packet.end()), expected) << "trunc(214.5 / 21) - 1 = 9 rows; 0x40 asks 0x1301";
  EXPECT_EQ(g_CompositeRankingRows, 9);

  // By the same sum a height of 30 gives 1 - 1 = 0 rows, so the fallback applies. Byte 22 is the
  // low byte of the row count, 2 bytes into the body that starts at 20.
  CQelGridTableSpe* small = Table(1, 30);
  packet = small->MakeRankingRequest(7, 0x6100);
  EXPECT_EQ(packet[22], 9) << "fewer than one row asks for 9";
  EXPECT_EQ(packet[8], 0x00);
  EXPECT_EQ(packet[9], 0x61);
  small->SetBlock(nullptr);
  EXPECT_TRUE(small->MakeRankingRequest(7, 0x6100).empty()) << "no block, no request";
}

TEST_F(Ranking, TheAnswerFillsTheSharedRowCountWithValuesByKind) {
  CQelGridTableSpe* ratio = Table(7);
  std::vector<int> values(20, 152);
  // The second record gets the 0, so row 2 shows the empty text between ordinary values.
  values[1] = 0;
  Deliver(ratio, Answer(0x004, 20, values), 7);
  EXPECT_EQ(ratio->GetRowCount(), 1) << "another block's part is ignored";
  Deliver(ratio, Answer(0x080, 20, values), 7);
  EXPECT_EQ(ratio->GetRowCount(), 1 + 9) << "9 rows per block while the answer has 20";
  EXPECT_EQ(Value(ratio, 1), "+1.52");
  EXPECT_EQ(Value(ratio, 2), " －") << "a value of 0 is the empty value";

  CQelGridTableSpe* rise = Table(0);
  // With 3 rows in the answer, fewer than the shared 9, the answer sets the limit: one heading row
  // and three data rows make 4.
  Deliver(rise, Answer(0x001, 3, {152, 275, 310}), 0);
  ASSERT_EQ(rise->GetRowCount(), 4);
  EXPECT_EQ(Value(rise, 1).back(), '%');
  EXPECT_EQ(Value(rise, 1).substr(0, 4), "+1.5");
  // The heading row is not among the stocks returned, so index 2 is the third record, AU1002.
  CArray<StockUserInfo*, StockUserInfo*> rows;
  EXPECT_EQ(rise->GetAllRowStocks(&rows), 3);
  EXPECT_EQ(rows[2]->GetCode(), "AU1002");

  CQelGridTableSpe* amplitude = Table(6);
  Deliver(amplitude, Answer(0x040, 1, {275}), 6);
  EXPECT_EQ(Value(amplitude, 1), "+2.75%");

  CQelGridTableSpe* unknown = Table(8);
  std::string answer = Answer(0x100, 2, {1, 2});
  // The first record gets a code the test market lacks, and the second, 16 bytes further on, a
  // type of 0. Each must be skipped for its own reason.
  answer.replace(kCompositeRankingRecordsOffset + 2, 6, "ZZ0000");
  answer.replace(kCompositeRankingRecordsOffset + 16, 2, std::string(2, '\0'));
  Deliver(unknown, answer, 8);
  EXPECT_EQ(unknown->GetRowCount(), 1) << "unknown codes and zero types add nothing";
  // The cut leaves 4 of the second record's 16 bytes while the header still announces 2 rows, so
  // the walk has to check the bytes and not just the count.
  Deliver(unknown, answer.substr(0, kCompositeRankingRecordsOffset + 20), 8);
  EXPECT_EQ(unknown->GetRowCount(), 1) << "a record cut short is not read";
}

// The texts a cell painting draws.
std::vector<std::string> PaintedTexts(CQelGridTableSpe* table, int row, int col) {
  // The cell is drawn into a recording device context and its DrawText calls are read back, which
  // shows the text as painted; GetItemText would give the stored one.
  CDC dc;
  dc.Attach(PlatformCreateRecordingDC(nullptr));
  CRect rect;
  table->GetCellRect(row, col, &rect);
  table->DrawCell(&dc, row, col, rect, table->GetCell(row, col), 1, 0, nullptr, nullptr, nullptr, nullptr);
  std::vector<std::string> texts;
  for (const GdiRecord& record : PlatformRecordsOf(PlatformTakeRecords(dc.GetSafeHdc()), "DrawText"))
    texts.push_back(record.text);
  ::DeleteDC(dc.Detach());
  return texts;
}

TEST_F(Ranking, TheValueColumnIsPaintedWithoutItsSignButInTheAmountBlock) {
  CQelGridTableSpe* ratio = Table(7);
  CQelGridTableSpe* amount = Table(8);
  Deliver(ratio, Answer(0x080, 1, {152}), 7);
  Deliver(amount, Answer(0x100, 1, {152}), 8);
  // Column attributes that keep the sign: only a column painted with its
  // item keeps it.
  DWORD plain = 0;
  // The original mask pointers are kept because the columns are about to point at a local
  // variable. The tables outlive this body, so the pointers must go back before it ends.
  DWORD* kept[2] = {ratio->GetColumnById(10067)->maskRef, amount->GetColumnById(10067)->maskRef};
  for (CQelGridTableSpe* table : {ratio, amount}) table->GetColumnById(10067)->maskRef = &plain;
  // With the drawing bit off, the ratio table's text can only come from painting that ignores the
  // bit.
  ratio->ClearStyleBits(GridStyle::DrawingOn);
  EXPECT_EQ(PaintedTexts(ratio, 1, 2), std::vector<std::string>{"1.52"}) << "painted whatever the drawing bit";
  EXPECT_EQ(PaintedTexts(amount, 1, 2), std::vector<std::string>{"+1.52"});
  ratio->GetColumnById(10067)->maskRef = kept[0];
  amount->GetColumnById(10067)->maskRef = kept[1];
}

// MoveFocusTo is called on the table that is to receive the focus and is given the table that
// holds it and the key. It returns 1 when the focus moved and 0 when nothing changed.
TEST_F(Ranking, TheFocusMovesToTheNeighbourOnlyFromItsEdgeRow) {
  RankingFrameHost frames;
  CQelGridTableSpe* upper = Table(0);
  CQelGridTableSpe* lower = Table(3);
  Deliver(upper, Answer(0x001, 3, {1, 2, 3}), 0);
  Deliver(lower, Answer(0x002, 3, {1, 2, 3}), 3);
  // Row 1 is already the edge row for VK_UP, so the missing frame is the one thing that can refuse
  // the first move.
  lower->SetFocusCell(1, 1);
  EXPECT_EQ(upper->MoveFocusTo(lower, VK_UP), 0) << "without an active child frame";
  frames.frame = &host;
  lower->SetFocusCell(2, 1);
  EXPECT_EQ(upper->MoveFocusTo(lower, VK_UP), 0) << "not from its first row";
  EXPECT_EQ(lower->GetFocusCell().row, 2);
  lower->SetFocusCell(1, 1);
  EXPECT_EQ(upper->MoveFocusTo(lower, VK_UP), 1);
  EXPECT_EQ(upper->GetFocusCell().row, 3) << "up from the first row lands on the last";
  EXPECT_EQ(upper->GetFocusCell().col, 1);
  EXPECT_EQ(lower->GetFocusCell().row, -1);
  EXPECT_EQ(lower->MoveFocusTo(upper, VK_DOWN), 1);
  EXPECT_EQ(lower->GetFocusCell().row, 1) << "down from the last row lands on the first";
  EXPECT_EQ(lower->MoveFocusTo(lower, 0), 0);
  EXPECT_EQ(lower->MoveFocusTo(upper, 0), 0) << "the other table has no focus";
}

// The board's tables stand in a splitter, one column of two here: the
// arrows a table does not keep reach the splitter as the program's key
// record, which moves the focus row to the table below or above only from
// the last or first row; inside a table they move its row as ever.
TEST_F(Ranking, UpAndDownCrossTheBoardsSplitterOnlyFromAnEdgeRow) {
  RankingFrameHost frames;
  frames.frame = &host;
  CQVSplitterWnd board;
  ASSERT_TRUE(board.CreateStatic(&middle, 2, 1));
  board.SetBarStyle(splitter::PageGrid);
  CQelGridTableSpe* tables[2] = {};
  for (int row = 0; row < 2; ++row) {
    tables[row] = new CQelGridTableSpe;
    // Each table is created under the id of its splitter position, since a static splitter finds
    // its panes by that id.
    ASSERT_NE(0u, tables[row]->Create(CRect(0, 0, 300, 215), &board, board.IdFromRowCol(row, 0)));
    GridTableInit setup;
    tables[row]->InitTable(setup);
    tables[row]->SetBlock(&g_CompositeRankingBlocks[row * 3]);
    board.SetRowInfo(row, 215, 10);
  }
  board.MoveWindow(0, 0, 300, 440);
  CQelGridTableSpe *upper = tables[0], *lower = tables[1];
  Deliver(upper, Answer(0x001, 3, {1, 2, 3}), 0);
  Deliver(lower, Answer(0x002, 3, {1, 2, 3}), 3);
  // The key goes straight to the table's window procedure, so no message loop is needed and the
  // effect can be checked on return.
  auto press = [](CQelGridTableSpe* table, UINT key) { table->SendMessage(WM_KEYDOWN, key, 1); };

  upper->SetFocusCell(2, 1);
  press(upper, VK_DOWN);
  EXPECT_EQ(upper->GetFocusCell().row, 3) << "down inside the table";
  EXPECT_EQ(lower->GetFocusCell().row, -1);
  EXPECT_EQ(frames.pane, nullptr);

  press(upper, VK_DOWN);
  EXPECT_EQ(upper->GetFocusCell().row, -1) << "down at the last row leaves the table";
  EXPECT_EQ(lower->GetFocusCell().row, 1) << "for the first row of the table below";
  EXPECT_EQ(lower->GetFocusCell().col, 1);
  EXPECT_EQ(frames.pane, lower) << "which becomes the current pane";
  EXPECT_EQ(CWnd::GetFocus(), lower);

  press(lower, VK_DOWN);
  EXPECT_EQ(lower->GetFocusCell().row, 2) << "down inside the table below";
  // The first press goes from row 2 to row 1 inside the table; the second starts at the edge row
  // and crosses over.
  press(lower, VK_UP);
  press(lower, VK_UP);
  EXPECT_EQ(lower->GetFocusCell().row, -1) << "up at the first row leaves the table";
  EXPECT_EQ(upper->GetFocusCell().row, 3) << "for the last row of the table above";
  EXPECT_EQ(frames.pane, upper);
}

TEST_F(Ranking, AClickMakesTheTableTheCurrentPaneAndTakesTheFocusRowOver) {
  RankingFrameHost frames;
  CQelGridTableSpe* upper = Table(0);
  CQelGridTableSpe* lower = Table(3);
  Deliver(upper, Answer(0x001, 5, {1, 2, 3, 4, 5}), 0);
  Deliver(lower, Answer(0x002, 3, {1, 2, 3}), 3);
  // The ASSERT inside the lambda leaves just the lambda when it fails, and the test goes on with
  // its next line.
  auto click = [](CQelGridTableSpe* table, int row, int col) {
    CRect cell;
    ASSERT_TRUE(table->GetCellRect(row, col, &cell));
    const CPoint at = cell.CenterPoint();
    table->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    table->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  };

  click(upper, 2, 1);
  EXPECT_EQ(frames.pane, nullptr) << "without an active child frame no pane is set";
  EXPECT_EQ(upper->GetFocusCell().row, 2);

  frames.frame = &host;
  // Row 5 is chosen because the lower table has three data rows; taking the focus over from here
  // forces the cut to 3.
  click(upper, 5, 1);
  EXPECT_EQ(frames.pane, upper);
  EXPECT_EQ(upper->GetFocusCell().row, 5) << "the current pane itself keeps the clicked row";

  click(lower, 1, 2);
  EXPECT_EQ(frames.pane, lower);
  EXPECT_EQ(upper->GetFocusCell().row, -1) << "the previous pane loses its focus";
  EXPECT_EQ(lower->GetFocusCell().row, 3) << "the old row, cut to the last data row";
  EXPECT_EQ(lower->GetFocusCell().col, 1) << "and the old column";

  // This pane is an ordinary window, so there is no focus row to take over: the upper table keeps
  // the clicked row 4 and the lower one its row 3.
  CWnd plain;
  plain.Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), &host, 2);
  frames.pane = &plain;
  click(upper, 4, 2);
  EXPECT_EQ(frames.pane, upper) << "a pane that is no quote table hands nothing over";
  EXPECT_EQ(upper->GetFocusCell().row, 4);
  EXPECT_EQ(lower->GetFocusCell().row, 3);
}

TEST_F(Ranking, ARowCutByAtMostFourPixelsStillCountsAsVisible) {
  struct Case {
    int cut;  // pixels of the last row outside the table
    bool lastVisible;
  } cases[] = {{0, true}, {4, true}, {5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cut);
    CQelGridTableSpe* table = Table(7, 400);
    Deliver(table, Answer(0x080, 20, std::vector<int>(20, 152)), 7);
    // More rows than fit are needed, so that the window height and not the end of the data sets
    // the last visible row.
    ASSERT_GT(table->GetRowCount(), 5);
    const int fixed = table->GetFixedRowHeight();
    const int h = table->GetRowHeight(table->GetFixedRowCount());
    ASSERT_GT(h, 0);
    // Room for three whole rows below the headings, the third cut by `cut`.
    table->MoveWindow(0, 0, 300, fixed + 3 * h - c.cut);
    // The range may leave a cut row out, but the area still reaches the window's edge. With a cut
    // of 5 the last row is first + 1, while the bottom stays at fixed + 3 * h - 5.
    CellRange range;
    CRect area;
    table->GetVisibleRange(&range, &area);
    const int first = table->GetTopLeftCell().row;
    EXPECT_EQ(first + (c.lastVisible ? 2 : 1), range.maxRow);
    EXPECT_EQ(fixed + 3 * h - c.cut, area.bottom);
    table->DestroyWindow();
  }
}

TEST_F(Ranking, ItsChildFrameIsTheRankingPagesFrame) {
  // The local host hides the fixture's window of the same name. Its frame is never created as a
  // window, because the test compares just the pointer and the recorded arguments.
  struct PageHost : TableHost {
    PageHost() { InstallTableHost(this); }
    ~PageHost() override { InstallTableHost(nullptr); }
    CWnd* OpenSystemPage(int id, int options) override {
      asked.push_back({id, options});
      return &frame;
    }
    CWnd frame;
    std::vector<std::pair<int, int>> asked;
  } host;
  CQelGridTableSpe* table = Table(0);
  EXPECT_EQ(&host.frame, table->GetChildFrame());
  EXPECT_EQ((std::vector<std::pair<int, int>>{{29867, 0}}), host.asked);
}

}  // namespace

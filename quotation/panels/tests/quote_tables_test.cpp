// The text tables of the right-hand quote panels and the price ladder:
// layout, keys, drawing of the colour marks, the price pick, and what each
// table makes of the answers and pushes of its instrument.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <memory>

#include "platform/wingdi_record.h"
#include "quotation/chart/ChartHelpers.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/panels/IndexForm.h"
#include "quotation/panels/PriceLadder.h"
#include "quotation/panels/QuoteForm.h"
#include "quotation/panels/QuoteTables.h"
#include "quotation/panels/StockTitle.h"
#include "quotation/panels/TickTable.h"
#include "quote_tables_support.h"

namespace {

using namespace tabletests;

// A recording DC with a bitmap behind it.
class RecordingDC {
 public:
  // Selecting the bitmap and any other set-up leave records of their own, so they are taken and
  // dropped at the end of the constructor; the first Texts() then holds just what the test drew.
  RecordingDC() {
    dc.Attach(PlatformCreateRecordingDC(nullptr));
    bitmap_ = PlatformCreateBitmap32(400, 600, nullptr);
    old_ = SelectObject(dc.m_hDC, bitmap_);
    PlatformTakeRecords(dc.m_hDC);
  }
  // The order matters: GDI will not delete a bitmap that is still selected into a DC, so the old
  // one goes back first. Detach hands the handle over to DeleteDC, so that the CDC member's own
  // destructor finds nothing left to delete.
  ~RecordingDC() {
    SelectObject(dc.m_hDC, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc.Detach());
  }
  // Takes the records rather than peeking at them, as the constructor does to empty the list, so a
  // test that draws twice reads the second drawing by itself.
  std::vector<GdiRecord> Texts() { return PlatformRecordsOf(PlatformTakeRecords(dc.m_hDC), "DrawText"); }
  CDC dc;

 private:
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// Reads the colour from the program's settings instead of writing an RGB value into the tests, so
// the expectations follow the configured scheme. The id must exist there, as the result is used
// without a null check.
COLORREF ItemColour(int id) { return GetPublicData()->FindColorProperty(id)->GetColor(); }

// A table of one column and 22 labelled rows in two groups of 11.
class TwoGroupTable : public CDrawRTable {
 public:
  // 22 row lines over 2 groups give 11 rows to a group, and rows are numbered down the first group
  // (0 to 10) and on into the second (11 to 21). filledRows_ is set by hand because no answer
  // fills this table, and the arrow keys measure their limits against it.
  explicit TwoGroupTable(CQVView* view) : CDrawRTable(RECT{0, 0, 300, 400}) {
    AddStyle(TableStyle::LabelColumn);
    CGridLineArray columns, rows;
    columns.Add(MakeLine("", LineFlag::FlexibleValue, LineAlign::Centre));
    for (int i = 0; i < 22; ++i) rows.Add(MakeLine("行", LineFlag::PlainValue));
    TableDefinition definition;
    definition.styleBits = 0;
    definition.groups = 2;
    definition.font = TableFontItem(TableFont::Fixed);
    definition.columnLines = &columns;
    definition.rowLines = &rows;
    definition.view = view;
    DefineTable(definition);
    filledRows_ = 22;
  }
  void SetAnchor(int row) { anchorRow_ = row; }
  int Anchor() const { return anchorRow_; }
};

// A one-row table of the given column lines; cells given row by row.
class LineTable : public CDrawRTable {
 public:
  // The column count follows from the lines given, while a single row line is defined. The number
  // of filled rows is the caller's claim alone: cells a test does not set stay empty but still
  // count as filled rows when the table is drawn.
  LineTable(CQVView* view, const std::vector<GridLineInfo>& lines, int rows) : CDrawRTable(RECT{0, 0, 360, 200}) {
    CGridLineArray columns, rowLines;
    for (const GridLineInfo& line : lines) columns.Add(line);
    rowLines.Add(MakeLine("", 0));
    TableDefinition definition;
    definition.columns = static_cast<int>(lines.size());
    definition.font = TableFontItem(TableFont::Fixed);
    definition.columnLines = &columns;
    definition.rowLines = &rowLines;
    definition.view = view;
    DefineTable(definition);
    filledRows_ = rows;
  }
};

TEST(QuoteTableBase, AOneRowTableGrowsItsCellsAsItsRectangleGrows) {
  FramedView framed;
  CDrawRStockTick tick(RECT{0, 0, 200, 0});
  tick.DefineTick(&framed.view, TickLayout::Spot);
  EXPECT_EQ(tick.DefineTick(&framed.view, TickLayout::Spot), 0) << "the same layout again";
  // The row height depends on the font, so the rectangles below are built from the measured height
  // and not from fixed pixels.
  const int rowHeight = tick.RowLines().GetAt(0)->size;
  ASSERT_GT(rowHeight, 0);
  EXPECT_EQ(tick.GetRowsPerGroup(), 1);
  EXPECT_EQ(tick.CellCount(), 3);
  // a rectangle that fits ten rows under the header
  const int header = tick.GetHeaderHeight() + 1;
  // The rectangle is 10 pixels short of ten full rows and must still give 10. With rows of 16
  // pixels, say, 150 pixels are left under the header, which is 9 rows and a part: the row that is
  // cut short counts.
  tick.SetRect(RECT{0, 0, 200, header + 10 * rowHeight - 10}, &framed.view);
  EXPECT_EQ(tick.GetRowsPerGroup(), 10);
  EXPECT_EQ(tick.CellCount(), 3 * 10);
  // smaller again: fewer rows shown, the cells stay
  tick.SetRect(RECT{0, 0, 200, header + 4 * rowHeight - 10}, &framed.view);
  // The same 10 pixels short of four rows. The shown rows and the stored cells are separate
  // counts: shrinking lowers the first and leaves the 30 cells, so their texts are still there
  // when the table grows again.
  EXPECT_EQ(tick.GetRowsPerGroup(), 4);
  EXPECT_EQ(tick.CellCount(), 3 * 10);
}

// Right adds the 11 rows of a group to the anchor, so 3 becomes 14 in the same line of the second
// group. Left is not its mirror image: from the first group it is refused instead of wrapping
// round. A return of 1 means that the key was used, 0 that the table leaves it alone.
TEST(QuoteTableBase, TheArrowsMoveThroughTwoGroupsAndWrap) {
  FramedView framed;
  TwoGroupTable table(&framed.view);
  ASSERT_EQ(table.GetRowsPerGroup(), 11);
  table.SetAnchor(3);
  EXPECT_EQ(table.OnKey(VK_RIGHT, 1, 0, &framed.view), 1);
  EXPECT_EQ(table.Anchor(), 14);
  EXPECT_EQ(table.OnKey(VK_RIGHT, 1, 0, &framed.view), 1);
  EXPECT_EQ(table.Anchor(), 3) << "25 is beyond the 22 filled rows: 25 mod 11";
  EXPECT_EQ(table.OnKey(VK_LEFT, 1, 0, &framed.view), 0) << "no row above the first group";
  EXPECT_EQ(table.OnKey(VK_DOWN, 1, 0, &framed.view), 0) << "every filled row is in sight";
  EXPECT_EQ(table.OnKey(VK_UP, 1, 0, &framed.view), 1);
  EXPECT_EQ(table.Anchor(), 2);
  EXPECT_EQ(table.OnKey('A', 1, 0, &framed.view), 0);
}

// The first character of a cell's text is a colour mark: plus for up, minus for down, a blank for
// neither. What is drawn of it depends on the flags of the column's line, so the same text "-1.25"
// is given to a plain and to a signed column to show the difference.
TEST(QuoteTableBase, MarksColourTheValuesAndOnlyValueLinesAreDrawn) {
  FramedView framed;
  const GridLineInfo plain = MakeLine("甲", LineFlag::PlainValue);
  const GridLineInfo signedLine = MakeLine("乙", LineFlag::SignedValue);
  // This line has a share of the width but neither value flag, so the text put into its column
  // must never reach the DC.
  const GridLineInfo label = MakeLine("丙", LineFlag::EqualShare);
  LineTable table(&framed.view, {plain, signedLine, label, plain, signedLine}, 2);
  table.SetCellText(0, 0, "-1.25", nullptr);
  table.SetCellText(1, 0, "-1.25", nullptr);
  table.SetCellText(2, 0, "+7.77", nullptr);
  table.SetCellText(3, 0, "", nullptr);  // the fourth cell of the table, under a plain line
  table.SetCellText(4, 0, "", nullptr);  // the fifth, under a signed line
  table.SetCellText(0, 1, "+1.25", nullptr);
  table.SetCellText(1, 1, "+1.25", nullptr);
  RecordingDC recording;
  RECT all{0, 0, 400, 600};
  table.Draw(&recording.dc, all);
  std::vector<std::pair<std::string, COLORREF>> drawn;
  // The three column titles are drawn with DrawText too; they are left out here so that the list
  // holds cell texts alone, in drawing order.
  for (const GdiRecord& record : recording.Texts())
    if (record.text != "甲" && record.text != "乙" && record.text != "丙")
      drawn.emplace_back(record.text, record.textColor);
  const COLORREF up = ItemColour(TableColour::Up), down = ItemColour(TableColour::Down);
  // The cells come row by row and the third column adds no entry, so entries 0 to 3 are columns 0,
  // 1, 3 and 4 of the first row, and entries 4 and 5 are columns 0 and 1 of the second. Just these
  // six are compared below.
  const std::vector<std::pair<std::string, COLORREF>> expected = {
      {"1.25", down}, {"-1.25", down}, {"－", ItemColour(TableColour::Level)}, {"0", ItemColour(TableColour::Level)},
      {"1.25", up},   {"1.25", up},    {"－", ItemColour(TableColour::Level)}, {"0", ItemColour(TableColour::Level)}};
  // the second row's empty cells are drawn as well (3 to 4 are only the first row's)
  ASSERT_GE(drawn.size(), 6u);
  EXPECT_EQ(drawn[0], expected[0]);
  EXPECT_EQ(drawn[1], expected[1]) << "a signed line keeps its minus";
  EXPECT_EQ(drawn[2], expected[2]) << "cell 3 under a plain line: the full-width minus alone";
  EXPECT_EQ(drawn[3], expected[3]) << "cell 4 under a signed line: 0";
  EXPECT_EQ(drawn[4], expected[4]);
  EXPECT_EQ(drawn[5], expected[5]) << "a signed line drops a plus";
  // "+7.77" would appear without its plus if it were drawn at all, so that is the text to look
  // for.
  for (const auto& text : drawn) EXPECT_NE(text.first, "7.77") << "a line without the value flag is not drawn";
}

TEST(QuoteTableBase, AGlyphLineKeepsTenPixelsAtTheRightOfItsText) {
  FramedView framed;
  LineTable table(&framed.view, {MakeLine("甲", LineFlag::PlainValue), MakeLine("乙", 0x1A00)}, 1);
  table.SetCellText(0, 0, " 1", nullptr);
  table.SetCellText(1, 0, "+2", nullptr);
  RECT plain{}, glyph{};
  table.GetCellRect(0, 0, plain);
  table.GetCellRect(1, 0, glyph);
  // GetTextRect narrows the rectangle passed to it in place, so the full cells are copied first to
  // have something to compare with.
  const RECT glyphCell = glyph, plainCell = plain;
  // Texts are measured with the font selected into the DC, so it has to be the table's own font.
  TableDC dc(&framed.view, table.GetTableFont());
  table.GetTextRect(plain, 0, dc.get());
  table.GetTextRect(glyph, 1, dc.get());
  EXPECT_EQ(plain.right, plainCell.right);
  EXPECT_EQ(glyph.right, glyphCell.right - 10);
}

TEST(QuoteTableBase, ADoubleClickOnAValuePicksItsPrice) {
  FramedView framed;
  LineTable table(&framed.view, {MakeLine("甲", LineFlag::PlainValue)}, 1);
  StockUserInfo stock;
  stock.codeInfo = Code(0x1101, "600000");
  table.SetStocks(&stock, 1, &framed.view);
  // The cell must belong to a filled row before a click on it can count as a click on a value.
  table.SetFilledRows(1);
  table.SetCellText(0, 0, "+3.456", nullptr);
  RECT cell{};
  ASSERT_TRUE(table.GetCellRect(0, 0, cell));
  TableDC dc(&framed.view, table.GetTableFont());
  // Narrows the cell to the text itself, so the point computed from its middle surely lies on the
  // drawn value and not on the blank part of the cell.
  table.GetTextRect(cell, 0, dc.get());
  const int x = (cell.left + cell.right) / 2, y = (cell.top + cell.bottom) / 2;
  // A pick does two things: it leaves a record in the frame and sends the frame a command. The
  // test reads both, and later uses the number of commands to show that the refused clicks sent
  // nothing.
  EXPECT_EQ(table.OnLButtonDblClk(1, x, y, &framed.view), 1);
  ASSERT_EQ(framed.frame.commands.size(), 1u);
  EXPECT_EQ(framed.frame.commands[0].first, 3344);
  TablePickRecord pick{};
  // The frame keeps the pick as raw bytes; copying them into a record avoids reading them through
  // a pointer of another type.
  memcpy(&pick, framed.frame.pick, sizeof pick);
  EXPECT_EQ(pick.kind, 5);
  // The price is parsed back from the cell's text: "+3.456" loses its colour mark and becomes
  // 3.456. A change in how cells are written therefore changes what a double click picks.
  EXPECT_FLOAT_EQ(pick.price, 3.456f);
  EXPECT_EQ(memcmp(pick.stock, &stock.codeInfo, 8), 0);
  // outside the value, and in history-day mode, nothing
  EXPECT_EQ(table.OnLButtonDblClk(1, cell.right + 50, 500, &framed.view), 0);
  // The same point that was accepted above is refused once the style is set, so the style alone
  // makes the difference.
  table.AddStyle(TableStyle::HistoryDay);
  EXPECT_EQ(table.OnLButtonDblClk(1, x, y, &framed.view), 0);
  EXPECT_EQ(framed.frame.commands.size(), 1u);
}

// The request is a head of 20 bytes followed by 8 bytes for each instrument asked for, hence 20 +
// 8 = 28 here. The head has the message type in bytes 0 and 1, low byte first (01 02 is 0x0201),
// the serial in byte 2, the table's key at 4 and the code at 8.
TEST(QuoteTableBase, TheRealTimeRequestCarriesTheTablesKeyAndCode) {
  FramedView framed;
  std::unique_ptr<CQVDrawObj> form(MakeQuoteTable(QuoteTableKind::StockForm, 1, &framed.view, nullptr));
  // Starts at a value no request can have, so that the 28 checked below must have been written by
  // the call.
  int16_t length = -1;
  EXPECT_EQ(form->MakeAskData(nullptr, 7, 0, &length, 0, 0, 0), nullptr) << "no request without an instrument";
  StockUserInfo stock;
  stock.codeInfo = Code(0x1101, "600000");
  form->SetStock(&stock);
  StockUserInfo* out = nullptr;
  // The caller owns the returned buffer and frees it with delete[], so whatever builds a request
  // must allocate it as an array of bytes.
  std::unique_ptr<uint8_t[]> request(static_cast<uint8_t*>(form->MakeAskData(&out, 7, 0, &length, 0, 0, 0)));
  ASSERT_TRUE(request);
  EXPECT_EQ(length, 28);
  // The pointer handed out is the form's own instrument, not the local one it was set from.
  EXPECT_EQ(out, form->GetStock());
  const uint8_t head[4] = {0x01, 0x02, 7, 0};
  EXPECT_EQ(memcmp(request.get(), head, 4), 0);
  uint32_t key = 0;
  memcpy(&key, request.get() + 4, 4);
  // The key ties an answer to the table that asked. An answer carrying it can be recognised even
  // after the program's serial has moved on, as the last ladder test shows.
  EXPECT_EQ(key, form->GetRequestKey());
  EXPECT_EQ(memcmp(request.get() + 8, &stock.codeInfo, 8), 0);
  EXPECT_EQ(request[16], 1);
  EXPECT_EQ(memcmp(request.get() + 20, &stock.codeInfo, 8), 0);
  // A layout number outside the known range gives a null pointer rather than some default table,
  // so callers that pass a number through have to check.
  EXPECT_EQ(MakeQuoteTable(QuoteTableKind::StockForm, 4, &framed.view, nullptr), nullptr);
  EXPECT_EQ(MakeQuoteTable(QuoteTableKind::Tick, 6, &framed.view, nullptr), nullptr);
}

// ---- the quote form

struct StockFormFixture : ::testing::Test {
  // The market must be a member declared ahead of this body's work: its constructor registers the
  // code with a price unit of 100, and only then does the lookup find the instrument. With that
  // unit the previous close of 1000 means 10.00, the reference for the colour marks and changes
  // below.
  StockFormFixture() : market(0x1101, {"600000"}, 100) {
    stock = GetStockByCodeInfo(&code, 0);
    stock->prevClose = 1000;
  }
  // The cast is unchecked, so this helper is good for the stock form kinds alone. The returned
  // pointer owns the form, while the instrument stays with the market.
  std::unique_ptr<CDrawRStockForm> MakeForm(int kind) {
    std::unique_ptr<CDrawRStockForm> form(static_cast<CDrawRStockForm*>(
        MakeQuoteTable(QuoteTableKind::StockForm, kind, &framed.view, stock, RECT{0, 0, 240, 400})));
    return form;
  }
  // A stock record: bids and asks of the given volumes, the last price.
  static std::vector<uint8_t> Record(int32_t last, const std::vector<uint32_t>& bids, const std::vector<uint32_t>& asks,
                                     int16_t lot = 0) {
    // Starts from zeros, so any field a test does not set reads as 0.
    std::vector<uint8_t> record(112, 0);
    Put(record, StockRecord::Open, int32_t(990));
    Put(record, StockRecord::High, int32_t(1050));
    Put(record, StockRecord::Low, int32_t(980));
    Put(record, StockRecord::Last, last);
    Put(record, StockRecord::Volume, uint32_t(123400));
    // Each depth level takes 8 bytes, the price and then the volume 4 bytes on. Bids run down from
    // 999 to 995 and asks up from 1001 to 1005, on either side of the previous close of 1000.
    // Volumes beyond the given list are 0, which the form shows as no value, while their prices
    // are still there.
    for (size_t i = 0; i < 5; ++i) {
      Put(record, StockRecord::Bid1 + 8 * i, int32_t(1000 - 1 - static_cast<int>(i)));
      Put(record, StockRecord::Bid1 + 8 * i + 4, i < bids.size() ? bids[i] : 0u);
      Put(record, StockRecord::Ask1 + 8 * i, int32_t(1000 + 1 + static_cast<int>(i)));
      Put(record, StockRecord::Ask1 + 8 * i + 4, i < asks.size() ? asks[i] : 0u);
    }
    Put(record, StockRecord::LotParameter, lot);
    return record;
  }
  FramedView framed;
  SessionMarket market;
  CodeInfo code = Code(0x1101, "600000");
  StockUserInfo* stock = nullptr;
};

// The form has two groups of 17 rows and its cells are addressed by one running index: 0 to 16 is
// the first group and 17 to 33 the second. So cell 17 stands beside cell 0, and a level's price in
// cell 1 has its volume in cell 18.
TEST_F(StockFormFixture, TheFormFillsItsCellsFromTheRealTimeAnswer) {
  auto form = MakeForm(QuoteFormKind::Stocks);
  ASSERT_EQ(form->GetRowsPerGroup(), 17);
  ASSERT_EQ(form->GetFilledRows(), 34);
  std::vector<uint8_t> extra(24, 0);
  Put(extra, ExtraBlock::Outer, uint32_t(23456));
  Put(extra, ExtraBlock::Inner, uint32_t(10000));
  Notified answer(RealTime(0x0201, code, {Entry(code, extra, Record(1010, {100, 100, 100}, {60, 40}, 1))}));
  form->OnAnswerData(answer.get(), &framed.view);
  auto cell = [&](int index) { return std::string(form->CellText(0, index)); };
  // Bids total 300 and asks 100, so the ratio is (300 - 100) / (300 + 100) = 50%.
  EXPECT_EQ(cell(0), "+50.00%") << "委比";
  EXPECT_EQ(cell(17), "+2") << "委差: 200 shares are 2 lots";
  EXPECT_EQ(cell(18), std::string(GetEmptyValueText())) << "卖⑤: none";
  EXPECT_EQ(cell(23), "+1") << "买①: 100 shares";
  // 1010 with a unit of 100 is 10.10. Against the previous close it is 10 more, which gives 0.10
  // in the next cell and 10 / 1000 = 1% in the one after.
  EXPECT_EQ(cell(11), "+10.10") << "成交";
  EXPECT_EQ(cell(12), "+0.10") << "涨跌";
  EXPECT_EQ(cell(13), "+1.00%") << "幅度";
  // From just above 10000 the number is scaled to 万 with two decimals: 23456 becomes 2.35. The
  // leading blank is the mark for a text without up or down colour.
  EXPECT_EQ(cell(16), " 2.35万") << "外盘 with lot size 1";
  EXPECT_EQ(cell(33), " 10000") << "内盘: 10000 is shown whole";
  EXPECT_EQ(cell(1), "+10.05") << "卖⑤";
  // The minus is no negative price. It marks 9.99 as below the previous close of 10.00, just as
  // the plus before 10.05 marks that price as above it.
  EXPECT_EQ(cell(6), "-9.99") << "买①";
  EXPECT_EQ(cell(29), "-9.90") << "开盘";

  // a last price of 0 leaves 成交, 涨跌 and 幅度 without a value
  Notified zero(RealTime(0x0201, code, {Entry(code, extra, Record(0, {100}, {100}, 1))}));
  // Besides the zero price this answer has 100 on each side, so the ratio's numerator is 0 and
  // that cell loses the +50.00% of the first answer too. Cells without a value are overwritten,
  // not left standing.
  form->OnAnswerData(zero.get(), &framed.view);
  EXPECT_EQ(form->CellText(0, 11), GetEmptyValueText());
  EXPECT_EQ(form->CellText(0, 12), GetEmptyValueText());
  EXPECT_EQ(form->CellText(0, 13), GetEmptyValueText());
  EXPECT_EQ(form->CellText(0, 0), GetEmptyValueText()) << "equal sides: no ratio";

  // an outer volume of 100000001 units and more is shown in 亿
  Put(extra, ExtraBlock::Outer, uint32_t(250000000));
  // Sent as a push, 0x0A01, where the answers above were 0x0201: the form takes both in the same
  // way. 250000000 / 100000000 gives the 2.50.
  Notified large(RealTime(0x0A01, code, {Entry(code, extra, Record(1010, {1}, {1}, 1))}));
  form->OnAnswerData(large.get(), &framed.view);
  EXPECT_EQ(std::string(form->CellText(0, 16)), " 2.50亿");

  // answers of another instrument, or not current, change nothing
  CodeInfo other = Code(0x1101, "600001");
  // The record has a last price of 2000, so the cell would turn to +20.00 if the answer were taken
  // by mistake.
  Notified foreign(RealTime(0x0201, other, {Entry(other, extra, Record(2000, {1}, {1}, 1))}));
  form->OnAnswerData(foreign.get(), &framed.view);
  EXPECT_EQ(std::string(form->CellText(0, 11)), "+10.10");
  std::vector<uint8_t> stale = RealTime(0x0201, code, {Entry(code, extra, Record(2000, {1}, {1}, 1))});
  // Byte 2 of an answer holds the serial of its request. Advancing by 0 reads the current serial
  // without moving it, and one more than that can't be current.
  stale[2] = static_cast<uint8_t>(AdvanceRequestSerial(0) + 1);
  Notified old(stale);
  form->OnAnswerData(old.get(), &framed.view);
  EXPECT_EQ(std::string(form->CellText(0, 11)), "+10.10");
}

// A gold spot contract trades in lots of one: its depth and 委差 are the
// volumes as sent, not divided by its price unit of 100.
TEST_F(StockFormFixture, TheGoldSpotFormShowsItsDepthInLots) {
  SessionMarket gold(0x6101, {"AU9999"}, 100);
  const CodeInfo spot = Code(0x6101, "AU9999");
  StockUserInfo* au = GetStockByCodeInfo(&spot, 0);
  ASSERT_NE(au, nullptr);
  au->prevClose = 1000;
  std::unique_ptr<CDrawRStockForm> form(static_cast<CDrawRStockForm*>(
      MakeQuoteTable(QuoteTableKind::StockForm, QuoteFormKind::Stocks, &framed.view, au, RECT{0, 0, 240, 400})));
  ASSERT_NE(form, nullptr);
  // The depth totals are 150 on the bid side and 300 on the ask side, all different per level so
  // that a mixed-up order would show.
  Notified answer(RealTime(0x0201, spot, {Entry(spot, {}, Record(1010, {10, 20, 30, 40, 50}, {20, 40, 60, 80, 100}))}));
  form->OnAnswerData(answer.get(), &framed.view);
  // Cells 18 to 27 run from the fifth ask down to the first and then from the first bid to the
  // fifth, the order of a price list from high to low.
  const char* shown[] = {"+100", "+80", "+60", "+40", "+20", "+10", "+20", "+30", "+40", "+50"};
  for (int row = 0; row < 10; ++row) EXPECT_EQ(std::string(form->CellText(0, 18 + row)), shown[row]) << row;
  // 150 - 300 = -150. Divided by the price unit like a share's volumes it would come out as -1.50,
  // which is why the unit must not be used as lot size here.
  EXPECT_EQ(std::string(form->CellText(0, 17)), "-150") << "委差";
  EXPECT_EQ(std::string(form->CellText(0, 14)), "+123400") << "总手 in the same lots";
}

// In this style the form is bound to one past day, so a live push must not overwrite it. The
// answer for an earlier day has its own layout: the date at 16, that day's reference close at 20,
// the stock record from 24 and a 16-bit number at 188.
TEST_F(StockFormFixture, InHistoryModeOnlyTheEarlierDaysAnswerFillsTheForm) {
  auto form = MakeForm(QuoteFormKind::Stocks);
  form->AddStyle(TableStyle::HistoryDay);
  Notified push(RealTime(0x0A01, code, {Entry(code, {}, Record(1010, {1}, {1}, 1))}));
  form->OnAnswerData(push.get(), &framed.view);
  // The cell was never written, so it is an empty string. That differs from the empty value
  // marker, which says that an answer came but had no value for it.
  EXPECT_TRUE(form->CellText(0, 11).IsEmpty()) << "a push changes nothing";
  std::vector<uint8_t> day = AnswerHead(0x0309, code);
  Put(day, 16, int32_t(20261215));
  Put(day, 20, int32_t(1100));
  const std::vector<uint8_t> record = Record(1210, {1}, {1}, 1);
  // 190 is the end of the 16-bit field at 188, so the answer has its full length before the record
  // is copied in.
  day.resize(190, 0);
  memcpy(day.data() + 24, record.data(), record.size());
  Put(day, 188, uint16_t(42));
  Notified history(day);
  form->OnAnswerData(history.get(), &framed.view);
  EXPECT_EQ(std::string(form->CellText(0, 11)), "+12.10");
  // 1210 - 1100 = 110, shown as 1.10. Measured against the instrument's previous close of 1000 it
  // would have been +2.10.
  EXPECT_EQ(std::string(form->CellText(0, 12)), "+1.10") << "against that day's close";
  // The form passes that day's close on through a value shared by the tables; the price ladder
  // takes its reference from the same place in history style.
  EXPECT_EQ(GetHistoryReferencePrice(), 1100);
}

// The bond form has 32 filled cells, so its two last rows are cells 15 and 31. The full price is
// 1010 + 10 × 150 = 2510, shown as 25.10.
TEST_F(StockFormFixture, ABondFormKeepsItsFullPriceWhileTheLastPriceIsZero) {
  auto form = MakeForm(QuoteFormKind::Bonds);
  ASSERT_EQ(form->GetFilledRows(), 32);
  std::vector<uint8_t> record = Record(1010, {1}, {1}, 1);
  Put(record, StockRecord::Extra, int32_t(150));
  Notified first(RealTime(0x0201, code, {Entry(code, {}, record)}));
  form->OnAnswerData(first.get(), &framed.view);
  EXPECT_EQ(std::string(form->CellText(0, 15)), " 1.50") << "利息";
  EXPECT_EQ(std::string(form->CellText(0, 31)), "+25.10") << "全价: last + 10 × interest";
  // With the last price at 0 a fresh sum would give 1500, or 15.00. The form leaves the cell as it
  // was, unlike the price cells of the stock form, which lose their value.
  Put(record, StockRecord::Last, int32_t(0));
  Notified second(RealTime(0x0201, code, {Entry(code, {}, record)}));
  form->OnAnswerData(second.get(), &framed.view);
  EXPECT_EQ(std::string(form->CellText(0, 31)), "+25.10");
}

// The fund form has 18 rows to a group, not 17, and takes its two values with four decimals, cut
// to two on display: 12345 is 1.2345 and shows as 1.23.
TEST_F(StockFormFixture, AFundFormShowsItsValuesBesideTheirLabels) {
  auto form = MakeForm(QuoteFormKind::Funds);
  ASSERT_EQ(form->GetRowsPerGroup(), 18);
  std::vector<uint8_t> record = Record(1010, {1}, {1}, 1);
  Put(record, StockRecord::Extra, int32_t(12345));
  std::vector<uint8_t> extra(24, 0);
  // For a fund the accumulated value is taken from the block's Trades field: 23456 is 2.3456,
  // shown as 2.35.
  Put(extra, ExtraBlock::Trades, int32_t(23456));
  Put(extra, ExtraBlock::Inner, uint32_t(777));
  Notified answer(RealTime(0x0201, code, {Entry(code, extra, record)}));
  form->OnAnswerData(answer.get(), &framed.view);
  EXPECT_EQ(std::string(form->CellText(0, 15)), "+1.23") << "净值";
  EXPECT_EQ(std::string(form->CellText(0, 17)), "+2.35") << "累计净值";
  EXPECT_EQ(std::string(form->CellText(0, 33)), " 777") << "内盘";
}

// ---- the title

TEST_F(StockFormFixture, TheTitleShowsTheStatusLettersItIsPushed) {
  std::unique_ptr<CDrawRStockTitle> title(static_cast<CDrawRStockTitle*>(
      MakeQuoteTable(QuoteTableKind::Title, 0, &framed.view, stock, RECT{0, 0, 240, 30})));
  EXPECT_EQ(title->RowLines().GetAt(0)->text, std::string("600000"));
  std::vector<uint8_t> extra(24, 0);
  // The status is four positions of one character, where a dot stands for a position without a
  // letter.
  memcpy(extra.data() + ExtraBlock::Status, ".B..", 4);
  Notified push(RealTime(0x0A01, code, {Entry(code, extra, Record(1010, {1}, {1}))}));
  title->OnAnswerData(push.get(), &framed.view);
  RecordingDC recording;
  RECT all{0, 0, 400, 600};
  title->Draw(&recording.dc, all);
  bool letters = false;
  // Stays false when the text is not drawn at all and also when it is drawn in another colour, so
  // the one check below covers both.
  for (const GdiRecord& record : recording.Texts())
    if (record.text == "  B  ") letters = record.textColor == RGB(0, 0, 255);
  EXPECT_TRUE(letters) << "the second letter between blanks, in blue";
  // The box is worked out while drawing, so Draw must have run before it is read or clicked.
  EXPECT_FALSE(IsRectEmpty(&title->GetStatusBox()));
  EXPECT_EQ(std::string(title->StatusExplanation()), "[B] \r\n") << "no sjsxxn.ini: an empty explanation";
  // four positions without a letter leave no box; a click there does nothing
  memcpy(extra.data() + ExtraBlock::Status, "....", 4);
  Notified none(RealTime(0x0A01, code, {Entry(code, extra, Record(1010, {1}, {1}))}));
  title->OnAnswerData(none.get(), &framed.view);
  // A copy, because the next drawing empties the title's own box. The copy says where the letter
  // was, so the click below hits the old place.
  const RECT box = title->GetStatusBox();
  title->Draw(&recording.dc, all);
  EXPECT_TRUE(IsRectEmpty(&title->GetStatusBox()));
  EXPECT_EQ(title->OnLButtonDown(0, (box.left + box.right) / 2, (box.top + box.bottom) / 2, &framed.view), 0);
  // on the cost-distribution page the icons at the right end give their commands
  EXPECT_EQ(title->OnLButtonDown(CostDistributionPage, 240 - 8, 10, &framed.view), 1);
  EXPECT_EQ(title->OnLButtonDown(CostDistributionPage, 240 - 16 * 3 - 8, 10, &framed.view), 1);
  ASSERT_EQ(framed.frame.commands.size(), 2u);
  EXPECT_EQ(framed.frame.commands[0].first, 29869);
  EXPECT_EQ(reinterpret_cast<intptr_t>(framed.frame.commands[0].second), 27);
  EXPECT_EQ(reinterpret_cast<intptr_t>(framed.frame.commands[1].second), 57);
  // x = 168 would be the middle of a fifth icon. There are four, so the click is not used.
  EXPECT_EQ(title->OnLButtonDown(CostDistributionPage, 240 - 16 * 4 - 8, 10, &framed.view), 0);
}

// ---- the tick table

struct TickFixture : StockFormFixture {
  // Without a code the table shows the fixture's stock. The height is again 10 pixels short of the
  // wanted rows, which the table rounds up to exactly that number.
  std::unique_ptr<CDrawRStockTick> MakeTick(int layout, int rows, const CodeInfo* of = nullptr) {
    StockUserInfo* shown = of ? GetStockByCodeInfo(of, 0) : stock;
    std::unique_ptr<CDrawRStockTick> tick(
        static_cast<CDrawRStockTick*>(MakeQuoteTable(QuoteTableKind::Tick, layout, &framed.view, shown)));
    const int rowHeight = tick->RowLines().GetAt(0)->size;
    tick->SetRect(RECT{0, 0, 240, tick->GetHeaderHeight() + 1 + rows * rowHeight - 10}, &framed.view);
    return tick;
  }
};

// The answer has the number of ticks at 204 and the ticks from 208, each 24 bytes long. Of the 30
// ticks the first 12 are dropped, so row 0 is tick 12, traded 12 minutes after 09:30, and row 17
// is tick 29.
TEST_F(TickFixture, ATickAnswerShowsItsLastEighteenTicksWithAnEmptyLineAfter) {
  auto tick = MakeTick(TickLayout::Spot, 10);
  ASSERT_EQ(tick->GetRowsPerGroup(), 10);
  std::vector<uint8_t> answer = AnswerHead(0x0305, code);
  answer.resize(208 + 30 * 24, 0);
  Put(answer, 204, int32_t(30));
  for (int i = 0; i < 30; ++i) Put(answer, 208 + 24 * i, Tick(static_cast<uint16_t>(i), 1000 + i, 100 * (i + 1)));
  Notified notified(answer);
  tick->OnAnswerData(notified.get(), &framed.view);
  EXPECT_EQ(tick->GetFilledRows(), 18);
  // 18 - 10 + 1 = 9: rows 9 to 17 fill nine of the ten lines and the last one stays empty.
  EXPECT_EQ(tick->GetFirstVisibleRow(), 18 - 10 + 1) << "one empty line after the newest";
  EXPECT_EQ(std::string(tick->CellText(0, 0)), "09:42:00") << "the 13th tick is the first shown";
  EXPECT_EQ(std::string(tick->CellText(0, 17)), "09:59:00");
  EXPECT_EQ(std::string(tick->CellText(1, 17)), "+10.29");
  // The volumes sent are running totals, and a row shows the difference to the tick before: 3000 -
  // 2900 = 100. The plus is the colour mark for a price above the previous tick's.
  EXPECT_EQ(std::string(tick->CellText(2, 17)), "+1") << "100 units: one lot, at a higher price";
  // the wheel: a notch up scrolls one row up, down only while rows are hidden below
  EXPECT_EQ(tick->OnWheel(0, 120, 10, 10, &framed.view), 1);
  EXPECT_EQ(tick->GetFirstVisibleRow(), 8);
  tick->OnWheel(0, 240, 10, 10, &framed.view);
  EXPECT_EQ(tick->GetFirstVisibleRow(), 6) << "two notches";
  tick->OnWheel(0, -120, 10, 10, &framed.view);
  EXPECT_EQ(tick->GetFirstVisibleRow(), 7);
  // Three notches down from row 7 would reach 10, but scrolling stops at 9, the position that
  // already shows the newest tick and the empty line after it.
  tick->OnWheel(0, -360, 10, 10, &framed.view);
  EXPECT_EQ(tick->GetFirstVisibleRow(), 9) << "down only while rows are hidden below";
  EXPECT_EQ(tick->OnWheel(0, 120, 500, 500, &framed.view), 0) << "outside the table";
}

TEST_F(TickFixture, PushesAddARowOnlyForNewVolume) {
  auto tick = MakeTick(TickLayout::Spot, 10);
  std::vector<uint8_t> extra(24, 0);
  // Sends one live push whose record differs in last price and running volume alone, the two
  // things that decide whether a row is added and how it is marked.
  auto push = [&](int32_t last, uint32_t volume) {
    std::vector<uint8_t> record = Record(last, {1}, {1});
    Put(record, StockRecord::Volume, volume);
    Notified notified(RealTime(0x0A01, code, {Entry(code, extra, record)}));
    tick->OnAnswerData(notified.get(), &framed.view);
  };
  push(1000, 1000);
  push(1001, 1000);
  EXPECT_EQ(tick->GetFilledRows(), 1) << "the same cumulative volume";
  push(1002, 1050);
  EXPECT_EQ(tick->GetFilledRows(), 1) << "less than one lot more";
  // 1300 is 300 units more than the first row's 1000, so the new row has 3 lots. The volume of the
  // push at 1050, which gave no row, is part of them.
  push(1002, 1300);
  EXPECT_EQ(tick->GetFilledRows(), 2);
  EXPECT_EQ(std::string(tick->CellText(2, 1)), "+3");
  // The running total falls from 1300 to 200, which no trade can cause. The table takes 200 as the
  // new starting point instead of showing a negative volume.
  push(1002, 200);
  EXPECT_EQ(tick->GetFilledRows(), 2) << "a new day's count adds no row";
  EXPECT_EQ(tick->GetLastVolume(), 200u);
  // Counted from that new start, 400 - 200 = 200 units are 2 lots. The minus marks the price,
  // which fell from 1002 to 1001.
  push(1001, 400);
  EXPECT_EQ(std::string(tick->CellText(2, 2)), "-2");
}

// Volume and open interest both arrive as totals, so the cells are differences between neighbours:
// 14 - 10 = 4 contracts, then 105 - 100 = +5 and 103 - 105 = -2 in open interest. Contracts are
// shown as sent, not divided into lots of 100.
TEST_F(TickFixture, TheFuturesLayoutShowsTheOpenInterestChange) {
  SessionMarket futures(0x6201, {"AUTD"}, 100);
  const CodeInfo deferred = Code(0x6201, "AUTD");
  GetStockByCodeInfo(&deferred, 0)->prevClose = 1000;
  auto tick = MakeTick(TickLayout::Futures, 10, &deferred);
  Notified list(TickList(
      0x0601, deferred,
      {Tick(0, 1000, 10, 999, 1001, 100), Tick(1, 1001, 14, 1000, 1001, 105), Tick(2, 999, 20, 999, 1000, 103)}));
  tick->OnAnswerData(list.get(), &framed.view);
  ASSERT_EQ(tick->GetFilledRows(), 3);
  EXPECT_EQ(tick->CellText(2, 0), GetEmptyValueText()) << "no volume before the first trade";
  EXPECT_EQ(tick->CellText(4, 0), GetEmptyValueText()) << "nor a kind: not 双平 of no volume";
  EXPECT_EQ(std::string(tick->CellText(2, 1)), "+4");
  EXPECT_EQ(std::string(tick->CellText(3, 1)), "+5") << "增仓";
  // The mark of the kind compares the price with the previous close of 1000: 1001 gives a plus,
  // and 999 in the next row a minus.
  EXPECT_EQ(std::string(tick->CellText(4, 1)), "+ 空开") << "above the reference";
  EXPECT_EQ(std::string(tick->CellText(3, 2)), "-2");
  EXPECT_EQ(std::string(tick->CellText(4, 2)), "- 多平");
}

// The list's first deal, whatever its price against the reference, shows
// the empty marker as its kind with no mark before it (no "+ －", "- －").
TEST_F(TickFixture, TheFirstFuturesDealsKindIsTheEmptyMarkerWithoutAMark) {
  SessionMarket futures(0x6201, {"AUTD"}, 100);
  const CodeInfo deferred = Code(0x6201, "AUTD");
  GetStockByCodeInfo(&deferred, 0)->prevClose = 1000;
  struct Case {
    const char* why;
    int32_t price;
  };
  const Case cases[] = {{"at the reference", 1000}, {"above it", 1002}, {"below it", 998}};
  // Each case builds a fresh table, so that no rows, and no earlier deal to compare with, are
  // carried over from the case before.
  for (const Case& one : cases) {
    SCOPED_TRACE(one.why);
    auto tick = MakeTick(TickLayout::Futures, 10, &deferred);
    Notified list(
        TickList(0x0601, deferred, {Tick(0, one.price, 10, 999, 1001, 100), Tick(1, one.price, 14, 1000, 1001, 105)}));
    tick->OnAnswerData(list.get(), &framed.view);
    ASSERT_EQ(tick->GetFilledRows(), 2);
    EXPECT_EQ(std::string(tick->CellText(4, 0)), std::string(GetEmptyValueText()));
    // The kind's text always has a blank before it. Above or below the reference the mark comes in
    // front of that blank; at 1000 the blank itself is the first character and so stands for no
    // colour.
    EXPECT_EQ(std::string(tick->CellText(4, 1)), std::string(one.price > 1000   ? "+"
                                                             : one.price < 1000 ? "-"
                                                                                : "") +
                                                     " 空开")
        << "the next deal's kind keeps its mark";
  }
}

// Every title and text of the futures ticks is drawn whole, none running
// into its neighbour: the columns take the room their texts need with the
// table's font (the right panel's table font, which the five columns need
// to fit the panel), the time with its seconds, the open/close kind beside the
// open interest; a wider text later widens its column, and the texts of
// another instrument start over from the titles.
TEST_F(TickFixture, TheFuturesColumnsFitTheirTitlesAndTexts) {
  SessionMarket futures(0x6101, {"AUTD", "AGTD"}, 100);
  const CodeInfo deferred = Code(0x6101, "AUTD");
  GetStockByCodeInfo(&deferred, 0)->prevClose = 59850;
  auto tick = MakeTick(TickLayout::Futures, 6, &deferred);
  RecordingDC recording;
  // each text drawn whole, within the table and clear of the text before
  // it on its line
  auto draw = [&] {
    // A void lambda on purpose: ASSERT_GE leaves it with a plain return, which would not compile
    // in one that returns a value.
    RECT all{};
    tick->GetObjectRect(all);
    tick->Draw(&recording.dc, all);
    const std::vector<GdiRecord> texts = recording.Texts();
    // The widths are measured after the drawing, so the table's font has to be selected again;
    // with another font the comparison with the drawn rectangles would mean nothing.
    CFont* old = recording.dc.SelectObject(tick->GetTableFont()->font);
    // The lowest int for both, so the first text matches no line before it and is not compared
    // with a neighbour.
    int line = INT_MIN, end = INT_MIN;
    std::string before;
    for (const GdiRecord& text : texts) {
      ASSERT_GE(text.args.size(), 5u);
      const int left = text.args[0], top = text.args[1], right = text.args[2], format = text.args[4];
      const int width = recording.dc.GetTextExtent(text.text.c_str()).cx;
      EXPECT_LE(width, right - left) << "cut: " << text.str();
      // Finds where the text really starts inside its rectangle. A rectangle from 50 to 100 with a
      // text 30 wide starts it at 70 when aligned right, at 60 when centred and at 50 otherwise.
      const int from = format & DT_RIGHT ? right - width : format & DT_CENTER ? (left + right - width) / 2 : left;
      EXPECT_LE(from + width, all.right) << text.str();
      // Texts with the same top are on one line and are expected from left to right. Equality
      // fails as well, so at least one pixel must lie between two texts.
      if (top == line) EXPECT_LT(end, from) << before << " runs into " << text.str();
      line = top;
      end = from + width;
      before = text.str();
    }
    recording.dc.SelectObject(old);
  };
  Notified list(TickList(0x0601, deferred,
                         {Tick(0, 59830, 100, 59829, 59831, 14000), Tick(1, 59830, 122, 59829, 59830, 14012),
                          Tick(2, 59828, 129, 59827, 59829, 14003)}));
  tick->OnAnswerData(list.get(), &framed.view);
  ASSERT_EQ(tick->GetFilledRows(), 3);
  EXPECT_EQ(tick->CellText(0, 1).GetLength(), 8) << "the time with its seconds";
  EXPECT_EQ(std::string(tick->CellText(4, 2)), "- 多平");
  draw();
  // in the settings' font of the right panel's tables the five columns of
  // these texts fit the panel's default width (226, its view 225)
  EXPECT_EQ(GetPublicData()->FindFontProperty(2023), tick->GetTableFont());
  // A flexible column may grow beyond what it needs, so its minimum is added and not its present
  // size; a fixed column counts with its size.
  int need = 0;
  for (int c = 0; c < tick->ColumnLines().GetSize(); ++c) {
    const GridLineInfo* column = tick->ColumnLines().GetAt(c);
    need += column->flags & LineFlag::Flexible ? column->minimum : column->size;
  }
  EXPECT_LE(need, 222) << "the columns' room inside the panel's borders";
  // a trade of a thousand lots and more widens the volume column
  const int narrow = tick->ColumnLines().GetAt(2)->size;
  Notified big(TickList(0x0603, deferred,
                        {Tick(0, 59830, 100, 59829, 59831, 14000), Tick(1, 59831, 123456, 59830, 59831, 15000)}));
  tick->OnAnswerData(big.get(), &framed.view);
  // 123456 - 100 = 123356. The text stands in row 1, where the first list had 122 - 100 = 22, so
  // the new list replaced the three rows and did not follow them.
  EXPECT_EQ(std::string(tick->CellText(2, 1)), "+123356");
  EXPECT_GT(tick->ColumnLines().GetAt(2)->size, narrow);
  draw();
  // another instrument: the columns start again from their titles
  const CodeInfo silver = Code(0x6101, "AGTD");
  // Without this reset one very large trade would leave the column wide for each instrument shown
  // later, at the cost of the other columns.
  tick->SetStocks(GetStockByCodeInfo(&silver, 0), 1, &framed.view);
  EXPECT_LE(tick->ColumnLines().GetAt(2)->size, narrow);
}

// These ticks have a volume of 0, so new volume cannot tell a new trade from a repeat as in the
// spot layout. Time and price do it here: the same pair is dropped, and so is a trade earlier than
// the newest row.
TEST_F(TickFixture, ThePriceOnlyLayoutsDropRepeatsAndOlderTrades) {
  auto tick = MakeTick(TickLayout::Change, 10);
  StockTick first = Tick(10, 1010, 0);
  first.seconds = 5;
  tick->AddTick(first, -1, nullptr, 0);
  tick->AddTick(first, -1, nullptr, 0);
  EXPECT_EQ(tick->GetFilledRows(), 1) << "the same time and price";
  StockTick earlier = Tick(10, 1011, 0);
  earlier.seconds = 2;
  tick->AddTick(earlier, -1, nullptr, 0);
  EXPECT_EQ(tick->GetFilledRows(), 1) << "an earlier second of the same hour";
  // One minute later at 1000, the previous close: the row is added, and its change of 0 shows as
  // the empty marker. The first row's change is 1010 - 1000 = 10, or 0.10.
  StockTick later = Tick(11, 1000, 0);
  tick->AddTick(later, -1, nullptr, 0);
  EXPECT_EQ(tick->GetFilledRows(), 2);
  EXPECT_EQ(tick->CellText(2, 1), GetEmptyValueText()) << "no change against the reference";
  EXPECT_EQ(std::string(tick->CellText(2, 0)), "+0.10");
}

TEST_F(TickFixture, AnIndexListsTheOtherIndexesOfItsExchange) {
  SessionMarket indexes(0x1200, {"399001", "399002", "399003"}, 100);
  const CodeInfo main = Code(0x1200, "399001"), second = Code(0x1200, "399002"), third = Code(0x1200, "399003");
  for (const CodeInfo* one : {&main, &second, &third}) {
    StockUserInfo* listed = GetStockByCodeInfo(one, 0);
    listed->prevClose = 300000;
    SetFixedText(listed->name, 16, one == &second ? "A股指数" : one == &third ? "B股指数" : "上证指数");
    // The order of this list matters. The table shows its entries from the second on, so the index
    // in front is the one already on display elsewhere in the pane.
    framed.frame.listed.push_back(listed);
  }
  auto tick = MakeTick(TickLayout::IndexList, 10, &main);
  int16_t length = 0;
  // One request asks for the listed indexes together: their codes follow the head of 20 bytes, 8
  // bytes each, in the order of the frame's list.
  std::unique_ptr<uint8_t[]> request(static_cast<uint8_t*>(tick->MakeAskData(nullptr, 3, 0, &length, 0, 0, 0)));
  ASSERT_TRUE(request);
  EXPECT_EQ(length, 20 + 2 * 8) << "the first listed instrument left out";
  EXPECT_EQ(memcmp(request.get() + 20, &second, 8), 0);
  EXPECT_EQ(memcmp(request.get() + 28, &third, 8), 0);
  std::vector<uint8_t> record(80, 0);
  Put(record, IndexRecord::Last, int32_t(303000));
  // The head names the main index while the two entries are for the others. The answer is matched
  // to the table by its head, and each entry then finds its row by its own code.
  Notified answer(RealTime(0x0201, main, {Entry(second, {}, record), Entry(third, {}, record)}));
  tick->OnAnswerData(answer.get(), &framed.view);
  ASSERT_EQ(tick->GetFilledRows(), 2);
  EXPECT_EQ(std::string(tick->CellText(0, 0)), "A股指数");
  EXPECT_EQ(std::string(tick->CellText(1, 0)), "+3030.00");
  // 303000 - 300000 = 3000, shown as 30.00 with the unit of 100.
  EXPECT_EQ(std::string(tick->CellText(2, 1)), "+30.00");
  // a push updates the rows it names
  Put(record, IndexRecord::Last, int32_t(297000));
  // The push has the third index alone, which is row 1. It must be found by its code: adding a
  // row, or writing to row 0 because it is the push's first entry, would be wrong.
  Notified push(RealTime(0x0A01, main, {Entry(third, {}, record)}));
  tick->OnAnswerData(push.get(), &framed.view);
  EXPECT_EQ(tick->GetFilledRows(), 2);
  EXPECT_EQ(std::string(tick->CellText(2, 1)), "-30.00");
}

// ---- the index form

TEST_F(StockFormFixture, TheIndexFormCountsTheRisingLevelAndFallingStocks) {
  SessionMarket indexes(0x1200, {"399001"}, 100);
  const CodeInfo main = Code(0x1200, "399001");
  StockUserInfo* index = GetStockByCodeInfo(&main, 0);
  index->prevClose = 300000;
  std::unique_ptr<CDrawRIndexForm> form(static_cast<CDrawRIndexForm*>(
      MakeQuoteTable(QuoteTableKind::IndexForm, 0, &framed.view, index, RECT{0, 0, 240, 300})));
  ASSERT_EQ(form->GetRowsPerGroup(), 11);
  std::vector<uint8_t> record(80, 0);
  Put(record, IndexRecord::Last, int32_t(303000));
  Put(record, IndexRecord::High, int32_t(306000));
  Put(record, IndexRecord::Low, int32_t(297000));
  Put(record, IndexRecord::Rising, uint16_t(3000));
  Put(record, IndexRecord::Falling, uint16_t(1000));
  Put(record, IndexRecord::Count, uint16_t(4200));
  Put(record, IndexRecord::BidLots, int32_t(500));
  Put(record, IndexRecord::AskLots, int32_t(500));
  Notified answer(RealTime(0x0201, main, {Entry(main, {}, record)}));
  form->OnAnswerData(answer.get(), &framed.view);
  auto cell = [&](int i) { return std::string(form->CellText(0, i)); };
  // the leading blank is the colour mark, which is not drawn
  EXPECT_EQ(cell(19), " 3000");
  EXPECT_EQ(cell(20), " 200");
  EXPECT_EQ(cell(21), " 1000");
  EXPECT_EQ(cell(5), std::string(GetEmptyValueText())) << "委比 of equal sides";
  // With 500 lots on each side the difference is a real 0 and is shown, while the ratio beside it
  // has no value. The two cells treat the same input differently.
  EXPECT_EQ(cell(16), " 0") << "委差";
  EXPECT_EQ(cell(2), "+1.00%");
  // The range of the day against the previous close: (306000 - 297000) / 300000 = 3%.
  EXPECT_EQ(cell(15), "+3.00%") << "振幅";
  // more counted than listed: the unchanged count has no value
  Put(record, IndexRecord::Count, uint16_t(4000));
  // Falling is still 1000 from above, so 4000 - 4000 - 1000 = -1000, a count that cannot be; the
  // form shows dashes instead of a negative number.
  Put(record, IndexRecord::Rising, uint16_t(4000));
  // the index answer 0x0702 carries the record at 16
  std::vector<uint8_t> indexAnswer = AnswerHead(0x0702, main);
  // The record is appended straight to the head, which puts it at 16, without the entry that wraps
  // it in a real-time answer.
  indexAnswer.insert(indexAnswer.end(), record.begin(), record.end());
  Notified second(indexAnswer);
  form->OnAnswerData(second.get(), &framed.view);
  EXPECT_EQ(cell(20), " -- ");
  // without a previous close neither 涨幅 nor 振幅 has a value
  index->prevClose = 0;
  form->SetStocks(index, 1, &framed.view);
  form->OnAnswerData(second.get(), &framed.view);
  EXPECT_EQ(cell(2), std::string(GetEmptyValueText()));
  EXPECT_EQ(cell(15), std::string(GetEmptyValueText()));
}

// ---- the price ladder

struct LadderFixture : StockFormFixture {
  // The base fixture's constructor has run by now, so the market and its stock exist. As a member
  // of the derived fixture the ladder is also destroyed before the market and the frame it was
  // made with.
  LadderFixture() {
    ladder.reset(static_cast<CDrawSpread*>(MakeQuoteTable(QuoteTableKind::PriceLadder, 0, &framed.view, stock)));
    ladder->SetRect(RECT{0, 0, 300, 300}, &framed.view);
  }
  void Give(const std::vector<uint8_t>& bytes) {
    Notified notified(bytes);
    ladder->OnAnswerData(notified.get(), &framed.view);
  }
  // The result is not looked at. Drawing is what lays out the grid and the plot, so the tests on
  // row counts, clicks and keys paint first.
  void Paint() {
    RecordingDC recording;
    RECT all{0, 0, 400, 600};
    ladder->Draw(&recording.dc, all);
  }
  std::unique_ptr<CDrawSpread> ladder;
};

// Levels are kept from the highest price to the lowest, with the volume split by side. The ticks
// carry running totals: 100 at the bid of 10, nothing new at 11, and then 250 - 100 = 150 at the
// ask of 11.
TEST_F(LadderFixture, TicksFoldIntoLevelsByTheSideTheyTradedAt) {
  Give(TickList(0x0601, code, {Tick(0, 10, 100, 10, 11), Tick(1, 11, 100, 10, 11), Tick(2, 11, 250, 10, 11)}));
  ASSERT_EQ(ladder->Levels().size(), 2u);
  EXPECT_EQ(ladder->Levels()[0].price, 11);
  EXPECT_EQ(ladder->Levels()[0].askVolume, 150);
  EXPECT_EQ(ladder->Levels()[0].bidVolume, 0);
  EXPECT_EQ(ladder->Levels()[1].price, 10);
  EXPECT_EQ(ladder->Levels()[1].bidVolume, 100);
  // midway between bid and ask: half to each side
  Give(TickPush(code, {Tick(3, 12, 255, 10, 14)}));
  ASSERT_EQ(ladder->Levels().size(), 3u);
  EXPECT_EQ(ladder->Levels()[0].price, 12);
  EXPECT_EQ(ladder->Levels()[0].bidVolume, 2);
  EXPECT_EQ(ladder->Levels()[0].askVolume, 2);
  // a full answer starts again
  Give(TickList(0x0601, code, {Tick(0, 10, 100, 10, 11)}));
  EXPECT_EQ(ladder->Levels().size(), 1u);
  // the real-time push: its price, volume, bid and ask as one tick
  std::vector<uint8_t> record = Record(1001, {1}, {1});
  // The record's best ask is 1001, the same as its last price, so the 130 - 100 = 30 new units go
  // to the ask side.
  Put(record, StockRecord::Volume, uint32_t(130));
  Give(RealTime(0x0A01, code, {Entry(code, {}, record)}));
  ASSERT_EQ(ladder->Levels().size(), 2u);
  EXPECT_EQ(ladder->Levels()[0].price, 1001);
  EXPECT_EQ(ladder->Levels()[0].askVolume, 30) << "at the best ask";
}

// In this style the ladder asks with another message, 04 06 or 0x0604, and accepts the answer of
// that type alone. The two live messages in between use prices that would add levels if they were
// counted.
TEST_F(LadderFixture, InHistoryStyleOnlyThePastDaysTicksCount) {
  ladder->AddStyle(TableStyle::HistoryDay);
  int16_t length = 0;
  std::unique_ptr<uint8_t[]> request(static_cast<uint8_t*>(ladder->MakeAskData(nullptr, 4, 0, &length, 0, 0, 0)));
  ASSERT_EQ(length, 44);
  EXPECT_EQ(request[0], 0x04);
  EXPECT_EQ(request[1], 0x06);
  EXPECT_EQ(request[16], 3);
  EXPECT_EQ(request[28], 0xFF);
  EXPECT_EQ(request[29], 0xFF);
  Give(TickList(0x0601, code, {Tick(0, 10, 100, 10, 11)}));
  Give(TickPush(code, {Tick(3, 12, 255, 10, 14)}));
  EXPECT_TRUE(ladder->Levels().empty());
  // Set before the answer, because the ladder picks up the shared reference when the past day's
  // ticks arrive.
  SetHistoryReferencePrice(1200);
  Give(TickList(0x0604, code, {Tick(0, 1210, 100, 1200, 1210)}));
  ASSERT_EQ(ladder->Levels().size(), 1u);
  EXPECT_EQ(ladder->GetReferencePrice(), 1200) << "centred on the day's reference";
  // The value is shared by the whole test program, so it is cleared for the tests that run after
  // this one.
  SetHistoryReferencePrice(0);
}

// Here a tick's volume is its own trade and not a running total: 100 and 100 add up to 200.
// Treated like the other markets, the second tick would count as nothing new and leave 100.
TEST_F(LadderFixture, AHongKongInstrumentAddsEveryTicksVolumeAndIgnoresRealTimePushes) {
  SessionMarket hongKong(0x2101, {"00700"}, 1000);
  const CodeInfo hk = Code(0x2101, "00700");
  ladder->UpdateStock(GetStockByCodeInfo(&hk, 0), 0, &framed.view);
  Give(TickList(0x0601, hk, {Tick(0, 10, 100, 10, 11), Tick(1, 10, 100, 10, 11)}));
  ASSERT_EQ(ladder->Levels().size(), 1u);
  EXPECT_EQ(ladder->Levels()[0].bidVolume, 200);
  // A record filled with ones has a price far from the level at 10, so taking the push would show
  // as a second level.
  Give(RealTime(0x0A01, hk, {Entry(hk, {}, std::vector<uint8_t>(108, 1))}));
  EXPECT_EQ(ladder->Levels().size(), 1u);
}

TEST_F(LadderFixture, TheGridIsMadeEvenAndTheKeysWalkTheLevels) {
  // a plot 100 high and 210 wide: 5 rows and 5 columns, made 6 and 6
  ladder->SetRect(RECT{0, 0, 210 + 90, 100 + 70}, &framed.view);
  // Two prices make two levels, 1001 as level 0 and 1000 as level 1. That is the smallest ladder
  // in which the cursor has somewhere to go.
  Give(TickList(0x0601, code, {Tick(0, 1000, 100, 999, 1001), Tick(1, 1001, 200, 1000, 1001)}));
  Paint();
  EXPECT_EQ(ladder->GetRowCount(), 6);
  EXPECT_EQ(ladder->GetColumnCount(), 6);
  EXPECT_FALSE(ladder->IsCursorShown());
  // Home needs a cursor to move, while Down brings one up. So the first arrow selects level 0, and
  // the wrapping starts with the second.
  EXPECT_EQ(ladder->OnKey(VK_HOME, 1, 0, &framed.view), 0) << "no cursor yet";
  EXPECT_EQ(ladder->OnKey(VK_DOWN, 1, 0, &framed.view), 1);
  EXPECT_TRUE(ladder->IsCursorShown());
  EXPECT_EQ(ladder->GetSelectedLevel(), 0);
  EXPECT_EQ(ladder->OnKey(VK_UP, 1, 0, &framed.view), 1);
  EXPECT_EQ(ladder->GetSelectedLevel(), 1) << "up from level 0 to the last";
  EXPECT_EQ(ladder->OnKey(VK_DOWN, 1, 0, &framed.view), 1);
  EXPECT_EQ(ladder->GetSelectedLevel(), 0) << "down from the last to level 0";
  EXPECT_EQ(ladder->OnKey(VK_ESCAPE, 1, 0, &framed.view), 1);
  EXPECT_FALSE(ladder->IsCursorShown());
  // a click selects the level nearest to its price
  const RECT plot = ladder->GetPlotRect();
  // The point is 2 pixels above the bottom of the plot, where the price is below 1000. There is no
  // level there, so the nearest one, 1000, is taken.
  ladder->HitTestHandle(plot.left + 20, plot.bottom - 2, &framed.view, 1, 0);
  EXPECT_TRUE(ladder->IsCursorShown());
  EXPECT_EQ(ladder->GetSelectedLevel(), 1) << "below the lowest level: the lowest";
  // one level can be neither clicked nor reached by the keys
  Give(TickList(0x0601, code, {Tick(0, 1000, 100, 999, 1001)}));
  // Hides the cursor left by the click, so the last check proves that the click on a single level
  // did not bring it back.
  ladder->OnKey(VK_ESCAPE, 1, 0, &framed.view);
  Paint();
  EXPECT_EQ(ladder->OnKey(VK_UP, 1, 0, &framed.view), 0);
  ladder->HitTestHandle(plot.left + 20, plot.bottom - 2, &framed.view, 1, 0);
  EXPECT_FALSE(ladder->IsCursorShown());
}

TEST_F(LadderFixture, PricesAreWrittenWithTheirUnitsDecimals) {
  // this market's unit is 100 with 2 decimals
  EXPECT_EQ(std::string(ladder->PriceText(1205)), "12.05");
  SessionMarket thousandths(0x8101, {"USDCNY"}, 1000);
  const CodeInfo forex = Code(0x8101, "USDCNY");
  // The number of decimals belongs to the instrument's kind and not to its price unit, so both are
  // set: a unit of 1000 and 3 decimals turn 12005 into 12.005.
  if (KindRecord* kind = GetKindInfo(forex.type)) kind->decimals = 3;
  ladder->UpdateStock(GetStockByCodeInfo(&forex, 0), 0, &framed.view);
  EXPECT_EQ(std::string(ladder->PriceText(12005)), "12.005");
}

}  // namespace

// ---- pictures: with QUOTE_TABLE_PICTURES naming a folder, the tables are
// painted into a window and saved there as quote-tables.png.

#include "platform/user_test.h"

namespace {

TEST_F(LadderFixture, ThePicturesOfTheTables) {
  // An ordinary run has no such variable and is skipped, so the window and the file are made just
  // for someone who wants to look at the tables.
  const char* folder = std::getenv("QUOTE_TABLE_PICTURES");
  if (!folder) GTEST_SKIP() << "QUOTE_TABLE_PICTURES names no folder";
  SessionMarket indexes(0x1200, {"399001"}, 100);
  const CodeInfo main = Code(0x1200, "399001");
  StockUserInfo* index = GetStockByCodeInfo(&main, 0);
  index->prevClose = 1050000;
  SetFixedText(index->name, 16, "深证成指");
  SetFixedText(stock->name, 16, "浦发银行");
  std::unique_ptr<CQVDrawObj> title(MakeQuoteTable(QuoteTableKind::Title, 0, &framed.view, stock, RECT{0, 0, 240, 24}));
  std::unique_ptr<CQVDrawObj> form(
      MakeQuoteTable(QuoteTableKind::StockForm, 1, &framed.view, stock, RECT{0, 26, 240, 400}));
  std::unique_ptr<CQVDrawObj> indexForm(
      MakeQuoteTable(QuoteTableKind::IndexForm, 0, &framed.view, index, RECT{250, 0, 490, 260}));
  std::unique_ptr<CQVDrawObj> tick(MakeQuoteTable(QuoteTableKind::Tick, 0, &framed.view, stock));
  tick->SetRect(RECT{250, 270, 490, 470}, &framed.view);
  ladder->SetRect(RECT{500, 0, 760, 300}, &framed.view);
  std::vector<uint8_t> extra(24, 0);
  Put(extra, ExtraBlock::Outer, uint32_t(823456));
  Put(extra, ExtraBlock::Inner, uint32_t(613000));
  Put(extra, ExtraBlock::Current, uint32_t(1200));
  memcpy(extra.data() + ExtraBlock::Status, ".N..", 4);
  std::vector<uint8_t> record = Record(1012, {3100, 2200, 5300, 1200, 900}, {1500, 4100, 2300, 800, 3000}, 100);
  Put(record, StockRecord::Amount, 12345678.0f);
  Notified quote(RealTime(0x0201, code, {Entry(code, extra, record)}));
  SetLatestAveragePrice(1006);
  // Title and quote form take the same answer, each reading its part: the status letters for one,
  // prices, depth and volumes for the other.
  for (CQVDrawObj* table : {title.get(), form.get()}) table->OnAnswerData(quote.get(), &framed.view);
  std::vector<uint8_t> indexRecord(80, 0);
  Put(indexRecord, IndexRecord::Open, int32_t(1049000));
  Put(indexRecord, IndexRecord::High, int32_t(1062000));
  Put(indexRecord, IndexRecord::Low, int32_t(1043000));
  Put(indexRecord, IndexRecord::Last, int32_t(1058000));
  Put(indexRecord, IndexRecord::Volume, uint32_t(123456789));
  Put(indexRecord, IndexRecord::Amount, 98765432.0f);
  Put(indexRecord, IndexRecord::Rising, uint16_t(1300));
  Put(indexRecord, IndexRecord::Falling, uint16_t(500));
  Put(indexRecord, IndexRecord::Count, uint16_t(1900));
  Put(indexRecord, IndexRecord::BidLots, int32_t(812345));
  Put(indexRecord, IndexRecord::AskLots, int32_t(612345));
  Notified indexQuote(RealTime(0x0201, main, {Entry(main, {}, indexRecord)}));
  indexForm->OnAnswerData(indexQuote.get(), &framed.view);
  std::vector<StockTick> ticks;
  uint32_t volume = 0;
  // The formulas give a varied but repeatable picture. Prices go from 995 to 1007, on both sides
  // of the previous close, starting with 995, 1002 and 1009 - 13 = 996. The volume grows by 100 to
  // 900 units a tick and never falls, as a running total must.
  for (int i = 0; i < 40; ++i) {
    const int32_t price = 1000 + (i * 7) % 13 - 5;
    volume += 100 * (1 + (i * 5) % 9);
    StockTick one = Tick(static_cast<uint16_t>(i), price, volume, 1000 + (i % 3) - 2, 1000 + (i % 3) - 1);
    one.seconds = static_cast<uint8_t>((i * 17) % 60);
    ticks.push_back(one);
  }
  Notified tickList(TickList(0x0601, code, ticks));
  tick->OnAnswerData(tickList.get(), &framed.view);
  Give(TickList(0x0601, code, ticks));
  ladder->OnKey(VK_DOWN, 1, 0, &framed.view);
  ladder->OnKey(VK_DOWN, 1, 0, &framed.view);

  HWND window =
      CreateWindowEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 770, 480, nullptr, nullptr, nullptr, nullptr);
  // Lets the new window handle its waiting messages first, so that a late erase of the background
  // does not wipe out what is painted next.
  platform::test::Pump();
  HDC dc = GetDC(window);
  CDC painter;
  painter.Attach(dc);
  RECT all{0, 0, 770, 480};
  CBrush black(RGB(0, 0, 0));
  painter.FillRect(&all, &black);
  for (CQVDrawObj* table :
       {title.get(), form.get(), indexForm.get(), tick.get(), static_cast<CQVDrawObj*>(ladder.get())})
    table->Draw(&painter, all);
  // The DC belongs to the window and goes back with ReleaseDC. It is detached first so that the
  // CDC does not delete it when it is destroyed.
  painter.Detach();
  ReleaseDC(window, dc);
  // Must come before the window is destroyed, as the picture is read from it.
  EXPECT_TRUE(platform::test::SaveWindowPNG(window, (std::string(folder) + "/quote-tables.png").c_str()));
  DestroyWindow(window);
}

}  // namespace

namespace {

// The pane works with these tables through free functions on the base type CQVDrawObj. They must
// find out the kind of table themselves and give a harmless answer for an object that is none.
TEST_F(TickFixture, ThePanesOperationsReachTheTables) {
  std::unique_ptr<CQVDrawObj> form(MakeQuoteTable(QuoteTableKind::StockForm, 1, &framed.view, nullptr));
  ASSERT_TRUE(IsQuoteTable(form.get()));
  // The form was made without an instrument and gets one here, the way a pane changes the stock of
  // a table it already shows.
  SetQuoteTableStock(form.get(), stock, &framed.view);
  EXPECT_EQ(form->GetStock()->prevClose, 1000);
  auto* text = static_cast<CDrawRTable*>(form.get());
  const int rowHeight = text->RowLines().GetAt(0)->size;
  // The form has 34 filled cells, but its two groups stand side by side, so the height is that of
  // 17 rows.
  EXPECT_EQ(QuoteTableNaturalHeight(form.get(), &framed.view), 17 * rowHeight) << "the rows of one group";
  EXPECT_EQ(QuoteTableRequest(form.get(), stock, 9).size(), 28u);
  // a tick table changes its layout
  auto tick = MakeTick(TickLayout::Futures, 8);
  // From five columns to three on the same object: the pane keeps its pointer while the table's
  // definition is replaced.
  SetQuoteTableMode(tick.get(), TickLayout::Change);
  EXPECT_EQ(tick->GetLayout(), TickLayout::Change);
  EXPECT_EQ(tick->GetColumns(), 3);
  EXPECT_TRUE(QuoteTableRequest(tick.get(), stock, 9).empty()) << "a stock's ticks come with the pane's request";
  // the row under a value
  tick->AddTick(Tick(3, 1010, 0), -1, nullptr, 0);
  RECT cell{};
  ASSERT_TRUE(tick->GetCellRect(1, 0, cell));
  TableDC dc(&framed.view, tick->GetTableFont());
  tick->GetTextRect(cell, 1, dc.get());
  // The point is on the price in column 1, yet the result is the text of column 0 in that row, the
  // time of the tick: minute 3 after 09:30.
  EXPECT_EQ(std::string(QuoteTableRowCodeAt(tick.get(), POINT{cell.left + 2, cell.top + 2}, &framed.view)), "09:33:00");
  EXPECT_TRUE(QuoteTableRowCodeAt(tick.get(), POINT{-5, -5}, &framed.view).IsEmpty());
  // the ladder starts over
  std::unique_ptr<CQVDrawObj> ladder(MakeQuoteTable(QuoteTableKind::PriceLadder, 0, &framed.view, stock));
  ladder->SetRect(RECT{0, 0, 300, 300}, &framed.view);
  Notified ticks(TickList(0x0601, code, {Tick(0, 10, 100, 10, 11)}));
  ladder->OnAnswerData(ticks.get(), &framed.view);
  EXPECT_EQ(static_cast<CDrawSpread*>(ladder.get())->Levels().size(), 1u);
  ResetQuoteTable(ladder.get());
  EXPECT_TRUE(static_cast<CDrawSpread*>(ladder.get())->Levels().empty());
  // A plain drawing object, to show that the functions tell the tables apart from other objects in
  // a pane.
  CQVDrawObj other;
  EXPECT_FALSE(IsQuoteTable(&other));
  EXPECT_EQ(QuoteTableNaturalHeight(&other, &framed.view), 0);
}

}  // namespace

namespace {

// A record shorter than the stock layout (a foreign-exchange instrument's
// 24 bytes) is read no further than it goes: the fields past it are empty.
TEST_F(StockFormFixture, AShorterRecordIsNotReadPastItsEnd) {
  SessionMarket forex(0x8101, {"USDJPY"}, 100);
  const CodeInfo pair = Code(0x8101, "USDJPY");
  StockUserInfo* dollar = GetStockByCodeInfo(&pair, 0);
  dollar->prevClose = 15000;
  std::unique_ptr<CQVDrawObj> form(
      MakeQuoteTable(QuoteTableKind::StockForm, 1, &framed.view, dollar, RECT{0, 0, 240, 400}));
  std::vector<uint8_t> record(24, 0);
  Put(record, StockRecord::Last, int32_t(15100));
  // the answer ends with the short record
  Notified answer(RealTime(0x0201, pair, {Entry(pair, {}, record)}));
  form->OnAnswerData(answer.get(), &framed.view);
  auto* table = static_cast<CDrawRTable*>(form.get());
  EXPECT_EQ(std::string(table->CellText(0, 11)), "+151.00");
  // The form must compare each field's place with the record's length. The last price lies within
  // the 24 bytes and is shown, 15100 as 151.00, while price and volume of the fifth ask do not and
  // get the empty marker.
  EXPECT_EQ(table->CellText(0, 1), GetEmptyValueText()) << "卖⑤ lies past the record";
  EXPECT_EQ(table->CellText(0, 18), GetEmptyValueText());
}

}  // namespace

namespace {

// Another page asked after the ladder: the program's serial moved on, yet
// the answer of the ladder's own request is the ladder's.
TEST_F(LadderFixture, TheAnswerOfItsOwnRequestIsTakenThoughTheSerialMovedOn) {
  // Kept because the ladder remembers the serial it asked with; the last part of the test needs a
  // number just before it.
  const int serial = AdvanceRequestSerial(1);
  int16_t length = 0;
  // Making the request is what makes the answer the ladder's own, so it must come before the
  // serial moves on.
  std::unique_ptr<uint8_t[]> request(static_cast<uint8_t*>(ladder->MakeAskData(nullptr, serial, 0, &length, 0, 0, 0)));
  ASSERT_TRUE(request);
  std::vector<uint8_t> answer = TickList(0x0601, code, {Tick(0, 10, 100, 10, 11)}, ladder->GetRequestKey());
  AdvanceRequestSerial(1);
  std::vector<uint8_t> stranger = answer;
  // The key is at 4 in an answer, as in a request. With 0 there the message is the same but for
  // the key, so the key alone decides between this refusal and the acceptance below.
  Put<uint32_t>(stranger, 4, 0);
  Give(stranger);
  EXPECT_TRUE(ladder->Levels().empty()) << "not current and not its own";
  Give(answer);
  EXPECT_EQ(ladder->Levels().size(), 1u);
  // an own answer of an older serial is not
  std::vector<uint8_t> older =
      TickList(0x0601, code, {Tick(0, 10, 100, 10, 11), Tick(1, 12, 200, 10, 11)}, ladder->GetRequestKey());
  // The key is right but the serial is one before the request's. Both must match for an answer
  // that is no longer current; its two prices would have made two levels if it had been taken.
  older[2] = static_cast<uint8_t>(serial - 1);
  Give(older);
  EXPECT_EQ(ladder->Levels().size(), 1u);
}

}  // namespace

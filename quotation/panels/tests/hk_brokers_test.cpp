// The paged Hong Kong tables: the broker queue's level labels, marks and
// pages from the queue answer, its request and the copy between tables of
// one side, and the related instruments of a static record.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/panels/HKBrokers.h"
#include "quotation/panels/QuoteTables.h"
#include "quote_tables_support.h"

namespace hk_brokers_tests {

using namespace tabletests;

// Builds broker queue answers and a static record byte by byte, hands them to tables made by
// MakeQuoteTable, and compares the cell texts that come back. QueueAnswer writes the bytes,
// BrokerFixture owns the view, market and instrument the tables are given, and Feed passes an
// answer to a table. Shown then reads cells in display order. A fixture has to be declared before
// its tables, since they are handed pointers into it.
constexpr uint16_t MainBoard = 0x2101;

// The seat is only a pointer, so its text must live until QueueAnswer has copied it. Side 1 is buy
// and 0 is sell.
struct QueueItem {
  const char* seat;
  uint16_t side;
  int16_t level;
};

// A broker queue answer with one entry per code.
std::vector<uint8_t> QueueAnswer(const CodeInfo& code,
                                 const std::vector<std::pair<CodeInfo, std::vector<QueueItem>>>& entries) {
  std::vector<uint8_t> bytes = AnswerHead(0x0A05, code);
  Put<int32_t>(bytes, 16, static_cast<int32_t>(entries.size()));
  // Entries follow each other without gaps, each a 20-byte head and 8 bytes per item. One item in
  // the first entry puts the second at 20 + 28 = 48.
  size_t at = 20;
  for (const auto& [entryCode, items] : entries) {
    Put(bytes, at, entryCode);
    Put<int32_t>(bytes, at + 8, 5000);
    Put<int32_t>(bytes, at + 12, 5010);
    Put<int32_t>(bytes, at + 16, static_cast<int32_t>(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
      const size_t item = at + 20 + 8 * i;
      // The memset and memcpy below write through data() and cannot grow the vector, so the item's
      // room must exist first.
      if (bytes.size() < item + 8) bytes.resize(item + 8);
      // Seats are padded with blanks and carry no terminator; an empty seat is four blanks.
      memset(bytes.data() + item, ' ', 4);
      memcpy(bytes.data() + item, items[i].seat, std::min<size_t>(4, strlen(items[i].seat)));
      Put(bytes, item + 4, items[i].side);
      Put(bytes, item + 6, items[i].level);
    }
    at += 20 + 8 * items.size();
  }
  bytes.resize(at);
  return bytes;
}

struct BrokerFixture {
  BrokerFixture() : market(MainBoard, {"00005", "00006"}, 1000), code(Code(MainBoard, "00005")) {
    stock = GetStockByCodeInfo(&code, 0);
  }
  std::unique_ptr<CDrawRHKTableBorker> Make(int mode) {
    // The cast is unchecked, so the kind must stay HKBroker. Modes 0 and 1 give the sell and buy
    // seat tables, 3 the buy side's name table.
    return std::unique_ptr<CDrawRHKTableBorker>(static_cast<CDrawRHKTableBorker*>(
        MakeQuoteTable(QuoteTableKind::HKBroker, mode, &framed.view, stock, RECT{0, 0, 240, 200})));
  }
  void Feed(CQVDrawObj& table, const std::vector<uint8_t>& bytes) {
    // The wrapped answer ends with this call, so cells read later cannot depend on it.
    Notified answer(bytes);
    table.OnAnswerData(answer.get(), &framed.view);
  }
  FramedView framed;
  SessionMarket market;
  CodeInfo code;
  StockUserInfo* stock = nullptr;
};

// The first `count` positions of the page shown, down each column of
// `rows` item rows.
std::vector<std::string> Shown(const CDrawRHKTableBase& table, int rows, int count) {
  std::vector<std::string> items;
  // Row 0 is the header, hence the 1. With 7 rows, position 6 is column 0, row 7, and position 7
  // is column 1, row 1.
  for (int k = 0; k < count; ++k) items.emplace_back(table.CellText(k / rows, 1 + k % rows));
  return items;
}

TEST(HKBrokers, LevelLabelsAndMarksBySideFromTheQueue) {
  BrokerFixture fixture;
  auto buy = fixture.Make(1);
  auto sell = fixture.Make(0);
  ASSERT_NE(buy, nullptr);
  EXPECT_EQ(buy->GetColumns(), 4) << "seat codes";
  const std::vector<uint8_t> request = QuoteTableRequest(buy.get(), nullptr, 3);
  ASSERT_EQ(request.size(), 28u);
  EXPECT_EQ(request[0] | request[1] << 8, 0x0A05);

  const CodeInfo other = Code(MainBoard, "00006");
  // Another instrument's entry comes first, so the table must step over it by its item count; seat
  // 9999 must not show up.
  const std::vector<uint8_t> answer = QueueAnswer(
      fixture.code,
      {{other, {{"9999", 1, 1}}},
       {fixture.code,
        {{"1234", 1, 0}, {"2345", 1, 1}, {"", 1, 1}, {"3456", 1, 1}, {" 456", 1, 2}, {"7777", 0, 1}, {"8888", 0, 2}}}});
  fixture.Feed(*buy, answer);
  fixture.Feed(*sell, answer);
  EXPECT_EQ(Shown(*buy, HKBrokerRows(), 7),
            (std::vector<std::string>{"~ 1234", "`  -1s", "` 2345", "` 3456", "^  -2s", "^ 456", ""}))
      << "level 0 first: no label, the tilde; an empty seat takes no place";
  EXPECT_EQ(Shown(*sell, HKBrokerRows(), 4), (std::vector<std::string>{"`  +1s", "` 7777", "^  +2s", "^ 8888"}));
  // A label and a seat of one level share the same mark, so the mark alone cannot tell them apart.
  EXPECT_TRUE(IsHKLevelLabel("`  -1s"));
  EXPECT_FALSE(IsHKLevelLabel("` 2345"));

  // the name table of the side takes the queue of the same instrument
  auto names = fixture.Make(3);
  EXPECT_EQ(names->GetColumns(), 2);
  // The copy must come before buy is fed the empty entry below, while it still has a queue to
  // give.
  names->CopyQueueFrom(buy.get());
  EXPECT_EQ(names->Queue(), buy->Queue());
  EXPECT_EQ(names->Items().empty(), false);
  // an entry with no items leaves no queue
  fixture.Feed(*buy, QueueAnswer(fixture.code, {{fixture.code, {}}}));
  EXPECT_TRUE(buy->Queue().empty());
}

TEST(HKBrokers, PagesOfSevenRowsAndFourColumns) {
  BrokerFixture fixture;
  auto buy = fixture.Make(1);
  const int rows = HKBrokerRows();  // 7, or 10 on a compact page
  ASSERT_TRUE(rows == 7 || rows == 10);
  std::vector<QueueItem> items;
  // Static storage keeps the texts valid for the pointers in items; five bytes hold four digits
  // and the terminator.
  static char seats[40][5];
  for (int i = 0; i < 40; ++i) {
    snprintf(seats[i], sizeof seats[i], "%04d", 1000 + i);
    items.push_back({seats[i], 1, 0});
  }
  fixture.Feed(*buy, QueueAnswer(fixture.code, {{fixture.code, items}}));
  // Level 0 adds no labels, so 40 seats take 40 places: 7 x 4 = 28 a page needs two pages, 10 x 4
  // = 40 exactly one.
  EXPECT_EQ(buy->GetPages(), rows == 7 ? 2 : 1);
  auto seat = [](int i) { return "~ " + std::to_string(1000 + i); };
  EXPECT_EQ(std::string(buy->CellText(0, rows)), seat(rows - 1)) << "the first column's last item";
  EXPECT_EQ(std::string(buy->CellText(1, 1)), seat(rows)) << "the next starts the second column";
  if (rows != 7) return;
  buy->NextPage();
  EXPECT_EQ(buy->GetPage(), 1);
  EXPECT_EQ(std::string(buy->CellText(0, 1)), seat(28)) << "item 28 starts the second page";
  buy->NextPage();
  EXPECT_EQ(buy->GetPage(), 1) << "no page after the last";
  buy->PreviousPage();
  // The second step back starts from page 0 and must stay there.
  buy->PreviousPage();
  EXPECT_EQ(buy->GetPage(), 0);
}

TEST(HKRelated, GroupsDownTheColumnsWithTheirMarks) {
  BrokerFixture fixture;
  std::unique_ptr<CDrawRHKTableLine> related(static_cast<CDrawRHKTableLine*>(
      MakeQuoteTable(QuoteTableKind::HKLine, 0, &fixture.framed.view, fixture.stock, RECT{0, 0, 240, 200})));
  ASSERT_NE(related, nullptr);
  EXPECT_EQ(related->GetFilledRows(), 6) << "a header row, three item rows, two text rows";
  std::vector<uint8_t> record(200, 0);
  memcpy(record.data() + 80, "related text", 12);
  // Three group counts, 2, 0 and 1, precede the codes, which run on from 152 in 8-byte steps
  // across the groups. The empty middle group gets no heading, and the third code falls to the
  // last group by count, as all three share one market type.
  Put<uint16_t>(record, 144, 2);
  Put<uint16_t>(record, 146, 0);
  Put<uint16_t>(record, 148, 1);
  Put(record, 152, Code(MainBoard, "00011"));
  Put(record, 160, Code(MainBoard, "00012"));
  Put(record, 168, Code(MainBoard, "13579"));
  related->BuildRelated(record.data());
  EXPECT_EQ(std::string(related->Text()), "related text");
  EXPECT_EQ(Shown(*related, 3, 6),
            (std::vector<std::string>{"~ 股票", "~ 00011", "~ 00012", "^ 认沽证", "^ 13579", ""}));
  EXPECT_EQ(std::string(related->CellText(0, 3)), "~ 00012");
  EXPECT_EQ(std::string(related->CellText(1, 1)), "^ 认沽证") << "the fourth item starts the second column";
  // A null record must clear the text and items of the previous one, not leave them standing.
  related->BuildRelated(nullptr);
  EXPECT_EQ(std::string(related->Text()), "");
  EXPECT_EQ(std::string(related->CellText(0, 1)), "");
}

}  // namespace hk_brokers_tests

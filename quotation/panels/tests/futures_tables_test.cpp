// The futures tables: the form's layout by bourse and its fill (limits,
// order ratio, amount), the total table's change of open interest, the
// statistics table, and the answers a page of an earlier day refuses.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "quotation/chart/ChartHelpers.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/panels/FuturesForm.h"
#include "quotation/panels/FuturesTotal.h"
#include "quotation/panels/FuturesValue.h"
#include "quotation/panels/QuoteTables.h"
#include "quote_tables_support.h"

namespace futures_tables_tests {

using namespace tabletests;

// A futures record: last, volume, open interest, the previous settlement,
// the amount and equal or unequal bid and ask volumes.
std::vector<uint8_t> FuturesRecordOf(int32_t last, int32_t interest, int32_t amount, uint32_t bidVolume,
                                     uint32_t askVolume) {
  std::vector<uint8_t> record(FuturesRecord::Size, 0);
  Put(record, FuturesRecord::Open, int32_t(1000));
  Put(record, FuturesRecord::High, int32_t(1050));
  Put(record, FuturesRecord::Low, int32_t(990));
  Put(record, FuturesRecord::Last, last);
  Put(record, FuturesRecord::Volume, uint32_t(500));
  Put(record, FuturesRecord::Interest, interest);
  Put(record, FuturesRecord::PrevSettlement, int32_t(1000));
  Put(record, FuturesRecord::Amount, amount);
  Put<int32_t>(record, FuturesRecord::PrevInterest, 1000);
  for (int i = 0; i < 5; ++i) {
    Put(record, FuturesRecord::Bid1 + 8 * i, int32_t(last - 1 - i));
    Put(record, FuturesRecord::Bid1 + 8 * i + 4, bidVolume);
    Put(record, FuturesRecord::Ask1 + 8 * i, int32_t(last + 1 + i));
    Put(record, FuturesRecord::Ask1 + 8 * i + 4, askVolume);
  }
  return record;
}

struct FuturesFixture {
  FuturesFixture(uint16_t type, const char* text) : market(type, {text}, 100), code(Code(type, text)) {
    stock = GetStockByCodeInfo(&code, 0);
    if (stock) stock->prevClose = 1000;
  }
  std::vector<uint8_t> RealTimeAnswer(const std::vector<uint8_t>& record) {
    return RealTime(0x0201, code, {Entry(code, {}, record)});
  }
  FramedView framed;
  SessionMarket market;
  CodeInfo code;
  StockUserInfo* stock = nullptr;
};

template <typename Table>
std::unique_ptr<Table> Make(FuturesFixture& fixture, QuoteTableKind kind) {
  return std::unique_ptr<Table>(
      static_cast<Table*>(MakeQuoteTable(kind, 0, &fixture.framed.view, fixture.stock, RECT{0, 0, 240, 500})));
}

TEST(FuturesForm, TheDeferredGoldContractsShowFiveLevelsTheOthersOne) {
  const struct {
    uint16_t type;
    const char* code;
    int rows;
  } cases[] = {{0x6101, "AUTD", 44}, {0x6201, "AU1612", 28}, {0x4101, "CU1612", 28}};
  for (const auto& c : cases) {
    FuturesFixture fixture(c.type, c.code);
    auto form = Make<CDrawRFuturesForm>(fixture, QuoteTableKind::FuturesForm);
    ASSERT_NE(form, nullptr) << c.code;
    EXPECT_EQ(form->GetFilledRows(), c.rows) << c.code;
    EXPECT_EQ(form->GetRowsPerGroup(), c.rows / 2) << c.code;
    EXPECT_EQ(std::string(form->RowLines().GetAt(c.rows == 44 ? 11 : 3)->text), "最新") << c.code;
  }
}

TEST(FuturesForm, FillsLimitsRatioAndTheAmountOfTheGoldBourse) {
  FuturesFixture gold(0x6101, "AUTD");
  auto form = Make<CDrawRFuturesForm>(gold, QuoteTableKind::FuturesForm);
  ASSERT_NE(form, nullptr);
  Notified answer(gold.RealTimeAnswer(FuturesRecordOf(1010, 1200, 25000, 30, 10)));
  form->OnAnswerData(answer.get(), &gold.framed.view);
  auto cell = [&](int row) { return std::string(form->CellText(0, row)); };
  EXPECT_EQ(cell(0), "+50.00%") << "委比 of 150 bid and 50 ask lots";
  EXPECT_EQ(cell(5), "+10.11") << "卖① of five levels";
  EXPECT_EQ(cell(11), "+10.10") << "最新";
  EXPECT_EQ(cell(12), "+0.10") << "涨跌 against the previous settlement";
  EXPECT_EQ(cell(16), " 2.50亿") << "总额 of 25000 ten-thousands";
  EXPECT_EQ(cell(17), "+10.70") << "涨停: a limit of 0 is the previous close + 7%";
  EXPECT_EQ(cell(22 + 17), "+9.30") << "跌停: - 7%";
  EXPECT_EQ(cell(19), "+1200") << "持仓";
  EXPECT_EQ(cell(20), "+200") << "增仓 against the previous open interest";
  // the depth in lots, as the server sends it (the price unit is 100)
  EXPECT_EQ(cell(22), "+100") << "委差: 150 bid less 50 ask lots";
  for (int row = 23; row <= 27; ++row) EXPECT_EQ(cell(row), "+10") << "ask volumes " << row;
  for (int row = 28; row <= 32; ++row) EXPECT_EQ(cell(row), "+30") << "bid volumes " << row;

  Notified small(gold.RealTimeAnswer(FuturesRecordOf(1010, 1200, 800, 20, 20)));
  form->OnAnswerData(small.get(), &gold.framed.view);
  EXPECT_EQ(cell(16), " 800万");
  EXPECT_EQ(cell(0), std::string(GetEmptyValueText())) << "equal sides: no 委比";
  EXPECT_EQ(cell(22), std::string(GetEmptyValueText())) << "nor 委差";
}

TEST(FuturesTotal, TheChangeOfOpenInterestIsSinceTheLastUpdateAndStartsOverWithTheInstrument) {
  FuturesFixture gold(0x6101, "AUTD");
  auto totals = Make<CDrawRFuturesTotalTable>(gold, QuoteTableKind::FuturesTotal);
  ASSERT_NE(totals, nullptr);
  ASSERT_EQ(totals->GetFilledRows(), 14);
  Notified first(gold.RealTimeAnswer(FuturesRecordOf(1010, 1200, 0, 1, 1)));
  totals->OnAnswerData(first.get(), &gold.framed.view);
  EXPECT_EQ(totals->CellText(0, 8), GetEmptyValueText());
  Notified second(gold.RealTimeAnswer(FuturesRecordOf(1010, 1250, 0, 1, 1)));
  totals->OnAnswerData(second.get(), &gold.framed.view);
  EXPECT_EQ(std::string(totals->CellText(0, 8)), "+50");
  EXPECT_EQ(std::string(totals->CellText(0, 1)), "+1250");
  totals->SetStocks(gold.stock, 1, &gold.framed.view);
  EXPECT_EQ(totals->GetLastOpenInterest(), 0);
}

// The record's average is a price in the price unit as every other: the
// form's 均价 and the totals' 现结 show the same 10.05.
TEST(FuturesForm, TheAverageReadsAsThePriceTheTotalsShow) {
  FuturesFixture gold(0x6101, "AUTD");
  auto form = Make<CDrawRFuturesForm>(gold, QuoteTableKind::FuturesForm);
  auto totals = Make<CDrawRFuturesTotalTable>(gold, QuoteTableKind::FuturesTotal);
  ASSERT_NE(form, nullptr);
  ASSERT_NE(totals, nullptr);
  std::vector<uint8_t> record = FuturesRecordOf(1010, 1200, 0, 1, 1);
  Put(record, FuturesRecord::Average, int32_t(1005));
  Notified answer(gold.RealTimeAnswer(record));
  form->OnAnswerData(answer.get(), &gold.framed.view);
  totals->OnAnswerData(answer.get(), &gold.framed.view);
  EXPECT_EQ(std::string(form->CellText(0, 22 + 11)), "+10.05") << "均价";
  EXPECT_EQ(std::string(totals->CellText(0, 2)), "+10.05") << "现结";
}

// 结算 is the record's settlement so far, a price beside 昨结 (the previous
// settlement), for one level and five; none before the record has one.
TEST(FuturesForm, TheSettlementRowShowsTheSettlementPrice) {
  const struct {
    uint16_t type;
    const char* code;
    int row;  // 结算's row
    int32_t settlement;
    const char* shown;
    const char* previous;  // 昨结, unmarked (the futures fixture's kind has no decimals)
  } cases[] = {{0x6101, "AUTD", 41, 1004, "+10.04", " 10.00"},
               {0x4201, "CU2509", 25, 996, "-10", " 10"},
               {0x4201, "CU2509", 25, 0, nullptr, " 10"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    FuturesFixture fixture(c.type, c.code);
    auto form = Make<CDrawRFuturesForm>(fixture, QuoteTableKind::FuturesForm);
    ASSERT_NE(form, nullptr);
    std::vector<uint8_t> record = FuturesRecordOf(1010, 1200, 0, 1, 1);
    Put(record, FuturesRecord::Average, c.settlement);
    std::vector<uint8_t> extra(FuturesExtra::Size, 0);
    Put(extra, FuturesExtra::ClosedToday, int32_t(77));
    Notified answer(RealTime(0x0201, fixture.code, {Entry(fixture.code, extra, record)}));
    form->OnAnswerData(answer.get(), &fixture.framed.view);
    EXPECT_EQ(std::string(form->RowLines().GetAt(c.row)->text), "结算");
    EXPECT_EQ(std::string(form->CellText(0, c.row)), c.shown ? c.shown : std::string(GetEmptyValueText()));
    EXPECT_EQ(std::string(form->CellText(0, c.row + 1)), c.previous) << "昨结";
  }
}

// The five levels' form in a pane lower than its 22 rows a block shows the
// rows of both blocks that fit whole and ends within the pane; the last
// rows come back when the pane is high enough again.
TEST(FuturesForm, APaneTooLowForTheFormShowsTheRowsThatFitWhole) {
  FuturesFixture gold(0x6101, "AUTD");
  auto form = Make<CDrawRFuturesForm>(gold, QuoteTableKind::FuturesForm);
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->GetRowsPerGroup(), 22);
  const int natural = form->NaturalHeight();
  // a row's least height: the rows share a lower pane down to it
  const int row = form->RowLines().GetAt(0)->minimum;
  ASSERT_GT(row, 4);
  const struct {
    int height, rows;
  } cases[] = {{natural, 22}, {22 * row - 1, 21}, {21 * row + row / 2, 21}, {row * 5 + row / 2, 5}, {natural + 50, 22}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    form->SetRect(RECT{0, 0, 240, c.height}, &gold.framed.view);
    EXPECT_EQ(form->GetFitRows(), c.rows);
    RECT placed{};
    form->GetObjectRect(placed);
    EXPECT_LE(placed.bottom - placed.top, std::max(c.height, natural));
    RECT cell{};
    for (int group = 0; group < 2; ++group) {
      EXPECT_EQ(1, form->GetCellRect(0, group * 22 + c.rows - 1, cell)) << "the last row that fits";
      EXPECT_LE(cell.bottom, placed.bottom);
      if (c.rows < 22) EXPECT_EQ(0, form->GetCellRect(0, group * 22 + c.rows, cell)) << "the first row dropped";
    }
    // the room a taller rectangle gave the rows is no part of the form's
    // own height, which a pane gives it before the content under it
    EXPECT_EQ(form->NaturalHeight(), natural);
  }
}

// The chart page asks for its own data after the right panel (a switch of
// its display does): the program's serial moves on, yet the answer of the
// form's own newest request is the form's; a stranger's answer is not,
// nor an own answer of an older request.
TEST(FuturesForm, TheAnswerOfItsOwnRequestIsTakenThoughThePageAskedSince) {
  FuturesFixture gold(0x6101, "AUTD");
  auto form = Make<CDrawRFuturesForm>(gold, QuoteTableKind::FuturesForm);
  ASSERT_NE(form, nullptr);
  const int serial = AdvanceRequestSerial(1);
  int16_t length = 0;
  std::unique_ptr<uint8_t[]> request(static_cast<uint8_t*>(form->MakeAskData(nullptr, serial, 0, &length, 0, 0, 0)));
  ASSERT_TRUE(request);
  auto answerOf = [&](int32_t last, uint32_t key, int answerSerial) {
    std::vector<uint8_t> bytes = gold.RealTimeAnswer(FuturesRecordOf(last, 1200, 0, 1, 1));
    Put<uint32_t>(bytes, 4, key);
    bytes[2] = static_cast<uint8_t>(answerSerial);
    return bytes;
  };
  AdvanceRequestSerial(1);
  const std::string empty(form->CellText(0, 11));
  const struct {
    const char* what;
    uint32_t key;
    int serial;
    const char* last;  // 最新 after the answer
  } cases[] = {{"a stranger's", 0, serial, empty.c_str()},
               {"an own older request's", form->GetRequestKey(), serial - 1, empty.c_str()},
               {"its own newest request's", form->GetRequestKey(), serial, "+10.10"}};
  for (const auto& c : cases) {
    Notified answer(answerOf(1010, c.key, c.serial));
    form->OnAnswerData(answer.get(), &gold.framed.view);
    EXPECT_EQ(std::string(form->CellText(0, 11)), c.last) << c.what;
  }
}

TEST(FuturesValue, ShowsTheStatisticsAndAsksForThem) {
  FuturesFixture gold(0x6101, "AUTD");
  auto values = Make<CDrawRFuturesValue>(gold, QuoteTableKind::FuturesValue);
  ASSERT_NE(values, nullptr);
  int16_t length = 0;
  std::unique_ptr<uint8_t[]> request(
      static_cast<uint8_t*>(values->MakeAskData(nullptr, AdvanceRequestSerial(0), 0, &length, 0, 0, 0)));
  ASSERT_EQ(length, 28);
  EXPECT_EQ(request[0] | request[1] << 8, 0x060A);
  std::vector<uint8_t> answer = AnswerHead(0x060A, gold.code);
  answer.resize(80, 0);
  Put<int32_t>(answer, 28, 1000);
  for (int i = 0; i < 7; ++i) Put<int32_t>(answer, 52 + 4 * i, 990 + 10 * i);
  Notified statistics(answer);
  values->OnAnswerData(statistics.get(), &gold.framed.view);
  EXPECT_EQ(std::string(values->CellText(0, 0)), "-9.90");
  EXPECT_EQ(std::string(values->CellText(0, 6)), "+10.50");
  EXPECT_EQ(values->GetFilledRows(), 7);
}

TEST(FuturesForm, APageOfAnEarlierDayRefusesLiveAnswersAndPushes) {
  FuturesFixture gold(0x6101, "AUTD");
  auto form = Make<CDrawRFuturesForm>(gold, QuoteTableKind::FuturesForm);
  ASSERT_NE(form, nullptr);
  form->AddStyle(TableStyle::HistoryDay);
  Notified live(gold.RealTimeAnswer(FuturesRecordOf(1010, 1200, 800, 20, 20)));
  form->OnAnswerData(live.get(), &gold.framed.view);
  Notified push(RealTime(0x0A01, gold.code, {Entry(gold.code, {}, FuturesRecordOf(1020, 1200, 800, 20, 20))}));
  form->OnAnswerData(push.get(), &gold.framed.view);
  EXPECT_NE(std::string(form->CellText(0, 11)), "+10.10");
  EXPECT_NE(std::string(form->CellText(0, 11)), "+10.20");
  // the day's trend answer fills it
  std::vector<uint8_t> day = AnswerHead(0x0309, gold.code);
  day.resize(24, 0);
  Put<int32_t>(day, 20, 1000);
  const std::vector<uint8_t> record = FuturesRecordOf(1030, 1200, 800, 20, 20);
  day.insert(day.end(), record.begin(), record.end());
  day.resize(200, 0);
  Notified history(day);
  form->OnAnswerData(history.get(), &gold.framed.view);
  EXPECT_EQ(std::string(form->CellText(0, 11)), "+10.30");
}

}  // namespace futures_tables_tests

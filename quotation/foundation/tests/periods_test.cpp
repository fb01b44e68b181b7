// Chart periods, real-time items, masked records, price steps and tick words.
#include <afxwin.h>
#include <gtest/gtest.h>
#include <string.h>

#include "quotation/foundation/helpers/Periods.h"
#include "quotation/foundation/tests/support.h"

// These tests pin down the results of the period, quote item, masked record, price step and tick
// word functions with hand-worked numbers. Most cases run as small tables of input and expected
// value through one loop. Two tests lean on state outside their arguments: the multi-period lookup
// reads the current application's profile file, and the saved-period check reads the option bits
// held by ServerOptions.
TEST(Periods, TableAndTheUsersMultiPeriod) {
  TempProgramFolder program;
  PeriodInfo info;
  ASSERT_EQ(GetPeriodInfo(3, info), 1);
  EXPECT_EQ(info.dataType, 48);
  EXPECT_EQ(info.multiplier, 3);
  EXPECT_EQ(std::string(info.name), "15分钟");
  PeriodInfo unknown;
  // The odd preset 9 shows that a failed lookup still writes the multiplier: it has to come back
  // as 1.
  unknown.multiplier = 9;
  EXPECT_EQ(GetPeriodInfo(11, unknown), 0);
  EXPECT_EQ(unknown.multiplier, 1);

  ASSERT_EQ(GetPeriodInfo(9, info), 1);  // no application: the defaults
  EXPECT_EQ(info.dataType, 16);
  EXPECT_EQ(info.multiplier, 10);
  EXPECT_EQ(std::string(info.name), "10日线");

  CWinApp app("QuoteTest");
  CString profile = program.Windows("Setting/Orionel.ini");
  // The application holds a bare pointer into this string's buffer, so profile must stay unchanged
  // while periods are looked up.
  app.m_pszProfileName = profile;
  // Type 2 picks the seconds entry, whose 30 becomes both the multiplier and the number in the
  // name, in place of the default of ten days.
  WriteFileBytes(program.Native("Setting/Orionel.ini"), "[多日线天数]\r\n多周期类型=2\r\n多秒钟=30\r\n");
  ASSERT_EQ(GetPeriodInfo(9, info), 1);
  EXPECT_EQ(info.dataType, 224);
  EXPECT_EQ(info.multiplier, 30);
  EXPECT_EQ(std::string(info.name), "30秒钟线");
  EXPECT_EQ(info.multiPeriodKind, 2);
}

TEST(Periods, SavedPeriodsNeedTheServerOption) {
  // The option bits outlive a test, so they are cleared before the first check and again at the
  // end.
  ServerOptions::Set(0);
  EXPECT_FALSE(IsSavedPeriod(7));
  ServerOptions::Set(0x4001);
  EXPECT_TRUE(IsSavedPeriod(7));
  EXPECT_TRUE(IsSavedPeriod(360));
  // The option alone is not enough: period 5 stays unsaved with the same bits set.
  EXPECT_FALSE(IsSavedPeriod(5));
  ServerOptions::Set(0);
}

TEST(Periods, RealTimeItems) {
  RealTimeItemInput record;
  record.prevClose = 10000;
  record.open = 10100;
  record.high = 10500;
  record.low = 9900;
  record.newest = 10200;
  record.totalVolume = 5000;
  // 250 over a hand of 100 is 2.5, yet item 9 expects 2: the fraction is dropped.
  record.currentVolume = 250;
  record.amount = 51000000.0f;
  // Bids add up to 300 and asks to 100, so item 15 is (300 - 100) / 400, or 50 percent.
  record.bidVolume[0] = 200, record.bidVolume[1] = 100;
  record.askVolume[0] = 100;
  record.bidPrice[1] = 10150;
  record.handSize = 100;
  record.fiveDayVolume = 2400;
  // Item 17 counts the running minute too: 2400 / 240 is 10 a minute, times 119 + 1 is 1200, and
  // 5000 / 1200 is 4.1666666.
  record.elapsedMinutes = 119;
  record.tradingMinutes = 240;
  record.totalShares = 50000;
  record.earningsPerShare = 0.5;
  const double invalid = InvalidQuoteValue;
  struct Case {
    int item;
    double value;
  } cases[] = {{3, 10},     {10048, 10.1},   {7, 10.2},    {8, 50},         {9, 2},      {10, 5100},
               {11, 10200}, {12, 0.2},       {13, 6},      {14, 2},         {15, 50},    {10071, 50},
               {16, 2},     {17, 4.1666666}, {18, 2},      {19, 1},         {29, 10.15}, {37, 0.1},
               {38, 24},    {39, 20.4},      {2, invalid}, {10999, invalid}};
  for (const Case& c : cases) EXPECT_NEAR(GetRealTimeItem(record, c.item, 1000), c.value, 1e-6) << c.item;

  RealTimeItemInput empty;
  EXPECT_EQ(GetRealTimeItem(empty, 11, 1), invalid);  // no volume: no average
  EXPECT_EQ(GetRealTimeItem(empty, 15, 1), invalid);  // no orders at all
  EXPECT_EQ(GetRealTimeItem(empty, 17, 1), invalid);
  EXPECT_EQ(GetRealTimeItem(empty, 13, 1), invalid);
  // Without shares item 37 answers a plain 0, where the ratios above answer the invalid value.
  EXPECT_EQ(GetRealTimeItem(empty, 37, 1), 0);
  EXPECT_EQ(GetRealTimeItem(empty, 8, 0), 0);  // hand size 0 counts as 100
  RealTimeItemInput balanced;
  balanced.bidVolume[0] = balanced.askVolume[0] = 100;
  EXPECT_EQ(GetRealTimeItem(balanced, 15, 1), 0);
}

TEST(Periods, MaskedRecordsAndValuePositions) {
  unsigned char record[8 + 12];
  for (int i = 0; i < 8; ++i) record[i] = (unsigned char)(0xA0 + i);
  int32_t stored[3] = {11, 44, 99};
  memcpy(record + 8, stored, 12);
  int32_t values[RealTimeValueCount], integers[MaskedIntegerCount];
  // The -1 filler reveals a slot written without its mask bit.
  for (int32_t& v : values) v = -1;
  for (int32_t& v : integers) v = -1;
  unsigned char head[8] = {};
  // Mask 0x9 has bits 0 and 3, so the first two stored numbers go to values[0] and values[3]; the
  // third follows directly for the integer mask. The result points just past the 8 + 12 bytes
  // read.
  EXPECT_EQ(DecodeMaskedValues(record, 0x9, 0x1, values, integers, head), record + 20);
  EXPECT_EQ(values[0], 11);
  EXPECT_EQ(values[3], 44);
  EXPECT_EQ(values[1], -1);
  EXPECT_EQ(integers[0], 99);
  EXPECT_EQ(head[7], 0xA7);
  EXPECT_EQ(DecodeMaskedValues(nullptr, 1, 1, values, integers, nullptr), nullptr);
  EXPECT_EQ(GetMaskedValuesSize(0x9), 8);
  EXPECT_EQ(GetMaskedValuesSize(0x1), 4);

  struct Case {
    int column, position;
  } cases[] = {{10048, 0},  {10061, 6},  {10102, 6},  {10103, 7},  {10104, 8},  {10111, 15}, {10063, 16},
               {10113, 17}, {10114, 18}, {10121, 25}, {10127, 27}, {10125, -1}, {10000, -1}};
  // Columns from 10102 to 10121 in this table sit at column - 10096, so 10121 gives 25; 10063
  // takes place 16, and 10061 shares place 6 with 10102.
  for (const Case& c : cases) EXPECT_EQ(GetRealTimeValueIndex(c.column), c.position) << c.column;
}

TEST(Periods, PriceStepsTicksAndWords) {
  struct Case {
    float price;
    double step;
  } cases[] = {{0.25f, 0.001}, {0.26f, 0.005}, {2.0f, 0.01},   {29.0f, 0.05},
               {150.0f, 0.5},  {9995.0f, 2.5}, {10000.0f, 2.5}};
  // A bound belongs to the lower band: 0.25 still steps by 0.001, 0.26 already by 0.005.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(GetPriceStep(c.price, 0x1101), c.step) << c.price;
  EXPECT_DOUBLE_EQ(GetPriceStep(150.0f, 0x1103), 0.05);

  EXPECT_STREQ(GetTickNature(10, -10, true), "双平");
  EXPECT_STREQ(GetTickNature(10, 10, false), "双开");
  EXPECT_STREQ(GetTickNature(10, 0, true), "空换");
  EXPECT_STREQ(GetTickNature(10, 0, false), "多换");
  EXPECT_STREQ(GetTickNature(10, -4, true), "空平");
  EXPECT_STREQ(GetTickNature(10, 4, false), "空开");
  EXPECT_STREQ(GetTickNature(10, 4, true), "多开");
  EXPECT_STREQ(GetInstrumentWord(0x6101), "合约");
  // 0x8100 does not fit a positive short and arrives as -32512, so the type must be recognised
  // despite its sign.
  EXPECT_STREQ(GetInstrumentWord((short)0x8100), "货币");
  EXPECT_STREQ(GetInstrumentWord(0x1101), "股票");
}

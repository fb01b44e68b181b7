// The program's data as its own formulas read it: the store's real-time
// snapshot and the finance table through the data source's accessors, and
// the host's answers by code and by thread.
#include <gtest/gtest.h>
#include <string.h>

#include <ctime>
#include <string>
#include <thread>

#include "formulary/engine/DataSource.h"
#include "formulary/engine/ParseNodes.h"
#include "quotation/datalink/QuoteStore.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/FinanceData.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/indicators/CalcDataLink.h"
#include "quotation/indicators/FormulaHostData.h"

namespace {

void PutInt(uint8_t* at, int32_t value) { memcpy(at, &value, sizeof value); }

// Answers a data source with one snapshot and one finance record, as the
// program's host does, with the readers of the store installed.
class RecordsHost : public FormulaHost {
 public:
  store::StockSnapshot snapshot;
  HisFinanceData finance;
  INT_PTR Query(UINT code, LPARAM) override {
    switch (code) {
      case HOST_REALTIME:
        return reinterpret_cast<INT_PTR>(&snapshot);
      case HOST_PRICE_UNIT:
        return 100;
      case HOST_FINANCE:
        return reinterpret_cast<INT_PTR>(&finance);
      default:
        return 0;
    }
  }
};

class HostDataTest : public ::testing::Test {
 protected:
  HostDataTest() {
    const CodeInfo code = MakeKey(0x1101, "600000");
    memcpy(host_.snapshot.record.stock + 4, &code, sizeof code);
    PutInt(host_.snapshot.record.stock + 44, 59700);  // the previous close
    uint8_t* realTime = host_.snapshot.record.realTime;
    PutInt(realTime + 0, 59000);  // open, high, low, newest, total volume
    PutInt(realTime + 4, 60000);
    PutInt(realTime + 8, 58500);
    PutInt(realTime + 12, 59825);
    PutInt(realTime + 16, 4993);
    host_.finance.valid = 1;
    PutInt(host_.finance.head, 20251231);
    host_.finance.items[0] = 1850.5f;  // 11151
    host_.finance.items[6] = 740.25f;  // 11157, the tradable shares
    SetFormulaHost(&host_);
    SetRecordReaders(indicators::StoreRecordReaders());
    StockRecord stock{};
    stock.m_code = code;
    source_ = std::make_unique<CQVDataSource>(&stock, SOURCE_DEFAULT_STYLE);
  }
  ~HostDataTest() override {
    SetRecordReaders(RecordReaders{});
    SetFormulaHost(nullptr);
  }
  double Realtime(int field) {
    DoubleValue out{};
    return source_->GetRealtimeValue(&out, field, 0, nullptr)->m_dValue;
  }
  double Finance(int position) {
    DoubleValue out{};
    return source_->GetFinanceValueEx(&out, position)->m_dValue;
  }

  RecordsHost host_;
  std::unique_ptr<CQVDataSource> source_;
};

TEST_F(HostDataTest, RealTimeFieldsReadTheStoresRecordByNumberAndColumnAlias) {
  struct Case {
    int field;
    double value;
  } cases[] = {
      {3, 597.00},
      {10059, 597.00},  // 昨收
      {4, 590.00},
      {10048, 590.00},  // 开盘
      {5, 600.00},
      {6, 585.00},  // 最高, 最低
      {7, 598.25},
      {10049, 598.25},  // 现价
      {12, 1.25},       // 涨跌
      {2, indicators::MissingField},
      {40, indicators::MissingField},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.value, Realtime(c.field)) << c.field;
}

TEST_F(HostDataTest, FinanceValuesAreTheRecordsFiguresAndCapitalItsTradableShares) {
  // by position: the flag, a head word, then the figures as floats (not
  // their bit patterns)
  EXPECT_DOUBLE_EQ(1, Finance(-1));
  EXPECT_DOUBLE_EQ(20251231, Finance(0));
  EXPECT_DOUBLE_EQ(1850.5, Finance(2));
  EXPECT_DOUBLE_EQ(740.25, Finance(8));
  EXPECT_DOUBLE_EQ(kNotAvailable, Finance(38));
  DoubleValue capital{};
  EXPECT_DOUBLE_EQ(74025, source_->GetTradableCapital(&capital)->m_dValue);
  // without a finance record nothing is made up
  host_.finance.valid = 0;
  memset(source_->m_finance, 0, sizeof source_->m_finance);
  EXPECT_DOUBLE_EQ(kNotAvailable, Finance(2));
}

class StoreHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string answer = EncodeMarket(MakeShanghaiGold(0));
    ASSERT_EQ(1, BuildMarketFromAnswer(answer.data(), static_cast<int>(answer.size()),
                                       GetMarketAnswerStockCount(answer.data(), static_cast<int>(answer.size())),
                                       nullptr, nullptr, 1));
  }
  void TearDown() override { FreeAllBourseInfo(); }
};

TEST_F(StoreHostTest, AnInstrumentIsFoundByItsCodeInAnyMarketAndAnUnknownCodeIsNone) {
  indicators::StoreFormulaHost host;
  StockUserInfo* listed = ListedStock(0x6100, "AU9999");
  ASSERT_NE(nullptr, listed);
  // a reference to another instrument names only its code
  CodeInfo reference = MakeKey(kOtherStockCodeType, "AU9999");
  EXPECT_EQ(reinterpret_cast<INT_PTR>(listed), host.Query(HOST_INSTRUMENT, reinterpret_cast<LPARAM>(&reference)));
  CodeInfo unknown = MakeKey(kOtherStockCodeType, "ZZ9999");
  EXPECT_EQ(0, host.Query(HOST_INSTRUMENT, reinterpret_cast<LPARAM>(&unknown))) << "not the default instrument";
  const char* text = "AU9999";
  EXPECT_EQ(reinterpret_cast<INT_PTR>(listed), host.Query(HOST_INSTRUMENT_BY_CODE, reinterpret_cast<LPARAM>(&text)));
  EXPECT_EQ(0, host.Query(HOST_INSTRUMENT, 0));
  EXPECT_EQ(0, host.Query(HOST_NAMED_LINES, reinterpret_cast<LPARAM>(&reference))) << "no data query";
  // another thread (a calculation worker) is answered nothing
  INT_PTR fromWorker = -1;
  std::thread worker([&] { fromWorker = host.Query(HOST_INSTRUMENT, reinterpret_cast<LPARAM>(&reference)); });
  worker.join();
  EXPECT_EQ(0, fromWorker);
}

TEST_F(StoreHostTest, InstallingHandsTheEngineTheHostTheReadersAndTheDefaultSource) {
  indicators::StoreFormulaHost host;
  CQVDataSource shared;
  indicators::InstallProgramFormulaData(&host, &shared, nullptr);
  EXPECT_EQ(&host, GetFormulaHost());
  EXPECT_EQ(&shared, GetDefaultDataSource());
  // a reference to a listed instrument without stored history loads none,
  // one to an unknown code is unknown
  StockDay bar{};
  bar.m_lDate = 20100614;
  CQVDataSource reference;
  reference.LoadBars(&bar, 1, 1, 1, 0, 100, 2, SERIES_ALL, FALSE);
  StockRecord stock{};
  stock.m_code = MakeKey(kOtherStockCodeType, "ZZ9999");
  CQVDataSource other(&stock, SOURCE_DEFAULT_STYLE);
  other.SetReference(&reference);
  EXPECT_EQ(CQVDataSource::OTHER_UNKNOWN, other.LoadOtherStock(""));
  indicators::InstallProgramFormulaData(nullptr, nullptr, nullptr);
  EXPECT_EQ(nullptr, GetFormulaHost());
  EXPECT_EQ(nullptr, GetDefaultDataSource());
}

// An ex-rights file of one instrument's events: each its date and dividend.
std::string ExRightsFile(const char* code, std::initializer_list<std::pair<int, float>> events) {
  std::string bytes(12, '\0');
  std::string head(16, '\0');
  memcpy(&head[2], code, strlen(code));
  bytes += head;
  for (const auto& event : events) {
    std::tm day{};
    day.tm_year = event.first / 10000 - 1900;
    day.tm_mon = event.first / 100 % 100 - 1;
    day.tm_mday = event.first % 100;
    day.tm_hour = 12;
    const int32_t seconds = static_cast<int32_t>(std::mktime(&day));
    std::string record(20, '\0');
    memcpy(&record[0], &seconds, 4);
    memcpy(&record[16], &event.second, 4);
    bytes += record;
  }
  const int32_t end = -1;
  bytes.append(reinterpret_cast<const char*>(&end), 4);
  return bytes;
}

TEST(StoreHostExRightsTest, ADataSourceKeepsItsEventsOverALaterExRightsFile) {
  TempProgramFolder folder;
  WriteFileBytes(folder.Native("first.PWR"), ExRightsFile("600000", {{20230612, 0.25f}, {20240520, 0.5f}}));
  WriteFileBytes(folder.Native("second.PWR"), ExRightsFile("600000", {{20250618, 0.75f}}));
  ASSERT_EQ(1, LoadChuQuanFile(folder.Windows("first.PWR")));
  indicators::StoreFormulaHost host;
  SetFormulaHost(&host);
  StockRecord stock{};
  stock.m_code = MakeKey(0x1101, "600000");
  CQVDataSource source(&stock, SOURCE_EX_RIGHTS);
  StockDay bar{};
  bar.m_lDate = 20250102;
  source.LoadBars(&bar, 1, 1, 1, 0, 100, 2, SERIES_ALL, FALSE);
  ASSERT_EQ(2, source.m_exRights.GetSize());
  // the later file replaces (and frees) the program's events; the source
  // still reads the ones it loaded
  ASSERT_EQ(1, LoadChuQuanFile(folder.Windows("second.PWR")));
  const auto* kept = static_cast<const ExRightsEvent*>(source.m_exRights[1]);
  EXPECT_EQ(20240520, kept->m_nDate);
  EXPECT_FLOAT_EQ(0.5f, kept->m_fDividend);
  EXPECT_FLOAT_EQ(-0.5f, kept->m_fOffset);
  // and the next load takes the new ones
  source.LoadBars(&bar, 1, 1, 1, 0, 100, 2, SERIES_ALL, FALSE);
  ASSERT_EQ(1, source.m_exRights.GetSize());
  EXPECT_EQ(20250618, static_cast<const ExRightsEvent*>(source.m_exRights[0])->m_nDate);
  SetFormulaHost(nullptr);
  ClearChuQuanTable(false);
}

}  // namespace

// The K-line pane: its figures by market class and region count, the figure
// lists, the page-file record, periods and keys, the requests it posts and
// the answers that fill its figures, and the indicators the formula engine
// calculates.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/ValueNodes.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/DragManager.h"
#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/datalink/QuoteStore.h"
#include "quotation/foundation/config/InfoPaths.h"
#include "quotation/foundation/helpers/Periods.h"
#include "quotation/datalink/StorePaths.h"
#include "platform/wingdi_record.h"
#include "quotation/chart/tests/support.h"
#include "quotation/controls/dialogs/DataTip.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/FinanceData.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/kline/FormulaBridge.h"
#include "quotation/kline/TechAnalysisPane.h"
#include "quotation/kline/tests/kline_formula_table_guard.h"
#include "quotation/trend/StockTrendPane.h"
#include "platform/idtable.h"
#include "platform/user_test.h"

namespace {

typedef std::vector<uint8_t> Bytes;

constexpr uint16_t GoldType = 0x6100, FuturesType = 0x4100, ForexType = 0x8100;

template <typename T>
void Put(Bytes& bytes, size_t at, T value) {
  if (bytes.size() < at + sizeof value) bytes.resize(at + sizeof value, 0);
  memcpy(bytes.data() + at, &value, sizeof value);
}

template <typename T>
T Get(const Bytes& bytes, size_t at) {
  T value{};
  memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

// An answer of the K-line road: head, count at 16, 32-byte records from 20.
Bytes KLineAnswerBytes(uint16_t type, uint8_t serial, uint32_t key, const CodeInfo& code,
                       const std::vector<KLineBar>& bars) {
  Bytes bytes(20 + 32 * bars.size(), 0);
  Put<uint16_t>(bytes, 0, type);
  bytes[2] = serial;
  Put<uint32_t>(bytes, 4, key);
  Put<CodeInfo>(bytes, 8, code);
  Put<int32_t>(bytes, 16, static_cast<int32_t>(bars.size()));
  for (size_t i = 0; i < bars.size(); ++i) memcpy(bytes.data() + 20 + 32 * i, &bars[i], 32);
  return bytes;
}

// A real-time push, one entry per code: minute index, newest price, high
// and cumulative volume.
struct TechQuote {
  CodeInfo code;
  int minute;
  int32_t price, high;
  uint32_t volume;
};
Bytes PushBytes(const std::vector<TechQuote>& quotes) {
  Bytes bytes(20, 0);
  Put<uint16_t>(bytes, 0, 0x0A01);
  Put<int32_t>(bytes, 16, static_cast<int32_t>(quotes.size()));
  for (const TechQuote& q : quotes) {
    const size_t at = bytes.size();
    bytes.resize(at + static_cast<size_t>(GetRealTimeDataSize(&q.code, 32)), 0);
    Put<CodeInfo>(bytes, at, q.code);
    Put<int32_t>(bytes, at + 8, q.minute);
    Put<int32_t>(bytes, at + 32, q.price);
    Put<int32_t>(bytes, at + 36, q.high);
    Put<int32_t>(bytes, at + 40, q.price - 30);
    Put<int32_t>(bytes, at + 44, q.price);
    Put<uint32_t>(bytes, at + 48, q.volume);
  }
  return bytes;
}

// Days from 2026-01-05 on, a close that rises by 10 each day.
std::vector<KLineBar> RisingDays(int n) {
  std::vector<KLineBar> bars(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    KLineBar& bar = bars[i];
    bar = KLineBar{};
    const int day = i % 28, month = 1 + i / 28;
    bar.date = static_cast<uint32_t>(20260000 + month * 100 + day + 1);
    bar.close = 5000 + 10 * i;
    bar.open = bar.close - 5;
    bar.high = bar.close + 20;
    bar.low = bar.open - 20;
    bar.volume = static_cast<uint32_t>(100 + i);
  }
  return bars;
}

class PaneTestView : public CQVView {
 public:
  void RedrawObject(CQVBase* object) override { ++redraws; }
  void SetPeriod(int16_t period) override { periods.push_back(period); }
  // the page's own request, asked with a serial
  uint8_t* MakeAskData(int serial, int16_t* length) override {
    pageSerials.push_back(serial);
    *length = static_cast<int16_t>(pageRequest.size());
    if (pageRequest.empty()) return nullptr;
    auto* copy = new uint8_t[pageRequest.size()];
    memcpy(copy, pageRequest.data(), pageRequest.size());
    return copy;
  }
  // the notifications, a tip's title and text as "title|text"
  int OnObjectCommand(UINT command, void* argument) override {
    objectCommands.push_back(command);
    if (command == 30021 && argument) {
      const auto* tip = static_cast<const DataTipInfo*>(argument);
      tips.push_back(std::string(tip->title) + "|" + std::string(tip->text));
    }
    return CQVView::OnObjectCommand(command, argument);
  }
  std::vector<UINT> objectCommands;
  std::vector<std::string> tips;
  int redraws = 0;
  std::vector<int> periods;
  std::vector<uint8_t> pageRequest;
  std::vector<int> pageSerials;
};

// The program's application (made when there is none) reads and writes an
// empty Orionel.ini of the test's folder while this lives; the profile it
// had before is given back.
class ScratchProfile {
 public:
  explicit ScratchProfile(ChartTestFolder& folder) {
    if (!AfxGetApp()) own.reset(new CWinApp);
    app = AfxGetApp();
    WriteFileBytes(folder.Native("Orionel.ini"), "");
    profile = folder.Windows("Orionel.ini");
    if (!app) return;
    before = app->m_pszProfileName;
    app->m_pszProfileName = profile;
  }
  ~ScratchProfile() {
    if (app) app->m_pszProfileName = before;
  }
  ScratchProfile(const ScratchProfile&) = delete;
  ScratchProfile& operator=(const ScratchProfile&) = delete;
  CWinApp* app = nullptr;

 private:
  std::unique_ptr<CWinApp> own;
  CString profile;
  const char* before = nullptr;
};

class TechPaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    formulas = std::make_unique<KLineFormulaTableGuard>();
    folder = std::make_unique<ChartTestFolder>();
    // the local store's roots are kept once found: each test's store lies in
    // its own folder, not in the folder of the test that first used one
    store::ResetStoreRoots();
    AddTestMarket(0x6100, {TestKind{GoldType, {"AU9999", "AG9999"}}});
    AddTestMarket(0x4100, {TestKind{FuturesType, {"CU2601"}}});
    AddTestMarket(0x8100, {TestKind{ForexType, {"EURUSD"}}});
    GetKLineHost().postRequests = [this](int serial, RequestList& requests, LengthList& lengths,
                                         const StockList& stocks, uint32_t flags) {
      postedFlags.push_back(flags);
      postedStocks.push_back(stocks);
      posted.emplace_back();
      for (size_t i = 0; i < requests.size(); ++i)
        posted.back().push_back(Bytes(requests[i], requests[i] + lengths[i]));
    };
  }
  void TearDown() override {
    GetKLineHost().postRequests = nullptr;
    GetKLineHost().showDialog = nullptr;
    pane.reset();
    formulas.reset();
    store::ResetStoreRoots();
    folder.reset();
  }
  StockUserInfo* Stock(uint16_t type, const char* code) {
    const CodeInfo key = MakeCode(type, code);
    return GetStockByCodeInfo(&key, 0);
  }
  CCutTechAnalysis* Make(uint16_t type, const char* code, int regions = 3, int period = 6, int mode = 0) {
    pane.reset(new CCutTechAnalysis(&view, Stock(type, code), regions, period, 0x24, mode));
    pane->SetRect(RECT{0, 0, 600, 400}, &view);
    return pane.get();
  }
  // The main item's answer to the last batch.
  void Answer(const std::vector<KLineBar>& bars, uint16_t type = 0x0400) {
    pane->TakeAnswer(
        KLineAnswerBytes(type, pane->LastSerial(), pane->Road().Key(), pane->GetStock()->codeInfo, bars).data(),
        20 + 32 * bars.size(), &view);
  }

  std::unique_ptr<ChartTestFolder> folder;
  std::unique_ptr<KLineFormulaTableGuard> formulas;
  PaneTestView view;
  std::unique_ptr<CCutTechAnalysis> pane;
  std::vector<std::vector<Bytes>> posted;
  std::vector<uint32_t> postedFlags;
  std::vector<StockList> postedStocks;
};

TEST_F(TechPaneTest, FiguresFollowTheRegionCountTheMarketClassAndTheMode) {
  const FigureList priceRegion{{"KLINE", "MA", "净值"}};
  struct Case {
    uint16_t type;
    const char* code;
    int regions, mode;
    FigureList expected;
  } cases[] = {
      {GoldType, "AU9999", 3, 0, {{"KLINE", "MA", "净值"}, {"VOL"}, {"MACD"}}},
      {GoldType, "AU9999", 0, 0, {{"KLINE", "MA", "净值"}, {"VOL"}, {"MACD"}}},
      {GoldType, "AU9999", 4, 0, {{"KLINE", "MA", "净值"}, {"VOL"}, {"MACD"}}},
      {GoldType, "AU9999", 2, 0, {{"KLINE", "MA", "净值"}, {"VOL"}}},
      {GoldType, "AU9999", 1, 0, priceRegion},
      {FuturesType, "CU2601", 3, 0, {{"KLINE", "MA", "净值"}, {"VOL"}, {"OPI"}}},
      {ForexType, "EURUSD", 3, 0, {{"KLINE", "MA", "净值"}, {"MACD"}, {"KDJ"}}},
      {GoldType, "AU9999", 3, 1, {{"KLINE"}}},
  };
  for (const Case& c : cases) {
    Make(c.type, c.code, c.regions, 6, c.mode);
    EXPECT_EQ(c.expected, pane->Regions()) << c.code << " " << c.regions << " mode " << c.mode;
    ASSERT_TRUE(pane->GetMainFigure());
    EXPECT_EQ(KLineFigureId::KLine, pane->GetMainFigure()->GetObjectID());
    if (CDrawTechKLine* net = pane->FindFigure(KLineFigureId::NetValue)) {
      EXPECT_FALSE(net->IsVisible());
    }
  }
  // the three regions of an 800-pixel pane
  Make(GoldType, "AU9999");
  pane->SetRect(RECT{0, 0, 600, 800}, &view);
  const std::vector<RECT> rects = pane->RegionRects();
  ASSERT_EQ(3u, rects.size());
  EXPECT_EQ(500, rects[0].bottom);
  EXPECT_EQ(501, rects[1].top);
  EXPECT_EQ(626, rects[1].bottom);
  EXPECT_EQ(800, rects[2].bottom);
  EXPECT_EQ(pane->FindFigureByName("MACD"), pane->GetIndicatorFigure());
}

TEST_F(TechPaneTest, PeriodsOutOfRangeAndTheF8Cycle) {
  for (int kind : {0, 10, -3}) {
    Make(GoldType, "AU9999", 3, kind);
    EXPECT_EQ(6, pane->PeriodKind()) << kind;
    EXPECT_STREQ("日线", pane->PeriodName()) << kind;
  }
  Make(GoldType, "AU9999", 3, 1);
  const int expected[] = {2, 3, 4, 5, 6, 7, 8, 9, 1};
  for (int kind : expected) {
    posted.clear();
    ASSERT_EQ(1, pane->HandleCommand(VK_F8, 0, 0));
    EXPECT_EQ(kind, pane->PeriodKind());
    ASSERT_EQ(1u, posted.size()) << "F8 asks again for " << kind;
    KLinePeriodInfo info;
    GetKLinePeriodInfo(kind, info);
    EXPECT_EQ(info.baseType, Get<uint16_t>(posted[0][0], 30)) << kind;
  }
  EXPECT_EQ(1, view.periods.back());
  // "180分" goes to the day; low and high together name the period
  pane->SetPeriod(10, nullptr, 1);
  pane->HandleCommand(VK_F8, 0, 0);
  EXPECT_EQ(6, pane->PeriodKind());
  pane->HandleCommand(VK_F8, 3, 3);
  EXPECT_EQ(3, pane->PeriodKind());
  EXPECT_STREQ("15分钟", pane->PeriodName());
  // Enter after "08" is F8
  pane->typedText = "08";
  pane->HandleCommand(VK_RETURN, 0, 0);
  EXPECT_EQ(4, pane->PeriodKind());
  EXPECT_EQ(0, pane->HandleCommand(VK_RETURN, 0, 0));
}

TEST_F(TechPaneTest, BarWidthLevelsAndTheSameInstrument) {
  Make(GoldType, "AU9999");
  EXPECT_EQ(7, pane->BarWidthLevel()) << "a new instrument starts at the default level";
  Answer(RisingDays(60));
  // fewer bars than a page: every step widens (Up) or narrows (Down) the
  // bars up to the last level and down to level 1; while the page holds
  // them all they are drawn from the left
  CDrawTechKLine* price = pane->GetMainFigure();
  ASSERT_LT(60, price->ShownCount());
  float pitch = price->Pitch();
  for (int i = 0; i < 20; ++i) {
    pane->HandleCommand(VK_UP, 0, 0);
    if (i < 9) EXPECT_GT(price->Pitch(), pitch) << "Up " << i;
    pitch = price->Pitch();
    if (price->ShownCount() >= 60) EXPECT_EQ(0, price->FirstShown()) << i;
  }
  EXPECT_EQ(16, pane->BarWidthLevel()) << "no level above 16";
  for (int i = 0; i < 20; ++i) {
    pane->HandleCommand(VK_DOWN, 0, 0);
    if (i < 15) EXPECT_LT(price->Pitch(), pitch) << "Down " << i;
    pitch = price->Pitch();
    if (price->ShownCount() >= 60) EXPECT_EQ(0, price->FirstShown()) << i;
  }
  EXPECT_EQ(1, pane->BarWidthLevel()) << "60 bars do not fill a page: no fit-all";
  EXPECT_EQ(pane->GetMainFigure()->Pitch(), pane->FindFigureByName("VOL")->Pitch());
  EXPECT_EQ(0, pane->ChangeBarWidth(-1, true)) << "forced, still refused";
  EXPECT_EQ(1, pane->BarWidthLevel());
  // the same instrument without force changes nothing
  EXPECT_EQ(0, pane->ChangeStockTo(Stock(GoldType, "AU9999")));
  EXPECT_EQ(60u, pane->Working().size());
  EXPECT_EQ(1, pane->BarWidthLevel());
  pane->ChangeStockTo(Stock(GoldType, "AG9999"));
  EXPECT_TRUE(pane->Working().empty());
  EXPECT_EQ(7, pane->BarWidthLevel());
  // a zoom range stacks its way back; the next step down undoes it
  ZoomInAndOutData back;
  back.kind = 2;
  ZoomInAndOutData range;
  range.kind = 1;
  range.a = 0.5f;
  range.b = 1;
  range.next = new ZoomInAndOutData(back);
  range.next->next = nullptr;
  pane->ApplyZoom(range);
  EXPECT_EQ(1u, pane->ZoomDepth());
  EXPECT_EQ(1, pane->GoBack());
  EXPECT_EQ(0u, pane->ZoomDepth());
  EXPECT_EQ(0, pane->GoBack());
}

TEST_F(TechPaneTest, FigureListsAndTheirPageRecord) {
  Make(GoldType, "AU9999");
  // a list without the price region gets it in front
  pane->ApplyFigureList(false, FigureList{{"VOL"}, {"KDJ", "MA"}});
  EXPECT_EQ((FigureList{{"KLINE", "MA", "净值"}, {"VOL"}, {"KDJ", "MA"}}), pane->Regions());
  EXPECT_EQ(pane->FindFigure(KLineFigureId::KLine), pane->GetMainFigure());
  EXPECT_EQ(pane->FindFigureByName("KDJ"), pane->GetIndicatorFigure());
  pane->HandleCommand(VK_F8, 7, 7);
  pane->HandleCommand(VK_UP, 0, 0);
  // the page record brings back regions, order, ids, period and level
  CMemFile file;
  {
    CArchive store(&file, CArchive::store);
    pane->Serialize(store);
  }
  file.SeekToBegin();
  CCutTechAnalysis loaded;
  {
    CArchive load(&file, CArchive::load);
    loaded.Serialize(load);
  }
  EXPECT_EQ(pane->Regions(), loaded.Regions());
  EXPECT_EQ(7, loaded.PeriodKind());
  EXPECT_STREQ("周线", loaded.PeriodName());
  EXPECT_EQ(pane->BarWidthLevel(), loaded.BarWidthLevel());
  EXPECT_EQ(0x24, loaded.DisplayByte());
  ASSERT_TRUE(loaded.GetMainFigure());
  EXPECT_EQ(KLineFigureId::KLine, loaded.GetMainFigure()->GetObjectID());
  ASSERT_TRUE(loaded.FindFigure(KLineFigureId::NetValue));
  EXPECT_FALSE(loaded.FindFigure(KLineFigureId::NetValue)->IsVisible());
  ASSERT_TRUE(loaded.GetStock());
  EXPECT_STREQ("AU9999", loaded.GetStock()->GetCode());
  // a damaged region count is refused, not allocated
  CMemFile damaged;
  {
    CArchive store(&damaged, CArchive::store);
    pane->Serialize(store);
  }
  const ULONGLONG length = damaged.GetLength();
  BYTE* bytes = damaged.Detach();
  std::vector<BYTE> copy(bytes, bytes + length);
  free(bytes);
  const std::vector<BYTE> name{0xD6, 0xDC, 0xCF, 0xDF};  // "周线" in GBK
  // the region count follows the period name and the level
  const auto at = std::search(copy.begin(), copy.end(), name.begin(), name.end());
  ASSERT_NE(copy.end(), at);
  const size_t countAt = static_cast<size_t>(at - copy.begin()) + name.size() + 4;
  const int32_t huge = 0x7FFFFFFF;
  memcpy(&copy[countAt], &huge, 4);
  CMemFile broken(copy.data(), static_cast<UINT>(copy.size()));
  CCutTechAnalysis refused;
  CArchive load(&broken, CArchive::load);
  bool thrown = false;
  try {
    refused.Serialize(load);
  } catch (CArchiveException* error) {
    thrown = true;
    error->Delete();
  }
  EXPECT_TRUE(thrown);
  // region counts: one fewer keeps the price region, one more takes a default
  EXPECT_EQ(1, pane->SetRegionCount(2));
  EXPECT_EQ((FigureList{{"KLINE", "MA", "净值"}, {"VOL"}}), pane->Regions());
  EXPECT_EQ(1, pane->SetRegionCount(3));
  EXPECT_EQ((FigureList{{"KLINE", "MA", "净值"}, {"VOL"}, {"MACD"}}), pane->Regions());
  EXPECT_EQ(0, pane->SetRegionCount(3));
  EXPECT_EQ(0, pane->SetRegionCount(9));
  // the region-count message carries the count in both words
  EXPECT_EQ(0, pane->HandleCommand(1026, 1, 2));
  EXPECT_EQ(0, pane->HandleCommand(1026, 0, 0));
  EXPECT_EQ(1, pane->HandleCommand(1026, 1, 1));
  EXPECT_EQ((FigureList{{"KLINE", "MA", "净值"}}), pane->Regions());
}

// The first request asks for the bars the figure's page holds and the
// longest indicator parameter below 360; a figure asking for fewer than 30
// asks for 80.
TEST_F(TechPaneTest, TheFirstRequestAsksForThePageAndTheLookBack) {
  SetIndicatorText("TLOOK", "X:C;");
  CExpression* stored = EnsureSettingsFormula("TLOOK");
  ASSERT_NE(nullptr, stored);
  for (double value : {26.0, 400.0}) {
    auto* number = new CNumericValue;
    number->SetValue(value);
    stored->AddParam(CString("N") + CString(std::to_string(stored->GetParamCount()).c_str()), number);
  }
  const struct {
    long width;
    bool withParams;
    int extra;  // over the page; -1: the fewest bars' 80
  } cases[] = {{600, false, 0}, {600, true, 26}, {230, false, -1}};
  for (const auto& c : cases) {
    Make(GoldType, "AU9999");
    pane->SetRect(RECT{0, 0, c.width, 400}, &view);
    if (c.withParams) pane->ApplyFigureList(false, FigureList{{"KLINE"}, {"VOL"}, {"TLOOK"}});
    posted.clear();
    pane->RequestData();
    ASSERT_EQ(1u, posted.size());
    const int page = pane->GetMainFigure()->ShownCount();
    EXPECT_EQ(c.extra < 0 ? 80 : page + c.extra, Get<uint16_t>(posted[0][0], 28)) << c.width << " " << page;
  }
  SetIndicatorText("TLOOK", nullptr);
}

TEST_F(TechPaneTest, AnswersFillTheFiguresAndTheFormulasCalculate) {
  Make(GoldType, "AU9999");
  pane->RequestData();
  ASSERT_EQ(1u, posted.size());
  ASSERT_EQ(2u, posted[0].size()) << "the K-line request and the real-time request";
  const Bytes& realTime = posted[0][1];
  ASSERT_EQ(28u, realTime.size());
  EXPECT_EQ(0x0201, Get<uint16_t>(realTime, 0));
  EXPECT_EQ(pane->LastSerial(), realTime[2]);
  EXPECT_EQ(1, Get<uint16_t>(realTime, 16));
  EXPECT_EQ(0, memcmp(realTime.data() + 20, &pane->GetStock()->codeInfo, 8));
  const Bytes& request = posted[0][0];
  ASSERT_EQ(44u, request.size());
  EXPECT_EQ(0x0402, Get<uint16_t>(request, 0));
  EXPECT_EQ(pane->LastSerial(), request[2]);
  EXPECT_EQ(pane->Road().Key(), Get<uint32_t>(request, 4));
  EXPECT_EQ(pane->GetMainFigure()->ShownCount(), Get<uint16_t>(request, 28)) << "the days the figure shows";
  EXPECT_EQ(16, Get<uint16_t>(request, 30));

  // an answer of an earlier batch or of another road changes nothing
  const std::vector<KLineBar> days = RisingDays(60);
  const CodeInfo code = pane->GetStock()->codeInfo;
  Bytes stale = KLineAnswerBytes(0x0400, static_cast<uint8_t>(pane->LastSerial() - 1), pane->Road().Key(), code, days);
  EXPECT_EQ(0, pane->TakeAnswer(stale.data(), stale.size(), &view));
  Bytes foreign = KLineAnswerBytes(0x0400, pane->LastSerial(), pane->Road().Key() + 1, code, days);
  EXPECT_EQ(0, pane->TakeAnswer(foreign.data(), foreign.size(), &view));
  EXPECT_TRUE(pane->Working().empty());

  Answer(days);
  ASSERT_EQ(60u, pane->Working().size());
  EXPECT_EQ(59, pane->GetCursorIndex());
  EXPECT_EQ(1u, postedFlags.back()) << "the whole batch";
  // older records: the pane's request alone, under the current serial
  const uint8_t serial = pane->LastSerial();
  EXPECT_EQ(1, pane->HandleCommand(VK_LEFT, 0, 0));
  ASSERT_EQ(2u, posted.size());
  ASSERT_EQ(1u, posted.back().size());
  EXPECT_EQ(serial, posted.back()[0][2]);
  EXPECT_EQ(serial, pane->LastSerial());
  EXPECT_EQ(60, Get<int32_t>(posted.back()[0], 24)) << "start: the records held";
  EXPECT_EQ(0x801u, postedFlags.back());
  for (const char* name : {"KLINE", "MA", "VOL", "MACD"})
    EXPECT_EQ(60, pane->FindFigureByName(name)->DataCount()) << name;
  // MA5 of the last bar: the closes 5550 .. 5590
  CTechAnalysisObj* ma = pane->IndicatorOf(pane->FindFigureByName("MA"));
  ASSERT_EQ(3u, ma->Lines().size());
  EXPECT_EQ("MA5", ma->Lines()[0].name);
  EXPECT_EQ(5570, ma->Lines()[0].values[59]);
  EXPECT_EQ(INT32_MAX, ma->Lines()[0].values[3]) << "four bars have no five-day mean";
  EXPECT_EQ(5495, ma->Lines()[2].values[59]) << "MA20";
  // volumes stay in lots; the MACD of a steady rise is positive and flat
  CTechAnalysisObj* vol = pane->IndicatorOf(pane->FindFigureByName("VOL"));
  EXPECT_EQ(159, vol->Lines()[0].values[59]);
  CTechAnalysisObj* macd = pane->IndicatorOf(pane->FindFigureByName("MACD"));
  ASSERT_EQ(3u, macd->Lines().size());
  EXPECT_EQ("DIFF", macd->Lines()[0].name);
  EXPECT_GT(macd->Lines()[0].values[59], 0);
  // the title lines carry the values at the newest bar
  auto title = [this](int region) {
    std::string text;
    for (const TitleItem& item : pane->TitleOf(region)) text += std::string(item.text.GetString()) + "|";
    return text;
  };
  EXPECT_EQ("日线|MA|MA5:5.57|MA10:5.54|MA20:5.50|", title(0)) << "in the price decimals";
  EXPECT_EQ("VOL|VOLUME:159|MA5:157|MA10:155|", title(1)) << "volumes without decimals";
  EXPECT_EQ(0u, title(2).find("MACD|DIFF:")) << title(2);
  EXPECT_TRUE(pane->TitleOf(3).empty());
  // the overlay widens the price figure's scale to its values
  const CDrawTechKLine* price = pane->GetMainFigure();
  EXPECT_LE(price->min, 5495);
  // the formula is bound once, however often the records change
  auto* formula = dynamic_cast<CTechAnalysisFormula*>(ma);
  ASSERT_TRUE(formula);
  Answer(RisingDays(70), 0x0402);
  EXPECT_EQ(70u, pane->Working().size());
  EXPECT_EQ(1, formula->BindCount());
  // an unknown indicator makes a figure without lines
  pane->ApplyFigureList(false, FigureList{{"KLINE"}, {"NOSUCHFORMULA"}});
  EXPECT_TRUE(pane->IndicatorOf(pane->FindFigureByName("NOSUCHFORMULA"))->Lines().empty());
}

// A pane that only lets a group find the figures it is shown.
class GroupHolder : public CCutBase {
 public:
  GroupHolder() : CCutBase(RECT{0, 0, 600, 400}) {}
  void Hold(CQVBase* figure) { AddChild(figure); }
};

TEST_F(TechPaneTest, FiguresAnswerTheirGroupAndTakeIndicatorChanges) {
  Make(GoldType, "AU9999");
  pane->RequestData();
  Answer(RisingDays(60));
  CDrawTechKLine* main = pane->GetMainFigure();
  CDrawTechKLine* ma = pane->FindFigureByName("MA");
  CDrawTechKLine* macd = pane->FindFigureByName("MACD");
  ASSERT_TRUE(main && ma && macd);
  auto marked = [this] {
    std::vector<std::string> names;
    for (const char* name : {"KLINE", "MA", "VOL", "MACD", "KDJ", "净值"})
      if (CDrawTechKLine* figure = pane->FindFigureByName(name))
        if (figure->IsMainKLine()) names.push_back(name);
    return names;
  };
  EXPECT_EQ(marked(), std::vector<std::string>{"KLINE"});
  EXPECT_EQ(main->GetIndicatorKind(), 0) << "price bars";
  EXPECT_EQ(ma->GetIndicatorKind(), 1) << "a technical indicator";
  CDrawTechKLine bare(RECT{0, 0, 100, 100}, FigureMargins{}, 7);
  EXPECT_EQ(bare.GetIndicatorKind(), -1);
  EXPECT_EQ(bare.GetIndicatorExpression(), nullptr);
  EXPECT_EQ(bare.OnIndicatorChange(0, 0, nullptr), 0);
  // the program's own text of a common indicator is no formula of the settings
  EXPECT_EQ(ma->GetIndicatorExpression(), nullptr);
  EXPECT_EQ(main->GetIndicatorExpression(), nullptr);

  // the figures in one group and the view
  GroupHolder holder;
  CDragObjManager group(RECT{0, 0, 600, 400}, &view, &holder);
  view.RemoveAllObjects();
  for (CDrawTechKLine* figure : {main, ma, macd}) {
    holder.Hold(figure);
    view.AddObject(figure);
    group.AddMember(figure->GetObjectID(), false);
  }
  EXPECT_EQ(group.FindKLineByKind(0x1), static_cast<int>(ma->GetObjectID())) << "price bars have no kind bit";
  EXPECT_EQ(group.FindKLineByKind(0x8), -1);

  // a formula of the settings is the figure's expression while it is there
  if (!GetPublicData()->GetFormulaTable()) GetPublicData()->RegisterSharedObjects({});
  CMapVariabile* table = GetPublicData()->GetFormulaTable();
  ASSERT_TRUE(table);
  auto* formula = new CExpression;
  formula->SetName("MACD");
  formula->m_cKind = 1;
  CExpValue value(formula);
  ASSERT_TRUE(AddExpression(table, "MACD", &value));
  EXPECT_EQ(macd->GetIndicatorExpression(), formula);
  EXPECT_EQ(group.FindKLineByExpression(formula, true), static_cast<int>(macd->GetObjectID()));
  RemoveExpression(table, "MACD", 1);
  EXPECT_EQ(macd->GetIndicatorExpression(), nullptr);
  EXPECT_EQ(group.FindKLineByExpression(formula, true), -1);

  // changes: the formulas are read anew at the next calculation and their
  // figures redrawn; the price bars take none, whatever the record
  auto* maFormula = dynamic_cast<CTechAnalysisFormula*>(pane->IndicatorOf(ma));
  ASSERT_TRUE(maFormula);
  EXPECT_EQ(maFormula->BindCount(), 1);
  const uint8_t seven[] = {7}, eight[] = {8}, nine[] = {9};
  struct Case {
    const uint8_t* record;
    int redraws;
  } cases[] = {{eight, 2}, {seven, 2}, {nullptr, 2}, {nine, 0}};
  for (const Case& c : cases) {
    const int before = view.redraws;
    group.PassIndicatorChange(0, 0, c.record);
    EXPECT_EQ(view.redraws - before, c.redraws) << (c.record ? c.record[0] : 0);
  }
  EXPECT_EQ(main->OnIndicatorChange(0, 0, seven), 0);
  EXPECT_EQ(ma->OnIndicatorChange(0, 0, seven), 1);
  Answer(RisingDays(60), 0x0402);
  EXPECT_EQ(maFormula->BindCount(), 2);
  ASSERT_EQ(maFormula->Lines().size(), 3u);
  EXPECT_EQ(maFormula->Lines()[0].values[59], 5570) << "the same MA5 from the formula read anew";

  // the indicators move to the head of the view, the main figure stays
  group.ReorderKLines();
  EXPECT_EQ(view.objects, (std::vector<CQVBase*>{macd, ma, main}));

  // a new figure list marks its own main figure only
  view.RemoveAllObjects();
  pane->ApplyFigureList(false, FigureList{{"MA"}, {"VOL"}});
  EXPECT_EQ(marked(), std::vector<std::string>{"KLINE"});
  EXPECT_TRUE(pane->GetMainFigure()->IsMainKLine());
}

TEST_F(TechPaneTest, ThePaneDrawsBarsLinesAndSticksInItsRegions) {
  Make(GoldType, "AU9999");
  Answer(RisingDays(120));
  MemorySurface surface(600, 400, RGB(0, 0, 0));
  pane->Draw(&surface.dc(), RECT{0, 0, 600, 400});
  const std::vector<RECT> rects = pane->RegionRects();
  ASSERT_EQ(3u, rects.size());
  // a rising bar's red, the MA lines' white, yellow or magenta, the sticks' red
  auto count = [&](const RECT& rect, COLORREF colour) {
    int n = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
      for (int x = rect.left + 70; x < rect.right; ++x) n += surface.Pixel(x, y) == colour;
    return n;
  };
  EXPECT_GT(count(rects[0], RGB(255, 60, 60)), 100) << "bars";
  EXPECT_GT(count(rects[0], RGB(255, 255, 255)) + count(rects[0], RGB(255, 255, 0)), 50) << "moving averages";
  EXPECT_GT(count(rects[1], RGB(255, 60, 60)), 100) << "volume bars";
  EXPECT_GT(count(rects[2], RGB(255, 255, 255)), 20) << "DIFF";
}

// A formula whose line is a constant ("X:10;") draws it as a level across
// its figure's plot, alone or beside a series (the series' scale then
// holding the level too).
TEST_F(TechPaneTest, AConstantLineIsDrawnAsALevelAcrossItsFigure) {
  for (const char* text : {"X:10;", "X:10;Y:C/100;"}) {
    SCOPED_TRACE(text);
    SetIndicatorText("LEVEL", text);
    Make(GoldType, "AU9999", 2);
    pane->ApplyFigureList(false, FigureList{{"KLINE"}, {"LEVEL"}});
    Answer(RisingDays(120));
    CTechAnalysisObj* level = pane->IndicatorOf(pane->FindFigureByName("LEVEL"));
    ASSERT_NE(nullptr, level);
    ASSERT_FALSE(level->Lines().empty());
    EXPECT_EQ(10000, level->Lines()[0].values.front()) << "every bar holds the level";
    EXPECT_EQ(10000, level->Lines()[0].values.back());
    MemorySurface surface(600, 400, RGB(0, 0, 0));
    pane->Draw(&surface.dc(), RECT{0, 0, 600, 400});
    const RECT plot = pane->FindFigureByName("LEVEL")->PlotRect();
    ASSERT_GT(plot.right - plot.left, 100);
    // the widest run of one colour other than the background in any row of
    // the plot (the grid's lines are dashed)
    int widest = 0;
    for (int y = plot.top; y < plot.bottom; ++y) {
      int run = 0;
      COLORREF last = RGB(0, 0, 0);
      for (int x = plot.left; x < plot.right; ++x) {
        const COLORREF here = surface.Pixel(x, y);
        run = here != RGB(0, 0, 0) && here == last ? run + 1 : 1;
        last = here;
        if (here != RGB(0, 0, 0)) widest = std::max(widest, run);
      }
    }
    EXPECT_GT(widest, (plot.right - plot.left) * 3 / 4) << "a level from the first bar to the newest";
  }
  SetIndicatorText("LEVEL", nullptr);
}

// The price figure's value axis: the prices of its grid's divisions in a
// margin beside the plot, on the side the chart options say.
TEST_F(TechPaneTest, ThePriceFigureWritesItsValueAxisOnTheSideTheOptionsSay) {
  const uint64_t saved = GetPublicData()->chartFlags;
  for (const bool right : {false, true}) {
    GetPublicData()->chartFlags = right ? saved | 0x100000 : saved & ~uint64_t{0x100000};
    Make(GoldType, "AU9999");
    Answer(RisingDays(120));  // closes 5.000 to 6.190, highs to 6.210, lows from 4.975
    MemorySurface surface(600, 400, RGB(0, 0, 0));
    PlatformRecordDC(surface.dc().m_hDC, TRUE);
    pane->Draw(&surface.dc(), RECT{0, 0, 600, 400});
    const std::vector<GdiRecord> all = PlatformTakeRecords(surface.dc().m_hDC);
    CDrawTechKLine* price = pane->GetMainFigure();
    const RECT plot = price->PlotRect();
    RECT bounds{};
    price->GetRect(bounds);
    EXPECT_GE(right ? bounds.right - plot.right : plot.left - bounds.left, 40) << right << ": the axis's margin";
    std::vector<double> values;
    for (const GdiRecord& text : PlatformRecordsOf(all, "TextOut")) {
      if (text.args[1] < plot.top || text.args[1] > plot.bottom || !isdigit(text.text[0])) continue;
      EXPECT_TRUE(right ? text.args[0] >= plot.right : text.args[0] < plot.left) << right << " " << text.str();
      values.push_back(atof(text.text.c_str()));
    }
    ASSERT_GE(values.size(), 3u) << right;
    for (size_t i = 0; i < values.size(); ++i) {
      EXPECT_GT(values[i], 4.9) << right;
      EXPECT_LT(values[i], 6.3) << right;
      if (i > 0) {
        EXPECT_LT(values[i], values[i - 1]) << right << ": falling down the axis";
      }
    }
  }
  GetPublicData()->chartFlags = saved;
}

// The indicator figures under the price figure: a division a text line
// high, measured with the view's fonts, so that each writes the values of
// its inner division lines, falling down the margin on the value axis's side.
TEST_F(TechPaneTest, TheIndicatorFiguresWriteTheirValuesOnTheValueAxisSide) {
  const uint64_t saved = GetPublicData()->chartFlags;
  ASSERT_TRUE(view.CreateEx(0, "Static", "view", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr));
  struct Case {
    uint16_t type;
    const char* code;
    std::vector<const char*> figures;
  };
  const Case cases[] = {{GoldType, "AU9999", {"VOL", "MACD"}}, {ForexType, "EURUSD", {"MACD", "KDJ"}}};
  // a rise in swings of six days, so that the oscillators swing too
  std::vector<KLineBar> days = RisingDays(120);
  for (size_t i = 0; i < days.size(); ++i) {
    const int swing = (i / 6) % 2 ? -80 : 80;
    days[i].open += swing;
    days[i].high += swing;
    days[i].low += swing;
    days[i].close += swing;
  }
  for (const Case& c : cases) {
    for (const bool right : {false, true}) {
      GetPublicData()->chartFlags = right ? saved | 0x100000 : saved & ~uint64_t{0x100000};
      Make(c.type, c.code);
      Answer(days);
      MemorySurface surface(600, 400, RGB(0, 0, 0));
      PlatformRecordDC(surface.dc().m_hDC, TRUE);
      pane->Draw(&surface.dc(), RECT{0, 0, 600, 400});
      const std::vector<GdiRecord> all = PlatformTakeRecords(surface.dc().m_hDC);
      for (const char* name : c.figures) {
        CDrawTechKLine* figure = pane->FindFigureByName(name);
        ASSERT_TRUE(figure) << name;
        const RECT plot = figure->PlotRect();
        const std::vector<int>& grid = figure->GridY();
        ASSERT_GE(grid.size(), 3u) << c.code << " " << right << " " << name << ": more than one division";
        std::vector<GdiRecord> texts;
        for (const GdiRecord& text : PlatformRecordsOf(all, "TextOut")) {
          const char first = text.text.empty() ? 0 : text.text[0];
          if (text.args[1] < plot.top || text.args[1] > plot.bottom) continue;
          if (!isdigit(static_cast<unsigned char>(first)) && first != '-') continue;
          if (right ? text.args[0] < plot.right : text.args[0] >= plot.left) continue;
          texts.push_back(text);
        }
        ASSERT_EQ(grid.size() - 2, texts.size()) << c.code << " " << right << " " << name << ": the inner lines";
        for (size_t i = 1; i < texts.size(); ++i) {
          EXPECT_GT(texts[i].args[1], texts[i - 1].args[1]) << c.code << " " << right << " " << name;
          EXPECT_LT(atof(texts[i].text.c_str()), atof(texts[i - 1].text.c_str()))
              << c.code << " " << right << " " << name << ": falling down the axis";
        }
      }
    }
  }
  view.DestroyWindow();
  GetPublicData()->chartFlags = saved;
}

// The date axis under the last region: a band below its plots with the
// month of each bar that begins one, written beside a tick at that bar;
// the period's name in the band's corner under the value axis. The plots
// keep above the band; the regions above have none.
TEST_F(TechPaneTest, TheLastRegionWritesTheMonthsOfItsBarsInABandBelowItsPlots) {
  const uint64_t saved = GetPublicData()->chartFlags;
  for (const bool right : {false, true}) {
    GetPublicData()->chartFlags = right ? saved | 0x100000 : saved & ~uint64_t{0x100000};
    Make(GoldType, "AU9999");
    Answer(RisingDays(120));  // months of 28 days: bars 28, 56, 84 and 112 begin one
    MemorySurface surface(600, 400, RGB(0, 0, 0));
    PlatformRecordDC(surface.dc().m_hDC, TRUE);
    pane->Draw(&surface.dc(), RECT{0, 0, 600, 400});
    const std::vector<GdiRecord> all = PlatformTakeRecords(surface.dc().m_hDC);
    CDrawTechKLine* kline = pane->GetMainFigure();
    CDrawTechKLine* last = pane->GetIndicatorFigure();
    ASSERT_NE(last, kline);
    RECT area{};
    last->GetRect(area);
    const RECT plot = last->PlotRect();
    ASSERT_LT(plot.bottom, area.bottom) << right << ": a band for the axis";
    EXPECT_EQ(pane->RegionRects()[0].bottom, kline->PlotRect().bottom) << right << ": no band above";

    std::vector<std::string> months, expected;
    for (int bar = 28; bar < kline->DrawEnd(); bar += 28) {
      if (bar < kline->FirstShown()) continue;
      char month[16];
      snprintf(month, sizeof month, "2026/%02d", 1 + bar / 28);
      expected.push_back(month);
    }
    ASSERT_GE(expected.size(), 2u);
    bool period = false;
    for (const GdiRecord& text : PlatformRecordsOf(all, "TextOut")) {
      if (text.args[1] <= plot.bottom || text.args[1] >= area.bottom) continue;
      months.push_back(text.text);
      const int bar = 28 * (atoi(text.text.c_str() + 5) - 1);
      EXPECT_EQ(text.args[0], static_cast<int>(kline->XOfBar(bar)) + 2) << right << " " << text.str();
      EXPECT_LT(text.args[0], plot.right) << right << " " << text.str();
    }
    for (const GdiRecord& text : PlatformRecordsOf(all, "DrawText")) {
      if (text.text != "日线") continue;
      period = true;
      EXPECT_TRUE(right ? text.args[0] >= plot.right : text.args[2] <= plot.left) << right << " " << text.str();
      EXPECT_GE(text.args[1], plot.bottom) << right << " " << text.str();
    }
    EXPECT_EQ(months, expected) << right;
    EXPECT_TRUE(period) << right << ": the period's name in the corner";
    // below the plots only the axis's ticks
    for (const GdiRecord& to : PlatformRecordsOf(all, "LineTo"))
      if (to.args[1] > plot.bottom && to.args[1] <= area.bottom) {
        EXPECT_LE(to.args[1], plot.bottom + 5) << right << " " << to.str();
      }
  }
  GetPublicData()->chartFlags = saved;
}

TEST_F(TechPaneTest, ExportTextsReferenceLinesAndTheClipboard) {
  Make(GoldType, "AU9999");
  Answer(RisingDays(60));
  CTechAnalysisObj* ma = pane->IndicatorOf(pane->FindFigureByName("MA"));
  EXPECT_EQ("MA.MA5\tMA.MA10\tMA.MA20\t", ma->FormatExportHeader("\t"));
  struct Row {
    int index;
    const char* text;
  } rows[] = {{59, "5.570,5.545,5.495,"}, {3, ",,,"}, {60, ""}, {-1, ""}};
  for (const Row& row : rows) EXPECT_EQ(row.text, ma->FormatExportRow(row.index, ",")) << row.index;

  // a REFLINE output is no line to draw: its value is a reference of the scale
  SetIndicatorText("LEVELS", "PRICE:C;REFLINE:7;");
  pane->ApplyFigureList(false, FigureList{{"KLINE"}, {"LEVELS"}});
  Answer(RisingDays(60));
  CTechAnalysisObj* levels = pane->IndicatorOf(pane->FindFigureByName("LEVELS"));
  ASSERT_EQ(2u, levels->Lines().size());
  EXPECT_FALSE(levels->Lines()[1].style & 0x200000);
  EXPECT_EQ(std::vector<double>{7000}, levels->ReferenceValues());
  EXPECT_EQ(7000, pane->FindFigureByName("LEVELS")->max) << "the range reaches the reference";
  SetIndicatorText("LEVELS", nullptr);

  // the clipboard: every bar, the lines' values or the price fields
  std::vector<std::string> boxes;
  platform::test::SetMessageBoxHandler([&boxes](const std::string& text, const std::string&, UINT) {
    boxes.push_back(text);
    return IDOK;
  });
  const std::vector<KLineBar> bars = RisingDays(60);
  auto clipboard = [] {
    std::string text;
    if (!::OpenClipboard(nullptr)) return text;
    if (HANDLE data = ::GetClipboardData(CF_TEXT)) {
      text = static_cast<const char*>(::GlobalLock(data));
      ::GlobalUnlock(data);
    }
    ::CloseClipboard();
    return text;
  };
  ASSERT_EQ(1, levels->CopyAllToClipboard(bars.data(), 60));
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ("数据已复制到剪贴板上！", boxes[0]);
  std::string text = clipboard();
  EXPECT_EQ(0u, text.find(" 时  间  \tPRICE\tREFLINE\t\r\n20260101\t5.000000\t\t\r\n")) << text;
  CTechAnalysisObj* price = pane->IndicatorOf(pane->GetMainFigure());
  ASSERT_EQ(1, price->CopyAllToClipboard(bars.data(), 60));
  text = clipboard();
  EXPECT_EQ(0u, text.find(" 时  间  \t开盘价\t最高价\t最低价\t收盘价\t成交量\t成交额\t\r\n"
                          "20260101\t4995\t5020\t4975\t5000\t100\t0\t\r\n"))
      << text;

  // a clipboard another thread holds: nothing is copied and nothing claims so
  std::mutex lock;
  std::condition_variable changed;
  bool held = false, release = false;
  std::thread holder([&] {
    ::OpenClipboard(nullptr);
    std::unique_lock<std::mutex> hold(lock);
    held = true;
    changed.notify_all();
    changed.wait(hold, [&] { return release; });
    ::CloseClipboard();
  });
  {
    std::unique_lock<std::mutex> hold(lock);
    changed.wait(hold, [&] { return held; });
  }
  EXPECT_EQ(0, price->CopyAllToClipboard(bars.data(), 60));
  EXPECT_EQ(2u, boxes.size()) << "no message of a copy";
  {
    std::lock_guard<std::mutex> hold(lock);
    release = true;
  }
  changed.notify_all();
  holder.join();
  EXPECT_EQ(0, price->CopyAllToClipboard(nullptr, 0)) << "no bars, no copy";
  platform::test::SetMessageBoxHandler(nullptr);
}

TEST_F(TechPaneTest, TheZoomSelectionIsCopiedWithItsPricesAndLines) {
  Make(GoldType, "AU9999");
  const std::vector<KLineBar> bars = RisingDays(60);
  Answer(bars);
  CDrawTechKLine* main = pane->GetMainFigure();
  CTechAnalysisObj* indicator = pane->IndicatorOf(main);
  ASSERT_NE(nullptr, indicator);
  std::vector<std::string> boxes;
  platform::test::SetMessageBoxHandler([&boxes](const std::string& text, const std::string&, UINT) {
    boxes.push_back(text);
    return IDOK;
  });
  const int end = main->DrawEnd();
  ASSERT_GT(end, 10);
  struct Case {
    const char* name;
    float a, b;
    bool copied;
    int first, count;
  } cases[] = {
      {"three bars ending at the selection", 3, static_cast<float>(end - 2), true, end - 4, 3},
      {"a selection past the shown bars ends at the last shown bar", 5, static_cast<float>(end), true, end - 4, 4},
      {"no selection", 0, 0, false, 0, 0},
      {"a selection beyond the shown bars", 2, static_cast<float>(end + 40), false, 0, 0},
  };
  for (const Case& c : cases) {
    main->zoomRecord.a = c.a;
    main->zoomRecord.b = c.b;
    int first = -1, count = -1;
    ASSERT_EQ(c.copied, CTechAnalysisObj::RangeOfSelection(main, first, count)) << c.name;
    if (!c.copied) {
      EXPECT_EQ(0, indicator->CopyRangeToClipboard(main)) << c.name;
      continue;
    }
    EXPECT_EQ(c.first, first) << c.name;
    EXPECT_EQ(c.count, count) << c.name;
  }
  main->zoomRecord.a = 3;
  main->zoomRecord.b = static_cast<float>(end - 2);
  boxes.clear();
  ASSERT_EQ(1, indicator->CopyRangeToClipboard(main));
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ(
      "已复制" + std::to_string(bars[end - 4].date) + "至" + std::to_string(bars[end - 2].date) + "数据到剪贴板上!",
      boxes[0]);
  std::string text;
  ASSERT_TRUE(::OpenClipboard(nullptr));
  if (HANDLE data = ::GetClipboardData(CF_TEXT)) {
    text = static_cast<const char*>(::GlobalLock(data));
    ::GlobalUnlock(data);
  }
  ::CloseClipboard();
  EXPECT_EQ(0u, text.find(" 时  间  \t开盘价\t最高价\t最低价\t收盘价\t成交量\t成交额\t")) << text;
  EXPECT_NE(std::string::npos, text.find("\r\n" + std::to_string(bars[end - 4].date) + "\t")) << text;
  EXPECT_EQ(4, std::count(text.begin(), text.end(), '\n')) << "the heading and three bars";
  EXPECT_NE(std::string::npos, text.find("\r\n20260301\t5.55\t5.58\t5.54\t5.56\t156\t0\t\r\n"))
      << "prices in the instrument's unit and decimals: " << text;
  EXPECT_EQ(1, pane->OnCommand(28739, nullptr)) << "the pane's range copy command";
  EXPECT_EQ(2u, boxes.size());
  platform::test::SetMessageBoxHandler(nullptr);
}

TEST_F(TechPaneTest, PushesUpdateTheNewestBarOrStartOne) {
  Make(GoldType, "AU9999");
  Answer(RisingDays(60));
  CQVBourseInfo* bourse = GetBourseInfoOfType(GoldType);
  ASSERT_TRUE(bourse);
  bourse->date = 20260304;  // the day of the newest bar
  const CodeInfo gold = pane->GetStock()->codeInfo, silver = MakeCode(GoldType, "AG9999");
  auto push = [this](const std::vector<TechQuote>& quotes) {
    const Bytes bytes = PushBytes(quotes);
    return pane->TakeAnswer(bytes.data(), bytes.size(), &view);
  };
  EXPECT_EQ(0, push({{gold, 30, 5600, 5610, 1000}})) << "the first push records the totals";
  EXPECT_EQ(60u, pane->Working().size());
  EXPECT_EQ(5590, pane->Working().back().close);
  EXPECT_EQ(0, push({{silver, 31, 9000, 9000, 5000}})) << "another instrument's entry";
  EXPECT_EQ(0, push({})) << "a push of no entries";
  Bytes cut = PushBytes({{gold, 31, 5650, 5700, 1500}});
  cut.resize(cut.size() - 8);
  EXPECT_EQ(0, pane->TakeAnswer(cut.data(), cut.size(), &view)) << "an entry cut short";
  ASSERT_EQ(1, push({{silver, 31, 9000, 9000, 5000}, {gold, 31, 5650, 5700, 1500}}));
  ASSERT_EQ(60u, pane->Working().size()) << "the same day";
  EXPECT_EQ(20260304u, pane->Working().back().date);
  EXPECT_EQ(5650, pane->Working().back().close);
  EXPECT_EQ(5700, pane->Working().back().high);
  EXPECT_EQ(5582, pane->IndicatorOf(pane->FindFigureByName("MA"))->Lines()[0].values[59]) << "MA5 takes the new close";
  // the next trading day starts a bar
  bourse->date = 20260305;
  ASSERT_EQ(1, push({{gold, 2, 5660, 5660, 1600}}));
  ASSERT_EQ(61u, pane->Working().size());
  EXPECT_EQ(20260305u, pane->Working().back().date);
  EXPECT_EQ(5660, pane->Working().back().close);
  EXPECT_EQ(61, pane->GetMainFigure()->DataCount());
  // reciprocal prices take no pushes, nor the 180-minute period
  pane->SetInversePrices(true);
  EXPECT_EQ(0, push({{gold, 3, 5670, 5670, 1700}}));
  EXPECT_EQ(61u, pane->Road().Items()[0].received.size());
  EXPECT_EQ(5660, pane->Road().Items()[0].received.back().close);
  pane->SetInversePrices(false);
  pane->SetPeriod(10, nullptr, 1);
  EXPECT_EQ(0, push({{gold, 3, 5670, 5670, 1700}}));
}

// The gold bourse's night (from 20:00) is the evening before its trading
// day: the server's five-minute bars of the night, dated by the trading day,
// and the bars pushes start in the night both fall on that evening.
TEST_F(TechPaneTest, NightBarsAndNightPushesOfGoldFallOnTheEveningBefore) {
  KindRecord* kind = GetKindInfo(GoldType);
  ASSERT_TRUE(kind);
  const KindRecord saved = *kind;
  const short sections[] = {1200, 1440, 0, 150, 540, 690, 810, 930};
  for (int i = 0; i < SectionCount * 2; ++i) kind->sections[i] = i < 8 ? sections[i] : -1;
  CQVBourseInfo* bourse = GetBourseInfoOfType(GoldType);
  ASSERT_TRUE(bourse);
  const int savedDate = bourse->date;
  bourse->date = 20261221;
  Make(GoldType, "AU9999", 3, 2);
  auto bar = [](int day, int hour, int minute, int close) {
    KLineBar b{};
    b.date = PackDate(2, 2026, 12, day, hour, minute);
    b.open = b.high = b.low = b.close = close;
    b.volume = 10;
    return b;
  };
  Answer({bar(21, 21, 55, 5000), bar(21, 22, 0, 5010)});
  ASSERT_EQ(2u, pane->Working().size());
  EXPECT_EQ(PackDate(2, 2026, 12, 20, 21, 55), pane->Working()[0].date);
  EXPECT_EQ(PackDate(2, 2026, 12, 20, 22, 0), pane->Working()[1].date);
  const CodeInfo gold = pane->GetStock()->codeInfo;
  auto push = [this](const TechQuote& quote) {
    const Bytes bytes = PushBytes({quote});
    return pane->TakeAnswer(bytes.data(), bytes.size(), &view);
  };
  EXPECT_EQ(0, push({gold, 120, 5010, 5010, 1000})) << "the totals";
  ASSERT_EQ(1, push({gold, 120, 5020, 5020, 1100})) << "22:00, the bar the server sent last";
  ASSERT_EQ(2u, pane->Working().size());
  EXPECT_EQ(5020, pane->Working().back().close);
  ASSERT_EQ(1, push({gold, 122, 5030, 5030, 1200})) << "22:02 starts the bar of 22:05";
  ASSERT_EQ(1, push({gold, 126, 5040, 5040, 1300})) << "22:06 starts the bar of 22:10";
  ASSERT_EQ(4u, pane->Working().size());
  EXPECT_EQ(PackDate(2, 2026, 12, 20, 22, 0), pane->Working()[1].date);
  EXPECT_EQ(PackDate(2, 2026, 12, 20, 22, 5), pane->Working()[2].date);
  EXPECT_EQ(5030, pane->Working()[2].close);
  EXPECT_EQ(PackDate(2, 2026, 12, 20, 22, 10), pane->Working().back().date);
  EXPECT_EQ(5040, pane->Working().back().close);
  // one-minute bars: the night's opening minute (its bar ends at 20:00) and
  // the minute after it follow the afternoon before, in order, and the
  // afternoon's last bar stays
  Make(GoldType, "AU9999", 3, 1);
  Answer({bar(20, 15, 29, 5000), bar(20, 15, 30, 5010)});
  EXPECT_EQ(0, push({gold, 0, 5010, 5010, 1000})) << "the totals";
  ASSERT_EQ(1, push({gold, 0, 5020, 5020, 1100}));
  ASSERT_EQ(1, push({gold, 1, 5030, 5030, 1200}));
  const std::vector<KLineBar>& minutes = pane->Working();
  ASSERT_EQ(4u, minutes.size());
  EXPECT_EQ(PackDate(1, 2026, 12, 20, 15, 30), minutes[1].date);
  EXPECT_EQ(5010, minutes[1].close);
  EXPECT_EQ(10u, minutes[1].volume);
  for (size_t i = 1; i < minutes.size(); ++i) EXPECT_LT(minutes[i - 1].date, minutes[i].date) << i;
  EXPECT_EQ(PackDate(1, 2026, 12, 20, 20, 0), minutes[minutes.size() - 2].date);
  EXPECT_EQ(PackDate(1, 2026, 12, 20, 20, 1), minutes.back().date);
  *kind = saved;
  bourse->date = savedDate;
}

// A week's and a month's bars are built of the server's day records: a push
// keeps today's record with the day's totals, so the bar's volume takes the
// day's new volume once, and the next day adds a record to the same bar.
TEST_F(TechPaneTest, PushesInsideTheWeeksAndTheMonthsBarAddTheDaysVolumeOnce) {
  CQVBourseInfo* bourse = GetBourseInfoOfType(GoldType);
  ASSERT_TRUE(bourse);
  const int savedDate = bourse->date;
  struct Case {
    int period;
    size_t bars;     // the server's days make these bars
    uint32_t other;  // the volume of the newest bar's other days
  } cases[] = {{7, 2, 20}, {8, 1, 70}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.period);
    Make(GoldType, "AU9999", 3, c.period);
    std::vector<KLineBar> days;
    for (int day : {7, 8, 9, 10, 11, 14, 15, 16}) {  // two weeks, Monday to Friday and to Wednesday
      KLineBar bar{};
      bar.date = static_cast<uint32_t>(20261200 + day);
      bar.open = bar.high = bar.low = bar.close = 5000 + day;
      bar.volume = 10;
      days.push_back(bar);
    }
    Answer(days);
    ASSERT_EQ(c.bars, pane->Working().size());
    const CodeInfo gold = pane->GetStock()->codeInfo;
    auto push = [this, gold](uint32_t total) {
      const Bytes bytes = PushBytes({{gold, 30, 5100, 5100, total}});
      return pane->TakeAnswer(bytes.data(), bytes.size(), &view);
    };
    bourse->date = 20261216;
    EXPECT_EQ(0, push(1000)) << "the totals";
    ASSERT_EQ(1, push(1500));
    ASSERT_EQ(c.bars, pane->Working().size());
    EXPECT_EQ(c.other + 1500, pane->Working().back().volume) << "Wednesday holds its totals";
    ASSERT_EQ(1, push(1600));
    EXPECT_EQ(c.other + 1600, pane->Working().back().volume) << "never twice";
    EXPECT_EQ(5100, pane->Working().back().close);
    bourse->date = 20261217;
    ASSERT_EQ(1, push(200));
    ASSERT_EQ(c.bars, pane->Working().size()) << "Thursday is of the same bar";
    EXPECT_EQ(c.other + 1600 + 200, pane->Working().back().volume);
    EXPECT_EQ(20261217u, pane->Working().back().date);
    const std::vector<KLineBar>& received = pane->Road().Items()[0].received;
    ASSERT_EQ(days.size() + 1, received.size());
    EXPECT_EQ(20261216u, received[days.size() - 1].date) << "Wednesday's record stays";
    EXPECT_EQ(1600u, received[days.size() - 1].volume);
  }
  bourse->date = savedDate;
}

// The gold bourse's night in the periods built of minute records: the
// 15-, 30- and 60-minute bars of five-minute records and a multi-period of
// three minutes of one-minute records. The first push past the server's
// newest bar starts the next bar on the evening before, a push of that
// bar's last minute joins it, the minute after starts another.
TEST_F(TechPaneTest, NightPushesOfTheLongerMinutePeriodsStartTheNextBarOnTheEveningBefore) {
  const ScratchProfile scratch(*folder);
  CWinApp* app = scratch.app;
  ASSERT_NE(nullptr, app);
  app->WriteProfileInt("多日线天数", "多周期类型", 1);
  app->WriteProfileInt("多日线天数", "多分钟", 3);
  KindRecord* kind = GetKindInfo(GoldType);
  ASSERT_TRUE(kind);
  const KindRecord saved = *kind;
  const short sections[] = {1200, 1440, 0, 150, 540, 690, 810, 930};
  for (int i = 0; i < SectionCount * 2; ++i) kind->sections[i] = i < 8 ? sections[i] : -1;
  CQVBourseInfo* bourse = GetBourseInfoOfType(GoldType);
  ASSERT_TRUE(bourse);
  const int savedDate = bourse->date;
  bourse->date = 20261221;
  auto record = [](int kindOfDate, int hour, int minute) {
    KLineBar b{};
    b.date = PackDate(kindOfDate, 2026, 12, 21, hour, minute);  // dated by the trading day
    b.open = b.high = b.low = b.close = 5000;
    b.volume = 10;
    return b;
  };
  // the evening before the trading day; a bar ending at midnight is of 00:00
  auto evening = [](int minutes) {
    return PackDate(1, 2026, 12, minutes < 1440 ? 20 : 21, minutes % 1440 / 60, minutes % 60);
  };
  struct Case {
    int period, length;
    bool ofMinutes;  // one-minute records, else five-minute ones
  } cases[] = {{3, 15, false}, {4, 30, false}, {5, 60, false}, {9, 3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.period);
    Make(GoldType, "AU9999", 3, c.period);
    if (c.ofMinutes) Answer({record(1, 21, 58), record(1, 21, 59), record(1, 22, 0)});
    else Answer({record(2, 21, 55), record(2, 22, 0)});
    ASSERT_EQ(1u, pane->Working().size()) << "the bar of 22:00";
    EXPECT_EQ(evening(22 * 60), pane->Working()[0].date);
    const CodeInfo gold = pane->GetStock()->codeInfo;
    auto push = [this, gold](int minute, uint32_t total) {
      const Bytes bytes = PushBytes({{gold, minute, 5100, 5100, total}});
      return pane->TakeAnswer(bytes.data(), bytes.size(), &view);
    };
    // minute indexes count from the night's opening at 20:00
    EXPECT_EQ(0, push(121, 1000)) << "the totals";
    ASSERT_EQ(1, push(121, 1007));
    ASSERT_EQ(2u, pane->Working().size()) << "22:01 starts the next bar";
    EXPECT_EQ(evening(22 * 60 + (c.ofMinutes ? 1 : c.length)), pane->Working()[1].date);
    EXPECT_EQ(7u, pane->Working()[1].volume);
    EXPECT_EQ(10u * (c.ofMinutes ? 3 : 2), pane->Working()[0].volume) << "the server's bar stays";
    ASSERT_EQ(1, push(120 + c.length, 1010));
    ASSERT_EQ(2u, pane->Working().size()) << "the bar's last minute";
    EXPECT_EQ(evening(22 * 60 + c.length), pane->Working()[1].date);
    EXPECT_EQ(10u, pane->Working()[1].volume);
    ASSERT_EQ(1, push(121 + c.length, 1015));
    ASSERT_EQ(3u, pane->Working().size());
    EXPECT_EQ(evening(22 * 60 + (c.ofMinutes ? c.length + 1 : 2 * c.length)), pane->Working()[2].date);
    EXPECT_EQ(5u, pane->Working()[2].volume);
  }
  pane.reset();
  *kind = saved;
  bourse->date = savedDate;
}

TEST_F(TechPaneTest, PushesOfTheShortForeignExchangeRecordsUpdateTheNewestBar) {
  // class 0x8000 entries are 56 bytes: no lot size or extra value
  Make(ForexType, "EURUSD");
  Answer(RisingDays(60));
  CQVBourseInfo* bourse = GetBourseInfoOfType(ForexType);
  ASSERT_TRUE(bourse);
  bourse->date = 20260304;
  const CodeInfo code = pane->GetStock()->codeInfo;
  ASSERT_EQ(56, GetRealTimeDataSize(&code, 32));
  auto push = [this](const std::vector<TechQuote>& quotes) {
    const Bytes bytes = PushBytes(quotes);
    return pane->TakeAnswer(bytes.data(), bytes.size(), &view);
  };
  // (the class keeps no volumes, so no totals wait for a second push)
  ASSERT_EQ(1, push({{code, 30, 5600, 5610, 1000}}));
  EXPECT_EQ(5600, pane->Working().back().close);
  ASSERT_EQ(1, push({{code, 31, 5650, 5700, 1500}}));
  EXPECT_EQ(60u, pane->Working().size()) << "the same day";
  EXPECT_EQ(5650, pane->Working().back().close);
  EXPECT_EQ(5700, pane->Working().back().high);
  Bytes cut = PushBytes({{code, 32, 5660, 5700, 1600}});
  cut.resize(cut.size() - 4);
  EXPECT_EQ(0, pane->TakeAnswer(cut.data(), cut.size(), &view)) << "an entry cut short";
}

TEST_F(TechPaneTest, APaneThatGoesSavesWhatTheServerSentButNotThePushedBar) {
  CQVBaseMainFrame frame;
  SetBaseMainFrame(&view, &frame);
  Make(GoldType, "AU9999");
  Answer(RisingDays(40));
  GetBourseInfoOfType(GoldType)->date = 20260213;  // the day after the newest bar
  auto push = [this](uint32_t volume, int32_t price) {
    const Bytes bytes = PushBytes({{pane->GetStock()->codeInfo, 5, price, price, volume}});
    return pane->TakeAnswer(bytes.data(), bytes.size(), &view);
  };
  push(1000, 5400);
  ASSERT_EQ(1, push(1200, 5410));
  ASSERT_EQ(41u, pane->Working().size());
  const CodeInfo code = pane->GetStock()->codeInfo;
  pane.reset();
  CString path;
  const int16_t period = 1;
  store::GetStoreFilePath(path, &code, store::StoreType::Day, store::PathKind::Normal, "", &period);
  ASSERT_FALSE(path.IsEmpty());
  std::vector<store::StockDay> saved;
  ASSERT_TRUE(store::ReadHistoryFile(path, saved)) << path.GetString();
  ASSERT_EQ(40u, saved.size()) << "the pushed bar stays out";
  const std::vector<KLineBar> days = RisingDays(40);
  for (size_t i = 0; i < saved.size(); ++i) {
    EXPECT_EQ(static_cast<int32_t>(days[i].date), saved[i].date) << i;
    EXPECT_EQ(days[i].close, saved[i].close) << i;
  }
  // without a frame nothing is written
  SetBaseMainFrame(&view, nullptr);
  Make(GoldType, "AU9999");
  Answer(RisingDays(10));
  pane.reset();
  ASSERT_TRUE(store::ReadHistoryFile(path, saved));
  EXPECT_EQ(40u, saved.size());
}

TEST_F(TechPaneTest, PageKeysChangeTheInstrumentAndAskAgain) {
  Make(GoldType, "AU9999");
  Answer(RisingDays(30));
  StockUserInfo* silver = Stock(GoldType, "AG9999");
  std::vector<bool> asked;
  pane->pagingStock = [&](StockUserInfo*, bool forward) {
    asked.push_back(forward);
    return forward ? silver : nullptr;
  };
  posted.clear();
  EXPECT_EQ(0, pane->HandleCommand(VK_PRIOR, 0, 0)) << "no earlier instrument";
  EXPECT_EQ(30u, pane->Working().size());
  EXPECT_TRUE(posted.empty());
  ASSERT_EQ(1, pane->HandleCommand(VK_NEXT, 0, 0));
  EXPECT_EQ((std::vector<bool>{false, true}), asked);
  EXPECT_STREQ("AG9999", pane->GetStock()->GetCode());
  EXPECT_TRUE(pane->Working().empty());
  ASSERT_EQ(1u, posted.size());
  CodeInfo code{};
  memcpy(&code, posted[0][0].data() + 8, sizeof code);
  EXPECT_STREQ("AG9999", code.GetCode());
  // an answer for the instrument before is no longer taken
  const std::vector<KLineBar> days = RisingDays(5);
  const Bytes old =
      KLineAnswerBytes(0x0400, pane->LastSerial(), pane->Road().Key(), Stock(GoldType, "AU9999")->codeInfo, days);
  EXPECT_EQ(0, pane->TakeAnswer(old.data(), old.size(), &view));
  Answer(days);
  EXPECT_EQ(5u, pane->Working().size());
}

TEST_F(TechPaneTest, FunctionKeysHandTheMainRecordsToTheDialogService) {
  Make(GoldType, "AU9999");
  pane->RequestData();
  EXPECT_EQ(0, pane->HandleCommand(VK_F1, 0, 0)) << "no dialog service";
  Answer(RisingDays(60));
  struct Call {
    int kind, count;
    const KLineBar* records;
    StockUserInfo* stock;
  };
  std::vector<Call> calls;
  GetKLineHost().showDialog = [&calls](int kind, int count, const KLineBar* records, StockUserInfo* stock) {
    calls.push_back(Call{kind, count, records, stock});
    return 7;
  };
  EXPECT_EQ(7, pane->HandleCommand(VK_F1, 0, 0));
  EXPECT_EQ(7, pane->HandleCommand(VK_F2, 0, 0));
  ASSERT_EQ(2u, calls.size());
  for (const Call& call : calls) {
    EXPECT_EQ(101, call.kind);
    EXPECT_EQ(60, call.count);
    EXPECT_EQ(pane->Working().data(), call.records);
    EXPECT_EQ(pane->GetStock(), call.stock);
  }
  EXPECT_EQ(5000, calls[0].records[0].close);
  // another instrument without records yet: no records, the new instrument
  pane->ChangeStockTo(Stock(GoldType, "AG9999"));
  pane->HandleCommand(VK_F2, 0, 0);
  ASSERT_EQ(3u, calls.size());
  EXPECT_EQ(0, calls[2].count);
  EXPECT_EQ(nullptr, calls[2].records);
  ASSERT_TRUE(calls[2].stock);
  EXPECT_STREQ("AG9999", calls[2].stock->codeInfo.GetCode().GetString());
}

TEST_F(TechPaneTest, LongerPeriodsAreBuiltFromTheirBaseRecords) {
  Make(GoldType, "AU9999", 3, 8);                     // months from days
  const std::vector<KLineBar> days = RisingDays(60);  // January, February, four days of March
  Answer(days);
  ASSERT_EQ(3u, pane->Working().size());
  const KLineBar& january = pane->Working()[0];
  EXPECT_EQ(days[0].open, january.open);
  EXPECT_EQ(days[27].close, january.close);
  EXPECT_EQ(days[27].high, january.high);
  EXPECT_EQ(days[0].low, january.low);
  uint32_t volume = 0;
  for (int i = 0; i < 28; ++i) volume += days[i].volume;
  EXPECT_EQ(volume, january.volume);
  EXPECT_EQ(days[59].close, pane->Working()[2].close);
  EXPECT_EQ(60u, pane->Road().Items()[0].received.size()) << "the received records stay days";
  EXPECT_EQ(3, pane->FindFigureByName("MACD")->DataCount());
  // the day period shows the records as they came
  pane->HandleCommand(VK_F8, 6, 6);
  Answer(days);
  EXPECT_EQ(60u, pane->Working().size());
}

}  // namespace

// An overlay is asked in the same batch from the start, its records are
// aligned to the main dates (a date it lacks gives an empty record, which
// the reciprocal prices leave at 0), and it goes when the pane turns to its
// instrument.
TEST_F(TechPaneTest, OverlaysAreAskedAlignedToTheMainDatesAndGoWhenThePaneTurnsToThem) {
  Make(GoldType, "AU9999");
  EXPECT_EQ(nullptr, pane->AddOverlay(Stock(GoldType, "AU9999"))) << "the pane's own instrument";
  CDrawTechKLine* overlay = pane->AddOverlay(Stock(GoldType, "AG9999"));
  ASSERT_NE(nullptr, overlay);
  EXPECT_EQ(nullptr, pane->AddOverlay(Stock(GoldType, "AG9999"))) << "shown already";
  EXPECT_TRUE(pane->HasOverlays());
  EXPECT_EQ(1u, pane->ItemOf(overlay));
  EXPECT_EQ(0u, pane->ItemOf(pane->GetMainFigure()));
  EXPECT_EQ((FigureList{{"KLINE", "MA", "净值", "KLINE"}, {"VOL"}, {"MACD"}}), pane->Regions());
  EXPECT_EQ(pane->FindFigureByName("MACD"), pane->GetIndicatorFigure());

  posted.clear();
  pane->RequestData();
  ASSERT_EQ(1u, posted.size());
  ASSERT_EQ(3u, posted[0].size()) << "the main, the overlay, the real-time request";
  const CodeInfo silver = MakeCode(GoldType, "AG9999");
  EXPECT_EQ(0, memcmp(posted[0][1].data() + 8, &silver, sizeof silver));
  EXPECT_EQ(0, Get<int32_t>(posted[0][1], 24)) << "start";
  EXPECT_EQ(Get<uint16_t>(posted[0][0], 28), Get<uint16_t>(posted[0][1], 28)) << "count + start of the main";

  const std::vector<KLineBar> days = RisingDays(20);
  Answer(days);
  std::vector<KLineBar> other;
  for (int i = 0; i < 20; i += 2) {
    KLineBar bar = days[i];
    bar.open = bar.low = 290 + i;
    bar.close = 300 + i;
    bar.high = 310 + i;
    other.push_back(bar);
  }
  KLineBar later = other.back();
  later.date = 20260301;  // a date the main instrument lacks
  other.push_back(later);
  const Bytes answer = KLineAnswerBytes(0x0400, pane->LastSerial(), pane->Road().Key(), silver, other);
  EXPECT_EQ(0,
            pane->TakeAnswer(KLineAnswerBytes(0x0400, pane->LastSerial(), pane->Road().Key() + 1, silver, other).data(),
                             answer.size(), &view))
      << "another key";
  ASSERT_EQ(20u, pane->WorkingOf(1).size()) << "aligned to the main records before its own arrive";
  for (const KLineBar& bar : pane->WorkingOf(1)) EXPECT_EQ(0u, bar.date);
  EXPECT_EQ(1, pane->TakeAnswer(answer.data(), answer.size(), &view));
  const std::vector<KLineBar>& aligned = pane->WorkingOf(1);
  ASSERT_EQ(20u, aligned.size());
  for (int i = 0; i < 20; ++i) {
    if (i % 2) {
      EXPECT_EQ(0u, aligned[i].date) << i;
      EXPECT_EQ(0, aligned[i].close) << i;
    } else {
      EXPECT_EQ(days[i].date, aligned[i].date) << i;
      EXPECT_EQ(300 + i, aligned[i].close) << i;
    }
  }
  EXPECT_EQ(aligned.data(), overlay->Bars());
  EXPECT_EQ(20, overlay->DataCount());
  EXPECT_EQ(days[19].close, pane->Working().back().close) << "the main records stay";

  // the reciprocal prices: u * u / v, and 0 where there is no record
  const int64_t square = static_cast<int64_t>(pane->PriceUnit()) * pane->PriceUnit();
  pane->SetInversePrices(true);
  EXPECT_EQ(static_cast<int32_t>(square / 300), pane->WorkingOf(1)[0].close);
  EXPECT_EQ(0, pane->WorkingOf(1)[1].close);
  EXPECT_EQ(static_cast<int32_t>(square / days[0].close), pane->Working()[0].close);
  pane->SetInversePrices(false);
  EXPECT_EQ(300, pane->WorkingOf(1)[0].close);

  // a period change (forced) clears the overlay's records and keeps it
  pane->HandleCommand(VK_F8, 6, 6);
  ASSERT_TRUE(pane->HasOverlays());
  EXPECT_TRUE(pane->Road().Items()[1].received.empty());
  EXPECT_EQ(1u, pane->ItemOf(overlay));
  // a new main instrument keeps the overlay, unless it is the overlay's
  pane->ChangeStockTo(Stock(FuturesType, "CU2601"));
  EXPECT_TRUE(pane->HasOverlays());
  pane->ChangeStockTo(Stock(GoldType, "AG9999"));
  EXPECT_FALSE(pane->HasOverlays());
  EXPECT_EQ(0u, pane->ItemOf(overlay));
  EXPECT_EQ((FigureList{{"KLINE", "MA", "净值"}, {"VOL"}, {"MACD"}}), pane->Regions());
  // a figure list removes the overlays with their figures
  ASSERT_NE(nullptr, pane->AddOverlay(Stock(GoldType, "AU9999")));
  pane->ApplyFigureList(false, FigureList{{"KLINE"}, {"VOL"}});
  EXPECT_FALSE(pane->HasOverlays());
  EXPECT_EQ((FigureList{{"KLINE"}, {"VOL"}}), pane->Regions());
}

namespace {
template <class T>
void Append(std::string& out, T value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}
// The ex-rights file of one code: its events as (local midnight, bonus).
std::string ExRightsFile(const char* code, int32_t when, float bonus) {
  std::string file(12, '\0');
  std::string head(16, '\0');
  memcpy(&head[2], code, strlen(code));
  file += head;
  Append<int32_t>(file, when);
  Append<float>(file, bonus);
  Append<float>(file, 0);
  Append<float>(file, 0);
  Append<float>(file, 0);
  Append<int32_t>(file, -1);
  return file;
}
MarkNode* EntryOf(const CCutTechAnalysis& pane, const KLineBar& bar) {
  if (bar.mark == 0 || static_cast<INT_PTR>(bar.mark) > pane.Marks().GetSize()) return nullptr;
  return static_cast<MarkNode*>(pane.Marks().GetAt(bar.mark - 1));
}
}  // namespace

// With automatic ex-rights the bars before an event are adjusted and the
// bar of its date is marked; the outside information module's items mark
// the bars of their dates (only answers of its type and serial reach it);
// the data source's special dates are marked too.
TEST_F(TechPaneTest, ExRightsInformationItemsAndSpecialDatesMarkTheBars) {
  const std::vector<KLineBar> days = RisingDays(20);
  struct tm midnight {};
  midnight.tm_year = 2026 - 1900, midnight.tm_mon = 0, midnight.tm_mday = static_cast<int>(days[9].date % 100);
  midnight.tm_isdst = -1;
  WriteFileBytes(folder->Native("Setting/default.PWR"),
                 ExRightsFile("AU9999", static_cast<int32_t>(mktime(&midnight)), 1.0f));
  ASSERT_EQ(1, LoadChuQuanFile(""));
  const uint64_t saved = GetPublicData()->chartFlags;
  GetPublicData()->chartFlags = (saved & ~0xC0000ull) | 0x40000;  // "日线图, 自动除权"

  Make(GoldType, "AU9999");
  Answer(days);
  const std::vector<KLineBar>& bars = pane->Working();
  ASSERT_EQ(20u, bars.size());
  EXPECT_EQ(days[0].close / 2, bars[0].close) << "one share became two";
  EXPECT_EQ(days[8].high / 2, bars[8].high);
  EXPECT_EQ(days[9].close, bars[9].close) << "from the event on";
  MarkNode* event = EntryOf(*pane, bars[9]);
  ASSERT_NE(nullptr, event);
  EXPECT_NE(0, event->GetSlot(1)->value) << "the event";
  EXPECT_EQ(0u, bars[8].mark);
  EXPECT_EQ(days[0].close, pane->Road().Items()[0].received[0].close) << "what was received stays";

  GetPublicData()->chartFlags = saved & ~0xC0000ull;
  pane->PrepareMainData();
  EXPECT_EQ(days[0].close, pane->Working()[0].close);
  EXPECT_EQ(0u, pane->Working()[9].mark);

  int calls = 0;
  GetTrendHost().infoSerial = [] { return 9; };
  GetTrendHost().infoExport = [&](const uint8_t* answer, int length, int code, std::vector<InfoIndexSub>* items) {
    ++calls;
    EXPECT_EQ(0x101, code);
    InfoIndexSub item{};
    memcpy(item.head + 3, &days[4].date, 4);
    strcpy(item.text, "公告");
    items->push_back(item);
    items->push_back(item);
    return 1;
  };
  Bytes info(24, 0);
  Put<uint16_t>(info, 0, 0x0113);
  info[2] = 9;
  EXPECT_EQ(0, pane->TakeInfoAnswer(info.data(), info.size(), &view)) << "another type";
  Put<uint16_t>(info, 0, 0x0112);
  info[2] = 8;
  EXPECT_EQ(0, pane->TakeInfoAnswer(info.data(), info.size(), &view)) << "another serial";
  EXPECT_EQ(0, calls);
  info[2] = 9;
  EXPECT_EQ(1, pane->TakeInfoAnswer(info.data(), info.size(), &view));
  EXPECT_EQ(1, calls);
  EXPECT_TRUE(pane->Working()[4].flags & 0x0400);
  EXPECT_FALSE(pane->Working()[5].flags & 0x0400);
  ASSERT_NE(nullptr, EntryOf(*pane, pane->Working()[4]));
  EXPECT_EQ(2, EntryOf(*pane, pane->Working()[4])->GetSlot(2)->value) << "two items of that date";

  pane->SetSpecialDates({days[6].date});
  EXPECT_EQ(0x2100, pane->Working()[6].flags & 0x2100);
  ASSERT_NE(nullptr, EntryOf(*pane, pane->Working()[6]));
  EXPECT_EQ(static_cast<int32_t>(days[6].date), EntryOf(*pane, pane->Working()[6])->GetSlot(0)->value);
  EXPECT_TRUE(pane->Working()[4].flags & 0x0400) << "the information items stay";
  EXPECT_FALSE(pane->Working()[7].flags & 0x0100);

  GetTrendHost().infoSerial = nullptr;
  GetTrendHost().infoExport = nullptr;
  GetPublicData()->chartFlags = saved;
  ClearChuQuanTable(true);
}

// The text of an ex-rights event lists the fields that are not 0 per ten
// shares, three decimals without trailing zeros; only a comma at the very
// end goes.
TEST(KLineMarkHints, TheExRightsTextListsTheEventsFieldsPerTenShares) {
  struct Case {
    float bonus, rights, price, dividend;
    const char* text;
  } cases[] = {
      {0.3f, 0, 0, 0.05f, "2026年01月10日除权(每十股:送3股,红利0.5元)"},
      {0, 0.25f, 4.5f, 0, "2026年01月10日除权(每十股:配2.5股,配股价4.5)"},
      {0.1234f, 0, 0, 0, "2026年01月10日除权(每十股:送1.234股)"},
      {0, 0, 0, 0, "2026年01月10日除权(每十股:)"},
  };
  for (const Case& c : cases) {
    ChuQuanData event;
    event.date = 20260110;
    event.bonus = c.bonus, event.rights = c.rights, event.rightsPrice = c.price, event.dividend = c.dividend;
    EXPECT_EQ(CString(c.text), CCutTechAnalysis::ExRightsHintText(event));
  }
}

// Hovering the price bars' marks: the ex-rights event in the bottom band
// within 8 pixels of its bar, found from up to three bars before and two
// after; the information items in the top band, one a line; nothing
// elsewhere. The view's tip shows a hint once, and a double click on the
// ex-rights mark asks for the ex-rights data (30030).
TEST_F(TechPaneTest, TheMarksOfThePriceBarsGiveTheirHintsAndTheExRightsData) {
  const std::vector<KLineBar> days = RisingDays(20);
  struct tm midnight {};
  midnight.tm_year = 2026 - 1900, midnight.tm_mon = 0, midnight.tm_mday = static_cast<int>(days[9].date % 100);
  midnight.tm_isdst = -1;
  WriteFileBytes(folder->Native("Setting/default.PWR"),
                 ExRightsFile("AU9999", static_cast<int32_t>(mktime(&midnight)), 1.0f));
  ASSERT_EQ(1, LoadChuQuanFile(""));
  const uint64_t saved = GetPublicData()->chartFlags;
  GetPublicData()->chartFlags = (saved & ~0xC0000ull) | 0x40000;
  Make(GoldType, "AU9999");
  Answer(days);
  GetTrendHost().infoSerial = [] { return 9; };
  GetTrendHost().infoExport = [&](const uint8_t*, int, int, std::vector<InfoIndexSub>* items) {
    InfoIndexSub item{};
    memcpy(item.head + 3, &days[4].date, 4);
    strcpy(item.text, "  公告 ");
    items->push_back(item);
    strcpy(item.text, "年报");
    items->push_back(item);
    return 1;
  };
  Bytes info(24, 0);
  Put<uint16_t>(info, 0, 0x0112);
  info[2] = 9;
  ASSERT_EQ(1, pane->TakeInfoAnswer(info.data(), info.size(), &view));

  CDrawTechKLine* kline = pane->FindFigure(KLineFigureId::KLine);
  ASSERT_TRUE(kline);
  const RECT plot = kline->PlotRect();
  auto xOf = [&](int bar) { return static_cast<int>(kline->XOfBar(bar)); };
  ASSERT_GE(xOf(4), 0);
  ASSERT_GE(xOf(9), 0);
  const std::string exRights = "除权日提示|2026年01月10日除权(每十股:送10股)";
  struct Case {
    int bar, dx, y;
    std::string hint;  // empty: none
  } cases[] = {
      {9, 0, plot.bottom - 2, exRights},
      {9, 8, plot.bottom - 17, exRights},
      {7, 0, plot.bottom - 5, exRights},
      {11, 0, plot.bottom - 5, exRights},
      {12, 0, plot.bottom - 5, exRights},
      {13, 0, plot.bottom - 5, ""},
      {6, 0, plot.bottom - 5, ""},
      {9, 9, plot.bottom - 2, ""},
      {9, 0, plot.bottom - 18, ""},
      {4, 0, plot.top + 3, "|1、公告\r\n2、年报"},
      {6, 0, plot.top + 16, "|1、公告\r\n2、年报"},
      {4, 0, plot.top + 17, ""},
      {8, 0, plot.top + 3, ""},
  };
  for (const Case& c : cases) {
    DataTipInfo tip;
    const int written = pane->GetMarkHint(tip, kline, c.bar, xOf(c.bar) + c.dx, c.y);
    EXPECT_EQ(!c.hint.empty(), written == 1) << c.bar << " " << c.dx << " " << c.y;
    if (written) EXPECT_EQ(c.hint, std::string(tip.title) + "|" + std::string(tip.text)) << c.bar;
  }
  DataTipInfo tip;
  EXPECT_EQ(0, pane->GetMarkHint(tip, pane->Figures().back(), 9, xOf(9), plot.bottom - 2)) << "not the price bars";

  // the hover shows the hint through the view, once while it stays
  pane->HitTestHandle(xOf(9), plot.bottom - 2, &view, 0, 0);
  pane->HitTestHandle(xOf(9) + 1, plot.bottom - 3, &view, 0, 0);
  EXPECT_EQ((std::vector<std::string>{exRights}), view.tips);
  pane->HitTestHandle(xOf(14), plot.top + 40, &view, 0, 0);
  pane->HitTestHandle(xOf(9), plot.bottom - 2, &view, 0, 0);
  EXPECT_EQ(2u, view.tips.size()) << "shown again after the mouse left it";

  // the double click on the event asks for the ex-rights data; elsewhere the
  // crosshair switches as before
  view.objectCommands.clear();
  const uint64_t cross = GetPublicData()->chartFlags & KLineCross::Mode;
  EXPECT_EQ(1, pane->OnLButtonDblClk(0, xOf(9), plot.bottom - 2, &view));
  EXPECT_EQ((std::vector<UINT>{30030}), view.objectCommands);
  EXPECT_EQ(cross, GetPublicData()->chartFlags & KLineCross::Mode) << "the crosshair stays as it was";
  EXPECT_EQ(1, pane->OnLButtonDblClk(0, xOf(14), plot.top + 40, &view));
  EXPECT_EQ(1u, view.objectCommands.size()) << "no mark there";

  GetTrendHost().infoSerial = nullptr;
  GetTrendHost().infoExport = nullptr;
  GetPublicData()->chartFlags = saved;
  ClearChuQuanTable(true);
}

// The data window (the view's object 40008) follows a bar of the day
// bars with the price figure's bars and scale; the whole range with chart
// option 0x200000; nothing in other periods.
TEST_F(TechPaneTest, TheDataWindowFollowsABarOfTheDayBars) {
  const std::vector<KLineBar> days = RisingDays(20);
  Make(GoldType, "AU9999");
  Answer(days);
  CDrawTechKLine window;
  window.SetObjectID(CDrawTechKLine::MoveCostSideId, 2);
  window.SetRect(RECT{0, 0, 120, 200}, nullptr);
  EXPECT_EQ(0, pane->UpdateDataWindow(3)) << "no window in the view";
  view.objects.push_back(&window);
  CDrawTechKLine* kline = pane->FindFigure(KLineFigureId::KLine);
  ASSERT_EQ(1, pane->UpdateDataWindow(3));
  EXPECT_EQ(kline->Bars(), window.Bars());
  EXPECT_EQ(3, window.CursorIndex());
  double hi = 0, lo = 0, windowHi = 0, windowLo = 0;
  ASSERT_TRUE(kline->DrawnRange(hi, lo));
  ASSERT_TRUE(window.DrawnRange(windowHi, windowLo));
  EXPECT_EQ(hi, windowHi);
  EXPECT_EQ(lo, windowLo);
  EXPECT_EQ(1, pane->UpdateDataWindow(50));
  EXPECT_EQ(19, window.CursorIndex()) << "past the records: the newest";
  const uint64_t saved = GetPublicData()->chartFlags;
  GetPublicData()->chartFlags |= KLineCross::DataWindowWholeRange;
  ASSERT_EQ(1, pane->UpdateDataWindow(3));
  ASSERT_TRUE(window.DrawnRange(windowHi, windowLo));
  EXPECT_EQ(days[19].high, windowHi);
  EXPECT_EQ(days[0].low, windowLo);
  GetPublicData()->chartFlags = saved;
  pane->ChangePeriod(5, pane->GetStock());
  EXPECT_EQ(0, pane->UpdateDataWindow(3)) << "minute bars";
  view.objects.clear();
}

// A new overlay shows what the local store holds of its instrument before
// the server answers: its records aligned to the main dates; an
// instrument the store does not know waits for the server.
TEST_F(TechPaneTest, ANewOverlayReadsItsRecordsFromTheLocalStore) {
  CQVBaseMainFrame frame;
  SetBaseMainFrame(&view, &frame);
  // the server's answer for AG9999 goes to the store
  Make(GoldType, "AG9999");
  pane->RequestData();
  std::vector<KLineBar> silver = RisingDays(30);
  for (KLineBar& bar : silver) bar.close += 1000;
  Answer(silver, 0x0402);
  ASSERT_EQ(30u, pane->Working().size());
  Make(GoldType, "AU9999");
  pane->RequestData();
  const std::vector<KLineBar> gold = RisingDays(20);
  Answer(gold, 0x0402);
  EXPECT_EQ(0, pane->ReadOverlayHistory(0)) << "not the main item";
  posted.clear();
  ASSERT_EQ(0, pane->AddOverlay(Stock(GoldType, "AG9999"), KLineFigureId::KLine, "KLINE"));
  const std::vector<KLineBar>& overlay = pane->WorkingOf(1);
  ASSERT_EQ(gold.size(), overlay.size()) << "aligned to the main dates";
  EXPECT_EQ(gold[5].date, overlay[5].date);
  EXPECT_EQ(silver[5].close, overlay[5].close);
  EXPECT_EQ(1u, posted.size()) << "the server is asked all the same";
  pane.reset();
  SetBaseMainFrame(&view, nullptr);
  // the store's files go with the test
  for (const char* code : {"AG9999", "AU9999"}) {
    const CodeInfo key = MakeCode(GoldType, code);
    CString path;
    const int16_t period = 1;
    store::GetStoreFilePath(path, &key, store::StoreType::Day, store::PathKind::Normal, "", &period);
    ::DeleteFileA(path);
  }
}

// The bars between dates count from the bar of the start date (or the one
// before it) to that of the end date; the range statistics of the price
// bars take the dates, or the page without them; the page's range in per
// cent is measured from the first shown open.
TEST_F(TechPaneTest, TheBarsBetweenDatesAndTheRangeStatisticsOfThePriceBars) {
  const std::vector<KLineBar> days = RisingDays(40);  // 20260101 ... 20260128, 20260201 ...
  Make(GoldType, "AU9999");
  Answer(days);
  CDrawTechKLine* kline = pane->FindFigure(KLineFigureId::KLine);
  ASSERT_TRUE(kline);
  struct Between {
    uint32_t start, end;
    int count;
  } counts[] = {{20260101, 20260110, 10}, {20260129, 20260202, 3}, {20251201, 20251231, 0},
                {20251201, 20260103, 0},  {20260105, 20260105, 1}, {20260110, 20260105, 0}};
  for (const Between& c : counts) EXPECT_EQ(c.count, kline->CountBarsBetween(c.start, c.end)) << c.start;

  TrendRangeStats stats;
  stats.startDate = 20260103;
  stats.endDate = 20260107;
  ASSERT_EQ(1, pane->FillRangeStatistics(stats));
  EXPECT_EQ(5, stats.count);
  EXPECT_EQ(days[2].open, stats.firstPrice);
  EXPECT_EQ(days[1].close, stats.priceBefore);
  EXPECT_EQ(days[6].high, stats.highPrice);
  EXPECT_EQ(days[2].low, stats.lowPrice);
  EXPECT_EQ(days[6].close, stats.lastPrice);
  EXPECT_EQ(0, memcmp(&stats.code, &pane->GetStock()->codeInfo, sizeof stats.code));
  double closes = 0, volume = 0;
  for (int i = 2; i <= 6; ++i) closes += days[i].close, volume += days[i].volume;
  EXPECT_DOUBLE_EQ(closes, stats.averageSum);
  EXPECT_DOUBLE_EQ(volume, stats.volume);
  EXPECT_LT(stats.firstTime, stats.lastTime);
  EXPECT_GT(stats.firstTime, 0);
  // an end before the start leaves the record as it was
  TrendRangeStats reversed;
  reversed.startDate = 20260110;
  reversed.endDate = 20260105;
  EXPECT_EQ(0, pane->FillRangeStatistics(reversed));
  EXPECT_EQ(0, reversed.count);
  // without dates nor a selection: the page
  TrendRangeStats page;
  ASSERT_EQ(1, pane->FillRangeStatistics(page));
  EXPECT_EQ(kline->DrawEnd() - kline->FirstShown(), page.count);
  EXPECT_EQ(static_cast<int32_t>(days[kline->DrawEnd() - 1].date), page.endDate);

  double high = 0, low = 0;
  ASSERT_EQ(1, kline->GetRangePercents(high, low));
  const double reference = days[kline->FirstShown()].open;
  EXPECT_DOUBLE_EQ((days[kline->DrawEnd() - 1].high - reference) * 100.0 / reference, high);
  EXPECT_DOUBLE_EQ((days[kline->FirstShown()].low - reference) * 100.0 / reference, low);
}

// An information index of the day bars (0x501 or 0x502 with the path kind
// "%s盘后资讯路径") of the pane's instrument and last batch: its date groups
// mark the bars of their dates with their item counts. Another instrument's
// index, an old serial or another path kind leave the bars unmarked.
TEST_F(TechPaneTest, AnInformationIndexOfTheInstrumentMarksTheBarsOfItsDates) {
  const std::vector<KLineBar> days = RisingDays(12);
  struct Case {
    uint16_t type;
    const char* code;
    int serialStep;
    const char* format;
    bool taken;
  } cases[] = {
      {0x0501, "AU9999", 0, "%s盘后资讯路径", true},  {0x0502, "AU9999", 0, "%s盘后资讯路径", true},
      {0x0501, "AG9999", 0, "%s盘后资讯路径", false}, {0x0501, "AU9999", -1, "%s盘后资讯路径", false},
      {0x0501, "AU9999", 0, "%s分时资讯路径", false}, {0x0A01, "AU9999", 0, "%s盘后资讯路径", false},
  };
  // two items of the fifth bar's date, one of the eighth's
  auto sendIndex = [&](const Case& c) {
    InfoRecord items[3] = {};
    const uint32_t dates[3] = {days[4].date, days[4].date, days[7].date};
    for (int i = 0; i < 3; ++i) {
      items[i].group = static_cast<int32_t>(dates[i]);
      strcpy(items[i].title, "公告");
      strcpy(items[i].path, "a.htm");
    }
    Bytes answer(420 + sizeof items, 0);
    Put<uint16_t>(answer, 0, c.type);
    answer[2] = static_cast<uint8_t>(pane->LastSerial() + c.serialStep);
    const CodeInfo code = MakeCode(GoldType, c.code);
    memcpy(answer.data() + 8, &code, sizeof code);
    const std::string key = std::string(c.format) + "; ;" + c.format + ";infopath.ini";
    memcpy(answer.data() + 32, key.c_str(), key.size());
    Put<int32_t>(answer, 416, static_cast<int32_t>(sizeof items));
    memcpy(answer.data() + 420, items, sizeof items);
    quotepackets::CommNotifyData note{};
    note.size = sizeof note;
    note.kind = quotepackets::NotifyReceive;
    note.status = quotepackets::StatusComplete;
    note.total = note.done = static_cast<int32_t>(answer.size());
    note.data = platform::IdOf(answer.data());
    pane->OnAnswerData(&note, &view);
    platform::ReleaseId(answer.data());
  };
  for (const Case& c : cases) {
    Make(GoldType, "AU9999");
    Answer(days);
    sendIndex(c);
    const std::vector<KLineBar>& bars = pane->Working();
    ASSERT_EQ(days.size(), bars.size()) << c.type << " " << c.code << " " << c.format;
    EXPECT_EQ(c.taken, (bars[4].flags & 0x0400) != 0) << c.type << " " << c.code << " " << c.format;
    EXPECT_EQ(c.taken, (bars[7].flags & 0x0400) != 0) << c.type << " " << c.code << " " << c.format;
    EXPECT_FALSE(bars[5].flags & 0x0400);
    if (!c.taken) continue;
    ASSERT_NE(nullptr, EntryOf(*pane, bars[4]));
    EXPECT_EQ(2, EntryOf(*pane, bars[4])->GetSlot(2)->value) << "two items of that date";
    EXPECT_EQ(1, EntryOf(*pane, bars[7])->GetSlot(2)->value);
  }
  // the items are the instrument's: another instrument's bars of the same
  // dates are not marked
  Make(GoldType, "AU9999");
  Answer(days);
  sendIndex(cases[0]);
  ASSERT_TRUE(pane->Working()[4].flags & 0x0400);
  pane->ChangeStock(Stock(GoldType, "AG9999"));
  Answer(days);
  ASSERT_EQ(days.size(), pane->Working().size());
  EXPECT_FALSE(pane->Working()[4].flags & 0x0400);
}

// The pane's small services: the back text by the zoom stack, the figure at
// a point, the active figure, its items' codes, and an index overlay that
// follows the instrument's market index.
TEST_F(TechPaneTest, BackTextFigureAtAPointActiveFigureCodesAndTheIndexOverlay) {
  Make(GoldType, "AU9999");
  EXPECT_STREQ("返回(&B)", pane->GetBackMenuText());
  ZoomInAndOutData zoom;
  zoom.kind = 1;
  zoom.a = 20;
  zoom.b = 10;
  zoom.next = new ZoomInAndOutData;
  zoom.next->kind = 2;
  zoom.next->a = 7;
  Answer(RisingDays(60));
  pane->ApplyZoom(zoom);
  ASSERT_EQ(1u, pane->ZoomDepth());
  EXPECT_STREQ("取消放大(&B)", pane->GetBackMenuText());
  pane->GoBack();
  EXPECT_STREQ("返回(&B)", pane->GetBackMenuText());

  const std::vector<RECT> rects = pane->RegionRects();
  ASSERT_EQ(3u, rects.size());
  EXPECT_EQ(pane->GetMainFigure(), pane->FigureAtPoint(0, POINT{100, rects[0].top + 5}));
  EXPECT_EQ(pane->FindFigureByName("MACD"), pane->FigureAtPoint(0, POINT{100, rects[2].top + 5}));
  EXPECT_EQ(nullptr, pane->FigureAtPoint(1, POINT{100, rects[0].top + 5}));
  EXPECT_EQ(nullptr, pane->FigureAtPoint(0, POINT{100, 1000}));

  EXPECT_EQ(nullptr, pane->GetFigureOrSelected(static_cast<uint32_t>(-1)));
  CDrawTechKLine* volume = pane->FindFigure(KLineFigureId::Volume);
  ASSERT_NE(nullptr, volume);
  volume->SetActive(1);
  EXPECT_EQ(volume, pane->GetFigureOrSelected(static_cast<uint32_t>(-1)));
  EXPECT_EQ(pane->GetMainFigure(), pane->GetFigureOrSelected(KLineFigureId::KLine));
  volume->Show(0, nullptr);
  EXPECT_EQ(nullptr, pane->GetFigureOrSelected(static_cast<uint32_t>(-1))) << "hidden";

  EXPECT_TRUE(pane->IsMyCode(MakeCode(GoldType, "AU9999")));
  EXPECT_FALSE(pane->IsMyCode(MakeCode(GoldType, "AG9999")));
  ASSERT_NE(nullptr, pane->AddOverlay(Stock(GoldType, "AG9999")));
  EXPECT_TRUE(pane->IsMyCode(MakeCode(GoldType, "AG9999")));
  // with an index overlay, overlay 1 takes the market index of the new
  // instrument (an empty code without one) and stays
  pane->SetIndexOverlay(true);
  pane->ChangeStockTo(Stock(FuturesType, "CU2601"));
  ASSERT_TRUE(pane->HasOverlays());
  const StockUserInfo* index = GetMajorIndexStock(26);
  const CodeInfo expected = index ? index->codeInfo : CodeInfo{};
  EXPECT_EQ(0, memcmp(&expected, &pane->Road().Items()[1].code, sizeof expected));
  EXPECT_FALSE(pane->IsMyCode(MakeCode(GoldType, "AG9999")));
}

namespace {
// A main frame with a window that records the indicator commands it gets.
class TechCommandFrame : public CQVBaseMainFrame {
 public:
  CWnd* GetFrameWnd() override { return &window; }
  int OnTechCommand(int command, const char* name, int kind) override {
    calls.push_back(std::to_string(command) + " " + name + " " + std::to_string(kind));
    return 5;
  }
  CWnd window;
  std::vector<std::string> calls;
};
}  // namespace

// The indicator menu's commands reach the active figure's indicator, else
// the indicator figure's; they go to the main frame with the formula's name
// and kind, and nowhere without a main frame.
TEST_F(TechPaneTest, IndicatorCommandsGoToTheMainFrameWithTheFormula) {
  Make(GoldType, "AU9999");
  Answer(RisingDays(30));
  EXPECT_EQ(0, pane->OnCommand(28721, &view)) << "no main frame";
  TechCommandFrame frame;
  EXPECT_EQ(5, pane->OnCommand(28721, &view));
  EXPECT_EQ(5, pane->OnCommand(28735, &view));
  pane->FindFigure(KLineFigureId::Volume)->SetActive(1);
  EXPECT_EQ(5, pane->IndicatorOf(pane->FindFigureByName("VOL"))->AdjustParams());
  EXPECT_EQ(5, pane->OnCommand(28722, &view));
  EXPECT_EQ((std::vector<std::string>{"28721 MACD 1", "28735 MACD 1", "28721 VOL 1", "28722 VOL 1"}), frame.calls);
  EXPECT_EQ(1, pane->OnCommand(28724, &view)) << "the pane's own bar command, not an indicator command";
  EXPECT_EQ(4u, frame.calls.size());
}

// The recalculation after the cost-distribution settings changed keeps the
// cursor where it is, or moves it to the position asked for.
TEST_F(TechPaneTest, ARecalculationKeepsTheCursorAtItsPosition) {
  Make(GoldType, "AU9999");
  Answer(RisingDays(50));
  ASSERT_EQ(49, pane->GetCursorIndex());
  pane->RecalcAtPosition(nullptr, 10);
  EXPECT_EQ(10, pane->GetCursorIndex());
  EXPECT_EQ(50u, pane->Working().size());
  const std::vector<KLineBar> more = RisingDays(60);
  pane->RecalcAtPosition(&more, -1);
  EXPECT_EQ(60u, pane->Working().size());
  EXPECT_EQ(10, pane->GetCursorIndex());
  pane->RecalcAtPosition(nullptr, 500);  // beyond the bars: the newest
  EXPECT_EQ(59, pane->GetCursorIndex());
  CCutTechAnalysis alone;  // without a view nothing happens
  alone.RecalcAtPosition(&more, 3);
  EXPECT_TRUE(alone.Working().empty());
}

// New records take the cursor to the bar nearest the target date; a push
// leaves the page where the user scrolled it and a cursor on the newest bar
// on the newest bar.
TEST_F(TechPaneTest, TheCursorGoesToTheTargetDateAndAPushKeepsThePage) {
  Make(GoldType, "AU9999");
  const std::vector<KLineBar> days = RisingDays(300);
  Answer(days);
  CDrawTechKLine* main = pane->GetMainFigure();
  const int shown = main->ShownCount();
  ASSERT_GT(shown, 20);
  ASSERT_LT(shown, 280);
  EXPECT_EQ(299, pane->GetCursorIndex());
  EXPECT_EQ(300 - shown, main->FirstShown());

  struct Case {
    uint32_t target;
    int cursor;
  } cases[] = {
      {days[20].date, 20},
      {days[150].date + 0, 150},
      {20260229, 56},  // no such day: the nearest, the later on a tie (28 Feb and 1 Mar)
  };
  for (const Case& c : cases) {
    pane->SetTargetDate(static_cast<int32_t>(c.target));
    Answer(days);
    EXPECT_EQ(c.cursor, pane->GetCursorIndex()) << c.target;
    for (const char* name : {"KLINE", "VOL", "MACD"}) {
      CDrawTechKLine* figure = pane->FindFigureByName(name);
      EXPECT_EQ(c.cursor, figure->CursorIndex()) << name << " " << c.target;
      EXPECT_LE(figure->FirstShown(), c.cursor) << name << " " << c.target;
      EXPECT_GT(figure->FirstShown() + shown, c.cursor) << name << " " << c.target;
    }
  }

  pane->SetTargetDate(-1);
  Answer(days);
  EXPECT_EQ(299, pane->GetCursorIndex());
  // the user pages back; a push updates the newest bar and leaves the page
  CQVBourseInfo* bourse = GetBourseInfoOfType(GoldType);
  ASSERT_TRUE(bourse);
  bourse->date = static_cast<int>(days.back().date);
  const CodeInfo gold = pane->GetStock()->codeInfo;
  auto push = [this](const TechQuote& quote) {
    const Bytes bytes = PushBytes({quote});
    return pane->TakeAnswer(bytes.data(), bytes.size(), &view);
  };
  EXPECT_EQ(0, push({gold, 30, 8000, 8010, 1000})) << "the totals";
  pane->HandleCommand(VK_UP, 0, 0);  // (a key of the user's)
  for (const char* name : {"KLINE", "VOL", "MACD"}) pane->FindFigureByName(name)->ScrollTo(nullptr, 40);
  ASSERT_EQ(1, push({gold, 31, 8050, 8100, 1500}));
  EXPECT_EQ(8050, pane->Working().back().close);
  EXPECT_EQ(299, pane->GetCursorIndex()) << "the newest bar stays the cursor's";
  for (const char* name : {"KLINE", "VOL", "MACD"})
    EXPECT_EQ(40, pane->FindFigureByName(name)->FirstShown()) << name << ": the page stays";
}

// The formula data source follows the main working records, with the period
// bit and the ex-rights bits of the chart options.
TEST_F(TechPaneTest, TheFormulaDataSourceTakesTheRecordsThePeriodAndTheExRightsBits) {
  ASSERT_GE(formulabridge::SharedSourceBars(nullptr), 0) << "the program's source";
  const uint64_t saved = GetPublicData()->chartFlags;
  struct Case {
    uint64_t options;
    int period;
    uint32_t exRights, periodBit;
  } cases[] = {
      {0, 6, 0, 0x1},
      {0x40000, 6, 0x20000, 0x1},
      {0xC0000, 7, 0x40000, 0x1},
      {0x80000, 1, 0, 0x2},  // backward alone: no automatic ex-rights
  };
  for (const Case& c : cases) {
    formulabridge::ChangeSharedSourceStyle(~0u, 0);
    GetPublicData()->chartFlags = (saved & ~0xC0000ull) | c.options;
    Make(GoldType, "AU9999", 3, c.period);
    pane->SetKLineData(RisingDays(40));
    const int count = static_cast<int>(pane->Working().size());
    ASSERT_GT(count, 0) << c.period;
    std::string code;
    EXPECT_EQ(count, formulabridge::SharedSourceBars(&code)) << c.period;
    EXPECT_EQ("AU9999", code) << c.period;
    const uint32_t style = formulabridge::ChangeSharedSourceStyle(0, 0);
    EXPECT_EQ(c.exRights | 0x90000u, style & 0xF0000u) << c.options;
    EXPECT_EQ(c.periodBit, style & 0x3u) << c.period;
    EXPECT_EQ(CCutTechAnalysis::DataSourceExRightsBits(GetPublicData()->chartFlags), c.exRights | 0x90000u);
  }
  GetPublicData()->chartFlags = saved;
  formulabridge::ChangeSharedSourceStyle(~0u, 0);
  Make(GoldType, "AU9999");
  EXPECT_EQ(0, pane->SyncDataSource()) << "no records";
}

// Mode 1: the first indicator with values draws them as the records, the
// K-line figure laid over it, at bar width level 3.
TEST_F(TechPaneTest, ModeOneShowsTheFirstIndicatorWithValuesAsItsRecords) {
  Make(GoldType, "AU9999", 3, 6, 1);
  ASSERT_EQ((FigureList{{"KLINE"}}), pane->Regions());
  pane->SetKLineData(RisingDays(30));
  EXPECT_EQ(0, pane->ShowStaticIndicator()) << "price bars alone have no values";
  EXPECT_EQ(30u, pane->Working().size());
  EXPECT_EQ(5000, pane->Working()[0].close);

  pane->ApplyFigureList(false, FigureList{{"KLINE"}, {"MA"}});
  posted.clear();
  pane->SetKLineData(RisingDays(30));
  CDrawTechKLine* ma = pane->FindFigureByName("MA");
  ASSERT_NE(nullptr, ma);
  EXPECT_EQ((FigureList{{"MA", "KLINE"}}), pane->Regions()) << "the indicator under the price bars";
  ASSERT_NE(nullptr, pane->GetMainFigure());
  EXPECT_EQ(KLineFigureId::KLine, pane->GetMainFigure()->GetObjectID());
  EXPECT_EQ(ma, pane->GetMainFigure()->GetScaleFigure());
  EXPECT_EQ(nullptr, ma->GetScaleFigure());
  const IndicatorLine& line = pane->IndicatorOf(ma)->Lines()[0];
  ASSERT_EQ(30u, line.values.size());
  ASSERT_EQ(30u, pane->Working().size());
  EXPECT_EQ(0u, pane->Working()[0].date) << "MA5 has no value yet";
  EXPECT_EQ(static_cast<uint32_t>(static_cast<int64_t>(line.values[10] / line.unit)), pane->Working()[10].date);
  EXPECT_EQ(INT32_MAX, pane->Working()[10].close) << "the data source's empty marker";
  EXPECT_EQ(3, pane->BarWidthLevel());
  EXPECT_EQ(30, ma->DataCount());
  EXPECT_TRUE(posted.empty()) << "mode 1 asks nothing";
  // the values' records draw no price bars; the averages are drawn
  MemorySurface surface(600, 400, RGB(0, 0, 0));
  pane->Draw(&surface.dc(), RECT{0, 0, 600, 400});
  int red = 0, lines = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 70; x < 600; ++x) {
      red += surface.Pixel(x, y) == RGB(255, 60, 60) || surface.Pixel(x, y) == RGB(0, 255, 230);
      lines += surface.Pixel(x, y) == RGB(255, 255, 255) || surface.Pixel(x, y) == RGB(255, 255, 0);
    }
  EXPECT_EQ(0, red) << "no bar of the values' records";
  EXPECT_GT(lines, 20) << "the averages";
  // the bars are prepared anew for another figure list
  pane->ApplyFigureList(false, FigureList{{"KLINE"}});
  EXPECT_EQ(5000, pane->Working()[0].close);
}

// An overlay the pane turns to goes; when the pane turns on, it is overlaid
// again.
TEST_F(TechPaneTest, AnOverlayThePaneTurnedToIsOverlaidAgainWhenItTurnsOn) {
  Make(GoldType, "AU9999");
  Answer(RisingDays(30));
  ASSERT_NE(nullptr, pane->AddOverlay(Stock(GoldType, "AG9999")));
  EXPECT_EQ(nullptr, pane->PendingMainStock());
  pane->ChangeStockTo(Stock(GoldType, "AG9999"));
  ASSERT_NE(nullptr, pane->PendingMainStock());
  EXPECT_EQ(0, memcmp(pane->PendingMainStock()->codeInfo.code, "AG9999", 6));
  EXPECT_FALSE(pane->HasOverlays());
  EXPECT_EQ((FigureList{{"KLINE", "MA", "净值"}, {"VOL"}, {"MACD"}}), pane->Regions());

  pane->ChangeStockTo(Stock(GoldType, "AU9999"));
  EXPECT_EQ(nullptr, pane->PendingMainStock());
  ASSERT_TRUE(pane->HasOverlays());
  const CodeInfo silver = MakeCode(GoldType, "AG9999"), gold = MakeCode(GoldType, "AU9999");
  EXPECT_EQ(0, memcmp(&pane->Road().Items()[1].code, &silver, sizeof silver));
  EXPECT_EQ(0, memcmp(&pane->Road().Items()[0].code, &gold, sizeof gold)) << "the main code is back";
  EXPECT_EQ((FigureList{{"KLINE", "MA", "净值", "KLINE"}, {"VOL"}, {"MACD"}}), pane->Regions());
  EXPECT_EQ(0, pane->RestoreMainFigure()) << "nothing pending";
}

// A formula's parameters as text, and the integer parameters the profile
// stores for a period.
TEST_F(TechPaneTest, ParameterTextsAndTheParametersStoredForAPeriod) {
  CExpression formula;
  EXPECT_EQ("", CTechAnalysisObj::FormatParams(nullptr));
  EXPECT_EQ("", CTechAnalysisObj::FormatParams(&formula)) << "no parameters";
  for (double value : {12.0, 2.5, 0.125, -3.0}) {
    auto* number = new CNumericValue;
    number->SetValue(value);
    formula.AddParam(CString("P") + CString(std::to_string(formula.GetParamCount()).c_str()), number);
  }
  EXPECT_EQ("12,2.5,0.125,-3", CTechAnalysisObj::FormatParams(&formula));

  const ScratchProfile scratch(*folder);
  CWinApp* app = scratch.app;
  ASSERT_NE(nullptr, app);
  CTechAnalysisMIKE mike;
  ASSERT_EQ(1u, mike.Params().size());
  EXPECT_EQ(25, mike.Params()[0]);
  EXPECT_EQ(0, mike.LoadPeriodParams("日线")) << "nothing stored";
  EXPECT_EQ(25, mike.Params()[0]);
  EXPECT_EQ("", mike.PeriodText());
  ASSERT_TRUE(CPublicData::WriteIniString("MIKE", "日线", "30;40", nullptr, nullptr));
  EXPECT_EQ(1, mike.LoadPeriodParams("日线"));
  EXPECT_EQ(30, mike.Params()[0]) << "one parameter takes the first value";
  EXPECT_EQ(30, mike.GetMaxParam());
  EXPECT_EQ("日线", mike.PeriodText());
  EXPECT_EQ(0, mike.LoadPeriodParams("周线"));
  EXPECT_EQ(30, mike.Params()[0]);
  EXPECT_EQ("日线", mike.PeriodText());
  CTechAnalysisKLine bars;
  EXPECT_EQ(0, bars.LoadPeriodParams("日线")) << "price bars have none";

  // a formula with parameters names them in its title
  SetIndicatorText("TPARAM", "X:C;");
  CExpression* stored = EnsureSettingsFormula("TPARAM");
  ASSERT_NE(nullptr, stored);
  for (double value : {3.0, 7.5}) {
    auto* number = new CNumericValue;
    number->SetValue(value);
    stored->AddParam(CString("N") + CString(std::to_string(stored->GetParamCount()).c_str()), number);
  }
  Make(GoldType, "AU9999");
  pane->ApplyFigureList(false, FigureList{{"KLINE"}, {"TPARAM"}});
  Answer(RisingDays(30));
  const std::vector<TitleItem> title = pane->TitleOf(1);
  ASSERT_FALSE(title.empty());
  EXPECT_STREQ("TPARAM(3,7.5)", title[0].text);
  SetIndicatorText("TPARAM", nullptr);
  app->m_pszProfileName = nullptr;
}

// The range the price scale shares: price bars and the formulas drawn on
// the price scale; a percentage axis from the reference price.
TEST_F(TechPaneTest, FiguresOnThePriceScaleShareTheirRangeAndAPercentAxisItsReference) {
  Make(GoldType, "AU9999");
  Answer(RisingDays(60));
  CDrawTechKLine* main = pane->GetMainFigure();
  CTechAnalysisObj* bars = pane->IndicatorOf(main);
  CTechAnalysisObj* ma = pane->IndicatorOf(pane->FindFigureByName("MA"));
  CTechAnalysisObj* macd = pane->IndicatorOf(pane->FindFigureByName("MACD"));
  ASSERT_TRUE(bars && ma && macd);
  ASSERT_GT(bars->GetMax(), NoMax);
  ASSERT_GT(ma->GetMax(), NoMax);
  ASSERT_LT(bars->GetMin(), ma->GetMin()) << "the bars' range holds the averages'";
  // MA on a scale of its own: its own range; the bars ignore it
  EXPECT_DOUBLE_EQ(ma->GetMax(), ma->GetOverlayMax());
  EXPECT_DOUBLE_EQ(ma->GetMin(), ma->GetOverlayMin());
  EXPECT_DOUBLE_EQ(bars->GetMax(), bars->GetOverlayMax());
  EXPECT_DOUBLE_EQ(macd->GetMin(), macd->GetOverlayMin());
  // drawn on the price scale: the range of the bars and the averages together
  CExpression* formula = EnsureSettingsFormula("MA");
  ASSERT_NE(nullptr, formula);
  formula->AddStyle(8);
  EXPECT_DOUBLE_EQ(bars->GetMax(), ma->GetOverlayMax());
  EXPECT_DOUBLE_EQ(bars->GetMin(), ma->GetOverlayMin());
  EXPECT_DOUBLE_EQ(bars->GetMin(), bars->GetOverlayMin());
  EXPECT_DOUBLE_EQ(macd->GetMax(), macd->GetOverlayMax()) << "another scale";
  CTechAnalysisObj alone;
  EXPECT_EQ(0, alone.GetOverlayMax()) << "no values, no pane";

  EXPECT_DOUBLE_EQ(bars->GetOverlayMax(), bars->PercentToValueMax(main, 10)) << "the price axis";
  main->SetPercentAxis(true);
  const double reference = main->GetReferencePrice();
  EXPECT_DOUBLE_EQ(pane->Working()[main->FirstShown()].open, reference);
  EXPECT_DOUBLE_EQ(reference * 1.1, bars->PercentToValueMax(main, 10));
  EXPECT_DOUBLE_EQ(reference * 0.9, ma->PercentToValueMin(main, -10));
  // the figure's range on the axis: the pane's limits, -50 and 50 percent
  main->ScrollTo(nullptr, main->FirstShown());
  EXPECT_DOUBLE_EQ(reference * 1.5, main->max);
  EXPECT_DOUBLE_EQ(reference * 0.5, main->min);
  main->SetPercentAxis(false);
  main->ScrollTo(nullptr, main->FirstShown());
  EXPECT_DOUBLE_EQ(bars->GetMin(), main->min) << "the price axis";
  CDrawTechKLine empty(RECT{0, 0, 100, 100}, FigureMargins{}, 7);
  empty.SetPercentAxis(true);
  EXPECT_EQ(2147483647.0, empty.GetReferencePrice());
  EXPECT_DOUBLE_EQ(bars->GetOverlayMin(), bars->PercentToValueMin(&empty, 10)) << "no reference";
  formula->RemoveStyle(8);
}

namespace {
// A frame whose panels show two instruments.
class PanelFrame : public CQVBaseMainFrame {
 public:
  int GetPushStocks(StockList* stocks, int serial, RequestList* requests, LengthList* lengths) override {
    serials.push_back(serial);
    for (StockUserInfo* stock : panels) stocks->push_back(stock);
    return static_cast<int>(stocks->size());
  }
  StockList panels;
  std::vector<int> serials;
};
}  // namespace

// The whole batch carries the instruments of the frame's panels; a request
// of the pane alone for older records does not.
TEST_F(TechPaneTest, TheBatchCarriesTheInstrumentsOfTheFramesPanels) {
  Make(GoldType, "AU9999");
  PanelFrame frame;
  frame.panels = {Stock(GoldType, "AG9999"), Stock(FuturesType, "CU2601")};
  posted.clear();
  postedStocks.clear();
  pane->RequestData();
  ASSERT_EQ(1u, postedStocks.size());
  EXPECT_EQ(frame.panels, postedStocks[0]);
  ASSERT_EQ(1u, frame.serials.size());
  EXPECT_EQ(pane->LastSerial(), frame.serials[0]);
  EXPECT_EQ(1u, postedFlags.back());
  Answer(RisingDays(300));
  postedStocks.clear();
  pane->HandleCommand(VK_LEFT, 0, 0);
  ASSERT_EQ(1u, postedStocks.size()) << "older records";
  EXPECT_TRUE(postedStocks[0].empty());
  EXPECT_EQ(0x801u, postedFlags.back());
}

// The whole batch carries the hosting page's own request after the K-line
// requests, unless the page's request is the pane's own (its active pane);
// the pane's request slot gives the page its main request, and the pane
// takes the answers of that request's serial.
TEST_F(TechPaneTest, TheBatchCarriesThePagesOwnRequestAndThePageAsksThePanesRequest) {
  Make(GoldType, "AU9999");
  view.pageRequest.assign(24, 0);
  view.pageRequest[0] = 0x01;
  view.pageRequest[1] = 0x03;
  posted.clear();
  pane->RequestData();
  ASSERT_EQ(1u, posted.size());
  ASSERT_EQ(3u, posted[0].size());
  EXPECT_EQ(0x0402, posted[0][0][0] | posted[0][0][1] << 8);
  EXPECT_EQ(Bytes(view.pageRequest.begin(), view.pageRequest.end()), posted[0][1]) << "the page's request";
  EXPECT_EQ(0x0201, posted[0][2][0] | posted[0][2][1] << 8);
  ASSERT_EQ(1u, view.pageSerials.size());
  EXPECT_EQ(pane->LastSerial(), view.pageSerials[0]);

  // the page's active pane is this one: its request is the pane's own
  view.activePane = pane.get();
  posted.clear();
  pane->RequestData();
  ASSERT_EQ(1u, posted.size());
  EXPECT_EQ(2u, posted[0].size());
  EXPECT_EQ(1u, view.pageSerials.size()) << "not asked";
  view.activePane = nullptr;

  // the request slot: the main request under the asker's serial
  const uint8_t own = pane->LastSerial();
  int16_t length = -1;
  std::unique_ptr<uint8_t[]> request(static_cast<uint8_t*>(pane->MakeAskData(nullptr, 77, 0, &length, 0, 0, 0)));
  ASSERT_TRUE(request);
  ASSERT_EQ(44, length);
  EXPECT_EQ(0x0402, request[0] | request[1] << 8);
  EXPECT_EQ(77, request[2]);
  uint32_t key = 0;
  memcpy(&key, request.get() + 4, 4);
  EXPECT_EQ(pane->Road().Key(), key);
  EXPECT_EQ(0, memcmp(request.get() + 8, &pane->GetStock()->codeInfo, 8));
  EXPECT_EQ(1, pane->RequestsSent());
  EXPECT_EQ(own, pane->LastSerial()) << "the pane's own requests go on under its own serial";
  // the answer to the pane's own batch, on its way when the page asked
  // again (as the frame's refresh of a page just opened from its file does)
  const std::vector<KLineBar> first = RisingDays(60);
  pane->TakeAnswer(KLineAnswerBytes(0x0400, own, pane->Road().Key(), pane->GetStock()->codeInfo, first).data(),
                   20 + 32 * first.size(), &view);
  EXPECT_EQ(60u, pane->Working().size()) << "the answer of the pane's own batch";
  const std::vector<KLineBar> second = RisingDays(90);
  pane->TakeAnswer(KLineAnswerBytes(0x0400, 77, pane->Road().Key(), pane->GetStock()->codeInfo, second).data(),
                   20 + 32 * second.size(), &view);
  EXPECT_EQ(90u, pane->Working().size()) << "the answer of the page's request";
  // for another instrument the request carries its code
  request.reset(static_cast<uint8_t*>(pane->MakeAskData(Stock(GoldType, "AG9999"), 78, 0, &length, 0, 0, 0)));
  ASSERT_TRUE(request);
  EXPECT_EQ(0, memcmp(request.get() + 8, &Stock(GoldType, "AG9999")->codeInfo, 8));
  // mode 1 asks nothing
  Make(GoldType, "AU9999", 3, 6, 1);
  length = -1;
  EXPECT_EQ(nullptr, pane->MakeAskData(nullptr, 79, 0, &length, 0, 0, 0));
  EXPECT_EQ(0, length);
}

// A refresh while the pane's own batch still waits out its delay asks
// nothing (that batch asks the same and more); once the batch has left, a
// refresh asks again, so a pane whose answer never came (the server dropped
// it) is not left without bars. Of the refreshes' answers only the latest
// refresh's counts beside the pane's own: an earlier one's, come late, is
// dropped by its serial.
TEST_F(TechPaneTest, ARefreshAsksAgainOnceThePanesOwnBatchLeftAndAnEarlierRefreshsAnswerIsDropped) {
  struct HeldTimer : BatchTimer {
    std::vector<uintptr_t> started;
    HeldTimer() { SetBatchTimer(this); }
    ~HeldTimer() override { SetBatchTimer(nullptr); }
    bool Start(uintptr_t id, unsigned) override {
      started.push_back(id);
      return true;
    }
    void Stop(uintptr_t) override {}
  } timer;
  GetKLineHost().postRequests = nullptr;  // the program's batches
  Make(GoldType, "AU9999");
  pane->RequestData();
  ASSERT_EQ(1u, timer.started.size()) << "the pane's own batch waits";
  const uint8_t own = pane->LastSerial();
  auto refresh = [&](uint8_t serial) {
    int16_t length = 0;
    std::unique_ptr<uint8_t[]> request(static_cast<uint8_t*>(pane->MakeAskData(nullptr, serial, 0, &length, 0, 0, 0)));
    return request && length > 0;
  };
  const uint8_t first = static_cast<uint8_t>(own + 1), second = static_cast<uint8_t>(own + 2);
  EXPECT_FALSE(refresh(first)) << "the waiting batch asks for it";
  SendBatchOnTimer(timer.started[0]);  // it leaves; no answer comes
  EXPECT_TRUE(refresh(first)) << "a refresh asks again";
  EXPECT_TRUE(refresh(second));
  const CodeInfo code = pane->GetStock()->codeInfo;
  const std::vector<KLineBar> late = RisingDays(50), latest = RisingDays(70);
  pane->TakeAnswer(KLineAnswerBytes(0x0400, first, pane->Road().Key(), code, late).data(), 20 + 32 * late.size(),
                   &view);
  EXPECT_TRUE(pane->Working().empty()) << "the earlier refresh's answer";
  pane->TakeAnswer(KLineAnswerBytes(0x0400, second, pane->Road().Key(), code, latest).data(), 20 + 32 * latest.size(),
                   &view);
  EXPECT_EQ(70u, pane->Working().size()) << "the latest refresh's answer";
}

// A page's or the frame's refresh of a pane that holds the server's bars
// asks for the newest bars, not for the block before them: their answer
// joins the records and leaves the pane's place in the history, and a
// "no older records" under the refresh's serial keeps paging back open.
// Only the latest refresh's serial counts beside the pane's own.
TEST_F(TechPaneTest, ARefreshAsksForTheNewestBarsAndPagingBackGoesOn) {
  Make(GoldType, "AU9999");
  pane->RequestData();
  const uint8_t own = pane->LastSerial();
  Answer(RisingDays(200));
  ASSERT_EQ(200, +pane->Road().Params().start);
  const CodeInfo code = pane->GetStock()->codeInfo;
  auto refresh = [&](uint8_t serial) {
    int16_t length = 0;
    std::unique_ptr<uint8_t[]> request(static_cast<uint8_t*>(pane->MakeAskData(nullptr, serial, 0, &length, 0, 0, 0)));
    EXPECT_EQ(44, length);
    return request ? Bytes(request.get(), request.get() + length) : Bytes();
  };
  const uint8_t asker = static_cast<uint8_t>(own + 1);
  const Bytes request = refresh(asker);
  ASSERT_EQ(44u, request.size());
  EXPECT_EQ(asker, request[2]);
  EXPECT_EQ(0, Get<int32_t>(request, 24)) << "start: the newest bars";
  EXPECT_EQ(80, Get<uint16_t>(request, 28)) << "count";
  EXPECT_EQ(200, +pane->Road().Params().start) << "the pane's place in the history stays";

  // the newest bars, one of them new, join the records; start stays
  const std::vector<KLineBar> all = RisingDays(201);
  const std::vector<KLineBar> newest(all.end() - 80, all.end());
  pane->TakeAnswer(KLineAnswerBytes(0x0400, asker, pane->Road().Key(), code, newest).data(), 20 + 32 * newest.size(),
                   &view);
  EXPECT_EQ(201u, pane->Working().size());
  EXPECT_EQ(all.back().date, pane->Working().back().date);
  EXPECT_EQ(200, +pane->Road().Params().start);
  pane->TakeAnswer(KLineAnswerBytes(0x0206, asker, pane->Road().Key(), code, {}).data(), 20, &view);
  EXPECT_EQ(200, +pane->Road().Params().start) << "no older records for the newest bars";

  // the Left key asks for the block before the 200 bars, under the pane's serial
  posted.clear();
  pane->HandleCommand(VK_LEFT, 0, 0);
  ASSERT_EQ(1u, posted.size());
  ASSERT_EQ(1u, posted[0].size());
  EXPECT_EQ(own, posted[0][0][2]);
  EXPECT_EQ(200, Get<int32_t>(posted[0][0], 24));

  // refresh after refresh: the latest serial counts beside the pane's own
  for (int i = 2; i < 300; ++i) refresh(static_cast<uint8_t>(own + i));
  const uint8_t latest = static_cast<uint8_t>(own + 299);
  int counted = 0;
  for (int serial = 0; serial < 256; ++serial) counted += pane->Road().Asked(static_cast<uint8_t>(serial));
  EXPECT_EQ(2, counted);
  EXPECT_TRUE(pane->Road().Asked(own));
  EXPECT_TRUE(pane->Road().Asked(latest));
}

// A view's K-line page setting with figures builds the pane: its regions,
// period and display byte override the construction's; an empty figure
// list leaves the construction's own.
TEST_F(TechPaneTest, AViewsPageSettingWithFiguresOverridesTheRegionsAndThePeriod) {
  class SettingView : public PaneTestView {
   public:
    bool GetKLinePageSetting(KLinePageSetting* out) override {
      *out = setting;
      return true;
    }
    KLinePageSetting setting;
  } settingView;
  settingView.setting.displayByte = 0x31;
  settingView.setting.periodKind = 2;
  settingView.setting.periodName = "5分钟";
  settingView.setting.figures = {{"KLINE", "MA"}, {"KDJ"}};
  struct Case {
    int periodKind;
    FigureList figures, expected;
    int period;
    uint8_t displayByte;
  } cases[] = {
      {2, {{"KLINE", "MA"}, {"KDJ"}}, {{"KLINE", "MA"}, {"KDJ"}}, 2, 0x31},
      {12, {{"MACD"}}, {{"KLINE", "MA", "净值"}, {"MACD"}}, 6, 0x31},  // a KLINE region in front
      {2, {}, {{"KLINE", "MA", "净值"}}, 8, 0x24},                     // the construction's own
  };
  for (const Case& c : cases) {
    settingView.setting.periodKind = c.periodKind;
    settingView.setting.figures = c.figures;
    pane.reset();
    pane.reset(new CCutTechAnalysis(&settingView, Stock(GoldType, "AU9999"), 1, 8, 0x24, 0));
    pane->SetRect(RECT{0, 0, 600, 400}, &settingView);
    EXPECT_EQ(c.expected, pane->Regions()) << c.periodKind;
    EXPECT_EQ(c.period, pane->PeriodKind());
    EXPECT_EQ(c.displayByte, pane->DisplayByte());
    ASSERT_TRUE(pane->GetMainFigure());
    EXPECT_EQ(KLineFigureId::KLine, pane->GetMainFigure()->GetObjectID());
    posted.clear();
    pane->RequestData();
    ASSERT_EQ(1u, posted.size()) << "the pane asks for its instrument";
    EXPECT_EQ(0x0402, posted[0][0][0] | posted[0][0][1] << 8);
  }
  pane.reset();
}

// Kind 9 takes its kind of base record and its count from the profile: the
// request asks for that base type and multiplier, and the name follows.
TEST_F(TechPaneTest, TheMultiPeriodFollowsTheProfile) {
  const ScratchProfile scratch(*folder);
  CWinApp* app = scratch.app;
  ASSERT_NE(nullptr, app);
  struct Case {
    int kind, count;
    const char* countKey;
    uint16_t baseType;
    const char* name;
  } cases[] = {
      {0, 20, "多日线天数", 16, "20日"},
      {1, 5, "多分钟", 192, "5分"},
      {2, 15, "多秒钟", 224, "多日线"},
  };
  for (const Case& c : cases) {
    app->WriteProfileInt("多日线天数", "多周期类型", c.kind);
    app->WriteProfileInt("多日线天数", c.countKey, c.count);
    Make(GoldType, "AU9999", 3, 9);
    EXPECT_EQ(9, pane->PeriodKind());
    EXPECT_STREQ(c.name, pane->PeriodName()) << c.kind;
    posted.clear();
    pane->RequestData();
    ASSERT_EQ(1u, posted.size());
    const Bytes& request = posted[0][0];
    ASSERT_EQ(44u, request.size());
    EXPECT_EQ(c.count, request[20] | request[21] << 8) << "the multiplier, kind " << c.kind;
    EXPECT_EQ(c.baseType, request[30] | request[31] << 8) << c.kind;
  }
  pane.reset();
}

// A multi-period of seconds over New Year: the answers' bars of 31 December
// stay before those of 1 January, an answer over midnight replaces the
// seconds it covers, and the cursor goes to the bar nearest the target date
// across midnight.
TEST_F(TechPaneTest, SecondsBarsOverNewYearKeepTheirOrderAndTheNearestBar) {
  const ScratchProfile scratch(*folder);
  CWinApp* app = scratch.app;
  ASSERT_NE(nullptr, app);
  app->WriteProfileInt("多日线天数", "多周期类型", 2);
  app->WriteProfileInt("多日线天数", "多秒钟", 1);
  Make(GoldType, "AU9999", 3, 9);
  struct tm newYear {};
  newYear.tm_year = 2027 - 1900;
  newYear.tm_mday = 1;
  newYear.tm_sec = 30;
  const time_t now = timegm(&newYear);
  pane->Road().SetClock([now] { return now; });
  pane->RequestData();
  auto bar = [](uint32_t date, int close) {
    KLineBar b{};
    b.date = date;
    b.open = b.high = b.low = b.close = close;
    return b;
  };
  Answer({bar(1231235950u, 5000), bar(1231235955u, 5001)});
  Answer({bar(101000005u, 5002), bar(101000010u, 5003)});
  Answer({bar(1231235955u, 5011), bar(101000005u, 5012)});
  std::vector<uint32_t> dates;
  std::vector<int> closes;
  for (const KLineBar& b : pane->Working()) dates.push_back(b.date), closes.push_back(b.close);
  EXPECT_EQ((std::vector<uint32_t>{1231235950u, 1231235955u, 101000005u, 101000010u}), dates);
  EXPECT_EQ((std::vector<int>{5000, 5011, 5012, 5003}), closes);
  const struct {
    uint32_t target;
    int cursor;
  } targets[] = {{1231235958u, 1}, {101000002u, 2}, {101000009u, 3}};
  for (const auto& t : targets) {
    pane->SetTargetDate(static_cast<int32_t>(t.target));
    Answer({bar(101000010u, 5003)});
    EXPECT_EQ(t.cursor, pane->GetCursorIndex()) << t.target;
  }
  pane.reset();
}

// The multi-period's older records come in blocks of the chart setting
// "多日线天数" (26170) times 100 days, whatever the profile's day count;
// a setting below 1 counts 10.
TEST_F(TechPaneTest, TheMultiPeriodsOlderRecordsFollowTheChartSettingsDayCount) {
  GetPublicData()->InitProperties();
  QelSettingProperty* setting = GetPublicData()->GetSettingProperty(26170);
  ASSERT_NE(nullptr, setting);
  const CString saved = setting->value;
  const struct {
    const char* value;
    int count;
  } cases[] = {{"4", 400}, {"25", 2500}, {"0", 1000}, {"", 1000}};
  for (const auto& c : cases) {
    setting->value = c.value;
    Make(GoldType, "AU9999", 3, 9);
    pane->RequestData();
    Answer(RisingDays(20));
    posted.clear();
    ASSERT_EQ(1, pane->HandleCommand(VK_LEFT, 0, 0));
    ASSERT_EQ(1u, posted.size()) << c.value;
    const Bytes& request = posted[0][0];
    EXPECT_EQ(10, request[20] | request[21] << 8) << "the profile's ten days a bar";
    EXPECT_EQ(c.count, request[28] | request[29] << 8) << "setting " << c.value;
  }
  setting->value = saved;
}

// Records of the local store are flagged and counted apart from the
// server's start; the next push of the instrument then asks the server for
// everything, once. Bars of 15, 30 and 60 minutes come from the store only when
// the server saves that period; what the server sends goes to the store.
TEST_F(TechPaneTest, StoredRecordsAreReplacedByTheServersAfterTheNextPush) {
  CQVBaseMainFrame frame;
  SetBaseMainFrame(&view, &frame);
  Make(GoldType, "AU9999");
  pane->RequestData();
  const CodeInfo code = pane->GetStock()->codeInfo;
  const Bytes stored = KLineAnswerBytes(0x0402, pane->LastSerial(), pane->Road().Key(), code, RisingDays(30));
  ASSERT_EQ(1, pane->TakeAnswer(stored.data(), stored.size(), &view, true));
  ASSERT_EQ(30u, pane->Working().size());
  for (const KLineBar& bar : pane->Road().Items()[0].received) EXPECT_TRUE(bar.flags & BarFromStore);
  // the request's fields are packed: read them into values first
  const int storedCount = pane->Road().Params().storedCount;
  const int start = pane->Road().Params().start;
  EXPECT_EQ(30, storedCount);
  EXPECT_EQ(0, start) << "the server's start counts no stored records";
  CString path;
  const int16_t period = 1;
  store::GetStoreFilePath(path, &code, store::StoreType::Day, store::PathKind::Normal, "", &period);
  std::vector<store::StockDay> saved;
  EXPECT_FALSE(store::ReadHistoryFile(path, saved) && !saved.empty()) << "stored records are not saved again";

  GetBourseInfoOfType(GoldType)->date = 20260213;
  posted.clear();
  Bytes push = PushBytes({{code, 5, 5400, 5400, 1000}});
  pane->TakeAnswer(push.data(), push.size(), &view);
  ASSERT_EQ(1u, posted.size()) << "the push after stored records asks everything again";
  EXPECT_EQ(0x0402, posted[0][0][0] | posted[0][0][1] << 8);
  // the pushes its batch's subscription brings before the server's answer
  // ask nothing more (each batch would subscribe again)
  for (int minute : {6, 7}) {
    push = PushBytes({{code, minute, 5400, 5400, 1000}});
    pane->TakeAnswer(push.data(), push.size(), &view);
  }
  EXPECT_EQ(1u, posted.size()) << "one request for the stored records";
  const Bytes served = KLineAnswerBytes(0x0402, pane->LastSerial(), pane->Road().Key(), code, RisingDays(40));
  ASSERT_EQ(1, pane->TakeAnswer(served.data(), served.size(), &view));
  EXPECT_EQ(40, +pane->Road().Params().start);
  ASSERT_TRUE(store::ReadHistoryFile(path, saved));
  EXPECT_EQ(40u, saved.size()) << "the server's records are saved";
  posted.clear();
  push = PushBytes({{code, 6, 5410, 5410, 1200}});
  pane->TakeAnswer(push.data(), push.size(), &view);
  EXPECT_TRUE(posted.empty()) << "after the server's records pushes ask nothing";
  // the pane's next request of its own answered by the store again: its
  // next push asks once more
  pane->RequestData();
  const Bytes again = KLineAnswerBytes(0x0402, pane->LastSerial(), pane->Road().Key(), code, RisingDays(30));
  ASSERT_EQ(1, pane->TakeAnswer(again.data(), again.size(), &view, true));
  posted.clear();
  push = PushBytes({{code, 7, 5420, 5420, 1300}});
  pane->TakeAnswer(push.data(), push.size(), &view);
  EXPECT_EQ(1u, posted.size()) << "stored records of a new request";

  // thirty-minute bars from the store only when the server saves that period
  for (bool savedPeriods : {false, true}) {
    ServerOptions::Set(savedPeriods ? SavedPeriodsOption : 0);
    Make(GoldType, "AU9999", 3, 4);
    pane->RequestData();
    std::vector<KLineBar> bars(12);
    for (size_t i = 0; i < bars.size(); ++i) {
      bars[i].date = PackDate(1, 2026, 3, 2, 10, static_cast<int>(5 * i));
      bars[i].open = bars[i].high = bars[i].low = bars[i].close = 5000 + static_cast<int32_t>(i);
    }
    const Bytes answer = KLineAnswerBytes(0x0402, pane->LastSerial(), pane->Road().Key(), code, bars);
    EXPECT_EQ(savedPeriods ? 1 : 0, pane->TakeAnswer(answer.data(), answer.size(), &view, true)) << savedPeriods;
  }
  ServerOptions::Set(0);
  pane.reset();
  SetBaseMainFrame(&view, nullptr);
}

namespace techpane_tests {

// Pushes keep the scale unless the newest bar reaches beyond it; a new bar
// just past the page scrolls it, five positions left free at its right,
// and a new bar still on the page leaves the page.
TEST_F(TechPaneTest, APushKeepsTheScaleUnlessItWidensAndANewBarPastThePageLeavesFiveFreePositions) {
  Make(GoldType, "AU9999");
  const std::vector<KLineBar> days = RisingDays(300);
  Answer(days);
  CDrawTechKLine* main = pane->GetMainFigure();
  const int shown = main->ShownCount();
  ASSERT_GT(shown, 20);
  ASSERT_EQ(300 - shown, main->FirstShown()) << "the newest bar ends the page";
  CQVBourseInfo* bourse = GetBourseInfoOfType(GoldType);
  ASSERT_TRUE(bourse);
  bourse->date = static_cast<int>(days.back().date);
  const CodeInfo gold = pane->GetStock()->codeInfo;
  auto push = [this](const TechQuote& quote) {
    const Bytes bytes = PushBytes({quote});
    return pane->TakeAnswer(bytes.data(), bytes.size(), &view);
  };
  EXPECT_EQ(0, push({gold, 30, 7990, 8010, 1000})) << "the totals";
  const double hi = main->max, lo = main->min;
  ASSERT_GE(hi, 8010);
  // the newest bar falls back: the page's range would narrow, the scale stays
  ASSERT_EQ(1, push({gold, 31, 7985, 7990, 1500}));
  EXPECT_EQ(7990, pane->Working().back().high);
  EXPECT_EQ(hi, main->max);
  EXPECT_EQ(lo, main->min);
  // a higher high widens it
  ASSERT_EQ(1, push({gold, 32, 8300, 8400, 1600}));
  EXPECT_GE(main->max, 8400);
  EXPECT_EQ(lo, main->min);
  EXPECT_EQ(300 - shown, main->FirstShown());
  // the next day's bar lies one position past the page
  bourse->date = static_cast<int>(days.back().date + 1);
  ASSERT_EQ(1, push({gold, 2, 8300, 8310, 1700}));
  ASSERT_EQ(301u, pane->Working().size());
  for (CDrawTechKLine* figure : pane->Figures())
    if (figure->IsVisible()) EXPECT_EQ(301 - shown + 5, figure->FirstShown()) << figure->GetObjectID();
  // another one on the page: the page stays
  bourse->date = static_cast<int>(days.back().date + 2);
  ASSERT_EQ(1, push({gold, 2, 8320, 8330, 1800}));
  ASSERT_EQ(302u, pane->Working().size());
  EXPECT_EQ(301 - shown + 5, main->FirstShown());
  EXPECT_EQ(301, pane->GetCursorIndex()) << "the cursor follows the newest bar";
}

}  // namespace techpane_tests

namespace {
// Three days of prices in thousandths with amounts that round.
std::vector<KLineBar> ExportDays() {
  std::vector<KLineBar> bars = RisingDays(3);
  const int32_t amounts[] = {123456789, 5, 0};
  for (int i = 0; i < 3; ++i) bars[i].amount = amounts[i];
  bars[0].open = 250;  // prints as 0.250
  return bars;
}
// The test market's instruments get names (the market has none).
void NameExportStocks() {
  const struct {
    uint16_t type;
    const char* code;
    const char* name;
  } names[] = {{GoldType, "AU9999", "黄金9999"}, {GoldType, "AG9999", "白银9999"}, {FuturesType, "CU2601", "沪铜2601"}};
  for (const auto& n : names) {
    const CodeInfo key = MakeCode(n.type, n.code);
    if (StockUserInfo* stock = GetStockByCodeInfo(&key, 0)) SetFixedText(stock->name, sizeof stock->name, n.name);
  }
}
}  // namespace

// The export's text: the head and column lines, the bars with every
// figure's indicator values (a hidden figure's too), by kind one or two
// tabs after every cell but the date.
TEST_F(TechPaneTest, TheTextExportWritesTheBarsAndEveryIndicatorWithTheKindsSeparators) {
  SetIndicatorText("PAIR", "UP:C;DN:O;");
  NameExportStocks();
  Make(GoldType, "AU9999", 2);
  pane->ApplyFigureList(false, FigureList{{"KLINE"}, {"PAIR"}});
  Answer(ExportDays());
  pane->FindFigureByName("PAIR")->Show(0, nullptr);
  struct Case {
    int kind;
    const char* text;
  } cases[] = {
      {0,
       "股票名:黄金9999\t股票代码:AU9999\r\n"
       "日期\t\t开盘价\t\t最高价\t\t最低价\t\t收盘价\t\t成交量\t\t成交额\t\tPAIR.UP\t\tPAIR.DN\t\t\r\n"
       "20260101\t0.250\t\t5.020\t\t4.975\t\t5.000\t\t100\t\t12345.679\t\t5.000\t\t0.250\t\t\r\n"
       "20260102\t5.005\t\t5.030\t\t4.985\t\t5.010\t\t101\t\t0.001\t\t5.010\t\t5.005\t\t\r\n"
       "20260103\t5.015\t\t5.040\t\t4.995\t\t5.020\t\t102\t\t0.000\t\t5.020\t\t5.015\t\t\r\n"},
      {1,
       "股票名:黄金9999\t股票代码:AU9999\r\n"
       "日期\t开盘价\t最高价\t最低价\t收盘价\t成交量\t成交额\tPAIR.UP\tPAIR.DN\t\r\n"
       "20260101\t0.250\t5.020\t4.975\t5.000\t100\t12345.679\t5.000\t0.250\t\r\n"
       "20260102\t5.005\t5.030\t4.985\t5.010\t101\t0.001\t5.010\t5.005\t\r\n"
       "20260103\t5.015\t5.040\t4.995\t5.020\t102\t0.000\t5.020\t5.015\t\r\n"},
  };
  CQVBaseMainFrame frame;
  SetBaseMainFrame(&view, &frame);
  for (const Case& c : cases) {
    const std::string path = folder->Native("kline" + std::to_string(c.kind) + ".txt");
    EXPECT_EQ(1, pane->Export(path.c_str(), c.kind, nullptr)) << c.kind;
    EXPECT_EQ(c.text, ReadFileBytes(path)) << c.kind;
  }
  SetBaseMainFrame(&view, nullptr);
  SetIndicatorText("PAIR", nullptr);
}

// Overlays follow the main section behind the marker, each with its own
// head, its columns without indicators and its bars aligned to the main
// dates; an export of many bars writes only the bars on the page.
TEST_F(TechPaneTest, TheTextExportAppendsTheOverlaysAndWritesOnlyTheBarsOnThePage) {
  NameExportStocks();
  Make(GoldType, "AU9999", 1);
  pane->ApplyFigureList(false, FigureList{{"KLINE"}});
  ASSERT_NE(nullptr, pane->AddOverlay(Stock(GoldType, "AG9999")));
  ASSERT_NE(nullptr, pane->AddOverlay(Stock(FuturesType, "CU2601")));
  pane->RequestData();
  const std::vector<KLineBar> days = ExportDays();
  Answer(days);
  std::vector<KLineBar> silver{days[1]};
  silver[0].open = silver[0].high = silver[0].low = silver[0].close = 7000;
  silver[0].volume = 7;
  silver[0].amount = 70000;
  const CodeInfo code = MakeCode(GoldType, "AG9999");
  const Bytes answer = KLineAnswerBytes(0x0400, pane->LastSerial(), pane->Road().Key(), code, silver);
  ASSERT_EQ(1, pane->TakeAnswer(answer.data(), answer.size(), &view));
  const std::string main =
      "股票名:黄金9999\t股票代码:AU9999\r\n"
      "日期\t开盘价\t最高价\t最低价\t收盘价\t成交量\t成交额\t\r\n"
      "20260101\t0.250\t5.020\t4.975\t5.000\t100\t12345.679\t\r\n"
      "20260102\t5.005\t5.030\t4.985\t5.010\t101\t0.001\t\r\n"
      "20260103\t5.015\t5.040\t4.995\t5.020\t102\t0.000\t\r\n";
  const std::string empty = "0\t0.000\t0.000\t0.000\t0.000\t0\t0.000\t\r\n";
  EXPECT_EQ(main +
                "\r\n以下为叠加股票行情数据"
                "\r\n股票名:白银9999\t股票代码:AG9999\r\n"
                "日期\t开盘价\t最高价\t最低价\t收盘价\t成交量\t成交额\r\n" +
                empty + "20260102\t7.000\t7.000\t7.000\t7.000\t7\t7.000\t\r\n" + empty +
                "\r\n股票名:沪铜2601\t股票代码:CU2601\r\n"
                "日期\t开盘价\t最高价\t最低价\t收盘价\t成交量\t成交额\r\n" +
                empty + empty + empty,
            std::string(pane->ExportText(1).GetString()));
  // without overlays no marker
  pane->RemoveOverlay(2);
  pane->RemoveOverlay(1);
  ASSERT_FALSE(pane->HasOverlays());
  EXPECT_EQ(main, std::string(pane->ExportText(1).GetString()));

  // more bars than the page shows: the lines of the shown ones
  const std::vector<KLineBar> many = RisingDays(400);
  Answer(many);
  const CDrawTechKLine* figure = pane->GetMainFigure();
  const int first = figure->FirstShown(), end = std::min(figure->DataCount(), first + figure->ShownCount());
  ASSERT_GT(first, 0);
  ASSERT_GT(end, first);
  const std::string text = pane->ExportText(0).GetString();
  std::vector<std::string> lines;
  for (size_t at = 0, next; (next = text.find("\r\n", at)) != std::string::npos; at = next + 2)
    lines.push_back(text.substr(at, next - at));
  ASSERT_EQ(static_cast<size_t>(2 + end - first), lines.size());
  EXPECT_EQ(std::to_string(many[first].date) + "\t", lines[2].substr(0, 9));
  EXPECT_EQ(std::to_string(many[end - 1].date) + "\t", lines.back().substr(0, 9));
}

// "保存失败" and -1 without an instrument's records or when the file cannot
// be made (an existing file stays as it was); -1 without a word without a
// main frame.
TEST_F(TechPaneTest, TheTextExportRefusesWithoutMainFrameRecordsOrAFile) {
  std::vector<std::string> boxes;
  platform::test::SetMessageBoxHandler([&boxes](const std::string& text, const std::string&, UINT) {
    boxes.push_back(text);
    return IDOK;
  });
  NameExportStocks();
  Make(GoldType, "AU9999");
  Answer(RisingDays(5));
  const std::string path = folder->Native("kept.txt");
  WriteFileBytes(path, "kept");
  EXPECT_EQ(-1, pane->Export(path.c_str(), 0, nullptr)) << "no main frame";
  EXPECT_TRUE(boxes.empty());
  CQVBaseMainFrame frame;
  SetBaseMainFrame(&view, &frame);
  EXPECT_EQ(-1, pane->Export(folder->Native("no/such/folder/k.txt").c_str(), 1, nullptr));
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ("保存失败", boxes[0]);
  EXPECT_EQ("kept", ReadFileBytes(path));
  EXPECT_EQ(1, pane->Export(path.c_str(), 1, nullptr));
  EXPECT_EQ(0u, ReadFileBytes(path).find("股票名:黄金9999\t")) << "an existing file is replaced";
  // a pane without an instrument
  CCutTechAnalysis empty(&view, nullptr, 2, 6, 0x24);
  EXPECT_EQ(-1, empty.Export(path.c_str(), 0, nullptr));
  EXPECT_EQ(2u, boxes.size());
  SetBaseMainFrame(&view, nullptr);
  platform::test::SetMessageBoxHandler(nullptr);
}

// The display form of a bar time by the period: day periods with the
// weekday, minute periods with the time of day; nothing for 0 or no number.
TEST_F(TechPaneTest, BarTimesShowInTheFormOfThePeriod) {
  struct Case {
    int period;
    const char* text;
    const char* shown;
  } cases[] = {
      {6, "20261218", "2026/12/18,五"},
      {8, "20261220", "2026/12/20,日"},
      {1, "3612181435", "2026/12/18/14:35,五"},
      {5, "3601050930", "2026/01/05/09:30,一"},
      {6, "0", ""},
      {6, "", ""},
      {6, "day", ""},
  };
  Make(GoldType, "AU9999");
  for (const Case& c : cases) {
    pane->SetPeriod(c.period, pane->GetStock(), 1);
    ASSERT_EQ(c.period, pane->PeriodKind());
    EXPECT_EQ(c.shown, std::string(pane->FormatTimeText(c.text).GetString())) << c.period << " " << c.text;
  }
  // the multi-period of the profile: seconds and minutes have forms of
  // their own, multi-days the day form
  const ScratchProfile scratch(*folder);
  CWinApp* app = scratch.app;
  ASSERT_NE(nullptr, app);
  const struct {
    int kind;
    const char* text;
    const char* shown;
  } multi[] = {
      {2, "1218143507", "12/18-14:35:07"},   {1, "3612181435", "2026/12/18-14:35"}, {0, "20261218", "2026/12/18,五"},
      {1, "0xD74D83BB", "2026/12/18-14:35"},  // a hexadecimal text reads as its number
      {0, "0115224542", "2026/12/18,五"},     // an octal one too
  };
  for (const auto& m : multi) {
    app->WriteProfileInt("多日线天数", "多周期类型", m.kind);
    Make(GoldType, "AU9999", 3, 9);
    ASSERT_EQ(9, pane->PeriodKind());
    EXPECT_EQ(m.shown, std::string(pane->FormatTimeText(m.text).GetString())) << m.kind << " " << m.text;
  }
  pane.reset();
}

// A refresh's newest bars take the place of the held bars of their first
// bar's time and later, in every period: the held newest bar of the same
// time takes the refreshed values (no second bar of that day or minute),
// a held bar later than the server's newest (built by pushes) goes, and
// the bars before the refreshed ones stay.
TEST_F(TechPaneTest, ARefreshsNewestBarsReplaceTheHeldBarsFromTheirTimeOn) {
  // minutes of 2026-12-21 from 09:31 on, a close that rises by 10 each minute
  auto risingMinutes = [](int n) {
    std::vector<KLineBar> bars = RisingDays(n);
    for (int i = 0; i < n; ++i) bars[i].date = PackDate(1, 2026, 12, 21, 9 + (31 + i) / 60, (31 + i) % 60);
    return bars;
  };
  const struct {
    int period;
    bool laterHeld;  // the pane holds a bar after the server's newest
  } cases[] = {{6, false}, {6, true}, {7, false}, {8, true}, {1, false}, {1, true}, {2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "period " << c.period << (c.laterHeld ? ", a later bar held" : ""));
    Make(GoldType, "AU9999", 3, c.period);
    pane->RequestData();
    const bool minute = c.period < 6;
    const std::vector<KLineBar> server = minute ? risingMinutes(200) : RisingDays(200);
    std::vector<KLineBar> held = minute ? risingMinutes(c.laterHeld ? 201 : 200) : RisingDays(c.laterHeld ? 201 : 200);
    Answer(held);
    ASSERT_EQ(held.size(), pane->Road().Items()[0].received.size());
    const uint8_t asker = static_cast<uint8_t>(pane->LastSerial() + 1);
    std::unique_ptr<uint8_t[]> request;
    int16_t length = 0;
    request.reset(static_cast<uint8_t*>(pane->MakeAskData(nullptr, asker, 0, &length, 0, 0, 0)));
    ASSERT_EQ(44, length);
    std::vector<KLineBar> newest(server.end() - 80, server.end());
    newest.back().close += 3;
    newest.back().high += 3;
    pane->TakeAnswer(KLineAnswerBytes(0x0400, asker, pane->Road().Key(), pane->GetStock()->codeInfo, newest).data(),
                     20 + 32 * newest.size(), &view);
    const std::vector<KLineBar>& received = pane->Road().Items()[0].received;
    ASSERT_EQ(200u, received.size());
    EXPECT_EQ(server.back().date, received.back().date);
    EXPECT_EQ(server.back().close + 3, received.back().close) << "the refreshed values";
    EXPECT_EQ(server[119].close, received[119].close) << "the bars before the refreshed ones stay";
    for (size_t i = 1; i < received.size(); ++i) ASSERT_LT(received[i - 1].date, received[i].date) << i;
  }
}

// A refresh asks for the bars of the page and those after it: a wide page
// (or one zoomed out) of more than 80 bars is refreshed whole, a page
// showing the oldest bar every held record; in a period of 15 minutes the
// count is of the five-minute records the page's bars are made of.
TEST_F(TechPaneTest, ARefreshAsksForTheBarsOfThePageAndAfterIt) {
  const struct {
    long width;
    int period, held;
  } cases[] = {{600, 6, 400}, {2400, 6, 400}, {2400, 6, 100}, {2400, 3, 900}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " wide, period " << c.period << ", " << c.held << " held");
    Make(GoldType, "AU9999", 3, c.period);
    pane->SetRect(RECT{0, 0, c.width, 400}, &view);
    pane->RequestData();
    std::vector<KLineBar> held = RisingDays(c.held);
    if (c.period < 6)
      for (int i = 0; i < c.held; ++i) held[i].date = PackDate(1, 2026, 12, 1 + i / 48, 10 + i % 48 / 12, i % 12 * 5);
    Answer(held);
    const CDrawTechKLine* figure = pane->GetMainFigure();
    ASSERT_TRUE(figure);
    const int first = figure->FirstShown();
    const std::vector<KLineBar>& received = pane->Road().Items()[0].received;
    int expected = static_cast<int>(received.size());
    if (first > 0) {
      const uint32_t before = pane->Working()[static_cast<size_t>(first - 1)].date;
      expected = static_cast<int>(
          std::count_if(received.begin(), received.end(), [before](const KLineBar& bar) { return bar.date > before; }));
    }
    const int multiplier = c.period == 3 ? 3 : 1;
    expected = std::max(expected, std::max(80, figure->ShownCount()) * multiplier);
    int16_t length = 0;
    std::unique_ptr<uint8_t[]> request(static_cast<uint8_t*>(
        pane->MakeAskData(nullptr, static_cast<uint8_t>(pane->LastSerial() + 1), 0, &length, 0, 0, 0)));
    ASSERT_EQ(44, length);
    const Bytes bytes(request.get(), request.get() + length);
    EXPECT_EQ(0, Get<int32_t>(bytes, 24));
    EXPECT_EQ(expected, Get<uint16_t>(bytes, 28)) << "first shown " << first << " of " << pane->Working().size();
    if (c.width > 600 && c.held > 200) EXPECT_GT(Get<uint16_t>(bytes, 28), 80) << "the wide page whole";
  }
}

// A page of a multi-period of seconds paged back over New Year: its refresh
// asks for the records from the bar before the page on, counted in time
// order, where the bars of 1 January follow those of 31 December.
TEST_F(TechPaneTest, ARefreshOfSecondsPagedBackOverNewYearAsksForThePageAndAfterIt) {
  const ScratchProfile scratch(*folder);
  CWinApp* app = scratch.app;
  ASSERT_NE(nullptr, app);
  app->WriteProfileInt("多日线天数", "多周期类型", 2);
  app->WriteProfileInt("多日线天数", "多秒钟", 1);
  Make(GoldType, "AU9999", 3, 9);
  struct tm newYear {};
  newYear.tm_year = 2027 - 1900;
  newYear.tm_mday = 1;
  newYear.tm_sec = 40;
  const time_t now = timegm(&newYear);
  pane->Road().SetClock([now] { return now; });
  pane->RequestData();
  // 260 seconds of 31 December from 23:55:40 on, then 40 of 1 January
  std::vector<KLineBar> held = RisingDays(300);
  for (int i = 0; i < 300; ++i) {
    const int second = 23 * 3600 + 55 * 60 + 40 + i;
    held[i].date =
        i < 260 ? 1231000000u + second / 3600 * 10000 + second / 60 % 60 * 100 + second % 60 : 101000000u + (i - 260);
  }
  Answer(held);
  ASSERT_EQ(300u, pane->Working().size());
  CDrawTechKLine* figure = pane->GetMainFigure();
  ASSERT_TRUE(figure);
  figure->ScrollTo(nullptr, 100);  // the bar before the page: 31 December's 101st
  ASSERT_EQ(100, figure->FirstShown());
  ASSERT_LT(std::max(80, figure->ShownCount()), 200) << "a page narrower than what follows the bar before it";
  int16_t length = 0;
  std::unique_ptr<uint8_t[]> request(static_cast<uint8_t*>(
      pane->MakeAskData(nullptr, static_cast<uint8_t>(pane->LastSerial() + 1), 0, &length, 0, 0, 0)));
  ASSERT_EQ(44, length);
  const Bytes bytes(request.get(), request.get() + length);
  EXPECT_EQ(0, Get<int32_t>(bytes, 24));
  EXPECT_EQ(200, Get<uint16_t>(bytes, 28)) << "the page's bars and the 40 of 1 January after it";
  pane.reset();
}

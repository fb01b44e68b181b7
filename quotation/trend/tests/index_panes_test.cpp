// The category index pane and the two-index pane: the indices they choose,
// their requests, the answers and pushes they take, their title items, the
// layout of the two-index pane and their factories.
#include <gtest/gtest.h>

#include "platform/wingdi_record.h"
#include "quotation/chart/Pane.h"
#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/PaneFactory.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/trend/IndexPanes.h"
#include "quotation/trend/tests/support.h"

namespace {
constexpr uint16_t ShanghaiIndexType = 0x1100;
constexpr uint16_t ShenzhenIndexType = 0x1200;

int32_t I32At(const Bytes& bytes, size_t at) {
  int32_t value = 0;
  memcpy(&value, bytes.data() + at, 4);
  return value;
}

class IndexPaneTest : public TrendFixture {
 protected:
  void SetUp() override {
    TrendFixture::SetUp();
    GetPublicData()->InitProperties();
    // The Shanghai indices: three first, then the entries the category pane
    // walks: "2D01" (skipped), one without a name (skipped) and seven more.
    AddTrendMarket(ShanghaiIndexType, {"1A0001", "1A0002", "1A0003", "2D01", "NONAME", "1B0001", "1B0002", "1B0003",
                                       "1B0004", "1B0005", "1B0006", "1B0007"});
    StockOf(ShanghaiIndexType, "NONAME")->name[0] = 0;
    AddTrendMarket(ShenzhenIndexType, {"2A01", "2A02"});
  }
  std::vector<std::string> Codes(const CCutIndexGroup& pane) {
    std::vector<std::string> codes;
    for (const IndexTrendSlot& slot : pane.Slots()) codes.push_back(static_cast<const char*>(slot.stock.GetCode()));
    return codes;
  }
  void Take(CCutIndexGroup& pane, const Bytes& answer) {
    pane.TakeAnswer(answer.data(), static_cast<int>(answer.size()), &view);
  }
};

TEST_F(IndexPaneTest, TheCategoryPaneTakesTheNamedIndicesAfterTheKindsFirstThreeAndKeepsThemOnAStockChange) {
  CCutMulIndex pane(StockOf(ShanghaiIndexType, "1B0001"), &view);
  EXPECT_TRUE(pane.IsReady());
  EXPECT_EQ(Codes(pane), (std::vector<std::string>{"1B0001", "1B0002", "1B0003", "1B0004", "1B0005", "1B0006"}));
  EXPECT_EQ(pane.GetActiveChild(), pane.Slots()[0].price);
  EXPECT_EQ(pane.Slots()[0].capacity, 241);
  // lower-row figures carry the extra plot style
  EXPECT_NE(pane.Slots()[3].price->graphicsFlags & 0x80000, 0u);
  EXPECT_EQ(pane.Slots()[0].price->graphicsFlags & 0x80000, 0u);
  EXPECT_EQ(pane.Slots()[0].price->graphicsFlags & 0x40040, 0u);

  pane.ChangeStock(StockOf(ShenzhenIndexType, "2A01"));
  EXPECT_EQ(Codes(pane)[0], "1B0001");
  EXPECT_EQ(Codes(pane)[5], "1B0006");
}

TEST_F(IndexPaneTest, ALoadedCategoryPaneShowsTheIndicesItStored) {
  CCutMulIndex stored(StockOf(ShanghaiIndexType, "1B0001"), &view);
  CMemFile memory;
  {
    CArchive archive(&memory, CArchive::store);
    stored.Serialize(archive);
  }
  memory.SeekToBegin();
  CCutMulIndex loaded(nullptr, &view);
  EXPECT_EQ(Codes(loaded)[0], "");
  {
    CArchive archive(&memory, CArchive::load);
    loaded.Serialize(archive);
  }
  EXPECT_TRUE(loaded.IsReady());
  EXPECT_EQ(Codes(loaded), Codes(stored));
  EXPECT_EQ(loaded.Slots()[5].capacity, 241);
}

TEST_F(IndexPaneTest, EveryIndexAsksForItsTrendKeyedByItsPriceFigure) {
  CCutMulIndex pane(StockOf(ShanghaiIndexType, "1B0001"), &view);
  pane.RequestData();
  ASSERT_EQ(posted.size(), 1u);
  ASSERT_EQ(posted[0].size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    const Bytes& packet = posted[0][i];
    ASSERT_EQ(packet.size(), 28u);
    EXPECT_EQ(packet[0] | packet[1] << 8, 0x703);
    EXPECT_EQ(packet[3], 0);
    EXPECT_EQ(static_cast<uint32_t>(I32At(packet, 4)), pane.Slots()[i].price->GetRequestKey());
    EXPECT_EQ(memcmp(packet.data() + 8, &pane.Slots()[i].stock.codeInfo, 8), 0);
    EXPECT_EQ(packet[16] | packet[17] << 8, 1);
    EXPECT_EQ(memcmp(packet.data() + 20, &pane.Slots()[i].stock.codeInfo, 8), 0);
  }
}

TEST_F(IndexPaneTest, TheTwoIndexPaneShowsShanghaiOverShenzhenAndTakesOnlyAnswersOfTheRightFigureAndCode) {
  CCutSHSZIndex pane(nullptr, &view);
  ASSERT_TRUE(pane.IsReady());
  EXPECT_EQ(Codes(pane), (std::vector<std::string>{"1A0001", "2A01"}));
  IndexTrendSlot& shanghai = pane.Slots()[0];
  IndexTrendSlot& shenzhen = pane.Slots()[1];

  // Shenzhen's code with the Shanghai figure as key: ignored.
  Take(pane, IndexAnswer(*shanghai.price, shenzhen.stock.codeInfo, 1000, {{1010, 5}}));
  EXPECT_EQ(shanghai.count, 0);
  EXPECT_EQ(shenzhen.count, 0);

  // A minute without price or volume repeats the one before; volumes are
  // the differences of the cumulative volume.
  Take(pane, IndexAnswer(*shenzhen.price, shenzhen.stock.codeInfo, 1000, {{1010, 5}, {0, 0}, {990, 12}}));
  ASSERT_EQ(shenzhen.count, 3);
  EXPECT_EQ(shenzhen.points[1].lPrice, 1010);
  EXPECT_EQ(shenzhen.points[2].lPrice, 990);
  EXPECT_EQ(shenzhen.volumes[0], 5);
  EXPECT_EQ(shenzhen.volumes[1], 0);
  EXPECT_EQ(shenzhen.volumes[2], 7);
  EXPECT_EQ(shenzhen.price->pointCount, 3);
  EXPECT_EQ(shenzhen.volume->pointCount, 3);

  // A push fills the minutes it skipped from the last one it had.
  Take(pane, RealTimePush({PushEntry{shenzhen.stock.codeInfo, 5, 0, 0, 1005, 20}}));
  ASSERT_EQ(shenzhen.count, 6);
  EXPECT_EQ(shenzhen.points[3].lPrice, 990);
  EXPECT_EQ(shenzhen.points[4].lPrice, 990);
  EXPECT_EQ(shenzhen.points[5].lPrice, 1005);
  EXPECT_EQ(shenzhen.volumes[5], 8);
  // a minute beyond the day is ignored
  Take(pane, RealTimePush({PushEntry{shenzhen.stock.codeInfo, 500, 0, 0, 1200, 30}}));
  EXPECT_EQ(shenzhen.count, 6);
}

// The program's request serial moves on when another page asks while the
// indices' answers are on their way: the answers of the pane's newest
// requests are still its own, those of an earlier request are not.
TEST_F(IndexPaneTest, EachPaneTakesTheAnswersOfItsNewestRequestsAfterAnotherPageAsked) {
  CCutSHSZIndex two(nullptr, &view);
  CCutMulIndex category(StockOf(ShanghaiIndexType, "1B0001"), &view);
  CCutMajorIndexTrend single(StockOf(ShanghaiIndexType, "1A0001"), &view);
  for (CCutIndexGroup* pane : std::vector<CCutIndexGroup*>{&two, &category, &single}) {
    SCOPED_TRACE(static_cast<const char*>(pane->GetHelpID()));
    IndexTrendSlot& slot = pane->Slots().back();
    pane->RequestData();
    const Bytes older = IndexAnswer(*slot.price, slot.stock.codeInfo, 1000, {{1001, 1}});
    pane->RequestData();
    const Bytes newest = IndexAnswer(*slot.price, slot.stock.codeInfo, 1000, {{1002, 1}, {1003, 2}});
    AdvanceRequestSerial(1);  // another page asks for its data before the answers come
    Take(*pane, older);
    EXPECT_EQ(slot.count, 0) << "an answer of an earlier request";
    Take(*pane, newest);
    ASSERT_EQ(slot.count, 2) << "the answer of the pane's newest request";
    EXPECT_EQ(slot.points[1].lPrice, 1003);
  }
}

TEST_F(IndexPaneTest, WithoutTheirIndicesNeitherPaneAsksAnything) {
  // no bourse record for the category pane's stock
  StockUserInfo unknown;
  unknown.codeInfo = MakeCode(0x1300, "3A0001");
  CCutMulIndex category(&unknown, &view);
  EXPECT_FALSE(category.IsReady());
  category.RequestData();
  // one of the two major indices missing
  RemoveBourseInfo(static_cast<short>(ShenzhenIndexType));
  CCutSHSZIndex pane(nullptr, &view);
  EXPECT_FALSE(pane.IsReady());
  pane.RequestData();
  EXPECT_TRUE(posted.empty());
}

TEST_F(IndexPaneTest, TheTitleGivesNameLastValueAndTheChangeAsAPositiveNumberInTheDirectionsColour) {
  CCutSHSZIndex pane(nullptr, &view);
  IndexTrendSlot& shanghai = pane.Slots()[0];
  CDC dc;
  dc.Attach(PlatformCreateRecordingDC(nullptr));
  struct Case {
    int32_t last;
    const char* value;
    const char* change;
    int colourItem;
  } cases[] = {{500, "0.50 ", "0.50", 10}, {1000, "1.00 ", "0.00", 11}, {1250, "1.25 ", "0.25", 9}};
  for (const Case& c : cases) {
    Take(pane, IndexAnswer(*shanghai.price, shanghai.stock.codeInfo, 1000, {{c.last, 1}}));
    PlatformTakeRecords(dc.m_hDC);
    pane.DrawTitleLine(&dc, shanghai.price);
    auto texts = PlatformRecordsOf(PlatformTakeRecords(dc.m_hDC), "TextOut");
    ASSERT_EQ(texts.size(), 3u) << c.last;
    EXPECT_EQ(texts[0].text, "1A0001 ");
    EXPECT_EQ(texts[1].text, c.value);
    EXPECT_EQ(texts[2].text, c.change);
    EXPECT_EQ(texts[1].textColor, ChartColour(c.colourItem, 0)) << c.last;
    EXPECT_EQ(texts[2].textColor, ChartColour(c.colourItem, 0)) << c.last;
  }
  // without data only the name
  CCutSHSZIndex empty(nullptr, &view);
  PlatformTakeRecords(dc.m_hDC);
  empty.DrawTitleLine(&dc, empty.Slots()[1].price);
  auto texts = PlatformRecordsOf(PlatformTakeRecords(dc.m_hDC), "TextOut");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "2A01 ");
  DeleteDC(dc.Detach());
}

TEST_F(IndexPaneTest, TheTwoIndexPaneLaysOutTwoSixthsAndOneSixthPerIndexWithItsBarsBetween) {
  CCutSHSZIndex pane(nullptr, &view);
  pane.SetRect(RECT{0, 0, 300, 600}, nullptr);
  const CQVDrawObj* figures[4] = {pane.Slots()[0].price, pane.Slots()[0].volume, pane.Slots()[1].price,
                                  pane.Slots()[1].volume};
  const int tops[4] = {0, 200, 300, 500}, bottoms[4] = {200, 300, 500, 600};
  for (int i = 0; i < 4; ++i) {
    RECT rect{};
    const_cast<CQVDrawObj*>(figures[i])->GetObjectRect(rect);
    EXPECT_EQ(rect.top, tops[i]) << i;
    EXPECT_EQ(rect.bottom, bottoms[i]) << i;
  }
}

TEST_F(IndexPaneTest, CursorKeysMoveWithinTheFirstIndexsMinutes) {
  CCutSHSZIndex pane(nullptr, &view);
  IndexTrendSlot& shanghai = pane.Slots()[0];
  Take(pane, IndexAnswer(*shanghai.price, shanghai.stock.codeInfo, 1000, {{1001, 1}, {1002, 2}, {1003, 3}}));
  EXPECT_EQ(pane.OnKey(VK_END, true, &view), 1);
  EXPECT_EQ(pane.GetCursor(), 2);
  EXPECT_EQ(pane.OnKey(VK_RIGHT, false, &view), 1);
  EXPECT_EQ(pane.GetCursor(), 2);  // at most the last minute
  EXPECT_EQ(pane.OnKey(VK_HOME, true, &view), 1);
  EXPECT_EQ(pane.GetCursor(), 0);
  EXPECT_EQ(pane.OnKey(VK_LEFT, false, &view), 0);  // at the first shown minute
  EXPECT_EQ(pane.OnKey(VK_ESCAPE, false, &view), 0);
  EXPECT_EQ(pane.GetCursor(), -1);
}

TEST_F(IndexPaneTest, AViewShowsTheIndexPanesForTheirKindsAndKeepsAPaneForEachCategoryPage) {
  RegisterIndexPanes();
  struct PageOfIndices : TrendTestView {
    int CanShowInPlace(const DisplayRequest*) const override { return 1; }
  } page;
  CQVBaseMainFrame frame;
  page.frame = &frame;
  auto show = [&page](int kind, uint16_t type, const char* code) {
    DisplayRequest request;
    request.kind = kind;
    request.code = MakeCode(type, code);
    page.ShowRequest(&request, true, false, 0, false);
    return page.activePane;
  };
  auto* two = dynamic_cast<CCutSHSZIndex*>(show(34, ShanghaiIndexType, "1A0001"));
  ASSERT_NE(two, nullptr);
  EXPECT_TRUE(page.HasObject(two));
  auto* shanghai = dynamic_cast<CCutMulIndex*>(show(24, ShanghaiIndexType, "1B0001"));
  auto* shenzhen = dynamic_cast<CCutMulIndex*>(show(33, ShenzhenIndexType, "2A01"));
  ASSERT_NE(shanghai, nullptr);
  ASSERT_NE(shenzhen, nullptr);
  EXPECT_NE(shanghai, shenzhen);
  EXPECT_EQ(show(24, ShanghaiIndexType, "1B0001"), shanghai);
  EXPECT_EQ(Codes(*shanghai)[0], "1B0001");
  page.frame = nullptr;
  RegisterPaneFactory(PaneClass::IndexTrend, nullptr);
  RegisterPaneFactory(PaneClass::IndexADLBBI, nullptr);
  RegisterPaneFactory(PaneClass::MultiIndex, nullptr);
  RegisterPaneFactory(PaneClass::TwoIndex, nullptr);
}

TEST(IndexCodes, IndexTypesAndTheAliasesOfTheTwoMainIndices) {
  const struct {
    uint16_t type;
    bool index;
  } types[] = {{0x1100, true}, {0x120E, true}, {0x1101, false}, {0x1000, false}, {0x2100, false}, {0x1200, true}};
  for (const auto& entry : types) EXPECT_EQ(IsStockIndexCode(entry.type), entry.index) << std::hex << entry.type;
  EXPECT_EQ(IndexCodeAlias("1A0001"), "000001");
  EXPECT_EQ(IndexCodeAlias("1a0001"), "000001");
  EXPECT_EQ(IndexCodeAlias("2A01"), "399001");
  EXPECT_EQ(IndexCodeAlias("399001"), "2A01");
  EXPECT_EQ(IndexCodeAlias("1A0002"), "1A0002");
}

// An information box maker that keeps what the panes fill in.
struct RecordingBoxMaker : InfoBoxMaker {
  std::vector<std::vector<CString>> filled;
  std::vector<uint32_t> kinds;
  CQVDrawObj* MakeInfoBox(const RECT& rect, CQVView*, uint32_t kind) override {
    kinds.push_back(kind);
    return new CQVDrawObj(rect);
  }
  void FillInfoBox(CQVDrawObj*, void*, void* data) override {
    filled.push_back(*static_cast<const std::vector<CString>*>(data));
  }
};

Bytes LeadAnswer(const CQVBase& owner, const CodeInfo& code, int32_t previousClose,
                 const std::vector<std::vector<int>>& minutes) {
  // price, cumulative volume, lead value, rising, falling per minute
  std::vector<MinutePoint> points;
  for (const auto& minute : minutes) points.push_back({minute[0], static_cast<uint32_t>(minute[1])});
  Bytes plain = IndexAnswer(owner, code, previousClose, points);
  Bytes bytes(plain.begin(), plain.begin() + 100);
  bytes[0] = 0x02;
  for (const auto& minute : minutes) {
    const size_t at = bytes.size();
    bytes.resize(at + 16, 0);
    memcpy(&bytes[at], &minute[0], 4);
    memcpy(&bytes[at + 4], &minute[1], 4);
    for (int k = 0; k < 3; ++k) {
      const int16_t value = static_cast<int16_t>(minute[2 + k]);
      memcpy(&bytes[at + 8 + 2 * k], &value, 2);
    }
  }
  return bytes;
}

TEST_F(IndexPaneTest, TheIndexTrendPaneAsksForTheTrendOfItsIndexAndTakesItsAlias) {
  CCutMajorIndexTrend pane(StockOf(ShanghaiIndexType, "1A0001"), &view);
  ASSERT_TRUE(pane.IsReady());
  EXPECT_FALSE(pane.IsLeadPage());
  EXPECT_TRUE(pane.IsIndexCode("000001"));
  EXPECT_TRUE(pane.IsIndexCode("1A0001"));
  EXPECT_FALSE(pane.IsIndexCode("399001"));
  pane.RequestData();
  ASSERT_EQ(posted.size(), 1u);
  ASSERT_EQ(posted[0].size(), 1u);
  EXPECT_EQ(posted[0][0][0] | posted[0][0][1] << 8, 0x703);
  IndexTrendSlot& slot = pane.Slots()[0];
  Take(pane, IndexAnswer(*slot.price, slot.stock.codeInfo, 1000, {{1010, 5}, {1020, 9}}));
  ASSERT_EQ(slot.count, 2);
  EXPECT_EQ(slot.volumes[1], 4);
  EXPECT_TRUE(pane.LeadLine().empty());
  EXPECT_EQ(slot.price->averages, nullptr);
  EXPECT_EQ(slot.price->upMinusDown, nullptr);
  // another index: everything of the former one goes
  pane.ChangeStock(StockOf(ShenzhenIndexType, "2A01"));
  EXPECT_EQ(pane.Slots()[0].count, 0);
  EXPECT_TRUE(pane.IsIndexCode("399001"));
  EXPECT_FALSE(pane.IsIndexCode("000001"));
}

// A push that comes before the pane's first trend answer has no minutes to
// go on from: the index trend and indicator panes leave it, so that the day
// is not filled with empty minutes up to the pushed one.
TEST_F(IndexPaneTest, APushBeforeTheFirstTrendAnswerIsLeftAlone) {
  CCutMajorIndexTrend trend(StockOf(ShanghaiIndexType, "1A0001"), &view);
  CCutMajorIndexADLBBI adl(StockOf(ShanghaiIndexType, "1A0001"), &view, 21);
  for (CCutMajorIndexTrend* pane : {&trend, static_cast<CCutMajorIndexTrend*>(&adl)}) {
    IndexTrendSlot& slot = pane->Slots()[0];
    Take(*pane, RealTimePush({PushEntry{slot.stock.codeInfo, 240, 0, 0, 1005, 5000}}));
    EXPECT_EQ(slot.count, 0) << pane->GetHelpID();
    EXPECT_EQ(slot.lastTotal, 0u);
    // the answer then comes, and the next push goes on from its minutes
    Take(*pane, IndexAnswer(*slot.price, slot.stock.codeInfo, 1000, {{1010, 5}, {1020, 9}}));
    Take(*pane, RealTimePush({PushEntry{slot.stock.codeInfo, 3, 0, 0, 1030, 20}}));
    ASSERT_EQ(slot.count, 4);
    EXPECT_EQ(slot.points[2].lPrice, 1020);
    EXPECT_EQ(slot.points[3].lPrice, 1030);
    EXPECT_EQ(slot.volumes[3], 11);
  }
}

// On a lead page the pane asks for the lead trend: the lead values (0: as
// the minute before) become the lead line in the index's units, drawn as
// the price figure's second line; the rising minus falling stocks its bars
// from the middle of the plot, 100 up to the top edge.
TEST_F(IndexPaneTest, OnALeadPageTheLeadLineAndTheRisingMinusFallingBarsComeWithTheTrend) {
  view.GetDisplayRequest()->kind = 18;
  // the lead values stand off the index's previous close, not off the open
  // the answer's record leads with
  StockOf(ShanghaiIndexType, "1A0001")->prevClose = 100000;
  CCutMajorIndexTrend pane(StockOf(ShanghaiIndexType, "1A0001"), &view);
  ASSERT_TRUE(pane.IsLeadPage());
  EXPECT_NE(pane.Slots()[0].price->graphicsFlags & 0x20000, 0u);
  pane.RequestData();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0][0][0] | posted[0][0][1] << 8, 0x702);
  IndexTrendSlot& slot = pane.Slots()[0];
  Take(pane,
       LeadAnswer(*slot.price, slot.stock.codeInfo, 100400,
                  {{100100, 5, 25, 100, 0}, {100200, 9, 0, 10, 30}, {100150, 12, 0, 5, 5}, {99900, 20, -10, 0, 100}}));
  ASSERT_EQ(slot.count, 4);
  EXPECT_EQ(slot.points[3].lPrice, 99900);
  EXPECT_EQ(slot.volumes[3], 8);
  ASSERT_GE(pane.LeadLine().size(), 4u);
  EXPECT_EQ(std::vector<int32_t>(pane.LeadLine().begin(), pane.LeadLine().begin() + 4),
            (std::vector<int32_t>{100250, 100250, 100250, 99900}));
  EXPECT_EQ(std::vector<int32_t>(pane.UpMinusDown().begin(), pane.UpMinusDown().begin() + 4),
            (std::vector<int32_t>{100, -20, 0, -100}));
  EXPECT_EQ(slot.price->averages, pane.LeadLine().data());
  EXPECT_EQ(slot.price->upMinusDown, pane.UpMinusDown().data());

  pane.SetRect(RECT{0, 0, 400, 300}, &view);
  HDC recorder = PlatformCreateRecordingDC(nullptr);
  CDC dc;
  dc.Attach(recorder);
  slot.price->Draw(&dc, RECT{0, 0, 400, 300});
  const RECT plot = slot.price->GetPlotArea();
  const int middle = plot.top + (plot.bottom - plot.top) / 2;
  const int height = plot.bottom - plot.top;
  const std::vector<GdiRecord> records = PlatformTakeRecords(recorder);
  dc.Detach();
  ::DeleteDC(recorder);
  // a bar: a move to the minute's x in the middle, a line up or down from it
  auto bar = [&](int minute) {
    const int x = slot.price->XOfIndex(minute);
    for (size_t i = 1; i < records.size(); ++i)
      if (records[i].call == "LineTo" && records[i - 1].call == "MoveToEx" && records[i - 1].args.size() >= 2 &&
          records[i].args.size() >= 2 && records[i - 1].args[0] == x && records[i - 1].args[1] == middle &&
          records[i].args[0] == x)
        return records[i].args[1];
    return -1;
  };
  EXPECT_EQ(bar(0), middle - height / 2);
  EXPECT_EQ(bar(1), middle + height * 20 / 200);
  EXPECT_EQ(bar(2), -1) << "no bar for 0";
  EXPECT_EQ(bar(3), middle + height / 2);
}

// After a lead answer the pushes carry the lead value and the rising and
// falling stocks: a pushed minute takes them (a lead value 0 keeps the
// minute's own or repeats the minute before), skipped minutes repeat the
// lead value without a difference; a cumulative volume below the last one
// adds nothing.
TEST_F(IndexPaneTest, OnALeadPagePushesCarryTheLeadValueAndTheRisingMinusFallingStocks) {
  view.GetDisplayRequest()->kind = 18;
  StockOf(ShanghaiIndexType, "1A0001")->prevClose = 100000;
  CCutMajorIndexTrend pane(StockOf(ShanghaiIndexType, "1A0001"), &view);
  IndexTrendSlot& slot = pane.Slots()[0];
  Take(pane, LeadAnswer(*slot.price, slot.stock.codeInfo, 100400, {{100100, 5, 25, 100, 0}, {100200, 9, 0, 10, 30}}));
  ASSERT_EQ(slot.count, 2);
  auto put16 = [](Bytes& bytes, size_t at, int16_t value) { memcpy(&bytes[at], &value, 2); };
  auto push = [&](int minute, uint32_t cumulative, int16_t lead, int16_t rising, int16_t falling) {
    Bytes bytes = RealTimePush({PushEntry{slot.stock.codeInfo, minute, 0, 0, 100300, cumulative}});
    put16(bytes, 20 + 0x4A, lead);
    put16(bytes, 20 + 0x4C, rising);
    put16(bytes, 20 + 0x4E, falling);
    Take(pane, bytes);
  };
  auto leadOf = [&](int from, int to) {
    return std::vector<int32_t>(pane.LeadLine().begin() + from, pane.LeadLine().begin() + to);
  };
  auto diffOf = [&](int from, int to) {
    return std::vector<int32_t>(pane.UpMinusDown().begin() + from, pane.UpMinusDown().begin() + to);
  };
  push(4, 15, 80, 30, 10);
  ASSERT_EQ(slot.count, 5);
  EXPECT_EQ(leadOf(1, 5), (std::vector<int32_t>{100250, 100250, 100250, 100800}));
  EXPECT_EQ(diffOf(1, 5), (std::vector<int32_t>{-20, 0, 0, 20}));
  EXPECT_EQ(slot.volumes[4], 6);
  push(4, 12, 0, 5, 25);
  EXPECT_EQ(leadOf(4, 5), std::vector<int32_t>{100800}) << "a lead value 0 keeps the minute's";
  EXPECT_EQ(diffOf(4, 5), std::vector<int32_t>{-20});
  EXPECT_EQ(slot.volumes[4], 6) << "a lower cumulative volume adds nothing";
  push(5, 20, 0, 0, 0);
  EXPECT_EQ(leadOf(5, 6), std::vector<int32_t>{100800}) << "a new minute without a lead value repeats the one before";
  EXPECT_EQ(slot.volumes[5], 8);
  EXPECT_EQ(slot.price->averages, pane.LeadLine().data());
}

// In cursor mode the pane draws the cursor line: inverted, at the volume
// figure's x of the cursor minute, from below the price plot's top margin
// down to the volume plot's bottom edge; a second drawing takes it away.
TEST_F(IndexPaneTest, TheCursorLineIsInvertedAtTheCursorMinuteAndASecondDrawingTakesItAway) {
  CCutMajorIndexTrend pane(StockOf(ShanghaiIndexType, "1A0001"), &view);
  IndexTrendSlot& slot = pane.Slots()[0];
  Take(pane, IndexAnswer(*slot.price, slot.stock.codeInfo, 1000, {{1010, 5}, {1020, 9}, {990, 15}}));
  pane.SetRect(RECT{0, 0, 400, 300}, &view);
  HDC recorder = PlatformCreateRecordingDC(nullptr);
  CDC dc;
  dc.Attach(recorder);
  HBITMAP bitmap = CreateBitmap(400, 300, 1, 32, nullptr);
  HGDIOBJ former = SelectObject(recorder, bitmap);
  auto inverted = [&] {
    std::vector<GdiRecord> lines;
    for (const GdiRecord& record : PlatformRecordsOf(PlatformTakeRecords(recorder), "LineTo"))
      if (record.rop2 == R2_XORPEN) lines.push_back(record);
    return lines;
  };
  PlatformTakeRecords(recorder);
  pane.DrawCursorLine(&dc);
  EXPECT_TRUE(inverted().empty()) << "no line without a cursor";
  pane.MoveCursorTo(1);
  dc.FillSolidRect(0, 0, 400, 300, RGB(0, 0, 0));
  PlatformTakeRecords(recorder);
  pane.Draw(&dc, RECT{0, 0, 400, 300});
  const std::vector<GdiRecord> lines = inverted();
  ASSERT_EQ(lines.size(), 1u);
  RECT priceRect{}, volumeRect{};
  slot.price->GetObjectRect(priceRect);
  slot.volume->GetObjectRect(volumeRect);
  const int x = slot.volume->XOfIndex(1);
  const int top = slot.price->GetPlotArea().top + 1;
  const int bottom = 300 - (volumeRect.bottom - slot.volume->GetPlotArea().bottom);
  EXPECT_EQ(lines[0].args, (std::vector<int>{x, bottom}));
  EXPECT_EQ(lines[0].penColor, GetPublicData()->GetColorItem(55)->colour);
  const COLORREF drawn = GetPixel(recorder, x, (top + bottom) / 2);
  EXPECT_NE(drawn, GetPixel(recorder, x + 3, (top + bottom) / 2)) << "the line is there";
  pane.DrawCursorLine(&dc);
  EXPECT_EQ(GetPixel(recorder, x, (top + bottom) / 2), GetPixel(recorder, x + 3, (top + bottom) / 2))
      << "drawn again it is gone";
  EXPECT_EQ(GetPixel(recorder, x, top - 2), GetPixel(recorder, x + 3, top - 2)) << "it starts below the margin";
  SelectObject(recorder, former);
  DeleteObject(bitmap);
  dc.Detach();
  ::DeleteDC(recorder);
  if (CQVDrawObj* box = pane.GetInfoBox()) view.RemoveObject(box);
}

// The information module's answer (its serial, a type with 3 in the low
// digit and 0x100) goes to the module as a copy; its items mark their
// minutes. The strip (the price plot's top 17 pixels) answers the mouse
// near a marked cursor minute, and a click there shows the minute's items
// as "大盘信息地雷".
TEST_F(IndexPaneTest, TheInformationModulesItemsMarkTheirMinutesAndTheStripShowsThem) {
  CCutMajorIndexTrend pane(StockOf(ShanghaiIndexType, "1A0001"), &view);
  IndexTrendSlot& slot = pane.Slots()[0];
  std::vector<MinutePoint> minutes;
  for (int i = 0; i < 12; ++i) minutes.push_back({1000 + i, static_cast<uint32_t>(10 * (i + 1))});
  Take(pane, IndexAnswer(*slot.price, slot.stock.codeInfo, 1000, minutes));
  pane.SetRect(RECT{0, 0, 400, 300}, &view);
  const int marked = TimeToMinuteIndex(slot.stock.codeInfo.type, 935);
  ASSERT_GE(marked, 3);
  ASSERT_LT(marked, 8);
  int calls = 0;
  GetTrendHost().infoSerial = [] { return 7; };
  GetTrendHost().infoExport = [&calls](const uint8_t* answer, int, int code, std::vector<InfoIndexSub>* items) {
    ++calls;
    EXPECT_EQ(code, InfoExportCode);
    EXPECT_EQ(answer[16], 0xAB) << "the module reads a copy of the answer";
    for (int32_t time : {93500, 93512, 160000}) {
      InfoIndexSub item{};
      item.hhmmss = time;
      snprintf(item.text, sizeof item.text, " 公告%d ", time);
      items->push_back(item);
    }
    return 1;
  };
  auto infoAnswer = [](uint16_t type, uint8_t serial) {
    Bytes bytes(40, 0);
    memcpy(bytes.data(), &type, 2);
    bytes[2] = serial;
    bytes[16] = 0xAB;
    return bytes;
  };
  for (const auto& refused :
       {std::make_pair(uint16_t(0x0113), uint8_t(6)), std::make_pair(uint16_t(0x0114), uint8_t(7)),
        std::make_pair(uint16_t(0x0203), uint8_t(7))}) {
    const Bytes answer = infoAnswer(refused.first, refused.second);
    EXPECT_EQ(pane.TakeInfoNotification(answer.data(), static_cast<int>(answer.size()), &view), 0) << refused.first;
  }
  EXPECT_EQ(calls, 0);
  const Bytes answer = infoAnswer(0x01F3, 7);
  EXPECT_EQ(pane.TakeInfoNotification(answer.data(), static_cast<int>(answer.size()), &view), 1);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(slot.points[static_cast<size_t>(marked)].nFlags & 1);
  const CString text("1、公告93500\r\n2、公告93512");
  EXPECT_EQ(pane.InformationText(marked), text);
  // the search runs from three minutes before the asked one to two after it
  EXPECT_EQ(pane.InformationText(marked + 3), text);
  EXPECT_EQ(pane.InformationText(marked - 2), text);
  EXPECT_TRUE(pane.InformationText(marked + 4).IsEmpty());
  EXPECT_TRUE(pane.InformationText(marked - 3).IsEmpty());
  EXPECT_EQ(slot.count, 12) << "an information answer is no trend answer";

  const RECT plot = slot.price->GetPlotArea();
  const POINT strip{slot.price->XOfIndex(marked), plot.top + 3};
  EXPECT_EQ(pane.RouteMouse(strip), 0) << "without a cursor";
  pane.MoveCursorTo(marked + 1);
  EXPECT_EQ(pane.RouteMouse(strip), 1);
  EXPECT_EQ(pane.RouteMouse(POINT{strip.x, plot.top + 20}), 0) << "below the strip";
  dataTips.clear();
  EXPECT_EQ(pane.OnInfoClick(POINT{strip.x, plot.top + 20}), 0);
  EXPECT_EQ(pane.OnInfoClick(strip), 1) << slot.price->HitTestIndex(strip.x, strip.y, false) << " " << marked;
  EXPECT_EQ(dataTips, std::vector<std::string>{std::string("大盘信息地雷|") + static_cast<const char*>(text)});
  GetTrendHost().infoSerial = nullptr;
  GetTrendHost().infoExport = nullptr;
  if (CQVDrawObj* box = pane.GetInfoBox()) view.RemoveObject(box);
}

// The cursor's minute fills the pane's information box: date, time of the
// minute, value, change and volume.
TEST_F(IndexPaneTest, TheCursorsMinuteGoesToTheInformationBox) {
  RecordingBoxMaker maker;
  SetInfoBoxMaker(&maker);
  CCutMajorIndexTrend pane(StockOf(ShanghaiIndexType, "1A0001"), &view);
  IndexTrendSlot& slot = pane.Slots()[0];
  slot.basePrice = 1000;
  Take(pane, IndexAnswer(*slot.price, slot.stock.codeInfo, 1000, {{1010, 5}, {1020, 9}, {990, 15}}));
  EXPECT_TRUE(pane.PointInformation(3).empty());
  EXPECT_EQ(pane.OnKey(VK_END, true, &view), 1);
  ASSERT_EQ(maker.filled.size(), 1u);
  const std::vector<CString>& values = maker.filled[0];
  ASSERT_EQ(values.size(), 5u);
  EXPECT_EQ(values[1], "09:32");
  EXPECT_EQ(values[4], "6");
  EXPECT_EQ(maker.kinds, std::vector<uint32_t>{CCutMajorIndexTrend::InfoBoxKind});
  EXPECT_EQ(pane.OnKey(VK_ESCAPE, false, &view), 0);
  EXPECT_EQ(pane.GetCursor(), -1);
  SetInfoBoxMaker(nullptr);
  if (CQVDrawObj* box = pane.GetInfoBox()) view.RemoveObject(box);
}

// The indicator pane by display kind: kind 22 the long-short figure asking
// 0x705, whose value is the rising minus the falling stocks; an ADL answer
// (0x704) repeats the value before for 0; a push two minutes on gives the
// skipped minute 0 and the pushed one its difference.
// The indicator pane's title: the index, "分时", "成交量" and the third
// figure's own title, each in its line's colour; nothing without an index.
TEST_F(IndexPaneTest, TheIndicatorPanesTitleNamesItsThirdFigure) {
  CDC dc;
  dc.Attach(PlatformCreateRecordingDC(nullptr));
  struct Case {
    int kind;
    const char* title;
    int colourItem;
  } cases[] = {{21, "ADL 指标", 28}, {30, "ADL 指标", 28}, {22, "多空指标", 29}, {32, "买卖力道", 27}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    CCutMajorIndexADLBBI pane(StockOf(ShanghaiIndexType, "1A0001"), &view, c.kind);
    PlatformTakeRecords(dc.m_hDC);
    EXPECT_GT(pane.DrawTitleLine(&dc, pane.Slots()[0].price), 0);
    auto texts = PlatformRecordsOf(PlatformTakeRecords(dc.m_hDC), "TextOut");
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].text, "1A0001 ");
    EXPECT_EQ(texts[0].textColor, ChartColour(4, 0) ^ 0xFFFFFFu);
    EXPECT_EQ(texts[1].text, "分时 ");
    EXPECT_EQ(texts[1].textColor, ChartColour(30, 0));
    EXPECT_EQ(texts[2].text, "成交量 ");
    EXPECT_EQ(texts[2].textColor, ChartColour(25, 0));
    EXPECT_EQ(texts[3].text, c.title);
    EXPECT_EQ(texts[3].textColor, ChartColour(c.colourItem, 0));
  }
  CCutMajorIndexADLBBI none(nullptr, &view, 21);
  PlatformTakeRecords(dc.m_hDC);
  EXPECT_EQ(none.DrawTitleLine(&dc, none.Slots()[0].price), 0);
  EXPECT_TRUE(PlatformRecordsOf(PlatformTakeRecords(dc.m_hDC), "TextOut").empty());
  DeleteDC(dc.Detach());
}

// The index trend pane's title names the index and its lines, not the
// value and change that the category panes show (in another price unit):
// "均线" and "领先" only on a lead page.
TEST_F(IndexPaneTest, TheIndexTrendPanesTitleNamesItsLinesAndOnALeadPageTheLeadToo) {
  CDC dc;
  dc.Attach(PlatformCreateRecordingDC(nullptr));
  struct Case {
    int kind;
    std::vector<std::string> texts;
    std::vector<int> colourItems;
  } cases[] = {{17, {"1A0001 ", "分时 ", "成交量"}, {4, 30, 25}},
               {18, {"1A0001 ", "分时 ", "均线 ", "领先 ", "成交量"}, {4, 30, 32, 9, 25}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    view.GetDisplayRequest()->kind = c.kind;
    CCutMajorIndexTrend pane(StockOf(ShanghaiIndexType, "1A0001"), &view);
    IndexTrendSlot& slot = pane.Slots()[0];
    Take(pane, c.kind == 18 ? LeadAnswer(*slot.price, slot.stock.codeInfo, 100000, {{100500, 10, 25, 3, 1}})
                            : IndexAnswer(*slot.price, slot.stock.codeInfo, 100000, {{100500, 10}}));
    ASSERT_EQ(slot.count, 1) << "a minute to show";
    PlatformTakeRecords(dc.m_hDC);
    EXPECT_GT(pane.DrawTitleLine(&dc, slot.price), 0);
    auto texts = PlatformRecordsOf(PlatformTakeRecords(dc.m_hDC), "TextOut");
    ASSERT_EQ(texts.size(), c.texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(texts[i].text, c.texts[i]);
      EXPECT_EQ(texts[i].textColor, ChartColour(c.colourItems[i], 0) ^ (i == 0 ? 0xFFFFFFu : 0u));
    }
  }
  view.GetDisplayRequest()->kind = 0;
  DeleteDC(dc.Detach());
}

TEST_F(IndexPaneTest, TheIndicatorPaneTakesTheValuesOfItsKindFromAnswersAndPushes) {
  CCutMajorIndexADLBBI bbi(StockOf(ShanghaiIndexType, "1A0001"), &view, 22);
  ASSERT_NE(bbi.LineFigure(), nullptr);
  EXPECT_EQ(bbi.LineFigure()->GetHelpID(), "[大盘-多空指标]");
  EXPECT_EQ(bbi.PowerFigure(), nullptr);
  bbi.RequestData();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0][0][0] | posted[0][0][1] << 8, 0x705);
  IndexTrendSlot& slot = bbi.Slots()[0];
  // 16-byte minutes as the lead answer's: price, volume, then the lead, the
  // rising and the falling stocks in 16 bits each, 2 bytes zero
  Bytes answer = LeadAnswer(*slot.price, slot.stock.codeInfo, 1000, {{1001, 5, 40, 1200, 700}, {1002, 8, 0, 10, 30}});
  answer[0] = 0x05;
  auto put16 = [](Bytes& bytes, size_t at, int16_t value) { memcpy(&bytes[at], &value, 2); };
  Take(bbi, answer);
  ASSERT_EQ(slot.count, 2);
  EXPECT_EQ(bbi.Values()[0], 500);
  EXPECT_EQ(bbi.Values()[1], -20);
  EXPECT_EQ(bbi.LineFigure()->pointCount, 2);
  Bytes push = RealTimePush({PushEntry{slot.stock.codeInfo, 3, 0, 0, 1005, 20}});
  ASSERT_GE(push.size(), 20u + 0x60);
  put16(push, 20 + 0x4C, 40);
  put16(push, 20 + 0x4E, 15);
  Take(bbi, push);
  ASSERT_EQ(slot.count, 4);
  EXPECT_EQ(bbi.Values()[2], 0);
  EXPECT_EQ(bbi.Values()[3], 25);

  CCutMajorIndexADLBBI adl(StockOf(ShanghaiIndexType, "1A0001"), &view, 30);
  ASSERT_NE(adl.LineFigure(), nullptr);
  EXPECT_EQ(adl.LineFigure()->GetHelpID(), "[大盘-ADL指标]");
  IndexTrendSlot& own = adl.Slots()[0];
  Bytes values = IndexAnswer(*own.price, own.stock.codeInfo, 1000, {});
  values[0] = 0x04;
  values.resize(100);
  const int16_t four = 4;
  memcpy(&values[96], &four, 2);
  for (int32_t adlValue : {0, 35, 0, 0}) {
    const int32_t record[3] = {1000, 1, adlValue};
    values.insert(values.end(), reinterpret_cast<const uint8_t*>(record),
                  reinterpret_cast<const uint8_t*>(record) + 12);
  }
  Take(adl, values);
  ASSERT_EQ(own.count, 4);
  EXPECT_EQ(std::vector<int32_t>(adl.Values().begin(), adl.Values().begin() + 4),
            (std::vector<int32_t>{0, 35, 35, 35}));

  // another kind: no third figure, no index, no request
  CCutMajorIndexADLBBI none(StockOf(ShanghaiIndexType, "1A0001"), &view, 99);
  EXPECT_EQ(none.LowerFigure(), nullptr);
  none.RequestData();
  EXPECT_EQ(posted.size(), 1u);
}

// The ADL and long-short figures write their scale left of their plot, in
// the colour of their own axis texts ("ＡＤＬ纵坐标文本", "多空纵坐标文本"),
// from the lowest value to the highest.
TEST_F(IndexPaneTest, TheIndicatorLinesWriteTheirScaleBesideThePlotInTheirAxisColour) {
  struct Case {
    int kind;
    int axisStyle;
  } cases[] = {{21, 28}, {22, 29}};
  for (const Case& c : cases) {
    CCutMajorIndexADLBBI pane(StockOf(ShanghaiIndexType, "1A0001"), &view, c.kind);
    IndexTrendSlot& slot = pane.Slots()[0];
    Bytes answer = LeadAnswer(*slot.price, slot.stock.codeInfo, 1000, {{1001, 5, 0, 300, 0}, {1002, 8, 0, 0, 200}});
    if (c.kind == 21) {
      answer = IndexAnswer(*slot.price, slot.stock.codeInfo, 1000, {});
      answer[0] = 0x04;
      answer.resize(100);
      const int16_t two = 2;
      memcpy(&answer[96], &two, 2);
      for (int32_t value : {300, -200}) {
        const int32_t record[3] = {1000, 1, value};
        answer.insert(answer.end(), reinterpret_cast<const uint8_t*>(record),
                      reinterpret_cast<const uint8_t*>(record) + 12);
      }
    } else {
      answer[0] = 0x05;
    }
    Take(pane, answer);
    ASSERT_EQ(slot.count, 2) << c.kind;
    pane.SetRect(RECT{0, 0, 600, 600}, &view);
    CDrawTMajorIndexADL* line = pane.LineFigure();
    ASSERT_EQ(line->topValue, 300) << c.kind;
    ASSERT_EQ(line->bottomValue, -200) << c.kind;
    HDC recorder = PlatformCreateRecordingDC(nullptr);
    CDC dc;
    dc.Attach(recorder);
    line->Draw(&dc, RECT{0, 0, 600, 600});
    const RECT plot = line->GetPlotArea();
    std::vector<std::string> scale;
    for (const GdiRecord& text : PlatformRecordsOf(PlatformTakeRecords(recorder), "TextOut"))
      if (text.args[0] < plot.left && text.args[1] >= plot.top - 8 && text.args[1] <= plot.bottom) {
        scale.push_back(text.text);
        EXPECT_EQ(text.textColor, ChartColour(c.axisStyle, RGB(192, 192, 192))) << c.kind << " " << text.str();
      }
    dc.Detach();
    ::DeleteDC(recorder);
    // the values of the divisions, top down, within the range
    ASSERT_GE(scale.size(), 3u) << c.kind;
    for (size_t i = 0; i < scale.size(); ++i) {
      const int value = atoi(scale[i].c_str());
      EXPECT_LE(value, 300) << c.kind << " " << scale[i];
      EXPECT_GE(value, -200) << c.kind << " " << scale[i];
      if (i) EXPECT_LT(value, atoi(scale[i - 1].c_str())) << c.kind;
    }
  }
}

// The title value of a minute whose value is 0 (as many rising as falling
// stocks) reads 0, not as no value.
TEST_F(IndexPaneTest, TheIndicatorLinesTitleWritesAValueOfZero) {
  CCutMajorIndexADLBBI pane(StockOf(ShanghaiIndexType, "1A0001"), &view, 22);
  IndexTrendSlot& slot = pane.Slots()[0];
  Bytes answer = LeadAnswer(*slot.price, slot.stock.codeInfo, 1000, {{1001, 5, 0, 300, 0}, {1002, 8, 0, 40, 40}});
  answer[0] = 0x05;
  Take(pane, answer);
  ASSERT_EQ(slot.count, 2);
  pane.SetRect(RECT{0, 0, 600, 600}, &view);
  HDC recorder = PlatformCreateRecordingDC(nullptr);
  CDC dc;
  dc.Attach(recorder);
  pane.LineFigure()->Draw(&dc, RECT{0, 0, 600, 600});
  std::vector<std::string> texts;
  for (const GdiRecord& text : PlatformRecordsOf(PlatformTakeRecords(recorder), "TextOut")) texts.push_back(text.text);
  dc.Detach();
  ::DeleteDC(recorder);
  EXPECT_NE(std::find(texts.begin(), texts.end(), std::string("多空指标   ")), texts.end()) << "the name alone";
  EXPECT_NE(std::find(texts.begin(), texts.end(), std::string(" 多空：0")), texts.end());
}

// The line figure's range widens from 0 and keeps whole numbers: 300 and
// -200 over 10 divisions give a step of 25; zeros alone draw no line.
TEST_F(IndexPaneTest, TheIndicatorLineWidensFromZeroAndDrawsNoLineForZeros) {
  CDrawTMajorIndexADL figure(RECT{0, 0, 300, 100});
  figure.SetDataCount(241);
  figure.SetDivisionCount(10);
  std::vector<int32_t> values(241, 0);
  void* series[1] = {values.data()};
  figure.SetData(TrendDataRecord{3, 0, 0, 0, 0, 1, series}, &view);
  EXPECT_EQ(figure.topValue, 0);
  EXPECT_EQ(figure.bottomValue, 0);
  HDC recorder = PlatformCreateRecordingDC(nullptr);
  CDC dc;
  dc.Attach(recorder);
  const COLORREF line = ChartColour(36, RGB(255, 255, 255));
  auto lines = [&] {
    figure.Draw(&dc, RECT{0, 0, 300, 100});
    int drawn = 0;
    for (const GdiRecord& record : PlatformTakeRecords(recorder))
      drawn += record.call == "LineTo" && record.penColor == line;
    return drawn;
  };
  EXPECT_EQ(lines(), 0);
  values[1] = 300;
  values[2] = -200;
  figure.SetData(TrendDataRecord{3, 0, 0, 0, 0, 1, series}, &view);
  EXPECT_EQ(figure.topValue, 300);
  EXPECT_EQ(figure.bottomValue, -200);
  EXPECT_DOUBLE_EQ(figure.step, 25);
  EXPECT_EQ(lines(), 2) << "the three values joined";
  dc.Detach();
  ::DeleteDC(recorder);
}

TEST_F(IndexPaneTest, AStoredIndicatorPaneComesBackWithItsKind) {
  CCutMajorIndexADLBBI stored(StockOf(ShenzhenIndexType, "2A01"), &view, 31);
  CMemFile memory;
  {
    CArchive archive(&memory, CArchive::store);
    stored.Serialize(archive);
  }
  memory.SeekToBegin();
  CCutMajorIndexADLBBI loaded(nullptr, &view, 0);
  {
    CArchive archive(&memory, CArchive::load);
    loaded.Serialize(archive);
  }
  EXPECT_EQ(loaded.Kind(), 31);
  ASSERT_NE(loaded.LineFigure(), nullptr);
  EXPECT_EQ(loaded.Slots()[0].stock.GetCode(), "2A01");
  EXPECT_EQ(loaded.Values().size(), 241u);
}

TEST_F(IndexPaneTest, TheTrendPanesFactoriesMakeBothIndexPanes) {
  RegisterTrendPanes();
  PaneRequest request;
  request.view = &view;
  request.stock = StockOf(ShanghaiIndexType, "1B0001");
  std::unique_ptr<CCutBase> multi(CreatePane(PaneClass::MultiIndex, request));
  std::unique_ptr<CCutBase> two(CreatePane(PaneClass::TwoIndex, request));
  request.stock = StockOf(ShanghaiIndexType, "1A0001");
  std::unique_ptr<CCutBase> index(CreatePane(PaneClass::IndexTrend, request));
  EXPECT_NE(dynamic_cast<CCutMajorIndexTrend*>(index.get()), nullptr);
  request.kind = 23;
  std::unique_ptr<CCutBase> power(CreatePane(PaneClass::IndexADLBBI, request));
  auto* withPower = dynamic_cast<CCutMajorIndexADLBBI*>(power.get());
  ASSERT_NE(withPower, nullptr);
  EXPECT_NE(withPower->PowerFigure(), nullptr);
  EXPECT_NE(dynamic_cast<CCutMulIndex*>(multi.get()), nullptr);
  EXPECT_NE(dynamic_cast<CCutSHSZIndex*>(two.get()), nullptr);
  RegisterPaneFactory(PaneClass::MultiIndex, nullptr);
  RegisterPaneFactory(PaneClass::TwoIndex, nullptr);
  RegisterPaneFactory(PaneClass::IndexTrend, nullptr);
  RegisterPaneFactory(PaneClass::IndexADLBBI, nullptr);
  RegisterPaneFactory(PaneClass::StockTrend, nullptr);
  SetTipFactory(nullptr);
}
}  // namespace

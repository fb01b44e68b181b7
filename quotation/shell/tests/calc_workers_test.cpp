// The program's calculation workers behind the "Compile Data" channel: a
// block statistics run over the instruments of a block, with their day
// files in the local store and the formulas in the engine's map, reports
// each instrument's values to the frame, and an alarm list is watched
// until it is stopped.
#include <gtest/gtest.h>

#include "formulary/engine/SelectionCondition.h"
#include "platform/paths.h"
#include "quotation/datalink/StorePaths.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/indicators/CalcRecords.h"
#include "quotation/indicators/tests/formulas.h"
#include "quotation/shell/CompileData.h"

using namespace compiledata;

namespace {

UINT Message() { return RegisteredMessage(MessageId::CompileData); }

// A page frame answering through the channel; it keeps the alarm hits.
class Frame : public CWnd {
 public:
  explicit Frame(CCompileDataService* service) : service_(service) {
    CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 10, 10, nullptr, 0);
  }
  ~Frame() override { DestroyWindow(); }
  std::vector<std::string> hits;
  int ends = 0;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == Message() && wParam == AlarmHit) {
      const auto* hit = reinterpret_cast<const indicators::AlarmHit*>(lParam);
      if (hit) hits.emplace_back(hit->code.GetCode());
      else ends++;
      return 1;
    }
    if (message == Message()) return service_->OnCompileData(this, wParam, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  CCompileDataService* service_;
};

bool PumpUntil(const std::function<bool()>& done) {
  for (int round = 0; round < 4000 && !done(); round++) {
    MSG msg;
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    else MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
  return done();
}

// Closes in the market's price unit (1: none is set).
void WriteDayFile(const CodeInfo& code, const std::vector<int>& closes) {
  std::vector<store::StockDay> bars;
  for (size_t i = 0; i < closes.size(); i++)
    bars.push_back(store::StockDay{20240301 + static_cast<int>(i), 0, 0, 0, closes[i], 0, 0, 0, 0, 0, 0});
  CString path;
  int16_t period = 1;
  store::GetStoreFilePath(path, &code, store::StoreType::Day, store::PathKind::Normal, "", &period);
  WriteFileBytes(platform::NativePath(path),
                 std::string(reinterpret_cast<const char*>(bars.data()), bars.size() * sizeof(store::StockDay)));
}

class CalcWorkers : public ::testing::Test {
 protected:
  CalcWorkers() {
    store::ResetStoreRoots();
    formulas.Add("LASTC", "LAST:C;");
    formulas.Add("TWICE", "DOUBLED:C*2;");
    auto* market = new CQVBourseInfo(static_cast<short>(0x6100));
    market->type = static_cast<short>(0x6100);
    market->kindCount = 1;
    market->kinds[0].type = static_cast<short>(0x6100);
    market->stocks = new std::vector<StockUserInfo*>;
    std::string block("\x78\x03\x00\x00", 4);
    for (const char* text : {"AU9999", "AG9999", "AUTD00"}) {
      const CodeInfo code = MakeKey(0x6100, text);
      auto* stock = new StockUserInfo;
      stock->codeInfo = code;
      market->stocks->push_back(stock);
      block += std::string(reinterpret_cast<const char*>(&code), sizeof code);
    }
    market->stockCount = 3;
    for (int i = 0; i < 3; i++) {
      const CString code = (*market->stocks)[static_cast<size_t>(i)]->codeInfo.GetCode();
      market->AddStockKeys(code, code, code, i);
    }
    AddBourseInfo(market);
    codes = {MakeKey(0x6100, "AU9999"), MakeKey(0x6100, "AG9999")};
    WriteDayFile(codes[0], {400, 410, 420});
    WriteDayFile(codes[1], {5, 6});
    WriteFileBytes(folder.Native("Block/贵金属.blk"), block);
  }
  ~CalcWorkers() override { store::ResetStoreRoots(); }

  TempProgramFolder folder;
  indicators::testing::TestFormulas formulas;
  std::vector<CodeInfo> codes;
  CCompileDataService service;
  Frame frame{&service};
};

TEST_F(CalcWorkers, BlockStatisticsReportEveryInstrumentsValues) {
  ASSERT_EQ(0, frame.SendMessage(Message(), BlockCategories, 0));
  ASSERT_FALSE(service.Categories().empty());
  BlockTypeInfo& all = *service.Categories()[0];
  ASSERT_FALSE(all.blocks.empty());
  all.columns = {"LASTC", "TWICE"};
  frame.SendMessage(Message(), StartBlockStatistics, 0);
  ASSERT_EQ(3u, all.stocks.size()) << "the block's instruments";
  ASSERT_TRUE(PumpUntil([&] { return all.results.size() == 3 && !GetCompileDataHost()->FormulaWorkerRunning(); }));
  // One result per instrument (the shares are the summary): the last
  // close, twice it; nothing without a day file.
  EXPECT_EQ((std::vector<double>{420, 840}), all.results[0]);
  EXPECT_EQ((std::vector<double>{6, 12}), all.results[1]);
  EXPECT_EQ((std::vector<double>{0, 0}), all.results[2]);
  frame.SendMessage(Message(), EndBlockStatistics, 0);
  EXPECT_FALSE(GetCompileDataHost()->FormulaWorkerRunning());
}

TEST_F(CalcWorkers, AlarmsAreWatchedUntilStopped) {
  SingleSelCondition above;
  above.m_strName = "LASTC";
  above.m_nKind = 1;
  above.m_item.m_cType = COMPARE_GREATER;
  above.m_item.m_strValue1 = "100";
  indicators::FormulaCalcRequest definition;
  definition.single = &above;
  definition.rangeEnd = 20991231;
  indicators::AlarmItem item;
  item.definition = &definition;
  item.interval = 3600;
  std::vector<indicators::AlarmItem*> alarms = {&item};
  for (const CodeInfo& code : codes) item.instruments.push_back(GetStockByCodeInfo(&code, 0));
  ASSERT_NE(nullptr, item.instruments[0]);
  EXPECT_EQ(0, frame.SendMessage(Message(), StartAlarms, reinterpret_cast<LPARAM>(&alarms)));
  ASSERT_TRUE(PumpUntil([&] { return item.cycles.load() == 1; }));
  frame.SendMessage(Message(), StopAlarms, 0);
  ASSERT_TRUE(PumpUntil([&] { return frame.ends == 1; }));
  EXPECT_EQ(std::vector<std::string>{"AU9999"}, frame.hits);
}

}  // namespace

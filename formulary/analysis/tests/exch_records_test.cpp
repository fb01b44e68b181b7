// The trade-system evaluation's setting records: defaults, their stored
// bytes, the settings file read back, the report's parameter texts and the
// parameter combinations of an optimisation.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formulary/analysis/ExchCalcMain.h"
#include "formulary/analysis/ExchRecords.h"
#include "formulary/analysis/ExchResults.h"
#include "formulary/engine/tests/support.h"
#include "formulary/manager/FormularyState.h"
#include "platform/base/tests/temp_folder.h"

namespace exch_records_tests {

// The expected bytes are the value's own memory image, so they match an archive that stores floats
// and doubles raw. FloatBytes(20) gives 00 00 A0 41 on a little-endian machine.
std::string FloatBytes(float value) { return std::string(reinterpret_cast<const char*>(&value), 4); }
std::string DoubleBytes(double value) { return std::string(reinterpret_cast<const char*>(&value), 8); }

// The fee rate, the two dates and the formula library are process-wide, so the fixture saves or
// resets them around each test. Every test also gets its own temporary folder and formula engine,
// so a settings file written by one is not found by the next.
class ExchRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    // An evaluation constructed later looks for its settings file in this folder. The slash is
    // part of the stored folder text.
    Library().settingFolder = (folder_.path() + "/").c_str();
    savedFee_ = g_dFeeRate;
    savedBegin_ = g_nBeginDate;
    savedEnd_ = g_nEndDate;
  }
  void TearDown() override {
    g_dFeeRate = savedFee_;
    g_nBeginDate = savedBegin_;
    g_nEndDate = savedEnd_;
    // Drops the formula table and the folder name, both of which belong to this fixture and end
    // with it.
    Library() = FormularyLibrary();
  }
  // The source is the same for every formula here, because these tests depend only on its name,
  // kind and parameters. The params text gives names with current values, as in "A=5,B=10".
  CExpression* Formula(const char* name, const char* params, BYTE kind = KIND_TECHNICAL) {
    return engine_.AddFormula(name, "C;", kind, params);
  }
  suitepaths::TempFolder folder_{"exch-records"};
  EngineSetup engine_;
  double savedFee_ = 0;
  int savedBegin_ = 0, savedEnd_ = 0;
};

TEST_F(ExchRecords, FreshRecordsHoldTheDefaultsOfTheWizard) {
  TExchSell sell;
  EXPECT_EQ(EXCH_SELL, sell.m_cType);
  EXPECT_EQ(1, sell.m_bHoldPeriods);
  EXPECT_EQ(20.0f, sell.m_fHoldPeriods);
  // With switches of 0 or 1 the sum is zero only if all four are off, leaving the holding period
  // as the one active close rule.
  EXPECT_EQ(0, sell.m_bStopProfit + sell.m_bStopLoss + sell.m_bFallBack + sell.m_bSideways);
  TExchModel model;
  EXPECT_EQ(EXCH_MODEL, model.m_cType);
  EXPECT_EQ(1, model.m_bStockByStock);
  EXPECT_EQ(100000.0, model.m_dFunds);
  EXPECT_EQ(30, model.m_nMaxHoldStocks);
  EXPECT_EQ(10, model.m_nMaxBuyStocks);
  TExchBuy buy;
  EXPECT_EQ(EXCH_BUY, buy.m_cType);
  EXPECT_EQ(255, buy.m_cCond);
  EXPECT_EQ(CString("5"), buy.m_strParam1);
  EXPECT_EQ(CString("5"), buy.m_strParam2);
  TExchExp exp;
  EXPECT_EQ(EXCH_EXP, exp.m_cType);
  EXPECT_EQ(6, exp.m_nPeriod);
  EXPECT_EQ(1, exp.m_bExactExRight);
  TExchOptimize optimize;
  EXPECT_EQ(EXCH_OPTIMIZE, optimize.m_cType);
  // A fresh record has no items until Alloc or SetFromExpression provides them, so there is
  // nothing to combine.
  EXPECT_FALSE(optimize.IsValid());
  EXPECT_EQ(0, optimize.GetCombinationCount());
}

// Each expected string is built field by field in stored order. Reordering or resizing a field in
// Serialize changes the bytes and makes settings files already written unreadable.
TEST_F(ExchRecords, TheRecordsStoreTheirMembersInTheFileOrder) {
  TExchSell sell;
  const std::string sellBytes = StoreBytes([&](CArchive& ar) { sell.Serialize(ar); });
  // Five 4-byte flags, three 4-byte floats and four 2-byte periods: 20 + 12 + 8 = 40. The record's
  // type is not among them.
  EXPECT_EQ(40u, sellBytes.size());
  EXPECT_EQ(Int32Bytes(1) + Int32Bytes(0) + Int32Bytes(0) + Int32Bytes(0) + Int32Bytes(0) + FloatBytes(20) +
                FloatBytes(10) + FloatBytes(4) + Int16Bytes(4) + Int16Bytes(4) + Int16Bytes(10) + Int16Bytes(20),
            sellBytes);

  TExchBuy buy;
  buy.m_nDataCount = 365;
  buy.m_strLine = "DIF";
  buy.m_cCond = EXCH_COND_CROSS_ABOVE;
  // The buy record stores these two globals right after its data count although they are not its
  // members, so they must be set before the bytes are taken.
  g_nBeginDate = 20230101;
  g_nEndDate = 20240101;
  EXPECT_EQ(Int32Bytes(365) + Int32Bytes(20230101) + Int32Bytes(20240101) + Int32Bytes(0) + StringBytes("DIF") +
                std::string(1, '\x04') + StringBytes("5") + StringBytes("5") + Int16Bytes(0) + FloatBytes(30) +
                Int16Bytes(0) + FloatBytes(50) + Int32Bytes(0) + Int16Bytes(10),
            StoreBytes([&](CArchive& ar) { buy.Serialize(ar); }));

  TExchExp exp;
  // The single byte leaves no room for the formula or the period 6, so neither is part of this
  // record's bytes. They travel elsewhere in the settings file, as the round trip further down
  // shows.
  EXPECT_EQ(std::string(1, '\x01'), StoreBytes([&](CArchive& ar) { exp.Serialize(ar); }));

  TExchOptimize optimize;
  // Capacity and count differ on purpose: both numbers are stored, but only the two counted items
  // follow, and the selection text has one letter per counted item. The second letter was never
  // set here, so its 'n' is what Alloc leaves.
  ASSERT_EQ(1, optimize.Alloc(3));
  optimize.m_nCount = 2;
  strcpy(optimize.m_pItems[0].m_szName, "N");
  optimize.m_pItems[0].m_dMin = 1;
  optimize.m_pItems[0].m_dMax = 9;
  optimize.m_pItems[0].m_dStep = 2;
  strcpy(optimize.m_pItems[1].m_szName, "M");
  optimize.m_pSelected[0] = 'y';
  EXPECT_EQ(Int32Bytes(2) + Int32Bytes(3) + StringBytes("N") + DoubleBytes(1) + DoubleBytes(9) + DoubleBytes(2) +
                StringBytes("M") + DoubleBytes(0) + DoubleBytes(0) + DoubleBytes(0) + StringBytes("yn"),
            StoreBytes([&](CArchive& ar) { optimize.Serialize(ar); }));
}

// Stocks of the host's table by code; "999999" is one the host lost.
std::vector<StockUserInfo*>* g_knownStocks = nullptr;
// Code and type must both match. The code is compared as six raw bytes because the field need not
// end in a zero. The function has no state of its own, so the test must point g_knownStocks at its
// table before loading.
StockUserInfo* FindKnown(const CodeInfo* code) {
  for (StockUserInfo* stock : *g_knownStocks)
    if (memcmp(stock->codeInfo.code, code->code, 6) == 0 && stock->codeInfo.type == code->type) return stock;
  return nullptr;
}

TEST_F(ExchRecords, TheModelStoresSixCharacterCodesAndLoadsWhateverTheLookupAnswers) {
  StockUserInfo a, b;
  a.codeInfo.type = 0x1101;
  memcpy(a.codeInfo.code, "600000", 6);
  b.codeInfo.type = 0x1201;
  memcpy(b.codeInfo.code, "000001", 6);
  std::vector<StockUserInfo*> known{&a, &b};
  g_knownStocks = &known;
  // This stock is stored with the model but left out of the known table, so the lookup answers
  // null for it on loading.
  StockUserInfo lost;
  lost.codeInfo.type = 0x1101;
  memcpy(lost.codeInfo.code, "999999", 6);

  TExchModel model;
  model.m_bStockByStock = 0;
  model.m_dFunds = 50000;
  model.m_SortCondition.m_strName = "MACD";
  model.m_arStocks.Add(&a);
  model.m_arStocks.Add(&lost);
  model.m_arStocks.Add(&b);
  // The fee rate is global, yet it is stored with the model, directly after the stocks.
  g_dFeeRate = 0.0015;
  const std::string bytes = StoreBytes([&](CArchive& ar) { model.Serialize(ar); });
  const std::string stocks = Int32Bytes(3) + StringBytes("600000") + Int16Bytes(0x1101) + StringBytes("999999") +
                             Int16Bytes(0x1101) + StringBytes("000001") + Int16Bytes(0x1201);
  EXPECT_NE(std::string::npos, bytes.find(stocks + DoubleBytes(0.0015))) << "the stocks, then the fee rate";
  // The fixed part up to and including the funds takes 4 + 2 + 4 + 2 + 4 + 4 + 8 = 28 bytes.
  EXPECT_EQ(Int32Bytes(0) + Int16Bytes(30) + Int32Bytes(1) + Int16Bytes(10) + Int32Bytes(1) + Int32Bytes(0) +
                DoubleBytes(50000),
            bytes.substr(0, 28));

  // Cleared so that the 0.0015 expected below can only come from the loaded bytes.
  g_dFeeRate = 0;
  TExchModel loaded;
  loaded.m_pfnFindStock = FindKnown;
  LoadBytes(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
  ASSERT_EQ(3, loaded.m_arStocks.GetSize()) << "one entry per stored stock";
  EXPECT_EQ(&a, loaded.m_arStocks[0]);
  // Entries keep their stored positions, so code walking m_arStocks after a load has to expect
  // null pointers in it.
  EXPECT_EQ(nullptr, loaded.m_arStocks[1]) << "a null answer stays a null entry";
  EXPECT_EQ(&b, loaded.m_arStocks[2]);
  EXPECT_EQ(0, loaded.m_bStockByStock);
  EXPECT_EQ(50000, loaded.m_dFunds);
  EXPECT_EQ(CString("MACD"), loaded.m_SortCondition.m_strName);
  EXPECT_EQ(0.0015, g_dFeeRate);

  TExchModel noLookup;
  LoadBytes(bytes, [&](CArchive& ar) { noLookup.Serialize(ar); });
  ASSERT_EQ(3, noLookup.m_arStocks.GetSize());
  EXPECT_EQ(nullptr, noLookup.m_arStocks[0]) << "without a lookup every entry is null";
  // The table is a local of this test, so the global must not keep pointing to it.
  g_knownStocks = nullptr;
}

// The count of 2 exceeds the capacity of 1, so nothing may be kept. Both items and the selection
// text must still be consumed, or the next record would start reading in the middle of them.
TEST_F(ExchRecords, AnOptimisationWhoseCapacityCannotHoldItsCountLoadsEmptyAndReadsPastItsItems) {
  std::string bytes = Int32Bytes(2) + Int32Bytes(1) + StringBytes("N") + DoubleBytes(1) + DoubleBytes(9) +
                      DoubleBytes(1) + StringBytes("M") + DoubleBytes(1) + DoubleBytes(9) + DoubleBytes(1) +
                      StringBytes("yy");
  TExchOptimize optimize;
  int after = 0;
  LoadBytes(bytes + Int32Bytes(77), [&](CArchive& ar) {
    optimize.Serialize(ar);
    ar >> after;
  });
  EXPECT_FALSE(optimize.IsValid());
  EXPECT_EQ(0, optimize.m_nCount);
  EXPECT_EQ(77, after) << "the items were read, so what follows is in place";
}

TEST_F(ExchRecords, SettingsWrittenAndReadBackGiveEqualRecordsWithTheProcessWideValues) {
  CExpression* formula = Formula("MACD", "SHORT=12,LONG=26,MID=9");
  // The file identifies the formula by name, so the library needs the table for the reading
  // evaluation to find the same object again.
  Library().formulas = engine_.formulas;
  const CString path = (folder_ / "exchsetting.cfg").c_str();
  {
    CExchCalcMain calc;
    // The evaluation writes its settings here when it is destroyed, which is why the writer lives
    // in a block of its own.
    calc.m_strSettingsPath = path;
    TExchExp exp;
    exp.m_pExpression = formula;
    exp.m_nPeriod = 7;
    exp.m_bExactExRight = 0;
    calc.SetParam(&exp);
    TExchBuy buy;
    buy.m_strLine = "DIF";
    buy.m_cCond = EXCH_COND_BETWEEN;
    buy.m_strParam2 = "DEA";
    buy.m_nBuyMethod = 2;
    buy.m_fBuyParam = 20000;
    buy.m_bNoForcedClose = 1;
    calc.SetParam(&buy);
    TExchSell sell;
    sell.m_bStopLoss = 1;
    sell.m_fStopLoss = 6;
    sell.m_nSidewaysPeriods = 33;
    calc.SetParam(&sell);
    TExchModel model;
    model.m_dFunds = 250000;
    model.m_bStockByStock = 0;
    calc.SetParam(&model);
    // TRUE selects every parameter, hence the selected count of 3 after reading back. With FALSE
    // the parameters are listed but none is selected.
    calc.SetOptimizeFormula(formula, TRUE);
    // Set while the writer is still alive, since the globals are taken at the moment the records
    // are stored: the dates with the buy record, the fee rate with the model.
    g_dFeeRate = 0.002;
    g_nBeginDate = 20200102;
    g_nEndDate = 20211231;
  }  // written when the evaluation ends
  // Wiped between writing and reading, so the values checked below prove that the load restores
  // them.
  g_dFeeRate = 0;
  g_nBeginDate = g_nEndDate = 0;

  CExchCalcMain calc;  // reads the file of the Setting folder
  EXPECT_EQ(formula, calc.m_Exp.m_pExpression);
  EXPECT_EQ(7, calc.m_Exp.m_nPeriod);
  EXPECT_EQ(0, calc.m_Exp.m_bExactExRight);
  EXPECT_EQ(CString("DIF"), calc.m_Buy.m_strLine);
  EXPECT_EQ(EXCH_COND_BETWEEN, calc.m_Buy.m_cCond);
  EXPECT_EQ(CString("DEA"), calc.m_Buy.m_strParam2);
  EXPECT_EQ(2, calc.m_Buy.m_nBuyMethod);
  EXPECT_EQ(20000.0f, calc.m_Buy.m_fBuyParam);
  EXPECT_EQ(1, calc.m_Buy.m_bNoForcedClose);
  EXPECT_EQ(1, calc.m_Sell.m_bStopLoss);
  EXPECT_EQ(6.0f, calc.m_Sell.m_fStopLoss);
  EXPECT_EQ(33, calc.m_Sell.m_nSidewaysPeriods);
  EXPECT_EQ(250000, calc.m_Model.m_dFunds);
  EXPECT_EQ(0, calc.m_Model.m_bStockByStock);
  EXPECT_EQ(3, calc.m_Optimize.m_nCount);
  EXPECT_EQ(3, calc.m_Optimize.GetSelectedCount());
  EXPECT_STREQ("SHORT", calc.m_Optimize.m_pItems[0].m_szName);
  EXPECT_EQ(0.002, g_dFeeRate);
  EXPECT_EQ(20200102, g_nBeginDate);
  EXPECT_EQ(20211231, g_nEndDate);
  EXPECT_EQ(250000, g_dInitFunds);
  // The global has the opposite sense of m_bNoForcedClose: the stored 1 turns counting off.
  EXPECT_EQ(0, g_bCountForcedClose);

  // a header naming a formula that is gone loads without one
  calc.m_strSettingsPath.Empty();
  CValue* removed = nullptr;
  // The pointer has to be fetched before the removal, because afterwards the name no longer leads
  // to it.
  ASSERT_TRUE(LookupExpression(engine_.formulas, "MACD", KIND_TECHNICAL, removed));
  RemoveExpression(engine_.formulas, "MACD", KIND_TECHNICAL);
  std::unique_ptr<CValue> freed(removed);  // the map no longer owns it
  CExchCalcMain other;
  other.m_strSettingsPath.Empty();
  EXPECT_EQ(nullptr, other.m_Exp.m_pExpression);
  EXPECT_EQ(CString("DIF"), other.m_Buy.m_strLine) << "the records after the header still load";
}

TEST_F(ExchRecords, ABrokenSettingsFileKeepsWhatWasRead) {
  const CString path = (folder_ / "exchsetting.cfg").c_str();
  CExchCalcMain writer;
  writer.m_strSettingsPath.Empty();
  writer.m_Buy.m_strLine = "K";
  std::string bytes;
  {
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
    CArchive ar(&file, CArchive::store);
    // The file gets a valid header without a formula, a complete buy record and then only the
    // first 4 of the 40 bytes of the close rules. The archive is declared after the file, so it is
    // flushed before the file closes.
    writer.SerializeHeader(ar, nullptr);
    writer.m_Buy.Serialize(ar);
    ar << (int)1;  // the close rules end early
  }
  CExchCalcMain reader;
  reader.m_strSettingsPath.Empty();
  // The complete record before the break is kept, and the model, which was never reached, stays as
  // constructed.
  EXPECT_EQ(CString("K"), reader.m_Buy.m_strLine);
  EXPECT_EQ(1, reader.m_Sell.m_bHoldPeriods);
  EXPECT_EQ(0, reader.m_Model.m_arStocks.GetSize());
}

TEST_F(ExchRecords, SetParamCopiesByTypeOnlyWhileTheSettingsAreEditable) {
  CExchCalcMain calc;
  calc.m_strSettingsPath.Empty();
  TExchSell sell;
  sell.m_fHoldPeriods = 7;
  calc.m_bEditable = 0;
  // A refused change still returns 1; only the value shows that nothing was copied. The result 0
  // is kept for a record of unknown type, as with type 9 below.
  EXPECT_EQ(1, calc.SetParam(&sell));
  EXPECT_EQ(20.0f, calc.m_Sell.m_fHoldPeriods) << "not editable: no effect";
  calc.m_bEditable = 1;
  EXPECT_EQ(1, calc.SetParam(&sell));
  EXPECT_EQ(7.0f, calc.m_Sell.m_fHoldPeriods);
  EXPECT_EQ(1, calc.SetParam(nullptr));
  TExchHead other(9);
  EXPECT_EQ(0, calc.SetParam(&other));
  TExchModel model;
  model.m_dFunds = 1234;
  calc.SetParam(&model);
  // Setting a model also carries its funds into the process-wide starting funds and cash.
  EXPECT_EQ(1234, g_dInitFunds);
  EXPECT_EQ(1234, g_dCash);
}

TEST_F(ExchRecords, TheParameterTextsTrimZerosAndMarkTheOptimisedParameters) {
  CExchCalcMain calc;
  calc.m_strSettingsPath.Empty();
  EXPECT_EQ(CString(""), calc.GetModelText());
  EXPECT_EQ(CString(""), calc.GetParamText()) << "no formula";
  CExpression* plain = Formula("PLAIN", "");
  calc.SetFormula(plain);
  EXPECT_EQ(CString("技术指标"), calc.GetModelText());
  EXPECT_EQ(CString(""), calc.GetParamText()) << "no parameter table";
  calc.SetFormula(Formula("ABC", "A=5,B=10.5,C=0.25", KIND_TRADING_SYSTEM));
  EXPECT_EQ(CString("交易系统"), calc.GetModelText());
  EXPECT_EQ(CString("(5,10.5,0.25)"), calc.GetParamText());
  // TRUE asks for a dash in place of each optimised parameter. With none selected the text equals
  // the plain one.
  EXPECT_EQ(CString("(5,10.5,0.25)"), calc.GetOptimizeParamText(0, TRUE)) << "nothing optimised";

  calc.SetFormula(Formula("THREE", "A=5,B=10,C=20"));
  calc.SetOptimizeFormula(calc.m_Exp.m_pExpression, FALSE);
  calc.m_Optimize.m_pSelected[1] = 'y';
  EXPECT_EQ(CString("(5,-,20)"), calc.GetOptimizeParamText(0, TRUE));
  calc.m_Optimize.m_pSelected[0] = 'y';
  calc.m_Optimize.m_pSelected[2] = 'y';
  EXPECT_EQ(CString("(-,-,-)"), calc.GetOptimizeParamText(0, TRUE));
  // FALSE asks for the values of the given run. Without such a run the formula's current values
  // are shown.
  EXPECT_EQ(CString("(5,10,20)"), calc.GetOptimizeParamText(3, FALSE)) << "no such run";
  TExchCaclResult* run = calc.NewRun(3);
  ASSERT_NE(nullptr, run);
  // The formula was given no ranges, so its minimums are 0, and all three parameters are selected
  // by now.
  EXPECT_EQ(CString("(0,0,0)"), run->GetParamText()) << "the minimum of every optimised parameter";
  EXPECT_EQ(CString("(0,0,0)"), calc.GetOptimizeParamText(3, FALSE));

  // Only zeros after the decimal point may be trimmed: 10 and 0 must stay whole, and the inner
  // zero of 100.05 must survive.
  struct Case {
    double value;
    const char* text;
  } cases[] = {{5, "5"}, {5.5, "5.5"}, {5.25, "5.25"}, {10, "10"}, {0, "0"}, {100.05, "100.05"}, {2.1, "2.1"}};
  for (const Case& c : cases) EXPECT_EQ(CString(c.text), ExchFormatParam(c.value)) << c.value;
}

TEST_F(ExchRecords, TheBatchRangesCentreOnTheCurrentValuesAndCombinationsRunTheLastParameterFastest) {
  CExpression* formula = Formula("TWO", "A=5,B=10");
  // Wide limits let the batch range of five either side of the current value show, except where
  // the lower limit of 1 cuts it.
  for (int i = 0; i < 2; i++) {
    ExchParamAt(formula, i)->SetMin(1);
    ExchParamAt(formula, i)->SetMax(100);
  }
  TExchOptimize optimize;
  ASSERT_EQ(1, optimize.SetFromExpression(formula, TRUE));
  EXPECT_EQ(1, optimize.m_pItems[0].m_dMin) << "5 - 5 is below the minimum";
  EXPECT_EQ(10, optimize.m_pItems[0].m_dMax);
  EXPECT_EQ(5, optimize.m_pItems[1].m_dMin);
  EXPECT_EQ(15, optimize.m_pItems[1].m_dMax);
  EXPECT_EQ(1, optimize.m_pItems[1].m_dStep);
  // A runs from 1 to 10 and B from 5 to 15, both by 1, which gives 10 * 11 = 110.
  EXPECT_EQ(110, optimize.GetCombinationCount());

  // a parameter of one value and no step of its own
  CExpression* flat = Formula("FLAT", "A=3");
  ExchParamAt(flat, 0)->SetMin(3);
  ExchParamAt(flat, 0)->SetMax(3);
  ASSERT_EQ(1, optimize.SetFromExpression(flat, FALSE));
  // A step of 0 could not be divided by, so an empty range gets 1, and the step count becomes (3 -
  // 3) / 1 + 1 = 1.
  EXPECT_EQ(1, optimize.m_pItems[0].m_dStep);
  EXPECT_EQ(1, optimize.m_pItems[0].GetStepCount());
  EXPECT_EQ(0, optimize.GetCombinationCount()) << "nothing selected";

  // two selected parameters of 3 and 2 steps
  CExchCalcMain calc;
  calc.m_strSettingsPath.Empty();
  calc.SetFormula(Formula("PAIR", "A=1,B=1"));
  calc.SetOptimizeFormula(calc.m_Exp.m_pExpression, FALSE);
  TExchOptimize& pair = calc.m_Optimize;
  pair.m_pItems[0].m_dMin = 1;
  pair.m_pItems[0].m_dMax = 3;
  pair.m_pItems[0].m_dStep = 1;
  pair.m_pItems[1].m_dMin = 10;
  pair.m_pItems[1].m_dMax = 20;
  pair.m_pItems[1].m_dStep = 10;
  pair.m_pSelected[0] = pair.m_pSelected[1] = 'y';
  // (3 - 1) / 1 + 1 = 3 values times (20 - 10) / 10 + 1 = 2 values.
  ASSERT_EQ(6, pair.GetCombinationCount());
  std::vector<std::string> seen;
  TExchCaclResult* previous = nullptr;
  for (int k = 0; k < 6; k++) {
    TExchCaclResult* run = calc.NewRun(k, previous);
    ASSERT_NE(nullptr, run);
    // The index works like a number whose last digit is the last parameter. For k = 3, 3 % 2 = 1
    // picks 20 and 3 / 2 = 1 picks 2, giving "(2,20)".
    ASSERT_EQ(1, pair.GetCombination(k, run));
    seen.push_back(run->GetParamText().GetString());
    previous = run;
  }
  EXPECT_EQ((std::vector<std::string>{"(1,10)", "(1,20)", "(2,10)", "(2,20)", "(3,10)", "(3,20)"}), seen);
  // Valid indexes run from 0 to 5; beyond them the result is 0.
  EXPECT_EQ(0, pair.GetCombination(6, previous)) << "past the last combination";

  // a formula without parameters runs once and says so
  calc.SetFormula(Formula("NONE", ""));
  TExchCaclResult* single = calc.NewRun(-1);
  ASSERT_NE(nullptr, single);
  EXPECT_EQ(CString("无参数"), single->GetParamText());
}

TEST_F(ExchRecords, ANewFormulaResetsTheConditionAndTakesItsLastLine) {
  CExpression* formula = engine_.AddFormula("LINES", "DIF:C;DEA:O;", KIND_TECHNICAL, "");
  CExpression* unnamed = engine_.AddFormula("UNNAMED", "C;", KIND_TECHNICAL, "");
  TExchBuy buy;
  buy.m_cCond = EXCH_COND_CROSS_BELOW;
  buy.m_strParam1 = "DEA";
  // The old condition and its parameter are discarded even though DEA is also a line of the new
  // formula. The line is then chosen from the formula's entry in the table passed last.
  buy.ResetForFormula(formula, kExchFirstLine, engine_.formulas);
  EXPECT_EQ(EXCH_COND_GREATER, buy.m_cCond);
  EXPECT_EQ(CString("5"), buy.m_strParam1);
  EXPECT_EQ(CString("DEA"), buy.m_strLine) << "the last line decides";
  buy.ResetForFormula(unnamed, kExchFirstLine, engine_.formulas);
  // A formula whose only line has no name gets the placeholder passed in.
  EXPECT_EQ(CString(kExchFirstLine), buy.m_strLine);
  // Never added to the engine, so the search of the table fails and there are no lines to choose
  // from.
  CExpression stranger;
  stranger.SetName("ELSEWHERE");
  buy.m_strLine = "K";
  buy.ResetForFormula(&stranger, kExchFirstLine, engine_.formulas);
  EXPECT_EQ(CString("K"), buy.m_strLine) << "a formula not in the table keeps the line";
}

}  // namespace exch_records_tests

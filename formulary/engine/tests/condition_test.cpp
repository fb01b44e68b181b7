// Selection conditions (stored form, descriptions, periods) and the union
// calculation of a condition over an instrument's bars.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "platform/base/tests/suite_paths.h"
#include "formulary/engine/SelectionCondition.h"
#include "formulary/engine/UnionCalc.h"
#include "formulary/engine/tests/support.h"

namespace {

TEST(SelectionConditionTest, ItemsDescribeTheirComparison) {
  const struct {
    BYTE type;
    const char* value1;
    const char* value2;
    const char* text;
  } cases[] = {{COMPARE_GREATER, "12.500", "", "大于12.5"},
               {COMPARE_LESS, "3", "", "小于3"},
               {COMPARE_BETWEEN, "1.000", "2.50", "介于1与2.5之间"},
               {COMPARE_CROSS_ABOVE, "0", "", "上穿0"},
               {COMPARE_CROSS_BELOW_AFTER, "3", "1.50", "3周期后下破1.5"},
               {COMPARE_NONE, "1", "2", ""}};
  for (const auto& c : cases) {
    SelConditionItem item;
    item.m_cType = c.type;
    item.m_strValue1 = c.value1;
    item.m_strValue2 = c.value2;
    CString text;
    item.GetDescription(text);
    EXPECT_EQ(c.text, std::string(text)) << (int)c.type;
  }
  int count = 0;
  // The number of names comes back through count, so the last valid index here is 5.
  const char* const* names = GetOperatorNames(count);
  EXPECT_EQ(6, count);
  EXPECT_STREQ("下破", names[5]);
}

// The two lookups count differently. PeriodIndexFromName gives 6 for 日线, the number the next test
// stores in m_wPeriod for that name, while the index PeriodNameFromType reports is one below the
// type: type 9 gives 8. 年线 also answers 6, so a 6 alone does not tell which name was asked for.
TEST(SelectionConditionTest, PeriodsByNameAndType) {
  EXPECT_EQ(6, PeriodIndexFromName("日线"));
  EXPECT_EQ(1, PeriodIndexFromName("1分钟线"));
  EXPECT_EQ(6, PeriodIndexFromName("年线"));
  int index = 0;
  EXPECT_EQ("多日线", std::string(PeriodNameFromType(9, &index)));
  EXPECT_EQ(8, index);
  // A type past the last name is reported twice, by an empty name and by index -1.
  EXPECT_TRUE(PeriodNameFromType(10, &index).IsEmpty());
  EXPECT_EQ(-1, index);
  // Nothing is expected of the result: the call passes if a null combo box is left without a
  // crash.
  FillPeriodCombo(nullptr);
}

// A condition is stored, loaded into an empty object and stored again. Comparing the two byte
// strings covers fields that have no expectation of their own after loading, such as m_wValues and
// m_cValue. The descriptions are then read from the loaded copy, so they rest on what went through
// the archive.
TEST(SelectionConditionTest, CombinedConditionRoundTripsWithItsTexts) {
  EngineSetup engine;
  // The parameter values 12, 26 and 9 appear in the description as "MACD(12,26,9)". UP has no
  // parameters and is described without brackets.
  engine.AddFormula("MACD", "DIF:C;", KIND_TECHNICAL, "SHORT=12,LONG=26,MID=9");
  engine.AddFormula("UP", "C>O;", KIND_SELECTION);
  UnionSelCondition condition;
  condition.m_strName = "组合";
  // The rows cover the edges of the description. Period 64 has no name and leaves "[]", a quote
  // field condition shows neither period nor label, the unregistered NOSUCH is still described by
  // its name, and kind 99 gives no text.
  const struct {
    int kind;
    WORD period;
    const char* name;
    const char* line;
    BYTE type;
    const char* text;
  } singles[2][3] = {
      {{KIND_TECHNICAL, 6, "MACD", "DIF", COMPARE_GREATER, "[日线]技术指标:MACD(12,26,9)指标线DIF大于0.5"},
       {KIND_SELECTION, 7, "UP", "", COMPARE_NONE, "[周线]技术指标:UP"},
       {kQuoteFieldCondition, 6, "涨幅", "现价", COMPARE_LESS, "涨幅:[现价]小于0.5"}},
      {{KIND_TECHNICAL, 64, "MACD", "DEA", COMPARE_BETWEEN, "[]技术指标:MACD(12,26,9)指标线DEA介于0.5与2之间"},
       {KIND_TRADING_SYSTEM, 1, "NOSUCH", "", COMPARE_NONE, "[1分钟线]技术指标:NOSUCH"},
       {99, 6, "X", "", COMPARE_NONE, ""}},
  };
  for (int m = 0; m < 2; m++) {
    // The members and their single conditions are handed over as raw pointers, and the test
    // deletes none of them itself.
    UnionSelConditionSub* member = new UnionSelConditionSub;
    member->m_strName.Format("第%d组", m + 1);
    member->m_wValues[0] = (WORD)(m + 1);
    member->m_wValues[1] = 2;
    member->m_wValues[2] = 3;
    member->m_nValue = 4;
    member->m_cValue = 5;
    for (const auto& s : singles[m]) {
      SingleSelCondition* single = new SingleSelCondition;
      single->m_strName = s.name;
      single->m_nKind = s.kind;
      single->m_wPeriod = s.period;
      single->m_strLine = s.line;
      single->m_item.m_cType = s.type;
      // Both values are set whatever the comparison is, so the expected texts also show which ones
      // it uses: COMPARE_GREATER prints 0.5 alone, COMPARE_BETWEEN prints 0.5 and 2.
      single->m_item.m_strValue1 = "0.500";
      single->m_item.m_strValue2 = "2.0";
      member->m_pConditions->Add(single);
    }
    condition.m_pMembers->Add(member);
  }
  std::string bytes = StoreBytes([&](CArchive& ar) { condition.Serialize(ar); });
  UnionSelCondition loaded;
  LoadBytes(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
  EXPECT_EQ(bytes, StoreBytes([&](CArchive& ar) { loaded.Serialize(ar); }));
  ASSERT_EQ(2, loaded.m_pMembers->GetSize());
  CString kindText("技术指标");
  for (int m = 0; m < 2; m++) {
    UnionSelConditionSub* member = loaded.m_pMembers->GetAt(m);
    EXPECT_EQ(4, member->m_nValue);
    ASSERT_EQ(3, member->m_pConditions->GetSize());
    for (int i = 0; i < 3; i++) {
      CString text;
      member->m_pConditions->GetAt(i)->GetDescription(text, &kindText);
      EXPECT_EQ(singles[m][i].text, std::string(text)) << m << " " << i;
    }
  }
  CString text;
  // This condition gave a full text in the loop above; without the label text its description
  // stays empty.
  loaded.m_pMembers->GetAt(0)->m_pConditions->GetAt(0)->GetDescription(text, nullptr);
  EXPECT_TRUE(text.IsEmpty());
  CValue* macd = nullptr;
  LookupExpression(engine.formulas, "MACD", KIND_TECHNICAL, macd);
  EXPECT_FALSE(static_cast<CExpValue*>(macd)->GetExpression()->IsCompiled())
      << "the description leaves no compiled form";
}

// The bytes hold a name and a count of 1000000, with no members after it. The load has to end in
// an archive exception when the data runs out, not carry on with an empty or half-filled
// condition.
TEST(SelectionConditionTest, DamagedCountsStopTheLoad) {
  UnionSelCondition condition;
  std::string bytes = StringBytes("x") + Int32Bytes(1000000);
  EXPECT_THROW(
      {
        try {
          LoadBytes(bytes, [&](CArchive& ar) { condition.Serialize(ar); });
        } catch (CArchiveException* e) {
          // MFC throws this exception as a pointer, which the catcher has to release with Delete.
          // The int thrown next gives EXPECT_THROW a plain type to look for.
          e->Delete();
          throw 1;
        }
      },
      int);
}

// Holds the chain a calculation reads from: bars feed the source, the holder points to the source
// and the settings point to the holder. Tests build a UnionCalc, hand it to the function of its
// type together with a CFormulaCalc over these settings, and read the returned count and the
// recorded hits.
class UnionCalcTest : public ::testing::Test {
 protected:
  UnionCalcTest() {
    std::ifstream file(suitepaths::SourceDir() + "/formulary/engine/tests/data/draw5.csv");
    std::stringstream content;
    content << file.rdbuf();
    std::string error;
    // This is an EXPECT because gtest's ASSERT macros return from the function and cannot be used
    // in a constructor.
    EXPECT_TRUE(ReadBarsCsv(content.str(), bars, &error)) << error;
    source = MakeDataSource(bars);
    holder.m_pSource = source.get();
    settings.m_pCurrent = &holder;
    // Closes 9.5 10 9 10.5 8, opens 10, lows 9.
    engine.AddFormula("SEL", "A:C; B:O; LO:L; ENTERLONG:C>O; EXITLONG:C<O;");
  }

  // Runs one condition over the whole bar range and gives the hit bars as indexes joined by
  // blanks; the function's own return value goes to count, so the two can be compared. The
  // calculation object is new for each run, which keeps the hits of one run out of the next.
  std::string Run(int type, const char* lineA, const char* value1, const char* value2, bool allBars, int* count) {
    settings.m_bAllBars = allBars;
    UnionCalc condition;
    // The formula was added as "SEL"; the hits expected below show that the lower-case name finds
    // it.
    condition.m_strName = "sel";
    condition.m_nKind = KIND_TECHNICAL;
    condition.m_strLineA = lineA;
    condition.m_strValue1 = value1;
    condition.m_strValue2 = value2;
    CFormulaCalc calc(&settings);
    *count = GetUnionCalcFunction(type)(&condition, &calc, 0, (int)bars.size(), nullptr);
    std::string hits;
    for (INT_PTR i = 0; i < calc.m_hits.GetSize(); i++)
      hits += (i ? " " : "") + std::to_string(calc.m_hits[i].m_nIndex);
    return hits;
  }

  // Members are destroyed in reverse order, so the settings go before the holder they point to,
  // and the holder before its source.
  EngineSetup engine;
  std::vector<StockDay> bars;
  std::unique_ptr<CQVDataSource> source;
  DataSourceHolder holder;
  UnionCalcSettings settings;
};

// The bounds of type 3 may come in either order and do not count as inside: between B (10) and LO
// (9) the closes 10 and 9 fail and 9.5 at bar 0 is the one hit. An empty line name takes the last
// line, EXITLONG, which runs 1 0 1 0 1 and so falls below 0.5 at bars 1 and 3. Type 9 joins the
// hits of types 8 and 10.
TEST_F(UnionCalcTest, EveryTypeInLastBarAndAllBarsModes) {
  const struct {
    int type;
    const char* lineA;
    const char* value1;
    const char* value2;
    int allCount;
    const char* allHits;
    int lastCount;
  } cases[] = {
      {0, "A", "9.6", "", 2, "1 3", 0},     {0, "A", "B", "", 1, "3", 0},
      {1, "A", "9.6", "", 3, "0 2 4", 1},   {2, "A", "10", "", 1, "1", 0},
      {3, "A", "10.2", "9.2", 2, "0 1", 0}, {3, "A", "B", "LO", 1, "0", 0},
      {4, "A", "9.6", "", 2, "1 3", 0},     {5, "A", "9.6", "", 2, "2 4", 1},
      {5, "", "0.5", "", 2, "1 3", 0},      {6, "A", "1", "", 0, "", 0},
      {7, "A", "1", "", 0, "", 0},          {8, "ENTERLONG", "", "", 1, "3", 0},
      {9, "", "", "", 4, "0 2 3 4", 1},     {10, "EXITLONG", "", "", 3, "0 2 4", 1},
      {0, "NOSUCH", "1", "", 0, "", 0},
  };
  for (const auto& c : cases) {
    int count = -1;
    EXPECT_EQ(c.allHits, Run(c.type, c.lineA, c.value1, c.value2, true, &count)) << c.type << " " << c.value1;
    EXPECT_EQ(c.allCount, count) << c.type << " " << c.value1;
    std::string lastHits = Run(c.type, c.lineA, c.value1, c.value2, false, &count);
    EXPECT_EQ(c.lastCount, count) << c.type << " " << c.value1;
    // With m_bAllBars off just the newest bar can hit, so the list is "4" or empty. A crossing
    // still looks one bar back: the fall from 10.5 to 8 is a hit for type 5.
    EXPECT_EQ(c.lastCount ? "4" : "", lastHits) << c.type << " " << c.value1;
  }
  EXPECT_EQ(nullptr, GetUnionCalcFunction(11));
}

// The current value comes in as a text and the bar range is empty, so a hit has no date or index
// and carries -1 for both. 5 lies between 1 and 10 and is not above 10. Type 4 answers 0 even for
// 50, since a single value has no earlier one to cross from.
TEST_F(UnionCalcTest, QuoteFieldConditionsCompareTheCurrentValue) {
  UnionCalc condition;
  condition.m_nKind = kQuoteFieldCondition;
  condition.m_strValue1 = "10";
  condition.m_strValue2 = "1";
  CFormulaCalc calc(&settings);
  EXPECT_EQ(1, GetUnionCalcFunction(3)(&condition, &calc, 0, 0, "5"));
  ASSERT_EQ(1, calc.m_hits.GetSize());
  EXPECT_EQ(-1, calc.m_hits[0].m_nDate);
  EXPECT_EQ(-1, calc.m_hits[0].m_nIndex);
  EXPECT_EQ(0, GetUnionCalcFunction(0)(&condition, &calc, 0, 0, "5"));
  EXPECT_EQ(0, GetUnionCalcFunction(4)(&condition, &calc, 0, 0, "50"));
}

TEST_F(UnionCalcTest, NamedLinesAreNumberedAndReported) {
  struct NoticeHost : FormulaHost {
    int notices = 0;
    int counter = 0;
    INT_PTR Query(UINT code, LPARAM argument) override {
      // The argument may be cast to NamedLinesNotice for this code alone; other queries are
      // answered with 0 before it is touched.
      if (code != HOST_NAMED_LINES) return 0;
      notices++;
      counter = reinterpret_cast<NamedLinesNotice*>(argument)->m_nCounter;
      return 0;
    }
  } host;
  settings.m_pHost = &host;
  // Numbering starts at the counter and moves it on: the two lines get 10 and 11, and the counter
  // stands at 12. One notice covers both lines and already carries the 12. The unnamed second line
  // is listed under the formula's name without a suffix.
  settings.m_nLineCounter = 10;
  engine.AddFormula("TWO", "M:C; C*2;");
  LineNameList names;
  CFormulaCalc calc(&settings, &names);
  UnionCalc condition;
  condition.m_strName = "TWO";
  condition.m_nKind = KIND_TECHNICAL;
  condition.m_strValue1 = "0";
  GetUnionCalcFunction(0)(&condition, &calc, 0, (int)bars.size(), nullptr);
  ASSERT_EQ(2, names.GetCount());
  EXPECT_EQ("TWO.M", std::string(names.m_names[0].m_strName));
  EXPECT_EQ(10, names.m_names[0].m_nIndex);
  EXPECT_EQ("TWO", std::string(names.m_names[1].m_strName));
  EXPECT_EQ(12, settings.m_nLineCounter);
  EXPECT_EQ(1, host.notices);
  EXPECT_EQ(12, host.counter);
  ASSERT_NE(nullptr, names.Lookup(11));
  // The last close is 8, so C*2 ends at 16.
  EXPECT_DOUBLE_EQ(16, names.Lookup(11)->m_dValue) << "the last value of the line";
  EXPECT_LE(1, settings.m_used.GetSize());
}

TEST_F(UnionCalcTest, OneBarIsTooFewForAnyTest) {
  settings.m_bAllBars = true;
  UnionCalc condition;
  condition.m_strName = "SEL";
  condition.m_nKind = KIND_TECHNICAL;
  condition.m_strLineA = "A";
  condition.m_strValue1 = "1";
  CFormulaCalc calc(&settings);
  // The end index 1 leaves bar 0 alone. Its close 9.5 is above 1, but a crossing needs an earlier
  // bar to compare with.
  EXPECT_EQ(0, GetUnionCalcFunction(4)(&condition, &calc, 0, 1, nullptr));
}

TEST_F(UnionCalcTest, CalculationsOfSeparateFormulasRunOnSeveralThreads) {
  // Each thread has its own formula, data source, settings and error list.
  auto work = [this](int seed, int* hits) {
    std::unique_ptr<CQVDataSource> own = MakeDataSource(bars);
    DataSourceHolder ownHolder;
    ownHolder.m_pSource = own.get();
    UnionCalcSettings ownSettings;
    ownSettings.m_pCurrent = &ownHolder;
    ownSettings.m_bAllBars = true;
    CMapVariabile formulas;
    CExpression* formula = new CExpression;
    formula->SetName("T");
    formula->m_cKind = KIND_TECHNICAL;
    formula->SetText("A:MA(C,2)+EMA(C,3)*0;");
    formulas.AddValue("1T", new CExpValue(formula));
    ownSettings.m_pFormulas = &formulas;
    *hits = 0;
    // A round adds 2 hits and one error weighted by 1000 * (seed + 1), so thread 1 ends at 100 +
    // 100000. An error that strayed in from another thread would shift the sum by thousands, and a
    // wrong hit by units.
    for (int round = 0; round < 50; round++) {
      UnionCalc condition;
      condition.m_strName = "T";
      condition.m_nKind = KIND_TECHNICAL;
      condition.m_strValue1 = "9.6";
      CFormulaCalc calc(&ownSettings);
      *hits += GetUnionCalcFunction(0)(&condition, &calc, 0, (int)bars.size(), nullptr);
      CompiledFormula check("10/0;");
      *hits += check.errors * 1000 * (seed + 1);
    }
    ClearMap(&formulas, FALSE);
  };
  int hits[4] = {};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++) threads.emplace_back(work, t, &hits[t]);
  // Joining comes before the results are read, and a std::thread destroyed while still joinable
  // would end the program.
  for (std::thread& thread : threads) thread.join();
  // MA(C,2): - 9.75 9.5 9.75 9.25 above 9.6 at bars 1 and 3; one -1001 per check.
  for (int t = 0; t < 4; t++) EXPECT_EQ(50 * 2 + 50 * 1000 * (t + 1), hits[t]) << t;
}

}  // namespace

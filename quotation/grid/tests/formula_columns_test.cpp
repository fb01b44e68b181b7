// Formula columns of the quote table against a formula source the test
// describes: which output lines become columns, the rows the calculated
// values fill, and the progress a calculation reports and obeys.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/grid/QVGridTable.h"
#include "support.h"

namespace {

// Supplies a quote table with two invented formulas, MA and FLAT, and records what the table
// reports while it calculates. The source registers itself when constructed and withdraws when
// destroyed. SetIndicator looks a formula up and turns its outputs into columns; CalcStocks then
// asks Compute for values and fills a row per instrument. Reports go to the Progress window, whose
// flag decides whether the run goes on. SetIndicator has to succeed first, since the calculated
// values need its columns.
class TestFormulas : public FormulaColumnSource {
 public:
  TestFormulas() { InstallFormulaColumnSource(this); }
  ~TestFormulas() override { InstallFormulaColumnSource(nullptr); }
  bool FindFormula(const CString& name, int, CString* parameters) override {
    if (name != "MA" && name != "FLAT") return false;
    *parameters = name == "MA" ? "N1,N2" : "";
    return true;
  }
  bool GetOutputs(const CString& name, int, std::vector<FormulaOutputInfo>* outputs,
                  std::vector<double>* values) override {
    if (name == "FLAT") {
      // No drawn flag, so the formula is found but yields no column.
      outputs->push_back({"X", 0, {}, "", false});
      return true;
    }
    const DWORD drawn = FormulaOutputFlag::Drawn;
    outputs->push_back({"MA5", drawn, {-1, RGB(1, 2, 3), 2, 1}, "", false});
    // Flagged as drawn like the averages, yet it gets no column, and the table clears the flag in
    // its own record of the line.
    outputs->push_back({"refline", drawn, {}, "", false});
    outputs->push_back({"VOL", 0, {}, "", false});
    // Type 9 and width 12 lie beyond the limits of 5 and 10, so the table has to store 0 for both.
    outputs->push_back({"MA10", drawn, {0, -1, 9, 12}, "", false});
    *values = {5, 10.5};
    return true;
  }
  bool Compute(const CString&, int, int index, const CodeInfo& code, std::vector<double>* values) override {
    // The value names its origin: hundreds for the output's place, units for the last digit of the
    // code. Output 3 of AU0002 gives 100 * 4 + 2 = 402.
    values->push_back(100 * (index + 1) + (code.code[5] - '0'));
    return true;
  }
};

// A progress window: records every report and hands out its continue flag.
class Progress : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The same message can carry other things; wParam 2 marks a progress record. Its fields are
    // copied, because the record belongs to the sender.
    if (message == RegisteredMessage(MessageId::DownloadData) && wParam == 2) {
      const FormulaProgress* record = reinterpret_cast<const FormulaProgress*>(lParam);
      reports.push_back({record->state, record->total, record->done});
      // A stopAfter of 0 lets the run finish, as the count is at least 1 here.
      if (stopAfter && static_cast<int>(reports.size()) == stopAfter) flag = 0;
      // The start report is answered with the address of the flag, which the run reads from then
      // on, so this window has to outlive the run.
      return record->state == FormulaProgressState::Start ? reinterpret_cast<LRESULT>(&flag) : 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<std::vector<int>> reports;
  // Nothing in this class raises it, so a run that is to continue has to set it through the
  // pointer itself.
  int flag = 0;
  int stopAfter = 0;
};

class FormulaColumns : public ::testing::Test {
 protected:
  void SetUp() override {
    progress.Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), &host, 5);
    table = new CQVGridTable;
    table->AddColumn(ColumnId::Name);
    ASSERT_NE(0u, table->Create(CRect(0, 0, 500, 300), &host, 0));
    GridTableInit setup;
    table->InitTable(setup);
    table->SetProgressWindow(&progress);
    for (int i = 0; i < 3; ++i) {
      stocks[i].codeInfo.type = 0x6100;
      // Six characters and the closing zero fill the 7 bytes, which puts the digit at index 5,
      // where Compute reads it.
      std::snprintf(stocks[i].codeInfo.code, 7, "AU000%d", i);
      std::snprintf(stocks[i].name, sizeof stocks[i].name, "n%d", i);
    }
  }
  std::vector<int> Columns() {
    std::vector<int> ids;
    for (int col = 0; col < table->GetColumnCount(); ++col)
      if (ColumnItem* item = table->GetColumnDef(col)) ids.push_back(item->columnId);
    return ids;
  }
  // Refills one shared list with pointers into stocks, so a second call replaces what the first
  // one returned.
  CArray<StockUserInfo*, StockUserInfo*>& List(int count) {
    list.RemoveAll();
    for (int i = 0; i < count; ++i) list.Add(&stocks[i]);
    return list;
  }

  TestLook look;
  HostWindow host;
  TestFormulas formulas;
  Progress progress;
  CQVGridTable* table = nullptr;
  StockUserInfo stocks[3];
  CArray<StockUserInfo*, StockUserInfo*> list;
};

TEST_F(FormulaColumns, DrawnLinesButTheReferenceLineBecomeColumns) {
  EXPECT_EQ(table->SetIndicator("", 1), 0);
  EXPECT_EQ(table->SetIndicator("MA", 3), 0) << "not a formula kind";
  EXPECT_EQ(table->SetIndicator("NONE", 1), 0);
  ASSERT_EQ(table->SetIndicator("MA", 1), 1);
  // An id is 11324 plus the output's place. MA10 is output 3 and gets 11327, although just two
  // columns are added; 11325 and 11326 stay unused.
  EXPECT_EQ(Columns(), (std::vector<int>{ColumnId::Name, 11324, 11327})) << "ids count every line";
  EXPECT_EQ(std::string(GetColTitle(11324)), "MA5");
  EXPECT_EQ(std::string(GetColTitle(11327)), "MA10");
  EXPECT_EQ(std::string(table->GetValueText()), "(5,10.5)");
  // The low byte holds the formula kind, and 2048 is a separate bit above it.
  EXPECT_EQ(table->GetIndicatorWord() & 0xFF, 1);
  EXPECT_TRUE(table->GetIndicatorWord() & 2048) << "the formula has parameters";
  ASSERT_NE(table->GetLine(0), nullptr);
  EXPECT_EQ(table->GetLine(0)->colour, RGB(1, 2, 3));
  EXPECT_EQ(table->GetLine(0)->lineType, 2);
  EXPECT_EQ(table->GetLine(3)->lineType, 0) << "a line type above 5 is 0";
  EXPECT_EQ(table->GetLine(3)->width, 0) << "a width above 10 is 0";
  EXPECT_FALSE(table->GetLine(1)->style & FormulaOutputFlag::Drawn);
  EXPECT_EQ(table->GetLine(4), nullptr);

  // The call fails, but the columns and lines of MA are removed all the same.
  EXPECT_EQ(table->SetIndicator("FLAT", 1), 0) << "no drawn output";
  EXPECT_EQ(table->GetLineCount(), 0);
  EXPECT_EQ(Columns(), std::vector<int>{ColumnId::Name}) << "the earlier formula's columns are gone";
}

TEST_F(FormulaColumns, ACalculationFillsARowPerInstrumentAndReportsItsProgress) {
  ASSERT_EQ(table->SetIndicator("MA", 1), 1);
  table->CalcStocks(List(3), nullptr);
  // A report reads state, total, done. The start has -1 as its total, and done counts from 0, so
  // the third of three instruments reports 2.
  EXPECT_EQ(progress.reports,
            (std::vector<std::vector<int>>{{0, -1, 0}, {5, 3, 0}, {5, 3, 0}, {5, 3, 1}, {5, 3, 2}, {2, 3, 2}}));
  ASSERT_EQ(table->GetRowCount(), 4);
  const int ma5 = table->FindColumnIndex(11324), ma10 = table->FindColumnIndex(11327);
  EXPECT_EQ(std::string(table->GetItemText(1, ma5)), "100.000");
  EXPECT_EQ(std::string(table->GetItemText(3, ma5)), "102.000");
  // Compute gets the output's place 3, not the column's place 2 in the table; otherwise this would
  // read 302.
  EXPECT_EQ(std::string(table->GetItemText(3, ma10)), "402.000");
  EXPECT_EQ(std::string(table->GetItemText(2, table->FindColumnIndex(ColumnId::Name))), "n1");
  EXPECT_TRUE(table->IsWindowVisible()) << "the end shows the table again";
}

TEST_F(FormulaColumns, OneInstrumentStillShowsTheTableAndAStopEndsTheRun) {
  ASSERT_EQ(table->SetIndicator("MA", 1), 1);
  table->CalcStocks(List(1), nullptr);
  EXPECT_TRUE(table->IsWindowVisible()) << "a single instrument runs the end step too";
  EXPECT_EQ(table->GetRowCount(), 2);

  // stopAfter is compared with the length of this list, so the reports of the first run have to
  // go.
  progress.reports.clear();
  progress.stopAfter = 3;  // the flag drops after the first instrument's report
  table->CalcStocks(List(3), nullptr);
  // The start, two running reports and the end. The third clears the flag, so the end follows with
  // done still 0.
  EXPECT_EQ(progress.reports.size(), 4u);
  EXPECT_EQ(progress.reports.back(), (std::vector<int>{2, 3, 0}));
  EXPECT_EQ(table->GetRowCount(), 3) << "one more row, then the stop";
}

}  // namespace

// The report pieces and the two reports on recording device contexts: grid
// and table layout, the statement's sections, pages and footers, the
// take-delivery form's cells, and each host's report of its own.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "client/foundation/ExcelWriter.h"
#include "client/foundation/WorkbookReader.h"
#include "client/queries/ReportLayout.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/queries/ReportMgr.h"
#include "platform/wingdi_record.h"
#include "platform/winstr.h"
#include "support.h"

namespace {

// A recording memory DC with the report's body face selected.
class Canvas {
 public:
  // The font is selected for the canvas's whole life, so Width() measures in the same face that a
  // test's texts start from. The old font is kept because it has to go back before the DC is
  // deleted.
  Canvas() {
    dc.Attach(PlatformCreateRecordingDC(nullptr));
    font.CreatePointFont(100, "宋体", &dc);
    previous = dc.SelectObject(&font);
  }
  ~Canvas() {
    // The order matters: the own font is deselected first, as a font still selected into a DC must
    // not be deleted. Detach then leaves the CDC without a handle, so its destructor does not
    // delete the DC a second time.
    dc.SelectObject(previous);
    ::DeleteDC(dc.Detach());
  }
  // The DrawText calls that drew (not those that measured).
  std::vector<GdiRecord> Texts() {
    // Taking the records empties the log, so a call returns only what was drawn since the last
    // Texts() or All(). In a DrawText record args[0] to args[3] are left, top, right and bottom,
    // and args[4] holds the format flags; DT_CALCRECT among them marks a call that only measured.
    std::vector<GdiRecord> drawn;
    for (const GdiRecord& r : PlatformRecordsOf(PlatformTakeRecords(dc.GetSafeHdc()), "DrawText"))
      if (!(r.args[4] & DT_CALCRECT)) drawn.push_back(r);
    return drawn;
  }
  std::vector<GdiRecord> All() { return PlatformTakeRecords(dc.GetSafeHdc()); }
  int Width(const char* text) { return dc.GetTextExtent(text).cx; }
  CDC dc;
  CFont font;
  CFont* previous = nullptr;
};

// Returns the first record with exactly this text, or null. The pointer leads into the caller's
// vector, so that vector must be a named variable that outlives it, not the temporary returned by
// Texts().
const GdiRecord* FindText(const std::vector<GdiRecord>& records, const std::string& text) {
  for (const GdiRecord& r : records)
    if (r.text == text) return &r;
  return nullptr;
}

// Keeps the order of drawing, so a test can compare the result with an exact list. The reports
// send section captions and footers through TextOut and cell texts through DrawText, which is why
// the call's name is a parameter.
std::vector<std::string> TextsOf(const std::vector<GdiRecord>& records, const char* call) {
  std::vector<std::string> texts;
  for (const GdiRecord& r : PlatformRecordsOf(records, call)) texts.push_back(r.text);
  return texts;
}

TEST(ReportTable, WeightsAreExtraWidthOnAnEqualShareAndTheLastColumnTakesTheRest) {
  CReportTable table;
  table.SetSize(8, 1);
  const int weights[] = {170, 100, 100, 100, 100, 100, 100, 100};
  table.SetWeights(weights, 8);
  table.SetRect(CRect(0, 0, 1000, 100));
  // The weights add up to 870, which leaves 130 for 8 columns: 16 each, rest 2. So column 0 gets
  // 170 + 16 = 186, the middle ones 100 + 16 = 116 and the last 116 + 2 = 118, together 1000
  // again.
  const int expected[] = {186, 116, 116, 116, 116, 116, 116, 118};
  for (int c = 0; c < 8; ++c) EXPECT_EQ(table.ColumnWidth(c), expected[c]) << "column " << c;
  // At scale 2 the weights double: (1000 - 1740) / 8 = -92 (rest -4).
  table.m_scaleX = 2.0;
  // The rectangle is set again after the scale has changed, so that the widths are worked out
  // anew. Integer division rounds towards zero, hence -92 and not -93, and the negative rest goes
  // to the last column, so the sum is still 1000.
  table.SetRect(CRect(0, 0, 1000, 100));
  EXPECT_EQ(table.ColumnWidth(0), 340 - 92);
  EXPECT_EQ(table.ColumnWidth(7), 200 - 92 - 4);
  // Out-of-range calls change nothing.
  EXPECT_FALSE(table.SetCellText(8, 0, "x"));
  EXPECT_FALSE(table.SetCellText(0, 1, "x"));
  // The two calls count rows differently. SetCellText takes data rows from 0 and the header as -1,
  // while GetCellText takes the header as row 0 and the first data row as 1.
  EXPECT_TRUE(table.SetCellText(0, -1, "头"));
  EXPECT_EQ(table.GetCellText(0, 0), "头");
  EXPECT_EQ(table.GetCellText(-1, 0), "");
}

TEST(ReportTable, AWrappedCellMakesItsRowTallerAndMovesTheTableBottom) {
  Canvas canvas;
  CReportTable table;
  table.SetSize(2, 2);
  const CString header[] = {"甲", "乙"};
  table.SetHeaderTexts(header, 2);
  table.SetHeaderHeight(23);
  table.SetRect(CRect(0, 0, 200, 23 + 2 * 20));
  table.SetCellText(0, 0, "a");
  // Draw returns the bottom of the table as laid out: a header of 23 and two rows of 20 make 63.
  EXPECT_EQ(table.Draw(&canvas.dc), 63);
  // A text a little wider than its 100-unit column takes two lines.
  std::string wide;
  while (canvas.Width(wide.c_str()) <= 100) wide += "金";
  // The loop stops at the first text wider than 100, so it is too wide by one character at most
  // and needs two lines, not three. Row 0 grows from 20 to 40, the next row starts at 23 + 40 = 63
  // and the bottom moves to 83.
  table.SetCellText(1, 0, wide.c_str());
  EXPECT_EQ(table.Draw(&canvas.dc), 83) << "one base height more";
  EXPECT_EQ(table.CellAt(0, 1).rect, CRect(0, 23, 100, 63)) << "the whole row grows";
  EXPECT_EQ(table.CellAt(1, 2).rect.top, 63);
}

TEST(ReportGrid, MergedCellsSpanToTheRightEdgeAndAlignmentsPlaceTheTexts) {
  Canvas canvas;
  CReportGrid grid;
  grid.SetSize(3, 2);
  grid.SetLabelShare(0.3);
  // Row 1 becomes one cell over columns 0 to 2. Texts are handed out row by row, so the fourth
  // label and value, index 3, land in column 0 of row 1, the cell that stays visible.
  grid.MergeLeft(1, 0, 2);
  const CString labels[] = {"左", "中", "右", "合"};
  const CString values[] = {"1", "2", "3", "9"};
  grid.SetTexts(labels, 4, CReportGrid::kLabel);
  grid.SetTexts(values, 4, CReportGrid::kValue);
  grid.SetAlignment(1, 0, CReportGrid::kValue, kGridAlignRight);
  grid.SetAlignment(2, 0, CReportGrid::kValue, 1);  // no such alignment: nothing drawn
  // The sizes are chosen not to divide evenly: 901 over 3 columns is 300 with 1 left, and 41 over
  // 2 rows is 20 with 1 left. The last column and the last row take the rest, so the grid still
  // ends exactly at 911 and 41. The label part is 0.3 of 300, which is 90.
  grid.SetRect(CRect(10, 0, 911, 41));
  grid.Draw(&canvas.dc);
  const auto texts = canvas.Texts();
  EXPECT_EQ(grid.LabelWidth(), 90);
  const GdiRecord* merged = FindText(texts, "9");
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->args[0], 10 + 90 + 5) << "left-aligned: the margin on the left";
  EXPECT_EQ(merged->args[2], 911) << "the merged value ends at the grid's right";
  EXPECT_EQ(merged->args[3], 41) << "the last row ends at the grid's bottom";
  EXPECT_FALSE(FindText(texts, "3")) << "alignment 1 draws nothing";
  const GdiRecord* right = FindText(texts, "2");
  ASSERT_TRUE(right);
  EXPECT_EQ(right->args[4] & (DT_RIGHT | DT_SINGLELINE), DT_RIGHT | DT_SINGLELINE);
  // Column 1 ends at 10 + 2 * 300 = 610, and a right-aligned text keeps the margin of 5 on that
  // side.
  EXPECT_EQ(right->args[2], 10 + 600 - 5);
  // Out-of-range merges and texts change nothing.
  grid.MergeAbove(5, 0, 1);
  const CString many[7];
  // Seven texts for six cells are refused as a whole. Had the first six been taken, the empty
  // strings would have wiped out the "2" that is checked next.
  grid.SetTexts(many, 7, CReportGrid::kValue);
  EXPECT_EQ(grid.GetCellText(1, 0, CReportGrid::kValue), "2");
  EXPECT_EQ(grid.GetCellText(0, 5, CReportGrid::kValue), "");
  // A column past the last one does not reach into the next row.
  EXPECT_EQ(grid.GetCellText(3, 0, CReportGrid::kValue), "");
  EXPECT_EQ(grid.GetCellText(0, 2, CReportGrid::kValue), "");
}

// Grids and tables without columns or rows lay out and draw nothing, and
// never divide by their zero counts.
TEST(ReportLayout, EmptyGridsAndTablesDrawNothing) {
  Canvas canvas;
  CReportGrid grid;
  grid.SetSize(0, 0);
  grid.SetRect(CRect(0, 0, 100, 100));
  grid.Draw(&canvas.dc);
  EXPECT_EQ(grid.GetCellText(0, 0, CReportGrid::kValue), "");
  CReportGrid noRows;
  // Columns without rows make only the row count zero, so the division of the height is tried
  // apart from that of the width.
  noRows.SetSize(2, 0);
  noRows.SetRect(CRect(0, 0, 100, 100));
  noRows.Draw(&canvas.dc);
  CReportTable table;
  table.SetSize(0, 0);
  table.SetRect(CRect(0, 0, 100, 100));
  table.Draw(&canvas.dc);
  CReportTable headerOnly;
  headerOnly.SetSize(2, 0);
  headerOnly.SetRect(CRect(0, 0, 100, 100));
  headerOnly.Draw(&canvas.dc);
  EXPECT_EQ(table.GetCellText(0, 0), "");
  // A DrawText call is accepted as long as its text is empty. The log is read once, after all four
  // draws.
  for (const GdiRecord& text : canvas.Texts()) EXPECT_EQ(text.text, "");
}

TEST(ReportGrid, ALeftTextWiderThanItsPartWrapsFourUnitsLower) {
  Canvas canvas;
  CReportGrid grid;
  grid.SetSize(1, 1);
  grid.SetBorders(false);
  std::string wide;
  while (canvas.Width(wide.c_str()) <= 70) wide += "字";
  const CString labels[] = {wide.c_str()};
  const CString values[] = {"短"};
  grid.SetTexts(labels, 1, CReportGrid::kLabel);
  grid.SetTexts(values, 1, CReportGrid::kValue);
  grid.SetRect(CRect(0, 100, 120, 140));  // label part 60 wide, 55 after the margin
  grid.Draw(&canvas.dc);
  // The log is read once through All(), as Texts() would take the LineTo records away along with
  // the rest.
  const auto records = canvas.All();
  EXPECT_TRUE(PlatformRecordsOf(records, "LineTo").empty()) << "no borders";
  // Measuring calls are not filtered out of this list. FindText returns the first match, so the
  // exact comparison of the flags below also fails if a measuring call with DT_CALCRECT comes
  // first.
  const auto drawn = PlatformRecordsOf(records, "DrawText");
  const GdiRecord* label = FindText(drawn, wide);
  ASSERT_TRUE(label);
  // The grid's top is 100 and a wrapped text starts 4 lower. The value beside it fits on one line,
  // so it keeps the top of 100 and is centred by its flags instead.
  EXPECT_EQ(label->args[1], 104);
  EXPECT_EQ(label->args[0], 5);
  EXPECT_EQ(label->args[4], DT_LEFT | DT_WORDBREAK);
  const GdiRecord* value = FindText(drawn, "短");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->args[1], 100);
  EXPECT_EQ(value->args[4], DT_LEFT | DT_SINGLELINE | DT_VCENTER);
}

// ---- the statement ----

HashtableMsg Rows(const std::vector<std::map<std::string, std::string>>& rows) {
  // An empty vector gives a table without rows, which the report treats as a section that is not
  // present. Statement(0, 0) relies on this to leave out the matches and the fund movements.
  HashtableMsg table;
  for (const auto& row : rows) table.InsertMap(row);
  return table;
}

// The two counts set the length of the match and fund movement lists; the other five lists have
// one row each. Some values are chosen for the checks: 12.345 has to be rounded, "abc" is no
// number, and most amounts are left out altogether so that their cells fall back to 0.00.
RspQueryReportData Statement(int matches, int fundFlows) {
  RspQueryReportData data;
  data.AcctSettleRisk = Rows({{{"acct_no", "1020000001"}, {"cust_abbr", "张三"}, {"need_bal", "1234.5"}}});
  data.AcctSettleFund = Rows({{{"last_bal", "500000"}, {"margin", "12.345"}, {"curr_bal", "499000"}}});
  data.AcctSettleFundDetail = Rows({{{"in_bal", "100"}, {"out_bal", "-30"}, {"surplus", "abc"}}});
  data.AcctSettleStorage = Rows({{{"variety_id", "Au99.99"}, {"curr_amt", "2000"}}});
  data.AcctSettleSurplus = Rows({{{"prod_code", "Au(T+D)"}, {"settle_price", "598.5"}}});
  std::vector<std::map<std::string, std::string>> match;
  // The match numbers M0, M1 and so on are all different, which lets the paging test tell a row
  // drawn twice from a row left out.
  for (int i = 0; i < matches; ++i)
    match.push_back({{"match_no", "M" + std::to_string(i)}, {"match_price", "598.53"}, {"match_amt", "1"}});
  data.AcctSettleMatchFlow = Rows(match);
  std::vector<std::map<std::string, std::string>> flows;
  for (int i = 0; i < fundFlows; ++i) flows.push_back({{"exch_date", "20260105"}, {"exch_bal", "10"}});
  data.AcctSettleFundInOutFlow = Rows(flows);
  return data;
}

TEST(StatementReport, SectionsFollowTheirListsAndTheNetSumsTheMovements) {
  CRYJDReport report;
  report.SetReportType(kReportDaily);
  // The type is set before the data here and in the other tests, since the captions and the choice
  // of fund cells depend on both.
  report.SetReportData(Statement(2, 0));
  EXPECT_EQ(report.NetText(), "70.00") << "100 + -30, a text that is no number counts 0";
  EXPECT_EQ(report.Grid(CRYJDReport::kFundDetail).GetCellText(0, 8, CReportGrid::kLabel), "轧差");
  EXPECT_EQ(report.Grid(CRYJDReport::kFundDetail).GetCellText(0, 8, CReportGrid::kValue), "70.00");
  EXPECT_EQ(report.Grid(CRYJDReport::kCustomer).GetCellText(2, 1, CReportGrid::kValue), "1234.50");
  EXPECT_EQ(report.Grid(CRYJDReport::kFund).GetCellText(1, 0, CReportGrid::kLabel), "本期持仓保证金");
  EXPECT_EQ(report.Grid(CRYJDReport::kFund).GetCellText(1, 0, CReportGrid::kValue), "12.35");
  EXPECT_EQ(report.Grid(CRYJDReport::kFund).GetCellText(2, 0, CReportGrid::kValue), "0.00") << "a missing amount";
  EXPECT_EQ(report.Table(CRYJDReport::kProfit).GetCellText(1, 0), "本期结算价");
  EXPECT_EQ(report.Table(CRYJDReport::kMatch).GetCellText(4, 1), "598.53");
  EXPECT_TRUE(report.IsPresent(CRYJDReport::kMatch));
  EXPECT_FALSE(report.IsPresent(CRYJDReport::kDefer));
  EXPECT_FALSE(report.IsPresent(CRYJDReport::kFundFlow));

  // Monthly: the other fund order and the closing price's caption.
  report.SetReportType(kReportMonthly);
  // The data is handed over again after the change of type. As it has no matches now, the match
  // section filled by the daily data has to disappear as well.
  report.SetReportData(Statement(0, 0));
  EXPECT_EQ(report.Grid(CRYJDReport::kFund).GetCellText(1, 0, CReportGrid::kLabel), "本期余额");
  // The fund grid has three cells to a row, so column 1 of row 5 is index 5 * 3 + 1 = 16, the 17th
  // cell and the first one past the monthly 16. The daily caption there must not be left over.
  EXPECT_EQ(report.Grid(CRYJDReport::kFund).GetCellText(1, 5, CReportGrid::kLabel), "") << "16 cells";
  EXPECT_EQ(report.Table(CRYJDReport::kProfit).GetCellText(1, 0), "期末结算价");
  EXPECT_FALSE(report.IsPresent(CRYJDReport::kMatch));

  // Without lists: the customer block alone, with its labels and no values.
  report.SetReportData(RspQueryReportData());
  Canvas canvas;
  report.SetTitle("2026年01月05日客户日结单");
  report.Draw(&canvas.dc, report.GetPrintInfo());
  // The comparison with the exact list also proves that no other section's caption was drawn. The
  // title does not show up here because it is not drawn through TextOut.
  const auto texts = TextsOf(canvas.All(), "TextOut");
  EXPECT_EQ(texts, (std::vector<std::string>{"客户信息", "金额:元"}));
  EXPECT_TRUE(report.Grid(CRYJDReport::kCustomer).GetCellText(2, 1, CReportGrid::kValue).IsEmpty());
  EXPECT_EQ(report.Grid(CRYJDReport::kCustomer).GetCellText(2, 1, CReportGrid::kLabel), "追缴资金");
  EXPECT_FALSE(report.IsPresent(CRYJDReport::kFund));
}

// The footers a print of every page draws, and the pages' section captions.
struct PrintedPages {
  // In page order, with an entry only for a page that has a footer, so the size may be smaller
  // than the number of pages.
  std::vector<std::string> footers;
  // One entry for each page, even when the page has no caption, so the size is the number of pages
  // printed.
  std::vector<std::vector<std::string>> captions;
};

// Follows the order a print needs: mode and page size first, then a draw that measures, then
// PreparePages, which splits the measured height into pages and sets the last page in info, and
// only then a draw for each page. Drawing pages before PreparePages would leave no page plan to
// follow.
PrintedPages Print(CReportBase& report, int mode) {
  Canvas canvas;
  CPrintInfo info;
  report.SetPrintMode(mode);
  report.SetPageSize(1654, 2339);
  // The count goes back to 1 so that the measuring draw sees the report undivided, whatever an
  // earlier print of the same report left behind.
  report.SetPageCount(1);
  report.Draw(&canvas.dc, &info);  // the measuring draw
  int height = report.GetContentHeight();
  report.PreparePages(&info, height);
  PrintedPages printed;
  for (UINT page = 1; page <= info.GetMaxPage(); ++page) {
    info.m_nCurPage = page;
    // Discards what is in the log, such as the records of the measuring draw, so that the captions
    // gathered next belong to this page alone.
    canvas.All();
    report.Draw(&canvas.dc, &info);
    std::vector<std::string> captions;
    // A text that begins with 第 is a footer. One with a colon, such as 金额:元, is the note on units
    // beside a caption and is left out, and so are empty texts; what remains are the captions.
    for (const std::string& text : TextsOf(canvas.All(), "TextOut"))
      if (text.rfind("第", 0) == 0) printed.footers.push_back(text);
      else if (text.find(":") == std::string::npos && !text.empty()) captions.push_back(text);
    printed.captions.push_back(captions);
  }
  return printed;
}

TEST(StatementReport, PagesFootersAndTheModeOfAPrintFromThePreview) {
  CRYJDReport report;
  report.SetReportType(kReportDaily);
  report.SetReportData(Statement(2, 0));
  // Fits one page: one page, its footer in mode 1.
  PrintedPages one = Print(report, kPrintPreview);
  EXPECT_EQ(one.footers, (std::vector<std::string>{"第1页   共1页"}));

  // On the screen: one page, no footer, the scroll height 50 past the content.
  Canvas canvas;
  report.SetPrintMode(kPrintScreen);
  report.Draw(&canvas.dc, report.GetPrintInfo());
  int height = report.GetContentHeight();
  // PreparePages changes the height it is given, so the measured value is kept for the comparison.
  const int content = height;
  report.PreparePages(report.GetPrintInfo(), height);
  EXPECT_EQ(height, content + 50);
  EXPECT_EQ(report.GetPageCount(), 1);
  for (const std::string& text : TextsOf(canvas.All(), "TextOut")) EXPECT_NE(text.rfind("第", 0), 0u);

  // Taller than a page whose first group fits: a page per group.
  report.SetPageSize(900, 650);
  report.SetPrintMode(kPrintPreview);
  report.SetPageCount(1);
  report.Draw(&canvas.dc, report.GetPrintInfo());
  height = report.GetContentHeight();
  // Without this the page counts below would mean nothing: a report that fits into 650 takes one
  // page and is not split into groups.
  ASSERT_GT(height, 650);
  report.PreparePages(report.GetPrintInfo(), height);
  EXPECT_EQ(report.GetPageCount(), 2);
  // The three fund movements add a third group to the two already there, and with it a third page.
  report.SetReportData(Statement(2, 3));
  report.SetPageCount(1);
  report.Draw(&canvas.dc, report.GetPrintInfo());
  height = report.GetContentHeight();
  report.PreparePages(report.GetPrintInfo(), height);
  EXPECT_EQ(report.GetPageCount(), 3);
  // An assertion that ends the test, because the next line reads the third entry of the plan and
  // would run past the end of a shorter one.
  ASSERT_EQ(report.PagePlan().size(), 3u);
  EXPECT_EQ(report.PagePlan()[2].front().section, CRYJDReport::kFundFlow);

  // A print from the preview: no footers; after the fund in/out page the
  // report is back in mode 1.
  report.SetPrintMode(kPrintFromPreview);
  CPrintInfo info;
  report.SetPageCount(1);
  report.Draw(&canvas.dc, &info);
  height = report.GetContentHeight();
  report.PreparePages(&info, height);
  EXPECT_EQ(report.GetPrintMarker(), 3);
  canvas.All();
  for (UINT page = 1; page <= 3; ++page) {
    info.m_nCurPage = page;
    // Checked before the draw, as drawing page 3 is what ends this mode. The marker, 3 after the
    // pages were prepared, is back at 1 by then.
    EXPECT_EQ(report.GetPrintMode(), kPrintFromPreview) << "page " << page;
    report.Draw(&canvas.dc, &info);
    for (const std::string& text : TextsOf(canvas.All(), "TextOut")) EXPECT_NE(text.rfind("第", 0), 0u);
  }
  EXPECT_EQ(report.GetPrintMode(), kPrintPreview);
  EXPECT_EQ(report.GetPrintMarker(), 1);
}

// A page drawn on a real surface of A4 at 200 dpi (1654 x 2339): the lowest
// row of ink and whether the margins beside the blocks stay white.
struct InkedPage {
  // Counted from the top, so a larger number is lower on the page; -1 means that no ink was found
  // at all.
  int lowestInk = -1;
  int inkInLeftMargin = 0;
};

// Draws page 1 into a bitmap whose pixels can be read directly, using the same order of steps as
// Print(). A non-empty keepAs is only used as a file name when REPORT_KEEP_PICTURES names a
// folder; otherwise no picture is written.
InkedPage DrawA4Page(CReportBase& report, int mode, const char* keepAs) {
  constexpr int kWidth = 1654, kHeight = 2339;
  void* bits = nullptr;
  HBITMAP bitmap = PlatformCreateBitmap32(kWidth, kHeight, &bits);
  CDC dc;
  dc.Attach(::CreateCompatibleDC(nullptr));
  HGDIOBJ previous = ::SelectObject(dc.GetSafeHdc(), bitmap);
  CPrintInfo info;
  report.SetPrintMode(mode);
  report.SetPageSize(kWidth, kHeight);
  report.SetPageCount(1);
  report.Draw(&dc, &info);  // the measuring draw
  int height = report.GetContentHeight();
  report.PreparePages(&info, height);
  info.m_nCurPage = 1;
  // The measuring draw has already left ink on this surface. Painting it white first makes sure
  // that the scan sees the second draw alone.
  dc.FillSolidRect(0, 0, kWidth, kHeight, RGB(255, 255, 255));
  report.Draw(&dc, &info);
  ::GdiFlush();
  InkedPage page;
  // The flush above has to come first, since GDI may hold drawing back and the memory is read here
  // without going through GDI. The pixels belong to the bitmap, so the scan is finished before the
  // bitmap is deleted.
  const auto* pixels = static_cast<const uint32_t*>(bits);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t p = pixels[y * kWidth + x];
      // The three colour bytes are added and the fourth is ignored. A grey of 127 gives 381 and
      // counts as ink, one of 128 gives 384 and does not, so the pale edges of smoothed letters
      // are passed over.
      const int sum = (p & 0xff) + ((p >> 8) & 0xff) + ((p >> 16) & 0xff);
      if (sum >= 384) continue;
      // Rows are visited from the top down, so the last assignment is the lowest row with ink.
      page.lowestInk = y;
      if (x < 10) ++page.inkInLeftMargin;
    }
  if (const char* keep = getenv("REPORT_KEEP_PICTURES"))
    PlatformSaveBitmapPNG(bitmap, nullptr, (std::string(keep) + "/" + keepAs).c_str());
  ::SelectObject(dc.GetSafeHdc(), previous);
  ::DeleteDC(dc.Detach());
  ::DeleteObject(bitmap);
  return page;
}

// On A4 at 200 dpi a short statement inks its first page; the previewed
// page carries its footer below everything else, a page printed from the
// preview none, and nothing is drawn in the left margin.
TEST(StatementReport, AnA4PageAt200DpiCarriesItsFooterOnlyInThePreview) {
  CRYJDReport report;
  report.SetReportType(kReportDaily);
  report.SetReportData(Statement(2, 0));
  report.SetTitle("2026年01月05日客户日结单");
  const InkedPage previewed = DrawA4Page(report, kPrintPreview, "statement-preview.png");
  const InkedPage printed = DrawA4Page(report, kPrintFromPreview, "statement-printed.png");
  // With nothing drawn the lowest ink would be -1 and the comparison with the preview could pass
  // on the footer alone, so the test ends here in that case.
  ASSERT_GT(printed.lowestInk, 0) << "the statement is drawn";
  EXPECT_GT(previewed.lowestInk, printed.lowestInk + 20) << "the footer lies below the content";
  EXPECT_LT(previewed.lowestInk, 2339);
  EXPECT_EQ(previewed.inkInLeftMargin, 0);
  EXPECT_EQ(printed.inkInLeftMargin, 0);
}

TEST(StatementReport, APrintedTableTallerThanAPageGoesOnOverPagesUnderItsHeader) {
  CRYJDReport report;
  report.SetReportType(kReportDaily);
  report.SetReportData(Statement(300, 0));
  const PrintedPages printed = Print(report, kPrintPreview);
  ASSERT_GT(printed.captions.size(), 3u) << "300 matches do not fit one A4 page";
  EXPECT_EQ(printed.footers.size(), printed.captions.size());
  // The last footer names the page and the total, and both must be the number of pages really
  // drawn.
  EXPECT_EQ(printed.footers.back(), "第" + std::to_string(printed.captions.size()) + "页   共" +
                                        std::to_string(printed.captions.size()) + "页");
  // Every page after the first group's holds the match caption, and every
  // match is drawn once.
  for (std::size_t page = 1; page < printed.captions.size(); ++page) {
    const auto& captions = printed.captions[page];
    EXPECT_NE(std::find(captions.begin(), captions.end(), "成交流水"), captions.end()) << "page " << page + 1;
  }
  Canvas canvas;
  CPrintInfo info;
  // The CPrintInfo used inside Print() is gone, so a new one gets its last page from the report.
  // The report still holds the mode and the page plan, so no new measuring draw is needed.
  info.SetMaxPage(report.GetPageCount());
  std::multiset<std::string> drawn;
  int headers = 0;
  for (UINT page = 1; page <= static_cast<UINT>(report.GetPageCount()); ++page) {
    info.m_nCurPage = page;
    report.Draw(&canvas.dc, &info);
    for (const GdiRecord& r : canvas.Texts()) {
      // Cells that begin with M are the match numbers. A multiset keeps duplicates, so a row
      // repeated at a page break shows up as a count of 2.
      if (r.text.rfind("M", 0) == 0) drawn.insert(r.text);
      if (r.text == "成交编号") ++headers;
      // args[3] is the bottom of the text's rectangle; a row that does not fit has to move to the
      // next page instead of running past 2339.
      EXPECT_LE(r.args[3], 2339) << r.text << " on page " << page;
    }
  }
  EXPECT_EQ(drawn.size(), 300u);
  for (int i = 0; i < 300; ++i) EXPECT_EQ(drawn.count("M" + std::to_string(i)), 1u) << i;
  // The first page holds the first group, which has no match table, hence one header fewer than
  // there are pages.
  EXPECT_EQ(headers, report.GetPageCount() - 1) << "the header on every page of the table";
}

// ---- the take-delivery form ----

RspAlmList TakeSheet() {
  // Each of the 40 cells holds its own position, "p0" to "p39", so a form cell shows directly
  // which position it was filled from. The few cells overwritten below test a conversion: the
  // weight, the texts that have an English form and the text with commas.
  std::vector<std::string> row(40);
  for (int i = 0; i < 40; ++i) row[i] = "p" + std::to_string(i);
  row[20] = "身份证";
  row[25] = "申请提货";
  row[21] = "护照号";
  row[9] = "1000";
  row[39] = "Vault A,Road B,City C";
  std::string text;
  // Every cell ends with ｜ and the row with ∧, the separators that ParseList splits at.
  for (const std::string& cell : row) text += cell + "｜";
  RspAlmList answer;
  answer.list = businesstest::ParseList(text + "∧");
  return answer;
}

TEST(TakeGoodsForm, CellsTakeTheirPositionsAndKnownTextsTheirEnglish) {
  CTakeGoodsReport form;
  form.SetData(TakeSheet());
  const CReportGrid& grid = form.InfoGrid();
  // The expected cells are numbered across and then down a grid of two columns: cell 13 is column
  // 1 of row 6.
  auto value = [&](int cell) { return std::string(grid.GetCellText(cell % 2, cell / 2, CReportGrid::kValue)); };
  // Most cells take one position unchanged. Cell 13 joins two, p4 and p38; cells 32 and 40 add the
  // English to a text the form knows, while 护照号 in cell 33 stays as it came; in cell 19 a space
  // follows the first comma only.
  const std::vector<std::pair<int, std::string>> cells = {{0, "p1"},
                                                          {1, "p22"},
                                                          {4, "p32"},
                                                          {5, "p33"},
                                                          {8, "p5"},
                                                          {9, "p6"},
                                                          {12, "p2"},
                                                          {13, "p4p38"},
                                                          {16, "p14"},
                                                          {17, "p15"},
                                                          {20, "p16"},
                                                          {24, "p17"},
                                                          {25, "p18"},
                                                          {28, "p19"},
                                                          {32, "身份证 ID card"},
                                                          {33, "护照号"},
                                                          {36, "p23"},
                                                          {37, "p24"},
                                                          {40, "申请提货 Application Submitted"},
                                                          {19, "Vault A, Road B,City C"}};
  std::set<int> filled;
  for (const auto& [cell, text] : cells) {
    EXPECT_EQ(value(cell), text) << "cell " << cell;
    filled.insert(cell);
  }
  // The 24 cells not listed above must be empty, so a value that lands in a wrong cell is found as
  // well.
  for (int cell = 0; cell < 44; ++cell)
    if (!filled.count(cell)) {
      EXPECT_EQ(value(cell), "") << "cell " << cell;
    }
  EXPECT_EQ(std::string(grid.GetCellText(0, 0, CReportGrid::kLabel)), "提货单编号：");
  EXPECT_EQ(std::string(grid.GetCellText(1, 21, CReportGrid::kLabel)), "");
  // Position 9 divided by 1000 and shown with two decimals: 1000 becomes 1.00. Weight, variety and
  // operator are read through their own methods, not from the grid.
  EXPECT_EQ(form.Weight(), "1.00");
  EXPECT_EQ(form.Variety(), "p8");
  EXPECT_EQ(form.Operator(), "p3");

  // Drawn: the bold cells in the bold face, one page, no footer.
  Canvas canvas;
  form.SetPrintMode(kPrintPreview);
  form.Draw(&canvas.dc, form.GetPrintInfo());
  const auto texts = canvas.Texts();
  for (const char* bold : {"p1", "p22", "p32", "p5", "p2", "p14", "p18"}) {
    const GdiRecord* r = FindText(texts, bold);
    ASSERT_TRUE(r) << bold;
    EXPECT_EQ(r->fontWeight, FW_BOLD) << bold;
  }
  for (const char* plain : {"p33", "p6", "p4p38", "p17"}) {
    const GdiRecord* r = FindText(texts, plain);
    ASSERT_TRUE(r) << plain;
    EXPECT_NE(r->fontWeight, FW_BOLD) << plain;
  }
  const GdiRecord* address = FindText(texts, "p16");
  ASSERT_TRUE(address);
  EXPECT_EQ(address->args[4], DT_LEFT | DT_SINGLELINE | DT_NOCLIP) << "the address runs past its cell";
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const GdiRecord& r) { return r.text == "1.00"; }), 2);
  EXPECT_TRUE(TextsOf(canvas.All(), "TextOut").empty()) << "no footer";

  // An answer without rows empties every value, the weight too; a weight
  // that is no number is printed as it came, never as a made-up 0.00.
  form.SetData(RspAlmList());
  EXPECT_EQ(form.Weight(), "");
  EXPECT_EQ(std::string(form.InfoGrid().GetCellText(0, 0, CReportGrid::kValue)), "");
  struct Case {
    const char *grams, *shown;
  } cases[] = {{"12500", "12.50"}, {"abc", "abc"}, {"12kg", "12kg"}, {"0", "0.00"}};
  // The whole text has to be a number before it is divided. "12kg" begins with one, but converting
  // just that part would print 0.01, a weight nobody entered.
  for (const Case& c : cases) {
    RspAlmList sheet = TakeSheet();
    std::string text;
    // The sheet is put together again from its 40 cells with only cell 9 exchanged, then parsed
    // like a real answer.
    for (int i = 0; i < 40; ++i) text += (i == 9 ? std::string(c.grams) : sheet.list.GetStringEx(0, i)) + "｜";
    sheet.list = businesstest::ParseList(text + "∧");
    form.SetData(sheet);
    EXPECT_EQ(form.Weight(), c.shown) << c.grams;
  }
}

// The English labels stand in rows without values: each is drawn whole on
// one line, through the room of the empty value beside it.
TEST(TakeGoodsForm, TheEnglishLabelsAreDrawnWholeOnOneLine) {
  CTakeGoodsReport form;
  form.SetData(TakeSheet());
  Canvas canvas;
  form.SetPageSize(900, 600);  // the narrowest page
  form.Draw(&canvas.dc, form.GetPrintInfo());
  const auto texts = canvas.Texts();
  const CReportGrid& grid = form.InfoGrid();
  int checked = 0;
  // The English labels are in the odd rows, each below the row of its Chinese label, so the loop
  // starts at 1 and goes on in steps of 2.
  for (int row = 1; row < grid.Rows(); row += 2)
    for (int column = 0; column < 2; ++column) {
      const std::string label = std::string(grid.GetCellText(column, row, CReportGrid::kLabel));
      if (label.empty()) continue;
      SCOPED_TRACE(label);
      const GdiRecord* r = FindText(texts, label);
      ASSERT_TRUE(r);
      // The mask checks both flags at once: the single-line flag must be set and the word-break
      // flag must not.
      EXPECT_EQ(r->args[4] & (DT_SINGLELINE | DT_WORDBREAK), DT_SINGLELINE);
      EXPECT_GE(r->args[2] - r->args[0], canvas.Width(label.c_str()));
      // Within its own cell.
      EXPECT_LE(r->args[2], column == 0 ? grid.Rect().left + grid.Rect().Width() / 2 : grid.Rect().right);
      ++checked;
    }
  // The number also guards the loop itself: if the labels moved to other rows or came back empty,
  // the checks above would be skipped without failing.
  EXPECT_EQ(checked, 19);
  // A Chinese label keeps its own part beside its value.
  const GdiRecord* chinese = FindText(texts, "提货单编号：");
  ASSERT_TRUE(chinese);
  EXPECT_LE(chinese->args[2], grid.CellAt(0).value.rect.left);
}

TEST(TakeGoodsForm, TheEnglishTitleWrapsWhenWiderThanThePage) {
  CTakeGoodsReport form;
  form.SetData(TakeSheet());
  Canvas canvas;
  form.SetPageSize(900, 600);
  form.SetScaleY(4.0);  // a title font four times as high: wider than 900
  form.Draw(&canvas.dc, form.GetPrintInfo());
  // Texts() leaves out the measuring calls, so the flags compared below are those of the title as
  // it was drawn, without DT_CALCRECT.
  const auto texts = canvas.Texts();
  const GdiRecord* english = FindText(texts, "Shanghai Gold Exchange Application of Take-delivery(Transaction Vault)");
  ASSERT_TRUE(english);
  EXPECT_EQ(english->args[4], DT_CENTER | DT_WORDBREAK);
}

TEST(ReportMgr, EachHostKeepsItsOwnReportAndAnUnknownTypeDrawsNothing) {
  CReportMgr view, preview;
  view.SetReportType(kReportDaily);
  preview.SetReportType(kReportDaily);
  view.SetTitle("甲");
  view.SetReportData(Statement(1, 0));
  preview.SetTitle("乙");
  preview.SetReportData(Statement(5, 0));
  EXPECT_EQ(view.Current()->GetTitle(), "甲");
  // The cast relies on the daily type set above, for which Current() is a CRYJDReport. The counts
  // 1 and 5 differ, so a report shared by the two managers would fail one of the lines.
  EXPECT_EQ(static_cast<CRYJDReport*>(view.Current())->SectionRows(CRYJDReport::kMatch), 1);
  EXPECT_EQ(static_cast<CRYJDReport*>(preview.Current())->SectionRows(CRYJDReport::kMatch), 5);

  CReportMgr none;
  none.SetReportType(3);
  Canvas canvas;
  CPrintInfo info;
  // Creating the canvas selects a font, which may leave records of its own. They are dropped here
  // so that the empty log checked below speaks for Draw alone.
  canvas.All();
  none.Draw(&canvas.dc, &info);
  EXPECT_TRUE(canvas.All().empty());
  EXPECT_EQ(none.GetContentHeight(), 0);
  // With no report behind it the manager returns null, so a host has to test the pointer before
  // using it.
  EXPECT_EQ(none.GetPrintInfo(), nullptr);
  std::string error;
  EXPECT_FALSE(none.ExportToExcel(error));
}

}  // namespace

// ---- the statement's workbook ----

class StatementExport : public ::testing::Test {
 protected:
  // The export folder is set before each test, so the workbooks go into that test's own temporary
  // directory. /bin/true does nothing and reports success, so no program opens the exported file.
  void SetUp() override {
    CExcelWriter::SetExportFolder(exportDir.Path());
    setenv("PLATFORM_OPENER", "/bin/true", 1);
  }
  // Environment variables belong to the whole process, so this one would otherwise still be set
  // for the tests that run later.
  void TearDown() override { unsetenv("PLATFORM_OPENER"); }
  // Reads the file last exported into the member book and returns a reference into it. The next
  // call reads into the same book, so a sheet obtained earlier should not be used after it.
  platform::sheet::Worksheet& Sheet(const CRYJDReport& report) {
    std::string error;
    EXPECT_TRUE(ReadWorkbookFile(report.LastExportPath(), book, &error)) << error;
    return *book.SheetAt(1);
  }
  static std::string Text(platform::sheet::Worksheet& sheet, const char* cell) {
    const CString letters = CString(cell).SpanExcluding("0123456789");
    const platform::sheet::Cell* found = sheet.Find(atoi(cell + letters.GetLength()), ExcelColumnIndex(letters));
    return found ? found->text : "<none>";
  }
  testsupport::TempDir exportDir;
  platform::sheet::Workbook book;
};

TEST_F(StatementExport, BlocksGoToTheirCellsAndTablesFollowFromRow29) {
  CRYJDReport report;
  report.SetReportType(kReportDaily);
  RspQueryReportData data = Statement(0, 0);
  // Emptied because Statement() always fills this list. A further table would push profit and loss
  // down from the rows expected below.
  data.AcctSettleStorage = HashtableMsg();
  report.SetReportData(data);  // of the tables only profit and loss
  report.SetTitle("2026年01月05日客户日结单");
  std::string error;
  ASSERT_TRUE(report.ExportToExcel(error)) << error;
  platform::sheet::Worksheet& sheet = Sheet(report);
  EXPECT_EQ(sheet.Name(), "日结单");
  const std::vector<std::pair<const char*, std::string>> cells = {
      {"B2", "2026年01月05日客户日结单"},
      {"E7", "1020000001"},
      {"U7", "张三"},
      {"AM8", "1234.50"},
      {"C11", "上期余额"},
      {"H11", "500000.00"},
      {"Y11", "12.35"},
      {"Q16", "当日剩余充抵额度"},
      {"G19", "100.00"},
      {"X19", "-30.00"},
      {"AO26", "0.00"},
      {"G27", "70.00"},
      {"B30", "本期盈亏信息"},
      {"W30", "单位:元"},
      {"B31", "合约代码"},
      {"L31", "本期结算价"},
      {"B32", "Au(T+D)"},
      {"L32", "598.50"},
  };
  // The blocks have set cells, while the table's rows follow one another: spacer 29, caption 30,
  // header 31 and the single data row 32.
  for (const auto& [cell, text] : cells) EXPECT_EQ(Text(sheet, cell), text) << cell;
  EXPECT_EQ(sheet.RowHeights().at(29), 10) << "the spacer row";
  EXPECT_EQ(sheet.RowHeights().at(31), 28.25);
  EXPECT_EQ(sheet.RowHeights().at(32), 20.25);
  EXPECT_EQ(sheet.Find(33, 2), nullptr) << "one data row";
  const platform::sheet::Cell* header = sheet.Find(31, ExcelColumnIndex("L"));
  ASSERT_TRUE(header);
  EXPECT_TRUE(header->style.bold);
  EXPECT_EQ(header->style.fillColor, 12632256);

  // Monthly: its sheet name and fund labels.
  report.SetReportType(kReportMonthly);
  report.SetReportData(Statement(0, 0));
  ASSERT_TRUE(report.ExportToExcel(error)) << error;
  platform::sheet::Worksheet& monthly = Sheet(report);
  EXPECT_EQ(monthly.Name(), "月结单");
  EXPECT_EQ(Text(monthly, "Q11"), "本期余额");
  EXPECT_NE(Text(monthly, "Q15"), "<none>");
  // A cell may be empty in two ways, with no entry in the sheet or with an empty text, and both
  // are accepted.
  EXPECT_TRUE(Text(monthly, "Q16").empty() || Text(monthly, "Q16") == "<none>") << "the 17th cell is empty";
}

TEST_F(StatementExport, AStatementWithoutItsBlocksIsRefusedWithAMessageAndNoFile) {
  CRYJDReport report;
  report.SetReportType(kReportDaily);
  for (int missing = 0; missing < 3; ++missing) {
    // Each round takes away one of the three blocks an export needs and keeps the other two, with
    // a match and a fund movement present. The tables alone are therefore not enough, and neither
    // are two blocks out of three.
    RspQueryReportData data = Statement(1, 1);
    (missing == 0   ? data.AcctSettleRisk
     : missing == 1 ? data.AcctSettleFund
                    : data.AcctSettleFundDetail) = HashtableMsg();
    report.SetReportData(data);
    // A new string for each round, so a message left from the round before cannot satisfy the
    // check.
    std::string error;
    EXPECT_FALSE(report.ExportToExcel(error)) << missing;
    EXPECT_FALSE(error.empty()) << "the user is told why";
    EXPECT_TRUE(report.LastExportPath().empty());
  }
}

// The rows of a comma-separated text, quoted fields unquoted.
static std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
  // Starts with one row of one empty field, so back().back() is valid from the first character on.
  // An empty text gives just that row.
  std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Inside quotes commas and line breaks are part of the field. Two quotes in a row stand for
    // one, and the second is skipped: "a""b" becomes a"b. A single quote ends the quoted part.
    if (quoted) {
      if (c != '"') rows.back().back() += c;
      else if (i + 1 < text.size() && text[i + 1] == '"') rows.back().back() += text[++i];
      else quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().emplace_back();
    } else if (c == '\n') {
      // The new row starts with one empty field, which is needed for the next append. A text that
      // ends with a line break therefore leaves an extra row at the end, which does no harm when
      // cells are looked up by position.
      rows.emplace_back(1);
    } else if (c != '\r') {
      rows.back().back() += c;
    }
  }
  return rows;
}

// An office program opens the workbook and finds the blocks and the table
// at their cells (the sheet converted to text by LibreOffice, where it is
// installed).
TEST_F(StatementExport, AnOfficeProgramReadsTheBlocksAndTablesAtTheirCells) {
  if (::access("/usr/bin/soffice", X_OK) != 0) GTEST_SKIP() << "LibreOffice is not installed";
  CRYJDReport report;
  report.SetReportType(kReportDaily);
  RspQueryReportData data = Statement(0, 0);
  data.AcctSettleStorage = HashtableMsg();
  report.SetReportData(data);
  report.SetTitle("2026年01月05日客户日结单");
  std::string error;
  ASSERT_TRUE(report.ExportToExcel(error)) << error;
  // The program gets its home and its profile in this directory, apart from those of the user who
  // runs the tests. The name "profile" is appended directly, so the path has to end in a slash.
  testsupport::TempDir office;
  // 44 and 34 are the character codes of the comma and the double quote, the separator and the
  // quoting that CsvRows() expects.
  const std::string command = "HOME='" + office.Path() + "' /usr/bin/soffice --headless --norestore" +
                              " -env:UserInstallation=file://" + office.Path() + "profile" +
                              " --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir '" + office.Path() +
                              "' '" + report.LastExportPath() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // The converted file has the workbook's name with another extension, so the folder and the old
  // extension are cut off and .csv is added.
  std::string name = report.LastExportPath().substr(report.LastExportPath().rfind('/') + 1);
  name = name.substr(0, name.rfind('.')) + ".csv";
  const auto rows = CsvRows(platform::Utf8ToGbk(testsupport::ReadFile(office.File(name))));
  auto cell = [&](const char* at) -> std::string {
    const CString letters = CString(at).SpanExcluding("0123456789");
    // Sheet rows and columns count from 1 and the vectors from 0, so E7 is rows[6][4]. Rows may
    // differ in length, so both indexes are checked before the access.
    const size_t row = atoi(at + letters.GetLength()) - 1, column = ExcelColumnIndex(letters) - 1;
    return row < rows.size() && column < rows[row].size() ? rows[row][column] : "<none>";
  };
  const std::vector<std::pair<const char*, std::string>> cells = {
      {"B2", "2026年01月05日客户日结单"},
      {"E7", "1020000001"},
      {"U7", "张三"},
      {"H11", "500000.00"},
      {"X19", "-30.00"},
      {"G27", "70.00"},
      {"B31", "合约代码"},
      {"L32", "598.50"},
  };
  for (const auto& [at, text] : cells) EXPECT_EQ(cell(at), text) << at;
}

TEST(ExcelLetters, ColumnsAndLettersBothWays) {
  EXPECT_EQ(ExcelColumnLetters(1), "A");
  EXPECT_EQ(ExcelColumnLetters(27), "AA");
  // 26 * 26 + 26 = 702 is the last column with two letters. AZ is 1 * 26 + 26 = 52 by the same
  // rule.
  EXPECT_EQ(ExcelColumnLetters(702), "ZZ");
  EXPECT_EQ(ExcelColumnIndex("AZ"), 52);
  EXPECT_EQ(ExcelColumnIndex("A"), 1);
  // Stepping back from an A has to borrow from the letter before it, so BA gives AZ; from AA the
  // first letter disappears altogether.
  EXPECT_EQ(ExcelPrevColumn("BA"), "AZ");
  EXPECT_EQ(ExcelPrevColumn("AA"), "Z");
  MessageBoxStandIn::Reset();
  // The answer is set before the call because three letters are refused with a message box as well
  // as the result -1. Exactly one box must have been shown.
  MessageBoxStandIn::SetAnswer(IDOK);
  EXPECT_EQ(ExcelColumnIndex("ABC"), -1);
  EXPECT_EQ(MessageBoxStandIn::Count(), 1);
  // The counter is shared with other tests in the process, so it is put back once the box has been
  // counted.
  MessageBoxStandIn::Reset();
}

// Printing: the page count from the body height of a page, the header's
// title and the footer's page text, on recording device contexts.
#include <gtest/gtest.h>

#include <afxext.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "platform/base/tests/suite_paths.h"
#include "platform/mfc/tests/pdf_info.h"
#include "platform/mfc/tests/ui_steps.h"
#include "platform/paths.h"
#include "platform/wingdi_record.h"
#include "quotation/controls/dialogs/Bars.h"
#include "quotation/grid/QVGridCtrl.h"
#include "quotation/grid/QVGridTable.h"
#include "support.h"

namespace {

// Six rows with one fixed leave five data rows, the number the page counts below rely on.
class TitledGrid : public CQVGridCtrl {
 public:
  TitledGrid() : CQVGridCtrl(6, 3, 1, 1) {}
  CString GetSubTitle() override { return "黄金"; }
};

// A printer stand-in: a recording memory DC.
class PrinterDC {
 public:
  PrinterDC() { dc.Attach(PlatformCreateRecordingDC(nullptr)); }
  // Detached first, so that the CDC's own destructor does not delete the handle a second time.
  ~PrinterDC() { ::DeleteDC(dc.Detach()); }
  // Takes the records out of the context: each call returns just the texts drawn since the call
  // before.
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (const GdiRecord& record : PlatformRecordsOf(PlatformTakeRecords(dc.GetSafeHdc()), "DrawText"))
      texts.push_back(record.text);
    return texts;
  }
  CDC dc;
};

// Compares whole strings, so a text drawn as part of a longer one does not count.
bool Contains(const std::vector<std::string>& texts, const CString& text) {
  for (const std::string& each : texts)
    if (each == static_cast<const char*>(text)) return true;
  return false;
}

TEST(GridPrint, RowsThatFitTheBodyHeightShareAPage) {
  TestLook look;
  HostWindow host;
  TitledGrid* grid = new TitledGrid;
  ASSERT_NE(0u, grid->Create(CRect(0, 0, 600, 200), &host, 0));
  for (int col = 0; col < 3; ++col) grid->SetColumnWidth(col, 150);
  PrinterDC printer;
  CPrintInfo info;
  // The first call is there for the body height, which the row heights are then built from; the
  // page count is taken by the later calls.
  grid->OnBeginPrinting(&printer.dc, &info);
  const int body = GetGridPrintMetrics().bodyHeight;
  ASSERT_GT(body, 10 * 5);
  // Five data rows whose heights sum to the body height exactly.
  const int each = body / 5;
  for (int row = 1; row < 6; ++row) grid->SetRowHeight(row, each);
  // The last row takes the remainder of the division: a body of 1003 gives four rows of 200 and
  // one of 203.
  grid->SetRowHeight(5, body - 4 * each);
  grid->OnBeginPrinting(&printer.dc, &info);
  EXPECT_EQ(1u, info.GetMaxPage());
  EXPECT_EQ(1u, info.m_nCurPage);
  // One pixel more: the last row starts page 2.
  grid->SetRowHeight(5, body - 4 * each + 1);
  grid->OnBeginPrinting(&printer.dc, &info);
  EXPECT_EQ(2u, info.GetMaxPage());
  // Row 5 is now taller than this body, yet it still counts as one page: with the numbers above,
  // 204 against 200.
  EXPECT_EQ(5, grid->CountPrintPages(each)) << "a body one row high: a page per row";

  // A wider window makes a wider logical page: the print gets smaller.
  const int narrow = GetGridPrintMetrics().pageWidth;
  // The columns grow from 450 to 550 in total.
  grid->SetColumnWidth(2, 250);
  grid->OnBeginPrinting(&printer.dc, &info);
  EXPECT_GT(GetGridPrintMetrics().pageWidth, narrow);
}

TEST(GridPrint, HeaderAndFooterTexts) {
  TestLook look;
  // No window is created: header and footer need just the device context and the print info.
  TitledGrid grid;
  PrinterDC printer;
  CPrintInfo info;
  info.m_rectDraw = CRect(0, 0, 600, 40);
  struct Case {
    const char* printTitle;
    const char* shown;
  } cases[] = {{"", "报价表"}, {"我的报表", "我的报表"}};
  for (const Case& c : cases) {
    // The title is shared by all grids. An empty one gives the default heading, and it is emptied
    // again after the loop for the tests that follow.
    PrintTitle() = c.printTitle;
    grid.PrintHeader(&printer.dc, &info);
    const std::vector<std::string> texts = printer.Texts();
    EXPECT_TRUE(Contains(texts, c.shown)) << c.shown;
    EXPECT_TRUE(Contains(texts, "黄金")) << "the subtitle is unaffected";
  }
  PrintTitle() = "";

  info.SetMaxPage(5);
  info.m_nCurPage = 3;
  grid.PrintFooter(&printer.dc, &info);
  const std::vector<std::string> texts = printer.Texts();
  EXPECT_TRUE(Contains(texts, "第 3 页,共 5 页"));
  // The loop has already taken the header's texts, so these two are the footer's: the page text,
  // then the time.
  ASSERT_EQ(2u, texts.size());
  // Ten characters of date, one dash and eight of time make 19.
  EXPECT_EQ(19u, texts[1].size()) << "the time of printing as YYYY/MM/DD-hh:mm:ss";
}

TEST(GridPrint, APagePrintsItsOwnRowsUnderTheHeadings) {
  TestLook look;
  HostWindow host;
  CQVGridTable* table = new CQVGridTable;
  for (int id : {ColumnId::Code, ColumnId::Price}) table->AddColumn(id);
  ASSERT_NE(0u, table->Create(CRect(0, 0, 600, 300), &host, 0));
  GridTableInit setup;
  setup.rows = 6;
  table->InitTable(setup);
  // Column widths belong to the shared column definitions. Declared after the host, this object
  // puts them back while the table's window still exists.
  KeptColumnWidths widths(table);
  for (int col = 0; col < 2; ++col) table->SetColumnWidth(col, 200);
  for (int row = 1; row < 6; ++row) table->SetItemText(row, 1, CString("r") + static_cast<char>('0' + row));
  PrinterDC printer;
  CPrintInfo info;
  info.m_rectDraw.SetRect(0, 0, 2000, 3000);
  table->OnBeginPrinting(&printer.dc, &info);
  const int body = GetGridPrintMetrics().bodyHeight;
  ASSERT_GT(body, 20);
  // A third row never fits: a body of 101 gives rows of 50, two take 100 and three would take 150.
  // Five rows therefore make pages of 2, 2 and 1.
  for (int row = 1; row < 6; ++row) table->SetRowHeight(row, body / 2);  // two rows a page
  table->OnBeginPrinting(&printer.dc, &info);
  ASSERT_EQ(3u, info.GetMaxPage());
  // Without this, texts logged while measuring could pass for texts of page 2.
  printer.Texts();  // what measuring logged
  info.m_nCurPage = 2;
  table->OnPrint(&printer.dc, &info);
  const std::vector<std::string> texts = printer.Texts();
  // Rows 3 and 4 belong to page 2; the column heading, page text and title are drawn on this page
  // too.
  for (const char* shown : {"r3", "r4", "现价", "第 2 页,共 3 页", "报价表"})
    EXPECT_TRUE(Contains(texts, shown)) << shown;
  for (const char* other : {"r1", "r2", "r5"}) EXPECT_FALSE(Contains(texts, other)) << other;
  EXPECT_FALSE(table->IsPrinting()) << "printing ends with the page";
}

// Keeps the page count of the job and the pages printed.
class LoggingGrid : public CQVGridCtrl {
 public:
  LoggingGrid() : CQVGridCtrl(80, 3, 1, 1) {}
  void OnBeginPrinting(CDC* dc, CPrintInfo* info) override {
    // The base sets the page count, so it has to run before the count is read.
    CQVGridCtrl::OnBeginPrinting(dc, info);
    pages = static_cast<int>(info->GetMaxPage());
  }
  void OnPrint(CDC* dc, CPrintInfo* info) override {
    // Noted before the base prints, in the order in which the job asks for the pages.
    printed.push_back(static_cast<int>(info->m_nCurPage));
    CQVGridCtrl::OnPrint(dc, info);
  }
  int pages = 0;
  std::vector<int> printed;
};

TEST(GridPrint, AJobPrintsEveryPageIntoAPdfAndTheDialogCanCancelIt) {
  TestLook look;
  HostWindow host;
  auto* grid = new LoggingGrid;
  ASSERT_NE(0u, grid->Create(CRect(0, 0, 500, 300), &host, 0));
  for (int row = 1; row < 80; ++row) grid->SetItemText(row, 1, CString("行") + std::to_string(row).c_str());

  // Cancelling the printer dialog prints nothing.
  Steps({[](HWND dialog) { ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); }});
  // The step that cancels is queued beforehand, because this call does not return until the dialog
  // is closed.
  grid->Print();
  EXPECT_TRUE(grid->printed.empty());

  const std::string file = suitepaths::BinaryDir() + "/grid_printed.pdf";
  // A file left by an earlier run could otherwise satisfy the page count check at the end.
  unlink(file.c_str());
  CDC printer;
  ASSERT_TRUE(printer.CreateDC("PDF", "PDF", platform::WindowsPath(file).c_str(), nullptr));
  const int printed = grid->PrintPages(&printer);
  // The context is released before the file is read back.
  printer.DeleteDC();
  ASSERT_GT(grid->pages, 1) << "80 rows need more than a page";
  EXPECT_EQ(grid->pages, printed);
  std::vector<int> all;
  for (int page = 1; page <= grid->pages; ++page) all.push_back(page);
  // Each page once and in rising order; the cancelled job added nothing to the list.
  EXPECT_EQ(all, grid->printed);
  EXPECT_EQ(std::to_string(grid->pages), pdftest::PdfInfo(file, "Pages:"));
  unlink(file.c_str());
}

}  // namespace

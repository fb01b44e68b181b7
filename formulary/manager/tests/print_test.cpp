// Printing the formula source: print through the print dialog, direct print
// and print preview of a long formula from the editor of the edit dialog,
// read back from the printing view, the printed file and the preview's
// pixels.
#include <gtest/gtest.h>

#include <afxext.h>
#include <afxpriv.h>
#include <afxres.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/tests/suite_paths.h"
#include "formulary/manager/FormulaEditDlg.h"
#include "formulary/manager/FormulaEditView.h"
#include "formulary/manager/FormulaPrint.h"
#include "formulary/manager/tests/own_library.h"
#include "formulary/manager/tests/support.h"
#include "platform/paths.h"

namespace {
namespace pt = platform::test;
using namespace formulary_test;

// Runs the formula editor's three print commands on a 160-line source and checks how the text was
// paged. The fixture opens a library of its own, fills the edit view and keeps that view and its
// character count for the tests. Each test then sends one command to the view and reaches the
// print view through the view's print frame, whose page starts and ends are compared with that
// count.
class PrintTest : public OwnLibraryTest {
 protected:
  void SetUp() override {
    // A fatal failure inside the helper only leaves the helper, so the wrapper is needed to stop
    // here before manager is used.
    ASSERT_NO_FATAL_FAILURE(OpenOwnLibrary("print"));
    CDlgFormulaEdit* dialog = manager->GetFormulaEditor(nullptr);
    ASSERT_NE(nullptr, dialog);
    dialog->NewFormula();
    dialog->ShowWindow(SW_SHOW);
    view = dialog->GetEditorView();
    ASSERT_NE(nullptr, view);
    for (int i = 0; i < 160; ++i)
      source += "V" + std::to_string(1000 + i) + ":MA(CLOSE," + std::to_string(i + 1) + ");\r";
    view->SetWindowText(source.c_str());
    // The count is taken from the control, not from source.size(), because page offsets are
    // compared with the positions the control itself uses.
    length = view->GetTextLengthEx(GTL_NUMCHARS);
    pt::Pump();
  }
  CFormulaEditView* view = nullptr;
  std::string source;
  long length = 0;
};

TEST_F(PrintTest, DirectPrintLaysTheLongFormulaOutOnSeveralPages) {
  // SendMessage returns only after the command is handled, so the page lists can be read at once
  // without pumping.
  view->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
  CFormulaPrintView* printer = FormulaPrintViewOf(view->GetPrintFrame());
  ASSERT_NE(nullptr, printer);
  ASSERT_GE(printer->m_pageStarts.size(), 3u) << "160 lines do not fit on one page";
  EXPECT_EQ((int)printer->m_pageStarts.size(), printer->m_nPrinted);
  EXPECT_EQ(0, printer->m_pageStarts.front());
  // Starts are character offsets that must strictly rise; an equal pair would mean a page that
  // took no text.
  for (size_t i = 1; i < printer->m_pageStarts.size(); ++i) {
    EXPECT_GT(printer->m_pageStarts[i], printer->m_pageStarts[i - 1]) << "each page starts further on";
    EXPECT_LT(printer->m_pageStarts[i], length);
  }
  ASSERT_EQ(printer->m_pageStarts.size(), printer->m_pageEnds.size());
  // Together with the first start of 0 and the last end at length, this shows that no character is
  // skipped or printed twice.
  for (size_t i = 0; i + 1 < printer->m_pageEnds.size(); ++i)
    EXPECT_EQ(printer->m_pageStarts[i + 1], printer->m_pageEnds[i]) << "a page ends where the next begins";
  EXPECT_EQ(length, printer->m_pageEnds.back()) << "the last page ends at the text's length";
  EXPECT_FALSE(view->GetPrintFrame()->IsWindowVisible()) << "printing keeps its frame hidden";
}

// pdfinfo's page count of a printed file ("" when it cannot read it).
std::string PdfPages(const std::string& file) {
  std::string out;
  FILE* f = popen(("pdfinfo '" + file + "' 2>/dev/null").c_str(), "r");
  // A missing pdfinfo doesn't end here, since the shell still starts; it yields no output, and the
  // result stays empty.
  if (!f) return out;
  char b[512];
  // The label is six characters long and atoi skips the padding after it, so "Pages:   4" gives
  // "4".
  while (fgets(b, sizeof b, f))
    if (strncmp(b, "Pages:", 6) == 0) out = std::to_string(atoi(b + 6));
  pclose(f);
  return out;
}

TEST_F(PrintTest, PrintAsksThePrintDialogAndWritesEveryPageToTheFileChosen) {
  const std::string file = suitepaths::BinaryDir() + "/formula_source.pdf";
  // A file left by an earlier run could otherwise satisfy the page count even if nothing was
  // written now.
  remove(file.c_str());
  static std::string windowsPath;
  windowsPath = platform::WindowsPath(file);
  int asked = 0;
  // The handler must be in place before the command is sent, because the dialog runs its modal
  // loop inside that SendMessage.
  pt::SetModalHandler([&](HWND modal) {
    // The counter moves only for a dialog that has the print-to-file box; the first such call goes
    // on and later ones are just counted.
    if (!modal || !GetDlgItem(modal, IDC_PRINT_TOFILE) || asked++) return;
    CheckDlgButton(modal, IDC_PRINT_TOFILE, BST_CHECKED);
    // CheckDlgButton changes the box without notifying the dialog, so the click notification is
    // sent by hand.
    SendMessage(modal, WM_COMMAND, MAKEWPARAM(IDC_PRINT_TOFILE, BN_CLICKED),
                (LPARAM)GetDlgItem(modal, IDC_PRINT_TOFILE));
    SetDlgItemText(modal, IDC_PRINT_FILE, windowsPath.c_str());
    // Posted rather than sent, so the dialog closes after this handler has returned.
    PostMessage(modal, WM_COMMAND, IDOK, 0);
  });
  view->SendMessage(WM_COMMAND, ID_FILE_PRINT);
  // The handler refers to locals of this test and must not outlive them.
  pt::SetModalHandler({});
  EXPECT_EQ(1, asked);
  CFormulaPrintView* printer = FormulaPrintViewOf(view->GetPrintFrame());
  ASSERT_NE(nullptr, printer);
  ASSERT_GE(printer->m_pageStarts.size(), 3u);
  EXPECT_EQ(std::to_string(printer->m_pageStarts.size()), PdfPages(file));
  EXPECT_EQ(length, printer->m_pageEnds.back());
  remove(file.c_str());
}

TEST_F(PrintTest, PreviewShowsTheFirstPageOfTheSource) {
  view->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
  pt::Pump();
  CFrameWnd* frame = view->GetPrintFrame();
  ASSERT_NE(nullptr, frame);
  EXPECT_TRUE(frame->IsWindowVisible());
  CPreviewView* preview = dynamic_cast<CPreviewView*>(frame->GetActiveView());
  ASSERT_NE(nullptr, preview);
  EXPECT_EQ(1u, preview->GetCurrentPage());
  ASSERT_NE(nullptr, pt::FindControl(frame->GetSafeHwnd(), AFX_IDW_PREVIEW_BAR));
  // Dark pixels on the white page: the text stands in its upper left part.
  preview->UpdateWindow();
  // The rectangle index counts from 0 while GetCurrentPage counts from 1, so both refer to the
  // first page shown.
  CRect page = preview->GetPageRect(0);
  ASSERT_FALSE(page.IsRectEmpty());
  int dark = 0;
  // The scan covers the top third and left half, starting 2 pixels in so that the page's edge
  // isn't counted as text.
  for (int y = page.top + 2; y < page.top + page.Height() / 3; ++y)
    for (int x = page.left + 2; x < page.left + page.Width() / 2; ++x) {
      COLORREF c = pt::WindowPixel(preview->GetSafeHwnd(), x, y);
      // The comparison adds 0 or 1: grey 128 counts, but pure red doesn't, as all three channels
      // must be below 160.
      dark += GetRValue(c) < 160 && GetGValue(c) < 160 && GetBValue(c) < 160;
    }
  EXPECT_GT(dark, 20) << "the page shows the source";
  CFormulaPrintView* printer = FormulaPrintViewOf(frame);
  ASSERT_NE(nullptr, printer);
  EXPECT_GE(printer->m_pageStarts.size(), 3u);
  preview->OnPreviewClose();
  pt::Pump();
  // Closing the preview must make the same print view active again, not a new one.
  EXPECT_EQ(printer, frame->GetActiveView());
}

}  // namespace

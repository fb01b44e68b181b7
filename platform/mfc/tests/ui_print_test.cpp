// Printing a view of N pages into PDF files (counted with pdfinfo), the
// print dialog's choices, the printer DC itself, and the preview.
#include <gtest/gtest.h>

#include "platform/base/tests/suite_paths.h"
#include "platform/base/tests/temp_folder.h"
#include "pdf_info.h"

#include <afxwin.h>
#include <afxpriv.h>
#include <afxres.h>
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "ui_steps.h"

using namespace platform::test;

namespace {

// Drives a frame window holding one CPagesView through the framework's print and preview commands
// and checks what comes out. The view's overrides for preparing, beginning, printing a page and
// ending each append a line to g_printLog, so a test can compare the exact order of calls, while
// pdfinfo counts the pages that reached the file. The print dialog is modal, so a test queues its
// Steps first and then sends the command, which returns once the dialog is closed and the job is
// over. The log outlives a test, so SetUp empties it. One test leaves the view aside and works on
// the printer DC directly.
std::vector<std::string> g_printLog;

std::string OutPath(const char* name) { return suitepaths::BinaryDir() + "/" + name; }

using pdftest::PdfInfo;

// A view of kPages pages, each with its number written large in a frame.
class CPagesView : public CView {
  DECLARE_DYNCREATE(CPagesView)
 public:
  // Document length handed to SetMaxPage. It has to be set before the print command is sent, as
  // OnPreparePrinting reads it then; SetUp puts it back to 3 after a test that changed it.
  static UINT s_pages;
  void OnDraw(CDC* pDC) override { pDC->TextOut(10, 10, "屏幕"); }
  // Sets the page limit and the printer settings before DoPreparePrinting, because that call shows
  // the dialog and builds the printer DC from them. Its FALSE on a cancelled dialog ends the job
  // here, with neither "begin" nor "end" in the log.
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override {
    g_printLog.push_back(pInfo->m_bPreview ? "prepare preview" : "prepare");
    pInfo->SetMaxPage(s_pages);
    // a coarse printer keeps the test quick: A4 at 72 dpi
    PRINTDLG& pd = pInfo->m_pPD->m_pd;
    pd.hDevMode = GlobalAlloc(GMEM_MOVEABLE, sizeof(DEVMODE));
    // The memory is movable, so it is filled through a locked pointer and unlocked before the
    // dialog gets the handle. The defaults go in first, since they would overwrite the resolution
    // set after them.
    DEVMODE* dm = (DEVMODE*)GlobalLock(pd.hDevMode);
    PlatformDefaultDevMode(dm);
    dm->dmPrintQuality = 72;
    GlobalUnlock(pd.hDevMode);
    return DoPreparePrinting(pInfo);
  }
  // The suffix records that the DC says it is printing. The preview test expects it as well, so a
  // preview must also present itself to the view as a print job.
  void OnBeginPrinting(CDC* pDC, CPrintInfo*) override {
    g_printLog.push_back(std::string("begin") + (pDC->IsPrinting() ? " printing" : ""));
  }
  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) override {
    CView::OnPrepareDC(pDC, pInfo);
    // pInfo is null when the view paints on the screen, so OnDraw keeps its pixel coordinates and
    // only printing and preview switch to metric units.
    if (pInfo) pDC->SetMapMode(MM_LOMETRIC);  // tenths of a millimetre, y up
  }
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override {
    g_printLog.push_back("print " + std::to_string(pInfo->m_nCurPage));
    CRect r = pInfo->m_rectDraw;  // logical: top > bottom in MM_LOMETRIC
    // The y amount is negative because y grows upwards. On A4, about 2100 by 2970 units, top goes
    // from 0 to -200 and bottom from -2970 to -2770, while left becomes 200 and right 1900. A
    // positive amount would push both edges off the paper.
    r.DeflateRect(200, -200);     // 2 cm margins
    CPen pen(PS_SOLID, 5, RGB(0, 0, 160));
    CPen* old = pDC->SelectObject(&pen);
    // With a hollow brush, Rectangle draws just the outline, here 5 units or half a millimetre
    // wide.
    pDC->SelectStockObject(NULL_BRUSH);
    pDC->Rectangle(&r);
    // The old pen goes back in before the local CPen is destroyed, because a GDI object should not
    // be deleted while a DC still has it selected. The font below follows the same rule.
    pDC->SelectObject(old);
    CFont font;
    // The size is in tenths of a point and is converted through pDC's mapping mode: 480 is 48
    // points, or 48/72 inch, about 169 units of 0.1 mm.
    font.CreatePointFont(480, "宋体", pDC);
    CFont* of = pDC->SelectObject(&font);
    CString s;
    s.Format("第 %u 页", pInfo->m_nCurPage);
    // Subtracting from top moves down the page, so the text starts 1 cm inside the frame's upper
    // left corner.
    pDC->TextOut(r.left + 100, r.top - 100, s);
    pDC->SelectObject(of);
  }
  void OnEndPrinting(CDC*, CPrintInfo*) override { g_printLog.push_back("end"); }

 protected:
  DECLARE_MESSAGE_MAP()
};
UINT CPagesView::s_pages = 3;
IMPLEMENT_DYNCREATE(CPagesView, CView)
BEGIN_MESSAGE_MAP(CPagesView, CView)
ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
END_MESSAGE_MAP()

class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_printLog.clear();
    CPagesView::s_pages = 3;
    // Answers message boxes with OK at once, so that a refusal by the dialog does not stop the
    // test. The texts can still be read from MessageBoxes().
    SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDOK; });
    CCreateContext ctx;
    // The frame creates its view from this runtime class while its own window is being created, so
    // the context must be filled in before Create.
    ctx.m_pNewViewClass = RUNTIME_CLASS(CPagesView);
    // A CFrameWnd deletes itself when its window is destroyed. It therefore lives on the heap, and
    // TearDown destroys the window instead of deleting the object.
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "报表", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 640, 480), nullptr,
                              nullptr, 0, &ctx));
    frame->InitialUpdateFrame(nullptr, TRUE);
    Pump();
    view = dynamic_cast<CPagesView*>(frame->GetActiveView());
    // When no view is active yet, the cast above gives null and the view is looked up by the ID of
    // the frame's first pane.
    if (!view) view = dynamic_cast<CPagesView*>(frame->GetDlgItem(AFX_IDW_PANE_FIRST));
    ASSERT_TRUE(view);
  }
  void TearDown() override {
    SetModalHandler(nullptr);
    SetMessageBoxHandler(nullptr);
    if (::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
    MSG m;
    // Takes out any WM_QUIT left behind by the closing frame, which would otherwise end the next
    // test's message loop early.
    while (PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    AfxDeleteTempMaps();
  }
  CFrameWnd* frame = nullptr;
  CPagesView* view = nullptr;
};

}  // namespace

TEST_F(PrintTest, PrintDialogChoicesGiveAPdfOfThePagesAsked) {
  // One run of the dialog and its expected result. For "a range", 2 to 3 of 3 pages logs "print 2"
  // and "print 3" and leaves a PDF of 2 pages.
  struct Case {
    const char* name;
    UINT from, to;  // 0: all pages
    bool cancel;
    const char* pages;  // as pdfinfo counts them ("" no file)
    std::vector<std::string> log;
  } cases[] = {
      {"all", 0, 0, false, "3", {"prepare", "begin printing", "print 1", "print 2", "print 3", "end"}},
      {"a range", 2, 3, false, "2", {"prepare", "begin printing", "print 2", "print 3", "end"}},
      {"cancelled", 0, 0, true, "", {"prepare"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_printLog.clear();
    std::string file = OutPath("printed.pdf");
    // The cases share one file name. Without this, the cancelled case would find the 2 pages of
    // the range case instead of no file.
    unlink(file.c_str());
    static std::string win;
    win = platform::WindowsPath(file);
    Steps({[&](HWND h) {
      EXPECT_EQ(Text(h), "打印");
      if (c.cancel) {
        Key(VK_ESCAPE);
        return;
      }
      Click(FindControl(h, IDC_PRINT_TOFILE));
      SetDlgItemText(h, IDC_PRINT_FILE, win.c_str());
      if (c.from) {
        Click(FindControl(h, IDC_PRINT_PAGES));
        SetDlgItemInt(h, IDC_PRINT_FROM, c.from, FALSE);
        SetDlgItemInt(h, IDC_PRINT_TO, c.to, FALSE);
      }
      Click(FindControl(h, IDOK));
    }});
    frame->SendMessage(WM_COMMAND, ID_FILE_PRINT);
    EXPECT_EQ(g_printLog, c.log);
    EXPECT_EQ(PdfInfo(file, "Pages:"), c.pages);
    if (*c.pages) {
      // The first 13 characters are exactly "595 x 842 pts"; a paper name that pdfinfo may add
      // after them is cut off.
      EXPECT_EQ(PdfInfo(file, "Page size:").substr(0, 13), "595 x 842 pts");  // A4 at 72 dpi
    }
  }
}

// The view has 3 pages, so the range 2 to 9 brings up one message box and leaves the dialog open.
// Correcting the end to 2 lets the same dialog finish with the single page 2.
TEST_F(PrintTest, PageRangeOutsideTheDocumentIsRefused) {
  std::string file = OutPath("refused.pdf");
  static std::string win;
  win = platform::WindowsPath(file);
  ClearMessageBoxes();
  Steps({[&](HWND h) {
    Click(FindControl(h, IDC_PRINT_TOFILE));
    SetDlgItemText(h, IDC_PRINT_FILE, win.c_str());
    Click(FindControl(h, IDC_PRINT_PAGES));
    SetDlgItemInt(h, IDC_PRINT_FROM, 2, FALSE);
    SetDlgItemInt(h, IDC_PRINT_TO, 9, FALSE);
    Click(FindControl(h, IDOK));
    EXPECT_TRUE(IsWindow(h));  // still asking
    SetDlgItemInt(h, IDC_PRINT_TO, 2, FALSE);
    Click(FindControl(h, IDOK));
  }});
  frame->SendMessage(WM_COMMAND, ID_FILE_PRINT);
  ASSERT_EQ(MessageBoxes().size(), 1u);
  EXPECT_EQ(MessageBoxes()[0].text, "页码超出范围。\n请键入一个介于 1 和 3 之间的数字。");
  EXPECT_EQ(PdfInfo(file, "Pages:"), "1");
}

TEST_F(PrintTest, PrinterDcMeasuresThePaperAndCountsPages) {
  // Expected sizes are paper size times resolution, rounded to the nearest pixel: A4 at 150 dpi is
  // 210 / 25.4 * 150 = 1240 wide, and Letter at 50 dpi is 8.5 * 50 = 425. Landscape swaps width
  // and height, so mmW becomes 297.
  struct Case {
    short orientation, paper, dpi;
    int horz, vert, mmW;
  } cases[] = {
      {DMORIENT_PORTRAIT, DMPAPER_A4, 150, 1240, 1754, 210},
      {DMORIENT_LANDSCAPE, DMPAPER_A4, 72, 842, 595, 297},
      {DMORIENT_PORTRAIT, DMPAPER_LETTER, 50, 425, 550, 216},
  };
  for (const Case& c : cases) {
    DEVMODE dm;
    PlatformDefaultDevMode(&dm);
    dm.dmOrientation = c.orientation;
    dm.dmPaperSize = c.paper;
    dm.dmPrintQuality = c.dpi;
    std::string file = OutPath("dc.pdf");
    HDC dc = CreateDC("PDF", "PDF", platform::WindowsPath(file).c_str(), &dm);
    ASSERT_TRUE(dc);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.horz);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), c.vert);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), c.dpi);
    EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), c.mmW);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(StartPage(dc), SP_ERROR);  // no document yet
    // The output name is null here, so the job goes to the file named when the DC was created.
    DOCINFO di{sizeof di, "测试", nullptr, nullptr, 0};
    EXPECT_GT(StartDoc(dc, &di), 0);
    for (int i = 0; i < 2; i++) {
      EXPECT_GT(StartPage(dc), 0);
      Rectangle(dc, 10, 10, 200, 200);
      EXPECT_GT(EndPage(dc), 0);
    }
    // Counted while the document is still open; pdfinfo counts again from the finished file, after
    // EndDoc and DeleteDC.
    EXPECT_EQ(PlatformPrinterPageCount(dc), 2);
    EXPECT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(PdfInfo(file, "Pages:"), "2");
  }
  EXPECT_EQ(CreateDC("WINSPOOL", "no such printer", nullptr, nullptr), nullptr);

  // a point size on a printer in tenths of a millimetre: one inch is 254 units
  CDC dc;
  ASSERT_TRUE(dc.CreateDC("PDF", "PDF", nullptr, nullptr));
  // Has to come before CreatePointFont, which converts the point size through the DC's current
  // mapping mode.
  dc.SetMapMode(MM_LOMETRIC);
  CFont inch;
  ASSERT_TRUE(inch.CreatePointFont(720, "宋体", &dc));
  LOGFONT lf;
  inch.GetLogFont(&lf);
  // 720 tenths of a point are 72 points, one inch. The minus sign marks a character height, not a
  // cell height.
  EXPECT_EQ(lf.lfHeight, -254);
}

TEST_F(PrintTest, PreviewShowsThePagesInTheFrameAndGivesTheViewBack) {
  frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
  Pump();
  CPreviewView* pv = dynamic_cast<CPreviewView*>(frame->GetActiveView());
  ASSERT_TRUE(pv);
  EXPECT_FALSE(view->IsWindowVisible());
  HWND bar = FindControl(frame->m_hWnd, AFX_IDW_PREVIEW_BAR);
  ASSERT_TRUE(bar);
  // Only page 1 has been drawn so far, although the document has 3: the preview calls OnPrint for
  // the pages it shows.
  EXPECT_EQ(g_printLog, (std::vector<std::string>{"prepare preview", "begin printing", "print 1"}));
  EXPECT_FALSE(IsWindowEnabled(FindControl(bar, AFX_ID_PREVIEW_PREV)));
  EXPECT_TRUE(IsWindowEnabled(FindControl(bar, AFX_ID_PREVIEW_NEXT)));
  // the bar tells the pages shown with the page description's lines
  char told[64] = {};
  ::GetWindowText(FindControl(bar, AFX_ID_PREVIEW_PAGEDESC), told, sizeof told);
  EXPECT_STREQ(told, "第 1 页");
  Click(FindControl(bar, AFX_ID_PREVIEW_NEXT));
  EXPECT_EQ(pv->GetPageDescription(), CString("第 2 页"));
  Click(FindControl(bar, AFX_ID_PREVIEW_NUMPAGE));  // pages 2 and 3 side by side
  Pump();
  EXPECT_EQ(pv->GetCurrentPage(), 2u);
  EXPECT_FALSE(IsWindowEnabled(FindControl(bar, AFX_ID_PREVIEW_NEXT)));  // 3 is the last
  ::GetWindowText(FindControl(bar, AFX_ID_PREVIEW_PAGEDESC), told, sizeof told);
  EXPECT_STREQ(told, "第 2-3 页");
  Click(FindControl(bar, AFX_ID_PREVIEW_NEXT));
  EXPECT_EQ(pv->GetPageDescription(), CString("第 2-3 页")) << "no page after the last";
  // the page area is white inside a black outline, on the grey background
  CRect page = pv->GetPageRect(1);
  // The inside point lies 3 pixels below the page's top edge, within the margin that OnPrint
  // leaves blank, so neither frame nor text can colour it.
  CPoint inside(page.left + page.Width() / 2, page.top + 3), outside(page.left - 5, page.top + 5);
  pv->ClientToScreen(&inside);
  pv->ClientToScreen(&outside);
  frame->ScreenToClient(&inside);
  frame->ScreenToClient(&outside);
  CRect wr, cr;
  frame->GetWindowRect(&wr);
  CPoint origin(0, 0);
  frame->ClientToScreen(&origin);
  // The points are now in the frame's client coordinates, while WindowPixel counts from the
  // window's corner. dx and dy add the border and caption in between.
  int dx = origin.x - wr.left, dy = origin.y - wr.top;
  EXPECT_EQ(WindowPixel(frame->m_hWnd, inside.x + dx, inside.y + dy), RGB(255, 255, 255));
  EXPECT_EQ(WindowPixel(frame->m_hWnd, outside.x + dx, outside.y + dy), GetSysColor(COLOR_APPWORKSPACE));
  std::string png = OutPath("preview.png");
  EXPECT_TRUE(SaveWindowPNG(frame->m_hWnd, png.c_str()));
  Click(FindControl(bar, AFX_ID_PREVIEW_ZOOMIN));
  EXPECT_EQ(pv->GetZoomState(), (int)CPreviewView::ZOOM_MIDDLE);
  EXPECT_TRUE(IsWindowEnabled(FindControl(bar, AFX_ID_PREVIEW_ZOOMOUT)));
  // Drops the "print" lines of the paging and zooming above, so that the check after closing sees
  // what closing alone logs.
  g_printLog.clear();
  Click(FindControl(bar, AFX_ID_PREVIEW_CLOSE));
  Pump();
  EXPECT_EQ(g_printLog, (std::vector<std::string>{"end"}));
  EXPECT_EQ(frame->GetActiveView(), view);
  EXPECT_TRUE(view->IsWindowVisible());
  // The view needs the first pane's ID again, since the frame's layout finds the window that fills
  // its client area by it.
  EXPECT_EQ(view->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
  EXPECT_EQ(FindControl(frame->m_hWnd, AFX_IDW_PREVIEW_BAR), nullptr);

  // closing the frame during a preview closes only the preview
  frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
  ASSERT_TRUE(dynamic_cast<CPreviewView*>(frame->GetActiveView()));
  frame->SendMessage(WM_CLOSE);
  Pump();
  ASSERT_TRUE(IsWindow(frame->m_hWnd));
  EXPECT_EQ(frame->GetActiveView(), view);
  // The frame hands WM_CLOSE to this hook while a preview is up. It must be null again afterwards,
  // or the next close would not reach the frame itself.
  EXPECT_EQ(frame->m_lpfnCloseProc, nullptr);
}

namespace {
// Names come in readdir's order, which is not sorted. A folder that cannot be opened gives the
// same empty list as an empty one.
std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}
}  // namespace

// Printing without choosing a file: the print dialog hands back the DC and
// the pages land in the user's documents folder, named in a message.
TEST_F(PrintTest, APrintToThePrinterEndsInTheUsersFolderAndSaysWhere) {
  suitepaths::TempFolder docs("printouts");
  const char* old = getenv("XDG_DOCUMENTS_DIR");
  // Copied because setenv may invalidate the pointer from getenv; after that, old only tells
  // whether the variable was set at all.
  const std::string kept = old ? old : "";
  setenv("XDG_DOCUMENTS_DIR", docs.path().c_str(), 1);
  ClearMessageBoxes();
  // the dialog itself: a print dialog returns the printer's DC, a setup
  // dialog none
  for (BOOL setup : {FALSE, TRUE}) {
    SCOPED_TRACE(setup ? "setup" : "print");
    CPrintDialog dlg(setup);
    Steps({[&](HWND h) { Click(FindControl(h, IDOK)); }});
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetPrinterDC() != nullptr, !setup);
    // The caller owns the DC that the dialog returns, so it is deleted here.
    if (dlg.GetPrinterDC()) ::DeleteDC(dlg.GetPrinterDC());
  }
  // Creating a printer DC writes nothing by itself; these dialogs never started a document.
  EXPECT_EQ(FolderEntries(docs.path()), std::vector<std::string>{});  // no job, no file
  // the view's print command
  CPagesView::s_pages = 2;
  Steps({[&](HWND h) { Click(FindControl(h, IDOK)); }});
  frame->SendMessage(WM_COMMAND, ID_FILE_PRINT);
  EXPECT_EQ(g_printLog, (std::vector<std::string>{"prepare", "begin printing", "print 1", "print 2", "end"}));
  const std::vector<std::string> files = FolderEntries(docs.path());
  // Stops the test unless there is exactly one file, as the lines below index files[0].
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].substr(0, 6), "print-");
  EXPECT_EQ(files[0].substr(files[0].size() - 4), ".pdf");
  const std::string file = docs.path() + "/" + files[0];
  EXPECT_EQ(PdfInfo(file, "Pages:"), "2");
  ASSERT_EQ(MessageBoxes().size(), 1u);
  EXPECT_NE(MessageBoxes()[0].text.find(file), std::string::npos) << MessageBoxes()[0].text;
  // a second job gets a file of its own, even within the same second
  Steps({[&](HWND h) { Click(FindControl(h, IDOK)); }});
  frame->SendMessage(WM_COMMAND, ID_FILE_PRINT);
  EXPECT_EQ(FolderEntries(docs.path()).size(), 2u);
  EXPECT_EQ(MessageBoxes().size(), 2u);
  if (old) setenv("XDG_DOCUMENTS_DIR", kept.c_str(), 1);
  else unsetenv("XDG_DOCUMENTS_DIR");
}

// Printing of a grid: the page metrics of a print job and its page count,
// the page header with the title and the footer with the page number and
// the time of printing.
#include <afxext.h>

#include <ctime>

#include "quotation/controls/dialogs/Bars.h"
#include "quotation/grid/QVGridCtrl.h"

namespace {
constexpr char kMeasureText[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXYZ";
// Both the length measured and the divisor for the average character width, so the two must stay
// equal.
constexpr int kMeasureLength = 52;
// Added to the width of the visible cells; OnPrint uses four of these characters as the left
// margin.
constexpr int kPageMarginChars = 8;
// Three lines above the column headings and three below the rows. The footer takes the last two,
// which leaves one line free between rows and footer.
constexpr int kBodyReserveLines = 6;
constexpr char kDefaultTitle[] = "报价表";
}  // namespace

// One instance serves every grid: OnBeginPrinting fills it, then OnPrint and PrintFooter read it,
// so a job's pages must be drawn before another job is measured.
GridPrintMetrics& GetGridPrintMetrics() {
  static GridPrintMetrics metrics;
  return metrics;
}

void DrawPageFooterText(CDC* dc, CRect rect, int lineHeight, UINT page, UINT pages) {
  CFont font;
  font.CreateFont(0, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "宋体");
  CFont* old = dc->SelectObject(&font);
  dc->SetBkMode(TRANSPARENT);
  // Moves the text half a line down, away from the rule PrintFooter draws along the top edge.
  rect.OffsetRect(0, lineHeight / 2);
  CString text;
  text.Format("第 %d 页,共 %d 页", static_cast<int>(page), static_cast<int>(pages));
  dc->DrawText(text, &rect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
  // Read anew for each page, so the stamps within one job can differ by seconds.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  CString stamp;
  stamp.Format("%04i/%02i/%02i-%02i:%02i:%02i", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
               local.tm_min, local.tm_sec);
  dc->DrawText(stamp, &rect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
  // The local font must be out of the device context before its destructor deletes it.
  dc->SelectObject(old);
}

CString CQVGridCtrl::GetTitle() { return kDefaultTitle; }

void CQVGridCtrl::Print() {
  // PD_RETURNDC makes the dialog create the printer context fetched below. Page ranges and
  // selections are disabled because PrintPages prints from the first page to the last.
  CPrintDialog dialog(
      FALSE, PD_RETURNDC | PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_NOSELECTION,
      this);
  if (dialog.DoModal() != IDOK) return;
  HDC printer = dialog.GetPrinterDC();
  if (!printer) {
    AfxMessageBox("装入打印机失败！");
    return;
  }
  CDC dc;
  // The context belongs to this method. It is detached again before DeleteDC, so the CDC
  // destructor does not delete it a second time.
  dc.Attach(printer);
  PrintPages(&dc);
  ::DeleteDC(dc.Detach());
}

// Returns the number of finished pages, or 0 if any step failed, even when some pages had already
// been sent.
int CQVGridCtrl::PrintPages(CDC* dc) {
  if (!dc || !dc->GetSafeHdc()) return 0;
  dc->m_bPrinting = TRUE;
  const CString name = AfxGetAppName() ? AfxGetAppName() : "";
  bool ok = dc->StartDoc(name) > 0;
  CPrintInfo info;
  info.m_rectDraw.SetRect(0, 0, dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES));
  // Must run before the loop, because it sets the last page the loop goes to.
  OnBeginPrinting(dc, &info);
  int printed = 0;
  for (UINT page = info.GetMinPage(); ok && page <= info.GetMaxPage(); ++page) {
    ok = dc->StartPage() > 0;
    if (!ok) break;
    info.m_nCurPage = page;
    OnPrint(dc, &info);
    ok = dc->EndPage() > 0;
    if (ok) ++printed;
  }
  // Runs after a failure too, so each OnBeginPrinting call has its counterpart.
  OnEndPrinting(dc, &info);
  // A document is closed only if every page succeeded; otherwise the job is abandoned.
  if (ok) ok = dc->EndDoc() > 0;
  else dc->AbortDoc();
  return ok ? printed : 0;
}

// Fixed columns then the visible columns of one row, laid out from x 0;
// returns the right edge. Fixed columns past `limit` (when not 0) end them.
void CQVGridCtrl::PrintRowCells(CDC* dc, int row, int top, int limit, bool heading, const CellRange& range) {
  const DWORD lines = m_dwGridStyle;
  const bool horizontal = (lines & (GridStyle::LinesHorz | GridStyle::LinesBoth)) != 0;
  const bool vertical = (lines & (GridStyle::LinesVert | GridStyle::LinesBoth)) != 0;
  const int bottom = top + GetRowHeight(row) - 1;
  int left = 0;
  auto paint = [&](int col, bool fixed) {
    // Edges are inclusive: a first column 50 wide covers 0 to 49 and the next one starts at 50.
    const CRect rect(left, top, left + GetColumnWidth(col) - 1, bottom);
    // In heading rows the scrolling columns are drawn as fixed cells too.
    if (fixed || heading) DrawFixedCell(dc, row, col, rect, 0, 0, nullptr, nullptr, nullptr, nullptr);
    else DrawCell(dc, row, col, rect, nullptr, 1, 0, nullptr, nullptr, nullptr, nullptr);
    if (horizontal) {
      // LineTo leaves out its end point, so later columns start one unit to the left to close the
      // gap at the previous cell's edge.
      dc->MoveTo(col == 0 ? rect.left : rect.left - 1, rect.bottom);
      dc->LineTo(rect.right, rect.bottom);
      // Other rows use the bottom line of the row above as their top edge, so only row 0 needs its
      // own.
      if (row == 0) {
        dc->MoveTo(rect.left, rect.top);
        dc->LineTo(rect.right, rect.top);
      }
    }
    if (vertical) {
      // Starts one unit higher to fill the point the row above left undrawn.
      dc->MoveTo(rect.right, rect.top > 0 ? rect.top - 1 : rect.top);
      dc->LineTo(rect.right, rect.bottom);
      if (col == 0) {
        dc->MoveTo(rect.left, rect.top);
        dc->LineTo(rect.left, rect.bottom);
      }
    }
    left = rect.right + 1;
  };
  for (int col = 0; col < m_nFixedColCount; ++col) {
    // A fixed column needs room for four characters: with a width of 8 and a limit of 300, one
    // starting at 270 is left out because 302 is past the limit.
    if (limit && left + GetGridPrintMetrics().charWidth * 4 > limit) break;
    paint(col, true);
  }
  // The last visible column is printed too: the page width counts it.
  for (int col = std::max(range.minCol, m_nFixedColCount); col <= range.maxCol && col < m_nColCount; ++col)
    paint(col, false);
}

// Draws from y 0 and relies on OnPrint having moved the window origin to the heading area.
void CQVGridCtrl::PrintColumnHeadings(CDC* dc, CPrintInfo* info) {
  if (!dc || !info) return;
  CellRange range;
  GetVisibleRange(&range);
  int top = 0;
  for (int row = 0; row < m_nFixedRowCount; ++row) {
    PrintRowCells(dc, row, top, 0, true, range);
    top += GetRowHeight(row);
  }
}

// Draws one page in grid units that the mapping mode scales to the paper. The window origin moves
// for each band, so header, headings, rows and footer all count from 0.
void CQVGridCtrl::OnPrint(CDC* dc, CPrintInfo* info) {
  if (!dc || !info) return;
  const GridPrintMetrics& metrics = GetGridPrintMetrics();
  CellRange range;
  CRect visible;
  GetVisibleRange(&range, &visible);
  if (visible.Width() > info->m_rectDraw.Width()) visible.right = visible.left + info->m_rectDraw.Width();
  m_bPrinting = TRUE;
  // Set first, because Windows ignores the two extents below in the fixed-scale mapping modes.
  dc->SetMapMode(MM_ANISOTROPIC);
  dc->SetWindowExt(metrics.pageWidth, metrics.pageHeight);
  dc->SetViewportExt(metrics.deviceWidth, metrics.deviceHeight);
  const int leftMargin = GetPrintOffset()[0] + 4 * metrics.charWidth;
  const int topOffset = GetPrintOffset()[1];
  // A negative origin shifts output to the right, so x 0 lands at the left margin.
  dc->SetWindowOrg(-leftMargin, 0);
  info->m_rectDraw.SetRect(0, topOffset, metrics.pageWidth - 4 * metrics.charWidth, topOffset + 2 * metrics.lineHeight);
  PrintHeader(dc, info);
  dc->SetWindowOrg(-leftMargin, -3 * metrics.lineHeight);
  info->m_rectDraw.bottom = GetFixedRowHeight();
  PrintColumnHeadings(dc, info);
  dc->SetWindowOrg(-leftMargin, -3 * metrics.lineHeight - GetFixedRowHeight());

  // The page's first row by the rule of the page count.
  const int current = static_cast<int>(info->m_nCurPage);
  int first = m_nFixedRowCount;
  int page = 1;
  int running = 0;
  for (; first < m_nRowCount; ++first) {
    running += GetRowHeight(first);
    // The row that overflows opens the next page and its height starts the new sum. With a body of
    // 100 and rows of 30, the fourth data row brings 120 and begins page 2.
    if (running > metrics.bodyHeight) {
      ++page;
      running = GetRowHeight(first);
    }
    if (page == current) break;
  }
  int top = 0;
  running = 0;
  for (int row = first; row < m_nRowCount; ++row) {
    running += GetRowHeight(row);
    // A row taller than the whole body is still printed when it comes first; otherwise its page
    // would stay empty.
    if (running > metrics.bodyHeight && row != first) break;
    PrintRowCells(dc, row, top, visible.right, false, range);
    top += GetRowHeight(row);
  }

  info->m_rectDraw.SetRect(0, 0, metrics.pageWidth - 4 * metrics.charWidth, 2 * metrics.lineHeight);
  // Puts y 0 two lines above the bottom of the page for the footer.
  dc->SetWindowOrg(-leftMargin, 2 * metrics.lineHeight - metrics.pageHeight);
  PrintFooter(dc, info);
  dc->SetWindowOrg(0, 0);
  m_bPrinting = FALSE;
}
CString CQVGridCtrl::GetSubTitle() { return ""; }

// Rows are never split between pages. This rule and the search in OnPrint must change together, or
// pages would repeat or skip rows.
int CQVGridCtrl::CountPrintPages(int bodyHeight) {
  int pages = 1;
  int running = 0;
  for (int row = m_nFixedRowCount; row < m_nRowCount; ++row) {
    running += GetRowHeight(row);
    if (running > bodyHeight) {
      ++pages;
      running = GetRowHeight(row);
    }
  }
  return pages;
}

void CQVGridCtrl::OnBeginPrinting(CDC* dc, CPrintInfo* info) {
  if (!dc || !info || m_nRowCount <= m_nFixedRowCount) return;
  CDC* screen = GetGridDC();
  if (!screen) return;
  GridPrintMetrics& metrics = GetGridPrintMetrics();
  const CSize extent = dc->GetTextExtent(kMeasureText, kMeasureLength);
  metrics.charWidth = extent.cx / kMeasureLength;
  metrics.lineHeight = extent.cy;
  metrics.deviceWidth = dc->GetDeviceCaps(HORZRES);
  metrics.deviceHeight = dc->GetDeviceCaps(VERTRES);
  CRect visible;
  CellRange range;
  GetVisibleRange(&range, &visible);
  // The page is as wide as the visible cells plus margins, so the print scales with what the
  // screen shows.
  metrics.pageWidth = visible.Width() + kPageMarginChars * metrics.charWidth;
  // Gives the page the proportions of the paper, rounded to the nearest unit: a width of 1000 on a
  // device of 2400 by 3300 gives 1375. The product is taken in 64 bits so that it cannot overflow
  // an int.
  metrics.pageHeight = metrics.deviceWidth > 0
                           ? static_cast<int>((static_cast<long long>(metrics.pageWidth) * metrics.deviceHeight +
                                               metrics.deviceWidth / 2) /
                                              metrics.deviceWidth)
                           : 0;
  metrics.bodyHeight = metrics.pageHeight - GetFixedRowHeight() - kBodyReserveLines * metrics.lineHeight;
  info->SetMaxPage(static_cast<UINT>(CountPrintPages(metrics.bodyHeight)));
  info->m_nCurPage = 1;
  ReleaseDC(screen);
}

void CQVGridCtrl::PrintHeader(CDC* dc, CPrintInfo* info) {
  if (!dc || !info) return;
  CRect rect(info->m_rectDraw);
  dc->SetBkMode(TRANSPARENT);
  // A title set for printing goes before the grid's default one.
  const CString title = PrintTitle().IsEmpty() ? GetTitle() : PrintTitle();
  dc->DrawText(title, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  LOGFONT logFont{};
  CFont* current = dc->GetCurrentFont();
  // The subtitle uses a bold copy of the current font, or that font unchanged when its description
  // cannot be read.
  if (current && current->GetLogFont(&logFont)) {
    logFont.lfWeight = FW_BOLD;
    CFont bold;
    bold.CreateFontIndirect(&logFont);
    CFont* old = dc->SelectObject(&bold);
    dc->DrawText(GetSubTitle(), &rect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // Takes the bold font out of the context before it is destroyed at the end of this block.
    dc->SelectObject(old);
  } else {
    dc->DrawText(GetSubTitle(), &rect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  CPen black(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* oldPen = dc->SelectObject(&black);
  dc->MoveTo(rect.left, rect.bottom);
  dc->LineTo(rect.right, rect.bottom);
  dc->SelectObject(oldPen);
}

void CQVGridCtrl::PrintFooter(CDC* dc, CPrintInfo* info) {
  if (!dc || !info) return;
  CRect rect(info->m_rectDraw);
  dc->MoveTo(rect.left, rect.top);
  dc->LineTo(rect.right, rect.top);
  DrawPageFooterText(dc, rect, GetGridPrintMetrics().lineHeight, info->m_nCurPage, info->GetMaxPage());
}

// Printing of a grid: the page metrics of a print job and its page count,
// the page header with the title and the footer with the page number and
// the time of printing.
#include <afxext.h>

#include <ctime>

#include "quotation/controls/dialogs/Bars.h"
#include "quotation/grid/QVGridCtrl.h"

namespace {
constexpr char kMeasureText[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXYZ";
constexpr int kMeasureLength = 52;
constexpr int kPageMarginChars = 8;
constexpr int kBodyReserveLines = 6;
constexpr char kDefaultTitle[] = "报价表";
}  // namespace

GridPrintMetrics& GetGridPrintMetrics() {
  static GridPrintMetrics metrics;
  return metrics;
}

CString CQVGridCtrl::GetTitle() { return kDefaultTitle; }
CString CQVGridCtrl::GetSubTitle() { return ""; }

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
  metrics.pageWidth = visible.Width() + kPageMarginChars * metrics.charWidth;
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
  const CString title = PrintTitle().IsEmpty() ? GetTitle() : PrintTitle();
  dc->DrawText(title, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  LOGFONT logFont{};
  CFont* current = dc->GetCurrentFont();
  if (current && current->GetLogFont(&logFont)) {
    logFont.lfWeight = FW_BOLD;
    CFont bold;
    bold.CreateFontIndirect(&logFont);
    CFont* old = dc->SelectObject(&bold);
    dc->DrawText(GetSubTitle(), &rect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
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
  CFont font;
  font.CreateFont(0, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "宋体");
  CFont* old = dc->SelectObject(&font);
  dc->SetBkMode(TRANSPARENT);
  rect.OffsetRect(0, GetGridPrintMetrics().lineHeight / 2);
  CString page;
  page.Format("第 %d 页,共 %d 页", static_cast<int>(info->m_nCurPage), static_cast<int>(info->GetMaxPage()));
  dc->DrawText(page, &rect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  CString stamp;
  stamp.Format("%04i/%02i/%02i-%02i:%02i:%02i", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
               local.tm_min, local.tm_sec);
  dc->DrawText(stamp, &rect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
  dc->SelectObject(old);
}

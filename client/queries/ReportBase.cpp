/*
 * Draws one report page around a body that a derived class supplies: Draw selects the font, calls
 * DrawBody and then DrawFooter. The section helpers serve that body and share a running y, passed
 * by reference, which they advance past what they drew. Layout constants such as row height and
 * margin pass through ScaleX or ScaleY on the way to the device.
 */
#include "client/queries/ReportBase.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr int kBodyPoints = 10;
}

// CreatePointFont counts in tenths of a point, hence the factor of 10.
void CreateReportFont(CFont& font, int points, CDC* dc) { font.CreatePointFont(points * 10, "宋体", dc); }

CReportBase::CReportBase() = default;

void CReportBase::SetPageSize(int width, int height) {
  m_pageWidth = std::max(width, m_minPageWidth);
  m_pageHeight = std::max(height, m_minPageHeight);
}

void CReportBase::Draw(CDC* dc, CPrintInfo* info) {
  CFont font;
  CreateReportFont(font, kBodyPoints, dc);
  CFont* previous = dc->SelectObject(&font);
  // The footer follows the mode the page was begun in: a print from the
  // preview that hands the report back to the preview on its last page
  // prints that page without a footer too.
  const int mode = m_printMode;
  DrawBody(dc, info);
  const int after = m_printMode;
  m_printMode = mode;
  DrawFooter(dc, info);
  m_printMode = after;
  // The old font goes back first, since a GDI object must not be deleted while it is selected into
  // a device context.
  dc->SelectObject(previous);
  font.DeleteObject();
}

void CReportBase::DrawFooter(CDC* dc, CPrintInfo* info) {
  if (m_printMode != kPrintPreview) return;
  CFont font;
  CreateReportFont(font, kBodyPoints, dc);
  CFont* previous = dc->SelectObject(&font);
  char text[64];
  snprintf(text, sizeof text, "第%d页   共%d页", info ? static_cast<int>(info->m_nCurPage) : 1, m_pageCount);
  const CSize size = dc->GetTextExtent(text);
  dc->TextOut((m_pageWidth - size.cx) / 2, m_pageHeight - 2 * size.cy, text);
  dc->SelectObject(previous);
  font.DeleteObject();
}

void CReportBase::DrawSectionCaption(int& y, CDC* dc, const CString& caption, const CString& unit) {
  dc->SetTextAlign(TA_LEFT);
  dc->TextOut(ScaleX(m_sideMargin + m_captionIndent), y, caption);
  dc->SetTextAlign(TA_RIGHT);
  dc->TextOut(m_pageWidth - ScaleX(m_sideMargin + m_captionIndent), y, unit);
  dc->SetTextAlign(TA_LEFT);
  y += ScaleY(m_rowHeight);
}

void CReportBase::DrawGridSection(int& y, CReportGrid& grid, CDC* dc, int bandRows) {
  const CRect rect(ScaleX(m_sideMargin), y, m_pageWidth - ScaleX(m_sideMargin), y + bandRows * ScaleY(m_rowHeight));
  grid.SetRect(rect);
  grid.SetMargin(ScaleX(5));
  grid.Draw(dc);
  y += rect.Height() + ScaleY(m_sectionGap);
}

void CReportBase::PlaceTable(int y, CReportTable& table) {
  // Must come before SetRect, which multiplies the column weights by this scale.
  table.m_scaleX = m_scaleX;
  table.SetHeaderHeight(ScaleY(m_headerHeight));
  // Sized for the whole table even when a part is drawn, because the table divides this height by
  // its row count: 10 rows of 20 and a header of 23 give 223, and so 20 per row again.
  table.SetRect(CRect(ScaleX(m_sideMargin), y, m_pageWidth - ScaleX(m_sideMargin),
                      y + table.Rows() * ScaleY(m_rowHeight) + ScaleY(m_headerHeight)));
}

void CReportBase::DrawTableSection(int& y, CReportTable& table, CDC* dc, int rows) {
  DrawTablePart(y, table, dc, 0, rows);
}

void CReportBase::DrawTablePart(int& y, CReportTable& table, CDC* dc, int first, int count) {
  PlaceTable(y, table);
  // y follows the bottom returned, not the placed rectangle, since rows with wrapped text grow
  // taller.
  y = table.DrawRows(dc, y, first, count) + ScaleY(m_sectionGap);
}

#pragma once
// What every printed report shares: the page geometry, the layout constants
// in screen pixels and the scale factors that carry them onto a printer
// page, the output mode (0 screen, 1 print and preview, 2 a print started
// from the preview), the page count, and the helpers that draw a caption row,
// a grid section and a table section. The statement (CRYJDReport) and the
// take-delivery form (CTakeGoodsReport) derive from it; CReportMgr hands
// them to their hosts. Reports report no errors: missing data draws empty.
#include <afxwin.h>

#include <mfc/ui/print.h>

#include <string>

#include "client/messages/MsgQuery.h"
#include "client/queries/ReportLayout.h"

// Report types.
constexpr int kReportDaily = 0, kReportMonthly = 1, kReportTakeGoods = 2;
// Output modes.
constexpr int kPrintScreen = 0, kPrintPreview = 1, kPrintFromPreview = 2;

class CReportBase {
 public:
  CReportBase();
  virtual ~CReportBase() = default;
  CReportBase(const CReportBase&) = delete;
  CReportBase& operator=(const CReportBase&) = delete;

  // The form's data (the take-delivery answer) and the statement's.
  virtual void SetData(const RspAlmList&) {}
  virtual void SetReportData(const RspQueryReportData&) {}
  // The statement's workbook; true when written, else false with a text
  // for the user (empty: nothing to say).
  virtual bool ExportToExcel(std::string& error) {
    error.clear();
    return true;
  }
  // Sets the page count (and the print info's last page) from the content
  // height; the height returned is the scroll height of the screen view.
  virtual void PreparePages(CPrintInfo*, int&) {}
  virtual void DrawBody(CDC*, CPrintInfo*) {}
  virtual void DrawFooter(CDC* dc, CPrintInfo* info);

  // Draws one page in the report's 10-point face.
  void Draw(CDC* dc, CPrintInfo* info);

  void SetPageSize(int width, int height);
  void SetScaleX(double scale) { m_scaleX = scale; }
  void SetScaleY(double scale) { m_scaleY = scale; }
  void SetPrintMode(int mode) { m_printMode = mode; }
  void SetReportType(int type) { m_reportType = type; }
  void SetTitle(const CString& title) { m_title = title; }
  void SetPageCount(short count) { m_pageCount = count; }

  int GetReportType() const { return m_reportType; }
  int GetPrintMode() const { return m_printMode; }
  short GetPageCount() const { return m_pageCount; }
  short GetPrintMarker() const { return m_printMarker; }
  int GetPage1Bottom() const { return m_page1Bottom; }
  int GetContentHeight() const { return m_contentHeight; }
  int GetPageWidth() const { return m_pageWidth; }
  int GetPageHeight() const { return m_pageHeight; }
  double GetScaleX() const { return m_scaleX; }
  double GetScaleY() const { return m_scaleY; }
  const CString& GetTitle() const { return m_title; }
  CPrintInfo* GetPrintInfo() { return &m_printInfo; }

  int ScaleX(int value) const { return static_cast<int>(value * m_scaleX); }
  int ScaleY(int value) const { return static_cast<int>(value * m_scaleY); }

 protected:
  void DrawSectionCaption(int& y, CDC* dc, const CString& caption, const CString& unit);
  void DrawGridSection(int& y, CReportGrid& grid, CDC* dc, int bandRows);
  void DrawTableSection(int& y, CReportTable& table, CDC* dc, int rows);
  // A table's rows [first, first + count) under the current y, its header
  // above them; as DrawTableSection for all rows.
  void DrawTablePart(int& y, CReportTable& table, CDC* dc, int first, int count);
  void PlaceTable(int y, CReportTable& table);

  int m_reportType = 0;
  CString m_title;
  CPrintInfo m_printInfo;
  int m_minPageWidth = 900;
  int m_minPageHeight = 600;
  short m_pageCount = 1;
  short m_printMarker = 1;
  int m_page1Bottom = 0;
  int m_printMode = 0;
  int m_rowHeight = 20;
  int m_headerHeight = 23;
  int m_sideMargin = 20;
  int m_sectionGap = 8;
  int m_titleHeight = 35;
  int m_customerRows = 2;
  int m_fundRows = 6;
  int m_fundDetailRows = 8;
  int m_storageColumns = 11;
  int m_deferColumns = 10;
  int m_profitColumns = 3;
  int m_matchColumns = 8;
  int m_fundFlowColumns = 6;
  int m_captionIndent = 5;
  int m_pageHeight = 2339;
  int m_pageWidth = 1654;
  double m_scaleX = 1.0;
  double m_scaleY = 1.0;
  int m_contentHeight = 0;
};

// The report's faces: a point font of `points` in "宋体" for the device.
void CreateReportFont(CFont& font, int points, CDC* dc);

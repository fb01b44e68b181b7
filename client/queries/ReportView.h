#pragma once
// The statement on the screen: a child window of the statement dialog that
// renders its report once into an off-screen image (again after each
// resize, twice: the second time with the scroll ranges the first gave) and
// shows the visible part with scroll bars. A line step scrolls a page; the
// horizontal bar ignores the thumb-position and right-end requests. Scrolls
// and resizes only mark a repaint, which a 40 ms timer carries out. After
// its first tick it posts the bottom of the report's first page to its
// parent (message 1822). Enter and Escape do nothing here.
#include <string>

#include "client/controls/BaseDialog.h"
#include "client/queries/ReportMgr.h"

constexpr UINT kMsgReportHeight = 1822;

class CReportView : public CBaseDialog, public CReportMgr {
 public:
  CReportView();
  ~CReportView() override;

  // Hands the data and title to the report and creates the window as a
  // child of `parent`; set the report type and print mode first.
  BOOL CreateView(CWnd* parent, const RspQueryReportData& data, const CString& title);
  // The report's workbook; a failure with a text is shown in a box.
  bool ExportToExcel();
  // Back to the screen: page count 1, scales 1.0, mode 0.
  void ResetScreenMode();
  void MarkForRedraw() { m_renderPending = true; }

  int GetRenderCount() const { return m_renders; }
  int GetContentWidthRange() const { return m_contentWidth; }
  int GetContentHeightRange() const { return m_contentHeight; }

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  void OnSizeChanged(int cx, int cy);
  void UpdateScrollRanges();
  void OnPaintView();
  void DrawReport(CDC* dc, CRect rect);
  void OnScroll(int bar, UINT request, int thumb);
  void OnWheel(short delta);
  void OnTimerTick();
  void FreeImage();

  std::vector<BYTE> m_template;
  HDC m_image = nullptr;
  HBITMAP m_imageBitmap = nullptr, m_oldBitmap = nullptr;
  int m_contentWidth = 900;
  int m_contentHeight = 600;
  bool m_renderPending = true;
  bool m_repaintPending = true;
  bool m_heightPending = true;
  bool m_settled = false;
  int m_renders = 0;
};

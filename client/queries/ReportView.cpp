/*
 * Shows a report in a scrollable child dialog by drawing it once into an off-screen bitmap and
 * copying the visible part on each paint. A size change marks the bitmap stale, while scrolling
 * just moves the offset the copy starts from. Both set a flag that the timer turns into a repaint,
 * so bursts of messages cost few paints. The host selects the report type before CreateView,
 * because data and title go straight to the selected report.
 */
#include "client/queries/ReportView.h"

#include <algorithm>

#include "client/foundation/ColorFontMgr.h"
#include "platform/user_dlgtemplate.h"

namespace {
constexpr UINT_PTR kRepaintTimer = 1000;
constexpr UINT kRepaintMs = 40;

std::vector<BYTE> ChildTemplate() {
  platform::ui::DialogTemplateBuilder builder;
  builder.begin(WS_CHILD | WS_VSCROLL | WS_HSCROLL | WS_CLIPCHILDREN | DS_SETFONT, 0, 0, 100, 100, "", 9, "宋体");
  return builder.b;
}
}  // namespace

CReportView::CReportView() : CBaseDialog(nullptr), m_template(ChildTemplate()) {}

CReportView::~CReportView() { FreeImage(); }

BOOL CReportView::CreateView(CWnd* parent, const RspQueryReportData& data, const CString& title) {
  // Data and title go in before the window exists: OnInitDialog runs inside CreateIndirect and
  // already prepares the pages.
  SetReportData(data);
  SetTitle(title);
  return CreateIndirect(reinterpret_cast<LPCDLGTEMPLATE>(m_template.data()), parent);
}

bool CReportView::ExportToExcel() {
  std::string error;
  const bool written = CReportMgr::ExportToExcel(error);
  if (!written && !error.empty()) MessageBox(error.c_str(), "信息提示", MB_OK);
  return written;
}

void CReportView::ResetScreenMode() {
  SetPageCount(1);
  SetScaleX(1.0);
  SetScaleY(1.0);
  SetPrintMode(kPrintScreen);
}

BOOL CReportView::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  // Gives the first content height, from which the scroll ranges are worked out.
  PreparePages(GetPrintInfo(), m_contentHeight);
  SetTimer(kRepaintTimer, kRepaintMs, nullptr);
  return TRUE;
}

BOOL CReportView::PreTranslateMessage(MSG* msg) {
  // Escape and Enter are swallowed, as the dialog would otherwise turn them into Cancel and OK and
  // could close this child.
  if ((msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) &&
      (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN))
    return TRUE;
  return CBaseDialog::PreTranslateMessage(msg);
}

LRESULT CReportView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      OnPaintView();
      return 0;
    case WM_ERASEBKGND:
      // Claims the background as erased; DrawReport fills the whole client area itself, which
      // avoids flicker.
      return 1;
    case WM_SIZE: {
      const LRESULT result = CBaseDialog::WindowProc(message, wParam, lParam);
      OnSizeChanged(LOWORD(lParam), HIWORD(lParam));
      return result;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
      OnScroll(message == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
      break;
    case WM_MOUSEWHEEL:
      OnWheel(static_cast<short>(HIWORD(wParam)));
      break;
    case WM_TIMER:
      if (wParam == kRepaintTimer) {
        OnTimerTick();
        return 0;
      }
      break;
    case WM_DESTROY:
      FreeImage();
      KillTimer(kRepaintTimer);
      break;
    default:
      break;
  }
  return CBaseDialog::WindowProc(message, wParam, lParam);
}

// The view frees itself with its window, so it must be created with new and not touched after it
// is destroyed.
void CReportView::PostNcDestroy() {
  CBaseDialog::PostNcDestroy();
  delete this;
}

void CReportView::OnSizeChanged(int cx, int cy) {
  UpdateScrollRanges();
  SetPageSize(cx, cy);
  // Clearing m_settled asks for two renders, see DrawReport.
  m_settled = false;
  m_renderPending = true;
  m_repaintPending = true;
}

void CReportView::UpdateScrollRanges() {
  CRect client;
  GetClientRect(&client);
  SCROLLINFO info = {sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS};
  SetScrollPos(SB_VERT, 0, FALSE);
  info.nMin = 0;
  // Content of 1500 in a client height of 600 gives range 0 to 1500 with page 600; content of 500
  // gives range 0 to 0, and Windows hides the bar. The position returns to the top either way.
  info.nMax = m_contentHeight < client.Height() ? 0 : m_contentHeight;
  info.nPage = client.Height();
  info.nPos = 0;
  SetScrollInfo(SB_VERT, &info, TRUE);
  SetScrollPos(SB_HORZ, 0, FALSE);
  info.nMax = m_contentWidth < client.Width() ? 0 : m_contentWidth;
  info.nPage = client.Width();
  SetScrollInfo(SB_HORZ, &info, TRUE);
}

// The old bitmap is selected back first, because GDI does not delete a bitmap still held by a DC.
// Clearing the handles makes the second call, from the destructor after WM_DESTROY, do nothing.
void CReportView::FreeImage() {
  if (!m_image) return;
  ::SelectObject(m_image, m_oldBitmap);
  ::DeleteObject(m_imageBitmap);
  ::DeleteDC(m_image);
  m_image = nullptr;
  m_imageBitmap = m_oldBitmap = nullptr;
}

void CReportView::OnPaintView() {
  PAINTSTRUCT paint;
  CDC* dc = BeginPaint(&paint);
  CRect client;
  GetClientRect(&client);
  // BeginPaint and EndPaint run even for an empty client area, or Windows would keep sending
  // WM_PAINT.
  if (!client.IsRectEmpty()) DrawReport(dc, client);
  EndPaint(&paint);
}

void CReportView::DrawReport(CDC* dc, CRect rect) {
  CRect whole = rect;
  // The bitmap covers the larger of client and content: a client of 800 by 600 with content of
  // 1000 by 1500 gives 1000 by 1500.
  whole.right = std::max(whole.right, whole.left + m_contentWidth);
  whole.bottom = std::max(whole.bottom, whole.top + m_contentHeight);
  const COLORREF back = CColorMgr::Instance().GetColor("ReportSettleBk");
  if (m_renderPending) {
    m_renderPending = false;
    FreeImage();
    m_image = ::CreateCompatibleDC(dc->GetSafeHdc());
    m_imageBitmap = ::CreateCompatibleBitmap(dc->GetSafeHdc(), whole.Width(), whole.Height());
    m_oldBitmap = static_cast<HBITMAP>(::SelectObject(m_image, m_imageBitmap));
    CDC image;
    image.Attach(m_image);
    image.SetBkMode(TRANSPARENT);
    image.FillSolidRect(CRect(0, 0, whole.Width(), whole.Height()), back);
    Draw(&image, GetPrintInfo());
    // Detached so that the local CDC does not delete the DC, which later paints still copy from.
    image.Detach();
    ++m_renders;
    int height = GetContentHeight();
    PreparePages(GetPrintInfo(), height);
    // The height is known only after drawing, so this bitmap may have been sized with the old one.
    if (height != m_contentHeight) {
      m_contentHeight = height;
      UpdateScrollRanges();
    }
    // The second render uses the height just found: if 600 grew to 1500, the first bitmap cut the
    // report off and the next holds it whole. m_settled is then already true, which ends the
    // cycle. BeginPaint has validated the window, so this invalidation brings a new WM_PAINT.
    if (!m_settled) {
      m_settled = true;
      m_renderPending = true;
      InvalidateRect(nullptr, FALSE);
    }
  }
  dc->FillSolidRect(rect, back);
  if (m_image)
    ::BitBlt(dc->GetSafeHdc(), rect.left, rect.top, rect.Width(), rect.Height(), m_image, GetScrollPos(SB_HORZ),
             GetScrollPos(SB_VERT), SRCCOPY);
}

void CReportView::OnScroll(int bar, UINT request, int thumb) {
  SCROLLINFO info = {sizeof info, SIF_ALL};
  GetScrollInfo(bar, &info);
  const bool vertical = bar == SB_VERT;
  const int page = static_cast<int>(info.nPage);
  int position = info.nPos;
  switch (request) {
    // A line step moves a whole page, like a page step. With range 1500 and page 600, stepping
    // down from 600 asks for 1200, which Windows holds to 901, the last position that page size
    // allows.
    case SB_LINEUP:
      position = std::max(position - page, 0);
      break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
      position = std::min(position + page, info.nMax);
      break;
    case SB_PAGEUP:
      position = std::max(position - page, info.nMin);
      break;
    // A horizontal drag needs nothing at its end, as SB_THUMBTRACK has already moved the bar.
    case SB_THUMBPOSITION:
      if (vertical) position = thumb;
      break;
    case SB_THUMBTRACK:
      position = thumb;
      break;
    case SB_TOP:
      position = info.nMin;
      break;
    case SB_BOTTOM:
      if (vertical) position = info.nMax;
      break;
    default:
      break;
  }
  if (position != info.nPos) SetScrollPos(bar, position, TRUE);
  m_repaintPending = true;
}

// Just the sign of the delta counts: one wheel message moves one page, however large the delta.
void CReportView::OnWheel(short delta) {
  if (delta < 0) OnScroll(SB_VERT, SB_LINEDOWN, 0);
  else if (delta > 0) OnScroll(SB_VERT, SB_LINEUP, 0);
}

void CReportView::OnTimerTick() {
  // However many scrolls or size changes came since the last tick, they cause one Invalidate.
  if (m_repaintPending) {
    m_repaintPending = false;
    Invalidate(TRUE);
  }
  if (m_heightPending) {
    m_heightPending = false;
    // Posted, so the parent can react, for instance by resizing this view, after the tick has
    // finished.
    if (CWnd* parent = GetParent()) parent->PostMessage(kMsgReportHeight, GetPage1Bottom(), 0);
  }
}

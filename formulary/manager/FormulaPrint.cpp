/*
 * Measures a rich edit control's text into pages and then draws those pages on a printer or in a
 * preview. PrintFormulaSource makes the frame on first use, points the view at the control and
 * sends it the command. OnBeginPrinting must run before OnPrint, because it fills m_pageStarts,
 * from which each page takes its first character. Both passes build their rectangle in RangeFor,
 * so text breaks where it was measured.
 */
#include "formulary/manager/FormulaPrint.h"

#include <afxres.h>

IMPLEMENT_DYNCREATE(CFormulaPrintView, CView)
BEGIN_MESSAGE_MAP(CFormulaPrintView, CView)
ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
END_MESSAGE_MAP()

BOOL CFormulaPrintView::OnPreparePrinting(CPrintInfo* pInfo) {
  pInfo->SetMaxPage(0xFFFF);  // known once the text is laid out on the device
  return DoPreparePrinting(pInfo);
}

FORMATRANGE CFormulaPrintView::RangeFor(CDC* pDC, long start) const {
  FORMATRANGE fr{};
  fr.hdc = fr.hdcTarget = pDC->GetSafeHdc();
  // The max keeps the division valid when the device reports 0 dpi. As an example, 4800 pixels at
  // 600 dpi give 4800 * 1440 / 600 = 11520 twips, so the text runs from 720 to 10800.
  const int dpiX = std::max(1, pDC->GetDeviceCaps(LOGPIXELSX)), dpiY = std::max(1, pDC->GetDeviceCaps(LOGPIXELSY));
  // in twips; the product is taken in 64 bits
  const LONG width = (LONG)((int64_t)pDC->GetDeviceCaps(HORZRES) * 1440 / dpiX);
  const LONG height = (LONG)((int64_t)pDC->GetDeviceCaps(VERTRES) * 1440 / dpiY);
  fr.rcPage = {0, 0, width, height};
  fr.rc = {kMarginTwips, kMarginTwips, std::max<LONG>(kMarginTwips + 1, width - kMarginTwips),
           std::max<LONG>(kMarginTwips + 1, height - kMarginTwips)};
  fr.chrg = {(LONG)start, -1};
  return fr;
}

void CFormulaPrintView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) {
  m_pageStarts.clear();
  m_pageEnds.clear();
  m_nPrinted = 0;
  if (!m_pSource || !m_pSource->GetSafeHwnd()) {
    pInfo->SetMaxPage(1);
    m_pageStarts.push_back(0);
    return;
  }
  const long length = m_pSource->GetTextLengthEx(GTL_NUMCHARS);
  long start = 0;
  // The body runs at least once, so an empty text still gets one page starting at 0.
  do {
    m_pageStarts.push_back(start);
    FORMATRANGE fr = RangeFor(pDC, start);
    const long next = m_pSource->FormatRange(&fr, FALSE);
    if (next <= start) break;  // nothing more fits: stop rather than loop
    start = next;
  } while (start < length && m_pageStarts.size() < 0xFFFF);
  // A null range makes the control drop the layout it cached for this device.
  m_pSource->FormatRange(nullptr, FALSE);
  pInfo->SetMaxPage((UINT)m_pageStarts.size());
}

void CFormulaPrintView::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
  // Page numbers count from 1 and m_pageStarts from 0.
  if (!m_pSource || !m_pSource->GetSafeHwnd() || pInfo->m_nCurPage < 1 || pInfo->m_nCurPage > m_pageStarts.size())
    return;
  FORMATRANGE fr = RangeFor(pDC, m_pageStarts[pInfo->m_nCurPage - 1]);
  m_pageEnds.push_back(m_pSource->FormatRange(&fr, TRUE));
  m_pSource->FormatRange(nullptr, FALSE);
  ++m_nPrinted;
}

void CFormulaPrintView::OnEndPrinting(CDC*, CPrintInfo*) {
  if (m_pSource && m_pSource->GetSafeHwnd()) m_pSource->FormatRange(nullptr, FALSE);
}

CFormulaPrintView* FormulaPrintViewOf(CFrameWnd* frame) {
  if (!frame || !frame->GetSafeHwnd()) return nullptr;
  CFormulaPrintView* view = dynamic_cast<CFormulaPrintView*>(frame->GetDlgItem(AFX_IDW_PANE_FIRST));
  if (!view) view = dynamic_cast<CFormulaPrintView*>(frame->GetActiveView());
  if (!view)  // while the preview shows, it holds the printing view
    if (auto* preview = dynamic_cast<CPreviewView*>(frame->GetActiveView()))
      view = dynamic_cast<CFormulaPrintView*>(preview->m_pPrintView);
  return view;
}

void PrintFormulaSource(CRichEditCtrl* source, UINT command, CFrameWnd*& frame) {
  if (!source || !source->GetSafeHwnd()) return;
  if (!frame || !frame->GetSafeHwnd()) {
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CFormulaPrintView);
    frame = new CFrameWnd;
    if (!frame->Create(nullptr, "公式打印预览", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 480), nullptr, nullptr, 0,
                       &context)) {
      frame = nullptr;  // the frame is given up; the next print tries again
      return;
    }
    frame->InitialUpdateFrame(nullptr, FALSE);
  }
  CFormulaPrintView* view = FormulaPrintViewOf(frame);
  if (!view) return;
  // Set on each call, since a kept frame may last have printed another control.
  view->m_pSource = source;
  if (command == ID_FILE_PRINT_PREVIEW) {
    frame->ShowWindow(SW_SHOW);
    frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
  } else {
    // The view takes the print commands itself, so its frame need not be shown.
    view->SendMessage(WM_COMMAND, command);
  }
}

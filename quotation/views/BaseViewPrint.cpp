// Printing of a page view: one page, its header, its content scaled onto
// the paper and its footer.
#include <afxext.h>

#include "quotation/chart/BaseDC.h"
#include "quotation/foundation/helpers/Drawing.h"

#include "quotation/controls/dialogs/Bars.h"
#include "quotation/grid/QVGridCtrl.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/views/BaseView.h"

namespace baseview {
const char* const NoPrinter = "指定的打印机不能打开，请检查打印机安装是否正确！";
}  // namespace baseview

namespace {

// The preview prints a view of the document-view kind: this one stands in
// the print window for a page view and prints its one page.
class CPagePrintView : public CView {
  // The frame builds this view through its runtime class, which needs dynamic creation and a
  // constructor without arguments.
  DECLARE_DYNCREATE(CPagePrintView)
 public:
  // Set by ShowPrintPreview once the frame has created the view; while it is null the overrides
  // that use it do nothing.
  CQVBaseView* page = nullptr;
  // CView declares OnDraw pure virtual, so it must be defined although the page is printed through
  // OnPrint.
  void OnDraw(CDC*) override {}
  BOOL OnPreparePrinting(CPrintInfo* info) override {
    // The one-page limit is set before DoPreparePrinting, which sets the job up from this page
    // range.
    info->SetMaxPage(1);
    return DoPreparePrinting(info);
  }
  void OnBeginPrinting(CDC* dc, CPrintInfo* info) override {
    if (page) PagePrint(dc, info, false);
  }
  void OnPrint(CDC* dc, CPrintInfo* info) override {
    if (page) PagePrint(dc, info, true);
  }
  void OnEndPrinting(CDC* dc, CPrintInfo* info) override {
    if (page) page->OnEndPrinting(dc, info);
  }

 private:
  // The page lays its print out over its drawing area, as a print job does.
  void PagePrint(CDC* dc, CPrintInfo* info, bool print) {
    // The framework keeps the paper's rectangle in this field, while the page's print methods
    // expect the view's drawing area there and OnPrint writes over it. The framework's value is
    // therefore put back at the end.
    const CRect kept = info->m_rectDraw;
    page->GetViewDrawRect(info->m_rectDraw);
    if (print) page->OnPrint(dc, info);
    else page->OnBeginPrinting(dc, info);
    info->m_rectDraw = kept;
  }
};
IMPLEMENT_DYNCREATE(CPagePrintView, CView)

constexpr char MeasureText[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXYZ";
// Used both as the length to measure and as the divisor for the average, so the two must stay the
// same number.
constexpr int MeasureLength = 52;
// Margins count average characters and text lines, so they follow the font in the DC: with
// characters 7 wide, a drawing 700 wide gives a page 756 wide and a side margin of 28 beyond the
// left offset.
constexpr int PageMarginChars = 8;
constexpr int SideMarginChars = 4;
constexpr int BodyReserveLines = 6;
constexpr int LeftMargin = 0, TopMargin = 1;
}  // namespace

int CQVBaseView::GetPrintTopMargin() const { return GetPrintOffset()[TopMargin]; }

CString CQVBaseView::GetPrintTitle() {
  for (CWnd* at = GetParent(); at; at = at->GetParent()) {
    CString caption;
    at->GetWindowText(caption);
    if (!caption.IsEmpty()) return caption;
  }
  return CString();
}

// Works out a page as wide as the drawing plus its margins and with the paper's proportions. On
// entry info->m_rectDraw must hold the view's drawing area. The text is measured in the DC's
// current mapping, so this runs before the page mapping is set.
void CQVBaseView::OnBeginPrinting(CDC* printer, CPrintInfo* info) {
  if (!printer || !info) return;
  const CSize extent = printer->GetTextExtent(MeasureText, MeasureLength);
  m_nAvgCharWidth = extent.cx / MeasureLength;
  m_nLineHeight = extent.cy;
  m_nPrinterWidth = printer->GetDeviceCaps(HORZRES);
  m_nPrinterHeight = printer->GetDeviceCaps(VERTRES);
  // The height follows from this width: 1000 units on paper of 4960 by 7016 pixels give 7018480 /
  // 4960, so 1415. A DC that reports no width gives height 0 instead of a division by zero.
  m_nPageWidth = info->m_rectDraw.Width() + PageMarginChars * m_nAvgCharWidth;
  // Rounded to the nearest as MulDiv rounds.
  m_nPageHeight =
      m_nPrinterWidth > 0
          ? static_cast<int>((static_cast<long long>(m_nPageWidth) * m_nPrinterHeight + m_nPrinterWidth / 2) /
                             m_nPrinterWidth)
          : 0;
  m_nBodyHeight = m_nPageHeight - info->m_rectDraw.Height() - BodyReserveLines * m_nLineHeight;
  info->SetMaxPage(1);
  info->m_nCurPage = 1;
}

// Draws header, content and footer in turn, each from its own logical zero, which is placed on the
// page by moving the window origin. info->m_rectDraw is left changed, so a caller that needs it
// must keep a copy.
void CQVBaseView::OnPrint(CDC* dc, CPrintInfo* info) {
  if (!dc || !info) return;
  const CRect kept = info->m_rectDraw;
  // Called here because PrintTo does not call it, and before m_rectDraw is reused for the header,
  // since the page size is computed from it.
  OnBeginPrinting(dc, info);
  const int left = GetPrintOffset()[LeftMargin], top = GetPrintTopMargin();
  const int side = left + SideMarginChars * m_nAvgCharWidth;
  auto mapPage = [&] {
    // Windows ignores the extents in the fixed mapping modes, so the mode is set first.
    dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetWindowExt(m_nPageWidth, m_nPageHeight);
    dc->SetViewportExt(m_nPrinterWidth, m_nPrinterHeight);
  };
  mapPage();
  dc->SetWindowOrg(-side, 0);
  info->m_rectDraw.SetRect(0, top, m_nPageWidth - SideMarginChars * m_nAvgCharWidth, top + 2 * m_nLineHeight);
  PrintPageHeader(dc, info);
  const int headerBottom = info->m_rectDraw.bottom;

  // Logical y 0 now falls at the bottom of the header, so the content can draw at its usual
  // coordinates.
  dc->SetWindowOrg(-side, -headerBottom);
  CRect body = kept;
  body.right -= 2 * left;
  body.bottom -= 2 * top + 2 * m_nLineHeight;
  OnDrawContent(dc);
  DrawObjects(dc, body);

  // Set again so that the footer does not depend on the mapping the content drawing leaves in the
  // DC.
  mapPage();
  info->m_rectDraw.bottom = 2 * m_nLineHeight;
  // Puts the footer's lower edge on the page's: with a page height of 1415 and lines of 20 the
  // origin is -1375, so logical 0 lands at 1375 and the bottom, 40, at 1415.
  dc->SetWindowOrg(-side, 2 * m_nLineHeight - m_nPageHeight);
  PrintPageFooter(dc, info);
  dc->SetWindowOrg(0, 0);
}

void CQVBaseView::PrintPageHeader(CDC* dc, CPrintInfo* info) {
  if (!dc || !info) return;
  CRect rect(info->m_rectDraw);
  const int mode = dc->SetBkMode(TRANSPARENT);
  const CString title = PrintTitle().IsEmpty() ? GetPrintTitle() : PrintTitle();
  dc->DrawText(title, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  CFont bold;
  bold.CreateFont(0, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "宋体");
  CFont* old = dc->SelectObject(&bold);
  dc->DrawText(GetPrintSubTitle(), &rect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  // The font is local, so it must leave the DC before it is destroyed at the return; the same goes
  // for the pen below.
  dc->SelectObject(old);
  dc->SetBkMode(mode);
  CPen black(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* oldPen = dc->SelectObject(&black);
  dc->MoveTo(rect.left, rect.bottom);
  dc->LineTo(rect.right, rect.bottom);
  dc->SelectObject(oldPen);
}

void CQVBaseView::PrintPageFooter(CDC* dc, CPrintInfo* info) {
  if (!dc || !info) return;
  CRect rect(info->m_rectDraw);
  CPen black(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* oldPen = dc->SelectObject(&black);
  dc->MoveTo(rect.left, rect.top);
  dc->LineTo(rect.right, rect.top);
  dc->SelectObject(oldPen);
  DrawPageFooterText(dc, rect, m_nLineHeight, info->m_nCurPage, info->GetMaxPage());
}

// The caller keeps the printer DC, which is attached for the job and detached at the end. Each
// step runs only if the one before it succeeded; any failure ends the job with AbortDoc instead of
// EndDoc. OnEndPrinting is called in both cases.
bool CQVBaseView::PrintTo(HDC printer, const char* documentName) {
  if (!printer) {
    AfxMessageBox(baseview::NoPrinter);
    return false;
  }
  CDC dc;
  dc.Attach(printer);
  // CDC::IsPrinting answers from this flag, and Attach does not set it.
  dc.m_bPrinting = TRUE;
  bool ok = dc.StartDoc(documentName ? documentName : "") > 0;
  CPrintInfo info;
  GetViewDrawRect(info.m_rectDraw);
  if (ok) ok = dc.StartPage() > 0;
  if (ok) {
    OnPrint(&dc, &info);
    ok = dc.EndPage() > 0;
  }
  OnEndPrinting(&dc, &info);
  if (ok) dc.EndDoc();
  else dc.AbortDoc();
  dc.Detach();
  return ok;
}

void CQVBaseView::OnFilePrint() {
  CPrintDialog dialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_NOSELECTION,
                      this);
  if (dialog.DoModal() != IDOK) return;
  HDC printer = dialog.GetPrinterDC();
  const CString name = AfxGetAppName() ? AfxGetAppName() : "";
  // A null DC is passed on too, because PrintTo is what tells the user. PrintTo only detaches the
  // DC, so deleting it stays with this method.
  PrintTo(printer, name);
  if (printer) ::DeleteDC(printer);
}

bool CQVBaseView::SaveAsBitmap(const CString& file) {
  CRect device;
  GetDrawRect(device);
  if (device.IsRectEmpty()) return false;
  CClientDC client(this);
  CDC memory;
  if (!memory.CreateCompatibleDC(&client)) return false;
  CBitmap bitmap;
  // Made from the window's DC, because a fresh memory DC holds a monochrome bitmap and would yield
  // a monochrome picture.
  if (!bitmap.CreateCompatibleBitmap(&client, device.Width(), device.Height())) return false;
  OnPrepareDC(&memory);
  CBitmap* old = memory.SelectObject(&bitmap);
  // the layer has no palette devices: the image is made with the default palette
  HPALETTE palette = nullptr;
  {
    CQVBaseDC dc(&memory);
    CRect clip;
    dc.GetClipBox(&clip);
    // The pixels of a new bitmap are undefined, so the background is painted before the content.
    EraseBackground(&dc, clip);
    CRect logical;
    GetViewDrawRect(logical);
    OnDrawContent(&dc);
    DrawObjects(&dc, logical);
  }
  // GDI wants a bitmap out of every DC when its bits are read, so it is deselected before the
  // conversion.
  memory.SelectObject(old);
  HGLOBAL dib = BitmapToDib(static_cast<HBITMAP>(bitmap.GetSafeHandle()), 0, palette);
  if (!dib) return false;
  const bool written = WriteDibFile(file, dib) != 0;
  ::GlobalFree(dib);
  return written;
}

BOOL CQVBaseView::ShowPrintPreview() {
  if (m_pPreviewFrame && m_previewOpen && ::IsWindow(m_pPreviewFrame->GetSafeHwnd())) {
    m_pPreviewFrame->ShowWindow(SW_SHOWNORMAL);
    return TRUE;
  }
  // A frame whose window has already gone still exists as an object; it is freed here before the
  // pointer is replaced.
  ClosePrintPreview();
  CWnd* parent = qshell::GetActiveChildFrame();
  m_previewOpen = 1;
  auto* frame = new CQelPrintWnd(parent, &m_previewOpen, this);
  m_pPreviewFrame = frame;
  CCreateContext context;
  context.m_pNewViewClass = RUNTIME_CLASS(CPagePrintView);
  const CString title = AfxGetAppName() ? AfxGetAppName() : "";
  if (!frame->Create(nullptr, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, CFrameWnd::rectDefault, nullptr, nullptr, 0,
                     &context)) {
    ClosePrintPreview();
    return FALSE;
  }
  frame->InitialUpdateFrame(nullptr, TRUE);
  // CFrameWnd gives the view it creates from the context the id AFX_IDW_PANE_FIRST.
  auto* printer = dynamic_cast<CPagePrintView*>(CWnd::FromHandle(::GetDlgItem(frame->m_hWnd, AFX_IDW_PANE_FIRST)));
  // Must precede DoPrintPreview, which already calls the print overrides.
  if (printer) printer->page = this;
  if (!printer ||
      !printer->DoPrintPreview(IDD_PREVIEW_BAR, printer, RUNTIME_CLASS(CQelNewsPreView), new CPrintPreviewState)) {
    ClosePrintPreview();
    return FALSE;
  }
  frame->UpdateWindow();
  return TRUE;
}

LRESULT CQVBaseView::OnPrintMessage(WPARAM dc, LPARAM info) {
  // OnPrint returns at once unless both pointers are set.
  if (dc || info) OnPrint(reinterpret_cast<CDC*>(dc), reinterpret_cast<CPrintInfo*>(info));
  return 0;
}

void CQVBaseView::OnFilePrintPreview() {
  if (!ShowPrintPreview()) AfxMessageBox("命令失败。");
}

void CQVBaseView::ClosePrintPreview() {
  CFrameWnd* frame = m_pPreviewFrame;
  // Cleared before the window is destroyed, so a call that comes back in during DestroyWindow
  // finds nothing to close and the frame is not deleted twice.
  m_pPreviewFrame = nullptr;
  if (!frame) return;
  if (::IsWindow(frame->GetSafeHwnd())) frame->DestroyWindow();
  delete frame;
  m_previewOpen = 0;
}

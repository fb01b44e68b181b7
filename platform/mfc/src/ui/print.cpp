// Printing a view page by page, and the print preview inside the view's
// frame.
#include <afxwin.h>
#include <afxpriv.h>
#include <afxres.h>

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <mutex>
#include <set>
#include <string>

#include "platform/paths.h"
#include "platform/winstr.h"

// Prints a view to a printer DC page by page, and previews the same pages, scaled, inside the
// frame. Both paths share a CPrintInfo, which holds the page range and deletes the printer DC.
// Printing runs from OnFilePrint through the view's OnPreparePrinting, OnBeginPrinting, OnPrint
// and OnEndPrinting. For a preview, DoPrintPreview hides the frame's pane, puts a preview view and
// a bar in its place and calls SetPrintView; OnEndPrintPreview undoes the swap. PDF names handed
// out for printouts stay in a set under a mutex until EndDoc takes them out.
IMPLEMENT_DYNCREATE(CPreviewView, CScrollView)

// ---- printouts in the user's folder ----
namespace {
std::mutex g_printoutMutex;
// Allocated once and never freed, so a job that ends while statics are being destroyed still finds
// a live set.
std::set<std::string>& printouts() {
  static auto* s = new std::set<std::string>;
  return *s;
}
bool isFolder(const std::string& path) {
  struct stat st;
  return !path.empty() && path[0] == '/' && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
// The user's documents folder ($XDG_DOCUMENTS_DIR, ~/Documents), else the
// home folder.
std::string printoutFolder() {
  const char* docs = getenv("XDG_DOCUMENTS_DIR");
  if (docs && isFolder(docs)) return docs;
  const char* home = getenv("HOME");
  std::string h = home && *home ? home : "";
  if (isFolder(h + "/Documents")) return h + "/Documents";
  if (isFolder(h)) return h;
  return "/tmp";
}
}  // namespace

// Picks a free PDF name stamped with the local time to the second. The next printout within the
// same second gets "-2" before the extension, then "-3". The caller gets a Windows path, while the
// set keeps the Unix form that EndDoc looks up.
CString AfxNewPrintoutFile() {
  const std::string folder = printoutFolder();
  time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  char stamp[32];
  strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &t);
  std::lock_guard<std::mutex> g(g_printoutMutex);
  for (int n = 1;; ++n) {
    std::string file = folder + "/print-" + stamp + (n > 1 ? "-" + std::to_string(n) : "") + ".pdf";
    // The set is checked as well as the disk, because a name given out a moment ago may have no
    // file yet; without it two jobs could share one file.
    if (printouts().count(file) || access(file.c_str(), F_OK) == 0) continue;
    printouts().insert(file);
    return CString(platform::WindowsPath(file).c_str());
  }
}

// Ends the job, then tells the user where the pages went, but only if the job succeeded and the
// file name came from AfxNewPrintoutFile. A name from elsewhere is not in the set.
int CDC::EndDoc() {
  char file[4096] = "";
  const bool started = PlatformPrinterFile(m_hDC, file, sizeof file);
  const int r = ::EndDoc(m_hDC);
  if (!started) return r;
  bool ours;
  {
    std::lock_guard<std::mutex> g(g_printoutMutex);
    ours = printouts().erase(file) > 0;
  }
  // The lock is released by now, so the message box, which waits for the user, can't hold up
  // another thread that wants a printout name.
  if (ours && r > 0) {
    CString msg;
    msg.Format("打印的页已存入文件：\n%s", platform::Utf8ToGbk(file).c_str());
    AfxMessageBox(msg, MB_OK | MB_ICONINFORMATION);
  }
  return r;
}

// ---- CPrintInfo ----
CPrintInfo::CPrintInfo() {
  m_pPD = new CPrintDialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION);
  SetMinPage(1);
  // 0xFFFF as the last page stands for an unknown page count; OnFilePrint then goes on until the
  // view clears m_bContinuePrinting.
  SetMaxPage(0xFFFF);
  m_pPD->m_pd.nFromPage = 1;
  m_pPD->m_pd.nToPage = 0xFFFF;
  if (!AfxLoadString(AFX_IDS_PREVIEWPAGEDESC, m_strPageDesc)) m_strPageDesc = "第 %u 页\n第 %u-%u 页\n";
}

// Deletes the printer DC as well as the dialog, so a CDC attached to the same handle has to be
// detached, or the handle would be deleted twice.
CPrintInfo::~CPrintInfo() {
  if (m_pPD && m_pPD->m_pd.hDC) {
    ::DeleteDC(m_pPD->m_pd.hDC);
    m_pPD->m_pd.hDC = nullptr;
  }
  delete m_pPD;
}

BOOL CWinApp::GetPrinterDeviceDefaults(PRINTDLG* pd) {
  CPrintDialog dlg(FALSE);
  dlg.m_pd.Flags &= ~PD_RETURNDC;  // the blocks only, no DC
  if (!dlg.GetDefaults()) return FALSE;
  // hand the blocks over
  if (!pd->hDevMode) {
    pd->hDevMode = dlg.m_pd.hDevMode;
    // Cleared so that the block has one owner, pd, once dlg is gone.
    dlg.m_pd.hDevMode = nullptr;
  }
  if (!pd->hDevNames) {
    pd->hDevNames = dlg.m_pd.hDevNames;
    dlg.m_pd.hDevNames = nullptr;
  }
  return TRUE;
}

// ---- preparing and printing ----
BOOL CView::DoPreparePrinting(CPrintInfo* pInfo) {
  CPrintDialog* pd = pInfo->m_pPD;
  if (pInfo->m_bPreview || pInfo->m_bDirect) {
    // no dialog: the default printer
    if (!pd->m_pd.hDC) {
      CWinApp* app = AfxGetApp();
      if (app) app->GetPrinterDeviceDefaults(&pd->m_pd);
      else pd->GetDefaults();
      if (!pd->CreatePrinterDC()) return FALSE;
    }
    pd->m_pd.nFromPage = (WORD)pInfo->GetMinPage();
    pd->m_pd.nToPage = (WORD)pInfo->GetMaxPage();
    return TRUE;
  }
  pd->m_pd.nFromPage = (WORD)pInfo->GetMinPage();
  pd->m_pd.nToPage = (WORD)pInfo->GetMaxPage();
  pd->m_pd.Flags |= PD_RETURNDC;
  if (!pd->m_pd.hwndOwner) pd->m_pd.hwndOwner = GetTopLevelParent() ? GetTopLevelParent()->m_hWnd : m_hWnd;
  if (pd->DoModal() != IDOK) return FALSE;
  return pd->m_pd.hDC != nullptr || pd->CreatePrinterDC() != nullptr;
}

void CView::OnFilePrint() {
  CPrintInfo info;
  const MSG* cur = GetCurrentMessage();
  if (cur && cur->message == WM_COMMAND && LOWORD(cur->wParam) == ID_FILE_PRINT_DIRECT) info.m_bDirect = TRUE;
  if (!OnPreparePrinting(&info)) return;
  if (!info.m_pPD->m_pd.hDC) return;  // OnPreparePrinting has to call DoPreparePrinting
  CString output;
  if (info.m_pPD->m_pd.Flags & PD_PRINTTOFILE) output = info.m_pPD->m_strOutput;
  CString title;
  if (m_pDocument) title = m_pDocument->GetTitle();
  if (title.IsEmpty() && GetParentFrame()) title = GetParentFrame()->GetTitle();
  // di only points at the text of title and output, so both strings have to live until StartDoc
  // returns.
  DOCINFO di{sizeof(DOCINFO), title.GetString(), output.IsEmpty() ? nullptr : output.GetString(), nullptr, 0};
  CDC dc;
  dc.Attach(info.m_pPD->m_pd.hDC);
  dc.m_bPrinting = TRUE;
  OnBeginPrinting(&dc, &info);
  if (dc.StartDoc(&di) == SP_ERROR) {
    OnEndPrinting(&dc, &info);
    dc.Detach();
    AfxMessageBox("无法启动打印作业。");
    return;
  }
  UINT start = info.GetFromPage(), end = info.GetToPage();
  start = std::max(start, info.GetMinPage());
  start = std::min(start, info.GetMaxPage());
  end = std::max(end, info.GetMinPage());
  end = std::min(end, info.GetMaxPage());
  // A range given backwards is printed backwards. Then end becomes the first page not printed: 2
  // to 5 stops at 6, and 5 to 2 counts down and stops at 1. An end of 0xFFFF stays as it is, and
  // the view has to stop the job.
  int step = end >= start ? 1 : -1;
  end = end == 0xFFFF ? 0xFFFF : end + step;
  bool error = false;
  for (info.m_nCurPage = start; info.m_nCurPage != end; info.m_nCurPage += step) {
    // The first call comes before StartPage, so that a view that has run out of pages can clear
    // m_bContinuePrinting without a blank page being started. Its mapping is also what DPtoLP uses
    // for m_rectDraw below.
    OnPrepareDC(&dc, &info);
    if (!info.m_bContinuePrinting) break;
    info.m_rectDraw.SetRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
    dc.DPtoLP(&info.m_rectDraw);
    if (dc.StartPage() < 0) {
      error = true;
      break;
    }
    // Prepared again now that the page has begun, so that OnPrint finds the view's mapping and
    // origin even where StartPage resets the DC.
    OnPrepareDC(&dc, &info);
    OnPrint(&dc, &info);
    if (dc.EndPage() < 0) {
      error = true;
      break;
    }
  }
  // Running out of pages is a normal end and completes the job; a failed StartPage or EndPage
  // discards it.
  if (!error) dc.EndDoc();
  else dc.AbortDoc();
  OnEndPrinting(&dc, &info);
  dc.Detach();  // CPrintInfo deletes it
}

// ---- the preview bar ----
namespace {

// The bar above the preview: its buttons send their commands to the
// frame, which routes them to the preview view. It takes its part of the
// frame through WM_SIZEPARENT, as control bars do.
class CPreviewBar : public CWnd {
 public:
  int m_cy = 30;
  // With WM_SIZEPARENT, lParam holds the space still free in the frame. The bar takes m_cy pixels
  // off its top and adds them to the total, and windows laid out later share what is left.
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_SIZEPARENT) {
      AFX_SIZEPARENTPARAMS* p = (AFX_SIZEPARENTPARAMS*)lp;
      CRect r(p->rect.left, p->rect.top, p->rect.right, p->rect.top + m_cy);
      AfxRepositionWindow(p, m_hWnd, &r);
      p->rect.top += m_cy;
      p->sizeTotal.cy += m_cy;
      return 0;
    }
    if (msg == WM_COMMAND) {
      CWnd* parent = GetParent();
      return parent ? parent->SendMessage(WM_COMMAND, wp, lp) : 0;
    }
    return CWnd::WindowProc(msg, wp, lp);
  }
  void PostNcDestroy() override { delete this; }
};

const struct {
  UINT id;
  const char* text;
  int width;
} kButtons[] = {
    {AFX_ID_PREVIEW_PRINT, "打印(&P)...", 70}, {AFX_ID_PREVIEW_NEXT, "下一页(&N)", 70},
    {AFX_ID_PREVIEW_PREV, "上一页(&V)", 70},   {AFX_ID_PREVIEW_NUMPAGE, "两页(&T)", 64},
    {AFX_ID_PREVIEW_ZOOMIN, "放大(&I)", 64},   {AFX_ID_PREVIEW_ZOOMOUT, "缩小(&O)", 64},
    {AFX_ID_PREVIEW_CLOSE, "关闭(&C)", 64},
};

CPreviewBar* createBar(CFrameWnd* frame) {
  CPreviewBar* bar = new CPreviewBar;
  if (!bar->CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1)), "",
                     WS_CHILD | WS_VISIBLE, 0, 0, 600, bar->m_cy, frame->m_hWnd,
                     (HMENU)(UINT_PTR)AFX_IDW_PREVIEW_BAR)) {
    delete bar;
    return nullptr;
  }
  HFONT font = (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
  int x = 4;
  for (auto& b : kButtons) {
    HWND h = ::CreateWindowEx(0, "Button", b.text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, x, 4, b.width, 22,
                              bar->m_hWnd, (HMENU)(UINT_PTR)b.id, nullptr, nullptr);
    ::SendMessage(h, WM_SETFONT, (WPARAM)font, FALSE);
    x += b.width + 4;
  }
  // the pages shown, after the buttons
  HWND label = ::CreateWindowEx(0, "Static", "", WS_CHILD | WS_VISIBLE | SS_LEFT, x + 8, 8, 160, 16, bar->m_hWnd,
                                (HMENU)(UINT_PTR)AFX_ID_PREVIEW_PAGEDESC, nullptr, nullptr);
  ::SendMessage(label, WM_SETFONT, (WPARAM)font, FALSE);
  return bar;
}

const UINT kSavedPane = 0xEA21;  // where the print view's pane id waits meanwhile

void CALLBACK closePreview(CFrameWnd* frame) {
  if (CPreviewView* pv = dynamic_cast<CPreviewView*>(frame->GetActiveView())) pv->OnPreviewClose();
}

}  // namespace

CPrintPreviewState::CPrintPreviewState() : lpfnCloseProc(closePreview) {}

void CView::OnFilePrintPreview() {
  CPrintPreviewState* state = new CPrintPreviewState;
  if (!DoPrintPreview(AFX_IDD_PREVIEW_TOOLBAR, this, RUNTIME_CLASS(CPreviewView), state)) {
    AfxMessageBox("命令失败。");
    delete state;
  }
}

// Replaces the frame's pane with the preview. The new view takes the id AFX_IDW_PANE_FIRST,
// because the frame's layout gives the remaining space to the pane with that id; the old pane is
// hidden under kSavedPane meanwhile, so that the two don't share an id. If the preview can't be
// set up, the old pane gets its id back and is shown again.
BOOL CView::DoPrintPreview(UINT, CView* pPrintView, CRuntimeClass* pPreviewViewClass, CPrintPreviewState* pState) {
  CFrameWnd* frame = pPrintView ? pPrintView->GetParentFrame() : nullptr;
  if (!frame || !pPreviewViewClass) return FALSE;
  CPreviewView* pv = dynamic_cast<CPreviewView*>(pPreviewViewClass->CreateObject());
  if (!pv) return FALSE;
  CView* orig = frame->GetActiveView();
  if (!orig) orig = pPrintView;
  pv->m_pOrigView = orig;
  pv->m_pPreviewState = pState;
  if (pState) pState->hWndFocus = ::GetFocus();
  // the frame's pane makes room for the preview: the view itself, or the
  // splitter that holds it (its panes keep their own ids)
  CWnd* pane = frame->GetDlgItem(AFX_IDW_PANE_FIRST);
  if (!pane || ::GetParent(pane->m_hWnd) != frame->m_hWnd) pane = orig;
  pane->ShowWindow(SW_HIDE);
  pane->SetDlgCtrlID(kSavedPane);
  CRect r;
  frame->GetClientRect(&r);
  // a preview view may make a bar of its own while it is created
  bool made = pv->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, r, frame,
                         AFX_IDW_PANE_FIRST, nullptr) != FALSE;
  CWnd* bar = made ? pv->m_pToolBar : nullptr;
  if (made && !bar) bar = createBar(frame);
  if (!made || !bar) {
    if (made) pv->DestroyWindow();  // the view deletes itself
    else delete pv;
    pane->SetDlgCtrlID(AFX_IDW_PANE_FIRST);
    pane->ShowWindow(SW_SHOW);
    return FALSE;
  }
  // Set before SetPrintView, which updates the bar, and before the failure path, which destroys
  // it.
  pv->m_pToolBar = bar;
  if (!pv->SetPrintView(pPrintView)) {
    pv->m_pPreviewState = nullptr;  // the caller frees it
    pv->OnPreviewClose();
    return FALSE;
  }
  frame->SetActiveView(pv);
  frame->m_lpfnCloseProc = pState && pState->lpfnCloseProc ? pState->lpfnCloseProc : closePreview;
  frame->RecalcLayout();
  pv->UpdateBar();
  pv->Invalidate();
  return TRUE;
}

// Closes the preview and restores the frame. The preview view deletes itself with its window, and
// its destructor frees the state, so the original view and the saved focus are read out before
// DestroyWindow. A caller must not touch the preview view after this.
void CView::OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT, CView* pView) {
  OnEndPrinting(pDC, pInfo);
  CPreviewView* pv = dynamic_cast<CPreviewView*>(pView);
  if (!pv) return;
  CFrameWnd* frame = pv->GetParentFrame();
  CView* orig = pv->m_pOrigView;
  if (pv->m_pToolBar) pv->m_pToolBar->DestroyWindow();
  pv->m_pToolBar = nullptr;
  HWND focus = pv->m_pPreviewState ? pv->m_pPreviewState->hWndFocus : nullptr;
  // the pane that made room (the view or its splitter) comes back
  HWND saved = frame ? ::GetDlgItem(frame->m_hWnd, kSavedPane) : nullptr;
  if (saved) {
    // The preview gives up the pane id before the old pane takes it back, so that the frame finds
    // only one such child.
    pv->SetDlgCtrlID(0);
    ::SetWindowLong(saved, GWL_ID, AFX_IDW_PANE_FIRST);
    ::ShowWindow(saved, SW_SHOW);
  }
  if (frame) {
    frame->m_lpfnCloseProc = nullptr;
    frame->SetActiveView(orig && ::IsWindow(orig->m_hWnd) ? orig : nullptr);
  }
  pv->DestroyWindow();  // the view deletes itself
  if (frame) frame->RecalcLayout();
  if (focus && ::IsWindow(focus)) ::SetFocus(focus);
}

// ---- CPreviewView ----
CPreviewView::CPreviewView() = default;

CPreviewView::~CPreviewView() {
  if (m_pPreviewDC) {
    m_pPreviewDC->Detach();  // the print info deletes the printer DC
    delete m_pPreviewDC;
  }
  delete m_pPreviewInfo;
  delete m_pPreviewState;
}

// Starts the preview job: the view prepares the info as for printing, but with m_bPreview set, so
// DoPreparePrinting shows no dialog. The DC must be attached before SetCurrentPage, whose layout
// asks it for the page size. On FALSE m_pPreviewDC is still null, which OnPreviewClose takes as a
// sign that the job never began.
BOOL CPreviewView::SetPrintView(CView* pPrintView) {
  m_pPrintView = pPrintView;
  m_pPreviewInfo = new CPrintInfo;
  m_pPreviewInfo->m_bPreview = TRUE;
  if (!pPrintView->OnPreparePrinting(m_pPreviewInfo) || !m_pPreviewInfo->m_pPD->m_pd.hDC) return FALSE;
  m_pPreviewDC = new CDC;
  m_pPreviewDC->Attach(m_pPreviewInfo->m_pPD->m_pd.hDC);
  m_pPreviewDC->m_bPrinting = TRUE;
  m_sizePrinterPPI = CSize(m_pPreviewDC->GetDeviceCaps(LOGPIXELSX), m_pPreviewDC->GetDeviceCaps(LOGPIXELSY));
  pPrintView->OnBeginPrinting(m_pPreviewDC, m_pPreviewInfo);
  m_nPages = m_pPreviewInfo->m_nNumPreviewPages == 2 ? 2 : 1;
  SetCurrentPage(std::max(m_pPreviewInfo->m_nCurPage, m_pPreviewInfo->GetMinPage()), TRUE);
  return TRUE;
}

// Clamps the page into the view's range, so callers may ask for one too many: Next on page 10 of
// 10 stays at 10.
void CPreviewView::SetCurrentPage(UINT nPage, BOOL) {
  UINT lo = m_pPreviewInfo ? m_pPreviewInfo->GetMinPage() : 1;
  UINT hi = m_pPreviewInfo ? m_pPreviewInfo->GetMaxPage() : 1;
  m_nCurrentPage = std::min(std::max(nPage, lo), hi);
  LayoutPages();
  UpdateBar();
  if (m_hWnd) Invalidate();
}

// Screen pixels per printer pixel. The fit leaves 10 pixels around and between the pages, and the
// smaller of the two ratios wins. For a printer page of 2000 by 3000 in a client area of 830 by
// 620, one page gives min(810/2000, 600/3000) = 0.2; a zoom factor of 1.6 makes that 0.32.
double CPreviewView::scale() const {
  if (!m_pPreviewDC || !m_hWnd) return 1;
  CRect c;
  GetClientRect(&c);
  int pw = m_pPreviewDC->GetDeviceCaps(HORZRES), ph = m_pPreviewDC->GetDeviceCaps(VERTRES);
  int slots = m_nZoomState == ZOOM_OUT ? (int)m_nPages : 1;
  double fit = std::min((c.Width() - 10.0 * (slots + 1)) / (pw * slots), (c.Height() - 20.0) / ph);
  // A client area smaller than the margins gives zero or less; a small positive scale keeps the
  // page rectangle from turning inside out.
  if (fit <= 0) fit = 0.01;
  static const double zoom[] = {1.0, 1.6, 2.5};
  // The zoom state is the index here, so it has to stay between 0 and 2; SetZoomState and
  // OnZoomOut see to that.
  return fit * zoom[m_nZoomState];
}

// Place of the i-th shown page, centred but no closer than 10 pixels to the left or top. In a
// client area of 830 by 620 with two pages of 2000 by 3000 the scale is 0.2, each page is 400 by
// 600, and the second runs from 420 to 820.
CRect CPreviewView::GetPageRect(int i) const {
  if (!m_pPreviewDC) return CRect();
  double s = scale();
  int w = (int)(m_pPreviewDC->GetDeviceCaps(HORZRES) * s), h = (int)(m_pPreviewDC->GetDeviceCaps(VERTRES) * s);
  CRect c;
  GetClientRect(&c);
  int slots = m_nZoomState == ZOOM_OUT ? (int)m_nPages : 1;
  int total = slots * w + (slots - 1) * 10;
  int x0 = std::max(10, (c.Width() - total) / 2), y0 = std::max(10, (c.Height() - h) / 2);
  return CRect(x0 + i * (w + 10), y0, x0 + i * (w + 10) + w, y0 + h);
}

void CPreviewView::LayoutPages() {
  if (!m_hWnd || !m_pPreviewDC) return;
  CRect last = GetPageRect(m_nZoomState == ZOOM_OUT ? (int)m_nPages - 1 : 0);
  SetScrollSizes(MM_TEXT, CSize(last.right + 10, last.bottom + 10));
}

void CPreviewView::UpdateBar() {
  if (!m_pToolBar || !m_pPreviewInfo) return;
  HWND bar = m_pToolBar->m_hWnd;
  // last may lie past the end. With two pages shown from page 5 of 5 it is 6, so Next is disabled
  // and shown comes to 1.
  UINT last = m_nCurrentPage + (m_nZoomState == ZOOM_OUT ? m_nPages : 1) - 1;
  ::EnableWindow(::GetDlgItem(bar, AFX_ID_PREVIEW_NEXT), last < m_pPreviewInfo->GetMaxPage());
  ::EnableWindow(::GetDlgItem(bar, AFX_ID_PREVIEW_PREV), m_nCurrentPage > m_pPreviewInfo->GetMinPage());
  ::EnableWindow(::GetDlgItem(bar, AFX_ID_PREVIEW_ZOOMIN), m_nZoomState != ZOOM_IN);
  ::EnableWindow(::GetDlgItem(bar, AFX_ID_PREVIEW_ZOOMOUT), m_nZoomState != ZOOM_OUT);
  ::EnableWindow(::GetDlgItem(bar, AFX_ID_PREVIEW_NUMPAGE), m_nZoomState == ZOOM_OUT);
  ::SetWindowText(::GetDlgItem(bar, AFX_ID_PREVIEW_NUMPAGE), m_nPages == 1 ? "两页(&T)" : "一页(&O)");
  UINT shown = std::min(last, m_pPreviewInfo->GetMaxPage()) - m_nCurrentPage + 1;
  OnDisplayPageNumber(m_nCurrentPage, std::max(shown, 1u));
}

// Takes the first line of the description for one page and the second for two, then fills in the
// numbers by hand. The text isn't used as a Format string, since a stray % would read arguments
// that aren't there. For pages 4 and 5, "%u-%u" becomes "4-5".
void CPreviewView::OnDisplayPageNumber(UINT nPage, UINT nPagesDisplayed) {
  if (!m_pPreviewInfo) return;
  // the line of the description for one page or for two
  const CString& desc = m_pPreviewInfo->m_strPageDesc;
  const int line = nPagesDisplayed > 1 ? 1 : 0;
  int start = 0;
  for (int i = 0; i < line && start >= 0; i++) {
    start = desc.Find('\n', start);
    if (start >= 0) start++;
  }
  CString format;
  // A missing second line leaves start at -1 and so an empty text.
  if (start >= 0) {
    int end = desc.Find('\n', start);
    format = end < 0 ? desc.Mid(start) : desc.Mid(start, end - start);
  }
  // only the numbers the description asks for, as unsigned figures: a %
  // sign of any other kind is shown as it stands
  CString text;
  const UINT numbers[2] = {nPage, nPage + nPagesDisplayed - 1};
  int used = 0;
  for (int i = 0; i < format.GetLength(); i++) {
    if (format[i] == '%' && i + 1 < format.GetLength() && format[i + 1] == 'u') {
      CString figure;
      figure.Format("%u", used < 2 ? numbers[used] : numbers[1]);
      ++used;
      text += figure;
      i++;
    } else if (format[i] == '%' && i + 1 < format.GetLength() && format[i + 1] == '%') {
      text += '%';
      i++;
    } else {
      text += format[i];
    }
  }
  m_strPageText = text;
  if (m_pToolBar && m_pToolBar->m_hWnd)
    if (HWND label = ::GetDlgItem(m_pToolBar->m_hWnd, AFX_ID_PREVIEW_PAGEDESC)) ::SetWindowText(label, text);
  if (CFrameWnd* frame = GetParentFrame())
    if (CWnd* bar = frame->GetMessageBar()) ::SetWindowText(bar->m_hWnd, text);
}

void CPreviewView::SetZoomState(UINT nNewState, UINT, CPoint) {
  m_nZoomState = (int)std::min<UINT>(nNewState, ZOOM_IN);
  LayoutPages();
  UpdateBar();
  Invalidate();
}

void CPreviewView::OnNextPage() { SetCurrentPage(m_nCurrentPage + 1, TRUE); }
// The test keeps the unsigned page number from wrapping round below zero.
void CPreviewView::OnPrevPage() { SetCurrentPage(m_nCurrentPage > 1 ? m_nCurrentPage - 1 : 1, TRUE); }
void CPreviewView::OnNumPageChange() {
  m_nPages = m_nPages == 1 ? 2 : 1;
  if (m_pPreviewInfo) m_pPreviewInfo->m_nNumPreviewPages = m_nPages;
  SetCurrentPage(m_nCurrentPage, TRUE);
}
void CPreviewView::OnZoomIn() { SetZoomState(m_nZoomState + 1, m_nCurrentPage, CPoint()); }
void CPreviewView::OnZoomOut() { SetZoomState(m_nZoomState > 0 ? m_nZoomState - 1 : 0, m_nCurrentPage, CPoint()); }

// Once a DC exists the close goes through the print view's own OnEndPrintPreview, so that an
// override can act on it. Without one the preparation failed, and the base version cleans up
// directly. The base version destroys this object, so no member may be used afterwards.
void CPreviewView::OnPreviewClose() {
  CView* print = m_pPrintView;
  if (print && m_pPreviewDC) {
    print->OnEndPrintPreview(m_pPreviewDC, m_pPreviewInfo, CPoint(0, 0), this);
  } else {
    CView::OnEndPrintPreview(m_pPreviewDC, m_pPreviewInfo, CPoint(0, 0), this);
  }
}

void CPreviewView::OnPreviewPrint() {
  CFrameWnd* frame = GetParentFrame();
  OnPreviewClose();  // this view is gone now
  if (frame) frame->SendMessage(WM_COMMAND, ID_FILE_PRINT);
}

BOOL CPreviewView::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  // The base class comes first, so that a derived preview view can handle these commands in its
  // message map.
  if (CScrollView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (nCode != CN_COMMAND) return FALSE;
  switch (nID) {
    case AFX_ID_PREVIEW_CLOSE:
      OnPreviewClose();
      return TRUE;
    case AFX_ID_PREVIEW_NUMPAGE:
      OnNumPageChange();
      return TRUE;
    case AFX_ID_PREVIEW_NEXT:
      OnNextPage();
      return TRUE;
    case AFX_ID_PREVIEW_PREV:
      OnPrevPage();
      return TRUE;
    case AFX_ID_PREVIEW_PRINT:
      OnPreviewPrint();
      return TRUE;
    case AFX_ID_PREVIEW_ZOOMIN:
      OnZoomIn();
      return TRUE;
    case AFX_ID_PREVIEW_ZOOMOUT:
      OnZoomOut();
      return TRUE;
    default:
      return FALSE;
  }
}

LRESULT CPreviewView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE) {
    LRESULT r = CScrollView::WindowProc(message, wParam, lParam);
    LayoutPages();
    return r;
  }
  if (message == WM_ERASEBKGND) return TRUE;  // OnDraw paints everything
  return CScrollView::WindowProc(message, wParam, lParam);
}

// Shows each page by letting the view print into the printer DC and then copying that image,
// scaled, to the screen.
void CPreviewView::OnDraw(CDC* pDC) {
  CRect all;
  GetClientRect(&all);
  CPoint scroll = GetDeviceScrollPosition();
  all.OffsetRect(scroll);
  all.right = std::max<LONG>(all.right, GetTotalSize().cx);
  all.bottom = std::max<LONG>(all.bottom, GetTotalSize().cy);
  pDC->FillSolidRect(&all, ::GetSysColor(COLOR_APPWORKSPACE));
  if (!m_pPreviewDC || !m_pPrintView) return;
  CDC* dc = m_pPreviewDC;
  int pw = dc->GetDeviceCaps(HORZRES), ph = dc->GetDeviceCaps(VERTRES);
  int slots = m_nZoomState == ZOOM_OUT ? (int)m_nPages : 1;
  for (int i = 0; i < slots; i++) {
    UINT page = m_nCurrentPage + i;
    if (page > m_pPreviewInfo->GetMaxPage()) break;
    // the page is drawn on the printer's page image, then shown scaled
    int saved = ::SaveDC(dc->m_hDC);
    // Filled before OnPrepareDC changes the mapping, while logical units are still device pixels.
    // The white also wipes out the previous page, as the same DC serves for each one.
    RECT whole{0, 0, pw, ph};
    ::FillRect(dc->m_hDC, &whole, (HBRUSH)::GetStockObject(WHITE_BRUSH));
    m_pPreviewInfo->m_nCurPage = page;
    // Set again for each page, as OnPrepareDC may have cleared it for an earlier one.
    m_pPreviewInfo->m_bContinuePrinting = TRUE;
    m_pPrintView->OnPrepareDC(dc, m_pPreviewInfo);
    if (!m_pPreviewInfo->m_bContinuePrinting) {
      ::RestoreDC(dc->m_hDC, saved);
      break;
    }
    m_pPreviewInfo->m_rectDraw.SetRect(0, 0, pw, ph);
    dc->DPtoLP(&m_pPreviewInfo->m_rectDraw);
    m_pPrintView->OnPrint(dc, m_pPreviewInfo);
    ::RestoreDC(dc->m_hDC, saved);
    // The restored DC is back in pixels, which the source rectangle of StretchBlt below relies on.
    CRect r = GetPageRect(i);
    CRect shadow = r;
    shadow.OffsetRect(3, 3);
    pDC->FillSolidRect(&shadow, RGB(64, 64, 64));
    pDC->SetStretchBltMode(HALFTONE);
    pDC->StretchBlt(r.left, r.top, r.Width(), r.Height(), dc, 0, 0, pw, ph, SRCCOPY);
    pDC->FrameRect(&r, CBrush::FromHandle((HBRUSH)::GetStockObject(BLACK_BRUSH)));
  }
  m_pPreviewInfo->m_nCurPage = m_nCurrentPage;
}

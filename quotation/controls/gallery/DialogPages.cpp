// The gallery's folder chooser and print preview pages.
#include <cstdio>

#include "mfc/ui/print.h"
#include "platform/present.h"
#include "quotation/controls/dialogs/Bars.h"
#include "quotation/controls/dialogs/PathDialog.h"
#include "quotation/controls/gallery/Gallery.h"
#include "quotation/foundation/helpers/MessagePump.h"

namespace {
// A daily report of a few lines, one page.
class CGalleryReportView : public CView {
  DECLARE_DYNCREATE(CGalleryReportView)
 public:
  void OnDraw(CDC* dc) override {
    const char* lines[] = {"黄金行情日报", "Au(T+D)  598.54  +1.20", "Ag(T+D)  7315    -12", "Au9999   597.80  +0.95"};
    int y = 40;
    for (const char* line : lines) {
      dc->TextOut(40, y, line);
      y += 40;
    }
  }
  // Puts a device mode into the print dialog's data before DoPreparePrinting, which then works
  // from it.
  BOOL OnPreparePrinting(CPrintInfo* info) override {
    info->SetMaxPage(1);
    PRINTDLG& pd = info->m_pPD->m_pd;
    pd.hDevMode = GlobalAlloc(GMEM_MOVEABLE, sizeof(DEVMODE));
    auto* dm = static_cast<DEVMODE*>(GlobalLock(pd.hDevMode));
    PlatformDefaultDevMode(dm);
    // Set after the defaults are filled in, which would otherwise overwrite it. A positive value
    // means dots per inch.
    dm->dmPrintQuality = 72;
    GlobalUnlock(pd.hDevMode);
    return DoPreparePrinting(info);
  }
};
IMPLEMENT_DYNCREATE(CGalleryReportView, CView)

void PumpAll() { messagepump::RunWaiting(); }
}  // namespace

// Returns 0 when a folder was chosen or the picture was saved, otherwise 1. With a shot path the
// dialog is modeless, because DoModal would not return until someone closed it. The result string
// is declared before the dialog that holds its address, so it outlives it.
int RunFolderPage(const std::string& shot) {
  CString result;
  CPathDialog dialog(nullptr, &result);
  if (!shot.empty()) {
    if (!dialog.Create(IDD_PATH_DIALOG, nullptr)) return 1;
    dialog.ShowWindow(SW_SHOW);
    dialog.UpdateWindow();
    PumpAll();
    const BOOL ok = PresentSavePNG(PresentFindSurface(dialog.m_hWnd), nullptr, shot.c_str());
    dialog.DestroyWindow();
    return ok ? 0 : 1;
  }
  if (dialog.DoModal() != IDOK) return 1;
  std::printf("%s\n", (LPCSTR)result);
  return 0;
}

CFrameWnd* CreatePreviewPage() {
  // Static because the print window still writes to it after this function has returned.
  static int open;  // the print window clears it as it closes
  open = 1;
  auto* frame = new CQelPrintWnd(nullptr, &open, nullptr);
  CCreateContext context;
  // The frame creates its view from this runtime class, which is why the report view needs the
  // DYNCREATE macros.
  context.m_pNewViewClass = RUNTIME_CLASS(CGalleryReportView);
  if (!frame->Create(nullptr, "打印预览", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(30, 30, 830, 630), nullptr, nullptr,
                     0, &context)) {
    delete frame;  // the print window leaves its deletion to its owner
    return nullptr;
  }
  frame->InitialUpdateFrame(nullptr, TRUE);
  // The frame gives the view it creates this pane id; the cast yields null if no view is there.
  auto* view = dynamic_cast<CView*>(CWnd::FromHandle(::GetDlgItem(frame->m_hWnd, AFX_IDW_PANE_FIRST)));
  if (!view || !view->DoPrintPreview(IDD_PREVIEW_BAR, view, RUNTIME_CLASS(CQelNewsPreView), new CPrintPreviewState)) {
    // The window goes first, then the object, since this frame does not delete itself.
    frame->DestroyWindow();
    delete frame;
    return nullptr;
  }
  frame->UpdateWindow();
  return frame;
}

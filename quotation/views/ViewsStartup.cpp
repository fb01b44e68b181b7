// The program's start of the page views: installs them in the shell's pages
// while the program's objects are constructed, before anything runs.
#include "quotation/shell/PageViews.h"
#include "quotation/views/ViewCutPage.h"

namespace {

constexpr UINT PageViewId = 0xE900;  // AFX_IDW_PANE_FIRST

CQVView* MakePageView(CWnd* frame, const RECT& rect) {
  auto* page = new CViewCutPage;
  if (!page->CreateView(frame, rect, PageViewId)) {
    delete page;
    return nullptr;
  }
  page->SetAutoDelete(true);  // from now on it goes with its window
  return page;
}

const bool g_viewsInstalled = (qshell::InstallPageViews({&MakePageView, "CViewCutPage"}), true);

}  // namespace

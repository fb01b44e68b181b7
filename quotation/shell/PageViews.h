#pragma once
// What the page views (a higher folder) give the shell's pages: the view a
// page frame hosts its panes in. The views folder installs its maker when
// the program starts; without one the pages draw their panes themselves.
// Main thread only.
#include <afxwin.h>

#include <functional>

class CQVView;

namespace qshell {

struct PageViewServices {
  // Creates a page view as a child of `frame` filling `rect` (device
  // units): the panes take it as their view, it draws them and passes them
  // input. The view deletes itself with its window. Null when it cannot be
  // made.
  std::function<CQVView*(CWnd* frame, const RECT& rect)> makePageView;
  // The view's class name, for the trace.
  const char* className = "";
};
void InstallPageViews(PageViewServices services);
const PageViewServices& InstalledPageViews();

}  // namespace qshell

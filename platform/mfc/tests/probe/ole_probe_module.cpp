// A library for the drag and drop tests, built twice ("OleProbeA.dll" and
// "OleProbeB.dll"), each with its own copy of the framework's window half
// as the suite's libraries have: a drop target over a window of its own, a
// window that starts a drag of a text when pressed, and sources for the
// clipboard that count their deletions.
#include <afxdlgs.h>
#include <afxole.h>

#include <string>

#include "probe_target.h"

#define PROBE_API extern "C" __attribute__((visibility("default")))

namespace {

using oleprobe::TextBlock;

CWnd* g_targetWnd = nullptr;

// The library's target, logging with "?" a window not its own object.
oleprobe::CLoggingTarget g_target;

class CProbeSource : public CWnd {
 public:
  std::string text;
  DROPEFFECT result = 12345;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_LBUTTONDOWN) {
      COleDataSource source;
      source.CacheGlobalData(CF_TEXT, TextBlock(text));
      result = source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
      return 0;
    }
    return CWnd::WindowProc(m, w, l);
  }
};
CProbeSource* g_source = nullptr;

// A clipboard source that counts its deletion where it was told to.
class CCountedSource : public COleDataSource {
 public:
  int* deleted = nullptr;
  ~CCountedSource() override {
    if (deleted) ++*deleted;
  }
};

}  // namespace

// The library's target over a new top-level window at the screen rectangle.
PROBE_API HWND ProbeCreateTarget(int x, int y, int cx, int cy) {
  if (!g_targetWnd) g_targetWnd = new CWnd;
  if (!g_targetWnd->CreateEx(0, AfxRegisterWndClass(0), "probe target", WS_POPUP | WS_VISIBLE, x, y, cx, cy, nullptr,
                             nullptr))
    return nullptr;
  g_target.own = g_targetWnd;
  g_target.log.clear();
  return g_target.Register(g_targetWnd) ? g_targetWnd->m_hWnd : nullptr;
}
PROBE_API const char* ProbeTargetLog() { return g_target.log.c_str(); }

// A window that drags `text` when pressed.
PROBE_API HWND ProbeCreateSource(const char* text, int x, int y, int cx, int cy) {
  if (!g_source) g_source = new CProbeSource;
  g_source->text = text;
  g_source->result = 12345;
  if (!g_source->CreateEx(0, AfxRegisterWndClass(0), "probe source", WS_POPUP | WS_VISIBLE, x, y, cx, cy, nullptr,
                          nullptr))
    return nullptr;
  return g_source->m_hWnd;
}
PROBE_API DROPEFFECT ProbeSourceResult() { return g_source ? g_source->result : 12345; }

PROBE_API void ProbeDestroyWindows() {
  g_target.Revoke();
  if (g_targetWnd) g_targetWnd->DestroyWindow();
  if (g_source) g_source->DestroyWindow();
  delete g_targetWnd;
  delete g_source;
  g_targetWnd = nullptr;
  g_source = nullptr;
}

// Puts `text` on the clipboard through a source of this library, which
// adds one to *deleted when it goes; the source.
PROBE_API COleDataSource* ProbeSetClipboard(const char* text, int* deleted) {
  auto* source = new CCountedSource;
  source->deleted = deleted;
  source->CacheGlobalData(CF_TEXT, TextBlock(text));
  source->SetClipboard();
  return source;
}
PROBE_API COleDataSource* ProbeClipboardOwner() { return COleDataSource::GetClipboardOwner(); }

// The drag and scroll settings as this library's copy of the framework has
// them (distance, delay, inset, scroll delay, scroll interval), set first
// when `set` is given; and its colour dialog's custom colours.
PROBE_API void ProbeDragSettings(const int* set, int* got) {
  if (set) {
    COleDropSource::nDragMinDist = (UINT)set[0];
    COleDropSource::nDragDelay = (UINT)set[1];
    COleDropTarget::nScrollInset = set[2];
    COleDropTarget::nScrollDelay = (UINT)set[3];
    COleDropTarget::nScrollInterval = (UINT)set[4];
  }
  got[0] = (int)COleDropSource::nDragMinDist;
  got[1] = (int)COleDropSource::nDragDelay;
  got[2] = COleDropTarget::nScrollInset;
  got[3] = (int)COleDropTarget::nScrollDelay;
  got[4] = (int)COleDropTarget::nScrollInterval;
}
PROBE_API COLORREF* ProbeDialogCustomColors() {
  CColorDialog dialog;
  return dialog.m_cc.lpCustColors;
}

// A library for the drag and drop tests, built twice ("OleProbeA.dll" and
// "OleProbeB.dll"), each with its own copy of the framework's window half
// as the suite's libraries have: a drop target over a window of its own, a
// window that starts a drag of a text when pressed, and sources for the
// clipboard that count their deletions.
#include <afxole.h>

#include <string>

#define PROBE_API extern "C" __attribute__((visibility("default")))

namespace {

std::string Text(HGLOBAL h) {
  if (!h) return "<none>";
  std::string s(static_cast<const char*>(GlobalLock(h)), GlobalSize(h));
  GlobalUnlock(h);
  s.resize(strlen(s.c_str()));
  return s;
}

HGLOBAL Block(const std::string& s) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, s.size() + 1);
  memcpy(GlobalLock(h), s.c_str(), s.size() + 1);
  GlobalUnlock(h);
  return h;
}

CWnd* g_targetWnd = nullptr;

// Logs "enter", "over" (once in a row), "leave" and "drop <text>", each
// with "?" when the window it is handed is not this library's own object.
class CProbeTarget : public COleDropTarget {
 public:
  std::string log;
  void note(const std::string& what, CWnd* wnd) {
    log += (log.empty() ? "" : ",") + what + (wnd == g_targetWnd ? "" : "?");
  }
  DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject*, DWORD, CPoint) override {
    note("enter", wnd);
    return DROPEFFECT_COPY;
  }
  DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject*, DWORD, CPoint) override {
    if (log.size() < 4 || log.compare(log.size() - 4, 4, "over") != 0) note("over", wnd);
    return DROPEFFECT_COPY;
  }
  void OnDragLeave(CWnd* wnd) override { note("leave", wnd); }
  BOOL OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT, CPoint) override {
    HGLOBAL h = data->GetGlobalData(CF_TEXT);
    note("drop " + Text(h), wnd);
    GlobalFree(h);
    return TRUE;
  }
} g_target;

class CProbeSource : public CWnd {
 public:
  std::string text;
  DROPEFFECT result = 12345;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_LBUTTONDOWN) {
      COleDataSource source;
      source.CacheGlobalData(CF_TEXT, Block(text));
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
  source->CacheGlobalData(CF_TEXT, Block(text));
  source->SetClipboard();
  return source;
}
PROBE_API COleDataSource* ProbeClipboardOwner() { return COleDataSource::GetClipboardOwner(); }

#pragma once
// What the drag and drop tests' program and their probe libraries share: a
// global block of a text and the text of one, and a drop target that logs "enter", "over" (once
// in a row), "leave" and "drop <text>", each with "?" when the window it is
// handed is not `own`.
#include <afxole.h>

#include <cstring>
#include <string>

namespace oleprobe {

inline HGLOBAL TextBlock(const std::string& s) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, s.size() + 1);
  memcpy(GlobalLock(h), s.c_str(), s.size() + 1);
  GlobalUnlock(h);
  return h;
}

inline std::string BlockText(HGLOBAL h) {
  if (!h) return "<none>";
  std::string s(static_cast<const char*>(GlobalLock(h)), GlobalSize(h));
  GlobalUnlock(h);
  s.resize(strlen(s.c_str()));
  return s;
}

class CLoggingTarget : public COleDropTarget {
 public:
  CWnd* own = nullptr;
  std::string log;
  void note(const std::string& what, CWnd* wnd) { log += (log.empty() ? "" : ",") + what + (wnd == own ? "" : "?"); }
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
    note("drop " + BlockText(h), wnd);
    GlobalFree(h);
    return TRUE;
  }
};

}  // namespace oleprobe

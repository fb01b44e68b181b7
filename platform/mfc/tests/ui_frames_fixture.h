#pragma once
// The sample programs of the frame, document and view tests: a note
// document of text lines, views that record what they are told, frames and
// an application that record which of them handled a command.
#include <afxwin.h>

#include <string>
#include <vector>

#include "platform/mfc/tests/ui_frames_resource.h"

namespace frames_test {

// Who handled the commands, in order ("view", "doc", "frame", "app").
inline std::vector<std::string>& Handled() {
  static std::vector<std::string> v;
  return v;
}

class CNoteDoc : public CDocument {
  DECLARE_DYNCREATE(CNoteDoc)
 public:
  CStringArray m_lines;
  BOOL m_bBold = FALSE;
  int m_nDeleted = 0;
  static int s_alive;
  CNoteDoc() { s_alive++; }
  ~CNoteDoc() override { s_alive--; }
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << (DWORD)m_lines.GetSize() << (BYTE)m_bBold;
      for (INT_PTR i = 0; i < m_lines.GetSize(); i++) ar << m_lines[i];
    } else {
      DWORD n;
      BYTE bold;
      ar >> n >> bold;
      m_bBold = bold;
      for (DWORD i = 0; i < n; i++) {
        CString s;
        ar >> s;
        m_lines.Add(s);
      }
    }
  }
  void DeleteContents() override {
    m_lines.RemoveAll();
    m_bBold = FALSE;
    m_nDeleted++;
  }
  afx_msg void OnBold() {
    Handled().push_back("doc");
    m_bBold = !m_bBold;
  }
  DECLARE_MESSAGE_MAP()
};

struct UpdateCall {
  CView* sender;
  LPARAM hint;
};

class CNoteView : public CView {
  DECLARE_DYNCREATE(CNoteView)
 public:
  int m_nInitial = 0;
  std::vector<UpdateCall> m_updates;
  std::vector<std::string> m_activations;  // "+" activated, "-" deactivated
  CNoteDoc* GetDoc() const { return (CNoteDoc*)m_pDocument; }
  void OnInitialUpdate() override {
    m_nInitial++;
    CView::OnInitialUpdate();
  }
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override {
    m_updates.push_back({pSender, lHint});
    CView::OnUpdate(pSender, lHint, pHint);
  }
  void OnActivateView(BOOL bActivate, CView* a, CView* d) override {
    m_activations.push_back(bActivate ? "+" : "-");
    CView::OnActivateView(bActivate, a, d);
  }
  void OnDraw(CDC* pDC) override {
    CNoteDoc* doc = GetDoc();
    if (!doc) return;
    for (INT_PTR i = 0; i < doc->m_lines.GetSize(); i++) pDC->TextOut(4, 4 + 16 * (int)i, doc->m_lines[i]);
  }
  afx_msg void OnAppend() {
    Handled().push_back("view");
    GetDoc()->m_lines.Add("行");
    GetDoc()->SetModifiedFlag();
    GetDoc()->UpdateAllViews(this, 1);
  }
  afx_msg void OnUpdateBold(CCmdUI* pCmdUI) { pCmdUI->SetCheck(GetDoc()->m_bBold); }
  afx_msg void OnUpdateOff(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
  afx_msg void OnOff() { Handled().push_back("off"); }
  DECLARE_MESSAGE_MAP()
};

class CNoteFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CNoteFrame)
 public:
  afx_msg void OnFrameOnly() { Handled().push_back("frame"); }
  afx_msg void OnAppend() { Handled().push_back("frame-append"); }
  DECLARE_MESSAGE_MAP()
};

class CNoteApp : public CWinApp {
 public:
  CNoteApp() : CWinApp("记事") {}
  afx_msg void OnAppOnly() { Handled().push_back("app"); }
  DECLARE_MESSAGE_MAP()
};

// Handles what is pending as the application's message loop would: each
// message passes PreTranslateMessage (accelerators) first. A WM_QUIT is
// taken off the queue and reported.
bool PumpApp();
// A key with modifiers, each event through PumpApp.
void KeyApp(UINT vk, std::initializer_list<UINT> modifiers = {});
// The full path the framework keeps for `path`.
CString FullPath(LPCSTR path);
// Takes a pending WM_QUIT off the queue; TRUE when there was one.
bool TakeQuit();

// The text of a menu item, found by command id or by position as `flags` says.
inline std::string MenuText(HMENU m, UINT item, UINT flags) {
  char buf[256] = "";
  ::GetMenuString(m, item, buf, sizeof buf, flags);
  return buf;
}

}  // namespace frames_test

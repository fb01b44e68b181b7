#pragma once
// The main panel of the main window, which hosts the docked and tabbed panel
// layout, and the button strip that list panels place beside their lists.
//
// Until the toolkit's panel layout manager is part of the build, the main
// panel lays the panels out itself in the default arrangement (the
// quotation table above, the trading tabs below) and keeps the name of the
// current layout in the layout file ("layout", "cur_layout"), written only
// while the main window exists, is maximised and is not minimised.
#include <string>
#include <vector>

#include "client/controls/BaseDialog.h"

class CMainPanel : public CDialog {
 public:
  explicit CMainPanel(CWnd* mainWindow);

  // The layout file and the window whose state decides the saving.
  void SetLayoutFile(const std::string& path) { m_layoutFile = path; }
  // Writes the current layout's name when the main window is maximised.
  bool SaveCurrentLayout();
  const std::string& GetCurrentLayout() const { return m_layout; }
  // The tab titles of the two areas, upper first.
  void SetTabs(const std::vector<std::string>& upper, const std::vector<std::string>& lower);

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg LRESULT OnQueryPanel(WPARAM, LPARAM) { return 1; }
  afx_msg LRESULT OnDockWindow(WPARAM, LPARAM) { return 0; }
  DECLARE_MESSAGE_MAP()

 private:
  CWnd* m_mainWindow;
  std::string m_layoutFile;
  std::string m_layout;
  std::vector<std::string> m_upper, m_lower;
};

class CScrollPanelDlg : public CBaseDialog {
 public:
  explicit CScrollPanelDlg(CWnd* parent);

  void SetOwnerWnd(CWnd* owner) { m_owner = owner; }
  void AddChild(CWnd* child) { m_children.push_back(child); }
  // Lines the children up from the left: x from 5, each moved 1 pixel
  // below the client top with the client height less that, its width
  // kept, 8 pixels apart.
  void LayoutChildren();

 protected:
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void ApplyFonts() override;
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  std::vector<CWnd*> m_children;
  CWnd* m_owner = nullptr;
};

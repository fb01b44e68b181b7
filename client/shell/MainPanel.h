#pragma once
// The main panel of the main window, which hosts the docked and tabbed panel
// layout, and the button strip that list panels place beside their lists.
//
// The main panel hands its splitter to the panel layout manager, which
// builds the layout of the layout file (Setting\Layout.ini) from the page
// windows the main window lends it, and writes the current layout back
// ("layout", "cur_layout") when the panel is destroyed, only while the main
// window exists, is maximised and is not minimised.
#include <string>
#include <vector>

#include "client/controls/BaseDialog.h"
#include "client/controls/DragBaseDlg.h"

class CCommandBase;

class CMainPanel : public CDragBaseDlg {
 public:
  // `mainWindow` is the main window as the layout manager asks it.
  CMainPanel(CWnd* mainWindow, CCommandBase* commands);

  // The layout file; the configuration's layout file when none is set.
  void SetLayoutFile(const std::string& path) { m_layoutFile = path; }
  const std::string& GetLayoutFile() const { return m_layoutFile; }
  // Writes the current layout when the main window is maximised.
  void SaveCurrentLayout();

  BOOL OnInitDialog() override;

 protected:
  afx_msg void OnDestroy();
  afx_msg LRESULT OnQueryPanel(WPARAM, LPARAM) { return 1; }
  afx_msg LRESULT OnDockWindow(WPARAM, LPARAM) { return 0; }
  DECLARE_MESSAGE_MAP()

 private:
  CCommandBase* m_commands;
  std::string m_layoutFile;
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

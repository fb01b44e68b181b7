#pragma once
// The main panel of the main window, which hosts the docked and tabbed panel
// layout (the button strip of the list panels is ScrollPanelDlg.h).
//
// The main panel hands its splitter to the panel layout manager, which
// builds the layout of the layout file (Setting\Layout.ini) from the page
// windows the main window lends it, and writes the current layout back
// ("layout", "cur_layout") when the panel is destroyed, only while the main
// window exists, is maximised and is not minimised.
#include <string>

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

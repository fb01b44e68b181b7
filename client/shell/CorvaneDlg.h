#pragma once
// The main window of the trading client, run modally after a successful
// login. It builds its menu bar from the menu definition, hosts the main
// panel with the panel layout and the status line, keeps the table of the
// modeless windows its commands open (one per command id: a second request
// shows the open window again, closing it forgets it), runs the client-wide
// timers and notification registrations, and ends through one confirmation
// routine for exit (kind 0), restart (1), logout (2) and the forced end (4).
#include <map>
#include <string>

#include <afxwin.h>

#include "client/business/CommandBase.h"
#include "client/shell/MainPanel.h"
#include "client/shell/UnCaptionBaseDlg.h"

struct MenuItem;

// The kinds of ending of the confirmation routine.
constexpr int kEndExit = 0;
constexpr int kEndRestart = 1;
constexpr int kEndLogout = 2;
constexpr int kEndForced = 4;

// Fills `menu` from the visible children of `node`: popups for nodes with
// children or without a command (left out when nothing of them is shown),
// string items for commands. True when anything was appended.
bool FillMenuFromNode(HMENU menu, const MenuItem& node);

class CCorvaneDlg : public CUnCaptionBaseDlg, public CCommandMgr {
 public:
  explicit CCorvaneDlg(CWnd* parent = nullptr);
  ~CCorvaneDlg() override;

  // ---- the command window table ----
  // The window kept under `key`; an entry whose window was destroyed is
  // removed and none reported.
  CWnd* FindCmdWnd(int key);
  void AddCmdWnd(int key, CWnd* window);
  // Centres the window on its parent and shows it on top.
  void ShowCmdWnd(CWnd* window);
  // Enables and shows (1) or disables and hides (0) every kept window.
  void ShowCommandWindows(int show);
  size_t CommandWindowCount() const { return m_cmdWnds.size(); }

  // The handler of WM_COMMAND 1025 to 65535.
  void OnCommandRange(UINT id);
  // The confirmation routine: 1 when the window ends, 0 when declined.
  int ConfirmExit(int kind);

  HMENU GetMenuBar() const { return m_menuBar; }
  CMainPanel& GetMainPanel() { return m_mainPanel; }
  // The window that shows the logged-in customer at the bottom.
  CWnd& GetStatusBar() { return m_statusBar; }

 protected:
  BOOL OnInitDialog() override;
  void InitStyle() override;
  void OnOK() override {}
  void OnCancel() override;
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg void OnClose();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnSysCommand(UINT id, LPARAM lParam);
  afx_msg LRESULT OnCloseMessage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCommandWindowClosing(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnIgnored(WPARAM, LPARAM) { return 0; }
  afx_msg LRESULT OnRunWarningCommand(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void Layout();
  void OpenStandard(int id, const std::string& caption, bool keepOnlyWhenMade);
  void OpenTemplateQuery(int id, const MenuItem& node);
  void DestroyCommandWindows();

  std::map<int, CWnd*> m_cmdWnds;
  CMainPanel m_mainPanel;
  CStatic m_statusBar;
  HMENU m_menuBar = nullptr;
  bool m_hotKeyRegistered = false;
  bool m_ending = false;
};

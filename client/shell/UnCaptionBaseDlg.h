#pragma once
// The frame of the main window: a dialog without the system caption that
// draws its own title bar (the toolkit's CTitleBar, control 2019, 22 pixels
// high, across the client width) with the title text and the menu bar,
// maximises into the work area without a frame and restores with a sizing
// frame. In link mode the title bar is hidden and its buttons do nothing.
#include <string>

#include <afxwin.h>

#include "client/controls/MenuXP.h"
#include "client/controls/TitleBar.h"

class CUnCaptionBaseDlg : public CDialog {
 public:
  static constexpr int kTitleBarHeight = CTitleBar::kBarHeight;

  CUnCaptionBaseDlg(UINT templateId, CWnd* parent);
  ~CUnCaptionBaseDlg() override;

  // Stores the title text (the derived class calls it from its style hook).
  void SetTitle(const std::string& title) { m_title = title; }
  const std::string& GetTitle() const { return m_title; }
  // The menu the title bar shows; owned by the frame until the title bar
  // takes it when it is created. Called from the style hook.
  void SetMenuBar(CMenuXP* menu);
  CTitleBar& GetTitleBar() { return m_titleBar; }
  // The menu the title bar shows, or null.
  CMenu* GetMenuBar();
  // Called in OnInitDialog before the title bar exists.
  virtual void InitStyle() {}

 protected:
  BOOL OnInitDialog() override;
  void LayoutTitleBar();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnSysCommand(UINT id, LPARAM lParam);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
  afx_msg void OnWindowPosChanging(WINDOWPOS* pos);
  afx_msg LRESULT OnHelp(WPARAM, LPARAM) { return TRUE; }
  DECLARE_MESSAGE_MAP()

 protected:
  std::string m_title;
  CTitleBar m_titleBar;
  // The menu before the title bar took it.
  CMenuXP* m_pendingMenu = nullptr;
};

#pragma once
// The frame of the main window: a dialog without the system caption that
// draws its own title bar (control 2019, 22 pixels high, across the client
// width) with the title text and the menu bar, maximises into the work area
// without a frame and restores with a sizing frame.
#include <string>

#include <afxwin.h>

// The title bar of the caption-less frame: the title text, then the captions
// of the menu bar's top-level popups; a click on a caption opens its popup
// and a chosen item reaches the frame as WM_COMMAND.
class CFrameTitleBar : public CWnd {
 public:
  static constexpr int kHeight = 22;

  BOOL Create(CWnd* parent, UINT id);
  void SetTitle(const std::string& title);
  void SetMenuBar(HMENU menu) {
    m_menu = menu;
    Invalidate();
  }
  HMENU GetMenuBar() const { return m_menu; }
  void EnableSysButtons(bool enable) { m_sysButtons = enable; }
  bool SysButtonsEnabled() const { return m_sysButtons; }
  // The caption rectangle of top-level popup `index` in client
  // coordinates; empty when there is none.
  CRect MenuCaptionRect(int index);

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  int TitleWidth(HDC dc);
  std::string m_title;
  HMENU m_menu = nullptr;
  bool m_sysButtons = true;
};

class CUnCaptionBaseDlg : public CDialog {
 public:
  CUnCaptionBaseDlg(UINT templateId, CWnd* parent);

  void SetTitle(const std::string& title) { m_title = title; }
  const std::string& GetTitle() const { return m_title; }
  CFrameTitleBar& GetTitleBar() { return m_titleBar; }
  // Called in OnInitDialog before the title bar exists.
  virtual void InitStyle() {}

 protected:
  BOOL OnInitDialog() override;
  void LayoutTitleBar();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnSysCommand(UINT id, LPARAM lParam);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
  afx_msg LRESULT OnHelp(WPARAM, LPARAM) { return TRUE; }
  DECLARE_MESSAGE_MAP()

 protected:
  std::string m_title;
  CFrameTitleBar m_titleBar;
};

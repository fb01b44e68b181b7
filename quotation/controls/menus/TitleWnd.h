#pragma once
// The main window's own caption: the menu bar at the left and, beside it,
// a dialog with the program icon, the window title at the golden-section
// point of the free width and the minimise, maximise, restore and close
// buttons.
#include <afxwin.h>

#include "quotation/controls/bars/FrameCut.h"
#include "quotation/controls/dialogs/BaseDialog.h"
#include "quotation/controls/dialogs/QelButton.h"
#include "quotation/controls/menus/MenuToolBar.h"

constexpr UINT IDD_SYSBUTTONS = 10374;
constexpr UINT IDC_SYS_MINIMIZE = 1000, IDC_SYS_MAXIMIZE = 1001, IDC_SYS_CLOSE = 1002, IDC_SYS_RESTORE = 1003;
constexpr UINT TitleBarId = 1033;
constexpr UINT ProgramIconId = 10111;
constexpr int SysButtonsWidth = 74;

// Where the title starts: (width - title width - 74) * 0.382 - 25.
int TitleLeft(int clientWidth, int titleWidth);

class CSysButtonDlg : public CQelBaseDialog {
 public:
  CSysButtonDlg() : CQelBaseDialog(IDD_SYSBUTTONS, nullptr) {}
  ~CSysButtonDlg() override;
  BOOL OnInitDialog() override;
  void LayoutButtons();

  CFrameWnd* m_pMainFrame = nullptr;
  CSkinButton m_minimize, m_maximize, m_restore, m_close;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Paint();
  HFONT m_titleFont = nullptr;
};

class CTitleWnd : public CFrameCutWnd {
  DECLARE_DYNAMIC(CTitleWnd)
 public:
  CTitleWnd();
  CMenuToolBar m_menuBar;
  CSysButtonDlg m_sysButtons;

 protected:
  // The bar's own grey does not paint over its children.
  BOOL PreCreateWindow(CREATESTRUCT& cs) override {
    cs.style |= WS_CLIPCHILDREN;
    return CFrameCutWnd::PreCreateWindow(cs);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

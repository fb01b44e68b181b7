#pragma once
// The gallery: the controls of the library on pages of their own, shown by
// the qv-gallery program for a look and driven by the tests on a private X
// server. Page "--dialog": a dialog on the skinned base with every kind of
// button, a nested child page and the caption's drawn help button. Page
// "--frame": a main window's top area (the drawn caption with the menu bar
// and system buttons, the band with its host dialog, lock button and
// floating button strip), the page tab bar with three pages and the
// trading area's cool bar at the bottom. Page
// "--bars": a page frame with the right panel (a settings list whose colour
// row opens the palette), the status panel, the tool button column, the
// page tab strip, a page view with its title and the floating data box. Pages "--folder" and "--preview": the folder
// chooser over the file system and the print preview with its margin bar.
// Page "--kit": the lists, scroll bar, progress bar, message boxes and chat
// log of the dialog kit.
#include <string>
#include <vector>

#include "quotation/controls/bars/CoolBar.h"
#include "quotation/controls/bars/DlgToolBar.h"
#include "quotation/controls/bars/FloatToolBar.h"
#include "quotation/controls/bars/TabBar.h"
#include "quotation/controls/bars/ToolBarDlg.h"
#include "quotation/controls/menus/TitleWnd.h"

#include "quotation/controls/dialogs/BaseDialog.h"
#include "quotation/controls/dialogs/Edits.h"
#include "quotation/controls/dialogs/ListBase.h"
#include "quotation/controls/dialogs/ScrollBarEx.h"
#include "quotation/controls/dialogs/ScrollWrappers.h"
#include "quotation/controls/dialogs/QVListBox.h"
#include "quotation/controls/menus/SuperTitle.h"
#include "quotation/controls/palette/CutPageBox.h"
#include "quotation/controls/gallery/gallery_resource.h"

class CGalleryNestedPage : public CQelBaseDialog {
 public:
  CGalleryNestedPage() : CQelBaseDialog(IDD_QV_NESTED, nullptr) {}
};

class CGalleryDialog : public CQelBaseDialog {
 public:
  CGalleryDialog() : CQelBaseDialog(IDD_QV_DIALOG, nullptr) {}
  // Button clicks the dialog received, by control id.
  std::vector<int> clicks;
  CGalleryNestedPage nested;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CGalleryFrame : public CMDIFrameWnd {
 public:
  // Creates the frame with its top area and three pages.
  BOOL CreateFrame();
  // Shows the frame with the band's host dialog above it.
  void ShowFrame();
  CTitleWnd title;
  static constexpr int CaptionHeight = 30;
  CAutoScalingToolBar band;
  CFloatToolBar strip;
  CTabBar tabs;
  CCoolBar cool;  // the trading area's bar, docked at the bottom
  CEdit coolContent;
  std::vector<UINT> commands;
  std::vector<std::string> floatCommands;  // "id data"

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void RecalcLayout(BOOL notify = TRUE) override;
};

// The page view of the bars page: it keeps the keys it is given.
class CGalleryPageView : public CWnd {
 public:
  std::vector<std::pair<UINT, WPARAM>> keys;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CGalleryBarsFrame : public CFrameWnd,
                          public DockBarHost,
                          public ViewTitleHost,
                          public SettingsListHost,
                          public CutPageBoxHost {
 public:
  CGalleryBarsFrame();
  ~CGalleryBarsFrame() override;
  // Creates the frame, its bars, the page view with its title and the data box.
  BOOL CreateFrame(const CRect& place);
  CGalleryPageView page;
  CSuperTitle* title = nullptr;
  CDlgToolBarBase* right = nullptr;
  CDlgToolBarBase* tools = nullptr;  // the tool button column at the left
  CDlgToolBarBase* pages = nullptr;  // the page tab strip at the bottom
  CTabCtrl* pageTabs = nullptr;
  std::vector<UINT> commands;
  CDlgToolBarBase* status = nullptr;
  CQVListBox* settings = nullptr;
  CCutPageBox* box = nullptr;
  CStringArray values;
  StockUserInfo gold;
  COLORREF rising = RGB(255, 0, 0);
  uint64_t flags = 0;

  // the hosts
  CWnd* ActiveChildFrame() override { return this; }
  CWnd* ActivatePageView() override { return page.m_hWnd ? &page : nullptr; }
  CWnd* CreateRightView(CWnd* bar, UINT id) override;
  void DestroyRightView(CWnd* view) override;
  CWnd* CreateStatusWindow(CWnd* bar, UINT id) override;
  CWnd* CreateCoolTab(CWnd* parent, DWORD style) override;
  StockUserInfo* FindStock(const CodeInfo* code) override;
  bool FindColor(int id, COLORREF& colour, int& penStyle, int& penWidth) override;
  void SetColor(int id, COLORREF colour) override;
  bool FindOption(int id, uint64_t& bit, CString& text) override;
  uint64_t& OptionFlags() override { return flags; }
  CWnd* TopLevelMainWnd() override { return this; }

 protected:
  void PostNcDestroy() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

// The dialog kit page: a check list (kind 18), a drag-out list (kind 8), a
// list whose cell is too narrow for its text, the bitmap scroll bar (0..99,
// page 10), the progress bar at half, the "ask again" and countdown boxes
// behind two buttons, and the chat log. It keeps what its controls told it.
constexpr UINT IDC_KIT_CHECKS = 2001, IDC_KIT_DRAGS = 2002, IDC_KIT_CUT = 2003, IDC_KIT_SCROLL = 2004,
               IDC_KIT_PROGRESS = 2005, IDC_KIT_ASK = 2006, IDC_KIT_COUNTDOWN = 2007, IDC_KIT_LOG = 2008;
class CGalleryKitPage : public CWnd {
 public:
  ~CGalleryKitPage() override;
  BOOL CreatePage(const CRect& place);
  CQelListCtrlBase checks, drags, cut;
  CImageList images;
  CScrollBarEx scroll;
  CQelProgressCtrl progress;
  CButton ask, countdown;
  CChatRichEd log;
  bool deleteOnClose = false;

  std::vector<int> toggled;                                    // the check list's toggles: the new picture
  std::vector<WPARAM> dragged;                                 // the drag-out list: 0 outside, 1 dropped
  std::vector<std::pair<WPARAM, unsigned long long>> scrolls;  // scroll codes with their time (ms)
  std::vector<int> asked;                                      // the "ask again" box's answers
  std::vector<std::pair<int, int>> counted;                    // the countdown's answer and who closed it

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;
  std::vector<HBITMAP> m_bitmaps;
};

// The folder chooser page: modal, printing the chosen folder's path (with a
// shot path: painted once and written to it).
int RunFolderPage(const std::string& shot);
// The print preview page: the print window previewing a one-page report.
CFrameWnd* CreatePreviewPage();

// Runs the program: "--dialog" (the default) shows the dialog page until it
// is closed, "--frame" the frame page, "--bars" the bars page, "--folder"
// the folder chooser, "--preview" the print preview, "--kit" the dialog kit; "--shot PATH" writes a PNG of the painted
// page and ends.
int RunGallery(int argc, char** argv);

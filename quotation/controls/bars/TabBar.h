#pragma once
// The page tab bar at the main frame's left edge: one skinned button per
// open page frame, its title written top to bottom, the current page marked
// and closable from a close box, and a menu to close, close the others,
// maximise or restore. The last tab is never dropped.
#include <afxcmn.h>
#include <afxwin.h>

#include <vector>

#include "quotation/controls/dialogs/Bars.h"

// The bar's template and control id; the buttons' control id, also the
// message that closes the menu's tab; the tab menu's commands.
constexpr UINT IDD_TABBAR = 10326;
constexpr UINT TabButtonId = 1937;
constexpr UINT WM_TABBAR_SELECT = WM_USER + 1;
constexpr UINT WM_TABBAR_CLOSE = 1937;
constexpr UINT ID_TAB_CLOSE = 1938, ID_TAB_MAXIMIZE = 1939, ID_TAB_CLOSEOTHERS = 1940, ID_TAB_RESTORE = 1941;

// The theme's section of the tab bar's pictures.
constexpr const char* TabBarSkinSection = "tabbar";
// Writes a theme of plain pictures of the tab bar's layout (a four-frame
// tab strip, a two-frame close box, an icon and the bar's background) and
// its "theme.ini" naming them into the folder (ending in a backslash); the
// theme file, empty when a file could not be written.
CString WriteTabBarTheme(const CString& folder);

// The text with a line break after every character (GBK pairs kept whole).
CString VerticalText(const CString& text);

class CTabBar;

class CTabButton : public CButton {
  DECLARE_DYNAMIC(CTabButton)
 public:
  ~CTabButton() override;
  int LoadSkin(const CString& file, const CString& section);
  void SetFrame(CWnd* frame) { m_pFrame = frame; }
  CWnd* Frame() const { return m_pFrame; }
  void DrawItem(LPDRAWITEMSTRUCT item) override;
  // The close box of a current tab in client coordinates.
  CRect CloseBox() const;

  BOOL m_bHover = FALSE;
  BOOL m_bSelected = FALSE;
  BOOL m_bCloseHot = FALSE;
  RECT m_rcClose{};

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  CTabBar* Bar() const;
  void ShowMenu(CPoint screen);

  CWnd* m_pFrame = nullptr;
  HBITMAP m_bmpBmpBkgnd = nullptr;
  HBITMAP m_bmpClose = nullptr;
  HBITMAP m_bmpIcon = nullptr;
  CFont m_font;
  CToolTipCtrl m_tooltip;
};

class CTabBar : public CDialogBarBase {
  DECLARE_DYNAMIC(CTabBar)
 public:
  struct TabRecord {
    CWnd* pFrame;
    CTabButton* pButton;
  };
  ~CTabBar() override;

  int LoadSkin(const CString& file, const CString& section);
  int AddTab(CWnd* frame, const CString& title);
  int RemoveTab(HWND button, BOOL really);
  int RemoveTabByFrame(CWnd* frame, BOOL really);
  // A frame that goes by another way than its tab (destroyed with its
  // document, or with the program) loses its tab, also the last one; the
  // frame itself is left alone. The tab's old index, -1 without one.
  int ForgetFrame(CWnd* frame);
  CTabButton* FindButton(CWnd* frame) const;
  CWnd* FindFrame(CTabButton* button) const;
  int SelectButton(CTabButton* button);
  int SetCurSel(int index);
  int GetCurSel() const { return m_nCurSel; }
  int GetTabCount() const { return int(m_tabs.size()); }
  CWnd* GetTabFrame(int index) const;
  CTabButton* GetTabButton(int index) const;
  int SetTabText(CWnd* frame, const CString& text);

  void SetMenuButton(CTabButton* button) { m_pMenuButton = button; }
  CTabButton* MenuButton() const { return m_pMenuButton; }
  void CloseMenuTab();
  void MaximizeMenuTab();
  BOOL IsMenuTabZoomed() const;
  void CloseOtherTabs();
  void RestoreMenuTab();

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void LayoutTabs();
  // Deletes the record and its button and lays the rest out; its index,
  // -1 when it is not the bar's.
  int DropRecord(TabRecord* record);
  void Paint();

  std::vector<TabRecord*> m_tabs;
  int m_nCurSel = 0;
  int m_nTabWidth = 20;
  int m_nTabHeight = 90;
  HBITMAP m_imgBack = nullptr;
  CString m_strSkinFile, m_strSkinSection;
  CTabButton* m_pMenuButton = nullptr;
};

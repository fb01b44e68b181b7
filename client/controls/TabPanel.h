#pragma once
// Tab dialogs. CTabDlg is a child dialog that fills itself with one tab
// control (id 1401) and shows a list of page windows as its tabs; other
// dialogs derive from it to show fixed sets of pages. CTabPanel is the tab
// dialog of every pane of the main window's splitter: it knows its pages
// only by their page kinds, asks the main window for the page windows when
// it opens, gives them back to the main window when it closes, reports the
// largest minimum size of its pages to the splitter, and keeps bidding and
// quoting pages of different panels in step (message 3103, group 73).
#include <string>
#include <utility>
#include <vector>

#include <afxwin.h>

#include "client/controls/BaseDialog.h"
#include "client/controls/DragMgr.h"
#include "client/controls/MyTabCtrl.h"

constexpr UINT kTabCtrlId = 1401;
// The dialog template of every tab panel.
constexpr UINT kTabPanelTemplate = 119;

class CTabDlg : public CBaseDialog {
  DECLARE_DYNAMIC(CTabDlg)
 public:
  CTabDlg(UINT templateId, CWnd* parent, bool hosted);
  explicit CTabDlg(CWnd* parent);

  // Fills the tab control; empty here, called at the end of OnInitDialog.
  virtual void LoadPages(bool) {}

  void SetPages(const TabPageList& pages, bool unused = false);
  void AddPage(const CString& title, CWnd* window);
  void ClearPages();
  CMyTabCtrl& GetTabCtrl() { return m_tabCtrl; }
  const CMyTabCtrl& GetTabCtrl() const { return m_tabCtrl; }
  const TabPageList& GetPages() const { return m_pages; }
  void SetPanelId(int id) { m_panelId = id; }
  int GetPanelId() const { return m_panelId; }

  BOOL OnInitDialog() override;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT create);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind);
  DECLARE_MESSAGE_MAP()

 protected:
  TabPageList m_pages;
  CMyTabCtrl m_tabCtrl;
  CString m_text;
  int m_panelId = 0;
  HBRUSH m_background = nullptr;
  bool m_flag = false;
};

class CTabPanel : public CTabDlg {
  DECLARE_DYNAMIC(CTabPanel)
 public:
  explicit CTabPanel(CWnd* parent);

  void SetPageKinds(const std::vector<int>& pageKinds, int tabLayout);
  const std::vector<int>& GetPageKinds() const { return m_pageKinds; }
  void LoadPages(bool) override;
  // Appends the page kind of every tab, in tab order; the number of tabs.
  int CollectPageKinds(std::vector<int>& kinds) const;
  void AppendPageKinds(std::vector<int>& kinds) const;
  void SetTabStripHeight(int height) { m_tabCtrl.SetStripHeight(height); }
  void SetFreeTabItems(bool freeItems) { m_freeTabItems = freeItems; }
  // Makes the main window the parent of every page and removes the tabs;
  // the pages survive the panel.
  void GiveBackPages();

  BOOL OnInitDialog() override;

 protected:
  afx_msg void OnDestroy();
  afx_msg LRESULT OnQueryMinSize(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTabBecameCurrent(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  bool m_freeTabItems = false;
  std::vector<int> m_pageKinds;
  int m_tabLayout = kStripTop;
  HWND m_registeredHandle = nullptr;
};

/*
 * Shows borrowed page windows as tabs inside a dialog. Opening runs from the panel's OnInitDialog
 * into the base one, which creates the tab control and calls the virtual LoadPages; the panel then
 * fetches the windows for its page kinds and passes them to SetPages, so SetPageKinds has to come
 * before the dialog is created. The tab control and m_pages are filled and cleared together. When
 * a panel is destroyed, its pages move to the main window before the dialog's children go. In
 * between, it answers size queries and follows market changes.
 */
#include "client/controls/TabPanel.h"

#include <algorithm>

#include "client/controls/DragBaseDlg.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/MsgNotifyMgr.h"

namespace {
// Quoting and bidding pages of the two markets: a panel holding pages of
// both follows the market chosen elsewhere.
const char* const kQuotingTitles[] = {"报价成交行情", "报价行情", "报价下单(F4)"};
const char* const kBiddingTitles[] = {"竞价行情(F1)", "多档行情(F3)", "竞价下单(F2)"};

// The match is exact and by bytes, so the titles must agree with the window texts in encoding and
// in suffixes such as "(F4)".
template <size_t N>
bool IsOneOf(const std::string& text, const char* const (&titles)[N]) {
  return std::any_of(std::begin(titles), std::end(titles), [&](const char* title) { return text == title; });
}
}  // namespace

// --- CTabDlg ----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CTabDlg, CDialog)

BEGIN_MESSAGE_MAP(CTabDlg, CBaseDialog)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CTabDlg::CTabDlg(UINT templateId, CWnd* parent, bool hosted) : CBaseDialog(templateId, parent, hosted) {}

CTabDlg::CTabDlg(CWnd* parent) : CBaseDialog(parent), m_panelId(0), m_flag(true) {}

BOOL CTabDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  if (!m_tabCtrl.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kTabCtrlId)) return -1;
  m_tabCtrl.RegisterDragGroup(0);
  m_tabCtrl.SetReorderTabs(true);
  m_tabCtrl.SetStripHeight(kTabStripHeight);
  m_tabCtrl.Relayout();
  m_tabCtrl.SetTabsDraggable(false);
  // Comes last because the pages need the finished tab control as their parent. In a CTabPanel
  // this runs the override before the rest of that class's OnInitDialog.
  LoadPages(false);
  return TRUE;
}

int CTabDlg::OnCreate(LPCREATESTRUCT create) {
  if (CBaseDialog::OnCreate(create) == -1) return -1;
  return 0;
}

void CTabDlg::SetPages(const TabPageList& pages, bool) {
  ClearPages();
  for (const auto& [window, title] : pages) {
    // An entry without a live window is not reparented but still gets its tab.
    if (window && window->GetSafeHwnd()) window->SetParent(&m_tabCtrl);
    AddPage(title, window);
  }
  if (m_tabCtrl.GetTabCount() > 0) m_tabCtrl.SelectTab(0);
  m_tabCtrl.Relayout();
}

void CTabDlg::AddPage(const CString& title, CWnd* window) {
  // The page count is read before the new entry is stored, so the tab lands at the end: with two
  // pages listed it goes in at index 2.
  m_tabCtrl.InsertTab(int(m_pages.size()), title, window);
  m_pages.emplace_back(window, title);
}

void CTabDlg::ClearPages() {
  if (m_tabCtrl.GetTabCount() > 0) m_tabCtrl.RemoveAllTabs();
  m_pages.clear();
}

void CTabDlg::OnSize(UINT type, int cx, int cy) {
  CBaseDialog::OnSize(type, cx, cy);
  // WM_SIZE can arrive while the dialog is being created, before OnInitDialog has made the tab
  // control.
  if (m_tabCtrl.GetSafeHwnd()) {
    m_tabCtrl.MoveWindow(0, 0, cx, cy, TRUE);
    m_tabCtrl.SetFocus();
  }
}

HBRUSH CTabDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) {
  CBaseDialog::OnCtlColor(dc, wnd, kind);
  dc->SetBkMode(TRANSPARENT);
  return m_background;
}

// --- CTabPanel --------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CTabPanel, CTabDlg)

BEGIN_MESSAGE_MAP(CTabPanel, CTabDlg)
ON_WM_DESTROY()
ON_MESSAGE(kMsgQueryMinSize, OnQueryMinSize)
ON_MESSAGE(kMsgTabBecameCurrent, OnTabBecameCurrent)
END_MESSAGE_MAP()

CTabPanel::CTabPanel(CWnd* parent) : CTabDlg(parent) { m_lpszTemplateName = MAKEINTRESOURCE(kTabPanelTemplate); }

void CTabPanel::SetPageKinds(const std::vector<int>& pageKinds, int tabLayout) {
  m_pageKinds = pageKinds;
  m_tabLayout = tabLayout;
}

BOOL CTabPanel::OnInitDialog() {
  if (CTabDlg::OnInitDialog() == -1) return -1;
  m_tabCtrl.SetStripPosition(m_tabLayout);
  // The panes of the main window are what the user drags tabs between.
  m_tabCtrl.SetTabsDraggable(true);
  m_registeredHandle = m_hWnd;
  CMsgNotifyMgr::Instance().Register(kGroupTabPanels, m_hWnd);
  return TRUE;
}

void CTabPanel::LoadPages(bool) {
  TabPageList pages;
  if (CDockPageSource* source = CDragMgr::Instance().GetPageSource()) source->GetPagesOfKinds(pages, m_pageKinds);
  SetPages(pages);
}

int CTabPanel::CollectPageKinds(std::vector<int>& kinds) const {
  CDockPageSource* source = CDragMgr::Instance().GetPageSource();
  const int count = m_tabCtrl.GetTabCount();
  // Without a page source nothing is appended, yet the tab count is still returned, so the result
  // does not tell how many kinds were added.
  for (int index = 0; index < count && source; ++index) source->GetPageKindsOfWindow(kinds, m_tabCtrl.PageAt(index));
  return count;
}

void CTabPanel::AppendPageKinds(std::vector<int>& kinds) const {
  std::vector<int> collected;
  CollectPageKinds(collected);
  kinds.insert(kinds.end(), collected.begin(), collected.end());
}

void CTabPanel::GiveBackPages() {
  CWnd* main = CAppContext::Instance().GetMainWnd();
  // Removing tab 0 moves the next one into its place, so the index stays 0 until no tab is left.
  // Each page changes parent before its tab goes.
  while (m_tabCtrl.GetSafeHwnd() && m_tabCtrl.GetTabCount() > 0) {
    if (CWnd* page = m_tabCtrl.PageAt(0); page && page->GetSafeHwnd()) page->SetParent(main);
    m_tabCtrl.RemoveTabAt(0);
  }
  m_pages.clear();
}

void CTabPanel::OnDestroy() {
  // The pages survive the panel: they go back to the main window.
  GiveBackPages();
  // Still null when the panel is destroyed before OnInitDialog reached the registration.
  if (m_registeredHandle) {
    CMsgNotifyMgr::Instance().Unregister(kGroupTabPanels, m_registeredHandle);
    m_registeredHandle = nullptr;
  }
  CTabDlg::OnDestroy();
}

LRESULT CTabPanel::OnQueryMinSize(WPARAM wParam, LPARAM lParam) {
  int width = 0;
  int height = 0;
  for (int index = 0; index < m_tabCtrl.GetTabCount(); ++index) {
    CWnd* window = m_tabCtrl.PageAt(index);
    // The permanent handle map yields the page's real C++ object, which the cast needs; a
    // temporary wrapper would be a plain CWnd. Other windows do not count towards the minimum.
    auto* page = window ? dynamic_cast<CDragBaseDlg*>(CWnd::FromHandlePermanent(window->GetSafeHwnd())) : nullptr;
    if (!page) continue;
    // Width and height may come from different pages: 300x200 and 250x400 give 300x400, before the
    // strip is added.
    width = std::max(width, page->GetMinWidth());
    height = std::max(height, page->GetMinHeight());
  }
  // A page's least height is that of the page itself; the pane holds the
  // tab strip too.
  if (height > 0) height += m_tabCtrl.GetStripHeight();
  if (wParam) *reinterpret_cast<int*>(wParam) = width;
  if (lParam) *reinterpret_cast<int*>(lParam) = height;
  return 1;
}

LRESULT CTabPanel::OnTabBecameCurrent(WPARAM wParam, LPARAM) {
  if (!wParam || m_tabCtrl.GetTabCount() <= 1) return 0;
  // The sender's string is read in place, so it must stay alive until this handler returns.
  const std::string& title = *reinterpret_cast<const std::string*>(wParam);
  CString currentText;
  if (CWnd* page = m_tabCtrl.GetSelectedPage()) page->GetWindowText(currentText);
  const std::string current = static_cast<const char*>(currentText);
  if (current == title) return 0;
  // The other market's page is the first tab of its group, wherever the
  // layout put it; a panel without one stays on its page.
  const bool toQuoting = IsOneOf(title, kQuotingTitles) && IsOneOf(current, kBiddingTitles);
  const bool toBidding = IsOneOf(title, kBiddingTitles) && IsOneOf(current, kQuotingTitles);
  int select = -1;
  // Without a change of market the loop does not run; otherwise it stops at the first match.
  for (int index = 0; (toQuoting || toBidding) && select < 0 && index < m_tabCtrl.GetTabCount(); ++index) {
    CString text;
    if (CWnd* page = m_tabCtrl.PageAt(index)) page->GetWindowText(text);
    const std::string pageTitle = static_cast<const char*>(text);
    if (toQuoting ? IsOneOf(pageTitle, kQuotingTitles) : IsOneOf(pageTitle, kBiddingTitles)) select = index;
  }
  if (select >= 0) {
    m_tabCtrl.SelectTab(select);
    m_tabCtrl.Relayout();
    Invalidate();
    UpdateWindow();
  }
  return 0;
}

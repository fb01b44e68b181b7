// The communication settings sheet, its tree, and the library's dialog base.
#include <dlfcn.h>

#include <algorithm>
#include <cstring>

#include "quotecomm/CommApp.h"
#include "quotecomm/CommDialogs.h"
#include "quotecomm/SiteNames.h"

namespace quotecomm {

namespace {

// Shows the communication settings as a modal property sheet with a tree in place of its tabs.
// ShowCommSettingsSheet reloads the shared record in Settings(), lets the pages edit it, and
// writes it back whether the user confirms or cancels, telling the trade window before and after.
// In the tree sheet, each tree item carries its page's index: a click goes through OnNotify to
// ShowPage, and a page change from elsewhere goes through FollowActivePage back to the tree.
// Dialog templates come from this library's own module.
const char* const ClassSwitches = "通讯设置-市场分类开关";
constexpr uint32_t SheetOpens = 0x4000;
constexpr uint32_t SheetClosed = 0x8000;
constexpr size_t CurrentSitesLength = 640;  // classes 1 to 5
constexpr int TreeMargin = 7;
HWND g_tradeWindow = nullptr;
const char g_anchor = 0;  // an address inside this module

// Finds the library by the address of g_anchor, which lies inside it. RTLD_NOLOAD only looks up a
// module that is already loaded, and dlclose gives back the reference that lookup took. Returns
// null when either lookup fails.
HMODULE OwnModule() {
  Dl_info info{};
  if (!dladdr(&g_anchor, &info) || !info.dli_fname) return nullptr;
  void* handle = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);  // the module stays loaded
  return static_cast<HMODULE>(handle);
}

#pragma pack(push, 1)
struct TradeQuoteNotice {
  uint32_t size;
  uint32_t owner;
  uint32_t code;
  uint32_t serverKind;
};
#pragma pack(pop)
static_assert(sizeof(TradeQuoteNotice) == 16, "the trade-quote notice is 16 bytes");

void NotifyTrade(const SiteRecord* site, uint32_t code) {
  // The notice can live on the stack because SendMessage returns only after the window has handled
  // it. The receiver must not keep the pointer. site must not be null here.
  TradeQuoteNotice notice{sizeof(TradeQuoteNotice), site->handleSlot, code, site->serverKind};
  static UINT message = RegisterWindowMessage("QEL VPK HqjyData");
  SendMessage(g_tradeWindow, message, 0, reinterpret_cast<LPARAM>(&notice));
}

}  // namespace

LPCDLGTEMPLATE LibraryTemplate(UINT id) {
  HMODULE module = OwnModule();
  HRSRC found = FindResource(module, MAKEINTRESOURCE(id), RT_DIALOG);
  if (!found) return nullptr;
  return static_cast<LPCDLGTEMPLATE>(LockResource(LoadResource(module, found)));
}

CCommDialog::CCommDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {
  // Replaces the template lookup by id, so that the dialog is built from this library's resources
  // and not from the program's.
  m_lpDialogTemplate = LibraryTemplate(templateId);
}

std::string CCommDialog::ItemText(int id) const {
  char text[1024] = {0};
  ::GetDlgItemText(m_hWnd, id, text, sizeof text);
  return text;
}

void CCommDialog::SetItemText(int id, const std::string& text) { ::SetDlgItemText(m_hWnd, id, text.c_str()); }
bool CCommDialog::Checked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED; }
void CCommDialog::Check(int id, bool on) { ::CheckDlgButton(m_hWnd, id, on ? BST_CHECKED : BST_UNCHECKED); }
void CCommDialog::Enable(int id, bool on) { ::EnableWindow(::GetDlgItem(m_hWnd, id), on); }
int CCommDialog::Box(const char* text, const char* caption, UINT type) {
  return ::MessageBox(m_hWnd, text, caption, type);
}

// Treats width as a minimum and widens the column for the title and, if given, the widest cell
// text. With an edge of 2 pixels the frame is 16, so a title of 70 pixels turns a width of 60 into
// 86.
int InsertFittedColumn(CListCtrl& list, int column, const char* title, int width, const char* widest) {
  // the header's and the cells' edges and margins around a text
  const int frame = 2 * 6 + 2 * ::GetSystemMetrics(SM_CXEDGE);
  int fitted = std::max(width, list.GetStringWidth(title) + frame);
  if (widest) fitted = std::max(fitted, list.GetStringWidth(widest) + frame);
  return list.InsertColumn(column, title, LVCFMT_LEFT, fitted);
}

// ---- the tree sheet

CTreePropSheet::CTreePropSheet(LPCSTR caption) : CPropertySheet(caption) {}

// Must be called before the sheet opens, since OnInitDialog reads the mode once to build the tree.
void CTreePropSheet::SetTreeViewMode(BOOL tree, BOOL, BOOL) { m_treeMode = tree; }

BOOL CTreePropSheet::OnInitDialog() {
  BOOL result = CPropertySheet::OnInitDialog();
  if (!m_treeMode) return result;
  // the tree takes the place of the tabs: everything moves right by its width
  int shift = m_treeWidth + TreeMargin;
  HWND tab = GetTabWnd() ? GetTabWnd()->GetSafeHwnd() : nullptr;
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    RECT r;
    ::GetWindowRect(child, &r);
    POINT p{r.left, r.top};
    ::ScreenToClient(m_hWnd, &p);
    ::SetWindowPos(child, nullptr, p.x + shift, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (tab) ::ShowWindow(tab, SW_HIDE);
  RECT window;
  ::GetWindowRect(m_hWnd, &window);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, window.right - window.left + shift, window.bottom - window.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  m_tree = ::CreateWindowEx(0, WC_TREEVIEW, "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_SHOWSELALWAYS,
                            TreeMargin, TreeMargin, m_treeWidth, client.bottom - 2 * TreeMargin, m_hWnd,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(0x3030)), nullptr, nullptr);
  ::SendMessage(m_tree, WM_SETFONT, SendMessage(WM_GETFONT), FALSE);
  if (m_images) ::SendMessage(m_tree, TVM_SETIMAGELIST, TVSIL_NORMAL, (LPARAM)m_images->GetSafeHandle());
  HTREEITEM active = nullptr;
  for (int i = 0; i < GetPageCount(); ++i) {
    TVINSERTSTRUCT insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    insert.item.pszText = const_cast<LPSTR>(GetPage(i)->m_strCaption.GetString());
    // The index, not the caption, identifies the page later, so two pages with the same caption
    // still work.
    insert.item.lParam = i;
    insert.item.iImage = insert.item.iSelectedImage = i;
    HTREEITEM item = reinterpret_cast<HTREEITEM>(::SendMessage(m_tree, TVM_INSERTITEM, 0, (LPARAM)&insert));
    if (i == GetActiveIndex()) active = item;
  }
  if (CPropertyPage* page = GetActivePage()) {
    RECT r;
    ::GetWindowRect(page->GetSafeHwnd(), &r);
    // Taken after the children were moved, so this is the place right of the tree. Pages shown
    // later are put here, because the base sheet places them where they would be without a tree.
    m_pageAt = CPoint(r.left, r.top);
    ::ScreenToClient(m_hWnd, &m_pageAt);
  }
  // This selection comes back to OnNotify as a change, but its index is already the active one, so
  // no page switch follows.
  if (active) ::SendMessage(m_tree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)active);
  return result;
}

void CTreePropSheet::ShowPage(int index) {
  if (!SetActivePage(index)) return;
  if (m_treeMode && GetActivePage())
    ::SetWindowPos(GetActivePage()->GetSafeHwnd(), nullptr, m_pageAt.x, m_pageAt.y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Brings page position and tree selection in line after a page change that did not start in the
// tree. It does nothing until the tree exists.
void CTreePropSheet::FollowActivePage() {
  CPropertyPage* page = GetActivePage();
  if (!m_treeMode || !m_tree || !page) return;
  ::SetWindowPos(page->GetSafeHwnd(), nullptr, m_pageAt.x, m_pageAt.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  auto next = [this](HTREEITEM item, WPARAM how) {
    return reinterpret_cast<HTREEITEM>(::SendMessage(m_tree, TVM_GETNEXTITEM, how, (LPARAM)item));
  };
  for (HTREEITEM item = next(nullptr, TVGN_ROOT); item; item = next(item, TVGN_NEXT)) {
    TVITEM read{};
    read.mask = TVIF_PARAM;
    read.hItem = item;
    if (::SendMessage(m_tree, TVM_GETITEM, 0, (LPARAM)&read) && static_cast<int>(read.lParam) == GetActiveIndex()) {
      ::SendMessage(m_tree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)item);
      break;
    }
  }
}

LRESULT CTreePropSheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = CPropertySheet::WindowProc(message, wParam, lParam);
  // The base class must handle the message first, so that the active page is already the new one.
  if (message == PSM_SETCURSEL && result) FollowActivePage();
  return result;
}

BOOL CTreePropSheet::PreTranslateMessage(MSG* pMsg) {
  // Keys such as Ctrl+Tab switch pages inside the base call; comparing the index before and after
  // is how that is noticed.
  const int before = GetActiveIndex();
  BOOL taken = CPropertySheet::PreTranslateMessage(pMsg);
  if (GetActiveIndex() != before) FollowActivePage();
  return taken;
}

BOOL CTreePropSheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
  if (m_tree && header->hwndFrom == m_tree && header->code == TVN_SELCHANGED) {
    NMTREEVIEW* view = reinterpret_cast<NMTREEVIEW*>(lParam);
    int index = static_cast<int>(view->itemNew.lParam);
    if (index != GetActiveIndex()) ShowPage(index);
    *pResult = 0;
    return TRUE;
  }
  return CPropertySheet::OnNotify(wParam, lParam, pResult);
}

// ---- the sheet

std::map<uint16_t, CPropertyPageAddress*>& PageRegistry() {
  // Holds plain pointers to pages on the stack of ShowCommSettingsSheet, which therefore clears
  // the map before it returns.
  static std::map<uint16_t, CPropertyPageAddress*> registry;
  return registry;
}

void SetTradeQuoteWindow(HWND window) { g_tradeWindow = window; }
HWND TradeQuoteWindow() { return g_tradeWindow; }

bool ShowCommSettingsSheet(SiteRecord* site, const char* suffix, bool notifyTrade, bool allowSitePage) {
  LibrarySettings& s = Settings();
  ReloadCommonSiteRecord();
  s.common[CommonDialogKind] = 0;
  // the trade window's handle lives in memory: the record never carries one
  memset(s.common + CommonTradeWindow, 0, 4);
  bool tradeOn = OrionelInt(ClassSwitches, "交易", 0) != 0;
  // Decided once, so the closing notice is sent only if the opening one was. The window is tested
  // again afterwards because it can be destroyed while the sheet is open.
  bool notify = notifyTrade && tradeOn && g_tradeWindow && site && IsWindow(g_tradeWindow);
  if (notify) NotifyTrade(site, SheetOpens);
  std::string caption = "通讯设置";
  if (suffix && *suffix) caption += std::string(" [") + suffix + "]";

  CTreePropSheet sheet(caption.c_str());
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  CImageList images;
  images.Create(32, 32, ILC_COLOR24 | ILC_MASK, 0, 2);
  PageRegistry().clear();
  CPropertyPageAddress sites(IDD_COMM_SITES);
  CPropertyPageSetting advanced;
  if (allowSitePage && OrionelInt(ClassSwitches, "行情", 1) != 0) {
    sheet.AddPage(&sites);
    PageRegistry()[1] = &sites;
  }
  sheet.AddPage(&advanced);
  sheet.SetTreeViewMode(TRUE, TRUE, TRUE);
  sheet.SetTreeWidth(120);
  sheet.SetTreeDefaultImages(&images);

  uint8_t kept[CommonSiteRecordSize];
  memcpy(kept, s.common, sizeof kept);
  INT_PTR result = sheet.DoModal();
  // Cancel takes back the current sites only; the pages stored the rest
  if (result != IDOK) memcpy(s.common, kept, CurrentSitesLength);
  WriteSiteCommonInfo();
  PageRegistry().clear();
  if (notify && IsWindow(g_tradeWindow)) NotifyTrade(site, SheetClosed);
  return result == IDOK;
}

}  // namespace quotecomm

/*
 * Hosts the option pages: a tree on one side picks a page id, and the matching page is created on
 * first use, kept in m_pages and shown inside a frame. Control runs from the tree's selection
 * notice through ShowPage, which checks and hides the current page before it finds or makes the
 * next. At most one page is current, and m_current points into m_pages without owning anything.
 * Hidden pages keep their unsaved input until OK saves them or the dialog is destroyed.
 */
#include "client/settings/OptionSettingDlg.h"

#include "client/business/MenuMgr.h"
#include "client/controls/SchemeLink.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/IniSection.h"
#include "client/foundation/LanguageMgr.h"
#include "client/settings/ColorSettingDlg.h"
#include "client/settings/FontSettingDlg.h"
#include "client/settings/OptionEntryFlowDlg.h"
#include "client/settings/OptionPageTable.h"
#include "client/settings/OptionQuotationDlg.h"
#include "client/settings/OptionSelInstDlg.h"
#include "client/settings/OptionStopPLSettingDlg.h"
#include "client/settings/OptionSystemDlg.h"
#include "client/settings/OptionSystemStyleDlg.h"
#include "client/settings/OptionTipsAndFeedBackDlg.h"
#include "client/settings/OptionTradeBlockDlg.h"
#include "client/settings/OptionTradeDlg.h"
#include "client/settings/RiskManagerDlg.h"
#include "client/settings/SetColumnDlg.h"
#include "client/settings/SettingsResource.h"
#include "client/settings/ShortcutSettingDlg.h"

namespace {
// Where a page sits inside the page frame.
constexpr int kPageInsetLeft = 5;
constexpr int kPageInsetTop = 15;
// Width and height are reduced by both margins together: 10 is 5 on the left and 5 on the right,
// 23 is 15 above and 8 below. A frame of 400 by 300 gives a page of 390 by 277.
constexpr int kPageInsetWidth = 10;
constexpr int kPageInsetHeight = 23;
}  // namespace

BEGIN_MESSAGE_MAP(COptionSettingDlg, CBaseDialog)
ON_BN_CLICKED(IDC_OPTION_APPLY, OnApply)
ON_NOTIFY(TVN_SELCHANGED, IDC_OPTION_TREE, OnTreeSelChanged)
ON_MESSAGE(kMsgOptionPageChanged, OnPageChanged)
ON_WM_DESTROY()
END_MESSAGE_MAP()

COptionSettingDlg::COptionSettingDlg(CWnd* mainWindow) : CBaseDialog(IDD_OPTION_SETTING, mainWindow, true) {}

// After OnDestroy the map is empty and nothing is left to do here; the loop matters only for pages
// still in the map.
COptionSettingDlg::~COptionSettingDlg() {
  for (auto& entry : m_pages) delete entry.second;
}

BOOL COptionSettingDlg::Create() { return CDialog::Create(IDD_OPTION_SETTING, m_pParentWnd); }

void COptionSettingDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_OPTION_TREE, m_tree);
}

BOOL COptionSettingDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SkinChildControls();
  m_tree.SetBkColor(SchemeColor("clrbk"));
  m_tree.SetTextColor(SchemeColor("clrText"));
  BuildTree();
  // FALSE tells Windows to leave the focus alone, because BuildTree has already put it on the
  // tree.
  return FALSE;
}

void COptionSettingDlg::LoadTexts() {
  CLanguageMgr& language = CLanguageMgr::Instance();
  const std::string caption = language.GetMenuText("UserSetting");
  SetWindowText(caption.empty() ? "系统设置" : caption.c_str());
  const CustomTexts& custom = language.Custom;
  SetDlgItemText(IDOK, custom.Confirm.empty() ? "确定" : custom.Confirm.c_str());
  SetDlgItemText(IDCANCEL, custom.Cancel.empty() ? "取消" : custom.Cancel.c_str());
  SetDlgItemText(IDC_OPTION_APPLY, custom.Apply.empty() ? "应用" : custom.Apply.c_str());
}

// Relies on the table listing a parent before its children, since a child looks up its parent
// among the items inserted so far.
void COptionSettingDlg::BuildTree() {
  CIniSection texts;
  texts.Load(CConfigMgr::Instance().GetLanguageFilePath(), "OptionSetting");
  const bool linked = CAppContext::Instance().IsLinkMode();
  std::map<int, HTREEITEM> items;
  for (const OptionTreeRow& row : OptionTreeRows()) {
    if (row.condition == TreeCondition::kNotLinkMode && linked) continue;
    if (row.condition == TreeCondition::kMenuItem && !CMenuMgr::GetInstance().IsMenuShown(row.menuCommand)) continue;
    HTREEITEM parent = TVI_ROOT;
    if (row.parent >= 0) {
      const auto it = items.find(row.parent);
      // The parent was left out by its own condition or could not be inserted, so its children are
      // left out as well instead of moving to the top level.
      if (it == items.end()) continue;
      parent = it->second;
    }
    std::string caption;
    if (row.menuText) caption = CLanguageMgr::Instance().GetMenuText(row.key);
    else caption = texts.GetString(row.key, row.caption);
    // Covers both sources: a caption missing from the menu texts or the language file falls back
    // to the default in the table.
    if (caption.empty()) caption = row.caption;
    HTREEITEM item = m_tree.InsertItem(caption.c_str(), parent, TVI_LAST);
    if (!item) continue;
    m_tree.SetItemData(item, DWORD_PTR(row.pageId));
    items[row.pageId] = item;
  }
  // The selection notice this causes opens the first page, provided the item has no children.
  if (HTREEITEM first = m_tree.GetRootItem()) m_tree.SelectItem(first);
  m_tree.SetFocus();
}

int COptionSettingDlg::SelectedTreePage() {
  HTREEITEM item = m_tree.GetSelectedItem();
  return item ? int(m_tree.GetItemData(item)) : -1;
}

COptionBaseDlg* COptionSettingDlg::FindPage(int pageId) const {
  const auto it = m_pages.find(pageId);
  return it == m_pages.end() ? nullptr : it->second;
}

void COptionSettingDlg::EnableApply(bool enable) {
  if (CWnd* apply = GetDlgItem(IDC_OPTION_APPLY)) apply->EnableWindow(enable);
}

// Returns a page whose window exists, or null for an unknown id or a failed creation. The caller
// takes ownership by storing it in m_pages.
COptionBaseDlg* COptionSettingDlg::MakePage(int pageId) {
  COptionBaseDlg* page = nullptr;
  UINT templateId = 0;
  switch (pageId) {
    case kPageSystem:
      page = new COptionSystemDlg(this);
      templateId = IDD_OPTION_SYSTEM;
      page->SetNotifyMsg(kMsgSystemChanged);
      break;
    case kPageTradeBlock:
      page = new COptionTradeBlockDlg(this);
      templateId = IDD_OPTION_TRADE_BLOCK;
      page->SetNotifyMsg(kMsgTradeBoardsChanged);
      break;
    case kPageOwnInstruments:
      page = new COptionSelInstDlg(this);
      templateId = IDD_OPTION_SEL_INST;
      page->SetNotifyMsg(kMsgOwnInstrumentsChanged);
      break;
    case kPageTipsAndFeedback:
      page = new COptionTipsAndFeedBackDlg(this);
      templateId = IDD_OPTION_TIPS;
      page->SetNotifyMsg(kMsgTipsChanged);
      break;
    case kPageStopPL:
      page = new COptionStopPLSettingDlg(this);
      templateId = IDD_OPTION_STOP_PL;
      page->SetNotifyMsg(kMsgStopPLChanged);
      break;
    case kPageRisk:
      // The risk page announces nothing.
      page = new CRiskManagerDlg(this);
      templateId = IDD_RISK_MANAGER;
      break;
    case kPageTrade:
      page = new COptionTradeDlg(this);
      templateId = IDD_OPTION_TRADE;
      page->SetNotifyMsg(kMsgTradePanelChanged);
      break;
    case kPageEntryFlow:
      page = new COptionEntryFlowDlg(this);
      templateId = IDD_OPTION_ENTRY_FLOW;
      page->SetNotifyMsg(kMsgEntryFlowChanged);
      break;
    case kPageQuotation:
      page = new COptionQuotationDlg(this);
      templateId = IDD_OPTION_QUOTATION;
      page->SetNotifyMsg(kMsgQuotationChanged);
      break;
    case kPageSystemStyle:
      page = new COptionSystemStyleDlg(this);
      templateId = IDD_OPTION_SYSTEM_STYLE;
      page->SetNotifyMsg(kMsgSystemStyleChanged);
      break;
    case kPageFonts:
      page = new CFontSettingDlg(this);
      templateId = IDD_FONT_SETTING;
      page->SetNotifyMsg(kMsgFontsChangedPage);
      break;
    case kPageColors:
      page = new CColorSettingDlg(this);
      templateId = IDD_COLOR_SETTING;
      page->SetNotifyMsg(kMsgColorsChangedPage);
      break;
    case kPageShortcuts:
      page = new CShortcutSettingDlg(this);
      templateId = IDD_SHORTCUT_SETTING;
      page->SetNotifyMsg(kMsgShortcutsChangedPage);
      break;
    default: {
      // List pages have no case of their own: any id with a list name gets the column page, and
      // the name has to be set before creation.
      const std::string list = ListNameOfPage(pageId);
      if (list.empty()) return nullptr;
      page = new CSetColumnDlg(this);
      templateId = IDD_SET_COLUMN;
      page->SetListName(list);
      page->SetNotifyMsg(kMsgListColumnsChanged);
      break;
    }
  }
  // Everything the page needs must be set before Create, because OnInitDialog runs inside that
  // call and loads the values.
  page->SetPageId(pageId);
  if (!page->Create(templateId, this)) {
    // A failed page does not reach m_pages, so choosing the item again makes a fresh attempt.
    delete page;
    return nullptr;
  }
  return page;
}

void COptionSettingDlg::PlacePage(COptionBaseDlg* page) {
  CWnd* frame = GetDlgItem(IDC_OPTION_PAGE_FRAME);
  if (!frame) return;
  CRect rect;
  frame->GetWindowRect(&rect);
  // MoveWindow on a child expects coordinates of the parent's client area, while GetWindowRect
  // delivers screen coordinates.
  ScreenToClient(&rect);
  page->MoveWindow(rect.left + kPageInsetLeft, rect.top + kPageInsetTop, rect.Width() - kPageInsetWidth,
                   rect.Height() - kPageInsetHeight, TRUE);
}

// Input that fails the check keeps the current page visible and ends the switch before anything
// has changed. An id for which no page can be made leaves the dialog without a current page.
void COptionSettingDlg::ShowPage(int pageId) {
  if (m_current) {
    if (!m_current->CheckInput()) return;
    m_current->ShowWindow(SW_HIDE);
    m_current = nullptr;
    EnableApply(false);
  }
  COptionBaseDlg* page = FindPage(pageId);
  if (!page) {
    page = MakePage(pageId);
    if (page) {
      m_pages[pageId] = page;
      PlacePage(page);
    }
  }
  if (page) {
    m_current = page;
    // Apply was disabled when the previous page was hidden; it reflects the page now shown, so an
    // earlier change on that page enables it again.
    if (page->IsModified()) EnableApply(true);
    page->ShowWindow(SW_SHOW);
  }
  if (HTREEITEM item = FindItem(m_tree.GetRootItem(), pageId)) {
    // SelectItem sends the selection notice before it returns. The flag makes OnTreeSelChanged
    // ignore it, which would otherwise call ShowPage a second time from within itself.
    m_selecting = true;
    m_tree.SelectItem(item);
    m_selecting = false;
  }
}

// Searches depth first through the siblings and their children and returns the first item that
// carries the id, or null.
HTREEITEM COptionSettingDlg::FindItem(HTREEITEM from, int pageId) {
  for (HTREEITEM item = from; item; item = m_tree.GetNextSiblingItem(item)) {
    if (int(m_tree.GetItemData(item)) == pageId) return item;
    if (HTREEITEM child = m_tree.GetChildItem(item))
      if (HTREEITEM found = FindItem(child, pageId)) return found;
  }
  return nullptr;
}

void COptionSettingDlg::OnTreeSelChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (m_selecting) return;
  const auto* change = reinterpret_cast<const NMTREEVIEW*>(header);
  HTREEITEM item = change->itemNew.hItem;
  // An item with children is only a heading, so selecting it leaves the current page as it is.
  if (!item || m_tree.ItemHasChildren(item)) return;
  ShowPage(int(m_tree.GetItemData(item)));
}

LRESULT COptionSettingDlg::OnPageChanged(WPARAM, LPARAM) {
  EnableApply(true);
  return 1;
}

void COptionSettingDlg::OnApply() {
  if (!m_current) return;
  if (!m_current->CheckInput()) return;
  m_current->Save();
  // The flag stays set after saving, so Apply is disabled now but enabled again when the user
  // leaves this page and comes back.
  m_current->SetChangedFlag(true);
  EnableApply(false);
}

void COptionSettingDlg::OnOK() {
  // Checking the current page is enough, because ShowPage hides a page only after its input has
  // passed. Every created page is then saved, changed or not, and each Save decides what to write.
  if (m_current && !m_current->CheckInput()) return;
  for (auto& entry : m_pages) entry.second->Save();
  // The main window destroys and deletes this dialog: nothing of it may be
  // touched after the message.
  if (CAppContext::Instance().SendMainWndMsg(kMsgCloseHostedDialog, reinterpret_cast<WPARAM>(this), 0) == 0)
    DestroyWindow();
}

void COptionSettingDlg::OnDestroy() {
  CBaseDialog::OnDestroy();
  // Cleared before the pages go, so that no handler running during their destruction reaches a
  // deleted page.
  m_current = nullptr;
  for (auto& entry : m_pages) {
    // The window must go before its object, while the object can still receive the window's last
    // messages. A page whose window is already gone is only deleted.
    if (::IsWindow(entry.second->GetSafeHwnd())) entry.second->DestroyWindow();
    delete entry.second;
  }
  // Without this the destructor would delete the same pages again.
  m_pages.clear();
}

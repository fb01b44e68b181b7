/*
 * Hosts several page views in one window and shows one of them at a time. The hosted pages are in
 * views_, the strip's entries in tabs_, and the page pointer links the two; curSel_ is a position
 * in tabs_, activeIndex_ one in views_, and activeView_ is the page on show. Strip messages and
 * the keypad keys enter through WindowProc and run by OnChangeActiveTab and OnTabClicked to
 * ActivateTab or CloseActiveTab. A page must be in views_ before its tab is activated, or its
 * index comes out as -1. The split unit passes data answers and requests on to the active page.
 */
#include "quotation/views/TabManagerView.h"

#include <ctype.h>
#include <stdio.h>

#include "quotation/controls/menus/SuperTitle.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/views/InsertContent.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/PageRecords.h"

IMPLEMENT_DYNCREATE(CQVTabManagerView, CViewCutPage)
IMPLEMENT_DYNCREATE(CQVSplitViewBase, CQVTabManagerView)

namespace {

// A tab of the title: the title itself, or the title, ':' and a number.
bool IsTabOfTitle(const CString& text, const CString& title) {
  if (text == title) return true;
  // The text must be at least two characters longer than the title, for ':' and one digit: "K:2"
  // belongs to "K", "K:" does not.
  if (text.GetLength() <= title.GetLength() + 1 || text.Left(title.GetLength()) != title) return false;
  if (text[title.GetLength()] != ':') return false;
  // The cast matters for double-byte text: a byte above 127 could reach isdigit as a negative
  // value, which it does not accept.
  for (int at = title.GetLength() + 1; at < text.GetLength(); ++at)
    if (!isdigit(static_cast<unsigned char>(text[at]))) return false;
  return true;
}

CString Numbered(const CString& title, int number) {
  CString text;
  text.Format("%s:%i", static_cast<const char*>(title), number);
  return text;
}

// Source of the numbers new units take, counted up by every CQVSplitViewBase constructor and not
// wound back when a unit goes.
int g_unitCounter = 1;

}  // namespace

CQVTabManagerView::CQVTabManagerView() = default;

CQVTabManagerView::~CQVTabManagerView() = default;

// Builds the page but gives it no tab; CreateTabPage adds that. The owner is set before
// OnInitialUpdate, so the page can reach its container there, but it joins views_ only afterwards.
CViewCutPage* CQVTabManagerView::CreateTabView(CRuntimeClass* viewClass) {
  if (!viewClass) return nullptr;
  CObject* object = viewClass->CreateObject();
  auto* page = dynamic_cast<CViewCutPage*>(object);
  if (!page) {
    delete object;
    return nullptr;
  }
  page->SetAutoDelete(true);
  // An 800 by 600 rectangle wholly left of and above the client area, so nothing shows before
  // ActivateTab lays the page out.
  if (!page->CreateView(this, CRect(-800, -600, 0, 0), 0)) {
    delete page;
    return nullptr;
  }
  // Hidden and disabled together, so that a page out of sight takes no input; ActivateTab undoes
  // both.
  page->ShowWindow(SW_HIDE);
  page->EnableWindow(FALSE);
  page->m_pOwnerPage = this;
  newView_ = page;
  page->OnInitialUpdate();
  views_.push_back(page);
  return page;
}

CViewCutPage* CQVTabManagerView::CreateTabPage(CRuntimeClass* viewClass, const CString& title, bool activate,
                                               int value) {
  CViewCutPage* page = CreateTabView(viewClass);
  if (page) AddTab(title, page, value, activate, tabs::PageImage);
  return page;
}

// Adds only the strip entry; the page must already be in views_. The result is 0 in every case,
// not the new tab's index.
int CQVTabManagerView::AddTab(const CString& title, CViewCutPage* page, int value, bool activate, int image) {
  int k = 0;
  // Tabs of the title are numbered afresh in strip order, which closes gaps. With "K" present,
  // adding "K" gives "K:1" and "K:2"; with "K:1" and "K:3" present, they become "K:1" and "K:2"
  // and the new one "K:3".
  for (PageTab& tab : tabs_)
    if (IsTabOfTitle(tab.text, title)) tab.text = Numbered(title, ++k);
  PageTab tab;
  tab.text = k > 0 ? Numbered(title, k + 1) : title;
  tab.page = page;
  tab.value = value;
  tab.image = image;
  tabs_.push_back(tab);
  if (activate) {
    ActivateTab(static_cast<int>(tabs_.size()) - 1);
    // Set here as well because ActivateTab leaves the selection alone when the tab has no page.
    curSel_ = static_cast<int>(tabs_.size()) - 1;
  }
  UpdateTabBar(tabs::StripVisible);
  return 0;
}

// Returns 0 and changes nothing for an index out of range or a tab without a page.
int CQVTabManagerView::ActivateTab(int index) {
  if (index < 0 || index >= static_cast<int>(tabs_.size()) || !tabs_[index].page) return 0;
  CViewCutPage* page = tabs_[index].page;
  if (curSel_ != index) curSel_ = index;
  if (activeView_ && activeView_ != page && ::IsWindow(activeView_->GetSafeHwnd())) {
    activeView_->ShowWindow(SW_HIDE);
    activeView_->EnableWindow(FALSE);
  }
  page->EnableWindow(TRUE);
  page->ShowWindow(SW_SHOW);
  CPageFrameState* frame = GetFrameState();
  // The frame lets go of its active view before the focus moves, and is given the new one only
  // after activeView_ and activeIndex_ agree with it.
  if (frame) frame->ActivateView(nullptr, 0);
  page->SetFocus();
  activeIndex_ = IndexOfView(page);
  activeView_ = page;
  if (frame) frame->ActivateView(page, 1);
  // LayoutActive moves only the page on show, so one that was hidden through a resize, or still
  // has its off-screen rectangle, must be fitted now.
  LayoutActive();
  return 1;
}

void CQVTabManagerView::LayoutActive() {
  if (!activeView_ || !GetSafeHwnd()) return;
  CRect area;
  GetDrawRect(area);
  activeView_->MoveWindow(&area, TRUE);
}

// Takes the page out of the strip and the view list and destroys its window, but activates no
// other page; CloseActiveTab does that.
int CQVTabManagerView::RemoveTab(int index) {
  if (index < 0 || index >= static_cast<int>(tabs_.size())) return 0;
  CViewCutPage* page = tabs_[index].page;
  if (activeView_ == page) {
    activeView_ = nullptr;
    activeIndex_ = -1;
  }
  if (CPageFrameState* frame = GetFrameState()) frame->ActivateView(nullptr, 0);
  tabs_.erase(tabs_.begin() + index);
  // Keeps the selection in range: with three tabs and the last selected, 2 becomes 1; removing the
  // only tab gives -1.
  if (curSel_ >= static_cast<int>(tabs_.size())) curSel_ = static_cast<int>(tabs_.size()) - 1;
  views_.erase(std::remove(views_.begin(), views_.end(), page), views_.end());
  // The window goes last, when the tab, the view list and the active view no longer refer to the
  // page.
  if (page && ::IsWindow(page->GetSafeHwnd())) page->DestroyWindow();
  // The erase may have moved the active page forward in views_, so its index is looked up again.
  if (activeView_) activeIndex_ = IndexOfView(activeView_);
  return 1;
}

// Returns 0 when there were fewer than two tabs, after removing the one there was; 1 when a
// neighbour takes over or nothing was selected.
int CQVTabManagerView::CloseActiveTab() {
  if (tabs_.size() < 2) {
    if (!tabs_.empty()) RemoveTab(0);
    UpdateTabBar(tabs::StripVisible);
    return 0;
  }
  const int current = curSel_;
  if (current == -1 || !RemoveTab(current)) return 1;
  // The left neighbour follows: closing tab 2 selects tab 1, while closing tab 0 selects the
  // former tab 1, now at 0.
  const int next = current > 0 ? current - 1 : 0;
  if (next < static_cast<int>(tabs_.size())) {
    curSel_ = next;
    if (tabs_[next].page) {
      ActivateTab(next);
      UpdateTabBar(tabs::StripVisible);
      return 1;
    }
    return 1;
  }
  curSel_ = -1;
  return 0;
}

int CQVTabManagerView::UpdateTabBar(uint32_t flags) {
  // This flag flips the position, so passing it twice restores it. StripVisible below does not
  // flip or force anything; it asks for the strip to be worked out again from the number of tabs.
  if (flags & tabs::TabsAtTop) m_dwViewStyle ^= tabs::TabsAtTop;
  if (flags & tabs::StripVisible) {
    stripShown_ = tabs_.size() >= 2;
    if (stripShown_) m_dwViewStyle |= tabs::StripVisible;
    else m_dwViewStyle &= ~tabs::StripVisible;
  }
  LayoutActive();
  return 1;
}

LRESULT CQVTabManagerView::OnChangeActiveTab(int index, int code) {
  if (code == tabs::IgnoredCode) return 0;
  if (code == tabs::ButtonCode || code == tabs::ItemCode) {
    // With these codes the index is a button's number, 8192 or 4096, so it is compared with those
    // before it is treated as a tab position.
    if (index == tabs::CloseButton) {
      CloseActiveTab();
      return 1;
    }
    if (index == tabs::ListButton) return ShowTabList();
    return OnTabClicked(index, code);
  }
  if (index < 0 || index >= static_cast<int>(tabs_.size())) return 0;
  return OnTabClicked(index, code);
}

UINT CQVTabManagerView::TrackTabMenu(CMenu* popup) {
  POINT cursor{0, 0};
  ::GetCursorPos(&cursor);
  // With TPM_RETURNCMD the result is the chosen command and not a success flag, hence the cast.
  return static_cast<UINT>(
      popup->TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, cursor.x, cursor.y, this));
}

int CQVTabManagerView::ShowTabList() {
  CMenu list;
  if (tabs_.empty() || !list.CreatePopupMenu()) return 0;
  for (size_t at = 0; at < tabs_.size(); ++at) {
    CString item;
    item.Format("%i、%s", static_cast<int>(at + 1), static_cast<const char*>(tabs_[at].text));
    // Item ids start at 1 because 0 means that nothing was chosen; id 3 stands for the tab at
    // index 2.
    list.AppendMenu(MF_STRING | (static_cast<int>(at) == curSel_ ? MF_CHECKED : 0), at + 1, item);
  }
  const UINT chosen = TrackTabMenu(&list);
  if (chosen == 0 || chosen > tabs_.size() || !tabs_[chosen - 1].page) return 0;
  curSel_ = static_cast<int>(chosen - 1);
  return ActivateTab(curSel_);
}

LRESULT CQVTabManagerView::OnTabRButtonUp(int index, int code) {
  // An index that differs from the code names a tab, which is handled like a click; the next line
  // then ends the call without a menu.
  if (index != code) OnChangeActiveTab(index, code);
  if (index != tabs::OutsideTabsCode || code != tabs::OutsideTabsCode) return 0;
  auto* active = dynamic_cast<CQVChildFrame*>(qshell::GetActiveChildFrame());
  if (active && active->GetPageRecord().pageId != tabs::SplitPageId) return 0;
  CMenu menu;
  if (!menu.LoadMenu(tabs::TabMenu)) return 0;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return 0;
  // a fresh copy of the insert-content menu, taken out again before the
  // menu goes (its owner destroys it)
  CMenu* content = GetInsertContentMenu();
  const bool inserted = content && popup->InsertMenu(tabs::InsertContentPosition, MF_BYPOSITION | MF_POPUP,
                                                     reinterpret_cast<UINT_PTR>(content->GetSafeHmenu()), "插入内容");
  popup->CheckMenuItem(tabs::TabsAtTopCommand, MF_BYCOMMAND | ((m_dwViewStyle & tabs::TabsAtTop) ? MF_CHECKED : 0));
  const UINT chosen = TrackTabMenu(popup);
  if (inserted) popup->RemoveMenu(tabs::InsertContentPosition, MF_BYPOSITION);
  if (chosen == tabs::TabsAtTopCommand) {
    UpdateTabBar(tabs::TabsAtTop);
    if (activeView_ && ::IsWindow(activeView_->GetSafeHwnd())) activeView_->Invalidate(FALSE);
  } else if (chosen) {
    // a unit takes its own commands (a content, its close) as its menu
    // gives them; the others are the frame's
    auto* unit = dynamic_cast<CQVSplitViewBase*>(this);
    if (unit && unit->OnUnitCommand(chosen)) return 1;
    // The menu was tracked without notifications, so no WM_COMMAND was sent for the choice and it
    // has to be sent here.
    if (CWnd* frame = qshell::GetActiveChildFrame()) frame->SendMessage(WM_COMMAND, chosen);
  }
  return 1;
}

int CQVTabManagerView::OnTabClicked(int index, int code) {
  if (index < 0 || index >= static_cast<int>(tabs_.size()) || !tabs_[index].page) return 0;
  // Collected before the tab changes, because afterwards the pages just brought back no longer
  // count as hidden.
  const std::vector<CViewCutPage*> hidden = HiddenFramePages();
  if (code == tabs::DoubleClickCode) {
    if (views_.size() <= 1) return 0;
    // CloseActiveTab closes whatever is selected, so the double-clicked tab is selected first.
    curSel_ = index;
    CloseActiveTab();
  } else {
    ActivateTab(index);
  }
  // After a close this is the neighbour that took over, not the page that was clicked.
  CViewCutPage* page = GetActivePage();
  if (!page) return 1;
  // the page's caption window becomes the program's current one
  if (auto* caption = dynamic_cast<CSuperTitle*>(page->GetSideBar())) caption->MakeActive();
  StockUserInfo* stock = page->GetCurrentStock();
  if (stock) {
    const bool requestsOnly = IsIndexCode(stock->codeInfo.type);
    page->SyncLinkedPages(requestsOnly ? cutpage::RequestsOnlyChar : cutpage::RefreshChar, stock, true);
  }
  // the units of the tab's page, hidden while another tab was chosen, ask
  // (with an instrument the page has asked its linked pages' data already)
  if (!stock) page->AskPagesShownAgain(hidden);
  return 1;
}

int CQVTabManagerView::ChangeStock(const StockUserInfo* stock, uint32_t flags,
                                   const std::vector<StockUserInfo*>* list) {
  if (!stock) return 0;
  if (!IsIndexCode(stock->codeInfo.type))
    for (CViewCutPage* page : views_)
      if (page && page != activeView_) page->ChangeStock(stock, (flags & 0xFFFF) | (1u << 16), list);
  return activeView_ ? activeView_->ChangeStock(stock, flags, list) : 0;
}

CViewCutPage* CQVTabManagerView::GetActivePage() { return activeView_; }

int CQVTabManagerView::IndexOfView(const CViewCutPage* page) const {
  for (size_t index = 0; index < views_.size(); ++index)
    if (views_[index] == page) return static_cast<int>(index);
  return -1;
}

// Sets the text as given, without numbering duplicates; 0 when no tab holds the page.
int CQVTabManagerView::SetTabText(const CString& text, const CViewCutPage* page) {
  for (PageTab& tab : tabs_)
    if (tab.page == page) {
      tab.text = text;
      return 1;
    }
  return 0;
}

int CQVTabManagerView::MoveTabsTo(CQVTabManagerView* other) {
  if (!other || other == this) return 0;
  const int selected = curSel_;
  activeIndex_ = -1;
  // Cleared before any page changes parent, so the container does not treat a page on its way out
  // as its active one.
  newView_ = activeView_ = nullptr;
  if (CPageFrameState* frame = GetFrameState()) frame->ActivateView(nullptr, 0);
  for (size_t index = 0; index < views_.size(); ++index) {
    CViewCutPage* page = views_[index];
    if (!page) continue;
    CString text;
    for (const PageTab& tab : tabs_)
      if (tab.page == page) text = tab.text;
    page->SetParent(other);
    page->m_pOwnerPage = other;
    other->newView_ = page;
    other->views_.push_back(page);
    // Each page is activated as it arrives, and its tab starts with value -1 and the standard
    // image instead of its former ones.
    other->AddTab(text, page, -1, true, tabs::PageImage);
  }
  // The lists are emptied without destroying windows, since the pages now belong to the other
  // container.
  views_.clear();
  tabs_.clear();
  curSel_ = -1;
  UpdateTabBar(tabs::StripVisible);
  if (selected >= 0) other->ActivateTab(selected);
  return 1;
}

// Wraps at both ends: of three tabs, '+' goes from 2 to 0 and '-' from 0 to 2. The change runs
// through OnChangeActiveTab, so the new page asks for its data as after a click.
int CQVTabManagerView::HandleKeyDown(UINT key) {
  const int count = static_cast<int>(tabs_.size());
  if (count == 0) return 0;
  int index = curSel_ < 0 ? 0 : curSel_;
  if (key == tabs::NextTabKey) index = index + 1 >= count ? 0 : index + 1;
  else if (key == tabs::PreviousTabKey) index = index - 1 < 0 ? count - 1 : index - 1;
  curSel_ = index;
  OnChangeActiveTab(index, tabs::StripCode);
  return 1;
}

namespace {
bool LivePage(CViewCutPage* page) { return page && ::IsWindow(page->GetSafeHwnd()); }
}  // namespace

int CQVTabManagerView::OnForwardedKey(int code, const StockUserInfo* record) {
  if (IsSplit() && LivePage(m_pFirstPage) && LivePage(m_pSecondPage)) {
    const int first = m_pFirstPage->OnForwardedKey(code, record);
    return first ? first : m_pSecondPage->OnForwardedKey(code, record);
  }
  CViewCutPage* active = activeView_;
  // The comparison with this keeps the container from calling itself without end.
  return LivePage(active) && active != this ? active->OnForwardedKey(code, record) : 0;
}

bool CQVTabManagerView::TakesForwardedKeys() {
  if (IsSplit()) return true;
  return LivePage(activeView_) && activeView_ != this && activeView_->TakesForwardedKeys();
}

LRESULT CQVTabManagerView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      if (wParam == tabs::NextTabKey || wParam == tabs::PreviousTabKey) return HandleKeyDown(static_cast<UINT>(wParam));
      break;
    case WM_SIZE: {
      // The base class takes the new size first; the active page is then fitted to the draw area.
      const LRESULT result = CViewCutPage::WindowProc(message, wParam, lParam);
      LayoutActive();
      return result;
    }
    default:
      // Registered messages get their numbers at run time and cannot be case labels. The test
      // against 0 keeps WM_NULL from matching an id of 0.
      if (message == RegisteredMessage(MessageId::ChangeActiveTab) && message != 0) {
        // lParam points to an int holding the code; a null pointer counts as a plain click on the
        // strip.
        const int* record = reinterpret_cast<const int*>(lParam);
        return OnChangeActiveTab(static_cast<int>(wParam), record ? record[0] : tabs::StripCode);
      }
      if (message == RegisteredMessage(MessageId::RightButtonUpTab) && message != 0) {
        const int* record = reinterpret_cast<const int*>(lParam);
        return OnTabRButtonUp(static_cast<int>(wParam), record ? record[0] : tabs::StripCode);
      }
      break;
  }
  return CViewCutPage::WindowProc(message, wParam, lParam);
}

CQVSplitViewBase::CQVSplitViewBase() : unitNumber_(g_unitCounter++) { m_dwViewStyle = splitunit::InitialStyle; }

namespace {
// The constant exists for its initializer, which registers the class during static initialization.
const bool g_unitRegistered = RegisterViewClass(RUNTIME_CLASS(CQVSplitViewBase));
}  // namespace

LRESULT CQVSplitViewBase::OnAnswerData(const void* answer) {
  CViewCutPage* hosted = GetActivePage();
  if (hosted && hosted != this && ::IsWindow(hosted->GetSafeHwnd())) return hosted->OnAnswerData(answer);
  return CViewCutPage::OnAnswerData(answer);
}

uint8_t* CQVSplitViewBase::MakeAskData(int serial, int16_t* length) {
  CViewCutPage* hosted = GetActivePage();
  if (hosted && hosted != this && ::IsWindow(hosted->GetSafeHwnd())) return hosted->MakeAskData(serial, length);
  // Without a live hosted page there is nothing to ask: a length of 0 and a null result.
  if (length) *length = 0;
  return nullptr;
}

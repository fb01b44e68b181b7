/*
 * Owns one host per page frame and answers through it what pages ask of their frame, such as the
 * right panel, the page box, the caption and the page record. HostPageView makes the host, reads
 * its record, registers it for lookup and fills the page array; ReleasePageHost undoes this when
 * the view goes. InstallPageHosting links the active child frame, the automatic zoom and the pane
 * navigation to these states. DescribePageLayout stands apart and turns a page tree into text.
 */
#include "quotation/views/PageHost.h"

#include <stdio.h>

#include <map>
#include <memory>

#include "quotation/controls/bars/DlgToolBar.h"
#include "quotation/controls/palette/CutPageBox.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/ChildFrameSplit.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/views/PageDocuments.h"
#include "quotation/views/PageInfoSetting.h"
#include "quotation/views/TabManagerView.h"
#include "quotation/views/ViewCutPage.h"

namespace {

std::map<const CWnd*, std::unique_ptr<CPageHost>>& Hosts() {
  static std::map<const CWnd*, std::unique_ptr<CPageHost>> hosts;
  return hosts;
}

}  // namespace

void CPageHost::TakeView(CWnd* view) {
  CPageFrameState::TakeView(view);
  // A view that is not a CViewCutPage reaches SetPage as null.
  if (view_) view_->SetPage(dynamic_cast<CViewCutPage*>(view));
}

void CPageHost::ShowSidePanel(bool show, int kind) {
  // the frame's right panel shows or leaves for the page kind; a frame
  // without one opens or closes its splitter's right column
  if (CDlgToolBarBase* panel = frame_ ? FindDockBar(frame_, BarKindRight) : nullptr) {
    // The panel takes 1 for show and 0 for hide; NotifyRightPanel uses 2 on the same method when
    // the stock changes.
    panel->OnPageNotify(show ? 1 : 0, kind, nullptr);
    return;
  }
  if (auto* frame = dynamic_cast<CQVChildFrame*>(frame_)) frame->ShowRightPanel(show ? 1 : 0);
}

bool CPageHost::HasRightPanel() { return frame_ && FindDockBar(frame_, BarKindRight); }

// Leaves `record` null for a frame without a page name, for an invalid record and for a system
// page, since only UserPage passes. Otherwise it points at the host's own copy, which lives as
// long as the host.
void CPageHost::ReadRecord() {
  record = nullptr;
  auto* frame = dynamic_cast<CQVChildFrame*>(frame_);
  if (!frame || frame->GetPageRecord().name.IsEmpty()) return;
  PageInfo found;
  if (GetPageInfoSetting()->ReadPageInfo(frame->GetPageRecord().name, found) != PageRead::UserPage) return;
  record_ = found;
  record = &record_;
}

CPageHost::~CPageHost() { delete box_; }

CCutPageBox* CPageHost::PageBox(bool make) {
  // A box whose window is already gone is dropped first, even when `make` is false, so the caller
  // gets null or a new box and not the dead one.
  if (box_ && !::IsWindow(box_->GetSafeHwnd())) {
    delete box_;
    box_ = nullptr;
  }
  if (box_ || !make || !frame_) return box_;
  box_ = new CCutPageBox(frameView ? frameView : frame_, TRUE);
  if (!box_->CreateBox(frameView ? frameView : frame_, frame_)) {
    delete box_;
    box_ = nullptr;
  }
  return box_;
}

void CPageHost::NotifyRightPanel(int kind, StockUserInfo* stock) {
  CDlgToolBarBase* panel = frame_ ? FindDockBar(frame_, BarKindRight) : nullptr;
  if (!panel) return;
  panel->OnPageNotify(2, kind, stock);
  // Without a stock the panel is given type 0.
  panel->SetKindExtent(stock ? stock->codeInfo.type : 0);
}

CViewCutPage* CPageHost::RightPanelPage() {
  CDlgToolBarBase* panel = frame_ ? FindDockBar(frame_, BarKindRight) : nullptr;
  CWnd* view = panel ? panel->GetDlgItem(RightViewId) : nullptr;
  return view ? dynamic_cast<CViewCutPage*>(view) : nullptr;
}

int16_t* CPageHost::SplitViewIndex() {
  auto* split = dynamic_cast<CChildFrameSplit*>(frame_);
  return split ? &split->m_nCurrentView : nullptr;
}

void CPageHost::UpdateCaption(const CString& text) {
  CPageFrameState::UpdateCaption(text);
  if (auto* frame = dynamic_cast<CQVChildFrame*>(frame_)) frame->UpdatePageCaption(text);
}

CPageHost* HostPageView(CPageDocView* view, CViewCutPage* page) {
  CWnd* frame = view ? view->GetParentFrame() : nullptr;
  if (!frame) return nullptr;
  // The [] makes an empty slot for a frame not seen before; a filled slot means the frame already
  // has its host, and the new view and page are then not stored.
  auto& slot = Hosts()[frame];
  if (slot) return slot.get();  // a second view of the frame shares its host
  slot = std::make_unique<CPageHost>(frame, view);
  slot->frameView = page;
  slot->ReadRecord();
  RegisterPageFrame(frame, slot.get());
  if (page) CViewCutPage::RebuildPaneArray(page, &slot->pages);
  return slot.get();
}

void ReleasePageHost(CPageDocView* view) {
  // The map is keyed by frame, so the view has to be searched for. A second view that merely
  // shared the host matches nothing and leaves it in place.
  for (auto at = Hosts().begin(); at != Hosts().end(); ++at)
    if (at->second->View() == view) {
      // Unregistering comes before the erase, which destroys the host; otherwise the frame lookup
      // would keep a pointer to a deleted state.
      UnregisterPageFrame(at->second->Frame());
      Hosts().erase(at);
      return;
    }
}

CPageHost* FindPageHost(const CWnd* frame) {
  auto found = Hosts().find(frame);
  return found == Hosts().end() ? nullptr : found->second.get();
}

void InstallPageHosting() {
  SetActivePageFrameSource([]() -> CWnd* { return qshell::GetActiveChildFrame(); });
  // A frame without a record, such as one showing a system page, does not zoom automatically.
  splitter::SetAutoZoomTest([](CWnd* splitter) {
    CPageFrameState* frame = FindPageFrame(splitter);
    return frame && frame->record && frame->record->autoZoom != 0;
  });
  splitter::PaneNavigation navigation;
  navigation.currentPage = []() -> CWnd* {
    CPageFrameState* frame = FindPageFrame(GetActivePageFrame());
    return frame ? frame->currentPage : nullptr;
  };
  navigation.makeCurrent = [](CWnd* window) {
    auto* page = dynamic_cast<CViewCutPage*>(window);
    CPageFrameState* frame = page ? page->GetFrameState() : nullptr;
    if (!frame) return;
    // The page becomes current first, which tells the old and new page, then the active view, and
    // takes the focus last.
    frame->SetCurrentCutPage(page, true);
    frame->ActivateView(page, 0);
    page->SetFocus();
  };
  splitter::SetPaneNavigation(navigation);
}

// Takes back only the three hooks; hosts already made stay until their views release them.
void RemovePageHosting() {
  SetActivePageFrameSource(nullptr);
  splitter::SetAutoZoomTest(nullptr);
  splitter::SetPaneNavigation({});
}

// Calls itself for both halves of a split, so a page split in columns may read "A 800x600
// columns(B 400x600, C 400x600)". The "hidden" mark tests the page's own visible bit, so a page
// inside a hidden parent is not marked on that account.
std::string DescribePageLayout(CViewCutPage* page) {
  if (!page) return "none";
  std::string text = page->GetRuntimeClass()->m_lpszClassName;
  // Only the low 16 bits of the id are printed: 0x20003 gives "#3".
  if (dynamic_cast<CQVSplitViewBase*>(page)) text += "#" + std::to_string(page->GetPageId() & 0xFFFF);
  CRect client;
  if (::IsWindow(page->GetSafeHwnd())) page->GetClientRect(&client);
  text += " " + std::to_string(client.Width()) + "x" + std::to_string(client.Height());
  // the half a maximised unit hides
  if (::IsWindow(page->GetSafeHwnd()) && !(page->GetStyle() & WS_VISIBLE)) text += " hidden";
  if (page->IsSplit()) {
    text += page->pageState == cutpage::TwoRows ? " rows(" : " columns(";
    text += DescribePageLayout(page->m_pFirstPage) + ", " + DescribePageLayout(page->m_pSecondPage) + ")";
    return text;
  }
  if (auto* container = dynamic_cast<CQVTabManagerView*>(page)) {
    if (container->Tabs().empty()) return text;
    text += " tabs[";
    for (size_t at = 0; at < container->Tabs().size(); ++at) {
      const PageTab& tab = container->Tabs()[at];
      if (at) text += ", ";
      text += static_cast<const char*>(tab.text);
      text += "=";
      text += tab.page ? tab.page->GetRuntimeClass()->m_lpszClassName : "none";
      // The null test keeps a tab without a page from being starred when the container has no
      // active page either.
      if (tab.page && tab.page == container->GetActivePage()) text += "*";
    }
    text += "]";
  }
  return text;
}

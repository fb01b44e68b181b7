// The table windows a page embeds and the pages that show a display
// request: the page itself when it can host the table, else the system page
// of the table's kind.
#include <string.h>

#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/PageViews.h"
#include "quotation/views/PageDocuments.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/PageTable.h"
#include "quotation/views/ViewCutPage.h"
#include "quotation/views/ViewDetail.h"

namespace pagetable {
const char* const LogModule = "Tessel";
const char* const LogFile = "ViewCutPageReport";
const char* const CreateFailed = "创建TabBaseWnd失败！ -%s-";
const char* const NoParent = "父窗口NULL";
}  // namespace pagetable

namespace {

PageTableMaker& Maker() {
  static PageTableMaker maker;
  return maker;
}

// The page frame (an MDI child) a page sits in; null outside one.
CQVChildFrame* FrameOfPage(CWnd* page) {
  for (CWnd* window = page ? page->GetParent() : nullptr; window; window = window->GetParent())
    if (auto* frame = dynamic_cast<CQVChildFrame*>(window)) return frame;
  return nullptr;
}

// The active page of a page frame: its current page, else the page its
// document view holds.
CViewCutPage* ActivePageOf(CFrameWnd* frame) {
  if (!frame) return nullptr;
  if (CPageFrameState* state = FindPageFrame(frame))
    if (state->currentPage) return state->currentPage;
  if (auto* view = dynamic_cast<CPageDocView*>(frame->GetActiveView())) return view->Page();
  for (CWnd* child = frame->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
    if (auto* view = dynamic_cast<CPageDocView*>(child)) return view->Page();
    if (auto* page = dynamic_cast<CViewCutPage*>(child)) return page;
  }
  return nullptr;
}

// The system page of an id: opened without activation first, then with.
CQVChildFrame* OpenSystemPage(int pageId) {
  const qshell::DocumentServices& documents = qshell::InstalledDocumentServices();
  if (!documents.openSystemPage) return nullptr;
  CQVChildFrame* frame = documents.openSystemPage(pageId, false, 0);
  if (!frame) frame = documents.openSystemPage(pageId, true, 0);
  return frame;
}

bool IsAnalysisFilePage(CQVChildFrame* frame) {
  return frame && frame->GetPageRecord().pageId == pagetable::AnalysisFilePage;
}

// The page is of the detail page's own class.
bool IsDetailClass(CWnd* page) {
  return page->GetRuntimeClass() && strcmp(page->GetRuntimeClass()->m_lpszClassName, "CViewDetail") == 0;
}

void LogCreateFailure(const char* hostTitle) {
  CString text, line;
  text.Format(pagetable::CreateFailed, hostTitle);
  line.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", pagetable::LogModule, pagetable::LogFile,
              pagetable::LogLine, text.GetString());
  WriteRunLog(line);
}

}  // namespace

void InstallPageTableMaker(PageTableMaker maker) { Maker() = std::move(maker); }

PageTableWindow* MakePageTable(const char* className) { return Maker() ? Maker()(className) : nullptr; }

CString RequestNameFromTitle(const CString& title) {
  const int dash = title.Find('-');
  CString name = dash >= 0 ? title.Mid(dash + 1) : title;
  name.Trim();
  return name;
}

int CViewCutPage::CreateReportTable(int) { return EmbedTableWnd(pagetable::ReportSlot, nullptr, 26201); }

int CViewCutPage::CreateListTable(int) { return EmbedTableWnd(pagetable::ListSlot, "CTableBaseWndList", 26201); }

int CViewCutPage::CreateSecondReportTable(int) { return EmbedTableWnd(pagetable::ListSlot, nullptr, 26201); }

int CViewCutPage::CreateDetailTable(int) {
  return EmbedTableWnd(pagetable::DetailSlot, "CTableBaseWndDetail", pagetable::DetailPage);
}

int CViewCutPage::CreateAnalysisTable(int) {
  return EmbedTableWnd(pagetable::AnalysisSlot, "CTableBaseWndReportAnalysis", pagetable::AnalysisPage);
}

int CViewCutPage::EmbedTableWnd(int slot, const char* className, int pageId) {
  if (slot < 0 || slot >= pagetable::SlotCount) return 0;
  CQVChildFrame* ownFrame = FrameOfPage(this);
  // 1. the host: this page, or the active page of the kind's system page
  CViewCutPage* host = nullptr;
  if ((options & pagetable::HostsTablesStyle) || IsAnalysisFilePage(ownFrame)) {
    host = this;
  } else if (CQVChildFrame* frame = OpenSystemPage(pageId)) {
    host = ActivePageOf(frame);
    if (!host) return 0;
    if (!host->IsReportView() && frame != qshell::GetActiveChildFrame())
      return host->ShowRequestInPage(&displayRequest, pageId, TRUE);
  }
  return EmbedTableInHost(host, slot, className);
}

int CViewCutPage::EmbedTableInHost(CViewCutPage* host, int slot, const char* className) {
  if (slot < 0 || slot >= pagetable::SlotCount) return 0;
  CQVChildFrame* ownFrame = FrameOfPage(this);
  // 2. a request without a name takes the frame title's part after "-"
  if (ownFrame && !IsAnalysisFilePage(ownFrame) && !displayRequest.name[0]) {
    CString title;
    ownFrame->GetWindowText(title);
    const CString name = RequestNameFromTitle(title);
    if (!name.IsEmpty()) strncpy(displayRequest.name, name, sizeof displayRequest.name - 1);
  }
  // 3. no host: nothing is made
  if (!host) {
    LogCreateFailure(pagetable::NoParent);
    return 0;
  }
  // 4. the slot's window is shown again
  PageTableWindow*& table = host->m_tableSlots[slot];
  if (table && ::IsWindow(table->TableWindow()->GetSafeHwnd())) {
    CWnd* window = table->TableWindow();
    host->m_pTableWnd = table;
    if (!window->IsWindowEnabled()) window->EnableWindow(TRUE);
    table->SetHostPage(host);
    table->SetTableRequest(displayRequest, 0);
    table->RelayoutTable();
    window->Invalidate();
    if (!window->IsWindowVisible()) window->ShowWindow(SW_SHOW);
    return 1;
  }
  if (table) {
    delete table;  // an object without its window
    table = nullptr;
  }
  // 5. a new table window
  table = MakePageTable(className);
  if (!table) table = MakePageTable(nullptr);
  if (!table || !table->CreateTable(host, displayRequest, CRect(0, 0, 0, 0), pagetable::TableWindowId)) {
    CString title;
    host->GetWindowText(title);
    if (title.IsEmpty())
      if (CQVChildFrame* frame = FrameOfPage(host)) frame->GetWindowText(title);
    LogCreateFailure(title);
    return 0;
  }
  host->m_pTableWnd = table;
  table->SetHostPage(host);
  table->SetTableRequest(displayRequest, 0);
  host->Relayout(0, 0, 0, 0, -1);
  table->RelayoutTable();
  return 1;
}

int CViewCutPage::ShowRequestInPage(const DisplayRequest* request, int pageId, BOOL requestData) {
  if (!request) return 0;
  if (pageId == 0) pageId = pagetable::MarketQuotePage;
  // the target: this page for its own kind, else the system page's
  CViewCutPage* target = nullptr;
  if ((pageId == pagetable::MarketQuotePage && IsReportView()) ||
      (pageId == pagetable::DetailPage && IsDetailClass(this) && IsPartView()))
    target = this;
  else if (CQVChildFrame* frame = OpenSystemPage(pageId)) target = ActivePageOf(frame);
  // another page shows it twice
  return ShowInTarget(target, request, requestData, target == this ? 1 : 2);
}

int CViewCutPage::ShowInSystemPage(const DisplayRequest* request, int pageId, BOOL requestData) {
  if (!request) return 0;
  if (pageId == 0) pageId = pagetable::DetailPage;
  CViewCutPage* target = nullptr;
  if (IsPartView() && ((pageId == pagetable::MarketQuotePage && IsReportView()) ||
                       (pageId == pagetable::DetailPage && IsDetailClass(this))))
    target = this;
  else if (CQVChildFrame* frame = OpenSystemPage(pageId)) target = ActivePageOf(frame);
  return ShowInTarget(target, request, requestData, 1);
}

int CViewCutPage::ShowInTarget(CViewCutPage* target, const DisplayRequest* request, BOOL requestData, int runs) {
  if (!target) return 0;
  // the detail page of another page goes back to it, and comes to the
  // front (an open detail page takes the request behind the page in front)
  auto* detail = target != this ? dynamic_cast<CViewDetail*>(target) : nullptr;
  if (detail) detail->NoteOpener(FindPageFrameWindow(this));
  DisplayRequest shown = *request;
  for (int run = 0; run < runs; ++run) {
    target->ShowRequest(&shown, true, true, 0, false);
    target->Relayout(0, 0, 0, 0, -1);
    if (requestData) target->ApplyRequest();
  }
  // so does another system page that takes it (the market quote page of F6)
  if (auto* frame = target != this ? dynamic_cast<CMDIChildWnd*>(FindPageFrameWindow(target)) : nullptr)
    if (frame != qshell::GetActiveChildFrame()) frame->ActivateFrame();
  // its caption and tabs name the instrument it shows
  if (detail) detail->UpdateMainTitle();
  return 1;
}

int CViewCutPage::SortReport(const int* code) {
  PageTableWindow* ranking = m_tableSlots[pagetable::RankingSlot];
  CWnd* window = ranking ? ranking->TableWindow() : nullptr;
  const DisplayRequest* shown = window && ::IsWindow(window->GetSafeHwnd()) ? ranking->GetCurrentRequest() : nullptr;
  if (!code || !shown) return 0;
  DisplayRequest request = *shown;
  request.kind = pagetable::RankingKind;
  request.flags = static_cast<uint32_t>(*code) | pagetable::SortedFlag;
  displayRequest = request;
  ShowRequest(&request, true, true, 0, false);
  Redraw(0, 0);
  ApplyRequest();
  return 1;
}

void CViewCutPage::DestroyTableWnds() {
  for (PageTableWindow*& table : m_tableSlots) {
    if (!table) continue;
    if (CWnd* window = table->TableWindow())
      if (::IsWindow(window->GetSafeHwnd())) window->DestroyWindow();
    delete table;
    table = nullptr;
  }
  m_pTableWnd = nullptr;
}

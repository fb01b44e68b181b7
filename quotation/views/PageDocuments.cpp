#include "quotation/views/PageDocuments.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <unistd.h>

#include "platform/idtable.h"
#include "platform/paths.h"
#include "platform/winstr.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/kline/GannAnalysis.h"
#include "quotation/kline/StarField.h"
#include "quotation/kline/TechAnalysisPane.h"
#include "quotation/trend/IndexPanes.h"
#include "quotation/trend/StockTrendPane.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/FrameMarketCommands.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/PageViews.h"
#include "quotation/views/PageInfoSetting.h"
#include "quotation/views/PageFile.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/ViewReportAnalysis.h"
#include "quotation/views/PageHost.h"
#include "quotation/views/PageRecords.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/ViewCutPage.h"
#include "quotation/views/ViewReport.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

namespace {
constexpr UINT PageTemplateResource = 129;
constexpr UINT PageViewId = 1;
constexpr size_t RequestNameBytes = 32;
// Posted by a page command to tell the panes it showed.
constexpr UINT ShownPanesMessage = WM_APP + 0x51;
// The program's trace of a page file read or written: the layout of its
// pages.
void TracePages(const char* what, LPCSTR path, const std::vector<CViewCutPage*>& pages) {
  if (!getenv("QUOTATION_TRACE")) return;
  CString name = path;
  name = name.Mid(name.ReverseFind('\\') + 1);
  for (CViewCutPage* page : pages)
    printf("Quotation: page file %s %s: %s\n", platform::GbkToUtf8(static_cast<const char*>(name)).c_str(), what,
           platform::GbkToUtf8(DescribePageLayout(page)).c_str());
  fflush(stdout);
}
// The pages of a tree that show panes (a leaf, else the page it hosts)
// prepare their data and their active pane asks it from the start.
void PrepareTreeData(CViewCutPage* page) {
  if (!page) return;
  if (page->IsSplit()) {
    PrepareTreeData(page->m_pFirstPage);
    PrepareTreeData(page->m_pSecondPage);
    return;
  }
  CViewCutPage* hosted = page->GetActivePage();
  CViewCutPage* content = hosted ? hosted : page;
  auto* pane = dynamic_cast<CCutBase*>(content->activePane);
  if (!pane) return;
  content->PrepareData();
  pane->RequestData();
}

}  // namespace

// Once a K-line or trend pane holds the server's data, the trace names the
// instrument and the data, and the program is told (once a pane, display
// and instrument). `hosted`: the page is a tab's page of another.
void TraceShownPane(CViewCutPage* content, CQVBase* pane, uint16_t answer, const char* head, bool hosted) {
  if (!content || !pane || (!getenv("QUOTATION_TRACE") && !qshell::PaneDataAwaited())) return;
  // a pane is traced once for each display and each instrument it shows (a
  // trend pane turned to the tick chart or to more days is traced again,
  // and so is a pane turned to another instrument)
  static std::set<std::tuple<const void*, uint32_t, std::string>> traced;
  uint32_t display = 0;
  CString shown, opening;
  StockUserInfo* stock = nullptr;
  if (auto* kline = dynamic_cast<CCutTechAnalysis*>(pane)) {
    bool fromServer = false;
    if (!kline->Road().Items().empty())
      for (const KLineBar& bar : kline->Road().Items()[0].received)
        if (!(bar.flags & BarFromPush)) fromServer = true;
    // bars that pushes made before the server's history came: traced once a
    // pane, as a fault (the history is what a pane shows first)
    if (!fromServer && !kline->Working().empty() && getenv("QUOTATION_TRACE") && kline->GetStock()) {
      static std::set<uint32_t> early;
      if (early.insert(kline->Road().Key()).second) {
        printf("Quotation: page %s shows %s in its K-line pane before its history, %d bars of pushes\n",
               content->ContentClassName().GetString(), kline->GetStock()->GetCode().GetString(),
               static_cast<int>(kline->Working().size()));
        fflush(stdout);
      }
    }
    if (!fromServer || kline->Working().empty()) return;
    stock = kline->GetStock();
    shown.Format("K-line pane, %d bars from %u to %u", static_cast<int>(kline->Working().size()),
                 kline->Working().front().date, kline->Working().back().date);
    // the figures of its regions, top to bottom, each region's joined by "+"
    std::string regions;
    for (const std::vector<std::string>& region : kline->Regions()) {
      std::string names;
      for (const std::string& name : region) names += (names.empty() ? "" : "+") + name;
      regions += (regions.empty() ? "" : " | ") + names;
    }
    opening.Format("the K-line pane of %s shows the regions %s", kline->GetStock()->GetCode().GetString(),
                   platform::GbkToUtf8(regions.c_str()).c_str());
  } else if (auto* trend = dynamic_cast<CCutStockTrend*>(pane)) {
    if (trend->m_nCount <= 0) return;
    stock = trend->m_pStock;
    const uint32_t style = trend->GetStyle();
    // the tick chart and the days are traced on their own answers, not on
    // a push that came before them
    if (style & TrendStyle::Tick) {
      if (answer != TrendRequest::TickTrend) return;
      display = TrendStyle::Tick;
      shown.Format("tick chart, %d ticks", trend->m_nCount);
    } else if (style & TrendStyle::MultiDay) {
      // once the server sent every day before today the pane asked for
      const int days = static_cast<int>(trend->m_arDays.size());
      if (answer != TrendRequest::DayTrend || days == 0 || days < trend->m_nPrevDays) return;
      display = TrendStyle::MultiDay | static_cast<uint32_t>(trend->m_nPrevDays);
      shown.Format("trend pane, %d days before today, %d points", days, trend->m_nCount);
      // the time of the oldest day's first point, and the label of its day
      opening.Format("the multi-day trend's oldest day opens at %s on the day labelled %s",
                     trend->GetPointTimeText(0, 0).GetString(), trend->GetPointTimeText(0, 2).GetString());
      // each day's previous close, first and last price, oldest first, and
      // today's previous close and first price
      const int per = trend->DayPointCount();
      CString prices;
      for (int k = 0; k <= days; ++k) {
        const int first = k * per, last = std::min((k + 1) * per, trend->m_nCount) - 1;
        if (first >= trend->m_nCount || first >= static_cast<int>(trend->m_pPoints.size())) break;
        int32_t close = trend->m_pStock->prevClose;
        if (k < days) memcpy(&close, trend->m_arDays[k].data() + 4, 4);
        CString one;
        if (k < days)
          one.Format("%s%d %d %d", k ? ", " : "", close, trend->m_pPoints[first].lPrice, trend->m_pPoints[last].lPrice);
        else one.Format("; today %d %d", close, trend->m_pPoints[first].lPrice);
        prices += one;
      }
      opening += "\nQuotation: the multi-day trend's days (previous close, first and last price): " + prices;
      CString lots;
      lots.Format("\nQuotation: the multi-day trend counts its volumes in lots of %d", trend->m_nVolumeUnit);
      opening += lots;
    } else if (answer == answertype::BuySell && trend->m_nSubFigure == '1' && trend->m_pBuySellFigure &&
               trend->m_pBuySellFigure->pointCount > 0 && !trend->m_pBuyVolume.empty()) {
      // the buy and sell power once its answer came: the last point's buy
      // and sell volumes and the figure's title line as it reads
      CDrawTBuySellPower* power = trend->m_pBuySellFigure;
      const int last = std::min<int>(power->pointCount, static_cast<int>(trend->m_pBuyVolume.size())) - 1;
      display = 0x3030000;
      CString title;
      const std::vector<SubTitleItem> items = power->TitleItems();
      for (size_t at = 0; at < items.size(); ++at) {
        CString value;
        if (items[at].valued) value.Format("%.*f", items[at].decimals, items[at].value);
        title += items[at].text + value;
      }
      shown.Format("trend pane's buy and sell power, %d points, the last buying %d and selling %d, titled \"%s\"",
                   power->pointCount, trend->m_pBuyVolume[static_cast<size_t>(last)],
                   trend->m_pSellVolume[static_cast<size_t>(last)], title.GetString());
    } else {
      // a tab's page (a unit's content, which asks at once) once the
      // server sent the day's minutes: the pushes that come first fill the
      // minutes with the newest price alone
      if (hosted && answer != TrendRequest::MinuteTrend) return;
      shown.Format("trend pane, %d points", trend->m_nCount);
      // a contract of the futures and outer markets: the price the chart
      // stands on (a futures contract's previous settlement) and its last
      const uint16_t market = GetMarketClass(trend->m_pStock->codeInfo.type);
      if ((market == MarketClass::Futures || market == MarketClass::Foreign) && trend->m_nCount > 0)
        opening.Format("the trend pane of %s stands on %d, its last price %d", trend->m_pStock->GetCode().GetString(),
                       trend->m_lRefPrice, trend->m_pPoints[static_cast<size_t>(trend->m_nCount - 1)].lPrice);
    }
  } else if (auto* index = dynamic_cast<CCutMajorIndexTrend*>(pane)) {
    // once the index's trend answer brought its minutes: their count, the
    // first and the last, the price figure's title and where the figures
    // stand, top to bottom
    IndexTrendSlot& slot = index->Slots()[0];
    if (answer < answertype::LeadIndex || answer > answertype::IndexBuySell || slot.count <= 0 || slot.points.empty())
      return;
    stock = &slot.stock;
    display = static_cast<uint32_t>(content->displayRequest.kind);
    CString title, figures;
    for (const auto& item : index->TitleItems()) title += item.first;
    for (CQVDrawObj* figure : index->GetFigures()) {
      RECT place{};
      figure->GetObjectRect(place);
      CString one;
      one.Format("%s%d-%d", figures.IsEmpty() ? "" : ", ", static_cast<int>(place.top), static_cast<int>(place.bottom));
      figures += one;
    }
    CString lead;
    if (!index->LeadLine().empty()) lead.Format(", its lead line from %d", index->LeadLine()[0]);
    shown.Format("index trend pane, display %d, %d minutes from %d to %d%s, titled \"%s\", its figures %s",
                 static_cast<int>(display), slot.count, slot.points[0].lPrice, slot.points[slot.count - 1].lPrice,
                 lead.GetString(), title.GetString(), figures.GetString());
  } else if (auto* gann = dynamic_cast<CCutGannAnalysis*>(pane)) {
    // the tool laid out from the instrument's previous close
    CDrawGannBase* tool = gann->GetTool();
    if (!tool || tool->startPrice <= 0) return;
    stock = gann->GetStock();
    display = static_cast<uint32_t>(tool->GetObjectID());
    shown.Format("Gann %s, starting at %.*f", tool->GetObjectID() == gann::SquareId ? "square" : "hexagon",
                 tool->decimals, tool->startPrice);
  } else if (auto* field = dynamic_cast<CCutStarField*>(pane)) {
    if (field->Items().empty()) return;
    stock = field->GetStock();
    // how far the stars spread across: the distinct values of the X column
    std::set<double> across;
    for (const StarFieldItem& star : field->Items()) across.insert(star.x);
    shown.Format("star field, %d stars, %d distinct across", static_cast<int>(field->Items().size()),
                 static_cast<int>(across.size()));
  }
  if (!stock) return;
  const std::string instrument =
      std::to_string(static_cast<uint16_t>(stock->codeInfo.type)) + ":" +
      std::string(stock->codeInfo.code, strnlen(stock->codeInfo.code, sizeof stock->codeInfo.code));
  if (!traced.insert({pane, display, instrument}).second) return;
  CString line;
  const CString who = head && *head ? CString(head) : "page " + content->ContentClassName();
  line.Format("%s shows %s in its %s", who.GetString(), stock->GetCode().GetString(), shown.GetString());
  if (getenv("QUOTATION_TRACE")) {
    printf("Quotation: %s\n", platform::GbkToUtf8(line.GetString()).c_str());
    if (!opening.IsEmpty()) printf("Quotation: %s\n", opening.GetString());
    fflush(stdout);
  }
  qshell::NotifyPaneData(line.GetString());
}

namespace {
// The pane each page of a page's tree shows (a leaf, else the page it
// hosts) is traced on every answer: with neither the trace nor a listener
// in the program nothing is looked at (nor marked traced). `answer` is the
// type of the answer the page took last (0 for none).
void TracePaneData(CViewCutPage* page, uint16_t answer) {
  if (!page || (!getenv("QUOTATION_TRACE") && !qshell::PaneDataAwaited())) return;
  if (page->IsSplit()) {
    TracePaneData(page->m_pFirstPage, answer);
    TracePaneData(page->m_pSecondPage, answer);
    return;
  }
  CViewCutPage* hosted = page->GetActivePage();
  CViewCutPage* content = hosted ? hosted : page;
  TraceShownPane(content, content->activePane, answer, nullptr, hosted != nullptr);
}
}  // namespace

// ---- CPageDocView

IMPLEMENT_DYNCREATE(CPageDocView, CView)

void CPageDocView::OnDraw(CDC*) {
  // the page view covers the client area and paints itself
}

BOOL CPageDocView::OnCmdMsg(UINT id, int code, void* extra, void* info) {
  // the chart commands act on the frame's current page
  if (code == CN_COMMAND && !info && m_page && ::IsWindow(m_page->GetSafeHwnd())) {
    CViewCutPage* page = m_page;
    if (CPageFrameState* state = FindPageFrame(this))
      if (state->currentPage && ::IsWindow(state->currentPage->GetSafeHwnd())) page = state->currentPage;
    if (page->OnPageCommand(id)) {
      // a pane the command showed that asks the server nothing (the Gann
      // tools) has its data once the command is done: told then, not at
      // whatever answer comes next
      PostMessage(ShownPanesMessage);
      return TRUE;
    }
  }
  // the market commands (26201-28401) go to the page frame, which keeps
  // the last one, takes some itself and passes the others to its page;
  // without the frames' page services the view passes them itself
  const bool frameRoutes =
      qshell::GetMarketPageServices().marketCommand && dynamic_cast<CQVChildFrame*>(GetParentFrame());
  if (code == CN_COMMAND && !info && id >= viewreport::FirstMarketCommand && id <= viewreport::LastMarketCommand &&
      !frameRoutes && m_page && ::IsWindow(m_page->GetSafeHwnd()) && m_page->OnMarketCommand(id))
    return TRUE;
  // the analysis report's caption commands, also from the main frame, and
  // the frames' settings commands of the report are its table's
  if (code == CN_COMMAND && !info && (reportanalysis::IsTitleButton(id) || reportanalysis::IsSettingsCommand(id)))
    if (auto* analysis = dynamic_cast<CViewReportAnalysis*>(m_page); analysis && ::IsWindow(analysis->GetSafeHwnd())) {
      analysis->SendMessage(reportanalysis::TitleCommandMessage, id, 0);
      return TRUE;
    }
  // printing and its preview are the page's (the frame routes them here)
  if (code == CN_COMMAND && !info && (id == ID_FILE_PRINT || id == ID_FILE_PRINT_PREVIEW) && m_page &&
      ::IsWindow(m_page->GetSafeHwnd()))
    if (CViewCutPage* page = CommandPage(); page && page->OnPageCommand(id)) return TRUE;
  return CView::OnCmdMsg(id, code, extra, info);
}

LRESULT CPageDocView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    const LRESULT result = CView::WindowProc(message, wParam, lParam);
    if (result == -1) return -1;
    CRuntimeClass* pageClass = RUNTIME_CLASS(CViewCutPage);
    if (CDocument* document = GetDocument())
      if (auto* made = dynamic_cast<CQVMultiDocTemplate*>(document->GetDocTemplate()))
        if (made->PageClass()) pageClass = made->PageClass();
    auto* page = dynamic_cast<CViewCutPage*>(pageClass->CreateObject());
    if (!page) return -1;
    CRect client;
    GetClientRect(&client);
    if (!page->CreateView(this, client, PageViewId)) {
      delete page;
      return -1;
    }
    page->SetAutoDelete(true);
    m_page = page;
    HostPageView(this, page);  // the page tree finds its frame
    return result;
  }
  if (message == WM_SIZE && m_page && ::IsWindow(m_page->GetSafeHwnd()))
    m_page->MoveWindow(0, 0, LOWORD(lParam), HIWORD(lParam));
  if (message == WM_DESTROY) {
    m_page = nullptr;  // it goes with its window
    ReleasePageHost(this);
  }
  // the frame's answers go to the page, which hands them on to its pages
  // the frame's page commands go to the page the user works in
  if (message == WM_COMMAND && !lParam && m_page && ::IsWindow(m_page->GetSafeHwnd()))
    if (CViewCutPage* page = CommandPage(); page && page->OnPageCommand(LOWORD(wParam))) return 0;
  if (message == ShownPanesMessage) {
    if (m_page && ::IsWindow(m_page->GetSafeHwnd())) TracePaneData(m_page, 0);
    return 0;
  }
  if (message == RegisteredMessage(MessageId::CommData)) {
    if (!m_page || !::IsWindow(m_page->GetSafeHwnd())) return 0;
    const LRESULT result = m_page->SendMessage(message, wParam, lParam);
    uint16_t answer = 0;
    const auto* note = reinterpret_cast<const quotepackets::CommNotifyData*>(lParam);
    if (note && note->kind == quotepackets::NotifyReceive && note->status == quotepackets::StatusComplete &&
        note->done >= 2)
      if (const void* data = platform::Resolve(note->data)) memcpy(&answer, data, sizeof answer);
    if (m_page && ::IsWindow(m_page->GetSafeHwnd())) TracePaneData(m_page, answer);
    return result;
  }
  return CView::WindowProc(message, wParam, lParam);
}

CViewCutPage* CPageDocView::CommandPage() const {
  // the frame's current page when it lies in this view, else the page the
  // view's page hosts, else that page
  if (CPageFrameState* frame = FindPageFrame(this))
    if (CViewCutPage* current = frame->currentPage)
      if (::IsWindow(current->GetSafeHwnd()) && ::IsChild(m_hWnd, current->GetSafeHwnd())) return current;
  CViewCutPage* hosted = m_page->GetActivePage();
  return hosted && ::IsWindow(hosted->GetSafeHwnd()) ? hosted : m_page;
}

// ---- CQVDoc

IMPLEMENT_DYNCREATE(CQVDoc, CDocument)
IMPLEMENT_DYNCREATE(CTesselDoc, CQVDoc)

std::vector<CViewCutPage*> CQVDoc::PageViews() {
  std::vector<CViewCutPage*> pages;
  for (POSITION pos = GetFirstViewPosition(); pos;)
    if (auto* view = dynamic_cast<CPageDocView*>(GetNextView(pos)))
      if (view->Page()) pages.push_back(view->Page());
  return pages;
}

BOOL CQVDoc::OnOpenDocument(LPCSTR path) {
  // no page refreshes its tools while the file is read
  const bool updates = IsPageUpdateEnabled();
  SetPageUpdateEnabled(false);
  if (access(platform::NativePath(path).c_str(), R_OK) != 0) {
    SetPageUpdateEnabled(updates);
    return FALSE;
  }
  DeleteContents();
  SetModifiedFlag(TRUE);
  const std::vector<CViewCutPage*> pages = PageViews();
  if (pages.empty() || !LoadPageViews(path, pages)) {
    DeleteContents();  // nothing stays half-read
    SetPageUpdateEnabled(updates);
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  TracePages("loaded", path, pages);
  // the panes the file made ask the server for their data
  for (CViewCutPage* page : pages) PrepareTreeData(page);
  POSITION pos = GetFirstViewPosition();
  if (CView* view = pos ? GetNextView(pos) : nullptr)
    if (auto* frame = dynamic_cast<CMDIChildWnd*>(view->GetParentFrame())) frame->MDIActivate();
  SetPageUpdateEnabled(updates);
  return TRUE;
}

BOOL CQVDoc::OnSaveDocument(LPCSTR path) {
  const std::vector<CViewCutPage*> pages = PageViews();
  if (pages.empty() || !SavePageViews(path, pages)) return FALSE;
  TracePages("saved", path, PageViews());
  SetModifiedFlag(FALSE);
  return TRUE;
}

namespace {
bool g_shuttingDown = false;

}  // namespace

void CQVDoc::SetShuttingDown(bool on) { g_shuttingDown = on; }

BEGIN_MESSAGE_MAP(CQVDoc, CDocument)
ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
ON_COMMAND(ID_FILE_SAVE, OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()

void CQVDoc::OnFileClose() {
  if (SaveModified()) OnCloseDocument();
}

void CQVDoc::OnFileSave() {
  DoFileSave();
  AfxGetApp()->WriteProfileString("System", "LastOpenDoc", GetPathName());
}

void CQVDoc::OnFileSaveAs() {
  DoSave(nullptr, TRUE);
  AfxGetApp()->WriteProfileString("System", "LastOpenDoc", GetPathName());
}

bool CQVDoc::SaveToPageFile(const PageInfo* record, int mode) {
  if (!record) return false;
  const CString path = record->GetPageFilePath(".qte");
  switch (mode) {
    case 1:
      return record->protectedPage == 0 && DoSave(path, TRUE);
    case 2:
      return DoSave(path, TRUE) != FALSE;
    case 4:
      SaveToPageFile(record, 1);
      OnFileClose();
      return true;
    default:
      return false;
  }
}

void CQVDoc::OnCloseDocument() {
  // a document whose frames are gone already only goes itself
  if (!g_shuttingDown && GetFirstViewPosition()) {
    // a page closes only while another page frame stays open
    auto* active = dynamic_cast<CQVChildFrame*>(qshell::GetActiveChildFrame());
    if (!active || !active->CanCloseFrame()) return;
  }
  const BOOL autoDelete = m_bAutoDelete;
  m_bAutoDelete = FALSE;  // the last view's going must not delete the document under us
  while (POSITION pos = GetFirstViewPosition()) {
    CView* view = GetNextView(pos);
    CFrameWnd* frame = view->GetParentFrame();
    if (!frame) break;
    if (auto* page = dynamic_cast<CQVChildFrame*>(frame)) {
      const qshell::FramePage& shown = page->GetPageRecord();
      PageInfo record;
      if (!shown.name.IsEmpty() && !shown.cannotOverwrite &&
          GetPageInfoSetting()->ReadPageInfo(shown.name, record) == PageRead::UserPage) {
        GetPageInfoSetting()->WritePageInfo(&record, false);
        GetPageInfoSetting()->RegisterPageHotKeys(&record);
        SaveToPageFile(&record, 1);
      }
    }
    frame->SetActiveView(nullptr);
    PreCloseFrame(frame);
    frame->DestroyWindow();
  }
  m_bAutoDelete = autoDelete;
  DeleteContents();
  if (m_bAutoDelete) delete this;
}

qshell::FramePage ToFramePage(const PageInfo& record) {
  qshell::FramePage page;
  page.pageId = record.pageId;
  page.name = record.name;
  page.shortcut = record.hotKey;
  page.description = record.description;
  page.openCode = record.openCodes;
  page.fixedTabName = record.fixedTabName;
  page.mainMenuId = record.mainMenuId;
  page.toolBarId = record.toolBarId;
  page.group = record.group;
  page.cannotOverwrite = record.protectedPage != 0;
  page.showInMainMenu = record.showInMainMenu != 0;
  page.fixedSplitSizes = record.fixedSplitSizes != 0;
  page.quoteCategoryName = record.quoteCategoryName;
  return page;
}

PageInfo FromFramePage(const qshell::FramePage& page) {
  PageInfo record;
  record.pageId = page.pageId;
  record.name = page.name;
  record.hotKey = page.shortcut;
  record.description = page.description;
  record.openCodes = page.openCode;
  record.fixedTabName = page.fixedTabName;
  record.mainMenuId = page.mainMenuId;
  record.toolBarId = page.toolBarId;
  record.group = page.group;
  record.protectedPage = page.cannotOverwrite ? 1 : 0;
  record.showInMainMenu = page.showInMainMenu ? 1 : 0;
  record.fixedSplitSizes = page.fixedSplitSizes ? 1 : 0;
  record.quoteCategoryName = page.quoteCategoryName;
  return record;
}

// ---- CQVMultiDocTemplate

IMPLEMENT_DYNAMIC(CQVMultiDocTemplate, CMultiDocTemplate)

CQVMultiDocTemplate::CQVMultiDocTemplate(CRuntimeClass* viewClass, CRuntimeClass* frameClass, CRuntimeClass* pageClass,
                                         const char* className)
    : CMultiDocTemplate(PageTemplateResource, RUNTIME_CLASS(CTesselDoc),
                        frameClass ? frameClass : RUNTIME_CLASS(CChildFrame), viewClass),
      m_pageClass(pageClass),
      m_className(className ? className : "") {}

CFrameWnd* CQVMultiDocTemplate::CreateNewFrame(CDocument* document, CFrameWnd* other, const PageInfo* record) {
  if (!m_pFrameClass) return nullptr;
  CObject* object = m_pFrameClass->CreateObject();
  auto* frame = dynamic_cast<CFrameWnd*>(object);
  if (!frame) {
    delete object;
    return nullptr;
  }
  if (record)
    if (auto* page = dynamic_cast<CQVChildFrame*>(frame)) page->ApplyPageInfo(ToFramePage(*record), false);
  CCreateContext context;
  context.m_pCurrentFrame = other;
  context.m_pCurrentDoc = document;
  context.m_pNewViewClass = m_pViewClass;
  // a frame that fails deletes itself
  if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) return nullptr;
  return frame;
}

CDocument* CQVMultiDocTemplate::OpenDocumentFile(LPCSTR path, BOOL makeVisible, const PageInfo* record) {
  CDocument* document = CreateNewDocument();
  if (!document) {
    AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC, MB_OK | MB_ICONEXCLAMATION);
    return nullptr;
  }
  auto newFrame = [&]() {
    const BOOL autoDelete = document->m_bAutoDelete;
    document->m_bAutoDelete = FALSE;  // a frame that fails must not take the document with it
    CFrameWnd* frame = CreateNewFrame(document, nullptr, record);
    document->m_bAutoDelete = autoDelete;
    return frame;
  };
  CFrameWnd* frame = nullptr;
  if (path) {
    // only a page file that is there and readable gets a frame, silently
    if (access(platform::NativePath(path).c_str(), R_OK) == 0) frame = newFrame();
    if (!frame) {
      RemoveDocument(document);
      delete document;
      return nullptr;
    }
    // the page's request takes the record's name when it has no text
    // the frame's page view (it becomes the active view only at the
    // initial update)
    CView* active = frame->GetActiveView();
    if (!active) {
      POSITION first = document->GetFirstViewPosition();
      active = first ? document->GetNextView(first) : nullptr;
    }
    if (auto* view = dynamic_cast<CPageDocView*>(active))
      if (CViewCutPage* page = view->Page())
        if (record && page->displayRequest.name[0] == 0)
          strncpy(page->displayRequest.name, record->name,
                  std::min(sizeof page->displayRequest.name, RequestNameBytes));
    if (!document->OnOpenDocument(path)) {
      frame->DestroyWindow();  // takes the document with it
      return nullptr;
    }
    document->SetPathName(path);
  } else {
    frame = newFrame();
    if (!frame) {
      AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC, MB_OK | MB_ICONEXCLAMATION);
      RemoveDocument(document);
      delete document;
      return nullptr;
    }
    SetDefaultTitle(document);
    if (!makeVisible) document->m_bEmbedded = TRUE;
    if (!document->OnNewDocument()) {
      frame->DestroyWindow();
      return nullptr;
    }
    ++m_nUntitledCount;
  }
  auto* page = dynamic_cast<CQVChildFrame*>(frame);
  if (record && page) page->ApplyPageInfo(ToFramePage(*record), true);
  InitialUpdateFrame(frame, document, makeVisible);
  // the first page of the program connects (or asks for the login)
  if (page && ::IsWindow(page->GetSafeHwnd())) page->FirstPageStartUp();
  return document;
}

CQVChildFrame* CQVMultiDocTemplate::OpenPageRecord(const PageInfo* record) {
  if (!record) return nullptr;
  if (CQVChildFrame* open = qshell::FindOpenPage(record->name)) {
    // the page that was in front knows a switch is under way, and no page
    // refreshes its tools until it is over
    CQVChildFrame* before = dynamic_cast<CQVChildFrame*>(qshell::GetActiveChildFrame());
    const HWND beforeWindow = before ? before->GetSafeHwnd() : nullptr;
    if (before) before->SetStateFlag(qshell::PageSwitchState, true);
    const bool updates = IsPageUpdateEnabled();
    SetPageUpdateEnabled(false);
    CWnd* main = AfxGetMainWnd();
    if (!main || open->GetSafeHwnd() != main->GetSafeHwnd()) open->ActivateFrame(-1);
    if (before && CWnd::FromHandlePermanent(beforeWindow) == before)
      before->SetStateFlag(qshell::PageSwitchState, false);
    SetPageUpdateEnabled(updates);
    return open;
  }
  const CString path = record->GetPageFilePath(".qte");
  if (!OpenDocumentFile(path, TRUE, record)) return nullptr;
  return dynamic_cast<CQVChildFrame*>(qshell::GetActiveChildFrame());
}

CQVChildFrame* CQVMultiDocTemplate::OpenNewPage(CDocument** document) {
  CDocument* made = OpenDocumentFile(nullptr, TRUE, nullptr);
  if (document) *document = made;
  return made ? dynamic_cast<CQVChildFrame*>(qshell::GetActiveChildFrame()) : nullptr;
}

void CQVMultiDocTemplate::SetDefaultTitle(CDocument* document) {
  CString name;
  if (GetDocString(name, docName) && !name.IsEmpty()) {
    CString number;
    number.Format("%u", m_nUntitledCount + 1);
    name += number;
  } else {
    name.LoadString(AFX_IDS_UNTITLED);
  }
  document->SetTitle(name);
}

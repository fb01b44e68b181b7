#include "quotation/shell/ChartPage.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "formulary/engine/Expression.h"
#include "platform/idtable.h"
#include "platform/user_test.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/FormulaOutput.h"
#include "quotation/chart/PaneFactory.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/controls/bars/DlgToolBar.h"
#include "quotation/controls/menus/ButtonXP.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/shell/WizardInput.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/ThreadTimer.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/grid/PushSubscription.h"
#include "quotation/kline/KLineFigure.h"
#include "quotation/kline/KLineFormulas.h"
#include "quotation/kline/StarField.h"
#include "quotation/kline/TechAnalysisPane.h"
#include "quotation/shell/FrameServices.h"
#include "quotation/shell/LineStudyBar.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/MenuFunctions.h"
#include "quotation/shell/MenuSweep.h"
#include "quotation/shell/PageTabs.h"
#include "quotation/shell/PageViews.h"
#include "quotation/shell/PaneRoute.h"
#include "quotation/shell/ShellRules.h"
#include "quotation/shell/TesselApp.h"
#include "quotation/shell/WindowTabs.h"
#include "quotation/trend/StockTrendPane.h"
#include "quotation/foundation/helpers/MessagePump.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

namespace qshell {

namespace {
const char* const ChartInstrument = "AUTD";
// The trend view beside the document view (which has the first pane id).
constexpr UINT TrendViewId = AFX_IDW_PANE_FIRST + 1;
constexpr int KLineRegions = 3;
constexpr int DayPeriod = 6;
constexpr WPARAM WizardChoiceKind = 4096;  // "Compile Drag Data" of the keyboard wizard's instrument
// The formula library's drag record: a type, a 256-byte name, the two code
// words, an 80-byte item (348 bytes).
constexpr size_t DragRecordCodeAt = 4 + 256, DragRecordSize = 348;
constexpr uint16_t ListedPriceUnit = 100;  // the list's prices are in hundredths
constexpr short ListedSections[] = {570, 690, 780, 900};

// The market table learns the listed instruments of a bourse it does not
// hold yet, one kind per code type (the charts find their instrument there),
// each kind trading the day its record in the answer gives (the listed
// sections where the answer gives none); the data link's market files take
// this over when the program loads them.
void EnterListedInstruments(const std::vector<ListedInstrument>& list, const std::vector<ListedKinds>& blocks) {
  std::vector<uint16_t> bourses;
  for (const ListedInstrument& instrument : list) {
    const uint16_t bourse = instrument.codeType & 0xFF00;
    if (std::find(bourses.begin(), bourses.end(), bourse) == bourses.end() &&
        !GetBourseInfoOfType(static_cast<short>(bourse)))
      bourses.push_back(bourse);
  }
  if (bourses.empty()) return;
  // the calculation threads read the market tables between rebuilds only
  StockListRebuild rebuild;
  for (uint16_t bourse : bourses) {
    std::vector<const ListedInstrument*> members;
    int slots = 0;
    for (const ListedInstrument& instrument : list) {
      if ((instrument.codeType & 0xFF00) != bourse) continue;
      members.push_back(&instrument);
      slots = std::max(slots, GetKindIndex(static_cast<short>(instrument.codeType)) + 1);
    }
    std::stable_sort(members.begin(), members.end(),
                     [](const ListedInstrument* a, const ListedInstrument* b) { return a->codeType < b->codeType; });
    auto* record = new CQVBourseInfo(static_cast<short>(bourse));
    record->kindCount = static_cast<short>(std::min(slots, static_cast<int>(KindSlotCount)));
    std::vector<StockUserInfo*>* stocks = record->EnsureStockCount(static_cast<int>(members.size()));
    for (int slot = 0; slot < record->kindCount; ++slot) {
      KindRecord& kind = record->kinds[slot];
      kind.type = static_cast<short>(bourse | slot);
      kind.firstIndex = static_cast<uint16_t>(members.size());
      kind.priceUnit = ListedPriceUnit;
      kind.totalMinutes = 240;
      for (short& section : kind.sections) section = -1;
      for (size_t i = 0; i < sizeof ListedSections / sizeof *ListedSections; ++i) kind.sections[i] = ListedSections[i];
    }
    const auto block = std::find_if(blocks.begin(), blocks.end(),
                                    [bourse](const ListedKinds& listed) { return listed.bourse == bourse; });
    const std::vector<KindRecord> received = block != blocks.end() ? block->kinds : std::vector<KindRecord>();
    for (size_t slot = 0; slot < received.size() && slot < static_cast<size_t>(record->kindCount); ++slot) {
      const KindRecord& day = received[slot];
      if (day.totalMinutes == 0) continue;
      KindRecord& kind = record->kinds[slot];
      if (day.priceUnit) kind.priceUnit = day.priceUnit;
      kind.totalMinutes = day.totalMinutes;
      memcpy(kind.sections, day.sections, sizeof kind.sections);
      kind.decimals = day.decimals;
    }
    for (size_t position = 0; position < members.size(); ++position) {
      const ListedInstrument& instrument = *members[position];
      const int slot = GetKindIndex(static_cast<short>(instrument.codeType));
      if (slot >= record->kindCount) continue;
      KindRecord& kind = record->kinds[slot];
      if (kind.stockCount == 0) kind.firstIndex = static_cast<uint16_t>(position);
      ++kind.stockCount;
      StockUserInfo* stock = (*stocks)[position];
      stock->codeInfo.type = static_cast<short>(instrument.codeType);
      strncpy(stock->codeInfo.code, instrument.code.c_str(), sizeof stock->codeInfo.code);
      strncpy(stock->name, instrument.name.c_str(), sizeof stock->name);
      stock->prevClose = instrument.previousClose;
      record->AddStockKeys(stock->GetCode(), "", "", static_cast<int>(position));
    }
    AddBourseInfo(record);
  }
}
}  // namespace

CChartPage* CChartPage::Open(CMDIFrameWnd* main) {
  const DocumentServices& documents = InstalledDocumentServices();
  const PageViewServices& views = InstalledPageViews();
  if (!main || !documents.newWindow || !views.makePageView) return nullptr;
  CMDIChildWnd* before = GetActiveChildFrame(main);
  if (!documents.newWindow()) return nullptr;
  auto* frame = dynamic_cast<CQVChildFrame*>(GetActiveChildFrame(main));
  CQVView* document = FindFramePageView(frame);
  if (!frame || frame == before || !document) return nullptr;
  std::unique_ptr<CChartPage> page(new CChartPage);
  page->m_frame = frame;
  page->m_klineHost = document;
  page->m_trendHost = views.makePageView(frame, RECT{0, 0, 0, 0});
  if (!page->m_trendHost) return nullptr;
  // the document view keeps the frame's first pane id
  page->m_trendHost->SetDlgCtrlID(TrendViewId);
  if (!page->m_klineHost->frame) page->m_klineHost->frame = GetBaseMainFrame(nullptr);
  if (getenv("QUOTATION_TRACE"))
    printf("Quotation: the chart page hosts its panes in its page views (%s, %s)\n",
           page->m_klineHost->GetRuntimeClass()->m_lpszClassName, views.className);
  CChartPage* made = page.get();
  frame->SetPageContent(std::move(page));
  // the page's commands go to its document view (the K-line page) first
  if (auto* view = dynamic_cast<CView*>(frame->GetDlgItem(AFX_IDW_PANE_FIRST)))
    frame->CMDIChildWnd::SetActiveView(view);
  frame->MDIMaximize();
  // a technical-analysis page, first captioned with the program's text
  frame->UpdatePageCaption(Title);
  return made;
}

CChartPage* CChartPage::Of(CWnd* window) {
  auto* frame = dynamic_cast<CQVChildFrame*>(window);
  return frame ? dynamic_cast<CChartPage*>(frame->PageContent()) : nullptr;
}

namespace {
// The pages whose figure menus, date-band drag, export or line-study menu
// wait for the message loop.
struct PendingStep {
  CChartPage* page;
  void (CChartPage::*step)();
};
std::vector<PendingStep> g_pendingSteps;
// Runs the pending steps from the message loop, one at each turn, while
// there are any.
ThreadTimer g_stepsTimer;
}  // namespace

CChartPage::~CChartPage() {
  GetPushSubscription().SetViewStocks(this, {});
  for (PendingStep& pending : g_pendingSteps)
    if (pending.page == this) pending.page = nullptr;
  ReleasePanes();
}

void CChartPage::RunFromMessageLoop(void (CChartPage::*step)()) {
  // the program's end waits for the step: its close would end the step's
  // menu or dialog before it is answered
  HoldDemonstrationEnd();
  g_pendingSteps.push_back({this, step});
  if (g_stepsTimer.Running()) return;
  g_stepsTimer.Start(0, [] {
    if (g_pendingSteps.empty()) {
      g_stepsTimer.Stop();
      return;
    }
    const PendingStep pending = g_pendingSteps.front();
    g_pendingSteps.erase(g_pendingSteps.begin());
    // the last one stops it before it runs (its menu or dialog runs a loop)
    if (g_pendingSteps.empty()) g_stepsTimer.Stop();
    if (pending.page) (pending.page->*pending.step)();
    ReleaseDemonstrationEnd();
  });
}

std::vector<uint32_t> CChartPage::OwnRequesters() const {
  // the objects of the page's two views, as they are when a batch leaves
  // (the K-line view makes its pane again for another display)
  std::vector<uint32_t> keys;
  for (CQVView* view : {m_klineHost, m_trendHost}) {
    if (!view || !::IsWindow(view->GetSafeHwnd())) continue;
    for (CQVBase* object : view->objects) {
      if (!object) continue;
      keys.push_back(object->GetRequestKey());
      if (auto* kline = dynamic_cast<CCutTechAnalysis*>(object)) keys.push_back(kline->Road().Key());
    }
  }
  for (CCutBase* pane : {m_kline, m_trend}) {
    if (!pane) continue;
    keys.push_back(pane->GetRequestKey());
    if (auto* kline = dynamic_cast<CCutTechAnalysis*>(pane)) keys.push_back(kline->Road().Key());
  }
  return keys;
}

void CChartPage::InstallPaneRoute() {
  auto send = [this](int serial, RequestList& requests, LengthList& lengths, const StockList& stocks, uint32_t flags) {
    PostPaneBatch(OwnRequesters(), serial, requests, lengths, stocks, flags);
  };
  GetTrendHost().postRequests = send;
  GetKLineHost().postRequests = send;
}

void CChartPage::ReleasePanes() {
  if (GetTrendHost().postRequests) GetTrendHost().postRequests = nullptr;
  if (GetTrendHost().wizardStock) GetTrendHost().wizardStock = nullptr;
  if (GetTrendHost().typedText) GetTrendHost().typedText = nullptr;
  if (GetKLineHost().postRequests) GetKLineHost().postRequests = nullptr;
  // the panes go while the views they were made for are still there
  const bool trendThere = m_trendHost && ::IsWindow(m_trendHost->GetSafeHwnd());
  const bool klineThere = m_klineHost && ::IsWindow(m_klineHost->GetSafeHwnd());
  if (trendThere) m_trendHost->RemoveAllObjects();
  delete m_trend;
  if (m_klineOwned) {
    if (klineThere) m_klineHost->RemoveAllObjects();
    delete m_kline;
    m_klineOwned = false;
  }
  if (trendThere) m_trendHost->ReleaseAll();
  m_trendHost = m_klineHost = nullptr;
  m_kline = m_trend = nullptr;
}

bool CChartPage::OnFrameMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_DESTROY) ReleasePanes();
  if (message < 0xC000 || message > 0xFFFF) return false;
  if (message == RegisteredMessage(MessageId::CommData)) {
    if (wParam == 0 && lParam) TakeNotification(lParam);
    // the right panel asks for data of its own (the pages behind have the
    // answer from the main frame)
    if (CDlgToolBarBase* panel = FindDockBar(m_frame, BarKindRight))
      if (CWnd* right = panel->GetDlgItem(RightViewId); right && ::IsWindow(right->GetSafeHwnd()))
        right->SendMessage(message, wParam, lParam);
    *result = 0;
    return true;
  }
  // a formula chosen on the tool column's indicator buttons lands on the trend pane
  if (message == RegisteredMessage(MessageId::CompileDragData) && wParam == DragFormulaKind && lParam &&
      TakeFormulaDrop(reinterpret_cast<void*>(lParam))) {
    *result = 1;
    return true;
  }
  // the keyboard wizard's (or a dropped) instrument goes to the trend pane
  // as its Enter; the K-line pane and the right panel turn to it at once,
  // not only when the trend's first answer comes, each asking for its data.
  // Taken with Ctrl it is the frame's to overlay on the chart.
  if (message == RegisteredMessage(MessageId::CompileDragData) && wParam == WizardChoiceKind && lParam &&
      ::GetKeyState(VK_CONTROL) >= 0) {
    const CString before = m_stock ? m_stock->GetCode() : CString();
    if (!TakeWizardChoice(reinterpret_cast<const uint8_t*>(lParam))) return false;
    FollowPanesInstrument();
    // traced once both panes show the server's data of it
    if (getenv("QUOTATION_TRACE") && m_stock && m_stock->GetCode() != before && !m_pagingAwaited) {
      m_pagingAwaited = true;
      m_turnedBy = "dropped";
      HoldDemonstrationEnd();
    }
    *result = 1;
    return true;
  }
  // recompiled formulas: the K-line pane binds and calculates them anew,
  // then the frame's panes hear of them
  if (message == RegisteredMessage(MessageId::CompileUpdateData))
    if (auto* kline = dynamic_cast<CCutTechAnalysis*>(m_kline)) kline->Refresh(KLineView(), message, lParam);
  return false;
}

void CChartPage::TakeNotification(LPARAM lParam) {
  const auto* note = reinterpret_cast<const quotepackets::CommNotifyData*>(lParam);
  if (note->kind != quotepackets::NotifyReceive || note->status != quotepackets::StatusComplete || !note->data) return;
  const uint8_t* bytes = platform::ResolveAs<uint8_t>(note->data);
  if (!bytes) return;
  std::vector<ListedInstrument> list;
  std::vector<ListedKinds> blocks;
  if (!m_kline && ParseInstrumentList(bytes, note->total, list, &blocks)) {
    EnterListedInstruments(list, blocks);
    for (const ListedInstrument& instrument : list)
      if (instrument.code == ChartInstrument)
        MakePanes(instrument.codeType, instrument.code, instrument.name, instrument.previousClose);
    return;
  }
  if (!m_kline && !m_trend) return;
  if (m_kline) m_kline->OnAnswerData(note, KLineView());
  if (m_trend) m_trend->OnAnswerData(note, TrendView());
  // a view that turned to another display (F5, F8) shows a pane of its own
  for (CQVView* view : {KLineView(), TrendView()}) {
    auto* shown = view && ::IsWindow(view->GetSafeHwnd()) ? dynamic_cast<CCutBase*>(view->GetActivePane()) : nullptr;
    if (shown && shown != m_kline && shown != m_trend) shown->OnAnswerData(note, view);
  }
  FollowPanesInstrument();
  if (note->total >= 2 && (bytes[0] | bytes[1] << 8) == PushType) TracePush();
  Repaint();
  TracePanesShown(note->total >= 2 ? static_cast<uint16_t>(bytes[0] | bytes[1] << 8) : 0);
  TraceDrawn();
}

void CChartPage::TracePanesShown(uint16_t answer) {
  // as the page frames' views trace theirs: each pane once it holds the
  // server's data of an instrument (the instrument a pick or a key turned
  // it to too), the view's own pane of another display as well
  const auto& trace = InstalledPageViews().tracePane;
  if (!trace) return;
  const struct {
    CQVView* view;
    CCutBase* pane;
    const char* head;
  } shown[] = {{KLineView(), m_kline, "the start page's K-line view"},
               {TrendView(), m_trend, "the start page's trend view"}};
  for (const auto& one : shown) {
    if (!one.view || !::IsWindow(one.view->GetSafeHwnd())) continue;
    if (one.pane) trace(one.view, one.pane, answer, one.head);
    CQVBase* active = one.view->GetActivePane();
    if (active && active != one.pane) trace(one.view, active, answer, one.head);
  }
}

void CChartPage::Repaint() {
  for (CQVView* view : {m_trendHost, m_klineHost}) {
    if (!view || !::IsWindow(view->GetSafeHwnd())) continue;
    view->Invalidate(FALSE);
    view->UpdateWindow();
  }
}

namespace {
bool SameInstrument(const StockUserInfo* a, const StockUserInfo* b) {
  return a && b && memcmp(&a->codeInfo, &b->codeInfo, sizeof(CodeInfo)) == 0;
}
}  // namespace

void CChartPage::FollowPanesInstrument() {
  if (!m_stock || !m_kline || !m_trend) return;
  StockUserInfo* kline = m_kline->GetStock();
  StockUserInfo* trend = m_trend->GetStock();
  // the pane that left the page's instrument leads, the other follows
  StockUserInfo* moved = nullptr;
  CCutBase* follower = nullptr;
  CQVView* followerView = nullptr;
  if (kline && !SameInstrument(kline, m_stock.get())) {
    moved = kline;
    follower = m_trend;
    followerView = TrendView();
  } else if (trend && !SameInstrument(trend, m_stock.get())) {
    moved = trend;
    follower = m_kline;
    followerView = KLineView();
  }
  if (!moved) return;
  m_stock->Copy(moved);
  // the trend view's display names the new instrument too
  if (CQVView* view = TrendView(); view && view->GetDisplayRequest())
    view->GetDisplayRequest()->code = m_stock->codeInfo;
  if (!SameInstrument(follower->GetStock(), m_stock.get())) {
    if (auto* pane = dynamic_cast<CCutStockTrend*>(follower)) pane->ChangeStockTo(m_stock.get());
    else if (auto* pane = dynamic_cast<CCutTechAnalysis*>(follower)) pane->ChangeStockTo(m_stock.get());
    follower->RequestData();
    if (followerView && ::IsWindow(followerView->GetSafeHwnd())) followerView->Invalidate(FALSE);
  }
  // the caption and the tab name the new instrument, which the page view
  // (the K-line's) shows only once its pane has turned
  m_frame->UpdatePageCaption(CString());
  // the right panel shows the page view's instrument, now the new one
  const PageViewServices& views = InstalledPageViews();
  if (CDlgToolBarBase* panel = views.rightViewNotify ? FindDockBar(m_frame, BarKindRight) : nullptr)
    if (CWnd* right = panel->GetDlgItem(RightViewId); right && ::IsWindow(right->GetSafeHwnd()))
      views.rightViewNotify(right, FALSE, KLineView()->pageType, static_cast<uint16_t>(m_stock->codeInfo.type));
  if (getenv("QUOTATION_TRACE"))
    printf("Quotation: the chart page follows its %s pane to %s\n", moved == kline ? "K-line" : "trend",
           m_stock->GetCode().GetString());
}

void CChartPage::DemonstratePaging() {
  const char* key = getenv("QUOTATION_CHART_PAGING");
  if (!key || m_pagingDemonstrated) return;
  m_pagingDemonstrated = m_pagingAwaited = true;
  // the end waits for the panes to show the instrument paged to
  HoldDemonstrationEnd();
  RunFromMessageLoop(&CChartPage::PressPagingKey);
}

void CChartPage::PressPagingKey() {
  const UINT key = static_cast<UINT>(atoi(getenv("QUOTATION_CHART_PAGING")));
  printf("Quotation: the key %u goes to the chart page's K-line view\n", key);
  fflush(stdout);
  KLineView()->SetFocus();
  KLineView()->SendMessage(WM_KEYDOWN, key, 1);
  KLineView()->SendMessage(WM_KEYUP, key, 1);
}

void CChartPage::TracePaging() {
  if (!m_pagingAwaited || !m_stock) return;
  auto* trend = dynamic_cast<CCutStockTrend*>(m_trend);
  auto* kline = dynamic_cast<CCutTechAnalysis*>(m_kline);
  if (!trend || !kline || m_stock->GetCode() == CString(ChartInstrument)) return;
  if (!SameInstrument(trend->GetStock(), m_stock.get()) || trend->m_nCount <= 0) return;
  if (!SameInstrument(kline->GetStock(), m_stock.get()) || kline->Working().empty()) return;
  m_pagingAwaited = false;
  StockUserInfo* right = nullptr;
  if (CDlgToolBarBase* panel = FindDockBar(m_frame, BarKindRight))
    if (auto* view = dynamic_cast<CQVView*>(panel->GetDlgItem(RightViewId))) right = view->GetCurrentStock();
  StockUserInfo* page = KLineView()->GetCurrentStock();
  printf(
      "Quotation: %s to %s: the K-line pane %d bars, the trend pane %d points, the page view %s, the right "
      "panel %s\n",
      m_turnedBy, m_stock->GetCode().GetString(), static_cast<int>(kline->Working().size()), trend->m_nCount,
      page ? page->GetCode().GetString() : "nothing", right ? right->GetCode().GetString() : "nothing");
  fflush(stdout);
  ReleaseDemonstrationEnd();
}

void CChartPage::MakePanes(uint16_t codeType, const std::string& code, const std::string& name, int previousClose) {
  m_stock.reset(new StockUserInfo);
  m_stock->codeInfo.type = static_cast<short>(codeType);
  strncpy(m_stock->codeInfo.code, code.c_str(), sizeof m_stock->codeInfo.code);
  if (StockUserInfo* listed = GetStockByCodeInfo(&m_stock->codeInfo, 0)) m_stock->Copy(listed);
  strncpy(m_stock->name, name.c_str(), sizeof m_stock->name);
  m_stock->prevClose = previousClose;
  // The panes' batches leave on the page frames' road: the chart library's
  // batch through the send routine of the page frame in front (the
  // program's quote session). This page's own batches go at once and
  // subscribe nothing (the page subscribes its instrument after the panes'
  // data); the panes of other pages keep the road their requests ask for.
  InstallPaneRoute();
  // Enter takes the instrument the keyboard wizard chose last
  GetTrendHost().wizardStock = [] { return FindStockInfo(nullptr, false); };
  GetTrendHost().typedText = [] { return CString(GetTypedInput().text); };
  // The K-line pane: the document view shows a K-line request of the
  // instrument (day bars in three regions), making the pane through the
  // K-line factory.
  DisplayRequest shown;
  shown.kind = DisplayKind::KLine;
  shown.flags = DayPeriod | KLineRegions << 16;
  shown.code = m_stock->codeInfo;
  KLineView()->ShowRequest(&shown, true, false, 0, false);
  m_kline = KLineView()->GetKLinePane(KLineView()->pageType);
  PaneRequest request;
  request.stock = m_stock.get();
  if (!m_kline) {
    // the market table lacks the instrument: the page makes the pane itself
    request.view = KLineView();
    request.period = DayPeriod;
    request.periodStyle = KLineRegions;
    m_kline = CreatePane(PaneClass::TechAnalysis, request);
    m_klineOwned = m_kline != nullptr;
    if (m_kline) m_klineHost->AddObject(m_kline);
  }
  // The trend pane: its view's display names the page's instrument, whose
  // trade detail and price table the view's F1 and F2 show (the view keeps
  // its display kind: its keys turn no chart of its own)
  TrendView()->GetDisplayRequest()->code = m_stock->codeInfo;
  request.view = TrendView();
  m_trend = CreatePane(PaneClass::StockTrend, request);
  if (m_trend) m_trendHost->AddObject(m_trend);
  if (getenv("QUOTATION_TRACE"))
    printf("Quotation: the chart page's K-line request showed %s, page type %d%s\n",
           m_kline ? "its K-line pane" : "nothing", KLineView()->pageType,
           m_kline && KLineView()->GetActivePane() == m_kline ? ", the view's active pane" : "");
  Layout();
  // the K-line view is the page the frame's commands go to
  const PageViewServices& views = InstalledPageViews();
  if (views.makeCurrentPage) views.makeCurrentPage(KLineView());
  // the page's tab shows the instrument's code, and so does its window tab,
  // which came when the page had no instrument yet (its caption stays)
  NamePageTab(m_frame);
  AddPageWindowTab(m_frame);
  // the right panel shows the page's instrument
  if (CDlgToolBarBase* panel = views.rightViewNotify ? FindDockBar(m_frame, BarKindRight) : nullptr)
    if (CWnd* right = panel->GetDlgItem(RightViewId))
      views.rightViewNotify(right, FALSE, KLineView()->pageType, static_cast<uint16_t>(codeType));
  // the K-line batch first: the trend pane's answers carry the newest serial
  if (m_kline) m_kline->RequestData();
  if (m_trend) m_trend->RequestData();
  // the real-time pushes of the instrument, after the panes' data: the
  // session's one subscription names it with every other view's
  // instruments, so the tables beside the page keep their pushes
  GetPushSubscription().SetViewStocks(this, {m_stock->codeInfo});
  GetPushSubscription().Renew();
}

bool CChartPage::TakeFormulaDrop(void* formula) {
  auto* trend = dynamic_cast<CCutStockTrend*>(m_trend);
  if (!trend) return false;
  CutDropRecord record;
  record.kind = DropKind::Formula;
  record.sender = AfxGetMainWnd();
  record.payload = formula;
  if (!trend->OnDrop(&record)) return false;
  Repaint();
  if (getenv("QUOTATION_TRACE")) {
    CTrendFigureBase* figure = trend->m_pVolumeFigure && trend->m_pVolumeFigure->GetIndicator()
                                   ? static_cast<CTrendFigureBase*>(trend->m_pVolumeFigure)
                                   : static_cast<CTrendFigureBase*>(trend->m_pTrendFigure);
    TrendIndicator* indicator = figure ? figure->GetIndicator() : nullptr;
    CString lines;
    if (indicator)
      for (const TrendIndicator::Line& line : indicator->Lines()) lines += CString(" ") + line.name.c_str();
    printf("Quotation: formula %s dropped on the trend pane of %s, %d points, lines of%s\n",
           indicator ? indicator->Name().c_str() : "", ChartInstrument, trend->m_nCount, lines.GetString());
    fflush(stdout);
  }
  return true;
}

bool CChartPage::TakeWizardChoice(const uint8_t* choice) {
  auto* trend = dynamic_cast<CCutStockTrend*>(m_trend);
  if (!trend) return false;
  // the instrument's code lies in the two words after the name
  CodeInfo code{};
  memcpy(&code, choice + DragRecordCodeAt, sizeof code);
  if (!IsValidCode(&code)) return false;
  CopyDragData(&code);
  const int taken = trend->HandleKey(VK_RETURN, false, false, TrendView());
  CopyDragData(nullptr);  // a choice is read once
  if (taken != 1) return false;
  m_wizardTraced = false;
  m_trendHost->Invalidate(FALSE);
  return true;
}

void CChartPage::DemonstrateWizardChoice() {
  const char* code = getenv("QUOTATION_WIZARD_CHOICE");
  if (!code || m_wizardDemonstrated || !m_stock) return;
  m_wizardDemonstrated = true;
  uint8_t choice[DragRecordSize] = {};
  const int32_t noType = -1;
  memcpy(choice, &noType, sizeof noType);
  CodeInfo chosen{};
  chosen.type = m_stock->codeInfo.type;
  strncpy(chosen.code, code, sizeof chosen.code);
  // the listed instrument's own code type (the gold contracts' kind)
  for (uint16_t type : {uint16_t(0x6101)}) {
    CodeInfo probe = chosen;
    probe.type = static_cast<short>(type);
    if (GetStockByCodeInfo(&probe, 0)) chosen = probe;
  }
  memcpy(choice + DragRecordCodeAt, &chosen, sizeof chosen);
  m_frame->SendMessage(RegisteredMessage(MessageId::CompileDragData), WizardChoiceKind,
                       reinterpret_cast<LPARAM>(choice));
}

void CChartPage::DemonstrateTrendCursor() {
  auto* trend = dynamic_cast<CCutStockTrend*>(m_trend);
  if (!getenv("QUOTATION_TREND_CURSOR") || m_cursorDemonstrated || !trend) return;
  m_cursorDemonstrated = true;
  trend->OnKey(VK_LEFT, false, false, TrendView());
  // "first": then Ctrl+Home, to the day's first point
  if (strcmp(getenv("QUOTATION_TREND_CURSOR"), "first") == 0) trend->OnKey(VK_HOME, true, false, TrendView());
  CQVDrawObj* box = trend->GetInfoBox();
  CString texts;
  for (const CString& text : trend->m_infoTexts) texts += " " + text;
  printf("Quotation: the trend pane's cursor at point %d filled %s information box of layout %d:%s\n", trend->m_nCursor,
         box && TrendView()->HasObject(box) ? "its" : "no", trend->m_nInfoKind, texts.GetString());
  fflush(stdout);
  Repaint();
}

// The demonstration of a drop (QUOTATION_DROP_FORMULA names a technical
// formula of the chart settings, entered from the program's own text for a
// common indicator the settings lack): once the trend is drawn, the formula
// goes to the page as the tool column's indicator buttons send it.
void CChartPage::DemonstrateDrop() {
  const char* name = getenv("QUOTATION_DROP_FORMULA");
  if (!name || m_dropDemonstrated) return;
  m_dropDemonstrated = true;
  CExpression* formula = EnsureSettingsFormula(name);
  if (!formula) {
    printf("Quotation: no formula %s to drop\n", name);
    fflush(stdout);
    return;
  }
  m_frame->SendMessage(RegisteredMessage(MessageId::CompileDragData), DragFormulaKind,
                       reinterpret_cast<LPARAM>(formula));
}

void CChartPage::TracePush() {
  if (!getenv("QUOTATION_TRACE")) return;
  auto* trend = dynamic_cast<CCutStockTrend*>(m_trend);
  auto* kline = dynamic_cast<CCutTechAnalysis*>(m_kline);
  if (!trend || trend->m_nCount <= 0) return;
  const bool bars = kline && !kline->Working().empty();
  printf("Quotation: real-time push taken: trend of %s at %d points, last %d; newest bar close %d, volume %u\n",
         ChartInstrument, trend->m_nCount, trend->m_pPoints[static_cast<size_t>(trend->m_nCount - 1)].lPrice,
         bars ? kline->Working().back().close : 0, bars ? kline->Working().back().volume : 0u);
  TraceKLineFormulaValues(" after the push");
  fflush(stdout);
}

void CChartPage::LayoutIn(const RECT& area) {
  m_area = area;
  Layout();
}

void CChartPage::Layout() {
  if (!m_trendHost || !m_klineHost || !::IsWindow(m_trendHost->GetSafeHwnd()) ||
      !::IsWindow(m_klineHost->GetSafeHwnd()))
    return;
  const RECT& area = m_area;
  RECT trend{area.left, area.top, area.right, area.top + (area.bottom - area.top) * 2 / 5};
  RECT kline{area.left, trend.bottom + 2, area.right, area.bottom};
  // the trend view above, the document view (which sizes its page view to
  // itself) below
  m_trendHost->MoveWindow(&trend);
  if (CWnd* document = m_frame->GetDlgItem(AFX_IDW_PANE_FIRST)) document->MoveWindow(&kline);
  // each pane over the whole of its view in logical units
  const std::pair<CQVView*, RECT*> hosts[] = {{m_trendHost, &trend}, {m_klineHost, &kline}};
  for (const auto& host : hosts) {
    host.first->GetClientRect(host.second);
    *host.second = host.first->DPtoLPRect(*host.second);
  }
  if (m_trend) m_trend->SetRect(trend, TrendView());
  if (m_kline) m_kline->SetRect(kline, KLineView());
}

namespace {
// The K-line pane's figures that drew lines, each after a space.
CString DrawnLines(CCutTechAnalysis& kline) {
  CString figures;
  for (const auto& region : kline.Regions())
    for (const std::string& figure : region) {
      CTechAnalysisObj* indicator = kline.IndicatorOf(kline.FindFigureByName(figure.c_str()));
      if (indicator && !indicator->IsKLine() && !indicator->Lines().empty()) figures += CString(" ") + figure.c_str();
    }
  return figures;
}

// Each drawn line of an indicator after a space: its name, its drawing
// styles and the drawing functions its cells carry with their counts, as
// "TEXT(DRAWTEXT 12)" or "DOTS(POINTDOT)".
CString DescribeLines(CTechAnalysisObj& indicator) {
  static const struct {
    uint32_t bit;
    const char* name;
  } Styles[] = {{DrawStyle::Stick, "STICK"},       {DrawStyle::ColorStick, "COLORSTICK"},
                {DrawStyle::VolStick, "VOLSTICK"}, {DrawStyle::LineStick, "LINESTICK"},
                {DrawStyle::CrossDot, "CROSSDOT"}, {DrawStyle::CircleDot, "CIRCLEDOT"},
                {DrawStyle::PointDot, "POINTDOT"}};
  static const char* const Marks[] = {"", "DRAWICON", "DRAWLINE", "DRAWTEXT", "POLYLINE", "STICKLINE"};
  CString text;
  for (const IndicatorLine& line : indicator.Lines()) {
    if (!(line.style & 0x200000)) continue;
    CString parts;
    for (const auto& style : Styles)
      if (line.style & style.bit) parts += CString(parts.IsEmpty() ? "" : " ") + style.name;
    int counts[sizeof Marks / sizeof *Marks] = {};
    for (int i = 0; line.marks && i < line.marks->Count(); ++i) {
      const uint8_t kind = line.marks->RecordAt(i).kind;
      if (kind > 0 && kind < sizeof Marks / sizeof *Marks) ++counts[kind];
    }
    for (size_t kind = 1; kind < sizeof Marks / sizeof *Marks; ++kind)
      if (counts[kind]) {
        CString count;
        count.Format("%s%s %d", parts.IsEmpty() ? "" : " ", Marks[kind], counts[kind]);
        parts += count;
      }
    text += CString(" ") + line.name.c_str();
    if (!parts.IsEmpty()) text += "(" + parts + ")";
  }
  return text;
}
}  // namespace

void CChartPage::TraceDrawn() {
  if (!getenv("QUOTATION_TRACE")) return;
  auto* trend = dynamic_cast<CCutStockTrend*>(m_trend);
  if (trend && !m_trendTraced && trend->m_nCount > 0) {
    m_trendTraced = true;
    printf("Quotation: trend chart of %s drawn, %d points\n", ChartInstrument, trend->m_nCount);
    DemonstrateDrop();
    DemonstrateWizardChoice();
    DemonstrateTrendCursor();
  }
  if (trend && m_wizardDemonstrated && !m_wizardTraced && trend->m_pStock &&
      trend->m_pStock->GetCode() != CString(ChartInstrument) && trend->m_nCount > 0) {
    m_wizardTraced = true;
    printf("Quotation: the keyboard wizard's %s shown in the trend pane, %d points\n",
           trend->m_pStock->GetCode().GetString(), trend->m_nCount);
  }
  auto* kline = dynamic_cast<CCutTechAnalysis*>(m_kline);
  if (kline && !m_klineTraced && !kline->Working().empty()) {
    m_klineTraced = true;
    m_tracedPeriod = kline->PeriodKind();
    const CString figures = DrawnLines(*kline);
    printf("Quotation: K-line chart of %s drawn, %d bars, lines of%s\n", ChartInstrument,
           static_cast<int>(kline->Working().size()), figures.GetString());
    // where the price figure lays its bars: from the first bar's x to the
    // last one's, in the plot's width
    if (CDrawTechKLine* price = kline->GetMainFigure()) {
      const RECT plot = price->PlotRect();
      const int first = price->FirstShown();
      const int last = std::min(first + price->ShownCount(), static_cast<int>(kline->Working().size())) - 1;
      printf(
          "Quotation: the K-line price figure of %s shows bars %d to %d from x %d to x %d of its plot %d-%d, "
          "%d days asked\n",
          ChartInstrument, first, last, static_cast<int>(price->XOfBar(first)), static_cast<int>(price->XOfBar(last)),
          static_cast<int>(plot.left), static_cast<int>(plot.right), static_cast<int>(kline->Road().Params().count));
    }
    DemonstrateKLinePeriod();
    DemonstrateKLineFormula();
    DemonstrateLineStudy();
    DemonstrateKLineCommands();
    DemonstrateKLineFigureMenus();
    DemonstrateKLinePan();
    DemonstrateStarField();
    DemonstrateKLineExport();
    DemonstrateKLineTip();
    DemonstrateKLineCursorKeys();
    DemonstrateKLineRange();
    DemonstrateGannViews();
    DemonstrateKLineFigureInput();
    DemonstratePaging();
  }
  TracePaging();

  // once the server's bars are there (a push may have started one before)
  auto fromServer = [](CCutTechAnalysis& pane) {
    if (pane.Road().Items().empty()) return false;
    for (const KLineBar& bar : pane.Road().Items()[0].received)
      if (!(bar.flags & BarFromPush)) return true;
    return false;
  };
  // a period the page's keys or period commands turned the pane to
  if (kline && m_klineTraced && !m_klinePeriod && kline->PeriodKind() != m_tracedPeriod && fromServer(*kline)) {
    m_tracedPeriod = kline->PeriodKind();
    printf("Quotation: K-line chart of %s drawn in period %d, %d bars from %u to %u\n", ChartInstrument, m_tracedPeriod,
           static_cast<int>(kline->Working().size()), kline->Working().front().date, kline->Working().back().date);
  }
  // the K-line view turned to a trend of its own (F5)
  CQVView* view = KLineView();
  CQVBase* shown = view && ::IsWindow(view->GetSafeHwnd()) ? view->GetActivePane() : nullptr;
  if (shown == m_kline) m_viewPaneTraced = nullptr;
  auto* viewTrend = dynamic_cast<CCutStockTrend*>(shown);
  if (viewTrend && viewTrend != m_trend && shown != m_viewPaneTraced && viewTrend->m_nCount > 0) {
    m_viewPaneTraced = shown;
    printf("Quotation: the chart page's K-line view shows the trend of %s, %d points\n",
           viewTrend->m_pStock ? viewTrend->m_pStock->GetCode().GetString() : "", viewTrend->m_nCount);
  }
  if (kline && m_klinePeriod && !m_klinePeriodTraced && kline->PeriodKind() == m_klinePeriod && fromServer(*kline)) {
    m_klinePeriodTraced = true;
    const CString figures = DrawnLines(*kline);
    // the newest of the server's bars, before any a push began
    uint32_t served = 0;
    for (const KLineBar& bar : kline->Road().Items()[0].received)
      if (!(bar.flags & BarFromPush)) served = bar.date;
    printf(
        "Quotation: K-line chart of %s drawn in period %d, %d bars from %u to %u, lines of%s; the server's newest %u\n",
        ChartInstrument, m_klinePeriod, static_cast<int>(kline->Working().size()), kline->Working().front().date,
        kline->Working().back().date, figures.GetString(), served);
  }
  fflush(stdout);
}

void CChartPage::DemonstrateKLineFormula() {
  const char* name = getenv("QUOTATION_KLINE_FORMULA");
  auto* kline = dynamic_cast<CCutTechAnalysis*>(m_kline);
  if (!name || !*name || !m_klineFormula.empty() || !kline) return;
  m_klineFormula = name;
  FigureList list = kline->Regions();
  if (list.size() < 2) list.emplace_back();
  list.back() = {name};
  kline->ApplyFigureList(true, list);
  Repaint();
  CTechAnalysisObj* indicator = kline->IndicatorOf(kline->FindFigureByName(name));
  printf("Quotation: formula %s placed in the K-line pane of %s, %d bars, lines of%s\n", name, ChartInstrument,
         static_cast<int>(kline->Working().size()), indicator ? DescribeLines(*indicator).GetString() : " (none)");
  TraceKLineFormulaValues("");
}

void CChartPage::TraceKLineFormulaValues(const char* when) {
  // the newest value of each line of the placed formula, as the pane's
  // title shows it
  auto* kline = dynamic_cast<CCutTechAnalysis*>(m_kline);
  CTechAnalysisObj* indicator =
      kline && !m_klineFormula.empty() ? kline->IndicatorOf(kline->FindFigureByName(m_klineFormula.c_str())) : nullptr;
  if (!indicator) return;
  CString newest;
  for (const IndicatorLine& line : indicator->Lines()) {
    auto last = std::find_if(line.values.rbegin(), line.values.rend(), [](int32_t v) { return v != INT32_MAX; });
    CString one;
    if (last == line.values.rend()) one.Format(" %s none", line.name.c_str());
    else one.Format(" %s %.2f", line.name.c_str(), *last / (line.unit != 0 ? line.unit : 1));
    newest += one;
  }
  printf("Quotation: formula %s's newest values%s:%s\n", m_klineFormula.c_str(), when, newest.GetString());
}

void CChartPage::DemonstrateLineStudy() {
  const char* command = getenv("QUOTATION_LINE_STUDY");
  auto* kline = dynamic_cast<CCutTechAnalysis*>(m_kline);
  CQVView* view = m_klineHost;
  if (!command || m_studyDemonstrated || !kline || !view || !::IsWindow(view->GetSafeHwnd())) return;
  m_studyDemonstrated = true;
  CDrawTechKLine* figure = kline->GetMainFigure();
  if (!figure) return;
  Repaint();
  // a stroke from a quarter to a half of the price figure's plot
  const RECT plot = figure->PlotRect();
  const POINT from =
      view->LPtoDPPoint(POINT{plot.left + (plot.right - plot.left) / 4, plot.top + (plot.bottom - plot.top) / 4});
  const POINT to =
      view->LPtoDPPoint(POINT{plot.left + (plot.right - plot.left) / 2, plot.top + (plot.bottom - plot.top) / 2});
  // the user's click on the page first makes it the frame's current page
  view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(to.x, to.y + 20));
  view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y + 20));
  if (getenv("QUOTATION_LINE_STUDY_BAR")) {
    // the user shows the line-study bar from the window menu and presses
    // the tool's button
    if (!PressLineStudyButton(static_cast<UINT>(atoi(command)))) return;
  } else {
    view->SendMessage(WM_COMMAND, static_cast<WPARAM>(atoi(command)), 0);
  }
  view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
  for (int step = 1; step <= 4; ++step) {
    const int x = from.x + (to.x - from.x) * step / 4, y = from.y + (to.y - from.y) * step / 4;
    view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
  }
  view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  Repaint();
  if (getenv("QUOTATION_LINE_STUDY_MENU")) {
    // the menu's loop runs from the message loop, as the user's click does
    RunFromMessageLoop(&CChartPage::ClickLineStudyMenu);
  }
  if (!getenv("QUOTATION_TRACE")) return;
  if (figure->lineStudies.empty()) {
    printf("Quotation: no line study drawn on the K-line figure of %s\n", ChartInstrument);
    fflush(stdout);
    return;
  }
  CLineStudy* study = figure->lineStudies.back();
  // the pixels of its pen along the stroke, on the view's window
  const RECT box = study->GetRect();
  const LOGPEN pen = study->GetPen();
  int drawn = 0;
  {
    CClientDC dc(view);
    for (int i = 1; i < 20; ++i) {
      const POINT at = view->LPtoDPPoint(
          POINT{box.left + (box.right - box.left) * i / 20, box.top + (box.bottom - box.top) * i / 20});
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx) found = dc.GetPixel(at.x + dx, at.y + dy) == pen.lopnColor;
      drawn += found ? 1 : 0;
    }
  }
  const CString path = figure->GetLineStudyPath(kline->GetStock());
  printf(
      "Quotation: line study %d (%s) drawn with the mouse on the K-line figure of %s: %d studies, from bar %d to bar "
      "%d, %d of 19 points of its pen shown after a repaint, study file %s %s\n",
      study->typeId, study->GetName().GetString(), ChartInstrument, static_cast<int>(figure->lineStudies.size()),
      static_cast<int>(study->anchors.start.index), static_cast<int>(study->anchors.end.index), drawn, path.GetString(),
      !path.IsEmpty() && ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES ? "kept" : "missing");
  fflush(stdout);
}

void CChartPage::ClickLineStudyMenu() {
  auto* kline = dynamic_cast<CCutTechAnalysis*>(m_kline);
  CQVView* view = m_klineHost;
  const int place = atoi(getenv("QUOTATION_LINE_STUDY_MENU"));
  if (!kline || !view || !::IsWindow(view->GetSafeHwnd())) return;
  CDrawTechKLine* figure = kline->GetMainFigure();
  if (!figure || figure->lineStudies.empty()) return;
  const int before = static_cast<int>(figure->lineStudies.size());
  // the middle of the study placed last
  const RECT box = figure->lineStudies.back()->GetRect();
  const POINT at = view->LPtoDPPoint(POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2});
  int menus = 0;
  qshell::AnswerTrackedMenus(&menus, [place](HWND menu) { qshell::PostMenuKeys(menu, place, true); });
  view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
  const bool selected = figure->activeLine != nullptr;
  view->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  // the menu is done: the windows its command opens (the properties sheet)
  // meet the closer and the dialog steps
  CWnd* main = AfxGetMainWnd();
  if (getenv("QUOTATION_CLOSE_MODALS") && main) qshell::CloseModalsWithCancel(main->GetSafeHwnd());
  else platform::test::SetModalHandler({});
  // the chosen command, posted by the menu to the view
  MSG message;
  while (messagepump::TakeMessage(message, view->GetSafeHwnd(), WM_COMMAND, WM_COMMAND)) ::DispatchMessage(&message);
  Repaint();
  const CString path = figure->GetLineStudyPath(kline->GetStock());
  printf(
      "Quotation: a right click on the line study of %s %s it and showed %d menu; its item %d chosen, the figure holds "
      "%d of %d studies, study file %s\n",
      ChartInstrument, selected ? "selected" : "did not select", menus, place,
      static_cast<int>(figure->lineStudies.size()), before,
      !path.IsEmpty() && ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES ? "kept" : "missing");
  fflush(stdout);
}

bool CChartPage::PressLineStudyButton(UINT command) {
  auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
  const bool trace = getenv("QUOTATION_TRACE") != nullptr;
  if (!main) return false;
  // QUOTATION_LINE_STUDY_BAR above 1: the main window that high first, as
  // on a small screen
  const int height = atoi(getenv("QUOTATION_LINE_STUDY_BAR"));
  if (height > 1) {
    CRect frame;
    main->GetWindowRect(&frame);
    main->ShowWindow(SW_RESTORE);
    main->MoveWindow(frame.left, frame.top, frame.Width(), height);
  }
  if (!IsLineStudyBarShown(main)) main->SendMessage(WM_COMMAND, LineStudyBarCommand);
  main->RecalcLayout();
  CLineStudyBar* bar = FindLineStudyBar(main);
  const int index = bar ? bar->CommandToIndex(command) : -1;
  if (!IsLineStudyBarShown(main) || index < 0) {
    if (trace) printf("Quotation: the line-study bar is not shown or has no button %u\n", command);
    fflush(stdout);
    return false;
  }
  // the bar's buttons take their states from the page in front, as at idle time
  bar->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  CRect button;
  bar->GetItemRect(index, &button);
  CRect shown;
  bar->GetWindowRect(&shown);
  main->ScreenToClient(&shown);
  // the buttons that lie inside the bar, which lies inside the frame
  CRect inside, client;
  bar->GetClientRect(&inside);
  main->GetClientRect(&client);
  const int count = static_cast<int>(bar->SendMessage(TB_BUTTONCOUNT));
  int whole = 0;
  for (int i = 0; i < count && shown.bottom <= client.bottom; ++i) {
    CRect item;
    bar->GetItemRect(i, &item);
    whole += item.bottom <= inside.bottom && item.right <= inside.right ? 1 : 0;
  }
  const bool enabled = (bar->GetToolBarCtrl().GetState(static_cast<int>(command)) & TBSTATE_ENABLED) != 0;
  const CPoint at = button.CenterPoint();
  bar->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
  bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  bar->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  if (trace) {
    printf(
        "Quotation: the line-study bar is shown at %ld,%ld %ldx%ld with %d buttons; its button %u (%s) is %s and, "
        "pressed, gave the K-line view the tool %d; %d columns, %d of its buttons whole in a frame %ld high\n",
        long(shown.left), long(shown.top), long(shown.Width()), long(shown.Height()), count, command,
        bar->GetTipText(index).GetString(), enabled ? "enabled" : "disabled", m_klineHost ? m_klineHost->mouseTool : 0,
        bar->Columns(), whole, long(client.Height()));
    fflush(stdout);
  }
  return true;
}

void CChartPage::DemonstrateKLineCommands() {
  const char* list = getenv("QUOTATION_KLINE_COMMANDS");
  auto* kline = dynamic_cast<CCutTechAnalysis*>(m_kline);
  CQVView* view = m_klineHost;
  if (!list || m_commandsDemonstrated || !kline || !view || !::IsWindow(view->GetSafeHwnd())) return;
  m_commandsDemonstrated = true;
  CDrawTechKLine* figure = kline->GetMainFigure();
  if (!figure) return;
  const RECT plot = figure->PlotRect();
  const POINT centre{(plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2};
  // the menu the page shows at the price figure
  const int menuId = kline->GetContextMenuId(0, centre.x, centre.y);
  CMenu menu;
  int items = 0;
  std::vector<UINT> offered;
  std::function<void(HMENU)> collect = [&](HMENU handle) {
    for (int i = 0; i < ::GetMenuItemCount(handle); ++i) {
      if (HMENU sub = ::GetSubMenu(handle, i)) collect(sub);
      else if (UINT id = ::GetMenuItemID(handle, i); id && id != UINT(-1)) offered.push_back(id);
    }
  };
  if (menuId > 0 && menu.LoadMenu(static_cast<UINT>(menuId))) collect(menu.GetSafeHmenu());
  for (const char* at = list; *at;) {
    // "m28785": to the main frame, as its menus send it, with the state its
    // update gives the command and the bars shown before and after
    const bool fromMainMenu = *at == 'm';
    const UINT id = static_cast<UINT>(strtoul(at + (fromMainMenu ? 1 : 0), nullptr, 10));
    if (id && fromMainMenu) {
      CWnd* main = AfxGetMainWnd();
      const bool enabled = CommandEnabledNow(main, id);
      const int first = figure->FirstShown(), count = figure->DataCount();
      if (main) main->SendMessage(WM_COMMAND, id, 0);
      printf("Quotation: the main menu's command %u on the K-line page is %s: first shown %d of %d, then %d of %d\n",
             id, enabled ? "enabled" : "disabled", first, count, figure->FirstShown(), figure->DataCount());
      fflush(stdout);
    } else if (id) {
      const bool inMenu = std::find(offered.begin(), offered.end(), id) != offered.end();
      items += inMenu ? 1 : 0;
      view->SendMessage(WM_COMMAND, id, 0);
    }
    const char* comma = strchr(at, ',');
    if (!comma) break;
    at = comma + 1;
  }
  Repaint();
  // the crosshair: a double click on the price figure, then a move
  const POINT click = view->LPtoDPPoint(centre);
  view->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(click.x, click.y));
  view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(click.x + 12, click.y + 6));
  if (!getenv("QUOTATION_TRACE")) return;
  auto* bars = dynamic_cast<CTechAnalysisKLine*>(figure->GetIndicator());
  const CGraphics* graphics = figure->GetPlot();
  int scale = -1;
  for (int mode : {0, 4, 5, 7, 8})
    if (graphics && graphics->IsScaleMode(mode)) scale = mode;
  CString regions;
  for (const std::vector<std::string>& region : kline->Regions()) {
    regions += " [";
    for (size_t i = 0; i < region.size(); ++i) regions += CString(i ? " " : "") + region[i].c_str();
    regions += "]";
  }
  // the modify-data window with its caption
  CString edit = "none";
  if (CWnd* window = CCutTechAnalysis::DataEditWindow(); window && ::IsWindow(window->GetSafeHwnd())) {
    CString caption;
    window->GetWindowText(caption);
    edit = "open \"" + caption + "\"";
  }
  printf(
      "Quotation: K-line commands %s on the page of %s: menu %d offers %d of them; bar style %d, scale kind %d, "
      "%s axis%s, first shown %d of %d, regions%s; crosshair %s at bar %d, %d info lines; modify-data window %s\n",
      list, ChartInstrument, menuId, items, bars ? bars->GetBarStyle() : -1, scale,
      figure->IsPercentAxis() ? "percentage" : "price", figure->IsFlipped() ? " flipped" : "", figure->FirstShown(),
      figure->DataCount(), regions.GetString(), (GetPublicData()->chartFlags & KLineCross::Mode) ? "on" : "off",
      kline->GetCursorIndex(), static_cast<int>(kline->InfoLines().size()), edit.GetString());
  fflush(stdout);
}

void CChartPage::DemonstrateKLineFigureMenus() {
  if (!getenv("QUOTATION_KLINE_MENUS") || m_figureMenusDemonstrated) return;
  m_figureMenusDemonstrated = true;
  // the clicks come from the message loop, as the user's do: a menu's loop
  // inside the handler of an answer would take the answers after it
  RunFromMessageLoop(&CChartPage::ClickKLineFigureMenus);
}

void CChartPage::ClickKLineFigureMenus() {
  auto* kline = dynamic_cast<CCutTechAnalysis*>(m_kline);
  CQVView* view = m_klineHost;
  CWnd* main = AfxGetMainWnd();
  if (!kline || !view || !main || !::IsWindow(view->GetSafeHwnd())) return;
  CDrawTechKLine* figure = kline->GetMainFigure();
  if (!figure) return;
  // each tracked menu is answered once by the keys the user would press
  int menus = 0;
  std::function<void(HWND)> keys;
  auto answerWithKeys = [&keys](HWND menu) {
    if (keys) keys(menu);
  };
  qshell::AnswerTrackedMenus(&menus, answerWithKeys);
  auto rightClick = [&](POINT logical, HWND commandWindow) {
    const POINT at = view->LPtoDPPoint(logical);
    view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
    view->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    // the chosen command, posted by the menu to its owner
    MSG message;
    while (messagepump::TakeMessage(message, commandWindow, WM_COMMAND, WM_COMMAND)) ::DispatchMessage(&message);
  };
  const RECT axis = figure->GetValueAxisRect();
  const int before = menus;
  keys = [](HWND modal) {
    for (UINT key : {VK_DOWN, VK_DOWN, VK_RETURN}) ::PostMessage(modal, WM_KEYDOWN, key, 0);
  };
  rightClick(POINT{(axis.left + axis.right) / 2, (axis.top + axis.bottom) / 2}, view->GetSafeHwnd());
  const int axisMenus = menus - before;
  const bool percent = figure->IsPercentAxis();
  const RECT label = kline->GetPeriodLabelRect();
  const int periodBefore = kline->PeriodKind();
  keys = [](HWND modal) { ::PostMessage(modal, WM_CHAR, 'w', 0); };
  // the first menu is gone: its handle may come back as the second's
  qshell::AnswerTrackedMenus(&menus, answerWithKeys);
  rightClick(POINT{(label.left + label.right) / 2, (label.top + label.bottom) / 2}, view->GetSafeHwnd());
  const int periodMenus = menus - before - axisMenus;
  if (getenv("QUOTATION_CLOSE_MODALS")) qshell::CloseModalsWithCancel(main->GetSafeHwnd());
  else platform::test::SetModalHandler({});
  printf("Quotation: K-line figure menus of %s: value axis %d menu, %s axis; period label %d menu, period %d to %d\n",
         ChartInstrument, axisMenus, percent ? "percentage" : "price", periodMenus, periodBefore, kline->PeriodKind());
  fflush(stdout);
}

void CChartPage::DemonstrateKLineFigureInput() {
  if (!getenv("QUOTATION_KLINE_FIGURE_INPUT") || m_figureInputDemonstrated) return;
  m_figureInputDemonstrated = true;
  RunFromMessageLoop(&CChartPage::ClickKLineFigureInput);
}

void CChartPage::ClickKLineFigureInput() {
  auto* kline = dynamic_cast<CCutTechAnalysis*>(m_kline);
  CQVView* view = m_klineHost;
  CWnd* main = AfxGetMainWnd();
  if (!kline || !view || !main || !::IsWindow(view->GetSafeHwnd())) return;
  // the last figure with title buttons (an indicator figure of its own region)
  CDrawTechKLine* figure = nullptr;
  for (CDrawTechKLine* each : kline->Figures())
    if (!each->TitleButtons().empty() && kline->IndicatorOf(each) && !kline->IndicatorOf(each)->Lines().empty())
      figure = each;
  if (!figure) {
    printf("Quotation: K-line figure input of %s: no indicator figure with buttons\n", ChartInstrument);
    fflush(stdout);
    return;
  }
  const std::string name = kline->FigureName(figure);
  HWND window = view->GetSafeHwnd();
  auto click = [&](POINT logical) {
    const POINT at = view->LPtoDPPoint(logical);
    // the release waits in the queue for a drag loop the press may start
    ::PostMessage(window, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    MSG message;
    while (messagepump::TakeMessage(message, window, WM_LBUTTONUP, WM_LBUTTONUP)) ::DispatchMessage(&message);
  };
  auto lineNames = [&] {
    CString names;
    if (CTechAnalysisObj* object = kline->IndicatorOf(figure))
      for (const IndicatorLine& line : object->Lines())
        names += (names.IsEmpty() ? "" : "/") + CString(line.name.c_str());
    return names;
  };
  // a click on the first line at the middle bar of the page
  CTechAnalysisObj* object = kline->IndicatorOf(figure);
  int selected = -2;
  const int bar = figure->FirstShown() + figure->ShownCount() / 2;
  double hi = 0, lo = 0;
  if (bar < figure->DrawEnd() && figure->DrawnRange(hi, lo) &&
      bar < static_cast<int>(object->Lines()[0].values.size()) && object->Lines()[0].values[bar] != INT32_MAX) {
    click(POINT{static_cast<int>(figure->XOfBar(bar)), figure->YOfValue(object->Lines()[0].values[bar], hi, lo)});
    selected = figure->SelectedCurve();
  }
  const bool active = kline->ActiveFigure() == figure;
  // the figure's formula changed and compiled again, as the formula manager saves it
  const CString before = lineNames();
  CString after = "none";
  // (a common indicator's own text enters the settings' table first, as the
  // formula library enters its formulas)
  if (CExpression* formula = EnsureSettingsFormula(name.c_str())) {
    const CString text = formula->GetText();
    if (formula->SetText("RECOMPILED:C;") == 0) {
      main->SendMessage(RegisteredMessage(MessageId::CompileUpdateData), 0, reinterpret_cast<LPARAM>(formula));
      after = lineNames();
      formula->SetText(text);
      main->SendMessage(RegisteredMessage(MessageId::CompileUpdateData), 0, reinterpret_cast<LPARAM>(formula));
    }
  }
  const CString restored = lineNames();
  // the quick scroll to the right
  CDrawTechKLine* price = kline->GetMainFigure();
  // wider bars until some lie beyond the page, then the page from bar 0
  for (int i = 0; i < 8 && price && price->ShownCount() * 2 > price->DataCount(); ++i)
    view->SendMessage(WM_KEYDOWN, VK_UP, 0);
  for (CDrawTechKLine* each : kline->Figures()) each->ScrollTo(nullptr, 0);
  view->SendMessage(WM_COMMAND, KLineCommand::ScrollRight, 0);
  const int cursor = price ? price->CursorIndex() : -1;
  const int first = price ? price->FirstShown() : -1, shown = price ? price->ShownCount() : 0;
  // the close button
  const size_t figures = kline->Figures().size();
  const std::vector<CDrawTechKLine::TitleButton> buttons = figure->TitleButtons();
  for (const CDrawTechKLine::TitleButton& button : buttons)
    if (button.value == CDrawTechKLine::CloseButton)
      click(POINT{(button.rect.left + button.rect.right) / 2, (button.rect.top + button.rect.bottom) / 2});
  printf(
      "Quotation: K-line figure input of %s: line %d of %s selected%s; recompiled lines %s, then %s, restored %s; "
      "quick scroll to bar %d, page from %d of %d shown; closed: %d figures to %d, %s %s\n",
      ChartInstrument, selected, name.c_str(), active ? ", its figure active" : "", before.GetString(),
      after.GetString(), restored.GetString(), cursor, first, shown, static_cast<int>(figures),
      static_cast<int>(kline->Figures().size()), name.c_str(), kline->FindFigureByName(name.c_str()) ? "kept" : "gone");
  fflush(stdout);
}

void CChartPage::DemonstrateKLinePan() {
  if (!getenv("QUOTATION_KLINE_PAN") || m_panDemonstrated) return;
  m_panDemonstrated = true;
  // from the message loop, as the user's drag comes
  RunFromMessageLoop(&CChartPage::DragKLineDateBand);
}

void CChartPage::DragKLineDateBand() {
  auto* kline = dynamic_cast<CCutTechAnalysis*>(m_kline);
  CQVView* view = m_klineHost;
  if (!kline || !view || !::IsWindow(view->GetSafeHwnd())) return;
  CDrawTechKLine* main = kline->GetMainFigure();
  if (!main) return;
  // wider bars until some lie before the page
  for (int i = 0; i < 8 && main->FirstShown() < 10; ++i) view->SendMessage(WM_KEYDOWN, VK_UP, 0);
  // the date band under the last figure's plot
  CDrawTechKLine* last = nullptr;
  for (CDrawTechKLine* figure : kline->Figures()) {
    RECT area{};
    figure->GetObjectRect(area);
    if (figure->IsVisible() && !figure->GetScaleFigure() && area.bottom - figure->PlotRect().bottom > 3) last = figure;
  }
  const int before = main->FirstShown();
  int after = before;
  if (last && last->Positions().size() > 8) {
    const RECT plot = last->PlotRect();
    RECT area{};
    last->GetObjectRect(area);
    const int y = (plot.bottom + area.bottom) / 2;
    // from the sixth bar to the second: four bars to the right, older ones come in
    const POINT from = view->LPtoDPPoint(POINT{static_cast<int>(last->Positions()[5].x), y});
    const POINT to = view->LPtoDPPoint(POINT{static_cast<int>(last->Positions()[9].x), y});
    HWND window = view->GetSafeHwnd();
    ::PostMessage(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    ::PostMessage(window, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    after = main->FirstShown();
  }
  printf("Quotation: the K-line date band of %s pans the bars from %d to %d, %d of %d shown\n", ChartInstrument, before,
         after, main->ShownCount(), main->DataCount());
  fflush(stdout);
}

void CChartPage::DemonstrateKLineExport() {
  auto* kline = dynamic_cast<CCutTechAnalysis*>(m_kline);
  CQVView* view = m_klineHost;
  CWnd* main = AfxGetMainWnd();
  if (!getenv("QUOTATION_KLINE_EXPORT") || m_exportDemonstrated || !kline || !view || !main ||
      !::IsWindow(view->GetSafeHwnd()))
    return;
  m_exportDemonstrated = true;
  // the command comes from the message loop, as the user's does: the
  // dialog's loop inside the handler of an answer would take the answers
  // after it
  RunFromMessageLoop(&CChartPage::ExportKLinePage);
}

void CChartPage::ExportKLinePage() {
  auto* kline = dynamic_cast<CCutTechAnalysis*>(m_kline);
  CWnd* main = AfxGetMainWnd();
  if (!kline || !main) return;
  // the export dialog takes the file it proposes, as the user's OK does
  platform::test::SetModalHandler([](HWND modal) {
    if (platform::test::Text(modal) == "导出文件") ::PostMessage(modal, WM_COMMAND, IDOK, 0);
  });
  // from the main frame, as the menu sends it: the page frame hands it to
  // its active page
  main->SendMessage(WM_COMMAND, 30051);
  if (getenv("QUOTATION_CLOSE_MODALS")) qshell::CloseModalsWithCancel(main->GetSafeHwnd());
  else platform::test::SetModalHandler({});
  const CDrawTechKLine* figure = kline->GetMainFigure();
  if (!getenv("QUOTATION_TRACE") || !figure) return;
  const int first = figure->FirstShown(), end = std::min(figure->DataCount(), first + figure->ShownCount());
  const std::vector<KLineBar>& bars = kline->Working();
  if (first >= end || end > static_cast<int>(bars.size())) return;
  const StockUserInfo* stock = kline->GetStock();
  const int unit = stock ? GetPriceUnit(&stock->codeInfo) : 0;
  printf("Quotation: the K-line page of %s exported, bars %d to %d of %d shown, the first of %u closing at %.3f\n",
         ChartInstrument, first, end - 1, static_cast<int>(bars.size()), bars[first].date,
         unit ? bars[first].close / static_cast<double>(unit) : 0.0);
  fflush(stdout);
}

void CChartPage::DemonstrateStarField() {
  CQVView* view = m_klineHost;
  if (!getenv("QUOTATION_STAR_FIELD") || m_starFieldDemonstrated || !view || !::IsWindow(view->GetSafeHwnd())) return;
  m_starFieldDemonstrated = true;
  // the page's pane goes to the star field: the K-line pane stays the view's
  int posted = 0;
  GetKLineHost().postRequests = [this, &posted](int serial, RequestList& requests, LengthList& lengths,
                                                const StockList& stocks, uint32_t flags) {
    for (size_t i = 0; i < requests.size(); ++i)
      if (lengths[i] >= 2 && (requests[i][0] | requests[i][1] << 8) == answertype::ListReport) ++posted;
    PostPaneBatch(OwnRequesters(), serial, requests, lengths, stocks, flags);
  };
  view->SendMessage(WM_COMMAND, 30035, 0);
  auto* field = dynamic_cast<CCutStarField*>(view->GetActivePane());
  view->Invalidate(FALSE);
  view->UpdateWindow();
  if (field) {
    // the menu of the plot, its placeholders filled from the profile
    const RECT area = field->Figure() ? field->Figure()->PlotArea() : RECT{};
    CMenu menu;
    int entries = 0;
    const int id = field->GetContextMenuId(0, (area.left + area.right) / 2, (area.top + area.bottom) / 2);
    if (id > 0 && menu.LoadMenu(static_cast<UINT>(id)) && menu.GetSubMenu(0)) {
      field->InitMenu(menu.GetSubMenu(0));
      for (int i = 0; i < menu.GetSubMenu(0)->GetMenuItemCount(); ++i)
        if (HMENU sub = ::GetSubMenu(menu.GetSubMenu(0)->GetSafeHmenu(), i)) entries += ::GetMenuItemCount(sub);
    }
    uint16_t x = 0, y = 0;
    field->GetAxisKinds(x, y);
    if (getenv("QUOTATION_TRACE"))
      printf(
          "Quotation: the star field of the page shows %s (%d stars over %u and %u), %d report requests, menu %d "
          "with %d entries\n",
          field->Figure() ? field->Figure()->GetTitle().GetString() : "", static_cast<int>(field->Items().size()), x, y,
          posted, id, entries);
  } else if (getenv("QUOTATION_TRACE")) {
    printf("Quotation: no star field on the page\n");
  }
  fflush(stdout);
  InstallPaneRoute();
}

void CChartPage::DemonstrateKLinePeriod() {
  const char* period = getenv("QUOTATION_KLINE_PERIOD");
  auto* kline = dynamic_cast<CCutTechAnalysis*>(m_kline);
  if (!period || m_klinePeriod || !kline) return;
  const int kind = atoi(period);
  if (kind < 1 || kind > 10) return;
  m_klinePeriod = kind;
  // the period command: F8 with the kind in both words
  kline->HandleCommand(VK_F8, kind, kind);
}

void CChartPage::AskKLineAgain() {
  auto* kline = dynamic_cast<CCutTechAnalysis*>(m_kline);
  if (!kline || kline->Road().Items().empty()) return;
  // the newest record the server sent (a push may have begun a bar after it)
  unsigned before = 0;
  for (const KLineBar& bar : kline->Road().Items()[0].received)
    if (!(bar.flags & BarFromPush)) before = bar.date;
  const int period = kline->PeriodKind();
  kline->HandleCommand(VK_F8, period, period);
  Repaint();
  if (!getenv("QUOTATION_TRACE")) return;
  int stored = 0;
  if (!kline->Road().Items().empty())
    for (const KLineBar& bar : kline->Road().Items()[0].received)
      if (bar.flags & BarFromStore) ++stored;
  printf(
      "Quotation: K-line chart of %s asked again in period %d: %d bars, %d of the local store, last %u (the server's "
      "last %u)\n",
      ChartInstrument, period, static_cast<int>(kline->Working().size()), stored,
      kline->Working().empty() ? 0u : kline->Working().back().date, before);
  fflush(stdout);
}

}  // namespace qshell

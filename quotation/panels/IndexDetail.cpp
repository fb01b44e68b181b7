/*
 * Builds the two kinds of index detail pane: one stacks a title, a quote form and a chart, the
 * other a title, a quote form and a tick table. Most tables come from the function table of
 * GetPanelTables, whose entries may be unset, so a part can be null and the code tests for that. A
 * pane owns its parts: the constructor makes them, AttachToView registers them with the view,
 * SetRect places them through LayoutPane, and Release takes them out of the view before freeing
 * them. ChangeStock passes a new instrument to the parts, and data requests go through the chart
 * or the tick table.
 */
#include "quotation/panels/IndexDetail.h"

#include <string.h>

#include <algorithm>

#include "formulary/engine/LineRecords.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/panels/PanelTables.h"
#include "quotation/shell/FrameServices.h"
#include "quotation/trend/StockTrendPane.h"
#include "quotation/trend/TrendTips.h"

namespace {
constexpr uint32_t IndexPaneStyle = 0x18;
// Given to the chart at construction; the double-click that expands the chart acts only while the
// chart has it.
constexpr uint32_t SideChartStyle = 0x4000;
constexpr int ChartGap = 10;
constexpr int BottomGap = 3;
constexpr int TitleReach = 10;
constexpr int TitleFontId = 2004;  // "名称标题文本"
// 37 is DT_CENTER (1) + DT_VCENTER (4) + DT_SINGLELINE (32).
constexpr UINT TitleFormat = 37;   // centred, vertically centred, one line

// A table of `pane`: the pane's to free, not the view's (the view lets go
// of its own objects without freeing the panes' parts).
CQVDrawObj* MakeTable(PanelTableKind kind, CCutBase* pane, CQVView* view, StockUserInfo* stock) {
  const PanelTables& tables = GetPanelTables();
  CQVDrawObj* table = tables.make ? tables.make(kind, view, stock) : nullptr;
  if (table) table->SetParentCut(pane);
  if (table && tables.setStock) tables.setStock(table, stock, view);
  return table;
}

void GiveStock(CQVDrawObj* table, StockUserInfo* stock, CQVView* view) {
  const PanelTables& tables = GetPanelTables();
  if (table && tables.setStock) tables.setStock(table, stock, view);
}

int NaturalHeight(CQVDrawObj* table, CQVView* view) {
  const PanelTables& tables = GetPanelTables();
  return table && tables.naturalHeight ? tables.naturalHeight(table, view) : 0;
}

bool HitsObject(const CQVDrawObj* object, int x, int y) {
  // A hidden object never counts as hit, even though it may still have a rectangle.
  if (!object || !object->IsVisible()) return false;
  RECT place{};
  const_cast<CQVDrawObj*>(object)->GetRect(place);
  return PtInRect(&place, POINT{x, y}) != 0;
}

// A press on a title or within 10 pixels left of it.
bool OnTitle(const CQVDrawObj* title, int x, int y) {
  if (!title) return false;
  RECT place{};
  const_cast<CQVDrawObj*>(title)->GetRect(place);
  // With a title starting at x = 100, presses from x = 90 on count.
  place.left -= TitleReach;
  return PtInRect(&place, POINT{x, y}) != 0;
}

void AskMultiStock() {
  // SendMessage returns only after the main window has handled the command, so the handler runs
  // inside the mouse press.
  if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_COMMAND, MultiStockCommand, 0);
}

void Place(CQVBase* object, RECT rect, CQVView* view) {
  if (!object) return;
  // A pane too low for its parts would give a negative height; such a part collapses to an empty
  // rectangle at its top edge instead.
  if (rect.bottom < rect.top) rect.bottom = rect.top;
  object->SetRect(rect, view);
}

void AddToView(CQVDrawObj* object, CQVView* view) {
  if (!object || !view) return;
  object->SetView(view);
  view->AddObject(object);
}

// Takes the pointer by reference and nulls it, so a repeated Release finds nothing to free. The
// view must drop the object before the delete, or it would keep a dangling pointer.
void DeleteObject(CQVDrawObj*& object, CQVView* view) {
  if (!object) return;
  if (view) view->RemoveObject(object);
  delete object;
  object = nullptr;
}
}  // namespace

// ---- the technical pane

CCutRMajorIndexTech::CCutRMajorIndexTech(const RECT& record, StockUserInfo* stock, CQVView* view) : CCutBase(record) {
  SetView(view);
  AddStyle(IndexPaneStyle);
  SetHelpID("[大盘-右小图基本信息]");
  // Without an instrument the pane is left with no parts; the other methods must cope with that.
  if (!stock) return;
  m_pTitle = MakeTable(PanelTableKind::StockTitle, this, view, stock);
  m_pForm = MakeTable(PanelTableKind::IndexForm, this, view, stock);
  // The chart starts with an empty rectangle and gets its place when SetRect lays out the pane.
  m_pChart = new CCutStockTrend(RECT{}, view, stock, SideChartStyle);
  m_pChart->SetHelpID("[大盘-右小图势]");
  m_pChart->ChangeStock(stock);
  m_pChart->SetParentCut(this);
  AddChild(m_pChart);
  SetStock(stock);
}

CCutRMajorIndexTech::~CCutRMajorIndexTech() { Release(); }

void CCutRMajorIndexTech::Release() {
  DeleteObject(m_pTitle, ownView_);
  if (m_pChart) {
    // The chart must leave the view while it still exists, since its own parts are registered
    // there through its AttachToView.
    if (ownView_) m_pChart->DetachFromView(false, true);
    m_pChart->ReleaseStock();
    delete m_pChart;
    m_pChart = nullptr;
  }
  DeleteObject(m_pForm, ownView_);
  // The chart was added as a child in the constructor, so the list would otherwise keep a pointer
  // to the deleted object.
  children_.clear();
}

int CCutRMajorIndexTech::AttachToView(CQVView* view, int addSelf) {
  if (!view) return 0;
  SetView(view);
  AddToView(m_pTitle, view);
  AddToView(m_pForm, view);
  if (m_pChart) m_pChart->AttachToView(view, 1);
  if (addSelf) view->AddObject(this);
  return 1;
}

void CCutRMajorIndexTech::DetachFromView(bool skip, bool removeSelf) {
  // Detaching frees nothing: the parts stay with the pane and AttachToView can register them
  // again.
  if (!ownView_ || skip) return;
  if (m_pTitle) ownView_->RemoveObject(m_pTitle);
  if (m_pForm) ownView_->RemoveObject(m_pForm);
  if (m_pChart) m_pChart->DetachFromView(false, true);
  if (removeSelf) ownView_->RemoveObject(this);
}

void* CCutRMajorIndexTech::MakeAskData(void* record, int a, int b, int16_t* length, int c, int d, int e) {
  if (!m_pChart) {
    if (length) *length = 0;
    return nullptr;
  }
  return m_pChart->MakeAskData(record, a, b, length, c, d, e);
}

void CCutRMajorIndexTech::RequestData() {
  if (m_pChart) m_pChart->RequestData();
}

void CCutRMajorIndexTech::ChangeStock(StockUserInfo* stock) {
  StockUserInfo* own = CQVDrawObj::GetStock();
  // The instrument already shown is ignored, so the parts are not reset for nothing.
  if (!stock || (own && SameStockRecord(*own, *stock))) return;
  SetStock(stock);
  GiveStock(m_pTitle, stock, ownView_);
  GiveStock(m_pForm, stock, ownView_);
  if (m_pChart) m_pChart->ChangeStock(stock);
}

int CCutRMajorIndexTech::SetRect(const RECT& rect, CQVView* view) {
  if (!CQVDrawObj::SetRect(rect, view)) return 0;
  return LayoutPane(rect, nullptr, view, 0);
}

// Puts the title on top at its natural height and shares the rest between form and chart. With
// flag 0 the form gets half: for a pane from 0 to 420 and a title of 20, the form spans 20 to 220
// and the chart 230 to 417. A nonzero flag keeps the present proportion of the two instead.
int CCutRMajorIndexTech::LayoutPane(const RECT& rect, RECT*, CQVView* view, int flag) {
  if (!view) view = ownView_;
  RECT title = rect;
  title.bottom = std::min<LONG>(rect.bottom, rect.top + NaturalHeight(m_pTitle, view));
  Place(m_pTitle, title, view);
  const int below = title.bottom;
  if (m_bExpanded) {
    Place(m_pChart, RECT{rect.left, below, rect.right, rect.bottom - BottomGap}, view);
    return 1;
  }
  int formHeight = (rect.bottom - below) / 2;
  if (flag && m_pForm && m_pChart) {
    RECT form{}, chart{};
    m_pForm->GetRect(form);
    m_pChart->GetRect(chart);
    const int oldForm = form.bottom - form.top;
    // The gaps are included so that the sum equals the whole height below the title. A form of 200
    // and a chart of 187 give 400; if 600 is now available, the form becomes 200 * 600 / 400 =
    // 300.
    const int combined = (form.bottom - form.top) + (chart.bottom - chart.top) + ChartGap + BottomGap;
    // The old rectangles are read before anything but the title is moved. A form with no height
    // yet has no proportion to keep, so the half split stands.
    if (oldForm > 0 && combined > 0) formHeight = oldForm * (rect.bottom - below) / combined;
  }
  Place(m_pForm, RECT{rect.left, below, rect.right, below + formHeight}, view);
  Place(m_pChart, RECT{rect.left, below + formHeight + ChartGap, rect.right, rect.bottom - BottomGap}, view);
  return 1;
}

int CCutRMajorIndexTech::OnLButtonDown(UINT flags, int x, int y, CQVView* view) {
  if (OnTitle(m_pTitle, x, y)) {
    AskMultiStock();
    return 1;
  }
  return CCutBase::OnLButtonDown(flags, x, y, view);
}

int CCutRMajorIndexTech::OnLButtonDblClk(UINT, int, int, CQVView*) {
  if (!m_pChart || !m_pChart->IsStyle(SideChartStyle)) return 0;
  // Tests the state before it is flipped: an expanded pane shows its form again, a normal one
  // hides it.
  if (m_pForm) m_pForm->Show(m_bExpanded ? 1 : 0, ownView_);
  m_bExpanded = !m_bExpanded;
  // Flag 0 is needed when collapsing, because the chart's rectangle then still covers the whole
  // area below the title and would distort a proportional split.
  LayoutPane(rect_, nullptr, ownView_, 0);
  return 0;
}

CString CCutRMajorIndexTech::GetHelpIDAt(POINT point) const {
  if (!m_pForm || !m_pChart) return GetHelpID();
  // A point outside the form, the title included, gets the chart's help. While the chart is
  // expanded the hidden form is never hit.
  return HitsObject(m_pForm, point.x, point.y) ? m_pForm->GetHelpID() : m_pChart->GetHelpID();
}

// ---- the trend and ADL/BBI panes

CCutRMajorIndexTrend::CCutRMajorIndexTrend(const RECT& record, StockUserInfo* stock, CQVView* view) : CCutBase(record) {
  SetView(view);
  AddStyle(IndexPaneStyle);
  SetHelpID("[大盘-右小图基本信息]");
  if (!stock) return;
  // The title receives the address of the colour, so the variable is static and outlives the
  // constructor.
  static COLORREF titleColour = RGB(255, 255, 0);
  m_pTitle = new CDrawTitle(RECT{}, stock->GetName(), &titleColour, TitleFormat);
  m_pTitle->SetParentCut(this);
  // Used when the view has no window to measure with; otherwise the font decides, for example 16 +
  // 0 + 2 = 18.
  m_nTitleHeight = 18;
  if (view && view->GetSafeHwnd()) {
    CDC* dc = view->GetDC();
    FontProperty* item = GetPublicData()->FindFontProperty(TitleFontId);
    CFont* old = item && item->font ? dc->SelectObject(item->font) : nullptr;
    TEXTMETRIC metrics{};
    dc->GetTextMetrics(&metrics);
    m_nTitleHeight = metrics.tmHeight + metrics.tmExternalLeading + 2;
    // The previous font goes back before the device context is released; old is null when no title
    // font was selected.
    if (old) dc->SelectObject(old);
    view->ReleaseDC(dc);
  }
  m_pForm = MakeTable(PanelTableKind::IndexForm, this, view, stock);
  SetStock(stock);
  m_pTicks = MakeTable(PanelTableKind::IndexTick, this, view, stock);
  if (m_pTicks) m_pTicks->SetHelpID("[大盘-右小图明]");
}

CCutRMajorIndexTrend::~CCutRMajorIndexTrend() { Release(); }

void CCutRMajorIndexTrend::Release() {
  // DeleteObject needs a reference to a base-class pointer, which the title's derived pointer
  // cannot bind to, so a copy is passed and the member nulled by hand.
  CQVDrawObj* title = m_pTitle;
  m_pTitle = nullptr;
  DeleteObject(title, ownView_);
  DeleteObject(m_pForm, ownView_);
  DeleteObject(m_pTicks, ownView_);
}

int CCutRMajorIndexTrend::AttachToView(CQVView* view, int addSelf) {
  if (!view) return 0;
  SetView(view);
  AddToView(m_pTitle, view);
  AddToView(m_pForm, view);
  AddToView(m_pTicks, view);
  if (addSelf) view->AddObject(this);
  return 1;
}

void CCutRMajorIndexTrend::DetachFromView(bool skip, bool removeSelf) {
  if (!ownView_ || skip) return;
  for (CQVDrawObj* object : {static_cast<CQVDrawObj*>(m_pTitle), m_pForm, m_pTicks})
    if (object) ownView_->RemoveObject(object);
  if (removeSelf) ownView_->RemoveObject(this);
}

// Yields at most one packet, the tick table's. The list is empty without a table or request
// function, or when that function returns no bytes.
std::vector<std::vector<uint8_t>> CCutRMajorIndexTrend::MakeRequests(int serial) {
  std::vector<std::vector<uint8_t>> packets;
  const PanelTables& tables = GetPanelTables();
  if (!m_pTicks || !tables.request) return packets;
  std::vector<uint8_t> packet = tables.request(m_pTicks, CQVDrawObj::GetStock(), serial);
  if (!packet.empty()) packets.push_back(std::move(packet));
  return packets;
}

void* CCutRMajorIndexTrend::MakeAskData(void* record, int a, int b, int16_t* length, int c, int d, int e) {
  if (length) *length = 0;
  if (!m_pTicks) return nullptr;
  return m_pTicks->MakeAskData(record, a, b, length, c, d, e);
}

void CCutRMajorIndexTrend::RequestData() {
  if (!ownView_ || !m_pTicks) return;
  // The same serial goes into the packet and the post. It is advanced even if no packet results.
  const int serial = AdvanceRequestSerial(1);
  std::vector<std::vector<uint8_t>> packets = MakeRequests(serial);
  if (packets.empty()) return;
  RequestList requests;
  LengthList lengths;
  CopyRequestPackets(packets, requests, lengths);
  PostRequestPackets(serial, requests, lengths, StockList(), 1);
  // Buffers still in the list after posting are freed here; a null entry is harmless to delete[].
  for (uint8_t* left : requests) delete[] left;
}

void CCutRMajorIndexTrend::ChangeStock(StockUserInfo* stock) {
  if (!stock) return;
  SetStock(stock);
  if (m_pTitle) m_pTitle->SetText(stock->GetName(), ownView_);
  GiveStock(m_pForm, stock, ownView_);
  GiveStock(m_pTicks, stock, ownView_);
}

int CCutRMajorIndexTrend::SetRect(const RECT& rect, CQVView* view) {
  if (!CQVDrawObj::SetRect(rect, view)) return 0;
  return LayoutPane(rect, nullptr, view, 1);
}

// Stacks the parts without gaps, the ticks taking what is left. With a title of 18 and a form of
// 90, a pane from 0 to 300 places the form at 18 to 108 and the ticks at 108 to 300. In a pane of
// 50 the form is cut to 18 to 50 and the ticks become empty.
int CCutRMajorIndexTrend::LayoutPane(const RECT& rect, RECT*, CQVView* view, int) {
  if (!view) view = ownView_;
  const int titleBottom = std::min<LONG>(rect.bottom, rect.top + m_nTitleHeight);
  Place(m_pTitle, RECT{rect.left, rect.top, rect.right, titleBottom}, view);
  const int formBottom = std::min<LONG>(rect.bottom, titleBottom + NaturalHeight(m_pForm, view));
  Place(m_pForm, RECT{rect.left, titleBottom, rect.right, formBottom}, view);
  Place(m_pTicks, RECT{rect.left, formBottom, rect.right, rect.bottom}, view);
  return 1;
}

int CCutRMajorIndexTrend::PressTitle(int x, int y) {
  if (!OnTitle(m_pTitle, x, y)) return 0;
  AskMultiStock();
  return 1;
}

int CCutRMajorIndexTrend::OnLButtonDblClk(UINT flags, int x, int y, CQVView* view) {
  if (!m_pTicks) return 0;
  const PanelTables& tables = GetPanelTables();
  // Finds the instrument listed in the row under the pointer; no code, no main window or an
  // unknown code ends the double-click with 0.
  const CString code = tables.rowCodeAt ? tables.rowCodeAt(m_pTicks, POINT{x, y}, view ? view : ownView_) : CString();
  CWnd* main = AfxGetMainWnd();
  if (code.IsEmpty() || !main || !main->GetSafeHwnd()) return 0;
  StockUserInfo* stock = FindStock(code, 0, FindFlag::Code | FindFlag::NoDefault, 0);
  if (!stock) return 0;
  // the record lives for the program's run: the main window may read it
  // after the post
  static CompileDragData trendRecord, adlRecord;
  // The derived ADL/BBI pane uses its own record, so its post does not overwrite one that the
  // trend pane still has waiting.
  CompileDragData& record = dynamic_cast<CCutRMajorIndexADLBBI*>(this) ? adlRecord : trendRecord;
  // The record is reused between double-clicks, so the previous contents are cleared before the
  // new code goes in.
  record.Reset();
  qshell::SetDragRecordCode(record, stock->codeInfo);
  m_lastOpened = stock->codeInfo;
  main->PostMessage(RegisteredMessage(MessageId::CompileDragData), qshell::DragAction::ShowCode,
                    reinterpret_cast<LPARAM>(&record));
  return CCutBase::OnLButtonDblClk(flags, x, y, view);
}

int CCutRMajorIndexTrend::OnKeyDown(UINT key, UINT repeat, UINT flags, CQVView* view) {
  // Keys reach the tick table only while it is visible; otherwise 0 is returned.
  return m_pTicks && m_pTicks->IsVisible() ? m_pTicks->OnKeyDown(key, repeat, flags, view) : 0;
}

int CCutRMajorIndexTrend::OnMouseWheel(UINT flags, short delta, int x, int y) {
  return m_pTicks ? m_pTicks->OnMouseWheel(flags, delta, x, y) : 0;
}

CString CCutRMajorIndexTrend::GetHelpIDAt(POINT point) const {
  if (!m_pForm || !m_pTitle) return GetHelpID();
  return HitsObject(m_pForm, point.x, point.y) ? m_pForm->GetHelpID() : m_pTitle->GetHelpID();
}

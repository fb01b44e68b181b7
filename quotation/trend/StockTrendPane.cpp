/*
 * Builds and lays out the intraday trend pane: prices on top, volumes below, and a sub-figure
 * chosen by a character from '0' to '4'. The constructor creates the figures and then passes the
 * instrument to ChangeStockTo, which copies it and has ResetForStock size and empty the data. The
 * point arrays share one length, m_nCapacity, which ResetPoints, InsertPoints and ErasePoints
 * change together and pass on to the figures. SetRect and SetSubFigure lead to RecalcLayout, which
 * places the figures, sets their option bits and moves the splitters. RegisterTrendPanes makes the
 * pane available to the views.
 */
#include "quotation/chart/ChartSettings.h"
#include "quotation/trend/StockTrendPane.h"

#include <math.h>

#include <algorithm>

#include "quotation/chart/ChartHelpers.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/PaneFactory.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/trend/IndexPanes.h"

namespace {
// Used when the code type gives no minute count: 240 minutes and the opening point.
constexpr int DefaultDayPoints = 241;
// The view kind of the history trend view and the help id of its trend.
constexpr int HistoryTrendViewKind = 2;
const char* const HistoryTrendHelpId = "[历史分时走势]";
constexpr int SplitterHeight = 5;
constexpr int HoldingGap = 20;
constexpr int HoldingOverlap = 3;
// Counted from codeInfo and running past its end, so the members that follow it in StockUserInfo
// are compared and copied as well. The order and size of those members must agree with this sum.
constexpr int StockRecordBytes = static_cast<int>(sizeof(CodeInfo) + 16 + 16 + 3 * sizeof(int));
constexpr int DayRecordSize = 176;
// ResetForStock clears the day record from this byte up to DayRecordSize and so keeps the date in
// the first four bytes.
constexpr int DayQuoteFieldsAt = 8;
constexpr uint32_t TitleModeBits = 0x20020;

// The chart settings' option that gives the figures their compact look.
bool GlobalOptionOn() { return (GetPublicData()->chartFlags & 0x800) != 0; }

// Byte 4 of the view's display request: the sub-figure choice.
uint8_t& SubFigureByte(CQVView* view) { return reinterpret_cast<uint8_t*>(view->GetDisplayRequest())[4]; }

// The date is copied out bytewise because the head is a plain byte buffer with no promise of
// alignment for an int.
int DayDate(const uint8_t* head) {
  int32_t date = 0;
  memcpy(&date, head, 4);
  return date;
}

// Splits a yyyymmdd number: 20240315 gives 2024, 3 and 15, shown as "2024/03/15" and the weekday.
// Zero and negative dates give an empty text.
CString DateText(int date) {
  if (date <= 0) return CString();
  // A month or day of 0 is raised to 1 for the weekday calculation only; the text still prints the
  // digits as they came.
  CTime time(date / 10000, std::max(1, date / 100 % 100), std::max(1, date % 100), 0, 0, 0);
  CString text;
  text.Format("%04d/%02d/%02d %s", date / 10000, date / 100 % 100, date % 100,
              static_cast<const char*>(GetWeekdayText(time.GetDayOfWeek())));
  return text;
}
}  // namespace

// The host is made on the first call and every caller gets the same object, so replacing one of
// its functions takes effect for all panes.
TrendHost& GetTrendHost() {
  static TrendHost host;
  return host;
}

// The view and the style bits have to be set before CreateFigures, which reads the style to choose
// the sub-figure and the plot options.
CCutStockTrend::CCutStockTrend(const RECT& rect, CQVView* view, StockUserInfo* stock, uint32_t style) : CCutBase(rect) {
  SetView(view);
  AddStyle(style | 1);
  m_bNarrow = IsStyle(TrendStyle::NarrowMask) ? 1 : 0;
  tipsWanted = true;
  m_mapEtfSeries.AddSeries({0, 26});
  m_mapEtfDefault.AddSeries({27});
  CreateFigures(stock, view);
}

CCutStockTrend::~CCutStockTrend() {
  // The timer belongs to the view's window, so it can be killed only while that window still
  // exists.
  if (m_nPageTimer && ownView_ && ownView_->GetSafeHwnd()) ::KillTimer(ownView_->GetSafeHwnd(), m_nPageTimer);
  for (CDrawTStockTrendAdd* overlay : m_mapOverlays) delete overlay;
  delete m_pStock;
}

// Without a view no figure is made and the instrument is not taken over. The figure pointers then
// stay null, which is why several methods test them.
void CCutStockTrend::CreateFigures(StockUserInfo* stock, CQVView* view) {
  if (!view) return;
  m_nSubFigure = static_cast<uint8_t>(SubFigureByte(view));
  // The choice is a character, not a number. Side panes and values outside '1' to '4' fall back to
  // '0', prices and volumes alone.
  if (IsStyle(TrendStyle::SidePane) || m_nSubFigure < '1' || m_nSubFigure > '4') m_nSubFigure = '0';
  const RECT empty{};
  m_pTrendFigure = new CDrawTStockTrend(empty);
  m_pVolumeFigure = new CDrawTVolume(empty, 0x88080);
  m_pVolumeRatioFigure = new CDrawTVolumeRatio(empty);
  m_pHoldingFigure = new CDrawTTotalHolding(empty);
  m_pEtfFigure = new CDrawTStockTrend(empty);
  m_pBuySellFigure = new CDrawTBuySellPower(empty);
  for (CTrendFigureBase* figure :
       {static_cast<CTrendFigureBase*>(m_pTrendFigure), static_cast<CTrendFigureBase*>(m_pVolumeFigure),
        static_cast<CTrendFigureBase*>(m_pVolumeRatioFigure), static_cast<CTrendFigureBase*>(m_pHoldingFigure),
        static_cast<CTrendFigureBase*>(m_pEtfFigure), static_cast<CTrendFigureBase*>(m_pBuySellFigure)}) {
    // A figure reaches the scale, the style and the instrument of the pane through the pane link,
    // so it is linked before it is added and given data.
    figure->SetParentCut(this);
    figure->SetPaneLink(this);
    figure->SetView(view);
    AddFigure(figure);
  }
  m_pMainFigure = m_pTrendFigure;
  m_pLowerFigure = m_pVolumeFigure;
  if (view->viewMode == HistoryTrendViewKind) m_pMainFigure->SetHelpID(HistoryTrendHelpId);
  // the plot options of the price and volume figures by the pane's mode
  uint32_t& main = m_pTrendFigure->graphicsFlags;
  uint32_t& volume = m_pVolumeFigure->graphicsFlags;
  if (IsStyle(TrendStyle::SidePane)) {
    main |= 0x2020040;
    main &= ~0x10010u;
    volume &= ~0x10010u;
  } else if (IsStyle(TrendStyle::MultiDay)) {
    main |= 0x20000;
    main &= ~0x50000u;
    volume &= ~0x50000u;
  } else {
    main |= 0x40;
  }
  // This comes after the choice by mode because it overrides it: 0x2060040 contains 0x40000, which
  // the multi-day branch has just cleared from the price figure.
  if (GlobalOptionOn()) {
    main |= 0x2060040;
    main &= ~0x14010u;
    volume &= ~0x10010u;
  }
  for (CDrawYSplitter*& bar : m_pSplitters) {
    bar = new CDrawYSplitter(empty, view, this);
    AddBar(bar);
  }
  // Last, because the reset it triggers writes into the figures made above. A null instrument
  // leaves the pane empty.
  ChangeStockTo(stock);
}

uint16_t CCutStockTrend::MarketClassOf() const { return m_pStock ? GetMarketClass(m_pStock->codeInfo.type) : 0; }

bool CCutStockTrend::IsListedSpot() const { return m_pStock && IsListedSpotCode(m_pStock->codeInfo); }

bool CCutStockTrend::HasNoAmount() const {
  return m_pStock && (MarketClassOf() == MarketClass::Forex ||
                      GetMarketBourse(m_pStock->codeInfo.type) == Bourse::InternationalGold);
}

// Answers -1 for a null instrument, 0 when the record equals the one held, and 1 after a change.
// An equal record returns before any data is reset, so loaded minutes survive a repeated choice.
int CCutStockTrend::ChangeStockTo(StockUserInfo* stock) {
  if (!stock) return -1;
  if (m_pStock && memcmp(&m_pStock->codeInfo, &stock->codeInfo, StockRecordBytes) == 0) return 0;
  const KindRecord* kind = GetKindInfo(stock->codeInfo.type);
  // A trading day of 240 minutes takes 241 points, as the opening point is counted too.
  m_nDayPoints = kind && kind->totalMinutes > 0 ? kind->totalMinutes + 1 : DefaultDayPoints;
  // The command runs while m_pStock still holds the previous instrument, or null on the first
  // call, but with m_nDayPoints already set for the new one.
  OnCommand(TrendCommand::Today, nullptr);
  // The pane owns its copy and reuses the same object on later changes, so the pointer given to
  // the base and to the price figure stays valid.
  if (!m_pStock) m_pStock = new StockUserInfo;
  memcpy(&m_pStock->codeInfo, &stock->codeInfo, StockRecordBytes);
  RemoveOverlayOf(m_pStock);
  CQVDrawObj::SetStock(m_pStock);
  if (m_pTrendFigure) m_pTrendFigure->SetStock(m_pStock);
  ResetForStock();
  return 1;
}

// Brings the pane to an empty state for the instrument in m_pStock: price unit and reference
// first, then the arrays, the figures' records and the page. It does nothing without an
// instrument.
void CCutStockTrend::ResetForStock() {
  if (!m_pStock) return;
  m_bTodayTaken = false;
  const CodeInfo& code = m_pStock->codeInfo;
  m_nDecimals = GetPriceDecimals(&code);
  m_fPriceUnit = static_cast<float>(GetPriceUnit(&code));
  m_lRefPrice = m_pStock->prevClose;
  for (CDrawTStockTrend* figure : {m_pTrendFigure, m_pEtfFigure})
    if (figure) figure->SetPriceUnit(static_cast<int>(m_fPriceUnit), m_nDecimals, false);
  // A multi-day pane keeps its present length, as it spans several days; other panes take the
  // point count of the code type. A count of 0 falls back to m_nDayPoints. With an unknown bourse
  // the arrays are sized only if they have no length yet.
  if (GetBourseInfoOfType(code.type)) {
    const int points = IsStyle(TrendStyle::MultiDay) ? m_nCapacity : GetTrendPointCount(code.type);
    ResetPoints(points > 0 ? points : m_nDayPoints);
  } else if (m_nCapacity == 0) {
    ResetPoints(m_nDayPoints);
  }
  m_nCursor = -1;
  m_nCursorShown = 0;
  if (IsStyle(TrendStyle::SidePane | TrendStyle::IndexSidePane)) {
    if (CQVBourseInfo* bourse = GetBourseInfoOfType(code.type)) {
      memcpy(m_dayHead, &bourse->date, 4);
      m_strDate = DateText(bourse->date);
    }
  }
  memset(m_dayHead + DayQuoteFieldsAt, 0, DayRecordSize - DayQuoteFieldsAt);
  m_dTotalVolume = 0;
  m_dTotalAmount = 0;
  m_nCount = 0;
  std::fill(m_pPoints.begin(), m_pPoints.end(), TrendPriceRecord{});
  m_mapEtfSeries.AddSeries({0, 26});
  m_mapEtfDefault.AddSeries({27});
  const uint16_t defaults[4] = {0, 26, 0xFFFF, 0xFFFF};
  m_mapEtfDefault.SetSelectedIds(defaults);
  m_mapEtfSeries.ResizeAll(m_nCapacity);
  m_mapEtfSeries.ClearValues();
  m_mapEtfDefault.ClearValues();
  // Handing over an empty record replaces the one each figure took for the previous instrument.
  TrendDataRecord empty;
  if (m_pTrendFigure) m_pTrendFigure->SetTrendData(empty, ownView_);
  if (m_pEtfFigure) m_pEtfFigure->SetTrendData(empty, ownView_);
  if (m_pVolumeFigure) m_pVolumeFigure->SetData(empty, ownView_);
  if (m_pVolumeRatioFigure) m_pVolumeRatioFigure->SetData(empty, ownView_);
  if (m_pBuySellFigure) m_pBuySellFigure->SetData(empty, ownView_);
  if (m_pHoldingFigure) m_pHoldingFigure->SetData(&empty, ownView_);
  if (m_pTrendFigure) {
    m_pTrendFigure->titleText = m_pStock->GetName();
    m_pTrendFigure->SetReference(m_lRefPrice);
  }
  if (m_pEtfFigure) m_pEtfFigure->SetReference(0);
  SetTrendScaleMode(&m_scale, 0);
  // The page is set to -1 so that SetPage does not return early. Were it 0 already, SetPage(0)
  // would see no change and leave the figures with the shown range of the old length.
  m_nPage = -1;
  SetPage(0);
}

// Empties all points and sets a new length, cut to MaximumTrendPoints. A count of zero or less
// keeps the present length and only clears the values.
void CCutStockTrend::ResetPoints(int count) {
  m_nCount = 0;
  if (count > 0) m_nCapacity = std::min(count, MaximumTrendPoints);
  const size_t n = static_cast<size_t>(m_nCapacity);
  m_pPoints.assign(n, TrendPriceRecord{});
  for (auto* series : {&m_pVolume, &m_pAvgPrice, &m_pVolumeRatio, &m_pBuyVolume, &m_pSellVolume, &m_pHolding})
    series->assign(n, 0);
  m_pCalcDays.assign(n, StockDayRecord{});
  m_mapEtfSeries.ResizeAll(m_nCapacity);
  m_mapEtfDefault.ResizeAll(m_nCapacity);
  // The cast is unchecked, so only objects derived from CTrendFigureBase may be added as figures
  // of this pane; the splitters are kept apart as bars.
  for (CQVDrawObj* figure : GetFigures()) static_cast<CTrendFigureBase*>(figure)->SetDataCount(m_nCapacity);
  for (CDrawTStockTrendAdd* overlay : m_mapOverlays) overlay->SetDataCount(m_nCapacity);
}

// Keeps the data when the length after the cut already fits. Any other count discards every point
// through ResetPoints.
void CCutStockTrend::AllocPoints(int count) {
  if (std::min(count, MaximumTrendPoints) == m_nCapacity) return;
  ResetPoints(count);
}

// Grows only when the points in use and the extra ones reach the end: with 241 points, 240 used
// and 1 extra, a count of 30 gives 271. Growth past MaximumTrendPoints is refused whole, not cut.
// A negative position appends.
void CCutStockTrend::GrowPoints(int count, int extra, int position) {
  if (count < 1 || m_nCount + extra < m_nCapacity) return;
  if (m_nCapacity + count > MaximumTrendPoints) return;
  InsertPoints(position < 0 ? m_nCapacity : position, count);
  if (ownView_) ownView_->RedrawObject(this);
}

int CCutStockTrend::TrendPageSize() const {
  if (!m_pStock) return 30;
  const uint16_t type = static_cast<uint16_t>(m_pStock->codeInfo.type);
  // The high byte of the type selects the bourse and its top four bits the market: 0x6305 gives
  // bourse 0x6300 and a page of 120 points, while 0x6105 matches no case and gets 30.
  const uint16_t bourse = type & 0xFF00, market = type & 0xF000;
  if (bourse == 0x4000) return 120;
  if (market == 0x8000) return 240;
  if (bourse == 0x5A00 || market == 0x5000) return 30;
  if (bourse == 0x6300 || bourse == 0x6400) return 120;
  return 30;
}

// Moves by delta pages, or to page 0 when m_nPage is -1. A step past the last page is ignored,
// while one before the first stops at page 0.
void CCutStockTrend::SetPage(int delta) {
  const int size = TrendPageSize();
  int page = 0;
  if (m_nPage != -1) {
    page = m_nPage + delta;
    // Rounds up so that a partial page counts: 241 points at 30 a page make 9 pages, and page 8
    // starts at point 240 and shows one point.
    const int pages = (m_nCapacity + size - 1) / size;
    if (page >= pages) return;
    page = std::max(page, 0);
  }
  if (page == m_nPage) return;
  m_nPage = page;
  const int first = std::min(page * size, std::max(m_nCapacity - 1, 0));
  for (CQVDrawObj* object : GetFigures()) {
    auto* figure = static_cast<CTrendFigureBase*>(object);
    figure->firstShown = page == 0 ? 0 : first;
    // The shown range runs from the page's first point to the end of the data, not for one page
    // size only.
    figure->shownCount = m_nCapacity - figure->firstShown;
  }
  if (ownView_) ownView_->RedrawObject(this);
}

// Choice '4' is turned into '0' here. For futures, foreign and gold codes '0' then becomes '3',
// the total holding, except for listed spot codes and the two bourses tested below.
void CCutStockTrend::SetSubFigure(int choice, bool ask) {
  if (!ownView_) return;
  m_nSubFigure = choice == '4' ? '0' : choice;
  const uint16_t market = MarketClassOf();
  if (m_nSubFigure == '0' && m_pStock &&
      (market == MarketClass::Futures || market == MarketClass::Foreign || market == MarketClass::Gold) &&
      !IsListedSpot() && GetMarketBourse(m_pStock->codeInfo.type) != Bourse::InternationalGold &&
      GetMarketBourse(m_pStock->codeInfo.type) != Bourse::ForeignWhole)
    m_nSubFigure = '3';
  // Written back to the view's request, from which CreateFigures reads the choice when a pane is
  // made for that view.
  SubFigureByte(ownView_) = static_cast<uint8_t>(m_nSubFigure);
  // The layout comes before the cursor calls so that the chosen figure is visible and has its
  // place when it receives the cursor.
  RecalcLayout(rect_, ownView_, 0);
  if (m_nSubFigure == '2') m_pVolumeRatioFigure->SetCursor(m_nCursor, nullptr);
  if (m_nSubFigure == '1') m_pBuySellFigure->SetCursor(m_nCursor, nullptr);
  if (m_nSubFigure == '1' && ask) RequestData();
}

// With a record, takes over its date and resets the pane. With null, clears the head and puts in
// the bourse's current date, without touching the points or the date text.
void CCutStockTrend::SetDayHead(const uint8_t* record) {
  if (record) {
    memcpy(m_dayHead, record, DayRecordSize);
    int date = DayDate(m_dayHead);
    if (date < 0 && m_pStock) {
      if (CQVBourseInfo* bourse = GetBourseInfoOfType(m_pStock->codeInfo.type)) {
        CTime day(bourse->date / 10000, bourse->date / 100 % 100, bourse->date % 100, 0, 0, 0);
        // A negative date counts calendar days back from the bourse's date: -1 on 20240301 gives
        // 20240229. Only the date text uses the result; the head keeps the negative number.
        day -= CTimeSpan(-date, 0, 0, 0);
        date = day.GetYear() * 10000 + day.GetMonth() * 100 + day.GetDay();
      }
    }
    m_strDate = DateText(date);
    ResetForStock();
    return;
  }
  memset(m_dayHead, 0, sizeof m_dayHead);
  if (m_pStock)
    if (CQVBourseInfo* bourse = GetBourseInfoOfType(m_pStock->codeInfo.type)) memcpy(m_dayHead, &bourse->date, 4);
}

int CCutStockTrend::SetRect(const RECT& rect, CQVView* view) {
  const RECT old = rect_;
  rect_ = rect;
  // An unchanged rectangle is skipped only if the main figure already has a plot area. A pane made
  // with an empty rectangle thus still gets its first layout.
  if (memcmp(&old, &rect, sizeof rect) == 0 && m_pMainFigure) {
    const RECT placed = m_pMainFigure->GetPlotBoundsRect();
    if (!IsRectEmpty(&placed)) return 0;
  }
  RecalcLayout(rect, view, 0);
  return 1;
}

// Stacks the figures from the top and lets the lowest one end at rect.bottom, so the pixels lost
// in the integer divisions go to it. Without a main figure nothing is placed.
void CCutStockTrend::RecalcLayout(const RECT& rect, CQVView* view, int keep) {
  if (!m_pMainFigure) return;
  const int height = rect.bottom - rect.top, top = rect.top;
  auto place = [&](CTrendFigureBase* figure, int from, int to) {
    figure->Relayout(RECT{rect.left, from, rect.right, std::max(from, to)});
    figure->Show(1, nullptr);
  };
  auto hide = [](CTrendFigureBase* figure) { figure->Show(0, nullptr); };
  const int choice = m_nSubFigure;
  // With `keep`, a figure keeps its share of the height it had.
  auto share = [&](CTrendFigureBase* figure, std::initializer_list<CTrendFigureBase*> together, int fallback) {
    RECT own{};
    figure->GetObjectRect(own);
    if (!keep || IsRectEmpty(&own)) return fallback;
    RECT all{};
    for (CTrendFigureBase* other : together) {
      RECT area{};
      other->GetObjectRect(area);
      if (!IsRectEmpty(&area)) UnionRect(&all, &all, &area);
    }
    const int whole = all.bottom - all.top;
    // A figure 300 high in a stack of 400 gets 450 of a new height of 600.
    return whole > 0 ? static_cast<int>(static_cast<float>(own.bottom - own.top) / whole * height) : fallback;
  };
  int mainHeight = 0;
  if (choice == '0') {
    mainHeight = share(m_pMainFigure, {m_pMainFigure, m_pVolumeFigure}, 2 * (height / 3));
  } else {
    // By default a height of 600 gives the prices 400 for choice '3', otherwise 300, with 150 for
    // the volumes and the remaining 150 for the lower figure.
    mainHeight =
        share(m_pMainFigure, {m_pMainFigure, m_pVolumeFigure, m_pBuySellFigure, m_pVolumeRatioFigure, m_pHoldingFigure},
              choice == '3' ? 2 * (height / 3) : height / 2);
  }
  place(m_pMainFigure, top, top + mainHeight);
  const int mainBottom = top + mainHeight;
  // All sub-figures are hidden first, so the branches below need only show the chosen one and none
  // remains from an earlier choice.
  for (CTrendFigureBase* figure :
       {static_cast<CTrendFigureBase*>(m_pBuySellFigure), static_cast<CTrendFigureBase*>(m_pVolumeRatioFigure),
        static_cast<CTrendFigureBase*>(m_pHoldingFigure), static_cast<CTrendFigureBase*>(m_pEtfFigure)})
    hide(figure);
  if (choice == '0') {
    m_pLowerFigure = m_pVolumeFigure;
    place(m_pVolumeFigure, mainBottom, rect.bottom);
  } else if (choice == '3') {
    m_pLowerFigure = m_pVolumeFigure;
    // Volumes and holding share one band here: both end at the bottom, and the holding starts 3
    // pixels under the prices, the volumes 20.
    place(m_pVolumeFigure, mainBottom + HoldingGap, rect.bottom);
    place(m_pHoldingFigure, mainBottom + HoldingOverlap, rect.bottom);
  } else {
    const int volumeBottom =
        mainBottom + share(m_pVolumeFigure,
                           {m_pMainFigure, m_pVolumeFigure, m_pBuySellFigure, m_pVolumeRatioFigure, m_pHoldingFigure},
                           height / 4);
    place(m_pVolumeFigure, mainBottom, volumeBottom);
    CTrendFigureBase* lower = choice == '1'   ? static_cast<CTrendFigureBase*>(m_pBuySellFigure)
                              : choice == '4' ? static_cast<CTrendFigureBase*>(m_pEtfFigure)
                                              : static_cast<CTrendFigureBase*>(m_pVolumeRatioFigure);
    m_pLowerFigure = lower;
    place(lower, volumeBottom, rect.bottom);
  }
  // The bits must be set before the figures are recalculated below, since the plot margins depend
  // on them.
  ApplyLayoutBits(choice, view);
  // the plots of the figures whose options changed take their margins again
  for (CTrendFigureBase* figure :
       {static_cast<CTrendFigureBase*>(m_pTrendFigure), static_cast<CTrendFigureBase*>(m_pVolumeFigure),
        static_cast<CTrendFigureBase*>(m_pEtfFigure)})
    figure->Recalc();
  // The bar lies over the top five pixels of the figure below the prices. A narrow pane's bar ends
  // one pixel earlier on the right.
  m_pSplitters[0]->CQVDrawObj::SetRect(RECT{rect.left, mainBottom, rect.right - m_bNarrow, mainBottom + SplitterHeight},
                                       nullptr);
  m_pSplitters[0]->Show(choice == '3' ? 0 : 1, nullptr);
  m_pSplitters[1]->Show(0, nullptr);
  // Only these choices stack three figures, so only they need a bar between the volumes and the
  // lowest figure.
  if (choice != '0' && choice != '3') {
    RECT volume{};
    m_pVolumeFigure->GetObjectRect(volume);
    m_pSplitters[1]->CQVDrawObj::SetRect(
        RECT{rect.left, volume.bottom, rect.right - m_bNarrow, volume.bottom + SplitterHeight}, nullptr);
    m_pSplitters[1]->Show(1, nullptr);
  }
  redrawRect_ = rect;
  if (view) view->RedrawObject(this);
}

// The flags persist from one layout to the next, so a branch clears bits that another choice may
// have set as well as adding its own. Bits outside these masks keep what CreateFigures gave them.
void CCutStockTrend::ApplyLayoutBits(int choice, CQVView* view) {
  uint32_t& main = m_pTrendFigure->graphicsFlags;
  uint32_t& volume = m_pVolumeFigure->graphicsFlags;
  uint32_t& ratio = m_pVolumeRatioFigure->graphicsFlags;
  uint32_t& buySell = m_pBuySellFigure->graphicsFlags;
  uint32_t& holding = m_pHoldingFigure->graphicsFlags;
  uint32_t& etf = m_pEtfFigure->graphicsFlags;
  const bool on = GlobalOptionOn();
  if (choice == '0') {
    if (IsStyle(TrendStyle::SidePane)) {
      main |= 0x2000000;
      volume = (volume & ~0x88080u) | 0x2020000;
    } else {
      if (view && view->IsPartView()) main = on ? (main | 0x2000000) & ~0x88080u : main & ~0x2088080u;
      else main = on ? main | 0x2000000 : main & ~0x2000000u;
      volume = (volume & ~0x88080u) | 0xA8080;
    }
    for (uint32_t* bits : {&holding, &ratio, &buySell, &etf}) *bits &= ~0x88080u;
    return;
  }
  main |= 0x200000;
  if (choice == '1') {
    const uint32_t mask = IsStyle(TrendStyle::SidePane) ? 0x88080u : 0xA8080u;
    for (uint32_t* bits : {&etf, &holding, &volume, &ratio}) *bits &= ~mask;
    buySell |= mask;
    // This follows the loop because the mask of a normal pane, 0xA8080, contains 0x20000 and has
    // just removed it from the volume figure.
    volume |= 0x20000;
  } else if (choice == '3') {
    volume = (volume & ~0xA8080u) | 0x88000;
    holding = (holding & ~0x10u) | 0x2000440 | 0xA8080;
    buySell &= ~0xA8080u;
    ratio &= ~0xA8080u;
  } else if (choice == '4') {
    for (uint32_t* bits : {&volume, &buySell, &ratio}) *bits &= ~0xA8080u;
    etf = (etf & ~0xA8080u) | 0x10880C0;
  } else {
    volume = (volume & ~0xA8080u) | 0x20000;
    ratio |= 0xA8080;
    buySell &= ~0xA8080u;
    holding &= ~0xA8080u;
  }
  // the figures under the prices or over the volumes keep the volume
  // figure's margins, so that their points stand under the prices' and
  // their time axis under the price figure's
  constexpr uint32_t margins = PlotStyle::LeftMargin | PlotStyle::RightMargin;
  // Runs after the branches, when the volume figure's flags are final; choice '0' has returned
  // before this point.
  for (CTrendFigureBase* figure :
       {static_cast<CTrendFigureBase*>(m_pVolumeRatioFigure), static_cast<CTrendFigureBase*>(m_pBuySellFigure),
        static_cast<CTrendFigureBase*>(m_pHoldingFigure)}) {
    figure->graphicsFlags = (figure->graphicsFlags & ~margins) | (volume & margins);
    figure->Recalc();
  }
}

void CCutStockTrend::SetTitleMode(int mode) {
  if (!m_pTrendFigure) return;
  // Mode 2 leaves m_nTitleMode as it was, and the text stays empty until ResetForStock puts the
  // name back.
  if (mode == 2) {
    m_pTrendFigure->titleText.Empty();
    return;
  }
  if (mode == m_nTitleMode) return;
  m_nTitleMode = mode;
  if (mode) m_pTrendFigure->graphicsFlags |= TitleModeBits;
  else m_pTrendFigure->graphicsFlags &= ~TitleModeBits;
  // The last argument keeps the figures' present proportions, so heights the user has changed are
  // not set back to the defaults.
  RecalcLayout(rect_, ownView_, 1);
}

void CCutStockTrend::RelayoutOverlays(const RECT& rect) {
  for (CDrawTStockTrendAdd* overlay : m_mapOverlays) {
    // the main figure's plot options: its margins, so the points lie on its plot
    if (m_pTrendFigure) overlay->graphicsFlags = m_pTrendFigure->graphicsFlags;
    overlay->Relayout(rect);
  }
}

// Stores a 32-bit count and then the series ids as 16-bit values after the base's data; loading
// must read the same sizes in the same order.
void CCutStockTrend::Serialize(CArchive& archive) {
  CCutBase::Serialize(archive);
  if (archive.IsStoring()) {
    archive << static_cast<int32_t>(m_mapEtfSeries.Count());
    for (const auto& entry : m_mapEtfSeries.Series()) archive << static_cast<uint16_t>(entry.first);
    return;
  }
  // The qualified call asks the base for the instrument it has loaded, since this class's own
  // GetStock answers m_pStock. Only the record is copied; the points and the price unit are not
  // reset here.
  if (StockUserInfo* loaded = CQVDrawObj::GetStock()) {
    if (!m_pStock) m_pStock = new StockUserInfo;
    memcpy(&m_pStock->codeInfo, &loaded->codeInfo, StockRecordBytes);
  }
  int32_t count = 0;
  archive >> count;
  // A count beyond every series id is a damaged record: nothing is added.
  if (count < 0 || count > 0xFFFF) AfxThrowArchiveException(CArchiveException::badIndex, nullptr);
  for (int32_t i = 0; i < count; ++i) {
    uint16_t id = 0;
    archive >> id;
    m_mapEtfSeries.AddSeries({id});
  }
}

void CCutStockTrend::DeleteDayHeads() { m_arDays.clear(); }

// Inserts zeroed points and moves the later ones up: 241 points put in at 0 move the old first
// point to 241. A bad position or a length over the maximum changes nothing. m_nCount is left to
// the caller.
void CCutStockTrend::InsertPoints(int at, int count) {
  if (count < 1 || at < 0 || at > m_nCapacity || m_nCapacity + count > MaximumTrendPoints) return;
  m_pPoints.insert(m_pPoints.begin() + at, static_cast<size_t>(count), TrendPriceRecord{});
  for (auto* series : {&m_pVolume, &m_pAvgPrice, &m_pVolumeRatio, &m_pBuyVolume, &m_pSellVolume, &m_pHolding})
    series->insert(series->begin() + at, static_cast<size_t>(count), 0);
  m_pCalcDays.insert(m_pCalcDays.begin() + at, static_cast<size_t>(count), StockDayRecord{});
  m_nCapacity += count;
  m_mapEtfSeries.ResizeAll(m_nCapacity);
  for (CQVDrawObj* figure : GetFigures()) static_cast<CTrendFigureBase*>(figure)->SetDataCount(m_nCapacity);
}

void CCutStockTrend::ErasePoints(int at, int count) {
  // Cuts the range at the end of the arrays: 300 points from 241 in a length of 482 erase 241. A
  // position at or past the end leaves nothing to erase.
  count = std::min(count, m_nCapacity - at);
  if (count < 1 || at < 0) return;
  m_pPoints.erase(m_pPoints.begin() + at, m_pPoints.begin() + at + count);
  for (auto* series : {&m_pVolume, &m_pAvgPrice, &m_pVolumeRatio, &m_pBuyVolume, &m_pSellVolume, &m_pHolding})
    series->erase(series->begin() + at, series->begin() + at + count);
  m_pCalcDays.erase(m_pCalcDays.begin() + at, m_pCalcDays.begin() + at + count);
  m_nCapacity -= count;
  m_mapEtfSeries.ResizeAll(m_nCapacity);
  for (CQVDrawObj* figure : GetFigures()) static_cast<CTrendFigureBase*>(figure)->SetDataCount(m_nCapacity);
}

// The line number is whatever the caller passes. The text goes to the host's log function if one
// is set, otherwise to WriteRunLog.
void CCutStockTrend::RunLog(int line, const CString& text) {
  CString wrapped;
  wrapped.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", "DrawBaseLib", ".\\CutStockTrend.cpp", line,
                 static_cast<const char*>(text));
  if (GetTrendHost().runLog) GetTrendHost().runLog(wrapped);
  else WriteRunLog(wrapped);
}

void RegisterTrendPanes() {
  InstallTrendTips();
  RegisterIndexPanes();
  RegisterPaneFactory(PaneClass::StockTrend, [](const PaneRequest& request) -> CCutBase* {
    // The pane starts with an empty rectangle and gets its place from a later SetRect.
    return new CCutStockTrend(RECT{}, request.view, request.stock, 0x3000);
  });
}

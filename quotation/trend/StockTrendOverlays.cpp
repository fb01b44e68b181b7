// The trend pane's overlaid instruments, its title line, the information-
// mine texts, the period records of its points and its drawing.
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartSettings.h"
#include "platform/idtable.h"
#include "quotation/chart/ChartView.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/trend/StockTrendPane.h"
#include "quotation/trend/TrendDataSource.h"

namespace {
constexpr int OverlayColourBase = 7;
constexpr COLORREF DefaultOverlayColour = RGB(255, 255, 0);
// Copies and compares of an instrument start at codeInfo and run on over the 44 bytes behind it,
// two 16-byte fields and three ints, so they rely on StockUserInfo keeping those members
// contiguous and in this order.
constexpr int OverlayStockRecordBytes = static_cast<int>(sizeof(CodeInfo) + 16 + 16 + 3 * sizeof(int));
constexpr int InfoBand = 17;
// A pointer at index 10 with no mark of its own looks at points 8 - 1 = 7 up to 12, and the lowest
// marked one wins.
constexpr int InfoSearchBefore = 3, InfoSearchAfter = 2;
constexpr int TitleColour = 5;  // "固定文本"
constexpr int NameColour = 6, UpColour = 9, DownColour = 10, FlatColour = 11, CurrentVolumeColour = 13;
// Where the day head keeps the newest price and the current volume.
constexpr int OverlayDayQuoteFieldsAt = 8, QuoteNewestAt = 12;
constexpr int DaySummaryAt = 176, SummaryCurrentVolumeAt = 4;
// The view mode of the history trend view.
constexpr int HistoryTrendViewMode = 2;
// Series 0 and 1 (price and volume) are always asked; the menu offers the others.
constexpr size_t EtfFirstChoosable = 2;
// The request of the view's zoom menu.
constexpr int RangeMenuRequest = 38;
constexpr uint32_t OverlayFigureStyle = 0x40000;
// Side, multi-day, tick and history-day panes take no information answers.
constexpr uint32_t InfoRefusingModes = 0xE04000;

// Ordinal 0 reads colour slot 7 and ordinal 2 slot 9; the yellow is passed along as the default.
COLORREF OverlayColour(int ordinal) { return ChartColour(ordinal + OverlayColourBase, DefaultOverlayColour); }

// A null instrument gives an empty key, so two nulls would compare equal; callers test for null
// before they compare.
CString CodeKey(const StockUserInfo* stock) { return stock ? stock->GetCode() : CString(); }
}  // namespace

// Matches on the text of GetCode() alone, not on the record bytes that AddOverlay compares with
// the pane's own instrument. The pointer returned stays the pane's and dies in RemoveOverlays.
CDrawTStockTrendAdd* CCutStockTrend::FindOverlay(const StockUserInfo* stock) {
  if (!stock) return nullptr;
  const CString key = CodeKey(stock);
  for (CDrawTStockTrendAdd* overlay : m_mapOverlays)
    if (CodeKey(&overlay->stock) == key) return overlay;
  return nullptr;
}

// Returns the overlay for the instrument, new or already present, or null if there is no
// instrument, it is the pane's own, or the limit is reached. The pane owns the figure through
// m_mapOverlays. No data is requested here, so the caller has to follow with RequestData, as
// OnDropStock does.
CDrawTStockTrendAdd* CCutStockTrend::AddOverlay(StockUserInfo* stock, CQVView* view) {
  if (!stock || !m_pStock || memcmp(&stock->codeInfo, &m_pStock->codeInfo, OverlayStockRecordBytes) == 0)
    return nullptr;
  // Tested before the limit, so dropping an instrument that is already overlaid succeeds without a
  // warning even when the pane is full.
  if (CDrawTStockTrendAdd* existing = FindOverlay(stock)) {
    SetTrendScaleMode(&m_scale, 1);
    return existing;
  }
  if (static_cast<int>(m_mapOverlays.size()) >= MaximumOverlays) {
    if (GetTrendHost().messageBox)
      GetTrendHost().messageBox("超出最大叠加支数，不能再叠加！", "叠加提示", MB_ICONEXCLAMATION);
    else AfxMessageBox("超出最大叠加支数，不能再叠加！", MB_ICONEXCLAMATION);
    return nullptr;
  }
  SetTrendScaleMode(&m_scale, 1);
  auto* overlay = new CDrawTStockTrendAdd(RECT{});
  overlay->SetParentCut(this);
  overlay->SetPaneLink(this);
  overlay->SetView(view ? view : ownView_);
  overlay->AddStyle(OverlayFigureStyle);
  // The overlay keeps its own copy of the record, so the caller's stock may go away afterwards;
  // the figure base is then pointed at that copy, which lives as long as the overlay.
  memcpy(&overlay->stock.codeInfo, &stock->codeInfo, OverlayStockRecordBytes);
  overlay->CTrendFigureBase::SetStock(&overlay->stock);
  // Taken before the push_back, so the ordinal equals the index the overlay is about to get.
  // RemoveOverlays and DrawTitleLine depend on that match.
  overlay->ordinal = static_cast<int>(m_mapOverlays.size());
  overlay->colour = OverlayColour(overlay->ordinal);
  overlay->SetDataCount(m_nCapacity);
  m_mapOverlays.push_back(overlay);
  if (overlay->GetView()) overlay->GetView()->AddObject(overlay);
  if (m_pTrendFigure) {
    RECT main{};
    m_pTrendFigure->GetObjectRect(main);
    RelayoutOverlays(main);
  }
  // With the page set to -1 first, SetPage(0) is never a call for the page already held.
  m_nPage = -1;
  SetPage(0);
  return overlay;
}

// which selects the victims: -1 removes all, 1 the one whose ordinal is m_nSelectedOverlay, any
// other value those with the code of stock. Removed figures are deleted, so overlay pointers
// obtained earlier must not be used after this call. ask requests fresh data, except in tick and
// multi-day panes.
void CCutStockTrend::RemoveOverlays(int which, StockUserInfo* stock, bool ask) {
  if (m_mapOverlays.empty()) {
    SetTrendScaleMode(&m_scale, 0);
    return;
  }
  std::vector<CDrawTStockTrendAdd*> kept;
  for (CDrawTStockTrendAdd* overlay : m_mapOverlays) {
    // Ordinals start at 0, so which == 1 with no selection (-1) removes nothing, and neither does
    // a code removal with a null stock.
    const bool remove = which == -1 || (which == 1 && overlay->ordinal == m_nSelectedOverlay) ||
                        (which != -1 && which != 1 && stock && CodeKey(&overlay->stock) == CodeKey(stock));
    if (!remove) {
      kept.push_back(overlay);
      continue;
    }
    // The view has to let go of the figure before the delete, or it would keep a pointer to freed
    // memory.
    if (ownView_) ownView_->RemoveObject(overlay);
    delete overlay;
  }
  // Until this assignment the member list still holds the deleted pointers, so it comes before the
  // renumbering and the redraw.
  m_mapOverlays = kept;
  // Closes the gaps: if ordinal 1 of 0, 1, 2 goes, the former 2 becomes 1 and its colour moves
  // from slot 9 to slot 8.
  for (size_t i = 0; i < m_mapOverlays.size(); ++i) {
    m_mapOverlays[i]->ordinal = static_cast<int>(i);
    m_mapOverlays[i]->colour = OverlayColour(static_cast<int>(i));
  }
  // The old selection is an ordinal from before the renumbering and could now name a different
  // overlay.
  m_nSelectedOverlay = -1;
  SetTrendScaleMode(&m_scale, 0);
  if (ownView_) ownView_->RedrawObject(this);
  if (ask && !IsStyle(TrendStyle::Tick | TrendStyle::MultiDay)) RequestData();
}

// Works back from m_nLegendRight, which DrawTitleLine stores, so the title must have been drawn
// first. Each label is taken to be as wide as the pane's own name: with width 60, right end 300
// and two overlays, the labels start at 180 and 240.
bool CCutStockTrend::HitTestOverlayLegend(int x, int y, CDC* dc) {
  if (IsStyle(TrendStyle::MultiDay) || m_mapOverlays.empty() || !m_pStock || !dc) return false;
  const int width = dc->GetTextExtent(m_pStock->GetName()).cx;
  const int n = static_cast<int>(m_mapOverlays.size());
  bool hit = false;
  for (int k = 0; k < n; ++k) {
    const int left = m_nLegendRight - width * (n - k);
    // Width goes in the high word and left edge in the low word: 60 and 180 pack to 0x003C00B4.
    // The 16-bit cast keeps the sign bits of a negative left edge out of the width.
    const uint32_t packed = (static_cast<uint32_t>(width) << 16) | static_cast<uint16_t>(left);
    // The |= does not short-circuit, so each overlay gets its hit test even after an earlier one
    // has matched.
    hit |= m_mapOverlays[k]->HitTestLabel(packed, x, y, ownView_) != 0;
  }
  return hit;
}

// Returns 1 once a menu has been handed to the service and 0 if there is nothing to offer. The
// range menu is handled before the overlay tests, so it also appears in panes without overlays.
int CCutStockTrend::OnContextMenu(int request, POINT point, const MenuService& service, CDC* dc) {
  if (IsStyle(TrendStyle::SidePane | TrendStyle::HistoryDay) || !m_pMouseFigure || !m_pStock || !ownView_ || !service)
    return 0;
  CMenu menu;
  menu.CreatePopupMenu();
  if (request == RangeMenuRequest) {
    // the zoom menu without zoom and range copy: the range statistics alone
    menu.AppendMenu(MF_STRING, TrendCommand::RangeStatistics, "阶段统计");
    service(&menu, point);
    return 1;
  }
  if (IsStyle(TrendStyle::MultiDay) || m_mapOverlays.empty()) return 0;
  // Declared outside the if so that the device context outlives it and is still valid in the hit
  // test. Without a window dc stays null and the hit test answers false.
  std::unique_ptr<CClientDC> own;
  if (!dc && ownView_->GetSafeHwnd()) {
    own = std::make_unique<CClientDC>(ownView_);
    dc = own.get();
  }
  if (!HitTestOverlayLegend(point.x, point.y, dc)) return 0;
  menu.AppendMenu(MF_STRING, TrendCommand::DeleteOverlay, "删除叠加\t(Del键删除所有叠加)");
  service(&menu, point);
  return 1;
}

// The caller owns the returned menu and deletes it, as GetMenuID does through a unique_ptr.
CMenu* CCutStockTrend::MakeEtfMenu() const {
  auto* menu = new CMenu;
  menu->CreatePopupMenu();
  const std::vector<ColorProperty>& styles = ETFSeriesStyles();
  // The command id is the index into ETFSeriesStyles(), which OnEtfMenuChoice uses unchanged as
  // the series key.
  for (size_t id = EtfFirstChoosable; id < styles.size(); ++id) menu->AppendMenu(MF_STRING, id, styles[id].name);
  menu->AppendMenu(MF_SEPARATOR, 0, static_cast<const char*>(nullptr));
  menu->AppendMenu(MF_STRING, TrendCommand::EtfSettings, "设置...");
  uint16_t held[32];
  const int count = m_mapEtfSeries.CollectIds(held, 32);
  // Held ids that are not in the menu, such as the fixed series 0 and 1, have no item to check,
  // and CheckMenuItem then changes nothing.
  for (int i = 0; i < count; ++i) menu->CheckMenuItem(held[i], MF_BYCOMMAND | MF_CHECKED);
  return menu;
}

// Toggles the chosen series and asks for data again, or passes the settings command to the frame
// window. Returns 0 if the id led to nothing.
int CCutStockTrend::OnEtfMenuChoice(UINT id, CQVView* view) {
  // TrackPopupMenu with TPM_RETURNCMD gives 0 when the user closes the menu without choosing.
  if (id == 0) return 0;
  // Must precede the range check below, because this id is a command and not an index of a series.
  if (id == TrendCommand::EtfSettings) {
    CQVBaseMainFrame* frame = GetBaseMainFrame(view ? view : ownView_);
    CWnd* window = frame ? frame->GetFrameWnd() : nullptr;
    if (window && window->GetSafeHwnd()) window->SendMessage(WM_COMMAND, TrendCommand::EtfSettings, 0);
    return 1;
  }
  if (id >= ETFSeriesStyles().size()) return 0;
  const uint16_t key = static_cast<uint16_t>(id);
  if (m_mapEtfSeries.Holds(key)) {
    m_mapEtfSeries.RemoveSeries(key);
  } else {
    m_mapEtfSeries.AddSeries({static_cast<int>(key)});
    // The new row gets the pane's point capacity before the request goes out, so it has room for
    // each point index.
    if (ETFData* row = m_mapEtfSeries.Find(key)) row->Resize(m_nCapacity);
  }
  RequestData();
  return 1;
}

// Not a pure query: in sub-figure '4' it runs the ETF popup itself, applies the choice and returns
// -100 instead of a menu resource id. That is why the const is cast away below.
int CCutStockTrend::GetMenuID() const {
  if (m_nSubFigure == '4' && ownView_ && ownView_->GetSafeHwnd()) {
    // the pane's own menu of ETF series
    std::unique_ptr<CMenu> menu(MakeEtfMenu());
    POINT at{};
    ::GetCursorPos(&at);
    const UINT chosen = static_cast<UINT>(
        menu->TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, ownView_, nullptr));
    const_cast<CCutStockTrend*>(this)->OnEtfMenuChoice(chosen, ownView_);
    return -100;
  }
  if (ownView_ && ownView_->IsPartView()) {
    if (ownView_->HasOption(0x1000000)) return 24310;
    // IsPartView() is more than a yes or no: the value 1 has its own menu, other non-zero values
    // share the ordinary one.
    return ownView_->IsPartView() == 1 ? 31901 : 24300;
  }
  if (IsStyle(TrendStyle::SidePane | TrendStyle::IndexSidePane)) return -1;
  return 24300;
}

// Overlay names must stay last and in list order, because DrawTitleLine finds their colours by
// counting back from the end. Sub-figure '4' lists its ETF series instead and has no overlay
// names.
std::vector<CString> CCutStockTrend::TitleTexts() const {
  std::vector<CString> items;
  if (!m_pStock) return items;
  if (m_nSubFigure == '4') {
    for (const auto& entry : m_mapEtfSeries.Series())
      if (entry.second && entry.second->style) items.push_back(entry.second->style->name);
    return items;
  }
  if (IsStyle(TrendStyle::SidePane | TrendStyle::HistoryDay)) return items;
  // the name and, after a blank, the contract's display name
  CString name = m_pStock->GetName();
  const CString contract = CPublicData::GetContractName(&m_pStock->codeInfo);
  if (!contract.IsEmpty()) name += " " + contract;
  items.push_back(name);
  CString mode = "分时";
  // The count includes today: four previous days give "最近5日分时".
  if (IsStyle(TrendStyle::MultiDay)) mode.Format("最近%d日分时", m_nPrevDays + 1);
  else if (IsStyle(TrendStyle::Tick)) mode = "分笔图";
  items.push_back(mode);
  if (GetMarketClass(m_pStock->codeInfo.type) == MarketClass::Forex) {
    items.push_back("跳动量");
  } else {
    items.push_back("均线");
    items.push_back("成交量");
  }
  if (m_nSubFigure == '1') items.push_back("买卖力道");
  if (m_nSubFigure == '2') items.push_back("量比指标");
  if (m_nSubFigure == '3') items.push_back("总持指标");
  for (CDrawTStockTrendAdd* overlay : m_mapOverlays) items.push_back(overlay->stock.GetName());
  return items;
}

// Gives text and colour pairs for a part view and an empty list otherwise; DrawTitleLine takes an
// empty list as the sign to draw the full title.
std::vector<std::pair<CString, COLORREF>> CCutStockTrend::CompactTitle() const {
  std::vector<std::pair<CString, COLORREF>> items;
  if (!m_pStock || !ownView_ || !ownView_->IsPartView() || ownView_->viewMode == HistoryTrendViewMode) return items;
  if (!GetBaseMainFrame(ownView_)) return items;
  int32_t newest = 0, current = 0;
  // The head is read by byte offset, newest price at 8 + 12 = 20 and current volume at 176 + 4 =
  // 180; memcpy avoids any demand on alignment.
  memcpy(&newest, m_dayHead + OverlayDayQuoteFieldsAt + QuoteNewestAt, 4);
  memcpy(&current, m_dayHead + DaySummaryAt + SummaryCurrentVolumeAt, 4);
  const int previous = m_pStock->prevClose;
  // Without a trade yet, newest is 0 and the previous close stands in as price. The colour test
  // below checks newest > 0 as well, so that a missing price is not shown as a fall.
  const int price = newest > 0 ? newest : previous;
  const COLORREF colour = newest > previous                 ? ChartColour(UpColour, RGB(255, 0, 0))
                          : newest < previous && newest > 0 ? ChartColour(DownColour, RGB(0, 255, 0))
                                                            : ChartColour(FlatColour, RGB(255, 255, 255));
  const double unit = m_fPriceUnit > 0 ? m_fPriceUnit : 1;
  CString text;
  items.emplace_back(m_pStock->GetName(), ChartColour(NameColour, RGB(255, 255, 0)));
  if (price == 0) text = " 价:-";
  else text.Format(" 价:%.*f", m_nDecimals, price / unit);
  // With newest 1050, previous 1000, unit 100 and two decimals the items read " 价:10.50", " +0.50"
  // and " +5.00%".
  items.emplace_back(text, colour);
  const int change = newest > 0 ? newest - previous : 0;
  if (change == 0) text = " -";
  else text.Format(" %+.*f", m_nDecimals, change / unit);
  items.emplace_back(text, colour);
  // A zero previous close would be the divisor, so it gets the dash just like a missing price.
  if (newest <= 0 || previous == 0) text = " -%";
  else text.Format(" %+.2f%%", 100.0 * change / previous);
  items.emplace_back(text, colour);
  // the head's quote is the trend answer's or a push's, neither of which
  // holds the lot size there: the instrument's
  const int lot = std::max(GetLotSize(&m_pStock->codeInfo, 0), 1);
  if (current == 0) text = " 现手:-";
  else text.Format(" 现手:%d", current / lot);
  items.emplace_back(text, ChartColour(CurrentVolumeColour, RGB(196, 196, 0)));
  return items;
}

// Draws the compact title if there is one, otherwise the full one, and returns the x at which the
// text ended. Items are drawn whole or not at all: the first that would pass the band's right edge
// ends the line.
int CCutStockTrend::DrawTitleLine(CDC* dc, CTrendFigureBase* figure) {
  if (!dc || !figure || !m_pStock) return 0;
  const RECT band = figure->GetTitleBand();
  int x = band.left + 2;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const std::vector<std::pair<CString, COLORREF>> compact = CompactTitle();
  if (!compact.empty()) {
    for (const auto& item : compact) {
      const CSize size = dc->GetTextExtent(item.first);
      if (x + size.cx > band.right) break;
      const COLORREF old = dc->SetTextColor(item.second);
      dc->TextOut(x, band.top, item.first);
      dc->SetTextColor(old);
      x += size.cx;
    }
    dc->SetBkMode(oldMode);
    m_nLegendRight = static_cast<int16_t>(x);
    return x;
  }
  const std::vector<CString> texts = TitleTexts();
  // Four fixed texts and two overlays make six entries, so overlay colours begin at index 4, which
  // belongs to overlay 0.
  const size_t overlayStart = texts.size() - (m_nSubFigure == '4' ? 0 : m_mapOverlays.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    COLORREF colour = ChartColour(TitleColour, RGB(192, 192, 192));
    if (i >= overlayStart && m_nSubFigure != '4') colour = m_mapOverlays[i - overlayStart]->colour;
    const COLORREF old = dc->SetTextColor(colour);
    const CString text = texts[i] + " ";
    const CSize size = dc->GetTextExtent(text);
    if (x + size.cx > band.right) {
      dc->SetTextColor(old);
      break;
    }
    dc->TextOut(x, band.top, text);
    dc->SetTextColor(old);
    x += size.cx;
  }
  dc->SetBkMode(oldMode);
  // HitTestOverlayLegend measures the overlay labels back from this position, so it has to be
  // stored on each drawing.
  m_nLegendRight = static_cast<int16_t>(x);
  return x;
}

// Gives the numbered information texts for a point, taking the point itself if marked and
// otherwise the first marked neighbour in the search window. The result is empty if there is none.
CString CCutStockTrend::InfoMineText(int index) const {
  CString text;
  if (index < 0 || !m_pStock) return text;
  // The range test comes first because the index may lie outside the points. Both the flag and the
  // map entry are required, so at() further down cannot miss its key.
  auto holds = [this](int i) { return i >= 0 && i < m_nCount && (m_pPoints[i].nFlags & 1) && m_infoItems.count(i); };
  int point = index;
  if (!holds(point)) {
    point = -1;
    for (int i = index - InfoSearchBefore; i <= index + InfoSearchAfter; ++i)
      if (holds(i)) {
        point = i;
        break;
      }
  }
  if (point < 0) return text;
  int within = point;
  if (IsStyle(TrendStyle::MultiDay) && DayPointCount() > 0) {
    const int days = static_cast<int>(m_arDays.size());
    // Items are matched by minute of the day, so a multi-day index is reduced to its own day. With
    // 4 earlier days of 240 points, point 500 becomes 20 and point 1000 becomes 40. Subtraction
    // for the newest day lets point 1200 stay 240, where a remainder would wrap it to 0.
    within = point >= days * DayPointCount() ? point - days * DayPointCount() : point % DayPointCount();
  }
  return ListInfoMineItems(m_infoItems.at(point), m_pStock->codeInfo.type, within);
}

CString ListInfoMineItems(const std::vector<InfoMineItem>& items, short codeType, int minute) {
  CString text;
  int number = 0;
  for (const InfoMineItem& item : items) {
    // Dividing by 100 drops the seconds, so 93015 is looked up as 930. Items of another minute are
    // skipped before the number advances, which keeps the numbering free of gaps.
    if (TimeToMinuteIndex(codeType, item.hhmmss / 100) != minute) continue;
    CString trimmed = item.text;
    trimmed.Trim();
    CString line;
    line.Format("%i、%s", ++number, static_cast<const char*>(trimmed));
    if (!text.IsEmpty()) text += "\r\n";
    text += line;
  }
  return text;
}

// Tests the band at the top of the price plot, but takes the text from the cursor's point, not
// from the x given; ShowInfoMine looks up the point under the mouse instead.
bool CCutStockTrend::IsOverInfoMark(POINT point) const {
  if (!m_pTrendFigure || m_nCursor < 0) return false;
  const RECT plot = m_pTrendFigure->GetPlotArea();
  if (point.y < plot.top || point.y >= plot.top + InfoBand || point.x < plot.left || point.x > plot.right) return false;
  return !InfoMineText(m_nCursor).IsEmpty();
}

int CCutStockTrend::ShowInfoMine(POINT point) {
  if (!ownView_ || !m_pTrendFigure || m_nCount <= 0) return 0;
  const RECT plot = m_pTrendFigure->GetPlotArea();
  if (point.y < plot.top || point.y >= plot.top + InfoBand || point.x < plot.left || point.x > plot.right) return 0;
  const CString text = InfoMineText(m_pTrendFigure->HitTestIndex(point.x, point.y, false));
  if (text.IsEmpty()) return 0;
  // A host callback takes precedence over the view. The tip built below lives on the stack and is
  // valid only during the command.
  if (GetTrendHost().showDataTip) return GetTrendHost().showDataTip("个股信息地雷", text);
  DataTipInfo tip;
  tip.title = "个股信息地雷";
  tip.text = text;
  return ownView_->OnObjectCommand(ViewCommand::DataTip, &tip);
}

int CCutStockTrend::OnInfoAnswer(const void* notification, CQVView* view) {
  const auto* note = static_cast<const quotepackets::CommNotifyData*>(notification);
  // Only a completed receive carries an answer; other notifications are left unhandled with 0.
  if (!note || note->kind != quotepackets::NotifyReceive || note->status != quotepackets::StatusComplete) return 0;
  return TakeInfoAnswer(platform::Resolve(note->data), note->done, view);
}

// Replaces the pane's information items with those of the answer and returns 1, or returns 0 and
// leaves them untouched if the answer is not meant for this pane.
int CCutStockTrend::TakeInfoAnswer(const void* data, int length, CQVView* view) {
  AnswerReader answer(data, length);
  if (answer.Length() < AnswerHeadSize || !m_pStock) return 0;
  const uint16_t type = answer.Type();
  // The low four bits must be 3 and bits 8 to 11 must be 1; the others are ignored, so 0x0103 and
  // 0x2113 pass while 0x0203 does not.
  if ((type & 0xF) != 3 || (type & 0xF00) != 0x100) return 0;
  const TrendHost& host = GetTrendHost();
  // Only the low byte of the serial travels in the answer: serial 261 matches a byte of 5. An
  // answer to an earlier request with a different byte is dropped.
  if (!host.infoExport || !host.infoSerial || answer.At(2)[0] != static_cast<uint8_t>(host.infoSerial())) return 0;
  if (view && view->IsPartView()) return 0;
  if (IsStyle(InfoRefusingModes)) return 0;
  // the module gets a copy of the answer and gives the items back
  std::vector<uint8_t> buffer(answer.At(0), answer.At(0) + answer.Length());
  std::vector<InfoIndexSub> items;
  host.infoExport(buffer.data(), static_cast<int>(buffer.size()), InfoExportCode, &items);
  // Old marks are cleared while the map still tells which points carry them. The bound is needed
  // because an entry may lie beyond the present point count.
  for (auto& entry : m_infoItems)
    if (entry.first < m_nCount) m_pPoints[entry.first].nFlags &= ~1;
  m_infoItems.clear();
  for (const InfoIndexSub& item : items) {
    const int index = TimeToMinuteIndex(m_pStock->codeInfo.type, item.hhmmss / 100);
    // Items whose time has no point yet are dropped, not kept for later; they return only with
    // another answer.
    if (index < 0 || index >= m_nCount) continue;
    // strnlen stops at the field's size, so a text that fills the field without a terminator is
    // not read past its end.
    InfoMineItem mine{item.hhmmss, CString(item.text, static_cast<int>(strnlen(item.text, sizeof item.text)))};
    m_infoItems[index].push_back(mine);
    m_pPoints[index].nFlags |= 1;
  }
  if (ownView_) ownView_->RedrawObject(this);
  return 1;
}

// Turns each point from first onwards into a day-style record for the indicators, with open, high,
// low and close all equal to the point's price. Records before first are kept as they are, so a
// caller can refresh just the tail.
int CCutStockTrend::BuildCalcDays(int first) {
  if (m_pPoints.empty() || m_pVolume.empty() || m_pCalcDays.empty() || m_nCount <= 0 || first < 0) return 0;
  for (int i = first; i < m_nCount && i < static_cast<int>(m_pCalcDays.size()); ++i) {
    StockDayRecord& day = m_pCalcDays[i];
    day = StockDayRecord{};
    day.date = atoi(GetPointTimeText(i, 0));
    day.open = day.high = day.low = day.close = m_pPoints[i].lPrice;
    day.volume = static_cast<uint32_t>(m_pVolume[i]);
  }
  const int count = std::min<int>(m_nCount, static_cast<int>(m_pCalcDays.size()));
  // The whole series from record 0 is handed over, even if only its tail was rebuilt. Adding 0.5
  // rounds the unit, so 99.99 becomes 100 where plain truncation would give 99.
  if (m_pStock)
    HandDaysToSharedSource(&m_pStock->codeInfo, m_pCalcDays.data(), count, m_nVolumeUnit,
                           static_cast<int>(m_fPriceUnit + 0.5f), m_nDecimals);
  HandCalcDaysToFigures();
  return 1;
}

void CCutStockTrend::HandCalcDaysToFigures() {
  const int count = std::min<int>(m_nCount, static_cast<int>(m_pCalcDays.size()));
  for (CTrendFigureBase* figure :
       {static_cast<CTrendFigureBase*>(m_pTrendFigure), static_cast<CTrendFigureBase*>(m_pVolumeFigure)})
    if (figure && figure->GetIndicator())
      figure->SetCalcData(m_pCalcDays.data(), count, MinuteCalcData, static_cast<int>(m_fPriceUnit + 0.5f));
}

int CCutStockTrend::OnDrop(const CutDropRecord* record) {
  if (!record || IsStyle(TrendStyle::SidePane | TrendStyle::IndexSidePane | TrendStyle::MultiDay | TrendStyle::Tick))
    return 0;
  if (record->kind == DropKind::Formula) {
    // coloured bars go on the price figure, any other formula takes the
    // volume figure's place
    std::unique_ptr<TrendIndicator> indicator = MakeTrendIndicator(static_cast<const CExpression*>(record->payload));
    if (!indicator) return 0;
    CTrendFigureBase* target = indicator->FormulaKind() == 8 ? static_cast<CTrendFigureBase*>(m_pTrendFigure)
                                                             : static_cast<CTrendFigureBase*>(m_pVolumeFigure);
    if (!target) return 0;
    target->SetIndicator(std::move(indicator));
    // Records already built are passed on at once, so the new indicator need not wait for the next
    // BuildCalcDays.
    if (m_nCount > 0 && !m_pCalcDays.empty()) HandCalcDaysToFigures();
    m_nPage = -1;
    SetPage(0);
    if (ownView_) ownView_->RedrawObject(this);
    return 1;
  }
  if (record->kind == DropKind::Instrument) {
    // the application's own record of the dropped code
    const auto* dropped = static_cast<const StockUserInfo*>(record->payload);
    if (!dropped || !GetBaseMainFrame(ownView_) || !dropped->codeInfo.code[0]) return 0;
    // A lookup that finds nothing needs no test here, because OnDropStock returns 0 for a null
    // instrument.
    return OnDropStock(FindStockInfo(&dropped->codeInfo, false));
  }
  return 0;
}

// Paints in layers: the pane's figures, the overlays on top, the date of a side pane, and the
// cursor lines last, since they invert whatever is already there.
void CCutStockTrend::Draw(CDC* dc, const RECT& clip) {
  if (!dc) return;
  for (CQVDrawObj* figure : GetFigures()) {
    if (!figure->IsVisible()) continue;
    CTrendFigureBase* trend = dynamic_cast<CTrendFigureBase*>(figure);
    if (trend && trend->IsReplaying()) trend->DrawReplay(dc, clip);
    else figure->Draw(dc, clip);
  }
  for (CDrawTStockTrendAdd* overlay : m_mapOverlays) overlay->Draw(dc, clip);
  if (IsStyle(TrendStyle::SidePane) && !IsStyle(TrendStyle::HistoryDay) && !m_strDate.IsEmpty() && m_pTrendFigure) {
    const RECT band = m_pTrendFigure->GetTitleBand();
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    dc->TextOut(band.left + 2, band.top, m_strDate);
    dc->SetBkMode(oldMode);
  }
  if (m_nCursorShown && m_nCursor >= 0 && m_nCursor < m_nCount && m_pLowerFigure) {
    // the cursor lines, inverted so that a second pass takes them away
    const int x = m_pVolumeFigure->XOfIndex(m_nCursor);
    const RECT top = m_pTrendFigure->GetPlotArea(), bottom = m_pLowerFigure->GetPlotArea();
    const int oldRop = dc->SetROP2(R2_XORPEN);
    CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(x, top.top + 1);
    dc->LineTo(x, bottom.bottom);
    // Keeps the horizontal line inside the plots: with top 20 and bottom 300, a cursor at 5 is
    // drawn at 21 and one at 400 at 300.
    const int y = std::max<int>(top.top + 1, std::min<int>(m_nCursorY, bottom.bottom));
    dc->MoveTo(top.left + 1, y);
    dc->LineTo(bottom.right, y);
    // The previous pen goes back in before the local one is destroyed, as a GDI object must not be
    // deleted while selected.
    dc->SelectObject(old);
    dc->SetROP2(oldRop);
  }
}

// Data is requested even if the instrument was already overlaid, since AddOverlay then returns the
// existing figure. A refused overlay leads to neither redraw nor request.
int CCutStockTrend::OnDropStock(StockUserInfo* stock) {
  if (IsStyle(TrendStyle::SidePane | TrendStyle::Tick | TrendStyle::HistoryDay | TrendStyle::IndexSidePane)) return 0;
  if (!stock || !AddOverlay(stock, ownView_)) return 0;
  if (ownView_) ownView_->RedrawObject(this);
  RequestData();
  return 1;
}

// Removes the overlay but remembers its record for ReAddOverlay. There is a single slot, so a
// second call before the re-add replaces the first record.
void CCutStockTrend::RemoveOverlayOf(StockUserInfo* stock) {
  if (!stock || !FindOverlay(stock)) return;
  memcpy(&m_pendingOverlay.codeInfo, &stock->codeInfo, OverlayStockRecordBytes);
  m_hasPendingOverlay = true;
  RemoveOverlays(0, stock, false);
}

void CCutStockTrend::ReAddOverlay() {
  if (!m_hasPendingOverlay || !m_pStock) return;
  // Cleared before the attempt, so the remembered overlay is tried once even if AddOverlay refuses
  // it.
  m_hasPendingOverlay = false;
  // the pane's own record is set aside so that its old instrument may join
  StockUserInfo own;
  memcpy(&own.codeInfo, &m_pStock->codeInfo, OverlayStockRecordBytes);
  // AddOverlay rejects an instrument equal to the pane's own, and a zeroed record no longer equals
  // it. The pane pointer itself stays set, since AddOverlay also rejects a pane without one.
  memset(&m_pStock->codeInfo, 0, OverlayStockRecordBytes);
  CDrawTStockTrendAdd* added = AddOverlay(&m_pendingOverlay, ownView_);
  // Restored whether or not the overlay was added, and before the redraw, which takes the pane's
  // name from this record.
  memcpy(&m_pStock->codeInfo, &own.codeInfo, OverlayStockRecordBytes);
  if (added && ownView_) ownView_->RedrawObject(this);
}

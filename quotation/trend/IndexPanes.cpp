/*
 * Builds the index panes: one index with its volume, the same with an indicator below, six
 * category indices in a grid, and two indices stacked. CCutIndexGroup keeps one slot per index
 * with its stock, figures and minute arrays. Answers and pushes are matched to a slot, written
 * into its arrays and handed to the figures by UpdateFigures, which derived panes override to add
 * their own series. SetUpFigures must have sized a slot before it can take data, since the
 * capacity bounds the writes. The figures are handed pointers to the arrays, so a change of an
 * array is followed by another update.
 */
#include "quotation/trend/IndexPanes.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/idtable.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/PaneFactory.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/trend/StockTrendPane.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

namespace {

// A title line drawn item by item from the left of the figure's title band,
// each in its colour, the background left as it is.
class IndexTitleLine {
 public:
  IndexTitleLine(CDC* dc, const RECT& band) : dc_(dc), top_(band.top), x_(band.left + 2) {
    oldMode_ = dc_->SetBkMode(TRANSPARENT);
  }
  // Draws one item and moves on by its measured width, so items follow without a gap unless their
  // text ends in a blank. The device context gets its former text colour back after each.
  void operator()(const CString& text, COLORREF colour) {
    const COLORREF old = dc_->SetTextColor(colour);
    dc_->TextOut(x_, top_, text);
    dc_->SetTextColor(old);
    x_ += dc_->GetTextExtent(text).cx;
  }
  // The background mode back; where the line ended.
  int End() {
    dc_->SetBkMode(oldMode_);
    return x_;
  }

 private:
  CDC* dc_;
  int top_, x_, oldMode_ = 0;
};

constexpr int CursorLineItem = 55;  // "移动光标线"
constexpr int TitleBandHeight = 30;
constexpr int SplitterSize = 5;
// The points of a day when the kind gives no minute count: 240 minutes and the opening point, by
// the same "minutes + 1" rule as in SetUpFigures.
constexpr int DefaultCapacity = 241;
// The index trend answer (0x703).
constexpr int LotAt = 0x5C, CountAt = 0x60, PointsAt = 0x64, PointSize = 8;
// The lead trend answer (0x702): 16-byte minutes, the lead value (1/10000
// of the previous close from it; 0: as the minute before) at 8, the rising
// and falling stocks at 10 and 12.
constexpr uint16_t LeadTrendType = answertype::LeadIndex;
constexpr int LeadPointSize = 16, LeadAt = 8, RisingAt = 10, FallingAt = 12;
constexpr int LeadKindShanghai = 18, LeadKindShenzhen = 27;
constexpr int MaxZoomStep = 7;
// A real-time push entry, from the entry's start.
constexpr int IndexEntryMinute = 8, IndexEntryPrice = 0x2C, IndexEntryVolume = 0x30;
// The chart settings' colours.
constexpr int IndexNameColour = 6, IndexUpColour = 9, IndexDownColour = 10, IndexFlatColour = 11;
// The two indices of the two-index pane, by major-index id.
constexpr int ShanghaiIndexId = 17, ShenzhenIndexId = 27;
const char* const ShanghaiCode = "1A0001";
const char* const ShenzhenCode = "2A01";
const char* const SkippedCategoryCode = "2D01";

// A null stock has no code, so callers can pass a lookup's result unchecked.
bool HasCode(const StockUserInfo* stock, const char* code) {
  return stock && stock->GetCode().CompareNoCase(code) == 0;
}

// Marks a slot that was given no index. Such slots stay in slots_, and the set-up, the requests
// and the pushes pass over them.
bool IsEmptyStock(const StockUserInfo& stock) { return stock.codeInfo.code[0] == 0; }
}  // namespace

// ---- the index figure

CDrawTMajorIndexTrend::CDrawTMajorIndexTrend(const RECT& rect, uint32_t extraStyle, int titleBand)
    : CDrawTStockTrend(rect, static_cast<int>(extraStyle)) {
  titleBand_ = titleBand;
  SetHelpID("[大盘-分时走势]");
  SetName("大盘走势");
}

// Expects up to three series: the prices, the lead values, and the rising minus the falling
// stocks. The first two are rearranged into the order the stock figure takes; the third is kept as
// a bare pointer into the pane's array for Draw, so that array must live on and be handed over
// again when it is replaced.
void CDrawTMajorIndexTrend::OnUpdate(const TrendDataRecord& record, CQVView* view) {
  TrendDataRecord own = record;
  const int32_t* lead =
      record.arrays && record.arrayCount >= 2 ? static_cast<const int32_t*>(record.arrays[1]) : nullptr;
  upMinusDown = record.arrays && record.arrayCount >= 3 ? static_cast<const int32_t*>(record.arrays[2]) : nullptr;
  // the lead line is the average line of the stock figure, widening the range
  void* series[4] = {record.arrays ? record.arrays[0] : nullptr, const_cast<int32_t*>(lead), nullptr,
                     const_cast<int32_t*>(lead)};
  own.arrays = series;
  // Without a lead line at most the price series is passed on, so a second series is never read
  // where there is none.
  own.arrayCount = lead ? 4 : std::min(record.arrayCount, 1);
  // Drops the line of an earlier update, which would otherwise still be pointed to after the pane
  // has cleared its lead values.
  if (!lead) averages = nullptr;
  SetTrendData(own, view);
  if (record.count == 0) upMinusDown = nullptr;
}

// Draws the stock figure, then one upright bar per minute from the middle of the plot: up for more
// rising stocks, down for more falling ones.
void CDrawTMajorIndexTrend::Draw(CDC* dc, const RECT& clip) {
  CDrawTStockTrend::Draw(dc, clip);
  if (!dc || !upMinusDown || divCount < 1 || slotCount < 1) return;
  const RECT plot = GetPlotArea();
  const int height = plot.bottom - plot.top, middle = plot.top + height / 2;
  CPen up(PS_SOLID, 1, ChartColour(IndexUpColour, RGB(255, 0, 0))),
      down(PS_SOLID, 1, ChartColour(IndexDownColour, RGB(0, 255, 255)));
  CPen* old = dc->SelectObject(&up);
  for (int i = firstShown; i < GetDrawEnd(pointCount); ++i) {
    const int32_t value = upMinusDown[i];
    if (value == 0) continue;
    dc->SelectObject(value > 0 ? &up : &down);
    const int x = XOfIndex(i);
    // The bar is height * value / 200 long. In a plot 200 high a difference of 50 draws 50 pixels
    // up, and 100 reaches the edge. The product is taken in 64 bits so that a large difference
    // cannot overflow it.
    dc->MoveTo(x, middle);
    dc->LineTo(x, middle - static_cast<int>(static_cast<int64_t>(height) * value / 200));
  }
  // The old pen must be back before the two local pens are destroyed.
  dc->SelectObject(old);
}

// The type's top digit must be 1 and its second digit not 0; the lowest digit then decides. 0x1100
// and 0x110E pass, 0x1101 and 0x1000 do not.
bool IsStockIndexCode(uint16_t type) {
  if ((type & 0xF000) != 0x1000 || (type & 0x0F00) == 0) return false;
  const int kind = (type & 0xFF00) == 0x5100 ? (type & 0xFF) : (type & 0x0F);
  return kind == 0 || kind == 14;
}

// Translates both ways: "1A0001" gives "000001" and "000001" gives "1A0001". A code outside the
// table comes back unchanged, and null as an empty string.
CString IndexCodeAlias(const char* code) {
  static const char* const Aliases[][2] = {{"1A0001", "000001"}, {"2A01", "399001"}};
  CString own = code ? code : "";
  for (const auto& pair : Aliases) {
    if (own.CompareNoCase(pair[0]) == 0) return pair[1];
    if (own.CompareNoCase(pair[1]) == 0) return pair[0];
  }
  return own;
}

// ---- what both panes share

CCutIndexGroup::CCutIndexGroup(CQVView* view, int count, bool withVolume)
    : CCutBase(RECT{}), slots_(static_cast<size_t>(count)), withVolume_(withVolume) {
  SetView(view);
  AddStyle(1);
}

// The order of the calls matters: the layouts address the bars by their index in splitters_.
void CCutIndexGroup::AddSplitter(CQVDrawObj* bar, uint32_t id) {
  bar->SetObjectID(id, bar->GetObjectType());
  AddBar(bar);
  splitters_.push_back(bar);
}

// The volume is tested for null first, because the category pane has no volume figures and a null
// figure would otherwise match.
IndexTrendSlot* CCutIndexGroup::SlotOfFigure(const CQVBase* figure) {
  for (IndexTrendSlot& slot : slots_)
    if (slot.price == figure || (slot.volume && slot.volume == figure)) return &slot;
  return nullptr;
}

// Starts the slots over: units, base price and capacity are taken from the index and its kind, and
// the count goes back to 0. It does nothing until ready_ is set, so a pane chooses its indices
// first.
void CCutIndexGroup::SetUpFigures() {
  if (!ready_) return;
  for (IndexTrendSlot& slot : slots_) {
    if (IsEmptyStock(slot.stock)) continue;
    const CodeInfo& code = slot.stock.codeInfo;
    const KindRecord* kind = GetKindInfo(code.type);
    if (!kind) break;  // the set-up stops at the first index of an unknown kind
    // The figure is handed the address of the slot's own stock, so slots_ must not be resized once
    // this has run.
    slot.price->SetStock(&slot.stock);
    slot.price->SetPriceUnit(GetPriceUnit(&code), GetPriceDecimals(&code), false);
    slot.basePrice = slot.stock.prevClose;
    // One point more than the minutes, for the opening: 240 minutes give 241 points.
    const int capacity = kind->totalMinutes > 0 ? kind->totalMinutes + 1 : DefaultCapacity;
    slot.price->SetDataCount(capacity);
    if (slot.volume) slot.volume->SetDataCount(capacity);
    // With the same capacity the arrays keep their old contents; the count of 0 set below is what
    // hides them.
    if (capacity != slot.capacity) {
      slot.capacity = capacity;
      slot.points.assign(static_cast<size_t>(capacity), TrendPriceRecord{});
      if (withVolume_) slot.volumes.assign(static_cast<size_t>(capacity), 0);
    }
    slot.count = 0;
    slot.lastTotal = 0;
    UpdateFigures(slot, 0);
    slot.price->SetBasePrice(slot.basePrice);
  }
}

// Passes the slot's arrays to its figures, with `start` as the first point to work out again: 0
// after a full answer, the last point known before after a push. The volume figure gets the prices
// as its second series.
void CCutIndexGroup::UpdateFigures(IndexTrendSlot& slot, int start) {
  void* priceSeries[1] = {slot.points.data()};
  TrendDataRecord price{slot.count, start, slot.basePrice, 0, 0, 1, priceSeries};
  slot.price->OnUpdate(price, ownView_);
  if (!slot.volume) return;
  void* volumeSeries[2] = {slot.volumes.data(), slot.points.data()};
  TrendDataRecord volume{slot.count, start, 0, 0, 0, 2, volumeSeries};
  slot.volume->SetData(volume, ownView_);
}

int CCutIndexGroup::SetRect(const RECT& rect, CQVView* view) {
  CQVDrawObj::SetRect(rect, view);
  // Lays out with keep 0, so a new rectangle brings back the default shares instead of the
  // proportions the figures had.
  RecalcLayout(rect, view, 0);
  return 1;
}

std::vector<std::vector<uint8_t>> CCutIndexGroup::MakeRequests(uint8_t serial) const {
  std::vector<std::vector<uint8_t>> packets;
  for (const IndexTrendSlot& slot : slots_) {
    if (IsEmptyStock(slot.stock)) continue;
    std::vector<uint8_t> code(sizeof(CodeInfo));
    memcpy(code.data(), &slot.stock.codeInfo, sizeof(CodeInfo));
    // The request carries the key of the slot's price figure. TakeTrend later asks that same
    // figure whether an answer is its own, and so finds the slot.
    packets.push_back(MakeAskPacket(TrendType(), serial, slot.price->GetRequestKey(), slot.stock.codeInfo, code));
  }
  return packets;
}

// Sends one request per index under a common serial. The packets are copied into raw buffers
// because that is the form the posting functions take.
void CCutIndexGroup::RequestData() {
  if (!ownView_ || !ready_) return;
  const int serial = AdvanceRequestSerial(1);
  // Just the low byte is kept, as that is what goes into the packets: serial 300 is remembered as
  // 44.
  askSerial_ = static_cast<uint8_t>(serial);
  std::vector<std::vector<uint8_t>> packets = MakeRequests(static_cast<uint8_t>(serial));
  RequestList requests;
  LengthList lengths;
  StockList stocks;
  for (size_t i = 0; i < packets.size(); ++i) {
    auto* copy = new uint8_t[packets[i].size()];
    memcpy(copy, packets[i].data(), packets[i].size());
    requests.push_back(copy);
    lengths.push_back(static_cast<int16_t>(packets[i].size()));
  }
  // Skips the same empty slots in the same order as MakeRequests, so that the stock at a position
  // belongs to the packet at that position.
  for (IndexTrendSlot& slot : slots_)
    if (!IsEmptyStock(slot.stock)) stocks.push_back(&slot.stock);
  if (GetTrendHost().postRequests) GetTrendHost().postRequests(serial, requests, lengths, stocks, 1);
  else PostRequestPackets(serial, requests, lengths, stocks, 1);
  // Frees whatever pointers are still in the list after posting; a buffer that was taken over must
  // be out of the list, or null, by now.
  for (uint8_t* left : requests) delete[] left;
}

void CCutIndexGroup::OnAnswerData(const void* notification, CQVView* view) {
  const auto* note = static_cast<const quotepackets::CommNotifyData*>(notification);
  if (!note || note->kind != quotepackets::NotifyReceive || note->status != quotepackets::StatusComplete) return;
  // every figure is told of an answer the pane took
  if (TakeAnswer(platform::Resolve(note->data), note->done, view)) CCutBase::OnAnswerData(notification, view);
}

// Returns 1 for an answer the pane took, 0 otherwise. A trend has to be of an accepted type and
// match a slot; a push counts as taken even when it has no entry for these indices.
int CCutIndexGroup::TakeAnswer(const void* data, int length, CQVView* view) {
  AnswerReader answer(data, length);
  if (answer.Length() < AnswerHeadSize) return 0;
  // An answer passes as the current one of the pane or, failing that, as one that carries the last
  // serial sent here and the key of one of the price figures.
  if (!IsCurrentAnswer(data) && !IsOwnNewestAnswer(data)) return 0;
  if (view && !ownView_) ownView_ = view;
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (answer.Type() != TrendRequest::RealTimePush && !AcceptsTrend(answer.Type())) return 0;
  if (answer.Type() != TrendRequest::RealTimePush && !TakeTrend(bytes, length)) return 0;
  if (answer.Type() == TrendRequest::RealTimePush) TakePush(bytes, length);
  if (ownView_) ownView_->RedrawObject(this);
  return 1;
}

bool CCutIndexGroup::IsOwnNewestAnswer(const void* data) const {
  if (!IsAnswerOfSerial(data, askSerial_)) return false;
  for (const IndexTrendSlot& slot : slots_)
    if (slot.price && slot.price->IsOwnerOf(data)) return true;
  return false;
}

// One push may hold entries for several instruments, so it is searched once for each slot. A slot
// is updated only if its entry is complete up to the volume and its minute lies within the
// capacity.
void CCutIndexGroup::TakePush(const uint8_t* data, int length) {
  AnswerReader answer(data, length);
  for (IndexTrendSlot& slot : slots_) {
    if (IsEmptyStock(slot.stock) || slot.points.empty()) continue;
    const void* found = nullptr;
    if (FindRealTimeEntry(data, length, &found, &slot.stock, nullptr) < 0 || !found) continue;
    const int64_t entry = static_cast<const uint8_t*>(found) - data;
    if (!answer.Has(entry, IndexEntryVolume + 4)) continue;
    const int minute = answer.U16(entry + IndexEntryMinute);
    if (minute >= slot.capacity) continue;
    const int price = answer.I32(entry + IndexEntryPrice);
    // The entry gives the day's total, from which the growth is taken: 1200 after a last total of
    // 1000 adds 200 to the minute.
    const uint32_t cumulative = answer.U32(entry + IndexEntryVolume);
    // a cumulative volume below the last one adds nothing
    const int32_t added = cumulative >= slot.lastTotal ? static_cast<int32_t>(cumulative - slot.lastTotal) : 0;
    const int before = slot.count;
    // The minute is already there: its price is replaced and the growth is added to its volume.
    if (minute < slot.count) {
      slot.points[minute].lPrice = price;
      if (withVolume_) {
        slot.volumes[minute] += added;
        slot.lastTotal = cumulative;
      }
    } else {
      // Fills the minutes the push skipped. With 5 points and a push for minute 8, points 5 to 7
      // repeat point 4 with volume 0, point 8 takes the push and the count becomes 9. The loop
      // starts at 1 at the earliest because it reads the point before.
      for (int k = std::max(slot.count, 1); k < minute; ++k) {
        slot.points[k] = slot.points[k - 1];
        if (withVolume_) slot.volumes[k] = 0;
      }
      slot.points[minute].lPrice = price;
      if (withVolume_) {
        slot.volumes[minute] = added;
        slot.lastTotal = cumulative;
      }
      slot.count = minute + 1;
    }
    // Lets a derived pane bring its own series up to the same minute before the figures are
    // updated from them.
    TakePushedMinute(slot, minute, before, data + entry, length - entry);
    // Starts one point back, where the new stretch joins on: 4 when there were 5 points, 0 when
    // there were none.
    UpdateFigures(slot, std::max(before - 1, 0));
  }
}

uint16_t CCutIndexGroup::TrendType() const { return TrendRequest::IndexTrend; }

// Replaces a slot's whole day with a trend answer. Returns false, leaving the slots as they are,
// when the answer belongs to none of them or its slot has not been sized.
bool CCutIndexGroup::TakeTrend(const uint8_t* data, int length) {
  AnswerReader answer(data, length);
  IndexTrendSlot* slot = nullptr;
  const CodeInfo code = answer.Code();
  // Both the request key and the code must agree, so an answer to a figure's earlier request for
  // another index is refused.
  for (IndexTrendSlot& candidate : slots_)
    if (candidate.price && candidate.price->IsOwnerOf(data) && IsSameCode(&candidate.stock.codeInfo, &code))
      slot = &candidate;
  if (!slot || slot->points.empty()) return false;
  const uint16_t type = answer.Type();
  // Every layout begins with the price and the total volume, 4 bytes each; they differ in how many
  // bytes follow, and this size is the stride of the loop below.
  const int size = type == LeadTrendType || type == answertype::IndexBullBear || type == answertype::IndexBuySell
                       ? LeadPointSize
                   : type == answertype::IndexAdl ? 12
                                                  : PointSize;
  // The packet's own count is not enough: it is cut to the points that fit in the bytes received
  // and to the capacity of the arrays.
  const int n = std::min(answer.Fitting(PointsAt, answer.I16(CountAt), size), slot->capacity);
  slot->count = n;
  if (withVolume_ && slot->volume) {
    const int lot = GetLotSize(&slot->stock.codeInfo, answer.I16(LotAt));
    // The unit is kept at 1 or more, whatever lot size comes back.
    slot->volume->SetPriceUnit(std::max(lot, 1), 0, false);
    slot->lastTotal = 0;
  }
  for (int k = 0; k < n; ++k) {
    const int price = answer.I32(PointsAt + size * k);
    const uint32_t cumulative = answer.U32(PointsAt + size * k + 4);
    TrendPriceRecord& point = slot->points[k];
    point.nFlags = 0;
    int volume = 0;
    // Turns running totals into volumes per minute. Totals of 500, 0 and 800 give 500, 0 and 300:
    // a total of 0 means no trade and leaves lastTotal alone, so the next minute is measured from
    // 500.
    if (withVolume_) {
      if (cumulative != 0) {
        volume = static_cast<int32_t>(cumulative - slot->lastTotal);
        slot->lastTotal = cumulative;
      }
      slot->volumes[k] = volume;
    }
    // A minute without data repeats the one before it, and the first one takes the previous close.
    // In a pane without volumes, prices of 3000, 0 and 3010 become 3000, 3000 and 3010.
    const bool priced = withVolume_ ? (volume != 0 || price != 0) : price > 0;
    if (priced) point.lPrice = price;
    else if (k > 0) point = slot->points[k - 1];
    else point.lPrice = slot->stock.prevClose;
  }
  UpdateFigures(*slot, 0);
  return true;
}

// Returns the x at which the line ended, or 0 when nothing was drawn because the figure is not a
// price figure of this pane.
int CCutIndexGroup::DrawTitleLine(CDC* dc, CTrendFigureBase* figure) {
  IndexTrendSlot* slot = SlotOfFigure(figure);
  if (!dc || !slot || slot->price != figure) return 0;
  IndexTitleLine item(dc, figure->GetTitleBand());
  item(slot->stock.GetName() + " ", ChartColour(IndexNameColour, RGB(255, 255, 0)));
  if (!slot->points.empty() && slot->count >= 1) {
    const int base = slot->basePrice;
    const int last = slot->points[slot->count - 1].lPrice;
    const COLORREF colour = last < base    ? ChartColour(IndexDownColour, RGB(0, 255, 255))
                            : last == base ? ChartColour(IndexFlatColour, RGB(255, 255, 255))
                                           : ChartColour(IndexUpColour, RGB(255, 0, 0));
    CString value, change;
    // Prices are in thousandths: a last of 3012340 over a base of 3000000 shows "3012.34" and
    // "12.34". The change is printed without a sign; the colour tells the direction.
    value.Format("%.2f ", last / 1000.0);
    change.Format("%.2f", std::abs(last - base) / 1000.0);
    item(value, colour);
    item(change, colour);
  }
  return item.End();
}

void CCutIndexGroup::Draw(CDC* dc, const RECT& clip) {
  if (!dc) return;
  for (CQVDrawObj* figure : GetFigures())
    if (figure->IsVisible()) figure->Draw(dc, clip);
}

// An index of -1 turns the pane's cursor off, but the figures keep the last cursorIndex they were
// given.
void CCutIndexGroup::MoveCursorTo(int index) {
  if (index == cursor_) return;
  cursor_ = index;
  if (index < 0) return;
  for (IndexTrendSlot& slot : slots_) {
    if (slot.price) slot.price->cursorIndex = index;
    if (slot.volume) slot.volume->cursorIndex = index;
  }
}

int CCutIndexGroup::OnKey(UINT key, bool ctrl, CQVView* view) {
  if (slots_.empty() || !slots_[0].price) return 0;
  CDrawTMajorIndexTrend* first = slots_[0].price;
  // The first index sets the bounds for the whole pane. With Ctrl the arrows move by a quarter of
  // the shown points, 60 when 240 are shown.
  const int shownFirst = first->firstShown, n = slots_[0].count, quarter = first->shownCount / 4;
  int cursor = cursor_;
  switch (key) {
    case VK_ESCAPE:
      // Returns 0 although the cursor is taken away, the same result as for a key that is not
      // handled here.
      MoveCursorTo(-1);
      return 0;
    case VK_END:
      // End goes to the last shown point, with Ctrl to the last point there is; both stay below
      // the count.
      cursor = ctrl ? n - 1 : std::min(first->GetDrawEnd(n) - 1, n - 1);
      break;
    case VK_HOME:
      cursor = ctrl ? 0 : shownFirst;
      break;
    case VK_LEFT:
      cursor = ctrl ? cursor - quarter : cursor - 1;
      if (cursor < 0) {
        // At the left end of the day the key is left unhandled; if earlier points are scrolled out
        // of sight, the cursor goes to 0 instead.
        if (shownFirst == 0) return 0;
        cursor = 0;
      }
      break;
    case VK_RIGHT:
      // Stops at the last point. From the off state, -1, the first press lands on point 0; with no
      // points the result is -1 again.
      cursor = std::min(ctrl ? cursor + quarter : cursor + 1, n - 1);
      break;
    default:
      return 0;
  }
  MoveCursorTo(cursor);
  if (first->firstShown != shownFirst && (view || ownView_)) (view ? view : ownView_)->RedrawObject(this);
  return 1;
}

// The number of slots is not stored, so an archive can only be read by a pane with as many slots
// as the one that wrote it.
void CCutIndexGroup::Serialize(CArchive& archive) {
  CCutBase::Serialize(archive);
  for (IndexTrendSlot& slot : slots_) slot.stock.Serialize(archive);
}

// The figure gets its links to the pane and the view before it is added, so it is fully connected
// when AddFigure sees it.
void CCutIndexGroup::AdoptFigure(CTrendFigureBase* figure, CQVView* view) {
  figure->SetParentCut(this);
  figure->SetPaneLink(this);
  figure->SetView(view);
  AddFigure(figure);
}

// ---- the category index pane

CCutMulIndex::CCutMulIndex(StockUserInfo* stock, CQVView* view) : CCutIndexGroup(view, IndexCount, false) {
  SetHelpID("[大盘-分类指数走势]");
  const RECT empty{};
  for (int i = 0; i < IndexCount; ++i) {
    // Slots 0 to 2 form the upper row and 3 to 5 the lower one; the figures of the lower row get a
    // further style bit.
    auto* figure = new CDrawTMajorIndexTrend(empty, i < 3 ? 0 : 0x80000, TitleBandHeight);
    figure->graphicsFlags &= ~0x40040u;
    figure->graphicsFlags |= 0x20000;
    AdoptFigure(figure, view);
    slots_[static_cast<size_t>(i)].price = figure;
  }
  activeChild_ = slots_[0].price;
  AddSplitter(new CDrawYSplitter(empty, view, this), 0x10000);
  AddSplitter(new CDrawXSplitter(empty, view, this), 0x11000);
  AddSplitter(new CDrawXSplitter(empty, view, this), 0x11001);
  auto id = [this](int i) { return slots_[static_cast<size_t>(i)].price->GetObjectID(); };
  // The horizontal bar has figures 0, 1 and 2 above it and 3, 4 and 5 below.
  for (int i = 0; i < 3; ++i) {
    splitters_[0]->AddTopLink(id(i));
    splitters_[0]->AddBottomLink(id(i + 3));
  }
  // Each upright bar separates two neighbouring columns in both rows: the second has 1 and 4 on
  // its left and 2 and 5 on its right.
  for (int column = 0; column < 2; ++column)
    for (int row : {0, 3}) {
      splitters_[1 + column]->AddLeftLink(id(row + column));
      splitters_[1 + column]->AddRightLink(id(row + column + 1));
    }
  // Has to come before SetUpFigures, which returns at once unless an index list was found and
  // ready_ is set.
  ChooseIndices(stock);
  if (ready_) CQVDrawObj::SetStock(&slots_[0].stock);
  SetUpFigures();
}

// Fills the slots with copies from the bourse's list, from three places past the first instrument
// of the stock's kind. Entries without a name and the one skipped code are passed over and use up
// no slot.
void CCutMulIndex::ChooseIndices(const StockUserInfo* stock) {
  if (!stock) return;
  CQVBourseInfo* bourse = GetBourseInfo(static_cast<short>(GetMarketBourse(stock->codeInfo.type)));
  if (bourse && bourse->stocks) {
    size_t taken = 0;
    const int start = GetKindFirstIndex(stock->codeInfo.type) + 3;
    for (int i = std::max(start, 0); i < bourse->GetStockCount() && taken < slots_.size(); ++i) {
      StockUserInfo* entry = bourse->GetStock(i);
      if (!entry || entry->name[0] == 0 || HasCode(entry, SkippedCategoryCode)) continue;
      StockUserInfo& slot = slots_[taken++].stock;
      slot.Copy(entry);
      slot.reserved = entry->reserved;
    }
    // Set even when the list had too few entries; the slots left over keep an empty code and are
    // passed over later.
    ready_ = true;
  }
}

// The stock is ignored: the pane stays on its category indices and just starts their series over.
void CCutMulIndex::ChangeStock(StockUserInfo*) { SetUpFigures(); }

void CCutMulIndex::Serialize(CArchive& archive) {
  CCutIndexGroup::Serialize(archive);
  if (archive.IsStoring()) return;
  // The indices have come from the archive, so the pane is ready even if the constructor found no
  // bourse.
  ready_ = true;
  SetUpFigures();
}

// Places the six figures in two rows of three. With `keep` the first two columns and the upper row
// hold their share of the former area, otherwise they get a third of the width and half of the
// height; the last column and the lower row take what is left.
void CCutMulIndex::RecalcLayout(const RECT& rect, CQVView* view, int keep) {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  // The area the figures filled before, as the union of their rectangles; empty before the first
  // layout, which then uses the defaults.
  RECT former{};
  for (IndexTrendSlot& slot : slots_) {
    RECT own{};
    slot.price->GetObjectRect(own);
    if (!IsRectEmpty(&own)) UnionRect(&former, &former, &own);
  }
  const int formerWidth = former.right - former.left, formerHeight = former.bottom - former.top;
  auto share = [&](int i, int fallbackWidth, int fallbackHeight, int& outWidth, int& outHeight) {
    RECT own{};
    slots_[static_cast<size_t>(i)].price->GetObjectRect(own);
    if (keep && !IsRectEmpty(&own) && formerWidth > 0 && formerHeight > 0) {
      // A figure 200 wide in a former area of 600 gets 300 of a new width of 900.
      outWidth = static_cast<int>(static_cast<float>(own.right - own.left) / formerWidth * width);
      outHeight = static_cast<int>(static_cast<float>(own.bottom - own.top) / formerHeight * height);
    } else {
      outWidth = fallbackWidth;
      outHeight = fallbackHeight;
    }
  };
  int upperHeight = 0, firstWidth = 0, secondWidth = 0, unused = 0;
  share(0, width / 3, height / 2, firstWidth, upperHeight);
  share(1, width / 3, height / 2, secondWidth, unused);
  const int upperBottom = rect.top + upperHeight;
  const int firstRight = rect.left + firstWidth, secondRight = firstRight + secondWidth;
  const int columns[4] = {rect.left, firstRight, secondRight, rect.right - 2};
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 3; ++column) {
      const RECT place{columns[column], row == 0 ? rect.top : upperBottom, columns[column + 1],
                       row == 0 ? upperBottom : rect.bottom};
      CDrawTMajorIndexTrend* figure = slots_[static_cast<size_t>(row * 3 + column)].price;
      figure->Relayout(place);
      figure->Show(1, nullptr);
    }
  // Naming the base class calls its SetRect directly, without any override a splitter may have.
  // The bars have no room of their own: they lie over the first 5 pixels of the figure below or to
  // the right.
  splitters_[0]->CQVDrawObj::SetRect(RECT{rect.left, upperBottom, rect.right, upperBottom + SplitterSize}, nullptr);
  splitters_[1]->CQVDrawObj::SetRect(RECT{firstRight, rect.top, firstRight + SplitterSize, rect.bottom}, nullptr);
  splitters_[2]->CQVDrawObj::SetRect(RECT{secondRight, rect.top, secondRight + SplitterSize, rect.bottom}, nullptr);
  redrawRect_ = rect;
  if (view) view->RedrawObject(this);
}

// ---- the two-index pane

CCutSHSZIndex::CCutSHSZIndex(StockUserInfo*, CQVView* view) : CCutIndexGroup(view, IndexCount, true) {
  SetHelpID("[大盘-上证深证走势]");
  const RECT empty{};
  for (IndexTrendSlot& slot : slots_) {
    slot.price = new CDrawTMajorIndexTrend(empty, 0x40, TitleBandHeight);
    slot.price->graphicsFlags |= 0x20000;
    slot.volume = new CDrawTVolume(empty);
    AdoptFigure(slot.price, view);
    AdoptFigure(slot.volume, view);
  }
  activeChild_ = slots_[0].price;
  // The figures from top to bottom; bar i lies between entries i and i + 1, which RecalcLayout
  // relies on.
  const uint32_t order[4] = {slots_[0].price->GetObjectID(), slots_[0].volume->GetObjectID(),
                             slots_[1].price->GetObjectID(), slots_[1].volume->GetObjectID()};
  for (int i = 0; i < 3; ++i) {
    AddSplitter(new CDrawYSplitter(empty, view, this), 0x10000 + static_cast<uint32_t>(i));
    splitters_.back()->AddTopLink(order[i]);
    splitters_.back()->AddBottomLink(order[i + 1]);
  }
  // The indices: the Shanghai composite and the Shenzhen component index.
  StockUserInfo* shanghai = GetMajorIndexStock(ShanghaiIndexId);
  StockUserInfo* shenzhen = GetMajorIndexStock(ShenzhenIndexId);
  // Both indices have to be there under the expected codes. If one is missing the slots stay
  // empty, ready_ stays false and the pane asks for nothing.
  if (HasCode(shanghai, ShanghaiCode) && HasCode(shenzhen, ShenzhenCode)) {
    for (int i = 0; i < IndexCount; ++i) {
      StockUserInfo& slot = slots_[static_cast<size_t>(i)].stock;
      const StockUserInfo* source = i == 0 ? shanghai : shenzhen;
      slot.Copy(source);
      slot.reserved = source->reserved;
    }
    ready_ = true;
    CQVDrawObj::SetStock(&slots_[0].stock);
  }
  SetUpFigures();
}

// Stacks price, volume, price and volume. By default the first three take two, one and two sixths
// of the height: 200, 100 and 200 of 600, and the last gets the remaining 100. With `keep` the
// first three hold their former shares instead.
void CCutSHSZIndex::RecalcLayout(const RECT& rect, CQVView* view, int keep) {
  const int height = rect.bottom - rect.top, sixth = height / 6;
  CTrendFigureBase* figures[4] = {slots_[0].price, slots_[0].volume, slots_[1].price, slots_[1].volume};
  RECT former{};
  for (CTrendFigureBase* figure : figures) {
    RECT own{};
    figure->GetObjectRect(own);
    if (!IsRectEmpty(&own)) UnionRect(&former, &former, &own);
  }
  const int formerHeight = former.bottom - former.top;
  const int defaults[3] = {sixth * 2, sixth, sixth * 2};
  int top = rect.top;
  for (int i = 0; i < 4; ++i) {
    int bottom = rect.bottom;
    if (i < 3) {
      RECT own{};
      figures[i]->GetObjectRect(own);
      int part = defaults[i];
      if (keep && !IsRectEmpty(&own) && formerHeight > 0)
        part = static_cast<int>(static_cast<float>(own.bottom - own.top) / formerHeight * height);
      bottom = top + part;
    }
    // The bottom is never above the top, even if the shares before it have used up the height.
    figures[i]->Relayout(RECT{rect.left, top, rect.right, std::max(top, bottom)});
    figures[i]->Show(1, nullptr);
    if (i < 3)
      splitters_[static_cast<size_t>(i)]->CQVDrawObj::SetRect(
          RECT{rect.left, bottom, rect.right, bottom + SplitterSize}, nullptr);
    top = bottom;
  }
  redrawRect_ = rect;
  if (view) view->RedrawObject(this);
}

// ---- the index trend pane

CCutMajorIndexTrend::CCutMajorIndexTrend(StockUserInfo* stock, CQVView* view) : CCutIndexGroup(view, 1, true) {
  SetHelpID("[大盘-分时走势]");
  infoBoxKind = InfoBoxKind;
  const RECT empty{};
  IndexTrendSlot& slot = slots_[0];
  slot.price = new CDrawTMajorIndexTrend(empty, 0x40, TitleBandHeight);
  slot.volume = new CDrawTVolume(empty, 0x88080);
  AdoptFigure(slot.price, view);
  AdoptFigure(slot.volume, view);
  // The flag follows the page the pane is created on; it is not looked at again in TakeStock.
  if (IsLeadPage()) slot.price->graphicsFlags |= 0x20000;
  else slot.price->graphicsFlags &= ~0x20000u;
  activeChild_ = slot.price;
  AddSplitter(new CDrawYSplitter(empty, view, this), 0x10000);
  splitters_[0]->AddTopLink(slot.price->GetObjectID());
  splitters_[0]->AddBottomLink(slot.volume->GetObjectID());
  // With a null stock the figures are made but ready_ stays false, which the pane with an
  // indicator relies on.
  TakeStock(stock);
}

// Asks the view on every call instead of storing the result, so a pane without a view, or without
// a display request, is an ordinary one. The answer decides the type requested, the title items
// and the series passed to the figure.
bool CCutMajorIndexTrend::IsLeadPage() const {
  CQVView* view = ownView_;
  DisplayRequest* request = view ? view->GetDisplayRequest() : nullptr;
  return request && (request->kind == LeadKindShanghai || request->kind == LeadKindShenzhen);
}

uint16_t CCutMajorIndexTrend::TrendType() const { return IsLeadPage() ? LeadTrendType : TrendRequest::IndexTrend; }

// Copies the index into the pane and starts everything over. A null stock just clears ready_.
void CCutMajorIndexTrend::TakeStock(const StockUserInfo* stock) {
  IndexTrendSlot& slot = slots_[0];
  ready_ = stock != nullptr;
  if (!stock) return;
  slot.stock.Copy(stock);
  slot.stock.reserved = stock->reserved;
  alias_.Copy(stock);
  if (IsStockIndexCode(static_cast<uint16_t>(stock->codeInfo.type))) {
    const CString other = IndexCodeAlias(stock->GetCode());
    // The alias is the same index under its other code. The field is zeroed first because the copy
    // brings no terminator, and a shorter code would leave the tail of the old one.
    memset(alias_.codeInfo.code, 0, sizeof alias_.codeInfo.code);
    memcpy(alias_.codeInfo.code, other.GetString(),
           std::min(sizeof alias_.codeInfo.code, static_cast<size_t>(other.GetLength())));
  }
  CQVDrawObj::SetStock(&slot.stock);
  // Emptied before SetUpFigures, whose update would otherwise hand the former index's lead line to
  // the figure.
  lead_.clear();
  upDown_.clear();
  infoItems_.clear();
  cursor_ = -1;
  SetUpFigures();
}

void CCutMajorIndexTrend::ChangeStock(StockUserInfo* stock) {
  if (!stock) return;
  TakeStock(stock);
  if (ownView_) ownView_->RedrawObject(this);
}

// True for either code of the index: a pane on "1A0001" answers to "000001" as well.
bool CCutMajorIndexTrend::IsIndexCode(const char* code) const {
  if (!code || !ready_) return false;
  return slots_[0].stock.GetCode().CompareNoCase(code) == 0 || alias_.GetCode().CompareNoCase(code) == 0;
}

bool CCutMajorIndexTrend::TakeTrend(const uint8_t* data, int length) {
  AnswerReader answer(data, length);
  const bool lead = answer.Type() == LeadTrendType;
  IndexTrendSlot& slot = slots_[0];
  // the lead series must be there before the figures are updated
  if (lead && !slot.points.empty()) {
    // The base class calls this class's UpdateFigures from inside its TakeTrend, which hands these
    // arrays on; zeros stand in until the loop below has filled them.
    lead_.assign(static_cast<size_t>(slot.capacity), 0);
    upDown_.assign(static_cast<size_t>(slot.capacity), 0);
  }
  if (!CCutIndexGroup::TakeTrend(data, length)) return false;
  if (!lead) return true;
  // the lead values are relative to the index's previous close; the answer
  // leads with the index's record, whose first value is the day's open
  const int base = slot.stock.prevClose > 0 ? slot.stock.prevClose : answer.I32(AnswerHeadSize);
  // Kept for the pushes, whose lead values are relative to the same base.
  leadBase_ = base;
  int16_t value = 0;
  for (int k = 0; k < slot.count; ++k) {
    const int64_t at = PointsAt + LeadPointSize * k;
    if (const int16_t given = answer.I16(at + LeadAt)) value = given;  // 0: as the minute before
    // The value counts ten-thousandths of the base: 625 over a base of 3200000 gives 3400000.
    lead_[static_cast<size_t>(k)] = static_cast<int32_t>(base * (1.0 + value / 10000.0));
    upDown_[static_cast<size_t>(k)] = answer.I16(at + RisingAt) - answer.I16(at + FallingAt);
  }
  // The second update replaces the zeros that the first one showed.
  UpdateFigures(slot, 0);
  return true;
}

namespace {
constexpr int64_t PushLeadAt = 0x4A, PushRisingAt = 0x4C, PushFallingAt = 0x4E;
}  // namespace

void CCutMajorIndexTrend::TakePush(const uint8_t* data, int length) {
  // Pushes are ignored until a trend answer has brought the day's points.
  if (slots_[0].count <= 0) return;
  CCutIndexGroup::TakePush(data, length);
}

// Brings the lead line and the difference up to the pushed minute. The base class calls it after
// writing the price and before updating the figures. Nothing is done without lead data, or when
// the entry ends before the falling count.
void CCutMajorIndexTrend::TakePushedMinute(IndexTrendSlot& slot, int minute, int countBefore, const uint8_t* entry,
                                           int64_t entryLength) {
  if (&slot != &slots_[0] || lead_.empty() || entryLength < PushFallingAt + 2) return;
  const int size = std::min(static_cast<int>(lead_.size()), static_cast<int>(upDown_.size()));
  if (minute < 0 || minute >= size) return;
  // Copied byte by byte, since an entry may start at any address.
  auto i16 = [entry](int64_t at) {
    int16_t value;
    memcpy(&value, entry + at, sizeof value);
    return value;
  };
  // In skipped minutes the lead line goes on level, while the difference is 0 and so draws no bar.
  for (int k = std::max(countBefore, 1); k < minute; ++k) {
    lead_[static_cast<size_t>(k)] = lead_[static_cast<size_t>(k - 1)];
    upDown_[static_cast<size_t>(k)] = 0;
  }
  upDown_[static_cast<size_t>(minute)] = i16(PushRisingAt) - i16(PushFallingAt);
  const int16_t value = i16(PushLeadAt);
  // A value of 0 means no change: a new minute then repeats the one before, and a minute already
  // there keeps what it has.
  if (value != 0) lead_[static_cast<size_t>(minute)] = static_cast<int32_t>(leadBase_ * (1.0 + value / 10000.0));
  else if (minute >= countBefore && minute > 0)
    lead_[static_cast<size_t>(minute)] = lead_[static_cast<size_t>(minute - 1)];
}

// Three series are passed when there is a lead line and one otherwise; with one the figure also
// drops its average line and its bars.
void CCutMajorIndexTrend::UpdateFigures(IndexTrendSlot& slot, int start) {
  const bool lead = IsLeadPage() && !lead_.empty();
  void* priceSeries[3] = {slot.points.data(), lead ? lead_.data() : nullptr, lead ? upDown_.data() : nullptr};
  TrendDataRecord price{slot.count, start, slot.basePrice, 0, 0, lead ? 3 : 1, priceSeries};
  slot.price->OnUpdate(price, ownView_);
  void* volumeSeries[2] = {slot.volumes.data(), slot.points.data()};
  TrendDataRecord volume{slot.count, start, 0, 0, 0, 2, volumeSeries};
  slot.volume->SetData(volume, ownView_);
}

void CCutMajorIndexTrend::RecalcLayout(const RECT& rect, CQVView* view, int keep) {
  IndexTrendSlot& slot = slots_[0];
  const int height = rect.bottom - rect.top;
  RECT price{}, volume{};
  slot.price->GetObjectRect(price);
  slot.volume->GetObjectRect(volume);
  // The price gets two thirds by default, 200 of 300; with `keep`, its former share of both
  // figures together.
  int upper = height / 3 * 2;
  RECT former{};
  UnionRect(&former, &price, &volume);
  if (keep && !IsRectEmpty(&price) && former.bottom > former.top)
    upper = static_cast<int>(static_cast<float>(price.bottom - price.top) / (former.bottom - former.top) * height);
  const int split = rect.top + upper;
  slot.price->Relayout(RECT{rect.left, rect.top, rect.right, split});
  slot.volume->Relayout(RECT{rect.left, split, rect.right, rect.bottom});
  slot.price->Show(1, nullptr);
  slot.volume->Show(1, nullptr);
  splitters_[0]->CQVDrawObj::SetRect(RECT{rect.left, split, rect.right, split + SplitterSize}, nullptr);
  // the information box at the top right of the price plot, hidden
  const RECT plot = slot.price->GetPlotArea();
  PlaceInfoBox(0, plot.left, plot.top, plot.right, plot.bottom);
  redrawRect_ = rect;
  if (view) view->RedrawObject(this);
}

// Returns date, time, price, change and volume in the order the information box shows them, or
// nothing when the index has no point.
std::vector<CString> CCutMajorIndexTrend::PointInformation(int index) const {
  std::vector<CString> values;
  const IndexTrendSlot& slot = slots_[0];
  if (index < 0 || index >= slot.count || slot.points.empty()) return values;
  const CodeInfo& code = slot.stock.codeInfo;
  // the minute's time from the kind's trading sections (point 0 the opening)
  int clock = -1, left = index;
  if (const KindRecord* kind = GetKindInfo(code.type))
    for (int s = 0; s + 1 < SectionCount * 2 && kind->sections[s] >= 0; s += 2) {
      // Walks through the sections, given as pairs of start and end in minutes of the day and
      // ended by a negative value. With 570 to 690 and 780 to 900, point 120 is 690, or 11:30, and
      // point 121 has 1 left for the second section: 781, or 13:01. Points past the last section
      // count on from its start.
      const int span = kind->sections[s + 1] - kind->sections[s];
      const bool last = s + 2 >= SectionCount * 2 || kind->sections[s + 2] < 0;
      if (left <= span || last) {
        clock = kind->sections[s] + left;
        break;
      }
      left -= span;
    }
  CString date, time, value, change, volume;
  // Month and day are the last four digits of the date number: 1231 shows as 12/31.
  if (const CQVBourseInfo* bourse = GetBourseInfo(static_cast<short>(GetMarketBourse(code.type))))
    if (bourse->date > 0) date.Format("%02d/%02d", bourse->date % 10000 / 100, bourse->date % 100);
  // The hour wraps at 24 for sections that run past midnight: minute 1500 shows as 01:00.
  if (clock >= 0) time.Format("%02d:%02d", clock / 60 % 24, clock % 60);
  // At least 1, because the prices are divided by it.
  const int unit = std::max(GetPriceUnit(&code), 1), decimals = GetPriceDecimals(&code);
  const int price = slot.points[static_cast<size_t>(index)].lPrice;
  value.Format("%.*f", decimals, static_cast<double>(price) / unit);
  change.Format("%.*f", decimals, price > 0 ? static_cast<double>(price - slot.basePrice) / unit : 0.0);
  volume.Format("%d", index < static_cast<int>(slot.volumes.size()) ? slot.volumes[static_cast<size_t>(index)] : 0);
  return {date, time, value, change, volume};
}

std::vector<std::pair<CString, COLORREF>> CCutMajorIndexTrend::TitleItems() const {
  // the line styles "背景", "分时图, 价格线", "均线", "上涨" and "成交量纵坐标文本"
  constexpr int Background = 4, PriceLine = 30, AverageLine = 32, Rise = 9, VolumeAxis = 25;
  const IndexTrendSlot& slot = slots_[0];
  if (slot.stock.GetCode().IsEmpty()) return {};
  // The name is drawn in the inverse of the background colour, so it stays readable on any
  // setting: white on black, for instance.
  std::vector<std::pair<CString, COLORREF>> items{
      {slot.stock.GetName() + " ", ChartColour(Background, RGB(0, 0, 0)) ^ 0xFFFFFF},
      {"分时 ", ChartColour(PriceLine, RGB(255, 255, 255))}};
  if (IsLeadPage()) {
    items.emplace_back("均线 ", ChartColour(AverageLine, RGB(255, 255, 0)));
    items.emplace_back("领先 ", ChartColour(Rise, RGB(255, 0, 0)));
  }
  items.emplace_back("成交量", ChartColour(VolumeAxis, RGB(192, 192, 192)));
  return items;
}

// Unlike the base class this title shows no prices; it names the lines in their colours.
int CCutMajorIndexTrend::DrawTitleLine(CDC* dc, CTrendFigureBase* figure) {
  IndexTrendSlot* slot = SlotOfFigure(figure);
  if (!dc || !slot || slot->price != figure) return 0;
  const std::vector<std::pair<CString, COLORREF>> items = TitleItems();
  if (items.empty()) return 0;
  IndexTitleLine item(dc, figure->GetTitleBand());
  for (const auto& one : items) item(one.first, one.second);
  return item.End();
}

void CCutMajorIndexTrend::Draw(CDC* dc, const RECT& clip) {
  CCutIndexGroup::Draw(dc, clip);
  // Last, because the line is combined with the pixels already there.
  DrawCursorLine(dc);
}

// Draws in XOR mode, so that a second call at the same place takes the line away again;
// MoveCursorTo depends on this. Nothing is drawn without a device context or when the cursor is
// off or past the last point.
void CCutMajorIndexTrend::DrawCursorLine(CDC* dc) {
  const IndexTrendSlot& slot = slots_[0];
  if (!dc || cursor_ < 0 || cursor_ >= slot.count || !slot.price || !slot.volume) return;
  RECT priceRect{}, volumeRect{};
  slot.price->GetObjectRect(priceRect);
  slot.volume->GetObjectRect(volumeRect);
  // The margins keep the line between the top of the price plot and the bottom of the volume plot.
  const int topMargin = slot.price->GetPlotArea().top - priceRect.top;
  const int bottomMargin = volumeRect.bottom - slot.volume->GetPlotArea().bottom;
  const int x = slot.volume->XOfIndex(cursor_);
  const ColorProperty* item = GetPublicData()->GetColorItem(CursorLineItem);
  CPen pen(item ? item->penStyle : PS_SOLID, item ? item->penWidth : 1, item ? item->colour : RGB(255, 255, 255));
  CPen* old = dc->SelectObject(&pen);
  const int oldRop = dc->SetROP2(R2_XORPEN);
  dc->MoveTo(x, rect_.top + topMargin + 1);
  dc->LineTo(x, rect_.bottom - bottomMargin);
  dc->SetROP2(oldRop);
  dc->SelectObject(old);
}

void CCutMajorIndexTrend::MoveCursorTo(int index) {
  if (index == cursor_) return;
  // the line of the former cursor goes, the new one is drawn
  std::unique_ptr<CClientDC> dc;
  // Without a window the pointer stays null; the cursor still moves, and DrawCursorLine returns at
  // once.
  if (ownView_ && ::IsWindow(ownView_->GetSafeHwnd())) dc = std::make_unique<CClientDC>(ownView_);
  // Must run while cursor_ still holds the old index, as it takes the line from there.
  DrawCursorLine(dc.get());
  CCutIndexGroup::MoveCursorTo(index);
  DrawCursorLine(dc.get());
  if (index < 0) {
    // With the cursor off the box is placed at an empty rectangle.
    PlaceInfoBox(0, 0, 0, 0, 0);
    return;
  }
  std::vector<CString> values = PointInformation(index);
  if (!values.empty()) ShowInfoBox(this, 0, InfoBoxKind, &values, 0);
}

// ---- information mines

namespace {
constexpr int InfoStripHeight = 17, InfoWindow = 3;
}  // namespace

void CCutMajorIndexTrend::OnNotifyData(const void* notification, CQVView* view) {
  const auto* note = static_cast<const quotepackets::CommNotifyData*>(notification);
  if (!note || note->kind != quotepackets::NotifyReceive || note->status != quotepackets::StatusComplete) return;
  TakeInfoNotification(platform::Resolve(note->data), note->done, view);
}

// Takes the information items for the index and marks their minutes. Returns 1 when the answer was
// meant for this pane, even if none of its items falls on a known minute.
int CCutMajorIndexTrend::TakeInfoNotification(const void* data, int length, CQVView* view) {
  AnswerReader answer(data, length);
  if (answer.Length() < AnswerHeadSize) return 0;
  const uint16_t type = answer.Type();
  // The type's lowest digit must be 3 and its third digit from the right 1: 0x0103 passes, 0x0203
  // does not.
  if ((type & 0xF) != 3 || (type & 0xF00) != 0x100) return 0;
  const TrendHost& host = GetTrendHost();
  // Both hooks of the host are needed, and the answer's third byte must be the low byte of the
  // serial the host gives.
  if (!host.infoExport || !host.infoSerial || answer.At(2)[0] != static_cast<uint8_t>(host.infoSerial())) return 0;
  if (view && !ownView_) ownView_ = view;
  // the module reads a copy of the answer and gives the items back
  std::vector<uint8_t> buffer(answer.At(0), answer.At(0) + answer.Length());
  std::vector<InfoIndexSub> items;
  host.infoExport(buffer.data(), static_cast<int>(buffer.size()), InfoExportCode, &items);
  IndexTrendSlot& slot = slots_[0];
  // Bit 0 of a point's flags marks a minute with items. The old marks go first, since the new list
  // replaces the former one.
  for (auto& entry : infoItems_)
    if (entry.first < static_cast<int>(slot.points.size())) slot.points[static_cast<size_t>(entry.first)].nFlags &= ~1;
  infoItems_.clear();
  for (const InfoIndexSub& item : items) {
    // Drops the seconds: 93015 becomes 930, from which the minute index is found. Items without a
    // point in the day so far are skipped.
    const int index = TimeToMinuteIndex(slot.stock.codeInfo.type, item.hhmmss / 100);
    if (index < 0 || index >= slot.count) continue;
    infoItems_[index].push_back(
        InfoMineItem{item.hhmmss, CString(item.text, static_cast<int>(strnlen(item.text, sizeof item.text)))});
    slot.points[static_cast<size_t>(index)].nFlags |= 1;
  }
  if (ownView_ && slot.count > 0 && slot.capacity > 0) ownView_->RedrawObject(this);
  return 1;
}

// Takes the items of the minute itself or, if it has none, of the earliest marked minute from 3
// before to 2 after: for 50, those from 47 to 52.
CString CCutMajorIndexTrend::InformationText(int index) const {
  const IndexTrendSlot& slot = slots_[0];
  auto holds = [&](int i) {
    // Both are asked because they can differ: a trend answer clears the flags but leaves
    // infoItems_, and a point copied over skipped minutes carries the flag without having items.
    return i >= 0 && i < slot.count && (slot.points[static_cast<size_t>(i)].nFlags & 1) && infoItems_.count(i);
  };
  int minute = index;
  if (!holds(minute)) {
    minute = -1;
    for (int i = std::max(0, index - InfoWindow); i < std::min(index + InfoWindow, slot.count); ++i)
      if (holds(i)) {
        minute = i;
        break;
      }
  }
  if (minute < 0) return CString();
  return ListInfoMineItems(infoItems_.at(minute), slot.stock.codeInfo.type, minute);
}

namespace {
bool InStrip(const RECT& plot, POINT point) {
  // The strip is the top 17 pixels of the plot; its lower edge is outside, its right edge inside.
  return point.y >= plot.top && point.y < plot.top + InfoStripHeight && point.x >= plot.left && point.x <= plot.right;
}
}  // namespace

// Claims the mouse over the strip when the cursor's minute has information. It goes by cursor_,
// whereas OnInfoClick goes by the point under the mouse.
int CCutMajorIndexTrend::RouteMouse(POINT point) const {
  const IndexTrendSlot& slot = slots_[0];
  if (!slot.price || slot.count <= 0 || !InStrip(slot.price->GetPlotArea(), point)) return 0;
  return InformationText(cursor_).IsEmpty() ? 0 : 1;
}

int CCutMajorIndexTrend::OnInfoClick(POINT point) {
  const IndexTrendSlot& slot = slots_[0];
  if (!ownView_ || !slot.price || slot.count <= 0 || !InStrip(slot.price->GetPlotArea(), point)) return 0;
  const CString text = InformationText(slot.price->HitTestIndex(point.x, point.y, false));
  if (text.IsEmpty()) return 0;
  // A host that shows the tip itself comes first; otherwise the view is sent a command with the
  // tip.
  if (GetTrendHost().showDataTip) return GetTrendHost().showDataTip("大盘信息地雷", text);
  DataTipInfo tip;
  tip.title = "大盘信息地雷";
  tip.text = text;
  return ownView_->OnObjectCommand(ViewCommand::DataTip, &tip);
}

int CCutMajorIndexTrend::OnKeyDown(UINT key, UINT repeat, UINT flags, CQVView* view) {
  CQVView* own = view ? view : ownView_;
  IndexTrendSlot& slot = slots_[0];
  switch (key) {
    case VK_PRIOR:
    case VK_NEXT: {
      // On a lead page the index is fixed, so the paging keys are left to others.
      if (IsLeadPage() || !own || !ready_) return 0;
      StockUserInfo* next = own->NextPagingStock(&slot.stock, key == VK_NEXT);
      if (!next) return 0;
      ChangeStock(next);
      // ChangeStock has emptied the series, so the new index shows nothing until this request is
      // answered.
      RequestData();
      return 1;
    }
    case VK_UP:
    case VK_DOWN: {
      // From a negative step, the state before any zooming, either key goes to 0. After that Up
      // adds 1 and Down takes 1 off within 0 to 7; a key that would leave the range is not
      // handled.
      int step = zoomStep_ < 0 ? 0 : zoomStep_ + (key == VK_UP ? 1 : -1);
      if (step < 0 || step > MaxZoomStep || step == zoomStep_) return 0;
      zoomStep_ = step;
      if (own) own->RedrawObject(this);
      return 1;
    }
    default:
      return CCutIndexGroup::OnKeyDown(key, repeat, flags, view);
  }
}

// ---- the index pane with an indicator

namespace {
// A long-short minute is laid out as a lead minute (the lead, the rising
// and the falling stocks in 16 bits each from 8, then 2 bytes zero): the
// rising stocks stand at 10 and the falling at 12.
constexpr int BuySellAt = 8, AdlAt = 8, BbiRisingAt = 10, BbiFallingAt = 12;
// A push entry's indicator fields, from the entry's start.
constexpr int EntryBuy = 0x40, EntrySell = 0x44, EntryRising = 0x4C, EntryFalling = 0x4E, EntryAdl = 0x5C;
constexpr int PowerUnit = 100;
// The line styles of the title items: "背景" (the name in its inverse),
// "分时图, 价格线", then the axis texts of the volume and the third figures.
constexpr int TitleBackgroundStyle = 4, TitlePriceLineStyle = 30, TitleVolumeAxisStyle = 25, TitlePowerAxisStyle = 27,
              TitleAdlAxisStyle = 28, TitleBbiAxisStyle = 29;
}  // namespace

// The base is built with a null stock on purpose: calls from its constructor would reach the
// base's own UpdateFigures, not the one here. The indicator figure is made next, and then the
// stock is taken through ChangeStock. An unknown kind leaves the pane without a lower figure and
// without an index.
CCutMajorIndexADLBBI::CCutMajorIndexADLBBI(StockUserInfo* stock, CQVView* view, int kind)
    : CCutMajorIndexTrend(nullptr, view), kind_(kind) {
  MakeLowerFigure();
  if (lower_) ChangeStock(stock);
}

// Each indicator goes by two kinds. The first two use line_, told apart by bbi_, and the third
// uses power_, so just one of the pointers is set. An unknown kind returns before anything is
// changed.
void CCutMajorIndexADLBBI::MakeLowerFigure() {
  const RECT empty{};
  switch (kind_) {
    case 21:
    case 30:
      line_ = new CDrawTMajorIndexADL(empty);
      requestType_ = answertype::IndexAdl;
      break;
    case 22:
    case 31:
      line_ = new CDrawTBBI(empty);
      bbi_ = true;
      requestType_ = answertype::IndexBullBear;
      break;
    case 23:
    case 32:
      power_ = new CDrawTBuySellPower(empty);
      requestType_ = answertype::IndexBuySell;
      break;
    default:
      return;
  }
  lower_ = line_ ? static_cast<CTrendFigureBase*>(line_) : power_;
  lower_->SetParentCut(this);
  lower_->SetPaneLink(this);
  lower_->SetView(ownView_);
  AddFigure(lower_);
  // These flags belong to the lowest figure, which is no longer the volume; the new one gets them
  // together with 0x20000.
  slots_[0].volume->graphicsFlags &= ~0x88080u;
  lower_->graphicsFlags |= 0xA8080;
  AddSplitter(new CDrawYSplitter(RECT{}, ownView_, this), 0x10001);
  splitters_[1]->AddTopLink(slots_[0].volume->GetObjectID());
  splitters_[1]->AddBottomLink(lower_->GetObjectID());
}

const char* CCutMajorIndexADLBBI::LowerTitle() const {
  if (power_) return "买卖力道";
  if (!line_) return "";
  return bbi_ ? "多空指标" : "ADL 指标";
}

std::vector<std::pair<CString, COLORREF>> CCutMajorIndexADLBBI::TitleItems() const {
  const IndexTrendSlot& slot = slots_[0];
  if (slot.stock.GetCode().IsEmpty()) return {};
  std::vector<std::pair<CString, COLORREF>> items{
      {slot.stock.GetName() + " ", ChartColour(TitleBackgroundStyle, RGB(0, 0, 0)) ^ 0xFFFFFF},
      {"分时 ", ChartColour(TitlePriceLineStyle, RGB(255, 255, 255))},
      {"成交量 ", ChartColour(TitleVolumeAxisStyle, RGB(192, 192, 192))}};
  const int lowerStyle = power_ ? TitlePowerAxisStyle : bbi_ ? TitleBbiAxisStyle : TitleAdlAxisStyle;
  if (lower_) items.emplace_back(LowerTitle(), ChartColour(lowerStyle, RGB(192, 192, 192)));
  return items;
}

void CCutMajorIndexADLBBI::ChangeStock(StockUserInfo* stock) {
  if (!stock || !lower_) return;
  CCutMajorIndexTrend::ChangeStock(stock);
  // After the base class, because the capacity is set there. The update it makes in between finds
  // a count of 0, so the old indicator values are not shown.
  SizeArrays();
}

// Sizes the arrays of the indicator this pane has and empties the others.
void CCutMajorIndexADLBBI::SizeArrays() {
  const IndexTrendSlot& slot = slots_[0];
  const size_t capacity = static_cast<size_t>(std::max(slot.capacity, 0));
  values_.assign(line_ ? capacity : 0, 0);
  buy_.assign(power_ ? capacity : 0, 0);
  sell_.assign(power_ ? capacity : 0, 0);
  if (!lower_) return;
  lower_->SetDataCount(slot.capacity);
  lower_->SetPriceUnit(power_ ? PowerUnit : 1, 0, false);
  UpdateFigures(slots_[0], 0);
}

// An array not yet sized is passed with a count of 0, so the figure never reads past it.
void CCutMajorIndexADLBBI::UpdateFigures(IndexTrendSlot& slot, int start) {
  CCutMajorIndexTrend::UpdateFigures(slot, start);
  if (line_) {
    void* series[1] = {values_.data()};
    line_->SetData(TrendDataRecord{values_.empty() ? 0 : slot.count, start, 0, 0, 0, 1, series}, ownView_);
  } else if (power_) {
    void* series[2] = {buy_.data(), sell_.data()};
    power_->SetData(TrendDataRecord{buy_.empty() ? 0 : slot.count, start, 0, 0, 0, 2, series}, ownView_);
  }
}

bool CCutMajorIndexADLBBI::TakeTrend(const uint8_t* data, int length) {
  if (!CCutMajorIndexTrend::TakeTrend(data, length)) return false;
  AnswerReader answer(data, length);
  const uint16_t type = answer.Type();
  // Must be the same stride as in the base class, which has already read the prices and volumes
  // from these points.
  const int size = type == answertype::IndexAdl ? 12 : LeadPointSize;
  const IndexTrendSlot& slot = slots_[0];
  for (int k = 0; k < slot.count; ++k) {
    const int64_t at = PointsAt + size * k;
    const size_t i = static_cast<size_t>(k);
    if (type == answertype::IndexAdl && line_ && !bbi_ && i < values_.size()) {
      const int32_t value = answer.I32(at + AdlAt);
      // A 0 repeats the minute before: 150, 0 and 160 become 150, 150 and 160. The first minute
      // keeps its 0.
      values_[i] = value == 0 && k > 0 ? values_[i - 1] : value;
    } else if (type == answertype::IndexBullBear && bbi_ && i < values_.size()) {
      // Here 0 is a real value, as many rising as falling, and is kept; 30 rising and 12 falling
      // give 18.
      values_[i] = answer.I16(at + BbiRisingAt) - answer.I16(at + BbiFallingAt);
    } else if (type == answertype::IndexBuySell && power_ && i < buy_.size()) {
      const int32_t buy = answer.I32(at + BuySellAt), sell = answer.I32(at + BuySellAt + 4);
      buy_[i] = buy == 0 && k > 0 ? buy_[i - 1] : buy;
      sell_[i] = sell == 0 && k > 0 ? sell_[i - 1] : sell;
    }
  }
  // The base class updated the figures before these values were read, so they are updated again.
  UpdateFigures(slots_[0], 0);
  return true;
}

// Lets the base class take price and volume first, then reads the indicator from the same entry. A
// push that comes before any trend answer is ignored.
void CCutMajorIndexADLBBI::TakePush(const uint8_t* data, int length) {
  IndexTrendSlot& slot = slots_[0];
  // Noted before the base class raises the count; the difference shows which minutes were skipped.
  const int before = slot.count;
  CCutMajorIndexTrend::TakePush(data, length);
  if (!lower_ || slot.count == 0 || before == 0) return;
  AnswerReader answer(data, length);
  const void* found = nullptr;
  if (FindRealTimeEntry(data, length, &found, &slot.stock, nullptr) < 0 || !found) return;
  const int64_t entry = static_cast<const uint8_t*>(found) - data;
  // The indicator fields reach further than the price and volume, so a shorter entry still moves
  // those two but leaves the indicator as it is.
  if (!answer.Has(entry, EntryAdl + 4)) return;
  const int minute = answer.U16(entry + IndexEntryMinute);
  if (minute >= slot.count || minute >= slot.capacity) return;
  for (int k = before; k < minute; ++k) {  // the minutes the push skipped
    const size_t i = static_cast<size_t>(k);
    // bbi_ is tested before line_, because line_ is set for that indicator too. Skipped minutes
    // get 0 for the difference and the two powers, while the ADL line goes on at its last value.
    if (bbi_ && i < values_.size()) values_[i] = 0;
    else if (power_ && i < buy_.size()) buy_[i] = sell_[i] = 0;
    else if (line_ && i < values_.size()) values_[i] = k > 0 ? values_[i - 1] : 0;
  }
  const size_t i = static_cast<size_t>(minute);
  if (bbi_ && i < values_.size()) values_[i] = answer.I16(entry + EntryRising) - answer.I16(entry + EntryFalling);
  else if (power_ && i < buy_.size()) buy_[i] = answer.I32(entry + EntryBuy), sell_[i] = answer.I32(entry + EntrySell);
  else if (line_ && i < values_.size()) values_[i] = answer.I32(entry + EntryAdl);
  UpdateFigures(slot, std::max(before - 1, 0));
}

// Stacks the three figures, by default as a half, a quarter and the rest: 200, 100 and 100 of 400.
// Without an indicator the base class's layout is used.
void CCutMajorIndexADLBBI::RecalcLayout(const RECT& rect, CQVView* view, int keep) {
  if (!lower_) return CCutMajorIndexTrend::RecalcLayout(rect, view, keep);
  IndexTrendSlot& slot = slots_[0];
  const int height = rect.bottom - rect.top;
  RECT price{}, volume{}, lower{}, former{};
  slot.price->GetObjectRect(price);
  slot.volume->GetObjectRect(volume);
  lower_->GetObjectRect(lower);
  // The volume lies between these two, so their union covers the whole former height.
  UnionRect(&former, &price, &lower);
  const int formerHeight = former.bottom - former.top;
  auto share = [&](const RECT& own, int fallback) {
    if (keep && !IsRectEmpty(&own) && formerHeight > 0)
      return static_cast<int>(static_cast<float>(own.bottom - own.top) / formerHeight * height);
    return fallback;
  };
  const int first = rect.top + share(price, height / 2);
  const int second = first + share(volume, height / 4);
  slot.price->Relayout(RECT{rect.left, rect.top, rect.right, first});
  slot.volume->Relayout(RECT{rect.left, first, rect.right, second});
  lower_->Relayout(RECT{rect.left, second, rect.right, std::max(second, static_cast<int>(rect.bottom))});
  for (CTrendFigureBase* figure :
       {static_cast<CTrendFigureBase*>(slot.price), static_cast<CTrendFigureBase*>(slot.volume), lower_})
    figure->Show(1, nullptr);
  splitters_[0]->CQVDrawObj::SetRect(RECT{rect.left, first, rect.right, first + SplitterSize}, nullptr);
  splitters_[1]->CQVDrawObj::SetRect(RECT{rect.left, second, rect.right, second + SplitterSize}, nullptr);
  const RECT plot = slot.price->GetPlotArea();
  PlaceInfoBox(0, plot.left, plot.top, plot.right, plot.bottom);
  redrawRect_ = rect;
  if (view) view->RedrawObject(this);
}

void CCutMajorIndexADLBBI::MoveCursorTo(int index) {
  // The test is repeated here because the base class's test comes after the lower figure has been
  // moved.
  if (index == cursor_) return;
  // The lower figure is not part of the slot, so the base class would not move its cursor.
  if (line_) line_->SetCursor(index, nullptr);
  if (power_) power_->SetCursor(index, nullptr);
  CCutMajorIndexTrend::MoveCursorTo(index);
}

int CCutMajorIndexADLBBI::OnKeyDown(UINT key, UINT repeat, UINT flags, CQVView* view) {
  // The pane does not page through indices, unlike its base class.
  if (key == VK_PRIOR || key == VK_NEXT) return 0;
  return CCutMajorIndexTrend::OnKeyDown(key, repeat, flags, view);
}

CString CCutMajorIndexADLBBI::GetHelpID() const {
  return activeChild_ ? activeChild_->GetHelpID() : CCutMajorIndexTrend::GetHelpID();
}

void CCutMajorIndexADLBBI::Serialize(CArchive& archive) {
  CCutMajorIndexTrend::Serialize(archive);
  if (archive.IsStoring()) {
    // The kind follows the base class's data and has to be read back in the same place.
    archive << static_cast<int32_t>(kind_);
    return;
  }
  int32_t kind = 0;
  archive >> kind;
  // A pane built with a known kind already has its figure and keeps its own kind; the stored one
  // is used when there is none.
  if (!lower_) {
    kind_ = kind;
    MakeLowerFigure();
  }
  // the stored index is shown as by a stock change
  if (lower_ && slots_[0].stock.codeInfo.code[0]) {
    // ChangeStock copies its argument into the slot's stock, so a separate copy is passed instead
    // of the slot itself.
    StockUserInfo stored;
    stored.Copy(&slots_[0].stock);
    stored.reserved = slots_[0].stock.reserved;
    ChangeStock(&stored);
  }
}

// ---- the factories

void RegisterIndexPanes() {
  // Each factory returns a newly made pane as a bare pointer for the caller to keep. The request's
  // kind matters for the pane with an indicator alone.
  RegisterPaneFactory(PaneClass::IndexADLBBI, [](const PaneRequest& request) -> CCutBase* {
    return new CCutMajorIndexADLBBI(request.stock, request.view, request.kind);
  });
  RegisterPaneFactory(PaneClass::IndexTrend, [](const PaneRequest& request) -> CCutBase* {
    return new CCutMajorIndexTrend(request.stock, request.view);
  });
  RegisterPaneFactory(PaneClass::MultiIndex, [](const PaneRequest& request) -> CCutBase* {
    return new CCutMulIndex(request.stock, request.view);
  });
  RegisterPaneFactory(PaneClass::TwoIndex, [](const PaneRequest& request) -> CCutBase* {
    return new CCutSHSZIndex(request.stock, request.view);
  });
}

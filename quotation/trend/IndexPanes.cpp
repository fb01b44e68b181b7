#include "quotation/trend/IndexPanes.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <cstdlib>

#include "platform/idtable.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/PaneFactory.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/trend/StockTrendPane.h"

namespace {
constexpr int TitleBandHeight = 30;
constexpr int SplitterSize = 5;
constexpr int DefaultCapacity = 241;
// The index trend answer (0x703).
constexpr int LotAt = 0x5C, CountAt = 0x60, PointsAt = 0x64, PointSize = 8;
// A real-time push entry, from the entry's start.
constexpr int EntryMinute = 8, EntryPrice = 0x2C, EntryVolume = 0x30;
// The chart settings' colours.
constexpr int NameColour = 6, UpColour = 9, DownColour = 10, FlatColour = 11;
// The two indices of the two-index pane, by major-index id.
constexpr int ShanghaiIndexId = 17, ShenzhenIndexId = 27;
const char* const ShanghaiCode = "1A0001";
const char* const ShenzhenCode = "2A01";
const char* const SkippedCategoryCode = "2D01";

bool HasCode(const StockUserInfo* stock, const char* code) {
  return stock && stock->GetCode().CompareNoCase(code) == 0;
}

bool IsEmptyStock(const StockUserInfo& stock) { return stock.codeInfo.code[0] == 0; }
}  // namespace

// ---- the index figure

CDrawTMajorIndexTrend::CDrawTMajorIndexTrend(const RECT& rect, uint32_t extraStyle, int titleBand)
    : CDrawTStockTrend(rect, static_cast<int>(extraStyle)) {
  titleBand_ = titleBand;
  SetHelpID("[大盘-分时走势]");
  SetName("大盘走势");
}

void CDrawTMajorIndexTrend::OnUpdate(const TrendDataRecord& record, CQVView* view) {
  TrendDataRecord own = record;
  own.arrayCount = std::min(record.arrayCount, 1);  // the minute points only
  SetTrendData(own, view);
}

// ---- what both panes share

CCutIndexGroup::CCutIndexGroup(CQVView* view, int count, bool withVolume)
    : CCutBase(RECT{}), slots_(static_cast<size_t>(count)), withVolume_(withVolume) {
  SetView(view);
  AddStyle(1);
}

void CCutIndexGroup::AddSplitter(CQVDrawObj* bar, uint32_t id) {
  bar->SetObjectID(id, bar->GetObjectType());
  AddBar(bar);
  splitters_.push_back(bar);
}

IndexTrendSlot* CCutIndexGroup::SlotOfFigure(const CQVBase* figure) {
  for (IndexTrendSlot& slot : slots_)
    if (slot.price == figure || (slot.volume && slot.volume == figure)) return &slot;
  return nullptr;
}

void CCutIndexGroup::SetUpFigures() {
  if (!ready_) return;
  for (IndexTrendSlot& slot : slots_) {
    if (IsEmptyStock(slot.stock)) continue;
    const CodeInfo& code = slot.stock.codeInfo;
    const KindRecord* kind = GetKindInfo(code.type);
    if (!kind) break;  // the set-up stops at the first index of an unknown kind
    slot.price->SetStock(&slot.stock);
    slot.price->SetPriceUnit(GetPriceUnit(&code), GetPriceDecimals(&code), false);
    slot.basePrice = slot.stock.prevClose;
    const int capacity = kind->totalMinutes > 0 ? kind->totalMinutes + 1 : DefaultCapacity;
    slot.price->SetDataCount(capacity);
    if (slot.volume) slot.volume->SetDataCount(capacity);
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
  RecalcLayout(rect, view, 0);
  return 1;
}

std::vector<std::vector<uint8_t>> CCutIndexGroup::MakeRequests(uint8_t serial) const {
  std::vector<std::vector<uint8_t>> packets;
  for (const IndexTrendSlot& slot : slots_) {
    if (IsEmptyStock(slot.stock)) continue;
    std::vector<uint8_t> code(sizeof(CodeInfo));
    memcpy(code.data(), &slot.stock.codeInfo, sizeof(CodeInfo));
    packets.push_back(
        MakeAskPacket(TrendRequest::IndexTrend, serial, slot.price->GetRequestKey(), slot.stock.codeInfo, code));
  }
  return packets;
}

void CCutIndexGroup::RequestData() {
  if (!ownView_ || !ready_) return;
  const int serial = AdvanceRequestSerial(1);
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
  for (IndexTrendSlot& slot : slots_)
    if (!IsEmptyStock(slot.stock)) stocks.push_back(&slot.stock);
  if (GetTrendHost().postRequests) GetTrendHost().postRequests(serial, requests, lengths, stocks, 1);
  else PostRequestPackets(serial, requests, lengths, stocks, 1);
  for (uint8_t* left : requests) delete[] left;
}

void CCutIndexGroup::OnAnswerData(const void* notification, CQVView* view) {
  const auto* note = static_cast<const quotepackets::CommNotifyData*>(notification);
  if (!note || note->kind != quotepackets::NotifyReceive || note->status != quotepackets::StatusComplete) return;
  // every figure is told of an answer the pane took
  if (TakeAnswer(platform::Resolve(note->data), note->done, view)) CCutBase::OnAnswerData(notification, view);
}

int CCutIndexGroup::TakeAnswer(const void* data, int length, CQVView* view) {
  AnswerReader answer(data, length);
  if (answer.Length() < AnswerHeadSize || !IsCurrentAnswer(data)) return 0;
  if (view && !ownView_) ownView_ = view;
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (answer.Type() == TrendRequest::IndexTrend && !TakeTrend(bytes, length)) return 0;
  if (answer.Type() == TrendRequest::RealTimePush) TakePush(bytes, length);
  if (ownView_) ownView_->RedrawObject(this);
  return 1;
}

void CCutIndexGroup::TakePush(const uint8_t* data, int length) {
  AnswerReader answer(data, length);
  for (IndexTrendSlot& slot : slots_) {
    if (IsEmptyStock(slot.stock) || slot.points.empty()) continue;
    const void* found = nullptr;
    if (FindRealTimeEntry(data, length, &found, &slot.stock, nullptr) < 0 || !found) continue;
    const int64_t entry = static_cast<const uint8_t*>(found) - data;
    if (!answer.Has(entry, EntryVolume + 4)) continue;
    const int minute = answer.U16(entry + EntryMinute);
    if (minute >= slot.capacity) continue;
    const int price = answer.I32(entry + EntryPrice);
    const uint32_t cumulative = answer.U32(entry + EntryVolume);
    const int before = slot.count;
    if (minute < slot.count) {
      slot.points[minute].lPrice = price;
      if (withVolume_) {
        slot.volumes[minute] += static_cast<int32_t>(cumulative - slot.lastTotal);
        slot.lastTotal = cumulative;
      }
    } else {
      for (int k = std::max(slot.count, 1); k < minute; ++k) {
        slot.points[k] = slot.points[k - 1];
        if (withVolume_) slot.volumes[k] = 0;
      }
      slot.points[minute].lPrice = price;
      if (withVolume_) {
        slot.volumes[minute] = static_cast<int32_t>(cumulative - slot.lastTotal);
        slot.lastTotal = cumulative;
      }
      slot.count = minute + 1;
    }
    UpdateFigures(slot, std::max(before - 1, 0));
  }
}

bool CCutIndexGroup::TakeTrend(const uint8_t* data, int length) {
  AnswerReader answer(data, length);
  IndexTrendSlot* slot = nullptr;
  const CodeInfo code = answer.Code();
  for (IndexTrendSlot& candidate : slots_)
    if (candidate.price && candidate.price->IsOwnerOf(data) && IsSameCode(&candidate.stock.codeInfo, &code))
      slot = &candidate;
  if (!slot || slot->points.empty()) return false;
  const int n = std::min(answer.Fitting(PointsAt, answer.I16(CountAt), PointSize), slot->capacity);
  slot->count = n;
  if (withVolume_ && slot->volume) {
    const int lot = GetLotSize(&slot->stock.codeInfo, answer.I16(LotAt));
    slot->volume->SetPriceUnit(std::max(lot, 1), 0, false);
    slot->lastTotal = 0;
  }
  for (int k = 0; k < n; ++k) {
    const int price = answer.I32(PointsAt + PointSize * k);
    const uint32_t cumulative = answer.U32(PointsAt + PointSize * k + 4);
    TrendPriceRecord& point = slot->points[k];
    point.nFlags = 0;
    int volume = 0;
    if (withVolume_) {
      if (cumulative != 0) {
        volume = static_cast<int32_t>(cumulative - slot->lastTotal);
        slot->lastTotal = cumulative;
      }
      slot->volumes[k] = volume;
    }
    const bool priced = withVolume_ ? (volume != 0 || price != 0) : price > 0;
    if (priced) point.lPrice = price;
    else if (k > 0) point = slot->points[k - 1];
    else point.lPrice = slot->stock.prevClose;
  }
  UpdateFigures(*slot, 0);
  return true;
}

int CCutIndexGroup::DrawTitleLine(CDC* dc, CTrendFigureBase* figure) {
  IndexTrendSlot* slot = SlotOfFigure(figure);
  if (!dc || !slot || slot->price != figure) return 0;
  const RECT band = figure->GetTitleBand();
  int x = band.left + 2;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  auto item = [&](const CString& text, COLORREF colour) {
    const COLORREF old = dc->SetTextColor(colour);
    dc->TextOut(x, band.top, text);
    dc->SetTextColor(old);
    x += dc->GetTextExtent(text).cx;
  };
  item(slot->stock.GetName() + " ", ChartColour(NameColour, RGB(255, 255, 0)));
  if (!slot->points.empty() && slot->count >= 1) {
    const int base = slot->basePrice;
    const int last = slot->points[slot->count - 1].lPrice;
    const COLORREF colour = last < base    ? ChartColour(DownColour, RGB(0, 255, 255))
                            : last == base ? ChartColour(FlatColour, RGB(255, 255, 255))
                                           : ChartColour(UpColour, RGB(255, 0, 0));
    CString value, change;
    value.Format("%.2f ", last / 1000.0);
    change.Format("%.2f", std::abs(last - base) / 1000.0);
    item(value, colour);
    item(change, colour);
  }
  dc->SetBkMode(oldMode);
  return x;
}

void CCutIndexGroup::Draw(CDC* dc, const RECT& clip) {
  if (!dc) return;
  for (CQVDrawObj* figure : GetFigures())
    if (figure->IsVisible()) figure->Draw(dc, clip);
}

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
  const int shownFirst = first->firstShown, n = slots_[0].count, quarter = first->shownCount / 4;
  int cursor = cursor_;
  switch (key) {
    case VK_ESCAPE:
      MoveCursorTo(-1);
      return 0;
    case VK_END:
      cursor = ctrl ? n - 1 : std::min(first->GetDrawEnd(n) - 1, n - 1);
      break;
    case VK_HOME:
      cursor = ctrl ? 0 : shownFirst;
      break;
    case VK_LEFT:
      cursor = ctrl ? cursor - quarter : cursor - 1;
      if (cursor < 0) {
        if (shownFirst == 0) return 0;
        cursor = 0;
      }
      break;
    case VK_RIGHT:
      cursor = std::min(ctrl ? cursor + quarter : cursor + 1, n - 1);
      break;
    default:
      return 0;
  }
  MoveCursorTo(cursor);
  if (first->firstShown != shownFirst && (view || ownView_)) (view ? view : ownView_)->RedrawObject(this);
  return 1;
}

void CCutIndexGroup::Serialize(CArchive& archive) {
  CCutBase::Serialize(archive);
  for (IndexTrendSlot& slot : slots_) slot.stock.Serialize(archive);
}

// ---- the category index pane

CCutMulIndex::CCutMulIndex(StockUserInfo* stock, CQVView* view) : CCutIndexGroup(view, IndexCount, false) {
  SetHelpID("[大盘-分类指数走势]");
  const RECT empty{};
  for (int i = 0; i < IndexCount; ++i) {
    auto* figure = new CDrawTMajorIndexTrend(empty, i < 3 ? 0 : 0x80000, TitleBandHeight);
    figure->graphicsFlags &= ~0x40040u;
    figure->graphicsFlags |= 0x20000;
    figure->SetParentCut(this);
    figure->SetPaneLink(this);
    figure->SetView(view);
    AddFigure(figure);
    slots_[static_cast<size_t>(i)].price = figure;
  }
  activeChild_ = slots_[0].price;
  AddSplitter(new CDrawYSplitter(empty, view, this), 0x10000);
  AddSplitter(new CDrawXSplitter(empty, view, this), 0x11000);
  AddSplitter(new CDrawXSplitter(empty, view, this), 0x11001);
  auto id = [this](int i) { return slots_[static_cast<size_t>(i)].price->GetObjectID(); };
  for (int i = 0; i < 3; ++i) {
    splitters_[0]->AddTopLink(id(i));
    splitters_[0]->AddBottomLink(id(i + 3));
  }
  for (int column = 0; column < 2; ++column)
    for (int row : {0, 3}) {
      splitters_[1 + column]->AddLeftLink(id(row + column));
      splitters_[1 + column]->AddRightLink(id(row + column + 1));
    }
  ChooseIndices(stock);
  if (ready_) CQVDrawObj::SetStock(&slots_[0].stock);
  SetUpFigures();
}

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
    ready_ = true;
  }
}

void CCutMulIndex::ChangeStock(StockUserInfo*) { SetUpFigures(); }

void CCutMulIndex::Serialize(CArchive& archive) {
  CCutIndexGroup::Serialize(archive);
  if (archive.IsStoring()) return;
  ready_ = true;
  SetUpFigures();
}

void CCutMulIndex::RecalcLayout(const RECT& rect, CQVView* view, int keep) {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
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
    for (CTrendFigureBase* figure :
         {static_cast<CTrendFigureBase*>(slot.price), static_cast<CTrendFigureBase*>(slot.volume)}) {
      figure->SetParentCut(this);
      figure->SetPaneLink(this);
      figure->SetView(view);
      AddFigure(figure);
    }
  }
  activeChild_ = slots_[0].price;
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

// ---- the factories

void RegisterIndexPanes() {
  RegisterPaneFactory(PaneClass::MultiIndex, [](const PaneRequest& request) -> CCutBase* {
    return new CCutMulIndex(request.stock, request.view);
  });
  RegisterPaneFactory(PaneClass::TwoIndex, [](const PaneRequest& request) -> CCutBase* {
    return new CCutSHSZIndex(request.stock, request.view);
  });
}

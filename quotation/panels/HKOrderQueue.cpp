#include "quotation/panels/HKOrderQueue.h"

#include <string.h>

#include <algorithm>

#include "quotation/chart/ChartHelpers.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/datalink/QuoteSession.h"
#include "quotation/foundation/stocks/StockManager.h"

IMPLEMENT_DYNCREATE(CDrawRHKTableOrder, CDrawRTable)

using tabletext::Read;

namespace {
constexpr uint32_t kOrderStyle = 0x4001000;
constexpr COLORREF kBandColour = 0x9C949C;
constexpr int kBidRow = 2, kBidCaptionRow = 3, kRatioRow = 10, kAskRow = 11;

// "K" or "M" and the divided value of a count above 999.
void Scale(double value, double& shown, const char*& unit) {
  if (value > 999999) {
    shown = value / 1000000;
    unit = "M";
  } else {
    shown = value / 1000;
    unit = "K";
  }
}

COLORREF Colour(int item, COLORREF fallback) { return TableColourOf(TableColourItem(item), fallback); }

GridLineInfo OrderRow(uint16_t flags, int16_t alignment, bool separator = false) {
  GridLineInfo row = MakeLine("", flags, alignment);
  row.labelColour = TableColourItem(TableColour::FixedText);
  if (separator) {
    row = WithSeparator(row);
    row.rowSeparator = TableColourItem(TableColour::HorizontalLine);
  }
  return row;
}
}  // namespace

CString HKLevelText(uint32_t volume, uint32_t orders) {
  CString text;
  if (volume < 1 || orders < 1) return text;
  CString count;
  if (orders < 1000) {
    count.Format("(%03u)", orders);
  } else {
    double shown = 0;
    const char* unit = "";
    Scale(orders, shown, unit);
    count.Format("(%02d%s)", static_cast<int>(shown), unit);
  }
  if (volume < 1000) {
    text.Format(" %u%s %s", volume, "", static_cast<const char*>(count));
  } else {
    double shown = 0;
    const char* unit = "";
    Scale(volume, shown, unit);
    text.Format(" %.2f%s %s", shown, unit, static_cast<const char*>(count));
  }
  return text;
}

CString HKLevelVolumeText(uint32_t volume) {
  CString text;
  if (volume < 1000) text.Format(" %u", volume);
  else if (volume < 1000000) text.Format(" %.2fK", volume / 1000.0);
  else text.Format(" %.2fM", volume / 1000000.0);
  return text;
}

CString HKLevelCountText(uint32_t orders) {
  CString text;
  if (orders < 1000) text.Format("%u ", orders);
  else if (orders < 1000000) text.Format("%.2fK ", orders / 1000.0);
  else text.Format("%.2fM ", orders / 1000000.0);
  return text;
}

CDrawRHKTableOrder::CDrawRHKTableOrder() : CDrawRHKTableOrder(RECT{}) {}

CDrawRHKTableOrder::CDrawRHKTableOrder(const RECT& rect) : CDrawRTable(rect) {
  AddStyle(kOrderStyle);
  SetHelpID("[港股-买卖盘报价]");
}

int CDrawRHKTableOrder::InitLayout(CQVView* view) {
  CGridLineArray columns, rows;
  GridLineInfo column = MakeLine("", LineFlag::SignedValue, LineAlign::Right);
  column.labelColour = TableColourItem(TableColour::FixedText);
  columns.Add(column);
  using LineAlign::Centre;
  using LineAlign::Right;
  // the left group (bids), then the right group (asks)
  rows.Add(OrderRow(0x4A00, Right));
  rows.Add(OrderRow(0xCA00, Centre));
  rows.Add(OrderRow(0x4A00, Centre));
  rows.Add(OrderRow(0xCA00, Centre));
  rows.Add(OrderRow(0x4A00, Right, true));
  for (int i = 5; i <= 10; ++i) rows.Add(OrderRow(0x4A00, Right));
  rows.Add(OrderRow(0xCA00, Centre));
  rows.Add(OrderRow(0x4A00, Centre));
  rows.Add(OrderRow(0xCA00, Centre));
  rows.Add(OrderRow(0x4A00, Right));
  rows.Add(OrderRow(0x4A00, Right, true));
  for (int i = 16; i <= 21; ++i) rows.Add(OrderRow(0x4A00, Right));
  const TableDefinition definition = TwoGroupFormDefinition(columns, rows, 11, view);
  const int result = DefineTable(definition);
  filledRows_ = 22;
  return result;
}

void* CDrawRHKTableOrder::MakeAskData(void* stockOut, int, int, int16_t* length, int, int, int) {
  if (length) *length = 0;
  if (stockOut && GetStock()) *static_cast<StockUserInfo**>(stockOut) = GetStock();
  return nullptr;
}

void CDrawRHKTableOrder::SetStocks(const StockUserInfo* records, int count, CQVView* view) {
  CDrawRTable::SetStocks(records, count, view);
  if (!records) return;
  memset(record_, 0, sizeof record_);
  if (!view) view = GetView();
  if (!view) return;
  TableDC dc(view, font_);
  SetCellText(0, 1, "买入价", dc.get());
  SetCellText(0, 3, "股数(盘数)", dc.get());
  SetCellText(0, 10, "卖出价", dc.get());
  SetCellText(0, 12, "股数(盘数)", dc.get());
}

void CDrawRHKTableOrder::FillQuote(const uint8_t* record, const uint8_t*, CDC* dc, int32_t reference) {
  // a delayed quote keeps the table as it was
  if (commlink::DelayedQuoteInterval() != 0 || !record) return;
  memcpy(record_, record, sizeof record_);
  StockUserInfo* stock = GetStock();
  if (!stock || !FrameOf(nullptr)) return;
  if (reference < 1) reference = stock->prevClose;
  const CodeInfo& code = stock->codeInfo;
  const int unit = GetPriceUnit(&code), decimals = GetPriceDecimals(&code);
  auto price = [&](int at) { return tabletext::Long(Read<int32_t>(record, at), reference, unit, decimals); };
  SetCellText(0, 1, "买入价", dc);
  const CString bid = price(HKRecord::BestBid);
  SetCellText(0, kBidRow, bid, dc);
  bidText_ = bid + " ";
  SetCellText(0, 3, "股数(盘数)", dc);
  SetCellText(0, 10, "卖出价", dc);
  const CString ask = price(HKRecord::BestAsk);
  SetCellText(0, kAskRow, ask, dc);
  askText_ = ask + " ";
  SetCellText(0, 12, "股数(盘数)", dc);
  for (int k = 0; k < 5; ++k) {
    SetCellText(0, 4 + k,
                HKLevelText(Read<uint32_t>(record, HKRecord::BidVolumes + 4 * k),
                            Read<uint16_t>(record, HKRecord::BidOrders + 2 * k)),
                dc);
    SetCellText(0, 13 + k,
                HKLevelText(Read<uint32_t>(record, HKRecord::AskVolumes + 4 * k),
                            Read<uint16_t>(record, HKRecord::AskOrders + 2 * k)),
                dc);
  }
}

void CDrawRHKTableOrder::OnAnswerData(const void* notification, CQVView* view) {
  if (view && !GetView()) SetView(view);
  TableDC dc(view, font_);
  const bool redraw = TakeHKAnswer(
      *this, notification, [&](const uint8_t* record, const uint8_t* extra) { FillQuote(record, extra, dc.get(), 0); },
      nullptr);
  if (redraw) RedrawAll(view);
}

double CDrawRHKTableOrder::BidShare() const {
  double bids = 0, all = 0;
  for (int k = 0; k < 5; ++k) {
    bids += Read<uint32_t>(record_, HKRecord::BidVolumes + 4 * k);
    all +=
        Read<uint32_t>(record_, HKRecord::BidVolumes + 4 * k) + Read<uint32_t>(record_, HKRecord::AskVolumes + 4 * k);
  }
  return all == 0 ? 0.5 : bids / all;
}

void CDrawRHKTableOrder::Draw(CDC* dc, const RECT& clip) {
  if (!dc) return;
  CFont* oldFont = font_ && font_->font ? dc->SelectObject(font_->font) : nullptr;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColour = dc->GetTextColor();
  DrawFrame(dc, clip);
  auto restore = [&] {
    dc->SetTextColor(oldColour);
    dc->SetBkMode(oldMode);
    if (oldFont) dc->SelectObject(oldFont);
  };
  RECT bidCell{}, meet{};
  if (kBidRow >= filledRows_ || !IsRowShown(kBidRow) || !GetCellRect(0, kBidRow, bidCell) ||
      !::IntersectRect(&meet, &bidCell, &clip) || clip.bottom < bidCell.bottom) {
    restore();
    return;
  }
  const COLORREF lineColour = Colour(TableColour::HorizontalLine, RGB(128, 0, 0));
  const COLORREF buyColour = Colour(TableColour::Up, RGB(255, 0, 0));
  const COLORREF sellColour = Colour(TableColour::Down, RGB(0, 255, 0));
  {
    CPen pen(PS_SOLID, 1, lineColour);
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(bidCell.right, bidCell.top - 1);
    dc->LineTo(bidCell.right, clip.bottom);
    dc->SelectObject(old);
  }
  const double share = BidShare();
  RECT captionCell{};
  if (IsRowShown(kBidCaptionRow) && GetCellRect(0, kBidCaptionRow, captionCell)) {
    RECT band{bidCell.left, bidCell.top - 1, rect_.right + 1, captionCell.bottom - 5};
    dc->FillSolidRect(&band, kBandColour);
    if (StockUserInfo* stock = GetStock()) {
      // the code and the name in the rows above the prices
      RECT area{rect_.left, rect_.top, rect_.right, bidCell.top - 1};
      const CString code = stock->GetCode();
      FontProperty* codeFont = TableFontItem(TableFont::TitleCode);
      if (codeFont && codeFont->font) dc->SelectObject(codeFont->font);
      const CSize extent = dc->GetTextExtent(code);
      RECT codeBox{area.left, area.top, area.left + extent.cx + 1, area.bottom};
      dc->SetTextColor(Colour(TableColour::NameText, RGB(255, 255, 0)));
      dc->DrawText(code, -1, &codeBox, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
      FontProperty* nameFont = TableFontItem(TableFont::NameTitle);
      if (nameFont && nameFont->font) dc->SelectObject(nameFont->font);
      RECT nameBox{codeBox.right, area.top, area.right, area.bottom};
      dc->DrawText(CString(stock->name, static_cast<int>(strnlen(stock->name, sizeof stock->name))), -1, &nameBox,
                   DT_CENTER | DT_SINGLELINE | DT_VCENTER);
      if (font_ && font_->font) dc->SelectObject(font_->font);
    }
    auto priceBox = [&](RECT box, const char* word, COLORREF wordColour, const CString& text) {
      if (box.right <= box.left || box.bottom <= box.top) return;
      dc->FillSolidRect(&box, Colour(TableColour::Background, RGB(0, 0, 0)));
      dc->SetTextColor(wordColour);
      dc->DrawText(word, -1, &box, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
      CString shown = text;
      COLORREF colour = Colour(TableColour::Level, RGB(255, 255, 255));
      if (!shown.IsEmpty() && (shown[0] == '+' || shown[0] == '-')) {
        colour = shown[0] == '+' ? Colour(TableColour::Up, RGB(255, 0, 0)) : Colour(TableColour::Down, RGB(0, 255, 0));
        shown = shown.Mid(1);
      }
      dc->SetTextColor(colour);
      dc->DrawText(shown, -1, &box, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
    };
    const RECT bidBox{rect_.left + 2, bidCell.top + 1, bidCell.right, captionCell.bottom - 7};
    priceBox(bidBox, "买", buyColour, bidText_);
    RECT askBox{bidBox.right + 2, bidBox.top, rect_.right - 2, bidBox.bottom};
    RECT askWord = askBox;
    ++askWord.left;
    priceBox(askBox, "", sellColour, askText_);
    dc->SetTextColor(sellColour);
    dc->DrawText("卖", -1, &askWord, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  }
  // the level lines: a heading pair, the five bids; again for the asks
  struct Pair {
    CString volume, count;
  };
  std::vector<Pair> pairs;
  for (int side = 0; side < 2; ++side) {
    pairs.push_back({" 股 数", "盘 数 "});
    const int volumes = side == 0 ? HKRecord::BidVolumes : HKRecord::AskVolumes;
    const int orders = side == 0 ? HKRecord::BidOrders : HKRecord::AskOrders;
    for (int k = 0; k < 5; ++k)
      pairs.push_back({HKLevelVolumeText(Read<uint32_t>(record_, volumes + 4 * k)),
                       HKLevelCountText(Read<uint16_t>(record_, orders + 2 * k))});
  }
  dc->SetTextColor(Colour(TableColour::FixedText, RGB(192, 192, 192)));
  const int rowsOfPairs[12] = {4, 5, 6, 7, 8, 9, 15, 16, 17, 18, 19, 20};
  for (int i = 0; i < 12; ++i) {
    const int row = rowsOfPairs[i];
    RECT cell{};
    if (row >= filledRows_ || !IsRowShown(row) || !GetCellRect(0, row, cell)) break;
    dc->DrawText(pairs[static_cast<size_t>(i)].volume, -1, &cell, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    dc->DrawText(pairs[static_cast<size_t>(i)].count, -1, &cell, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
  }
  RECT ratio{};
  if (IsRowShown(kRatioRow) && GetCellRect(0, kRatioRow, ratio)) {
    const int split = rect_.left + static_cast<int>((rect_.right - rect_.left) * share);
    RECT buy{rect_.left, ratio.top, split - 1, ratio.bottom};
    RECT sell{std::max(buy.right, rect_.left), ratio.top, rect_.right + 6, ratio.bottom};
    if (buy.right > buy.left) dc->FillSolidRect(&buy, buyColour);
    dc->FillSolidRect(&sell, sellColour);
  }
  restore();
}

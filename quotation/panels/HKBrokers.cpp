#include "quotation/panels/HKBrokers.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "formulary/engine/LineRecords.h"
#include "quotation/chart/ChartHelpers.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/stocks/HongKongData.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/shell/FrameServices.h"
#include "quotation/trend/StockTrendPane.h"
#include "quotation/trend/TrendRecords.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

IMPLEMENT_DYNCREATE(CDrawRHKTableBase, CDrawRTable)
IMPLEMENT_DYNCREATE(CDrawRHKTableBorker, CDrawRHKTableBase)
IMPLEMENT_DYNCREATE(CDrawRHKTableLine, CDrawRHKTableBase)

namespace {
constexpr uint32_t kPagedStyle = 0x4001000;
constexpr WORD kBrokerQueueRequest = answertype::PushBroker;
constexpr int kQueueHead = 20, kQueueItem = 8, kQueueMaximum = 80;
// The colours of the header band (no settings items of their own).
const COLORREF kBrokerHeader = 0xFFCECE;
const COLORREF kHeader = RGB(0, 0, 128), kCaption = RGB(255, 255, 0);
const COLORREF kArrowOn = RGB(255, 255, 255), kArrowOff = RGB(128, 128, 128);
int g_brokerRows = 10;

char GroupMark(int group) {
  switch (group % 3) {
    case 1:
      return '`';
    case 2:
      return '^';
    default:
      return '~';
  }
}

CString Fixed(const char* text, size_t size) { return CString(text, static_cast<int>(strnlen(text, size))); }

void DottedColumns(CDC* dc, const RECT& object, int columns, int top, int bottom) {
  if (columns < 2 || bottom <= top) return;
  ColorProperty* line = TableColourItem(TableColour::HorizontalLine);
  CPen pen(PS_DOT, 1, TableColourOf(line, RGB(128, 0, 0)));
  CPen* old = dc->SelectObject(&pen);
  const int pitch = (object.right - object.left - 1) / columns;
  for (int k = 1; k < columns; ++k) {
    dc->MoveTo(object.left + k * pitch, top);
    dc->LineTo(object.left + k * pitch, bottom);
  }
  dc->SelectObject(old);
}

TableDefinition PagedDefinition(int columns, int rows, int font, const CGridLineArray& columnLines,
                                const CGridLineArray& rowLines, CQVView* view) {
  TableDefinition definition;
  definition.columns = columns;
  definition.rowsPerGroup = rows;
  definition.groups = 1;
  definition.font = TableFontItem(font);
  definition.topBottomColour = TableColourItem(TableColour::HorizontalLine);
  definition.leftRightColour = TableColourItem(TableColour::VerticalLine);
  definition.columnLines = &columnLines;
  definition.rowLines = &rowLines;
  definition.view = view;
  return definition;
}

// The main window, or null without one.
CWnd* MainWindow() {
  CWnd* main = AfxGetMainWnd();
  return main && main->GetSafeHwnd() ? main : nullptr;
}
}  // namespace

int HKBrokerRows() { return g_brokerRows; }

bool IsHKLevelLabel(const CString& text) {
  if (text.GetLength() <= 3 || text == GetEmptyValueText()) return true;
  return text[text.GetLength() - 1] == 's' && (text.Find('+') >= 0 || text.Find('-') >= 0);
}

// ---- the paged base

CDrawRHKTableBase::CDrawRHKTableBase() : CDrawRHKTableBase(RECT{}) {}

CDrawRHKTableBase::CDrawRHKTableBase(const RECT& rect) : CDrawRTable(rect) {}

void CDrawRHKTableBase::SetItem(int a, int b, const char* text) {
  if (columns_ <= 0 || a < 0 || b < 0) return;
  const int64_t index =
      static_cast<int64_t>(b) * columns_ + a % columns_ + static_cast<int64_t>(a / columns_) * perPage_;
  if (index >= 0 && index < static_cast<int64_t>(items_.size())) items_[static_cast<size_t>(index)] = text;
}

void CDrawRHKTableBase::ShowPage(int page) {
  if (page == -1) {
    if (pages_ < page_) page_ = 0;
    page = page_;
  }
  CDC* none = nullptr;
  for (int i = 0; i < perPage_; ++i) {
    const size_t item = static_cast<size_t>(page) * perPage_ + i;
    const int cell = columns_ + i;
    if (static_cast<size_t>(cell) >= cells_.size()) break;
    cells_[static_cast<size_t>(cell)] = item < items_.size() ? items_[item] : CString();
  }
  (void)none;
  RedrawAll(GetView());
}

void CDrawRHKTableBase::NextPage() {
  if (page_ < pages_ - 1) ShowPage(++page_);
}

void CDrawRHKTableBase::PreviousPage() {
  if (page_ > 0) ShowPage(--page_);
}

void CDrawRHKTableBase::ClearItems() {
  items_.clear();
  pages_ = 0;
}

void CDrawRHKTableBase::AddItemCount(int count) {
  if (perPage_ <= 0 || count < 0) return;
  pages_ += (count + perPage_ - 1) / perPage_;
  items_.resize(static_cast<size_t>(perPage_) * std::max(pages_, 1));
}

void CDrawRHKTableBase::ResetCells(int rows) {
  cells_.clear();
  AddRows(rows);
}

int CDrawRHKTableBase::PressedCell(int x, int y, CQVView* view) {
  const int index = HitTestValue(x, y, view, nullptr);
  if (index < 0) return -1;
  if (index == 0) {
    PreviousPage();
    return 0;
  }
  if (index == columns_ - 1) {
    NextPage();
    return 0;
  }
  return index + 1;
}

int CDrawRHKTableBase::OnLButtonDown(UINT, int x, int y, CQVView* view) {
  const int cell = PressedCell(x, y, view);
  return cell < 0 ? -1 : cell == 0 ? 0 : cell - 1;
}

void CDrawRHKTableBase::DrawHeaderBand(CDC* dc, const RECT& clip) {
  RECT cell{}, meet{};
  if (firstRow_ >= filledRows_ || !IsRowShown(firstRow_) || !GetCellRect(0, firstRow_, cell) ||
      !::IntersectRect(&meet, &cell, &clip) || clip.bottom < cell.bottom)
    return;
  CFont* oldFont = font_ && font_->font ? dc->SelectObject(font_->font) : nullptr;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  RECT band{rect_.left, cell.top - 1, rect_.right + 4, cell.bottom - 1};
  dc->FillSolidRect(&band, headerColour_ ? *headerColour_ : kHeader);
  ColorProperty* line = TableColourItem(TableColour::HorizontalLine);
  CPen pen(PS_SOLID, 1, TableColourOf(line, RGB(128, 0, 0)));
  CPen* oldPen = dc->SelectObject(&pen);
  dc->MoveTo(band.left, band.bottom);
  dc->LineTo(band.right, band.bottom);
  dc->SelectObject(oldPen);
  const int q = (band.right - band.left - 1) / 4;
  RECT previous{band.left, band.top, band.left + q, band.bottom};
  RECT next{rect_.right - q, band.top, rect_.right, band.bottom};
  dc->SetTextColor(page_ >= 1 ? kArrowOn : kArrowOff);
  dc->DrawText("<<<", -1, &previous, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
  dc->SetTextColor(page_ < pages_ - 1 ? kArrowOn : kArrowOff);
  dc->DrawText(">>>", -1, &next, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
  RECT title{rect_.left, std::max<LONG>(band.top + 1, 1), rect_.right, band.bottom};
  dc->SetTextColor(captionColour_ ? *captionColour_ : kCaption);
  dc->DrawText(caption_, -1, &title, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
  dc->SetBkMode(oldMode);
  if (oldFont) dc->SelectObject(oldFont);
}

void CDrawRHKTableBase::Draw(CDC* dc, const RECT& clip) {
  if (!dc) return;
  CDrawRTable::Draw(dc, clip);
  DrawHeaderBand(dc, clip);
}

// ---- the broker queue

CDrawRHKTableBorker::CDrawRHKTableBorker() : CDrawRHKTableBorker(RECT{}, 1) {}

CDrawRHKTableBorker::CDrawRHKTableBorker(const RECT& rect, int side) : CDrawRHKTableBase(rect), side_(side) {
  AddStyle(kPagedStyle);
  headerColour_ = &kBrokerHeader;
  SetHelpID("[港股-经纪龙虎榜]");
  g_brokerRows = GetPublicData()->IsPageStyle(0x84) ? 10 : 7;
}

int CDrawRHKTableBorker::InitLayout(CQVView* view, int nameStyle) {
  nameStyle_ = nameStyle;
  const int columns = nameStyle == 0 ? 4 : 2;
  CGridLineArray columnLines, rowLines;
  for (int c = 0; c < columns; ++c) columnLines.Add(MakeLine("000000", LineFlag::PlainValue, LineAlign::Left));
  rowLines.Add(MakeLine("", 0, LineAlign::Right));
  const int rows = g_brokerRows;
  perPage_ = rows * columns;
  const int result = DefineTable(PagedDefinition(columns, rows + 1, TableFont::Floating, columnLines, rowLines, view));
  filledRows_ = rows + 1;
  return result;
}

void CDrawRHKTableBorker::SetStocks(const StockUserInfo* records, int count, CQVView* view) {
  CDrawRTable::SetStocks(records, count, view);
  ResetCells(g_brokerRows + 1);
  ClearItems();
}

void* CDrawRHKTableBorker::MakeAskData(void* stockOut, int serial, int b, int16_t* length, int c, int d, int e) {
  void* request = CDrawRTable::MakeAskData(stockOut, serial, b, length, c, d, e);
  if (request) memcpy(request, &kBrokerQueueRequest, 2);
  return request;
}

void CDrawRHKTableBorker::OnAnswerData(const void* notification, CQVView* view) {
  const uint8_t* data = nullptr;
  int length = 0;
  StockUserInfo* stock = GetStock();
  if (!NotifiedAnswer(notification, data, length) || !stock || !TakesAnswer(*this, data, GetAskSerial()) ||
      !IsAnswerForStock(data, stock))
    return;
  if (view && !GetView()) SetView(view);
  AnswerReader answer(data, length);
  if (answer.Type() != kBrokerQueueRequest || !answer.Has(16, 4) || answer.I32(16) < 1) return;
  // the entries follow each other, each its head and its n items
  int64_t at = kQueueHead;
  int64_t found = -1;
  for (int32_t i = 0; i < answer.I32(16) && answer.Has(at, kQueueHead); ++i) {
    const int32_t n = answer.I32(at + 16);
    if (memcmp(answer.At(at), &stock->codeInfo, sizeof(CodeInfo)) == 0) {
      found = at;
      break;
    }
    if (n < 0 || !answer.Has(at, kQueueHead + static_cast<int64_t>(kQueueItem) * n)) break;
    at += kQueueHead + static_cast<int64_t>(kQueueItem) * n;
  }
  if (found < 0) return;
  queue_.clear();
  const int32_t n = answer.I32(found + 16);
  const int64_t size = kQueueHead + static_cast<int64_t>(kQueueItem) * n;
  if (n >= 1 && n <= kQueueMaximum && answer.Has(found, size)) queue_.assign(answer.At(found), answer.At(found) + size);
  BuildPages();
}

void CDrawRHKTableBorker::BuildPages() {
  const int rows = g_brokerRows;
  if (queue_.size() < static_cast<size_t>(kQueueHead) || tabletext::Read<int32_t>(queue_.data(), 16) < 1) {
    ResetCells(rows + 1);
    return;
  }
  int32_t count = std::min(tabletext::Read<int32_t>(queue_.data(), 16), kQueueMaximum);
  memcpy(queue_.data() + 16, &count, 4);
  count = std::min<int32_t>(count, static_cast<int32_t>((queue_.size() - kQueueHead) / kQueueItem));
  ResetCells(rows + 1);
  ClearItems();
  auto item = [&](int i) { return queue_.data() + kQueueHead + kQueueItem * i; };
  int own = 0, changes = 0;
  int16_t level = 0;
  for (int i = 0; i < count; ++i) {
    if (tabletext::Read<uint16_t>(item(i), 4) != side_) continue;
    ++own;
    const int16_t itemLevel = tabletext::Read<int16_t>(item(i), 6);
    if (itemLevel != level) ++changes, level = itemLevel;
  }
  AddItemCount(own + changes);
  int k = 0, group = 0;
  level = 0;
  auto place = [&](const CString& text) {
    SetItem(k / rows, k % rows, text);
    ++k;
  };
  for (int i = 0; i < count; ++i) {
    const uint8_t* it = item(i);
    if (tabletext::Read<uint16_t>(it, 4) != side_) continue;
    const int16_t itemLevel = tabletext::Read<int16_t>(it, 6);
    if (itemLevel != level) {
      ++group;
      level = itemLevel;
      CString label;
      label.Format("%c %s%ds", GroupMark(group), side_ == 1 ? " -" : " +", std::abs(static_cast<int>(level)));
      place(label);
    }
    CString seat = Fixed(reinterpret_cast<const char*>(it), 4);
    seat.Trim();
    if (seat.IsEmpty()) continue;
    const QVHKBroker* broker = nameStyle_ != 0 ? FindHKBroker(seat) : nullptr;
    CString text;
    if (broker)
      text.Format("%c %s", GroupMark(group),
                  static_cast<const char*>(nameStyle_ == 1 ? Fixed(broker->nameC, sizeof broker->nameC)
                                                           : Fixed(broker->nameE, sizeof broker->nameE)));
    else text.Format("%c %s", GroupMark(group), static_cast<const char*>(seat));
    place(text);
  }
  ShowPage(-1);
}

void CDrawRHKTableBorker::CopyQueueFrom(const CDrawRHKTableBorker* other) {
  if (!other || other->queue_.empty()) return;
  if (other == this) {
    BuildPages();
    return;
  }
  StockUserInfo* stock = GetStock();
  if (!stock || other->queue_.size() < sizeof(CodeInfo) ||
      memcmp(other->queue_.data(), &stock->codeInfo, sizeof(CodeInfo)) != 0)
    return;
  queue_ = other->queue_;
  BuildPages();
}

int CDrawRHKTableBorker::OnLButtonDown(UINT, int x, int y, CQVView* view) {
  const int cell = PressedCell(x, y, view);
  if (cell < 0) return 0;
  if (cell == 0) return 1;
  const CString text = cells_[static_cast<size_t>(cell - 1)];
  if (IsHKLevelLabel(text)) return 0;
  const QVHKBroker* broker = FindHKBroker(text.Mid(2));
  CString tip;
  tip.Format("经纪名：%s\r\nName:%s\r\n代码：",
             static_cast<const char*>(broker ? Fixed(broker->nameC, sizeof broker->nameC) : CString("无")),
             static_cast<const char*>(broker ? Fixed(broker->nameE, sizeof broker->nameE) : CString("无")));
  if (broker)
    for (const auto& seat : broker->seats) tip += Fixed(seat.data(), 4) + " ";
  if (GetTrendHost().showDataTip) GetTrendHost().showDataTip("经纪信息", tip);
  return 0;
}

int CDrawRHKTableBorker::OnLButtonUp(UINT, int, int, CQVView*) {
  if (GetTrendHost().showDataTip) GetTrendHost().showDataTip("", "");
  return 1;
}

int CDrawRHKTableBorker::OnLButtonDblClk(UINT, int x, int y, CQVView* view) {
  const int index = HitTestValue(x, y, view, nullptr);
  if (index < 0) return 0;
  if (nameStyle_ != 0 && index == columns_ - 1) return 1;
  const CString text = cells_[static_cast<size_t>(index)];
  if (IsHKLevelLabel(text)) return 0;
  const CString rest = text.Mid(2);
  CWnd* main = MainWindow();
  if (!FindHKBroker(rest) || !main) return 0;
  // the main window reads the seat after the post: it lives for the run
  static char seat[4];
  memset(seat, 0, sizeof seat);
  memcpy(seat, static_cast<const char*>(rest), std::min<size_t>(4, static_cast<size_t>(rest.GetLength())));
  main->PostMessage(RegisteredMessage(MessageId::CompileDragData), qshell::DragAction::Broker,
                    reinterpret_cast<LPARAM>(seat));
  return 1;
}

void CDrawRHKTableBorker::Draw(CDC* dc, const RECT& clip) {
  if (!dc) return;
  caption_ = side_ == 1 ? "买入经纪" : "卖出经纪";
  CDrawRHKTableBase::Draw(dc, clip);
  RECT first{};
  if (GetCellRect(0, firstRow_, first)) DottedColumns(dc, rect_, columns_, first.bottom, clip.bottom);
}

// ---- the related instruments

CDrawRHKTableLine::CDrawRHKTableLine() : CDrawRHKTableLine(RECT{}) {}

CDrawRHKTableLine::CDrawRHKTableLine(const RECT& rect) : CDrawRHKTableBase(rect) {
  AddStyle(kPagedStyle);
  SetHelpID("[港股-相关股票页]");
  caption_ = "相关证券";
}

int CDrawRHKTableLine::InitLayout(CQVView* view, int itemRows) {
  CGridLineArray columnLines, rowLines;
  for (int c = 0; c < 4; ++c) columnLines.Add(MakeLine("000000", 0x0B00, LineAlign::Left));
  rowLines.Add(MakeLine("", 0, LineAlign::Right));
  perPage_ = itemRows * 4;
  const int result = DefineTable(PagedDefinition(4, itemRows + 3, TableFont::Fixed, columnLines, rowLines, view));
  filledRows_ = itemRows + 3;
  return result;
}

void CDrawRHKTableLine::SetStocks(const StockUserInfo* records, int count, CQVView* view) {
  CDrawRTable::SetStocks(records, count, view);
  if (StockUserInfo* stock = records ? GetStock() : nullptr) BuildRelated(ReadHKStaticRecord(&stock->codeInfo));
}

void CDrawRHKTableLine::BuildRelated(const unsigned char* record) {
  const int rows = filledRows_ - 3;
  if (rows < 1) return;
  ResetCells(filledRows_ - 2);
  ClearItems();
  text_ = record ? Fixed(reinterpret_cast<const char*>(record) + 80, 40) : CString();
  if (!record) {
    AddItemCount(filledRows_ - 2);
    return;
  }
  const int groups[3] = {tabletext::Read<uint16_t>(record, 144), tabletext::Read<uint16_t>(record, 146),
                         tabletext::Read<uint16_t>(record, 148)};
  AddItemCount(groups[0] + groups[1] + groups[2] + 3);
  const char* headers[3] = {"股票", "认购证", "认沽证"};
  int k = 0, entry = 0;
  for (int g = 0; g < 3; ++g) {
    if (groups[g] < 1) continue;
    CString header;
    header.Format("%c %s", GroupMark(g), headers[g]);
    SetItem(k / rows, k % rows, header);
    ++k;
    for (int i = 0; i < groups[g]; ++i, ++entry) {
      CodeInfo code;
      memcpy(&code, record + 152 + 8 * entry, sizeof code);
      CString text;
      text.Format("%c %s", GroupMark(g), static_cast<const char*>(code.GetCode()));
      SetItem(k / rows, k % rows, text);
      ++k;
    }
  }
  ShowPage(0);
}

int CDrawRHKTableLine::OnLButtonDown(UINT, int x, int y, CQVView* view) {
  const int cell = PressedCell(x, y, view);
  if (cell <= 0) return 0;
  const CString text = cells_[static_cast<size_t>(cell - 1)];
  if (text.Find("股票") >= 0 || text.Find("认沽证") >= 0 || text.Find("认购证") >= 0 || text.GetLength() <= 3) return 0;
  StockUserInfo* stock = FindStock(text.Mid(2), 0, 0x11, 0);
  CWnd* main = MainWindow();
  if (!stock || !main) return 0;
  static CompileDragData record;
  record.Reset();
  qshell::SetDragRecordCode(record, stock->codeInfo);
  main->PostMessage(RegisteredMessage(MessageId::CompileDragData), qshell::DragAction::ShowCode,
                    reinterpret_cast<LPARAM>(&record));
  return 0;
}

void CDrawRHKTableLine::Draw(CDC* dc, const RECT& clip) {
  if (!dc) return;
  CDrawRHKTableBase::Draw(dc, clip);
  const int textRow = rowsPerGroup_ - 2;
  RECT first{}, text{};
  if (!IsRowShown(firstRow_) || !IsRowShown(textRow) || !GetCellRect(0, firstRow_, first) ||
      !GetCellRect(0, textRow, text))
    return;
  ColorProperty* line = TableColourItem(TableColour::HorizontalLine);
  CPen pen(PS_SOLID, 1, TableColourOf(line, RGB(128, 0, 0)));
  CPen* old = dc->SelectObject(&pen);
  dc->MoveTo(rect_.left, text.top);
  dc->LineTo(rect_.right, text.top);
  dc->SelectObject(old);
  DottedColumns(dc, rect_, columns_, first.bottom, text.top);
  CFont* oldFont = font_ && font_->font ? dc->SelectObject(font_->font) : nullptr;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(TableColourOf(TableColourItem(TableColour::FixedText), RGB(192, 192, 192)));
  RECT area{rect_.left, text.top + 2, rect_.right, rect_.bottom};
  dc->DrawText(text_, -1, &area, DT_LEFT | DT_WORDBREAK);
  dc->SetBkMode(oldMode);
  if (oldFont) dc->SelectObject(oldFont);
}

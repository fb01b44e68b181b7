/*
 * Paints a one-row title and keeps the status letters shown in it. DefineTitle builds the grid,
 * SetStocks fills it and clears the letters, and OnAnswerData later copies fresh letters out of
 * real-time entries and asks for a redraw. Draw places the letters and records their rectangle in
 * statusBox_, which OnLButtonDown tests, so a click can hit them only after a paint. In history
 * mode live answers and clicks are ignored, and only a day's trend answer still leads to a redraw.
 */
#include "quotation/panels/StockTitle.h"

#include <string.h>

#include <algorithm>

#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/controls/dialogs/DataTip.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/trend/TrendRecords.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

namespace {
constexpr COLORREF TitleBlue = RGB(0, 0, 255);
constexpr int TitleIconWidth = 16;
constexpr DWORD TitleTipStyle = 0x1010000;
// Indexed by a letter's position, 0 to 3, so this order has to match the order of the four bytes
// in statusLetters_.
const char* const TitleSections[4] = {"第一位", "第二位", "第三位", "第四位"};
// The icons from the right edge leftwards: the move dialog, then the three display modes.
const int TitleIconValues[4] = {27, 59, 58, 57};
}  // namespace

IMPLEMENT_DYNCREATE(CDrawRStockTitle, CDrawRTable)

CDrawRStockTitle::CDrawRStockTitle() { AddStyle(TableStyle::LabelColumn | TableStyle::RowsFromDefinitions); }

// Sets the same two styles as the default constructor, which runtime class creation uses, so both
// ways of making the title give the same table.
CDrawRStockTitle::CDrawRStockTitle(const RECT& rect) : CDrawRTable(rect) {
  AddStyle(TableStyle::LabelColumn | TableStyle::RowsFromDefinitions);
}

int CDrawRStockTitle::DefineTitle(CQVView* view) {
  CGridLineArray columns, rows;
  GridLineInfo column = MakeLine("股票名称", LineFlag::FlexibleLabel, LineAlign::Right);
  column.labelColour = TableColourItem(TableColour::NameText);
  columns.Add(column);
  GridLineInfo row = MakeLine("股票代码", LineFlag::SignedValue, LineAlign::Left);
  row.labelColour = TableColourItem(TableColour::NameText);
  row.valueColour = TableColourItem(TableColour::CodeText);
  rows.Add(row);
  TableDefinition definition;
  definition.styleBits = 0xFFFF;
  definition.font = TableFontItem(TableFont::NameTitle);
  definition.topBottomColour = TableColourItem(TableColour::HorizontalLine);
  definition.leftRightColour = TableColourItem(TableColour::VerticalLine);
  // The definition only points at the two local arrays, so it must not be used after this method
  // returns.
  definition.columnLines = &columns;
  definition.rowLines = &rows;
  definition.view = view;
  DefineTable(definition);
  // Draw paints nothing while filledRows_ is 0, so the single row counts as filled from the start.
  filledRows_ = 1;
  if (view) {
    const RECT drawing = view->GetChartRect();
    // Half of the view's chart width: a chart from 0 to 200 gives a label of 100. Without a view
    // the former width stays.
    labelWidth_ = (drawing.right - drawing.left) / 2;
  }
  return 1;
}

void CDrawRStockTitle::SetStocks(const StockUserInfo* records, int count, CQVView* view) {
  CDrawRTable::SetStocks(records, count, view);
  StockUserInfo* stock = GetStock();
  rowLines_.GetAt(0)->SetText(stock ? static_cast<const char*>(FixedText(stock->codeInfo.code, 6)) : "");
  SetCellText(0, 0, stock ? static_cast<const char*>(FixedText(stock->name, 16)) : "", nullptr);
  filledRows_ = 1;
  // The letters and their box belong to the previous instrument; left in place, they would be
  // drawn and clickable under the new name until its first real-time entry.
  statusLetters_ = 0;
  statusBox_ = RECT{};
  RedrawAll(view);
}

void CDrawRStockTitle::Draw(CDC* dc, const RECT& clip) {
  StockUserInfo* stock = GetStock();
  if (!dc || filledRows_ <= 0 || !stock) return;
  FontProperty* codeFont = TableFontItem(TableFont::TitleCode);
  CFont* oldFont = codeFont && codeFont->font ? dc->SelectObject(codeFont->font) : nullptr;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColour = dc->GetTextColor();
  const GridLineInfo* row = rowLines_.GetAt(0);
  dc->SetTextColor(TableColourOf(row->valueColour, RGB(255, 255, 0)));
  RECT area{clip.left, rect_.top, clip.right, rect_.bottom};
  // The area is the overlap of clip and title across, with a margin of 4 pixels on either side;
  // its height is always the full title.
  area.left = std::max<LONG>(area.left, rect_.left) + 4;
  area.right = std::min<LONG>(area.right, rect_.right) - 4;
  CBrush back(TableColourOf(TableColourItem(TableColour::Background), RGB(0, 0, 0)));
  dc->FillRect(&area, &back);
  const UINT format = (row->alignment == LineAlign::Right    ? DT_RIGHT
                       : row->alignment == LineAlign::Centre ? DT_CENTER
                                                             : DT_LEFT) |
                      DT_SINGLELINE | DT_VCENTER;
  const CString contract = CPublicData::GetContractName(&stock->codeInfo);
  RECT first = area;
  // Measured while the code font is still selected, because the name after it uses another font.
  // With area.left at 104 and a text 40 wide, the first box ends at 145 and the name starts at
  // 149.
  first.right = std::min<LONG>(area.right, area.left + dc->GetTextExtent(contract).cx + 1);
  dc->DrawText(contract, -1, &first, format);
  if (font_ && font_->font) dc->SelectObject(font_->font);
  const CString name = FixedText(stock->name, 16);
  RECT second{first.right + 4, area.top, area.right, area.bottom};
  dc->SetTextColor(TableColourOf(columnLines_.GetAt(0)->labelColour, RGB(255, 255, 0)));
  dc->DrawText(name, -1, &second, format);
  if (statusLetters_ && GetMarketClass(stock->codeInfo.type) == MarketClass::Stocks) {
    char letters[4];
    // Copying the bytes keeps the letters in memory order, whatever the byte order of the integer.
    memcpy(letters, &statusLetters_, 4);
    bool any = false;
    for (char& letter : letters) {
      if (letter == '.' || letter == 0) letter = ' ';
      if (letter != ' ') any = true;
    }
    if (!any) {
      // Four dots, zeros or blanks show nothing, so the box is emptied too and clicks there fall
      // through to the other checks.
      statusBox_ = RECT{};
    } else {
      CString text;
      text.Format(" %c%c%c%c", letters[0], letters[1], letters[2], letters[3]);
      RECT box = second;
      // The letters get the room right of the name and are centred in it. The name is measured in
      // the font it was just drawn with.
      box.left += dc->GetTextExtent(name).cx;
      dc->SetTextColor(TitleBlue);
      dc->DrawText(text, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      ::InflateRect(&box, -2, -2);
      // The click box is this room less 2 pixels on each side, not the tighter width of the
      // underline worked out next.
      statusBox_ = box;
      // Shortens the line to about the width of the text. With a box 100 wide and a text of 40, o
      // is 68: the left moves in by 34 and the right by 17, leaving a line of 49.
      const int o = (box.right - box.left) - dc->GetTextExtent(text).cx + 8;
      box.left += o / 2;
      box.right -= o / 4;
      // Putting the top on the bottom leaves a rectangle without height, which shows as a line.
      box.top = box.bottom;
      dc->Draw3dRect(&box, TitleBlue, TitleBlue);
    }
  }
  dc->SetTextColor(oldColour);
  dc->SetBkMode(oldMode);
  if (oldFont) dc->SelectObject(oldFont);
}

CString CDrawRStockTitle::StatusExplanation() const {
  CString text;
  char letters[4];
  memcpy(letters, &statusLetters_, 4);
  const CString file = GetSystemPath(4) + "sjsxxn.ini";
  for (int i = 0; i < 4; ++i) {
    // A blank position is skipped but still counts, since i chooses the section: "A..N" looks up A
    // in the first section and N in the fourth.
    if (letters[i] == '.' || letters[i] == 0 || letters[i] == ' ') continue;
    const char key[2] = {letters[i], 0};
    char value[512] = {};
    ::GetPrivateProfileString(TitleSections[i], key, "", value, sizeof value, file);
    CString line;
    // A key that is not in the file yields the empty default, so its letter still gets a line,
    // only without text.
    line.Format("[%c] %s\r\n", letters[i], value);
    text += line;
  }
  return text;
}

// Returns 1 when the click was used and 0 when it was not. The letters are tested before the
// icons, so on the cost-distribution page they win where both overlap.
int CDrawRStockTitle::OnLButtonDown(UINT code, int x, int y, CQVView* view) {
  if (InHistoryMode()) return 0;
  const POINT point{x, y};
  if (statusLetters_ && ::PtInRect(&statusBox_, point)) {
    POINT at = point;
    if (view && view->GetSafeHwnd()) ::ClientToScreen(view->GetSafeHwnd(), &at);
    PopupDataTip(at.x, at.y, "信息提示", StatusExplanation(), TitleTipStyle, view, FALSE);
    return 1;
  }
  if (code == CostDistributionPage && ::PtInRect(&rect_, point)) {
    // Counts icons from the right edge. With the edge at 200, x = 190 gives 10 / 16 = 0 and the
    // value 27, while x = 184 gives 16 / 16 = 1 and the value 59; from 64 pixels on, the click is
    // left unused.
    const int icon = (rect_.right - x) / TitleIconWidth;
    if (icon < 0 || icon > 3) return 0;
    CQVBaseMainFrame* frame = FrameOf(view);
    // The pointer argument carries the number itself, not an address.
    if (frame) frame->OnFrameCommand(CostDistributionCommand, reinterpret_cast<void*>(intptr_t(TitleIconValues[icon])));
    return 1;
  }
  return 0;
}

void CDrawRStockTitle::OnAnswerData(const void* notification, CQVView* view) {
  const uint8_t* data = nullptr;
  int length = 0;
  StockUserInfo* stock = GetStock();
  if (!NotifiedAnswer(notification, data, length) || !stock || !TakesAnswer(*this, data, askSerial_)) return;
  AnswerReader answer(data, length);
  // Type 0 is the push. It is handled before the IsAnswerForStock test, and the instrument is
  // looked up among the push's entries instead.
  if (IsAnswerType(data, 0)) {
    if (InHistoryMode()) return;
    const void* entry = nullptr;
    if (FindRealTimeEntry(data, length, &entry, stock, nullptr) < 0 || !entry) return;
    // The letters are the four bytes at offset 28 of the entry; they are kept even when the title
    // is hidden, and only the redraw depends on visibility.
    memcpy(&statusLetters_, static_cast<const uint8_t*>(entry) + 28, 4);
    if (IsVisible()) RedrawAll(view);
    return;
  }
  if (!IsAnswerForStock(data, stock)) return;
  switch (answer.Type()) {
    case answertype::RealTime: {
      if (InHistoryMode()) return;
      const void* entry = nullptr;
      if (FindRealTimeEntry(data, length, &entry, stock, nullptr) < 0 || !entry) return;
      memcpy(&statusLetters_, static_cast<const uint8_t*>(entry) + 28, 4);
      break;
    }
    case answertype::Trend:
    case answertype::TickTrend:
      // the summary of today's trend answers holds no status letters: those
      // of the real-time answers and pushes stay
      if (InHistoryMode()) return;
      break;
    case answertype::DayTrend:
    case answertype::RateDayTrend:
      // A day's trend matters only in history mode, and only if the trend pane is not showing
      // another day than the one at offset 16 of the answer.
      if (!InHistoryMode() || TrendPaneShowsOtherDay(view, answer.I32(16))) return;
      break;
    default:
      return;
  }
  RedrawAll(view);
}

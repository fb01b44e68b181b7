#pragma once
// CDrawRTable, the drawing object on which the text tables of the
// right-hand quote panels are built (title, quote forms, ticks, index form,
// basic information): a grid of text cells laid out in one or two column
// groups, with an optional header row and label column, drawn with the
// colour marks the cell texts carry in front of their values ('+' rise,
// '-' fall, '^', '`' and '~' three further colours, anything else level),
// scrolled by the arrow keys and the wheel, answering hover and double
// click on value cells (the price pick, command 3344 to the frame), and
// building the real-time request (0x0201) of its instrument. Derived tables
// define rows and columns, fill the cells from answers and may draw
// themselves.
//
// Also the values the quote tables share program-wide (the latest intraday
// average a page publishes, the earlier day's close of a history page, the
// delayed-quote value) and the small readers of the answers they take.
// Main thread only.
#include <afxwin.h>
#include <stdint.h>

#include <string.h>

#include <memory>
#include <vector>

#include "quotation/chart/DrawObject.h"
#include "quotation/foundation/stocks/CodeInfo.h"

class ColorProperty;
class FontProperty;
class CQVView;
class CQVBaseMainFrame;

// Flags of a line (column or row) definition; the low byte is the
// percentage of a proportional line.
namespace LineFlag {
constexpr uint16_t Flexible = 0x0100;
constexpr uint16_t Value = 0x0200;
constexpr uint16_t Proportional = 0x0400;
constexpr uint16_t EqualShare = 0x0800;
constexpr uint16_t GlyphAfter = 0x1000;
constexpr uint16_t GlyphBefore = 0x2000;
constexpr uint16_t Signed = 0x8000;
// The usual combinations.
constexpr uint16_t PlainValue = 0x0A00;
constexpr uint16_t GlyphValue = 0x2A00;
constexpr uint16_t SignedValue = 0x8A00;
constexpr uint16_t FlexibleValue = 0x0300;
constexpr uint16_t FlexibleLabel = 0x0900;
}  // namespace LineFlag

// Style bits of a table (in the drawing object's style word).
namespace TableStyle {
constexpr uint32_t Bars = 0x10;
constexpr uint32_t GroupBar = 0x20;
constexpr uint32_t Fill = 0x40;
constexpr uint32_t BorderLeft = 0x100, BorderRight = 0x200, BorderTop = 0x400, BorderBottom = 0x800;
constexpr uint32_t Borders = 0xF00;
constexpr uint32_t RowsFromDefinitions = 0x1000;
constexpr uint32_t Header = 0x4000;
constexpr uint32_t LabelColumn = 0x8000;
constexpr uint32_t HistoryDay = 0x800000;
}  // namespace TableStyle

// Text alignment of a line.
namespace LineAlign {
constexpr int16_t Left = 0, Centre = 1, Right = 2;
}

// Chart colour items the tables use.
namespace TableColour {
constexpr int Background = 4, FixedText = 5, NameText = 6, CodeText = 7, TitleText = 8;
constexpr int Up = 9, Down = 10, Level = 11, TotalVolume = 12, CurrentVolume = 13, Amount = 14, DateTime = 15;
constexpr int HorizontalLine = 17, VerticalLine = 18, VolumeRatio = 35, CursorLine = 55;
// What the marks '^', '`' and '~' select.
constexpr int CaretMark = 12, GraveMark = 13, TildeMark = 14;
}  // namespace TableColour

// Chart font items the tables use.
namespace TableFont {
constexpr int Fixed = 2003, NameTitle = 2004, Axis = 2010, TitleCode = 2020, SmallPanel = 2023, Floating = 2026;
}

// The colour item of an id (null when the settings have none).
ColorProperty* TableColourItem(int id);
// Its colour, or `fallback` without the item.
COLORREF TableColourOf(const ColorProperty* item, COLORREF fallback);
FontProperty* TableFontItem(int id);

// One line of a table: a column or a row.
struct GridLineInfo {
  GridLineInfo();
  uint16_t flags;
  int32_t size;
  int32_t minimum;
  char text[64];
  uint32_t penStyle;
  int32_t penWidth;
  int32_t penHeight;
  ColorProperty* rowSeparator;
  ColorProperty* columnSeparator;
  ColorProperty* labelColour;  // null keeps the current colour
  ColorProperty* valueColour;  // when set, every value under the line takes it
  int16_t alignment;

  void SetText(const char* value);
  int Percentage() const { return (flags & 0xFF) > 100 ? 0 : (flags & 0xFF); }
};

// The usual line makers: flags as given, right-aligned, label colour the
// fixed text's, no value colour.
GridLineInfo MakeLine(const char* text, uint16_t flags, int16_t alignment = LineAlign::Right);
// A row followed by a separator line (pen style 6, 横线 and 竖线).
GridLineInfo WithSeparator(GridLineInfo line);

// The line definitions of a table; reading outside the array gives the
// first element (a shared default when the array is empty).
class CGridLineArray {
 public:
  int GetSize() const { return static_cast<int>(lines_.size()); }
  GridLineInfo* GetAt(int index) const;
  void Add(const GridLineInfo& line) { lines_.push_back(std::make_unique<GridLineInfo>(line)); }
  void RemoveAll() { lines_.clear(); }

 private:
  std::vector<std::unique_ptr<GridLineInfo>> lines_;
};

// What DefineTable sets a table up from.
struct TableDefinition {
  uint16_t styleBits = 0xFFFF;  // 0xFFFF adds none
  int columns = 1;
  int rowsPerGroup = 1;
  int groups = 1;
  FontProperty* font = nullptr;
  int penStyle = 6;
  int horizontalInset = 1;
  int verticalInset = 1;
  ColorProperty* topBottomColour = nullptr;
  ColorProperty* leftRightColour = nullptr;
  const CGridLineArray* columnLines = nullptr;
  const CGridLineArray* rowLines = nullptr;
  CQVView* view = nullptr;
};

// The definition of the forms of one value column in two groups of rows
// side by side (the quote forms, the futures totals, the order queue): no
// style bits, the fixed font and the table colours' grid lines.
TableDefinition TwoGroupFormDefinition(const CGridLineArray& columns, const CGridLineArray& rows, int rowsPerGroup,
                                       CQVView* view);

// The record a double click on a value sends to the frame (command 3344).
#pragma pack(push, 1)
struct TablePickRecord {
  uint8_t kind;
  uint8_t stock[56];  // the table's instrument, as the 56-byte record
  float price;
  int32_t reserved;
};
#pragma pack(pop)
static_assert(sizeof(TablePickRecord) == 65, "the pick record is 65 bytes");
constexpr UINT PricePickCommand = 3344;

// The 56-byte form of an instrument record, and back.
void StockToBytes(const StockUserInfo& stock, uint8_t* out);

class CDrawRTable : public CQVDrawObj {
  DECLARE_DYNCREATE(CDrawRTable)
 public:
  CDrawRTable();
  explicit CDrawRTable(const RECT& rect);
  ~CDrawRTable() override;

  // ---- definition and layout
  virtual int DefineTable(const TableDefinition& definition);
  int SetRect(const RECT& rect, CQVView* view) override;
  // The rectangle with its bottom at top + rows per group × the font's
  // character height (20 pixels without a view).
  virtual RECT GetFitRect(const RECT& rect);
  // The height the rows take: those of the row definitions (the tallest
  // group; an equal-share row at its least height, however much room an
  // earlier rectangle gave it), or the rows shown of a one-row definition;
  // with the header and the borders. A pane that stacks a form over other
  // content gives it this much and the content the rest.
  int NaturalHeight() const;
  // A table of several row definitions whose rows, each at its least
  // height, are taller than its rectangle shows only the rows of each group
  // that fit whole (the same positions in every group) and is no taller
  // than the rectangle; off by default (every row, however tall).
  void SetDropRowsThatDoNotFit(bool drop) { dropUnfit_ = drop; }
  // The rows per group shown: rowsPerGroup_ unless some are dropped.
  int GetFitRows() const { return fitRows_ >= 0 ? fitRows_ : rowsPerGroup_; }
  // The serial of the table's own newest request (-1 before one).
  int GetAskSerial() const { return askSerial_; }
  // Whether a quote form takes an answer: those TakesAnswer takes, and,
  // once the form holds a real-time record, a trend answer of the table's
  // instrument asked for since the table took that instrument (the page's
  // request on F5), though the page has asked again since (its refresh
  // pass). Trend answers asked before, for an
  // earlier instrument or an earlier showing of this one, stay refused, and
  // so do others' answers of other kinds that are no longer current.
  bool TakesFormAnswer(const uint8_t* data);

  // ---- cells
  // 1 when the cell is visible, 0 when not, -1 for an invalid cell.
  int SetCellText(int column, int row, const char* text, CDC* dc);
  void GetCellText(int column, int row, CString& out) const;
  void GetCellText(int index, CString& out) const;
  CString CellText(int column, int row) const {
    CString text;
    GetCellText(column, row, text);
    return text;
  }
  int GetCellRect(int column, int row, RECT& out) const;
  int GetCellRectByIndex(int index, RECT& out) const;
  void AddRows(int rows);
  void SetScrollPos(CQVView* view, int column, int row);
  // A cell rectangle turned into the rectangle of its text.
  void GetTextRect(RECT& rect, int index, CDC* dc);
  int CellCount() const { return static_cast<int>(cells_.size()); }
  bool IsValidCell(int column, int row) const;
  bool IsRowShown(int row) const;

  // ---- instruments
  virtual void SetStocks(const StockUserInfo* records, int count, CQVView* view);
  virtual int IsMyCode(const CodeInfo* code);
  StockUserInfo* GetStock() override { return stocks_.empty() ? nullptr : &stocks_[0]; }
  void SetStock(const StockUserInfo* stock) override { SetStocks(stock, stock ? 1 : 0, GetView()); }
  int GetStockCount() const { return static_cast<int>(stocks_.size()); }
  static constexpr int ExtraBlockSize = 24;
  // The instrument's newest real-time record (of a real-time answer or
  // push) the table took, and the 24-byte summary block before it when
  // given, kept until the table gets another instrument.
  void KeepRealTimeRecord(const uint8_t* record, int size, const uint8_t* extra = nullptr);
  // The record of `size` bytes a trend answer (0x0301, 0x0305) brings the
  // table: the quote at `at` starts with the previous close, then the high,
  // the low, the last price and the day's volume (a foreign-exchange
  // instrument's bid and ask in place of the volume), nothing after. Those
  // go where the real-time record keeps them, over the kept record (zero
  // where none was kept), whose open, amount, book and lot size only the
  // real-time answers bring. False when the answer is too short.
  bool TrendAnswerRecord(const uint8_t* answer, int length, int at, uint8_t* out, int size) const;
  // The 24-byte summary block a trend answer brings the table: the block at
  // `at` holds only the day's outer and inner volume (at 8 and 12; nothing
  // for the Hong Kong and foreign-exchange classes, whose blocks have no
  // volume sides), which go over the kept block (zero where none was kept),
  // whose last deal's time and volume, trades and the rest only the
  // real-time answers and pushes bring. False when the answer is too short.
  bool TrendAnswerExtra(const uint8_t* answer, int length, int at, uint8_t* out) const;

  // ---- data: the real-time request of the instrument (28 bytes, new[])
  void* MakeAskData(void* stockOut, int serial, int b, int16_t* length, int c, int d, int e) override;

  // ---- input
  int OnKeyDown(UINT key, UINT repeat, UINT flags, CQVView* view) override { return OnKey(key, repeat, flags, view); }
  virtual int OnKey(UINT key, UINT repeat, UINT flags, CQVView* view);
  // Sends a notch's worth of arrow keys to OnKey when the point is inside.
  virtual int OnWheel(UINT flags, short delta, int x, int y, CQVView* view);
  int OnMouseWheel(UINT flags, short delta, int x, int y) override { return OnWheel(flags, delta, x, y, GetView()); }
  int OnMouseMove(UINT flags, int x, int y, CQVView* view) override;
  virtual int OnContextClick(UINT flags, int x, int y, CQVView* view);
  int OnLButtonDblClk(UINT flags, int x, int y, CQVView* view) override;
  virtual int HitTestValue(int x, int y, CQVView* view, CString* text);
  virtual HCURSOR GetCursor();

  // ---- drawing
  void Draw(CDC* dc, const RECT& clip) override;

  // ---- what the tables read of each other and the tests look at
  int GetColumns() const { return columns_; }
  int GetRowsPerGroup() const { return rowsPerGroup_; }
  int GetGroups() const { return groups_; }
  int GetFilledRows() const { return filledRows_; }
  void SetFilledRows(int rows) { filledRows_ = rows; }
  int GetFirstVisibleRow() const { return firstRow_; }
  int GetHoverCell() const { return hoverCell_; }
  int GetLabelWidth() const { return labelWidth_; }
  int GetHeaderHeight() const { return headerHeight_; }
  const CGridLineArray& ColumnLines() const { return columnLines_; }
  const CGridLineArray& RowLines() const { return rowLines_; }
  FontProperty* GetTableFont() const { return font_; }
  bool InHistoryMode() const { return IsStyle(TableStyle::HistoryDay) != 0; }
  // The frame of the view (of the table's own one when null).
  CQVBaseMainFrame* FrameOf(CQVView* view);

 protected:
  // The line that decides how a cell is drawn: its row definition with the
  // label-column style, else its column definition.
  GridLineInfo* LineOf(int index) const;
  // Inner area of one group (the cells' room) from an outer rectangle.
  RECT InnerArea(const RECT& outer) const;
  // The height of the row definition at position `position` of `group`.
  int RowHeightAt(int group, int position) const;
  void RedrawAll(CQVView* view);
  // The arrows move the first row shown: up and down by a row, left and
  // right by a block when the table has two. 1 when the key moved it.
  int ScrollRowsByKey(UINT key, CQVView* view);
  // The fill, borders, column titles, row labels and separators of Draw,
  // without the cells (the font and colours as the caller set them).
  void DrawFrame(CDC* dc, const RECT& clip);

  std::vector<CString> cells_;
  int columns_ = 0;
  int rowsPerGroup_ = 0;
  int filledRows_ = 0;
  int groups_ = 1;
  int headerHeight_ = 0;
  int labelWidth_ = 0;
  int anchorColumn_ = 0, anchorRow_ = 0;
  int firstColumn_ = 0, firstRow_ = 0;
  CGridLineArray columnLines_;
  CGridLineArray rowLines_;
  FontProperty* font_ = nullptr;
  int penStyle_ = 0;
  int horizontalInset_ = 0;
  int verticalInset_ = 0;
  ColorProperty* topBottomColour_ = nullptr;
  ColorProperty* leftRightColour_ = nullptr;
  int hoverCell_ = -1;
  bool dropUnfit_ = false;
  int fitRows_ = -1;  // -1: every row of a group
  std::vector<StockUserInfo> stocks_;
  std::vector<uint8_t> realTimeRecord_;
  std::vector<uint8_t> realTimeExtra_;
  // The serial of the table's own newest request (-1 before one).
  int askSerial_ = -1;
  // The program's request serial when the table took its instrument (-1
  // before one): the first serial of the requests of its instrument.
  int instrumentSerial_ = -1;
};

// A device context of the view with a font selected, for measuring and
// writing cells; a memory context when the view has no window.
class TableDC {
 public:
  TableDC(CQVView* view, FontProperty* font);
  ~TableDC();
  TableDC(const TableDC&) = delete;
  TableDC& operator=(const TableDC&) = delete;
  CDC* operator->() { return &dc_; }
  CDC* get() { return &dc_; }

 private:
  CDC dc_;
  HWND window_ = nullptr;
  bool memory_ = false;
  CFont* old_ = nullptr;
};

// ---- reading records and writing values
namespace tabletext {
template <typename T>
T Read(const uint8_t* bytes, int offset) {
  T value{};
  if (bytes) memcpy(&value, bytes + offset, sizeof value);
  return value;
}
// FormatLongValue and FormatDoubleValue as texts.
CString Long(long value, long reference, int divisor, int decimals, int flags = 0);
CString Double(double value, double reference, int divisor, int decimals, int flags = 0);
}  // namespace tabletext

// ---- answers
// Whether an object takes an answer: a push or one of the program's current
// serial, or one of its own requests (its key) of the serial it asked with
// (`askSerial`, -1 when others build its requests), though other pages
// have asked since and moved the program's serial on.
bool TakesAnswer(const CQVBase& object, const uint8_t* data, int askSerial);
// The complete answer a "QEL Comm Data" notification carries; false for
// any other notification.
bool NotifiedAnswer(const void* notification, const uint8_t*& data, int& length);
// With QUOTATION_TRACE set: the texts a two-group form shows after the
// real-time answer of its instrument, row by row ("label text | label
// text", rows parted by "; "), on standard output.
void TraceFormTexts(CDrawRTable& form);
// A form took a minute trend answer of its instrument: the program hears
// of it with the form's view (see qshell::NotifyRightFormAnswer), as of a
// tick answer (0x0305) of its page's request.
void NoteFormPageAnswer(CDrawRTable& form, int answerType);

// ---- values the quote tables share
// The latest intraday average of the page's trend pane (the quote form's 均价).
void SetLatestAveragePrice(int32_t price);
int32_t GetLatestAveragePrice();
// The previous close of the earlier day a history page shows (set by the
// quote forms from that day's trend answer; the tick table and the price
// ladder take it as their reference).
void SetHistoryReferencePrice(int32_t price);
int32_t GetHistoryReferencePrice();
// Whether the view's current pane is an intraday trend pane that shows
// another day than `day` (a history answer of that day is then not the
// page's).
bool TrendPaneShowsOtherDay(CQVView* view, int32_t day);
// The day the view's current trend pane shows (0 when it shows none).
int32_t TrendPaneDay(CQVView* view);

// The open/close kind of a futures trade ("双开", "多平", ...).
const char* OpenCloseText(int volumeChange, int interestChange, int activeBuy);

// Whether the instrument's real-time record has the futures layout (164 bytes).
bool HasFuturesLayout(const CodeInfo& code);

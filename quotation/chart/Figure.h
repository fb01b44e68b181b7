#pragma once
// CQVMinuteFigure, the base of every plotted figure (trend, K-line and
// indicator figures): its value range and mapping to pixels, its data
// slots and their x positions, plot bounds, divisions, price unit and
// decimals, title and name, the conversions between a point and a (data
// index, value) pair, the modal drag loop that reports ranges and pans to
// the derived figures, and the range helpers that skip the no-value marker.
// The derived figures fill the series and x positions in Recalc.
#include <stdint.h>

#include <vector>

#include "quotation/chart/DrawObject.h"
#include "quotation/chart/LineStudy.h"
#include "quotation/chart/Plot.h"

// A series value of no value.
constexpr int32_t NoSeriesValue = 0x7FFFFFFF;

class CExpression;

struct SlotPosition {
  float x;
  int32_t index;
};

struct DoublePoint {
  double x, y;
};

// Inset of the plot bounds in the creation rectangle.
struct FigureMargins {
  int left, top, right, bottom;
};

// Codes the drag loop passes to the derived figures.
namespace DragCode {
constexpr uint8_t PanOn = 5;
constexpr uint8_t PanEnd = 6;
constexpr uint8_t PanStep = 9;
constexpr uint8_t PanStart = 10;
constexpr uint8_t Range = 12;
constexpr uint8_t Selection = 13;
constexpr uint8_t BottomStrip = 17;
constexpr uint8_t BottomStripRight = 18;
}  // namespace DragCode

// Style bits of the active pane during a pan.
namespace PanStyle {
constexpr uint32_t Mode = 0x8000;
constexpr uint32_t Started = 0x10000;
constexpr uint32_t Moving = 0x20000;
}  // namespace PanStyle

// The object id of the main price figure of a technical-analysis pane, the
// one figure that keeps a line-study file.
constexpr uint32_t MainPriceFigureId = 0x20000;

class CQVMinuteFigure : public CQVDrawObj, public PlotOwner {
 public:
  CQVMinuteFigure();
  CQVMinuteFigure(const RECT& rect, const FigureMargins& margins);
  ~CQVMinuteFigure() override;

  int SetRect(const RECT& rect, CQVView* view) override;
  int OnLButtonDown(UINT flags, int x, int y, CQVView* view) override { return 0; }
  int GetTipText(int, int, int) override { return 0; }
  void Draw(CDC* dc, const RECT& clip) override;

  virtual int SetPlotBounds(const RECT& rect, CQVView* view, int kind);
  virtual void SetDataCount(int count);
  virtual void SetDivisionHeight(int pixels);
  virtual void SetDivisions(int count, int value);
  virtual float GetIndexX(int slot) const;
  virtual int GetValueAt(int index) const;
  virtual DoublePoint PointToValue(int x, int y);
  virtual POINT ValueToPoint(double index, double value) const;
  virtual int HitTestIndex(int x, int y, bool exact) const;
  virtual void Recalc() {}
  virtual RECT GetRangeRect(int first, int end) const;
  virtual void SetTitle(const char* text);
  virtual int TrackDrag(int button, int x, int y, uint8_t* mouseState);
  virtual int OnDragRange(int x0, int y0, int x1, int y1, const uint8_t* code) { return 0; }
  virtual int DoCommandRecord(void* record) { return 0; }
  virtual void SetName(const char* text) { name_ = text ? text : ""; }
  virtual int CanDraw();
  virtual RECT GetPlotRect() const { return plot_ ? plot_->GetPlotRect() : RECT{}; }
  virtual int OnDragStep(int button, int x0, int y0, int x1, int y1, const uint8_t* code) { return 0; }
  virtual int FindIndexAtX(const SlotPosition* positions, float width, const float* x);
  virtual int CountBetween(int, int) { return 0; }
  // A pair of values for the derived figures; the base takes nothing.
  virtual int OnValuePair(double, double, const uint8_t* code) { return 0; }
  virtual void* GetTechObj() { return nullptr; }
  // K-line figures may switch their pane into pan mode from a drag.
  virtual bool IsKLineFigure() const { return false; }
  // What the K-line figures answer of their indicator (the K-line charts
  // override these): the pane's main K-line figure, an indicator change
  // handed on, the indicator's formula and kind byte (-1 without one).
  virtual bool IsMainKLine() const { return false; }
  virtual int OnIndicatorChange(int first, int second, const uint8_t* record) { return 0; }
  virtual const CExpression* GetIndicatorExpression() const { return nullptr; }
  virtual int GetIndicatorKind() const { return -1; }

  // PlotOwner
  CGraphics* GetPlot() override { return plot_; }
  // The axis's time texts come from the pane that holds the figure.
  CString GetTimeText(int index, int kind) override;
  uint32_t GetParentStyle() override;

  // ---- line studies (FigureLineStudies.cpp)
  // Mouse down (mode non-zero) and hover: LineStudyHit when a study took
  // the input, -1 after a rubber-band drag, else HitTestIndex + 1 for a
  // click or 0. A drawing tool places a study of its type.
  int HitTestHandle(int x, int y, CQVView* view, int mode, UINT flags) override;
  void MoveHandleTo(int handle, int x, int y, CQVView* view, int extra) override;
  HCURSOR GetHandleCursor(int hit) override;
  // Delete removes the selected study; other keys go to it.
  int OnKeyDown(UINT key, UINT repeat, UINT flags, CQVView* view) override;
  // The studies: their count, then per study its type id and its record.
  // Loading adds to the list; an unknown type id ends it with an archive
  // error, as its record has no length to skip.
  void Serialize(CArchive& archive) override;
  virtual int MoveLineStudyHandle(int hit, int x, int y, UINT flags, int extra);
  virtual void ShowProperties(int hit, CQVView* view);
  // Kinds: 0 properties, 1 copy, 2 delete, 3 delete all, 4 the list, 5 -> 1,
  // 6 the number of studies. 0 without a view, or without a selection
  // unless forced.
  virtual int LineStudyCommand(CQVView* view, int kind, int force);
  virtual int SetActiveLineStudy(CLineStudy* study, CQVView* view, int kind, int force);
  // A copy 10 pixels right and down of the source becomes the selection.
  virtual int CopyLineStudy(CLineStudy* study, CQVView* view);
  virtual void DrawLineStudies(CDC* dc, const RECT& clip);
  // The period text a K-line figure's study file carries after "_"
  // ("日线"); empty for other figures.
  virtual CString GetPeriodText() const { return CString(); }
  // The plot rectangle that clips the studies.
  virtual RECT GetLineStudyPlotRect() const { return GetPlotRect(); }
  CLineStudy* CreateLineStudy(int typeId, const RECT& rect);
  // Every study destroyed and nothing selected, without redrawing (a new
  // instrument or period).
  void ClearLineStudies();
  CLineStudy* HitTestLineStudies(POINT point, CQVView* view, UINT flags);
  void RedrawLineStudy(CLineStudy* study, CQVView* view);
  bool IsActiveLineStudy(const CLineStudy* study) const { return study == activeLine; }
  bool IsOnActiveLineStudy(int x, int y) const;
  void ReleaseActiveIfOutside(int x, int y);
  // The start anchor from the top-left corner, the end from the
  // bottom-right; `maxMin` receives the integer parts of max and min.
  LineAnchors RectToAnchors(const RECT& rect, POINT* maxMin);
  RECT AnchorsToRect(const LineAnchors& anchors) const;
  static void SetLineStudyName(CLineStudy* study, const char* text);
  // "<code>[_<period>].dawline" in the saved-drawings folder; empty for a
  // figure other than the main price figure (id 0x20000) or without a code.
  CString GetLineStudyPath(const StockUserInfo* stock) const;
  // Loads (store false) or stores the studies of the stock's file.
  int SerializeLineStudies(const StockUserInfo* stock, bool store);
  // Load: 0 when the file cannot be opened or is damaged; a damaged file is
  // kept as "<file>.bad" and the studies read before the damage stay.
  // Store: written whole under a temporary name, then renamed.
  static int LineStudyFile(CQVMinuteFigure* figure, const char* path, bool load);

  std::vector<CLineStudy*> lineStudies;  // owned, in creation, drawing and file order
  CLineStudy* activeLine = nullptr;
  int activeHit = 0;

  double CalcAxisStep(double range, double& halfStep) const;
  void SetPriceUnit(int unit, int decimals, bool clamp);
  bool TitleContains(const char* text) const;
  RECT GetPlotBoundsRect() const { return bounds_; }
  CString GetTitle() const { return title_; }
  CString GetName() const { return name_; }

  // The slot where FindIndexAtX stopped last.
  static int lastFoundSlot;

  double max = 0, min = 0;
  int divHeight = 18, divCount = 0, divValue = 0;
  int slotCount = 241, valueCount = 0;
  std::vector<float> valueSeries;  // valueCount + 1 entries
  std::vector<SlotPosition> xPos;  // slotCount + 1 entries
  int32_t priceUnit = 1000;
  int decimals = 2;
  uint16_t figureFlags = 0;  // bit 0: never pans from a drag
  double axisStep = 0;

 private:
  void StoreBounds(const RECT& rect);
  void DeleteActiveLineStudy(CQVView* view);
  void DeleteAllLineStudies(CQVView* view);

  RECT bounds_{};
  CString title_;
  CString name_;
  CGraphics* plot_ = nullptr;
};

// ---- range helpers; all skip the no-value marker
double CalcMaxMin(const int32_t* series, int first, int end, double initialMax, double& min);
int CalcMaxMinInt(const int32_t* series, int first, int end, int initialMax, int& min);
struct StockDayRecord {
  int32_t date;
  int32_t open;
  int32_t high;
  int32_t low;
  int32_t close;
  int32_t reserved;
  uint32_t volume;
  float amount;
  int32_t extra[2];
};
static_assert(sizeof(StockDayRecord) == 40, "a day record is 40 bytes");
// Field kinds 1 open, 2 high, 3 low, 4 close, 5 volume, 6 amount.
void MaxMinOfDays(int kind, const StockDayRecord* days, int first, int end, int& maxIndex, int& minIndex, double& max,
                  double& min);
void SumOfDays(int kind, const StockDayRecord* days, int first, int last, double& sum);
double MaxDeviation(const int32_t* series, int first, int end, double reference, double initial);
// The largest value of a double series and at least `initialMax`; lowers
// `min`; entries equal to 2147483647.0 are skipped.
double CalcMaxMinDouble(const double* series, int first, int end, double initialMax, double& min);
struct PriceRecord;
// With a non-zero initial value: the largest (unsigned) of it and the
// prices, less the reference; with 0: the largest |price - reference| over
// the records with a price (0 for an empty range).
double MaxDeviationOfTicks(const PriceRecord* records, int first, int end, double reference, double initial);

// A packed minute time YYMMDDhhmm, the year code (year mod 100) + 10 from
// 2000 on and the year's last digit before; 64-bit, as codes from 2012 on
// pass the 32-bit range. 0 for a year below 1.
int64_t PackMinuteTime(int year, int month, int day, int hour, int minute);
int32_t PackedToDate(int64_t packed);

// ---- records of the pages
// False only when the first word is non-zero and the other four positive.
bool IsEmptyRecord5(const int32_t record[5]);
// The 32-byte name of a 36-byte entry (a word, then the name), or of the
// name after two words (`afterTwoWords`), trimmed on both sides.
CString TrimmedName32(const void* record, bool afterTwoWords = false);
struct DisplayRequest;
// Without `other`: whether any of the twelve 16-bit ids is set; else
// whether some place holds the same non-zero id in both.
bool HasCommonId(const DisplayRequest& record, const DisplayRequest* other);

// The technical-analysis page record of a K-line page: its name and, per
// figure of the pane, a group of named entries in one 2048-byte block.
#pragma pack(push, 1)
struct TechPageRecord {
  static constexpr int BlockSize = 2048;
  static constexpr int EntrySize = 36;  // a word and a 32-byte name
  char name[32];
  uint8_t block[BlockSize];
  int32_t groupCount;
};
#pragma pack(pop)
static_assert(sizeof(TechPageRecord) == 32 + 2048 + 4, "a page record is 2084 bytes");
// A group read from the block: the first entry's name and the others',
// with the word each entry keeps before its name (the formula kind of the
// figure's indicator: 1, 2, 4 or 8).
struct TechNameGroup {
  CString text;
  std::vector<CString> names;
  int32_t kind = 0;
  std::vector<int32_t> kinds;
};
void ClearPageBlock(TechPageRecord& record);
uint8_t* PageBlockAddress(TechPageRecord& record);
// The 32 name bytes cleared, then at most 32 bytes of the text.
void SetPageName(TechPageRecord& record, const char* text);
// The record's groups (a 32-bit count and that many entries each); a group
// that would run past the block ends the list. The number of groups read.
int ReadPageGroups(const TechPageRecord& record, std::vector<TechNameGroup>& groups);

#pragma once
// CCutTechAnalysis, the K-line pane: one instrument's bars of a period in
// regions stacked from top to bottom, each region a first figure and the
// figures overlaid on it (the moving averages on the bars), the indicator
// of every figure bound to the formula engine, the bar-width levels and the
// zoom stack, the requests of the K-line road and the answers that fill it.
//
// The pane owns its figures and draws them; a region lists its figures.
// Zoom records reach the pane by a direct call (ApplyZoom).
#include <afxwin.h>
#include <stdint.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/Pane.h"
#include "quotation/foundation/helpers/TextHelpers.h"
#include "quotation/kline/KLineFigure.h"
#include "quotation/kline/KLineFormulas.h"
#include "quotation/kline/KLinePane.h"
#include "quotation/kline/KLineRoad.h"

namespace KLineFigureId {
constexpr uint32_t KLine = 0x20000;
constexpr uint32_t Volume = 0x20001;
constexpr uint32_t Indicator = 0x20002;
constexpr uint32_t NetValue = 0x20003;
}  // namespace KLineFigureId

// The commands of the pane's menus and of the page menus.
namespace KLineCommand {
constexpr UINT ZoomSelection = 28714;    // "放大" of the range menu
constexpr UINT RangeStatistics = 28716;  // "阶段统计"
constexpr UINT DeleteFigure = 28722;     // "删除" of the indicator menu
constexpr UINT Candles = 28724;          // "Ｋ线图"
constexpr UINT CloseLine = 28725;        // "收盘价线"
constexpr UINT Ohlc = 28726;             // "美国线"
constexpr UINT Tower = 28727;            // "宝塔线"
constexpr UINT EquiVolume = 28728;       // "压缩线"
constexpr UINT ModifyData = 28729;       // "修改数据"
constexpr UINT HideBars = 28730;         // "删除" of the bar menu
constexpr UINT PointFigure = 28731;      // "圈叉线"
constexpr UINT PlainAxis = 28732;        // "普通K线"
constexpr UINT PercentAxis = 28733;      // "百分比线"
constexpr UINT Reciprocal = 28734;       // "反汇率"
constexpr UINT QuickFormula = 28735;     // "快速新建公式"
constexpr UINT FlipAxis = 28736;         // "坐标翻转"
constexpr UINT AxisLeft = 28737;
constexpr UINT AxisRight = 28738;
constexpr UINT ScrollLeft = 28742;                                         // "左移"
constexpr UINT ScrollRight = 28743;                                        // "右移"
constexpr UINT RatioAxis = 28744;                                          // "等比K线"
constexpr UINT EqualAxis = 28745;                                          // "等分K线"
constexpr UINT LogAxis = 28746;                                            // "对数K线"
constexpr UINT GoldenAxis = 28747;                                         // "黄金分割K线"
constexpr UINT DeleteSignals = 28750;                                      // "删除指示"
constexpr UINT ToggleIndicators = 28751;                                   // "显隐指标"
constexpr UINT FirstCommonIndicator = 28826, LastCommonIndicator = 28856;  // "常用指标"
constexpr UINT FirstPeriod = 29855, LastPeriod = 29864;  // "1分钟图" to "180分钟线", kinds 1 to 10
constexpr UINT ZoomIn = 30053;                           // "放大"
constexpr UINT ZoomOut = 30054;                          // "缩小"
}  // namespace KLineCommand

// The context menus the pane names: its own, the period menu of the date
// band, the menu of mode 1.
namespace KLineMenu {
constexpr int Pane = 24400, PaneOfStyle = 24410, Figure = 31900, Period = 26033, Static = 26034;
}  // namespace KLineMenu

// The program-wide chart options the crosshair and the info box read.
namespace KLineCross {
constexpr uint64_t Mode = 0x200;  // the crosshair is on
constexpr uint64_t RightAxis = 0x100000;
constexpr uint64_t DataWindowFollows = 0x400000;
constexpr uint64_t DataWindowWholeRange = 0x200000;
}  // namespace KLineCross

// The K-line block of a page-setting record: from byte 768, its display
// byte, period kind (4), period name (8, 32 bytes), bar width level (40),
// region count (172) and figure list (176, 2048 bytes: per region its
// figure count and per figure its formula kind and 32-byte name).
namespace KLinePageBlock {
constexpr size_t At = 768, PeriodKind = 4, PeriodName = 8, Level = 40, Regions = 172, List = 176, ListSize = 2048;
constexpr size_t Entry = 36, RecordSize = At + List + ListSize;
}  // namespace KLinePageBlock
// One figure of that list: the formula kind of its indicator (1, 2, 4 or 8)
// and its name, zero-padded (a figure without indicator: all zero).
#pragma pack(push, 1)
struct KLinePageEntry {
  int32_t kind = 0;
  char name[32] = {};
};
#pragma pack(pop)
static_assert(sizeof(KLinePageEntry) == KLinePageBlock::Entry, "a figure of the page block is 36 bytes");

// The most instruments a pane shows (the main one and three overlays).
constexpr int MaximumKLineItems = 4;

namespace KLineChartMode {
constexpr int Plain = 28748;
constexpr int MergedTrend = 28749;
}  // namespace KLineChartMode

// What the pane asks of its host: the request sender (the program's default
// posts through the frame's batch; tests replace it) and the view's dialog
// service (a dialog kind, the main records and the instrument; its answer is
// the key's, none: the key does nothing).
struct KLineHost {
  std::function<void(int serial, RequestList& requests, LengthList& lengths, const StockList& stocks, uint32_t flags)>
      postRequests;
  std::function<int(int kind, int count, const KLineBar* records, StockUserInfo* stock)> showDialog;
};
// The dialog kind of F1 and F2 over the main records.
constexpr int KLineRecordsDialog = 101;
KLineHost& GetKLineHost();
// Posts packets through the host's sender (the frame's batch by default).
void PostKLinePackets(int serial, std::vector<std::vector<uint8_t>>& packets, uint32_t flags,
                      const StockList& stocks = StockList());

// A region's figure names, the first one drawing on its own scale and the
// others overlaid on it.
typedef std::vector<std::vector<std::string>> FigureList;

struct ChuQuanData;
struct DataTipInfo;
struct TrendRangeStats;

class CCutTechAnalysis : public CCutBase {
 public:
  // Dynamic creation, for a pane loaded from a page file (Serialize follows).
  // A pane that goes saves what it received to the frame's local store.
  CCutTechAnalysis();
  // The page view's pane: `regions` 1 to 3 (else 3), `period` 1 to 9 (else 6).
  // A K-line page setting of the view with figures overrides the regions,
  // the period, the display byte and the mode (BuildFromPageSetting).
  CCutTechAnalysis(CQVView* view, StockUserInfo* stock, int regions, int period, uint8_t displayByte, int mode = 0);
  // Mode 0, the setting's display byte, period (1 to 9, else 6) and figure
  // list, then the period for the instrument.
  void BuildFromPageSetting(StockUserInfo* stock, const KLinePageSetting& setting);
  ~CCutTechAnalysis() override;

  void Serialize(CArchive& archive) override;
  int SetRect(const RECT& rect, CQVView* view) override;
  void Draw(CDC* dc, const RECT& clip) override;
  // The date axis in the band under the last region's plot: from the first
  // shown bar on, the label of each bar where the month (days), the year
  // (longer periods) or the time of day (minutes) changes, with a tick at
  // the bar, where it keeps its width and 4 pixels from the label before
  // and ends before the plot's right edge; labels are looked for at least
  // the width of "12345" in bars apart. The period's name in the band's
  // corner under the value axis (not in mode 1). The x of each label drawn.
  std::vector<int> DrawTimeAxis(CDC* dc);
  StockUserInfo* GetStock() override { return stock_; }

  // ---- figures and regions
  // A figure of the named indicator for the main item; null when it cannot
  // be made. The new figure is the indicator figure.
  CDrawTechKLine* AddFigure(const char* name, uint32_t objectId, bool splitter, bool region);
  CDrawTechKLine* FindFigure(uint32_t objectId) const;
  // FindFigure for an id other than -1; for -1 the first visible figure
  // whose indicator is the active one.
  CDrawTechKLine* GetFigureOrSelected(uint32_t objectId) const;
  // With flag 0 the first visible figure whose rectangle holds the point;
  // null otherwise.
  CDrawTechKLine* FigureAtPoint(int flag, POINT point) const;
  // The figure showing the named indicator (case ignored), or null.
  CDrawTechKLine* FindFigureByName(const char* name) const;
  std::string FigureName(const CDrawTechKLine* figure) const;
  // A figure's indicator calculated over its item's working records, as
  // every preparation of the records does; the figure's new indicator name.
  // With `changed`: only a formula with lines that follow the cursor (see
  // CTechAnalysisFormula::Calculate).
  void CalculateFigure(CDrawTechKLine* figure, int* changed = nullptr);
  void RenameFigure(const CDrawTechKLine* figure, const std::string& name);
  // The close button of a figure's title: the figure goes (never the price
  // figure or an overlay's), the regions laid out again; 1 when it went.
  int CloseFigure(CDrawTechKLine* figure);
  // The drawn line under a press of the view becomes its figure's selected
  // curve (chart option 0x1000) and that figure the active one; every other
  // figure's selection is cleared. The bar hit (from the first shown), -1
  // when no line lies there.
  int SelectCurveAt(int x, int y, CQVView* view);
  CTechAnalysisObj* IndicatorOf(const CDrawTechKLine* figure) const;
  // The commands of the pane's menus (KLineCommand); 28739 "区间数据复制":
  // the main figure's indicator copies the zoom selection to the clipboard;
  // the indicator menu's to the active figure's indicator; the period
  // commands (the period menu's) turn the pane to their kind and ask its
  // records. Other commands
  // are offered to the figures. 1 when one was taken (the axis commands
  // answer 0 after the layout).
  int OnCommand(UINT command, CQVView* view) override;
  // The menu of a point: 26034 in mode 1, the period menu in the date band
  // of the last region, else the pane's; the point is kept as the last
  // axis-menu point, whose region the axis commands change.
  int GetContextMenuId(UINT flags, int x, int y) override;
  void SetAxisMenuPoint(POINT point) { axisPoint_ = point; }
  // The main chart's bar style (KLINE, CLOSE, BAR, TWR, CNDEQV, XO) on the
  // K-line figure and every overlay; 0 for an unknown name.
  int ApplyMainIndicator(const char* name);
  // The page view's steps: 0 and 1 half a page right and left, 2 and 3 the
  // Down and Up keys, 4 to 7 the scale factors; 0 for another step.
  int Navigate(int step);
  double ScaleFactor(int which) const { return which == 0 ? scale_[0] : scale_[1]; }
  // What the page view hands over: a navigation step (0x4000000), a figure
  // list (4096), a pan code (-1) or a drop record (CutDropRecord: 13 an
  // instrument overlaid, 14 a formula placed, 11 a formula added to the
  // target's region, 12 the target's formula replaced).
  int ApplyDropData(int first, const void* second) override;
  // The percentage axis's range of the first region's price figures over
  // bars first .. end - 1; 0 without them.
  int CalcPercentRange(int first, int end, double& maximum, double& minimum) const;
  // The pane's part of the page-setting record (KLinePageBlock; the record
  // holds at least KLinePageBlock::RecordSize bytes); nothing with a flag.
  void GetPageSetting(uint8_t* record, int flag) const;
  // Whether an item holds the instrument's code; the item of a code.
  bool HasItemOfCode(const StockUserInfo* stock) const;
  const KLineItem* FindItemByCode(const CodeInfo& code) const;
  // 1 when a figure of the first region (-100), the last (-200) or of all
  // figures has an indicator of a formula kind sharing a bit with flags;
  // with `visible` only shown figures count.
  int RegionHasIndicatorFlag(uint16_t flags, int where, bool visible = false) const;
  // 1 when the technical formula of the name is drawn in the K-line region.
  int IsIndicatorShown(const char* name) const;
  bool InversePrices() const { return inverse_; }
  // After the formulas were compiled again ("Compile Update Data" or the
  // "Compile Data" registered just before it): every figure binds its
  // formula anew and the records are prepared again; the pane redraws for
  // any code.
  void Refresh(CQVView* view, UINT code, LPARAM extra);
  // The page view's snapshot of the bar under a point of the view (x and y
  // above 0) with the instrument's code, names, previous close, 5-day
  // volume, the data tip's value and the period kind; 1.
  struct CursorSnapshot {
    int32_t spare;
    CodeInfo code;
    char name[16];
    char second[16];
    int32_t prevClose;
    int32_t volume5;
    float axisValue;
    KLineBar bar;
    int32_t period;
  };
  int GetCursorSnapshot(int spare, int x, int y, CursorSnapshot* record);
  // The ex-rights adjustment of the day periods (6 to 9) by the chart
  // options and the formula data source's bits.
  bool IsForwardExRights() const;
  bool IsBackwardExRights() const;
  // A stock-market instrument of code kind 3.
  bool IsMarketKind3() const;
  // The name of an item's instrument; empty for an unknown code.
  CString GetItemStockName(size_t item) const;
  int ChartMode() const { return chartMode_; }
  // Moves the figure into the region of the target (it then overlays it).
  void MoveFigureToRegion(CDrawTechKLine* figure, CDrawTechKLine* target);
  // The figure whose title area holds the point, or null.
  CDrawTechKLine* FigureOfTitleAt(POINT point) const;
  int ApplyFigureList(bool keepNames, FigureList list);
  // Regions beyond the count go (keeping the K-line region), new ones get
  // the default indicators; 0 when the count is refused.
  int SetRegionCount(int count);
  int RegionCount() const { return static_cast<int>(regions_.size()); }
  // The names of each region's figures, first figure first.
  FigureList Regions() const;
  std::vector<RECT> RegionRects() const;
  void RecalcLayout(const RECT& rect, CQVView* view, bool keep);
  // The title line of a region: the period name in the first, then each
  // indicator's name and its drawn lines' values at the cursor bar (the
  // newest without a cursor) in the lines' colours.
  std::vector<TitleItem> TitleOf(int region) const;
  // A figure's part of its region's title line: the period name for the
  // region's first figure in the first region; the indicator's name, the
  // formula's parameters and its drawn lines' values for an indicator of
  // lines; nothing for a hidden figure.
  std::vector<TitleItem> TitleItemsOf(const CDrawTechKLine* figure) const;

  // ---- text export and time texts
  // The page's export: kind 2 the base's picture; 0 (two tabs after every
  // head and value but the date) and 1 (one tab) the text file: the head
  // line, the column line with every figure's indicator columns (hidden
  // figures too), one line per bar on the page with the indicators' values,
  // then, with overlays, "以下为叠加股票行情数据" and each overlay's bars.
  // "保存失败" and -1 without an instrument, without a main item or when the
  // file cannot be made; -1 silently without a main frame; 1 when written.
  int Export(const char* fileName, int kind, CWnd* window) override;
  // The export's text (GBK, CR LF); `made` false and empty without an
  // instrument or a main item.
  CString ExportText(int kind, bool* made = nullptr) const;
  // A bar time (decimal, or 0x/0 prefixed) in its display form by the
  // period: "MM/DD-hh:mm:ss" for multi-seconds, "YYYY/MM/DD-hh:mm" for
  // multi-minutes, "YYYY/MM/DD,W" for the day periods and
  // "YYYY/MM/DD/hh:mm,W" for the minute periods (W the weekday character);
  // empty for an empty text or 0; the text itself when it has no form.
  CString FormatTimeText(const CString& text) const;

  // ---- periods and instruments
  int SetPeriod(int kind, StockUserInfo* stock, int force);
  void ChangeStock(StockUserInfo* stock) override { ChangeStockTo(stock); }
  void ChangePeriod(int period, StockUserInfo* stock) override { SetPeriod(period, stock, 1); }
  int ChangeStockTo(StockUserInfo* stock);
  int PeriodKind() const { return period_; }
  const CString& PeriodName() const { return periodName_; }

  // ---- bar widths and zoom
  int ChangeBarWidth(int step, int force);
  int BarWidthLevel() const { return core_.BarWidthLevel(); }
  void ApplyZoom(const ZoomInAndOutData& record);
  int GoBack() override;
  // The menu text of going back: "取消放大(&B)" while a zoom is stacked.
  CString GetBackMenuText() const { return core_.ZoomDepth() ? "取消放大(&B)" : "返回(&B)"; }
  size_t ZoomDepth() const { return core_.ZoomDepth(); }

  // ---- keys: Up, Down, Left, PageUp, PageDown, F8, Enter after "08"
  int HandleCommand(UINT code, int low, int high);
  int OnKeyDown(UINT key, UINT repeat, UINT flags, CQVView* view) override;
  // A press on a figure's selected line study is the study's (the view
  // drags it); the other figures drop a selected study the press is
  // outside of. Else the base's routing.
  int OnLButtonDown(UINT flags, int x, int y, CQVView* view) override;
  // The release of the right button shows the menu of what lies under
  // it: the period menu (26060) over the period label, the value-axis menu
  // (26010, the point kept as the axis-menu point) over a figure's value
  // axis, over a title the overlay menu (26080) of an overlay's figure,
  // the bar-style menu (26009) of price bars, else the indicator menu
  // (26006), whose figure becomes the active one; elsewhere, with a
  // selected line study, the line-study menu (26015). 1 when the view
  // showed one; 0 lets the view show the pane's own menu (as in mode 1).
  int OnRButtonUp(UINT flags, int x, int y, CQVView* view, int extra) override;
  // A right press on a figure's plot starts a range: the release elsewhere
  // over five bars or more zooms into it (the figure's ZoomRange), over
  // two to four changes nothing; both then show no menu. A release with
  // Shift keeps the range of two bars or more (SelectRange) and shows the
  // range menu (26005): "放大" (28714) zooms into it, "阶段统计" (28716) its
  // statistics, "区间数据复制" (28739) copies its bars. 0: the press is
  // the view's as before. The line study under the press becomes the
  // figure's selected study (or none).
  int OnRButtonDown(UINT flags, int x, int y, CQVView* view, int extra) override;
  // The line-study menu's record at a point of the view's client area.
  FigureMenuRequest LineStudyMenu(POINT point) const;
  // The range menu (26005) of a range of `bars` bars a right drag with
  // Shift selected; "放大" only from five bars on.
  FigureMenuRequest RangeMenu(POINT point, int bars) const;
  // The period label in the date band's corner under the value axis; empty
  // in mode 1 or without the band.
  RECT GetPeriodLabelRect() const;
  // The period menu: the current period's item checked, 29864 removed
  // for instruments other than the forex's (unless it is the period shown).
  FigureMenuRequest PeriodMenu(POINT point) const;
  // Removes the figure of an id: never the price figure unless mode bit 1 is set; mode
  // bit 0 asks "您真的确定删除？" first and any answer but Yes keeps it.
  // 2 after a removal, else 0.
  int RemoveFigureById(int id, int mode);
  // The smart tip of a figure's title: "NAME 智能提示" over the usage
  // notes of the indicator's formula, through the view's tip (30021); 1
  // when the point lies in a title whose formula has notes.
  int ShowSmartTip(int x, int y);
  // The view's line-study commands (0 properties, 1 copy, 2 delete, 3
  // delete all, 4 the list): every visible figure is offered the command;
  // 1 when one took it.
  int OnPaneCommand(CQVView* view, int number, int flag) override;
  // The figure under the mouse becomes the active one (it stays while the
  // point is inside it; overlays never are) and takes the hit test: the
  // line studies' placing, selecting and hover. 0 without one.
  int HitTestHandle(int x, int y, CQVView* view, int mode, UINT flags) override;
  // A negative handle (a line study's) goes to the active figure; else the
  // crosshair follows the bar at the point.
  void MoveHandleTo(int handle, int x, int y, CQVView* view, int extra) override;

  // ---- the crosshair and the info box
  // Switches the program-wide crosshair mode: off erases the crosshair and
  // hides the info box (the cursor mode -1), on shows the info box outside
  // modes 1 and 2. With a cursor bar and the modify-data window visible,
  // only that window is told.
  int ToggleCrossCursor(CQVView* view);
  // The cursor to a bar (y clamped between the K-line figure's plot top and
  // the last region's plot bottom); for the same bar only the horizontal
  // line moves. Every figure's cursor follows a new bar.
  void MoveCursorTo(int index, int y = -1);
  // The crosshair in the inverting pen of colour item 55: drawn twice, it
  // is gone. The pane's painting draws it; a move repaints the lines where
  // it was and where it goes (`InvalidateCrossCursor`).
  void DrawCrossCursor(CDC* dc);
  // The crosshair's horizontal and vertical line, one pixel thick, in the
  // view's logical units; false when no crosshair shows.
  bool CrossCursorLines(RECT& across, RECT& down) const;
  // Has the view repaint the crosshair's lines where they are now.
  void InvalidateCrossCursor();
  int CursorMode() const { return cursorMode_; }
  // The pane's key table. The crosshair that the cursor keys move (Left,
  // Right, Home, End; Ctrl: a quarter page, the first or the last record),
  // at the height of the bar's close, with the info box and the axis tips;
  // the page scrolls with it. Up and Down put it back on the cursor bar
  // before the zoom. Escape takes the crosshair away (the program-wide
  // crosshair mode too) and undoes the newest zoom of a range; it is the
  // pane's (1) when it did either. Left at the first record is not taken
  // (0), so that older records can be asked for. Without the crosshair
  // mode End and Home, like "*" and "." (next) and "/" (previous, the
  // keypad's too), switch an indicator figure to the neighbouring common
  // indicator (StepIndicator). Other keys give 0.
  int CursorKey(UINT key, UINT repeat, UINT flags);
  // The figure that the indicator keys switch: the first visible figure
  // besides the price figure whose indicator is the active one, else the
  // first visible one that draws the main instrument; it gets the common
  // indicator after (next) or before its own in the common list, the list
  // wrapping round at both ends. Nothing changes without such a figure or
  // for an indicator that is not in the list; always 1.
  int StepIndicator(bool next);
  // The figure (null: the one StepIndicator would switch) takes the
  // indicator object (owned from then on) with the period's parameters, is
  // calculated over its records and drawn again; every figure is aligned
  // to the price figure's first bar and loses its curve selection. 0 (the
  // object deleted) without a figure of the pane.
  int SetFigureIndicator(CTechAnalysisObj* indicator, CDrawTechKLine* figure);
  bool KeyboardCrosshair() const { return keyCross_; }
  // Whether the crosshair's lines and tips show: the program-wide crosshair
  // mode or the keyboard's.
  bool CrosshairShown() const;
  // The pane's two tips beside the crosshair: the cursor bar's time in the
  // date band under the last region from the crosshair's x, the value at
  // its y on the value axis of the figure there.
  void PlaceAxisTips(int index, int y);
  // The time text of a bar: "YYYY/MM/DD" for the day periods, else
  // "MM/DD-hh:mm".
  CString BarTimeText(int index) const;
  // A double click on a figure's plot switches the crosshair, which then
  // starts at the bar under the mouse; elsewhere the base's routing.
  int OnLButtonDblClk(UINT flags, int x, int y, CQVView* view) override;
  // The hint of the marks under a bar of the price figure: in the 17 pixels
  // above the plot's bottom, within 8 pixels of the bar, its special date
  // ("选股提示") or ex-rights event ("除权日提示"), the bar's own first, else
  // the first of the three bars before and after it that has one; in the
  // 16 pixels under the plot's top its information items, one a line
  // ("1、title"). 1 when the tip got a text.
  int GetMarkHint(DataTipInfo& tip, const CDrawTechKLine* figure, int bar, int x, int y) const;
  // The text of an ex-rights event: the date and, per ten shares, the
  // bonus shares, rights shares, rights price and dividend that are not 0
  // ("2026年03月02日除权(每十股:送3股,红利0.5元)").
  static CString ExRightsHintText(const ChuQuanData& event);
  // The data window (the view's object 40008) follows a bar of day
  // periods: it takes the price bars, their vertical scale (the whole
  // range with chart option 0x200000) and the bar (-1 the cursor bar, one
  // past the records the newest) and is redrawn. 0 for other periods or
  // without the window.
  int UpdateDataWindow(int index);
  // An overlay's records from the local store, before the server's answer:
  // the store's base records of the pane's period for the item's code take
  // the item's received records and are prepared as an answer's (ex-rights,
  // period, the main dates). 1 when the store had records.
  int ReadOverlayHistory(size_t item);
  // What a figure's data tip reads of the pane: the visible figures of its
  // region, first figure first (none for a figure of another pane), the
  // code of the instrument it draws (an overlay's own) and an instrument's
  // tradable shares from its finance data (0 when unknown).
  std::vector<CDrawTechKLine*> RegionFiguresOf(const CDrawTechKLine* figure) const;
  CodeInfo CodeOf(const CDrawTechKLine* figure) const;
  double TradableShares(const CodeInfo& code) const;
  // Hovering: the mark's hint over the price bars' marks, else the data
  // tip of the bar under the mouse (its time text in display form), through
  // the view's tip (30021), once while the text stays the same.
  void ShowHoverTip(CDrawTechKLine* figure, int x, int y);
  // Hovering: the hint of the mark under the mouse, through the view's tip
  // (30021), once while the mouse stays over it.
  void ShowMarkHint(const CDrawTechKLine* figure, int x, int y);
  // A double click on an ex-rights mark opens the ex-rights data (the
  // view's 30030); 0 elsewhere.
  int OnMarkDoubleClick(const CDrawTechKLine* figure, int x, int y, CQVView* view);
  // The range statistics of the price figure's bars: from the record's
  // dates, or, with both -1, the range the last right drag selected (the
  // bars on the page when it selected none); the
  // instrument, count, first open, high, low and last close with their
  // times, the close before, and the sums of amount, volume and close. 0
  // (the record's results as they were) for an empty range.
  int FillRangeStatistics(TrendRangeStats& stats) const;
  int CrossY() const { return crossY_; }
  // The info box's value lines of bar `index` of the main records (empty
  // outside them) and its row-set word.
  std::vector<CString> FormatBarInfo(int index, uint32_t* rowSet) const;
  // The lines go to the info box; the data window follows with option
  // 0x400000. Nothing in modes 1 and 2 or without a cursor.
  void ShowBarInfo();
  // The base placement of the info box, then the zoom box: its own
  // rectangle (150 by 120 from its corner when empty), shown only when
  // asked and while the price bars are at most 3 pixels apart. Placed in a
  // rectangle, the info box goes to the rectangle's other end while the
  // crosshair's bar is under it or next to it, so that the box never hides
  // the crosshair.
  void PlaceInfoBox(int show, int left, int top, int right, int bottom) override;
  // The zoom box (made with `create` or when there is none, 150 by 120 at
  // the view's chart corner + (77, 21)) shown in the view's objects.
  CQVDrawObj* ShowZoomBox(bool create);
  // The bars around the cursor magnified into the box's picture: the price
  // figure and its overlays on the background, the volume in the lower
  // third under a separator line; nothing for a hidden box.
  int DrawZoomBox();
  CQVDrawObj* ZoomBox() const { return zoomBox_; }
  // The program's modify-data window, while it is open.
  static CWnd*& DataEditWindow();
  // The active figure's cursor of a negative handle.
  HCURSOR GetHandleCursor(int handle) override;
  CQVMinuteFigure* GetLineStudyFigure() const override;
  bool HoldsFigure(const void* figure) const override;
  // The active figure, when it is still one of the pane's.
  CDrawTechKLine* ActiveFigure() const;
  // The figure of the last right press: the one whose title was pressed,
  // else the one whose line the press selected, else the one under it; a
  // left press that selects a line selects its figure too. The indicator
  // menu's commands act on it. Null after a right press on no figure and
  // after any figure is removed.
  CDrawTechKLine* SelectedFigure() const;
  // The figure the indicator menu's commands act on: the selected figure
  // while it is shown, else the one whose indicator is the active one.
  CDrawTechKLine* MenuFigure() const;
  // The main figure's studies of the instrument and period, read again
  // from their file (the figure's own studies replaced).
  void LoadLineStudies();
  // The paging list's next instrument (tests set it; the view's by default).
  std::function<StockUserInfo*(StockUserInfo* current, bool forward)> pagingStock;
  // The keyboard input of the program ("08" then Enter is F8).
  CString typedText;

  // ---- requests and answers
  void RequestData() override;
  // The batch's packets as they stand: the main request, then the overlays'.
  std::vector<std::vector<uint8_t>> MakeRequests();
  // The framework's request slot (a page's own request is its active
  // pane's): the main request (made with new[]) for the instrument
  // (`record`, null: the pane's own) under `serial`, whose answers the pane
  // then takes; null with length 0 in mode 1 or without an instrument.
  void* MakeAskData(void* record, int serial, int b, int16_t* length, int c, int d, int e) override;
  void OnAnswerData(const void* answer, CQVView* view) override;
  // The second notification: an information answer (type 0x?1?2 of the
  // information service's serial) goes to the outside information module,
  // whose items mark the bars of their dates.
  void OnNotifyData(const void* notification, CQVView* view) override;
  int TakeInfoAnswer(const uint8_t* data, size_t length, CQVView* view);
  // An information index of the instrument (0x501, 0x502 of the kind
  // "%s盘后资讯路径") of the last batch: its date groups mark the bars of
  // their dates. False when the parser refuses it or it is another's.
  bool TakeInfoIndex(const void* notification, CQVView* view);
  // Answers 1 when the answer changed the records. An answer of the local
  // store counts no records towards the server's start and flags its
  // records; the next push then asks the server for everything.
  int TakeAnswer(const uint8_t* data, size_t length, CQVView* view, bool fromLocalStore = false);
  // A real-time push: the pane's entry updates or starts the newest bar
  // (counted on from the day's totals of the pane's real-time answer; the
  // first push after an instrument change without them only records its
  // own).
  int TakePush(const uint8_t* data, size_t length);
  // The real-time answer of the pane's last batch: its day's totals are
  // what the first push counts on from. Changes no bar (0).
  int TakeRealTimeAnswer(const uint8_t* data, size_t length);
  // Hands bars to the pane as an answer would (the main item's records).
  void SetKLineData(const std::vector<KLineBar>& bars);
  // The working records from the received ones (ex-rights adjusted and
  // marked, converted to the period), the overlays aligned to them, then
  // every figure and the formula data source. Following new data the cursor
  // goes to the bar nearest the target date, else to the newest bar; without
  // it the cursor keeps its bar (the newest stays the newest). Keeping the
  // position every figure stays at the main figure's first shown bar.
  void PrepareMainData(bool followNewData = true, bool keepPosition = false);
  // The packed date the cursor goes to when records arrive; -1: none.
  void SetTargetDate(int32_t date) { targetDate_ = date; }
  int32_t TargetDate() const { return targetDate_; }
  // The program's formula data source gets the main working records (the
  // volume unit, price unit and decimals) and the period bit (1 day
  // periods, 2 the others); 0 without a source or records.
  int SyncDataSource();
  // The ex-rights bits of the data source the chart options give: 0x20000
  // forward, 0x40000 backward, none without automatic ex-rights; 0x90000
  // always.
  static uint32_t DataSourceExRightsBits(uint64_t chartFlags);
  // Mode 1: the first main figure whose indicator has values draws them as
  // its records (the date field the value, the close the data source's
  // empty marker) on its own scale, the K-line figure overlaid on it; the
  // bar width level 3. 0 outside mode 1 or when no indicator has values.
  int ShowStaticIndicator();
  // Recalculates the indicators over `data` (null: the records received)
  // and keeps the cursor at `position` (-1: where it is); nothing without
  // a view.
  void RecalcAtPosition(const std::vector<KLineBar>* data, int position);

  // ---- overlays: further instruments drawn as bars over the main ones,
  // on the main figure's scale, their records aligned to the main dates (a
  // date the overlay lacks gives an empty record of date 0)
  // Adds the instrument's item and its bar figure in the K-line region;
  // null for no instrument, the pane's own one or one already shown.
  CDrawTechKLine* AddOverlay(StockUserInfo* stock);
  // The user's overlay on the target figure's region: at most three (two
  // while a pending main instrument is set, which itself is always taken;
  // "超出最大叠加支数，不能再叠加！" beyond), the first putting the main
  // chart back to plain bars and asking "是否切换到百分比坐标?" while the
  // first region shows prices; its records are asked at once. 0 when it
  // was added, -1 when refused (no name, no main records, already shown).
  int AddOverlay(StockUserInfo* stock, uint32_t target, const char* name);
  // The info box's last lines and row-set word.
  const std::vector<CString>& InfoLines() const { return infoLines_; }
  uint32_t InfoRowSet() const { return infoRowSet_; }
  // Drops item `item` (1 and up) with its figures; 0 when there is none.
  int RemoveOverlay(size_t item);
  // The instrument the pane turned to while it was an overlay: when the
  // pane turns to another one, it is overlaid again (RestoreMainFigure).
  const StockUserInfo* PendingMainStock() const { return pendingMain_.get(); }
  // Overlays the pending main instrument on the K-line figure again (the
  // main code blanked meanwhile); 1 when it did.
  int RestoreMainFigure();
  bool HasOverlays() const { return road_.Items().size() > 1; }
  // With an index overlay, overlay 1 follows the market index of the
  // instrument: index 17 for the bourse 0x1100, else index 26 (none: an
  // empty code).
  void SetIndexOverlay(bool follow) { indexOverlay_ = follow; }
  // Whether a code is one of the pane's items.
  bool IsMyCode(const CodeInfo& code) const;
  // The working records of item `item` (0: the main ones).
  const std::vector<KLineBar>& WorkingOf(size_t item) const;
  // The item a figure draws (0 for the main instrument's figures).
  size_t ItemOf(const CDrawTechKLine* figure) const;
  // 1: the figures get the reciprocal prices (u * u / v).
  void SetInversePrices(bool inverse);

  // ---- marks
  // The dates the data source marks (flags 0x2100 and the date in the
  // bar's mark entry).
  void SetSpecialDates(std::vector<uint32_t> dates);
  // The marks of the working records: a bar's `mark` is its entry's place
  // in this list plus 1; slot 0 of an entry holds a special date, slot 1
  // the ex-rights event (an id of the platform's table), slot 2 the number
  // of information items of the bar's date.
  const MarkList& Marks() const { return marks_; }
  // The ex-rights mode of the chart options: forward 0x20000 ("日线图,
  // 自动除权"), backward 0x40000 (with "日线图, 向后除权"), else 0.
  static int ExRightsMode(uint64_t chartFlags);
  void RefreshFigures() override;
  KLineRoad& Road() { return road_; }
  const std::vector<KLineBar>& Working() const { return working_; }
  uint8_t LastSerial() const { return serial_; }
  int RequestsSent() const { return requestsSent_; }

  const std::vector<CDrawTechKLine*>& Figures() const { return figures_; }
  CDrawTechKLine* GetMainFigure() const { return mainFigure_; }
  CDrawTechKLine* GetIndicatorFigure() const { return indicatorFigure_; }
  int GetCursorIndex() const { return cursor_; }
  int Mode() const { return mode_; }
  uint8_t DisplayByte() const { return displayByte_; }
  int VolumeUnit() const { return volumeUnit_; }
  int PriceUnit() const { return priceUnit_; }
  int ForceReload() const { return forceReload_; }
  void SetForceReload(int force) { forceReload_ = force; }

 private:
  // Gives the main K-line figure, and only it, its main-figure mark.
  void MarkMainFigure();
  // The real-time record of the pane's instrument in a push or a real-time
  // answer: its entry, null when it holds none.
  const uint8_t* ReadRealTimeQuote(const uint8_t* data, size_t length, RealTimeQuote& quote);
  struct Region {
    std::vector<CDrawTechKLine*> figures;  // first figure first
    RECT rect{};
  };
  void InitMembers();
  // With the frame's local store: every item's (or item `only`'s) records
  // as received, less the bars of pushes, replace its history file.
  void SaveReceived(int only = -1);
  void CreateDefaultFigures(int regions);
  void RemoveAllFigures();
  void RemoveFigure(CDrawTechKLine* figure);
  int RegionOf(const CDrawTechKLine* figure) const;
  void ApplyUnits();
  void HandFigures();
  uint16_t MarketClass() const;
  void RequestOlder();
  // What the K-line figure asks for (its bars and look-back, at least the
  // first request's), 0 once the server has sent records.
  int FigureRequestBars() const;
  // What a refresh asks for, in the period's base records: the received
  // records of the bars the page shows and those after them (every record
  // held when the page shows the oldest bar), so that a wide or zoomed-out
  // page is refreshed whole. 0 without a figure.
  int RefreshRecords() const;
  // The hosting page's own request joins the batch, unless it would be
  // this pane's own (the page's active pane).
  void AddPageRequest(std::vector<std::vector<uint8_t>>& packets);
  // Ex-rights adjustment and marks of a run of records.
  void BuildMarks(std::vector<KLineBar>& records);
  // An overlay's working records: its own ex-rights, the period, aligned
  // to the main item's dates, the reciprocal prices.
  void PrepareOverlayData(size_t item);
  void AlignToMain(std::vector<KLineBar>& records) const;
  // Without an index overlay, an overlay of the instrument the pane turns
  // to goes.
  void FollowOverlayStock(const StockUserInfo* stock);
  // The bars of a period of several base records, by the store's period
  // extraction; unchanged when there is none.
  void ExtractPeriod(std::vector<KLineBar>& records, const CodeInfo& code) const;

  CDrawTechKLine* FigureOfKind(int kind, const CExpression* formula, bool priceScale) const;
  int FormulaKindOf(const CDrawTechKLine* figure) const;
  // The kind a page record keeps of a figure's formula (1 for price bars
  // and technical ones), and the binding of a figure read back to it.
  int StoredKindOf(const CDrawTechKLine* figure) const;
  void BindStoredKind(CDrawTechKLine* figure, const char* name, int32_t kind);
  // Kind 12 of a drop: the target's formula replaced; kinds 4, 11, 14: a
  // new figure of the formula (none: unbound) overlaid on the target.
  CDrawTechKLine* ReplaceFormula(CDrawTechKLine* target, const CExpression* formula, int kind);
  CDrawTechKLine* AddFormulaTo(CDrawTechKLine* target, const CExpression* formula, int kind);
  std::vector<CString> infoLines_;
  uint32_t infoRowSet_ = 0;
  void SetRegionAxis(int region, int scaleMode, int percent);
  CDrawTechKLine* IndicatorTarget() const;
  int RegionAtAxisPoint() const;
  void AlignFigures();

  CQVDrawObj* zoomBox_ = nullptr;  // owned
  int mode_ = 0;
  int cursorMode_ = 0;  // 0 off, 1 on, -1 switched off by the user
  int crossY_ = -1;
  bool keyCross_ = false;  // the crosshair was switched on by a cursor key
  POINT axisPoint_{-1, -1};
  POINT rightPress_{-1, -1};                     // a right press on a plot, for its drag
  const CDrawTechKLine* rightFigure_ = nullptr;  // the figure of that press, checked at use
  double scale_[2] = {1.0, 1.0};
  int32_t targetDate_ = -1;
  // mode 1: the records are the static indicator's values (no recalculation)
  bool staticShown_ = false;
  std::unique_ptr<StockUserInfo> pendingMain_;
  uint8_t displayByte_ = 0;
  int period_ = 6;
  MultiPeriodSetting multi_;  // the profile's multi-period, read at every period change
  CString periodName_ = "日线";
  CDrawTechKLine* activeFigure_ = nullptr;    // one of figures_, checked at every use
  CDrawTechKLine* selectedFigure_ = nullptr;  // the same
  int volumeUnit_ = 1;
  int priceUnit_ = 1000;
  int16_t priceDecimals_ = 2;
  int cursor_ = -1;
  int requestsSent_ = 0;
  int forceReload_ = 0;
  // A push asked the server for everything since the pane's last request of
  // its own: the stored records then wait for that answer, and later pushes
  // ask nothing more (each batch subscribes anew, and a server pushes again
  // on every subscription).
  bool askedPastStore_ = false;
  int chartMode_ = KLineChartMode::Plain;
  uint8_t serial_ = 0;
  StockUserInfo* stock_ = nullptr;  // owned copy
  CDrawTechKLine* mainFigure_ = nullptr;
  CDrawTechKLine* indicatorFigure_ = nullptr;
  std::vector<CDrawTechKLine*> figures_;  // owned
  std::vector<std::string> names_;        // parallel to figures_
  std::vector<Region> regions_;
  KLinePaneCore core_;
  KLineRoad road_;
  std::vector<KLineBar> working_;
  // the overlay items' working records, by item (entry 0 unused)
  std::vector<std::vector<KLineBar>> overlayWorking_;
  std::map<const CDrawTechKLine*, size_t> figureItems_;  // overlay figures only
  bool inverse_ = false;
  bool indexOverlay_ = false;
  std::vector<uint32_t> specialDates_;  // sorted
  // the outside information module's items: a date and a title
  struct InfoItem {
    uint32_t date;
    CString title;
  };
  std::vector<InfoItem> infoItems_;
  MarkList marks_;
  CString shownHint_;
};

// The factory through which the views make the K-line pane; also installs
// the maker of the trend figures' dropped formulas.
void RegisterKLinePanes();

#pragma once
// CCutStockTrend, the intraday trend pane of one instrument: the price
// figure with its average line, the volume figure and one sub-figure below
// it (buy/sell power, volume ratio, total holding or an ETF figure), two
// splitter bars, the per-point arrays, the requests for them and the
// answers and pushes that fill them, keys, cursor and tips, overlaid
// instruments, the title line and the information-mine marks.
//
// Modes are bits of the style word: 0x4000 side pane, 0x80000 index side
// pane, 0x200000 multi-day, 0x400000 tick, 0x800000 history day.
//
// Answers are read through their length: a count larger than the answer
// holds gives the points it holds, and no answer makes the pane allocate
// more than MaximumTrendPoints points. A multi-day pane lays every day out
// with the same number of points (DayPointCount). Every pane keeps its own
// scale state and selected overlay.
#include <afxwin.h>
#include <stdint.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "quotation/chart/Figure.h"
#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/Pane.h"
#include "quotation/trend/StockTrendFigure.h"
#include "quotation/trend/TrendStyles.h"
#include "quotation/trend/TrendSubFigures.h"
#include "quotation/trend/TrendTips.h"

namespace TrendCommand {
constexpr UINT ShowVolume = 28403;       // "分时走势"
constexpr UINT ShowVolumeRatio = 28404;  // "量比指标"
constexpr UINT ShowBuySell = 28405;      // "买卖力道"
constexpr UINT ShowHolding = 28406;      // "总持指标"
constexpr UINT RangeStatistics = 28716;  // "阶段统计"
constexpr UINT DeleteOverlay = 28722;    // "删除"
constexpr UINT Today = 29869;            // "当日分时"
constexpr UINT TenPercentAxis = 29892;   // "10%分时图坐标"
constexpr UINT DaysBase = 29947;         // 29948 "最近2日" ... 29958
constexpr UINT ShiftEnter = 29886;
constexpr UINT EtfSettings = 30020;
}  // namespace TrendCommand

// The view commands the pane gives its view.
namespace ViewCommand {
constexpr UINT F1 = 97, F2 = 98;
constexpr UINT UnknownCode = 0x100;  // with the key code of F5
constexpr UINT DataTip = 30021;
}  // namespace ViewCommand

constexpr int PagingTimerDelay = 150;  // milliseconds
constexpr int MaximumOverlays = 3;

// The range statistics of the pane.
#pragma pack(push, 4)
struct TrendRangeStats {
  int32_t startDate = -1, endDate = -1;
  int32_t startTime = -1, endTime = -1;
  CodeInfo code{};
  int32_t count = 0;
  int32_t firstPrice = 0, firstTime = 0;
  int32_t highPrice = 0, highTime = 0;
  int32_t lowPrice = 0, lowTime = 0;
  int32_t lastPrice = 0, lastTime = 0;
  int32_t priceBefore = 0;
  double amount = 0;
  double volume = 0;
  double averageSum = 0;
};
#pragma pack(pop)

// One information-mine item as the pane reads it.
struct InfoMineItem {
  int32_t hhmmss;
  CString text;
};
// The items of one minute as the information tip lists them, "1、text" a
// line; items timed at another minute of the code type's day are left out.
CString ListInfoMineItems(const std::vector<InfoMineItem>& items, short codeType, int minute);

// One item the outside information module writes for a pane: the time
// of the item (hhmmss) at byte 7 and its text from byte 11.
#pragma pack(push, 1)
struct InfoIndexSub {
  uint8_t head[7];
  int32_t hhmmss;
  char text[245];
};
#pragma pack(pop)
static_assert(sizeof(InfoIndexSub) == 256, "an information item is 256 bytes");

// The request code with which the pane hands an information answer to the
// outside information module.
constexpr int InfoExportCode = 0x101;

// What the pane asks of its host beyond the view: message boxes, the run
// log, the information window, the paging list and the request sender.
// Each has a default that the program uses; tests replace them.
struct TrendHost {
  std::function<int(const char* text, const char* caption, UINT type)> messageBox;
  std::function<void(const char* text)> runLog;
  std::function<int(const char* title, const char* text)> showDataTip;
  std::function<void(int serial, RequestList& requests, LengthList& lengths, const StockList& stocks, uint32_t flags)>
      postRequests;
  std::function<StockUserInfo*(StockUserInfo* current, bool forward)> pagingStock;
  // The instrument chosen in the keyboard wizard, null when none: Enter
  // takes it before the typed code text.
  std::function<StockUserInfo*()> wizardStock;
  // The code text the user typed for the keyboard wizard, empty when none:
  // Enter looks it up when no instrument was chosen.
  std::function<CString()> typedText;
  // The outside information module: the serial of its current request, and
  // its data export, which reads an answer and fills the items.
  std::function<int()> infoSerial;
  std::function<int(const uint8_t* answer, int length, int code, std::vector<InfoIndexSub>* items)> infoExport;
};
TrendHost& GetTrendHost();

class CCutStockTrend : public CCutBase, public TrendPaneLink {
 public:
  CCutStockTrend(const RECT& rect, CQVView* view, StockUserInfo* stock, uint32_t style);
  ~CCutStockTrend() override;

  // ---- the pane (StockTrendPane.cpp)
  void Serialize(CArchive& archive) override;
  int SetRect(const RECT& rect, CQVView* view) override;
  void ChangeStock(StockUserInfo* stock) override { ChangeStockTo(stock); }
  int ChangeStockTo(StockUserInfo* stock);
  void ResetForStock();
  // A pane that holds no minutes at all (made for the days before today)
  // asks for today's with the days it is turned to.
  void AskTodayWhenEmpty() {
    if (m_nCount == 0 && m_arDays.empty()) m_bAskToday = 1;
  }
  void AllocPoints(int count);
  void ResetPoints(int count);
  void GrowPoints(int count, int extra, int position);
  void SetPage(int delta);
  int TrendPageSize() const;
  void SetSubFigure(int choice, bool ask);
  void SetDayHead(const uint8_t* record);
  // The pane's price figure draws on the program's shared value scale
  // (sharedtrend) with the figures that joined it; `ClearSharedScale`
  // empties it for the next page that lays its cells out.
  void JoinSharedScale() { sharedtrend::Join(m_pTrendFigure); }
  static void ClearSharedScale() { sharedtrend::Clear(); }
  bool SharesScale() const { return sharedtrend::Holds(m_pTrendFigure); }
  void RecalcLayout(const RECT& rect, CQVView* view, int keep);
  // The points of one day in the multi-day layout: every day, today too,
  // takes all of its points (its minutes and the opening point).
  int DayPointCount() const { return m_nDayPoints; }
  // The point of today's first minute: after the earlier days' in the
  // multi-day layout, else 0. Pushed minutes count from it.
  int TodayFirstPoint() const;
  // Mode 2 clears the main figure's title; another mode sets (non-zero) or
  // clears the title bits of the main figure and lays the pane out again.
  void SetTitleMode(int mode);

  // ---- requests and answers (StockTrendAnswers.cpp)
  void RequestData() override;
  // The pane's packets: the main one first, then the ones it adds.
  std::vector<std::vector<uint8_t>> MakeRequests(StockUserInfo* stock, uint16_t requested);
  void OnAnswerData(const void* answer, CQVView* view) override;
  // The answer with its length, as the frame's dispatch hands it over.
  void TakeAnswer(const void* answer, int length, CQVView* view);
  CString CheckRefPrice();

  // ---- text export (StockTrendExport.cpp)
  // Kind 0 a text file with two tabs after the time head, another kind one
  // tab, kind 2 a picture. 1 when written; -1 after "保存失败" without an
  // instrument, without a main frame, or when the file cannot be written.
  int Export(const char* fileName, int kind, CWnd* window) override;
  CString ExportText(int kind);

  // ---- interaction (StockTrendInput.cpp)
  int OnKey(UINT key, bool ctrl, bool shift, CQVView* view);
  int OnKeyCommand(UINT key);
  // A key as the view passes it: OnKey first, then, when it is not
  // handled, OnKeyCommand.
  int HandleKey(UINT key, bool ctrl, bool shift, CQVView* view);
  // A key the view hands its objects, with Ctrl and Shift as they are held;
  // PgUp, PgDn and an Enter without an instrument for the pane are left to
  // the page.
  int OnKeyDown(UINT key, UINT repeat, UINT flags, CQVView* view) override;
  int OnCommand(UINT command, CQVView* view) override;
  void SetCursor(int index, int y, CQVView* view);
  int GetValuePoint(int index, POINT& out, CTrendFigureBase* figure);
  int RangeStatistics(TrendRangeStats& stats);
  CString GetPointTimeText(int index, int format);
  // The time text of a point as the figures' time axis asks for it: the
  // point's own text in the tick, multi-day, side-pane and history-day
  // modes, otherwise the pane base's time of the minute.
  CString GetTimeText(CString& out, int index, CString& second, int kind) override;
  int HitTestPoint(int x, int y, CQVView* view);
  void OnPagingTimer();
  // The information box's texts for a point and their layout kind (1
  // index, 2 stocks, 256 futures and deferred contracts, 2048 Shanghai
  // spot gold, 64 other gold); ShowCursorInfo keeps them for the view.
  std::vector<CString> PointInfoTexts(int index, int& kind);
  void ShowCursorInfo();
  // Removes "总持指标" unless the instrument is a future and marks the
  // chosen sub-figure and day count.
  void UpdateMenu(CMenu* menu);

  // ---- overlays, title, information mines (StockTrendOverlays.cpp)
  CDrawTStockTrendAdd* AddOverlay(StockUserInfo* stock, CQVView* view);
  void RemoveOverlays(int which, StockUserInfo* stock, bool ask);
  CDrawTStockTrendAdd* FindOverlay(const StockUserInfo* stock);
  std::vector<CString> TitleTexts() const;
  // The compact quote title of a combination view: name, price, change,
  // percentage and current volume, each with its colour; empty where the
  // pane shows its usual title.
  std::vector<std::pair<CString, COLORREF>> CompactTitle() const;
  int DrawTitleLine(CDC* dc, CTrendFigureBase* figure) override;
  // The text of the information window for the point at the position.
  CString InfoMineText(int index) const;
  int ShowInfoMine(POINT point);
  // Whether the point lies in the mine band above the cursor point's items.
  bool IsOverInfoMark(POINT point) const;
  int BuildCalcDays(int first);
  // An answer of the information service (types 0x1n3): the outside module
  // reads it and the items it gives mark their minutes. Answers whether the
  // pane took it.
  int OnInfoAnswer(const void* notification, CQVView* view);
  int TakeInfoAnswer(const void* answer, int length, CQVView* view);
  // An instrument dropped on the pane joins as an overlay (not in side,
  // tick and history-day panes); answers whether it did.
  int OnDropStock(StockUserInfo* stock);
  // A drop on the pane (nothing in side, index side, multi-day and tick
  // panes): a formula (kind 14) goes to the price figure when it is of
  // coloured bars (kind 8), else to the volume figure, which draws it in
  // place of the volume, both calculated over the minute records; an
  // instrument (kind 13, with a main frame) joins as an overlay. Answers
  // whether the pane took it.
  int OnDrop(const CutDropRecord* record);
  // The minute records to the figures that draw a dropped formula.
  void HandCalcDaysToFigures();
  // A stock change takes the overlay of the new instrument out to add it
  // back later.
  void RemoveOverlayOf(StockUserInfo* stock);
  void ReAddOverlay();

  // TrendPaneLink
  TrendScale* GetTrendScale() override { return &m_scale; }
  uint32_t GetPaneStyle() const override { return style_; }
  void RelayoutOverlays(const RECT& rect) override;
  StockUserInfo* GetPaneStock() override { return m_pStock; }
  int GetSelectedOverlay() const override { return m_nSelectedOverlay; }
  void SetSelectedOverlay(int ordinal) override { m_nSelectedOverlay = ordinal; }
  // A multi-day pane's time axis has a division a day.
  int TimeAxisStep(int points) const override;
  // The overlay whose legend entry in the title line lies under the point
  // becomes the selected one; answers whether one did.
  bool HitTestOverlayLegend(int x, int y, CDC* dc);
  // The context menu's id: -1 none (side panes), 24300 the trend menu.
  // With the ETF choice the pane tracks its own menu of series at the
  // mouse and answers -100.
  int GetMenuID() const;
  // The context menu for a request of the view: 38 the zoom menu, which
  // here holds the range statistics only; otherwise, over an overlay's
  // legend entry, the menu that removes the overlay. The menu goes to the
  // caller's service; answers 1 when it did.
  typedef std::function<int(CMenu* menu, POINT point)> MenuService;
  int OnContextMenu(int request, POINT point, const MenuService& service, CDC* dc = nullptr);
  // The ETF series menu: the choosable series, the held ones checked, and
  // the settings command.
  CMenu* MakeEtfMenu() const;
  // A series id toggles that series and asks again; the settings command
  // goes to the frame.
  int OnEtfMenuChoice(UINT id, CQVView* view);

  void Draw(CDC* dc, const RECT& clip) override;
  StockUserInfo* GetStock() override { return m_pStock; }

  // ---- the members
  POINT m_ptLastMouse{-1, -1};
  int m_nCursorY = -1;
  CDrawTStockTrend* m_pTrendFigure = nullptr;
  CDrawTVolume* m_pVolumeFigure = nullptr;
  CDrawTVolumeRatio* m_pVolumeRatioFigure = nullptr;
  CDrawTBuySellPower* m_pBuySellFigure = nullptr;
  CDrawTTotalHolding* m_pHoldingFigure = nullptr;
  CDrawTStockTrend* m_pEtfFigure = nullptr;
  CTrendFigureBase* m_pMainFigure = nullptr;
  CTrendFigureBase* m_pLowerFigure = nullptr;
  CDrawYSplitter* m_pSplitters[2] = {};
  // The overlays by their code text, in the order they were added.
  std::vector<CDrawTStockTrendAdd*> m_mapOverlays;
  int m_nCapacity = 0;
  std::vector<TrendPriceRecord> m_pPoints;
  std::vector<int32_t> m_pVolume, m_pAvgPrice, m_pVolumeRatio, m_pBuyVolume, m_pSellVolume, m_pHolding;
  std::vector<StockDayRecord> m_pCalcDays;
  int m_nCount = 0;
  int m_lRefPrice = 0;
  double m_dTotalVolume = 0;
  double m_dTotalAmount = 0;
  int m_nCursor = -1;
  int m_nPage = -1;
  ETFDataMap m_mapEtfSeries;
  ETFDataMap m_mapEtfDefault;
  int m_nDayPoints = 241;
  int m_nVolumeUnit = 100;
  float m_fPriceUnit = 1000.0f;
  int m_nDecimals = 2;
  int m_nSubFigure = '0';
  int m_bNarrow = 0;
  CTrendFigureBase* m_pMouseFigure = nullptr;
  CString m_strDate;
  int m_nPrevDays = 0;
  uint8_t m_bAskToday = 0;
  // Today's minutes came in an answer (not from pushes alone) since the
  // last reset: a pane turned to the days without them asks for today's too,
  // until they come.
  bool m_bTodayTaken = false;
  uint8_t m_dayHead[224] = {};
  std::vector<std::vector<uint8_t>> m_arDays;  // heads of the loaded previous days, oldest first
  TrendScale m_scale;
  int16_t m_nLegendRight = 0;
  uint8_t m_bRateAverage = 0;
  UINT_PTR m_nPageTimer = 0;
  StockUserInfo* m_pStock = nullptr;
  int m_nCursorShown = 0;
  int m_nTitleMode = 0;
  int m_nSelectedOverlay = -1;
  // Information-mine items per point index (set by the information answer).
  std::map<int, std::vector<InfoMineItem>> m_infoItems;
  std::vector<CString> m_infoTexts;
  int m_nInfoKind = 0;
  StockUserInfo m_pendingOverlay;
  bool m_hasPendingOverlay = false;
  // The code typed on the keyboard, looked up on Enter.
  CString m_typedCode;
  // The serial the pane's newest requests carry (-1 before the first): their
  // answers stay the pane's when other pages have asked since.
  int m_nAskSerial = -1;

 private:
  void CreateFigures(StockUserInfo* stock, CQVView* view);
  void HandToFigures(int first, int high, int low, bool sub);
  void TakeMinuteTrend(const AnswerReader& answer);
  void TakeOverlayTrend(const AnswerReader& answer);
  void TakeBuySell(const AnswerReader& answer);
  void TakeHolding(const AnswerReader& answer);
  void TakeTicks(const AnswerReader& answer);
  void TakeEtfSeries(const AnswerReader& answer);
  void TakeDayTrend(const AnswerReader& answer);
  void TakeIndexTrend(const AnswerReader& answer);
  void TakeRealTimePush(const AnswerReader& answer);
  void TakeTrendPush(const AnswerReader& answer);
  int TakeOverlayAnswer(const AnswerReader& answer);
  void InsertDay(const AnswerReader& answer);
  void FillGap(int from, int to);
  int AverageOf(int fallback) const;
  int VolumeRatioOf(int index) const;
  bool IsListedSpot() const;
  bool HasNoAmount() const;
  uint16_t MarketClassOf() const;
  void MoveCursorBy(int index, CQVView* view);
  void SubFigureChosen();
  // The plot options each figure takes for the chosen sub-figure.
  void ApplyLayoutBits(int choice, CQVView* view);
  void DeleteDayHeads();
  // Zeroed points into, or points out of, every array at a position.
  void InsertPoints(int at, int count);
  void ErasePoints(int at, int count);
  void RunLog(int line, const CString& text);
  std::vector<uint8_t> MakeDayRequest(int day, int length);
};

// The factory through which the views make the trend pane.
void RegisterTrendPanes();

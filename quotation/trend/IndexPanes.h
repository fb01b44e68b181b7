#pragma once
// The panes that show several index trends side by side, each index in a
// price figure of its own with its name, last value and change in the
// figure's title band:
// - CCutMulIndex, the category index pane: six sub-indices of one bourse
//   in two rows of three price figures, without volume;
// - CCutSHSZIndex, the two-index pane: the Shanghai composite ("1A0001")
//   over the Shenzhen component index ("2A01"), each with a price and a
//   volume figure.
// Every index has its own request (type 0x703) keyed by its price figure;
// an answer is taken by the index whose figure is its key and whose code is
// its code. Pushes (0x0A01) extend every index that has an entry.
//
// CDrawTMajorIndexTrend is the index price figure: the minute values on a
// scale centred on the index's previous close.
#include <afxwin.h>
#include <stdint.h>

#include <map>
#include <vector>

#include "quotation/chart/Pane.h"
#include "quotation/trend/StockTrendFigure.h"
#include "quotation/trend/StockTrendPane.h"
#include "quotation/trend/TrendSubFigures.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

class CDrawTMajorIndexTrend : public CDrawTStockTrend {
 public:
  // The plot of an index figure has a title band of `titleBand` pixels.
  CDrawTMajorIndexTrend(const RECT& rect, uint32_t extraStyle, int titleBand);
  // count 0 clears the figure; series 1 is the minute points, series 2 (or
  // null) the lead line, drawn as the figure's average line and widening
  // its range, series 3 (or null) the rising minus falling stocks.
  void OnUpdate(const TrendDataRecord& record, CQVView* view);
  void SetBasePrice(int base) { basePrice = base; }
  CString GetHelpID() const override { return "[大盘-分时走势]"; }
  // The figure, then the rising minus falling bars from the middle of the
  // plot: up in the rising colour, down in the falling one, 100 reaching
  // the plot's edge.
  void Draw(CDC* dc, const RECT& clip) override;

  int basePrice = 0;
  const int32_t* upMinusDown = nullptr;
};

// Whether a code type is a stock-market index's: market class 0x1000,
// bourse bits set and code kind 0 or 14.
bool IsStockIndexCode(uint16_t type);
// The other code of the two main indices ("1A0001" and "000001", "2A01"
// and "399001", case ignored); any other code as it is.
CString IndexCodeAlias(const char* code);

// One index of a multi-index pane.
struct IndexTrendSlot {
  StockUserInfo stock;
  CDrawTMajorIndexTrend* price = nullptr;
  CDrawTVolume* volume = nullptr;  // the two-index pane only
  int basePrice = 0;
  int count = 0;
  int capacity = 0;
  uint32_t lastTotal = 0;  // the two-index pane only
  std::vector<TrendPriceRecord> points;
  std::vector<int32_t> volumes;  // the two-index pane only
};

// What the two multi-index panes share: the indices, their requests,
// answers, titles, keys and cursor.
class CCutIndexGroup : public CCutBase, public TrendPaneLink {
 public:
  ~CCutIndexGroup() override = default;

  int SetRect(const RECT& rect, CQVView* view) override;
  void RequestData() override;
  // One 28-byte packet per index, keyed by its price figure.
  std::vector<std::vector<uint8_t>> MakeRequests(uint8_t serial) const;
  void OnAnswerData(const void* notification, CQVView* view) override;
  // The answer with its length; answers whether an index took it.
  int TakeAnswer(const void* answer, int length, CQVView* view);
  void Draw(CDC* dc, const RECT& clip) override;
  // Cursor keys: Esc, End, Home, Left and Right (with Ctrl by a quarter of
  // the shown points or to the ends). 1 when handled.
  int OnKey(UINT key, bool ctrl, CQVView* view);
  int OnKeyDown(UINT key, UINT, UINT, CQVView* view) override {
    return OnKey(key, (GetKeyState(VK_CONTROL) & 0x8000) != 0, view);
  }
  virtual void MoveCursorTo(int index);
  virtual void RecalcLayout(const RECT& rect, CQVView* view, int keep) = 0;
  // The indices' stocks (CCutBase keeps them as the pane's stock list).
  void Serialize(CArchive& archive) override;

  // TrendPaneLink: the name, last value and change of the figure's index.
  int DrawTitleLine(CDC* dc, CTrendFigureBase* figure) override;

  bool IsReady() const { return ready_; }
  const std::vector<IndexTrendSlot>& Slots() const { return slots_; }
  std::vector<IndexTrendSlot>& Slots() { return slots_; }
  int GetCursor() const { return cursor_; }
  CQVDrawObj* GetActiveChild() const { return activeChild_; }

 protected:
  CCutIndexGroup(CQVView* view, int count, bool withVolume);
  // Sets every index's figures up for its stock (with the ready flag).
  void SetUpFigures();
  void AddSplitter(CQVDrawObj* bar, uint32_t id);
  // Takes the figure into this pane and its view.
  void AdoptFigure(CTrendFigureBase* figure, CQVView* view);
  IndexTrendSlot* SlotOfFigure(const CQVBase* figure);
  virtual void UpdateFigures(IndexTrendSlot& slot, int start);
  virtual void TakePush(const uint8_t* answer, int length);
  // What a pane keeps of a pushed minute beside its price and volume, told
  // before the figures are updated: the minute, the count before the push
  // and the push's entry with the bytes it holds.
  virtual void TakePushedMinute(IndexTrendSlot& slot, int minute, int countBefore, const uint8_t* entry,
                                int64_t entryLength) {}
  // The trend answer of the request type (0x703: 8-byte minutes; 0x702:
  // 16-byte minutes whose first 8 bytes are the same).
  virtual bool TakeTrend(const uint8_t* answer, int length);
  virtual uint16_t TrendType() const;
  // The trend answers the pane takes (its request type).
  virtual bool AcceptsTrend(uint16_t type) const { return type == TrendType(); }
  // Whether the answer is of the pane's newest requests (their serial, one
  // of the indices' figures as key): it stays the pane's when other pages
  // have asked since and moved the program's serial on.
  bool IsOwnNewestAnswer(const void* answer) const;

  std::vector<IndexTrendSlot> slots_;
  std::vector<CQVDrawObj*> splitters_;
  bool withVolume_ = false;
  bool ready_ = false;
  CQVDrawObj* activeChild_ = nullptr;
  int zoomStep_ = 0;
  int cursor_ = -1;
  // The serial the pane's newest requests carry (-1 before the first).
  int askSerial_ = -1;
};

// The category index pane ("[大盘-分类指数走势]").
class CCutMulIndex : public CCutIndexGroup {
 public:
  CCutMulIndex(StockUserInfo* stock, CQVView* view);
  // Sets the six figures up again with the same six indices.
  void ChangeStock(StockUserInfo* stock) override;
  // Loading reads the six indices and sets the figures up for them.
  void Serialize(CArchive& archive) override;
  void RecalcLayout(const RECT& rect, CQVView* view, int keep) override;
  CString GetHelpID() const override { return "[大盘-分类指数走势]"; }

  static constexpr int IndexCount = 6;

 private:
  // From the bourse of the stock's code type: the named entries after the
  // kind's first index plus 3, "2D01" skipped.
  void ChooseIndices(const StockUserInfo* stock);
};

// The two-index pane ("[大盘-上证深证走势]").
class CCutSHSZIndex : public CCutIndexGroup {
 public:
  CCutSHSZIndex(StockUserInfo* stock, CQVView* view);
  // The indices shown are fixed: a stock change keeps them.
  void ChangeStock(StockUserInfo*) override {}
  void RecalcLayout(const RECT& rect, CQVView* view, int keep) override;
  CString GetHelpID() const override { return "[大盘-上证深证走势]"; }

  static constexpr int IndexCount = 2;
};

// The index trend pane ("[大盘-分时走势]"): one index with its price and
// volume figures. On the lead pages (display kinds 18 and 27) it asks for
// the lead trend (0x702), whose minutes also carry the lead value and the
// rising and falling stocks: the figure draws the lead line and the rising
// minus falling bars. The cursor's minute goes to the information box
// (date, time, value, change, volume).
class CCutMajorIndexTrend : public CCutIndexGroup {
 public:
  CCutMajorIndexTrend(StockUserInfo* stock, CQVView* view);
  // Shows another index: everything of the former one cleared.
  void ChangeStock(StockUserInfo* stock) override;
  void RecalcLayout(const RECT& rect, CQVView* view, int keep) override;
  CString GetHelpID() const override { return "[大盘-分时走势]"; }
  // The cursor line is erased and drawn again on the view's window.
  void MoveCursorTo(int index) override;
  // The figures, then the cursor line in cursor mode.
  void Draw(CDC* dc, const RECT& clip) override;
  // The price figure's title: the index's name in the inverse of the
  // background, "分时", on a lead page "均线" and "领先", then "成交量",
  // each in its line's colour; nothing without an index.
  int DrawTitleLine(CDC* dc, CTrendFigureBase* figure) override;
  // The vertical cursor line at the cursor minute, from below the price
  // plot's top margin down to the volume plot's bottom edge, inverted with
  // the pen of "移动光标线": drawing it twice takes it away. Nothing
  // without a cursor.
  void DrawCursorLine(CDC* dc);
  // PgUp and PgDn page to the previous and next index of the view's list
  // (not on a lead page), Up and Down step the zoom of both figures (0 to
  // 7); else the cursor keys.
  int OnKeyDown(UINT key, UINT, UINT, CQVView* view) override;

  bool IsLeadPage() const;
  // Trend information of the index's code or its alias is the index's.
  bool IsIndexCode(const char* code) const;
  const StockUserInfo& AliasStock() const { return alias_; }
  // Filled by lead answers only (empty before the first).
  const std::vector<int32_t>& LeadLine() const { return lead_; }
  const std::vector<int32_t>& UpMinusDown() const { return upDown_; }
  // The information box's values of a minute: date, time, value, change,
  // volume; empty outside the minutes.
  std::vector<CString> PointInformation(int index) const;
  int ZoomStep() const { return zoomStep_; }
  // The items of the price figure's title line, in their order, each with
  // its colour; none without an index.
  virtual std::vector<std::pair<CString, COLORREF>> TitleItems() const;

  // The box kind of an index's minutes.
  static constexpr uint32_t InfoBoxKind = 1;

  // ---- information mines
  // An information answer of the outside module's current request (type
  // with 3 in its low digit and 0x100, the module's serial) goes to the
  // module, a copy of it; the items it gives mark the index's minutes at
  // their times.
  void OnNotifyData(const void* notification, CQVView* view) override;
  int TakeInfoNotification(const void* data, int length, CQVView* view);
  // The lines "n、title" of the items of the first minute with items
  // within three minutes of `index` whose times are that minute; empty
  // when there is none.
  CString InformationText(int index) const;
  // Whether the point lies in the information strip (the price plot's top
  // 17 pixels) and the cursor minute has items near it.
  int RouteMouse(POINT point) const;
  // A click in the strip shows the items of the minute under the point as
  // "大盘信息地雷" in the view's information box; its answer, else 0.
  int OnInfoClick(POINT point);

 protected:
  uint16_t TrendType() const override;
  bool TakeTrend(const uint8_t* answer, int length) override;
  // A push before the first trend answer has no minutes to go on from and
  // is left alone.
  void TakePush(const uint8_t* answer, int length) override;
  void UpdateFigures(IndexTrendSlot& slot, int start) override;
  // Once a lead answer came: the pushed minute's lead value (0: as the
  // minute before) and rising minus falling stocks; skipped minutes repeat
  // the lead value and have no difference.
  void TakePushedMinute(IndexTrendSlot& slot, int minute, int countBefore, const uint8_t* entry,
                        int64_t entryLength) override;

 private:
  void TakeStock(const StockUserInfo* stock);
  StockUserInfo alias_;
  std::vector<int32_t> lead_, upDown_;
  int leadBase_ = 0;  // the previous close of the last lead answer
  // The information module's items by minute (their points carry bit 0).
  std::map<int, std::vector<InfoMineItem>> infoItems_;
};

// The index pane with an indicator under the volume ("[大盘-分时走势]"),
// chosen by the display kind: 21 and 30 the ADL figure (request 0x704), 22
// and 31 the long-short figure (0x705: rising minus falling stocks), 23 and
// 32 the buy/sell power (0x706). Any other kind has neither a third figure
// nor an index. Every index trend answer 0x703 to 0x706 is taken; an
// indicator value of 0 repeats the minute before (ADL, buy and sell).
class CCutMajorIndexADLBBI : public CCutMajorIndexTrend {
 public:
  CCutMajorIndexADLBBI(StockUserInfo* stock, CQVView* view, int kind);
  void ChangeStock(StockUserInfo* stock) override;
  // The pane, then the display kind (32 bits); a loaded kind builds its
  // third figure.
  void Serialize(CArchive& archive) override;
  void RecalcLayout(const RECT& rect, CQVView* view, int keep) override;
  void MoveCursorTo(int index) override;
  // Up and Down step the zoom, no paging; else the cursor keys.
  int OnKeyDown(UINT key, UINT repeat, UINT flags, CQVView* view) override;
  // The active child's help text when a child is active.
  CString GetHelpID() const override;
  // On the price figure: the index's name, "分时", "成交量" and the third
  // figure's title ("ADL 指标", "多空指标" or "买卖力道"), each in the
  // colour of its line; nothing without an index.
  std::vector<std::pair<CString, COLORREF>> TitleItems() const override;
  // The third figure's title item.
  const char* LowerTitle() const;

  int Kind() const { return kind_; }
  CTrendFigureBase* LowerFigure() const { return lower_; }
  CDrawTMajorIndexADL* LineFigure() const { return line_; }
  CDrawTBuySellPower* PowerFigure() const { return power_; }
  const std::vector<int32_t>& Values() const { return values_; }  // ADL or long-short
  const std::vector<int32_t>& Buy() const { return buy_; }
  const std::vector<int32_t>& Sell() const { return sell_; }

 protected:
  uint16_t TrendType() const override { return requestType_; }
  bool AcceptsTrend(uint16_t type) const override {
    return type >= answertype::IndexTrend && type <= answertype::IndexBuySell;
  }
  bool TakeTrend(const uint8_t* answer, int length) override;
  void TakePush(const uint8_t* answer, int length) override;
  void UpdateFigures(IndexTrendSlot& slot, int start) override;

 private:
  void MakeLowerFigure();
  void SizeArrays();
  int kind_ = 0;
  uint16_t requestType_ = 0;
  CTrendFigureBase* lower_ = nullptr;
  CDrawTMajorIndexADL* line_ = nullptr;  // ADL or long-short
  CDrawTBuySellPower* power_ = nullptr;
  bool bbi_ = false;
  std::vector<int32_t> values_, buy_, sell_;
};

// The factories of the index panes (PaneClass::IndexTrend, IndexADLBBI,
// MultiIndex and TwoIndex).
void RegisterIndexPanes();

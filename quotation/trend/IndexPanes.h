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

#include <vector>

#include "quotation/chart/Pane.h"
#include "quotation/trend/StockTrendFigure.h"
#include "quotation/trend/TrendSubFigures.h"

class CDrawTMajorIndexTrend : public CDrawTStockTrend {
 public:
  // The plot of an index figure has a title band of `titleBand` pixels.
  CDrawTMajorIndexTrend(const RECT& rect, uint32_t extraStyle, int titleBand);
  // count 0 clears the figure; series 1 is the minute points.
  void OnUpdate(const TrendDataRecord& record, CQVView* view);
  void SetBasePrice(int base) { basePrice = base; }
  CString GetHelpID() const override { return "[大盘-分时走势]"; }

  int basePrice = 0;
};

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
  void MoveCursorTo(int index);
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
  IndexTrendSlot* SlotOfFigure(const CQVBase* figure);
  void UpdateFigures(IndexTrendSlot& slot, int start);
  void TakePush(const uint8_t* answer, int length);
  bool TakeTrend(const uint8_t* answer, int length);

  std::vector<IndexTrendSlot> slots_;
  std::vector<CQVDrawObj*> splitters_;
  bool withVolume_ = false;
  bool ready_ = false;
  CQVDrawObj* activeChild_ = nullptr;
  int zoomStep_ = 0;
  int cursor_ = -1;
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

// The factories of the two panes (PaneClass::MultiIndex and TwoIndex).
void RegisterIndexPanes();

#pragma once
// CDrawSpread, the price ladder of the right-bottom pane's price page: the
// volume traded today at each price, split into the volume traded at the
// best ask (to the left of the centre line, in the rising colour) and at
// the best bid (to the right, in the falling colour), on a price grid
// centred on the reference price, with price labels left, volume labels
// below and a header band showing the selected level (mouse or arrow keys,
// a cursor line marks it). It asks for the day's ticks itself (0x0601, or
// 0x0604 of the day a history page shows) and follows the tick and
// real-time pushes.
#include <memory>
#include <vector>

#include "quotation/panels/QuoteTableBase.h"

struct StockTick;

// One price of the ladder.
struct SpreadLevel {
  int32_t price;
  int32_t bidVolume;  // traded at or nearer to the best bid
  int32_t askVolume;  // traded at or nearer to the best ask
};
static_assert(sizeof(SpreadLevel) == 12, "a level is 12 bytes");

// The layout nibble of the panel ladder.
constexpr uint32_t SpreadPanelLayout = 0x2000;

class CDrawSpread : public CQVDrawObj {
  DECLARE_DYNCREATE(CDrawSpread)
 public:
  CDrawSpread();
  // The margins around the plot: left, top, right, bottom.
  CDrawSpread(const RECT& rect, const RECT& margins);
  ~CDrawSpread() override;

  void UpdateStock(const StockUserInfo* stock, int flag, CQVView* view);
  void SetStock(const StockUserInfo* stock) override { UpdateStock(stock, 0, GetView()); }
  void ClearLevels();
  int SetRect(const RECT& rect, CQVView* view) override;
  void* MakeAskData(void* stockOut, int serial, int b, int16_t* length, int c, int d, int e) override;
  void OnAnswerData(const void* notification, CQVView* view) override;
  void Draw(CDC* dc, const RECT& clip) override;
  int HitTestHandle(int x, int y, CQVView* view, int select, UINT flags) override;
  int OnKeyDown(UINT key, UINT repeat, UINT flags, CQVView* view) override { return OnKey(key, repeat, flags, view); }
  virtual int OnKey(UINT key, UINT repeat, UINT flags, CQVView* view);
  int OnMouseWheel(UINT flags, short delta, int x, int y) override;
  virtual RECT GetHandleRect(int handle, CQVView* view);

  // Adds ticks; `full` starts from nothing, `reference` 0 takes the
  // instrument's previous close.
  void AddTicks(const StockTick* ticks, int count, bool full, CQVView* view, int32_t reference);
  void CalcGrid();
  void SetRowHeight(int height);
  void SetColumnWidth(int width);
  void SetRowCount(int count);
  void SetColumnCount(int count);

  const std::vector<SpreadLevel>& Levels() const { return levels_; }
  int GetRowCount() const { return rowCount_; }
  int GetColumnCount() const { return columnCount_; }
  int GetReferencePrice() const { return reference_; }
  int GetHalfRange() const { return halfRange_; }
  int GetSelectedLevel() const { return selected_; }
  bool IsCursorShown() const { return cursorShown_; }
  const RECT& GetPlotRect() const { return plot_; }
  // The text of a raw price with the ladder's unit and decimals.
  CString PriceText(int32_t price) const;

 private:
  void PlotFromRect(const RECT& rect);
  int LevelIndex(int32_t price, bool& found) const;
  int YOfPrice(int32_t price) const;
  void Redraw(CQVView* view);

  int topPrice_ = 0, bottomPrice_ = 0, largest_ = 0, reference_ = 0, halfRange_ = 0;
  int rowHeight_ = 18, rowCount_ = 0, columnWidth_ = 36, columnCount_ = 0, thickness_ = 1;
  bool rowsFixed_ = false, columnsFixed_ = false;
  RECT plot_{};
  RECT margins_{};
  std::vector<int> rowY_, columnX_;
  int lineWidth_ = 1;
  int priceUnit_ = 1000, decimals_ = 2;
  uint32_t previousTotal_ = 0;
  int lotSize_ = 100;
  double volumePerColumn_ = 0, pricePerRow_ = 0;
  std::vector<SpreadLevel> levels_;
  std::vector<int> levelY_, levelPrices_, rowPrices_;
  int lastLevel_ = -1;
  bool cursorShown_ = false;
  int selected_ = 0;
  // The serial of the ladder's own newest request (-1 before one).
  int askSerial_ = -1;
};

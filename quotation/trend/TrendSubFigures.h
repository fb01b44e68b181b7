#pragma once
// The sub-figures below the trend price figure: the volume bars, the volume
// ratio line, the total holding line and the buy/sell power (two lines and
// their difference as bars around a zero line). None computes its series:
// the pane hands its arrays over with SetData, and the figure keeps a value
// range, draws and shows the value at the cursor in its title line.
//
// The ratio and buy/sell ranges only widen until a reset (point count 0);
// the volume and holding ranges start again from an update at index 0.
#include <vector>

#include "quotation/trend/StockTrendFigure.h"

// One item of a sub-figure's title line as it is drawn.
struct SubTitleItem {
  CString text;
  double value;
  COLORREF colour;
  int decimals;
  // whether the value is written after the text (0 too); a name alone has none
  bool valued = true;
};

class CDrawTVolume : public CTrendFigureBase {
 public:
  explicit CDrawTVolume(const RECT& rect, int extraFlags = 0);
  void SetData(const TrendDataRecord& record, CQVView* view);
  int ExchangeScale(TrendScaleRecord* record, int set, CQVView* view);
  void Draw(CDC* dc, const RECT& clip) override;
  // The bars of a replay, from its first point up to its position; the
  // title end stays.
  using CTrendFigureBase::DrawReplay;
  void DrawReplay(CDC* dc);
  void DrawReplay(CDC* dc, const RECT&) override { DrawReplay(dc); }
  void Recalc() override;
  // The title word: "跳动量   " for market class 0x8000 and bourse 0x6300.
  CString TitleWord() const;
  // A bar's style: 33 below the point before it, else 34.
  int BarStyleOf(int index) const;

  int drawFlag = 1;
  int pointCount = 0;
  const int32_t* volume = nullptr;
  const TrendPriceRecord* points = nullptr;
};

// The line figures share their range taking and their title line.
class CTrendLineFigure : public CTrendFigureBase {
 public:
  using CTrendFigureBase::CTrendFigureBase;
  void Recalc() override;
  // The items of the title line, the value at the cursor among them.
  virtual std::vector<SubTitleItem> TitleItems() const { return {}; }
  // Draws the title line: the band is erased when the cursor moved since
  // the last title. Nothing without a cursor or series (answers 0).
  virtual int DrawTitle(CDC* dc);
  int pointCount = 0;

 protected:
  // Widens the range to the series; answers whether it changed.
  void TakeRange(const std::vector<const int32_t*>& series, int first, CQVView* view);
  // Whether the series the title shows are there.
  virtual bool HasTitleSeries() const { return false; }
};

class CDrawTVolumeRatio : public CTrendLineFigure {
 public:
  explicit CDrawTVolumeRatio(const RECT& rect);
  void SetData(const TrendDataRecord& record, CQVView* view);
  void SetCursor(int index, CDC* dc);
  void Draw(CDC* dc, const RECT& clip) override;
  std::vector<SubTitleItem> TitleItems() const override;

  const int32_t* ratio = nullptr;

 protected:
  bool HasTitleSeries() const override { return ratio != nullptr; }
};

class CDrawTTotalHolding : public CTrendLineFigure {
 public:
  explicit CDrawTTotalHolding(const RECT& rect);
  void SetData(const TrendDataRecord* record, CQVView* view);
  void SetDataCount(int count) override;
  int SetCursor(int index, CDC* dc);
  void Draw(CDC* dc, const RECT& clip) override;
  std::vector<SubTitleItem> TitleItems() const override;
  // Its title erases only the first 140 pixels of the band.
  int DrawTitle(CDC* dc) override;

  std::vector<int32_t> holding;  // the own copy, one per point of the capacity
};

class CDrawTBuySellPower : public CTrendLineFigure {
 public:
  explicit CDrawTBuySellPower(const RECT& rect);
  void SetData(const TrendDataRecord& record, CQVView* view);
  void SetDataCount(int count) override;
  int SetCursor(int index, CDC* dc);
  void Draw(CDC* dc, const RECT& clip) override;
  std::vector<SubTitleItem> TitleItems() const override;
  // The zero line's y for the differences of the shown points; -1 when
  // every difference is 0 (no bars).
  int ZeroLineY();

  const int32_t* buy = nullptr;
  const int32_t* sell = nullptr;
  std::vector<int32_t> difference;

 protected:
  bool HasTitleSeries() const override { return buy && sell; }
};

// The line figures under an index's volume: the ADL ("[大盘-ADL指标]") and,
// its twin, the long-short figure CDrawTBBI ("[大盘-多空指标]"). The pane's
// array is series 1; the range widens from 0 until a reset (point count 0)
// and keeps whole numbers; the title shows the value at the cursor.
class CDrawTMajorIndexADL : public CTrendLineFigure {
 public:
  explicit CDrawTMajorIndexADL(const RECT& rect);
  void SetData(const TrendDataRecord& record, CQVView* view);
  void SetCursor(int index, CDC* dc);
  void Draw(CDC* dc, const RECT& clip) override;
  std::vector<SubTitleItem> TitleItems() const override;

  const int32_t* values = nullptr;

 protected:
  bool HasTitleSeries() const override { return values != nullptr; }
  struct Look {
    const char* help;
    uint32_t flags;
    int axisColour, lineColour;
    const char* name;
    const char* value;
  };
  CDrawTMajorIndexADL(const RECT& rect, const Look& look);
  Look look_;
};

class CDrawTBBI : public CDrawTMajorIndexADL {
 public:
  explicit CDrawTBBI(const RECT& rect);
};

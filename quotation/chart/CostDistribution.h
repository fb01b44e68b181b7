#pragma once
// The moving cost distribution: each recent day's volume spread over its
// price range and summed per pixel row of a plot, going back from the shown
// day until the circulating capital is used up, banded by the age of the
// volume; the summary (profit share, band percentages) and the legend texts.
// The triangle weights are computed in 64 bits, so large volumes keep their
// weight.
#include <stdint.h>

#include <vector>

#include "quotation/chart/Figure.h"

// The settings record ("MoveCostData" of section "UserData"), 148 bytes.
#pragma pack(push, 1)
struct MoveCostSettings {
  int32_t mode = 1;  // 1 triangle, 2 even
  int32_t unread[4] = {0, 0, 0, 0};
  int32_t spans[10] = {5, 10, 15, 20, 25, 30, 35, 40, 45, 50};
  int32_t ages[10] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
  int32_t recent[10] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
  int32_t ageCount = 10;
  int32_t recentCount = 10;
};
#pragma pack(pop)
static_assert(sizeof(MoveCostSettings) == 148, "the cost settings record is 148 bytes");

// The views, by display option bits.
namespace CostView {
constexpr uint32_t ByAge = 0x1000000;
constexpr uint32_t ByRecency = 0x2000000;
constexpr uint32_t FiveShades = 0x800000;
}  // namespace CostView

constexpr int CostBands = 11;
constexpr int CostRows = 1000;

struct CostResult {
  bool done = false;
  int dayCount = 0;  // used when the circulating capital is not available
  double largest = 1.0;
};

struct CostSummary {
  int date = 0;
  float profitShare = 0;
  float closeRow = 0;
  float agePercent[CostBands] = {};
  float recentPercent[CostBands] = {};
};

// One palette entry: a band index and its colour.
struct MoveCostParam {
  uint8_t band = 0;
  COLORREF colour = 0;
};
// The palette of the drawing: the scheme's colour and pen, and 11 entries
// for the bands 0 to 10.
struct CostPalette {
  ColorProperty scheme;
  std::vector<MoveCostParam> entries;
};

// Fills the palette from a scheme colour item for the view: by age entry 0
// RGB(r, 255, 0) and entry k RGB(r, 28(k-1), b); by recency entry 10
// RGB(r, 255, 0) and entry k RGB(r, 28k, 255 - 28k); five shades entry 10
// the background and entry k the scheme darkened by 25k (modulo 256).
void ApplyChartColorScheme(const ColorProperty& scheme, uint32_t view, CostPalette& palette);
// Entry `band`'s colour from the base colour by the view's rule.
void SetMoveCostColor(CostPalette& palette, int band, uint32_t view, int red, int green, int blue);
// The settings record as one profile value of raw bytes ("UserData",
// "MoveCostData"); a stored value of another size is not taken.
BOOL SaveMoveCostData(const MoveCostSettings& settings);
int LoadMoveCostData(MoveCostSettings& settings);
// The program's settings record (read from the profile on first use) and
// its palette; the settings dialog edits them in place.
MoveCostSettings& GetMoveCostSettings();
CostPalette& GetMoveCostPalette();

class CGraphics;

class CostDistribution {
 public:
  // Plot height and vertical range of the figure's plot.
  CostDistribution(int height, double max, double min) : height_(height), max_(max), min_(min) {}

  // The band of day i for shown day a and first day f, or -1.
  static int BandOfDay(const int32_t* thresholds, int count, int a, int f, int i);
  // `capital` is the circulating capital in shares (negative: not available).
  int Calc(const StockDayRecord* days, int count, int shown, double capital, uint32_t view,
           const MoveCostSettings& settings, CostResult& result);

  // Inside the plot's paint bracket: a line per row and band, the band
  // outlines and the legend in `legend`; 0 when the result is not done or
  // the palette lacks its 11 entries.
  int Draw(CGraphics* plot, const CostResult& result, const CostPalette& palette, const RECT& legend, uint32_t view,
           uint32_t options, double capital, const MoveCostSettings& settings) const;

  double At(int band, int row) const { return table_[band][row]; }
  const CostSummary& Summary() const { return summary_; }

 private:
  int height_;
  double max_, min_;
  std::vector<std::vector<double>> table_ = std::vector<std::vector<double>>(CostBands, std::vector<double>(CostRows));
  CostSummary summary_;
};

// "获利盘：%.2f%%" and "套牢盘：%.2f%%" of a profit share.
CString ProfitText(float share);
CString LossText(float share);
// The circulating capital in units of 100: "流通盘：-", "流通盘：%.2f亿" or
// "流通盘：%.2f万".
CString CapitalText(double capital);

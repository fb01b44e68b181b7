/*
 * Computes and draws how traded volume spreads over price. Calc walks back from one day, spreads
 * each day's volume over the rows between its high and low in table_, one band per age group, then
 * turns the bands into running totals and fills summary_. Draw reads table_ and summary_, so Calc
 * has to succeed first with the same view, and ApplyChartColorScheme has to have filled the
 * palette. Row 0 stands for max_, and higher rows for lower prices. The settings are kept as one
 * binary profile value.
 */
#include "quotation/chart/CostDistribution.h"

#include <string.h>

#include <algorithm>
#include <memory>

#include "quotation/chart/BaseDC.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/Plot.h"

namespace {}  // namespace

// Sorts day i by its distance back from day a; the thresholds have to ascend. With 5, 10, 20, a =
// 100 and f = 50, day 97 gives 0, day 92 gives 1, day 85 gives 2 and day 70 gives 3. Ranges share
// their ends and the first match wins, so day 90 gives 1. -1 means that no range fits.
int CostDistribution::BandOfDay(const int32_t* thresholds, int n, int a, int f, int i) {
  if (n <= 0) return -1;
  for (int j = 0; j < n; ++j) {
    if (j < n - 1 && a - thresholds[j + 1] <= i && i <= a - thresholds[j]) return j + 1;
    if (a - thresholds[0] < i && i <= a) return 0;
    if (f <= i && i < a - thresholds[n - 1]) return n;
  }
  return -1;
}

int CostDistribution::Calc(const StockDayRecord* days, int count, int a, double capital, uint32_t view,
                           const MoveCostSettings& settings, CostResult& result) {
  // Becomes true only at the very end, so after an early return Draw paints nothing.
  result.done = false;
  if (!days || count < 1 || a < 0 || a >= count) return 0;
  const int height = std::min(std::max(height_, 0), CostRows);
  int f = 0;
  // A negative capital stands for an unknown one: the caller's day count then sets the start. With
  // a = 200 and 120 days, f is 80. A start before the first record is raised to 0 further down.
  if (capital < 0) {
    if (result.dayCount < 1) return 0;
    f = a - result.dayCount;
  } else {
    double sum = 0;
    f = -1;
    // Walks back until the summed volume reaches the capital; that day becomes f. A capital of 0
    // is met at once, so day a alone counts. A history too short for the sum starts at day 0.
    for (int i = a; i >= 0; --i) {
      sum += days[i].volume;
      if (sum >= capital) {
        f = i;
        break;
      }
    }
    if (f < 0) f = 0;
  }
  const int span = a - f;
  result.largest = 1.0;
  // The days are added onto the table, so the volumes of the previous calculation have to go
  // first.
  for (auto& band : table_) std::fill(band.begin(), band.end(), 0.0);
  if (f < 0) f = 0;
  if ((view & CostView::ByAge) && settings.ageCount <= 0) return 0;
  if ((view & CostView::ByRecency) && settings.recentCount <= 0) return 0;
  // Kept at 1 or more, so a flat price range cannot divide by zero.
  const double range = max_ - min_ > 1 ? max_ - min_ : 1.0;
  int band = -1;
  for (int i = a, k = 0; i >= f; --i, ++k) {
    const StockDayRecord& day = days[i];
    // Turns prices into rows, the high giving the upper one. With max_ 2000, min_ 1000 and height
    // 100, a high of 1500 and a low of 1400 give t = 50 and b = 60.
    int t = TruncToInt(height * (max_ - day.high) / range), b = TruncToInt(height * (max_ - day.low) / range);
    if (view & CostView::ByAge) {
      int found = BandOfDay(settings.ages, settings.ageCount, a, f, i);
      // A day that fits no range keeps the band of the newer day handled just before it.
      if (found >= 0) band = found;
    }
    // Five equal steps from 4 for the newest days down towards 0. A span of 9 gives steps of 2
    // days, so k = 0 and 1 get band 4, and k = 8 and 9 get band 0.
    if (view & CostView::FiveShades) band = 4 - k / (span / 5 + 1);
    if (view & CostView::ByRecency) {
      int found = BandOfDay(settings.recent, settings.recentCount, a, f, i);
      if (found >= 0) band = found;
    }
    // The band is still -1 when no view bit has chosen one, and must not index the table.
    if (band < 0 || band > 10) break;
    if (t > height || b < 0) continue;
    t = std::max(t, 0);
    b = std::min(b, height);
    // Mode 2 gives each row of the day the same amount; the other modes keep the whole volume for
    // the triangle below.
    const int64_t v = settings.mode == 2 ? day.volume / static_cast<uint32_t>(std::max(b - t + 1, 1)) : day.volume;
    std::vector<double>& rows = table_[band];
    if (settings.mode == 2) {
      for (int r = t; r < b; ++r) rows[r] += static_cast<double>(v);
    } else if (b > t) {
      // A triangle that peaks in the middle of the day's range and adds up to about v. With v =
      // 100, t = 0 and b = 10 the rows get 0, 4, 8, 12, 16, 20, 16, 12, 8, 4, together 100. The
      // test b > t keeps d from being zero.
      const int64_t d = b - t;
      const int m = (t + b) / 2;
      for (int r = t; r < m; ++r) rows[r] += static_cast<double>((4 * v * (r - t)) / d / d);
      for (int r = m; r < b; ++r) rows[r] += static_cast<double>((4 * v * (b - r)) / d / d);
    }
  }
  // Cumulation: the total ends in band 0 (by age, five shades) or in the
  // last band in use (by recency).
  const int n = settings.ageCount, u = settings.recentCount;
  // After the sums a band holds its own volume plus that of the bands before it in the summing
  // order. By age, band j is the volume of group j and older; by recency, that of group j and
  // newer.
  int totalBand = 0;
  for (int r = 0; r < height; ++r) {
    if (view & CostView::ByAge) {
      for (int j = n - 1; j >= 0; --j) table_[j][r] += table_[j + 1][r];
    } else if (view & CostView::FiveShades) {
      for (int j = 3; j >= 0; --j) table_[j][r] += table_[j + 1][r];
    } else if (view & CostView::ByRecency) {
      for (int j = 1; j <= u; ++j) table_[j][r] += table_[j - 1][r];
      totalBand = u;
    }
    result.largest = std::max(result.largest, table_[totalBand][r]);
  }
  summary_ = CostSummary();
  summary_.date = days[a].date;
  // Rows above the close, with smaller numbers, are volume bought at higher prices and count as
  // loss; the close row and those below count as profit. Sums of 30 above and 70 below give a
  // share of 0.7.
  int c = std::max(TruncToInt(height * (max_ - days[a].close) / range), 0);
  summary_.closeRow = static_cast<float>(c);
  if (view & (CostView::ByAge | CostView::ByRecency)) {
    float upper = 0, lower = 0;
    for (int r = 0; r < height; ++r) (r < c ? upper : lower) += static_cast<float>(table_[totalBand][r]);
    summary_.profitShare = lower + upper != 0 ? lower / (lower + upper) : 0;
    auto sum = [&](int j) {
      float total = 0;
      for (int r = 0; r < height; ++r) total += static_cast<float>(table_[j][r]);
      return total;
    };
    if (view & CostView::ByAge) {
      float o = sum(0);
      // Running totals only shrink from band to band, so after an empty one the rest are empty
      // too. Totals of 400 for band 0 and 300 for band 1 give 75 percent.
      for (int j = 1; j <= n && o != 0; ++j) {
        float s = sum(j);
        if (s == 0) break;
        summary_.agePercent[j] = s / o * 100;
      }
    } else {
      float o = sum(u);
      // Here the totals grow, so once a band equals the whole the later ones would only repeat 100
      // percent.
      for (int j = 0; j < u && o != 0; ++j) {
        float s = sum(j);
        summary_.recentPercent[j] = s / o * 100;
        if (s == o) break;
      }
    }
  }
  result.done = true;
  return 1;
}

CString ProfitText(float share) {
  CString text;
  text.Format("获利盘：%.2f%%", share * 100);
  return text;
}

// Takes the profit share, not the loss: 0.7 gives 30.00%.
CString LossText(float share) {
  CString text;
  text.Format("套牢盘：%.2f%%", (1 - share) * 100);
  return text;
}

// The capital counts in hundreds: 5000 gives 50.00万 and 2500000 gives 2.50亿. A negative value, the
// unknown capital of Calc, shows as a dash.
CString CapitalText(double capital) {
  CString text;
  if (capital < 0) text = "流通盘：-";
  else if (capital > 10000) text.Format("流通盘：%.2f亿", capital / 1000000);
  else text.Format("流通盘：%.2f万", capital / 100);
  return text;
}

// ---- palette, stored settings and drawing

namespace {

constexpr int BackgroundItem = 4;   // "背景"
constexpr int CostTextFont = 2025;  // "成本分布云文本"
// Option bit of Draw: the bars take the right third of the plot and grow leftwards from its right
// edge, without the gap at the top.
constexpr uint32_t RightThird = 0x200000;
constexpr int TopGap = 9;

COLORREF BackgroundColour() {
  ColorProperty* item = GetPublicData()->GetColorItem(BackgroundItem);
  return item ? item->colour : RGB(0, 0, 0);
}

}  // namespace

// The colour depends on the view as well as the band, so the palette has to be coloured again when
// the view changes. By age, band 3 gets green 56; by recency it gets green 84 and blue 171.
void SetMoveCostColor(CostPalette& palette, int band, uint32_t view, int r, int g, int b) {
  if (band < 0 || band >= static_cast<int>(palette.entries.size())) return;
  COLORREF& colour = palette.entries[band].colour;
  if (view & CostView::ByAge) {
    colour = band == 0 ? RGB(r, 255, 0) : RGB(r, (28 * (band - 1)) & 0xFF, b);
  } else if (view & CostView::ByRecency) {
    colour = band == 10 ? RGB(r, 255, 0) : RGB(r, (28 * band) & 0xFF, (255 - 28 * band) & 0xFF);
  } else if (view & CostView::FiveShades) {
    colour =
        band == 10 ? BackgroundColour() : RGB((r - 25 * band) & 0xFF, (g - 25 * band) & 0xFF, (b - 25 * band) & 0xFF);
  }
}

void ApplyChartColorScheme(const ColorProperty& scheme, uint32_t view, CostPalette& palette) {
  if (palette.entries.empty()) {
    palette.entries.resize(CostBands);
    for (int k = 0; k < CostBands; ++k) palette.entries[k].band = static_cast<uint8_t>(k);
  }
  palette.scheme.colour = scheme.colour;
  palette.scheme.penStyle = scheme.penStyle;
  palette.scheme.penWidth = scheme.penWidth;
  for (int k = 0; k < static_cast<int>(palette.entries.size()); ++k)
    SetMoveCostColor(palette, k, view, GetRValue(scheme.colour), GetGValue(scheme.colour), GetBValue(scheme.colour));
}

BOOL SaveMoveCostData(const MoveCostSettings& settings) {
  CWinApp* app = AfxGetApp();
  if (!app) return FALSE;
  // WriteProfileBinary wants a writable pointer, which the const settings cannot give.
  MoveCostSettings copy = settings;
  return app->WriteProfileBinary("UserData", "MoveCostData", reinterpret_cast<LPBYTE>(&copy), sizeof copy);
}

MoveCostSettings& GetMoveCostSettings() {
  static MoveCostSettings settings;
  // A static initialiser runs once, so the profile is read on the first call only; later calls
  // return the same object with its changes.
  static const bool loaded = LoadMoveCostData(settings) != 0;
  (void)loaded;
  return settings;
}

CostPalette& GetMoveCostPalette() {
  static CostPalette palette;
  return palette;
}

int LoadMoveCostData(MoveCostSettings& settings) {
  CWinApp* app = AfxGetApp();
  if (!app) return 0;
  LPBYTE data = nullptr;
  UINT bytes = 0;
  if (!app->GetProfileBinary("UserData", "MoveCostData", &data, &bytes)) return 0;
  // Only a record of exactly the present size is copied; otherwise the settings stay untouched.
  // The buffer comes from GetProfileBinary and has to be freed in both cases.
  const bool whole = bytes == sizeof settings;
  if (whole) memcpy(&settings, data, sizeof settings);
  delete[] data;
  return whole ? 1 : 0;
}

int CostDistribution::Draw(CGraphics* plot, const CostResult& result, const CostPalette& palette, const RECT& legend,
                           uint32_t view, uint32_t options, double capital, const MoveCostSettings& settings) const {
  if (!result.done || !plot || palette.entries.size() < static_cast<size_t>(CostBands)) return 0;
  CQVBaseDC* dc = plot->GetDC();
  if (!dc) return 0;
  const RECT area = plot->GetPlotRect();
  const int height = std::min(std::max(height_, 0), CostRows);
  const bool right = (options & RightThird) != 0;
  const int width = area.right - area.left;
  const int length = right ? width / 3 : width;
  const int top = right ? area.top : area.top + TopGap;
  const double largest = result.largest > 0 ? result.largest : 1.0;
  const COLORREF inverse = BackgroundColour() ^ 0xFFFFFF;
  const int style = palette.scheme.penStyle >= 0 ? palette.scheme.penStyle : PS_SOLID;
  const int penWidth = palette.scheme.penWidth > 0 ? palette.scheme.penWidth : 1;
  std::vector<std::unique_ptr<CPen>> pens;
  for (int k = 0; k < CostBands; ++k)
    pens.emplace_back(new CPen(k == 10 ? PS_SOLID : style, k == 10 ? 1 : penWidth, palette.entries[k].colour));
  CPen inversePen(PS_SOLID, 1, inverse);
  CPen* previousPen = dc->SelectObject(&inversePen);
  // Scales a value so that the largest total fills the full length: with length 300 and largest
  // 600, a value of 200 reaches 100 pixels from the base edge.
  auto end = [&](double value) {
    const int extent = static_cast<int>(length * value / largest);
    return right ? area.right - extent : area.left + extent;
  };
  auto row = [&](int band, int r, CPen* pen) {
    const double value = table_[band][r];
    if (value <= 0) return;
    dc->SelectObject(pen);
    const int y = top + r;
    if (right) {
      dc->MoveTo(end(value), y);
      dc->LineTo(area.right, y);
    } else {
      dc->MoveTo(area.left, y);
      dc->LineTo(end(value), y);
    }
  };
  const int closeRow = static_cast<int>(summary_.closeRow);
  // Follows the precedence of Calc, where age and five shades win over recency when several bits
  // are set.
  const bool byRecency = (view & CostView::ByRecency) && !(view & (CostView::ByAge | CostView::FiveShades));
  for (int r = 0; r < height; ++r) {
    if (!byRecency) {
      // Band 0 holds the total and is the longest, so it goes first and the shorter bands cover
      // it. By recency the totals grow with the number, hence the reverse order there.
      for (int j = 0; j < CostBands; ++j) {
        if (j == 0) {
          if (r % 3 == 0) row(0, r, r < closeRow ? pens[10].get() : &inversePen);
        } else {
          row(j, r, j == 10 ? pens[0].get() : pens[j].get());
        }
      }
    } else {
      for (int j = 10; j >= 0; --j) {
        if (j == 10) {
          if (r % 3 == 0) row(10, r, pens[10].get());
        } else {
          row(j, r, pens[j].get());
        }
      }
    }
  }
  if (!(view & CostView::FiveShades)) {
    dc->SelectObject(&inversePen);
    for (int j = 9; j >= 0; --j) {
      const int band = byRecency ? j : j + 1;
      std::vector<POINT> points;
      auto flush = [&]() {
        if (points.size() > 1) dc->Polyline(points.data(), static_cast<int>(points.size()));
        points.clear();
      };
      // Joins the bar ends into an outline. A row without volume ends the current piece, so no
      // line crosses the gap.
      for (int r = 0; r < height; ++r) {
        const double value = table_[band][r];
        const int x = value > 0 ? end(value) : 0;
        if (x == 0 || value <= 0) {
          flush();
          continue;
        }
        points.push_back(POINT{x, top + r});
      }
      flush();
    }
  }
  // The pens are destroyed on return and must not be selected in the device context by then.
  dc->SelectObject(previousPen);
  if ((view & CostView::FiveShades) || summary_.date == 0) return 1;

  FontProperty* font = GetPublicData()->FindFontProperty(CostTextFont);
  CFont* previousFont = font && font->font ? dc->SelectObject(font->font) : nullptr;
  const CSize letter = dc->GetTextExtent("A", 1);
  const int v = letter.cy + 2;
  const int boxLeft = std::max(0, static_cast<int>(legend.right - 5 - 16 * letter.cx));
  const int boxRight = legend.right - 5;
  dc->SetTextColor(inverse);
  const int previousMode = dc->SetBkMode(TRANSPARENT);
  auto box = [&](int bottom, COLORREF fill, const CString& text) {
    RECT rect{boxLeft, bottom - v, boxRight, bottom};
    dc->FillSolidRect(&rect, fill);
    CBrush frame(inverse);
    dc->FrameRect(&rect, &frame);
    dc->TextOut(boxLeft + 2, bottom - v + 1, text);
  };
  // The boxes stack upwards from 3 pixels above the four text lines. Both views start at the same
  // height, since j begins at 1 here and at 0 by recency: 4 * v + 3 above the legend's bottom.
  if (view & CostView::ByAge) {
    for (int j = 1; j <= settings.ageCount && j < CostBands && summary_.agePercent[j] != 0; ++j) {
      CString text;
      text.Format("%d天前%.2f%%", settings.ages[j - 1], summary_.agePercent[j]);
      box(legend.bottom - (j + 3) * v - 3, palette.entries[j].colour, text);
    }
  } else if (view & CostView::ByRecency) {
    for (int j = 0; j < settings.recentCount && j < 10 && summary_.recentPercent[j] != 0; ++j) {
      CString text;
      text.Format("%d天内%.2f%%", settings.recent[j], summary_.recentPercent[j]);
      box(legend.bottom - (j + 4) * v - 3, palette.entries[j].colour, text);
    }
  }
  CString lines[4];
  lines[0].Format("成本分布日期：%d", summary_.date);
  lines[1] = ProfitText(summary_.profitShare);
  lines[2] = LossText(summary_.profitShare);
  lines[3] = CapitalText(capital);
  for (int i = 0; i < 4; ++i) dc->TextOut(legend.left, legend.bottom - (4 - i) * v, lines[i]);
  dc->SetBkMode(previousMode);
  dc->SetTextColor(BackgroundColour());  // left in the background colour, as the legend's callers expect
  if (previousFont) dc->SelectObject(previousFont);
  return 1;
}

#pragma once
// The interval statistics "区间统计" (modal), in two faces:
// - over K-line bars (template 10220): start, high, low and end price,
//   volume, amount, weighted average, rise, amplitude and turnover of a
//   range of the series (date pickers for day periods, packed minute dates
//   otherwise), and "阶段排名";
// - over today's ticks of an instrument (template 21039): it asks the
//   server for the ticks (0x0601; the order-book answers 0x0602 and 0x0607
//   too) and shows the range's prices, averages, inner and outer volumes,
//   small and big orders with their pie, and the list of the big orders
//   ("大单成交"); the big-order threshold (setting 26177, 500 lots) can be
//   changed.
// The computations are free functions, so that they can be checked on
// their own. Main thread only.
#include <afxcmn.h>
#include <afxwin.h>
#include <stdint.h>

#include <vector>

#include "quotation/controls/dialogs/BaseDialog.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/kline/KLineData.h"

namespace areastats {

enum class Quantity { Volume, Amount };
// The text of a big number in its unit ("2.50亿", "9999") and the value it
// shows, cut to two decimals of the unit.
double FormatBigNumber(double value, int factor, Quantity kind, CString& text);
// The minute of the day of a trading point.
int PointIndexToMinutes(short type, int index);
// The trading minutes of a tick range (hhmm to hhmm) counted across the
// noon break.
int RangeMinutes(int firstHhmm, int lastHhmm);

// The value texts of the K-line face, in the order of its frames 21040 to
// 21049, with the number of K-lines.
struct KLineFigures {
  CString texts[10];
  int count = 0;
  bool shown = false;
};
// `first` and `last` are the range's dates (first below 1: the whole
// series); they come back as the range used.
KLineFigures ComputeKLine(const StockUserInfo& stock, const KLineBar* bars, int count, uint32_t& first, uint32_t& last);

struct BigTick {
  char direction[8] = {};
  int32_t price = 0;
  int32_t volume = 0;
  int32_t unit = 1;
  char date[6] = {};
  char time[6] = {};
};
// The value texts of the tick face (frames 21040 to 21057) and the pie.
struct TickFigures {
  CString texts[18];
  int percents[5] = {};
  std::vector<BigTick> bigTicks;
  bool shown = false;
};
// Ticks are the 24-byte records of the answers; `firstHhmm` below 1 means
// the whole day.
TickFigures ComputeTicks(const StockUserInfo& stock, const std::vector<uint8_t>& ticks, int firstHhmm, int lastHhmm,
                         int threshold);
// The labels of the pie slices, and where the pie of `percents` puts the
// label of slice `slice` (false: no label, the slice is too narrow).
bool PieLabelPlace(const CRect& box, const int* percents, int count, int slice, int labelWidth, CPoint& place);
void DrawPieChart(CDC* dc, const CRect& box, const int* percents, int count, const COLORREF* colours, int colourCount);

}  // namespace areastats

class CAreaStatisticsDlg : public CQelBaseDialog {
 public:
  static constexpr UINT KLineTemplate = 10220, TickTemplate = 21039;
  static constexpr UINT StartPicker = 10355, EndPicker = 10356, StartDate = 10357, EndDate = 10358, CountText = 10359;
  static constexpr UINT RankButton = 10070, Tabs = 10421, ThresholdButton = 10422, ThresholdEdit = 10423,
                        BigList = 10424, FirstFrame = 21040, LegendFrame = 21058, PieFrame = 21059;
  static const char* const Title;  // "区间统计"

  // The K-line face over `count` bars.
  CAreaStatisticsDlg(const StockUserInfo* stock, const KLineBar* bars, int count, bool dateMode, CWnd* parent);
  // The tick face.
  CAreaStatisticsDlg(const StockUserInfo* stock, CWnd* parent);
  ~CAreaStatisticsDlg() override;

  int TemplateId() const { return m_face; }
  // The range: dates for the K-line face, hhmm times for the tick face.
  void SetRange(int32_t first, int32_t last);
  void RequestTicks();
  // The answers addressed to the dialog: 1 when taken.
  LRESULT OnCommData(const uint8_t* data, int length);
  int Threshold() const { return m_threshold; }
  size_t TickCount() const { return m_ticks.size() / 24; }
  // What the last paint computed.
  const areastats::KLineFigures& KLine() const { return m_kline; }
  const areastats::TickFigures& Ticks() const { return m_tick; }
  CListCtrl& BigOrders() { return m_list; }
  // Computes the values as a paint does (without drawing).
  void Compute();

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(CDC& dc);
  void ShowInFrame(UINT id, const CString& text);
  void FillBigList();
  void OnPickerChanged(UINT id);

  UINT m_face;
  StockUserInfo m_stock;
  bool m_hasStock;
  std::vector<KLineBar> m_bars;
  bool m_dateMode = false;
  bool m_pickersSet = false;
  uint32_t m_first = 0, m_last = 0;
  int m_firstTime = 0, m_lastTime = 0;
  int m_threshold = 500;
  std::vector<uint8_t> m_ticks;
  bool m_refill = true;
  areastats::KLineFigures m_kline;
  areastats::TickFigures m_tick;
  CListCtrl m_list;
  uint8_t m_serial = 0;
};

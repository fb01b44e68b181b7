// The block chart.
#include "formulary/analysis/BlockChart.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "formulary/engine/LineRecords.h"
#include "formulary/manager/DialogTemplates.h"
#include "formulary/manager/FormularyState.h"
#include "quotation/foundation/stocks/CodeInfo.h"

// Draws how one value column is spread over a group of stocks and over one block of it.
// OnInitDialog measures the chart area and runs Compute once, which finds the bounds, counts
// stocks into buckets and fills the list box with the positions behind it. Paint and PaintMarkers
// then draw from those counts, and OnPick moves the selected bucket. The group and its sorted
// index are borrowed pointers that must outlive the window. List column 2 is value 0, hence the
// subtraction.
CDlgBlockPicAnalysis::CDlgBlockPicAnalysis(CWnd* parent, const BlockTypeInfo* group, const StockSortList* sorted,
                                           int block, int column)
    : CQelBaseDialog(IDD, parent), m_pGroup(group), m_pSorted(sorted), m_nBlock(block), m_nValue(column - 2) {}

BOOL CDlgBlockPicAnalysis::CreateWindowIn(CWnd* parent) { return CreateFromTemplate(*this, IDD, parent, 0); }

// Buckets are half open, so the upper bound itself belongs to none. With bounds 0 and 202 the step
// is 2.02: value 200 falls in bucket 99, while 202 gives -1. When both bounds are equal the step
// is 0 and no value has a bucket.
int CDlgBlockPicAnalysis::BucketOf(double value) const {
  const double step = (m_dMax - m_dMin) / kBuckets;
  for (int j = 0; j < kBuckets; j++)
    if (m_dMin + j * step <= value && value < m_dMin + (j + 1) * step) return j;
  return -1;
}

// Cuts the whole part of each bound to at most two digits and takes the larger power of ten. A
// bound of 12345 goes 1234, 123, 12, three cuts, so the divisor is 1000 and the label reads 12.3.
// The sign does not matter.
double CDlgBlockPicAnalysis::ValueDivisor(double minimum, double maximum) {
  auto divisions = [](double value) {
    long long whole = std::llabs((long long)value);
    int count = 0;
    while (whole > 99) {
      whole /= 10;
      count++;
    }
    return count;
  };
  return std::pow(10.0, std::max(divisions(minimum), divisions(maximum)));
}

// The largest unit that fits is used, with the rest as its factor: 1000 gives "X1千", 100000 gives
// "X10万".
CString CDlgBlockPicAnalysis::UnitLabel(double divisor) {
  CString text;
  if (divisor >= 100000000) text.Format("X%d亿", (int)(divisor / 100000000));
  else if (divisor >= 1000000) text.Format("X%d百万", (int)(divisor / 1000000));
  else if (divisor >= 10000) text.Format("X%d万", (int)(divisor / 10000));
  else if (divisor >= 1000) text.Format("X%d千", (int)(divisor / 1000));
  else if (divisor >= 100) text.Format("X%d百", (int)(divisor / 100));
  else text.Format("X%d", (int)divisor);
  return text;
}

// Meant to run once per window: the counts and bounds start from their field initialisers and are
// only added to here, while the list and its positions are emptied.
void CDlgBlockPicAnalysis::Compute() {
  m_list.ResetContent();
  m_positions.clear();
  if (!m_pGroup || m_nValue < 0) return;
  // Reports false for a stock without results, which keeps it out of the bounds and the group
  // counts. A result row too short for the column counts as 0.
  const auto value = [this](size_t position, double* out) {
    if (position >= m_pGroup->results.size() || m_pGroup->results[position].empty()) return false;
    const std::vector<double>& values = m_pGroup->results[position];
    *out = (size_t)m_nValue < values.size() ? values[(size_t)m_nValue] : 0;
    return true;
  };
  for (size_t p = 0; p < m_pGroup->stocks.size(); p++) {
    double v = 0;
    if (!value(p, &v)) continue;
    m_dMin = std::min(m_dMin, v);
    m_dMax = std::max(m_dMax, v);
  }
  m_dMax += m_dMax / 100;
  for (size_t p = 0; p < m_pGroup->stocks.size(); p++) {
    double v = 0;
    if (!value(p, &v)) continue;
    const int bucket = BucketOf(v);
    if (bucket >= 0) m_group[(size_t)bucket]++;
  }
  if (m_nBlock >= 0 && (size_t)m_nBlock < m_pGroup->blocks.size() && m_pGroup->blocks[(size_t)m_nBlock] && m_pSorted)
    for (StockUserInfo* stock : m_pGroup->blocks[(size_t)m_nBlock]->stocks) {
      if (!stock) continue;
      const int p = FindStockPosition(*m_pSorted, stock->codeInfo);
      if (p < 0) continue;
      double v = 0;
      if (!value((size_t)p, &v)) v = 0;
      CString entry;
      entry.Format("%s (%.3f)", stock->GetName().GetString(), v);
      m_list.AddString(entry);
      // Runs parallel to AddString, so entry i of the list box is stock m_positions[i] as long as
      // the list box keeps insertion order.
      m_positions.push_back(p);
      const int bucket = BucketOf(v);
      if (bucket >= 0) m_block[(size_t)bucket]++;
    }
  const int a = *std::max_element(m_block.begin(), m_block.end());
  const int b = *std::max_element(m_group.begin(), m_group.end());
  // Leaves about a tenth of headroom: a highest count of 45 gives 4 + 45 + 1 = 50. The added 1
  // keeps the scale above zero for empty counts, as the painting divides by it.
  m_nMaxA = a / 10 + a + 1;
  m_nMaxB = b / 10 + b + 1;
}

BOOL CDlgBlockPicAnalysis::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  // Must come before Compute, which fills the list through m_list.
  m_list.SubclassDlgItem(IDC_LIST, this);
  if (m_pGroup && m_nBlock >= 0 && (size_t)m_nBlock < m_pGroup->blocks.size() && m_pGroup->blocks[(size_t)m_nBlock])
    SetWindowText(m_pGroup->blocks[(size_t)m_nBlock]->name);
  if (CWnd* area = GetDlgItem(IDC_AREA)) {
    area->GetWindowRect(&m_area);
    ScreenToClient(&m_area);
  }
  // Pixels per bucket after 20 pixels of margin above and below: an area 440 high gives 4 pixels
  // for each of the 100 buckets.
  m_dVu = (m_area.bottom - m_area.top - 40) / 100.0;
  m_dHu = (m_area.right - m_area.left - 35) / 100.0;
  Compute();
  return TRUE;
}

// An invalid column leaves m_positions empty, so the range check also keeps a negative m_nValue
// from being used as an index below.
void CDlgBlockPicAnalysis::OnPick(int index) {
  if (!m_pGroup || index < 0 || index >= (int)m_positions.size()) return;
  // the entry's own stock (its name may be shorter than the entry's text)
  const size_t position = (size_t)m_positions[(size_t)index];
  if (position >= m_pGroup->stocks.size() || !m_pGroup->stocks[position]) return;
  const StockUserInfo* stock = m_pGroup->stocks[position];
  ShowInstrumentInHost(stock->codeInfo);
  if (position < m_pGroup->results.size() && !m_pGroup->results[position].empty()) {
    const std::vector<double>& values = m_pGroup->results[position];
    const int bucket = BucketOf((size_t)m_nValue < values.size() ? values[(size_t)m_nValue] : 0);
    if (bucket >= 0 && bucket < kBuckets) {
      m_nSelected = bucket;
      if (GetSafeHwnd()) {
        CClientDC dc(this);
        PaintMarkers(dc);
      }
    }
  }
}

BOOL CDlgBlockPicAnalysis::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_LIST && HIWORD(wParam) == LBN_DBLCLK) {
    OnPick(m_list.GetCurSel());
    return TRUE;
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

// Redraws the three red tracks whole, which wipes the previous marks, then sets white marks for
// the selected bucket: its height at the right, the block's count on top, the group's count below.
// OnPick can thus call it without repainting the chart.
void CDlgBlockPicAnalysis::PaintMarkers(CDC& dc) {
  const int L = m_area.left, T = m_area.top, R = m_area.right, Bt = m_area.bottom;
  CPen black(PS_SOLID, 1, RGB(0, 0, 0)), white(PS_SOLID, 1, RGB(255, 255, 255));
  CBrush red(RGB(255, 0, 0)), whiteBrush(RGB(255, 255, 255));
  CPen* oldPen = dc.SelectObject(&black);
  CBrush* oldBrush = dc.SelectObject(&red);
  dc.Rectangle(R - 5, T + 18, R, Bt - 20);
  dc.Rectangle(L + 35, T + 15, R, T + 20);
  dc.Rectangle(L + 35, Bt - 20, R, Bt - 15);
  dc.SelectObject(&white);
  dc.SelectObject(&whiteBrush);
  const int s = m_nSelected;
  const int y = Bt - (int)(s * m_dVu) - 20;
  dc.Rectangle(R - 5, y - 4, R, y);
  // Same scale as the red lines in Paint: a count of 25 with m_nMaxA 50 and m_dHu 4 lies 200
  // pixels from the left edge.
  const int x = L + 35 + (int)(m_block[(size_t)s] * (100.0 / m_nMaxA) * m_dHu);
  dc.Rectangle(x, T + 15, x + 4, T + 20);
  const int x2 = L + 35 + (int)(m_group[(size_t)s] * (100.0 / m_nMaxB) * m_dHu);
  dc.Rectangle(x2, Bt - 20, x2 + 4, Bt - 15);
  // The old pen and brush go back before the local ones are destroyed, since GDI cannot delete an
  // object still selected into a device context.
  dc.SelectObject(oldPen);
  dc.SelectObject(oldBrush);
}

void CDlgBlockPicAnalysis::Paint(CDC& dc) {
  // Sampled from the painted dialog and kept as the background of the labels. GetPixel returns the
  // same -1 on failure, so the next paint tries again.
  if (m_background == (COLORREF)-1) m_background = dc.GetPixel(1, 1);
  const int L = m_area.left, T = m_area.top, R = m_area.right, Bt = m_area.bottom;
  CRect plot(L + 35, T + 20, R - 5, Bt - 20);
  CPen white(PS_SOLID, 1, RGB(255, 255, 255)), dotted(PS_DOT, 1, RGB(0, 0, 0));
  CBrush whiteBrush(RGB(255, 255, 255));
  CPen* oldPen = dc.SelectObject(&white);
  CBrush* oldBrush = dc.SelectObject(&whiteBrush);
  dc.Rectangle(&plot);
  dc.DrawFocusRect(&plot);
  dc.SelectObject(&dotted);
  const int q = (int)(m_dHu * 100 * 0.25), u = (int)(m_dVu * 100 / 10);
  for (int i = 1; i <= 3; i++) {
    dc.MoveTo(plot.left + i * q, plot.bottom);
    dc.LineTo(plot.left + i * q, plot.top);
  }
  for (int i = 1; i <= 9; i++) {
    dc.MoveTo(plot.left, plot.top + i * u);
    dc.LineTo(plot.right, plot.top + i * u);
  }
  dc.SetBkColor(m_background);
  auto countText = [](int o, int top) {
    CString text;
    // The middle label may be a half: a top of 51 gives "25.5", a top of 50 gives "25.0", trimmed
    // to "25".
    if (o == 2) {
      text.Format("%.1f", top * 0.5);
      text.TrimRight('0');
      text.TrimRight('.');
    } else {
      text.Format("%.0f", o * top * 0.25);
    }
    return text;
  };
  for (int o : {0, 2, 4}) {
    dc.SetTextColor(RGB(255, 0, 0));
    dc.TextOut(plot.left + o * q, plot.top - 20, countText(o, m_nMaxA));
    dc.SetTextColor(RGB(0, 255, 0));
    dc.TextOut(plot.left + o * q, plot.bottom + 2, countText(o, m_nMaxB));
  }
  dc.SetTextColor(RGB(0, 0, 0));
  const double divisor = ValueDivisor(m_dMin, m_dMax);
  UINT align = dc.SetTextAlign(TA_RIGHT | TA_BASELINE);
  for (int m = 0; m <= 10; m++) {
    CString label;
    label.Format("%.1f", (m_dMin + m * (m_dMax - m_dMin) / 10) / divisor);
    dc.TextOut(plot.left - 2, plot.bottom - m * u, label);
  }
  dc.TextOut(plot.left - 2, Bt, UnitLabel(divisor));
  dc.SetTextAlign(align);
  CPen green(PS_SOLID, 2, RGB(0, 255, 0)), red(PS_SOLID, 1, RGB(255, 0, 0));
  dc.SelectObject(&green);
  // Bucket 0 lies on the bottom edge and higher values go up. Green is drawn first and thicker, so
  // it still shows beside a red line at the same height. Each colour has its own count scale, so
  // equal lengths do not mean equal counts.
  for (int j = 0; j < kBuckets; j++)
    if (m_group[(size_t)j]) {
      const int y = (int)(plot.bottom - j * m_dVu);
      dc.MoveTo(plot.left, y);
      dc.LineTo((int)(plot.left + m_group[(size_t)j] * (100.0 / m_nMaxB) * m_dHu), y);
    }
  dc.SelectObject(&red);
  for (int j = 0; j < kBuckets; j++)
    if (m_block[(size_t)j]) {
      const int y = (int)(plot.bottom - j * m_dVu);
      dc.MoveTo(plot.left, y);
      dc.LineTo((int)(plot.left + m_block[(size_t)j] * (100.0 / m_nMaxA) * m_dHu), y);
    }
  dc.SelectObject(oldPen);
  dc.SelectObject(oldBrush);
  PaintMarkers(dc);
}

LRESULT CDlgBlockPicAnalysis::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The base class paints first, then the chart goes on top through a client DC, which is not
  // clipped to the update region, so the whole chart is drawn each time.
  if (message == WM_PAINT) {
    LRESULT result = CQelBaseDialog::WindowProc(message, wParam, lParam);
    CClientDC dc(this);
    Paint(dc);
    return result;
  }
  if (message == WM_CLOSE) {
    DestroyWindow();
    return 0;
  }
  return CQelBaseDialog::WindowProc(message, wParam, lParam);
}

void CDlgBlockPicAnalysis::PostNcDestroy() {
  CQelBaseDialog::PostNcDestroy();
  // Has to stay last, as no member may be touched afterwards. The object must therefore come from
  // new and have no other owner.
  delete this;
}

/*
 * Turns client sizes and measured label and control sizes into rectangles; no window is moved
 * here. MeasureFilterPairs reads the live windows first, then the two flowing layouts take its
 * list and walk a cursor (x, y) from the left, dropping to a new row when the next item would not
 * fit. The last row's y gives the top of the area below, which LayoutPagingBar takes as its
 * listTop. The label and control rectangles run parallel to the input pairs, so a caller can match
 * them by index.
 */
#include "client/queries/QueryLayout.h"

#include <algorithm>

namespace {
constexpr int kLeft = 10;
constexpr int kTop = 10;
constexpr int kLabelWidth = 70;
constexpr int kControlWidth = 100;
constexpr int kRowHeight = 30;
constexpr int kRowGap = 10;
constexpr int kGap = 20;
constexpr int kLabelGap = 10;
constexpr int kButtonWidth = 70;
constexpr int kButtonHeight = 25;

RECT Rect(int x, int y, int w, int h) { return RECT{x, y, x + w, y + h}; }
// Sums widths[from, to) and stops at the end of the vector, so a column past the last width counts
// as 0 wide.
int WidthOf(const std::vector<int>& widths, int from, int to) {
  int sum = 0;
  for (int i = from; i < to && i < static_cast<int>(widths.size()); ++i) sum += widths[i];
  return sum;
}
}  // namespace

std::vector<FilterPairIn> MeasureFilterPairs(const std::vector<std::pair<CWnd*, CWnd*>>& windows) {
  std::vector<FilterPairIn> pairs;
  for (const auto& pair : windows) {
    FilterPairIn in;
    // A pair without a live label still gets an entry, with zero sizes and its control unmeasured,
    // which keeps the indexes of input and output in step.
    in.labelExists = pair.first && pair.first->GetSafeHwnd();
    if (in.labelExists) {
      CRect label, control;
      pair.first->GetClientRect(&label);
      in.label = SIZE{label.Width(), label.Height()};
      if (pair.second && pair.second->GetSafeHwnd()) {
        pair.second->GetWindowRect(&control);
        in.controlHeight = control.Height();
      }
    }
    pairs.push_back(in);
  }
  return pairs;
}

FilterBarOut LayoutFilterBar(int cx, const std::vector<FilterPairIn>& pairs, bool queryExists, int singleCount) {
  FilterBarOut out;
  int x = kLeft, y = kTop;
  auto wrap = [&](int need, int indent) {
    // An item that starts a row stays there even when cx is too narrow for it; without the test of
    // x, a narrow window would push it down for nothing.
    if (x + need > cx && x != kLeft) {
      y += kRowHeight + kRowGap;
      x = kLeft + indent;
    }
  };
  for (const FilterPairIn& pair : pairs) {
    if (!pair.labelExists) {
      out.labels.push_back(RECT{0, 0, 0, 0});
      out.controls.push_back(RECT{0, 0, 0, 0});
      continue;
    }
    // The whole pair must fit, its label gap included, or its control is
    // cut off at the window's right edge.
    wrap(kLabelWidth + kLabelGap + kControlWidth, 0);
    // Right-aligned in its slot.
    out.labels.push_back(Rect(x + kLabelWidth - pair.label.cx, y, pair.label.cx, pair.label.cy));
    const RECT control = Rect(x + kLabelWidth + kLabelGap, y, kControlWidth, pair.controlHeight);
    out.controls.push_back(control);
    // With cx = 400 the pairs start at x = 10 and 210; a third at 410 would need 590, so it wraps
    // to x = 10, y = 50.
    x = control.right + kGap;
  }
  if (queryExists) {
    wrap(kGap + kButtonWidth, 0);
    out.query = Rect(x, y, kButtonWidth, kButtonHeight);
    x += kButtonWidth + kGap;
  }
  for (int i = 0; i < singleCount; ++i) {
    // Asks for 170 pixels, a label plus a control, although the button drawn takes 70, so single
    // items wrap earlier than the query button, which asks for 90.
    wrap(kLabelWidth + kControlWidth, 0);
    out.singles.push_back(Rect(x, y, kButtonWidth, kButtonHeight));
    x += kButtonWidth + kGap;
  }
  out.listTop = y + kButtonHeight + kRowGap;
  return out;
}

PagingBarOut LayoutPagingBar(int cx, int cy, int listTop) {
  PagingBarOut out;
  // The list ends at cy - 30, 5 pixels above the bar, whose top is cy - 25.
  out.list = Rect(kLeft, listTop, cx - 2 * kLeft, cy - listTop - 30);
  const int top = cy - 25;
  int x = kLeft;
  for (RECT& button : out.buttons) {
    button = Rect(x, top, 40, 20);
    button.bottom = cy - 5;
    x = button.right + 10;
  }
  // The four buttons take x = 10 to 200, so the combos start at 210 and 330, the column button at
  // 450 and the export button at 570.
  out.pageCombo = Rect(x, top, 110, 100);
  x = out.pageCombo.right + 10;
  out.sizeCombo = Rect(x, top, 110, 100);
  x = out.sizeCombo.right + 10;
  out.columns = Rect(x, top, 110, 20);
  out.columns.bottom = cy - 5;
  x = out.columns.right + 10;
  out.exportButton = Rect(x, top, 110, 20);
  out.exportButton.bottom = cy - 5;
  return out;
}

// Flows like LayoutFilterBar, but labels are left-aligned and may outgrow labelMinWidth, pushing
// their control right, and a wrapped button is indented by 5.
ConditionBandOut LayoutConditionBand(int cx, const std::vector<FilterPairIn>& pairs, bool queryExists, int extraCount,
                                     int labelMinWidth) {
  const int left = 10, top = 10, controlWidth = 100, rowHeight = 30, rowGap = 10, columnGap = 20, labelGap = 10,
            buttonWidth = 70, buttonHeight = 25, wrapIndent = 5, bandExtra = 0;
  ConditionBandOut out;
  int x = left, y = top;
  for (const FilterPairIn& pair : pairs) {
    if (!pair.labelExists) {
      out.labels.push_back(RECT{0, 0, 0, 0});
      out.controls.push_back(RECT{0, 0, 0, 0});
      continue;
    }
    if (cx < x + labelMinWidth + controlWidth + left && x != left) {
      y += rowHeight + rowGap;
      x = left;
    }
    // A label 60 wide at x = 10 is widened to 90, so its control spans 110 to 210 and the next
    // pair starts at 230.
    const RECT label = Rect(x, y, std::max<int>(pair.label.cx, labelMinWidth), pair.label.cy);
    out.labels.push_back(label);
    const RECT control = Rect(label.right + labelGap, y, controlWidth, pair.controlHeight);
    out.controls.push_back(control);
    x = control.right + columnGap;
  }
  if (queryExists) {
    if (cx < x + columnGap + buttonWidth && x != left) {
      y += rowHeight + rowGap;
      x = left + wrapIndent;
    }
    out.query = Rect(x, y, buttonWidth, buttonHeight);
    x += buttonWidth + columnGap;
  }
  for (int i = 0; i < extraCount; ++i) {
    if (cx < x + labelMinWidth + controlWidth && x != left) {
      y += rowHeight + rowGap;
      x = left + wrapIndent;
    }
    out.extras.push_back(Rect(x, y, buttonWidth, buttonHeight));
    x += buttonWidth + columnGap;
  }
  out.resultTop = y + buttonHeight + rowGap + bandExtra;
  return out;
}

RECT MarginTipRect(const MarginTipIn& in) {
  RECT r = in.list;
  r.left = in.origin + WidthOf(in.widths, 0, in.column);
  r.right = r.left + WidthOf(in.widths, in.column, in.column + 1);
  const int overflow = in.origin + WidthOf(in.widths, 0, in.overflowColumns) - in.list.right;
  const int span = in.scrollRange - in.scrollPage;
  // A span of 0 or less leaves nothing to scroll; testing it also keeps the division below from
  // dividing by zero.
  if (span > 0 && (!in.needOverflow || overflow > 0)) {
    // The integer division comes first: overflow 250 over span 100 gives 2 pixels per scroll
    // position, so position 30 moves both edges left by 60.
    const int shift = in.scrollPos * (overflow / span);
    r.left -= shift;
    r.right -= shift;
  }
  return r;
}

/*
 * Divides a pane's height among its regions, cycles the period kinds, and passes zoom changes to
 * the figures. A zoom record reaches the figures first, then a copy of its way back is stacked.
 * GoBack replays the newest copy, and a negative step in ChangeBarWidth does just that while the
 * stack holds one.
 */
#include "quotation/kline/KLinePane.h"

#include <stdlib.h>

#include <algorithm>

std::vector<RECT> LayoutRegions(const RECT& rect, int n) {
  std::vector<RECT> out;
  if (n < 1) return out;
  const int h = rect.bottom - rect.top;
  if (n == 1) return {rect};
  if (n == 2) {
    const int split = rect.top + 5 * (h / 8);
    out.push_back(RECT{rect.left, rect.top, rect.right, split});
    out.push_back(RECT{rect.left, split, rect.right, rect.bottom});
    return out;
  }
  // The last region ends at rect.bottom and so takes the rounding remainder. Five regions in a
  // height of 600 give u = 100: 0-200, 201-301, 302-402, 403-503, 504-600.
  const int u = n == 3 ? h / 8 : h / (n + 1);
  int bottom = rect.top + (n == 3 ? 5 * u : 2 * u);
  out.push_back(RECT{rect.left, rect.top, rect.right, bottom});
  for (int i = 1; i < n - 1; ++i) {
    const int top = bottom + 1;
    bottom = top + (n == 3 ? u + u / 4 : u);
    out.push_back(RECT{rect.left, top, rect.right, bottom});
  }
  out.push_back(RECT{rect.left, bottom + 1, rect.right, rect.bottom});
  return out;
}

int NextPeriodKind(int kind, int low, int high) {
  if (low == high && low != 0) return low;
  if (kind >= 1 && kind <= 4) return kind + 1;
  if (kind >= 6 && kind <= 8) return kind + 1;
  if (kind == 9) return 1;
  // Kind 5 falls through to here, which joins 1-5 to 6-9 in one cycle.
  return 6;
}

void KLinePaneCore::ApplyToFigures(const ZoomInAndOutData& record) {
  for (CDrawTechKLine* figure : figures_) figure->ZoomCommand(&record);
}

int KLinePaneCore::ChangeBarWidth(int step, bool force) {
  if (!stack_.empty() && step < 0) {
    GoBack();
    return 0;
  }
  int target = level_ == -1 ? 7 : level_ + step;
  if (target >= ZoomLevels) return 0;
  if (target < 0) {
    // Stepping from level 0 to -1 applies level 0 again, except in mode 1.
    if (target != -1 || mode_ == 1) return 0;
    target = 0;
    force = true;
  }
  if (!force && target == level_) return 0;
  // Asked before level_ changes, so one main figure's refusal leaves the level as it was.
  for (CDrawTechKLine* figure : figures_)
    if (figure->IsMainKLine() && !figure->MeasureFitAll(target)) return 0;
  level_ = target;
  int result = 0;
  for (CDrawTechKLine* figure : figures_) {
    const int r = figure->SetZoomLevel(level_);
    // Compared by magnitude but kept with its sign: -5 wins over 3.
    if (abs(r) > abs(result)) result = r;
  }
  return result;
}

void KLinePaneCore::ApplyZoom(const ZoomInAndOutData& record) {
  if (record.kind == 5) {
    ClearZoomStack();
    return;
  }
  ApplyToFigures(record);
  if ((record.kind == 1 || record.kind == 2) && record.next) {
    auto copy = std::make_unique<ZoomInAndOutData>();
    copy->kind = record.next->kind;
    copy->a = record.next->a;
    copy->b = record.next->b;
    stack_.push_back(std::move(copy));
  }
}

int KLinePaneCore::GoBack() {
  if (stack_.empty()) return 0;
  std::unique_ptr<ZoomInAndOutData> state = std::move(stack_.back());
  stack_.pop_back();
  ApplyToFigures(*state);
  return 1;
}

void KLinePaneCore::ClearZoomStack() { stack_.clear(); }

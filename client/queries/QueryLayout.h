#pragma once
// Pure placement rules of the query windows: the filter bar of both query
// families, the condition band of the list-model query dialogs, and the
// sensitive rectangle of the margin tooltip over a scrolled list.
#include <afxwin.h>

#include <utility>
#include <vector>

// The filter bar: pairs of a label (its own size) and a control (its own
// height), then the query button and the single items, flowing from the
// left and wrapping; the list starts under the last line.
struct FilterPairIn {
  bool labelExists = true;
  SIZE label{0, 0};
  int controlHeight = 0;
};
struct FilterBarOut {
  std::vector<RECT> labels;    // one per pair; empty rectangle for a skipped pair
  std::vector<RECT> controls;  // one per pair
  RECT query{0, 0, 0, 0};
  std::vector<RECT> singles;
  int listTop = 0;
};
FilterBarOut LayoutFilterBar(int clientWidth, const std::vector<FilterPairIn>& pairs, bool queryExists,
                             int singleCount);
// What the placement rules need of the windows of each label-control pair:
// whether the label exists, its client size and the control's height.
std::vector<FilterPairIn> MeasureFilterPairs(const std::vector<std::pair<CWnd*, CWnd*>>& windows);

// The paging bar under the list: the four page buttons, the page and page-size
// combos (with their drop-down height), the column-settings and export buttons.
struct PagingBarOut {
  RECT list{0, 0, 0, 0};
  RECT buttons[4];
  RECT pageCombo{0, 0, 0, 0};
  RECT sizeCombo{0, 0, 0, 0};
  RECT columns{0, 0, 0, 0};
  RECT exportButton{0, 0, 0, 0};
};
PagingBarOut LayoutPagingBar(int clientWidth, int clientHeight, int listTop);

// The condition band of the list-model dialogs: label minimum width 90,
// control width 100, rows 40 apart; the query button wraps when 90 pixels no
// longer fit, an extra button when 190 do not; the first item of a row never
// wraps.
struct ConditionBandOut {
  std::vector<RECT> labels;
  std::vector<RECT> controls;
  RECT query{0, 0, 0, 0};
  std::vector<RECT> extras;
  int resultTop = 0;
};
ConditionBandOut LayoutConditionBand(int clientWidth, const std::vector<FilterPairIn>& pairs, bool queryExists,
                                     int extraCount, int labelMinWidth = 90);

// The rectangle of one list column over which the margin tooltip shows: left
// is `origin` plus the widths of the columns before `column`, right adds the
// column's width, top and bottom are the list's. With horizontal scrolling
// (span = scroll range - page size), both edges move left by the scroll
// position times (overflow / span), overflow being `origin` plus the widths of
// the first `overflowColumns` columns minus the list's right edge; with
// `needOverflow` the shift also needs a positive overflow.
struct MarginTipIn {
  RECT list{0, 0, 0, 0};
  std::vector<int> widths;
  int origin = 10;
  int column = 11;
  int overflowColumns = 15;
  bool needOverflow = false;
  int scrollRange = 0;
  int scrollPage = 0;
  int scrollPos = 0;
};
RECT MarginTipRect(const MarginTipIn& in);

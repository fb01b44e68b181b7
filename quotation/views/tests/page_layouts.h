#pragma once
// A nested page the hosting tests save, open and compare: a page split into
// two columns at 70 %, its left half split again into two rows, its right
// half a unit hosting a finance chart page in a tab.
#include <afxwin.h>

#include <memory>
#include <string>

#include "quotation/views/PageFile.h"

// A unit of a page file hosting the chart page's class ("CViewQuote") that
// shows an instrument of the simulated quote server (code type 0x6101) in
// the display `kind` (96 the trend, 105 the K-line) with its flags.
std::unique_ptr<PageFileNode> ChartUnitNode(const char* code, int32_t kind, uint32_t flags);
// Makes `node` a page split in `state` (columns or rows) of the display
// `kind`, its halves stored `first` and `second` pixels along the split
// (at 50 %) and `across` pixels across it.
void SetSplitNode(PageFileNode& node, int32_t state, int32_t kind, uint16_t first, uint16_t second, uint16_t across);

// A chart page: two columns, each a unit hosting the chart page's class
// ("CViewQuote") with an instrument of the simulated quote server: the day
// bars of AUTD on the left, the trend of AGTD on the right.
bool WriteChartPageFile(const char* path);
extern const char* const ChartPageShape;

// Writes the page's file; false when it cannot be made or written.
bool WriteNestedPageFile(const char* path);
// The layout DescribePageLayout gives of that page's halves once rebuilt,
// sizes left out.
extern const char* const NestedPageShape;
// A layout line without its sizes (" 120x80" taken out).
std::string WithoutSizes(const std::string& layout);
// The shape of a page's layout line: without its sizes and the outer page's
// class (the template chooses it).
std::string PageShape(const std::string& layout);

// Writes a page file of the page file template's view holding a page view
// that shows the day K-line of AUTD (code type 0x6101), whose pane holds the
// regions KLINE with MA, then KDJ; false when it cannot be made or written.
bool WriteKLinePageFile(const char* path);

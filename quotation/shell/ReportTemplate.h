#pragma once
// The report template of a category, as the page frames fill it for the
// pages that show a table: category 1 is the quote table, 61 the ranking
// table.
//
// Stands in for the page frames' routine until they are built: it answers
// the display kind of a market report (130), or of the ranking (272) for
// category 61, and leaves the other fields of the request as they are.
#include "quotation/chart/DisplayRequest.h"

namespace qshell {

constexpr int QuoteTableCategory = 1;
constexpr int RankingTableCategory = 61;
constexpr int32_t MarketReportKind = 130;
constexpr int32_t RankingKind = 272;

inline void FillReportTemplate(DisplayRequest& request, int category) {
  request.kind = category == RankingTableCategory ? RankingKind : MarketReportKind;
}

}  // namespace qshell

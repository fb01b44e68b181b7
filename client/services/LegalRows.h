#pragma once
// The business and legal document rows that transaction 1011 (oper_flag 3)
// answers in "alm_busi_info", which the signing and business type windows
// share: the positions they read, the query, the rule that tells which
// business type must have its document signed, the tick states of their
// lists, and their columns.
#include <string>

#include "client/controls/ScrollList.h"
#include "tradeapi/NestedMsg.h"

namespace busirow {
constexpr unsigned kSeat = 1;
constexpr unsigned kBusiId = 2;
constexpr unsigned kBusiName = 3;
constexpr unsigned kBusiDescription = 4;
constexpr unsigned kLegalId = 5;
constexpr unsigned kLegalName = 6;
constexpr unsigned kVersion = 7;
constexpr unsigned kEffectiveDate = 9;
constexpr unsigned kMaxDays = 10;
constexpr unsigned kSigned = 11;
constexpr unsigned kFixed = 14;
constexpr unsigned kState = 15;
// A row with this many values or fewer is ignored everywhere.
constexpr unsigned kShortRow = 15;
}  // namespace busirow

// Tick states of the tick-box columns.
constexpr const char* kTickNone = "0";
constexpr const char* kTickOff = "1";
constexpr const char* kTickOn = "2";

// Whether a row is long enough to be read.
bool IsBusiRow(const ArrayListMsg& row);
// Transaction 1011 with oper_flag 3 for the customer on `seat`; the rows of
// "alm_busi_info", or false (the trade handler showed the failure titled
// `title`) with `rows` emptied.
bool QueryBusiRows(const std::string& seat, const std::string& title, ArrayListMsg& rows);
// A business type about to be open needs its document signed: not fixed,
// and either not opened yet or opened with this version unsigned.
bool NeedsSigning(const ArrayListMsg& row);
// The list's columns from its column file ("List\<name>.ini"), or the keys
// with their captions (and `widths` in pixels, 100 each without them) when
// the file gives none.
void LoadKeyedColumns(CListCtlEx& list, const char* listName, const char* const* keys, const char* const* titles,
                      int count, const int* widths = nullptr);
// The cell of a keyed column as a standard string.
std::string CellText(const CListControl& list, int row, const char* key);

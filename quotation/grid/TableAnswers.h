#pragma once
// Walks over quote answers that the tables share, and the real-time request
// for a list of instruments. An answer is a 20-byte head (type at byte 0,
// the requester's 32-bit id at byte 4, the 32-bit record count at byte 16)
// and its records from byte 20. Every walk is bounded by the answer's byte
// length as well as by its count: a count the bytes cannot hold stops the
// walk at the last whole record.
#include <afxwin.h>
#include <afxtempl.h>

#include <vector>

#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

constexpr int kAnswerHeadSize = 20;
constexpr int kRealTimeRecordHead = 32;
constexpr int kDetailEntrySize = 24;
constexpr WORD kRealTimeRequest = answertype::RealTime;

// Byte offset (from the first record) of the first record of the instrument
// in an answer of variable records (code, 32-bit count n, n 24-byte
// entries); -1 when none matches or the answer is missing.
int FindStockRecordOffset(const BYTE* answer, size_t length, const StockUserInfo* stock);
// The records of the instrument in an answer of real-time records (32-byte
// head, then the body of the code's class); the walk also stops at a record
// whose code is not valid. With `all` every match is appended and the count
// returned; without, the first match goes to `record` and its index is
// returned, -1 when none.
int FindStockRecords(const BYTE* answer, size_t length, const BYTE** record, const StockUserInfo* stock,
                     CArray<const BYTE*, const BYTE*>* all);
// The requester field of the answer names this object (its id-table id).
bool IsOwnAnswer(const BYTE* answer, size_t length, void* owner);
// Codes compare equal when their types match and their texts match without
// regard to case.
bool IsSameCode(const CodeInfo& a, const CodeInfo& b);
// A 0x0201 request for the instruments: 20 + 8 * count bytes, the index
// byte at 2, the requester's id at 4, a single instrument's code also at 8,
// the 16-bit count at 16 and the codes from 20 (zeros for a null entry).
// Empty for an empty list. Non-null instruments are appended to `requested`.
std::vector<BYTE> MakeStockListRequest(const CArray<StockUserInfo*, StockUserInfo*>& stocks, BYTE index,
                                       void* requester, CArray<StockUserInfo*, StockUserInfo*>* requested);

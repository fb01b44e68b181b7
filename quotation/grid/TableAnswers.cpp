/*
 * Finds an instrument's records inside raw quote answers and builds the request that asks for
 * real-time ones. Both walks step from record to record by a size worked out from the record
 * itself, and check it against the bytes left before moving on. The offset therefore never passes
 * the length, and `length - offset` cannot wrap below zero.
 */
#include "quotation/grid/TableAnswers.h"

#include <cctype>
#include <cstring>

#include "platform/idtable.h"

namespace {
constexpr size_t kCountOffset = 16;
constexpr size_t kRequesterOffset = 4;
constexpr size_t kCodeOffset = 8;
constexpr size_t kCodeSize = 8;

uint32_t ReadWord(const BYTE* bytes) {
  uint32_t value;
  // Copied because a record may start at an address that is not aligned for a 32-bit read.
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

uint32_t RecordCount(const BYTE* answer) { return ReadWord(answer + kCountOffset); }
}  // namespace

bool IsSameCode(const CodeInfo& a, const CodeInfo& b) {
  if (a.type != b.type) return false;
  for (size_t i = 0; i < sizeof a.code; ++i) {
    // tolower is defined only for unsigned char values and EOF, hence the casts.
    if (std::tolower(static_cast<unsigned char>(a.code[i])) != std::tolower(static_cast<unsigned char>(b.code[i])))
      return false;
    // Bytes behind the terminating zero do not take part in the comparison.
    if (!a.code[i]) break;
  }
  return true;
}

int FindStockRecordOffset(const BYTE* answer, size_t length, const StockUserInfo* stock) {
  if (!answer || !stock || length < kAnswerHeadSize) return -1;
  const uint32_t count = RecordCount(answer);
  size_t offset = kAnswerHeadSize;
  for (uint32_t i = 0; i < count; ++i) {
    if (length - offset < kCodeSize + sizeof(uint32_t)) return -1;
    CodeInfo code;
    std::memcpy(&code, answer + offset, sizeof code);
    const uint32_t entries = ReadWord(answer + offset + kCodeSize);
    const size_t record = kCodeSize + sizeof(uint32_t) + static_cast<size_t>(entries) * kDetailEntrySize;
    // The product above can wrap where size_t has 32 bits, so the entry count is also bounded by
    // division. A record of 3 entries takes 8 + 4 + 3 * 24 = 84 bytes.
    if (entries > (length - offset) / kDetailEntrySize || record > length - offset) return -1;
    if (IsSameCode(code, stock->codeInfo)) return static_cast<int>(offset - kAnswerHeadSize);
    offset += record;
  }
  return -1;
}

int FindStockRecords(const BYTE* answer, size_t length, const BYTE** record, const StockUserInfo* stock,
                     CArray<const BYTE*, const BYTE*>* all) {
  if (!all && !record) return -1;
  // Missing input reads as no match: 0 when collecting, -1 when looking for the first.
  if (!answer || !stock || length < kAnswerHeadSize) return all ? 0 : -1;
  const uint32_t count = RecordCount(answer);
  size_t offset = kAnswerHeadSize;
  for (uint32_t i = 0; i < count; ++i) {
    if (length - offset < kRealTimeRecordHead) break;
    CodeInfo code;
    std::memcpy(&code, answer + offset, sizeof code);
    if (!IsValidCode(&code)) break;
    const int size = GetRealTimeDataSize(&code, kRealTimeRecordHead);
    // A size of 0 would keep the walk on the same record, and a negative one would turn huge in
    // the cast.
    if (size <= 0 || static_cast<size_t>(size) > length - offset) break;
    if (IsSameCode(code, stock->codeInfo)) {
      if (!all) {
        *record = answer + offset;
        return static_cast<int>(i);
      }
      // The pointers lead into the answer itself, so they hold only as long as its buffer does.
      all->Add(answer + offset);
    }
    offset += static_cast<size_t>(size);
  }
  return all ? static_cast<int>(all->GetSize()) : -1;
}

bool IsOwnAnswer(const BYTE* answer, size_t length, void* owner) {
  if (!answer || length < kAnswerHeadSize || !owner) return false;
  return ReadWord(answer + kRequesterOffset) == platform::IdOf(owner);
}

std::vector<BYTE> MakeStockListRequest(const CArray<StockUserInfo*, StockUserInfo*>& stocks, BYTE index,
                                       void* requester, CArray<StockUserInfo*, StockUserInfo*>* requested) {
  const size_t count = static_cast<size_t>(stocks.GetSize());
  if (count == 0) return {};
  std::vector<BYTE> request(kAnswerHeadSize + kCodeSize * count, 0);
  std::memcpy(request.data(), &kRealTimeRequest, sizeof kRealTimeRequest);
  request[2] = index;
  const uint32_t key = platform::IdOf(requester);
  std::memcpy(request.data() + kRequesterOffset, &key, sizeof key);
  if (count == 1 && stocks[0]) std::memcpy(request.data() + kCodeOffset, &stocks[0]->codeInfo, kCodeSize);
  const uint16_t count16 = static_cast<uint16_t>(count);
  std::memcpy(request.data() + kCountOffset, &count16, sizeof count16);
  for (size_t i = 0; i < count; ++i) {
    if (!stocks[i]) continue;
    // Slots follow the list index, so a null entry leaves its 8 zero bytes and does not shift
    // later codes. For 3 instruments the request is 44 bytes, with codes at 20, 28 and 36.
    std::memcpy(request.data() + kAnswerHeadSize + kCodeSize * i, &stocks[i]->codeInfo, kCodeSize);
    if (requested) requested->Add(stocks[i]);
  }
  return request;
}

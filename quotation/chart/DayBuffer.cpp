/*
 * Keeps the day records of a K-line pane in global memory blocks that stay locked from allocation
 * to release, so the rest of the code works with plain pointers. The buffer methods replace a
 * whole block at a time, and the record count is set together with the pointer. SaveCopy and
 * RestoreCopy move data between the shown records and the second block. AlignToSeries builds a new
 * block from the old one, while InvertPrices rewrites prices in place.
 */
#include "quotation/chart/DayBuffer.h"

#include <afxwin.h>
#include <string.h>

#include <cmath>
#include <limits>

#include "quotation/foundation/helpers/RecordSort.h"

// Only the locked address is returned; FreeDayBlock finds the handle again from it. The zero fill
// matters to AlignToSeries, which writes nothing but the date for a missing day.
StockDayRecord* AllocDayBlock(int count) {
  if (count <= 0) return nullptr;
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(count) * sizeof(StockDayRecord));
  if (!handle) return nullptr;
  auto* block = static_cast<StockDayRecord*>(GlobalLock(handle));
  if (!block) GlobalFree(handle);
  return block;
}

void FreeDayBlock(StockDayRecord* block) {
  if (!block) return;
  HGLOBAL handle = GlobalHandle(block);
  if (!handle) return;
  GlobalUnlock(handle);
  GlobalFree(handle);
}

void KLineDataBuffer::FreeAll() {
  FreeDayBlock(records);
  FreeDayBlock(saved);
  records = saved = nullptr;
  count = savedCount = 0;
}

// The old block is freed before the copy is made, so `from` must not point into this buffer's own
// records.
bool KLineDataBuffer::Assign(const StockDayRecord* from, int n) {
  FreeDayBlock(records);
  records = AllocDayBlock(n);
  count = records ? n : 0;
  if (records) memcpy(records, from, static_cast<size_t>(n) * sizeof(StockDayRecord));
  return records != nullptr;
}

void KLineDataBuffer::SaveCopy() {
  // An empty buffer leaves an earlier saved copy as it was.
  if (count <= 0 || !records) return;
  FreeDayBlock(saved);
  saved = AllocDayBlock(count);
  savedCount = saved ? count : 0;
  if (saved) memcpy(saved, records, static_cast<size_t>(count) * sizeof(StockDayRecord));
}

void KLineDataBuffer::RestoreCopy() {
  if (savedCount <= 0 || !saved) return;
  FreeDayBlock(records);
  records = AllocDayBlock(savedCount);
  if (!records) {
    count = 0;
    return;
  }
  count = savedCount;
  memcpy(records, saved, static_cast<size_t>(count) * sizeof(StockDayRecord));
}

void KLineDataBuffer::Reset() {
  FreeAll();
  state[0] = state[1] = state[2] = 0;
  if (figure) figure->SetDataCount(0);
}

void KLineDataBuffer::AlignToSeries(const KLineDataBuffer& main) {
  if (main.count <= 0 || count <= 0 || !main.records || !records) return;
  // The result is built in a separate block because the own records are still being searched. If
  // own dates are 1 and 3 and the main dates 1, 2 and 3, the second record becomes the zero one.
  StockDayRecord* block = AllocDayBlock(main.count);
  if (!block) return;
  try {
    SortRecordDesc desc{records, static_cast<short>(sizeof(StockDayRecord)), 0, SortKeyType::UnsignedInt, 0, count - 1};
    for (int i = 0; i < main.count; ++i) {
      int found = FindSortedRecord(&desc, &main.records[i].date, 1);
      if (found >= 0 && found < count) block[i] = records[found];
      else block[i].date = MissingDayDate;
    }
  } catch (...) {
    FreeDayBlock(block);
    AfxMessageBox("Error!...");
    return;
  }
  FreeDayBlock(records);
  records = block;
  count = main.count;
}

void KLineDataBuffer::InvertPrices(int base) {
  if (!records || count < 1) return;
  const float x = static_cast<float>(base);
  auto invert = [x](int32_t& v) {
    // A price of 0 has no inverse: it stays the marker of no price.
    if (v == 0) return;
    // With base 1000 a price of 2000 becomes 1000 * (1 / 2) = 500, and 500 becomes 2000.
    float result = x * (1.0f / (static_cast<float>(v) / x));
    // The range is tested before the cast, because converting a float outside the int32_t range is
    // undefined. Base 100000 with price 1 gives about 1e10 and so ends as 0, the marker of no
    // price.
    if (!std::isfinite(result) || result >= 2147483648.0f || result < -2147483648.0f) {
      v = 0;
      return;
    }
    v = static_cast<int32_t>(result);
  };
  for (int i = 0; i < count; ++i) {
    invert(records[i].open);
    invert(records[i].high);
    invert(records[i].low);
    invert(records[i].close);
  }
}

bool KLineDataBuffer::IsRisingBar(int index) const {
  if (!records || index < 0 || index >= count) return false;
  const StockDayRecord& day = records[index];
  // A bar that closes where it opened is judged against the previous close: open and close 10
  // after a close of 11 is not rising. The first bar has no predecessor, so a flat one counts as
  // rising.
  if (day.open == day.close && index > 0) return day.close >= records[index - 1].close;
  return day.close >= day.open;
}

int KLineDataBuffer::GetDrawEnd(const CQVMinuteFigure& figure, int firstShown) {
  // First shown bar 20 with 100 values gives 120; with 80 slots the result is cut to 80.
  int end = firstShown + figure.valueCount;
  return figure.slotCount < end ? figure.slotCount : end;
}

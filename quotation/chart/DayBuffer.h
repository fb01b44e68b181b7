#pragma once
// KLineDataBuffer, the day (or period) records of one stock that a K-line
// pane shows: one locked global-memory block of 40-byte records sorted by
// ascending date, and an optional saved copy of it. The buffer owns both
// blocks. Failed allocations leave it consistent: no saved copy, an empty
// buffer after a failed restore, an unchanged one after a failed align.
#include <stdint.h>

#include "quotation/chart/Figure.h"

// The date key of a day missing from an aligned series.
constexpr int32_t MissingDayDate = 0x7FFFFFFF;

class KLineDataBuffer {
 public:
  KLineDataBuffer() = default;
  ~KLineDataBuffer() { FreeAll(); }
  KLineDataBuffer(const KLineDataBuffer&) = delete;
  KLineDataBuffer& operator=(const KLineDataBuffer&) = delete;

  void FreeAll();
  void SaveCopy();
  void RestoreCopy();
  // Frees everything, clears the state values and tells the figure it has
  // no data.
  void Reset();
  // Rebuilds the records on the dates of `main` (searching all own records,
  // however many); a date missing here gets a
  // zero record with the date MissingDayDate.
  void AlignToSeries(const KLineDataBuffer& main);
  // Each price becomes base * base / price; a price of 0 (no price) stays 0.
  void InvertPrices(int base);
  bool IsRisingBar(int index) const;
  // The end (exclusive) of the bars the figure draws from its first shown bar.
  static int GetDrawEnd(const CQVMinuteFigure& figure, int firstShown);

  // Replaces the records by a copy of `count` records (0 when out of memory).
  bool Assign(const StockDayRecord* records, int count);

  int state[3] = {0, 0, 0};
  CQVMinuteFigure* figure = nullptr;
  int32_t count = 0;
  StockDayRecord* records = nullptr;
  int32_t savedCount = 0;
  StockDayRecord* saved = nullptr;
};

// A zero-filled locked block of `count` day records, or null; freed by
// FreeDayBlock.
StockDayRecord* AllocDayBlock(int count);
void FreeDayBlock(StockDayRecord* block);

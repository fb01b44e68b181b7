#pragma once
// The reader interface of every source of market data that can be read
// instrument by instrument: the local store itself and the imported
// day-data files. A reader is opened on a path and then asked for the day
// records of one instrument at a time; the records go into the caller's
// own array, so two readers (or two calls) never share a buffer.
#include <afx.h>

#include <vector>

#include "quotation/datalink/StorePaths.h"

class CDataManagerBase {
 public:
  virtual ~CDataManagerBase() = default;
  // Opens the source; `continueFlag` (when given) is the caller's go-on
  // flag, read while a long open runs.
  virtual BOOL Open(const char* path, volatile int* continueFlag) = 0;
  // The day records of the instrument whose CodeInfo is at offset 20 of the
  // request (the 16-bit period type at offset 0); false when there are none.
  virtual bool ReadDayRecords(const void* request, int priceUnit, std::vector<store::StockDay>& records) = 0;
};

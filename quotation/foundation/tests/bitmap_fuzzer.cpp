// Fuzzing target of the bitmap layout check: any input must be refused or
// describe a picture that lies within the input. Built with clang's
// libFuzzer when clang is present; run by hand for a bounded time, e.g.
//   build/bin/quotation_foundation_bitmap_fuzzer -max_total_time=60
#include <stdlib.h>

#include "quotation/foundation/config/BitmapLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BitmapLayout layout;
  if (!ParseBitmapLayout(data, size, layout)) return 0;
  const uint64_t stride = ((uint64_t)layout.width * layout.bitCount + 31) / 32 * 4;
  const uint64_t rows = layout.height < 0 ? -(int64_t)layout.height : layout.height;
  const uint64_t end = BitmapFileHeaderSize + layout.bitsOffset + stride * rows;
  if (end > size || layout.width <= 0) abort();
  volatile uint8_t last = data[end - 1];
  (void)last;
  return 0;
}

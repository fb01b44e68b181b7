// Fuzz target: quote answers as they arrive — containers, nested members and
// packed answers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "quotation/datalink/QuotePackets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 200000) return 0;
  const int length = static_cast<int>(size);
  std::vector<uint8_t> inflated;
  quotepackets::InflatePacked(data, length, inflated);
  quotepackets::SplitContainer(data, length, [](const uint8_t* member, int memberLength) {
    std::vector<uint8_t> out;
    quotepackets::InflatePacked(member, memberLength, out);
  });
  quotepackets::GetRequestMarketClass(data, length);
  quotepackets::IsAlwaysSavedType(data, length);
  return 0;
}

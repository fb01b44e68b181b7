// Fuzz target: what a quote server's answers are parsed with outside the
// socket: cookie answers ("[name]{length}bytes" blocks and "key=value"
// lines) and packed packets inflated in place.
#include <cstddef>
#include <cstdint>

#include "quotecomm/Session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  // In a buffer of its exact size, so a read past the answer is seen.
  quotecomm::Bytes answer(data, data + size);
  quotecomm::CExSession::CookieAnswerEntries(answer.data(), static_cast<int>(answer.size()));
  quotecomm::CExSession::InflateInPlace(answer);
  return 0;
}

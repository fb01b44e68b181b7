// Fuzz target: the rich edit's RTF reader on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "richedit_doc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 200000) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  ctl::re::CharFmt base;
  ctl::re::ParaFmt para;
  ctl::re::Frag out;
  ctl::re::readRtf(text, base, para, out);
  return 0;
}

// A stand-in of an out-data plug-in: answers the length of the text it is
// given plus the code.
#include <string.h>

#include "quotation/foundation/config/StandardConfig.h"

extern "C" __attribute__((visibility("default"))) int GetOutData(DataBlock* input, void** output, int code) {
  if (!input || !input->data) return -1;
  if (output) *output = nullptr;
  return int(strnlen(reinterpret_cast<const char*>(input->data), size_t(input->size))) + code;
}

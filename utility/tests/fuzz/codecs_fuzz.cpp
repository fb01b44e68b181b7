// Fuzz target: the library's decoders of outside text — Base64 in both
// forms, the triple-DES containers and the DES text and binary containers.
// The first byte chooses the decoder; the rest is its input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "utility/BF_DesEnctypt.h"
#include "utility/Encode.h"
#include "utility/strutils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 20000) return 0;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const char* key16 = "0123456789ABCDEF";
  const char* key8 = "k3y!k3y!";
  std::vector<char> buffer(input.size() * 2 + 64, '\0');
  std::copy(input.begin(), input.end(), buffer.begin());
  int length = static_cast<int>(input.size());
  switch (data[0] % 7) {
    case 0:
      strutils::base64Decode(input);
      break;
    case 1:
      CEncode::unbase64(input.data(), length, buffer.data() + input.size());
      break;
    case 2:
      CEncode::unencryptchar(buffer.data(), length, key16);
      break;
    case 3: {
      std::string text = input;  // NUL-terminated copy
      std::vector<char> out(256);
      CEncode::PwdBase64Dec3Des(text.c_str(), out.data(), static_cast<int>(out.size()));
      break;
    }
    case 4: {
      CBF_DesEnctypt des;
      des.unencryptchar(buffer.data(), length, key8);
      break;
    }
    case 5: {
      CBF_DesEnctypt des;
      des.unencrypt64(buffer.data(), length, key8);
      break;
    }
    default: {
      std::string text = input;
      char out[8];
      CEncode::DecodePass(text.c_str(), out);
      break;
    }
  }
  return 0;
}

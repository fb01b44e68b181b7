/*
 * Copies the text from EncodeToString into a process-heap block that the caller owns.
 */
#include <windows.h>

#include <cstring>

#include "client/foundation/Base64Coder.h"

char* CBase64Decoder::Encode(const unsigned char* data, int length) {
  if (data == nullptr || length < 0) return nullptr;
  m_input = data;
  m_inputLength = length;
  m_bitCount = 0;
  const std::string text = EncodeToString(data, length);
  const SIZE_T size = static_cast<SIZE_T>(length) * 4 + 5;
  char* block = static_cast<char*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size));
  if (block == nullptr) return nullptr;
  // The terminator comes from the zeroed block; three bytes give 4 characters in 17 bytes.
  memcpy(block, text.data(), text.size());
  return block;
}

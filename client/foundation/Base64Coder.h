#pragma once
// Base64 with the standard alphabet, and the block scrambler of the seat
// hand-over file.
#include <cstdint>
#include <string>

class CBase64Decoder {
 public:
  CBase64Decoder();

  // A new NUL-terminated Base64 text in a zero-filled block of
  // 4 * length + 5 bytes from the process heap; the caller frees it with
  // HeapFree(GetProcessHeap(), 0, p). Null when `data` is null or the
  // allocation fails.
  char* Encode(const unsigned char* data, int length);

  // Decodes `length` characters of `text` into `out`, which must hold at
  // least length + 1 bytes and is cleared over that many first. Returns the
  // number of bytes written, 0 on failure: a null text or buffer, a length
  // of 0 or less, or any character outside the alphabet and "=" (blanks and
  // line breaks included). A byte with the high bit set decodes like the
  // same byte without it; "=" is skipped.
  int Decode(const char* text, unsigned char* out, int length);

  // The Base64 text of the data as a string (the same text Encode gives).
  static std::string EncodeToString(const unsigned char* data, int length);

 private:
  const unsigned char* m_input = nullptr;
  int m_inputLength = 0;
  int m_bitCount = 0;
  int m_bits = 0;
};

// Scrambles a block behind the tag "ENCN" with a repeating key.
class CEncryption {
 public:
  CEncryption();
  virtual ~CEncryption();
  CEncryption(const CEncryption&) = delete;
  CEncryption& operator=(const CEncryption&) = delete;

  void SetKey(const char* key);
  // Builds the block "ENCN", the data length (unsigned 32-bit little-endian),
  // a zero word and the data, and XORs every byte of it with the key byte
  // at (position mod key length). The block (length + 12 bytes) stays owned
  // by this object until the next Encrypt, Release or destruction. Null
  // without a key or with an empty one.
  unsigned char* Encrypt(const void* data, unsigned int length, int* outLength);
  void Release();

 private:
  int m_outputLength = 0;
  int m_spareLength = 0;
  unsigned char* m_output = nullptr;
  unsigned char* m_spare = nullptr;
  char* m_key = nullptr;
  const char* m_tag;
};

#pragma once
// Single DES (64-bit blocks, electronic code book) under an 8-byte key, with
// a text container (8-digit plain length + lower-case hexadecimal blocks)
// and a binary container (8-digit plain length + raw blocks). The round keys
// of the last key used live in the object, built once per key: one object
// per thread.
#include <stddef.h>

#include "utility/UtilityExport.h"

class UTILITY_API CBF_DesEnctypt {
 public:
  CBF_DesEnctypt();
  ~CBF_DesEnctypt();

  // Keys: a key given as text is its characters up to its end, at most 8,
  // zero-padded to 8 bytes (nothing past its end is read); the forms with
  // a key length take binary keys, whose first min(length, 8) bytes count
  // (zero bytes included), zero-padded likewise.

  // mode 0, 'E' or 'e' enciphers; any other value deciphers.
  // Enciphering: 8 bytes in, 16 hexadecimal characters + NUL out (17 bytes).
  // Deciphering: 16 hexadecimal characters in, 8 bytes out.
  void DES(const char* in, char* out, const char* key, size_t keyLength, int mode);
  void DES(const char* in, char* out, const char* key, int mode) { DES(in, out, key, TextKeyLength(key), mode); }
  // One raw block: 8 bytes in, 8 bytes out.
  void DES64(const char* in, char* out, const char* key, size_t keyLength, int mode);
  void DES64(const char* in, char* out, const char* key, int mode) { DES64(in, out, key, TextKeyLength(key), mode); }

  // Replaces n plain bytes of buffer by the text container (NUL-terminated,
  // 2n + 25 bytes always suffice); returns its length, -1 on bad input.
  int encryptchar(char* buffer, int n, const char* key, size_t keyLength);
  int encryptchar(char* buffer, int n, const char* key) { return encryptchar(buffer, n, key, TextKeyLength(key)); }
  // Replaces a text container of size characters by the plain data
  // (NUL-terminated); returns the plain length. A malformed container
  // (shorter than its header, a header that is not a decimal number) gives
  // -100, a header larger than the data gives -101; the buffer is then
  // unchanged and the fault is logged to standard error, as below.
  int unencryptchar(char* buffer, int size, const char* key, size_t keyLength);
  int unencryptchar(char* buffer, int size, const char* key) {
    return unencryptchar(buffer, size, key, TextKeyLength(key));
  }
  // Replaces n plain bytes by the binary container; length becomes the
  // container's length, which is returned; -1 when n <= 0.
  int encrypt64(char* buffer, int& length, const char* key, size_t keyLength);
  int encrypt64(char* buffer, int& length, const char* key) {
    return encrypt64(buffer, length, key, TextKeyLength(key));
  }
  // Replaces a binary container by the plain data; length becomes the
  // plain length, which is returned. -1 for a length of 8 or less, -102
  // for a header below 1, -100 for a length that is not a multiple of 8,
  // -101 for a header larger than the data; each of the last three logs
  // "要解密的数据长度不符[length]" (-102, -100) or
  // "要解密的数据头[header]和数据长度[length]不符" (-101) to standard error.
  int unencrypt64(char* buffer, int& length, const char* key, size_t keyLength);
  int unencrypt64(char* buffer, int& length, const char* key) {
    return unencrypt64(buffer, length, key, TextKeyLength(key));
  }

 private:
  static size_t TextKeyLength(const char* key);
  void SetKey(const char* key, size_t length);
  void Blocks(const unsigned char* in, unsigned char* out, size_t blocks, bool encipher) const;

  // The round keys of m_Key, each as two words; valid once m_HasKey.
  unsigned int m_RoundKeys[2][16];
  unsigned char m_Key[8];
  bool m_HasKey;
};

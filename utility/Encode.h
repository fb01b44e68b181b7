#pragma once
// Password cipher helpers: two-key triple DES (E-D-E) in electronic code
// book mode and Base64. All members are static and thread-safe.
#include <string>

#include "utility/UtilityExport.h"

class UTILITY_API CEncode {
 public:
  CEncode();
  CEncode(const CEncode&);
  CEncode& operator=(const CEncode&);
  virtual ~CEncode();

  // The key used by the helpers without a key argument. It is a setting
  // of 16 characters; its delivered value is kept when none is set.
  static std::string GetDefaultKey();
  // 0 when the key has exactly 16 characters (it is then used), else -1.
  static int SetDefaultKey(const std::string& key);
  static const char* DeliveredDefaultKey();

  static int enbase64(const char* source, int n, char* output);
  static int unbase64(const char* text, int length, char* output);
  static void rmt_encode(const char* key, char* buffer, int n);
  static void rmt_decode(const char* key, char* buffer, int n);
  // 12 characters + NUL.
  static void EncodePass(const char* password, char* output);
  // 6 bytes + NUL.
  static void DecodePass(const char* encoded, char* output);
  static int CheckPass(const char* a, const char* b);
  static int CheckPassB(const char* encoded, const char* password);
  static int encryptchar(char* buffer, int& length, const char* key);
  static int unencryptchar(char* buffer, int& length, const char* key);
  static int Pwd3DesBase64Enc(const char* text, char* output, int size);
  static int PwdBase64Dec3Des(const char* text, char* output, int size);
};

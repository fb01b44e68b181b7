/*
 * Gives derived configuration objects typed access to the ini file that their GetFileName names at
 * each access. WriteInt, WriteBinary and ReadBinary turn their values into or out of text and pass
 * through the virtual WriteString and ReadString, so overriding those two changes them as well.
 * ReadInt asks the profile reader directly and does not follow such an override.
 */
#include "quotation/foundation/config/IniConfig.h"

#include "quotation/foundation/helpers/TextHelpers.h"

namespace {

constexpr DWORD ValueLength = 4096;

}  // namespace

CQVIniConfig::~CQVIniConfig() = default;

int CQVIniConfig::ReadInt(const char* section, const char* key, int defaultValue) {
  return (int)GetPrivateProfileInt(section, key, defaultValue, GetFileName());
}

BOOL CQVIniConfig::WriteInt(const char* section, const char* key, int value) {
  CString text;
  text.Format("%d", value);
  return WriteString(section, key, text);
}

CString CQVIniConfig::ReadString(const char* section, const char* key, const char* defaultValue) {
  std::vector<char> buffer(ValueLength, 0);
  DWORD length = GetPrivateProfileString(section, key, defaultValue ? defaultValue : "", buffer.data(), ValueLength,
                                         GetFileName());
  return CString(buffer.data(), (int)length);
}

BOOL CQVIniConfig::WriteString(const char* section, const char* key, const char* value) {
  return WritePrivateProfileString(section, key, value, GetFileName());
}

BOOL CQVIniConfig::ReadBinary(const char* section, const char* key, std::vector<uint8_t>& data) {
  CString letters = ReadString(section, key, "");
  // Two letters make one byte: 10 letters give 5 bytes, and 11 also give 5. A missing key or a
  // single letter leaves no bytes and counts as failure.
  data.assign(letters.GetLength() / 2, 0);
  if (data.empty()) return FALSE;
  DecodeLetterPairs(letters, letters.GetLength(), data.data(), (int)data.size());
  return TRUE;
}

BOOL CQVIniConfig::WriteBinary(const char* section, const char* key, const void* data, int length) {
  return WriteString(section, key, EncodeLetterPairs(data, length));
}

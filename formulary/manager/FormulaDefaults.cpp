/*
 * Keeps formula sources in a profile file, one escaped line for each key. Write escapes the text
 * and Read undoes it, so the two conversions must stay exact inverses of each other.
 */
#include "formulary/manager/FormulaDefaults.h"

#include <cstdio>
#include <vector>

#include "platform/paths.h"
#include "platform/winbase.h"

const char* const kFormulaDefaultSection = "公式管理";

CString EscapeDefaultText(const CString& text) {
  CString out;
  const char* s = text.GetString();
  int n = text.GetLength();
  for (int i = 0; i < n; ++i) {
    char c = s[i];
    if (c == '\r' && i + 1 < n && s[i + 1] == '\n') {
      out += "?????";
      ++i;
    } else if (c == '?' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

CString UnescapeDefaultText(const CString& value) {
  CString out;
  const char* s = value.GetString();
  int n = value.GetLength();
  for (int i = 0; i < n; ++i) {
    // The escape is tested before the run of five, so an escaped "?" is taken out before it can
    // count towards a line break.
    if (s[i] == '\\' && i + 1 < n) {
      char next = s[++i];
      out += next == 'r' ? '\r' : next == 'n' ? '\n' : next;
    } else if (n - i >= 5 && memcmp(s + i, "?????", 5) == 0) {
      out += "\r\n";
      i += 4;
    } else {
      out += s[i];
    }
  }
  return out;
}

FormulaDefaultStore::FormulaDefaultStore(const CString& path) : m_path(path) {
  std::string native = platform::NativePath(path);
  // Append mode creates the file yet leaves existing contents alone.
  if (FILE* f = fopen(native.c_str(), "ab")) fclose(f);
}

bool FormulaDefaultStore::Write(const CString& key, const CString& text, bool isProtected) {
  if (isProtected || key.IsEmpty()) return false;
  return WritePrivateProfileStringA(kFormulaDefaultSection, key, EscapeDefaultText(text), m_path) != FALSE;
}

CString FormulaDefaultStore::Read(const CString& key, const CString& fallback) const {
  std::vector<char> buffer(1024);
  for (;;) {
    DWORD got = GetPrivateProfileStringA(kFormulaDefaultSection, key, "", buffer.data(), (DWORD)buffer.size(), m_path);
    // A value that was cut fills the buffer to one byte short of its size.
    if (got < buffer.size() - 1) break;
    buffer.resize(buffer.size() * 4);  // cut at the buffer's size: read again
  }
  CString value(buffer.data());
  // Trimming comes before unescaping, so line breaks at the ends of the source, still escaped
  // here, survive.
  value.Trim();
  if (value.IsEmpty()) return fallback;
  return UnescapeDefaultText(value);
}

// Profile (ini) files with Windows semantics. The file is read on every
// call and written back whole through an atomic replace; lines a write does
// not change keep their bytes, line endings included.
#include <sys/stat.h>
#include <cerrno>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>
#include "platform/paths.h"
#include "platform/profiles.h"
#include "shared.h"
#include "platform/winbase.h"
#include "platform/winstr.h"

using namespace platform;

namespace {

#define g_profileLock (Shared().profileLock)  // one read-modify-write at a time in this process

struct Line {
  std::string text;  // without the line ending
  std::string eol;   // "\r\n", "\n" or "" (last line)
  enum Kind { Blank, Comment, Section, Entry, Other } kind = Other;
  std::string name;   // section or key name, trimmed
  std::string value;  // entry value, trimmed (quotes kept)
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (IsBlank(s[b]) || s[b] == '\r')) ++b;
  while (e > b && (IsBlank(s[e - 1]) || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

bool SameName(const std::string& a, const char* b) { return GbkCompareNoCase(a.c_str(), b) == 0; }

void Classify(Line& l) {
  std::string t = Trim(l.text);
  if (t.empty()) {
    l.kind = Line::Blank;
  } else if (t[0] == ';') {
    l.kind = Line::Comment;
  } else if (t[0] == '[') {
    l.kind = Line::Section;
    size_t close = t.find(']');
    l.name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
  } else {
    size_t eq = t.find('=');
    if (eq == std::string::npos) {
      l.kind = Line::Other;
      l.name = t;
    } else {
      l.kind = Line::Entry;
      l.name = Trim(t.substr(0, eq));
      l.value = Trim(t.substr(eq + 1));
    }
  }
}

struct Profile {
  std::vector<Line> lines;
  std::string eol = "\r\n";  // used for new lines
  bool exists = false;
};

// The file's path: a bare name lives in the Windows folder.
std::string ProfilePath(const char* file) {
  std::string f = file;
  bool hasSep = f.find('\\') != std::string::npos || f.find('/') != std::string::npos;
  if (!hasSep && !(f.size() >= 2 && f[1] == ':')) {
    char dir[MAX_PATH];
    GetWindowsDirectoryA(dir, sizeof dir);
    f = std::string(dir) + "\\" + f;
  }
  return NativePath(f.c_str());
}

Profile Load(const std::string& path) {
  Profile p;
  std::ifstream in(path, std::ios::binary);
  if (!in) return p;
  p.exists = true;
  std::stringstream ss;
  ss << in.rdbuf();
  std::string data = ss.str();
  if (data.find("\r\n") == std::string::npos && data.find('\n') != std::string::npos) p.eol = "\n";
  size_t pos = 0;
  while (pos < data.size()) {
    size_t nl = data.find('\n', pos);
    Line l;
    if (nl == std::string::npos) {
      l.text = data.substr(pos);
      pos = data.size();
    } else {
      size_t end = nl;
      if (end > pos && data[end - 1] == '\r') --end;
      l.text = data.substr(pos, end - pos);
      l.eol = data.substr(end, nl + 1 - end);
      pos = nl + 1;
    }
    Classify(l);
    p.lines.push_back(std::move(l));
  }
  return p;
}

std::string Serialize(const Profile& p) {
  std::string out;
  for (const Line& l : p.lines) out += l.text + l.eol;
  return out;
}

bool Save(const std::string& path, const Profile& p) {
  // A read-only file stays as it is, as on Windows.
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return ReplaceFileContents(path, Serialize(p));
}

// A line break in a name or value would change the file's structure (a
// value could add sections and keys of its own), so such text is refused;
// so are "=" in a key and "]" in a section name, which could not be read back.
bool SafeText(const char* s, const char* alsoBad) {
  if (!s) return true;
  for (const char* c = s; *c; ++c)
    if (*c == '\r' || *c == '\n' || strchr(alsoBad, *c)) return false;
  return true;
}

// [begin, end) of the first section with that name: begin is the header.
bool FindSection(const Profile& p, const char* section, size_t* begin, size_t* end) {
  for (size_t i = 0; i < p.lines.size(); ++i) {
    if (p.lines[i].kind == Line::Section && SameName(p.lines[i].name, section)) {
      size_t j = i + 1;
      while (j < p.lines.size() && p.lines[j].kind != Line::Section) ++j;
      *begin = i;
      *end = j;
      return true;
    }
  }
  return false;
}

int FindKey(const Profile& p, size_t begin, size_t end, const char* key) {
  for (size_t i = begin + 1; i < end; ++i)
    if (p.lines[i].kind == Line::Entry && SameName(p.lines[i].name, key)) return (int)i;
  return -1;
}

std::string Unquote(const std::string& v) {
  if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) return v.substr(1, v.size() - 2);
  return v;
}

// Copies a text: at most size - 1 bytes and a zero; the count copied.
DWORD CopyText(const std::string& s, LPSTR buf, DWORD size) {
  if (!buf || size == 0) return 0;
  size_t n = s.size() < size - 1 ? s.size() : size - 1;
  // Never end on half a double-byte character.
  if (n < s.size() && n > 0) {
    size_t i = 0;
    while (i < n) i += (IsGbkLead((unsigned char)s[i]) && i + 1 < s.size()) ? 2 : 1;
    if (i > n) --n;
  }
  memcpy(buf, s.data(), n);
  buf[n] = 0;
  return (DWORD)n;
}

// Copies a list of texts each ending in a zero, plus a final zero. When it
// does not fit, the list is cut, ends in two zeros, and the result is
// size - 2.
DWORD CopyList(const std::vector<std::string>& items, LPSTR buf, DWORD size) {
  if (!buf || size == 0) return 0;
  std::string all;
  for (const auto& s : items) {
    all += s;
    all += '\0';
  }
  if (all.size() + 1 <= size) {
    memcpy(buf, all.data(), all.size());
    buf[all.size()] = 0;
    if (all.empty() && size > 1) buf[1] = 0;
    return (DWORD)all.size();
  }
  if (size < 2) {
    buf[0] = 0;
    return 0;
  }
  memcpy(buf, all.data(), size - 2);
  buf[size - 2] = 0;
  buf[size - 1] = 0;
  return size - 2;
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                               DWORD nSize, LPCSTR lpFileName) {
  if (!lpReturnedString || nSize == 0) return 0;
  std::string def = lpDefault ? lpDefault : "";
  while (!def.empty() && IsBlank(def.back())) def.pop_back();
  if (!lpFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return CopyText(def, lpReturnedString, nSize);
  }
  Profile p;
  {
    std::lock_guard<std::mutex> g(g_profileLock);
    p = Load(ProfilePath(lpFileName));
  }
  if (!lpAppName) {
    std::vector<std::string> names;
    for (const Line& l : p.lines)
      if (l.kind == Line::Section) names.push_back(l.name);
    if (!p.exists) SetLastError(ERROR_FILE_NOT_FOUND);
    return CopyList(names, lpReturnedString, nSize);
  }
  size_t b, e;
  bool haveSection = FindSection(p, lpAppName, &b, &e);
  if (!lpKeyName) {
    std::vector<std::string> keys;
    if (haveSection)
      for (size_t i = b + 1; i < e; ++i)
        if (p.lines[i].kind == Line::Entry) keys.push_back(p.lines[i].name);
    if (!haveSection) SetLastError(ERROR_FILE_NOT_FOUND);
    return CopyList(keys, lpReturnedString, nSize);
  }
  int k = haveSection ? FindKey(p, b, e, lpKeyName) : -1;
  if (k < 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return CopyText(def, lpReturnedString, nSize);
  }
  SetLastError(ERROR_SUCCESS);
  return CopyText(Unquote(p.lines[(size_t)k].value), lpReturnedString, nSize);
}

UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName) {
  char buf[256];
  const char* marker = "\x01";  // a default no file can hold
  GetPrivateProfileStringA(lpAppName, lpKeyName, marker, buf, sizeof buf, lpFileName);
  if (strcmp(buf, marker) == 0 || !lpAppName || !lpKeyName) return (UINT)nDefault;
  // Leading blanks, an optional sign, then decimal digits; anything else
  // ends the number ("12abc" is 12, "abc" is 0).
  const char* s = buf;
  while (IsBlank(*s)) ++s;
  bool neg = false;
  if (*s == '-' || *s == '+') neg = *s++ == '-';
  uint32_t v = 0;
  while (*s >= '0' && *s <= '9') v = v * 10 + (uint32_t)(*s++ - '0');
  return neg ? (UINT)(0u - v) : (UINT)v;
}

DWORD GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName) {
  if (!lpReturnedString || nSize == 0) return 0;
  if (!lpAppName || !lpFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return CopyList({}, lpReturnedString, nSize);
  }
  Profile p;
  {
    std::lock_guard<std::mutex> g(g_profileLock);
    p = Load(ProfilePath(lpFileName));
  }
  std::vector<std::string> items;
  size_t b, e;
  if (FindSection(p, lpAppName, &b, &e)) {
    for (size_t i = b + 1; i < e; ++i) {
      const Line& l = p.lines[i];
      if (l.kind == Line::Entry) items.push_back(l.name + "=" + l.value);
      else if (l.kind == Line::Other) items.push_back(l.name);
    }
  }
  return CopyList(items, lpReturnedString, nSize);
}

DWORD GetPrivateProfileSectionNamesA(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName) {
  return GetPrivateProfileStringA(nullptr, nullptr, nullptr, lpszReturnBuffer, nSize, lpFileName);
}

namespace {
// Folder of the file must exist; a missing file is created by the write.
bool FolderExists(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return true;
  struct stat st;
  return stat(slash == 0 ? "/" : path.substr(0, slash).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Line MakeLine(const std::string& text, const std::string& eol) {
  Line l;
  l.text = text;
  l.eol = eol;
  Classify(l);
  return l;
}

// Makes sure the last line ends, so that appended lines start on their own.
void EndLastLine(Profile& p) {
  if (!p.lines.empty() && p.lines.back().eol.empty()) p.lines.back().eol = p.eol;
}

// Index after the last non-blank line of a section, where a new key goes.
size_t InsertPoint(const Profile& p, size_t b, size_t e) {
  size_t at = b + 1;
  for (size_t i = b + 1; i < e; ++i)
    if (p.lines[i].kind != Line::Blank) at = i + 1;
  return at;
}

// The lines of a section within a profile, when it has one.
struct Section {
  bool found = false;
  size_t begin = 0, end = 0;
};

// One write to a profile file, under this process's lock and the file's:
// `change(profile, section)` edits the loaded lines and says whether it
// changed any, and only a change is saved. FALSE with ERROR_PATH_NOT_FOUND
// when the file's folder is missing.
template <class Change>
BOOL ChangeProfile(LPCSTR fileName, LPCSTR section, Change change) {
  std::string path = ProfilePath(fileName);
  std::lock_guard<std::mutex> g(g_profileLock);
  NamedFileLock fileLock(path);
  if (!FolderExists(path)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  Profile p = Load(path);
  Section found;
  found.found = FindSection(p, section, &found.begin, &found.end);
  if (!change(p, found)) return TRUE;
  return Save(path, p) ? TRUE : FALSE;
}

// Removes the section; false when there is none.
bool DropSection(Profile& p, const Section& section) {
  if (!section.found) return false;
  p.lines.erase(p.lines.begin() + (long)section.begin, p.lines.begin() + (long)section.end);
  return true;
}
}  // namespace

BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName) {
  if (!lpFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!lpAppName) {
    // (NULL, NULL, NULL, file) asks to flush a cache; there is none.
    if (!lpKeyName && !lpString) return TRUE;
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!SafeText(lpAppName, "]") || !SafeText(lpKeyName, "=") || !SafeText(lpString, "")) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return ChangeProfile(lpFileName, lpAppName, [&](Profile& p, const Section& section) {
    if (!lpKeyName) return DropSection(p, section);
    int k = section.found ? FindKey(p, section.begin, section.end, lpKeyName) : -1;
    if (!lpString) {
      if (k < 0) return false;
      p.lines.erase(p.lines.begin() + k);
      return true;
    }
    std::string key = lpKeyName;
    std::string value = lpString;
    if (k >= 0) {
      Line& l = p.lines[(size_t)k];
      if (l.value == value) return false;  // nothing changes
      // The stored spelling of the key is kept.
      std::string t = Trim(l.text);
      std::string storedKey = Trim(t.substr(0, t.find('=')));
      std::string eol = l.eol;
      l = MakeLine(storedKey + "=" + value, eol);
    } else if (section.found) {
      size_t at = InsertPoint(p, section.begin, section.end);
      if (at > 0 && p.lines[at - 1].eol.empty()) p.lines[at - 1].eol = p.eol;
      p.lines.insert(p.lines.begin() + (long)at, MakeLine(key + "=" + value, p.eol));
    } else {
      EndLastLine(p);
      p.lines.push_back(MakeLine("[" + std::string(lpAppName) + "]", p.eol));
      p.lines.push_back(MakeLine(key + "=" + value, p.eol));
    }
    return true;
  });
}

BOOL WritePrivateProfileSectionA(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName) {
  if (!lpFileName || !lpAppName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!SafeText(lpAppName, "]")) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (lpString)
    for (const char* s = lpString; *s; s += strlen(s) + 1)
      if (!SafeText(s, "")) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
  return ChangeProfile(lpFileName, lpAppName, [&](Profile& p, const Section& section) {
    if (!lpString) return DropSection(p, section);
    std::vector<Line> body;
    for (const char* s = lpString; *s; s += strlen(s) + 1) body.push_back(MakeLine(s, p.eol));
    if (section.found) {
      // The section's lines are replaced; blank lines before the next section stay.
      size_t b = section.begin;
      size_t keepFrom = section.end;
      while (keepFrom > b + 1 && p.lines[keepFrom - 1].kind == Line::Blank) --keepFrom;
      if (p.lines[b].eol.empty()) p.lines[b].eol = p.eol;
      p.lines.erase(p.lines.begin() + (long)b + 1, p.lines.begin() + (long)keepFrom);
      p.lines.insert(p.lines.begin() + (long)b + 1, body.begin(), body.end());
    } else {
      EndLastLine(p);
      p.lines.push_back(MakeLine("[" + std::string(lpAppName) + "]", p.eol));
      p.lines.insert(p.lines.end(), body.begin(), body.end());
    }
    return true;
  });
}

BOOL PlatformMoveProfileSectionsToEnd(LPCSTR lpFileName, const LPCSTR* names, int count) {
  if (!lpFileName || count < 0 || (count > 0 && !names)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return ChangeProfile(lpFileName, "", [&](Profile& p, const Section&) {
    std::vector<Line> moved;
    for (int n = 0; n < count; ++n) {
      size_t b = 0, e = 0;
      if (!names[n] || !FindSection(p, names[n], &b, &e)) continue;
      moved.insert(moved.end(), p.lines.begin() + (long)b, p.lines.begin() + (long)e);
      if (moved.back().eol.empty()) moved.back().eol = p.eol;
      p.lines.erase(p.lines.begin() + (long)b, p.lines.begin() + (long)e);
    }
    if (moved.empty()) return false;
    EndLastLine(p);
    p.lines.insert(p.lines.end(), moved.begin(), moved.end());
    return true;
  });
}

BOOL WritePrivateProfileStructA(LPCSTR lpszSection, LPCSTR lpszKey, LPVOID lpStruct, UINT uSizeStruct, LPCSTR szFile) {
  if (!lpStruct && lpszKey) return WritePrivateProfileStringA(lpszSection, lpszKey, nullptr, szFile);
  static const char hex[] = "0123456789ABCDEF";
  std::string s;
  unsigned sum = 0;
  const unsigned char* b = (const unsigned char*)lpStruct;
  for (UINT i = 0; i < uSizeStruct; ++i) {
    s += hex[b[i] >> 4];
    s += hex[b[i] & 15];
    sum += b[i];
  }
  s += hex[(sum >> 4) & 15];
  s += hex[sum & 15];
  return WritePrivateProfileStringA(lpszSection, lpszKey, s.c_str(), szFile);
}

BOOL GetPrivateProfileStructA(LPCSTR lpszSection, LPCSTR lpszKey, LPVOID lpStruct, UINT uSizeStruct, LPCSTR szFile) {
  std::vector<char> buf(uSizeStruct * 2 + 8);
  DWORD n = GetPrivateProfileStringA(lpszSection, lpszKey, "", buf.data(), (DWORD)buf.size(), szFile);
  if (n != uSizeStruct * 2 + 2) {
    SetLastError(ERROR_BAD_LENGTH);
    return FALSE;
  }
  auto nib = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::vector<unsigned char> out(uSizeStruct + 1);
  for (UINT i = 0; i <= uSizeStruct; ++i) {
    int hi = nib(buf[2 * i]), lo = nib(buf[2 * i + 1]);
    if (hi < 0 || lo < 0) {
      SetLastError(ERROR_INVALID_DATA);
      return FALSE;
    }
    out[i] = (unsigned char)(hi << 4 | lo);
  }
  unsigned sum = 0;
  for (UINT i = 0; i < uSizeStruct; ++i) sum += out[i];
  if ((sum & 0xFF) != out[uSizeStruct]) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  memcpy(lpStruct, out.data(), uSizeStruct);
  return TRUE;
}

DWORD GetProfileStringA(LPCSTR a, LPCSTR k, LPCSTR d, LPSTR b, DWORD n) {
  return GetPrivateProfileStringA(a, k, d, b, n, "win.ini");
}
UINT GetProfileIntA(LPCSTR a, LPCSTR k, INT d) { return GetPrivateProfileIntA(a, k, d, "win.ini"); }
BOOL WriteProfileStringA(LPCSTR a, LPCSTR k, LPCSTR s) { return WritePrivateProfileStringA(a, k, s, "win.ini"); }

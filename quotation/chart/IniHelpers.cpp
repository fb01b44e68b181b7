// The two-file ini helpers of the chart settings: a second file overrides
// the first on reads, receives every write and adds its keys to lists.
#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/helpers/SystemPaths.h"

namespace {
// The terminator takes one byte, so a value read through ReadOneValue is cut to at most 126
// characters.
constexpr int ValueBufferSize = 127;

enum EditMode { AddEmptyKey = 2, DeleteEverywhere = 3, DeleteInSection = 4, RenameEverywhere = 6 };

CString ProfilePath() {
  CWinApp* app = AfxGetApp();
  return app && app->m_pszProfileName ? CString(app->m_pszProfileName) : CString();
}

bool Exists(const CString& path) { return !path.IsEmpty() && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// Reads the whole file to learn its length; -1 for an unreadable file fails the caller's size > 0
// test just as an empty file does.
LONGLONG FileSize(const CString& path) {
  std::vector<char> bytes;
  return ReadWholeFile(path, bytes) ? static_cast<LONGLONG>(bytes.size()) : -1;
}

// The first file takes the second's place when empty; both empty: the
// application's profile.
void ChooseFiles(const char* file, const char* second, CString& first, CString& other) {
  first = file ? file : "";
  other = second ? second : "";
  if (first.IsEmpty()) {
    first = other;
    other.Empty();
  }
  if (first.IsEmpty()) first = ProfilePath();
}

// The lines of "[section]" up to the next header, whole.
void AppendSectionLines(const char* section, const CString& path, CStringArray& keys) {
  std::vector<char> bytes;
  if (!ReadWholeFile(path, bytes)) return;
  CString header;
  header.Format("[%s]", section ? section : "");
  bool inside = false;
  size_t start = 0;
  // Runs one step past the last byte, so that a final line without a newline is still closed and
  // handled.
  for (size_t i = 0; i <= bytes.size(); ++i) {
    if (i < bytes.size() && bytes[i] != '\n') continue;
    CString line(bytes.data() + start, static_cast<int>(i - start));
    line.TrimRight("\r");
    start = i + 1;
    // A file ending in a newline leaves an empty piece here, which is no line of the section and
    // must not be added.
    if (i == bytes.size() && line.IsEmpty()) break;
    if (inside) {
      if (line.Left(1) == "[") break;
      keys.Add(line);
    } else if (line.CompareNoCase(header) == 0) {
      inside = true;
    }
  }
}

// A missing key and an empty value look the same here: both return FALSE and leave value
// untouched. The override in ReadIniString relies on this, since an empty entry in the second file
// then keeps the first file's value.
BOOL ReadOneValue(const char* section, const char* key, CString& value, const CString& path) {
  char buffer[ValueBufferSize] = {};
  GetPrivateProfileStringA(section, key, "", buffer, sizeof buffer, path);
  if (!buffer[0]) return FALSE;
  value = buffer;
  return TRUE;
}
}  // namespace

// Appends to keys without clearing it or dropping duplicates, so a key present in both files is
// listed twice. A null section lists section names instead. When the first file exists, the answer
// tells only whether that file had content; the second file's result counts only when the first is
// absent.
BOOL CPublicData::GetIniSectionKeys(const char* section, CStringArray& keys, const char* file, const char* second) {
  CString first, other;
  ChooseFiles(file, second, first, other);
  BOOL answer = FALSE;
  if (Exists(first)) {
    LONGLONG size = FileSize(first);
    if (size > 0) {
      // The two spare bytes leave room for the double null that ends a list returned by the
      // profile calls.
      std::vector<char> buffer(static_cast<size_t>(size) + 2, 0);
      DWORD length = section ? GetPrivateProfileStringA(section, nullptr, "", buffer.data(), buffer.size(), first)
                             : GetPrivateProfileSectionNamesA(buffer.data(), buffer.size(), first);
      INT_PTR before = keys.GetSize();
      // The buffer holds names separated by nulls: for "a", null, "bc", null the index goes 0, 2,
      // 5. Stepping over the null is also what moves the loop past an empty entry.
      for (DWORD i = 0; i < length;) {
        const char* entry = buffer.data() + i;
        size_t entryLength = strlen(entry);
        if (entryLength) keys.Add(CString(entry));
        i += static_cast<DWORD>(entryLength) + 1;
      }
      // Nothing added means the section may hold lines that the profile call does not report as
      // keys, so the raw lines are taken instead. Three bytes is the least a header such as "[x]"
      // needs.
      if (keys.GetSize() == before && size >= 3 && section) AppendSectionLines(section, first, keys);
      answer = TRUE;
    }
    // Passing null as the second file ends the recursion after one level.
    if (!other.IsEmpty()) GetIniSectionKeys(section, keys, other, nullptr);
    return answer;
  }
  return other.IsEmpty() ? FALSE : GetIniSectionKeys(section, keys, other, nullptr);
}

BOOL CPublicData::ReadIniString(const char* section, const char* key, CString& value, const char* file,
                                const char* second) {
  CString first, other;
  ChooseFiles(file, second, first, other);
  if (Exists(first)) {
    if (ReadOneValue(section, key, value, first)) {
      // The result is ignored on purpose: the first file's value is already in place, and the
      // second only replaces it when it has a non-empty one.
      if (!other.IsEmpty() && Exists(other)) ReadOneValue(section, key, value, other);
      return TRUE;
    }
  }
  if (other.IsEmpty() || !Exists(other)) return FALSE;
  return ReadOneValue(section, key, value, other);
}

// A null value deletes the key, as the Windows profile call defines it. The existence tests matter
// because that call would otherwise create a missing file; here only files already present are
// written.
BOOL CPublicData::WriteIniString(const char* section, const char* key, const char* value, const char* file,
                                 const char* second) {
  CString first, other;
  ChooseFiles(file, second, first, other);
  if (Exists(first)) {
    WritePrivateProfileStringA(section, key, value, first);
    if (Exists(other)) WritePrivateProfileStringA(section, key, value, other);
    return TRUE;
  }
  if (!Exists(other)) return FALSE;
  return WritePrivateProfileStringA(section, key, value, other);
}

// Appends to values, which the caller must empty if it wants only this list. "5;;7" gives 5 and 7,
// as empty pieces are skipped; a piece that is not a number gives 0 through atoi.
BOOL CPublicData::ReadIniIntList(const char* section, const char* key, CArray<int, int>& values) {
  CString text;
  if (!ReadIniString(section, key, text, nullptr, nullptr)) return FALSE;
  int position = 0;
  while (position <= text.GetLength()) {
    int end = text.Find(';', position);
    if (end < 0) end = text.GetLength();
    CString piece = text.Mid(position, end - position);
    if (!piece.IsEmpty()) values.Add(atoi(piece));
    position = end + 1;
  }
  return TRUE;
}

// TRUE means a path was found, not that the edit took effect. The file is created when missing,
// even with a null key, so a call without a key merely makes sure that it exists.
BOOL CPublicData::EditIniKey(const char* key, const char* section, const char* file, int mode, const char* newKey,
                             const char* fallback) {
  CString path = file && *file ? CString(file) : fallback && *fallback ? CString(fallback) : ProfilePath();
  if (path.IsEmpty()) return FALSE;
  if (!Exists(path)) {
    // CREATE_NEW fails if the file has appeared since the test, so existing content is never
    // truncated.
    HANDLE created = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created != INVALID_HANDLE_VALUE) CloseHandle(created);
  }
  if (!key) return TRUE;
  switch (mode) {
    case AddEmptyKey:
      WritePrivateProfileStringA(section, key, "", path);
      break;
    case DeleteInSection:
      WritePrivateProfileStringA(section, key, nullptr, path);
      break;
    case DeleteEverywhere:
    case RenameEverywhere: {
      // The section names are gathered before any edit, so deleting and adding keys cannot disturb
      // the walk.
      CStringArray sections;
      ::ReadIniKeys(nullptr, sections, path);
      for (INT_PTR i = 0; i < sections.GetSize(); ++i) {
        CStringArray names;
        ::ReadIniKeys(sections[i], names, path);
        bool holds = false;
        for (INT_PTR n = 0; n < names.GetSize(); ++n)
          if (names[n].CompareNoCase(key) == 0) holds = true;
        // Without this test a rename would add newKey to sections that never had the old key.
        if (!holds) continue;
        WritePrivateProfileStringA(sections[i], key, nullptr, path);
        // The new key starts with an empty value; the old value is not carried over. With a null
        // newKey the rename only deletes.
        if (mode == RenameEverywhere && newKey) WritePrivateProfileStringA(sections[i], newKey, "", path);
      }
      break;
    }
    default:
      break;
  }
  return TRUE;
}

CString CPublicData::GetProfileStringByIds(UINT sectionId, UINT keyId, const char* defaultValue) {
  CString key;
  // An id without a string resource gives an empty string, not defaultValue; the default applies
  // only once both names are resolved.
  if (!key.LoadString(keyId)) return CString();
  return GetProfileStringById(sectionId, key, defaultValue);
}

CString CPublicData::GetProfileStringById(UINT sectionId, const char* key, const char* defaultValue) {
  CWinApp* app = AfxGetApp();
  CString section;
  if (!app || !key || !section.LoadString(sectionId)) return CString();
  return app->GetProfileString(section, key, defaultValue);
}

// Ini helpers, help texts, the information provider and the out-data binder.
#include "quotation/foundation/config/StandardConfig.h"

#include <afxwin.h>
#include <limits.h>
#include <string.h>

#include <vector>

#include "quotation/foundation/helpers/SystemPaths.h"

namespace {

constexpr DWORD FirstTextBuffer = 256;
constexpr const char* MissingHelpText = "这是什么?";
constexpr const char* ProviderSection = "资讯商配置";
constexpr const char* SiteSection = "行情站点信息";
constexpr const char* CurrentSiteKey = "Socket/Http/Https_Cur_Server";

// The choice kept for the process; empty means that none has been made yet.
CString g_infoProvider;

bool FileExists(const char* file) { return file && GetFileAttributes(file) != INVALID_FILE_ATTRIBUTES; }

LONGLONG FileSize(const char* file) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesEx(file, GetFileExInfoStandard, &data)) return -1;
  return ((LONGLONG)data.nFileSizeHigh << 32) | data.nFileSizeLow;
}

CString CurrentSiteName() {
  CString site;
  // The result is not needed: without the file or the value, site stays empty and serves as the
  // key in that form.
  ReadIniString(SiteSection, CurrentSiteKey, site, GetSettingFilePath("Communication.ini"));
  return site;
}

CString ReadProfileText(const char* section, const char* key) {
  CWinApp* app = AfxGetApp();
  return app ? app->GetProfileString(section, key, "") : CString();
}

void WriteProfileText(const char* section, const char* key, const char* value) {
  if (CWinApp* app = AfxGetApp()) app->WriteProfileString(section, key, value);
}

// Expects a trimmed line, so that one of blanks counts as empty and a comment mark is found behind
// an indent.
bool IsSkippedLine(const CString& line) {
  if (line.IsEmpty()) return true;
  char first = line[0];
  return first == ';' || first == ',' || first == '#' || first == '$';
}

}  // namespace

CString ReadIniText(const char* section, const char* key, const char* defaultText, const char* file) {
  // Starts at 256 bytes and doubles until the value surely fits: 253 characters are accepted at
  // once, 254 cause another read with 512.
  std::vector<char> buffer(FirstTextBuffer);
  for (;;) {
    DWORD length = GetPrivateProfileString(section, key, defaultText ? defaultText : "", buffer.data(),
                                           (DWORD)buffer.size(), file);
    // a value cut short fills the buffer to its last byte, or to the one
    // before when the cut would have split a double-byte character
    if (length + 2 < buffer.size()) return CString(buffer.data(), (int)length);
    buffer.resize(buffer.size() * 2);
  }
}

bool ReadIniString(const char* section, const char* key, CString& out, const char* file) {
  if (!FileExists(file)) return false;
  out = ReadIniText(section, key, "", file);
  // A key with an empty value counts as missing.
  return !out.IsEmpty();
}

bool ReadIniInt(const char* section, const char* key, int& out, const char* file) {
  if (!FileExists(file)) return false;
  // INT_MIN as the default marks a missing key, so a stored 0 is still reported as found.
  int value = (int)GetPrivateProfileInt(section, key, INT_MIN, file);
  if (value == INT_MIN) {
    out = 0;
    return false;
  }
  out = value;
  return true;
}

bool WriteIniString(const char* section, const char* key, const char* value, const char* file) {
  if (!file) return false;
  WritePrivateProfileString(section, key, value, file);
  return true;
}

bool WriteIniInt(const char* section, const char* key, int value, const char* file) {
  CString text;
  text.Format("%d", value);
  return WriteIniString(section, key, text, file);
}

namespace {

// The names listed by the profile reader (the keys of a section, or the
// section names for a null section), in file order.
bool ListNames(const char* section, CStringArray& names, const char* file) {
  // Cleared before the checks, so a failure leaves an empty list and not old names.
  names.RemoveAll();
  if (!FileExists(file)) return false;
  LONGLONG size = FileSize(file);
  if (size <= 0) return false;
  // The file's size bounds the list, as a name with its NUL takes no more room than the name with
  // its "=" or brackets in the file.
  std::vector<char> buffer((size_t)size + 1);
  // A null key makes the profile reader return names, each ended by a NUL, in place of a value.
  DWORD length = GetPrivateProfileString(section, nullptr, "", buffer.data(), (DWORD)buffer.size(), file);
  DWORD consumed = 0;
  while (consumed < length && consumed < (DWORD)size) {
    const char* name = buffer.data() + consumed;
    size_t nameLength = strlen(name);
    if (nameLength == 0) break;
    names.Add(name);
    // Steps over the name and its NUL: for "a", "bc" the offsets are 0, 2 and 5.
    consumed += (DWORD)nameLength + 1;
  }
  return true;
}

}  // namespace

bool ReadIniKeys(const char* section, CStringArray& names, const char* file) { return ListNames(section, names, file); }

bool ReadIniSectionValues(const char* section, CStringArray& values, const char* file) {
  CStringArray keys;
  values.RemoveAll();
  if (!ListNames(section, keys, file)) return false;
  // Empty values are added too, so the values stay in step with the keys that ReadIniKeys lists.
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) values.Add(ReadIniText(section, keys[i], "", file));
  return true;
}

// Walks the text line by line, remembering whether the wanted section is open. It stops early at
// the next other section, or at the key when no names are collected.
bool ReadIniBuffer(const char* section, const char* key, CString* value, CStringArray* names, const char* text,
                   int length) {
  if (!text || length < 1) return false;
  if (names) names->RemoveAll();
  if (value) value->Empty();
  // The text ends at the first NUL or at length, whichever comes first.
  const int textLength = (int)strnlen(text, (size_t)length);
  bool inWanted = false, seenWanted = false;
  int position = 0;
  while (position < length && position < textLength) {
    const char* start = text + position;
    const char* end = (const char*)memchr(start, '\n', (size_t)(textLength - position));
    // Used when no "\n" is left, for text whose lines end in "\r" alone.
    if (!end) end = (const char*)memchr(start, '\r', (size_t)(textLength - position));
    // The last line without a line end runs to length - 1, so length has to count the closing NUL:
    // "a=12" with length 5 gives all four characters.
    int rawLength = end ? (int)(end - start) : length - 1 - position;
    if (rawLength < 0) rawLength = 0;
    if (position + rawLength > textLength) rawLength = textLength - position;
    // The extra one steps over the line end and moves the loop on even at an empty line. The "\r"
    // of a "\r\n" stays in the line and is trimmed off.
    position += rawLength + 1;
    CString line(start, rawLength);
    line.Trim();
    line.TrimRight("\r\n");
    if (IsSkippedLine(line)) continue;
    if (line[0] == '[') {
      int close = line.Find(']');
      // "[abc]" has its bracket at 4, so three characters from 1 give "abc"; without a closing
      // bracket the rest of the line is the name.
      CString name = close >= 0 ? line.Mid(1, close - 1) : line.Mid(1);
      name.Trim();
      if (name.IsEmpty()) continue;
      if (!section) {
        if (names) names->Add(name);
        continue;
      }
      // The comparison is case-sensitive. The same header repeated directly keeps the section
      // open, but after a different one reading ends, so a later section of the same name is not
      // merged.
      if (name == section) {
        inWanted = seenWanted = true;
      } else if (seenWanted) {
        break;
      }
      continue;
    }
    if (!section || !inWanted) continue;
    // Splits at the first "=", so a value may itself contain "=".
    int equals = line.Find('=');
    if (equals < 0) continue;
    CString name = line.Left(equals);
    name.Trim();
    if (name.IsEmpty()) continue;
    if (names) names->Add(name);
    if (key && value && name == key) {
      CString found = line.Mid(equals + 1);
      found.Trim();
      // While names are collected the scan goes on, and a later non-empty value of the same key
      // replaces this one.
      if (!found.IsEmpty()) *value = found;
      if (!names) break;
    }
  }
  // With names requested, finding some is success even when the key itself has no value.
  if (names && names->GetSize() > 0) return true;
  return value && !value->IsEmpty();
}

// An entry is the key followed by its text, up to the next occurrence of the key's first
// character. For "[12]" in "[12]\r\nOpen\r\n[13]" the entry stops before "[13]", and what follows
// "]" gives "Open\r\n". Help text must therefore not contain the key's first character.
CString LookupHelpText(const char* path, const char* key) {
  CString result;
  if (key && *key && path) {
    CFile file;
    // Opened for writing as well, because a missing key is appended below. A file that cannot be
    // opened this way gives the placeholder text.
    if (file.Open(path, CFile::modeReadWrite | CFile::shareDenyWrite)) {
      try {
        ULONGLONG length = file.GetLength();
        // The extra zero byte ends the text for strstr and strchr.
        std::vector<char> buffer((size_t)length + 1, 0);
        file.Read(buffer.data(), (UINT)length);
        const char* found = strstr(buffer.data(), key);
        if (found) {
          const char* cursor = found;
          while (*cursor == key[0]) ++cursor;
          const char* entryEnd = strchr(cursor, key[0]);
          CString entry(found, entryEnd ? (int)(entryEnd - found) : (int)strlen(found));
          int last = entry.Find(key[strlen(key) - 1]);
          if (last >= 0) {
            result = entry.Mid(last + 1);
            result.TrimLeft("\r\n");
          }
        } else {
          // The next lookup finds this bare key, gets an empty text and returns the placeholder
          // without adding the key again.
          CString note;
          note.Format("\r\n%s\r\n", key);
          file.SeekToEnd();
          file.Write(note.GetString(), (UINT)note.GetLength());
        }
      } catch (CException* error) {
        // MFC exceptions caught by pointer are released through Delete; the lookup then ends with
        // what it has so far.
        error->Delete();
      }
      file.Close();
    }
  }
  return result.IsEmpty() ? CString(MissingHelpText) : result;
}

// Looks first at the cached name, then at the choice stored in the profile for the current site,
// and checks that choice against the section names of infopath.ini. With no stored choice the
// first section is taken and stored.
CString GetInfoProvider() {
  if (!g_infoProvider.IsEmpty()) return g_infoProvider;
  CString site = CurrentSiteName();
  CString chosen = ReadProfileText(ProviderSection, site);
  CStringArray sections;
  CString infoPaths = GetSettingFilePath("infopath.ini");
  if (chosen.IsEmpty()) {
    // Nothing is cached here, so the next call tries again.
    if (!ReadIniKeys(nullptr, sections, infoPaths)) return g_infoProvider;
    if (sections.GetSize() > 0) {
      g_infoProvider = sections[0];
      WriteProfileText(ProviderSection, site, g_infoProvider);
    }
    return g_infoProvider;
  }
  // Set before the check, so the stored choice stands when infopath.ini cannot be read.
  g_infoProvider = chosen;
  if (!ReadIniKeys(nullptr, sections, infoPaths)) return g_infoProvider;
  for (INT_PTR i = 0; i < sections.GetSize(); ++i)
    if (sections[i].CompareNoCase(g_infoProvider) == 0) return g_infoProvider;
  // The stored provider is no longer listed; the first section replaces it, in the profile too.
  if (sections.GetSize() > 0) SetInfoProvider(sections[0], true);
  return g_infoProvider;
}

void SetInfoProvider(const char* name, bool store) {
  // An empty name clears the cache and makes the next GetInfoProvider choose again.
  g_infoProvider = name ? name : "";
  if (store) WriteProfileText(ProviderSection, CurrentSiteName(), g_infoProvider);
}

void DataBlock::Free() {
  // A block that does not own its bytes keeps both pointer and size.
  if (!owns) return;
  if (data) {
    // Also releases what allocator returned, so an allocator must hand out memory that delete[]
    // can take.
    delete[] data;
    data = nullptr;
  }
  size = 0;
}

// The old bytes are not carried over to a new size, while an unchanged size keeps the block and
// its content as they are.
void DataBlock::Resize(int byteCount) {
  if (byteCount <= 0) {
    Free();
    return;
  }
  if (byteCount == size) return;
  Free();
  if (allocator) {
    data = allocator(byteCount, 0);
  } else {
    // The parentheses zero the bytes; memory from allocator is used as it comes.
    data = new unsigned char[byteCount]();
  }
  size = byteCount;
}

bool DataBlock::SetText(const char* text) {
  int length = text ? (int)strlen(text) : 0;
  // The NUL is counted: "abc" makes 4 bytes, and null text makes a valid block of one zero byte.
  Resize(length + 1);
  if (!IsValid()) return false;
  if (length) memcpy(data, text, length);
  data[length] = 0;
  return true;
}

COutDataDll::COutDataDll(const char* path) { Load(path); }

COutDataDll::~COutDataDll() {
  // getOutData points into this library, so it must not be called after this.
  if (module) FreeLibrary(module);
}

// A plug-in is loaded only from the program folder, named by its full path:
// a bare name would be looked for in the working folder too, and another
// folder is not the installation's.
static bool IsProgramFolderLibrary(const char* path) {
  if (!path || !*path) return false;
  CString full(path);
  // One kind of slash lets the folder be split off and compared as plain text.
  full.Replace('/', '\\');
  int slash = full.ReverseFind('\\');
  // The comparison below does not resolve "." or ".." steps, so paths containing them are refused.
  if (slash < 0 || full.Find("\\..\\") >= 0 || full.Find("\\.\\") >= 0) return false;
  CString folder = full.Left(slash + 1), program = GetProgramPath();
  program.Replace('/', '\\');
  // The file must lie directly in the program folder: for "C:\App\", "c:/app/x.dll" passes but
  // "C:\App\sub\x.dll" does not. The program path must end in a slash, as folder does.
  return !program.IsEmpty() && folder.CompareNoCase(program) == 0 && slash + 1 < full.GetLength();
}

bool COutDataDll::Load(const char* path) {
  // An object holds one library for its lifetime; once it is loaded, a later path is ignored.
  if (module) return true;
  module = IsProgramFolderLibrary(path) ? LoadLibrary(path) : nullptr;
  if (!module) return false;
  getOutData = reinterpret_cast<GetOutDataFunction>(GetProcAddress(module, "GetOutData"));
  return getOutData != nullptr;
}

int COutDataDll::GetOutData(DataBlock* input, void** output, int code) {
  // Without a bound export the answer is 0 and output is left untouched; IsBound tells this apart
  // from a plug-in's own 0.
  return getOutData ? getOutData(input, output, code) : 0;
}

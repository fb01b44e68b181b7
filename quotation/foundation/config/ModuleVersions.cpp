// Reading module version records from module files.
#include "quotation/foundation/config/ModuleVersions.h"

#include <string.h>

#include <vector>

namespace {

constexpr int LineLimit = 259;
// sizeof counts the closing NUL, so 52 becomes 51.
constexpr int MarkerLength = sizeof ModuleRecordMarker - 1;
constexpr char MarkerMask = 0x5A;

// The reader keeps the marker masked, so that its own file holds the marker
// only in its record.
struct MaskedMarker {
  char bytes[MarkerLength];
};
constexpr MaskedMarker MaskMarker() {
  MaskedMarker masked{};
  for (int i = 0; i < MarkerLength; ++i) masked.bytes[i] = (char)(ModuleRecordMarker[i] ^ MarkerMask);
  return masked;
}
// Being constexpr, the masked copy is worked out at compile time; XOR with the same mask in
// StartRecord gives the marker back.
constexpr MaskedMarker Masked = MaskMarker();

void StartRecord(ModuleRecord& record) {
  // The zero fill also ends the marker: 51 of its 64 bytes are written below, and ReadModuleRecord
  // measures it with strlen.
  memset(&record, 0, sizeof record);
  for (int i = 0; i < MarkerLength; ++i) record.marker[i] = (char)(Masked.bytes[i] ^ MarkerMask);
}

// Calls `visit` with the folder and name of every file matching the
// pattern; false when none matches.
template <class Visit>
bool ForEachMatch(const char* pattern, Visit visit) {
  if (!pattern) return false;
  WIN32_FIND_DATA entry;
  HANDLE find = FindFirstFile(pattern, &entry);
  if (find == INVALID_HANDLE_VALUE) return false;
  CString folder = pattern;
  // Keeps the trailing backslash, so that folder + name is a full path: "C:\app\*.dll" gives
  // "C:\app\". Without a backslash ReverseFind gives -1, the folder is empty and names stay
  // relative.
  folder = folder.Left(folder.ReverseFind('\\') + 1);
  do {
    // Folders are not visited but still count as a match for the result.
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) visit(folder, CString(entry.cFileName));
  } while (FindNextFile(find, &entry));
  FindClose(find);
  return true;
}

}  // namespace

const char* FindBytes(const char* buffer, unsigned length, const char* pattern) {
  if (!buffer || !pattern || length == 0) return nullptr;
  size_t size = strlen(pattern);
  if (size == 0 || size > length) return nullptr;
  // Bounded by length and not by a NUL, since module files hold zero bytes throughout. With length
  // 10 and a pattern of 4 the last start tried is 6.
  for (unsigned at = 0; at + size <= length; ++at)
    if (buffer[at] == pattern[0] && memcmp(buffer + at, pattern, size) == 0) return buffer + at;
  return nullptr;
}

// Loads the whole file into memory and searches it for record->marker, which the caller must have
// set and ended with a NUL.
BOOL ReadModuleRecord(const char* path, ModuleRecord* record) {
  if (!path || !record) return FALSE;
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) return FALSE;
  ULONGLONG length = file.GetLength();
  // The upper limit lets the length pass through the 32-bit casts below unchanged.
  if (length == 0 || length > 0x7FFFFFFF) return FALSE;
  std::vector<char> bytes((size_t)length + 1, 0);
  if (file.Read(bytes.data(), (UINT)length) != (UINT)length) return FALSE;
  const char* end = bytes.data() + length;
  const char* found = FindBytes(bytes.data(), (unsigned)length, record->marker);
  if (!found) return FALSE;
  // Behind the marker: the description and the version, each ended by a
  // NUL; the zero byte after the file's end stops a record cut short.
  const char* description = found + strlen(record->marker) + 1;
  if (description < end && *description) {
    // Keeps at most 63 characters; strncpy adds no NUL when it cuts, so the next line does.
    strncpy(record->description, description, sizeof record->description - 1);
    record->description[sizeof record->description - 1] = 0;
    // Measured on the text in the file, not on the copy, so a cut description still leads to the
    // right version.
    const char* version = description + strlen(description) + 1;
    if (version < end && *version) {
      strncpy(record->version, version, sizeof record->version - 1);
      record->version[sizeof record->version - 1] = 0;
    }
  }
  return TRUE;
}

// The result tells whether the pattern matched, not whether a line was added: files without a
// marker are passed over, so TRUE can come with an empty list.
BOOL ListModuleVersions(const char* pattern, CStringArray* lines, int mode) {
  ModuleRecord record;
  StartRecord(record);
  return ForEachMatch(pattern, [&](const CString& folder, const CString& name) {
    if (!ReadModuleRecord(folder + name, &record)) return;
    CString line;
    if (mode == 1) line.Format("%s(%s)\t%s", record.description, name.GetString(), record.version);
    else line = record.version;
    if (lines) lines->Add(line.Left(LineLimit));
  });
}

BOOL ListModuleVersionsEx(const char* pattern, CPtrArray* items) {
  ModuleRecord record;
  StartRecord(record);
  return ForEachMatch(pattern, [&](const CString& folder, const CString& name) {
    if (!ReadModuleRecord(folder + name, &record)) return;
    ModuleVersionItem* item = new ModuleVersionItem;
    item->fileName.Format("%s", name.GetString());
    memcpy(item->version, record.version, sizeof item->version);
    // Ownership passes to the list; without one the item is released here.
    if (items) items->Add(item);
    else delete item;
  });
}

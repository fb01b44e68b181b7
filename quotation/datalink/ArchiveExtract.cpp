// Extraction of zip archives for the installer: files only, below the
// folder it is given, each written whole or not at all.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/winstr.h"
#include "platform/ziparchive.h"
#include "quotation/datalink/HistoryInstall.h"
#include "quotation/foundation/helpers/SystemPaths.h"

namespace history {

namespace {

using platform::zip::ReadResult;

// A name of a file or folder on this system (its UTF-8 form) is at most
// this long.
constexpr size_t MaxNameBytes = 255;
constexpr int TemporaryNameTries = 16;
constexpr const char* NotInNames = ":*?\"<>|";

struct SafeName {
  std::vector<std::string> parts;  // GBK
  std::string key;                 // the UTF-8 form, ASCII letters folded
};

// Whether a part is only dots and blanks: ".." and the forms the system
// of the archive's makers reads as it.
bool OnlyDotsAndBlanks(const std::string& part) { return part.find_first_not_of(". ") == std::string::npos; }

// The parts of an entry's name, or false when the name is refused: absolute,
// a drive or stream (":"), a ".." part, control or wildcard characters, no
// file name at its end, or bytes that are not text of its code page.
bool MakeSafeName(const platform::zip::Entry& entry, SafeName& name) {
  bool ok = true;
  const std::string text = entry.utf8 ? entry.name : platform::GbkToUtf8(entry.name, &ok);
  if (entry.utf8) platform::Utf8ToGbk(text, &ok);  // also refuses UTF-8 that is no text of GBK
  if (!ok || text.empty() || text[0] == '/' || text[0] == '\\') return false;
  name = SafeName();
  std::string part;
  for (size_t i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : '/';
    if (c == '/' || c == '\\') {
      if (part.empty() || part == ".") {
        if (i == text.size()) return false;  // ends in a separator: no file
        part.clear();
        continue;
      }
      if (OnlyDotsAndBlanks(part) || part.size() > MaxNameBytes) return false;
      name.parts.push_back(platform::Utf8ToGbk(part));
      for (char& k : part)
        if (k >= 'A' && k <= 'Z') k = static_cast<char>(k - 'A' + 'a');
      name.key += part + "/";
      part.clear();
      continue;
    }
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || strchr(NotInNames, c)) return false;
    part += c;
  }
  return !name.parts.empty();
}

// The folders of a name's parts below `base`, made one by one from the
// parts themselves; the path of the file, or "" when a file stands where a
// folder goes.
CString MakeFolders(const CString& base, const SafeName& name) {
  CString path = base;
  for (size_t i = 0; i + 1 < name.parts.size(); ++i) {
    path += name.parts[i].c_str();
    CreateDirectory(path, nullptr);
    const DWORD attributes = GetFileAttributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return CString();
    path += "\\";
  }
  return path + name.parts.back().c_str();
}

// A new file beside `target` under a name of its own.
HANDLE CreateBeside(const CString& target, CString& temporary) {
  for (int n = 0; n < TemporaryNameTries; ++n) {
    temporary.Format("%s.~%d", (const char*)target, n);
    const HANDLE file = CreateFile(temporary, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return INVALID_HANDLE_VALUE;
}

enum class Written { File, Refused, Damaged, Failed };

// Writes the current entry to `target`, through a file of its own that
// takes the target's place only when the entry has read whole.
Written WriteEntry(platform::zip::Archive& zip, const CString& target, uint64_t limit, uint64_t& total) {
  CString temporary;
  const HANDLE file = CreateBeside(target, temporary);
  if (file == INVALID_HANDLE_VALUE) return Written::Failed;
  uint64_t written = 0;
  const ReadResult read = zip.Read(limit, [&](const char* data, size_t n) {
    DWORD done = 0;
    if (!WriteFile(file, data, static_cast<DWORD>(n), &done, nullptr) || done != n) return false;
    written += n;
    return true;
  });
  const bool closed = CloseHandle(file) != 0;
  if (read == ReadResult::Done && closed && MoveFileEx(temporary, target, MOVEFILE_REPLACE_EXISTING)) {
    total += written;
    return Written::File;
  }
  DeleteFile(temporary);
  if (read == ReadResult::TooLarge) return Written::Refused;
  if (read == ReadResult::Damaged) return Written::Damaged;
  return Written::Failed;
}

}  // namespace

ExtractResult ExtractArchive(const CString& archive, const CString& folder, const ExtractLimits& limits) {
  ExtractResult result;
  platform::zip::Archive zip(platform::NativePath(archive));
  if (!zip.IsOpen()) {
    result.damaged = true;
    return result;
  }
  CString base = folder;
  if (!base.IsEmpty() && base.Right(1) != "\\" && base.Right(1) != "/") base += "\\";
  std::set<std::string> seen;
  uint64_t entries = 0, total = 0;
  for (bool more = zip.First(); more; more = zip.Next()) {
    const platform::zip::Entry& entry = zip.Current();
    if (++entries > limits.entries) {
      ++result.refused;
      break;
    }
    if (entry.directory) continue;  // folders are made for the files in them
    SafeName name;
    if (entry.link || entry.encrypted || !MakeSafeName(entry, name) || !seen.insert(name.key).second) {
      ++result.refused;
      continue;
    }
    const uint64_t left = limits.totalBytes - std::min(total, limits.totalBytes);
    const uint64_t limit = std::min(limits.fileBytes, left);
    if (entry.size > limit) {
      ++result.refused;
      continue;
    }
    if (result.files == 0 && !CreateDirectoryPath(base, 1)) break;
    const CString target = MakeFolders(base, name);
    if (target.IsEmpty()) {
      ++result.refused;
      continue;
    }
    switch (WriteEntry(zip, target, limit, total)) {
      case Written::File:
        ++result.files;
        break;
      case Written::Refused:
      case Written::Failed:
        ++result.refused;
        break;
      case Written::Damaged:
        result.damaged = true;
        break;
    }
  }
  if (zip.Damaged()) result.damaged = true;
  return result;
}

int ExtractArchive(const CString& archive, const CString& folder) {
  return ExtractArchive(archive, folder, ExtractLimits()).files;
}

}  // namespace history

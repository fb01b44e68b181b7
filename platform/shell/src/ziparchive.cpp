/*
 * Walks the entries of a zip file through minizip and streams the current entry's unpacked bytes
 * to a callback. First, Next and Locate move minizip's cursor and pass the resulting status to
 * Load, which fills entry_ from the header there. Read then unpacks the entry under the cursor and
 * relies on entry_ for its checks, so one of those three has to succeed first. A header that can't
 * be read sets damaged_, which blocks Next and Read until First starts over.
 */
#include "platform/ziparchive.h"

#include <unzip.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace platform {
namespace zip {

namespace {

constexpr unsigned kUtf8NameFlag = 1u << 11;
constexpr unsigned kEncryptedFlag = 1u;
constexpr unsigned kDosDirectory = 0x10;
constexpr unsigned kUnixHost = 3;
constexpr unsigned kUnixTypeMask = 0170000;
constexpr unsigned kUnixDirectory = 0040000;
constexpr unsigned kUnixLink = 0120000;
constexpr unsigned kPieceBytes = 64 * 1024;
constexpr long kEndRecordBytes = 22;
constexpr long kMaxCommentBytes = 0xFFFF;

// Whether the file is an archive of no entries: only the end-of-directory
// record (with its comment). minizip finds no directory that starts at
// offset 0 and refuses such a file.
bool IsEmptyArchive(const std::string& nativePath) {
  FILE* file = fopen(nativePath.c_str(), "rb");
  if (!file) return false;
  unsigned char record[kEndRecordBytes];
  long size = -1;
  // The comment's length is a 16-bit field, so a file outside 22 to 22 + 65535 bytes can't be a
  // lone end record.
  const bool read = fread(record, 1, sizeof record, file) == sizeof record && fseek(file, 0, SEEK_END) == 0 &&
                    (size = ftell(file)) >= kEndRecordBytes && size <= kEndRecordBytes + kMaxCommentBytes;
  fclose(file);
  static const unsigned char kEmpty[20] = {'P', 'K', 5, 6};  // signature, then zero disks, counts, sizes, offset
  // The last two bytes of the record give the comment's length, low byte first, and it must
  // account for the rest of the file: with a 5-byte comment they are 5 and 0, and the size is 27 =
  // 22 + 5.
  return read && memcmp(record, kEmpty, sizeof kEmpty) == 0 && record[20] + 256L * record[21] == size - kEndRecordBytes;
}

}  // namespace

Archive::Archive(const std::string& nativePath) {
  zip_ = unzOpen64(nativePath.c_str());
  if (!zip_) {
    // Tells an archive without entries from a file that can't be opened; zip_ stays null in both
    // cases, so the walk finds nothing.
    empty_ = IsEmptyArchive(nativePath);
    return;
  }
  unz_global_info64 global;
  if (unzGetGlobalInfo64(zip_, &global) != UNZ_OK) {
    unzClose(zip_);
    // Null keeps the destructor from closing the handle a second time.
    zip_ = nullptr;
    return;
  }
  count_ = global.number_entry;
}

Archive::~Archive() {
  if (zip_) unzClose(zip_);
}

bool Archive::Load(int status) {
  // Reset before any check, so the end of the list or a failure leaves no details of the previous
  // entry behind.
  entry_ = Entry();
  if (status == UNZ_END_OF_LIST_OF_FILE) return false;
  unz_file_info64 info;
  // This first call passes no buffers and only learns the name's length; the second one fetches
  // the name.
  if (status != UNZ_OK || unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
    damaged_ = true;
    return false;
  }
  // The name's length is a 16-bit field: at most 64 KiB.
  std::vector<char> name(info.size_filename + 1u);
  if (unzGetCurrentFileInfo64(zip_, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr, 0) !=
      UNZ_OK) {
    damaged_ = true;
    return false;
  }
  // The explicit length keeps a zero byte inside the name instead of cutting the name there.
  entry_.name.assign(name.data(), info.size_filename);
  entry_.utf8 = (info.flag & kUtf8NameFlag) != 0;
  entry_.encrypted = (info.flag & kEncryptedFlag) != 0;
  // The upper half of the attributes is a Unix mode only if the high byte of the version names a
  // Unix host. A mode of 0120777 masked with 0170000 gives 0120000, a link.
  const unsigned unixMode = static_cast<unsigned>(info.external_fa >> 16);
  const bool unixHost = (info.version >> 8) == kUnixHost;
  entry_.directory = (!entry_.name.empty() && entry_.name.back() == '/') || (info.external_fa & kDosDirectory) ||
                     (unixHost && (unixMode & kUnixTypeMask) == kUnixDirectory);
  entry_.link = unixHost && (unixMode & kUnixTypeMask) == kUnixLink;
  entry_.size = info.uncompressed_size;
  entry_.packedSize = info.compressed_size;
  return true;
}

bool Archive::First() {
  if (!zip_ || count_ == 0) return false;
  damaged_ = false;
  return Load(unzGoToFirstFile(zip_));
}

bool Archive::Next() {
  if (!zip_ || damaged_) return false;
  return Load(unzGoToNextFile(zip_));
}

bool Archive::Locate(const std::string& name) {
  if (!zip_ || count_ == 0) return false;
  // The 1 asks minizip for a case-sensitive comparison.
  const int status = unzLocateFile(zip_, name.c_str(), 1);
  if (status != UNZ_OK) {
    entry_ = Entry();
    return false;
  }
  return Load(status);
}

ReadResult Archive::Read(uint64_t limit, const std::function<bool(const char*, size_t)>& sink) {
  if (!zip_ || damaged_ || entry_.encrypted) return ReadResult::Damaged;
  // Refuses by the stated size before anything is unpacked or handed to the sink.
  if (entry_.size > limit) return ReadResult::TooLarge;
  if (unzOpenCurrentFile(zip_) != UNZ_OK) return ReadResult::Damaged;
  std::vector<char> piece(kPieceBytes);
  uint64_t total = 0;
  ReadResult result = ReadResult::Done;
  for (;;) {
    const int n = unzReadCurrentFile(zip_, piece.data(), kPieceBytes);
    if (n < 0) {
      result = ReadResult::Damaged;
      break;
    }
    if (n == 0) break;
    total += static_cast<uint64_t>(n);
    // The stated size may lie: the bound holds for what unpacks.
    if (total > limit) {
      result = ReadResult::TooLarge;
      break;
    }
    // Runs after the limit check, so the sink never receives more than limit bytes in total.
    if (!sink(piece.data(), static_cast<size_t>(n))) {
      result = ReadResult::Stopped;
      break;
    }
  }
  // The check value is compared only when the stated size was reached, so a
  // stream that ends short is caught by its size.
  const int closed = unzCloseCurrentFile(zip_);
  // Only a complete read is judged here; one that stopped early keeps its own reason.
  if (result == ReadResult::Done && (closed != UNZ_OK || total != entry_.size)) result = ReadResult::Damaged;
  return result;
}

// On a failure midway, out keeps the pieces unpacked so far, so its content counts only when the
// result is Done.
ReadResult Archive::ReadAll(uint64_t limit, std::string& out) {
  out.clear();
  return Read(limit, [&out](const char* data, size_t n) {
    out.append(data, n);
    return true;
  });
}

}  // namespace zip
}  // namespace platform

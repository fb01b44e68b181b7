#pragma once
// Writes zip archives for tests with minizip's writer: names as raw bytes,
// the UTF-8 name flag, a Unix host's file mode (links, folders), stored or
// deflated data, and a stated size that differs from the data.
#include <zip.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace ziptest {

struct EntrySpec {
  std::string name;
  std::string data;
  bool utf8 = false;
  int method = Z_DEFLATED;    // or 0: stored
  unsigned unixMode = 0;      // with a mode the entry is made by a Unix host
  long long statedSize = -1;  // the size the directory states (stored data)
};

// False when the archive could not be written.
inline bool WriteZip(const std::string& nativePath, const std::vector<EntrySpec>& entries) {
  zipFile zip = zipOpen64(nativePath.c_str(), APPEND_STATUS_CREATE);
  if (!zip) return false;
  bool ok = true;
  for (const EntrySpec& e : entries) {
    zip_fileinfo info{};
    const bool unix = e.unixMode != 0;
    if (unix) info.external_fa = static_cast<uLong>(e.unixMode) << 16;
    const uLong madeBy = unix ? (3u << 8) | 20u : 20u;
    const uLong flags = e.utf8 ? (1u << 11) : 0u;
    const bool raw = e.statedSize >= 0;
    const int method = raw ? 0 : e.method;
    if (zipOpenNewFileInZip4_64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                Z_DEFAULT_COMPRESSION, raw ? 1 : 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                nullptr, 0, madeBy, flags, 0) != ZIP_OK) {
      ok = false;
      break;
    }
    if (!e.data.empty() && zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size())) != ZIP_OK)
      ok = false;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()));
    const int closed =
        raw ? zipCloseFileInZipRaw64(zip, static_cast<ZPOS64_T>(e.statedSize), crc) : zipCloseFileInZip(zip);
    if (closed != ZIP_OK) ok = false;
  }
  if (zipClose(zip, nullptr) != ZIP_OK) ok = false;
  return ok;
}

}  // namespace ziptest

/*
 * Turns the fixed-width text fields of a progress notice into numbers.
 */
#include "client/shell/FileDownloader.h"

#include <cstdlib>
#include <string>

namespace {

// The number a blank-padded text field holds (0 when it holds none).
long FieldNumber(const char* field, size_t width) {
  // The width bounds the copy, since a completely filled field has no terminating nul. A field of
  // "  1024" and trailing blanks is trimmed to "1024" and gives 1024.
  std::string text(field, width);
  const std::string::size_type nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  const std::string::size_type b = text.find_first_not_of(" \t");
  if (b == std::string::npos) return 0;
  const std::string::size_type e = text.find_last_not_of(" \t");
  return atol(text.substr(b, e - b + 1).c_str());
}

}  // namespace

long DownloadProgress::GetTotal() const { return FieldNumber(total, sizeof(total)); }

long DownloadProgress::GetDone() const { return FieldNumber(done, sizeof(done)); }

bool FileDownloader::Download(const std::string&, const std::string&, int) { return false; }

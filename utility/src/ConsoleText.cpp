#include "ConsoleText.h"

#include <iconv.h>
#include <unistd.h>

namespace utility_console {
namespace {

// GBK bytes as UTF-8; bytes that do not convert are kept as they are.
std::string ToUtf8(const std::string& gbk) {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) return gbk;
  std::string out;
  out.reserve(gbk.size() * 3 / 2 + 8);
  char* in = const_cast<char*>(gbk.data());
  size_t inLeft = gbk.size();
  char buf[512];
  while (inLeft > 0) {
    char* o = buf;
    size_t oLeft = sizeof buf;
    size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    out.append(buf, static_cast<size_t>(o - buf));
    if (r == static_cast<size_t>(-1) && oLeft == sizeof buf && inLeft > 0) {
      // Not convertible (or cut off): keep the byte and go on.
      out.push_back(*in);
      ++in;
      --inLeft;
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace

void WriteLine(FILE* stream, const std::string& text) {
  const std::string shown = isatty(fileno(stream)) ? ToUtf8(text) : text;
  fwrite(shown.data(), 1, shown.size(), stream);
  fputc('\n', stream);
  fflush(stream);
}

void Say(const std::string& text) { WriteLine(stdout, text); }

}  // namespace utility_console

#pragma once
// What pdfinfo (poppler) says of a PDF the tests printed.
#include <cstdio>
#include <cstring>
#include <string>

namespace pdftest {

// One field of pdfinfo's report ("Pages:", "Page size:"), "" when it cannot
// read the file. The test's own file name goes through the shell quoted.
inline std::string PdfInfo(const std::string& file, const char* field) {
  std::string out;
  FILE* f = popen(("pdfinfo '" + file + "' 2>/dev/null").c_str(), "r");
  if (!f) return out;
  char b[512];
  while (fgets(b, sizeof b, f)) {
    std::string line = b;
    if (line.compare(0, strlen(field), field) == 0) {
      out = line.substr(strlen(field));
      out.erase(0, out.find_first_not_of(' '));
      while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    }
  }
  pclose(f);
  return out;
}

}  // namespace pdftest

#pragma once
// Reads parts of a written .xlsx back with unzip and pugixml.
#include <cstdio>
#include <string>

#include <pugixml.hpp>

inline std::string ZipPart(const std::string& file, const std::string& part) {
  std::string cmd = "unzip -p '" + file + "' '" + part + "' 2>/dev/null";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

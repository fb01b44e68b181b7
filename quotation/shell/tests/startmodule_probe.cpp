// A stand-in of the outside modules of the start: QelLoad and
// DllRegisterServer each append a line to "calls.txt" in the folder the
// probe was loaded from.
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include <string>

namespace {
void Note(const std::string& line) {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&Note), &info) || !info.dli_fname) return;
  std::string path = info.dli_fname;
  path = path.substr(0, path.find_last_of('/') + 1) + "calls.txt";
  if (FILE* f = fopen(path.c_str(), "a")) {
    fprintf(f, "%s\n", line.c_str());
    fclose(f);
  }
}
}  // namespace

extern "C" __attribute__((visibility("default"))) int QelLoad(const char* folder, int flag) {
  Note(std::string("QelLoad ") + (folder ? folder : "(null)") + " " + std::to_string(flag));
  return 1;
}

extern "C" __attribute__((visibility("default"))) int QelGetFile(const char*, char*, int) {
  Note("QelGetFile");
  return 0;
}

extern "C" __attribute__((visibility("default"))) long DllRegisterServer() {
  Note("DllRegisterServer");
  return 0;
}

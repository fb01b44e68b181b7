/*
 * Passes a web link or an existing regular file to ShellExecuteA, once the target's form and the
 * presence of an executable opener have been checked.
 */
#include "platform/opener.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "platform/shellapi.h"

namespace platform {
namespace {

bool IsWebLink(const std::string& t) { return t.compare(0, 7, "http://") == 0 || t.compare(0, 8, "https://") == 0; }

bool IsRegularFile(const std::string& p) {
  struct stat st;
  return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsExecutable(const std::string& p) { return IsRegularFile(p) && access(p.c_str(), X_OK) == 0; }

}  // namespace

bool HasOpener() {
  const char* env = std::getenv("PLATFORM_OPENER");
  if (env && *env) {
    std::string prog(env);
    // A value with a slash is a path and settles the answer alone; PATH is not searched.
    if (prog.find('/') != std::string::npos) return IsExecutable(prog);
  }
  std::string name = (env && *env) ? env : "xdg-open";
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // Empty PATH entries, which shells read as the current folder, are skipped.
    if (!dir.empty() && IsExecutable(dir + "/" + name)) return true;
  }
  return false;
}

bool OpenDocument(const std::string& target) {
  if (target.empty()) return false;
  // Anything with a control character could smuggle a second argument or an
  // option through a careless opener; refuse it.
  for (unsigned char c : target)
    if (c < 0x20 || c == 0x7f) return false;
  if (!IsWebLink(target) && !IsRegularFile(target)) return false;
  if (!HasOpener()) return false;
  HINSTANCE r = ShellExecuteA(nullptr, "open", target.c_str(), nullptr, nullptr, 1);
  // ShellExecute reports success as a value above 32.
  return reinterpret_cast<intptr_t>(r) > 32;
}

}  // namespace platform

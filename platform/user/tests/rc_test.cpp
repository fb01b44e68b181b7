// The resource compiler on damaged scripts: every one is refused with a
// message that names the script and the line, and none crashes it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include "platform/base/tests/suite_paths.h"

namespace {

struct Outcome {
  int status;  // the exit code, or -1 when the compiler did not exit normally
  std::string message;
};

Outcome Compile(const std::string& script) {
  char dir[] = "/tmp/rc_test_XXXXXX";
  EXPECT_NE(mkdtemp(dir), nullptr);
  const std::string in = std::string(dir) + "/bad.rc", out = std::string(dir) + "/out.cpp",
                    err = std::string(dir) + "/err.txt";
  std::ofstream(in) << script;
  const std::string command = suitepaths::BinaryDir() + "/bin/platform_rc -o " + out + " " + in + " 2>" + err;
  int raw = system(command.c_str());
  Outcome o{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ""};
  std::ifstream e(err);
  std::getline(e, o.message, '\0');
  for (const std::string& f : {in, out, err}) unlink(f.c_str());
  rmdir(dir);
  return o;
}

TEST(ResourceCompiler, DamagedScriptsAreRefusedWithTheirLine) {
  struct Case {
    const char* name;
    std::string script;
    int line;
  } cases[] = {
      {"defined at the end of a condition", "\n#if defined\n#endif\n", 2},
      {"a cast at the end of a condition", "#if (X\n#endif\n", 1},
      {"unary operators without end", "#if " + std::string(100000, '-') + "1\n#endif\n", 1},
      {"parentheses without end", "\n\n#if " + std::string(100000, '(') + "1\n#endif\n", 3},
      {"shift past the width", "#if 1 << 64\n#endif\n", 1},
      {"negative shift", "#if 1 >> -1\n#endif\n", 1},
      {"definition that refers to itself", "#define A A\n#if A\n#endif\n", 2},
      {"value of a definition in a statement", "#define ID (1 << 99)\nSTRINGTABLE\nBEGIN\n ID \"x\"\nEND\n", 4},
  };
  for (const Case& c : cases) {
    Outcome o = Compile(c.script);
    EXPECT_EQ(o.status, 1) << c.name << ": " << o.message;
    EXPECT_NE(o.message.find("bad.rc:" + std::to_string(c.line) + ":"), std::string::npos)
        << c.name << ": " << o.message;
  }
}

TEST(ResourceCompiler, WrappingArithmeticIsNoError) {
  // The smallest number divided by -1 and other overflows wrap as the
  // compiler's own preprocessor does; the script compiles.
  Outcome o = Compile(
      "#if (-9223372036854775807 - 1) / -1 < 0 && 9223372036854775807 + 1 < 0 && "
      "(-9223372036854775807 - 1) % -1 == 0\n#define OK 1\n#endif\n"
      "#ifdef OK\nSTRINGTABLE\nBEGIN\n 1 \"fine\"\nEND\n#endif\n");
  EXPECT_EQ(o.status, 0) << o.message;
}

}  // namespace

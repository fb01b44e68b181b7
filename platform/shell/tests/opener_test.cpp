/*
 * Checks which targets are opened and how they reach the opener program, which the PLATFORM_OPENER
 * variable selects. FakeOpener points that variable at a logging script for as long as it lives,
 * so it has to be created before the calls under test and outlive them.
 */
#include "platform/opener.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// A stand-in opener program that records its arguments one per line.
struct FakeOpener {
  std::string dir, log;
  FakeOpener() {
    char tmpl[] = "/tmp/opener_test_XXXXXX";
    dir = mkdtemp(tmpl);
    log = dir + "/args.log";
    std::string script = dir + "/opener.sh";
    // The temporary stream closes at the end of this statement, so the script is complete before
    // it can run. Its END line marks that all arguments have been logged.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << log
                          << "'; done\nprintf 'END\\n' >> '" << log << "'\n";
    chmod(script.c_str(), 0755);
    setenv("PLATFORM_OPENER", script.c_str(), 1);
  }
  ~FakeOpener() {
    unsetenv("PLATFORM_OPENER");
    std::string c = "rm -rf '" + dir + "'";
    (void)system(c.c_str());
  }
  // The script may still be running when OpenDocument returns, so the log is reread every 10 ms,
  // up to 200 times or about 2 seconds; an empty result means END never came.
  std::string Wait() {
    for (int i = 0; i < 200; ++i) {
      std::ifstream in(log);
      std::stringstream ss;
      ss << in.rdbuf();
      if (ss.str().find("END\n") != std::string::npos) return ss.str();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
  }
};

}  // namespace

TEST(Opener, PassesAFileAsOneArgumentWithoutAShell) {
  FakeOpener op;
  // A shell would split this name at the space and the semicolon and run the part in $(...).
  std::string file = op.dir + "/a b;$(touch x).xlsx";
  std::ofstream(file) << "x";
  ASSERT_TRUE(platform::HasOpener());
  ASSERT_TRUE(platform::OpenDocument(file));
  // A name split into two arguments would show up as two lines before END.
  EXPECT_EQ(op.Wait(), file + "\nEND\n");
  EXPECT_NE(access((op.dir + "/x").c_str(), F_OK), 0);
}

TEST(Opener, AcceptsOnlyExistingFilesAndWebLinks) {
  FakeOpener op;
  struct {
    std::string target;
    bool ok;
  } cases[] = {
      {"https://example.invalid/a?b=1", true},
      {"http://127.0.0.1/", true},
      {"ftp://127.0.0.1/x", false},
      {"javascript:alert(1)", false},
      {op.dir + "/missing.xlsx", false},
      {op.dir, false},  // a folder is not a document
      {"", false},
      {"http://x/\nsecond", false},
  };
  for (auto& c : cases) EXPECT_EQ(platform::OpenDocument(c.target), c.ok) << c.target;
}

TEST(Opener, NoOpenerMeansNothingOpens) {
  // The link used here is one the previous test sees accepted, so its refusal comes from the
  // missing program.
  setenv("PLATFORM_OPENER", "/nonexistent/opener", 1);
  EXPECT_FALSE(platform::HasOpener());
  EXPECT_FALSE(platform::OpenDocument("http://127.0.0.1/"));
  unsetenv("PLATFORM_OPENER");
}

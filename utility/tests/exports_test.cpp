// The library's singletons are the library's own: a program that links the
// library and asks for them gets the very objects the library uses inside.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/tests/suite_paths.h"
#include "test_util.h"
#include "utility/Config.h"
#include "utility/LogDevices.h"
#include "utility/Logger.h"
#include "utility/VeltraTimer.h"

namespace {

// Keeps the delivered lines in order, so the test can count them as well as search them.
struct ExportsCollect : CSubscriber {
  std::vector<std::string> lines;
  void OnLog(const std::string& line) override { lines.push_back(line); }
};

// A timer with empty callbacks: the test needs just an object that can be registered twice under
// one key, not one that expires usefully.
struct Dummy : CVeltraTimer {
  int TimeOut(const std::string&, unsigned long&) override { return 0; }
  void OnNotify(void*) override {}
};

}  // namespace

TEST(Exports, LoggerSingletonIsSharedWithTheLibrary) {
  // The timer manager (inside the library) reports a duplicate timer
  // through the logger singleton; a subscriber registered through the
  // program's view of that singleton must see it.
  CLogger* logger = CSingleton<CLogger>::Instance();
  ASSERT_EQ(logger, CLogger::Instance());
  // The value of "type" names a device section, and that name prefixes the section's own keys,
  // hence "net.device" and "net.level". A sink can be registered only once Initial has created a
  // network device.
  CConfigImpl cfg;
  cfg.SetProperty("type", "net");
  cfg.SetProperty("net.device", "netlog");
  cfg.SetProperty("net.level", "E_SYSINFO");
  ASSERT_EQ(0, logger->Initial(&cfg));
  ASSERT_EQ(0, logger->Start());
  ExportsCollect sink;
  ASSERT_TRUE(logger->RegisterNetLog(&sink));

  CVeltraTimerMgrImp* mgr = CSingleton<CVeltraTimerMgrImp>::Instance();
  Dummy d;
  // The first call takes the pair of timer object and key "k". The second repeats both, so it
  // returns -1 and produces the line that the sink has to receive.
  ASSERT_EQ(0, mgr->CreateTimer(&d, 5, "k"));
  EXPECT_EQ(-1, mgr->CreateTimer(&d, 5, "k"));
  mgr->DestroyTimer(&d, "k");

  // Exactly one line also shows that neither the successful creation nor DestroyTimer reported
  // anything at the configured level.
  ASSERT_EQ(1u, sink.lines.size());
  EXPECT_NE(std::string::npos, sink.lines[0].find("E_SYSINFO:"));
  EXPECT_NE(std::string::npos, sink.lines[0].find("k"));
  // The sink is a local object while the logger singleton outlives this test, so it is taken out
  // before it goes out of scope.
  logger->UnRegisterNetLog(&sink);
  logger->Finish();
}

// The shared library shows its classes and the string functions, and
// nothing else: no internal helpers, no instantiations of the standard
// library.
TEST(Exports, OnlyTheLibrarysOwnNamesAreExported) {
  bool ok = false;
  const std::string lib = suitepaths::BinaryDir() + "/bin/libUtility.so";
  // The -D option reads the dynamic symbol table, which is what other programs can link to, and -C
  // turns the symbols into C++ names that can be compared as text.
  std::string out = testutil::Run("nm -D --defined-only -C " + lib, &ok);
  ASSERT_TRUE(ok) << out;
  const char* classes[] = {"CVeltraMutex",
                           "CVeltraGuard",
                           "CCondMutex",
                           "CVeltraSem",
                           "CThreadInferface",
                           "CWorkThread",
                           "CSingleton<CLogger>",
                           "CSingleton<CVeltraTimerMgrImp>",
                           "CVeltraTimerMgr",
                           "CVeltraTimerMgrImp",
                           "CTriggerWorker",
                           "CConfigImpl",
                           "CLogDevice",
                           "CLogger",
                           "CConsoleLogDev",
                           "CFileLogDev",
                           "CNetLogDev",
                           "CVeltraDate",
                           "CVeltraTime",
                           "CVeltraDateTime",
                           "CBF_DesEnctypt",
                           "CEncode",
                           "MD5",
                           "strutils"};
  // The leading space and the trailing "::" make the match exact: "CVeltraTimerMgr" is not
  // satisfied by a line that holds only "CVeltraTimerMgrImp::".
  for (const char* c : classes)
    EXPECT_NE(std::string::npos, out.find(std::string(" ") + c + "::")) << c << " is not exported";
  const std::string allowed[] = {"C",
                                 "MD5::",
                                 "strutils::",
                                 "typeinfo for C",
                                 "typeinfo name for C",
                                 "vtable for C",
                                 "VTT for C",
                                 "guard variable for C",
                                 "non-virtual thunk to C",
                                 "virtual thunk to C"};
  size_t pos = 0;
  while (pos < out.size()) {
    size_t end = out.find('\n', pos);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(pos, end - pos);
    pos = end + 1;
    // A line reads address, type letter, name. With a 16-digit address the first space is at 16
    // and the second at 18, so the name starts at 19. The rest of the line is taken whole because
    // demangled names contain spaces themselves.
    size_t sp = line.find(' ', line.find(' ') + 1);
    if (sp == std::string::npos) continue;
    std::string name = line.substr(sp + 1);
    bool fine = false;
    for (const std::string& a : allowed) fine = fine || name.compare(0, a.size(), a) == 0;
    EXPECT_TRUE(fine) << "exported: " << name;
    // The prefix check looks only at the start of a name; this one also catches utility_des
    // further in, for instance in a parameter type.
    EXPECT_EQ(std::string::npos, name.find("utility_des")) << name;
  }
}

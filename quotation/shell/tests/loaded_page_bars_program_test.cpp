// A chart page the user saved, opened again from its file in the running
// program against the simulated quote server: its K-line pane shows the
// server's history first, with the answers as they come and with the
// answers packed in one container, after the page's pushes began.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/winbase.h"
#include "platform/winstr.h"
#include "quotation/shell/tests/sim_program_fixture.h"

namespace loaded_page_bars_program {

class LoadedPageBarsProgramTest : public spawnedprogram::SimProgramTest<> {
 protected:
  LoadedPageBarsProgramTest() { xOptions_ = {"-noreset"}; }

  // Runs the program to its end, waiting for the K-line pane of the page
  // the commands open to show the server's bars; the output of this run
  // alone.
  std::string Run(int* status, const std::vector<std::string>& more) {
    std::vector<std::string> options = {"QUOTATION_CLOSE_MODALS=1", "QUOTATION_PAGE_PANES=1",
                                        "QUOTATION_PANES_SHOWING=" + Shown()};
    options.insert(options.end(), more.begin(), more.end());
    const std::vector<std::string> env =
        spawnedprogram::RunEnvironment(display_, dir_.Path(), dir_.File("main.png"), options);
    return spawnedprogram::RunToEnd(bin_, port_, env, dir_.File("quotation" + std::to_string(++runs_) + ".out"),
                                    status);
  }
  static std::string Shown() { return "page CViewQuote shows AUTD in its K-line pane, "; }

  // The page "我的图" loaded from its file in `out`: its K-line pane's
  // first bars are the server's history, none that pushes made before it.
  static void ExpectHistoryFirst(const std::string& out) {
    const size_t loaded = out.find(platform::GbkToUtf8("Quotation: page file 我的图.qte loaded: CViewQuote"));
    ASSERT_NE(std::string::npos, loaded) << out;
    const std::string line = "Quotation: " + Shown();
    const size_t shown = out.find(line, loaded);
    ASSERT_NE(std::string::npos, shown) << out;
    EXPECT_GE(atoi(out.c_str() + shown + line.size()), 80) << out.substr(shown, 100);
    EXPECT_EQ(std::string::npos, out.find("in its K-line pane before its history")) << out;
    EXPECT_EQ(std::string::npos, out.find("the demonstration did not end")) << out;
  }

  // The chart page saved as "我的图" is opened again from its file at once
  // (and refreshed by its frame); at the next start, on the market quote
  // page, it comes from its file through "打开页面".
  void SaveAndOpenAgain() {
    mkdir((bin_ + "SelfDir").c_str(), 0755);
    int status = 0;
    const std::string saved =
        Run(&status,
            {"QUOTATION_PAGE_COMMANDS=40505",
             "QUOTATION_DIALOG_STEPS=" + platform::GbkToUtf8("页面另保存为...|set:10269=我的图|set:10151=WDT|ok")});
    EXPECT_EQ(0, status) << saved;
    ExpectHistoryFirst(saved);

    WritePrivateProfileStringA("页面", nullptr, nullptr, Profile().c_str());  // no page of the exit before
    const std::string opened =
        Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=40506",
                      "QUOTATION_DIALOG_STEPS=" + platform::GbkToUtf8("打开页面|set:10269=我的图|ok")});
    EXPECT_EQ(0, status) << opened;
    ExpectHistoryFirst(opened);
  }

  int runs_ = 0;
};

// The answers in one container after the login.
class ContainedAnswersLoadedPageTest : public LoadedPageBarsProgramTest {
 protected:
  ContainedAnswersLoadedPageTest() { serverOptions_ = {"--answers-in-container"}; }
};

TEST_F(LoadedPageBarsProgramTest, AUsersPageOpenedFromItsFileShowsTheServersHistoryFirst) { SaveAndOpenAgain(); }

TEST_F(ContainedAnswersLoadedPageTest, AUsersPageOpenedFromItsFileShowsTheServersHistoryFirst) { SaveAndOpenAgain(); }

}  // namespace loaded_page_bars_program

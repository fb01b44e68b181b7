// The analysis units of new pages in the real program under a private X
// server, against the simulated quote server on loopback: the unit menu's
// commands that reach the page frame go to the unit, whose trend draws the
// day's minutes the server sends at once; two new pages never saved come
// back after a restart, the unit's trend with them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/winstr.h"
#include "program_support.h"

using namespace programtest;

namespace {

class ProgramUnits : public ProgramTest {
 protected:
  // The lines in this order in `out`, each a GBK text; the first one
  // missing, or empty.
  static std::string MissingInOrder(const std::string& out, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
      const size_t found = out.find(platform::GbkToUtf8(line.c_str()), at);
      if (found == std::string::npos) return line;
      at = found;
    }
    return "";
  }
};

// The points the trace says a trend pane of AUTD shows; 0 without the line.
int TrendPoints(const std::string& out) {
  int points = 0;
  const std::string line = LineAfter(out, "Quotation: page CViewQuote shows AUTD in its trend pane, ");
  return sscanf(line.c_str(), "%d points", &points) == 1 ? points : 0;
}

}  // namespace

// Two new pages: the second one's unit is given 走势图 through the page
// frame, as the main menu and a container's tab menu send it. The unit
// shows the trend of the instrument seen last, asked at once: the trend is
// traced once the server's minutes came, not on the pushes before them,
// which draw the newest price alone. Neither page is saved; at the exit
// both are kept, the never saved ones written to their page files, and
// after a restart both come back, the second with its trend, which asks
// the server again.
TEST_F(ProgramUnits, AContentGivenThroughThePageFrameDrawsTheServersMinutesAndNewPagesComeBackAfterARestart) {
  int status = -1;
  const std::string out =
      Run("first.out",
          {"QUOTATION_CLOSE_MODALS=1", "QUOTATION_PAGE_COMMANDS=40502,40502,40533", "QUOTATION_PAGE_PANES=1",
           "QUOTATION_PANES_SHOWING=page CViewQuote shows AUTD in its trend pane",
           "QUOTATION_DIALOG_STEPS=" + platform::GbkToUtf8("新建页面|set:10269=组合一|set:10151=ZH1|ok\n"
                                                           "新建页面|set:10269=组合二|set:10151=ZH2|ok")},
          &status);
  EXPECT_EQ(0, status) << out;
  EXPECT_EQ("", MissingInOrder(out, {"Quotation: page command 40533, the page is open",
                                     "Quotation: page CViewQuote shows AUTD in its trend pane, ",
                                     "Quotation: page file lastDisplay组合二.pgn saved: CQVSplitViewBase#",
                                     " tabs[走势图=CViewQuote*]\n", "Quotation: page file 组合二.qte saved: ",
                                     "Quotation: page file lastDisplay组合一.pgn saved: CQVSplitViewBase#",
                                     "Quotation: page file 组合一.qte saved: "}))
      << out;
  EXPECT_GT(TrendPoints(out), 1) << out;
  EXPECT_EQ(std::string::npos, out.find("the demonstration did not end")) << out;

  const std::string again = Run("second.out",
                                {"QUOTATION_PAGE_PANES=1", "QUOTATION_PANES_EARLIER=1",
                                 "QUOTATION_PANES_SHOWING=page CViewQuote shows AUTD in its trend pane"},
                                &status);
  EXPECT_EQ(0, status) << again;
  EXPECT_EQ("", MissingInOrder(
                    again, {"Quotation: last page 市场报价 opened again", "Quotation: last page 组合一 opened again",
                            "Quotation: page file lastDisplay组合二.pgn loaded: CQVSplitViewBase#",
                            " tabs[走势图=CViewQuote*]\n", "Quotation: last page 组合二 opened again"}))
      << again;
  EXPECT_GT(TrendPoints(again), 1) << again;
}

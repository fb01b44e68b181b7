// The index pages of 大盘分析 in the running program against the simulated
// quote server with its share market and index: a display opened by its
// command, while the chart page of another instrument is in front, shows
// the server's minutes of the index in its own frame, its figures one
// below the other under a title line of their own, and its frame's tabs
// name the index.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/winstr.h"
#include "../../../tradeapi/tests/peers.h"
#include "quotation/shell/tests/served_answers.h"
#include "quotation/shell/tests/sim_program_fixture.h"

namespace index_pages_program {

using testsupport::ReadFile;
using testsupport::WriteFile;

using servedanswers::I32;
using servedanswers::LineAfter;

// The server's answers of the types for the instrument (the index "1A0001"
// unless another is given).
std::vector<std::string> AskIndex(int port, const std::vector<uint16_t>& types, uint16_t codeType = 0x1100,
                                  const char* code = "1A0001") {
  return servedanswers::Ask(port, types, codeType, code);
}

struct IndexPage {
  const char* command;
  int display;
  const char* lowerTitle;  // the third figure's title item, none for the plain trend
};

class IndexPagesProgramTest : public spawnedprogram::SimProgramTest<::testing::TestWithParam<IndexPage>> {
 protected:
  // plain answers, so that the test reads the server's own as they come
  IndexPagesProgramTest() { serverOptions_ = {"--stocks", "--compress-limit", "1000000000"}; }
};

// The line of the output that starts with `head`, without it; empty when
// there is none.

TEST_P(IndexPagesProgramTest, ShowsTheServersIndexMinutesUnderItsTitleInAFrameNamedByTheIndex) {
  const IndexPage c = GetParam();
  const std::string shown = "page CViewQuote shows 1A0001 in its index trend pane";
  int status = 0;
  const std::string out = Run(&status, {std::string("QUOTATION_PAGE_COMMANDS=") + c.command, "QUOTATION_PAGE_PANES=1",
                                        "QUOTATION_PANES_SHOWING=" + shown});
  if (const char* keep = getenv("QUOTATION_KEEP_SHOT")) WriteFile(keep, ReadFile(dir_.File("main.png")));
  EXPECT_EQ(0, status) << out;
  EXPECT_EQ(std::string::npos, out.find("the demonstration did not end")) << out;
  // the pane takes the page's area as the command shows it
  int width = 0, height = 0;
  const std::string command = LineAfter(
      out, "Quotation: the page CViewQuote shows index display " + std::to_string(c.display) + " of 1A0001, ");
  ASSERT_EQ(2, sscanf(command.c_str(), "its pane %dx%d", &width, &height)) << out;
  EXPECT_GT(width, 500) << command;
  EXPECT_GT(height, 500) << command;
  const std::string line = LineAfter(out, "Quotation: " + shown + ", display " + std::to_string(c.display) + ", ");
  ASSERT_FALSE(line.empty()) << out;
  // the minutes the server answers a client of its own (the plain trend
  // and the previous close, the lead trend)
  const std::vector<std::string> served = AskIndex(port_, {0x0703, 0x0301, 0x0702});
  ASSERT_GE(served[0].size(), 100u);
  const int minutes = I32(served[0], 96);
  ASSERT_GT(minutes, 0);
  ASSERT_GE(served[0].size(), 100 + 8 * static_cast<size_t>(minutes));
  int count = 0, first = 0, last = 0;
  ASSERT_EQ(3, sscanf(line.c_str(), "%d minutes from %d to %d", &count, &first, &last)) << line;
  EXPECT_EQ(minutes, count) << line;
  EXPECT_EQ(I32(served[0], 100), first) << line;
  EXPECT_EQ(I32(served[0], 100 + 8 * static_cast<size_t>(minutes - 1)), last) << line;
  if (c.display == 18) {
    // the lead line stands off the previous close by the lead value
    ASSERT_GE(served[1].size(), 48u);
    ASSERT_GE(served[2].size(), 110u);
    const int16_t lead = static_cast<int16_t>(I32(served[2], 108) & 0xFFFF);
    const int32_t want = static_cast<int32_t>(I32(served[1], 44) * (1.0 + lead / 10000.0));
    EXPECT_NE(std::string::npos, line.find(", its lead line from " + std::to_string(want) + ", ")) << line;
  }
  // the title line names the index, its lines and the third figure
  std::string title = platform::GbkToUtf8(c.display == 18 ? "上证指数 分时 均线 领先 成交量" : "上证指数 分时 成交量");
  if (*c.lowerTitle) title += " " + platform::GbkToUtf8(c.lowerTitle);
  EXPECT_NE(std::string::npos, line.find(", titled \"" + title + "\", ")) << line;
  // the figures fill the page one below the other (the volume's title
  // stands in its own place, not over the price figure's)
  const size_t at = line.find("its figures ");
  ASSERT_NE(std::string::npos, at) << line;
  std::vector<std::pair<int, int>> figures;
  for (const char* p = line.c_str() + at + 12; *p;) {
    int top = 0, bottom = 0;
    if (sscanf(p, "%d-%d", &top, &bottom) != 2) break;
    figures.emplace_back(top, bottom);
    p = strchr(p, ',');
    if (!p) break;
    p += 2;
  }
  ASSERT_EQ(*c.lowerTitle ? 3u : 2u, figures.size()) << line;
  EXPECT_EQ(0, figures[0].first) << line;
  for (size_t i = 0; i < figures.size(); ++i) {
    EXPECT_LT(figures[i].first + 50, figures[i].second) << line;
    if (i) EXPECT_EQ(figures[i - 1].second, figures[i].first) << line;
  }
  // the frame of the display, in front, is named after the index on its
  // page tab and its window tab
  EXPECT_EQ(platform::GbkToUtf8("市场报价") + ", AUTD, 1A0001+*",
            LineAfter(out, "Quotation: at the end the page tabs show "))
      << out;
  EXPECT_EQ(platform::GbkToUtf8("市场报价, 技术分析-AUTD, 技术分析-1A0001*"),
            LineAfter(out, "Quotation: the window tabs show "))
      << out;
}

// 买卖力道 (28405) on the trend page of a share: the lower figure shows the
// server's buying and selling volumes of the share's book, under its title
// line with the values at the last minute.
TEST_F(IndexPagesProgramTest, TheBuySellPowerOfAShareShowsTheServersBookVolumes) {
  const std::string shown = "page CViewQuote shows 600001 in its trend pane's buy and sell power, ";
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLICK_TABLE=1", "QUOTATION_CLOSE_MODALS=1",
                                        "QUOTATION_PAGE_COMMANDS=30024,code600001,28405", "QUOTATION_PAGE_PANES=1",
                                        "QUOTATION_PANES_SHOWING=" + shown});
  EXPECT_EQ(0, status) << out;
  const std::string line = LineAfter(out, "Quotation: " + shown);
  ASSERT_FALSE(line.empty()) << out;
  const std::vector<std::string> served = AskIndex(port_, {0x0303}, 0x1101, "600001");
  ASSERT_GE(served[0].size(), 28u);
  const int minutes = static_cast<int16_t>(I32(served[0], 16) & 0xFFFF);
  ASSERT_GT(minutes, 0);
  ASSERT_GE(served[0].size(), 20 + 8 * static_cast<size_t>(minutes));
  const size_t last = 20 + 8 * static_cast<size_t>(minutes - 1);
  int points = 0, buying = 0, selling = 0;
  ASSERT_EQ(3, sscanf(line.c_str(), "%d points, the last buying %d and selling %d", &points, &buying, &selling))
      << line;
  EXPECT_EQ(minutes, points) << line;
  EXPECT_EQ(I32(served[0], last), buying) << line;
  EXPECT_EQ(I32(served[0], last + 4), selling) << line;
  // the title: its name, then Buy, Sell and their difference
  const size_t titled = line.find(platform::GbkToUtf8(", titled \"买卖力道"));
  ASSERT_NE(std::string::npos, titled) << line;
  int buy = 0, sell = 0, difference = 0;
  const std::string values = line.substr(line.find(platform::GbkToUtf8("Buy：")));
  ASSERT_EQ(3,
            sscanf(values.c_str(), platform::GbkToUtf8("Buy：%d Sell：%d Diff：%d").c_str(), &buy, &sell, &difference))
      << line;
  EXPECT_EQ(buy - sell, difference) << line;
  EXPECT_LT(buy, sell) << "the server's books ask deeper than they bid: " << line;
  // the book holds whole round lots of 100 shares, which the title counts
  EXPECT_EQ(0, buying % 100) << line;
  EXPECT_EQ(0, selling % 100) << line;
  EXPECT_EQ(buying / 100, buy) << line;
  EXPECT_EQ(selling / 100, sell) << line;
}

// The right panel's quote form of a share shows its book in lots: the
// server's depth in shares of round lots of 100, each level its own volume
// (asks 1000 down to 200 lots from 卖⑤, bids 100 up to 500 from 买①), and
// 委差 the bids' 1500 lots less the asks' 3000.
TEST_F(IndexPagesProgramTest, TheRightPanelsQuoteFormOfAShareShowsItsBookInLots) {
  int status = 0;
  const std::string out = spawnedprogram::RunToEnd(
      bin_, port_,
      spawnedprogram::RunEnvironment(display_, dir_.Path(), dir_.File("main.png"),
                                     {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=57613",
                                      "QUOTATION_PAGE_CODES=600001", "QUOTATION_RIGHT_ANSWERS=2"}),
      dir_.File("quotation.out"), &status);
  EXPECT_EQ(0, status) << out;
  const std::string line = LineAfter(out, "Quotation: the right panel's CDrawRStockForm of 600001 shows ");
  ASSERT_FALSE(line.empty()) << out;
  std::vector<std::pair<std::string, std::string>> rows;
  std::istringstream texts(line);
  for (std::string row; std::getline(texts, row, ';');) {
    const size_t bar = row.find(" | ");
    ASSERT_NE(std::string::npos, bar) << row;
    rows.emplace_back(row.substr(0, bar), row.substr(bar + 3));
  }
  ASSERT_GE(rows.size(), 11u) << line;
  auto text = [](const std::string& cell) { return cell.substr(cell.rfind(' ') + 1); };
  EXPECT_EQ(platform::GbkToUtf8(" 委差 -1500"), rows[0].second) << line;
  const char* levels[] = {"卖⑤", "卖④", "卖③", "卖②", "卖①", "买①", "买②", "买③", "买④", "买⑤"};
  const char* volumes[] = {"+1000", "+800", "+600", "+400", "+200", "+100", "+200", "+300", "+400", "+500"};
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(0u, rows[i + 1].first.find(" " + platform::GbkToUtf8(levels[i]))) << rows[i + 1].first;
    EXPECT_EQ(volumes[i], text(rows[i + 1].second)) << rows[i + 1].first;
  }
}

// A form's trace line ("label text | label text; ..."): its rows, each the
// left and the right group's label and text.
std::vector<std::pair<std::string, std::string>> FormRows(const std::string& line) {
  std::vector<std::pair<std::string, std::string>> rows;
  for (size_t at = 0; at <= line.size();) {
    size_t end = line.find("; ", at);
    if (end == std::string::npos) end = line.size();
    const std::string row = line.substr(at, end - at);
    const size_t bar = row.find(" | ");
    rows.emplace_back(row.substr(0, bar), bar == std::string::npos ? std::string() : row.substr(bar + 3));
    at = end + 2;
  }
  return rows;
}
// A cell's text after its label, without its spaces and sign.
std::string CellAfter(const std::string& cell, const char* label) {
  const std::string head = platform::GbkToUtf8(label);
  if (cell.compare(0, head.size(), head) != 0) return "label " + head + " not in " + cell;
  std::string text = cell.substr(head.size());
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  if (text.size() > 1 && (text[0] == '+' || text[0] == '-') && isdigit(static_cast<unsigned char>(text[1])))
    text.erase(0, 1);
  return text;
}
std::string Hundredths(int32_t value) {
  char text[32];
  snprintf(text, sizeof text, "%.2f", value / 100.0);
  return text;
}

// Enter on the index row of the market quote table opens the index's page
// (its lead trend): the right panel beside it shows the index's own panel,
// the index form under the index's name, with the server's record of the
// index (prices, bid and ask lots, the rising, unchanged and falling
// shares), not an empty column.
TEST_F(IndexPagesProgramTest, TheRightPanelOfAnIndexsPageShowsTheServersIndexRecord) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=26637,shown",
                                        "QUOTATION_CLICK_TABLE=1", "QUOTATION_KEYS=Enter", "QUOTATION_PAGE_PANES=1",
                                        "QUOTATION_PANES_SHOWING=page CViewQuote shows 1A0001 in its index trend pane",
                                        "QUOTATION_RIGHT_TREND_ANSWERS=1"});
  if (const char* keep = getenv("QUOTATION_KEEP_SHOT")) WriteFile(keep, ReadFile(dir_.File("main.png")));
  EXPECT_EQ(0, status) << out;
  const size_t pressed = out.find("Quotation: the key Enter gave the main window ");
  ASSERT_NE(std::string::npos, pressed) << out;
  const std::string head = "Quotation: the right panel's CDrawRIndexForm of 1A0001 shows ";
  const size_t at = out.find(head, pressed);
  ASSERT_NE(std::string::npos, at) << out;
  const auto rows = FormRows(out.substr(at + head.size(), out.find('\n', at) - at - head.size()));
  ASSERT_EQ(11u, rows.size()) << out.substr(at, 600);
  // the record of the index's lead trend and its previous close
  const std::vector<std::string> served = AskIndex(port_, {0x0702, 0x0301});
  ASSERT_GE(served[0].size(), 16u + 80);
  ASSERT_GE(served[1].size(), 48u);
  auto field = [&](size_t offset) { return I32(served[0], 16 + offset); };
  auto count = [&](size_t offset) { return static_cast<int>(field(offset) & 0xFFFF); };
  const int rising = count(24), falling = count(26), all = count(28);
  ASSERT_GT(all, 0) << "the server counts the index's shares";
  // a count of none is shown as no value
  auto counted = [](int n) { return n ? std::to_string(n) : std::string("--"); };
  const struct {
    const std::string& cell;
    const char* label;
    std::string shown;
  } cells[] = {
      {rows[0].first, "成交", Hundredths(field(12))},        {rows[0].second, " 昨收", Hundredths(I32(served[1], 44))},
      {rows[1].second, " 开盘", Hundredths(field(0))},       {rows[2].second, " 最高", Hundredths(field(4))},
      {rows[3].second, " 最低", Hundredths(field(8))},       {rows[6].second, "", std::to_string(field(32))},
      {rows[7].second, "", std::to_string(field(36))},       {rows[8].second, "", counted(rising)},
      {rows[9].second, "", counted(all - rising - falling)}, {rows[10].second, "", counted(falling)}};
  for (const auto& c : cells) EXPECT_EQ(c.shown, CellAfter(c.cell, c.label)) << c.label << ": " << c.cell;
  for (const char* label : {"委买手数", "委卖手数", "上涨家数", "平盘家数", "下跌家数"}) {
    bool labelled = false;
    for (const auto& row : rows) labelled = labelled || row.first.find(platform::GbkToUtf8(label)) == 0;
    EXPECT_TRUE(labelled) << label;
  }
}

INSTANTIATE_TEST_SUITE_P(TrendAndIndicators, IndexPagesProgramTest,
                         ::testing::Values(IndexPage{"28466", 17, ""}, IndexPage{"28467", 18, ""},
                                           IndexPage{"28470", 21, "ADL 指标"}, IndexPage{"28471", 22, "多空指标"},
                                           IndexPage{"28472", 23, "买卖力道"}),
                         [](const ::testing::TestParamInfo<IndexPage>& info) {
                           return std::string("Display") + std::to_string(info.param.display);
                         });

}  // namespace index_pages_program

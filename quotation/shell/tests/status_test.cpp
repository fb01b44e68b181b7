// The status window: its connection icon and progress against a fake
// communication manager, its layout, its menu choices and its alarm blink.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "quotation/controls/dialogs/DataTip.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/foundation/tests/support.h"
#include "../../../platform/gdi/tests/gif_writer.h"
#include "quotation/shell/StatusTicker.h"
#include "quotation/shell/StatusWnd.h"
#include "quotation/shell/tests/pump_until.h"

using namespace qshell;

namespace {

// Stands in for the connection manager behind the status window. Its counts are plain fields a
// test sets directly, and each mode or reconnect request becomes one line of text in `calls`, so a
// single vector comparison checks the requests, their arguments and their order.
struct FakeManager : StatusConnections {
  int OpenCount(int* settingUp) override {
    // The caller may pass null when it does not want the number still being set up.
    if (settingUp) *settingUp = pending;
    return open;
  }
  void BuildMenu(CMenu& menu) override {
    menu.AppendMenu(MF_STRING, 0x11, "沪深一 已连接");
    menu.AppendMenu(MF_STRING, 0x1018, "黄金二 没有连接");
  }
  void SetConnectMode(int mode, int marketClass) override {
    calls.push_back("mode " + std::to_string(mode) + " " + std::to_string(marketClass));
  }
  void Reconnect(int marketClass, const char* server) override {
    // Without a server the line ends after the market class, so "reconnect 8" and "reconnect 8
    // 黄金二" tell a class-wide request from one for a named server.
    calls.push_back("reconnect " + std::to_string(marketClass) + (server ? std::string(" ") + server : ""));
  }
  int open = 0, pending = 0;
  std::vector<std::string> calls;
};

TEST(StatusWindow, TheConnectionIconFollowsTheConnectionCountAndTheTransfer) {
  struct Case {
    int open, pending;
    float progress;
    int image;
  } cases[] = {
      {0, 0, -1.0f, 3}, {0, 0, 0.5f, 3},                     // no connection
      {1, 0, -1.0f, 1}, {2, 0, 0.0f, 1},  {1, 0, 1.0f, 1},   // connected, no transfer
      {1, 1, 0.0f, 0},                                       // another still being set up
      {1, 0, 0.25f, 1}, {1, 0, 0.35f, 3}, {1, 0, 0.99f, 3},  // flickering in tenths
  };
  // With nothing open the image is 3 whatever the progress. During a transfer the expected image
  // follows the tenth reached: 0.25 lies in tenth 2, even, giving image 1; 0.35 in tenth 3 and
  // 0.99 in tenth 9, both odd, giving image 3.
  for (const Case& c : cases)
    EXPECT_EQ(c.image, ConnectionImage(c.open, c.pending, c.progress))
        << c.open << " " << c.pending << " " << c.progress;
}

TEST(StatusWindow, AllThreeIconsLieInTheStripLeftOfTheClock) {
  const StatusLayout layout = LayoutStatus(CRect(0, 0, 1000, 46), 7);
  EXPECT_EQ(1000 - 63, layout.clock.left);
  for (int i = 0; i < 3; ++i) {
    const CRect icon = layout.IconRect(i);
    // PtInRect leaves out the right and bottom edges, so the corner has to lie truly inside the
    // strip.
    EXPECT_TRUE(layout.icons.PtInRect(icon.TopLeft())) << i;
    // A CRect's right edge is exclusive, so an icon ending exactly where the clock begins does not
    // overlap it; hence LE and not LT.
    EXPECT_LE(icon.right, layout.clock.left) << i;  // none under the clock
    EXPECT_EQ(15, icon.Width());
  }
  EXPECT_LT(layout.title.right, layout.icons.left);
}

// Each icon's 16-pixel hit rectangle gives its tip; the gaps between the
// icons and the rest of the window give none. The pointer over an icon of
// the window shows that tip.
TEST(StatusWindow, TheIconsUnderThePointerGiveTheirTips) {
  // Adds the state text the first icon's tip shows; the other two icons have fixed texts.
  struct StatedManager : FakeManager {
    CString StateText() override { return "已连接"; }
  } manager;
  const StatusLayout layout = LayoutStatus(CRect(0, 0, 1000, 46), 7);
  const int y = layout.IconRect(0).CenterPoint().y;
  // The drawn icon is 15 pixels wide, so left + 15 is already outside its rectangle, yet it must
  // still hit. left + 17 must miss, which pins the gap before the next icon.
  const struct {
    int x;
    const char* title;  // null: no tip
    const char* text;
  } cases[] = {
      {layout.IconRect(0).left, "连接/断开", "已连接"},
      {layout.IconRect(0).left + 15, "连接/断开", "已连接"},
      {layout.IconRect(0).left + 17, nullptr, nullptr},
      {layout.IconRect(1).CenterPoint().x, "信息提示", "鼠标单击图标，打开信息提示列表。"},
      {layout.IconRect(2).CenterPoint().x, "预警", "鼠标单击图标，打开当前预警信息。"},
      {layout.clock.CenterPoint().x, nullptr, nullptr},
      {layout.title.CenterPoint().x, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    // The "?" is a marker: where a tip is expected, both strings must have been overwritten for
    // the comparisons below to hold.
    CString title = "?", text = "?";
    EXPECT_EQ(c.title != nullptr, StatusIconTip(layout, CPoint(c.x, y), &manager, &title, &text)) << c.x;
    // Without a tip just the return value is checked; the expected strings are null here and must
    // not reach CString.
    if (!c.title) continue;
    EXPECT_EQ(CString(c.title), title) << c.x;
    EXPECT_EQ(CString(c.text), text) << c.x;
  }
  CString title, text;
  // The first icon's text comes from the manager. With a null manager the icon still has a tip,
  // but its text stays empty.
  ASSERT_TRUE(StatusIconTip(layout, layout.IconRect(0).CenterPoint(), nullptr, &title, &text));
  EXPECT_EQ(CString(), text) << "no manager, no state";

  // The window takes its manager from this process-wide setting, which holds the address of a
  // local. It is reset at the end of the test, after the windows are gone and before the manager
  // leaves scope.
  SetStatusConnections(&manager);
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 800, 60, nullptr, nullptr));
  CQVStatusWnd status;
  ASSERT_TRUE(status.CreateStatus(&host, 1001));
  status.MoveWindow(0, 0, 800, 46);
  // The layout is read after the resize, so the point matches the window's final size. It is in
  // client coordinates, which is what WM_MOUSEMOVE carries in its LPARAM.
  const CPoint alarm = status.Layout().IconRect(2).CenterPoint();
  status.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(alarm.x, alarm.y));
  EXPECT_EQ(CString("预警"), GetDataTip()->Title());
  EXPECT_EQ(CString("鼠标单击图标，打开当前预警信息。"), GetDataTip()->Text());
  // The tip is reached through a global accessor and would outlive this window, so it is hidden
  // before the window is destroyed.
  GetDataTip()->HideTip();
  status.DestroyWindow();
  host.DestroyWindow();
  SetStatusConnections(nullptr);
}

TEST(StatusWindow, MenuChoicesDriveTheManager) {
  FakeManager manager;
  CWnd none;
  // A choice is the menu id together with the item's text, since the server name comes from the
  // text: "黄金二 没有连接" yields "黄金二", the part before the blank. The class for ids 0x1018, 0x1008 and
  // 8 is 8, their common last hex digit; -1 goes out for the choice that disconnects everything.
  // The mode is set before the reconnect in each case that calls the manager.
  struct Case {
    UINT id;
    const char* text;
    std::vector<std::string> calls;
  } cases[] = {
      {0, "", {}},
      {100, "断开所有", {"mode 0 -1", "reconnect -1"}},
      {0x1018, "黄金二 没有连接", {"mode 0 8", "reconnect 8 黄金二"}},  // only its market class
      {0x1008, "黄金一", {"mode 0 8", "reconnect 8 黄金一"}},
      {8, "断开黄金一", {"mode 0 8", "reconnect 8"}},  // a class's own item switches it
      {110, "通讯设置...", {}},                        // to the page frame, none here
  };
  for (const Case& c : cases) {
    // The fake keeps appending, so the record is emptied to compare one choice at a time.
    manager.calls.clear();
    RunConnectionChoice(manager, c.id, c.text, nullptr);
    EXPECT_EQ(c.calls, manager.calls) << c.id;
  }
}

TEST(StatusWindow, TheWindowKeepsItsProgressClockAndAlarmBlink) {
  FakeManager manager;
  manager.open = 1;
  SetStatusConnections(&manager);
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 800, 60, nullptr, nullptr));
  CQVStatusWnd status;
  ASSERT_TRUE(status.CreateStatus(&host, 1001));
  status.MoveWindow(0, 0, 800, 46);
  EXPECT_FALSE(status.Layout().icons.IsRectEmpty());
  EXPECT_FALSE(status.ClockText().IsEmpty());
  // A new window starts at -1, which is distinct from a progress of 0.
  EXPECT_FLOAT_EQ(-1.0f, status.Progress());
  // 0 over 0 repaints nothing; any other value repaints
  status.SetProgress(0.0f);
  // The baseline is taken after the first 0, because the step from the initial -1 to 0 is a change
  // itself and may repaint. Only the second 0 must leave the counter alone.
  const int after = status.Repaints();
  status.SetProgress(0.0f);
  EXPECT_EQ(after, status.Repaints());
  status.SetProgress(1.0f);
  EXPECT_GT(status.Repaints(), after);
  // the alarm list's "Compile Data": 0 starts the blink, anything else ends it
  status.SendMessage(RegisteredMessage(MessageId::CompileData), 0, 0);
  EXPECT_TRUE(status.Blinking());
  status.SendMessage(RegisteredMessage(MessageId::CompileData), 1, 0);
  EXPECT_FALSE(status.Blinking());
  status.UpdateWindow();  // paints without a fault
  status.DestroyWindow();
  host.DestroyWindow();
  SetStatusConnections(nullptr);
}

// "home.gif" of the Setting folder becomes the animated picture at the
// window's left; without it there is none.
TEST(StatusWindow, TheHomePictureOfTheSettingFolderIsAnimatedAtTheLeft) {
  TempProgramFolder folder;
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 800, 60, nullptr, nullptr));
  {
    // The first window lives in its own scope and is destroyed before the second is created under
    // the same parent and id. The file is written between the two, so the picture has to be found
    // when the second window is created.
    CQVStatusWnd status;
    ASSERT_TRUE(status.CreateStatus(&host, 1001));
    EXPECT_EQ(nullptr, status.Picture()) << "no home.gif";
    EXPECT_EQ(nullptr, status.GetDlgItem(0xFFFF));
    status.DestroyWindow();
  }
  // Both frames are 2 by 2 pixels, four palette indices each, the first filled with index 1 and
  // the second with index 2.
  const uint32_t rgb[4] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  WriteFileBytes(folder.Native("Setting/home.gif"),
                 giftest::Write(2, 2, rgb, {giftest::Frame{{1, 1, 1, 1}, 5}, giftest::Frame{{2, 2, 2, 2}, 5}}));
  CQVStatusWnd status;
  ASSERT_TRUE(status.CreateStatus(&host, 1001));
  ASSERT_NE(nullptr, status.Picture());
  EXPECT_EQ(status.Picture(), status.GetDlgItem(0xFFFF));
  EXPECT_EQ(2, status.Picture()->FrameCount());
  CRect area;
  status.Picture()->GetWindowRect(&area);
  // GetWindowRect answers in screen coordinates; the expected position is relative to the status
  // window.
  status.ScreenToClient(&area);
  EXPECT_EQ(CPoint(2, 5), area.TopLeft());
  // The timer message is sent directly, so the frame advances at once and the test need not wait
  // for a real timer.
  status.Picture()->SendMessage(WM_TIMER, 1, 0);
  EXPECT_EQ(1, status.Picture()->CurrentFrame()) << "animated";
  // the marquee begins right of the picture
  status.MoveWindow(0, 0, 800, 46);
  ASSERT_NE(nullptr, status.Marquee());
  CRect marquee;
  status.Marquee()->GetWindowRect(&marquee);
  status.ScreenToClient(&marquee);
  EXPECT_GT(marquee.left, area.right);
  EXPECT_EQ(status.Layout().title.right - 1, marquee.right);
  status.DestroyWindow();
  host.DestroyWindow();
}

// Builds an instrument from its kind, code, name and references. Code and name are cut to the size
// of their fields, and a text that fills its field gets no terminating zero. `second` goes into
// `reserved`, where the ticker finds the second reference of a deferred contract.
StockUserInfo Index(uint16_t type, const char* code, const char* name, int prevClose, int second = 0) {
  StockUserInfo stock;
  stock.codeInfo.type = static_cast<short>(type);
  memcpy(stock.codeInfo.code, code, std::min(strlen(code), sizeof stock.codeInfo.code));
  memcpy(stock.name, name, std::min(strlen(name), sizeof stock.name));
  stock.prevClose = prevClose;
  stock.reserved = second;
  return stock;
}

// The array is flat with five entries per index: name, price, change, relative change, amount.
// Index n begins at 5 * n, so Entry(7) is the change of the second one. The position is not
// checked here.
std::string Entry(int i) { return static_cast<const char*>(GetStatusIndexArray()[i].text); }

TEST(StatusTicker, TheIndicesOfTheSetShowTheirPriceChangeAndAmountInTheirBlocks) {
  // Prices are integers scaled by a unit that depends on the kind, so 3000 * su stands for
  // 3000.00.
  const int su = GetKindPriceUnit(0x1100), gu = GetKindPriceUnit(0x6102), pu = GetKindPriceUnit(0x6101);
  const StockUserInfo shanghai = Index(0x1100, "000001", "上证指数", 3000 * su);
  const StockUserInfo deferred = Index(0x6102, "AUTD", "黄金延期", 290 * gu, 300 * gu);
  const StockUserInfo spot = Index(0x6101, "AU9999", "黄金", 290 * pu, 300 * pu);
  // The flag is cleared first, so finding it set afterwards proves that this selection raised it.
  ClearStatusIndexSetChanged();
  SelectStatusIndexSet({shanghai, deferred, spot, Index(0x1200, "399001", "深证成指", 1)});
  EXPECT_TRUE(StatusIndexSetChanged());
  ASSERT_EQ(size_t(TickerEntries), GetStatusIndexArray().size());
  EXPECT_EQ(" 上证指数", Entry(0));
  EXPECT_EQ(" 黄金延期", Entry(5));
  EXPECT_EQ(" 黄金", Entry(10));
  EXPECT_EQ("", Entry(15)) << "the fourth index is not shown";
  // The unused fourth block has an empty name but still carries the same placeholders as the
  // others.
  for (int b : {0, 5, 10, 15}) {
    EXPECT_EQ("     —", Entry(b + 1));
    EXPECT_EQ("    —", Entry(b + 2));
    EXPECT_EQ("   —%", Entry(b + 3));
    EXPECT_EQ("    —", Entry(b + 4));
  }

  EXPECT_TRUE(UpdateIndexTicker(shanghai, 3030 * su, 123456789.0));
  // 3030 against 3000 is +30.00, and 30 / 3000 is +1.00%. The amount 123456789 is divided by a
  // million and rounded to 123.46. With its first price the index also changes its name entry from
  // " 上证指数" to " 沪".
  EXPECT_EQ((std::vector<std::string>{" 沪", "+3030.00 ", "+30.00", "+1.00%", " 123.46亿"}),
            (std::vector<std::string>{Entry(0), Entry(1), Entry(2), Entry(3), Entry(4)}));
  // a deferred gold contract moves against its second reference, the spot
  // contract against its previous close
  EXPECT_TRUE(UpdateIndexTicker(deferred, 300 * gu, 5.0));
  // The price 300 equals the second reference, hence "=" and zero; against the previous close of
  // 290 it would read +10.00. The amount entry is blank here although an amount was passed.
  EXPECT_EQ((std::vector<std::string>{"黄金延期", "=300.00 ", "=0.00", "=0.00%", " "}),
            (std::vector<std::string>{Entry(5), Entry(6), Entry(7), Entry(8), Entry(9)}));
  EXPECT_TRUE(UpdateIndexTicker(spot, 261 * pu, 5.0));
  // 261 - 290 is -29.00, and 29 / 290 is 10%. Measured against the second reference of 300 it
  // would be -39.00.
  EXPECT_EQ((std::vector<std::string>{"-261.00 ", "-29.00", "-10.00%"}),
            (std::vector<std::string>{Entry(11), Entry(12), Entry(13)}));
  EXPECT_EQ(290 * pu, TickerReference(spot));
  EXPECT_EQ(300 * gu, TickerReference(deferred));
  // the listed spot contracts ("AG999" exactly, the others as prefixes) and
  // the international bourse keep the previous close
  const struct {
    uint16_t type;
    const char* code;
    int expected;
  } references[] = {{0x6101, "AG999", 1}, {0x6101, "AG9990", 2}, {0x6101, "AG9999", 1}, {0x6101, "AU50X", 1},
                    {0x6101, "AGTD", 2},  {0x6301, "AUTD", 1},   {0x4101, "AU9999", 1}, {0x4101, "CU2701", 1}};
  // The previous close is 1 and the second reference 2, so the result names the reference chosen.
  // "AG9990" gives 2 because "AG999" must match as a whole, while "AU50X" gives 1 because a prefix
  // is enough there.
  for (const auto& c : references)
    EXPECT_EQ(c.expected, TickerReference(Index(c.type, c.code, "", 1, 2))) << c.code << " " << std::hex << c.type;
  // no price: no change
  EXPECT_TRUE(UpdateIndexTicker(shanghai, 0, 0.0));
  // A price of 0 means none yet; subtracting the reference from it would show a fall of 3000.
  EXPECT_EQ("=0.00", Entry(2));
  EXPECT_FALSE(UpdateIndexTicker(Index(0x1200, "399001", "深证成指", 1), 5, 1.0)) << "the set's fourth index";
  EXPECT_FALSE(UpdateIndexTicker(Index(0x1100, "000002", "别的", 1), 5, 1.0));
  // The entries and the selected set are shared by the whole process, so they are emptied for the
  // tests that follow.
  FreeStatusIndexArray();
  SelectStatusIndexSet({});
}

// The program's prices: the first three instruments the stock manager knows
// make the set; the major indices keep their figures and trend.
TEST(StatusTicker, TheSessionsPricesFillTheFirstThreeInstrumentsAndTheMajorIndicesKeepTheirTrend) {
  const std::vector<std::pair<short, short>> day{{570, 690}, {780, 900}};
  MarketSpec market{"上海", 0x1100, 20240105, {{"指数", 0x1100, 2, 1000, 2, day}}, {}};
  market.instruments = {{MakeKey(0x1100, "1A0001"), "上证指数", 3000000, 0},
                        {MakeKey(0x1100, "1A0002"), "A股指数", 3100000, 0}};
  const std::string bytes = EncodeMarket(market);
  // The instruments enter the stock manager by way of an encoded market answer, so that the feed
  // and FindStock can look them up below.
  ASSERT_EQ(1, BuildMarketFromAnswer(bytes.data(), int(bytes.size()),
                                     GetMarketAnswerStockCount(bytes.data(), int(bytes.size())), nullptr, nullptr, 1));
  SelectStatusIndexSet({});
  ResetMajorIndexFigures();
  // The unknown code comes first on purpose: it must be passed over without taking a place in the
  // set. Quotes with price 0 still select their instruments, although the feed then reports no
  // change.
  const std::vector<TickerQuote> unpriced = {{0x1100, "NOSUCH", 0}, {0x1100, "1A0001", 0}, {0x1100, "1A0002", 0}};
  EXPECT_FALSE(FeedStatusTicker(unpriced)) << "no price yet";
  ASSERT_EQ(2u, StatusIndexSet().size()) << "the instruments the stock manager knows";
  EXPECT_EQ(
      " 上证指数|     —|    —|   —%|    —| A股指数|     —|    —|   —%|    —|"
      "|     —|    —|   —%|    —",
      DescribeStatusTicker());

  EXPECT_TRUE(FeedStatusTicker({{0x1100, "1A0001", 3030000}}));
  EXPECT_EQ(" 沪", Entry(0));
  // Prices of this market are scaled by 1000: 3030000 is 3030.00, against a previous close of
  // 3000000.
  EXPECT_EQ("+3030.00 ", Entry(1));
  EXPECT_EQ(" 0.00亿", Entry(4));
  EXPECT_FALSE(FeedStatusTicker({{0x1100, "1A0001", 3030000}})) << "the same price changes nothing";

  // The pointer is kept and read again after later feeds, so it must refer to the live figures and
  // not to a snapshot.
  const MajorIndexFigures* shanghai = GetMajorIndexFigures(18);
  ASSERT_NE(nullptr, shanghai);
  EXPECT_EQ(3030000, shanghai->price);
  EXPECT_EQ(4, shanghai->trend) << "rose, the amount stayed";
  EXPECT_TRUE(FeedStatusTicker({{0x1100, "1A0001", 2990000}}));
  EXPECT_EQ(3030000, shanghai->previousPrice);
  EXPECT_EQ((std::vector<long>{3030000, 2990000}), shanghai->history);
  // The low word 6 marks the fall from 3030000 to 2990000; the high word 0xFFFF is added because
  // 2990000 is below the previous close of 3000000.
  EXPECT_EQ(static_cast<int>(0xFFFF0006u), shanghai->trend) << "fell, no amount, below the previous close";
  EXPECT_EQ(nullptr, GetMajorIndexFigures(19));
  // Twelve more prices follow the two already kept, 14 in all, which is enough to reach the limit.
  // The oldest drop out, and the newest stays at the back.
  for (int i = 0; i < 12; ++i) OnIndexAnswer(*FindStock("1A0001", 0x1100, FindFlag::Code, 0), 3000000 + i, 0);
  EXPECT_EQ(MajorIndexHistory, shanghai->history.size());
  EXPECT_EQ(3000011, shanghai->history.back());
  // Being in the ticker's set is not enough: 1A0002 was selected above and still has no major
  // index figures.
  EXPECT_FALSE(OnIndexAnswer(*FindStock("1A0002", 0x1100, FindFlag::Code, 0), 5, 0)) << "not a major index";
  // the session's amount reaches the ticker's amount entry and the figures
  EXPECT_TRUE(FeedStatusTicker({{0x1100, "1A0001", 2990000, 123456789.0}}));
  EXPECT_EQ(" 123.46亿", Entry(4));
  EXPECT_EQ(123456789.0, shanghai->amount);

  // The arguments run price, previous price, amount, previous amount, previous close. Here an
  // unchanged price with a grown amount gives 2 and a fall gives 6. The rise from 5 to 6 gives 4,
  // with the high word set because 6 is below the close of 7.
  EXPECT_EQ(2, CompareTrend(5, 5, 10, 5, 0));
  EXPECT_EQ(6, CompareTrend(4, 5, 5, 5, 0));
  EXPECT_EQ(static_cast<int>(0xFFFF0004u), CompareTrend(6, 5, 1, 5, 7));
  SelectStatusIndexSet({});
  ResetMajorIndexFigures();
  FreeStatusIndexArray();
  // Takes out the market built above, so that its instruments do not stay known to later tests.
  RemoveBourseInfo(0x1100);
}

}  // namespace

// What the marquee draws of the ticker: per index its name, the price
// without the model's sign mark, the change and the relative change with a
// '+' or '-' (none when unchanged), the amount when there is one; an index
// still without a price shows its placeholders.
TEST(StatusTicker, TheMarqueeLineShowsEachIndexsFiguresWithTheSignOfItsChange) {
  const int su = GetKindPriceUnit(0x1100), pu = GetKindPriceUnit(0x6101);
  const StockUserInfo shanghai = Index(0x1100, "000001", "上证指数", 3000 * su);
  const StockUserInfo spot = Index(0x6101, "AU9999", "黄金", 290 * pu);
  // Silver gets no price in this test, so its placeholders show up in the line.
  const StockUserInfo silver = Index(0x6101, "AG9999", "白银", 5 * pu);
  SelectStatusIndexSet({shanghai, spot, silver});
  EXPECT_TRUE(UpdateIndexTicker(shanghai, 3030 * su, 123456789.0));
  EXPECT_TRUE(UpdateIndexTicker(spot, 290 * pu, 0.0));
  const std::vector<MarqueePiece> pieces = MarqueePieces();
  struct Want {
    const char* text;
    int sign;
    bool name;
  };
  // Shanghai gives five pieces, gold four because its amount is 0, and silver five with its
  // placeholder amount, 14 in all. `sign` is 1 for a rise and 0 for unchanged figures, names,
  // amounts and placeholders.
  const Want wanted[] = {{"沪", 0, true},        {"3030.00", 1, false}, {"+30.00", 1, false}, {"+1.00%", 1, false},
                         {"123.46亿", 0, false}, {"黄金", 0, true},     {"290.00", 0, false}, {"0.00", 0, false},
                         {"0.00%", 0, false},    {"白银", 0, true},     {"—", 0, false},      {"—", 0, false},
                         {"—%", 0, false},       {"—", 0, false}};
  // Stops the test on a different count, since the loop below indexes both arrays by the number of
  // pieces.
  ASSERT_EQ(std::size(wanted), pieces.size()) << DescribeMarquee();
  for (size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_EQ(wanted[i].text, std::string(pieces[i].text)) << i;
    EXPECT_EQ(wanted[i].sign, pieces[i].sign) << i;
    EXPECT_EQ(wanted[i].name, pieces[i].name) << i;
  }
  EXPECT_TRUE(UpdateIndexTicker(spot, 261 * pu, 0.0));
  // The next name directly after the percentage shows that the zero amount left no piece behind.
  EXPECT_NE(std::string::npos, DescribeMarquee().find("黄金 261.00 -29.00 -10.00% 白银")) << DescribeMarquee();
  FreeStatusIndexArray();
  SelectStatusIndexSet({});
}

// The marquee lies inside the title's frame (beside the animated picture
// when there is one), scrolls by the timer, comes round after a period, and
// is hidden and shown again as the window menu asks.
TEST(StatusWindow, TheMarqueeScrollsOverTheTitleAndIsHiddenAndShownAgain) {
  // A fresh program folder brings neither a saved marquee setting nor a home.gif, so the marquee
  // is shown by default and begins at the title's own left edge.
  TempProgramFolder folder;
  const StockUserInfo spot = Index(0x6101, "AU9999", "黄金", 290 * GetKindPriceUnit(0x6101));
  // Selected before the window is created, so the marquee has a line to measure and scroll.
  SelectStatusIndexSet({spot});
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 800, 60, nullptr, nullptr));
  CQVStatusWnd status;
  ASSERT_TRUE(status.CreateStatus(&host, 1001));
  status.MoveWindow(0, 0, 800, 46);
  CStatusMarquee* marquee = status.Marquee();
  ASSERT_NE(nullptr, marquee);
  EXPECT_TRUE(status.MarqueeShown()) << "shown when the profile says nothing";
  CRect area;
  marquee->GetWindowRect(&area);
  status.ScreenToClient(&area);
  const CRect title = status.Layout().title;
  EXPECT_EQ(title.left + 1, area.left);
  EXPECT_EQ(title.right - 1, area.right);
  EXPECT_GT(area.top, title.top);
  EXPECT_LT(area.bottom, title.bottom);
  EXPECT_LT(area.right, status.Layout().icons.left);
  // the timer moves the line; after a whole period it is back at the start
  ASSERT_GT(marquee->LineWidth(), 0);
  const int period = marquee->Period();
  EXPECT_GE(period, area.Width());
  marquee->SendMessage(WM_TIMER, 3, 0);
  EXPECT_GT(marquee->Offset(), 0);
  // The timer step has moved the offset off 0, so the loop does run. It is bounded by the period:
  // a line that never comes round ends the loop and fails the next check instead of hanging.
  for (int i = 0; i < period && marquee->Offset() != 0; ++i) marquee->Step();
  EXPECT_EQ(0, marquee->Offset());
  marquee->UpdateWindow();  // paints without a fault
  // hidden, it stands still
  status.ShowMarquee(false);
  EXPECT_FALSE(status.MarqueeShown());
  EXPECT_FALSE(marquee->IsWindowVisible());
  // The offset is 0 at this point, so any movement while hidden would show as a value above 0.
  marquee->Step();
  EXPECT_EQ(0, marquee->Offset());
  status.ShowMarquee(true);
  EXPECT_TRUE(status.MarqueeShown());
  status.DestroyWindow();
  host.DestroyWindow();
  FreeStatusIndexArray();
  SelectStatusIndexSet({});
}

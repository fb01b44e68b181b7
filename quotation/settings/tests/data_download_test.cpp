// The data download window: its request and merge rules, the checks on
// what a server sends before it is written into the store, and the window
// itself against the simulated quote server on loopback: the market list
// in its tree, a download of the checked entries written into the store's
// files, and its messages.
#include <afxwin.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/controls_test.h"
#include "platform/user_test.h"
#include "quotation/datalink/SiteConfig.h"
#include "quotation/datalink/StorePaths.h"
#include "quotation/datalink/tests/live_quote.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/settings/DataDownload.h"

namespace data_download_tests {

namespace t = platform::test;
using namespace datadownload;
using store::StockDay;

StockDay Bar(uint32_t date, int close = 0) {
  StockDay bar{};
  bar.date = static_cast<int32_t>(date);
  bar.close = close;
  return bar;
}

std::vector<StockDay> Bars(std::initializer_list<uint32_t> dates, int close = 0) {
  std::vector<StockDay> bars;
  for (uint32_t date : dates) bars.push_back(Bar(date, close));
  return bars;
}

std::vector<uint32_t> Dates(const std::vector<StockDay>& bars) {
  std::vector<uint32_t> dates;
  for (const StockDay& bar : bars) dates.push_back(static_cast<uint32_t>(bar.date));
  return dates;
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

// A data answer of sub-code `sub` for the instrument, with `bars` and a
// length field of `length` (the bars' bytes when negative).
std::vector<uint8_t> DataAnswer(uint16_t sub, const CodeInfo& code, uint16_t period, const std::vector<StockDay>& bars,
                                int length = -1) {
  std::vector<uint8_t> packet(26 + sizeof(StockDay) * bars.size(), 0);
  packet[0] = 0x03, packet[1] = 0x04;
  memcpy(packet.data() + 8, &code, 8);
  packet[18] = static_cast<uint8_t>(period);
  packet[20] = static_cast<uint8_t>(sub & 0xFF), packet[21] = static_cast<uint8_t>(sub >> 8);
  const uint32_t bytes = length < 0 ? static_cast<uint32_t>(sizeof(StockDay) * bars.size()) : uint32_t(length);
  memcpy(packet.data() + 22, &bytes, 4);
  if (!bars.empty()) memcpy(packet.data() + 26, bars.data(), sizeof(StockDay) * bars.size());
  return packet;
}

long long LengthOf(const CString& path) {
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return -1;
  return static_cast<long long>(file.GetLength());
}

}  // namespace data_download_tests

using namespace data_download_tests;

TEST(DataDownloadRules, PackedMinuteDatesAndMarketNames) {
  EXPECT_EQ(2012311500u, PackMinuteDate(2010, 12, 31, 15, 0));
  EXPECT_EQ(2001010000u, PackMinuteDate(2010, 1, 1, 0, 0));
  EXPECT_EQ(2001312400u, PackMinuteDate(2010, 1, 31, 24, 0));
  EXPECT_EQ(512310930u, PackMinuteDate(1995, 12, 31, 9, 30));
  // outside the years whose number fits 32 bits there is no packed date
  EXPECT_EQ(0u, PackMinuteDate(1989, 12, 31, 9, 30));
  EXPECT_EQ(0u, PackMinuteDate(2033, 1, 1, 9, 30));
  EXPECT_EQ(0u, PackMinuteDate(nullptr));
  const CTime time(2010, 12, 31, 15, 0, 0);
  EXPECT_EQ(2012311500u, PackMinuteDate(&time));

  const struct {
    uint16_t type;
    const char* name;
  } names[] = {{0x5210, "外盘-伦敦金属"},
               {0x1101, "国内股票-上证证券"},
               {0x8300, "外汇-期汇"},
               {0x6301, "黄金-国际市场"},
               {0x7123, "7123"},
               {0x0001, "1"},
               // the named sub-markets keep their market's folder
               {0x4610, "期货-自定义"},
               {0x5250, "外盘-伦敦金属"},
               {0x5F20, "5f20"}};
  for (const auto& n : names) {
    char buffer[64] = {};
    EXPECT_STREQ(n.name, GetMarketName(static_cast<short>(n.type), buffer, sizeof buffer)) << std::hex << n.type;
  }
  char shortBuffer[5] = {'x', 'x', 'x', 'x', 'x'};
  EXPECT_STREQ("外盘", GetMarketName(0x5210, shortBuffer, sizeof shortBuffer)) << "cut at the buffer";
}

TEST(DataDownloadRules, TheListAndTheDownloadRequestAreLaidOutByte_ForByte) {
  const std::vector<uint8_t> list = BuildRequest(0x1234, ListOperation, 0, 0, 0, {});
  ASSERT_EQ(62u, list.size());
  EXPECT_EQ(0x0403, U16(list, 0));
  EXPECT_EQ(0x1234u, U32(list, 4));
  EXPECT_EQ(5, U16(list, 16));
  EXPECT_EQ(128, U16(list, 20));
  EXPECT_EQ(0, list[38]);
  EXPECT_EQ(0u, U32(list, 42));

  CodeInfo a{}, b{};
  a.type = 0x1101, memcpy(a.code, "600000", 6);
  b.type = 0x1200;
  const std::vector<uint8_t> download = BuildRequest(7, DownloadOperation, 16, 20100101, 20100131, {a, b});
  ASSERT_EQ(78u, download.size());
  EXPECT_EQ((34 + 16) / 8 + 1, U16(download, 16));
  EXPECT_EQ(1, U16(download, 20));
  EXPECT_EQ(16u, U32(download, 22));
  EXPECT_EQ(20100101u, U32(download, 26));
  EXPECT_EQ(20100131u, U32(download, 30));
  EXPECT_EQ(3, download[38]);
  EXPECT_EQ(2u, U32(download, 42));
  EXPECT_EQ(0, memcmp(download.data() + 46, &a, 8));
  EXPECT_EQ(0, memcmp(download.data() + 54, &b, 8));
  for (size_t at = 62; at < download.size(); ++at) EXPECT_EQ(0, download[at]) << "the tail is zero";
}

TEST(DataDownloadRules, ReceivedBarsMergeIntoTheOldOnes) {
  const struct {
    std::vector<uint32_t> old, received, merged;
    bool result;
  } cases[] = {
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {5, 6, 7}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, true},
      {{1, 2, 3}, {7, 8}, {1, 2, 3, 7, 8}, true},
      {{7, 8}, {1, 2}, {1, 2, 7, 8}, true},
      {{1, 2, 8, 9}, {4, 6}, {1, 2, 4, 6, 8, 9}, true},
      {{1, 5, 9}, {3, 11}, {1, 3, 11}, true},
      {{1, 2}, {}, {}, false},
      {{}, {1, 2}, {}, false},
      {{1, 2, 3}, {9, 4}, {}, false},
      // minute dates above the signed range compare as unsigned numbers
      {{2201010930u, 2201011500u}, {2201020930u}, {2201010930u, 2201011500u, 2201020930u}, true},
  };
  for (const auto& c : cases) {
    std::vector<StockDay> old, received, out;
    for (uint32_t d : c.old) old.push_back(Bar(d, 1));
    for (uint32_t d : c.received) received.push_back(Bar(d, 2));
    EXPECT_EQ(c.result, MergeBarRecords(old, received, out));
    EXPECT_EQ(c.merged, Dates(out));
  }
  // the received bar takes the place of the old one of its date
  std::vector<StockDay> out;
  ASSERT_TRUE(MergeBarRecords(Bars({1, 2, 3}, 1), Bars({2}, 2), out));
  EXPECT_EQ(2, out[1].close);
}

TEST(DataDownloadRules, WhatTheServerSendsIsCheckedBeforeItIsRead) {
  CodeInfo code{};
  code.type = 0x1101, memcpy(code.code, "600000", 6);
  std::vector<StockDay> bars;
  EXPECT_TRUE(ReadBars(DataAnswer(1, code, 16, Bars({1, 2, 3})).data(), 26 + 120, bars));
  EXPECT_EQ(3u, bars.size());
  const struct {
    std::vector<uint8_t> packet;
    const char* why;
  } refused[] = {
      {DataAnswer(1, code, 16, Bars({1, 2, 3}), 160), "a length beyond the packet"},
      {DataAnswer(1, code, 16, Bars({1, 2, 3}), 100), "no whole number of bars"},
      {DataAnswer(1, code, 16, Bars({1, 3, 2})), "bars out of date order"},
      {std::vector<uint8_t>(25, 0), "a packet too short"},
  };
  for (const auto& r : refused) {
    EXPECT_FALSE(ReadBars(r.packet.data(), static_cast<int>(r.packet.size()), bars)) << r.why;
    EXPECT_TRUE(bars.empty()) << r.why;
  }
  std::vector<uint8_t> list(26 + 66, 0);
  list[22] = 2;  // two entries announced, one sent
  std::vector<MarketEntry> markets;
  EXPECT_FALSE(ReadMarketList(list.data(), static_cast<int>(list.size()), markets));
  list[22] = 1;
  list[26] = 0x00, list[27] = 0x82;
  memcpy(list.data() + 28, "黄金", 4);
  ASSERT_TRUE(ReadMarketList(list.data(), static_cast<int>(list.size()), markets));
  ASSERT_EQ(1u, markets.size());
  EXPECT_EQ(0x8200, markets[0].type);
  EXPECT_STREQ("黄金", markets[0].text);
}

class DataDownloadFiles : public ::testing::Test {
 protected:
  DataDownloadFiles() { store::ResetStoreRoots(); }
  ~DataDownloadFiles() override { store::ResetStoreRoots(); }
  TempProgramFolder folder_;
};

// A new file holds the bars; a merge goes into the file; a file of a torn
// length is rewritten; unsafe codes and other periods write nothing.
TEST_F(DataDownloadFiles, BarsAreWrittenOnlyIntoTheStoresOwnFileInsideItsDataFolder) {
  CodeInfo code{};
  code.type = 0x1101, memcpy(code.code, "600000", 6);
  CString path;
  ASSERT_TRUE(WriteStoreFile(code, 16, Bars({20100104, 20100105, 20100106}), false, path));
  EXPECT_EQ(0, path.Left(store::GetDataRoot().GetLength()).CompareNoCase(store::GetDataRoot()));
  EXPECT_NE(-1, path.Find("day\\600000.day")) << static_cast<const char*>(path);
  EXPECT_EQ(120, LengthOf(path));

  ASSERT_TRUE(WriteStoreFile(code, 16, Bars({20100105, 20100107}, 9), true, path));
  std::vector<StockDay> stored;
  ASSERT_TRUE(store::ReadHistoryFile(path, stored));
  EXPECT_EQ((std::vector<uint32_t>{20100104, 20100105, 20100107}), Dates(stored));

  {
    CFile torn(path, CFile::modeCreate | CFile::modeWrite);
    torn.Write(std::string(50, '\1').data(), 50);
  }
  ASSERT_TRUE(WriteStoreFile(code, 16, Bars({20100108}), true, path));
  EXPECT_EQ(40, LengthOf(path)) << "a torn file is rewritten with the received bars";

  ASSERT_TRUE(WriteStoreFile(code, 192, Bars({2001040931u}), false, path));
  EXPECT_NE(-1, path.Find("min1\\600000.1")) << static_cast<const char*>(path);
  ASSERT_TRUE(WriteStoreFile(code, 48, Bars({2001040935u}), false, path));
  EXPECT_NE(-1, path.Find("min\\600000.nmn")) << static_cast<const char*>(path);

  CodeInfo unsafe{};
  unsafe.type = 0x1101, memcpy(unsafe.code, "..\\a", 4);
  EXPECT_FALSE(WriteStoreFile(unsafe, 16, Bars({1}), false, path));
  EXPECT_TRUE(path.IsEmpty());
  EXPECT_FALSE(WriteStoreFile(code, 17, Bars({1}), false, path)) << "not a download period";
}

namespace data_download_tests {

// The window's tests: quotesrv on loopback named as the site's current
// server in the program folder's Communication.ini.
class DataDownloadWindow : public ::testing::Test {
 protected:
  DataDownloadWindow() {
    store::ResetStoreRoots();
    t::ClearMessageBoxes();
    t::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, UINT) {
      boxes.push_back(caption + "|" + text);
      return IDOK;
    });
  }
  ~DataDownloadWindow() override {
    if (window_ && ::IsWindow(window_->GetSafeHwnd())) window_->SendMessage(WM_CLOSE);
    t::SetMessageBoxHandler(nullptr);
    server_.Stop();
    store::ResetStoreRoots();
  }
  void StartServer(const std::vector<std::string>& options = {}) {
    const std::string data = serverDir_.File("data");
    // on a port the server picks itself and names in its port file
    const std::string portFile = serverDir_.File("quotesrv.port");
    unlink(portFile.c_str());
    std::vector<std::string> command = {livequote::ProgramFolderOfTest() + "quotesrv",
                                        "--port",
                                        "0",
                                        "--port-file",
                                        portFile,
                                        "--data",
                                        data,
                                        "--log",
                                        serverDir_.File("server.log")};
    command.insert(command.end(), options.begin(), options.end());
    ASSERT_TRUE(server_.Start(command, serverDir_.File("out.log")));
    port_ = testsupport::PortOfPortFile(portFile, 10000);
    ASSERT_GT(port_, 0);
    const CString file = siteconfig::DefaultConfigFile();
    siteconfig::ConnectInfo entry{};
    strcpy(entry.name, "行情一");
    strcpy(entry.address, "127.0.0.1");
    strcpy(entry.user, "trader");
    strcpy(entry.password, "secret");
    entry.port = static_cast<uint16_t>(port_);
    ASSERT_TRUE(siteconfig::WriteServerEntry(entry, file));
    ASSERT_TRUE(siteconfig::SetCurrentServer("行情一", 1, file));
    serverData_ = data;
  }
  CDataDownload* Open() {
    const int before = OpenWindowCount();
    OpenDataDownloadWindow();
    EXPECT_EQ(before + 1, OpenWindowCount());
    for (HWND h : t::TopLevelWindows())
      if (auto* w = dynamic_cast<CDataDownload*>(CWnd::FromHandlePermanent(h))) window_ = w;
    return window_;
  }
  HWND Control(int id) { return ::GetDlgItem(window_->GetSafeHwnd(), id); }
  // A drawn button tells its press, release and double click before its
  // click: only the click may act.
  void Press(int id) {
    for (WORD notice : {BN_HILITE, BN_UNHILITE, BN_DOUBLECLICKED, BN_CLICKED})
      window_->SendMessage(WM_COMMAND, MAKEWPARAM(id, notice), (LPARAM)Control(id));
  }
  std::vector<std::string> Children() {
    std::vector<std::string> texts;
    HWND tree = Control(TreeId);
    HTREEITEM root = TreeView_GetRoot(tree);
    for (HTREEITEM c = TreeView_GetChild(tree, root); c; c = TreeView_GetNextSibling(tree, c)) {
      texts.push_back(platform::test::TreeItemText(tree, c));
    }
    return texts;
  }
  void CheckChild(size_t index) {
    HWND tree = Control(TreeId);
    HTREEITEM c = TreeView_GetChild(tree, TreeView_GetRoot(tree));
    for (size_t i = 0; i < index && c; ++i) c = TreeView_GetNextSibling(tree, c);
    ASSERT_NE(nullptr, c);
    TreeView_SetCheckState(tree, c, TRUE);
  }
  bool PumpUntil(const std::function<bool()>& done) { return livequote::Pump(done, 20); }

  TempProgramFolder folder_;
  testsupport::TempDir serverDir_;
  testsupport::Child server_;
  std::string serverData_;
  int port_ = 0;
  CDataDownload* window_ = nullptr;
  std::vector<std::string> boxes;
};

}  // namespace data_download_tests

// Opening connects to the site's server, asks once for the markets and
// lists them unchecked under "所有品种"; a market checked and started is
// answered instrument by instrument into the store's day files, and the end
// answer reads "顺利完成".
TEST_F(DataDownloadWindow, ListsTheServersMarketsAndWritesTheCheckedMarketsDayBarsIntoTheStore) {
  StartServer();
  ASSERT_NE(nullptr, Open());
  CString title;
  window_->GetWindowText(title);
  EXPECT_EQ("从 127.0.0.1:" + std::to_string(port_) + " 下载", std::string(title));
  ASSERT_TRUE(PumpUntil([this] { return window_->HasRoot(); })) << static_cast<const char*>(window_->Status());
  EXPECT_EQ(1, window_->ListRequestsSent());
  const std::vector<std::string> markets = Children();
  ASSERT_FALSE(markets.empty());
  EXPECT_NE(markets.end(), std::find(markets.begin(), markets.end(), std::string("黄金-上海现货"))) << markets[0];
  // the list request went once and reads as the server expects
  EXPECT_EQ(62u, window_->LastRequest().size());

  ::SendMessage(Control(WholeHistory), BM_SETCHECK, BST_CHECKED, 0);
  Press(WholeHistory);
  EXPECT_FALSE(::IsWindowEnabled(Control(StartPicker)));
  CheckChild(0);
  Press(StartButton);
  const std::vector<uint8_t> sent = window_->LastRequest();
  ASSERT_EQ(70u, sent.size());
  EXPECT_EQ(0xFFFFFFFFu, U32(sent, 26));
  EXPECT_EQ(0xFFFFFFFFu, U32(sent, 30));
  EXPECT_EQ(16u, U32(sent, 22));
  EXPECT_FALSE(::IsWindowEnabled(Control(TreeId)));
  ASSERT_TRUE(PumpUntil([this] { return window_->Status() == "顺利完成"; }))
      << static_cast<const char*>(window_->Status());
  EXPECT_TRUE(::IsWindowEnabled(Control(TreeId)));
  char text[32] = {};
  ::GetWindowText(Control(StartButton), text, sizeof text);
  EXPECT_STREQ("&B开始", text);
  EXPECT_GE(window_->AnswersCounted(), 1);
  // every instrument answered has its day file, as long as the server's days
  const uint16_t bourse = static_cast<uint16_t>(U16(sent, 46));
  int files = 0;
  std::istringstream lines(testsupport::ReadFile(serverData_ + "/instruments.txt"));
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    int type = 0;
    std::string code;
    f >> type >> code;
    if ((type & 0xFF00) != bourse) continue;
    CodeInfo key{};
    key.type = static_cast<short>(type);
    memcpy(key.code, code.data(), code.size());
    CString path;
    store::GetStoreFilePath(path, &key, store::StoreType::Day);
    std::vector<StockDay> bars;
    ASSERT_TRUE(store::ReadHistoryFile(path, bars)) << static_cast<const char*>(path);
    int days = 0;
    std::istringstream dayLines(testsupport::ReadFile(serverData_ + "/day-" + code + ".txt"));
    for (std::string d; std::getline(dayLines, d);) days += !d.empty() && d[0] != '#';
    EXPECT_EQ(static_cast<size_t>(days), bars.size()) << code;
    ++files;
  }
  EXPECT_EQ(files, window_->AnswersCounted());
  if (const char* picture = getenv("SETTINGS_PICTURES")) t::SaveWindowPNG(window_->GetSafeHwnd(), picture);
}

// A second connected notice with the tree filled sends nothing; the start
// without anything checked, and an end date before the start, send nothing
// and say why; a date range of days goes out as YYYYMMDD.
TEST_F(DataDownloadWindow, RefusesWhatCannotBeDownloadedAndSendsTheRangeOfTheChosenKind) {
  StartServer();
  ASSERT_NE(nullptr, Open());
  ASSERT_TRUE(PumpUntil([this] { return window_->HasRoot(); }));
  quotepackets::CommNotifyData ready{};
  ready.size = sizeof ready;
  ready.kind = quotepackets::NotifyReady;
  ready.session = window_->Manager().FindConnection(1)->session;
  window_->SendMessage(RegisteredMessage(MessageId::CommData), 0, reinterpret_cast<LPARAM>(&ready));
  EXPECT_EQ(1, window_->ListRequestsSent());

  Press(StartButton);
  EXPECT_EQ("没有选中要下载的项!", std::string(window_->Status()));

  CheckChild(0);
  SYSTEMTIME from{}, to{};
  from.wYear = 2010, from.wMonth = 1, from.wDay = 31;
  to.wYear = 2010, to.wMonth = 1, to.wDay = 1;
  DateTime_SetSystemtime(Control(StartPicker), GDT_VALID, &from);
  DateTime_SetSystemtime(Control(EndPicker), GDT_VALID, &to);
  const std::vector<uint8_t> before = window_->LastRequest();
  Press(StartButton);
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ("提示|起始终止日期不对", boxes[0]);
  EXPECT_EQ(before, window_->LastRequest());

  from.wDay = 1, to.wDay = 31;
  DateTime_SetSystemtime(Control(StartPicker), GDT_VALID, &from);
  DateTime_SetSystemtime(Control(EndPicker), GDT_VALID, &to);
  Press(StartButton);
  EXPECT_EQ(20100101u, U32(window_->LastRequest(), 26));
  EXPECT_EQ(20100131u, U32(window_->LastRequest(), 30));
  ASSERT_TRUE(PumpUntil([this] { return window_->Status() == "顺利完成"; }));

  // the same days of one-minute bars go as packed minute dates
  ::SendMessage(Control(KindList), CB_SETCURSEL, 0, 0);
  window_->SendMessage(WM_COMMAND, MAKEWPARAM(KindList, CBN_SELCHANGE), (LPARAM)Control(KindList));
  Press(StartButton);
  EXPECT_EQ(192u, U32(window_->LastRequest(), 22));
  EXPECT_EQ(2001010000u, U32(window_->LastRequest(), 26));
  EXPECT_EQ(2001312400u, U32(window_->LastRequest(), 30));
  // stopping reconnects and the window is ready again
  Press(StartButton);
  EXPECT_EQ("用户终止", std::string(window_->Status()));
  ASSERT_TRUE(PumpUntil([this] { return window_->Manager().FindConnection(1)->IsConnected() != 0; }));
}

// The gold bourse's day opens with the night (20:00 to 2:30), whose bars the
// server dates by the trading day: the download dates the evening's bars by
// the day before, as the charts do, so that every contract's five-minute file
// holds the day in trading order, the night first.
TEST_F(DataDownloadWindow, TheNightsBarsOfTheGoldBourseAreWrittenInTradingOrder) {
  StartServer({"--exchange-day", "--today", "20261221"});
  ASSERT_NE(nullptr, Open());
  ASSERT_TRUE(PumpUntil([this] { return window_->HasRoot(); })) << static_cast<const char*>(window_->Status());
  const std::vector<std::string> markets = Children();
  const auto gold = std::find(markets.begin(), markets.end(), std::string("黄金-上海现货"));
  ASSERT_NE(markets.end(), gold);
  CheckChild(static_cast<size_t>(gold - markets.begin()));
  ::SendMessage(Control(KindList), CB_SETCURSEL, 1, 0);
  window_->SendMessage(WM_COMMAND, MAKEWPARAM(KindList, CBN_SELCHANGE), (LPARAM)Control(KindList));
  ::SendMessage(Control(WholeHistory), BM_SETCHECK, BST_CHECKED, 0);
  Press(WholeHistory);
  Press(StartButton);
  ASSERT_EQ(48u, U32(window_->LastRequest(), 22));
  ASSERT_TRUE(PumpUntil([this] { return window_->Status() == "顺利完成"; }))
      << static_cast<const char*>(window_->Status());
  auto at = [](uint32_t mmddhhmm) { return 36u * 100000000u + mmddhhmm; };
  int files = 0;
  std::istringstream lines(testsupport::ReadFile(serverData_ + "/instruments.txt"));
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    int type = 0;
    std::string code;
    f >> type >> code;
    if ((type & 0xFF00) != 0x6100) continue;
    SCOPED_TRACE(code);
    CodeInfo key{};
    key.type = static_cast<short>(type);
    memcpy(key.code, code.data(), code.size());
    CString path;
    store::GetStoreFilePath(path, &key, store::StoreType::FiveMinute);
    std::vector<StockDay> bars;
    ASSERT_TRUE(store::ReadHistoryFile(path, bars)) << static_cast<const char*>(path);
    const std::vector<uint32_t> dates = Dates(bars);
    ASSERT_FALSE(dates.empty());
    EXPECT_TRUE(std::is_sorted(dates.begin(), dates.end()));
    EXPECT_EQ(at(12202005), dates.front()) << "the night's first bar, on the evening before";
    EXPECT_NE(dates.end(), std::find(dates.begin(), dates.end(), at(12202355)));
    EXPECT_NE(dates.end(), std::find(dates.begin(), dates.end(), at(12210000))) << "the bar to midnight";
    EXPECT_EQ(at(12211530), dates.back());
    ++files;
  }
  EXPECT_GT(files, 0);
}

// The idle notice of a long transfer runs the thread's waiting messages, but
// a quit among them stays for the thread's own loop.
TEST_F(DataDownloadWindow, TheIdleNoticeRunsTheQueueAndLeavesTheQuitInIt) {
  ASSERT_NE(nullptr, Open());
  ::PostMessage(Control(WholeHistory), BM_SETCHECK, BST_CHECKED, 0);
  ::PostQuitMessage(7);
  quotepackets::CommNotifyData idle{};
  idle.size = sizeof idle;
  idle.kind = quotepackets::NotifyIdle;
  // every notice takes one message; the quit, once reached, stays the next
  for (int i = 0; i < 64; ++i)
    window_->SendMessage(RegisteredMessage(MessageId::CommData), 0, reinterpret_cast<LPARAM>(&idle));
  EXPECT_EQ(BST_CHECKED, ::SendMessage(Control(WholeHistory), BM_GETCHECK, 0, 0)) << "the queue ran";
  MSG quit = {};
  ASSERT_TRUE(::PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit is there still";
  EXPECT_EQ(7u, quit.wParam);
}

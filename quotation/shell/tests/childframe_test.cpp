// The page child frames: the memory block, the initial market data and the
// keyboard order, the open-page registry and the page commands, the
// start-up of the first frame and its query message, placements,
// shortcuts, the refresh timer, closing, the command tables and the menu
// fillers. Off-screen windows; synthesized answers in the wire layout.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <type_traits>
#include <string>
#include <vector>

#include <afxwin.h>

#include "platform/base/tests/temp_folder.h"
#include "platform/idtable.h"
#include "platform/user_test.h"
#include "platform/winreg.h"
#include "platform/winstr.h"
#include "formulary/engine/LineRecords.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/FrameCommands.h"
#include "quotation/shell/PageViews.h"
#include "quotation/controls/bars/DlgToolBar.h"
#include "quotation/controls/dialogs/SplitWnd.h"
#include "quotation/shell/ChildFrameSplit.h"
#include "quotation/shell/FrameFunctions.h"
#include "quotation/shell/FrameLayout.h"
#include "quotation/shell/FrameMarketCommands.h"
#include "quotation/shell/FramePanes.h"
#include "quotation/shell/InitialData.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/MemBlock.h"
#include "quotation/shell/MenuFillers.h"
#include "quotation/shell/ShellGlobals.h"
#include "quotation/shell/FrameServices.h"
#include "quotation/chart/ChartBase.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/ChartItems.h"
#include "quotation/shell/TesselApp.h"
#include "quotation/shell/tests/main_frame_fixture.h"

using namespace qshell;

namespace {

// ---- the memory block

std::vector<std::pair<void*, int>> g_released;
int g_allocations = 0;
// While true, HookAllocate answers null as an exhausted heap would. It is a global, so the test
// that sets it puts it back to false before its block goes out of scope.
bool g_refuse = false;
// Memory comes from new[] of bytes so that HookRelease can give it back with the matching
// delete[]. The two are installed as a pair and must stay one: memory taken by one allocator and
// freed by another would corrupt the heap.
void* HookAllocate(int32_t size, int kind) {
  ++g_allocations;
  return g_refuse ? nullptr : new uint8_t[size_t(size)];
}
// The address is noted before the memory goes. An empty block passes null here, which delete[]
// accepts, so releasing nothing still leaves an entry in the list without harm.
void HookRelease(void* address, int kind) {
  g_released.push_back({address, kind});
  delete[] static_cast<uint8_t*>(address);
}

// Two scopes keep the allocators apart. The first block lives and dies before the hooks are
// installed, so HookRelease does not receive memory that HookAllocate did not give. In it the size
// goes 5, then 8 after three appended bytes, stays 8 when a null source or a zero length is
// appended, and falls to 0 with a null pointer for the negative size.
TEST(MemBlockTest, AllocatesAppendsAndReleasesThroughTheHooks) {
  {
    MemBlock block;
    block.Alloc(5);
    ASSERT_NE(nullptr, block.Data());
    memcpy(block.Data(), "abcde", 5);
    // The address is kept to tell reuse from a new allocation: the second Alloc of 5 must give
    // back the same pointer with its five bytes zeroed, so the old "abcde" may not survive.
    uint8_t* before = block.Data();
    block.Alloc(5);  // the same size clears and keeps the memory
    EXPECT_EQ(before, block.Data());
    EXPECT_EQ(std::string(5, '\0'), std::string(reinterpret_cast<char*>(block.Data()), 5));
    memcpy(block.Data(), "abcde", 5);
    block.Append("xyz", 3);
    ASSERT_EQ(8, block.Size());
    EXPECT_EQ("abcdexyz", std::string(reinterpret_cast<char*>(block.Data()), 8));
    block.Append(nullptr, 4);
    block.Append("q", 0);
    EXPECT_EQ(8, block.Size());
    // A negative size acts as a way to empty the block: afterwards there is neither memory nor
    // size, not a block with a negative length.
    block.Alloc(-1);
    EXPECT_EQ(nullptr, block.Data());
    EXPECT_EQ(0, block.Size());
  }
  SetBlockAllocator(&HookAllocate, &HookRelease);
  // The list is global and may hold entries from other use of the hook; clearing it makes the
  // count of exactly one release below belong to the Free of the empty block.
  g_released.clear();
  {
    MemBlock empty;
    empty.Free();  // the release hook sees even an empty block
    ASSERT_EQ(1u, g_released.size());
    EXPECT_EQ(nullptr, g_released[0].first);
    EXPECT_EQ(0, g_released[0].second);
    g_refuse = true;
    // The block has to come out of a refused allocation consistent: null data together with size
    // 0. A size of 3 over a null pointer would let the next reader run off into nothing.
    empty.Append("abc", 3);  // a refused allocation leaves the block empty
    EXPECT_EQ(nullptr, empty.Data());
    EXPECT_EQ(0, empty.Size());
    g_refuse = false;
  }
  // The hooks are taken out after the scope has closed, so whatever the block does on destruction
  // still meets the same pair that served it.
  SetBlockAllocator(nullptr, nullptr);
  RequestHead head;
  head.index = 0x5A;
  RequestHead again;
  // The storage is filled with 0xFF first so that the constructor's work becomes visible: a field
  // it sets reads 0 afterwards, a field it leaves alone still reads 0xFF. Without the fill a zero
  // could be mere luck.
  memset(static_cast<void*>(&again), 0xFF, sizeof again);
  new (&again) RequestHead;
  EXPECT_EQ(0xFF, again.index);  // the byte at 2 is left as it was
  EXPECT_EQ(0, again.type);
  EXPECT_EQ(0u, again.key);
  EXPECT_EQ(0, again.payload[7]);
}

// ---- the initial market data

// An answer of the markets: the 16 head bytes, the count and the flag.
std::string InitAnswer(const std::vector<std::string>& markets, int16_t count = -1) {
  // Twenty bytes stand ahead of the first market: 16 of head, two for the count at offset 16 and
  // two for the flag. The encoded markets follow without a gap, so their own offsets start again
  // at byte 20 of the answer.
  std::string out(20, '\0');
  out[0] = 0x01;
  out[1] = 0x01;
  // The count normally follows from the list. A count given by the caller wins even if it is
  // false, which is how the refusal tests claim 31 markets, or none, over a single real block.
  const int16_t n = count >= 0 ? count : int16_t(markets.size());
  memcpy(&out[16], &n, 2);
  for (const std::string& m : markets) out += m;
  return out;
}

// What the frame's menu update makes of the item: 1 enabled, 0 disabled,
// -1 left as it was.
int MenuItemEnabled(CQVChildFrame* frame, UINT id) {
  // Enable is the one call that tells a menu item's fate, so the probe catches it and needs no
  // real menu. The value -1 stays when the handler does not call Enable, which lets a test tell
  // "not handled" from "disabled".
  struct Probe : CCmdUI {
    int on = -1;
    void Enable(BOOL value) override { on = value ? 1 : 0; }
  } probe;
  probe.m_nID = id;
  frame->OnUpdateMenuCommand(&probe);
  return probe.on;
}

// Applies an answer of the markets without touching the program's files;
// the status it ended with.
int32_t ApplyQuietly(const std::string& answer) {
  // The trend file and market file steps are replaced by empty functions; the other services keep
  // what a fresh InitDataServices gives. The default set is installed again before returning, so a
  // call leaves no replacement behind for the rest of the test.
  InitDataServices services;
  services.prepareTrendFile = [](CQVBourseInfo*) {};
  services.saveMarket = [](CQVBourseInfo*) {};
  SetInitDataServices(services);
  int32_t status = 0;
  ApplyInitData(reinterpret_cast<const uint8_t*>(answer.data()), int32_t(answer.size()), 1, 0, &status, nullptr);
  SetInitDataServices(InitDataServices());
  return status;
}

// Builds a market whose codes can be foretold. The letter is 'A' plus the top four bits of the
// type and the number runs on through the kinds: type 0x6200 with kinds of 2 and 1 instruments
// gives G00001, G00002 and G00003, while 0x1100 starts at B00001. Tests look instruments up by
// these codes.
MarketSpec Market(const char* name, uint16_t type, std::vector<std::pair<uint16_t, int>> kinds, int date = 20260101) {
  MarketSpec spec{name, type, date, {}, {}};
  int number = 0;
  for (auto& kind : kinds) {
    char kindName[16];
    // The kind's name is "K" and its type in upper-case hex, so 0x6101 becomes K6101. The keyboard
    // order test reads these names back from the settings file.
    snprintf(kindName, sizeof kindName, "K%X", kind.first);
    spec.kinds.push_back(KindSpec{kindName, kind.first, kind.second, 100, 2, {{540, 690}}});
    for (int i = 0; i < kind.second; ++i) {
      // The number is raised before it is printed and is not reset per kind, so codes start at
      // 00001 and do not repeat within a market even when two kinds have the same type.
      char code[16];
      snprintf(code, sizeof code, "%c%05d", 'A' + (type >> 12), ++number);
      spec.instruments.push_back(InstrumentSpec{MakeKey(kind.first, code), "名称", 1000 + number, 0});
    }
  }
  return spec;
}

// Applies answers with services that count instead of working on files, and a keyboard sink that
// keeps the lists it is sent. The counters therefore show which later steps an answer reached and
// how often, beside the status and the market tables.
class InitialDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitDataServices services;
    services.numberKinds = [this](short type) {
      numbered_.push_back(type);
      // The call is recorded and then passed to the default service, because the tests also read
      // the kindCommandIds that the real numbering fills in. A pure counter would leave those ids
      // without their values.
      DefaultInitDataServices().numberKinds(type);
    };
    services.buildDerivedKinds = [this] { ++derived_; };
    services.prepareTrendFile = [this](CQVBourseInfo*) { ++trendFiles_; };
    services.saveMarket = [](CQVBourseInfo*) {};
    services.marketsApplied = [this] { ++applied_; };
    SetInitDataServices(services);
    // A new list is opened for each call before it is filled, so the size of lists_ counts the
    // calls, an empty list included, and each element holds the code types in the order they were
    // sent.
    SetKeyboardListSink([this](const std::vector<QVStockPosition*>& list) {
      lists_.emplace_back();
      for (QVStockPosition* range : list) lists_.back().push_back(uint16_t(range->codeType));
    });
  }
  // The installed functions hold this fixture's address. They are removed here, before the object
  // is destroyed, or the next applied answer would write through a dead pointer.
  void TearDown() override {
    SetInitDataServices(InitDataServices());
    SetKeyboardListSink(nullptr);
  }
  int Apply(const std::string& answer) {
    // The odd start value is no status of the protocol: if ApplyInitData returned without writing
    // the status, this number would come back and fail the comparison.
    int32_t status = 12345;
    ApplyInitData(reinterpret_cast<const uint8_t*>(answer.data()), int32_t(answer.size()), 1, 0, &status, nullptr);
    return status;
  }
  std::string RunLog() { return ReadFileBytes(folder_.Native("Setting/runlog.dat")); }

  TempProgramFolder folder_;
  std::vector<short> numbered_;
  int derived_ = 0, trendFiles_ = 0, applied_ = 0;
  std::vector<std::vector<uint16_t>> lists_;
};

// Markets 0x6100 and 0x6200 share the top digit 6 and stand next to each other, so they form one
// run and numbering is called once, with the run's first type. Market 0x1100 starts a second run.
// That gives two numbering calls for three markets.
TEST_F(InitialDataTest, AppliesMarketsAndNumbersEachRunOfAMarketClassOnce) {
  const std::string answer = InitAnswer({EncodeMarket(Market("上海黄金", 0x6100, {{0x6101, 2}, {0x6102, 1}})),
                                         EncodeMarket(Market("黄金二", 0x6200, {{0x6201, 1}})),
                                         EncodeMarket(Market("上海证券", 0x1100, {{0x1101, 2}, {0x1102, 1}}))});
  EXPECT_EQ(InitStatusDone, Apply(answer));
  EXPECT_EQ((std::vector<short>{0x6100, 0x1100}), numbered_);
  ASSERT_NE(nullptr, FindBourseExactly(0x6200));
  // the second gold market also has its kind ids
  EXPECT_NE(0u, FindBourseExactly(0x6200)->kindCommandIds[0]);
  // Both gold markets are numbered by the one call, so the point is that their ids differ: a
  // second market that began again at the first one's ids would make its menu items open the wrong
  // kinds.
  EXPECT_NE(FindBourseExactly(0x6100)->kindCommandIds[0], FindBourseExactly(0x6200)->kindCommandIds[0]);
  EXPECT_EQ(3, FindBourseExactly(0x6100)->GetStockCount());
  // The steps differ in how often they run: the trend file is prepared per market, three times
  // here, while the derived kinds and the closing notice come once for the whole answer.
  EXPECT_EQ(1, derived_);
  EXPECT_EQ(3, trendFiles_);
  EXPECT_EQ(1, applied_);
  EXPECT_EQ(1u, lists_.size());  // the keyboard order follows
}

// A market refused for its content is not the same as a malformed answer. The status is still done
// and the markets on both sides of it are applied, giving two trend files, yet one refusal is
// enough to hold back the derived kinds.
TEST_F(InitialDataTest, ARefusedMarketIsSkippedAndTheDerivedKindsWait) {
  const std::string answer = InitAnswer({EncodeMarket(Market("一", 0x6100, {{0x6101, 1}})),
                                         EncodeMarket(Market("二", 0x1100, {{0x1101, 1}}, 0)),  // no date: refused
                                         EncodeMarket(Market("三", 0x4000, {{0x4001, 2}}))});
  EXPECT_EQ(InitStatusDone, Apply(answer));
  EXPECT_NE(nullptr, FindBourseExactly(0x6100));
  EXPECT_NE(nullptr, FindBourseExactly(0x4000));
  EXPECT_EQ(0, derived_);
  EXPECT_EQ(2, trendFiles_);
}

// Each bad answer differs from a good one in one number. Refusal must come before the first
// change: the good block at the front of some cases would otherwise be applied before the fault
// behind it is met.
TEST_F(InitialDataTest, MalformedAnswersAreRefusedWholeAndChangeNothing) {
  const std::string good = EncodeMarket(Market("一", 0x6100, {{0x6101, 2}}));
  std::string negativeKinds = good;
  const int16_t minus = -3;
  // In an encoded market the kind count is a 16-bit value at byte 22. The contract count changed
  // below lies at byte 32 + 80 = 112. Both are signed, so -3 is possible in the data and has to be
  // caught before it becomes a size.
  memcpy(&negativeKinds[22], &minus, 2);
  std::string negativeContracts = good;
  memcpy(&negativeContracts[32 + 80], &minus, 2);
  std::string oversized = good;
  // Only two contracts are encoded, so a count of 400 sends a reader far past the end of the
  // answer unless the count is checked against the bytes that remain.
  const int16_t many = 400;
  memcpy(&oversized[32 + 80], &many, 2);
  struct Case {
    const char* what;
    std::string answer;
  } cases[] = {
      {"31 markets", InitAnswer({good}, 31)},
      {"no market", InitAnswer({good}, 0)},
      {"negative kind count", InitAnswer({negativeKinds})},
      {"negative contract count", InitAnswer({negativeContracts})},
      {"contracts past the end", InitAnswer({oversized})},
      {"second block missing", InitAnswer({good}, 2)},
  };
  // After each case the market must still be unknown, which also makes the cases independent: a
  // case that applied 0x6100 would show up in its own iteration.
  for (const Case& c : cases) {
    EXPECT_EQ(InitStatusRefused, Apply(c.answer)) << c.what;
    EXPECT_EQ(nullptr, FindBourseExactly(0x6100)) << c.what;
  }
  EXPECT_NE(std::string::npos, RunLog().find("非法初始化包"));
  // These are checked after all the cases have run, so none of them reached the numbering or sent
  // a keyboard list.
  EXPECT_TRUE(numbered_.empty());
  EXPECT_TRUE(lists_.empty());
  // too short to be an answer at all: ignored
  int32_t status = 7;
  // Twenty bytes are no more than head, count and flag. Such a piece is dropped without an answer,
  // and the status keeps the 7 it held, which differs from being refused.
  ApplyInitData(reinterpret_cast<const uint8_t*>(good.data()), 20, 1, 0, &status, nullptr);
  EXPECT_EQ(7, status);
}

TEST_F(InitialDataTest, AMarketFileTheDiskCannotTakeKeepsItsPreviousFileAndTheAnswerStands) {
  // The market's file meets the process's file size limit, as a full disk:
  // its write fails part way (the limit lets the shorter run log line
  // through). The market is applied all the same and the file of the
  // previous run stays as it was (the leak checker sees the file's
  // exception freed).
  InitDataServices services;
  // saveMarket is left at its default here, unlike in the fixture, so the real file writing runs.
  // The services are installed anew as a whole, so derived kinds and numbering are at their
  // defaults as well.
  services.prepareTrendFile = [](CQVBourseInfo*) {};
  services.marketsApplied = [this] { ++applied_; };
  SetInitDataServices(services);                                 // the markets are saved the program's way
  const std::string file = folder_.Native("InitDat/24832.int");  // type 0x6100
  // The old file is written before the limit is set, since its 5000 bytes would themselves pass
  // the 4096 allowed later.
  const std::string previous(5000, 'p');
  WriteFileBytes(file, previous);
  const std::string answer = InitAnswer({EncodeMarket(Market("上海黄金", 0x6100, {{0x6101, 2}}))});
  rlimit before{};
  ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &before));
  rlimit small = before;
  // Only the soft limit is lowered, so it can be raised again without privileges. The market's
  // file needs 6280 + 2 * 56 = 6392 bytes and is cut off at 4096.
  small.rlim_cur = 4096;
  // Passing the size limit raises SIGXFSZ, whose default action ends the process. With the signal
  // ignored the write returns an error instead, which is the case to be tested.
  void (*signalBefore)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
  const int status = Apply(answer);
  // Limit and signal handler go back before the first check, so that a failing expectation and
  // everything the test runner writes are not caught by the small limit.
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, signalBefore);
  EXPECT_EQ(InitStatusDone, status);
  ASSERT_NE(nullptr, FindBourseExactly(0x6100));
  EXPECT_EQ(2, FindBourseExactly(0x6100)->GetStockCount());
  EXPECT_EQ(1, applied_);
  EXPECT_EQ(1u, lists_.size());
  // The old content is whole and no .tmp file is left beside it. An interrupted write may
  // therefore not touch the real file, and has to clear away its own partial one.
  EXPECT_EQ(previous, ReadFileBytes(file));
  EXPECT_EQ(-1, FileSize(file + ".tmp"));
  EXPECT_NE(std::string::npos, RunLog().find("24832.int 写入失败")) << RunLog();
  // with room again the market's file is written whole
  EXPECT_EQ(InitStatusDone, Apply(answer));
  // The same answer is applied again over the market already there. The exact size proves the new
  // file is complete: the 5000 bytes of the old one would not match 6392.
  EXPECT_EQ(6280 + 2 * 56, FileSize(file));
  EXPECT_EQ(-1, FileSize(file + ".tmp"));
}

// The file names 6102 and 1101. No applied market has a kind 1101, so it gives no range. The first
// 6102 takes the file's place; then come the kinds the file did not place, 6103 and the second
// 6102, with the market's kind 0, 6101, last.
TEST_F(InitialDataTest, TheKeyboardOrderKeepsTheFilesPlacesAndAppendsNewKinds) {
  WriteFileBytes(folder_.Native("Setting/windowstyle.ini"), "[页面风格]\r\n当前风格=经典\r\n[经典]\r\n风格ID=1\r\n");
  // The style must be current before the answer is applied, because the keyboard order is read
  // from and written to the section that carries the style's name.
  GetPublicData()->LoadCurrentPageStyle();
  ASSERT_EQ(CString("经典"), GetPublicData()->GetPageStyle().name);
  WriteFileBytes(folder_.Native("Setting/KeyboardOrder.ini"), "[经典]\r\n6102=延期\r\n1101=\r\n");
  // kinds 1 and 2 are visited before kind 0; 6102 keeps the file's first place
  const std::string answer =
      InitAnswer({EncodeMarket(Market("上海黄金", 0x6100, {{0x6101, 1}, {0x6102, 1}, {0x6103, 1}, {0x6102, 1}}))});
  EXPECT_EQ(InitStatusDone, Apply(answer));
  ASSERT_EQ(1u, lists_.size());
  EXPECT_EQ((std::vector<uint16_t>{0x6102, 0x6103, 0x6102, 0x6101}), lists_[0]);
  CString value;
  const CString file = folder_.Windows("Setting/KeyboardOrder.ini");
  // Kinds that were new to the file are written into it with their names, so the next run finds a
  // place for them.
  ASSERT_TRUE(ReadIniString("经典", "6103", value, file));
  EXPECT_EQ(CString("K6103"), value);
  ASSERT_TRUE(ReadIniString("经典", "6101", value, file));
  EXPECT_EQ(CString("K6101"), value);
  // the second kind of type 6102 joined the unordered ranges and wrote its name
  ASSERT_TRUE(ReadIniString("经典", "6102", value, file));
  EXPECT_EQ(CString("K6102"), value);
  // without the formula library nothing is sent
  SetKeyboardListSink(nullptr);
  // With no sink and no bound library there is no receiver for the list. Both ways of sending it
  // answer 0 rather than fail.
  EXPECT_EQ(0, UpdateKeyboardOrder());
  EXPECT_EQ(0, CallOpenExpress(KeyboardListCode, nullptr));
}

// ---- the frames

class ChildFrameTest : public ::testing::Test {
 protected:
  // Flags, global objects and the open-page registry outlive a test, so they are cleared before
  // the main frame is built. With the first-frame flags still set from an earlier test, the
  // start-up work would not run and the counters would stay at 0.
  void SetUp() override {
    ResetFirstFrameFlags();
    ReleaseGlobalObjects();
    ClearOpenPages();
    FrameHooks hooks;
    hooks.startup = [this](HWND) { ++startups_; };
    // The answer tells the frame whether the library was opened. It is true when a main window
    // handle is passed, so the tests see the success path without a library.
    hooks.openFormulary = [this](HWND main) {
      ++formularyOpens_;
      return main != nullptr;
    };
    hooks.reloadPages = [this] { ++reloads_; };
    hooks.progressOpen = [] { return false; };
    hooks.closeProgress = [this] { ++progressCloses_; };
    SetKeyboardListSink([this](const std::vector<QVStockPosition*>&) { ++keyboardLists_; });
    // Message boxes are not shown: their texts go to boxes_ and the answer comes from answer_. The
    // function reads answer_ at the time of the question, so a test can change it between two
    // commands.
    frame_ = shelltest::StartMainFrame(app_, hooks, boxes_, [this] { return answer_; });
    ASSERT_NE(frame_, nullptr);
  }
  // The main frame goes first and the page services and sink are reset after it, so that what one
  // test installed does not reach the next.
  void TearDown() override {
    shelltest::StopMainFrame(app_, frame_);
    SetPageServices(PageServices());
    SetKeyboardListSink(nullptr);
  }
  // The frame is created with new and not deleted by the tests: an MFC frame deletes itself when
  // its window is destroyed. The returned pointer is therefore good only while the window lives,
  // and tests that close a frame keep its window handle for the later checks.
  CChildFrame* AddFrame(const char* name, const char* shortcut = "", const char* description = "") {
    auto* frame = new CChildFrame;
    FramePage record;
    record.name = name;
    record.shortcut = shortcut;
    record.description = description;
    EXPECT_TRUE(frame->CreatePageFrame(frame_, record));
    return frame;
  }
  LRESULT Query(CQVChildFrame* frame, int offset, LPARAM lParam = 0) {
    // The request is coded as the message's own number plus an offset. The sum is formed in 64
    // bits so that a negative offset works: minus the message number gives a wParam of exactly 0.
    const UINT message = RegisteredMessage(MessageId::GetQelMain);
    return frame->SendMessage(message, WPARAM(int64_t(message) + offset), lParam);
  }

  TempProgramFolder folder_;
  CQVControlApp app_;
  CMainFrame* frame_ = nullptr;
  int startups_ = 0, formularyOpens_ = 0, reloads_ = 0, progressCloses_ = 0, keyboardLists_ = 0;
  std::vector<std::string> boxes_;
  // By default questions are declined. Tests that need consent set IDYES before they send the
  // command.
  int answer_ = IDNO;
};

// Two frames are added, yet start-up, library opening, reload and keyboard list each happen once,
// for the first. The queries then go to the second frame, to show that the message is answered by
// any page frame and not tied to the one that started.
TEST_F(ChildFrameTest, TheFirstFrameStartsOnceAndAnswersTheQueryMessage) {
  CChildFrame* first = AddFrame("一");
  CChildFrame* second = AddFrame("二");
  EXPECT_EQ(1, startups_);
  EXPECT_EQ(1, formularyOpens_);
  EXPECT_EQ(1, reloads_);
  EXPECT_EQ(1, keyboardLists_);
  EXPECT_TRUE(FirstFrameStarted());
  EXPECT_TRUE(StartRequestSent());
  // The answer is the address of the CQVBaseMainFrame part. It is cast to that base before it
  // becomes a number, because in a class with several bases the part's address need not equal the
  // frame's.
  const LRESULT self = reinterpret_cast<LRESULT>(static_cast<CQVBaseMainFrame*>(second));
  struct Case {
    int offset;
    LPARAM lParam;
    LRESULT result;
    int keyboardLists;
  } cases[] = {
      {-int(RegisteredMessage(MessageId::GetQelMain)), 0, self, 0},  // wParam 0
      {-1, 0, self, 0},
      {QelMain::Nothing, 0, self, 0},
      {QelMain::CloseProgress, 0, 0, 0},             // no progress dialog: nothing
      {QelMain::StartupPrompt, LPARAM(0x10), 0, 0},  // an address in a message is not followed
      {QelMain::Message, LPARAM(0x10), self, 0},
      {QelMain::Reconnect, LPARAM(0x10), self, 0},
      {QelMain::TrendFile, 0, 0, 0},
      {QelMain::KeyboardOrder, 0, self, 1},
      {QelMain::FullRefresh, 0, self, 1},
      {QelMain::RefreshData, 0, self, 0},
      {QelMain::Start, 0, 1, 1},
      {110, 0, self, 0},
  };
  // The count is taken anew for each request, so the table gives what one request adds. Only the
  // keyboard order, the full refresh and the start request send a list.
  for (const Case& c : cases) {
    const int before = keyboardLists_;
    EXPECT_EQ(c.result, Query(second, c.offset, c.lParam)) << c.offset;
    EXPECT_EQ(c.keyboardLists, keyboardLists_ - before) << c.offset;
  }
  EXPECT_EQ(0, progressCloses_);
  EXPECT_EQ(1, startups_);
  // One opening came from the first frame and one from the start request in the table. The
  // start-up hook stays at 1, so asking again to start binds the library but does not repeat the
  // start-up.
  EXPECT_EQ(2, formularyOpens_);  // only the start request binds the library
  EXPECT_EQ(1, second->RefreshCount());
  (void)first;
}

// The smallest view that a frame can create from its runtime class. OnDraw is pure virtual in
// CView and has to be given a body before the class can be instantiated.
class PlainTestView : public CView {
  DECLARE_DYNCREATE(PlainTestView)
 public:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(PlainTestView, CView)
class ChartTestView : public PlainTestView {
  // Adds nothing but its own runtime class, so the panel question below is decided by the class
  // handed over in the context and not by any behaviour of the view.
  DECLARE_DYNCREATE(ChartTestView)
};
IMPLEMENT_DYNCREATE(ChartTestView, PlainTestView)

TEST_F(ChildFrameTest, AFrameGivenNoViewClassCarriesTheRightPanelAndOneMadeWithAViewWhenThePagesSaySo) {
  // AddFrame gives no create context and so no view class. This is the case in which the frame
  // carries the right panel without asking the page views.
  CChildFrame* plain = AddFrame("走势");
  auto* bar = dynamic_cast<CDlgToolBarRight*>(FindDockBar(plain, BarKindRight));
  ASSERT_NE(nullptr, bar);
  EXPECT_NE(nullptr, bar->m_pContent);  // the page views give none here: the bar's own window
  // The bar has its place only after a layout. Its window rectangle is in screen coordinates and
  // is turned into the frame's client coordinates before its right edge can be compared with the
  // client area's.
  plain->RecalcLayout();
  CRect client, panel;
  plain->GetClientRect(&client);
  bar->GetWindowRect(&panel);
  plain->ScreenToClient(&panel);
  EXPECT_EQ(client.right, panel.right);
  EXPECT_EQ(226, panel.Width());
  // the frame's right panel requests go to the bar: hide, show, toggle
  frame_->ShowWindow(SW_SHOW);
  // The return value is the state after the request, not whether something changed. The sequence
  // hide, hide, show, toggle, toggle gives 0, 0, 1, 0, 1.
  EXPECT_EQ(0, plain->ShowRightPanel(0));
  EXPECT_FALSE(bar->IsShown());
  EXPECT_EQ(0, plain->ShowRightPanel(0)) << "hidden already";
  EXPECT_EQ(1, plain->ShowRightPanel(1));
  EXPECT_TRUE(bar->IsShown());
  EXPECT_EQ(0, plain->ShowRightPanel(2));
  EXPECT_EQ(1, plain->ShowRightPanel(2));
  EXPECT_EQ(1, plain->RightPanelState());
  // a frame made with a view class takes the panel only when the page views say so
  int asked = 0;
  PageViewServices views;
  // The answer depends on the class in the context, and the counter shows that the page views are
  // asked once per frame that has a view class. The frame made earlier without one does not add to
  // it.
  views.takesRightPanel = [&asked](CCreateContext* context) {
    ++asked;
    return context->m_pNewViewClass == RUNTIME_CLASS(ChartTestView);
  };
  InstallPageViews(views);
  for (CRuntimeClass* viewClass : {RUNTIME_CLASS(PlainTestView), RUNTIME_CLASS(ChartTestView)}) {
    CCreateContext context;
    context.m_pNewViewClass = viewClass;
    auto* frame = new CChildFrame;
    ASSERT_TRUE(frame->LoadFrame(129, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, frame_, &context));
    EXPECT_EQ(viewClass == RUNTIME_CLASS(ChartTestView), FindDockBar(frame, BarKindRight) != nullptr);
    // Destroying the window also deletes the frame object, so the pointer ends with the iteration
    // and is not used again.
    frame->DestroyWindow();
  }
  EXPECT_EQ(2, asked);
  // The installed function refers to a local counter, so the default set is put back before that
  // counter goes out of scope.
  InstallPageViews(PageViewServices());
}

}  // namespace

// Page views named as the views folder names its classes (the shell's tests
// do not link that folder).
namespace viewtable {
class CViewQuote : public PlainTestView {
  DECLARE_DYNCREATE(CViewQuote)
};
IMPLEMENT_DYNCREATE(CViewQuote, PlainTestView)
class CViewReport : public PlainTestView {
  DECLARE_DYNCREATE(CViewReport)
};
IMPLEMENT_DYNCREATE(CViewReport, PlainTestView)
class CViewReportAnalysis : public CViewReport {
  // Derived from the report view and without a name of its own in the expected rows: it is there
  // to show that a class takes the row of its base.
  DECLARE_DYNCREATE(CViewReportAnalysis)
};
IMPLEMENT_DYNCREATE(CViewReportAnalysis, CViewReport)
class CQVSplitViewBase : public PlainTestView {
  DECLARE_DYNCREATE(CQVSplitViewBase)
};
IMPLEMENT_DYNCREATE(CQVSplitViewBase, PlainTestView)
class CQVGraphicFinanceView : public PlainTestView {
  DECLARE_DYNCREATE(CQVGraphicFinanceView)
};
IMPLEMENT_DYNCREATE(CQVGraphicFinanceView, PlainTestView)
}  // namespace viewtable

namespace {

// The hideable splitter of a split page asks the active page frame for its
// split-manager record: mode 1 gives the first pane all but the record's
// bar, mode 2 nothing; a splitter without a record has none; once the frame
// has gone no record answers.
TEST_F(ChildFrameTest, ASplitPagesSplitterTakesItsFirstPaneFromTheFramesSplitRecord) {
  // The splitter does not know the page frame. It asks the installed split host, and the host
  // answers from the active page, so the page is activated and that is verified before a record is
  // looked up.
  InstallSplitHost();
  CChildFrame* page = AddFrame("分割");
  page->MDIActivate();
  ASSERT_EQ(page, GetActiveChildFrame(frame_));
  // The object is held here because it is still used as a search key after the page and the
  // splitter's window are gone.
  auto owned = std::make_unique<ST_SplitterWnd>(7, TRUE);  // outlives its window
  ST_SplitterWnd* split = owned.get();
  ASSERT_TRUE(split->CreateStatic(page, 1, 2));
  for (int col = 0; col < 2; ++col)
    ASSERT_TRUE(split->CreateView(0, col, RUNTIME_CLASS(PlainTestView), CSize(0, 0), nullptr));
  // The bar style and the size are set before the client area is measured, so the expected width
  // below comes from the splitter as it really is.
  split->SetBarStyle(5);
  split->MoveWindow(0, 0, 600, 300);
  CRect client;
  split->GetClientRect(&client);
  ST_SplitterWnd other(8, TRUE);
  // The record is handed to the frame's array and not deleted here; it goes with the frame. The
  // splitter pointer inside it is the key by which the mode is found.
  auto* record = new CQVChildFrame::SPLIT_MANAGER;
  record->splitter = split;
  record->barWidth = 7;
  page->m_arSplitManager.Add(record);
  EXPECT_EQ(7, GetSplitHost().SplitBarWidth());
  int mode = -1;
  // The second splitter exists as an object but has no record, so the search must compare the
  // pointers and not answer with the one record there is.
  EXPECT_FALSE(GetSplitHost().FindSplitMode(&other, mode)) << "a splitter without a record";
  struct Case {
    // In mode 1 the first pane gets the client width less the record's bar and one more pixel: at
    // a client width of 600 that is 600 - 7 - 1 = 592. In mode 2 it gets 0.
    int mode, first;
  } cases[] = {{1, int(client.Width()) - 7 - 1}, {2, 0}};
  for (const Case& c : cases) {
    record->mode = c.mode;
    ASSERT_TRUE(GetSplitHost().FindSplitMode(split, mode));
    EXPECT_EQ(c.mode, mode);
    // The ratio is set to one half before each layout. If the mode were ignored, the first pane
    // would come out near the middle, which neither expected width matches.
    split->SetSplitRatio(0.5f);
    split->RelayoutPanes(FALSE);
    int cur = 0, min = 0;
    split->GetColumnInfo(0, cur, min);
    EXPECT_EQ(c.first, cur) << c.mode;
  }
  page->DestroyWindow();
  EXPECT_FALSE(GetSplitHost().FindSplitMode(split, mode)) << "the records went with the frame";
  EXPECT_EQ(0, GetSplitHost().SplitBarWidth());
  // The host is a global pointer. It is taken out again so that splitters of later tests do not
  // ask it.
  SetSplitHost(nullptr);
}

TEST_F(ChildFrameTest, TheViewClassTableGivesPageIdsMenusAndWhoMakesTheView) {
  using namespace viewtable;
  PageServices pages;
  // The id 26201 leads to a name, the name to a record with the shortcut 61. Other ids get an
  // empty name, for which no record is found, so their frames are expected with an empty shortcut.
  pages.systemPageName = [](int id) { return id == 26201 ? CString("市场报价") : CString(); };
  pages.findRecord = [](const CString& name, FramePage& record) {
    if (name != "市场报价") return false;
    record.name = name;
    record.shortcut = "61";
    return true;
  };
  SetPageServices(pages);
  // Each row names a view class and what the frame should take from the table: page id, main menu,
  // toolbar, whether the frame itself makes the view and whether it gets the right panel. The
  // value -1 stands for no page id or no toolbar.
  const struct {
    CRuntimeClass* viewClass;
    int pageId, mainMenu, toolBar;
    bool madeByFrame, rightPanel;
  } cases[] = {
      {RUNTIME_CLASS(CViewQuote), -1, 26018, 26031, true, true},
      // derived from the report view: the report row, the first that matches
      {RUNTIME_CLASS(CViewReportAnalysis), 26201, 26019, 26019, false, false},
      {RUNTIME_CLASS(CViewReport), 26201, 26019, 26019, false, false},
      {RUNTIME_CLASS(CQVGraphicFinanceView), 30649, 26022, 26024, false, false},
      {RUNTIME_CLASS(CQVSplitViewBase), 26043, 26043, 26043, false, false},
      // no row: made by the frame, without the panel unless the page views ask
      {RUNTIME_CLASS(PlainTestView), -1, 0, -1, true, false},
  };
  for (const auto& c : cases) {
    CCreateContext context;
    context.m_pNewViewClass = c.viewClass;
    auto* frame = new CChildFrame;
    // The class goes in through the create context as the document template would pass it. On
    // failure the class name is printed, since the rows share this one line.
    ASSERT_TRUE(frame->LoadFrame(129, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, frame_, &context))
        << c.viewClass->m_lpszClassName;
    EXPECT_EQ(c.pageId, frame->PageId()) << c.viewClass->m_lpszClassName;
    EXPECT_EQ(c.mainMenu, frame->MainMenuId()) << c.viewClass->m_lpszClassName;
    EXPECT_EQ(c.toolBar, frame->ToolBarId()) << c.viewClass->m_lpszClassName;
    EXPECT_EQ(c.madeByFrame, frame->MainView() != nullptr) << c.viewClass->m_lpszClassName;
    // A window with the first pane's id is required in each row, also where the frame reports no
    // main view. Only who made the view differs, not whether the pane exists.
    ASSERT_NE(nullptr, ::GetDlgItem(frame->GetSafeHwnd(), AFX_IDW_PANE_FIRST)) << c.viewClass->m_lpszClassName;
    EXPECT_EQ(c.rightPanel, FindDockBar(frame, BarKindRight) != nullptr) << c.viewClass->m_lpszClassName;
    // the page record of the id comes from the store
    EXPECT_EQ(c.pageId, frame->GetPageRecord().pageId);
    EXPECT_EQ(CString(c.pageId == 26201 ? "61" : ""), frame->GetPageRecord().shortcut);
    frame->DestroyWindow();
  }
  // CView is a base of the views in the table but has no row. The search goes from a class up to
  // its bases, so a base does not pick up the row of something derived from it.
  EXPECT_EQ(nullptr, FindViewClassRow(RUNTIME_CLASS(CView)));
}

// The main frame lies at (100, 50) and measures 800 by 600, the box 200 by 100. Mode 0 takes the
// corner (100, 50). Mode 1 centres: 100 + (800 - 200) / 2 = 400 and 50 + (600 - 100) / 2 = 300.
// Mode 2 uses the lower right corner, 100 + 800 and 50 + 600.
TEST_F(ChildFrameTest, WindowsArePlacedOverTheMainFrame) {
  frame_->MoveWindow(100, 50, 800, 600);
  CWnd box;
  ASSERT_TRUE(box.CreateEx(0, AfxRegisterWndClass(0), "box", WS_POPUP, CRect(0, 0, 200, 100), nullptr, 0));
  struct Case {
    int mode;
    // The order of the cases matters: mode 3 moves nothing, so its expected place is simply where
    // mode 2 left the box.
    CPoint at;
  } cases[] = {{0, {100, 50}}, {1, {400, 300}}, {2, {900, 650}}, {3, {900, 650}}};
  for (const Case& c : cases) {
    PlaceWindowByMainFrame(&box, c.mode);
    CRect r;
    box.GetWindowRect(&r);
    EXPECT_EQ(c.at, r.TopLeft()) << c.mode;  // mode 3 leaves it where it was
  }
  // A missing window is accepted and nothing is moved.
  PlaceWindowByMainFrame(nullptr, 0);
  box.DestroyWindow();
}

TEST_F(ChildFrameTest, TypedCallsTakeWhatTheMessageNoLongerCarries) {
  std::vector<std::string> seen;
  // The current hooks are copied and two members replaced, so the fixture's counters stay
  // installed beside the new functions.
  FrameHooks hooks = GetFrameHooks();
  hooks.startupPrompt = [&](const CString& text) { seen.push_back("prompt " + std::string(text)); };
  hooks.reconnect = [&](const CString& name, int port, uint32_t connection) {
    seen.push_back("reconnect " + std::string(name) + " " + std::to_string(port) + " " + std::to_string(connection));
  };
  SetFrameHooks(hooks);
  CChildFrame* frame = AddFrame("一");
  // An empty text shows no prompt, and a reconnect with connection number 0 is dropped. Of the
  // four calls two get through, which is why exactly two lines are expected.
  frame->ShowStartupPrompt("");
  frame->ShowStartupPrompt("hello");
  frame->ReconnectConnection("site", 80, 0);
  // The name is cut to 128 characters on its way to the hook: 200 go in, 128 arrive, with the port
  // and the connection number unchanged.
  frame->ReconnectConnection(CString('x', 200), 81, 7);
  ASSERT_EQ(2u, seen.size());
  EXPECT_EQ("prompt hello", seen[0]);
  EXPECT_EQ("reconnect " + std::string(128, 'x') + " 81 7", seen[1]);
  frame->ShowFrameMessage("注意");
  EXPECT_EQ(std::vector<std::string>{"注意"}, boxes_);
}

// Three closings follow: the single page refuses without a word, a page with a shortcut but no
// description closes unasked, and the first page, which has both, brings the save question once
// another page is there. The answer is no, and it closes all the same.
TEST_F(ChildFrameTest, TheLastPageCannotCloseAndTheSaveQuestionNeedsBothTexts) {
  CChildFrame* only = AddFrame("一", "71", "说明");
  // The handle is kept because the frame object is deleted on closing; afterwards IsWindow on the
  // handle is the way to ask without touching freed memory.
  HWND onlyWindow = only->GetSafeHwnd();
  ::SendMessage(onlyWindow, WM_CLOSE, 0, 0);
  EXPECT_TRUE(::IsWindow(onlyWindow));
  EXPECT_TRUE(boxes_.empty());
  CChildFrame* plain = AddFrame("二", "72", "");
  HWND plainWindow = plain->GetSafeHwnd();
  EXPECT_EQ(plain, FindOpenPage("二"));
  ::SendMessage(plainWindow, WM_CLOSE, 0, 0);
  EXPECT_FALSE(::IsWindow(plainWindow));
  EXPECT_TRUE(boxes_.empty());  // no description: no question
  EXPECT_EQ(nullptr, FindOpenPage("二"));
  AddFrame("三");
  ::SendMessage(onlyWindow, WM_CLOSE, 0, 0);
  EXPECT_FALSE(::IsWindow(onlyWindow));
  EXPECT_EQ(std::vector<std::string>{"是否保存该页面？"}, boxes_);
}

// A command or key may close the frame it runs in: the frame is deleted
// before it returns, and what ran it touches nothing of the frame after.
TEST_F(ChildFrameTest, ACommandOrKeyThatClosesItsFrameLeavesNothingOfItTouched) {
  // Outer is the command the test gives and Inner the one the view runs from within it. With two
  // ids the frame can be closed at either depth of the nesting.
  constexpr UINT Outer = 29180, Inner = 29181;
  enum Way { OpenPage, PageCommand, Key };
  // The view plays the page that closes its own frame while it handles a command or a key. When
  // SendMessage(WM_CLOSE) returns, the frame and this view are deleted, so no member may be read
  // on the way out.
  struct ClosingView : CView {
    void OnDraw(CDC*) override {}
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* info) override {
      if (code != CN_COMMAND || (id != Outer && id != Inner)) return CView::OnCmdMsg(id, code, extra, info);
      // The id is compared with closing first. With closing set to Outer the inner command is
      // therefore not run at all, and the result the test looks at keeps its initial -1.
      if (id == closing) {
        GetParentFrame()->SendMessage(WM_CLOSE);
      } else if (id == Outer) {
        // The pointer is copied to a local before the inner command, which may delete this view.
        // The result is then stored through the local, into a variable of the test that outlives
        // the view.
        int* result = innerResult;  // the view goes with the frame
        *result = frame->OpenPageByCommand(Inner, nullptr);
      }
      return TRUE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      // A closing of 0 means that the key closes the frame. Returning 0 at once avoids the default
      // handling, which would run on a deleted view.
      if (message == WM_KEYDOWN && closing == 0) {
        GetParentFrame()->SendMessage(WM_CLOSE);
        return 0;
      }
      return CView::WindowProc(message, wParam, lParam);
    }
    CQVChildFrame* frame = nullptr;
    UINT closing = 0;  // 0: a key closes the frame
    int* innerResult = nullptr;
  };
  struct Case {
    const char* what;
    Way way;
    UINT closing;
    // The value -1 means the inner command was not run. In the second case the inner
    // OpenPageByCommand answers 1 although its frame is gone, so its result may not depend on the
    // frame.
    int inner;  // what the inner command returned
  } cases[] = {
      {"the page's command closes its frame", OpenPage, Outer, -1},
      {"a page command it runs closes the frame", OpenPage, Inner, 1},
      {"a page command record closes its frame", PageCommand, Outer, -1},
      {"a key closes its frame", Key, 0, -1},
  };
  AddFrame("留下");  // the last page would not close
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CChildFrame* frame = AddFrame("关闭");
    auto* view = new ClosingView;  // deleted with its window
    // The view takes the id after the first pane's and is then made active by hand, since the
    // frame's commands go to the active view and these frames were made without one.
    ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), frame, AFX_IDW_PANE_FIRST + 1));
    int inner = -1;
    view->frame = frame;
    view->closing = c.closing;
    view->innerResult = &inner;
    frame->CMDIChildWnd::SetActiveView(view, FALSE);
    // Taken before the action runs, because afterwards neither the frame nor the view can be asked
    // for anything.
    const HWND window = frame->GetSafeHwnd();
    StockUserInfo contract;
    const PageCommandRecord record{Outer, 5};
    switch (c.way) {
      case OpenPage:
        // The outer command must return 1 in both nesting cases, also when the frame was closed
        // two calls deeper.
        EXPECT_EQ(1, frame->OpenPageByCommand(Outer, &contract));
        break;
      case PageCommand:
        frame->RunPageCommand(&record, 0);
        break;
      case Key:
        frame->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
        break;
    }
    EXPECT_FALSE(::IsWindow(window)) << "the frame closed";
    EXPECT_EQ(c.inner, inner);
    // Besides the window, the entry in the open-page registry has to be gone; it would otherwise
    // hold a pointer to the deleted frame.
    EXPECT_EQ(nullptr, FindOpenPage("关闭"));
  }
}

// The refresh passes over the page frames in turn, each one once, and ends
// after the last; a frame that closes while it holds the timer hands it to
// the next one, and a refresh that closes its own frame does too.
TEST_F(ChildFrameTest, TheRefreshTimerPassesOnceOverTheFramesInTurn) {
  // Three frames make the order observable: a first, a middle and a last one, with no assumption
  // about which of them begins.
  CChildFrame* frames[] = {AddFrame("一"), AddFrame("二"), AddFrame("三")};
  std::vector<CQVChildFrame*> order;
  CQVChildFrame* closeFirst = nullptr;
  bool closing = false;
  FrameHooks hooks = GetFrameHooks();
  // The hook notes the frame before it may close it. Only the first refresh of a pass closes its
  // frame, and later entries are compared as pointers without being followed.
  hooks.refreshData = [&](CQVChildFrame* frame) {
    order.push_back(frame);
    if (closing && order.size() == 1) {
      closeFirst = frame;
      ::SendMessage(frame->GetSafeHwnd(), WM_CLOSE, 0, 0);
    }
  };
  SetFrameHooks(hooks);
  // Runs the message loop until the wanted number of refreshes has come or ten seconds have
  // passed, checked before each message. The refreshes arrive by timer, so without dispatching
  // nothing would happen.
  auto pass = [&](size_t count) {
    const DWORD deadline = ::GetTickCount() + 10000;
    MSG msg;
    while (::GetTickCount() < deadline && order.size() < count) {
      if (::GetMessage(&msg, nullptr, 0, 0) <= 0) break;
      ::DispatchMessage(&msg);
    }
  };
  // Counts the holders by walking the MDI client's child windows rather than the test's own
  // pointers, some of which are dead after a closing. FromHandlePermanent skips windows that have
  // no lasting object.
  auto holders = [&] {
    int count = 0;
    HWND client = frame_->m_hWndMDIClient;
    for (HWND child = ::GetWindow(client, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
      if (auto* frame = dynamic_cast<CQVChildFrame*>(CWnd::FromHandlePermanent(child)))
        count += frame->HoldsRefreshTimer() ? 1 : 0;
    return count;
  };
  ASSERT_TRUE(StartFrameRefresh(frame_));
  // There is one timer in the whole client: exactly one frame holds it while a pass runs and none
  // once it has ended.
  EXPECT_EQ(1, holders());
  pass(3);
  ASSERT_EQ(3u, order.size());
  // Three entries could also be one frame three times, so each frame's own count is checked as
  // well.
  for (CChildFrame* frame : frames) EXPECT_EQ(1, std::count(order.begin(), order.end(), frame));
  EXPECT_EQ(0, holders()) << "the pass ended after the last frame";

  // the holder closes before its refresh: the pass goes on with the others
  order.clear();
  ASSERT_TRUE(StartFrameRefresh(frame_));
  CQVChildFrame* holder = nullptr;
  for (CChildFrame* frame : frames)
    if (frame->HoldsRefreshTimer()) holder = frame;
  ASSERT_NE(nullptr, holder);
  ::SendMessage(holder->GetSafeHwnd(), WM_CLOSE, 0, 0);
  // One of the three frames was closed before its turn, so two refreshes complete the pass. If the
  // timer died with its holder, the loop would end with fewer.
  pass(2);
  ASSERT_EQ(2u, order.size());
  EXPECT_EQ(order.end(), std::find(order.begin(), order.end(), holder));
  EXPECT_NE(order[0], order[1]);
  EXPECT_EQ(0, holders());

  // a refresh that closes its own frame: the pass goes on too
  AddFrame("四");
  order.clear();
  // Two frames were left and one was added, so the pass again has three. The first refresh closes
  // its own frame and still counts, leaving the other two to follow.
  closing = true;
  ASSERT_TRUE(StartFrameRefresh(frame_));
  pass(3);
  ASSERT_EQ(3u, order.size());
  EXPECT_NE(order[1], order[2]);
  // The search starts at the second entry, since the first is the closed frame itself. Finding it
  // later would mean that the timer went back to a deleted frame.
  EXPECT_EQ(order.end(), std::find(order.begin() + 1, order.end(), closeFirst));
  EXPECT_EQ(0, holders());

  // while the page data is not loaded nothing refreshes
  SetPageLoading(false);
  CQVChildFrame* any = order[1];
  const int before = any->RefreshCount();
  any->RefreshData();
  EXPECT_EQ(before, any->RefreshCount());
  SetPageLoading(true);
  // With no main frame there is no client to walk, and the start reports false.
  EXPECT_FALSE(StartFrameRefresh(nullptr));
}

// The split page frame leaves creation, sizing, painting and the right
// button to what it holds; its timer and destruction are the page frame's.
TEST_F(ChildFrameTest, TheSplitFrameLeavesItsWorkToItsPagesButKeepsTheFramesTimerAndClosing) {
  // The split frame is created without the page frame's creation work, so the start-up counters
  // stay at 0 although it is the first frame. It is filed in the open-page registry all the same.
  auto* split = new CChildFrameSplit;
  FramePage record;
  record.name = "分割";
  ASSERT_TRUE(split->CreatePageFrame(frame_, record));
  EXPECT_EQ(0, startups_) << "no creation work: the first-frame start-up did not run";
  EXPECT_FALSE(StartRequestSent());
  EXPECT_EQ(split, FindOpenPage("分割"));

  // A pane where the frame's layout would stretch it over the client area.
  CChildFrame* plain = AddFrame("普通");
  // The same pane and the same size message go to both kinds of frame, so the plain frame serves
  // as the control: it shows that the message would stretch the pane if the frame did its usual
  // layout.
  for (CFrameWnd* host : {static_cast<CFrameWnd*>(split), static_cast<CFrameWnd*>(plain)}) {
    CWnd pane;
    ASSERT_TRUE(pane.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 40), host,
                              AFX_IDW_PANE_FIRST));
    host->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(600, 400));
    CRect r;
    pane.GetWindowRect(&r);
    if (host == split) EXPECT_EQ(CSize(50, 40), r.Size()) << "the split frame's layout is its pages' business";
    else EXPECT_NE(CSize(50, 40), r.Size()) << "a page frame stretches its pane";
    // The pane is a local object whose window belongs to the frame. It is destroyed in each round
    // so that the next frame gets a new one and no window outlives its object.
    pane.DestroyWindow();
  }
  // These messages are answered and end here, without the page frame's context menu or
  // right-button handling. The erase message answers TRUE, which tells Windows that the background
  // needs no further erasing.
  EXPECT_EQ(0, split->SendMessage(WM_CONTEXTMENU, WPARAM(split->m_hWnd), MAKELPARAM(10, 10)));
  EXPECT_EQ(0, split->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10)));
  EXPECT_EQ(TRUE, split->SendMessage(WM_ERASEBKGND, 0, 0));
  split->InvalidateRect(nullptr);
  split->SendMessage(WM_PAINT);
  // If painting did not validate the area, Windows would send WM_PAINT again without end. An empty
  // update region proves it was validated.
  EXPECT_FALSE(split->GetUpdateRect(nullptr)) << "painting validates";

  // the minimised views' records are the frame's
  CWnd* someView = plain;
  // The records are passed in with new and are the frame's from then on. A second record for the
  // same window replaces the first, so the count stays at 1, and a null record removes the entry.
  split->SetMinViewInfo(someView, new CMinViewInfo{CRect(1, 2, 3, 4), SW_SHOWMAXIMIZED});
  split->SetMinViewInfo(someView, new CMinViewInfo{CRect(5, 6, 7, 8), SW_SHOWNORMAL});  // replaced
  ASSERT_NE(nullptr, split->FindMinViewInfo(someView));
  EXPECT_EQ(CRect(5, 6, 7, 8), split->FindMinViewInfo(someView)->normal);
  EXPECT_EQ(1, split->MinViewCount());
  split->SetMinViewInfo(frame_, new CMinViewInfo);
  split->SetMinViewInfo(frame_, nullptr);
  EXPECT_EQ(nullptr, split->FindMinViewInfo(frame_));
  EXPECT_EQ(1, split->MinViewCount());

  // the page frame's refresh timer runs through it
  split->StartRefreshTimer();
  // The loop ends at the first refresh or after ten seconds. The test asks for at least one
  // refresh, since the exact number depends on how messages arrive.
  const DWORD deadline = ::GetTickCount() + 10000;
  MSG msg;
  while (::GetTickCount() < deadline && split->RefreshCount() < 1) {
    if (::GetMessage(&msg, nullptr, 0, 0) <= 0) break;
    ::DispatchMessage(&msg);
  }
  EXPECT_GE(split->RefreshCount(), 1);
  // closing is the page frame's: the open page goes from the registry
  HWND window = split->GetSafeHwnd();
  ::SendMessage(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_EQ(nullptr, FindOpenPage("分割"));
}

// The room of a floating window: the main window less its sizing frame,
// the first docked bar on its side (top when it names none), the second on
// its own side unless the first sits there, and a shown status bar with
// one and a half frame heights.
TEST(FloatingWorkAreaTest, TheFrameAndTheDockedBarsAreTakenOff) {
  // Frame widths of 4 come off left and right. A left bar of 40 gives 44, a right bar of 70 gives
  // 1000 - 4 - 70 = 926. The shown status bar takes its 20 and one and a half frame heights: 800 -
  // 20 - 6 = 774; with a bottom bar of 25 in addition 749 remain.
  const CRect main(0, 0, 1000, 800);
  // The second number names the side a bar is docked on, and 0 means none. left2 differs from left
  // in width only: if the second bar on an occupied side were counted, the left edge would not
  // stay at 44.
  const DockedBarPlace left{CRect(0, 0, 40, 800), 0x1000}, left2{CRect(0, 0, 60, 800), 0x1000},
      right{CRect(0, 0, 70, 800), 0x4000}, top{CRect(0, 0, 1000, 30), 0x2000}, bottom{CRect(0, 0, 1000, 25), 0x8000},
      none{CRect(0, 0, 50, 50), 0};
  const CRect status(0, 0, 1000, 20);
  struct Case {
    const DockedBarPlace *first, *second;
    const CRect* status;
    CRect expected;
  } cases[] = {
      {nullptr, nullptr, nullptr, CRect(4, 0, 996, 800)}, {&left, nullptr, nullptr, CRect(44, 0, 996, 800)},
      {&right, nullptr, nullptr, CRect(4, 0, 926, 800)},  {&none, nullptr, nullptr, CRect(4, 50, 996, 800)},
      {&left, &top, nullptr, CRect(44, 30, 996, 800)},    {&left, &left2, nullptr, CRect(44, 0, 996, 800)},
      {&left, &none, nullptr, CRect(44, 0, 996, 800)},    {nullptr, nullptr, &status, CRect(4, 0, 996, 774)},
      {&bottom, &top, &status, CRect(4, 30, 996, 749)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, FloatingWorkArea(main, 4, 4, c.first, c.second, c.status))
        << c.expected.left << "," << c.expected.top << "," << c.expected.right << "," << c.expected.bottom;
  CRect area;
  CWinApp* app = AfxGetApp();
  CWnd* before = app ? app->m_pMainWnd : nullptr;
  // The application's main window is set to null for one call to reach the case without one, then
  // put back. A test program without an application object skips both steps.
  if (app) app->m_pMainWnd = nullptr;
  EXPECT_FALSE(GetFloatingWorkArea(area)) << "no main window";
  if (app) app->m_pMainWnd = before;
  // a page's box flag comes from the page views; on without them
  EXPECT_EQ(1, IsPaneBoxEnabled(nullptr));
  // The services in place are saved first, so the test ends with what it found and not with an
  // empty set.
  const FramePaneServices saved = InstalledFramePanes();
  FramePaneServices panes;
  panes.boxFlag = [](CQVView*) { return 0; };
  InstallFramePanes(panes);
  // The address is no real view. It only has to differ from null, and the installed boxFlag does
  // not look at its argument, so nothing is read through it.
  auto* someone = reinterpret_cast<CQVView*>(&panes);
  EXPECT_EQ(0, IsPaneBoxEnabled(someone));
  // A null view gets 1 even while the installed service would answer 0: the missing view is dealt
  // with before the service is asked.
  EXPECT_EQ(1, IsPaneBoxEnabled(nullptr));
  InstallFramePanes(saved);
  EXPECT_EQ(1, IsPaneBoxEnabled(someone));
}

// Each axis is corrected by itself. With the large class a bad horizontal position gives 0 to 984
// and a bad vertical one 0 to 638, while the good axis keeps its values; with the small class the
// right edge becomes 760. A rectangle of exactly 1024 by 768 passes unchanged, so the limits
// themselves are allowed.
TEST(FramePlacementTest, PlacementsOffTheScreenClassComeBack) {
  struct Case {
    bool small;
    RECT in, out;
  } cases[] = {
      {false, {-5, 10, 500, 400}, {0, 10, 984, 400}},   {false, {10, 900, 500, 1200}, {10, 0, 500, 638}},
      {false, {1025, -1, 1300, 300}, {0, 0, 984, 638}}, {true, {801, 20, 900, 300}, {0, 20, 760, 300}},
      {false, {0, 0, 1024, 768}, {0, 0, 1024, 768}},
  };
  for (const Case& c : cases) {
    WINDOWPLACEMENT p{};
    p.rcNormalPosition = c.in;
    ClampPlacement(p, c.small);
    EXPECT_EQ(c.out.left, p.rcNormalPosition.left);
    EXPECT_EQ(c.out.top, p.rcNormalPosition.top);
    EXPECT_EQ(c.out.right, p.rcNormalPosition.right);
    EXPECT_EQ(c.out.bottom, p.rcNormalPosition.bottom);
  }
  // eleven values round trip through an archive; a cut one is refused
  CMemFile file;
  {
    // The archive is in a scope of its own because it holds written data in a buffer until it is
    // closed. The length and the rewind below would otherwise see an unfinished file.
    CArchive out(&file, CArchive::store);
    WINDOWPLACEMENT p{};
    p.length = sizeof p;
    p.showCmd = 3;
    p.rcNormalPosition = {-5, 2, 3, 4};
    WritePlacement(out, p);
  }
  // Eleven values of four bytes make 44. The layout is a stored format, so a change in this length
  // would make files already written unreadable.
  EXPECT_EQ(44u, file.GetLength());
  file.SeekToBegin();
  {
    CArchive in(&file, CArchive::load);
    WINDOWPLACEMENT p{};
    ASSERT_TRUE(ReadPlacement(in, p));
    EXPECT_EQ(3u, p.showCmd);
    EXPECT_EQ(-5, p.rcNormalPosition.left);
  }
  CMemFile cut;
  // Four bytes hold only the first of the eleven values. The reader must report false here and not
  // let the archive's exception out or accept a half-filled placement.
  cut.Write("abcd", 4);
  cut.SeekToBegin();
  CArchive in(&cut, CArchive::load);
  WINDOWPLACEMENT p{};
  EXPECT_FALSE(ReadPlacement(in, p));
  // the splitter's first column
  EXPECT_EQ(0, LayoutSplitterSizes(200, 300, 2).firstColumn);
  EXPECT_EQ(1, LayoutSplitterSizes(201, 300, 2).firstColumn);
  EXPECT_EQ(150, LayoutSplitterSizes(201, 300, 2).rowIdeal);
}

// For the four-digit numbers of the 85 and 89 groups the last two digits go into the top byte of
// the option: 8512 gives 12, or 0x0C, and 8999 gives 99, or 0x63, both above 0x14A. The plain 89
// has the same 0x14A, written as 330, with an empty top byte.
TEST(FrameShortcutTest, ShortcutNumbersGiveTheirDisplays) {
  struct Case {
    int number;
    bool known;
    int kind;
    uint32_t option;
    uint16_t type;
  } cases[] = {
      {8512, true, 272, 0x0C00014A, 0x1103},
      {88, false, 0, 0, 0},
      {8, false, 0, 0, 0},
      {8750, false, 0, 0, 0},
      {1, true, 130, 0x8100, 0x1101},
      {9, true, 130, 0x8100, 0x1206},
      {69, true, 272, 320, 0x1206},
      {75, true, 80, 28518, 28513},
      {89, true, 272, 330, 0x1206},
      {8999, true, 272, 0x6300014A, 0x1206},
      {31, true, 272, 320, 0x120E},
      {0, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    DisplayRequest request;
    EXPECT_EQ(c.known, ShortcutToDisplayRequest(request, c.number)) << c.number;
    // For an unknown number the content of the request is not defined by this test, so only the
    // return value is checked.
    if (!c.known) continue;
    EXPECT_EQ(c.kind, request.kind) << c.number;
    EXPECT_EQ(c.option, request.flags) << c.number;
    EXPECT_EQ(c.type, uint16_t(request.code.type)) << c.number;
  }
}

TEST_F(ChildFrameTest, TheStartRequestOpensTheFormulaLibraryAndHandsItTheKeyboardOrder) {
  WriteFileBytes(folder_.Native("Setting/windowstyle.ini"), "[页面风格]\r\n当前风格=经典\r\n[经典]\r\n风格ID=1\r\n");
  // The style's name selects the section of the keyboard file that is read, so it is loaded before
  // the answer that builds the order is applied.
  GetPublicData()->LoadCurrentPageStyle();
  WriteFileBytes(folder_.Native("Setting/KeyboardOrder.ini"), "[经典]\r\n6202=乙\r\n");
  InitDataServices services;
  services.prepareTrendFile = [](CQVBourseInfo*) {};
  services.saveMarket = [](CQVBourseInfo*) {};
  SetInitDataServices(services);
  const std::string answer = InitAnswer({EncodeMarket(Market("金", 0x6200, {{0x6201, 1}, {0x6202, 1}}))});
  int32_t status = 0;
  ApplyInitData(reinterpret_cast<const uint8_t*>(answer.data()), int32_t(answer.size()), 1, 0, &status, nullptr);
  SetInitDataServices(InitDataServices());
  // The recording sink of the fixture is removed so that the keyboard list takes the way to the
  // formula library, where the probe can report it.
  SetKeyboardListSink(nullptr);
  FrameHooks hooks = GetFrameHooks();
  hooks.openFormulary = nullptr;  // the frames' own
  SetFrameHooks(hooks);
  // The library name is a global setting. It is changed while the frames are made and restored as
  // soon as the library has been opened.
  const std::string saved = binders::CompileLibraryName;
  // beside the test program (the program folder is the test's own)
  char exe[4096] = {0};
  // readlink does not add a terminating zero. The buffer is cleared beforehand and one byte is
  // held back, so the path ends properly whatever its length.
  ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  // The string is built from the start of the path up to and including the last slash, which is
  // the folder of the test program.
  const std::string path = std::string(exe, strrchr(exe, '/') + 1) + "libShellFormularyProbe.so";
  binders::CompileLibraryName = path;
  AddFrame("一");
  // The second frame is there to show that the library is started for the first one only; the
  // probe's count below is 1 and not 2.
  AddFrame("二");
  binders::CompileLibraryName = saved;
  ASSERT_NE(nullptr, GetFormulary());
  EXPECT_TRUE(GetFormulary()->IsBound());
  // The handle of the library already loaded is fetched, not a new load. The probe functions
  // therefore read the same static data that the frame's calls wrote.
  HMODULE probe = GetModuleHandleA(path.c_str());
  ASSERT_NE(nullptr, probe);
  // ProbeCompile returns how often the library was started and gives out the last arguments. A
  // first argument of the main window and a third of 2 mark the start by the first frame; the
  // manager opened later has the page and 0.
  auto compile = reinterpret_cast<int (*)(intptr_t*)>(GetProcAddress(probe, "ProbeCompile"));
  auto list = reinterpret_cast<int (*)(int32_t*, int)>(GetProcAddress(probe, "ProbeList"));
  ASSERT_TRUE(compile && list);
  intptr_t arguments[3] = {};
  EXPECT_EQ(1, compile(arguments));  // once, for the first frame
  EXPECT_EQ(reinterpret_cast<intptr_t>(frame_->GetSafeHwnd()), arguments[0]);
  EXPECT_EQ(0, arguments[1]);
  EXPECT_EQ(2, arguments[2]);
  int32_t types[8] = {};
  // The market lists 6201 before 6202 and the settings file names 6202. The types arrive as 6202,
  // 6201, so the file's order has reached the library.
  ASSERT_EQ(2, list(types, 8));
  EXPECT_EQ(0x6202, types[0]);  // the file's place first
  EXPECT_EQ(0x6201, types[1]);
  // the command range's formula requests: type, title, flags, the frame
  auto request = reinterpret_cast<const char* (*)(int32_t*)>(GetProcAddress(probe, "ProbeRequest"));
  ASSERT_TRUE(request);
  CMDIChildWnd* page = frame_->MDIGetActive();
  ASSERT_NE(nullptr, page);
  for (const auto& c :
       {std::make_tuple(29873u, 0x701, "请选择技术指标", 0),
        std::make_tuple(29909u, 0x711, "请选择财务指标", 0x10000000), std::make_tuple(29897u, 0xD00, "", 0)}) {
    page->SendMessage(WM_COMMAND, std::get<0>(c));
    int32_t fields[3] = {};
    EXPECT_EQ(std::string(std::get<2>(c)), std::string(request(fields))) << std::get<0>(c);
    EXPECT_EQ(std::get<1>(c), fields[0]);
    EXPECT_EQ(std::get<3>(c), fields[1]);
    // The window travels as a 32-bit id, because a handle of this platform does not fit the field.
    // ResolveAs turns the id back, and the result must be the page that sent the command.
    EXPECT_EQ(page->GetSafeHwnd(), platform::ResolveAs<std::remove_pointer_t<HWND>>(uint32_t(fields[2])));
  }
  // 30017: the manager as the page's child
  page->SendMessage(WM_COMMAND, 30017);
  EXPECT_EQ(2, compile(arguments));
  EXPECT_EQ(reinterpret_cast<intptr_t>(page->GetSafeHwnd()), arguments[0]);
  EXPECT_EQ(0, arguments[2]);
  // The keyboard wizard, opened by a typed letter on the page and by a
  // tool's request: the library gets the text as a string object and the
  // 48-byte position of the window, whose bottom right corner it takes and
  // which it reports to.
  auto wizard = reinterpret_cast<int (*)(char*, KeyboardPosition*)>(GetProcAddress(probe, "ProbeWizard"));
  ASSERT_TRUE(wizard);
  // The two ways of opening the wizard are named function objects, since the table below keeps
  // references to them. Temporaries would be gone before the loop uses them.
  const std::function<void()> typedOnThePage = [&] { page->SendMessage(WM_CHAR, 'a', 0); };
  const std::function<void()> askedByATool = [&] { OpenKeyboardWizardAt(frame_->GetSafeHwnd(), '7'); };
  const struct {
    const std::function<void()>& open;
    const char* typed;
    CWnd* window;
  } openings[] = {{typedOnThePage, "a", page}, {askedByATool, "7", frame_}};
  int times = 0;
  for (const auto& o : openings) {
    o.open();
    char typed[8] = {};
    KeyboardPosition position;
    // The probe returns its running count, so each opening has to add exactly one call. A wizard
    // opened twice by one key would be noticed here.
    EXPECT_EQ(++times, wizard(typed, &position)) << o.typed;
    CRect rect;
    o.window->GetWindowRect(&rect);
    EXPECT_STREQ(o.typed, typed);
    // The position carries the whole window rectangle in screen coordinates. It is compared with
    // the page in the first case and with the main frame in the second, so it follows the window
    // asked for.
    EXPECT_EQ(rect, CRect(position.left, position.top, position.right, position.bottom)) << o.typed;
    EXPECT_EQ(o.window->GetSafeHwnd(), platform::ResolveAs<std::remove_pointer_t<HWND>>(position.window)) << o.typed;
    EXPECT_EQ(uint32_t(KeyboardPosition::RIGHT | KeyboardPosition::BOTTOM), position.flags) << o.typed;
  }
  // A download's text (message code 3) reaches the library as the data of
  // a 0x910 request: the record {text, 18, 0} in its second field, the
  // first left empty.
  auto textRequest = reinterpret_cast<int (*)(char*, bool*)>(GetProcAddress(probe, "ProbeTextRequest"));
  ASSERT_TRUE(textRequest);
  auto* child = dynamic_cast<CQVChildFrame*>(page);
  ASSERT_NE(nullptr, child);
  child->OnDownloadMessage(3, reinterpret_cast<LPARAM>("AU9999"));
  char text[64] = {};
  bool firstEmpty = false;
  EXPECT_EQ(18, textRequest(text, &firstEmpty));
  EXPECT_STREQ("AU9999", text);
  EXPECT_TRUE(firstEmpty);
  // Releasing the global objects also drops the library binding. After that GetFormulary answers
  // null, and the probe functions fetched above are not called again.
  ReleaseGlobalObjects();
  EXPECT_EQ(nullptr, GetFormulary());
}

// ---- the registry and the page commands

TEST_F(ChildFrameTest, TheOpenPageRegistryFilesPagesByName) {
  // RegisterOpenPage answers the frame that holds the name after the call, or null when nothing is
  // filed. So a name already taken gives back its holder, not the frame that asked.
  CChildFrame* a = AddFrame("甲");
  CChildFrame* b = AddFrame("乙");
  EXPECT_EQ(a, FindOpenPage("甲"));
  // taken by another frame: b still leaves its former name
  EXPECT_EQ(a, RegisterOpenPage(nullptr, "甲", b));
  EXPECT_EQ(nullptr, FindOpenPage("乙"));
  EXPECT_EQ(nullptr, RegisterOpenPage(nullptr, "x", nullptr));
  // An index code or the name of the analysis page is turned away. The size is compared too, so
  // that an entry filed under some other key would not go unseen.
  const size_t count = OpenPages().size();
  EXPECT_EQ(nullptr, RegisterOpenPage(nullptr, "000001", b));
  EXPECT_EQ(nullptr, RegisterOpenPage(nullptr, "技术分析", b));
  EXPECT_EQ(count, OpenPages().size());
  EXPECT_EQ(nullptr, FindOpenPage("000001"));
  // a quote page is filed under six characters of its code
  EXPECT_EQ(b, RegisterOpenPage(nullptr, "AUTD12", b));
  // The longer code is cut to the same six characters on removal, so AUTD1234 removes what was
  // filed as AUTD12. The second attempt finds nothing and answers false.
  EXPECT_TRUE(UnregisterOpenPage("AUTD1234"));
  EXPECT_EQ(nullptr, FindOpenPage("AUTD12"));
  EXPECT_FALSE(UnregisterOpenPage("AUTD1234"));
  // This removal goes by the frame and not by the name. It too reports false the second time, so
  // calling it twice for one frame is harmless.
  EXPECT_TRUE(UnregisterFramePage(a));
  EXPECT_FALSE(UnregisterFramePage(a));
}

TEST_F(ChildFrameTest, PageCommandsGoThroughThePageStore) {
  // A map stands in for the page store and calls notes the order of the steps. Saving a page also
  // puts it into the map, and that is why the later command for a new page of the same name finds
  // it existing and asks.
  std::map<std::string, FramePage> store;
  std::vector<std::string> calls;
  FramePage dialogResult;
  bool dialogOk = true;
  CChildFrame* opened = nullptr;
  PageServices pages;
  // The dialog is simulated: on OK it hands back the prepared dialogResult, and a false return
  // would be a cancel. The mode and title in the note tell which command opened it.
  pages.pageDialog = [&](int mode, const CString& title, FramePage& record) {
    calls.push_back("dialog " + std::to_string(mode) + " " + std::string(title));
    if (dialogOk) record = dialogResult;
    return dialogOk;
  };
  pages.findRecord = [&](const CString& name, FramePage& record) {
    auto it = store.find(std::string(name));
    if (it == store.end()) return false;
    record = it->second;
    return true;
  };
  pages.writeRecord = [&](const FramePage& record) {
    calls.push_back("write " + std::string(record.name) + " [" + std::string(record.description) + "]");
    store[std::string(record.name)] = record;
    return true;
  };
  pages.pageExists = [&](const CString& name) { return store.count(std::string(name)) > 0; };
  pages.isSystemPage = [](const CString& name) { return name == "市场报价"; };
  // Adds a real frame named 新. The command then gives it the record from the dialog, so the test
  // later finds it under the name 页一 and not under 新.
  pages.newPage = [&](const FramePage& record) { return AddFrame("新"); };
  pages.openPage = [&](const FramePage& record) { return opened; };
  pages.saveDocument = [&](CQVChildFrame* frame, int mode) {
    calls.push_back("save " + std::string(frame->GetPageRecord().name) + " " + std::to_string(mode));
    return true;
  };
  SetPageServices(pages);
  CChildFrame* frame = AddFrame("页一", "81", "旧说明");
  // save clears the description and writes the record, then the document
  frame->SendMessage(WM_COMMAND, PageSaveCommand);
  // The order is part of the expectation: the record is written before the document is saved, with
  // the description already emptied.
  EXPECT_EQ((std::vector<std::string>{"write 页一 []", "save 页一 1"}), calls);
  EXPECT_TRUE(frame->GetPageRecord().description.IsEmpty());
  // save as under the same name in another case is refused
  calls.clear();
  // The dialog returns the frame's own record, so the target equals the source. Only the dialog
  // call is noted, which means that refusing it wrote nothing.
  dialogResult = frame->GetPageRecord();
  frame->SendMessage(WM_COMMAND, PageSaveAsCommand);
  EXPECT_EQ(std::vector<std::string>{"dialog 1 页面另保存为..."}, calls);
  ASSERT_FALSE(boxes_.empty());
  EXPECT_EQ("不能保存和当前相同的页面!", boxes_.back());
  // new asks before it overwrites
  calls.clear();
  boxes_.clear();
  dialogResult.name = "页一";
  frame->SendMessage(WM_COMMAND, PageNewCommand);
  // The first attempt is answered no by default and must not create a frame. The answer is then
  // changed to yes, and the same command is sent again.
  EXPECT_EQ(std::vector<std::string>{"页面\" 页一 \"已经存在，是否覆盖？"}, boxes_);
  EXPECT_EQ(nullptr, FindOpenPage("新"));
  answer_ = IDYES;
  frame->SendMessage(WM_COMMAND, PageNewCommand);
  CQVChildFrame* made = GetLastChildFrame();
  ASSERT_NE(nullptr, made);
  EXPECT_EQ(CString("页一"), made->GetPageRecord().name);
  EXPECT_EQ(CString("New"), made->GetPageRecord().description);
  // open by name: the store's record, the frame the template gives
  opened = AddFrame("别的");
  // The entry is created by the first use of the key. Its name has to be set as well, since the
  // record, not the key, is what gets passed on.
  store["页二"].name = "页二";
  EXPECT_EQ(opened, OpenPageDialog("页二", true));
  EXPECT_EQ(opened, FindOpenPage("页二"));
  EXPECT_EQ(nullptr, OpenPageDialog("没有", true));
  // a page that does not open keeps its record and the user is told
  opened = nullptr;
  boxes_.clear();
  EXPECT_EQ(nullptr, OpenPageByName("页二", false));
  EXPECT_EQ(1u, store.count("页二"));
  ASSERT_EQ(1u, boxes_.size());
  EXPECT_NE(std::string::npos, boxes_[0].find("页面不存在或已经损坏"));
  // saving a system page is disabled
  EXPECT_EQ(1, MenuItemEnabled(frame, PageSaveCommand));
  // the market reports are enabled only with a market of their class
  EXPECT_EQ(0, MenuItemEnabled(frame, 28770));
  // The item depends on the market tables. With a futures market of class 0x4000 applied, the same
  // item changes from disabled to enabled.
  ASSERT_EQ(InitStatusDone, ApplyQuietly(InitAnswer({EncodeMarket(Market("期货", 0x4000, {{0x4001, 1}}))})));
  EXPECT_EQ(1, MenuItemEnabled(frame, 28770));
  FramePage system;
  system.name = "市场报价";
  // Giving the frame the name of a system page is enough to disable saving. The earlier check with
  // the user page shows the difference comes from the name.
  frame->ApplyPageInfo(system, false);
  EXPECT_EQ(0, MenuItemEnabled(frame, PageSaveCommand));
}

// With n styles the valid commands run from the first to the first plus n - 1. The first plus n is
// thus the nearest invalid one: it returns 0, leaves the current style in the file and logs a
// line. Offset 1 then switches to the second name of the list.
TEST_F(ChildFrameTest, AStyleBeyondTheListIsLoggedAndChangesNothing) {
  WriteFileBytes(folder_.Native("Setting/windowstyle.ini"),
                 "[页面风格]\r\n当前风格=甲\r\n[甲]\r\n风格ID=1\r\n[乙]\r\n风格ID=2\r\n");
  const CString path = GetPublicData()->GetWindowStyleIniPath();
  const int styles = int(GetPublicData()->GetPageStyleNames().GetSize());
  ASSERT_GE(styles, 2);
  EXPECT_EQ(0, SwitchPageStyle(FirstStyleCommand + UINT(styles)));
  CString current;
  ReadIniString("页面风格", "当前风格", current, path);
  EXPECT_EQ(CString("甲"), current);
  EXPECT_NE(std::string::npos, ReadFileBytes(folder_.Native("Setting/runlog.dat")).find("风格切换出错了"));
  EXPECT_EQ(1, SwitchPageStyle(FirstStyleCommand + 1));
  ReadIniString("页面风格", "当前风格", current, path);
  EXPECT_EQ(GetPublicData()->GetPageStyleNames()[1], current);
}

TEST_F(ChildFrameTest, AFrameThatAddsToTheTitleRecordsTheMainWindowInTheRegistry) {
  // The registry of this platform lives in a folder named by a variable. It points to the
  // temporary folder for the length of the test, so a real user's settings are not read or
  // written.
  const suitepaths::ScopedVariable registry("PLATFORM_REGISTRY_DIR", folder_.Native(""));
  CChildFrame* frame = AddFrame("报价");
  // A dash stands for a missing key or a missing value, which cannot be confused with an empty
  // text. The length is limited by strnlen because a stored string may bring its terminating zero
  // along in the size.
  auto read = [](const char* value) {
    HKEY key = nullptr;
    char text[256] = {};
    DWORD size = sizeof text;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, MainWindowKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::string("-");
    const LONG got = RegQueryValueExA(key, value, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    return got == ERROR_SUCCESS ? std::string(text, strnlen(text, size)) : std::string("-");
  };
  // Two conditions are tested one by one: the frame must have the add-to-title style, and the call
  // must ask for the frame's title to be added. If either is lacking, the value stays absent.
  frame->ModifyStyle(FWS_ADDTOTITLE, 0);
  frame->OnUpdateFrameTitle(TRUE);
  EXPECT_EQ("-", read("Title")) << "a frame that does not add to the title records nothing";
  frame->ModifyStyle(0, FWS_ADDTOTITLE);
  frame->OnUpdateFrameTitle(FALSE);
  EXPECT_EQ("-", read("Title"));
  frame->SetTitle("报价");
  frame->OnUpdateFrameTitle(TRUE);
  // the main window's text once the main frame updated its title
  CString mainText;
  // The main window's text is read after the update, since the recorded title is built from the
  // text the window has by then: application name, a dash and that text in brackets.
  frame_->GetWindowText(mainText);
  EXPECT_NE(std::string::npos, std::string(mainText).find("报价"));
  EXPECT_EQ(std::string(AfxGetAppName()) + " - [" + std::string(mainText) + "]", read("Title"));
  EXPECT_EQ(std::string(AfxGetAppName()), read("Name"));
  DWORD handle = 0, size = sizeof handle;
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, MainWindowKey, 0, KEY_READ, &key));
  ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "Handle", nullptr, nullptr, reinterpret_cast<BYTE*>(&handle), &size));
  RegCloseKey(key);
  // The value is a 32-bit id and not a raw handle; resolving it has to lead back to the main
  // window.
  EXPECT_EQ(frame_->GetSafeHwnd(), platform::Resolve(handle)) << "the main window by its id";
}

TEST_F(ChildFrameTest, TheFirstActivationAndAClosingFrameInstallThePageMenusOfTheActiveFrame) {
  // The toolbar id is set in the constructor, before the frame is created, as a view class with
  // that toolbar would leave it. A local class is enough, as the member can be reached from a
  // derived class.
  struct ReportFrame : CChildFrame {
    ReportFrame() { m_nToolBarId = 26019; }
  };
  auto* first = new ReportFrame;
  FramePage record;
  record.name = "一";
  ASSERT_TRUE(first->CreatePageFrame(frame_, record));
  // The record has neither menu nor toolbar. The menu falls back to the default and the toolbar to
  // the id the frame already had, so an empty record does not wipe out the frame's own.
  EXPECT_EQ(UINT(DefaultMainMenu), frame_->PageMenuId()) << "a record without menus: the default main menu";
  EXPECT_EQ(26019u, frame_->PageToolBarId()) << "and the view class's toolbar";
  record.name = "二";
  record.mainMenuId = 26020;
  record.toolBarId = 26043;
  auto* second = new CChildFrame;
  ASSERT_TRUE(second->CreatePageFrame(frame_, record));
  second->MDIActivate();
  // The second activation changes nothing in the main frame although the second record names other
  // menus. Those are installed only when the first frame closes and the second is the active one
  // left.
  EXPECT_EQ(26019u, frame_->PageToolBarId()) << "only the first activation installs them";
  first->SendMessage(WM_CLOSE);
  EXPECT_EQ(26020u, frame_->PageMenuId()) << "the frame that stays active installs its own";
  EXPECT_EQ(26043u, frame_->PageToolBarId());
}

TEST_F(ChildFrameTest, TheBlockMenuListsTheUsersBlocksWithTheShownOneChecked) {
  WriteFileBytes(folder_.Native("Block/UsrDefblock.def"), "[自定义板块]\r\n甲=\r\n乙=\r\n");
  CMenu menu;
  menu.CreatePopupMenu();
  // The placeholder stands between two ordinary items, to show that only it is replaced and its
  // neighbours keep their order.
  for (UINT id : {29001u, BlockMenuPlaceholder, 29002u}) menu.AppendMenu(MF_STRING, id, "x");
  CCmdUI update;
  // The fields are filled by hand as MFC's menu loop would: the menu, the item's id and its
  // position. The filler needs the position to insert in the right place.
  update.m_pMenu = &menu;
  update.m_nID = BlockMenuPlaceholder;
  update.m_nIndex = 1;
  FillBlockMenu(&update, "乙");
  std::vector<std::string> items;
  for (int i = 0; i < static_cast<int>(menu.GetMenuItemCount()); ++i) {
    CString text;
    menu.GetMenuString(i, text, MF_BYPOSITION);
    const bool checked = menu.GetMenuState(i, MF_BYPOSITION) & MF_CHECKED;
    items.push_back(std::to_string(menu.GetMenuItemID(i)) + " " + std::string(text) + (checked ? " v" : ""));
  }
  EXPECT_EQ((std::vector<std::string>{"29001 x", "26237 自选板块", "26238 甲", "26239 乙 v", "29002 x"}), items);
  // Three items replaced one at position 1, so they lie at 1 to 3. The index is left on the last
  // of them because the loop itself adds one, and goes on with the item at 4.
  EXPECT_EQ(3u, update.m_nIndex) << "the loop goes on behind the new items";
  EXPECT_EQ(5u, update.m_nIndexMax);
}

TEST_F(ChildFrameTest, TheAlarmListsInstrumentsAskForPushesAndQuotes) {
  // an alarm list window that answers with its instruments
  struct AlarmList : CWnd {
    std::vector<StockUserInfo*> stocks;
    // The window answers the registered message with code 7 by copying its list into the vector
    // the caller passes in lParam. The pointers stay the test's; only the list is copied.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == RegisteredMessage(MessageId::CompileData) && wParam == 7 && lParam) {
        *reinterpret_cast<std::vector<StockUserInfo*>*>(lParam) = stocks;
        return 1;
      }
      return CWnd::WindowProc(message, wParam, lParam);
    }
  } list;
  ASSERT_TRUE(list.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
  StockUserInfo gold, silver;
  for (auto [stock, code] : {std::pair{&gold, "AU9999"}, {&silver, "AG9999"}}) {
    // The code field has a fixed width, so the unused bytes are cleared first. The whole structure
    // is compared bytewise below, and leftovers would make that unreliable.
    memset(&stock->codeInfo, 0, sizeof stock->codeInfo);
    stock->codeInfo.type = 0x6101;
    memcpy(stock->codeInfo.code, code, 6);
  }
  std::vector<uint8_t*> requests;
  std::vector<int16_t> lengths;
  int bytes = 0;
  EXPECT_EQ(0, AddAlarmListRequests(nullptr, requests, lengths, bytes));
  EXPECT_TRUE(requests.empty()) << "no list, no request";
  // an empty list asks for nothing: an empty push list stands for every
  // instrument
  EXPECT_EQ(0, AddAlarmListRequests(&list, requests, lengths, bytes));
  EXPECT_TRUE(requests.empty());
  EXPECT_EQ(0, bytes);
  // A null entry between two instruments must be skipped, so the count in the request is 2 and not
  // 3.
  list.stocks = {&gold, nullptr, &silver};
  // One request is already in the list. The function has to append behind it and add to the byte
  // total, not start afresh: three requests and 4 + 2 * length bytes are expected.
  requests.push_back(new uint8_t[4]());  // what the list held before
  lengths.push_back(4);
  bytes = 4;
  EXPECT_EQ(0, AddAlarmListRequests(&list, requests, lengths, bytes));
  ASSERT_EQ(3u, requests.size());
  uint16_t types[2];
  int16_t count = 0;
  memcpy(&types[0], requests[1], 2);
  memcpy(&types[1], requests[2], 2);
  EXPECT_EQ(AlarmPushType, types[0]);
  EXPECT_EQ(AlarmQuoteType, types[1]);
  // The request starts with its 16-bit type, has the count at byte 16 and the first instrument at
  // byte 20. These are wire offsets, so they are checked on the raw bytes.
  memcpy(&count, requests[1] + 16, 2);
  EXPECT_EQ(2, count);
  // The two lowest bits of the option byte are masked out before the comparison, so the test holds
  // for any value in them, while the remaining bits must be exactly 4.
  EXPECT_EQ(4, requests[1][3] & ~3) << "the marker in the option byte";
  EXPECT_EQ(0, memcmp(requests[1] + 20, &gold.codeInfo, sizeof gold.codeInfo));
  // The comparison starts behind the two type bytes, so the push and quote requests must agree in
  // head, count and instruments.
  EXPECT_EQ(0, memcmp(requests[1] + 2, requests[2] + 2, size_t(lengths[1]) - 2)) << "the copy differs in its type only";
  EXPECT_EQ(lengths[1], lengths[2]);
  EXPECT_EQ(int(lengths[0]) + 2 * lengths[1], bytes);
  // The requests belong to the caller. They were made with new[] and are freed the same way, the
  // one put in by the test included.
  for (uint8_t* request : requests) delete[] request;
  list.DestroyWindow();
}

TEST_F(ChildFrameTest, TheZoomListZoomsOnePaneAndAnUnzoomShowsThemAll) {
  CChildFrame* frame = AddFrame("分屏");
  // a host that counts the sizes it is told, a window in it, the pane in that
  struct Host : CWnd {
    // Counts just the one size message with these exact parameters. Ordinary size messages from
    // creating or moving windows do not add to it.
    int sized = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == WM_SIZE && wParam == 3 && lParam == 0x20002) ++sized;
      return CWnd::WindowProc(message, wParam, lParam);
    }
  } hosts[3];
  CWnd middles[3], panes[3];
  for (int i = 0; i < 3; ++i) {
    // The host widths are 100, 110 and 120, so the last width reported later can only come from
    // the third host. Each pane is two levels below its host, which the zoom list has to find by
    // going up the parents.
    ASSERT_TRUE(hosts[i].Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100 + 10 * i, 50), frame, 100 + i));
    ASSERT_TRUE(middles[i].Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &hosts[i], 1));
    ASSERT_TRUE(panes[i].Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &middles[i], 1));
    frame->RegisterZoomPane(&panes[i], i < 2);  // the third is no quote view
  }
  auto states = [&] {
    std::vector<int> out;
    for (const ZoomEntry& entry : frame->ZoomList()) out.push_back(entry.state);
    return out;
  };
  // The states read: 0 in place, 1 zoomed, 2 hidden for another's zoom, -1 unable to zoom. The
  // third pane is registered as no quote view and keeps -1 throughout.
  EXPECT_EQ((std::vector<int>{0, 0, -1}), states());
  EXPECT_EQ(&frame->ZoomList()[1], frame->FindZoomByHost(hosts[1].GetSafeHwnd()));
  EXPECT_EQ(&frame->ZoomList()[2], frame->FindZoomByPane(panes[2].GetSafeHwnd()));
  // The window between host and pane is neither, so searching by pane with it gives nothing.
  EXPECT_EQ(nullptr, frame->FindZoomByPane(middles[0].GetSafeHwnd()));
  EXPECT_EQ(0, frame->ToggleZoom(panes[2].GetSafeHwnd())) << "a pane that cannot zoom";
  EXPECT_EQ(1, frame->ToggleZoom(panes[0].GetSafeHwnd()));
  EXPECT_EQ((std::vector<int>{1, 2, -1}), states());
  auto shown = [](CWnd& window) { return (window.GetStyle() & WS_VISIBLE) != 0; };
  // The style bit of each host is read instead of IsWindowVisible, since the latter also depends
  // on the parents and the main frame may not be shown.
  EXPECT_FALSE(shown(hosts[1]));
  EXPECT_TRUE(shown(hosts[2])) << "a pane that cannot zoom is left alone";
  EXPECT_EQ(1, frame->ToggleZoom(panes[0].GetSafeHwnd()));
  EXPECT_EQ((std::vector<int>{0, 0, -1}), states()) << "twice restores every pane";
  EXPECT_TRUE(shown(hosts[1]));
  frame->RelayoutZoomHosts();
  // The pane that cannot zoom still has its host laid out, so all three hosts get exactly one size
  // message.
  for (const Host& host : hosts) EXPECT_EQ(1, host.sized);
  EXPECT_EQ(120, frame->LastZoomHostWidth());
  frame->ClearZoomList();
  EXPECT_EQ(0, frame->LastZoomHostWidth());
  // With the list cleared the pane is unknown and nothing is toggled, although its window still
  // exists.
  EXPECT_EQ(0, frame->ToggleZoom(panes[0].GetSafeHwnd()));
}

TEST_F(ChildFrameTest, PrintingGoesToTheActiveViewOnceAndTheAlarmListSaysWhetherAlarmsAreOn) {
  CChildFrame* frame = AddFrame("打印");
  // a view that hands the print commands back to its frame
  struct PrintView : CView {
    int previews = 0, prints = 0;
    void OnDraw(CDC*) override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      // The view counts the command and sends it back to its parent, as a view without its own
      // printing might. If the frame passed it on again, the two would call each other without
      // end; a count of 1 proves that it stops.
      if (message == WM_COMMAND && (LOWORD(wParam) == ID_FILE_PRINT_PREVIEW || LOWORD(wParam) == ID_FILE_PRINT)) {
        LOWORD(wParam) == ID_FILE_PRINT ? ++prints : ++previews;
        return GetParent()->SendMessage(WM_COMMAND, wParam, lParam);
      }
      return CView::WindowProc(message, wParam, lParam);
    }
  };
  auto* view = new PrintView;
  ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), frame, AFX_IDW_PANE_FIRST));
  // SetActiveView exists in both bases of the frame, so the call is qualified. This one sets MFC's
  // active view; the CQVBaseMainFrame version is used elsewhere for quote views.
  frame->CMDIChildWnd::SetActiveView(view, FALSE);
  frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
  frame->SendMessage(WM_COMMAND, ID_FILE_PRINT);
  EXPECT_EQ(1, view->previews) << "the view's command comes back to the frame and ends there";
  EXPECT_EQ(1, view->prints);
  EXPECT_EQ(view, frame->GetPrintView());
  // the main window takes the focus, then the window
  FocusWithMainWindow(view);
  EXPECT_EQ(view->GetSafeHwnd(), ::GetFocus());

  // the alarm list answers code 5
  struct AlarmList : CWnd {
    LRESULT on = 1;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      // Answers the code 5 with the prepared value. Setting it to 2 shows that a non-zero answer
      // is not enough.
      if (message == RegisteredMessage(MessageId::CompileData) && wParam == 5) return on;
      return CWnd::WindowProc(message, wParam, lParam);
    }
  } list;
  ASSERT_TRUE(list.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
  EXPECT_EQ(0, IsAlarmOn(nullptr));
  EXPECT_EQ(1, IsAlarmOn(&list));
  list.on = 2;
  EXPECT_EQ(0, IsAlarmOn(&list)) << "only an answer of 1 counts";
  list.DestroyWindow();
  // The object is still there but its window is gone. That counts as alarms off, just as a null
  // list does.
  EXPECT_EQ(0, IsAlarmOn(&list));
}

// 打印 and its preview from the main window reach the frame's document
// view, as the frame's page commands do, also while another page view of
// the frame (the chart page's trend) is its active view.
TEST_F(ChildFrameTest, PrintingFromTheMainWindowReachesTheDocumentViewWhateverViewIsActive) {
  CChildFrame* frame = AddFrame("走势");
  struct CountingView : CView {
    int previews = 0, prints = 0;
    void OnDraw(CDC*) override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == WM_COMMAND && LOWORD(wParam) == ID_FILE_PRINT) ++prints;
      if (message == WM_COMMAND && LOWORD(wParam) == ID_FILE_PRINT_PREVIEW) ++previews;
      return CView::WindowProc(message, wParam, lParam);
    }
  };
  // The document view has the first pane's id and the trend the next one. The print command is
  // expected to choose by that place, while the active view changes from round to round.
  auto* document = new CountingView;
  auto* trend = new CountingView;
  ASSERT_TRUE(document->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), frame, AFX_IDW_PANE_FIRST));
  ASSERT_TRUE(trend->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 50, 50, 90), frame, AFX_IDW_PANE_FIRST + 1));
  frame->MDIActivate();
  for (CView* active : {static_cast<CView*>(document), static_cast<CView*>(trend)}) {
    frame->CMDIChildWnd::SetActiveView(active, FALSE);
    // The counters are cleared per round, so that one print and one preview are counted for each
    // choice of active view and not carried over from the first.
    document->prints = document->previews = trend->prints = trend->previews = 0;
    frame_->SendMessage(WM_COMMAND, ID_FILE_PRINT);
    frame_->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
    EXPECT_EQ(1, document->prints) << (active == trend ? "the trend active" : "the document view active");
    EXPECT_EQ(1, document->previews);
    EXPECT_EQ(0, trend->prints + trend->previews);
  }
  EXPECT_EQ(document, frame->GetPrintView());
}

TEST_F(ChildFrameTest, TheConnectionAndToolCommandsReachTheProgramsSessionAndDialogs) {
  CChildFrame* frame = AddFrame("连接");
  std::vector<std::string> calls;
  bool up = false;
  // GetFrameHooks gives a reference here, so single members can be changed in place. Connected
  // reads `up` through the hook at each call, which is why changing the variable changes the
  // answer.
  GetFrameHooks().connected = [&] { return up; };
  GetFrameHooks().connectServer = [&] { calls.push_back("connect"); };
  GetFrameHooks().disconnectServer = [&] { calls.push_back("disconnect"); };
  GetFrameHooks().reinitServerLink = [&] { calls.push_back("reinit"); };
  const struct {
    // Commands 30015 and 30057 both end in connecting; each must cause exactly one call.
    UINT command;
    const char* call;
  } cases[] = {{30015, "connect"}, {30016, "disconnect"}, {30057, "connect"}};
  for (const auto& c : cases) {
    calls.clear();
    frame->SendMessage(WM_COMMAND, c.command);
    EXPECT_EQ((std::vector<std::string>{c.call}), calls) << c.command;
  }
  EXPECT_FALSE(frame->Connected());
  up = true;
  EXPECT_TRUE(frame->Connected());
  calls.clear();
  frame->ReinitServerLink();
  EXPECT_EQ((std::vector<std::string>{"reinit"}), calls);
  GetFrameHooks().connected = nullptr;
  // The hooks refer to locals of this test and are removed before it ends. Without them Connected
  // answers false, so a program without a connection counts as disconnected.
  GetFrameHooks().connectServer = GetFrameHooks().disconnectServer = GetFrameHooks().reinitServerLink = nullptr;
  EXPECT_FALSE(frame->Connected()) << "without the program's connection";

  // the tool dialogs by class name, with the frame as their parent
  std::vector<std::string> tools;
  MarketPageServices services;
  services.runToolDialog = [&](const char* name, CWnd* parent, int) {
    // The note records whether the parent is the frame that took the command, since a dialog with
    // another parent could not lock the right window.
    tools.push_back(std::string(name) + (parent == frame ? " frame" : " ?"));
  };
  SetMarketPageServices(services);
  frame->SendMessage(WM_COMMAND, 29818);
  frame->SendMessage(WM_COMMAND, 30034);
  EXPECT_EQ((std::vector<std::string>{"CDlgFuturesCalc frame", "CDlgBlockManager frame"}), tools);
  SetMarketPageServices(MarketPageServices());
  frame->SendMessage(WM_COMMAND, 30070);
  // With the tool dialogs removed, a tool command leaves the dialog's class name in the run log
  // and does not fail.
  EXPECT_NE(std::string::npos, ReadFileBytes(folder_.Native("Setting/runlog.dat")).find("CWmrYKCalcDlg"));
}

TEST_F(ChildFrameTest, AStyleSwitchLeavesOnlyTheNewStylesPageOpen) {
  WriteFileBytes(folder_.Native("Setting/windowstyle.ini"),
                 "[页面风格]\r\n当前风格=甲\r\n[甲]\r\n风格ID=1\r\n默认页面=甲页\r\n"
                 "[乙]\r\n风格ID=2\r\n默认页面=乙页\r\n");
  ASSERT_GE(GetPublicData()->GetPageStyleNames().GetSize(), 2);
  CChildFrame* self = AddFrame("自身");
  AddFrame("二");
  AddFrame("三");
  std::vector<std::string> opened, fitted;
  PageServices pages;
  pages.findRecord = [](const CString& name, FramePage& record) {
    record.name = name;
    return true;
  };
  // Creates a real page frame for the record, so the switch has a page to keep open. On failure
  // null is returned, though the switch expects a frame.
  pages.openPage = [&](const FramePage& record) -> CQVChildFrame* {
    opened.push_back(std::string(record.name));
    auto* frame = new CChildFrame;
    return frame->CreatePageFrame(frame_, record) ? frame : nullptr;
  };
  pages.pageForCode = [&](const CString& name, const CodeInfo& code) {
    fitted.push_back(std::string(name) + " " + std::string(code.code, 6));
    // The fitted name is the page's name with a suffix, to show that the store's answer is used.
    // With no instrument the store is not asked and the plain name comes back, hence the single
    // entry in fitted.
    return name + "-黄金";
  };
  SetPageServices(pages);
  // the page of a style for an instrument is the one the page store fits
  StockUserInfo gold;
  memset(&gold.codeInfo, 0, sizeof gold.codeInfo);
  memcpy(gold.codeInfo.code, "AU9999", 6);
  EXPECT_EQ(CString("乙页-黄金"), self->PageNameForCode("乙页", &gold));
  EXPECT_EQ(CString("乙页"), self->PageNameForCode("乙页", nullptr));
  EXPECT_EQ((std::vector<std::string>{"乙页 AU9999"}), fitted);

  // the switch to the second style: its page alone stays open
  const HWND selfWindow = self->GetSafeHwnd();
  self->SendMessage(WM_COMMAND, FirstStyleCommand + 1);
  EXPECT_EQ((std::vector<std::string>{"乙页"}), opened) << "the active page shows no instrument";
  EXPECT_FALSE(::IsWindow(selfWindow)) << "the frame that switched closed too";
  CQVChildFrame* shown = FindOpenPage("乙页");
  ASSERT_NE(nullptr, shown);
  int frames = 0;
  // The open frames are counted among the client's windows, not in the registry. A frame that had
  // merely left the registry would still be found here.
  for (HWND child = ::GetWindow(frame_->m_hWndMDIClient, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    if (dynamic_cast<CQVChildFrame*>(CWnd::FromHandlePermanent(child))) ++frames;
  EXPECT_EQ(1, frames);
  // a style without a page opens nothing and closes the others
  AddFrame("四");
  // The current style is replaced by one with an empty page name. Nothing is opened then, the
  // frame that was asked stays, and the other page is closed.
  WriteFileBytes(folder_.Native("Setting/windowstyle.ini"), "[页面风格]\r\n当前风格=丙\r\n[丙]\r\n默认页面=\r\n");
  EXPECT_EQ(nullptr, shown->OpenStylePage());
  EXPECT_EQ((std::vector<std::string>{"乙页"}), opened);
  EXPECT_EQ(shown, FindOpenPage("乙页"));
  EXPECT_EQ(nullptr, FindOpenPage("四"));
}

// ---- the command tables

class ChildRecordingHost : public FrameCommandHost {
 public:
  // Each override writes one readable line into calls, so a test compares the whole sequence of
  // services a command used. The remaining fields are the answers the host gives, set by the test
  // before it dispatches a command.
  std::vector<std::string> calls;
  uint64_t flags = 0;
  bool connected = true, yes = true, inBlock = false;
  int lastIndex = 0;
  CString dataFolder;
  CString ownerSite;
  StockUserInfo stock;
  void Add(const std::string& s) { calls.push_back(s); }
  void SendKindReport(int id) override { Add("report " + std::to_string(id)); }
  void RememberKindCommand(uint16_t c, int id) override {
    Add("remember " + std::to_string(c) + " " + std::to_string(id));
  }
  int LastKindIndex(uint16_t) override { return lastIndex; }
  void OpenSystemPage(int id, bool) override { Add("system page " + std::to_string(id)); }
  void ForwardToPage(UINT id) override { Add("page " + std::to_string(id)); }
  void SendKeyToPage(UINT key, LPARAM) override { Add("key " + std::to_string(key)); }
  void ForwardToPane(UINT id) override { Add("pane " + std::to_string(id)); }
  void ShowContractPeriod(int period) override { Add("period " + std::to_string(period)); }
  void OpenLink(const CString& a) override { Add("link " + std::string(a)); }
  // Two link settings and the owner's site are known; any other key gives an empty text, which
  // stands for a setting that is absent. The value calc.exe is there to be refused.
  CString ProfileString(const char*, const char* key) override {
    if (CString(key) == "OWNERWEBSITE") return ownerSite;
    return CString(key) == "28800" ? "http://x/" : CString(key) == "28802" ? "calc.exe" : "";
  }
  void FormulaRequest(int type, const char* title, uint32_t f) override {
    Add("formula " + std::to_string(type) + (title ? std::string(" ") + title : std::string()));
  }
  int CompileDataService(int code, int argument) override {
    Add("service " + std::to_string(code) + " " + std::to_string(argument));
    return 0;
  }
  void OpenAlarmManager() override { Add("alarm manager"); }
  void ShowTool(const char* name) override { Add(std::string("tool ") + name); }
  bool AskYesNo(const CString&, const CString&) override {
    Add("ask");
    return yes;
  }
  void Message(const CString& text, const CString&) override { Add("message " + std::string(text)); }
  bool Connected() override { return connected; }
  bool DeleteDataFolder(const CString& path) override {
    Add("delete " + std::string(path));
    return true;
  }
  void ReinitServerLink() override { Add("reinit"); }
  CString DataFolder() override { return dataFolder; }
  // A reference is returned, so commands change the host's flags directly and the next command
  // sees the result, as the cycling switches require.
  uint64_t& ChartFlags() override { return flags; }
  void ReloadWithExRights(bool on) override { Add(on ? "reload on" : "reload off"); }
  StockUserInfo* CurrentContract() override { return &stock; }
  bool InSelfBlock(const StockUserInfo*) override { return inBlock; }
  void AddToSelfBlock(const StockUserInfo*) override {
    // The block membership is really changed, so that the same command sent twice first adds and
    // then removes.
    inBlock = true;
    Add("block add");
  }
  void RemoveFromSelfBlock(const StockUserInfo*) override {
    inBlock = false;
    Add("block remove");
  }
  void RebuildUserBlockMap() override { Add("block map"); }
  void PageAction(const char* name, int value) override { Add(std::string(name) + " " + std::to_string(value)); }
  void CloseMainWindow() override { Add("close"); }
  void OpenUserPage(const CString& name) override { Add("user page " + std::string(name)); }
  void ActivatePageFrame(void* frame) override { Add(frame ? "activate" : "activate none"); }
  // Only the sort of message is kept: a text with 出错了 becomes "log fault", any other "log". The
  // tests thus do not depend on the exact wording.
  void Log(const CString& text) override { Add(CString(text).Find("出错了") >= 0 ? "log fault" : "log"); }
  bool TrackMenuResource(UINT resource, bool keep180, UINT fill) override {
    Add("popup " + std::to_string(resource) + (keep180 ? " with 180" : "") +
        (fill ? " filled by " + std::to_string(fill) : std::string()));
    return true;
  }
  bool barShown = true;
  void FullScreenNotice() override { Add("notice"); }
  void ShowFullScreen(bool on) override { Add(on ? "full screen" : "normal"); }
  bool ToggleBar(UINT id) override {
    Add("bar " + std::to_string(id));
    // The new state is returned after the flip. It begins as shown, so the first toggle answers
    // false and the second true.
    return barShown = !barShown;
  }
  void WriteProfileString(const char* section, const char* key, const CString& value) override {
    Add(std::string("write ") + section + " " + key + " " + std::string(value));
  }
};

class CommandTableTest : public ::testing::Test {
 protected:
  // Each market travels in an answer of its own and is added to those already there. A failed
  // assertion leaves only this helper, so tests check afterwards that the market can be found.
  void Install(const std::vector<MarketSpec>& markets) {
    for (const MarketSpec& m : markets) {
      const std::string answer = InitAnswer({EncodeMarket(m)});
      int32_t status = 0;
      ApplyInitData(reinterpret_cast<const uint8_t*>(answer.data()), int32_t(answer.size()), 1, 0, &status, nullptr);
      ASSERT_EQ(InitStatusDone, status);
    }
  }
  void SetUp() override {
    // The file steps are switched off for applying answers, so the market files seen in the tests
    // below come from the function under test and not from the installation.
    InitDataServices services;
    services.prepareTrendFile = [](CQVBourseInfo*) {};
    services.saveMarket = [](CQVBourseInfo*) {};
    SetInitDataServices(services);
  }
  void TearDown() override { SetInitDataServices(InitDataServices()); }
  TempProgramFolder folder_;
  ChildRecordingHost host_;
};

// Four commands leave three notes: the empty site does nothing at all. The address goes out as a
// link, while a program name is refused and logged.
TEST_F(CommandTableTest, TheWebSitesOfTheExchangeAndTheBankOpenAsLinks) {
  DispatchFrameCommand(host_, 30083);
  host_.ownerSite = "";
  DispatchFrameCommand(host_, 30084);  // nothing without a site
  host_.ownerSite = "https://bank.example/";
  DispatchFrameCommand(host_, 30084);
  host_.ownerSite = "setup.exe";
  DispatchFrameCommand(host_, 30084);  // never a program
  EXPECT_EQ(
      (std::vector<std::string>{"link " + std::string(DefaultExchangeWebsite), "link https://bank.example/", "log"}),
      host_.calls);
}

TEST_F(CommandTableTest, PeriodAndIndicatorButtonPopupsComeFromTheProgramsMenus) {
  // The 180-minute item is kept for types of the 0x8000 class only, here 0x8100 and 0x8101. The
  // indicator popups keep it whatever the type and also name the command that fills them.
  const struct {
    UINT id;
    short type;
    const char* call;
  } cases[] = {
      {28778, 0x6101, "popup 26061"},
      {28778, short(0x8100), "popup 26061 with 180"},
      {29252, 0x6101, "popup 26033"},
      {29252, short(0x8101), "popup 26033 with 180"},
      {29249, 0x6101, "popup 110 with 180 filled by 29249"},
      {29250, 0x6101, "popup 111 with 180 filled by 29250"},
  };
  for (const auto& c : cases) {
    host_.calls.clear();
    host_.stock.codeInfo.type = c.type;
    EXPECT_EQ(1, DispatchMenuCommand(host_, c.id));
    EXPECT_EQ((std::vector<std::string>{c.call}), host_.calls) << c.id;
  }
  // the resources are the program's: the period item stays only when asked
  for (UINT resource : {PeriodPopupMenu, ButtonPeriodPopupMenu}) {
    // Each menu is loaded both with and without the item. The second lookup, for 29857, proves
    // that only the one item was removed and the menu is not simply empty.
    for (bool keep : {false, true}) {
      CMenu popup;
      ASSERT_TRUE(LoadPopupResource(popup, resource, keep)) << resource;
      CString text;
      EXPECT_EQ(keep, popup.GetMenuString(Period180Command, text, MF_BYCOMMAND) > 0) << resource;
      EXPECT_GT(popup.GetMenuString(29857, text, MF_BYCOMMAND), 0) << resource;
    }
  }
  for (UINT resource : {MainIndicatorPopupMenu, SubIndicatorPopupMenu}) {
    CMenu popup;
    EXPECT_TRUE(LoadPopupResource(popup, resource, true)) << resource;
  }
  CMenu none;
  EXPECT_FALSE(LoadPopupResource(none, 9999, true));
}

TEST_F(CommandTableTest, ADroppedInstrumentOfAnotherClassOrKindOpensAnotherPage) {
  // By the numbering in Market the codes are B00001 and B00002 for the shares' market and G00001
  // to G00003 for gold. G00001 and G00002 are of kind 0x6200 and G00003 of 0x6201, which gives a
  // same-kind and an other-kind partner for the dropped code.
  Install({Market("上海证券", 0x1100, {{0x1100, 1}, {0x1101, 1}}), Market("黄金", 0x6200, {{0x6200, 2}, {0x6201, 1}})});
  auto drop = [](short type, const char* code) {
    CodeInfo key{};
    key.type = type;
    memcpy(key.code, code, strlen(code));
    return key;
  };
  auto stockOf = [](short type, const char* code) {
    CodeInfo key{};
    key.type = type;
    memcpy(key.code, code, strlen(code));
    return FindStockInfo(&key, false);
  };
  StockUserInfo* gold = stockOf(0x6200, "G00001");
  StockUserInfo* sameKind = stockOf(0x6200, "G00002");
  StockUserInfo* otherKind = stockOf(0x6201, "G00003");
  StockUserInfo* share = stockOf(0x1101, "B00002");
  ASSERT_TRUE(gold && sameKind && otherKind && share);
  const CodeInfo record = drop(0x6200, "G00001");
  // the current page takes an instrument of its own class and kind
  EXPECT_EQ(nullptr, StockForOtherPage(DragAction::ShowCode, &record, false, false, sameKind));
  EXPECT_EQ(gold, StockForOtherPage(DragAction::ShowCode, &record, false, false, otherKind));
  EXPECT_EQ(gold, StockForOtherPage(DragAction::ShowCode, &record, false, false, share));
  EXPECT_EQ(gold, StockForOtherPage(DragAction::ShowCode, &record, false, false, nullptr));
  // never for other actions, the single-page style, a record with a text,
  // no record, an index, or an instrument nobody knows
  EXPECT_EQ(nullptr, StockForOtherPage(DragAction::ToPanes, &record, false, false, share));
  // Each of these calls changes one thing against the call that succeeded with the share, so a
  // null answer can be traced to that one condition.
  EXPECT_EQ(nullptr, StockForOtherPage(DragAction::ShowCode, &record, false, true, share));
  EXPECT_EQ(nullptr, StockForOtherPage(DragAction::ShowCode, &record, true, false, share));
  EXPECT_EQ(nullptr, StockForOtherPage(DragAction::ShowCode, nullptr, false, false, share));
  const CodeInfo index = drop(0x1100, "B00001");
  ASSERT_TRUE(IsIndexCode(0x1100));
  EXPECT_EQ(nullptr, StockForOtherPage(DragAction::ShowCode, &index, false, false, gold));
  const CodeInfo unknown = drop(0x6200, "X99999");
  EXPECT_EQ(nullptr, StockForOtherPage(DragAction::ShowCode, &unknown, false, false, share));
  // the frame's next and previous contract step within the kind and wrap
  CChildFrame frame;
  // The stepping functions are called through the base they are declared in. The frame needs no
  // window for this, since the functions work on the market tables alone.
  CQVBaseMainFrame& base = frame;
  // The kind has two members, so a step forward from the second comes back to the first, and a
  // step back from the first gives the second. G00003, next in number but of another kind, is not
  // reached.
  EXPECT_EQ(sameKind, base.GetNextStock("G00001", 0x6200, 1));
  EXPECT_EQ(gold, base.GetNextStock("G00002", 0x6200, 1));
  EXPECT_EQ(sameKind, base.GetPrevStock("G00001", 0x6200, 1));
  EXPECT_EQ(nullptr, base.GetNextStock("X99999", 0x6200, 1));
}

TEST_F(CommandTableTest, ABlockOrNameDownloadWritesTheBlockMarketsFileAgain) {
  Install({Market("板块", 0x1400, {{0x1400, 2}})});
  CQVBourseInfo* blocks = FindBourseExactly(0x1400);
  ASSERT_NE(nullptr, blocks);
  const CString file = GetMarketFilePath(blocks, "int");
  // The file is deleted before each code, so that its existence afterwards proves it was written
  // by this call. Codes 2 and 4 write it, and code 3 must leave it missing.
  for (int code : {2, 4}) {
    ::DeleteFileA(file);
    ReloadDownloadedData(code);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(file)) << code;
  }
  ::DeleteFileA(file);
  ReloadDownloadedData(3);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(file)) << "other codes reload nothing here";
}

TEST_F(CommandTableTest, ABlockMarketsFileTheDiskRefusesLeavesThePreviousOneAndARunLogLine) {
  Install({Market("板块", 0x1400, {{0x1400, 2}})});
  const std::string file = folder_.Native("InitDat/5120.int");  // type 0x1400
  const std::string log = folder_.Native("Setting/runlog.dat");
  // Counts the failure lines in the log, not just their presence, so that each refused write has
  // to leave its own line.
  auto failures = [&] {
    const std::string text = ReadFileBytes(log);
    int count = 0;
    for (size_t at = text.find("5120.int 写入失败"); at != std::string::npos;
         at = text.find("5120.int 写入失败", at + 1))
      ++count;
    return count;
  };
  WriteFileBytes(file, "previous");
  // a folder where the file is written first refuses the write
  std::filesystem::create_directories(file + ".tmp");
  for (int code : {2, 4}) {
    ReloadDownloadedData(code);
    EXPECT_EQ("previous", ReadFileBytes(file)) << code;
  }
  EXPECT_EQ(2, failures()) << ReadFileBytes(log);
  std::filesystem::remove(file + ".tmp");
  // With the obstacle gone the same call replaces the old content, and the failure count stays at
  // 2.
  ReloadDownloadedData(2);
  EXPECT_NE("previous", ReadFileBytes(file));
  EXPECT_EQ(2, failures()) << "a file written is no failure";
}

TEST_F(CommandTableTest, MarketReportsOpenTheirKinds) {
  Install({Market("上海证券", 0x1100, {{0x1101, 1}, {0x1102, 1}, {0x1103, 1}}), Market("黄金", 0x6200, {{0x6201, 1}})});
  ASSERT_NE(nullptr, FindBourseExactly(0x1100));
  const int stockSecond = int(FindBourseExactly(0x1100)->kindCommandIds[1]);
  // Ids count up through the kinds in the order they were numbered, so the second stock kind is
  // 26637 + 1.
  EXPECT_EQ(26638, stockSecond);
  struct Case {
    // The 4096 in the first row is 0x1000, the class of market 0x1100: what is remembered belongs
    // to the class and not to a single exchange. It is noted before the report opens.
    UINT id;
    std::vector<std::string> calls;
  } cases[] = {
      {28769, {"remember 4096 26638", "report 26638"}},
      {28780, {"log fault"}},  // gold with one market and no 0x6100 opens nothing
      {28770, {"log fault"}},  // no futures market
      {28800, {"link http://x/"}},
      {28801, {}},
      {28802, {"log"}},  // a link that would start a program is refused
      {28830, {"page 28830"}},
      {29190, {"pane 29190"}},
      {28760, {}},
  };
  for (const Case& c : cases) {
    host_.calls.clear();
    EXPECT_EQ(1, DispatchMenuCommand(host_, c.id)) << c.id;
    EXPECT_EQ(c.calls, host_.calls) << c.id;
  }
  // An id outside the menu commands answers 0, so the caller can look for another handler. The ids
  // in the table answer 1 even where they do nothing.
  EXPECT_EQ(0, DispatchMenuCommand(host_, 40000));
  // a second gold market makes the gold report open its first kind
  Install({Market("黄金二", 0x6300, {{0x6301, 1}})});
  ASSERT_NE(nullptr, FindBourseExactly(0x6300));
  host_.calls.clear();
  DispatchMenuCommand(host_, 28780);
  EXPECT_EQ(std::vector<std::string>{"report " + std::to_string(FindBourseExactly(0x6300)->kindCommandIds[0])},
            host_.calls);
}

// A market's quote report opens the kind last opened of its class: the
// main frame remembers each class's last kind report (the quote reports'
// own and any kind report the frame opened) and the status window gives
// its place among the market's kinds; a command no kind has any more
// opens the first kind again.
TEST_F(CommandTableTest, AMarketsQuoteReportReopensItsLastKind) {
  Install({Market("期货", 0x4000, {{0x4001, 1}, {0x4002, 1}, {0x4003, 1}}),
           Market("外汇", 0x8100, {{0x8101, 1}, {0x8102, 1}})});
  // The remembered commands are global. They are cleared at both ends, so the test neither starts
  // with another's choice nor leaves its own.
  ForgetLastKindCommands();
  // This host passes the two memory calls to the program's real functions, which the plain
  // recording host only notes. The report opened can then depend on what was remembered earlier.
  struct KindHost : ChildRecordingHost {
    void RememberKindCommand(uint16_t marketClass, int id) override { RememberLastKindCommand(marketClass, id); }
    int LastKindIndex(uint16_t market) override { return LastKindIndexOf(market); }
  } host;
  CQVBourseInfo* futures = FindBourseExactly(0x4000);
  CQVBourseInfo* forex = FindBourseExactly(0x8100);
  ASSERT_TRUE(futures && forex);
  auto report = [](const CQVBourseInfo* market, int kind) {
    return std::vector<std::string>{"report " + std::to_string(market->kindCommandIds[kind])};
  };
  // Nothing has been remembered yet, which is given as -1 and not 0, since 0 is a valid place. The
  // report treats it as the first kind.
  EXPECT_EQ(-1, LastKindIndexOf(FuturesMarket));
  DispatchMenuCommand(host, 28770);
  EXPECT_EQ(report(futures, 0), host.calls);
  EXPECT_EQ(int(futures->kindCommandIds[0]), LastKindCommand(FuturesMarket));
  // the third futures kind opened from its menu: the futures report reopens it
  EXPECT_TRUE(RememberKindReport(int(futures->kindCommandIds[2])));
  EXPECT_EQ(2, LastKindIndexOf(FuturesMarket));
  host.calls.clear();
  DispatchMenuCommand(host, 28770);
  EXPECT_EQ(report(futures, 2), host.calls);
  // forex keeps its own
  host.calls.clear();
  EXPECT_TRUE(RememberKindReport(int(forex->kindCommandIds[1])));
  DispatchMenuCommand(host, 28768);
  EXPECT_EQ(report(forex, 1), host.calls);
  // Opening forex kinds did not move the futures memory: each class has a place of its own.
  EXPECT_EQ(2, LastKindIndexOf(FuturesMarket));
  // no kind of that command: nothing remembered; a stale command opens the first kind
  EXPECT_FALSE(RememberKindReport(1));
  // 99999 belongs to no kind of these markets. The stored command is checked against the present
  // kinds, gives -1, and the report falls back to the first kind.
  RememberLastKindCommand(FuturesMarket, 99999);
  EXPECT_EQ(-1, LastKindIndexOf(FuturesMarket));
  host.calls.clear();
  DispatchMenuCommand(host, 28770);
  EXPECT_EQ(report(futures, 0), host.calls);
  ForgetLastKindCommands();
}

TEST_F(CommandTableTest, FrameCommandsReachTheirServices) {
  // The formula types are noted in decimal: 1793 is 0x701 and 1809 is 0x711. The period rows
  // follow one rule, id less 29854, so 29855 is period 1 and 29864 period 10. Rows with an empty
  // list are known commands that do nothing.
  struct Case {
    UINT id;
    std::vector<std::string> calls;
  } cases[] = {
      {29873, {"formula 1793 请选择技术指标"}},
      {29909, {"formula 1809 请选择财务指标"}},
      {29812, {"service 40 1"}},
      {29814, {"service 41 1"}},
      {29880, {"alarm manager"}},
      {29893, {"key 46"}},
      {29986, {"key 38"}},
      {29815, {"tool CDlgInvestCalc"}},
      {29997, {"DeletePane 0"}},
      {30086, {"close"}},
      {29795, {}},
      {30029, {}},
      {30200, {"page 30200"}},
      // the periods go to the contract's K-line, not to the active view
      {29855, {"period 1"}},
      {29861, {"period 7"}},
      {29863, {"period 9"}},
      {29864, {"period 10"}},
  };
  for (const Case& c : cases) {
    host_.calls.clear();
    DispatchFrameCommand(host_, c.id);
    EXPECT_EQ(c.calls, host_.calls) << c.id;
  }
}

// The full-screen switch tells its notice only on the way in; the ticker's
// switch records its new state in the profile each time.
TEST_F(CommandTableTest, FullScreenAndTheBarsSwitchBackAndForth) {
  // The same command is sent twice: the first sets the flag and shows the notice before going to
  // full screen, the second clears it with no notice. Other bits of flags must be unaffected,
  // hence the comparison with the plain flag and with 0.
  DispatchFrameCommand(host_, FullScreenCommand);
  EXPECT_EQ(FullScreenFlag, host_.flags);
  DispatchFrameCommand(host_, FullScreenCommand);
  EXPECT_EQ(0u, host_.flags);
  EXPECT_EQ((std::vector<std::string>{"notice", "full screen", "normal"}), host_.calls);
  host_.calls.clear();
  // The host's bar starts as shown, so the first switch hides it and records 0, the second shows
  // it and records 5. The other bar, 29803, is switched without a profile entry.
  DispatchFrameCommand(host_, 29798);
  DispatchFrameCommand(host_, 29798);
  DispatchFrameCommand(host_, 29803);
  EXPECT_EQ((std::vector<std::string>{"bar 29798", "write system 滚动条是否显示 0", "bar 29798",
                                      "write system 滚动条是否显示 5", "bar 29803"}),
            host_.calls);
  // the trade-system evaluation opens the analysis report page, the custom
  // selection the formula library's selection
  host_.calls.clear();
  DispatchFrameCommand(host_, 29883);
  DispatchFrameCommand(host_, 29879);
  EXPECT_EQ((std::vector<std::string>{"system page 26024", "formula 2304"}), host_.calls);
}

TEST_F(CommandTableTest, ExRightsCycleAndSelfBlockToggle) {
  // forward -> backward -> none -> forward
  DispatchFrameCommand(host_, 29940);
  // The marks are part of the state: forward sets the on bit and its mark, backward adds the
  // backward bit and changes the mark. After the third step no bit may be left behind.
  EXPECT_EQ(ExRightsOn | ForwardMark, host_.flags);
  DispatchFrameCommand(host_, 29940);
  EXPECT_EQ(ExRightsOn | ExRightsBackward | BackwardMark, host_.flags);
  DispatchFrameCommand(host_, 29940);
  EXPECT_EQ(0u, host_.flags);
  DispatchFrameCommand(host_, 29940);
  EXPECT_EQ(ExRightsOn | ForwardMark, host_.flags);
  // forward ex-rights on: 29936 switches them off
  DispatchFrameCommand(host_, 29936);
  EXPECT_EQ(0u, host_.flags);
  host_.calls.clear();
  // The host changes its membership with each call, so the second command takes the instrument out
  // again. In both directions the block map is rebuilt after the change.
  DispatchFrameCommand(host_, 30008);
  DispatchFrameCommand(host_, 30008);
  EXPECT_EQ((std::vector<std::string>{"block add", "block map", "block remove", "block map"}), host_.calls);
}

TEST_F(CommandTableTest, ReinitialisingDataAsksNeedsAConnectionAndStaysInTheProgramFolder) {
  // The checks run in a fixed order: connection first, then the question, then the folder. The
  // calls of each row show where it stopped, and a row that stops must contain no deletion.
  const CString inside = GetSystemPath(FolderKind::InitDat);
  struct Case {
    bool connected, yes;
    CString folder;
    std::vector<std::string> calls;
  } cases[] = {
      {false, true, inside, {"message 与服务器的连接已断开"}},
      {true, false, inside, {"ask"}},
      {true, true, "/etc/", {"ask", "message 数据目录不在程序目录内，未删除。"}},
      {true, true, inside + "..\\..\\", {"ask", "message 数据目录不在程序目录内，未删除。"}},
      {true, true, inside, {"ask", "delete " + std::string(inside), "reinit"}},
  };
  for (const Case& c : cases) {
    host_.calls.clear();
    host_.connected = c.connected;
    host_.yes = c.yes;
    host_.dataFolder = c.folder;
    DispatchFrameCommand(host_, 29905);
    EXPECT_EQ(c.calls, host_.calls) << std::string(c.folder);
  }
}

TEST_F(CommandTableTest, OnlyAddressesAndProgramDocumentsOpen) {
  // The script exists in the program folder, so it is refused for its kind and not because it is
  // missing. The help page exists too, which makes the refused path that climbs out of the folder
  // a question of the path alone.
  WriteFileBytes(folder_.Native("help/guide.htm"), "<html></html>");
  WriteFileBytes(folder_.Native("tool.sh"), "echo");
  struct Case {
    const char* address;
    bool opens;
  } cases[] = {
      {"http://www.example.com/a?b=1", true},
      {"HTTPS://example.com", true},
      {"help/guide.htm", true},
      {"help\\guide.htm", true},
      {"http://", false},
      {"http:///etc/passwd", false},
      {"http://a b", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"tool.sh", false},
      {"calc.exe", false},
      {"../help/guide.htm", false},
      {"/etc/hosts.txt", false},
      {"C:\\x.htm", false},
      {"help/missing.htm", false},
      {"", false},
  };
  for (const Case& c : cases) {
    CString target;
    // Web addresses need a host without spaces, and the scheme may be in capitals. Documents are
    // accepted relative to the program folder with either slash; absolute paths, other schemes,
    // missing files and programs are refused.
    EXPECT_EQ(c.opens, IsOpenableLink(c.address, &target)) << c.address;
  }
  CString target;
  ASSERT_TRUE(IsOpenableLink("help/guide.htm", &target));
  // For a document the target is the full path under the program folder, so what is opened later
  // does not depend on the current directory.
  EXPECT_EQ(GetProgramPath() + "help/guide.htm", target);
}

TEST_F(CommandTableTest, SmallGlobalsAndPagePositions) {
  // the close of the stock market's second section is 900 (15:00)
  EXPECT_FALSE(IsBeforeMarketClose(800));  // no stock market yet
  MarketSpec stocks = Market("上海证券", 0x1100, {{0x1101, 1}});
  // Two sections are needed because the close is read from the second. The minute before it, 899,
  // is still open; the closing minute itself already counts as closed.
  stocks.kinds[0].sections = {{570, 690}, {780, 900}};
  Install({stocks});
  EXPECT_TRUE(IsBeforeMarketClose(899));
  EXPECT_FALSE(IsBeforeMarketClose(900));
  EXPECT_FALSE(IsBeforeMarketClose(901));
  // the split permission
  CMenu menu;
  menu.CreatePopupMenu();
  // Without a menu there is nothing to split, so the answer is 0. With a menu the default is
  // permission, and only the entry in the settings file takes it away.
  EXPECT_EQ(0, IsSplitAllowed(nullptr));
  EXPECT_EQ(1, IsSplitAllowed(&menu));  // no file
  WriteFileBytes(folder_.Native("Setting/Orionel.ini"), "[拆分许可]\r\n不许可=1\r\n");
  EXPECT_EQ(0, IsSplitAllowed(&menu));
  // restoring the default templates tries both backups
  WriteFileBytes(folder_.Native("Setting/ColorTempl.cfg.bak"), "colours");
  // Only the colour backup exists at first. The command reports failure because the fonts could
  // not be restored, yet the colours are copied: one missing backup does not hold up the other.
  host_.calls.clear();
  DispatchFrameCommand(host_, 30074);
  EXPECT_EQ(std::vector<std::string>{"message 恢复默认设置失败."}, host_.calls);
  EXPECT_EQ("colours", ReadFileBytes(folder_.Native("Setting/ColorTempl.cfg")));
  WriteFileBytes(folder_.Native("Setting/FontTempl.cfg.bak"), "fonts");
  host_.calls.clear();
  DispatchFrameCommand(host_, 30074);
  EXPECT_EQ(std::vector<std::string>{"message 恢复默认设置成功,重新运行软件."}, host_.calls);
  // the user pages by position, counting only those of the main menu
  PageServices pages;
  pages.pageNames = [] { return std::vector<CString>{"甲", "乙", "丙"}; };
  pages.findRecord = [](const CString& name, FramePage& record) {
    record.name = name;
    // The middle page is hidden from the main menu, so positions count 甲 and 丙. Command 29117 is
    // the second position and opens 丙, and 29118 has no page and does nothing.
    record.showInMainMenu = name != "乙";
    return true;
  };
  SetPageServices(pages);
  host_.calls.clear();
  DispatchMenuCommand(host_, 29117);
  DispatchMenuCommand(host_, 29118);
  DispatchMenuCommand(host_, 29158);  // no open page
  EXPECT_EQ(std::vector<std::string>{"user page 丙"}, host_.calls);
  SetPageServices(PageServices());
}

// ---- the fillers

// The Hong Kong index pop-up: "无" without the index bourse, else its
// indexes from 40831; a chosen index goes to the frame as a dragged code.
TEST_F(ChildFrameTest, TheHongKongIndexMenuListsTheIndexBoursesPageAndHandsTheChoiceOn) {
  // Fills the menu as the update loop would and reads it back. The check on m_nIndexMax is made at
  // each filling, since the loop uses it as its end and would otherwise run past the items.
  auto fill = [](CMenu& menu, UINT id) {
    CCmdUI cmd;
    cmd.m_pMenu = &menu;
    cmd.m_nID = id;
    cmd.m_nIndex = 0;
    FillHKIndexMenu(&cmd);
    std::vector<std::pair<UINT, std::string>> items;
    for (int i = 0; i < static_cast<int>(menu.GetMenuItemCount()); ++i) {
      CString text;
      menu.GetMenuString(UINT(i), text, MF_BYPOSITION);
      items.push_back({menu.GetMenuItemID(i), std::string(text.GetString())});
    }
    EXPECT_EQ(UINT(menu.GetMenuItemCount()), cmd.m_nIndexMax);
    return items;
  };
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, 40821, "旧");
  menu.AppendMenu(MF_STRING, HKIndexPlaceholder, "无");
  // The stale entry 40821 from an earlier filling is removed although the bourse is missing; only
  // the placeholder with 无 stays.
  EXPECT_EQ((std::vector<std::pair<UINT, std::string>>{{HKIndexPlaceholder, "无"}}), fill(menu, HKIndexPlaceholder));
  EXPECT_EQ(nullptr, HKIndexOfCommand(FirstHKIndexCommand));

  ASSERT_EQ(InitStatusDone, ApplyQuietly(InitAnswer({EncodeMarket(Market("港指", 0x2300, {{0x2301, 2}}))})));
  const auto items = fill(menu, HKIndexPlaceholder);
  ASSERT_EQ(2u, items.size());
  EXPECT_EQ(FirstHKIndexCommand, items[0].first);
  EXPECT_EQ(FirstHKIndexCommand + 1, items[1].first);
  EXPECT_EQ("名称", items[1].second);
  // After the first filling the placeholder is gone and the menu begins with an index item. The
  // filler must therefore also accept that id, and must not append to the old list.
  EXPECT_EQ(2u, fill(menu, FirstHKIndexCommand).size()) << "filled again when it opens again";
  StockUserInfo* second = HKIndexOfCommand(FirstHKIndexCommand + 1);
  ASSERT_NE(nullptr, second);
  EXPECT_EQ(nullptr, HKIndexOfCommand(FirstHKIndexCommand + 2)) << "beyond the page";

  // Catches the dragged code at the point where the frame would act on it. The text is copied out
  // of the record at once, as the record is only lent for the call.
  struct DragFrame : CChildFrame {
    std::vector<std::pair<int, std::string>> drags;
    LRESULT OnCompileDragData(WPARAM action, LPARAM record) override {
      const CodeInfo code = DragRecordCode(*reinterpret_cast<CompileDragData*>(record));
      drags.push_back({int(action), std::string(code.code, strnlen(code.code, sizeof code.code))});
      return 0;
    }
  };
  auto* frame = new DragFrame;
  FramePage record;
  record.name = "港股";
  ASSERT_TRUE(frame->CreatePageFrame(frame_, record));
  frame->SendMessage(WM_COMMAND, FirstHKIndexCommand + 1);
  // The offset 5 lies inside the command range but past the two indexes. It must not reach the
  // drag handler, so the list has one entry.
  frame->SendMessage(WM_COMMAND, FirstHKIndexCommand + 5);  // no such index: nothing
  // The code is copied into a string before the markets are freed, since `second` points into
  // their tables. The field has a fixed width and need not end in a zero, hence strnlen.
  const std::string code(second->codeInfo.code, strnlen(second->codeInfo.code, sizeof second->codeInfo.code));
  EXPECT_EQ((std::vector<std::pair<int, std::string>>{{DragAction::ShowCode, code}}), frame->drags);
  // The market tables are global. They are freed so that the index bourse does not turn up in the
  // menus of later tests.
  FreeAllBourseInfo();
}

// The items of a menu, "id text" each, " checked" after a checked one.
std::vector<std::string> MenuItems(CMenu& menu) {
  std::vector<std::string> items;
  for (int i = 0; i < static_cast<int>(menu.GetMenuItemCount()); ++i) {
    CString text;
    menu.GetMenuString(UINT(i), text, MF_BYPOSITION);
    items.push_back(std::to_string(menu.GetMenuItemID(i)) + " " + text.GetString() +
                    ((menu.GetMenuState(UINT(i), MF_BYPOSITION) & MF_CHECKED) ? " checked" : ""));
  }
  return items;
}

// An update record of the item `id` at `index` of the menu.
CCmdUI MenuUpdate(CMenu& menu, UINT id, UINT index) {
  CCmdUI cmd;
  cmd.m_pMenu = &menu;
  cmd.m_nID = id;
  cmd.m_nIndex = index;
  cmd.m_nIndexMax = UINT(menu.GetMenuItemCount());
  return cmd;
}

// The kinds popups are emptied and refilled with the kinds of their
// market class, the foreign markets' without their first kind.
TEST_F(ChildFrameTest, TheKindsPopupsListTheKindsOfTheirMarkets) {
  ASSERT_EQ(InitStatusDone,
            ApplyQuietly(InitAnswer({EncodeMarket(Market("黄金", 0x6100, {{0x6101, 1}, {0x6102, 1}})),
                                     EncodeMarket(Market("外盘", 0x5100, {{0x5101, 1}, {0x5102, 1}, {0x5103, 1}}))})));
  CChildFrame* frame = AddFrame("分类");
  // Each popup starts with an old entry ahead of the placeholder. Both have to disappear, so the
  // number of items returned is that of the kinds alone.
  auto fill = [&](UINT id) {
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 1, "旧");
    menu.AppendMenu(MF_STRING, id, "占位");
    CCmdUI cmd = MenuUpdate(menu, id, 1);
    frame->OnUpdateMenuCommand(&cmd);
    EXPECT_EQ(UINT(menu.GetMenuItemCount()), cmd.m_nIndexMax);
    return MenuItems(menu);
  };
  const std::vector<std::string> gold = fill(FirstKindsPopupPlaceholder);
  ASSERT_EQ(2u, gold.size());
  const std::vector<std::string> foreign = fill(FirstKindsPopupPlaceholder + 4);
  ASSERT_EQ(2u, foreign.size()) << "the first of three kinds left out";
  // A class with no market yields one item with the id 0, which sends no command when it is
  // chosen.
  EXPECT_EQ(std::vector<std::string>{"0 无"}, fill(FirstKindsPopupPlaceholder + 1)) << "no stock market";
  // the kinds' own commands, as the market menus send them
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, LastKindsPopupPlaceholder - 1, "占位");
  CCmdUI cmd = MenuUpdate(menu, LastKindsPopupPlaceholder - 1, 0);
  frame->OnUpdateMenuCommand(&cmd);
  ASSERT_EQ(2, menu.GetMenuItemCount());
  // The ids are compared with those the market menus use. They are first checked to be above 0,
  // because an unknown kind on both sides could otherwise match by accident.
  ASSERT_GT(FindKindCommandId(0x5100, 0x0002), 0);
  EXPECT_EQ(FindKindCommandId(0x5100, 0x0002), int(menu.GetMenuItemID(0)));
  EXPECT_EQ(FindKindCommandId(0x5100, 0x0003), int(menu.GetMenuItemID(1)));
  FreeAllBourseInfo();
}

TEST_F(ChildFrameTest, FillersListFuturesKindsAndOpenWindows) {
  InitDataServices services;
  services.prepareTrendFile = [](CQVBourseInfo*) {};
  services.saveMarket = [](CQVBourseInfo*) {};
  // The replacement services are installed twice in this test, around each answer, and removed
  // between, so the menu fillers run with the default set.
  SetInitDataServices(services);
  const std::string answer = InitAnswer(
      {EncodeMarket(Market("期货", 0x4000, {{0x4001, 1}, {0x4002, 1}, {0x4003, 1}, {0x4004, 1}, {0x4005, 1}}))});
  int32_t status = 0;
  ApplyInitData(reinterpret_cast<const uint8_t*>(answer.data()), int32_t(answer.size()), 1, 0, &status, nullptr);
  SetInitDataServices(InitDataServices());
  // The file adds two user classes to the five futures kinds of the market. They appear in the
  // menu behind the market's own kinds.
  WriteFileBytes(folder_.Native("Block/UsrDefblock.def"), "[@期货特别分类@]\r\n甲类=1\r\n乙类=2\r\n");
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, FuturesKindPlaceholder, "placeholder");
  CCmdUI cmd;
  cmd.m_pMenu = &menu;
  cmd.m_nID = FuturesKindPlaceholder;
  cmd.m_nIndex = 0;
  FillFuturesKindMenu(&cmd);
  std::vector<UINT> ids;
  for (int i = 0; i < static_cast<int>(menu.GetMenuItemCount()); ++i) ids.push_back(menu.GetMenuItemID(i));
  // The five kinds have the ids 26576 to 26580. Of these 26576 is set apart between separators
  // behind the other four, then the two user classes follow as 26581 and 26582. A 0 is a
  // separator.
  EXPECT_EQ((std::vector<UINT>{26577, 26578, 26579, 26580, 0, 26576, 0, 26581, 26582, 0}), ids);
  EXPECT_EQ(UINT(menu.GetMenuItemCount()), cmd.m_nIndexMax);

  // the ranking menus: without a Hong Kong market no item; without
  // Shanghai and Shenzhen kinds "无"
  for (UINT placeholder : {HongKongRankingPlaceholder, AShareRankingPlaceholder}) {
    CMenu ranking;
    ranking.CreatePopupMenu();
    ranking.AppendMenu(MF_STRING, placeholder, "无");
    CCmdUI update;
    update.m_pMenu = &ranking;
    // The position stays at the value CCmdUI starts with, 0, which is the placeholder's place in
    // this menu of one item.
    update.m_nID = placeholder;
    FillRankingMenu(&update);
    CString text;
    if (placeholder == HongKongRankingPlaceholder) {
      EXPECT_EQ(0, ranking.GetMenuItemCount());
    } else {
      ASSERT_EQ(1, ranking.GetMenuItemCount());
      ranking.GetMenuString(0, text, MF_BYPOSITION);
      EXPECT_EQ(CString("无"), text);
      EXPECT_EQ(0u, ranking.GetMenuItemID(0));
    }
  }
  SetInitDataServices(services);
  const std::string stocks = InitAnswer({EncodeMarket(Market("沪", 0x1100, {{0x1100, 1}, {0x1101, 2}, {0x1141, 1}})),
                                         EncodeMarket(Market("深", 0x1200, {{0x1201, 1}}))});
  ApplyInitData(reinterpret_cast<const uint8_t*>(stocks.data()), int32_t(stocks.size()), 1, 0, &status, nullptr);
  SetInitDataServices(InitDataServices());
  CMenu ranking;
  ranking.CreatePopupMenu();
  ranking.AppendMenu(MF_STRING, AShareRankingPlaceholder, "无");
  CCmdUI rankingUpdate;
  rankingUpdate.m_pMenu = &ranking;
  rankingUpdate.m_nID = AShareRankingPlaceholder;
  FillRankingMenu(&rankingUpdate);
  std::vector<UINT> rankingIds;
  for (int i = 0; i < static_cast<int>(ranking.GetMenuItemCount()); ++i) rankingIds.push_back(ranking.GetMenuItemID(i));
  // the index kind and the kind of bit 0x40 are left out
  const UINT shanghai = FindBourseExactly(0x1100)->kindCommandIds[1] + 471;
  const UINT shenzhen = FindBourseExactly(0x1200)->kindCommandIds[0] + 471;
  EXPECT_EQ((std::vector<UINT>{shanghai, 0, shenzhen}), rankingIds);
  EXPECT_EQ(27108u + 1, shanghai);  // 27108 + the kind's offset from 26637

  // the market classes behind the first three items: the exchanges of a
  // class apart, the classes apart, "无" for a class without exchanges
  CMenu classes;
  classes.CreatePopupMenu();
  for (UINT id : {29001u, 29002u, 29003u, MarketClassPlaceholder}) classes.AppendMenu(MF_STRING, id, "x");
  CCmdUI classUpdate;
  classUpdate.m_pMenu = &classes;
  classUpdate.m_nID = MarketClassPlaceholder;
  // The placeholder is the fourth item, so the filler must insert from position 3 and leave the
  // three items before it alone.
  classUpdate.m_nIndex = 3;
  FillMarketClassMenu(&classUpdate);
  std::vector<UINT> classIds;
  for (int i = 0; i < static_cast<int>(classes.GetMenuItemCount()); ++i) classIds.push_back(classes.GetMenuItemID(i));
  CQVBourseInfo* sh = FindBourseExactly(0x1100);
  CQVBourseInfo* sz = FindBourseExactly(0x1200);
  CQVBourseInfo* futures = FindBourseExactly(0x4000);
  // The length is checked before the first nine ids are copied and single ones are read, so a
  // short menu fails here and is not read past its end.
  ASSERT_GE(classIds.size(), 16u);
  // The three Shanghai kinds, a separator, the one Shenzhen kind and the separator that ends the
  // class. Unlike in the ranking menu the index kind is not left out here.
  EXPECT_EQ((std::vector<UINT>{29001, 29002, 29003, sh->kindCommandIds[0], sh->kindCommandIds[1], sh->kindCommandIds[2],
                               0, sz->kindCommandIds[0], 0}),
            std::vector<UINT>(classIds.begin(), classIds.begin() + 9));
  if (MarketsOfClass(0x2000).empty()) {
    CString none;
    classes.GetMenuString(9, none, MF_BYPOSITION);
    EXPECT_EQ(CString("无"), none);
    EXPECT_EQ(futures->kindCommandIds[0], classIds[10]) << "no separator after a class without items";
  }
  EXPECT_EQ(UINT(classes.GetMenuItemCount()), classUpdate.m_nIndexMax);
  // the index advances by what the builder counted ("无" is not counted)
  size_t none = 0;
  for (int i = 3; i < static_cast<int>(classes.GetMenuItemCount()); ++i) {
    CString text;
    classes.GetMenuString(i, text, MF_BYPOSITION);
    if (text == "无") ++none;
  }
  // The filler moves the index from 3 by the items it counted, less the one step the loop adds
  // itself. The number of 无 items is found first and taken off, because the filler does not count
  // them.
  EXPECT_EQ(3u + (classIds.size() - 3 - none) - 1, classUpdate.m_nIndex);

  CChildFrame* frame = AddFrame("技术分析页");
  FramePage record = frame->GetPageRecord();
  // The fixed tab name has a part before the dash, which the window list shows in brackets in
  // front of the rest.
  record.fixedTabName = "上证-技术分析";
  frame->ApplyPageInfo(record, true);
  AddFrame("综合");
  CMenu windows;
  windows.CreatePopupMenu();
  windows.AppendMenu(MF_STRING, WindowListPlaceholder, "placeholder");
  CCmdUI list;
  list.m_pMenu = &windows;
  list.m_nID = WindowListPlaceholder;
  FillWindowListMenu(&list);
  ASSERT_EQ(2, windows.GetMenuItemCount());
  CString first, second;
  windows.GetMenuString(0, first, MF_BYPOSITION);
  windows.GetMenuString(1, second, MF_BYPOSITION);
  EXPECT_EQ("1、[上证]技术分析", std::string(first));
  EXPECT_EQ("2、综合", std::string(second));
  EXPECT_EQ(FirstWindowCommand, windows.GetMenuItemID(0));

  // the user pages through the frame's update handler: only those shown in
  // the main menu, with their shortcut
  PageServices pages;
  pages.pageNames = [] { return std::vector<CString>{"页一", "页二", "页三"}; };
  // The three pages cover the three outcomes: shown with a shortcut, present but not for the main
  // menu, and without any record. Only the first becomes an item, and its shortcut follows a tab
  // so that the menu aligns it to the right.
  pages.findRecord = [](const CString& name, FramePage& record) {
    if (name == "页三") return false;
    record.name = name;
    record.shortcut = name == "页一" ? "81" : "";
    record.showInMainMenu = name == "页一";
    return true;
  };
  SetPageServices(pages);
  CMenu user;
  user.CreatePopupMenu();
  user.AppendMenu(MF_STRING, UserPagePlaceholder, "placeholder");
  user.AppendMenu(MF_SEPARATOR, 0, "");
  CCmdUI update;
  update.m_pMenu = &user;
  update.m_nID = UserPagePlaceholder;
  frame->OnUpdateMenuCommand(&update);
  ASSERT_EQ(2, user.GetMenuItemCount());
  CString item;
  user.GetMenuString(0, item, MF_BYPOSITION);
  EXPECT_EQ("1、页一\t81", std::string(item));
  EXPECT_EQ(FirstUserPageCommand, user.GetMenuItemID(0));
}

}  // namespace

// The other frames decide how a new one is shown. A maximised page maximises it, a page that
// remembers its view gives the normal mode unless its style says maximise, and a list with only
// the frame itself gives -1, meaning no decision.
TEST(FrameLayoutTest, ShowModesFromTheOtherFramesAndTheRightColumn) {
  MdiChildShape self;
  self.pageFrame = self.self = true;
  MdiChildShape maximised;
  maximised.pageFrame = maximised.maximised = true;
  MdiChildShape remembered;
  remembered.pageFrame = remembered.rememberedView = true;
  MdiChildShape rememberedStyle = remembered;
  rememberedStyle.maximiseStyle = true;
  // Left at its defaults, this is a child that is not a page frame. It gives no hint itself, so
  // the three cases with it are decided by the flags passed in.
  MdiChildShape other;
  EXPECT_EQ(SW_MAXIMIZE, ChooseShowMode({maximised, self}, false, false, false));
  EXPECT_EQ(SW_SHOWNORMAL, ChooseShowMode({remembered, self}, false, false, false));
  EXPECT_EQ(SW_MAXIMIZE, ChooseShowMode({rememberedStyle, self}, false, false, false));
  EXPECT_EQ(-1, ChooseShowMode({self}, false, false, false));
  EXPECT_EQ(SW_MAXIMIZE, ChooseShowMode({other, self}, true, true, false));
  EXPECT_EQ(SW_SHOWNORMAL, ChooseShowMode({other, self}, false, true, false));
  EXPECT_EQ(SW_SHOWMINIMIZED, ChooseShowMode({other, self}, false, false, true));

  // The client width is 1000. Showing gives 800 to the left and 200 to the panel, hiding gives the
  // whole 1000 back. Mode 2 turns the state round: from 0 it shows, from 1 it hides.
  struct Case {
    int mode, state;
    bool present;
    int newState, left, right;
    bool relayout;
  } cases[] = {
      {1, 0, false, 1, 800, 200, true}, {0, 1, true, 0, 1000, 0, true}, {2, 0, false, 1, 800, 200, true},
      {2, 1, true, 0, 1000, 0, true},   {1, 1, true, 1, 0, 0, false},   {0, 0, true, 1, 0, 0, false},
      {0, 0, false, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    const PanelLayout layout = RightPanelLayout(c.mode, c.state, c.present, 1000);
    EXPECT_EQ(c.newState, layout.state) << c.mode << " " << c.state;
    EXPECT_EQ(c.relayout, layout.relayout) << c.mode << " " << c.state;
    // Without a new layout the widths carry no meaning for the caller, so they are compared only
    // when a layout is asked for.
    if (!c.relayout) continue;
    EXPECT_EQ(c.left, layout.leftWidth) << c.mode << " " << c.state;
    EXPECT_EQ(c.right, layout.rightWidth) << c.mode << " " << c.state;
  }
}

TEST_F(ChildFrameTest, TheWindowFontZoomStepsByItsCommandsUpToItsLimit) {
  CChildFrame* frame = AddFrame("技术分析");
  CPublicData* data = GetPublicData();
  // The public data outlives the test. The zoom is saved here and written back at the end, or
  // later tests would measure fonts at another size.
  const float before = data->fontZoom;
  data->fontZoom = 1.0f;
  // One step is a tenth: from 1.0 up to 1.1, then two down to 0.9. The comparison allows for
  // rounding, since tenths are not exact in binary.
  frame->SendMessage(WM_COMMAND, 28774);
  EXPECT_FLOAT_EQ(1.1f, data->fontZoom);
  frame->SendMessage(WM_COMMAND, 28773);
  frame->SendMessage(WM_COMMAND, 28773);
  EXPECT_FLOAT_EQ(0.9f, data->fontZoom);
  // At the maximum another step up must leave the value as it is, and not pass it and be cut back
  // later.
  data->fontZoom = FontZoomMaximum;
  frame->SendMessage(WM_COMMAND, 28774);
  EXPECT_FLOAT_EQ(FontZoomMaximum, data->fontZoom);
  // the larger-font item is disabled at the limit, the smaller one not
  struct Probe : CCmdUI {
    // The start value is TRUE, so an item whose handler does not call Enable counts as enabled.
    // The larger-font item has to be disabled by an actual call.
    BOOL enabled = TRUE;
    void Enable(BOOL on = TRUE) override { enabled = on; }
  } larger, smaller;
  larger.m_nID = 28774;
  smaller.m_nID = 28773;
  frame->OnUpdateMenuCommand(&larger);
  frame->OnUpdateMenuCommand(&smaller);
  EXPECT_FALSE(larger.enabled);
  EXPECT_TRUE(smaller.enabled);
  data->fontZoom = before;
}

// A zoom step makes the fonts of the current font scheme again at the new
// zoom, so the charts draw with them at once.
TEST_F(ChildFrameTest, AWindowFontZoomStepRemakesTheSchemesFonts) {
  TempProgramFolder folder;
  // The current style names the font scheme, and the scheme has a height of -20 for font 2001 at
  // zoom 1. Both files must exist before the properties are built.
  WriteFileBytes(folder.Native("Setting/windowstyle.ini"),
                 "[页面风格]\r\n当前风格=经典\r\n字体模板=大字\r\n[经典]\r\n风格ID=128\r\n");
  WriteFileBytes(folder.Native("Setting/FontTempl.cfg"),
                 "[大字]\r\n指数条-2001=2;2001;-20;0;0;0;700;0;0;0;134;0;0;0;0;黑体\r\n");
  CPublicData* data = GetPublicData();
  data->InitProperties();
  data->LoadCurrentPageStyle();
  FontProperty* strip = data->FindFontProperty(2001);
  ASSERT_TRUE(strip);
  const float before = data->fontZoom;
  data->fontZoom = 1.0f;
  CChildFrame* frame = AddFrame("技术分析");
  LOGFONT font{};
  frame->SendMessage(WM_COMMAND, 28774);
  ASSERT_TRUE(strip->GetLogFont(font));
  // The height follows the zoom from the scheme's own value: 20 * 1.1 = 22, and after two steps
  // down 20 * 0.9 = 18. It is not derived from the last font, where errors would add up.
  EXPECT_EQ(-22, font.lfHeight);
  frame->SendMessage(WM_COMMAND, 28773);
  frame->SendMessage(WM_COMMAND, 28773);
  ASSERT_TRUE(strip->GetLogFont(font));
  EXPECT_EQ(-18, font.lfHeight);
  data->fontZoom = before;
  data->InitProperties();
}

TEST_F(ChildFrameTest, ErrorPromptsControlColoursAndTheInformationLibrary) {
  // without a page frame a plain box; with one the frame's start-up prompt
  std::vector<std::string> prompts;
  FrameHooks hooks = GetFrameHooks();
  hooks.startupPrompt = [&](const CString& text) { prompts.push_back(text.GetString()); };
  SetFrameHooks(hooks);
  // The recorded active frame decides between the two ways. Clearing it gives the plain box and
  // the answer 0; with a frame recorded the prompt hook gets the text under a heading and the
  // answer is 1.
  RecordActiveChildFrame(nullptr);
  EXPECT_EQ(0, ShowErrorPrompt("无法连接"));
  EXPECT_EQ(std::vector<std::string>{"无法连接"}, boxes_);
  CChildFrame* frame = AddFrame("技术分析");
  RecordActiveChildFrame(frame);
  EXPECT_EQ(1, ShowErrorPrompt("无法连接"));
  EXPECT_EQ(std::vector<std::string>{"错误提示...\r\n\r\n无法连接"}, prompts);

  // the colour settings in pairs, each background with its brush
  CPublicData* data = GetPublicData();
  data->InitProperties();
  // Items 61 and 62 are a pair, background and text, and end up in entry 1 of the control colour
  // table.
  ColorProperty* back = data->GetColorItem(61);
  ColorProperty* fore = data->GetColorItem(62);
  ASSERT_TRUE(back && fore);
  const COLORREF oldBack = back->GetColor(), oldFore = fore->GetColor();
  back->colour = RGB(1, 2, 3);
  fore->colour = RGB(4, 5, 6);
  ApplyControlColors(0);
  const ControlColorEntry& edit = GetControlColorTable().entries[1];
  EXPECT_EQ(RGB(1, 2, 3), edit.background);
  EXPECT_EQ(RGB(4, 5, 6), edit.foreground);
  // The brush is a separate GDI object and could still have the old colour although the entry
  // shows the new one. Reading it back proves that it was made again.
  LOGBRUSH brush{};
  ASSERT_NE(0, ::GetObject(edit.brush, sizeof brush, &brush));
  EXPECT_EQ(RGB(1, 2, 3), brush.lbColor);
  // The colours belong to the global data and are put back by hand, because the test wrote into
  // them directly.
  back->colour = oldBack;
  fore->colour = oldFore;

  // one binding; a missing library answers no data
  COutDataDll* info = GetInfoDllApi();
  // Both calls give the same object, so the library is bound at most once. Unbound, its functions
  // still can be called and answer 0.
  EXPECT_EQ(info, GetInfoDllApi());
  EXPECT_FALSE(info->IsBound());
  EXPECT_EQ(0, info->GetOutData(nullptr, nullptr, 1));
}

namespace {

TEST_F(ChildFrameTest, TheServiceTreeAsksForALoginWhileTheFunctionLevelIsBelowOne) {
  // The function level is not set in this test and is below one at the start, so the popup is
  // replaced. Its three items, one a separator, become a single login item.
  CChildFrame* frame = AddFrame("服务");
  CMenu tree;
  tree.CreatePopupMenu();
  tree.AppendMenu(MF_STRING, 41123, "行情资讯");
  tree.AppendMenu(MF_SEPARATOR, 0, "");
  tree.AppendMenu(MF_STRING, 41124, "交易指南");
  CCmdUI update;
  update.m_pMenu = &tree;
  update.m_nID = 41124;
  update.m_nIndex = 2;
  update.m_nIndexMax = 3;
  // through the frame's command map, as the menu loop asks
  EXPECT_TRUE(frame->OnCmdMsg(41124, CN_UPDATE_COMMAND_UI, &update, nullptr));
  ASSERT_EQ(1, tree.GetMenuItemCount());
  CString text;
  tree.GetMenuString(0, text, MF_BYPOSITION);
  EXPECT_EQ(std::string(ServiceTreeLoginText), std::string(text));
  EXPECT_EQ(ServiceTreeLoginItem, tree.GetMenuItemID(0));
  EXPECT_EQ(1u, update.m_nIndexMax);
  // a sub-menu record and a level of 1 leave the popup as it is
  CMenu other;
  other.CreatePopupMenu();
  other.AppendMenu(MF_STRING, 41125, "x");
  CCmdUI leveled;
  leveled.m_pMenu = &other;
  leveled.m_nID = 41125;
  // The level is passed in directly here, and with 1 the popup and its ids have to stay untouched.
  FillServiceTreeMenu(&leveled, 1);
  EXPECT_EQ(1, other.GetMenuItemCount());
  EXPECT_EQ(41125u, other.GetMenuItemID(0));
  // choosing the login item does nothing
  const size_t boxes = boxes_.size();
  frame->SendMessage(WM_COMMAND, ServiceTreeLoginItem);
  EXPECT_EQ(boxes, boxes_.size());
}

}  // namespace

namespace {

TEST_F(ChildFrameTest, TheIndicatorButtonPopupIsFilledByThePaneAndShown) {
  CChildFrame* frame = AddFrame("技术");
  std::vector<std::string> filled;
  // The hook plays the pane that owns the popup's content. It receives the command so that one
  // function can serve several buttons, and adds an item to the menu before it is shown.
  GetFrameHooks().fillPanePopup = [&filled](CQVChildFrame*, UINT command, CMenu* popup) {
    filled.push_back(std::to_string(command));
    popup->AppendMenu(MF_STRING, 28830, "MACD");
  };
  int shown = 0;
  // A popup menu waits in a loop of its own for the user. The handler counts it and ends it at
  // once; without it the command would not return.
  platform::test::SetModalHandler([&shown](HWND) {
    ++shown;
    ::EndMenu();
  });
  frame->SendMessage(WM_COMMAND, 29249);
  EXPECT_EQ((std::vector<std::string>{"29249"}), filled);
  EXPECT_EQ(1, shown);
  // the frame's context menu is the menu of its toolbar id, when there is one
  EXPECT_EQ(0, frame->ShowContextMenu()) << "a frame without a toolbar id";
  struct MenuFrame : CChildFrame {
    explicit MenuFrame(int id) { m_nToolBarId = id; }
  };
  // every view class's toolbar id names a context menu of the program
  const int menus = shown;
  // Nine of the ten ids name a menu of the program. The last, 26099, does not: it must answer 0
  // and show nothing, which the total of nine more menus confirms.
  for (auto [id, result] : {std::pair{26033, 1},
                            {26019, 1},
                            {26020, 1},
                            {26021, 1},
                            {26022, 1},
                            {26023, 1},
                            {26024, 1},
                            {26031, 1},
                            {26043, 1},
                            {26099, 0}}) {
    auto* other = new MenuFrame(id);
    FramePage record;
    record.name = "菜单" + CString(std::to_string(id).c_str());
    ASSERT_TRUE(other->CreatePageFrame(frame_, record));
    EXPECT_EQ(result, other->ShowContextMenu()) << id;
  }
  EXPECT_EQ(menus + 9, shown) << "each menu was shown";
  // The counter is set back to a known value, so the one further popup brings it to 2. The filled
  // list staying at one entry shows that the pane was not asked this time.
  shown = 1;
  // the period pop-up is shown without the pane
  frame->SendMessage(WM_COMMAND, 28778);
  EXPECT_EQ(1u, filled.size());
  EXPECT_EQ(2, shown);
  // The handler and the hook refer to locals of this test and are removed before those go.
  platform::test::SetModalHandler({});
  GetFrameHooks().fillPanePopup = nullptr;
}

}  // namespace

namespace {

TEST_F(ChildFrameTest, AFrameHiddenWhileActivePassesTheActivationOnAndTakesItBackWhenShown) {
  frame_->ShowWindow(SW_SHOW);
  CChildFrame* first = AddFrame("一");
  CChildFrame* second = AddFrame("二");
  // shown normally: activating another maximised page would bring the
  // hidden one back as the MDI client swaps the maximised state
  first->MDIRestore();
  second->MDIRestore();
  ASSERT_EQ(second, frame_->MDIGetActive());
  ASSERT_TRUE(second->IsWindowVisible());
  // The call names the class, so the frame's own ActivateFrame is run and no override can take its
  // place.
  second->CQVChildFrame::ActivateFrame(SW_HIDE);
  EXPECT_FALSE(second->IsWindowVisible());
  CMDIChildWnd* next = frame_->MDIGetActive();
  EXPECT_NE(second, next) << "another page becomes active";
  second->CQVChildFrame::ActivateFrame(SW_SHOW);
  EXPECT_TRUE(second->IsWindowVisible());
  EXPECT_EQ(second, frame_->MDIGetActive());
  // a page that stays the active one while hidden (none other to take it)
  // is told of its deactivation, and of its activation once shown again
  std::vector<CMDIChildWnd*> others;
  for (HWND child = ::GetWindow(frame_->m_hWndMDIClient, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    if (child != second->GetSafeHwnd()) others.push_back(static_cast<CMDIChildWnd*>(CWnd::FromHandlePermanent(child)));
  for (CMDIChildWnd* other : others) other->ShowWindow(SW_HIDE);
  second->MDIActivate();
  second->CQVChildFrame::ActivateFrame(SW_HIDE);
  ASSERT_EQ(second, frame_->MDIGetActive());
  // The recorded frame is cleared by hand. If it is the second frame again after showing, the
  // activation handling must have run, because the MDI active window had not changed.
  RecordActiveChildFrame(nullptr);
  second->CQVChildFrame::ActivateFrame(SW_SHOW);
  EXPECT_EQ(second, GetActiveChildFrame()) << "the activation was delivered again";
}

// Adds nothing; it is a quote view with a window of its own, for the search that tells quote views
// from other child windows.
class ProbeView : public CQVView {};

// A page view that records the requests it is given.
class ReportProbe : public CQVView {
 public:
  int ShowRequest(DisplayRequest* request, bool build, bool notifyFrame, int, bool) override {
    // The request is turned into one text of kind, flags, type and name. A question mark is added
    // unless both build and notifyFrame are set, so a wrong flag shows in the comparison.
    shown.push_back(std::to_string(request->kind) + " " + std::to_string(request->flags) + " " +
                    std::to_string(uint16_t(request->code.type)) + " " + request->name +
                    (build && notifyFrame ? "" : " ?"));
    return 1;
  }
  std::vector<std::string> shown;
};

// The colour scheme items list the schemes once each, the current one
// checked; choosing another applies its colours, the current one nothing.
TEST_F(ChildFrameTest, TheColourSchemeItemsListTheSchemesAndApplyTheChosenOne) {
  WriteFileBytes(folder_.Native("Setting/windowstyle.ini"),
                 "[页面风格]\r\n当前风格=经典\r\n配色模板=乙\r\n[经典]\r\n风格ID=1\r\n");
  GetPublicData()->LoadCurrentPageStyle();
  // The three schemes differ only in the colour of item 4, so the value found afterwards tells
  // which scheme was applied. The second one is the style's current scheme.
  WriteFileBytes(folder_.Native("Setting/ColorTempl.cfg"),
                 "[甲]\r\n背景-4=1;4;0;1;255\r\n[乙]\r\n背景-4=1;4;0;1;65280\r\n[丙]\r\n背景-4=1;4;0;1;16711680\r\n");
  CPublicData& data = *GetPublicData();
  data.InitProperties();
  ColorProperty* background = data.FindColorProperty(4);
  ASSERT_NE(nullptr, background);
  // A copy of the global property is kept, as the test both sets its colour directly and lets a
  // scheme overwrite it.
  const ColorProperty kept = *background;
  CChildFrame* frame = AddFrame("配色");
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, 28878, "配色方案");
  // The menu starts with leftovers from an earlier list, one of them with a gap in the numbers.
  // All of them have to go, while the item ahead of the list stays.
  menu.AppendMenu(MF_STRING, FirstColourSchemeItem, "旧");
  menu.AppendMenu(MF_STRING, FirstColourSchemeItem + 5, "已删");
  CCmdUI cmd = MenuUpdate(menu, FirstColourSchemeItem, 1);
  frame->OnUpdateMenuCommand(&cmd);
  EXPECT_EQ((std::vector<std::string>{"28878 配色方案", "28880 甲", "28881 乙 checked", "28882 丙"}), MenuItems(menu));
  EXPECT_EQ(3u, cmd.m_nIndexMax - 1) << "the loop goes on after the names";
  // The 1 is a mark no scheme contains. As long as it is still there, no scheme has been applied,
  // whatever the command answered.
  background->colour = 1;
  frame->SendMessage(WM_COMMAND, 28881);
  EXPECT_EQ(1u, background->colour) << "the current scheme";
  // The numbers just before the list and beyond its three schemes lie near the valid range and
  // must be ignored, not bent to the nearest scheme.
  frame->SendMessage(WM_COMMAND, 28889);
  frame->SendMessage(WM_COMMAND, 28879);
  EXPECT_EQ(1u, background->colour) << "no scheme of those numbers";
  frame->SendMessage(WM_COMMAND, 28882);
  EXPECT_EQ(16711680u, background->colour);
  *background = kept;
}

// The font scheme items list the first ten schemes once each, the current
// one checked, after the items before the placeholder; a menu update on the
// list lists them again; choosing another applies its fonts at the zoom of
// 1, the current one or a number beyond the list nothing. Without a scheme
// the placeholder stays.
TEST_F(ChildFrameTest, TheFontSchemeItemsListTenSchemesAndApplyTheChosenOne) {
  WriteFileBytes(folder_.Native("Setting/windowstyle.ini"),
                 "[页面风格]\r\n当前风格=经典\r\n字体模板=F2\r\n[经典]\r\n风格ID=1\r\n");
  GetPublicData()->LoadCurrentPageStyle();
  CChildFrame* frame = AddFrame("字体");
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, 28773, "窗口字体缩小");
  menu.AppendMenu(MF_STRING, FontSchemePlaceholder, "无");
  CCmdUI none = MenuUpdate(menu, FontSchemePlaceholder, 1);
  frame->OnUpdateMenuCommand(&none);
  EXPECT_EQ((std::vector<std::string>{"28773 窗口字体缩小", "28878 无"}), MenuItems(menu)) << "no scheme file";
  std::string schemes;
  // Scheme i has the height -(8 + i), so the fifth has -13 and can be recognised by it. Eleven are
  // written to pass the limit of ten.
  for (int i = 1; i <= 11; ++i)
    schemes += "[F" + std::to_string(i) + "]\r\n指数条-2001=2;2001;-" + std::to_string(8 + i) +
               ";0;0;0;400;0;0;0;134;0;0;0;0;宋体\r\n";
  // F3 appears a second time with another height. The list must show the name once, which the
  // exact comparison with ten entries proves.
  schemes += "[F3]\r\n指数条-2001=2;2001;-30;0;0;0;400;0;0;0;134;0;0;0;0;宋体\r\n";
  WriteFileBytes(folder_.Native("Setting/FontTempl.cfg"), schemes);
  CPublicData& data = *GetPublicData();
  data.InitProperties();
  FontProperty* strip = data.FindFontProperty(2001);
  ASSERT_NE(nullptr, strip);
  LOGFONT kept{};
  const bool hadFont = strip->GetLogFont(kept);
  std::vector<std::string> listed = {"28773 窗口字体缩小"};
  for (int i = 1; i <= 10; ++i)
    listed.push_back(std::to_string(FirstFontSchemeItem + i - 1) + " F" + std::to_string(i) +
                     (i == 2 ? " checked" : ""));
  // The first round fills from the placeholder, the second from an item of the finished list, as
  // when the menu is opened again. Both must give the same ten items and no doubles.
  for (UINT first : {FontSchemePlaceholder, FirstFontSchemeItem}) {
    CCmdUI cmd = MenuUpdate(menu, first, 1);
    frame->OnUpdateMenuCommand(&cmd);
    EXPECT_EQ(listed, MenuItems(menu)) << first;
    EXPECT_EQ(cmd.m_nIndexMax, cmd.m_nIndex + 1) << "the loop ends after the names";
  }
  // 1.5 serves as a mark: applying a scheme sets the zoom to 1, so an unchanged 1.5 means that
  // nothing was applied.
  data.fontZoom = 1.5f;
  frame->SendMessage(WM_COMMAND, FirstFontSchemeItem + 1);
  EXPECT_EQ(1.5f, data.fontZoom) << "the current scheme";
  frame->SendMessage(WM_COMMAND, FirstFontSchemeItem + 10);
  EXPECT_EQ(1.5f, data.fontZoom) << "the eleventh is not listed";
  frame->SendMessage(WM_COMMAND, FirstFontSchemeItem + 4);
  EXPECT_EQ(1.0f, data.fontZoom);
  LOGFONT description{};
  ASSERT_TRUE(strip->GetLogFont(description));
  EXPECT_EQ(-13, description.lfHeight) << "the fifth scheme";
  // The font object belongs to the global data and now has the fifth scheme's form. It is made
  // again from the description saved earlier, if there was one.
  if (hadFont) {
    strip->font->DeleteObject();
    strip->font->CreateFontIndirect(&kept);
  }
}

// A page view that records the chart steps it is sent.
class ChartStepProbe : public CQVView {
 public:
  // The step arrives as a window message, so it is caught here and then passed on to the base
  // class as usual.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_USER + 101) steps.push_back({int(wParam), int(lParam)});
    return CQVView::WindowProc(message, wParam, lParam);
  }
  // Gives back the stock member as the test set it, so the instrument under test is not replaced
  // by any search of the base class.
  StockUserInfo* GetCurrentStock() override { return currentStock; }
  std::vector<std::pair<int, int>> steps;
};

// The chart steps move or zoom the chart of a named instrument other than
// the major index on a chart (page type 4 or 5, whatever the view mode)
// with an active pane; their items are enabled with an instrument there.
TEST_F(ChildFrameTest, TheChartStepsGoToAChartOfANamedInstrument) {
  CChildFrame* frame = AddFrame("图");
  ChartStepProbe view;
  ASSERT_TRUE(view.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD, CRect(0, 0, 30, 20), frame, 7));
  // This is the base's SetActiveView, which takes a quote view and is the one the chart commands
  // look at. The MFC function of the same name would not set it.
  frame->CQVBaseMainFrame::SetActiveView(&view);
  StockUserInfo stock;
  memset(&stock.codeInfo, 0, sizeof stock.codeInfo);
  memset(stock.name, 0, sizeof stock.name);
  memcpy(stock.codeInfo.code, "AU9999", 6);
  // Name and code were cleared over their full width before, so the copied bytes are followed by
  // zeros. An empty name is one of the conditions tested later.
  memcpy(stock.name, "黄金", strlen("黄金"));
  CQVBase pane;
  view.currentStock = &stock;
  view.activePane = &pane;
  auto enabled = [&](UINT id) { return MenuItemEnabled(frame, id); };
  frame->SendMessage(WM_COMMAND, 28782);
  EXPECT_TRUE(view.steps.empty()) << "not on a chart";
  EXPECT_EQ(0, enabled(28782));
  // The view mode and the page type are separate values. A mode of 4 must not pass for a chart;
  // only the page type makes it one.
  view.SetViewMode(4);
  EXPECT_EQ(0, enabled(28782)) << "the view mode is no page type";
  view.SetViewMode(1);
  view.SetPageType(4);
  EXPECT_EQ(1, enabled(28789));
  frame->SendMessage(WM_COMMAND, 28782);
  view.SetPageType(5);
  frame->SendMessage(WM_COMMAND, 28789);
  // The second number of a step is the command's distance from 28782: that command itself gives 0
  // and 28789 gives 7. The first number is the same for both.
  EXPECT_EQ((std::vector<std::pair<int, int>>{{0x4000000, 0}, {0x4000000, 7}}), view.steps);
  // Each following command lacks one thing: the pane, the name, or an instrument other than
  // 000001. What was taken away is put back before the next, so only one condition fails at a
  // time.
  view.activePane = nullptr;
  frame->SendMessage(WM_COMMAND, 28783);
  view.activePane = &pane;
  memset(stock.name, 0, sizeof stock.name);
  frame->SendMessage(WM_COMMAND, 28784);
  memcpy(stock.name, "上证", strlen("上证"));
  memcpy(stock.codeInfo.code, "000001", 6);
  frame->SendMessage(WM_COMMAND, 28785);
  EXPECT_EQ(2u, view.steps.size()) << "no pane, no name, the major index: nothing";
  // Item and command are judged differently: the item asks only for an instrument on a chart, so
  // it is enabled for the major index although the command does nothing there.
  EXPECT_EQ(1, enabled(28785));
  view.currentStock = nullptr;
  EXPECT_EQ(0, enabled(28785));
  // The pane is declared after the view and so destroyed before it. The pointers are cleared so
  // that the view does not end with addresses of dead objects.
  view.activePane = nullptr;
}

TEST_F(ChildFrameTest, AUserBlockCommandShowsTheBlocksReportInTheMarketReportPage) {
  CChildFrame* self = AddFrame("自身");
  CChildFrame* report = AddFrame("市场报价");
  ReportProbe view;
  ASSERT_TRUE(view.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD, CRect(0, 0, 30, 20), report, 7));
  report->CQVBaseMainFrame::SetActiveView(&view);
  std::vector<int> opened;
  DocumentServices documents;
  // Notes the page asked for and hands back the report frame, which has the recording view as its
  // active view. The request can then be followed to the end without any real document.
  documents.openSystemPage = [&](int id, bool, int) -> CQVChildFrame* {
    opened.push_back(id);
    return report;
  };
  InstallDocumentServices(documents);
  // Command 29833 is the second block's. Without a block file there is no block to show, and the
  // page is not even opened.
  self->SendMessage(WM_COMMAND, 29833);
  EXPECT_TRUE(opened.empty()) << "no user blocks, no report";
  WriteFileBytes(folder_.Native("Block/UsrDefblock.def"), "[自定义板块]\r\n甲=\r\n乙=\r\n");
  const int refreshes = report->RefreshCount();
  self->SendMessage(WM_COMMAND, 29833);
  self->SendMessage(WM_COMMAND, 29840);
  EXPECT_EQ((std::vector<int>{26201, 26201}), opened);
  // The type tells the two results apart: 5121 is 0x1401 and goes with the block's name, 4353 is
  // 0x1101 and comes with an empty name. Command 29840 is beyond the two blocks and takes the
  // second form.
  EXPECT_EQ((std::vector<std::string>{"130 33536 5121 乙", "130 33536 4353 "}), view.shown)
      << "the second block by its name, a place without a block every user block";
  EXPECT_EQ(refreshes + 2, report->RefreshCount());
  // without the market report page a page opened for the request shows it
  std::vector<int> requested;
  // The report page now fails to open, so the request itself is offered to openPageForRequest. The
  // frame returned there has to receive the same request as in the usual way.
  documents.openSystemPage = [](int, bool, int) -> CQVChildFrame* { return nullptr; };
  documents.openPageForRequest = [&](const DisplayRequest& request) -> CQVChildFrame* {
    requested.push_back(request.kind);
    return report;
  };
  InstallDocumentServices(documents);
  self->SendMessage(WM_COMMAND, 29832);
  EXPECT_EQ(std::vector<int>{130}, requested);
  ASSERT_EQ(3u, view.shown.size());
  EXPECT_EQ("130 33536 5121 甲", view.shown[2]);
  InstallDocumentServices(DocumentServices());
}

TEST_F(ChildFrameTest, TheQuoteViewOfAFrameAndTheShellsDialogs) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP, CRect(0, 0, 300, 200), nullptr, 0));
  ProbeView view;
  ASSERT_TRUE(view.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &host, 7));
  EXPECT_EQ(&view, FindQuoteView(&host, nullptr)) << "the frame's first child";
  // from a window inside a page: the window just below the page frame
  CChildFrame* page = AddFrame("页");
  ProbeView inner;
  ASSERT_TRUE(inner.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), page, 8));
  CWnd button;
  // The button sits inside the quote view. The search starts from it and goes up until just below
  // the page frame, which is the view and not the button.
  ASSERT_TRUE(button.CreateEx(0, "BUTTON", "b", WS_CHILD, CRect(0, 0, 10, 10), &inner, 9));
  EXPECT_EQ(&inner, FindQuoteView(nullptr, &button));
  CWnd plain;
  ASSERT_TRUE(plain.CreateEx(0, "BUTTON", "p", WS_CHILD, CRect(0, 0, 10, 10), page, 10));
  // This button is itself the window just below the page frame, but it is no quote view, so the
  // answer is null and not a wrong cast.
  EXPECT_EQ(nullptr, FindQuoteView(nullptr, &plain));
  EXPECT_EQ(nullptr, FindQuoteView(nullptr, nullptr));

  // without the tool dialogs the input is cancelled and there is no box
  EXPECT_EQ(CString(), PromptInputText("输入", "名称", "x", 0, 0));
  EXPECT_EQ(nullptr, ShowBlockIncludeDialog(1, page));
  // Writes its calls into a log shared with the test. It keeps only a pointer, so the dialog has
  // to be gone before the log is.
  struct Recorder : BlockIncludeDialog {
    explicit Recorder(std::vector<std::string>* log) : log(log) {}
    void SetValue(LPARAM v) override { log->push_back("value " + std::to_string(v)); }
    void Refresh() override { log->push_back("refresh"); }
    void Show() override { log->push_back("show"); }
    std::vector<std::string>* log;
  };
  std::vector<std::string> log;
  int made = 0;
  ShellDialogs dialogs;
  // The text is filled in also when the function answers false. That shows the caller drops it on
  // cancel and returns an empty text.
  dialogs.inputText = [](const char* title, const char* label, const char* initial, int, int, CString& text) {
    text = CString(initial) + "!";
    return std::string(title) == "输入" && label != nullptr;
  };
  dialogs.makeBlockInclude = [&](LPARAM value, CWnd*) {
    ++made;
    log.push_back("made " + std::to_string(value));
    return std::make_unique<Recorder>(&log);
  };
  InstallShellDialogs(dialogs);
  EXPECT_EQ(CString("x!"), PromptInputText("输入", "名称", "x", 0, 0));
  EXPECT_EQ(CString(), PromptInputText("别的", "名称", "x", 0, 0)) << "cancelled";
  BlockIncludeDialog* one = ShowBlockIncludeDialog(1, page);
  BlockIncludeDialog* two = ShowBlockIncludeDialog(2, page);
  EXPECT_EQ(one, two);
  EXPECT_EQ(1, made) << "one dialog, with the second value";
  // The first value goes in when the dialog is made, so no "value 1" appears. The second reaches
  // the existing dialog through SetValue, and both times it is refreshed before it is shown.
  EXPECT_EQ((std::vector<std::string>{"made 1", "refresh", "show", "value 2", "refresh", "show"}), log);
  // The dialog is held by the global objects. Releasing them destroys it while the log it points
  // to still exists.
  ReleaseGlobalObjects();
  InstallShellDialogs(ShellDialogs());
  inner.DestroyWindow();
  view.DestroyWindow();
  host.DestroyWindow();
}

}  // namespace

// A page view that keeps the keys it gets, and hands Escape back to its frame.
class KeyTestView : public CView {
  DECLARE_DYNCREATE(KeyTestView)
 public:
  void OnDraw(CDC*) override {}
  // The keys are kept in a static member because the frame creates the view from its runtime class
  // and the test has no object to ask. The list is cleared before use for the same reason.
  static std::vector<UINT> keys;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KEYDOWN) {
      keys.push_back(UINT(wParam));
      // Sending Escape back to the parent imitates a view that does not want the key. The frame
      // would normally pass keys to the view, so this would circle without end if the frame did
      // not notice it.
      if (wParam == VK_ESCAPE) return GetParent()->SendMessage(WM_KEYDOWN, wParam, lParam);
      return 0;
    }
    return CView::WindowProc(message, wParam, lParam);
  }
};
IMPLEMENT_DYNCREATE(KeyTestView, CView)
std::vector<UINT> KeyTestView::keys;

namespace {

TEST_F(ChildFrameTest, KeysOfTheFrameGoToTheActivePageViewAndEnterForgetsTheDraggedCode) {
  // The dragged code is looked up among the known instruments, so its market has to be applied
  // first: the one instrument of kind 0x6200 is G00001.
  const std::string answer = InitAnswer({EncodeMarket(Market("黄金", 0x6200, {{0x6200, 1}}))});
  int32_t status = 0;
  InitDataServices services;
  services.prepareTrendFile = [](CQVBourseInfo*) {};
  services.saveMarket = [](CQVBourseInfo*) {};
  SetInitDataServices(services);
  ApplyInitData(reinterpret_cast<const uint8_t*>(answer.data()), int32_t(answer.size()), 1, 0, &status, nullptr);
  SetInitDataServices(InitDataServices());
  CodeInfo dragged{};
  dragged.type = 0x6200;
  memcpy(dragged.code, "G00001", 6);
  CopyDragData(&dragged);
  // A lookup with a null key uses the dragged code. Finding it here confirms the starting point,
  // so that the null answer after Enter means the code was forgotten.
  ASSERT_NE(nullptr, FindStockInfo(nullptr, false));

  CCreateContext context;
  context.m_pNewViewClass = RUNTIME_CLASS(KeyTestView);
  auto* frame = new CChildFrame;
  ASSERT_TRUE(frame->LoadFrame(129, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, frame_, &context));
  frame->MDIActivate();
  KeyTestView::keys.clear();
  frame->SendMessage(WM_KEYDOWN, VK_F5, 0);
  EXPECT_NE(nullptr, FindStockInfo(nullptr, false)) << "only Enter forgets the code";
  frame->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(nullptr, FindStockInfo(nullptr, false));
  // a key the view hands back ends there
  frame->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  // Each key reached the view once, Escape included, although it was returned to the frame.
  EXPECT_EQ((std::vector<UINT>{VK_F5, VK_RETURN, VK_ESCAPE}), KeyTestView::keys);
  EXPECT_NE(nullptr, frame->CMDIChildWnd::GetActiveView());
  frame->DestroyWindow();
}

}  // namespace

namespace {

TEST_F(ChildFrameTest, PagesOpenByNameInAFramesStead) {
  CChildFrame* self = AddFrame("自身");
  CChildFrame* report = AddFrame("报价页");
  CChildFrame* menu = AddFrame("菜单页");
  CChildFrame* user = AddFrame("用户页框");
  std::vector<int> systemOpened;
  // The opening function reads this variable at each call, so the test can switch between a page,
  // the asking frame itself and a failure without installing new services.
  CChildFrame* systemAnswer = report;
  DocumentServices documents;
  documents.openSystemPage = [&](int id, bool, int) -> CQVChildFrame* {
    systemOpened.push_back(id);
    if (id == 30134) return menu;
    return id == 26201 || id == 26024 ? static_cast<CQVChildFrame*>(systemAnswer) : nullptr;
  };
  InstallDocumentServices(documents);
  PageServices pages;
  // Two names are system pages with their ids; any other name gives 0 and is treated as a user
  // page, which is looked up by its record.
  pages.systemPageId = [](const CString& name) { return name == "市场报价" ? 26201 : name == "分析报表" ? 26024 : 0; };
  bool opens = true;
  pages.findRecord = [](const CString& name, FramePage& record) {
    if (name != "我的页面") return false;
    record.name = name;
    return true;
  };
  pages.openPage = [&](const FramePage&) -> CQVChildFrame* { return opens ? user : nullptr; };
  SetPageServices(pages);

  // An empty page name means staying in the frame, so the frame that asked comes back and no page
  // is opened.
  EXPECT_EQ(self, OpenPageInFrame(self, "", "AU9999"));
  // a system page is opened by its id and filed under its name
  FramePage named = report->GetPageRecord();
  named.name = "市场报价";
  report->ApplyPageInfo(named, false);
  EXPECT_EQ(report, OpenPageInFrame(self, "市场报价", ""));
  EXPECT_EQ(report, FindOpenPage("市场报价"));
  // the system page that is the frame's own
  systemAnswer = self;
  EXPECT_EQ(self, OpenPageInFrame(self, "分析报表", ""));
  // a system page that does not open: the market report instead
  systemAnswer = nullptr;
  systemOpened.clear();
  // Two openings are tried, the page asked for and then the market report. Both fail here, so the
  // result is null, but the order of ids shows the fallback.
  EXPECT_EQ(nullptr, OpenPageInFrame(self, "分析报表", ""));
  EXPECT_EQ((std::vector<int>{26024, 26201}), systemOpened);
  // a user page opens from its record and is asked for its first command
  systemOpened.clear();
  boxes_.clear();
  EXPECT_EQ(user, OpenPageInFrame(self, "我的页面", ""));
  EXPECT_EQ(user, FindOpenPage("我的页面"));
  // The user page's record names no command, so its first command is 0. That leads to one more
  // opening, of page 30134, in addition to the user page itself.
  EXPECT_EQ((std::vector<int>{30134}), systemOpened) << "command 0 opens the menu page";
  EXPECT_TRUE(boxes_.empty());
  // a user page without a record, or one that does not open, says so
  EXPECT_EQ(nullptr, OpenPageInFrame(self, "没有的页面", ""));
  // The record is still found but opening it now fails. The user gets the same message as for a
  // missing record, each with the name asked for.
  opens = false;
  EXPECT_EQ(nullptr, OpenPageInFrame(self, "我的页面", ""));
  ASSERT_EQ(2u, boxes_.size());
  EXPECT_EQ(" 抱歉！ \"没有的页面\" 页面不存在或已经损坏,请重新建立。", boxes_[0]);
  EXPECT_EQ(" 抱歉！ \"我的页面\" 页面不存在或已经损坏,请重新建立。", boxes_[1]);
  EXPECT_TRUE(IsPageLoading()) << "the page-data flag is set again after an opening";
  InstallDocumentServices(DocumentServices());
}

}  // namespace

namespace {

class CountingFrame : public CChildFrame {
 public:
  // Counts instead of drawing, so a redraw can be seen on frames that were never shown.
  void RedrawAllPanes() override { ++redraws; }
  int redraws = 0;
};

TEST_F(ChildFrameTest, AColourOrFontChangeRedrawsEveryPageFrame) {
  std::vector<CountingFrame*> frames;
  for (const char* name : {"一", "二", "三"}) {
    auto* frame = new CountingFrame;
    FramePage record;
    record.name = name;
    ASSERT_TRUE(frame->CreatePageFrame(frame_, record));
    frames.push_back(frame);
  }
  EXPECT_EQ(1, ApplyColorFontToAll(frames[0]));
  for (CountingFrame* frame : frames) EXPECT_EQ(1, frame->redraws);
  // before the main frame only the frame that asks
  CWinThread* thread = AfxGetThread();
  // The page frames are found through the thread's main window. Setting that to null for a moment
  // gives the state before the main frame exists, in which only the asking frame can be reached.
  CWnd* main = thread ? thread->m_pMainWnd : nullptr;
  ASSERT_NE(nullptr, main);
  thread->m_pMainWnd = nullptr;
  ApplyColorFontToAll(frames[1]);
  // Put back right after the call and before the checks, since closing down the fixture needs the
  // main window.
  thread->m_pMainWnd = main;
  EXPECT_EQ(1, frames[0]->redraws);
  EXPECT_EQ(2, frames[1]->redraws);
  EXPECT_EQ(1, frames[2]->redraws);
}

}  // namespace

namespace {

TEST_F(ChildFrameTest, RequestsAreCollectedFromTheFramesPageOrFromEveryPageFrame) {
  CChildFrame* first = AddFrame("一");
  CChildFrame* second = AddFrame("二");
  StockUserInfo a, b;
  std::vector<std::string> asked;
  // The hook adds one instrument and, if lists for them are given, one request and its length.
  // Requests and lengths grow together, which the caller relies on to pair them.
  GetFrameHooks().collectRequests = [&](CQVChildFrame* frame, StockList* stocks, int serial, RequestList* requests,
                                        LengthList* lengths) {
    asked.push_back(std::string(frame->GetPageRecord().name) + " " + std::to_string(serial));
    stocks->push_back(frame == first ? &a : &b);
    if (requests) requests->push_back(new uint8_t[4]());
    if (lengths) lengths->push_back(4);
  };
  StockList stocks;
  CQVBaseMainFrame& base = *second;
  // The return value is the length of the stock list and not what was added: the second call uses
  // the same list and therefore gives 2. Both ask only the frame they are called on.
  EXPECT_EQ(1, base.MakeViewRequests(&stocks, 7, nullptr, nullptr));
  EXPECT_EQ(2, base.GetPushStocks(&stocks, 7, nullptr, nullptr));
  EXPECT_EQ((std::vector<std::string>{"二 7", "二 7"}), asked);
  asked.clear();
  stocks.clear();
  RequestList requests;
  LengthList lengths;
  // every page frame of the client, into the same lists
  const int count = base.MakeViewRequestsEx(&stocks, 8, &requests, &lengths);
  EXPECT_EQ(int(stocks.size()), count);
  EXPECT_GE(count, 2);
  EXPECT_NE(asked.end(), std::find(asked.begin(), asked.end(), "一 8"));
  EXPECT_NE(asked.end(), std::find(asked.begin(), asked.end(), "二 8"));
  EXPECT_EQ(requests.size(), lengths.size());
  // The request buffers belong to the caller and were made with new[], so they are freed here.
  for (uint8_t* packet : requests) delete[] packet;
  GetFrameHooks().collectRequests = nullptr;
}

}  // namespace

// The multi-period line (29863) reaches the page only once the frame's
// prompt confirms it, ahead of the page's own handling; other periods and
// a switch made under MultiPeriodPromptOff are not asked.
TEST_F(ChildFrameTest, TheMultiPeriodLineReachesThePageOnlyAfterThePromptConfirmsIt) {
  struct RecordingView : CView {
    void OnDraw(CDC*) override {}
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* info) override {
      // The handler info is null when a command is really carried out; with info the framework is
      // only asking who would handle it. Recording those questions too would count a command
      // twice.
      if (code == CN_COMMAND && !info && id >= 29855 && id <= 29864) {
        commands.push_back(id);
        return TRUE;
      }
      return CView::OnCmdMsg(id, code, extra, info);
    }
    std::vector<UINT> commands;
  };
  // The prompt is a function without captures, so its counter and its answer have to be static to
  // be reached from it.
  static int asked = 0;
  static bool answer = false;
  SetMultiPeriodPrompt([](CWnd*) {
    ++asked;
    return answer;
  });
  CChildFrame* frame = AddFrame("周期");
  auto* view = new RecordingView;  // deleted with its window
  ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), frame, AFX_IDW_PANE_FIRST + 1));
  frame->CMDIChildWnd::SetActiveView(view, FALSE);
  frame->SendMessage(WM_COMMAND, 29863);
  EXPECT_EQ(1, asked);
  EXPECT_TRUE(view->commands.empty()) << "declined, the page keeps its period";
  answer = true;
  frame->SendMessage(WM_COMMAND, 29863);
  frame->SendMessage(WM_COMMAND, 29862);
  {
    // The guard turns the prompt off for its lifetime, here the one command inside the braces. The
    // command then reaches the page at once and the number of questions does not rise.
    MultiPeriodPromptOff off;
    frame->SendMessage(WM_COMMAND, 29863);
  }
  EXPECT_EQ(2, asked);
  // Three of the five sends... the declined one is missing, the confirmed one and the one under
  // the guard are there, and 29862 passed without a question.
  EXPECT_EQ((std::vector<UINT>{29863, 29862, 29863}), view->commands);
  SetMultiPeriodPrompt(nullptr);
}

namespace {
// An analysis unit whose lock bits the test sets.
class LockedUnitProbe : public CQVView {
 public:
  // Answers only from the bits the test sets, so the real style of the window plays no part in the
  // check marks.
  uint32_t TestViewStyle(uint32_t bits) const override { return style & bits; }
  uint32_t style = 0;
};
}  // namespace

// The unit menu's locks show a check mark while the unit the user works in
// has that lock; without a unit none does.
TEST_F(ChildFrameTest, TheUnitLocksAreCheckedByTheLocksOfTheUnitInUse) {
  CChildFrame* frame = AddFrame("单元");
  LockedUnitProbe unit;
  ASSERT_TRUE(unit.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD, CRect(0, 0, 30, 20), frame, 7));
  const FramePaneServices saved = InstalledFramePanes();
  FramePaneServices panes;
  CWnd* current = &unit;
  // The current pane is read through a reference at each call. Setting it to null later gives the
  // case without a unit and needs no new installation.
  panes.currentPane = [&](CQVChildFrame*) { return current; };
  panes.isSplitView = [](CWnd* window) { return dynamic_cast<LockedUnitProbe*>(window) != nullptr; };
  InstallFramePanes(panes);
  struct Probe : CCmdUI {
    // The start value -1 is neither checked nor unchecked, so an expected 0 proves that the
    // handler really cleared the mark.
    int checked = -1;
    void SetCheck(int value) override { checked = value; }
  };
  auto checked = [&](UINT id) {
    Probe probe;
    probe.m_nID = id;
    frame->OnUpdateMenuCommand(&probe);
    return probe.checked;
  };
  // One bit belongs to each lock: 2048 for item 40510, 8192 for 40511 and 0x4000 for 40512. The
  // bits 256 and 1024 are set in the last two rows to show that other style bits do not change the
  // marks.
  const struct {
    uint32_t style;
    int unitLock, widthLock, heightLock;
  } cases[] = {
      {0, 0, 0, 0},         {2048, 1, 0, 0}, {8192, 0, 1, 0}, {0x4000, 0, 0, 1}, {2048 | 8192 | 0x4000 | 256, 1, 1, 1},
      {256 | 1024, 0, 0, 0}};
  for (const auto& c : cases) {
    unit.style = c.style;
    EXPECT_EQ(c.unitLock, checked(40510)) << c.style;
    EXPECT_EQ(c.widthLock, checked(40511)) << c.style;
    EXPECT_EQ(c.heightLock, checked(40512)) << c.style;
  }
  current = nullptr;
  EXPECT_EQ(0, checked(40510)) << "no unit";
  // The services hold references to locals of this test, so the saved ones are put back before it
  // ends.
  InstallFramePanes(saved);
}

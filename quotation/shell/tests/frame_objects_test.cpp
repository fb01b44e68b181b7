// A page frame's progress window of downloads and its stop question, the
// downloads of a list over a real HTTP server on loopback, the drags that
// go to the page view with Ctrl, as a display item or to the broker list,
// and the charts' object commands through the frame.
#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formulary/engine/LineRecords.h"
#include "platform/paths.h"
#include "platform/user_test.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/datalink/InstallProgress.h"
#include "quotation/foundation/config/ModuleVersions.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/DownloadService.h"
#include "quotation/shell/FrameServices.h"
#include "quotation/shell/ObjectDialogs.h"
#include "quotation/shell/ProgressWindow.h"
#include "quotation/shell/TesselApp.h"
#include "quotation/shell/tests/main_frame_fixture.h"
#include "quotation/shell/tests/page_view_fixture.h"
#include "quotation/shell/tests/pump_until.h"
#include "../../../tradeapi/tests/support.h"

using namespace qshell;

namespace {

using shelltest::NamedViewClass;
using RecordingView = shelltest::RecordingPageView;

// A page frame that records its commands.
class RecordingFrame : public CChildFrame {
 public:
  std::vector<UINT> commands;
  std::vector<std::string> packets;
  void SendRequestPacket(const void* packet, int length, int, int) override {
    packets.emplace_back(static_cast<const char*>(packet), size_t(length));
  }

 protected:
  // the version list command is left to the frame's own map
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    const UINT id = LOWORD(wParam);
    if (id == 26106 || (id >= 41122 && id <= 41222)) return CChildFrame::OnCommand(wParam, lParam);
    commands.push_back(UINT(LOWORD(wParam)));
    return TRUE;
  }
};

class FrameObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFirstFrameFlags();
    main_ = shelltest::StartMainFrame(app_, shelltest::QuietFrameHooks(), boxes_, [this] { return answer_; });
    ASSERT_NE(nullptr, main_);
    frame_ = new RecordingFrame;
    FramePage record;
    record.name = "下载";
    ASSERT_TRUE(frame_->CreatePageFrame(main_, record));
    DownloadProcessingFlag().store(0);
  }
  void TearDown() override {
    ReleaseDownloadProgressWindow();
    SetProgressWindowFactory(nullptr);
    SetDownloadRoutine(nullptr);
    DownloadProcessingFlag().store(0);
    shelltest::StopMainFrame(app_, main_);
  }
  RecordingView* AddView(CRuntimeClass* named) {
    auto* view = new RecordingView(named);
    EXPECT_TRUE(view->CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), frame_, 1));
    views_.emplace_back(view);
    return view;
  }
  LRESULT Status(int32_t state, int32_t total = 0, int32_t done = 0) {
    return frame_->SendMessage(RegisteredMessage(MessageId::DownloadData), 2,
                               reinterpret_cast<LPARAM>(new install::DataInstallProgress{state, total, done, "", 2}));
  }
  HWND ProgressHwnd() {
    auto* window = dynamic_cast<CWnd*>(DownloadProgressWindow());
    return window ? window->GetSafeHwnd() : nullptr;
  }

  TempProgramFolder folder_;
  CQVControlApp app_;
  CMainFrame* main_ = nullptr;
  RecordingFrame* frame_ = nullptr;
  std::vector<std::string> boxes_;
  int answer_ = IDNO;
  std::vector<std::unique_ptr<RecordingView>> views_;
};

TEST_F(FrameObjectsTest, TheDownloadStatesDriveTheProgramsOneProgressWindowAndItsStopAsksFirst) {
  EXPECT_EQ(reinterpret_cast<LRESULT>(&DownloadProcessingFlag()), Status(0));
  HWND window = ProgressHwnd();
  ASSERT_NE(nullptr, window);
  EXPECT_FALSE(::IsWindowVisible(window)) << "shown with its first progress";
  EXPECT_EQ("准备...", platform::test::Text(platform::test::FindControl(window, ProgressTextId)));
  Status(4, 200, 50);
  EXPECT_EQ(window, ProgressHwnd()) << "one window for the program";
  EXPECT_TRUE(::IsWindowVisible(window));
  EXPECT_EQ("进行中: 50 / 200", platform::test::Text(platform::test::FindControl(window, ProgressTextId)));
  EXPECT_EQ(LRESULT(ProgressBarRange / 4),
            ::SendMessage(platform::test::FindControl(window, ProgressBarId), PBM_GETPOS, 0, 0));

  // Stop while the transfer runs asks; No keeps it going
  const unsigned stops = DownloadStopCount();
  // (the close button's press asks nothing)
  const LPARAM close = (LPARAM)::GetDlgItem(window, IDCANCEL);
  ASSERT_NE(0, close);
  ::SendMessage(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_HILITE), close);
  EXPECT_TRUE(boxes_.empty());
  ::SendMessage(window, WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(std::vector<std::string>{"当前正在处理，是否终止？"}, boxes_);
  EXPECT_TRUE(::IsWindow(window));
  EXPECT_EQ(1, DownloadProcessingFlag().load());
  // Yes stops it and closes the window
  answer_ = IDYES;
  ::SendMessage(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_EQ(nullptr, DownloadProgressWindow());
  EXPECT_EQ(0, DownloadProcessingFlag().load());
  EXPECT_EQ(stops + 1, DownloadStopCount());
  EXPECT_FALSE(DownloadProgress().exists);
  // a progress after the user's stop shows nothing
  Status(5, 10, 5);
  EXPECT_EQ(nullptr, DownloadProgressWindow());

  // the end of a transfer closes the window and its processing state
  boxes_.clear();
  Status(0);
  window = ProgressHwnd();
  ASSERT_NE(nullptr, window);
  Status(2);
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_EQ(0, DownloadProcessingFlag().load());
  EXPECT_EQ(stops + 1, DownloadStopCount()) << "the end is no stop";
  EXPECT_TRUE(boxes_.empty());
}

// A progress window without a window: what the downloads showed in it.
struct ShownProgress {
  int made = 0, closed = 0;
  std::vector<std::string> texts;
};
class FrameRecordingProgress : public ProgressWindow {
 public:
  FrameRecordingProgress(ShownProgress& shown, std::function<void()> closed)
      : shown_(shown), closed_(std::move(closed)) {
    ++shown_.made;
  }
  bool Exists() override { return true; }
  void AddMessage(const CString& text) override { shown_.texts.push_back(text.GetString()); }
  void SetPos(double) override {}
  void SetMode(int) override {}
  void ShowProgress() override {}
  bool IsShown() override { return false; }
  void DestroyProgress() override {
    ++shown_.closed;
    closed_();
    delete this;
  }

 private:
  ShownProgress& shown_;
  std::function<void()> closed_;
};

TEST_F(FrameObjectsTest, AListIsFetchedFileByFileFromTheDownloadAddressIntoTheSettingFolder) {
  const std::string python = testsupport::FindProgram("python3");
  if (python.empty()) GTEST_SKIP() << "python3 is not there";
  testsupport::TempDir site;
  std::string big(300000, 0);
  for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7 + i / 251);
  // the address is a folder of the server
  ASSERT_EQ(0, mkdir(site.File("files").c_str(), 0755));
  testsupport::WriteFile(site.File("files/a.dat"), big);
  testsupport::WriteFile(site.File("files/b.dat"), "bee");
  testsupport::WriteFile(site.File("files/c.dat"), "sea");
  testsupport::WriteFile(site.File("evil.dat"), "x");
  testsupport::Child http;
  ASSERT_TRUE(http.Start(testsupport::HttpServerCommand(python, site.Path()), site.File("server.log")));
  const int port = testsupport::HttpServerPort(site.File("server.log"), 10000);
  ASSERT_GT(port, 0) << testsupport::ReadFile(site.File("server.log"));
  // a profile of the test's own program folder
  const std::string profile = folder_.Native("Setting/Orionel.ini");
  app_.m_pszProfileName = profile.c_str();
  // the program has no download service without an address
  EXPECT_FALSE(EnsureDownloadService());
  app_.WriteProfileString(DownloadAddressSection, DownloadAddressKey,
                          ("http://127.0.0.1:" + std::to_string(port) + "/files").c_str());
  ASSERT_TRUE(EnsureDownloadService());
  ShownProgress shown;
  SetProgressWindowFactory(
      [&shown](CWnd*, std::function<void()> closed) { return new FrameRecordingProgress(shown, std::move(closed)); });
  ForgetDownloadedFiles();

  const std::string setting = platform::NativePath(GetSystemPath(4).GetString());
  {
    DownloadRequest request;
    request.names = {"a.dat", "b.dat", "c.dat"};
    EXPECT_EQ(0,
              frame_->SendMessage(RegisteredMessage(MessageId::DownloadData), 10, reinterpret_cast<LPARAM>(&request)));
  }
  ASSERT_TRUE(PumpUntil([&] { return shown.closed == 3; })) << shown.made << " " << shown.closed;
  EXPECT_EQ(3, shown.made) << "a window per file";
  EXPECT_TRUE(big == ReadFileBytes(setting + "a.dat")) << FileSize(setting + "a.dat");
  EXPECT_EQ("bee", ReadFileBytes(setting + "b.dat"));
  EXPECT_EQ("sea", ReadFileBytes(setting + "c.dat"));
  EXPECT_FALSE(FileExists(setting + "a.dat.part"));
  EXPECT_NE(std::find(shown.texts.begin(), shown.texts.end(), "进行中: 300000 / 300000"), shown.texts.end());
  EXPECT_TRUE(DownloadWroteFile("b.dat"));
  EXPECT_EQ(0, DownloadProcessingFlag().load());

  // an update program this run downloaded is never started, even when the
  // program folder holds one of that name
  testsupport::WriteFile(site.File("files/AutoExe.EXE"), "#!/bin/sh\n");
  {
    DownloadRequest request;
    request.flags = DownloadFlags::OneFile;
    request.name = "AutoExe.EXE";
    const int before = shown.closed;
    frame_->SendMessage(RegisteredMessage(MessageId::DownloadData), 4, reinterpret_cast<LPARAM>(&request));
    ASSERT_TRUE(PumpUntil([&] { return shown.closed == before + 1; }));
  }
  ASSERT_TRUE(DownloadWroteFile("AutoExe.EXE"));
  struct UpdateHost : FrameServiceHost {
    CString folder;
    int exits = 0, starts = 0;
    CString ProgramFolder() override { return folder; }
    void Log(const CString&) override {}
    void PostExit() override { ++exits; }
    void StartProgram(const CString&, const CString&) override { ++starts; }
  } update;
  update.folder = GetSystemPath(4);  // where the download wrote it
  HandleDownloadDataMessage(update, 2, reinterpret_cast<LPARAM>(new install::DataInstallProgress{9, 0, 0, "", 2}));
  EXPECT_EQ(0, update.exits);
  EXPECT_EQ(0, update.starts);

  // a missing file leaves nothing; a name outside the Setting folder is not asked for
  for (const char* name : {"missing.dat", "../evil.dat"}) {
    DownloadRequest request;
    request.flags = DownloadFlags::OneFile;
    request.name = name;
    const int before = shown.closed;
    frame_->SendMessage(RegisteredMessage(MessageId::DownloadData), 4, reinterpret_cast<LPARAM>(&request));
    if (strcmp(name, "missing.dat") == 0) {
      ASSERT_TRUE(PumpUntil([&] { return shown.closed == before + 1; }));
    }
  }
  EXPECT_FALSE(FileExists(setting + "missing.dat"));
  EXPECT_FALSE(FileExists(setting + "missing.dat.part"));
  EXPECT_FALSE(DownloadWroteFile("missing.dat"));
  EXPECT_EQ(std::string::npos, ReadFileBytes(site.File("server.log")).find("evil")) << "never asked for";
  ForgetDownloadedFiles();
  SetDownloadRoutine(nullptr);
  app_.m_pszProfileName = nullptr;
}

TEST_F(FrameObjectsTest, ACodeWithCtrlIsToldToTheViewADisplayItemIsShownAndNoBrokerIsKnown) {
  CRuntimeClass cut = NamedViewClass("CViewCutPage");
  RecordingView* view = AddView(&cut);
  const UINT drag = RegisteredMessage(MessageId::CompileDragData);
  CompileDragData record;
  CodeInfo code{};
  code.type = 0x6101;
  memcpy(code.code, "AU9999", 6);
  SetDragRecordCode(record, code);
  // with Ctrl the view hears of the instrument, without an Enter; the
  // second stage is asked directly, as the first hands a kept drag on
  platform::test::KeyDown(VK_CONTROL);
  platform::test::Pump();
  EXPECT_EQ(0, frame_->OnDragDataToView(DragAction::ShowCode, reinterpret_cast<LPARAM>(&record)));
  platform::test::KeyUp(VK_CONTROL);
  platform::test::Pump();
  ASSERT_EQ(1u, view->told.size());
  EXPECT_EQ(13, view->told[0].code);
  EXPECT_EQ(view, view->told[0].view);
  EXPECT_EQ(ViewStockFlag, view->toldFlags[0]);
  EXPECT_TRUE(view->keys.empty());
  EXPECT_STREQ("AU9999", view->GetDisplayRequest()->code.GetCode());
  EXPECT_EQ(1, frame_->OnDragDataToView(DragAction::ShowCode, reinterpret_cast<LPARAM>(&record)));
  ASSERT_EQ(1u, view->keys.size());
  EXPECT_EQ(WPARAM(VK_RETURN), view->keys[0].first);

  // a display item of kind 130 becomes the view's request; other kinds
  // and a multi-contract item (272 'J') show nothing here
  struct Case {
    int32_t kind;
    char letter;
    size_t shown;
  } cases[] = {{130, 0, 1}, {272, 'A', 2}, {272, 'J', 2}, {99, 0, 2}};
  for (const Case& c : cases) {
    CompileDragData item;
    memcpy(item.m_item.m_bytes, &c.kind, sizeof c.kind);
    item.m_item.m_bytes[4] = BYTE(c.letter);
    memcpy(item.m_item.m_bytes + 8, &code, sizeof code);
    EXPECT_EQ(0, frame_->SendMessage(drag, DragAction::DisplayItem, reinterpret_cast<LPARAM>(&item)));
    ASSERT_EQ(c.shown, view->shown.size()) << c.kind << c.letter;
  }
  EXPECT_EQ(130, view->shown[0].kind);
  EXPECT_STREQ("AU9999", view->shown[0].code.GetCode());
  EXPECT_EQ(1, view->showValues[0]);

  // the broker list is made once; the program knows no broker
  const int made = BrokerListDialogsMade();
  CompileDragData broker;
  broker.SetName("1234");
  EXPECT_EQ(-1, frame_->SendMessage(drag, DragAction::Broker, reinterpret_cast<LPARAM>(&broker)));
  EXPECT_EQ(-1, frame_->SendMessage(drag, DragAction::Broker, reinterpret_cast<LPARAM>(&broker)));
  EXPECT_LE(BrokerListDialogsMade(), made + 1);
  EXPECT_GE(BrokerListDialogsMade(), 1);
  struct Known : BrokerListDialog {
    int* shown;
    explicit Known(int* s) : shown(s) {}
    bool Load(const CompileDragData& record) override { return strcmp(record.m_szName, "1234") == 0; }
    void CenterAndShow() override { ++*shown; }
  };
  int shownBrokers = 0;
  ReleaseBrokerListDialog();
  SetBrokerListFactory([&](CWnd*) { return std::make_unique<Known>(&shownBrokers); });
  EXPECT_EQ(1, frame_->SendMessage(drag, DragAction::Broker, reinterpret_cast<LPARAM>(&broker)));
  broker.SetName("9");
  EXPECT_EQ(-1, frame_->SendMessage(drag, DragAction::Broker, reinterpret_cast<LPARAM>(&broker)));
  EXPECT_EQ(1, shownBrokers);
  ReleaseBrokerListDialog();
  SetBrokerListFactory(nullptr);
}

// The information number 15 of a stock-market instrument asks for its
// exchange's information of InfoTree.ini; others show the instrument.
TEST_F(FrameObjectsTest, TheNumberFifteenAsksForTheInformationOfTheExchangeOfAStockMarketInstrument) {
  CRuntimeClass cut = NamedViewClass("CViewCutPage");
  RecordingView* view = AddView(&cut);
  WriteFileBytes(folder_.Native("Setting/InfoTree.ini"), "[特色]\n上证信息=sh/%s.txt\n深证信息=sz/%s.txt\n");
  struct Case {
    uint16_t type;
    const char* code;
    const char* path;  // null: no request, the code is shown
  } cases[] = {{0x1101, "600000", "sh/600000.txt"}, {0x1201, "000001", "sz/000001.txt"}, {0x6101, "AU9999", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    StockUserInfo stock;
    stock.codeInfo.type = short(c.type);
    memcpy(stock.codeInfo.code, c.code, 6);
    view->currentStock = &stock;
    frame_->packets.clear();
    view->keys.clear();
    CompileDragData record;
    record.SetName("15");
    SetDragRecordCode(record, stock.codeInfo);
    const LRESULT answer = frame_->OnDragDataToView(DragAction::ShowCode, reinterpret_cast<LPARAM>(&record));
    if (!c.path) {
      EXPECT_TRUE(frame_->packets.empty());
      ASSERT_EQ(1u, view->keys.size());
      EXPECT_EQ(WPARAM(VK_RETURN), view->keys[0].first);
      continue;
    }
    EXPECT_EQ(1, answer);
    EXPECT_TRUE(view->keys.empty());
    ASSERT_EQ(1u, frame_->packets.size());
    const std::string& packet = frame_->packets[0];
    ASSERT_GE(packet.size(), 16u);
    uint16_t type = 0;
    memcpy(&type, packet.data(), 2);
    EXPECT_EQ(0x0502, type);
    EXPECT_EQ(0, memcmp(packet.data() + 10, c.code, 6)) << "the instrument's code";
    EXPECT_NE(std::string::npos, packet.find(c.path));
  }
  view->currentStock = nullptr;
}

// A service tree item of ServiceTree.ini named by neither a scheme nor a
// kind asks for its information; an item without a link says so.
TEST_F(FrameObjectsTest, AServiceItemOfAnInformationKindAsksForItAndOneWithoutALinkSaysSo) {
  WriteFileBytes(folder_.Native("Setting/ServiceTree.ini"), "[资讯]\nA=http://a.test/;url\nB=\nC=sh/report.txt;研报\n");
  CMenu menu;
  ASSERT_TRUE(menu.CreateMenu());
  menu.AppendMenu(MF_STRING, 41123, "研究报告");
  menu.AppendMenu(MF_STRING, 41124, "空");
  main_->SetMenu(&menu);
  frame_->SendMessage(WM_COMMAND, 41122);  // the login item does nothing
  EXPECT_TRUE(frame_->packets.empty());
  frame_->SendMessage(WM_COMMAND, 41123);  // the second key with a value: C
  ASSERT_EQ(1u, frame_->packets.size());
  uint16_t type = 0;
  memcpy(&type, frame_->packets[0].data(), 2);
  EXPECT_EQ(0x0502, type);
  EXPECT_NE(std::string::npos, frame_->packets[0].find("sh/report.txt"));
  EXPECT_TRUE(boxes_.empty());
  frame_->SendMessage(WM_COMMAND, 41124);  // no third key with a value
  EXPECT_EQ(std::vector<std::string>{"无此信息!"}, boxes_);
  EXPECT_EQ(1u, frame_->packets.size());
  main_->SetMenu(nullptr);
  menu.DestroyMenu();
}

TEST_F(FrameObjectsTest, TheChartsObjectCommandsReachTheFrame) {
  // the cost distribution number opens its dialog while the five-shade
  // scheme is off
  uint64_t& flags = GetPublicData()->chartFlags;
  const uint64_t saved = flags;
  std::vector<CWnd*> costDialogs;
  SetCostDistributionDialog([&](CWnd* parent) { costDialogs.push_back(parent); });
  flags &= ~uint64_t(0x800000);
  EXPECT_EQ(1, frame_->OnFrameCommand(29869, reinterpret_cast<void*>(intptr_t(27))));
  flags |= 0x800000;
  EXPECT_EQ(1, frame_->OnFrameCommand(29869, reinterpret_cast<void*>(intptr_t(27))));
  EXPECT_EQ(std::vector<CWnd*>{frame_}, costDialogs);
  SetCostDistributionDialog(nullptr);
  // a colour scheme number leaves one of the three bits and redraws
  flags |= 0x1000000 | 0x2000000;
  EXPECT_EQ(1, frame_->OnFrameCommand(29869, reinterpret_cast<void*>(intptr_t(57))));
  EXPECT_EQ(0x800000u, flags & (0x800000 | 0x1000000 | 0x2000000));
  EXPECT_EQ(1, frame_->OnFrameCommand(29869, reinterpret_cast<void*>(intptr_t(59))));
  EXPECT_EQ(0x2000000u, flags & (0x800000 | 0x1000000 | 0x2000000));
  flags = saved;
  // a command without a record goes to the frame's commands
  EXPECT_EQ(0, frame_->OnFrameCommand(30023, nullptr));
  EXPECT_EQ(std::vector<UINT>{30023u}, frame_->commands);
  EXPECT_EQ(0, frame_->OnFrameCommand(3344, nullptr));
  EXPECT_EQ(1, frame_->OnFrameCommand(3089, nullptr));
  // an indicator command of a formula the program does not have does nothing
  EXPECT_EQ(0, frame_->OnTechCommand(28721, "NOSUCH-公式未定义", 1));
  EXPECT_EQ(1u, frame_->commands.size());

  // 26106: the version list is built with writing and its entries deleted
  int built = 0;
  bool written = false;
  SetFileVersionBuilder([&](std::vector<FileVersionEntry*>& list, bool write) {
    ++built;
    written = write;
    list.push_back(new FileVersionEntry{"Quotation.exe", "4.00.02.08"});
    list.push_back(new FileVersionEntry{"Duplexa.dll", "1.0"});
  });
  frame_->SendMessage(WM_COMMAND, 26106);
  EXPECT_EQ(1, built);
  EXPECT_TRUE(written);
  SetFileVersionBuilder(nullptr);
}

// The program's version list is the server link's: the modules of the
// program folder that carry a version record, not every file there; the
// command writes the version file whatever its age and says where it went.
TEST_F(FrameObjectsTest, TheVersionListNamesTheMarkedModulesAndTheCommandWritesItsFile) {
  const ModuleRecordBlock record = MakeModuleRecord(QuotationDescription, QuotationVersion);
  const std::string program = platform::NativePath(GetProgramPath().GetString());
  testsupport::WriteFile(program + "Quotation.exe",
                         std::string(64, 'x') + std::string(record.bytes, sizeof record.bytes));
  testsupport::WriteFile(program + "Plain.exe", "no record");
  testsupport::WriteFile(program + "AutoExe.exe", "updater");
  std::vector<FileVersionEntry*> list;
  BuildFileVersionList(list, false);
  ASSERT_EQ(1u, list.size());
  EXPECT_STREQ("Quotation.exe", list[0]->name);
  EXPECT_STREQ("4.00.02.08", list[0]->version);
  delete list[0];

  const std::string file = platform::NativePath(GetSettingFilePath("HqVersion.dat").GetString());
  ASSERT_EQ(0, unlink(file.c_str()));
  boxes_.clear();
  frame_->SendMessage(WM_COMMAND, 26106);
  struct stat st;
  EXPECT_EQ(0, stat(file.c_str(), &st));
  ASSERT_EQ(1u, boxes_.size());
  EXPECT_EQ(0u, boxes_[0].find("文件产生成功: ")) << boxes_[0];
}

}  // namespace

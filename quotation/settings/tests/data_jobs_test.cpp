// The "数据管理" sheet: the days and dates of a build, the job records handed
// to the page frame's worker, the range list of the marked categories and
// instruments, and the refusals that send nothing.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "platform/user_test.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/foundation/tests/modal_runner.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/datalink/InstallProgress.h"
#include "quotation/datalink/StorePaths.h"
#include "quotation/datalink/tests/live_quote.h"
#include "quotation/settings/DataDownload.h"
#include "quotation/settings/DataJobs.h"

namespace data_jobs_tests {

namespace t = platform::test;

time_t Noon(int year, int month, int day) {
  std::tm when{};
  when.tm_year = year - 1900, when.tm_mon = month - 1, when.tm_mday = day, when.tm_hour = 12;
  return mktime(&when);
}

struct Job {
  WPARAM kind;
  uint16_t flags;
  CString name;
  int values[2];
  int extended[2];
  uint8_t options[4];
};

// The page frame's window: the jobs it was handed.
class JobTaker : public CWnd {
 public:
  JobTaker() { CreateEx(0, AfxRegisterWndClass(0), "jobs", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr); }
  ~JobTaker() override { DestroyWindow(); }
  std::vector<Job> jobs;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == RegisteredMessage(MessageId::DownloadData) && lParam) {
      const auto& r = *reinterpret_cast<const qshell::DownloadRequest*>(lParam);
      jobs.push_back({wParam,
                      r.flags.load(),
                      r.name,
                      {r.values[0], r.values[1]},
                      {r.extended[0], r.extended[1]},
                      {r.options[0], r.options[1], r.options[2], r.options[3]}});
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// A market of one kind "测试" (0x1101) with two instruments.
void ListMarket() {
  auto* record = new CQVBourseInfo(0x1100);
  record->kindCount = 2;
  record->kinds[0].type = 0x1100;
  record->kinds[1].type = 0x1101;
  strcpy(record->kinds[1].name, "测试");
  std::vector<StockUserInfo*>* stocks = record->EnsureStockCount(2);
  record->kinds[1].stockCount = 2;
  record->kinds[1].firstIndex = 0;
  const char* codes[] = {"600000", "600001"};
  for (int i = 0; i < 2; ++i) {
    (*stocks)[i]->codeInfo.type = 0x1101;
    memcpy((*stocks)[i]->codeInfo.code, codes[i], 6);
    record->AddStockKeys((*stocks)[i]->GetCode(), "", "", i);
  }
  AddBourseInfo(record);
}

class DataJobsSheet : public ::testing::Test {
 protected:
  DataJobsSheet() {
    ListMarket();
    datajobs::SetClock([] { return Noon(2010, 6, 15); });
    datajobs::SetJobTarget([this] { return taker.GetSafeHwnd(); });
    t::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, UINT) {
      boxes.push_back(caption + "|" + text);
      return answer;
    });
  }
  ~DataJobsSheet() override {
    datajobs::SetClock(nullptr);
    datajobs::SetJobTarget(nullptr);
    t::SetMessageBoxHandler(nullptr);
    t::SetModalHandler(nullptr);
  }
  // Runs the sheet; `step` runs once on it with the build page.
  void Run(const std::function<void(HWND, CDownloadData&)>& step) {
    CDownloadData sheet(nullptr);
    bool done = false;
    t::SetModalHandler([&](HWND modal) {
      if (done) return;
      done = true;
      step(modal, sheet);
      if (::IsWindow(modal)) ::SendMessage(modal, WM_COMMAND, IDCANCEL, 0);
    });
    quotetests::RunInHandler([&] { return sheet.DoModal(); });
    t::SetModalHandler(nullptr);
  }
  static void Type(CWnd* page, int id, const char* text) { ::SetDlgItemText(page->GetSafeHwnd(), id, text); }
  static void Days(CWnd* page) {
    page->CheckRadioButton(datajobs::DatesRadio, datajobs::DaysRadio, datajobs::DaysRadio);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(datajobs::DaysRadio, BN_CLICKED), 0);
  }
  static void Dates(CWnd* page, int from, int to) {
    auto set = [page](int id, int date) {
      SYSTEMTIME time{};
      time.wYear = WORD(date / 10000), time.wMonth = WORD(date / 100 % 100), time.wDay = WORD(date % 100);
      ::SendDlgItemMessage(page->GetSafeHwnd(), id, DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&time));
    };
    set(datajobs::StartPicker, from);
    set(datajobs::EndPicker, to);
  }

  TempProgramFolder folder;
  JobTaker taker;
  std::vector<std::string> boxes;
  int answer = IDOK;
};

}  // namespace data_jobs_tests

using namespace data_jobs_tests;

TEST(DataJobRules, DaysBeforeNowAndTheJobRecords) {
  int start = 0;
  ASSERT_TRUE(datajobs::DaysStart(Noon(2010, 6, 15), 10, start));
  EXPECT_EQ(20100605, start);
  ASSERT_TRUE(datajobs::DaysStart(Noon(2010, 6, 15), 0, start));
  EXPECT_EQ(20100615, start);
  EXPECT_FALSE(datajobs::DaysStart(Noon(2010, 6, 15), 365 * 24, start)) << "before 1987";
  EXPECT_FALSE(datajobs::DaysStart(Noon(2010, 6, 15), 365 * 60, start)) << "before the epoch";

  qshell::DownloadRequest install;
  datajobs::MakeInstallJob(install, 1, "D:\\qianlong");
  EXPECT_EQ(0x0048, install.flags.load());
  EXPECT_EQ((std::vector<int>{1, 0, 0, 255}),
            (std::vector<int>{install.options[0], install.options[1], install.options[2], install.options[3]}));
  datajobs::MakeInstallJob(install, 2, "report.dat");
  EXPECT_EQ(0x8008, install.flags.load());
  EXPECT_EQ(3, install.options[0]);
}

// Marked categories and added instruments make the range list (each
// instrument once); the days mode sends the start N days back and N; the
// sheet closes after sending.
TEST_F(DataJobsSheet, TheBuildSendsTheRangeAndTheDaysOfTheMarkedEntries) {
  const CString path = folder.Windows("out.dfx");
  int rows = 0;
  std::string firstRow;
  bool pickersShown = true;
  Run([&](HWND, CDownloadData& sheet) {
    CDataBuildData* page = sheet.BuildPage();
    rows = page->RowCount();
    firstRow = std::string(page->RowText(0));
    CodeInfo first{};
    first.type = 0x1101;
    memcpy(first.code, "600000", 6);
    page->AddSingleStock(GetStockByCodeInfo(&first, 0));
    Days(page);
    pickersShown = ::IsWindowVisible(::GetDlgItem(page->GetSafeHwnd(), datajobs::StartPicker)) != FALSE;
    Type(page, datajobs::PathEdit, path);
    Type(page, datajobs::DaysEdit, "10");
    page->Build();
  });
  EXPECT_EQ(1, rows);
  EXPECT_EQ("测试", firstRow);
  EXPECT_FALSE(pickersShown);
  ASSERT_EQ(1u, taker.jobs.size()) << (boxes.empty() ? "" : boxes[0]);
  const Job& job = taker.jobs[0];
  EXPECT_EQ(datajobs::BuildMessage, job.kind);
  EXPECT_EQ(0x0800, job.flags);
  EXPECT_EQ(20100605, job.values[0]);
  EXPECT_EQ(10, job.values[1]);
  EXPECT_EQ(path, job.name);
  EXPECT_EQ(0, job.extended[1]) << "day lines";
  EXPECT_EQ(2u, datajobs::RangeStocks().size()) << "the added instrument is in the category already";
}

// The category list has no heading: its first row shows at its top, where
// nothing covers it.
TEST_F(DataJobsSheet, TheCategoryListShowsItsFirstRowAtItsTop) {
  bool headerShown = true;
  RECT row{LVIR_BOUNDS, -1, 0, 0};
  Run([&](HWND, CDownloadData& sheet) {
    HWND list = ::GetDlgItem(sheet.BuildPage()->GetSafeHwnd(), datajobs::RangeList);
    HWND header = reinterpret_cast<HWND>(::SendMessage(list, LVM_GETHEADER, 0, 0));
    headerShown = header && ::IsWindowVisible(header);
    ::SendMessage(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
  });
  EXPECT_FALSE(headerShown);
  EXPECT_EQ(0, row.top);
}

// Nothing marked, an end date to come, too many days, and an existing file
// the user keeps all send nothing.
TEST_F(DataJobsSheet, WrongSettingsAndAnExistingFileTheUserKeepsSendNothing) {
  WriteFileBytes(folder.Native("kept.dfx"), "old");
  Run([&](HWND, CDownloadData& sheet) {
    CDataBuildData* page = sheet.BuildPage();
    Type(page, datajobs::PathEdit, folder.Windows("new.dfx"));
    page->MarkRow(0, false);
    page->Build();
    page->MarkRow(0, true);
    Dates(page, 20100101, 20100701);
    page->Build();
    Days(page);
    Type(page, datajobs::DaysEdit, "9000");
    page->Build();
    Type(page, datajobs::DaysEdit, "-1");
    page->Build();
    answer = IDNO;
    Type(page, datajobs::PathEdit, folder.Windows("kept.dfx"));
    Type(page, datajobs::DaysEdit, "5");
    page->Build();
  });
  EXPECT_TRUE(taker.jobs.empty());
  ASSERT_EQ(5u, boxes.size());
  EXPECT_EQ("提示| 设置有误，请重新调整！ ", boxes[0]) << "nothing marked";
  EXPECT_EQ("提示| 设置有误，请重新调整！ ", boxes[1]) << "an end to come";
  EXPECT_EQ("提示| 您输入的数值太大,导致了时间越界,请重新调整！ ", boxes[2]);
  EXPECT_EQ("提示| 设置有误，请重新调整！ ", boxes[3]) << "negative days";
  EXPECT_NE(std::string::npos, boxes[4].find("已经存在，如果继续，文件将被覆盖，继续吗？")) << boxes[4];
  EXPECT_EQ("old", ReadFileBytes(folder.Native("kept.dfx")));
}

// The install page sends the chosen format's job for the typed path.
TEST_F(DataJobsSheet, TheInstallSendsTheChosenFormatsJob) {
  Run([&](HWND sheetWindow, CDownloadData& sheet) {
    ::SendMessage(sheetWindow, PSM_SETCURSEL, 1, 0);
    CDataSetupData* page = sheet.InstallPage();
    ::SendDlgItemMessage(page->GetSafeHwnd(), datajobs::FormatList, CB_SETCURSEL, 1, 0);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(datajobs::FormatList, CBN_SELCHANGE), 0);
    char browse[32] = {};
    ::GetDlgItemText(page->GetSafeHwnd(), datajobs::InstallBrowse, browse, sizeof browse);
    EXPECT_STREQ("查找路径...", browse);
    Type(page, datajobs::InstallPathEdit, "D:\\qianlong");
    page->Install();
  });
  ASSERT_EQ(1u, taker.jobs.size());
  EXPECT_EQ(datajobs::InstallMessage, taker.jobs[0].kind);
  EXPECT_EQ(0x0048, taker.jobs[0].flags);
  EXPECT_EQ(CString("D:\\qianlong"), taker.jobs[0].name);
  EXPECT_EQ(255, taker.jobs[0].options[3]);
}

namespace data_jobs_tests {

// The page frame's side of a job: the frame window the worker reports to
// (its progress records and the closing log) and the frame's host.
class JobFrame : public CWnd {
 public:
  JobFrame() { CreateEx(0, AfxRegisterWndClass(0), "frame", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr); }
  ~JobFrame() override { DestroyWindow(); }
  std::vector<CString> logs;
  int progress = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == RegisteredMessage(MessageId::DownloadData)) {
      if (wParam == install::ProgressStep && install::TakeProgress(lParam)) ++progress;
      if (wParam == install::LogStep)
        if (std::unique_ptr<install::DataInstallLog> log = install::TakeLog(lParam)) logs.push_back(log->text);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class JobHost : public qshell::FrameServiceHost {
 public:
  explicit JobHost(HWND frame) : frame_(frame) {}
  HWND FrameWindow() override { return frame_; }
  int Ask(const CString& text, const CString&, UINT) override {
    asked.push_back(text.GetString());
    return IDNO;
  }
  void Log(const CString& text) override { logged.push_back(text.GetString()); }
  std::vector<std::string> asked, logged;

 private:
  HWND frame_;
};

std::vector<store::StockDay> Days(std::initializer_list<int32_t> dates) {
  std::vector<store::StockDay> days;
  for (int32_t date : dates) {
    store::StockDay day{};
    day.date = static_cast<uint32_t>(date);
    day.open = day.high = day.low = day.close = 10000 + date % 100;
    day.amount = 500, day.volume = 20;
    days.push_back(day);
  }
  return days;
}

class DataJobRun : public ::testing::Test {
 protected:
  DataJobRun() {
    store::ResetStoreRoots();
    // the store's market folders as the program names them
    store::SetMarketNameSource(&datadownload::GetMarketName);
    ListMarket();
    qshell::SetDataJobPreparer(&datajobs::PrepareStoreJob);
    qshell::DownloadProcessingFlag().store(0);
  }
  ~DataJobRun() override {
    // the job's last notices (its end) still queued are taken before the
    // frame goes: each carries a record the frame frees
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
    qshell::SetDataJobPreparer(nullptr);
    qshell::DownloadProcessingFlag().store(0);
    store::SetMarketNameSource(nullptr);
    store::ResetStoreRoots();
  }
  // Hands the job to the page frame's handler and waits for its log.
  bool RunJob(WPARAM kind, qshell::DownloadRequest& job) {
    const size_t before = frame.logs.size();
    qshell::HandleDownloadDataMessage(host, kind, reinterpret_cast<LPARAM>(&job));
    return livequote::Pump([&] { return frame.logs.size() > before && qshell::DownloadProcessingFlag().load() == 0; },
                           20);
  }
  static CodeInfo Code(const char* text) {
    CodeInfo code{};
    code.type = 0x1101;
    memcpy(code.code, text, 6);
    return code;
  }
  static std::vector<uint32_t> StoredDates(const CString& path) {
    std::vector<store::StockDay> stored;
    std::vector<uint32_t> dates;
    if (store::ReadHistoryFile(path, stored))
      for (const store::StockDay& day : stored) dates.push_back(day.date);
    return dates;
  }

  TempProgramFolder folder;
  JobFrame frame;
  JobHost host{frame.GetSafeHwnd()};
};

}  // namespace data_jobs_tests

// A build exports the range's stored days for the dates into the file; an
// install of that file puts them into the store's own file again.
TEST_F(DataJobRun, AnExportedFileInstallsItsBarsBackIntoTheStore) {
  CString stored;
  ASSERT_TRUE(datadownload::WriteStoreFile(Code("600000"), 16, Days({20100104, 20100105, 20100106}), false, stored));
  ASSERT_TRUE(datadownload::WriteStoreFile(Code("600001"), 16, Days({20100105}), false, stored));
  datajobs::SetRangeStocks({0x1101}, {});
  const CString output = folder.Windows("out.dfx");
  qshell::DownloadRequest build;
  datajobs::MakeBuildJob(build, 20100101, 20100131, output, 0);
  ASSERT_TRUE(RunJob(datajobs::BuildMessage, build));
  EXPECT_GT(frame.progress, 0);
  std::string bytes = ReadFileBytes(folder.Native("out.dfx"));
  ASSERT_GE(bytes.size(), 20u) << static_cast<const char*>(frame.logs.back());
  int32_t magic = 0;
  memcpy(&magic, bytes.data(), 4);
  EXPECT_EQ(12344321, magic);

  CString first;
  ASSERT_TRUE(datadownload::WriteStoreFile(Code("600000"), 16, Days({20091231}), false, first));
  qshell::DownloadRequest setup;
  datajobs::MakeInstallJob(setup, 0, output);
  ASSERT_TRUE(RunJob(datajobs::InstallMessage, setup));
  // the installed days take the place of what the store held
  EXPECT_EQ((std::vector<uint32_t>{20100104, 20100105, 20100106}), StoredDates(first))
      << static_cast<const char*>(frame.logs.back());
  EXPECT_TRUE(host.asked.empty());
}

// A torn file installs nothing past its last whole block; a record that is
// no job, an empty range and a job while one runs start no worker.
TEST_F(DataJobRun, WhatCannotBeCarriedOutIsRefused) {
  CString stored;
  ASSERT_TRUE(datadownload::WriteStoreFile(Code("600000"), 16, Days({20100104, 20100105}), false, stored));
  datajobs::SetRangeStocks({0x1101}, {});
  const CString output = folder.Windows("whole.dfx");
  qshell::DownloadRequest build;
  datajobs::MakeBuildJob(build, 20100101, 20100131, output, 0);
  ASSERT_TRUE(RunJob(datajobs::BuildMessage, build));
  std::string bytes = ReadFileBytes(folder.Native("whole.dfx"));
  ASSERT_GT(bytes.size(), 60u);
  {
    // the block's length says more than the file holds
    CFile torn(folder.Windows("torn.dfx"), CFile::modeCreate | CFile::modeWrite);
    torn.Write(bytes.data(), static_cast<UINT>(bytes.size() - 20));
  }
  ASSERT_TRUE(datadownload::WriteStoreFile(Code("600000"), 16, Days({20091231}), false, stored));
  qshell::DownloadRequest setup;
  datajobs::MakeInstallJob(setup, 0, folder.Windows("torn.dfx"));
  ASSERT_TRUE(RunJob(datajobs::InstallMessage, setup));
  EXPECT_EQ((std::vector<uint32_t>{20091231}), StoredDates(stored));

  struct Case {
    WPARAM kind;
    uint16_t flags;
    const char* name;
    bool emptyRange;
  } cases[] = {
      {datajobs::BuildMessage, 0x0800, "x.dfx", true},     // nothing to export
      {datajobs::BuildMessage, 0x0800, "", false},         // nowhere to export to
      {datajobs::InstallMessage, 0x0008, "a.dfx", false},  // no format
      {datajobs::InstallMessage, 0x0028, "", false},       // nothing to install
  };
  for (const Case& c : cases) {
    if (c.emptyRange) datajobs::SetRangeStocks({}, {});
    else datajobs::SetRangeStocks({0x1101}, {});
    qshell::DownloadCall call;
    call.flags = c.flags;
    call.name = c.name;
    EXPECT_FALSE(datajobs::PrepareStoreJob(call)) << c.flags << " " << c.name;
  }
  // a second job while one runs asks, and No leaves the first alone
  qshell::DownloadProcessingFlag().store(1);
  datajobs::MakeInstallJob(setup, 0, folder.Windows("whole.dfx"));
  EXPECT_FALSE(qshell::StartDataJob(host, setup));
  ASSERT_EQ(1u, host.asked.size());
  EXPECT_EQ("当前正在处理...，是否终止？", host.asked[0]);
  EXPECT_EQ(1, qshell::DownloadProcessingFlag().load());
}

// A quit that comes while the program waits for the page frame's job ends
// the wait and stays in the queue for the thread's loop.
TEST(DataJobWait, AQuitEndsTheWaitForTheJobAndStaysQueued) {
  std::atomic<int>& processing = qshell::DownloadProcessingFlag();
  const int before = processing.exchange(1);
  ::PostQuitMessage(4);
  datajobs::WaitForJob();
  EXPECT_EQ(1, processing.load()) << "the job still runs";
  processing = before;
  MSG quit = {};
  ASSERT_TRUE(::PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit is there still";
  EXPECT_EQ(4u, quit.wParam);
}

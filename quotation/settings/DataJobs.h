#pragma once
// The "数据管理" sheet (`CDownloadData`, the frames' command 30037): its page
// "生成数据" (template 107) exports the history of the marked categories
// and instruments into a data file, its page "安装数据" (template 108)
// installs a data file or folder of another format. Neither page touches a
// data file: each hands a job record to the active page frame
// ("QEL_DOWNLOADDATA_MSG", wParam 5 a build, 4 an install), whose worker
// runs it, and closes the sheet. The instruments of a build go to the
// program-wide range list first. Main thread only.
#include <afxwin.h>
#include <stdint.h>
#include <time.h>

#include <functional>
#include <vector>

#include "quotation/controls/dialogs/ListBase.h"
#include "quotation/controls/dialogs/SheetBases.h"
#include "quotation/shell/FrameServices.h"

class StockUserInfo;

namespace datajobs {
constexpr UINT BuildTemplate = 107, InstallTemplate = 108;
// Build page controls.
constexpr int RangeList = 1002, AddStockButton = 10101, DayRadio = 1319, MinuteRadio = 1320, PathEdit = 1006,
              BrowseButton = 1010, DatesRadio = 1021, DaysRadio = 1022, StartPicker = 10108, EndPicker = 10109,
              DaysEdit = 1019, DaysNote = 1218, BuildButton = 1007, ResetButton = 10301;
// Install page controls.
constexpr int FormatList = 10110, InstallPathEdit = 1006, InstallBrowse = 1010, InstallButton = 1007;
constexpr uint16_t BuildJob = 0x0800, InstallJob = 0x0008;
constexpr WPARAM BuildMessage = 5, InstallMessage = 4;
constexpr LPARAM SingleStockData = -2;

struct InstallFormat {
  const char* name;
  uint16_t bit;
  uint8_t index;
  bool folder;  // the source is a folder
};
extern const InstallFormat Formats[3];

// The clock of the days mode (tests set it; the system's by default).
void SetClock(std::function<time_t()> clock);
// The start date of the last N days, YYYYMMDD: false when the moment lies
// before the epoch or in a year before 1987.
bool DaysStart(time_t now, int days, int& start);

// The jobs as the frame's worker takes them.
void MakeBuildJob(qshell::DownloadRequest& job, int start, int endOrDays, const CString& path, int dataType);
void MakeInstallJob(qshell::DownloadRequest& job, int format, const CString& path);

// The program-wide range list of the analysis reports: emptied and filled
// with the instruments of the categories (code types) and the single
// instruments, each once.
void SetRangeStocks(const std::vector<short>& categories, const std::vector<StockUserInfo*>& singles);
const std::vector<StockUserInfo*>& RangeStocks();

// Where the pages send their job (the active page frame's window by
// default); 0 when there is none.
void SetJobTarget(std::function<HWND()> target);

// The page frame's runner of the jobs (installed by InstallDataJobs), on the
// window thread: takes the store's folders and the instruments (a build the
// range list's, an install every instrument of the stock index) and returns
// the work of the local store's job runner for the worker thread; none for
// a record that is no job, a build with an empty range or without a file.
// Progress and the closing log go to the job's window; the processing flag
// of the page frame is the job's go-on flag.
qshell::DataJob PrepareStoreJob(const qshell::DownloadCall& call);

// Waits (20 s at most) until the page frame's job has ended, running the
// thread's messages meanwhile; a quit ends the wait and stays queued.
void WaitForJob();
}  // namespace datajobs

class CDataBuildData : public CQelPropertyPage {
 public:
  CDataBuildData();
  BOOL OnInitDialog() override;
  // The list's rows: text, item data and mark.
  int RowCount() const;
  CString RowText(int row) const;
  bool RowMarked(int row) const;
  void MarkRow(int row, bool on);
  void AddSingleStock(StockUserInfo* stock);
  // The build command, as "执行生成(&T)..." runs it.
  void Build();

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;

 private:
  void ShowRangeMode();
  bool Browse();

  CQelListCtrlBase m_list;
  CImageList m_images;
  std::vector<StockUserInfo*> singles_;
};

class CDataSetupData : public CQelPropertyPage {
 public:
  CDataSetupData();
  BOOL OnInitDialog() override;
  void Install();

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  bool Browse();
};

class CDownloadData : public CQVPropertySheetBase {
 public:
  explicit CDownloadData(CWnd* parent);
  ~CDownloadData() override;
  BOOL OnInitDialog() override;
  CDataBuildData* BuildPage() const { return build_; }
  CDataSetupData* InstallPage() const { return install_; }

 private:
  CDataBuildData* build_;
  CDataSetupData* install_;
};

// The frames' command 30037 runs the sheet (at start).
void InstallDataJobs();

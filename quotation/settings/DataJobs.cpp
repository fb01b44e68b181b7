/*
 * Turns the choices on two property pages into job records, sends them to a page frame's window,
 * and later turns such a record into the work that a worker runs. Build and Install fill a record
 * and pass it through SendJob; PrepareStoreJob, registered by InstallDataJobs, checks the record
 * and returns a function that calls the history installer. The instruments of a build do not
 * travel in the record but in the shared range list, so SetRangeStocks must run before the build
 * is sent. The processing flag links the running job with WaitForJob, which polls it. Clock and
 * job target are replaceable functions with defaults behind them.
 */
#include "quotation/settings/DataJobs.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>

#include "quotation/chart/BaseMainFrame.h"
#include "quotation/controls/dialogs/PathDialog.h"
#include "quotation/datalink/CommManager.h"
#include "quotation/datalink/HistoryInstall.h"
#include "quotation/datalink/StoreLock.h"
#include "quotation/datalink/StorePaths.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/shell/FrameMarketCommands.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/tools/ToolSupport.h"

// The install page fills its drop-down in this order and uses the selected position as a row
// number here, so the order of rows and list must stay the same. The index is a separate value:
// the third row has index 3, not 2. The bit is joined to InstallJob, so the first row gives flags
// 0x0028.
const datajobs::InstallFormat datajobs::Formats[3] = {{"大福星数据格式", 0x0020, 0, false},
                                                      {"钱龙数据格式", 0x0040, 1, true},
                                                      {"博澜财务报表分析数据", 0x8000, 3, false}};

namespace datajobs_local {

const char* const ProgramName = "Quotation";
const char* const SettingsWrong = " 设置有误，请重新调整！ ";
const char* const TooLarge = " 您输入的数值太大,导致了时间越界,请重新调整！ ";
// The wParam by which the build page knows its own list's drag reports and ignores them.
constexpr WPARAM ListSender = 515;

// Each of these three accessors returns a reference to a static made on first use, so a setter can
// assign through it and no start-up order between source files matters.
std::function<time_t()>& Clock() {
  static std::function<time_t()> clock;
  return clock;
}
std::function<HWND()>& Target() {
  static std::function<HWND()> target;
  return target;
}
// The pointers are borrowed: the list neither creates nor deletes instruments, so they must
// outlive their stay in it.
std::vector<StockUserInfo*>& Range() {
  static std::vector<StockUserInfo*> range;
  return range;
}

time_t Now() { return Clock() ? Clock()() : time(nullptr); }

// A target that was set replaces the frame lookup completely, even when it returns null; the
// active child frame is asked only when none is set.
HWND JobTarget() {
  if (Target()) return Target()();
  CMDIChildWnd* frame = qshell::GetActiveChildFrame();
  return frame ? frame->GetSafeHwnd() : nullptr;
}

// Splits a YYYYMMDD number by decimal places: 20380101 gives 2038, then 203801 % 100 = 1 for the
// month and 1 for the day.
SYSTEMTIME TimeOf(int date) {
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(date / 10000);
  time.wMonth = static_cast<WORD>(date / 100 % 100);
  time.wDay = static_cast<WORD>(date % 100);
  return time;
}
// The inverse of TimeOf. Numbers in this form compare in date order, which the range check in
// Build relies on.
int DateOfPicker(HWND picker) {
  SYSTEMTIME time{};
  DateTime_GetSystemtime(picker, &time);
  return time.wYear * 10000 + time.wMonth * 100 + time.wDay;
}
void SetRange(HWND picker) {
  SYSTEMTIME range[2] = {TimeOf(19780101), TimeOf(20380101)};
  DateTime_SetRange(picker, GDTR_MIN | GDTR_MAX, range);
}

// Sends the job to the frame's worker; false without a frame.
bool SendJob(WPARAM kind, qshell::DownloadRequest& job) {
  // The record lies on the caller's stack and only its address is sent. SendMessage returns after
  // the window has handled it; a posted message would arrive with a dangling pointer. The receiver
  // must copy what it needs for later.
  HWND target = JobTarget();
  if (!target) return false;
  ::SendMessage(target, RegisteredMessage(MessageId::DownloadData), kind, reinterpret_cast<LPARAM>(&job));
  // True means that a target window was found, not that the job was accepted, since the message's
  // result is not looked at.
  return true;
}

// Tests by opening for reading, so false also covers a file that is there but cannot be opened.
// The CFile closes itself on return.
bool FileExistsAt(const CString& path) {
  CFile file;
  return file.Open(path, CFile::modeRead | CFile::shareDenyNone) != FALSE;
}

}  // namespace datajobs_local

// ---- the rules

void datajobs::SetClock(std::function<time_t()> clock) { datajobs_local::Clock() = std::move(clock); }
void datajobs::SetJobTarget(std::function<HWND()> target) { datajobs_local::Target() = std::move(target); }

bool datajobs::DaysStart(time_t now, int days, int& start) {
  // Widened before multiplying: 24856 days are 2,147,558,400 seconds, already more than a 32-bit
  // int holds.
  const long long seconds = static_cast<long long>(days) * 24 * 60 * 60;
  const long long moment = static_cast<long long>(now) - seconds;
  // Leaves start untouched here, while the year test below runs after start has been written;
  // callers must use start only on true. With now at 1,700,000,000 and 30 days the moment is
  // 1,697,408,000, which passes.
  if (moment < 0) return false;
  start = commlink::TimeToDateNumber(static_cast<time_t>(moment));
  return start / 10000 >= 1987;
}

// Build passes 1 as data type for minute data and 0 for day data; PrepareStoreJob reads it back
// from extended[1]. The path is cut at 260 characters.
void datajobs::MakeBuildJob(qshell::DownloadRequest& job, int start, int endOrDays, const CString& path, int dataType) {
  job.flags.store(BuildJob);
  job.window = nullptr;
  job.values[0] = start;
  job.values[1] = endOrDays;
  job.name = path.Left(260);
  job.extended[0] = 0;
  job.extended[1] = dataType;
}

void datajobs::MakeInstallJob(qshell::DownloadRequest& job, int format, const CString& path) {
  // The clamp keeps the table access in range: a drop-down without a selection reports -1, which
  // becomes the first format.
  const InstallFormat& chosen = Formats[std::clamp(format, 0, 2)];
  job.flags.store(static_cast<uint16_t>(InstallJob | chosen.bit));
  job.window = nullptr;
  job.name = path;
  job.options[0] = chosen.index;
  job.options[1] = 0;
  job.options[2] = 0;
  job.options[3] = 255;
  job.values[0] = job.values[1] = 0;
}

// Keeps the order of first appearance, categories before singles. The list is cleared first, so
// the singles passed in must not be the range list itself, or they would be gone before they are
// read.
void datajobs::SetRangeStocks(const std::vector<short>& categories, const std::vector<StockUserInfo*>& singles) {
  std::vector<StockUserInfo*>& range = datajobs_local::Range();
  range.clear();
  auto add = [&range](StockUserInfo* stock) {
    // Drops null pointers and repeats, so an instrument marked singly and also through its
    // category is exported once. The search is linear in the list's length.
    if (stock && std::find(range.begin(), range.end(), stock) == range.end()) range.push_back(stock);
  };
  for (short type : categories)
    for (StockUserInfo* stock : tools::KindStocks(type)) add(stock);
  for (StockUserInfo* stock : singles) add(stock);
}

const std::vector<StockUserInfo*>& datajobs::RangeStocks() { return datajobs_local::Range(); }

// Runs in two stages: the part up to the return reads window-thread state and copies it, and the
// returned function works on those copies alone, apart from the processing flag.
qshell::DataJob datajobs::PrepareStoreJob(const qshell::DownloadCall& call) {
  history::InstallRequest request;
  request.window = call.window;
  // A build must match the flag word exactly, while an install needs its own bit plus at least one
  // format bit; other bits may be set beside them.
  const bool build = call.flags == BuildJob;
  const bool install = (call.flags & InstallJob) && (call.flags & qshell::DataJobKind::Formats);
  if (!build && !install) return nullptr;
  history::InstallContext context = history::CollectInstallContext();
  if (build) {
    // Refused here, before any work is queued, because a build without instruments or without an
    // output file has nothing to do.
    if (call.name.IsEmpty() || datajobs_local::Range().empty()) return nullptr;
    request.flags = history::InstallFlags::Merge;
    request.merge.start = call.values[0];
    request.merge.end = call.values[1];
    request.merge.outputPath = call.name;
    request.merge.minuteFlag = call.extended[1] == 1 ? 1 : 0;
    // the range list's instruments, not the whole index
    context.instruments.clear();
    // Copies code and name out of the stock records, so the worker does not read the range list,
    // which a later build may replace.
    for (StockUserInfo* stock : datajobs_local::Range())
      if (stock) context.instruments.push_back({stock->codeInfo, stock->GetName(), 1});
  } else {
    // The same field that names the output of a build names the source of an install.
    if (call.name.IsEmpty()) return nullptr;
    request.flags = history::InstallFlags::FromPath;
    if (call.flags & qshell::DataJobKind::FinanceFormat) request.flags |= history::InstallFlags::Finance;
    request.path = call.name;
  }
  // The request is copied and the context moved into the function, so both live as long as the job
  // does and do not depend on the call record.
  return [request, context = std::move(context)]() {
    const install::ProgressChannel progress(request.window, &qshell::DownloadProcessingFlag());
    // Set before the installer starts, because the progress channel was given this flag and
    // clearing it tells a running job to stop.
    qshell::DownloadProcessingFlag().store(1);
    history::InstallData(request, context, progress);
    // the progress window closes also after a job that broke off
    progress.Progress(install::ProgressState::Finished, 0, 0, "");
    // Cleared last, after the Finished report, so that WaitForJob does not see the job as ended
    // while the report is still due.
    qshell::DownloadProcessingFlag().store(0);
  };
}

using namespace datajobs_local;

// ---- the build page

CDataBuildData::CDataBuildData() : CQelPropertyPage(datajobs::BuildTemplate, 0) {}

// Ties m_list to the dialog's list control; before that it has no window, which is why RowCount
// checks the handle.
void CDataBuildData::DoDataExchange(CDataExchange* dx) {
  CQelPropertyPage::DoDataExchange(dx);
  DDX_QelControl(dx, datajobs::RangeList, m_list);
}

BOOL CDataBuildData::OnInitDialog() {
  // Must come first: the lines below work on m_list, which needs its window by then.
  CQelPropertyPage::OnInitDialog();
  m_list.SetListStyle(18);
  // The type bits are removed before report view is added. Otherwise a leftover small-icon style
  // (2) together with report (1) would read as list view (3).
  m_list.ModifyStyle(LVS_TYPEMASK, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER);
  // Builds the mark images only if the page has none yet. Image 0 stands for an unmarked row and
  // image 1 for a marked one.
  if (!m_images.m_hImageList) tools::MakeMarkImages(m_images);
  m_list.SetImageList(&m_images, LVSIL_SMALL);
  m_list.InsertColumn(0, "", LVCFMT_LEFT, 160);
  for (CQVBourseInfo* market : AllBourseInfo()) {
    // Made unsigned so that types with the top bit set compare as large numbers; as a negative
    // short, 0xF000 would slip past the second test.
    const uint16_t key = static_cast<uint16_t>(market->marketType);
    if (key == 0x1400 || key >= 0xF000) continue;
    // Bounded twice, by the market's own count and by the size of the slot array, so a count that
    // is too large cannot run past the array.
    for (int k = 0; k < market->kindCount && k < KindSlotCount; ++k) {
      // The length is limited to the field's size because a name that fills the field may have no
      // terminating zero.
      const CString name(market->kinds[k].name,
                         static_cast<int>(strnlen(market->kinds[k].name, sizeof market->kinds[k].name)));
      if (name.IsEmpty()) continue;
      // The image argument 1 makes the row start marked, and the item data carries the code type
      // that Build later reads as a category.
      m_list.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, m_list.GetItemCount(), name, 0, 0, 1,
                        static_cast<LPARAM>(market->kinds[k].type));
    }
  }
  // The defaults are set before ShowRangeMode below, which reads the radio buttons to decide which
  // controls to show.
  CheckRadioButton(datajobs::DayRadio, datajobs::MinuteRadio, datajobs::DayRadio);
  CheckRadioButton(datajobs::DatesRadio, datajobs::DaysRadio, datajobs::DatesRadio);
  SetRange(::GetDlgItem(GetSafeHwnd(), datajobs::StartPicker));
  SetRange(::GetDlgItem(GetSafeHwnd(), datajobs::EndPicker));
  ShowRangeMode();
  return TRUE;
}

int CDataBuildData::RowCount() const { return m_list.GetSafeHwnd() ? m_list.GetItemCount() : 0; }
CString CDataBuildData::RowText(int row) const { return m_list.GetItemText(row, 0); }
// The row's image is the mark itself; no separate list of marks is kept, so changing the image is
// changing the selection.
bool CDataBuildData::RowMarked(int row) const {
  LVITEM item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  return const_cast<CQelListCtrlBase&>(m_list).GetItem(&item) && item.iImage == 1;
}
// Only the image is in the mask, so the row's text and item data stay as they are.
void CDataBuildData::MarkRow(int row, bool on) { m_list.SetItem(row, 0, LVIF_IMAGE, nullptr, on ? 1 : 0, 0, 0, 0); }

// Row and singles_ entry are added together. Build matches the n-th row holding SingleStockData
// with singles_[n], so neither may be added, removed or reordered without the other. A repeated
// instrument gets a second row, and SetRangeStocks drops the repeat.
void CDataBuildData::AddSingleStock(StockUserInfo* stock) {
  if (!stock) return;
  m_list.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, m_list.GetItemCount(), stock->GetName(), 0, 0, 1,
                    datajobs::SingleStockData);
  singles_.push_back(stock);
}

// Dates and day count exclude each other: one pair of controls is shown exactly when the other is
// hidden. Hidden controls keep their contents.
void CDataBuildData::ShowRangeMode() {
  const bool dates = IsDlgButtonChecked(datajobs::DatesRadio) == BST_CHECKED;
  for (int id : {datajobs::StartPicker, datajobs::EndPicker})
    if (CWnd* control = GetDlgItem(id)) control->ShowWindow(dates ? SW_SHOW : SW_HIDE);
  for (int id : {datajobs::DaysEdit, datajobs::DaysNote})
    if (CWnd* control = GetDlgItem(id)) control->ShowWindow(dates ? SW_HIDE : SW_SHOW);
}

// Writes the chosen path into the edit field and changes nothing on cancel. Build reads the field
// again rather than using the result.
bool CDataBuildData::Browse() {
  CString filter;
  filter.Format("%s数据 (*.dfx,*.day,*.nmn,*.dat,*.dad,*.zip)|*.dfx;*.day;*.nmn;*.dat;*.dad;*.zip|所有文件 (*.*)|*.*||",
                ProgramName);
  CFileDialog dialog(FALSE, "dfx", nullptr, OFN_HIDEREADONLY, filter, this);
  dialog.m_ofn.lpstrTitle = "保存到数据文件";
  if (dialog.DoModal() != IDOK) return false;
  SetDlgItemText(datajobs::PathEdit, dialog.GetPathName());
  return true;
}

// Gathers path, instruments and range, checks them, and only then sends the job. Each early return
// leaves the sheet open for correction.
void CDataBuildData::Build() {
  CString path;
  GetDlgItemText(datajobs::PathEdit, path);
  path.Trim();
  if (path.IsEmpty()) {
    // An empty path opens the file dialog once and the build then goes on with the chosen file; a
    // cancelled dialog leaves the field empty and ends here.
    Browse();
    GetDlgItemText(datajobs::PathEdit, path);
    path.Trim();
    if (path.IsEmpty()) return;
  }
  if (FileExistsAt(path) &&
      ::MessageBox(GetSafeHwnd(), "指定文件: " + path + " 已经存在，如果继续，文件将被覆盖，继续吗？", "提示",
                   MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  std::vector<short> categories;
  std::vector<StockUserInfo*> singles;
  size_t single = 0;
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    const LPARAM data = static_cast<LPARAM>(m_list.GetItemData(row));
    const bool marked = RowMarked(row);
    if (data == datajobs::SingleStockData) {
      if (marked && single < singles_.size()) singles.push_back(singles_[single]);
      // Counts unmarked single rows too, to stay in step with singles_. With A, B and C added and
      // B unmarked, C is still taken from index 2.
      ++single;
    } else if (marked) {
      categories.push_back(static_cast<short>(data));
    }
  }
  // Replaces the shared list before the range is checked, so the list stays replaced even when the
  // settings are then refused.
  datajobs::SetRangeStocks(categories, singles);
  const bool dates = IsDlgButtonChecked(datajobs::DatesRadio) == BST_CHECKED;
  const int dataType = IsDlgButtonChecked(datajobs::MinuteRadio) == BST_CHECKED ? 1 : 0;
  int start = 0, second = 0;
  bool wrong = datajobs::RangeStocks().empty();
  if (dates) {
    start = DateOfPicker(::GetDlgItem(GetSafeHwnd(), datajobs::StartPicker));
    second = DateOfPicker(::GetDlgItem(GetSafeHwnd(), datajobs::EndPicker));
    // One day alone (start equal to end) and an end of today are accepted; a later end is not.
    wrong = wrong || start > second || second > commlink::TimeToDateNumber(Now());
  } else {
    CString text;
    GetDlgItemText(datajobs::DaysEdit, text);
    text.Trim();
    // An empty field and text without a leading number both give 0, so the range starts today.
    second = text.IsEmpty() ? 0 : atoi(text);
    wrong = wrong || second < 0;
  }
  if (wrong) {
    ::MessageBox(GetSafeHwnd(), SettingsWrong, "提示", MB_OK);
    return;
  }
  // Also fills start for the days mode, from the same replaceable clock. It follows the check
  // above, so the count is not negative here.
  if (!dates && !datajobs::DaysStart(Now(), second, start)) {
    ::MessageBox(GetSafeHwnd(), TooLarge, "提示", MB_OK);
    return;
  }
  qshell::DownloadRequest job;
  datajobs::MakeBuildJob(job, start, second, path, dataType);
  if (!SendJob(datajobs::BuildMessage, job)) {
    ::MessageBox(GetSafeHwnd(), "没有打开的页面，不能处理数据。", "提示", MB_OK);
    return;
  }
  // Posted, not sent, so the sheet closes after this click handler has returned and not underneath
  // it.
  if (CWnd* sheet = GetParent()) sheet->PostMessage(WM_CLOSE);
}

BOOL CDataBuildData::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case datajobs::DatesRadio:
      case datajobs::DaysRadio:
        ShowRangeMode();
        return TRUE;
      case datajobs::BrowseButton:
        Browse();
        return TRUE;
      case datajobs::BuildButton:
        Build();
        return TRUE;
      case datajobs::ResetButton:
        // Takes the marks off but keeps the rows, including single instruments, so singles_ stays
        // in step.
        for (int row = 0; row < m_list.GetItemCount(); ++row) MarkRow(row, false);
        return TRUE;
      case datajobs::AddStockButton: {
        // Makes up a character message aimed at the list, since the wizard is opened by a key and
        // a button click brings none. No row is added here; that happens when WindowProc receives
        // an instrument.
        MSG message{};
        message.hwnd = m_list.GetSafeHwnd();
        message.message = WM_CHAR;
        tools::OpenKeyboardWizardOnKey(this, &message);
        return TRUE;
      }
      default:
        break;
    }
  }
  return CQelPropertyPage::OnCommand(wParam, lParam);
}

// Keys that the page does not need for itself open the keyboard wizard, so typing a code over the
// list looks up an instrument.
BOOL CDataBuildData::PreTranslateMessage(MSG* msg) {
  if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) {
    const HWND focus = msg->hwnd;
    // Without these exceptions the path, day count and dates could not be typed. Space in the list
    // is left to the list; as VK_SPACE equals the space character (0x20), this covers both the key
    // and the character message.
    const bool typing = focus == ::GetDlgItem(GetSafeHwnd(), datajobs::PathEdit) ||
                        focus == ::GetDlgItem(GetSafeHwnd(), datajobs::DaysEdit) ||
                        focus == ::GetDlgItem(GetSafeHwnd(), datajobs::StartPicker) ||
                        focus == ::GetDlgItem(GetSafeHwnd(), datajobs::EndPicker) ||
                        (focus == m_list.GetSafeHwnd() && msg->wParam == VK_SPACE);
    if (!typing && tools::OpenKeyboardWizardOnKey(this, msg)) return TRUE;
  }
  return CQelPropertyPage::PreTranslateMessage(msg);
}

LRESULT CDataBuildData::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A registered message has its number assigned at run time, so it is compared here instead of in
  // a switch. It is answered with 1 even when the record is ignored.
  if (message == RegisteredMessage(MessageId::CompileDragData)) {
    // the list's own reports, and this page's, are not instruments
    if (!lParam || wParam == ListSender || wParam == reinterpret_cast<WPARAM>(this)) return 1;
    const CodeInfo code = qshell::DragRecordCode(*reinterpret_cast<const CompileDragData*>(lParam));
    // An unknown code needs no check here if the lookup returns null, because AddSingleStock
    // ignores null.
    AddSingleStock(FindStockInfo(&code, false));
    return 1;
  }
  return CQelPropertyPage::WindowProc(message, wParam, lParam);
}

// ---- the install page

CDataSetupData::CDataSetupData() : CQelPropertyPage(datajobs::InstallTemplate, 0) {}

BOOL CDataSetupData::OnInitDialog() {
  CQelPropertyPage::OnInitDialog();
  for (const datajobs::InstallFormat& format : datajobs::Formats)
    SendDlgItemMessage(datajobs::FormatList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(format.name));
  // Selects the first format, a file format, which the button caption set below matches.
  SendDlgItemMessage(datajobs::FormatList, CB_SETCURSEL, 0, 0);
  SetDlgItemText(datajobs::InstallBrowse, "查找文件...");
  return TRUE;
}

// The selected format decides between a folder chooser and a file dialog. The path field changes
// only on OK.
bool CDataSetupData::Browse() {
  const int format = static_cast<int>(SendDlgItemMessage(datajobs::FormatList, CB_GETCURSEL, 0, 0));
  if (format < 0 || format > 2) return false;
  if (datajobs::Formats[format].folder) {
    CString chosen;
    CPathDialog chooser(this, &chosen);
    if (chooser.DoModal() != IDOK) return false;
    // A folder path is cut at 128 characters, while a file path below is entered whole.
    SetDlgItemText(datajobs::InstallPathEdit, chosen.Left(128));
    return true;
  }
  CString filter;
  // Compares the table's index field, not the row number: the finance format is row 2 with index
  // 3.
  if (datajobs::Formats[format].index == 3)
    filter.Format("%s财务报表分析数据 (*.dat)|*.dat|所有文件 (*.*)|*.*||", ProgramName);
  else
    filter.Format(
        "%s格式数据 (*.dfx,*.day,*.nmn,*.dat,*.dad,*.zip)|*.dfx;*.day;*.nmn;*.dat;*.dad;*.zip|所有文件 (*.*)|*.*||",
        ProgramName);
  CFileDialog dialog(TRUE, "dfx", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter, this);
  dialog.m_ofn.lpstrTitle = "打开数据文件";
  if (dialog.DoModal() != IDOK) return false;
  SetDlgItemText(datajobs::InstallPathEdit, dialog.GetPathName());
  return true;
}

void CDataSetupData::Install() {
  CString path;
  GetDlgItemText(datajobs::InstallPathEdit, path);
  path.Trim();
  if (path.IsEmpty()) {
    // Unlike Build, an empty path only opens the chooser. The install needs a second click, which
    // lets the user see the path first.
    Browse();
    return;
  }
  const int format = static_cast<int>(SendDlgItemMessage(datajobs::FormatList, CB_GETCURSEL, 0, 0));
  qshell::DownloadRequest job;
  // The format is not checked here because MakeInstallJob clamps it.
  datajobs::MakeInstallJob(job, format, path);
  if (!SendJob(datajobs::InstallMessage, job)) {
    ::MessageBox(GetSafeHwnd(), "没有打开的页面，不能处理数据。", "提示", MB_OK);
    return;
  }
  if (CWnd* sheet = GetParent()) sheet->PostMessage(WM_CLOSE);
}

BOOL CDataSetupData::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (id == datajobs::FormatList && HIWORD(wParam) == CBN_SELCHANGE) {
    const int format = static_cast<int>(SendDlgItemMessage(datajobs::FormatList, CB_GETCURSEL, 0, 0));
    // A path chosen for the former format may be a file where a folder is now wanted, or the
    // reverse, so it is cleared and the caption follows the new kind.
    SetDlgItemText(datajobs::InstallPathEdit, "");
    SetDlgItemText(datajobs::InstallBrowse,
                   format >= 0 && format <= 2 && datajobs::Formats[format].folder ? "查找路径..." : "查找文件...");
    return TRUE;
  }
  if (HIWORD(wParam) == BN_CLICKED && id == datajobs::InstallBrowse) {
    Browse();
    return TRUE;
  }
  if (HIWORD(wParam) == BN_CLICKED && id == datajobs::InstallButton) {
    Install();
    return TRUE;
  }
  return CQelPropertyPage::OnCommand(wParam, lParam);
}

// ---- the sheet

CDownloadData::CDownloadData(CWnd* parent)
    : CQVPropertySheetBase("数据管理", parent, 0), build_(new CDataBuildData), install_(new CDataSetupData) {
  // Removes the Apply button; the flag has to be in place before the sheet is created. The pages
  // are handed over as pointers that the sheet keeps using.
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
  AddPage(build_);
  AddPage(install_);
}

// AddPage does not take ownership, so the pages made in the constructor are deleted here, after
// the modal loop has ended.
CDownloadData::~CDownloadData() {
  delete build_;
  delete install_;
}

BOOL CDownloadData::OnInitDialog() {
  CQVPropertySheetBase::OnInitDialog();
  // OK is hidden because the work is started by each page's own button; the remaining button only
  // leaves the sheet.
  if (CWnd* ok = GetDlgItem(IDOK)) ok->ShowWindow(SW_HIDE);
  if (CWnd* cancel = GetDlgItem(IDCANCEL)) cancel->SetWindowText("退出");
  return TRUE;
}

namespace datajobs_local {

// Waits (bounded) until the page frame's job has ended, handling the
// program's messages meanwhile; a quit ends the wait and goes back in the
// queue for the thread's loop.
void WaitForJob() {
  // The steady clock keeps the limit of 20 seconds correct when the system time is changed during
  // the wait.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  MSG msg;
  auto runQueue = [&msg] {
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        ::PostQuitMessage(static_cast<int>(msg.wParam));
        return false;
      }
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
    return true;
  };
  // Wakes at least every 20 ms even without messages, so the cleared flag is noticed soon.
  // Messages must keep running because the job reports its progress to a window.
  while (qshell::DownloadProcessingFlag().load() && std::chrono::steady_clock::now() < end) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    if (!runQueue()) return;
  }
  // One last pass handles messages that arrived around the moment the flag was cleared.
  runQueue();
}

// QUOTATION_DATA_JOBS=install file;export file;code: the program's
// demonstration of the sheet's two jobs through the active page frame,
// without the sheet: the install of the file, the day bars the store then
// holds for the instruments of the code, and the export of those
// instruments into the second file.
void RunDataJobsDemonstration(const char* spec) {
  CStringArray parts;
  CString rest(spec);
  // Cuts at each semicolon and adds the remainder afterwards: "a;b;c" gives two parts in the loop
  // and "c" as the third. A file name containing a semicolon makes four parts and is refused.
  for (int at = rest.Find(';'); at >= 0; at = rest.Find(';')) {
    parts.Add(rest.Left(at));
    rest = rest.Mid(at + 1);
  }
  parts.Add(rest);
  if (parts.GetSize() != 3 || !JobTarget()) {
    printf("Quotation: data jobs not run (%s)\n", JobTarget() ? "three parts wanted" : "no page frame");
    fflush(stdout);
    return;
  }
  qshell::DownloadRequest install;
  datajobs::MakeInstallJob(install, 0, parts[0]);
  SendJob(datajobs::InstallMessage, install);
  WaitForJob();
  std::vector<StockUserInfo*> stocks, matched;
  CollectStockList(&stocks, 0);
  size_t bars = 0;
  for (StockUserInfo* stock : stocks) {
    // One code may exist in several markets, so there can be several matches; their bars are added
    // up and all of them are exported.
    if (!stock || stock->GetCode() != parts[2]) continue;
    matched.push_back(stock);
    CString path;
    // Held from finding the path to the end of reading, so other users of the same lock cannot
    // change the file in between; released again for each instrument.
    std::lock_guard<std::recursive_mutex> hold(store::StoreFilesLock());
    store::GetStoreFilePath(path, &stock->codeInfo, 16);
    std::vector<store::StockDay> stored;
    if (!path.IsEmpty() && store::ReadHistoryFile(path, stored)) bars += stored.size();
  }
  printf("Quotation: data install of %s: %d instruments %s, %d day bars stored\n", parts[0].GetString(),
         static_cast<int>(matched.size()), parts[2].GetString(), static_cast<int>(bars));
  // Has to precede the build message, since PrepareStoreJob refuses a build while the range list
  // is empty.
  datajobs::SetRangeStocks({}, matched);
  qshell::DownloadRequest build;
  datajobs::MakeBuildJob(build, 19900101, commlink::TimeToDateNumber(Now()), parts[1], 0);
  SendJob(datajobs::BuildMessage, build);
  WaitForJob();
  CFile file;
  const bool made = file.Open(parts[1], CFile::modeRead | CFile::shareDenyNone) != FALSE;
  printf("Quotation: data export to %s: %s, %d bytes\n", parts[1].GetString(), made ? "written" : "missing",
         made ? static_cast<int>(file.GetLength()) : 0);
  fflush(stdout);
}

}  // namespace datajobs_local

void datajobs::WaitForJob() { datajobs_local::WaitForJob(); }

// Reads the present services, changes one entry and stores the whole set again, so the other
// entries survive. The former handler is captured by value and still gets the names not handled
// here, so several installers can be chained.
void InstallDataJobs() {
  qshell::MarketPageServices services = qshell::GetMarketPageServices();
  auto before = services.runToolDialog;
  services.runToolDialog = [before](const char* name, CWnd* parent, int argument) {
    if (name && strcmp(name, "CDownloadData") == 0) {
      // With the variable set, the demonstration takes the place of the sheet for this command; it
      // is read at each call, not once at start.
      if (const char* demo = getenv("QUOTATION_DATA_JOBS")) {
        datajobs_local::RunDataJobsDemonstration(demo);
        return;
      }
      CDownloadData sheet(AfxGetMainWnd());
      sheet.DoModal();
      return;
    }
    if (before) before(name, parent, argument);
    else WriteRunLog(CString("the tool dialog ") + (name ? name : "") + " is not in this program");
  };
  qshell::SetMarketPageServices(services);
  // From here on, records sent by SendJob can be turned into work by PrepareStoreJob.
  qshell::SetDataJobPreparer(&datajobs::PrepareStoreJob);
}

/*
 * Installs day data from files, folders or archives into the local store, or hands the request to
 * the finance installer or the day-data merger. InstallData expands the request's path into a list
 * of sources, then opens each one and asks its reader for the records of every instrument in the
 * context. Records are saved under the store lock, and a journal notes each store file beforehand
 * for use on a cancel or a break. InstallWorker runs one such installation on its own thread, and
 * the go-on flag in the progress channel links it with the user.
 */
#include "quotation/datalink/HistoryInstall.h"

#include <cstring>
#include <set>
#include <string>

#include "quotation/datalink/FinanceInstall.h"
#include "quotation/datalink/QuoteStore.h"
#include "quotation/datalink/StoreLock.h"
#include "quotation/datalink/StorePaths.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/config/TextConstants.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"

namespace store {

// The function-local static is built on first use, so code that runs during static initialisation
// can lock too. It is recursive: a thread that already holds it may take it again.
std::recursive_mutex& StoreFilesLock() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace store

namespace history {

namespace {

constexpr uint32_t ZipSignature = 0x04034B50;
constexpr WPARAM FinanceInstalledNotice = 4098;
constexpr double DadAmountFactor = 1000.0;
constexpr int16_t DayPeriod = 1;
constexpr int HistoryPayloadSize = 20;
constexpr int CodeLength = 6;
constexpr const char* FinanceFolderName = "FinancialData\\";
constexpr const char* ArchiveFolderName = "$&Temp^\\";
// How long a cancelled installation may take to reach its next instrument.
constexpr DWORD StopWaitMilliseconds = 30000;

CString WithSeparator(const CString& folder) {
  if (folder.IsEmpty() || folder.Right(1) == "\\" || folder.Right(1) == "/") return folder;
  return folder + "\\";
}

bool FileExists(const CString& path) {
  const DWORD attributes = GetFileAttributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The store files an installation replaced, kept aside until it ends: a
// cancelled installation puts every one back (and removes the ones it
// created), a finished one drops the copies.
class StoreJournal {
 public:
  explicit StoreJournal(const CString& folder) : folder_(folder) {}
  ~StoreJournal() { Clear(); }

  void Before(const CString& path) {
    // Only the first call for a path counts. A second source that writes the same file would
    // otherwise record the first source's output as the old state.
    if (!seen_.insert(std::string((const char*)path)).second) return;
    Entry entry{path, FileExists(path), CString()};
    if (entry.existed) {
      if (entries_.empty()) CreateDirectoryPath(folder_, 1);
      entry.copy.Format("%s%d", (const char*)folder_, static_cast<int>(entries_.size()));
      if (!CopyFile(path, entry.copy, FALSE)) entry.copy.Empty();
    }
    entries_.push_back(entry);
  }
  // A file that did not exist before is deleted, and one with a copy is overwritten from it. An
  // entry whose copy is empty is left as it stands.
  void Restore() {
    for (const Entry& entry : entries_) {
      if (!entry.existed) DeleteFile(entry.path);
      else if (!entry.copy.IsEmpty()) CopyFile(entry.copy, entry.path, FALSE);
    }
    Clear();
  }
  void Clear() {
    if (!entries_.empty()) DeleteDirectory(folder_);
    entries_.clear();
    seen_.clear();
  }

 private:
  struct Entry {
    CString path;
    bool existed;
    CString copy;
  };
  CString folder_;
  std::vector<Entry> entries_;
  std::set<std::string> seen_;
};

// Empties the folder first, so files of an earlier archive cannot join this list. Only files
// directly in the folder are listed, while those that the archive keeps in sub-folders are not.
int UnpackArchiveToTemp(const CString& path, std::vector<CString>& list, const CString& folder) {
  DeleteDirectory(folder);
  CreateDirectoryPath(folder, 1);
  ExtractArchive(path, folder);
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFile(folder + "*", &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const CString name = entry.cFileName;
      // In a do-while loop, continue still evaluates the condition, so the search moves on to the
      // next entry.
      if (name == "." || name == ".." || (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
      list.push_back(folder + name);
    } while (FindNextFile(find, &entry));
    FindClose(find);
  }
  return static_cast<int>(list.size());
}

// The last dot counts only behind the last slash: "C:\a.b\file" and "C:\a.b\" give an empty
// result, and "x.DAD " gives "dad". A path that ends in a separator therefore reads as a folder in
// OpenInstallSource.
CString ExtensionOf(const CString& path) {
  const int dot = path.ReverseFind('.');
  const int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
  if (dot < 0 || dot < slash || dot == path.GetLength() - 1) return CString();
  CString extension = path.Mid(dot + 1);
  extension.TrimRight();
  extension.MakeLower();
  return extension;
}

}  // namespace

// Takes copies of codes and names, so the worker needs no StockUserInfo pointers later.
InstallContext CollectInstallContext() {
  InstallContext context;
  std::vector<StockUserInfo*> stocks;
  CollectStockList(&stocks, 0);
  for (StockUserInfo* stock : stocks) {
    const int unit = GetPriceUnit(&stock->codeInfo);
    // A unit of zero or less becomes 1, so the readers are given a positive price unit.
    context.instruments.push_back({stock->codeInfo, stock->GetName(), unit > 0 ? unit : 1});
  }
  // The roots are set up before the data root is asked for.
  store::InitStoreRoots();
  context.dataRoot = store::GetDataRoot();
  context.financeFolder = GetProgramPath() + FinanceFolderName;
  context.profile = store::GetApplicationProfilePath();
  context.archiveFolder = GetProgramPath() + ArchiveFolderName;
  return context;
}

// Does not check that the folder exists. A missing one shows up later as instruments without
// records.
BOOL CFolderSource::Open(const CString& path, const install::ProgressChannel&) {
  folder_ = WithSeparator(path);
  return TRUE;
}

// The result points into days_, which the next call overwrites, so a caller that keeps or changes
// the records must copy them. Null means that there is nothing to install for this code.
const std::vector<store::StockDay>* CFolderSource::ReadDayRecords(const CodeInfo& code, int) {
  // A code that fills all six characters may have no terminating zero, so the length is bounded.
  const CString text(code.code, static_cast<int>(strnlen(code.code, CodeLength)));
  if (!store::IsSafePathPart(text, text.GetLength())) return nullptr;
  days_ = dayfiles::ReadDayFile(folder_ + text);
  return days_.empty() ? nullptr : &days_;
}

bool HasExtension(const CString& path, const char* extension) {
  return extension && *extension && ExtensionOf(path).CompareNoCase(extension) == 0;
}

// Compares the first four bytes with the mark of a zip local file header, "PK" followed by 3 and
// 4, read as a little-endian number. A file shorter than four bytes is no archive.
bool IsZipFile(const CString& path) {
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone)) return false;
  uint32_t signature = 0;
  try {
    return file.Read(&signature, sizeof signature) == sizeof signature && signature == ZipSignature;
  } catch (CException* e) {
    e->Delete();
    return false;
  }
}

// The cast cuts towards zero: 12999 divided by 1000 becomes 12. A factor of 0 leaves the records
// unchanged instead of dividing by it.
void ScaleAmount(store::StockDay* records, int count, double factor) {
  if (!records || factor == 0) return;
  for (int i = 0; i < count; ++i) records[i].amount = static_cast<int32_t>(records[i].amount / factor);
}

// Used in two passes. InstallData first calls it with a list to expand the user's path, and
// InstallSource then calls it without one for each entry to get a reader. In the second pass an
// archive gives null, so an archive within an archive is not unpacked.
std::unique_ptr<dayfiles::CDataManagerBase> OpenInstallSource(const CString& path, uint16_t& flags,
                                                              std::vector<CString>* list,
                                                              const CString& archiveFolder) {
  flags = InstallFlags::Source;
  const CString extension = ExtensionOf(path);
  if (!extension.IsEmpty()) {
    // The content is tested before the other extensions, so a zip archive named ".dad" is unpacked
    // rather than read as day data.
    if (extension == "zip" || IsZipFile(path)) {
      if (list) UnpackArchiveToTemp(path, *list, archiveFolder);
      return nullptr;
    }
    if (extension == "dad" || extension == "dfx") {
      if (list) {
        list->push_back(path);
        return nullptr;
      }
      if (extension == "dad") return std::make_unique<dayfiles::CDadFile>();
      return std::make_unique<dayfiles::CDfxFile>();
    }
    if (list) list->push_back(path);
    else flags |= InstallFlags::OtherFile;
    return nullptr;
  }
  if (!list) {
    flags |= InstallFlags::Folder;
    return std::make_unique<CFolderSource>();
  }
  const CString folder = WithSeparator(path);
  const CString bare = folder.Left(folder.GetLength() - 1);
  // "C:\X\DATA" gives "C:\X\DATA\shase\DAY\" and "C:\X\DATA\sznse\DAY\". Both end in a separator,
  // so the second pass opens them with CFolderSource. The length test leaves out a bare "DATA"
  // with nothing before it.
  if (bare.GetLength() > 4 && bare.Right(4).CompareNoCase("DATA") == 0) {
    list->push_back(folder + "shase\\DAY\\");
    list->push_back(folder + "sznse\\DAY\\");
  } else {
    list->push_back(folder);
  }
  return nullptr;
}

namespace {

// The installation of one source; false when the user cancelled.
bool InstallSource(const CString& path, const InstallContext& context, const install::ProgressChannel& progress,
                   StoreJournal& journal, CString& log, int& number) {
  progress.Progress(install::ProgressState::Working, 0, 0, path);
  uint16_t flags = 0;
  std::unique_ptr<dayfiles::CDataManagerBase> reader = OpenInstallSource(path, flags, nullptr, context.archiveFolder);
  if (!reader) {
    log += "打开文件 " + path + " 错误!!!\r\n\r\n";
    // A source that cannot be opened returns true, because false would stop the sources after it
    // as well.
    return true;
  }
  if (!reader->Open(path, progress)) {
    log += "初始化文件 " + path + " 失败，请您确认磁盘空间是否够用!!!\r\n\r\n";
    progress.Progress(install::ProgressState::SourceFailed, 0, 0, path);
    return true;
  }
  log += "):安装文件 " + path + " 数据开始!!!\r\n\r\n";
  if (!progress.Continue()) {
    log += "被用户强制终止!!!\r\n\r\n";
    return false;
  }
  const bool dad = HasExtension(path, "dad");
  // OpenInstallSource sets 0x0010 plus, for a folder, 0x2000. The mask keeps 0x10 from 0x2010, so
  // files and folders are saved with the same period type.
  const uint16_t periodType = flags & 0xF0;
  const int32_t total = static_cast<int32_t>(context.instruments.size());
  int32_t done = 0;
  progress.Progress(install::ProgressState::Working, total, done, path);
  for (const InstallInstrument& instrument : context.instruments) {
    // The flag is read between instruments, so a cancel takes effect once the current save is
    // done.
    if (!progress.Continue()) {
      log += "\r\n被用户强制终止!!!\r\n\r\n";
      return false;
    }
    const std::vector<store::StockDay>* found = reader->ReadDayRecords(instrument.code, instrument.priceUnit);
    if (found && !found->empty()) {
      // Works on a copy because the vector belongs to the reader, and scaling must not alter it.
      std::vector<store::StockDay> records = *found;
      if (dad) ScaleAmount(records.data(), static_cast<int>(records.size()), DadAmountFactor);
      // The period takes bytes 0 to 1, the period type bytes 10 to 11 and the code starts at 12.
      // That leaves 8 bytes for CodeInfo, which must not grow beyond them.
      uint8_t payload[HistoryPayloadSize] = {};
      memcpy(payload, &DayPeriod, sizeof DayPeriod);
      memcpy(payload + 10, &periodType, sizeof periodType);
      memcpy(payload + 12, &instrument.code, sizeof instrument.code);
      BOOL saved = FALSE;
      {
        // Held for one instrument at a time, so other users of the store get their turn in
        // between. The path, the journal entry and the save share one hold, so no other holder can
        // change the file between the journal's look and the write.
        std::lock_guard<std::recursive_mutex> hold(store::StoreFilesLock());
        CString target;
        const int16_t period = DayPeriod;
        store::GetStoreFilePath(target, &instrument.code, periodType, store::PathKind::Normal, "", &period);
        if (!target.IsEmpty()) journal.Before(target);
        saved = store::SaveAfterCloseData(payload, records.data(), static_cast<int>(records.size()));
      }
      CString line;
      // The number runs on across all sources of a request and counts only instruments that had
      // records, starting at 0000.
      line.Format(" %04i.股票 %s-%s %s\r\n", number++, (const char*)instrument.code.GetCode(),
                  (const char*)instrument.name, saved ? "数据成功安装!" : "数据安装失败!");
      log += line;
    }
    // Instruments without records count as done too, so the progress reaches the total.
    progress.Progress(install::ProgressState::Working, total, ++done, path);
  }
  log += "\r\n):安装文件 " + path + " 数据结束!!!\r\n\r\n";
  return true;
}

}  // namespace

CString InstallData(const InstallRequest& request, const InstallContext& context,
                    const install::ProgressChannel& progress) {
  CString log = "提示信息开始\r\n\r\n";
  // The journal is declared outside the try block, so it survives an exception and can still be
  // restored. Finance and merge requests add no entries to it, and for them Restore and Clear
  // change no files.
  StoreJournal journal(WithSeparator(context.dataRoot) + "$install.backup\\");
  bool cancelled = false;
  bool brokeOff = false;
  try {
    if (request.flags & InstallFlags::FromPath) {
      progress.Progress(install::ProgressState::Start, -1, 0, request.path);
      if (request.flags & InstallFlags::Finance) {
        finance::CFinanceStatmentFile installer(context.financeFolder, context.profile);
        log += "操作:\r\n安装财务报表分析数据文件\r\n\r\n路径:\r\n" + request.path + "\r\n\r\n信息:\r\n" +
               installer.Install(request.path, progress) + "\r\n\r\n";
        cancelled = !progress.Continue();
        if (request.window)
          PostMessage(request.window, RegisteredMessage(MessageId::CompileDragData), FinanceInstalledNotice, 0);
      } else {
        std::vector<CString> sources;
        uint16_t flags = 0;
        OpenInstallSource(request.path, flags, &sources, context.archiveFolder);
        if (sources.empty()) log += "无法识别的数据格式!!!\r\n\r\n";
        int number = 0;
        for (const CString& source : sources) {
          try {
            if (!InstallSource(source, context, progress, journal, log, number)) {
              cancelled = true;
              break;
            }
          } catch (CException* e) {
            // MFC exceptions are thrown as pointers and must be freed with Delete. Caught here, a
            // failure costs only the current source; other exception types reach the outer
            // handlers and end the whole run.
            e->Delete();
            progress.Progress(install::ProgressState::SourceFailed, 0, 0, source);
          } catch (std::bad_alloc&) {
            progress.Progress(install::ProgressState::SourceFailed, 0, 0, source);
          }
        }
      }
    } else if (request.flags & InstallFlags::Merge) {
      std::vector<CodeInfo> codes;
      for (const InstallInstrument& instrument : context.instruments) codes.push_back(instrument.code);
      dayfiles::CDataMerger merger(context.dataRoot, std::move(codes));
      merger.SetProgressWindow(progress);
      log += merger.Run(request.merge);
      cancelled = !progress.Continue();
    }
  } catch (CException* e) {
    e->Delete();
    log += "处理过程中出现异常错误,不能完整进行!!!\r\n\r\n";
    progress.Progress(install::ProgressState::BrokeOff, 0, 0, request.path);
    brokeOff = true;
  } catch (...) {
    log += "处理过程中出现异常错误,不能完整进行!!!\r\n\r\n";
    progress.Progress(install::ProgressState::BrokeOff, 0, 0, request.path);
    brokeOff = true;
  }
  {
    std::lock_guard<std::recursive_mutex> hold(store::StoreFilesLock());
    if (cancelled || brokeOff) journal.Restore();
    else journal.Clear();
  }
  log += "提示信息终止\r\n\r\n";
  // A break has already reported BrokeOff as its last state, so no Finished follows and the log
  // goes back only as the return value. Otherwise Finished carries 1 as its total for a completed
  // run and -1 for a cancelled one.
  if (!brokeOff) {
    progress.Progress(install::ProgressState::Finished, cancelled ? -1 : 1, 0, request.path);
    progress.Log(log);
  }
  progress.SetGoOn(0);
  return log;
}

// Holds what the thread works on. The thread gets its address, so the job must stay in place until
// the thread has ended.
struct InstallWorker::Job {
  InstallRequest request;
  InstallContext context;
  install::ProgressChannel progress;
  CString log;
};

// Constructor and destructor are defined here because the unique_ptr to Job needs the complete
// type.
InstallWorker::InstallWorker() = default;
InstallWorker::~InstallWorker() { Wait(StopWaitMilliseconds, true); }

DWORD WINAPI InstallWorker::Run(LPVOID parameter) {
  Job* job = static_cast<Job*>(parameter);
  job->log = InstallData(job->request, job->context, job->progress);
  return 0;
}

bool InstallWorker::Start(const InstallRequest& request, InstallContext context, std::atomic<int>* goOn) {
  return Start(request, std::move(context), install::ProgressChannel(request.window, goOn));
}

bool InstallWorker::Start(const InstallRequest& request, InstallContext context,
                          const install::ProgressChannel& progress) {
  if (Running()) return false;
  // A finished thread still has an open handle. This closes it before the old job and its log are
  // replaced.
  Wait(0, false);
  job_.reset(new Job{request, std::move(context), progress, CString()});
  // Set before the thread exists, since InstallData leaves the flag at 0 and a new run would
  // otherwise see itself cancelled at once.
  progress.SetGoOn(1);
  thread_ = CreateThread(nullptr, 0, Run, job_.get(), 0, nullptr);
  if (!thread_) {
    job_.reset();
    return false;
  }
  return true;
}

bool InstallWorker::Running() const { return thread_ && WaitForSingleObject(thread_, 0) != WAIT_OBJECT_0; }

// On a timeout the handle is kept, so the caller can wait again. The members have no lock of their
// own, so Start, Wait, Running and LastLog belong on one thread.
bool InstallWorker::Wait(DWORD milliseconds, bool cancel) {
  if (!thread_) return true;
  if (cancel && job_) job_->progress.SetGoOn(0);
  if (WaitForSingleObject(thread_, milliseconds) != WAIT_OBJECT_0) return false;
  CloseHandle(thread_);
  thread_ = nullptr;
  return true;
}

// The worker writes the log as its last step, so it is read only after the thread has ended; until
// then the result is empty.
CString InstallWorker::LastLog() const { return job_ && !Running() ? job_->log : CString(); }

}  // namespace history

#pragma once
// Installing history data into the local store from files: day-data files
// of other formats (".dad", ".dfx"), folders laid out like a store's day
// folder or like another program's data folder ("...DATA" gives its
// "shase\DAY\" and "sznse\DAY\"), finance statement files, and the day-data
// merge (export to ".dfx"). One installation runs at a time on a worker
// thread (InstallWorker). Everything the install needs of the main
// thread's tables (the instruments with their names and price units, the
// folders) is taken when it starts; each instrument's save takes the store
// lock. The progress and the closing log are posted to the window; the
// user cancels by clearing the go-on flag, and a cancelled install puts
// back every store file it had replaced.
#include <windows.h>
#include <stdint.h>

#include <atomic>
#include <memory>
#include <vector>

#include <afx.h>

#include "quotation/datalink/DayExport.h"
#include "quotation/datalink/DayImport.h"
#include "quotation/datalink/InstallProgress.h"
#include "quotation/foundation/stocks/CodeInfo.h"

namespace history {

namespace InstallFlags {
constexpr uint16_t FromPath = 0x0008;
constexpr uint16_t Finance = 0x8000;  // together with FromPath
constexpr uint16_t Merge = 0x0800;    // without FromPath
constexpr uint16_t Source = 0x0010;
constexpr uint16_t Folder = 0x2000;
constexpr uint16_t OtherFile = 0x6000;
}  // namespace InstallFlags

struct InstallRequest {
  uint16_t flags = 0;
  HWND window = nullptr;
  CString path;
  dayfiles::MergeParameters merge;  // for InstallFlags::Merge
};

struct InstallInstrument {
  CodeInfo code;
  CString name;
  int priceUnit;
};

// What an install takes of the main thread's tables: every instrument of
// the stock index, the store's data root, the finance folder and profile.
struct InstallContext {
  std::vector<InstallInstrument> instruments;
  CString dataRoot;
  CString financeFolder;
  CString profile;
  CString archiveFolder;  // where archives are unpacked
};
// Built on the main thread.
InstallContext CollectInstallContext();

// Reads a store-like day folder: the file named by the instrument's code
// without extension.
class CFolderSource : public dayfiles::CDataManagerBase {
 public:
  BOOL Open(const CString& path, const install::ProgressChannel& progress) override;
  const std::vector<store::StockDay>* ReadDayRecords(const CodeInfo& code, int priceUnit) override;

 private:
  CString folder_;
  std::vector<store::StockDay> days_;
};

// The extension after the last "." without regard to case (trailing blanks
// removed).
bool HasExtension(const CString& path, const char* extension);
// Whether the file begins as a zip archive; a file the system refuses to
// read is none (it goes on as any other file of its extension).
bool IsZipFile(const CString& path);
// Divides the amount of each record by `factor`.
void ScaleAmount(store::StockDay* records, int count, double factor);
// Bounds of an extraction against archives that unpack to more than any
// history source (a zip bomb): a file beyond `fileBytes`, or one that would
// take the whole beyond `totalBytes`, is skipped, and the entries after
// the first `entries` are not looked at.
struct ExtractLimits {
  uint64_t fileBytes = 1ull << 30;
  uint64_t totalBytes = 2ull << 30;
  uint64_t entries = 20000;
};
struct ExtractResult {
  int files = 0;         // files written
  int refused = 0;       // entries skipped: unsafe names, links, names met before, beyond the bounds, unwritable
  bool damaged = false;  // the archive could not be read whole, or an entry failed its check
};
// Extracts every plain file of a zip archive below `folder` (made as
// needed), its folders as sub-folders. Names are GBK bytes, or UTF-8 where
// the entry says so, and the files get their GBK names. A name that is
// absolute, holds a drive, a ".." part or characters a file name may not
// have is skipped, as is a link or a name met before; nothing is written
// outside the folder. Each file is written beside its place under a name
// of its own and takes its place only when it has read whole and checked,
// so a damaged entry leaves no file (and an older file of its name as it
// was). Returns the number of files extracted.
int ExtractArchive(const CString& archive, const CString& folder);
ExtractResult ExtractArchive(const CString& archive, const CString& folder, const ExtractLimits& limits);
// With a list: adds the sources of the path to it (null result). Without:
// the reader of one source, or null (flags tell why).
std::unique_ptr<dayfiles::CDataManagerBase> OpenInstallSource(const CString& path, uint16_t& flags,
                                                              std::vector<CString>* list, const CString& archiveFolder);

// One installation on the calling thread; returns the log text (which is
// also posted to the window at the end).
// `progress` goes to the request's window.
CString InstallData(const InstallRequest& request, const InstallContext& context,
                    const install::ProgressChannel& progress);

// The worker thread of installations: one at a time.
class InstallWorker {
 public:
  InstallWorker();
  ~InstallWorker();
  // False while one runs or when the thread cannot start. `goOn` belongs
  // to the caller and must outlive the installation.
  bool Start(const InstallRequest& request, InstallContext context, std::atomic<int>* goOn);
  // The same with an observer of the progress on the worker thread.
  bool Start(const InstallRequest& request, InstallContext context, const install::ProgressChannel& progress);
  // Waits at most `milliseconds`; `cancel` clears the go-on flag first.
  bool Wait(DWORD milliseconds, bool cancel);
  bool Running() const;
  // The log of the last finished installation.
  CString LastLog() const;

 private:
  struct Job;
  static DWORD WINAPI Run(LPVOID parameter);
  HANDLE thread_ = nullptr;
  std::unique_ptr<Job> job_;
};

}  // namespace history

/*
 * Installs a finance statement file by splitting its records into one file per instrument. Install
 * checks the head, builds the new data in a work folder and passes the records singly to
 * StoreRecords, which picks the target through OpenInstrumentFile and then appends, replaces or
 * skips. Opened files stay cached in files_ until CloseAll, which has to run before the work
 * folder is renamed or deleted. SwapInstalledFolder puts the work folder in the place of the
 * finance folder, and only after that is the highest stamp written to the profile.
 */
#include "quotation/datalink/FinanceInstall.h"

#include <windows.h>

#include <cmath>
#include <cstring>

#include "quotation/datalink/StorePaths.h"
#include "quotation/foundation/helpers/SystemPaths.h"

namespace finance {

namespace {

constexpr float EmptyValueLimit = 0.0005f;
constexpr int ProgressSteps = 100;
constexpr int CodeLength = 6;

void WriteFinanceFault(int line, const CString& description) {
  CString entry;
  entry.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", "QVTools", ".\\FinanceStatmentFile", line,
               (const char*)description);
  WriteRunLog(entry);
}

// Takes over the exception: it is deleted here, so the caller must not use or delete it
// afterwards.
void WriteFinanceException(int line, CException* e) {
  if (auto* file = dynamic_cast<CFileException*>(e)) WriteFinanceFault(line, store::DescribeFileException(file));
  else WriteFinanceFault(line, "MemoryException");
  e->Delete();
}

// The sibling names need the bare form: "Fin\" plus ".old" would name a child of the folder, "Fin"
// plus ".old" names its neighbour.
CString WithoutTrailingSeparator(const CString& folder) {
  CString bare = folder;
  while (!bare.IsEmpty() && (bare.Right(1) == "\\" || bare.Right(1) == "/")) bare = bare.Left(bare.GetLength() - 1);
  return bare;
}

// A plain file of that name does not count, and neither does a path whose attributes cannot be
// read.
bool FolderExists(const CString& folder) {
  const DWORD attributes = GetFileAttributes(WithoutTrailingSeparator(folder));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

bool IsEmptyRecord(const FinanceStatementRecord& record) {
  if (record.code[0] == 0) return true;
  // the values of a packed record are read one by one, unaligned
  for (int i = 0; i < StatementValueCount; ++i) {
    float value;
    memcpy(&value, reinterpret_cast<const char*>(record.values) + i * sizeof value, sizeof value);
    // The negated comparison makes NaN count as a value, because a comparison with NaN is false; a
    // plain greater-than test would take it for empty.
    if (!(std::fabs(value) <= EmptyValueLimit)) return false;
  }
  return true;
}

CFinanceStatmentFile::CFinanceStatmentFile(const CString& financeFolder, const CString& profile)
    : financeFolder_(financeFolder), profile_(profile), workFolder_(financeFolder) {}

CFinanceStatmentFile::~CFinanceStatmentFile() { CloseAll(); }

CFile* CFinanceStatmentFile::OpenInstrumentFile(const char* code) {
  if (!code || !code[0]) return nullptr;
  // A code of six characters leaves no room for a terminator, so the length has to be bounded.
  const std::string key(code, strnlen(code, CodeLength));
  auto found = files_.find(key);
  if (found != files_.end()) return found->second.get();
  if (!store::IsSafePathPart(key.c_str(), static_cast<int>(key.size()))) return nullptr;
  auto file = std::make_unique<CFile>();
  if (!file->Open(workFolder_ + key.c_str() + ".dat", CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate |
                                                          CFile::typeBinary | CFile::shareDenyNone))
    return nullptr;
  // The map owns the file; the plain pointer handed out stays valid until CloseAll.
  CFile* open = file.get();
  files_[key] = std::move(file);
  return open;
}

// A failing close does not end the loop: Abort releases that handle without throwing, the other
// files are still closed, and the FALSE result keeps Install from swapping.
BOOL CFinanceStatmentFile::CloseAll() {
  BOOL result = TRUE;
  for (auto& entry : files_) {
    try {
      entry.second->Close();
    } catch (CException* e) {
      WriteFinanceException(__LINE__, e);
      entry.second->Abort();
      result = FALSE;
    }
  }
  files_.clear();
  return result;
}

BOOL CFinanceStatmentFile::StoreRecords(const FinanceStatementRecord* records, int count, int appendMode) {
  if (!records || count < 1) return FALSE;
  (void)appendMode;  // records are always added behind what is stored
  constexpr ULONGLONG RecordSize = sizeof(FinanceStatementRecord);
  try {
    for (int i = 0; i < count; ++i) {
      const FinanceStatementRecord& record = records[i];
      if (IsEmptyRecord(record)) continue;
      CFile* file = OpenInstrumentFile(record.code);
      if (!file) {
        // a code that names no file is skipped; a file that cannot be made fails the install
        const std::string code(record.code, strnlen(record.code, CodeLength));
        if (!store::IsSafePathPart(code.c_str(), static_cast<int>(code.size()))) continue;
        AfxThrowFileException(CFileException::accessDenied, -1, workFolder_ + code.c_str() + ".dat");
      }
      // Rounding down to whole records lets the next write cover a torn tail: 1000 bytes hold 2
      // records of 486, so writing starts at 972.
      const ULONGLONG whole = file->GetLength() / RecordSize;
      ULONGLONG at = whole * RecordSize;
      if (whole > 0) {
        FinanceStatementRecord last;
        file->Seek(static_cast<LONGLONG>((whole - 1) * RecordSize), CFile::begin);
        // Only the last stored record is compared. With 2 records stored, a newer stamp for the
        // same key rewrites at 486 instead of appending at 972; an equal or older stamp is
        // skipped.
        if (file->Read(&last, sizeof last) == sizeof last && last.reportKey == record.reportKey) {
          if (last.stamp >= record.stamp) continue;
          at = (whole - 1) * RecordSize;
        }
      }
      file->Seek(static_cast<LONGLONG>(at), CFile::begin);
      file->Write(&record, sizeof record);
      ++stored_;
      if (record.stamp > highestStamp_) highestStamp_ = record.stamp;
    }
  } catch (CException* e) {
    WriteFinanceException(__LINE__, e);
    return FALSE;
  }
  return TRUE;
}

bool CFinanceStatmentFile::SwapInstalledFolder(const CString& installed) {
  const CString target = WithoutTrailingSeparator(financeFolder_);
  const CString previous = target + ".old";
  // MoveFile fails when its target exists, so a leftover ".old" folder has to go before the
  // current data can be moved there.
  DeleteDirectory(previous);
  const bool hadData = FolderExists(financeFolder_);
  if (hadData && !MoveFile(target, previous)) return false;
  if (!MoveFile(WithoutTrailingSeparator(installed), target)) {
    // The new folder did not go in, so the first move is undone.
    if (hadData) MoveFile(previous, target);
    return false;
  }
  if (hadData) DeleteDirectory(previous);
  return true;
}

CString CFinanceStatmentFile::Install(const CString& path, const install::ProgressChannel& progress) {
  CFile source;
  if (!source.Open(path, CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone))
    return "无法打开指定的文件，请确定文件是否存在或是否有足够的访问权限！";
  const CString installing = WithoutTrailingSeparator(financeFolder_) + ".install\\";
  CString result;
  try {
    uint8_t head[StatementHeadSize] = {};
    const UINT headRead = source.Read(head, sizeof head);
    int32_t type = 0, version = 0;
    memcpy(&type, head, sizeof type);
    memcpy(&version, head + 12, sizeof version);
    if (headRead < sizeof head || type != StatementFileType || version != StatementFileVersion) {
      result.Format("试图安装错误类型(或版本)的数据文件,\t\t\t\t\t\t\t\t  失败!\r\n文件类型:%d 版本:%d", type, version);
      return result;
    }
    const ULONGLONG length = source.GetLength();
    const ULONGLONG dataSize = length > StatementHeadSize ? length - StatementHeadSize : 0;
    if (dataSize < sizeof(FinanceStatementRecord)) return "试图安装没有数据的文件,失败!";
    // A partial record at the end is left out: a file of 1578 bytes has 1558 after the head, which
    // gives 3 records and a total of 1458.
    const int recordCount = static_cast<int>(dataSize / sizeof(FinanceStatementRecord));
    const int32_t total = static_cast<int32_t>(recordCount * sizeof(FinanceStatementRecord));

    // OpenInstrumentFile keeps existing contents, so leftovers of an interrupted install would mix
    // with the new records.
    DeleteDirectory(installing);
    if (!CreateDirectoryPath(installing, 1)) return "安装失败！";
    workFolder_ = installing;
    stored_ = 0;
    highestStamp_ = 0;
    // Spaces out the progress posts: 1000 records post at every 10th, fewer than 200 at each one.
    const int step = recordCount > ProgressSteps ? recordCount / ProgressSteps : 1;
    for (int i = 0; i < recordCount; ++i) {
      const int32_t done = static_cast<int32_t>(i * sizeof(FinanceStatementRecord));
      if (i % step == 0) progress.Progress(install::ProgressState::Working, total, done, path);
      if (!progress.Continue()) {
        // nothing of the cancelled install replaces what was there
        CloseAll();
        DeleteDirectory(installing);
        workFolder_ = financeFolder_;
        return "被用户强制终止, 没有安装任何数据!";
      }
      FinanceStatementRecord record;
      if (source.Read(&record, sizeof record) != sizeof record) AfxThrowFileException(CFileException::endOfFile);
      // StoreRecords has already logged the cause and ended its exception; this one only leads to
      // the common cleanup below.
      if (!StoreRecords(&record, 1, 1)) AfxThrowFileException(CFileException::genericException);
    }
    // The files are closed first, since an open file inside a folder can block its renaming and a
    // failed close may mean lost data.
    if (!CloseAll() || !SwapInstalledFolder(installing)) AfxThrowFileException(CFileException::genericException);
    workFolder_ = financeFolder_;
    WritePrivateProfileString(StampSection, StampKey, std::to_string(highestStamp_).c_str(), profile_);
    result.Format("成功安装了%d个数据,请到%s查看安装结果", stored_, (const char*)financeFolder_);
    source.Close();
    progress.Progress(install::ProgressState::Working, total, total, path);
    return result;
  } catch (CException* e) {
    WriteFinanceException(__LINE__, e);
  } catch (std::bad_alloc&) {
    WriteFinanceFault(__LINE__, "MemoryException");
  }
  // Reached only after a caught exception. The files are closed so the folder can be deleted, and
  // the work folder is set back for later StoreRecords calls.
  CloseAll();
  DeleteDirectory(installing);
  workFolder_ = financeFolder_;
  return "安装失败！";
}

}  // namespace finance

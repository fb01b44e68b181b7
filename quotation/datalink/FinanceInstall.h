#pragma once
// Installing a finance statement data file ("hisfinance.dat" form: a
// 20-byte head with type 20040401 and version 2, then 486-byte records)
// into one file per instrument in the finance data folder
// ("FinancialData\<code>.dat", records without a head, in install order;
// one record per report key and instrument, a newer update stamp replacing
// the last stored record of the same key). The install writes into a
// folder of its own beside the finance folder and swaps it in only when
// every record went in: a cancel or a failure keeps the data that was
// there. The largest installed stamp goes to the profile ("LastUpdated",
// "hisfinance.dat") with the swap. Runs on the installing thread; progress
// is posted through an install::ProgressChannel.
#include <stdint.h>

#include <map>
#include <memory>
#include <string>

#include <afx.h>

#include "quotation/datalink/InstallProgress.h"

namespace finance {

constexpr int32_t StatementFileType = 20040401;
constexpr int32_t StatementFileVersion = 2;
constexpr int StatementHeadSize = 20;
constexpr int StatementValueCount = 118;
constexpr const char* StampSection = "LastUpdated";
constexpr const char* StampKey = "hisfinance.dat";

#pragma pack(push, 1)
struct FinanceStatementRecord {
  char code[6];
  int32_t reportKey;
  int32_t stamp;
  float values[StatementValueCount];
};
#pragma pack(pop)
static_assert(sizeof(FinanceStatementRecord) == 486, "a finance statement record is 486 bytes");

// Empty: no code, or every value within ±0.0005.
bool IsEmptyRecord(const FinanceStatementRecord& record);

class CFinanceStatmentFile {
 public:
  // `financeFolder` ends in a backslash; `profile` is the application
  // profile. Both are taken on the thread that starts the install.
  CFinanceStatmentFile(const CString& financeFolder, const CString& profile);
  ~CFinanceStatmentFile();
  CFinanceStatmentFile(const CFinanceStatmentFile&) = delete;
  CFinanceStatmentFile& operator=(const CFinanceStatmentFile&) = delete;

  // Installs the file at `path`; the text for the user's report.
  CString Install(const CString& path, const install::ProgressChannel& progress);
  // Stores records in their instruments' files below the folder in use.
  BOOL StoreRecords(const FinanceStatementRecord* records, int count, int appendMode);
  CFile* OpenInstrumentFile(const char* code);
  BOOL CloseAll();

  // Records written by StoreRecords (skipped ones not counted) and the
  // largest stamp among them.
  int StoredCount() const { return stored_; }
  int32_t HighestStamp() const { return highestStamp_; }
  // The folder StoreRecords writes into (the finance folder unless an
  // install runs).
  void SetWorkFolder(const CString& folder) { workFolder_ = folder; }

 private:
  bool SwapInstalledFolder(const CString& installed);

  CString financeFolder_;
  CString profile_;
  CString workFolder_;
  std::map<std::string, std::unique_ptr<CFile>> files_;
  int stored_ = 0;
  int32_t highestStamp_ = 0;
};

}  // namespace finance

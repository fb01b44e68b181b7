/*
 * Collects the day or minute files of two markets, picks the records of the wanted dates and
 * writes them as blocks of one output file. Run fixes the order: CollectSources fills the file
 * list and the head, BuildDateList may read the first of those files, and Export needs both
 * results. The file list holds Shanghai before Shenzhen, and Export tells the market of a file
 * only by its place in that list. Failures and a stop by the user come back as report text, not as
 * exceptions.
 */
#include "quotation/datalink/DayExport.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "quotation/foundation/helpers/SystemPaths.h"

namespace dayfiles {

namespace {

constexpr int32_t LastDateOfDays = 9999999;
constexpr int32_t FirstFileSingleDate = 20020101;
constexpr int MinimumYear = 1971;
constexpr int MaximumYear = 2038;
constexpr int CodeLength = 6;

// The month must be 1 to 12, as it indexes the table unchecked; callers test the date first.
int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  return days[month - 1];
}

// Carries over month and year: 20231231 gives 20240101, and 20240228 gives 20240229. The date
// passed in must be a real one.
int32_t NextDay(int32_t date) {
  int year = date / 10000, month = date / 100 % 100, day = date % 100;
  if (++day > DaysInMonth(year, month)) {
    day = 1;
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
  return year * 10000 + month * 100 + day;
}

bool IsFolder(const CString& path) {
  const DWORD attributes = GetFileAttributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsReadableFile(const CString& path) {
  CFile file;
  // The destructor of CFile closes the file again; only the success of opening counts.
  return file.Open(path, CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone) != FALSE;
}

CString FileCode(const CString& path) {
  // ReverseFind gives -1 when there is no separator, and slash + 1 = 0 then keeps the whole name.
  int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
  CString name = path.Mid(slash + 1);
  const int dot = name.ReverseFind('.');
  if (dot >= 0) name = name.Left(dot);
  return name.Left(CodeLength);
}

}  // namespace

std::vector<store::StockDay> ReadDayFile(const CString& path) {
  std::vector<store::StockDay> records;
  std::vector<char> bytes;
  // A size that is not a multiple of the record size rejects the whole file, so no partly filled
  // record gets out.
  if (!ReadWholeFile(path, bytes) || bytes.empty() || bytes.size() % sizeof(store::StockDay) != 0) return records;
  records.resize(bytes.size() / sizeof(store::StockDay));
  memcpy(records.data(), bytes.data(), bytes.size());
  return records;
}

DfxRecord ToDfxRecord(const store::StockDay& day) {
  DfxRecord record;
  // Both layouts begin with the same seven 4-byte fields, date to volume, which make up the 28
  // bytes.
  memcpy(&record, &day, 28);
  // Only the low 16 bits of the value fit into the export record.
  record.value = static_cast<int16_t>(day.value);
  return record;
}

bool IsValidExportDate(int32_t date) {
  const int year = date / 10000, month = date / 100 % 100, day = date % 100;
  if (year < MinimumYear || year > MaximumYear || month < 1 || month > 12) return false;
  // The month has to be checked before this line, because DaysInMonth indexes its table with it.
  if (day < 1 || day > DaysInMonth(year, month)) return false;
  return static_cast<DWORD>(date) <= GetTodayNumber();
}

CDataMerger::CDataMerger(const CString& dataRoot, std::vector<CodeInfo> instruments)
    : instruments_(std::move(instruments)) {
  dataRoot_ = dataRoot;
  // Paths are built by adding a backslash to the root, so trailing separators go: "D:\data\"
  // becomes "D:\data".
  while (!dataRoot_.IsEmpty() && (dataRoot_.Right(1) == "\\" || dataRoot_.Right(1) == "/"))
    dataRoot_ = dataRoot_.Left(dataRoot_.GetLength() - 1);
}

void CDataMerger::CollectSources(bool minute) {
  sources_.clear();
  const struct {
    const char* market;
    int16_t type;
    int32_t* count;
  } markets[] = {{"\\shase\\", ShanghaiType, &shanghaiCount_}, {"\\sznse\\", ShenzhenType, &shenzhenCount_}};
  for (const auto& market : markets) {
    *market.count = 0;
    // the store's own market folder, else the folder of the fixed name
    CString folder = dataRoot_ + "\\" + store::GetMarketFolderName(market.type) + "\\" + (minute ? "min" : "day");
    if (!IsFolder(folder)) folder = dataRoot_ + market.market + (minute ? "min" : "day");
    if (!IsFolder(folder)) continue;
    if (!instruments_.empty()) {
      for (const CodeInfo& code : instruments_) {
        // Only the high byte of the type names the market, so a type of 0x1101 still belongs to
        // 0x1100.
        if ((static_cast<uint16_t>(code.type) & 0xFF00) != static_cast<uint16_t>(market.type)) continue;
        const CString path = folder + "\\" + code.GetCode().Left(CodeLength) + ".day";
        if (!IsReadableFile(path)) continue;
        sources_.push_back(path);
        ++*market.count;
      }
      continue;
    }
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFile(folder + "\\*", &entry);
    if (find == INVALID_HANDLE_VALUE) continue;
    std::vector<CString> names;
    do {
      if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(entry.cFileName);
    } while (FindNextFile(find, &entry));
    FindClose(find);
    // The order in which FindNextFile returns names depends on the file system. Sorting makes the
    // block order repeatable, and also the choice of the first file, whose dates BuildDateList may
    // use.
    std::sort(names.begin(), names.end(), [](const CString& a, const CString& b) { return a.Compare(b) < 0; });
    for (const CString& name : names) sources_.push_back(folder + "\\" + name);
    *market.count = static_cast<int32_t>(names.size());
  }
  // Counts the files found, not the blocks written later; files without matching records are
  // included.
  head_.fileCount = shanghaiCount_ + shenzhenCount_;
  head_.created = static_cast<int64_t>(time(nullptr));
}

void CDataMerger::BuildDateList(const MergeParameters& parameters) {
  dates_.clear();
  firstFileDates_ = 0;
  if (parameters.end == 0) {
    firstFileDates_ = 1;
    // With no source, or a first file without records, the start date stands in, so the list is
    // not empty in this mode.
    if (sources_.empty()) {
      dates_.push_back(parameters.start);
      return;
    }
    for (const store::StockDay& day : ReadDayFile(sources_.front()))
      if (std::find(dates_.begin(), dates_.end(), day.date) == dates_.end()) dates_.push_back(day.date);
    if (dates_.empty()) dates_.push_back(parameters.start);
    return;
  }
  const bool toEndDate = parameters.end > LastDateOfDays;
  int32_t date = parameters.start;
  // Steps through calendar days: start 20240105 with end 3 gives the 5th, 6th and 7th, while an
  // end date is itself included. The first invalid date stops the loop, so the list can't run past
  // today, and an invalid start leaves it empty.
  for (int32_t n = 0; IsValidExportDate(date); ++n, date = NextDay(date)) {
    if (toEndDate ? date > parameters.end : n >= parameters.end) break;
    dates_.push_back(date);
  }
}

void CDataMerger::RecordsOfDate(const std::vector<store::StockDay>& records, int32_t date, bool minute,
                                std::vector<DfxRecord>& out) const {
  if (!IsValidExportDate(date)) return;
  for (const store::StockDay& day : records) {
    if (minute) {
      if (day.date / 10000 == date % 10000) out.push_back(ToDfxRecord(day));
    } else if (day.date == date) {
      // A day file gives at most one record for a date, the first that matches; the minute branch
      // goes on, since many records may match.
      out.push_back(ToDfxRecord(day));
      return;
    }
  }
}

CString CDataMerger::Run(const MergeParameters& parameters) {
  CollectSources(parameters.minuteFlag == 1);
  BuildDateList(parameters);
  return Export(parameters);
}

CString CDataMerger::Export(const MergeParameters& parameters) {
  CString result;
  const CString& output = parameters.outputPath;
  // Tested before the open below, because modeCreate would already have emptied an existing file.
  if (output.IsEmpty() || (dates_.empty() && !firstFileDates_))
    return "^_^ 请您告诉我您要将结果输出到何处?\r\n\r\n或者您指定的日期为无效日期\r\n\r\n";
  const bool singleDay = dates_.size() == 1;
  const bool minute = parameters.minuteFlag == 1;
  CFile file;
  if (!file.Open(output, CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary)) {
    result.Format(":-( 操作文件:%s失败\r\n\r\n", (const char*)output);
    return result;
  }
  try {
    file.Write(&head_, sizeof head_);
    progress_.Progress(install::ProgressState::Start, -1, 0, output);
    const int32_t singleDate = firstFileDates_ ? FirstFileSingleDate : (dates_.empty() ? 0 : dates_.front());
    int blocks = 0;
    for (size_t i = 0; i < sources_.size(); ++i) {
      if (!progress_.Continue()) {
        // Windows does not delete a file that is still open here, so the close has to come first.
        file.Close();
        DeleteFile(output);
        result.Format("O_O 用户终止生成%s\r\n\r\n", (const char*)output);
        return result;
      }
      DfxBlockHead block{};
      block.marker = -1;
      // Holds because CollectSources lists the Shanghai files first and counts each one it adds.
      block.code.type = static_cast<int>(i) < shanghaiCount_ ? ShanghaiType : ShenzhenType;
      const CString code = FileCode(sources_[i]);
      // The block was zeroed, so a name shorter than six characters leaves zero bytes after it; a
      // full code has no terminator.
      memcpy(block.code.code, (const char*)code, std::min(code.GetLength(), CodeLength));
      const std::vector<store::StockDay> records = ReadDayFile(sources_[i]);
      std::vector<DfxRecord> data;
      if (singleDay) {
        RecordsOfDate(records, singleDate, minute, data);
      } else {
        // Each file adds its own new dates before it is searched, so a date first met in the third
        // file can't have been missed in the first two. Added dates go to the end of the list, and
        // a block's records follow the order of the list.
        if (firstFileDates_)
          for (const store::StockDay& day : records)
            if (std::find(dates_.begin(), dates_.end(), day.date) == dates_.end()) dates_.push_back(day.date);
        for (int32_t date : dates_) RecordsOfDate(records, date, minute, data);
      }
      // An instrument without records gets no block; the reader takes a data length of 0 as the
      // end of the blocks.
      if (!data.empty()) {
        block.dataLength = static_cast<int32_t>(data.size() * sizeof(DfxRecord));
        file.SeekToEnd();
        file.Write(&block, sizeof block);
        file.Write(data.data(), static_cast<UINT>(block.dataLength));
        ++blocks;
      }
      progress_.Progress(install::ProgressState::Working, static_cast<int32_t>(sources_.size()),
                         static_cast<int32_t>(i + 1), output);
    }
    if (blocks == 0) {
      file.Close();
      if (singleDay) DeleteFile(output);
      result.Format(":-( 没有找到任何数据,生成 %s 失败!\r\n\r\n", (const char*)output);
      return result;
    }
    // The -1 lets the reader see that the last block is complete, and these 8 bytes are too short
    // for a 28-byte block head, so its indexing stops here.
    const int32_t endMarker[2] = {-1, 0};
    file.SeekToEnd();
    file.Write(endMarker, sizeof endMarker);
    file.Close();
  } catch (CException* e) {
    // MFC throws exceptions as pointers, and the handler has to free them with Delete. The
    // destructor of CFile closes the output, which stays on disk as far as it was written.
    e->Delete();
    result.Format(":-( 数据生成过程中出现异常错误,结果文件:%s可能数据不完整!\r\n\r\n", (const char*)output);
    return result;
  }
  if (singleDay) return CString("^_^ 数据生成成功!\r\n\r\n") + "^_^ 结果文件:" + output + "!\r\n\r\n";
  result.Format("^_^ 数据生成成功,结果文件:%s\r\n\r\n", (const char*)output);
  return result;
}

}  // namespace dayfiles

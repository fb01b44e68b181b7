// Program folders, run log and packed date numbers.
#include "quotation/foundation/helpers/SystemPaths.h"

#include <afxwin.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <time.h>

#include <mutex>
#include <string>

#include "platform/paths.h"

namespace {

// Numbers above this carry a minute: years since 1990, then two digits each for month, day, hour
// and minute. Smaller ones are day numbers or month-day times.
constexpr DWORD MinuteNumberFloor = 1000000000;
constexpr DWORD MinuteYearBase = 1990;
constexpr DWORD PackedModulus = 100000000;
constexpr int FirstDayNumberYear = 1970;
constexpr int LastDayNumberYear = 2037;
constexpr int WeekdayStepLimit = 2000;
// The helper library's tag in run-log failure lines.
constexpr const char* ModuleTag = "QuoteFoundation";

CString g_programPath;
CString g_infoProviderPath;
CString g_runLogPath;
// Held through a whole log write, so lines from several threads do not mix, and while g_runLogPath
// is reset.
std::mutex g_runLogMutex;

// The file name of the module (program or shared library) that holds this
// code, written the Windows way.
int g_moduleMarker;

// Asks the loader which module holds the address of g_moduleMarker. A shared library is resolved
// to its real path; in other cases the program's own path is the answer.
CString ModuleFileName() {
  Dl_info info{};
  if (dladdr(&g_moduleMarker, &info) && info.dli_fname && *info.dli_fname) {
    std::string name = info.dli_fname;
    if (name.find(".so") != std::string::npos) {
      char real[4096];
      if (realpath(name.c_str(), real)) return platform::WindowsPath(real).c_str();
    }
  }
  return platform::ProgramPath().c_str();
}

// Runs once: a path already found, or set by UseProgramFolder, is kept. The closing backslash
// stays on, because folder names are appended directly.
void FindProgramPath() {
  if (!g_programPath.IsEmpty()) return;
  CString name = ModuleFileName();
  int slash = name.ReverseFind('\\');
  g_programPath = slash >= 0 ? name.Left(slash + 1) : name;
}

bool FolderExists(const CString& path) {
  DWORD attributes = GetFileAttributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool PathExists(const CString& path) { return GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

// The position in the table is the folder kind, so a new name belongs at the place of its kind's
// number. Kinds 10 and 11 share one folder, and a number outside the table gets the default
// folder.
const char* FolderOfKind(int kind) {
  static const char* const folders[] = {"Block\\",
                                        "SaveDrawInfo\\",
                                        "SaveGridInfo\\",
                                        "SavePageInfo\\",
                                        "Setting\\",
                                        "SelfDir\\",
                                        "SelfMenu\\",
                                        "SelfTemp\\",
                                        "DownloadDataTemp\\",
                                        "Default\\",
                                        "InfoData\\",
                                        "InfoData\\",
                                        "QQBasePath\\",
                                        "Memo\\",
                                        "FinancialData\\",
                                        "html\\",
                                        "Keyboard\\",
                                        "UserDefineIndex\\",
                                        "FenshiDat\\",
                                        "InitDat\\",
                                        "XiaDan\\",
                                        "修改数据\\",
                                        "板块指数\\",
                                        "ExternDll\\",
                                        "SplitDir\\",
                                        "SplitRestoreDir\\",
                                        "SplitSetting\\"};
  if (kind < 0 || kind >= (int)(sizeof folders / sizeof folders[0])) return "Default\\";
  return folders[kind];
}

// The information folder chosen by the application profile, kept once known.
CString InfoProviderFolder() {
  if (!g_infoProviderPath.IsEmpty()) return g_infoProviderPath;
  CWinApp* app = AfxGetApp();
  // Nothing is stored in this case, so a later call can still read the profile once the
  // application object exists.
  if (!app) return CString();
  CString provider = app->GetProfileString("数据读取路径", "当前缺省资讯数据路径", "wsat");
  CString path = GetProgramPath() + "InfoData\\" + provider;
  if (path.Right(1) != "\\") path += "\\";
  g_infoProviderPath = path;
  return path;
}

// A local time from calendar fields; the time value 0 when the C library
// refuses them.
CTime LocalTime(int year, int month, int day, int hour, int minute, int second) {
  try {
    return CTime(year, month, day, hour, minute, second);
  } catch (CException* error) {
    error->Delete();
    return CTime(0);
  }
}

// Moves the calendar day and lets mktime carry it over month and year ends: day 1 less one day
// becomes day 0, the last day of the month before. With tm_isdst at -1 the C library works out
// summer time itself, so the clock time is kept where subtracting 24 hours would shift it.
CTime ShiftDays(const CTime& time, int days) {
  struct tm fields;
  time.GetLocalTm(&fields);
  fields.tm_mday += days;
  fields.tm_isdst = -1;
  return CTime((__time64_t)mktime(&fields));
}

bool IsWeekend(const CTime& time) {
  int weekday = time.GetDayOfWeek();  // 1 = Sunday
  return weekday == 1 || weekday == 7;
}

}  // namespace

CString GetProgramPath() {
  FindProgramPath();
  return g_programPath;
}

bool IsProgramPathEmpty() {
  FindProgramPath();
  return g_programPath.IsEmpty();
}

// The folder must end with a backslash. The two other paths are built from it and are emptied to
// be built anew; an empty folder makes the next call look for the module again.
void UseProgramFolder(const CString& folder) {
  g_programPath = folder;
  g_infoProviderPath.Empty();
  std::lock_guard<std::mutex> lock(g_runLogMutex);
  g_runLogPath.Empty();
}

CString GetMarketFolderPrefix(short codeType) {
  // The top four bits choose the market and must match one case exactly: 0x1101 gives "HQ", while
  // 0x3000 gives no prefix. A negative short works too, since the mask removes the extended sign.
  switch (codeType & 0xF000) {
    case 0x1000:
      return "HQ";
    case 0x2000:
      return "GG";
    case 0x4000:
      return "QH";
    case 0x8000:
      return "WH";
    default:
      return CString();
  }
}

// Creates the folder when it is missing and returns the path whether or not that worked. Two kinds
// differ: the information folder is not created here, and UserDefineIndex gives the path of a
// file. For Block the market prefix joins the folder name, as in "HQBlock\".
CString GetSystemPath(int kind, short codeType) {
  if (kind == FolderKind::InfoProvider) return InfoProviderFolder();
  if (kind == FolderKind::UserDefineIndex) {
    CString folder = GetProgramPath() + FolderOfKind(kind);
    if (!FolderExists(folder)) CreateDirectory(folder, nullptr);
    return folder + "UserDefineIndex.dat";
  }
  CString folder = GetProgramPath();
  if (kind == FolderKind::Block) folder += GetMarketFolderPrefix(codeType);
  folder += FolderOfKind(kind);
  if (!FolderExists(folder)) CreateDirectory(folder, nullptr);
  return folder;
}

int CreateDirectoryPath(const CString& path, int everyLevel) {
  if (PathExists(path)) return 1;
  if (!everyLevel) {
    CreateDirectory(path, nullptr);
    return 1;
  }
  // A path from the root keeps its leading backslash.
  CString prefix;
  bool fromRoot = path.GetLength() > 0 && path[0] == '\\';
  int start = 0;
  // Builds the path from the top, one level at a time, because CreateDirectory makes just the last
  // level. For "C:\a\b" the prefix is "C:", which is passed over, then "C:\a", then "C:\a\b".
  // Doubled or closing backslashes give empty pieces and are skipped, and the first level that
  // cannot be made ends the work with 0.
  while (start <= path.GetLength()) {
    int end = path.Find('\\', start);
    if (end < 0) end = path.GetLength();
    CString piece = path.Mid(start, end - start);
    start = end + 1;
    if (piece.IsEmpty()) continue;
    prefix = prefix.IsEmpty() ? (fromRoot ? "\\" + piece : piece) : prefix + "\\" + piece;
    // A leading drive names no folder of its own on this system.
    if (prefix.GetLength() == 2 && prefix[1] == ':') continue;
    if (!PathExists(prefix) && !CreateDirectory(prefix, nullptr)) return 0;
  }
  return 1;
}

// Empties the folder depth first, as RemoveDirectory takes only empty ones. A path that does not
// exist counts as deleted.
bool DeleteDirectory(const CString& path) {
  // An empty path would become "\" below, which is the root.
  if (path.IsEmpty()) return false;
  if (!PathExists(path)) return true;
  CString folder = path;
  folder.Replace('/', '\\');
  folder.TrimRight('\\');
  folder += "\\";
  WIN32_FIND_DATA entry;
  HANDLE find = FindFirstFile(folder + "*", &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      CString name = entry.cFileName;
      if (name == "." || name == "..") continue;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        DeleteDirectory(folder + name);
      } else if (!DeleteFile(folder + name)) {
        // Ends the scan but still closes the search handle. The file left behind makes
        // RemoveDirectory fail, which gives the caller false; a subfolder that could not be
        // removed has the same effect.
        break;
      }
    } while (FindNextFile(find, &entry));
    FindClose(find);
  }
  return RemoveDirectory(folder) != FALSE;
}

void WriteRunLog(const char* text) {
  // The mutex is not recursive, so nothing called from here on may write to the run log or call
  // UseProgramFolder.
  std::lock_guard<std::mutex> lock(g_runLogMutex);
  if (g_runLogPath.IsEmpty()) g_runLogPath = GetSystemPath(FolderKind::Setting) + "runlog.dat";
  HANDLE file = CreateFile(g_runLogPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  // A log over the limit is emptied, not shortened. The test comes before the new line is added,
  // so the file can pass the limit by that line.
  if (GetFileSize(file, nullptr) > RunLogSizeLimit) {
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
  }
  // OPEN_ALWAYS leaves the position at the start, where the new line would overwrite the oldest
  // one.
  SetFilePointer(file, 0, nullptr, FILE_END);
  CTime now = CTime::GetCurrentTime();
  CString line;
  line.Format("%04d-%02d-%02d %02d:%02d:%02d\t%s\r\n", now.GetYear(), now.GetMonth(), now.GetDay(), now.GetHour(),
              now.GetMinute(), now.GetSecond(), text ? text : "");
  DWORD written = 0;
  WriteFile(file, line.GetString(), (DWORD)line.GetLength(), &written, nullptr);
  CloseHandle(file);
}

void WriteRunLogFailure(const char* sourceName, int line, const char* text) {
  CString entry;
  entry.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", ModuleTag, sourceName ? sourceName : "", line,
               text ? text : "");
  WriteRunLog(entry);
}

CString GetSettingFilePath(const char* name) { return GetSystemPath(FolderKind::Setting) + name; }

// An empty file is read successfully and gives no bytes. False also covers a file over 2 GB and
// one that yields fewer bytes than its length; the buffer may then be partly filled, so the result
// must be checked before it is used.
bool ReadWholeFile(const char* path, std::vector<char>& bytes) {
  CFile file;
  if (!path || !file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return false;
  ULONGLONG length = file.GetLength();
  if (length > 0x7FFFFFFF) return false;
  bytes.resize((size_t)length);
  try {
    return length == 0 || file.Read(bytes.data(), (UINT)length) == (UINT)length;
  } catch (CException* e) {
    // a read error is a file that could not be read, never the caller's crash
    e->Delete();
    bytes.clear();
    return false;
  }
}

// Writes beside the target and then moves the new file over it, so a failed write leaves the old
// content in place.
bool WriteWholeFile(const CString& path, const void* bytes, UINT size) {
  const CString temporary = path + ".tmp";
  CFile file;
  if (!file.Open(temporary, CFile::modeCreate | CFile::modeWrite)) return false;
  try {
    file.Write(bytes, size);
    // Inside the try block because closing can fail too. After an error Abort closes the file
    // without throwing, so the temporary file can be deleted.
    file.Close();
  } catch (CException* error) {
    error->Delete();
    file.Abort();
    DeleteFile(temporary);
    return false;
  }
  if (!MoveFileEx(temporary, path, MOVEFILE_REPLACE_EXISTING)) {
    DeleteFile(temporary);
    return false;
  }
  return true;
}

DWORD GetTodayNumber() {
  CTime now = CTime::GetCurrentTime();
  return (DWORD)(now.GetYear() * 10000 + now.GetMonth() * 100 + now.GetDay());
}

// Hour, minute and second as one number without leading zeros: 14:05:09 gives 140509 and 09:30:00
// gives 93000.
DWORD GetNowTimeNumber() {
  CTime now = CTime::GetCurrentTime();
  return (DWORD)(now.GetHour() * 10000 + now.GetMinute() * 100 + now.GetSecond());
}

bool IsValidDateNumber(DWORD date) {
  DWORD year = date / 10000, month = date / 100 % 100, day = date % 100;
  if (year < 1900 || year > 2100 || month < 1 || month > 12 || day < 1 || day > 31) return false;
  if (month == 2) {
    // A full century is a leap year only when 400 divides it: 2000 is one, 1900 is not.
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= (leap ? 29u : 28u);
  }
  if (day <= 30) return true;
  return month == 1 || month == 3 || month == 5 || month == 7 || month == 8 || month == 10 || month == 12;
}

// Date 0 starts from the current moment and keeps its time of day; another date starts at
// midnight. The sign of count does not matter. Count 0 moves a weekend back to Friday. Holidays
// are not considered.
CTime StepBackWeekdays(int count, int date) {
  CTime time = date == 0 ? CTime::GetCurrentTime() : LocalTime(date / 10000, date / 100 % 100, date % 100, 0, 0, 0);
  if (count < 0) count = -count;
  // A count at the limit or above, or a date the C library refused, returns the starting time
  // without any step.
  if (count >= WeekdayStepLimit || time.GetTime() == 0) return time;
  if (count == 0) {
    while (IsWeekend(time)) time = ShiftDays(time, -1);
    return time;
  }
  // Weekend days are stepped over without being counted: from a Wednesday, count 3 passes Tuesday,
  // Monday, Sunday and Saturday and ends on Friday.
  while (count > 0) {
    time = ShiftDays(time, -1);
    if (!IsWeekend(time)) --count;
  }
  return time;
}

int GetPrevWeekday(int date) {
  int year = date / 10000, month = date / 100 % 100, day = date % 100;
  if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31) return -1;
  CTime time = LocalTime(year, month, day, 0, 0, 0);
  int weekday = time.GetDayOfWeek();
  // Monday goes back three days and Sunday two, both to Friday; the other days go back one, so
  // Saturday also gives Friday.
  time = ShiftDays(time, weekday == 2 ? -3 : weekday == 1 ? -2 : -1);
  return time.GetYear() * 10000 + time.GetMonth() * 100 + time.GetDay();
}

CTime PackedDateToTime(DWORD packed, int fallbackDate) {
  // The number 3403051430 splits into 34 + 1990 = 2024, month 3, day 5, 14:30. The time is read
  // just for a valid date; otherwise it stays at midnight.
  if (packed > MinuteNumberFloor) {
    int year = (int)(packed / PackedModulus + MinuteYearBase);
    int month = (int)(packed / 1000000 % 100), day = (int)(packed / 10000 % 100);
    int hour = 0, minute = 0;
    if (IsValidDateNumber((DWORD)(year * 10000 + month * 100 + day))) {
      hour = (int)(packed / 100 % 100);
      minute = (int)(packed % 100);
    }
    return LocalTime(year, month, day, hour, minute, 0);
  }
  packed %= PackedModulus;
  fallbackDate %= (int)PackedModulus;
  // No date at all: the fallback date, or now when that is 0 too, moved back from a weekend.
  if (packed == 0) return StepBackWeekdays(0, fallbackDate);
  int leading = (int)(packed / 10000);
  int year, month, day, hour = 0, minute = 0;
  // The first four of eight digits tell the forms apart. 03051430 has 305, below 1970, so it is
  // month 3, day 5, 14:30 of the current year; 20240305 has 2024 and is a plain day at midnight.
  if (leading < FirstDayNumberYear) {
    year = CTime::GetCurrentTime().GetYear();
    month = leading / 100;
    day = leading % 100;
    hour = (int)(packed % 10000 / 100);
    minute = (int)(packed % 100);
  } else {
    // A year beyond the last one a day number can carry keeps its month
    // and day and becomes that last year.
    year = leading <= LastDayNumberYear ? leading : LastDayNumberYear;
    month = (int)(packed % 10000 / 100);
    day = (int)(packed % 100);
  }
  // Fields out of range fall back to the first day, the first month or zero, so damaged numbers
  // still give a time.
  if (day < 1 || day > 31) day = 1;
  if (month < 1 || month > 12) month = 1;
  if (hour < 0 || hour > 23) hour = 0;
  if (minute < 0 || minute > 59) minute = 0;
  return LocalTime(year, month, day, hour, minute, 0);
}

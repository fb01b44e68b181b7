#pragma once
// Program folders, the run log and packed date numbers of the market program.
//
// Every file the market program reads or writes lies in a tree of folders
// below the folder of its own module. This module finds that folder once,
// maps a folder kind to one folder of the tree (creating it on first use),
// creates and deletes folder trees, appends lines to the run log
// "Setting\runlog.dat", and turns the packed date numbers of market data
// (day, time-of-day, month-day-time and minute numbers) into time values.
// Folder paths always end in a backslash. Nothing here reports failures by
// messages: results say what happened. Main thread only.
#include <afx.h>

#include <vector>

// The folder of the module that holds this code, ending in a backslash.
CString GetProgramPath();
// Finds the program folder when it is not known yet; true when it is still
// empty afterwards.
bool IsProgramPathEmpty();
// Makes `folder` (which must end in a backslash) the program folder of this
// process and forgets the kept run-log path and information folder, so a
// program or test can run on a folder tree of its own.
void UseProgramFolder(const CString& folder);

// Folder kinds of GetSystemPath that callers name.
namespace FolderKind {
constexpr int Block = 0;
constexpr int Setting = 4;
constexpr int Default = 9;
constexpr int InfoData = 10;
constexpr int InfoProvider = 11;
constexpr int UserDefineIndex = 17;
constexpr int FenshiDat = 18;
constexpr int InitDat = 19;
}  // namespace FolderKind

// The folder (kind 17: the file) of a folder kind; creates the folder when
// missing (never for kind 11). `codeType` matters for kind 0 only.
CString GetSystemPath(int kind, short codeType = 0);
// "HQ", "GG", "QH" or "WH" for the market classes 0x1000, 0x2000, 0x4000
// and 0x8000; empty otherwise.
CString GetMarketFolderPrefix(short codeType);
// 1 when the folder exists or was made (every level when `everyLevel` is
// non-zero); 0 when creating a level failed.
int CreateDirectoryPath(const CString& path, int everyLevel);
// Removes the folder with everything in it; false for an empty path or when
// something could not be removed.
bool DeleteDirectory(const CString& path);

// A file of the Setting folder.
CString GetSettingFilePath(const char* name);
// Reads a whole file (shared with other openers); false when it cannot be
// opened or read.
bool ReadWholeFile(const char* path, std::vector<char>& bytes);
// Writes a whole file under a temporary name (path + ".tmp") and gives it
// the path's name only once it is whole: false, with the previous file (if
// any) as it was and no temporary file left, when the disk refuses a write.
bool WriteWholeFile(const CString& path, const void* bytes, UINT size);

// The run log's size limit: a longer log is emptied before the next line.
constexpr DWORD RunLogSizeLimit = 0xA00000;
// Appends "YYYY-MM-DD hh:mm:ss<TAB>text<CR><LF>" to the run log; a log that
// cannot be opened loses the line.
void WriteRunLog(const char* text);
// Appends the helper library's standard failure line
// "模块：…  文件：… 行：… 描述：…" for a source name, line and text.
void WriteRunLogFailure(const char* sourceName, int line, const char* text);

// Today as YYYYMMDD and the time of day as HHMMSS, local time.
DWORD GetTodayNumber();
DWORD GetNowTimeNumber();
// The time value of a packed number (minute, day or month-day-time number);
// 0 for the packed value 0 gives the weekday at or before `fallbackDate`
// (0: today). The time value 0 means no time.
CTime PackedDateToTime(DWORD packed, int fallbackDate);
// `count` weekdays before `date` (a day number at 00:00, or 0 for now);
// count 0 steps back from a weekend to its Friday; 2000 or more changes
// nothing.
CTime StepBackWeekdays(int count, int date);
// The weekday before the day number, or -1 for an invalid one.
int GetPrevWeekday(int date);
// Year 1900-2100, month 1-12, and a day the month can have (29 February is
// accepted in every year).
bool IsValidDateNumber(DWORD date);

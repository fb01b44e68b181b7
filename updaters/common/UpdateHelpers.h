#pragma once
// The updaters' helper library: the three working folders of an update, the
// update log "Update.log", folder creation, walking and deletion, process
// control (find a program by its path, end it, start it with an argument
// vector, bring its window to the front), the single-instance test and a
// few text helpers. Texts are GBK; paths are written the Windows way and
// limited to MAX_PATH as everywhere in the updaters.
#include <windows.h>

#include <stdarg.h>
#include <stdio.h>

#include <string>
#include <vector>

struct ProxySettings;

// Tags of the log lines.
#define LOG_NORMAL "[    正常]"
#define LOG_FAILED "[    失败]"
#define LOG_ABNORMAL "[    异常]"
#define LOG_SUCCESS "[    成功]"

// The update log: one line per call, with the local time and a tag, started
// afresh once the file reaches its size cap. Safe to use from two threads.
class CLogs {
 public:
  static constexpr LONG kDefaultCap = 5242880;  // 5 MiB
  CLogs();
  virtual ~CLogs();
  bool Open(const char* path);
  void Close();
  bool IsOpen() const { return m_file != nullptr; }
  virtual bool Write(const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));
  bool WriteV(const char* tag, const char* format, va_list arguments);
  bool Append(const char* text);
  void SetCap(LONG cap) { m_cap = cap; }

 private:
  FILE* m_file = nullptr;
  LONG m_cap = kDefaultCap;
  char* m_path = nullptr;
  CRITICAL_SECTION m_lock;
};

// Library globals, one set per program.
extern char ProgramFolder[MAX_PATH + 1];     // with trailing backslash
extern char TempUpdateFolder[MAX_PATH + 1];  // ProgramFolder + "TempUpdate\"
extern char DownloadFolder[MAX_PATH + 1];    // TempUpdateFolder + "Download\"
extern CLogs UpdateLog;
extern ProxySettings* g_proxySettings;  // none: direct connections

void InitHelperLibrary();
void ShutdownHelperLibrary();
// Fills the folders from `programFolder` (the executable's folder when
// empty), opens the log and reads "proxy.ini". True when sockets work.
bool InitUpdatePaths(const char* programFolder = nullptr);

// "[2014-05-03 09:05:07]" for the given local time.
std::string FormatLogTime(const SYSTEMTIME& time);
void SplitModulePath(std::string* folder, std::string* fileName);
void CreatePath(const char* path);
bool PathExists(const char* path);
bool FolderExists(const char* path);

// Called for every file (fileName set) and, after its contents, for every
// folder (fileName NULL). A non-zero result stops the walk.
typedef int (*WalkCallback)(const char* folder, const char* fileName, void* context, const WIN32_FIND_DATAA* data);
void WalkDirectory(const char* folder, WalkCallback callback, void* context, bool* stop, bool recursive);
enum DeleteMode { kDeleteFolder = 1, kDeleteContents = 2 };
bool DeleteTree(const char* folder, int mode);

// The first running process whose main program is `path`, or -1.
LONG FindProcessByPath(const char* path);
// Starts `path` with exactly `arguments`; the process id, or -1 with the
// system error code in *error.
LONG LaunchProgram(const char* path, const std::vector<std::string>& arguments, DWORD* error);
// Asks the process to end, waits at most `askWaitMs`, then ends it by force
// and waits at most `forceWaitMs`. The wait result of the last wait.
DWORD EndProcess(DWORD processId, DWORD askWaitMs, DWORD forceWaitMs);
void ActivateProcessWindow(DWORD processId);
// Brings a window to the front with "SwitchToThisWindow" when the system
// offers it, else as the foreground window.
void SwitchToWindow(HWND window);
bool IsAlreadyRunning();
DWORD GetPackedOsVersion();
void GetLastCommandWord(const char* commandLine, char word[100]);
char* DuplicateText(size_t length, const char* text);  // free with free()
int AnsiToWide(const char* text, WCHAR** out);         // free with free()
int WideToUtf8(const WCHAR* text, char** out);         // free with free()
// The crash report: InitHelperLibrary installs handlers of the crash
// signals that write a text report (the signal, the process, the installed
// version and the stack) to kCrashReportName in the program folder, then
// end the process by the same signal; ShutdownHelperLibrary puts the
// previous handlers back. WriteCrashDump writes the report for a caller
// that has caught a fault itself (signal 0) and returns 1.
extern const char kCrashReportName[];
LONG WINAPI WriteCrashDump(void* exceptionPointers);

// True when `relative` names a place inside a folder: not empty, not
// absolute, no drive, no ".." part. Server-chosen names must pass this.
bool IsConfinedRelativePath(const std::string& relative);
// Files downloaded as programs are made runnable ("X.exe" is a program).
void MarkProgramFile(const char* path);
// A file that replaces another keeps the other's permissions (a program
// stays runnable); with no other, it is marked as MarkProgramFile does.
void KeepFileMode(const char* replaced, const char* replacement);

/*
 * Declares the narrow-character part of the Win32 kernel API that programs on this layer call,
 * with constants and record layouts under their Windows names. Most calls come in pairs: the
 * function ending in A does the work, and an inline function without the suffix passes its
 * arguments on unchanged. Objects are reached through handles, which one call creates, others use
 * and a matching call releases. A failing call usually shows it by its return value and leaves the
 * reason in the last error, to be read before another call can replace it. The interlocked
 * operations are complete here, built on compiler atomics.
 */
#pragma once
// Kernel services: last error, files and paths, time, threads and
// synchronisation, processes, modules, global memory, profile (ini) files and
// a few facts about the system. Narrow texts are GBK bytes; paths accept "\\"
// and "/" and are looked up case-insensitively when they do not exist as
// written. Paths the layer hands out use "\\".
#include <pthread.h>
#include "platform/wintypes.h"
#include "platform/winerror.h"

// ---------------------------------------------------------------- last error
DWORD GetLastError();
// Some results are ambiguous, as with SetFilePointer. A caller clears the code with
// SetLastError(0) first, so that a nonzero code afterwards can only come from the call.
void SetLastError(DWORD code);

// ---------------------------------------------------------------- handles
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)
// Takes handles of files, threads, processes, events, mutexes, semaphores and process snapshots.
// Searches end with FindClose and libraries with FreeLibrary instead. CreateFile and FindFirstFile
// report failure as INVALID_HANDLE_VALUE, but CreateEvent, CreateThread and OpenProcess as NULL,
// so each result needs its own test.
BOOL CloseHandle(HANDLE h);
// Gives a second handle to the same object, and each of the two needs its own CloseHandle. With
// DUPLICATE_CLOSE_SOURCE the source handle is closed by the call and must not be used again.
BOOL DuplicateHandle(HANDLE hSourceProcess, HANDLE hSource, HANDLE hTargetProcess, LPHANDLE lpTarget,
                     DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwOptions);
#define DUPLICATE_CLOSE_SOURCE 0x00000001
#define DUPLICATE_SAME_ACCESS 0x00000002

// ---------------------------------------------------------------- files
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u
// A macro with a plain name: after this header the identifier DELETE, for instance as an enum
// constant, is replaced by the number.
#define DELETE 0x00010000u
#define SYNCHRONIZE 0x00100000u
#define FILE_READ_DATA 0x0001
#define FILE_WRITE_DATA 0x0002
#define FILE_APPEND_DATA 0x0004
#define FILE_READ_ATTRIBUTES 0x0080
#define FILE_WRITE_ATTRIBUTES 0x0100
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004
// The five dispositions are alternatives, not bits to combine: CREATE_NEW | CREATE_ALWAYS is 1 | 2
// = 3, which means OPEN_EXISTING.
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_DEVICE 0x00000040
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100
// The flags travel in the same argument as the FILE_ATTRIBUTE_ values. They use bits from
// 0x02000000 up and the attributes bits up to 0x100, so the two groups can be combined. Some
// values equal GENERIC_ rights (0x80000000 is also GENERIC_READ), and the compiler does not notice
// one passed in place of the other.
#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_OVERLAPPED 0x40000000u
#define FILE_FLAG_NO_BUFFERING 0x20000000u
#define FILE_FLAG_RANDOM_ACCESS 0x10000000u
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000u
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000u
// Has all bits set, so it must be compared for before a single attribute is tested: 0xFFFFFFFF &
// FILE_ATTRIBUTE_DIRECTORY is 0x10, and a missing path would pass for a folder.
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
// Also the true low half of some sizes, such as 4294967295 bytes. Only the last error tells that
// case from a failure; GetFileSizeEx has no such clash.
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)
#define INVALID_SET_FILE_POINTER ((DWORD)-1)
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002
#define MOVEFILE_DELAY_UNTIL_REBOOT 0x00000004
#define MOVEFILE_WRITE_THROUGH 0x00000008
#define FILE_TYPE_UNKNOWN 0x0000
#define FILE_TYPE_DISK 0x0001
#define FILE_TYPE_CHAR 0x0002
#define FILE_TYPE_PIPE 0x0003
// The negative numbers wrap in the unsigned DWORD: (DWORD)-10 is 0xFFFFFFF6. They are selectors
// for GetStdHandle, not handles.
#define STD_INPUT_HANDLE ((DWORD)-10)
#define STD_OUTPUT_HANDLE ((DWORD)-11)
#define STD_ERROR_HANDLE ((DWORD)-12)

// Offset and OffsetHigh are the low and high 32 bits of one file position. Position 5368709120 (5
// GB) is OffsetHigh 1 and Offset 0x40000000.
struct OVERLAPPED {
  ULONG_PTR Internal;
  ULONG_PTR InternalHigh;
  DWORD Offset;
  DWORD OffsetHigh;
  HANDLE hEvent;
};
typedef OVERLAPPED* LPOVERLAPPED;

// One entry of a folder search. The size is nFileSizeHigh * 4294967296 + nFileSizeLow, so reading
// the low half alone goes wrong from 4 GB on. cFileName is the bare name, and the caller puts the
// searched folder in front of it to open the file.
struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
};
// The names without the suffix are the same types, not copies, so pointers to either mix freely
// and an overload on both would be a redefinition.
typedef WIN32_FIND_DATAA WIN32_FIND_DATA;
typedef WIN32_FIND_DATAA* LPWIN32_FIND_DATAA;
typedef WIN32_FIND_DATAA* LPWIN32_FIND_DATA;
typedef WIN32_FIND_DATAA* PWIN32_FIND_DATA;

// The attribute, time and size fields of WIN32_FIND_DATAA without the names, for asking about one
// known path without a search.
struct WIN32_FILE_ATTRIBUTE_DATA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
};
typedef WIN32_FILE_ATTRIBUTE_DATA* LPWIN32_FILE_ATTRIBUTE_DATA;
// GetFileExInfoStandard goes with a WIN32_FILE_ATTRIBUTE_DATA buffer. GetFileAttributesEx takes
// that buffer as LPVOID, so the compiler cannot check the match. The second value only marks the
// end of the range.
enum GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard, GetFileExMaxInfoLevel };

HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                   HANDLE hTemplateFile);
// For a file, success with a count of 0 means the end was reached. A read loop must therefore test
// the count as well as the result.
BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped);
BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped);
// With lpDistanceToMoveHigh the distance is one signed 64-bit number in two halves. Moving back by
// 1 then needs -1 in both, because low -1 with high 0 means 4294967295 forwards. The high half is
// also an output and is overwritten with that of the new position.
DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod);
// Carries the position as one 64-bit value and reports failure separately, so it has none of the
// ambiguity of INVALID_SET_FILE_POINTER.
BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                      DWORD dwMoveMethod);
DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
BOOL GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize);
// Cuts or extends the file at the current position, so the pointer must be moved to the wanted
// length first.
BOOL SetEndOfFile(HANDLE hFile);
BOOL FlushFileBuffers(HANDLE hFile);
DWORD GetFileType(HANDLE hFile);
// Start and length are each a 64-bit number in two halves. UnlockFile must name exactly the range
// that was locked; part of it, or two joined ranges, does not match.
BOOL LockFile(HANDLE hFile, DWORD dwFileOffsetLow, DWORD dwFileOffsetHigh, DWORD nNumberOfBytesToLockLow,
              DWORD nNumberOfBytesToLockHigh);
BOOL UnlockFile(HANDLE hFile, DWORD dwFileOffsetLow, DWORD dwFileOffsetHigh, DWORD nNumberOfBytesToUnlockLow,
                DWORD nNumberOfBytesToUnlockHigh);
BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime, LPFILETIME lpLastWriteTime);
BOOL SetFileTime(HANDLE hFile, const FILETIME* lpCreationTime, const FILETIME* lpLastAccessTime,
                 const FILETIME* lpLastWriteTime);
HANDLE GetStdHandle(DWORD nStdHandle);

DWORD GetFileAttributesA(LPCSTR lpFileName);
BOOL GetFileAttributesExA(LPCSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation);
BOOL SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes);
// The first match is already in lpFindFileData when this returns, so a loop handles the entry
// first and calls FindNextFile after it (do ... while). Starting with FindNextFile would lose that
// entry.
HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData);
// FALSE ends the loop both at the last entry, with ERROR_NO_MORE_FILES, and on a real error; the
// last error tells them apart.
BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData);
BOOL FindClose(HANDLE hFindFile);
BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
BOOL RemoveDirectoryA(LPCSTR lpPathName);
BOOL DeleteFileA(LPCSTR lpFileName);
BOOL MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName);
BOOL MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags);
BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists);
// The size comes before the buffer here and in GetCurrentDirectory, but after it in
// GetWindowsDirectory and GetSystemDirectory. By the Windows rules a return value larger than the
// size given means that the buffer was too small and names the size needed.
DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer);
// There is no size argument for lpTempFileName, so the caller must provide MAX_PATH bytes. With
// uUnique 0 the call picks a free name and creates the file to hold it, which the caller later has
// to delete.
UINT GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName);
DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);
// The current folder belongs to the whole process. A change in one thread also moves the relative
// paths that other threads are using.
BOOL SetCurrentDirectoryA(LPCSTR lpPathName);
// lpFilePart is set to point into lpBuffer, at the last part of the path, so it is good only while
// that buffer lives and is unchanged.
DWORD GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart);
UINT GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize);
UINT GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize);
BOOL GetDiskFreeSpaceExA(LPCSTR lpDirectoryName, PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                         PULARGE_INTEGER lpTotalNumberOfBytes, PULARGE_INTEGER lpTotalNumberOfFreeBytes);

// The forwarders are inline functions, not macros, so a class may have a member with the same
// name, such as its own CreateFile or DeleteFile, without its being renamed. Inside such a class
// the plain name means the member, and the call here then needs "::".
inline HANDLE CreateFile(LPCSTR a, DWORD b, DWORD c, LPSECURITY_ATTRIBUTES d, DWORD e, DWORD f, HANDLE g) {
  return CreateFileA(a, b, c, d, e, f, g);
}
inline DWORD GetFileAttributes(LPCSTR a) { return GetFileAttributesA(a); }
inline BOOL GetFileAttributesEx(LPCSTR a, GET_FILEEX_INFO_LEVELS b, LPVOID c) { return GetFileAttributesExA(a, b, c); }
inline BOOL SetFileAttributes(LPCSTR a, DWORD b) { return SetFileAttributesA(a, b); }
inline HANDLE FindFirstFile(LPCSTR a, LPWIN32_FIND_DATAA b) { return FindFirstFileA(a, b); }
inline BOOL FindNextFile(HANDLE a, LPWIN32_FIND_DATAA b) { return FindNextFileA(a, b); }
inline BOOL CreateDirectory(LPCSTR a, LPSECURITY_ATTRIBUTES b) { return CreateDirectoryA(a, b); }
inline BOOL RemoveDirectory(LPCSTR a) { return RemoveDirectoryA(a); }
inline BOOL DeleteFile(LPCSTR a) { return DeleteFileA(a); }
inline BOOL MoveFile(LPCSTR a, LPCSTR b) { return MoveFileA(a, b); }
inline BOOL MoveFileEx(LPCSTR a, LPCSTR b, DWORD c) { return MoveFileExA(a, b, c); }
inline BOOL CopyFile(LPCSTR a, LPCSTR b, BOOL c) { return CopyFileA(a, b, c); }
inline DWORD GetTempPath(DWORD a, LPSTR b) { return GetTempPathA(a, b); }
inline UINT GetTempFileName(LPCSTR a, LPCSTR b, UINT c, LPSTR d) { return GetTempFileNameA(a, b, c, d); }
inline DWORD GetCurrentDirectory(DWORD a, LPSTR b) { return GetCurrentDirectoryA(a, b); }
inline BOOL SetCurrentDirectory(LPCSTR a) { return SetCurrentDirectoryA(a); }
inline DWORD GetFullPathName(LPCSTR a, DWORD b, LPSTR c, LPSTR* d) { return GetFullPathNameA(a, b, c, d); }
inline UINT GetWindowsDirectory(LPSTR a, UINT b) { return GetWindowsDirectoryA(a, b); }
inline UINT GetSystemDirectory(LPSTR a, UINT b) { return GetSystemDirectoryA(a, b); }
inline BOOL GetDiskFreeSpaceEx(LPCSTR a, PULARGE_INTEGER b, PULARGE_INTEGER c, PULARGE_INTEGER d) {
  return GetDiskFreeSpaceExA(a, b, c, d);
}

// ---------------------------------------------------------------- time
DWORD GetTickCount();
// The 32-bit GetTickCount wraps to 0 after about 49.7 days. Differences stay right if taken as
// DWORD: from 0xFFFFFFF0 to 0x00000010 gives 0x20, 32 ms. Comparing two readings with < fails
// across the wrap, which this 64-bit form avoids.
ULONGLONG GetTickCount64();
DWORD timeGetTime();
// Each timeBeginPeriod is to be matched by one timeEndPeriod with the same value.
UINT timeBeginPeriod(UINT uPeriod);
UINT timeEndPeriod(UINT uPeriod);
#define TIMERR_NOERROR 0
// The counter is in ticks, not a time unit. Milliseconds are (end - start) * 1000 / frequency,
// multiplying first, since an integer division done first would drop the part below a second.
BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);
void GetLocalTime(LPSYSTEMTIME lpSystemTime);
// Gives UTC, while GetLocalTime gives the time of the local zone. SYSTEMTIME does not record which
// one it holds, so the caller has to keep track.
void GetSystemTime(LPSYSTEMTIME lpSystemTime);
BOOL SetLocalTime(const SYSTEMTIME* lpSystemTime);   // refused: ERROR_ACCESS_DENIED
BOOL SetSystemTime(const SYSTEMTIME* lpSystemTime);  // refused: ERROR_ACCESS_DENIED
void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);
// Changes only the form, with no shift between time zones: a local SYSTEMTIME gives a local
// FILETIME. FileTimeToLocalFileTime and LocalFileTimeToFileTime make the shift.
BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime);
BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime);
// Negative, 0 or positive as the first time is earlier, equal or later. The high halves decide
// first; comparing the low halves alone gives a wrong order.
LONG CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2);
// The DOS form holds seconds in steps of two and years from 1980 on, so a time taken there and
// back can differ from the original.
BOOL FileTimeToDosDateTime(const FILETIME* lpFileTime, LPWORD lpFatDate, LPWORD lpFatTime);
BOOL DosDateTimeToFileTime(WORD wFatDate, WORD wFatTime, LPFILETIME lpFileTime);
// OLE automation dates: days since 1899-12-30, the fraction is the time of
// day (for dates before the epoch the fraction still counts forwards).
// Milliseconds are dropped, and the conversion back rounds to the second.
INT SystemTimeToVariantTime(LPSYSTEMTIME lpSystemTime, DOUBLE* pvtime);
// 2.25 is 1900-01-01 06:00. -1.25 is 1899-12-29 06:00: the whole part goes back one day and the
// 0.25 still counts forwards from midnight, so plain subtraction of two such values is wrong
// across the epoch.
INT VariantTimeToSystemTime(DOUBLE vtime, LPSYSTEMTIME lpSystemTime);

// The biases are in minutes with UTC = local time + bias, the reverse of the usual notation: a
// zone at UTC+8 has Bias -480. StandardBias or DaylightBias is added to Bias for the season in
// force.
struct TIME_ZONE_INFORMATION {
  LONG Bias;
  WCHAR StandardName[32];
  SYSTEMTIME StandardDate;
  LONG StandardBias;
  WCHAR DaylightName[32];
  SYSTEMTIME DaylightDate;
  LONG DaylightBias;
};
typedef TIME_ZONE_INFORMATION* LPTIME_ZONE_INFORMATION;
#define TIME_ZONE_ID_UNKNOWN 0
#define TIME_ZONE_ID_STANDARD 1
#define TIME_ZONE_ID_DAYLIGHT 2
#define TIME_ZONE_ID_INVALID ((DWORD)0xFFFFFFFF)
DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION lpTimeZoneInformation);

// ---------------------------------------------------------------- threads
typedef DWORD(WINAPI* PTHREAD_START_ROUTINE)(LPVOID lpThreadParameter);
typedef PTHREAD_START_ROUTINE LPTHREAD_START_ROUTINE;
#define CREATE_SUSPENDED 0x00000004
// The value an exit code query gives while the thread or process still runs. One that ends with
// code 259 looks the same, so waiting on the handle is the sure test for the end.
#define STILL_ACTIVE 259
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_IDLE (-15)
// Lies outside the priorities, which run from -15 to 15, so it cannot be mistaken for one of them.
#define THREAD_PRIORITY_ERROR_RETURN (0x7fffffff)

// The returned handle must be closed, which does not stop the thread. What lpParameter points to
// has to live until the thread has finished with it, so a local of the creating function is enough
// only if that function waits. With CREATE_SUSPENDED the start routine runs only after
// ResumeThread.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize, LPTHREAD_START_ROUTINE lpStartAddress,
                    LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId);
DWORD ResumeThread(HANDLE hThread);
BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
BOOL SetThreadPriority(HANDLE hThread, int nPriority);
int GetThreadPriority(HANDLE hThread);
// Ends the calling thread (one started by CreateThread) with the given code.
[[noreturn]] void ExitThread(DWORD dwExitCode);
// Forcible termination cannot be done safely with POSIX threads: it fails
// with ERROR_NOT_SUPPORTED, and callers fall back to their normal wait.
BOOL TerminateThread(HANDLE hThread, DWORD dwExitCode);
DWORD GetCurrentThreadId();
// The value stands for whichever thread uses it. Passed to another thread it means that other
// thread; DuplicateHandle makes a real handle that can be passed on.
HANDLE GetCurrentThread();  // pseudo handle, as on Windows
DWORD GetThreadId(HANDLE hThread);
void Sleep(DWORD dwMilliseconds);
DWORD SleepEx(DWORD dwMilliseconds, BOOL bAlertable);
BOOL SwitchToThread();

// Thread-local slots.
#define TLS_OUT_OF_INDEXES ((DWORD)0xFFFFFFFF)
// Failure is TLS_OUT_OF_INDEXES, not 0, because 0 is an index like the others. One index serves
// the whole process, while each thread has its own value under it.
DWORD TlsAlloc();
BOOL TlsFree(DWORD dwTlsIndex);
// A null result can be the stored value, or one that this thread has not set yet. Code that
// creates its data on first use relies on the latter.
LPVOID TlsGetValue(DWORD dwTlsIndex);
BOOL TlsSetValue(DWORD dwTlsIndex, LPVOID lpTlsValue);

// ---------------------------------------------------------------- synchronisation
#define INFINITE 0xFFFFFFFFu
// A wait for one of several handles returns WAIT_OBJECT_0 plus its index: 2 for the third. An
// abandoned mutex at that index gives 0x80 + 2 = 0x82. With at most 64 handles the first range
// ends at 63 (0x3F), so the two cannot overlap.
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_ABANDONED_0 0x00000080u
#define WAIT_TIMEOUT 258u
#define WAIT_FAILED ((DWORD)0xFFFFFFFF)
#define WAIT_IO_COMPLETION 0x000000C0u
// WaitForMultipleObjects takes no more handles than this in one call; a longer list has to be
// split.
#define MAXIMUM_WAIT_OBJECTS 64
#define EVENT_ALL_ACCESS 0x1F0003
#define EVENT_MODIFY_STATE 0x0002
#define MUTEX_ALL_ACCESS 0x1F0001
#define SEMAPHORE_ALL_ACCESS 0x1F0003

// A recursive lock owned by one thread at a time, as on Windows.
struct CRITICAL_SECTION {
  // The lock itself lives inside the structure. An initialised section must therefore not be
  // copied or moved in memory, so it cannot be an element of a container that relocates its
  // contents.
  pthread_mutex_t mutex;
  LONG LockCount;       // for callers that peek; not used for locking
  LONG RecursionCount;  // depth of the owner's entries
  DWORD OwningThread;   // id of the owner, 0 when free
  bool initialized;
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;
typedef CRITICAL_SECTION* PCRITICAL_SECTION;
// Must be done once, before a thread can enter. DeleteCriticalSection comes last, when no thread
// holds the section or waits for it.
void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount);
void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
// Returns FALSE at once when another thread holds the section. TRUE counts as a full entry, also
// for a thread that was already inside, and needs its own LeaveCriticalSection.
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
// One call for each successful entry, from the thread that entered. After two entries the first
// leave still keeps other threads out.
void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);

// Events, mutexes and semaphores. A name makes the object shared by every
// caller in this process that names it (ERROR_ALREADY_EXISTS for the later
// ones).
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName);
// Only finds an existing event and fails for an unknown name, where CreateEvent would make a new
// one. The handle has to be closed like one from CreateEvent.
HANDLE OpenEventA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
// A manual-reset event stays signalled and lets all waiters through until ResetEvent. An
// auto-reset event lets one waiter through and clears itself.
BOOL SetEvent(HANDLE hEvent);
BOOL ResetEvent(HANDLE hEvent);
// Wakes only threads that are waiting at that moment. One just about to wait misses the pulse and
// may wait for good.
BOOL PulseEvent(HANDLE hEvent);
// A name that is already in use still gives a valid handle, so the last error must be read
// straight after the call to see ERROR_ALREADY_EXISTS. As names reach only this process, a named
// mutex does not keep a second copy of the program out; platform::NamedFileLock in paths.h works
// across the processes of a user.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName);
HANDLE OpenMutexA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
// Only the owning thread can release, once for each wait that gave it the mutex. A thread that
// ends while owning it leaves it abandoned, which the next waiter sees as WAIT_ABANDONED.
BOOL ReleaseMutex(HANDLE hMutex);
HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES lpSemaphoreAttributes, LONG lInitialCount, LONG lMaximumCount,
                        LPCSTR lpName);
// If the release would take the count above the maximum, the call fails and adds nothing: with a
// count of 4 and a maximum of 5, releasing 2 leaves 4.
BOOL ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LPLONG lpPreviousCount);
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
// With bWaitAll FALSE and several objects signalled, the lowest index is returned, so a handle
// early in the array that is always ready can starve the later ones.
DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds);
DWORD WaitForSingleObjectEx(HANDLE hHandle, DWORD dwMilliseconds, BOOL bAlertable);
inline HANDLE CreateEvent(LPSECURITY_ATTRIBUTES a, BOOL b, BOOL c, LPCSTR d) { return CreateEventA(a, b, c, d); }
inline HANDLE OpenEvent(DWORD a, BOOL b, LPCSTR c) { return OpenEventA(a, b, c); }
inline HANDLE CreateMutex(LPSECURITY_ATTRIBUTES a, BOOL b, LPCSTR c) { return CreateMutexA(a, b, c); }
inline HANDLE OpenMutex(DWORD a, BOOL b, LPCSTR c) { return OpenMutexA(a, b, c); }
inline HANDLE CreateSemaphore(LPSECURITY_ATTRIBUTES a, LONG b, LONG c, LPCSTR d) {
  return CreateSemaphoreA(a, b, c, d);
}

// Interlocked operations: full barriers, as on Windows.
inline LONG InterlockedIncrement(LONG volatile* p) { return __atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST); }
// Returns the new value, as the increment does. Of several threads dropping references exactly one
// sees 0, and that one may delete the object; reading *p again afterwards would break this.
inline LONG InterlockedDecrement(LONG volatile* p) { return __atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedExchange(LONG volatile* p, LONG v) { return __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST); }
// Returns the value from before the addition, unlike the increment: with *p at 10, adding 5 stores
// 15 and returns 10.
inline LONG InterlockedExchangeAdd(LONG volatile* p, LONG v) { return __atomic_fetch_add(p, v, __ATOMIC_SEQ_CST); }
// The new value comes before the expected one, and both are LONG, so swapped arguments compile.
// The builtin stores v only on a match and otherwise writes the current value into the local
// comparand, so the return is the old value either way. With *p at 7, (9, 7) stores 9 and returns
// 7; (9, 5) stores nothing and returns 7. A caller knows it succeeded when the result equals what
// it expected.
inline LONG InterlockedCompareExchange(LONG volatile* p, LONG exchange, LONG comparand) {
  __atomic_compare_exchange_n(p, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
// Returns the bits from before the change, here and in InterlockedAnd, so a caller can tell
// whether it was the one that set or cleared a flag.
inline LONG InterlockedOr(LONG volatile* p, LONG v) { return __atomic_fetch_or(p, v, __ATOMIC_SEQ_CST); }
inline LONG InterlockedAnd(LONG volatile* p, LONG v) { return __atomic_fetch_and(p, v, __ATOMIC_SEQ_CST); }
inline LONGLONG InterlockedIncrement64(LONGLONG volatile* p) { return __atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST); }
inline LONGLONG InterlockedDecrement64(LONGLONG volatile* p) { return __atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST); }
inline LONGLONG InterlockedExchange64(LONGLONG volatile* p, LONGLONG v) {
  return __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST);
}
inline LONGLONG InterlockedExchangeAdd64(LONGLONG volatile* p, LONGLONG v) {
  return __atomic_fetch_add(p, v, __ATOMIC_SEQ_CST);
}
// Works as the 32-bit form does: the old value comes back whether or not the exchange took place.
// The `false` asks for the strong form, which does not fail without a real mismatch, so a single
// attempt needs no loop.
inline LONGLONG InterlockedCompareExchange64(LONGLONG volatile* p, LONGLONG exchange, LONGLONG comparand) {
  __atomic_compare_exchange_n(p, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
inline PVOID InterlockedExchangePointer(PVOID volatile* p, PVOID v) {
  return __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST);
}
// Suits one-time creation: exchange a new object against null, and if the result is not null
// another thread was first, so the caller deletes its own object and uses the returned one.
inline PVOID InterlockedCompareExchangePointer(PVOID volatile* p, PVOID exchange, PVOID comparand) {
  __atomic_compare_exchange_n(p, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
// Orders this thread's reads and writes around it but makes no access atomic by itself.
inline void MemoryBarrier() { __atomic_thread_fence(__ATOMIC_SEQ_CST); }

// ---------------------------------------------------------------- processes
#define NORMAL_PRIORITY_CLASS 0x00000020
// The priority classes share dwCreationFlags with CREATE_SUSPENDED, CREATE_NO_WINDOW and the like,
// and each has its own bit so that they can be combined.
#define IDLE_PRIORITY_CLASS 0x00000040
#define HIGH_PRIORITY_CLASS 0x00000080
#define CREATE_NEW_CONSOLE 0x00000010
#define CREATE_NO_WINDOW 0x08000000
#define DETACHED_PROCESS 0x00000008
// The dwFlags bits say which STARTUPINFO fields count: wShowWindow needs this one and the three
// standard handles need STARTF_USESTDHANDLES.
#define STARTF_USESHOWWINDOW 0x00000001
#define STARTF_USESTDHANDLES 0x00000100
#define PROCESS_TERMINATE 0x0001
#define PROCESS_QUERY_INFORMATION 0x0400
#define PROCESS_ALL_ACCESS 0x1F0FFF

// Show commands, shared by processes, the shell and windows.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
// The same number as SW_SHOWNORMAL, as SW_MAXIMIZE is the same as SW_SHOWMAXIMIZED. A switch with
// both names of a pair does not compile.
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10
#define SW_FORCEMINIMIZE 11

// Fill it with zeros and set cb to its size before use, since a field left with stray data, above
// all dwFlags, would be taken as a request.
struct STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
typedef STARTUPINFOA STARTUPINFO;
typedef STARTUPINFOA* LPSTARTUPINFOA;
typedef STARTUPINFOA* LPSTARTUPINFO;

// Filled by a successful CreateProcess. hProcess and hThread are two separate handles and both
// have to be closed; the ids need no release.
struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
typedef PROCESS_INFORMATION* LPPROCESS_INFORMATION;
typedef PROCESS_INFORMATION* PPROCESS_INFORMATION;

// The command line is split by the Windows rules (quotes, backslashes) and
// the program started directly, never through a shell. A program named
// "X.exe" that does not exist is looked for as "X".
BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES lpProcessAttributes,
                    LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles, DWORD dwCreationFlags,
                    LPVOID lpEnvironment, LPCSTR lpCurrentDirectory, LPSTARTUPINFOA lpStartupInfo,
                    LPPROCESS_INFORMATION lpProcessInformation);
// The command line is a writable LPSTR, so a string literal or c_str() does not convert to it;
// callers pass a buffer of their own.
inline BOOL CreateProcess(LPCSTR a, LPSTR b, LPSECURITY_ATTRIBUTES c, LPSECURITY_ATTRIBUTES d, BOOL e, DWORD f,
                          LPVOID g, LPCSTR h, LPSTARTUPINFOA i, LPPROCESS_INFORMATION j) {
  return CreateProcessA(a, b, c, d, e, f, g, h, i, j);
}
BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);
// Ends the process by force, without letting it save or clean up. platform::AskProcessToEnd in
// processes.h asks it to end first.
BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode);
// The handle has to be closed. An id can be given to a new process once the old one is gone, so a
// stored id may name a different program later.
HANDLE OpenProcess(DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwProcessId);
HANDLE GetCurrentProcess();  // pseudo handle
DWORD GetCurrentProcessId();
DWORD GetProcessId(HANDLE hProcess);
[[noreturn]] void ExitProcess(UINT uExitCode);
LPSTR GetCommandLineA();
inline LPSTR GetCommandLine() { return GetCommandLineA(); }
// Splits a command line by the Windows rules; used by CreateProcess and
// offered to callers that parse their own command line.
int SplitCommandLine(const char* cmdline, char*** argvOut);  // free with FreeCommandLine
// Takes the array that SplitCommandLine stored in *argvOut. The strings belong to it, so those
// still needed must be copied first.
void FreeCommandLine(char** argv);

// The result is the length without the zero when the value fits, but the size needed with the zero
// when it does not. A return of at least nSize therefore means the buffer was not filled.
DWORD GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize);
BOOL SetEnvironmentVariableA(LPCSTR lpName, LPCSTR lpValue);
DWORD ExpandEnvironmentStringsA(LPCSTR lpSrc, LPSTR lpDst, DWORD nSize);
inline DWORD GetEnvironmentVariable(LPCSTR a, LPSTR b, DWORD c) { return GetEnvironmentVariableA(a, b, c); }
inline BOOL SetEnvironmentVariable(LPCSTR a, LPCSTR b) { return SetEnvironmentVariableA(a, b); }
inline DWORD ExpandEnvironmentStrings(LPCSTR a, LPSTR b, DWORD c) { return ExpandEnvironmentStringsA(a, b, c); }

// A snapshot of the running processes (only TH32CS_SNAPPROCESS).
#define TH32CS_SNAPPROCESS 0x00000002
// Set dwSize to the size of the structure before Process32First, which reads it to recognise the
// layout.
struct PROCESSENTRY32 {
  DWORD dwSize;
  DWORD cntUsage;
  DWORD th32ProcessID;
  ULONG_PTR th32DefaultHeapID;
  DWORD th32ModuleID;
  DWORD cntThreads;
  DWORD th32ParentProcessID;
  LONG pcPriClassBase;
  DWORD dwFlags;
  CHAR szExeFile[MAX_PATH];  // file name of the program; ".exe" added when it has no extension
};
typedef PROCESSENTRY32* LPPROCESSENTRY32;
// Failure is INVALID_HANDLE_VALUE, not NULL. The list is fixed when the snapshot is taken, so a
// listed process may have ended by the time it is opened. CloseHandle releases it.
HANDLE CreateToolhelp32Snapshot(DWORD dwFlags, DWORD th32ProcessID);
BOOL Process32First(HANDLE hSnapshot, LPPROCESSENTRY32 lppe);
BOOL Process32Next(HANDLE hSnapshot, LPPROCESSENTRY32 lppe);
// The full path of a process's main program ("\\" separators); the module
// must be NULL (other modules of another process are not offered). 0 with
// the last error set when the process is gone or its program unreadable.
DWORD GetModuleFileNameExA(HANDLE hProcess, HMODULE hModule, LPSTR lpFilename, DWORD nSize);
inline DWORD GetModuleFileNameEx(HANDLE a, HMODULE b, LPSTR c, DWORD d) { return GetModuleFileNameExA(a, b, c, d); }

// ---------------------------------------------------------------- modules
// "Name.dll" is found as "libName.so" beside the program (or in the folder
// given with the name); a missing library gives ERROR_MOD_NOT_FOUND.
HMODULE LoadLibraryA(LPCSTR lpLibFileName);
HMODULE LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
inline HMODULE LoadLibrary(LPCSTR a) { return LoadLibraryA(a); }
inline HMODULE LoadLibraryEx(LPCSTR a, HANDLE b, DWORD c) { return LoadLibraryExA(a, b, c); }
// Each successful LoadLibrary needs one call. After the last one, function pointers from
// GetProcAddress and pointers to the library's data must not be used.
BOOL FreeLibrary(HMODULE hLibModule);
// void (*)() so that casts to the real function type draw no warning.
typedef void(WINAPI* FARPROC)();
// The result has to be cast to the function's real type before the call. The compiler cannot check
// that cast, and a wrong signature shows only at run time.
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
// Finds a module that is already loaded and adds no reference, so its result must not be given to
// FreeLibrary.
HMODULE GetModuleHandleA(LPCSTR lpModuleName);  // NULL: the program itself
inline HMODULE GetModuleHandle(LPCSTR a) { return GetModuleHandleA(a); }
// The full path of the program (hModule NULL) or of a loaded library, with
// "\\" separators. Truncates to nSize - 1 characters and a zero, returning
// nSize with ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
inline DWORD GetModuleFileName(HMODULE a, LPSTR b, DWORD c) { return GetModuleFileNameA(a, b, c); }

// ---------------------------------------------------------------- memory
#define GMEM_FIXED 0x0000
// A movable block is named by a handle that GlobalLock turns into an address, whereas for a fixed
// block the handle is the address. Code that may receive either kind should go through GlobalLock.
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GMEM_INVALID_HANDLE 0x8000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_ZEROINIT 0x0040
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
// On failure the result is NULL and the old block is still there. Storing the result straight over
// the only copy of the handle would leak it.
HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags);
LPVOID GlobalLock(HGLOBAL hMem);
// Undoes one GlobalLock. FALSE is also the normal answer when the last lock goes, with the last
// error NO_ERROR, so it is not by itself a failure.
BOOL GlobalUnlock(HGLOBAL hMem);
HGLOBAL GlobalFree(HGLOBAL hMem);  // NULL on success
// May be larger than the size asked for, so it does not serve as the length of the data inside.
SIZE_T GlobalSize(HGLOBAL hMem);
UINT GlobalFlags(HGLOBAL hMem);
HGLOBAL GlobalHandle(LPCVOID pMem);
HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes);
HLOCAL LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags);
LPVOID LocalLock(HLOCAL hMem);
BOOL LocalUnlock(HLOCAL hMem);
HLOCAL LocalFree(HLOCAL hMem);
SIZE_T LocalSize(HLOCAL hMem);
// Heaps: every heap hands out ordinary C library memory; HeapSize knows
// each block's size.
#define HEAP_NO_SERIALIZE 0x00000001
#define HEAP_GENERATE_EXCEPTIONS 0x00000004
#define HEAP_ZERO_MEMORY 0x00000008
// Makes HeapReAlloc fail rather than move the block, for callers that hold pointers into it.
#define HEAP_REALLOC_IN_PLACE_ONLY 0x00000010
HANDLE GetProcessHeap();
HANDLE HeapCreate(DWORD flOptions, SIZE_T dwInitialSize, SIZE_T dwMaximumSize);
BOOL HeapDestroy(HANDLE hHeap);  // blocks still allocated from it are not freed
LPVOID HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes);
// May move the block, after which old pointers into it are dead. When it returns null the old
// block is unchanged and still has to be freed.
LPVOID HeapReAlloc(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes);
BOOL HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem);
SIZE_T HeapSize(HANDLE hHeap, DWORD dwFlags, LPCVOID lpMem);

// ---------------------------------------------------------------- profile files
// Windows semantics: sections and keys compare without regard to case,
// values are trimmed of blanks and of one pair of enclosing quotes, results
// are cut to the buffer size less one, and writes keep every line they do
// not change byte for byte and replace the file atomically. A file name
// without a folder is taken from the Windows folder (GetWindowsDirectory).
DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                               DWORD nSize, LPCSTR lpFileName);
// The default is signed but the result is unsigned: a default of -1 comes back as 4294967295, and
// the caller casts to INT to see -1 again.
UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName);
// Fills the buffer with "key=value" texts, each ended by a zero, and one more zero after the last.
// A reader steps on by strlen + 1 until it meets an empty text; section names come in the same
// form.
DWORD GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName);
DWORD GetPrivateProfileSectionNamesA(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName);
// By the Windows rules a null lpString removes the key and a null lpKeyName removes the whole
// section. A null pointer passed by accident therefore deletes settings; an empty value is written
// with "".
BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName);
// Replaces all the lines of the section, so keys missing from lpString are lost. The text is a
// list of "key=value" entries, each ended by a zero, with a second zero at the end.
BOOL WritePrivateProfileSectionA(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName);
BOOL GetPrivateProfileStructA(LPCSTR lpszSection, LPCSTR lpszKey, LPVOID lpStruct, UINT uSizeStruct, LPCSTR szFile);
// Stores the raw bytes of the structure as text, and the reader must ask for the same size. Adding
// a member or changing the padding makes values already written unreadable, and pointers inside
// mean nothing when read back.
BOOL WritePrivateProfileStructA(LPCSTR lpszSection, LPCSTR lpszKey, LPVOID lpStruct, UINT uSizeStruct, LPCSTR szFile);
// The "win.ini" forms work on "win.ini" in the Windows folder.
DWORD GetProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString, DWORD nSize);
UINT GetProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault);
BOOL WriteProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString);
inline DWORD GetPrivateProfileString(LPCSTR a, LPCSTR b, LPCSTR c, LPSTR d, DWORD e, LPCSTR f) {
  return GetPrivateProfileStringA(a, b, c, d, e, f);
}
inline UINT GetPrivateProfileInt(LPCSTR a, LPCSTR b, INT c, LPCSTR d) { return GetPrivateProfileIntA(a, b, c, d); }
inline DWORD GetPrivateProfileSection(LPCSTR a, LPSTR b, DWORD c, LPCSTR d) {
  return GetPrivateProfileSectionA(a, b, c, d);
}
inline DWORD GetPrivateProfileSectionNames(LPSTR a, DWORD b, LPCSTR c) {
  return GetPrivateProfileSectionNamesA(a, b, c);
}
inline BOOL WritePrivateProfileString(LPCSTR a, LPCSTR b, LPCSTR c, LPCSTR d) {
  return WritePrivateProfileStringA(a, b, c, d);
}
inline BOOL WritePrivateProfileSection(LPCSTR a, LPCSTR b, LPCSTR c) { return WritePrivateProfileSectionA(a, b, c); }
inline BOOL GetPrivateProfileStruct(LPCSTR a, LPCSTR b, LPVOID c, UINT d, LPCSTR e) {
  return GetPrivateProfileStructA(a, b, c, d, e);
}
inline BOOL WritePrivateProfileStruct(LPCSTR a, LPCSTR b, LPVOID c, UINT d, LPCSTR e) {
  return WritePrivateProfileStructA(a, b, c, d, e);
}
inline DWORD GetProfileString(LPCSTR a, LPCSTR b, LPCSTR c, LPSTR d, DWORD e) {
  return GetProfileStringA(a, b, c, d, e);
}
inline UINT GetProfileInt(LPCSTR a, LPCSTR b, INT c) { return GetProfileIntA(a, b, c); }
inline BOOL WriteProfileString(LPCSTR a, LPCSTR b, LPCSTR c) { return WriteProfileStringA(a, b, c); }

// ---------------------------------------------------------------- system facts
#define MAX_COMPUTERNAME_LENGTH 15
// Excludes the zero, so a buffer for GetUserName has UNLEN + 1 = 257 bytes. In the same way one
// for GetComputerName has 15 + 1 = 16.
#define UNLEN 256
BOOL GetUserNameA(LPSTR lpBuffer, LPDWORD pcbBuffer);  // *pcbBuffer counts the zero
BOOL GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize);  // *nSize excludes the zero on success
inline BOOL GetUserName(LPSTR a, LPDWORD b) { return GetUserNameA(a, b); }
inline BOOL GetComputerName(LPSTR a, LPDWORD b) { return GetComputerNameA(a, b); }

// The caller sets dwOSVersionInfoSize to the size of the structure it passes, as that is how
// GetVersionEx knows which of the two layouts it may fill.
struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};
typedef OSVERSIONINFOA OSVERSIONINFO;
typedef OSVERSIONINFOA* LPOSVERSIONINFOA;
typedef OSVERSIONINFOA* LPOSVERSIONINFO;
// Begins with the same six members in the same order as OSVERSIONINFOA. The cast to
// LPOSVERSIONINFOA that callers make for GetVersionEx depends on this, so new members can go only
// at the end.
struct OSVERSIONINFOEXA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};
typedef OSVERSIONINFOEXA OSVERSIONINFOEX;
#define VER_PLATFORM_WIN32_NT 2
// The layer reports itself as Windows 7 (6.1, build 7601).
BOOL GetVersionExA(LPOSVERSIONINFOA lpVersionInformation);  // also takes OSVERSIONINFOEXA by its size
inline BOOL GetVersionEx(LPOSVERSIONINFOA a) { return GetVersionExA(a); }
// In the Windows packing the lowest byte is the major version, the next one the minor, and the
// high word the build: 6.1 build 7601 is 0x1DB10106. The low word does not sort by version, as
// 0x0106 (6.1) is below 0x0005 + 0x0200 (5.2), so the bytes must be taken apart before comparing.
DWORD GetVersion();

struct SYSTEM_INFO {
  WORD wProcessorArchitecture;
  WORD wReserved;
  DWORD dwPageSize;
  LPVOID lpMinimumApplicationAddress;
  LPVOID lpMaximumApplicationAddress;
  // One bit for each processor, so the mask can describe no more processors than a DWORD_PTR has
  // bits.
  DWORD_PTR dwActiveProcessorMask;
  DWORD dwNumberOfProcessors;
  DWORD dwProcessorType;
  DWORD dwAllocationGranularity;
  WORD wProcessorLevel;
  WORD wProcessorRevision;
};
typedef SYSTEM_INFO* LPSYSTEM_INFO;
void GetSystemInfo(LPSYSTEM_INFO lpSystemInfo);

// Sizes are in bytes and dwMemoryLoad is a percentage. The figures are a snapshot: memory reported
// as available may be gone before it is asked for.
struct MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  SIZE_T dwTotalPhys;
  SIZE_T dwAvailPhys;
  SIZE_T dwTotalPageFile;
  SIZE_T dwAvailPageFile;
  SIZE_T dwTotalVirtual;
  SIZE_T dwAvailVirtual;
};
typedef MEMORYSTATUS* LPMEMORYSTATUS;
void GlobalMemoryStatus(LPMEMORYSTATUS lpBuffer);

void OutputDebugStringA(LPCSTR lpOutputString);  // to stderr (as UTF-8) when PLATFORM_DEBUG_OUTPUT is set
inline void OutputDebugString(LPCSTR a) { OutputDebugStringA(a); }

// System messages for error codes (FORMAT_MESSAGE_FROM_SYSTEM only).
#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_STRING 0x00000400
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
// With FORMAT_MESSAGE_ALLOCATE_BUFFER, lpBuffer is really the address of an LPSTR cast to LPSTR.
// The call stores a new buffer there, which the caller frees with LocalFree. Without the flag it
// is an ordinary buffer of nSize characters. A result of 0 means no text was produced.
DWORD FormatMessageA(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId, LPSTR lpBuffer,
                     DWORD nSize, void* Arguments);
inline DWORD FormatMessage(DWORD a, LPCVOID b, DWORD c, DWORD d, LPSTR e, DWORD f, void* g) {
  return FormatMessageA(a, b, c, d, e, f, g);
}

// Code pages.
#define CP_ACP 0
#define CP_OEMCP 1
#define CP_THREAD_ACP 3
// Names GBK outright. CP_ACP is an alias that follows GetACP, which is 936 here, so both select
// the same page; data that is always GBK is better marked with this one.
#define CP_GBK 936
#define CP_UTF8 65001
#define MB_PRECOMPOSED 0x00000001
// Makes a conversion to wide characters fail on malformed input instead of going on, which lets a
// caller test whether bytes are valid UTF-8.
#define MB_ERR_INVALID_CHARS 0x00000008
UINT GetACP();  // 936
UINT GetOEMCP();

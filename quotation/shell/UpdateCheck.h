#pragma once
// The update check at start: a worker compares "VERSION" of section
// "Update" of the program folder's update.ini with that of the server's
// update.ini (downloaded as updatetmp.ini from the address "IP" of the same
// section followed by "update.ini", through the site record's proxy when
// its switch is on), and when the server's is higher raises the update
// flag and starts the program folder's Vantor1 with " 1". It shows and
// logs nothing. The worker has a stop flag and is joined at exit; its
// transfers are bounded in time, and a stop closes the transfer under way.
#include <afx.h>

#include <functional>
#include <string>

namespace qshell {

// "%.3f"-style version numbers compared in thousandths: (value + 0.0005)
// × 1000, truncated ("3.99" 3990, "3.10" 3100, "1" 1000).
int VersionNumber(const char* text);

// The proxy fields of the site record the check uses.
struct UpdateProxy {
  bool on = false;  // the site record's proxy switch
  int type = 0;     // 0 and 5 SOCKS, 2 SOCKS5, others an HTTP proxy
  std::string host;
  int port = 0;
  std::string user, password;
};
// From the site record of the communication settings file (the
// passwords come back from the secret store); all off when it is missing.
UpdateProxy ReadUpdateProxy(const char* file = nullptr);
// The process-wide proxy text for a type: "SOCKS=" (0, 5), "SOCKS5=" (2)
// or no prefix, then "host:port " (with its trailing blank).
CString UpdateProxyText(const UpdateProxy& proxy);

// Downloads an http URL into a local file through the internet functions;
// 1 when the whole body of a 2xx answer was written, else 0 (a broken
// transfer can leave part of the file).
int DownloadHttpFile(const char* url, const char* localFile, const UpdateProxy& proxy);
// The same, telling `progress` the bytes written and the answer's length
// (0 when it gave none) after each piece; its false stops the transfer
// (0 then).
using HttpProgress = std::function<bool(DWORD done, DWORD total)>;
int DownloadHttpFile(const char* url, const char* localFile, const UpdateProxy& proxy, const HttpProgress& progress);

// The longest server update.ini the check reads: a longer answer fails the
// download (the check then starts nothing), whether its length was
// announced or not.
constexpr DWORD UpdateIniLimit = 64 * 1024;

// One check over a program folder (ending in a backslash): true when the
// server's version was higher, the flag was raised and `start` was called
// with the updater's path ("%sVantor1.exe") and " 1". `start` empty:
// ShellExecute with no verb and SW_SHOW.
using UpdaterStart = std::function<void(const CString& program, const char* parameters)>;
bool RunUpdateCheck(const CString& folder, const UpdateProxy& proxy, const UpdaterStart& start = UpdaterStart());

// The program-wide update flag: raised just before the updater starts,
// never cleared while the program runs (tests reset it).
bool UpdateAnnounced();
void ResetUpdateFlag();

// The worker: started once at start-up with the program folder; Stop
// asks it to end and joins it (also when none runs).
void StartUpdateCheck(const CString& folder);
void StopUpdateCheck();
// Whether the worker has finished (for tests and the trace).
bool UpdateCheckFinished();

}  // namespace qshell

#pragma once
// The start of the trading client: the command line's pieces, the update
// handshake with the second-stage updater (or the link to the market program
// that started the client) and the check of the window a link names.
#include <string>
#include <vector>

#include <windows.h>

// What CheckUpdateArgs found.
constexpr int kStartNormal = 0;
constexpr int kStartUpdaterMissing = 1;
constexpr int kStartLinked = 2;
// The start mode of a client linked to the market program.
constexpr int kLinkStartMode = 4;

// The command line split at every single blank: empty pieces between two
// blanks are kept, an empty piece at the end is dropped.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// The program a link window must belong to: the configured market program,
// or "Quotation" in the program folder when none is configured.
std::string ExpectedPeerProgram(const std::string& programFolder, const std::string& configuredPath);

// True when `window` is a live window of a process of this user whose
// program is `peerProgram` (a window of this process counts when its own
// program is that one). Anything else, and a handle that is no longer a
// window, is refused.
bool IsAcceptedPeerWindow(HWND window, const std::string& peerProgram);

// The update handshake on the command line. "UUPDATE" (any case) as the last
// piece, or no piece: kStartNormal, nothing started. A last piece naming an
// accepted peer window (after at least one other piece): the window becomes
// the peer of the copy-data sender, the start mode 4, kStartLinked.
// Otherwise "vantor2.exe" of the program folder is started hidden with
// "UPDATE" and not awaited: kStartNormal, or after the "客户端更新程序丢失"
// message kStartUpdaterMissing when it could not be started.
int CheckUpdateArgs(const std::string& commandLine, const std::string& programFolder, const std::string& peerProgram);

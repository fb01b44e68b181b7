#pragma once
// Files and texts the quote servers send besides market data: whole files
// (answer 0x0505: configuration files, block definitions, finance and
// ex-rights tables, help files), information texts of an instrument
// (0x0501-0x0503) and of the user (0x0504), and
// real-time commentary items (0x0A08). A file is kept in a fixed folder
// under its bare name: a name with a separator or ".." is refused, and a
// pushed ".ini" or ".cfg" never replaces a settings file the user has (the
// profile, "Communication.ini", or any file the servers did not send
// before). Help and plug-in files are stored, never opened or loaded. The
// two "sysblock" files together start the block conversion. Main thread.
#include <windows.h>
#include <stdint.h>

#include <afx.h>
#include <afxcoll.h>

namespace received {

// Offsets of the information-file answers (0x0501-0x0505), which the store's
// information answers also use.
constexpr int InfoKeyOffset = 32;
constexpr int InfoNameOffset = 160;
constexpr int InfoSourcePathOffset = 224;
constexpr int InfoSourcePathLength = 192;
constexpr int InfoByteCountOffset = 416;
constexpr int InfoDataOffset = 420;
constexpr int StampOffset = 16;
constexpr int CommentaryEntrySize = 520;

// The window that hears about received files ("QEL_DOWNLOADDATA_MSG" 9 for
// "clientversion.ini", "DOWNLOAD_QV_MESSAGE" at the end of a block
// conversion): the main window.
void SetReceivedFilesWindow(HWND window);

// Saves the file of an information answer (0x0501-0x0505); 1 when a file
// was written.
int SaveInformationFile(const uint8_t* answer, int length);
// Saves an answer of a type the store always keeps, whatever the store
// setting: the information files (0x0501-0x0505) and the commentary items
// (0x0A08); 1 when something was saved, 0 also for any other type.
int SaveAlwaysSavedAnswer(const uint8_t* answer, int length);
// What a received 0x0505 file starts.
void OnFileReceived(const uint8_t* answer, int length);
// Received "curfinance.fin" or "exright.dat": replaces the finance or
// ex-rights table and its Setting file; 1 when the table was replaced.
int InstallReceivedTables(const void* data, int length, const char* fileName);

// Saves the items of a 0x0A08 answer; the number saved.
int SaveCommentary(const uint8_t* answer, int length);
// The server name of a commentary kind from "serversetting.ini"; with a
// list, the names of every commentary section are added to it.
CString FindInfoServer(CString& out, int kind, CStringArray* list, int& kindOut);
// One commentary item (`available` bytes from `item`); 1 when saved.
int SaveInfoItem(const uint8_t* item, int available, const CString& server, int kind);

// Forgets the "sysblock" arrivals (tests).
void ResetReceivedFlags();

}  // namespace received

#pragma once
// Stands in for the local store's download service until the store has
// one: the file a download request names is fetched over http from the
// program's download address (the setting "DownloadAddress" of the
// profile's "system" section, e.g. "http://host:port/files/"; there is no
// built-in address, and without one the program has no download service)
// followed by the file name, into the Setting folder. It reports to the
// request's window as the store does ("QEL_DOWNLOADDATA_MSG" wParam 2:
// start, the bytes done of the answer's length, end) and stops when the
// user stops the transfer. A file is written whole or not at all (the
// transfer goes to "<name>.part" first), and this run remembers every file
// it wrote (DownloadWroteFile).
#include <afx.h>

#include "quotation/shell/FrameServices.h"

namespace qshell {

// The program's download address setting.
constexpr const char* DownloadAddressSection = "system";
constexpr const char* DownloadAddressKey = "DownloadAddress";

// The file of `folder` that a request names: a plain file name, or a path
// whose folder is `folder`; empty for anything else (other folders, "..").
CString DownloadTarget(const CString& folder, const CString& name);

// The store's routine over an http address (ending in "/") and a folder
// (ending in "/").
DownloadRoutine MakeHttpDownloadRoutine(const CString& address, const CString& folder);

// Installs the routine once, when the profile gives an http address;
// whether the program has a download service.
bool EnsureDownloadService();

// The demonstration's download (QUOTATION_DOWNLOAD="a.dat,b.dat"): the
// list handed to the page frame in front as the main window hands on what
// the download tools send it,
// the messages handled until every file is written or 20 seconds passed,
// and a line of what was written. Nothing without the variable.
void RunDemonstrationDownload(CWnd* pageFrame);

}  // namespace qshell

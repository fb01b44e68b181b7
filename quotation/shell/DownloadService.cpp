/*
 * Fetches the files that a download request names over http into a local folder and tells the
 * asking window how far it has come. The address is read from the profile until a routine is
 * installed; the installed routine then serves each request by itself, going from the requested
 * name to a checked target, a side file and a rename. The demonstration at the end sends one
 * request through the page frame and dispatches progress messages until the files are noted as
 * written.
 */
#include "quotation/shell/DownloadService.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>

#include "platform/paths.h"
#include "quotation/datalink/InstallProgress.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/shell/UpdateCheck.h"
#include "quotation/foundation/helpers/MessagePump.h"

namespace qshell {

CString DownloadTarget(const CString& folder, const CString& name) {
  CString file = name;
  file.Trim();
  // With the folder "/q/Setting/", the name "/q/Setting/a.dat" is cut to "a.dat". The folder alone
  // is not longer than itself, so it stays uncut and the slash test below turns it down.
  if (!folder.IsEmpty() && file.GetLength() > folder.GetLength() && file.Left(folder.GetLength()) == folder)
    file = file.Mid(folder.GetLength());
  if (file.IsEmpty() || file.Find('/') >= 0 || file.Find('\\') >= 0 || file == "." || file == "..") return CString();
  return folder + file;
}

DownloadRoutine MakeHttpDownloadRoutine(const CString& address, const CString& folder) {
  return [address, folder](const DownloadCall& call) {
    // the stop the user gives from here on ends this transfer
    const unsigned stops = DownloadStopCount();
    const install::ProgressChannel channel(call.window, nullptr);
    const CString target = DownloadTarget(folder, call.name);
    if (target.IsEmpty() || (call.flags & 0x0400)) {
      WriteRunLog("download not carried out: " + call.name);
      return;
    }
    // The name without its folder goes into the address, the log and the note that
    // DownloadWroteFile later answers from.
    const CString file = target.Mid(folder.GetLength());
    const CString part = target + ".part";
    channel.Progress(install::ProgressState::Start, 0, 0);
    const int whole =
        DownloadHttpFile(address + UrlEncode(file), part, ReadUpdateProxy(), [&](DWORD done, DWORD total) {
          channel.Progress(install::ProgressState::Working, int32_t(total), int32_t(done));
          return DownloadStopCount() == stops;
        });
    const std::string partPath = platform::NativePath(part), targetPath = platform::NativePath(target);
    // The stop count is compared once more, so a stop that comes after the last progress call
    // still discards the file. The rename comes last in the chain, so the target's name appears
    // only for a whole transfer.
    if (whole && DownloadStopCount() == stops && rename(partPath.c_str(), targetPath.c_str()) == 0) {
      NoteDownloadedFile(file);
    } else {
      unlink(partPath.c_str());
      WriteRunLog("download of " + file + " did not complete");
    }
    // The end is reported after a failure too, so the window is not left waiting.
    channel.Progress(install::ProgressState::Finished, 0, 0);
  };
}

bool EnsureDownloadService() {
  if (HasDownloadRoutine()) return true;
  CWinApp* app = AfxGetApp();
  CString address = app ? app->GetProfileString(DownloadAddressSection, DownloadAddressKey, "") : CString();
  address.Trim();
  if (address.Left(7).CompareNoCase("http://") != 0) return false;
  if (address.Right(1) != "/") address += "/";
  SetDownloadRoutine(MakeHttpDownloadRoutine(address, GetSystemPath(4)));
  return true;
}

void RunDemonstrationDownload(CWnd* pageFrame) {
  const char* list = getenv("QUOTATION_DOWNLOAD");
  if (!list || !pageFrame || !::IsWindow(pageFrame->GetSafeHwnd())) return;
  DownloadRequest request;
  request.names = SplitCommaList(list);
  // to the page frame in front, as the main window hands it on
  pageFrame->SendMessage(RegisteredMessage(MessageId::DownloadData), 10, reinterpret_cast<LPARAM>(&request));
  auto written = [&request] {
    for (const CString& name : request.names)
      if (!DownloadWroteFile(name)) return false;
    return true;
  };
  // only the transfers' progress is handled meanwhile: the rest of the
  // program (its timers, its end) waits
  const UINT progress = RegisteredMessage(MessageId::DownloadData);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!written() && std::chrono::steady_clock::now() < end) {
    MSG msg;
    // One progress message is taken per pass. Without one, a waiting WM_QUIT ends the loop but
    // stays queued for the program's own loop.
    if (messagepump::TakeMessage(msg, nullptr, progress, progress)) ::DispatchMessage(&msg);
    else if (::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) break;  // the program ends
    else ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  // the last progress records (the end of the last file)
  MSG msg;
  while (messagepump::TakeMessage(msg, nullptr, progress, progress)) ::DispatchMessage(&msg);
  CString line;
  for (const CString& name : request.names) line += " " + name + (DownloadWroteFile(name) ? " written" : " missing");
  printf("Quotation: downloaded%s\n", line.GetString());
  fflush(stdout);
}

}  // namespace qshell

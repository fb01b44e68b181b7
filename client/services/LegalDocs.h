#pragma once
// Legal documents: the details of one document (transaction 1300), its PDF
// file kept in the LegalPdf folder of the report folder, the transfer that
// fetches it from the file server, and the page that shows it in a browser.
//
// A document's file is named "<id>_<version>.pdf" from the server's id and
// version; an id or a version holding anything but letters, digits, "_",
// "." and "-" names no file, so no value from the server can lead the file
// out of its folder. A file is only ever there complete: the transfer
// writes a temporary file beside it, checks that the answer was 200, that
// the body arrived whole (the announced length) and that it starts with
// "%PDF-", and only then renames it to its name. The file server must be an
// https server whose certificate the system trusts (or the CA file of key
// "file_server_ca" in [Info] of config.ini names). User-interface thread,
// except the transfer, which runs on the download window's worker.
#include <atomic>
#include <string>

#include "client/shell/DownloadDlg.h"

struct LegalDocRef {
  std::string grace_days;
  std::string legal_name;
  std::string legal_id;
  std::string busi_name;
  std::string version;
  std::string effective_date;
  std::string file_name;
  std::string local_path;
};

// The report folder's "LegalPdf\", made with its missing parents; empty when
// it cannot be made.
std::string GetLegalPdfFolder();
// "<id>_<version>.pdf"; empty when the id or the version is unsafe.
std::string GetLegalPdfFileName(const LegalDocRef& doc);

// Transaction 1300 for the document, then its file (DownloadLegalDoc). True
// when the details came and the file is there; a failed download shows
// "法律文本下载失败！".
bool FetchLegalDoc(LegalDocRef& doc);
// The file in the LegalPdf folder, downloaded through the download window
// when it is not there yet; sets local_path. False (with a log line and no
// file left behind) when the folder cannot be made, the name is unsafe or
// the download did not end with a complete file.
bool DownloadLegalDoc(LegalDocRef& doc);

// The transfer the download window runs for a legal document (see above).
bool TransferLegalDoc(HWND window, const std::string& source, const std::string& path, int option,
                      const std::atomic<int>& cancelRequest);
// The transfer DownloadLegalDoc hands to the window; an empty function
// restores TransferLegalDoc.
void SetLegalDocTransfer(FileTransferFunction transfer);

// The template's text with every "XXX.pdf" replaced by the file name,
// written for HTML (&, <, >, " and ' escaped).
std::string FillPdfPage(const std::string& page, const std::string& fileName);
// The browser view: the report folder's "pdf.html" filled and written to
// the LegalPdf folder, then opened. False after showing the failure.
bool ShowPdfPage(const LegalDocRef& doc, CWnd* owner);
// Opens the local file with the desktop's handler; false (after "找不到PDF
// 文档的打开方式, ...") when none takes it.
bool OpenLegalDocFile(const LegalDocRef& doc, CWnd* owner);

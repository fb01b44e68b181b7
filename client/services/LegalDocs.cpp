/*
 * Brings a legal document from the server to the screen. FetchLegalDoc asks for the details, whose
 * file path DownloadLegalDoc needs to build the source address; the modal download window then
 * runs the transfer, which streams the body through FileSink into a temporary file and reports to
 * the window by posted notices. ShowPdfPage and OpenLegalDocFile rebuild the file name from the id
 * and version and download nothing, so the document has to be fetched before they are called. The
 * installed transfer is the only state kept between calls.
 */
#include "client/services/LegalDocs.h"

#include <cstdio>
#include <cstring>

#include <windows.h>

#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/FileUtils.h"
#include "client/foundation/MyLog.h"
#include "client/messages/Messages.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"
#include "platform/https.h"
#include "platform/shellapi.h"

namespace {
constexpr int kErrorLevel = 2;
constexpr const char* kLogName = "DownLegalDocFile";
constexpr const char* kPdfMark = "%PDF-";
constexpr size_t kPdfMarkLength = 5;
constexpr int kHttpOk = 200;
constexpr int kShowWindow = 5;  // SW_SHOW
constexpr const char* kPlaceholder = "XXX.pdf";

// A function-local static is built on first use, so the transfer can be set at any moment, even
// during static initialization. While it is empty, DownloadLegalDoc falls back to
// TransferLegalDoc.
FileTransferFunction& InstalledTransfer() {
  static FileTransferFunction transfer;
  return transfer;
}

// Cuts after the last separator of either kind: "C:\a\1_2.pdf" gives "1_2.pdf", and a path without
// a separator comes back whole.
std::string BaseName(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

void PostState(HWND window, int state, const std::string& fileName) {
  FileTransferNotice notice;
  notice.state = state;
  notice.fileName = fileName;
  PostTransferNotice(window, notice);
}

// The sizes travel as fixed-width text, right-aligned to 12 characters: 1234 becomes eight blanks
// and "1234". The copy is as long as the field, so a field must not grow beyond the 16-byte
// buffer.
void PostProgress(HWND window, long long total, long long done) {
  FileTransferNotice notice;
  notice.state = FileTransferNotice::kProgress;
  char text[16];
  std::snprintf(text, sizeof(text), "%12lld", total);
  std::memcpy(notice.sizes.total, text, sizeof(notice.sizes.total));
  std::snprintf(text, sizeof(text), "%12lld", done);
  std::memcpy(notice.sizes.done, text, sizeof(notice.sizes.done));
  PostTransferNotice(window, notice);
}

// Writes the body into the temporary file and keeps what the checks need.
class FileSink : public platform::HttpsSink {
 public:
  // The sink borrows the file handle, which TransferLegalDoc opens and closes, and keeps a
  // reference to the cancel flag, which must outlive it.
  FileSink(HANDLE file, HWND window, const std::atomic<int>& cancelRequest)
      : m_file(file), m_window(window), m_cancel(cancelRequest) {}

  bool Head(const platform::HttpsAnswer& answer) override {
    // The status is kept as well as judged here, so Complete refuses any answer other than 200 by
    // itself.
    m_status = answer.status;
    const auto length = answer.headers.find("content-length");
    if (length != answer.headers.end()) m_announced = std::atoll(length->second.c_str());
    return m_status == kHttpOk;
  }
  bool Body(const char* data, size_t length) override {
    // A cancel takes effect with the next block. One that comes after the last block is caught by
    // TransferLegalDoc before it renames the file.
    if (m_cancel.load() == kTransferCancelled) return false;
    // The mark may arrive split over blocks: after "%P" a block "DF-1.7" adds only its first three
    // characters, which makes "%PDF-".
    if (m_start.size() < kPdfMarkLength) m_start.append(data, std::min(length, kPdfMarkLength - m_start.size()));
    DWORD written = 0;
    // A short write counts as a failure too, so a truncated file never reaches the rename.
    if (!::WriteFile(m_file, data, DWORD(length), &written, nullptr) || written != length) return false;
    m_received += static_cast<long long>(length);
    // Multiplied before dividing, in 64 bits: 50 of 200 bytes give 25. A notice goes out only when
    // the whole percent changes, which keeps small blocks from flooding the window. Without an
    // announced length the percent stays 0 and a single notice is posted.
    const int percent = m_announced > 0 ? int(m_received * 100 / m_announced) : 0;
    if (percent != m_lastPercent) {
      m_lastPercent = percent;
      PostProgress(m_window, m_announced, m_received);
    }
    return true;
  }
  // The answer was 200, came whole and is a PDF file.
  bool Complete() const {
    // A negative announced length means that the server gave none, and the size check is then
    // skipped. The comparison needs all five characters of the mark, so an empty or very short
    // body fails.
    return m_status == kHttpOk && (m_announced < 0 || m_announced == m_received) && m_start == kPdfMark;
  }

 private:
  HANDLE m_file;
  HWND m_window;
  const std::atomic<int>& m_cancel;
  int m_status = 0;
  long long m_announced = -1;
  long long m_received = 0;
  // Starts below 0 so that the first block posts a notice even at 0 percent.
  int m_lastPercent = -1;
  std::string m_start;
};

void LogFailedDownload(const std::string& source, const std::string& path) {
  CMyLog::Instance().Log(kLogName, __LINE__, kErrorLevel, 0, "下载法律文本文件:%s到%s失败", source.c_str(),
                         path.c_str());
}

// `opened` tells a file that cannot be opened from an empty one, as both return an empty text;
// ShowPdfPage has a different message for each.
std::string ReadWholeFile(const std::string& path, bool& opened) {
  opened = false;
  HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::string();
  opened = true;
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) text.append(buffer, got);
  ::CloseHandle(file);
  return text;
}

bool WriteWholeFile(const std::string& path, const std::string& text) {
  HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = ::WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr) && written == text.size();
  ::CloseHandle(file);
  return ok;
}
}  // namespace

std::string GetLegalPdfFolder() {
  const std::string folder = CConfigMgr::Instance().GetReportPath() + "LegalPdf\\";
  CreateFolderPath(folder.c_str());
  // The attributes decide, not the result of the creation, so a folder that already exists passes,
  // while a plain file of that name yields an empty string.
  const DWORD attributes = ::GetFileAttributesA(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::string();
  return folder;
}

std::string GetLegalPdfFileName(const LegalDocRef& doc) { return LegalDocumentFileName("", doc.legal_id, doc.version); }

// Posts the started notice first and exactly one finished or failed notice last, also when the
// temporary file cannot be created. The finished notice follows the rename, so the file is in
// place when the window hears of it.
bool TransferLegalDoc(HWND window, const std::string& source, const std::string& path, int,
                      const std::atomic<int>& cancelRequest) {
  PostState(window, FileTransferNotice::kStarted, BaseName(path));
  // Kept in the same folder because this MoveFileExA call, without the copy flag, cannot move a
  // file to another volume.
  const std::string partial = path + ".part";
  HANDLE file = ::CreateFileA(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  bool complete = false;
  if (file != INVALID_HANDLE_VALUE) {
    platform::HttpsRequest request;
    request.url = source;
    request.caFile =
        CConfigMgr::Instance().ReadIniString("Info", "file_server_ca", CConfigMgr::Instance().GetConfigIniPath(), "");
    FileSink sink(file, window, cancelRequest);
    const int result = platform::HttpsGet(request, sink);
    ::CloseHandle(file);
    // The rename comes last in the chain and so runs only after the other checks pass. The handle
    // must be closed before it, since the file was opened without sharing.
    complete = result == platform::kHttpsOk && sink.Complete() && cancelRequest.load() != kTransferCancelled &&
               ::MoveFileExA(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
    if (!complete) ::DeleteFileA(partial.c_str());
  }
  PostState(window, complete ? FileTransferNotice::kFinished : FileTransferNotice::kFailed, BaseName(path));
  return complete;
}

void SetLegalDocTransfer(FileTransferFunction transfer) { InstalledTransfer() = std::move(transfer); }

bool DownloadLegalDoc(LegalDocRef& doc) {
  const std::string folder = GetLegalPdfFolder();
  if (folder.empty()) {
    CMyLog::Instance().Log(kLogName, __LINE__, kErrorLevel, 0, "保存法律文本时，创建文件夹失败:%s", folder.c_str());
    return false;
  }
  const std::string name = GetLegalPdfFileName(doc);
  // The two parts are joined without adding a separator, so one of them has to bring it.
  const std::string source = CConfigMgr::Instance().GetFileServerPath() + doc.file_name;
  // Tested before the path is built: with an empty name the path would be the folder itself.
  if (name.empty()) {
    LogFailedDownload(source, folder);
    return false;
  }
  const std::string path = folder + name;
  // The transfer renames only complete files, so one that is there is used without asking the
  // server. A new version has another name and is downloaded separately.
  if (FileExists(path)) {
    doc.local_path = path;
    return true;
  }
  CDownloadDlg dialog(nullptr);
  dialog.SetSource(source, path);
  dialog.SetTitle("下载法律文件", true);
  dialog.SetTransfer(InstalledTransfer() ? InstalledTransfer() : FileTransferFunction(&TransferLegalDoc));
  // The file is checked besides the dialog's result, because an installed transfer may report
  // success without having written it.
  if (dialog.DoModal() == IDOK && FileExists(path)) {
    doc.local_path = path;
    return true;
  }
  ::DeleteFileA(path.c_str());
  LogFailedDownload(source, path);
  return false;
}

// Reads legal_id and version from `doc` and fills in the rest. The details are stored before the
// download, which needs file_name, and stay in `doc` when the download fails.
bool FetchLegalDoc(LegalDocRef& doc) {
  ReqQueryLegalDocDetail request;
  request.oper_flag = 3;
  request.legal_id = doc.legal_id;
  request.legal_version = doc.version;
  request.tole_day = 0;
  RspQueryLegalDocDetail answer;
  if (CTradeHandler::Instance().QueryLegalDocDetail(answer, request, "法律文本详情查询", kShowFailures) != 0)
    return false;
  LegalDocument details;
  if (!TakeLegalDocument(answer, details)) return false;
  doc.grace_days = details.value5;
  doc.file_name = details.filePath;
  doc.effective_date = details.value2;
  if (!DownloadLegalDoc(doc)) {
    CAppContext::Instance().ShowMessage("法律文本下载失败！");
    return false;
  }
  return true;
}

std::string FillPdfPage(const std::string& page, const std::string& fileName) {
  std::string escaped;
  for (const char c : fileName) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  std::string out;
  size_t from = 0;
  // The search goes on behind the placeholder in the template and never looks at inserted text, so
  // a file name containing "XXX.pdf" cannot make it loop. In "<a>XXX.pdf</a>" the match is at 3,
  // `from` becomes 10, and the final append adds "</a>".
  for (size_t at = page.find(kPlaceholder); at != std::string::npos; at = page.find(kPlaceholder, from)) {
    out.append(page, from, at - from);
    out += escaped;
    from = at + std::strlen(kPlaceholder);
  }
  out.append(page, from, std::string::npos);
  return out;
}

bool ShowPdfPage(const LegalDocRef& doc, CWnd* owner) {
  CAppContext& context = CAppContext::Instance();
  bool opened = false;
  const std::string page = ReadWholeFile(CConfigMgr::Instance().GetReportPath() + "pdf.html", opened);
  if (!opened) {
    context.ShowMessage("打开模板文件失败", owner);
    return false;
  }
  if (page.empty()) {
    context.ShowMessage("模板文件数据错误", owner);
    return false;
  }
  // With an empty folder this would be a bare "pdf.html" in the current directory; the folder test
  // in the next condition keeps it from being written. The page lies beside the PDF, so a link
  // holding just the file name resolves.
  const std::string target = GetLegalPdfFolder() + "pdf.html";
  if (GetLegalPdfFolder().empty() || !WriteWholeFile(target, FillPdfPage(page, GetLegalPdfFileName(doc)))) {
    context.ShowMessage("创建网页文件失败", owner);
    return false;
  }
  ::ShellExecute(owner ? owner->GetSafeHwnd() : nullptr, "open", target.c_str(), nullptr, nullptr, kShowWindow);
  return true;
}

bool OpenLegalDocFile(const LegalDocRef& doc, CWnd* owner) {
  const std::string name = GetLegalPdfFileName(doc);
  const std::string folder = GetLegalPdfFolder();
  const std::string path = folder + name;
  SHELLEXECUTEINFOA info = {};
  info.cbSize = sizeof(info);
  // Asks the shell for the handle of the started process, which this function then has to close.
  // It can be null even on success, for instance when a running program takes the document, hence
  // the test before closing.
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.hwnd = owner ? owner->GetSafeHwnd() : nullptr;
  info.lpFile = path.c_str();
  info.lpParameters = "";
  info.nShow = kShowWindow;
  const bool started = !name.empty() && !folder.empty() && ::ShellExecuteExA(&info);
  if (info.hProcess) ::CloseHandle(info.hProcess);
  if (!started) CAppContext::Instance().ShowMessage("找不到PDF文档的打开方式, 请安装PDF文档阅读器后再查看！", owner);
  return started;
}

#include "client/shell/DownloadDlg.h"

#include <algorithm>

#include "client/foundation/RegisteredMsgs.h"
#include "client/shell/ShellResource.h"

namespace {
constexpr int kProgressTop = 100;
constexpr UINT kSysClose = 0xF060;  // SC_CLOSE
const char* const kStatusTexts[] = {"下载中...", "下载成功！", "下载失败，请重试！", "重试", "退出"};
constexpr int kStatusDownloading = 0;
constexpr int kStatusDone = 1;
constexpr int kStatusFailed = 2;
constexpr int kStatusRetry = 3;

UINT NoticeMessage() { return RegisteredMsgs::FileDownLoad(); }

// The client's file transfer routine (it transfers nothing and reports
// nothing in this system).
bool DefaultTransfer(HWND window, const std::string& source, const std::string& path, int option,
                     const std::atomic<int>&) {
  return FileDownloader(window).Download(source, path, option);
}
}  // namespace

// What the worker shares with the window: it outlives the window when a
// cancel stops waiting for it.
struct CDownloadDlg::Job {
  HWND window = nullptr;
  std::string source, path;
  int option = 0;
  FileTransferFunction transfer;
  std::atomic<int> cancelRequest{0};
};

bool PostTransferNotice(HWND window, const FileTransferNotice& notice) {
  auto* copy = new FileTransferNotice(notice);
  if (::PostMessage(window, NoticeMessage(), reinterpret_cast<WPARAM>(copy), 0)) return true;
  delete copy;
  return false;
}

BEGIN_MESSAGE_MAP(CDownloadDlg, CBaseDialog)
ON_BN_CLICKED(IDC_DOWNLOAD_RETRY, OnRetry)
ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

CDownloadDlg::CDownloadDlg(CWnd* parent) : CBaseDialog(IDD_DOWNLOAD, parent, false), m_transfer(DefaultTransfer) {}

CDownloadDlg::~CDownloadDlg() {
  if (m_thread != nullptr) ::CloseHandle(m_thread);
}

const char* CDownloadDlg::StatusText(int index) {
  return index >= 0 && index < int(std::size(kStatusTexts)) ? kStatusTexts[index] : "";
}

void CDownloadDlg::SetSource(const std::string& address, const std::string& localPath) {
  m_source = address;
  m_path = localPath;
}

void CDownloadDlg::SetTitle(const std::string& title, bool closable) {
  m_title = title;
  m_closable = closable;
}

BOOL CDownloadDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  if (!m_title.empty()) SetWindowText(m_title.c_str());
  if (!m_closable) {
    if (CMenu* menu = GetSystemMenu(FALSE)) menu->EnableMenuItem(kSysClose, MF_BYCOMMAND | MF_GRAYED);
  }
  GetDlgItem(IDC_DOWNLOAD_RETRY)->ShowWindow(SW_HIDE);
  m_progress.SubclassDlgItem(IDC_DOWNLOAD_PROGRESS, this);
  m_progress.SetRange(0, kProgressTop);
  m_progress.SetPos(0);
  StartWorker();
  return TRUE;
}

void CDownloadDlg::StartWorker() {
  if (m_thread != nullptr) {
    ::CloseHandle(m_thread);
    m_thread = nullptr;
  }
  m_job = std::make_shared<Job>();
  m_job->window = m_hWnd;
  m_job->source = m_source;
  m_job->path = m_path;
  m_job->option = m_option;
  m_job->transfer = m_transfer;
  // The thread holds its own reference to the job.
  auto* reference = new std::shared_ptr<Job>(m_job);
  m_thread = ::CreateThread(
      nullptr, 0,
      [](LPVOID parameter) -> DWORD {
        std::unique_ptr<std::shared_ptr<Job>> held(static_cast<std::shared_ptr<Job>*>(parameter));
        Job& job = **held;
        if (job.transfer) job.transfer(job.window, job.source, job.path, job.option, job.cancelRequest);
        return 0;
      },
      reference, 0, nullptr);
  if (m_thread == nullptr) delete reference;
}

LRESULT CDownloadDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The transfer's message is registered at run time, so it has no entry
  // in the message map.
  if (message == NoticeMessage()) return OnTransferNotice(wParam, lParam);
  if (message == WM_DESTROY) {
    // Notices the worker posted that the window will not read: each carries
    // its own copy. Once the window is gone the worker's posts fail and it
    // frees them itself.
    MSG pending;
    // (every filter takes the program's end too: it goes back in the queue)
    while (::PeekMessage(&pending, m_hWnd, NoticeMessage(), NoticeMessage(), PM_REMOVE)) {
      if (pending.message == WM_QUIT) {
        ::PostQuitMessage(static_cast<int>(pending.wParam));
        break;
      }
      delete reinterpret_cast<FileTransferNotice*>(pending.wParam);
    }
  }
  return CBaseDialog::WindowProc(message, wParam, lParam);
}

void CDownloadDlg::SetStatus(int index) { SetDlgItemText(IDC_DOWNLOAD_STATUS, StatusText(index)); }

LRESULT CDownloadDlg::OnTransferNotice(WPARAM wParam, LPARAM) {
  std::unique_ptr<FileTransferNotice> notice(reinterpret_cast<FileTransferNotice*>(wParam));
  if (!notice) return 0;
  switch (notice->state) {
    case FileTransferNotice::kStarted:
      SetDlgItemText(IDC_DOWNLOAD_FILE, notice->fileName.c_str());
      SetStatus(kStatusDownloading);
      GetDlgItem(IDC_DOWNLOAD_RETRY)->ShowWindow(SW_HIDE);
      break;
    case FileTransferNotice::kProgress: {
      const long total = notice->sizes.GetTotal();
      const long done = notice->sizes.GetDone();
      const long percent = total > 0 ? std::min<long>(done * 100L / total, kProgressTop) : 0;
      m_progress.SetPos(int(percent));
      break;
    }
    case FileTransferNotice::kFinished:
      SetStatus(kStatusDone);
      break;
    case FileTransferNotice::kFailed:
      SetStatus(kStatusFailed);
      SetDlgItemText(IDC_DOWNLOAD_RETRY, StatusText(kStatusRetry));
      GetDlgItem(IDC_DOWNLOAD_RETRY)->ShowWindow(SW_SHOW);
      break;
    default:
      break;
  }
  if (m_userCancelled && m_job) m_job->cancelRequest.store(kTransferCancelled);
  if (notice->state == FileTransferNotice::kFinished && !m_userCancelled) EndDialog(IDOK);
  return 0;
}

void CDownloadDlg::OnRetry() {
  if (m_thread != nullptr && ::WaitForSingleObject(m_thread, 0) == WAIT_TIMEOUT) return;  // the transfer still runs
  GetDlgItem(IDC_DOWNLOAD_RETRY)->ShowWindow(SW_HIDE);
  m_progress.SetPos(0);
  StartWorker();
}

void CDownloadDlg::OnSysCommand(UINT id, LPARAM lParam) {
  if ((id & 0xFFF0) == kSysClose) {
    OnCancel();
    return;
  }
  CBaseDialog::OnSysCommand(id, lParam);
}

void CDownloadDlg::OnCancel() {
  if (!m_closable || m_userCancelled) return;
  m_userCancelled = true;
  if (m_job) m_job->cancelRequest.store(kTransferCancelled);
  WaitForWorker();
  EndDialog(IDCANCEL);
}

void CDownloadDlg::WaitForWorker() {
  if (m_thread == nullptr) return;
  const DWORD start = ::GetTickCount();
  for (;;) {
    // what waits already is run first: the wait wakes only for what comes
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // the program's end stays for the program's loop, and the wait ends
      // (the worker ends alone as after the time limit)
      if (msg.message == WM_QUIT) {
        ::PostQuitMessage(static_cast<int>(msg.wParam));
        return;
      }
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
    const DWORD waited = ::GetTickCount() - start;
    if (waited >= m_cancelWaitMs) break;  // the worker keeps its own share of the job and ends alone
    const DWORD result = ::MsgWaitForMultipleObjects(1, &m_thread, FALSE, m_cancelWaitMs - waited, QS_ALLINPUT);
    if (result == WAIT_OBJECT_0) break;
  }
}

#pragma once
// The file download window: a progress bar, a status line and a retry
// button over a transfer that runs on a worker thread. The transfer reports
// through the registered message "CCommFile::sm_FileDownLoadMsg" (wParam a
// notice the transfer allocates and the window frees); the window ends with
// OK once the file has arrived and with Cancel when the user cancels. A
// cancel waits a bounded time for the worker and keeps handling messages
// meanwhile, so a transfer that still reports cannot hang the window.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include <afxcmn.h>

#include "client/controls/BaseDialog.h"
#include "client/shell/FileDownloader.h"

// What the transfer reports in one notice.
struct FileTransferNotice {
  enum State { kStarted = 0, kProgress = 1, kFinished = 2, kFailed = 3 };
  int state = kStarted;
  std::string fileName;
  DownloadProgress sizes = {};  // total and transferred, 12-character decimal texts
};

// The cancel request a transfer reads: 2 once the user has cancelled.
constexpr int kTransferCancelled = 2;

// The client's file transfer routine as the dialog's worker calls it: the
// window to notify, the source address, the local path, the option value and
// the cancel request to watch; true when the file was transferred.
using FileTransferFunction = std::function<bool(HWND window, const std::string& source, const std::string& path,
                                                int option, const std::atomic<int>& cancelRequest)>;

// Posts a copy of the notice to the window; the window frees it. False (and
// nothing left behind) when the window cannot take it.
bool PostTransferNotice(HWND window, const FileTransferNotice& notice);

class CDownloadDlg : public CBaseDialog {
 public:
  explicit CDownloadDlg(CWnd* parent = nullptr);
  ~CDownloadDlg() override;

  void SetSource(const std::string& address, const std::string& localPath);
  void SetTitle(const std::string& title, bool closable);
  // The transfer the worker runs; the client's file transfer routine by
  // default.
  void SetTransfer(FileTransferFunction transfer) { m_transfer = std::move(transfer); }
  // The longest wait for the worker after a cancel, in milliseconds.
  void SetCancelWait(DWORD ms) { m_cancelWaitMs = ms; }

  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;

  // The status texts by index.
  static const char* StatusText(int index);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnRetry();
  afx_msg LRESULT OnTransferNotice(WPARAM notice, LPARAM);
  afx_msg void OnSysCommand(UINT id, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  struct Job;
  void StartWorker();
  // Waits at most the cancel wait for the worker, handling messages.
  void WaitForWorker();
  void SetStatus(int index);

  std::string m_source;
  std::string m_path;
  std::string m_title;
  bool m_closable = true;
  int m_option = 0;
  bool m_userCancelled = false;
  DWORD m_cancelWaitMs = 5000;
  FileTransferFunction m_transfer;
  std::shared_ptr<Job> m_job;
  HANDLE m_thread = nullptr;
  CProgressCtrl m_progress;
};

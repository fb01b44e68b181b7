#pragma once
// The update dialog of Vantor1: a child of the main dialog that shows the
// files to update, runs the update job on its worker thread with file and
// total progress, a retry button after a failed download and the question
// before the client is ended, and lets the user open the client at the end.
// The worker never waits on the window: it posts copies of what it reports,
// and waits on events for the user's answers.
#include <afxcmn.h>
#include <afxwin.h>

#include "ChildMove.h"
#include "UpdateJob.h"

// Messages of the update dialog.
constexpr UINT kAppendTextMessage = WM_USER + 1;   // wParam: std::string* (owned by the receiver)
constexpr UINT kButtonStateMessage = WM_USER + 2;  // wParam: ButtonState
constexpr UINT kFileTextMessage = WM_USER + 3;     // wParam: std::string*
constexpr UINT kAskClientMessage = WM_USER + 4;
constexpr UINT kShowErrorMessage = WM_USER + 5;  // wParam: std::string*
constexpr UINT kWaitCursorMessage = WM_USER + 6;
// Registered under "CInetSession::sm_uMsg": wParam kind 2 (lParam a
// TransferProgress*) or 3 (lParam 1 or 0).
UINT ProgressMessage();
enum ProgressKind { kProgressBytes = 2, kProgressDone = 3 };

#pragma pack(push, 4)
struct TransferProgress {
  DWORD kind;
  DWORD total;
  DWORD received;
};
#pragma pack(pop)

class CUpdateDlg : public CDialog, public UpdateView {
 public:
  explicit CUpdateDlg(CWnd* parent = nullptr);
  ~CUpdateDlg() override;
  enum { IDD = 102 };
  BOOL Create(CWnd* parent) { return CDialog::Create(IDD, parent); }
  // Ends the worker (bounded wait); the dialog may then be destroyed.
  void StopWorker();

  // UpdateView, called on the worker thread.
  void AppendText(const std::string& text) override;
  void SetButtonState(int state) override;
  void SetFileText(const std::string& text) override;
  void FileProgress(long long received, long long total) override;
  void FileDone(bool ok) override;
  bool WaitForRetry() override;
  bool AskToCloseClient(bool mandatory) override;
  void ShowError(const std::string& text) override;
  void SetWaitCursor(bool wait) override;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg LRESULT OnAppendText(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnButtonState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFileText(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAskClient(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnShowError(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnWaitCursor(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnProgress(WPARAM wParam, LPARAM lParam);
  afx_msg void OnShowLog();
  afx_msg void OnShowHistory();
  afx_msg void OnRetry();
  afx_msg void OnOpenClient();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  static DWORD WINAPI WorkerMain(LPVOID self);
  void Post(UINT message, WPARAM wParam, LPARAM lParam = 0);
  void PostText(UINT message, const std::string& text);
  bool WaitFor(HANDLE event);

  UpdateJob m_job;
  CChildMove m_layout;
  HANDLE m_worker = nullptr;
  HANDLE m_retryEvent, m_answerEvent, m_stopEvent;
  bool m_answer = false;
  // The worker waits for "重试": only then does a click let it go on, so
  // that the second click of a double click is not kept for a later file.
  bool m_retryOffered = false;
  bool m_mandatoryQuestion = false;
  HWND m_window = nullptr;  // read by the worker
  HCURSOR m_previousCursor = nullptr;
};

// The update dialog of Vantor1.
#include "UpdateDlg.h"

#include <memory>

#include "UpdateHelpers.h"
#include "resource.h"

namespace {
// Runs the update job on a worker thread and shows its reports in the dialog. OnInitDialog
// prepares the file list on the window thread and starts the worker when there are files to fetch.
// The job calls the UpdateView methods, which turn each report into a posted message; the On...
// handlers take it from the queue, change the controls and free what it carried. Where the job
// needs the user, the worker sleeps on an event that a handler sets, or on the stop event.
// StopWorker has to run before the window handle is cleared and the events are closed.
constexpr DWORD kWorkerStopWaitMs = 15000;
constexpr int kQuestionButtonWidth = 80;
constexpr int kQuestionButtonGap = 10;
constexpr int kFilePercentRange = 100;

// A hook procedure receives no pointer of the caller's, so the hook and the kind of question are
// kept here. OnAskClient sets both just before it opens the box, on the thread that also runs the
// hook.
HHOOK g_questionHook = nullptr;
bool g_questionMandatory = false;

// Shapes the question's buttons: "升级" and "暂不升级", 80 pixels wide, the
// second disabled for a mandatory update.
LRESULT CALLBACK CloseClientHookProc(int code, WPARAM wParam, LPARAM lParam) {
  // At activation the box already has its buttons, so they can be moved and renamed before the
  // user sees them in use.
  if (code == HCBT_ACTIVATE) {
    HWND box = (HWND)wParam;
    HWND yes = GetDlgItem(box, IDYES), no = GetDlgItem(box, IDNO);
    if (yes && no) {
      if (g_questionMandatory) EnableWindow(no, FALSE);
      RECT r;
      GetWindowRect(no, &r);
      // GetWindowRect gives screen coordinates, but MoveWindow places a child in its parent's
      // client coordinates.
      MapWindowPoints(nullptr, box, (LPPOINT)&r, 2);
      int height = r.bottom - r.top;
      // The right edge of the second button stays and both are laid out leftwards from it: with
      // r.right at 300, "no" covers 220 to 300 and "yes" covers 130 to 210.
      MoveWindow(no, r.right - kQuestionButtonWidth, r.top, kQuestionButtonWidth, height, TRUE);
      int yesRight = r.right - kQuestionButtonWidth - kQuestionButtonGap;
      MoveWindow(yes, yesRight - kQuestionButtonWidth, r.top, kQuestionButtonWidth, height, TRUE);
      ::SetWindowText(yes, "升级");
      ::SetWindowText(no, "暂不升级");
    }
    // The hook serves one activation and then removes itself, so later windows of this thread keep
    // their own buttons. The cleared global tells OnAskClient that nothing is left to remove.
    HHOOK hook = g_questionHook;
    g_questionHook = nullptr;
    UnhookWindowsHookEx(hook);
    return CallNextHookEx(hook, code, wParam, lParam);
  }
  return CallNextHookEx(g_questionHook, code, wParam, lParam);
}

// Takes over the string that PostText allocated, so the handler frees it on each way out.
std::unique_ptr<std::string> TakeText(WPARAM wParam) { return std::unique_ptr<std::string>((std::string*)wParam); }
}  // namespace

// The function-local static registers the name at the first call, whichever code asks first, and
// later calls return the same number.
UINT ProgressMessage() {
  static const UINT message = ::RegisterWindowMessage("CInetSession::sm_uMsg");
  return message;
}

namespace {
// ON_REGISTERED_MESSAGE stores the address of a variable, so the number needs one; a function call
// would not do in the message map.
const UINT g_progressMessage = ProgressMessage();
}

BEGIN_MESSAGE_MAP(CUpdateDlg, CDialog)
ON_MESSAGE(kAppendTextMessage, OnAppendText)
ON_MESSAGE(kButtonStateMessage, OnButtonState)
ON_MESSAGE(kFileTextMessage, OnFileText)
ON_MESSAGE(kAskClientMessage, OnAskClient)
ON_MESSAGE(kShowErrorMessage, OnShowError)
ON_MESSAGE(kWaitCursorMessage, OnWaitCursor)
ON_REGISTERED_MESSAGE(g_progressMessage, OnProgress)
ON_BN_CLICKED(IDC_SHOW_LOG, OnShowLog)
ON_BN_CLICKED(IDC_SHOW_HISTORY, OnShowHistory)
ON_BN_CLICKED(IDC_RETRY, OnRetry)
ON_BN_CLICKED(IDC_OPEN_CLIENT, OnOpenClient)
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CUpdateDlg::CUpdateDlg(CWnd* parent) : CDialog(IDD, parent), m_job(TheUpdateSettings(), *this) {
  // The retry and answer events reset themselves, so one click or answer releases one wait. The
  // stop event is manual-reset: once set, it ends the present wait and those that follow.
  m_retryEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  m_answerEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  m_stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

CUpdateDlg::~CUpdateDlg() {
  // Does nothing when OnDestroy has already stopped the worker. The events are closed after it
  // because the worker waits on them.
  StopWorker();
  CloseHandle(m_retryEvent);
  CloseHandle(m_answerEvent);
  CloseHandle(m_stopEvent);
}

BOOL CUpdateDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Set before Prepare, whose reports go through Post; without a window handle they would be
  // dropped.
  m_window = m_hWnd;
  // The templates' placeholder texts are never shown: when there is nothing
  // to download, or the lists cannot be read, the two lines stay empty.
  ::SetDlgItemText(m_hWnd, IDC_COUNT_TEXT, "");
  ::SetDlgItemText(m_hWnd, IDC_FILE_TEXT, "");
  // Runs on the window thread, so the lines it posts stay queued and appear after this method has
  // returned. In the cases without a download it also posts the state that shows the open button.
  PrepareResult prepared = m_job.Prepare();
  const char* history = TheUpdateSettings().HistoryText();
  if (history) {
    ::SetDlgItemText(m_hWnd, IDC_HISTORY_VIEW, history);
  } else {
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_SHOW_LOG), SW_HIDE);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_SHOW_HISTORY), SW_HIDE);
  }
  auto item = [this](int id) { return ::GetDlgItem(m_hWnd, id); };
  m_layout.SetParent(m_hWnd);
  m_layout.AddWindow(item(IDC_LOG_VIEW), 15);
  m_layout.AddWindow(item(IDC_HISTORY_VIEW), 15);
  m_layout.AddWindow(item(IDC_COUNT_TEXT), 0, "LL|RR", {m_hWnd, m_hWnd});
  m_layout.AddWindow(item(IDC_FILE_TEXT), 0, "LL|RR", {m_hWnd, m_hWnd});
  m_layout.AddWindow(item(IDC_FILE_BAR), 5);
  m_layout.AddWindow(item(IDC_TOTAL_BAR), 5);
  m_layout.AddWindow(item(IDC_SHOW_HISTORY), 2);
  m_layout.AddWindow(item(IDC_SHOW_LOG), 2);
  m_layout.AddWindow(item(IDC_OPEN_CLIENT), 8);
  m_layout.AddWindow(item(IDC_RETRY), 8);
  if (prepared == kPrepareFiles) {
    // The total bar counts files, not bytes: with three files it runs from 0 to 3 and the text
    // starts as "0/3".
    int files = (int)m_job.Files().size();
    ::SendMessage(item(IDC_TOTAL_BAR), PBM_SETRANGE32, 0, files);
    ::SendMessage(item(IDC_TOTAL_BAR), PBM_SETPOS, 0, 0);
    ::SendMessage(item(IDC_FILE_BAR), PBM_SETRANGE32, 0, kFilePercentRange);
    ::SendMessage(item(IDC_FILE_BAR), PBM_SETPOS, 0, 0);
    char count[32];
    snprintf(count, sizeof count, "%d/%d", 0, files);
    ::SetDlgItemText(m_hWnd, IDC_COUNT_TEXT, count);
    ::SetDlgItemText(m_hWnd, IDC_FILE_TEXT, "");
    // The worker walks the list that Prepare filled, so it may start only when Prepare is through.
    if (!m_worker) m_worker = CreateThread(nullptr, 0, WorkerMain, this, 0, nullptr);
    if (!m_worker) UpdateLog.Write(LOG_FAILED, "升级线程创建失败");
  }
  return TRUE;
}

DWORD WINAPI CUpdateDlg::WorkerMain(LPVOID self) {
  static_cast<CUpdateDlg*>(self)->m_job.Run();
  return 0;
}

void CUpdateDlg::StopWorker() {
  if (!m_worker) return;
  // The job is told to stop before the event wakes the worker. In the other order a worker waiting
  // for a retry could wake, find no stop and download the file again.
  m_job.Stop();
  SetEvent(m_stopEvent);
  WaitForSingleObject(m_worker, kWorkerStopWaitMs);
  CloseHandle(m_worker);
  m_worker = nullptr;
}

void CUpdateDlg::OnDestroy() {
  // The worker posts and does not send, so it cannot be blocked on this thread while this thread
  // waits for it.
  StopWorker();
  m_window = nullptr;
  CDialog::OnDestroy();
}

// ---------------------------------------------------------------- the worker's reports

void CUpdateDlg::Post(UINT message, WPARAM wParam, LPARAM lParam) {
  // A queued message hands its allocation to the handler. If posting fails no handler will run, so
  // it is freed here; a new message that carries a pointer must be added to this list.
  if (!m_window || !::PostMessage(m_window, message, wParam, lParam)) {
    if (message == kAppendTextMessage || message == kFileTextMessage || message == kShowErrorMessage)
      delete (std::string*)wParam;
    else if (message == ProgressMessage() && wParam == kProgressBytes) delete (TransferProgress*)lParam;
  }
}

void CUpdateDlg::PostText(UINT message, const std::string& text) { Post(message, (WPARAM) new std::string(text)); }

void CUpdateDlg::AppendText(const std::string& text) { PostText(kAppendTextMessage, text); }
void CUpdateDlg::SetButtonState(int state) { Post(kButtonStateMessage, (WPARAM)state); }
void CUpdateDlg::SetFileText(const std::string& text) { PostText(kFileTextMessage, text); }
void CUpdateDlg::ShowError(const std::string& text) {
  PostText(kShowErrorMessage, text);
  WaitFor(m_answerEvent);  // the box is answered before the worker goes on
}
void CUpdateDlg::SetWaitCursor(bool wait) { Post(kWaitCursorMessage, wait ? 1 : 0); }

void CUpdateDlg::FileProgress(long long received, long long total) {
  // The handler frees this record. A separate one for each report keeps the numbers unchanged
  // while the message waits in the queue.
  auto* p = new TransferProgress{kProgressBytes, (DWORD)total, (DWORD)received};
  Post(ProgressMessage(), kProgressBytes, (LPARAM)p);
}

void CUpdateDlg::FileDone(bool ok) { Post(ProgressMessage(), kProgressDone, ok ? 1 : 0); }

bool CUpdateDlg::WaitFor(HANDLE event) {
  HANDLE handles[2] = {event, m_stopEvent};
  // True means that the event came, false that the worker is being stopped. If both are set, the
  // lower index wins and the answer counts.
  return WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0;
}

bool CUpdateDlg::WaitForRetry() { return WaitFor(m_retryEvent); }

bool CUpdateDlg::AskToCloseClient(bool mandatory) {
  // Stored before the message is posted, because OnAskClient reads it on the other thread. The
  // answer comes back the same way: m_answer is written before the event is set.
  m_mandatoryQuestion = mandatory;
  Post(kAskClientMessage, 0);
  return WaitFor(m_answerEvent) && m_answer;
}

// ---------------------------------------------------------------- the window thread

LRESULT CUpdateDlg::OnAppendText(WPARAM wParam, LPARAM) {
  std::unique_ptr<std::string> text = TakeText(wParam);
  HWND view = ::GetDlgItem(m_hWnd, IDC_LOG_VIEW);
  // An empty selection at the end of the text makes EM_REPLACESEL insert there instead of
  // replacing something.
  int length = ::GetWindowTextLength(view);
  ::SendMessage(view, EM_SETSEL, length, length);
  std::string line = *text + "\r\n";
  ::SendMessage(view, EM_REPLACESEL, FALSE, (LPARAM)line.c_str());
  // The caret, at the end, is brought into view with the least scrolling,
  // so the newest lines stand at the bottom of the view.
  ::SendMessage(view, EM_SCROLLCARET, 0, 0);
  return 0;
}

LRESULT CUpdateDlg::OnButtonState(WPARAM wParam, LPARAM) {
  HWND retry = ::GetDlgItem(m_hWnd, IDC_RETRY), open = ::GetDlgItem(m_hWnd, IDC_OPEN_CLIENT);
  m_retryOffered = wParam == kButtonRetry;
  ::ShowWindow(retry, wParam == kButtonRetry ? SW_SHOW : SW_HIDE);
  ::ShowWindow(open, wParam == kButtonOpenClient ? SW_SHOW : SW_HIDE);
  // The button that is shown is the user's next step.
  if (wParam == kButtonRetry) ::SetFocus(retry);
  if (wParam == kButtonOpenClient) ::SetFocus(open);
  return 0;
}

LRESULT CUpdateDlg::OnFileText(WPARAM wParam, LPARAM) {
  std::unique_ptr<std::string> text = TakeText(wParam);
  ::SetDlgItemText(m_hWnd, IDC_FILE_TEXT, text->c_str());
  return 0;
}

LRESULT CUpdateDlg::OnAskClient(WPARAM, LPARAM) {
  g_questionMandatory = m_mandatoryQuestion;
  g_questionHook = ::SetWindowsHookEx(WH_CBT, CloseClientHookProc, nullptr, GetCurrentThreadId());
  int answer = ::MessageBox(m_hWnd, "需要关闭客户端程序才能完成升级！", "提示", MB_YESNO | MB_ICONINFORMATION);
  // Still set when the box never came to activation, for instance because it could not be created;
  // the hook must not outlive the question.
  if (g_questionHook) {
    UnhookWindowsHookEx(g_questionHook);
    g_questionHook = nullptr;
  }
  m_answer = answer == IDYES;
  SetEvent(m_answerEvent);
  return 0;
}

LRESULT CUpdateDlg::OnShowError(WPARAM wParam, LPARAM) {
  std::unique_ptr<std::string> text = TakeText(wParam);
  ::MessageBox(m_hWnd, text->c_str(), "错误", MB_OK | MB_ICONERROR);
  SetEvent(m_answerEvent);
  return 0;
}

LRESULT CUpdateDlg::OnWaitCursor(WPARAM wParam, LPARAM) {
  if (wParam) m_previousCursor = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  else ::SetCursor(m_previousCursor ? m_previousCursor : ::LoadCursor(nullptr, IDC_ARROW));
  return 0;
}

LRESULT CUpdateDlg::OnProgress(WPARAM wParam, LPARAM lParam) {
  HWND fileBar = ::GetDlgItem(m_hWnd, IDC_FILE_BAR), totalBar = ::GetDlgItem(m_hWnd, IDC_TOTAL_BAR);
  if (wParam == kProgressBytes) {
    std::unique_ptr<TransferProgress> p((TransferProgress*)lParam);
    // Multiplied in 64 bits, since 50,000,000 bytes times 100 no longer fits a DWORD. 300 of 1200
    // bytes give 25; an unknown total of 0 gives 0 and avoids the division.
    int percent = p->total ? (int)((unsigned long long)p->received * kFilePercentRange / p->total) : 0;
    if (percent != (int)::SendMessage(fileBar, PBM_GETPOS, 0, 0)) ::SendMessage(fileBar, PBM_SETPOS, percent, 0);
    return 0;
  }
  if (wParam == kProgressDone && lParam == 1) {
    ::SetDlgItemText(m_hWnd, IDC_FILE_TEXT, "下载成功");
    // The bar's own position is the count of finished files. A failed file changes neither bar nor
    // text, so its retry is not counted twice.
    int position = (int)::SendMessage(totalBar, PBM_GETPOS, 0, 0) + 1;
    ::SendMessage(totalBar, PBM_SETPOS, position, 0);
    int upper = (int)::SendMessage(totalBar, PBM_GETRANGE, FALSE, 0);
    char count[32];
    snprintf(count, sizeof count, "%d/%d", position, upper);
    ::SetDlgItemText(m_hWnd, IDC_COUNT_TEXT, count);
  }
  return 0;
}

void CUpdateDlg::OnShowLog() {
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_LOG_VIEW), SW_SHOW);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_SHOW_HISTORY), SW_SHOW);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_HISTORY_VIEW), SW_HIDE);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_SHOW_LOG), SW_HIDE);
}

void CUpdateDlg::OnShowHistory() {
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_HISTORY_VIEW), SW_SHOW);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_SHOW_LOG), SW_SHOW);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_LOG_VIEW), SW_HIDE);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_SHOW_HISTORY), SW_HIDE);
}

void CUpdateDlg::OnRetry() {
  if (!m_retryOffered) return;
  // Called directly, not posted, so m_retryOffered is already false when a second click arrives.
  OnButtonState(kButtonsNone, 0);
  SetEvent(m_retryEvent);
}

void CUpdateDlg::OnOpenClient() {
  // The number is that of kCloseMainMessage in MainDlg.h, which itself includes this dialog's
  // header.
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_USER + 2, 0, 0);
}

void CUpdateDlg::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  // WM_SIZE can arrive while the dialog is being created, before its controls exist.
  if (::GetDlgItem(m_hWnd, IDC_LOG_VIEW)) m_layout.Relayout();
}

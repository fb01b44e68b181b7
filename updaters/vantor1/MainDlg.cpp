// The main and information dialogs of Vantor1 and its run.
#include "MainDlg.h"

#include "HttpDownload.h"
#include "UpdateHelpers.h"
#include "UpdateLists.h"
#include "resource.h"

// ---------------------------------------------------------------- information dialog

BEGIN_MESSAGE_MAP(CUpdateInfoDlg, CDialog)
ON_BN_CLICKED(IDC_INFO_UPDATE, OnUpdate)
ON_BN_CLICKED(IDC_INFO_LATER, OnLater)
ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CUpdateInfoDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  UpdateSettings& settings = TheUpdateSettings();
  ::SetDlgItemText(m_hWnd, IDC_INFO_CURRENT_VERSION, settings.CurrentVersion().c_str());
  ::SetDlgItemText(m_hWnd, IDC_INFO_NEW_VERSION, settings.NewVersion().c_str());
  ::SetDlgItemText(m_hWnd, IDC_INFO_HISTORY, settings.HistoryText() ? settings.HistoryText() : "");
  // Set before the controls are added, because AddWindow measures their distances from this
  // window.
  m_layout.SetParent(m_hWnd);
  // 15 holds all four edges, so the history text grows with the dialog; the buttons' 8 keeps them
  // at the bottom right corner in their size.
  m_layout.AddWindow(::GetDlgItem(m_hWnd, IDC_INFO_HISTORY), 15);
  m_layout.AddWindow(::GetDlgItem(m_hWnd, IDC_INFO_UPDATE), 8);
  m_layout.AddWindow(::GetDlgItem(m_hWnd, IDC_INFO_LATER), 8);
  return TRUE;
}

void CUpdateInfoDlg::OnUpdate() {
  // Posted, not sent, so this handler returns before the parent hides the dialog. The wParam lets
  // OnStartUpdate tell a click from other uses of the message.
  if (CWnd* parent = GetParent()) parent->PostMessage(kStartUpdateMessage, kFromUpdateButton, 0);
}

void CUpdateInfoDlg::OnLater() {
  // Set before the close is asked for: OnCloseMain leaves the result as it is, and
  // StartClientAfterUpdate reads it afterwards.
  TheUpdateSettings().SetResult(kResultNotUpdated);
  if (CWnd* parent = GetParent()) parent->PostMessage(kCloseMainMessage, 0, 0);
}

void CUpdateInfoDlg::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  // A size message can arrive before the controls exist, when there is nothing to lay out yet.
  if (::GetDlgItem(m_hWnd, IDC_INFO_UPDATE)) m_layout.Relayout();
}

// ---------------------------------------------------------------- main dialog

BEGIN_MESSAGE_MAP(CMainDlg, CDialog)
ON_MESSAGE(kStartUpdateMessage, OnStartUpdate)
ON_MESSAGE(kCloseMainMessage, OnCloseMain)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CMainDlg::~CMainDlg() {
  delete m_update;
  delete m_info;
}

void CMainDlg::Place(CWnd* child) {
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  ::MoveWindow(child->m_hWnd, 0, 0, client.right, client.bottom, TRUE);
  ::ShowWindow(child->m_hWnd, SW_SHOW);
  // OnStartUpdate compares this with m_update to learn whether the update page is already showing.
  m_current = child;
}

BOOL CMainDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Must come before the information dialog is created, as that dialog copies the history text
  // into its control while it initializes.
  ReadHistoryText();
  // A mandatory update goes straight to the update page; otherwise the user first gets the choice
  // between updating and later.
  if (TheUpdateSettings().Constraint()) {
    m_update = new CUpdateDlg(this);
    m_update->Create(this);
    Place(m_update);
  } else {
    m_info = new CUpdateInfoDlg(this);
    m_info->Create(this);
    Place(m_info);
    ::SetFocus(::GetDlgItem(m_info->m_hWnd, IDC_INFO_UPDATE));
  }
  SwitchToWindow(m_hWnd);
  return FALSE;  // the focus is set
}

LRESULT CMainDlg::OnStartUpdate(WPARAM wParam, LPARAM) {
  // With the update page showing, a second click still in the queue is ignored, while the same
  // message with another wParam closes the main dialog.
  if (m_current && m_current == m_update) return wParam == kFromUpdateButton ? 0 : OnCloseMain(0, 0);
  if (!m_update) {
    m_update = new CUpdateDlg(this);
    m_update->Create(this);
  }
  Place(m_update);
  if (m_info) ::ShowWindow(m_info->m_hWnd, SW_HIDE);
  return 0;
}

LRESULT CMainDlg::OnCloseMain(WPARAM, LPARAM) {
  m_closingAllowed = TRUE;
  EndDialog(IDOK);
  return 0;
}

void CMainDlg::OnOK() {
  // Pressing Enter can lead here as well, so during a mandatory update the call does nothing until
  // OnCloseMain has set the flag.
  if (m_closingAllowed || !TheUpdateSettings().Constraint()) EndDialog(IDOK);
}

void CMainDlg::OnCancel() {
  UpdateSettings& settings = TheUpdateSettings();
  LONG result = settings.Result();
  // A mandatory update cannot be dismissed until its result is "updated" or "not updated"; with
  // other results the dialog stays open.
  if (settings.Constraint() && result != kResultNotUpdated && result != kResultUpdated) {
    ::MessageBox(m_hWnd, "客户端程序必须要升级才能正常使用!", "提示", MB_OK | MB_ICONERROR);
    return;
  }
  // Closing an optional update counts as declining it, but must not overwrite a finished update.
  if (!settings.Constraint() && result != kResultUpdated) settings.SetResult(kResultNotUpdated);
  EndDialog(IDCANCEL);
}

void CMainDlg::OnDestroy() {
  if (m_update) {
    // The worker is dealt with while its window still exists, and both pages go before the base
    // class handles the message.
    m_update->StopWorker();
    m_update->DestroyWindow();
  }
  if (m_info) m_info->DestroyWindow();
  CDialog::OnDestroy();
}

// ---------------------------------------------------------------- the run

void StartClientAfterUpdate() {
  UpdateSettings& settings = TheUpdateSettings();
  LONG result = settings.Result();
  // Both settled outcomes start the client with the extra argument; with another result, such as
  // kResultNotFinished, it starts without one.
  bool restartArgument = result == kResultNotUpdated || result == kResultUpdated;
  if (result == kResultNotUpdated)
    ::MessageBox(nullptr, "客户端没有升级到最新版本，可能将会影响您的正常使用!", "提示", MB_OK | MB_ICONINFORMATION);
  else if (result == kResultNotFinished) ::MessageBox(nullptr, "错误!", "提示", MB_OK | MB_ICONINFORMATION);
  if (settings.ClientProgram().empty()) return;
  std::string client = std::string(ProgramFolder) + settings.ClientProgram();
  const char* argument = restartArgument ? "UUPDATE" : "";
  LONG running = FindProcessByPath(client.c_str());
  // A client already running from this path is brought forward instead of being started a second
  // time.
  if (running >= 0) {
    ActivateProcessWindow((DWORD)running);
    return;
  }
  std::vector<std::string> arguments;
  // Without the argument the list stays empty: an empty string in it would be an argument of its
  // own. `argument` is otherwise used just for the log.
  if (restartArgument) arguments.push_back(argument);
  DWORD error = 0;
  LONG pid = LaunchProgram(client.c_str(), arguments, &error);
  if (pid < 0) {
    UpdateLog.Write(LOG_ABNORMAL, "执行客户端程序 %s%s %s 失败![%ld]", ProgramFolder, settings.ClientProgram().c_str(),
                    argument, (long)error);
    ::MessageBox(nullptr, "客户端程序打开失败!", "提示", MB_OK | MB_ICONERROR);
    return;
  }
  UpdateLog.Write(LOG_NORMAL, "执行客户端程序 %s%s %s 成功!", ProgramFolder, settings.ClientProgram().c_str(),
                  argument);
  ActivateProcessWindow((DWORD)pid);
}

// Returns 1 when the last command word is not UPDATE (in upper or lower case), when another
// instance runs, or when the needed files cannot be fetched; in these cases the client is not
// started from here. Once the dialog has run it returns 0, whatever the user chose, since the
// outcome is kept in the settings.
int RunFirstStage(const char* commandLine) {
  char word[100];
  GetLastCommandWord(commandLine, word);
  if (_stricmp(word, "UPDATE") != 0) return 1;
  if (IsAlreadyRunning()) return 1;
  InitUpdatePaths();
  UpdateLog.Write(LOG_NORMAL, "Vantor1.exe 启动!");
  ReadUpdateSettings();
  if (g_proxySettings) UpdateLog.Write(LOG_NORMAL, "%s", DescribeProxy(*g_proxySettings).c_str());
  if (!FetchUpdateFiles()) {
    UpdateLog.Write(LOG_ABNORMAL, "下载重要文件失败，Vantor1.exe 退出!");
    return 1;
  }
  {
    // The inner block destroys the dialog and its pages before the client is started.
    CMainDlg dialog;
    if (CWinApp* app = AfxGetApp()) app->m_pMainWnd = &dialog;
    dialog.DoModal();
    // Cleared because the dialog is a local object and the application would otherwise keep a
    // pointer to it after the block ends.
    if (CWinApp* app = AfxGetApp()) app->m_pMainWnd = nullptr;
  }
  StartClientAfterUpdate();
  return 0;
}

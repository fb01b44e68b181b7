// Dial-up before a quote session.
#include "quotecomm/DialUp.h"

#include <cstring>

#include "quotecomm/SiteNames.h"

namespace quotecomm {

namespace {

// Dials an entry through the installed provider in two modal steps: DialEntry first lets the user
// edit the parameters, then CDlgDialStatus starts dialling as it opens. The provider's callback
// may come on another thread, so it only posts each state to the window in g_receiver, and the
// dialog does the rest on its own thread. The connection number lives in DialConnection; zero
// there means not connected, and AskHangUp uses it later.
constexpr UINT_PTR AnimationTimer = 1;
constexpr UINT AnimationMs = 500;
constexpr int TitleLength = 79;
RasProvider* g_provider = nullptr;
std::atomic<HWND> g_receiver{nullptr};

// Null means the state has no text of its own; OnDialState then looks for connected or
// disconnected and otherwise leaves the old text standing.
const char* StatusText(int state) {
  switch (state) {
    case 0:
      return "正在初始化...";
    case 1:
      return "正在拨号...";
    case 5:
    case 19:
      return "检验用户名及口令...";
    case 21:
      return "正在进行网络登录...";
    default:
      return nullptr;
  }
}

}  // namespace

// Only the pointer is kept: the caller still owns the provider and must keep it alive while it is
// installed.
void SetRasProvider(RasProvider* provider) { g_provider = provider; }
RasProvider* GetRasProvider() { return g_provider; }

// Returns a reference so that callers can change the number; the progress dialog even holds its
// address.
uint32_t& DialConnection() {
  static uint32_t connection = 0;
  return connection;
}

// ---- the parameters

CDlgDialParam::CDlgDialParam(RasDialParams* params, CWnd* parent)
    : CCommDialog(IDD_COMM_DIALPARAM, parent), m_params(params) {}

BOOL CDlgDialParam::OnInitDialog() {
  CDialog::OnInitDialog();
  SetItemText(IDC_DIAL_ENTRY_LABEL, FieldText(m_params->entryName, sizeof m_params->entryName));
  SetItemText(IDC_DIAL_USER, FieldText(m_params->userName, sizeof m_params->userName));
  SetItemText(IDC_DIAL_PASSWORD, FieldText(m_params->password, sizeof m_params->password));
  std::string phone = FieldText(m_params->phoneNumber, sizeof m_params->phoneNumber);
  SetItemText(IDC_DIAL_PHONE, phone.empty() ? "<缺省号码>" : phone);
  Check(IDC_DIAL_SAVE, savePassword != 0);
  return TRUE;
}

// The caller's parameters change only here, so cancelling leaves them as they were.
void CDlgDialParam::OnOK() {
  CopyField(m_params->userName, sizeof m_params->userName, ItemText(IDC_DIAL_USER));
  CopyField(m_params->password, sizeof m_params->password, ItemText(IDC_DIAL_PASSWORD));
  std::string phone = ItemText(IDC_DIAL_PHONE);
  // A text starting with '<' is the placeholder shown for a missing number and must not be
  // dialled; an emptied field is copied as it is.
  if (phone.empty() || phone[0] != '<') CopyField(m_params->phoneNumber, sizeof m_params->phoneNumber, phone);
  savePassword = Checked(IDC_DIAL_SAVE) ? 1 : 0;
  EndDialog(IDOK);
}

// ---- the progress

void DialStatusCallback(UINT message, UINT state, DWORD error) {
  // The handle is read once, so the check and the post use the same window even if the dialog
  // closes meanwhile. Posting also keeps the provider's thread from waiting for the dialog.
  HWND receiver = g_receiver.load();
  if (message == RasDialEvent && receiver && IsWindow(receiver)) PostMessage(receiver, WmDialState, state, error);
}

CDlgDialStatus::CDlgDialStatus(uint32_t* connection, const RasDialParams& params, CWnd* parent)
    : CCommDialog(IDD_COMM_DIALSTATUS, parent), m_connection(connection), m_params(params) {}

CDlgDialStatus::~CDlgDialStatus() {
  HWND self = m_hWnd;
  // Clears the receiver only if it is still this window, so another dialog's entry is not lost.
  g_receiver.compare_exchange_strong(self, nullptr);
}

BOOL CDlgDialStatus::OnInitDialog() {
  CDialog::OnInitDialog();
  char title[256] = {0};
  ::GetWindowText(m_hWnd, title, sizeof title);
  std::string caption = title;
  size_t at = caption.find("%s");
  // The name is put in by hand rather than through a format call, so a percent sign in it stays
  // plain text.
  if (at != std::string::npos) caption.replace(at, 2, FieldText(m_params.entryName, sizeof m_params.entryName));
  SetWindowText(caption.substr(0, TitleLength).c_str());
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_DIAL_HIDDEN), SW_HIDE);
  SetTimer(AnimationTimer, AnimationMs, nullptr);
  // Gives the first animation step at once instead of after 500 ms.
  PostMessage(WM_TIMER, AnimationTimer, 0);
  // Must come before Dial, since the first state may arrive before Dial returns and would be lost
  // without a receiver.
  g_receiver = m_hWnd;
  DWORD result = g_provider ? g_provider->Dial(m_params, DialStatusCallback, m_connection) : 1;
  // A failed start is posted so that it is handled once the dialog is up. The state of -1 does not
  // matter, because a nonzero error is looked at first.
  if (result != 0) PostMessage(WmDialState, static_cast<WPARAM>(-1), result);
  return TRUE;
}

void CDlgDialStatus::OnDialState(int state, DWORD error) {
  if (error != 0) {
    SetItemText(IDC_DIAL_STATUS, "正在断开...");
    // Hanging up and zeroing the number here keeps OnCancel from hanging up a second time.
    if (*m_connection && g_provider) g_provider->HangUp(*m_connection);
    *m_connection = 0;
    std::string text = g_provider ? g_provider->ErrorString(error).substr(0, 255) : std::string();
    Box(text.c_str(), "拨号网络", MB_ICONWARNING);
    OnCancel();
    return;
  }
  if (const char* text = StatusText(state)) {
    SetItemText(IDC_DIAL_STATUS, text);
  } else if (static_cast<UINT>(state) == RasConnected) {
    // Set before OnCancel, which would otherwise hang up the new connection.
    m_connected = true;
    OnCancel();
  } else if (static_cast<UINT>(state) == RasDisconnected) {
    OnCancel();
  }
}

void CDlgDialStatus::OnCancel() {
  if (!m_connected && *m_connection) {
    if (g_provider) g_provider->HangUp(*m_connection);
    *m_connection = 0;
  }
  KillTimer(AnimationTimer);
  HWND self = m_hWnd;
  g_receiver.compare_exchange_strong(self, nullptr);
  // Success ends with IDCANCEL too, so callers must look at the connection number and not at the
  // result of DoModal.
  EndDialog(IDCANCEL);
}

void CDlgDialStatus::Animate() {
  // Runs back and forth: from -1 with four icons the index goes 0, 1, 2, 3, 2, 1, 0.
  m_index += m_step;
  if (m_index == 0) m_step = 1;
  else if (m_index + 1 == m_icons) m_step = -1;
  ::InvalidateRect(::GetDlgItem(m_hWnd, IDC_DIAL_ANIMATION), nullptr, TRUE);
}

LRESULT CDlgDialStatus::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WmDialState) {
    OnDialState(static_cast<int>(wParam), static_cast<DWORD>(lParam));
    return 0;
  }
  if (message == WM_TIMER && wParam == AnimationTimer) {
    Animate();
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

void AskHangUp() {
  uint32_t& connection = DialConnection();
  if (!g_provider || !connection || !g_provider->Connected(connection)) return;
  CDlgDialClose ask(nullptr);
  if (ask.DoModal() != IDOK) return;
  g_provider->HangUp(connection);
  connection = 0;
}

bool DialEntry(const std::string& entry) {
  if (!g_provider) return false;
  RasDialParams params{};
  params.size = sizeof params;
  g_provider->EntryParams(entry, params);
  // Set again after EntryParams, which fills the same structure and may find no stored entry; its
  // result is not needed.
  CopyField(params.entryName, sizeof params.entryName, entry);
  CDlgDialParam ask(&params, nullptr);
  if (ask.DoModal() != IDOK) return false;
  CDlgDialStatus dial(&DialConnection(), params, nullptr);
  dial.DoModal();
  memset(params.password, 0, sizeof params.password);
  // A dial that failed or was cancelled has zeroed the number by now.
  return DialConnection() != 0;
}

}  // namespace quotecomm

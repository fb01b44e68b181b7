/*
 * Runs a modeless keyboard whose button captions are the only record of which character each
 * button stands for. Shuffling and the case key rewrite the captions, and a press reads the
 * caption back and sends its first character to m_target. ShowForCtrl is the usual way in: it
 * changes the target, moves the dialog, shuffles and shows it. It needs an existing dialog window,
 * so the dialog has to be created first.
 */
#include "client/controls/KeyBoard.h"

#include <cctype>
#include <numeric>
#include <vector>

#include "client/controls/CharCodes.h"
#include "client/controls/SystemRandom.h"

namespace {
constexpr int kKeyBoardDigitCount = 10;
constexpr int kKeyBoardLetterCount = 26;

// A random order of 0 .. count - 1.
std::vector<int> RandomOrder(int count) {
  std::vector<int> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  SystemShuffle(order.begin(), order.end());
  return order;
}
}  // namespace

// Digit and letter buttons have consecutive ids, 1465 to 1474 and 1475 to 1500, so one range entry
// serves both.
BEGIN_MESSAGE_MAP(CKeyBoard, CDialog)
ON_COMMAND_RANGE(CKeyBoard::kFirstDigitButton, CKeyBoard::kLastLetterButton, OnCharButton)
ON_BN_CLICKED(CKeyBoard::kBackspaceButton, OnBackspace)
ON_BN_CLICKED(CKeyBoard::kCaseButton, OnToggleCase)
ON_BN_CLICKED(CKeyBoard::kCloseButton, OnClose)
ON_BN_CLICKED(CKeyBoard::kConfirmButton, OnClose)
END_MESSAGE_MAP()

CKeyBoard::CKeyBoard(CWnd* parent) : CDialog(kTemplate, parent), m_target(parent) {}

void CKeyBoard::DoDataExchange(CDataExchange* exchange) { CDialog::DoDataExchange(exchange); }

void CKeyBoard::PostNcDestroy() { CDialog::PostNcDestroy(); }

BOOL CKeyBoard::OnInitDialog() {
  CDialog::OnInitDialog();
  PlaceBelowTarget();
  ShuffleDigits();
  ShuffleLetters();
  return TRUE;
}

BOOL CKeyBoard::ShowForCtrl(int controlId) {
  CWnd* parent = GetParent();
  if (!m_hWnd || !parent) return 0;
  CWnd* control = parent->GetDlgItem(controlId);
  if (!control) return 0;
  m_target = control;
  PlaceBelowTarget();
  ShuffleDigits();
  ShuffleLetters();
  // ShowWindow returns whether the dialog was visible before, so showing it from the hidden state
  // also gives 0.
  return ShowWindow(SW_SHOWNORMAL);
}

void CKeyBoard::PlaceBelowTarget() {
  if (!m_target || !m_target->m_hWnd || !m_hWnd) return;
  RECT target;
  m_target->GetWindowRect(&target);
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, target.left, target.bottom, 0, 0, SWP_NOSIZE | SWP_FRAMECHANGED);
}

void CKeyBoard::ShuffleDigits() {
  const std::vector<int> order = RandomOrder(kKeyBoardDigitCount);
  for (int i = 0; i < kKeyBoardDigitCount; ++i) {
    const char caption[2] = {char('0' + order[size_t(i)]), 0};
    SetDlgItemText(kFirstDigitButton + i, caption);
  }
}

// The captions are always written in lower case, so each shuffle also undoes an earlier press of
// the case key.
void CKeyBoard::ShuffleLetters() {
  const std::vector<int> order = RandomOrder(kKeyBoardLetterCount);
  for (int i = 0; i < kKeyBoardLetterCount; ++i) {
    const char caption[2] = {char('a' + order[size_t(i)]), 0};
    SetDlgItemText(kFirstLetterButton + i, caption);
  }
}

void CKeyBoard::OnCharButton(UINT id) {
  CString caption;
  GetDlgItemText(int(id), caption);
  if (!caption.IsEmpty()) SendToTarget(static_cast<unsigned char>(caption[0]));
}

void CKeyBoard::OnBackspace() { SendToTarget(kBackspace); }

// Flips each letter by its own caption, so no separate case flag has to be kept in step with the
// buttons.
void CKeyBoard::OnToggleCase() {
  for (int id = kFirstLetterButton; id <= kLastLetterButton; ++id) {
    CString caption;
    GetDlgItemText(id, caption);
    if (caption.IsEmpty()) continue;
    // The character functions need a non-negative value, which a plain char may not be.
    const unsigned char first = static_cast<unsigned char>(caption[0]);
    const char toggled[2] = {char(std::islower(first) ? std::toupper(first) : std::tolower(first)), 0};
    SetDlgItemText(id, toggled);
  }
}

void CKeyBoard::OnClose() { OnCancel(); }

// Replaces the base handler, which would call EndDialog; that is meant for modal dialogs. The
// window survives for the next ShowForCtrl.
void CKeyBoard::OnCancel() { ShowWindow(SW_HIDE); }

void CKeyBoard::SendToTarget(UINT character) {
  // Sent, not posted, so the field has processed the character before the button handler returns.
  if (m_target && ::IsWindow(m_target->m_hWnd)) ::SendMessage(m_target->m_hWnd, WM_CHAR, character, 0);
}

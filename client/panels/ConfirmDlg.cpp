/*
 * Runs a modal confirmation box and turns its check box into a stored option. ConfirmWithOption
 * hands over the texts before the window exists, so SetText only keeps them and OnInitDialog
 * applies them once the body control is there. ApplyTexts then measures the text, resizes the
 * window and calls LayoutButtons, which needs the final client size. OnOK leaves the check box's
 * answer in ask_again, where the caller reads it after DoModal.
 */
#include "client/panels/ConfirmDlg.h"

#include <algorithm>

#include "client/foundation/ColorFontMgr.h"
#include "client/foundation/ConfigMgr.h"
#include "client/panels/PanelsResource.h"

namespace {
// Room below the body text for the buttons and the check box.
constexpr int kRoomBelowText = 100;
constexpr int kButtonGap = 10;
constexpr int kBodyMargin = 10;
constexpr int kMinimumBodyHeight = 20;
}  // namespace

CConfirmDlg::CConfirmDlg(CWnd* parent, bool showCheck)
    : CBaseDialog(IDD_CONFIRM, parent, false), m_showCheck(showCheck) {}

void CConfirmDlg::SetText(const std::string& title, const std::string& text) {
  m_title = title;
  m_text = text;
  if (::IsWindow(m_hWnd)) ApplyTexts();
}

BOOL CConfirmDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  RECT client;
  GetClientRect(&client);
  m_body.Create(
      m_text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT,
      CRect(kBodyMargin, kBodyMargin, client.right - kBodyMargin, client.bottom - kRoomBelowText + kBodyMargin), this,
      IDC_CONFIRM_BODY);
  m_body.SetFont(GetFont());
  if (!m_title.empty() && !m_text.empty()) ApplyTexts();
  else LayoutButtons();
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  if (!m_showCheck) GetDlgItem(IDC_CONFIRM_NO_ASK)->ShowWindow(SW_HIDE);
  return TRUE;
}

void CConfirmDlg::ApplyTexts() {
  SetWindowText(m_title.c_str());
  m_body.SetWindowText(m_text.c_str());
  // The body's height as drawn in the box's width with the box's font.
  RECT client;
  GetClientRect(&client);
  // The measured width is the client width less a margin on both sides, the same width the body
  // gets below, so the word breaks match.
  CRect measure(0, 0, client.right - 2 * kBodyMargin, 0);
  CClientDC dc(&m_body);
  CFont* old = dc.SelectObject(GetFont());
  dc.DrawText(m_text.c_str(), -1, &measure, DT_CALCRECT | DT_WORDBREAK | DT_LEFT);
  dc.SelectObject(old);
  const int bodyHeight = std::max<int>(measure.Height(), kMinimumBodyHeight);
  m_body.MoveWindow(kBodyMargin, kBodyMargin, client.right - 2 * kBodyMargin, bodyHeight);
  // The window grows or shrinks so that its client area is the body plus the room below.
  RECT window;
  GetWindowRect(&window);
  // Caption and borders are the window height less the client height. A 60 pixel body in a window
  // with a 30 pixel frame gives 60 + 100 + 30 = 190.
  const int frame = (window.bottom - window.top) - client.bottom;
  SetWindowPos(nullptr, 0, 0, window.right - window.left, bodyHeight + kRoomBelowText + frame,
               SWP_NOMOVE | SWP_NOZORDER);
  LayoutButtons();
}

void CConfirmDlg::LayoutButtons() {
  RECT client;
  GetClientRect(&client);
  int right = client.right - kButtonGap;
  // Placed from right to left along the bottom edge, so OK ends up rightmost. A hidden check box
  // still takes its place at the left end.
  for (int id : {IDOK, IDCANCEL, IDC_CONFIRM_NO_ASK}) {
    CWnd* item = GetDlgItem(id);
    if (item == nullptr) continue;
    RECT r;
    item->GetWindowRect(&r);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    item->MoveWindow(right - width, client.bottom - kButtonGap - height, width, height);
    right -= width + kButtonGap;
  }
}

void CConfirmDlg::OnOK() {
  ask_again = IsDlgButtonChecked(IDC_CONFIRM_NO_ASK) != BST_CHECKED;
  EndDialog(IDOK);
}

void CConfirmDlg::OnCancel() { EndDialog(IDCANCEL); }

void WriteSystemOption(const char* key, bool value) {
  CConfigMgr& config = CConfigMgr::Instance();
  config.WriteIniString("System", key, config.GetUserIniPath(), value ? "1" : "0");
}

bool ConfirmWithOption(const std::string& title, const std::string& text, bool& option, const char* key, CWnd* parent) {
  CConfirmDlg dialog(parent, true);
  dialog.SetText(title, text);
  const bool ok = dialog.DoModal() == IDOK;
  // Cancel leaves ask_again at its initial true, so a ticked box counts only together with OK.
  if (dialog.ask_again != option) {
    option = dialog.ask_again;
    WriteSystemOption(key, option);
  }
  return ok;
}

#include "client/shell/PanelStandIns.h"

#include "client/controls/SchemeLink.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/LanguageMgr.h"
#include "client/shell/ShellResource.h"

namespace {
constexpr UINT_PTR kHideTimer = 1;
constexpr int kMargin = 8;
constexpr int kButtonWidth = 60;
constexpr int kButtonHeight = 22;
}  // namespace

// ---- docked page ----

BEGIN_MESSAGE_MAP(CPanelStandIn, CDragBaseDlg)
ON_WM_PAINT()
END_MESSAGE_MAP()

CPanelStandIn::CPanelStandIn(int pageKind, const std::string& name)
    : CDragBaseDlg(kEmptyChildDialogTemplate, nullptr, false), m_name(name) {
  SetPageKind(pageKind);
}

BOOL CPanelStandIn::CreatePage(CWnd* parent) {
  if (!Create(kEmptyChildDialogTemplate, parent)) return FALSE;
  ShowWindow(SW_HIDE);
  return TRUE;
}

std::string CPanelStandIn::GetNotice() const { return m_name + "将在后续版本中提供"; }

void CPanelStandIn::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  HBRUSH back = ::CreateSolidBrush(SchemeColor("clrbk"));
  ::FillRect(dc, &rc, back);
  ::DeleteObject(back);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, SchemeColor("clrText"));
  HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  const std::string notice = GetNotice();
  ::DrawTextA(dc, notice.c_str(), -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  ::SelectObject(dc, old);
  ::EndPaint(m_hWnd, &ps);
}

// ---- unread bulletins ----

BEGIN_MESSAGE_MAP(CUnReadBulletinsDlg, CBaseDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

CUnReadBulletinsDlg::CUnReadBulletinsDlg(CWnd* parent) : CBaseDialog(IDD_UNREAD_BULLETINS, parent, false) {}

BOOL CUnReadBulletinsDlg::CreateList(CWnd* parent) { return Create(IDD_UNREAD_BULLETINS, parent); }

BOOL CUnReadBulletinsDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  const ArrayListMsg bulletins = CAppContext::Instance().GetNoReadBulletinList();
  for (unsigned row = 0; row < bulletins.size(); ++row) {
    const ArrayListMsg& cells = bulletins.GetValue(row);
    const std::string line = cells.GetStringEx(0) + "  " + cells.GetStringEx(1);
    SendDlgItemMessage(IDC_BULLETIN_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  }
  return TRUE;
}

void CUnReadBulletinsDlg::LoadTexts() {
  SetWindowText("未读公告");
  SetDlgItemText(IDC_BULLETIN_OPEN, "公告详情");
}

int CUnReadBulletinsDlg::GetRowCount() {
  return static_cast<int>(SendDlgItemMessage(IDC_BULLETIN_LIST, LB_GETCOUNT, 0, 0));
}

void CUnReadBulletinsDlg::OnSize(UINT type, int cx, int cy) {
  CBaseDialog::OnSize(type, cx, cy);
  CWnd* list = GetDlgItem(IDC_BULLETIN_LIST);
  CWnd* button = GetDlgItem(IDC_BULLETIN_OPEN);
  if (!list || !button) return;
  list->MoveWindow(kMargin, kMargin, cx - 2 * kMargin, cy - 3 * kMargin - kButtonHeight);
  button->MoveWindow(cx - kMargin - kButtonWidth, cy - kMargin - kButtonHeight, kButtonWidth, kButtonHeight);
}

// The bulletin text comes with the bulletin query, which a later part of
// the client builds; until then the window only lists what is unread.
void CUnReadBulletinsDlg::OnOK() {}

void CUnReadBulletinsDlg::OnCancel() { ShowWindow(SW_HIDE); }

// ---- notice pop-up ----

BEGIN_MESSAGE_MAP(CPoupMessageExDlg, CBaseDialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

CPoupMessageExDlg::CPoupMessageExDlg(CWnd* parent) : CBaseDialog(IDD_POPUP_MESSAGE, parent, false) {}

BOOL CPoupMessageExDlg::CreatePopup(CWnd* parent) { return Create(IDD_POPUP_MESSAGE, parent); }

BOOL CPoupMessageExDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  return TRUE;
}

void CPoupMessageExDlg::SetMessage(int kind, const std::string& title, const std::string& text) {
  m_kind = kind;
  m_title = title;
  m_text = text;
  if (!m_hWnd) return;
  SetWindowText(title.c_str());
  SetDlgItemText(IDC_POPUP_TEXT, text.c_str());
}

void CPoupMessageExDlg::ShowSliding(UINT inMs, UINT shownMs, UINT outMs) {
  if (!m_hWnd) return;
  RECT work;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  CRect rc;
  GetWindowRect(&rc);
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, work.right - rc.Width(), work.bottom - rc.Height(), 0, 0,
                 SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  SetTimer(kHideTimer, inMs + shownMs + outMs, nullptr);
}

void CPoupMessageExDlg::OnTimer(UINT_PTR id) {
  if (id != kHideTimer) return;
  KillTimer(kHideTimer);
  ShowWindow(SW_HIDE);
}

void CPoupMessageExDlg::OnCancel() { ShowWindow(SW_HIDE); }

#include "client/shell/MainPanel.h"

#include "client/foundation/ColorFontMgr.h"
#include "client/foundation/ConfigMgr.h"
#include "client/shell/ShellResource.h"

namespace {
constexpr UINT kMsgQueryPanel = 3140;
constexpr UINT kMsgDockWindow = 11024;
constexpr char kLayoutSection[] = "layout";
constexpr char kLayoutKey[] = "cur_layout";
constexpr char kDefaultLayout[] = "default";
constexpr COLORREF kPanelBack = RGB(22, 26, 34);
constexpr COLORREF kTabBack = RGB(44, 52, 68);
constexpr COLORREF kTabActive = RGB(70, 92, 130);
constexpr COLORREF kTabText = RGB(230, 234, 240);
constexpr COLORREF kSplitter = RGB(60, 66, 80);
constexpr int kTabHeight = 22;
constexpr int kTabWidth = 96;
constexpr int kSplitterHeight = 4;

constexpr int kStripLeft = 5;
constexpr int kStripGap = 8;
constexpr UINT kFirstStripCommand = 3118;
constexpr UINT kLastStripCommand = 3135;

void FillColor(HDC dc, const RECT& rc, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &rc, brush);
  DeleteObject(brush);
}

void DrawTabs(HDC dc, const std::vector<std::string>& tabs, int top, int width) {
  FillColor(dc, RECT{0, top, width, top + kTabHeight}, kTabBack);
  int x = 0;
  for (size_t i = 0; i < tabs.size(); ++i) {
    RECT tab = {x, top, x + kTabWidth, top + kTabHeight};
    if (i == 0) FillColor(dc, tab, kTabActive);
    DrawTextA(dc, tabs[i].c_str(), -1, &tab, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    x += kTabWidth;
  }
}
}  // namespace

BEGIN_MESSAGE_MAP(CMainPanel, CDialog)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_MESSAGE(kMsgQueryPanel, OnQueryPanel)
ON_MESSAGE(kMsgDockWindow, OnDockWindow)
END_MESSAGE_MAP()

CMainPanel::CMainPanel(CWnd* mainWindow) : CDialog(IDD_MAIN_PANEL, mainWindow), m_mainWindow(mainWindow) {}

BOOL CMainPanel::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_layoutFile.empty()) m_layoutFile = CConfigMgr::Instance().GetLayoutIniPath();
  m_layout = CConfigMgr::Instance().ReadIniString(kLayoutSection, kLayoutKey, m_layoutFile, kDefaultLayout);
  return TRUE;
}

void CMainPanel::SetTabs(const std::vector<std::string>& upper, const std::vector<std::string>& lower) {
  m_upper = upper;
  m_lower = lower;
  if (m_hWnd) Invalidate();
}

bool CMainPanel::SaveCurrentLayout() {
  HWND main = m_mainWindow ? m_mainWindow->GetSafeHwnd() : nullptr;
  if (!main || !::IsWindow(main) || !::IsZoomed(main) || ::IsIconic(main)) return false;
  return CConfigMgr::Instance().WriteIniString(kLayoutSection, kLayoutKey, m_layoutFile, m_layout);
}

void CMainPanel::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  Invalidate();
}

void CMainPanel::OnDestroy() {
  SaveCurrentLayout();
  CDialog::OnDestroy();
}

void CMainPanel::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  FillColor(dc, rc, kPanelBack);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kTabText);
  const int split = rc.bottom / 2;
  DrawTabs(dc, m_upper, 0, rc.right);
  FillColor(dc, RECT{0, split - kSplitterHeight, rc.right, split}, kSplitter);
  DrawTabs(dc, m_lower, split, rc.right);
  SelectObject(dc, old);
  ::EndPaint(m_hWnd, &ps);
}

// ---- button strip ----

BEGIN_MESSAGE_MAP(CScrollPanelDlg, CBaseDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

CScrollPanelDlg::CScrollPanelDlg(CWnd* parent) : CBaseDialog(kEmptyChildDialogTemplate, parent, true) {}

void CScrollPanelDlg::LayoutChildren() {
  if (m_children.empty() || !m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  int x = kStripLeft;
  const int y = client.top + 1;
  for (CWnd* child : m_children) {
    if (!child || !::IsWindow(child->GetSafeHwnd())) continue;
    CRect rc;
    child->GetWindowRect(&rc);
    child->MoveWindow(x, y, rc.Width(), client.Height() - y, TRUE);
    x += rc.Width() + kStripGap;
  }
}

void CScrollPanelDlg::OnSize(UINT type, int cx, int cy) {
  CBaseDialog::OnSize(type, cx, cy);
  LayoutChildren();
}

BOOL CScrollPanelDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (id >= kFirstStripCommand && id <= kLastStripCommand) {
    if (m_owner && m_owner->GetSafeHwnd()) m_owner->SendMessage(id, 0, 0);
    return TRUE;
  }
  return CBaseDialog::OnCommand(wParam, lParam);
}

BOOL CScrollPanelDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && m_owner && m_owner->GetSafeHwnd()) {
    m_owner->SetFocus();
    return TRUE;
  }
  return CBaseDialog::PreTranslateMessage(msg);
}

void CScrollPanelDlg::ApplyFonts() {
  CFontObj* system = CFontMgr::Instance().GetFont("System");
  HFONT font = system ? system->GetSafeHandle() : nullptr;
  if (!font) return;
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    ::SendMessage(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

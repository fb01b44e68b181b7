#include "client/controls/BaseDialog.h"

#include <cstring>

#include "client/controls/BaseComboBox.h"
#include "client/controls/BaseEdit.h"
#include "client/controls/Buttons.h"
#include "client/controls/DrawHelpers.h"
#include "client/controls/LayoutMgr.h"
#include "client/controls/SchemeLink.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/GDIMgr.h"

namespace {
constexpr int kAutoHorizontalSpacing = 15;
constexpr int kAutoVerticalSpacing = 5;
constexpr int kMateLabelWidth = 100;
constexpr int kMateControlWidth = 150;
constexpr int kMateRowHeight = 30;
constexpr int kMateGap = 3;
constexpr int kMateSideMargin = 15;
constexpr int kMateBottomMargin = 10;
constexpr int kClassNameLength = 260;
constexpr DWORD kDialogButtonTypeMask = 0xF;
constexpr WPARAM kBigIcon = 1;
constexpr WPARAM kSmallIcon = 0;
}  // namespace

BEGIN_MESSAGE_MAP(CBaseDialog, CDialog)
ON_WM_CTLCOLOR()
ON_MESSAGE(WM_HELP, OnHelpInfo)
ON_MESSAGE(kMsgColorSchemeChanged, OnColorSchemeChanged)
ON_MESSAGE(kMsgFontsChanged, OnFontsChanged)
ON_MESSAGE(kMsgReskin, OnReskin)
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_PAINT()
END_MESSAGE_MAP()

CBaseDialog::CBaseDialog(UINT templateId, CWnd* parent, bool hosted)
    : CDialog(templateId, parent), m_okAllowed(1), m_cancelAllowed(1), m_hosted(hosted) {}

CBaseDialog::CBaseDialog(CWnd* parent)
    : CDialog(kEmptyChildDialogTemplate, parent), m_okAllowed(0), m_cancelAllowed(0), m_hosted(false) {}

CBaseDialog::~CBaseDialog() {
  DeleteSkinnedControls();
  m_groupBoxes.ReleaseGroupBoxes();
  m_backBrush.DeleteObject();
  delete m_autoLayout;
  delete m_mateLayout;
}

void CBaseDialog::SetBkColor(COLORREF color) {
  m_backBrush.DeleteObject();
  m_backColor = color;
  m_backBrush.CreateSolidBrush(color);
}

void CBaseDialog::SetTextColor(COLORREF color) { m_textColor = color; }

BOOL CBaseDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  HICON icon = CGDIMgr::Instance().GetMainIcon();
  SendMessage(WM_SETICON, kBigIcon, reinterpret_cast<LPARAM>(icon));
  SendMessage(WM_SETICON, kSmallIcon, reinterpret_cast<LPARAM>(icon));
  CCustomBorder::Attach(m_hWnd);
  m_groupBoxes.SkinGroupBoxes(m_hWnd);
  SetBkColor(SchemeColor("clrbk"));
  SetTextColor(SchemeColor("clrText"));
  LoadTexts();
  ApplyColors();
  ApplyFonts();
  ApplySkin();
  JoinGroup(kGroupColorScheme, m_hWnd);
  JoinGroup(kGroupFonts, m_hWnd);
  return TRUE;
}

void CBaseDialog::ApplySkin() {
  ReleaseSkin();
  SetBkColor(SchemeColor("clrbk"));
  SetTextColor(SchemeColor("clrText"));
  SetOuterColor(SchemeColor("clrbk"));
  SetFrameColor(SchemeColor("clrFrameBorder"));
  SetFocusColor(SchemeColor("clrbk"));
  SetDisableColor(SchemeColor("clrEditDisable"));
  ApplyColors();
}

void CBaseDialog::SkinChildControls() { ::EnumChildWindows(m_hWnd, &CBaseDialog::SkinChildControl, LPARAM(this)); }

BOOL CALLBACK CBaseDialog::SkinChildControl(HWND child, LPARAM dialog) {
  auto* self = reinterpret_cast<CBaseDialog*>(dialog);
  if (CWnd::FromHandlePermanent(child)) return TRUE;
  char className[kClassNameLength + 1] = "";
  ::GetClassName(child, className, kClassNameLength);
  if (::GetParent(child) != self->m_hWnd) return TRUE;
  CWnd* control = nullptr;
  if (strcasecmp(className, "Edit") == 0) {
    control = new CBaseEdit;
  } else if (strcasecmp(className, "ComboBox") == 0) {
    control = new CBaseComboBox;
  } else if (strcasecmp(className, "Button") == 0) {
    const DWORD type = DWORD(::GetWindowLong(child, GWL_STYLE)) & kDialogButtonTypeMask;
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) control = new CMyButton;
  } else if (strcasecmp(className, "SysDateTimePick32") == 0) {
    control = new CBaseDateTimeCtrl;
  }
  if (!control) return TRUE;
  if (control->SubclassWindow(child)) self->m_skinned.push_back(control);
  else delete control;
  return TRUE;
}

void CBaseDialog::InitAutoLayout() {
  if (!m_autoLayout) {
    m_autoLayout = new CControlAutoLayoutMgr(m_hWnd);
    m_autoLayout->SetSpacing(kAutoHorizontalSpacing, kAutoVerticalSpacing);
  }
  if (!m_mateLayout) {
    m_mateLayout = new CMateLayoutMgr(m_hWnd, kMateLabelWidth, kMateControlWidth, kMateRowHeight, kMateGap);
    m_mateLayout->SetSpacing(kAutoHorizontalSpacing, kAutoVerticalSpacing);
  }
  InitLayoutRules();
  PostClientSize();
}

void CBaseDialog::AddAutoLayoutPair(int firstId, int secondId) {
  if (m_autoLayout) m_autoLayout->AddGroup(2, ::GetDlgItem(m_hWnd, firstId), ::GetDlgItem(m_hWnd, secondId));
}

void CBaseDialog::AddMateCtrl(int labelId, int controlId) {
  if (m_mateLayout) m_mateLayout->AddMate(::GetDlgItem(m_hWnd, labelId), ::GetDlgItem(m_hWnd, controlId));
}

void CBaseDialog::SetMateTopCtrl(int controlId) {
  if (!m_mateLayout) return;
  HWND control = ::GetDlgItem(m_hWnd, controlId);
  const RECT r = control ? RectInParent(control) : RECT{0, 0, 0, 0};
  m_mateLayout->SetMargins(kMateSideMargin, kMateSideMargin, r.top, kMateBottomMargin);
}

void CBaseDialog::PostClientSize() {
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  PostMessage(WM_SIZE, 0, MAKELPARAM(client.right - client.left, client.bottom - client.top));
}

void CBaseDialog::DeleteSkinnedControls() {
  // Each window goes while its object is whole, so that it leaves its
  // notification groups; the object goes after.
  for (CWnd* control : m_skinned) {
    if (::IsWindow(control->GetSafeHwnd())) control->DestroyWindow();
    delete control;
  }
  m_skinned.clear();
}

HBRUSH CBaseDialog::OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) {
  CDialog::OnCtlColor(dc, wnd, kind);
  dc->SetBkMode(TRANSPARENT);
  dc->SetBkColor(m_backColor);
  dc->SetTextColor(m_textColor);
  return static_cast<HBRUSH>(m_backBrush.GetSafeHandle());
}

LRESULT CBaseDialog::OnColorSchemeChanged(WPARAM, LPARAM) {
  ApplySkin();
  Invalidate(TRUE);
  return 1;
}

LRESULT CBaseDialog::OnFontsChanged(WPARAM, LPARAM) {
  ApplyFonts();
  Invalidate(TRUE);
  return 1;
}

LRESULT CBaseDialog::OnReskin(WPARAM, LPARAM) {
  ApplySkin();
  ApplyFonts();
  Invalidate(TRUE);
  return 1;
}

void CBaseDialog::OnOK() {
  if (m_hosted) {
    CAppContext& context = CAppContext::Instance();
    if (m_closeMessage != 0) {
      context.SendMainWndMsg(UINT(m_closeMessage), reinterpret_cast<WPARAM>(this), 0);
      return;
    }
    if (context.SendMainWndMsg(kMsgCloseHostedDialog, reinterpret_cast<WPARAM>(this), 0) == 0) CDialog::OnOK();
    return;
  }
  if (m_okAllowed) CDialog::OnOK();
}

void CBaseDialog::OnCancel() {
  if (m_hosted) {
    if (CAppContext::Instance().SendMainWndMsg(kMsgCloseHostedDialog, reinterpret_cast<WPARAM>(this), 0) == 0)
      CDialog::OnCancel();
    return;
  }
  if (m_cancelAllowed) CDialog::OnCancel();
}

void CBaseDialog::OnDestroy() {
  ReleaseSkin();
  LeaveGroup(kGroupColorScheme, m_hWnd);
  LeaveGroup(kGroupFonts, m_hWnd);
  DeleteSkinnedControls();
  CDialog::OnDestroy();
  delete m_autoLayout;
  m_autoLayout = nullptr;
  delete m_mateLayout;
  m_mateLayout = nullptr;
}

void CBaseDialog::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  if (m_autoLayout) m_autoLayout->Relayout(cx, cy, nullptr);
  if (m_mateLayout && m_mateLayout->GroupCount() > 0) {
    SIZE needed{0, 0};
    m_mateLayout->Relayout(cx, cy, &needed);
    m_mateBottom = int(needed.cy) - m_mateLayout->GetMargins().bottom;
  }
}

void CBaseDialog::OnPaint() {
  PAINTSTRUCT ps;
  HDC paint = ::BeginPaint(m_hWnd, &ps);
  CMDC memory(m_hWnd, 0, 0);
  HDC dc = memory.GetSafeHdc();
  const int saved = ::SaveDC(dc);
  memory.FillSolid(SchemeColor("clrbk"));
  memory.PaintTo(paint, m_hWnd);
  ::RestoreDC(dc, saved);
  ::EndPaint(m_hWnd, &ps);
}

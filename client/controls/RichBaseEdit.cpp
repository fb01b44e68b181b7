/*
 * Ties a rich edit to the skinned frame and the colour scheme group once its window is subclassed,
 * reloading the border colours on a scheme message.
 */
#include "client/controls/RichBaseEdit.h"

#include "client/controls/SchemeLink.h"

BEGIN_MESSAGE_MAP(CRichBaseEdit, CRichEditCtrl)
ON_MESSAGE(kMsgColorSchemeChanged, OnColorSchemeChanged)
ON_WM_DESTROY()
END_MESSAGE_MAP()

void CRichBaseEdit::PreSubclassWindow() {
  CRichEditCtrl::PreSubclassWindow();
  Attach(m_hWnd);
}

void CRichBaseEdit::Attach(HWND hwnd) {
  CCustomBorder::Attach(hwnd);
  JoinGroup(kGroupColorScheme, hwnd);
  LoadBorderColors();
}

void CRichBaseEdit::LoadBorderColors() { LoadEditBorderColors(*this); }

LRESULT CRichBaseEdit::OnColorSchemeChanged(WPARAM, LPARAM) {
  LoadBorderColors();
  return 1;
}

void CRichBaseEdit::OnDestroy() {
  CRichEditCtrl::OnDestroy();
  // The handle is still usable here, because MFC clears m_hWnd later, in OnNcDestroy.
  LeaveGroup(kGroupColorScheme, m_hWnd);
}

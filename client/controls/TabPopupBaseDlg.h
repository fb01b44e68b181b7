#pragma once
// The base of every page that can be torn out of the main window's tab
// panels and float as a popup window. On its own non-client area it behaves
// like a normal caption bar (move, minimise, maximise, size from an edge);
// its close box docks the page back into the layout instead of closing it,
// unless the page asks for plain closing.
#include <afxwin.h>

#include "client/controls/BaseDialog.h"

// Sent to window group 72 when a floating page went back into the layout
// (wParam the page or the manager, lParam 0 docked back, 1 floated).
constexpr UINT kMsgPageDockChanged = 3167;
constexpr int kGroupDockNotices = 72;

class CTabPopupBaseDlg : public CBaseDialog {
  DECLARE_DYNAMIC(CTabPopupBaseDlg)
 public:
  explicit CTabPopupBaseDlg(CWnd* parent);
  CTabPopupBaseDlg(UINT templateId, CWnd* parent, bool hosted);

  // When set, the close box closes the window as usual.
  void SetCloseByDefault(bool closeByDefault) { m_closeByDefault = closeByDefault; }
  bool IsCloseByDefault() const { return m_closeByDefault; }

 protected:
  afx_msg void OnNcLButtonDown(UINT hitCode, CPoint point);
  DECLARE_MESSAGE_MAP()

 protected:
  bool m_closeByDefault = false;
  // Kept for derived pages; this class does not use it.
  CRect m_popupRect;
};

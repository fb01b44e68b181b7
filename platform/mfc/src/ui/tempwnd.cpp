// The temporary objects FromHandle makes for windows that have no object of
// their own. Each is of the control class its window class names (a
// "ComboBox" window gets a CComboBox), so callers that treat the object as
// the control it wraps, as the framework's accessors and applications do,
// call into an object of that class.
#include <strings.h>

#include <afxcmn.h>
#include <commctrl.h>

namespace {
struct ControlClass {
  LPCSTR windowClass;
  CWnd* (*make)(HWND h);
};

template <class Window>
CWnd* temporaryOf(HWND h) {
  return _AfxTemporaryWnd(h, typeid(Window), []() -> CWnd* { return new Window; });
}

const ControlClass kControlClasses[] = {
    {"Button", temporaryOf<CButton>},
    {"Edit", temporaryOf<CEdit>},
    {"Static", temporaryOf<CStatic>},
    {"ListBox", temporaryOf<CListBox>},
    {"ComboBox", temporaryOf<CComboBox>},
    {"ScrollBar", temporaryOf<CScrollBar>},
    {WC_HEADER, temporaryOf<CHeaderCtrl>},
    {WC_LISTVIEW, temporaryOf<CListCtrl>},
    {WC_TREEVIEW, temporaryOf<CTreeCtrl>},
    {WC_TABCONTROL, temporaryOf<CTabCtrl>},
    {TOOLTIPS_CLASS, temporaryOf<CToolTipCtrl>},
    {TOOLBARCLASSNAME, temporaryOf<CToolBarCtrl>},
    {STATUSCLASSNAME, temporaryOf<CStatusBarCtrl>},
    {REBARCLASSNAME, temporaryOf<CReBarCtrl>},
    {PROGRESS_CLASS, temporaryOf<CProgressCtrl>},
    {UPDOWN_CLASS, temporaryOf<CSpinButtonCtrl>},
    {TRACKBAR_CLASS, temporaryOf<CSliderCtrl>},
    {DATETIMEPICK_CLASS, temporaryOf<CDateTimeCtrl>},
    {MONTHCAL_CLASS, temporaryOf<CMonthCalCtrl>},
    {RICHEDIT_CLASS, temporaryOf<CRichEditCtrl>},
};
// Longer than any class name above.
constexpr int kClassNameRoom = 64;
}  // namespace

CWnd* _AfxControlTemporary(HWND h) {
  char name[kClassNameRoom] = {};
  if (::GetClassName(h, name, kClassNameRoom) > 0) {
    // window class names compare without regard to case
    for (const ControlClass& c : kControlClasses) {
      if (strcasecmp(name, c.windowClass) == 0) return c.make(h);
    }
  }
  return temporaryOf<CWnd>(h);
}

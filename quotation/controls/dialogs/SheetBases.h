#pragma once
// Thin bases of the program's menus and settings windows: a menu whose
// append and insert take -1 as "no id", a property page that skins its push
// buttons, and a property sheet that skins its buttons, shows the caption's
// help button and answers a click on it with the "HelpID.cfg" text of the
// sheet and its active page.
#include <afxcmn.h>
#include <afxdlgs.h>
#include <afxwin.h>

#include "quotation/controls/dialogs/CtrlManager.h"

class CQelMenu : public CMenu {
 public:
  CQelMenu() = default;
  ~CQelMenu() override { DestroyMenu(); }
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT exclude = nullptr);
  CMenu* GetSubMenu(int position) const { return CMenu::GetSubMenu(position); }
  // Replaces the text of the item with command id `position`.
  BOOL ModifyMenu(LPCSTR text, UINT position);
  BOOL InsertMenu(UINT position, UINT flags, UINT_PTR id, LPCSTR text) {
    return CMenu::InsertMenu(position, flags, id == UINT_PTR(-1) ? 0 : id, text);
  }
  BOOL AppendMenu(UINT flags, UINT_PTR id, LPCSTR text) {
    return CMenu::AppendMenu(flags, id == UINT_PTR(-1) ? 0 : id, text);
  }
  BOOL SetItemTexts(UINT, LPCSTR, LPCSTR, LPCSTR) { return TRUE; }
  // The window and menu of the popup being tracked on this thread.
  static CWnd* TrackingWindow();
  static CMenu* TrackingMenu();
};

class CQelPropertyPage : public CPropertyPage {
  DECLARE_DYNAMIC(CQelPropertyPage)
 public:
  CQelPropertyPage() = default;
  CQelPropertyPage(UINT templateId, UINT captionId) : CPropertyPage(templateId, captionId) {}
  ~CQelPropertyPage() override;
  BOOL OnInitDialog() override;
  CQelCtrlManager& ControlManager() { return m_ctrlManager; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  CQelCtrlManager m_ctrlManager;
};

class CQVPropertySheetBase : public CPropertySheet {
  DECLARE_DYNAMIC(CQVPropertySheetBase)
 public:
  CQVPropertySheetBase(LPCSTR caption, CWnd* parent = nullptr, UINT firstPage = 0)
      : CPropertySheet(caption, parent, firstPage) {}
  ~CQVPropertySheetBase() override;
  BOOL OnInitDialog() override;
  // "[sheet-page]", or "[sheet]" without an active page; empty without a
  // caption.
  CString HelpKey();
  BOOL InHelpStrip(CPoint point) const;
  CQelCtrlManager& ControlManager() { return m_ctrlManager; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  CQelCtrlManager m_ctrlManager;
};

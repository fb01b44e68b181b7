#pragma once
// Property sheets: a dialog with a tab control ("SysTabControl32", id
// 12320) over pages made from dialog templates, and the OK, Cancel, Apply
// (12321) and Help (9) buttons; or, as a wizard, Back (12323), Next
// (12324), Finish (12325) and Cancel. Pages hear PSN_SETACTIVE,
// PSN_KILLACTIVE, PSN_APPLY, PSN_RESET, PSN_QUERYCANCEL, PSN_WIZBACK,
// PSN_WIZNEXT and PSN_WIZFINISH as WM_NOTIFY from the sheet, which
// CPropertyPage turns into its virtual functions. A page's window is made
// the first time it becomes active; data exchange runs when a page comes
// and goes.
#include <vector>

#include "mfc/ui/wnd.h"

#ifndef PSN_FIRST
#define PSN_FIRST (0U - 200U)
#endif
#define PSN_SETACTIVE (PSN_FIRST - 0)
#define PSN_KILLACTIVE (PSN_FIRST - 1)
#define PSN_APPLY (PSN_FIRST - 2)
#define PSN_RESET (PSN_FIRST - 3)
#define PSN_HELP (PSN_FIRST - 5)
#define PSN_WIZBACK (PSN_FIRST - 6)
#define PSN_WIZNEXT (PSN_FIRST - 7)
#define PSN_WIZFINISH (PSN_FIRST - 8)
#define PSN_QUERYCANCEL (PSN_FIRST - 9)
#define PSNRET_NOERROR 0
#define PSNRET_INVALID 1
#define PSNRET_INVALID_NOCHANGEPAGE 2

#define PSM_SETCURSEL (WM_USER + 101)
#define PSM_REMOVEPAGE (WM_USER + 102)
#define PSM_ADDPAGE (WM_USER + 103)
#define PSM_CHANGED (WM_USER + 104)
#define PSM_CANCELTOCLOSE (WM_USER + 107)
#define PSM_QUERYSIBLINGS (WM_USER + 108)
#define PSM_UNCHANGED (WM_USER + 109)
#define PSM_APPLY (WM_USER + 110)
#define PSM_SETTITLEA (WM_USER + 111)
#define PSM_SETWIZBUTTONS (WM_USER + 112)
#define PSM_PRESSBUTTON (WM_USER + 113)
#define PSM_GETTABCONTROL (WM_USER + 116)
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)
#define PSM_SETFINISHTEXTA (WM_USER + 121)

#define PSWIZB_BACK 0x00000001
#define PSWIZB_NEXT 0x00000002
#define PSWIZB_FINISH 0x00000004
#define PSWIZB_DISABLEDFINISH 0x00000008
#define PSBTN_BACK 0
#define PSBTN_NEXT 1
#define PSBTN_FINISH 2
#define PSBTN_OK 3
#define PSBTN_APPLYNOW 4
#define PSBTN_CANCEL 5
#define PSBTN_HELP 6

#define PSP_DEFAULT 0x00000000
#define PSP_DLGINDIRECT 0x00000001
#define PSP_USETITLE 0x00000008
#define PSP_HASHELP 0x00000020
#define PSH_DEFAULT 0x00000000
#define PSH_PROPTITLE 0x00000001
#define PSH_PROPSHEETPAGE 0x00000008
#define PSH_WIZARD 0x00000020
#define PSH_USEPSTARTPAGE 0x00000040
#define PSH_NOAPPLYNOW 0x00000080
#define PSH_HASHELP 0x00000200
#define PSH_MODELESS 0x00000400
#define PSH_WIZARD97 0x01000000

#define AFX_IDC_TAB_CONTROL 0x3020
#define ID_APPLY_NOW 0x3021
#define ID_WIZBACK 0x3023
#define ID_WIZNEXT 0x3024
#define ID_WIZFINISH 0x3025

struct PROPSHEETPAGEA {
  DWORD dwSize;
  DWORD dwFlags;
  HINSTANCE hInstance;
  LPCSTR pszTemplate;  // or, with PSP_DLGINDIRECT, the template itself (pResource)
  LPCDLGTEMPLATE pResource;
  HICON hIcon;
  LPCSTR pszTitle;
  DLGPROC pfnDlgProc;
  LPARAM lParam;
};
typedef PROPSHEETPAGEA PROPSHEETPAGE;
typedef PROPSHEETPAGEA* LPPROPSHEETPAGE;

struct PROPSHEETHEADERA {
  DWORD dwSize;
  DWORD dwFlags;
  HWND hwndParent;
  HINSTANCE hInstance;
  HICON hIcon;
  LPCSTR pszCaption;
  UINT nPages;
  UINT nStartPage;
};
typedef PROPSHEETHEADERA PROPSHEETHEADER;
typedef PROPSHEETHEADERA* LPPROPSHEETHEADER;

class CPropertySheet;
class CTabCtrl;

class CPropertyPage : public CDialog {
  DECLARE_DYNAMIC(CPropertyPage)
 public:
  CPropertyPage();
  explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0, DWORD dwSize = sizeof(PROPSHEETPAGE));
  explicit CPropertyPage(LPCSTR lpszTemplateName, UINT nIDCaption = 0, DWORD dwSize = sizeof(PROPSHEETPAGE));
  ~CPropertyPage() override;
  void Construct(UINT nIDTemplate, UINT nIDCaption = 0);

  PROPSHEETPAGE m_psp;
  CString m_strCaption;

  // Enables the sheet's Apply button (or, with FALSE, takes this page's
  // change back).
  void SetModified(BOOL bChanged = TRUE);
  void CancelToClose();
  LRESULT QuerySiblings(WPARAM wParam, LPARAM lParam);
  CPropertySheet* GetSheet() const { return m_pSheet; }

  // The page's part in the sheet's traffic; the defaults do what the
  // framework documents (exchange data on coming and going, OnApply calls
  // OnOK, OnReset calls OnCancel, wizards move one page).
  virtual BOOL OnSetActive();
  virtual BOOL OnKillActive();
  virtual BOOL OnApply();
  virtual void OnReset();
  void OnOK() override;
  void OnCancel() override;
  virtual BOOL OnQueryCancel();
  // 0: the next (previous) page; -1: stay; else the template id to go to.
  virtual LRESULT OnWizardBack();
  virtual LRESULT OnWizardNext();
  virtual BOOL OnWizardFinish();
  virtual LRESULT OnQuerySiblings(WPARAM, LPARAM) { return 0; }

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL m_bFirstSetActive = TRUE;

 private:
  friend class CPropertySheet;
  CPropertySheet* m_pSheet = nullptr;
  BOOL m_bChanged = FALSE;
  std::vector<DWORD> m_tmpl;  // the template as a child window
  LPCDLGTEMPLATE childTemplate();
};

class CPropertySheet : public CDialog {
  DECLARE_DYNAMIC(CPropertySheet)
 public:
  CPropertySheet();
  explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  explicit CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  ~CPropertySheet() override;
  void Construct(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  void Construct(LPCSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);

  // IDOK or IDCANCEL; a wizard answers ID_WIZFINISH or IDCANCEL.
  INT_PTR DoModal() override;
  // A modeless sheet: without its OK, Cancel, Apply and Help buttons
  // unless it is a wizard; the owner destroys it.
  virtual BOOL Create(CWnd* pParentWnd = nullptr, DWORD dwStyle = (DWORD)-1, DWORD dwExStyle = 0);

  void AddPage(CPropertyPage* pPage);
  void RemovePage(CPropertyPage* pPage);
  void RemovePage(int nPage);
  int GetPageCount() const { return (int)m_pages.size(); }
  CPropertyPage* GetPage(int nPage) const;
  int GetPageIndex(CPropertyPage* pPage);
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const;
  BOOL SetActivePage(int nPage);
  BOOL SetActivePage(CPropertyPage* pPage);
  void SetTitle(LPCSTR lpszText, UINT nStyle = 0);
  CTabCtrl* GetTabControl() const;
  CWnd* GetTabWnd() const { return CWnd::FromHandle(m_hTab); }

  void SetWizardMode() { m_psh.dwFlags |= PSH_WIZARD; }
  BOOL IsWizard() const { return (m_psh.dwFlags & (PSH_WIZARD | PSH_WIZARD97)) != 0; }
  void SetWizardButtons(DWORD dwFlags);
  void SetFinishText(LPCSTR lpszText);
  BOOL PressButton(int nButton);
  void EnableStackedTabs(BOOL bStacked) { m_bStacked = bStacked; }
  void EndDialog(int nEndID);

  PROPSHEETHEADER m_psh;
  CString m_strCaption;
  BOOL m_bStacked = TRUE;
  BOOL m_bModeless = FALSE;

  BOOL OnInitDialog() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void PostNcDestroy() override;

 private:
  friend class CPropertyPage;
  std::vector<CPropertyPage*> m_pages;
  int m_nActive = -1;
  HWND m_hTab = nullptr;
  CRect m_rcPage;       // where pages sit, in the sheet's client coordinates
  CSize m_pageSizeDlu;  // the largest page template
  std::vector<DWORD> m_tmpl;
  CString m_strFinish;
  LPCDLGTEMPLATE sheetTemplate();
  void layout();
  bool activate(int nPage, bool notifyOld);
  LRESULT notify(CPropertyPage* page, UINT code);
  bool applyAll();
  void pressed(UINT id);
  void updateApply();
  CPropertyPage* pageById(UINT nIDTemplate);
};

#pragma once
// A wizard made of ordinary dialogs. `CQelNewWizDialog` keeps an ordered
// list of pages (`CQelNewWizPage`, owned and deleted with the wizard),
// creates a page's window from its template the first time it is shown,
// places it over the placeholder control and drives Back (12323), Next
// (12324), Finish (12325) and Cancel through virtual operations each page
// may override. A page that refuses to be left (`OnKillActive` FALSE)
// stops Back, Next, Finish, a jump or the destruction of its window, without
// a message; a page window that cannot be created stops the activation and
// leaves the active page as it was.
//
// Without a placeholder control a page takes the wizard's whole client
// area; a wizard without pages shows none and its buttons stay as they are.
// Escape and Enter inside a page do not close the page.
#include <afxwin.h>

#include <vector>

#include "quotation/controls/dialogs/BaseDialog.h"

class CQelNewWizDialog;

// Button ids of the wizard.
constexpr UINT kWizardBackId = 12323;
constexpr UINT kWizardNextId = 12324;
constexpr UINT kWizardFinishId = 12325;

// Directions of a page change.
constexpr int kWizardDirectionNext = 1;
constexpr int kWizardDirectionBack = 0;
constexpr int kWizardDirectionOther = -1;

class CQelNewWizPage : public CQelBaseDialog {
  DECLARE_DYNAMIC(CQelNewWizPage)
 public:
  CQelNewWizPage(UINT templateId, CWnd* parent);
  ~CQelNewWizPage() override;

  // Called once right after the window is made; FALSE aborts the showing.
  virtual BOOL OnCreatePage() { return TRUE; }
  virtual void OnDestroyPage() {}
  // May the page be left in this direction.
  virtual BOOL OnKillActive(int direction) { return TRUE; }
  virtual void OnPageChanged(CQelNewWizPage* previous, int direction) {}
  virtual void OnSetActive() {}
  virtual BOOL OnQueryCancel() { return TRUE; }
  // Target of Back: 0 the previous page, -1 stay, else a page id.
  virtual int OnWizardBack() { return 0; }
  // Target of Next: 0 the next page, -1 stay, else a page id.
  virtual int OnWizardNext() { return 0; }
  virtual BOOL OnWizardFinish() { return TRUE; }

  void OnCancel() override {}
  void OnOK() override {}

  CFont m_fontTitle;
  CQelNewWizDialog* m_pWizard = nullptr;
  BOOL m_bCreated = FALSE;
  BOOL m_bActive = FALSE;
  UINT m_nID;

 protected:
  BOOL OnInitDialog() override;
};

class CQelNewWizDialog : public CQelBaseDialog {
  DECLARE_DYNAMIC(CQelNewWizDialog)
 public:
  CQelNewWizDialog(UINT templateId, CWnd* parent);
  ~CQelNewWizDialog() override;
  INT_PTR DoModal() override;

  virtual void OnFinish();
  virtual void OnBack();
  virtual void OnNext();

  void AddPage(CQelNewWizPage* page, UINT id);
  void SetPlaceholderID(UINT id) { m_nPlaceholderID = id; }
  CQelNewWizPage* GetFirstPage() const { return GetPage(0); }
  CQelNewWizPage* GetLastPage() const { return GetPage(GetPageCount() - 1); }
  CQelNewWizPage* GetPage(int index) const;
  CQelNewWizPage* GetPageByID(UINT id) const;
  int GetPageCount() const { return (int)m_listPages.size(); }
  CQelNewWizPage* GetActivePage() const;
  int GetActiveIndex() const;

  BOOL DeactivatePage(int direction);
  BOOL ActivatePage(CQelNewWizPage* page, int direction);
  void SetActivePageByID(UINT id);
  BOOL ShowFirstPage();
  void ShowLastPage();
  BOOL DestroyPage(CQelNewWizPage* page);

  void EnableBack(BOOL enable) { EnableButton(kWizardBackId, enable); }
  void EnableNext(BOOL enable) { EnableButton(kWizardNextId, enable); }
  void EnableFinish(BOOL enable) { EnableButton(kWizardFinishId, enable); }
  void SetFinishText(LPCSTR text);

  void OnCancel() override;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Takes a page out of the list without deleting it; false when absent.
  bool TakePage(CQelNewWizPage* page);
  void EnableButton(UINT id, BOOL enable);

  std::vector<CQelNewWizPage*> m_listPages;
  UINT m_nPlaceholderID = 0;
  UINT m_nTemplateId;

 private:
  // The page a Back or Next answer names, or null.
  CQelNewWizPage* TargetOf(int answer, int step) const;
};

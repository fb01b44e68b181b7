#pragma once
// Windows of the main window that later parts of the client build, as
// honest stand-ins with the places, kinds and life of the real ones:
//  - CPanelStandIn, a docked page of the panel layout (the delivery
//    quotes) that says its panel comes in a later version;
//  - CUnReadBulletinsDlg, the list of unread bulletins of the login answer
//    (number and title), which the main window opens after login;
//  - CPoupMessageExDlg, the notice pop-up of the unconfirmed daily
//    statements, shown in the lower right corner of the work area for the
//    time of its slide in, stay and slide out.
#include <string>

#include <afxwin.h>

#include "client/controls/BaseDialog.h"
#include "client/controls/DragBaseDlg.h"

class CPanelStandIn : public CDragBaseDlg {
 public:
  CPanelStandIn(int pageKind, const std::string& name);
  // Creates the page hidden as a child of `parent`.
  BOOL CreatePage(CWnd* parent);
  // The text the page shows.
  std::string GetNotice() const;

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  std::string m_name;
};

class CUnReadBulletinsDlg : public CBaseDialog {
 public:
  explicit CUnReadBulletinsDlg(CWnd* parent = nullptr);
  // Creates the window on its template and fills it from the login answer.
  BOOL CreateList(CWnd* parent);
  // The rows shown: "number  title".
  int GetRowCount();

 protected:
  BOOL OnInitDialog() override;
  void LoadTexts() override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()
};

class CPoupMessageExDlg : public CBaseDialog {
 public:
  explicit CPoupMessageExDlg(CWnd* parent = nullptr);
  BOOL CreatePopup(CWnd* parent);
  // Kind 1 is the trading notice; the title and text it shows.
  void SetMessage(int kind, const std::string& title, const std::string& text);
  // Shows the pop-up for the sum of the three times, then hides it.
  void ShowSliding(UINT inMs, UINT shownMs, UINT outMs);
  int GetKind() const { return m_kind; }
  const std::string& GetText() const { return m_text; }

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;
  afx_msg void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

 private:
  int m_kind = 0;
  std::string m_title;
  std::string m_text;
};

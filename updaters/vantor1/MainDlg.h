#pragma once
// The dialogs of Vantor1 besides the update dialog: the main dialog
// "程序更新", which hosts either the information dialog (new version, history,
// "更新" and "暂不更新") or, for a mandatory update at once, the update
// dialog; and what happens when it closes: the client is brought to the
// front, or started again with "UUPDATE" or without argument.
#include <afxcmn.h>
#include <afxwin.h>

#include "ChildMove.h"
#include "UpdateDlg.h"

constexpr UINT kStartUpdateMessage = WM_USER + 1;  // to the main dialog: show the update dialog
// wParam of kStartUpdateMessage from the information dialog's "更新": a
// second one (a double click) is dropped once the update dialog shows.
constexpr WPARAM kFromUpdateButton = 1;
constexpr UINT kCloseMainMessage = WM_USER + 2;  // to the main dialog: end it

class CUpdateInfoDlg : public CDialog {
 public:
  explicit CUpdateInfoDlg(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
  enum { IDD = 129 };
  BOOL Create(CWnd* parent) { return CDialog::Create(IDD, parent); }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnUpdate();
  afx_msg void OnLater();
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  CChildMove m_layout;
};

class CMainDlg : public CDialog {
 public:
  explicit CMainDlg(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
  ~CMainDlg() override;
  enum { IDD = 130 };
  CWnd* CurrentChild() const { return m_current; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg LRESULT OnStartUpdate(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCloseMain(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void Place(CWnd* child);
  CUpdateInfoDlg* m_info = nullptr;
  CUpdateDlg* m_update = nullptr;
  CWnd* m_current = nullptr;
  BOOL m_closingAllowed = FALSE;
};

// After the main dialog: the message of the result and the client brought
// to the front or started (with "UUPDATE" after an update or a refusal).
void StartClientAfterUpdate();
// The whole of Vantor1 after its command line: 0 when it ran.
int RunFirstStage(const char* commandLine);

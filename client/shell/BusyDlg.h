#pragma once
// The busy dialog: a borderless box with "正在处理中，请稍等" and from zero to
// three animated dots, run modally while the program waits for something
// that happens elsewhere (the cancellation of a modified order). It ends
// when the waiter ends it (EndBusy) or when its time-out has passed, checked
// every 200 ms; the user cannot close it. Its template is built in memory,
// so the dialog needs no resource of the program.
#include <atomic>
#include <string>
#include <vector>

#include <afxwin.h>

class CBusyDlg : public CDialog {
 public:
  CBusyDlg();

  // The time-out in milliseconds (3000 at construction); the dialog is no
  // longer closable.
  void SetTimeout(int ms);
  // Stops the animation and ends a running dialog with OK (ok) or Cancel.
  // Called from another thread than the dialog's, the end is handed to the
  // dialog's thread; a call while no dialog runs is forgotten.
  void EndBusy(bool ok);
  bool IsRunning() const { return m_window.load() != nullptr; }
  const std::string& GetText() const { return m_text; }
  int GetDotCount() const { return m_dots; }

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnEndBusy(WPARAM ok, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void EndHere(bool ok);
  void UpdateText();

  std::vector<BYTE> m_template;
  std::string m_text;
  int m_dots = 0;
  int m_timeoutMs = 3000;
  DWORD m_startTick = 0;
  bool m_closable = false;
  std::atomic<HWND> m_window{nullptr};
  std::atomic<DWORD> m_threadId{0};
};

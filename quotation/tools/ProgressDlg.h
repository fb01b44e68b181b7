#pragma once
// The progress window "请等待..." (template 102, modeless): a status line,
// a bar and a details box that "详细信息(&M)" folds open, with a Stop
// button whose behaviour follows the window's kind:
//   3  stops the formula calculation, then closes;
//   4  (downloads) asks "当前正在处理，是否终止？" while the transfer's
//      processing flag is set, stops the transfer on Yes, then closes;
//      closing clears the flag;
//   6  asks "这将导致计算结果不完整甚至错误!\n确实要停止吗?" (unless told
//      not to) and on Yes stops the calculation and closes;
//   other kinds close.
// Long computations report to it through CSendingDlgBase. The window
// deletes itself when it goes, clearing its owner's pointer. It is the
// program's download progress window (InstallToolDialogs puts it in the
// shell's place). Main thread only.
#include <afxwin.h>

#include <functional>

#include "quotation/controls/dialogs/BaseDialog.h"
#include "quotation/controls/dialogs/ScrollWrappers.h"
#include "quotation/shell/ProgressWindow.h"

// What a long computation reports to.
class CSendingDlgBase {
 public:
  virtual ~CSendingDlgBase() = default;
  // Done of total (reset: back to 0) with an optional line; 0 asks the
  // computation to stop.
  virtual int SendProgress(int done, int total, int reset, const CString& text) { return 1; }
  virtual int SendText(const CString& text) { return 1; }
  virtual void SendNotice(const CString& text) {}
};

class CProgressDlg : public CQelBaseDialog, public CSendingDlgBase, public qshell::ProgressWindow {
 public:
  static constexpr UINT TemplateId = 102, StatusId = 1003, BarId = 1000, DetailsButton = 10321, DetailsEdit = 10320;
  static constexpr int CalcKind = 3, DownloadKind = 4, ConfirmedCalcKind = 6;

  // Creates the window at once (hidden); `owner` (may be null) is cleared
  // when it goes.
  CProgressDlg(CProgressDlg** owner, CWnd* parent, bool showDetails);

  int m_nKind = 1;
  bool m_bNoConfirm = false;
  // What stops the formula calculation (kinds 3 and 6).
  std::function<void()> stopCalc;
  // Runs when the window goes, whoever closed it.
  std::function<void()> closed;

  int SendProgress(int done, int total, int reset, const CString& text) override;
  // The status text shows the line; the details box appends it.
  void AddMessage(const CString& text) override;
  void SetPos(double fraction) override;
  bool Exists() override { return ::IsWindow(m_hWnd) != FALSE; }
  void SetMode(int mode) override { m_nKind = mode; }
  void ShowProgress() override;
  bool IsShown() override { return Exists() && IsWindowVisible(); }
  void DestroyProgress() override;
  void SetStopAction(std::function<void()> stop) override { stopCalc = std::move(stop); }
  void StopWithoutAsking() override {
    m_bNoConfirm = true;
    Stop();
  }
  // Stop, Escape and the close box.
  void Stop();
  float Fraction() const { return m_bar.GetFraction(); }

  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override { Stop(); }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  void ToggleDetails();
  CProgressDlg** m_owner;
  bool m_showDetails;
  bool m_destroyed = false;
  CQelProgressCtrl m_bar;
};

#pragma once
// The program's one progress window of downloads (and of the help file's
// download): it follows the download progress state (FrameServices.h),
// made at the start of a transfer, shown with its first progress, closed
// at the end. Its Stop button in the download mode (4) asks "当前正在处理，
// 是否终止？" while the processing flag is set and stops the transfer on
// Yes; closing it in that mode clears the flag too.
//
// A report run has a window of its own of the same kind
// (MakeProgressWindow, CalcWorkers.h): in the calculation modes (3, and 6
// once the user confirmed) its Stop runs its stop action before it closes.
//
// The window is the tool dialogs' progress window; the shell has a plain
// stand-in (CProgressStandIn) that they replace through the factory.
// Main thread only.
#include <afxwin.h>

#include <functional>
#include <string>
#include <vector>

namespace qshell {

// What the frame uses of the progress window.
class ProgressWindow {
 public:
  virtual ~ProgressWindow() = default;
  // Whether its window still exists (the user may have closed it).
  virtual bool Exists() = 0;
  // The status text (and a line of its details).
  virtual void AddMessage(const CString& text) = 0;
  // The bar, a fraction from 0 to 1.
  virtual void SetPos(double fraction) = 0;
  // The mode word: 4 the download mode.
  virtual void SetMode(int mode) = 0;
  virtual void ShowProgress() = 0;
  virtual bool IsShown() = 0;
  virtual void DestroyProgress() = 0;
  // What its Stop does in the calculation modes (3 at once, 6 once the
  // user confirmed) before it closes.
  virtual void SetStopAction(std::function<void()> /*stop*/) {}
  // Stop without asking the user first (the program cancels the run).
  virtual void StopWithoutAsking() { DestroyProgress(); }
};
// Makes the window over `owner` (hidden); the object goes with its window,
// and `closed` runs then, whoever closed it. Null when it cannot be made.
using ProgressWindowFactory = std::function<ProgressWindow*(CWnd* owner, std::function<void()> closed)>;
void SetProgressWindowFactory(ProgressWindowFactory factory);
// A progress window of the factory (else the stand-in), as above.
ProgressWindow* MakeProgressWindow(CWnd* owner, std::function<void()> closed);

// Brings the program's progress window in line with the download progress
// state: made when the state exists and there is none (one whose window is
// gone is dropped first), given the text, mode and position, shown once
// the state is; destroyed when the state ends.
void ShowDownloadProgress(CWnd* owner);
// The program's progress window, null when none is open.
ProgressWindow* DownloadProgressWindow();
// At exit.
void ReleaseDownloadProgressWindow();

// The controls of the progress window.
constexpr int ProgressBarId = 1000;
constexpr int ProgressTextId = 1003;
constexpr int ProgressBarRange = 1000;

// The shell's stand-in: a popup "请等待..." with the status text, the bar
// and the Stop button (IDCANCEL, "关闭"). Made with new; deletes itself
// with its window.
class CProgressStandIn : public CWnd, public ProgressWindow {
 public:
  explicit CProgressStandIn(std::function<void()> closed) : m_closed(std::move(closed)) {}
  bool Create(CWnd* owner);
  bool Exists() override { return ::IsWindow(m_hWnd) != FALSE; }
  void AddMessage(const CString& text) override;
  void SetPos(double fraction) override;
  void SetMode(int mode) override { m_mode = mode; }
  void ShowProgress() override;
  bool IsShown() override { return Exists() && IsWindowVisible(); }
  void DestroyProgress() override;
  void SetStopAction(std::function<void()> stop) override { m_stopCalc = std::move(stop); }
  void StopWithoutAsking() override;
  // Stop (the button, Escape, the close box).
  void Stop();
  const std::vector<std::string>& Messages() const { return m_messages; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnClose() { Stop(); }
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  void PostNcDestroy() override;
  DECLARE_MESSAGE_MAP()

 private:
  std::function<void()> m_closed;
  std::function<void()> m_stopCalc;
  bool m_noConfirm = false;
  int m_mode = 1;
  std::vector<std::string> m_messages;
  CWnd m_text, m_bar, m_stop;
};

}  // namespace qshell

#pragma once
// The developers' test window ("测试"): buttons that fire the client's own
// notifications (price alert on and off, connection lost and restored,
// colour changes), a template query run by name, the fixing-price games of
// the day written to the log, and the broadcast replay window. Main
// thread only.
#include <functional>
#include <memory>
#include <string>

#include <afxwin.h>

#include "client/controls/BaseDialog.h"

class CBroadcastTestDlg;

class CTestDlg : public CBaseDialog {
 public:
  // `hosted`: a window of the main window, which closes it.
  explicit CTestDlg(CWnd* parent = nullptr, bool hosted = false);
  ~CTestDlg() override;
  BOOL OnInitDialog() override;
  // Runs the template query of a name; the main window installs it (the
  // query windows live above this folder). None installed: nothing runs.
  static void SetTemplateQueryRunner(std::function<void(const std::string&, CWnd*)> runner);
  // The broadcast replay window, once made.
  CBroadcastTestDlg* Replay() { return m_replay.get(); }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void RunTemplateQuery();
  void OpenReplay();
  void RunFunction();

  std::unique_ptr<CBroadcastTestDlg> m_replay;
};

#pragma once
// Helpers of the settings' tests: a program folder of the test's own (the
// configuration's paths, the user options, the colour, font and shortcut
// tables read from it), a stand-in main window that destroys what asks it
// with message 3044 and records what it is sent, and a window that records
// what the notification groups send.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <afxwin.h>

#include "tradeapi/tests/support.h"

namespace settingstest {

// One message as a recorder saw it: which window kind, message, wParam.
struct Seen {
  std::string who;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
using SeenLog = std::vector<Seen>;

class ProgramFolder {
 public:
  ProgramFolder();
  ~ProgramFolder();
  const std::string& Path() const { return m_dir.Path(); }
  std::string File(const std::string& name) const { return m_dir.File(name); }
  std::string Read(const std::string& name) const;
  void Write(const std::string& name, const std::string& text) const;
  // Reads the user options again, as a new start of the client does.
  void Restart() const;

 private:
  testsupport::TempDir m_dir;
};

// The main window of the tests: the application context's main window.
// Message 3044 destroys and deletes its wParam window (answer 1); every
// message of `recorded` is logged.
class HostWindow : public CWnd {
 public:
  explicit HostWindow(SeenLog& log);
  ~HostWindow() override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  SeenLog& m_log;
};

// Registered in notification groups; logs every message it receives.
class GroupRecorder : public CWnd {
 public:
  GroupRecorder(SeenLog& log, std::vector<int> groups);
  ~GroupRecorder() override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  SeenLog& m_log;
  std::vector<int> m_groups;
};

// The messages of the log with that number.
std::vector<Seen> Only(const SeenLog& log, UINT message);
// Clicks a button of a dialog as the user does (BN_CLICKED to its parent).
void ClickButton(HWND dialog, int id);
bool IsChecked(HWND dialog, int id);

}  // namespace settingstest

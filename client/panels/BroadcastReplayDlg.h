#pragma once
// The developers' broadcast replay: packets stored as text lines in the
// files of the program's "Simulate\Brc" folder, loaded into a list and the
// chosen ones handed to the broadcast handler in list order, as if the
// server had sent them. A replay in a live session would act on real
// orders (stop orders placed on a replayed match), so it runs only in the
// offline simulation or in a debug build. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include <afxwin.h>

#include "client/controls/ChildMove.h"

// Offline (the simulation mode) or a debug build.
bool BroadcastReplayAllowed();

class CBroadcastTestDlg : public CDialog {
 public:
  explicit CBroadcastTestDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  // The folder of the data files, ending in a separator.
  static std::string DataFolder();
  void LoadChosenFile();
  void SendSelection();
  // Where replayed packets go (the broadcast handler by default) and the
  // rule that allows a replay; for tests.
  void SetSink(std::function<void(const std::string&)> sink) { m_sink = std::move(sink); }
  void SetReplayRule(std::function<bool()> rule) { m_allowed = std::move(rule); }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  std::function<void(const std::string&)> m_sink;
  std::function<bool()> m_allowed;
  int m_extent = 0;
  int m_chosenFile = -1;
  TOOL::CChildMove m_mover;
};

#pragma once
// The server speed test ("优选服务器"): one test connection to every quote
// site of a list at once, rated by the seconds until each login is
// answered, sorted fastest first and written back so that the fastest site
// comes first and becomes current. The window runs modally on the calling
// thread, whose loop also carries the test connections' events.
#include <afxcmn.h>
#include <afxwin.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "quotation/datalink/QuotePackets.h"
#include "quotecomm/CommDialogs.h"

namespace quotecomm {

struct ServerTestEntry {
  int64_t start = 0;
  int64_t end = 0;
  int state = 1;  // 1 testing, 2 finished
  uint32_t session = 0;
  int row = -1;
  int count = 0;  // ticks while testing, seconds when finished; 0xFFFFFF failed or stopped
  SiteRecord record{};
};

// A row of the test list: the section its site came from (the key of an
// outside host's list) and the entry of its test, if one started.
struct ServerTestRow {
  std::string section;
  ServerTestEntry* entry = nullptr;
};

class CSrvTest : public CCommDialog {
 public:
  CSrvTest();
  ~CSrvTest() override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  CListCtrl& List() { return m_list; }
  bool Running() const;

  static constexpr int Failed = 0xFFFFFF;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Start();
  void Stop();
  ServerTestEntry* StartServerTest(int row, const std::string& address, int port);
  void ShowTestState(ServerTestEntry* entry, int row, const char* text);
  LRESULT OnNotice(const quotepackets::CommNotifyData* record);
  void OnTick();
  void Sort();
  void SaveTestResults();
  void CloseSessions();
  int InsertSiteRow(const std::string& name, const std::string& section, const std::string& address, int port);
  ServerTestEntry* EntryAt(int row);

  CListCtrl m_list;
  std::map<uint32_t, std::unique_ptr<ServerTestEntry>> m_entries;
  std::vector<std::unique_ptr<ServerTestRow>> m_rows;
  int m_tickLimit = 0;
};

// The test: `caller` (may be null) is the window whose combo box 1068 is
// refilled; an outside host passes its settings file and combo box. 1 when
// the window has closed (or was open already).
int RunServerTest(HWND caller, const char* settingsFile, int connectionFlags, HWND* combo);
// The open test window, or null.
CSrvTest* ServerTestWindow();

// The automatic fastest-site test of the login dialog.
void StartAutomaticTest(CWnd* login);
void WaitForAutomaticTest();
void CloseAutomaticTest();

}  // namespace quotecomm

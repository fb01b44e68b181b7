#pragma once
// The automatic fastest-site test of the login dialog
// ("服务器连接速度测试"): a hidden window that tries the quote sites one
// after another over one connection, measures each connection time, and
// when it closes stores the sites fastest first and makes the fastest the
// current site. It runs on the thread of the login dialog.
#include <afxwin.h>

#include <cstdint>
#include <string>
#include <vector>

#include "quotation/datalink/QuotePackets.h"
#include "quotecomm/CommDialogs.h"

namespace quotecomm {

struct ConnectParam {
  int marketClass = 1;
  uint32_t ticks = 0;  // start of the try, then the milliseconds it took
  uint8_t state = 0;   // 0 not tried, 1 connected, 2 timed out, 3 could not start, 4 failed with a reason
  siteconfig::ConnectInfo site{};
};

class CSpeedTestDlg : public CCommDialog {
 public:
  explicit CSpeedTestDlg(CSpeedTestDlg** slot);
  ~CSpeedTestDlg() override;
  BOOL OnInitDialog() override;
  void OnCancel() override;

  int PrepareSilentTest(int waitSeconds);
  void SetTestTimeLimit(int seconds) { m_limit = seconds; }
  void StartSilentTest();
  bool IsTestDone() const { return m_stop || (m_save && m_pending == 0); }
  void CloseTest() { OnCancel(); }
  int CountSites() const;
  const std::vector<ConnectParam>& Results() const { return m_results; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  void Start();
  void TestMarketSite();
  void AdvanceToNextSite();
  void Ended(uint8_t state, const char* text);
  void AddResultLine(const std::string& name, int state, uint32_t ticks, const char* text);
  void ShowSummary();
  void SaveFastestSites();
  void CloseConnection();
  ConnectParam* EntryOf(const std::string& name);

  CSpeedTestDlg** m_slot;
  int m_display = 0;
  int m_pending = 6;
  int m_wait = 0;
  int m_save = 1;
  int m_limit = 100000;
  int m_stop = 0;
  int m_silent = 0;
  int m_siteCount = 1;
  uint8_t m_common[CommonSiteRecordSize] = {0};
  std::vector<ConnectParam> m_results;
  siteconfig::ConnectInfo m_site{};  // the connection's site
  SiteRecord m_record{};             // what the connection was made from
  uint32_t m_session = 0;
};

// Lets the next login dialog run the automatic test again (the library
// runs it for the first login only).
void ResetFirstLogin();
CSpeedTestDlg* AutomaticTestWindow();

}  // namespace quotecomm

#pragma once
// The report windows' tab-set dialog over the report-tab configuration:
// the system sections are the tree's market groups, the user's tabs of
// "黄金市场" the chosen list, and "确认" saves the list as the user's tabs.
// Main thread only.
#include "quotation/reports/ReportTabConfig.h"
#include "quotation/views/TabSetDlg.h"

class ReportTabSetStore : public qviews::TabSetStore {
 public:
  explicit ReportTabSetStore(ReportTabConfig& config) : m_config(config) {}
  void Load() override;
  std::vector<Group> Groups() const override;
  std::vector<CString> UserTabs() const override;
  void SaveUserTabs(const std::vector<CString>& texts) override;

 private:
  ReportTabConfig& m_config;
};

// Runs the dialog modally; true when it ended with "确认" (the tabs are
// saved then and the caller rebuilds its tab strip).
bool RunTabSetDialog(CWnd* parent, ReportTabConfig& config);

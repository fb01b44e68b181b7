// The tab-set dialog over the report-tab configuration.
#include "quotation/reports/ReportTabSet.h"

namespace {
constexpr const char* UserSection = "黄金市场";
}  // namespace

void ReportTabSetStore::Load() { m_config.LoadForList(); }

std::vector<qviews::TabSetStore::Group> ReportTabSetStore::Groups() const {
  std::vector<Group> groups;
  for (const CString& section : m_config.SystemSections()) {
    Group group;
    // A section named "6000" shows as "黄金市场". One whose values could not be read still gives a
    // group, without tabs.
    group.title = ReportTabConfig::MapCodeToSection(section);
    for (const ReportTabEntry& entry : m_config.GetSectionItems(false, section))
      group.tabs.push_back({entry.title, entry.kind});
    groups.push_back(group);
  }
  return groups;
}

std::vector<CString> ReportTabSetStore::UserTabs() const {
  std::vector<CString> titles;
  // Tabs just saved carry section "6000"; GetSectionItems matches them to this name through the
  // code mapping.
  for (const ReportTabEntry& entry : m_config.GetSectionItems(true, UserSection)) titles.push_back(entry.title);
  return titles;
}

void ReportTabSetStore::SaveUserTabs(const std::vector<CString>& texts) { m_config.SaveUserTabs(texts); }

bool RunTabSetDialog(CWnd* parent, ReportTabConfig& config) {
  ReportTabSetStore store(config);
  // The dialog works on the store, which is declared first and so outlives it.
  CVpkTabManageSet dialog(store, parent);
  return dialog.DoModal() == IDOK;
}

#pragma once
// The tabs the list window shows per market: the system tab sets of
// "ReportTab.ini" (read only, one section per market) and the user's tabs
// of "ReportTabUsr.ini" (section "黄金市场"), both in the Setting folder.
// Each key is a tab title; its value holds the table kind, the category
// and the code type in hexadecimal, each followed by ";", optionally with
// the market's short name. Titles are answered in byte order of their
// text. Main thread only.
#include <afx.h>

#include <map>
#include <string>
#include <vector>

struct ReportTabEntry {
  CString section;
  CString title;
  int32_t kind = 0;
  int32_t category = 0;
  int32_t codeType = 0;
  int32_t order = 0;
};

class ReportTabConfig {
 public:
  static CString GetSystemFile();
  static CString GetUserFile();
  // "1000" 沪深股票, "2000" 香港股市, "4000" 国内期货, "5000" 国际市场,
  // "6000" 黄金市场, "8000" 外汇市场; any other text itself.
  static CString MapCodeToSection(const CString& text);
  // The short name of a code type's market ("黄金" for 0x6000), empty for
  // a market without one.
  static CString MarketShortName(int32_t codeType);
  // Reads a value "kind;category;type;..."; false with fewer than three
  // parts. A part holding "," reads as 0.
  static bool ParseValue(const CString& value, int32_t* kind, int32_t* category, int32_t* codeType);

  // The user section "黄金市场" and every system section, afresh.
  void LoadForList();
  // Whether the section (or its mapped name) had keys.
  bool LoadSection(bool user, const CString& section);
  void LoadAllSystem();
  // The entries of the section (all for an empty one) in title order.
  std::vector<ReportTabEntry> GetSectionItems(bool user, const CString& section) const;
  bool HasUserTab(const CString& title) const;
  // The user's tabs become the system entries of the titles (section
  // "6000"); titles without one are skipped. Then the user file is
  // rewritten.
  void SaveUserTabs(const std::vector<CString>& titles);
  // Section "黄金市场" of the user file holds exactly the user's tabs;
  // other sections stay. False when the file cannot be written.
  bool WriteUserFile();
  static int DeleteSectionKeys(const CString& section, const CString& file);

  const std::vector<CString>& SystemSections() const { return m_systemSections; }
  // Test seam: the files read and written (empty: the Setting folder's).
  void SetFiles(const CString& system, const CString& user) {
    m_systemFile = system;
    m_userFile = user;
  }

 private:
  CString SystemPath() const { return m_systemFile.IsEmpty() ? GetSystemFile() : m_systemFile; }
  CString UserPath() const { return m_userFile.IsEmpty() ? GetUserFile() : m_userFile; }
  std::vector<CString> m_systemSections;
  std::map<std::string, ReportTabEntry> m_userTabs;
  std::map<std::string, ReportTabEntry> m_systemTabs;
  CString m_systemFile, m_userFile;
};

// The program's one configuration.
ReportTabConfig& GetReportTabConfig();

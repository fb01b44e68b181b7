/*
 * Keeps two maps of report tabs by title, one read from the system ini file and one from the
 * user's. LoadForList fills both, GetSectionItems answers from them by section, and SaveUserTabs
 * builds the user map anew out of system entries and writes it to the user file. Saving therefore
 * needs a load first, since a title the system map lacks is dropped. Sections may be named by a
 * code or by a market name, and the lookups accept either.
 */
#include "quotation/reports/ReportTabConfig.h"

#include <stdio.h>
#include <stdlib.h>

#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/helpers/SystemPaths.h"

namespace {
const char* const kUserSection = "黄金市场";
// SaveUserTabs files its entries under this code in memory, while WriteUserFile writes them under
// kUserSection; GetSectionItems matches the two.
const char* const kChosenSection = "6000";
constexpr int kValueParts = 3;

struct SectionName {
  const char* code;
  const char* name;
};
const SectionName kSections[] = {{"1000", "沪深股票"}, {"2000", "香港股市"}, {"4000", "国内期货"},
                                 {"5000", "国际市场"}, {"6000", "黄金市场"}, {"8000", "外汇市场"}};

// Reading stops at the first character that is not hexadecimal, so "82x" gives 130 and an empty
// part 0. Going through unsigned turns "ffffffff" back into the -1 that WriteUserFile wrote.
int32_t ReadHexPart(const CString& part) {
  if (part.Find(',') >= 0) return 0;
  return static_cast<int32_t>(strtoul(part.GetString(), nullptr, 16));  // as far as it is valid
}
}  // namespace

CString ReportTabConfig::GetSystemFile() { return GetSystemPath(FolderKind::Setting) + "ReportTab.ini"; }

CString ReportTabConfig::GetUserFile() { return GetSystemPath(FolderKind::Setting) + "ReportTabUsr.ini"; }

CString ReportTabConfig::MapCodeToSection(const CString& text) {
  for (const SectionName& entry : kSections)
    if (text == entry.code) return entry.name;
  return text;
}

CString ReportTabConfig::MarketShortName(int32_t codeType) {
  // Only the top digit of the low 16 bits decides: 0x5009 becomes 0x5000 and gives "外盘".
  switch (codeType & 0xF000) {
    case 0x1000:
      return "股票";
    case 0x2000:
      return "港股";
    case 0x4000:
      return "期货";
    case 0x5000:
      return "外盘";
    case 0x6000:
      return "黄金";
    case 0x8000:
      return "外汇";
    default:
      return CString();
  }
}

// "82;1;6001;黄金" splits into four parts and gives 130, 1 and 0x6001; the fourth is ignored. A
// trailing ";" adds no part, so "82;1;" has two and fails with the outputs untouched.
bool ReportTabConfig::ParseValue(const CString& value, int32_t* kind, int32_t* category, int32_t* codeType) {
  std::vector<CString> parts;
  int start = 0;
  while (start <= value.GetLength()) {
    const int end = value.Find(';', start);
    if (end < 0) {
      if (start < value.GetLength()) parts.push_back(value.Mid(start));
      break;
    }
    parts.push_back(value.Mid(start, end - start));
    start = end + 1;
  }
  if (parts.size() < static_cast<size_t>(kValueParts)) return false;
  *kind = ReadHexPart(parts[0]);
  *category = ReadHexPart(parts[1]);
  *codeType = ReadHexPart(parts[2]);
  return true;
}

void ReportTabConfig::LoadForList() {
  // LoadSection only adds to the maps, so tabs deleted from the files would stay without this.
  m_userTabs.clear();
  LoadSection(true, kUserSection);
  m_systemTabs.clear();
  m_systemSections.clear();
  LoadAllSystem();
}

// Tries the name as given, then its mapped name, and files the entries under whichever had keys.
// True means keys were found, even when none of their values could be read.
bool ReportTabConfig::LoadSection(bool user, const CString& requested) {
  const CString file = user ? UserPath() : SystemPath();
  CString section = requested;
  CStringArray keys;
  if (!ReadIniKeys(section, keys, file) || keys.GetSize() == 0) {
    section = MapCodeToSection(requested);
    keys.RemoveAll();
    if (!ReadIniKeys(section, keys, file) || keys.GetSize() == 0) return false;
  }
  std::map<std::string, ReportTabEntry>& tabs = user ? m_userTabs : m_systemTabs;
  int order = 0;
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    CString value;
    if (!ReadIniString(section, keys[i], value, file)) continue;
    ReportTabEntry entry;
    // A value that cannot be read takes no order number, so the numbers stay consecutive within a
    // section.
    if (!ParseValue(value, &entry.kind, &entry.category, &entry.codeType)) continue;
    entry.section = section;
    entry.title = keys[i];
    entry.order = order++;
    // The title alone is the key: of two sections with the same title, the one loaded last keeps
    // it.
    tabs[std::string(keys[i].GetString())] = entry;
  }
  return true;
}

void ReportTabConfig::LoadAllSystem() {
  CStringArray sections;
  // Without a section name the call lists the file's sections.
  if (!ReadIniKeys(nullptr, sections, SystemPath())) return;
  for (INT_PTR i = 0; i < sections.GetSize(); ++i)
    if (LoadSection(false, sections[i])) m_systemSections.push_back(sections[i]);
}

std::vector<ReportTabEntry> ReportTabConfig::GetSectionItems(bool user, const CString& section) const {
  std::vector<ReportTabEntry> items;
  const std::map<std::string, ReportTabEntry>& tabs = user ? m_userTabs : m_systemTabs;
  const CString mapped = MapCodeToSection(section);
  for (const auto& pair : tabs) {
    const ReportTabEntry& entry = pair.second;
    // User entries saved under "6000" are found by "黄金市场" too, as their code maps to that name.
    const bool matches = section.IsEmpty() || entry.section == section || entry.section == mapped ||
                         (user && section == MapCodeToSection(entry.section));
    if (matches) items.push_back(entry);
  }
  return items;
}

bool ReportTabConfig::HasUserTab(const CString& title) const {
  return m_userTabs.count(std::string(title.GetString())) != 0;
}

void ReportTabConfig::SaveUserTabs(const std::vector<CString>& titles) {
  m_userTabs.clear();
  for (const CString& title : titles) {
    auto found = m_systemTabs.find(std::string(title.GetString()));
    if (found == m_systemTabs.end()) continue;
    ReportTabEntry entry = found->second;
    entry.section = kChosenSection;
    // Keyed by title, so a title given twice is kept once and the order of the list is not stored.
    m_userTabs[found->first] = entry;
  }
  WriteUserFile();
}

int ReportTabConfig::DeleteSectionKeys(const CString& section, const CString& file) {
  CStringArray keys;
  ReadIniKeys(section, keys, file);
  // A null value makes Windows remove the key; the keys were collected beforehand, so the
  // deletions do not disturb the loop.
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) WritePrivateProfileString(section, keys[i], nullptr, file);
  return 1;
}

bool ReportTabConfig::WriteUserFile() {
  const CString file = UserPath();
  // Old keys go first, or tabs the user has removed would come back at the next load.
  DeleteSectionKeys(kUserSection, file);
  bool written = true;
  for (const auto& pair : m_userTabs) {
    const ReportTabEntry& entry = pair.second;
    CString value;
    // Kind 130, category 1 and type 0x6001 give "82;1;6001;", to which the short name "黄金" is
    // added.
    value.Format("%0x;%0x;%0x;", static_cast<unsigned>(entry.kind), static_cast<unsigned>(entry.category),
                 static_cast<unsigned>(entry.codeType));
    value += MarketShortName(entry.codeType);
    // The write stands before "&&", so the remaining tabs are still written after one fails.
    written = WriteIniString(kUserSection, entry.title, value, file) && written;
  }
  return written;
}

ReportTabConfig& GetReportTabConfig() {
  static ReportTabConfig config;
  return config;
}

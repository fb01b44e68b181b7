#include "client/foundation/IniSection.h"
#include "client/foundation/StringUtils.h"

#include <windows.h>

#include "client/foundation/ConfigMgr.h"

namespace {

// The whole file through the platform's file functions, which take paths with
// either separator; false when it cannot be opened for reading.
bool ReadWholeFile(const std::string& path, std::string& data) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  data.clear();
  char buf[8192];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof(buf), &got, nullptr) && got > 0) data.append(buf, got);
  CloseHandle(h);
  return true;
}

// Cuts the next line (without its end) from `data` at `pos`; a carriage
// return, a line feed or the end of the data ends a line. False at the end.
bool NextLine(const std::string& data, size_t& pos, std::string& line) {
  if (pos >= data.size()) return false;
  const size_t end = data.find_first_of("\r\n", pos);
  if (end == std::string::npos) {
    line = data.substr(pos);
    pos = data.size();
  } else {
    line = data.substr(pos, end - pos);
    pos = end + 1;
  }
  return true;
}

bool IsHeader(const std::string& line, std::string& name) {
  if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
    name = line.substr(1, line.size() - 2);
    return true;
  }
  return false;
}

// Hands `take` each trimmed line of the data that is neither empty nor a
// comment and stands in `section` (from its first header to the next
// header); with `everyLine`, each such line of the data, headers included.
template <class Take>
void ForEachSectionLine(const std::string& data, const std::string& section, bool everyLine, Take take) {
  bool inSection = everyLine;
  std::string raw;
  size_t pos = 0;
  while (NextLine(data, pos, raw)) {
    const std::string line = TrimString(raw);
    if (line.empty() || line[0] == '#') continue;
    if (!everyLine) {
      std::string name;
      if (IsHeader(line, name)) {
        if (name == section) inSection = true;
        else if (inSection) break;
        continue;
      }
      if (!inSection) continue;
    }
    take(line);
  }
}

}  // namespace

CIniSection::CIniSection() = default;
CIniSection::~CIniSection() = default;

int CIniSection::Load(const std::string& path, const std::string& section) {
  std::string data;
  if (!ReadWholeFile(path, data)) return -1;
  ForEachSectionLine(data, section, false, [this](const std::string& line) {
    const std::string::size_type eq = line.find('=');
    if (eq != std::string::npos) m_values[TrimString(line.substr(0, eq))] = TrimString(line.substr(eq + 1));
  });
  return 0;
}

int CIniSection::LoadLanguageSection(const std::string& section) {
  return Load(CConfigMgr::Instance().GetLanguageFilePath(), section);
}

std::string CIniSection::GetString(const std::string& key) const {
  auto it = m_values.find(key);
  return it == m_values.end() ? std::string() : it->second;
}

std::string CIniSection::GetString(const std::string& key, const std::string& def) const {
  auto it = m_values.find(key);
  return it == m_values.end() ? def : it->second;
}

bool CIniSection::GetValue(std::string& out, const std::string& key) const {
  auto it = m_values.find(key);
  if (it == m_values.end()) return false;
  out = it->second;
  return true;
}

bool CIniSection::GetValue(std::string& out, const std::string& key, const std::string& def) const {
  auto it = m_values.find(key);
  if (it == m_values.end()) {
    out = def;
    return false;
  }
  out = it->second;
  return true;
}

CString CIniSection::GetText(const std::string& key, const std::string& def) const {
  return CString(GetString(key, def).c_str());
}

void CIniSection::SetValue(const std::string& value, const std::string& key) { m_values[key] = value; }

bool CIniSection::HasKey(const std::string& key) const { return m_values.count(key) != 0; }

int CIniSection::LoadLines(const std::string& path, const std::string& section) {
  std::string data;
  if (!ReadWholeFile(path, data)) return -1;
  std::list<std::string>& lines = m_lines[section];
  ForEachSectionLine(data, section, section.empty(), [&lines](const std::string& line) { lines.push_back(line); });
  return 0;
}

bool CIniSection::GetLines(const std::string& section, std::list<std::string>& out) const {
  auto it = m_lines.find(section);
  if (it == m_lines.end()) return false;
  out = it->second;
  return true;
}

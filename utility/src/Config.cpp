/*
 * Keeps string properties in a sorted map, fills them from 'key = value' files and serves them as
 * text, as comma-separated lists or as sub-configurations. A sub-configuration is a child object
 * built on first request from the keys under a dotted prefix, then cached and owned by its parent.
 * Properties and children have separate mutexes; where both are held, the property lock is taken
 * first.
 */
#include "utility/Config.h"

#include <stdio.h>

#include "ConsoleText.h"
#include "utility/strutils.h"

CConfigImpl::CConfigImpl() : m_pParent(nullptr) {}

CConfigImpl::CConfigImpl(CConfig* parent) : m_pParent(parent) {}

CConfigImpl::~CConfigImpl() { ClearChildren(); }

// Deletes the cached children, each of which clears its own in turn. Pointers handed out earlier
// by GetProperties are dangling afterwards.
void CConfigImpl::ClearChildren() {
  CVeltraGuard guard(m_childMutex);
  for (auto& kv : m_children) delete kv.second;
  m_children.clear();
}

namespace {

// Splits a configuration file into 'key = value' pairs. Every CR, every LF
// and the end of the file end a line.
void ParseLine(const std::string& raw, CConfig& into) {
  std::string line = strutils::trim(raw);
  if (line.empty() || line[0] == '#') return;
  // Only the first equals sign splits, so "url = a=b" stores "a=b" under "url". A line without one
  // is skipped.
  std::string::size_type eq = line.find('=');
  if (eq == std::string::npos) return;
  into.SetProperty(strutils::trim(line.substr(0, eq)), strutils::trim(line.substr(eq + 1)));
}

}  // namespace

// The file is parsed into a temporary object first, so a file that cannot be opened changes
// nothing. A file with pairs replaces the whole property table, while one without pairs leaves it
// as it was. A key given twice keeps its last value.
int CConfigImpl::Load(const std::string& path, bool clearChildren) {
  FILE* f = fopen(path.c_str(), "r");
  if (f == nullptr) {
    utility_console::WriteLine(stdout, "打开配置文件失败" + path);
    return -1;
  }
  CConfigImpl temp;
  std::string line;
  // An int, so that a byte of 0xFF stays distinct from EOF.
  int c;
  while ((c = fgetc(f)) != EOF) {
    if (c == '\r' || c == '\n') {
      ParseLine(line, temp);
      line.clear();
    } else {
      line.push_back(static_cast<char>(c));
    }
  }
  ParseLine(line, temp);
  fclose(f);

  if (clearChildren) ClearChildren();
  if (!temp.IsEmpty()) SetProperties("", &temp);
  return 0;
}

int CConfigImpl::GetProperty(const std::string& key, std::string& value) {
  CVeltraGuard guard(m_propMutex);
  auto it = m_properties.find(key);
  if (it == m_properties.end()) {
    value.clear();
    return -1;
  }
  value = it->second;
  return 0;
}

int CConfigImpl::GetProperty(const std::string& key, std::string& value, const std::string& def) {
  // The default applies only to a missing key. A key present with an empty value yields the empty
  // text, unlike in the list form, where an empty value also falls back to the default.
  if (GetProperty(key, value) != 0) value = def;
  return 0;
}

namespace {
void SplitList(const std::string& text, std::vector<std::string>& values) {
  for (const std::string& item : strutils::explode(",", text)) values.push_back(strutils::trim(item));
}
}  // namespace

int CConfigImpl::GetProperty(const std::string& key, std::vector<std::string>& values) {
  values.clear();
  std::string text;
  GetProperty(key, text);
  if (!text.empty()) SplitList(text, values);
  return values.empty() ? -1 : 0;
}

int CConfigImpl::GetProperty(const std::string& key, std::vector<std::string>& values, const std::string& def) {
  GetProperty(key, values);
  if (values.empty()) {
    std::string d = strutils::trim(def);
    if (d.empty()) return -1;
    SplitList(d, values);
  }
  return values.empty() ? -1 : 0;
}

int CConfigImpl::SetProperty(const std::string& key, const std::string& value) {
  CVeltraGuard guard(m_propMutex);
  m_properties[key] = value;
  return 0;
}

int CConfigImpl::SetProperty(const std::string& key, const std::vector<std::string>& values) {
  return SetProperty(key, strutils::implode(", ", values));
}

std::vector<std::string> CConfigImpl::GetKeys() {
  CVeltraGuard guard(m_propMutex);
  std::vector<std::string> keys;
  keys.reserve(m_properties.size());
  for (const auto& kv : m_properties) keys.push_back(kv.first);
  return keys;
}

// The child is a snapshot: later changes to this object's properties do not reach it, nor do
// changes to the child come back. A name without matching keys still gets an empty child, so the
// result is not null. The caller must not delete it.
CConfig* CConfigImpl::GetProperties(const std::string& name) {
  if (name.empty()) return this;
  {
    CVeltraGuard guard(m_childMutex);
    auto it = m_children.find(name);
    if (it != m_children.end()) return it->second;
  }
  CVeltraGuard propGuard(m_propMutex);
  CConfigImpl* child = new CConfigImpl(this);
  const std::string prefix = name + ".";
  // Keys sharing the prefix are adjacent in sorted order, so the scan starts at the first and
  // stops at the first mismatch. For name "db", "db.host" is stored as "host" and "db.x.y" as
  // "x.y", which the child can split again.
  for (auto it = m_properties.lower_bound(prefix); it != m_properties.end(); ++it) {
    const std::string& k = it->first;
    if (k.compare(0, prefix.size(), prefix) != 0) break;
    if (k.size() > prefix.size()) child->m_properties[k.substr(prefix.size())] = it->second;
  }
  CVeltraGuard childGuard(m_childMutex);
  // The child lock was released after the first lookup, so another thread may have added this name
  // since. The entry already there wins, as its pointer may have been handed out.
  auto it = m_children.find(name);
  if (it != m_children.end()) {
    delete child;
    return it->second;
  }
  m_children[name] = child;
  return child;
}

void CConfigImpl::SetProperties(const std::string& prefix, CConfig* source) {
  if (source == nullptr) return;
  // The source's keys are read before the table is emptied, so that a
  // configuration can be given itself as the source.
  std::vector<std::pair<std::string, std::string>> items;
  for (const std::string& k : source->GetKeys()) {
    std::string stored = prefix.empty() ? k : prefix + "." + k;
    std::string value;
    source->GetProperty(k, value);
    items.emplace_back(stored, value);
  }
  // Taken only after the source has been read, so the property locks of two configurations are not
  // held together here, and a source equal to this object is not locked twice.
  CVeltraGuard guard(m_propMutex);
  m_properties.clear();
  for (auto& kv : items) m_properties[kv.first] = kv.second;
}

CConfig* CConfigImpl::GetCfgParent() { return m_pParent; }

CConfig* CConfigImpl::GetCfgGlobal() {
  CConfig* c = this;
  while (c->GetCfgParent() != nullptr) c = c->GetCfgParent();
  return c;
}

bool CConfigImpl::IsEmpty() {
  CVeltraGuard guard(m_propMutex);
  return m_properties.empty();
}

void CConfigImpl::Clear() {
  ClearChildren();
  CVeltraGuard guard(m_propMutex);
  m_properties.clear();
}

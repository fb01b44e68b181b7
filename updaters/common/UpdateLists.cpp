// Update settings, the update file list and the first downloads of Vantor1.
#include "UpdateLists.h"

#include <mbstring.h>
#include <stdio.h>
#include <string.h>
#include <tinyxml.h>

#include <cmath>
#include <cstdlib>
#include <set>

#include "HttpDownload.h"
#include "UpdateHelpers.h"
#include "UpdateSecurity.h"
#include "platform/paths.h"

const char kDefaultServerUrl[] = "http://127.0.0.1/UpdateTest/zh/";

namespace {
constexpr int kListsIniValueSize = 1024;
constexpr double kVersionScale = 1000.0;

std::string Attribute(const TiXmlElement* e, const char* name) {
  const char* v = e->Attribute(name);
  return v ? v : "";
}

// The server's list is read whole before it is parsed, up to a size no
// list of program files comes near, and refused when its elements nest
// deeper than the format's three levels allow by far (the parser recurses
// once per level).
constexpr long kMaxListBytes = 4L << 20;
constexpr int kMaxListDepth = 32;

bool ReadListText(const std::string& native, std::string* text) {
  FILE* f = fopen(native.c_str(), "rb");
  if (!f) return false;
  char chunk[65536];
  size_t n;
  bool ok = true;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) {
    if ((long)(text->size() + n) > kMaxListBytes) {
      ok = false;
      break;
    }
    text->append(chunk, n);
  }
  if (ferror(f)) ok = false;
  fclose(f);
  return ok;
}

// Deepest element nesting of an XML text; comments, CDATA, declarations and
// quoted attribute values are skipped.
int ElementDepth(const std::string& text) {
  int depth = 0, deepest = 0;
  size_t i = 0;
  auto skipTo = [&](const char* end) {
    size_t at = text.find(end, i);
    i = at == std::string::npos ? text.size() : at + strlen(end);
  };
  while ((i = text.find('<', i)) != std::string::npos) {
    if (text.compare(i, 4, "<!--") == 0) {
      skipTo("-->");
    } else if (text.compare(i, 9, "<![CDATA[") == 0) {
      skipTo("]]>");
    } else if (text.compare(i, 2, "<?") == 0 || text.compare(i, 2, "<!") == 0) {
      skipTo(">");
    } else if (text.compare(i, 2, "</") == 0) {
      --depth;
      skipTo(">");
    } else {
      char quote = 0;
      size_t j = i + 1;
      for (; j < text.size(); ++j) {
        char c = text[j];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          break;
        }
      }
      bool selfClosing = j < text.size() && text[j - 1] == '/';
      if (!selfClosing && ++depth > deepest) deepest = depth;
      i = j;
    }
  }
  return deepest;
}

// Where an entry is installed, in one form for comparisons: forward slashes
// as backslashes, without regard to case.
std::string DestinationKey(const UpdateEntry& e) {
  std::string key = e.catalog + e.name;
  for (size_t i = 0; i < key.size(); ++i) {
    if (_ismbblead((unsigned char)key[i]) && i + 1 < key.size()) ++i;
    else if (key[i] == '/') key[i] = '\\';
    else key[i] = (char)tolower((unsigned char)key[i]);
  }
  return key;
}

bool IsHexDigest(const std::string& s) {
  if (s.size() != 32) return false;
  for (char c : s)
    if (!isxdigit((unsigned char)c)) return false;
  return true;
}
}  // namespace

std::string ReadIniValue(const std::string& file, const char* section, const char* key) {
  char value[kListsIniValueSize] = "";
  GetPrivateProfileStringA(section, key, "", value, sizeof value, file.c_str());
  return value;
}

bool IsNewerVersion(const std::string& local, const std::string& server) {
  auto scaled = [](const std::string& text) {
    double v = atof(text.c_str());
    // Rounded, so that 0.57 is 570 and not 569.999...
    return std::isfinite(v) ? std::llround(v * kVersionScale) : 0LL;
  };
  return scaled(server) > scaled(local);
}

bool LoadUpdateFileList(UpdateFileList* list, int kind, const char* path) {
  if (!list || !path || !*path) return false;
  std::string text;
  if (!ReadListText(platform::NativePath(path), &text) || ElementDepth(text) > kMaxListDepth) return false;
  TiXmlDocument document;
  document.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  if (document.Error()) return false;
  const TiXmlElement* root = document.FirstChildElement();
  if (!root || strcmp(root->Value(), "catalogs") != 0) return false;
  std::vector<std::unique_ptr<UpdateEntry>> entries;
  for (const TiXmlElement* catalog = root->FirstChildElement(); catalog; catalog = catalog->NextSiblingElement()) {
    auto entry = std::make_unique<UpdateEntry>();
    if (strcmp(catalog->Value(), "catalog") == 0 && Attribute(catalog, "type") == "2")
      entry->catalog = Attribute(catalog, "name");
    const TiXmlElement* item = catalog->FirstChildElement();
    if (item && strcmp(item->Value(), "item") == 0) {
      entry->name = Attribute(item, "name");
      entry->updatedate = Attribute(item, "updatedate");
      std::string size = Attribute(item, "size");
      if (!size.empty()) {
        char* end = nullptr;
        long long v = strtoll(size.c_str(), &end, 10);
        if (*end || v < 0) return false;
        entry->size = v;
      }
      std::string md5 = Attribute(item, "md5");
      if (!md5.empty()) {
        if (!IsHexDigest(md5)) return false;
        for (char& c : md5) c = (char)tolower((unsigned char)c);
        entry->md5 = md5;
      }
    }
    if (entry->name.empty()) continue;  // names no file
    // A name from the server must stay inside the program folder.
    if (!entry->catalog.empty() &&
        (!IsConfinedRelativePath(entry->catalog) || (entry->catalog.back() != '\\' && entry->catalog.back() != '/')))
      return false;
    if (kind == kNewList && !IsConfinedRelativePath(entry->name)) return false;
    entries.push_back(std::move(entry));
  }
  if (kind == kNewList) {
    // The two files that describe the update are installed by the updater
    // itself, after every listed file, and the update key and security
    // settings by nobody: a list that names them, or that names one
    // destination twice, is refused before anything is fetched.
    std::set<std::string> destinations;
    for (const auto& entry : entries) {
      std::string key = DestinationKey(*entry);
      if (key == "update.ini" || key == "updatefiles.xml" || IsProtectedUpdateFile(key) ||
          !destinations.insert(key).second)
        return false;
    }
  }
  for (auto& entry : entries) {
    if (kind == kNewList) {
      list->newEntries.push_back(std::move(entry));
    } else {
      std::string key = entry->Key();
      list->oldEntries.emplace(key, std::move(entry));  // the first of a key stays
    }
  }
  return true;
}

const UpdateEntry* FindOldEntry(const UpdateFileList& list, size_t index, const UpdateEntry** newEntry) {
  if (index >= list.newEntries.size()) {
    if (newEntry) *newEntry = nullptr;
    return nullptr;
  }
  const UpdateEntry* entry = list.newEntries[index].get();
  if (newEntry) *newEntry = entry;
  auto it = list.oldEntries.find(entry->Key());
  return it == list.oldEntries.end() ? nullptr : it->second.get();
}

bool NeedsDownload(const UpdateEntry& newEntry, const UpdateEntry* oldEntry) {
  return !oldEntry || strcmp(newEntry.updatedate.c_str(), oldEntry->updatedate.c_str()) > 0;
}

std::string EntryUrl(const std::string& serverUrl, const UpdateEntry& entry) {
  std::string url = serverUrl + entry.catalog + entry.name;
  for (size_t i = 0; i < url.size(); ++i) {
    if (_ismbblead((unsigned char)url[i]) && i + 1 < url.size()) ++i;  // a double-byte character
    else if (url[i] == '\\') url[i] = '/';
  }
  return url;
}

// ---------------------------------------------------------------- settings

UpdateSettings& TheUpdateSettings() {
  static UpdateSettings settings;
  return settings;
}

void UpdateSettings::Reset() {
  m_serverUrl.clear();
  m_currentVersion.clear();
  m_newVersion.clear();
  m_historyLogFile.clear();
  m_historyText.clear();
  m_clientProgram.clear();
  m_historyLoaded = false;
  m_constraint = false;
  m_result = kResultNotFinished;
}

bool UpdateSettings::Read() {
  std::string local = std::string(ProgramFolder) + "update.ini";
  std::string server = std::string(TempUpdateFolder) + "update.ini";
  m_constraint = ReadIniValue(server, "Update", "Constraint") == "1";
  m_currentVersion = ReadIniValue(local, "Update", "VERSION");
  m_newVersion = ReadIniValue(server, "Update", "VERSION");
  m_serverUrl = ReadIniValue(server, "Update", "IP");
  if (m_serverUrl.empty()) m_serverUrl = kDefaultServerUrl;
  if (m_serverUrl.back() != '/') m_serverUrl += '/';
  m_historyLogFile = ReadIniValue(server, "Update", "HistoryLogFile");
  // A history file name that would leave the temporary folder is dropped.
  if (!m_historyLogFile.empty() && !IsConfinedRelativePath(m_historyLogFile)) {
    UpdateLog.Write(LOG_FAILED, "更新日志文件名 %s 无效", m_historyLogFile.c_str());
    m_historyLogFile.clear();
  }
  // The client that is ended and started again is the installed one: the
  // local settings name it; the server's name only serves an installation
  // whose settings lack it, and only for a program that is installed.
  m_clientProgram = ReadIniValue(local, "Update", "AppName");
  if (m_clientProgram.empty() || !IsConfinedRelativePath(m_clientProgram)) {
    m_clientProgram = ReadIniValue(server, "Update", "AppName");
    if (!IsConfinedRelativePath(m_clientProgram) || !PathExists((std::string(ProgramFolder) + m_clientProgram).c_str()))
      m_clientProgram.clear();
  }
  return true;
}

bool UpdateSettings::FetchFiles() {
  std::vector<std::string> names;
  if (!m_historyLogFile.empty()) names.push_back(m_historyLogFile);
  names.push_back("UpdateFiles.xml");
  // With the update key installed the list comes with its signature.
  bool signedList = UpdateKeyInstalled();
  if (signedList) names.push_back(std::string("UpdateFiles.xml") + kSignatureSuffix);
  for (const std::string& name : names) {
    std::string url = m_serverUrl + name;
    for (char& c : url)
      if (c == '\\') c = '/';
    std::string target = std::string(TempUpdateFolder) + name;
    size_t slash = target.rfind('\\');
    if (slash != std::string::npos) CreatePath(target.substr(0, slash).c_str());
    UpdateLog.Write(LOG_NORMAL, "下载文件 %s 到 %s", url.c_str(), target.c_str());
    LONG error = 0;
    if (!DownloadToFile(url.c_str(), &error, target.c_str(), g_proxySettings)) {
      UpdateLog.Write(LOG_FAILED, "下载文件 %s 到 %s 失败[%ld]", url.c_str(), target.c_str(), (long)error);
      // A list without its signature is not left for anyone to read.
      if (signedList) DeleteFileA((std::string(TempUpdateFolder) + "UpdateFiles.xml").c_str());
      return false;
    }
  }
  if (signedList) {
    std::string list = std::string(TempUpdateFolder) + "UpdateFiles.xml";
    if (CheckUpdateSignature(list, list + kSignatureSuffix) != kSignatureValid) {
      DeleteFileA(list.c_str());
      return false;
    }
  }
  return true;
}

bool UpdateSettings::ReadHistoryText() {
  if (m_historyLoaded) return true;
  if (m_historyLogFile.empty()) return false;
  std::string path = std::string(TempUpdateFolder) + m_historyLogFile;
  FILE* f = fopen(platform::NativePath(path.c_str()).c_str(), "rb");
  if (!f) {
    UpdateLog.Write(LOG_FAILED, "打开更新日志文件 %s 失败", path.c_str());
    return false;
  }
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  bool failed = ferror(f) != 0;
  fclose(f);
  if (failed) {
    UpdateLog.Write(LOG_FAILED, "读取更新日志文件 %s 失败", m_historyLogFile.c_str());
    return false;
  }
  m_historyText = text;
  m_historyLoaded = true;
  return true;
}

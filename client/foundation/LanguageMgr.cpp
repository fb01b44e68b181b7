/*
 * Fills the public text structs from the language file, one section for each struct. Row tables
 * pair a key with a member pointer and a default, so LoadRows serves every section; for the menu
 * it also builds the map behind GetMenuText. The structs keep what the last load gave them, so a
 * change of language shows in them only after loading again.
 */
#include "client/foundation/LanguageMgr.h"

#include <windows.h>

#include "client/foundation/ConfigMgr.h"
#include "client/foundation/IniSection.h"

namespace {

std::string LanguageFile() { return CConfigMgr::Instance().GetLanguageFilePath(); }

template <class Texts, size_t N>
void LoadRows(const char* section, Texts& texts, const LanguageRow<Texts> (&rows)[N],
              std::map<std::string, std::string>* menuTable) {
  CIniSection reader;
  // The result can be ignored: if the file can't be opened the reader stays empty and every row
  // gets its default.
  reader.Load(LanguageFile(), section);
  for (const LanguageRow<Texts>& row : rows) {
    std::string& text = texts.*(row.text);
    // A key present with an empty value counts as found and gives an empty text, not the default.
    if (!reader.GetValue(text, row.key)) text = row.chineseDefault;
    if (menuTable != nullptr) (*menuTable)[row.key] = text;
  }
}

}  // namespace

CLanguageMgr::CLanguageMgr() = default;
CLanguageMgr::~CLanguageMgr() = default;

CLanguageMgr& CLanguageMgr::Instance() {
  static CLanguageMgr instance;
  return instance;
}

void CLanguageMgr::LoadLoginTexts() { LoadRows("Login", Login, kLoginRows, nullptr); }

void CLanguageMgr::LoadAllTexts() {
  LoadCustomTexts();
  LoadSystemTexts();
  LoadMenuTexts();
  LoadTipsTexts();
}

void CLanguageMgr::LoadCustomTexts() { LoadRows("Custom", Custom, kCustomRows, nullptr); }

void CLanguageMgr::LoadSystemTexts() {
  LoadRows("System", System, kSystemRows, nullptr);
  // Kind k stands at index k - 1, so kind 3 is "=". The signs are empty until this method has run.
  CompareSigns[0] = ">=";
  CompareSigns[1] = "<=";
  CompareSigns[2] = "=";
  CompareSigns[3] = "<";
  CompareSigns[4] = ">";
}

void CLanguageMgr::LoadMenuTexts() {
  m_menuTable.clear();
  LoadRows("Menu", Menu, kMenuRows, &m_menuTable);
}

void CLanguageMgr::LoadTipsTexts() { LoadRows("Tips", Tips, kTipsRows, nullptr); }

std::string CLanguageMgr::GetTipsText(const std::string& key, std::string def) {
  CIniSection reader;
  reader.Load(LanguageFile(), "Tips");
  std::string value;
  if (reader.GetValue(value, key)) return value;
  return def;
}

CString CLanguageMgr::GetLoginText(const char* key) {
  char buf[100] = {0};
  // This call ignores case in section and key names, unlike the exact match of CIniSection.
  GetPrivateProfileStringA("Login", key, "", buf, sizeof(buf), LanguageFile().c_str());
  return CString(buf);
}

std::string CLanguageMgr::GetMenuText(const std::string& key) const {
  if (key.empty()) return std::string();
  auto it = m_menuTable.find(key);
  return it == m_menuTable.end() ? std::string() : it->second;
}

std::string CLanguageMgr::GetColon() const { return CConfigMgr::Instance().GetLanguage() == 0 ? "：" : ":"; }

std::string CLanguageMgr::GetStar() const { return "*"; }

std::string CLanguageMgr::GetSpace() const { return CConfigMgr::Instance().GetLanguage() == 0 ? "" : " "; }

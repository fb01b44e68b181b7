#pragma once
// The texts shared by the whole client in the chosen language. Each row of
// the sections [Login], [Custom], [System], [Menu] and [Tips] of the language
// file has a named text; a row the file lacks takes its built-in Chinese
// default. The language file is asked of the configuration manager at every
// load and lookup, so it follows the current language flag.
#include <map>
#include <string>

#include <afx.h>

#include "client/foundation/LanguageTables.h"

class CLanguageMgr {
 public:
  CLanguageMgr();
  virtual ~CLanguageMgr();

  static CLanguageMgr& Instance();

  void LoadLoginTexts();
  void LoadAllTexts();  // Custom, System, Menu, Tips in this order
  void LoadCustomTexts();
  void LoadSystemTexts();
  void LoadMenuTexts();
  void LoadTipsTexts();

  // Read from the file at every call; nothing is cached.
  std::string GetTipsText(const std::string& key, std::string def);
  // At most 99 bytes of the [Login] value; empty when the key is missing.
  CString GetLoginText(const char* key);
  std::string GetMenuText(const std::string& key) const;
  std::string GetColon() const;  // "：" in Chinese, ":" in English
  std::string GetStar() const;   // "*"
  std::string GetSpace() const;  // empty in Chinese, " " in English

  // Named texts.
  LoginTexts Login;
  CustomTexts Custom;
  SystemTexts System;
  MenuTexts Menu;
  TipsTexts Tips;
  // Comparison signs of the comparison kinds 1 to 5.
  std::string CompareSigns[5];

 private:
  std::map<std::string, std::string> m_menuTable;
};

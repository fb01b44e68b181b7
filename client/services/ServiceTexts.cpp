/*
 * Reads single texts from the language file; a new CIniSection loads the section on every
 * LanguageText call.
 */
#include "client/services/ServiceTexts.h"

#include "client/foundation/IniSection.h"

std::string LanguageText(const char* section, const char* key, const char* fallback) {
  CIniSection texts;
  texts.LoadLanguageSection(section);
  return texts.GetString(key, fallback);
}

std::string SuccessText(const std::string& operation) { return operation + LanguageText("Custom", "sus", "成功"); }

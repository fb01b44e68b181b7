#pragma once
// Texts of the language file that the customer service windows show.
#include <string>

// The key's text in the section of the language file, or `fallback`.
std::string LanguageText(const char* section, const char* key, const char* fallback);
// The operation name followed by the success word ([Custom] "sus", "成功").
std::string SuccessText(const std::string& operation);

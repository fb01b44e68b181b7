#pragma once
// Reads one section of an ini-style text file into a map from key to value.
//
// Lines end at CR, LF or the end of the file and are trimmed of blanks and
// tabs; empty lines and lines starting with "#" are skipped. A header is a
// line longer than two characters that starts with "[" and ends with "]"; its
// name is taken exactly (case counts). Inside the wanted section a line is
// split at its first "=" into a trimmed key and value; lines without "=" are
// ignored and a later key replaces an earlier one. Only the first run of the
// wanted section is read: the next header with another name ends the reading.
// Texts are GBK bytes; nothing is converted.
#include <list>
#include <map>
#include <string>

#include <afx.h>

class CIniSection {
 public:
  CIniSection();
  ~CIniSection();

  // Adds the named section of the file to the key map (the map is not
  // cleared first). 0 on success, -1 when the file cannot be opened.
  int Load(const std::string& path, const std::string& section);
  // Load from the language file of the current language.
  int LoadLanguageSection(const std::string& section);

  std::string GetString(const std::string& key) const;
  std::string GetString(const std::string& key, const std::string& def) const;
  // True and the value when the key is present; false otherwise, leaving
  // `out` unchanged (first form) or setting it to `def` (second form).
  bool GetValue(std::string& out, const std::string& key) const;
  bool GetValue(std::string& out, const std::string& key, const std::string& def) const;
  CString GetText(const std::string& key, const std::string& def) const;
  // Stores or replaces a value in memory; the file is not written.
  void SetValue(const std::string& value, const std::string& key);
  bool HasKey(const std::string& key) const;

  // With an empty section name, collects every non-empty, non-comment
  // trimmed line of the file (headers included) under the empty name. With a
  // name, the lines of that section's first run, without its header.
  // 0 on success, -1 when the file cannot be opened.
  int LoadLines(const std::string& path, const std::string& section);
  bool GetLines(const std::string& section, std::list<std::string>& out) const;

 private:
  std::map<std::string, std::string> m_values;
  std::map<std::string, std::list<std::string>> m_lines;
};

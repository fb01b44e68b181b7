#pragma once
// The account-opening wizard's text files in the Setting folder: agreements
// read line by line and questionnaires read as sections (one section per
// question, one line per option). Plain GBK text; a line ends at CR, LF or
// the end of the file, and a CR LF pair ends one line.
#include <string>
#include <vector>

struct TextSection {
  std::string name;
  std::vector<std::string> lines;
};

// Removes spaces and tabs at both ends.
std::string TrimBlanks(const std::string& text);
// More than two characters, "[" first and "]" last.
bool IsSectionHeader(const std::string& text);
// With an empty section every trimmed line (empty and comment lines too);
// otherwise the lines of that section, empty and comment lines skipped.
// 0, or -1 when the file cannot be opened.
int ReadTextLines(std::vector<std::string>& lines, const std::string& file, const std::string& section);
// Every section (empty section name) or the one asked for; empty and comment
// lines skipped, lines before the first header belong to the first section.
// 0, or -1 (output emptied) when the file cannot be opened or the section
// is missing.
int ReadTextSections(std::vector<TextSection>& sections, const std::string& file, const std::string& section);

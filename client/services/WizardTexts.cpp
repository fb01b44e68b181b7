/*
 * Turns a text file into trimmed lines or named sections. Both readers load the whole file through
 * ReadRawLines, trim each line, and then walk the lines once with a small state that section
 * headers switch. Results are appended to the caller's vector, which is not emptied first.
 */
#include "client/services/WizardTexts.h"

#include <fstream>
#include <sstream>

#include "platform/paths.h"

namespace {
bool Blank(char c) { return c == ' ' || c == '\t'; }

bool ReadRawLines(const std::string& file, std::vector<std::string>& out) {
  // The Setting paths are written the Windows way.
  std::ifstream in(platform::NativePath(file.c_str()), std::ios::binary);
  if (!in) return false;
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      out.push_back(line);
      line.clear();
      // Skips the LF of a CR LF pair, so that "a", CR, LF, "b" gives two lines and not an empty
      // one between them.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  // The last line, empty when the file ends with a line end (or is empty).
  out.push_back(line);
  return true;
}

bool IsComment(const std::string& line) { return !line.empty() && line[0] == '#'; }
}  // namespace

// Working by bytes cannot split a GBK character, as neither a space nor a tab occurs as its second
// byte. Text of blanks alone becomes empty.
std::string TrimBlanks(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && Blank(text[begin])) ++begin;
  while (end > begin && Blank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

bool IsSectionHeader(const std::string& text) { return text.size() > 2 && text.front() == '[' && text.back() == ']'; }

int ReadTextLines(std::vector<std::string>& lines, const std::string& file, const std::string& section) {
  std::vector<std::string> raw;
  if (!ReadRawLines(file, raw)) return -1;
  bool collecting = false;
  for (const std::string& rawLine : raw) {
    const std::string line = TrimBlanks(rawLine);
    if (section.empty()) {
      lines.push_back(line);
      continue;
    }
    if (line.empty() || IsComment(line)) continue;
    if (IsSectionHeader(line)) {
      // The next header ends the wanted section, so a second section of the same name is not read.
      // A name that never occurs adds nothing and still returns 0.
      if (collecting) break;
      collecting = line.substr(1, line.size() - 2) == section;
      continue;
    }
    if (collecting) lines.push_back(line);
  }
  return 0;
}

int ReadTextSections(std::vector<TextSection>& sections, const std::string& file, const std::string& section) {
  std::vector<std::string> raw;
  if (!ReadRawLines(file, raw)) {
    sections.clear();
    return -1;
  }
  TextSection current;
  bool started = false, found = false;
  for (const std::string& rawLine : raw) {
    const std::string line = TrimBlanks(rawLine);
    if (line.empty() || IsComment(line)) continue;
    if (IsSectionHeader(line)) {
      if (started) {
        // Asked for "b" in [a] [b] [c], the header of c stores b and stops the reading.
        if (found) {
          sections.push_back(current);
          return 0;
        }
        if (section.empty()) sections.push_back(current);
      }
      // Lines before the first header stay with the first section.
      if (started) current.lines.clear();
      current.name = line.substr(1, line.size() - 2);
      started = true;
      if (!section.empty() && current.name == section) {
        found = true;
        current.lines.clear();
      }
      continue;
    }
    current.lines.push_back(line);
  }
  // No header follows the last section, so it is stored here. A file without any header stores
  // nothing.
  if (started && (section.empty() || (found && current.name == section))) sections.push_back(current);
  if (section.empty() || found) return 0;
  sections.clear();
  return -1;
}

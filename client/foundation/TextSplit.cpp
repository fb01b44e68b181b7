/*
 * Finds separators with find and rfind and copies out the text between or before them.
 */
#include "client/foundation/TextSplit.h"

#include <cstdlib>

void SplitString(std::string text, std::string sep, std::vector<std::string>* out, bool appendSep, bool skipEmpty) {
  if (out == nullptr || sep.empty()) return;
  if (appendSep) text += sep;
  std::string::size_type start = 0;
  for (;;) {
    std::string::size_type pos = text.find(sep, start);
    if (pos == std::string::npos) break;
    std::string piece = text.substr(start, pos - start);
    if (!(skipEmpty && piece.empty())) out->push_back(piece);
    // Steps over the whole separator, so two in a row give an empty piece: "a,,b" with appendSep
    // yields "a", "" and "b".
    start = pos + sep.size();
  }
}

std::string LeftOfNthLastChar(std::string text, char ch, int count) {
  if (count <= 0) return text;
  std::string::size_type pos = std::string::npos;
  std::string::size_type found = std::string::npos;
  for (int i = 0; i < count; ++i) {
    std::string::size_type next = text.rfind(ch, pos);
    if (next == std::string::npos) break;
    found = next;
    // rfind includes its start position; at 0 nothing lies further left, and pos - 1 would wrap to
    // npos and search from the end again.
    if (next == 0) break;
    pos = next - 1;
  }
  if (found == std::string::npos) return text;
  return text.substr(0, found);
}

/*
 * Splits formula source into coloured runs in one pass from left to right. ScanFormulaColours
 * finds tokens by byte position, CharCounter turns those positions into the characters the rich
 * edit counts in, and FormulaWordList decides whether a word is a keyword or a constant. Words
 * found in another letter case are also returned as rewrites. The scan changes neither the text
 * nor the lists.
 */
#include "formulary/manager/FormulaColouring.h"

#include <cstdlib>

namespace {

bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
bool IsWordStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsWordChar(unsigned char c) { return IsWordStart(c) || (c >= '0' && c <= '9'); }

// Characters of the rich edit before byte position bytes of text.
class CharCounter {
 public:
  explicit CharCounter(const char* text, int length) : m_text(text), m_length(length) {}
  // Counts on from the last position, so rising calls walk the text once; a smaller position
  // starts again at 0. With one double-byte character followed by "A", At(2) gives 1 and At(3)
  // gives 2.
  int At(int bytes) {
    if (bytes < m_byte) m_byte = m_chars = 0;
    while (m_byte < bytes && m_byte < m_length) {
      m_byte += IsLeadByte((unsigned char)m_text[m_byte]) && m_byte + 1 < m_length ? 2 : 1;
      ++m_chars;
    }
    return m_chars;
  }

 private:
  const char* m_text;
  int m_length;
  int m_byte = 0;
  int m_chars = 0;
};

}  // namespace

TokenFormat FormatOfToken(FormulaTokenKind kind) {
  switch (kind) {
    case TOKEN_COMMENT:
      return {0x008000, false};
    case TOKEN_NUMBER:
    case TOKEN_STRING:
      return {0xFF00FF, false};
    case TOKEN_KEYWORD:
      return {0xFF0000, false};
    case TOKEN_CONSTANT:
      return {0x000000, true};
    default:
      return {0x000000, false};
  }
}

void FormulaWordList::Append(const CString& text) {
  m_text += text;
  // The copy keeps the byte positions of m_text, so a position found in m_lower also serves
  // EntryAt.
  m_lower = m_text;
  m_lower.MakeLower();
}

void FormulaWordList::Reset() {
  m_text.Empty();
  m_lower.Empty();
}

int FormulaWordList::Lookup(const CString& word, bool caseSensitive) const {
  if (word.IsEmpty()) return -1;
  // The blanks on both sides keep "MA" from matching inside "EMA".
  CString key = " " + word + " ";
  if (!caseSensitive) {
    key.MakeLower();
    return m_lower.Find(key);
  }
  return m_text.Find(key);
}

// The position is that of the blank before the entry, hence the step of one.
CString FormulaWordList::EntryAt(int position, int length) const { return m_text.Mid(position + 1, length); }

ColourScan ScanFormulaColours(const CString& text, bool whole, const FormulaWordList& keywords,
                              const FormulaWordList& constants, bool caseSensitive, bool changeCase) {
  ColourScan scan;
  const char* s = text.GetString();
  const int n = text.GetLength();
  CharCounter chars(s, n);
  int previous = 0;  // end of the previous token, bytes
  // Puts a TOKEN_OTHER run over the gap since the previous token first, so the runs join up. In "+
  // 12" the number gives the runs 0 to 2 and 2 to 4.
  auto token = [&](int start, int end, FormulaTokenKind kind) {
    if (start > previous) scan.runs.push_back({chars.At(previous), chars.At(start), TOKEN_OTHER});
    scan.runs.push_back({chars.At(start), chars.At(end), kind});
    previous = end;
  };
  int i = 0;
  while (i < n) {
    unsigned char c = (unsigned char)s[i];
    if (c == '{' || (c == '/' && i + 1 < n && s[i + 1] == '*')) {
      if (!whole) {
        // Runs gathered so far are dropped, as the whole text will be scanned again.
        scan = ColourScan();
        scan.needsWholeText = true;
        return scan;
      }
      // A comment that is not closed runs to the end of the text.
      int end = n;
      if (c == '{') {
        for (int j = i + 1; j < n; ++j)
          if (s[j] == '}') {
            end = j + 1;
            break;
          }
      } else {
        for (int j = i + 2; j + 1 < n; ++j)
          if (s[j] == '*' && s[j + 1] == '/') {
            end = j + 2;
            break;
          }
      }
      token(i, end, TOKEN_COMMENT);
      i = end;
    } else if (c == '/' && i + 1 < n && s[i + 1] == '/') {
      int end = i + 2;
      while (end < n && s[end] != '\r') end += IsLeadByte((unsigned char)s[end]) && end + 1 < n ? 2 : 1;
      token(i, end, TOKEN_COMMENT);
      i = end;
    } else if (c == '"') {
      int end = i + 1;
      while (end < n && s[end] != '"' && s[end] != '\r' && s[end] != '\n')
        end += IsLeadByte((unsigned char)s[end]) && end + 1 < n ? 2 : 1;
      if (end < n && s[end] == '"') ++end;
      token(i, end, TOKEN_STRING);
      i = end;
    } else if (c >= '0' && c <= '9') {
      char* stop = nullptr;
      strtod(s + i, &stop);
      int end = stop ? (int)(stop - s) : i + 1;
      // The end must lie beyond i, or the loop would stand still.
      if (end <= i) end = i + 1;
      if (end > n) end = n;
      token(i, end, TOKEN_NUMBER);
      i = end;
    } else if (IsWordStart(c)) {
      int end = i + 1;
      while (end < n && IsWordChar((unsigned char)s[end])) ++end;
      CString word(s + i, end - i);
      FormulaTokenKind kind = TOKEN_OTHER;
      int found = keywords.Lookup(word, caseSensitive);
      const FormulaWordList* list = &keywords;
      if (found >= 0) {
        kind = TOKEN_KEYWORD;
      } else if ((found = constants.Lookup(word, caseSensitive)) >= 0) {
        kind = TOKEN_CONSTANT;
        list = &constants;
      }
      // An unlisted word adds no run; the next token's gap or the closing run covers it.
      if (kind != TOKEN_OTHER) {
        CString spelling = list->EntryAt(found, word.GetLength());
        if (!caseSensitive && changeCase && spelling != word) scan.rewrites.push_back({chars.At(i), spelling});
        token(i, end, kind);
      }
      i = end;
    } else {
      // The second byte of a double-byte character can equal "{" or a letter, so both bytes are
      // passed over together.
      i += IsLeadByte(c) && i + 1 < n ? 2 : 1;
    }
  }
  if (previous < n) scan.runs.push_back({chars.At(previous), chars.At(n), TOKEN_OTHER});
  return scan;
}

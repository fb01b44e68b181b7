#pragma once
// The colouring of formula source in the formula editor: the token runs of a
// range of text (comments, strings, numbers, keywords, constants, other
// text) with their colours, and the keyword and constant lists the words are
// looked up in. The editor applies the runs to its rich edit.
#include <afx.h>

#include <vector>

enum FormulaTokenKind {
  TOKEN_OTHER = 0,
  TOKEN_COMMENT,
  TOKEN_NUMBER,
  TOKEN_STRING,
  TOKEN_KEYWORD,
  TOKEN_CONSTANT,
};

// Windows colour values (red in the low byte) and bold flags of the tokens.
struct TokenFormat {
  COLORREF colour;
  bool bold;
};
TokenFormat FormatOfToken(FormulaTokenKind kind);

// A run in characters of the rich edit (a double-byte character counts once).
struct ColourRun {
  int start;
  int end;
  FormulaTokenKind kind;
};

// A word to be rewritten in the letter case of its list.
struct CaseRewrite {
  int start;  // characters
  CString word;
};

// A list of entries, each standing between blanks (" MA  EMA "), with its
// lower-case copy when the lookups ignore case.
class FormulaWordList {
 public:
  void Append(const CString& text);
  void Reset();
  // The byte position of " word " in the list, -1 when no whole entry matches.
  int Lookup(const CString& word, bool caseSensitive) const;
  // The entry's own spelling at a position Lookup gave.
  CString EntryAt(int position, int length) const;

 private:
  CString m_text;
  CString m_lower;
};

struct ColourScan {
  std::vector<ColourRun> runs;  // covers the whole text, in order
  std::vector<CaseRewrite> rewrites;
  // A "{" or "/*" met in a partial pass: the caller colours the whole text.
  bool needsWholeText = false;
};

// Scans text (GBK). whole: the text is the whole source, so block comments
// may be coloured; a partial pass that meets one asks for the whole text.
ColourScan ScanFormulaColours(const CString& text, bool whole, const FormulaWordList& keywords,
                              const FormulaWordList& constants, bool caseSensitive = false, bool changeCase = true);

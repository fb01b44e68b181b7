// The character rules of the formula language: every token in ASCII or in its
// full-width GBK form, blanks and comments, numbers, identifiers and the
// normalisation of names.
#include <cstdlib>

#include "formulary/engine/Expression.h"

namespace {

// In GBK each character of these full-width tables takes two bytes, and WideIndex walks them in
// pairs, so one single-byte character added here would shift every pair after it.
const char kFullWidthPunctuation[] = "！＠＃＄％＾＆＊（）｜｛｝：；＇＂“”＜＞《》〈〉，．。／？－＋＝";
const char kFullWidthDigits[] = "０１２３４５６７８９．。";
const char kFullWidthLetters[] = "ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ";
const char kFullWidthBlank[] = "　";
const char kAsciiPunctuation[] = "~!@#$%^&*()_+{}|:\"<>?`-=[]\\;',./ ";
constexpr int kFullWidthDigitCount = 10;

struct TokenForms {
  char ascii;
  const char* wide[3];
};

// MatchToken indexes this table by FormulaToken, so the rows must keep the order of that
// enumeration.
const TokenForms kTokens[TOKEN_COUNT] = {
    {'+', {"＋"}},
    {'-', {"－"}},
    {'*', {"＊"}},
    {'/', {"／"}},
    {'!', {"！"}},
    {'(', {"（"}},
    {')', {"）"}},
    {'|', {"｜"}},
    {';', {"；"}},
    {',', {"，"}},
    {':', {"："}},
    {'>', {"＞", "》", "〉"}},
    {'<', {"＜", "《", "〈"}},
    {'=', {"＝"}},
    {'.', {"．", "。"}},
    {'$', {"＄"}},
    {'#', {"＃"}},
    {' ', {"　"}},
    {'"', {"＂", "“", "”"}},
    {'\'', {"＇", "‘", "’"}},
};

bool IsLeadByte(BYTE b) { return b >= 0x80; }
bool IsAsciiLetter(BYTE b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
bool IsAsciiDigit(BYTE b) { return b >= '0' && b <= '9'; }

// The index of the double-byte character (first, second) in set, or -1.
int WideIndex(const char* set, BYTE first, BYTE second) {
  for (int i = 0; set[i] && set[i + 1]; i += 2)
    if ((BYTE)set[i] == first && (BYTE)set[i + 1] == second) return i / 2;
  return -1;
}

// The length of the character that starts at text + i.
int CharLength(const CString& text, int i) {
  if (i >= text.GetLength()) return 1;
  // A lead byte at the very end, or before a zero byte, counts as one byte, so a step from inside
  // the text does not pass its end.
  return IsLeadByte((BYTE)text[i]) && i + 1 < text.GetLength() && text[i + 1] != 0 ? 2 : 1;
}

// Works by whole characters, so the second byte of a pair is not mistaken for a character of its
// own. Both ３．５ and ３。５ become 3.5, and with letters set Ａ becomes A; other pairs are copied
// unchanged.
CString Normalize(const CString& text, bool letters) {
  CString result;
  for (int i = 0; i < text.GetLength();) {
    int length = CharLength(text, i);
    if (length == 2) {
      BYTE first = (BYTE)text[i], second = (BYTE)text[i + 1];
      int digit = WideIndex(kFullWidthDigits, first, second);
      int letter = letters ? WideIndex(kFullWidthLetters, first, second) : -1;
      if (digit >= 0) {
        result.AppendChar(digit < kFullWidthDigitCount ? (char)('0' + digit) : '.');
      } else if (letter >= 0) {
        result.AppendChar((char)('A' + letter));
      } else {
        result.AppendChar(text[i]);
        result.AppendChar(text[i + 1]);
      }
    } else {
      result.AppendChar(text[i]);
    }
    i += length;
  }
  return result;
}

}  // namespace

CString NormalizeDigits(const CString& text) { return Normalize(text, false); }

CString NormalizeName(const CString& text) { return Normalize(text, true); }

CString MakeKeyName(const CString& text) {
  CString key = NormalizeName(text);
  key.Trim();
  key.MakeUpper();
  return key;
}

// Splits the text without cutting a double-byte character. The head's length is tested before a
// piece is added, so it can end one byte over the limit: with limit 3, two letters and a
// double-byte character give 4, and limit comes back as 4.
CString CutAtCharBoundary(const CString& text, int& limit, CString* rest) {
  CString result, remainder;
  int end = (int)strnlen(text.GetString(), text.GetLength());
  for (int i = 0; i < end;) {
    BYTE b = (BYTE)text[i];
    int length = 1;
    bool kept;
    if (IsLeadByte(b) && i + 1 < end) {
      length = 2;
      kept = true;
    } else {
      // Other single bytes, such as control characters or a lone lead byte, go into neither the
      // result nor the rest.
      kept = IsAsciiLetter(b) || IsAsciiDigit(b) || (b && strchr(kAsciiPunctuation, b));
    }
    if (kept) {
      CString piece = text.Mid(i, length);
      if (result.GetLength() < limit) result += piece;
      else remainder += piece;
    }
    i += length;
  }
  limit = result.GetLength();
  if (rest) *rest = remainder;
  return result;
}

// Tokenize skips runs of separators, and the joiner follows each token, the last one too: "a,,b"
// with "," and ";" gives "a;b;".
CString ReplaceSeparators(const CString& text, LPCSTR separators, LPCSTR joiner) {
  CString result;
  int start = 0;
  for (;;) {
    CString token = text.Tokenize(separators ? separators : "", start);
    if (start < 0) break;
    result += token;
    if (joiner) result += joiner;
  }
  return result;
}

// ---------------------------------------------------------------- the recognisers

BYTE CExpression::ByteAt(int position) const {
  // Outside the text this gives 0, so the recognisers can look ahead to m_nPos + 1 without a
  // length check.
  if (position < 0 || position >= m_strText.GetLength()) return 0;
  return (BYTE)m_strText[position];
}

bool CExpression::AtEnd() const { return ByteAt(m_nPos) == 0; }

// Returns the bytes the token takes at the cursor, 1 or 2, or 0 for no match; moving the cursor is
// left to the caller.
int CExpression::MatchToken(FormulaToken token) const {
  BYTE first = ByteAt(m_nPos);
  const TokenForms& forms = kTokens[token];
  if (first == (BYTE)forms.ascii) return 1;
  if (!IsLeadByte(first)) return 0;
  BYTE second = ByteAt(m_nPos + 1);
  for (const char* wide : forms.wide)
    if (wide && (BYTE)wide[0] == first && (BYTE)wide[1] == second) return 2;
  return 0;
}

void CExpression::SkipComments() {
  for (;;) {
    BYTE b = ByteAt(m_nPos);
    while (b == ' ' || b == '\t' || b == '\r' || b == '\n') b = ByteAt(++m_nPos);
    bool block = b == '{' || (b == '/' && ByteAt(m_nPos + 1) == '*');
    bool line = b == '/' && ByteAt(m_nPos + 1) == '/';
    if (!block && !line) return;
    int start = m_nPos;
    m_nPos += b == '{' ? 1 : 2;
    if (line) {
      // A line comment ends at the line break, or with the text.
      while (!AtEnd() && ByteAt(m_nPos) != '\r' && ByteAt(m_nPos) != '\n') m_nPos += CharLength(m_strText, m_nPos);
      continue;
    }
    // Both block forms share this loop, so a closing brace also ends a slash-star comment, and
    // star-slash ends one opened by a brace. Comments do not nest.
    for (;;) {
      if (AtEnd()) {
        ReportError(-1033, start, m_nPos);
        return;
      }
      if (ByteAt(m_nPos) == '}') {
        m_nPos++;
        break;
      }
      if (ByteAt(m_nPos) == '*' && ByteAt(m_nPos + 1) == '/') {
        m_nPos += 2;
        break;
      }
      // Steps over whole characters, because the second byte of a GBK pair can have the code of a
      // closing brace and would end the comment too early.
      m_nPos += CharLength(m_strText, m_nPos);
    }
  }
}

void CExpression::SkipBlanks() {
  for (;;) {
    SkipComments();
    int start = m_nPos;
    for (;;) {
      BYTE b = ByteAt(m_nPos);
      if (b == ' ' || b == '\t' || b == '\r' || b == '\n') m_nPos++;
      else if (IsLeadByte(b) && WideIndex(kFullWidthBlank, b, ByteAt(m_nPos + 1)) == 0) m_nPos += 2;
      else break;
    }
    // A comment may follow a full-width blank.
    if (m_nPos == start) return;
  }
}

bool CExpression::StartsNumber() const {
  BYTE b = ByteAt(m_nPos);
  if (IsAsciiDigit(b) || b == '.') return true;
  return IsLeadByte(b) && WideIndex(kFullWidthDigits, b, ByteAt(m_nPos + 1)) >= 0;
}

// Passes the whole run of digits and points in either width, then atof reads as much of it as
// forms a number: 1.2.3 is passed entirely and gives 1.2. Signs and exponents are not part of the
// run.
double CExpression::ReadNumber() {
  int start = m_nPos;
  while (!AtEnd()) {
    BYTE b = ByteAt(m_nPos);
    if (IsAsciiDigit(b) || b == '.') m_nPos++;
    else if (IsLeadByte(b) && WideIndex(kFullWidthDigits, b, ByteAt(m_nPos + 1)) >= 0) m_nPos += 2;
    else break;
  }
  return atof(NormalizeDigits(m_strText.Mid(start, m_nPos - start)));
}

// Full-width digits are accepted here as well as by StartsNumber, so for text like １２ the order in
// which a caller asks the two decides.
bool CExpression::StartsIdentifier() const {
  BYTE b = ByteAt(m_nPos);
  if (IsAsciiLetter(b)) return true;
  BYTE second = ByteAt(m_nPos + 1);
  return IsLeadByte(b) && second != 0 && WideIndex(kFullWidthPunctuation, b, second) < 0;
}

CString CExpression::ReadIdentifier() {
  int start = m_nPos;
  for (;;) {
    BYTE b = ByteAt(m_nPos);
    if (IsAsciiLetter(b) || IsAsciiDigit(b)) {
      m_nPos++;
      continue;
    }
    BYTE second = ByteAt(m_nPos + 1);
    // The full-width blank is not in the punctuation table and needs its own test, or a name would
    // swallow the blank behind it.
    if (IsLeadByte(b) && second != 0 && WideIndex(kFullWidthPunctuation, b, second) < 0 &&
        WideIndex(kFullWidthBlank, b, second) < 0) {
      m_nPos += 2;
      continue;
    }
    break;
  }
  return m_strText.Mid(start, m_nPos - start);
}

// Tries the symbol first, then the word, and leaves the cursor moved only on a match. A negative
// doubleToken selects the double ampersand; otherwise the token must occur twice, each time in
// either width.
bool CExpression::MatchKeyword(const char* ascii, const char* wide, int doubleToken) {
  int start = m_nPos;
  if (doubleToken >= 0) {
    if (int first = MatchToken((FormulaToken)doubleToken)) {
      m_nPos += first;
      if (int second = MatchToken((FormulaToken)doubleToken)) {
        m_nPos += second;
        return true;
      }
      m_nPos = start;
    }
  } else if (ByteAt(m_nPos) == '&' && ByteAt(m_nPos + 1) == '&') {
    m_nPos += 2;
    return true;
  }
  if (StartsIdentifier()) {
    // The whole identifier is read before it is compared, so a name such as "order" is not taken
    // for the keyword "or".
    CString word = NormalizeName(ReadIdentifier());
    if (word.CompareNoCase(ascii) == 0 || word == wide) return true;
  }
  m_nPos = start;
  return false;
}

bool CExpression::MatchOr() { return MatchKeyword("or", "或", TOKEN_BAR); }

bool CExpression::MatchAnd() { return MatchKeyword("and", "并且", -1); }

int CExpression::CharLengthAt(int position) const { return CharLength(m_strText, position); }

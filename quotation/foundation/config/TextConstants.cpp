// Text constants of the market program.
#include "quotation/foundation/config/TextConstants.h"

#include <string.h>

// Keeps the shared GBK texts and looks characters up in the double-byte tables among them. Both
// lookups take the first two bytes of the text as one character and walk a table pair by pair
// until its terminator. Null text, or text shorter than two bytes, is never matched.
const char* const FullWidthSymbols = "！＠＃＄％＾＆＊（）｜｛｝：；＇＂“”＜＞《》〈〉，．。／？－＋＝";
const char* const FullWidthOperators = "（，＆｜！－＝＜＞《》〈〉";
const char* const FullWidthDigits = "０１２３４５６７８９．。";
const char* const FullWidthLetters = "ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ";
const char* const HalfWidthSymbols = "~!@#$%^&*()_+{}|:\"<>?`-=[]\\;',./ ";
const char* const DefaultFontFaces[3] = {"Tahoma", "MS Sans Serif", "Arial"};
const char* const EmptyCellText = " －";
const char* const IndicatorListPrompt = "请选择显示指标...";
CString ProfileFileName = "Orionel.ini";
const char* const CrashHandlerNames[2] = {"MainAppQuotation", "QuoteApp"};

bool IsInCharacterTable(const char* table, const char* text) {
  if (!table || !text || !text[0] || !text[1]) return false;
  // Steps of two stay on character boundaries, so the second byte of one character and the first
  // of the next cannot match together.
  for (const char* at = table; at[0] && at[1]; at += 2)
    if (at[0] == text[0] && at[1] == text[1]) return true;
  return false;
}

char FullWidthLetterToAscii(const char* text) {
  if (!text || !text[0] || !text[1]) return 0;
  for (int i = 0; FullWidthLetters[2 * i]; ++i)
    if (FullWidthLetters[2 * i] == text[0] && FullWidthLetters[2 * i + 1] == text[1]) return (char)('A' + i);
  return 0;
}

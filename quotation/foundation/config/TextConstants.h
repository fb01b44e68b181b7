#pragma once
// Text constants shared by the market program and its libraries: the
// character tables of the formula scanner, the default font faces, the
// placeholder texts of tables and lists, and the profile file name. All are
// GBK; the double-byte ones are full-width forms.
#include <afx.h>

extern const char* const FullWidthSymbols;    // 33 characters
extern const char* const FullWidthOperators;  // 13 characters
extern const char* const FullWidthDigits;     // 12 characters
extern const char* const FullWidthLetters;    // 26 characters
extern const char* const HalfWidthSymbols;    // 33 one-byte characters
extern const char* const DefaultFontFaces[3];
extern const char* const EmptyCellText;
extern const char* const IndicatorListPrompt;
// "Orionel.ini" until the application makes it the full path of its
// profile in the Setting folder.
extern CString ProfileFileName;
// The names under which the crash handler is installed, in that order; the
// last one names the dump file.
extern const char* const CrashHandlerNames[2];

// Whether a double-byte character at `text` is one of the characters of a
// table above.
bool IsInCharacterTable(const char* table, const char* text);
// The one-byte capital of a full-width capital letter, or 0.
char FullWidthLetterToAscii(const char* text);

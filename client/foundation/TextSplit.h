#pragma once
// Cutting texts at a separator, as the list settings, shortcut lists, panel
// lists and statement data of the client store them.
//
// The split functions take the text by value and append to the output vector
// (they never clear it). With `appendSep` the separator is appended to the
// text first, so the piece after the last separator counts; without it that
// remainder is dropped. With `skipEmpty` empty pieces are not appended. The
// separator is matched as a whole, byte by byte ("∧" is two bytes in GBK). An
// empty separator yields no pieces.
#include <string>
#include <vector>

#include <afx.h>

void SplitString(std::string text, std::string sep, std::vector<std::string>* out, bool appendSep, bool skipEmpty);

// The text before the count-th occurrence of `ch` counted from the end. With a
// count of 0, or when `ch` does not occur, the whole text; when the text holds
// fewer than `count` occurrences, the text before the first one.
std::string LeftOfNthLastChar(std::string text, char ch, int count);

// The same on framework strings; SplitToInts converts the pieces with atoi.
void SplitCString(std::vector<CString>* out, CString text, CString sep, bool appendSep, bool skipEmpty);
void SplitToInts(CString text, CString sep, std::vector<int>* out, bool appendSep, bool skipEmpty);

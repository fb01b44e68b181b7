#pragma once
// The character table of the pinyin initials ("Setting\pyjc.dat") the
// program ships: every character of the first level of the GB2312 set
// (0xB0A1 to 0xD7F9), whose order is the order of the pinyin readings, under
// the initial of its reading by the code ranges the initials start at.
#include <string>

namespace pinyintable {

// The initial of a first-level GB2312 character given as its two bytes (lead
// 0xB0 to 0xD7, trail 0xA1 to 0xFE); 0 for any other code.
char InitialOf(unsigned char lead, unsigned char trail);

// The table file's text: one section a letter with characters, "[A]" then
// "A=" and its characters separated by ",", lines ending in CR LF; GBK bytes.
std::string TableText();

}  // namespace pinyintable

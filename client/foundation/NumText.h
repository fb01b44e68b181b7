#pragma once
// Numbers to and from the texts that the key-value messages carry.
#include <cstdint>
#include <string>

// Written through a string stream in fixed notation with `precision` decimals
// (no effect on integers). `align` 'L'/'l' adjusts left, 'R'/'r' right, any
// other character keeps the stream's default. A `width` of 0xFFFF means none;
// otherwise the field is padded with `fill` to `width`.
std::string IntToStr(int32_t value, uint16_t precision = 2, uint16_t width = 0xFFFF, char fill = ' ', char align = 'L');
std::string DoubleToStr(double value, uint16_t precision = 8, uint16_t width = 0xFFFF, char fill = ' ',
                        char align = 'L');

// One number read from the start of the text (leading blanks skipped, reading
// stops at the first character that cannot continue it). Base 16 reads
// hexadecimal, 8 octal, anything else decimal. A text with no number at its
// start gives 0.
int32_t StrToInt(std::string text, int base = 10);
uint32_t StrToUInt(std::string text, int base = 10);
double StrToDouble(std::string text, int base = 10);

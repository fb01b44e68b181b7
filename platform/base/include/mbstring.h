/*
 * Declares string calls that step through text by character where plain byte functions would split
 * a two-byte pair. Lengths and limits come in two units, bytes and characters, so a count from one
 * family must be converted before it goes to the other.
 */
#pragma once
// Multi-byte string functions over GBK: a lead byte 0x81..0xFE and the byte
// after it form one character; case folding touches ASCII letters only.
#include <cstddef>
#include "platform/winstr.h"

int _ismbblead(unsigned int c);
int _ismbbtrail(unsigned int c);
// Needs the start of the string because GBK trail bytes overlap the lead range: in B0 B0 the same
// value is first lead, then trail.
int _ismbslead(const unsigned char* str, const unsigned char* current);
int _ismbstrail(const unsigned char* str, const unsigned char* current);
size_t _mbclen(const unsigned char* c);
size_t _mbslen(const unsigned char* str);
size_t _mbstrlen(const char* str);
unsigned char* _mbsinc(const unsigned char* current);
unsigned char* _mbsdec(const unsigned char* start, const unsigned char* current);
unsigned char* _mbsninc(const unsigned char* str, size_t count);
unsigned int _mbsnextc(const unsigned char* str);
// A GBK trail byte can equal an ASCII character such as the backslash, 0x5C, which a bytewise
// search would wrongly match.
unsigned char* _mbschr(const unsigned char* str, unsigned int c);
unsigned char* _mbsrchr(const unsigned char* str, unsigned int c);
unsigned char* _mbsstr(const unsigned char* str, const unsigned char* sub);
int _mbscmp(const unsigned char* a, const unsigned char* b);
int _mbsicmp(const unsigned char* a, const unsigned char* b);
int _mbsncmp(const unsigned char* a, const unsigned char* b, size_t count);  // count in characters
int _mbsnicmp(const unsigned char* a, const unsigned char* b, size_t count);
int _mbsnbcmp(const unsigned char* a, const unsigned char* b, size_t count);  // count in bytes
int _mbsnbicmp(const unsigned char* a, const unsigned char* b, size_t count);
unsigned char* _mbsupr(unsigned char* str);
unsigned char* _mbslwr(unsigned char* str);
unsigned char* _mbscpy(unsigned char* dest, const unsigned char* src);
unsigned char* _mbscat(unsigned char* dest, const unsigned char* src);
// The count is in characters, so the destination may need two bytes for each.
unsigned char* _mbsncpy(unsigned char* dest, const unsigned char* src, size_t count);
unsigned char* _mbsnbcpy(unsigned char* dest, const unsigned char* src, size_t count);
// For 41 B0 A1, two characters give 3 bytes; _mbsnccnt turns 3 bytes back into 2.
size_t _mbsnbcnt(const unsigned char* str, size_t count);  // bytes in the first count characters
size_t _mbsnccnt(const unsigned char* str, size_t count);  // characters in the first count bytes
size_t _mbsspn(const unsigned char* str, const unsigned char* set);
size_t _mbscspn(const unsigned char* str, const unsigned char* set);
unsigned char* _mbspbrk(const unsigned char* str, const unsigned char* set);
unsigned char* _mbstok(unsigned char* str, const unsigned char* delim);
unsigned char* _mbsrev(unsigned char* str);

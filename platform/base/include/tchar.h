/*
 * Maps the generic-text names onto char functions, so source written with them builds as narrow
 * text. Copying, comparing and formatting go to the byte-based C names, while searching, stepping
 * and case conversion go to the _mbs functions, which respect double-byte characters.
 */
#pragma once
// The generic-text names for narrow (MBCS) builds.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include "platform/wintypes.h"
#include "mbstring.h"

#define _TEXT(x) x
#define _tmain main
#define _tcslen strlen
// Counts characters, whereas _tcslen counts bytes: one double-byte character followed by "A" gives
// 2 here and 3 there. Size buffers with _tcslen.
#define _tcsclen _mbslen
#define _tcscpy strcpy
#define _tcsncpy strncpy
#define _tcscpy_s strcpy_s
#define _tcscat strcat
#define _tcsncat strncat
#define _tcscat_s strcat_s
#define _tcscmp strcmp
#define _tcsncmp strncmp
#define _tcsicmp _stricmp
#define _tcsnicmp _strnicmp
#define _tcscoll strcoll
#define _tcsdup _strdup
#define _tcsstr(a, b) ((char*)_mbsstr((const unsigned char*)(a), (const unsigned char*)(b)))
// A GBK trail byte can equal a backslash (0x5C), which a plain strchr would wrongly find inside a
// character.
#define _tcschr(a, c) ((char*)_mbschr((const unsigned char*)(a), (c)))
#define _tcsrchr(a, c) ((char*)_mbsrchr((const unsigned char*)(a), (c)))
#define _tcsinc(p) ((char*)_mbsinc((const unsigned char*)(p)))
#define _tcsdec(s, p) ((char*)_mbsdec((const unsigned char*)(s), (const unsigned char*)(p)))
#define _tcsupr(s) ((char*)_mbsupr((unsigned char*)(s)))
#define _tcslwr(s) ((char*)_mbslwr((unsigned char*)(s)))
#define _tcsspn strspn
#define _tcscspn strcspn
#define _tcspbrk strpbrk
#define _tcstok strtok
#define _tcsrev _strrev
#define _tcstol strtol
#define _tcstoul strtoul
#define _tcstod strtod
#define _tcsftime strftime
#define _ttoi atoi
#define _ttol atol
#define _ttof atof
#define _tstoi atoi
#define _tstof atof
#define _ttoi64 _atoi64
#define _itot _itoa
#define _ltot _ltoa
#define _stprintf sprintf
#define _sntprintf _snprintf
#define _stprintf_s sprintf_s
#define _vstprintf vsprintf
#define _vsntprintf _vsnprintf
#define _tprintf printf
#define _ftprintf fprintf
#define _stscanf sscanf
#define _tfopen fopen
#define _fgetts fgets
#define _fputts fputs
// The ctype functions need a value from 0 to 255 or EOF, so cast a char to _TUCHAR first.
#define _istdigit isdigit
#define _istalpha isalpha
#define _istspace isspace
#define _istalnum isalnum
#define _istupper isupper
#define _istlower islower
#define _totupper toupper
#define _totlower tolower
#define _tgetenv getenv
typedef char _TCHAR;
typedef unsigned char _TUCHAR;
typedef char _TSCHAR;
typedef int _TINT;

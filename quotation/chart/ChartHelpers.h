#pragma once
// The small shared routines of the chart library: signed number texts with
// their placeholder rules, quote-item values and style flags by item id,
// packed dates, weekday texts, the error file, and gradient and bar
// drawing. The formatters never fail: a bad divisor gives the placeholder.
#include <afxcmn.h>
#include <afxwin.h>
#include <stdint.h>
#include <time.h>

#include "quotation/foundation/helpers/Periods.h"
#include "quotation/foundation/stocks/CodeInfo.h"

class CQVBourseInfo;

// Flags of FormatDoubleValue and FormatLongValue.
namespace FormatFlag {
constexpr int NoPlus = 1;       // a space for a value above the reference
constexpr int NoMinus = 2;      // a space for a value below it
constexpr int Percent = 4;      // a '%' after the number
constexpr int BlankIfZero = 8;  // a single space instead of the placeholder
}  // namespace FormatFlag

// The placeholder of a missing value, " －".
CString GetEmptyValueText();

// The text of a value against a reference: a sign, then |value| / divisor
// with `decimals` decimals (a negative count pads the integer with zeros).
// The double form truncates a whole-number magnitude; the long form rounds.
// `out` holds at least 64 characters.
void FormatDoubleValue(double value, double reference, int divisor, int decimals, char* out, int flags);
void FormatLongValue(long value, long reference, int divisor, int decimals, char* out, int flags);

// Whether any item of the zero-terminated list sets a bit of either flag word.
bool GetItemStyleFlags(const int16_t* items, uint32_t& first, uint32_t& second);

// The value of a quote item (column id) from an instrument's real-time
// values; prices divided by the price unit, volumes by the code's volume
// unit. 0 without values or a price unit, and for unknown ids.
double GetItemValue(const RealTimeItemInput* record, const StockUserInfo* stock, double priceUnit, int item);

// A packed date as a local calendar time: more than 8 digits is YYMMDDhhmm
// counted from 1990, YYYYMMDD (year above 1899) is midnight of that day,
// anything else MMDDhhmm in the current year; -1 for an impossible date.
// 64-bit, so the ten-digit form holds every year up to 2203.
int64_t PackedDateToTimeValue(int64_t number);

// "日" to "六" for 1 to 7; empty otherwise.
CString GetWeekdayText(int day);

// Appends "***DDhhmmss***", the bytes and the four characters "\r\n" to
// "error.dat" of the program folder; nothing for a length below 1.
void WriteErrorRecord(const void* bytes, int length);

void FillGradientLines(CDC* dc, const RECT& rect, int direction, int fade, COLORREF colour);
// Style 1: a column with a depth of a quarter of its width in the colour
// that `fade` carries; any other style gradient lines fading downward.
void DrawBar(CDC* dc, const RECT& rect, int style, float fade, COLORREF colour);

// How DrawSignedText draws.
struct SignedTextStyle {
  COLORREF colour = CLR_INVALID;  // CLR_INVALID: the rise, fall or level colour by the sign
  bool keepSign = false;
  bool rightAlign = false;
  bool arrow = false;  // an arrow 10 pixels left of a signed text
  int height = 0;      // the arrow is centred in it (0: the text height)
  RECT clip{};         // right and bottom limits over a background (empty: none)
  COLORREF background = CLR_INVALID;
};
// Draws a value text whose first character may be a sign; answers its width.
int DrawSignedText(CDC* dc, const char* text, int x, int y, const SignedTextStyle& style);
void FillGradientRect(CDC* dc, const RECT& rect, COLORREF from, COLORREF to, bool vertical);

// Flags of DrawImage.
namespace ImageFlag {
constexpr UINT DottedFrame = 2;  // a dotted frame in the chart frame colour first
}
// Draws image `index` of the list at (x, y); with ImageFlag::DottedFrame a
// dotted frame goes first, around `frame` or (x - 1, y) to (x + 10, y + 13)
// when none is given, and the flag is not passed on to the list.
BOOL DrawImage(CDC* dc, CImageList* images, int index, int x, int y, UINT flags, const RECT* frame = nullptr);

// The application's profile through section and key names of the string
// table; 0 (the default for the read) when a name or the application is
// missing.
int GetProfileIntById(UINT sectionId, UINT keyId, int defaultValue);
BOOL WriteProfileIntById(UINT sectionId, UINT keyId, int value);
BOOL WriteProfileStringById(UINT sectionId, const char* key, const char* value);
inline int GetFontAddSize() { return 0; }
// The help text of a key from "HelpID.cfg" of the Setting folder.
CString GetHelpText(const char* key);

// For each code of `keys` with a non-empty value in `section` of `file`
// that the stock index knows under `codeType`, every part of the value
// (split at ',', trimmed, at most 16 characters) becomes one more record of
// `market` after its records: a copy of the stock named by the part, with
// its search letters rebuilt. Answers the number of records added.
int AddStockAliases(const CStringArray& keys, const char* section, const char* file, short codeType,
                    CQVBourseInfo* market);

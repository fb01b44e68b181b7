// Amounts, percentages, Chinese capitals, dates and times, input checks, URL
// decoding.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "client/foundation/AmountText.h"
#include "client/foundation/Formatting.h"
#include "support.h"

namespace {

// One call of FormatNumberText with its result; group turns the thousands commas on.
struct NumberCase {
  const char* text;
  bool group;
  // Missing decimals are filled with zeros up to this count.
  int minDec;
  // Digits beyond this count are rounded off. With both counts 0 nothing is rounded and only
  // trailing zeros go: "1.2500" gives "1.25".
  int maxDec;
  const char* expected;
};

TEST(FormatNumberText, RoundsGroupsAndPads) {
  // Rounding works on the decimal digits of the text, halves going away from zero: "-0.005" gives
  // "-0.01", and "9.995" carries into the integer part and gives "10.00". A double could not hold
  // 9.995 exactly. An empty text gets its decimals but no leading zero.
  const NumberCase cases[] = {
      {"2345678.901", true, 2, 2, "2,345,678.90"},
      {"1234.5678", true, 2, 2, "1,234.57"},
      {"12", true, 2, 2, "12.00"},
      {"-0.005", true, 2, 2, "-0.01"},
      {"9.995", true, 2, 2, "10.00"},
      {".5", true, 2, 2, "0.50"},
      {"", true, 2, 2, ".00"},
      {"-1234567", true, 2, 2, "-1,234,567.00"},
      {"123", true, 2, 2, "123.00"},
      {"1.2500", false, 0, 0, "1.25"},
      {"3.000", false, 0, 0, "3"},
      {"2.5", false, 0, 0, "2.5"},
      {"1.23456", false, 0, 3, "1.235"},
      {"1.2", false, 0, 3, "1.2"},
      // An integer part of any length keeps all its digits.
      {"123456789012345678901234567890123456789012345678901234567890", true, 0, 0,
       "123,456,789,012,345,678,901,234,567,890,123,456,789,012,345,678,901,234,567,890"},
  };
  for (const NumberCase& c : cases)
    EXPECT_EQ(FormatNumberText(c.text, c.group, c.minDec, c.maxDec), c.expected)
        << "'" << c.text << "' " << c.group << " " << c.minDec << " " << c.maxDec;
}

TEST(FormatAmount, Forms) {
  EXPECT_EQ(FormatAmount(2345678.0, 2), "2345678.00");
  EXPECT_EQ(FormatAmountText("2345678", 2), "2,345,678.00");
  // Unlike FormatNumberText above, an empty amount gets its leading zero.
  EXPECT_EQ(FormatAmountText("", 2), "0.00");
  EXPECT_EQ(FormatAmountText("1.5E3", 4), "1500.00");
  EXPECT_EQ(FormatRoundedAmount(0.0000004, 2), "0.00");
  // A negative amount that rounds to zero loses its sign, so no "-0.00" appears.
  EXPECT_EQ(FormatRoundedAmount(-0.0000004, 2), "0.00");
  EXPECT_EQ(FormatRoundedAmount(1234.567, 2), "1,234.57");
  EXPECT_EQ(FormatDecimals(2.0, 0), "2");
  EXPECT_EQ(FormatDecimals(1.23456, 3), "1.235");
  EXPECT_EQ(FormatPercentText("0.1234", 2), "12.34%");
  EXPECT_EQ(FormatPercentText("1.5E-1", 1), "15.0%");
  EXPECT_EQ(FormatPercent("0.5", 0), "50%");
  EXPECT_EQ(FormatDouble3(1.23456), "1.235");
  EXPECT_EQ(Int64ToText(-9000000000LL), "-9000000000");
  EXPECT_EQ(TextToInt64("9000000000"), 9000000000LL);
  EXPECT_EQ(RemoveCommas("1,234,567.00"), "1234567.00");
  // Trailing zeros do not count: of "1200" the "12" remains.
  EXPECT_EQ(SignificantLength("1200"), 2);
  EXPECT_EQ(GetDecimalCount(3.0), 0);
  EXPECT_EQ(GetDecimalCount(1.25), 2);
  // The value lies 1e-10 below 3, well within the epsilon of 1e-7, so it counts as 3 and is not
  // cut to 2.
  EXPECT_EQ(TruncateWithEpsilon(2.9999999999, 0.0000001), 3);
  // The limit is 0.000001 in either direction and itself still counts as zero.
  EXPECT_TRUE(IsZeroValue(-0.000001));
  EXPECT_FALSE(IsZeroValue(0.0000011));
  // A difference of 1e-7 is inside the tolerance of 1e-6, so the two are equal; otherwise 1 means
  // the first is greater and -1 that it is smaller.
  EXPECT_EQ(CompareDouble(1.0, 1.0000001, 0.000001), 0);
  EXPECT_EQ(CompareDouble(2.0, 1.0, 0.000001), 1);
  EXPECT_EQ(CompareDouble(1.0, 2.0, 0.000001), -1);
}

TEST(FormatAmount, BusinessAmountTexts) {
  double v = 0;
  // Only a capital E is taken as the exponent sign, and the exponent must be a whole number.
  EXPECT_FALSE(ParseScientific("1.5e3", v));
  EXPECT_FALSE(ParseScientific("1E3.5", v));
  ASSERT_TRUE(ParseScientific("15E2", v));
  EXPECT_DOUBLE_EQ(v, 1500);
  // Empty stays empty here, where FormatAmountText gives "0.00".
  EXPECT_EQ(FormatMoneyText(""), "");
  EXPECT_EQ(FormatMoneyText(".5"), "0.50");
  EXPECT_EQ(FormatMoneyText("-.5"), "-0.50");
  EXPECT_EQ(FormatMoneyText("1.2345E6"), "1,234,500.00");
  // The next two functions change their argument in place, so t is set again before the second.
  std::string t = "1234.5";
  FormatAmountTwoDecimals(t);
  EXPECT_EQ(t, "1,234.50");
  t = "2E2";
  NormalizeAmountText(t);
  EXPECT_EQ(t, "200.00");
}

struct RoundCase {
  double value;
  double expected;
};

TEST(RoundToDecimals, KeepsTwoDecimals) {
  // The third decimal decides: 5 still goes down and 6 goes up, so 1.2351 gives 1.23 and 1.2361
  // gives 1.24. Negative values are not treated as a mirror image: -1.2371 gives -1.23.
  const RoundCase cases[] = {
      {1.2349, 1.23},
      {1.2351, 1.23},
      {1.2361, 1.24},
      {-1.2371, -1.23},
      // Large amounts round in 64 bits instead of overflowing.
      {30000000.126, 30000000.13},
      {987654321.984, 987654321.98},
  };
  for (const RoundCase& c : cases) {
    double v = c.value;
    RoundToDecimals(v, 2);
    // The result carries an extra 0.000000001. Near 987654321.98 neighbouring doubles are about
    // 1.2e-7 apart, so there the tolerance accepts just the one nearest value.
    EXPECT_NEAR(v, c.expected + 0.000000001, 1e-7) << c.value;
  }
  // Times 100 this is far beyond 64 bits; the value must come back unchanged, hence the exact
  // comparison.
  double huge = 1e300;
  RoundToDecimals(huge, 2);
  EXPECT_EQ(huge, 1e300);
}

TEST(MoneyToChineseUpper, Amounts) {
  // Whole yuan end in "整". Zeros inside the number collapse to one "零", as in 1001.5, and 10.05
  // needs one for its missing jiao. Below one yuan the "元" is left out. Zero, negative and too
  // large amounts give an empty text.
  const std::pair<double, const char*> cases[] = {
      {1234.56, "壹仟贰佰叁拾肆元伍角陆分"},
      {100, "壹佰元整"},
      {1001.5, "壹仟零壹元伍角"},
      {100000000, "壹亿元整"},
      {100000, "壹拾万元整"},
      {10.05, "壹拾元零伍分"},
      {0.5, "伍角"},
      {0, ""},
      {-1, ""},
      {1e14, ""},  // 17 digits in fen
  };
  for (const auto& c : cases) EXPECT_EQ(MoneyToChineseUpper(c.first), c.second) << c.first;
}

TEST(DateTimeText, Conversions) {
  // Five digits are read as a one-digit hour, which is not padded. Texts that are not five or six
  // digits come back unchanged, as the next cases show.
  EXPECT_EQ(FormatTimeText("93015"), "9:30:15");
  EXPECT_EQ(FormatTimeText("093015"), "09:30:15");
  EXPECT_EQ(FormatTimeText("09:30"), "09:30");
  EXPECT_EQ(FormatTimeText("1234"), "1234");
  EXPECT_EQ(FormatDateText("20240105"), "2024-01-05");
  EXPECT_EQ(FormatDateText("2024015"), "2024015");
  EXPECT_EQ(SecondsToTimeText(3661), "01:01:01");
  // 90000 is 86400 + 3600, so whole days drop out and one hour remains.
  EXPECT_EQ(SecondsToTimeText(90000), "01:00:00");

  SYSTEMTIME t = {};
  ParseDateTimeCompact("20240105 09:30:15.250", t);
  EXPECT_EQ(t.wYear, 2024);
  EXPECT_EQ(t.wMonth, 1);
  EXPECT_EQ(t.wDay, 5);
  EXPECT_EQ(t.wHour, 9);
  EXPECT_EQ(t.wMinute, 30);
  EXPECT_EQ(t.wSecond, 15);
  EXPECT_EQ(t.wMilliseconds, 250);
  std::string compact;
  FormatDateCompact(t, compact);
  EXPECT_EQ(compact, "20240105");
  EXPECT_EQ(FormatDateDashed(t), "2024-01-05");
  EXPECT_EQ(FormatTimeOfDay(t), "09:30:15");

  SYSTEMTIME d = {};
  // Set beforehand to show that a text holding only a date leaves the time alone.
  d.wHour = 7;
  ParseDateTimeCompact("2023123109", d);  // 10 characters: the date only
  EXPECT_EQ(d.wYear, 2023);
  EXPECT_EQ(d.wDay, 31);
  EXPECT_EQ(d.wHour, 7);
  SYSTEMTIME e = {};
  ParseDateTimeDashed("2024-03-01 23:59:58.007", e);
  EXPECT_EQ(e.wMonth, 3);
  EXPECT_EQ(e.wSecond, 58);
  EXPECT_EQ(e.wMilliseconds, 7);
  // First minus second: 26 days to the end of January, 29 in the leap February and 1 in March make
  // 56. The extra 14 and a half hours do not count, in either direction.
  EXPECT_EQ(DaysBetweenTimes(e, t), 56);
  EXPECT_EQ(DaysBetweenTimes(t, e), -56);

  // The clock decides the content, so only the lengths are checked.
  EXPECT_EQ(GetLocalTimeText(false).size(), 6u);
  EXPECT_EQ(GetTimeText().size(), 8u);
  const std::string stamp = AppendTimeStamp("P");
  EXPECT_EQ(stamp.size(), 9u);
  EXPECT_EQ(stamp[0], 'P');
}

// Each part is read only where the text is long enough to hold it; what is
// not read keeps its value (here 7 everywhere).
TEST(DateTimeText, PartsByLength) {
  // Compact text yields the date from 10 characters, the time from 17 and the milliseconds from
  // 21; dashed text from 10, 19 and 23. The rows lie on and just below these limits.
  struct {
    bool dashed;
    const char* text;
    std::vector<int> parts;  // year month day hour minute second milliseconds
  } cases[] = {
      {false, "20240105 09:30:15.250", {2024, 1, 5, 9, 30, 15, 250}},
      {false, "20240105 09:30:15.25", {2024, 1, 5, 9, 30, 15, 7}},
      {false, "20240105 09:30:15", {2024, 1, 5, 9, 30, 15, 7}},
      {false, "20240105 09:30:1", {2024, 1, 5, 7, 7, 7, 7}},
      {false, "202401051", {7, 7, 7, 7, 7, 7, 7}},
      {true, "2024-03-01 23:59:58.007", {2024, 3, 1, 23, 59, 58, 7}},
      {true, "2024-03-01 23:59:58.123", {2024, 3, 1, 23, 59, 58, 123}},
      {true, "2024-03-01 23:59:58", {2024, 3, 1, 23, 59, 58, 7}},
      {true, "2024-03-01 23:59:5", {2024, 3, 1, 7, 7, 7, 7}},
      {true, "2024-03-01", {2024, 3, 1, 7, 7, 7, 7}},
  };
  for (const auto& c : cases) {
    // The weekday is filled too but not compared. Since 7 is also what ".007" gives, the row with
    // ".123" is the one that proves the milliseconds are read.
    SYSTEMTIME t{7, 7, 7, 7, 7, 7, 7, 7};
    if (c.dashed) ParseDateTimeDashed(c.text, t);
    else ParseDateTimeCompact(c.text, t);
    EXPECT_EQ(std::vector<int>({t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds}), c.parts)
        << c.text;
  }
}

TEST(InputChecks, Table) {
  // An empty text holds no character that is not a digit, so it passes; IsNumericText needs at
  // least one digit after trimming.
  EXPECT_TRUE(IsAllDigits(""));
  EXPECT_FALSE(IsNumericText("  "));
  EXPECT_TRUE(IsNumericText(" 123 "));
  // Surrounding blanks and tabs are ignored; what remains must be 11 digits.
  EXPECT_TRUE(IsMobileNumber(" 13912345678\t"));
  EXPECT_FALSE(IsMobileNumber("1391234567"));
  EXPECT_TRUE(IsPostCode("100032"));
  EXPECT_FALSE(IsPostCode("10003a"));
  EXPECT_TRUE(IsNotBlank(" x "));
  EXPECT_TRUE(ContainsNoCase("Shanghai Gold", "GOLD"));
  EXPECT_TRUE(ContainsNoCase("abc", ""));
  EXPECT_FALSE(ContainsNoCase("abc", "abd"));

  // Some ASCII signs and Chinese punctuation are refused, while letters, digits, blanks, "-" and
  // "@" pass. The check goes by whole GBK characters: 0x7C is "|" on its own but a trail byte
  // after 0xB0.
  const std::pair<const char*, bool> texts[] = {
      {"a+b", false},
      {"上海，浦东", false},
      {"上海市浦东新区", true},
      {"Room 12-3", true},
      {"x`y", false},
      {"a|b", false},
      {"引号“", false},
      {"省略…", false},
      {"a@b.com", true},
      // A trail byte equal to a refused byte does not count on its own.
      {"\xB0\x7C", true},
  };
  for (const auto& c : texts) EXPECT_EQ(IsValidInputText(c.first), c.second) << c.first;
}

TEST(OtherFunctions, TextHelpers) {
  EXPECT_EQ(FirstChar(""), 0);
  EXPECT_EQ(FirstChar("ab"), 'a');
  EXPECT_EQ(FormatBracketed("Tag", "text"), "[Tag]text");
  EXPECT_EQ(StripExtension("a.b.txt"), "a.b");
  EXPECT_EQ(StripExtension("noext"), "noext");

  // Empty pieces at the start and in the middle are kept, while a separator at the very end adds
  // none. The return value tells whether there was any piece.
  const std::pair<const char*, std::vector<std::string>> splits[] = {
      {"a,,b", {"a", "", "b"}}, {"a,b,", {"a", "b"}}, {",a", {"", "a"}}, {"", {}}};
  for (const auto& c : splits) {
    std::vector<std::string> pieces;
    EXPECT_EQ(SplitByText(c.first, ',', pieces), !c.second.empty());
    EXPECT_EQ(pieces, c.second) << c.first;
  }

  // Filled with 9 so that a field the parser leaves alone would show.
  RECT r = {9, 9, 9, 9};
  ParseRectText("1,2,3,4", r);
  EXPECT_EQ(r.left + r.top + r.right + r.bottom, 10);
  ParseRectText("1,2,3", r);
  // With fewer than four numbers the whole rectangle is cleared; the OR is 0 only if all four
  // fields are.
  EXPECT_EQ(r.left | r.top | r.right | r.bottom, 0);
}

TEST(DecodeUrlText, EscapesAndEnd) {
  // An escaped plus stays a plus while a bare one becomes a blank, and a line feed is widened to
  // "\r\n".
  EXPECT_EQ(DecodeUrlText("a%2Bb+c%0Ad"), "a+b c\r\nd");
  // UTF-8 bytes come out as GBK.
  EXPECT_EQ(DecodeUrlText("%E9%BB%84%E9%87%91"), "黄金");
  // A trailing or incomplete escape stays as it is; nothing is read past the end.
  EXPECT_EQ(DecodeUrlText("50%"), "50%");
  EXPECT_EQ(DecodeUrlText("50%4"), "50%4");
  EXPECT_EQ(DecodeUrlText("%zz"), "%zz");
}

TEST(StartProgram, StartsWithArgumentsAndReportsFailure) {
  TempDir dir;
  const std::string marker = dir / "started.txt";
  int err = 0;
  // The quoted part must reach the shell as one argument. The word after it becomes $0, so the
  // marker file shows that both arguments arrived.
  const int pid = StartProgram("/bin/sh", "-c \"echo $0 > " + marker + "\" hello", false, &err);
  EXPECT_GT(pid, 0);
  // The program runs on its own after the start, so the file is awaited for up to 200 * 10 ms,
  // about two seconds.
  for (int i = 0; i < 200 && ReadFileBytes(marker).empty(); ++i) usleep(10000);
  EXPECT_EQ(ReadFileBytes(marker), "hello\n");
  err = 0;
  EXPECT_EQ(StartProgram("/nonexistent/program", "x", false, &err), -1);
  EXPECT_NE(err, 0);
  // The error pointer may be null.
  EXPECT_EQ(StartProgram("/nonexistent/program", "", true, nullptr), -1);
  const uint32_t version = GetOsVersion();
  EXPECT_GE(version & 0xFFFF, 5u);  // the major version in the low half
}

}  // namespace

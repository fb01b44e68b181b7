// The library helpers: number texts, packed dates, quote items, the
// two-file ini helpers and the glyph and aligned-text drawing.
#include <gtest/gtest.h>
#include <time.h>

#include <string>
#include <vector>

#include "platform/user_resources.h"
#include "quotation/chart/ChartHelpers.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/tests/support.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/stocks/StockManager.h"

namespace {

// Checks the chart library's helpers by calling them with fixed inputs and comparing the texts,
// numbers, file bytes and pixels that come back. Many tests walk a table of cases and name the
// failing case in the message. The ini tests write small files through IniTest::Write, then look
// at them through the helpers or as raw bytes. The drawing tests paint on memory surfaces with
// settings that InitProperties has filled beforehand. Some tests change state shared by the whole
// program, such as the application's profile name, the registered strings or a frame colour, and
// reset it at their end because later tests meet the same objects.
TEST(NumberTexts, SignsDecimalsAndPlaceholders) {
  struct Case {
    const char* name;
    bool asDouble;
    long value, reference;
    int divisor, decimals, flags;
    const char* text;
  } cases[] = {
      {"two decimals", false, 1234, 1000, 100, 2, 0, "+12.34"},
      {"percent", false, 1234, 1000, 100, 2, 4, "+12.34%"},
      {"zero padded", false, -5, 0, 1, -3, 0, "-005"},
      {"no minus", false, -5, 0, 1, -3, 2, " 005"},
      {"at the reference", false, 7, 7, 1, 0, 0, " 7"},
      {"zero", false, 0, 0, 1, 2, 0, " －"},
      {"zero blank", false, 0, 0, 1, 2, 8, " "},
      {"bad divisor", false, 5, 0, -3, 2, 0, " －"},
      {"long rounds", false, 260, 0, 100, 0, 0, "+3"},
      {"double truncates", true, 260, 0, 100, 0, 0, "+2"},
      {"whole part zero", true, 40, 0, 100, 0, 0, " －"},
      {"double decimals", true, -1234, 0, 1000, 1, 1, "-1.2"},
  };
  // The sign comes from comparing value with reference: 1234 against 1000 gives a plus, 7 against
  // 7 a space. The number is value / divisor, so 1234 / 100 shows as 12.34, and decimals of -3
  // pads a whole number to three digits, 5 to 005. Flag 2 puts a space for the minus, 4 adds a
  // percent sign and 8 leaves a zero blank instead of showing the dash.
  for (const Case& c : cases) {
    char out[64] = {};
    // The two functions part ways when digits are dropped: 260 / 100 is 2.6, which the long form
    // rounds to 3 and the double form cuts to 2. In the double form 40 / 100 is thus cut to 0 and
    // shows the dash.
    if (c.asDouble) FormatDoubleValue(c.value, c.reference, c.divisor, c.decimals, out, c.flags);
    else FormatLongValue(c.value, c.reference, c.divisor, c.decimals, out, c.flags);
    EXPECT_STREQ(out, c.text) << c.name;
  }
}

// Expected times are built with mktime in the machine's own time zone, so the date test does not
// depend on where it runs.
int64_t LocalTime(int year, int month, int day, int hour, int minute) {
  struct tm parts {};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  // A negative value lets mktime decide whether daylight saving applies on that date; 0 would
  // shift summer dates by an hour in zones that have it.
  parts.tm_isdst = -1;
  return mktime(&parts);
}

// Ten digits are a year code counted from 1990, then month, day, hour and minute: 1501011530 is
// 1990 + 15 = 2005, January 1, 15:30. Eight digits are a plain year, month and day at midnight.
// Month 13, day 0, or hour 24 with minute 60 give -1 and are not carried into the next unit as
// mktime would do.
TEST(PackedDates, TheThreeFormsAndImpossibleDates) {
  struct Case {
    int64_t number;
    int64_t expected;
  } cases[] = {
      {1501011530, LocalTime(2005, 1, 1, 15, 30)},
      // Year codes from 22 on (2012 and later) pass the 32-bit limit.
      {2612311459, LocalTime(2016, 12, 31, 14, 59)},
      {4301020930ll, LocalTime(2033, 1, 2, 9, 30)},
      {20101231, LocalTime(2010, 12, 31, 0, 0)},
      {20101331, -1},
      {20100100, -1},
      {1501012460, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(PackedDateToTimeValue(c.number), c.expected) << c.number;
  time_t now = time(nullptr);
  struct tm today {};
  localtime_r(&now, &today);
  // Seven digits carry no year: 3151200 is March 15, 12:00, and the current year is filled in,
  // which is why the expected value needs today's date.
  EXPECT_EQ(PackedDateToTimeValue(3151200), LocalTime(today.tm_year + 1900, 3, 15, 12, 0));
  // Weekdays count from 1 for Sunday to 7 for Saturday, one more than tm_wday; 8 is out of range
  // and gives an empty text, not null.
  EXPECT_STREQ(GetWeekdayText(1), "日");
  EXPECT_STREQ(GetWeekdayText(7), "六");
  EXPECT_STREQ(GetWeekdayText(8), "");
}

TEST(QuoteItems, BidRatioVolumeRatioAndStyleFlags) {
  ChartTestFolder folder;
  AddTestMarket(0x1100, {{0x1101, {"600000", "600001"}}});
  // The stock is looked up by the code of the market's first entry, so this also shows that a
  // stock just added can be found.
  StockUserInfo* stock = GetStockByCodeInfo(&(*GetBourseInfo(0x1100)->stocks)[0]->codeInfo, 0);
  ASSERT_NE(stock, nullptr);
  stock->fiveDayVolume = 300;
  RealTimeItemInput record;
  record.handSize = 100;
  // Item 10071 is (bids - asks) / (bids + asks) × 100 over the summed volumes. With both sums 0
  // the division is skipped and the answer is 0.
  EXPECT_EQ(GetItemValue(&record, stock, 1000, 10071), 0);  // all ten volumes 0
  record.bidVolume[0] = 300;
  record.askVolume[0] = 100;
  // (300 - 100) / (300 + 100) × 100 = 50.
  EXPECT_DOUBLE_EQ(GetItemValue(&record, stock, 1000, 10071), 50.0);
  record.askVolume[1] = 200;
  // The second ask level counts too: 100 + 200 asks balance the 300 bids.
  EXPECT_EQ(GetItemValue(&record, stock, 1000, 10071), 0);  // equal sums
  // Total volume × 100 × (240 + 1) / (five-day volume × (120 + 1)), cut, / 100.
  record.totalVolume = 1000;
  // The cast cuts before the division by 100, so two decimals are kept without rounding: 24100000
  // / 36300 is 663.9, cut to 663, which gives 6.63.
  double expected = static_cast<long long>(1000 * 100.0 * 241 / (300.0 * 121)) / 100.0;
  EXPECT_DOUBLE_EQ(GetItemValue(&record, stock, 1000, 10060), expected);
  record.newest = 12500;
  record.prevClose = 12000;
  // Item 10050 is the change since the previous close over the third argument: (12500 - 12000) /
  // 1000 = 0.5. A divisor of 0 gives 0, as the next check shows.
  EXPECT_DOUBLE_EQ(GetItemValue(&record, stock, 1000, 10050), 0.5);
  EXPECT_DOUBLE_EQ(GetItemValue(&record, stock, 0, 10050), 0);
  EXPECT_EQ(GetItemValue(&record, stock, 1000, 10999), 0);

  uint32_t first = 0, second = 0;
  // The list of item ids has no length argument and ends at the 0, so an array without that 0
  // would be read past its end. The flags of all the listed items are gathered into two separate
  // words.
  const int16_t inner[] = {10048, 10065, 0};
  EXPECT_TRUE(GetItemStyleFlags(inner, first, second));
  EXPECT_EQ(first, 0x4000001u);
  EXPECT_EQ(second, 0x8u);
  // Item 10058 needs no flag in either word, and the answer is then false.
  const int16_t none[] = {10058, 0};
  EXPECT_FALSE(GetItemStyleFlags(none, first, second));
}

class IniTest : public ::testing::Test {
 protected:
  // Writes the text byte for byte, so the line ends must be given as \r\n, and returns the path in
  // the Windows form that the helpers take. ReadFileBytes and FileExists need the native form
  // instead.
  CString Write(const std::string& name, const std::string& text) {
    WriteFileBytes(folder.Native(name), text);
    return folder.Windows(name);
  }
  // The test framework builds a new fixture for each test, so each test has its own folder object.
  ChartTestFolder folder;
};

// The second file wins where both have the key, and either file may lack the key, not exist or
// have an empty path. When neither file has the key the answer is FALSE and the caller's value is
// left alone.
TEST_F(IniTest, ASecondFileOverridesReads) {
  CString first = Write("a.ini", "[s]\r\nboth=one\r\nfirst=only\r\n");
  CString second = Write("b.ini", "[s]\r\nboth=two\r\nsecond=only\r\n");
  CString missing = folder.Windows("none.ini");
  struct Case {
    const char* key;
    CString file, other;
    BOOL answer;
    const char* value;
  } cases[] = {
      {"both", first, second, TRUE, "two"},     {"first", first, second, TRUE, "only"},
      {"second", first, second, TRUE, "only"},  {"absent", first, second, FALSE, "keep"},
      {"both", missing, second, TRUE, "two"},   {"both", missing, CString(), FALSE, "keep"},
      {"both", CString(), second, TRUE, "two"},
  };
  for (const Case& c : cases) {
    // Set afresh for each case so that a read which finds nothing can be told by the surviving
    // "keep".
    CString value = "keep";
    EXPECT_EQ(CPublicData::ReadIniString("s", c.key, value, c.file, c.other), c.answer) << c.key;
    EXPECT_STREQ(value, c.value) << c.key;
  }
  CString longValue = Write("long.ini", "[s]\r\nk=" + std::string(200, 'x') + "\r\n");
  CString value;
  CPublicData::ReadIniString("s", "k", value, longValue, nullptr);
  // A value is cut at 126 characters: of the 200 written the last 74 are lost, and no error is
  // reported.
  EXPECT_EQ(value.GetLength(), 126);
}

TEST_F(IniTest, WritesGoToBothFilesThatExist) {
  CString first = Write("a.ini", "[s]\r\n");
  CString second = Write("b.ini", "[s]\r\n");
  EXPECT_TRUE(CPublicData::WriteIniString("s", "k", "v", first, second));
  EXPECT_NE(ReadFileBytes(folder.Native("a.ini")).find("k=v"), std::string::npos);
  EXPECT_NE(ReadFileBytes(folder.Native("b.ini")).find("k=v"), std::string::npos);
  // With neither file present the write fails and creates nothing, unlike EditIniKey in mode 2,
  // which makes the file.
  EXPECT_FALSE(CPublicData::WriteIniString("s", "k", "v", folder.Windows("x.ini"), folder.Windows("y.ini")));
  EXPECT_FALSE(FileExists(folder.Native("x.ini")));
}

// Keys of the second file are appended after those of the first without removing duplicates, so k
// appears twice: k, m, k. A caller that needs unique keys must filter them itself.
TEST_F(IniTest, KeyListsJoinBothFilesAndKeepPlainLines) {
  CString first = Write("a.ini", "[s]\r\nk=1\r\nm=2\r\n");
  CString second = Write("b.ini", "[s]\r\nk=3\r\n");
  CStringArray keys;
  EXPECT_TRUE(CPublicData::GetIniSectionKeys("s", keys, first, second));
  ASSERT_EQ(keys.GetSize(), 3);
  EXPECT_STREQ(keys[0], "k");
  EXPECT_STREQ(keys[1], "m");
  EXPECT_STREQ(keys[2], "k");

  // Lines without an equals sign are kept whole, a blank line becomes an empty entry, and the next
  // section header ends the list.
  CString plain = Write("p.ini", "[codes]\r\n600000\r\n\r\n000001 extra\r\n[next]\r\nx=1\r\n");
  CStringArray lines;
  EXPECT_TRUE(CPublicData::GetIniSectionKeys("codes", lines, plain, nullptr));
  std::vector<std::string> seen;
  for (INT_PTR i = 0; i < lines.GetSize(); ++i) seen.push_back(lines[i].GetString());
  EXPECT_EQ(seen, (std::vector<std::string>{"600000", "", "000001 extra"}));

  CString empty = Write("e.ini", "");
  CStringArray fromSecond;
  // The answer is FALSE because the first file has no such section, yet the one key of the second
  // file has been added. The list has to be looked at even after FALSE.
  EXPECT_FALSE(CPublicData::GetIniSectionKeys("s", fromSecond, empty, second));
  EXPECT_EQ(fromSecond.GetSize(), 1);
}

// The number selects the edit: here 2 adds, 4 deletes and 6 renames.
TEST_F(IniTest, EditModesAddDeleteAndRename) {
  CString file = Write("e.ini", "[a]\r\nold=1\r\nkeep=2\r\n[b]\r\nOLD=3\r\n[c]\r\nother=4\r\n");
  // Mode 5 answers TRUE although old=1 is still in the file afterwards, so TRUE alone does not
  // prove that a key was renamed.
  EXPECT_TRUE(CPublicData::EditIniKey("old", "a", file, 5, "x", nullptr));
  std::string unchanged = ReadFileBytes(folder.Native("e.ini"));
  EXPECT_NE(unchanged.find("old=1"), std::string::npos);
  // A null section means all sections, and the key is matched without regard to case: old in [a]
  // and OLD in [b] are both renamed, while [c] has no such key and stays as it was.
  EXPECT_TRUE(CPublicData::EditIniKey("old", nullptr, file, 6, "new", nullptr));
  CStringArray keys;
  ReadIniKeys("a", keys, file);
  ASSERT_EQ(keys.GetSize(), 2);
  // The renamed key now stands behind keep, although old stood before it, so a rename does not
  // hold the key's position.
  EXPECT_STREQ(keys[1], "new");
  keys.RemoveAll();
  ReadIniKeys("b", keys, file);
  ASSERT_EQ(keys.GetSize(), 1);
  EXPECT_STREQ(keys[0], "new");
  keys.RemoveAll();
  ReadIniKeys("c", keys, file);
  ASSERT_EQ(keys.GetSize(), 1);
  EXPECT_STREQ(keys[0], "other");
  EXPECT_TRUE(CPublicData::EditIniKey("keep", "a", file, 4, nullptr, nullptr));
  // Neither the file nor the section exists yet; both are made, and the null value leaves the key
  // with nothing after its equals sign.
  EXPECT_TRUE(CPublicData::EditIniKey("fresh", "z", folder.Windows("made.ini"), 2, nullptr, nullptr));
  EXPECT_NE(ReadFileBytes(folder.Native("made.ini")).find("fresh="), std::string::npos);
  EXPECT_EQ(ReadFileBytes(folder.Native("e.ini")).find("keep"), std::string::npos);
}

TEST_F(IniTest, IntegerListsSkipEmptyPieces) {
  // Split at the semicolons, this list has an empty piece in the middle and one at the end. Both
  // are dropped and not read as 0, which leaves 12 and -3.
  CString profile = Write("Orionel.ini", "[s]\r\nlist=12;;-3;\r\n");
  CWinApp* app = AfxGetApp();
  ASSERT_NE(app, nullptr);
  CString kept = app->m_pszProfileName;
  // ReadIniIntList takes no path and reads the application's profile. The member is a bare pointer
  // into the text of profile, so that string must live until the pointer is cleared.
  app->m_pszProfileName = profile;
  CArray<int, int> values;
  EXPECT_TRUE(CPublicData::ReadIniIntList("s", "list", values));
  ASSERT_EQ(values.GetSize(), 2);
  EXPECT_EQ(values[0], 12);
  EXPECT_EQ(values[1], -3);
  EXPECT_FALSE(CPublicData::ReadIniIntList("s", "none", values));
  // Cleared before profile is destroyed, or the application would keep a pointer to freed text.
  app->m_pszProfileName = nullptr;
}

// The object that AfxGetApp returns. Being global, it is constructed before main starts, so the
// ini tests above can use it as well.
CWinApp testApplication;

class DrawingTest : public ::testing::Test {
 protected:
  // Fonts and colours are looked up in these settings, so they must be filled before a test draws
  // or asks for a font.
  void SetUp() override { settings.InitProperties(); }
  CPublicData settings;
};

// The lowest style bit turns the glyph upwards, and 0x30000 selects the large arrow over the
// triangle. Each case checks one pixel that must be filled and one that must stay white; for the
// large up arrow these are (26, 19) and (21, 21).
TEST_F(DrawingTest, GlyphsArePolygonsAtTheRectangleCorner) {
  struct Case {
    uint32_t style;
    POINT inside;  // offsets from (20, 10)
    POINT outside;
  } cases[] = {
      {0x30000, {6, 3}, {1, 1}},   // large down arrow: its shaft at the top
      {0x30001, {6, 9}, {1, 11}},  // large up arrow: its shaft at the bottom
      {0x00000, {4, 4}, {4, 0}},   // triangle down
      {0x00001, {4, 6}, {4, 9}},   // triangle up
  };
  for (const Case& c : cases) {
    MemorySurface surface(40, 30);
    RECT rect{20, 10, 40, 30};
    settings.DrawArrowGlyph(&surface.dc(), rect, RGB(255, 0, 0), c.style);
    EXPECT_EQ(surface.Pixel(20 + c.inside.x, 10 + c.inside.y), RGB(255, 0, 0)) << std::hex << c.style;
    EXPECT_EQ(surface.Pixel(20 + c.outside.x, 10 + c.outside.y), RGB(255, 255, 255)) << std::hex << c.style;
  }
  // Style 0x40000 has no glyph, so each of the 40 × 30 pixels must stay white.
  MemorySurface blank(40, 30);
  settings.DrawArrowGlyph(&blank.dc(), RECT{0, 0, 40, 30}, RGB(255, 0, 0), 0x40000);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(blank.Pixel(x, y), RGB(255, 255, 255));
}

// Without a font the text is measured in whatever font the context holds. A given font is selected
// only for the measurement, since a later call without one would otherwise measure in the wrong
// font.
int TextWidth(CDC& dc, const char* text, CFont* font) {
  CFont* previous = font ? dc.SelectObject(font) : nullptr;
  int width = dc.GetTextExtent(text, static_cast<int>(strlen(text))).cx;
  if (font) dc.SelectObject(previous);
  return width;
}

TEST_F(DrawingTest, DecimalsAreDrawnSmallerWithoutThePoint) {
  MemorySurface surface(200, 40);
  CFont* big = settings.FindFontProperty(2003)->font;
  CFont* small = settings.FindFontProperty(2010)->font;
  // The whole part is drawn in the font selected here, the decimals in the one passed as an
  // argument.
  CFont* previous = surface.dc().SelectObject(big);
  RECT rect{10, 5, 190, 35};
  UINT format = DT_RIGHT | DT_SINGLELINE;
  struct Case {
    const char* text;
    const char* whole;
    const char* decimals;
    bool percent;
  } cases[] = {{"12.34", "12", "34", false}, {"5.20%", "5", "20", true}};
  for (const Case& c : cases) {
    // The expected width leaves out the point: 12.34 is "12" in the big font plus "34" in the
    // small one, and a percent sign goes back to the big font.
    int width = TextWidth(surface.dc(), c.whole, nullptr) + TextWidth(surface.dc(), c.decimals, small) +
                (c.percent ? TextWidth(surface.dc(), "%", nullptr) : 0);
    // DrawAlignedText returns the x where the text begins, here the right edge 190 less the drawn
    // width.
    EXPECT_EQ(settings.DrawAlignedText(surface.dc(), c.text, -1, rect, format, small, true), 190 - width) << c.text;
  }
  // Without a single line the text stays whole, point included.
  int whole = TextWidth(surface.dc(), "12.34", nullptr);
  EXPECT_EQ(settings.DrawAlignedText(surface.dc(), "12.34", -1, rect, DT_RIGHT, small, true), 190 - whole);
  // Forty digits cannot fit into 10 pixels; the reported start stops at the rectangle's left edge
  // and does not go negative.
  EXPECT_EQ(settings.DrawAlignedText(surface.dc(), "1234567890123456789012345678901234567890", -1, RECT{10, 5, 20, 35},
                                     DT_RIGHT | DT_SINGLELINE, small, true),
            10);
  surface.dc().SelectObject(previous);
}

// The underlined copy is 2 units smaller than its source. Arial keeps its face and the sign of its
// height, -12 to -10, while System and an empty face become 宋体 with the sign turned over, 16 to
// -14 and -12 to 10.
TEST_F(DrawingTest, UnderlineFontOfTheSystemFace) {
  struct Case {
    const char* face;
    int height;
    const char* expectedFace;
    int expectedHeight;
  } cases[] = {
      {"System", 16, "宋体", -14}, {"", -12, "宋体", 10}, {"Arial", -12, "Arial", -10}, {"Arial", 12, "Arial", 10}};
  for (const Case& c : cases) {
    CFont font;
    font.CreateFont(c.height, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, c.face);
    CFont* underline = settings.GetUnderlineFont(font);
    ASSERT_NE(underline, nullptr) << c.face;
    LOGFONT description{};
    underline->GetLogFont(&description);
    EXPECT_STREQ(description.lfFaceName, c.expectedFace);
    EXPECT_EQ(description.lfHeight, c.expectedHeight) << c.face << c.height;
    EXPECT_EQ(description.lfUnderline, 1);
  }
  EXPECT_EQ(settings.GetUnderlineFont(nullptr), nullptr);
}

}  // namespace

namespace {

// A string-table block of the layer's resource format: sixteen UTF-16
// strings, each after its 16-bit length.
std::string StringBlock(const std::vector<std::u16string>& texts) {
  std::string block;
  // All sixteen places are written even when fewer texts are given, because a string is found by
  // its position; an unused place is just a length of 0.
  for (size_t i = 0; i < 16; ++i) {
    std::u16string text = i < texts.size() ? texts[i] : u"";
    // The length counts UTF-16 units, not bytes, hence the doubling below: 图表 is stored as the
    // length 2 and 4 bytes of text.
    uint16_t length = static_cast<uint16_t>(text.size());
    block.append(reinterpret_cast<const char*>(&length), 2);
    block.append(reinterpret_cast<const char*>(text.data()), 2 * text.size());
  }
  return block;
}

}  // namespace

TEST_F(IniTest, ProfileHelpersTakeTheirNamesFromTheStringTable) {
  // Strings 48000 ("图表") and 48001 ("宽度") of block 3001.
  static const std::string block = StringBlock({u"图表", u"宽度"});
  // Block n holds the ids from (n - 1) × 16, so 48000 / 16 + 1 = 3001 with 48000 in its first
  // place. The entry points into the bytes of block, which must live as long as the registration.
  static const platform::ResourceEntry entries[] = {
      {6 /* RT_STRING */, nullptr, 48000 / 16 + 1, nullptr, (const unsigned char*)block.data(), block.size()}};
  platform::RegisterResources(entries, 1, &entries);
  CString profile = Write("Orionel.ini", "");
  CWinApp* app = AfxGetApp();
  ASSERT_NE(app, nullptr);
  app->m_pszProfileName = profile;
  // The profile is still empty, so the caller's default comes back.
  EXPECT_EQ(GetProfileIntById(48000, 48001, 7), 7);
  EXPECT_TRUE(WriteProfileIntById(48000, 48001, 42));
  EXPECT_EQ(GetProfileIntById(48000, 48001, 7), 42);
  EXPECT_TRUE(WriteProfileStringById(48000, "名称", "金"));
  // The section and the first key come from the string table, the second key from the caller. The
  // exact bytes show that the UTF-16 names reach the file in the encoding of the source's plain
  // literals.
  EXPECT_EQ(ReadFileBytes(folder.Native("Orionel.ini")), "[图表]\r\n宽度=42\r\n名称=金\r\n");
  // A name missing from the table: nothing read or written.
  EXPECT_EQ(GetProfileIntById(48000, 48002, 7), 0);
  EXPECT_FALSE(WriteProfileIntById(48002, 48001, 1));
  EXPECT_FALSE(WriteProfileStringById(48002, "名称", "银"));
  app->m_pszProfileName = nullptr;
  // Otherwise tests that run later would still find these strings.
  platform::UnregisterResources(entries);
}

// The names after the equals sign are split at commas and trimmed, and the empty piece is skipped,
// so 600000 yields three aliases. 600001 has no names, 999999 is not in the market, and 600002 has
// no line in the file; none of these adds a record.
TEST_F(IniTest, AliasesBecomeRecordsAfterTheMarketsOwn) {
  CQVBourseInfo* market = AddTestMarket(0x1100, {{0x1101, {"600000", "600001"}}});
  (*market->stocks)[0]->prevClose = 1234;
  CString file =
      Write("alias.ini", "[别名]\r\n600000=浦发, 浦发银行 ,,一个非常非常长的名字超过十六\r\n600001=\r\n999999=无\r\n");
  CStringArray keys;
  keys.Add("600000");
  keys.Add("600001");
  keys.Add("999999");
  keys.Add("600002");
  EXPECT_EQ(AddStockAliases(keys, "别名", file, 0x1101, market), 3);
  // The market's two stocks and three aliases make 5. The count field and the vector are kept
  // apart and have to agree.
  ASSERT_EQ(market->stockCount, 5);
  ASSERT_EQ(market->stocks->size(), 5u);
  const char* names[] = {"浦发", "浦发银行", "一个非常非常长的"};
  for (int i = 0; i < 3; ++i) {
    // Aliases follow the market's own two stocks, so they start at index 2. Each has its own name,
    // cut to eight characters in the last case, but the code and previous close of the original.
    StockUserInfo* alias = (*market->stocks)[2 + i];
    EXPECT_EQ(alias->GetName(), names[i]) << i;
    EXPECT_EQ(alias->GetCode(), "600000") << i;
    EXPECT_EQ(alias->prevClose, 1234) << i;
  }
  EXPECT_EQ(AddStockAliases(keys, "无此节", file, 0x1101, market), 0);
}

TEST_F(DrawingTest, ImagesMayHaveADottedFrameInTheChartFrameColour) {
  CImageList images;
  ASSERT_TRUE(images.Create(8, 8, ILC_COLOR24, 1, 1));
  CBitmap picture;
  {
    MemorySurface source(8, 8, RGB(0, 0, 255));
    picture.Attach(::CreateCompatibleBitmap(source.dc().GetSafeHdc(), 8, 8));
    CDC copy;
    copy.CreateCompatibleDC(&source.dc());
    CBitmap* old = copy.SelectObject(&picture);
    copy.BitBlt(0, 0, 8, 8, &source.dc(), 0, 0, SRCCOPY);
    // A bitmap can be added to an image list only when it is not selected into a device context,
    // so it is taken out first.
    copy.SelectObject(old);
  }
  images.Add(&picture, static_cast<CBitmap*>(nullptr));
  // DrawImage has no settings argument and takes the frame colour from the shared settings, not
  // from the fixture's own copy.
  GetPublicData()->InitProperties();
  // A reference into the shared settings: assigning to it changes the colour for the whole program
  // until the last line restores it.
  COLORREF& frameColour = GetPublicData()->GetColorItem(21)->colour;
  const COLORREF kept = frameColour;
  frameColour = RGB(255, 0, 0);
  MemorySurface surface(40, 40);
  EXPECT_TRUE(DrawImage(&surface.dc(), &images, 0, 10, 10, ImageFlag::DottedFrame));
  EXPECT_EQ(surface.Pixel(12, 12), RGB(0, 0, 255));
  EXPECT_EQ(surface.Pixel(9, 10), RGB(255, 0, 0));  // the frame's top-left corner (x - 1, y)
  int red = 0;
  // Row 22 of the frame spans x from 9 to 19, 11 pixels; a dotted line colours some of them but
  // not all.
  for (int x = 9; x <= 19; ++x) red += surface.Pixel(x, 22) == RGB(255, 0, 0);
  EXPECT_GT(red, 2);
  EXPECT_LT(red, 11);  // dotted, not solid
  MemorySurface plain(40, 40);
  EXPECT_TRUE(DrawImage(&plain.dc(), &images, 0, 10, 10, 0));
  EXPECT_EQ(plain.Pixel(9, 10), RGB(255, 255, 255));
  EXPECT_FALSE(DrawImage(&plain.dc(), nullptr, 0, 10, 10, 0));
  frameColour = kept;
}

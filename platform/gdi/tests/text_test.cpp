// Fonts, metrics, text output and DrawText.
#include <cstring>

#include "gdi_fixture.h"

namespace {
HFONT Font(int height, const char* face, int weight = FW_NORMAL, int esc = 0) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfEscapement = esc;
  lf.lfCharSet = GB2312_CHARSET;
  std::strcpy(lf.lfFaceName, face);
  return CreateFontIndirect(&lf);
}

int Width(HDC dc, const char* s) {
  SIZE sz{};
  GetTextExtentPoint32(dc, s, int(std::strlen(s)), &sz);
  return sz.cx;
}
}  // namespace

TEST(Fonts, FaceNamesResolveToInstalledFonts) {
  struct Case {
    const char* face;
    const char* family;
  } cases[] = {
      {"宋体", "WenQuanYi"},         {"新宋体", "WenQuanYi"},  {"微软雅黑", "WenQuanYi"},
      {"MS Shell Dlg", "WenQuanYi"}, {"Arial", "DejaVu Sans"}, {"Tahoma", "DejaVu Sans"},
  };
  for (const Case& c : cases) {
    char fam[128] = {};
    ASSERT_TRUE(PlatformResolveFace(c.face, fam, sizeof fam)) << c.face;
    EXPECT_NE(std::strstr(fam, c.family), nullptr) << c.face << " -> " << fam;
  }
}

TEST(Fonts, MetricsAreSaneForChineseFaces) {
  MemDC m(10, 10);
  for (int h : {-12, -14, -16, -24}) {
    Sel f(m.dc, Font(h, "宋体"));
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(m.dc, &tm));
    SCOPED_TRACE(h);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_GE(tm.tmHeight, -h);
    EXPECT_LE(tm.tmHeight, -h * 3 / 2 + 1);
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -h);
    // an ideograph is as wide as the em; Latin letters and digits about half
    int wide = Width(m.dc, "中");
    EXPECT_GE(wide, -h - 1);
    EXPECT_LE(wide, -h + 1);
    EXPECT_GT(tm.tmAveCharWidth, 0);
    EXPECT_LE(tm.tmAveCharWidth, wide);
    EXPECT_GE(tm.tmMaxCharWidth, wide);
    EXPECT_EQ(tm.tmCharSet, GB2312_CHARSET);
  }
  // a positive height is the cell height
  Sel f(m.dc, Font(20, "宋体"));
  TEXTMETRIC tm{};
  GetTextMetrics(m.dc, &tm);
  EXPECT_NEAR(tm.tmHeight, 20, 1);
}

TEST(Fonts, ExtentsAddUpAndBoldIsNotNarrower) {
  MemDC m(10, 10);
  Sel f(m.dc, Font(-12, "宋体"));
  EXPECT_EQ(Width(m.dc, "金价"), 2 * Width(m.dc, "金"));
  EXPECT_EQ(Width(m.dc, "Au9999 金"), Width(m.dc, "Au9999 ") + Width(m.dc, "金"));
  EXPECT_EQ(Width(m.dc, ""), 0);
  SetTextCharacterExtra(m.dc, 2);
  EXPECT_EQ(Width(m.dc, "ab"), Width(m.dc, "a") + Width(m.dc, "b"));
  SetTextCharacterExtra(m.dc, 0);
  int fit = -1, dx[8];
  SIZE sz;
  const char* s = "金银AB";
  int w2 = Width(m.dc, "金银");
  ASSERT_TRUE(GetTextExtentExPoint(m.dc, s, 6, w2, &fit, dx, &sz));
  EXPECT_EQ(fit, 4);  // bytes of the two characters that fit
  EXPECT_EQ(dx[3], w2);
  EXPECT_EQ(dx[5], sz.cx);
  // a cut-off lead byte at the end is measured, not read past
  EXPECT_GE(Width(m.dc, "\xBD"), 0);
  // a double-byte character whose second byte is a backslash is one character
  EXPECT_EQ(Width(m.dc, "\x95\x5C"), Width(m.dc, "中"));
  ASSERT_TRUE(GetTextExtentExPoint(m.dc, "\x95\x5C\x95\x5C", 4, Width(m.dc, "中") + 1, &fit, dx, &sz));
  EXPECT_EQ(fit, 2);
}

TEST(Text, TextOutAlignmentBackgroundAndCurrentPosition) {
  MemDC m(200, 40);
  Sel f(m.dc, Font(-16, "Arial"));
  int w = Width(m.dc, "HHHH");
  TEXTMETRIC tm;
  GetTextMetrics(m.dc, &tm);
  SetBkColor(m.dc, kBlue);
  TextOut(m.dc, 10, 5, "HHHH", 4);
  // opaque background: the whole cell is painted
  EXPECT_EQ(m.At(10, 5), kBlue);
  EXPECT_EQ(m.At(10 + w - 1, 5 + tm.tmHeight - 1), kBlue);
  EXPECT_EQ(m.At(10 + w, 5), kWhite);
  EXPECT_EQ(m.At(9, 5), kWhite);
  m.Clear(kWhite);
  SetBkMode(m.dc, TRANSPARENT);
  SetTextAlign(m.dc, TA_RIGHT | TA_BASELINE);
  TextOut(m.dc, 150, 30, "HHHH", 4);
  RECT ink = m.Ink();
  EXPECT_LE(ink.right, 150);
  EXPECT_GE(ink.right, 148);
  EXPECT_LE(ink.bottom, 31);  // no descender below the baseline
  EXPECT_GE(ink.top, 30 - tm.tmAscent);
  // TA_UPDATECP moves the current position by the text's width
  SetTextAlign(m.dc, TA_UPDATECP);
  MoveToEx(m.dc, 3, 3, nullptr);
  TextOut(m.dc, 0, 0, "HH", 2);
  TextOut(m.dc, 0, 0, "HH", 2);
  POINT cur;
  GetCurrentPositionEx(m.dc, &cur);
  EXPECT_EQ(cur.x, 3 + 2 * Width(m.dc, "HH"));
}

TEST(Text, ExtTextOutOpaqueRectClipAndSpacing) {
  MemDC m(100, 30);
  Sel f(m.dc, Font(-12, "宋体"));
  SetBkColor(m.dc, kBlue);
  RECT r{5, 5, 40, 25};
  ExtTextOut(m.dc, 6, 6, ETO_OPAQUE | ETO_CLIPPED, &r, "金价金价金价金价", 16, nullptr);
  EXPECT_EQ(m.At(5, 5), kBlue);
  EXPECT_EQ(m.At(39, 24), kBlue);
  EXPECT_EQ(m.Ink(), (RECT{5, 5, 40, 25}));  // clipped to the rectangle
  // explicit advances: one per byte, a double-byte character takes the sum
  MemDC d(100, 30);
  Sel f2(d.dc, Font(-12, "宋体"));
  SetBkMode(d.dc, TRANSPARENT);
  int dx[] = {15, 15, 30, 30};
  ExtTextOut(d.dc, 0, 0, 0, nullptr, "金银", 4, dx);
  RECT ink = d.Ink();
  EXPECT_GE(ink.right, 30);  // the second character starts at x = 30
  EXPECT_LE(ink.left, 3);
}

TEST(DrawText, CalcRectMatchesExtentsAndCountsLines) {
  MemDC m(300, 200);
  Sel f(m.dc, Font(-12, "宋体"));
  TEXTMETRIC tm;
  GetTextMetrics(m.dc, &tm);
  struct Case {
    const char* text;
    UINT flags;
    int width;  // rectangle width offered
    int lines;
  } cases[] = {
      {"黄金 Au(T+D)", DT_SINGLELINE, 1000, 1},
      {"第一行\n第二行\r\n第三行", 0, 1000, 3},
      {"第一行\n第二行", DT_SINGLELINE, 1000, 1},
      {"one two three four five six", DT_WORDBREAK, 60, 0},
      {"上海黄金交易所延期交收合约", DT_WORDBREAK, 50, 0},
      {"&File", DT_SINGLELINE, 1000, 1},
  };
  for (const Case& c : cases) {
    RECT r{10, 10, 10 + c.width, 10};
    int h = DrawText(m.dc, c.text, -1, &r, c.flags | DT_CALCRECT);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(h, r.bottom - r.top);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(h % tm.tmHeight, 0);
    int lines = h / tm.tmHeight;
    if (c.lines) {
      EXPECT_EQ(lines, c.lines);
    }
    if (c.flags & DT_WORDBREAK) {
      EXPECT_GT(lines, 1);
      EXPECT_LE(r.right - r.left, c.width);
    }
  }
  RECT r{0, 0, 1000, 0};
  DrawText(m.dc, "黄金 Au(T+D)", -1, &r, DT_SINGLELINE | DT_CALCRECT);
  EXPECT_EQ(r.right, Width(m.dc, "黄金 Au(T+D)"));
  // "&" is a prefix, "&&" an ampersand
  r = RECT{0, 0, 1000, 0};
  DrawText(m.dc, "&File", -1, &r, DT_SINGLELINE | DT_CALCRECT);
  EXPECT_EQ(r.right, Width(m.dc, "File"));
  r = RECT{0, 0, 1000, 0};
  DrawText(m.dc, "A&&B", -1, &r, DT_SINGLELINE | DT_CALCRECT);
  EXPECT_EQ(r.right, Width(m.dc, "A&B"));
  r = RECT{0, 0, 1000, 0};
  DrawText(m.dc, "A&&B", -1, &r, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
  EXPECT_EQ(r.right, Width(m.dc, "A&&B"));
  // word wrap keeps words whole
  r = RECT{0, 0, Width(m.dc, "one two") + 1, 0};
  DrawText(m.dc, "one two three", -1, &r, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_EQ(r.bottom, 2 * tm.tmHeight);
}

TEST(DrawText, CentringAndVerticalCentring) {
  MemDC m(200, 60);
  Sel f(m.dc, Font(-16, "Arial"));
  SetBkMode(m.dc, TRANSPARENT);
  RECT r{0, 0, 200, 60};
  int ret = DrawText(m.dc, "IIII", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  RECT ink = m.Ink();
  int left = ink.left, right = 200 - ink.right;
  EXPECT_LE(std::abs(left - right), 2) << left << " " << right;
  int top = ink.top, bottom = 60 - ink.bottom;
  EXPECT_LE(std::abs(top - bottom), 6) << top << " " << bottom;
  TEXTMETRIC tm;
  GetTextMetrics(m.dc, &tm);
  // the return value is the offset from the top to the bottom of the text
  EXPECT_EQ(ret, (60 - tm.tmHeight) / 2 + tm.tmHeight);
  m.Clear(kWhite);
  DrawText(m.dc, "IIII", -1, &r, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
  ink = m.Ink();
  EXPECT_GE(ink.right, 197);
  EXPECT_GE(ink.bottom, 60 - tm.tmHeight);
}

TEST(DrawText, EndEllipsisFitsAndModifiesTheString) {
  MemDC m(300, 30);
  Sel f(m.dc, Font(-12, "宋体"));
  char buf[64] = "上海黄金交易所 Au99.99";
  int full = Width(m.dc, buf);
  RECT r{0, 0, full / 2, 20};
  SetBkMode(m.dc, TRANSPARENT);
  DrawTextEx(m.dc, buf, -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING, nullptr);
  size_t n = std::strlen(buf);
  ASSERT_GT(n, 3u);
  EXPECT_STREQ(buf + n - 3, "...");
  EXPECT_LE(Width(m.dc, buf), full / 2);
  EXPECT_EQ(std::strncmp(buf, "上海", 4), 0);  // cut at a character boundary
  EXPECT_LE(m.Ink().right, full / 2);
  // text that fits is left alone
  char fits[32] = "Au";
  RECT wide{0, 0, 200, 20};
  DrawTextEx(m.dc, fits, -1, &wide, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING, nullptr);
  EXPECT_STREQ(fits, "Au");
  // path ellipsis keeps the file name
  char path[64] = "C:\\Program Files\\Quotes\\data\\day.dat";
  RECT pr{0, 0, Width(m.dc, "C:\\...\\day.dat") + 4, 20};
  DrawTextEx(m.dc, path, -1, &pr, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_MODIFYSTRING, nullptr);
  EXPECT_NE(std::strstr(path, "...\\day.dat"), nullptr) << path;
  // a backslash that is the second byte of a character is not a separator
  char gbk[64] =
      "C:\\Quotes\\data\\\x95\x5C"
      "day.dat";
  RECT gr{0, 0,
          Width(m.dc,
                "C:\\...\\\x95\x5C"
                "day.dat") +
              2,
          20};
  DrawTextEx(m.dc, gbk, -1, &gr, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_MODIFYSTRING, nullptr);
  EXPECT_NE(std::strstr(gbk,
                        "...\\\x95\x5C"
                        "day.dat"),
            nullptr);
}

TEST(DrawText, ClipsToTheRectangleUnlessNoClip) {
  MemDC m(100, 40);
  Sel f(m.dc, Font(-16, "宋体"));
  SetBkMode(m.dc, TRANSPARENT);
  RECT r{10, 10, 30, 30};
  DrawText(m.dc, "金金金金金", -1, &r, DT_SINGLELINE);
  EXPECT_LE(m.Ink().right, 30);
  m.Clear(kWhite);
  DrawText(m.dc, "金金金金金", -1, &r, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_GT(m.Ink().right, 60);
}

// Clipped to a rectangle without room, nothing shows: not even between the
// edges of an inverted one (a zero-width column's cell whose text starts
// after a margin). The height answered stays that of the text.
TEST(DrawText, AnEmptyOrInvertedRectangleShowsNothingUnlessNoClip) {
  struct Case {
    RECT r;
    UINT format;
    bool shows;
  } cases[] = {
      {{45, 10, 40, 30}, DT_SINGLELINE | DT_CENTER, false},   // right < left: centred over 40..45
      {{40, 10, 40, 30}, DT_SINGLELINE | DT_CENTER, false},   // no width
      {{10, 30, 90, 10}, DT_SINGLELINE | DT_VCENTER, false},  // bottom < top: centred over 10..30
      {{45, 10, 40, 30}, DT_SINGLELINE, false},
      {{45, 10, 40, 30}, DT_WORDBREAK | DT_CENTER, false},
      {{45, 10, 40, 30}, DT_SINGLELINE | DT_CENTER | DT_NOCLIP, true},
      {{10, 10, 90, 30}, DT_SINGLELINE | DT_CENTER, true},
  };
  MemDC m(100, 40), scratch(100, 40);
  Sel f(m.dc, Font(-16, "宋体")), g(scratch.dc, Font(-16, "宋体"));
  SetBkMode(m.dc, OPAQUE);
  SetBkColor(m.dc, kBlue);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.r.left << "," << c.r.top << "," << c.r.right << "," << c.r.bottom << " format "
                                    << c.format);
    m.Clear(kWhite);
    RECT r = c.r, unclipped = c.r;
    EXPECT_EQ(DrawText(m.dc, "金金", -1, &r, c.format),
              DrawText(scratch.dc, "金金", -1, &unclipped, c.format | DT_NOCLIP));
    EXPECT_EQ(m.Ink() == (RECT{0, 0, 0, 0}), !c.shows);
  }
  // Where the y axis runs upwards a rectangle with top above bottom in
  // logical units is a normal one on the device.
  m.Clear(kWhite);
  SetMapMode(m.dc, MM_ANISOTROPIC);
  SetWindowExtEx(m.dc, 1, 1, nullptr);
  SetViewportExtEx(m.dc, 1, -1, nullptr);
  SetViewportOrgEx(m.dc, 0, 40, nullptr);
  RECT up{10, 30, 90, 10};
  DrawText(m.dc, "金金", -1, &up, DT_SINGLELINE);
  EXPECT_FALSE(m.Ink() == (RECT{0, 0, 0, 0}));
}

TEST(Text, EscapementNineHundredRunsUpwards) {
  MemDC m(60, 120);
  Sel f(m.dc, Font(-16, "宋体", FW_NORMAL, 900));
  SetBkMode(m.dc, TRANSPARENT);
  TextOut(m.dc, 10, 110, "金价上涨", 8);
  RECT ink = m.Ink();
  EXPECT_GT(ink.bottom - ink.top, 3 * (ink.right - ink.left))
      << ink.left << "," << ink.top << "," << ink.right << "," << ink.bottom;
  EXPECT_LE(ink.bottom, 111);
  EXPECT_GE(ink.left, 9);  // the text's top faces left, so it lies right of x
}

TEST(Text, ChineseTextIsLegibleInAPicture) {
  MemDC m(320, 90, RGB(255, 255, 255));
  RECT bar{0, 0, 320, 24};
  FillRect(m.dc, &bar, reinterpret_cast<HBRUSH>(COLOR_ACTIVECAPTION + 1));
  SetBkMode(m.dc, TRANSPARENT);
  {
    Sel f(m.dc, Font(-14, "微软雅黑", FW_BOLD));
    SetTextColor(m.dc, kWhite);
    TextOut(m.dc, 6, 4, "行情 - 上海黄金交易所", 21);
  }
  Sel f(m.dc, Font(-12, "宋体"));
  SetTextColor(m.dc, kBlack);
  RECT r{6, 30, 314, 86};
  DrawText(m.dc, "Au(T+D) 最新价 412.35 涨跌 +1.20 成交量 12345 手 持仓量 67890 手", -1, &r, DT_WORDBREAK);
  std::string png = TempPath("chinese.png");
  ASSERT_TRUE(PlatformSaveBitmapPNG(m.bmp, nullptr, png.c_str()));
  EXPECT_GT(30 * 308 - m.Count(kWhite, RECT{6, 30, 314, 60}), 300);  // ink of two lines
  if (!std::getenv("GDI_KEEP_PNG")) std::remove(png.c_str());
}

TEST(DrawText, TabsAndLongWords) {
  MemDC m(400, 40);
  Sel f(m.dc, Font(-12, "Arial"));
  TEXTMETRIC tm;
  GetTextMetrics(m.dc, &tm);
  int stop = 8 * tm.tmAveCharWidth;
  struct Case {
    const char* text;
    UINT flags;
    int width;
  } cases[] = {
      {"a\tb", DT_SINGLELINE | DT_EXPANDTABS, stop + Width(m.dc, "b")},
      {"\t\tb", DT_SINGLELINE | DT_EXPANDTABS, 2 * stop + Width(m.dc, "b")},
  };
  for (const Case& c : cases) {
    RECT r{0, 0, 400, 0};
    DrawText(m.dc, c.text, -1, &r, c.flags | DT_CALCRECT);
    EXPECT_EQ(r.right, c.width) << c.text;
  }
  // with DT_TABSTOP the high byte of the low word is the tab width in
  // characters, not flags: (4 << 8) must not be read as DT_CALCRECT
  SetBkMode(m.dc, TRANSPARENT);
  RECT t{0, 0, 400, 40};
  DrawText(m.dc, "a\tb", -1, &t, DT_SINGLELINE | DT_EXPANDTABS | DT_TABSTOP | (4 << 8));
  EXPECT_EQ(t.right, 400);
  RECT ink = m.Ink();
  EXPECT_GE(ink.right, 4 * tm.tmAveCharWidth + 1);
  EXPECT_LE(ink.right, 4 * tm.tmAveCharWidth + Width(m.dc, "b") + 1);
  // a word longer than the line stays whole (and overflows); with
  // DT_EDITCONTROL it is broken
  RECT r{0, 0, Width(m.dc, "abc"), 0};
  DrawText(m.dc, "abcdefghij xy", -1, &r, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_EQ(r.bottom, 2 * tm.tmHeight);
  EXPECT_EQ(r.right, Width(m.dc, "abcdefghij"));
  r = RECT{0, 0, Width(m.dc, "abc"), 0};
  DrawText(m.dc, "abcdefghij", -1, &r, DT_WORDBREAK | DT_EDITCONTROL | DT_CALCRECT);
  EXPECT_GE(r.bottom, 3 * tm.tmHeight);
  EXPECT_LE(r.right, Width(m.dc, "abc"));
}

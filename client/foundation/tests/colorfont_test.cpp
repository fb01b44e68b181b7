/*
 * Checks how colours and fonts are read from scheme files, held by their managers and written
 * back. The parsing tests work on single values; the fixture tests write small scheme files to a
 * temporary directory, reload the two managers and follow changes through memory and file. The
 * managers are shared by the process, so the reload before each test is what keeps the tests
 * apart. The last test joins a scheme change with the notification that makes windows repaint.
 */
#include <gtest/gtest.h>

#include "../ColorFontMgr.h"
#include "../ConfigMgr.h"
#include "../IniSection.h"
#include "../MsgNotifyMgr.h"
#include "support.h"
#include "wnd_fixture.h"

// Red is the lowest byte: 255 + 255*256 + 224*65536 = 14745599. Parts keep only their low eight
// bits, so 300 becomes 44, -1 becomes 255 and 256 becomes 0. Empty pieces at the front are
// skipped, and with only two numbers the colour stays 0.
TEST(ColorValues, Parsing) {
  struct {
    const char* value;
    COLORREF color;
    bool listed;
  } cases[] = {
      {"255∧255∧224∧1", 14745599, true},
      {"300∧-1∧0", 44 + 255 * 256, true},
      {"12∧34", 0, true},
      {"∧∧1∧2∧3∧0", 1 + 2 * 256 + 3 * 65536, false},
      {"1∧2∧3∧2∧9", 1 + 2 * 256 + 3 * 65536, false},  // only "1" lists
      {"", 0, true},
      {" 7∧x∧256∧1", 7, true},
  };
  for (auto& c : cases) {
    ColorEntry e = ParseColor(c.value);
    EXPECT_EQ(e.color, c.color) << c.value;
    EXPECT_EQ(e.listed, c.listed) << c.value;
  }
  EXPECT_EQ(FormatColor(ParseColor("255∧255∧224∧1")), "255∧255∧224∧1");
}

// Three or six fields are refused as a whole: the entry keeps its defaults and takes over none of
// the fields, not even the face name.
TEST(FontValues, ParsingFiveFieldsOnly) {
  FontEntry e;
  ASSERT_TRUE(ParseFont("宋体∧-12∧700∧1∧0", &e));
  EXPECT_EQ(e.face, "宋体");
  EXPECT_EQ(e.size, -12);
  EXPECT_EQ(e.weight, 700);
  EXPECT_EQ(e.italic, 1);
  EXPECT_FALSE(e.listed);
  e.CreateFromFields();
  LOGFONTA lf;
  ASSERT_TRUE(e.font && e.font->GetLogFont(&lf));
  EXPECT_EQ(lf.lfHeight, -12);
  EXPECT_EQ(lf.lfWeight, 700);
  EXPECT_TRUE(lf.lfItalic);
  for (const char* bad : {"宋体∧12∧700", "a∧1∧2∧3∧4∧5", ""}) {
    FontEntry d;
    EXPECT_FALSE(ParseFont(bad, &d)) << bad;
    EXPECT_EQ(d.face, "微软雅黑");
    EXPECT_EQ(d.size, 18);
    EXPECT_EQ(d.weight, 400);
    EXPECT_TRUE(d.listed);
  }
  EXPECT_EQ(DefaultColors().size(), 79u);
  EXPECT_EQ(DefaultFonts().size(), 30u);
}

namespace {
class SchemeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The paths must point to the temporary directory before the reloads below, which read the
    // files from there.
    CConfigMgr::Instance().BuildPaths(dir.Path());
    WriteFileBytes(dir / "Setting/Color.ini",
                   "[Scheme]\nID=curscheme∧light∧deep∧\nName=当前∧浅色∧深色∧\n"
                   "[curscheme]\nclrText=1∧2∧3∧1\nclrbk=9∧9∧9∧1\n"
                   "[deep]\nclrText=10∧20∧30∧0\n");
    WriteFileBytes(dir / "Setting/Font.ini", "[curscheme]\nPriceTable=宋体∧20∧700∧0∧1\nSystem=bad∧1\n");
    // the managers live as long as the process: each test reads its own files
    CColorMgr::Instance().Reload();
    CFontMgr::Instance().Reload();
  }
  TempDir dir;
};
}  // namespace

TEST_F(SchemeFixture, ColorManagerLoadsSchemesAndSavesAllKeys) {
  CColorMgr& mgr = CColorMgr::Instance();
  EXPECT_EQ(mgr.GetColor("clrText"), 1u + 2 * 256 + 3 * 65536);
  EXPECT_EQ(mgr.GetColor("clrListOdd"), 14745599u);  // built-in default
  EXPECT_EQ(mgr.GetColor("noSuchKey"), 0u);
  EXPECT_EQ(mgr.GetColorMap().count("noSuchKey"), 1u);  // added
  auto schemes = mgr.GetSchemeList();
  ASSERT_EQ(schemes.size(), 3u);
  EXPECT_EQ(schemes[2].first, "deep");
  EXPECT_EQ(schemes[2].second, "深色");

  // "deep" lacks clrbk: it keeps what the reader holds from "curscheme".
  std::map<int, ColorTable> groups;
  // Group 1 receives the named scheme's colours; group 2 has 79 entries, as many as the built-in
  // defaults.
  mgr.LoadSchemeColors(groups, "deep");
  EXPECT_EQ(groups[1]["clrText"].color, 10u + 20 * 256 + 30 * 65536);
  EXPECT_FALSE(groups[1]["clrText"].listed);
  // 9u * 0x010101 puts 9 into each of the three colour bytes.
  EXPECT_EQ(groups[1]["clrbk"].color, 9u * 0x010101);
  EXPECT_EQ(groups[2].size(), 79u);

  // A partial table applied keeps the rest in force.
  ColorTable part;
  part["clrText"] = groups[1]["clrText"];
  mgr.SetColorMap(part);
  EXPECT_EQ(mgr.GetColor("clrText"), 10u + 20 * 256 + 30 * 65536);
  EXPECT_EQ(mgr.GetColor("clrbk"), 9u * 0x010101);

  // The colours came from "deep" but are written to the "curscheme" section, which is the one the
  // manager loads.
  mgr.SaveColors(groups[1]);
  CIniSection ini;
  ASSERT_EQ(ini.Load(dir / "Setting/Color.ini", "curscheme"), 0);
  EXPECT_EQ(ini.GetString("clrText"), "10∧20∧30∧0");
  EXPECT_EQ(ini.GetString("clrListOdd"), "255∧255∧224∧1");  // defaults written too
  EXPECT_EQ(ini.GetString("StartTime"), "255∧0∧0∧0");
}

TEST_F(SchemeFixture, MismatchedNamesGiveEmptySchemeList) {
  // Three ids against two names cannot be paired with certainty, so the list stays empty instead
  // of being cut to two.
  WriteFileBytes(dir / "Setting/Color.ini", "[Scheme]\nID=a∧b∧c∧\nName=x∧y∧\n");
  CColorMgr::Instance().Reload();
  EXPECT_TRUE(CColorMgr::Instance().GetSchemeList().empty());
}

TEST_F(SchemeFixture, FontManagerKeepsObjectsAcrossChanges) {
  CFontMgr& fonts = CFontMgr::Instance();
  CFontObj* price = fonts.GetFont("PriceTable");
  ASSERT_NE(price, nullptr);
  LOGFONTA lf;
  ASSERT_TRUE(price->GetLogFont(&lf));
  EXPECT_STREQ(lf.lfFaceName, "宋体");
  EXPECT_EQ(lf.lfWeight, 700);
  EXPECT_EQ(fonts.GetFonts()["System"].face, "微软雅黑");  // malformed: generic default
  EXPECT_EQ(fonts.GetFont("NoSuchFont"), nullptr);
  // Unlike a colour, an unknown font is not added by asking for it.
  EXPECT_EQ(fonts.GetFonts().count("NoSuchFont"), 0u);

  FontEntry e;
  ParseFont("宋体∧-12∧400∧1∧1", &e);
  e.CreateFromFields();
  // Code that keeps the pointer from GetFont must see the new font through it, so the object is
  // refilled, not replaced.
  fonts.SetFont("PriceTable", e);
  EXPECT_EQ(fonts.GetFont("PriceTable"), price);  // same object, new handle
  ASSERT_TRUE(price->GetLogFont(&lf));
  EXPECT_EQ(lf.lfHeight, -12);
  fonts.SaveFonts();
  CIniSection ini;
  ini.Load(dir / "Setting/Font.ini", "curscheme");
  EXPECT_EQ(ini.GetString("PriceTable"), "宋体∧-12∧400∧1∧1");
  EXPECT_EQ(ini.GetString("FPEditEnterNum"), "微软雅黑∧50∧700∧0∧0");
}

TEST_F(SchemeFixture, SwitchingSchemeNotifiesStyleGroupsAndWindowsRepaint) {
  RecordingWindows wnds;
  RecordingWindows::Clear();
  const UINT kStyleChanged = 3146;
  RecordingWindows::RepaintOn() = {kStyleChanged};
  HWND colours = wnds.Create(), fontsWnd = wnds.Create(), other = wnds.Create();
  CMsgNotifyMgr notify;
  notify.Register(58, colours);
  notify.Register(59, fontsWnd);
  notify.Register(1, other);
  // Clears the messages from creating the windows, so that the paint count taken next is a fair
  // starting point.
  platform::test::Pump();
  int before = RecordingWindows::PaintCount(colours);

  // The settings page: choose "deep", apply, notify.
  std::map<int, ColorTable> working;
  CColorMgr::Instance().LoadSchemeColors(working, "deep");
  // The new colours are in force before the notification goes out; a window repainting on it would
  // otherwise fetch the old ones.
  CColorMgr::Instance().SetColorMap(working[1]);
  CColorMgr::Instance().SaveColors(working[1]);
  // The result is the number of windows reached: one in each style group.
  EXPECT_EQ(notify.Notify(58, kStyleChanged, 0, 0), 1);
  EXPECT_EQ(notify.Notify(59, kStyleChanged, 0, 0), 1);
  platform::test::Pump();
  for (HWND h : {colours, fontsWnd}) UpdateWindow(h);

  auto log = RecordingWindows::Log();
  // Two entries in total mean that the window in group 1 received nothing.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].hwnd, colours);
  EXPECT_EQ(log[1].hwnd, fontsWnd);
  EXPECT_GT(RecordingWindows::PaintCount(colours), before);
  EXPECT_GT(RecordingWindows::PaintCount(fontsWnd), 0);
  EXPECT_EQ(CColorMgr::Instance().GetColor("clrText"), 10u + 20 * 256 + 30 * 65536);
  for (HWND h : {colours, fontsWnd, other}) DestroyWindow(h);
}

// The client's own INI section reader, where it differs from the profile
// functions.
#include <gtest/gtest.h>

#include <list>
#include <string>

#include "client/foundation/IniSection.h"
#include "support.h"

namespace {

TEST(IniSection, GrammarOfTheWantedSection) {
  TempDir dir;
  // The value 2 for login_mode shows two rules at once: a repeated key takes the later value, and
  // the "[]" line, the line without an equals sign and the "#" line before it do not end the
  // section. Only the first "=" of a line splits it, so ip_info keeps "a=b=c".
  WriteFileBytes(dir / "a.ini",
                 "# comment\r\n"
                 "[info]\r\n"
                 "  login_mode \t=  1 \t\r\n"
                 "ip_info=a=b=c\r\n"
                 "memo=值 # not a comment\r\n"
                 "[]\r\n"
                 "no equals sign\r\n"
                 "#key=skipped\r\n"
                 "login_mode=2\r\n"
                 "[info]\r\n"
                 "again=yes\r\n"
                 "[Other]\r\n"
                 "late=no\r\n"
                 "[info]\r\n"
                 "repeated=unseen\n"
                 "last=noeol");
  CIniSection ini;
  ASSERT_EQ(ini.Load(dir / "a.ini", "info"), 0);
  EXPECT_EQ(ini.GetString("login_mode"), "2");
  EXPECT_EQ(ini.GetString("ip_info"), "a=b=c");
  EXPECT_EQ(ini.GetString("memo"), "值 # not a comment");
  EXPECT_EQ(ini.GetString("again"), "yes");  // a header with the wanted name does not end it
  EXPECT_FALSE(ini.HasKey("late"));
  EXPECT_FALSE(ini.HasKey("repeated"));  // only the first run is read
  EXPECT_FALSE(ini.HasKey("#key"));
  EXPECT_EQ(ini.GetString("absent", "dflt"), "dflt");

  std::string out = "keep";
  // The result tells whether the key exists, not whether out was written: without a default out
  // stays as it was, with one it receives "d", and both calls return false.
  EXPECT_FALSE(ini.GetValue(out, "absent"));
  EXPECT_EQ(out, "keep");
  EXPECT_FALSE(ini.GetValue(out, "absent", "d"));
  EXPECT_EQ(out, "d");
  EXPECT_TRUE(ini.GetValue(out, "ip_info"));
  EXPECT_EQ(out, "a=b=c");
}

TEST(IniSection, CaseCountsAndLastLineWithoutEnd) {
  TempDir dir;
  WriteFileBytes(dir / "b.ini", "[Info]\nx=1\n[last]\r\nk = v");
  CIniSection lower;
  // Load returns 0 although no header matches "info", so success means that the file was read, not
  // that the section was found.
  ASSERT_EQ(lower.Load(dir / "b.ini", "info"), 0);
  EXPECT_FALSE(lower.HasKey("x"));
  CIniSection last;
  ASSERT_EQ(last.Load(dir / "b.ini", "last"), 0);
  EXPECT_EQ(last.GetString("k"), "v");
  // Loading another section adds to the map.
  ASSERT_EQ(last.Load(dir / "b.ini", "Info"), 0);
  EXPECT_EQ(last.GetString("x"), "1");
  EXPECT_EQ(last.GetString("k"), "v");
  // The value comes first and the key second, the reverse of the order in the file.
  last.SetValue("2", "x");
  EXPECT_EQ(last.GetString("x"), "2");
}

TEST(IniSection, MissingFile) {
  CIniSection ini;
  ini.SetValue("v", "k");
  // A failed load leaves the map alone, so the value set before it can still be read.
  EXPECT_EQ(ini.Load("/nonexistent/dir/x.ini", "info"), -1);
  EXPECT_EQ(ini.GetString("k"), "v");
  EXPECT_EQ(ini.LoadLines("/nonexistent/dir/x.ini", ""), -1);
  std::list<std::string> lines;
  EXPECT_FALSE(ini.GetLines("", lines));
}

TEST(IniSection, LinesOfTheWholeFile) {
  TempDir dir;
  WriteFileBytes(dir / "brc.txt", "  line one  \r\n\r\n# note\r\n[Sec]\r\nApiName=onSysInit#\n");
  CIniSection ini;
  // With an empty section name the whole file is taken as lines: they are trimmed, blank and "#"
  // lines are dropped, and "[Sec]" stays as an ordinary line. Five lines in the file give three
  // here.
  ASSERT_EQ(ini.LoadLines(dir / "brc.txt", ""), 0);
  std::list<std::string> lines;
  ASSERT_TRUE(ini.GetLines("", lines));
  EXPECT_EQ(lines, (std::list<std::string>{"line one", "[Sec]", "ApiName=onSysInit#"}));
  // Lines are found under the name given to LoadLines, so a header inside the file does not make
  // "Sec" a valid name.
  EXPECT_FALSE(ini.GetLines("Sec", lines));
}

}  // namespace

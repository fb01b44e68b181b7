// Ini helpers, help texts, the information provider, data blocks, text
// constants and the quote request switch.
#include <afxwin.h>
#include <gtest/gtest.h>
#include <limits.h>

#include <string>
#include <vector>

#include "quotation/foundation/config/RequestSwitch.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/config/TextConstants.h"
#include "quotation/foundation/tests/support.h"

// Writes settings files into a temporary program folder and reads them back through the ini, help
// text and information provider helpers, comparing both the results and what the helpers leave on
// disk. Data blocks, plug-in binding, character tables and the request switch are checked
// directly. The request switch and the program path are shared by the whole process, so the tests
// that change them put them back at their end.
TEST(Config, LongValuesAndSpecialIntegers) {
  TempProgramFolder program;
  std::string path = program.Native("Setting/test.ini");
  CString file = program.Windows("Setting/test.ini");
  // Lengths on both sides of 255 and one far beyond show that a value is not cut at a buffer's
  // size.
  for (int length : {254, 255, 256, 511, 1500}) {
    std::string value(length, 'v');
    // A different last character makes a lost tail visible.
    value[length - 1] = 'E';
    WriteFileBytes(path, "[s]\r\nk=" + value + "\r\n");
    EXPECT_EQ(std::string(ReadIniText("s", "k", "d", file)), value) << length;
  }
  EXPECT_EQ(std::string(ReadIniText("s", "missing", "d", file)), "d");

  WriteFileBytes(path, "[s]\r\nmin=-2147483648\r\nzero=0\r\nnegative=-5\r\nempty=\r\n");
  int out = 42;
  // The smallest int is reported as a failure, yet the output is set to 0; a missing file, further
  // down, leaves the output alone.
  EXPECT_FALSE(ReadIniInt("s", "min", out, file));
  EXPECT_EQ(out, 0);
  EXPECT_TRUE(ReadIniInt("s", "zero", out, file));
  EXPECT_EQ(out, 0);
  EXPECT_TRUE(ReadIniInt("s", "negative", out, file));
  EXPECT_EQ(out, -5);
  out = 42;
  EXPECT_FALSE(ReadIniInt("s", "k", out, program.Windows("Setting/none.ini")));
  EXPECT_EQ(out, 42);
  CString text = "kept";
  // A key with an empty value counts as not found.
  EXPECT_FALSE(ReadIniString("s", "empty", text, file));
  EXPECT_FALSE(ReadIniString("s", "k", text, nullptr));

  EXPECT_TRUE(WriteIniInt("w", "n", -7, file));
  EXPECT_TRUE(ReadIniInt("w", "n", out, file));
  EXPECT_EQ(out, -7);
  EXPECT_FALSE(WriteIniString("w", "n", "1", nullptr));
}

TEST(Config, KeysAndSectionNames) {
  TempProgramFolder program;
  std::string path = program.Native("Setting/keys.ini");
  CString file = program.Windows("Setting/keys.ini");
  CStringArray names;
  // Shows that the list is emptied even when the read fails.
  names.Add("stale");
  WriteFileBytes(path, "");
  // A null section asks for the section names. An empty file fails, whereas one holding only a
  // comment succeeds with no names.
  EXPECT_FALSE(ReadIniKeys(nullptr, names, file));
  EXPECT_EQ(names.GetSize(), 0);
  WriteFileBytes(path, "; only a comment\r\n");
  EXPECT_TRUE(ReadIniKeys(nullptr, names, file));
  EXPECT_EQ(names.GetSize(), 0);
  WriteFileBytes(path, "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
  ASSERT_TRUE(ReadIniKeys(nullptr, names, file));
  ASSERT_EQ(names.GetSize(), 2);
  EXPECT_EQ(std::string(names[1]), "B");
  // With a section given, the same call lists that section's keys.
  ASSERT_TRUE(ReadIniKeys("A", names, file));
  EXPECT_EQ(names.GetSize(), 2);
  CStringArray values;
  ASSERT_TRUE(ReadIniSectionValues("A", values, file));
  ASSERT_EQ(values.GetSize(), 2);
  EXPECT_EQ(std::string(values[1]), "2");
}

TEST(Config, IniTextInMemory) {
  const char text[] = "[a]\n;x=1\nk = v \n[b]\nk=w\n";
  // The length includes the terminating NUL, which the parser has to cope with.
  const int length = (int)sizeof text;
  CString value;
  EXPECT_TRUE(ReadIniBuffer("a", "k", &value, nullptr, text, length));
  // The blanks around the key and the value are dropped.
  EXPECT_EQ(std::string(value), "v");
  // Both sections have a "k", so the search must stay within the section asked for.
  EXPECT_TRUE(ReadIniBuffer("b", "k", &value, nullptr, text, length));
  EXPECT_EQ(std::string(value), "w");
  CStringArray names;
  EXPECT_TRUE(ReadIniBuffer(nullptr, nullptr, nullptr, &names, text, length));
  ASSERT_EQ(names.GetSize(), 2);
  EXPECT_EQ(std::string(names[0]), "a");
  EXPECT_EQ(std::string(names[1]), "b");
  // The list is replaced, not added to: it held two section names before.
  EXPECT_TRUE(ReadIniBuffer("a", nullptr, nullptr, &names, text, length));
  ASSERT_EQ(names.GetSize(), 1);  // the comment is no key
  EXPECT_FALSE(ReadIniBuffer("c", "k", &value, nullptr, text, length));
  // Null text and a zero length both count as nothing found.
  EXPECT_FALSE(ReadIniBuffer("a", "k", &value, nullptr, nullptr, length));
  EXPECT_FALSE(ReadIniBuffer("a", "k", &value, nullptr, text, 0));

  // A last line without a line end, and a header without its bracket.
  const char open[] = "[a\r\nk=tail";
  EXPECT_TRUE(ReadIniBuffer("a", "k", &value, nullptr, open, (int)sizeof open));
  EXPECT_EQ(std::string(value), "tail");
}

TEST(Config, HelpTextsAndTheirMissingEntries) {
  TempProgramFolder program;
  std::string path = program.Native("Setting/HelpID.cfg");
  CString file = program.Windows("Setting/HelpID.cfg");
  WriteFileBytes(path, "[7]\r\nHello\r\n[8]\r\nBye\r\n");
  // The text runs up to the next header and keeps its line end.
  EXPECT_EQ(std::string(LookupHelpText(file, "[7]")), "Hello\r\n");
  EXPECT_EQ(std::string(LookupHelpText(file, "[8]")), "Bye\r\n");
  // An unknown id gives the default text and also adds an empty entry for it to the file, after a
  // blank line, as the next check shows.
  EXPECT_EQ(std::string(LookupHelpText(file, "[9]")), "这是什么?");
  EXPECT_EQ(ReadFileBytes(path), "[7]\r\nHello\r\n[8]\r\nBye\r\n\r\n[9]\r\n");
  EXPECT_EQ(std::string(LookupHelpText(file, "")), "这是什么?");
  EXPECT_EQ(std::string(LookupHelpText(program.Windows("Setting/none.cfg"), "[7]")), "这是什么?");
  // A lookup in a missing file does not create it.
  EXPECT_FALSE(FileExists(program.Native("Setting/none.cfg")));
}

TEST(Config, InformationProviderOfTheSite) {
  TempProgramFolder program;
  // The current site's name is the key under which the profile stores the chosen provider.
  WriteFileBytes(program.Native("Setting/Communication.ini"),
                 "[行情站点信息]\r\nSocket/Http/Https_Cur_Server=站点一\r\n");
  WriteFileBytes(program.Native("Setting/infopath.ini"), "[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
  std::string profile = program.Native("Setting/Orionel.ini");
  CString profilePath = program.Windows("Setting/Orionel.ini");
  CWinApp app("QuoteTest");
  app.m_pszProfileName = profilePath;
  struct Case {
    const char* stored;
    const char* chosen;
    const char* storedAfter;
  } cases[] = {{nullptr, "A", "A"}, {"b", "b", "b"}, {"C", "A", "A"}};
  // The sections of infopath.ini are the known providers. With nothing stored, the first one is
  // taken and saved; "b" matches "B" whatever the case and keeps its spelling; "C" is unknown, so
  // "A" replaces it.
  for (const Case& c : cases) {
    WriteFileBytes(profile, c.stored ? std::string("[资讯商配置]\r\n站点一=") + c.stored + "\r\n" : "");
    // Has to follow the write, because the choice is made from the profile as it now stands.
    SetInfoProvider("", false);
    EXPECT_EQ(std::string(GetInfoProvider()), c.chosen);
    EXPECT_EQ(std::string(app.GetProfileString("资讯商配置", "站点一", "")), c.storedAfter);
  }
}

TEST(Config, DataBlocks) {
  DataBlock owning;
  owning.Resize(8);
  ASSERT_TRUE(owning.IsValid());
  // New memory is zeroed.
  EXPECT_EQ(owning.data[7], 0);
  EXPECT_TRUE(owning.SetText("abc"));
  // SetText resizes the block to the text and its NUL, 3 + 1 bytes.
  EXPECT_EQ(owning.size, 4);
  EXPECT_EQ(std::string((char*)owning.data), "abc");
  owning.Resize(0);
  EXPECT_FALSE(owning.IsValid());

  unsigned char outside[4] = {1, 2, 3, 4};
  // A block made with false does not own its data. The array lives on the stack, so Resize(0) must
  // not free it, and the pointer stays as it was.
  DataBlock borrowed(false);
  borrowed.data = outside;
  borrowed.size = 4;
  borrowed.Resize(0);
  EXPECT_EQ(borrowed.data, outside);
  borrowed.data = nullptr;

  COutDataDll missing("NoSuchPlugin.dll");
  EXPECT_FALSE(missing.IsBound());
  // An unbound library answers 0 instead of calling through a null pointer.
  EXPECT_EQ(missing.GetOutData(&owning, nullptr, 257), 0);
}

// An out-data plug-in binds only from the program folder, by its full path.
TEST(Config, OutDataLibrariesComeOnlyFromTheProgramFolder) {
  char self[MAX_PATH] = "";
  GetModuleFileName(nullptr, self, sizeof self);
  CString bin(self);
  // Keeps the trailing backslash, so that a file name can be appended directly.
  bin = bin.Left(bin.ReverseFind('\\') + 1);
  CString before = GetProgramPath();
  UseProgramFolder(bin);
  {
    COutDataDll plugin(bin + "QuoteMessagesProbeA.dll");
    ASSERT_TRUE(plugin.IsBound());
    // A result other than 0 shows that the call reached the plug-in.
    EXPECT_EQ(plugin.GetOutData(nullptr, nullptr, 7), 8);
    // Refused are a bare name, a path that begins with the program folder but goes through "..", a
    // file in another folder, and the folder itself.
    for (CString refused : {CString("QuoteMessagesProbeA.dll"), bin + "..\\bin\\QuoteMessagesProbeA.dll",
                            CString("\\tmp\\QuoteMessagesProbeA.dll"), bin}) {
      COutDataDll other(refused);
      EXPECT_FALSE(other.IsBound()) << refused.GetString();
    }
  }
  // The path is shared by the process, so it is put back for the tests that follow.
  UseProgramFolder(before);
}

TEST(Config, TextConstantsOfTheScanner) {
  // Lengths are in bytes and a full-width character takes two: 66 bytes are 33 symbols, as many as
  // the half-width table has, and the 52 bytes of letters are 26.
  EXPECT_EQ(strlen(FullWidthSymbols), 66u);
  EXPECT_EQ(strlen(FullWidthOperators), 26u);
  EXPECT_EQ(strlen(FullWidthDigits), 24u);
  EXPECT_EQ(strlen(FullWidthLetters), 52u);
  EXPECT_EQ(strlen(HalfWidthSymbols), 33u);
  EXPECT_EQ(FullWidthLetterToAscii("Ａ"), 'A');
  EXPECT_EQ(FullWidthLetterToAscii("Ｚ"), 'Z');
  // A character that is not a full-width letter gives 0.
  EXPECT_EQ(FullWidthLetterToAscii("中"), 0);
  EXPECT_FALSE(IsInCharacterTable(FullWidthSymbols, "中"));
  EXPECT_TRUE(IsInCharacterTable(FullWidthSymbols, "《"));
  EXPECT_TRUE(IsInCharacterTable(FullWidthDigits, "．"));
  EXPECT_EQ(std::string(ProfileFileName), "Orionel.ini");
  EXPECT_EQ(std::string(CrashHandlerNames[1]), "QuoteApp");
}

TEST(Config, RequestSwitchIsRestoredByItsGuard) {
  // Relies on earlier tests having left the switch on.
  EXPECT_EQ(GetRequestsEnabled(), 1);
  {
    RequestsSuspended building;
    EXPECT_EQ(GetRequestsEnabled(), 0);
    {
      RequestsSuspended loading;  // already off: stays off afterwards
    }
    EXPECT_EQ(GetRequestsEnabled(), 0);
  }
  EXPECT_EQ(GetRequestsEnabled(), 1);
  try {
    RequestsSuspended failing;
    // Unwinding destroys the guard, so an exception cannot leave requests off.
    throw 1;
  } catch (int) {
  }
  EXPECT_EQ(GetRequestsEnabled(), 1);
  // The call returns the new value, not the one before, which was 1.
  EXPECT_EQ(SetRequestsEnabled(0), 0);
  SetRequestsEnabled(1);
}

// The opening handler runs each time the switch turns on from off (the
// value already stored), never while it stays on or turns off, and not
// when a guard inside a suspended block puts it back off.
TEST(Config, RequestSwitchTellsItsOpeningOnlyWhenItTurnsOn) {
  // Each entry is the switch value read inside the handler, which shows both how often it ran and
  // that the new value was already in place.
  std::vector<int> seen;
  SetRequestsOpenedHandler([&] { seen.push_back(GetRequestsEnabled()); });
  // The second number is the running total of calls. Going from 0 to 2 counts as an opening; going
  // from 2 to 1 does not, because the switch was already on.
  const struct {
    int value;
    size_t opened;
  } steps[] = {{1, 0}, {0, 0}, {0, 0}, {2, 1}, {1, 1}, {0, 1}, {1, 2}};
  for (const auto& step : steps) {
    SetRequestsEnabled(step.value);
    EXPECT_EQ(step.opened, seen.size()) << "after " << step.value;
  }
  EXPECT_EQ((std::vector<int>{2, 1}), seen);
  {
    RequestsSuspended building;
    { RequestsSuspended inner; }
    // The inner guard found the switch off and put it back off, so no opening is told yet.
    EXPECT_EQ(2u, seen.size());
  }
  EXPECT_EQ(3u, seen.size()) << "the guard's end turned it on again";
  // The handler refers to the local list, so it has to be removed before the test ends; the off
  // and on that follow prove it is gone and leave the switch on.
  SetRequestsOpenedHandler({});
  SetRequestsEnabled(0);
  SetRequestsEnabled(1);
  EXPECT_EQ(3u, seen.size());
}

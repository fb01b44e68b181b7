// Zip archives unpacked for the installer: every plain file below the
// folder under its GBK name, unsafe names skipped while the rest goes on,
// bounds against archives that unpack to too much, and damage that leaves
// no file half written.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/base/tests/temp_folder.h"
#include "platform/paths.h"
#include "platform/shell/tests/zip_write.h"
#include "quotation/datalink/HistoryInstall.h"
#include "quotation/datalink/tests/support.h"

namespace {

using history::ExtractLimits;
using history::ExtractResult;
using ziptest::EntrySpec;

// The archive and "out" lie side by side in one temporary folder, so a file that escapes from
// "out" is still seen by Files and fails the comparison.
class ArchiveExtract : public ::testing::Test {
 protected:
  // Writes the archive beside the folder and extracts it into "out".
  ExtractResult Extract(const std::vector<EntrySpec>& entries, const ExtractLimits& limits = ExtractLimits()) {
    EXPECT_TRUE(ziptest::WriteZip(root / "a.zip", entries));
    return ExtractWritten(limits);
  }
  // Extracts the archive as it is now.
  ExtractResult ExtractWritten(const ExtractLimits& limits = ExtractLimits()) {
    return history::ExtractArchive(platform::WindowsPath(root / "a.zip").c_str(),
                                   platform::WindowsPath(root / "out").c_str(), limits);
  }
  // Every file below the root but the archive, by its path below "out"
  // (on disk: UTF-8), with its bytes; a file outside "out" keeps its path
  // from the root, marked.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root.path())) {
      // Folders are left out, so an empty folder made by the extraction does not show in the
      // comparisons.
      if (e.is_directory() || e.path() == root / "a.zip") continue;
      const std::string relative = std::filesystem::relative(e.path(), root.path()).string();
      // The four characters are "out/": "out/day/600001" is listed as "day/600001", while a file
      // beside the folder becomes "OUTSIDE up.dad".
      const bool inside = relative.compare(0, 4, "out/") == 0;
      // A link is reported as such and not read through, so it can not pass for a plain file with
      // the same bytes.
      files[inside ? relative.substr(4) : "OUTSIDE " + relative] =
          e.is_symlink() ? "LINK" : ReadFileBytes(e.path().string());
    }
    return files;
  }
  suitepaths::TempFolder root{"archive-extract"};
};

TEST_F(ArchiveExtract, FilesLandBelowTheFolderUnderTheirGbkNames) {
  const ExtractResult result = Extract({
      {"600000.dad", "plain"},
      {"day/600001", "slash", false, 0},
      {"day\\600002", "backslash"},
      {"./sub/./x.dad", "dot parts"},
      {"day/", "", false, Z_DEFLATED, 040755},  // a folder entry makes nothing more
      {"数据.dad", "a GBK name"},
      {u8"历史/数据2.dad", "a UTF-8 name", true},
      // a GBK character whose trail byte is a backslash, as folder and file
      {"\x81\x5c/\x81\x5cz", "trail byte"},
      {"empty", ""},
  });
  // Nine entries give eight files: the folder entry counts neither as a file nor as refused.
  EXPECT_EQ(8, result.files);
  EXPECT_EQ(0, result.refused);
  EXPECT_FALSE(result.damaged);
  // Names are expected in UTF-8 whichever encoding the archive used. The bytes 81 5C are the
  // single character 乗; splitting the name at every backslash byte would tear it apart.
  const std::map<std::string, std::string> expected = {
      {"600000.dad", "plain"},      {"day/600001", "slash"},
      {"day/600002", "backslash"},  {"sub/x.dad", "dot parts"},
      {u8"数据.dad", "a GBK name"}, {u8"历史/数据2.dad", "a UTF-8 name"},
      {u8"乗/乗z", "trail byte"},   {"empty", ""},
  };
  EXPECT_EQ(expected, Files());
  // as the program names them
  EXPECT_TRUE(PathExists(platform::WindowsPath(root / "out").c_str() + CString("\\\x81\x5c\\\x81\x5cz")));
}

TEST_F(ArchiveExtract, UnsafeNamesAreSkippedAndTheRestGoesOn) {
  // Some cases look harmless but must be refused too. "sub/.." ends inside the folder but names no
  // file, and ".. " with a blank matters because Windows drops trailing blanks and dots from
  // names. Mode 0120777 marks a symbolic link, and FIRST.DAD clashes with first.dad because names
  // are compared without regard to case.
  const struct {
    const char* what;
    EntrySpec entry;
  } cases[] = {
      {"absolute", {"/tmp/abs.dad", "x"}},
      {"absolute, backslash", {"\\abs.dad", "x"}},
      {"a share", {"\\\\server\\share\\x.dad", "x"}},
      {"a drive", {"C:abs.dad", "x"}},
      {"a drive and root", {"c:\\abs.dad", "x"}},
      {"a stream", {"x.dad:hidden", "x"}},
      {"up", {"../up.dad", "x"}},
      {"up from a folder", {"sub/../../up.dad", "x"}},
      {"up, backslashes", {"sub\\..\\..\\up.dad", "x"}},
      {"up, UTF-8", {"sub/../../up.dad", "x", true}},
      {"only up", {"..", "x"}},
      {"ends up", {"sub/..", "x"}},
      {"dots and a blank", {"sub/.. /x.dad", "x"}},
      {"three dots", {".../x.dad", "x"}},
      {"no file name", {"sub\\", "x"}},
      {"a control character", {"a\x01.dad", "x"}},
      {"a wildcard", {"*.dad", "x"}},
      {"not GBK", {"\x81\x20.dad", "x"}},
      {"not UTF-8", {"\xc3\x28.dad", "x", true}},
      {"UTF-8 without GBK", {u8"\U0001F600.dad", "x", true}},
      {"a link", {"link.dad", "/etc/passwd", false, Z_DEFLATED, 0120777}},
      {"a name met before", {"FIRST.DAD", "again"}},
      {"a name too long", {std::string(256, 'n'), "x"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts without the folder, so files left by the case before can not hide a missing
    // one.
    suitepaths::RemoveTree(root / "out");
    // The bad entry stands between two good ones: first.dad shows that earlier work is kept,
    // good.dad that the extraction goes on. That makes two files and one refusal in each case.
    const ExtractResult result = Extract({{"first.dad", "1"}, c.entry, {"good.dad", "2"}});
    EXPECT_EQ(2, result.files);
    EXPECT_EQ(1, result.refused);
    EXPECT_FALSE(result.damaged);
    const std::map<std::string, std::string> expected = {{"first.dad", "1"}, {"good.dad", "2"}};
    EXPECT_EQ(expected, Files());
  }
}

TEST_F(ArchiveExtract, ADamagedEntryLeavesNoFileAndAnOlderFileAsItWas) {
  // The data is 20 bytes long, so the stated sizes 64 and 8 below lie on either side of the truth.
  const std::string data = "0123456789ABCDEFGHIJ";
  const struct {
    const char* what;
    EntrySpec entry;
    bool flip;  // one byte of the stored data changed
  } cases[] = {
      {"a changed byte", {"bad.dad", data, false, 0}, true},
      {"stated longer than its data", {"bad.dad", data, false, 0, 0, 64}, false},
      {"stated shorter than its data", {"bad.dad", data, false, 0, 0, 8}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    suitepaths::RemoveTree(root / "out");
    std::filesystem::create_directories(root / "out");
    // The older file has the damaged entry's name, so the test sees both a partly written file and
    // a deleted old one.
    WriteFileBytes(root / "out/bad.dad", "old");
    ASSERT_TRUE(ziptest::WriteZip(root / "a.zip", {{"a.dad", "a"}, c.entry, {"c.dad", "c"}}));
    if (c.flip) {
      std::string bytes = ReadFileBytes(root / "a.zip");
      // The search works because the entry is stored uncompressed, so its text stands in the
      // archive as it is. Changing the 7 to X keeps the length and breaks just the checksum.
      bytes[bytes.find("789")] = 'X';
      WriteFileBytes(root / "a.zip", bytes);
    }
    const ExtractResult result = ExtractWritten();
    // The entries before and after the damaged one are still extracted, though the archive as a
    // whole is reported as damaged.
    EXPECT_EQ(2, result.files);
    EXPECT_TRUE(result.damaged);
    const std::map<std::string, std::string> expected = {{"a.dad", "a"}, {"bad.dad", "old"}, {"c.dad", "c"}};
    EXPECT_EQ(expected, Files());
  }
}

TEST_F(ArchiveExtract, ADamagedArchiveGivesWhatItCouldReadWhole) {
  ASSERT_TRUE(ziptest::WriteZip(root / "two.zip", {{"a.dad", "first"}, {"b.dad", "second"}}));
  const std::string whole = ReadFileBytes(root / "two.zip");
  std::string directory = whole;  // the directory's second header damaged
  // The last directory header belongs to b.dad. The replacement has the same length, so all
  // offsets stay right and a.dad can still be found through the first header.
  directory.replace(directory.rfind("PK\x01\x02"), 4, "PK\x09\x09");
  // Half an archive gives no files although the data of a.dad is there, because a zip is read
  // through the directory at its end and that end is cut off.
  const struct {
    const char* what;
    std::string bytes;
    std::map<std::string, std::string> expected;
  } cases[] = {
      {"cut in half", whole.substr(0, whole.size() / 2), {}},
      {"a signature and nothing", std::string("PK\x03\x04", 4) + std::string(30, '\0'), {}},
      {"a damaged directory", directory, {{"a.dad", "first"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    suitepaths::RemoveTree(root / "out");
    WriteFileBytes(root / "a.zip", c.bytes);
    const ExtractResult result = ExtractWritten();
    EXPECT_TRUE(result.damaged);
    EXPECT_EQ(static_cast<int>(c.expected.size()), result.files);
    std::map<std::string, std::string> files = Files();
    // Files leaves out just a.zip, so the source archive two.zip, lying beside "out", has to be
    // taken off the list here.
    files.erase("OUTSIDE two.zip");
    EXPECT_EQ(c.expected, files);
  }
  suitepaths::RemoveTree(root / "a.zip");
  // A missing archive is reported as damage, unlike an empty one, which the last test expects to
  // pass without it.
  EXPECT_TRUE(ExtractWritten().damaged);  // no archive at all
}

TEST_F(ArchiveExtract, BoundsSkipWhatUnpacksToTooMuch) {
  ExtractLimits limits;
  limits.fileBytes = 10;
  limits.totalBytes = 25;
  limits.entries = 4;
  // With these limits, "a" fills the 10 bytes allowed per file exactly and passes. "bomb" is
  // refused and adds nothing to the total, so "c" brings it to 20 and "d" would make 26, over 25.
  // "e" would fit by size but comes after the four entries allowed, a count that includes the
  // refused ones. That leaves two files and three refusals.
  const ExtractResult result = Extract({{"a", std::string(10, 'a')},
                                        {"bomb", std::string(1 << 20, '\0')},  // a few KiB packed
                                        {"c", std::string(10, 'c')},
                                        {"d", std::string(6, 'd')},  // the whole would be 26
                                        {"e", "e"}},                 // the fifth entry
                                       limits);
  EXPECT_EQ(2, result.files);
  EXPECT_EQ(3, result.refused);
  // Going over a bound counts as a refusal, not as damage to the archive.
  EXPECT_FALSE(result.damaged);
  const std::map<std::string, std::string> expected = {{"a", std::string(10, 'a')}, {"c", std::string(10, 'c')}};
  EXPECT_EQ(expected, Files());
}

TEST_F(ArchiveExtract, AnEmptyArchiveExtractsNothing) {
  const ExtractResult result = Extract(std::vector<EntrySpec>());
  EXPECT_EQ(0, result.files);
  EXPECT_EQ(0, result.refused);
  EXPECT_FALSE(result.damaged);
  EXPECT_TRUE(Files().empty());
  // The call without limits is checked here as well; its result compares directly with a number,
  // while the call with limits gives an ExtractResult.
  EXPECT_EQ(0, history::ExtractArchive(platform::WindowsPath(root / "a.zip").c_str(),
                                       platform::WindowsPath(root / "out").c_str()));
}

}  // namespace

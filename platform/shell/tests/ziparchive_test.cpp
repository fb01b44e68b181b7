// Zip archives from outside the program: entries in their order with their
// kinds, every read bounded and checked against the stated size and check
// value, damage reported instead of bytes taken on trust.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/ziparchive.h"
#include "platform/base/tests/temp_folder.h"
#include "platform/shell/tests/zip_write.h"

namespace {

using platform::zip::Archive;
using platform::zip::ReadResult;
using ziptest::EntrySpec;

// A file that cannot be opened reads as an empty string.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// a caller opens it again.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
// Replaces the n-th (from 0) occurrence of `what` in the file.
void Patch(const std::string& path, const std::string& what, int n, const std::string& with) {
  std::string bytes = ReadBytes(path);
  size_t at = bytes.find(what);
  for (int i = 0; i < n && at != std::string::npos; ++i) at = bytes.find(what, at + 1);
  // A failed ASSERT leaves only this function; the calling test goes on with the file unchanged.
  ASSERT_NE(std::string::npos, at) << what;
  // Overwrites as many bytes as `with` has, so the file keeps its length and the offsets stored in
  // the archive stay right.
  bytes.replace(at, with.size(), with);
  WriteBytes(path, bytes);
}

TEST(ZipArchive, EntriesComeInOrderWithTheirKindsAndBytes) {
  suitepaths::TempFolder folder("ziparchive");
  // The length is given because the data starts with a zero byte. It also holds the signature of a
  // local header, which must come back as plain data and not be taken for another entry.
  const std::string binary(
      "\0\x01\xff"
      "PK\x03\x04",
      7);
  const std::string path = folder / "a.zip";
  // The octal modes mark a folder (040755) and a symbolic link (0120777). The last entry is
  // stored, not deflated.
  ASSERT_TRUE(ziptest::WriteZip(path, {{"a.txt", std::string(5000, 'a')},
                                       {"b/", "", false, Z_DEFLATED, 040755},
                                       {"link", "/etc/passwd", false, Z_DEFLATED, 0120777},
                                       {u8"数据.dad", "x", true},
                                       {"s.bin", binary, false, 0}}));
  Archive zip(path);
  ASSERT_TRUE(zip.IsOpen());
  EXPECT_EQ(5u, zip.Count());
  struct Seen {
    std::string name;
    bool utf8, directory, link;
    std::string data;
  };
  std::vector<Seen> seen;
  for (bool more = zip.First(); more; more = zip.Next()) {
    std::string data;
    EXPECT_EQ(ReadResult::Done, zip.ReadAll(1 << 20, data)) << zip.Current().name;
    seen.push_back({zip.Current().name, zip.Current().utf8, zip.Current().directory, zip.Current().link, data});
  }
  // First and Next return false at the end and on damage alike; only Damaged tells the two apart.
  EXPECT_FALSE(zip.Damaged());
  ASSERT_EQ(5u, seen.size());
  EXPECT_EQ("a.txt", seen[0].name);
  EXPECT_EQ(std::string(5000, 'a'), seen[0].data);
  EXPECT_TRUE(seen[1].directory);
  EXPECT_TRUE(seen[2].link);
  EXPECT_FALSE(seen[2].directory);
  EXPECT_EQ(u8"数据.dad", seen[3].name);
  EXPECT_TRUE(seen[3].utf8);
  EXPECT_FALSE(seen[0].utf8 || seen[0].directory || seen[0].link);
  EXPECT_EQ(binary, seen[4].data);

  // Locate works after the walk has run off the end, and makes the entry it finds the current one.
  ASSERT_TRUE(zip.Locate("s.bin"));
  EXPECT_EQ(binary.size(), zip.Current().size);
  EXPECT_FALSE(zip.Locate("S.BIN"));  // case as written
  EXPECT_FALSE(zip.Locate("missing"));
  // A name that is not found is no damage.
  EXPECT_FALSE(zip.Damaged());
}

TEST(ZipArchive, AReadIsBoundedAndCheckedAgainstTheStatedSizeAndCheckValue) {
  suitepaths::TempFolder folder("ziparchive");
  const std::string data = "0123456789ABCDEFGHIJ";
  // The data is 20 bytes long: a limit of 20 lets it through and 19 is too large. The last number
  // of an entry, where given, is the size the directory states, here 30, 10 or 16 against the real
  // length.
  const struct {
    const char* what;
    EntrySpec entry;
    // The entry is stored, so its text stands readable in the file. "7X9" keeps the length, which
    // leaves only the check value to give the change away.
    std::string damage;  // replaces the first "789" of the archive
    uint64_t limit;
    ReadResult expected;
  } cases[] = {
      {"whole, the bound exactly its size", {"e", data, false, 0}, "", data.size(), ReadResult::Done},
      {"one byte of stored data changed", {"e", data, false, 0}, "7X9", 100, ReadResult::Damaged},
      {"stated longer than the data", {"e", data, false, 0, 0, 30}, "", 100, ReadResult::Damaged},
      {"stated shorter than the data", {"e", data, false, 0, 0, 10}, "", 100, ReadResult::Damaged},
      {"stated beyond the bound", {"e", data, false, 0}, "", data.size() - 1, ReadResult::TooLarge},
      {"a bomb stating a small size", {"e", std::string(1 << 20, '\0'), false, 0, 0, 16}, "", 100, ReadResult::Damaged},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = folder / ("c" + std::to_string(n++) + ".zip");
    ASSERT_TRUE(ziptest::WriteZip(path, {c.entry}));
    if (!c.damage.empty()) Patch(path, "789", 0, c.damage);
    Archive zip(path);
    // Stepping to the entry succeeds in all the cases; the fault shows only when the data is read.
    ASSERT_TRUE(zip.First());
    std::string out;
    EXPECT_EQ(c.expected, zip.ReadAll(c.limit, out));
    // Holds for failed reads too: the megabyte that claims 16 bytes must not fill the output past
    // the limit.
    EXPECT_LE(out.size(), c.limit);
    if (c.expected == ReadResult::Done) {
      EXPECT_EQ(data, out);
    }
  }
}

TEST(ZipArchive, DamagedPackedDataAndAStoppingSinkEndTheRead) {
  suitepaths::TempFolder folder("ziparchive");
  const std::string path = folder / "p.zip";
  std::string text;
  // Changing numbers (0, 919, 838 and so on) pack less well than one repeated letter, so enough
  // packed data remains to spoil 64 bytes in its middle.
  for (int i = 0; i < 3000; ++i) text += std::to_string(i * 7919 % 1000) + ",";
  ASSERT_TRUE(ziptest::WriteZip(path, {{"p", text}}));
  {
    Archive zip(path);
    ASSERT_TRUE(zip.First());
    int pieces = 0;
    // The sink returns false on its first call, since 1 < 1 does not hold, so the read has to stop
    // after a single piece.
    EXPECT_EQ(ReadResult::Stopped, zip.Read(1 << 20, [&](const char*, size_t) { return ++pieces < 1; }));
    EXPECT_EQ(1, pieces);
    std::string out;  // the entry can be read again
    EXPECT_EQ(ReadResult::Done, zip.ReadAll(1 << 20, out));
    EXPECT_EQ(text, out);
  }
  // the middle of the packed data turned to noise
  std::string bytes = ReadBytes(path);
  const size_t dataAt = 30 + 1;  // the local header and the name "p"
  // The first directory header follows the packed data, so this is about halfway between the start
  // of the data and its end.
  const size_t middle = dataAt + (bytes.find("PK\x01\x02") - dataAt) / 2;
  // XOR with a value other than zero changes each of the 64 bytes, while the length and the
  // directory stay as they were.
  for (size_t i = middle; i < middle + 64; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
  WriteBytes(path, bytes);
  Archive zip(path);
  ASSERT_TRUE(zip.First());
  std::string out;
  EXPECT_EQ(ReadResult::Damaged, zip.ReadAll(1 << 20, out));
}

TEST(ZipArchive, EmptyTruncatedAndDamagedArchives) {
  suitepaths::TempFolder folder("ziparchive");
  const std::string empty = folder / "empty.zip";
  ASSERT_TRUE(ziptest::WriteZip(empty, {}));
  {
    Archive zip(empty);
    ASSERT_TRUE(zip.IsOpen());
    EXPECT_EQ(0u, zip.Count());
    // Nothing to step to, yet not damaged: an empty archive is a valid one.
    EXPECT_FALSE(zip.First());
    EXPECT_FALSE(zip.Damaged());
    EXPECT_FALSE(zip.Locate("a"));
  }
  // also with a comment
  WriteBytes(folder / "commented.zip", ReadBytes(empty).substr(0, 20) + std::string("\x03\0abc", 5));
  // An empty archive is just the 22-byte end record, whose last two bytes give the length of the
  // comment. They are replaced by 3, low byte first, and "abc" follows.
  EXPECT_TRUE(Archive(folder / "commented.zip").IsOpen());

  const std::string two = folder / "two.zip";
  ASSERT_TRUE(ziptest::WriteZip(two, {{"a", "first"}, {"b", "second"}}));
  const std::string bytes = ReadBytes(two);
  // Half of the file is gone, and with it the end record that leads to the directory.
  WriteBytes(folder / "cut.zip", bytes.substr(0, bytes.size() / 2));
  // Starting with the right signature is not enough to be opened.
  WriteBytes(folder / "text.zip", "PK\x03\x04 not an archive at all");
  EXPECT_FALSE(Archive(folder / "cut.zip").IsOpen());
  EXPECT_FALSE(Archive(folder / "text.zip").IsOpen());
  EXPECT_FALSE(Archive(folder / "missing.zip").IsOpen());

  // the directory's second header damaged: the first entry still reads
  Patch(two, "PK\x01\x02", 1, "PK\x09\x09");
  Archive zip(two);
  // The end record is whole, so the archive opens; the bad header comes to light only when Next
  // reaches it.
  ASSERT_TRUE(zip.IsOpen());
  ASSERT_TRUE(zip.First());
  std::string out;
  EXPECT_EQ(ReadResult::Done, zip.ReadAll(100, out));
  EXPECT_EQ("first", out);
  EXPECT_FALSE(zip.Next());
  EXPECT_TRUE(zip.Damaged());
  // After the failed step a read reports the damage and does not hand out the first entry again.
  EXPECT_EQ(ReadResult::Damaged, zip.ReadAll(100, out));
}

}  // namespace

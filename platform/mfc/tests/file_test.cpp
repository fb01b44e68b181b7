// Files: opening with the framework's flags and its error causes, text
// lines, memory files and folder searches.
#include <afx.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "afx_test_util.h"

namespace {

using afxtest::ThrownCause;

// The layer hands paths out with "\\"; compare them in "/" form.
std::string Slashed(const CString& path) {
  std::string s = path.GetString();
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

// Gives each test a new temporary folder and removes it afterwards. Put and Slurp go through
// standard streams instead of CFile, so the class under test does not vouch for its own output.
class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/mfc_file_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  // Reads in binary mode, so line endings arrive unchanged. A missing file also gives "", so an
  // empty result does not prove that the file exists.
  std::string Slurp(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream out(Path(name), std::ios::binary);
    out << bytes;
  }
  std::string dir_;
};

TEST_F(FileTest, OpenFailuresReportCauseAndSystemError) {
  struct Case {
    const char* name;
    std::string path;
    UINT flags;
    int cause;
    LONG osError;
  };
  // The cause depends on which part of the path is missing: the last name gives fileNotFound, a
  // folder before it gives badPath. modeCreate makes the file but not its folder, so the third row
  // fails like the second.
  const Case cases[] = {
      {"missing file", Path("none.dat"), CFile::modeRead, CFileException::fileNotFound, ERROR_FILE_NOT_FOUND},
      {"missing folder", Path("nodir/x.dat"), CFile::modeRead, CFileException::badPath, ERROR_PATH_NOT_FOUND},
      {"missing folder on create", Path("nodir/x.dat"), CFile::modeCreate | CFile::modeWrite, CFileException::badPath,
       ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    CFile f;
    CFileException e;
    // With an exception object passed in, Open reports through its return value and fills that
    // object; the constructor has no return value and throws instead.
    EXPECT_FALSE(f.Open(c.path.c_str(), c.flags, &e)) << c.name;
    EXPECT_EQ(e.m_cause, c.cause) << c.name;
    EXPECT_EQ(e.m_lOsError, c.osError) << c.name;
    EXPECT_EQ(e.m_strFileName, c.path.c_str()) << c.name;
    EXPECT_EQ(f.m_hFile, CFile::hFileNull);
    // The constructor raises the same.
    EXPECT_EQ(ThrownCause<CFileException>([&] { CFile g(c.path.c_str(), c.flags); }), c.cause) << c.name;
  }
}

TEST_F(FileTest, CreateTruncatesUnlessToldNotTo) {
  Put("a.dat", "old content");
  {
    // The inner scope matters: the destructor closes the file before Slurp reads it back.
    CFile f(Path("a.dat").c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite);
    EXPECT_EQ(f.GetLength(), 11u);
    // The 11 old bytes are kept, so the position must move behind them or "+" would overwrite the
    // first one.
    f.SeekToEnd();
    f.Write("+", 1);
  }
  EXPECT_EQ(Slurp("a.dat"), "old content+");
  {
    CFile f(Path("a.dat").c_str(), CFile::modeCreate | CFile::modeWrite);
    EXPECT_EQ(f.GetLength(), 0u);
  }
  EXPECT_EQ(Slurp("a.dat"), "");
}

TEST_F(FileTest, ReadWriteSeekAndLength) {
  CFile f(Path("b.dat").c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyNone | CFile::typeBinary);
  f.Write("0123456789", 10);
  EXPECT_EQ(f.GetPosition(), 10u);
  // Ten bytes were written, so the position is 10, and four back from there is 6. That leaves
  // "6789" for the next read.
  EXPECT_EQ(f.Seek(-4, CFile::current), 6u);
  char buf[8] = {};
  EXPECT_EQ(f.Read(buf, 8), 4u);  // only four bytes are left
  EXPECT_EQ(std::string(buf, 4), "6789");
  EXPECT_EQ(f.Read(buf, 8), 0u);  // at the end: 0, no exception
  f.SetLength(4);
  EXPECT_EQ(f.GetLength(), 4u);
  EXPECT_EQ(ThrownCause<CFileException>([&] { f.Seek(-1, CFile::begin); }), CFileException::badSeek);
  EXPECT_EQ(f.GetFileName(), "b.dat");
  EXPECT_EQ(f.GetFileTitle(), "b");
  EXPECT_EQ(Slashed(f.GetFilePath()), dir_ + "/b.dat");
  CFileStatus st;
  ASSERT_TRUE(f.GetStatus(st));
  EXPECT_EQ(st.m_size, 4u);
  f.Close();
  // After Close the object still exists but has no handle, so writing raises invalidFile.
  EXPECT_EQ(ThrownCause<CFileException>([&] { f.Write("x", 1); }), CFileException::invalidFile);
}

TEST_F(FileTest, BackslashPathsAndShareModes) {
  ASSERT_EQ(mkdir(Path("sub").c_str(), 0700), 0);
  // Mixes both separators in one path, since the temporary folder comes with "/".
  std::string winPath = dir_ + "\\sub\\c.dat";
  {
    CFile f(winPath.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive);
    f.Write("x", 1);
    // A second opener is refused while the exclusive one is open.
    CFile g;
    CFileException e;
    // The new opener denies nothing itself, but the mode of the file already open decides. Both
    // live in one process, so a lock held per process, as fcntl's are, would not refuse the
    // second.
    EXPECT_FALSE(g.Open(winPath.c_str(), CFile::modeRead | CFile::shareDenyNone, &e));
    EXPECT_EQ(e.m_cause, CFileException::sharingViolation);
  }
  EXPECT_EQ(Slurp("sub/c.dat"), "x");
  CFile r1(winPath.c_str(), CFile::modeRead | CFile::shareDenyWrite);
  CFile r2;
  // Two readers that each deny writing get along, because neither asks for write access. The
  // writer below is refused by what they deny, although it allows everything itself.
  EXPECT_TRUE(r2.Open(winPath.c_str(), CFile::modeRead | CFile::shareDenyWrite));
  CFile w;
  EXPECT_FALSE(w.Open(winPath.c_str(), CFile::modeWrite | CFile::shareDenyNone));
}

TEST_F(FileTest, RemoveAndRename) {
  Put("d.dat", "d");
  CFile::Rename(Path("d.dat").c_str(), Path("e.dat").c_str());
  EXPECT_EQ(Slurp("e.dat"), "d");
  CFile::Remove(Path("e.dat").c_str());
  EXPECT_EQ(ThrownCause<CFileException>([&] { CFile::Remove(Path("e.dat").c_str()); }), CFileException::fileNotFound);
  CFileStatus st;
  // The static form answers FALSE for a missing file, where Remove throws.
  EXPECT_FALSE(CFile::GetStatus(Path("e.dat").c_str(), st));
}

TEST_F(FileTest, TextModeWritesCrLfAndReadsEitherEnding) {
  {
    // In text mode each "\n" goes out as "\r\n", while the binary file further down keeps it as it
    // is. The final "last" has no line end and gets none.
    CStdioFile f(Path("t.txt").c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
    f.WriteString("第一\n");
    f.WriteString("second\n\nlast");
  }
  EXPECT_EQ(Slurp("t.txt"), "第一\r\nsecond\r\n\r\nlast");
  {
    CStdioFile f(Path("b.txt").c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
    f.WriteString("a\nb");
  }
  EXPECT_EQ(Slurp("b.txt"), "a\nb");

  // Mixes both endings, a blank line and a last line without an ending. The blank line comes back
  // as "" with a true result, so a reading loop must test the result and not whether the line is
  // empty.
  Put("m.txt", "one\r\ntwo\nthree\r\n\r\nfour");
  CStdioFile f(Path("m.txt").c_str(), CFile::modeRead | CFile::typeText);
  std::vector<std::string> lines;
  CString line;
  while (f.ReadString(line)) lines.push_back(line.GetString());
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "", "four"}));
  // At the end the call fails and also clears the line, so no text of the previous one lingers.
  EXPECT_FALSE(f.ReadString(line));
  EXPECT_TRUE(line.IsEmpty());
}

TEST_F(FileTest, TextReadAheadKeepsPositionsExact) {
  Put("p.txt", "ab\r\ncd\nrest of file");
  CStdioFile f(Path("p.txt").c_str(), CFile::modeRead | CFile::typeBinary);
  char buf[16];
  ASSERT_NE(f.ReadString(buf, sizeof(buf)), nullptr);
  EXPECT_STREQ(buf, "ab\r\n");  // binary: the bytes as they are, with the "\n"
  // The position counts the bytes handed out, not those read ahead: 4 for "ab\r\n", then 3 more
  // for "cd\n" makes 7.
  EXPECT_EQ(f.GetPosition(), 4u);
  CString line;
  ASSERT_TRUE(f.ReadString(line));
  EXPECT_EQ(line, "cd");
  EXPECT_EQ(f.GetPosition(), 7u);
  char rest[5] = {};
  // Read has to go on exactly where ReadString stopped, taking bytes already read ahead before any
  // from the file.
  EXPECT_EQ(f.Read(rest, 4), 4u);
  EXPECT_STREQ(rest, "rest");
  // Seeking must drop what was read ahead, or the next line would come from the old place.
  f.Seek(-2, CFile::end);
  ASSERT_TRUE(f.ReadString(line));
  EXPECT_EQ(line, "le");
  // A short buffer takes what fits; the rest follows on the next call.
  f.SeekToBegin();
  // Room for two characters and the terminating zero.
  char small[3];
  ASSERT_NE(f.ReadString(small, sizeof(small)), nullptr);
  EXPECT_STREQ(small, "ab");
}

TEST(MemFile, GrowsAttachesAndDetaches) {
  CMemFile m(16);
  m.Write("abc", 3);
  // Seeking past the end is allowed and does not change the length; the write at 6 then makes it
  // 7.
  m.Seek(6, CFile::begin);
  m.Write("z", 1);  // leaves a gap of zeros
  EXPECT_EQ(m.GetLength(), 7u);
  m.SeekToBegin();
  char buf[8] = {};
  EXPECT_EQ(m.Read(buf, 8), 7u);
  EXPECT_EQ(std::string(buf, 7), std::string("abc\0\0\0z", 7));
  std::string big(5000, 'q');
  // The read left the position at 7, so the 5000 bytes are added there: 7 + 5000 = 5007.
  m.Write(big.data(), (UINT)big.size());
  EXPECT_EQ(m.GetLength(), 5007u);
  // Shortening also pulls the position back from 5007 to the new end.
  m.SetLength(2);
  EXPECT_EQ(m.GetPosition(), 2u);
  // The block now belongs to the caller, who releases it with free, and the file is left empty.
  BYTE* p = m.Detach();
  EXPECT_EQ(p[0], 'a');
  free(p);
  EXPECT_EQ(m.GetLength(), 0u);

  BYTE fixed[4] = {1, 2, 3, 4};
  CMemFile f(fixed, sizeof(fixed));  // a fixed block of the caller
  EXPECT_EQ(f.GetLength(), 4u);
  f.Seek(2, CFile::begin);
  f.Write("\x09", 1);
  EXPECT_EQ(fixed[2], 9);
  // The position is 3 after the one-byte write, so three more bytes would end at 6 in a block of
  // 4. The block is the caller's and cannot grow.
  EXPECT_EQ(ThrownCause<CFileException>([&] { f.Write("abc", 3); }), CFileException::diskFull);
  EXPECT_EQ(ThrownCause<CFileException>([&] { f.Seek(-10, CFile::current); }), CFileException::badSeek);
}

TEST_F(FileTest, FindFileListsAFolder) {
  Put("a.txt", "12345");
  Put("b.dat", "");
  ASSERT_EQ(mkdir(Path("sub").c_str(), 0700), 0);
  Put("sub/c.txt", "");

  CFileFind finder;
  std::set<std::string> files, dirs;
  BOOL more = finder.FindFile((dir_ + "\\*.*").c_str());
  ASSERT_TRUE(more);
  while (more) {
    // FindNextFile loads an entry and tells whether another one follows. The entry must therefore
    // be handled even when the result is false, or the last one would be lost.
    more = finder.FindNextFile();
    if (finder.IsDots()) continue;
    std::string path = Slashed(finder.GetFilePath());
    EXPECT_EQ(path.substr(0, dir_.size()), dir_);
    EXPECT_EQ(path.substr(path.size() - finder.GetFileName().GetLength()), finder.GetFileName().GetString());
    if (finder.IsDirectory()) dirs.insert(finder.GetFileName().GetString());
    else files.insert(finder.GetFileName().GetString());
    if (finder.GetFileName() == "a.txt") {
      EXPECT_EQ(finder.GetLength(), 5u);
      EXPECT_EQ(finder.GetFileTitle(), "a");
    }
  }
  EXPECT_EQ(files, (std::set<std::string>{"a.txt", "b.dat"}));
  EXPECT_EQ(dirs, (std::set<std::string>{"sub"}));

  // A pattern with an extension; the folder as the root.
  ASSERT_TRUE(finder.FindFile((dir_ + "/*.txt").c_str()));
  EXPECT_FALSE(finder.FindNextFile());  // the only match is also the last
  EXPECT_EQ(finder.GetFileName(), "a.txt");
  EXPECT_EQ(Slashed(finder.GetRoot()), dir_);

  EXPECT_FALSE(finder.FindFile((dir_ + "/missing/*.*").c_str()));
  // The finder is reused, and a failed FindFile must not leave the earlier search running.
  EXPECT_FALSE(finder.FindNextFile());
}

// Walking a tree the way the cleaners do: recurse into folders, collect files.
void ListRecursive(std::vector<std::string>& out, const CString& folder) {
  // Each level needs its own finder, because the outer search goes on after the recursive call
  // returns.
  CFileFind finder;
  // The pattern is appended directly, so the folder must end in a separator; the recursive call
  // adds one for that reason.
  BOOL more = finder.FindFile(folder + "*.*");
  while (more) {
    more = finder.FindNextFile();
    // Without this the walk would enter "." again and again and never end.
    if (finder.IsDots()) continue;
    if (finder.IsDirectory()) ListRecursive(out, finder.GetFilePath() + "\\");
    else out.push_back(finder.GetFilePath().GetString());
  }
}

TEST_F(FileTest, RecursiveWalk) {
  ASSERT_EQ(mkdir(Path("x").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(Path("x/y").c_str(), 0700), 0);
  Put("x/1.log", "");
  Put("x/y/2.log", "");
  Put("3.log", "");
  std::vector<std::string> found;
  ListRecursive(found, CString((dir_ + "\\").c_str()));
  ASSERT_EQ(found.size(), 3u);
  for (auto& p : found) {
    // Every path handed back opens.
    CFile f;
    // The collected paths contain "\\", so this also shows that Open accepts what the finder
    // returns.
    EXPECT_TRUE(f.Open(p.c_str(), CFile::modeRead)) << p;
  }
}

}  // namespace

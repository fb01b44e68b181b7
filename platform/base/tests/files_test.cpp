/*
 * Checks that the Windows file calls behave on a POSIX file system as Windows programs expect:
 * results, last errors, sharing, name lookup and temporary names. Every test works in its own
 * TempDir, prepares files with plain helpers such as WriteFileBytes, drives the Windows call, and
 * then looks at the disk again with ReadFileBytes or PathExists. Many cases are tables whose rows
 * hold the arguments and the outcome. The last error has to be read before another Windows call
 * can replace it.
 */
#include <windows.h>
#include <io.h>
#include <algorithm>
#include <set>
#include <string>
#include <vector>
#include "platform/paths.h"
#include "test_util.h"

namespace {

// Fixes the arguments the tests don't vary. The caller closes the handle, and on failure finds the
// last error as CreateFileA left it.
HANDLE Open(const std::string& path, DWORD access, DWORD share, DWORD disposition) {
  return CreateFileA(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(CreateFileTest, DispositionsAsOnWindows) {
  struct Case {
    DWORD disposition;
    bool exists;
    // Success and last error are separate: CREATE_ALWAYS and OPEN_ALWAYS on an existing file open
    // it and still leave ERROR_ALREADY_EXISTS.
    bool opens;
    DWORD error;           // last error afterwards
    const char* contents;  // afterwards ("-" for no file)
  } cases[] = {
      {CREATE_NEW, false, true, 0, ""},
      {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
      {CREATE_ALWAYS, false, true, 0, ""},
      {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "-"},
      {OPEN_EXISTING, true, true, 0, "old"},
      {OPEN_ALWAYS, false, true, 0, ""},
      {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
      {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "-"},
      {TRUNCATE_EXISTING, true, true, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "disposition " << c.disposition << (c.exists ? " existing" : " new"));
    TempDir dir;
    std::string f = dir / "f.dat";
    if (c.exists) WriteFileBytes(f, "old");
    // A value no row expects, so a row with error 0 passes only if a successful open resets the
    // last error.
    SetLastError(12345);
    HANDLE h = Open(dir.Win("f.dat"), GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
    // Kept at once, before the checks and CloseHandle can change it.
    DWORD err = GetLastError();
    EXPECT_EQ(c.opens, h != INVALID_HANDLE_VALUE);
    EXPECT_EQ(c.error, err);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    EXPECT_EQ(std::string(c.contents), PathExists(f) ? ReadFileBytes(f) : std::string("-"));
  }
  TempDir dir;
  SetLastError(0);
  // A missing folder on the way gives ERROR_PATH_NOT_FOUND, unlike the missing file in the table
  // above.
  EXPECT_EQ(INVALID_HANDLE_VALUE, Open(dir.Win("no\\such.dat"), GENERIC_READ, 0, OPEN_EXISTING));
  EXPECT_EQ((DWORD)ERROR_PATH_NOT_FOUND, GetLastError());
  EXPECT_EQ(INVALID_HANDLE_VALUE, Open(dir.Win(""), GENERIC_READ, 0, OPEN_EXISTING));
  EXPECT_EQ((DWORD)ERROR_ACCESS_DENIED, GetLastError());  // a folder
}

// Sharing is checked both ways: the first handle must share what the second wants to do, and the
// second must share what the first already does. After {W, SR}, a reader sharing only SR fails
// because it does not admit the existing writer; with SR | SW it opens.
TEST(CreateFileTest, ShareModesWithinTheProcess) {
  const DWORD R = GENERIC_READ, W = GENERIC_WRITE, SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE;
  struct Case {
    DWORD access1, share1, access2, share2;
    bool second;
  } cases[] = {
      {R, SR, R, SR, true},           {R, 0, R, SR, false},          {R, SR, W, SR, false},
      {R, SR | SW, W, SR, true},      {W, SR, R, SR, false},         {W, SR, R, SR | SW, true},
      {W, SR | SW, W, SR | SW, true}, {R | W, 0, R, SR | SW, false}, {R, SR | SW, R, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.access1 << "/" << c.share1 << " then " << c.access2 << "/" << c.share2);
    TempDir dir;
    WriteFileBytes(dir / "s.dat", "x");
    HANDLE a = Open(dir / "s.dat", c.access1, c.share1, OPEN_EXISTING);
    ASSERT_NE(INVALID_HANDLE_VALUE, a);
    HANDLE b = Open(dir / "s.dat", c.access2, c.share2, OPEN_EXISTING);
    EXPECT_EQ(c.second, b != INVALID_HANDLE_VALUE);
    if (b == INVALID_HANDLE_VALUE) {
      EXPECT_EQ((DWORD)ERROR_SHARING_VIOLATION, GetLastError());
    } else {
      CloseHandle(b);
    }
    CloseHandle(a);
    // Once closed the file is free again.
    HANDLE c2 = Open(dir / "s.dat", R | W, 0, OPEN_EXISTING);
    // Sharing nothing, this open works only if no trace of the earlier handles remains, including
    // one from a refused second open.
    EXPECT_NE(INVALID_HANDLE_VALUE, c2);
    CloseHandle(c2);
  }
  // CREATE_ALWAYS on a file someone holds exclusively must not empty it.
  TempDir dir;
  WriteFileBytes(dir / "keep.dat", "precious");
  HANDLE a = Open(dir / "keep.dat", R, 0, OPEN_EXISTING);
  // The sharing check has to come before the truncation; the other way round the call would fail
  // and the data would be lost all the same.
  EXPECT_EQ(INVALID_HANDLE_VALUE, Open(dir / "keep.dat", W, SR, CREATE_ALWAYS));
  CloseHandle(a);
  EXPECT_EQ("precious", ReadFileBytes(dir / "keep.dat"));
}

TEST(CreateFileTest, DeleteHonoursShareDeleteAndReadOnly) {
  TempDir dir;
  WriteFileBytes(dir / "d.dat", "x");
  // Without FILE_SHARE_DELETE the open handle blocks both deleting and renaming.
  HANDLE h = Open(dir / "d.dat", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_FALSE(DeleteFileA(dir.Win("d.dat").c_str()));
  EXPECT_EQ((DWORD)ERROR_SHARING_VIOLATION, GetLastError());
  EXPECT_FALSE(MoveFileA(dir.Win("d.dat").c_str(), dir.Win("e.dat").c_str()));
  CloseHandle(h);
  h = Open(dir / "d.dat", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING);
  // With the flag the delete succeeds although h is still open.
  EXPECT_TRUE(DeleteFileA(dir.Win("d.dat").c_str()));
  CloseHandle(h);

  WriteFileBytes(dir / "ro.dat", "x");
  ASSERT_TRUE(SetFileAttributesA(dir.Win("ro.dat").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(GetFileAttributesA(dir.Win("ro.dat").c_str()) & FILE_ATTRIBUTE_READONLY);
  // Nobody holds the file now, so the read-only attribute alone refuses the delete, with
  // ERROR_ACCESS_DENIED and not a sharing violation.
  EXPECT_FALSE(DeleteFileA(dir.Win("ro.dat").c_str()));
  EXPECT_EQ((DWORD)ERROR_ACCESS_DENIED, GetLastError());
  EXPECT_EQ(INVALID_HANDLE_VALUE, Open(dir / "ro.dat", GENERIC_WRITE, 0, OPEN_EXISTING));
  // Clearing the attribute makes the file deletable again.
  SetFileAttributesA(dir.Win("ro.dat").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(DeleteFileA(dir.Win("ro.dat").c_str()));

  // Deleting and asking for attributes must agree on the error: one for a missing last name,
  // another for a missing folder before it.
  struct Missing {
    std::string path;
    DWORD error;
  } missing[] = {{dir.Win("none.dat"), ERROR_FILE_NOT_FOUND}, {dir.Win("none\\x.dat"), ERROR_PATH_NOT_FOUND}};
  for (const auto& m : missing) {
    EXPECT_FALSE(DeleteFileA(m.path.c_str()));
    EXPECT_EQ(m.error, GetLastError()) << m.path;
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(m.path.c_str()));
    EXPECT_EQ(m.error, GetLastError()) << m.path;
  }
}

TEST(CreateFileTest, ReadWriteSeekAndSize) {
  TempDir dir;
  HANDLE h = Open(dir / "rw.dat", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));
  EXPECT_EQ(10u, n);
  // The position then runs 4, 7 after reading three bytes, and 5 after going back two.
  EXPECT_EQ(4u, SetFilePointer(h, 4, nullptr, FILE_BEGIN));
  char buf[16] = {};
  ASSERT_TRUE(ReadFile(h, buf, 3, &n, nullptr));
  EXPECT_EQ("456", std::string(buf, n));
  EXPECT_EQ(5u, SetFilePointer(h, -2, nullptr, FILE_CURRENT));
  // Twenty before the end of a ten-byte file would be -10, so the seek is refused.
  EXPECT_EQ(INVALID_SET_FILE_POINTER, SetFilePointer(h, -20, nullptr, FILE_END));
  EXPECT_EQ((DWORD)ERROR_NEGATIVE_SEEK, GetLastError());
  EXPECT_EQ(5u, SetFilePointer(h, 0, nullptr, FILE_CURRENT));  // unchanged by the failure
  // Cuts the file at the current position, so the ten bytes become five.
  ASSERT_TRUE(SetEndOfFile(h));
  // Starts at 1, so the zero below shows that the call wrote it.
  DWORD high = 1;
  EXPECT_EQ(5u, GetFileSize(h, &high));
  EXPECT_EQ(0u, high);
  // Reading at the end succeeds with nothing read.
  ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(0u, n);
  // Past 4 GB the high part carries the rest.
  LONG hi = 1;
  // The target is 1 * 4294967296 + 16; the low part comes back as the result and the high part
  // through hi.
  EXPECT_EQ(16u, SetFilePointer(h, 16, &hi, FILE_BEGIN));
  EXPECT_EQ(1, hi);
  CloseHandle(h);

  h = Open(dir / "rw.dat", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
  EXPECT_EQ((DWORD)ERROR_ACCESS_DENIED, GetLastError());
  CloseHandle(h);
  // A handle that was closed is no longer valid, and a second close must report that.
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ((DWORD)ERROR_INVALID_HANDLE, GetLastError());
}

TEST(CreateFileTest, FileTimesRoundTrip) {
  TempDir dir;
  HANDLE h = Open(dir / "t.dat", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
  // The third field is the day of the week, which the conversion ignores, so this is 29 February
  // 2020, 13:14:15.
  SYSTEMTIME st = {2020, 2, 0, 29, 13, 14, 15, 0};
  FILETIME ft, got;
  ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
  ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
  ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &got));
  EXPECT_EQ(0, CompareFileTime(&ft, &got));
  CloseHandle(h);
  // The same time must be seen by path as through the handle.
  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesExA(dir.Win("t.dat").c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(0, CompareFileTime(&ft, &data.ftLastWriteTime));
}

TEST(PathsTest, BackslashesAndCaseInsensitiveLookup) {
  TempDir dir;
  mkdir((dir / "Data").c_str(), 0755);
  mkdir((dir / "Data/Sub").c_str(), 0755);
  WriteFileBytes(dir / "Data/Sub/File.TXT", "found");
  HANDLE h = Open(dir.Win("DATA\\sub\\file.txt"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  char buf[8];
  DWORD n;
  ReadFile(h, buf, sizeof buf, &n, nullptr);
  EXPECT_EQ("found", std::string(buf, n));
  CloseHandle(h);
  // A new file in a folder named with other case goes into that folder.
  h = Open(dir.path() + "/data/SUB/New.txt", GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  CloseHandle(h);
  // Spelled exactly as first created, so a second folder "data/SUB" made beside it would fail
  // here.
  EXPECT_TRUE(PathExists(dir / "Data/Sub/New.txt"));
  EXPECT_EQ(0, _access((dir.Win("data\\sub\\new.TXT")).c_str(), 0));
  // WindowsPath keeps the drive and only turns the slashes; NativePath also drops "C:".
  EXPECT_EQ("C:\\x\\y", platform::WindowsPath("C:/x/y"));
  EXPECT_EQ("/x/y", platform::NativePath("C:\\x\\y"));
}

TEST(PathsTest, GbkNamesAreUtf8OnDisk) {
  TempDir dir;
  // A conversion that swaps "\" for "/" byte by byte would split this name in two, so double-byte
  // characters have to be recognised first.
  std::string gbkName = "行情\x9c\x5c.txt";  // the last character has "\" as its second byte
  HANDLE h = Open(dir.Win("") + gbkName, GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  CloseHandle(h);
  EXPECT_TRUE(PathExists(dir / "\xe8\xa1\x8c\xe6\x83\x85\xe6\xb7\xba.txt"));  // UTF-8
  WIN32_FIND_DATAA fd;
  h = FindFirstFileA((dir.Win("*.txt")).c_str(), &fd);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  // The way back is checked too: the search returns the bytes the file was created with, not the
  // UTF-8 ones on disk.
  EXPECT_EQ(gbkName, fd.cFileName);
  FindClose(h);
}

// The order of the results counts, as whole vectors are compared: "." and ".." first, then names
// without regard to case, so "ab.txtx" comes before "B.TXT". "*.*" also finds names without a dot,
// "*." finds just those and the two dot entries, and "*.txt" does not take in "ab.txtx".
TEST(FindTest, WildcardsAsOnWindows) {
  TempDir dir;
  for (const char* f : {"a.txt", "B.TXT", "c", "d.tar.gz", "ab.txtx"}) WriteFileBytes(dir / f, "x");
  mkdir((dir / "sub").c_str(), 0755);
  struct Case {
    const char* pattern;
    std::vector<std::string> names;
  } cases[] = {
      {"*", {".", "..", "a.txt", "ab.txtx", "B.TXT", "c", "d.tar.gz", "sub"}},
      {"*.*", {".", "..", "a.txt", "ab.txtx", "B.TXT", "c", "d.tar.gz", "sub"}},
      {"*.txt", {"a.txt", "B.TXT"}},
      {"?.txt", {"a.txt", "B.TXT"}},
      {"*.", {".", "..", "c", "sub"}},
      {"d.*", {"d.tar.gz"}},
      {"C", {"c"}},
      {"*.gz", {"d.tar.gz"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir.Win(c.pattern)).c_str(), &fd);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    std::vector<std::string> got;
    // FindFirstFileA already delivers the first entry, so the body runs before FindNextFileA is
    // asked.
    do {
      got.push_back(fd.cFileName);
      if (got.back() == "sub") {
        EXPECT_TRUE(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
      }
      if (got.back() == "a.txt") {
        EXPECT_EQ(1u, fd.nFileSizeLow);
      }
    } while (FindNextFileA(h, &fd));
    // Tells the normal end of a listing from a failure.
    EXPECT_EQ((DWORD)ERROR_NO_MORE_FILES, GetLastError());
    FindClose(h);
    EXPECT_EQ(c.names, got);
  }
  WIN32_FIND_DATAA fd;
  // No match in an existing folder and a missing folder give different errors.
  EXPECT_EQ(INVALID_HANDLE_VALUE, FindFirstFileA(dir.Win("*.none").c_str(), &fd));
  EXPECT_EQ((DWORD)ERROR_FILE_NOT_FOUND, GetLastError());
  EXPECT_EQ(INVALID_HANDLE_VALUE, FindFirstFileA(dir.Win("nodir\\*").c_str(), &fd));
  EXPECT_EQ((DWORD)ERROR_PATH_NOT_FOUND, GetLastError());
}

TEST(FolderTest, CreateRemoveCopyMove) {
  TempDir dir;
  EXPECT_TRUE(CreateDirectoryA(dir.Win("new").c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryA(dir.Win("new").c_str(), nullptr));
  EXPECT_EQ((DWORD)ERROR_ALREADY_EXISTS, GetLastError());
  // Only the last folder of a path is created; the missing "a" is not made on the way.
  EXPECT_FALSE(CreateDirectoryA(dir.Win("a\\b").c_str(), nullptr));
  EXPECT_EQ((DWORD)ERROR_PATH_NOT_FOUND, GetLastError());
  WriteFileBytes(dir / "new/f", "1");
  EXPECT_FALSE(RemoveDirectoryA(dir.Win("new").c_str()));
  EXPECT_EQ((DWORD)ERROR_DIR_NOT_EMPTY, GetLastError());

  WriteFileBytes(dir / "src", "source");
  WriteFileBytes(dir / "dst", "target");
  // TRUE means fail if the target exists, and the target must then keep its contents.
  EXPECT_FALSE(CopyFileA(dir.Win("src").c_str(), dir.Win("dst").c_str(), TRUE));
  EXPECT_EQ((DWORD)ERROR_FILE_EXISTS, GetLastError());
  EXPECT_EQ("target", ReadFileBytes(dir / "dst"));
  EXPECT_TRUE(CopyFileA(dir.Win("src").c_str(), dir.Win("dst").c_str(), FALSE));
  EXPECT_EQ("source", ReadFileBytes(dir / "dst"));
  // Copying a file onto itself (here by another spelling) keeps its data.
  EXPECT_FALSE(CopyFileA(dir.Win("src").c_str(), dir.Win("SRC").c_str(), FALSE));
  EXPECT_EQ("source", ReadFileBytes(dir / "src"));

  // A plain move never replaces another file; the call below needs MOVEFILE_REPLACE_EXISTING for
  // that.
  EXPECT_FALSE(MoveFileA(dir.Win("src").c_str(), dir.Win("dst").c_str()));
  EXPECT_EQ((DWORD)ERROR_ALREADY_EXISTS, GetLastError());
  WriteFileBytes(dir / "src", "newer");
  EXPECT_TRUE(MoveFileExA(dir.Win("src").c_str(), dir.Win("dst").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ("newer", ReadFileBytes(dir / "dst"));
  EXPECT_FALSE(PathExists(dir / "src"));
  // A change of case only renames.
  EXPECT_TRUE(MoveFileA(dir.Win("dst").c_str(), dir.Win("DST").c_str()));
  // Both checks rely on the disk telling "DST" from "dst".
  EXPECT_TRUE(PathExists(dir / "DST"));
  EXPECT_FALSE(PathExists(dir / "dst"));
}

TEST(TempFileTest, NamesAreUniqueAcrossThreads) {
  TempDir dir;
  const int kThreads = 4, kEach = 60;
  struct Arg {
    std::string folder;
    std::vector<std::string> names;
  };
  // Filled completely before a thread starts, because each thread gets a pointer to its element.
  // Each writes only to its own names, so no lock is needed.
  std::vector<Arg> args(kThreads, Arg{dir.Win(""), {}});
  std::vector<HANDLE> threads;
  for (auto& a : args)
    threads.push_back(CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
          auto* a = (Arg*)p;
          for (int i = 0; i < kEach; ++i) {
            char name[MAX_PATH];
            // Number 0 asks the call to choose a free number and create the file, which is what
            // keeps the threads apart.
            if (!GetTempFileNameA(a->folder.c_str(), "tmpfile", 0, name)) return 1;
            a->names.push_back(name);
          }
          return 0;
        },
        &a, 0, nullptr));
  // The names are read only after all the threads have ended.
  ASSERT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects((DWORD)threads.size(), threads.data(), TRUE, 20000));
  std::set<std::string> all;
  for (HANDLE h : threads) {
    // Starts at neither 0 nor 1, the two codes the thread function returns, so an unwritten value
    // is noticed.
    DWORD code = 9;
    GetExitCodeThread(h, &code);
    EXPECT_EQ(0u, code);
    CloseHandle(h);
  }
  for (auto& a : args)
    for (auto& n : a.names) {
      all.insert(n);
      EXPECT_EQ(0, _access(n.c_str(), 0)) << n;  // each file exists
      std::string base = n.substr(n.rfind('\\') + 1);
      EXPECT_EQ(0u, base.find("tmp"));      // the prefix is cut to three characters
      EXPECT_EQ(11u, base.size()) << base;  // "tmp" + 4 hex digits + ".TMP"
    }
  // The set drops duplicates, so 4 * 60 = 240 entries mean that no name was given twice.
  EXPECT_EQ((size_t)(kThreads * kEach), all.size());

  char name[MAX_PATH];
  // A number other than 0 is returned and used as it is, padded to four digits: 0xABC becomes
  // "0ABC".
  EXPECT_EQ(0xABCu, GetTempFileNameA(dir.Win("").c_str(), "X", 0xABC, name));
  EXPECT_EQ(dir.Win("") + "X0ABC.TMP", name);
  EXPECT_FALSE(PathExists(dir / "X0ABC.TMP"));  // a given number makes no file
  EXPECT_EQ(0u, GetTempFileNameA(dir.Win("none").c_str(), "X", 0, name));
  EXPECT_EQ((DWORD)ERROR_DIRECTORY, GetLastError());

  char tmp[MAX_PATH];
  // On success the length leaves out the terminating null, so the last character is at n - 1. The
  // size reported for a short buffer counts the null, hence n + 1 below.
  DWORD n = GetTempPathA(sizeof tmp, tmp);
  ASSERT_GT(n, 0u);
  EXPECT_EQ('\\', tmp[n - 1]);
  EXPECT_EQ(n + 1, GetTempPathA(2, tmp));  // too small: the size needed
}

}  // namespace

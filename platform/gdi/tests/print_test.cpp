// Print jobs to the PDF device: a job named no file writes its pages to a
// temporary file of its own that goes with the job however it ends; a file
// the document names is the printout and stays.
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/tests/temp_folder.h"
#include "platform/wingdi.h"

namespace {

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The temporary files of the jobs go to a folder of the test's own.
class PrintJob : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = getenv("TMPDIR");
    hadTmp_ = old != nullptr;
    oldTmp_ = old ? old : "";
    setenv("TMPDIR", folder_.path().c_str(), 1);
  }
  void TearDown() override {
    if (hadTmp_) setenv("TMPDIR", oldTmp_.c_str(), 1);
    else unsetenv("TMPDIR");
  }
  // A job of one page, up to its end.
  HDC PrintOnePage(const char* output) {
    HDC dc = CreateDC("PDF", nullptr, nullptr, nullptr);
    EXPECT_NE(dc, nullptr);
    DOCINFOA doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = "job";
    doc.lpszOutput = output;
    EXPECT_GT(StartDoc(dc, &doc), 0);
    EXPECT_GT(StartPage(dc), 0);
    EXPECT_GT(EndPage(dc), 0);
    return dc;
  }
  suitepaths::TempFolder folder_{"print-test"};
  std::string oldTmp_;
  bool hadTmp_ = false;
};

TEST_F(PrintJob, AJobNamedNoFileLeavesNothingBehindHoweverItEnds) {
  enum End { kEndDoc, kAbortDoc, kDeleteDC };
  for (End end : {kEndDoc, kAbortDoc, kDeleteDC}) {
    HDC dc = PrintOnePage(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(Entries(folder_.path()).size(), 1u) << "the job's own file, end " << end;
    if (end == kEndDoc) {
      EXPECT_GT(EndDoc(dc), 0);
    }
    if (end == kAbortDoc) {
      EXPECT_GT(AbortDoc(dc), 0);
    }
    DeleteDC(dc);
    EXPECT_EQ(Entries(folder_.path()), std::vector<std::string>{}) << "end " << end;
  }
}

TEST_F(PrintJob, TheFileTheDocumentNamesIsThePrintoutAndStays) {
  const std::string named = folder_ / "named.pdf";
  HDC dc = PrintOnePage(named.c_str());
  ASSERT_NE(dc, nullptr);
  EXPECT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  EXPECT_EQ(Entries(folder_.path()), std::vector<std::string>{"named.pdf"});
}

}  // namespace

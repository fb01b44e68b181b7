// The download progress record and a download that cannot reach its server.
#include <gtest/gtest.h>

#include <cstring>

#include "client/shell/FileDownloader.h"

namespace {

TEST(SharedAccessors, Progress) {
  DownloadProgress p;
  memcpy(p.total, "     1048576", 12);
  memcpy(p.done, "524288      ", 12);
  EXPECT_EQ(p.GetTotal(), 1048576);
  EXPECT_EQ(p.GetDone(), 524288);
  memcpy(p.done, "            ", 12);
  EXPECT_EQ(p.GetDone(), 0);

  FileDownloader downloader;
  EXPECT_FALSE(downloader.Download("http://127.0.0.1/x.pdf", "x.pdf", 0));
}

}  // namespace

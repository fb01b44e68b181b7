/*
 * Checks that the Windows types keep their Windows widths and that string literals are compiled to
 * GBK bytes.
 */
#include <gtest/gtest.h>
#include "platform/wintypes.h"

TEST(WinTypes, WindowsWidths) {
  EXPECT_EQ(4u, sizeof(DWORD));
  // Holds even where the platform's own long has 8 bytes.
  EXPECT_EQ(4u, sizeof(LONG));
  EXPECT_EQ(4u, sizeof(UINT));
  EXPECT_EQ(sizeof(void*), sizeof(WPARAM));
  EXPECT_EQ(sizeof(void*), sizeof(LPARAM));
  EXPECT_EQ(sizeof(void*), sizeof(HANDLE));
}

TEST(WinTypes, LiteralsAreGbk) {
  const char* s = "金";  // GBK bytes BD F0
  ASSERT_EQ(2u, strlen(s));
  EXPECT_EQ(0xBD, (unsigned char)s[0]);
  EXPECT_EQ(0xF0, (unsigned char)s[1]);
}

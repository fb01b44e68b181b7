// The start and end of the extended drawing interface: every start gets a
// token of its own, only its own end ends it, and bad input is refused.
#include <gtest/gtest.h>

#include <gdiplus.h>

TEST(Gdiplus, EveryStartIsEndedByItsOwnTokenOnly) {
  const int before = Gdiplus::GdiplusLiveStarts();
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR first = 0, second = 0;
  ASSERT_EQ(Gdiplus::GdiplusStartup(&first, &input, nullptr), Gdiplus::Ok);
  ASSERT_EQ(Gdiplus::GdiplusStartup(&second, &input, nullptr), Gdiplus::Ok);
  EXPECT_NE(first, 0u);
  EXPECT_NE(first, second);
  EXPECT_EQ(Gdiplus::GdiplusLiveStarts(), before + 2);
  Gdiplus::GdiplusShutdown(first);
  Gdiplus::GdiplusShutdown(first);  // ended already: nothing more
  EXPECT_EQ(Gdiplus::GdiplusLiveStarts(), before + 1);
  Gdiplus::GdiplusShutdown(second);
  EXPECT_EQ(Gdiplus::GdiplusLiveStarts(), before);
}

TEST(Gdiplus, BadStartsAreRefused) {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  EXPECT_EQ(Gdiplus::GdiplusStartup(nullptr, &input, nullptr), Gdiplus::InvalidParameter);
  EXPECT_EQ(Gdiplus::GdiplusStartup(&token, nullptr, nullptr), Gdiplus::InvalidParameter);
  input.GdiplusVersion = 2;
  EXPECT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::InvalidParameter);
  EXPECT_EQ(token, 0u);
}

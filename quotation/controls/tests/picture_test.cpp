// The animated picture: a GIF file's frames shown in turn for their delays,
// a transparent pixel leaving the background, nothing for a missing file.
#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>

#include <string>

#include "../../../platform/gdi/tests/gif_writer.h"
#include "quotation/controls/bars/PictureEx.h"
#include "support.h"

namespace {

// Tests the animated picture with a two-frame GIF written to a temporary file. The derived class
// makes Paint public, so a frame can be drawn into a small bitmap and its pixels read. The order
// matters: Load fills the frames, Draw starts the show, and after that each WM_TIMER message moves
// one frame on until Stop.
class ShownPicture : public CPictureEx {
 public:
  using CPictureEx::Paint;
};

TEST(PictureEx, TheFramesOfAGifFileFollowOneAnotherForTheirDelays) {
  const uint32_t rgb[4] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  // The pixels are indexes into rgb, so 1 is red and 2 is green. The red frame's delay is 5
  // hundredths of a second. The green one has no delay and makes index 0 transparent.
  giftest::Frame red{{1, 1, 1, 1}, 5}, green{{2, 0, 2, 2}, 0, 0};
  const std::string bytes = giftest::Write(2, 2, rgb, {red, green});
  // mkstemp writes the final name over the six X, so this must be a writable array.
  char path[] = "/tmp/pictureXXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ssize_t(bytes.size()), write(fd, bytes.data(), bytes.size()));
  close(fd);

  CWnd parent;
  parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP, 0, 0, 100, 50, nullptr, nullptr);
  ShownPicture picture;
  ASSERT_TRUE(picture.Create("", WS_CHILD | WS_VISIBLE | 7, CRect(2, 5, 40, 30), &parent, 0xFFFF));
  EXPECT_FALSE(picture.Load("/tmp/no-such-picture.gif"));
  EXPECT_FALSE(picture.Draw()) << "nothing to show";
  ASSERT_TRUE(picture.Load(path));
  // The file's name is gone from here on, so the later frames cannot be read by opening it again.
  unlink(path);
  ASSERT_EQ(2, picture.FrameCount());
  EXPECT_EQ(CSize(2, 2), picture.GetSize());
  ASSERT_TRUE(picture.Draw());
  // GIF delays count hundredths of a second: 5 * 10 = 50 ms.
  EXPECT_EQ(50u, picture.CurrentDelay());
  {
    Picture shot(4, 4, RGB(9, 9, 9));
    CDC* dc = CDC::FromHandle(shot.dc());
    picture.Paint(*dc);
    EXPECT_EQ(RGB(255, 0, 0), shot.At(0, 0));
    EXPECT_EQ(RGB(9, 9, 9), shot.At(3, 3)) << "outside the picture";
  }
  // the animation timer moves it on; a frame without a delay keeps 100 ms
  picture.SendMessage(WM_TIMER, 1, 0);
  // The test sends the timer message itself and runs no message loop, so it need not wait for the
  // delays.
  EXPECT_EQ(1, picture.CurrentFrame());
  EXPECT_EQ(CPictureEx::DefaultDelay, picture.CurrentDelay());
  {
    // The bitmap is new and grey, so the red found at (1, 0) must come from the picture's own
    // memory of the frame before.
    Picture shot(4, 4, RGB(9, 9, 9));
    picture.Paint(*CDC::FromHandle(shot.dc()));
    EXPECT_EQ(RGB(0, 255, 0), shot.At(0, 0));
    EXPECT_EQ(RGB(255, 0, 0), shot.At(1, 0)) << "transparent: the frame before shows";
  }
  picture.SendMessage(WM_TIMER, 1, 0);
  EXPECT_EQ(0, picture.CurrentFrame()) << "round again";
  picture.Stop();
  picture.SendMessage(WM_TIMER, 1, 0);
  EXPECT_EQ(0, picture.CurrentFrame()) << "stopped";
  picture.DestroyWindow();
  parent.DestroyWindow();
}

}  // namespace

// The screen capture: drawing, removing and the hints of the selection,
// the picture's bands and the bitmap file.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/paths.h"
#include "quotation/tools/CatchScreen.h"
#include "support.h"

namespace catch_screen_tests {

TEST(CatchScreenBands, TheBandsGrowWithTheText) {
  EXPECT_EQ(25, CCatchScreenDlg::BandHeight(0, 200));
  EXPECT_EQ(50, CCatchScreenDlg::BandHeight(300, 200));
  EXPECT_EQ(25, CCatchScreenDlg::BandHeight(199, 200));
}

// A press and release without a move leaves no selection; a drawn one is
// (anchor + 1, point); Esc removes it, a second Esc ends the dialog.
TEST(CatchScreen, DrawingRemovingAndEnding) {
  CCatchScreenDlg dialog(nullptr);
  const INT_PTR result = tooltest::RunModal(
      [&] { return dialog.DoModal(); }, "",
      [&](HWND box) {
        auto send = [&](UINT message, int x, int y) { ::SendMessage(box, message, 0, MAKELPARAM(x, y)); };
        EXPECT_NE(-1, dialog.HintText().Find("按下鼠标左键不放选择截取"));
        send(WM_LBUTTONDOWN, 50, 50);
        send(WM_LBUTTONUP, 50, 50);
        EXPECT_FALSE(dialog.HasSelection());
        send(WM_LBUTTONDOWN, 100, 100);
        send(WM_MOUSEMOVE, 300, 200);
        EXPECT_NE(-1, dialog.HintText().Find("松开鼠标左键确定截取范围"));
        send(WM_LBUTTONUP, 300, 200);
        ASSERT_TRUE(dialog.HasSelection());
        EXPECT_EQ(CRect(101, 101, 300, 200), dialog.Selection());
        EXPECT_NE(-1, dialog.HintText().Find("点击鼠标右键重新选择"));
        // moving by the inside keeps the size
        send(WM_LBUTTONDOWN, 200, 150);
        send(WM_MOUSEMOVE, 210, 160);
        send(WM_LBUTTONUP, 210, 160);
        EXPECT_EQ(CRect(111, 111, 310, 210), dialog.Selection());
        send(WM_LBUTTONDBLCLK, 200, 150);
        EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(box, CCatchScreenDlg::TitleEdit)));
        ::SendMessage(box, WM_COMMAND, IDCANCEL, 0);
        EXPECT_FALSE(dialog.HasSelection());
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(box, CCatchScreenDlg::TitleEdit)));
        ::SendMessage(box, WM_COMMAND, IDCANCEL, 0);
      });
  EXPECT_EQ(IDCANCEL, result);
}

// The composed picture has the bands around the selection; the file is a
// bitmap of 54 bytes of headers and rows padded to four bytes.
TEST(CatchScreen, ThePictureAndItsFile) {
  tooltest::ProgramFolder folder;
  CCatchScreenDlg dialog(nullptr);
  dialog.m_strTitle = CString('t', 300);
  HBITMAP picture = dialog.CaptureRect(CRect(10, 10, 210, 60), true);
  ASSERT_NE(nullptr, picture);
  BITMAP info{};
  ASSERT_NE(0, ::GetObject(picture, sizeof info, &info));
  EXPECT_EQ(200, info.bmWidth);
  EXPECT_EQ(50 + 50 + 25, info.bmHeight);
  EXPECT_EQ(nullptr, dialog.CaptureRect(CRect(5, 5, 5, 9), true));
  HBITMAP clipped = dialog.CaptureRect(CRect(-20, -20, 10, 10), false);
  ASSERT_NE(nullptr, clipped);
  ::GetObject(clipped, sizeof info, &info);
  EXPECT_EQ(10, info.bmWidth) << "clipped to the screen";

  const std::string path = folder.native + "shot.bmp";
  ASSERT_TRUE(CCatchScreenDlg::SaveBitmapFile(picture, path.c_str()));
  const std::string bytes = tooltest::ReadBytes(path);
  ASSERT_GE(bytes.size(), 54u);
  EXPECT_EQ("BM", bytes.substr(0, 2));
  uint32_t size = 0, offset = 0;
  uint16_t depth = 0;
  memcpy(&size, bytes.data() + 2, 4);
  memcpy(&offset, bytes.data() + 10, 4);
  memcpy(&depth, bytes.data() + 28, 2);
  EXPECT_EQ(bytes.size(), size);
  const uint32_t row = (depth * 200u + 31) / 32 * 4;
  EXPECT_EQ(offset + row * 125u, size);
  EXPECT_FALSE(CCatchScreenDlg::SaveBitmapFile(picture, (folder.native + "no/such/x.bmp").c_str()));
  ::DeleteObject(picture);
  ::DeleteObject(clipped);
}

}  // namespace catch_screen_tests

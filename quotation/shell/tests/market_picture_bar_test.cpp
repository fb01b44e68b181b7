// The market picture bar: before the system buttons, its press handing the
// gold quotation command to the page in front, and its pictures from the
// program folder's files or, without all three, painted by the bar itself.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/user_test.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/MarketPictureBar.h"
#include "quotation/shell/TesselApp.h"
#include "quotation/shell/tests/recording_page.h"
#include "../../../tradeapi/tests/support.h"

using namespace qshell;

namespace market_picture_bar_tests {

// A picture file of one colour.
bool WritePicture(const std::string& path, COLORREF colour) {
  // The pixels are written straight through this pointer, which belongs to the bitmap, so they
  // must be set before the save and not touched after DeleteObject.
  void* bits = nullptr;
  HBITMAP picture = PlatformCreateBitmap32(MarketPictureWidth, MarketPictureHeight, &bits);
  auto* pixel = static_cast<DWORD*>(bits);
  // A COLORREF keeps red in its low byte, while these pixels keep blue there, so the channels are
  // swapped and full alpha is added: RGB(200, 0, 0), 0x000000C8, becomes 0xFFC80000.
  for (int i = 0; i < MarketPictureWidth * MarketPictureHeight; ++i)
    pixel[i] = 0xFF000000u | DWORD(GetRValue(colour)) << 16 | DWORD(GetGValue(colour)) << 8 | GetBValue(colour);
  const bool written = PlatformSaveBitmapPNG(picture, nullptr, path.c_str());
  ::DeleteObject(picture);
  return written;
}

TEST(MarketPictureBar, ThePicturesComeFromTheThreeFilesOrArePaintedWithoutThem) {
  testsupport::TempDir dir;
  const std::string folder = dir.Path() + "/";
  mkdir((folder + "res").c_str(), 0755);
  const COLORREF normal = RGB(200, 0, 0), hot = RGB(0, 0, 200), pressed = RGB(0, 150, 0);
  ASSERT_TRUE(WritePicture(folder + "res/MarketToolBarBmp1.png", normal));
  ASSERT_TRUE(WritePicture(folder + "res/MarketToolBarBmp2.png", hot));
  CFrameWnd* frame = new CFrameWnd;  // deletes itself with its window
  ASSERT_TRUE(frame->Create(nullptr, "行情", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 200)));
  // The order of the cases matters: the third file, once written, stays in the folder, so the
  // round without it has to run first.
  struct Case {
    bool third;
    bool fromFiles;
  } cases[] = {{false, false}, {true, true}};
  for (const Case& c : cases) {
    if (c.third) ASSERT_TRUE(WritePicture(folder + "res/MarketToolBarBmp3.png", pressed));
    // A new bar each round, created only after the files are in place, so that the second round
    // does not reuse the first one's pictures.
    CMarketPictureBar bar;
    ASSERT_TRUE(bar.CreateIn(frame, frame, CString(folder.c_str())));
    EXPECT_EQ(c.fromFiles, bar.PicturesFromFiles());
    ASSERT_EQ(1, static_cast<int>(bar.SendMessage(TB_BUTTONCOUNT)));
    EXPECT_EQ(GoldQuotationButton, bar.GetItemID(0));
    EXPECT_STREQ("黄金报价", bar.GetTipText(0).GetString());
    // normal, hot, pressed: the first, second and third file
    struct Look {
      BOOL hot, pressed;
      COLORREF fromFile;
    } looks[] = {{FALSE, FALSE, normal}, {TRUE, FALSE, hot}, {TRUE, TRUE, pressed}};
    for (const Look& look : looks) {
      // The painted pictures are numbered 0 normal, 1 pressed, 2 hot, unlike the files, whose
      // second is hot and third pressed. Pressed is tested first because the pressed look is hot
      // as well.
      HBITMAP own = PaintMarketPicture(look.pressed ? 1 : look.hot ? 2 : 0);
      HDC ownDc = ::CreateCompatibleDC(nullptr);
      HGDIOBJ old = ::SelectObject(ownDc, own);
      const COLORREF painted = ::GetPixel(ownDc, 5, 5);
      ::SelectObject(ownDc, old);
      ::DeleteDC(ownDc);
      ::DeleteObject(own);
      // A new target for each look, so a pixel left by the look before cannot satisfy the check.
      void* bits = nullptr;
      HBITMAP target = PlatformCreateBitmap32(MarketButtonWidth, MarketButtonHeight, &bits);
      HDC dc = ::CreateCompatibleDC(nullptr);
      old = ::SelectObject(dc, target);
      // The look is passed as arguments, so no mouse has to be moved over the bar or held down.
      bar.DrawButton(CDC::FromHandle(dc), CRect(0, 0, MarketButtonWidth, MarketButtonHeight), 0, FALSE, look.hot,
                     look.pressed);
      // the picture's (5, 5) lands at (7, 7) of the button
      EXPECT_EQ(c.fromFiles ? look.fromFile : painted, ::GetPixel(dc, 7, 7)) << c.third << look.hot << look.pressed;
      ::SelectObject(dc, old);
      ::DeleteDC(dc);
      ::DeleteObject(target);
    }
    // The bar is a local object, so its window is destroyed before the object leaves scope and
    // before the frame goes.
    bar.DestroyWindow();
  }
  frame->DestroyWindow();
}

TEST(MarketPictureBar, ItSitsBeforeTheSystemButtonsAndItsPressOpensTheGoldQuotationOfThePageInFront) {
  CQVControlApp app;
  testsupport::TempDir dir;
  // The application keeps only a pointer to this text, so the string has to outlive the frame's
  // use of the profile.
  const std::string profile = dir.File("Orionel.ini");
  app.m_pszProfileName = profile.c_str();
  FrameHooks hooks;
  hooks.openFormulary = [](HWND) { return false; };
  // The hooks and the closing flag are shared by the whole process, so both are set before the
  // frame is made.
  SetFrameHooks(hooks);
  g_frameClosing = false;
  auto* frame = new CMainFrame;
  ASSERT_TRUE(frame->CreateMainFrame("Quotation"));
  app.m_pMainWnd = frame;
  frame->MoveWindow(0, 0, 900, 600);
  frame->ShowWindow(SW_SHOW);
  auto* page = new shellrecording::CRecordingPage;
  ASSERT_TRUE(page->CreatePage(frame, "page"));
  CMarketPictureBar* bar = frame->GetMarketPictureBar();
  ASSERT_TRUE(::IsWindow(bar->GetSafeHwnd()));
  EXPECT_TRUE(bar->IsWindowVisible());
  CRect minimize, place, menu;
  frame->GetTitleBar()->m_sysButtons.m_minimize.GetWindowRect(&minimize);
  frame->GetTitleBar()->m_menuBar.GetWindowRect(&menu);
  bar->GetWindowRect(&place);
  EXPECT_EQ(minimize.left - 4, place.right);
  EXPECT_GT(place.left, menu.right);
  // The minimize button moves with the wider frame, so its rectangle is read again before the
  // comparison.
  frame->MoveWindow(0, 0, 1000, 600);
  frame->GetTitleBar()->m_sysButtons.m_minimize.GetWindowRect(&minimize);
  bar->GetWindowRect(&place);
  EXPECT_EQ(minimize.left - 4, place.right) << "it follows the caption's width";
  EXPECT_EQ(CSize(MarketButtonWidth, MarketButtonHeight), place.Size());
  // it shows, over the caption's own painting
  EXPECT_NE(RGB(0x33, 0x33, 0x33), platform::test::WindowPixel(bar->GetSafeHwnd(), MarketButtonWidth / 2, 7));
  if (const char* keep = getenv("QUOTATION_KEEP_SHOT")) platform::test::SaveWindowPNG(frame->GetSafeHwnd(), keep);
  std::vector<std::string> boxes;
  // The handler answers a message box at once instead of letting it wait for a user. It holds a
  // reference to the local list, so it is removed right after the click.
  platform::test::SetMessageBoxHandler([&boxes](const std::string& text, const std::string&, UINT) {
    boxes.push_back(text);
    return IDOK;
  });
  CRect button;
  bar->GetItemRect(0, &button);
  platform::test::Click(bar->GetSafeHwnd(), button.CenterPoint().x, button.CenterPoint().y);
  platform::test::SetMessageBoxHandler(nullptr);
  // Comparing the whole list also fails on a command sent twice or on an extra one.
  EXPECT_EQ((std::vector<UINT>{GoldQuotationButton}), page->Commands());
  frame->DestroyWindow();
  app.m_pMainWnd = nullptr;
  MSG msg;
  // Messages still queued after the frame's destruction are removed here, so the next test in this
  // process does not receive them.
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  SetFrameHooks(FrameHooks());
  RecordActiveChildFrame(nullptr);
}

}  // namespace market_picture_bar_tests

// Recording device contexts: what each logged call carries, that nested calls
// are logged once, that state is taken when the call returns, and that a
// thread's log outlives the DCs that wrote to it.
#include <gtest/gtest.h>

#include "platform/wingdi.h"
#include "platform/wingdi_record.h"

namespace {

// Members initialise in the order they are declared: the DC and the bitmap must both exist before
// the SelectObject that joins them and yields `old`. The destructor goes the other way and puts
// `old` back first, so that the bitmap is no longer selected when it is deleted.
struct RecDC {
  HDC dc = PlatformCreateRecordingDC(nullptr);
  HBITMAP bmp = PlatformCreateBitmap32(64, 48, nullptr);
  HGDIOBJ old = SelectObject(dc, bmp);
  // Selecting an object is itself a logged call, so the log is drained here. Otherwise the
  // bitmap's selection would come first and shift the counts and indexes the tests rely on.
  RecDC() { PlatformTakeRecords(dc); }
  ~RecDC() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
};

TEST(RecordingDC, EachCallLogsItsNameArgumentsAndTheColourItWasGiven) {
  RecDC r;
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT rc{1, 2, 30, 20};
  POINT tri[3] = {{0, 0}, {10, 0}, {5, 8}};
  MoveToEx(r.dc, 3, 4, nullptr);
  LineTo(r.dc, 40, 4);
  FillRect(r.dc, &rc, red);
  Polygon(r.dc, tri, 3);
  SetPixel(r.dc, 5, 6, RGB(1, 2, 3));
  ExtTextOut(r.dc, 7, 8, ETO_OPAQUE, &rc, "ab", 2, nullptr);
  BitBlt(r.dc, 0, 0, 8, 9, r.dc, 1, 1, SRCCOPY);
  DeleteObject(red);

  // Arguments are flattened to integers without the handles: Polygon gives x,y pairs, ExtTextOut
  // its position, options and rectangle, BitBlt the target box, source point and raster operation.
  // A colour appears only where the call was handed one, as a brush or a COLORREF; LineTo draws
  // with the selected pen and so expects CLR_INVALID.
  struct Want {
    const char* call;
    std::vector<int> args;
    const char* text;
    COLORREF color;
  } want[] = {
      {"MoveToEx", {3, 4}, "", CLR_INVALID},
      {"LineTo", {40, 4}, "", CLR_INVALID},
      {"FillRect", {1, 2, 30, 20}, "", RGB(255, 0, 0)},
      {"Polygon", {0, 0, 10, 0, 5, 8}, "", CLR_INVALID},
      {"SetPixel", {5, 6}, "", RGB(1, 2, 3)},
      {"ExtTextOut", {7, 8, int(ETO_OPAQUE), 1, 2, 30, 20}, "ab", CLR_INVALID},
      {"BitBlt", {0, 0, 8, 9, 1, 1, int(SRCCOPY)}, "", CLR_INVALID},
  };
  auto got = PlatformTakeRecords(r.dc);
  // Must be an ASSERT: the loop indexes `want` by the size of `got`, so a longer log would read
  // past the table. Seven entries also mean that creating and deleting the brush leaves no record.
  ASSERT_EQ(got.size(), std::size(want));
  for (size_t i = 0; i < got.size(); i++) {
    SCOPED_TRACE(got[i].str());
    EXPECT_EQ(got[i].call, want[i].call);
    EXPECT_EQ(got[i].args, want[i].args);
    EXPECT_EQ(got[i].text, want[i].text);
    EXPECT_EQ(got[i].color, want[i].color);
  }
  EXPECT_TRUE(PlatformTakeRecords(r.dc).empty()) << "taking the records empties the log";
}

TEST(RecordingDC, RecordsCarryTheStateTheCallLeftAndStillDraw) {
  RecDC r;
  HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 200));
  HFONT font = CreateFont(-14, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "宋体");
  HGDIOBJ op = SelectObject(r.dc, pen);
  HGDIOBJ of = SelectObject(r.dc, font);
  SetTextColor(r.dc, RGB(10, 20, 30));
  SetBkMode(r.dc, TRANSPARENT);
  TextOut(r.dc, 2, 2, "价", 2);
  SetPixel(r.dc, 60, 40, RGB(0, 255, 0));
  auto got = PlatformTakeRecords(r.dc);
  // Two selections, two setters, TextOut and SetPixel; creating the pen and the font adds nothing.
  // The indexes below depend on this order, with TextOut at 4.
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[0].call, "SelectObject");
  // A selection is logged by the type of the object, not by its handle, which would differ from
  // run to run.
  EXPECT_EQ(got[0].args, std::vector<int>{int(OBJ_PEN)});
  EXPECT_EQ(got[0].penColor, RGB(0, 0, 200));
  EXPECT_EQ(got[0].penStyle, PS_DOT);
  EXPECT_EQ(got[2].textColor, RGB(10, 20, 30)) << "a setter's record shows the new value";
  const GdiRecord& text = got[4];
  EXPECT_EQ(text.call, "TextOut");
  EXPECT_EQ(text.text, "价");
  EXPECT_EQ(text.textColor, RGB(10, 20, 30));
  EXPECT_EQ(text.bkMode, TRANSPARENT);
  EXPECT_EQ(text.fontFace, "宋体");
  EXPECT_EQ(text.fontHeight, -14);
  EXPECT_EQ(text.fontWeight, FW_BOLD);
  EXPECT_EQ(GetPixel(r.dc, 60, 40), RGB(0, 255, 0)) << "a recording DC draws as any memory DC";
  // The old objects go back before the pen and the font are deleted; the bitmap follows later, in
  // the destructor of `r`.
  SelectObject(r.dc, op);
  SelectObject(r.dc, of);
  DeleteObject(pen);
  DeleteObject(font);
}

TEST(RecordingDC, OnlyTheOutermostCallIsLoggedAndOthersLogNothing) {
  RecDC r;
  RECT rc{0, 0, 60, 20};
  DrawText(r.dc, "line one\nline two", -1, &rc, DT_LEFT);  // made of text runs inside
  SetPixelV(r.dc, 1, 1, 0);                                // made of SetPixel
  auto got = PlatformTakeRecords(r.dc);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].call, "DrawText");
  EXPECT_EQ(got[0].text, "line one\nline two");
  EXPECT_EQ(got[0].args, (std::vector<int>{0, 0, 60, 20, int(DT_LEFT)}));
  EXPECT_EQ(got[1].call, "SetPixelV");

  // One DC passes through three states: never recorded, recording, and stopped. The line to 6,6 is
  // the only one drawn while recording is on, and it must be gone after the stop along with the
  // later one.
  HDC plain = CreateCompatibleDC(nullptr);
  LineTo(plain, 5, 5);
  EXPECT_TRUE(PlatformTakeRecords(plain).empty());
  ASSERT_TRUE(PlatformRecordDC(plain, TRUE));
  LineTo(plain, 6, 6);
  ASSERT_TRUE(PlatformRecordDC(plain, FALSE));
  LineTo(plain, 7, 7);
  EXPECT_TRUE(PlatformTakeRecords(plain).empty()) << "stopping drops the log";
  DeleteDC(plain);
  EXPECT_FALSE(PlatformRecordDC(reinterpret_cast<HDC>(&rc), TRUE)) << "a foreign handle is refused";
}

TEST(RecordingDC, AThreadLogCollectsFromEveryNewDCAndOutlivesThem) {
  HBITMAP surface = PlatformCreateBitmap32(40, 40, nullptr);
  // Created ahead of the switch on purpose: thread recording takes in DCs made while it is on, not
  // those that already exist.
  HDC before = PlatformCreateBitmapDC(surface, 0, 0, nullptr);
  PlatformRecordThreadDCs(TRUE);
  for (int i = 0; i < 2; i++) {
    HDC dc = PlatformCreateBitmapDC(surface, 0, 0, nullptr);  // as a paint DC is made
    Rectangle(dc, i, i, 10, 10);
    // The DC is gone before anything is read, so its records can only come from the log kept for
    // the thread.
    DeleteDC(dc);
  }
  Rectangle(before, 0, 0, 1, 1);  // made before: not logged
  // Taken before recording is switched off, so the result does not depend on what stopping does to
  // a log not yet read.
  auto got = PlatformTakeThreadRecords();
  PlatformRecordThreadDCs(FALSE);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(PlatformRecordsOf(got, "Rectangle").size(), 2u);
  // The second DC drew with i = 1, so records from different DCs stand in the order of the calls.
  EXPECT_EQ(got[1].args, (std::vector<int>{1, 1, 10, 10}));
  HDC after = PlatformCreateBitmapDC(surface, 0, 0, nullptr);
  Rectangle(after, 0, 0, 1, 1);
  EXPECT_TRUE(PlatformTakeThreadRecords().empty());
  DeleteDC(after);
  DeleteDC(before);
  DeleteObject(surface);
}

}  // namespace

// The progress bar: its arithmetic (clamping, stepping round, the ranges and
// what each message returns) and what it paints.
#include "notify_fixture.h"

using namespace platform::test;
using ctltest::NotifyTest;

namespace {

// Sends messages to a progress bar made through the fixture and checks the return values, the
// stored position and the painted pixels. One test runs a chain of messages on a single control
// and expects no notifications from it; the other makes a fresh control per style and samples a
// pixel on either side of the halfway mark.
class ProgressTest : public NotifyTest {};

TEST_F(ProgressTest, MessagesReturnThePreviousValueAndKeepThePositionInRange) {
  HWND h = make(PROGRESS_CLASS, 0, 300, 10, 10, 200, 20);
  PBRANGE r{};
  EXPECT_EQ(SendMessage(h, PBM_GETRANGE, FALSE, (LPARAM)&r), 100);
  EXPECT_EQ(r.iLow, 0);
  EXPECT_EQ(SendMessage(h, PBM_GETSTEP, 0, 0), 10);
  // The rows run in order on one control, so each starts from the position, range and step the
  // rows before it left. Setting the range to 0..10 while at 60, for example, pulls the position
  // to 10.
  struct Step {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    LRESULT result;
    int pos;
  } steps[] = {
      {PBM_SETPOS, 30, 0, 0, 30},
      {PBM_SETPOS, 250, 0, 30, 100},  // clamped to the range
      {PBM_DELTAPOS, (WPARAM)-40, 0, 100, 60},
      {PBM_SETRANGE32, 50, 80, MAKELONG(0, 100), 60},
      {PBM_DELTAPOS, (WPARAM)-40, 0, 60, 50},
      {PBM_SETSTEP, 20, 0, 10, 50},
      {PBM_STEPIT, 0, 0, 50, 70},
      {PBM_STEPIT, 0, 0, 70, 60},  // past the end: starts over (90 - 30)
      {PBM_SETRANGE, 0, MAKELPARAM(0, 10), MAKELONG(50, 80), 10},
      {PBM_SETSTEP, (WPARAM)-3, 0, 20, 10},
      {PBM_STEPIT, 0, 0, 10, 7},
  };
  for (auto& s : steps) {
    EXPECT_EQ(SendMessage(h, s.msg, s.wp, s.lp), s.result) << "msg " << s.msg - WM_USER;
    EXPECT_EQ(SendMessage(h, PBM_GETPOS, 0, 0), s.pos) << "msg " << s.msg - WM_USER;
  }
  EXPECT_EQ(SendMessage(h, PBM_GETRANGE, TRUE, 0), 0);
  EXPECT_EQ(SendMessage(h, PBM_GETRANGE, FALSE, 0), 10);
  EXPECT_TRUE(notes().empty());
}

TEST_F(ProgressTest, FillsWithTheBarColourUpToThePosition) {
  struct Case {
    DWORD style;
    // At position 50 of 100 half the bar is filled. The vertical bar fills from the bottom, so y
    // 180 of 200 is filled and y 20 is not.
    POINT filled, empty;  // client points
  } cases[] = {
      {PBS_SMOOTH, {40, 10}, {160, 10}},
      {PBS_SMOOTH | PBS_VERTICAL, {10, 180}, {10, 20}},
      {0, {4, 10}, {160, 10}},
  };
  for (auto& c : cases) {
    bool v = c.style & PBS_VERTICAL;
    HWND h = make(PROGRESS_CLASS, c.style, 301, 10, 10, v ? 20 : 200, v ? 200 : 20);
    SendMessage(h, PBM_SETBARCOLOR, 0, RGB(255, 0, 0));
    EXPECT_EQ(SendMessage(h, PBM_SETBKCOLOR, 0, RGB(0, 0, 255)), (LRESULT)CLR_DEFAULT);
    SendMessage(h, PBM_SETPOS, 50, 0);
    UpdateWindow(h);
    EXPECT_EQ(WindowPixel(h, c.filled.x, c.filled.y), RGB(255, 0, 0)) << c.style;
    EXPECT_EQ(WindowPixel(h, c.empty.x, c.empty.y), RGB(0, 0, 255)) << c.style;
    DestroyWindow(h);
  }
}

}  // namespace

// The layout helper keeps children at their edges' distances when the
// parent is resized.
#include <gtest/gtest.h>

#include <windows.h>

#include "ChildMove.h"
#include "platform/controls.h"
#include "platform/wingdi.h"

namespace {

// Places seven children in a 300 x 200 parent, enlarges it, and compares the surviving ones with
// the rectangles their cases expect. InParent turns a window's screen rectangle into the parent's
// client coordinates, in which the cases are written. Children join the layout before the resize,
// and Relayout is called explicitly after it.
RECT InParent(HWND child, HWND parent) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, parent, (LPPOINT)&r, 2);
  return r;
}

TEST(ChildMove, ModesAndEdgeLinksFollowTheParent) {
  HWND parent =
      CreateWindowEx(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, parent);
  struct Case {
    int mode;
    const char* edges;
    RECT before, after;  // client 300 x 200 grows by 100 x 50
  } cases[] = {
      {15, nullptr, {10, 20, 290, 150}, {10, 20, 390, 200}}, {8, nullptr, {200, 160, 280, 190}, {300, 210, 380, 240}},
      {5, nullptr, {10, 20, 290, 30}, {10, 20, 390, 30}},    {2, nullptr, {10, 160, 90, 190}, {10, 210, 90, 240}},
      {1, nullptr, {10, 10, 50, 20}, {10, 10, 50, 20}},      {0, "LL|RR", {50, 10, 250, 20}, {50, 10, 350, 20}},
      {0, "rr", {50, 10, 250, 20}, {150, 10, 350, 20}},  // either case; the size stays
  };
  CChildMove layout;
  std::vector<HWND> children;
  for (const Case& c : cases) {
    HWND child = CreateWindowEx(0, "Static", "", WS_CHILD | WS_VISIBLE, c.before.left, c.before.top,
                                c.before.right - c.before.left, c.before.bottom - c.before.top, parent, nullptr,
                                nullptr, nullptr);
    children.push_back(child);
    // A case with edge links passes the parent twice, one window for each of its two edges. With
    // "rr" both edges follow the parent's right: 50 and 250 become 150 and 350, so the width stays
    // 200.
    layout.AddWindow(child, c.mode, c.edges, c.edges ? std::vector<HWND>{parent, parent} : std::vector<HWND>{});
  }
  EXPECT_EQ(parent, layout.Parent());
  RECT client;
  GetClientRect(parent, &client);
  // Without a frame the client is 300 x 200, the bracketed terms are zero and the new size is 400
  // x 250.
  SetWindowPos(parent, nullptr, 0, 0, 300 + (300 - client.right) + 100, 200 + (200 - client.bottom) + 50,
               SWP_NOMOVE | SWP_NOZORDER);
  // Destroyed between resize and Relayout, so the layout meets a dead handle. Its entry stays in
  // the vector to keep the indexes matching the cases, and the loop below skips it.
  DestroyWindow(children[4]);  // a child that went away is dropped
  layout.Relayout();
  for (size_t i = 0; i < children.size(); ++i) {
    if (i == 4) continue;
    SCOPED_TRACE(i);
    RECT r = InParent(children[i], parent);
    EXPECT_EQ(cases[i].after.left, r.left);
    EXPECT_EQ(cases[i].after.top, r.top);
    EXPECT_EQ(cases[i].after.right, r.right);
    EXPECT_EQ(cases[i].after.bottom, r.bottom);
  }
  DestroyWindow(parent);
}

}  // namespace

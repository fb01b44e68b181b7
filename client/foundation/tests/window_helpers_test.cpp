// Small window functions: live windows, the active-order report of the
// order-flow windows and the child font walk.
#include <gtest/gtest.h>

#include <map>

#include "../ColorFontMgr.h"
#include "../WindowHelpers.h"
#include "support.h"
#include "wnd_fixture.h"

namespace {

HWND Child(const char* cls, HWND parent) {
  return CreateWindowEx(0, cls, "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
}

struct FlowWnd : CShowActiveOrderInterface {
  void RefreshActiveState() override {}
  bool IsActiveOrder(const std::string&) override { return true; }
};

TEST(WindowHelpers, IsWindowAliveFollowsTheHandle) {
  RecordingWindows rec;
  CWnd none;
  EXPECT_FALSE(IsWindowAlive(nullptr));
  EXPECT_FALSE(IsWindowAlive(&none));
  CWnd w;
  w.Attach(rec.Create());
  EXPECT_TRUE(IsWindowAlive(&w));
  ::DestroyWindow(w.GetSafeHwnd());
  EXPECT_FALSE(IsWindowAlive(&w));
  w.Detach();
}

TEST(WindowHelpers, ActiveOrderStateIsReportedOnChangeOrWhenForced) {
  RecordingWindows rec;
  HWND parent = rec.Create();
  HWND child = Child("CfRecordingWnd", parent);
  CWnd flow;
  flow.Attach(child);
  FlowWnd f;
  RecordingWindows::Clear();

  // Nothing reported yet counts as "not active": no message.
  EXPECT_EQ(f.SetActiveOrderShown(&flow, false, false), FALSE);
  EXPECT_TRUE(RecordingWindows::Log().empty());
  // A change is sent to the parent and its answer returned.
  EXPECT_EQ(f.SetActiveOrderShown(&flow, true, false), 7);
  EXPECT_EQ(f.SetActiveOrderShown(&flow, true, false), TRUE);
  EXPECT_EQ(f.SetActiveOrderShown(&flow, true, true), 7);
  auto log = RecordingWindows::Log();
  ASSERT_EQ(log.size(), 2u);
  for (const Received& r : log) {
    EXPECT_EQ(r.hwnd, parent);
    EXPECT_EQ(r.msg, kActiveOrderShownMsg);
    EXPECT_EQ(r.wParam, reinterpret_cast<WPARAM>(child));
    EXPECT_EQ(r.lParam, 1);
  }
  EXPECT_TRUE(f.GetLastShown());

  // Without a live parent nothing is sent and the state stays.
  ::DestroyWindow(parent);
  RecordingWindows::Clear();
  EXPECT_EQ(f.SetActiveOrderShown(&flow, false, true), FALSE);
  EXPECT_TRUE(RecordingWindows::Log().empty());
  EXPECT_TRUE(f.GetLastShown());
  flow.Detach();
}

std::map<HWND, std::pair<WPARAM, LPARAM>> g_fonts;

LRESULT CALLBACK FontProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_SETFONT) {
    g_fonts[h] = {w, l};
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

TEST(WindowHelpers, ChildFontWalkSkipsListsAndHeaders) {
  for (const char* cls : {"CfFontChild", "SysListView32", "SysHeader32"}) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &FontProc;
    wc.lpszClassName = cls;
    RegisterClass(&wc);  // the real list classes may be registered already
  }
  RecordingWindows rec;
  HWND dlg = rec.Create();
  HWND edit = Child("CfFontChild", dlg);
  HWND list = Child("SysListView32", dlg);
  HWND header = Child("SysHeader32", dlg);
  HWND inner = Child("CfFontChild", edit);  // the walk reaches grandchildren too
  g_fonts.clear();
  HFONT font = reinterpret_cast<HFONT>(static_cast<intptr_t>(0x1234));
  EnumChildWindows(dlg, &SetChildFontProc, reinterpret_cast<LPARAM>(font));
  ASSERT_EQ(g_fonts.count(edit), 1u);
  EXPECT_EQ(g_fonts[edit].first, reinterpret_cast<WPARAM>(font));
  EXPECT_EQ(g_fonts[edit].second, TRUE);
  EXPECT_EQ(g_fonts.count(inner), 1u);
  EXPECT_EQ(g_fonts.count(list), 0u);
  EXPECT_EQ(g_fonts.count(header), 0u);
  ::DestroyWindow(dlg);
}

}  // namespace

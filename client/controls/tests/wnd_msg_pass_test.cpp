// Watching another window's messages: the order in which handlers and the
// window's own procedure see a message, refusing a second subclass, putting
// the old procedure back, and the registry of hooked windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/controls/WndMsgPass.h"
#include "client/foundation/RegisteredMsgs.h"
#include "support.h"

namespace {
// Sends a private message to a bare popup window and checks who sees it, and in what order, once
// CWndMsgPassHandle has hooked that window. The window procedure and the Tracer handlers append to
// the same vector through g_trace, so one comparison covers both presence and order. MsgPassTest
// sets up the vector, the window and the handle map around each test body. The last test exercises
// CWndProcDataMgr alone, with a made-up window handle and the addresses of local variables as
// listeners.
constexpr UINT kProbe = WM_USER + 41;

// A global, because the window procedure is a free function and cannot reach the fixture.
// TracedProcedure checks it for null but Tracer does not, so a Tracer may receive the probe only
// between SetUp and TearDown.
std::vector<std::string>* g_trace = nullptr;

LRESULT CALLBACK TracedProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kProbe && g_trace) {
    g_trace->push_back("window");
    // DefWindowProc answers 0 to a WM_USER message, so a 77 coming back from SendMessage proves
    // that the window's own result passed through the hook.
    return 77;
  }
  return ::DefWindowProc(window, message, wParam, lParam);
}

class Tracer : public IMsgPassHandleInterface {
 public:
  explicit Tracer(std::string name) : m_name(std::move(name)) {}
  int OnMsgProcBegin(HWND, UINT message, WPARAM, LPARAM) override {
    // Filtering on the probe keeps the trace exact: other messages that reach the window are not
    // recorded.
    if (message == kProbe) g_trace->push_back(m_name + "-begin");
    return 0;
  }
  int OnMsgProcEnd(HWND, UINT message, WPARAM, LPARAM) override {
    if (message == kProbe) g_trace->push_back(m_name + "-end");
    return 0;
  }

 private:
  std::string m_name;
};

class MsgPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_trace = &trace;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &TracedProcedure;
    // Each test registers this class again. Win32 refuses a name already registered, and the class
    // from the earlier test, with the same procedure, then serves.
    wc.lpszClassName = "TracedWindow";
    ::RegisterClass(&wc);
    window = ::CreateWindowEx(0, "TracedWindow", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    CWndMsgPassHandle::CreateHandleMap();
  }
  void TearDown() override {
    ::DestroyWindow(window);
    // The window goes before the map. A test may have destroyed it already, and then the
    // DestroyWindow above merely fails.
    CWndMsgPassHandle::DestroyHandleMap();
    g_trace = nullptr;
  }
  std::vector<std::string> trace;
  HWND window = nullptr;
};
}  // namespace

TEST_F(MsgPassTest, HandlersSurroundTheWindowProcedureInOrderOncePerHandler) {
  CWndMsgPassHandle handle;
  Tracer first("A"), second("B");
  ASSERT_TRUE(handle.SubclassWindow(window));
  handle.AddHandler(&first);
  handle.AddHandler(&second);
  handle.AddHandler(&first);  // a second registration is ignored

  EXPECT_EQ(::SendMessage(window, kProbe, 0, 0), 77);
  // The end calls run in registration order too, A before B, not nested in reverse. Had the
  // repeated AddHandler counted, A would appear twice on each side.
  EXPECT_EQ(trace, (std::vector<std::string>{"A-begin", "B-begin", "window", "A-end", "B-end"}));
  // The tracers are declared after the handle and so are destroyed before it; unhooking here means
  // no message can reach them once they are gone.
  handle.UnsubclassWindow();
}

TEST_F(MsgPassTest, SecondSubclassIsRefusedAndTheFirstKeepsWorking) {
  CWndMsgPassHandle handle, other;
  Tracer first("A"), intruder("X");
  ASSERT_TRUE(handle.SubclassWindow(window));
  handle.AddHandler(&first);
  EXPECT_FALSE(other.SubclassWindow(window));
  // This value names no window, a different reason for refusal than the window already hooked
  // above.
  EXPECT_FALSE(other.SubclassWindow(reinterpret_cast<HWND>(0x5151)));
  // The handler joins an object that has no window, so an X entry in the trace would mean the
  // refused hook still took effect.
  other.AddHandler(&intruder);
  EXPECT_EQ(other.GetHwnd(), nullptr);

  ::SendMessage(window, kProbe, 0, 0);
  EXPECT_EQ(trace, (std::vector<std::string>{"A-begin", "window", "A-end"}));
  handle.UnsubclassWindow();
}

TEST_F(MsgPassTest, UnsubclassPutsTheOldProcedureBackAndForgetsTheWindow) {
  const LONG_PTR before = ::GetWindowLongPtr(window, GWL_WNDPROC);
  CWndMsgPassHandle handle;
  Tracer first("A");
  ASSERT_TRUE(handle.SubclassWindow(window));
  handle.AddHandler(&first);
  EXPECT_NE(::GetWindowLongPtr(window, GWL_WNDPROC), before);
  EXPECT_EQ(CWndMsgPassHandle::FindHandle(window), &handle);

  handle.UnsubclassWindow();
  EXPECT_EQ(::GetWindowLongPtr(window, GWL_WNDPROC), before);
  EXPECT_EQ(CWndMsgPassHandle::FindHandle(window), nullptr);
  EXPECT_EQ(handle.GetHwnd(), nullptr);
  ::SendMessage(window, kProbe, 0, 0);
  // This is the first probe of the test, so the single entry can only come from the window, with
  // the handler out of the way.
  EXPECT_EQ(trace, (std::vector<std::string>{"window"}));
  // A window that has gone only cleans the map and the object.
  ASSERT_TRUE(handle.SubclassWindow(window));
  ::DestroyWindow(window);
  handle.UnsubclassWindow();
  EXPECT_EQ(CWndMsgPassHandle::FindHandle(window), nullptr);
}

TEST_F(MsgPassTest, ListenerWindowsGetTheRegisteredNotificationsAroundEachMessage) {
  ParentWindow listener;
  CWndMsgPassHandle handle;
  ASSERT_TRUE(handle.SubclassWindow(window));
  handle.AddListenerWindow(listener.m_hWnd);
  // Drops whatever the listener received while it was created and attached, since the comparison
  // below is exact. That comparison also shows that the probe itself is not forwarded.
  listener.messages.clear();
  ::SendMessage(window, kProbe, 0, 0);
  const UINT begin = RegisteredMsgs::MsgPassMsgProcBegin(), end = RegisteredMsgs::MsgPassMsgProcEnd();
  EXPECT_EQ(listener.messages, (std::vector<UINT>{begin, end}));
  handle.UnsubclassWindow();
}

TEST(WndProcDataMgrTest, RecordsLastWhileAListenerIsLeft) {
  CWndProcDataMgr& registry = CWndProcDataMgr::Instance();
  HWND window = reinterpret_cast<HWND>(0x7A7A);
  int first = 0, second = 0;
  registry.Add(window, &first, &TracedProcedure);
  // Listeners are kept with duplicates: first now stands in the list twice and will need two
  // removals.
  registry.Add(window, &first, nullptr);  // the procedure of a later hook is ignored
  registry.Add(window, &second, nullptr);

  WndProcData copy;
  EXPECT_EQ(registry.GetProcData(window, copy), 3);
  EXPECT_EQ(copy.firstProcedure, &TracedProcedure);
  EXPECT_EQ(copy.listeners, (std::list<void*>{&first, &first, &second}));

  // Takes out one of the two entries for first, so the count goes from 3 to 2. The null window and
  // the unknown listener that follow change nothing.
  registry.Remove(window, &first);
  registry.Remove(nullptr, &first);
  registry.Remove(window, &copy);  // not a listener
  EXPECT_EQ(registry.GetProcData(window, copy), 2);
  registry.Remove(window, &second);
  EXPECT_TRUE(registry.Contains(window));
  // The last listener takes the whole record with it.
  registry.Remove(window, &first);
  EXPECT_FALSE(registry.Contains(window));
  EXPECT_EQ(registry.Find(window), nullptr);

  // A lookup that finds nothing returns 0 and must leave the caller's structure alone; the
  // procedure set beforehand would reveal an overwrite.
  WndProcData untouched;
  untouched.firstProcedure = &TracedProcedure;
  EXPECT_EQ(registry.GetProcData(window, untouched), 0);
  EXPECT_EQ(untouched.firstProcedure, &TracedProcedure);
}

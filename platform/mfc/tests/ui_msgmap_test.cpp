// Message maps: cracking of handler arguments, command and notification
// routing, reflection to controls, subclassing and the window object's life.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <string>
#include <vector>

using namespace platform::test;

#ifndef NM_CLICK
// The cast matters because notification codes are unsigned while their values are negative; the
// notify test below prints this one as -2.
#define NM_CLICK ((UINT)-2)
#endif

namespace {
// Handlers append here in the order they run. The log is shared by all tests, so it has to be
// cleared just before the messages a test wants to check.
std::vector<std::string> g_msgmapLog;
// The separate declaration carries the attribute that has the compiler check the arguments against
// the format: argument 1 is the format, and the values start at 2.
void logf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logf(const char* fmt, ...) {
  char b[256];
  va_list a;
  va_start(a, fmt);
  // Text beyond 255 characters is cut off, never written past the buffer.
  vsnprintf(b, sizeof b, fmt, a);
  va_end(a);
  g_msgmapLog.push_back(b);
}
// The number is known only at run time, so the message map entry refers to this variable where
// other entries have a constant.
UINT g_regMsg = ::RegisterWindowMessage("ui_test_registered");

// A button that reacts to its own click and paints itself in its own colour.
class CReflectButton : public CButton {
 public:
  BOOL m_stop = FALSE;
  CBrush m_brush{RGB(10, 20, 30)};

 protected:
  afx_msg BOOL OnReflClicked() {
    logf("reflected click");
    return m_stop;
  }
  afx_msg HBRUSH CtlColor(CDC* dc, UINT type) {
    logf("ctlcolor reflect %u", type);
    // The brush still belongs to m_brush, so the returned handle is good only as long as the
    // button object lives.
    return (HBRUSH)m_brush.GetSafeHandle();
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CReflectButton, CButton)
ON_CONTROL_REFLECT_EX(BN_CLICKED, OnReflClicked)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

class CProbeWnd : public CWnd {
 public:
  int m_createResult = 0;
  // Points to a flag outside the object, because after a self-delete the object can no longer be
  // asked.
  bool* m_deleted = nullptr;
  bool m_autoDelete = false;
  ~CProbeWnd() override {
    if (m_deleted) *m_deleted = true;
  }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    logf("create %s", cs->lpszName);
    // A result of -1 makes the window creation fail; CWnd::OnCreate is then not reached.
    if (m_createResult) return m_createResult;
    return CWnd::OnCreate(cs);
  }
  afx_msg void OnSize(UINT type, int cx, int cy) { logf("size %u %d %d", type, cx, cy); }
  afx_msg void OnMove(int x, int y) { logf("move %d %d", x, y); }
  afx_msg void OnLButtonDown(UINT flags, CPoint p) { logf("ldown %u %d %d", flags, p.x, p.y); }
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint p) {
    logf("wheel %u %d %d %d", flags, delta, p.x, p.y);
    return TRUE;
  }
  afx_msg void OnKeyDown(UINT ch, UINT rep, UINT flags) { logf("key %u %u %u", ch, rep, flags); }
  afx_msg void OnTimer(UINT_PTR id) { logf("timer %u", (unsigned)id); }
  afx_msg void OnSetFocus(CWnd* old) { logf("setfocus %s", old ? "wnd" : "null"); }
  afx_msg void OnFileOpen() { logf("open"); }
  afx_msg void OnRange(UINT id) { logf("range %u", id); }
  afx_msg void OnButton() { logf("parent click"); }
  afx_msg void OnClickNotify(NMHDR* nm, LRESULT* r) {
    logf("notify %u %d", (unsigned)nm->idFrom, (int)nm->code);
    *r = 5;
  }
  afx_msg LRESULT OnApp(WPARAM w, LPARAM l) { return (LRESULT)(w + l); }
  // Doubling sets this result apart from the sum OnApp returns, so a mix-up of the two entries
  // would show.
  afx_msg LRESULT OnRegistered(WPARAM w, LPARAM) { return (LRESULT)(w * 2); }
  afx_msg void OnDestroy() {
    logf("destroy");
    CWnd::OnDestroy();
  }
  void PostNcDestroy() override {
    logf("postncdestroy");
    // Deleting must come last, since no member may be touched afterwards. It is valid only for a
    // window made with new; objects on the stack or in a fixture leave m_autoDelete false.
    if (m_autoDelete) delete this;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CProbeWnd, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_MOVE()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEWHEEL()
ON_WM_KEYDOWN()
ON_WM_TIMER()
ON_WM_SETFOCUS()
ON_WM_DESTROY()
ON_COMMAND(100, OnFileOpen)
ON_COMMAND_RANGE(200, 210, OnRange)
ON_BN_CLICKED(300, OnButton)
ON_NOTIFY(NM_CLICK, 400, OnClickNotify)
ON_MESSAGE(WM_APP + 1, OnApp)
ON_REGISTERED_MESSAGE(g_regMsg, OnRegistered)
END_MESSAGE_MAP()

// An edit that takes no digits: subclassing puts its map in front of the
// control's own procedure.
class CNoDigitEdit : public CEdit {
 protected:
  afx_msg void OnChar(UINT ch, UINT rep, UINT flags) {
    // A digit is dropped by not calling the base class, which is what would hand the character on
    // to the edit control.
    if (ch >= '0' && ch <= '9') return;
    CEdit::OnChar(ch, rep, flags);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CNoDigitEdit, CEdit)
ON_WM_CHAR()
END_MESSAGE_MAP()

LPCSTR probeClass() { return AfxRegisterWndClass(CS_DBLCLKS, nullptr, (HBRUSH)::GetStockObject(WHITE_BRUSH)); }

class MsgMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_msgmapLog.clear();
    ASSERT_TRUE(
        w.CreateEx(0, probeClass(), "probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr, nullptr));
    Pump();
  }
  void TearDown() override {
    w.DestroyWindow();
    // Does by hand what idle time does in a running program, so temporary window objects made in
    // one test do not reach the next.
    AfxDeleteTempMaps();
  }
  CProbeWnd w;
};
}  // namespace

TEST_F(MsgMapTest, HandlersReceiveCrackedArguments) {
  // The expected texts show the packed words taken apart. MK_LBUTTON | MK_SHIFT is 1 | 4 = 5, the
  // wheel's high word comes back as the signed -120, and 0x003f in the high word of a key message
  // is 63.
  struct Case {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    const char* want;
  } cases[] = {
      {WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(120, 80), "size 2 120 80"},
      {WM_MOVE, 0, MAKELPARAM((WORD)-7, 9), "move -7 9"},  // signed coordinates
      {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM((WORD)-5, 7), "ldown 5 -5 7"},
      {WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, (WORD)-120), MAKELPARAM(50, 60), "wheel 8 -120 50 60"},
      {WM_KEYDOWN, VK_F5, MAKELPARAM(3, 0x003f), "key 116 3 63"},
      {WM_TIMER, 77, 0, "timer 77"},
      {WM_SETFOCUS, 0, 0, "setfocus null"},
      {WM_COMMAND, MAKEWPARAM(100, 0), 0, "open"},
      {WM_COMMAND, MAKEWPARAM(100, 1), 0, "open"},  // an accelerator is a command too
      {WM_COMMAND, MAKEWPARAM(205, 0), 0, "range 205"},
  };
  for (const Case& c : cases) {
    g_msgmapLog.clear();
    w.SendMessage(c.msg, c.wp, c.lp);
    // Exactly one entry means that the message reached one handler and set off no other logged
    // one.
    ASSERT_EQ(g_msgmapLog.size(), 1u) << c.want;
    EXPECT_EQ(g_msgmapLog[0], c.want);
  }
  // ids outside every entry reach nobody
  g_msgmapLog.clear();
  // 211 is one past the end of the range 200 to 210.
  EXPECT_EQ(w.SendMessage(WM_COMMAND, MAKEWPARAM(211, 0), 0), 0);
  EXPECT_TRUE(g_msgmapLog.empty());
}

TEST_F(MsgMapTest, MessagesWithResults) {
  EXPECT_EQ(w.SendMessage(WM_APP + 1, 3, 4), 7);
  EXPECT_EQ(w.SendMessage(g_regMsg, 21, 0), 42);
  NMHDR nm{nullptr, 400, (UINT)NM_CLICK};
  CButton other;
  // The notification needs a real sender, because it is offered to the sending control first. A
  // plain CButton has no entry for it, so it goes on to the parent's ON_NOTIFY handler.
  ASSERT_TRUE(other.Create("x", WS_VISIBLE, CRect(0, 0, 10, 10), &w, 400));
  nm.hwndFrom = other.m_hWnd;
  g_msgmapLog.clear();
  // The 5 is what the handler stored through its result pointer, handed back as the result of the
  // message.
  EXPECT_EQ(w.SendMessage(WM_NOTIFY, 400, (LPARAM)&nm), 5);
  ASSERT_EQ(g_msgmapLog.size(), 1u);
  EXPECT_EQ(g_msgmapLog[0], "notify 400 -2");
}

TEST_F(MsgMapTest, ControlNotificationsAreReflectedFirst) {
  CReflectButton b;
  ASSERT_TRUE(b.Create("按钮", WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 90, 40), &w, 300));
  Pump();
  struct {
    BOOL stop;
    std::vector<std::string> want;
  } cases[] = {
      {FALSE, {"reflected click", "parent click"}},  // _EX returning FALSE lets the parent see it
      {TRUE, {"reflected click"}},
  };
  for (auto& c : cases) {
    b.m_stop = c.stop;
    g_msgmapLog.clear();
    Click(b.m_hWnd);
    Pump();
    std::vector<std::string> clicks;  // (painting asks for colours meanwhile)
    for (auto& s : g_msgmapLog)
      if (s.find("ctlcolor") == std::string::npos) clicks.push_back(s);
    EXPECT_EQ(clicks, c.want);
  }
  // the colour message is answered by the control's own CtlColor
  CClientDC dc(&b);
  g_msgmapLog.clear();
  // The message goes to the parent, as a control would send it. CProbeWnd has no colour handler,
  // so the default handling passes it to the button named in lParam.
  LRESULT br = w.SendMessage(WM_CTLCOLORBTN, (WPARAM)dc.m_hDC, (LPARAM)b.m_hWnd);
  EXPECT_EQ((HBRUSH)br, (HBRUSH)b.m_brush.GetSafeHandle());
  EXPECT_EQ(g_msgmapLog, std::vector<std::string>{"ctlcolor reflect 3"});  // CTLCOLOR_BTN
}

TEST_F(MsgMapTest, SubclassedEditFiltersTypingAndUnsubclassRestores) {
  // Created through the plain API so that no window object is attached yet and SubclassDlgItem has
  // something to take over.
  HWND h = ::CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 200, 24, w.m_hWnd, (HMENU)500,
                            nullptr, nullptr);
  ASSERT_TRUE(h);
  // Kept to check later that unsubclassing puts back exactly this procedure.
  WNDPROC before = (WNDPROC)::GetWindowLongPtr(h, GWLP_WNDPROC);
  CNoDigitEdit e;
  ASSERT_TRUE(e.SubclassDlgItem(500, &w));
  EXPECT_EQ(CWnd::FromHandlePermanent(h), &e);
  EXPECT_EQ(CWnd::FromHandle(h), &e);
  CNoDigitEdit second;
  EXPECT_FALSE(second.SubclassWindow(h));  // one object per window
  ::SetFocus(h);
  // The digits 1, 2 and 3 are swallowed by OnChar and the other characters reach the control.
  Type("a1b2金3");
  Pump();
  EXPECT_EQ(Text(h), "ab金");
  // Only the object lets go; the window lives on, and the 9 typed next is accepted because the
  // filter is gone.
  EXPECT_EQ(e.UnsubclassWindow(), h);
  EXPECT_EQ((WNDPROC)::GetWindowLongPtr(h, GWLP_WNDPROC), before);
  EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
  Type("9");
  Pump();
  EXPECT_EQ(Text(h), "ab金9");
  // a foreign window gets a temporary object until idle time
  CWnd* t1 = CWnd::FromHandle(h);
  EXPECT_NE(t1, &e);
  EXPECT_EQ(CWnd::FromHandle(h), t1);
  EXPECT_EQ(t1->GetDlgCtrlID(), 500);
}

// A window without an object of its own gets a temporary of the control
// class its window class names; asked as a class, a window whose object is of
// another class gets a temporary of the class asked for.
TEST_F(MsgMapTest, TemporaryObjectsAreOfTheWindowsControlClass) {
  struct Case {
    LPCSTR windowClass;
    // Each check looks at the C++ type of the temporary object. For the plain window typeid is
    // used, because a dynamic_cast to CWnd would succeed for the control classes too.
    bool (*isKind)(CWnd*);
  };
  const Case cases[] = {
      {"ComboBox", [](CWnd* p) { return dynamic_cast<CComboBox*>(p) != nullptr; }},
      {"edit", [](CWnd* p) { return dynamic_cast<CEdit*>(p) != nullptr; }},  // class names ignore case
      {"ListBox", [](CWnd* p) { return dynamic_cast<CListBox*>(p) != nullptr; }},
      {"Button", [](CWnd* p) { return dynamic_cast<CButton*>(p) != nullptr; }},
      {probeClass(), [](CWnd* p) { return typeid(*p) == typeid(CWnd); }},
  };
  int id = 600;
  for (const Case& c : cases) {
    HWND h = ::CreateWindowEx(0, c.windowClass, "", WS_CHILD, 0, 0, 80, 20, w.m_hWnd, (HMENU)(INT_PTR)id++, nullptr,
                              nullptr);
    ASSERT_TRUE(h) << c.windowClass;
    CWnd* t = CWnd::FromHandle(h);
    EXPECT_TRUE(c.isKind(t)) << c.windowClass;
    // id was already advanced when the window was created, so id - 1 is the window just made.
    // GetDlgItem must give the same temporary object as FromHandle.
    EXPECT_EQ(w.GetDlgItem(id - 1), t);
  }
  // a combo box whose permanent object is a plain window
  HWND combo = ::CreateWindowEx(0, "ComboBox", "", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 80, 90, w.m_hWnd,
                                (HMENU)(INT_PTR)id, nullptr, nullptr);
  CWnd plain;
  ASSERT_TRUE(plain.SubclassWindow(combo));
  EXPECT_EQ(CWnd::FromHandle(combo), &plain);
  CComboBox* asCombo = AfxWndFromHandle<CComboBox>(combo);
  ASSERT_NE(asCombo, nullptr);
  EXPECT_NE(static_cast<CWnd*>(asCombo), &plain);
  EXPECT_EQ(asCombo->AddString("金"), 0);
  EXPECT_EQ(asCombo->GetCount(), 1);
  // Two objects now stand for one window: the temporary combo box and the permanent plain one.
  // Asking again by class gives the matching object each time and does not make a new one.
  EXPECT_EQ(AfxWndFromHandle<CComboBox>(combo), asCombo);
  EXPECT_EQ(AfxWndFromHandle<CWnd>(combo), &plain);
  EXPECT_EQ(AfxWndFromHandle<CComboBox>(nullptr), nullptr);
  // Detaches while plain still exists; the combo box itself stays until TearDown destroys its
  // parent.
  plain.UnsubclassWindow();
}

TEST(MsgMapLife, FailedCreateAndSelfDeletingWindow) {
  g_msgmapLog.clear();
  CProbeWnd bad;
  // OnCreate returns this value, so CreateEx must fail and leave the object without a handle. The
  // object is on the stack, so m_autoDelete stays false.
  bad.m_createResult = -1;
  EXPECT_FALSE(bad.CreateEx(0, probeClass(), "bad", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr));
  EXPECT_EQ(bad.m_hWnd, nullptr);

  bool deleted = false;
  CProbeWnd* p = new CProbeWnd;
  p->m_deleted = &deleted;
  p->m_autoDelete = true;
  ASSERT_TRUE(p->CreateEx(0, probeClass(), "self", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr));
  // The handle is copied because p is dangling once DestroyWindow returns.
  HWND h = p->m_hWnd;
  g_msgmapLog.clear();
  ::DestroyWindow(h);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
  // PostNcDestroy has to come after the destroy handler, as the object deletes itself there.
  EXPECT_EQ(g_msgmapLog, (std::vector<std::string>{"destroy", "postncdestroy"}));
}

namespace {
class CColorParent : public CWnd {
 public:
  // 99 is no CTLCOLOR value, so a message that never arrived would show in the comparison.
  UINT lastType = 99;
  HWND lastCtl = nullptr;
  CBrush brush{RGB(1, 2, 3)};

 protected:
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* ctl, UINT type) {
    lastType = type;
    lastCtl = ctl ? ctl->m_hWnd : nullptr;
    if (type == CTLCOLOR_STATIC) return CWnd::OnCtlColor(dc, ctl, type);  // the default asks the control
    return (HBRUSH)brush.GetSafeHandle();
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CColorParent, CWnd)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

class CNotifyChild : public CStatic {
 public:
  int seen = 0;

 protected:
  afx_msg void OnReflNotify(NMHDR* nm, LRESULT* r) {
    seen++;
    *r = 9;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CNotifyChild, CStatic)
ON_NOTIFY_REFLECT(NM_CLICK, OnReflNotify)
END_MESSAGE_MAP()
}  // namespace

TEST(MsgMapColors, EveryColourMessageArrivesAsOneWithItsType) {
  CColorParent p;
  ASSERT_TRUE(p.CreateEx(0, probeClass(), "c", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  CReflectButton b;
  ASSERT_TRUE(b.Create("b", WS_VISIBLE, CRect(0, 0, 20, 20), &p, 1));
  CClientDC dc(&p);
  struct Case {
    UINT msg;
    UINT type;
    HBRUSH want;
  } cases[] = {
      {WM_CTLCOLOREDIT, CTLCOLOR_EDIT, (HBRUSH)p.brush.GetSafeHandle()},
      {WM_CTLCOLORLISTBOX, CTLCOLOR_LISTBOX, (HBRUSH)p.brush.GetSafeHandle()},
      {WM_CTLCOLORBTN, CTLCOLOR_BTN, (HBRUSH)p.brush.GetSafeHandle()},
      {WM_CTLCOLORSTATIC, CTLCOLOR_STATIC, (HBRUSH)b.m_brush.GetSafeHandle()},  // reflected to the control
  };
  for (const Case& c : cases) {
    // The same button is named in all four messages, so the type can come only from the message
    // number and not from the class of the control.
    LRESULT r = p.SendMessage(c.msg, (WPARAM)dc.m_hDC, (LPARAM)b.m_hWnd);
    EXPECT_EQ(p.lastType, c.type);
    EXPECT_EQ(p.lastCtl, b.m_hWnd);
    EXPECT_EQ((HBRUSH)r, c.want);
  }
  // a notification reflected to the control that sent it stops there
  CNotifyChild s;
  ASSERT_TRUE(s.Create("s", WS_VISIBLE, CRect(0, 0, 20, 20), &p, 2));
  NMHDR nm{s.m_hWnd, 2, (UINT)NM_CLICK};
  // CColorParent has no entry for this notification, so the 9 can come only from the child's
  // reflected handler.
  EXPECT_EQ(p.SendMessage(WM_NOTIFY, 2, (LPARAM)&nm), 9);
  EXPECT_EQ(s.seen, 1);
  p.DestroyWindow();
  AfxDeleteTempMaps();
}

namespace {

// Command targets chained as a frame routes to its view: the first target
// asks the second when its own handlers do not answer.
class CRouteTail : public CCmdTarget {
 public:
  afx_msg void OnUpdateTail(CCmdUI* p) { p->SetCheck(1); }
  afx_msg void OnTail() {}
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CRouteTail, CCmdTarget)
ON_UPDATE_COMMAND_UI(0x8301, OnUpdateTail)
ON_COMMAND(0x8301, OnTail)
END_MESSAGE_MAP()

class CRouteHead : public CCmdTarget {
 public:
  CRouteTail tail;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override {
    // The head's own handlers go first, and the tail is asked only on FALSE. For 0x8301
    // OnUpdatePass does run, but ContinueRouting makes the base call return FALSE, so the tail's
    // handler sets the check.
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return tail.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  }
  afx_msg void OnUpdatePass(CCmdUI* p) { p->ContinueRouting(); }
  afx_msg void OnUpdateCheckOnly(CCmdUI* p) { p->SetCheck(1); }
  // The body is empty because only its map entry counts: DoUpdate looks for a command handler to
  // decide whether 0x8302 is enabled.
  afx_msg void OnCheckOnly() {}
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CRouteHead, CCmdTarget)
ON_UPDATE_COMMAND_UI(0x8301, OnUpdatePass)       // passes on to the tail
ON_UPDATE_COMMAND_UI(0x8302, OnUpdateCheckOnly)  // with a command handler
ON_COMMAND(0x8302, OnCheckOnly)
ON_UPDATE_COMMAND_UI(0x8303, OnUpdateCheckOnly)  // without one
END_MESSAGE_MAP()

// Records what the update did.
struct CRecordUI : CCmdUI {
  // -1 means that the call was never made, which differs from a 0 passed to it.
  int enabled = -1, checked = -1;
  void Enable(BOOL on) override {
    enabled = on;
    // DoUpdate reads this flag to see whether a handler has settled the enabled state itself, so
    // an override of Enable has to keep it up to date.
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int c) override { checked = c; }
};

TEST(CmdUiTest, UpdateHandlersContinueRoutingAndLeaveEnablingToTheCommandHandler) {
  struct Case {
    UINT id;
    int enabled, checked;
    BOOL handled;
  } cases[] = {
      {0x8301, 1, 1, TRUE},    // ContinueRouting: the tail's handler answers
      {0x8302, 1, 1, TRUE},    // only checked: enabled by its command handler
      {0x8303, 0, 1, TRUE},    // only checked, no command handler: disabled
      {0x8304, 0, -1, FALSE},  // nothing at all
  };
  CRouteHead head;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // A new recorder for each case, so that no state is left over from the one before.
    CRecordUI ui;
    ui.m_nID = c.id;
    // TRUE asks for the item to be disabled when no command handler is found, which gives the 0
    // for 0x8303 and 0x8304.
    EXPECT_EQ(c.handled, ui.DoUpdate(&head, TRUE));
    EXPECT_EQ(c.enabled, ui.enabled);
    EXPECT_EQ(c.checked, ui.checked);
    // The flag has to be down again even after 0x8301, whose first handler raised it.
    EXPECT_FALSE(ui.m_bContinueRouting);
  }
}

}  // namespace

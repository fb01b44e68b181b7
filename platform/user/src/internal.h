#pragma once
// Internal state of the window layer: windows, classes, thread queues.
#include "platform/winuser.h"
#include "platform/winbase.h"
#include "platform/winstr.h"
#include "platform/user_tracking.h"

#include <atomic>
#include <cstdlib>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace user {

struct WndClass {
  std::string name;  // as registered
  WNDCLASSEXA wc{};
  std::string menuName;
  std::vector<char> extra;
  ATOM atom = 0;
  int windows = 0;
};

struct Queue;

struct ScrollState {
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 100, 0, 0, 0};
  UINT disabled = 0;
  bool shown = true;
};

struct Wnd {
  HWND h = nullptr;
  std::shared_ptr<WndClass> cls;
  WNDPROC proc = nullptr;
  // Written under the lock (by the window's thread mostly); read without it
  // by any thread (IsWindowEnabled, IsWindowVisible, painting).
  std::atomic<DWORD> style{0}, exstyle{0};
  HWND parent = nullptr;  // the desktop for top-level windows
  HWND owner = nullptr;
  std::vector<HWND> children;   // z-order, topmost first
  RECT rcWindow{}, rcClient{};  // in the parent's client coordinates
  std::string text;
  LONG_PTR id = 0;
  HMENU menu = nullptr;
  HINSTANCE inst = nullptr;
  // Read without the lock (a subclass procedure asks for it on every
  // message); written under it.
  std::atomic<LONG_PTR> userdata{0};
  std::vector<char> extra;
  std::vector<std::pair<std::string, HANDLE>> props;
  DWORD tid = 0;
  std::shared_ptr<Queue> q;
  // painting
  RECT update{};
  bool hasUpdate = false, erase = false, ncpaint = false, internalPaint = false;
  bool redrawOff = false;
  // life
  bool created = false, destroying = false;
  // It heard WM_DESTROY from a parent's end on another thread, and the rest
  // of its end was left to its own thread, which had stopped looking at its
  // queue (under the lock).
  bool endLeft = false;
  // Set under the lock, possibly by the thread of a parent; read without it
  // by the lookups of any thread.
  std::atomic<bool> destroyed{false};
  RECT normalRect{};
  ScrollState sb[2];
  HWND lastFocus = nullptr;  // dialogs: the control that had the focus
  HBITMAP image = nullptr;   // top-level windows: what they paint into
  int imageW = 0, imageH = 0;
  HICON iconBig = nullptr, iconSmall = nullptr;
  bool messageOnly = false;
  bool ncActive = false;    // child windows: the caption is drawn active (WM_NCACTIVATE)
  bool helpPushed = false;  // the caption's help button is held down
  // layered top-level windows: what SetLayeredWindowAttributes set
  bool layeredSet = false;
  COLORREF layeredKey = 0;
  BYTE layeredAlpha = 255;
  DWORD layeredFlags = 0;
  // Set once the window has gone (manual-reset; made, under the lock, for
  // the first send from another thread that waits on the window).
  HANDLE goneEvent = nullptr;
  Wnd() = default;
  Wnd(const Wnd&) = delete;
  Wnd& operator=(const Wnd&) = delete;
  ~Wnd() {
    if (goneEvent) CloseHandle(goneEvent);
  }
};

struct SentMsg {
  HWND hwnd;
  UINT msg;
  WPARAM wp;
  LPARAM lp;
  LRESULT result = 0;
  bool done = false;
  bool notify = false;            // the sender does not wait
  bool abandoned = false;         // the sender stopped waiting (under the sender's lock)
  std::shared_ptr<Queue> sender;  // set once, before the message is queued
  // runs on the answering thread, under the sender's lock, as soon as the
  // result is known (answers to another process leave before that thread goes on)
  std::function<void(LRESULT)> onReply;
  SENDASYNCPROC cb = nullptr;
  ULONG_PTR cbData = 0;
  // the layer's own work for the window's thread, run there instead of the
  // window's procedure
  std::function<void()> task;
};

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT interval;
  ULONGLONG due;
  TIMERPROC proc;
};

struct InputMsg {
  MSG msg;
  UINT hittest;  // for mouse messages
  bool keyboard;
  bool mouse;
  // keys from the display: what the key types (GBK), which TranslateMessage
  // turns into WM_CHAR instead of guessing from the virtual key
  bool hasText = false;
  std::string text;
  // a key for the focus window: the window is the focus when the message
  // is taken, so that a click before it in the queue moves it first
  bool toFocus = false;
};

struct Queue {
  DWORD tid = 0;
  std::mutex m;
  std::condition_variable cv;
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentMsg>> sent;
  std::deque<InputMsg> input;
  std::deque<std::shared_ptr<SentMsg>> replies;  // callbacks of SendMessageCallback
  bool quit = false;
  int quitCode = 0;
  std::vector<Timer> timers;
  bool dead = false;
  // A queue of a thread past its queue's end: it takes nothing from others.
  bool late = false;
  // When the thread last looked at what is sent to it.
  std::atomic<ULONGLONG> looked{GetTickCount64()};
  int wakeups = 0;
  std::vector<std::shared_ptr<SentMsg>> inSend;  // messages being handled (nested)
  MSG last{};
  InputMsg lastKey{};  // the key message last taken (for TranslateMessage)
  int modal = 0;
  // MsgWaitForMultipleObjects waits on the thread's handles and on this
  // event, which every change to the queue sets while such a wait is on
  // (`msgWaiters`, under `m`).
  HANDLE wakeEvent = nullptr;
  int msgWaiters = 0;
  void wake() {
    ++wakeups;
    cv.notify_all();
    if (msgWaiters) SetEvent(wakeEvent);
  }
  Queue() = default;
  Queue(const Queue&) = delete;
  Queue& operator=(const Queue&) = delete;
  ~Queue() {
    if (wakeEvent) CloseHandle(wakeEvent);
  }
};

// The global lock guards windows, classes and the input state. It is never
// held while a window procedure, hook or callback runs.
std::recursive_mutex& lock();
using Lock = std::lock_guard<std::recursive_mutex>;

std::shared_ptr<Wnd> get(HWND h);  // NULL for invalid or destroyed windows
// The event set when the window has gone (set already when it has), for a
// wait on the window from another thread; null when none could be made.
HANDLE goneEventOf(Wnd& w);
std::shared_ptr<Wnd> getAny(HWND h);  // also while being destroyed
// The same without a share of the window: valid on this thread until its
// next lookup of a window, for reading a field at once.
Wnd* peek(HWND h);
Wnd* peekAny(HWND h);
std::shared_ptr<Queue> myQueue();  // the calling thread's queue (created)
std::shared_ptr<Queue> queueOf(DWORD tid);
DWORD curTid();
HWND desktop();
std::vector<HWND> allWindows();
std::vector<HWND> childrenOf(HWND h);  // a copy, in z-order; empty for a bad window

// Window procedure calls, with the lock released.
LRESULT callProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT sendLocal(HWND h, UINT msg, WPARAM wp, LPARAM lp);
// The window's procedure on the window's own thread: at once on it, else
// sent there, waiting (and answering what is sent to this thread meanwhile)
// as SendMessage does; also while the window is being destroyed. 0 when
// the window's thread has ended.
LRESULT sendAcross(HWND h, UINT msg, WPARAM wp, LPARAM lp);
// A part of a window's end that its parent's end on another thread asks of
// the window's thread (`task` there, or the message to the procedure): run
// at once on it; else sent there, waiting as SendMessage does while that
// thread looks at its queue, but not on a thread that has not looked at its
// queue for a while (hung, or waiting on something else) and has not taken
// it yet.
enum class EndSend {
  Done,     // run (or the window or its thread has gone)
  Hung,     // not taken: its thread did not look at its queue in time
  NoQueue,  // its thread is past its queue's end and takes nothing
};
EndSend sendForEnd(HWND h, UINT msg, std::function<void()> task);
// Queues `task` for the thread of `q`, run as a sent message that is not
// waited on; false when that thread has ended.
bool queueTask(const std::shared_ptr<Queue>& q, HWND h, std::function<void()> task);

// Hooks
bool hooksInstalled(int type);
LRESULT callHooks(int type, int code, WPARAM wp, LPARAM lp);
// Removes the hooks of a thread that ends (those set for it alone).
void removeThreadHooks(DWORD tid);

// Screen geometry helpers
POINT clientOrigin(HWND h);  // screen coordinates of the client origin
RECT windowRectScreen(HWND h);
HWND topLevel(HWND h);
// Moves the windows `h` owns just above it in the z-order list `v` (window.cpp).
void liftOwnedWindows(std::vector<HWND>& v, HWND h);
bool isDescendant(HWND parent, HWND h);

// Painting
void invalidate(HWND h, const RECT* rc, bool erase, bool children, bool frame);
void releaseImage(Wnd& w);
void ensureImage(HWND top);
void paintNow(HWND h);  // UpdateWindow for h and its children
bool anyPaint(Queue& q, HWND filter, HWND* out);

// Input
void onWindowDestroyed(HWND h);
void activate(HWND h, int how);
bool prepareMouse(MSG& msg, UINT hittest);  // false: eaten
void updateKeyState(const MSG& msg);
// A key going down that is a registered hot key: WM_HOTKEY posted to its
// window; true when the key message is to be dropped.
bool takeHotKey(const MSG& msg);
void checkHover(Queue& q);
// When checkHover is next to post WM_MOUSEHOVER to a window of q's thread
// (GetTickCount64 time), ~0 when it is not to.
ULONGLONG hoverDue(Queue& q);

// Dialog support
bool isDialog(HWND h);
void setError(DWORD e);

// Text conversion for templates
std::string wideToGbk(const WCHAR* s, size_t n);

extern std::atomic<int> g_modalHandlerBusy;

// Windows of other processes of the same user (see copydata.cpp).
bool isRemote(HWND h);
bool remoteSend(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool post, LRESULT* result);
HWND remoteFindWindow(LPCSTR cls, LPCSTR name);
// A question about a window of another process of the suite, answered by
// that process: the X window of the top-level window it is (0 when it is
// none, or headless). False when the process cannot be asked.
enum : uint32_t { QueryXWindow = 2 };
bool remoteQuery(HWND h, uint32_t what, int64_t* result);
// This process's answer to the second question (foreign.cpp).
unsigned long topLevelXWindow(HWND h);
// A window of another process made a child of one of ours (SetParent): its
// X window is put into the X window of our top-level window and follows
// the new parent's client area and visibility (foreign.cpp). Null when it
// cannot be done (headless, the other process has no X window for it).
HWND embedForeign(HWND foreign, HWND parent);
// Gives windows of other processes back whose parents have gone, and
// places the others; from the message loop (presentPoll).
void syncForeignWindows();
void startCopyDataListener();
// Waits until `fd` can be read (or has met its end or an error), handling
// meanwhile what other threads send to the calling one; false if the wait
// itself failed.
bool waitReadableHandlingSent(int fd);
// On behalf of another process: `reply` runs with the result on the thread that
// answers, before that thread goes on; false if the window went away first.
bool sendForPeer(HWND h, UINT msg, WPARAM wp, LPARAM lp, std::function<void(LRESULT)> reply);
// Queues a posted message; `reply` runs before the window's thread can take it.
bool postForPeer(HWND h, UINT msg, WPARAM wp, LPARAM lp, const std::function<void()>& reply);
// Records the answer to a sent message; the sender's lock is held.
void answerLocked(SentMsg& s, LRESULT r);
bool modalIdle(HWND modal);  // runs the test's modal handler; false without one
// WaitMessage for the layer's own modal loops (dialogs, menus, drag
// detection), which ran the test's modal handler before they wait: a loop
// of the program's own that waits with WaitMessage (a dialog's own loop,
// nested in one of the layer's or not) gives the handler its idle there.
BOOL waitInOwnLoop();
// The mouse buttons pressed so far, and whether a whole click (a press
// after the count `pressesBefore` was read, and its release) came and went
// before a loop waiting for one could see it (input.cpp).
unsigned long buttonPresses();
bool clickPast(unsigned long pressesBefore);
HWND currentModalDialog();
void registerMdiClientClass();  // the "MDIClient" class (mdiclient.cpp)
// The menu bar of a top-level window (menu.cpp); rectangles in window
// coordinates.
void drawMenuBar(HWND h, HDC dc, const RECT& bar);
int menuBarItemAt(HWND h, POINT windowPt, const RECT& bar, RECT* itemRect);
// The rectangle (window coordinates) of item `index` of h's menu bar.
bool menuBarItemRect(HWND h, int index, const RECT& bar, RECT* itemRect);
// The screen rectangle of an item of the pop-up menu being tracked.
bool trackedMenuItemRect(HMENU menu, UINT index, RECT* itemScreen);
void trackMenuBar(HWND h, int index, const RECT& itemScreen);  // opens item `index` of h's bar by mouse
bool menuKey(MSG* m);                                          // keys and mouse input of a tracked menu (taken: true)
// WM_SYSCOMMAND SC_KEYMENU of a top-level window: 0 (Alt, F10) enters the
// bar's keyboard mode, a character opens by mnemonic, ' ' the system menu.
void keyMenu(HWND h, UINT ch);
// Whether the key released last (VK_MENU, VK_F10) went down and up with no
// other key or button pressed in between, its press having reached the
// default window procedure (armKeyTap); forgetKeyTap makes it not so.
bool keyTapped(UINT vk);
void armKeyTap(UINT vk);
void forgetKeyTap();
// Ends the menu being tracked when h owns it (WM_CANCELMODE).
void cancelMenu(HWND h);

// The presenter's side of top-level windows (present_sync.cpp): where they
// are, whether they are shown, their caption and activation; and the input
// that arrives from the display, fed into the input road. presentPoll
// returns true when it acted on events for the calling thread.
void presentPlace(HWND top, bool show, bool hide);
void presentTitle(HWND top);
void presentActivate(HWND top);
// The window and those it owns go to the top of the display in the layer's
// order (it was put on top without being activated).
void presentRaise(HWND top);
void presentCapture(HWND h);  // the mouse capture moved to h (NULL: released)
// Hands a mouse move of the window to the window manager; false when the
// layer must move it itself.
bool presentBeginMove(HWND top, POINT screen);
bool presentPoll(bool idle);
// While set, a mouse event at a point inside this top-level window goes to
// it even if the window layer has another top-level window above it there
// (the display knows which window the pointer is in).
extern thread_local HWND g_pointerTop;
void keyInput(UINT vk, bool down, const std::string* text);  // text: typed by the key (display keys)

}  // namespace user

namespace user {
// a * b / c rounded half away from zero, as the classic helper does
inline int mulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  long long p = (long long)a * b, d = c;
  bool neg = (p < 0) != (d < 0);
  if (p < 0) p = -p;
  if (d < 0) d = -d;
  long long r = (p + d / 2) / d;
  return (int)(neg ? -r : r);
}
}  // namespace user

// Thread queues: sent, posted and input messages, timers, WM_PAINT and
// WM_QUIT in the order a message loop sees them.
#include "internal.h"
#include "platform/atoms.h"
#include "platform/present.h"
#include "platform/user_waits.h"
#include "platform/waits.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <thread>

namespace user {

static ULONGLONG now() { return GetTickCount64(); }
// The test interface's handler of modal loops acts on what it finds when a
// loop idles; a loop with one looks again this often (GetMessage,
// WaitMessage), since what the handler waits for may come without a message.
static constexpr ULONGLONG kModalHandlerLookMs = 50, kModalHandlerWaitMessageMs = 20;

static int wakeupsOf(Queue& q) {
  std::lock_guard<std::mutex> g(q.m);
  return q.wakeups;
}

// When the first timer of the queue is due (~0: none).
static ULONGLONG nextTimerDue(Queue& q) {
  std::lock_guard<std::mutex> g(q.m);
  ULONGLONG due = ~0ULL;
  for (auto& tm : q.timers) due = std::min(due, tm.due);
  return due;
}

// With a display, what it sends comes on its connection, which no queue
// hears: a waiting thread also wakes when the presenter's descriptor can be
// read (-1: headless).
static int displayDescriptor() { return PresentIsHeadless() ? -1 : PresentEventDescriptor(); }

// The milliseconds from now to the tick `until` (~0: INFINITE).
static DWORD msUntil(ULONGLONG until) {
  if (until == ~0ULL) return INFINITE;
  const ULONGLONG t = now();
  return until > t ? (DWORD)std::min<ULONGLONG>(until - t, 0x7FFFFFFE) : 0;
}

// The queue's event, which every change to the queue sets from now on, until
// the matching leaveEvent; under q.m. Null when it cannot be made.
static HANDLE enterEvent(Queue& q) {
  if (!q.wakeEvent) q.wakeEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  if (q.wakeEvent) ++q.msgWaiters;
  return q.wakeEvent;
}
static void leaveEvent(Queue& q) {
  std::lock_guard<std::mutex> g(q.m);
  --q.msgWaiters;
}

// Waits until the queue is woken after `w0` was read, or until the tick
// `until` (~0: no end), or (with a display) until the display has something.
static void waitForWake(Queue& q, int w0, ULONGLONG until) {
  const int fd = displayDescriptor();
  std::unique_lock<std::mutex> g(q.m);
  auto woken = [&] { return q.wakeups != w0; };
  if (woken()) return;
  if (fd >= 0) {
    // the queue's event and the descriptor at once
    HANDLE e = enterEvent(q);
    if (e) {
      g.unlock();
      platform::WaitForObjectsOrWake(0, nullptr, FALSE, e, fd, msUntil(until));
      leaveEvent(q);
      return;
    }
  }
  if (until == ~0ULL) {
    q.cv.wait(g, woken);
    return;
  }
  ULONGLONG t = now();
  if (until > t) q.cv.wait_for(g, std::chrono::milliseconds(until - t), woken);
}
static thread_local int t_depth = 0;  // messages being dispatched on this thread
// set by one of the layer's modal loops for the WaitMessage it calls next
static thread_local bool t_layerLoopWaits = false;

// Handles one message sent by another thread. Called with no locks held.
static bool handleOneSent(Queue& q) {
  std::shared_ptr<SentMsg> s;
  {
    std::lock_guard<std::mutex> g(q.m);
    if (q.sent.empty()) return false;
    s = q.sent.front();
    q.sent.pop_front();
    q.inSend.push_back(s);
  }
  LRESULT r = 0;
  if (s->task) s->task();
  else r = callProc(s->hwnd, s->msg, s->wp, s->lp);
  {
    std::lock_guard<std::mutex> g(q.m);
    q.inSend.pop_back();
  }
  if (s->sender) {
    std::lock_guard<std::mutex> g(s->sender->m);
    if (!s->done && !s->abandoned) {
      answerLocked(*s, r);
      if (s->cb) s->sender->replies.push_back(s);
    }
  }
  return true;
}

void answerLocked(SentMsg& s, LRESULT r) {
  s.result = r;
  s.done = true;
  if (s.onReply) s.onReply(r);
  s.sender->wake();
}

static void handleSent(Queue& q) {
  q.looked.store(now(), std::memory_order_relaxed);
  while (handleOneSent(q)) {
  }
  // callbacks of SendMessageCallback run in the sender's thread
  for (;;) {
    std::shared_ptr<SentMsg> s;
    {
      std::lock_guard<std::mutex> g(q.m);
      if (q.replies.empty()) break;
      s = q.replies.front();
      q.replies.pop_front();
    }
    s->cb(s->hwnd, s->msg, s->cbData, s->result);
  }
}

LRESULT sendLocal(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return SendMessage(h, msg, wp, lp); }

bool waitReadableHandlingSent(int fd) {
  auto q = myQueue();
  for (;;) {
    // what wakes the queue from here on ends the wait below
    const int w0 = wakeupsOf(*q);
    handleSent(*q);
    HANDLE e;
    {
      std::lock_guard<std::mutex> g(q->m);
      if (q->wakeups != w0) continue;  // sent meanwhile: handled first
      e = enterEvent(*q);
    }
    if (!e) {
      // (no event to be had: what is sent is looked for now and then)
      pollfd pf{fd, POLLIN, 0};
      const int r = poll(&pf, 1, 20);
      if (r > 0) return true;
      if (r < 0 && errno != EINTR) return false;
      continue;
    }
    // the answer, or what another thread sends this one meanwhile; what
    // else changes the queue (a post, input) only has it look again
    const DWORD r = platform::WaitForObjectsOrWake(0, nullptr, FALSE, e, fd, INFINITE);
    leaveEvent(*q);
    if (r == WAIT_OBJECT_0 + 1) return true;
    if (r != WAIT_OBJECT_0) return false;
  }
}

static LRESULT sendOther(const std::shared_ptr<Wnd>& w, UINT msg, WPARAM wp, LPARAM lp, UINT timeout, bool* timedOut,
                         std::function<void(LRESULT)> onReply = nullptr, bool* answered = nullptr) {
  auto me = myQueue();
  auto s = std::make_shared<SentMsg>();
  s->hwnd = w->h;
  s->msg = msg;
  s->wp = wp;
  s->lp = lp;
  s->sender = me;
  s->onReply = std::move(onReply);
  auto target = w->q;
  if (!target) return 0;  // a root: no thread answers for it
  {
    std::lock_guard<std::mutex> g(target->m);
    if (target->dead) return 0;
    target->sent.push_back(s);
    target->wake();
  }
  ULONGLONG deadline = timeout ? now() + timeout : 0;
  // Without a time-out the wait also ends as the window goes (its thread's
  // end takes it too): the send returns 0 then, answered or not. The
  // answer, or what this thread is sent meanwhile, sets its queue's event.
  HANDLE gone = deadline ? nullptr : goneEventOf(*w);
  for (;;) {
    // a waiting sender handles what others send to it
    handleSent(*me);
    std::unique_lock<std::mutex> g(me->m);
    if (s->done) {
      if (answered) *answered = true;
      return s->result;
    }
    if (!me->sent.empty()) continue;
    ULONGLONG t = now();
    if (deadline && t >= deadline) {
      s->abandoned = true;
      if (timedOut) *timedOut = true;
      g.unlock();
      std::lock_guard<std::mutex> tg(target->m);
      auto& v = target->sent;
      v.erase(std::remove(v.begin(), v.end(), s), v.end());
      return 0;
    }
    HANDLE e = enterEvent(*me);
    if (!e || (!deadline && !gone)) {
      // (no events to be had: the answer is looked for now and then)
      if (e) --me->msgWaiters;
      me->cv.wait_for(g, std::chrono::milliseconds(deadline ? deadline - t : 200));
      if (!deadline && !s->done && !IsWindow(s->hwnd)) {
        s->abandoned = true;
        return 0;
      }
      continue;
    }
    g.unlock();
    const DWORD r =
        platform::WaitForObjectsOrWake(gone ? 1 : 0, &gone, FALSE, e, deadline ? msUntil(deadline) : INFINITE);
    leaveEvent(*me);
    if (gone && r == WAIT_OBJECT_0) {  // the window went away
      std::lock_guard<std::mutex> ag(me->m);
      if (s->done) continue;  // answered as it went
      s->abandoned = true;
      return 0;
    }
  }
}

static bool matches(const MSG& m, HWND filter, UINT lo, UINT hi) {
  if (filter == (HWND)(LONG_PTR)-1) {
    if (m.hwnd) return false;
  } else if (filter) {
    if (m.hwnd != filter && !IsChild(filter, m.hwnd)) return false;
  }
  if (lo == 0 && hi == 0) return true;
  return m.message >= lo && m.message <= hi;
}

static bool pickTimer(Queue& q, HWND filter, UINT lo, UINT hi, bool remove, MSG* out, ULONGLONG& nextDue) {
  if (!((lo == 0 && hi == 0) || (WM_TIMER >= lo && WM_TIMER <= hi))) return false;
  ULONGLONG t = now();
  std::lock_guard<std::mutex> g(q.m);
  nextDue = ~0ULL;
  for (auto& tm : q.timers) {
    MSG m{tm.hwnd, WM_TIMER, tm.id, (LPARAM)tm.proc, (DWORD)t, {}};
    if (!matches(m, filter, lo, hi)) continue;
    if (tm.due <= t) {
      if (remove) tm.due = t + tm.interval;
      GetCursorPos(&m.pt);
      *out = m;
      return true;
    }
    nextDue = std::min(nextDue, tm.due);
  }
  return false;
}

// The core of GetMessage and PeekMessage.
static bool fetch(MSG* out, HWND filter, UINT lo, UINT hi, UINT flags, bool wait) {
  auto q = myQueue();
  bool remove = (flags & PM_REMOVE) != 0;
  for (;;) {
    // what wakes the queue from here on ends the wait below
    const int w0 = wakeupsOf(*q);
    handleSent(*q);
    checkHover(*q);
    presentPoll(false);
    // posted messages
    {
      std::unique_lock<std::mutex> g(q->m);
      for (auto it = q->posted.begin(); it != q->posted.end(); ++it) {
        if (!matches(*it, filter, lo, hi)) continue;
        *out = *it;
        if (remove) q->posted.erase(it);
        q->last = *out;
        return true;
      }
    }
    // input
    for (;;) {
      InputMsg im;
      // keys go to the focus as it is now, when it is a window of this thread
      HWND focus = GetFocus();
      if (focus) {
        auto f = get(focus);
        if (!f || f->q != q) focus = nullptr;
      }
      auto target = [&](const InputMsg& x) {
        MSG m = x.msg;
        if (x.keyboard && x.toFocus && focus) m.hwnd = focus;
        return m;
      };
      {
        std::unique_lock<std::mutex> g(q->m);
        auto it = std::find_if(q->input.begin(), q->input.end(),
                               [&](const InputMsg& x) { return matches(target(x), filter, lo, hi); });
        if (it == q->input.end()) break;
        im = *it;
        im.msg = target(*it);
        if (remove) q->input.erase(it);
      }
      if (im.mouse) {
        MOUSEHOOKSTRUCT mh{im.msg.pt, im.msg.hwnd, im.hittest, 0};
        if (hooksInstalled(WH_MOUSE) &&
            callHooks(WH_MOUSE, remove ? HC_ACTION : HC_NOREMOVE, im.msg.message, (LPARAM)&mh)) {
          if (!remove) {
            std::lock_guard<std::mutex> g(q->m);
            auto it = std::find_if(q->input.begin(), q->input.end(), [&](const InputMsg& x) {
              return x.msg.time == im.msg.time && x.msg.message == im.msg.message && x.msg.hwnd == im.msg.hwnd;
            });
            if (it != q->input.end()) q->input.erase(it);
          }
          continue;  // the hook discarded it
        }
        if (remove && !prepareMouse(im.msg, im.hittest)) continue;
      }
      if (im.keyboard) {
        if (hooksInstalled(WH_KEYBOARD) &&
            callHooks(WH_KEYBOARD, remove ? HC_ACTION : HC_NOREMOVE, im.msg.wParam, im.msg.lParam)) {
          if (!remove) {
            std::lock_guard<std::mutex> g(q->m);
            auto it = std::find_if(q->input.begin(), q->input.end(), [&](const InputMsg& x) {
              return x.msg.time == im.msg.time && x.msg.message == im.msg.message && x.msg.wParam == im.msg.wParam;
            });
            if (it != q->input.end()) q->input.erase(it);
          }
          continue;
        }
      }
      if (remove) updateKeyState(im.msg);
      if (remove && im.keyboard && takeHotKey(im.msg)) continue;
      if (remove && im.keyboard) q->lastKey = im;
      *out = im.msg;
      q->last = *out;
      return true;
    }
    // WM_QUIT once the posted messages are gone
    {
      std::lock_guard<std::mutex> g(q->m);
      if (q->quit) {
        if (remove) q->quit = false;
        *out = MSG{nullptr, WM_QUIT, (WPARAM)q->quitCode, 0, (DWORD)now(), {}};
        return true;
      }
    }
    // paint
    if ((lo == 0 && hi == 0) || (WM_PAINT >= lo && WM_PAINT <= hi)) {
      HWND p;
      if (anyPaint(*q, filter, &p)) {
        *out = MSG{p, WM_PAINT, 0, 0, (DWORD)now(), {}};
        return true;
      }
    }
    ULONGLONG nextDue = ~0ULL;
    if (pickTimer(*q, filter, lo, hi, remove, out, nextDue)) {
      q->last = *out;
      return true;
    }
    // idle: what was painted goes to the display now
    if (presentPoll(true)) continue;
    if (!wait) return false;
    bool handlerRan = false;
    if (t_depth > 0 || q->modal > 0) {
      // a loop inside a handler (a modal or drag loop) is about to wait: the
      // test interface may act now
      HWND who = GetCapture();
      if (!who) who = GetActiveWindow();
      handlerRan = modalIdle(who);
      std::lock_guard<std::mutex> g(q->m);
      if (!q->sent.empty() || !q->posted.empty() || !q->input.empty() || q->quit) continue;
    }
    // Asleep until the queue is woken (a message sent or posted, input, a
    // paint asked for, a timer set) or the next timer or hover is due.
    ULONGLONG until = std::min(nextDue, hoverDue(*q));
    if (handlerRan) until = std::min(until, now() + kModalHandlerLookMs);
    waitForWake(*q, w0, until);
  }
}

void postInput(HWND target, const InputMsg& im) {
  auto w = get(target);
  if (!w) return;
  auto q = w->q;
  std::lock_guard<std::mutex> g(q->m);
  q->input.push_back(im);
  q->wake();
}

void wakeQueue(const std::shared_ptr<Queue>& q) {
  if (!q) return;
  std::lock_guard<std::mutex> g(q->m);
  q->wake();
}

}  // namespace user

using namespace user;

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (hwnd == HWND_BROADCAST) {
    for (HWND h : allWindows()) {
      auto w = get(h);
      if (w && w->parent == desktop()) SendMessage(h, msg, wp, lp);
    }
    return 1;
  }
  // A window of this thread: its procedure at once.
  if (Wnd* own = peek(hwnd); own && own->tid == curTid()) return callProc(hwnd, msg, wp, lp);
  auto w = get(hwnd);
  if (!w) {
    // a window being destroyed still receives its last messages
    auto a = getAny(hwnd);
    if (a && a->tid == curTid() && !a->destroyed) return callProc(hwnd, msg, wp, lp);
    LRESULT r = 0;
    if (isRemote(hwnd) && remoteSend(hwnd, msg, wp, lp, false, &r)) return r;
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (w->tid == curTid()) return callProc(hwnd, msg, wp, lp);
  return sendOther(w, msg, wp, lp, 0, nullptr);
}

LRESULT SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT flags, UINT timeout, DWORD_PTR* result) {
  auto w = get(hwnd);
  if (!w) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LRESULT r;
  if (w->tid == curTid()) {
    r = callProc(hwnd, msg, wp, lp);
  } else {
    bool to = false;
    r = sendOther(w, msg, wp, lp, timeout ? timeout : 1, &to);
    if (to) {
      setError(ERROR_TIMEOUT);
      return 0;
    }
  }
  if (result) *result = (DWORD_PTR)r;
  return 1;
}

BOOL SendNotifyMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto w = get(hwnd);
  if (!w) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (w->tid == curTid()) {
    callProc(hwnd, msg, wp, lp);
    return TRUE;
  }
  auto s = std::make_shared<SentMsg>();
  s->hwnd = hwnd, s->msg = msg, s->wp = wp, s->lp = lp, s->notify = true;
  if (!w->q) return FALSE;  // the desktop
  std::lock_guard<std::mutex> g(w->q->m);
  if (w->q->dead) {  // the window's thread has ended: nobody would take it
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  w->q->sent.push_back(s);
  w->q->wake();
  return TRUE;
}

BOOL SendMessageCallback(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, SENDASYNCPROC cb, ULONG_PTR data) {
  auto w = get(hwnd);
  if (!w) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (w->tid == curTid()) {
    LRESULT r = callProc(hwnd, msg, wp, lp);
    if (cb) cb(hwnd, msg, data, r);
    return TRUE;
  }
  auto s = std::make_shared<SentMsg>();
  s->hwnd = hwnd, s->msg = msg, s->wp = wp, s->lp = lp, s->cb = cb, s->cbData = data;
  s->sender = myQueue();
  if (!w->q) return FALSE;  // the desktop
  std::lock_guard<std::mutex> g(w->q->m);
  if (w->q->dead) {  // the window's thread has ended: no answer would come
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  w->q->sent.push_back(s);
  w->q->wake();
  return TRUE;
}

BOOL InSendMessage() {
  auto q = myQueue();
  std::lock_guard<std::mutex> g(q->m);
  return !q->inSend.empty() && q->inSend.back()->sender != nullptr;
}

DWORD InSendMessageEx(LPVOID) {
  auto q = myQueue();
  std::lock_guard<std::mutex> g(q->m);
  if (q->inSend.empty()) return ISMEX_NOSEND;
  auto& s = q->inSend.back();
  DWORD r = s->notify ? ISMEX_NOTIFY : s->cb ? ISMEX_CALLBACK : ISMEX_SEND;
  if (s->done) r |= ISMEX_REPLIED;
  return r;
}

BOOL ReplyMessage(LRESULT result) {
  auto q = myQueue();
  std::shared_ptr<SentMsg> s;
  {
    std::lock_guard<std::mutex> g(q->m);
    if (q->inSend.empty()) return FALSE;
    s = q->inSend.back();
  }
  if (!s->sender) return FALSE;
  std::lock_guard<std::mutex> g(s->sender->m);
  if (s->done || s->abandoned) return FALSE;
  answerLocked(*s, result);
  return TRUE;
}

static bool syncOnly(UINT msg) {
  switch (msg) {
    case WM_COPYDATA:
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETMINMAXINFO:
    case WM_NCCALCSIZE:
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
    case WM_CREATE:
    case WM_NCCREATE:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_COMPAREITEM:
    case WM_DELETEITEM:
      return true;
  }
  return false;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (syncOnly(msg)) {
    setError(1159 /* ERROR_MESSAGE_SYNC_ONLY */);
    return FALSE;
  }
  if (!hwnd) return PostThreadMessage(curTid(), msg, wp, lp);
  if (hwnd == HWND_BROADCAST) {
    for (HWND h : allWindows()) {
      auto w = get(h);
      if (w && w->parent == desktop()) PostMessage(h, msg, wp, lp);
    }
    return TRUE;
  }
  auto w = get(hwnd);
  if (!w) {
    if (isRemote(hwnd) && remoteSend(hwnd, msg, wp, lp, true, nullptr)) return TRUE;
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  auto q = w->q;
  if (!q) return FALSE;  // the desktop
  MSG m{hwnd, msg, wp, lp, (DWORD)GetTickCount(), {}};
  GetCursorPos(&m.pt);
  std::lock_guard<std::mutex> g(q->m);
  if (q->dead) return FALSE;
  q->posted.push_back(m);
  q->wake();
  return TRUE;
}

LRESULT user::sendAcross(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto w = getAny(hwnd);
  if (!w || w->destroyed) return 0;
  if (w->tid == curTid()) return callProc(hwnd, msg, wp, lp);
  return sendOther(w, msg, wp, lp, 0, nullptr);
}

// A thread that has not looked at what is sent to it for this long, since
// it last did or since the message came, is taken as not answering (hung,
// or waiting on something else) by a window's end: the time after which a
// program is called not responding, so that a thread that is only busy (a
// long drawing, a loaded machine) still ends its windows in order.
static constexpr ULONGLONG kNotLookingMs = 5000;

EndSend user::sendForEnd(HWND hwnd, UINT msg, std::function<void()> task) {
  auto w = getAny(hwnd);
  if (!w || w->destroyed) return EndSend::Done;
  auto run = [&] {
    if (task) task();
    else callProc(hwnd, msg, 0, 0);
    return EndSend::Done;
  };
  if (w->tid == curTid()) return run();
  auto target = w->q;
  if (!target) return EndSend::Done;
  if (target->late) return EndSend::NoQueue;
  auto me = myQueue();
  auto s = std::make_shared<SentMsg>();
  s->hwnd = hwnd;
  s->msg = msg;
  s->sender = me;
  s->task = std::move(task);
  const ULONGLONG queued = now();
  {
    std::lock_guard<std::mutex> g(target->m);
    if (target->dead) return EndSend::Done;  // its windows went with it
    target->sent.push_back(s);
    target->wake();
  }
  bool taken = false;  // once taken, it is the window's own handler that runs: wait for it
  for (;;) {
    // a waiting sender handles what others send to it
    handleSent(*me);
    std::unique_lock<std::mutex> g(me->m);
    if (s->done) return EndSend::Done;
    if (!me->sent.empty()) continue;
    // Once taken, the answer wakes this thread (its thread's end answers 0).
    if (taken) {
      me->cv.wait(g);
      continue;
    }
    const ULONGLONG since = std::max(queued, target->looked.load(std::memory_order_relaxed));
    const ULONGLONG t = now();
    if (t >= since + kNotLookingMs) {
      g.unlock();
      {
        std::lock_guard<std::mutex> tg(target->m);
        auto& v = target->sent;
        auto it = std::find(v.begin(), v.end(), s);
        if (it != v.end()) {
          v.erase(it);
          return EndSend::Hung;
        }
      }
      // taken meanwhile (or answered 0 as its thread ended)
      taken = true;
      continue;
    }
    // (until its thread has not looked for that long, unless woken before)
    me->cv.wait_for(g, std::chrono::milliseconds(since + kNotLookingMs - t));
  }
}

bool user::queueTask(const std::shared_ptr<Queue>& q, HWND h, std::function<void()> task) {
  if (!q) return false;
  auto s = std::make_shared<SentMsg>();
  s->hwnd = h, s->msg = WM_NULL, s->wp = 0, s->lp = 0, s->notify = true;
  s->task = std::move(task);
  std::lock_guard<std::mutex> g(q->m);
  if (q->dead) return false;
  q->sent.push_back(s);
  q->wake();
  return true;
}

bool user::sendForPeer(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, std::function<void(LRESULT)> reply) {
  auto w = get(hwnd);
  if (!w) return false;
  if (w->tid == curTid()) {
    reply(callProc(hwnd, msg, wp, lp));
    return true;
  }
  bool answered = false;
  sendOther(w, msg, wp, lp, 0, nullptr, std::move(reply), &answered);
  return answered;
}

bool user::postForPeer(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, const std::function<void()>& reply) {
  auto w = get(hwnd);
  if (!w) return false;
  auto q = w->q;
  if (!q) return false;  // a root (the desktop): no thread takes its messages
  MSG m{hwnd, msg, wp, lp, (DWORD)GetTickCount(), {}};
  GetCursorPos(&m.pt);
  std::lock_guard<std::mutex> g(q->m);
  if (q->dead) return false;
  q->posted.push_back(m);
  reply();  // the window's thread needs this lock to take the message
  q->wake();
  return true;
}

BOOL PostThreadMessage(DWORD tid, UINT msg, WPARAM wp, LPARAM lp) {
  auto q = tid == curTid() ? myQueue() : queueOf(tid);
  if (!q) {
    setError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  MSG m{nullptr, msg, wp, lp, (DWORD)GetTickCount(), {}};
  std::lock_guard<std::mutex> g(q->m);
  if (q->dead) {
    setError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  q->posted.push_back(m);
  q->wake();
  return TRUE;
}

void PostQuitMessage(int code) {
  auto q = myQueue();
  std::lock_guard<std::mutex> g(q->m);
  q->quit = true;
  q->quitCode = code;
  q->wake();
}

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT lo, UINT hi) {
  if (!msg) return -1;
  if (hwnd && hwnd != (HWND)(LONG_PTR)-1 && !IsWindow(hwnd)) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  fetch(msg, hwnd, lo, hi, PM_REMOVE, true);
  if (hooksInstalled(WH_GETMESSAGE)) callHooks(WH_GETMESSAGE, HC_ACTION, PM_REMOVE, (LPARAM)msg);
  return msg->message != WM_QUIT;
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT lo, UINT hi, UINT remove) {
  MSG tmp;
  if (!msg) msg = &tmp;
  if (!fetch(msg, hwnd, lo, hi, remove, false)) return FALSE;
  if (hooksInstalled(WH_GETMESSAGE)) callHooks(WH_GETMESSAGE, HC_ACTION, remove, (LPARAM)msg);
  return TRUE;
}

BOOL user::waitInOwnLoop() {
  t_layerLoopWaits = true;
  return WaitMessage();
}

BOOL WaitMessage() {
  // taken at once: a loop that a sent message runs while this one waits is
  // another's
  const bool layerLoop = t_layerLoopWaits;
  t_layerLoopWaits = false;
  auto q = myQueue();
  MSG m;
  for (;;) {
    const int w0 = wakeupsOf(*q);
    if (fetch(&m, nullptr, 0, 0, PM_NOREMOVE, false)) return TRUE;
    bool acted = false;
    if (t_depth > 0 && !layerLoop) {
      // a loop inside a handler that is none of the layer's own (those tell
      // the test interface themselves), such as a dialog's own modal loop,
      // waits here, be it nested in one of the layer's modal loops (a name
      // box a property page opens): it is the loop in front, and the test
      // interface may act on its window, as when GetMessage waits; the loop
      // then looks at its state again, since what the test did may have
      // ended it
      HWND who = GetCapture();
      if (!who) who = GetActiveWindow();
      acted = modalIdle(who);
      if (fetch(&m, nullptr, 0, 0, PM_NOREMOVE, false)) return TRUE;
    }
    ULONGLONG until = std::min(nextTimerDue(*q), hoverDue(*q));
    if (acted) until = std::min(until, now() + kModalHandlerWaitMessageMs);
    waitForWake(*q, w0, until);
    if (acted) return TRUE;
  }
}

int platform::ui::QueueMark() { return wakeupsOf(*myQueue()); }

void platform::ui::WaitForQueueChange(int mark) {
  auto q = myQueue();
  // a timer or hover due already is none of what comes next
  const ULONGLONG t = now();
  ULONGLONG until = ~0ULL;
  {
    std::lock_guard<std::mutex> g(q->m);
    for (auto& tm : q->timers)
      if (tm.due > t) until = std::min(until, tm.due);
  }
  const ULONGLONG hover = hoverDue(*q);
  if (hover > t) until = std::min(until, hover);
  waitForWake(*q, mark, until);
}

DWORD GetQueueStatus(UINT flags) {
  auto q = myQueue();
  DWORD s = 0;
  {
    std::lock_guard<std::mutex> g(q->m);
    if (!q->posted.empty()) s |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    if (!q->sent.empty()) s |= QS_SENDMESSAGE;
    for (auto& i : q->input) s |= i.keyboard ? QS_KEY : (i.msg.message == WM_MOUSEMOVE ? QS_MOUSEMOVE : QS_MOUSEBUTTON);
    ULONGLONG t = now();
    for (auto& tm : q->timers)
      if (tm.due <= t) s |= QS_TIMER;
  }
  HWND p;
  if (anyPaint(*q, nullptr, &p)) s |= QS_PAINT;
  s &= flags;
  return MAKELONG(s, s);
}

BOOL GetInputState() { return (GetQueueStatus(QS_INPUT) & 0xFFFF) != 0; }

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms, DWORD mask) {
  const ULONGLONG start = now();
  auto q = myQueue();
  {
    // from here on every change to the queue sets its event
    std::lock_guard<std::mutex> g(q->m);
    if (!q->wakeEvent) q->wakeEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    if (!q->wakeEvent) return WAIT_FAILED;
    ++q->msgWaiters;
  }
  struct Leave {
    Queue& q;
    ~Leave() {
      std::lock_guard<std::mutex> g(q.m);
      --q.msgWaiters;
    }
  } leave{*q};
  bool displayWoke = false;
  for (;;) {
    if (count) {
      DWORD r = WaitForMultipleObjects(count, handles, waitAll, 0);
      if (r != WAIT_TIMEOUT) return r;
    }
    if (GetQueueStatus(mask) & 0xFFFF) return WAIT_OBJECT_0 + count;
    // What other threads send is answered here unless the mask asks to
    // hear of it: then it ends the wait, for the caller to answer, even when
    // it comes after the look above.
    if (!(mask & QS_SENDMESSAGE)) handleSent(*q);
    // (what woke it is read at once)
    presentPoll(displayWoke);
    const ULONGLONG t = now();
    if (ms != INFINITE && t - start >= ms) return WAIT_TIMEOUT;
    // Asleep until a handle is signalled, the queue changes, the time is
    // up, (when asked for) the next timer is due or (with a display) the
    // display has something; then a look again.
    ULONGLONG until = ms == INFINITE ? ~0ULL : start + ms;
    if (mask & QS_TIMER) until = std::min(until, nextTimerDue(*q));
    DWORD r =
        platform::WaitForObjectsOrWake(count, handles, waitAll, q->wakeEvent, displayDescriptor(), msUntil(until));
    displayWoke = r == WAIT_OBJECT_0 + count + 1;
    if (r != WAIT_TIMEOUT && r != WAIT_OBJECT_0 + count && !displayWoke) return r;
  }
}

DWORD GetMessagePos() {
  auto q = myQueue();
  return MAKELONG((WORD)(short)q->last.pt.x, (WORD)(short)q->last.pt.y);
}
LONG GetMessageTime() { return (LONG)myQueue()->last.time; }
LPARAM GetMessageExtraInfo() { return 0; }

static char charFor(UINT vk, bool shift, bool ctrl, bool caps) {
  if (ctrl) {
    if (vk >= 'A' && vk <= 'Z') return (char)(vk - 'A' + 1);
    if (vk == VK_OEM_4) return 0x1B;
    return 0;
  }
  if (vk >= 'A' && vk <= 'Z') return (char)((shift != caps) ? vk : vk + 32);
  if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : (char)vk;
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return (char)('0' + vk - VK_NUMPAD0);
  switch (vk) {
    case VK_SPACE:
      return ' ';
    case VK_RETURN:
      return '\r';
    case VK_TAB:
      return '\t';
    case VK_BACK:
      return 8;
    case VK_ESCAPE:
      return 0x1B;
    case VK_MULTIPLY:
      return '*';
    case VK_ADD:
      return '+';
    case VK_SUBTRACT:
      return '-';
    case VK_DECIMAL:
      return '.';
    case VK_DIVIDE:
      return '/';
    case VK_OEM_1:
      return shift ? ':' : ';';
    case VK_OEM_PLUS:
      return shift ? '+' : '=';
    case VK_OEM_COMMA:
      return shift ? '<' : ',';
    case VK_OEM_MINUS:
      return shift ? '_' : '-';
    case VK_OEM_PERIOD:
      return shift ? '>' : '.';
    case VK_OEM_2:
      return shift ? '?' : '/';
    case VK_OEM_3:
      return shift ? '~' : '`';
    case VK_OEM_4:
      return shift ? '{' : '[';
    case VK_OEM_5:
      return shift ? '|' : '\\';
    case VK_OEM_6:
      return shift ? '}' : ']';
    case VK_OEM_7:
      return shift ? '"' : '\'';
  }
  return 0;
}

BOOL TranslateMessage(const MSG* m) {
  if (!m || (m->message != WM_KEYDOWN && m->message != WM_SYSKEYDOWN)) return FALSE;
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
  UINT out = m->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  auto q = myQueue();
  const MSG& k = q->lastKey.msg;
  if (q->lastKey.hasText && k.hwnd == m->hwnd && k.message == m->message && k.wParam == m->wParam &&
      k.lParam == m->lParam && k.time == m->time) {
    // a key from the display: it types what the keyboard layout or the
    // input method says, a double-byte character as two WM_CHARs
    const std::string& t = q->lastKey.text;
    if (t.empty()) return FALSE;
    std::lock_guard<std::mutex> g(q->m);
    for (size_t i = t.size(); i-- > 0;)
      q->posted.push_front(MSG{m->hwnd, out, (WPARAM)(unsigned char)t[i], m->lParam, m->time, m->pt});
    q->wake();
    return TRUE;
  }
  char c = charFor((UINT)m->wParam, shift, ctrl && m->message == WM_KEYDOWN, caps);
  if (!c) return FALSE;
  MSG cm{m->hwnd, out, (WPARAM)(unsigned char)c, m->lParam, m->time, m->pt};
  std::lock_guard<std::mutex> g(q->m);
  q->posted.push_front(cm);  // the character comes before anything posted later
  q->wake();
  return TRUE;
}

LRESULT DispatchMessage(const MSG* m) {
  if (!m) return 0;
  if (m->message == WM_TIMER && m->lParam) {
    TIMERPROC p = (TIMERPROC)m->lParam;
    // the timer must still exist
    auto q = myQueue();
    bool alive = false;
    {
      std::lock_guard<std::mutex> g(q->m);
      for (auto& t : q->timers)
        if (t.hwnd == m->hwnd && t.id == m->wParam && t.proc == p) alive = true;
    }
    // a timer procedure is a message being dispatched: a loop it runs (a
    // dialog's own) waits inside a handler
    if (alive) {
      ++t_depth;
      p(m->hwnd, WM_TIMER, m->wParam, GetTickCount());
      --t_depth;
    }
    return 0;
  }
  if (!m->hwnd) return 0;
  auto w = get(m->hwnd);
  if (!w) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (w->tid != curTid()) {
    setError(ERROR_WINDOW_OF_OTHER_THREAD);
    return 0;
  }
  ++t_depth;
  LRESULT r = callProc(m->hwnd, m->message, m->wParam, m->lParam);
  --t_depth;
  return r;
}

// ------------------------------------------------------------------ timers

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  std::shared_ptr<Queue> q;
  if (hwnd) {
    auto w = get(hwnd);
    if (!w) {
      setError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    if (w->tid != curTid()) {
      setError(ERROR_ACCESS_DENIED);
      return 0;
    }
    q = w->q;
  } else {
    q = myQueue();
  }
  if (elapse < 10) elapse = 10;
  if (elapse > 0x7FFFFFFF) elapse = 0x7FFFFFFF;
  std::lock_guard<std::mutex> g(q->m);
  if (!hwnd) {
    bool exists = false;
    for (auto& t : q->timers)
      if (!t.hwnd && t.id == id && id) exists = true;
    if (!exists) {
      static std::atomic<UINT_PTR> next{0x7FF0};
      id = ++next;
    }
  }
  for (auto& t : q->timers)
    if (t.hwnd == hwnd && t.id == id) {
      t.interval = elapse;
      t.due = now() + elapse;
      t.proc = proc;
      q->wake();
      return hwnd ? (id ? id : 1) : id;
    }
  q->timers.push_back(Timer{hwnd, id, elapse, now() + elapse, proc});
  q->wake();
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  std::shared_ptr<Queue> q;
  if (hwnd) {
    auto w = getAny(hwnd);
    if (!w) {
      setError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    q = w->q;
    if (!q) {  // a root (the desktop) has no timers
      setError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
  } else {
    q = myQueue();
  }
  std::lock_guard<std::mutex> g(q->m);
  auto& v = q->timers;
  auto it = std::find_if(v.begin(), v.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == v.end()) {
    return FALSE;
  }
  v.erase(it);
  return TRUE;
}

// ------------------------------------------------------------------ registered messages

namespace user {
// One table for the whole process, shared by every copy of the layer, so a
// program and the libraries it loads agree on every registered number.
UINT registerAtom(LPCSTR name) {
  if (!name || !*name) {
    setError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  UINT number = platform::RegisterSharedName(name);
  if (!number) setError(ERROR_NOT_ENOUGH_MEMORY);
  return number;
}
}  // namespace user

UINT RegisterWindowMessage(LPCSTR name) { return registerAtom(name); }

#pragma once
// What the sockets keep once per process.
//
// Every program and every shared library that carries the window half of
// the framework has its own copy of the socket classes. The event watcher,
// the sockets of each thread, the thread's notification window (and its
// class) and the notifications held back while a call blocks are the
// process's, though: all sockets of a thread report through one window,
// whose procedure must be there as long as the process, and a blocking
// call of one copy holds back the notifications of the others' sockets
// too. These functions keep default visibility, so that a library's copy
// binds to the program's (the first definition in the process, exported
// with the program's other window-layer symbols) and all copies work on
// the program's state.
#include <afxsock.h>

#include <cstdint>

#define AFX_SOCK_PROCESS_WIDE __attribute__((visibility("default")))

// The copy of the framework a socket belongs to: the address of a byte each
// copy has once (hidden, so that it stays each copy's own).
extern const char afxSockModuleTag __attribute__((visibility("hidden")));

// Where a socket stands, as the watcher polls it.
enum AfxSocketPhase { kSockIdle, kSockConnecting, kSockConnected, kSockListening, kSockDead };

// What the copy that made a socket does for it: runs a notification's
// callback (its own CAsyncSocket::DoCallBack, which calls the object's
// handlers) and tells whether one of its blocking calls waits on the
// object, both with its own run-time classes.
struct AfxSocketOwner {
  void (*callBack)(WPARAM wParam, LPARAM lParam);
  BOOL (*blocking)(CAsyncSocket* socket);
  const void* module;
};

// A socket number is reused by the system as soon as it is closed, while
// notifications posted for the closed socket may still wait in the queue
// (or among those held back during a blocking call). Each socket the
// watcher takes on gets a generation of its own, carried in the upper half
// of the notification's lParam, above the event and error that WinSock puts
// in its lower 32 bits; a notification of an earlier generation is dropped.
static_assert(sizeof(LPARAM) >= 8, "the generation travels above the select reply");
inline LPARAM AfxSockTaggedReply(int event, int error, unsigned gen) {
  return (LPARAM)(((uint64_t)gen << 32) | (DWORD)WSAMAKESELECTREPLY(event, error));
}
inline unsigned AfxSockReplyGeneration(LPARAM lp) { return (unsigned)((uint64_t)lp >> 32); }
// The reply as WinSock posts it: the LONG of WSAMAKESELECTREPLY.
inline LPARAM AfxSockPlainReply(LPARAM lp) { return (LPARAM)(LONG)(DWORD)(uint64_t)lp; }

extern "C" {
// The calling thread's notification window, made at its first use.
AFX_SOCK_PROCESS_WIDE HWND platform_mfc_sock_window();

// Enters a socket of the calling thread with its object and the events to
// watch; it replaces what an earlier socket of that number left.
AFX_SOCK_PROCESS_WIDE void platform_mfc_sock_attach(SOCKET s, CAsyncSocket* object, const AfxSocketOwner* owner,
                                                    long events, int phase, BOOL stream);
// Takes the socket out of the watcher and out of the calling thread's map
// (when `object` holds it there), and drops what was held back for it.
AFX_SOCK_PROCESS_WIDE void platform_mfc_sock_detach(SOCKET s, CAsyncSocket* object);
// The object of a socket of the calling thread, or NULL.
AFX_SOCK_PROCESS_WIDE CAsyncSocket* platform_mfc_sock_lookup(SOCKET s);

// The watcher: a new selection (re-enabling every event it names, posted
// to the calling thread's window), the phase, events re-enabled by a call.
AFX_SOCK_PROCESS_WIDE void platform_mfc_sock_select(SOCKET s, long events);
AFX_SOCK_PROCESS_WIDE void platform_mfc_sock_set_phase(SOCKET s, int phase);
AFX_SOCK_PROCESS_WIDE int platform_mfc_sock_phase(SOCKET s);
AFX_SOCK_PROCESS_WIDE void platform_mfc_sock_rearm(SOCKET s, int events);
// A notification taken from the queue: TRUE when it is the one posted for
// the socket as it is now.
AFX_SOCK_PROCESS_WIDE BOOL platform_mfc_sock_take(SOCKET s, LPARAM lParam);

// The calling thread's notifications held back while a call blocked: one
// more, and those handled now (the count).
AFX_SOCK_PROCESS_WIDE void platform_mfc_sock_hold(UINT message, WPARAM wParam, LPARAM lParam);
AFX_SOCK_PROCESS_WIDE int platform_mfc_sock_handle_held();

// A copy of the framework going with its library: its sockets that are
// still open are forgotten, so that nothing calls into its code again.
AFX_SOCK_PROCESS_WIDE void platform_mfc_sock_forget_module(const void* module);
}

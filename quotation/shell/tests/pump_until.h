#pragma once
// Handles the calling thread's messages until `done` holds, waiting for
// input between them (a worker's posts); false when it still does not hold
// after some 4000 rounds.
#include <afxwin.h>

#include <functional>

inline bool PumpUntil(const std::function<bool()>& done) {
  for (int round = 0; round < 4000 && !done(); round++) {
    MSG msg;
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    else MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
  return done();
}

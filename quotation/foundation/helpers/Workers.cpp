/*
 * Runs a worker routine on its own thread. Start prepares the shared state and creates the thread;
 * Stop, also called by the destructor, signals the routine, waits for it and frees the handles.
 */
#include "quotation/foundation/helpers/Workers.h"

#include "platform/winbase.h"

QelThread::~QelThread() { QelThread::Stop(); }

bool QelThread::Start(int32_t* goOnFlag) {
  if (thread_) return false;
  // The event, state and flag are set before CreateThread because the routine may run at once.
  wake_ = new CEvent(FALSE, FALSE);
  state_.store(0);
  goOnFlag_ = goOnFlag;
  thread_ = ::CreateThread(nullptr, 0, &QelThread::Routine, this, 0, nullptr);
  if (!thread_) {
    delete wake_;
    wake_ = nullptr;
    goOnFlag_ = nullptr;
    return false;
  }
  return true;
}

bool QelThread::Stop() {
  if (!thread_) return false;
  if (goOnFlag_) {
    *goOnFlag_ = 0;
    goOnFlag_ = nullptr;
  }
  // Stored before the event is signalled, so a woken routine already sees the stop.
  state_.store(StateStopped);
  if (wake_) wake_->SetEvent();
  ::WaitForSingleObject(thread_, INFINITE);
  ::CloseHandle(thread_);
  thread_ = nullptr;
  delete wake_;
  wake_ = nullptr;
  return true;
}

bool QelThread::WaitForWake(DWORD ms) { return wake_ && ::WaitForSingleObject(wake_->m_hObject, ms) == WAIT_OBJECT_0; }

DWORD WINAPI QelThread::Routine(LPVOID self) {
  static_cast<QelThread*>(self)->Work();
  return 0;
}

void DownloadParameters::Add(QelDownloadUrl* url) {
  if (url) urls_.push_back(url);
}

void DownloadParameters::Release() {
  for (QelDownloadUrl* url : urls_) delete url;
  urls_.clear();
  info = DllInitInfo();
}

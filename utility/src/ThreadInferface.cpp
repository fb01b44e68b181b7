#include "utility/ThreadInferface.h"
#include <time.h>

namespace {
// The thread object whose body runs on the calling thread, if any.
thread_local CThreadInferface* t_current = nullptr;
}  // namespace

CThreadInferface::CThreadInferface() : m_hThread(), m_nStop(0), m_nWorking(0), m_bJoinable(false) {}

CThreadInferface::~CThreadInferface() {
  // A finished thread that nobody joined would keep its resources; let
  // the system reclaim them. A running one is the owner's error.
  if (m_bJoinable && t_current != this) pthread_detach(m_hThread);
}

int CThreadInferface::BeginThread() {
  if (m_nWorking.load() != 0) return 0;
  // An earlier run of this object has been told to stop; let it finish so
  // that two bodies never run on one object.
  if (m_bJoinable && t_current != this) {
    pthread_join(m_hThread, nullptr);
    m_bJoinable = false;
  }
  m_nStop.store(0);
  m_nWorking.store(1);
  int r = pthread_create(&m_hThread, nullptr, &CThreadInferface::InvokeThreadEntry, this);
  if (r == 0) m_bJoinable = true;
  return r;
}

void CThreadInferface::EndThread() {
  if (m_nWorking.load() == 0) return;
  m_nStop.store(1);
  End();
  m_nWorking.store(0);
}

void CThreadInferface::Wait() {
  if (t_current == this || !m_bJoinable) return;
  pthread_join(m_hThread, nullptr);
  m_bJoinable = false;
}

bool CThreadInferface::WaitFor(int timeoutMs) {
  if (t_current == this) return false;
  if (!m_bJoinable) return true;
  timespec until{};
  clock_gettime(CLOCK_REALTIME, &until);
  until.tv_sec += timeoutMs / 1000;
  until.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
  if (until.tv_nsec >= 1000000000L) {
    until.tv_sec += 1;
    until.tv_nsec -= 1000000000L;
  }
  if (pthread_timedjoin_np(m_hThread, nullptr, &until) != 0) return false;
  m_bJoinable = false;
  return true;
}

void* CThreadInferface::InvokeThreadEntry(void* object) {
  CThreadInferface* self = static_cast<CThreadInferface*>(object);
  if (self != nullptr) {
    t_current = self;
    self->OnStart();
    self->ThreadEntry();
    self->OnStop();
    t_current = nullptr;
  }
  return nullptr;
}

CWorkThread::CWorkThread() {}
CWorkThread::~CWorkThread() {}
void CWorkThread::OnStart() {}
void CWorkThread::OnStop() {}

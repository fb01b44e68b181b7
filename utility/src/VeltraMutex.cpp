/*
 * Thin owners of pthread mutexes, a condition variable and a semaphore, each initialised in the
 * constructor and destroyed in the destructor. The mutexes are recursive: a thread may lock again,
 * but must unlock as many times.
 */
#include "utility/VeltraMutex.h"

#include <errno.h>

CVeltraMutex::CVeltraMutex() {
  pthread_mutexattr_init(&m_attr);
  pthread_mutexattr_settype(&m_attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&m_mutex, &m_attr);
}

CVeltraMutex::~CVeltraMutex() {
  pthread_mutex_destroy(&m_mutex);
  pthread_mutexattr_destroy(&m_attr);
}

void CVeltraMutex::Lock() { pthread_mutex_lock(&m_mutex); }
void CVeltraMutex::Unlock() { pthread_mutex_unlock(&m_mutex); }

// Unlocking in the destructor covers early returns too; the mutex must outlive the guard.
CVeltraGuard::CVeltraGuard(CVeltraMutex& mutex) : m_pMutex(&mutex) { m_pMutex->Lock(); }
CVeltraGuard::~CVeltraGuard() { m_pMutex->Unlock(); }

CCondMutex::CCondMutex() {
  pthread_mutexattr_init(&m_attr);
  pthread_mutexattr_settype(&m_attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&m_mutex, &m_attr);
  pthread_cond_init(&m_cond, nullptr);
}

CCondMutex::~CCondMutex() {
  pthread_cond_destroy(&m_cond);
  pthread_mutex_destroy(&m_mutex);
  pthread_mutexattr_destroy(&m_attr);
}

void CCondMutex::Lock() { pthread_mutex_lock(&m_mutex); }
void CCondMutex::Unlock() { pthread_mutex_unlock(&m_mutex); }
// Call with the mutex held exactly once, since waiting releases one level of locking. Wakeups can
// be spurious, so test the condition in a loop.
void CCondMutex::Wait() { pthread_cond_wait(&m_cond, &m_mutex); }
int CCondMutex::TimeWaitAbs(const timespec& deadline) { return pthread_cond_timedwait(&m_cond, &m_mutex, &deadline); }
void CCondMutex::Signal() { pthread_cond_signal(&m_cond); }
void CCondMutex::SignalAll() { pthread_cond_broadcast(&m_cond); }

CVeltraSem::CVeltraSem() { sem_init(&m_sem, 0, 0); }
CVeltraSem::CVeltraSem(int initial) { sem_init(&m_sem, 0, initial < 0 ? 0 : static_cast<unsigned>(initial)); }
CVeltraSem::~CVeltraSem() { sem_destroy(&m_sem); }

int CVeltraSem::V() { return sem_post(&m_sem) == 0 ? 0 : -1; }

int CVeltraSem::P() {
  int r;
  // A signal handler can interrupt the wait without a post, so that case waits again.
  do {
    r = sem_wait(&m_sem);
  } while (r != 0 && errno == EINTR);
  return r == 0 ? 0 : -1;
}

int CVeltraSem::Try() { return sem_trywait(&m_sem) == 0 ? 0 : -1; }

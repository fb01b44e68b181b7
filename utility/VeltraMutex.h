#pragma once
// Locks of the utility library: a recursive mutex with a scoped guard, a
// recursive mutex paired with a condition variable, and a counting semaphore.
// All are thin layers over POSIX threads. Copying a lock object is not
// allowed: a copied POSIX object is not a usable lock.
#include <pthread.h>
#include <semaphore.h>
#include <time.h>

#include "utility/UtilityExport.h"

class UTILITY_API CVeltraMutex {
 public:
  CVeltraMutex();
  ~CVeltraMutex();
  CVeltraMutex(const CVeltraMutex&) = delete;
  CVeltraMutex& operator=(const CVeltraMutex&) = delete;

  void Lock();
  void Unlock();

 private:
  pthread_mutexattr_t m_attr;
  pthread_mutex_t m_mutex;
};

// Locks the mutex for the lifetime of the guard.
class UTILITY_API CVeltraGuard {
 public:
  explicit CVeltraGuard(CVeltraMutex& mutex);
  ~CVeltraGuard();
  CVeltraGuard(const CVeltraGuard&) = delete;
  CVeltraGuard& operator=(const CVeltraGuard&) = delete;

 private:
  CVeltraMutex* m_pMutex;
};

class UTILITY_API CCondMutex {
 public:
  CCondMutex();
  ~CCondMutex();
  CCondMutex(const CCondMutex&) = delete;
  CCondMutex& operator=(const CCondMutex&) = delete;

  void Lock();
  void Unlock();
  // The caller holds the mutex.
  void Wait();
  // Returns 0 when signalled, ETIMEDOUT when the deadline passed, or the
  // threading library's other error code.
  int TimeWaitAbs(const timespec& deadline);
  void Signal();
  void SignalAll();

 private:
  pthread_mutexattr_t m_attr;
  pthread_mutex_t m_mutex;
  pthread_cond_t m_cond;
};

class UTILITY_API CVeltraSem {
 public:
  CVeltraSem();
  explicit CVeltraSem(int initial);
  ~CVeltraSem();
  CVeltraSem(const CVeltraSem&) = delete;
  CVeltraSem& operator=(const CVeltraSem&) = delete;

  int V();    // post; 0 or -1
  int P();    // wait until positive, then decrement; 0 or -1
  int Try();  // decrement without waiting; -1 when the count is 0

 private:
  sem_t m_sem;
};

#pragma once
// Makes a class a lazily created, process-wide singleton. T derives from
// CSingleton<T>, makes its constructor protected and befriends CSingleton<T>.
// The instance is created on the first Instance call and deleted at process
// exit.
#include <atomic>
#include <cstdlib>

#include "utility/UtilityExport.h"
#include "utility/VeltraMutex.h"

template <class T>
class UTILITY_API CSingleton {
 public:
  static T* Instance();

 protected:
  CSingleton() {}
  ~CSingleton() {}

 private:
  static void Destroy();
  static std::atomic<T*> m_pInstance;
  static CVeltraMutex m_mutexSingleton;
};

template <class T>
std::atomic<T*> CSingleton<T>::m_pInstance{nullptr};

template <class T>
CVeltraMutex CSingleton<T>::m_mutexSingleton;

template <class T>
T* CSingleton<T>::Instance() {
  T* p = m_pInstance.load(std::memory_order_acquire);
  if (p != nullptr) return p;
  CVeltraGuard guard(m_mutexSingleton);
  p = m_pInstance.load(std::memory_order_relaxed);
  if (p == nullptr) {
    p = new T;
    m_pInstance.store(p, std::memory_order_release);
    std::atexit(&CSingleton<T>::Destroy);
  }
  return p;
}

template <class T>
void CSingleton<T>::Destroy() {
  T* p = m_pInstance.exchange(nullptr);
  delete p;
}

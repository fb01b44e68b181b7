/*
 * Wraps Win32 synchronization objects in classes with a common Lock and Unlock, and adds helpers
 * that hold one or several of them. Constructors create the handle and throw if there is none, and
 * the base destructor closes it. The critical section has no handle and overrides Lock, so it
 * works with the single lock but is refused by the multiple lock, which waits on handles. Both
 * helpers record what they have acquired, so that they release just that.
 */
#include "mfc/core/sync.h"

IMPLEMENT_DYNAMIC(CSyncObject, CObject)
IMPLEMENT_DYNAMIC(CCriticalSection, CSyncObject)
IMPLEMENT_DYNAMIC(CMutex, CSyncObject)
IMPLEMENT_DYNAMIC(CEvent, CSyncObject)
IMPLEMENT_DYNAMIC(CSemaphore, CSyncObject)

CSyncObject::CSyncObject(LPCSTR) : m_hObject(nullptr) {}

CSyncObject::~CSyncObject() {
  if (m_hObject) {
    CloseHandle(m_hObject);
    m_hObject = nullptr;
  }
}

void CSyncObject::CheckHandle() {
  // Each failed creation ends up here as a memory exception, whatever the system error was.
  if (!m_hObject) AfxThrowMemoryException();
}

BOOL CSyncObject::Lock(DWORD dwTimeout) {
  DWORD r = WaitForSingleObject(m_hObject, dwTimeout);
  // An abandoned mutex, whose owner thread ended without releasing it, now belongs to this thread
  // and has to be unlocked like any other.
  return r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
}

CCriticalSection::CCriticalSection() : CSyncObject(nullptr) { InitializeCriticalSection(&m_sect); }

CCriticalSection::~CCriticalSection() { DeleteCriticalSection(&m_sect); }

BOOL CCriticalSection::Lock(DWORD) {
  // The timeout is ignored: the call waits until the section is free. m_hObject stays null, so the
  // base destructor has nothing to close.
  EnterCriticalSection(&m_sect);
  return TRUE;
}

BOOL CCriticalSection::Unlock() {
  LeaveCriticalSection(&m_sect);
  return TRUE;
}

CMutex::CMutex(BOOL bInitiallyOwn, LPCSTR lpszName, LPSECURITY_ATTRIBUTES lpsaAttribute) : CSyncObject(lpszName) {
  m_hObject = CreateMutexA(lpsaAttribute, bInitiallyOwn, lpszName);
  CheckHandle();
}

BOOL CMutex::Unlock() { return ReleaseMutex(m_hObject); }

CEvent::CEvent(BOOL bInitiallyOwn, BOOL bManualReset, LPCSTR lpszName, LPSECURITY_ATTRIBUTES lpsaAttribute)
    : CSyncObject(lpszName) {
  // For an event bInitiallyOwn means that it starts signaled. Win32 takes the manual-reset flag
  // first, so the two arguments change places.
  m_hObject = CreateEventA(lpsaAttribute, bManualReset, bInitiallyOwn, lpszName);
  CheckHandle();
}

BOOL CEvent::SetEvent() { return ::SetEvent(m_hObject); }
BOOL CEvent::PulseEvent() { return ::PulseEvent(m_hObject); }
BOOL CEvent::ResetEvent() { return ::ResetEvent(m_hObject); }

CSemaphore::CSemaphore(LONG lInitialCount, LONG lMaxCount, LPCSTR pstrName, LPSECURITY_ATTRIBUTES lpsaAttributes)
    : CSyncObject(pstrName) {
  // Wrong counts are told apart from system failures: they throw an argument exception before
  // anything is created.
  if (lMaxCount <= 0 || lInitialCount < 0 || lInitialCount > lMaxCount) AfxThrowInvalidArgException();
  m_hObject = CreateSemaphoreA(lpsaAttributes, lInitialCount, lMaxCount, pstrName);
  CheckHandle();
}

BOOL CSemaphore::Unlock(LONG lCount, LPLONG lprevCount) { return ReleaseSemaphore(m_hObject, lCount, lprevCount); }

// ---------------------------------------------------------------- CSingleLock

CSingleLock::CSingleLock(CSyncObject* pObject, BOOL bInitialLock)
    : m_pObject(pObject), m_hObject(pObject ? pObject->m_hObject : nullptr), m_bAcquired(FALSE) {
  if (!pObject) AfxThrowInvalidArgException();
  if (bInitialLock) Lock();
}

BOOL CSingleLock::Lock(DWORD dwTimeOut) {
  // Repeated calls don't nest; one Unlock releases the object however often Lock was called.
  if (m_bAcquired) return TRUE;  // already held by this lock
  m_bAcquired = m_pObject->Lock(dwTimeOut);
  return m_bAcquired;
}

BOOL CSingleLock::Unlock() {
  // If the release fails the lock still counts as held and FALSE is returned. Unlocking when
  // nothing is held returns TRUE.
  if (m_bAcquired) m_bAcquired = !m_pObject->Unlock();
  return !m_bAcquired;
}

BOOL CSingleLock::Unlock(LONG lCount, LPLONG lPrevCount) {
  if (m_bAcquired) m_bAcquired = !m_pObject->Unlock(lCount, lPrevCount);
  return !m_bAcquired;
}

// ---------------------------------------------------------------- CMultiLock

CMultiLock::CMultiLock(CSyncObject* ppObjects[], DWORD dwCount, BOOL bInitialLock)
    : m_ppObjectArray(ppObjects), m_pHandleArray(nullptr), m_bLockedArray(nullptr), m_dwCount(dwCount) {
  if (!ppObjects || dwCount == 0 || dwCount > MAXIMUM_WAIT_OBJECTS) AfxThrowInvalidArgException();
  m_pHandleArray = new HANDLE[dwCount];
  m_bLockedArray = new BOOL[dwCount];
  for (DWORD i = 0; i < dwCount; ++i) {
    // A critical section has no handle to wait on. The destructor doesn't run when a constructor
    // throws, so the arrays are freed by hand here.
    if (!ppObjects[i] || ppObjects[i]->IsKindOf(RUNTIME_CLASS(CCriticalSection))) {
      delete[] m_pHandleArray;
      delete[] m_bLockedArray;
      AfxThrowInvalidArgException();
    }
    m_pHandleArray[i] = ppObjects[i]->m_hObject;
    m_bLockedArray[i] = FALSE;
  }
  if (bInitialLock) Lock();
}

CMultiLock::~CMultiLock() {
  Unlock();
  delete[] m_pHandleArray;
  delete[] m_bLockedArray;
}

DWORD CMultiLock::Lock(DWORD dwTimeOut, BOOL bWaitForAll, DWORD) {
  DWORD r = WaitForMultipleObjects(m_dwCount, m_pHandleArray, bWaitForAll, dwTimeOut);
  // Waiting for all marks each item as held. Waiting for one gives its index as an offset:
  // WAIT_OBJECT_0 + 2 marks item 2. The abandoned range works the same way, and a timeout or
  // failure marks nothing.
  if (r < WAIT_OBJECT_0 + m_dwCount) {
    if (bWaitForAll)
      for (DWORD i = 0; i < m_dwCount; ++i) m_bLockedArray[i] = TRUE;
    else m_bLockedArray[r - WAIT_OBJECT_0] = TRUE;
  } else if (r >= WAIT_ABANDONED_0 && r < WAIT_ABANDONED_0 + m_dwCount) {
    if (bWaitForAll)
      for (DWORD i = 0; i < m_dwCount; ++i) m_bLockedArray[i] = TRUE;
    else m_bLockedArray[r - WAIT_ABANDONED_0] = TRUE;
  }
  return r;
}

BOOL CMultiLock::Unlock() {
  // Works through m_ppObjectArray, which is the caller's own array and must outlive this lock. An
  // item whose release fails stays marked.
  for (DWORD i = 0; i < m_dwCount; ++i)
    if (m_bLockedArray[i]) m_bLockedArray[i] = !m_ppObjectArray[i]->Unlock();
  return TRUE;
}

BOOL CMultiLock::Unlock(LONG lCount, LPLONG lPrevCount) {
  BOOL ok = TRUE;
  for (DWORD i = 0; i < m_dwCount; ++i) {
    if (m_bLockedArray[i]) {
      m_bLockedArray[i] = !m_ppObjectArray[i]->Unlock(lCount, lPrevCount);
      // A failure doesn't stop the loop; the remaining items are still released and the result
      // reports that one is left.
      if (m_bLockedArray[i]) ok = FALSE;
    }
  }
  return ok;
}

BOOL CMultiLock::IsLocked(DWORD dwItem) {
  if (dwItem >= m_dwCount) AfxThrowInvalidArgException();
  return m_bLockedArray[dwItem];
}

// The write-data queue and its stop protocol.
#include "quotation/shell/WriteDataManager.h"

#include <stdio.h>

#include "quotation/foundation/helpers/SystemPaths.h"

namespace {

constexpr DWORD LockWaitMs = 1000;
// A stop phase gives up on its 101st failed try: at the default 500 ms pause that is about 50
// seconds of sleeping, plus up to a second per try waiting for the lock.
constexpr int StopTries = 100;

void LogStopFault(int line, const char* text) {
  char entry[512];
  snprintf(entry, sizeof entry, "模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", "Tessel", ".\\WriteDataManager", line,
           text);
  WriteRunLog(entry);
}

}  // namespace

// The base mutex guards the queue; FALSE leaves it unowned, so the constructing thread does not
// shut the others out.
CWriteDataManager::CWriteDataManager() : CMutex(FALSE) {}

CWriteDataManager::~CWriteDataManager() {
  Stop();
  ClearQueue();
}

BOOL CWriteDataManager::SetState(int value) {
  if (!m_stateLock.Lock(LockWaitMs)) return FALSE;
  m_state = value;
  m_stateLock.Unlock();
  return TRUE;
}

// FALSE also means the lock was not had in time, so it does not prove another state.
BOOL CWriteDataManager::IsState(int value) {
  if (!m_stateLock.Lock(LockWaitMs)) return FALSE;
  const bool same = m_state == value;
  m_stateLock.Unlock();
  return same;
}

BOOL CWriteDataManager::PushBack(CWriteDataItem* item) {
  if (!item || !Lock(LockWaitMs)) return FALSE;
  m_queue.push_back(item);
  Unlock();
  return TRUE;
}

CWriteDataItem* CWriteDataManager::PopFront() {
  if (!Lock(LockWaitMs)) return nullptr;
  CWriteDataItem* item = nullptr;
  if (!m_queue.empty()) {
    item = m_queue.front();
    m_queue.erase(m_queue.begin());
  }
  Unlock();
  return item;
}

// The lock is taken anew for each item and is free during the delete; a timed-out lock ends the
// loop just as an empty queue does.
void CWriteDataManager::ClearQueue() {
  while (CWriteDataItem* item = PopFront()) delete item;
}

void CWriteDataManager::Stop() {
  if (!IsState(1)) return;
  int failures = 0;
  while (!SetState(-1)) {
    Sleep(m_stopPause);
    if (++failures > StopTries) {
      LogStopFault(116, "写数据线程停止出现异常,位置一");
      break;
    }
  }
  // Even when the request could not be set, the writer may still end by itself, so 0 is awaited
  // with a fresh count.
  failures = 0;
  while (!IsState(0)) {
    Sleep(m_stopPause);
    if (++failures > StopTries) {
      LogStopFault(127, "写数据线程停止出现异常,位置二");
      return;
    }
  }
}

CWriteDataManager& GetWriteDataManager() {
  static CWriteDataManager manager;
  return manager;
}

namespace {
// made during static initialisation, as the program's other objects are
CWriteDataManager& g_manager = GetWriteDataManager();
}  // namespace

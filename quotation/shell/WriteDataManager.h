#pragma once
// The hand-over point between the program and a background writer of
// data: a queue of pending items under one lock, a state word under
// another (0 no writer, 1 a writer runs, -1 stop requested), and the stop
// protocol the main frame runs at close. A writer that honours it sets 1
// while it runs, checks for -1 between items and sets 0 when it stops.
// Every lock is waited for at most 1000 ms; a wait that runs out fails the
// operation. No operation holds both locks. One instance lives from static
// initialisation to static destruction (GetWriteDataManager).
#include <afxmt.h>

#include <vector>

// An item a writer stores; the manager deletes what is left at the end.
class CWriteDataItem {
 public:
  virtual ~CWriteDataItem() = default;
};

class CWriteDataManager : public CMutex {
 public:
  CWriteDataManager();
  ~CWriteDataManager() override;
  CWriteDataManager(const CWriteDataManager&) = delete;
  CWriteDataManager& operator=(const CWriteDataManager&) = delete;

  BOOL SetState(int value);
  BOOL IsState(int value);
  // Appends an item (the manager owns it from here); false when the lock
  // was not had in time, and then the caller keeps it.
  BOOL PushBack(CWriteDataItem* item);
  // The oldest item, or null when the queue is empty or the lock was not
  // had in time.
  CWriteDataItem* PopFront();
  void ClearQueue();
  // Returns at once unless a writer runs; else asks it to stop and waits
  // for it (each phase gives up after 101 tries with one run-log line).
  void Stop();

  // The pause between two tries of a stop phase (500 ms; tests shorten it).
  void SetStopPause(DWORD ms) { m_stopPause = ms; }

 private:
  CMutex m_stateLock;
  int m_state = 0;
  std::vector<CWriteDataItem*> m_queue;
  DWORD m_stopPause = 500;
};

// The program's one manager.
CWriteDataManager& GetWriteDataManager();

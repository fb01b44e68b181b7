#pragma once
// Log writer with its own thread: callers queue texts, one writer thread
// appends each, stamped with the local time, to the log file.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

class MyThreadInterface {
 public:
  MyThreadInterface() : m_nThreadId(0), m_nSpare(0) {}
  virtual ~MyThreadInterface() {}
  // Starts the thread that runs Run(); returns 1.
  virtual int Start();
  virtual void Stop() {}
  virtual void Run() = 0;

 protected:
  // Waits for the thread to end (never from the thread itself).
  void Join();

  std::thread m_thread;
  unsigned long m_nThreadId;
  unsigned long m_nSpare;
};

class CLogBase : public MyThreadInterface {
 public:
  enum { NAME_LEN = 261 };

  CLogBase();
  ~CLogBase() override;
  CLogBase(const CLogBase&) = delete;
  CLogBase& operator=(const CLogBase&) = delete;

  int Start() override { return MyThreadInterface::Start(); }
  void Run() override;
  // Builds the file name (daily when the name mode is 1), opens the file for
  // appending (made when missing) and starts the writer. An open log is not
  // opened again.
  virtual bool Open();
  virtual bool OnStartHook() { return true; }

  // Queues a copy of the text; only while the log is open.
  void Enqueue(const std::string& text);
  // Writes one stamped line: "%Y-%m-%d %H:%M:%S " + text + "\r\n".
  void WriteLine(const char* bytes, size_t length);

  // false when the text does not fit into the 260 characters of a name.
  bool SetBaseName(const std::string& name);
  void SetNameMode(int mode) { m_nNameMode = mode; }
  void SetStartHookFlag(int flag) { m_nStartHook = flag; }
  bool IsOpen() const;
  std::string FileName() const;
  // Waits until the queue is empty (for an orderly end); false on timeout.
  bool Drain(int timeoutMs);

 private:
  mutable std::mutex m_csLock;
  int m_nNameMode;
  int m_nStartHook;
  char m_szExt[10];
  char m_szBaseName[NAME_LEN];
  char m_szFileName[NAME_LEN];
  bool m_bStop;
  std::condition_variable m_evWake;
  bool m_bWakeSignalled;
  int m_hFile;  // -2 before the first Open, -1 after a failed one
  std::deque<std::string> m_queMsg;
  bool m_bWriting;
  std::condition_variable m_evIdle;
};

#pragma once
// The store link: makes the local store look like the quote communication
// library. Sessions are store objects bound to a window; "send" calls carry
// store commands (save an answer, answer a request), and every call leaves
// a last-error text the way the library does. Session handles are ids of
// the platform's id table. Main thread only.
#include <windows.h>
#include "platform/winuser.h"
#include <stdint.h>

#include <string>
#include <vector>

#include "quotation/datalink/QuotePackets.h"
#include "quotation/datalink/QuoteStore.h"
#include "quotation/datalink/SiteConfig.h"

class CQVDiskCommunication {
 public:
  virtual ~CQVDiskCommunication();
  // Opens a session for the record's window and stores its handle through
  // the record's handle slot; 0 with "内存不足" when it cannot be made.
  virtual int Open(siteconfig::ConnectInfo* record);
  virtual int IsValid(uint32_t session);
  virtual int Close(uint32_t session);
  // Runs a store command; see the commands in the source.
  virtual int Send(uint32_t session, const quotepackets::StoreCommand* command, int size);
  virtual int SendFile(uint32_t session, int value);
  virtual int GetLastError(char* buffer, int size);
  virtual void Release(uint32_t session);

  static constexpr uint16_t StoreNoOperation = 0x0C13;

  // The store object of a session, or null.
  CQVDisk* Find(uint32_t session) const;

 private:
  std::vector<CQVDisk*> sessions_;
  std::string lastError_;
};

// The process-wide link (made on first use) and its teardown at exit.
CQVDiskCommunication* GetDiskCommunication();
void DeleteDiskCommunication();

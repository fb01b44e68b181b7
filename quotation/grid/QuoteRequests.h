#pragma once
// What the quote tables need of the chart framework's request services: the
// request serial, the posting of request packets (through the active child
// frame) and the test of an answer's serial. The program installs its
// implementation with InstallQuoteRequests; until then the stand-in below
// counts serials, posts nothing (as without an active child frame), asks
// for no standing pushes and takes pushes (0x0Axx) and answers of the
// current serial.
#include <afxwin.h>

#include <vector>

#include "quotation/foundation/stocks/CodeKey.h"

using RequestPacket = std::vector<BYTE>;

class QuoteRequests {
 public:
  virtual ~QuoteRequests();
  // The serial after moving it by `step` (0: the current one).
  virtual BYTE AdvanceRequestSerial(int step);
  // Posts the packets grouped by market with the option (1, 2 or 0x402);
  // false when there is no active child frame to post through.
  virtual bool PostRequestPackets(BYTE serial, const std::vector<RequestPacket>& packets, int option);
  // Posts a batch without requests that subscribes the pushes (0x0A01) of
  // the instruments alone, as after a sorted page; false when it cannot
  // leave (here: never).
  virtual bool PostPushStocks(BYTE serial, const std::vector<CodeInfo>& stocks, int option);
  virtual bool IsCurrentAnswer(const BYTE* answer, size_t length);
  // The program-wide switch of standing push requests (off here).
  virtual bool StandingPushRequests() { return false; }
  // Appends the push request (0x0A02) of the program's standing code list
  // to the packets; the number appended (none here).
  virtual int AppendPushRequests(std::vector<RequestPacket>&) { return 0; }

 private:
  BYTE m_serial = 0;
};

QuoteRequests& GetQuoteRequests();
void InstallQuoteRequests(QuoteRequests* requests);

#pragma once
// What the report windows install for the quote tables when the program
// starts: the request services (the program's request serial, the packets
// sent on the quote session a report page names) and the grid look (the
// contract names of the shared settings in the 代码 column). Main thread only.
#include <functional>

#include "quotation/grid/GridLook.h"
#include "quotation/grid/QuoteRequests.h"

// The quote tables' requests through the program's request serial; a
// packet goes out through the sender, false without one.
class ProgramQuoteRequests : public QuoteRequests {
 public:
  using Sender = std::function<bool(const RequestPacket& packet)>;
  BYTE AdvanceRequestSerial(int step) override;
  bool PostRequestPackets(BYTE serial, const std::vector<RequestPacket>& packets, int option) override;
  void SetSender(Sender sender) { m_sender = std::move(sender); }
  bool HasSender() const { return static_cast<bool>(m_sender); }

 private:
  Sender m_sender;
};

class ProgramGridLook : public GridLook {
 public:
  // The shared settings' contract name of the code (its mapped name).
  CString GetContractName(const char* code) override;
};

ProgramQuoteRequests& GetProgramQuoteRequests();
ProgramGridLook& GetProgramGridLook();
// Installs both in the grid.
void InstallReportServices();

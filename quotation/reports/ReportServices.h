#pragma once
// What the report windows install for the quote tables when the program
// starts: the request services (the program's request serial, the packets
// sent on the quote session a report page names) and the grid look (the
// contract names of the shared settings in the 代码 column). Main thread only.
#include <stdint.h>

#include <functional>
#include <map>
#include <vector>

#include "quotation/grid/GridLook.h"
#include "quotation/grid/QuoteRequests.h"

// The quote tables' requests through the program's request serial; a
// packet goes out through the sender, false without one. A batch of
// packets leaves once the messages waiting before it are handled (option
// 0x1000: at once), so that a newer batch of the same requester (the key
// of its first packet), such as the second and third request of a report
// that opens, replaces it: the requester's last batch alone goes out.
// Batches still waiting when the program ends are not sent.
class ProgramQuoteRequests : public QuoteRequests {
 public:
  ProgramQuoteRequests();
  ~ProgramQuoteRequests() override;
  ProgramQuoteRequests(const ProgramQuoteRequests&) = delete;
  ProgramQuoteRequests& operator=(const ProgramQuoteRequests&) = delete;
  using Sender = std::function<bool(const RequestPacket& packet)>;
  // Subscribes the pushes of the instruments on the session; false when
  // nothing left.
  using PushSubscriber = std::function<bool(const std::vector<CodeInfo>& stocks)>;
  BYTE AdvanceRequestSerial(int step) override;
  bool PostRequestPackets(BYTE serial, const std::vector<RequestPacket>& packets, int option) override;
  // The pushes go through the subscriber; false without one.
  bool PostPushStocks(BYTE serial, const std::vector<CodeInfo>& stocks, int option) override;
  void SetSender(Sender sender) { m_sender = std::move(sender); }
  bool HasSender() const { return static_cast<bool>(m_sender); }
  void SetPushSubscriber(PushSubscriber subscriber) { m_subscriber = std::move(subscriber); }
  // The batches waiting for their time.
  int PendingBatches() const { return static_cast<int>(m_pending.size()); }
  // Sends the waiting batch `id` (its turn came; a replaced one is gone).
  void SendPending(uintptr_t id);

 private:
  struct Batch {
    uint32_t requester = 0;
    std::vector<RequestPacket> packets;
  };
  bool Send(const std::vector<RequestPacket>& packets);
  Sender m_sender;
  PushSubscriber m_subscriber;
  std::map<uintptr_t, Batch> m_pending;
  uintptr_t m_last = 0;  // the batch scheduled last
  uintptr_t m_nextId = 0;
};

class ProgramGridLook : public GridLook {
 public:
  // The shared settings' contract name of the code (its mapped name).
  CString GetContractName(const char* code) override;
  // The shared settings' display setting of the number (a table's
  // grid-line choice of the system settings, 26188 or 26189).
  bool GetSettingProperty(int id, GridSettingProperty* out) override;
};

ProgramQuoteRequests& GetProgramQuoteRequests();
ProgramGridLook& GetProgramGridLook();
// Installs both in the grid.
void InstallReportServices();

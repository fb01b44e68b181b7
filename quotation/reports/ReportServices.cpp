#include "quotation/reports/ReportServices.h"

#include <string.h>

#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/RequestBatch.h"

BYTE ProgramQuoteRequests::AdvanceRequestSerial(int step) { return static_cast<BYTE>(::AdvanceRequestSerial(step)); }

bool ProgramQuoteRequests::PostRequestPackets(BYTE, const std::vector<RequestPacket>& packets, int) {
  if (!m_sender) return false;
  bool sent = true;
  for (const RequestPacket& packet : packets)
    if (!packet.empty()) sent = m_sender(packet) && sent;
  return sent;
}

CString ProgramGridLook::GetContractName(const char* code) {
  if (!code || !*code) return CString();
  CodeInfo key{};
  strncpy(key.code, code, sizeof key.code);
  return GetPublicData()->GetContractName(&key);
}

ProgramQuoteRequests& GetProgramQuoteRequests() {
  static ProgramQuoteRequests requests;
  return requests;
}

ProgramGridLook& GetProgramGridLook() {
  static ProgramGridLook look;
  return look;
}

void InstallReportServices() {
  InstallQuoteRequests(&GetProgramQuoteRequests());
  InstallGridLook(&GetProgramGridLook());
}

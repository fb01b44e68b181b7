#pragma once
// Market classes of the quote link: the small numbers 1 to 8 that name a
// data server kind (not the code-type market class of CodeInfo). The class
// travels in bits 2 to 7 of byte 3 of a quote request head; two tables of
// nine entries keep a capability mask and a connection state per class;
// and a class's connection can be pointed at another server and
// reconnected. The connection types belong to the quote link; the switching
// routines take them as template parameters with the operations they name.
#include <stdint.h>
#include <string.h>

#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/foundation/stocks/RequestMarketClass.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

constexpr int MarketClassCount = 9;
constexpr uint16_t ContainerRequestType = answertype::Container;

int HasMarketCapability(int marketClass, uint32_t mask);
int IsMarketClassServed(int marketClass);
int SetMarketClassMask(int marketClass, uint32_t mask);
int SetMarketClassState(int marketClass, int value);
int GetMarketClassState(int marketClass);

#pragma pack(push, 1)
// A server as the settings dialogs and the main frame pass it.
struct ServerRecord {
  unsigned char unused[6];
  char firstText[64];
  char secondText[64];
  uint16_t port;
  char address[128];
};
#pragma pack(pop)
static_assert(sizeof(ServerRecord) == 264, "server record is 264 bytes");

// Offsets of the connect record's fields that a server record fills.
namespace ConnectRecordField {
constexpr int FirstText = 193;
constexpr int SecondText = 257;
constexpr int Port = 338;
constexpr int Flags = 340;
constexpr int Retry = 352;
constexpr int Address = 358;
constexpr int Size = 486;
}  // namespace ConnectRecordField
constexpr uint16_t AppliedServerRetry = 100;
constexpr uint8_t SwitchCountdown = 3;

// Copies the record's texts and port into a connect record; with
// `onlyGiven`, empty texts and a zero port leave the fields as they were.
void CopyServerRecord(unsigned char* connectRecord, const ServerRecord& server, bool onlyGiven);

// Disconnects the connection when it has a session, applies the server
// record (when given) and connects again. Connection: HasSession(),
// Disconnect(), Connect(), ConnectRecord() giving the record's bytes.
template <class Connection>
void ApplyServerRecord(Connection* connection, const ServerRecord* server) {
  if (!connection) return;
  if (connection->HasSession()) connection->Disconnect();
  if (server) {
    unsigned char* record = connection->ConnectRecord();
    CopyServerRecord(record, *server, true);
    memcpy(record + ConnectRecordField::Retry, &AppliedServerRetry, 2);
  }
  connection->Connect();
}

// Points a class's connection at `server` (or at the class's server of the
// site configuration) and reconnects it. Manager: FindConnection(class,
// &holder); holder: IsUsable(-1), SetCountdown(n), LoadSiteServer(record,
// class) returning non-zero on success.
template <class Manager>
void SwitchMarketServer(Manager& manager, int marketClass, bool force, const ServerRecord* server,
                        uint16_t extraFlags) {
  typename Manager::Holder* holder = nullptr;
  auto* connection = manager.FindConnection(marketClass, &holder);
  if (!connection || !holder) return;
  if (!force && !holder->IsUsable(-1)) return;
  if (connection->HasSession()) connection->Disconnect();
  unsigned char* record = connection->ConnectRecord();
  if (server) {
    CopyServerRecord(record, *server, false);
  } else if (!holder->LoadSiteServer(record, marketClass)) {
    return;
  }
  if (extraFlags) {
    uint16_t flags = 0;
    memcpy(&flags, record + ConnectRecordField::Flags, 2);
    flags |= extraFlags;
    memcpy(record + ConnectRecordField::Flags, &flags, 2);
  }
  holder->SetCountdown(SwitchCountdown);
  connection->Connect();
}

#pragma once
// Request batching to the frame. Chart objects hand their quote requests
// to PostRequestPackets, which copies them into a batch, adds push
// subscriptions for the stocks of the frame's views, packs everything into
// one container (type 0x8FFE) and gives it to the current frame's send
// routine, at once or after 150 ms, so that a newer batch of the same
// requester can replace it first. Also the library's request serial and the
// push-subscription builders. Main thread only; timers run from its loop.
#include <stdint.h>

#include <vector>

#include "quotation/chart/BaseMainFrame.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

// Caller flags of PostRequestPackets (all are handed to the send routine).
namespace BatchFlag {
constexpr uint32_t NoPush = 0x100;
constexpr uint32_t RouteOne = 0x200;
constexpr uint32_t NoPushNoReset = 0x800;
constexpr uint32_t SendNow = 0x1000;
constexpr uint32_t DropSameSerial = 0x2000;
}  // namespace BatchFlag

constexpr uint16_t ContainerType = answertype::Container;
constexpr uint16_t PushRequestType = answertype::Push;
constexpr uint16_t PushRequestType2 = answertype::PushLean;
constexpr uint16_t DeferredPushType = answertype::PushDeferred;
constexpr uint16_t TimeStampType = answertype::TimeStamp;
constexpr unsigned BatchDelay = 150;  // milliseconds

// What holds a batch back for its delay: window timers of a hidden window,
// or a clock of the caller's (tests). Start answers false when no timer
// can run; the timer ends by calling SendBatchOnTimer with the id.
class BatchTimer {
 public:
  virtual ~BatchTimer() = default;
  virtual bool Start(uintptr_t id, unsigned milliseconds) = 0;
  virtual void Stop(uintptr_t id) = 0;
};
// Null: the hidden timer window, made on first use.
void SetBatchTimer(BatchTimer* timer);

// The time-stamp option of the data link: containers then carry a 16-byte
// stamp before each request. Off at start.
void SetTimeStampOption(bool on);
bool GetTimeStampOption();

// Takes the records with a positive length (deleting the caller's record
// and clearing its entries); answers 1.
int PostRequestPackets(int serial, RequestList& requests, LengthList& lengths, const StockList& pushStocks,
                       uint32_t flags);
// Copies of the packets, made with new[], and their lengths as
// PostRequestPackets takes them.
void CopyRequestPackets(const std::vector<std::vector<uint8_t>>& packets, RequestList& requests, LengthList& lengths);
// Packs and sends one container; 0 when there is nothing to pack.
int PackRequests(int serial, std::vector<std::vector<uint8_t>>& requests, const StockList& pushStocks, bool push,
                 uint32_t flags, int market, uint8_t routeByte);
// Sends (and forgets) the batch of a finished timer.
void SendBatchOnTimer(uintptr_t id);
// Batches whose timer runs.
int GetPendingBatchCount();
// Whether the batch that waits out its delay last, the one a newer batch
// of the same requester replaces, is the batch of `key` (its first
// request's key).
bool IsBatchWaitingFor(uint32_t key);

int AdvanceRequestSerial(int step);

std::vector<uint8_t> MakePushRequest(const StockList& stocks, int serial, int market);
// The same over instrument codes (each once, in their order).
std::vector<uint8_t> MakePushRequestOfCodes(const std::vector<CodeInfo>& codes, int serial, int market);
std::vector<uint8_t> MakePushRequest2(const StockList& stocks, int serial, int market);
std::vector<uint8_t> MakeDeferredPushRequest(const StockList& stocks, int serial, int market);
int CollectPushStocks(const StockList& stocks, StockList& out);
int CollectDeferredPushStocks(const StockList& stocks, StockList& out);
bool IsStockInList(const StockUserInfo* stock, const StockList& list);
bool IsDeferredContract(short type, const char* code);
bool IsKind4501(short type);
int32_t GetChartMarketClass(short type);
bool IsSameMarketClass(short first, short second);

/*
 * Bundles chart data requests and the subscriptions for pushed stocks into one container packet
 * and hands it to the main frame. PostRequestPackets turns raw records into a Batch, which
 * SendGroups sends at once or which waits in Pending() until its timer calls SendBatchOnTimer;
 * both ways end in PackKeys, which lays out the bytes. A waiting batch can be replaced by a newer
 * one that starts with the same key. The pending map, the last scheduled batch, the time-stamp
 * switch and the installed timer are shared by all calls.
 */
#include "quotation/chart/RequestBatch.h"

#include <string.h>

#include <map>
#include <memory>
#include <set>

#include "quotation/chart/ChartBase.h"

namespace {
constexpr int HeadSize = 20;
constexpr int BatchHeadKey = 4;
constexpr int HeadRoute = 3;
// The container's count sits at byte 16, and its table of 16-bit lengths starts right after it at
// byte 18.
constexpr int ContainerCountOffset = 16;
constexpr int ContainerHeadSize = 18;
constexpr int StampSize = 16;
constexpr int PushTrailer = 8;
constexpr int BatchMarket = 1;
constexpr uint16_t GroupKey = 1;
constexpr DWORD TimerWindowExStyle = 0x40000;

// One byte wide, so it wraps: advancing 255 by 1 gives 0.
uint8_t requestSerial = 0;
bool timeStamps = false;

// The keys of push stocks. A batch keeps these rather than the stocks: the
// records belong to their market's list, which a start-up answer, a block
// or name table built again or the shared tables' release may delete while
// the batch waits for its timer.
typedef std::vector<CodeInfo> CodeList;

// Null stocks are dropped here, so a key list has no gaps and may be shorter than the stock list.
CodeList KeysOf(const StockList& stocks) {
  CodeList keys;
  for (const StockUserInfo* stock : stocks)
    if (stock) keys.push_back(stock->codeInfo);
  return keys;
}

bool IsDeferredKey(const CodeInfo& key) { return IsKind4501(key.type) || IsDeferredContract(key.type, key.code); }

// The requests that leave together in one container, with the values PackKeys needs to send them.
struct OnlyPackageData {
  int serial = 0;
  std::vector<std::vector<uint8_t>> requests;
  bool push = false;
  uint32_t flags = 0;
  int market = BatchMarket;
};

struct Batch {
  std::map<uint16_t, OnlyPackageData> groups;
  uint32_t flags = 0;
  // The OR of the sign-extended route values of the records: 1 and -2 combine to -1, which
  // RouteByte turns into 0xFF.
  int32_t routeBits = 0;
  CodeList pushKeys;  // the frame's push stocks at post time

  uint8_t RouteByte() const { return (flags & BatchFlag::RouteOne) ? 1 : static_cast<uint8_t>(routeBits); }
  bool HasSerial(int serial) const {
    for (auto& group : groups)
      if (group.second.serial == serial) return true;
    return false;
  }
};

// Reads the four bytes at offset 4 of a group's first request as the batch's identity. A group
// whose first request is shorter than 8 bytes is passed over; 0 means no key was found.
uint32_t FirstKey(const Batch& batch) {
  for (auto& group : batch.groups)
    if (!group.second.requests.empty() && group.second.requests.front().size() >= BatchHeadKey + 4) {
      uint32_t key;
      memcpy(&key, group.second.requests.front().data() + BatchHeadKey, sizeof key);
      return key;
    }
  return 0;
}

bool HasRequests(const Batch& batch) {
  for (auto& group : batch.groups)
    if (!group.second.requests.empty()) return true;
  return false;
}

// The hidden popup that owns the window timers.
class CWnd_Timer : public CWnd {};

// The window is created on the first Start and kept for later timers. Each batch uses its own
// timer id on that one window, so several can run side by side.
class WindowBatchTimer : public BatchTimer {
 public:
  bool Start(uintptr_t id, unsigned milliseconds) override {
    if (!window_.GetSafeHwnd()) {
      CString windowClass = AfxRegisterWndClass(0);
      if (!window_.CreateEx(TimerWindowExStyle, windowClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, 0)) return false;
    }
    return ::SetTimer(window_.GetSafeHwnd(), id, milliseconds, &OnTimer) != 0;
  }
  void Stop(uintptr_t id) override {
    if (window_.GetSafeHwnd()) ::KillTimer(window_.GetSafeHwnd(), id);
  }

 private:
  // Windows passes back the id given to SetTimer, which is the batch's address.
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD) { SendBatchOnTimer(id); }
  CWnd_Timer window_;
};

BatchTimer* installedTimer = nullptr;
BatchTimer& Timer() {
  static WindowBatchTimer windowTimer;
  return installedTimer ? *installedTimer : windowTimer;
}

std::map<uintptr_t, std::unique_ptr<Batch>>& Pending() {
  static std::map<uintptr_t, std::unique_ptr<Batch>> pending;
  return pending;
}
// Points into Pending() without owning the batch, so it must be cleared or replaced whenever that
// batch is erased.
Batch* lastScheduled = nullptr;

int PackKeys(int serial, std::vector<std::vector<uint8_t>>& requests, const CodeList& pushKeys, bool push,
             uint32_t flags, int market, uint8_t routeByte);

// NoPushNoReset overrides the group's own push setting. The push keys are those taken at post
// time, not the ones current when the timer fires.
void SendGroups(Batch& batch) {
  for (auto& entry : batch.groups) {
    OnlyPackageData& group = entry.second;
    bool push = (batch.flags & BatchFlag::NoPushNoReset) ? false : group.push;
    PackKeys(group.serial, group.requests, batch.pushKeys, push, group.flags, group.market, batch.RouteByte());
  }
  batch.groups.clear();
}

// Erasing the entry destroys the batch, so the pointer is dead on return and the caller has to
// reset lastScheduled.
void CancelBatch(Batch* batch) {
  uintptr_t id = reinterpret_cast<uintptr_t>(batch);
  Timer().Stop(id);
  Pending().erase(id);
}

// The key of a push entry: a key itself, or a stock's (none for a null stock).
const CodeInfo* KeyOf(const CodeInfo& key) { return &key; }
const CodeInfo* KeyOf(const StockUserInfo* stock) { return stock ? &stock->codeInfo : nullptr; }

// The choice of push entries, on keys and on stocks alike: appends to
// `chosen` each entry of `entries` whose key is in neither yet, in order;
// `deferredOnly` keeps the deferred contracts alone. Entries without a key
// are passed over.
template <typename Entry>
void ChoosePushEntries(const std::vector<Entry>& entries, bool deferredOnly, std::vector<Entry>& chosen) {
  for (const Entry& entry : entries) {
    const CodeInfo* key = KeyOf(entry);
    if (!key) continue;
    bool listed = false;
    // The search covers what `chosen` held before the call too, so entries from an earlier call
    // are not repeated.
    for (const Entry& taken : chosen) {
      const CodeInfo* takenKey = KeyOf(taken);
      if (takenKey && IsSameCode(takenKey, key)) {
        listed = true;
        break;
      }
    }
    if (!listed && (!deferredOnly || IsDeferredKey(*key))) chosen.push_back(entry);
  }
}

// Layout: type at byte 0, serial at 2, market at 3, count at 16, keys from 20, then 8 zero bytes.
// With no keys it is still a valid 28-byte request with a count of 0, never an empty vector.
std::vector<uint8_t> BuildPushRequest(uint16_t type, const CodeList& keys, bool deferredOnly, int serial, int market) {
  CodeList chosen;
  ChoosePushEntries(keys, deferredOnly, chosen);
  std::vector<uint8_t> request(HeadSize + chosen.size() * sizeof(CodeInfo) + PushTrailer, 0);
  memcpy(request.data(), &type, sizeof type);
  request[2] = static_cast<uint8_t>(serial);
  // The market goes above the two low bits, which hold the route in this byte: market 1 is written
  // as 4.
  request[HeadRoute] = static_cast<uint8_t>(market * 4);
  int16_t count = static_cast<int16_t>(chosen.size());
  memcpy(request.data() + 16, &count, sizeof count);
  for (size_t i = 0; i < chosen.size(); ++i)
    memcpy(request.data() + HeadSize + i * sizeof(CodeInfo), &chosen[i], sizeof(CodeInfo));
  return request;
}
}  // namespace

// The timer is not owned and must outlive its use; null returns to the window timer. Switch only
// while no batch is pending, because Stop goes to whichever timer is installed at that moment.
void SetBatchTimer(BatchTimer* timer) { installedTimer = timer; }
void SetTimeStampOption(bool on) { timeStamps = on; }
bool GetTimeStampOption() { return timeStamps; }
int GetPendingBatchCount() { return static_cast<int>(Pending().size()); }

int AdvanceRequestSerial(int step) {
  requestSerial = static_cast<uint8_t>(requestSerial + step);
  return requestSerial;
}

// The copies are made with new[] and belong to the lists until PostRequestPackets takes them.
// Lengths are kept in 16 signed bits, so a packet may have at most 32767 bytes.
void CopyRequestPackets(const std::vector<std::vector<uint8_t>>& packets, RequestList& requests, LengthList& lengths) {
  for (const auto& packet : packets) {
    auto* copy = new uint8_t[packet.size()];
    memcpy(copy, packet.data(), packet.size());
    requests.push_back(copy);
    lengths.push_back(static_cast<int16_t>(packet.size()));
  }
}

// Records that are taken are freed with delete[] and their slots set to null and 0, so they must
// come from new[]. Skipped ones, null or shorter than 4 bytes, stay with the caller. The result is
// 1 on every path and does not tell whether anything was sent.
int PostRequestPackets(int serial, RequestList& requests, LengthList& lengths, const StockList& pushStocks,
                       uint32_t flags) {
  std::unique_ptr<Batch> batch(new Batch);
  batch->flags = flags;
  for (size_t i = 0; i < requests.size() && i < lengths.size(); ++i) {
    int16_t length = lengths[i];
    if (length <= 0 || length < HeadRoute + 1 || !requests[i]) continue;
    uint8_t* record = requests[i];
    // Keeps the two low bits and extends their sign: 1 stays 1, 2 becomes -2 (0xFE) and 3 becomes
    // -1 (0xFF). The extended byte is also written back into the record.
    int8_t route = static_cast<int8_t>(record[HeadRoute] & 3);
    if (route & 2) route = static_cast<int8_t>(route | ~3);
    record[HeadRoute] = static_cast<uint8_t>(route);
    batch->routeBits |= static_cast<int32_t>(route);
    OnlyPackageData& group = batch->groups[GroupKey];
    group.requests.emplace_back(record, record + length);
    group.push = !(flags & BatchFlag::NoPush);
    group.flags = flags;
    group.market = BatchMarket;
    group.serial = serial;
    delete[] record;
    requests[i] = nullptr;
    lengths[i] = 0;
  }
  std::vector<std::vector<uint8_t>> none;
  // `pushStocks` counts only here, when no record was taken; otherwise the push keys come from the
  // main frame.
  if (!HasRequests(*batch) && !pushStocks.empty()) {
    PackRequests(serial, none, pushStocks, true, flags, BatchMarket, batch->RouteByte());
    return 1;
  }
  // Sends both push requests with serial 0 and a count of 0 straight away, ahead of a batch that
  // may still wait for its timer.
  if (!(flags & BatchFlag::NoPushNoReset)) PackRequests(0, none, StockList(), true, 0, BatchMarket, 0);
  if (CQVBaseMainFrame* frame = GetBaseMainFrame(nullptr)) {
    StockList collected;
    frame->GetPushStocks(&collected, serial, nullptr, nullptr);
    batch->pushKeys = KeysOf(collected);
  }
  // Leaves a batch that is already waiting untouched; it still goes out on its own timer.
  if (flags & BatchFlag::SendNow) {
    SendGroups(*batch);
    return 1;
  }
  if (lastScheduled) {
    // The new batch is discarded and the waiting one with this serial goes out instead. The
    // caller's records are already freed by now.
    if ((flags & BatchFlag::DropSameSerial) && lastScheduled->HasSerial(serial)) return 1;
    // Same first key means the same request asked again: the waiting batch is cancelled, so only
    // the newer one is sent. Two batches without a key also match, as 0 equals 0.
    if (HasRequests(*batch) && FirstKey(*lastScheduled) == FirstKey(*batch)) {
      CancelBatch(lastScheduled);
      lastScheduled = nullptr;
    }
  }
  // The heap address serves as the timer id. It stays valid when the unique_ptr moves into the
  // map, since only the pointer moves.
  uintptr_t id = reinterpret_cast<uintptr_t>(batch.get());
  if (!Timer().Start(id, BatchDelay)) return 1;  // no timer: neither sent nor kept
  lastScheduled = batch.get();
  Pending()[id] = std::move(batch);
  return 1;
}

// Looks at the most recently scheduled batch alone, and a key of 0 never matches.
bool IsBatchWaitingFor(uint32_t key) { return key && lastScheduled && FirstKey(*lastScheduled) == key; }

void SendBatchOnTimer(uintptr_t id) {
  // A window timer repeats until it is killed, so it is stopped first, even for an id that turns
  // out not to be pending.
  Timer().Stop(id);
  if (!id) return;
  auto found = Pending().find(id);
  // Reached for example when a timer message was already queued as its batch was cancelled;
  // KillTimer does not remove such messages.
  if (found == Pending().end()) return;  // an id of no pending batch
  // Taken out of the map before sending, so that a post made during the send would not find this
  // batch as a waiting one.
  std::unique_ptr<Batch> batch = std::move(found->second);
  Pending().erase(found);
  lastScheduled = nullptr;
  SendGroups(*batch);
}

namespace {
// Writes the head, the length table and then the bodies. Requests of 28 and 48 bytes without
// stamps give 98 bytes: lengths at 18 and 20, bodies at 22 and 50. `requests` is emptied once
// packed, even without a main frame to send through; 0 is returned only when there was nothing to
// pack.
int PackKeys(int serial, std::vector<std::vector<uint8_t>>& requests, const CodeList& pushKeys, bool push,
             uint32_t flags, int market, uint8_t routeByte) {
  if (push) {
    // A deferred contract goes into both push requests: of three keys with one deferred, the first
    // counts 3 and the second 1.
    std::vector<uint8_t> pushRequest = BuildPushRequest(PushRequestType, pushKeys, false, serial, market);
    if (!pushRequest.empty()) requests.push_back(std::move(pushRequest));
    std::vector<uint8_t> deferred = BuildPushRequest(DeferredPushType, pushKeys, true, serial, market);
    if (!deferred.empty()) requests.push_back(std::move(deferred));
  }
  int count = static_cast<int>(requests.size());
  if (count <= 0) return 0;
  size_t size = ContainerHeadSize + 2 * static_cast<size_t>(count);
  for (auto& request : requests) size += request.size() + (timeStamps ? StampSize : 0);
  std::vector<uint8_t> container(size, 0);
  uint16_t type = ContainerType;
  memcpy(container.data(), &type, sizeof type);
  container[HeadRoute] = timeStamps ? 0 : routeByte;
  int16_t count16 = static_cast<int16_t>(count);
  memcpy(container.data() + ContainerCountOffset, &count16, sizeof count16);
  size_t at = ContainerHeadSize + 2 * static_cast<size_t>(count);
  for (int i = 0; i < count; ++i) {
    const std::vector<uint8_t>& request = requests[i];
    // The length in the table includes the 16-byte stamp, while the stamp itself carries the bare
    // request length at its byte 4.
    uint16_t length = static_cast<uint16_t>(request.size() + (timeStamps && !request.empty() ? StampSize : 0));
    memcpy(container.data() + ContainerHeadSize + 2 * i, &length, sizeof length);
    if (request.empty()) continue;
    if (timeStamps) {
      uint16_t stampType = TimeStampType;
      uint32_t requestLength = static_cast<uint32_t>(request.size());
      uint32_t tick = GetTickCount();
      memcpy(container.data() + at, &stampType, sizeof stampType);
      memcpy(container.data() + at + 4, &requestLength, sizeof requestLength);
      memcpy(container.data() + at + 8, &tick, sizeof tick);
      at += StampSize;
    }
    memcpy(container.data() + at, request.data(), request.size());
    at += request.size();
  }
  requests.clear();
  if (CQVBaseMainFrame* frame = GetBaseMainFrame(nullptr))
    frame->SendRequestPacket(container.data(), static_cast<int>(container.size()), static_cast<int>(flags), market);
  return 1;
}
}  // namespace

int PackRequests(int serial, std::vector<std::vector<uint8_t>>& requests, const StockList& pushStocks, bool push,
                 uint32_t flags, int market, uint8_t routeByte) {
  return PackKeys(serial, requests, KeysOf(pushStocks), push, flags, market, routeByte);
}

bool IsStockInList(const StockUserInfo* stock, const StockList& list) {
  if (!stock) return false;
  for (const StockUserInfo* entry : list)
    if (entry && IsSameCode(&entry->codeInfo, &stock->codeInfo)) return true;
  return false;
}

// Appends to `out` and answers its whole size, including entries it held before the call.
int CollectPushStocks(const StockList& stocks, StockList& out) {
  ChoosePushEntries(stocks, false, out);
  return static_cast<int>(out.size());
}

int CollectDeferredPushStocks(const StockList& stocks, StockList& out) {
  ChoosePushEntries(stocks, true, out);
  return static_cast<int>(out.size());
}

std::vector<uint8_t> MakePushRequest(const StockList& stocks, int serial, int market) {
  return BuildPushRequest(PushRequestType, KeysOf(stocks), false, serial, market);
}

std::vector<uint8_t> MakePushRequestOfCodes(const std::vector<CodeInfo>& codes, int serial, int market) {
  return BuildPushRequest(PushRequestType, codes, false, serial, market);
}

std::vector<uint8_t> MakePushRequest2(const StockList& stocks, int serial, int market) {
  return BuildPushRequest(PushRequestType2, KeysOf(stocks), false, serial, market);
}

std::vector<uint8_t> MakeDeferredPushRequest(const StockList& stocks, int serial, int market) {
  return BuildPushRequest(DeferredPushType, KeysOf(stocks), true, serial, market);
}

// High byte 0x62 qualifies with any code, even null; 0x61 needs one of two exact codes.
bool IsDeferredContract(short type, const char* code) {
  uint16_t bourse = static_cast<uint16_t>(type) & 0xFF00;
  if (bourse == 0x6200) return true;
  if (bourse != 0x6100 || !code) return false;
  // Five bytes: the code must end after its fourth character.
  char text[6] = {};
  // Copies six bytes whatever the code's length, so `code` must have that many readable.
  memcpy(text, code, sizeof text);
  return memcmp(text, "AGTD", 5) == 0 || memcmp(text, "AUTD", 5) == 0;
}

// Tests the high byte and the lowest four bits only: 0x4501 and 0x4511 qualify, 0x4502 does not.
bool IsKind4501(short type) {
  uint16_t bourse = static_cast<uint16_t>(type) & 0xFF00;
  if (bourse != 0x4500) return false;
  return (static_cast<uint16_t>(type) & 0xF) == 1;
}

// Clears the low 12 bits, so 0x6105 and 0x6200 both give 0x6000 and share a class. A negative type
// keeps its sign: 0x8123 gives 0xFFFF8000.
int32_t GetChartMarketClass(short type) { return static_cast<int32_t>(type) & static_cast<int32_t>(0xFFFFF000); }
bool IsSameMarketClass(short first, short second) { return GetChartMarketClass(first) == GetChartMarketClass(second); }

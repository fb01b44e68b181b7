/*
 * Supplies the program's request sender and grid look as two shared objects. A request batch is
 * normally held in m_pending under an id, and a message with that id is posted to a hidden window;
 * when it is handled, SendPending sends the batch through m_sender. The delay lets a requester
 * that asks twice in a row replace its first batch. All of it relies on the thread that runs the
 * message loop.
 */
#include "quotation/reports/ReportServices.h"

#include <string.h>

#include <set>

#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/RequestBatch.h"

// The :: picks the global function; without it the method would call itself. The cast keeps the
// low byte, so 256 becomes 0.
BYTE ProgramQuoteRequests::AdvanceRequestSerial(int step) { return static_cast<BYTE>(::AdvanceRequestSerial(step)); }

namespace {
constexpr int kSendNow = 0x1000;
constexpr UINT kSendBatchMessage = WM_APP + 0x1F0;
constexpr DWORD kWindowExStyle = 0x40000;

// A posted message carries a bare pointer and can outlast its object, so the pointer is looked up
// here before use.
std::set<ProgramQuoteRequests*>& LiveRequests() {
  static std::set<ProgramQuoteRequests*> live;
  return live;
}

// The hidden popup whose posted messages send the batches once the
// messages waiting before them are handled.
class CBatchWnd : public CWnd {
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != kSendBatchMessage) return CWnd::WindowProc(message, wParam, lParam);
    // the batch of a requests object that still lives
    auto* owner = reinterpret_cast<ProgramQuoteRequests*>(lParam);
    if (LiveRequests().count(owner)) owner->SendPending(static_cast<uintptr_t>(wParam));
    return 0;
  }
};

HWND BatchWindow() {
  static CBatchWnd window;
  // The window is made on first use and again if its handle is gone; null means creation failed.
  if (!window.GetSafeHwnd()) {
    const CString windowClass = AfxRegisterWndClass(0);
    window.CreateEx(kWindowExStyle, windowClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, 0);
  }
  return window.GetSafeHwnd();
}

// The key is bytes 4 to 7 of the packet; packets under 8 bytes share key 0.
uint32_t RequesterOf(const RequestPacket& packet) {
  uint32_t key = 0;
  if (packet.size() >= 8) memcpy(&key, packet.data() + 4, sizeof key);
  return key;
}
}  // namespace

// Touching the set here also completes its construction first, so at exit it outlives a static
// requests object whose destructor still erases from it.
ProgramQuoteRequests::ProgramQuoteRequests() { LiveRequests().insert(this); }

ProgramQuoteRequests::~ProgramQuoteRequests() { LiveRequests().erase(this); }

bool ProgramQuoteRequests::Send(const std::vector<RequestPacket>& packets) {
  if (!m_sender) return false;
  bool sent = true;
  // The sender is called before sent is tested, so one failure does not stop the remaining
  // packets.
  for (const RequestPacket& packet : packets)
    if (!packet.empty()) sent = m_sender(packet) && sent;
  return sent;
}

bool ProgramQuoteRequests::PostRequestPackets(BYTE, const std::vector<RequestPacket>& packets, int option) {
  if (!m_sender) return false;
  Batch batch;
  for (const RequestPacket& packet : packets)
    if (!packet.empty()) batch.packets.push_back(packet);
  if (batch.packets.empty()) return true;
  if (option & kSendNow) return Send(batch.packets);
  batch.requester = RequesterOf(batch.packets.front());
  HWND window = BatchWindow();
  if (!window) return Send(batch.packets);  // nothing can hold it back
  // the requester asks again before its last batch left: the new one stands
  const auto last = m_pending.find(m_last);
  // Only the newest batch can be replaced: requests from A, B, A all go out. The dropped batch's
  // message still arrives and finds nothing.
  if (last != m_pending.end() && last->second.requester == batch.requester) m_pending.erase(last);
  const uintptr_t id = ++m_nextId;
  if (!::PostMessage(window, kSendBatchMessage, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(this)))
    return Send(batch.packets);
  // Stored only after the post, because the fallback still needs the packets. The message waits
  // for the loop, so the batch is in place by then.
  m_pending[id] = std::move(batch);
  m_last = id;
  return true;
}

void ProgramQuoteRequests::SendPending(uintptr_t id) {
  const auto found = m_pending.find(id);
  if (found == m_pending.end()) return;
  const Batch batch = std::move(found->second);
  // Removed before sending, so a sender that posts new requests meets a consistent map.
  m_pending.erase(found);
  if (m_last == id) m_last = 0;
  Send(batch.packets);
}

bool ProgramQuoteRequests::PostPushStocks(BYTE, const std::vector<CodeInfo>& stocks, int) {
  return m_subscriber && !stocks.empty() && m_subscriber(stocks);
}

CString ProgramGridLook::GetContractName(const char* code) {
  if (!code || !*code) return CString();
  CodeInfo key{};
  strncpy(key.code, code, sizeof key.code);
  return GetPublicData()->GetContractName(&key);
}

bool ProgramGridLook::GetSettingProperty(int id, GridSettingProperty* out) {
  const QelSettingProperty* property =
      id > 0 ? GetPublicData()->GetSettingProperty(static_cast<uint32_t>(id)) : nullptr;
  // On false the caller's structure is left untouched.
  if (!property || !out) return false;
  out->name = property->name;
  out->id = property->id;
  out->kind = property->kind;
  out->valueBits = property->number;
  out->text = property->value;
  return true;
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

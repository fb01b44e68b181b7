#include "quotation/datalink/QuoteSession.h"

#include "quotation/datalink/LoginFiles.h"

#include <algorithm>

#include "platform/idtable.h"

using quotepackets::CommNotifyData;
using quotepackets::ReadI32;
using quotepackets::ReadU16;

namespace commlink {

namespace {
bool IsLoginType(uint16_t type) {
  switch (type) {
    case 0x0102:
    case 0x0107:
    case 0x0108:
    case 0x0109:
    case 0x010A:
    case 0x0110:
      return true;
    default:
      return false;
  }
}
bool IsNeverSavedType(uint16_t type) {
  switch (type) {
    case 0x010F:
    case 0x0403:
    case 0x0A01:
    case 0x0A02:
    case 0x0A03:
    case 0x0A04:
    case 0x0A09:
      return true;
    default:
      return false;
  }
}
constexpr int LoginFlagsAt = 10;
constexpr int LoginQuoteMarkAt = 8;
constexpr int TimerOnKindAt = 16;
constexpr int LoginAnswerHead = 12;
}  // namespace

QuoteSession::QuoteSession(CCommDataManager& manager) : manager_(manager) {}

void QuoteSession::SetStore(CQVDiskCommunication* link, uint32_t session) {
  link_ = link;
  storeSession_ = session;
}

int QuoteSession::SendToConnection(const void* packet, int length, int flags, int marketClass) {
  if (!packet || length < 1) return 0;
  CommConnection* connection = nullptr;
  if (!(flags & SendStoreOnly)) {
    CommThreadData* holder = nullptr;
    connection = manager_.FindConnectionFor(marketClass, &holder);
    if (connection && (flags & SendOwnClassOnly) && holder->marketClass != marketClass) connection = nullptr;
  }
  int sent = 0;
  if (connection && connection->session) sent = connection->Send(packet, length);
  const bool unserved = !connection || !connection->session;
  if (link_ && storeSession_ && (unserved || (flags & SendAskStoreToo) || !sent)) {
    quotepackets::StoreCommand command{};
    command.command = quotepackets::StoreAnswerRequest;
    command.length = length;
    command.packet = platform::IdOf(const_cast<void*>(packet));
    command.option = unserved ? 1 : (autoSave_ ? 1 : 0);
    link_->Send(storeSession_, &command, sizeof command);
    platform::ReleaseIdNumber(command.packet);
  }
  return sent;
}

LRESULT QuoteSession::OnQuoteData(WPARAM parameter, CommNotifyData* notify) {
  if (parameter || !notify) return 0;
  int marketClass = 0;
  CommThreadData* holder = nullptr;
  manager_.FindBySession(notify->session, &marketClass, &holder);
  switch (notify->kind) {
    case quotepackets::NotifyFailed: {
      const char* text = static_cast<const char*>(platform::Resolve(notify->value));
      if (holder) holder->statusText = text ? text : "";
      if (text && notify->status && holder) holder->SetTimer(false);  // not to be retried
      return 0;
    }
    case quotepackets::NotifyReady: {
      const auto* answer = static_cast<const uint8_t*>(platform::Resolve(notify->value));
      // the record carries no length of the login answer: its fixed head is read
      return answer ? HandleLogin(*notify, answer, notify->total > 0 ? notify->total : LoginAnswerHead) : 0;
    }
    case quotepackets::NotifyReceive:
      Dispatch(*notify);
      return 0;
    default:
      return 0;
  }
}

void QuoteSession::Dispatch(CommNotifyData& notify) {
  quotepackets::AnswerPacket packet(notify);
  if (packet.Dropped()) return;
  const uint16_t type = packet.Type();
  const uint8_t* bytes = packet.Packet();
  const int length = packet.Length();
  if (type == 0x0206 && length >= TimerOnKindAt + 2) {
    CommThreadData* holder = nullptr;
    for (auto& [cls, item] : manager_.Holders())
      if (item->serverKind == ReadU16(bytes + TimerOnKindAt)) holder = item.get();
    if (holder) holder->SetTimer(true);
    return;
  }
  if (type == quotepackets::PacketContainer) {
    quotepackets::DispatchMembers(notify, [this](CommNotifyData& member) { Dispatch(member); });
    return;
  }
  if (IsLoginType(type)) {
    HandleLogin(notify, bytes, length);
    return;
  }
  // files and tables sent at login; settings only from a logged-in session
  int sender = 0;
  const bool loggedIn = manager_.FindBySession(notify.session, &sender) && manager_.GetConnectedState(sender);
  loginfiles::HandleFileAnswer(bytes, length, loggedIn);
  if (type != 0x0103 && type != 0x0104 && type != 0x010E && !IsNeverSavedType(type) &&
      !(storeSession_ && notify.session == storeSession_))
    Save(notify.data, bytes, length);
  Broadcast(notify);
}

int QuoteSession::HandleLogin(const CommNotifyData& notify, const uint8_t* answer, int length) {
  if (!answer || length < LoginFlagsAt + 2) return 0;
  int marketClass = 0;
  CommThreadData* holder = nullptr;
  CommConnection* connection = manager_.FindBySession(notify.session, &marketClass, &holder);
  if (connection && length >= 8) connection->info.serverId = static_cast<uint16_t>(ReadI32(answer + 4));
  const uint16_t flags = ReadU16(answer + LoginFlagsAt);
  if (flags & LoginRefusedFlag) return 1;
  (void)LoginQuoteMarkAt;
  if (holder) {
    holder->coverage = flags;
    manager_.SetConnectedState(marketClass, true);
  }
  const int serverKind = holder ? holder->serverKind : notify.serverKind;
  if (postToFrame) postToFrame(messageId + LoginDoneOffset, static_cast<LPARAM>(flags | (serverKind << 16)));
  return 1;
}

void QuoteSession::Save(uint32_t answerId, const uint8_t* answer, int length) {
  if (!link_ || !storeSession_) return;
  if (!quotepackets::IsAlwaysSavedType(answer, length) && !autoSave_) return;
  quotepackets::StoreCommand command{};
  command.command = quotepackets::StoreSaveAnswer;
  command.date = quotepackets::CommonTradingDate();
  command.length = length;
  // the notification's id of the answer: it stays the views' to resolve
  command.packet = answerId;
  command.option = length;
  link_->Send(storeSession_, &command, sizeof command);
  ++saves;
}

void QuoteSession::Broadcast(CommNotifyData& notify) {
  ++broadcasts;
  static const UINT message = RegisterWindowMessage("QEL Comm Data");
  for (auto it = receivers_.rbegin(); it != receivers_.rend(); ++it)
    if (IsWindow(*it)) SendMessage(*it, message, 0, reinterpret_cast<LPARAM>(&notify));
}

void QuoteSession::AddCommDataReceiver(HWND window) {
  if (window) receivers_.push_back(window);
}

void QuoteSession::RemoveCommDataReceiver(HWND window) {
  receivers_.erase(std::remove(receivers_.begin(), receivers_.end(), window), receivers_.end());
}

}  // namespace commlink

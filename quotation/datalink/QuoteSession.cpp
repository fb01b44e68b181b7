/*
 * Moves quote traffic between the frame, the server connections and the local store. An outgoing
 * request gets a market class, is sent or relayed on the connection serving that class, and goes
 * to the store when no connection takes it or the caller asks for both. Notifications enter
 * through OnQuoteData; complete answers pass to Dispatch, which unpacks containers by calling
 * itself, handles logins and notices, and saves and broadcasts the rest. Packets travel as ids of
 * registered buffers, so a buffer must stay registered while its id is in use. Sending needs the
 * request switch, which InitTransfer turns on before it builds the first batch.
 */
#include "quotation/datalink/QuoteSession.h"

#include "quotation/datalink/LoginFiles.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/idtable.h"
#include "quotation/foundation/config/InfoPaths.h"
#include "quotation/foundation/config/RequestSwitch.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

using quotepackets::CommNotifyData;
using quotepackets::ReadI32;
using quotepackets::ReadU16;

namespace commlink {

namespace {
// Written by HandleLogin after its refusal check, so a refused login leaves the previous value in
// place.
uint16_t g_quoteLoginFlags = 0;
// Set at a Hong Kong login: routing byte 3 with the delayed flag gives 30, routing byte 0 with the
// flag gives 1, and no flag gives 0.
int g_delayedQuoteInterval = 0;

bool IsLoginType(uint16_t type) {
  switch (type) {
    case answertype::LoginQuote:
    case answertype::LoginHongKong:
    case answertype::LoginFutures:
    case answertype::LoginForex:
    case answertype::LoginOuter:
    case answertype::LoginGold:
      return true;
    default:
      return false;
  }
}
// The range is tested before the cast to 16 bits: the kind comes in as a signed int, and a
// negative value would otherwise wrap to some large type.
bool IsTimerOnKind(int kind) {
  return kind == answertype::LoginInformation ||
         (kind >= 0 && kind <= 0xFFFF && IsLoginType(static_cast<uint16_t>(kind)));
}
constexpr uint16_t TypeTimerOn = answertype::NoOlder;
constexpr uint16_t TypeServerNotice = answertype::ServerMoved;
constexpr uint16_t TypeSmallTrendAnswer = answertype::RealTime;
constexpr int SmallAnswerLength = 512;
// Bounds for ShowReceiveProgress: when the first two bytes of the data fall outside them, no
// progress is shown.
constexpr uint16_t FirstAnswerType = 0x0100;
constexpr uint16_t LastAnswerType = 0x8FFF;
// The library's option that shows its communication settings sheet (1
// shows its login dialog).
constexpr int SettingsSheetOption = 2;
// Offsets into a login answer. HandleLogin asks for LoginFlagsAt + 2 = 12 bytes before it reads
// any of them, and that covers the whole group.
constexpr int LoginServerIdAt = 4;
constexpr int LoginQuoteMarkAt = 8;
constexpr int LoginFlagsAt = 10;
constexpr int LoginRoutingAt = 3;
// Length assumed when the notification gives no total. It equals the minimum HandleLogin accepts,
// so such an answer still passes its length check.
constexpr int LoginAnswerHead = 12;
constexpr int TimerOnKindAt = 16;
constexpr uint16_t DelayedQuoteFlag = 0x0100;
constexpr int DelayedQuoteStep = 10;
constexpr int InformationServerKind = 267;
constexpr int QuoteServerKind = 258;
constexpr int DataTipRightInset = 5;
constexpr int DataTipBottomInset = 18;
// Bourse types left out of the initial list even when their market bits match: 0x1400 has the bits
// 0x1000 of server kind 258 and would be listed without this.
constexpr uint16_t UnlistedBourses[] = {0x1400, 0xF000};
// The information request of the quote server's initial batch.
constexpr uint16_t ReportInfoAskType = answertype::InfoIndexReversed;
constexpr uint32_t ReportInfoKey = 1282;
constexpr const char* ReportInfoFormat = "%s报表资讯路径";
constexpr const char* ReportInfoFile = "infopath.ini";
constexpr int16_t ReportInfoOption = 1;
constexpr int ReportInfoClearedPayload = 16;
constexpr int HeadSize = static_cast<int>(sizeof(quotepackets::AskDataHead));
// Entry i of a push list starts at 20 + 32 * i, so entry 2 starts at byte 84.
constexpr int PushEntrySize = 32;
constexpr int PushCountAt = 16;
constexpr int PushEntriesAt = 20;

// The market bits of the bourses a server kind's initial request lists.
uint16_t InitialMarketOfKind(int serverKind) {
  // A kind not named here gives 0, which in BuildInitialBatch matches just those bourses whose top
  // four type bits are clear.
  switch (serverKind) {
    case 258:
      return 0x1000;
    case 263:
      return 0x2000;
    case 264:
      return 0x4000;
    case 265:
      return 0x8000;
    case 266:
      return 0x5000;
    case 272:
      return 0x6000;
    default:
      return 0;
  }
}

// The serving classes of the market bits, as the server kinds' initial
// requests list them.
struct ServedMarket {
  // Compared as a whole value with the top four bits of a code type, not tested as a mask: 0x5000
  // is a market of its own, not 0x1000 and 0x4000 together.
  uint16_t bits;
  int marketClass;
};
constexpr ServedMarket ServedMarkets[] = {{0x1000, quotepackets::MarketQuotes},  {0x2000, quotepackets::MarketHongKong},
                                          {0x4000, quotepackets::MarketFutures}, {0x8000, quotepackets::MarketForex},
                                          {0x5000, quotepackets::MarketOuter},   {0x6000, quotepackets::MarketGold}};

// The request layouts the splitting reads: a container's head and member
// sizes, a time stamp before a member, a list request's codes.
constexpr uint16_t ContainerType = answertype::Container;
constexpr uint16_t TimeStampType = answertype::TimeStamp;
constexpr int ContainerCountAt = 16;
// A table of 16-bit member sizes starts here and the members follow it directly: with 3 members
// they begin at 18 + 3 * 2 = 24.
constexpr int ContainerSizesAt = 18;
constexpr int StampSize = 16;
constexpr int CodeAt = 8;
constexpr int ListCountAt = 16;
constexpr int ListCodesAt = 20;
constexpr int CodeSize = 8;
// Equals ListCodesAt + CodeSize = 28, so an eight-byte code read at offset 8 or at offset 20 lies
// inside the packet.
constexpr int ShortestNamingRequest = 28;
// The request types that list their instruments after the head.
constexpr uint16_t ListRequestTypes[] = {answertype::RealTime, answertype::Push, answertype::PushLean,
                                         answertype::PushTicks, answertype::PushDeferred};
// The list types without RealTime. An empty list of one of these goes whole to class 0, while an
// empty RealTime list goes on to the single-instrument check in SplitPlain.
constexpr uint16_t PushRequestTypes[] = {answertype::Push, answertype::PushLean, answertype::PushTicks,
                                         answertype::PushDeferred};
// How deep containers are followed.
constexpr int MaximumSplitDepth = 8;

template <size_t N>
bool IsOneOf(uint16_t type, const uint16_t (&types)[N]) {
  return std::find(std::begin(types), std::end(types), type) != std::end(types);
}

// Copies the bytes because a code in a packet may be unaligned. Callers check for CodeSize (8)
// bytes, and SplitPlain writes the same number back, so CodeInfo must keep that size.
CodeInfo CodeAtOffset(const uint8_t* at) {
  CodeInfo code{};
  memcpy(&code, at, sizeof code);
  return code;
}

using ClassOf = std::function<int(const CodeInfo&)>;

// A request that is not a container, cut by class: a list request's codes
// by theirs, any other by the instrument of its head (or of its payload's
// first code when the head names none).
std::vector<ClassRequest> SplitPlain(const uint8_t* bytes, int length, const ClassOf& classOf) {
  std::vector<ClassRequest> parts;
  // The caller must have made sure of at least two bytes; the other reads here check the length
  // themselves.
  const uint16_t type = ReadU16(bytes);
  const bool headNamesNone = length >= CodeAt + 4 && ReadI32(bytes + CodeAt) == 0;
  if (IsOneOf(type, ListRequestTypes) && headNamesNone && length >= ListCodesAt) {
    // Read as signed: a count of 0x8000 or more turns negative and is not taken as a list.
    const int count = static_cast<int16_t>(ReadU16(bytes + ListCountAt));
    // Computed in 64 bits. Three codes end at 20 + 3 * 8 = 44; bytes from there to the packet's
    // length are a tail that each part receives too.
    const int64_t end = ListCodesAt + int64_t(count) * CodeSize;
    if (count > 0 && end <= length) {
      std::vector<std::pair<int, std::vector<CodeInfo>>> groups;
      for (int i = 0; i < count; ++i) {
        const CodeInfo code = CodeAtOffset(bytes + ListCodesAt + CodeSize * i);
        const int marketClass = classOf(code);
        // Groups stand in the order their class first appears, and the codes keep their order
        // within a group.
        auto group =
            std::find_if(groups.begin(), groups.end(), [&](const auto& one) { return one.first == marketClass; });
        if (group == groups.end()) group = groups.insert(groups.end(), {marketClass, {}});
        group->second.push_back(code);
      }
      // With one class nothing needs cutting, so the packet goes on byte for byte.
      if (groups.size() == 1) {
        parts.push_back({groups.front().first, std::vector<uint8_t>(bytes, bytes + length)});
        return parts;
      }
      // Codes of classes 1, 2, 1 in a 44-byte packet become a 36-byte packet with two codes for
      // class 1 and a 28-byte packet with one code for class 2.
      for (const auto& [marketClass, codes] : groups) {
        std::vector<uint8_t> part(bytes, bytes + ListCodesAt);
        for (const CodeInfo& code : codes) {
          const auto* raw = reinterpret_cast<const uint8_t*>(&code);
          part.insert(part.end(), raw, raw + CodeSize);
        }
        part.insert(part.end(), bytes + end, bytes + length);
        // The copied head still holds the full count and must be set to this part's. The address
        // is taken after the inserts, which may have moved the buffer.
        quotepackets::WriteU16(part.data() + ListCountAt, static_cast<uint16_t>(codes.size()));
        parts.push_back({marketClass, std::move(part)});
      }
      return parts;
    }
    // a subscription of every instrument stays the default way's
    if (IsOneOf(type, PushRequestTypes)) {
      parts.push_back({0, std::vector<uint8_t>(bytes, bytes + length)});
      return parts;
    }
  }
  int marketClass = 0;
  if (length >= ShortestNamingRequest) {
    // A code named in the head wins; otherwise the payload's first code decides. A code of type 0
    // names no market and leaves the request in class 0.
    const CodeInfo code = CodeAtOffset(bytes + (headNamesNone ? ListCodesAt : CodeAt));
    if (code.type) marketClass = classOf(code);
  }
  parts.push_back({marketClass, std::vector<uint8_t>(bytes, bytes + length)});
  return parts;
}

// Declared ahead because it and SplitContainer call each other. It appends to the parts and
// returns false if a container does not add up; the bytes must number at least two.
bool SplitInto(const uint8_t* bytes, int length, const ClassOf& classOf, int depth, std::vector<ClassRequest>& parts);

// A container's members by class: each class's members in a container of
// its own with the container's head.
bool SplitContainer(const uint8_t* bytes, int length, const ClassOf& classOf, int depth,
                    std::vector<ClassRequest>& parts) {
  // The depth limit ends the recursion on containers nested in containers; the length check covers
  // the count at bytes 16 and 17.
  if (depth >= MaximumSplitDepth || length < ContainerSizesAt) return false;
  const int count = static_cast<int16_t>(ReadU16(bytes + ContainerCountAt));
  // The whole size table must fit before any entry is read: 3 members need at least 24 bytes.
  if (count < 0 || ContainerSizesAt + int64_t(count) * 2 > length) return false;
  // per class: its members, each as the bytes the container carried
  std::vector<std::pair<int, std::vector<std::vector<uint8_t>>>> groups;
  int64_t at = ContainerSizesAt + int64_t(count) * 2;
  for (int i = 0; i < count; ++i) {
    const int size = ReadU16(bytes + ContainerSizesAt + 2 * i);
    // One member reaching past the end fails the split as a whole, so no request is sent half cut.
    if (at + size > length) return false;
    const uint8_t* member = bytes + at;
    at += size;
    // An empty member has no type to read. It drops out of rebuilt containers but stays when the
    // container goes on unchanged.
    if (size == 0) continue;
    // a time stamp goes with the request behind it
    const int skip = size > StampSize && ReadU16(member) == TimeStampType ? StampSize : 0;
    std::vector<ClassRequest> inner;
    if (size - skip < 2 || !SplitInto(member + skip, size - skip, classOf, depth + 1, inner)) return false;
    for (ClassRequest& piece : inner) {
      // The stamp is put before each piece, so when a stamped list is cut into two classes both
      // pieces carry the 16 bytes.
      std::vector<uint8_t> whole(member, member + skip);
      whole.insert(whole.end(), piece.packet.begin(), piece.packet.end());
      auto group =
          std::find_if(groups.begin(), groups.end(), [&](const auto& one) { return one.first == piece.marketClass; });
      if (group == groups.end()) group = groups.insert(groups.end(), {piece.marketClass, {}});
      group->second.push_back(std::move(whole));
    }
  }
  // One class or no members: the container goes on unchanged, in class 0 if it was empty.
  if (groups.size() <= 1) {
    parts.push_back({groups.empty() ? 0 : groups.front().first, std::vector<uint8_t>(bytes, bytes + length)});
    return true;
  }
  for (const auto& [marketClass, members] : groups) {
    std::vector<uint8_t> part(bytes, bytes + ContainerSizesAt);
    quotepackets::WriteU16(part.data() + ContainerCountAt, static_cast<uint16_t>(members.size()));
    // The size table comes before all the bodies, low byte first. A member gives at most one piece
    // per class and a piece is no longer than its member, so sizes and counts still fit 16 bits.
    for (const std::vector<uint8_t>& member : members) {
      part.push_back(static_cast<uint8_t>(member.size()));
      part.push_back(static_cast<uint8_t>(member.size() >> 8));
    }
    for (const std::vector<uint8_t>& member : members) part.insert(part.end(), member.begin(), member.end());
    parts.push_back({marketClass, std::move(part)});
  }
  return true;
}

bool SplitInto(const uint8_t* bytes, int length, const ClassOf& classOf, int depth, std::vector<ClassRequest>& parts) {
  // Only a container can fail; a plain request always gives at least one part.
  if (ReadU16(bytes) == ContainerType) return SplitContainer(bytes, length, classOf, depth, parts);
  for (ClassRequest& part : SplitPlain(bytes, length, classOf)) parts.push_back(std::move(part));
  return true;
}

// The file and line form of the frame's fault lines.
void LogSessionFault(int line) {
  CString entry;
  entry.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", "Tessel", "QVChildFrameSocket2", line, "出错了");
  WriteRunLog(entry);
}

// A copy of a request registered for as long as the object lives: the
// caller's own registration of the packet, if any, is left alone.
class RegisteredCopy {
 public:
  // The id belongs to the address of the copied buffer, so bytes_ must be declared before id_ and
  // must not be resized afterwards. The id stops resolving when the object goes, so whoever
  // receives it has to be done by then.
  RegisteredCopy(const void* packet, int length)
      : bytes_(static_cast<const uint8_t*>(packet), static_cast<const uint8_t*>(packet) + length),
        id_(platform::IdOf(bytes_.data())) {}
  ~RegisteredCopy() { platform::ReleaseId(bytes_.data()); }
  // A copied object would hold a different buffer with the first one's id, and its destructor
  // would release an address that was not registered.
  RegisteredCopy(const RegisteredCopy&) = delete;
  RegisteredCopy& operator=(const RegisteredCopy&) = delete;
  uint32_t Id() const { return id_; }

 private:
  std::vector<uint8_t> bytes_;
  uint32_t id_;
};

UINT CommDataMessage() {
  // Windows gives the same number for this string to each program that registers it, so sender and
  // receiver agree without sharing a constant. It is looked up once.
  static const UINT message = RegisterWindowMessage("QEL Comm Data");
  return message;
}
}  // namespace

// Looks at the top four bits alone: 0x1234 gives 0x1000 and so MarketQuotes, while 0x3000 is in no
// row and gives 0, meaning no class of its own.
int ServingClassOfCodeType(uint16_t codeType) {
  for (const ServedMarket& market : ServedMarkets)
    if ((codeType & 0xF000) == market.bits) return market.marketClass;
  return 0;
}

// An empty result means a missing or too short packet, no class function, or a malformed
// container. Parts gathered before a failure are dropped, so a caller gets the whole request or
// none of it.
std::vector<ClassRequest> SplitRequestByClass(const void* packet, int length, const ClassOf& classOf) {
  std::vector<ClassRequest> parts;
  if (!packet || length < 2 || !classOf) return parts;
  if (!SplitInto(static_cast<const uint8_t*>(packet), length, classOf, 0, parts)) parts.clear();
  return parts;
}

// The type decides before the setting: a never-saved type is refused even with the setting on, and
// an always-saved one is kept even with it off. A missing setting counts as on.
bool SavesToStore(const void* answer, int length, const char* autoStore) {
  if (!answer || length < 2) return false;
  const auto* bytes = static_cast<const uint8_t*>(answer);
  if (quotepackets::IsNeverSavedType(static_cast<uint16_t>(bytes[0] | bytes[1] << 8))) return false;
  return quotepackets::IsAlwaysSavedType(answer, length) || !autoStore || autoStore[0] == '1';
}

// The command carries the answer's id and not its bytes, so the answer must still be registered
// when the store handles it.
quotepackets::StoreCommand SaveAnswerCommand(uint32_t answerId, int length) {
  quotepackets::StoreCommand command{};
  command.command = quotepackets::StoreSaveAnswer;
  command.date = quotepackets::CommonTradingDate();
  command.length = length;
  // the notification's id of the answer: it stays the views' to resolve
  command.packet = answerId;
  command.option = length;
  return command;
}

// The id must come from a registration that outlives the send. SendToConnection sets evenConnected
// when no connection serves the request or when the automatic store is on.
quotepackets::StoreCommand AnswerRequestCommand(uint32_t requestId, int length, bool evenConnected) {
  quotepackets::StoreCommand command{};
  command.command = quotepackets::StoreAnswerRequest;
  command.length = length;
  command.packet = requestId;
  command.option = evenConnected ? 1 : 0;
  return command;
}

// This value and the interval below are shared by all sessions of the process and stay 0 until a
// login sets them.
uint16_t QuoteLoginFlags() { return g_quoteLoginFlags; }
int DelayedQuoteInterval() { return g_delayedQuoteInterval; }

// Must be constructed on the thread that will send: SendToConnection refuses calls from any other.
// Without a frame the session's own stand-by frame object is used.
QuoteSession::QuoteSession(CCommDataManager& manager, SessionFrame* frame)
    : CCommDataNotify(manager), frame_(frame ? *frame : ownFrame_), mainThread_(GetCurrentThreadId()) {
  // The id goes into the initialise request of each initial batch and is released in the
  // destructor.
  key_ = platform::IdOf(this);
}

QuoteSession::~QuoteSession() { platform::ReleaseId(this); }

// Both values are needed for store traffic: with a null link or a zero session, SendToConnection
// and Save skip the store.
void QuoteSession::SetStore(CQVDiskCommunication* link, uint32_t session) {
  link_ = link;
  storeSession_ = session;
}

// ---- sending

int QuoteSession::SendRequest(const void* packet, int length, int flags, int marketClass) {
  // Class 0 means that the packet itself names its class. A negative class stops the request here,
  // before the store could be asked either.
  if (!GetRequestsEnabled()) return 0;
  if (marketClass == 0) marketClass = quotepackets::GetRequestMarketClass(packet, length);
  if (marketClass < 0) return 0;
  return SendToConnection(packet, length, flags, marketClass);
}

int QuoteSession::SendForeignRequest(const void* packet, int length) {
  return SendRequest(packet, length, SendForeignFlags, 0);
}

bool QuoteSession::SendInfoRequest(const void* packet, int length) {
  return binders::SendInfoRequest(packet, length, notifyManager_.ConfigurationOrNull());
}

// The caller says what a missing setting means. SendToConnection passes the value it last used, so
// a setting that disappears does not change its behaviour.
bool QuoteSession::AutoStoreOn(bool whenMissing) {
  const char* value = frame_.SettingValue(AutoStoreSetting);
  return value ? value[0] == '1' : whenMissing;
}

// Returns what the connection or the relay returned. 0 does not mean that nothing happened: the
// store may have been asked instead, and its answer arrives as a notification.
int QuoteSession::SendToConnection(const void* packet, int length, int flags, int marketClass) {
  if (GetCurrentThreadId() != mainThread_ || !GetRequestsEnabled()) return 0;
  if (!packet || length < 1) return 0;
  CommConnection* connection = nullptr;
  // With SendStoreOnly the connection stays null, so the request counts as unserved below and goes
  // to the store even while a line is up.
  if (!(flags & SendStoreOnly)) {
    // A program that is not multi-market sends all its requests as quotes, whatever class was
    // passed.
    if (!frame_.IsMultiMarket()) marketClass = quotepackets::MarketQuotes;
    CommThreadData* holder = nullptr;
    connection = notifyManager_.FindConnectionFor(marketClass, &holder);
    if (connection && (flags & SendOwnClassOnly) && holder->marketClass != marketClass) connection = nullptr;
  }
  int sent = 0;
  if (connection && connection->session) {
    if (notifyManager_.relay) {
      sent = Relay(connection->session, packet, length);
    } else {
      frame_.SetReceiveProgress(0);
      sent = connection->Send(packet, length);
    }
  }
  const bool unserved = !connection || !connection->session;
  // The store is asked in three cases: no live connection, a caller that wants both, or a send
  // that gave 0.
  if (link_ && storeSession_ && (unserved || (flags & SendAskStoreToo) || !sent)) {
    if (!unserved) lastAskStore_ = AutoStoreOn(lastAskStore_);
    RegisteredCopy copy(packet, length);
    // An unserved request always carries option 1. A served one carries the automatic store
    // setting, so with "0" it carries option 0.
    const quotepackets::StoreCommand command = AnswerRequestCommand(copy.Id(), length, unserved || lastAskStore_);
    link_->Send(storeSession_, &command, sizeof command);
  }
  return sent;
}

// The request goes to the copy of the library that owns the connection.
int QuoteSession::Relay(uint32_t session, const void* packet, int length) {
  // SendMessage returns after the target has handled the message, so the record on the stack and
  // the registered copy both outlive their use. Its result becomes the result of the send.
  HWND target = frame_.RelayTarget();
  if (!target) return 0;
  RegisteredCopy copy(packet, length);
  CommNotifyData notify{};
  notify.size = sizeof notify;
  notify.session = session;
  notify.kind = quotepackets::NotifyRelaySend;
  notify.total = length;
  notify.data = copy.Id();
  return static_cast<int>(SendMessage(target, CommDataMessage(), 0, reinterpret_cast<LPARAM>(&notify)));
}

// A code outside the frame's range gives 1 and one in the range without a case gives 0; a send
// gives its own result. For a send, first holds the packet's address and second its length.
int QuoteSession::OnFrameRequest(const FrameRequest& request) {
  if (request.code < FrameRequestFirst || request.code > FrameRequestLast) return 1;
  switch (request.code) {
    case FrameRequestKeyboard:
      frame_.OpenKeyboardWizardOnKey(request.first, request.second);
      return 0;
    case FrameRequestSend:
      return SendRequest(reinterpret_cast<const void*>(request.first), static_cast<int>(request.second), SendFrameFlags,
                         0);
    default:
      return 0;
  }
}

// With a notification, tells whether it came from the store's session. Without one, tells whether
// the quotes connection is down.
bool QuoteSession::IsLocalAnswer(const CommNotifyData* notify) {
  if (notify) return storeSession_ && notify->session == storeSession_;
  CommConnection* quotes = notifyManager_.FindConnection(quotepackets::MarketQuotes);
  return !quotes || !quotes->session;
}

// ---- receiving

std::string QuoteSession::MarketLabel(uint32_t session) {
  CommConnection* connection = notifyManager_.FindBySession(session);
  return connection ? std::string(connection->info.name) + ":" : std::string();
}

LRESULT QuoteSession::OnQuoteData(WPARAM parameter, CommNotifyData* notify) {
  if (parameter || !notify) return 0;
  // Exceptions from any handler end here: they are logged and answered with 0, so none reaches the
  // caller of this notification.
  try {
    switch (notify->kind) {
      case quotepackets::NotifyFailed:
        OnFailed(*notify);
        return 0;
      case quotepackets::NotifyReady:
        return OnReady(*notify);
      case quotepackets::NotifyClosed:
        frame_.SetReceiveProgress(-1);
        return 0;
      case quotepackets::NotifyCloseFrame:
        frame_.DestroyFrame();
        return 0;
      case quotepackets::NotifyReceive:
        // Answers from the store move no progress display; they are dispatched like the others.
        if (!(storeSession_ && notify->session == storeSession_)) ShowReceiveProgress(*notify);
        Dispatch(*notify);
        return 0;
      case quotepackets::NotifyIdle:
        return OnIdle();
      default:
        return 0;
    }
  } catch (...) {
    LogSessionFault(__LINE__);
    return 0;
  }
}

LRESULT QuoteSession::OnReady(const CommNotifyData& notify) {
  if (notifyManager_.relay) {
    // the other copy of the library handles the login; the frame starts the transfer
    frame_.PostToFrame(messageId + LoginDoneOffset, static_cast<LPARAM>(notify.serverKind) << 16);
    return 1;
  }
  const auto* answer = static_cast<const uint8_t*>(platform::Resolve(notify.value));
  // the record carries no length of the login answer: its fixed head is read
  return answer ? HandleLogin(notify, answer, notify.total > 0 ? notify.total : LoginAnswerHead) : 0;
}

// The application's idle work while no window message waits.
LRESULT QuoteSession::OnIdle() {
  // Idle work goes on with a rising count until RunIdle has no more to do or a message arrives.
  // The result is 1 when a message waits.
  for (int count = 0; !frame_.MessageWaiting();)
    if (!frame_.RunIdle(count++)) break;
  return frame_.MessageWaiting() ? 1 : 0;
}

void QuoteSession::OnFailed(const CommNotifyData& notify) {
  const char* text = static_cast<const char*>(platform::Resolve(notify.value));
  const std::string label = MarketLabel(notify.session);
  if (frame_.ProgressOpen()) {
    frame_.SetProgressBar(1);
    CString line;
    if (text) line.Format("登陆失败,服务器%s:%s", label.c_str(), text);
    else line.Format("登陆失败,服务器%s:请查看网络", label.c_str());
    frame_.SetProgressText(static_cast<const char*>(line));
    frame_.SetProgressBar(0);
  }
  frame_.SetReceiveProgress(-1);
  CommThreadData* holder = nullptr;
  notifyManager_.FindBySession(notify.session, nullptr, &holder);
  // Without a text from the library the old status is cleared, and neither the tips nor the timer
  // change below apply.
  if (!text) {
    if (holder) holder->statusText.clear();
    return;
  }
  if (holder) holder->statusText = text;
  if (notify.status) {
    // the library asks for no retry of this class
    frame_.ShowTipText(text);
    notifyManager_.SetTimers(false, notify.serverKind, true);
  }
  // Shown once per arming: OnCommSettings sets the flag after new settings, and the first failure
  // with a text uses it up.
  if (notifyManager_.failureTip) {
    const RECT client = frame_.ClientScreenRect();
    frame_.ShowDataTip("连接/断开", notifyManager_.GetStatusText(),
                       POINT{client.right - DataTipRightInset, client.bottom - DataTipBottomInset});
    notifyManager_.failureTip = false;
  }
}

void QuoteSession::ShowReceiveProgress(const CommNotifyData& notify) {
  const auto* data = static_cast<const uint8_t*>(platform::Resolve(notify.data));
  // Two bytes are needed to read the type, and a zero total would divide by zero.
  if (!data || notify.done < 2 || notify.total == 0) return;
  const uint16_t type = ReadU16(data);
  if (type < FirstAnswerType || type > LastAnswerType) return;
  // 300 bytes of 1200 give 0.25. The lean push list and all answers outside the progress window go
  // to the frame's receive progress instead of the window's bar.
  const double fraction = static_cast<double>(notify.done) / notify.total;
  if (!frame_.ProgressOpen() || type == quotepackets::PacketPushLean) {
    frame_.SetReceiveProgress(fraction);
    return;
  }
  if (type == TypeSmallTrendAnswer && notify.total <= SmallAnswerLength && frame_.ProgressFinalPhase()) return;
  frame_.SetProgressBar(fraction);
}

void QuoteSession::Dispatch(CommNotifyData& notify) {
  // Partial data has already moved the progress display; nothing else may see it before it is
  // complete.
  if (notify.status != quotepackets::StatusComplete) return;
  const auto* raw = static_cast<const uint8_t*>(platform::Resolve(notify.data));
  if (frame_.ProgressOpen() && !frame_.ProgressClosing()) {
    CommConnection* connection = notifyManager_.FindBySession(notify.session);
    CString line;
    line.Format("%s:初始化传输完成", connection ? connection->info.name : "");
    frame_.SetProgressText(static_cast<const char*>(line));
    const bool pushList = raw && notify.done >= 2 && ReadU16(raw) == quotepackets::PacketPushLean;
    // The order of the tests matters: for a push list TakePendingResume is not called, so a
    // pending resume is still there for a later answer.
    if (!pushList && notifyManager_.TakePendingResume() == -1 && frame_.ProgressMode() != ProgressKeepOpenMode)
      frame_.CloseProgress();
  }
  quotepackets::AnswerPacket packet(notify);
  if (packet.Dropped()) return;
  const uint16_t type = packet.Type();
  const uint8_t* bytes = packet.Packet();
  const int length = packet.Length();
  // The kind fills bytes 16 and 17, so 18 bytes are needed. It is read as signed, and
  // IsTimerOnKind refuses negative values.
  if (type == TypeTimerOn && length >= TimerOnKindAt + 2) {
    // a server asks for the reconnect timer of a kind; other values are answers
    const int kind = static_cast<int16_t>(ReadU16(bytes + TimerOnKindAt));
    if (IsTimerOnKind(kind)) {
      notifyManager_.SetTimers(true, kind, true);
      return;
    }
  }
  if (type == quotepackets::PacketAccountNotice || type == quotepackets::PacketTextNotice || type == TypeServerNotice) {
    ShowNotice(notify, bytes, length);
    // Notices are shown and passed to the views but return before the save, so they do not reach
    // the store.
    Broadcast(notify);
    return;
  }
  if (type == quotepackets::PacketContainer) {
    // a member may be a packed answer holding another container: the depth
    // is counted across both kinds of nesting
    if (containerDepth_ >= quotepackets::MaximumContainerDepth) {
      LogSessionFault(__LINE__);
      return;
    }
    ++containerDepth_;
    // Each member comes back through Dispatch with its own notification, so members are saved and
    // broadcast one by one and the container itself is not.
    quotepackets::DispatchMembers(notify, [this](CommNotifyData& member) { Dispatch(member); });
    --containerDepth_;
    return;
  }
  if (IsLoginType(type)) {
    // A login answer ends here: it is neither saved nor broadcast, and the frame learns of it
    // through the message HandleLogin posts.
    HandleLogin(notify, bytes, length);
    return;
  }
  if (receivedDataHandler) receivedDataHandler(notify, notify.done, notify.session);
  // files and tables sent at login; settings only from a logged-in session
  int sender = 0;
  const bool loggedIn =
      notifyManager_.FindBySession(notify.session, &sender) && notifyManager_.GetConnectedState(sender);
  loginfiles::HandleFileAnswer(bytes, length, loggedIn);
  // An answer that came from the store is not written back to it.
  if (!quotepackets::IsNeverSavedType(type) && !(storeSession_ && notify.session == storeSession_))
    Save(notify.data, bytes, length);
  Broadcast(notify);
}

// Returns 0 for an answer too short to read and 1 for one it has handled, which includes a refused
// login.
int QuoteSession::HandleLogin(const CommNotifyData& notify, const uint8_t* answer, int length) {
  if (!answer || length < LoginFlagsAt + 2) return 0;
  int marketClass = 0;
  CommThreadData* holder = nullptr;
  CommConnection* connection = notifyManager_.FindBySession(notify.session, &marketClass, &holder);
  const int32_t serverId = ReadI32(answer + LoginServerIdAt);
  if (connection) {
    CString value;
    value.Format("%d", serverId);
    // Stored under the server's name before the refusal check, so the id is kept even when the
    // login is refused.
    WritePrivateProfileString("服务器标识", connection->info.name, value, notifyManager_.ProfileFile().c_str());
    connection->info.serverId = static_cast<uint16_t>(serverId);
  }
  const uint16_t flags = ReadU16(answer + LoginFlagsAt);
  // A refused login stops before the coverage, the connected state and the posted message, so no
  // initial transfer follows from it.
  if (flags & LoginRefusedFlag) return 1;
  if (ReadU16(answer + LoginQuoteMarkAt) == quotepackets::PacketLoginQuote) g_quoteLoginFlags = flags;
  if (ReadU16(answer) == quotepackets::PacketLoginHongKong) {
    const int routing = answer[LoginRoutingAt];
    // With the delayed flag set the interval is at least 1, so 0 can stand for not delayed.
    g_delayedQuoteInterval = (flags & DelayedQuoteFlag) ? (routing > 0 ? DelayedQuoteStep * routing : 1) : 0;
  }
  if (holder) {
    notifyManager_.SetCoverage(marketClass, flags);
    notifyManager_.SetConnectedState(marketClass, true);
  }
  frame_.ClearChartNameList();
  // The keyboard codes are rebuilt only if a bourse was really removed.
  if (frame_.RemoveListedBourses() > 0) frame_.RebuildKeyboardCodes();
  frame_.SetReceiveProgress(1);
  if (frame_.ProgressOpen()) {
    frame_.SetProgressBar(1);
    frame_.SetProgressText(MarketLabel(notify.session) + "连接成功");
  }
  const int serverKind = holder ? holder->serverKind : notify.serverKind;
  // Flags in the low word, server kind in the high word: flags 0x0100 from kind 258 give
  // 0x01020100. For a session without a holder the kind comes from the notification.
  frame_.PostToFrame(messageId + LoginDoneOffset, static_cast<LPARAM>(flags | (serverKind << 16)));
  return 1;
}

void QuoteSession::ShowNotice(const CommNotifyData& notify, const uint8_t* answer, int length) {
  switch (ReadU16(answer)) {
    case quotepackets::PacketTextNotice: {
      std::string text;
      if (quotepackets::ReadTextNotice(answer, length, text) && !text.empty()) frame_.ShowTipText(text);
      return;
    }
    case TypeServerNotice: {
      // a typed copy: no address travels in a message
      ServerNotice copy{};
      // Clamped at both ends: a short notice leaves the rest of the copy zero, and a long one is
      // cut at the record's size.
      memcpy(copy.bytes, answer, static_cast<size_t>(std::max(0, std::min(length, ServerNoticeSize))));
      // Written after the copy, so that the session replaces whatever the server sent in these
      // bytes.
      quotepackets::WriteI32(copy.bytes + ServerNoticeSessionAt, static_cast<int32_t>(notify.session));
      frame_.OnServerNotice(copy);
      return;
    }
    default: {
      int marketClass = 0;
      notifyManager_.FindBySession(notify.session, &marketClass);
      std::string user;
      int32_t days = 0;
      // The message appears only for an account of the site's class with 1 to 30 days left. The
      // front window timer below starts in either case.
      if (quotepackets::ReadAccountNotice(answer, length, user, days) && IsSiteServerKind(-1, marketClass) &&
          days >= 1 && days <= 30) {
        CString text;
        text.Format("%s您好,您的帐号还有 %i 天将要到期，请关注，谢谢！", user.c_str(), days);
        frame_.ShowAccountNotice(static_cast<const char*>(text), AccountNoticeSeconds);
      }
      frame_.StartFrontWindowTimer();
      return;
    }
  }
}

// The id is passed on as it is; the bytes are read here just to decide whether this type is saved.
void QuoteSession::Save(uint32_t answerId, const uint8_t* answer, int length) {
  if (!link_ || !storeSession_) return;
  if (!SavesToStore(answer, length, frame_.SettingValue(AutoStoreSetting))) return;
  const quotepackets::StoreCommand command = SaveAnswerCommand(answerId, length);
  link_->Send(storeSession_, &command, sizeof command);
  ++saves;
}

void QuoteSession::Broadcast(CommNotifyData& notify) {
  ++broadcasts;
  CommConnection* quotes = notifyManager_.FindConnection(quotepackets::MarketQuotes);
  // 1 marks an answer from a session other than the quotes connection's. Without a quotes
  // connection it is 0 for every answer.
  const WPARAM parameter = quotes && quotes->session != notify.session ? 1 : 0;
  frame_.BroadcastToViews(notify, parameter);
  // The latest receiver is called first. A window that no longer exists is skipped and stays in
  // the list until it is removed.
  for (auto it = receivers_.rbegin(); it != receivers_.rend(); ++it)
    if (IsWindow(*it)) SendMessage(*it, CommDataMessage(), 0, reinterpret_cast<LPARAM>(&notify));
}

void QuoteSession::AddCommDataReceiver(HWND window) {
  // A window added twice gets each answer twice; one removal takes out all its entries.
  if (window) receivers_.push_back(window);
}

void QuoteSession::RemoveCommDataReceiver(HWND window) {
  receivers_.erase(std::remove(receivers_.begin(), receivers_.end(), window), receivers_.end());
}

// ---- commands

bool QuoteSession::OnCommSettings() {
  // the quotes' connection opens the settings; a program that keeps one
  // market class only opens them on that class's
  const char* file = notifyManager_.ConfigurationOrNull();
  CommThreadData* holder = nullptr;
  CommConnection* quotes = notifyManager_.FindConnection(quotepackets::MarketQuotes, &holder);
  if (!quotes) quotes = notifyManager_.FindConnection(siteconfig::GetSiteMarketClass(file), &holder);
  // Last resort: the first holder that has a connection. The loop ends as soon as one is found,
  // and holder must then belong to the same entry.
  for (auto it = notifyManager_.Holders().begin(); !quotes && it != notifyManager_.Holders().end(); ++it)
    if ((quotes = it->second->connection.get())) holder = it->second.get();
  if (!quotes || !holder) return false;
  // No reconnect may start while the settings sheet is open; each way out after this turns the
  // timers on again.
  notifyManager_.SetTimers(false);
  notifyManager_.ClearTables();
  if (!quotes->Settings(SettingsSheetOption)) {
    // nothing changed: the connections go on as they were, watched again
    notifyManager_.SetTimers(true);
    return false;
  }
  siteconfig::SiteInfo site;
  siteconfig::InitSiteInfo(site);
  if (siteconfig::ReadSiteInfo(site, file) > 0) {
    notifyManager_.failureTip = true;
    // the site's class; where it has no connection, the class the
    // settings were opened on
    int marketClass = siteconfig::GetSiteMarketClass(file);
    if (!notifyManager_.FindConnection(marketClass)) marketClass = holder->marketClass;
    // Connecting the site's class closes every class first. Each class
    // that has servers to go to (its own, the command line's, or the site
    // list's) connects again at once, whether "断线时自动重连" is ticked or
    // not: the settings closed it, not the line. A class without servers
    // stays down, but for the program's only class, which connects again
    // where it was.
    const bool onlyClass = notifyManager_.Holders().size() == 1;
    auto hasServers = [file](const CommThreadData& one) {
      CStringArray names;
      return !one.ownServers.empty() || siteconfig::ListServers(names, one.marketClass, file) > 0;
    };
    // The classes are copied out first, because connecting may change the holders being walked.
    std::vector<int> others;
    for (const auto& entry : notifyManager_.Holders())
      if (entry.first != marketClass) others.push_back(entry.first);
    if (!ConnectMarket(marketClass, 0, true)) {
      CommThreadData* own = nullptr;
      CommConnection* connection = notifyManager_.FindConnection(marketClass, &own);
      if (connection && own && (onlyClass || !own->ownServers.empty())) {
        // A line still open is closed before connecting anew, so the new settings take effect.
        if (connection->session) connection->Disconnect();
        own->ConnectNow(FirstConnectCountdown);
      }
    }
    // what a connect runs may take a holder away: each is looked up in turn
    for (const int other : others) {
      CommThreadData* one = nullptr;
      CommConnection* connection = notifyManager_.FindConnection(other, &one);
      // Classes that came up meanwhile are left alone, as are those with no servers to go to.
      if (!connection || !one || connection->session || !hasServers(*one)) continue;
      if (!ConnectMarket(other, 0, false) && !one->ownServers.empty() &&
          (connection = notifyManager_.FindConnection(other, &one)))
        one->ConnectNow(FirstConnectCountdown);
    }
  } else {
    quotes->Disconnect();
    if (!quotes->Connect()) {
      // A zero session makes SendToConnection treat the class as unserved, so requests go to the
      // store.
      quotes->session = 0;
      frame_.SetReceiveProgress(-1);
    }
  }
  notifyManager_.SetTimers(true);
  return true;
}

void QuoteSession::OnDisconnectAll() {
  // every class closed and left down, the one the user had closed too
  // (closing every class runs its timer again): the timers stop after it
  notifyManager_.ToggleConnection(-1);
  notifyManager_.SetTimers(false);
}

// ---- the initial batch

void QuoteSession::InitTransfer(int serverKind) {
  // Enabled before the check on the class, so requests may be sent even if this server kind has no
  // live connection and gets no batch.
  SetRequestsEnabled(1);
  if (!IsClassServed(quotepackets::MarketClassOfServerKind(serverKind))) return;
  // One serial is used for the whole batch: it is written into the packets and also handed to the
  // frame with them.
  const int index = frame_.AdvanceRequestSerial(0);
  std::vector<std::vector<uint8_t>> batch = BuildInitialBatch(index, serverKind);
  if (!batch.empty()) frame_.PostRequestPackets(index, batch, InitialBatchFlags);
}

// The order is: initialise request, report index for kind 258, the site's version, file and frame
// requests, then the code list. Information servers get an empty batch.
std::vector<std::vector<uint8_t>> QuoteSession::BuildInitialBatch(int index, int serverKind) {
  std::vector<std::vector<uint8_t>> batch;
  if (serverKind == InformationServerKind) return batch;
  std::vector<uint8_t> initialise = quotepackets::BuildInitialiseRequest(serverKind, key_);
  // only bourses with a trading date are listed, and never the two kept apart
  const uint16_t market = InitialMarketOfKind(serverKind);
  uint8_t* payload = initialise.data() + HeadSize;
  int listed = 0;
  for (CQVBourseInfo* bourse : AllBourseInfo()) {
    const uint16_t type = static_cast<uint16_t>(bourse->type);
    if ((type & 0xF000) != market || !bourse->date) continue;
    if (std::find(std::begin(UnlistedBourses), std::end(UnlistedBourses), type) != std::end(UnlistedBourses)) continue;
    // The payload holds a 16-bit count, then entries of eight bytes from byte 4 on, type before
    // checksum: the third entry starts at 4 + 8 * 2 = 20.
    uint8_t* entry = payload + 4 + 8 * listed++;
    quotepackets::WriteI32(entry, type);
    quotepackets::WriteI32(entry + 4, bourse->crc);
  }
  // Clears everything behind the last entry, so nothing the builder had put there is sent; with
  // two entries the clearing starts at payload byte 20.
  std::fill(payload + 4 + 8 * listed, initialise.data() + initialise.size(), 0);
  quotepackets::WriteU16(payload, static_cast<uint16_t>(listed));
  // The head has one byte for the serial, so index 300 is written as 44.
  initialise[2] = static_cast<uint8_t>(index);
  quotepackets::SetRequestMarketClass(initialise.data(), static_cast<int>(initialise.size()), serverKind);
  SetProbeSwitch(false);
  batch.push_back(std::move(initialise));

  if (serverKind == QuoteServerKind) {
    // The report index is the same for every instrument: the key names the
    // entry of the information provider's section itself, so no instrument
    // is needed to fill it.
    int length = 0;
    unsigned char* info =
        BuildInfoAskData(nullptr, static_cast<uint8_t>(index), length, ReportInfoAskType, ReportInfoFormat,
                         ReportInfoKey, nullptr, "", ReportInfoFormat, ReportInfoFile);
    // A missing or short buffer leaves the report request out and the batch goes on. The bytes are
    // copied, and the buffer is freed in both cases.
    if (info && length >= HeadSize + ReportInfoClearedPayload) {
      std::vector<uint8_t> request(info, info + length);
      quotepackets::WriteU16(request.data() + 18, static_cast<uint16_t>(ReportInfoOption));
      std::fill(request.begin() + HeadSize, request.begin() + HeadSize + ReportInfoClearedPayload, 0);
      quotepackets::SetRequestMarketClass(request.data(), length, serverKind);
      batch.push_back(std::move(request));
    }
    delete[] info;
  }
  // Without a readable configuration IsSiteServerKind returns 1, so every kind that reaches this
  // point gets these requests.
  if (IsSiteServerKind(serverKind, -1)) {
    std::vector<uint8_t> version = frame_.BuildVersionRequest(index, serverKind);
    // The first four payload bytes are set to zero below, so a shorter request is left out.
    if (version.size() >= static_cast<size_t>(HeadSize + 4)) {
      quotepackets::WriteI32(version.data() + HeadSize, 0);
      quotepackets::SetRequestMarketClass(version.data(), static_cast<int>(version.size()), serverKind);
      batch.push_back(std::move(version));
    }
    loginfiles::RequestConfiguredFiles(batch, frame_.DownloadFileList(), serverKind);
    frame_.AddFrameRequests(batch);
  }
  std::vector<uint8_t> codeList = frame_.BuildCodeListRequest(index, serverKind);
  if (!codeList.empty()) batch.push_back(std::move(codeList));
  return batch;
}

// ---- lookups

std::string QuoteSession::GetLoginUser(const CommConnection* connection) {
  if (!connection) connection = notifyManager_.FindConnection(quotepackets::MarketQuotes);
  // Bounded by the field's size: a name that fills the field need not end in a zero byte.
  return connection ? std::string(connection->info.user, strnlen(connection->info.user, sizeof connection->info.user))
                    : std::string();
}

std::string QuoteSession::GetLoginPassword(const CommConnection* connection) {
  if (!connection) connection = notifyManager_.FindConnection(quotepackets::MarketQuotes);
  return connection ? std::string(connection->info.password,
                                  strnlen(connection->info.password, sizeof connection->info.password))
                    : std::string();
}

// A session alone is not enough, the connection must also report itself connected. The connection
// may be another class's that covers this one.
bool QuoteSession::IsClassServed(int marketClass) {
  CommConnection* connection = notifyManager_.FindConnectionFor(marketClass);
  return connection && connection->session && connection->IsConnected();
}

// 0 means the default way: the code has no class of its own, belongs to the default class, or is
// held by the default connection, or its connection is down.
int QuoteSession::RouteClassOf(const CodeInfo& code, int defaultClass) {
  const int marketClass = ServingClassOfCodeType(static_cast<uint16_t>(code.type));
  if (!marketClass || marketClass == defaultClass) return 0;
  CommThreadData* holder = nullptr;
  CommConnection* connection = notifyManager_.FindConnectionFor(marketClass, &holder);
  if (!connection || !holder || holder->marketClass == defaultClass) return 0;
  return connection->session && connection->IsConnected() ? marketClass : 0;
}

// Three outcomes: a class whose connection is up, 0 for the default way, or StoreRoute when the
// code's class has a connection of its own but neither it nor a covering one is up.
int QuoteSession::RouteOf(const CodeInfo& code, int defaultClass) {
  if (const int marketClass = RouteClassOf(code, defaultClass)) return marketClass;
  const int serving = ServingClassOfCodeType(static_cast<uint16_t>(code.type));
  if (!serving || serving == defaultClass || !notifyManager_.FindConnection(serving)) return 0;
  // a covering connection that is up serves it (the default one too)
  CommConnection* covering = notifyManager_.FindConnectionFor(serving);
  if (covering && covering->session && covering->IsConnected()) return 0;
  return StoreRoute;
}

// Gives the class that holds the connection, not the one asked for: a class covered by the quotes
// connection gives MarketQuotes. 0 means nothing live serves it.
int QuoteSession::ConnectionClassFor(int marketClass) {
  CommThreadData* holder = nullptr;
  CommConnection* connection = marketClass > 0 ? notifyManager_.FindConnectionFor(marketClass, &holder) : nullptr;
  return connection && holder && connection->session && connection->IsConnected() ? holder->marketClass : 0;
}

int QuoteSession::ConnectionClassOf(const CodeInfo& code, int defaultClass) {
  const int marketClass = RouteOf(code, defaultClass);
  // 0 and StoreRoute pass through unchanged, which relies on StoreRoute not being positive.
  return marketClass > 0 ? ConnectionClassFor(marketClass) : marketClass;
}

std::string QuoteSession::GetServerLabel(int serverKind) {
  CommThreadData* holder = notifyManager_.FindByServerKind(serverKind);
  return holder ? std::string(holder->connection->info.name) : std::string("未知");
}

// With marketClass -1 the server kind is compared, otherwise the class alone. A missing or
// unreadable configuration gives 1, so every server then counts as the site's.
int QuoteSession::IsSiteServerKind(int serverKind, int marketClass) {
  const char* file = notifyManager_.ConfigurationOrNull();
  const CString path = file ? CString(file) : siteconfig::DefaultConfigFile();
  if (GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) return 1;
  siteconfig::SiteInfo site;
  siteconfig::InitSiteInfo(site);
  if (siteconfig::ReadSiteInfo(site, path) <= 0) return 1;
  int siteClass = 0;
  // The site's class is the sum of its signed bytes: 1, 2 and 0 give class 3.
  for (int8_t part : site.classBytes) siteClass += part;
  if (marketClass != -1) return marketClass == siteClass ? 1 : 0;
  if (siteClass == quotepackets::MarketTrading) return 0;
  const int kind = ServerKindOfClass(siteClass);
  // A class without a server kind gives 0, which must not match a server kind of 0.
  return kind && kind == serverKind ? 1 : 0;
}

int QuoteSession::SwitchStyleTemplate(const char* name, bool redrawAll, int which) {
  std::string colour, font;
  frame_.GetStyleTemplates(colour, font);
  // Refers to one of the two local strings, so ApplyStyle gets the new name together with the
  // other template unchanged. A null name counts as empty.
  std::string& current = which == 0 ? colour : font;
  const std::string wanted = name ? name : "";
  if (current == wanted) return 0;
  current = wanted;
  frame_.ApplyStyle(colour, font);
  if (redrawAll) frame_.RedrawAllFrames();
  return 1;
}

// Copies the first matching entry's figures and returns true; the record is left untouched
// otherwise. It must have room for 60 bytes, since the last field ends at 58 + 2.
bool FindInPushList(const quotepackets::CodeInfo& code, uint8_t* record, const uint8_t* answer, int length) {
  if (!record || !answer || length < PushEntriesAt) return false;
  const int count = static_cast<int16_t>(ReadU16(answer + PushCountAt));
  auto upper = [](const char* text) {
    // Compares at most six characters without regard to case, and the bound keeps a code with no
    // zero byte from running on.
    std::string out(text, strnlen(text, 6));
    for (char& c : out) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return out;
  };
  const std::string wanted = upper(code.code);
  for (int i = 0; i < count; ++i) {
    const int at = PushEntriesAt + PushEntrySize * i;
    // The count may claim more entries than the bytes hold; the search ends at the first one that
    // does not fit.
    if (at + PushEntrySize > length) return false;
    const uint8_t* entry = answer + at;
    if (upper(reinterpret_cast<const char*>(entry + 2)) != wanted) continue;
    struct Field {
      int from, to, width;
    };
    // Bytes 8 to 31 of the entry are spread over the record: the two bytes at 24 go to 42 and
    // those at 30 to 58. Record bytes between the targets keep their values.
    constexpr Field fields[] = {{8, 12, 4},  {12, 16, 4}, {16, 20, 4}, {20, 24, 2}, {22, 26, 2},
                                {24, 42, 2}, {26, 44, 2}, {28, 46, 2}, {30, 58, 2}};
    for (const Field& field : fields) memcpy(record + field.to, entry + field.from, field.width);
    return true;
  }
  return false;
}

}  // namespace commlink

#pragma once
// The quote session of a child frame: sends the requests of charts and
// tables on the connection that serves their market class (or to the
// local store when none does, or to the relay target when the manager
// relays for another copy of the library), and handles what the
// communication manager routes back: failures and logins, notices,
// containers split into their members, answers saved to the local store
// and broadcast to the views. After a login it builds the initial request
// batch of the server kind. Views receive answers synchronously while the
// notification's buffer is valid and copy what they keep.
//
// What the session needs of its frame (the progress window, the status bar,
// the prompt and tip windows, the views to broadcast to) and of the
// program's settings it asks of a SessionFrame, which the child frame
// implements; without one nothing is shown and every request goes to
// the class it names. Main thread only: the thread that made the session
// is its main thread, and nothing is sent from another.
#include <windows.h>
#include "platform/winuser.h"
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "quotation/datalink/CommManager.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/datalink/StoreLink.h"

namespace commlink {

// Flags of SendToConnection.
constexpr int SendAskStoreToo = 0x0001;
constexpr int SendStoreOnly = 0x0008;
constexpr int SendOwnClassOnly = 0x0400;
// The requester bits of the information pages' and the frame's own requests.
constexpr int SendForeignFlags = 0x0004;
constexpr int SendFrameFlags = 0x0002;
// Flags of the initial batch: sent at once, grouped into containers.
constexpr int InitialBatchFlags = 0x1001;
// Offsets of the "QEL_GET_QELMAIN" message ids.
constexpr int LoginDoneOffset = 103;
constexpr int ServerNoticeOffset = 105;
constexpr uint16_t LoginRefusedFlag = 0x0040;
// The setting that sends requests to the local store as well and saves
// every answer ("自动从本地盘读取数据").
constexpr int AutoStoreSetting = 26209;
// The progress window's mode that keeps it open after the initial transfer.
constexpr int ProgressKeepOpenMode = 999;
// The copy of a server notice (0x010E) handed to the frame, and the offset
// of the session in it.
constexpr int ServerNoticeSize = 52;
constexpr int ServerNoticeSessionAt = 44;
struct ServerNotice {
  uint8_t bytes[ServerNoticeSize];
};
// Seconds the account notice stays up.
constexpr int AccountNoticeSeconds = 5;
// The fields of a push-list entry (0x0A02) copied into the status window's
// record, and the record's size.
constexpr int StatusQuoteRecordSize = 60;

// Whether a server's answer goes to the local store: never the pushes and
// the other types the store does not keep (0x010F, 0x0403, 0x0A01 to
// 0x0A04, 0x0A09) nor what the store itself answered; always the
// information texts and files (0x0501 to 0x0505, 0x0A08); every other type
// while "自动从本地盘读取数据" (`autoStore`, the setting's value) begins
// with "1" or the setting is missing (null).
bool SavesToStore(const void* answer, int length, const char* autoStore);
// The store's command that saves an answer, given by the id of its bytes.
quotepackets::StoreCommand SaveAnswerCommand(uint32_t answerId, int length);
// The store's command that answers a request (the id of a copy of it);
// `evenConnected` asks it to answer although a server takes the request.
quotepackets::StoreCommand AnswerRequestCommand(uint32_t requestId, int length, bool evenConnected);

// The class whose servers serve an instrument's bourse: the market bits of
// its code type as the initial transfers list them (0x1000 the quotes,
// 0x2000 Hong Kong, 0x4000 futures, 0x8000 foreign exchange, 0x5000 the
// outer markets, 0x6000 gold); 0 for any other bits.
int ServingClassOfCodeType(uint16_t codeType);

// A part of a request that goes to one market class (0: the sender's
// default way).
struct ClassRequest {
  int marketClass = 0;
  std::vector<uint8_t> packet;
};
// Splits a request of the pages by the class `classOf` gives each
// instrument it names: a container's members go in containers of their
// class (each with the container's head, in their order; a time stamp
// stays with its request), and the codes of a list request (real-time data
// and the push subscriptions, whose head names no instrument) in lists of
// their class, the bytes behind the list kept. A request naming no
// instrument, and a push subscription of every instrument (an empty list),
// go the default way. One part per class, in the order of their first
// member; a request that is not cut (one class throughout) is one part of
// the bytes as they came. Nothing for an empty or malformed packet.
std::vector<ClassRequest> SplitRequestByClass(const void* packet, int length,
                                              const std::function<int(const CodeInfo& code)>& classOf);

// The frame request record of OnFrameRequest.
struct FrameRequest {
  int32_t code;
  LPARAM first;
  LPARAM second;
};
constexpr int32_t FrameRequestFirst = 0x10000;
constexpr int32_t FrameRequestLast = 0x1FFFF;
constexpr int32_t FrameRequestKeyboard = 0x10001;
constexpr int32_t FrameRequestSend = 0x10002;

// The quote login flags of the last quote login and the delayed-quote
// interval of the Hong Kong class (0 without delay), program-wide.
uint16_t QuoteLoginFlags();
int DelayedQuoteInterval();

// What the session asks of the child frame and the program around it.
// Every operation has a default that shows nothing and changes nothing.
class SessionFrame {
 public:
  virtual ~SessionFrame() = default;

  // The progress window shared with the frame code.
  virtual bool ProgressOpen() { return false; }
  virtual bool ProgressClosing() { return false; }
  virtual bool ProgressFinalPhase() { return false; }
  virtual int ProgressMode() { return 0; }
  virtual void SetProgressText(const std::string& text) {}
  virtual void SetProgressBar(double fraction) {}
  virtual void CloseProgress() {}
  // The status bar's receive indicator: a fraction, 1 when logged in, -1
  // for a lost connection.
  virtual void SetReceiveProgress(double fraction) {}
  // The frame's prompt window, the floating data tip at a screen point and
  // the centred account notice.
  virtual void ShowTipText(const std::string& text) {}
  virtual void ShowDataTip(const std::string& title, const std::string& text, POINT at) {}
  virtual void ShowAccountNotice(const std::string& text, int seconds) {}
  // The frame's client area in screen coordinates.
  virtual RECT ClientScreenRect() { return RECT{}; }
  // Starts the 10 ms timer of the first window of the frame's level.
  virtual void StartFrontWindowTimer() {}
  // Posts "QEL_GET_QELMAIN" to the frame's own window (values only, never
  // an address).
  virtual void PostToFrame(int parameter, LPARAM value) {}
  // A server notice (the frame's reconnect), as a copy the frame keeps as
  // long as it needs; called on the session's thread, the window thread.
  virtual void OnServerNotice(const ServerNotice& notice) {}
  virtual void DestroyFrame() {}
  // Whether a window message waits, and one call of the application's idle
  // handler (false when it wants no more calls).
  virtual bool MessageWaiting() { return true; }
  virtual bool RunIdle(int count) { return false; }
  virtual void OpenKeyboardWizardOnKey(LPARAM first, LPARAM second) {}

  // The program's settings and tables.
  virtual bool IsMultiMarket() { return true; }
  // A setting's value; null when the setting is missing.
  virtual const char* SettingValue(int id) { return nullptr; }
  virtual void ClearChartNameList() {}
  // Removes the bourses listed for removal; how many were removed.
  virtual int RemoveListedBourses() { return 0; }
  virtual void RebuildKeyboardCodes() {}
  // The window that relayed requests go to; null when there is none.
  virtual HWND RelayTarget() { return nullptr; }

  // The initial batch.
  virtual int AdvanceRequestSerial(int step) { return 0; }
  virtual void PostRequestPackets(int index, const std::vector<std::vector<uint8_t>>& packets, int flags) {}
  // The version request built from "clientversion.ini"; empty when none.
  virtual std::vector<uint8_t> BuildVersionRequest(int index, int serverKind) { return {}; }
  // The download file list of the chart settings ("name" or "name:text"),
  // asked for after a login.
  virtual std::vector<CString> DownloadFileList() { return {}; }
  virtual void AddFrameRequests(std::vector<std::vector<uint8_t>>& batch) {}
  // The request for the pages' current code list, of the instruments the
  // server kind's class serves; empty when it names none.
  virtual std::vector<uint8_t> BuildCodeListRequest(int index, int serverKind) { return {}; }

  // The colour and font templates of the current page style, applying a
  // style with other templates, and redrawing every child frame.
  virtual void GetStyleTemplates(std::string& colour, std::string& font) {}
  virtual void ApplyStyle(const std::string& colour, const std::string& font) {}
  virtual void RedrawAllFrames() {}

  // Hands an answer to the frame's page views (or the child frames' quote
  // views), the alarm list, the broker list and the history window.
  virtual void BroadcastToViews(quotepackets::CommNotifyData& notify, WPARAM parameter) {}
};

class QuoteSession : public CCommDataNotify {
 public:
  explicit QuoteSession(CCommDataManager& manager, SessionFrame* frame = nullptr);
  ~QuoteSession() override;
  QuoteSession(const QuoteSession&) = delete;
  QuoteSession& operator=(const QuoteSession&) = delete;

  // The local store session answers requests no connection takes; 0: none.
  void SetStore(CQVDiskCommunication* link, uint32_t session);
  // The base of the frame's "QEL_GET_QELMAIN" message ids.
  int messageId = 0;
  // The key of the frame in its requests: an id of the platform's id table.
  uint32_t Key() const { return key_; }

  // Call point of the handler of the files and data that servers send at
  // login: every answer that is not a login, notice or container is handed
  // to it (with its received length and session) before it is saved.
  std::function<void(quotepackets::CommNotifyData& notify, int received, uint32_t session)> receivedDataHandler;

  // Sends a request of a class (0: the packet's own); dropped while the
  // request gate is closed or when the packet names no class.
  int SendRequest(const void* packet, int length, int flags, int marketClass);
  int SendToConnection(const void* packet, int length, int flags, int marketClass);
  // Requests of the information pages: flags 4, the packet's own class.
  int SendForeignRequest(const void* packet, int length);
  // "QEL_ZiXun_Data_Request": the length in the first parameter, the packet
  // in the second.
  int OnInfoDataRequest(WPARAM length, LPARAM packet) {
    return SendForeignRequest(reinterpret_cast<const void*>(packet), static_cast<int>(length));
  }
  // Information requests over HTTP through the download module.
  bool SendInfoRequest(const void* packet, int length);
  // The frame's own request codes 0x10000 to 0x1FFFF.
  int OnFrameRequest(const FrameRequest& request);
  // Whether a notification comes from the local store; without one,
  // whether class 1 has no connection or no session.
  bool IsLocalAnswer(const quotepackets::CommNotifyData* notify);

  // A notification routed by the manager; 0 for a parameter or no record.
  LRESULT OnQuoteData(WPARAM parameter, quotepackets::CommNotifyData* notify) override;
  // The frame's "QEL Comm Data" handler: the manager routes back to this.
  LRESULT OnCommNotify(WPARAM parameter, LPARAM value) { return notifyManager_.OnCommData(this, parameter, value); }

  // The communication settings command: every holder's timer stops while
  // the library's settings sheet is open; after OK the site's class
  // connects again (every class disconnected first), after Cancel the
  // connections go on as they were. Then the timers run again. And
  // "断开所有". Whether the settings were confirmed.
  bool OnCommSettings();
  void OnDisconnectAll();

  // Opens the request gate and posts the initial batch of a server kind
  // whose class is served.
  void InitTransfer(int serverKind);
  std::vector<std::vector<uint8_t>> BuildInitialBatch(int index, int serverKind);

  void AddCommDataReceiver(HWND window);
  void RemoveCommDataReceiver(HWND window);

  std::string GetLoginUser(const CommConnection* connection = nullptr);
  std::string GetLoginPassword(const CommConnection* connection = nullptr);
  bool IsClassServed(int marketClass);
  // The class whose live connection serves an instrument's requests: its
  // serving class (ServingClassOfCodeType), when that class's own
  // connection, or one whose login covers the class, is up and is not the
  // connection of `defaultClass`; 0 otherwise (the default way).
  int RouteClassOf(const CodeInfo& code, int defaultClass);
  // RouteClassOf, and StoreRoute for an instrument whose serving class has
  // a connection holder of its own, other than `defaultClass`'s, while
  // neither it nor a connection covering the class is up: the local store
  // answers it, as it answers what no connection serves (the connection of
  // `defaultClass` knows none of that class's instruments).
  int RouteOf(const CodeInfo& code, int defaultClass);
  static constexpr int StoreRoute = -1;
  // The class of the connection that takes a class's requests: its own
  // while it is up, else the one whose login covers it (FindConnectionFor);
  // 0 while none is up.
  int ConnectionClassFor(int marketClass);
  // RouteOf, the class given as that of the connection it names
  // (ConnectionClassFor): the codes of two classes one connection serves
  // have one class there, as one subscription of pushes of that connection
  // names them all (each subscription replaces the one before).
  int ConnectionClassOf(const CodeInfo& code, int defaultClass);
  int CountConnectedClasses() { return notifyManager_.CountConnections(); }
  std::string GetServerLabel(int serverKind);
  // Whether the server kind (with -1 as class) or the class belongs to the
  // site's market class; 1 when the site record cannot be read.
  int IsSiteServerKind(int serverKind, int marketClass);

  // Applies the page style with another colour (which 0) or font (which 1)
  // template; 0 when the style already has it.
  int SwitchStyleTemplate(const char* name, bool redrawAll, int which);

  int broadcasts = 0;
  int saves = 0;

 private:
  void ShowReceiveProgress(const quotepackets::CommNotifyData& notify);
  void OnFailed(const quotepackets::CommNotifyData& notify);
  LRESULT OnReady(const quotepackets::CommNotifyData& notify);
  LRESULT OnIdle();
  void Dispatch(quotepackets::CommNotifyData& notify);
  int HandleLogin(const quotepackets::CommNotifyData& notify, const uint8_t* answer, int length);
  void ShowNotice(const quotepackets::CommNotifyData& notify, const uint8_t* answer, int length);
  void Save(uint32_t answerId, const uint8_t* answer, int length);
  void Broadcast(quotepackets::CommNotifyData& notify);
  int Relay(uint32_t session, const void* packet, int length);
  std::string MarketLabel(uint32_t session);
  bool AutoStoreOn(bool whenMissing);

  SessionFrame ownFrame_;
  SessionFrame& frame_;
  CQVDiskCommunication* link_ = nullptr;
  uint32_t storeSession_ = 0;
  uint32_t key_ = 0;
  bool lastAskStore_ = false;
  int containerDepth_ = 0;  // containers being split by Dispatch
  DWORD mainThread_;
  std::vector<HWND> receivers_;
};

// Copies the push-list entry of an instrument (its code compared as upper
// case text) from a 0x0A02 answer into the status window's record of at
// least StatusQuoteRecordSize bytes; false when it is not listed.
bool FindInPushList(const quotepackets::CodeInfo& code, uint8_t* record, const uint8_t* answer, int length);

}  // namespace commlink

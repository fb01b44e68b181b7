#pragma once
// What the program's quote session (commlink::QuoteSession) shows and asks
// of the program: a server's text notice in the prompt window, the
// connections' summary in the data tip after a failed login, the account
// notice centred over the main window for a few seconds, a server's
// notice that moves a session, handed to the frames' reconnect, and the
// members of a container, handed to the pages. Main thread only.
#include <afxwin.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "quotation/datalink/QuoteSession.h"
#include "quotation/foundation/helpers/ThreadTimer.h"

namespace qshell {

class PromptDialog;

// The road of a page's request (the page frames' send routine): nothing
// goes out while the request switch is off (the page-data flag, off while a
// page is being built), on any connection; otherwise each instrument's part
// goes where `classOf` says: 0 the link (the gold class, and what names no
// instrument), a class to that class's session, the store route to the
// local store alone (through the link, flag 8). A request for the store
// alone goes to the link whole. The bytes sent on connections.
struct PagesRequestRoad {
  std::function<int(const void* packet, int length, int flags, int market)> link;
  std::function<int(const CodeInfo& code)> classOf;
  std::function<int(const void* packet, int length, int flags, int marketClass)> session;
  // told of every part sent to a class's session or, as the store route,
  // to the store alone
  std::function<void(int marketClass, int sent)> routed;
  // told when a part that subscribes pushes left on a class's session
  // (that session's subscription replaced); without it the session's
  // subscription is forgotten whole
  std::function<void(int marketClass)> replaced;
};
// Whether a request, or a member of a request container, subscribes pushes
// (a batch that replaces its session's subscription).
bool CarriesPushSubscription(const uint8_t* packet, int length);
int SendPagesRequest(const PagesRequestRoad& road, const void* packet, int length, int flags, int market);

// The session's one subscription of pushes (PushSubscription) by class:
// each class's codes in a subscription of their own, for the class
// `classOf` gives them (the class whose live session, or a session whose
// login covers it, serves them); the codes of the link's class and of a
// class without a session of its own together for the link (class 0). The
// codes of a class that is down (QuoteSession::StoreRoute) are in no part:
// the local store answers them, and the link's server knows none of them.
// A class the subscription names none of gets no part (an empty
// subscription would stand for every instrument), nor does a subscription
// that names none. In the order of each class's first code.
std::vector<commlink::ClassRequest> SplitPushSubscription(const std::vector<uint8_t>& request,
                                                          const std::function<int(const CodeInfo& code)>& classOf);
// Where the parts of the subscription go: the link's part on the link
// itself, each other class's on that class's session.
struct PushSubscriptionRoad {
  std::function<bool(const void* packet, int length)> link;
  std::function<int(const CodeInfo& code)> classOf;
  std::function<int(const void* packet, int length, int flags, int marketClass)> session;
  // told of every part: its class (0 the link), its codes, whether it left
  std::function<void(int marketClass, int codes, bool sent)> routed;
  // the part each class's session took last (0 the link's), when kept: a
  // part the same as it stays unsent (that session's subscription is it
  // already), a part that left replaces it
  std::map<int, std::vector<uint8_t>>* lastSent = nullptr;
  // told of a part that stayed unsent, the same as the last one
  std::function<void(int marketClass, int codes)> unchanged;
};
// Sends the parts; whether every part left or was its session's already
// (without classOf or session the whole goes on the link).
bool SendPushSubscription(const PushSubscriptionRoad& road, const std::vector<uint8_t>& request);

// The host and port a server moved a session to, and the session, from a
// notice copy; false when the copy names no session, host or port.
bool ReadMovedSession(const commlink::ServerNotice& notice, std::string* host, int* port, uint32_t* session);

class CQuoteLinkSessionFrame : public commlink::SessionFrame {
 public:
  CQuoteLinkSessionFrame();
  ~CQuoteLinkSessionFrame() override;

  // The window the account notice is centred over.
  std::function<CWnd*()> mainWindow;
  // Reconnects the session `connection` to host:port (from the window
  // thread's message loop, never inside the notification of the move).
  std::function<void(const CString& host, int port, uint32_t connection)> reconnect;
  // Hands a container's member to the pages (the notification as a whole
  // reached them as the message it came in).
  std::function<void(quotepackets::CommNotifyData& member)> relayMember;
  // A session of the server kind logged in: called once the notification
  // that told it has returned (the program starts the class's initial
  // transfer then).
  std::function<void(int serverKind)> loginDone;
  // Sends the initial batch of a class (a container of its requests, the
  // class in its routing byte) on that class's connection; the bytes sent.
  std::function<int(const std::vector<uint8_t>& container, int marketClass, int flags)> sendBatch;
  // The base of the session's "QEL_GET_QELMAIN" ids (its messageId).
  int messageId = 0;
  // Whether the program traces what it shows.
  bool trace = false;
  // The notification of the message being handled; the answers the session
  // broadcasts other than this one are a container's members.
  const quotepackets::CommNotifyData* handled = nullptr;

  void ShowTipText(const std::string& text) override;
  void ShowAccountNotice(const std::string& text, int seconds) override;
  // The data tip at a screen point, its right and bottom edges there (the
  // failure tip of the connections over the status bar's corner).
  void ShowDataTip(const std::string& title, const std::string& text, POINT at) override;
  // The main window's client area on the screen (empty without one).
  RECT ClientScreenRect() override;
  void OnServerNotice(const commlink::ServerNotice& notice) override;
  void BroadcastToViews(quotepackets::CommNotifyData& notify, WPARAM parameter) override;
  // A login (id + 103, the server kind in the value's high word) is kept
  // for loginDone; the other values are not the program's.
  void PostToFrame(int parameter, LPARAM value) override;
  int AdvanceRequestSerial(int step) override;
  // The packets of a class's initial batch in one container, sent at once
  // through sendBatch.
  void PostRequestPackets(int index, const std::vector<std::vector<uint8_t>>& packets, int flags) override;
  std::vector<CString> DownloadFileList() override;
  // The pages' current code list (every view's instruments) of the class
  // of the server kind, as a subscription of their pushes on the class's
  // session with the batch's index, marked with the class; empty when the
  // pages show none of the class's instruments (a subscription naming
  // none would stand for every instrument). The class's instruments are
  // those connectionClassOf gives it (those of the classes its login covers
  // too, as the session's subscription goes by class); without it, those
  // whose bourse it serves itself.
  std::vector<uint8_t> BuildCodeListRequest(int index, int serverKind) override;
  // The class of the connection an instrument's pushes go on (0 the link's).
  std::function<int(const CodeInfo& code)> connectionClassOf;
  // Told once a class's initial batch with its code list left: the class
  // and the codes as the session's subscription names them for it (what
  // that session is subscribed to now).
  std::function<void(int marketClass, const std::vector<uint8_t>& subscription)> codeListSent;
  // Tells loginDone of the logins kept (their timer's call).
  void FollowLogins();

  // The account notice window (null before the first notice); for tests.
  PromptDialog* AccountNotice() const { return m_notice.get(); }
  // Hides the account notice (its timer's end).
  void HideAccountNotice();
  // Destroys the account notice window (at the close, while the windows
  // around it still stand); moves not yet followed are dropped.
  void Release();
  // Follows the moves of sessions the servers asked for (their timer's
  // call, once the notification that brought them has returned).
  void FollowMoves();

 private:
  std::unique_ptr<PromptDialog> m_notice;
  ThreadTimer m_timer;
  // a move is followed after the notification that brought it: the session
  // is never closed from inside one of its own notifications
  std::vector<commlink::ServerNotice> m_moves;
  ThreadTimer m_moveTimer;
  // the server kinds of logins not yet told
  std::vector<int> m_logins;
  ThreadTimer m_loginTimer;
  // the code list of the batch being built: its class and its codes as
  // the session's subscription names them
  int m_codeListClass = 0;
  std::vector<uint8_t> m_codeList;
  std::vector<uint8_t> m_codeListRequest;  // the request as the batch carries it
  // traced: the data tip's appearance, looked for until it shows
  ThreadTimer m_tipTimer;
  int m_tipLooks = 0;
};

}  // namespace qshell

/*
 * Routes the pages' requests to the connections that serve them and carries out what the quote
 * session asks of the program. Requests and push subscriptions are split by market class, class 0
 * leaving on the link and the other classes on their own sessions, through the callbacks of a road
 * structure. The frame class shows notices and tips, and queues moves and logins until a
 * zero-delay timer hands them on. A batch's code list is confirmed only if BuildCodeListRequest
 * ran before PostRequestPackets, since the two share the list kept between them.
 */
#include "quotation/shell/QuoteLinkSession.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "platform/winstr.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/controls/dialogs/DataTip.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/foundation/stocks/AnswerTypes.h"
#include "quotation/grid/PushSubscription.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/PromptWindows.h"
#include "quotation/shell/QuoteLink.h"

namespace qshell {

namespace {
// The moved-session notice: the host (20 characters) at 20, the port at 40.
constexpr int MovedHostAt = 20, MovedHostLength = 20, MovedPortAt = 40;

}  // namespace

// The host field need not end in a zero: strnlen stops at its 20 characters, so a host that fills
// the field does not run on into the port. The outputs are written even when the answer is false,
// so use them only on true.
bool ReadMovedSession(const commlink::ServerNotice& notice, std::string* host, int* port, uint32_t* session) {
  const char* text = reinterpret_cast<const char*>(notice.bytes + MovedHostAt);
  host->assign(text, strnlen(text, MovedHostLength));
  *port = quotepackets::ReadU16(notice.bytes + MovedPortAt);
  *session = static_cast<uint32_t>(quotepackets::ReadI32(notice.bytes + commlink::ServerNoticeSessionAt));
  return *session && !host->empty() && *port > 0;
}

// The packet's own type is tested first; failing that, one subscribing member of the container is
// enough. Fewer than the two type bytes is no subscription.
bool CarriesPushSubscription(const uint8_t* packet, int length) {
  auto isSubscription = [](const uint8_t* bytes, int size) {
    if (!bytes || size < 2) return false;
    const uint16_t type = quotepackets::ReadU16(bytes);
    return type == answertype::Push || type == answertype::PushDeferred;
  };
  if (isSubscription(packet, length)) return true;
  bool carries = false;
  if (packet)
    quotepackets::SplitContainer(
        packet, length, [&](const uint8_t* member, int size) { carries = carries || isSubscription(member, size); });
  return carries;
}

// The answer adds up what the link and the sessions report. In a split request the store's part is
// not added, so one whose parts are all for the store answers 0 although it was handed on.
int SendPagesRequest(const PagesRequestRoad& road, const void* packet, int length, int flags, int market) {
  if (!road.link || !packet || length <= 0 || !IsPageLoading()) return 0;
  // a request for the local store alone is the link's to hand on
  if (!road.session || !road.classOf || (flags & CQuoteLink::StoreOnlyFlag))
    return road.link(packet, length, flags, market);
  const std::vector<commlink::ClassRequest> parts = commlink::SplitRequestByClass(packet, length, road.classOf);
  // With nothing to divide, the packet goes out as it came. A single part of another class still
  // takes the loop, since it has to leave on that class's session.
  if (parts.empty() || (parts.size() == 1 && parts.front().marketClass == 0))
    return road.link(packet, length, flags, market);
  int sent = 0;
  for (const commlink::ClassRequest& part : parts) {
    const int size = static_cast<int>(part.packet.size());
    if (part.marketClass == commlink::QuoteSession::StoreRoute) {
      road.link(part.packet.data(), size, flags | CQuoteLink::StoreOnlyFlag, market);
      if (road.routed) road.routed(commlink::QuoteSession::StoreRoute, 0);
    } else if (!part.marketClass) {
      sent += road.link(part.packet.data(), size, flags, market);
    } else {
      const int out = road.session(part.packet.data(), size, flags, part.marketClass);
      sent += out;
      // a batch that reset that class's session's subscription (a chart's
      // that resets and subscribes): the next one goes out, as on the link
      if (out > 0 && CarriesPushSubscription(part.packet.data(), size)) {
        // When the session reports 0 bytes this is skipped, and what is remembered of its
        // subscription stands.
        if (road.replaced) road.replaced(part.marketClass);
        else GetPushSubscription().Forget();
      }
      if (road.routed) road.routed(part.marketClass, out);
    }
  }
  return sent;
}

namespace {
// The subscription's head: the number of its codes at 16, the codes from 20.
constexpr int SubscriptionCountAt = 16;
constexpr int SubscriptionCodesAt = 20;

// A request shorter than its 20-byte head counts as naming no codes, so the count at 16 is read
// only when it is there.
int SubscriptionCodes(const std::vector<uint8_t>& request) {
  return request.size() >= SubscriptionCodesAt ? quotepackets::ReadU16(request.data() + SubscriptionCountAt) : 0;
}
}  // namespace

// An empty result means there is nothing to send: no codes, no classOf, or every code in a class
// that is down.
std::vector<commlink::ClassRequest> SplitPushSubscription(const std::vector<uint8_t>& request,
                                                          const std::function<int(const CodeInfo& code)>& classOf) {
  if (SubscriptionCodes(request) <= 0 || !classOf) return {};
  // a class that is down gets no part: the store answers its instruments
  // and keeps no subscription, and the link's server knows none of them (a
  // part naming only those would subscribe every instrument it has); its
  // codes go to its own session again with its code list at its login
  std::vector<commlink::ClassRequest> parts =
      commlink::SplitRequestByClass(request.data(), static_cast<int>(request.size()), classOf);
  // The removal keeps the order of the remaining parts: from class 0, the store route and class 5,
  // classes 0 and 5 are left in that order.
  parts.erase(std::remove_if(parts.begin(), parts.end(),
                             [](const commlink::ClassRequest& part) {
                               return part.marketClass == commlink::QuoteSession::StoreRoute ||
                                      SubscriptionCodes(part.packet) <= 0;
                             }),
              parts.end());
  return parts;
}

// With lastSent kept, a repeated call sends only what is missing. If the link's part left and
// class 5 reported 0 bytes, the answer is false and only class 5's entry is erased; the same
// request again skips the link and tries class 5 alone.
bool SendPushSubscription(const PushSubscriptionRoad& road, const std::vector<uint8_t>& request) {
  if (!road.link || SubscriptionCodes(request) <= 0) return false;
  std::vector<commlink::ClassRequest> parts;
  // Both callbacks are needed for a split. Without them the whole is one part of class 0, so an
  // empty road.session is not called below.
  if (road.classOf && road.session) parts = SplitPushSubscription(request, road.classOf);
  else parts.push_back({0, request});
  // No parts answers false, so a subscription whose classes are all down is not reported as sent.
  bool all = !parts.empty();
  for (const commlink::ClassRequest& part : parts) {
    if (road.lastSent) {
      auto last = road.lastSent->find(part.marketClass);
      // The bytes are compared, so the same codes in another order count as a change.
      if (last != road.lastSent->end() && last->second == part.packet) {
        if (road.unchanged) road.unchanged(part.marketClass, SubscriptionCodes(part.packet));
        continue;
      }
    }
    const int length = static_cast<int>(part.packet.size());
    const bool sent = part.marketClass ? road.session(part.packet.data(), length, 0, part.marketClass) > 0
                                       : road.link(part.packet.data(), length);
    if (road.routed) road.routed(part.marketClass, SubscriptionCodes(part.packet), sent);
    if (road.lastSent) {
      // a part that did not leave leaves that session's subscription unknown
      if (sent) (*road.lastSent)[part.marketClass] = part.packet;
      else road.lastSent->erase(part.marketClass);
    }
    all = all && sent;
  }
  return all;
}

CQuoteLinkSessionFrame::CQuoteLinkSessionFrame() = default;

CQuoteLinkSessionFrame::~CQuoteLinkSessionFrame() { Release(); }

// The timers' callbacks hold this object, so they are stopped along with the queues they serve.
// The destructor calls this again after an earlier call at the close.
void CQuoteLinkSessionFrame::Release() {
  m_loginTimer.Stop();
  m_logins.clear();
  m_timer.Stop();
  m_tipTimer.Stop();
  m_notice.reset();
  m_moveTimer.Stop();
  m_moves.clear();
}

void CQuoteLinkSessionFrame::ShowTipText(const std::string& text) {
  if (trace)
    printf("Quotation: the prompt window shows the server's text %s\n", platform::GbkToUtf8(text.c_str()).c_str());
  COpenPromptThread::ShowPrompt(text.c_str());
}

// The window is made again if it no longer exists. When it cannot be created, m_notice goes back
// to null, no timer is started and the next notice tries afresh.
void CQuoteLinkSessionFrame::ShowAccountNotice(const std::string& text, int seconds) {
  // one window, made on the first notice and used again
  if (!m_notice || !m_notice->Exists()) {
    m_notice = MakePromptDialog();
    if (!m_notice || !m_notice->Create(text.c_str())) {
      m_notice.reset();
      return;
    }
  } else {
    m_notice->SetPromptText(text.c_str());
  }
  CWnd* window = m_notice->Window();
  CWnd* over = mainWindow ? mainWindow() : nullptr;
  if (window && ::IsWindow(window->GetSafeHwnd()))
    window->CenterWindow(over && ::IsWindow(over->GetSafeHwnd()) ? over : nullptr);
  m_notice->ShowPrompt(SW_SHOW);
  m_timer.Start(static_cast<UINT>(seconds) * 1000, [this] { HideAccountNotice(); });
  if (!trace) return;
  CRect at;
  if (window && ::IsWindow(window->GetSafeHwnd())) window->GetWindowRect(&at);
  printf("Quotation: the account notice shows %s for %d seconds, %s, its centre at %d,%d\n",
         platform::GbkToUtf8(text.c_str()).c_str(), seconds, m_notice->IsShown() ? "shown" : "not shown",
         at.CenterPoint().x, at.CenterPoint().y);
}

// GetClientRect measures from 0,0 and ClientToScreen shifts both corners: an 800 by 600 client
// area whose corner is at 100,50 gives 100,50-900,650.
RECT CQuoteLinkSessionFrame::ClientScreenRect() {
  CWnd* main = mainWindow ? mainWindow() : nullptr;
  CRect client(0, 0, 0, 0);
  if (!main || !::IsWindow(main->GetSafeHwnd())) return client;
  main->GetClientRect(&client);
  main->ClientToScreen(&client);
  return client;
}

// The tip is popped up whether or not tracing is on; everything after that only reports on it.
void CQuoteLinkSessionFrame::ShowDataTip(const std::string& title, const std::string& text, POINT at) {
  CWnd* main = mainWindow ? mainWindow() : nullptr;
  CQVDataTip* tip = PopupDataTip(at.x, at.y, title.c_str(), text.c_str(),
                                 DTF_ATPOINT | DTF_RIGHTALIGN | DTF_BOTTOMALIGN, main, FALSE);
  if (!trace) return;
  std::string shown = text;
  // Line breaks become bars so that the trace stays on one line. The replacement contains no line
  // break, so searching on from the same place comes to an end.
  for (size_t cut = shown.find("\r\n"); cut != std::string::npos; cut = shown.find("\r\n", cut))
    shown.replace(cut, 2, " | ");
  printf("Quotation: the data tip %s shows %s at %d,%d%s\n", platform::GbkToUtf8(title.c_str()).c_str(),
         platform::GbkToUtf8(shown.c_str()).c_str(), static_cast<int>(at.x), static_cast<int>(at.y),
         tip ? "" : ", no tip window");
  fflush(stdout);
  if (!tip) return;
  // the tip comes up after its short delay: told once it is on the screen
  m_tipLooks = 0;
  m_tipTimer.Start(50, [this, tip, main] {
    // The pointer is compared with the visible tip before it is used, so a tip that has gone
    // meanwhile is not touched.
    const bool shown = CQVDataTip::VisibleTip() == tip && ::IsWindowVisible(tip->GetSafeHwnd());
    // The looks are 50 ms apart, and the 400th without success falls through to report the tip as
    // not shown, with an empty rectangle.
    if (!shown && ++m_tipLooks < 400) return;  // 20 s: a loaded machine
    m_tipTimer.Stop();
    CRect window(0, 0, 0, 0), client(0, 0, 0, 0);
    if (shown) tip->GetWindowRect(&window);
    if (main && ::IsWindow(main->GetSafeHwnd())) {
      main->GetClientRect(&client);
      main->ClientToScreen(&client);
    }
    CRect both(0, 0, 0, 0);
    // The tip is inside when cutting it to the client area changes nothing. In a client area
    // ending at 900, a tip from 700 to 890 stays whole, while one reaching 910 is cut to 900 and
    // no longer equal.
    const bool inside = shown && both.IntersectRect(&window, &client) && both.EqualRect(&window);
    printf("Quotation: the data tip is %s, its window %d,%d-%d,%d %s the main window's client area\n",
           shown ? "on the screen" : "not shown", static_cast<int>(window.left), static_cast<int>(window.top),
           static_cast<int>(window.right), static_cast<int>(window.bottom), inside ? "inside" : "not inside");
    fflush(stdout);
  });
}

// The window is only hidden, so the next notice finds it and changes its text. Stopping the timer
// makes it fire once per notice.
void CQuoteLinkSessionFrame::HideAccountNotice() {
  m_timer.Stop();
  CWnd* window = m_notice ? m_notice->Window() : nullptr;
  if (window && ::IsWindow(window->GetSafeHwnd())) window->ShowWindow(SW_HIDE);
  if (trace) printf("Quotation: the account notice went away\n");
}

// The notice is read here only to turn away unusable ones; FollowMoves reads the queued copy
// again. Notices that arrive before the timer fires share one run.
void CQuoteLinkSessionFrame::OnServerNotice(const commlink::ServerNotice& notice) {
  std::string host;
  int port = 0;
  uint32_t session = 0;
  if (!ReadMovedSession(notice, &host, &port, &session) || !reconnect) return;
  m_moves.push_back(notice);
  if (!m_moveTimer.Running()) m_moveTimer.Start(0, [this] { FollowMoves(); });
}

void CQuoteLinkSessionFrame::FollowMoves() {
  m_moveTimer.Stop();
  std::vector<commlink::ServerNotice> moves;
  // The queue is taken over before any reconnect, so a notice arriving during one goes into the
  // emptied queue and starts the timer again without disturbing this loop.
  moves.swap(m_moves);
  for (const commlink::ServerNotice& notice : moves) {
    std::string host;
    int port = 0;
    uint32_t session = 0;
    // a move of a session the link has left already is not followed there
    if (ReadMovedSession(notice, &host, &port, &session) && reconnect) reconnect(host.c_str(), port, session);
  }
}

void CQuoteLinkSessionFrame::BroadcastToViews(quotepackets::CommNotifyData& notify, WPARAM) {
  // The comparison is by address: the container being handled is passed over, while its members
  // are other objects and go on.
  if (&notify == handled || !relayMember) return;
  relayMember(notify);
}

void CQuoteLinkSessionFrame::PostToFrame(int parameter, LPARAM value) {
  if (parameter != messageId + commlink::LoginDoneOffset || !loginDone) return;
  // The cast to 32 bits comes before the shift, so the kind is the unsigned high word: 0x00050001
  // gives 5.
  m_logins.push_back(static_cast<int>(static_cast<uint32_t>(value) >> 16));
  // the transfer starts from the message loop, as a posted message would
  if (!m_loginTimer.Running()) m_loginTimer.Start(0, [this] { FollowLogins(); });
}

void CQuoteLinkSessionFrame::FollowLogins() {
  m_loginTimer.Stop();
  std::vector<int> logins;
  logins.swap(m_logins);
  for (int serverKind : logins)
    if (loginDone) loginDone(serverKind);
}

int CQuoteLinkSessionFrame::AdvanceRequestSerial(int step) { return ::AdvanceRequestSerial(step); }

// The container is an 18-byte head, then a two-byte size per packet, low byte first, then the
// packets. Packets of 40 and 300 bytes give a count of 2 at 16, sizes 28 00 2C 01 in hex, bodies
// from 22 and 362 bytes in all.
void CQuoteLinkSessionFrame::PostRequestPackets(int index, const std::vector<std::vector<uint8_t>>& packets,
                                                int flags) {
  if (packets.empty() || !sendBatch) return;
  // the batch is of one server kind: its class is in the routing byte of
  // its requests
  const int marketClass = GetRequestMarketClass(packets.front().data(), static_cast<int>(packets.front().size()));
  if (marketClass <= 0) return;
  constexpr int SizesAt = 18;
  std::vector<uint8_t> container(SizesAt, 0);
  quotepackets::WriteU16(container.data(), ContainerType);
  container[2] = static_cast<uint8_t>(index);
  // The class sits above the two low bits, which stay 0: class 5 is written as 20.
  container[3] = static_cast<uint8_t>(marketClass << 2);
  int count = 0;
  for (const std::vector<uint8_t>& packet : packets) {
    // A size has to fit two bytes. The loop that appends the bodies makes the same test; if the
    // two differed, sizes and bodies would no longer match.
    if (packet.empty() || packet.size() > 0xFFFF) continue;
    container.push_back(static_cast<uint8_t>(packet.size()));
    container.push_back(static_cast<uint8_t>(packet.size() >> 8));
    ++count;
  }
  quotepackets::WriteU16(container.data() + 16, static_cast<uint16_t>(count));
  for (const std::vector<uint8_t>& packet : packets)
    if (!packet.empty() && packet.size() <= 0xFFFF) container.insert(container.end(), packet.begin(), packet.end());
  const int sent = sendBatch(container, marketClass, flags);
  // the code list built for the batch went with it
  const bool listed = m_codeListClass == marketClass && !m_codeList.empty() &&
                      std::find(packets.begin(), packets.end(), m_codeListRequest) != packets.end();
  if (sent > 0 && listed && codeListSent) codeListSent(marketClass, m_codeList);
  // The list is dropped whether or not the batch left, so a later batch cannot confirm it.
  m_codeListClass = 0;
  m_codeList.clear();
  m_codeListRequest.clear();
  if (trace) {
    printf("Quotation: the initial batch of market class %d went out with %d requests%s\n", marketClass, count,
           sent > 0 ? "" : ", not sent");
    fflush(stdout);
  }
}

std::vector<CString> CQuoteLinkSessionFrame::DownloadFileList() { return GetPublicData()->DownloadFileList(); }

// Two forms of the same codes come out of this: the request that the batch carries, and the
// subscription form that PostRequestPackets hands to codeListSent once the batch has left.
std::vector<uint8_t> CQuoteLinkSessionFrame::BuildCodeListRequest(int index, int serverKind) {
  const int marketClass = quotepackets::MarketClassOfServerKind(serverKind);
  // Cleared before the codes are collected, so an empty result leaves no earlier list waiting.
  m_codeListClass = 0;
  m_codeList.clear();
  m_codeListRequest.clear();
  std::vector<CodeInfo> codes;
  for (const CodeInfo& code : GetPushSubscription().Collect()) {
    const int to = connectionClassOf ? connectionClassOf(code)
                                     : commlink::ServingClassOfCodeType(static_cast<uint16_t>(code.type));
    // A server kind without a class gives 0 and takes no codes, not even those of the link.
    if (marketClass && to == marketClass) codes.push_back(code);
  }
  if (codes.empty()) return {};
  std::vector<uint8_t> request = MakePushRequestOfCodes(codes, index, 1);
  SetRequestMarketClass(request.data(), static_cast<int>(request.size()), serverKind);
  m_codeListClass = marketClass;
  m_codeList = PushSubscription::BuildRequest(codes);
  // Copied after the class is marked: PostRequestPackets looks for this copy byte for byte, and
  // one taken earlier could fail to match.
  m_codeListRequest = request;
  return request;
}

}  // namespace qshell

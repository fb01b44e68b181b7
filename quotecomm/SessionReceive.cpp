// Receiving: the scanner that cuts the byte stream into packets, the login
// step with its records and digest, the cookie of the external
// verification, the answer handler of the login, and relay mode.
#define OPENSSL_SUPPRESS_DEPRECATED  // the digest is made of single DES blocks
#include <openssl/des.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/idtable.h"
#include "platform/paths.h"
#include "quotecomm/CommApp.h"
#include "quotecomm/CommSupport.h"
#include "quotecomm/Session.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

namespace quotecomm {

namespace {

// Cuts what a session's socket delivers into packets and takes the session from connected to
// ready. OnReceive picks the tunnel, relay, proxy or scanner path for a read; Scan keeps an
// unfinished head in m_partialHead and an unfinished payload in m_receive until the next one.
// Before m_state is StateReady a finished packet goes to AnswerHandler as the login answer,
// afterwards it is reported through Notify. LoginStep sends the opening packet, and while
// m_cookieSent is set Scan also looks for the cookie answer, whose success sends the login record.
constexpr uint16_t CookieType = 7611;
constexpr uint16_t CookieMarker = 0xFA01;
constexpr uint16_t PlainLoginType = answertype::PlainLogin;
constexpr uint16_t TextNoticeType = answertype::TextNotice;
constexpr uint16_t ReceiveProbeType = answertype::Probe;
constexpr uint16_t ProbeAnswerFlag = 0x0200;
constexpr int MinimumLoginAnswer = 25;
constexpr int LoginUserField = 64;
constexpr int PlainField = 16;
const char* TextBadLoginAnswer = "发现错误的登录应答信息";

uint16_t ReceiveU16(const uint8_t* p) { return quotepackets::ReadU16(p); }
int32_t ReceiveI32(const uint8_t* p) { return quotepackets::ReadI32(p); }
void PutU16(Bytes& b, size_t at, uint16_t v) { quotepackets::WriteU16(b.data() + at, v); }
void ReceivePutI32(Bytes& b, size_t at, int32_t v) { quotepackets::WriteI32(b.data() + at, v); }

// A text of at most `limit` bytes at `p`, ending at its zero or at the limit.
std::string BoundedText(const uint8_t* p, size_t limit) {
  size_t n = 0;
  while (n < limit && p[n]) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

// The keys include intermediate digest blocks, which can have wrong parity or be weak DES keys.
// The unchecked key setup accepts them all, where the checking one would refuse some.
void DecryptBlock(const uint8_t key[8], const uint8_t in[8], uint8_t out[8]) {
  DES_cblock k, input, output;
  memcpy(k, key, 8);
  memcpy(input, in, 8);
  DES_key_schedule schedule;
  DES_set_key_unchecked(&k, &schedule);
  DES_ecb_encrypt(&input, &output, &schedule, DES_DECRYPT);
  memcpy(out, output, 8);
}

}  // namespace

// ---- records ----

std::string CExSession::PasswordDigest(const std::string& password, const std::string& key) {
  std::string p = password.substr(0, 16);
  p.resize(16, ' ');
  uint8_t k0[8] = {0};
  for (size_t i = 0; i < 7 && i < key.size(); ++i) k0[i + 1] = static_cast<uint8_t>(key[i]);
  const uint8_t* p1 = reinterpret_cast<const uint8_t*>(p.data());
  uint8_t a[8], b[8], c[8];
  // Each result is the key of the next step: the first half under k0 gives a, the second half
  // under a gives b, and the first half again under b gives c. Another order gives another digest.
  DecryptBlock(k0, p1, a);
  DecryptBlock(a, p1 + 8, b);
  DecryptBlock(b, p1, c);
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  // Bytes of c and b alternate, giving 32 characters: c[0] = 0x1F and b[0] = 0xA0 begin the text
  // with "1FA0".
  for (int i = 0; i < 8; ++i) {
    text += digits[c[i] >> 4];
    text += digits[c[i] & 15];
    text += digits[b[i] >> 4];
    text += digits[b[i] & 15];
  }
  return text;
}

// Fills a zeroed record at fixed offsets. The user field runs from 20 to 83, directly before the
// digest at 84, so its 64-byte limit keeps a long name out of the digest; a name of full length
// has no zero after it.
Bytes CExSession::BuildLoginRecord(int serverKind, uint32_t flags, const std::string& user, const std::string& password,
                                   const std::string& key) {
  Bytes record(LoginRecordSize, 0);
  PutU16(record, 0, static_cast<uint16_t>(serverKind));
  ReceivePutI32(record, 4, 3);
  PutU16(record, 16, 16);
  PutU16(record, 18, (flags & FlagLoginOption) ? 8 : 0);
  memcpy(record.data() + 20, user.data(), std::min<size_t>(user.size(), LoginUserField));
  std::string digest = PasswordDigest(password, key);
  memcpy(record.data() + 84, digest.data(), digest.size());
  return record;
}

Bytes CExSession::BuildPlainLogin(const std::string& user, const std::string& password) {
  Bytes record(PlainLoginSize, 0);
  PutU16(record, 0, PlainLoginType);
  memcpy(record.data() + 16, user.data(), std::min<size_t>(user.size(), PlainField));
  memcpy(record.data() + 32, password.data(), std::min<size_t>(password.size(), PlainField));
  return record;
}

// Lays out a 32-byte head, the account line and one entry in the [name]{length}bytes form that
// CookieAnswerEntries reads. The length at offset 4 leaves out the first 8 bytes: a cookie of 100
// bytes makes a packet of 163 with 155 in that field. Three zero bytes end it.
Bytes CExSession::BuildCookiePacket(const uint8_t* cookie, int length, const std::string& account) {
  int n = std::max(length, 0);
  Bytes packet(static_cast<size_t>(n) + 63, 0);
  PutU16(packet, 0, CookieType);
  ReceivePutI32(packet, 4, n + 55);
  PutU16(packet, 8, CookieMarker);
  std::string line = "account=" + account.substr(0, 5) + "\n";
  memcpy(packet.data() + 32, line.data(), std::min<size_t>(line.size(), 14));
  memcpy(packet.data() + 46, "[cookie]{", 9);
  ReceivePutI32(packet, 55, n);
  packet[59] = '}';
  if (n) memcpy(packet.data() + 60, cookie, static_cast<size_t>(n));
  return packet;
}

void CExSession::InflateInPlace(Bytes& packet) {
  std::vector<uint8_t> plain;
  if (packet.size() >= 13 && quotepackets::InflatePacked(packet.data(), static_cast<int>(packet.size()), plain))
    packet.swap(plain);
}

// ---- the login step ----

void CExSession::SendExtraData() {
  if (m_parent && m_parent->m_extra && m_parent->m_extraLength > 0)
    Send(m_parent->m_extra, m_parent->m_extraLength, SendFramed);
}

// The first test that applies decides, so the order of the flags matters. With external
// verification the step ends once the cookie is sent, and ParseCookieAnswer later sends the login
// record itself; a missing or empty cookie ends the session instead.
void CExSession::LoginStep() {
  if (m_flags & FlagPlainLogin) {
    Bytes record = BuildPlainLogin(m_user, m_password);
    Send(record.data(), static_cast<int>(record.size()), SendFramed);
    return;
  }
  if (m_flags & FlagNoLogin) {
    m_state = StateReady;
    if (m_flags & FlagSendExtra) SendExtraData();
    ReportRelay(0, 0);
    return;
  }
  if (m_flags & FlagConnectionTest) {
    m_closeRequested = true;
    Close();
    return;
  }
  if (Settings().externalVerification && !m_cookieSent) {
    const uint8_t* cookie = m_site ? platform::ResolveAs<uint8_t>(m_site->cookie) : nullptr;
    if (!cookie || m_site->cookieLength == 0) return OnClose();
    Bytes packet = BuildCookiePacket(cookie, m_site->cookieLength, CookieAccount());
    m_cookieSent = true;
    Send(packet.data(), static_cast<int>(packet.size()), SendUnframed);
    return;
  }
  m_cookieSent = false;
  Bytes record = BuildLoginRecord(ServerKind(), m_flags, m_user, m_password, DigestKey());
  SendLogin(record.data(), static_cast<int>(record.size()));
}

// Reads bracket entries, whose content may hold newlines because its length is given, and
// name=value lines. A malformed bracket entry ends the reading but keeps what was found before it;
// repeated names stay as separate entries.
std::multimap<std::string, std::string> CExSession::CookieAnswerEntries(const uint8_t* text, int length) {
  std::multimap<std::string, std::string> entries;
  int p = 0;
  while (p < length) {
    if (text[p] == '[') {  // [name]{length}bytes
      int close = p + 1;
      while (close < length && text[close] != ']') ++close;
      // With the closing bracket at 7, the brace is at 8, the length at 9 to 12 and the second
      // brace at 13, so 14 bytes must be there and the content starts at 14.
      if (close + 7 > length || text[close + 1] != '{') break;  // "]{", four length bytes, "}"
      std::string name(reinterpret_cast<const char*>(text + p + 1), static_cast<size_t>(close - p - 1));
      int32_t size = ReceiveI32(text + close + 2);
      int start = close + 7;
      if (size < 0 || text[close + 6] != '}' || start + size > length) break;
      entries.emplace(name, std::string(reinterpret_cast<const char*>(text + start), static_cast<size_t>(size)));
      p = start + size;
      continue;
    }
    int equals = p;
    while (equals < length && text[equals] != '=' && text[equals] != '\n') ++equals;
    int end = equals;
    while (end < length && text[end] != '\n') ++end;
    // A line without an equals sign leaves equals at end and is skipped. For "errno=0" and a
    // newline, equals is 5 and end is 7, which gives the value "0".
    if (equals < end)
      entries.emplace(
          std::string(reinterpret_cast<const char*>(text + p), static_cast<size_t>(equals - p)),
          std::string(reinterpret_cast<const char*>(text + equals + 1), static_cast<size_t>(end - equals - 1)));
    p = end + 1;
  }
  return entries;
}

void CExSession::ParseCookieAnswer(const uint8_t* text, int length) {
  std::multimap<std::string, std::string> entries = CookieAnswerEntries(text, length);
  // Cleared whatever the answer says, so the scanner stops looking for cookie packets and treats
  // what follows as ordinary packets.
  m_cookieSent = false;
  auto found = entries.find("errno");
  if (found == entries.end() || found->second != "0") return;  // no login: the session stays connected
  Bytes record = BuildLoginRecord(ServerKind(), m_flags, m_user, m_password, DigestKey());
  SendLogin(record.data(), static_cast<int>(record.size()));
}

// Judges the login answer on an inflated copy. It returns 0 when the server refused or Notify
// rejected the answer with -1, which makes PacketComplete drop the rest of the read, and 1
// otherwise. A packet that is too short also gives 1 but leaves the state alone, so the next
// packet is judged as the answer.
int CExSession::AnswerHandler(const Bytes& packet) {
  Bytes answer = packet;
  InflateInPlace(answer);
  if (static_cast<int>(answer.size()) < MinimumLoginAnswer) return 1;
  uint16_t type = ReceiveU16(answer.data());
  bool refused = false;
  std::string message;
  if (type == TextNoticeType) {
    refused = true;
    message = BoundedText(answer.data() + 20, answer.size() - 20);
  } else if (type != quotepackets::PacketPacked && ReceiveU16(answer.data() + 16) != 0) {
    refused = true;
    int32_t length = ReceiveI32(answer.data() + 20);
    // The message takes the announced length or the bytes after offset 24, whichever is less. A
    // length of zero or below leaves it empty, and the failure is then reported without a text.
    if (length > 0)
      message = BoundedText(answer.data() + 24, std::min<size_t>(static_cast<size_t>(length), answer.size() - 24));
  }
  if (refused) {
    CommNotifyData record = Record(quotepackets::NotifyFailed, 24);
    record.status = 1;
    Notify(record, message.empty() ? nullptr : message.c_str());
    RequestClose();
    return 0;
  }
  if (ReceiveU16(answer.data() + 10) & ProbeAnswerFlag) m_probeEnabled = true;
  m_state = StateReady;
  CommNotifyData record = Record(quotepackets::NotifyReady, 24);
  if (Notify(record, answer.data()) == -1) {
    CommNotifyData failed = Record(quotepackets::NotifyFailed, 24);
    failed.status = 1;
    Notify(failed, TextBadLoginAnswer);
    RequestClose();
    return 0;
  }
  return 1;
}

// ---- the scanner ----

bool CExSession::EnsureBytes(size_t position, size_t count) { return m_read.size() >= position + count; }

void CExSession::KeepPartialHead(size_t start) {
  // the head is scanned again from its first byte once more bytes arrive
  m_partialHead.assign(m_read.begin() + static_cast<long>(start), m_read.end());
}

void CExSession::PacketComplete() {
  int length = m_expected;
  m_receive.resize(static_cast<size_t>(length));
  if (m_state == StateReady) {
    Trace(false, m_receive.data(), length);
    if (m_flags & FlagInflate) InflateInPlace(m_receive);
    if (m_receive.size() == 4 && ReceiveU16(m_receive.data()) == ReceiveProbeType) m_lastPayload = CommNow();
    CommNotifyData record = Record(quotepackets::NotifyReceive, 36);
    record.status = quotepackets::StatusComplete;
    record.total = record.done = static_cast<int32_t>(m_receive.size());
    Notify(record, nullptr, m_receive.data());
  } else {
    CommNotifyData record = Record(quotepackets::NotifyReceive, 36);
    record.status = quotepackets::StatusComplete;
    record.total = record.done = length;
    NotifyStatusWindow(record, nullptr, m_receive.data());
    platform::ReleaseId(m_receive.data());
    if (AnswerHandler(m_receive) == 0) m_dropRest = true;
  }
  // Both counters at zero tell Scan that it stands between packets. m_receive keeps its bytes
  // here; the next marker reports them and then clears the buffer.
  m_expected = m_filled = 0;
  m_markerCount = 0;
}

void CExSession::Scan(const uint8_t* bytes, int length) {
  // The kept bytes go in front of the new ones, so a head split across two reads is seen whole.
  m_read.swap(m_partialHead);
  m_partialHead.clear();
  m_read.insert(m_read.end(), bytes, bytes + length);
  m_dropRest = false;
  bool payload = false;
  // A refused login sets m_dropRest and ends the loop. m_socket is tested again at each step
  // because a handler called in between may have closed the session.
  for (size_t p = 0; p < m_read.size() && !m_dropRest && m_socket; ++p) {
    const size_t head = p;
    bool between = m_filled == 0 && m_expected == 0;
    if (m_cookieSent && between) {
      if (!EnsureBytes(p, 8)) return KeepPartialHead(head);
      if (ReceiveU16(m_read.data() + p) == CookieType) {
        int32_t rest = ReceiveI32(m_read.data() + p + 4);
        if (rest < 24 || rest > quotepackets::MaximumPacketLength) continue;
        if (!EnsureBytes(p, static_cast<size_t>(rest) + 8)) return KeepPartialHead(head);
        // rest counts from offset 8 and the text starts at 32, hence the 24. With rest at 31 the
        // packet has 39 bytes, 7 of them text; p moves by 38 and the loop's step adds the last
        // one.
        ParseCookieAnswer(m_read.data() + p + 32, rest - 24);
        p += static_cast<size_t>(rest) + 8 - 1;
        continue;
      }
    }
    if (between && m_read[p] == '2') {
      m_markerCount = 1;
      if (!EnsureBytes(p, 4)) {
        m_markerCount = 0;
        return KeepPartialHead(head);
      }
      while (m_markerCount < 4 && m_read[p + static_cast<size_t>(m_markerCount)] == "2010"[m_markerCount])
        ++m_markerCount;
      if (m_markerCount < 4) {
        m_markerCount = 0;
        continue;  // not a marker: this byte is not stored
      }
      m_markerCount = 0;
      p += 4;
      // Clearing the buffer also keeps this report from being repeated when the length field has
      // not arrived yet and the same head is scanned again.
      if (!m_receive.empty()) {  // the buffer of the last packet goes with this report
        CommNotifyData dropped = Record(quotepackets::NotifyReceive, 36);
        dropped.status = quotepackets::StatusNewMarker;
        NotifyProgress(dropped, nullptr, m_receive.data());
        m_receive.clear();
        m_expected = m_filled = 0;
      }
      if (!EnsureBytes(p, 4)) return KeepPartialHead(head);
      int32_t announced = ReceiveI32(m_read.data() + p);
      if (announced < 0 || announced >= quotepackets::MaximumPacketLength) {
        p += 3;  // the marker is ignored; scanning goes on after the length field
        continue;
      }
      m_receive.assign(static_cast<size_t>(announced) + 2, 0);
      m_expected = announced;
      m_filled = 0;
      p += 3;  // the loop's step moves past the length field
      CommNotifyData record = Record(quotepackets::NotifyReceive, 36);
      record.status = quotepackets::StatusHead;
      record.total = announced;
      NotifyProgress(record, nullptr, nullptr);
      // An empty packet must be finished here, since the payload branch below runs only while
      // bytes are outstanding.
      if (announced == 0) PacketComplete();
      continue;
    }
    // With 100 bytes announced and 60 in this read, m_filled becomes 60 and the next read can add
    // the other 40. Between packets both counters are 0, so a byte that starts no marker falls
    // through here and is passed over.
    if (m_filled < m_expected) {
      // the payload in one piece, as far as this read holds it
      const size_t take = std::min(static_cast<size_t>(m_expected - m_filled), m_read.size() - p);
      memcpy(m_receive.data() + m_filled, m_read.data() + p, take);
      m_filled += static_cast<int>(take);
      p += take - 1;
      payload = true;
      if (m_filled == m_expected) PacketComplete();
    }
  }
  if (payload) m_lastPayload = CommNow();
  if (m_expected > m_filled && m_state == StateReady) {
    CommNotifyData record = Record(quotepackets::NotifyReceive, 36);
    record.status = quotepackets::StatusPart;
    record.total = m_expected;
    record.done = m_filled;
    Notify(record, nullptr, nullptr);
  }
}

// The parent's extra bytes serve as the file name, up to their first zero or their full length.
// Each call starts the file anew, so it holds just the latest chunk.
void CExSession::DumpRelay(const uint8_t* bytes, int length) {
  if (!(m_flags & FlagRelayDump) || !m_parent || !m_parent->m_extra || m_parent->m_extraLength <= 0) return;
  std::string name(
      reinterpret_cast<const char*>(m_parent->m_extra),
      strnlen(reinterpret_cast<const char*>(m_parent->m_extra), static_cast<size_t>(m_parent->m_extraLength)));
  FILE* f = fopen(platform::NativePath(name.c_str()).c_str(), "wb");
  if (!f) return;
  fwrite(bytes, 1, static_cast<size_t>(length), f);
  fclose(f);
}

void CExSession::ReceiveRelay() {
  Bytes chunk(ReadSize);
  int n = m_socket->ReceiveNow(chunk.data(), ReadSize);
  if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) return;
  if (n <= 0) return OnClose();
  if (m_proxy) return ProxyAnswer(chunk.data(), n);
  if (m_parent && m_parent->m_extra) {
    m_receive.assign(chunk.begin(), chunk.begin() + n);
    DumpRelay(m_receive.data(), n);
    ReportRelay(1, n);
  }
}

void CExSession::OnReceive() {
  PurgeDeadSockets();
  if (!m_socket || m_state == StateClosed || m_state == StateConnecting || !m_parent) return;
  bool tunnel = m_proxy && (m_proxy->type == ProxyTunnel || m_proxy->type == ProxyTunnelRaw);
  if (tunnel) {
    ReceiveTunnel();
  } else if (m_flags & FlagRelay) {
    ReceiveRelay();
  } else {
    // the scanner copies what it reads before it reports anything, so one
    // read buffer serves the session's life; a proxy's answer keeps its own
    Bytes proxyChunk;
    if (m_proxy) proxyChunk.resize(ReadSize);
    else if (m_chunk.size() < static_cast<size_t>(ReadSize)) m_chunk.resize(ReadSize);
    uint8_t* buffer = m_proxy ? proxyChunk.data() : m_chunk.data();
    int n = m_socket->ReceiveNow(buffer, ReadSize);
    if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) return;
    if (n <= 0) return OnClose();
    m_lastReceive = CommNow();
    if (m_proxy) ProxyAnswer(buffer, n);
    else Scan(buffer, n);
  }
  // A pending close is carried out last, after the scanner has finished with its buffers.
  if (m_closeRequested && CanClose()) Close();
}

}  // namespace quotecomm

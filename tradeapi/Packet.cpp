#include "tradeapi/Packet.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "tradeapi/NestedMsg.h"
#include "tradeapi/strutils.h"

// ------------------------------------------------------------------ CPairPacket

std::string CPairPacket::ToString(const std::string& pairSep, const std::string& kvSep) {
  std::string out;
  out.reserve(m_pairs.WrittenLength(pairSep, kvSep));
  m_pairs.AppendWritten(out, pairSep, kvSep);
  return out;
}

namespace {

// A frame's length field: the body length in eight decimal digits, zeros in
// front; a length of more digits keeps its first eight.
void LengthDigits(size_t length, char (&digits)[8]) {
  char reversed[24];
  size_t count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + length % 10);
    length /= 10;
  } while (length != 0);
  size_t at = 0;
  for (size_t pad = count; pad < sizeof digits; ++pad) digits[at++] = '0';
  while (at < sizeof digits) digits[at++] = reversed[--count];
}

// The first needle in text from `from`; a one-byte needle is looked up as a
// byte.
size_t FindFrom(std::string_view text, std::string_view needle, size_t from) {
  return needle.size() == 1 ? text.find(needle[0], from) : text.find(needle, from);
}

// Calls emit(item, unchanged, begin) for each item of the text between
// separators (any byte may begin one), begin being where the item starts in
// the text, as the quoted split does: a quoted stretch is one piece of its
// item with its escapes resolved and the quotes dropped, a backslash outside
// quotes resolves with the byte after it, the last item is always given. An
// item the walk did not change is a view of the text itself.
template <class Emit>
void ForEachQuotedItem(std::string_view separator, std::string_view text, Emit emit) {
  std::string current;
  bool direct = true;  // the item so far is text[itemBegin, p)
  size_t itemBegin = 0;
  size_t p = 0;
  auto takeOver = [&](size_t upTo) {
    if (direct) {
      current.assign(text.data() + itemBegin, upTo - itemBegin);
      direct = false;
    } else {
      current.append(text.data() + p, upTo - p);
    }
  };
  auto escape = [&](size_t at) { current += strutils::stripSlashes(std::string(text.substr(at, 2))); };
  size_t s = 0, q = 0, b = 0;
  bool firstRound = true;
  constexpr size_t npos = std::string_view::npos;
  while (p < text.size()) {
    if (firstRound || (s != npos && s < p)) s = separator.empty() ? npos : FindFrom(text, separator, p);
    if (firstRound || (q != npos && q < p)) q = text.find('"', p);
    if (firstRound || (b != npos && b < p)) b = text.find('\\', p);
    firstRound = false;
    const size_t first = std::min(s, std::min(q, b));
    if (first == npos) {
      if (!direct) current.append(text.data() + p, text.size() - p);
      p = text.size();
      break;
    }
    if (first == s) {
      if (direct) {
        emit(text.substr(itemBegin, s - itemBegin), true, itemBegin);
      } else {
        current.append(text.data() + p, s - p);
        emit(std::string_view(current), false, itemBegin);
        current.clear();
      }
      direct = true;
      p = itemBegin = s + separator.size();
    } else if (first == q) {
      takeOver(q);
      p = q + 1;
      while (p < text.size()) {
        size_t stop = p;
        while (stop < text.size() && text[stop] != '"' && text[stop] != '\\') ++stop;
        current.append(text.data() + p, stop - p);
        p = stop;
        if (p == text.size() || text[p] == '"') break;
        escape(p);
        p += 2;
      }
      if (p < text.size()) ++p;  // the closing quote
    } else {
      takeOver(b);
      escape(b);
      p = b + 2;
    }
  }
  if (direct) emit(text.substr(std::min(itemBegin, text.size())), true, itemBegin);
  else emit(std::string_view(current), false, itemBegin);
}

}  // namespace

int CPairPacket::ParsePairs(const std::string& text, const std::string& pairSep, const std::string& kvSep) {
  return ParsePairsOf(std::string_view(text), pairSep, kvSep);
}

int CPairPacket::ParsePairsOf(std::string_view text, const std::string& pairSep, const std::string& kvSep,
                              bool* asWritten) {
  if (asWritten) *asWritten = false;
  if (kvSep.empty()) return -1;
  ++m_nChanges;
  int stored = 0;
  // The text as written has an empty first and last item and pairs in
  // strictly rising key order between them, each item as it stands.
  bool written = m_pairs.Empty() && !pairSep.empty();
  m_pairs.BeginRead(text, CPairStore::PairsAtMost(text, pairSep, kvSep));
  size_t items = 0;
  bool lastEmpty = false;
  ForEachQuotedItem(pairSep, text, [&](std::string_view item, bool direct, size_t begin) {
    const bool first = items++ == 0;
    // An empty item before this one was inside the text, which the
    // encoder never writes; so is a first item that is not empty.
    if ((!first && lastEmpty) || (first && !item.empty()) || !direct) written = false;
    lastEmpty = item.empty();
    const size_t at = FindFrom(item, kvSep, 0);
    if (at == std::string_view::npos) {
      if (!item.empty()) written = false;
      return;
    }
    // A rewritten item is never longer than it was in the text.
    if (direct) m_pairs.Add(item.substr(0, at), item.substr(at + kvSep.size()));
    else m_pairs.AddRewritten(begin, item.substr(0, at), item.substr(at + kvSep.size()));
    ++stored;
  });
  if (!m_pairs.EndRead()) written = false;
  // Only the first and the last item are empty.
  if (asWritten) *asWritten = written && lastEmpty && items >= 2;
  return stored > 0 ? 0 : -1;
}

int CPairPacket::FindField(std::string& value, const std::string& key) const {
  const auto found = m_pairs.Find(strutils::trim(key));
  if (!found) {
    value.clear();
    return -1;
  }
  value.assign(found->data(), found->size());
  return 0;
}

std::string CPairPacket::GetFieldValue(const std::string& key) const {
  const auto found = m_pairs.Find(key);
  return found ? std::string(*found) : std::string();
}

int CPairPacket::FindTableField(HashtableMsg& table, const std::string& key) const {
  std::string value;
  int rc = FindField(value, key);
  if (rc != 0) return rc;
  return table.Parse(value);
}

void CPairPacket::SetField(const std::string& key, const std::string& value) {
  ++m_nChanges;
  m_pairs.Set(key, value);
}

// ------------------------------------------------------------- CBroadcastPacket

long CBroadcastPacket::m_uiSID = 0;
CVeltraMutex CBroadcastPacket::m_csSID;

CBroadcastPacket::CBroadcastPacket() {}

CBroadcastPacket::CBroadcastPacket(const char* name) : m_strCmdName(name ? name : "") {
  m_pairs.Set("ApiName", m_strCmdName);
}

CBroadcastPacket::CBroadcastPacket(const CBroadcastPacket& other)
    : CPairPacket(other),
      CPacket(),
      m_strCmdName(other.m_strCmdName),
      m_strFrame(other.m_strFrame),
      m_bFrameRead(other.m_bFrameRead),
      m_nFrameChanges(other.m_nFrameChanges) {}

CBroadcastPacket& CBroadcastPacket::operator=(const CBroadcastPacket& other) {
  if (this != &other) {
    CPairPacket::operator=(other);
    m_strCmdName = other.m_strCmdName;
    m_strFrame = other.m_strFrame;
    m_bFrameRead = other.m_bFrameRead;
    m_nFrameChanges = other.m_nFrameChanges;
  }
  return *this;
}

CBroadcastPacket::~CBroadcastPacket() {}

std::string CBroadcastPacket::RouteKey() {
  std::string value;
  FindField(value, "Ts_NodeID");
  return value;
}

const char* CBroadcastPacket::Encode(unsigned int& length, CPairPacket& packet) { return nullptr; }

const char* CBroadcastPacket::Encode(unsigned int& length) {
  // A frame read as the pairs would write it is given as it came.
  if (m_bFrameRead && m_nFrameChanges == m_nChanges) {
    length = static_cast<unsigned int>(m_strFrame.size());
    return m_strFrame.c_str();
  }
  m_bFrameRead = false;
  // The frame is the pair text ("#" and "=") behind its length in eight
  // digits; a body too long for eight digits keeps only the first eight.
  const size_t body = m_pairs.WrittenLength("#", "=");
  char digits[8];
  LengthDigits(body, digits);
  m_strFrame.clear();
  m_strFrame.reserve(8 + body);
  m_strFrame.append(digits, sizeof digits);
  m_pairs.AppendWritten(m_strFrame, "#", "=");
  length = static_cast<unsigned int>(m_strFrame.size());
  return m_strFrame.c_str();
}

void CBroadcastPacket::Decode(const char* bytes, unsigned int length) {
  if (!bytes || length == 0) return;
  // The text ends at the first zero byte, as a C string would.
  const void* zero = memchr(bytes, 0, length);
  size_t textLen = zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : length;
  if (textLen < 8) return;
  bool asWritten = false;
  ParsePairsOf(std::string_view(bytes + 8, textLen - 8), "#", "=", &asWritten);
  char digits[8];
  LengthDigits(textLen - 8, digits);
  if (asWritten && memcmp(digits, bytes, sizeof digits) == 0) {
    m_strFrame.assign(bytes, textLen);
    m_bFrameRead = true;
    m_nFrameChanges = m_nChanges;
  } else {
    m_bFrameRead = false;
  }
}

std::string& CBroadcastPacket::GetCmdID() {
  FindField(m_strCmdName, "ApiName");
  return m_strCmdName;
}

long CBroadcastPacket::GetSID() {
  CVeltraGuard guard(m_csSID);
  return ++m_uiSID;
}

// ------------------------------------------------------------ CRspPacketHandler

CRspPacketHandler::CRspPacketHandler() { memset(m_szHeader, 0, sizeof m_szHeader); }

void CRspPacketHandler::ReadReply(const char* reply, unsigned int length) {
  if (!reply || length < static_cast<unsigned int>(HEADER_AREA)) return;
  memset(m_szHeader, 0, sizeof m_szHeader);
  memcpy(m_szHeader, reply, 60);  // header fields up to and including the return code
  m_strRspCode.assign(reply + 52, 8);
  ParsePairsOf(std::string_view(reply + 52, length - 52), "#", "=");
}

// ------------------------------------------------------------------ CTradePacket

void CTradePacket::Decode(const char* bytes, unsigned int length) {
  if (!bytes || length == 0) m_strData.clear();
  else m_strData.assign(bytes, length);
}

const char* CTradePacket::Encode(unsigned int& length) {
  length = static_cast<unsigned int>(m_strData.size());
  return m_strData.data();
}

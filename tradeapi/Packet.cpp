#include "tradeapi/Packet.h"

#include <cstdio>
#include <cstring>

#include "tradeapi/NestedMsg.h"
#include "tradeapi/strutils.h"

// ------------------------------------------------------------------ CPairPacket

std::string CPairPacket::ToString(const std::string& pairSep, const std::string& kvSep) {
  size_t total = pairSep.size();
  for (const auto& kv : m_mapPairs) total += kv.first.size() + kvSep.size() + kv.second.size() + pairSep.size();
  std::string out;
  out.reserve(total);
  out += pairSep;
  for (const auto& kv : m_mapPairs) {
    out += kv.first;
    out += kvSep;
    out += kv.second;
    out += pairSep;
  }
  return out;
}

int CPairPacket::ParsePairs(const std::string& text, const std::string& pairSep, const std::string& kvSep) {
  int stored = 0;
  std::vector<std::string> items = strutils::explodeQuoted(pairSep, text);
  for (const std::string& item : items) {
    size_t at = item.find(kvSep);
    if (at == std::string::npos || kvSep.empty()) continue;
    std::string key = item.substr(0, at);
    std::string value = item.substr(at + kvSep.size());
    // Frames written by this library come in key order: appending at the
    // end then costs no search of the map.
    if (m_mapPairs.empty() || m_mapPairs.rbegin()->first < key)
      m_mapPairs.emplace_hint(m_mapPairs.end(), std::move(key), std::move(value));
    else m_mapPairs[key] = std::move(value);
    ++stored;
  }
  return stored > 0 ? 0 : -1;
}

int CPairPacket::FindField(std::string& value, const std::string& key) const {
  auto it = m_mapPairs.find(strutils::trim(key));
  if (it == m_mapPairs.end()) {
    value.clear();
    return -1;
  }
  value = it->second;
  return 0;
}

std::string CPairPacket::GetFieldValue(const std::string& key) const {
  auto it = m_mapPairs.find(key);
  return it == m_mapPairs.end() ? std::string() : it->second;
}

int CPairPacket::FindTableField(HashtableMsg& table, const std::string& key) const {
  std::string value;
  int rc = FindField(value, key);
  if (rc != 0) return rc;
  return table.Parse(value);
}

void CPairPacket::SetField(const std::string& key, const std::string& value) { m_mapPairs[key] = value; }

// ------------------------------------------------------------- CBroadcastPacket

long CBroadcastPacket::m_uiSID = 0;
CVeltraMutex CBroadcastPacket::m_csSID;

CBroadcastPacket::CBroadcastPacket() {}

CBroadcastPacket::CBroadcastPacket(const char* name) : m_strCmdName(name ? name : "") {
  m_mapPairs["ApiName"] = m_strCmdName;
}

CBroadcastPacket::CBroadcastPacket(const CBroadcastPacket& other)
    : CPairPacket(other), CPacket(), m_strCmdName(other.m_strCmdName), m_strFrame(other.m_strFrame) {}

CBroadcastPacket& CBroadcastPacket::operator=(const CBroadcastPacket& other) {
  if (this != &other) {
    CPairPacket::operator=(other);
    m_strCmdName = other.m_strCmdName;
    m_strFrame = other.m_strFrame;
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
  // The frame is the pair text ("#" and "=") behind its length in eight
  // digits; a body too long for eight digits keeps only the first eight.
  size_t body = 1;
  for (const auto& kv : m_mapPairs) body += kv.first.size() + kv.second.size() + 2;
  char digits[32];
  snprintf(digits, sizeof digits, "%08lu", static_cast<unsigned long>(body));
  digits[8] = '\0';
  m_strFrame.clear();
  m_strFrame.reserve(8 + body);
  m_strFrame += digits;
  m_strFrame += '#';
  for (const auto& kv : m_mapPairs) {
    m_strFrame += kv.first;
    m_strFrame += '=';
    m_strFrame += kv.second;
    m_strFrame += '#';
  }
  length = static_cast<unsigned int>(m_strFrame.size());
  return m_strFrame.c_str();
}

void CBroadcastPacket::Decode(const char* bytes, unsigned int length) {
  if (!bytes || length == 0) return;
  // The text ends at the first zero byte, as a C string would.
  const void* zero = memchr(bytes, 0, length);
  size_t textLen = zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : length;
  if (textLen < 8) return;
  ParsePairs(std::string(bytes + 8, textLen - 8), "#", "=");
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
  ParsePairs(std::string(reply + 52, length - 52), "#", "=");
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

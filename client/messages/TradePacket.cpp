// Trade packet: header record, pair map, request text and reply reading.
#include "client/messages/TradePacket.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "client/foundation/ConfigMgr.h"
#include "client/foundation/NumText.h"
#include "client/foundation/StringUtils.h"
#include "client/foundation/MyLog.h"
#include "client/foundation/TextConst.h"

namespace {

// The client log, at level 1 under the line's source tag.
void ClientLogSink(const char* tag, const std::string& line) {
  CMyLog::Instance().Log(tag, 0, 1, 0, "%s", line.c_str());
}
std::atomic<PacketLogSink> g_logSink{&ClientLogSink};

// Whether a GBK double-byte character starts at i: a lead byte 81..FE
// followed by a trail byte 40..FE other than 7F. "#", "=", quotes and
// digits are never trail bytes; the backslash 5C can be one.
bool DoubleByteAt(const std::string& s, std::size_t i) {
  if (i + 1 >= s.size()) return false;
  const unsigned char lead = static_cast<unsigned char>(s[i]);
  const unsigned char trail = static_cast<unsigned char>(s[i + 1]);
  return lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
}

std::size_t CharLen(const std::string& s, std::size_t i) { return DoubleByteAt(s, i) ? 2 : 1; }

// The lowest GBK trail byte: bytes below it are always characters of
// their own.
constexpr unsigned char kGbkTrailLow = 0x40;

// Whether a backslash of the text starts a character (and so an escape);
// the backslash byte may also be the second byte of a GBK character.
bool HasEscapeAtCharacter(std::string_view text) {
  std::size_t i = text.find('\\');
  if (i == std::string_view::npos) return false;
  const std::string s(text);
  for (i = 0; i < s.size(); i += CharLen(s, i))
    if (s[i] == '\\') return true;
  return false;
}

// First occurrence of `needle` at a character boundary, from `from`.
std::size_t FindAtBoundary(const std::string& s, const std::string& needle, std::size_t from = 0) {
  if (needle.empty()) return std::string::npos;
  for (std::size_t i = from; i < s.size(); i += CharLen(s, i)) {
    if (s.compare(i, needle.size(), needle) == 0) return i;
  }
  return std::string::npos;
}

void CopyField(char* field, std::size_t width, const std::string& v) {
  if (v.empty()) return;
  std::memset(field, 0, width + 1);
  std::memcpy(field, v.data(), v.size() < width ? v.size() : width);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Fields whose values a log never shows: passwords and session keys, and the
// customer's identity numbers (certificates, bank cards and accounts, mobile
// phones) and verification codes. The trading account `acct_no` names the
// customer in every request and stays readable.
bool IsSecretKey(const std::string& key) {
  static const char* const kSecretParts[] = {"pwd",        "password",    "session", "cert_num", "cert_id",
                                             "account_no", "acct_num",    "card",    "mobile",   "phone",
                                             "check_code", "verify_code", "vcode",   "captcha"};
  const std::string k = Lower(key);
  for (const char* part : kSecretParts)
    if (k.find(part) != std::string::npos) return true;
  return false;
}

void Log(const char* tag, const std::string& line) {
  if (const PacketLogSink sink = g_logSink.load()) sink(tag, line);
}

constexpr std::size_t kHeaderWidth = 64;
constexpr std::size_t kLengthDigits = 8;

// The header fields from the serial number on, each padded with blanks to
// its width: the user id on the right, the others on the left.
void AppendHeader(std::string& out, const PacketHeader& h) {
  struct Item {
    const char* field;
    std::size_t width;
    bool left;
  };
  const Item items[] = {
      {h.hdr_seq_no, 8, false},     {h.hdr_a, 1, false},  {h.hdr_trans_code, 4, false}, {h.hdr_b, 1, false},
      {h.hdr_c, 2, false},          {h.hdr_d, 2, false},  {h.hdr_user_id, 10, true},    {h.hdr_e, 4, false},
      {h.hdr_branch_id, 12, false}, {h.hdr_f, 10, false}, {h.hdr_g, 10, false},
  };
  char line[kHeaderWidth];
  std::memset(line, ' ', sizeof line);
  std::size_t at = 0;
  for (const Item& it : items) {
    std::size_t n = 0;
    while (n < it.width && it.field[n] != '\0') ++n;
    std::memcpy(line + at + (it.left ? 0 : it.width - n), it.field, n);
    at += it.width;
  }
  out.append(line, at);
}

// The length of "#k=v#k=v#".
std::size_t BodyLength(const CPairStore& fields) { return fields.WrittenLength("#", "="); }

// "#k=v#k=v#" in key order.
void AppendBody(std::string& out, const CPairStore& fields) { fields.AppendWritten(out, "#", "="); }

}  // namespace

// ---- header --------------------------------------------------------------

PacketHeader::PacketHeader() { std::memset(this, 0, sizeof(*this)); }

void PacketHeader::SetLen(const std::string& v) { CopyField(hdr_len, 8, v); }
void PacketHeader::SetSeqNo(const std::string& v) { CopyField(hdr_seq_no, 8, v); }
void PacketHeader::SetA(const std::string& v) { CopyField(hdr_a, 1, v); }
void PacketHeader::SetTransCode(const std::string& v) { CopyField(hdr_trans_code, 4, v); }
void PacketHeader::SetB(const std::string& v) { CopyField(hdr_b, 1, v); }
void PacketHeader::SetC(const std::string& v) { CopyField(hdr_c, 2, v); }
void PacketHeader::SetD(const std::string& v) { CopyField(hdr_d, 2, v); }
void PacketHeader::SetUserId(const std::string& v) { CopyField(hdr_user_id, 10, v); }
void PacketHeader::SetE(const std::string& v) { CopyField(hdr_e, 4, v); }
void PacketHeader::SetBranchId(const std::string& v) { CopyField(hdr_branch_id, 12, v); }
void PacketHeader::SetF(const std::string& v) { CopyField(hdr_f, 10, v); }
void PacketHeader::SetG(const std::string& v) { CopyField(hdr_g, 10, v); }

std::string PacketHeader::Field(const char* field, std::size_t width) {
  std::size_t n = 0;
  while (n < width && field[n] != '\0') ++n;
  return std::string(field, n);
}

std::string PacketHeader::GetUserId() const { return TrimString(Field(hdr_user_id, 10)); }
std::string PacketHeader::GetBranchId() const { return TrimString(Field(hdr_branch_id, 12)); }

// ---- text helpers ----------------------------------------------------------

std::vector<std::string> SplitQuotedGbk(const std::string& text, const std::string& sep) {
  std::vector<std::string> chunks;
  std::string cur;
  bool quoted = false;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (DoubleByteAt(text, i)) {
      // A whole double-byte character; a separator made of double-byte
      // characters still matches here.
      if (!quoted && !sep.empty() && text.compare(i, sep.size(), sep) == 0) {
        chunks.push_back(cur);
        cur.clear();
        i += sep.size();
        continue;
      }
      cur.append(text, i, 2);
      i += 2;
      continue;
    }
    if (c == '"') {
      quoted = !quoted;
      ++i;
      continue;
    }
    if (c == '\\') {
      if (i + 1 >= n) {  // a lone backslash at the end stays
        cur += '\\';
        ++i;
        continue;
      }
      const char e = text[i + 1];
      switch (e) {
        case '"':
          cur += '"';
          i += 2;
          continue;
        case '\'':
          cur += '\'';
          i += 2;
          continue;
        case '\\':
          cur += '\\';
          i += 2;
          continue;
        case 'a':
          cur += '\a';
          i += 2;
          continue;
        case 'b':
          cur += '\b';
          i += 2;
          continue;
        case 'f':
          cur += '\f';
          i += 2;
          continue;
        case 'n':
          cur += '\n';
          i += 2;
          continue;
        case 'r':
          cur += '\r';
          i += 2;
          continue;
        case 't':
          cur += '\t';
          i += 2;
          continue;
        case 'v':
          cur += '\v';
          i += 2;
          continue;
        default:
          break;
      }
      if (e >= '0' && e <= '7') {
        int value = 0;
        std::size_t j = i + 1;
        for (int k = 0; k < 3 && j < n && text[j] >= '0' && text[j] <= '7'; ++k, ++j)
          value = value * 8 + (text[j] - '0');
        cur += static_cast<char>(value & 0xFF);
        i = j;
        continue;
      }
      // Not an escape: the backslash stays, the next character is
      // read on its own.
      cur += '\\';
      ++i;
      continue;
    }
    if (!quoted && !sep.empty() && text.compare(i, sep.size(), sep) == 0) {
      chunks.push_back(cur);
      cur.clear();
      i += sep.size();
      continue;
    }
    cur += static_cast<char>(c);
    ++i;
  }
  chunks.push_back(cur);
  return chunks;
}

std::string MaskPacketText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = FindAtBoundary(text, "#", start);
    if (end == std::string::npos) end = text.size();
    const std::string chunk = text.substr(start, end - start);
    const std::size_t eq = FindAtBoundary(chunk, "=");
    if (eq != std::string::npos && IsSecretKey(chunk.substr(0, eq))) out += chunk.substr(0, eq + 1) + "******";
    else out += chunk;
    if (end < text.size()) out += '#';
    start = end + 1;
  }
  return out;
}

void SetPacketLogSink(PacketLogSink sink) { g_logSink = sink ? sink : &ClientLogSink; }

// ---- pair map ----------------------------------------------------------------

std::string CPairPacket::GetFieldValue(std::string_view key) const {
  const auto value = m_fields.Find(key);
  return value ? std::string(*value) : std::string();
}

std::optional<std::string_view> CPairPacket::Lookup(std::string_view key) const {
  // Keys are looked up trimmed of blanks and tabs.
  const std::size_t begin = key.find_first_not_of(" \t");
  if (begin == std::string_view::npos) key = std::string_view();
  else key = key.substr(begin, key.find_last_not_of(" \t") - begin + 1);
  return m_fields.Find(key);
}

int CPairPacket::FindField(std::string_view key, std::string& out) const {
  const auto value = Lookup(key);
  if (!value) {
    out.clear();
    return -1;
  }
  out.assign(value->data(), value->size());
  return 0;
}

int CPairPacket::FindIntField(std::string_view key, int& out) const {
  const auto value = Lookup(key);
  if (!value) return -1;
  out = StrToInt(std::string(*value), 10);
  return 0;
}

int CPairPacket::FindDoubleField(std::string_view key, double& out) const {
  const auto value = Lookup(key);
  if (!value) return -1;
  out = StrToDouble(std::string(*value));
  return 0;
}

void CPairPacket::SetField(const std::string& key, const std::string& value) { m_fields.Set(key, value); }

void CPairPacket::SetIntField(const std::string& key, int value) { m_fields.Set(key, std::to_string(value)); }

void CPairPacket::SetDoubleField(const std::string& key, double value) { m_fields.Set(key, DoubleToStr(value, 8)); }

void CPairPacket::SetListField(const std::string& key, const ArrayListMsg& list) { m_fields.Set(key, list.ToString()); }

int CPairPacket::GetTableField(std::string_view key, HashtableMsg& table) const {
  const auto value = Lookup(key);
  if (!value) return -1;
  return table.Parse(std::string(*value));
}

int CPairPacket::GetListField(std::string_view key, ArrayListMsg& list) const {
  const auto value = Lookup(key);
  if (!value) return -1;
  return list.Parse(std::string(*value), 0);
}

int CPairPacket::ParseFields(std::string_view text, const std::string& recSep, const std::string& kvSep) {
  m_fields.BeginRead(text, CPairStore::PairsAtMost(text, recSep, kvSep));
  int stored = ParsePlainFields(text, recSep, kvSep);
  if (stored < 0) {
    stored = 0;
    for (const std::string& chunk : SplitQuotedGbk(std::string(text), recSep)) {
      const std::size_t at = FindAtBoundary(chunk, kvSep);
      if (at == std::string::npos) continue;
      m_fields.Add(std::string_view(chunk).substr(0, at), std::string_view(chunk).substr(at + kvSep.size()));
      ++stored;
    }
  }
  m_fields.EndRead();
  return stored > 0 ? 0 : -1;
}

int CPairPacket::ParsePlainFields(std::string_view text, const std::string& recSep, const std::string& kvSep) {
  // Separators of one byte below 0x40 are never part of a double-byte
  // character, so each of their bytes is a separator; without quotes and
  // escapes every chunk is the text between two of them, as it stands.
  if (recSep.size() != 1 || kvSep.size() != 1) return -1;
  const unsigned char rec = static_cast<unsigned char>(recSep[0]);
  const unsigned char kv = static_cast<unsigned char>(kvSep[0]);
  if (rec >= kGbkTrailLow || kv >= kGbkTrailLow || rec == '"' || kv == '"') return -1;
  if (text.find('"') != std::string_view::npos || HasEscapeAtCharacter(text)) return -1;
  int stored = 0;
  std::size_t begin = 0;
  while (begin <= text.size()) {
    std::size_t end = text.find(static_cast<char>(rec), begin);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view chunk = text.substr(begin, end - begin);
    const std::size_t at = chunk.find(static_cast<char>(kv));
    if (at != std::string_view::npos) {
      m_fields.Add(chunk.substr(0, at), chunk.substr(at + 1));
      ++stored;
    }
    begin = end + 1;
  }
  return stored;
}

int CPairPacket::CheckFields(std::string& message) const {
  message.clear();
  bool refused = false;
  m_fields.ForEach([&](std::string_view key, std::string_view value) {
    const bool badKey = key.empty() || key.find_first_of("#=") != std::string_view::npos;
    const bool badValue = value.find_first_of("#=") != std::string_view::npos;
    if (!refused && (badKey || badValue)) {
      message = "输入内容不能包含字符“#”或“=”（字段 " + std::string(key) + "）";
      refused = true;
    }
  });
  return refused ? -1 : 0;
}

// ---- request -------------------------------------------------------------------

void CTradePacket::CopyHeader(const PacketHeader& src) {
  // Fields of a header are always within their width; copying byte for
  // byte also carries empty fields over.
  header = src;
  header.hdr_len[8] = header.hdr_seq_no[8] = header.hdr_a[1] = header.hdr_trans_code[4] = '\0';
  header.hdr_b[1] = header.hdr_c[2] = header.hdr_d[2] = header.hdr_user_id[10] = '\0';
  header.hdr_e[4] = header.hdr_branch_id[12] = header.hdr_f[10] = header.hdr_g[10] = '\0';
}

std::string CTradePacket::FormatHeader(const PacketHeader& h) {
  std::string out;
  out.reserve(kHeaderWidth);
  AppendHeader(out, h);
  return out;
}

std::string CTradePacket::FormatBody() const {
  std::string body;
  body.reserve(BodyLength(m_fields));
  AppendBody(body, m_fields);
  return body;
}

std::string CTradePacket::ToString() const {
  std::string out;
  WriteText(out);
  return out;
}

void CTradePacket::WriteText(std::string& out) const {
  // The length goes in front once the rest is written: the header and the
  // body "#k=v#k=v#" are written in one walk over the fields, each field in
  // one piece into room made ahead.
  out.assign(kLengthDigits, '0');
  AppendHeader(out, header);
  std::size_t at = out.size();
  out.reserve(at + 1 + m_fields.Size() * 24);
  out.resize(out.capacity());
  char* p = &out[0];
  p[at++] = '#';
  m_fields.ForEach([&](std::string_view key, std::string_view value) {
    const std::size_t need = key.size() + value.size() + 2;
    if (out.size() - at < need) {
      out.resize(std::max(out.size() * 2, at + need));
      p = &out[0];
    }
    std::memcpy(p + at, key.data(), key.size());
    at += key.size();
    p[at++] = '=';
    std::memcpy(p + at, value.data(), value.size());
    at += value.size();
    p[at++] = '#';
  });
  out.resize(at);
  // The length in eight digits; a text too long for eight keeps the first
  // eight of its digits.
  char digits[16];
  int n = 0;
  for (unsigned long rest = static_cast<unsigned int>(at - kLengthDigits); rest != 0 || n < 8; rest /= 10)
    digits[n++] = static_cast<char>('0' + rest % 10);
  for (std::size_t i = 0; i < kLengthDigits; ++i) out[i] = digits[n - 1 - static_cast<int>(i)];
}

const char* CTradePacket::Encode(unsigned int& length) {
  WriteText(text);
  length = static_cast<unsigned int>(text.size());
  return text.c_str();
}

// ---- reply ---------------------------------------------------------------------

int CRspPacket::Decode(const char* chars, unsigned int length) {
  if (chars == nullptr) length = 0;
  if (CConfigMgr::Instance().HasTraceFlag(1))
    Log("CRspPacket::Decode", "响应报文" + MaskPacketText(std::string(chars ? chars : "", length)));
  if (length < MIN_REPLY_LENGTH) return -1;
  ParseHeader(chars);
  SetRspCode(PacketHeader::Field(header.hdr_f, 10));
  ParseFields(std::string_view(chars + 52, length - 52), "#", "=");
  return 0;
}

void CRspPacket::ParseHeader(const char* c) {
  auto take = [c](char* field, std::size_t width, std::size_t offset) {
    std::memset(field, 0, width + 1);
    std::memcpy(field, c + offset, width);
  };
  take(header.hdr_len, 8, 0);
  take(header.hdr_seq_no, 8, 8);
  take(header.hdr_a, 1, 16);
  take(header.hdr_trans_code, 4, 17);
  take(header.hdr_b, 1, 21);
  take(header.hdr_c, 2, 22);
  take(header.hdr_d, 2, 24);
  take(header.hdr_user_id, 10, 26);
  take(header.hdr_e, 4, 36);
  take(header.hdr_branch_id, 12, 40);
  std::memset(header.hdr_f, 0, sizeof header.hdr_f);
  std::memcpy(header.hdr_f, c + 52, 8);
}

int CRspPacket::ParseBody(const std::string& body) { return ParseFields(body, "#", "="); }

void CRspPacket::SetRspCode(const std::string& code) { text = TrimString(code); }

void CRspPacket::SetResult(const std::string& code, const std::string& message) {
  SetRspCode(code);
  SetField("rsp_msg", message);
}

// ---- broadcast -------------------------------------------------------------------

void CBroadcastPacket::Decode(const std::string& t) {
  if (t.size() < 9) return;
  ParseFields(std::string_view(t).substr(8), "#", "=");
}

std::string CBroadcastPacket::GetCmdID() const {
  std::string v;
  FindField("ApiName", v);
  return v;
}

// ---- success test ------------------------------------------------------------------

bool IsSuccessCode(const std::string& code) {
  return code == ANSWER_OK || code == "HJ0000" || code == ANSWER_OK_HJ1180;
}

int CheckResult(int result, const std::string& code) { return (result != 0 || !IsSuccessCode(code)) ? -1 : 0; }

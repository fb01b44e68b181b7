#pragma once
// The trade packet of the trading protocol as the client builds and reads it:
//
//   request: "%08d" length, 64 header characters, "#k=v#k=v#..." in key order
//   reply:   8 length characters, header, the 8-character return code at
//            offset 52, then "#"-separated "key=value" chunks
//   broadcast: 8 length characters, then the pairs
//
// Keys and values are GBK byte strings. The peer knows no escaping, so a value
// holding "#" or "=" cannot be sent; CPairPacket::CheckFields and the record
// encoder refuse such values before a packet is built.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tradeapi/NestedMsg.h"
#include "utility/PairStore.h"

// Twelve fixed-width header texts, each followed by one NUL.
struct PacketHeader {
  char hdr_len[8 + 1];
  char hdr_seq_no[8 + 1];
  char hdr_a[1 + 1];
  char hdr_trans_code[4 + 1];
  char hdr_b[1 + 1];
  char hdr_c[2 + 1];
  char hdr_d[2 + 1];
  char hdr_user_id[10 + 1];
  char hdr_e[4 + 1];
  char hdr_branch_id[12 + 1];
  char hdr_f[10 + 1];
  char hdr_g[10 + 1];

  PacketHeader();

  // Each setter ignores an empty text; otherwise it clears the field and
  // copies at most the field's width of characters.
  void SetLen(const std::string& v);
  void SetSeqNo(const std::string& v);
  void SetA(const std::string& v);
  void SetTransCode(const std::string& v);
  void SetB(const std::string& v);
  void SetC(const std::string& v);
  void SetD(const std::string& v);
  void SetUserId(const std::string& v);
  void SetE(const std::string& v);
  void SetBranchId(const std::string& v);
  void SetF(const std::string& v);
  void SetG(const std::string& v);

  // The user and branch ids up to the width or the first NUL, blanks and
  // tabs trimmed at both ends.
  std::string GetUserId() const;
  std::string GetBranchId() const;
  // Any field up to its first NUL, untrimmed.
  static std::string Field(const char* field, std::size_t width);
};
static_assert(sizeof(PacketHeader) == 84, "header record is twelve fixed texts with NULs");

// Splits at every separator outside double-quoted stretches; the quotes are
// dropped, C escapes (\" \' \\ \a \b \f \n \r \t \v, up to three octal digits)
// are resolved, the last chunk is always kept. Separators, quotes and
// backslashes count only where a character begins: the second byte of a GBK
// double-byte character (which may be 0x5C) is never an escape.
std::vector<std::string> SplitQuotedGbk(const std::string& text, const std::string& sep);

// The log form of a packet text: the value of every pair whose key names a
// password, a session, an identity number (certificate, bank card or
// account, mobile phone) or a verification code becomes "******".
std::string MaskPacketText(const std::string& text);

// Sink for the packet log lines (source tag, line): the client log (CMyLog)
// unless another one is installed; installing none restores the client log.
using PacketLogSink = void (*)(const char* tag, const std::string& line);
void SetPacketLogSink(PacketLogSink sink);

class CPairPacket {
 public:
  // Keys, ordered bytewise, looked up without building a key text.
  using FieldMap = std::map<std::string, std::string, std::less<>>;

  // Lookups take the key trimmed of blanks and tabs (GetFieldValue as is).
  std::string GetFieldValue(std::string_view key) const;
  int FindField(std::string_view key, std::string& out) const;
  int FindIntField(std::string_view key, int& out) const;
  int FindDoubleField(std::string_view key, double& out) const;
  void SetField(const std::string& key, const std::string& value);
  void SetIntField(const std::string& key, int value);
  void SetDoubleField(const std::string& key, double value);
  void SetListField(const std::string& key, const ArrayListMsg& list);
  int GetTableField(std::string_view key, HashtableMsg& table) const;
  int GetListField(std::string_view key, ArrayListMsg& list) const;
  // Stores the "key<kvSep>value" chunks between recSep (quotes and escapes
  // resolved as SplitQuotedGbk does); 0 when at least one was stored.
  int ParseFields(std::string_view text, const std::string& recSep, const std::string& kvSep);

  // 0 when every key and value can travel; otherwise -1 and a message that
  // names the first offending key (a value with "#" or "=", a key with
  // "#", "=" or nothing in it).
  int CheckFields(std::string& message) const;

  // A copy of the fields, in key order.
  FieldMap Fields() const { return m_fields.ToMap<FieldMap>(); }
  void ClearFields() { m_fields.Clear(); }

 protected:
  CPairStore m_fields;

 private:
  std::optional<std::string_view> Lookup(std::string_view key) const;
  // The chunks of a text without quotes or escapes, read straight from it:
  // the number stored, or -1 when the text needs the full splitter.
  int ParsePlainFields(std::string_view text, const std::string& recSep, const std::string& kvSep);
};

class CTradePacket : public CPairPacket {
 public:
  CTradePacket() = default;
  virtual ~CTradePacket() = default;

  void CopyHeader(const PacketHeader& header);
  static std::string FormatHeader(const PacketHeader& header);
  std::string FormatBody() const;
  std::string ToString() const;
  const char* Encode(unsigned int& length);

  PacketHeader& Header() { return header; }
  const PacketHeader& Header() const { return header; }

 protected:
  // The whole request text (length, header, body) into out.
  void WriteText(std::string& out) const;

  std::string text;
  PacketHeader header;
};

class CReqPacket : public CTradePacket {
 public:
  ~CReqPacket() override = default;
};

class CRspPacket : public CTradePacket {
 public:
  enum { MIN_REPLY_LENGTH = 71 };
  ~CRspPacket() override = default;

  int Decode(const char* chars, unsigned int length);
  void ParseHeader(const char* chars);
  int ParseBody(const std::string& text);
  void SetRspCode(const std::string& code);
  std::string GetRspCode() const { return text; }
  void GetRspCode(std::string& out) const { out = text; }
  std::string GetRspMsg() const { return GetFieldValue("rsp_msg"); }
  void SetResult(const std::string& code, const std::string& message);
};

class CBroadcastPacket : public CPairPacket {
 public:
  virtual ~CBroadcastPacket() = default;
  void Decode(const std::string& text);
  std::string GetCmdID() const;
};

// Success test of a transaction: "00000000", "HJ0000" or "HJ1180", whole
// text, case-sensitive; CheckResult is 0 only for such a code with result 0.
bool IsSuccessCode(const std::string& code);
int CheckResult(int result, const std::string& code);

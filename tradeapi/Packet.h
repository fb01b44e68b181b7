#pragma once
// Packets of the trading protocol as the library sees them.
//
// CPacket: anything that can be filled from a frame and give its frame.
// CPairPacket: ordered key/value pairs with the text form "#k=v#k2=v2#".
// CBroadcastPacket: a pair packet behind eight length digits, with the
//   command name in "ApiName" and the route key in "Ts_NodeID".
// CRspPacketHandler: reads the return code and pairs of a trade reply.
// CTradePacket: the raw bytes of a trade packet, carried without looking in.
#include <map>
#include <string>
#include <string_view>

#include "tradeapi/ApiExport.h"
#include "tradeapi/UtilityBridge.h"
#include "utility/PairStore.h"

class HashtableMsg;

class VELTRAAPI_API CPacket {
 public:
  virtual ~CPacket() {}
  virtual void Decode(const char* bytes, unsigned int length) = 0;
  virtual const char* Encode(unsigned int& length) = 0;
};

class VELTRAAPI_API CPairPacket {
 public:
  CPairPacket() {}
  virtual ~CPairPacket() {}

  virtual std::string ToString(const std::string& pairSep, const std::string& kvSep);

  int ParsePairs(const std::string& text, const std::string& pairSep, const std::string& kvSep);
  // The same, read straight from the bytes of a frame. asWritten, when
  // given, tells whether the text is exactly what ToString(pairSep, kvSep)
  // gives for the pairs read (into an empty packet): in key order, every
  // item a pair, no quotes or escapes.
  int ParsePairsOf(std::string_view text, const std::string& pairSep, const std::string& kvSep,
                   bool* asWritten = nullptr);
  int FindField(std::string& value, const std::string& key) const;
  std::string GetFieldValue(const std::string& key) const;
  int FindTableField(HashtableMsg& table, const std::string& key) const;
  // Stores or replaces one pair.
  void SetField(const std::string& key, const std::string& value);
  // A copy of the pairs, in key order.
  std::map<std::string, std::string> Pairs() const { return m_pairs.ToMap<std::map<std::string, std::string>>(); }
  std::size_t PairCount() const { return m_pairs.Size(); }

 protected:
  CPairStore m_pairs;
  // Counts the changes of the pairs.
  unsigned m_nChanges = 0;
};

class VELTRAAPI_API CBroadcastPacket : public CPairPacket, public CPacket {
 public:
  CBroadcastPacket();
  explicit CBroadcastPacket(const char* name);
  CBroadcastPacket(const CBroadcastPacket& other);
  CBroadcastPacket& operator=(const CBroadcastPacket& other);
  ~CBroadcastPacket() override;

  virtual std::string RouteKey();
  // Present for the pair-packet side; writes nothing.
  virtual const char* Encode(unsigned int& length, CPairPacket& packet);

  void Decode(const char* bytes, unsigned int length) override;
  const char* Encode(unsigned int& length) override;

  std::string& GetCmdID();

 private:
  static long GetSID();

  std::string m_strCmdName;
  // The last frame encoded, or the frame decoded when it is the very text
  // the pairs encode to (then m_bFrameRead and m_nFrameChanges, the change
  // count it belongs to).
  std::string m_strFrame;
  bool m_bFrameRead = false;
  unsigned m_nFrameChanges = 0;
  static long m_uiSID;
  static CVeltraMutex m_csSID;
};

class VELTRAAPI_API PacketHandlerBase : public CPairPacket {
 public:
  ~PacketHandlerBase() override {}

 protected:
  std::string m_strRspCode;
};

class VELTRAAPI_API CRspPacketHandler : public PacketHandlerBase {
 public:
  CRspPacketHandler();
  ~CRspPacketHandler() override {}
  // Reads a trade reply: eight length digits, the 64-character header (its
  // return code at offset 52 of the reply) and the pairs. A reply shorter
  // than 71 characters is not read.
  void ReadReply(const char* reply, unsigned int length);
  std::string GetRspCode() const { return m_strRspCode; }

 private:
  enum { HEADER_AREA = 71 };
  char m_szHeader[HEADER_AREA + 1];
};

class VELTRAAPI_API CPacketRouteable : public virtual CPacket {
 public:
  ~CPacketRouteable() override {}
};

class VELTRAAPI_API CTradePacket : public CPacketRouteable {
 public:
  CTradePacket() {}
  explicit CTradePacket(const std::string& bytes) : m_strData(bytes) {}
  ~CTradePacket() override {}

  void Decode(const char* bytes, unsigned int length) override;
  const char* Encode(unsigned int& length) override;
  const std::string& Data() const { return m_strData; }

 private:
  std::string m_strData;
};

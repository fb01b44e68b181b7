#pragma once
// One golden request and one golden reply per family of transactions, as
// records filled the way their callers fill them. The texts they encode to
// are kept, reviewed, in tests/data/families.txt.
#include <functional>
#include <string>
#include <vector>

#include "client/messages/Messages.h"

namespace msgtest {

struct Family {
  std::string name;
  std::string code;  // transaction code of the pair
  // The request pairs of the family's request record.
  std::function<EncodeResult(CPairPacket&)> encodeRequest;
  // The reply body (pairs of rsp_msg and the response record) and its code.
  std::function<void(CPairPacket&)> encodeReply;
  std::string replyCode;
  // Decodes a reply packet into the response record and encodes that
  // record again (rsp_msg included), so a reply can be compared after a
  // round trip through the record.
  std::function<void(const CPairPacket&, CPairPacket&)> roundTrip;
  // Checks of a few decoded values.
  std::function<void(const CPairPacket&)> checkDecoded;
};

const std::vector<Family>& Families();

// GBK text of a UTF-8 text (the golden file is kept in UTF-8).
std::string Utf8ToGbk(const std::string& utf8);
std::string GbkToUtf8(const std::string& gbk);

}  // namespace msgtest

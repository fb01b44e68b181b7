// Fuzz target: quote answers as they arrive — notifications of containers,
// nested members and packed answers, the notices read from them, and the
// items of information requests.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/idtable.h"
#include "quotation/datalink/LibraryBinders.h"
#include "quotation/datalink/QuotePackets.h"

namespace {

// The three readers get the same bytes whatever their type, so each must turn down packets meant
// for the others.
void ReadAnswer(const uint8_t* packet, int length) {
  std::string text;
  int32_t days = 0;
  quotepackets::ReadTextNotice(packet, length, text);
  quotepackets::ReadAccountNotice(packet, length, text, days);
  binders::BuildInfoItems(packet, length, "http://127.0.0.1/");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The limit also keeps the size within an int for the cast below.
  if (size > 200000) return 0;
  const int length = static_cast<int>(size);
  std::vector<uint8_t> copy(data, data + size);
  quotepackets::CommNotifyData notify{};
  notify.size = sizeof notify;
  notify.kind = quotepackets::NotifyReceive;
  notify.status = quotepackets::StatusComplete;
  notify.total = notify.done = length;
  // The notification holds an id in place of the pointer. It is released before `copy` goes out of
  // scope, so that no id is left for freed memory.
  notify.data = platform::IdOf(copy.data());
  quotepackets::DispatchMembers(notify, [](quotepackets::CommNotifyData& member) {
    quotepackets::AnswerPacket answer(member);
    if (!answer.Dropped()) ReadAnswer(answer.Packet(), answer.Length());
  });
  platform::ReleaseId(copy.data());
  std::vector<uint8_t> inflated;
  quotepackets::InflatePacked(data, length, inflated);
  quotepackets::GetRequestMarketClass(data, length);
  quotepackets::IsAlwaysSavedType(data, length);
  // The raw input is read once more without the container, so the readers are reached even when
  // the dispatcher drops it.
  ReadAnswer(data, length);
  return 0;
}

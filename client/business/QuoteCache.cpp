/*
 * Keeps the latest quote, delivery lots and trading state per instrument and passes each update
 * on. A quote packet is merged field by field into a copy of the cached record, from packed bytes
 * or named pairs; the copy replaces the record only when the merge succeeds, and then goes to the
 * position, price-warning and pre-order managers and to the windows. Both decoders share one field
 * table and end with CalcUpDown, so the change is computed from the merged prices. Three mutexes
 * guard the tables, are never held together, and are released before those calls go out.
 */
#include "client/business/QuoteCache.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "client/business/CustPosiCache.h"
#include "client/business/PreOrderMgr.h"
#include "client/business/PriceWarningMgr.h"
#include "client/business/PreOrderRecords.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/Base64Coder.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/foundation/MyLog.h"
#include "client/foundation/StringUtils.h"

namespace {

// The market kind of the instruments that quote broadcasts carry.
constexpr int kQuoteMarketKind = 1;

constexpr UINT kDeliveryQuoteNotifyMsg = 3054;

constexpr double kScale = 1000.0;
// Added before truncation so that a quotient a hair below a whole number, such as 4.99999995,
// becomes 5 and not 4.
constexpr double kTruncateBias = 1e-7;
constexpr double kLimitTolerance = 0.001;
// A last or settlement price below this counts as missing; a lower limit must exceed it.
constexpr double kSmallestPrice = 1.0;
constexpr int kMinValueLength = 3;

// How a packed integer becomes a field value. In named pairs only Price matters: it selects
// strtod, while the others are read as whole numbers without division.
enum class Scale { Price, Lots, Plain };

// One row serves both wire forms: key finds the named pair, id is both the packed id and the index
// in the record.
struct FieldKey {
  const char* key;
  int id;
  Scale scale;
};

// The wire keys and packed ids of the record's fields. Lots and the
// sequence number are whole numbers of thousandths; the date and the time
// are sent as they are.
const FieldKey kQuoteFields[] = {
    {"bid1", 8, Scale::Price},       {"bidLot1", 9, Scale::Lots},     {"bid2", 10, Scale::Price},
    {"bidLot2", 11, Scale::Lots},    {"bid3", 12, Scale::Price},      {"bidLot3", 13, Scale::Lots},
    {"bid4", 14, Scale::Price},      {"bidLot4", 15, Scale::Lots},    {"bid5", 16, Scale::Price},
    {"bidLot5", 17, Scale::Lots},    {"ask1", 18, Scale::Price},      {"askLot1", 19, Scale::Lots},
    {"ask2", 20, Scale::Price},      {"askLot2", 21, Scale::Lots},    {"ask3", 22, Scale::Price},
    {"askLot3", 23, Scale::Lots},    {"ask4", 24, Scale::Price},      {"askLot4", 25, Scale::Lots},
    {"ask5", 26, Scale::Price},      {"askLot5", 27, Scale::Lots},    {"bid6", 39, Scale::Price},
    {"bidLot6", 40, Scale::Lots},    {"bid7", 41, Scale::Price},      {"bidLot7", 42, Scale::Lots},
    {"bid8", 43, Scale::Price},      {"bidLot8", 44, Scale::Lots},    {"bid9", 45, Scale::Price},
    {"bidLot9", 46, Scale::Lots},    {"bid10", 47, Scale::Price},     {"bidLot10", 48, Scale::Lots},
    {"ask6", 49, Scale::Price},      {"askLot6", 50, Scale::Lots},    {"ask7", 51, Scale::Price},
    {"askLot7", 52, Scale::Lots},    {"ask8", 53, Scale::Price},      {"askLot8", 54, Scale::Lots},
    {"ask9", 55, Scale::Price},      {"askLot9", 56, Scale::Lots},    {"ask10", 57, Scale::Price},
    {"askLot10", 58, Scale::Lots},   {"sequenceNo", 36, Scale::Lots}, {"quoteDate", 59, Scale::Plain},
    {"quoteTime", 37, Scale::Plain}, {"lastClose", 1, Scale::Price},  {"lastSettle", 0, Scale::Price},
    {"settle", 7, Scale::Price},     {"open", 2, Scale::Price},       {"high", 3, Scale::Price},
    {"low", 4, Scale::Price},        {"close", 6, Scale::Price},      {"average", 35, Scale::Price},
    {"highLimit", 30, Scale::Price}, {"lowLimit", 31, Scale::Price},  {"last", 5, Scale::Price},
    {"volume", 28, Scale::Price},    {"weight", 29, Scale::Price},    {"turnOver", 34, Scale::Price},
    {"Posi", 32, Scale::Price},
};

const FieldKey* FieldOfId(int id) {
  for (const FieldKey& f : kQuoteFields)
    if (f.id == id) return &f;
  // Ids without a row, such as 33 and 38, end here; the unpacker then steps over their values.
  return nullptr;
}

double ScaledValue(unsigned long long raw, Scale scale) {
  switch (scale) {
    case Scale::Price:
      return raw / kScale;
    case Scale::Lots:
      return std::trunc(raw / kScale + kTruncateBias);
    case Scale::Plain:
      return std::trunc(raw + kTruncateBias);
  }
  return 0;
}

bool IsBase64Letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// The bytes of a packed buffer: line breaks dropped; false when a character
// is outside the alphabet or the padding is not at the end.
bool DecodeZipBuffer(const std::string& text, std::vector<unsigned char>& bytes) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text)
    if (c != '\r' && c != '\n') clean += c;
  std::size_t end = clean.size();
  while (end > 0 && clean[end - 1] == '=') --end;
  // At most two padding signs, and none are required. A remainder of one letter carries only six
  // bits, less than a byte, so such a length cannot be whole.
  if (clean.size() - end > 2 || end % 4 == 1) return false;
  for (std::size_t i = 0; i < end; ++i)
    if (!IsBase64Letter(clean[i])) return false;
  bytes.assign(end + 1, 0);
  // An empty buffer is valid and holds no entries; the merge then leaves the fields as they were.
  if (end == 0) {
    bytes.clear();
    return true;
  }
  CBase64Decoder decoder;
  const int written = decoder.Decode(clean.c_str(), bytes.data(), static_cast<int>(end));
  if (written <= 0) return false;
  bytes.resize(static_cast<std::size_t>(written));
  return true;
}

}  // namespace

CQuoteCache& CQuoteCache::Instance() {
  static CQuoteCache cache;
  return cache;
}

bool CQuoteCache::FindQuote(QuoteRecord& quote) {
  std::lock_guard<std::mutex> g(m_quoteLock);
  const auto it = m_quotes.find(quote.key);
  if (it == m_quotes.end()) return false;
  quote = it->second;
  return true;
}

// Replaces the whole record without merging and sends no notice, unlike HandleQuotation.
void CQuoteCache::UpdateQuote(const QuoteRecord& quote) {
  std::lock_guard<std::mutex> g(m_quoteLock);
  m_quotes[quote.key] = quote;
}

bool CQuoteCache::FindExtQuote(ExtQuoteRecord& quote) {
  std::lock_guard<std::mutex> g(m_quoteLock);
  const auto it = m_extQuotes.find(quote.key);
  if (it == m_extQuotes.end()) return false;
  quote = it->second;
  return true;
}

void CQuoteCache::UpdateExtQuote(const ExtQuoteRecord& quote) {
  std::lock_guard<std::mutex> g(m_quoteLock);
  m_extQuotes[quote.key] = quote;
}

void CQuoteCache::Clear() {
  {
    std::lock_guard<std::mutex> g(m_quoteLock);
    m_quotes.clear();
    m_extQuotes.clear();
  }
  {
    std::lock_guard<std::mutex> g(m_lotsLock);
    m_lots.clear();
  }
  std::lock_guard<std::mutex> g(m_stateLock);
  m_states.clear();
  // Zero lets the next sounding state play again, whatever its date.
  m_lastStateSoundDate = 0;
}

void CQuoteCache::HandleQuotation(const CPairPacket& packet) {
  const std::string instId = packet.GetFieldValue("instID");
  if (instId.empty()) return;
  const InstKey key(instId, kQuoteMarketKind);
  QuoteRecord copy;
  ExtQuoteRecord extCopy;  // no key when the instrument has no quoted prices
  {
    // Held from lookup to store: two broadcasts for one instrument would otherwise start from the
    // same record and one would lose its fields.
    std::lock_guard<std::mutex> g(m_quoteLock);
    const auto found = m_quotes.find(key);
    QuoteRecord merged = found != m_quotes.end() ? found->second : QuoteRecord();
    merged.key = key;
    std::string zip;
    // FindField answers 0 when the field exists. With "sZipBuff" present, the named pairs are not
    // read.
    const int answer =
        packet.FindField("sZipBuff", zip) == 0 ? UnpackZipQuote(merged, zip) : ParseQuoteFields(merged, packet);
    if (answer != 0) {
      CMyLog::Instance().Log("CQuoteCache::HandleQuotation", __LINE__, 1, 0,
                             "合约%s的行情压缩字段无法完整解码，本次行情不予处理", instId.c_str());
      return;
    }
    m_quotes[key] = merged;
    copy = merged;
    const auto ext = m_extQuotes.find(key);
    if (ext != m_extQuotes.end()) extCopy = ext->second;
  }
  // From here on no lock is held: m_quoteLock is not recursive, so a receiver calling FindQuote on
  // this thread could hang.
  CCustPosiCache::Instance().OnQuote(copy);
  CPriceWarningMgr::Instance().OnQuote(copy);
  CPreOrderMgr::Instance().HandleRevQuotation(copy, extCopy);
  CMsgNotifyMgr::Instance().NotifyCopy(kQuoteNotifyGroup, kQuoteNotifyMsg, copy, 0);
}

int CQuoteCache::ParseQuoteFields(QuoteRecord& record, const CPairPacket& packet) {
  for (const FieldKey& f : kQuoteFields) {
    std::string text;
    // A field missing from the packet keeps its earlier value.
    if (packet.FindField(f.key, text) != 0) continue;
    // Time has its own parser, since atoi would stop at the first colon and turn "9:30:15" into 9.
    if (f.id == QuoteRecord::kQuoteTime) ParseQuoteTime(record, text);
    else if (f.scale == Scale::Price) record.SetField(f.id, std::strtod(text.c_str(), nullptr));
    else record.SetField(f.id, std::atoi(text.c_str()));
  }
  CalcUpDown(record);
  return 0;
}

void CQuoteCache::ParseQuoteTime(QuoteRecord& record, const std::string& text) {
  const std::vector<std::string> pieces = SplitByString(":", text);
  if (pieces.size() != 3) return;
  // "9:30:15" becomes 9 * 10000 + 30 * 100 + 15 = 93015.
  record.SetField(QuoteRecord::kQuoteTime, std::atoi(pieces[0].c_str()) * 10000 + std::atoi(pieces[1].c_str()) * 100 +
                                               std::atoi(pieces[2].c_str()));
}

int CQuoteCache::UnpackZipQuote(QuoteRecord& record, const std::string& zipBuffer) {
  std::vector<unsigned char> bytes;
  if (!DecodeZipBuffer(zipBuffer, bytes)) return -1;
  // Walk a scratch copy: the record takes the fields only when every entry
  // is whole.
  QuoteRecord scratch = record;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    // Example: bytes 20, 53, 104, 93 give id 5 (last price), length 3 and raw 53 * 65536 + 104 *
    // 256 + 93 = 3500125, stored as 3500.125.
    const unsigned head = bytes[pos];
    const int id = static_cast<int>(head / 4);
    const std::size_t length = head % 4 + kMinValueLength;
    // pos + length is the index of the value's last byte, so it must lie inside the buffer; a cut
    // entry rejects the whole packet.
    if (pos + length >= bytes.size()) return -1;
    unsigned long long raw = 0;
    for (std::size_t i = 1; i <= length; ++i) raw = (raw << 8) | bytes[pos + i];
    if (const FieldKey* f = FieldOfId(id)) scratch.SetField(id, ScaledValue(raw, f->scale));
    pos += length + 1;
  }
  CalcUpDown(scratch);
  record = scratch;
  return 0;
}

void CQuoteCache::CalcUpDown(QuoteRecord& record) {
  const double last = record.GetField(QuoteRecord::kLast);
  // Without a last price there is no change to show, and values left from earlier are cleared.
  if (last < kSmallestPrice) {
    record.upDown = 0;
    record.upDownRate = 0;
    return;
  }
  const double settle = record.GetField(QuoteRecord::kLastSettle);
  // Last 505 against a settlement of 500 gives 5 and 1 percent; the previous close steps in when
  // the settlement is missing.
  const double reference = settle >= kSmallestPrice ? settle : record.GetField(QuoteRecord::kLastClose);
  record.upDown = last - reference;
  // A reference of zero (no previous settlement or close) gives no rate.
  record.upDownRate = reference != 0 ? record.upDown / reference * 100 : 0;
}

void CQuoteCache::HandleDeliveryQuote(const DeliveryQuoteLots& lots) {
  {
    std::lock_guard<std::mutex> g(m_lotsLock);
    m_lots[lots.instID] = lots;
  }
  DeliveryQuoteLots copy = lots;
  CMsgNotifyMgr::Instance().NotifyCopy(kQuoteNotifyGroup, kDeliveryQuoteNotifyMsg, copy, 0);
}

void CQuoteCache::HandleInstState(const InstStateInfo& state) {
  if (state.instID.empty() || state.tradeState.empty()) return;
  const std::string sound = CConfigMgr::Instance().m_TipsAndFeedBackOpenCloseRestSoundFile;
  const std::string& s = state.tradeState;
  const bool soundingState = !sound.empty() && (s == "2" || s == "6" || s == "B");
  const std::time_t exchDate = soundingState ? DateStrToTime(CAppContext::Instance().GetExchDate()) : 0;
  bool play = false;
  {
    std::lock_guard<std::mutex> g(m_stateLock);
    m_states[state.instID] = state.tradeState;
    // Once per exchange date for the whole cache, on the first such state.
    if (soundingState && (m_lastStateSoundDate == 0 || m_lastStateSoundDate < exchDate)) {
      m_lastStateSoundDate = exchDate;
      play = true;
    }
  }
  if (play) CAppContext::Instance().PlayFeedbackSound(sound);
  InstStateInfo copy = state;
  CMsgNotifyMgr::Instance().NotifyCopy(kInstStateNotifyGroup, kInstStateNotifyMsg, copy, 1);
}

bool CQuoteCache::GetQuoteValue(double& value, int priceType, const InstKey& key) {
  QuoteRecord quote;
  quote.key = key;
  if (!FindQuote(quote)) return false;
  value = quote.GetPriceByType(priceType);
  return true;
}

int CQuoteCache::GetPriceLimitState(double price, const InstKey& key) {
  QuoteRecord quote;
  quote.key = key;
  if (!FindQuote(quote)) return 1;
  const double upper = quote.GetField(QuoteRecord::kHighLimit);
  const double lower = quote.GetField(QuoteRecord::kLowLimit);
  // Limits that have not arrived are 0 and give 1, so callers must take 1 as "cannot tell", not as
  // outside.
  if (CompareDouble(lower, kSmallestPrice, kLimitTolerance) <= 0 || CompareDouble(upper, lower, kLimitTolerance) <= 0)
    return 1;
  // With limits 95 and 105, a price of 100 gives 0 and 106 gives -1.
  if (CompareDouble(price, upper, kLimitTolerance) > 0 || CompareDouble(price, lower, kLimitTolerance) < 0) return -1;
  return 0;
}

std::string CQuoteCache::GetInstState(const std::string& instId) {
  std::lock_guard<std::mutex> g(m_stateLock);
  const auto it = m_states.find(instId);
  return it == m_states.end() ? std::string() : it->second;
}

std::map<std::string, DeliveryQuoteLots> CQuoteCache::GetDeliveryQuotes() {
  std::lock_guard<std::mutex> g(m_lotsLock);
  // A full copy, so callers can walk it while updates go on.
  return m_lots;
}

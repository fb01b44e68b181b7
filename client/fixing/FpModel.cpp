/*
 * Keeps the fixing market's records for gold and silver in two shared tables, and supplies the
 * time, phase and number rules that go with them. Both tables run the same code; the silver flag
 * picks the record positions to compare. Each kind of record has its own mutex and is looked up by
 * a separate call, so two lookups in a row may show states from different moments. For the clock,
 * ParseFpTime reads the server's text, Advance moves it on by ticks, and RemainingSeconds feeds
 * FormatCountdown.
 */
#include "client/fixing/FpModel.h"

#include "client/foundation/AppContext.h"
#include "client/foundation/SeqNumHander.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

// A position past the end reads as empty text, so short records need no length check by callers.
// The empty string is static because a reference to it is returned.
const std::string& FpFields::operator[](size_t position) const {
  static const std::string empty;
  return position < fields.size() ? fields[position] : empty;
}

namespace {
template <class Map>
FpRecordPtr FindIn(std::mutex& lock, const Map& map, const std::string& key) {
  // The pointer is copied while the lock is held, so a Put that replaces the entry afterwards does
  // not disturb the caller.
  std::lock_guard<std::mutex> guard(lock);
  const auto it = map.find(key);
  return it == map.end() ? nullptr : it->second;
}
}  // namespace

void FpTables::PutState(const std::string& prod, FpRecordPtr record) {
  std::lock_guard<std::mutex> guard(m_stateLock);
  m_states[prod] = std::move(record);
}
FpRecordPtr FpTables::FindState(const std::string& prod) const { return FindIn(m_stateLock, m_states, prod); }

void FpTables::PutQuote(const std::string& prod, const std::string& round, FpRecordPtr record) {
  std::lock_guard<std::mutex> guard(m_quoteLock);
  auto& list = m_quotes[prod];
  // A repeated round is replaced in its old place, so the list keeps the order in which rounds
  // first arrived. Entries are dereferenced here, so a null record must not be filed.
  for (auto& entry : list) {
    const std::string& r = (*entry)[m_silver ? fp::kAgQuoteRound : fp::kQuoteRound];
    if (r == round) {
      entry = std::move(record);
      return;
    }
  }
  list.push_back(std::move(record));
}

std::vector<FpRecordPtr> FpTables::GetQuoteList(const std::string& prod) const {
  std::lock_guard<std::mutex> guard(m_quoteLock);
  const auto it = m_quotes.find(prod);
  return it == m_quotes.end() ? std::vector<FpRecordPtr>() : it->second;
}

FpRecordPtr FpTables::FindQuote(const std::string& prod, const std::string& round) const {
  // Searches a copy of the list. GetQuoteList takes m_quoteLock itself, so holding that
  // non-recursive mutex here would deadlock.
  for (const FpRecordPtr& quote : GetQuoteList(prod))
    if ((*quote)[m_silver ? fp::kAgQuoteRound : fp::kQuoteRound] == round) return quote;
  return nullptr;
}

void FpTables::PutFixingPrice(const std::string& prod, FpRecordPtr record) {
  std::lock_guard<std::mutex> guard(m_fixLock);
  m_fixing[prod] = std::move(record);
}
FpRecordPtr FpTables::FindFixingPrice(const std::string& prod) const { return FindIn(m_fixLock, m_fixing, prod); }

void FpTables::PutDeclStat(const std::string& prod, FpRecordPtr record) {
  std::lock_guard<std::mutex> guard(m_statLock);
  m_stats[prod] = std::move(record);
}
FpRecordPtr FpTables::FindDeclStat(const std::string& prod) const { return FindIn(m_statLock, m_stats, prod); }

void FpTables::PutRefPrice(const std::string& prod, FpRecordPtr record) {
  std::lock_guard<std::mutex> guard(m_refLock);
  m_refPrices[prod] = std::move(record);
}
FpRecordPtr FpTables::FindRefPrice(const std::string& prod) const { return FindIn(m_refLock, m_refPrices, prod); }

void FpTables::PutOrder(const std::string& orderNo, FpRecordPtr record) {
  std::lock_guard<std::mutex> guard(m_orderLock);
  m_orders[orderNo] = std::move(record);
}

void FpTables::RemoveOrdersByPhase(const FpFields& r) {
  const int prod = m_silver ? fp::kAgOrderProd : fp::kOrderProd, game = m_silver ? fp::kAgOrderGame : fp::kOrderGame,
            round = m_silver ? fp::kAgOrderRound : fp::kOrderRound,
            phase = m_silver ? fp::kAgOrderPhase : fp::kOrderPhase;
  std::lock_guard<std::mutex> guard(m_orderLock);
  for (auto it = m_orders.begin(); it != m_orders.end();) {
    const FpFields& o = *it->second;
    // All four fields must agree. The removal record has one layout for both metals, while the
    // order's positions depend on the metal. A field absent from the record reads as empty and
    // matches only orders blank in it.
    if (o[prod] == r[fp::kPhaseOutProd] && o[game] == r[fp::kPhaseOutGame] && o[round] == r[fp::kPhaseOutRound] &&
        o[phase] == r[fp::kPhaseOutPhase])
      it = m_orders.erase(it);
    else ++it;
  }
}

void FpTables::RemoveOrdersBySide(const FpFields& r) {
  const int prod = m_silver ? fp::kAgOrderProd : fp::kOrderProd, game = m_silver ? fp::kAgOrderGame : fp::kOrderGame,
            round = m_silver ? fp::kAgOrderRound : fp::kOrderRound, bs = m_silver ? fp::kAgOrderBs : fp::kOrderBs;
  std::lock_guard<std::mutex> guard(m_orderLock);
  for (auto it = m_orders.begin(); it != m_orders.end();) {
    const FpFields& o = *it->second;
    if (o[prod] == r[fp::kSideOutProd] && o[game] == r[fp::kSideOutGame] && o[round] == r[fp::kSideOutRound] &&
        o[bs] == r[fp::kSideOutBs])
      it = m_orders.erase(it);
    else ++it;
  }
}

std::map<std::string, FpRecordPtr> FpTables::CopyOrders() const {
  std::lock_guard<std::mutex> guard(m_orderLock);
  return m_orders;
}

void FpTables::KeepOrdersTo(const std::string& customer) {
  // Between a logout and the next login nobody is logged in: the book waits
  // for that login, which keeps it for the same customer.
  if (customer.empty()) return;
  std::lock_guard<std::mutex> guard(m_orderLock);
  // A book without an owner is adopted with its orders; the same customer logging in again keeps
  // them, and a different one starts with an empty book.
  if (!m_ordersOf.empty() && m_ordersOf != customer) m_orders.clear();
  m_ordersOf = customer;
}

void FpTables::Clear() {
  {
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_states.clear();
  }
  {
    std::lock_guard<std::mutex> guard(m_quoteLock);
    m_quotes.clear();
  }
  {
    std::lock_guard<std::mutex> guard(m_fixLock);
    m_fixing.clear();
  }
  {
    std::lock_guard<std::mutex> guard(m_statLock);
    m_stats.clear();
  }
  {
    std::lock_guard<std::mutex> guard(m_refLock);
    m_refPrices.clear();
  }
  // The earlier locks are released one by one, so no two are held together and no lock order
  // arises. This last one also covers m_ordersOf, so the next customer adopts the empty book.
  std::lock_guard<std::mutex> guard(m_orderLock);
  m_orders.clear();
  m_ordersOf.clear();
}

FpTables& GoldFpTables() {
  static FpTables tables(false);
  return tables;
}

FpTables& SilverFpTables() {
  static FpTables tables(true);
  return tables;
}

void KeepFpOrdersToLogin() {
  const std::string customer = CAppContext::Instance().GetUserId();
  GoldFpTables().KeepOrdersTo(customer);
  SilverFpTables().KeepOrdersTo(customer);
}

namespace {
int Digits(const std::string& text, size_t at, size_t count) {
  if (at + count > text.size()) return 0;
  return std::atoi(text.substr(at, count).c_str());
}
}  // namespace

// Gold text has the shape YYYY-MM-DD hh:mm:ss.mmm and silver YYYYMMDD hh:mm:ss.mmm; the separators
// are skipped, not checked. Parts are read as far as the length allows, and text under ten
// characters yields zero seconds.
CTiming ParseFpTime(const std::string& text, bool silverForm) {
  SYSTEMTIME st{};
  const size_t n = text.size();
  // Positions of year, month, day, hours, minutes, seconds, milliseconds.
  const size_t gold[] = {0, 5, 8, 11, 14, 17, 20};
  const size_t silver[] = {0, 4, 6, 9, 12, 15, 18};
  const size_t* at = silverForm ? silver : gold;
  const size_t timeAfter = silverForm ? 16 : 18;
  const size_t withMillis = silverForm ? 21 : 23;
  if (n > 9) {
    st.wYear = WORD(Digits(text, at[0], 4));
    st.wMonth = WORD(Digits(text, at[1], 2));
    st.wDay = WORD(Digits(text, at[2], 2));
  }
  if (n > timeAfter) {
    st.wHour = WORD(Digits(text, at[3], 2));
    st.wMinute = WORD(Digits(text, at[4], 2));
    st.wSecond = WORD(Digits(text, at[5], 2));
  }
  // Milliseconds count only when all three digits are there and nothing follows them.
  if (n == withMillis) st.wMilliseconds = WORD(Digits(text, at[6], 3));
  if (st.wYear == 0) {
    // No date: a time of day only, counted from the start of the epoch's day.
    CTiming t;
    t.SetFromDouble(st.wHour * 3600.0 + st.wMinute * 60.0 + st.wSecond);
    t.AddMilliseconds(st.wMilliseconds);
    return t;
  }
  return CTiming(st);
}

std::string FormatCountdown(int64_t seconds) {
  if (seconds < 0) return "--:--:--";
  char text[32];
  // The width pads with spaces, which are then turned into zeros: 3725 gives " 1: 2: 5" and then
  // "01:02:05". Hours wrap at 24, so 90000 seconds show as "01:00:00".
  std::snprintf(text, sizeof text, "%2d:%2d:%2d", int(seconds / 3600 % 24), int(seconds / 60 % 60), int(seconds % 60));
  std::string out = text;
  std::replace(out.begin(), out.end(), ' ', '0');
  return out;
}

std::string TimeOfDayText(const CTiming& time) {
  const SYSTEMTIME st = time.GetSystemTime();
  char text[32];
  std::snprintf(text, sizeof text, "%2d:%2d:%2d", st.wHour, st.wMinute, st.wSecond);
  std::string out = text;
  std::replace(out.begin(), out.end(), ' ', '0');
  return out;
}

int64_t RemainingSeconds(const CTiming& end, const CTiming& now) {
  // Seconds and milliseconds are joined before the sign is tested: 10.200 against 8.900 is 2000 -
  // 700 = 1300 ms, so 1. Without the -1 below, a time passed by 300 ms would divide to 0.
  const int64_t ms = (end.GetTime() - now.GetTime()) * 1000 + (end.GetMilliseconds() - now.GetMilliseconds());
  if (ms < 0) return -1;
  return ms / 1000;
}

bool FpClock::Advance(uint32_t tickCount) {
  // Reading the unsigned difference as signed survives a wrap of the counter: from 0xFFFFFFF0 to
  // 0x10 is 32 ms. A tick that is equal or older changes nothing and returns false.
  const int32_t delta = int32_t(tickCount - lastTick);
  if (delta <= 0) return false;
  lastTick = tickCount;
  svrExchDate.AddMilliseconds(delta);
  return true;
}

FpPhase GoldPhase(const std::string& state) {
  if (state == "6") return FpPhase::kMarket;
  if (state == "8") return FpPhase::kSupplement;
  if (state == "2" || state == "4" || state == "5" || state == "7" || state == "9") return FpPhase::kTimed;
  return FpPhase::kOther;
}

FpPhase SilverPhase(const std::string& state, const std::string& phase) {
  if (state == "5") {
    if (phase == "1") return FpPhase::kMarket;
    if (phase == "3") return FpPhase::kSupplement;
    if (phase == "2" || phase == "4") return FpPhase::kTimed;
    return FpPhase::kOther;
  }
  if (state == "2" || state == "3" || state == "4") return FpPhase::kTimed;
  return FpPhase::kOther;
}

bool GoldStateIsTimed(const std::string& state) {
  // The size test keeps state[0] from being read on empty text and rejects longer codes. These are
  // the states for which GoldPhase gives something other than kOther.
  return state.size() == 1 && std::string("2456789").find(state[0]) != std::string::npos;
}

bool SilverStateIsTimed(const std::string& state, const std::string& phase) {
  return state == "2" || state == "3" || state == "4" || phase == "1" || phase == "2" || phase == "3" || phase == "4";
}

std::string GoldFixingCaption(const std::string& state) {
  if (state == "a" || state == "b") return "定盘价";
  if (state == "6" || state == "7" || state == "8" || state == "9") return "定盘中";
  return "";
}

std::string SilverFixingCaption(const std::string& state, const std::string& phase) {
  // The state is tested first, so a phase still set from before does not win: state "6" with phase
  // "4" gives this caption.
  if (state == "6") return "定盘价";
  if (phase == "1" || phase == "2" || phase == "3" || phase == "4") return "定盘中";
  return "";
}

bool DeclarationsAllowed(bool silverInstrument, const std::string& state) {
  return silverInstrument ? state == "5" : (state == "6" || state == "8");
}

// Can switch the flags off but not on, so the caller sets them beforehand. "0" blocks both sides,
// and "--" on either side leaves them alone. Otherwise the smaller side stays open: buy 120
// against sell 80 disables buying, and equal lots disable both.
void ApplySupplementaryRule(const std::string& paramValue, const std::string& marketBuy, const std::string& marketSell,
                            bool& buyEnabled, bool& sellEnabled) {
  if (paramValue == "0") {
    buyEnabled = sellEnabled = false;
    return;
  }
  if (marketBuy == "--" || marketSell == "--") return;
  const int buy = LeadingInt(marketBuy);
  const int sell = LeadingInt(marketSell);
  if (sell < buy) buyEnabled = false;
  if (buy < sell) sellEnabled = false;
  if (buy == sell) buyEnabled = sellEnabled = false;
}

int LeadingInt(const std::string& text) {
  std::string digits;
  for (char c : text)
    if (c != ',') digits += c;
  // atoi stops at the first character that does not fit: "1,250" gives 1250, "12.7" gives 12, and
  // "" or "--" gives 0. The value must fit an int.
  return std::atoi(digits.c_str());
}

double NumberOf(const std::string& text) {
  std::string digits;
  for (char c : text)
    if (c != ',') digits += c;
  return std::atof(digits.c_str());
}

int MostHands(double usable, double costPerHand) {
  // Written as a negated comparison so that a NaN cost is refused along with zero and negative
  // ones.
  if (!(costPerHand > 0)) return 0;
  const double hands = std::floor(usable / costPerHand);
  if (!(hands > 0)) return 0;
  // Converting a double beyond the int range is undefined, hence the cap. A usable 1000 at 300 per
  // hand gives 3.
  return hands >= double(INT_MAX) ? INT_MAX : int(hands);
}

std::string MakeFpSerialNo(const std::string& userId) {
  const std::time_t now = std::time(nullptr);
  std::tm tm;
  localtime_r(&now, &tm);
  // Days since 1899-12-30 in local time, with the day's fraction.
  const double days = double(now + tm.tm_gmtoff) / 86400.0 + 25569.0;
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", days * 1000000.0);
  std::string digits = text;
  // The last eight digits repeat after 100 days, as a day is 1000000 units. The clock is read in
  // whole seconds, so two calls within one second get the same digits and differ only by what the
  // suffix adds.
  if (digits.size() > 8) digits = digits.substr(digits.size() - 8);
  return userId + digits + NextSerialSuffix();
}

#pragma once
// The fixing-price model the trading windows share: the records the
// producer of fixing-price events keeps per instrument (positional text
// fields), the tables that hold them beside the session caches, the time
// texts of both metals, the window clock with its countdown, and the rules
// of the instrument states and round phases.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/controls/Timing.h"

// One record of the fixing-price tables or one notification payload: text
// fields by position.
struct FpFields {
  std::vector<std::string> fields;
  FpFields() = default;
  explicit FpFields(std::vector<std::string> f) : fields(std::move(f)) {}
  // The field at the position; empty when the record is shorter.
  const std::string& operator[](size_t position) const;
};
using FpRecordPtr = std::shared_ptr<const FpFields>;

// Field positions the windows read.
namespace fp {
// Gold state.
constexpr int kStateProd = 0, kStateKey = 1, kStateCode = 3, kStateGame = 4, kStateRound = 5, kStateStart = 6,
              kStateDuration = 7;
// Silver state.
constexpr int kAgStateProd = 0, kAgStateGame = 1, kAgStateRound = 2, kAgStateCode = 3, kAgStatePhase = 4,
              kAgStateStart = 6, kAgStateDuration = 7;
// Gold quote.
constexpr int kQuoteProd = 0, kQuoteKey = 2, kQuoteGame = 3, kQuoteRound = 4, kQuotePrice = 5, kQuoteAdjust = 6,
              kQuoteBid = 7, kQuoteAsk = 8, kQuoteMrDiff = 12, kQuoteFr = 13;
// Silver quote.
constexpr int kAgQuoteProd = 0, kAgQuoteGame = 1, kAgQuoteRound = 2, kAgQuotePrice = 3, kAgQuoteMrBuy = 9,
              kAgQuoteMrSell = 10, kAgQuoteFrBuy = 11, kAgQuoteFrSell = 12;
// Gold fixing price.
constexpr int kFixProd = 0, kFixKey = 2, kFixGame = 3, kFixPrice = 4;
// Declaration statistics.
constexpr int kStatKey = 0, kStatProd = 3, kStatGame = 4, kStatPrice = 5, kStatThis = 6, kStatLast = 10;
// Gold orders.
constexpr int kOrderNo = 0, kOrderProd = 4, kOrderGame = 5, kOrderRound = 6, kOrderBs = 7, kOrderPhase = 14;
// Silver orders.
constexpr int kAgOrderNo = 0, kAgOrderPhase = 4, kAgOrderProd = 7, kAgOrderGame = 8, kAgOrderRound = 9, kAgOrderBs = 10;
// Removal of a customer's declarations by entry phase (both metals) and,
// gold only, by side.
constexpr int kPhaseOutProd = 2, kPhaseOutPhase = 3, kPhaseOutGame = 4, kPhaseOutRound = 5;
constexpr int kSideOutGame = 0, kSideOutRound = 1, kSideOutProd = 2, kSideOutBs = 3;
// Reference prices.
constexpr int kRefProd = 0, kRefPrice = 3;
}  // namespace fp

// The notification ids of the fixing-price events and their messages.
namespace fpmsg {
constexpr int kStorageGroup = 21, kFundGroup = 23;
constexpr unsigned kStorageChanged = 3050, kFundChanged = 3123;
struct Event {
  int id;
  unsigned message;
};
constexpr Event kOpened{63, 3158}, kFixingPrice{64, 3159}, kInstState{65, 3160}, kRefPrice{66, 3161}, kQuote{67, 3162},
    kDeclStat{68, 3163}, kOrder{69, 3164}, kOrderPhaseRemoved{70, 3165}, kOrderSideRemoved{71, 3166},
    kServerTime{74, 3172}, kAgInstState{75, 3173}, kAgQuote{76, 3175}, kAgOrder{77, 3176},
    kAgOrderPhaseRemoved{78, 3177};
}  // namespace fpmsg

// The per-instrument tables of one metal. The producer of fixing-price
// events replaces records; every table has its own lock and lookups hand
// out shared pointers, so a record stays valid for its holder after the
// producer has replaced it.
class FpTables {
 public:
  // Silver quotes carry their round in field 2, gold ones in field 4.
  explicit FpTables(bool silver) : m_silver(silver) {}
  bool IsSilver() const { return m_silver; }
  void PutState(const std::string& prod, FpRecordPtr record);
  FpRecordPtr FindState(const std::string& prod) const;
  // Replaces the quote of the record's round (or appends it).
  void PutQuote(const std::string& prod, const std::string& round, FpRecordPtr record);
  std::vector<FpRecordPtr> GetQuoteList(const std::string& prod) const;
  FpRecordPtr FindQuote(const std::string& prod, const std::string& round) const;
  void PutFixingPrice(const std::string& prod, FpRecordPtr record);
  FpRecordPtr FindFixingPrice(const std::string& prod) const;
  void PutDeclStat(const std::string& prod, FpRecordPtr record);
  FpRecordPtr FindDeclStat(const std::string& prod) const;
  // Reference prices by instrument (field 0 instrument, 3 price).
  void PutRefPrice(const std::string& prod, FpRecordPtr record);
  FpRecordPtr FindRefPrice(const std::string& prod) const;
  // The customer's declarations by order number (the order book of the
  // metal), which a flow list opened later reloads.
  void PutOrder(const std::string& orderNo, FpRecordPtr record);
  // Takes the declarations out that a removal by entry phase or by side
  // names (instrument, session, round and the phase or side), as the order
  // lists take their rows out.
  void RemoveOrdersByPhase(const FpFields& removal);
  void RemoveOrdersBySide(const FpFields& removal);
  // A copy of the order table taken under its lock, in key order.
  std::map<std::string, FpRecordPtr> CopyOrders() const;
  // The order book is the customer's logged in: under the login of another
  // customer than the one it was kept for it drops that one's declarations
  // before it takes or shows the new one's; the same customer's login (or
  // a book not yet kept for anyone) keeps them. No customer (nobody logged
  // in, between a logout and the next login) changes nothing.
  void KeepOrdersTo(const std::string& customer);
  void Clear();

 private:
  const bool m_silver;
  mutable std::mutex m_stateLock, m_quoteLock, m_fixLock, m_statLock, m_orderLock, m_refLock;
  std::map<std::string, FpRecordPtr> m_states, m_fixing, m_stats, m_orders, m_refPrices;
  std::string m_ordersOf;  // the customer the order book is kept for, under m_orderLock
  std::map<std::string, std::vector<FpRecordPtr>> m_quotes;
};

FpTables& GoldFpTables();
FpTables& SilverFpTables();
// Both metals' order books kept to the customer logged in now.
void KeepFpOrdersToLogin();

// Time texts: gold "YYYY-MM-DD HH:MM:SS[.mmm]", silver "YYYYMMDD HH:MM:SS[.mmm]";
// parts too short to read stay 0.
CTiming ParseFpTime(const std::string& text, bool silverForm);
// "HH:MM:SS" of whole seconds (hours modulo 24); "--:--:--" for -1.
std::string FormatCountdown(int64_t seconds);
// "%2d:%2d:%2d" with the blanks as "0".
std::string TimeOfDayText(const CTiming& time);
// Whole seconds from `now` to `end`; -1 for a negative result.
int64_t RemainingSeconds(const CTiming& end, const CTiming& now);

// The clock of one window: the server time, the end of the current timed
// state and the countdown flags.
struct FpClock {
  CTiming svrExchDate;
  CTiming localServerEndTime;
  CTiming localEndTime;
  CTiming diff;
  bool endSet = false;
  uint32_t lastTick = 0;
  bool marketRunning = false;
  bool supplementRunning = false;
  // Advances the clock to the tick count; false (nothing changed) when the
  // count has not moved forward.
  bool Advance(uint32_t tickCount);
  int64_t Remaining() const { return RemainingSeconds(localServerEndTime, svrExchDate); }
};

// What a state record means to the round panel.
enum class FpPhase {
  kMarket,      // market declaration, market countdown runs
  kSupplement,  // supplementary declaration
  kTimed,       // a timed state without declarations
  kOther,       // a state without countdown
};
FpPhase GoldPhase(const std::string& state);
FpPhase SilverPhase(const std::string& state, const std::string& phase);
// Whether the record's start time sets the end of the current state.
bool GoldStateIsTimed(const std::string& state);
bool SilverStateIsTimed(const std::string& state, const std::string& phase);
// The fixing-price caption shown ("定盘价" / "定盘中"), empty when hidden.
std::string GoldFixingCaption(const std::string& state);
std::string SilverFixingCaption(const std::string& state, const std::string& phase);
// Whether declarations are allowed in the state.
bool DeclarationsAllowed(bool silverInstrument, const std::string& state);

// The supplementary rule on the order panels: the parameter value of
// "NormalCustIsFR" (or "DealMemberIsFR") and the market quantities shown.
// Only disables; both flags in and out.
void ApplySupplementaryRule(const std::string& paramValue, const std::string& marketBuy, const std::string& marketSell,
                            bool& buyEnabled, bool& sellEnabled);

// The leading digits of a text as a whole number (with a sign); 0 without.
int LeadingInt(const std::string& text);
// A number text with its thousands separators removed.
double NumberOf(const std::string& text);

// The largest number of hands the usable balance covers at a cost per hand:
// cut to a whole number; 0 for a cost that is not positive or a negative
// result, and held at the largest int for a tiny cost.
int MostHands(double usable, double costPerHand);

// The client serial number of a declaration: the user id, the last eight
// digits of the days since 1899-12-30 times 1000000, and a process-wide
// counter so that two declarations never share one.
std::string MakeFpSerialNo(const std::string& userId);

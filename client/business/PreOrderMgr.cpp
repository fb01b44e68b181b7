/*
 * Holds the pre-orders in one list and moves each from waiting to sending when something fires it.
 * A quote, an instrument state or a timer tick is matched against the list, and what fires goes
 * through QueueSendOrder, which claims the record and hands its id to the worker thread. From
 * there SetPreOrderState, OnSendRefused or ReleaseClaim moves it on. Back-offs and the ids found
 * never placed sit beside the list under the same lock. Start has to run before the timer can
 * tick; it loads what SavePreOrders wrote and has doubtful sends settled.
 */
#include "client/business/PreOrderMgr.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/business/AlmHtmBase.h"
#include "client/business/CodeTexts.h"
#include "client/business/DayOrders.h"
#include "client/business/InstMgr.h"
#include "client/business/OrderHandler.h"
#include "client/business/PriceText.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/LanguageMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/foundation/TextSplit.h"
#include "client/foundation/ContextServices.h"
#include "client/trade/WorkThreadHandler.h"

namespace {
constexpr char kSection[] = "PreOrder";
// Closes each saved record, while "|" closes each field inside it. It takes several bytes, so it
// is handled as a string and not as one character.
constexpr char kRecordEnd[] = "∧";
// Saved for an automatic record in place of the state letter it last saw. After a reload the first
// update with another letter therefore counts as a change and can fire the record.
constexpr char kAutoStateLetter = 'B';
constexpr int kNotifyGroup = 56;
constexpr UINT kPreOrderChangedMsg = 3142;
// The change codes travel as the LPARAM of the posted message, next to the record's id.
// kChangeCleared concerns the whole store and goes out with id -1.
constexpr int kChangeAdded = 0;
constexpr int kChangeSendResult = 1;
constexpr int kChangeTriggerPrice = 2;
constexpr int kChangeSiblingRemoved = 3;
constexpr int kChangeCleared = 4;
constexpr int kAllStates = 6;
constexpr int kSendAction = 2;
constexpr int kAddedTipKind = 7;
constexpr int kLogAdded = 1;
constexpr int kLogModified = 2;
constexpr int kLastPriceType = 1;
// A price no further than this from zero counts as absent: it meets no trigger, and as a dynamic
// or stop-loss price it means that none is set.
constexpr double kNoPrice = 1e-6;
// Price differences up to this are taken as no difference, both when a stop loss trails and when a
// day's order is compared with a record.
constexpr double kTolerance = 0.001;
constexpr std::time_t kFirstBackoffSeconds = 30;
constexpr std::time_t kLongestBackoffSeconds = 600;
// Fields from the id to the order command that each saved record starts with. It has to change
// together with SavedText and ReadRecord.
constexpr size_t kCommonFields = 12;
// The keys of the saved kinds, in the order they are written and read.
constexpr struct {
  const char* key;
  int kind;
  // Fields after the common ones. "Loss" has 10: the 7 it shares with "Profit" and three prices of
  // its own, so a complete record has at least 12 + 10 = 22. A kind without a row in this table is
  // not written to the file.
  size_t tailFields;
} kSavedKinds[] = {
    {"Hand", kPreOrderManual, 0},    {"Auto", kPreOrderAutomatic, 1},    {"Time", kPreOrderTimed, 1},
    {"Cond", kPreOrderCondition, 3}, {"Profit", kPreOrderTakeProfit, 7}, {"Loss", kPreOrderStopLoss, 10},
};

// Leaves out kPreOrderExtCondition, which HandleRevQuotation tests for separately because it is
// matched against the extended quote.
bool IsTriggeredByPrice(int kind) {
  return kind == kPreOrderCondition || kind == kPreOrderStopLoss || kind == kPreOrderTakeProfit;
}

// The kinds that belong to a match number and take their order price from the quote at the moment
// of sending.
bool IsStopKind(int kind) { return kind == kPreOrderStopLoss || kind == kPreOrderTakeProfit; }

// Writes the fields in exactly the order in which ReadRecord takes them back. There are no field
// names in the text, so a field added or moved here must be added or moved there too.
std::string SavedText(const PreOrderInfo& record) {
  const PreOrderTrigger& t = record.trigger;
  const OrderParam& order = record.order;
  // A record in flight at exit is saved with its outcome unknown.
  const int state = record.state == kPreOrderSending ? kPreOrderOutcomeUnknown : record.state;
  // Prices are stored as their display text, so a reloaded price has the digits InstPriceText gave
  // it; price2 is kept to three decimals.
  std::string text =
      FormatText("%d|%s|%d|%d|%d|%s|%d|%.3f|%d|%d|%s|%s|", record.id, order.key.instId.c_str(), order.key.marketKind,
                 order.tradeType.bs, order.tradeType.kind, InstPriceText(order.price, order.key).c_str(), order.amount,
                 order.price2, record.kind, state, record.createText.c_str(), order.orderCmd.c_str());
  auto price = [&](double value) { return InstPriceText(value, order.key); };
  switch (record.kind) {
    case kPreOrderAutomatic:
      text += FormatText("%c|", kAutoStateLetter);
      break;
    case kPreOrderTimed: {
      const std::time_t when = static_cast<std::time_t>(t.triggerTime);
      std::tm local{};
      localtime_r(&when, &local);
      // The parts are written as std::tm holds them, years from 1900 and months from 0: 5 March
      // 2024, 09:30:00 becomes "124:2:5:9:30:0|". ReadRecord puts them back unchanged, so neither
      // side adds an offset.
      text += FormatText("%d:%d:%d:%d:%d:%d|", local.tm_year, local.tm_mon, local.tm_mday, local.tm_hour, local.tm_min,
                         local.tm_sec);
      break;
    }
    case kPreOrderCondition:
      text += FormatText("%d|%s|%d|", t.triggerBasis, price(t.triggerPrice).c_str(), t.comparison);
      break;
    case kPreOrderTakeProfit:
    case kPreOrderStopLoss:
      text += FormatText("%d|%s|%d|%d|%d|%s|%d|", t.triggerBasis, price(t.triggerPrice).c_str(), t.comparison,
                         t.orderPriceType, t.positionIsLong ? 1 : 0, t.matchNoText, t.slippageTicks);
      if (record.kind == kPreOrderStopLoss)
        text += price(t.basePrice) + "|" + price(t.stopLossPrice) + "|" + price(t.dynamicPrice) + "|";
      break;
    default:
      break;
  }
  // The last record gets the end mark as well, which lets SavePreOrders join records by plain
  // appending.
  return text + kRecordEnd;
}

// One saved record; false when it is incomplete.
bool ReadRecord(const std::vector<std::string>& fields, size_t tailFields, const char* key, PreOrderInfo& record) {
  // Checked once up front, so that the reads below cannot run past the end. More fields than
  // needed are accepted and ignored, as the "|" after the last field may yield an empty extra one.
  if (fields.size() < kCommonFields + tailFields) return false;
  size_t i = 0;
  // Each call moves on by one field, so the order of the statements below is the file format.
  auto next = [&]() -> const std::string& { return fields[i++]; };
  record.id = atoi(next().c_str());
  record.order.key.instId = next();
  record.order.key.marketKind = atoi(next().c_str());
  // Read in a statement of its own: two next() calls as arguments of Set could run in either order
  // and swap direction and kind.
  const int bs = atoi(next().c_str());
  record.order.tradeType.Set(bs, atoi(next().c_str()));
  record.order.price = atof(next().c_str());
  record.order.amount = atoi(next().c_str());
  record.order.price2 = atof(next().c_str());
  record.kind = atoi(next().c_str());
  record.state = atoi(next().c_str());
  record.createText = next();
  record.order.orderCmd = next();
  // An empty command is read as "0", so code that looks at the command of a reloaded record does
  // not meet an empty one.
  if (record.order.orderCmd.empty()) record.order.orderCmd = "0";
  PreOrderTrigger& t = record.trigger;
  // The key the record was filed under decides how the tail is read, not the kind number read
  // above.
  const std::string kind = key;
  if (kind == "Auto") {
    // next() has already moved on, so i - 1 is the field just read. The cast to unsigned char
    // matches the one in HandleRevInstStateUpdate; otherwise a letter above 127 would compare as
    // different there.
    t.triggerBasis = next().empty() ? 0 : static_cast<unsigned char>(fields[i - 1][0]);
  } else if (kind == "Time") {
    std::vector<std::string> parts;
    SplitString(next(), ":", &parts, true, false);
    if (parts.size() != 6) return false;
    std::tm local{};
    local.tm_year = atoi(parts[0].c_str());
    local.tm_mon = atoi(parts[1].c_str());
    local.tm_mday = atoi(parts[2].c_str());
    local.tm_hour = atoi(parts[3].c_str());
    local.tm_min = atoi(parts[4].c_str());
    local.tm_sec = atoi(parts[5].c_str());
    local.tm_isdst = -1;  // as the system decides for that day
    t.triggerTime = static_cast<std::int64_t>(mktime(&local));
  } else if (kind != "Hand") {
    // The three price kinds share these fields; "Profit" and "Loss" continue after them, and
    // "Loss" adds its trailing prices last.
    t.triggerBasis = atoi(next().c_str());
    t.triggerPrice = atof(next().c_str());
    t.comparison = atoi(next().c_str());
    if (kind != "Cond") {
      t.orderPriceType = atoi(next().c_str());
      t.positionIsLong = next() == "1" ? 1 : 0;
      SetRelateMatchNo(record, next());
      t.slippageTicks = atoi(next().c_str());
      if (kind == "Loss") {
        t.basePrice = atof(next().c_str());
        t.stopLossPrice = atof(next().c_str());
        t.dynamicPrice = atof(next().c_str());
      }
    }
  }
  return true;
}
}  // namespace

std::string GetPreOrderConditionText(const PreOrderInfo& record) {
  const PreOrderTrigger& t = record.trigger;
  switch (record.kind) {
    case kPreOrderManual:
      return "手动";
    case kPreOrderAutomatic:
      return "自动";
    case kPreOrderTimed: {
      const std::time_t when = static_cast<std::time_t>(t.triggerTime);
      std::tm local{};
      localtime_r(&when, &local);
      // Names the day of the month but neither month nor year.
      return FormatText("当本地时间到达%d日%d:%d:%d时发出", local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    }
    default:
      // Serves the price kinds, the extended condition among them, since they all keep price type,
      // operator and price in the same trigger fields.
      return FormatText("当%s%s%s时发出", GetCompareTypeText(t.triggerBasis).c_str(),
                        GetCompareOpText(t.comparison).c_str(),
                        InstPriceText(t.triggerPrice, record.order.key).c_str());
  }
}

// The checks run from the special cases to the plain one: trade kinds 8 and 9 give an empty text
// even for a stop order, and a stop order shows its rule, as its price is not known before
// sending.
std::string GetPreOrderPriceText(const PreOrderInfo& record) {
  const OrderParam& order = record.order;
  if (order.tradeType.IsKind8() || order.tradeType.IsKind9()) return std::string();
  if (IsStopKind(record.kind)) {
    const int ticks = record.trigger.slippageTicks;
    std::string text = GetCompareTypeText(record.trigger.orderPriceType);
    // The plus sign is added by hand while a minus comes from the number itself: 2 gives "+2T", -3
    // gives "-3T", and 0 adds nothing to the price type.
    if (ticks > 0) text += FormatText("+%dT", ticks);
    else if (ticks < 0) text += FormatText("%dT", ticks);
    return text;
  }
  // A market instruction other than "3" has no price of its own.
  if (IsMarketOrderType(order.orderCmd) && order.orderCmd != "3") return "--";
  return InstPriceText(order.price, order.key);
}

std::string GetPreOrderStateText(int state) {
  static const struct {
    int state;
    const char* key;
    const char* text;
  } kStates[] = {{kPreOrderSent, "sended", "已发送"},
                 {kPreOrderSendFailed, "sendfailed", "发送失败"},
                 {kPreOrderSending, "Sending", "发送中"},
                 {kPreOrderFrozen, "Freeze", "冻结"},
                 {kPreOrderRevoked, "Revoke", "已撤销"},
                 // Sending when the client last ended: not waiting, so not
                 // "未发送", until the next login settles it.
                 {kPreOrderOutcomeUnknown, "SendUnknown", "发送结果未知"}};
  for (const auto& row : kStates)
    if (row.state == state) return CLanguageMgr::Instance().GetTipsText(row.key, row.text);
  // Reached by kPreOrderWaiting, which has no row above, and by any state number the table does
  // not know.
  return CLanguageMgr::Instance().GetTipsText("readysend", "未发送");
}

std::string GetPreOrderDescription(const PreOrderInfo& record) {
  CLanguageMgr& texts = CLanguageMgr::Instance();
  const std::string colon = texts.GetColon();
  const CustomTexts& labels = texts.Custom;
  const std::pair<std::string, std::string> lines[] = {
      {texts.GetTipsText("PreOrderType", "预埋单类型"), GetPreOrderTypeText(record)},
      {labels.Inst, record.order.key.instId},
      {labels.TradeType, GetTradeTypeName(record.order.tradeType)},
      {labels.Price, GetPreOrderPriceText(record)},
      {labels.Hand, std::to_string(record.order.amount)},
      {texts.GetTipsText("TriCondition", "触发条件"), GetPreOrderConditionText(record)},
  };
  std::string text;
  for (const auto& line : lines) text += line.first + colon + line.second + "\r\n";
  if (IsStopKind(record.kind))
    text += texts.GetTipsText("RelateMatchNo", "关联成交单号") + colon + record.trigger.matchNoText + "\r\n";
  return text;
}

// Copies bytes up to one less than the field's size and then ends the text. In a field of 16 bytes
// a number of 20 would keep its first 15. The end mark matters because other methods compare the
// field as a C string.
void SetRelateMatchNo(PreOrderInfo& record, const std::string& matchNo) {
  char* field = record.trigger.matchNoText;
  const size_t room = sizeof record.trigger.matchNoText - 1;
  const size_t length = matchNo.size() < room ? matchNo.size() : room;
  std::memcpy(field, matchNo.data(), length);
  field[length] = '\0';
}

// Back-offs and timed records read the time through this clock, so SetClock moves them all
// together.
CPreOrderMgr::CPreOrderMgr() : m_clock([] { return std::time(nullptr); }) {}

CPreOrderMgr::~CPreOrderMgr() {
  // The callback set in Start captures this manager, so it is dropped before the timer itself is
  // taken down.
  m_timer.SetOwner(nullptr);
  if (m_started) CSingleton<CVeltraTimerMgrImp>::Instance()->DestroyTimer(&m_timer, CPreOrderTimer::kName);
}

CPreOrderMgr& CPreOrderMgr::Instance() {
  static CPreOrderMgr mgr;
  return mgr;
}

// The order matters. Records are loaded first, so the first tick already sees the timed ones, and
// m_started is set before StartTimer, which does nothing without it. With no timed record waiting,
// the first tick ends the timer again.
void CPreOrderMgr::Start() {
  LoadPreOrders();
  m_timer.SetOwner([this](const std::string&, unsigned long&) { return PreOrderTimeout(); });
  m_started = true;
  StartTimer();
  // Records whose sending was in flight at the last exit are settled
  // against the day's orders on the worker thread, off the window thread.
  if (HasUnknownPreOrders()) {
    ActionPara settle;
    settle.kind = CWorkThreadHandler::kRunTaskKind;
    settle.task = [this] { SettleUnknownPreOrdersWithDayOrders(*this); };
    QueueWorkerAction(settle);
  }
}

// Before Start this does nothing; a timed record added that early is picked up when Start calls
// it.
void CPreOrderMgr::StartTimer() {
  if (m_started) m_timer.StartIfStopped(*CSingleton<CVeltraTimerMgrImp>::Instance());
}

// The caller holds the lock and keeps it while using the result. The pointer leads into m_records,
// so adding or erasing a record makes it invalid.
PreOrderInfo* CPreOrderMgr::Find(int id) {
  for (PreOrderInfo& record : m_records)
    if (record.id == id) return &record;
  return nullptr;
}

// After the lock is released the method works on its own copy, so the prompt, the notice and the
// log line show the record as it was added, even if a trigger has claimed it meanwhile.
int CPreOrderMgr::AddPreOrder(const PreOrderInfo& record) {
  PreOrderInfo stored = record;
  {
    CVeltraGuard guard(m_lock);
    // Whatever id the caller set is replaced. Ids count up from 0, or from one past the highest id
    // loaded.
    stored.id = m_nextId++;
    m_records.push_back(stored);
  }
  // Outside the guarded block on purpose: a tick takes the store's lock inside the timer
  // manager's, so starting the timer under the store's lock could deadlock.
  if (stored.kind == kPreOrderTimed) StartTimer();
  if (CConfigMgr::Instance().m_checkAskCreatePreorder) {
    PromptMsg tip;
    tip.kind = kAddedTipKind;
    tip.title = CLanguageMgr::Instance().GetTipsText("AddPreOrderSuccess", "添加预埋单成功");
    tip.body = GetPreOrderDescription(stored);
    tip.popup = 1;
    CAppContext::Instance().AddPrompt(tip);
  }
  if (stored.kind == kPreOrderCondition) {
    QuoteRecord quote;
    quote.key = stored.order.key;
    // Runs the normal quote path, so other waiting records of the same instrument are tested too.
    // The new record may thus be queued for sending before its "added" notice is posted.
    if (CQuoteCache::Instance().FindQuote(quote)) HandleRevQuotation(quote);
  }
  NotifyPreOrderChange(stored.id, kChangeAdded);
  WriteLog(stored, kLogAdded);
  return stored.id;
}

bool CPreOrderMgr::FindPreOrder(PreOrderInfo& out, int id) const {
  CVeltraGuard guard(m_lock);
  for (const PreOrderInfo& record : m_records)
    if (record.id == id) {
      out = record;
      return true;
    }
  return false;
}

// Sets the state whatever the old one was and posts nothing; the notice is left to the caller. A
// timed record that returns to waiting needs the timer, which ends itself once no timed record
// waits.
bool CPreOrderMgr::SetPreOrderState(int id, int state) {
  bool timedWaiting = false;
  {
    CVeltraGuard guard(m_lock);
    PreOrderInfo* record = Find(id);
    if (!record) return false;
    record->state = state;
    timedWaiting = state == kPreOrderWaiting && record->kind == kPreOrderTimed;
  }
  if (timedWaiting) StartTimer();
  return true;
}

// The back-off and the never-placed mark go with the record, so the side tables hold nothing for
// an id that is gone. No notice is posted here.
bool CPreOrderMgr::RemovePreOrder(int id) {
  CVeltraGuard guard(m_lock);
  const size_t before = m_records.size();
  for (auto it = m_records.begin(); it != m_records.end();) it = it->id == id ? m_records.erase(it) : it + 1;
  m_backoff.erase(id);
  m_neverPlaced.erase(id);
  return m_records.size() != before;
}

// Accepts a record in any state and does not test the new price at once; the next quote does. On a
// trailing stop loss the price holds until CheckStopLoss next moves the trigger to the dynamic
// price.
bool CPreOrderMgr::ModifyTriggerPrice(int id, double price) {
  CVeltraGuard guard(m_lock);
  PreOrderInfo* record = Find(id);
  if (!record || !IsTriggeredByPrice(record->kind)) return false;
  record->trigger.triggerPrice = price;
  NotifyPreOrderChange(id, kChangeTriggerPrice);
  WriteLog(*record, kLogModified);
  return true;
}

bool CPreOrderMgr::SetStopOrdersFrozen(const std::string& matchNo, bool freeze) {
  CVeltraGuard guard(m_lock);
  PreOrderInfo* profit = nullptr;
  PreOrderInfo* other = nullptr;
  for (PreOrderInfo& record : m_records) {
    // A record being sent, or already sent, is left alone: thawing it would set it back to waiting
    // and let it be placed again.
    if (matchNo != record.trigger.matchNoText || (record.state != kPreOrderWaiting && record.state != kPreOrderFrozen))
      continue;
    (record.kind == kPreOrderTakeProfit ? profit : other) = &record;
  }
  if (!profit && !other) return false;
  for (PreOrderInfo* record : {profit, other})
    if (record) record->state = freeze ? kPreOrderFrozen : kPreOrderWaiting;
  return true;
}

// Appends to what the caller's list already holds. Filter 6 takes the whole store although
// kPreOrderOutcomeUnknown has the same number, so a caller wanting the unknown ones picks them by
// state.
void CPreOrderMgr::CollectPreOrders(std::vector<PreOrderInfo>& out, int stateFilter) const {
  CVeltraGuard guard(m_lock);
  for (const PreOrderInfo& record : m_records)
    if (stateFilter == kAllStates || record.state == stateFilter) out.push_back(record);
}

// Counts waiting records only; frozen ones and those being sent do not make it true.
bool CPreOrderMgr::HasUnsentPreOrders() const {
  CVeltraGuard guard(m_lock);
  for (const PreOrderInfo& record : m_records)
    if (record.state == kPreOrderWaiting) return true;
  return false;
}

// The caller holds the lock. The back-off is over in the very second it names, and its entry stays
// after that, so the next refusal goes on counting from it.
bool CPreOrderMgr::IsBackingOff(int id, std::time_t now) const {
  const auto it = m_backoff.find(id);
  return it != m_backoff.end() && now < it->second.first;
}

// Pays no heed to a back-off; ClaimForTrigger adds that check.
bool CPreOrderMgr::ClaimPreOrder(int id) {
  CVeltraGuard guard(m_lock);
  PreOrderInfo* record = Find(id);
  if (!record || record->state != kPreOrderWaiting) return false;
  record->state = kPreOrderSending;
  return true;
}

void CPreOrderMgr::RestorePreOrder(const PreOrderInfo& record) {
  CVeltraGuard guard(m_lock);
  // Keeps later ids clear of this one: with m_nextId at 3, filing id 7 makes 8 the next id.
  if (record.id >= m_nextId) m_nextId = record.id + 1;
  if (PreOrderInfo* stored = Find(record.id)) *stored = record;
  else m_records.push_back(record);
}

// m_nextId keeps its value, so an id still held by a window or a queued action is not given to a
// new record.
void CPreOrderMgr::ClearPreOrders() {
  CVeltraGuard guard(m_lock);
  m_records.clear();
  m_backoff.clear();
  m_neverPlaced.clear();
}

// ClaimPreOrder takes the same lock again, which the recursive lock allows, so the back-off check
// and the claim are one step for other threads.
bool CPreOrderMgr::ClaimForTrigger(int id) {
  CVeltraGuard guard(m_lock);
  return !IsBackingOff(id, m_clock()) && ClaimPreOrder(id);
}

bool CPreOrderMgr::ReleaseClaim(int id) {
  bool timed = false;
  {
    CVeltraGuard guard(m_lock);
    PreOrderInfo* record = Find(id);
    // Only a record still being sent is put back, so a result recorded in the meantime is not
    // overwritten.
    if (!record || record->state != kPreOrderSending) return false;
    record->state = kPreOrderWaiting;
    timed = record->kind == kPreOrderTimed;
  }
  // Waiting again: the timer may have gone while it was queued.
  if (timed) StartTimer();
  return true;
}

// The claim comes before the queueing. A second trigger for the same id then finds the record in
// state 3 and queues nothing, however long the action waits for the worker.
bool CPreOrderMgr::QueueSendOrder(int id) {
  CVeltraGuard guard(m_lock);
  if (!ClaimForTrigger(id)) return false;
  ActionPara action;
  action.kind = kSendAction;
  action.id = id;
  QueueWorkerAction(action);
  return true;
}

bool CPreOrderMgr::SendPreOrderNow(int id, bool direct) {
  {
    CVeltraGuard guard(m_lock);
    PreOrderInfo* record = Find(id);
    // erase reports a hit just once, so the way back to waiting is open for a single send. A
    // record that failed for another reason is not in the set and stays failed.
    if (!record) return false;
    // One the settlement found never placed waits again for this send.
    if (record->state == kPreOrderSendFailed && m_neverPlaced.erase(id)) record->state = kPreOrderWaiting;
    // A queued send still respects a back-off and returns false during one; the direct path below
    // does not check it here.
    if (!direct) return QueueSendOrder(id);
  }
  // The transaction runs without the store's lock; a refused send still
  // found its record (the refusal is told by the send).
  CWorkThreadHandler::Instance().SendOrder(id, true);
  return true;
}

bool CPreOrderMgr::OnSendRefused(int id) {
  bool timed = false, first = false;
  {
    CVeltraGuard guard(m_lock);
    PreOrderInfo* record = Find(id);
    if (!record) return false;
    // The state and the back-off change under one guard. Between the two, a quote could otherwise
    // claim the record and send it again at once.
    record->state = kPreOrderWaiting;
    timed = record->kind == kPreOrderTimed;
    first = NoteRefusal(id);
  }
  // Waiting again: the timer may have gone while it was being sent.
  if (timed) StartTimer();
  return first;
}

bool CPreOrderMgr::NoteRefusal(int id) {
  auto& backoff = m_backoff[id];
  const int refusals = ++backoff.second;
  std::time_t seconds = kFirstBackoffSeconds;
  // The wait doubles with each refusal: 30, 60, 120, 240 and 480 seconds. The sixth reaches 960
  // and is cut to 600, as are those after it. The loop stops at the limit, so a high count cannot
  // overflow.
  for (int i = 1; i < refusals && seconds < kLongestBackoffSeconds; ++i) seconds *= 2;
  if (seconds > kLongestBackoffSeconds) seconds = kLongestBackoffSeconds;
  backoff.first = m_clock() + seconds;
  if (refusals == 1)
    BusinessLog("CPreOrderMgr::OnSendRefused", __LINE__, "预埋单被拒绝(HJ4013)，暂停自动触发，预埋单ID:%d", id);
  return refusals == 1;
}

namespace {

// The comparison of a trigger with the current price of its type.
bool PriceMeetsTrigger(double price, const PreOrderInfo& record) {
  // Without this an absent price, held as 0, would meet each "below" type of trigger.
  if (std::fabs(price) <= kNoPrice) return false;
  // Comparison 1 is met by results 3 and 5, and comparison 2 by result 3 and by whatever falls to
  // the default. Comparisons 3, 5 and 4 are met by one branch each, the first, second and last.
  // Another comparison number is never met.
  const int comparison = record.trigger.comparison;
  switch (ComparePriceOp(price, record.trigger.triggerPrice)) {
    case 3:
      return comparison == 1 || comparison == 2 || comparison == 3;
    case 5:
      return comparison == 1 || comparison == 5;
    default:
      return comparison == 2 || comparison == 4;
  }
}

}  // namespace

bool CPreOrderMgr::IsConditionMet(const QuoteRecord& quote, const PreOrderInfo& record) {
  return PriceMeetsTrigger(quote.GetPriceByType(record.trigger.triggerBasis), record);
}

bool CPreOrderMgr::IsConditionMetOnExtQuote(const ExtQuoteRecord& extQuote, const PreOrderInfo& record) {
  return PriceMeetsTrigger(extQuote.GetPriceByType(record.trigger.triggerBasis), record);
}

// Tests a stop loss against its present trigger price; the trailing step belongs to CheckStopLoss
// and is not run here.
bool CPreOrderMgr::IsConditionMetNow(const PreOrderInfo& record) {
  if (record.kind == kPreOrderExtCondition) {
    ExtQuoteRecord ext;
    ext.key = record.order.key;
    return CQuoteCache::Instance().FindExtQuote(ext) && IsConditionMetOnExtQuote(ext, record);
  }
  QuoteRecord quote;
  quote.key = record.order.key;
  return CQuoteCache::Instance().FindQuote(quote) && IsConditionMet(quote, record);
}

std::string GetPreOrderTriggerScene(const PreOrderInfo& record, const QuoteRecord& quote) {
  if (record.kind != kPreOrderCondition && record.kind != kPreOrderStopLoss && record.kind != kPreOrderTakeProfit)
    return std::string();
  const int type = record.trigger.triggerBasis;
  return GetCompareTypeText(type) + ":" + FormatInstPrice(quote.GetPriceByType(type), record.order.key.instId);
}

// Trails the stop before testing it. It changes the record it is given, so HandleRevQuotation
// passes the stored one under the lock. As that method skips records that are not waiting or are
// backing off, their stops do not trail meanwhile.
bool CPreOrderMgr::CheckStopLoss(PreOrderInfo& record, const QuoteRecord& quote) {
  PreOrderTrigger& t = record.trigger;
  if (std::fabs(t.dynamicPrice) > kNoPrice) {
    const double last = quote.GetPriceByType(kLastPriceType);
    // Only a move in the position's favour counts, up for a long one and down for a short one.
    // When the price turns back nothing is changed, so the stop keeps its best level.
    const bool moved = t.positionIsLong ? last - t.basePrice > kTolerance : t.basePrice - last > kTolerance;
    if (moved) {
      t.dynamicPrice += last - t.basePrice;
      t.basePrice = last;
      // The trigger follows once the dynamic price has passed the stop-loss price, or at once if
      // none is set. Long, base 100, dynamic 95, stop loss 97: a last price of 101 gives dynamic
      // 96 and leaves the trigger; 103 gives 98, and the trigger becomes 98.
      const bool activated =
          std::fabs(t.stopLossPrice) <= kNoPrice || (t.positionIsLong ? t.dynamicPrice - t.stopLossPrice > kTolerance
                                                                      : t.stopLossPrice - t.dynamicPrice > kTolerance);
      if (activated) {
        t.triggerPrice = t.dynamicPrice;
        NotifyPreOrderChange(record.id, kChangeTriggerPrice);
      }
    }
  }
  return IsConditionMet(quote, record);
}

// Works in two passes: the scan only notes ids, and queueing starts after it, so nothing done for
// a send can disturb the list while it is walked. The scene text is taken in the scan and so shows
// the price that fired.
void CPreOrderMgr::HandleRevQuotation(const QuoteRecord& quote, const ExtQuoteRecord& extQuote) {
  CVeltraGuard guard(m_lock);
  const std::time_t now = m_clock();
  std::vector<std::pair<int, std::string>> fired;  // id, trigger scene
  for (PreOrderInfo& record : m_records) {
    const bool onExtQuote = record.kind == kPreOrderExtCondition;
    if (!(IsTriggeredByPrice(record.kind) || onExtQuote) || record.state != kPreOrderWaiting ||
        IsBackingOff(record.id, now))
      continue;
    // The conditional binds more loosely than the "or", so the empty-key test belongs to the
    // extended kind alone. With the default argument those records are skipped and the others are
    // matched by the quote's key.
    if (onExtQuote ? extQuote.key.IsEmpty() || record.order.key != extQuote.key : record.order.key != quote.key)
      continue;
    bool met;
    if (onExtQuote) met = IsConditionMetOnExtQuote(extQuote, record);
    else if (record.kind == kPreOrderStopLoss) met = CheckStopLoss(record, quote);
    else met = IsConditionMet(quote, record);
    if (met) fired.emplace_back(record.id, GetPreOrderTriggerScene(record, quote));
  }
  // The claim can still fail, so the log line is written only for records really queued.
  for (const auto& entry : fired)
    if (QueueSendOrder(entry.first))
      BusinessLog("CPreOrderMgr::HandleRevQuotation", __LINE__, "条件预埋单触发，预埋单ID:%d,触发场景:(%s)",
                  entry.first, entry.second.c_str());
}

void CPreOrderMgr::HandleRevInstStateUpdate(const std::string& instId, const std::string& state) {
  CVeltraGuard guard(m_lock);
  const int letter = state.empty() ? 0 : static_cast<unsigned char>(state[0]);
  std::vector<std::pair<int, int>> fired;  // id, old letter
  for (PreOrderInfo& record : m_records) {
    // Records being sent are followed as well, so that one returning to waiting knows the latest
    // letter. They cannot be queued twice, since the claim below refuses them.
    if (record.kind != kPreOrderAutomatic || record.order.key.instId != instId ||
        (record.state != kPreOrderWaiting && record.state != kPreOrderSending))
      continue;
    // For automatic records triggerBasis holds the last state letter, and only a change can fire.
    // From 'B', a state "C" is stored and fires if the trade type may be ordered in it; a second
    // "C" does nothing.
    if (letter == record.trigger.triggerBasis) continue;
    const int old = record.trigger.triggerBasis;
    record.trigger.triggerBasis = letter;
    if (IsOrderableInState(record.order.tradeType, state)) fired.emplace_back(record.id, old);
  }
  for (const auto& entry : fired)
    if (QueueSendOrder(entry.first))
      BusinessLog("CPreOrderMgr::HandleRevInstStateUpdate", __LINE__,
                  "自动预埋单触发，ID:%d，上一次交易状态:%c,当前交易状态:%c", entry.first, entry.second, letter);
}

// Copies the waiting timed records and queues them without holding the lock throughout. That is
// sound because QueueSendOrder checks the state again: a record removed or changed in between is
// not sent.
int CPreOrderMgr::PreOrderTimeout() {
  std::vector<PreOrderInfo> timed;
  {
    CVeltraGuard guard(m_lock);
    for (const PreOrderInfo& record : m_records)
      if (record.kind == kPreOrderTimed && record.state == kPreOrderWaiting) timed.push_back(record);
  }
  if (timed.empty()) return -1;
  const std::time_t now = m_clock();
  // A time already past counts as due, so a record whose moment went by while the client was
  // closed fires on the first tick after loading.
  for (const PreOrderInfo& record : timed)
    if (now >= static_cast<std::time_t>(record.trigger.triggerTime) && QueueSendOrder(record.id))
      BusinessLog("CPreOrderMgr::PreOrderTimeout", __LINE__, "定时触发预埋单触发，预埋单ID:%d", record.id);
  return 0;
}

// Of the caller's record only the kind is read; on success it is overwritten with the stored
// record, and on failure it stays as it was.
bool CPreOrderMgr::GetStopOrderToSend(PreOrderInfo& out, int id) {
  if (!IsStopKind(out.kind)) return false;
  CVeltraGuard guard(m_lock);
  PreOrderInfo* record = Find(id);
  if (!record || !IsStopKind(record->kind)) return false;
  QuoteRecord quote;
  quote.key = record->order.key;
  CQuoteCache::Instance().FindQuote(quote);
  double tick = 0;
  CInstMgr::Instance().GetTickSize(tick, record->order.key);
  // The price is that of the record's price type, moved by the slippage in ticks: 3500 with -2
  // ticks of 0.5 gives 3499. It is set in the stored record first, so store and copy agree.
  record->order.price = quote.GetPriceByType(record->trigger.orderPriceType) + record->trigger.slippageTicks * tick;
  out = *record;
  return true;
}

void CPreOrderMgr::RemoveSiblingStopOrder(const PreOrderInfo& sent) {
  CVeltraGuard guard(m_lock);
  for (const PreOrderInfo& record : m_records)
    if (record.id != sent.id && IsStopKind(record.kind) &&
        std::strcmp(record.trigger.matchNoText, sent.trigger.matchNoText) == 0 &&
        record.order.tradeType == sent.order.tradeType) {
      // The id is copied because removing the record ends the reference. The return is needed for
      // the same reason: erasing invalidates the loop's iterator, so one sibling goes per call.
      const int id = record.id;
      NotifyPreOrderChange(id, kChangeSiblingRemoved);
      RemovePreOrder(id);
      return;
    }
}

void CPreOrderMgr::SavePreOrders() {
  const std::string file = CConfigMgr::Instance().GetPreOrderIniPath();
  CVeltraGuard guard(m_lock);
  // LoadPreOrders compares this date with the current one to decide whether the records still
  // count.
  WritePrivateProfileStringA(kSection, "ExchDate", CAppContext::Instance().GetExchDate().c_str(), file.c_str());
  std::map<int, std::string> texts;
  // Records are taken in whatever state they are, except those with serverFlag set.
  for (const PreOrderInfo& record : m_records)
    if (!record.serverFlag) texts[record.kind] += SavedText(record);
  bool written = true;
  for (const auto& saved : kSavedKinds)
    written =
        WritePrivateProfileStringA(kSection, saved.key, texts[saved.kind].c_str(), file.c_str()) != FALSE && written;
  if (!written) BusinessLog("CPreOrderMgr::SavePreOrders", __LINE__, "预埋单写入文件失败：%s", file.c_str());
}

// Appends to the list, so a second call would file the same records twice. Records of another
// exchange date are cleared from file and memory, and the result is then 0, as none of them was
// unreadable.
int CPreOrderMgr::LoadPreOrders() {
  const std::string file = CConfigMgr::Instance().GetPreOrderIniPath();
  CVeltraGuard guard(m_lock);
  if (ReadWholeProfileString(kSection, "ExchDate", "", file, 64) != CAppContext::Instance().GetExchDate()) {
    ClearSavedPreOrders();
    return 0;
  }
  int dropped = 0;
  for (const auto& saved : kSavedKinds) {
    std::vector<std::string> records;
    SplitString(ReadWholeProfileString(kSection, saved.key, "", file, 6553), kRecordEnd, &records, true, true);
    for (const std::string& text : records) {
      std::vector<std::string> fields;
      SplitString(text, "|", &fields, false, false);
      PreOrderInfo record;
      if (!ReadRecord(fields, saved.tailFields, saved.key, record)) {
        ++dropped;
        BusinessLog("CPreOrderMgr::LoadPreOrders", __LINE__, "预埋单记录[%s]不完整，未能读取：%s", saved.key,
                    text.c_str());
        // One damaged record costs only itself; the rest of its kind and the other kinds are still
        // read.
        continue;
      }
      // Ids are kept across a restart, so the counter has to pass the highest one before
      // AddPreOrder gives out new ones.
      if (record.id >= m_nextId) m_nextId = record.id + 1;
      m_records.push_back(record);
    }
  }
  return dropped;
}

// Empties the file's keys and the memory, where ClearPreOrders touches memory alone. The saved
// date stays as it is.
void CPreOrderMgr::ClearSavedPreOrders() {
  const std::string file = CConfigMgr::Instance().GetPreOrderIniPath();
  for (const auto& saved : kSavedKinds) WritePrivateProfileStringA(kSection, saved.key, "", file.c_str());
  {
    CVeltraGuard guard(m_lock);
    m_records.clear();
    m_backoff.clear();
    m_neverPlaced.clear();
  }
  NotifyPreOrderChange(-1, kChangeCleared);
}

namespace {

// Whether the listed order may be the one the record's send placed. A field
// the list left empty matches anything; the price counts only for a limit
// order whose price the record holds as sent (a market order, a delivery
// application and a stop order's price made from the quote at sending may
// be listed with another).
bool MayBeItsOrder(const PreOrderInfo& record, const DayOrder& order) {
  const OrderParam& o = record.order;
  // Each test rejects only on a known difference, so doubt counts as a possible match. A wrong
  // "no" would free the record for sending while its order already exists.
  if (!order.instId.empty() && order.instId != o.key.instId) return false;
  // A direction other than 1 or 2 gives no letter, and the direction is then not compared.
  const char* bs = o.tradeType.bs == 1 ? "b" : o.tradeType.bs == 2 ? "s" : nullptr;
  if (bs && !order.bs.empty() && order.bs != bs) return false;
  if (!order.amount.empty() && atoi(order.amount.c_str()) != o.amount) return false;
  const bool priceKnown =
      !IsMarketOrderType(o.orderCmd) && !o.tradeType.IsKind8() && !o.tradeType.IsKind9() && !IsStopKind(record.kind);
  if (priceKnown && !order.price.empty() && std::fabs(atof(order.price.c_str()) - o.price) > kTolerance) return false;
  return true;
}

}  // namespace

bool CPreOrderMgr::HasUnknownPreOrders() const {
  CVeltraGuard guard(m_lock);
  for (const PreOrderInfo& record : m_records)
    if (record.state == kPreOrderOutcomeUnknown) return true;
  return false;
}

// Needs the complete list: an empty one marks each unknown record as failed. A day's order is not
// used up by a match, so two records that fit the same order both stay unknown.
int CPreOrderMgr::SettleUnknownPreOrders(const std::vector<DayOrder>& dayOrders) {
  std::vector<int> failed;
  {
    CVeltraGuard guard(m_lock);
    for (PreOrderInfo& record : m_records) {
      if (record.state != kPreOrderOutcomeUnknown) continue;
      bool mayExist = false;
      for (const DayOrder& order : dayOrders) mayExist = mayExist || MayBeItsOrder(record, order);
      if (mayExist) {
        BusinessLog("CPreOrderMgr::SettleUnknownPreOrders", __LINE__,
                    "预埋单ID:%d上次退出时发送结果未知，当日委托中有可能是它的委托，仍为发送结果未知", record.id);
        continue;
      }
      record.state = kPreOrderSendFailed;
      // This mark sets the record apart from one that failed in an ordinary send, and
      // SendPreOrderNow needs it to let the record wait again.
      m_neverPlaced.insert(record.id);
      failed.push_back(record.id);
      BusinessLog("CPreOrderMgr::SettleUnknownPreOrders", __LINE__,
                  "预埋单ID:%d上次退出时发送结果未知，当日委托中没有它的委托，视为发送失败", record.id);
    }
  }
  // Notices go out after the lock is released, from the ids noted above.
  for (int id : failed) NotifyPreOrderChange(id, kChangeSendResult);
  return static_cast<int>(failed.size());
}

bool CPreOrderMgr::IsSendableAgain(int id) const {
  CVeltraGuard guard(m_lock);
  // Both tests are needed: the state may have been changed by SetPreOrderState, which leaves the
  // mark in place.
  for (const PreOrderInfo& record : m_records)
    if (record.id == id) return record.state == kPreOrderSendFailed && m_neverPlaced.count(id) != 0;
  return false;
}

void CPreOrderMgr::NotifyPreOrderChange(int id, int changeCode) const {
  // An id of -1 turns into the largest WPARAM value, so a receiver has to cast it back to int
  // before comparing.
  CMsgNotifyMgr::Instance().Notify(kNotifyGroup, kPreOrderChangedMsg, static_cast<WPARAM>(id),
                                   static_cast<LPARAM>(changeCode), true);
}

void CPreOrderMgr::WriteLog(const PreOrderInfo& record, int action) const {
  std::string line =
      FormatText("%s预埋单,ID:%d,预埋单类型:%s,合约:%s,交易方式:%s,价格:%s,手数:%d,触发条件:%s",
                 action == kLogAdded ? "添加" : "修改", record.id, GetPreOrderTypeText(record).c_str(),
                 record.order.key.instId.c_str(), GetTradeTypeName(record.order.tradeType).c_str(),
                 GetPreOrderPriceText(record).c_str(), record.order.amount, GetPreOrderConditionText(record).c_str());
  if (IsStopKind(record.kind)) line += std::string(",关联成交单:") + record.trigger.matchNoText;
  // The finished line is passed as an argument and not as the format, so a percent sign in one of
  // its texts is printed as it is.
  BusinessLog("CPreOrderMgr::WriteLog", __LINE__, "%s", line.c_str());
}

/*
 * Keeps the shared state of the fixing windows in memory: the game list fetched by LoadGames,
 * per-instrument record lists, texts and, for gold, price records. Loaders and setters write under
 * the mutex of the table concerned, while readers leave with a copy or a shared pointer, so slow
 * work such as the server query or text formatting runs with no lock held. The mutexes are not
 * recursive and no method here holds two of them at once; a method that needs data from two tables
 * finishes with the first before it asks for the second. The gold and the silver cache are
 * separate objects, so loading one leaves the other as it was.
 */
#include "client/business/FpSessionMgr.h"

#include <algorithm>
#include <cstdio>

#include "client/business/AlmHtmBase.h"
#include "client/messages/MsgFixing.h"

namespace {
// The column titles must follow the order of kTexts and then kDurations, seven texts and eleven
// numbers, because GetGameListText writes the cells of a row by walking those two arrays.
constexpr char kGameListHeader[] =
    "合约代码\t场次编号\t场次名称\t场次运行日期\t场次开始时间\t定盘价是否作为当日结算价\t控制方式\t开盘持续时间\t"
    "参考价报入持续时间\t参考价报入结束持续时间\t首轮市场申报持续时间\t首轮市场申报结束持续时间\t首轮补充申报持续时间\t"
    "首轮补充申报结束持续时间\t后续轮市场申报持续时间\t后续轮市场申报结束持续时间\t后续轮补充申报持续时间\t"
    "后续轮补充申报结束持续时间\n";

// The durations of a game in the order of the answer and of the list text.
constexpr int FpGameInfo::*kDurations[] = {
    &FpGameInfo::open_continue_time,         &FpGameInfo::refprice_start_continue_time,
    &FpGameInfo::refprice_end_continue_time, &FpGameInfo::first_mr_start_continue_time,
    &FpGameInfo::first_mr_end_continue_time, &FpGameInfo::first_fr_start_continue_time,
    &FpGameInfo::first_fr_end_continue_time, &FpGameInfo::other_mr_start_continue_time,
    &FpGameInfo::other_mr_end_continue_time, &FpGameInfo::other_fr_start_continue_time,
    &FpGameInfo::other_fr_end_continue_time,
};
// Paired by index with kDurations: LoadGames stores the value found under key i in member i. An
// entry added or moved in one array needs the same change in the other, and in the header text.
constexpr const char* kDurationKeys[] = {
    "open_continue_time",           "refprice_start_continue_time", "refprice_end_continue_time",
    "first_mr_start_continue_time", "first_mr_end_continue_time",   "first_fr_start_continue_time",
    "first_fr_end_continue_time",   "other_mr_start_continue_time", "other_mr_end_continue_time",
    "other_fr_start_continue_time", "other_fr_end_continue_time",
};
// Paired by index with kTextKeys in the same way; both arrays must keep equal length, since the
// loop in LoadGames is bounded by this one alone.
constexpr std::string FpGameInfo::*kTexts[] = {
    &FpGameInfo::prod_code,        &FpGameInfo::game_id,         &FpGameInfo::game_name,    &FpGameInfo::game_date,
    &FpGameInfo::count_start_time, &FpGameInfo::is_settle_price, &FpGameInfo::control_type,
};
constexpr const char* kTextKeys[] = {"prod_code",        "game_id",         "game_name",   "game_date",
                                     "count_start_time", "is_settle_price", "control_type"};
}  // namespace

// Builds and sorts the new list in a local vector and takes the lock just for the final swap, so
// readers see either the complete old list or the complete new one and never wait for the server.
bool CFpCacheBase::LoadGames() {
  ReqQueryFpSessions request;
  request.oper_flag = 1;
  RspQueryFpSessions answer;
  if (CTradeHandler::Instance().Run(tx::QueryFpSessions, answer, request, tx::QueryFpSessions.code, 0, kTipOnFailure,
                                    "获取定价场次信息") != 0)
    return false;
  std::vector<GamePointer> games;
  const HashtableMsg& table = answer.htm_fp_round;
  for (unsigned row = 0; row < table.size(); ++row) {
    // The game is writable only here; once it is in the vector it is held as a pointer to const,
    // which lets readers use it without a lock.
    auto game = std::make_shared<FpGameInfo>();
    for (size_t i = 0; i < std::size(kTexts); ++i) (*game).*kTexts[i] = table.GetString(row, kTextKeys[i]);
    for (size_t i = 0; i < std::size(kDurations); ++i) (*game).*kDurations[i] = table.GetInt(row, kDurationKeys[i]);
    games.push_back(std::move(game));
  }
  // Start times compare character by character, so the order matches the clock only when they
  // share one fixed-width form: "09:00" sorts before "10:15", but "9:00" would sort after it.
  // Games with equal start times keep the order of the answer.
  std::stable_sort(games.begin(), games.end(), [](const GamePointer& a, const GamePointer& b) {
    return a->count_start_time < b->count_start_time;
  });
  std::lock_guard<std::mutex> guard(m_gameLock);
  // After the swap the local vector holds the old list, which is released after the guard, as the
  // guard was declared later. Games still held elsewhere live on through their shared pointers.
  m_games.swap(games);
  return true;
}

CFpCacheBase::GamePointer CFpCacheBase::FindGame(const std::string& prodCode, const std::string& gameId) const {
  std::lock_guard<std::mutex> guard(m_gameLock);
  for (const GamePointer& game : m_games)
    if (game->prod_code == prodCode && game->game_id == gameId) return game;
  return nullptr;
}

// Takes no lock itself because FindGame does; holding m_gameLock around that call would deadlock.
std::string CFpCacheBase::GetGameName(const std::string& prodCode, const std::string& gameId) const {
  const GamePointer game = FindGame(prodCode, gameId);
  return game ? game->game_name : gameId;
}

bool CFpCacheBase::FindNextGameStart(const std::string& prodCode, const std::string& time, bool reload,
                                     std::string& start) {
  // Must come before the guard, as LoadGames locks m_gameLock itself. Its result is not used: when
  // the query fails, the search runs on the list already held.
  if (reload) LoadGames();
  std::lock_guard<std::mutex> guard(m_gameLock);
  // The list is sorted by start, so the first match is the earliest one. The comparison is strict:
  // with games at "10:15" and "14:15", the time "10:15" yields "14:15". Without a match `start`
  // keeps its value.
  for (const GamePointer& game : m_games)
    if (game->prod_code == prodCode && game->count_start_time > time) {
      start = game->count_start_time;
      return true;
    }
  return false;
}

// Copies the pointers, not the games, so the copy is cheap and the caller can walk it without the
// lock.
std::vector<CFpCacheBase::GamePointer> CFpCacheBase::CopyGames() const {
  std::lock_guard<std::mutex> guard(m_gameLock);
  return m_games;
}

std::shared_ptr<const FpListRecord> CFpCacheBase::FindListElement(const std::string& prodCode,
                                                                  const std::string& text) const {
  std::lock_guard<std::mutex> guard(m_listLock);
  const auto it = m_lists.find(prodCode);
  if (it != m_lists.end())
    for (const auto& element : it->second)
      if (element->text == text) return element;
  return nullptr;
}

// Replaces the instrument's whole list rather than adding to it. Elements must not be null,
// because FindListElement reads each one it passes.
void CFpCacheBase::PutList(const std::string& prodCode, const FpRecordList& list) {
  std::lock_guard<std::mutex> guard(m_listLock);
  m_lists[prodCode] = list;
}

void CFpCacheBase::ClearLists() {
  std::lock_guard<std::mutex> guard(m_listLock);
  m_lists.clear();
}

// The set drops a text it already holds, and CopyTexts returns the texts in sorted order rather
// than in order of arrival.
void CFpCacheBase::AddText(const std::string& text) {
  std::lock_guard<std::mutex> guard(m_textLock);
  m_texts.insert(text);
}

std::set<std::string> CFpCacheBase::CopyTexts() const {
  std::lock_guard<std::mutex> guard(m_textLock);
  return m_texts;
}

std::string CFpCacheBase::GetCurrentText() const {
  std::lock_guard<std::mutex> guard(m_textLock);
  return m_currentText;
}

void CFpCacheBase::SetCurrentText(const std::string& text) {
  std::lock_guard<std::mutex> guard(m_textLock);
  m_currentText = text;
}

// Each table is emptied under its own lock in turn, so another thread may meanwhile find some
// tables empty and others still filled. The current text is not touched.
void CFpCacheBase::ClearAll() {
  instStates.Clear();
  ClearLists();
  table5.Clear();
  table6.Clear();
  {
    // The inner block releases m_gameLock before m_textLock is taken, which keeps the two from
    // ever being nested.
    std::lock_guard<std::mutex> guard(m_gameLock);
    m_games.clear();
  }
  std::lock_guard<std::mutex> guard(m_textLock);
  m_texts.clear();
}

// A later record under the same key replaces the earlier one. The record must not be null, since
// GetFixingPriceText reads through it unchecked.
void CFpSessionMgr::PutPriceRecord(const std::string& key, std::shared_ptr<const FpPriceRecord> record) {
  std::lock_guard<std::mutex> guard(m_priceLock);
  m_prices[key] = std::move(record);
}

void CFpSessionMgr::SetCurrentPriceRecord(const std::string& prodCode, std::shared_ptr<const FpPriceRecord> record) {
  std::lock_guard<std::mutex> guard(m_priceLock);
  m_current[prodCode] = std::move(record);
}

std::shared_ptr<const FpPriceRecord> CFpSessionMgr::FindPriceRecord(const std::string& key) const {
  std::lock_guard<std::mutex> guard(m_priceLock);
  const auto it = m_prices.find(key);
  return it == m_prices.end() ? nullptr : it->second;
}

std::shared_ptr<const FpPriceRecord> CFpSessionMgr::FindCurrentPriceRecord(const std::string& prodCode) const {
  std::lock_guard<std::mutex> guard(m_priceLock);
  const auto it = m_current.find(prodCode);
  return it == m_current.end() ? nullptr : it->second;
}

void CFpSessionMgr::ClearPriceRecords() {
  std::lock_guard<std::mutex> guard(m_priceLock);
  m_current.clear();
  m_prices.clear();
}

// Adds the two price tables to what the base class clears; the base version has to be named
// explicitly, or the call would recurse into this override.
void CFpSessionMgr::ClearAll() {
  ClearPriceRecords();
  CFpCacheBase::ClearAll();
}

bool CFpSessionMgr::GetGameListText(std::string& text) const {
  const std::vector<GamePointer> games = CopyGames();
  if (games.empty()) return false;
  text = kGameListHeader;
  // Large enough for the longest 32-bit int: eleven characters for -2147483648, then the tab and
  // the terminator, thirteen in all.
  char number[16];
  for (const GamePointer& game : games) {
    // Every cell is followed by a tab, the last one included, so a row ends in a tab and a newline
    // while the header line has no trailing tab.
    for (const auto field : kTexts) text += (*game).*field + "\t";
    for (const auto field : kDurations) {
      std::snprintf(number, sizeof number, "%d\t", (*game).*field);
      text += number;
    }
    text += "\n";
  }
  text += "\n";
  return true;
}

void CFpSessionMgr::GetFixingPriceText(const std::string& prodCode, std::string& text) const {
  text.clear();
  std::vector<std::shared_ptr<const FpPriceRecord>> records;
  {
    // Collects the records first and lets go of m_priceLock before GetGameName takes m_gameLock
    // below.
    std::lock_guard<std::mutex> guard(m_priceLock);
    // Compares the part of the key before the first colon, so "X1:7" belongs to "X1" but not to
    // "X". A key without a colon is compared whole. Records come out in key order.
    for (const auto& entry : m_prices)
      if (entry.first.substr(0, entry.first.find(':')) == prodCode) records.push_back(entry.second);
  }
  for (const auto& record : records) {
    const std::string name = GetGameName(prodCode, record->gameId);
    text += name + "初始价 " + record->initPrice + "\r\n" + name + "基准价 " + record->basePrice + "\r\n\r\n";
  }
}

// The object is created on the first call, which the language makes thread-safe, and lives until
// the program ends.
CFpSessionMgr& GetFpSessionMgr() {
  static CFpSessionMgr mgr;
  return mgr;
}

CFpAgSessionMgr& GetFpAgSessionMgr() {
  static CFpAgSessionMgr mgr;
  return mgr;
}

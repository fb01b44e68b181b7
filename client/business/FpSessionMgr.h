#pragma once
// The fixing-price caches shared by the gold fixing and silver fixing
// windows: the games of the trading day (transaction 4003, kept in start
// order) and keyed tables of fixing-price records. Every table has its own
// lock; a lookup hands out a shared pointer, so a record stays valid for its
// holder when the table is cleared or reloaded meanwhile.
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// One game of one instrument, named by the answer keys it comes from.
struct FpGameInfo {
  std::string prod_code;
  std::string game_id;
  std::string game_name;
  std::string game_date;
  std::string count_start_time;
  std::string is_settle_price;
  std::string control_type;
  int open_continue_time = 0;
  int refprice_start_continue_time = 0;
  int refprice_end_continue_time = 0;
  int first_mr_start_continue_time = 0;
  int first_mr_end_continue_time = 0;
  int first_fr_start_continue_time = 0;
  int first_fr_end_continue_time = 0;
  int other_mr_start_continue_time = 0;
  int other_mr_end_continue_time = 0;
  int other_fr_start_continue_time = 0;
  int other_fr_end_continue_time = 0;
};

// What the caches read of the fixing windows' records.
struct FpInstState {
  std::string prodCode;
  std::string state;
};
struct FpPriceRecord {
  std::string prodCode;
  std::string gameId;
  std::string basePrice;
  std::string initPrice;
};
struct FpListRecord {
  std::string text;  // the field the element lookup compares
};
struct FpRecord {
  std::string prodCode;
  std::string text;
};

// Records by key under one lock.
template <class Record>
class FpKeyedTable {
 public:
  using Pointer = std::shared_ptr<const Record>;
  void Put(const std::string& key, Pointer record) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_records[key] = std::move(record);
  }
  Pointer Find(const std::string& key) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto it = m_records.find(key);
    return it == m_records.end() ? nullptr : it->second;
  }
  void Clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_records.clear();
  }
  std::map<std::string, Pointer> Copy() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_records;
  }

 private:
  mutable std::mutex m_lock;
  std::map<std::string, Pointer> m_records;
};

using FpRecordList = std::vector<std::shared_ptr<const FpListRecord>>;

// What the gold and the silver cache share.
class CFpCacheBase {
 public:
  using GamePointer = std::shared_ptr<const FpGameInfo>;
  virtual ~CFpCacheBase() = default;

  // The games of the day: on success the list is replaced and stable-sorted
  // by start time (as text); on failure it stays as it was.
  bool LoadGames();
  GamePointer FindGame(const std::string& prodCode, const std::string& gameId) const;
  // The game's name; the game id itself when the list lacks the game.
  std::string GetGameName(const std::string& prodCode, const std::string& gameId) const;
  // The start of the instrument's first game (in list order) that starts
  // after the time text; `reload` loads the games first.
  bool FindNextGameStart(const std::string& prodCode, const std::string& time, bool reload, std::string& start);
  std::vector<GamePointer> CopyGames() const;

  // The element of the instrument's list whose text equals the text.
  std::shared_ptr<const FpListRecord> FindListElement(const std::string& prodCode, const std::string& text) const;
  void PutList(const std::string& prodCode, const FpRecordList& list);
  void ClearLists();

  FpKeyedTable<FpInstState> instStates;  // table 1
  FpKeyedTable<FpRecord> table5;
  FpKeyedTable<FpRecord> table6;

  void AddText(const std::string& text);
  std::set<std::string> CopyTexts() const;
  // The current text the windows share, read and replaced as a copy.
  std::string GetCurrentText() const;
  void SetCurrentText(const std::string& text);
  // Clears every table, the game list and the texts.
  virtual void ClearAll();

 protected:
  mutable std::mutex m_gameLock;
  std::vector<GamePointer> m_games;

 private:
  mutable std::mutex m_listLock;
  std::map<std::string, FpRecordList> m_lists;  // table 4
  mutable std::mutex m_textLock;
  std::set<std::string> m_texts;
  std::string m_currentText;
};

// The gold fixing cache: also the price records of the games (table 3, keyed
// by the instrument code, ":" and further parts) and the current record of
// each instrument (table 2).
class CFpSessionMgr : public CFpCacheBase {
 public:
  void PutPriceRecord(const std::string& key, std::shared_ptr<const FpPriceRecord> record);
  void SetCurrentPriceRecord(const std::string& prodCode, std::shared_ptr<const FpPriceRecord> record);
  std::shared_ptr<const FpPriceRecord> FindPriceRecord(const std::string& key) const;
  std::shared_ptr<const FpPriceRecord> FindCurrentPriceRecord(const std::string& prodCode) const;
  void ClearPriceRecords();
  void ClearAll() override;

  // The games as a tab-separated table with a header; false (text as it
  // was) for an empty list.
  bool GetGameListText(std::string& text) const;
  // The initial and base prices of the instrument's games, by game name.
  void GetFixingPriceText(const std::string& prodCode, std::string& text) const;

 private:
  mutable std::mutex m_priceLock;
  std::map<std::string, std::shared_ptr<const FpPriceRecord>> m_current;  // table 2
  std::map<std::string, std::shared_ptr<const FpPriceRecord>> m_prices;   // table 3
};

// The silver fixing cache.
class CFpAgSessionMgr : public CFpCacheBase {};

CFpSessionMgr& GetFpSessionMgr();
CFpAgSessionMgr& GetFpAgSessionMgr();

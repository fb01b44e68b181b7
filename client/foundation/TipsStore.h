#pragma once
// Two small process-wide stores filled by the broadcast handlers and read by
// the windows: the latest wind-vane record per product, and every tip the
// client received since it started.
#include <list>
#include <map>
#include <string>
#include <vector>

#include "utility/VeltraMutex.h"

// The long/short sentiment figures of one product, as the wind-vane broadcast
// carries them (field names as on the wire).
struct WindVaneRecord {
  std::string prod_code;
  std::string memo;
  std::string moreStorPer;
  std::string openMoreStorAvg;
  std::string haveMoreSotrAvg;
  std::string haveMoreStorPer;
  std::string nullStorPer;
  std::string openNullStorAvg;
  std::string haveNullStorAvg;
  std::string haveNullStorPer;
  std::string lookPer;
};

class CPosiStatMgr {
 public:
  static CPosiStatMgr& Instance();

  // False for an empty product code; otherwise stores the record.
  bool Update(const WindVaneRecord& record);
  // A copy of the product's record; a product without one first gets an
  // empty record.
  WindVaneRecord Find(const std::string& prodCode);
  bool Contains(const std::string& prodCode);

 private:
  CPosiStatMgr() = default;
  CVeltraMutex m_lock;
  std::map<std::string, WindVaneRecord> m_records;
};

struct PromptMsg {
  int id = -1;  // tip number, -1 until stored
  bool read = false;
  std::string title;
  std::string body;
  int kind = 0;
  int popup = 0;  // 1 asks the main window to pop the tip up
};

class CTipsStore {
 public:
  CTipsStore() = default;
  static CTipsStore& Instance();

  // Numbers the tip (0, 1, 2, ... never reused) and appends a copy.
  int Add(PromptMsg tip);
  int GetCount();
  int CountUnread();
  // Filter 0 every tip, 1 the read ones, anything else the unread ones, in
  // arrival order.
  std::list<PromptMsg>& GetTips(std::list<PromptMsg>& out, int filter);
  // Marks a tip as read; false when there is no tip of that number.
  bool MarkRead(int id);
  // Drops every tip; the numbers of later tips go on counting.
  void Clear();

 private:
  CVeltraMutex m_lock;
  std::vector<PromptMsg> m_tips;
  int m_nextId = 0;
};

#pragma once
// The query modes: definitions of query windows (their title, the input
// conditions they show and the formats of their result columns), sent with
// the login answer, cached in the server-data file, and extended by the
// local definition file Setting/QueryFrame.ini. Loaded and read on the main
// thread; no lock.
//
// A definition that does not have its parts is skipped with a log line; the
// other modes, from the server and from the local file, stay.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tradeapi/NestedMsg.h"

struct QueryCondItem {
  std::string caption;
  std::string controlImpl;  // the part of the dotted name after the last "."
  std::string fieldKey;
};

struct QueryFrameDef {
  std::string id;
  std::string title;
  // In pairs: a label item, then its input-control item.
  std::vector<std::unique_ptr<QueryCondItem>> conditions;
  // Column id to display format, for the columns that have one.
  std::map<std::string, std::string> columnFormats;
  ArrayListMsg defaultColumnIds;
  ArrayListMsg defaultColumnTitles;

  // The display format of a column; empty when it has none.
  std::string GetColumnFormat(const std::string& columnId) const;
};

class CQueryModeMgr {
 public:
  static CQueryModeMgr& GetInstance();

  // The login answer's list when it has rows (then cached), else the
  // cache; the local definitions are merged either way. Answers whether
  // the server's definitions were loaded.
  bool Load(const ArrayListMsg& list);
  const QueryFrameDef* FindQueryFrame(const std::string& id) const;
  void GetQueryIds(std::vector<std::string>& out) const;
  void Clear() { m_modes.clear(); }

  // Files every well-formed mode of the list whose id is new.
  void ParseQueryList(const ArrayListMsg& list);
  void MergeLocalQueryFrames();

  static constexpr const char* kCacheKey = "query_list_table";

 private:
  std::map<std::string, std::unique_ptr<QueryFrameDef>> m_modes;
};

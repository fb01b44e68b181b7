/*
 * Turns nested definition lists into query-window definitions and keeps them by id. Load empties
 * the map, files the list it is given or else the cached one, then merges the local ini list; as
 * the first definition of an id stays, local entries can add modes but not replace loaded ones.
 * ParseQueryList passes each element to ModeOf, which checks its shape and yields a definition or
 * a reason for the log. Pointers from FindQueryFrame belong to the map and die with Clear, hence
 * with the next Load.
 */
#include "client/business/QueryModes.h"

#include "client/business/VarietyTables.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/IniSection.h"
#include "client/foundation/MyLog.h"
#include "client/foundation/StringUtils.h"

namespace {

// Parts 4 and 5 of a mode are not read, yet they count towards the seven.
constexpr unsigned kModeElements = 7;
constexpr unsigned kHeaderElements = 5;
constexpr unsigned kItemElements = 5;
constexpr unsigned kHeaderPart = 0;
constexpr unsigned kConditionPart = 1;
constexpr unsigned kColumnIdPart = 2;
constexpr unsigned kColumnTitlePart = 3;
constexpr unsigned kColumnFormatPart = 6;
constexpr const char* kLocalFile = "QueryFrame";
constexpr const char* kLocalSection = "info";

std::string LastNamePart(const std::string& dotted) {
  // "a.b.Edit" gives "Edit"; a name without a dot comes back whole.
  const std::size_t dot = dotted.rfind('.');
  return dot == std::string::npos ? dotted : dotted.substr(dot + 1);
}

void LogSkipped(unsigned index, const char* why) {
  CMyLog::Instance().Log("CQueryModeMgr::ParseQueryList", __LINE__, 1, 0, "第%u个查询模式%s，已跳过", index, why);
}

// The mode of one element of a definition list; null (and `why` set) when
// the element lacks a part.
std::unique_ptr<QueryFrameDef> ModeOf(const ArrayListMsg& mode, const char*& why) {
  if (mode.size() != kModeElements) {
    why = "不是七个部分";
    return nullptr;
  }
  const ArrayListMsg header = mode.GetValue(kHeaderPart);
  if (header.size() != kHeaderElements) {
    why = "的标题部分不是五项";
    return nullptr;
  }
  auto def = std::make_unique<QueryFrameDef>();
  def->id = TrimString(header.GetStringEx(0));
  def->title = TrimString(header.GetStringEx(1));
  def->defaultColumnIds = mode.GetValue(kColumnIdPart);
  def->defaultColumnTitles = mode.GetValue(kColumnTitlePart);
  const ArrayListMsg items = mode.GetValue(kConditionPart);
  // Items alternate label and input control, so an odd count would break the pairing.
  if (items.size() % 2 != 0) {
    why = "的条件项不成对";
    return nullptr;
  }
  for (unsigned i = 0; i < items.size(); ++i) {
    const ArrayListMsg item = items.GetValue(i);
    if (item.size() != kItemElements) {
      why = "的条件项不是五项";
      return nullptr;
    }
    auto cond = std::make_unique<QueryCondItem>();
    cond->fieldKey = TrimString(item.GetStringEx(0));
    cond->caption = TrimString(item.GetStringEx(1));
    cond->controlImpl = LastNamePart(TrimString(item.GetStringEx(2)));
    def->conditions.push_back(std::move(cond));
  }
  const ArrayListMsg ids = mode.GetValue(kColumnIdPart);
  const ArrayListMsg formats = mode.GetValue(kColumnFormatPart);
  // Formats match ids by position: 3 ids with 5 formats pass and the last 2 formats are ignored,
  // while 2 formats would leave a column without a partner.
  if (ids.size() == 0 || formats.size() < ids.size()) {
    why = "的列格式少于列";
    return nullptr;
  }
  for (unsigned k = 0; k < ids.size(); ++k) {
    const std::string format = TrimString(formats.GetStringEx(k));
    // A blank format gets no entry, so GetColumnFormat answers empty for it. Keys are trimmed ids.
    if (!format.empty()) def->columnFormats[TrimString(ids.GetStringEx(k))] = format;
  }
  return def;
}

}  // namespace

std::string QueryFrameDef::GetColumnFormat(const std::string& columnId) const {
  const auto it = columnFormats.find(columnId);
  return it == columnFormats.end() ? std::string() : it->second;
}

CQueryModeMgr& CQueryModeMgr::GetInstance() {
  static CQueryModeMgr mgr;
  return mgr;
}

bool CQueryModeMgr::Load(const ArrayListMsg& list) {
  Clear();
  bool loaded = false;
  if (list.size() > 0) {
    ParseQueryList(list);
    // The whole list is cached, including modes that were just skipped.
    ServerDataCache::Write(kCacheKey, list.ToString());
    loaded = true;
  } else {
    // There is no transaction for query modes: the cache is next.
    ArrayListMsg cached;
    cached.Parse(ServerDataCache::Read(kCacheKey), 0);
    if (cached.size() > 0) {
      ParseQueryList(cached);
      // A list from the cache counts as loaded as well.
      loaded = true;
    }
  }
  MergeLocalQueryFrames();
  return loaded;
}

void CQueryModeMgr::MergeLocalQueryFrames() {
  CIniSection ini;
  ini.Load(CConfigMgr::Instance().GetSettingIniPath(kLocalFile), kLocalSection);
  // The ini entry uses the same key name and list format as the cache.
  const std::string text = ini.GetString(kCacheKey);
  if (text.empty()) return;
  ArrayListMsg list;
  list.Parse(text, 0);
  ParseQueryList(list);
}

void CQueryModeMgr::ParseQueryList(const ArrayListMsg& list) {
  for (unsigned i = 0; i < list.size(); ++i) {
    const char* why = "";
    std::unique_ptr<QueryFrameDef> def = ModeOf(list.GetValue(i), why);
    if (!def) {
      LogSkipped(i, why);
      continue;
    }
    // The first definition of an id wins.
    if (m_modes.count(def->id) == 0) {
      const std::string id = def->id;
      m_modes[id] = std::move(def);
    }
  }
}

const QueryFrameDef* CQueryModeMgr::FindQueryFrame(const std::string& id) const {
  const auto it = m_modes.find(id);
  return it == m_modes.end() ? nullptr : it->second.get();
}

void CQueryModeMgr::GetQueryIds(std::vector<std::string>& out) const {
  // Appends in the map's id order; what out already holds stays.
  for (const auto& mode : m_modes) out.push_back(mode.first);
}

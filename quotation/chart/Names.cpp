// The names the charts show for codes: exchange contracts, kinds of a
// market, display-request categories and the cached system block names.
#include <string.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/paths.h"
#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartHelpers.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/DisplayRequest.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"

namespace {

struct NamePair {
  const char* code;
  const char* name;
};

// The lookup compares the whole text and its case, so a key must be written exactly as the code
// arrives. GetContractName passes at most six characters, so a longer key would not match there.
constexpr NamePair ContractNames[] = {
    {"AU9999", "Au99.99"}, {"AU9995", "Au99.95"}, {"PT9995", "Pt99.95"}, {"AUT5", "Au(T+5)"},
    {"AU50", "Au50g"},     {"AUTD", "Au(T+D)"},   {"AG999", "Ag99.9"},   {"AGTD", "Ag(T+D)"},
    {"AU100", "Au100g"},   {"AUTN1", "Au(T+N1)"}, {"AUTN2", "Au(T+N2)"}, {"AG9999", "Ag99.99"},
};

// An unlisted type gives an empty text, and GetCategoryName returns that as it stands.
const char* CategoryName(int type) {
  switch (type) {
    case 0x1140:
      return "所有指数";
    case 0x1141:
      return "所有A股";
    case 0x1142:
      return "所有B股";
    case 0x1143:
      return "所有债券";
    case 0x1144:
      return "所有基金";
    case 0x114A:
      return "所有权证";
    default:
      return "";
  }
}

}  // namespace

// Replaces the text in place on a match. A code without an entry stays as it is, so the caller
// shows the raw code.
void CPublicData::MapContractName(CString& text) {
  for (const NamePair& pair : ContractNames)
    if (text == pair.code) {
      text = pair.name;
      return;
    }
}

CString CPublicData::GetContractName(const CodeInfo* code) {
  if (!code) return CString();
  // The seventh byte stays zero and ends the text, because a six-character code fills its field
  // with no terminator.
  char characters[7] = {};
  memcpy(characters, code->code, 6);
  CString text = characters;
  MapContractName(text);
  return text;
}

CString CPublicData::GetKindName(short marketType, int kind, int) {
  // Without a main frame there is no name to give, so the market is not looked up.
  if (!GetBaseMainFrame(nullptr)) return CString();
  CQVBourseInfo* market = GetBourseInfoOfType(marketType);
  if (!market) return CString();
  for (const KindRecord& entry : market->kinds) {
    // An entry with neither stocks nor a type is a blank place. Without this test it would answer
    // for kind 0 with its own name.
    if (entry.stockCount == 0 && entry.type == 0) continue;
    // Types 0x51xx keep the kind in the whole low byte, others in the low four bits. So 0x5112 is
    // kind 0x12, while 0x1102 is kind 2. GetCategoryName splits a type the same way, and the two
    // must stay in step.
    int own = (entry.type & 0xFF00) == 0x5100 ? (entry.type & 0xFF) : (entry.type & 0xF);
    if (static_cast<int16_t>(own) != static_cast<int16_t>(kind)) continue;
    // One byte more than the 20 copied keeps the name terminated even when it fills its field.
    char name[21] = {};
    memcpy(name, entry.name, 20);
    CString text = name;
    text.Trim(" ");
    return text;
  }
  return CString();
}

CString CPublicData::GetCategoryName(const DisplayRequest* request, int) {
  if (!request) return CString();
  // The cast keeps the type within 0 to 0xFFFF, so a type of 0x8000 or above does not turn
  // negative before it is masked and compared.
  const int type = static_cast<uint16_t>(request->code.type);
  // The range 0x1140 to 0x114F is answered from the fixed names alone. 0x1145, for one, gives an
  // empty text and does not reach the market's kinds.
  if ((type & 0xFFF0) == 0x1140) return CategoryName(type);
  int kind = (type & 0xFF00) == 0x5100 ? (type & 0xFF) : (type & 0xF);
  // The high byte picks the market and the rest the kind: 0x5112 asks market 0x5100 for kind 0x12.
  return GetKindName(static_cast<short>(type & 0xFF00), kind, 0);
}

// Fills the list on first use and returns its size. A list that came back empty is asked for again
// on the next call.
int CPublicData::LoadSystemBlockNames() {
  if (!systemBlockNames_) systemBlockNames_ = std::make_unique<CStringArray>();
  if (systemBlockNames_->GetSize() == 0) GetBlockNames(242, systemBlockNames_.get(), nullptr);
  return static_cast<int>(systemBlockNames_->GetSize());
}

// Does not load anything itself: until LoadSystemBlockNames has run, each index gives an empty
// text.
CString CPublicData::GetSystemBlockName(int index) {
  if (!systemBlockNames_ || index < 0 || index >= systemBlockNames_->GetSize()) return CString();
  return systemBlockNames_->GetAt(index);
}

// ---- former names

namespace {

struct FormerNameSection {
  const char* section;
  uint16_t marketClass;
};

// The section order is also the order in which the records are added to the market.
constexpr FormerNameSection FormerNameSections[] = {
    {"股票曾用名", 0}, {"期货曾用名", 0x4000}, {"外汇曾用名", 0x8000}, {"外盘曾用名", 0x5000}, {"港股曾用名", 0x2000},
};
constexpr uint16_t FormerNamesKindType = 0xF001;
constexpr char FormerNamesKindName[] = "曾用名";
// List places reserved for each ini key, so 10 keys reserve 40.
constexpr int RecordsPerKey = 4;

}  // namespace

// Rebuilds the reserved market from the ini file. Returns 1 when the list was built or is still
// current, and 0 when the market or file is missing or the file holds no keys.
int CPublicData::LoadFormerNames(bool force) {
  const CString file = GetSystemPath(FolderKind::Setting) + "oldname.ini";
  CQVBourseInfo* market = GetBourseInfo(static_cast<short>(Bourse::Reserved));
  struct stat status;
  if (!market || stat(platform::NativePath(file).c_str(), &status) != 0) return 0;
  time_t modified = status.st_mtim.tv_sec;
  struct tm local {};
  if (!localtime_r(&modified, &local)) {
    CString entry;
    entry.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", "DrawBaseLib", "PublicData", 419, "得到时间错误");
    WriteRunLog(entry);
    // With no local time there is no stamp to compare. An unforced call keeps the present list; a
    // forced one reloads it and leaves the old stamp in place.
    if (!force) return 1;
  } else {
    // Packs month, day, hour and minute as decimal digits: 5 March 14:07 gives 3051407. The
    // largest value, 12312359, fits an int.
    const int stamp = (local.tm_mon + 1) * 1000000 + local.tm_mday * 10000 + local.tm_hour * 100 + local.tm_min;
    if (!force && stamp == market->date) return 1;
    market->date = stamp;
  }
  // The keys of all sections are read before anything is added, because the list is sized once
  // from their total.
  CStringArray keys[std::size(FormerNameSections)];
  int total = 0;
  for (size_t i = 0; i < std::size(FormerNameSections); ++i) {
    ReadIniKeys(FormerNameSections[i].section, keys[i], file);
    total += static_cast<int>(keys[i].GetSize());
  }
  // the views' former-name records are looked up again once the market is whole
  StockListRebuild listRebuild;
  // Clearing comes before the test for no keys, so a file that has been emptied also empties the
  // market.
  market->ClearStocks();
  if (total == 0) return 0;
  market->SetStockListSize(total * RecordsPerKey);
  market->stockCount = 0;
  // A single kind covers the whole list, starting at index 0.
  market->kindCount = 1;
  KindRecord& kind = market->kinds[0];
  memset(&kind, 0, sizeof kind);
  SetFixedText(kind.name, sizeof kind.name, FormerNamesKindName);
  SetFixedText(market->kindNames[0], sizeof market->kindNames[0], FormerNamesKindName);
  kind.type = static_cast<short>(FormerNamesKindType);
  kind.firstIndex = 0;
  kind.priceUnit = 1;
  kind.sections[0] = -1;
  for (size_t i = 0; i < std::size(FormerNameSections); ++i)
    AddStockAliases(keys[i], FormerNameSections[i].section, file, static_cast<short>(FormerNameSections[i].marketClass),
                    market);
  // The kind's count can be set only now, after AddStockAliases has run for each section.
  kind.stockCount = static_cast<uint16_t>(market->stockCount);
  return 1;
}

// Removes the former-name records whose code no longer finds a stock, and returns how many places
// were dropped, blank ones included: 10 places with 7 kept give 3.
int CPublicData::DropUnlistedFormerNames() {
  CQVBourseInfo* market = GetBourseInfo(static_cast<short>(Bourse::Reserved));
  if (!market || !market->stocks || market->stockCount <= 0) return 0;
  std::vector<StockUserInfo*>& list = *market->stocks;
  // The smaller of the two sizes bounds the walk, so it stays inside the vector and ignores
  // reserved places past the count.
  const size_t count = std::min(list.size(), static_cast<size_t>(market->stockCount));
  auto listed = [](const StockUserInfo* record) { return record && GetStockByCodeInfo(&record->codeInfo, 0); };
  const size_t kept = static_cast<size_t>(std::count_if(list.begin(), list.begin() + count, listed));
  // With nothing to drop the list is left untouched.
  if (kept == count) return 0;
  std::vector<StockUserInfo*> keep;
  keep.reserve(kept);
  for (size_t i = 0; i < count; ++i)
    if (listed(list[i])) {
      keep.push_back(list[i]);
      // Blanking the place hands the record to the new list. ReplaceList deletes what the old one
      // still holds, so a pointer left here would be freed while in use.
      list[i] = nullptr;
    }
  market->ReplaceList(keep);  // deletes the dropped records and the blank places
  // The only kind spans the whole list, so its count must follow the shortened one.
  if (market->kindCount > 0) market->kinds[0].stockCount = static_cast<uint16_t>(market->stockCount);
  return static_cast<int>(count - kept);
}

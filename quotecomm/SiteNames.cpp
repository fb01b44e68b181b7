// Names and current sites of the market classes.
#include "quotecomm/SiteNames.h"

#include <windows.h>

#include <cstring>

#include "platform/profiles.h"
#include "quotecomm/CommApp.h"

namespace quotecomm {

namespace {

// Maps the market classes 1 to 8 to their words and to byte offsets in the common settings record,
// and wraps the profile file in which sites are sections. Lookups go through Row, which gives null
// for an unknown class. The current-site setters change the record in memory and then save it with
// WriteSiteCommonInfo; SetMainLoginMarket changes memory only, so its caller must save.
struct ClassRow {
  int marketClass;
  const char* word;
  size_t autoSelect;
  size_t mainLogin;
  int currentSite;  // -1: none kept here
};

// The numbers after the word are offsets into the common record, with 0 for no byte. Class 7 has
// no main-login byte in this table; SetMainLoginMarket treats offset 1335 separately from the run
// 906 to 912.
const ClassRow Classes[] = {
    {1, "行情", 899, 906, 0},   {2, "期货", 900, 907, 128}, {3, "资讯", 901, 908, 256}, {4, "外汇", 902, 909, 384},
    {5, "港股", 903, 910, 512}, {6, "外盘", 904, 911, 640}, {7, "交易", 1334, 0, 1609}, {8, "黄金", 905, 912, 768},
};
constexpr size_t TradingMainLogin = 1335;
constexpr size_t CurrentSiteLength = 128;
constexpr DWORD SectionListSize = 256 * 1024;

const ClassRow* Row(int marketClass) {
  for (const ClassRow& r : Classes)
    if (r.marketClass == marketClass) return &r;
  return nullptr;
}

}  // namespace

const char* MarketWord(int marketClass) {
  const ClassRow* r = Row(marketClass);
  return r ? r->word : "";
}

std::string MakeSiteSectionName(int marketClass, const std::string& name) {
  return std::string(MarketWord(marketClass)) + "-" + name;
}

// Cuts at the first dash, so "期货-A-B" gives "A-B". A name without the class word but with a dash
// loses its first part too.
std::string DisplaySiteName(const std::string& name) {
  size_t dash = name.find('-');
  return dash == std::string::npos ? name : name.substr(dash + 1);
}

std::string NameBeforeBracket(const std::string& text) {
  size_t bracket = text.rfind('(');
  return bracket == std::string::npos ? text : text.substr(0, bracket);
}

std::string GetCurrentSite(const uint8_t* common, int marketClass) {
  const ClassRow* r = Row(marketClass);
  if (!r) return std::string();
  return FieldText(reinterpret_cast<const char*>(common + r->currentSite), CurrentSiteLength);
}

std::string SetCurrentSite(int marketClass, bool get, const std::string& name) {
  uint8_t* common = Settings().common;
  bool kept = marketClass >= 1 && marketClass <= 8 && marketClass != 7;
  if (get && kept) return GetCurrentSite(common, marketClass);
  if (!get && kept)
    CopyField(reinterpret_cast<char*>(common + Row(marketClass)->currentSite), CurrentSiteLength,
              MakeSiteSectionName(marketClass, name));
  WriteSiteCommonInfo();
  return std::string();
}

// Takes a complete section name and stores it unchanged, where SetCurrentSite puts the class word
// in front.
void SetCurrentSiteSection(int marketClass, const std::string& section) {
  if (marketClass < 1 || marketClass > 8 || marketClass == 7) return;
  CopyField(reinterpret_cast<char*>(Settings().common + Row(marketClass)->currentSite), CurrentSiteLength, section);
  WriteSiteCommonInfo();
}

// Gives 0 when no class from this run is chosen. As SetMainLoginMarket leaves at most one byte
// set, the sum is then that byte's value.
int GetMainLoginMarket(const uint8_t* common) {
  int sum = 0;
  for (size_t i = 906; i <= 912; ++i) sum += common[i];
  return sum;
}

size_t MainLoginByte(int marketClass) {
  const ClassRow* r = Row(marketClass);
  return r ? r->mainLogin : 0;
}

// Keeps the choice exclusive by clearing the other bytes first: 907 with value 1 zeroes 906, 908
// to 912 and 1335. A byte of 0 clears them all and sets none.
void SetMainLoginMarket(size_t byte, uint8_t value) {
  uint8_t* common = Settings().common;
  for (size_t i = 906; i <= 912; ++i)
    if (i != byte) common[i] = 0;
  if (byte != TradingMainLogin) common[TradingMainLogin] = 0;
  if (byte != 0) common[byte] = value;
}

size_t AutoSelectByte(int marketClass) {
  const ClassRow* r = Row(marketClass);
  return r ? r->autoSelect : 0;
}

int IsAutoSelectSite(int marketClass) {
  size_t byte = AutoSelectByte(marketClass);
  return byte ? Settings().common[byte] : 0;
}

bool WriteSiteCommonInfo() {
  LibrarySettings& s = Settings();
  // this library keeps its proxy at the current place only: a record it
  // writes has nothing left to move, or the next read would move the old
  // place's (empty) block over the proxy the user chose
  const int32_t moved = 1;
  memcpy(s.common + CommonProxyMoved, &moved, sizeof moved);
  uint8_t copy[CommonSiteRecordSize];
  // The password and the window handle are blanked in a copy, so the record in memory keeps both
  // for the running program.
  memcpy(copy, s.common, sizeof copy);
  // a login password the user did not ask to keep stays in memory only
  if (copy[CommonSavePassword] == 0) memset(copy + CommonLoginPassword, 0, 64);
  // the trade window's handle is kept in memory only
  memset(copy + CommonTradeWindow, 0, 4);
  return siteconfig::WriteRecordWithPasswords(siteconfig::SiteSection, copy, sizeof copy, s.profile.c_str(),
                                              siteconfig::SitePasswords, 3) != FALSE;
}

std::vector<std::string> ProfileSections(const std::string& file) {
  std::vector<std::string> names;
  std::vector<char> buffer(SectionListSize, 0);
  DWORD got = GetPrivateProfileSectionNames(buffer.data(), SectionListSize, file.c_str());
  // The list is a row of zero-terminated names closed by an empty one. Each step skips a name and
  // its zero: after "AB" at 0 the next name starts at 3.
  for (DWORD at = 0; at < got && buffer[at];) {
    names.emplace_back(buffer.data() + at);
    at += static_cast<DWORD>(names.back().size()) + 1;
  }
  return names;
}

bool SectionExists(const std::string& file, const std::string& name) {
  for (const std::string& section : ProfileSections(file))
    if (strcasecmp(section.c_str(), name.c_str()) == 0) return true;
  return false;
}

void DeleteSection(const std::string& file, const std::string& name) {
  // A null key makes the call remove the whole section with its entries.
  WritePrivateProfileString(name.c_str(), nullptr, nullptr, file.c_str());
}

bool ReadSite(const std::string& section, siteconfig::ConnectInfo& site, int marketClass) {
  memset(&site, 0, sizeof site);
  return siteconfig::ReadServerEntry(section.c_str(), site, marketClass, ProfilePath().c_str());
}

bool WriteSite(const siteconfig::ConnectInfo& site) {
  return siteconfig::WriteServerEntry(site, ProfilePath().c_str()) != FALSE;
}

bool MoveSectionsToEnd(const std::vector<std::string>& sections) {
  std::vector<LPCSTR> names;
  for (const std::string& section : sections) names.push_back(section.c_str());
  return PlatformMoveProfileSectionsToEnd(ProfilePath().c_str(), names.data(), static_cast<int>(names.size())) != FALSE;
}

const std::string& ProfilePath() { return Settings().profile; }

int OrionelInt(const char* section, const char* key, int fallback) {
  return static_cast<int>(GetPrivateProfileInt(section, key, fallback, Settings().orionel.c_str()));
}

void CopyField(char* field, size_t size, const std::string& text) {
  memset(field, 0, size);
  // At most size - 1 bytes are copied into the zeroed field, so a zero always ends it; a 128-byte
  // field holds 127 bytes of text. size must be at least 1.
  memcpy(field, text.data(), std::min(text.size(), size - 1));
}

std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace quotecomm

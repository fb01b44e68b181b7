#pragma once
// Names and current sites of the market classes, as the settings screens,
// the login dialog and the tests keep them in the library's common site
// record: the market word that begins a site's section name, the part of a
// name a screen shows, the current-site texts, the main-login class and the
// auto-select bytes. Also the few profile helpers those screens share.
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "quotation/datalink/SiteConfig.h"

namespace quotecomm {

// Offsets of the common site record the screens use.
constexpr size_t CommonLoginDialogSkip = 896;
constexpr size_t CommonAutoLogin = 897;
constexpr size_t CommonUnifiedLogin = 898;
constexpr size_t CommonAutoSelectFastest = 913;
constexpr size_t CommonAutoReconnect = 914;
constexpr size_t CommonSavePassword = 1327;
constexpr size_t CommonDialogKind = 1328;
constexpr size_t CommonLineType = 1330;
constexpr size_t CommonAskLineType = 1331;
constexpr size_t CommonTradeWindow = 1337;
constexpr size_t CommonTradeRow = 1336;

// "行情", "期货", ... for classes 1 to 8, else "".
const char* MarketWord(int marketClass);
// The word + "-" + name.
std::string MakeSiteSectionName(int marketClass, const std::string& name);
// The text after the first "-", or the whole name.
std::string DisplaySiteName(const std::string& name);
// A name cut before its last "(" (the speed test shows "name(address)").
std::string NameBeforeBracket(const std::string& text);

// The current-site text of a class in a common site record.
std::string GetCurrentSite(const uint8_t* common, int marketClass);
// get: the library's current-site text of the class. set: stores the
// section name of `name` as the class's current site and writes the record.
std::string SetCurrentSite(int marketClass, bool get, const std::string& name);
// Stores a site's own section name as the class's current site (for a
// section whose market word is not the class's); nothing for class 7.
void SetCurrentSiteSection(int marketClass, const std::string& section);
int GetMainLoginMarket(const uint8_t* common);
// The main-login byte of a class (906 to 912), 0 for class 7 and others.
size_t MainLoginByte(int marketClass);
// Clears every main-login byte but `byte`, then sets it to `value`.
void SetMainLoginMarket(size_t byte, uint8_t value);
size_t AutoSelectByte(int marketClass);
int IsAutoSelectSite(int marketClass);

// Writes the library's common site record to its profile (passwords to the
// secret store; the typed login password only when save-password is set).
bool WriteSiteCommonInfo();

// Section names of the profile in file order.
std::vector<std::string> ProfileSections(const std::string& file);
// Whether a section of that name exists (any letter case).
bool SectionExists(const std::string& file, const std::string& name);
// Removes a section.
void DeleteSection(const std::string& file, const std::string& name);
// A site of a class from the library's profile (class 20: any).
bool ReadSite(const std::string& section, siteconfig::ConnectInfo& site, int marketClass);
bool WriteSite(const siteconfig::ConnectInfo& site);
// Moves the named sections, in that order, to the end of the library's
// profile in one atomic write; their lines stay as they are and sections not
// named keep their places.
bool MoveSectionsToEnd(const std::vector<std::string>& sections);
// The library's profile and Orionel.ini.
const std::string& ProfilePath();
int OrionelInt(const char* section, const char* key, int fallback);

// Copies a text into a fixed field, cut to the field and zero-filled.
void CopyField(char* field, size_t size, const std::string& text);
std::string FieldText(const char* field, size_t size);

}  // namespace quotecomm

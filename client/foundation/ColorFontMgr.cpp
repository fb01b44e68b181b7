/*
 * Keeps the client's colours and fonts in two tables, loaded from ini files over built-in
 * defaults, and writes changes back. Each manager is a singleton that fills its table on first
 * use: it walks the default list, reads every key as text with the formatted default as fallback,
 * and parses the result. Changing a table in memory and storing it are separate steps, so a
 * lasting change needs both. Font entries own their GDI handles, and copying an entry makes a new
 * font instead of sharing the handle. The colour lock is recursive because Reload calls Load while
 * holding it.
 */
#include "ColorFontMgr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ConfigMgr.h"
#include "platform/winuser.h"
#include "StringUtils.h"

namespace {

const char kSep[] = "∧";

// Dropping empty parts shifts the later fields: "255∧∧0" gives two fields, not three, so the
// parsers count fields to detect a gap.
std::vector<std::string> Fields(const std::string& value) {
  // The value with the separator appended, cut at every separator, empty
  // parts dropped.
  std::vector<std::string> out;
  for (auto& p : SplitByString(kSep, value + kSep))
    if (!p.empty()) out.push_back(p);
  return out;
}

// COLORREF keeps red in the lowest byte: 255, 246, 217 becomes 0x00D9F6FF. ParseColor and
// FormatColor depend on the same layout.
ColorEntry C(int r, int g, int b, bool listed) {
  ColorEntry e;
  e.color = static_cast<COLORREF>(r | (g << 8) | (b << 16));
  e.listed = listed;
  return e;
}

FontEntry F(int size, int weight, bool listed) {
  FontEntry e;
  e.size = size;
  e.weight = weight;
  e.listed = listed;
  return e;
}

}  // namespace

const std::vector<std::pair<const char*, ColorEntry>>& DefaultColors() {
  static const std::vector<std::pair<const char*, ColorEntry>> t = {
      {"clrText", C(0, 0, 0, 1)},
      {"clrbk", C(255, 255, 255, 1)},
      {"clrTitleBarBk", C(240, 240, 240, 1)},
      {"clrTitleBarText", C(255, 246, 217, 1)},
      {"StatusBarBk", C(240, 240, 240, 1)},
      {"clrMenuSelBk", C(147, 147, 147, 1)},
      {"clrMenuSelText", C(85, 64, 0, 1)},
      {"clrAlarm", C(255, 0, 0, 1)},
      {"clrSplitter", C(169, 169, 169, 1)},
      {"clrActive", C(69, 226, 116, 1)},
      {"clrBrisk", C(255, 0, 0, 1)},
      {"clrTabSel", C(255, 255, 255, 1)},
      {"clrTabBk", C(253, 233, 196, 1)},
      {"clrTabUnSel", C(253, 233, 196, 1)},
      {"clrTabText", C(0, 0, 0, 1)},
      {"clrTabUnSelBorder", C(137, 140, 149, 0)},
      {"clrTabSelBorder", C(137, 140, 149, 0)},
      {"PriceBtnText", C(255, 0, 0, 1)},
      {"PriceBtnHighlightText", C(0, 0, 0, 1)},
      {"PriceBtnBk", C(255, 255, 255, 1)},
      {"PriceBtnBorder", C(59, 116, 207, 1)},
      {"clrTreeTextBk", C(78, 224, 224, 1)},
      {"BtnStartBk", C(148, 149, 155, 0)},
      {"BtnStopBk", C(148, 149, 155, 0)},
      {"BtnBorder", C(50, 52, 56, 0)},
      {"BtnSelBorder", C(255, 255, 255, 0)},
      {"BtnText", C(255, 255, 255, 0)},
      {"BlockBk", C(240, 240, 240, 1)},
      {"BlockBorder", C(100, 100, 100, 1)},
      {"BlockPriceNormal", C(200, 200, 200, 1)},
      {"BlockPriceActive", C(255, 255, 253, 1)},
      {"BlockPriceNormalBottom", C(150, 241, 241, 1)},
      {"BlockPriceActiveBottom", C(150, 241, 241, 1)},
      {"DepthBlockNormalBorder", C(0, 0, 0, 1)},
      {"DepthBlockHighLightBorder", C(255, 0, 0, 1)},
      {"RiskDegree1", C(76, 170, 7, 1)},
      {"RiskDegree2", C(255, 255, 0, 1)},
      {"RiskDegree3", C(163, 148, 128, 1)},
      {"RiskDegree4", C(255, 0, 0, 1)},
      {"CustomInfoBK", C(88, 87, 83, 1)},
      {"CustomInfoText", C(246, 242, 239, 1)},
      {"ScrollBarBk", C(240, 240, 240, 1)},
      {"ScrollBarSpin", C(42, 42, 42, 1)},
      {"ReportSettleBk", C(255, 255, 196, 1)},
      {"DateCtrlTitleBk", C(255, 233, 196, 1)},
      {"BtnMouseInText", C(255, 0, 0, 1)},
      {"clrPriceText", C(0, 0, 0, 1)},
      {"clrPricebk", C(255, 255, 255, 1)},
      {"clrPriceEven", C(255, 255, 255, 1)},
      {"clrPriceOdd", C(255, 255, 224, 1)},
      {"clrPriceSelected", C(192, 240, 236, 0)},
      {"clrPriceBorder", C(255, 255, 255, 0)},
      {"clrPriceSpliter", C(169, 169, 169, 0)},
      {"clrPriceBull", C(255, 0, 0, 1)},
      {"clrPriceBearish", C(0, 255, 0, 1)},
      {"clrListText", C(0, 0, 0, 1)},
      {"clrListbk", C(240, 243, 245, 1)},
      {"clrListHeadBk", C(255, 255, 255, 1)},
      {"clrListEven", C(255, 255, 255, 1)},
      {"clrListOdd", C(255, 255, 224, 1)},
      {"clrListSelected", C(192, 240, 236, 0)},
      {"clrListBorder", C(255, 255, 255, 0)},
      {"clrListSpliter", C(169, 169, 169, 0)},
      {"clrEditBorder", C(73, 172, 231, 0)},
      {"clrEditHigh", C(96, 200, 253, 0)},
      {"clrEditDisable", C(200, 200, 200, 0)},
      {"clrGroupBoxLine1", C(215, 228, 241, 0)},
      {"clrGroupBoxLine2", C(85, 98, 112, 0)},
      {"clrFrameBorder", C(149, 149, 149, 0)},
      {"MultiQtTextBuyBegin", C(105, 105, 105, 0)},
      {"MultiQtTextBuyEnd", C(255, 255, 255, 0)},
      {"MultiQtTextSellBegin", C(105, 105, 105, 0)},
      {"MultiQtTextSellEnd", C(255, 255, 255, 0)},
      {"MultiQtBlockBuyBegin", C(255, 100, 100, 0)},
      {"MultiQtBlockBuyEnd", C(255, 200, 200, 0)},
      {"MultiQtBlockSellBegin", C(100, 255, 100, 0)},
      {"MultiQtBlockSellEnd", C(200, 255, 200, 0)},
      {"PFRound", C(227, 123, 124, 0)},
      {"StartTime", C(255, 0, 0, 0)},
  };
  return t;
}

const std::vector<std::pair<const char*, FontEntry>>& DefaultFonts() {
  static const std::vector<std::pair<const char*, FontEntry>> t = {
      {"System", F(18, 400, 1)},          {"SysTitle", F(18, 700, 1)},          {"MenuFont", F(18, 400, 1)},
      {"BigFont", F(19, 700, 1)},         {"TradeLimit", F(14, 400, 1)},        {"ProCode", F(19, 700, 1)},
      {"CustomInfoTitle", F(19, 400, 1)}, {"CustomInfoContent", F(19, 700, 1)}, {"TabTitle", F(18, 400, 1)},
      {"SelTabTitle", F(18, 400, 1)},     {"BlockFront", F(20, 700, 1)},        {"BlockLast", F(30, 700, 1)},
      {"BlockNewPrice", F(18, 400, 1)},   {"BlockDiffer", F(18, 400, 1)},       {"BlockVolume", F(18, 400, 1)},
      {"BlockNormal", F(18, 400, 1)},     {"BlockDepQtPrice", F(18, 400, 1)},   {"BlockDepQtVolume", F(18, 400, 1)},
      {"MultQtProcode", F(18, 400, 1)},   {"MultQtDiff", F(18, 400, 1)},        {"MultQtPriceVolume", F(18, 400, 1)},
      {"PriceTable", F(18, 400, 1)},      {"OtherTable", F(18, 400, 1)},        {"StatusBar", F(18, 400, 1)},
      {"OwnerDrawFund", F(18, 400, 1)},   {"EditFund", F(19, 400, 1)},          {"FPQt", F(13, 700, 0)},
      {"FPBalanceTime", F(16, 700, 0)},   {"FPRound", F(23, 700, 0)},           {"FPEditEnterNum", F(50, 700, 0)},
  };
  return t;
}

// Needs three fields; with fewer, the result is the default entry, black and listed. A missing
// fourth field also leaves the entry listed.
ColorEntry ParseColor(const std::string& value) {
  ColorEntry e;
  std::vector<std::string> f = Fields(value);
  if (f.size() < 3) return e;
  // Only the low eight bits of a component count, so 256 turns into 0 and 300 into 44 rather than
  // spilling into the next colour byte.
  unsigned r = std::atoi(f[0].c_str()) & 255, g = std::atoi(f[1].c_str()) & 255, b = std::atoi(f[2].c_str()) & 255;
  e.color = r + g * 256 + b * 65536;
  if (f.size() >= 4) e.listed = std::atoi(f[3].c_str()) == 1;
  return e;
}

std::string FormatColor(const ColorEntry& e) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d∧%d∧%d∧%d", int(e.color & 255), int((e.color >> 8) & 255),
                int((e.color >> 16) & 255), e.listed ? 1 : 0);
  return buf;
}

bool ParseFont(const std::string& value, FontEntry* out) {
  *out = FontEntry();
  std::vector<std::string> f = Fields(value);
  // The count is exact, so an empty face, which Fields drops, leaves four fields and the value is
  // rejected.
  if (f.size() != 5) return false;
  out->face = f[0];
  out->size = std::atoi(f[1].c_str());
  out->weight = std::atoi(f[2].c_str());
  out->italic = std::atoi(f[3].c_str());
  out->listed = f[4] == "1";
  return true;
}

std::string FormatFont(const FontEntry& e) {
  return e.face + kSep + std::to_string(e.size) + kSep + std::to_string(e.weight) + kSep + std::to_string(e.italic) +
         kSep + (e.listed ? "1" : "0");
}

// ---- font objects ----

bool CFontObj::CreateFontIndirect(const LOGFONTA& lf) {
  // The old handle goes first, so one taken from GetSafeHandle earlier is dead after this call,
  // even when creating the new font fails.
  DeleteFont();
  m_font = ::CreateFontIndirect(&lf);
  return m_font != nullptr;
}

bool CFontObj::GetLogFont(LOGFONTA* lf) const {
  return m_font && ::GetObject(m_font, sizeof(LOGFONTA), lf) == sizeof(LOGFONTA);
}

void CFontObj::DeleteFont() {
  if (m_font) ::DeleteObject(m_font);
  // Cleared so that the destructor or a second call does not delete the same handle again.
  m_font = nullptr;
}

// Handles cannot be shared, because each CFontObj deletes its own. The copy therefore asks the
// source for its LOGFONT and creates an equal font; a source with no live handle gives a copy
// without a font object.
FontEntry::FontEntry(const FontEntry& o)
    : face(o.face), size(o.size), weight(o.weight), italic(o.italic), listed(o.listed) {
  LOGFONTA lf;
  if (o.font && o.font->GetLogFont(&lf)) {
    font.reset(new CFontObj);
    font->CreateFontIndirect(lf);
  }
}

// Keeps this entry's CFontObj where there is one, so pointers handed out by GetFont stay valid and
// see the new handle. When the source has no live font, the object stays but its handle is
// deleted.
FontEntry& FontEntry::operator=(const FontEntry& o) {
  if (this == &o) return *this;
  LOGFONTA lf;
  if (o.font && o.font->GetLogFont(&lf)) {
    if (!font) font.reset(new CFontObj);
    font->CreateFontIndirect(lf);  // same object, new handle
  } else if (font) {
    font->DeleteFont();
  }
  face = o.face;
  size = o.size;
  weight = o.weight;
  italic = o.italic;
  listed = o.listed;
  return *this;
}

void FontEntry::CreateFromFields() {
  LOGFONTA lf;
  std::memset(&lf, 0, sizeof lf);
  lf.lfHeight = size;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic & 0xFF);
  lf.lfCharSet = DEFAULT_CHARSET;
  // The memset above leaves the last byte zero, so a longer face name is cut yet still terminated.
  std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  if (!font) font.reset(new CFontObj);
  font->CreateFontIndirect(lf);
}

// ---- colour manager ----

CColorMgr& CColorMgr::Instance() {
  static CColorMgr mgr;
  return mgr;
}

CColorMgr::CColorMgr() { Load(); }
CColorMgr::~CColorMgr() = default;

void CColorMgr::Load() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_ini.Load(CConfigMgr::Instance().GetColorIniPath(), m_section);
  LoadColorScheme(m_colors, m_section);
  BuildSchemeList();
}

void CColorMgr::Reload() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  // The reader is replaced because it accumulates: otherwise keys deleted from the file would keep
  // their old values.
  m_ini = CIniSection();
  m_colors.clear();
  Load();
}

// The default goes in as text, so stored and built-in values take the same path. A stored value
// with too few fields yields ParseColor's black, not `def`.
ColorEntry CColorMgr::ReadColor(const std::string& key, const ColorEntry& def) {
  std::string text;
  m_ini.GetValue(text, key, FormatColor(def));
  return ParseColor(text);
}

void CColorMgr::LoadColorScheme(ColorTable& table, const std::string& section) {
  // The reader keeps what it read before, so keys a scheme lacks keep the
  // values of the sections loaded earlier.
  m_ini.Load(CConfigMgr::Instance().GetColorIniPath(), section);
  // Walking the built-in list means that every known key gets an entry, while keys found only in
  // the file are ignored.
  for (const auto& d : DefaultColors()) table[d.first] = ReadColor(d.first, d.second);
}

void CColorMgr::LoadSchemeColors(std::map<int, ColorTable>& groups, const std::string& section) {
  ColorTable t;
  LoadColorScheme(t, section);
  groups[1] = t;
  groups[2] = t;
  groups[3] = t;
}

COLORREF CColorMgr::GetColor(const std::string& key) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  // Indexing adds an unknown key as a black, listed entry, which then also appears in GetColorMap,
  // so even this read can change the table and needs the lock.
  return m_colors[key].color;
}

ColorTable CColorMgr::GetColorMap() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  return m_colors;
}

void CColorMgr::SetColorMap(const ColorTable& table) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  for (const auto& kv : table) m_colors[kv.first] = kv.second;
}

// Touches the file only; the colours in use change through SetColorMap.
void CColorMgr::SaveColors(const ColorTable& table) {
  for (const auto& kv : table) WriteColor(kv.first, kv.second);
}

void CColorMgr::WriteColor(const std::string& key, const ColorEntry& e) {
  CConfigMgr& cfg = CConfigMgr::Instance();
  // Whatever section a scheme was read from, colours are stored under "curscheme", the section
  // Load reads at start.
  cfg.WriteIniString("curscheme", key, cfg.GetColorIniPath(), FormatColor(e));
}

void CColorMgr::BuildSchemeList() {
  m_schemes.clear();
  // A reader of its own keeps the "Scheme" keys out of the accumulated colour values.
  CIniSection ini;
  ini.Load(CConfigMgr::Instance().GetColorIniPath(), "Scheme");
  std::string ids, names;
  ini.GetValue(ids, "ID", "curscheme∧light∧normal∧deep∧");
  ini.GetValue(names, CConfigMgr::Instance().GetLanguage() == 1 ? "NameEn" : "Name", "当前主题∧浅色∧一般∧深色∧");
  std::vector<std::string> i = Fields(ids), n = Fields(names);
  // Ids and names are paired by position, so with unequal counts nothing can be matched and the
  // list stays empty.
  if (i.size() != n.size()) return;
  for (size_t k = 0; k < i.size(); ++k) m_schemes.emplace_back(i[k], n[k]);
}

std::vector<std::pair<std::string, std::string>> CColorMgr::GetSchemeList() const { return m_schemes; }

// ---- font manager ----

CFontMgr& CFontMgr::Instance() {
  static CFontMgr mgr;
  return mgr;
}

CFontMgr::CFontMgr() { LoadFonts(m_fonts, m_section); }
CFontMgr::~CFontMgr() { DeleteFonts(); }

FontEntry CFontMgr::ReadFont(const std::string& section, const std::string& key, const FontEntry& def) {
  CConfigMgr& cfg = CConfigMgr::Instance();
  std::string text = cfg.ReadIniString(section, key, cfg.GetFontIniPath(), FormatFont(def));
  FontEntry e;
  ParseFont(text, &e);  // any other field count keeps the generic default
  e.CreateFromFields();
  return e;
}

void CFontMgr::LoadFonts(FontTable& table, const std::string& section) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  table.clear();
  // The assignment copies: the table's entry creates its own font, and the one made in ReadFont is
  // deleted with the temporary.
  for (const auto& d : DefaultFonts()) table[d.first] = ReadFont(section, d.first, d.second);
}

// Unlike GetColor, an unknown key adds nothing and gives nullptr. The manager keeps ownership of
// the object, so callers must not delete it.
CFontObj* CFontMgr::GetFont(const std::string& key) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  auto it = m_fonts.find(key);
  return it == m_fonts.end() ? nullptr : it->second.font.get();
}

// The entry should have been through CreateFromFields first: assigning one without a live font
// deletes the handle in use under this key. SaveFonts is what stores the change.
void CFontMgr::SetFont(const std::string& key, const FontEntry& e) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_fonts[key] = e;
}

void CFontMgr::SaveFonts() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  for (const auto& kv : m_fonts) WriteFont(kv.first, kv.second);
}

void CFontMgr::WriteFont(const std::string& key, const FontEntry& e) {
  CConfigMgr& cfg = CConfigMgr::Instance();
  cfg.WriteIniString("curscheme", key, cfg.GetFontIniPath(), FormatFont(e));
}

// Copies deeply: every entry with a live handle gets a further GDI font, which lives until the
// returned table is destroyed.
FontTable CFontMgr::GetFonts() { return m_fonts; }

void CFontMgr::DeleteFonts() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_fonts.clear();
}

// WM_SETFONT does not pass ownership, so the handle must outlive its use by the windows.
BOOL CALLBACK SetChildFontProc(HWND hwnd, LPARAM font) {
  char cls[64] = {0};
  ::GetClassName(hwnd, cls, sizeof cls);
  // Lists and their headers keep the fonts their own styling gives them.
  if (strcmp(cls, "SysListView32") != 0 && strcmp(cls, "SysHeader32") != 0)
    ::SendMessage(hwnd, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
  return TRUE;
}

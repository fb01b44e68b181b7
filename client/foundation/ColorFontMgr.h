#pragma once
// The colour table and the named fonts of the client's windows, read from
// Setting\Color.ini and Setting\Font.ini. Values are "∧"-separated fields:
// colours r∧g∧b∧listed, fonts face∧size∧weight∧italic∧listed.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>
#include "platform/wingdi.h"

#include "IniSection.h"

struct ColorEntry {
  COLORREF color = 0;
  bool listed = true;
};

using ColorTable = std::map<std::string, ColorEntry>;

// A font object handed out to windows. The object stays the same for a key
// for the life of the manager; its handle is replaced when the font changes.
class CFontObj {
 public:
  explicit CFontObj(HFONT h = nullptr) : m_font(h) {}
  ~CFontObj() { DeleteFont(); }
  CFontObj(const CFontObj&) = delete;
  CFontObj& operator=(const CFontObj&) = delete;
  HFONT GetSafeHandle() const { return m_font; }
  bool CreateFontIndirect(const LOGFONTA& lf);
  bool GetLogFont(LOGFONTA* lf) const;
  void DeleteFont();

 private:
  HFONT m_font;
};

struct FontEntry {
  std::unique_ptr<CFontObj> font;
  std::string face = "微软雅黑";
  int size = 18;
  int weight = 400;
  int italic = 0;
  bool listed = true;

  FontEntry() = default;
  FontEntry(const FontEntry& o);
  FontEntry& operator=(const FontEntry& o);
  ~FontEntry() = default;
  // Creates (or re-creates) the font object from the description fields.
  void CreateFromFields();
};

using FontTable = std::map<std::string, FontEntry>;

// Parsing and formatting of the stored values.
ColorEntry ParseColor(const std::string& value);
std::string FormatColor(const ColorEntry& e);
// False (and `out` left at the generic default) when the value does not
// hold exactly five fields.
bool ParseFont(const std::string& value, FontEntry* out);
std::string FormatFont(const FontEntry& e);

// The built-in colour and font keys with their defaults, in table order.
const std::vector<std::pair<const char*, ColorEntry>>& DefaultColors();  // 79 keys
const std::vector<std::pair<const char*, FontEntry>>& DefaultFonts();    // 30 keys

class CColorMgr {
 public:
  static CColorMgr& Instance();
  virtual ~CColorMgr();

  COLORREF GetColor(const std::string& key);
  void LoadColorScheme(ColorTable& table, const std::string& section);
  // Group 1 gets the scheme; groups 2 and 3 (the price-table and list
  // pages) get the same table, so each page shows the scheme's colours.
  void LoadSchemeColors(std::map<int, ColorTable>& groups, const std::string& section);
  // Merges the table into the colours in use: keys of the table replace
  // theirs, keys it lacks stay in force, so applying a partial table never
  // drops colours of the scheme.
  void SetColorMap(const ColorTable& table);
  void SaveColors(const ColorTable& table);
  void WriteColor(const std::string& key, const ColorEntry& e);
  std::vector<std::pair<std::string, std::string>> GetSchemeList() const;
  ColorTable GetColorMap();
  // Reads the files again (a test or a restart of the settings).
  void Reload();

 protected:
  CColorMgr();

 private:
  void Load();
  void BuildSchemeList();
  ColorEntry ReadColor(const std::string& key, const ColorEntry& def);

  std::string m_section = "curscheme";
  ColorTable m_colors;
  std::vector<std::pair<std::string, std::string>> m_schemes;
  std::recursive_mutex m_lock;
  CIniSection m_ini;
};

class CFontMgr {
 public:
  static CFontMgr& Instance();
  virtual ~CFontMgr();

  CFontObj* GetFont(const std::string& key);
  void LoadFonts(FontTable& table, const std::string& section);
  void SetFont(const std::string& key, const FontEntry& e);
  void SaveFonts();
  void WriteFont(const std::string& key, const FontEntry& e);
  FontTable GetFonts();
  void Reload() { LoadFonts(m_fonts, m_section); }

 protected:
  CFontMgr();

 private:
  FontEntry ReadFont(const std::string& section, const std::string& key, const FontEntry& def);
  void DeleteFonts();

  std::string m_section = "curscheme";
  std::recursive_mutex m_lock;
  FontTable m_fonts;
};

// Child-window walk callback (EnumChildWindows with the font handle as the
// parameter): gives every child that is neither a list control nor a list
// header the font, with redraw; always continues the walk.
BOOL CALLBACK SetChildFontProc(HWND hwnd, LPARAM font);

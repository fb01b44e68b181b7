// The page style operations of the chart settings over "windowstyle.ini".
#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/helpers/SystemPaths.h"

namespace {
// This section holds the settings shared by the styles. Each style has a section of its own, named
// after it.
const char* const StyleSection = "页面风格";
const char* const CurrentStyleKey = "当前风格";
const char* const ColourTemplateKey = "配色模板";
const char* const FontTemplateKey = "字体模板";
const char* const StyleIdKey = "风格ID";
const char* const ShowTabKey = "是否显示窗口tab";
const char* const HotkeyTemplateKey = "快键模板";
}  // namespace

CString CPublicData::GetWindowStyleIniPath() const { return GetSystemPath(FolderKind::Setting) + "windowstyle.ini"; }

// Returns 1 only when a different style was taken over; an unreadable or unchanged name gives 0.
int CPublicData::LoadCurrentPageStyle() {
  CString file = GetWindowStyleIniPath();
  CString name;
  if (!::ReadIniString(StyleSection, CurrentStyleKey, name, file)) return 0;
  if (name.CompareNoCase(pageStyle_.name) == 0) return 0;
  int id = 0;
  // A style without an id is given "0" in the file but not taken over by this call. A later call
  // can read that id and switch to it.
  if (!::ReadIniInt(name, StyleIdKey, id, file)) {
    ::WriteIniString(name, StyleIdKey, "0", file);
    return 0;
  }
  pageStyle_.id = static_cast<uint32_t>(id);
  pageStyle_.name = name;
  int showTab = 1;
  // A failed read counts as shown, whatever it left in the variable.
  if (!::ReadIniInt(name, ShowTabKey, showTab, file)) showTab = 1;
  showWindowTab_ = static_cast<uint8_t>(showTab);
  return 1;
}

int CPublicData::SetShowWindowTab(int value) {
  // -1 flips the lowest bit and keeps the one above it: 1 becomes 0, and 2 becomes 3.
  if (value == -1) showWindowTab_ = static_cast<uint8_t>((showWindowTab_ ^ 1) & 3);
  else showWindowTab_ = static_cast<uint8_t>(value);
  return ::WriteIniInt(pageStyle_.name, ShowTabKey, showWindowTab_, GetWindowStyleIniPath()) ? 1 : 0;
}

// A null or empty name leaves the stored one alone. The hotkey template belongs to the current
// style, so it needs a style name.
int CPublicData::SaveStyleTemplates(const char* colour, const char* font, const char* hotkey) {
  CString file = GetWindowStyleIniPath();
  if (colour && *colour) ::WriteIniString(StyleSection, ColourTemplateKey, colour, file);
  if (font && *font) ::WriteIniString(StyleSection, FontTemplateKey, font, file);
  if (hotkey && *hotkey && !pageStyle_.name.IsEmpty())
    ::WriteIniString(pageStyle_.name, HotkeyTemplateKey, hotkey, file);
  return 1;
}

int CPublicData::GetStyleTemplates(CString& colour, CString& font, CString& hotkey) const {
  if (pageStyle_.name.IsEmpty()) return 0;
  CString file = GetWindowStyleIniPath();
  ::ReadIniString(StyleSection, ColourTemplateKey, colour, file);
  ::ReadIniString(pageStyle_.name, HotkeyTemplateKey, hotkey, file);
  ::ReadIniString(StyleSection, FontTemplateKey, font, file);
  // The hotkey template may be missing; only colour and font decide the result.
  return !colour.IsEmpty() && !font.IsEmpty() ? 1 : 0;
}

const CStringArray& CPublicData::GetPageStyleNames() {
  // The names are read while the list is empty and kept afterwards, so a section added to the file
  // later does not appear.
  if (pageStyleNames_.GetSize() == 0) {
    CStringArray sections;
    ::ReadIniKeys(nullptr, sections, GetWindowStyleIniPath());
    for (INT_PTR i = 0; i < sections.GetSize(); ++i)
      if (sections[i].CompareNoCase(StyleSection) != 0) pageStyleNames_.Add(sections[i]);
  }
  return pageStyleNames_;
}

/*
 * Overwrites items of the shared chart settings from text lines whose fields are separated by ';':
 * the first field is the line's kind, the second the id of the item to change. Scheme sections of
 * the template files and lines kept in the application's profile run through the same two line
 * appliers, while switch lines take effect from the profile alone. Later writes win, so kept lines
 * have to be applied before the schemes. Lines with too few fields or an unknown id are skipped
 * and not counted.
 */
#include "quotation/shell/StyleTemplates.h"

#include <stdlib.h>

#include <vector>

#include "quotation/chart/ChartItems.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/KeyManager.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/helpers/SystemPaths.h"

namespace qshell {

const char* const ColourTemplateFile = "ColorTempl.cfg";
const char* const FontTemplateFile = "FontTempl.cfg";
const char* const KeptSettingsSection = "参数设置";

namespace {

// Kinds of a line, not of a template file, though 1 and 2 coincide with ColourTemplates and
// FontTemplates: a colour scheme may hold lines of kind 1 and of kind 8.
constexpr int ColourLine = 1, FontLine = 2, SettingLine = 8;
constexpr int SwitchSetting = 1;
constexpr int KeyboardFolder = 16;

// The file name is appended directly, so the folder path must end with a separator.
CString TemplatePath(int kind) {
  return GetSystemPath(FolderKind::Setting) + (kind == FontTemplates ? FontTemplateFile : ColourTemplateFile);
}

// The fields of a line; the text after the last number that the line's
// kind expects stays whole (a face name or a setting text may hold ';').
std::vector<CString> Fields(const CString& value, int numbers) {
  std::vector<CString> fields;
  int at = 0;
  // With numbers = 3, "8;7;2;a;b" gives "8", "7", "2" and "a;b", while "8;7;2" gives only three
  // fields. A complete line thus has numbers + 1 fields, which the callers check before indexing.
  // Even an empty value gives one field, so element 0 exists.
  while (static_cast<int>(fields.size()) < numbers) {
    const int end = value.Find(';', at);
    if (end < 0) {
      fields.push_back(value.Mid(at));
      return fields;
    }
    fields.push_back(value.Mid(at, end - at));
    at = end + 1;
  }
  fields.push_back(value.Mid(at));
  return fields;
}

// Text without leading digits gives 0, which is no line kind.
int Number(const CString& field) { return atoi(field); }

bool ApplyColourLine(CPublicData& data, const CString& value) {
  const int kind = Number(Fields(value, 1)[0]);
  if (kind == ColourLine) {
    const std::vector<CString> f = Fields(value, 4);
    if (f.size() < 5) return false;
    ColorProperty* item = data.FindColorProperty(Number(f[1]));
    if (!item) return false;
    item->penStyle = Number(f[2]);
    item->penWidth = Number(f[3]);
    // Read as unsigned because a COLORREF fills 32 bits; 255 is pure red, the low byte being red.
    item->colour = static_cast<COLORREF>(strtoul(f[4], nullptr, 10));
    return true;
  }
  if (kind == SettingLine) {
    const std::vector<CString> f = Fields(value, 3);
    if (f.size() < 4) return false;
    QelSettingProperty* item = data.FindSettingProperty(Number(f[1]));
    // a switch keeps its place in the switch mask, which no scheme sets here
    if (!item || Number(f[2]) == SwitchSetting || item->kind == SwitchSetting) return false;
    item->value = f[3];
    return true;
  }
  return false;
}

// A switch the settings sheet kept: its bit of the chart flags set or
// cleared. False for a line of another kind.
bool ApplyKeptSwitch(CPublicData& data, const CString& value) {
  const std::vector<CString> f = Fields(value, 3);
  if (f.size() < 4 || Number(f[2]) != SwitchSetting) return false;
  QelSettingProperty* item = data.FindSettingProperty(Number(f[1]));
  if (!item || item->kind != SwitchSetting) return false;
  // The item's number is its mask: with number 4, "1" sets bit 2 and "0" clears it. The mask is
  // widened before it is inverted, so that the upper flag bits survive.
  if (atol(f[3]) != 0) data.chartFlags |= item->number;
  else data.chartFlags &= ~static_cast<uint64_t>(item->number);
  return true;
}

bool ApplyFontLine(CPublicData& data, const CString& value) {
  // Kind, id and 13 LOGFONT numbers make 15 fields; the face name is the 16th.
  const std::vector<CString> f = Fields(value, 15);
  if (f.size() < 16 || Number(f[0]) != FontLine) return false;
  FontProperty* item = data.FindFontProperty(Number(f[1]));
  if (!item) return false;
  // A zoom of 0 counts as 1, else the height would become 0. At zoom 1.5 a height of -13 becomes
  // -19, the fraction being dropped.
  const float zoom = data.fontZoom == 0.0f ? 1.0f : data.fontZoom;
  LOGFONT font{};
  font.lfHeight = static_cast<LONG>(Number(f[2]) * zoom);
  font.lfWidth = static_cast<LONG>(Number(f[3]) * zoom);
  font.lfEscapement = Number(f[4]);
  font.lfOrientation = Number(f[5]);
  font.lfWeight = Number(f[6]);
  font.lfItalic = static_cast<BYTE>(Number(f[7]));
  font.lfUnderline = static_cast<BYTE>(Number(f[8]));
  font.lfStrikeOut = static_cast<BYTE>(Number(f[9]));
  font.lfCharSet = static_cast<BYTE>(Number(f[10]));
  font.lfOutPrecision = static_cast<BYTE>(Number(f[11]));
  font.lfClipPrecision = static_cast<BYTE>(Number(f[12]));
  font.lfQuality = static_cast<BYTE>(Number(f[13]));
  font.lfPitchAndFamily = static_cast<BYTE>(Number(f[14]));
  // Cuts the name to 31 characters and the terminating null.
  lstrcpyn(font.lfFaceName, f[15], LF_FACESIZE);
  // the charts hold the font object: it keeps its address
  if (!item->font) item->font = new CFont;
  else item->font->DeleteObject();
  return item->font->CreateFontIndirect(&font) != FALSE;
}

int ApplyScheme(int kind, const CString& name) {
  // Empty when neither the caller nor the page style names a scheme.
  if (name.IsEmpty()) return 0;
  const CString file = TemplatePath(kind);
  CStringArray keys;
  if (!::ReadIniKeys(name, keys, file)) return 0;
  CPublicData& data = *GetPublicData();
  int changed = 0;
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    CString value;
    if (!::ReadIniString(name, keys[i], value, file)) continue;
    if (kind == FontTemplates ? ApplyFontLine(data, value) : ApplyColourLine(data, value)) ++changed;
  }
  return changed;
}

}  // namespace

int ApplyStyleTemplates(const char* colour, const char* font, int flags) {
  CString current[3];
  if ((!colour || !*colour) || (!font || !*font))
    GetPublicData()->GetStyleTemplates(current[0], current[1], current[2]);
  int changed = 0;
  if (flags & ColourTemplates)
    changed += ApplyScheme(ColourTemplates, colour && *colour ? CString(colour) : current[0]);
  if (flags & FontTemplates) changed += ApplyScheme(FontTemplates, font && *font ? CString(font) : current[1]);
  return changed;
}

int KeepSettingLine(const char* key, const char* line) {
  CWinApp* app = AfxGetApp();
  // The null tests matter: WriteProfileString deletes the whole section for a null key and the
  // entry for a null text.
  return app && key && *key && line && app->WriteProfileString(KeptSettingsSection, key, line) ? 1 : 0;
}

int ApplyKeptSettings() {
  CWinApp* app = AfxGetApp();
  // Keys are listed straight from this file but values are read through the application object, so
  // both must mean the same profile.
  if (!app || !app->m_pszProfileName) return 0;
  CStringArray keys;
  if (!::ReadIniKeys(KeptSettingsSection, keys, app->m_pszProfileName)) return 0;
  CPublicData& data = *GetPublicData();
  int changed = 0;
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    const CString value = app->GetProfileString(KeptSettingsSection, keys[i], "");
    // the lines the settings sheet keeps for want of a scheme: settings,
    // colours and fonts
    const int kind = Number(Fields(value, 1)[0]);
    // Switches are tried first; other settings fall through to ApplyColourLine, which refuses
    // switches, so a line counts at most once.
    if (kind == SettingLine && ApplyKeptSwitch(data, value)) ++changed;
    else if ((kind == SettingLine || kind == ColourLine) && ApplyColourLine(data, value)) ++changed;
    else if (kind == FontLine && ApplyFontLine(data, value)) ++changed;
  }
  return changed;
}

int ApplyShortcutTemplate(const char* name) {
  if (!name || !*name) return CKeyManager::LoadStyleKeyFile();
  return CKeyManager::LoadKeyFile(GetSystemPath(KeyboardFolder) + name, 1);
}

// Schemes are sections, so a null section name asks for the section names instead of one section's
// keys.
int GetTemplateNames(CStringArray& names, int kind) {
  names.RemoveAll();
  ::ReadIniKeys(nullptr, names, TemplatePath(kind == FontTemplates ? FontTemplates : ColourTemplates));
  return static_cast<int>(names.GetSize());
}

}  // namespace qshell

/*
 * Stores and copies the records for colours, lines, fonts and behaviour settings, whose public
 * fields the settings object reads directly. Null names and texts become empty strings, and a
 * missing font is answered with false. Only behaviour settings are written out here, and saving
 * one reads the live chart flags back from the settings object.
 */
#include "quotation/chart/ChartItems.h"

#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/helpers/SystemPaths.h"

ColorProperty::ColorProperty(int16_t itemId, COLORREF itemColour, int style, int width, const char* itemName)
    : id(itemId), colour(itemColour), penStyle(style), penWidth(width), name(itemName ? itemName : "") {}

// Overwrites the fields in place, id and name included, so pointers already held to this item see
// the new values.
void ColorProperty::Copy(const ColorProperty& other) {
  id = other.id;
  colour = other.colour;
  penStyle = other.penStyle;
  penWidth = other.penWidth;
  name = other.name;
}

CLineProperty::CLineProperty(COLORREF lineColour, int linePenStyle, int linePenWidth) {
  colour = lineColour;
  penStyle = linePenStyle;
  penWidth = linePenWidth;
}

void CLineProperty::CopyOrDefault(const CLineProperty* other) {
  if (other) {
    Copy(*other);
    return;
  }
  id = -1;
  // A COLORREF keeps blue in its high byte, so 0xFFFF00 is full blue and green without red.
  colour = 0xFFFF00;
  penStyle = 1;
  penWidth = 1;
}

FontProperty::FontProperty(int16_t itemId, CFont* itemFont, const char* itemName)
    : id(itemId), font(itemFont), name(itemName ? itemName : "") {}

bool FontProperty::GetLogFont(LOGFONT& description) const {
  // The order matters: a null font or one without a GDI handle stops the test before the last
  // call, and the description stays untouched.
  return font && font->GetSafeHandle() && font->GetLogFont(&description) != 0;
}

QelSettingProperty::QelSettingProperty(const char* itemName, int16_t itemId, uint8_t itemKind, uint32_t itemNumber,
                                       const char* itemValue)
    : name(itemName ? itemName : ""),
      id(itemId),
      kind(itemKind),
      number(itemNumber),
      value(itemValue ? itemValue : "") {}

bool QelSettingProperty::Matches(const char* text) const {
  // Only the first characters count: value "10" matches "1" but not "0".
  return !value.IsEmpty() && text && *text && value[0] == text[0];
}

int QelSettingProperty::Save(int recordType, const char* text) {
  CString key, line;
  key.Format("%s-%i", static_cast<const char*>(name), static_cast<int>(id));
  if (kind == SettingKind::ChartFlag) {
    // The number acts as a mask on the low 32 flag bits: record type 3, id 7 and number 0x40 give
    // "3;7;1;64" while that bit is set and "3;7;1;0" while it is clear.
    line.Format("%i;%i;%i;%i", recordType, static_cast<int>(id), static_cast<int>(kind),
                static_cast<int>(number & static_cast<uint32_t>(GetPublicData()->chartFlags)));
  } else {
    // The value changes before the template is looked up, so it stays changed even when 0 is
    // returned.
    value = text ? text : "";
    line.Format("%i;%i;%i;%s", recordType, static_cast<int>(id), static_cast<int>(kind),
                static_cast<const char*>(value));
  }
  // the section of the current colour template in its file
  CWinApp* app = AfxGetApp();
  // The profile entry holds the name of the current template, which then serves as the section
  // name in the file.
  const CString scheme = app ? app->GetProfileString("system", "ColorTempl.cfg", "") : CString();
  if (scheme.IsEmpty()) return 0;
  return ::WritePrivateProfileString(scheme, key, line, GetSystemPath(FolderKind::Setting) + "ColorTempl.cfg") ? 1 : 0;
}

// The four ranges adjoin without gaps: 26185 is an edit, 26186 a drop-down, and 26239 is already
// None.
SettingControl GetSettingControl(uint32_t number) {
  if (number >= 26165 && number <= 26185) return SettingControl::Edit;
  if (number >= 26186 && number <= 26206) return SettingControl::DropDown;
  if (number >= 26207 && number <= 26227) return SettingControl::CheckBox;
  if (number >= 26228 && number <= 26238) return SettingControl::HotKey;
  return SettingControl::None;
}

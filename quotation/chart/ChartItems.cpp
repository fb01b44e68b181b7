#include "quotation/chart/ChartItems.h"

ColorProperty::ColorProperty(int16_t itemId, COLORREF itemColour, int style, int width, const char* itemName)
    : id(itemId), colour(itemColour), penStyle(style), penWidth(width), name(itemName ? itemName : "") {}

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
  colour = 0xFFFF00;
  penStyle = 1;
  penWidth = 1;
}

FontProperty::FontProperty(int16_t itemId, CFont* itemFont, const char* itemName)
    : id(itemId), font(itemFont), name(itemName ? itemName : "") {}

bool FontProperty::GetLogFont(LOGFONT& description) const {
  return font && font->GetSafeHandle() && font->GetLogFont(&description) != 0;
}

QelSettingProperty::QelSettingProperty(const char* itemName, int16_t itemId, uint8_t itemKind, uint32_t itemNumber,
                                       const char* itemValue)
    : name(itemName ? itemName : ""),
      id(itemId),
      kind(itemKind),
      number(itemNumber),
      value(itemValue ? itemValue : "") {}

SettingControl GetSettingControl(uint32_t number) {
  if (number >= 26165 && number <= 26185) return SettingControl::Edit;
  if (number >= 26186 && number <= 26206) return SettingControl::DropDown;
  if (number >= 26207 && number <= 26227) return SettingControl::CheckBox;
  if (number >= 26228 && number <= 26238) return SettingControl::HotKey;
  return SettingControl::None;
}

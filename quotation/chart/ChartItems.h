#pragma once
// The items of the chart settings: colours with an optional pen, the line
// styles of indicator lines, fonts and behaviour settings. Charts find an
// item by its kind and 16-bit id and take colours, pens and fonts only from
// items. Each constructor that is given a live list appends the item to it
// and leaves a copy of its defaults with the settings object (see
// ChartSettings.h). Main thread only.
#include <afxwin.h>
#include <stdint.h>

#include <map>
#include <vector>

// A colour item: a colour and, unless its pen style is -1, a pen.
class ColorProperty {
 public:
  ColorProperty() = default;
  ColorProperty(int16_t id, COLORREF colour, int penStyle, int penWidth, const char* name);
  virtual ~ColorProperty() = default;

  COLORREF GetColor() const { return colour; }
  // Each of red, green and blue complemented.
  COLORREF GetInverseColor() const { return colour ^ 0xFFFFFF; }
  void Copy(const ColorProperty& other);

  int16_t id = -1;
  COLORREF colour = 0xFFFFFF;
  int penStyle = 0;
  int penWidth = 0;
  CString name;
};

// The line style of an indicator's output line; the same five fields.
class CLineProperty : public ColorProperty {
 public:
  using ColorProperty::ColorProperty;
  // A line of `colour` drawn with the pen style and width; no name, the id
  // as it was.
  CLineProperty(COLORREF lineColour, int linePenStyle, int linePenWidth);
  // A copy of `other`; without one the default line: no id, yellow-cyan
  // 0xFFFF00, pen style 1 and width 1 (the name is kept).
  void CopyOrDefault(const CLineProperty* other);
};

// A font item; owns its font.
class FontProperty {
 public:
  FontProperty() = default;
  FontProperty(int16_t id, CFont* font, const char* name);
  ~FontProperty() { delete font; }
  FontProperty(const FontProperty&) = delete;
  FontProperty& operator=(const FontProperty&) = delete;

  // The description of the font; false without one.
  bool GetLogFont(LOGFONT& description) const;

  int16_t id = -1;
  CFont* font = nullptr;
  CString name;
};

// Kinds of a setting item.
namespace SettingKind {
constexpr uint8_t ChartFlag = 1;  // one bit of the chart flags
constexpr uint8_t Text = 2;       // a value kept as text
}  // namespace SettingKind

// A behaviour setting: a bit of the chart flags (kind 1) or a text value
// edited by the dialog control whose number it carries (kind 2).
class QelSettingProperty {
 public:
  QelSettingProperty() = default;
  QelSettingProperty(const char* name, int16_t id, uint8_t kind, uint32_t number, const char* value);

  // Whether the value text and `text` are both non-empty and begin with
  // the same character ("1": the setting is switched on).
  bool Matches(const char* text) const;
  // Writes the item into the current colour template ("name-id" =
  // "type;id;kind;value": a kind-1 item its chart-flag bit as the flags
  // hold it, another kind `text`, which becomes its value text first); 0
  // when the profile names no current template.
  int Save(int recordType, const char* text);

  CString name;
  int16_t id = -1;
  uint8_t kind = 255;
  uint32_t number = 0;
  CString value;
};

// The control kind of a kind-2 setting's number, as the settings dialogs
// use it.
enum class SettingControl { None, Edit, DropDown, CheckBox, HotKey };
SettingControl GetSettingControl(uint32_t number);

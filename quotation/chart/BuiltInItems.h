#pragma once
// The built-in tables of the chart settings: every colour, line-style, font
// and setting item with its id, name and default, in registration order.
#include <stdint.h>

#include <vector>

struct BuiltInColor {
  int16_t id;
  const char* name;
  uint32_t colour;  // 0x00BBGGRR, or SystemColorTag | COLOR_* index
  bool listed;
  int penStyle;
  int penWidth;
  bool lineStyle;  // one of the 23 default indicator line styles
};
// A colour read with GetSysColor when the item is registered.
constexpr uint32_t SystemColorTag = 0x80000000u;

struct BuiltInFont {
  int16_t id;
  const char* name;
  const char* face;
  int height;
  bool bold;
  bool listed;
};

struct BuiltInSetting {
  int16_t id;
  const char* name;
  uint8_t kind;
  uint32_t number;  // kind 1: the flag bit; kind 2: the control number
  const char* value;
};

// Colour items and line styles in registration order (ids 2 to 140).
const std::vector<BuiltInColor>& BuiltInColors();
const std::vector<BuiltInFont>& BuiltInFonts();
const std::vector<BuiltInSetting>& BuiltInSettings();

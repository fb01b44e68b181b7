#pragma once
// The colour, font and shortcut-key templates the program applies at start:
// the current page style names its colour and font schemes ("配色模板" and
// "字体模板" of windowstyle.ini) and its shortcut-key scheme ("快键模板").
// A colour or font scheme is a section of "ColorTempl.cfg" or
// "FontTempl.cfg" in the setting folder, one line per item keyed
// "name-id", whose value is a list of decimal fields separated by ';':
//   1;id;pen style;width;colour            a colour item
//   8;id;setting kind;text                 a setting item (kinds other than 1)
//   2;id;the fields of a LOGFONT;face      a font item (height and width at
//                                          a font zoom of 1)
// A shortcut-key scheme is a key file of the "Keyboard" folder. Main thread
// only.
#include <afx.h>

namespace qshell {

// The kinds of the template functions.
constexpr int ColourTemplates = 1, FontTemplates = 2;
extern const char* const ColourTemplateFile;  // "ColorTempl.cfg"
extern const char* const FontTemplateFile;    // "FontTempl.cfg"

// Applies the colour scheme (flags 1) and the font scheme (flags 2) of the
// given names, an empty or null name meaning the current page style's;
// the number of items changed. Lines of unknown items, of other kinds
// (switch settings among them) or with too few fields change nothing.
int ApplyStyleTemplates(const char* colour, const char* font, int flags);
// Loads the shortcut-key scheme of the name (empty or null: the current page
// style's) from the "Keyboard" folder; 1 when one was loaded.
int ApplyShortcutTemplate(const char* name);
// The scheme names of a kind (1 colours, 2 fonts) into `names`; their number.
int GetTemplateNames(CStringArray& names, int kind);

// The text settings, switches, colours and fonts the user changed while no scheme of
// their kind was current have no scheme to go into: the application
// profile keeps their lines
// (section KeptSettingsSection, the scheme's key and line), and the start
// applies them before the schemes, so that a current scheme's own lines
// still win. KeepSettingLine writes one (1 when written); ApplyKeptSettings
// applies them all (the number of items changed).
extern const char* const KeptSettingsSection;  // "参数设置"
int KeepSettingLine(const char* key, const char* line);
int ApplyKeptSettings();

}  // namespace qshell

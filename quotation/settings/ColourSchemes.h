#pragma once
// The scheme pages of the settings sheet, "色彩设置" (130: the colour items
// and the switch settings) and "字体设置" (30853: the font items): the
// schemes of "ColorTempl.cfg" or "FontTempl.cfg" in a combo, the items in
// the settings list (edited in place), and saving, saving under a new
// name, deleting and restoring the built-in values. A scheme is a section
// of lines "name-id" = "1;id;pen;width;colour" (colours), "8;id;1;bit"
// (switch settings) or "2;id;LOGFONT fields;face" (fonts, height and width
// at a font zoom of 1). Main thread only.
#include <memory>
#include <vector>

#include "quotation/controls/dialogs/QVListBox.h"
#include "quotation/settings/LineStyles.h"
#include "quotation/settings/SystemSettings.h"

namespace colourschemes {
constexpr int SchemeCombo = 1219, ItemList = 1005;
constexpr int SaveButton = 1294, DeleteButton = 1218, SaveAsButton = 10071, DefaultsButton = 1221;
// Page kinds: colours and switch settings, fonts.
constexpr int ColourKind = 9, FontKind = 2;
}  // namespace colourschemes

// Writes the rows of `list` as the scheme `name` of the kind's file: the
// colour and setting rows to "ColorTempl.cfg", the font rows to
// "FontTempl.cfg", each section written anew, and makes it the current
// scheme of its kind. An empty list clears the profile's current-scheme key
// when it names `name` and logs the failure. An empty name does nothing.
void WriteTemplate(const CString& name, CQVListBox* list, int kind);

class CDlgColorSetting : public CQVPropertyPageBase {
 public:
  CDlgColorSetting(UINT templateId, CWnd* owner, int kind);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  void OnSchemeChanged();
  void OnSaveScheme();
  void OnSaveSchemeAs();
  void OnDeleteScheme();
  void OnRestoreDefaults();
  // With a name applies that scheme (and refreshes the views when asked)
  // first; then lists the page's items.
  void FillItemList(const CString& name, bool refresh);

  CQVListBox& Items() { return m_list; }
  CComboBox& Schemes() { return m_schemes; }
  const CString& SchemeName() const { return m_scheme; }

 private:
  void ApplyScheme(const CString& name);
  void RefreshViews();
  // The values the page's kind edits as the page found them (colours with
  // the setting texts and the chart flags, or fonts); Cancel gives them
  // back when no scheme is there to apply again, so that a cancelled sheet
  // loses nothing the user had set.
  void NoteFoundValues();
  void RestoreFoundValues();
  struct FoundColour {
    int id, penStyle, penWidth;
    COLORREF colour;
  };
  struct FoundFont {
    int id;
    LOGFONT font;
  };
  struct FoundSetting {
    int id;
    CString value;
  };
  std::vector<FoundColour> m_foundColours;
  std::vector<FoundFont> m_foundFonts;
  std::vector<FoundSetting> m_foundSettings;
  uint64_t m_foundFlags = 0;
  bool m_found = false;
  // Without a current scheme the page's values are kept in the profile,
  // which the next start applies.
  void KeepWithoutScheme();
  int m_kind;
  CString m_scheme;
  CString m_shownName;  // the combo's text before a change of selection
  CQVListBox m_list;
  CComboBox m_schemes;
  // while the page lives its list opens the line style dialog
  std::unique_ptr<LineStyleListHook> m_lineStyles;
};

/*
 * Keeps chart colours, switches and fonts as named schemes in two profile-format files, and runs
 * the settings page that edits them. The values being edited live in the public data. The list
 * rows carry only item ids and display values, so writing a scheme looks up each id again. A
 * scheme must therefore be written before another is applied over the same values. The page
 * follows two names: the scheme the current edits belong to, and the one Cancel applies again.
 * With no scheme, OK keeps the values in the profile and Cancel puts back a snapshot taken when
 * the page opened.
 */
#include "quotation/settings/ColourSchemes.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>

#include "platform/paths.h"
#include "platform/winstr.h"
#include "quotation/chart/BuiltInItems.h"
#include "quotation/chart/ChartItems.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/controls/palette/ColorPalette.h"
#include "quotation/foundation/helpers/Drawing.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/ShellGlobals.h"
#include "quotation/shell/StyleTemplates.h"

namespace cs = colourschemes;

namespace {

// The colour item whose value FillItemList gives to the font rows.
constexpr int BackgroundColourId = 4;
const char* const ColourFile = "ColorTempl.cfg";
const char* const FontFile = "FontTempl.cfg";

// Opening for append creates a missing file but leaves an existing one's content alone. The probe
// uses the native path, while callers pass the returned path to the profile functions. The path is
// returned even when the probe fails.
CString TemplatePath(const char* file) {
  const CString path = GetSystemPath(FolderKind::Setting) + file;
  const std::string native = platform::NativePath(path);
  if (FILE* probe = fopen(native.c_str(), "ab")) fclose(probe);  // made empty when missing
  return path;
}

// FontLine divides by this, so an unset zoom of 0 has to become 1.
float Zoom() {
  const float zoom = GetPublicData()->fontZoom;
  return zoom == 0.0f ? 1.0f : zoom;
}

// The leading 1 marks a colour line. For example, id 4 with pen style 0, width 1 and pure red
// gives "1;4;0;1;255", the colour being the COLORREF as a decimal number.
CString ColourLine(const ColorProperty& item) {
  CString line;
  line.Format("%i;%i;%i;%i;%i", 1, item.id, item.penStyle, item.penWidth, static_cast<int>(item.colour));
  return line;
}

// A chart flag is stored as the item's bit masked out of the live flags, not from the item's own
// text. With number 4, flags of 6 give 4 (on) and flags of 3 give 0 (off). Only the low 32 bits of
// the flags take part. Other kinds store their text value.
CString SettingLine(const QelSettingProperty& item) {
  CString line;
  if (item.kind == SettingKind::ChartFlag)
    line.Format("%i;%i;%i;%i", 8, item.id, 1,
                static_cast<int>(item.number & static_cast<uint32_t>(GetPublicData()->chartFlags)));
  else line.Format("%i;%i;%i;%s", 8, item.id, item.kind, static_cast<const char*>(item.value));
  return line;
}

// Returns false, with `line` untouched, when the item has no readable font; callers then write
// nothing for it. Height and width are divided by the zoom, so a scheme does not depend on the
// zoom it was saved at. The cast cuts towards zero: a height of -20 at zoom 1.5 is stored as -13.
bool FontLine(const FontProperty& item, CString& line) {
  LOGFONT font{};
  if (!item.GetLogFont(font)) return false;
  const float zoom = Zoom();
  line.Format("%i;%i;%i;%i;%i;%i;%i;%i;%i;%i;%i;%i;%i;%i;%i;%s", 2, item.id, static_cast<int>(font.lfHeight / zoom),
              static_cast<int>(font.lfWidth / zoom), static_cast<int>(font.lfEscapement),
              static_cast<int>(font.lfOrientation), static_cast<int>(font.lfWeight), font.lfItalic, font.lfUnderline,
              font.lfStrikeOut, font.lfCharSet, font.lfOutPrecision, font.lfClipPrecision, font.lfQuality,
              font.lfPitchAndFamily, font.lfFaceName);
  return true;
}

// The id keeps two items of the same name apart within one section.
CString Key(const CString& name, int id) {
  CString key;
  key.Format("%s-%i", static_cast<const char*>(name), id);
  return key;
}

// Only FontKind selects the font name; any other kind, such as the colour page's 9, gets the
// colour name.
CString CurrentName(int kind) {
  CString colour, font, hotkey;
  GetPublicData()->GetStyleTemplates(colour, font, hotkey);
  return kind == cs::FontKind ? font : colour;
}

void MakeCurrent(int kind, const CString& name) {
  if (kind == cs::FontKind) GetPublicData()->SaveStyleTemplates(nullptr, name, nullptr);
  else GetPublicData()->SaveStyleTemplates(name, nullptr, nullptr);
}

}  // namespace

void WriteTemplate(const CString& name, CQVListBox* list, int kind) {
  if (name.IsEmpty()) return;
  CPublicData* data = GetPublicData();
  // A null list or one whose window does not exist counts as empty.
  const int rows = list && ::IsWindow(list->GetSafeHwnd()) ? list->GetCount() : 0;
  if (rows <= 0) {
    // an empty scheme is none: the profile forgets it as current
    CWinApp* app = AfxGetApp();
    const char* file = kind == cs::FontKind ? FontFile : ColourFile;
    if (app && app->GetProfileString("system", file, "") == name) app->WriteProfileString("system", file, nullptr);
    WriteRunLogFailure("DlgColorSetting", 944, "色彩出错喽");
    return;
  }
  // Each file's section is deleted once, just before its first row is written, so entries of items
  // no longer listed do not survive. Because this waits for a matching row, a list of fonts only
  // leaves the same-named section in the colour file alone.
  bool colourCleared = false, fontCleared = false;
  int lastKind = 0;
  for (int i = 0; i < rows; ++i) {
    const CQVListBox::ListData* row = list->Record(i);
    if (!row) continue;
    if (row->kind == CQVListBox::Colour || row->kind == CQVListBox::Option) {
      const CString file = TemplatePath(ColourFile);
      if (!colourCleared) {
        ::WritePrivateProfileString(name, nullptr, nullptr, file);
        colourCleared = true;
      }
      if (row->kind == CQVListBox::Colour) {
        if (const ColorProperty* item = data->FindColorProperty(row->itemId)) {
          ::WritePrivateProfileString(name, Key(item->name, item->id), ColourLine(*item), file);
          // Switch rows do not set this, so a list holding nothing but switches is written without
          // becoming the current scheme.
          lastKind = cs::ColourKind;
        }
      } else if (const QelSettingProperty* item = data->FindSettingProperty(row->itemId)) {
        ::WritePrivateProfileString(name, Key(item->name, item->id), SettingLine(*item), file);
      }
    } else if (row->kind == CQVListBox::Font) {
      const CString file = TemplatePath(FontFile);
      if (!fontCleared) {
        ::WritePrivateProfileString(name, nullptr, nullptr, file);
        fontCleared = true;
      }
      CString line;
      if (const FontProperty* item = data->FindFontProperty(row->itemId); item && FontLine(*item, line)) {
        ::WritePrivateProfileString(name, Key(item->name, item->id), line, file);
        lastKind = cs::FontKind;
      }
    }
  }
  // Zero means that no colour or font line was written, and the current scheme then stays as it
  // was.
  if (lastKind) MakeCurrent(lastKind, name);
}

// ---- the page

CDlgColorSetting::CDlgColorSetting(UINT templateId, CWnd* owner, int kind)
    : CQVPropertyPageBase(templateId, owner), m_kind(kind) {}

// Prefers the frame that owns the page and falls back to the active one. With neither there is
// nothing to redraw.
void CDlgColorSetting::RefreshViews() {
  auto* frame = dynamic_cast<CQVChildFrame*>(m_pOwner);
  if (!frame) frame = dynamic_cast<CQVChildFrame*>(qshell::GetActiveChildFrame());
  if (frame) qshell::ApplyColorFontToAll(frame);
}

void CDlgColorSetting::ApplyScheme(const CString& name) {
  if (m_kind == cs::FontKind) qshell::ApplyStyleTemplates(nullptr, name, qshell::FontTemplates);
  else qshell::ApplyStyleTemplates(name, nullptr, qshell::ColourTemplates);
}

// The kind is a set of bits: 1 for colours, 2 for fonts, 8 for switch rows. The colour page's 9 is
// 1 + 8, so it records colours and settings, and the font page's 2 records fonts. Fonts that
// cannot be read are left out, and RestoreFoundValues then does not touch them.
void CDlgColorSetting::NoteFoundValues() {
  CPublicData* data = GetPublicData();
  m_foundColours.clear();
  m_foundFonts.clear();
  m_foundSettings.clear();
  if (m_kind & 1) {
    for (const ColorProperty* item : data->GetColorList())
      m_foundColours.push_back({item->id, item->penStyle, item->penWidth, item->colour});
    for (const QelSettingProperty* item : data->GetSettingList()) m_foundSettings.push_back({item->id, item->value});
  }
  if (m_kind & 2)
    for (const FontProperty* item : data->GetFontList()) {
      FoundFont found{item->id, {}};
      if (item->GetLogFont(found.font)) m_foundFonts.push_back(found);
    }
  m_foundFlags = data->chartFlags;
  // Tells a real snapshot from the empty initial members; without it OnCancel could write the
  // initial zero into the chart flags.
  m_found = true;
}

void CDlgColorSetting::RestoreFoundValues() {
  CPublicData* data = GetPublicData();
  for (const FoundColour& found : m_foundColours)
    if (ColorProperty* item = data->GetColorItem(found.id)) {
      item->penStyle = found.penStyle;
      item->penWidth = found.penWidth;
      item->colour = found.colour;
    }
  for (const FoundSetting& found : m_foundSettings)
    if (QelSettingProperty* item = data->FindSettingProperty(found.id)) item->value = found.value;
  for (const FoundFont& found : m_foundFonts)
    if (FontProperty* item = data->GetFontItem(found.id)) {
      // Both structures start zeroed, so the byte comparison is meaningful. An unchanged font is
      // skipped and keeps its handle.
      LOGFONT now{};
      if (item->GetLogFont(now) && memcmp(&now, &found.font, sizeof now) == 0) continue;
      // the charts hold the font object: it keeps its address
      if (!item->font) item->font = new CFont;
      else item->font->DeleteObject();
      // MFC expects a CFont without a handle here, which is why the old one is deleted first.
      item->font->CreateFontIndirect(&found.font);
    }
  // the switch settings are rows of the colour page only
  if (m_kind & 8) data->chartFlags = m_foundFlags;
}

// The counterpart of WriteTemplate for an empty scheme name. It stores the same keys and lines,
// but through KeepSettingLine, and of the switch settings it keeps only those held in the chart
// flags.
void CDlgColorSetting::KeepWithoutScheme() {
  if (!::IsWindow(m_list.GetSafeHwnd())) return;
  CPublicData* data = GetPublicData();
  for (int i = 0; i < m_list.GetCount(); ++i) {
    const CQVListBox::ListData* row = m_list.Record(i);
    if (!row) continue;
    if (row->kind == CQVListBox::Colour) {
      if (const ColorProperty* item = data->FindColorProperty(row->itemId))
        qshell::KeepSettingLine(Key(item->name, item->id), ColourLine(*item));
    } else if (row->kind == CQVListBox::Font) {
      CString line;
      if (const FontProperty* item = data->FindFontProperty(row->itemId); item && FontLine(*item, line))
        qshell::KeepSettingLine(Key(item->name, item->id), line);
    } else if (row->kind == CQVListBox::Option) {
      // a switch as the chart flags hold it
      if (const QelSettingProperty* item = data->FindSettingProperty(row->itemId);
          item && item->kind == SettingKind::ChartFlag)
        qshell::KeepSettingLine(Key(item->name, item->id), SettingLine(*item));
    }
  }
}

BOOL CDlgColorSetting::OnInitDialog() {
  CQVPropertyPageBase::OnInitDialog();
  // Must come before FillItemList below, which applies the current scheme and so overwrites the
  // values to be remembered.
  NoteFoundValues();
  if (!m_lineStyles) m_lineStyles = std::make_unique<LineStyleListHook>();
  m_list.SubclassDlgItem(cs::ItemList, this);
  m_schemes.SubclassDlgItem(cs::SchemeCombo, this);
  CString name = CurrentName(m_kind);
  CStringArray names;
  qshell::GetTemplateNames(names, m_kind == cs::FontKind ? qshell::FontTemplates : qshell::ColourTemplates);
  for (INT_PTR i = 0; i < names.GetSize(); ++i) m_schemes.AddString(names[i]);
  if (names.GetSize() == 0) {
    // With no schemes on file a remembered name is dropped. m_scheme then stays empty, which sends
    // OnCancel to the snapshot.
    name.Empty();
  } else if (name.IsEmpty() || m_schemes.SelectString(-1, name) < 0) {
    // A remembered name that the combo does not find gives way to the first scheme.
    m_schemes.SetCurSel(0);
    m_schemes.GetLBText(0, name);
  }
  m_scheme = name;
  m_shownName = name;
  FillItemList(name, false);
  if (getenv("QUOTATION_TRACE")) {
    // the program's tests read what the user sees: the scheme and the
    // first row with its value
    const CQVListBox::ListData* first = m_list.GetCount() > 0 ? m_list.Record(0) : nullptr;
    printf("Quotation: the scheme page %u (scheme \"%s\") begins with [%s] %d\n",
           static_cast<unsigned>(m_kind == cs::FontKind ? syssettings::FontPage : syssettings::ColourPage),
           platform::GbkToUtf8(m_scheme.GetString()).c_str(),
           first ? platform::GbkToUtf8(first->text.GetString()).c_str() : "", first ? first->value : 0);
    fflush(stdout);
  }
  // QUOTATION_SCHEME_COLOUR=<colour>: the user picks that colour in the
  // palette of the colour page's first row and presses the sheet's OK
  if (const char* colour = getenv("QUOTATION_SCHEME_COLOUR"); colour && (m_kind & 1) && m_list.GetCount() > 0) {
    m_list.SetCurSel(0);
    // Sent, so the colour is in place before OK. The button press below is posted, so it runs only
    // after this initialisation has returned.
    m_list.SendMessage(WM_PALETTE_CHOSEN, static_cast<WPARAM>(strtoul(colour, nullptr, 10)));
    if (CWnd* sheet = GetParent()) sheet->PostMessage(PSM_PRESSBUTTON, PSBTN_OK, 0);
  }
  return TRUE;
}

// With a name it applies the scheme and calls itself once with an empty name; that second pass
// does the listing. An empty name therefore lists the values as they stand in memory, which
// callers need when those values must not be overwritten by a scheme.
void CDlgColorSetting::FillItemList(const CString& name, bool refresh) {
  if (!::IsWindow(m_list.GetSafeHwnd())) return;
  if (!name.IsEmpty()) {
    ApplyScheme(name);
    if (refresh) RefreshViews();
    FillItemList(CString(), false);
    return;
  }
  m_list.RemoveAllItems();
  CPublicData* data = GetPublicData();
  CQVListBox::ListData row;
  if (m_kind & 1)
    for (const ColorProperty* item : data->GetColorList()) {
      // A fresh record for each row, so no field carries over from the row before.
      row = CQVListBox::ListData();
      row.kind = CQVListBox::Colour;
      row.itemId = item->id;
      row.value = static_cast<int>(item->colour);
      row.text.Format(" %s ", static_cast<const char*>(item->name));
      m_list.InsertItem(m_list.GetCount(), row);
    }
  if (m_kind & 2) {
    const ColorProperty* background = data->FindColorProperty(BackgroundColourId);
    for (const FontProperty* item : data->GetFontList()) {
      // Items without a font object get no row, so WriteTemplate writes no line for them either.
      if (!item->font) continue;
      row = CQVListBox::ListData();
      row.kind = CQVListBox::Font;
      row.itemId = item->id;
      row.value = background ? static_cast<int>(background->colour) : 0;
      // The text shows face and height, for example " name ( SimSun,-12. ) ". The height is the
      // font's own, not divided by the zoom as in FontLine.
      LOGFONT font{};
      if (item->GetLogFont(font))
        row.text.Format(" %s ( %s,%i. ) ", static_cast<const char*>(item->name), font.lfFaceName,
                        static_cast<int>(font.lfHeight));
      else row.text.Format(" %s ", static_cast<const char*>(item->name));
      m_list.InsertItem(m_list.GetCount(), row);
    }
  }
  if (m_kind & 8)
    for (const QelSettingProperty* item : data->GetSettingList()) {
      // Text settings have no row here, so they are not written with a scheme.
      if (item->kind == SettingKind::Text) continue;
      row = CQVListBox::ListData();
      row.kind = CQVListBox::Option;
      row.subKind = item->kind;
      row.itemId = item->id;
      row.value = static_cast<int>(item->number);
      row.text.Format(" %s ", static_cast<const char*>(item->name));
      m_list.InsertItem(m_list.GetCount(), row);
    }
  if (m_list.GetCount() > 0) m_list.SetCurSel(0);
}

// The combo already shows the new choice when this runs, so the previous one is known only from
// m_shownName. The old scheme has to be written before ApplyScheme, because WriteTemplate reads
// the live values that the new scheme replaces.
void CDlgColorSetting::OnSchemeChanged() {
  const int selected = m_schemes.GetCurSel();
  CString name;
  if (selected >= 0) m_schemes.GetLBText(selected, name);
  // the values shown so far stay with the scheme they were edited under
  if (name != m_shownName) WriteTemplate(m_shownName, &m_list, m_kind);
  m_shownName = name;
  if (name.IsEmpty()) return;
  for (int id : {cs::DefaultsButton, cs::SaveButton, cs::DeleteButton})
    if (CWnd* button = GetDlgItem(id)) button->EnableWindow(TRUE);
  ApplyScheme(name);
  RefreshViews();
  // From here on Cancel returns to this scheme, not to the one the page opened with.
  m_scheme = name;
  // Needed after the write above, which made the scheme being left the current one.
  MakeCurrent(m_kind, name);
  FillItemList(CString(), false);
}

// Takes the combo's text, not its selection; with no text it asks for a name.
void CDlgColorSetting::OnSaveScheme() {
  CString name;
  m_schemes.GetWindowText(name);
  if (name.IsEmpty()) {
    OnSaveSchemeAs();
    return;
  }
  WriteTemplate(name, &m_list, m_kind);
}

void CDlgColorSetting::OnSaveSchemeAs() {
  const char* label = m_kind == cs::FontKind ? "字体方案名称：" : "色彩方案名称：";
  for (;;) {
    const CString name = qshell::PromptInputText("方案另存为", label, "", 0, 0);
    // An empty answer ends the loop with nothing saved.
    if (name.IsEmpty()) return;
    bool taken = false;
    for (int i = 0; i < m_schemes.GetCount() && !taken; ++i) {
      CString existing;
      m_schemes.GetLBText(i, existing);
      // Case is ignored because profile sections ignore it too: "Day" and "DAY" would share one
      // section.
      taken = existing.CompareNoCase(name) == 0;
    }
    if (taken) {
      CString question;
      question.Format("命名为：\"%s\"的摸板已经存在，重新输入新的名字吗？", static_cast<const char*>(name));
      if (MessageBox(question, "提示", MB_YESNO | MB_ICONINFORMATION) == IDYES) continue;
      return;
    }
    // Selecting by code sends no CBN_SELCHANGE, so OnSchemeChanged does not run and the shown name
    // is set by hand below. The index comes from AddString, since a sorted combo may insert the
    // name anywhere.
    m_schemes.SetCurSel(m_schemes.AddString(name));
    m_shownName = name;
    WriteTemplate(name, &m_list, m_kind);
    return;
  }
}

void CDlgColorSetting::OnDeleteScheme() {
  const int selected = m_schemes.GetCurSel();
  if (selected < 0) return;
  CString name;
  m_schemes.GetLBText(selected, name);
  if (name.IsEmpty()) return;
  const CString question = CString("您确定删除命名为：") + "\"" + name + "\"" + "的摸板吗？";
  if (MessageBox(question, "提示", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  ::WritePrivateProfileString(name, nullptr, nullptr, TemplatePath(m_kind == cs::FontKind ? FontFile : ColourFile));
  m_schemes.DeleteString(selected);
  m_schemes.SetCurSel(0);
  // Stays empty when the last scheme is gone; WriteTemplate ignores an empty name, so the next
  // change of selection writes nothing for it.
  CString first;
  if (m_schemes.GetCount() > 0) m_schemes.GetLBText(0, first);
  m_shownName = first;  // the first entry is selected, not applied
}

// Changes the values in memory and shows them; no scheme file is written here. The scheme takes
// them over at the next save, OK or change of selection.
void CDlgColorSetting::OnRestoreDefaults() {
  CPublicData* data = GetPublicData();
  if (m_kind & 1) {
    for (const auto& original : data->GetColorDefaults())
      if (ColorProperty* item = data->GetColorItem(original->id)) {
        item->penStyle = original->penStyle;
        item->penWidth = original->penWidth;
        item->colour = original->colour;
      }
    for (const auto& original : data->GetSettingDefaults())
      if (QelSettingProperty* item = data->FindSettingProperty(original->id)) item->value = original->value;
  }
  if (m_kind & 2)
    for (const BuiltInFont& row : BuiltInFonts())
      if (FontProperty* item = data->GetFontItem(row.id)) {
        delete item->font;
        item->font = CreateFontObject(row.face, row.height, row.bold ? FontObjectFlag::Bold : 0);
      }
  // The empty name matters: passing the scheme's name would apply it over the values just
  // restored.
  FillItemList(CString(), false);
  // the parameter pages show the built-in values again
  if (auto* sheet = dynamic_cast<CSystemSetProSheet*>(GetParent()))
    for (int id : {syssettings::BasicPage, syssettings::AdvancedPage})
      if (CPropertyPage* page = sheet->GetPageById(id); page && ::IsWindow(page->GetSafeHwnd()))
        page->PostMessage(WM_COMMAND, syssettings::ReloadCommand);
  data->chartFlags = CPublicData::defaultChartFlags;
  RefreshViews();
}

void CDlgColorSetting::OnOK() {
  if (CWinApp* app = AfxGetApp()) app->BeginWaitCursor();
  // The combo's text decides where the values go: a name writes that scheme, no text keeps them in
  // the profile. Storing comes before the redraw.
  CString name;
  if (::IsWindow(m_schemes.GetSafeHwnd())) m_schemes.GetWindowText(name);
  if (!name.IsEmpty()) WriteTemplate(name, &m_list, m_kind);
  else KeepWithoutScheme();
  qshell::ApplyControlColors(0);
  if (CWnd* main = AfxGetMainWnd()) main->Invalidate();
  RefreshViews();
  if (CWinApp* app = AfxGetApp()) app->EndWaitCursor();
}

// With a scheme, edits not yet written are dropped by applying it again. Edits already written, by
// saving or by switching schemes, stay in their files.
void CDlgColorSetting::OnCancel() {
  if (::IsWindow(m_list.GetSafeHwnd()) && ::IsWindow(m_schemes.GetSafeHwnd()) && !m_scheme.IsEmpty()) {
    ApplyScheme(m_scheme);
    RefreshViews();
    MakeCurrent(m_kind, m_scheme);
    return;
  }
  // no scheme to apply again: the values as the page found them (the
  // built-in values would throw away what the user had kept, the
  // ex-rights mode among the switches)
  if (!m_found) return;
  RestoreFoundValues();
  RefreshViews();
}

BOOL CDlgColorSetting::OnCommand(WPARAM wParam, LPARAM lParam) {
  // For control notifications the low word is the control's id and the high word the notification
  // code. Returning TRUE marks the command as handled; everything else goes to the base class.
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == cs::SchemeCombo && code == CBN_SELCHANGE) {
    OnSchemeChanged();
    return TRUE;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case cs::SaveButton:
        OnSaveScheme();
        return TRUE;
      case cs::DeleteButton:
        OnDeleteScheme();
        return TRUE;
      case cs::SaveAsButton:
        OnSaveSchemeAs();
        return TRUE;
      case cs::DefaultsButton:
        OnRestoreDefaults();
        return TRUE;
    }
  }
  return CQVPropertyPageBase::OnCommand(wParam, lParam);
}

/*
 * Lets the user pick widths, pen styles, colours and levels of lines, using owner-drawn combo
 * boxes and two property pages. CLineStyleComboBox keeps a value behind a row, and the dialogs
 * select and read rows by that value, not by position. CDlgSetLineStyle writes to a ColorProperty
 * directly, while RunLinePropertySheet copies values into the pages and back again on OK. The
 * combo boxes must be subclassed in DoDataExchange before OnInitDialog fills them.
 * LineStyleListHook puts a Host in front of the current settings host, so that pen style requests
 * open CDlgSetLineStyle.
 */
#include "quotation/settings/LineStyles.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "quotation/chart/ChartItems.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/controls/dialogs/QVListBox.h"
#include "quotation/views/BaseView.h"

// Not in numeric order: PS_DASH is 1 and PS_DOT is 2, yet the dotted style is listed second. A row
// number is therefore no pen style; the value comes from the entry.
const int linestyles::PenStyleOrder[5] = {PS_SOLID, PS_DOT, PS_DASH, PS_DASHDOT, PS_DASHDOTDOT};
// COLORREF values, with red in the lowest byte: 0xFF0000 is blue and 0x0000FF is red.
const linestyles::NamedColour linestyles::PageColours[16] = {
    {"黑色", 0x000000},   {"蓝色", 0xFF0000},   {"藏青色", 0xFFFF00}, {"绿色", 0x00FF00},
    {"粉红色", 0xFF00FF}, {"红色", 0x0000FF},   {"黄色", 0x00FFFF},   {"白色", 0xFFFFFF},
    {"深蓝色", 0x800000}, {"深青色", 0x808000}, {"深绿色", 0x008000}, {"深粉红色", 0x800080},
    {"深红色", 0x000080}, {"褐色", 0x008080},   {"灰色", 0x808080},   {"亮灰色", 0xC0C0C0},
};

// ---- the combo box

CLineStyleComboBox::~CLineStyleComboBox() = default;

// The combo box stores a pointer to the entry, so an entry has its own heap block, which stays put
// when entries_ grows. Without a window the entry is only kept, no row is added, and the result is
// its place in entries_; otherwise the result is the row, negative on failure.
int CLineStyleComboBox::AddEntry(const linestyles::ComboEntry& entry) {
  entries_.push_back(std::make_unique<linestyles::ComboEntry>(entry));
  entries_.back()->text[sizeof entries_.back()->text - 1] = 0;
  if (!GetSafeHwnd()) return static_cast<int>(entries_.size()) - 1;
  const int at = AddString(entries_.back()->text);
  if (at >= 0) SetItemDataPtr(at, entries_.back().get());
  return at;
}

const linestyles::ComboEntry* CLineStyleComboBox::Entry(int index) const {
  if (!GetSafeHwnd() || index < 0 || index >= GetCount()) return nullptr;
  void* data = const_cast<CLineStyleComboBox*>(this)->GetItemDataPtr(index);
  // GetItemDataPtr reports an error as -1, which must not be taken for an entry.
  return data == reinterpret_cast<void*>(-1) ? nullptr : static_cast<const linestyles::ComboEntry*>(data);
}

// The first row with the value wins. Without a match the selection is cleared, so Selected gives
// null: after FillWidths, a width of 9 matches none of the rows 1 to 7.
int CLineStyleComboBox::SelectValue(uint32_t value) {
  for (int i = 0; i < GetCount(); ++i)
    if (const linestyles::ComboEntry* entry = Entry(i); entry && entry->value == value) {
      SetCurSel(i);
      return i;
    }
  SetCurSel(-1);
  return -1;
}

int CLineStyleComboBox::SelectItem(const void* item) {
  for (int i = 0; i < GetCount(); ++i)
    if (const linestyles::ComboEntry* entry = Entry(i); entry && entry->item == item) {
      SetCurSel(i);
      return i;
    }
  SetCurSel(-1);
  return -1;
}

const linestyles::ComboEntry* CLineStyleComboBox::Selected() const { return Entry(GetCurSel()); }

void CLineStyleComboBox::FillWidths() {
  mode = linestyles::Widths;
  for (uint32_t width = 1; width <= 7; ++width) {
    linestyles::ComboEntry entry;
    entry.value = width;
    AddEntry(entry);
  }
}

void CLineStyleComboBox::FillPenStyles() {
  mode = linestyles::PenStyles;
  for (int style : linestyles::PenStyleOrder) {
    linestyles::ComboEntry entry;
    entry.value = static_cast<uint32_t>(style);
    AddEntry(entry);
  }
}

void CLineStyleComboBox::FillPageColours() {
  mode = linestyles::Colours;
  for (const linestyles::NamedColour& colour : linestyles::PageColours) {
    linestyles::ComboEntry entry;
    entry.value = colour.value;
    strncpy(entry.text, colour.name, sizeof entry.text - 1);
    AddEntry(entry);
  }
}

void CLineStyleComboBox::MeasureItem(LPMEASUREITEMSTRUCT measure) {
  TEXTMETRIC metric{};
  CDC* dc = GetDC();
  if (dc) {
    dc->GetTextMetrics(&metric);
    ReleaseDC(dc);
  }
  // At least 12, also when no device context was available and metric is still zero. In a row of
  // 12 the picture is 10 high, enough for the thickest line of 7.
  measure->itemHeight = static_cast<UINT>(std::max<LONG>(metric.tmHeight + metric.tmExternalLeading, 12));
}

void CLineStyleComboBox::DrawItem(LPDRAWITEMSTRUCT draw) {
  const linestyles::ComboEntry* entry = Entry(static_cast<int>(draw->itemID));
  CDC* dc = CDC::FromHandle(draw->hDC);
  if (!entry || !dc) return;
  CRect row(draw->rcItem);
  const bool labelled = entry->text[0] != 0;
  CRect picture(row);
  picture.DeflateRect(1, 1);
  const int height = row.Height();
  // A labelled row keeps a square at the left for the picture: in a row 16 high it is 14 wide and
  // the text starts at 16. Without a label the picture spans the row less one pixel on each side.
  picture.right = picture.left + (labelled ? height - 2 : row.Width() - 2);
  const int middle = picture.top + picture.Height() / 2;
  switch (mode) {
    case linestyles::Widths: {
      const int thick = std::max<int>(1, static_cast<int>(entry->value));
      // Centred on middle: a thickness of 3 starts one pixel above it, a thickness of 7 three
      // pixels above.
      dc->FillSolidRect(picture.left + 1, middle - thick / 2, picture.Width(), thick, 0x000000);
      break;
    }
    case linestyles::Colours: {
      CRect swatch(picture);
      swatch.DeflateRect(1, 1);
      dc->FillSolidRect(&swatch, entry->value);
      break;
    }
    default: {
      // One pixel wide whatever width the line has, because GDI draws the dashed and dotted styles
      // of such pens only up to width 1.
      CPen pen(static_cast<int>(entry->value), 1, RGB(0, 0, 0));
      CPen* old = dc->SelectObject(&pen);
      dc->MoveTo(picture.left, middle);
      dc->LineTo(picture.right, middle);
      // The old pen goes back before pen leaves its scope, since a pen still selected cannot be
      // deleted.
      dc->SelectObject(old);
      break;
    }
  }
  if (labelled) {
    CRect label(row);
    label.left += height;
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(0x000000);
    dc->DrawText(entry->text, -1, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
  // the selected entry's frame in blue, a white one where the selection left
  const bool selected = (draw->itemState & ODS_SELECTED) != 0;
  CBrush frame(selected ? 0xFA7D00 : 0xFFFFFF);
  dc->FrameRect(&row, &frame);
}

// ---- the colour item's line style

CDlgSetLineStyle::CDlgSetLineStyle(ColorProperty* item, CWnd* parent)
    : CQelBaseDialog(linestyles::StyleDialogTemplate, parent), item_(item) {}

void CDlgSetLineStyle::DoDataExchange(CDataExchange* dx) {
  CQelBaseDialog::DoDataExchange(dx);
  // DoDataExchange runs again for later exchanges; the window test keeps the control from being
  // subclassed twice.
  if (!widths_.GetSafeHwnd() && GetDlgItem(linestyles::WidthList)) widths_.SubclassDlgItem(linestyles::WidthList, this);
  if (!styles_.GetSafeHwnd() && GetDlgItem(linestyles::StyleList)) styles_.SubclassDlgItem(linestyles::StyleList, this);
}

BOOL CDlgSetLineStyle::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  widths_.FillWidths();
  styles_.FillPenStyles();
  if (item_) {
    widths_.SelectValue(static_cast<uint32_t>(item_->penWidth));
    styles_.SelectValue(static_cast<uint32_t>(item_->penStyle));
  }
  return TRUE;
}

void CDlgSetLineStyle::OnOK() {
  if (item_) {
    // With no row selected, as after a stored width outside 1 to 7, the property keeps its old
    // value.
    if (const linestyles::ComboEntry* width = widths_.Selected()) item_->penWidth = static_cast<int>(width->value);
    if (const linestyles::ComboEntry* style = styles_.Selected()) item_->penStyle = static_cast<int>(style->value);
  }
  CQelBaseDialog::OnOK();
}

// ---- the line style page

CLineStylePage::CLineStylePage() : CQelPropertyPage(linestyles::StylePageTemplate, 0) {}

void CLineStylePage::DoDataExchange(CDataExchange* dx) {
  CQelPropertyPage::DoDataExchange(dx);
  if (!widths_.GetSafeHwnd() && GetDlgItem(linestyles::WidthList)) widths_.SubclassDlgItem(linestyles::WidthList, this);
  if (!colours_.GetSafeHwnd() && GetDlgItem(linestyles::ColourList))
    colours_.SubclassDlgItem(linestyles::ColourList, this);
  if (!styles_.GetSafeHwnd() && GetDlgItem(linestyles::StyleList)) styles_.SubclassDlgItem(linestyles::StyleList, this);
  DDX_Check(dx, linestyles::ExtendLeft, extendLeft);
  DDX_Check(dx, linestyles::ExtendRight, extendRight);
}

BOOL CLineStylePage::OnInitDialog() {
  CQelPropertyPage::OnInitDialog();
  widths_.FillWidths();
  widths_.SelectValue(static_cast<uint32_t>(width));
  colours_.FillPageColours();
  colours_.SelectValue(colour);
  styles_.FillPenStyles();
  styles_.SelectValue(static_cast<uint32_t>(penStyle));
  for (int id : {linestyles::ExtendLeft, linestyles::ExtendRight, linestyles::ExtendLabel})
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(extendAllowed != 0);
  for (int id : {linestyles::TextEdit, linestyles::TextLabel})
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(textAllowed != 0);
  if (textAllowed) SetDlgItemText(linestyles::TextEdit, text);
  return TRUE;
}

BOOL CLineStylePage::OnApply() {
  if (!UpdateData(TRUE)) return FALSE;
  const linestyles::ComboEntry *w = widths_.Selected(), *c = colours_.Selected(), *s = styles_.Selected();
  // Unlike in CDlgSetLineStyle, a missing selection refuses the apply, before width, colour or
  // penStyle changes. A colour outside PageColours starts without a selection, so one has to be
  // picked first.
  if (!w || !c || !s) return FALSE;
  width = static_cast<int>(w->value);
  colour = c->value;
  penStyle = static_cast<int>(s->value);
  if (textAllowed) GetDlgItemText(linestyles::TextEdit, text);
  return CQelPropertyPage::OnApply();
}

BOOL CLineStylePage::OnKillActive() { return UpdateData(TRUE); }

// ---- the level page

CLineStatPage::CLineStatPage() : CQelPropertyPage(linestyles::StatePageTemplate, 0) {}

BOOL CLineStatPage::OnInitDialog() {
  CQelPropertyPage::OnInitDialog();
  for (int i = 0; i < linestyles::LevelCount; ++i) {
    const bool on = levels[i] > 0;
    CheckDlgButton(linestyles::FirstLevelCheck + i, on ? BST_CHECKED : BST_UNCHECKED);
    CString shown;
    // Shows six decimals, 61.8 as 61.800000; an unused level gets an empty, disabled field
    // instead.
    if (on) shown.Format("%lf", levels[i]);
    SetDlgItemText(linestyles::FirstLevelEdit + i, shown);
    if (CWnd* edit = GetDlgItem(linestyles::FirstLevelEdit + i)) edit->EnableWindow(on);
  }
  return TRUE;
}

void CLineStatPage::DoDataExchange(CDataExchange* dx) {
  CQelPropertyPage::DoDataExchange(dx);
  if (!dx->m_bSaveAndValidate) return;
  for (int i = 0; i < linestyles::LevelCount; ++i) {
    CString typed;
    GetDlgItemText(linestyles::FirstLevelEdit + i, typed);
    const double value = atof(typed);
    // atof gives 0 for empty text and for text that does not start with a number, so such a field,
    // like a negative one, means an unused level. The check boxes are not read here: OnCommand
    // empties the field of a cleared box.
    levels[i] = value > 0 ? value : 0;
  }
}

BOOL CLineStatPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED && id >= linestyles::FirstLevelCheck &&
      id < linestyles::FirstLevelCheck + linestyles::LevelCount) {
    const int edit = linestyles::FirstLevelEdit + (id - linestyles::FirstLevelCheck);
    const bool on = IsDlgButtonChecked(id) == BST_CHECKED;
    if (CWnd* field = GetDlgItem(edit)) {
      if (!on) field->SetWindowText("");
      field->EnableWindow(on);
      // Only after enabling, because a disabled window cannot take the focus.
      if (on) field->SetFocus();
    }
    return TRUE;
  }
  return CQelPropertyPage::OnCommand(wParam, lParam);
}

void CLineStatPage::PackedLevels(double out[linestyles::LevelCount]) const {
  int at = 0;
  for (int i = 0; i < linestyles::LevelCount; ++i) out[i] = 0;
  for (int i = 0; i < linestyles::LevelCount; ++i)
    if (levels[i] > 0) out[at++] = levels[i];
}

// ---- the sheet

bool linestyles::RunLinePropertySheet(CWnd* parent, baseview::LinePropertyValues& values) {
  CQVPropertySheetBase sheet("属性", parent);
  CLineStylePage style;
  style.penStyle = values.style.penStyle;
  style.width = values.style.width;
  style.colour = values.style.colour;
  CLineStatPage levels;
  static_assert(sizeof levels.levels == sizeof values.levels, "both keep twelve levels");
  // The fields are set before DoModal, because the pages read them in OnInitDialog.
  memcpy(levels.levels, values.levels, sizeof levels.levels);
  sheet.AddPage(&style);
  if (values.hasLevels) sheet.AddPage(&levels);
  if (sheet.DoModal() != IDOK) return false;
  values.style.penStyle = style.penStyle;
  values.style.width = style.width;
  values.style.colour = style.colour;
  if (values.hasLevels) memcpy(values.levels, levels.levels, sizeof values.levels);
  return true;
}

void linestyles::InstallLinePropertySheet() { baseview::SetLinePropertySheet(&linestyles::RunLinePropertySheet); }

// ---- the colour page's hook

class LineStyleListHook::Host : public SettingsListHost {
 public:
  explicit Host(SettingsListHost& before) : before_(before) {}
  bool FindColor(int id, COLORREF& colour, int& style, int& width) override {
    return before_.FindColor(id, colour, style, width);
  }
  void SetColor(int id, COLORREF colour) override { before_.SetColor(id, colour); }
  bool FindFont(int id, CString& name, LOGFONT& font) override { return before_.FindFont(id, name, font); }
  void SetFont(int id, const LOGFONT& font) override { before_.SetFont(id, font); }
  bool FindOption(int id, uint64_t& bit, CString& text) override { return before_.FindOption(id, bit, text); }
  uint64_t& OptionFlags() override { return before_.OptionFlags(); }
  COLORREF PanelBackground() override { return before_.PanelBackground(); }
  COLORREF HeadingText() override { return before_.HeadingText(); }
  void RunViewCommand(UINT command) override { before_.RunViewCommand(command); }
  void ReapplySettings() override { before_.ReapplySettings(); }
  bool RunParameterPage(CWnd* parent) override { return before_.RunParameterPage(parent); }
  CWnd* ActivatePage() override { return before_.ActivatePage(); }
  CWnd* ActiveView() override { return before_.ActiveView(); }
  // Opens the dialog on the property itself, which its OnOK changes in place; the settings are
  // reapplied only after OK. An id without a property goes to the earlier host.
  bool RunPenStyleDialog(int id, CWnd* parent) override {
    ColorProperty* item = GetPublicData()->FindColorProperty(id);
    if (!item) return before_.RunPenStyleDialog(id, parent);
    CDlgSetLineStyle dialog(item, parent);
    if (dialog.DoModal() != IDOK) return false;
    before_.ReapplySettings();
    return true;
  }
  SettingsListHost& Before() { return before_; }

 private:
  SettingsListHost& before_;
};

namespace linestyles_local {
int g_hookHolders = 0;
}  // namespace linestyles_local

LineStyleListHook::Host* LineStyleListHook::g_host = nullptr;

LineStyleListHook::LineStyleListHook() {
  // Only the first holder wraps the current host. With two holders the count goes 1, 2, 1, 0, and
  // the step to 0 removes the Host again.
  if (linestyles_local::g_hookHolders++ == 0) {
    g_host = new Host(GetSettingsListHost());
    SetSettingsListHost(g_host);
  }
}

LineStyleListHook::~LineStyleListHook() {
  if (--linestyles_local::g_hookHolders > 0 || !g_host) return;
  // The earlier host returns only if g_host is still the installed one; a host set since then is
  // left in place.
  if (&GetSettingsListHost() == g_host) SetSettingsListHost(&g_host->Before());
  delete g_host;
  g_host = nullptr;
}

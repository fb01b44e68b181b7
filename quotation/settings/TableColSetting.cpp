/*
 * Edits the stored definition of a grid column in a modal dialog and holds the bit arithmetic on
 * the definition's flag word that the dialog needs. Data goes round in a circle: ShowField copies
 * one definition into the controls, and StoreOne copies the controls back into the definition and
 * hands it to SaveColProperty. The column on show is remembered in shown_, so a change of row or
 * source has to store before it shows something else. With all_ set the controls start out blank
 * and StoreOne runs for each listed column. RunColumnFormat wraps the whole run and sets the input
 * members before DoModal, because OnInitDialog reads them.
 */
#include "quotation/settings/TableColSetting.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "quotation/chart/ChartItems.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/grid/ColProperty.h"
#include "quotation/settings/ListBoxRows.h"
#include "quotation/settings/TableSettings.h"

// Row numbers of the type combo serve directly as the index TypeIndex returns and WithType takes,
// so this order has to match TypeBits.
const char* const colsetting::TypeNames[8] = {"１、字符型", "２、数字或整型", "３、浮点型",   "４、日期型",
                                              "５、备注型", "６、横向绘图",   "７、纵向绘图", "８、图文结合"};
// Same order as AttributeBits, since the combo's row number is passed to WithAttribute as it is.
const char* const colsetting::AttributeNames[6] = {"１、自动",
                                                   "２、上下箭头",
                                                   "３、下划线（小数表达法）",
                                                   "４、＋－符号",
                                                   "５、上下箭头和下划线（小数）组合",
                                                   "６、＋－符号和下划线（小数）组合"};

namespace tablecolsetting_local {

using listboxrows::ListAdd;
using listboxrows::ListCount;
using listboxrows::ListData;
using listboxrows::ListText;

// The bits of each type entry; the first seven are also the order in
// which a definition's type is recognised.
constexpr DWORD TypeBits[8] = {
    0x10000, 0x20000, 0x40000, 0x80000, 0x100000, 0x2000000 | 0x8000000, 0x4000000 | 0x8000000, 0x8000000};
// Entries 5 and 6 are tested by their own bit alone, because the 0x8000000 they also carry belongs
// to entry 7 as well. A test against TypeBits would read a plain 0x8000000 as entry 5.
constexpr DWORD TypeTests[7] = {0x10000, 0x20000, 0x40000, 0x80000, 0x100000, 0x2000000, 0x4000000};
// The last two entries are unions of earlier ones: 0x600 is 0x200 with 0x400, and 0xC00 is 0x400
// with 0x800.
constexpr DWORD AttributeBits[6] = {0x100, 0x200, 0x400, 0x800, 0x600, 0xC00};
constexpr int StringType = 0, NumberType = 1, FloatType = 2, DateType = 3;
// The largest value a signed char holds; StoreOne casts the width to that type.
constexpr int MostWidth = 127;

// The function-local static is built on first use, so a hook can be set at any time without
// depending on the order of static initialisation.
std::function<void(CDlgTableColSetting&)>& OpenedHook() {
  static std::function<void(CDlgTableColSetting&)> hook;
  return hook;
}

// The checked button of a radio group of three (left, centre, right); -1
// when none is.
int CheckedAlignment(HWND dialog, int first) {
  for (int i = 0; i < 3; ++i)
    if (::IsDlgButtonChecked(dialog, first + i) == BST_CHECKED) return i;
  return -1;
}
// An alignment outside 0..2 clears all three buttons. SetAllFields passes -1 for this, after which
// CheckedAlignment reports -1 until the user picks one.
void CheckAlignment(HWND dialog, int first, int alignment) {
  for (int i = 0; i < 3; ++i) ::CheckDlgButton(dialog, first + i, i == alignment ? BST_CHECKED : BST_UNCHECKED);
}
// Bits 0-1 of an alignment word as an entry: 0 left, 1 centred, 2 right
// (3, never written, shows as right).
int AlignmentIndex(DWORD word) {
  // The other bits of the word are ignored: the default data word 0x26 ends in binary 10, so it
  // shows as right.
  const DWORD bits = word & colsetting::AlignMask;
  return bits == 0 ? 0 : bits == 1 ? 1 : 2;
}

// A definition's -1 words stand for the defaults the tables take (as a
// column item does when it is made): they are made real before they are
// shown or changed.
void Resolve(int column, ColProperty* definition) {
  // Has to run before any bit is tested: in a word of -1 every bit is set, so TypeIndex would
  // report string and each switch would read as on. The definition itself is changed, even when it
  // is only being shown.
  if (definition->attributes == static_cast<DWORD>(-1)) definition->attributes = GetDefaultAttributes(column);
  if (definition->headerFormat == static_cast<DWORD>(-1)) definition->headerFormat = kDefaultHeaderFormat;
  if (definition->dataFormat == static_cast<DWORD>(-1)) definition->dataFormat = 0x26;
}

}  // namespace tablecolsetting_local

namespace tcs = tablecolsetting_local;

// ---- the flag rules

int colsetting::TypeIndex(DWORD flags) {
  // The first match wins when several type bits are set: 0x30000 holds both string and number and
  // gives 0.
  for (int i = 0; i < 7; ++i)
    if (flags & tcs::TypeTests[i]) return i;
  return 7;
}

DWORD colsetting::WithType(DWORD flags, int index) {
  // A combo without a selection reports -1, which leaves the flags alone. In the all-fields mode
  // each column keeps its own type this way.
  if (index < 0 || index > 7) return flags;
  // The old type has to go first, or TypeIndex might still find it. For example 0x10100 with index
  // 2 becomes 0x100 and then 0x40100: the type changes from string to float and the attribute bit
  // stays.
  return (flags & ~TypeMask) | tcs::TypeBits[index];
}

int colsetting::AttributeIndex(DWORD flags) {
  // 0x100 overrides the other three bits, so 0x300 is still entry 0.
  if (flags & 0x100) return 0;
  switch (flags & 0xE00) {
    case 0x200:
      return 1;
    case 0x400:
      return 2;
    case 0x800:
      return 3;
    case 0x600:
      return 4;
    // Besides 0xC00 this takes the remaining mixes, such as 0xA00, and a word with none of the
    // bits.
    default:
      return 5;
  }
}

DWORD colsetting::WithAttribute(DWORD flags, int index) {
  // As in WithType, the -1 of an unselected combo changes nothing.
  if (index < 0 || index > 5) return flags;
  // Only bits 8-11 are replaced: 0x1100 with index 4 becomes 0x1600, so the 0x1000 switch
  // survives.
  return (flags & ~AttributeMask) | tcs::AttributeBits[index];
}

// Walks the name character by character and stops before the one that would pass the limit, so the
// result can be a byte shorter than allowed.
CString colsetting::CutName(const CString& name, int most) {
  int n = 0;
  while (n < name.GetLength()) {
    // The cast matters where plain char is signed: a lead byte would be negative there and never
    // reach 0x81. A lead byte at the very end counts as one byte, which keeps n within the name.
    const int step = (static_cast<unsigned char>(name[n]) >= 0x81 && n + 1 < name.GetLength()) ? 2 : 1;
    // With 30 single bytes followed by a double-byte character, n is 30 and the step 2; 32 is over
    // 31, so the cut falls at 30.
    if (n + step > most) break;
    n += step;
  }
  return name.Left(n);
}

// ---- the dialog

CDlgTableColSetting::CDlgTableColSetting(CWnd* parent) : CQelBaseDialog(colsetting::Template, parent) {}

void CDlgTableColSetting::SetOpenedHook(std::function<void(CDlgTableColSetting&)> hook) {
  tcs::OpenedHook() = std::move(hook);
}

std::vector<int> CDlgTableColSetting::ListedColumns() const {
  std::vector<int> listed;
  HWND list = ::GetDlgItem(GetSafeHwnd(), colsetting::FieldList);
  const int count = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
  // The ids come from the rows' item data and not from their text, so a row renamed while typing
  // still names the right column.
  for (int row = 0; row < count; ++row) listed.push_back(tcs::ListData(list, row));
  return listed;
}

int CDlgTableColSetting::SelectedColumn() const {
  HWND list = ::GetDlgItem(GetSafeHwnd(), colsetting::FieldList);
  const int row = static_cast<int>(::SendMessage(list, LB_GETCURSEL, 0, 0));
  // 0 stands for "no column" throughout the dialog: ShowField blanks the text and width for it and
  // Store skips it.
  return row < 0 ? 0 : tcs::ListData(list, row);
}

CString CDlgTableColSetting::SourceName() const {
  const int at = static_cast<int>(
      const_cast<CDlgTableColSetting*>(this)->SendDlgItemMessage(colsetting::SourceCombo, CB_GETCURSEL, 0, 0));
  if (at < 0) return CString();
  std::vector<char> text(256);
  const_cast<CDlgTableColSetting*>(this)->SendDlgItemMessage(colsetting::SourceCombo, CB_GETLBTEXT, at,
                                                             reinterpret_cast<LPARAM>(text.data()));
  return CString(text.data());
}

void CDlgTableColSetting::FillColours() {
  // The combo is subclassed once. If the dialog has no such control the window stays unattached,
  // which is why later uses of colours_ test GetSafeHwnd first.
  if (!colours_.GetSafeHwnd() && GetDlgItem(colsetting::ColourList))
    colours_.SubclassDlgItem(colsetting::ColourList, this);
  if (!colours_.GetSafeHwnd()) return;
  colours_.mode = linestyles::Colours;
  linestyles::ComboEntry automatic;
  automatic.value = 0xFFFFFF;
  strncpy(automatic.text, "自动", sizeof automatic.text - 1);
  // Has to be the first entry added, since StoreOne reads row 0 as colour index -1 and ShowField
  // falls back to row 0.
  colours_.AddEntry(automatic);
  if (CPublicData* data = GetPublicData())
    for (ColorProperty* item : data->GetColorList()) {
      if (!item) continue;
      linestyles::ComboEntry entry;
      entry.value = item->colour;
      // The copy below is bounded only by the length of the name, so the name has to be cut before
      // it.
      const CString name = colsetting::CutName(item->name);
      memcpy(entry.text, static_cast<const char*>(name), static_cast<size_t>(name.GetLength()));
      // The entry points at the colour item and holds no copy. ShowField finds the row by this
      // pointer and StoreOne takes the id through it.
      entry.item = item;
      colours_.AddEntry(entry);
    }
}

BOOL CDlgTableColSetting::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  for (const char* name : colsetting::TypeNames)
    SendDlgItemMessage(colsetting::TypeList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  for (const char* name : colsetting::AttributeNames)
    SendDlgItemMessage(colsetting::AttributeList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  // The combos are filled before SelectField runs below, because ShowField can only select rows
  // that exist.
  FillColours();
  HWND list = ::GetDlgItem(GetSafeHwnd(), colsetting::FieldList);
  // With the caller's columns given, the list keeps their order and leaves out those without a
  // definition. The source then plays no part in what is listed.
  if (!columns.empty()) {
    for (int column : columns)
      if (HasColumnDefinition(column)) tcs::ListAdd(list, GetColTitle(column), column);
    // the column's source shown, not to be changed
    if (!source.IsEmpty()) {
      SendDlgItemMessage(colsetting::SourceCombo, CB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(static_cast<const char*>(source)));
      SendDlgItemMessage(colsetting::SourceCombo, CB_SETCURSEL, 0, 0);
    }
    if (CWnd* combo = GetDlgItem(colsetting::SourceCombo)) combo->EnableWindow(FALSE);
  } else {
    // Remembers whether the loop has offered the wanted source, so that it isn't added a second
    // time below.
    bool listed = false;
    for (const char* name : tablesettings::Sources)
      if (FindColumnGroup(name)) {
        SendDlgItemMessage(colsetting::SourceCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        listed = listed || source == name;
      }
    // a source of the grid that is not among the usual ones is offered too
    if (!listed && !source.IsEmpty() && FindColumnGroup(source))
      SendDlgItemMessage(colsetting::SourceCombo, CB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(static_cast<const char*>(source)));
    int at =
        source.IsEmpty()
            ? -1
            : static_cast<int>(SendDlgItemMessage(colsetting::SourceCombo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                  reinterpret_cast<LPARAM>(static_cast<const char*>(source))));
    // An empty source, or one that is not offered, falls back to the first entry.
    if (at < 0) at = 0;
    SendDlgItemMessage(colsetting::SourceCombo, CB_SETCURSEL, at, 0);
    // ShowSource reads the source from the combo's selection, so the selection has to be made
    // first.
    ShowSource();
  }
  // Runs after either branch has filled the list, and puts the first definition into the controls.
  SelectField(field);
  if (tcs::OpenedHook()) {
    // once: the hook lets go of itself first
    auto hook = tcs::OpenedHook();
    // The local copy keeps the function alive while it runs, and a dialog opened from inside the
    // hook will not call it again.
    tcs::OpenedHook() = nullptr;
    hook(*this);
  }
  return TRUE;
}

void CDlgTableColSetting::ShowSource() {
  HWND list = ::GetDlgItem(GetSafeHwnd(), colsetting::FieldList);
  ::SendMessage(list, LB_RESETCONTENT, 0, 0);
  // From here until SelectField runs the controls belong to no column, so a Store in between
  // writes nothing in the single-field mode. Callers that want the old field kept store it before
  // calling this.
  shown_ = 0;
  ColumnGroup* group = FindColumnGroup(SourceName());
  if (!group) return;
  std::vector<int> ids;
  // The group is walked in its own order, so the ids are gathered and sorted to list the fields by
  // rising number.
  POSITION position = group->GetStartPosition();
  while (position) {
    WORD id = 0;
    ColProperty* definition = nullptr;
    group->GetNextAssoc(position, id, definition);
    if (definition) ids.push_back(id);
  }
  std::sort(ids.begin(), ids.end());
  for (int id : ids) tcs::ListAdd(list, GetColTitle(id), id);
}

void CDlgTableColSetting::SelectField(const CString& name) {
  HWND list = ::GetDlgItem(GetSafeHwnd(), colsetting::FieldList);
  const int count = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
  // The name is compared with the row text, and the first row wins if two columns share a title.
  // Without a match the first row is taken; in an empty list row stays -1, which clears the
  // selection and makes ShowField blank the text and width.
  int row = -1;
  for (int i = 0; i < count && row < 0; ++i)
    if (tcs::ListText(list, i) == name) row = i;
  if (row < 0 && count > 0) row = 0;
  ::SendMessage(list, LB_SETCURSEL, row, 0);
  ShowField(row < 0 ? 0 : tcs::ListData(list, row));
}

// Two rules are in use. After the user picks a type, flags is ignored and the combo decides: only
// string and date switch the check box off. When a definition is shown, number and float enable
// it, and so does the switch being on already, so that it can be taken off again.
void CDlgTableColSetting::EnableAbsolute(DWORD flags, bool fromType) {
  bool enable;
  if (fromType) {
    const int type = static_cast<int>(SendDlgItemMessage(colsetting::TypeList, CB_GETCURSEL, 0, 0));
    enable = type != tcs::StringType && type != tcs::DateType;
  } else {
    const int type = colsetting::TypeIndex(flags);
    enable = type == tcs::NumberType || type == tcs::FloatType || (flags & colsetting::AbsoluteSort);
  }
  if (CWnd* check = GetDlgItem(colsetting::AbsoluteCheck)) check->EnableWindow(enable || all_);
}

void CDlgTableColSetting::ShowField(int column) {
  shown_ = column;
  ColProperty* definition = column ? GetColProperty(column) : nullptr;
  // Setting the edit's text can raise EN_CHANGE, which OnCommand would take for typing and use to
  // rename the row. Both ways out of this method have to reset the flag.
  showing_ = true;
  if (!definition) {
    SetDlgItemText(colsetting::TextEdit, "");
    SetDlgItemText(colsetting::WidthEdit, "");
    showing_ = false;
    return;
  }
  tcs::Resolve(column, definition);
  SetDlgItemText(colsetting::TextEdit, GetColTitle(column));
  CString width;
  // A positive savedWidth takes precedence over width.
  width.Format("%i", static_cast<int>(definition->savedWidth > 0 ? definition->savedWidth : definition->width));
  SetDlgItemText(colsetting::WidthEdit, width);
  SendDlgItemMessage(colsetting::TypeList, CB_SETCURSEL, colsetting::TypeIndex(definition->attributes), 0);
  SendDlgItemMessage(colsetting::AttributeList, CB_SETCURSEL, colsetting::AttributeIndex(definition->attributes), 0);
  tcs::CheckAlignment(GetSafeHwnd(), colsetting::FieldLeft, tcs::AlignmentIndex(definition->headerFormat));
  tcs::CheckAlignment(GetSafeHwnd(), colsetting::TextLeft, tcs::AlignmentIndex(definition->dataFormat));
  CPublicData* data = GetPublicData();
  ColorProperty* colour =
      definition->colourIndex >= 0 && data ? data->FindColorProperty(definition->colourIndex) : nullptr;
  // A negative index, an unknown colour item and an item the combo does not list all end on row 0,
  // the automatic entry.
  if (colours_.GetSafeHwnd() && (!colour || colours_.SelectItem(colour) < 0)) colours_.SetCurSel(0);
  CheckDlgButton(colsetting::SameColourCheck, (definition->attributes & colsetting::SameColour) ? 1 : 0);
  CheckDlgButton(colsetting::FixedCheck, (definition->attributes & colsetting::Fixed) ? 1 : 0);
  CheckDlgButton(colsetting::AbsoluteCheck, (definition->attributes & colsetting::AbsoluteSort) ? 1 : 0);
  EnableAbsolute(definition->attributes, false);
  showing_ = false;
}

// Reads the controls one by one and changes only the matching part of the definition; a control
// left blank or unselected leaves that part as it was. A null definition is skipped, so callers
// may pass the lookup's result directly.
void CDlgTableColSetting::StoreOne(int column, ColProperty* definition) {
  if (!definition) return;
  tcs::Resolve(column, definition);
  HWND dialog = GetSafeHwnd();
  // One text for every column would give them all the same title, so the title is stored only for
  // a single field. An empty edit does not erase a title.
  if (!all_) {
    CString name;
    GetDlgItemText(colsetting::TextEdit, name);
    if (!name.IsEmpty()) definition->title = name;
  }
  CString width;
  GetDlgItemText(colsetting::WidthEdit, width);
  width.Trim();
  if (!width.IsEmpty()) {
    // the width is kept in a byte: a number out of 1..127 is put right
    const int chars = std::max(1, std::min(tcs::MostWidth, atoi(width)));
    definition->width = static_cast<signed char>(chars);
  }
  DWORD flags = definition->attributes;
  const int type = static_cast<int>(SendDlgItemMessage(colsetting::TypeList, CB_GETCURSEL, 0, 0));
  flags = colsetting::WithType(flags, type);
  const int attribute = static_cast<int>(SendDlgItemMessage(colsetting::AttributeList, CB_GETCURSEL, 0, 0));
  flags = colsetting::WithAttribute(flags, attribute);
  const struct {
    int check;
    DWORD bit;
  } switches[] = {{colsetting::SameColourCheck, colsetting::SameColour},
                  {colsetting::FixedCheck, colsetting::Fixed},
                  {colsetting::AbsoluteCheck, colsetting::AbsoluteSort}};
  for (const auto& s : switches) {
    // In the all-fields mode the boxes start unchecked without meaning "off". Only a box that was
    // clicked is applied; the others leave each column's own bit.
    if (all_ && !touched_.count(s.check)) continue;
    if (::IsDlgButtonChecked(dialog, s.check) == BST_CHECKED) flags |= s.bit;
    else flags &= ~s.bit;
  }
  // This bit follows the mode and no control: storing all fields sets it and storing a single one
  // clears it.
  if (all_) flags |= colsetting::BestWidth;
  else flags &= ~colsetting::BestWidth;
  definition->attributes = flags;
  if (colours_.GetSafeHwnd()) {
    // Row 0 has no colour item and means -1. For other rows the item's id is stored, and an entry
    // without an item changes nothing.
    const int at = colours_.GetCurSel();
    if (at == 0) {
      definition->colourIndex = -1;
    } else if (const linestyles::ComboEntry* entry = colours_.Selected(); entry && entry->item) {
      definition->colourIndex = static_cast<const ColorProperty*>(entry->item)->id;
    }
  }
  const int fieldAlignment = tcs::CheckedAlignment(dialog, colsetting::FieldLeft);
  if (fieldAlignment >= 0)
    definition->headerFormat = (definition->headerFormat & ~colsetting::AlignMask) | static_cast<DWORD>(fieldAlignment);
  // Only the two low bits are replaced: 0x26 with the centre button (1) becomes 0x25.
  const int textAlignment = tcs::CheckedAlignment(dialog, colsetting::TextLeft);
  if (textAlignment >= 0)
    definition->dataFormat = (definition->dataFormat & ~colsetting::AlignMask) | static_cast<DWORD>(textAlignment);
  // Comes last, when every changed part is in the definition.
  SaveColProperty(column, definition);
}

void CDlgTableColSetting::StoreAll() {
  for (int column : ListedColumns()) StoreOne(column, GetColProperty(column));
}

void CDlgTableColSetting::Store() {
  if (all_) {
    StoreAll();
    return;
  }
  if (shown_) StoreOne(shown_, GetColProperty(shown_));
}

void CDlgTableColSetting::SetAllFields(bool all) {
  // The order matters: with all_ already set, Store would write the controls to every listed
  // column instead of the one shown.
  if (all && !all_) Store();  // the field shown keeps what was typed for it
  all_ = all;
  // OnCommand also records clicks made in the single-field mode; they must not count as choices
  // for all fields.
  touched_.clear();
  if (CWnd* list = GetDlgItem(colsetting::FieldList)) list->EnableWindow(!all);
  if (CWnd* text = GetDlgItem(colsetting::TextEdit)) text->EnableWindow(!all);
  SetDlgItemText(IDOK, all ? "保存" : "确定");
  SetDlgItemText(IDCANCEL, all ? "关闭" : "取消");
  // Leaving the mode stores nothing here; the controls are loaded again from the selected column's
  // definition.
  if (!all) {
    ShowField(SelectedColumn());
    return;
  }
  // nothing shown: what the user leaves unset stays each field's own
  showing_ = true;
  SetDlgItemText(colsetting::TextEdit, "");
  SetDlgItemText(colsetting::WidthEdit, "");
  SendDlgItemMessage(colsetting::TypeList, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  SendDlgItemMessage(colsetting::AttributeList, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  if (colours_.GetSafeHwnd()) colours_.SetCurSel(-1);
  tcs::CheckAlignment(GetSafeHwnd(), colsetting::FieldLeft, -1);
  tcs::CheckAlignment(GetSafeHwnd(), colsetting::TextLeft, -1);
  for (int check : {colsetting::SameColourCheck, colsetting::FixedCheck, colsetting::AbsoluteCheck})
    CheckDlgButton(check, 0);
  // No single type is shown to judge by, so the switch is open to the user.
  if (CWnd* check = GetDlgItem(colsetting::AbsoluteCheck)) check->EnableWindow(TRUE);
  showing_ = false;
}

BOOL CDlgTableColSetting::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case colsetting::SourceCombo:
      if (code == CBN_SELCHANGE) {
        // Has to precede ShowSource, which empties the list that StoreAll takes its columns from
        // and resets shown_.
        Store();
        ShowSource();
        SelectField(CString());
        return TRUE;
      }
      break;
    case colsetting::FieldList:
      // The list has already moved its selection when this arrives, so the field being left is
      // known only from shown_.
      if (code == LBN_SELCHANGE && !all_) {
        // the field left keeps what was typed for it
        if (shown_) StoreOne(shown_, GetColProperty(shown_));
        ShowField(SelectedColumn());
        return TRUE;
      }
      if (code == LBN_SELCANCEL && !all_) {
        Store();
        return TRUE;
      }
      break;
    case colsetting::TextEdit:
      if (code == EN_CHANGE && !showing_ && !all_) {
        // the row takes the name as it is typed
        HWND list = ::GetDlgItem(GetSafeHwnd(), colsetting::FieldList);
        const int row = static_cast<int>(::SendMessage(list, LB_GETCURSEL, 0, 0));
        CString name;
        GetDlgItemText(colsetting::TextEdit, name);
        // A list box row cannot be renamed in place, so it is deleted and inserted again at the
        // same index with its id, then selected again. An empty name is not shown, just as
        // StoreOne would not store it.
        if (row >= 0 && !name.IsEmpty() && tcs::ListText(list, row) != name) {
          const int column = tcs::ListData(list, row);
          ::SendMessage(list, LB_DELETESTRING, row, 0);
          tcs::ListAdd(list, name, column, row);
          ::SendMessage(list, LB_SETCURSEL, row, 0);
        }
        return TRUE;
      }
      break;
    case colsetting::TypeList:
      if (code == CBN_SELCHANGE) {
        // The flags argument is unused when the type combo decides.
        EnableAbsolute(0, true);
        return TRUE;
      }
      break;
    case colsetting::SameColourCheck:
    case colsetting::FixedCheck:
    case colsetting::AbsoluteCheck:
      // Breaks instead of returning, so the base class still sees the click.
      if (code == BN_CLICKED) touched_.insert(id);
      break;
    case colsetting::AllFieldsCheck:
      if (code == BN_CLICKED) {
        SetAllFields(IsDlgButtonChecked(colsetting::AllFieldsCheck) == BST_CHECKED);
        return TRUE;
      }
      break;
    default:
      break;
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

void CDlgTableColSetting::OnOK() {
  if (all_) {
    StoreAll();
    return;  // the all-fields mode stays open
  }
  Store();
  CQelBaseDialog::OnOK();
}

// In the single-field mode only the field on show is dropped; fields stored earlier by moving to
// another row stay stored.
void CDlgTableColSetting::OnCancel() {
  if (all_) {
    StoreAll();
    // what was stored is kept: the caller refreshes as after OK
    EndDialog(IDOK);
    return;
  }
  CQelBaseDialog::OnCancel();
}

bool colsetting::RunColumnFormat(CWnd* parent, const CString& source, const CString& field,
                                 const std::vector<int>& columns) {
  CDlgTableColSetting dialog(parent);
  dialog.source = source;
  dialog.field = field;
  dialog.columns = columns;
  // Also true when the all-fields mode was closed with the cancel button, because OnCancel ends
  // with IDOK there.
  return dialog.DoModal() == IDOK;
}

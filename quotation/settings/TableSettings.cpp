/*
 * Runs one dialog class in four modes picked by the template id: a table's column groups, the
 * ranking items, the two star map axes and the links between pages. OnInitDialog loads the mode's
 * data, the Available and Chosen list boxes carry column or page ids as item data, and OnOK writes
 * what was chosen back to where the mode keeps it. The Chosen list box is itself the working state
 * and is read anew through ChosenColumns; records_, axes_ and previousRow_ hold only what it
 * cannot. InstallTableSettings connects the dialogs to the table host and to the tool dialog
 * service.
 */
#include "quotation/settings/TableSettings.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <iterator>

#include "platform/winstr.h"

#include "formulary/engine/Expression.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/datalink/LibraryBinders.h"
#include "quotation/shell/InitialData.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/grid/ColProperty.h"
#include "quotation/grid/QVGridTable.h"
#include "quotation/grid/TableHost.h"
#include "quotation/shell/ShellGlobals.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/PageInfoSetting.h"
#include "quotation/views/PageTableHost.h"
#include "quotation/views/TabManagerView.h"
#include "quotation/views/ViewCutPage.h"
#include "quotation/shell/FrameMarketCommands.h"
#include "quotation/settings/ListBoxRows.h"
#include "quotation/settings/TableColSetting.h"

// A profile section whose keys are column ids and whose values are RankingRecord structures
// written as binary.
const char* const tablesettings::RankingSection = "排名菜单项目";
// The order matters: the star map mode offers only the first four, and SaveGroupAs takes its stock
// fields from entry 0.
const char* const tablesettings::Sources[8] = {"股票行情字段", "股票扩展行情", "股本数据",       "财务数据",
                                               "自定义",       "期货行情",     "资讯/EMAIL字段", "联动分析"};

namespace tablesettings_local {

using listboxrows::ListAdd;
using listboxrows::ListCount;
using listboxrows::ListData;
using listboxrows::ListText;

const char* const AxisSections[2] = {"星空图X", "星空图Y"};
// Slot n of an axis is kept under the key first + n, so slot 2 of the second axis is 29213.
constexpr int AxisFirstKeys[2] = {29190, 29211};
// Appended to the text of an available row whose id is chosen. It is for display only, as rows are
// identified by their item data.
const char* const Mark = "*";

CWinApp* App() { return AfxGetApp(); }

// An empty title doubles as the sign that the grid has no such column; callers test for it.
CString Title(int column) { return HasColumnDefinition(column) ? GetColTitle(column) : CString(); }

// The whole array is cleared first. That ends the name with a zero whatever its length, and leaves
// no stray bytes in a record that is written out as binary.
void CopyName(char (&out)[32], const CString& name) {
  memset(out, 0, sizeof out);
  // at most 31 bytes, never half a character
  int n = 0;
  while (n < name.GetLength() && n < 31) {
    // A lead byte counts together with its second byte. After 30 single bytes a double-byte
    // character would reach 32, so the copy ends at 30.
    const int step = (static_cast<unsigned char>(name[n]) >= 0x81 && n + 1 < name.GetLength()) ? 2 : 1;
    if (n + step > 31) break;
    n += step;
  }
  memcpy(out, static_cast<const char*>(name), static_cast<size_t>(n));
}

}  // namespace tablesettings_local

using namespace tablesettings_local;

// ---- rules

bool tablesettings::IsRankingExcluded(int column) {
  // Applied when the ranking is saved, not when columns are offered: the ranking dialog lists
  // these columns and OnOK drops them.
  static const int excluded[] = {10047, 10058, 10073, 10075, 10074, 11080, 11081, 10152, 10153, 10125};
  return std::find(std::begin(excluded), std::end(excluded), column) != std::end(excluded);
}

bool tablesettings::IsStarMapExcluded(int column) {
  // Applied by Offered, so these columns appear in neither list of the star map mode.
  static const int excluded[] = {10058, 10047, 10068, 10073, 10075, 10074, 10125};
  return std::find(std::begin(excluded), std::end(excluded), column) != std::end(excluded);
}

// Gives each row's names their command numbers, counting up from FirstRankingCommand, and leaves
// out rows without a title. titles runs parallel to rows, and a missing entry counts as empty.
std::vector<tablesettings::RankingRecord> tablesettings::NumberRankingItems(const std::vector<RankingRecord>& rows,
                                                                            const std::vector<CString>& titles) {
  std::vector<RankingRecord> out;
  int command = FirstRankingCommand;
  // The loop header moves the number on for each row, so a row skipped for want of a title uses
  // one up too.
  for (size_t index = 0; index < rows.size() && command < RankingCommandEnd; ++index, ++command) {
    const CString title = index < titles.size() ? titles[index] : CString();
    if (title.IsEmpty()) continue;  // a column the grid does not know
    RankingRecord record = rows[index];
    // Numbers read from an earlier save are dropped; 0 stays for a name that is absent.
    record.descendingCommand = record.ascendingCommand = 0;
    // The increment here comes on top of the loop's own. From number n, a row with both names gets
    // n and n+1 and the next row starts at n+2; with only an ascending name it gets n and the next
    // starts at n+1; with only a descending one it gets n and n+1 stays unused.
    if (record.descending[0]) record.descendingCommand = command++;
    if (record.ascending[0]) record.ascendingCommand = command;
    // A row with no name of its own becomes a descending item under the column's title, so every
    // row kept has at least one command.
    if (!record.descending[0] && !record.ascending[0]) {
      CopyName(record.descending, title);
      record.descendingCommand = command;
    }
    out.push_back(record);
  }
  return out;
}

// The groups that this dialog neither deletes nor saves empty.
bool tablesettings::IsSystemGroup(const CString& name) { return name == "股票" || name == "期货" || name == "财务"; }

// Moves the leading columns to the front and keeps the others in their order. On false the columns
// are left as they were. For example a price column, the name and the sequence column come out as
// sequence, name, price.
bool tablesettings::ApplyLeadingColumns(std::vector<int>& columns, const std::vector<int>& stockFields) {
  if (columns.empty()) return false;
  std::vector<int> lead, rest;
  for (int column : {SequenceColumn, MineColumn})
    if (std::find(columns.begin(), columns.end(), column) != columns.end()) {
      lead.push_back(column);
      // Only one of the two leads, the sequence column first. If both are chosen the other stays
      // among the rest.
      break;
    }
  const bool hasCode = std::find(columns.begin(), columns.end(), CodeColumn) != columns.end();
  const bool hasName = std::find(columns.begin(), columns.end(), NameColumn) != columns.end();
  if (hasCode || hasName) {
    if (hasCode) lead.push_back(CodeColumn);
    if (hasName) lead.push_back(NameColumn);
  } else {
    // With neither code nor name chosen, those that the stock fields have are added, so a group
    // saved this way can gain columns the user did not pick.
    bool found = false;
    for (int column : {CodeColumn, NameColumn})
      if (std::find(stockFields.begin(), stockFields.end(), column) != stockFields.end()) {
        lead.push_back(column);
        found = true;
      }
    if (!found) return false;
  }
  // What already leads is left out here, otherwise it would appear twice.
  for (int column : columns)
    if (std::find(lead.begin(), lead.end(), column) == lead.end()) rest.push_back(column);
  columns = lead;
  columns.insert(columns.end(), rest.begin(), rest.end());
  return true;
}

void tablesettings::WriteColumnGroup(const CString& name, const std::vector<int>& columns) {
  if (name.IsEmpty()) return;
  // A null key in the call below deletes the whole section. Without that a shorter list would
  // leave the higher numbered keys of the longer one behind, and it also means that an empty list
  // removes the group.
  const CString file = GetSystemPath(FolderKind::Setting) + "TableColGroup.cfg";
  ::WritePrivateProfileString(name, nullptr, nullptr, file);
  for (size_t i = 0; i < columns.size(); ++i) {
    CString key, value;
    // The keys are the positions from 0, so columns 10 and 20 are written as 0=10 and 1=20.
    key.Format("%d", static_cast<int>(i));
    value.Format("%d", columns[i]);
    ::WritePrivateProfileString(name, key, value, file);
  }
}

// ---- the dialog

CDlgTableSetting::CDlgTableSetting(CWnd* parent, UINT templateId)
    : CQelBaseDialog(templateId, parent), mode_(templateId), page_(dynamic_cast<CViewCutPage*>(parent)) {}

// The row order is the order that gets saved. In the page link mode the numbers are page ids
// instead.
std::vector<int> CDlgTableSetting::ChosenColumns() const {
  std::vector<int> columns;
  HWND chosen = ::GetDlgItem(GetSafeHwnd(), tablesettings::Chosen);
  const int count = static_cast<int>(::SendMessage(chosen, LB_GETCOUNT, 0, 0));
  for (int row = 0; row < count; ++row) columns.push_back(ListData(chosen, row));
  return columns;
}

// The item data is a page id in the page link mode and a column id in the others. Empty means
// unknown, and Offered then refuses the row.
CString CDlgTableSetting::RowText(int data) const {
  if (mode_ != tablesettings::PageLinkTemplate) return Title(data);
  for (const auto& page : pages_)
    if (page.first == data) return page.second;
  return CString();
}

// Both lists filter through this, so a saved column the grid no longer knows, or a linked page
// that is not among pages_, silently drops out when the lists are filled.
bool CDlgTableSetting::Offered(int column) const {
  if (RowText(column).IsEmpty()) return false;
  if (mode_ == tablesettings::StarMapTemplate) return !tablesettings::IsStarMapExcluded(column);
  return true;
}

bool CDlgTableSetting::IsChosen(int column) const {
  const std::vector<int> chosen = ChosenColumns();
  return std::find(chosen.begin(), chosen.end(), column) != chosen.end();
}

BOOL CDlgTableSetting::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  if (mode_ == tablesettings::PageLinkTemplate) {
    // Without a parent page there is nothing to link, and the dialog ends before the user can work
    // with it.
    if (!InitPageLinks()) EndDialog(IDCANCEL);
    return TRUE;
  }
  const int sources = mode_ == tablesettings::StarMapTemplate ? 4 : static_cast<int>(std::size(tablesettings::Sources));
  for (int i = 0; i < sources; ++i)
    if (FindColumnGroup(tablesettings::Sources[i]))
      SendDlgItemMessage(tablesettings::SourceCombo, CB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(tablesettings::Sources[i]));
  SendDlgItemMessage(tablesettings::SourceCombo, CB_SETCURSEL, 0, 0);
  if (mode_ == tablesettings::GroupTemplate) {
    CStringArray names;
    GetTableHost().GetFieldSetNames(&names);
    for (INT_PTR i = 0; i < names.GetSize(); ++i)
      SendDlgItemMessage(tablesettings::GroupCombo, CB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(static_cast<const char*>(names[i])));
    // Both start disabled; UpdateFieldButtons enables them once the custom source or one of its
    // fields is selected.
    for (int hidden : {tablesettings::NewFieldButton, tablesettings::DeleteFieldButton})
      if (CWnd* button = GetDlgItem(hidden)) button->EnableWindow(FALSE);
    SelectGroup(initialGroup);
    // The table's group is not among the stored ones, so the table's own columns are shown under
    // that name instead of an empty list.
    if (SendDlgItemMessage(tablesettings::GroupCombo, CB_GETCURSEL, 0, 0) < 0 && !tableColumns.empty()) {
      SetDlgItemText(tablesettings::GroupCombo, initialGroup);
      ShowChosen(tableColumns);
      ShowSource();
    }
    // Output for the tests only. The texts are converted because the dialog works in GBK and the
    // output is UTF-8.
    if (getenv("QUOTATION_TRACE")) {
      // the program's tests read what the user sees: the group and its fields
      CString fields;
      for (int column : ChosenColumns()) fields += (fields.IsEmpty() ? "" : ", ") + Title(column);
      printf("Quotation: the field dialog opened on the group \"%s\" with %d fields: %s\n",
             platform::GbkToUtf8(GroupName().GetString()).c_str(), static_cast<int>(ChosenColumns().size()),
             platform::GbkToUtf8(fields.GetString()).c_str());
      fflush(stdout);
    }
    if (const char* drop = getenv("QUOTATION_FIELD_DIALOG")) {
      // QUOTATION_FIELD_DIALOG=<title>: the user takes that field out of
      // the chosen list and presses OK
      HWND chosen = ::GetDlgItem(GetSafeHwnd(), tablesettings::Chosen);
      const std::vector<int> columns = ChosenColumns();
      for (size_t row = 0; row < columns.size(); ++row)
        if (Title(columns[row]) == platform::Utf8ToGbk(drop).c_str()) {
          ::SendMessage(chosen, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
          Remove();
          break;
        }
      // Posted and not sent, so that OK is handled only after initialisation has returned.
      PostMessage(WM_COMMAND, IDOK, 0);
    }
  } else if (mode_ == tablesettings::StarMapTemplate) {
    for (int axis = 0; axis < 2; ++axis) {
      axes_[axis].clear();
      for (int slot = 0; slot < tablesettings::AxisSlots; ++slot) {
        CString key;
        key.Format("%d", AxisFirstKeys[axis] + slot);
        const int column = App() ? static_cast<int>(App()->GetProfileInt(AxisSections[axis], key, 0)) : 0;
        // Empty slots read as 0 and are passed over, so the remaining columns move together and
        // OnOK writes them back without gaps.
        if (column) axes_[axis].push_back(column);
      }
    }
    CheckRadioButton(tablesettings::XRadio, tablesettings::YRadio, tablesettings::XRadio);
    // The radio buttons, axis_ and the list have to agree, because ShowAxis stores the list into
    // axes_[axis_] before it switches.
    axis_ = 0;
    ShowChosen(axes_[0]);
  } else {
    CStringArray keys;
    CPublicData::GetIniSectionKeys(tablesettings::RankingSection, keys, "", "");
    std::vector<int> columns;
    for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
      const int column = atoi(keys[i]);
      // Skips keys that are not numbers as well as columns the grid does not know.
      if (Title(column).IsEmpty()) continue;
      tablesettings::RankingRecord record{};
      LPBYTE data = nullptr;
      UINT bytes = 0;
      if (App() && App()->GetProfileBinary(tablesettings::RankingSection, keys[i], &data, &bytes) && data) {
        // A value of another size is not copied; the column is still listed, with empty names.
        if (bytes == sizeof record) memcpy(&record, data, sizeof record);
        // GetProfileBinary allocates the buffer and leaves it to the caller to free.
        delete[] data;
      }
      // The key decides which column this is, whatever the stored bytes say.
      record.column = column;
      // The bytes come from outside the program, so both names are ended here before they are used
      // as strings.
      record.descending[31] = record.ascending[31] = 0;
      records_[column] = record;
      columns.push_back(column);
    }
    ShowChosen(columns);
  }
  // Comes after the chosen list is filled, since the marks on the available rows depend on it.
  ShowSource();
  return TRUE;
}

// Fills the available list anew from the selected source, or from pages_, and marks the rows that
// are chosen. The selection of the list is lost, so callers that need it set it again.
void CDlgTableSetting::ShowSource() {
  HWND available = ::GetDlgItem(GetSafeHwnd(), tablesettings::Available);
  ::SendMessage(available, LB_RESETCONTENT, 0, 0);
  if (mode_ == tablesettings::PageLinkTemplate) {
    for (const auto& page : pages_) ListAdd(available, page.second + (IsChosen(page.first) ? Mark : ""), page.first);
    return;
  }
  CString source;
  const int at = static_cast<int>(SendDlgItemMessage(tablesettings::SourceCombo, CB_GETCURSEL, 0, 0));
  if (at >= 0) {
    std::vector<char> text(64);
    SendDlgItemMessage(tablesettings::SourceCombo, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(text.data()));
    source = text.data();
  }
  ColumnGroup* group = source.IsEmpty() ? nullptr : FindColumnGroup(source);
  if (!group) return;
  std::vector<int> columns;
  POSITION position = group->GetStartPosition();
  while (position) {
    WORD id = 0;
    ColProperty* definition = nullptr;
    group->GetNextAssoc(position, id, definition);
    columns.push_back(id);
  }
  // The group is walked in its own order; sorting lists the fields by rising id.
  std::sort(columns.begin(), columns.end());
  for (int column : columns)
    if (Offered(column)) ListAdd(available, Title(column) + (IsChosen(column) ? Mark : ""), column);
}

namespace tablesettings_local {
std::function<CString()>& Picker() {
  static std::function<CString()> picker;
  return picker;
}
// Serves as a column group name, a profile section and a combo entry. The same text stands in
// tablesettings::Sources, and the comparisons with the combo need the two to be equal.
const char* const CustomSource = "自定义";
}  // namespace tablesettings_local

void tablesettings::SetIndicatorPicker(std::function<CString()> picker) {
  tablesettings_local::Picker() = std::move(picker);
}

bool tablesettings::HasIndicatorPicker() {
  // A picker that was set goes before the formula library, here as in PickIndicator.
  if (tablesettings_local::Picker()) return true;
  binders::CApiCompile* library = qshell::GetFormulary();
  return library && library->IsBound();
}

CString tablesettings::PickIndicator() {
  if (tablesettings_local::Picker()) return tablesettings_local::Picker()();
  binders::CApiCompile* library = qshell::GetFormulary();
  if (!library || !library->IsBound()) return CString();
  // the library's picker hands the chosen formula back in the request
  ExpressRequest request;
  request.m_wCode = 0x801;
  CString text("请选择技术指标");
  // The request points at a local text and is itself local, so the library has to be done with
  // both when the call returns. The result is read right after it.
  request.m_pFirst = &text;
  library->OpenExpress(0, reinterpret_cast<intptr_t>(&request));
  auto* picked = static_cast<CExpression*>(request.m_pSecond);
  // An empty name means that nothing was picked, and NewField then stops without changes.
  return picked ? picked->GetName() : CString();
}

void CDlgTableSetting::UpdateFieldButtons() {
  if (mode_ != tablesettings::GroupTemplate) return;
  CString source;
  const int at = static_cast<int>(SendDlgItemMessage(tablesettings::SourceCombo, CB_GETCURSEL, 0, 0));
  if (at >= 0) {
    std::vector<char> text(64);
    SendDlgItemMessage(tablesettings::SourceCombo, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(text.data()));
    source = text.data();
  }
  // New fields need both the custom source and some way to pick an indicator; otherwise the two
  // buttons stay off.
  const bool custom = source == tablesettings_local::CustomSource && tablesettings::HasIndicatorPicker();
  const bool selected = SendDlgItemMessage(tablesettings::Available, LB_GETCURSEL, 0, 0) >= 0;
  if (CWnd* button = GetDlgItem(tablesettings::NewFieldButton)) button->EnableWindow(custom);
  if (CWnd* button = GetDlgItem(tablesettings::DeleteFieldButton)) button->EnableWindow(custom && selected);
}

// Picks an indicator, finds a free custom id for it, stores the definition and shows it in the
// custom source.
void CDlgTableSetting::NewField() {
  ColumnGroup* group = FindColumnGroup(tablesettings_local::CustomSource);
  if (!group || !tablesettings::HasIndicatorPicker()) return;
  const CString name = tablesettings::PickIndicator();
  if (name.IsEmpty()) return;
  // the first custom id without a field: no definition, or the grid's
  // unnamed one (its title its number)
  int id = tablesettings::FirstCustomField;
  ColProperty* definition = nullptr;
  for (; id <= tablesettings::LastCustomField; ++id) {
    // Reset on each round, so the pointer of the previous id cannot be mistaken for this one's.
    definition = nullptr;
    if (!group->Lookup(static_cast<WORD>(id), definition) || !definition) break;
    CString number;
    number.Format("%d", id);
    // Leaves the loop with definition still set, so the unnamed field is reused below. The other
    // exit leaves it null and a new one is made.
    if (definition->title == number) break;
  }
  if (id > tablesettings::LastCustomField) return;  // every custom id is in use
  // Two units for each byte of the name, capped at 127 because the width is stored in a signed
  // char: a name of 6 bytes gives 12, one of 70 gives 127.
  const int width = std::min(2 * name.GetLength(), 127);
  if (!definition) {
    definition = new ColProperty(id, -1, -1, static_cast<int>(tablesettings::CustomFieldFormat), -1, -1, width);
    definition->title = name;
    // The definition has to be in the group before SaveColProperty and ShowSource below deal with
    // it.
    AddColumnDefinition(group, id, definition, tablesettings_local::CustomSource);
  }
  definition->title = name;
  definition->attributes = tablesettings::CustomFieldFormat;
  // Both widths are set because the column format dialog prefers a positive savedWidth over width.
  definition->width = definition->savedWidth = static_cast<signed char>(width);
  SaveColProperty(id, definition, tablesettings_local::CustomSource);
  CString key;
  key.Format("%d", id);
  // An entry under the id records the custom field in the profile; DeleteField removes the same
  // key.
  if (CWinApp* app = AfxGetApp()) app->WriteProfileInt(tablesettings_local::CustomSource, key, 1);
  const int at =
      static_cast<int>(SendDlgItemMessage(tablesettings::SourceCombo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                          reinterpret_cast<LPARAM>(tablesettings_local::CustomSource)));
  // Switches to the custom source so that the new field can be seen in the list.
  if (at >= 0) SendDlgItemMessage(tablesettings::SourceCombo, CB_SETCURSEL, at, 0);
  ShowSource();
  // Comes after ShowSource, which has cleared the selection that the delete button depends on.
  UpdateFieldButtons();
}

void CDlgTableSetting::DeleteField() {
  HWND available = ::GetDlgItem(GetSafeHwnd(), tablesettings::Available);
  const int row = static_cast<int>(::SendMessage(available, LB_GETCURSEL, 0, 0));
  if (row < 0) return;
  const int column = ListData(available, row);
  // Whatever source is on show, only ids of the custom range may be deleted.
  if (column < tablesettings::FirstCustomField || column > tablesettings::LastCustomField) return;
  if (MessageBox(" 您确定要删除该列吗？ ", "提示", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  if (!RemoveColumnDefinition(column)) return;
  CString key;
  key.Format("%d", column);
  // A null value deletes the key.
  if (CWinApp* app = AfxGetApp()) app->WriteProfileString(tablesettings_local::CustomSource, key, nullptr);
  ::SendMessage(available, LB_DELETESTRING, row, 0);
  // Deleting the row took the selection with it, so the delete button has to be judged again.
  UpdateFieldButtons();
}

// The column format dialog on the selected available field of the source;
// after OK both lists show the fields' new names.
void CDlgTableSetting::ShowFieldProperties() {
  HWND available = ::GetDlgItem(GetSafeHwnd(), tablesettings::Available);
  const int row = static_cast<int>(::SendMessage(available, LB_GETCURSEL, 0, 0));
  if (row < 0) return;
  const int column = ListData(available, row);
  CString source;
  const int at = static_cast<int>(SendDlgItemMessage(tablesettings::SourceCombo, CB_GETCURSEL, 0, 0));
  if (at >= 0) {
    std::vector<char> text(256);
    SendDlgItemMessage(tablesettings::SourceCombo, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(text.data()));
    source = text.data();
  }
  HWND chosen = ::GetDlgItem(GetSafeHwnd(), tablesettings::Chosen);
  // Taken before the lists are rebuilt, so the same row can be selected again afterwards.
  const int chosenRow = static_cast<int>(::SendMessage(chosen, LB_GETCURSEL, 0, 0));
  // No columns are passed, so the format dialog fills its list from the source.
  if (!colsetting::RunColumnFormat(this, source, Title(column), {})) return;
  // the ranking row's typed names go into its record before the rows are listed anew
  const bool ranking = mode_ == tablesettings::RankingTemplate;
  // StoreNames has to come before ShowChosen: it looks up the row in the list and reads the two
  // edits, which it then empties.
  if (ranking) StoreNames(chosenRow);
  // The ids are read out completely before ShowChosen clears the list, so the rows come back in
  // the same order with new titles.
  ShowChosen(ChosenColumns());
  if (chosenRow >= 0) ::SendMessage(chosen, LB_SETCURSEL, chosenRow, 0);
  if (ranking && chosenRow >= 0) {
    // Fills the edits again that StoreNames emptied.
    ShowNames(chosenRow);
    previousRow_ = chosenRow;
  }
  ShowSource();
  ::SendMessage(available, LB_SETCURSEL, row, 0);
}

void CDlgTableSetting::ShowChosen(const std::vector<int>& columns) {
  HWND chosen = ::GetDlgItem(GetSafeHwnd(), tablesettings::Chosen);
  ::SendMessage(chosen, LB_RESETCONTENT, 0, 0);
  for (int column : columns)
    if (Offered(column)) ListAdd(chosen, RowText(column), column);
  // The rows are new, so an old row number would put the typed names into another column's record.
  previousRow_ = -1;
}

// Finds the row by its id and replaces it at the same index, as a list box cannot change a row's
// text. If the source on show lacks the id nothing happens; ShowSource sets the mark when that
// source is listed.
void CDlgTableSetting::MarkAvailable(int column, bool marked) {
  HWND available = ::GetDlgItem(GetSafeHwnd(), tablesettings::Available);
  const int count = static_cast<int>(::SendMessage(available, LB_GETCOUNT, 0, 0));
  for (int row = 0; row < count; ++row) {
    if (ListData(available, row) != column) continue;
    const CString text = RowText(column) + (marked ? Mark : "");
    if (ListText(available, row) == text) return;
    ::SendMessage(available, LB_DELETESTRING, row, 0);
    ListAdd(available, text, column, row);
    return;
  }
}

bool CDlgTableSetting::AddColumn(int column) {
  // The limit holds for star map axes only. False tells the caller to stop, so "add all" shows the
  // message once.
  if (mode_ == tablesettings::StarMapTemplate && static_cast<int>(ChosenColumns().size()) >= tablesettings::AxisSlots) {
    ::MessageBox(GetSafeHwnd(), "已超过可设置选项的最大数目，建议您删除一些不常用的选项", "提示",
                 MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  MarkAvailable(column, true);
  // A column is not added twice, but the result is still true so that the caller moves on.
  if (IsChosen(column)) return true;
  HWND chosen = ::GetDlgItem(GetSafeHwnd(), tablesettings::Chosen);
  const int row = ListAdd(chosen, RowText(column), column);
  ::SendMessage(chosen, LB_SETCURSEL, row, 0);
  return true;
}

void CDlgTableSetting::Add() {
  HWND available = ::GetDlgItem(GetSafeHwnd(), tablesettings::Available);
  const int row = static_cast<int>(::SendMessage(available, LB_GETCURSEL, 0, 0));
  if (row < 0) return;
  // Selects the next row, so that repeated presses walk down the list.
  if (AddColumn(ListData(available, row))) ::SendMessage(available, LB_SETCURSEL, row + 1, 0);
}

void CDlgTableSetting::Remove() {
  HWND chosen = ::GetDlgItem(GetSafeHwnd(), tablesettings::Chosen);
  const int row = static_cast<int>(::SendMessage(chosen, LB_GETCURSEL, 0, 0));
  if (row < 0) return;
  const int column = ListData(chosen, row);
  ::SendMessage(chosen, LB_DELETESTRING, row, 0);
  const int left = static_cast<int>(::SendMessage(chosen, LB_GETCOUNT, 0, 0));
  // The row that moved up is selected, or the last one when the end was removed: taking row 4 of
  // five leaves four, and row 3 is selected.
  if (left > 0) ::SendMessage(chosen, LB_SETCURSEL, std::min(row, left - 1), 0);
  // The rows below have moved up, so the remembered number no longer names the same column.
  previousRow_ = -1;
  MarkAvailable(column, false);
}

void CDlgTableSetting::Move(int step) {
  HWND chosen = ::GetDlgItem(GetSafeHwnd(), tablesettings::Chosen);
  const int row = static_cast<int>(::SendMessage(chosen, LB_GETCURSEL, 0, 0));
  const int count = static_cast<int>(::SendMessage(chosen, LB_GETCOUNT, 0, 0));
  const int target = row + step;
  // The test on row is needed by itself: with no selection, row is -1 and a step of 1 gives the
  // valid-looking target 0.
  if (row < 0 || target < 0 || target >= count) return;
  const int column = ListData(chosen, row);
  const CString text = ListText(chosen, row);
  ::SendMessage(chosen, LB_DELETESTRING, row, 0);
  ListAdd(chosen, text, column, target);
  ::SendMessage(chosen, LB_SETCURSEL, target, 0);
  // The names in the edits belong to the row that moved, so the remembered row goes with it.
  previousRow_ = target;
}

// Saves the list into the current axis before it shows the other one. Called with the current axis
// it just takes over the list's state, which OnOK relies on.
void CDlgTableSetting::ShowAxis(int axis) {
  if (axis_ >= 0) {
    std::vector<int> columns = ChosenColumns();
    if (columns.size() > tablesettings::AxisSlots) columns.resize(tablesettings::AxisSlots);
    axes_[axis_] = columns;
  }
  axis_ = axis;
  ShowChosen(axes_[axis]);
  ShowSource();
}

// The ranking row's two names into its record (cut to 31 bytes), the edits
// emptied.
void CDlgTableSetting::StoreNames(int row) {
  HWND chosen = ::GetDlgItem(GetSafeHwnd(), tablesettings::Chosen);
  // A row of -1 or past the end is ignored, and then the edits are not emptied either.
  if (row < 0 || row >= static_cast<int>(::SendMessage(chosen, LB_GETCOUNT, 0, 0))) return;
  const int column = ListData(chosen, row);
  // Creates an empty record for a column that was added in this session.
  tablesettings::RankingRecord& record = records_[column];
  record.column = column;
  CString descending, ascending;
  GetDlgItemText(tablesettings::DescendingEdit, descending);
  GetDlgItemText(tablesettings::AscendingEdit, ascending);
  CopyName(record.descending, descending);
  CopyName(record.ascending, ascending);
  SetDlgItemText(tablesettings::DescendingEdit, "");
  SetDlgItemText(tablesettings::AscendingEdit, "");
}

void CDlgTableSetting::ShowNames(int row) {
  HWND chosen = ::GetDlgItem(GetSafeHwnd(), tablesettings::Chosen);
  if (row < 0) return;
  const auto found = records_.find(ListData(chosen, row));
  if (found == records_.end()) return;
  // Empty names are not written into the edits; ShowNames counts on StoreNames having cleared them
  // for the row that was left.
  if (found->second.descending[0]) SetDlgItemText(tablesettings::DescendingEdit, found->second.descending);
  if (found->second.ascending[0]) SetDlgItemText(tablesettings::AscendingEdit, found->second.ascending);
}

// The text of the combo's edit field, which can be a typed name that is not in its list.
CString CDlgTableSetting::GroupName() const {
  CString name;
  GetDlgItemText(tablesettings::GroupCombo, name);
  name.Trim();
  return name;
}

void CDlgTableSetting::SelectGroup(const CString& name) {
  const int at =
      name.IsEmpty()
          ? -1
          : static_cast<int>(SendDlgItemMessage(tablesettings::GroupCombo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                reinterpret_cast<LPARAM>(static_cast<const char*>(name))));
  // A name that is not found gives -1, which clears the selection; the chosen list is then emptied
  // and both group buttons go off.
  SendDlgItemMessage(tablesettings::GroupCombo, CB_SETCURSEL, at, 0);
  std::vector<int> columns;
  if (at >= 0) {
    std::vector<FieldSetEntry> entries;
    GetTableHost().FindFieldSet(name, &entries);
    // The first item of an entry is the column id as text. Entries without one, or with text that
    // gives no positive number, are passed over.
    for (const FieldSetEntry& entry : entries)
      if (!entry.empty() && atoi(entry[0]) > 0) columns.push_back(atoi(entry[0]));
  }
  ShowChosen(columns);
  ShowSource();
  if (CWnd* remove = GetDlgItem(tablesettings::DeleteButton))
    remove->EnableWindow(at >= 0 && !tablesettings::IsSystemGroup(name));
  if (CWnd* save = GetDlgItem(tablesettings::SaveButton)) save->EnableWindow(at >= 0);
}

void CDlgTableSetting::SaveGroup() {
  const CString name = GroupName();
  if (name.IsEmpty()) return;
  const std::vector<int> columns = ChosenColumns();
  // A system group is never written empty. For any other name an empty list removes the section
  // from the file.
  if (tablesettings::IsSystemGroup(name) && columns.empty()) return;
  tablesettings::WriteColumnGroup(name, columns);
}

void CDlgTableSetting::SaveGroupAs(const CString& typed) {
  std::vector<int> columns = ChosenColumns();
  std::vector<int> stockFields;
  // These are only the candidates for a leading code or name column, used when the user chose
  // neither.
  if (ColumnGroup* group = FindColumnGroup(tablesettings::Sources[0])) {
    POSITION position = group->GetStartPosition();
    while (position) {
      WORD id = 0;
      ColProperty* definition = nullptr;
      group->GetNextAssoc(position, id, definition);
      stockFields.push_back(id);
    }
  }
  // Without columns, or without a code or name column to lead, nothing is saved.
  if (!tablesettings::ApplyLeadingColumns(columns, stockFields)) return;
  CString name = typed;
  name.Trim();
  if (name.IsEmpty()) return;
  const int count = static_cast<int>(SendDlgItemMessage(tablesettings::GroupCombo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    std::vector<char> text(256);
    SendDlgItemMessage(tablesettings::GroupCombo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    // A name that differs only in case from a listed one takes the listed spelling, so the
    // existing group is replaced and no second one is made.
    if (name.CompareNoCase(text.data()) == 0) name = text.data();
  }
  if (SendDlgItemMessage(tablesettings::GroupCombo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>(static_cast<const char*>(name))) < 0)
    SendDlgItemMessage(tablesettings::GroupCombo, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(static_cast<const char*>(name)));
  tablesettings::WriteColumnGroup(name, columns);
  // Comes last, because it looks the name up in the combo and asks the table host for the group's
  // fields.
  SelectGroup(name);
}

void CDlgTableSetting::DeleteGroup() {
  const CString name = GroupName();
  const int at = static_cast<int>(SendDlgItemMessage(tablesettings::GroupCombo, CB_GETCURSEL, 0, 0));
  if (at < 0 || name.IsEmpty() || tablesettings::IsSystemGroup(name)) return;
  if (::MessageBox(GetSafeHwnd(), "您确定删除命名为:\"" + name + "\"的字段分组吗？", "提示",
                   MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  SendDlgItemMessage(tablesettings::GroupCombo, CB_DELETESTRING, at, 0);
  tablesettings::WriteColumnGroup(name, {});
  std::vector<char> text(256);
  // The entry before the deleted one is next; for entry 0 this is the one that has taken its
  // place.
  const int next = std::max(0, at - 1);
  // Fails when the combo is now empty; the empty name then makes SelectGroup clear the list.
  if (SendDlgItemMessage(tablesettings::GroupCombo, CB_GETLBTEXT, next, reinterpret_cast<LPARAM>(text.data())) < 0)
    text[0] = 0;
  SelectGroup(text.data());
}

// Handled commands return TRUE. Everything else, including a selection in the available list, goes
// on to the base class.
BOOL CDlgTableSetting::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == tablesettings::SourceCombo && code == CBN_SELCHANGE) {
    ShowSource();
    UpdateFieldButtons();
    return TRUE;
  }
  if (id == tablesettings::Available && code == LBN_SELCHANGE) UpdateFieldButtons();
  if (id == tablesettings::GroupCombo && code == CBN_SELCHANGE) {
    // The text is taken from the selected list entry, because the combo's edit field still holds
    // the old name when this notification arrives.
    const int at = static_cast<int>(SendDlgItemMessage(tablesettings::GroupCombo, CB_GETCURSEL, 0, 0));
    std::vector<char> text(256);
    if (at >= 0) SendDlgItemMessage(tablesettings::GroupCombo, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(text.data()));
    SelectGroup(text.data());
    return TRUE;
  }
  if (id == tablesettings::Chosen && code == LBN_SELCHANGE && mode_ == tablesettings::RankingTemplate) {
    const int row = static_cast<int>(SendDlgItemMessage(tablesettings::Chosen, LB_GETCURSEL, 0, 0));
    // The list already shows the new selection, so the names typed belong to previousRow_. They
    // are stored first, since StoreNames empties the edits that ShowNames fills.
    StoreNames(previousRow_);
    ShowNames(row);
    previousRow_ = row;
    return TRUE;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case tablesettings::AddButton:
        Add();
        return TRUE;
      case tablesettings::NewFieldButton:
        if (mode_ == tablesettings::GroupTemplate) NewField();
        return TRUE;
      case tablesettings::PropertyButton:
        ShowFieldProperties();
        return TRUE;
      case tablesettings::DeleteFieldButton:
        if (mode_ == tablesettings::GroupTemplate) DeleteField();
        return TRUE;
      case tablesettings::AddAllButton: {
        HWND available = ::GetDlgItem(GetSafeHwnd(), tablesettings::Available);
        const int count = static_cast<int>(::SendMessage(available, LB_GETCOUNT, 0, 0));
        // AddColumn replaces the marked row at the same index, so counting through the rows stays
        // valid while the list changes.
        for (int row = 0; row < count; ++row)
          if (!AddColumn(ListData(available, row))) break;
        return TRUE;
      }
      case tablesettings::RemoveButton:
        Remove();
        return TRUE;
      case tablesettings::RemoveAllButton: {
        SendDlgItemMessage(tablesettings::Chosen, LB_RESETCONTENT, 0, 0);
        previousRow_ = -1;
        // Needs the chosen list to be empty already, so that the rows are listed without marks.
        ShowSource();
        // a user group emptied goes from the file at once
        const CString name = GroupName();
        if (mode_ == tablesettings::GroupTemplate && !name.IsEmpty() && !tablesettings::IsSystemGroup(name) &&
            SendDlgItemMessage(tablesettings::GroupCombo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>(static_cast<const char*>(name))) >= 0)
          tablesettings::WriteColumnGroup(name, {});
        return TRUE;
      }
      case tablesettings::SaveButton:
        SaveGroup();
        return TRUE;
      case tablesettings::SaveAsButton: {
        const CString name = qshell::PromptInputText("字段分组另存为...", "输入字段分组名称:", "", 0, 0);
        if (!name.IsEmpty()) SaveGroupAs(name);
        return TRUE;
      }
      case tablesettings::DeleteButton:
        DeleteGroup();
        return TRUE;
      case tablesettings::UpButton:
        Move(-1);
        return TRUE;
      case tablesettings::DownButton:
        Move(1);
        return TRUE;
      case tablesettings::XRadio:
        ShowAxis(0);
        return TRUE;
      case tablesettings::YRadio:
        ShowAxis(1);
        return TRUE;
      default:
        break;
    }
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

namespace tablesettings_local {
// A page's name in the link dialog: an analysis unit's title strip (its
// number while the links are chosen), else the page's own title.
CString PageName(CViewCutPage* page) {
  CString name;
  if (auto* unit = dynamic_cast<CQVSplitViewBase*>(page)) {
    name = unit->UnitTitle();
    if (name.IsEmpty()) name.Format(splitunit::TitleFormat, page->GetPageId());
    return name;
  }
  return page->PageTitleText();
}
}  // namespace tablesettings_local

// The other pages of the parent page's frame, and those it is linked with
// chosen; false when the parent is no page.
bool CDlgTableSetting::InitPageLinks() {
  // page_ is null when the dialog's parent was not a CViewCutPage.
  CViewCutPage* page = page_;
  if (!page) return false;
  SetWindowText("请给 \"" + PageName(page) + "\" 设定关联页面");
  pages_.clear();
  if (CPageFrameState* frame = page->GetFrameState())
    for (size_t i = 0; i < frame->pages.size(); ++i) {
      CViewCutPage* other = frame->pages[i];
      if (!other || other == page || (other->m_dwViewStyle & cutpage::NoPageIdStyle)) continue;
      CString text;
      // The number is the position in the frame, counted with the pages left out: on the second of
      // three pages the others read 1 and 3.
      text.Format("%i、%s", static_cast<int>(i) + 1, static_cast<const char*>(PageName(other)));
      pages_.emplace_back(other->GetPageId(), text);
    }
  std::vector<int> linked;
  page->GetLinkedPageIds(linked);
  const int own = page->GetPageId();
  // The page's own id is kept in its stored links, since StorePageLinks appends it, but it is no
  // choice for the user.
  linked.erase(std::remove(linked.begin(), linked.end(), own), linked.end());
  // Comes after pages_ is filled, because RowText finds the titles there and unknown ids are
  // dropped.
  ShowChosen(linked);
  ShowSource();
  return true;
}

// The chosen pages' ids, each followed by ",", and the page's own id, under
// the page's id in its frame's page record.
void CDlgTableSetting::StorePageLinks() {
  CViewCutPage* page = page_;
  if (!page) return;
  CString value;
  for (int id : ChosenColumns()) {
    CString part;
    part.Format("%i,", id);
    value += part;
  }
  CString key, own;
  key.Format("%i", page->GetPageId());
  own.Format("%i", page->GetPageId());
  // For page 5 linked with 2 and 7 the value is "2,7,5"; without links it is just "5".
  value += own;
  CPageFrameState* frame = page->GetFrameState();
  GetPageInfoSetting()->WritePageKey(key, value, frame ? frame->record : nullptr);
}

void CDlgTableSetting::OnOK() {
  CWinApp* app = App();
  if (mode_ == tablesettings::PageLinkTemplate) {
    StorePageLinks();
    CQelBaseDialog::OnOK();
    return;
  }
  if (mode_ == tablesettings::GroupTemplate) {
    if (tablesettings::IsSystemGroup(GroupName()) && ChosenColumns().empty()) {
      ::MessageBox(GetSafeHwnd(), "系统字段分组不允许为空！", "错误", MB_OK | MB_ICONEXCLAMATION);
      // The dialog stays open so that the user can choose some fields.
      return;
    }
    SaveGroup();
    CQelBaseDialog::OnOK();
    return;
  }
  if (mode_ == tablesettings::StarMapTemplate) {
    // Takes the visible list into axes_, which otherwise holds that axis only as it was when last
    // shown.
    ShowAxis(axis_ < 0 ? 0 : axis_);
    for (int axis = 0; axis < 2 && app; ++axis)
      for (int slot = 0; slot < tablesettings::AxisSlots; ++slot) {
        CString key, value;
        key.Format("%d", AxisFirstKeys[axis] + slot);
        // The slots past the last column give 0, and the null value below deletes their keys, so
        // columns of an earlier, longer axis do not come back.
        const int column = slot < static_cast<int>(axes_[axis].size()) ? axes_[axis][static_cast<size_t>(slot)] : 0;
        value.Format("%d", column);
        app->WriteProfileString(AxisSections[axis], key, column ? static_cast<const char*>(value) : nullptr);
      }
    CQelBaseDialog::OnOK();
    return;
  }
  const int selected = static_cast<int>(SendDlgItemMessage(tablesettings::Chosen, LB_GETCURSEL, 0, 0));
  // The edits belong to the selected row, or to the last one shown if nothing is selected.
  StoreNames(selected >= 0 ? selected : previousRow_);
  std::vector<int> columns;
  for (int column : ChosenColumns())
    if (!tablesettings::IsRankingExcluded(column)) columns.push_back(column);
  // Only a notice: nothing is cut here. NumberRankingItems takes no more rows once the command
  // numbers have run out.
  if (static_cast<int>(columns.size()) > tablesettings::MostRankingItems) {
    CString text;
    text.Format("自定义排名项目超过最大数(%i项),超过的将自动删除", tablesettings::MostRankingItems);
    ::MessageBox(GetSafeHwnd(), text, "提示", MB_OK);
  }
  std::vector<tablesettings::RankingRecord> rows;
  std::vector<CString> titles;
  for (int column : columns) {
    tablesettings::RankingRecord record{};
    const auto found = records_.find(column);
    // A column whose names were never touched keeps an empty record, and NumberRankingItems names
    // it by its title.
    if (found != records_.end()) record = found->second;
    record.column = column;
    rows.push_back(record);
    titles.push_back(Title(column));
  }
  if (app) {
    // The whole section is deleted first, since the keys are column ids and a removed column would
    // otherwise stay.
    app->WriteProfileString(tablesettings::RankingSection, nullptr, nullptr);
    for (tablesettings::RankingRecord& record : tablesettings::NumberRankingItems(rows, titles)) {
      CString key;
      key.Format("%i", record.column);
      app->WriteProfileBinary(tablesettings::RankingSection, key, reinterpret_cast<LPBYTE>(&record), sizeof record);
    }
  }
  records_.clear();
  CQelBaseDialog::OnOK();
}

namespace tablesettings_local {

// The program's table host with the column groups of a table's field
// command.
class SettingsTableHost : public CPageTableHost {
 public:
  bool RunTableSettingDialog(CWnd* grid) override {
    CDlgTableSetting dialog(AfxGetMainWnd(), tablesettings::GroupTemplate);
    // For a grid of another class the dialog opens without a group and without columns of its own.
    if (auto* table = dynamic_cast<CQVGridTable*>(grid)) {
      dialog.initialGroup = table->GetDefaultTabTitle();
      // Empty places among the table's columns are skipped, so dialog.tableColumns holds only real
      // ids, in the table's order.
      for (INT_PTR i = 0; i < table->m_ayColumnItem.GetSize(); ++i)
        if (ColumnItem* item = table->m_ayColumnItem[i]) dialog.tableColumns.push_back(item->columnId);
    }
    return dialog.DoModal() == IDOK;
  }
  // The column format of a table's column: the list shows the table's own
  // columns.
  bool RunColumnSettingDialog(CWnd* grid, const CString& source, const CString& field) override {
    std::vector<int> columns;
    // A grid of another class leaves the list empty, and the dialog then lists the source's fields
    // instead.
    if (auto* table = dynamic_cast<CQVGridTable*>(grid))
      for (INT_PTR i = 0; i < table->m_ayColumnItem.GetSize(); ++i)
        if (ColumnItem* item = table->m_ayColumnItem[i]) columns.push_back(item->columnId);
    return colsetting::RunColumnFormat(AfxGetMainWnd(), source, field, columns);
  }
};

SettingsTableHost& ProgramTableHost() {
  // InstallTableHost is given the address of this object, so it lives as a static and not as a
  // local of the caller.
  static SettingsTableHost host;
  return host;
}

}  // namespace tablesettings_local

namespace tablesettings_local {

// QUOTATION_COLUMN_FORMAT=<title>,<width>: the column format dialog says
// what it opened on, gives its field that title, width and the first
// colour item for the cell text, and ends with OK.
void InstallColumnFormatDemonstration() {
  const char* demo = getenv("QUOTATION_COLUMN_FORMAT");
  if (!demo || !*demo) return;
  const CString text = demo;
  const int comma = text.Find(',');
  // "Price,12" gives the title "Price" and the width "12". Without a comma the whole text is the
  // title and the width is empty.
  const CString title = comma < 0 ? text : text.Left(comma), width = comma < 0 ? CString() : text.Mid(comma + 1);
  // Title and width are captured by value, because the hook runs when a dialog opens, long after
  // this function has returned.
  CDlgTableColSetting::SetOpenedHook([title, width](CDlgTableColSetting& dialog) {
    CString caption, shown;
    dialog.GetWindowText(caption);
    dialog.GetDlgItemText(colsetting::TextEdit, shown);
    printf("Quotation: the column format dialog \"%s\" opened on %s with %d fields listed\n",
           platform::GbkToUtf8(caption.GetString()).c_str(), platform::GbkToUtf8(shown.GetString()).c_str(),
           static_cast<int>(dialog.ListedColumns().size()));
    fflush(stdout);
    HWND window = dialog.GetSafeHwnd();
    ::SetDlgItemText(window, colsetting::TextEdit, platform::Utf8ToGbk(title.GetString()).c_str());
    ::SendMessage(window, WM_COMMAND, MAKEWPARAM(colsetting::TextEdit, EN_CHANGE),
                  reinterpret_cast<LPARAM>(::GetDlgItem(window, colsetting::TextEdit)));
    // An empty width leaves the number that ShowField put there, so the column keeps its width.
    if (!width.IsEmpty()) ::SetDlgItemText(window, colsetting::WidthEdit, width);
    ::SendDlgItemMessage(window, colsetting::ColourList, CB_SETCURSEL, 1, 0);
    ::CheckDlgButton(window, colsetting::SameColourCheck, BST_CHECKED);
    ::PostMessage(window, WM_COMMAND, IDOK, 0);
  });
}

}  // namespace tablesettings_local

void InstallTableSettings() {
  tablesettings_local::InstallColumnFormatDemonstration();
  InstallTableHost(&tablesettings_local::ProgramTableHost());
  qshell::MarketPageServices services = qshell::GetMarketPageServices();
  // The earlier handler is kept in the new one, which passes on the dialogs it does not know.
  auto before = services.runToolDialog;
  services.runToolDialog = [before](const char* name, CWnd* parent, int argument) {
    if (name && strcmp(name, "CDlgTableSetting") == 0 &&
        argument == static_cast<int>(tablesettings::PageLinkTemplate)) {
      // the links of a page: only a page has them
      if (auto* page = dynamic_cast<CViewCutPage*>(parent)) {
        CDlgTableSetting dialog(page, tablesettings::PageLinkTemplate);
        dialog.DoModal();
      }
      // Returns for any parent, so a link request without a page shows no dialog and does not
      // reach the earlier handler.
      return;
    }
    if (name && strcmp(name, "CDlgTableSetting") == 0) {
      // the ranking menu names its template; the frame's other command is the star map
      const UINT mode = argument == static_cast<int>(tablesettings::RankingTemplate) ? tablesettings::RankingTemplate
                                                                                     : tablesettings::StarMapTemplate;
      CDlgTableSetting dialog(AfxGetMainWnd(), mode);
      dialog.DoModal();
      return;
    }
    if (before) before(name, parent, argument);
    else WriteRunLog(CString("the tool dialog ") + (name ? name : "") + " is not in this program");
  };
  // The services were changed in a local variable, so the new handler takes effect only with this
  // call.
  qshell::SetMarketPageServices(services);
}

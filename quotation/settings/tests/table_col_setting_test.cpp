// The column format dialog: the type and attribute entries of the format
// flags, one field edited and stored in ColProperty.cfg, every listed field
// at once (only what the user set changes), and the field chooser's
// "字段属性(&P)" opening it.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/user_test.h"
#include "quotation/chart/ChartItems.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/tests/modal_runner.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/grid/ColProperty.h"
#include "quotation/settings/TableColSetting.h"
#include "quotation/settings/TableSettings.h"

namespace table_col_setting_tests {

namespace t = platform::test;

// The buffer starts zeroed, so a window without a title, or a failed call, gives an empty string
// and not stray bytes.
std::string Caption(HWND window) {
  char text[128] = {};
  ::GetWindowText(window, text, sizeof text);
  return text;
}

// A control that does not exist reads as "", the same as an empty one. An expectation of ""
// therefore proves little unless the same id is read with text elsewhere, as the width edit is in
// the one-field test.
std::string ItemText(HWND dialog, int id) {
  char text[256] = {};
  ::GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

// Sends what the control itself would send to its dialog after a user action. SendMessage returns
// only when the dialog has handled it, so the tests can read the result on the next line.
void Command(HWND dialog, int id, int code) {
  ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

// Flips the box first and notifies second, because the dialog reads the new state while it handles
// BN_CLICKED. A box in the third, undetermined state is not BST_CHECKED, so one click makes it
// checked.
void Click(HWND dialog, int id) {
  ::CheckDlgButton(dialog, id, ::IsDlgButtonChecked(dialog, id) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
  Command(dialog, id, BN_CLICKED);
}

// CB_SETCURSEL moves the selection without any notification to the parent. Without the
// CBN_SELCHANGE sent by hand the dialog would not react, for example by enabling the absolute sort
// for a number type.
void Choose(HWND dialog, int combo, int index) {
  ::SendDlgItemMessage(dialog, combo, CB_SETCURSEL, index, 0);
  Command(dialog, combo, CBN_SELCHANGE);
}

// The stored line of a definition, as the column writer writes it.
std::string StoredLine(int id, const ColProperty& d) {
  char line[256];
  // The order is title, cell mask, data format, attributes, header format, colour, width. The
  // DWORD words are cast to int, so a word of all ones prints as -1 and not as 4294967295. The
  // CString needs its cast because snprintf takes untyped arguments.
  snprintf(line, sizeof line, "%d=%s;%d;%d;%d;%d;%d;%d\r\n", id, static_cast<const char*>(d.title),
           static_cast<int>(d.cellMask), static_cast<int>(d.dataFormat), static_cast<int>(d.attributes),
           static_cast<int>(d.headerFormat), d.colourIndex, static_cast<int>(d.width));
  return line;
}

}  // namespace table_col_setting_tests

using namespace table_col_setting_tests;

TEST(ColumnFormat, TypeAndAttributeEntriesMapToTheFormatFlags) {
  // Flags may carry several type bits, and the lowest entry whose bit is set is the answer:
  // 0x10000 with 0x40000 gives 0, not 2. Bit 0x8000000 accompanies entries 5 and 6 and means entry
  // 7 only when alone; flags without any type bit also read as 7.
  const struct {
    DWORD flags;
    int type;
  } types[] = {
      {0x10000 | 0x40000, 0},  // the first type bit set wins
      {0x20000, 1},
      {0x40000 | 0x800000, 2},
      {0x80000, 3},
      {0x100000, 4},
      {0x2000000 | 0x8000000, 5},
      {0x4000000 | 0x8000000, 6},
      {0x8000000, 7},
      {0, 7},
  };
  for (const auto& c : types) EXPECT_EQ(c.type, colsetting::TypeIndex(c.flags)) << std::hex << c.flags;
  // None of these bits lies in the type mask 0x0E1F0000, though 0x200000 and 0x800000 sit right
  // between its two halves. Together they make 0xA01475, so entry 2 must give 0xA41475.
  const DWORD kept = 0x1000 | 0x200000 | 0x800000 | 0x400 | 0x75;
  const DWORD set[8] = {0x10000, 0x20000, 0x40000, 0x80000, 0x100000, 0xA000000, 0xC000000, 0x8000000};
  for (int i = 0; i < 8; ++i) {
    // every type bit goes first, the other bits stay
    EXPECT_EQ(kept | set[i], colsetting::WithType(kept | 0x0E1F0000, i)) << i;
    // Going back from the flags must give the entry chosen. Entries 5 and 6 show why the order of
    // the tests in TypeIndex matters: 0xA000000 also contains the bit of entry 7.
    EXPECT_EQ(i, colsetting::TypeIndex(colsetting::WithType(kept, i))) << i;
  }
  // A combo box without a selection reports -1, which is how the type list stands when every field
  // is edited at once, so this value must pass through as no change.
  EXPECT_EQ(kept, colsetting::WithType(kept, -1)) << "no entry chosen changes nothing";

  // Bit 0x100 wins whatever else is set. Of the rest, 0x200, 0x400 and 0x800 count only when
  // alone, 0x600 is the pair of entry 4, and every other combination falls to entry 5, including
  // no bit at all.
  const struct {
    DWORD flags;
    int attribute;
  } attributes[] = {
      {0x100, 0}, {0x100 | 0x800, 0}, {0x200, 1}, {0x400, 2}, {0x800, 3},
      {0x600, 4}, {0xC00, 5},         {0xA00, 5}, {0xE00, 5}, {0, 5},
  };
  for (const auto& c : attributes) EXPECT_EQ(c.attribute, colsetting::AttributeIndex(c.flags)) << std::hex << c.flags;
  // Entry 5 is the catch-all when read but has one fixed form when written, 0xC00. Reading and
  // writing back is thus not neutral for flags such as 0xE00 or 0.
  const DWORD bits[6] = {0x100, 0x200, 0x400, 0x800, 0x600, 0xC00};
  // The input has all four attribute bits set, so the result shows that they are cleared before
  // the new ones go in: entry 4 turns 0x40F75 into 0x40675.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(0x40075u | bits[i], colsetting::WithAttribute(0x40075 | 0xF00, i)) << i;

  EXPECT_EQ(CString("ab"), colsetting::CutName("ab"));
  // The limit counts bytes, not characters. A plain single-byte name is simply cut after byte 31.
  EXPECT_EQ(31, colsetting::CutName(CString('x', 40)).GetLength());
  // 15 double-byte characters and one more: the 16th would need bytes 31 and 32
  const CString wide = CString("x") + CString("价价价价价价价价价价价价价价价价");
  // The single-byte x shifts the pairs: 1 + 15 × 2 = 31, so the limit falls exactly behind a whole
  // character and no byte is given up.
  EXPECT_EQ(31, colsetting::CutName(wide).GetLength());
  // Without the x, fifteen characters take 30 bytes and the next would be split at the limit. The
  // cut goes back to byte 30, as half a character would corrupt the stored name.
  EXPECT_EQ(CString("价价价价价价价价价价价价价价价"),
            colsetting::CutName(CString("价价价价价价价价价价价价价价价价")));
}

// One field: the dialog shows its definition, typing renames its row at
// once, and OK stores what the controls say through the column writer.
// Choosing another field first keeps what was typed for the one left.
TEST(ColumnFormat, OneFieldIsShownEditedAndStoredInTheColumnFile) {
  // The column file is read back through this folder at the end, so it has to exist before any
  // definition is loaded or stored.
  TempProgramFolder folder;
  InitColumnDefinitions();
  GetPublicData()->InitProperties();
  ASSERT_FALSE(GetPublicData()->GetColorList().empty());
  // The colour list of the dialog has "自动" as entry 0, so the colour at index 1 here is the one
  // chosen further down as entry 2.
  const ColorProperty* colour = GetPublicData()->GetColorList()[1];
  ColProperty* price = GetColProperty(ColumnId::Price);
  ASSERT_TRUE(price);
  // A word of -1 has every bit set. Left as it is, it would read as type 0 with all switches on,
  // and the single bits compared below would mean nothing.
  if (price->attributes == DWORD(-1)) price->attributes = GetDefaultAttributes(ColumnId::Price);
  const CString priceTitle = GetColTitle(ColumnId::Price);
  // Type 1 is a number type, for which the absolute sort must be enabled. BestWidth is set on
  // purpose so that the test can see the store clear it.
  price->attributes = colsetting::WithType(price->attributes, 1) | colsetting::BestWidth;
  // The width edit shows this saved width, not the working one, so a value of its own lets the
  // expectation of "10" tell the two apart.
  price->savedWidth = 10;
  // The script never touches this switch, so its state before the dialog, whichever it is, becomes
  // part of the expected flags.
  const DWORD fixedBefore = price->attributes & colsetting::Fixed;
  const CString nameTitle = GetColTitle(ColumnId::Name);
  CDlgTableColSetting dialog(nullptr);
  dialog.source = "股票行情字段";
  dialog.field = priceTitle;
  std::string shownText, shownWidth, renamedRow, okText;
  // These start at values the checks below would refuse, so a handler that never ran cannot pass
  // as a success.
  int shownType = -1, shownAttribute = -1, shownColour = -1, selected = 0;
  bool absoluteForNumber = false, absoluteForText = true, absoluteAfterFloat = false, sourceEnabled = false;
  t::SetModalHandler([&](HWND modal) {
    // The handler can be called again while the same dialog is up. The flag lets the script run
    // once, since a second pass would read the edited controls as the initial ones.
    static bool done = false;
    if (done) return;
    done = true;
    selected = dialog.SelectedColumn();
    // With the variable SETTINGS_PICTURES set to a path, the dialog is saved as a picture there,
    // before the edits change it.
    if (const char* picture = getenv("SETTINGS_PICTURES")) t::SaveWindowPNG(modal, picture);
    shownText = ItemText(modal, colsetting::TextEdit);
    shownWidth = ItemText(modal, colsetting::WidthEdit);
    shownType = int(::SendDlgItemMessage(modal, colsetting::TypeList, CB_GETCURSEL, 0, 0));
    shownAttribute = int(::SendDlgItemMessage(modal, colsetting::AttributeList, CB_GETCURSEL, 0, 0));
    shownColour = int(::SendDlgItemMessage(modal, colsetting::ColourList, CB_GETCURSEL, 0, 0));
    sourceEnabled = ::IsWindowEnabled(::GetDlgItem(modal, colsetting::SourceCombo));
    absoluteForNumber = ::IsWindowEnabled(::GetDlgItem(modal, colsetting::AbsoluteCheck));
    // the price column: a new name, width, type, alignments, colour and switches
    ::SetDlgItemText(modal, colsetting::TextEdit, "最新价");
    Command(modal, colsetting::TextEdit, EN_CHANGE);
    HWND list = ::GetDlgItem(modal, colsetting::FieldList);
    const int row = int(::SendMessage(list, LB_GETCURSEL, 0, 0));
    // LB_GETTEXT is given no buffer size and copies the whole row, so the array must be longer
    // than any row read into it.
    char text[64] = {};
    ::SendMessage(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text));
    renamedRow = text;
    ::SetDlgItemText(modal, colsetting::WidthEdit, "300");
    // From here on the price gets type entry 2, which is 0x40000, and attribute entry 4, which is
    // 0x600. Both differ from the bits it had as type 1, so the old type bit 0x20000 has to
    // disappear.
    Choose(modal, colsetting::TypeList, 2);
    Choose(modal, colsetting::AttributeList, 4);
    ::CheckRadioButton(modal, colsetting::FieldLeft, colsetting::FieldRight, colsetting::FieldCentre);
    ::CheckRadioButton(modal, colsetting::TextLeft, colsetting::TextRight, colsetting::TextLeft);
    Choose(modal, colsetting::ColourList, 2);
    ::CheckDlgButton(modal, colsetting::SameColourCheck, BST_CHECKED);
    ::CheckDlgButton(modal, colsetting::AbsoluteCheck, BST_CHECKED);
    // another field: the price keeps its edits; a text type disables the absolute sort
    for (int i = 0; i < int(::SendMessage(list, LB_GETCOUNT, 0, 0)); ++i)
      if (int(::SendMessage(list, LB_GETITEMDATA, i, 0)) == ColumnId::Name) ::SendMessage(list, LB_SETCURSEL, i, 0);
    // LB_SETCURSEL alone does not tell the dialog. This notification is the moment it takes over
    // the controls for the price and loads those of the name, so it must follow the last edit of
    // the price.
    Command(modal, colsetting::FieldList, LBN_SELCHANGE);
    absoluteForText = ::IsWindowEnabled(::GetDlgItem(modal, colsetting::AbsoluteCheck));
    Choose(modal, colsetting::TypeList, 2);
    absoluteAfterFloat = ::IsWindowEnabled(::GetDlgItem(modal, colsetting::AbsoluteCheck));
    // The type goes back to entry 0, because OK also stores the field now selected: the name has
    // to end with 0x10000, as checked below.
    Choose(modal, colsetting::TypeList, 0);
    okText = ItemText(modal, IDOK);
    ::SendMessage(modal, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(IDOK, quotetests::RunModalInHandler(dialog));
  // The handler refers to locals of this test and must be removed before they go out of scope.
  t::SetModalHandler(nullptr);
  EXPECT_EQ(ColumnId::Price, selected);
  EXPECT_EQ(std::string(priceTitle), shownText);
  EXPECT_EQ("10", shownWidth) << "the configured width";
  EXPECT_EQ(1, shownType);
  EXPECT_EQ(0, shownColour) << "自动";
  EXPECT_GE(shownAttribute, 0);
  EXPECT_TRUE(sourceEnabled);
  EXPECT_TRUE(absoluteForNumber);
  EXPECT_FALSE(absoluteForText);
  EXPECT_TRUE(absoluteAfterFloat);
  EXPECT_EQ("最新价", renamedRow) << "the row follows the typing";
  EXPECT_EQ("确定", okText);

  EXPECT_EQ(CString("最新价"), price->title);
  // The typed 300 is limited to 127. Keeping just its low byte would have given 300 - 256 = 44.
  EXPECT_EQ(127, price->width) << "a width past a byte is put right";
  EXPECT_EQ(127, price->savedWidth) << "the writer copies the working width";
  // Only the bits the script has an opinion on are compared. TypeMask and 0xF00 are taken whole,
  // so a type or attribute bit left over from before would fail the check too.
  EXPECT_EQ(0x40000u | 0x600u | colsetting::SameColour | colsetting::AbsoluteSort | fixedBefore,
            price->attributes &
                (colsetting::TypeMask | 0xF00 | colsetting::SameColour | colsetting::AbsoluteSort | colsetting::Fixed));
  EXPECT_EQ(0u, price->attributes & colsetting::BestWidth) << "one field stored clears the best width";
  // The low two bits hold the alignment, 0 for left and 1 for centre. The field radio buttons go
  // to the header format, the text ones to the data format.
  EXPECT_EQ(1u, price->headerFormat & 3);
  EXPECT_EQ(0u, price->dataFormat & 3);
  // What is stored is the id of the colour, not its position in the list.
  EXPECT_EQ(colour->id, price->colourIndex);
  EXPECT_EQ(nameTitle, GetColProperty(ColumnId::Name)->title);
  EXPECT_EQ(0x10000u, GetColProperty(ColumnId::Name)->attributes & colsetting::TypeMask);
  const std::string stored = ReadFileBytes(folder.Native("Setting/ColProperty.cfg"));
  EXPECT_NE(std::string::npos, stored.find("[股票行情字段]\r\n")) << stored;
  // The expected line is built from the definition in memory, so this also proves that file and
  // memory agree after OK.
  EXPECT_NE(std::string::npos, stored.find(StoredLine(ColumnId::Price, *price))) << stored;
  // The tests that call InitColumnDefinitions finish with this call, after their last look at a
  // definition.
  FreeColumnGroups(0);
}

// Every listed field: the controls start empty, "保存" stores and stays
// open, only what the user set changes (an untouched radio group leaves
// every alignment, a chosen one sets it on every field), the names stay,
// and "关闭" stores once more and ends the dialog as stored.
TEST(ColumnFormat, AllListedFieldsTakeOnlyWhatTheUserSet) {
  TempProgramFolder folder;
  InitColumnDefinitions();
  const std::vector<int> columns = {ColumnId::Code, ColumnId::Name, ColumnId::Price, ColumnId::Change};
  std::vector<DWORD> headerBefore, dataBefore, typeBefore;
  for (int id : columns) {
    // a definition's -1 words stand for the defaults the tables take
    if (GetColProperty(id)->headerFormat == DWORD(-1)) GetColProperty(id)->headerFormat = kDefaultHeaderFormat;
    // Left at -1, every column would count as Fixed, and the check that the price does not have
    // that switch could not hold.
    if (GetColProperty(id)->attributes == DWORD(-1)) GetColProperty(id)->attributes = GetDefaultAttributes(id);
    headerBefore.push_back(GetColProperty(id)->headerFormat);
    dataBefore.push_back(GetColProperty(id)->dataFormat);
    typeBefore.push_back(GetColProperty(id)->attributes & colsetting::TypeMask);
  }
  // The columns now differ in this switch. A dialog that wrote its undecided state to all of them
  // would either clear it here or set it on the price.
  GetColProperty(ColumnId::Change)->attributes |= colsetting::Fixed;
  const CString nameBefore = GetColProperty(ColumnId::Name)->title;
  CDlgTableColSetting dialog(nullptr);
  dialog.source = "股票行情字段";
  dialog.field = GetColTitle(ColumnId::Price);
  // With columns given, the list holds just these, in this order, and the source can no longer be
  // changed.
  dialog.columns = columns;
  std::vector<int> listed;
  std::vector<DWORD> headerUntouched, dataUntouched;
  std::string okText, cancelText, widthText;
  bool listEnabled = true, textEnabled = true, stillOpen = false, sourceEnabled = true;
  int typeShown = 0;
  t::SetModalHandler([&](HWND modal) {
    static bool done = false;
    if (done) return;
    done = true;
    listed = dialog.ListedColumns();
    sourceEnabled = ::IsWindowEnabled(::GetDlgItem(modal, colsetting::SourceCombo));
    // Switching to all fields empties the controls and renames the two buttons, so the texts are
    // read only after this click.
    Click(modal, colsetting::AllFieldsCheck);
    okText = ItemText(modal, IDOK);
    cancelText = ItemText(modal, IDCANCEL);
    widthText = ItemText(modal, colsetting::WidthEdit);
    typeShown = int(::SendDlgItemMessage(modal, colsetting::TypeList, CB_GETCURSEL, 0, 0));
    listEnabled = ::IsWindowEnabled(::GetDlgItem(modal, colsetting::FieldList));
    textEnabled = ::IsWindowEnabled(::GetDlgItem(modal, colsetting::TextEdit));
    ::SendMessage(modal, WM_COMMAND, IDOK, 0);
    // The message has been handled completely when SendMessage returns, so a dialog ended by it
    // would show here.
    stillOpen = ::IsWindow(modal) != FALSE;
    // Taken between the two stores: the first ran with nothing set by the user and must have left
    // both formats as they were.
    for (int id : columns) {
      headerUntouched.push_back(GetColProperty(id)->headerFormat);
      dataUntouched.push_back(GetColProperty(id)->dataFormat);
    }
    ::CheckRadioButton(modal, colsetting::FieldLeft, colsetting::FieldRight, colsetting::FieldCentre);
    ::CheckRadioButton(modal, colsetting::TextLeft, colsetting::TextRight, colsetting::TextLeft);
    ::SetDlgItemText(modal, colsetting::WidthEdit, "12");
    // The radio groups above were set without any notification, so the dialog has to look at their
    // state when it stores. The check box goes through Click and ends checked.
    Click(modal, colsetting::SameColourCheck);
    ::SendMessage(modal, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(IDOK, quotetests::RunModalInHandler(dialog)) << "closing stored every field";
  t::SetModalHandler(nullptr);
  EXPECT_EQ(columns, listed) << "the grid's own columns";
  EXPECT_FALSE(sourceEnabled);
  EXPECT_EQ("保存", okText);
  EXPECT_EQ("关闭", cancelText);
  EXPECT_EQ("", widthText);
  // No selection, the state WithType takes as leaving the type alone.
  EXPECT_EQ(-1, typeShown);
  EXPECT_FALSE(listEnabled);
  EXPECT_FALSE(textEnabled);
  EXPECT_TRUE(stillOpen) << "saving every field keeps the dialog open";
  EXPECT_EQ(headerBefore, headerUntouched);
  EXPECT_EQ(dataBefore, dataUntouched);
  for (size_t i = 0; i < columns.size(); ++i) {
    const ColProperty* d = GetColProperty(columns[i]);
    EXPECT_EQ(1u, d->headerFormat & 3) << columns[i];
    // All header bits but the two for the alignment must be as before, also where the columns
    // differed among themselves.
    EXPECT_EQ(headerBefore[i] & ~3u, d->headerFormat & ~3u) << columns[i];
    EXPECT_EQ(0u, d->dataFormat & 3) << columns[i] << ": a left alignment chosen for all is applied too";
    EXPECT_EQ(12, d->width) << columns[i];
    EXPECT_EQ(typeBefore[i], d->attributes & colsetting::TypeMask) << columns[i];
    EXPECT_TRUE(d->attributes & colsetting::SameColour) << columns[i];
    // Storing all fields leaves the best width on, whereas storing a single field clears it.
    EXPECT_TRUE(d->attributes & colsetting::BestWidth) << columns[i];
  }
  EXPECT_TRUE(GetColProperty(ColumnId::Change)->attributes & colsetting::Fixed) << "an untouched switch stays";
  EXPECT_FALSE(GetColProperty(ColumnId::Price)->attributes & colsetting::Fixed);
  EXPECT_EQ(nameBefore, GetColProperty(ColumnId::Name)->title) << "the names stay";
  FreeColumnGroups(0);
}

// The field chooser's "字段属性(&P)" opens the column format dialog on the
// selected available field of the source; after OK both lists show the
// new name.
TEST(ColumnFormat, TheFieldChoosersPropertyButtonOpensItOnTheSelectedField) {
  TempProgramFolder folder;
  // Column 10049 is the price. It is row 1 of the group, which is the row read from the chosen
  // list at the end.
  WriteFileBytes(folder.Native("Setting/TableColGroup.cfg"), "[我的]\r\n0=10058\r\n1=10049\r\n");
  InitColumnDefinitions();
  const std::string priceTitle(GetColTitle(ColumnId::Price));
  CDlgTableSetting chooser(nullptr, tablesettings::GroupTemplate);
  chooser.initialGroup = "我的";
  std::string opened, shownField, chosenRow, availableRow;
  bool propertyEnabled = false;
  // The steps are 0 for the chooser just opened, 1 for the button posted, 2 for the format dialog
  // answered and 3 for the rows read. Calls that do not fit the current step return without
  // effect. The index is kept, as the price is read from the same row after the rename.
  int step = 0, at = -1;
  HWND chooserWindow = nullptr;
  // the handler runs one modal at a time: the button is posted, and the
  // format dialog comes up at the next idle of its own loop
  t::SetModalHandler([&](HWND modal) {
    const std::string caption = Caption(modal);
    if (caption == "设置列格式") {
      if (step != 1) return;
      step = 2;
      opened = caption;
      shownField = ItemText(modal, colsetting::TextEdit);
      ::SetDlgItemText(modal, colsetting::TextEdit, "最新");
      ::SendMessage(modal, WM_COMMAND, IDOK, 0);
      return;
    }
    if (step == 0) chooserWindow = modal;
    // after the inner dialog the loop may name another window: the chooser is the one kept
    modal = chooserWindow;
    HWND available = ::GetDlgItem(modal, tablesettings::Available);
    if (step == 0) {
      step = 1;
      propertyEnabled = ::IsWindowEnabled(::GetDlgItem(modal, tablesettings::PropertyButton));
      // The row is found by its column id, because the text of a row may end in a mark.
      for (int i = 0; i < int(::SendMessage(available, LB_GETCOUNT, 0, 0)); ++i)
        if (int(::SendMessage(available, LB_GETITEMDATA, i, 0)) == ColumnId::Price) at = i;
      ::SendMessage(available, LB_SETCURSEL, at, 0);
      ::PostMessage(modal, WM_COMMAND, MAKEWPARAM(tablesettings::PropertyButton, BN_CLICKED),
                    reinterpret_cast<LPARAM>(::GetDlgItem(modal, tablesettings::PropertyButton)));
      return;
    }
    if (step != 2) return;
    step = 3;
    char text[64] = {};
    ::SendMessage(available, LB_GETTEXT, at, reinterpret_cast<LPARAM>(text));
    // Copied at once, since the same buffer takes the row of the other list next.
    availableRow = text;
    ::SendDlgItemMessage(modal, tablesettings::Chosen, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text));
    chosenRow = text;
    ::SendMessage(modal, WM_COMMAND, IDCANCEL, 0);
  });
  // The chooser itself is cancelled. The new name is in the column file all the same, because the
  // OK of the inner dialog stored it.
  quotetests::RunModalInHandler(chooser);
  t::SetModalHandler(nullptr);
  EXPECT_TRUE(propertyEnabled);
  EXPECT_EQ("设置列格式", opened);
  EXPECT_EQ(priceTitle, shownField) << "the selected field without its mark";
  // The asterisk marks an available field that is already chosen, so it must survive the rename,
  // while the chosen list shows the bare name.
  EXPECT_EQ("最新*", availableRow);
  EXPECT_EQ("最新", chosenRow);
  EXPECT_NE(std::string::npos, ReadFileBytes(folder.Native("Setting/ColProperty.cfg")).find("10049=最新;"));
  FreeColumnGroups(0);
}

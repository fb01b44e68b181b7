// The field chooser's ranking and star-map modes: the command ids of the
// ranking items, the fields never offered, and the star map's axes kept
// apart and stored in the profile.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/user_test.h"
#include "quotation/foundation/tests/modal_runner.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/grid/ColProperty.h"
#include "quotation/grid/TableHost.h"
#include "quotation/settings/TableSettings.h"
#include "quotation/shell/FrameMarketCommands.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/PageInfoSetting.h"
#include "quotation/views/TabManagerView.h"

namespace table_settings_tests {

namespace t = platform::test;

// The record starts zeroed and at most 31 bytes of each name are copied, so byte 32 stays a
// terminator. Both command ids are 0 until NumberRankingItems hands them out.
tablesettings::RankingRecord Row(int column, const char* descending = "", const char* ascending = "") {
  tablesettings::RankingRecord record{};
  record.column = column;
  strncpy(record.descending, descending, 31);
  strncpy(record.ascending, ascending, 31);
  return record;
}

}  // namespace table_settings_tests

using namespace table_settings_tests;

TEST(RankingItems, CommandIdsGoOutInRowOrderAndStopAtTheRangesEnd) {
  // The four rows cover both names, no name, a column nobody knows and an ascending name alone.
  // They take 27221 and 27222, then 27223, then 27224 for the row that is dropped, then 27225.
  const std::vector<tablesettings::RankingRecord> rows = {Row(10057, "涨幅降", "涨幅升"), Row(10050), Row(99999),
                                                          Row(10060, "", "量升")};
  // The titles run parallel to the rows. An empty one marks a column without a definition, which
  // is why row 99999 does not come back.
  const std::vector<tablesettings::RankingRecord> numbered =
      tablesettings::NumberRankingItems(rows, {"涨幅", "涨跌", "", "总量"});
  ASSERT_EQ(3u, numbered.size()) << "the unknown column is dropped";
  EXPECT_EQ(27221, numbered[0].descendingCommand);
  EXPECT_EQ(27222, numbered[0].ascendingCommand);
  EXPECT_EQ(27223, numbered[1].descendingCommand) << "a row of no names takes the column's title";
  EXPECT_STREQ("涨跌", numbered[1].descending);
  // A command id of 0 means that the item has no such entry. The title stands in for the
  // descending name only, never for the ascending one.
  EXPECT_EQ(0, numbered[1].ascendingCommand);
  EXPECT_EQ(0, numbered[2].descendingCommand);
  EXPECT_EQ(27225, numbered[2].ascendingCommand) << "the unknown row still took its id";

  std::vector<tablesettings::RankingRecord> many;
  std::vector<CString> titles;
  // At one id a row, the ids 27221 to 27279 would hold 59 rows. The first five rows have a
  // descending name and use two each, so the range is full earlier and the remaining rows are cut
  // off.
  for (int i = 0; i < 60; ++i) {
    many.push_back(Row(10000 + i, i < 5 ? "降" : ""));
    titles.push_back("字段");
  }
  const std::vector<tablesettings::RankingRecord> kept = tablesettings::NumberRankingItems(many, titles);
  EXPECT_LT(kept.size(), 59u) << "rows with a descending name use two ids";
  // The last row kept must still lie below 27280, the first id past the range.
  EXPECT_LT(kept.back().descendingCommand, 27280);
  // These columns are refused for the ranking. The star map has a list of its own, checked with
  // 10068 below.
  for (int column : {10047, 10058, 10073, 10075, 10074, 11080, 11081, 10152, 10153, 10125})
    EXPECT_TRUE(tablesettings::IsRankingExcluded(column)) << column;
  EXPECT_FALSE(tablesettings::IsRankingExcluded(10057));
  EXPECT_TRUE(tablesettings::IsStarMapExcluded(10068));
  EXPECT_FALSE(tablesettings::IsStarMapExcluded(10057));
}

// The X and Y axes keep their own fields across a switch; the fields never
// offered are not in the list; OK writes each axis's slots and deletes the
// empty ones.
TEST(StarMapFields, EachAxisKeepsItsFieldsAndOKStoresThemInTheProfile) {
  TempProgramFolder folder;
  CWinApp app("Quotation");
  const CString profile = folder.Windows("Setting/Orionel.ini");
  app.m_pszProfileName = profile;
  // The two X fields are stored with a gap between their keys. The dialog has to read them as a
  // list of two and write them back packed, which moves 10050 from 29199 to 29191.
  WriteFileBytes(folder.Native("Setting/Orionel.ini"), "[星空图X]\r\n29190=10057\r\n29199=10050\r\n");
  InitColumnDefinitions();
  CDlgTableSetting dialog(nullptr, tablesettings::StarMapTemplate);
  std::vector<int> xFirst, yShown, xAgain;
  bool excludedOffered = false;
  t::SetModalHandler([&](HWND modal) {
    static bool done = false;
    if (done) return;
    done = true;
    // The dialog opens on the X axis, so this is the list as read from the profile.
    xFirst = dialog.ChosenColumns();
    HWND available = ::GetDlgItem(modal, tablesettings::Available);
    const int count = int(::SendMessage(available, LB_GETCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
      const int column = int(::SendMessage(available, LB_GETITEMDATA, row, 0));
      // Gathers over all rows, so a single forbidden field anywhere in the list is enough to fail
      // the check.
      excludedOffered = excludedOffered || tablesettings::IsStarMapExcluded(column);
    }
    ::CheckRadioButton(modal, tablesettings::XRadio, tablesettings::YRadio, tablesettings::YRadio);
    ::SendMessage(modal, WM_COMMAND, MAKEWPARAM(tablesettings::YRadio, BN_CLICKED), 0);
    ::SendMessage(available, LB_SETCURSEL, 0, 0);
    // Adds the selected first row while Y is the current axis. The profile has no Y section, so
    // this must become its only field.
    dialog.Add();
    yShown = dialog.ChosenColumns();
    ::CheckRadioButton(modal, tablesettings::XRadio, tablesettings::YRadio, tablesettings::XRadio);
    ::SendMessage(modal, WM_COMMAND, MAKEWPARAM(tablesettings::XRadio, BN_CLICKED), 0);
    // Back on X, the list must be the one seen first: the field added under Y may neither show up
    // here nor have replaced anything.
    xAgain = dialog.ChosenColumns();
    ::SendMessage(modal, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(IDOK, quotetests::RunModalInHandler(dialog));
  t::SetModalHandler(nullptr);
  EXPECT_EQ((std::vector<int>{10057, 10050}), xFirst);
  EXPECT_FALSE(excludedOffered);
  // Must stop the test on failure, because the first element is used for the profile check below.
  ASSERT_EQ(1u, yShown.size());
  EXPECT_EQ(xFirst, xAgain);
  EXPECT_EQ(10057, int(app.GetProfileInt("星空图X", "29190", 0)));
  EXPECT_EQ(10050, int(app.GetProfileInt("星空图X", "29191", 0)));
  // The default of -1 is what comes back for a missing key, so it tells a deleted slot from one
  // stored as 0.
  EXPECT_EQ(-1, int(app.GetProfileInt("星空图X", "29199", -1))) << "an empty slot's key goes";
  // The Y axis starts at key 29211 in a section of its own, apart from the X keys that start at
  // 29190.
  EXPECT_EQ(yShown[0], int(app.GetProfileInt("星空图Y", "29211", 0)));
  FreeColumnGroups(0);
}

TEST(ColumnGroups, ANewGroupLeadsWithTheSequenceCodeAndNameColumns) {
  // The fields the group's source offers. The missing leading columns are taken from here, so
  // 10058 and 10047 have to be among them.
  const std::vector<int> stockFields = {10047, 10050, 10057, 10058};
  // A sequence column, 10073 or 10075, moves to the front. If neither 10058 nor 10047 is there,
  // both are inserted behind it, as {10075, 10057} becomes {10075, 10058, 10047, 10057}. If one is
  // there it is enough: the first case has 10047 and gets no 10058. The other columns keep their
  // order, and an empty list is refused.
  const struct {
    std::vector<int> columns, saved;
    bool ok;
  } cases[] = {
      {{10047, 10057, 10073}, {10073, 10047, 10057}, true},
      {{10057, 10073, 10050}, {10073, 10058, 10047, 10057, 10050}, true},
      {{10057, 10047, 10058}, {10058, 10047, 10057}, true},
      {{10075, 10057}, {10075, 10058, 10047, 10057}, true},
      {{}, {}, false},
  };
  for (const auto& c : cases) {
    // The function rearranges the list it is given, so it gets a copy and the case keeps its
    // input.
    std::vector<int> columns = c.columns;
    EXPECT_EQ(c.ok, tablesettings::ApplyLeadingColumns(columns, stockFields));
    // The content of the list is checked after a success only; what a refused call leaves in it is
    // not fixed here.
    if (c.ok) EXPECT_EQ(c.saved, columns);
  }
  std::vector<int> lonely = {10057};
  EXPECT_FALSE(tablesettings::ApplyLeadingColumns(lonely, {10050})) << "no code or name to be found";
  EXPECT_TRUE(tablesettings::IsSystemGroup("期货"));
  EXPECT_FALSE(tablesettings::IsSystemGroup("我的"));
}

// The dialog opens on the table's group; emptying a user group deletes it
// from the file at once; a system group left empty is refused on OK.
TEST(ColumnGroups, EmptyingAUserGroupDeletesItAndASystemGroupMustNotBeEmpty) {
  TempProgramFolder folder;
  const std::string file = folder.Native("Setting/TableColGroup.cfg");
  // Column 10047 occurs in the system group alone. That lets the last check search for this number
  // to show that the group has survived.
  WriteFileBytes(file, "[股票]\r\n0=10058\r\n1=10047\r\n[我的]\r\n0=10058\r\n1=10057\r\n");
  InitColumnDefinitions();
  std::vector<std::string> boxes;
  // Message boxes are answered here and written down as caption and text, so the test can check
  // which appeared and how often.
  t::SetMessageBoxHandler([&](const std::string& text, const std::string& caption, UINT) {
    boxes.push_back(caption + "|" + text);
    return IDOK;
  });
  CDlgTableSetting dialog(nullptr, tablesettings::GroupTemplate);
  dialog.initialGroup = "我的";
  std::vector<int> shown;
  std::string afterEmptying;
  bool stillOpen = false;
  t::SetModalHandler([&](HWND modal) {
    static bool done = false;
    if (done) return;
    done = true;
    shown = dialog.ChosenColumns();
    ::SendMessage(modal, WM_COMMAND, MAKEWPARAM(tablesettings::RemoveAllButton, BN_CLICKED), 0);
    // Read while the dialog is still open and before any OK, which proves that the deletion does
    // not wait for it.
    afterEmptying = ReadFileBytes(file);
    dialog.SelectGroup("股票");
    ::SendMessage(modal, WM_COMMAND, MAKEWPARAM(tablesettings::RemoveAllButton, BN_CLICKED), 0);
    ::SendMessage(modal, WM_COMMAND, IDOK, 0);
    // The OK just sent must have been refused, so the window still exists and the cancel that
    // follows is what ends the dialog.
    stillOpen = ::IsWindow(modal) != FALSE;
    ::SendMessage(modal, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(IDCANCEL, quotetests::RunModalInHandler(dialog));
  t::SetModalHandler(nullptr);
  t::SetMessageBoxHandler(nullptr);
  EXPECT_EQ((std::vector<int>{10058, 10057}), shown);
  EXPECT_EQ(std::string::npos, afterEmptying.find("我的")) << afterEmptying;
  EXPECT_NE(std::string::npos, afterEmptying.find("股票"));
  EXPECT_TRUE(stillOpen);
  // Exactly one box: emptying the user group did not bring up a question or an error, only the OK
  // on the empty system group did.
  EXPECT_EQ((std::vector<std::string>{"错误|系统字段分组不允许为空！"}), boxes);
  EXPECT_NE(std::string::npos, ReadFileBytes(file).find("10047")) << "the system group stays as it was";
  FreeColumnGroups(0);
}

// The dialog of a table lists the table's fields: the group's columns when
// the group file has the group, else the table's own (its built-in set),
// under the group's name, which OK then saves; columns no definition knows
// are left out.
TEST(ColumnGroups, TheChosenListShowsTheTablesGroupElseTheTablesOwnColumns) {
  // In the first case the file's group wins over the table's three columns. In the second the file
  // is empty, so the table's columns are used and 99999 drops out, leaving keys 0 to 2 without a
  // gap. In the third the file has a group, but under another name, which must not be taken
  // instead.
  struct Case {
    const char* file;
    const char* group;
    std::vector<int> table, shown;
    const char* saved;
  } cases[] = {
      {"[我的]\r\n0=10058\r\n1=10057\r\n",
       "我的",
       {10058, 10047, 10049},
       {10058, 10057},
       "[我的]\r\n0=10058\r\n1=10057"},
      {"", "黄金", {10058, 10047, 99999, 10049}, {10058, 10047, 10049}, "[黄金]\r\n0=10058\r\n1=10047\r\n2=10049"},
      {"[股票]\r\n0=10058\r\n", "黄金", {10047}, {10047}, "[黄金]\r\n0=10047"},
  };
  // Each case gets its own folder and loads the definitions anew, so that a group saved by one
  // case cannot be found by the next.
  for (const Case& c : cases) {
    TempProgramFolder folder;
    const std::string file = folder.Native("Setting/TableColGroup.cfg");
    WriteFileBytes(file, c.file);
    InitColumnDefinitions();
    CDlgTableSetting dialog(nullptr, tablesettings::GroupTemplate);
    dialog.initialGroup = c.group;
    dialog.tableColumns = c.table;
    std::vector<int> shown;
    CString group;
    t::SetModalHandler([&](HWND modal) {
      // The static belongs to the lambda and lives on through all turns of the loop. It therefore
      // remembers the window handled, as a plain flag would stay set after the first case and
      // leave the later dialogs unanswered.
      static HWND done = nullptr;
      if (done == modal) return;
      done = modal;
      shown = dialog.ChosenColumns();
      group = dialog.GroupName();
      ::SendMessage(modal, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(IDOK, quotetests::RunModalInHandler(dialog)) << c.group;
    t::SetModalHandler(nullptr);
    EXPECT_EQ(c.shown, shown) << c.group;
    EXPECT_STREQ(c.group, group) << c.group;
    // The expected text has no line end after its last entry, so it only fixes how the group
    // begins. The section name is the group asked for, also where the file did not have it before.
    EXPECT_NE(std::string::npos, ReadFileBytes(file).find(c.saved)) << ReadFileBytes(file);
    FreeColumnGroups(0);
  }
}

// The sources offer the grid's groups but the detail tables' and the
// internal one, so that a gold table's futures field taken out can be
// added again from "期货行情"; the star map offers the first four.
TEST(ColumnGroups, TheFuturesQuotesAreASourceAndAFieldTakenOutComesBack) {
  TempProgramFolder folder;
  const std::string file = folder.Native("Setting/TableColGroup.cfg");
  InitColumnDefinitions();
  // Reads the combo box row by row, so the expected lists below fix the order of the sources as
  // well as their names.
  auto sources = [](HWND modal) {
    std::vector<std::string> names;
    for (int i = 0; i < static_cast<int>(::SendDlgItemMessage(modal, tablesettings::SourceCombo, CB_GETCOUNT, 0, 0));
         ++i) {
      char text[64] = {};
      ::SendDlgItemMessage(modal, tablesettings::SourceCombo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      names.push_back(text);
    }
    return names;
  };
  // the available rows by column id, and whether each is marked chosen
  auto available = [](HWND modal) {
    // The pair keeps the id apart from the mark. A field can then be looked up without knowing its
    // title, and the trailing asterisk says whether it is in the chosen list.
    std::vector<std::pair<int, bool>> listed;
    HWND list = ::GetDlgItem(modal, tablesettings::Available);
    for (int i = 0; i < static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0)); ++i) {
      char text[128] = {};
      ::SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      const std::string row = text;
      listed.emplace_back(static_cast<int>(::SendMessage(list, LB_GETITEMDATA, i, 0)),
                          !row.empty() && row.back() == '*');
    }
    return listed;
  };
  CDlgTableSetting dialog(nullptr, tablesettings::GroupTemplate);
  dialog.initialGroup = "黄金";
  // There is no group file, so these become the chosen list. Row 3 is 10175, the field that is
  // taken out first and added again later.
  dialog.tableColumns = {10058, 10047, 10049, 10175, 10171};
  std::vector<std::string> offered;
  std::vector<std::pair<int, bool>> futures;
  std::vector<int> chosen;
  t::SetModalHandler([&](HWND modal) {
    static bool done = false;
    if (done) return;
    done = true;
    offered = sources(modal);
    ::SendDlgItemMessage(modal, tablesettings::Chosen, LB_SETCURSEL, 3, 0);
    ::SendMessage(modal, WM_COMMAND, MAKEWPARAM(tablesettings::RemoveButton, BN_CLICKED), 0);
    // The search starts before the first row, which is what -1 stands for, and matches the whole
    // text. The source is thus found by name and not by a position that another source could
    // shift.
    const int at = static_cast<int>(::SendDlgItemMessage(modal, tablesettings::SourceCombo, CB_FINDSTRINGEXACT,
                                                         static_cast<WPARAM>(-1), LPARAM("期货行情")));
    ::SendDlgItemMessage(modal, tablesettings::SourceCombo, CB_SETCURSEL, at, 0);
    ::SendMessage(modal, WM_COMMAND, MAKEWPARAM(tablesettings::SourceCombo, CBN_SELCHANGE), 0);
    // Read between taking the field out and adding it back, the only moment when 10175 is listed
    // without its mark.
    futures = available(modal);
    for (size_t row = 0; row < futures.size(); ++row)
      if (futures[row].first == 10175) ::SendDlgItemMessage(modal, tablesettings::Available, LB_SETCURSEL, row, 0);
    ::SendMessage(modal, WM_COMMAND, MAKEWPARAM(tablesettings::AddButton, BN_CLICKED), 0);
    chosen = dialog.ChosenColumns();
    ::SendMessage(modal, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(IDOK, quotetests::RunModalInHandler(dialog));
  t::SetModalHandler(nullptr);
  EXPECT_EQ((std::vector<std::string>{"股票行情字段", "股票扩展行情", "股本数据", "财务数据", "自定义", "期货行情",
                                      "资讯/EMAIL字段", "联动分析"}),
            offered);
  EXPECT_NE(futures.end(), std::find(futures.begin(), futures.end(), std::make_pair(10171, true))) << "chosen, marked";
  EXPECT_NE(futures.end(), std::find(futures.begin(), futures.end(), std::make_pair(10175, false))) << "taken out";
  // The field does not return to its old place: it is added at the end, so 10171 moves up to
  // position 3 and 10175 takes position 4.
  EXPECT_EQ((std::vector<int>{10058, 10047, 10049, 10171, 10175}), chosen);
  EXPECT_NE(std::string::npos,
            ReadFileBytes(file).find("[黄金]\r\n0=10058\r\n1=10047\r\n2=10049\r\n3=10171\r\n4=10175"))
      << ReadFileBytes(file);

  // A second dialog in the same test, to compare the sources. It is cancelled, so it stores
  // nothing over what was checked above.
  CDlgTableSetting stars(nullptr, tablesettings::StarMapTemplate);
  t::SetModalHandler([&](HWND modal) {
    static bool done = false;
    if (done) return;
    done = true;
    offered = sources(modal);
    ::SendMessage(modal, WM_COMMAND, IDCANCEL, 0);
  });
  quotetests::RunModalInHandler(stars);
  t::SetModalHandler(nullptr);
  EXPECT_EQ((std::vector<std::string>{"股票行情字段", "股票扩展行情", "股本数据", "财务数据"}), offered);
  FreeColumnGroups(0);
}

// A new field of the source "自定义" shows the picked indicator under the
// first free custom id and is stored; deleting it asks and removes its
// definition and stored line. Without a picker the buttons stay disabled.
TEST(ColumnGroups, NewAndDeletedCustomFields) {
  TempProgramFolder folder;
  WriteFileBytes(folder.Native("Setting/TableColGroup.cfg"), "[股票]\r\n0=10058\r\n");
  InitColumnDefinitions();
  std::vector<std::string> boxes;
  // The message box handler reads this variable at the time of each question, so changing it later
  // in the script changes the next answer from No to Yes.
  int answer = IDNO;
  t::SetMessageBoxHandler([&](const std::string& text, const std::string& caption, UINT) {
    boxes.push_back(caption + "|" + text);
    return answer;
  });
  CDlgTableSetting dialog(nullptr, tablesettings::GroupTemplate);
  bool enabledWithout = true, enabledWith = false, deleteBeforeSelection = true, deleteEnabled = false;
  std::vector<std::string> listed, afterNo, afterYes;
  std::string stored;
  auto rows = [](HWND modal) {
    std::vector<std::string> texts;
    HWND list = ::GetDlgItem(modal, tablesettings::Available);
    for (int i = 0; i < static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0)); ++i) {
      char text[128] = {};
      ::SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      texts.push_back(text);
    }
    return texts;
  };
  t::SetModalHandler([&](HWND modal) {
    static bool done = false;
    if (done) return;
    done = true;
    const int custom = static_cast<int>(::SendDlgItemMessage(modal, tablesettings::SourceCombo, CB_FINDSTRINGEXACT,
                                                             static_cast<WPARAM>(-1), LPARAM("自定义")));
    ::SendDlgItemMessage(modal, tablesettings::SourceCombo, CB_SETCURSEL, custom, 0);
    ::SendMessage(modal, WM_COMMAND, MAKEWPARAM(tablesettings::SourceCombo, CBN_SELCHANGE), 0);
    // Relies on no picker being installed when the test starts. The state is read after the source
    // has changed, so the disabled button is not just a matter of the wrong source.
    enabledWithout = ::IsWindowEnabled(::GetDlgItem(modal, tablesettings::NewFieldButton));
    // Installing the picker does not touch an open dialog. The source change is sent again after
    // it so that the dialog works out its buttons anew.
    tablesettings::SetIndicatorPicker([] { return CString("MACD"); });
    ::SendMessage(modal, WM_COMMAND, MAKEWPARAM(tablesettings::SourceCombo, CBN_SELCHANGE), 0);
    enabledWith = ::IsWindowEnabled(::GetDlgItem(modal, tablesettings::NewFieldButton));
    // A new field needs only the picker, but deleting needs a selected row as well, and after a
    // change of source there is none.
    deleteBeforeSelection = ::IsWindowEnabled(::GetDlgItem(modal, tablesettings::DeleteFieldButton));
    ::SendMessage(modal, WM_COMMAND, MAKEWPARAM(tablesettings::NewFieldButton, BN_CLICKED), 0);
    listed = rows(modal);
    // Read straight after the click: the new field is stored then, and since the dialog is later
    // cancelled, no OK could have done it.
    stored = ReadFileBytes(folder.Native("Setting/ColProperty.cfg"));
    ::SendDlgItemMessage(modal, tablesettings::Available, LB_SETCURSEL, 0, 0);
    ::SendMessage(modal, WM_COMMAND, MAKEWPARAM(tablesettings::Available, LBN_SELCHANGE), 0);
    deleteEnabled = ::IsWindowEnabled(::GetDlgItem(modal, tablesettings::DeleteFieldButton));
    ::SendMessage(modal, WM_COMMAND, MAKEWPARAM(tablesettings::DeleteFieldButton, BN_CLICKED), 0);
    // The first question was answered with No, so the list must be the same as before, row by row.
    afterNo = rows(modal);
    answer = IDYES;
    ::SendMessage(modal, WM_COMMAND, MAKEWPARAM(tablesettings::DeleteFieldButton, BN_CLICKED), 0);
    afterYes = rows(modal);
    ::SendMessage(modal, WM_COMMAND, IDCANCEL, 0);
  });
  quotetests::RunModalInHandler(dialog);
  t::SetModalHandler(nullptr);
  t::SetMessageBoxHandler(nullptr);
  // The picker outlives the dialog. If it stayed, a later run of the check without a picker would
  // find the button enabled.
  tablesettings::SetIndicatorPicker(nullptr);
  EXPECT_FALSE(enabledWithout) << "no formula library";
  EXPECT_TRUE(enabledWith);
  EXPECT_FALSE(deleteBeforeSelection);
  EXPECT_TRUE(deleteEnabled);
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ("MACD", listed.front()) << "the first custom id";
  EXPECT_NE(std::string::npos, stored.find("11324=MACD;")) << stored;
  // The format number is searched with a semicolon on both sides, so that it matches a whole entry
  // of the line and not a part of a longer number.
  EXPECT_NE(std::string::npos, stored.find(";" + std::to_string(tablesettings::CustomFieldFormat) + ";")) << stored;
  EXPECT_EQ(listed, afterNo) << "No keeps the field";
  EXPECT_EQ(listed.size() - 1, afterYes.size());
  // Deleting must reach three places: the list in the dialog, the definition in memory and the
  // line in the file. Each is checked on its own.
  EXPECT_FALSE(HasColumnDefinition(11324));
  EXPECT_EQ(std::string::npos, ReadFileBytes(folder.Native("Setting/ColProperty.cfg")).find("11324="));
  // Two boxes with the same text, one for the No and one for the Yes. Creating the field did not
  // ask anything.
  EXPECT_EQ((std::vector<std::string>{"提示| 您确定要删除该列吗？ ", "提示| 您确定要删除该列吗？ "}), boxes);
  FreeColumnGroups(0);
}

namespace table_settings_tests {

// A bare, invisible window that counts as a page frame. Registering it ties the window to its
// state, through which the pages and the page record are found, and the test fills that state
// directly.
class LinkFrame : public CWnd {
 public:
  LinkFrame() {
    CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 800, 600, nullptr, 0);
    RegisterPageFrame(this, &state);
  }
  ~LinkFrame() override {
    // The registration goes before the window does, so nobody can look up a frame that is half
    // gone. The state is a member and is destroyed only after this body, so it is valid for as
    // long as it is registered.
    UnregisterPageFrame(this);
    DestroyWindow();
  }
  CPageFrameState state;
};

// Returns the rows as shown, marks included, so the expectations can tell a linked page from one
// that is not.
std::vector<std::string> Rows(HWND dialog, int list) {
  std::vector<std::string> rows;
  HWND box = ::GetDlgItem(dialog, list);
  for (int i = 0; i < int(::SendMessage(box, LB_GETCOUNT, 0, 0)); ++i) {
    char text[128] = {};
    ::SendMessage(box, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    rows.push_back(text);
  }
  return rows;
}

}  // namespace table_settings_tests

// The link dialog of a page lists the other pages of its frame by number
// and name, those linked already chosen; OK stores the chosen ids and the
// page's own under the page's id in the frame's page record, which the page
// reads back. A window that is no page gets no dialog.
TEST(PageLinks, TheOtherPagesOfTheFrameAreChosenAndTheLinksStoredInThePageRecord) {
  TempProgramFolder folder;
  CQVPageInfoSetting* store = GetPageInfoSetting();
  // The store is shared by the whole process. Its file name is kept here and put back at the end,
  // otherwise later tests would work on a file in a folder that is gone.
  const CString storeFile = store->fileName;
  store->fileName = folder.Windows("页面设置.cfg");
  PageInfo record;
  record.name = "联动页";
  WriteFileBytes(folder.Native("页面设置.cfg"), "[联动页]\r\n描述=x\r\n");
  LinkFrame frame;
  frame.state.record = &record;
  // Declared after the frame, the views are destroyed before it, and the record declared earlier
  // outlives them all.
  CQVSplitViewBase first, second, third;
  ASSERT_TRUE(first.CreateView(&frame, CRect(0, 0, 400, 300), 1));
  ASSERT_TRUE(second.CreateView(&frame, CRect(0, 300, 400, 600), 2));
  ASSERT_TRUE(third.CreateView(&frame, CRect(400, 0, 800, 300), 3));
  // The order in this list gives the numbers shown in the dialog. The second page is left out of
  // its own list but still counts, so the others are 1 and 3.
  frame.state.pages = {&first, &second, &third};
  // the second page is linked with the third already
  WriteFileBytes(folder.Native("页面设置.cfg"), "[联动页]\r\n描述=x\r\n" + std::to_string(second.GetPageId()) + "=" +
                                                    std::to_string(third.GetPageId()) + "," +
                                                    std::to_string(second.GetPageId()) + "\r\n");
  // The parent window is the page whose links are edited, which is where the dialog takes the
  // caption and the key of the stored line from.
  CDlgTableSetting dialog(&second, tablesettings::PageLinkTemplate);
  std::string caption;
  std::vector<std::string> available, chosen;
  t::SetModalHandler([&](HWND modal) {
    static bool done = false;
    if (done) return;
    done = true;
    char text[128] = {};
    ::GetWindowText(modal, text, sizeof text);
    caption = text;
    available = Rows(modal, tablesettings::Available);
    chosen = Rows(modal, tablesettings::Chosen);
    ::SendDlgItemMessage(modal, tablesettings::Available, LB_SETCURSEL, 0, 0);
    // Adds the selected row 0, the first page, behind the third page that was linked already.
    dialog.Add();
    ::SendMessage(modal, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(IDOK, quotetests::RunModalInHandler(dialog));
  t::SetModalHandler(nullptr);
  auto title = [](CQVSplitViewBase& unit) {
    CString text;
    text.Format("分析单元：%i", unit.GetPageId());
    return std::string(text);
  };
  EXPECT_EQ("请给 \"" + title(second) + "\" 设定关联页面", caption);
  // Only the third page carries the mark, as these rows were read before the first page was added.
  EXPECT_EQ((std::vector<std::string>{"1、" + title(first), "3、" + title(third) + "*"}), available);
  EXPECT_EQ((std::vector<std::string>{"3、" + title(third)}), chosen);
  std::vector<int> linked;
  second.GetLinkedPageIds(linked);
  // The page's own id always comes last here: the new link goes in front of it, giving third,
  // first, second, and the line in the file has the same order.
  EXPECT_EQ((std::vector<int>{third.GetPageId(), first.GetPageId(), second.GetPageId()}), linked);
  const std::string stored = ReadFileBytes(folder.Native("页面设置.cfg"));
  EXPECT_NE(std::string::npos,
            stored.find(std::to_string(second.GetPageId()) + "=" + std::to_string(third.GetPageId()) + "," +
                        std::to_string(first.GetPageId()) + "," + std::to_string(second.GetPageId()) + "\r\n"))
      << stored;

  // the program's runner opens it only on a page
  const qshell::MarketPageServices saved = qshell::GetMarketPageServices();
  // Replaces the services of the whole process, which is why a copy was taken before and is put
  // back at the end.
  InstallTableSettings();
  int opened = 0;
  t::SetModalHandler([&](HWND modal) {
    ++opened;
    ::SendMessage(modal, WM_COMMAND, IDCANCEL, 0);
  });
  quotetests::RunInHandler([&] {
    // The frame is a registered page frame but not a page itself, so the runner must return
    // without opening anything.
    qshell::GetMarketPageServices().runToolDialog("CDlgTableSetting", &frame, tablesettings::PageLinkTemplate);
    return INT_PTR(0);
  });
  EXPECT_EQ(0, opened) << "no page, no dialog";
  quotetests::RunInHandler([&] {
    qshell::GetMarketPageServices().runToolDialog("CDlgTableSetting", &first, tablesettings::PageLinkTemplate);
    return INT_PTR(0);
  });
  t::SetModalHandler(nullptr);
  // The handler counts every dialog over both calls. A value of 1 therefore means one for the page
  // and still none for the frame.
  EXPECT_EQ(1, opened) << "the page's links, not the star map";
  qshell::SetMarketPageServices(saved);
  // Takes the table host out again as well, so that the next test starts without one.
  InstallTableHost(nullptr);
  store->fileName = storeFile;
}

// The ranking menu's OK writes one 76-byte record per item: the column id,
// the descending and ascending command ids, then the two 32-byte names.
TEST(RankingItems, OKWritesEachItemAsA76ByteRecordUnderItsColumnId) {
  TempProgramFolder folder;
  CWinApp app("Quotation");
  const CString profile = folder.Windows("Setting/Orionel.ini");
  app.m_pszProfileName = profile;
  InitColumnDefinitions();
  CDlgTableSetting dialog(nullptr, tablesettings::RankingTemplate);
  // the names typed for the row survive the field properties of another
  // field, whose dialog comes up at the next idle of its own loop
  int step = 0;
  HWND chooser = nullptr;
  t::SetModalHandler([&](HWND modal) {
    char caption[64] = {};
    ::GetWindowText(modal, caption, sizeof caption);
    if (std::string(caption) == "设置列格式") {
      if (step != 1) return;
      step = 2;
      ::SendMessage(modal, WM_COMMAND, IDOK, 0);
      return;
    }
    // Only the first window is remembered. After the inner dialog the handler may be given another
    // one, so all later messages go to the chooser kept here.
    if (step == 0) chooser = modal;
    HWND available = ::GetDlgItem(chooser, tablesettings::Available);
    if (step == 0) {
      step = 1;
      for (int i = 0; i < int(::SendMessage(available, LB_GETCOUNT, 0, 0)); ++i)
        if (int(::SendMessage(available, LB_GETITEMDATA, i, 0)) == 10057) ::SendMessage(available, LB_SETCURSEL, i, 0);
      // Adding the field makes it the current item, so the two names typed next belong to 10057.
      // The selection then moves to another available row, and the property dialog opens for that
      // one.
      dialog.Add();
      ::SetDlgItemText(chooser, tablesettings::DescendingEdit, "涨幅降");
      ::SetDlgItemText(chooser, tablesettings::AscendingEdit, "涨幅升");
      ::SendMessage(available, LB_SETCURSEL, 0, 0);
      ::PostMessage(chooser, WM_COMMAND, MAKEWPARAM(tablesettings::PropertyButton, BN_CLICKED),
                    reinterpret_cast<LPARAM>(::GetDlgItem(chooser, tablesettings::PropertyButton)));
      return;
    }
    if (step != 2) return;
    step = 3;
    ::SendMessage(chooser, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(IDOK, quotetests::RunModalInHandler(dialog));
  t::SetModalHandler(nullptr);
  LPBYTE data = nullptr;
  UINT bytes = 0;
  ASSERT_TRUE(app.GetProfileBinary(tablesettings::RankingSection, "10057", &data, &bytes));
  // 76 = 3 × 4 bytes for the numbers + 2 × 32 bytes for the names. The fixed offsets below hold
  // only for this size, so the test stops if it differs.
  ASSERT_EQ(76u, bytes);
  int32_t words[3];
  // Copied out because the profile returns plain bytes, with no promise that they may be read in
  // place as integers.
  memcpy(words, data, sizeof words);
  EXPECT_EQ(10057, words[0]);
  EXPECT_EQ(27221, words[1]);
  EXPECT_EQ(27222, words[2]);
  // The first name begins behind the three numbers, at byte 12, and the second 32 bytes later, at
  // byte 44.
  EXPECT_EQ(std::string("涨幅降"), std::string(reinterpret_cast<const char*>(data + 12)));
  EXPECT_EQ(std::string("涨幅升"), std::string(reinterpret_cast<const char*>(data + 44)));
  // Byte 43 is the last of the descending name, 12 + 31. It has to be zero, or the name could run
  // on into the ascending one.
  EXPECT_EQ(0, data[43]) << "each name ends inside its 32 bytes";
  EXPECT_EQ(3, step) << "the field properties opened and closed";
  // GetProfileBinary allocates the buffer with new[] and leaves it to the caller to free.
  delete[] data;
  FreeColumnGroups(0);
}

// The quote table's field sets: their menu entries and captions from the
// field-set file, which set a report tab uses (the profile, else the
// market's default), applying a set, and the grid-line and alignment
// commands.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>
#include <string>

#include "platform/paths.h"
#include "quotation/grid/QVGridTable.h"
#include "quotation/grid/TableHost.h"
#include "support.h"
#include "quotation/foundation/helpers/SystemPaths.h"

namespace {

// Gives quote tables a field-set file and a profile of their own, then checks which set they pick,
// show and store. SetUp writes the file and points the application at the profile before a test
// builds its first table. Table makes a two-column table and sets the kind, category and tab title
// that decide its current set. Applying a set or sending a menu command changes the profile, which
// Stored reads back. The last test adds a titled table and a frame host to follow an export and
// typed characters out of the table.
class FieldSets : public ::testing::Test {
 protected:
  void SetUp() override {
    profile = folder.path + "program.ini";
    app = &application;
    // The application keeps a bare pointer into this string's buffer, so profile has to stay alive
    // and unchanged while the test runs.
    app->m_pszProfileName = profile.GetString();
    std::ofstream sets(platform::NativePath(GetSettingFilePath("TableColGroup.cfg")), std::ios::binary);
    // Five entries, two entries and none: the three lengths a caption treats differently. The
    // second entry of the first set carries a further value after a comma, which does not show in
    // the caption.
    sets << "[黄金]\r\n1=10047\r\n2=10049,60\r\n3=10050\r\n4=10053\r\n5=10054\r\n"
         << "[两列]\r\n1=10047\r\n2=10049\r\n[空]\r\n";
    // With the three named sets this makes 23, enough to pass the menu's limit of 20.
    for (int i = 0; i < 20; ++i) sets << "[组" << i << "]\r\n1=10049\r\n";
  }
  // Members are destroyed in reverse order, so profile goes before application. Clearing the
  // pointer keeps the application from holding a freed buffer.
  void TearDown() override { app->m_pszProfileName = nullptr; }
  CQVGridTable* Table(short type, DWORD kind, const char* tab) {
    CQVGridTable* table = new CQVGridTable;
    table->AddColumn(ColumnId::Name);
    table->AddColumn(ColumnId::Price);
    // An ASSERT can't be used in a function that returns a value, so a failed Create is recorded
    // and the function goes on.
    EXPECT_NE(0u, table->Create(CRect(0, 0, 400, 300), &host, 0));
    GridTableInit setup;
    table->InitTable(setup);
    table->SetSettingKind(kind);
    table->SetSettingCategory(type);
    table->m_strTabTitle = tab;
    return table;
  }
  // The default "-" tells a missing entry from one stored as empty text.
  CString Stored(const char* section, const char* key) { return app->GetProfileString(section, key, "-"); }

  TestLook look;
  TempProgramFolder folder;
  HostWindow host;
  CWinApp application;  // the program's profile, for this test only
  CWinApp* app = nullptr;
  CString profile;
};

TEST_F(FieldSets, TheMenuListsTwentySetsWithTheirFirstColumns) {
  CQVGridTable* table = Table(0x6100, 0x100, "行情");
  CString caption;
  // A caption names at most three columns and adds dots when the set has more.
  table->GetFieldSetCaption(&caption, "黄金");
  EXPECT_EQ(std::string(caption), "名称,现价,涨跌...");
  table->GetFieldSetCaption(&caption, "两列");
  EXPECT_EQ(std::string(caption), "名称,现价");
  table->GetFieldSetCaption(&caption, "空");
  EXPECT_EQ(std::string(caption), "");

  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  table->AppendFieldSetMenu(&menu);
  ASSERT_EQ(menu.GetMenuItemCount(), 20) << "the 21st and later sets get no entry";
  EXPECT_EQ(menu.GetMenuItemID(0), 27448u);
  // Ids run on from 27448 in the order of the file, so the twentieth entry is 27448 + 19.
  EXPECT_EQ(menu.GetMenuItemID(19), 27467u);
  CString text;
  menu.GetMenuString(27448, text, MF_BYCOMMAND);
  EXPECT_EQ(std::string(text), "黄金:名称,现价,涨跌...");
  EXPECT_TRUE(menu.GetMenuState(27448, MF_BYCOMMAND) & MF_CHECKED) << "the market's default is the current set";
  EXPECT_FALSE(menu.GetMenuState(27449, MF_BYCOMMAND) & MF_CHECKED);
}

TEST_F(FieldSets, ATabWithoutAStoredSetTakesItsMarketsDefault) {
  struct Case {
    // An int, because 0x8100 does not fit a short and the braces would refuse to narrow it. The
    // loop casts it explicitly.
    int type;
    DWORD kind;
    const char* name;
  } cases[] = {
      {0x6100, 0x100, "黄金"}, {0x1101, 0x200, "股票"}, {0x1101, 0x300, "股票"}, {0x4100, 0x100, "期货"},
      {0x5101, 0x100, "股票"}, {0x5201, 0x100, "期货"}, {0x2100, 0x100, "港股"}, {0x8100, 0x100, "外汇"},
      {0x1104, 0x100, "基金"}, {0x1108, 0x100, "基金"}, {0x1103, 0x100, "债券"}, {0x1100, 0x100, "股票"},
      {0x7100, 0x100, "股票"}, {0x1101, 0x100, "股票"}, {0x1202, 0x100, "股票"},
  };
  // The first digit of the category does not settle the default alone: 0x5101 takes 股票 and 0x5201
  // takes 期货, while 0x1103 and 0x1104 part into 债券 and 基金.
  for (const Case& c : cases) {
    CQVGridTable* table = Table(static_cast<short>(c.type), c.kind, "行情");
    CString name;
    // 0 says that nothing is stored for the tab. The name is still filled, with the market's
    // default and not with the 缺省 passed in.
    EXPECT_EQ(table->LoadTabTitle(&name, "缺省"), 0) << std::hex << c.type;
    EXPECT_EQ(std::string(name), c.name) << std::hex << c.type << " " << c.kind;
    // The table is deleted with its window, so the pointer is dead after this line.
    table->DestroyWindow();
  }

  CQVGridTable* untitled = Table(0x6100, 0x100, "");
  EXPECT_EQ(std::string(untitled->GetDefaultTabTitle()), "");
  untitled->SaveTabTitle("两列");
  EXPECT_EQ(std::string(Stored("报表TAB对应的抬头", "")), "-") << "a table without tab stores nothing";

  CQVGridTable* table = Table(0x6100, 0x100, "行情");
  // Written straight to the profile, past the table, to show how a stored 缺省 is read.
  app->WriteProfileString("报表TAB对应的抬头", "行情", "缺省");
  EXPECT_EQ(std::string(table->GetDefaultTabTitle()), "黄金") << "缺省 reads as the market's default";
}

TEST_F(FieldSets, ApplyingASetStoresItForTheTab) {
  CQVGridTable* table = Table(0x6100, 0x100, "行情");
  const int columns = table->GetColumnItemCount();
  // An unknown name and a set without entries are both refused before the columns or the profile
  // are touched.
  EXPECT_EQ(table->ApplyFieldSet("没有"), 0);
  EXPECT_EQ(table->ApplyFieldSet("空"), 0) << "a set without entries";
  EXPECT_EQ(table->GetColumnItemCount(), columns) << "nothing changes";
  EXPECT_EQ(std::string(Stored("报表TAB对应的抬头", "行情")), "-");

  EXPECT_EQ(table->ApplyFieldSet("两列"), 1);
  // The title is stored in two sections, both under the tab's name, and the two have to agree.
  EXPECT_EQ(std::string(Stored("报表TAB对应的抬头", "行情")), "两列");
  EXPECT_EQ(std::string(Stored("6000-报表标签设置", "行情")), "两列");
  CString name;
  EXPECT_EQ(table->LoadTabTitle(&name, "缺省"), 1);
  EXPECT_EQ(std::string(name), "两列");
  EXPECT_EQ(table->ApplyFieldSet("缺省"), 1) << "the table's own layout always exists";

  // Picks 两列 by its place in the file, after 缺省 was applied in between.
  table->OnTableCommand(27449);
  EXPECT_EQ(std::string(Stored("报表TAB对应的抬头", "行情")), "两列") << "the menu's second entry";
}

TEST_F(FieldSets, GridLineAndAlignmentCommands) {
  CQVGridTable* table = Table(0x6100, 0x100, "");
  struct Case {
    UINT command;
    DWORD bits;
  } cases[] = {{27435, 0x2}, {27436, 0x4}, {27437, 0x8}, {27438, 0x4001}};
  for (const Case& c : cases) {
    table->OnTableCommand(c.command);
    // Comparing the whole group shows that a command also clears the bits of the one before it.
    EXPECT_EQ(table->GetGridStyle() & GridStyle::LineGroup, c.bits) << c.command;
  }
  // The format is read from cell (1, 1) below, so row 1 has to exist.
  table->SetRowCount(3);
  // The alignment commands act on the column held here. No menu is opened in this test, so it is
  // set by hand.
  table->m_nMenuColumn = 1;
  // The alignment is the column definition's, which every table of the
  // program shares: it goes back as it was for the tests after this one.
  ColumnItem* item = table->GetColumnItem(1);
  ASSERT_NE(item, nullptr);
  ColProperty* property = item->GetProperty();
  ASSERT_NE(property, nullptr);
  // A failing ASSERT leaves the test early, so the old format is put back by a destructor, which
  // runs on that path too.
  struct KeepFormat {
    ColProperty* property;
    DWORD saved;
    ~KeepFormat() { property->dataFormat = saved; }
  } keep{property, property->dataFormat};
  struct Align {
    UINT command;
    DWORD bits;
  } aligns[] = {{27440, 0x2}, {27441, 0x1}, {27439, 0x0}};
  for (const Align& a : aligns) {
    table->OnTableCommand(a.command);
    DWORD* format = table->GetFormatRef(1, 1);
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(*format & 0x3, a.bits) << a.command;
  }
}

// The export builds its file name from this title, which makes the expected name 黄金报价.TXT.
class TitledTable : public CQVGridTable {
 public:
  CString GetTitle() override { return "黄金报价"; }
};

// A child frame that keeps the characters it is sent.
class CharFrame : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CHAR) chars.push_back({wParam, lParam});
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<std::pair<WPARAM, LPARAM>> chars;
};

// Registers itself for its own lifetime, so the table finds a host just while this object exists.
// The frame starts as null, which is the first case the test sends a character to.
class FrameHost : public TableHost {
 public:
  FrameHost() { InstallTableHost(this); }
  ~FrameHost() override { InstallTableHost(nullptr); }
  CWnd* GetActiveChildFrame() override { return frame; }
  CWnd* frame = nullptr;
};

TEST_F(FieldSets, TheTextExportNamesItsFileAfterTheTitleAndTypedCharactersGoToTheFrame) {
  TitledTable* table = new TitledTable;
  table->AddColumn(ColumnId::Name);
  ASSERT_NE(0u, table->Create(CRect(0, 0, 400, 300), &host, 0));
  GridTableInit setup;
  setup.rows = 2;
  table->InitTable(setup);
  table->SetItemText(1, 0, "Au99.99");
  CString folderPath;
  table->GetExportFolder(&folderPath);
  EXPECT_EQ(1, table->ExportToText());
  // Folder and name are joined without a separator, so the folder has to come with its closing
  // one.
  std::ifstream in(platform::NativePath(folderPath + "黄金报价.TXT"), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Au99.99"), std::string::npos) << text;

  // a character typed on the table, also with Alt, goes to the active
  // child frame, which opens the keyboard wizard with it
  FrameHost frames;
  table->SendMessage(WM_CHAR, '6', 1);  // no frame: nothing
  CharFrame frame;
  ASSERT_TRUE(frame.Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), &host, 2));
  frames.frame = &frame;
  table->SendMessage(WM_CHAR, '6', 1);
  table->SendMessage(WM_CHAR, 'a', 1);
  // CharFrame records WM_CHAR alone, so this arrives there only if the table turns the Alt
  // character into a plain one.
  table->SendMessage(WM_SYSCHAR, 'k', 0x20000001);
  // Three and not four: the character sent before there was a frame is dropped, not kept for
  // later.
  ASSERT_EQ(frame.chars.size(), 3u);
  const WPARAM typed[] = {'6', 'a', 'k'};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(frame.chars[i].first, typed[i]) << i;
    // The incoming value, 1 or 0x20000001, is not passed on; the frame gets one fixed value
    // instead. The cast compares the low 32 bits whatever the width of LPARAM.
    EXPECT_EQ(static_cast<DWORD>(frame.chars[i].second), 0xFFFF0000u) << i;
  }
}

}  // namespace

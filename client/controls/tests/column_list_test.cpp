// Lists from their column files: order, alignment and widths of the user's
// columns, the English captions and widths with their Chinese fallbacks, the
// default file and the columns written back; the design mode that renames a
// column on a header click and saves on close; the direction column of a
// position list, image cells, and the companion window beside the drawn
// horizontal bar.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "client/controls/ListControl.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/LanguageMgr.h"
#include "client/controls/ColumnEditor.h"
#include "support.h"

namespace {
constexpr int kColumnListId = 100;

// A column file in a folder of its own, removed afterwards.
class ColumnFile {
 public:
  ColumnFile() {
    std::string pattern = ::testing::TempDir() + "/lists_XXXXXX";
    m_folder = mkdtemp(&pattern[0]) ? pattern : ::testing::TempDir();
    m_path = m_folder + "/quote.ini";
  }
  ~ColumnFile() {
    ::unlink(m_path.c_str());
    ::rmdir(m_folder.c_str());
  }
  void Write(const std::map<std::string, std::string>& values) const {
    for (const auto& value : values)
      ::WritePrivateProfileStringA("Info", value.first.c_str(), value.second.c_str(), m_path.c_str());
  }
  std::string Read(const char* key) const {
    char buffer[2000] = {0};
    ::GetPrivateProfileStringA("Info", key, "", buffer, sizeof buffer, m_path.c_str());
    return buffer;
  }
  CString Path() const { return m_path.c_str(); }

 private:
  std::string m_folder;
  std::string m_path;
};

// Three known columns: code (left), price (right), change (centre).
const std::map<std::string, std::string> kQuoteColumns = {
    {"AllColumnIDs", "code∧price∧change∧"},
    {"AllColumnNames", "代码∧最新价∧涨跌∧"},
    {"AllColumnNamesEn", "Code∧Last∧Change∧"},
    {"AllColumnWidths", "60∧80∧70∧"},
    {"AllColumnWidthsEn", "65∧85∧75∧"},
    {"AllColumnAligns", "0∧1∧2∧"},
    {"UserColumnIndexs", "2∧0∧1∧"},
};

struct ShownColumn {
  std::string caption;
  int format;
  int width;
  bool operator==(const ShownColumn& other) const {
    return caption == other.caption && format == other.format && width == other.width;
  }
};

std::ostream& operator<<(std::ostream& out, const ShownColumn& column) {
  return out << column.caption << "/" << column.format << "/" << column.width;
}

std::vector<ShownColumn> Columns(CListControl& list) {
  std::vector<ShownColumn> columns;
  CListControl::ColumnLook look;
  for (int column = 0; list.ReadColumn(column, look); ++column)
    columns.push_back(ShownColumn{look.caption.GetString(), look.format & LVCFMT_JUSTIFYMASK, look.width});
  return columns;
}

// The client's language and design mode, restored afterwards.
class ClientOptions {
 public:
  ClientOptions(int language, bool designMode)
      : m_language(CConfigMgr::Instance().GetLanguage()), m_design(CConfigMgr::Instance().m_SetListcfg) {
    CConfigMgr::Instance().SetLanguage(language);
    CConfigMgr::Instance().m_SetListcfg = designMode;
  }
  ~ClientOptions() {
    CConfigMgr::Instance().SetLanguage(m_language);
    CConfigMgr::Instance().m_SetListcfg = m_design;
  }

 private:
  int m_language;
  bool m_design;
};

template <class List>
void CreateList(List& list, CWnd& parent, CRect rect = CRect(0, 0, 300, 200)) {
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, rect, &parent, kColumnListId));
}
}  // namespace

TEST(ColumnFile, UserColumnsInTheirOrderWithAlignmentAndWidth) {
  ColumnFile file;
  file.Write(kQuoteColumns);
  ParentWindow parent;
  CListCtlEx list;
  CreateList(list, parent);
  ASSERT_TRUE(list.LoadColumns(file.Path()));
  // The first shown column may be centred or right-aligned.
  EXPECT_EQ(Columns(list), (std::vector<ShownColumn>{{"涨跌", 2, 70}, {"代码", 0, 60}, {"最新价", 1, 80}}));
  EXPECT_EQ(list.GetColumnKey(0), CString("change"));
  EXPECT_EQ(list.FindColumnById("price"), 2);
  EXPECT_EQ(list.GetConfigPath(), file.Path());
  EXPECT_TRUE(::IsWindow(list.GetVerticalBar().GetSafeHwnd()));

  // Two of three, the third first.
  file.Write({{"UserColumnIndexs", "2∧0∧"}});
  list.ResetList();
  ASSERT_TRUE(list.LoadColumns(file.Path()));
  EXPECT_EQ(Columns(list), (std::vector<ShownColumn>{{"涨跌", 2, 70}, {"代码", 0, 60}}));
}

TEST(ColumnFile, EmptyChoicesMissingCaptionsAndIndexesOutOfRange) {
  ColumnFile file;
  file.Write(kQuoteColumns);
  file.Write({{"UserColumnIndexs", ""}});
  ParentWindow parent;
  CListCtlEx list;
  CreateList(list, parent);
  EXPECT_TRUE(list.LoadColumns(file.Path()));
  EXPECT_EQ(list.GetColumnCount(), 0);

  // An index the user's file names but no list has is left out.
  file.Write({{"UserColumnIndexs", "1∧7∧-1∧0∧"}});
  EXPECT_TRUE(list.LoadColumns(file.Path()));
  EXPECT_EQ(Columns(list), (std::vector<ShownColumn>{{"最新价", 1, 80}, {"代码", 0, 60}}));
  EXPECT_EQ(list.GetColumnKey(1), CString("code"));

  // A shorter width list leaves its column out as well.
  list.ResetList();
  file.Write({{"UserColumnIndexs", "0∧2∧"}, {"AllColumnWidths", "60∧80∧"}});
  EXPECT_TRUE(list.LoadColumns(file.Path()));
  EXPECT_EQ(Columns(list), (std::vector<ShownColumn>{{"代码", 0, 60}}));

  list.ResetList();
  file.Write({{"AllColumnNames", ""}});
  EXPECT_FALSE(list.LoadColumns(file.Path()));
  EXPECT_EQ(list.GetColumnCount(), 0);
}

TEST(ColumnFile, EnglishCaptionsAndWidthsFallBackToTheChineseOnes) {
  struct Case {
    const char* name;
    int language;
    std::map<std::string, std::string> changes;
    std::vector<ShownColumn> shown;
  } cases[] = {
      {"Chinese", 0, {}, {{"涨跌", 2, 70}, {"代码", 0, 60}, {"最新价", 1, 80}}},
      {"English", 1, {}, {{"Change", 2, 75}, {"Code", 0, 65}, {"Last", 1, 85}}},
      {"English without captions",
       1,
       {{"AllColumnNamesEn", ""}},
       {{"涨跌", 2, 75}, {"代码", 0, 65}, {"最新价", 1, 85}}},
      {"English without widths", 1, {{"AllColumnWidthsEn", ""}}, {{"Change", 2, 70}, {"Code", 0, 60}, {"Last", 1, 80}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClientOptions options(c.language, false);
    ColumnFile file;
    file.Write(kQuoteColumns);
    file.Write(c.changes);
    ParentWindow parent;
    CMulLanListCtl list;
    CreateList(list, parent);
    ASSERT_TRUE(list.LoadColumns(file.Path()));
    EXPECT_EQ(Columns(list), c.shown);
    EXPECT_EQ(list.GetLanguage(), c.language);
  }
}

// The English caption of a column nobody named yet: its key in words.
TEST(ColumnFile, TheEnglishCaptionsAreTheKeysInWords) {
  const struct {
    const char *key, *caption, *english;
  } cases[] = {
      {"remainAmount", "剩余手数", "Remain Amount"},
      {"exch_date", "交易日期", "Exch Date"},
      {"instID", "合约代码", "Inst ID"},
      {"localOrderNo", "本地报单号", "Local Order No"},
      {"Seq", "序号", "Seq"},
      {"", "名称", "名称"},
      {"_a__b_", "x", "A B"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(std::string(CListCtlEx::EnglishCaptionOfKey(c.key, c.caption).GetString()), c.english) << c.key;
}

TEST(ColumnFile, DefaultFileAndColumnsWrittenBack) {
  ColumnFile file;
  EXPECT_EQ(CListCtlEx::WriteDefaultColumns(file.Path(), {"a", "b"}, {"甲"}), 0);
  EXPECT_EQ(CListCtlEx::WriteDefaultColumns(file.Path(), {}, {}), 0);
  ASSERT_EQ(CListCtlEx::WriteDefaultColumns(file.Path(), {"code", "name"}, {"代码", "名称"}), 1);
  const std::map<std::string, std::string> written = {
      {"AllColumnIDs", "code∧name∧"},     {"AllColumnNames", "代码∧名称∧"},
      {"AllColumnNamesEn", "Code∧Name∧"}, {"AllColumnWidths", "100∧100∧"},
      {"AllColumnWidthsEn", "120∧120∧"},  {"AllColumnAligns", "0∧0∧"},
      {"DefaultColumnIndexs", "0∧1∧"},    {"ShowFlag", "0∧0∧"},
      {"UserColumnIndexs", "0∧1∧"},
  };
  for (const auto& value : written) EXPECT_EQ(file.Read(value.first.c_str()), value.second) << value.first;

  // The user's columns are shown in reverse; their edits go back to the
  // entries they came from, a locked column's width stays.
  ClientOptions options(0, false);
  file.Write({{"UserColumnIndexs", "1∧0∧"}});
  ParentWindow parent;
  CMulLanListCtl list;
  CreateList(list, parent);
  ASSERT_TRUE(list.LoadColumns(file.Path()));
  list.SetColumnWidth(0, 150);
  LVCOLUMN renamed{};
  renamed.mask = LVCF_TEXT | LVCF_FMT;
  renamed.pszText = const_cast<char*>("简称");
  renamed.fmt = LVCFMT_RIGHT;
  list.SetColumn(0, &renamed);
  list.HideColumn("code");
  list.SaveColumns(file.Path());
  EXPECT_EQ(file.Read("AllColumnNames"), "代码∧简称∧");
  EXPECT_EQ(file.Read("AllColumnWidths"), "100∧150∧");
  EXPECT_EQ(file.Read("AllColumnAligns"), "0∧1∧");
  EXPECT_EQ(file.Read("UserColumnIndexs"), "1∧0∧");
  EXPECT_EQ(file.Read("AllColumnNamesEn"), "Code∧Name∧");

  // In English the English entries take the columns as shown (the list
  // reads its English captions and widths first).
  ClientOptions english(1, false);
  list.SaveColumns(file.Path());
  EXPECT_EQ(file.Read("AllColumnNamesEn"), "代码∧简称∧");
  EXPECT_EQ(file.Read("AllColumnWidthsEn"), "120∧150∧");

  // A file whose choice no longer matches the columns is left alone.
  file.Write({{"UserColumnIndexs", "0∧"}});
  list.SetColumnWidth(0, 33);
  list.SaveColumns(file.Path());
  EXPECT_EQ(file.Read("AllColumnWidthsEn"), "120∧150∧");
  list.SaveColumns("");
}

// The column editor the shell installs, as a test answers it.
struct EditorAnswer {
  bool confirm = false;
  CString caption;
  int alignment = 0;
  int calls = 0;
  CString shown;
  int shownAlignment = -1;
};

void InstallAnswer(EditorAnswer& answer) {
  InstallColumnEditor([&answer](ColumnEditRecord& record, CWnd*) {
    ++answer.calls;
    answer.shown = record.caption;
    answer.shownAlignment = record.alignment;
    if (!answer.confirm) return false;
    record.caption = answer.caption;
    record.alignment = answer.alignment;
    return true;
  });
}

TEST(ListDesignMode, AHeaderClickRenamesInsteadOfSortingAndCloseSaves) {
  ClientOptions options(0, true);
  EditorAnswer answer;
  answer.confirm = true;
  answer.caption = "现价";
  answer.alignment = 2;
  InstallAnswer(answer);
  ColumnFile file;
  file.Write(kQuoteColumns);
  ParentWindow parent;
  auto* list = new CMulLanListCtl;
  CreateList(*list, parent);
  ASSERT_TRUE(list->LoadColumns(file.Path()));
  list->InsertItem(0, "1");
  list->InsertItem(1, "2");
  CRect item;
  list->GetListHeader().GetItemRect(2, &item);
  platform::test::Click(list->GetListHeader().GetSafeHwnd(), item.CenterPoint().x, item.CenterPoint().y);
  platform::test::Pump();
  EXPECT_EQ(answer.calls, 1);
  EXPECT_EQ(answer.shown, CString("最新价"));
  EXPECT_EQ(answer.shownAlignment, 1) << "right-aligned";
  EXPECT_EQ(Columns(*list)[2], (ShownColumn{"现价", 2, 80}));
  EXPECT_EQ(list->GetItemText(0, 0), CString("1"));  // not sorted
  EXPECT_EQ(list->GetListHeader().GetSortMark().column, -1);

  // Cancelled: the caption stays.
  answer.confirm = false;
  platform::test::Click(list->GetListHeader().GetSafeHwnd(), item.CenterPoint().x, item.CenterPoint().y);
  platform::test::Pump();
  EXPECT_EQ(Columns(*list)[2].caption, "现价");
  list->DestroyWindow();
  delete list;
  EXPECT_EQ(file.Read("AllColumnNames"), "代码∧现价∧涨跌∧");
  EXPECT_EQ(file.Read("AllColumnAligns"), "0∧2∧2∧");
  answer.calls = 0;

  // Out of the design mode a click sorts and closing writes nothing.
  ClientOptions plain(0, false);
  file.Write({{"AllColumnNames", "代码∧最新价∧涨跌∧"}});
  CMulLanListCtl sorting;
  CreateList(sorting, parent);
  ASSERT_TRUE(sorting.LoadColumns(file.Path()));
  sorting.InsertItem(0, "1");
  sorting.InsertItem(1, "2");
  sorting.SetItemText(0, 2, "1");
  sorting.SetItemText(1, 2, "2");
  sorting.SetColumnWidth(2, 99);
  platform::test::Click(sorting.GetListHeader().GetSafeHwnd(), item.CenterPoint().x, item.CenterPoint().y);
  platform::test::Pump();
  EXPECT_EQ(answer.calls, 0);
  EXPECT_EQ(sorting.GetItemText(0, 2), CString("2"));
  sorting.DestroyWindow();
  EXPECT_EQ(file.Read("AllColumnWidths"), "60∧80∧70∧");
  InstallColumnEditor(nullptr);
}

TEST(PositionList, DirectionCellsAlignByTheirTrimmedText) {
  CustomTexts& texts = CLanguageMgr::Instance().Custom;
  const CustomTexts saved = texts;
  texts.LongPosi = "多仓";
  texts.ShortPosi = "空仓";
  struct Case {
    bool align;
    const char* text;
    UINT format;
  } cases[] = {{false, "多仓", kCellCentre},
               {true, "  多仓 ", kCellLeft},
               {true, "空仓", kCellRight},
               {true, "多", kCellCentre},
               {true, "", kCellCentre}};
  for (const Case& c : cases) {
    CPosiListCtl list;
    list.SetAlignByDirection(c.align);
    UINT format = kCellCentre;
    list.AdjustCellFormat(format, c.text);
    EXPECT_EQ(format, c.format) << c.text << " " << c.align;
  }
  texts = saved;
}

namespace {
// An image list whose images are solid squares of their own colours (the
// second one missing).
class SquareImageList : public CColCtrlList {
 public:
  static constexpr int kSide = 6;
  SquareImageList() {
    m_images[0] = MakeSquare(RGB(255, 0, 0));
    m_images[1] = nullptr;
    m_images[2] = MakeSquare(RGB(0, 0, 255));
  }
  ~SquareImageList() override {
    for (HBITMAP image : m_images)
      if (image) ::DeleteObject(image);
  }

 private:
  static HBITMAP MakeSquare(COLORREF color) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kSide;
    info.bmiHeader.biHeight = -kSide;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* pixels = static_cast<DWORD*>(bits);
    for (int i = 0; i < kSide * kSide; ++i)
      pixels[i] = 0xFF000000 | (DWORD(GetRValue(color)) << 16) | (DWORD(GetGValue(color)) << 8) | GetBValue(color);
    return bitmap;
  }
};
}  // namespace

TEST(ImageColumns, CellsShowTheImageTheirTextNames) {
  EXPECT_EQ(CColCtrlList::TextToImageIndex("1"), 1);
  EXPECT_EQ(CColCtrlList::TextToImageIndex("2"), 2);
  EXPECT_EQ(CColCtrlList::TextToImageIndex("7"), 0);
  EXPECT_EQ(CColCtrlList::ImageIndexToText(2), CString("2"));
  EXPECT_EQ(CColCtrlList::ImageIndexToText(3), CString(""));

  ParentWindow parent;
  SquareImageList list;
  CreateList(list, parent);
  list.InsertColumn(0, "名称", LVCFMT_LEFT, 80);
  list.InsertColumn(1, "状态", LVCFMT_RIGHT, 80);
  list.InsertColumn(2, "标记", LVCFMT_CENTER, 80);
  list.SetColumnKeys({"name", "state", "mark"});
  list.SetColumnKind("state", CColCtrlList::kImageCell);
  list.SetColumnKind("mark", CColCtrlList::kImageCell);
  list.SetColumnKind("missing", CColCtrlList::kImageCell);
  list.SetItemHeight(24);
  list.SetEvenRowColor(RGB(250, 250, 250));
  list.SetOddRowColor(RGB(240, 240, 240));
  const char* states[] = {"7", "1", "2"};
  for (int row = 0; row < 3; ++row) {
    list.InsertItem(row, "x");
    list.SetItemText(row, 1, states[row]);
    list.SetItemText(row, 2, "2");
  }
  HWND hwnd = list.GetSafeHwnd();
  CRect rect;
  const auto middle = [&](int row) {
    list.GetItemRect(row, &rect, LVIR_BOUNDS);
    return rect.CenterPoint().y;
  };
  // Right-aligned: 2 pixels from the right of the cell's text area (the
  // cell less 5 on each side), so its last column lies at 160 - 5 - 2 - 1.
  EXPECT_EQ(ClientPixelAt(hwnd, 152, middle(0)), RGB(255, 0, 0));  // "7" shows image 0
  EXPECT_EQ(ClientPixelAt(hwnd, 147, middle(0)), RGB(255, 0, 0));
  EXPECT_EQ(ClientPixelAt(hwnd, 153, middle(0)), RGB(250, 250, 250));
  EXPECT_EQ(ClientPixelAt(hwnd, 146, middle(0)), RGB(250, 250, 250));
  EXPECT_EQ(ClientPixelAt(hwnd, 150, middle(1)), RGB(240, 240, 240));  // no image 1: nothing
  EXPECT_EQ(ClientPixelAt(hwnd, 150, middle(2)), RGB(0, 0, 255));
  // Centred in the cell.
  EXPECT_EQ(ClientPixelAt(hwnd, 200, middle(0)), RGB(0, 0, 255));
  // A text column draws its text as usual.
  EXPECT_EQ(list.GetColumnFormat(0), kCellLeft);
}

namespace column_list_tests {
// A list of two columns wider than itself, one row, and a companion
// window 60 pixels wide beside its horizontal bar.
bool WideListWithCompanion(CCustomListCtrl& list, CWnd& parent, CStatic& companion) {
  CreateList(list, parent, CRect(0, 0, 300, 200));
  if (!companion.Create("页", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 200)) return false;
  list.SetCompanionWnd(&companion);
  list.SetCompanionWidth(60);
  list.InsertColumn(0, "a", LVCFMT_LEFT, 250);
  list.InsertColumn(1, "b", LVCFMT_LEFT, 250);
  list.InsertItem(0, "r");
  return true;
}
}  // namespace column_list_tests

TEST(CompanionWindow, MovesIntoTheListWhileTheHorizontalBarShows) {
  ParentWindow parent;
  CCustomListCtrl list;
  CStatic companion;
  ASSERT_TRUE(column_list_tests::WideListWithCompanion(list, parent, companion));
  parent.messages.clear();
  list.InitScrollBars();
  ASSERT_TRUE(list.GetStyle() & WS_HSCROLL);
  EXPECT_TRUE(list.IsCompanionInside());
  EXPECT_EQ(companion.GetParent()->GetSafeHwnd(), list.GetSafeHwnd());
  EXPECT_EQ(list.GetExternalBarHeight(), 0);
  EXPECT_FALSE(list.IsHorzScrollHidden());
  CRect client, placed, bar;
  list.GetClientRect(&client);
  companion.GetWindowRect(&placed);
  list.ScreenToClient(&placed);
  EXPECT_EQ(placed, CRect(client.right - 60, client.bottom - 18, client.right, client.bottom));
  list.GetHorizontalBar().GetWindowRect(&bar);
  list.ScreenToClient(&bar);
  EXPECT_EQ(bar, CRect(0, client.bottom - 18, client.right - 60, client.bottom));
  list.GetVerticalBar().GetWindowRect(&bar);
  list.ScreenToClient(&bar);
  EXPECT_EQ(bar.top, list.GetListHeader().GetHeight());
  EXPECT_EQ(bar.bottom, client.bottom - 18);
  EXPECT_NE(std::find(parent.messages.begin(), parent.messages.end(), kMsgListLayoutChanged), parent.messages.end());

  // Narrow columns: no horizontal bar, the companion goes back outside.
  list.SetColumnWidth(0, 50);
  list.SetColumnWidth(1, 50);
  list.UpdateScrollLayout();
  ASSERT_FALSE(list.GetStyle() & WS_HSCROLL);
  EXPECT_FALSE(list.IsCompanionInside());
  EXPECT_EQ(companion.GetParent()->GetSafeHwnd(), parent.GetSafeHwnd());
  EXPECT_EQ(list.GetExternalBarHeight(), CScrollListCtrl::kBarWidth);
  list.DestroyWindow();
}

// A companion taller than the bar's strip is not squeezed into it: it
// stays with the list's parent, the strip under the list takes its height,
// and the horizontal bar keeps the list's whole width.
TEST(CompanionWindow, ATallerCompanionStaysUnderTheListAtItsOwnHeight) {
  ParentWindow parent;
  CCustomListCtrl list;
  CStatic companion;
  ASSERT_TRUE(column_list_tests::WideListWithCompanion(list, parent, companion));
  const struct {
    int height;
    bool inside;
    int strip;
  } cases[] = {{CScrollListCtrl::kBarWidth, true, 0},
               {CScrollListCtrl::kBarWidth + 1, false, CScrollListCtrl::kBarWidth + 1},
               {28, false, 28},
               {0, true, 0}};
  list.InitScrollBars();
  for (const auto& c : cases) {
    list.SetCompanionHeight(c.height);
    parent.messages.clear();
    list.UpdateScrollLayout();
    ASSERT_TRUE(list.GetStyle() & WS_HSCROLL);
    EXPECT_EQ(list.IsCompanionInside(), c.inside) << c.height;
    EXPECT_EQ(companion.GetParent()->GetSafeHwnd(), c.inside ? list.GetSafeHwnd() : parent.GetSafeHwnd()) << c.height;
    EXPECT_EQ(list.GetExternalBarHeight(), c.strip) << c.height;
    CRect client, bar;
    list.GetClientRect(&client);
    list.GetHorizontalBar().GetWindowRect(&bar);
    list.ScreenToClient(&bar);
    EXPECT_EQ(bar.right, c.inside ? client.right - 60 : client.right) << c.height;
    EXPECT_NE(std::find(parent.messages.begin(), parent.messages.end(), kMsgListLayoutChanged), parent.messages.end());
  }
  // Without a horizontal bar the strip is the companion's height too.
  list.SetCompanionHeight(28);
  list.SetColumnWidth(0, 50);
  list.SetColumnWidth(1, 50);
  list.UpdateScrollLayout();
  ASSERT_FALSE(list.GetStyle() & WS_HSCROLL);
  EXPECT_EQ(list.GetExternalBarHeight(), 28);
  list.DestroyWindow();
}

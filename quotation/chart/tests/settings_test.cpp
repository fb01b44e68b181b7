// The chart settings object: built-in items and their lookups, chart
// flags, font zoom, shared objects and page styles.
#include <gtest/gtest.h>

#include <afxwin.h>
#include "platform/user_test.h"
#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/LineRecords.h"  // its line style beside the settings' one
#include "formulary/engine/ValueNodes.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/tests/support.h"
#include "quotation/controls/dialogs/DataTip.h"
#include "quotation/foundation/config/StandardConfig.h"

namespace {

// Checks CPublicData through its public calls: items are looked up by id, number or position, then
// compared by value or by address to show that callers share one object. SettingsTest runs
// InitProperties before each test, while PageStyleTest skips that and writes its own
// windowstyle.ini for the settings to read. In both fixtures the folder is declared ahead of the
// settings, so it is built first and destroyed last. Some state lies outside the settings object
// under test: the shared data tip, the font zoom registry value and the list behind
// GetPublicData().
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { settings.InitProperties(); }
  ChartTestFolder program;
  CPublicData settings;
};

// The 64-bit comparison covers both words at once: 0x00008288 in the high half and 0x61571AFE in
// the low half.
TEST_F(SettingsTest, StartUpSetsBothChartFlagWords) {
  EXPECT_EQ(settings.chartFlags, 0x0000828861571AFEull);
  EXPECT_EQ(CPublicData::defaultChartFlags, 0x0000828861571AFEull);
  EXPECT_EQ(settings.priceDecimals, 3);
}

TEST_F(SettingsTest, ColourLookupsSearchPastThePositionShortcut) {
  ASSERT_NE(settings.GetColorList().size(), 0u);
  EXPECT_STREQ(settings.GetColorList()[0]->name, "背景");
  // An id is not a position. The background has id 4 but sits at entry 0, and entry 4 has another
  // id, so a lookup that trusted list[id] alone would return the wrong colour.
  EXPECT_NE(settings.GetColorList()[4]->id, 4);
  ColorProperty* background = settings.FindColorProperty(4);
  ASSERT_NE(background, nullptr);
  EXPECT_STREQ(background->name, "背景");
  EXPECT_EQ(background->colour, 0x000000u);
  EXPECT_EQ(settings.FindColorProperty(45), nullptr);  // an unused id
  // Members that no list holds: found only as members.
  EXPECT_EQ(settings.FindColorProperty(2), nullptr);
  ASSERT_NE(settings.GetColorItem(2), nullptr);
  EXPECT_STREQ(settings.GetColorItem(2)->name, "Velmor菜单文本");
  ColorProperty* middle = settings.FindColorProperty(31);
  ASSERT_NE(middle, nullptr);
  // A colour item can carry a pen too: 31 has style 0 (PS_SOLID) and width 2, while item 12 below
  // has -1, which is no GDI pen style.
  EXPECT_EQ(middle->penStyle, 0);
  EXPECT_EQ(middle->penWidth, 2);
  EXPECT_EQ(settings.FindColorProperty(12)->penStyle, -1);
}

TEST_F(SettingsTest, LineStylesSitBetweenTheTwoColourRuns) {
  // The index counts from 0 but the names count from 1, so 22 gives "缺省指标线23" and 23 is the first
  // index past the end. A null name marks an index that must find nothing.
  struct Case {
    int index;
    const char* name;
  } cases[] = {{0, "缺省指标线1"}, {22, "缺省指标线23"}, {23, nullptr}, {-1, nullptr}};
  for (const Case& c : cases) {
    CLineProperty* line = settings.GetLineProperty(c.index);
    if (!c.name) {
      EXPECT_EQ(line, nullptr) << c.index;
      continue;
    }
    ASSERT_NE(line, nullptr) << c.index;
    EXPECT_STREQ(line->name, c.name);
    EXPECT_EQ(line->penStyle, 0);
    EXPECT_EQ(line->penWidth, 1);
  }
  const auto& list = settings.GetColorList();
  // Looks for the entry with id 97. If it is missing, first stops at the list's size and the
  // assertion below ends the test before list[first + 23] is read.
  size_t first = 0;
  while (first < list.size() && list[first]->id != 97) ++first;
  ASSERT_LT(first + 23, list.size());
  EXPECT_EQ(list[first - 1]->id, 96);
  // 23 entries lie from id 97 up to the one before id 120, as many as the indexes 0 to 22 that
  // GetLineProperty accepts.
  EXPECT_EQ(list[first + 23]->id, 120);
  EXPECT_EQ(settings.GetColorDefaults().size(), list.size());
}

TEST_F(SettingsTest, FontListHoldsTheListedFontsOnly) {
  const auto& fonts = settings.GetFontList();
  ASSERT_EQ(fonts.size(), 21u);
  EXPECT_STREQ(fonts[0]->name, "指数条");
  // Ids inside the 2000 range can be unused, so a caller must be ready for null even with a
  // plausible id.
  for (int id : {2000, 2002, 2012, 2015, 2024, -1}) EXPECT_EQ(settings.FindFontProperty(id), nullptr) << id;
  FontProperty* bold = settings.FindFontProperty(2003);
  ASSERT_NE(bold, nullptr);
  LOGFONT description{};
  ASSERT_TRUE(bold->GetLogFont(description));
  // A negative lfHeight asks GDI for a character height, here 16 units, rather than a cell height.
  // Weight 700 is FW_BOLD.
  EXPECT_EQ(description.lfHeight, -16);
  EXPECT_EQ(description.lfWeight, 700);
  EXPECT_STREQ(description.lfFaceName, "宋体");
  // Compares addresses: the two report tip members point at the listed items themselves, so a
  // change to an item shows through both.
  EXPECT_EQ(settings.reportTipFont, settings.FindFontProperty(2018));
  EXPECT_EQ(settings.reportTipBack, settings.FindColorProperty(139));
}

// Settings have two keys. GetSettingProperty takes the number and FindSettingProperty the id, so
// id 4047 leads to the item numbered 26228. Values are kept as text, even for counts and switches.
TEST_F(SettingsTest, SettingsMapAnswersEachNumberWithItsOwnItem) {
  struct Case {
    uint32_t number;
    const char* name;
    const char* value;
  } cases[] = {
      {26211, "关闭系统时候显示提示", "1"}, {26213, "快速隐藏时候显示提示", "1"},
      {26217, "关闭系统时候保存布局", "1"}, {26170, "多日线天数", "10"},
      {26228, "快速隐藏热键", "131194"},    {0x4000000, "行情报价, 有行情更新时高亮显示", ""},
  };
  for (const Case& c : cases) {
    QelSettingProperty* item = settings.GetSettingProperty(c.number);
    ASSERT_NE(item, nullptr) << c.number;
    EXPECT_STREQ(item->name, c.name);
    EXPECT_STREQ(item->value, c.value);
  }
  EXPECT_EQ(settings.GetSettingProperty(26216), nullptr);
  EXPECT_EQ(settings.FindSettingProperty(4018), nullptr);
  EXPECT_EQ(settings.FindSettingProperty(4047)->number, 26228u);
  EXPECT_EQ(GetSettingControl(26228), SettingControl::HotKey);
  EXPECT_EQ(GetSettingControl(26186), SettingControl::DropDown);
}

TEST_F(SettingsTest, InitialisingAgainKeepsTheItems) {
  size_t colours = settings.GetColorList().size();
  ColorProperty* background = settings.FindColorProperty(4);
  // SetUp has already run this once. The second run must leave the items where they are, because
  // the report tip members and the data tip hold pointers into them.
  settings.InitProperties();
  EXPECT_EQ(settings.FindColorProperty(4), background);
  EXPECT_EQ(settings.GetColorList().size(), colours);
  EXPECT_EQ(settings.GetFontList().size(), 21u);
}

TEST_F(SettingsTest, StartUpStylesTheSharedDataTipByAddressAndHidingStopsIt) {
  CQVDataTip* tip = GetDataTip();
  ASSERT_TRUE(tip);
  // The tip holds the items' colours, so a later change reaches it.
  EXPECT_EQ(tip->GetBkColor(), &settings.FindColorProperty(123)->colour);
  EXPECT_EQ(tip->GetTextColor(), &settings.FindColorProperty(124)->colour);
  EXPECT_EQ(tip->GetTitleBkColor(), &settings.FindColorProperty(121)->colour);
  EXPECT_EQ(tip->GetTitleTextColor(), &settings.FindColorProperty(122)->colour);
  settings.FindColorProperty(123)->colour = RGB(1, 2, 3);
  EXPECT_EQ(*tip->GetBkColor(), RGB(1, 2, 3));

  // The tip has to be up with its timer running first, otherwise the checks after HideDataTip
  // would pass without it doing anything.
  tip->ShowTip(300, 300, "", "提示", nullptr, DTF_ATPOINT);
  EXPECT_TRUE(tip->TimerPending());
  CPublicData::HideDataTip();
  EXPECT_FALSE(tip->TimerPending());
  EXPECT_EQ(CQVDataTip::VisibleTip(), nullptr);
  EXPECT_NE(settings.GetCursors().arrow, nullptr);
  EXPECT_NE(settings.GetSettingVariableMap(), nullptr);
}

TEST_F(SettingsTest, SharedObjectsAreFilledOnce) {
  // Answers a message box with IDOK so that the test cannot wait for a user. The handler is
  // global, so it is taken off again at the end.
  platform::test::SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDOK; });
  int extras[4];
  std::vector<void*> four{&extras[0], &extras[1], &extras[2], &extras[3], nullptr, &extras[0]};
  // Seven entries of the settings' own come first, so the extras start at shared[7]. The null and
  // the repeated &extras[0] add nothing: 7 + 4 = 11. The result is the total, which is why the
  // empty call below also returns 11.
  EXPECT_EQ(settings.RegisterSharedObjects(four), 11);
  EXPECT_EQ(settings.RegisterSharedObjects({}), 11);
  const auto& shared = settings.GetSharedObjects();
  EXPECT_EQ(shared[0], settings.GetFormulaTable());
  EXPECT_EQ(shared[4], settings.GetDataSource());
  EXPECT_EQ(shared[7], &extras[0]);
  EXPECT_EQ(settings.GetExpression("MACD", 1), nullptr);

  // Entry 3 as the formula library calls it: through the one callback type,
  // with a value it tells by its style.
  FormulaChangeCallback callback = nullptr;
  // Copies the pointer's bytes because the list stores object pointers, and standard C++ does not
  // guarantee a cast from those to a function pointer.
  memcpy(&callback, &shared[3], sizeof callback);
  ASSERT_EQ(callback, &CPublicData::CommonIndicatorCallback);
  auto* formula = new CExpression;
  formula->SetName("MACD");
  formula->m_cKind = 1;
  auto* value = new CExpValue(formula);
  // The table key is the kind followed by the upper-case name, "1MACD". GetExpression builds the
  // match from its two arguments and accepts "macd" as well.
  settings.GetFormulaTable()->SetAt("1MACD", value);
  EXPECT_EQ(settings.GetExpression("macd", 1), formula);
  EXPECT_EQ(callback(value, 1, 0, '+'), 1);
  EXPECT_TRUE(formula->IsStyle(0x1));
  EXPECT_EQ(GetPublicData()->GetCommonIndicatorName(0), "MACD");  // the program's list
  EXPECT_EQ(callback(nullptr, 1, 0, 'd'), 1);
  platform::test::SetMessageBoxHandler(nullptr);
}

// A line style made from a colour keeps its id, and copying from none
// gives the default line while the name stays.
TEST(LineProperty, TheColourFormKeepsTheIdAndCopyingFromNoneGivesTheDefaultLine) {
  CLineProperty line(0x123456, 2, 3);
  EXPECT_EQ(-1, line.id);
  EXPECT_EQ(COLORREF(0x123456), line.GetColor());
  EXPECT_EQ(2, line.penStyle);
  EXPECT_EQ(3, line.penWidth);
  EXPECT_TRUE(line.name.IsEmpty());
  // Each channel is taken from 0xFF: 0x12, 0x34 and 0x56 become 0xED, 0xCB and 0xA9.
  EXPECT_EQ(COLORREF(0xEDCBA9), line.GetInverseColor());

  CLineProperty source(7, 0xABCDEF, 0, 2, "MA5");
  line.CopyOrDefault(&source);
  EXPECT_EQ(7, line.id);
  EXPECT_EQ(COLORREF(0xABCDEF), line.GetColor());
  EXPECT_EQ(0, line.penStyle);
  EXPECT_EQ(2, line.penWidth);
  EXPECT_STREQ("MA5", line.name.GetString());
  line.CopyOrDefault(nullptr);
  EXPECT_EQ(-1, line.id);
  // COLORREF keeps red in the lowest byte, so 0xFFFF00 is cyan, not yellow.
  EXPECT_EQ(COLORREF(0xFFFF00), line.GetColor());
  EXPECT_EQ(1, line.penStyle);
  EXPECT_EQ(1, line.penWidth);
  EXPECT_STREQ("MA5", line.name.GetString());
}

TEST(FontZoom, RegistryValueLoadsAndStepsStayInRange) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, FontZoomKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  struct Case {
    float stored;
    // The registry holds the float's raw four bytes. A stored 0 loads as 1, but 2.0 is taken as it
    // is, although stepping up stops at 1.3.
    float loaded;
  } cases[] = {{0.0f, 1.0f}, {2.0f, 2.0f}, {1.2f, 1.2f}};
  CPublicData settings;
  for (const Case& c : cases) {
    RegSetValueExA(key, FontZoomValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&c.stored), sizeof c.stored);
    settings.LoadFontZoom();
    EXPECT_FLOAT_EQ(settings.fontZoom, c.loaded) << c.stored;
  }
  settings.fontZoom = 1.0f;
  EXPECT_EQ(settings.StepZoom(1), 1);
  EXPECT_EQ(settings.StepZoom(1), 1);
  EXPECT_EQ(settings.StepZoom(1), 1);
  // Three steps of 0.1 add up rounding errors, hence the tolerance. The next step up is refused
  // with 0 and leaves the zoom unchanged.
  EXPECT_NEAR(settings.fontZoom, 1.3f, 1e-5);
  EXPECT_EQ(settings.IsZoomAtLimit(true), 1);
  EXPECT_EQ(settings.StepZoom(1), 0);
  EXPECT_NEAR(settings.fontZoom, 1.3f, 1e-5);
  // Step 0 is a reset to 1.0 and not a move of nothing.
  EXPECT_EQ(settings.StepZoom(0), 1);
  EXPECT_FLOAT_EQ(settings.fontZoom, 1.0f);
  EXPECT_EQ(settings.StepZoom(-4), 0);
  settings.fontZoom = 1.1f;
  settings.SaveFontZoom();
  float saved = 0;
  DWORD size = sizeof saved;
  RegQueryValueExA(key, FontZoomValue, nullptr, nullptr, reinterpret_cast<BYTE*>(&saved), &size);
  EXPECT_FLOAT_EQ(saved, 1.1f);
  RegCloseKey(key);
}

class PageStyleTest : public ::testing::Test {
 protected:
  // The native path is for writing the file directly; the ini helpers in the tests get the same
  // file through folder.Windows.
  std::string StyleFile() const { return folder.Native("Setting/windowstyle.ini"); }
  ChartTestFolder folder;
  CPublicData settings;
};

TEST_F(PageStyleTest, WithoutAFileTheDefaultsStay) {
  EXPECT_EQ(settings.LoadCurrentPageStyle(), 0);
  // The answer is the masked bit itself, 0x80, so it must not be compared with 1 or TRUE.
  EXPECT_EQ(settings.IsPageStyle(0x80), 0x80u);
  CString colour, font, hotkey;
  EXPECT_EQ(settings.GetStyleTemplates(colour, font, hotkey), 0);
}

TEST_F(PageStyleTest, LoadTakesANamedStyleAndMarksOneWithoutId) {
  WriteFileBytes(StyleFile(),
                 "[页面风格]\r\n当前风格=蓝色\r\n配色模板=经典\r\n字体模板=大字\r\n"
                 "[蓝色]\r\n风格ID=5\r\n快键模板=keys.dat\r\n[灰色]\r\n是否显示窗口tab=0\r\n");
  EXPECT_EQ(settings.LoadCurrentPageStyle(), 1);
  EXPECT_STREQ(settings.GetPageStyle().name, "蓝色");
  EXPECT_EQ(settings.GetPageStyle().id, 5u);
  EXPECT_EQ(settings.GetShowWindowTab(), 1);      // the key is missing
  // A result of 1 means a different style was taken; 0 covers both an unchanged name and a failed
  // load.
  EXPECT_EQ(settings.LoadCurrentPageStyle(), 0);  // the same name
  CString colour, font, hotkey;
  // The colour and font templates come from the common [页面风格] section, the hotkey template from
  // the current style's own section.
  EXPECT_EQ(settings.GetStyleTemplates(colour, font, hotkey), 1);
  EXPECT_STREQ(colour, "经典");
  EXPECT_STREQ(font, "大字");
  EXPECT_STREQ(hotkey, "keys.dat");

  CString path = folder.Windows("Setting/windowstyle.ini");
  WriteIniString("页面风格", "当前风格", "灰色", path);
  // A style without an id is refused and the former style stays current, but the call still writes
  // 风格ID=0 into that section.
  EXPECT_EQ(settings.LoadCurrentPageStyle(), 0);
  EXPECT_STREQ(settings.GetPageStyle().name, "蓝色");
  CString written;
  EXPECT_TRUE(ReadIniString("灰色", "风格ID", written, path));
  EXPECT_STREQ(written, "0");
}

TEST_F(PageStyleTest, TabSwitchTogglesBitZeroOnly) {
  WriteFileBytes(StyleFile(), "[页面风格]\r\n当前风格=A\r\n[A]\r\n风格ID=1\r\n");
  settings.LoadCurrentPageStyle();
  CString path = folder.Windows("Setting/windowstyle.ini");
  // The cases build on each other, so their order matters. -1 flips bit 0 and another value is
  // stored as given: the missing key counts as 1, then 1 to 0, 0 to 1, set 2, 2 to 3, 3 to 2.
  struct Case {
    int value;
    int expected;
  } cases[] = {{-1, 0}, {-1, 1}, {2, 2}, {-1, 3}, {-1, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(settings.SetShowWindowTab(c.value), 1);
    EXPECT_EQ(settings.GetShowWindowTab(), c.expected) << c.value;
    // -5 matches no expected value, so a read that finds nothing cannot pass.
    int stored = -5;
    ReadIniInt("A", "是否显示窗口tab", stored, path);
    EXPECT_EQ(stored, c.expected);
  }
}

TEST_F(PageStyleTest, TemplatesAreSavedOnlyWhenNamed) {
  WriteFileBytes(StyleFile(), "[页面风格]\r\n当前风格=A\r\n[A]\r\n风格ID=1\r\n快键模板=old\r\n");
  settings.LoadCurrentPageStyle();
  // An empty name means "leave as it is": the hotkey template keeps "old" here, and the later call
  // changes it while passing empty colour and font names.
  EXPECT_EQ(settings.SaveStyleTemplates("c1", "f1", ""), 1);
  CString path = folder.Windows("Setting/windowstyle.ini");
  CString value;
  ReadIniString("A", "快键模板", value, path);
  EXPECT_STREQ(value, "old");
  ReadIniString("页面风格", "配色模板", value, path);
  EXPECT_STREQ(value, "c1");
  settings.SaveStyleTemplates("", "", "new");
  ReadIniString("A", "快键模板", value, path);
  EXPECT_STREQ(value, "new");
}

TEST_F(PageStyleTest, StyleNamesLeaveOutTheStyleSection) {
  WriteFileBytes(StyleFile(), "[B]\r\n风格ID=2\r\n[页面风格]\r\n当前风格=B\r\n[A]\r\n风格ID=1\r\n");
  const CStringArray& names = settings.GetPageStyleNames();
  // Names come in file order, B before A, and the common section is skipped even though it stands
  // between them.
  ASSERT_EQ(names.GetSize(), 2);
  EXPECT_STREQ(names[0], "B");
  EXPECT_STREQ(names[1], "A");
}

}  // namespace

// The settings sheet "系统设置" as the frames open it: its pages in order and
// its start page, and the parameter pages showing and storing the text
// settings of the chart settings (corrected numbers, the hot key, the
// lists, the profile and the colour scheme).
#include <afxwin.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/user_test.h"
#include "quotation/chart/ChartItems.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/tests/modal_runner.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/settings/SystemSettings.h"
#include "quotation/shell/BlockImport.h"
#include "quotation/shell/StyleTemplates.h"

namespace {

namespace t = platform::test;
using namespace syssettings;

QelSettingProperty* Setting(uint32_t number) { return GetPublicData()->GetSettingProperty(number); }

class SystemSettings : public ::testing::Test {
 protected:
  SystemSettings() : app_("Quotation") {
    GetPublicData()->InitProperties();
    profile_ = folder_.Windows("Setting/Orionel.ini");
    app_.m_pszProfileName = profile_;
    WriteFileBytes(folder_.Native("Setting/Orionel.ini"), "");
    for (QelSettingProperty* item : GetPublicData()->GetSettingList()) saved_.push_back(item->value);
  }
  ~SystemSettings() override {
    t::SetModalHandler({});
    size_t i = 0;
    for (QelSettingProperty* item : GetPublicData()->GetSettingList()) item->value = saved_[i++];
  }
  // Runs the sheet from the frames' entry; `step` runs once on the sheet's
  // window and ends it.
  INT_PTR Run(int start, std::function<void(HWND)> step) {
    bool done = false;
    t::SetModalHandler([&](HWND sheet) {
      if (done) return;
      done = true;
      step(sheet);
    });
    const INT_PTR result = quotetests::RunInHandler([&] { return qshell::ShowSystemSettings(nullptr, start); });
    t::SetModalHandler({});
    return result;
  }
  static std::string ActivePage(HWND sheet) {
    auto* s = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(sheet));
    CString caption;
    if (s && s->GetActivePage()) s->GetActivePage()->GetWindowText(caption);
    return std::string(caption);
  }
  static void Show(HWND sheet, int index) { ::SendMessage(sheet, PSM_SETCURSEL, index, 0); }
  static void SetText(HWND sheet, int id, const char* text) { ::SetWindowText(t::FindControl(sheet, id), text); }

  TempProgramFolder folder_;
  CWinApp app_;
  CString profile_;
  std::vector<CString> saved_;
};

}  // namespace

// The frames' entry opens the sheet on an index or a page id, else on the
// first page; the six pages come in order with their captions.
TEST_F(SystemSettings, TheSheetOpensOnTheStartPageItIsGivenAndHoldsItsSixPages) {
  InstallSystemSettings();
  struct Case {
    int start;
    const char* page;
  } cases[] = {{30849, "定义常用指标"}, {2, "基本参数设置"}, {10020, "色彩设置"}, {10102, "高级参数设置"}};
  for (const Case& c : cases) {
    std::string shown, caption;
    int pages = 0;
    RECT page{}, ok{};
    EXPECT_EQ(IDCANCEL, Run(c.start, [&](HWND sheet) {
                shown = ActivePage(sheet);
                auto* s = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(sheet));
                ::GetWindowRect(s->GetActivePage()->GetSafeHwnd(), &page);
                ::GetWindowRect(::GetDlgItem(sheet, IDOK), &ok);
                caption = t::Text(sheet);
                pages = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(sheet))->GetPageCount();
                ::PostMessage(sheet, WM_COMMAND, IDCANCEL, 0);
              }));
    EXPECT_EQ(c.page, shown) << c.start;
    EXPECT_EQ("系统设置", caption);
    EXPECT_EQ(6, pages);
    EXPECT_LE(page.bottom, ok.top) << "the buttons lie below the page";
    EXPECT_GT(page.bottom - page.top, 250) << "the page has its template's height";
  }
  CSystemSetProSheet sheet(nullptr);
  auto* basic = new CSysParamSetting(BasicPage, nullptr);
  sheet.AddSettingPage(nullptr, 1);
  sheet.AddSettingPage(basic, BasicPage);
  EXPECT_EQ(1u, sheet.Entries().size()) << "a null page is ignored";
  EXPECT_EQ(basic, sheet.GetPageById(BasicPage));
  EXPECT_EQ(nullptr, sheet.GetPageById(AdvancedPage));
  EXPECT_EQ(0, sheet.SetStartPage(10020));
  qshell::SetSystemSettingsRunner(nullptr);
}

// The parameter pages show the settings and store what the user left in
// them: numbers out of range put right, the hidden multi-minute count in
// fives, the hot key as modifiers and key, a list whose text begins no item
// stored empty; the multi-day count and the server test time also go to the
// profile, and every stored setting into the current colour scheme.
TEST_F(SystemSettings, TheParameterPagesShowAndStoreTheSettingsOfTheirControls) {
  InstallSystemSettings();
  app_.WriteProfileString("system", "ColorTempl.cfg", "经典");
  Setting(26172)->value = "12";
  std::vector<std::string> shown;
  WORD hotKey = 0;
  int windowStyle = 0;
  EXPECT_EQ(IDOK, Run(BasicPage, [&](HWND sheet) {
              for (int id : {26165, 26175, 26176}) shown.push_back(t::Text(t::FindControl(sheet, id)));
              hotKey = static_cast<WORD>(::SendMessage(t::FindControl(sheet, 26228), HKM_GETHOTKEY, 0, 0));
              windowStyle = static_cast<int>(::SendMessage(t::FindControl(sheet, 26194), CB_GETCURSEL, 0, 0));
              shown.push_back(t::Text(t::FindControl(sheet, 26187)));
              SetText(sheet, 26165, "0");
              SetText(sheet, 26176, "50");
              SetText(sheet, 26175, "70000");
              Show(sheet, 3);
              shown.push_back(t::Text(t::FindControl(sheet, 26170)));
              SetText(sheet, 26170, "25");
              SetText(sheet, 26178, "6");
              ::SendMessage(sheet, WM_COMMAND, IDOK, 0);
            }));
  EXPECT_EQ((std::vector<std::string>{"1", "10", "800", "2*2", "10"}), shown);
  EXPECT_EQ(MAKEWORD(VK_F11, HOTKEYF_CONTROL), hotKey) << "131194 is control + F11";
  EXPECT_EQ(CB_ERR, windowStyle) << "\"1, 单窗口风格\" begins no item";
  struct Stored {
    uint32_t number;
    const char* value;
  } stored[] = {{26165, "1"}, {26176, "800"}, {26175, "10"}, {26228, "131194"}, {26194, ""},          {26187, "2*2"},
                {26213, "1"}, {26170, "25"},  {26178, "6"},  {26172, "2"},      {26189, "4,无表格线"}};
  for (const Stored& s : stored) EXPECT_EQ(CString(s.value), Setting(s.number)->value) << s.number;
  EXPECT_EQ(25, static_cast<int>(app_.GetProfileInt("多日线天数", "多日线天数", 0)));
  EXPECT_EQ(6, static_cast<int>(app_.GetProfileInt("通讯测试时间", "自动连接测试最长等待时间", 0)));
  const std::string scheme = ReadFileBytes(folder_.Native("Setting/ColorTempl.cfg"));
  QelSettingProperty* pageTime = Setting(26165);
  CString line;
  line.Format("%s-%i=8;%i;2;1", static_cast<const char*>(pageTime->name), pageTime->id, pageTime->id);
  EXPECT_NE(std::string::npos, scheme.find("[经典]")) << scheme;
  EXPECT_NE(std::string::npos, scheme.find(std::string(line))) << scheme;

  // A multiple of five stays as typed; Cancel stores nothing.
  Setting(26172)->value = "120";
  EXPECT_EQ(IDOK, Run(AdvancedPage, [&](HWND sheet) { ::SendMessage(sheet, WM_COMMAND, IDOK, 0); }));
  EXPECT_EQ(CString("120"), Setting(26172)->value);
  EXPECT_EQ(IDCANCEL, Run(AdvancedPage, [&](HWND sheet) {
              SetText(sheet, 26170, "40");
              ::SendMessage(sheet, WM_COMMAND, IDCANCEL, 0);
            }));
  EXPECT_EQ(CString("25"), Setting(26170)->value);
  qshell::SetSystemSettingsRunner(nullptr);
}

// Without a current colour scheme the stored settings have no scheme to go
// into: the profile keeps them, and applying what it keeps (as the start
// does) brings them back over the built-in values. The window style's
// empty text, kept so, shows as no choice again, not as the list's second
// item.
TEST_F(SystemSettings, WithoutAColourSchemeTheProfileKeepsTheStoredSettingsForTheNextStart) {
  InstallSystemSettings();
  EXPECT_EQ(IDOK, Run(BasicPage, [&](HWND sheet) {
              ::SendMessage(t::FindControl(sheet, 26187), CB_SELECTSTRING, static_cast<WPARAM>(-1),
                            reinterpret_cast<LPARAM>("3*3"));
              SetText(sheet, 26175, "12");
              Show(sheet, 3);
              ::SendMessage(t::FindControl(sheet, 26217), BM_SETCHECK, BST_UNCHECKED, 0);
              ::SendMessage(sheet, WM_COMMAND, IDOK, 0);
            }));
  EXPECT_EQ(std::string::npos, ReadFileBytes(folder_.Native("Setting/ColorTempl.cfg")).find('['))
      << "no scheme is written";
  // the next start: the built-in values, then what the profile kept
  size_t i = 0;
  for (QelSettingProperty* item : GetPublicData()->GetSettingList()) item->value = saved_[i++];
  EXPECT_GE(qshell::ApplyKeptSettings(), 4);
  const struct {
    uint32_t number;
    const char* value;
  } kept[] = {{26187, "3*3"}, {26175, "12"}, {26217, "0"}, {26194, ""}, {26211, "1"}};
  for (const auto& k : kept) EXPECT_EQ(CString(k.value), Setting(k.number)->value) << k.number;
  std::string grid;
  int windowStyle = 0;
  bool saveLayout = true;
  EXPECT_EQ(IDCANCEL, Run(BasicPage, [&](HWND sheet) {
              grid = t::Text(t::FindControl(sheet, 26187));
              windowStyle = static_cast<int>(::SendMessage(t::FindControl(sheet, 26194), CB_GETCURSEL, 0, 0));
              Show(sheet, 3);
              saveLayout = ::SendMessage(t::FindControl(sheet, 26217), BM_GETCHECK, 0, 0) == BST_CHECKED;
              ::SendMessage(sheet, WM_COMMAND, IDCANCEL, 0);
            }));
  EXPECT_EQ("3*3", grid);
  EXPECT_EQ(CB_ERR, windowStyle);
  EXPECT_FALSE(saveLayout);
  qshell::SetSystemSettingsRunner(nullptr);
}

// The scheme pages of the settings sheet: what a scheme's section holds,
// switching schemes, saving under a name in use, deleting and the built-in
// values.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/user_test.h"
#include "quotation/chart/ChartItems.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/tests/modal_runner.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/settings/ColourSchemes.h"
#include "quotation/shell/ShellGlobals.h"
#include "quotation/shell/StyleTemplates.h"

namespace {

namespace t = platform::test;

class ColourSchemes : public ::testing::Test {
 protected:
  ColourSchemes() : app_("Quotation") {
    profile_ = folder_.Windows("Setting/Orionel.ini");
    app_.m_pszProfileName = profile_;
    WriteFileBytes(folder_.Native("Setting/Orionel.ini"), "");
  }
  void SetUp() override {
    GetPublicData()->InitProperties();
    background_ = GetPublicData()->FindColorProperty(4);
    ASSERT_NE(nullptr, background_);
    saved_ = background_->colour;
    qshell::ShellDialogs dialogs;
    dialogs.inputText = [this](const char*, const char*, const char*, int, int, CString& text) {
      if (answers_.empty()) return false;
      text = answers_.front().c_str();
      answers_.pop_front();
      return true;
    };
    qshell::InstallShellDialogs(std::move(dialogs));
    t::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, UINT) {
      boxes_.push_back(caption + "|" + text);
      return boxAnswer_;
    });
  }
  void TearDown() override {
    background_->colour = saved_;
    t::SetModalHandler({});
    t::SetMessageBoxHandler(nullptr);
    qshell::InstallShellDialogs({});
  }
  void Run(int start, std::function<void(CDlgColorSetting&)> steps, int end = IDOK) {
    bool done = false;
    t::SetModalHandler([&](HWND sheet) {
      if (done) return;
      done = true;
      auto* s = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(sheet));
      auto* page = s ? dynamic_cast<CDlgColorSetting*>(s->GetActivePage()) : nullptr;
      EXPECT_NE(nullptr, page);
      if (page) steps(*page);
      ::SendMessage(sheet, WM_COMMAND, end, 0);
    });
    quotetests::RunInHandler([start] { return RunSystemSettings(nullptr, start); });
    t::SetModalHandler({});
  }
  std::string Scheme(const char* file) { return ReadFileBytes(folder_.Native(std::string("Setting/") + file)); }
  static void Choose(CDlgColorSetting& page, const char* name) {
    page.Schemes().SetCurSel(page.Schemes().FindStringExact(-1, name));
    page.OnSchemeChanged();
  }

  TempProgramFolder folder_;
  CWinApp app_;
  CString profile_;
  ColorProperty* background_ = nullptr;
  COLORREF saved_ = 0;
  std::deque<std::string> answers_;
  std::vector<std::string> boxes_;
  int boxAnswer_ = IDNO;
};

}  // namespace

// A colour scheme holds a line for every colour item and switch setting in
// one section; switching to another scheme first keeps the values under the
// scheme left, then applies the new one; a name in use asks again.
TEST_F(ColourSchemes, SchemesKeepTheirValuesAndANameInUseIsAskedAgain) {
  WriteFileBytes(folder_.Native("Setting/ColorTempl.cfg"), "[暗]\r\n背景-4=1;4;0;1;255\r\n");
  int rows = 0;
  Run(0, [&](CDlgColorSetting& page) {
    rows = page.Items().GetCount();
    // edit the background under the first scheme, then switch
    background_->colour = RGB(1, 2, 3);
    answers_ = {"暗", "亮"};  // "暗" is taken: asked again (Yes), then "亮"
    boxAnswer_ = IDYES;
    page.OnSaveSchemeAs();
    Choose(page, "暗");
  });
  const size_t colours = GetPublicData()->GetColorList().size();
  size_t switches = 0;
  for (const QelSettingProperty* item : GetPublicData()->GetSettingList()) switches += item->kind != SettingKind::Text;
  EXPECT_EQ(static_cast<int>(colours + switches), rows);
  const std::string file = Scheme("ColorTempl.cfg");
  CString line;
  line.Format("背景-4=1;4;%i;%i;%i", background_->penStyle, background_->penWidth, static_cast<int>(RGB(1, 2, 3)));
  const size_t bright = file.find("[亮]");
  ASSERT_NE(std::string::npos, bright) << file;
  EXPECT_NE(std::string::npos, file.find(std::string(line), bright)) << "saved under the new name\n" << file;
  EXPECT_NE(std::string::npos, file.find("8;4000;1;", bright)) << "the switch settings too\n" << file;
  EXPECT_EQ(RGB(255, 0, 0), background_->colour) << "the chosen scheme is applied";
  ASSERT_EQ(1u, boxes_.size());
  EXPECT_EQ("提示|命名为：\"暗\"的摸板已经存在，重新输入新的名字吗？", boxes_[0]);
}

// A font scheme stores heights at a zoom of 1; deleting a scheme asks and
// removes its section; the built-in values come back on the page's button.
TEST_F(ColourSchemes, FontsAreStoredUnzoomedAndDefaultsComeBack) {
  CPublicData* data = GetPublicData();
  const float zoom = data->fontZoom;
  data->fontZoom = 1.2f;
  FontProperty* font = data->GetFontList().front();
  LOGFONT original{};
  ASSERT_TRUE(font->GetLogFont(original));
  LOGFONT changed = original;
  changed.lfHeight = -12;
  font->font->DeleteObject();
  font->font->CreateFontIndirect(&changed);
  answers_ = {"大字"};
  Run(30853, [&](CDlgColorSetting& page) { page.OnSaveSchemeAs(); });
  data->fontZoom = zoom;
  CString key;
  key.Format("%s-%i=2;%i;-10;", static_cast<const char*>(font->name), font->id, font->id);
  EXPECT_NE(std::string::npos, Scheme("FontTempl.cfg").find(std::string(key))) << Scheme("FontTempl.cfg");

  boxAnswer_ = IDYES;
  Run(30853, [&](CDlgColorSetting& page) {
    page.OnDeleteScheme();
    page.OnRestoreDefaults();
  });
  EXPECT_EQ(std::string::npos, Scheme("FontTempl.cfg").find("[大字]"));
  LOGFONT restored{};
  ASSERT_TRUE(font->GetLogFont(restored));
  EXPECT_EQ(original.lfHeight, restored.lfHeight);
  EXPECT_EQ("提示|您确定删除命名为：\"大字\"的摸板吗？", boxes_.back());
}

// Without a font scheme the font page's OK keeps the fonts in the profile,
// which the next start applies over the built-in fonts; Cancel gives back
// the font the page found, not the built-in one.
TEST_F(ColourSchemes, WithoutASchemeOkKeepsTheFontsAndCancelGivesBackTheFoundOne) {
  CPublicData* data = GetPublicData();
  FontProperty* font = data->GetFontList().front();
  LOGFONT original{};
  ASSERT_TRUE(font->GetLogFont(original));
  auto setHeight = [font](LONG height) {
    LOGFONT changed{};
    font->GetLogFont(changed);
    changed.lfHeight = height;
    font->font->DeleteObject();
    font->font->CreateFontIndirect(&changed);
  };
  auto height = [font] {
    LOGFONT now{};
    font->GetLogFont(now);
    return now.lfHeight;
  };
  const LONG kept = original.lfHeight - 7;
  setHeight(kept);
  Run(30853, [](CDlgColorSetting&) {});
  EXPECT_EQ(std::string::npos, Scheme("FontTempl.cfg").find('['));
  // the built-in font again, as at a start, then the profile's lines
  setHeight(original.lfHeight);
  EXPECT_GT(qshell::ApplyKeptSettings(), 0);
  EXPECT_EQ(kept, height());
  // changed on the page and cancelled: the font as the page found it
  Run(
      30853, [&](CDlgColorSetting&) { setHeight(kept - 3); }, IDCANCEL);
  EXPECT_EQ(kept, height());
  setHeight(original.lfHeight);
}

// Without a colour scheme the colour page's OK keeps its switches with the
// colours in the profile: the next start sets and clears their bits again.
TEST_F(ColourSchemes, WithoutASchemeOkKeepsTheSwitchesForTheNextStart) {
  CPublicData* data = GetPublicData();
  const uint64_t kept = data->chartFlags;
  const QelSettingProperty* rightAxis = data->FindSettingProperty(4016);
  ASSERT_NE(nullptr, rightAxis);
  const uint64_t bit = rightAxis->number;
  // switched from its built-in state, as a click on its row does
  data->chartFlags = CPublicData::defaultChartFlags ^ bit;
  const uint64_t chosen = data->chartFlags;
  Run(0, [](CDlgColorSetting&) {});
  // the built-in switches again, as at a start, then the profile's lines
  data->chartFlags = CPublicData::defaultChartFlags;
  qshell::ApplyKeptSettings();
  EXPECT_EQ(chosen & bit, data->chartFlags & bit);
  data->chartFlags = kept;
}

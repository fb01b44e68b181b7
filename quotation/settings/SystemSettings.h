#pragma once
// The settings sheet "系统设置" and its parameter pages:
// - CQVPropertyPageBase: the base of the sheet's pages (template, owner);
// - CSystemSetProSheet: the sheet (no Apply button, the caption's help
//   button), its page records by page id and its start page;
// - CSysParamSetting: the two parameter pages "基本参数设置" (294) and
//   "高级参数设置" (10102), which show and store the text settings of the
//   chart settings whose control numbers are their controls' ids;
// The other pages: the scheme pages CDlgColorSetting (ColourSchemes.h),
// the common indicators page CCommonTechSetDlg (CommonIndicators.h) and
// the combinations page CTechUnionDlg (TechUnion.h).
// InstallSystemSettings gives the frames the sheet (at start). Main thread
// only.
#include <stdint.h>

#include <vector>

#include "quotation/controls/dialogs/SheetBases.h"

class CExpression;
class QelSettingProperty;

namespace syssettings {
constexpr UINT ColourPage = 130, FontPage = 30853, BasicPage = 294, AdvancedPage = 10102, CommonIndicatorPage = 30849,
               CombinationPage = 10091;
// The page command that fills a parameter page from the settings.
constexpr UINT ReloadCommand = 1221;
}  // namespace syssettings

class CQVPropertyPageBase : public CQelPropertyPage {
 public:
  CQVPropertyPageBase(UINT templateId, CWnd* owner) : CQelPropertyPage(templateId, 0), m_pOwner(owner) {}
  CWnd* Owner() const { return m_pOwner; }

 protected:
  void DoDataExchange(CDataExchange*) override {}
  CWnd* m_pOwner;
};

class CSystemSetProSheet : public CQVPropertySheetBase {
 public:
  struct SystemSetPageInfo {
    uint32_t flags;  // bit 0: the sheet does not own the page
    CPropertyPage* page;
    int32_t id;
  };
  explicit CSystemSetProSheet(CWnd* parent);
  ~CSystemSetProSheet() override;

  // A null page is ignored.
  void AddSettingPage(CPropertyPage* page, int id, uint32_t flags = 0);
  CPropertyPage* GetPageById(int id) const;
  // A value below the page count is an index, else a page id; 1 when a page
  // was chosen, 0 (nothing changes) when none matches.
  int SetStartPage(int value);
  const std::vector<SystemSetPageInfo*>& Entries() const { return m_entries; }

 private:
  std::vector<SystemSetPageInfo*> m_entries;
};

class CSysParamSetting : public CQVPropertyPageBase {
 public:
  CSysParamSetting(UINT templateId, CWnd* owner) : CQVPropertyPageBase(templateId, owner), m_template(templateId) {}
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // Fills the page's controls from the settings (command 1221).
  void ReloadFromSettings();
  // Stores the controls into the settings (and the scheme, the profile).
  void StoreSettings();

 private:
  // The settings a control of this page edits, last entry first.
  std::vector<QelSettingProperty*> PageSettings();
  UINT m_template;
};

// An indicator's row text on the pages: "NAME-description", or the name.
CString IndicatorRowText(const CExpression& formula);

// Builds and runs the sheet on a start page (an index or a page id); the
// modal result.
INT_PTR RunSystemSettings(CWnd* parent, int startPage);
// Gives the frames RunSystemSettings (at start).
void InstallSystemSettings();

#pragma once
// What the grid needs of the shared chart settings and of the program
// profile: colours and pens by role, the cell fonts, the empty-value text,
// the grid-line setting property, the user-block codes and the profile
// integers. The chart settings and the page views sit above or beside the
// grid; the program installs its implementation at start with
// InstallGridLook. Until then the defaults below answer: a black grid with
// red rises, green falls and white level texts, 宋体 fonts, no grid-line
// setting, the user-block set of UserBlocks.h, the profile of the
// application object.
#include <afxwin.h>

#include <set>
#include <string>

enum class GridColor {
  Background,
  Rise,
  Fall,
  Level,
  SelectionBack,
  SelectionText,
  FixedRowText,
  FixedColumnText,
  OtherFixedText,
  SortAscendingBack,
  SortDescendingBack,
  AddPosition,  // the 增仓 column
};

enum class GridFont { Header, FixedColumn, Cell, Large, CodeColumn, OpenClose };

struct GridPenSetting {
  COLORREF color;
  int style;
  int width;
};

// A setting property of the shared settings (the grid-line style).
struct GridSettingProperty {
  CString name;
  int id = 0;
  int kind = 0;
  DWORD valueBits = 0;
  CString text;
};

class GridLook {
 public:
  virtual ~GridLook();
  virtual COLORREF GetColor(GridColor role);
  virtual GridPenSetting GetHorzPen();
  virtual GridPenSetting GetVertPen();
  // The font of a role; owned by the look and valid while it is installed.
  virtual CFont* GetFont(GridFont role);
  // The underline companion of a font (height 2 smaller).
  virtual CFont* GetUnderlineFont(CFont* font);
  virtual CString GetEmptyValueText();
  // The setting property of an id; false when absent.
  virtual bool GetSettingProperty(int id, GridSettingProperty* out);
  // Gives the setting property of an id a new text; false when absent.
  virtual bool SetSettingText(int, const char*) { return false; }
  virtual bool IsInUserBlock(const char* code);
  // Profile integer of section "system" and a key; the default when missing.
  virtual int GetProfileInt(const char* key, int defaultValue);
  virtual void WriteProfileInt(const char* key, int value);
  // Profile text of section "system" and a key; the default when missing.
  virtual CString GetProfileString(const char* key, const char* defaultValue);
  // Writes key = value into the current colour template's section of
  // ColorTempl.cfg in the Setting folder (the template named by the
  // profile value "ColorTempl.cfg"); 0 when no template is set.
  virtual int WriteTemplateSetting(const char* key, const char* value);
  // The quote tables' large-text flags (profile "报价表大字体"): a call with
  // non-zero flags stores them; the result is the stored value AND 0x100000.
  virtual DWORD GetLargeTextFlags(DWORD flags);
  // The display option word; bit 0x4000000 turns the change highlight on.
  virtual DWORD GetDisplayOptions();
  // The display name of a contract code (the 代码 column).
  virtual CString GetContractName(const char* code);
  // The program's context-help mode (bit 0x10000000 of the shared state
  // word): set by its context-help command, cleared when the mode ends.
  virtual bool IsContextHelpMode();
  virtual void SetContextHelpMode(bool on);
  // The help text stored for a help id ("HelpID.cfg" of the Setting folder).
  virtual CString GetHelpIdText(const CString& id);
  // A pinned data tip with the title and text at a screen point.
  virtual void ShowHelpTip(CWnd* owner, CPoint screen, const CString& title, const CString& text);

 private:
  DWORD m_stateWord = 0;
  CFont m_fonts[6];
  CFont m_underline;
  DWORD m_largeText = 0;
  bool m_largeTextRead = false;
};

// The installed look (the defaults when none is installed). A null pointer
// goes back to the defaults. The look is not owned.
GridLook& GetGridLook();
void InstallGridLook(GridLook* look);

// Text metrics of the DC's font with the average character width replaced
// by the width of "0"; 0 (metrics cleared) without DC.
int GetTextMetricsZeroWidth(CDC* dc, TEXTMETRIC* metrics);

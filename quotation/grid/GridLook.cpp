/*
 * Supplies the fallback look of the quote grid and the switch between it and a look the program
 * installs. Grid code reaches either through GetGridLook, which hands out the installed object or
 * one static default. A look creates its fonts on first request and holds them as members, so
 * fonts, the cached large-text word and the context-help bit belong to that object and do not
 * carry over when another is installed. Profile access goes through the application object;
 * without one, reads give a default and writes do nothing.
 */
#include "quotation/grid/GridLook.h"

#include "quotation/chart/ChartHelpers.h"
#include "quotation/controls/dialogs/DataTip.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/grid/UserBlocks.h"

#include <cstring>

namespace {
GridLook* g_installed = nullptr;

// Negative heights ask GDI for a character height, not a cell height.
constexpr int kFontHeight = -12;
constexpr int kLargeFontHeight = -16;
constexpr DWORD kLargeTextBit = 0x100000;
}  // namespace

GridLook::~GridLook() = default;

COLORREF GridLook::GetColor(GridColor role) {
  switch (role) {
    case GridColor::Background:
      return RGB(0, 0, 0);
    case GridColor::Rise:
      return RGB(255, 0, 0);
    case GridColor::Fall:
      return RGB(0, 255, 0);
    case GridColor::Level:
      return RGB(255, 255, 255);
    case GridColor::SelectionBack:
      return RGB(0, 0, 128);
    case GridColor::SelectionText:
      return RGB(255, 255, 255);
    case GridColor::FixedRowText:
      return RGB(192, 192, 192);
    case GridColor::FixedColumnText:
      return RGB(255, 255, 0);
    case GridColor::OtherFixedText:
      return RGB(192, 192, 192);
    case GridColor::SortAscendingBack:
      return RGB(0, 64, 128);
    case GridColor::SortDescendingBack:
      return RGB(128, 64, 0);
    case GridColor::AddPosition:
      return RGB(255, 0, 255);
  }
  return RGB(255, 255, 255);
}

GridPenSetting GridLook::GetHorzPen() { return {RGB(128, 0, 0), PS_SOLID, 1}; }
GridPenSetting GridLook::GetVertPen() { return {RGB(128, 0, 0), PS_SOLID, 1}; }

CFont* GridLook::GetFont(GridFont role) {
  // The role is the array index, so m_fonts needs one slot per GridFont value; adding a role means
  // enlarging the array.
  CFont& font = m_fonts[static_cast<int>(role)];
  if (!font.GetSafeHandle()) {
    const int height = role == GridFont::Large ? kLargeFontHeight : kFontHeight;
    const int weight = role == GridFont::CodeColumn ? FW_BOLD : FW_NORMAL;
    font.CreateFont(height, 0, 0, 0, weight, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
  }
  return &font;
}

CFont* GridLook::GetUnderlineFont(CFont* font) {
  LOGFONT logFont{};
  if (!font || !font->GetLogFont(&logFont)) return font;
  logFont.lfUnderline = 1;
  // Moves the height two units towards zero whichever its sign: -12 becomes -10, 16 becomes 14.
  logFont.lfHeight = logFont.lfHeight < 0 ? logFont.lfHeight + 2 : logFont.lfHeight - 2;
  if (!logFont.lfFaceName[0] || !std::strcmp(logFont.lfFaceName, "System")) std::strcpy(logFont.lfFaceName, "宋体");
  // One member serves all calls, so each call destroys the font returned before; that one must no
  // longer be selected into a DC.
  m_underline.DeleteObject();
  m_underline.CreateFontIndirect(&logFont);
  return &m_underline;
}

CString GridLook::GetEmptyValueText() { return " －"; }

bool GridLook::GetSettingProperty(int, GridSettingProperty*) { return false; }

bool GridLook::IsInUserBlock(const char* code) { return IsInUserBlockMap(code); }

int GridLook::GetProfileInt(const char* key, int defaultValue) {
  CWinApp* app = AfxGetApp();
  if (!app) return defaultValue;
  return app->GetProfileInt("system", key, defaultValue);
}

CString GridLook::GetProfileString(const char* key, const char* defaultValue) {
  CWinApp* app = AfxGetApp();
  if (!app) return defaultValue;
  return app->GetProfileString("system", key, defaultValue);
}

int GridLook::WriteTemplateSetting(const char* key, const char* value) {
  // The same name is used twice: here as the profile key that holds the template's section name,
  // below as the file name.
  const CString name = GetProfileString("ColorTempl.cfg", "");
  if (name.IsEmpty()) return 0;
  const CString path = GetSystemPath(FolderKind::Setting) + "ColorTempl.cfg";
  return ::WritePrivateProfileString(name, key, value, path) ? 1 : 0;
}

void GridLook::WriteProfileInt(const char* key, int value) {
  if (CWinApp* app = AfxGetApp()) app->WriteProfileInt("system", key, value);
}

DWORD GridLook::GetLargeTextFlags(DWORD flags) {
  if (!m_largeTextRead) {
    m_largeTextRead = true;
    CWinApp* app = AfxGetApp();
    const int stored = app ? app->GetProfileInt("报价表大字体", "报价表大字体", 0) : 0;
    // As a DWORD, -1 has all bits set and would turn large text on, so it is taken as 0.
    m_largeText = stored == -1 ? 0 : static_cast<DWORD>(stored);
  } else if (flags) {
    m_largeText = flags;
    if (CWinApp* app = AfxGetApp()) app->WriteProfileInt("报价表大字体", "报价表大字体", static_cast<int>(flags));
  }
  return m_largeText & kLargeTextBit;
}

DWORD GridLook::GetDisplayOptions() { return 0; }

CString GridLook::GetContractName(const char* code) { return code ? code : ""; }

namespace {
constexpr DWORD kContextHelpBit = 0x10000000;
}

bool GridLook::IsContextHelpMode() { return (m_stateWord & kContextHelpBit) != 0; }

void GridLook::SetContextHelpMode(bool on) {
  if (on) m_stateWord |= kContextHelpBit;
  else m_stateWord &= ~kContextHelpBit;
}

CString GridLook::GetHelpIdText(const CString& id) { return id.IsEmpty() ? CString() : GetHelpText(id); }

void GridLook::ShowHelpTip(CWnd* owner, CPoint screen, const CString& title, const CString& text) {
  PopupDataTip(screen.x, screen.y, title, text, DTF_PINNED, owner, FALSE);
}

GridLook& GetGridLook() {
  static GridLook defaults;
  return g_installed ? *g_installed : defaults;
}

// The look must outlive its installation: pass null before destroying it, because GetGridLook
// dereferences the stored pointer.
void InstallGridLook(GridLook* look) { g_installed = look; }

int GetTextMetricsZeroWidth(CDC* dc, TEXTMETRIC* metrics) {
  // Clearing first leaves a zero width when there is no DC, which FontUnit turns into 1.
  std::memset(metrics, 0, sizeof(*metrics));
  if (!dc) return 0;
  dc->GetTextMetrics(metrics);
  metrics->tmAveCharWidth = dc->GetTextExtent("0", 1).cx;
  return 1;
}

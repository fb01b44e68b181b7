/*
 * Edits a private copy of the font table and passes it on when saved. OnInitDialog copies the
 * manager's fonts into m_fonts, and FillList turns the listed ones into rows whose text comes from
 * RowText. PickFont changes one entry and rewrites its row, while RestoreDefaults reloads the
 * table and refills the list; both mark the page modified, which Save requires. m_rowKeys leads
 * from a row number to its key and has to match the rows of the list.
 */
#include "client/settings/FontSettingDlg.h"

#include <afxdlgs.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "client/controls/SchemeLink.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/ControlStyling.h"
#include "client/controls/ListStyle.h"
#include "client/settings/OptionPageTable.h"
#include "client/settings/SettingsLists.h"
#include "client/settings/SettingsResource.h"

namespace {
const char kCurrentSection[] = "curscheme";
const char kDefaultFontScheme[] = "inseparable";
constexpr int kBoldAbove = 699;
constexpr double kPointsPerInch = 72.0;
}  // namespace

BEGIN_MESSAGE_MAP(CFontSettingDlg, COptionBaseDlg)
ON_NOTIFY(NM_DBLCLK, IDC_FONT_LIST, OnListDoubleClick)
ON_BN_CLICKED(IDC_FONT_RESTORE, OnRestoreDefault)
END_MESSAGE_MAP()

CFontSettingDlg::CFontSettingDlg(CWnd* parent) : COptionBaseDlg(IDD_FONT_SETTING, parent) {}

void CFontSettingDlg::DoDataExchange(CDataExchange* exchange) {
  COptionBaseDlg::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_FONT_LIST, m_list);
}

BOOL CFontSettingDlg::OnInitDialog() {
  COptionBaseDlg::OnInitDialog();
  m_texts.Load(CConfigMgr::Instance().GetLanguageFilePath(), "Font");
  // RowText uses these three words, so they are loaded before FillList.
  m_bold = m_texts.GetString("fontBold", "粗体");
  m_italic = m_texts.GetString("fontItalic", "斜体");
  m_regular = m_texts.GetString("fontNormal", "常规");
  m_fonts = CFontMgr::Instance().GetFonts();
  FillList(true);
  return TRUE;
}

std::string CFontSettingDlg::RowText(const std::string& key, const FontEntry& entry,
                                     const std::string& captionDefault) {
  int dpi = 96;
  if (CDC* dc = GetDC()) {
    dpi = dc->GetDeviceCaps(LOGPIXELSY);
    ReleaseDC(dc);
  }
  // A LOGFONT height may be negative, so its absolute value counts, and adding 0.5 before the cut
  // to int rounds to the nearest point. A height of -20 at 120 dots per inch gives 20 * 72 / 120 =
  // 12. A resolution of 0 gives 0 points rather than a division by zero.
  const int points = dpi > 0 ? int(std::fabs(entry.size * kPointsPerInch / dpi) + 0.5) : 0;
  std::string style;
  // Weight 700 counts as bold and 699 does not. A bold italic font shows both words joined; the
  // regular word appears only when neither applies.
  if (entry.weight > kBoldAbove) style = m_bold;
  if (entry.italic > 0) style += m_italic;
  if (style.empty()) style = m_regular;
  char text[512];
  // A text longer than 511 bytes is cut and still ends with a zero.
  std::snprintf(text, sizeof text, "( %s %d %s )%s", entry.face.c_str(), points, style.c_str(),
                m_texts.GetString(key, captionDefault).c_str());
  return text;
}

void CFontSettingDlg::FillList(bool keyAsCaption) {
  PrepareSettingsList(m_list, "Font", {{"Font", "字体", 400}});
  m_texts.Load(CConfigMgr::Instance().GetLanguageFilePath(), "Font");
  m_rowKeys.clear();
  // All keys are collected before any row takes a pointer to one: a later push_back could move the
  // strings and leave the item data dangling.
  for (const auto& entry : m_fonts)
    if (entry.second.listed) m_rowKeys.push_back(entry.first);
  for (size_t row = 0; row < m_rowKeys.size(); ++row) m_list.InsertItemWithData(int(row), 0);
  for (size_t row = 0; row < m_rowKeys.size(); ++row) {
    const std::string& key = m_rowKeys[row];
    m_list.SetItemText(int(row), 0, RowText(key, m_fonts[key], keyAsCaption ? key : std::string()).c_str());
    m_list.SetItemData(int(row), reinterpret_cast<DWORD_PTR>(m_rowKeys[row].c_str()));
  }
}

void CFontSettingDlg::ApplySkin() {
  COptionBaseDlg::ApplySkin();
  if (m_list.GetSafeHwnd()) ApplyListStyle(&m_list, kSettingsRowHeight);
  SetBkColor(SchemeColor("clrbk"));
  SetTextColor(SchemeColor("clrText"));
  if (m_hWnd) Invalidate();
}

void CFontSettingDlg::OnListDoubleClick(NMHDR* header, LRESULT* result) {
  PickFont(reinterpret_cast<const NMITEMACTIVATE*>(header)->iItem);
  *result = 0;
}

void CFontSettingDlg::PickFont(int row) {
  if (row < 0 || size_t(row) >= m_rowKeys.size()) return;
  const std::string key = m_rowKeys[size_t(row)];
  const auto it = m_fonts.find(key);
  if (it == m_fonts.end()) return;
  FontEntry& entry = it->second;
  LOGFONT font{};
  // The chooser starts from the existing font if its LOGFONT can be read, otherwise from the
  // stored fields. snprintf keeps a long face name within lfFaceName.
  if (!entry.font || !entry.font->GetLogFont(&font)) {
    font.lfHeight = entry.size;
    font.lfWeight = entry.weight;
    font.lfItalic = BYTE(entry.italic);
    std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", entry.face.c_str());
  }
  CHOOSEFONT chooser{};
  chooser.lStructSize = sizeof chooser;
  chooser.hwndOwner = m_hWnd;
  chooser.lpLogFont = &font;
  chooser.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
  if (!ChooseFont(&chooser)) return;
  // Height, weight, italic and face are taken back from the chooser, and CreateFromFields runs
  // once all four are set. Unlike a colour, a font confirmed unchanged still marks the page
  // modified.
  entry.size = font.lfHeight;
  entry.weight = font.lfWeight;
  entry.italic = font.lfItalic;
  entry.face = font.lfFaceName;
  entry.CreateFromFields();
  m_list.SetItemText(row, 0, RowText(key, entry, key).c_str());
  SetModified();
}

void CFontSettingDlg::OnRestoreDefault() { RestoreDefaults(); }

void CFontSettingDlg::RestoreDefaults() {
  // The table is loaded before FillList, which derives m_rowKeys and the rows from it.
  CFontMgr::Instance().LoadFonts(m_fonts, kDefaultFontScheme);
  FillList(false);
  SetModified();
}

void CFontSettingDlg::Save() {
  if (!IsModified()) return;
  CFontMgr& fonts = CFontMgr::Instance();
  // The page's fonts go to the manager first, because the next loop writes the manager's table and
  // not the page's copy.
  for (const auto& entry : m_fonts) fonts.SetFont(entry.first, entry.second);
  CConfigMgr& config = CConfigMgr::Instance();
  for (const auto& entry : fonts.GetFonts())
    WriteSettingChecked(kCurrentSection, entry.first, config.GetFontIniPath(), FormatFont(entry.second));
  NotifyGroup(kGroupFonts);
}

/*
 * Lets the user edit a private copy of the general colours and hands it over on save. OnInitDialog
 * loads the current scheme into m_groups, of which group 1 is the one edited, and BuildRows gives
 * each listed key a row. PickColor changes one entry, TakeOverScheme replaces the whole group, and
 * both set the modified mark without which Save does nothing. m_rows leads from key to row and
 * m_rowKeys from row to key; they are built together, and the row numbers stay fixed when a scheme
 * is taken over.
 */
#include "client/settings/ColorSettingDlg.h"

#include <afxdlgs.h>

#include "client/controls/SchemeLink.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/ControlStyling.h"
#include "client/controls/ListStyle.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/settings/OptionPageTable.h"
#include "client/settings/SettingsLists.h"
#include "client/settings/SettingsResource.h"

namespace {
const char kCurrentScheme[] = "curscheme";
const char kDefaultScheme[] = "light";
constexpr int kColorColumn = 0;
constexpr int kCaptionColumn = 1;
constexpr COLORREF kCellText = RGB(0, 0, 0);
// The swatch keeps this many pixels of the row free above and below it.
constexpr int kSwatchMargin = 4;
}  // namespace

void CColorSwatchList::DrawCellText(CDC* dc, CRect rect, int column, int row) {
  // A cell without an entry goes straight to the base drawing. With one, a cell 20 pixels high
  // gets a swatch of 12, and a cell of 8 pixels or less gets none.
  if (const GridColor* entry = FindCellColor(row, column)) {
    CRect swatch(rect);
    swatch.DeflateRect(0, kSwatchMargin);
    if (!swatch.IsRectEmpty()) {
      dc->FillSolidRect(&swatch, entry->background);
      // A thin frame in the cell's text colour, so that a colour equal to
      // the row's still shows where it lies.
      CBrush frame(entry->text);
      dc->FrameRect(&swatch, &frame);
    }
  }
  // The base draws last, so any text of the cell lies over the swatch.
  CMulLanListCtl::DrawCellText(dc, rect, column, row);
}

BEGIN_MESSAGE_MAP(CColorSettingDlg, COptionBaseDlg)
ON_NOTIFY(NM_CLICK, IDC_COLOR_LIST, OnListClick)
ON_NOTIFY(NM_DBLCLK, IDC_COLOR_LIST, OnListDoubleClick)
ON_CBN_SELCHANGE(IDC_COLOR_SCHEME, OnSchemeChanged)
ON_BN_CLICKED(IDC_COLOR_RESTORE, OnRestoreDefault)
END_MESSAGE_MAP()

CColorSettingDlg::CColorSettingDlg(CWnd* parent) : COptionBaseDlg(IDD_COLOR_SETTING, parent) {}

void CColorSettingDlg::DoDataExchange(CDataExchange* exchange) {
  COptionBaseDlg::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_COLOR_LIST, m_list);
  DDX_Control(exchange, IDC_COLOR_SCHEME, m_schemes);
}

BOOL CColorSettingDlg::OnInitDialog() {
  COptionBaseDlg::OnInitDialog();
  CColorMgr::Instance().LoadSchemeColors(m_groups, kCurrentScheme);
  for (const auto& scheme : CColorMgr::Instance().GetSchemeList()) m_schemes.AddString(scheme.second.c_str());
  // Selecting from code sends no CBN_SELCHANGE, so the colours just loaded are not replaced by the
  // first scheme of the list.
  m_schemes.SetCurSel(0);
  PrepareSettingsList(m_list, "Color", {{"Color", "颜色", 80}, {"Name", "名称", 300}});
  m_captions.Load(CConfigMgr::Instance().GetLanguageFilePath(), "Color");
  BuildRows();
  return TRUE;
}

// Looks a key up and, while m_rows is still empty, first builds both row tables. The two fixed
// keys are numbered before the rest: with "clrbk", "clrText" and two more listed keys the rows are
// 0 to 3. A fixed key that is absent or unlisted leaves no gap, because `next` moves only when a
// row is given out.
int CColorSettingDlg::RowOfKey(const std::string& key) {
  if (m_rows.empty()) {
    const ColorTable& colors = m_groups[1];
    int next = 0;
    for (const char* first : {"clrbk", "clrText"}) {
      const auto it = colors.find(first);
      if (it != colors.end() && it->second.listed) m_rows[first] = next++;
    }
    for (const auto& entry : colors)
      if (entry.second.listed && !m_rows.count(entry.first)) m_rows[entry.first] = next++;
    m_rowKeys.assign(size_t(next), std::string());
    // Fills every slot, since the row numbers run from 0 to next - 1 without repeats.
    for (const auto& row : m_rows) m_rowKeys[size_t(row.second)] = row.first;
  }
  const auto it = m_rows.find(key);
  return it == m_rows.end() ? -1 : it->second;
}

void CColorSettingDlg::BuildRows() {
  // Called only to get m_rowKeys built; the returned row is not needed.
  RowOfKey(std::string());
  for (size_t row = 0; row < m_rowKeys.size(); ++row) m_list.InsertItemWithData(int(row), 0);
  for (size_t row = 0; row < m_rowKeys.size(); ++row) ShowRow(int(row));
}

// Writes the swatch, caption and item data of a row that is already in the list, which is why
// BuildRows inserts all rows first. A key without a caption shows itself.
void CColorSettingDlg::ShowRow(int row) {
  if (row < 0 || size_t(row) >= m_rowKeys.size() || !m_list.GetSafeHwnd()) return;
  const std::string& key = m_rowKeys[size_t(row)];
  m_list.SetCellColor(row, kColorColumn, kCellText, m_groups[1][key].color);
  m_list.SetItemText(row, kCaptionColumn, m_captions.GetString(key, key).c_str());
  // The item data points into m_rowKeys itself, so that vector must not change while the list
  // holds these rows.
  m_list.SetItemData(row, reinterpret_cast<DWORD_PTR>(m_rowKeys[size_t(row)].c_str()));
}

void CColorSettingDlg::ApplySkin() {
  COptionBaseDlg::ApplySkin();
  // The handle checks here and below let this method run before the windows exist.
  if (m_list.GetSafeHwnd()) {
    ApplyListStyle(&m_list, kSettingsRowHeight);
    for (size_t row = 0; row < m_rowKeys.size(); ++row) ShowRow(int(row));
  }
  SetBkColor(SchemeColor("clrbk"));
  SetTextColor(SchemeColor("clrText"));
  if (m_hWnd) Invalidate();
}

void CColorSettingDlg::OnListClick(NMHDR* header, LRESULT* result) {
  const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(header);
  const int row = click->iItem;
  // A click outside the items gives -1 and clears every row. State 0 under a mask of all bits
  // removes selection and focus, so no highlight stays on the row.
  if (row >= 0) m_list.SetItemState(row, 0, UINT(-1));
  else
    for (int each = 0; each < m_list.GetItemCount(); ++each) m_list.SetItemState(each, 0, UINT(-1));
  *result = 0;
}

void CColorSettingDlg::OnListDoubleClick(NMHDR* header, LRESULT* result) {
  PickColor(reinterpret_cast<const NMITEMACTIVATE*>(header)->iItem);
  *result = 0;
}

void CColorSettingDlg::PickColor(int row) {
  if (row < 0 || size_t(row) >= m_rowKeys.size()) return;
  ColorEntry& entry = m_groups[1][m_rowKeys[size_t(row)]];
  // Static, so custom colours the user mixes last until the process ends, across pages and
  // openings of the chooser.
  static COLORREF customColors[16] = {};
  CHOOSECOLOR chooser{};
  chooser.lStructSize = sizeof chooser;
  chooser.hwndOwner = m_hWnd;
  chooser.rgbResult = entry.color;
  chooser.lpCustColors = customColors;
  chooser.Flags = CC_RGBINIT | CC_FULLOPEN;
  // Cancelling, or confirming the colour the row already has, does not mark the page modified.
  if (!ChooseColor(&chooser) || chooser.rgbResult == entry.color) return;
  entry.color = chooser.rgbResult;
  ShowRow(row);
  SetModified();
}

void CColorSettingDlg::OnSchemeChanged() {
  const int selection = m_schemes.GetCurSel();
  if (selection < 0) return;
  CString name;
  m_schemes.GetLBText(selection, name);
  // The combo holds display names only, so the identifier is found through the name; of two
  // schemes with the same name the first is taken.
  for (const auto& scheme : CColorMgr::Instance().GetSchemeList()) {
    if (scheme.second != name.GetString()) continue;
    TakeOverScheme(scheme.first);
    return;
  }
}

void CColorSettingDlg::OnRestoreDefault() { TakeOverScheme(kDefaultScheme); }

void CColorSettingDlg::TakeOverScheme(const std::string& scheme) {
  std::map<int, ColorTable> groups;
  CColorMgr::Instance().LoadSchemeColors(groups, scheme);
  // Only group 1 is taken over. The rows are not rebuilt; each key keeps its place and just its
  // swatch is recoloured.
  m_groups[1] = groups[1];
  for (size_t row = 0; row < m_rowKeys.size(); ++row)
    m_list.SetCellColor(int(row), kColorColumn, kCellText, m_groups[1][m_rowKeys[row]].color);
  SetModified();
}

void CColorSettingDlg::Save() {
  if (!IsModified()) return;
  // The manager gets the colours first and the windows are told last, so a window that repaints on
  // the message finds the new colours there. The loop between them writes the whole group,
  // unlisted colours included.
  CColorMgr::Instance().SetColorMap(m_groups[1]);
  CConfigMgr& config = CConfigMgr::Instance();
  for (const auto& entry : m_groups[1])
    WriteSettingChecked(kCurrentScheme, entry.first, config.GetColorIniPath(), FormatColor(entry.second));
  NotifyGroup(kGroupColorScheme);
}

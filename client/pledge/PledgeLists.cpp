/*
 * Turns answer records into list rows and gives dialogs shared handling of dates, hints, captions
 * and selection. PrepareList sets up the columns, from a column file or the built-in set;
 * FillListFromTable then writes each record by column key, with FormatCell making display text of
 * the raw values. CellText reads by the same keys and so returns what is displayed, not the raw
 * value.
 */
#include "client/pledge/PledgeLists.h"

#include <algorithm>
#include <cstdlib>

#include "client/business/CodeTableMgr.h"
#include "client/controls/InputLimits.h"
#include "client/business/StorInfoMgr.h"
#include "client/business/VarietyTables.h"
#include "client/controls/CustomLists.h"
#include "client/controls/DataCombos.h"
#include "client/controls/TextDlg.h"
#include "client/foundation/ColorFontMgr.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/ControlStyling.h"
#include "client/controls/ListStyle.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/IniSection.h"
#include "client/foundation/LanguageMgr.h"
#include "client/pledge/PledgeRules.h"

// Where a variety, storage or fund lookup finds nothing, the raw code is shown so that the cell
// does not go blank.
std::string FormatCell(const ListColumn& column, const std::string& value) {
  switch (column.kind) {
    case kCellPlain:
      return value;
    case kCellCode:
      return CCodeTableMgr::GetCodeName(column.codeTable, value);
    case kCellAmount:
      return value.empty() ? value : FormatAmountText(value, 2);
    case kCellDate:
      // 20240315 becomes 2024-03-15; text of another length is shown unchanged.
      return value.size() == 8 ? value.substr(0, 4) + "-" + value.substr(4, 2) + "-" + value.substr(6, 2) : value;
    case kCellVariety: {
      const std::string name = CVarietyMgr::GetVarietyName(value);
      return name.empty() ? value : name;
    }
    case kCellStor: {
      const std::string name = CStorInfoMgr::GetStorName(value);
      return name.empty() ? value : name;
    }
    case kCellEtf: {
      const auto& funds = GetEtfVarietyMgr().Etfs();
      const auto found = funds.find(value);
      return found != funds.end() && found->second ? found->second->etf_name : value;
    }
  }
  return value;
}

namespace {
constexpr int kPledgeColumnWidth = 100;
// Room beside a caption for the header's own margins.
constexpr int kPledgeCaptionMargin = 16;
}  // namespace

void PrepareList(CMulLanListCtl& list, const std::string& listName, const std::vector<ListColumn>& columns) {
  list.SetSortable(false);
  list.SetOwnItemData(false);
  list.ResetList();
  ApplyListStyle(&list, 24);
  // The column file wins only if it loads and yields at least one column; otherwise the built-in
  // columns follow.
  if (list.LoadColumns(CConfigMgr::Instance().GetListIniPath(listName).c_str()) && list.GetColumnCount() > 0) return;
  // Without a column file each column is wide enough for its caption.
  CClientDC dc(&list);
  // Captions are measured in the list's own font, since the device context starts out with a
  // different one. It must be put back before the context is destroyed.
  CFont* font = list.GetFont();
  CFont* old = font ? dc.SelectObject(font) : nullptr;
  // The size doubles as the index of the next column, so keys and columns stay in step.
  std::vector<CString> keys;
  for (const ListColumn& column : columns) {
    // A caption 70 pixels wide gives 100, one of 120 gives 136.
    const int width = std::max(kPledgeColumnWidth, int(dc.GetTextExtent(column.caption).cx) + kPledgeCaptionMargin);
    list.InsertColumn(int(keys.size()), column.caption, LVCFMT_LEFT, width);
    keys.push_back(column.key);
  }
  if (old) dc.SelectObject(old);
  list.SetColumnKeys(keys);
}

// Appends below the rows already there; a caller that wants only the new answer empties the list
// first, as COffsetFlowDlg::OnQuery does.
void FillListFromTable(CMulLanListCtl& list, const HashtableMsg& table, const std::vector<ListColumn>& columns) {
  for (unsigned record = 0; record < table.size(); ++record) {
    const int row = list.InsertItem(list.GetItemCount(), "");
    if (row < 0) continue;
    for (const ListColumn& column : columns)
      list.SetItemText(row, column.key, FormatCell(column, table.GetString(record, column.key)).c_str());
    // A column file may show more of the answer than the built-in set
    // knows: those cells show the answer's values as they stand.
    for (int i = 0; i < list.GetColumnCount(); ++i) {
      const std::string key = list.GetColumnKey(i).GetString();
      // Without this test the raw value would overwrite the formatted text written above.
      const bool known =
          std::any_of(columns.begin(), columns.end(), [&](const ListColumn& column) { return key == column.key; });
      if (!known && !key.empty()) list.SetItemText(row, key.c_str(), table.GetString(record, key).c_str());
    }
  }
}

void SetDlgDate(CWnd* dialog, int controlId, const std::string& ymd) {
  if (!dialog || !dialog->GetSafeHwnd() || CellDate(ymd).empty()) return;
  const HWND control = ::GetDlgItem(dialog->GetSafeHwnd(), controlId);
  if (!control) return;
  SYSTEMTIME day = {};
  day.wYear = static_cast<WORD>(std::atoi(ymd.substr(0, 4).c_str()));
  day.wMonth = static_cast<WORD>(std::atoi(ymd.substr(4, 2).c_str()));
  day.wDay = static_cast<WORD>(std::atoi(ymd.substr(6, 2).c_str()));
  day.wHour = 12;
  ::SendMessage(control, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&day));
}

// A placeholder control in the dialog gives the panel its place and is then hidden. The caller
// owns the panel and gets null when its window cannot be created.
std::unique_ptr<CTextDlg> CreateHintPanel(CWnd* dialog, int placeId) {
  std::unique_ptr<CTextDlg> panel(new CTextDlg(dialog));
  if (!panel->CreateChild(dialog)) return nullptr;
  panel->ModifyStyle(0, WS_BORDER);
  if (CFontObj* font = CFontMgr::Instance().GetFont("System"))
    panel->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font->GetSafeHandle()), FALSE);
  if (CWnd* place = dialog->GetDlgItem(placeId)) {
    CRect rect;
    place->GetWindowRect(&rect);
    // GetWindowRect answers in screen coordinates, while a child window is moved in its parent's
    // client coordinates.
    dialog->ScreenToClient(&rect);
    place->ShowWindow(SW_HIDE);
    panel->MoveWindow(&rect);
  }
  panel->ShowWindow(SW_SHOW);
  return panel;
}

std::string HintPanelText(const CTextDlg* panel) {
  if (!panel || !panel->GetSafeHwnd()) return std::string();
  CString text;
  panel->GetWindowText(text);
  return text.GetString();
}

void SetSectionTexts(CWnd* dialog, const char* section, const std::vector<SectionText>& texts,
                     const std::vector<int>& required) {
  CIniSection language;
  language.LoadLanguageSection(section);
  const std::string colon = CLanguageMgr::Instance().GetColon();
  for (const SectionText& entry : texts) {
    // The entry's own text is the default for the lookup. The colon is added before the star, so
    // "Name" with both becomes "*Name" followed by the colon.
    std::string text = language.GetString(entry.key, entry.text);
    if (entry.colon) text += colon;
    for (int id : required)
      if (id == entry.id) text = "*" + text;
    dialog->SetDlgItemText(entry.id, text.c_str());
  }
}

std::string CellText(CMulLanListCtl& list, int row, const char* key) {
  return list.GetCellTextById(row, key).GetString();
}

// The mark is checked against the row count because rows may have been deleted since it was set: a
// mark of 4 in a list of 3 rows gives -1.
int MarkedRow(CMulLanListCtl& list) {
  const int row = list.GetSelectionMark();
  return row >= 0 && row < list.GetItemCount() ? row : -1;
}

// Both bits must be set and no others, so the notice of a row losing its selection, or of one
// gaining only the focus, does not count.
bool NewlySelected(const tagNMHDR* header) {
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
  return change->uNewState == (LVIS_SELECTED | LVIS_FOCUSED) && change->iItem >= 0;
}

// Returns whether a sub type can be chosen. Without an item the sub types are emptied as well as
// disabled, so no choice from an earlier item remains.
bool FollowOffsetItem(CDataComb& item, CDataComb& subTypes) {
  const std::string code = item.GetCurData();
  if (code.empty()) {
    subTypes.ClearItems();
    subTypes.EnableWindow(FALSE);
    return false;
  }
  FillOffsetSubTypesCombo(&subTypes, code, true, true);
  subTypes.EnableWindow(TRUE);
  return true;
}

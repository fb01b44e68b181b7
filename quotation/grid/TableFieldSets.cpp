// The quote table's commands, its field sets (the sections of the field-set
// file, one column id per entry) and which field set a report tab uses
// (kept in the program profile), and its text export.
#include <cstdlib>

#include "quotation/chart/ChartItems.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/grid/QVGridTable.h"
#include "quotation/grid/TableHost.h"

namespace {
constexpr char kTabSection[] = "报表TAB对应的抬头";
// The placeholder takes the market in hexadecimal, filled in by GetTabSettingSection.
constexpr char kTabSettingSection[] = "%s-报表标签设置";
constexpr char kDefaultSet[] = "缺省";
// Menu commands 27448 to 27467 leave room for twenty field sets; the radio group's end lies one
// past them.
constexpr UINT kFirstFieldSet = 27448;
constexpr UINT kLastFieldSet = 27467;
constexpr UINT kFieldSetRadioEnd = 27468;
constexpr int kCaptionColumns = 3;
// The two alignment bits of a cell format; the align commands replace them and keep the rest.
constexpr DWORD kAlignBits = 0x3;
constexpr DWORD kClassMask = 0xF00;
constexpr int kProgramFolder = 2;

// Copies the bytes because a short inside a byte block need not be aligned. The setting must not
// be null.
short SettingType(const BYTE* setting) {
  short type;
  std::memcpy(&type, setting + kSettingCodeOffset, sizeof type);
  return type;
}

// The default field set of the table's market.
const char* MarketDefault(DWORD kind, short type) {
  // These two kind classes use the share set whatever the market, so they are settled before the
  // type is looked at.
  if ((kind & kClassMask) == 0x200 || (kind & kClassMask) == 0x300) return "股票";
  const uint16_t market = static_cast<uint16_t>(type) & 0xF000;
  const bool futures = market == MarketClass::Futures || IsSameMarket(type, static_cast<short>(0x5000));
  if (futures) return (static_cast<uint16_t>(type) & 0xFF00) == Bourse::ForeignWhole ? "股票" : "期货";
  if (market == MarketClass::HongKong) return "港股";
  if (market == MarketClass::Forex) return "外汇";
  if (market == MarketClass::Gold) return "黄金";
  if (market == MarketClass::Stocks) {
    const uint16_t kind4 = GetCodeKind(type);
    // Kinds 4 and 8 are funds, and a kind with both low bits set, such as 3 or 7, is a bond.
    if (kind4 == 4 || kind4 == 8) return "基金";
    if ((kind4 & 3) == 3) return "债券";  // A and B shares (kinds 1 and 2) are shares
  }
  return "股票";
}
}  // namespace

// Joins the titles of the first three entries for the menu; a set of five shows three titles and
// then dots. An unknown set gives an empty caption.
void CQVGridTable::GetFieldSetCaption(CString* out, const CString& name) {
  if (!out) return;
  out->Empty();
  std::vector<FieldSetEntry> entries;
  const int count = GetTableHost().FindFieldSet(name, &entries);
  if (count <= 0) return;
  for (int i = 0; i < kCaptionColumns && i < static_cast<int>(entries.size()); ++i) {
    // Empty entries and unknown ids are left out but still use up one of the three places.
    if (entries[i].empty()) continue;
    const int id = std::atoi(entries[i][0]);
    if (!GetColProperty(id)) continue;
    if (i > 0) *out += ",";
    *out += GetColTitle(id);
  }
  if (count > kCaptionColumns) *out += "...";
}

// Gives the sets consecutive commands in the order of GetFieldSetNames. OnTableCommand turns a
// command back into a position in that same list, so the two must stay in step; names beyond the
// twentieth get no item.
void CQVGridTable::AppendFieldSetMenu(CMenu* menu) {
  if (!menu) return;
  const CString current = GetDefaultTabTitle();
  CStringArray names;
  GetTableHost().GetFieldSetNames(&names);
  UINT checked = 0;
  UINT command = kFirstFieldSet;
  for (INT_PTR i = 0; i < names.GetSize() && command <= kLastFieldSet; ++i, ++command) {
    CString caption;
    GetFieldSetCaption(&caption, names[i]);
    CString text;
    text.Format("%s:%s", names[i].GetString(), caption.GetString());
    menu->AppendMenu(MF_STRING, command, text);
    // Zero means nothing checked yet, so the first name that matches without regard to case wins.
    if (!checked && names[i].CompareNoCase(current) == 0) checked = command;
  }
  if (checked) menu->CheckMenuRadioItem(kFirstFieldSet, kFieldSetRadioEnd, checked, MF_BYCOMMAND);
}

void CQVGridTable::GetTabSettingSection(CString* out) {
  if (!out) return;
  CString market;
  // Keeps only the market digit of the type: 0x1101 gives "1000", and the section becomes
  // "1000-报表标签设置".
  market.Format("%hx", static_cast<unsigned short>(static_cast<uint16_t>(SettingType(m_TableSetting)) & 0xF000));
  out->Format(kTabSettingSection, market.GetString());
}

// Stores the name under the tab's title in the common section and in the market's own section;
// LoadTabTitle reads the common one. A table without a tab title stores nothing.
void CQVGridTable::SaveTabTitle(const CString& name) {
  if (m_strTabTitle.IsEmpty()) return;
  CWinApp* app = AfxGetApp();
  if (!app) return;
  app->WriteProfileString(kTabSection, m_strTabTitle, name);
  CString section;
  GetTabSettingSection(&section);
  app->WriteProfileString(section, m_strTabTitle, name);
}

// Answers 1 for a stored name and 0 for the market's default, which is still written to name.
// Without a tab title name is left untouched.
int CQVGridTable::LoadTabTitle(CString* name, const char*) {
  if (!name || m_strTabTitle.IsEmpty()) return 0;
  CWinApp* app = AfxGetApp();
  CString stored = app ? app->GetProfileString(kTabSection, m_strTabTitle, "") : CString();
  // A stored 缺省 counts as no choice, so the market's default applies.
  if (stored.CompareNoCase(kDefaultSet) == 0) stored.Empty();
  if (!stored.IsEmpty()) {
    *name = stored;
    return 1;
  }
  *name = MarketDefault(GetSettingKind(), SettingType(m_TableSetting));
  return 0;
}

CString CQVGridTable::GetDefaultTabTitle() {
  CString name;
  LoadTabTitle(&name, kDefaultSet);
  return name;
}

// Rebuilds the columns from a field set; an empty request takes the tab's current one.
int CQVGridTable::ApplyFieldSet(const CString& requested) {
  CString name = requested;
  if (name.IsEmpty()) LoadTabTitle(&name, kDefaultSet);
  // An unknown set is turned down here, before the choice is saved or any column deleted. 缺省 needs
  // no entry in the file.
  if (name != kDefaultSet) {
    std::vector<FieldSetEntry> entries;
    if (GetTableHost().FindFieldSet(name, &entries) <= 0) return 0;
  }
  SaveTabTitle(name);
  // Noted before the rebuild, which clears the cells; the row count includes the fixed rows, as
  // the Columns part of InitTable expects.
  const int rows = m_nRowCount, fixedRows = m_nFixedRowCount;
  DeleteColumns(-1, -1);
  GridTableInit setup;
  setup.options = TableInit::Columns;
  setup.rows = rows;
  setup.fixedRows = fixedRows;
  setup.layout = name;
  InitTable(setup);
  RebuildColumnMap();
  RedrawFixedRows();
  // A paged table refills its current page instead of setting its rows.
  if (PAGEINFO* page = GetCurRowData()) FillPageRows(*page);
  else if (m_nSectionCount <= 1) SetDataRows(m_nRowCount, 1);  // the rows' names and codes in the new columns
  RequestRealTimeData();
  // Text can only be measured with a window, and a height of zero keeps the previous one.
  if (GetSafeHwnd()) {
    CClientDC dc(this);
    const int height = GetHeaderTextHeight(0, &dc);
    if (height) m_nHeaderRowHeight = height;
  }
  return 1;
}

void CQVGridTable::OnTableCommand(UINT command) {
  // The column commands act on the column noted for the menu.
  const int col = m_nMenuColumn;
  auto lines = [&](DWORD bits, const char* setting) {
    // Clears the whole line group first, so that the line styles exclude one another.
    ClearStyleBits(GridStyle::LineGroup);
    SetStyleBits(bits, 1);
    SaveGridLineStyle(setting);
  };
  auto align = [&](DWORD bit) {
    // The first data row stands for the column's format; without one nothing changes.
    DWORD* format = GetFormatRef(m_nFixedRowCount, col);
    if (!format) return;
    *format &= ~kAlignBits;
    *format |= bit;
    SetColumnFormat(m_nFixedRowCount, col, static_cast<int>(*format));
    Refresh();
  };
  switch (command) {
    case 27433:
    case 27434:
      OnFixedRowClick(CCellID(0, col), command == 27433 ? 1 : 0);
      break;
    case 27435:
      lines(GridStyle::LinesHorz, "1,横向表格线");
      break;
    case 27436:
      lines(GridStyle::LinesVert, "2,纵向表格线");
      break;
    case 27437:
      lines(GridStyle::LinesBoth, "3,纵横表格线");
      break;
    case 27438:
      lines(GridStyle::LinesNone | GridStyle::Heading3D, "4,无表格线");
      break;
    case 27439:
      align(0);
      break;
    case 27440:
      align(0x2);
      break;
    case 27441:
      align(0x1);
      break;
    case 27442:
      // After a confirmed dialog the tab's set is applied again, so that its changes reach the
      // table.
      if (GetTableHost().RunTableSettingDialog(this)) {
        const CString title = GetDefaultTabTitle();
        if (!title.IsEmpty()) ApplyFieldSet(title);
      }
      break;
    case 27443: {
      ColumnItem* item = GetColumnItem(col);
      if (!item || !GetTableHost().RunColumnSettingDialog(this, GetColumnGroupName(item->columnId), item->GetTitle()))
        break;
      // The definitions may have new titles and widths.
      for (INT_PTR i = 0; i < m_ayColumnItem.GetSize(); ++i) {
        ColumnItem* column = m_ayColumnItem[i];
        if (!column) continue;
        const CString title = column->GetTitle();
        // Assigned only on a change, so unchanged titles are not written again.
        if (column->text != title) column->text = title;
        if (ColProperty* definition = column->GetProperty()) {
          // A definition without a positive width leaves the column as wide as it is.
          if (definition->width > 0) SetColumnWidthById(column->columnId, definition->width, 0, 0);
          TakeDefinitionColour(column);
        }
      }
      Refresh();
      break;
    }
    case 27470:
      Print();
      break;
    default:
      if (command >= kFirstFieldSet && command <= kLastFieldSet) {
        CStringArray names;
        GetTableHost().GetFieldSetNames(&names);
        const INT_PTR index = command - kFirstFieldSet;
        // The names are read afresh and may be fewer than when the menu was built, hence the range
        // check. Command 27450 is the third name, index 2.
        if (index < names.GetSize() && !names[index].IsEmpty()) ApplyFieldSet(names[index]);
      }
      break;
  }
}

void CQVGridTable::GetExportFolder(CString* out) {
  if (out) *out = GetSystemPath(kProgramFolder);
}

// Nothing is put between folder and title, so the folder must end with a separator.
int CQVGridTable::ExportToText() {
  CString folder;
  GetExportFolder(&folder);
  return SaveCsv(folder + GetTitle() + ".TXT");
}

void CQVGridTable::OnStyleSettingChanged(int changed) {
  // The base grid handles the change first; the widths are then reset only for setting 1.
  CQVGridCtrl::OnStyleSettingChanged(changed);
  if (changed == 1) ResetColumnWidths();
  Refresh();
}

// Hands typed characters to the active child frame; without such a frame they are dropped.
void CQVGridTable::ForwardCharToFrame(UINT ch) {
  if (CWnd* frame = GetTableHost().GetActiveChildFrame())
    frame->SendMessage(WM_CHAR, ch, static_cast<LPARAM>(0xFFFF0000u));
}

void CQVGridTable::OnChar(UINT ch, UINT, UINT) { ForwardCharToFrame(ch); }

// System characters reach the frame as plain WM_CHAR too, and the base grid gets neither kind.
void CQVGridTable::OnSysChar(UINT ch, UINT, UINT) { ForwardCharToFrame(ch); }

// The unite analysis.
#include "formulary/analysis/UniteAnalysis.h"

#include <algorithm>
#include <cstring>

#include "formulary/analysis/UnionConditions.h"
#include "formulary/engine/LineRecords.h"
#include "formulary/manager/DialogTemplates.h"
#include "formulary/manager/FormularyState.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/CodeInfo.h"

namespace {
// The position is also the index in CUniteLineData::shares, and the name is the start of the ini
// keys, such as "B-Type" and "B-Code" for shares[1].
const char* const kShareNames[3] = {"A", "B", "H"};
// The registered message CompileData is used in both directions: with 19 this window asks the host
// for the stock of a CodeInfo, and with 10 it is told which header column the next command is for.
constexpr WPARAM kStockOfCode = 19;
constexpr WPARAM kHeaderColumnCode = 10;

// The length is limited to 6 because a code that fills its field may have no terminating zero.
CString CodeText(const StockUserInfo* stock) {
  return stock ? CString(stock->codeInfo.code, (int)strnlen(stock->codeInfo.code, 6)) : CString();
}

CString Amount(double value) {
  // The square makes the test independent of the sign: 0.003 and -0.003 both give 0.000009 and
  // show as "0.00".
  if (value * value < 0.00001) return "0.00";
  CString text;
  text.Format("%.2f", value);
  return text;
}
}  // namespace

// A missing file gives an empty list. If the file breaks off, the columns read whole before that
// point are kept, because a column is added only after its id and title have both arrived.
std::vector<UniteColData> ReadUniteColumns(const CString& path) {
  std::vector<UniteColData> columns;
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return columns;
  try {
    CArchive ar(&file, CArchive::load);
    int count = 0;
    ar >> count;
    // The limit keeps a damaged count from driving the loop on; columns after the first 1000 are
    // not read.
    for (int i = 0; i < count && i < 1000; i++) {
      UniteColData column;
      ar >> column.id >> column.title;
      columns.push_back(column);
    }
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  return columns;
}

// Has to write the same order that ReadUniteColumns expects: an int count, then id and title for
// each column. Opening with modeCreate empties an existing file first.
bool WriteUniteColumns(const CString& path, const std::vector<UniteColData>& columns) {
  CFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) return false;
  try {
    CArchive ar(&file, CArchive::store);
    ar << (int)columns.size();
    for (const UniteColData& column : columns) ar << column.id << column.title;
    // Closed inside the try, so that an error while the last buffered bytes are written gives
    // false too.
    ar.Close();
  } catch (CException* e) {
    e->Delete();
    return false;
  }
  return true;
}

CDlgUniteAnalysis::CDlgUniteAnalysis(CWnd* parent)
    : CQelBaseDialog(IDD, parent),
      m_strStockFile(GetSystemPath(FolderKind::Setting) + "UniteAnalyseStock.ini"),
      m_strColumnFile(GetSystemPath(FolderKind::Setting) + "UniteAnalyseColName.def") {}

BOOL CDlgUniteAnalysis::CreateWindowIn(CWnd* parent) { return CreateFromTemplate(*this, IDD, parent, 0); }

double CDlgUniteAnalysis::GetFieldValue(const CString&, int column) { return column; }

// Reads the sections "0", "1", "2" and so on until one has no share with both a type and a code.
// Sections must therefore be numbered without a gap: with "0", "1" and "3" in the file, only two
// lines are read.
void CDlgUniteAnalysis::ReadLines() {
  m_lines.clear();
  CFileStatus status;
  if (!CFile::GetStatus(m_strStockFile, status)) {
    MessageBox("文件" + m_strStockFile + "不存在!", "提示", MB_ICONINFORMATION);
    return;
  }
  HWND host = Library().hostWindow;
  for (int n = 0;; n++) {
    CString section;
    section.Format("%d", n);
    CUniteLineData line;
    bool any = false;
    for (int s = 0; s < 3; s++) {
      char type[100] = {}, code[100] = {};
      GetPrivateProfileString(section, CString(kShareNames[s]) + "-Type", "", type, sizeof type, m_strStockFile);
      GetPrivateProfileString(section, CString(kShareNames[s]) + "-Code", "", code, sizeof code, m_strStockFile);
      CString typeText(type), codeText(code);
      typeText.Trim();
      codeText.Trim();
      if (typeText.IsEmpty() || codeText.IsEmpty()) continue;
      // Set before the host is asked, so a line whose stocks can't be fetched still counts and
      // doesn't end the reading.
      any = true;
      CodeInfo info{};
      // The type is the character's own value, not a parsed number: "1" gives 49.
      info.type = (short)(signed char)typeText[0];
      // Copies at most six characters; a shorter code stays padded with the zeros from the
      // initialiser.
      memcpy(info.code, codeText.GetString(), (size_t)std::min(6, codeText.GetLength()));
      // Without a host window the share stays null, which the cells treat as a missing share. The
      // pointers that come back are only kept here and not freed.
      if (host && ::IsWindow(host))
        line.shares[s] = reinterpret_cast<StockUserInfo*>(
            ::SendMessage(host, RegisteredMessage(MessageId::CompileData), kStockOfCode, (LPARAM)&info));
    }
    if (!any) break;
    m_lines.push_back(line);
  }
}

// Ids from 11223 on form blocks of 14, one for each share: 11223 to 11236 for A, 11237 to 11250
// for B and 11251 to 11264 for H. The id's block picks the share, so 11240 gives (11240 - 11223) /
// 14 = 1, the B share. A missing share leaves the cell empty.
CString CDlgUniteAnalysis::Cell(const CUniteLineData& line, WORD id) const {
  StockUserInfo* a = line.shares[0];
  switch (id) {
    case 11223:
    case 11237:
    case 11251:
      return CodeText(line.shares[(id - 11223) / 14]);
    case 11224:
    case 11238:
    case 11252: {
      const StockUserInfo* share = line.shares[(id - 11224) / 14];
      return share ? CString(share->name, (int)strnlen(share->name, sizeof share->name)) : CString();
    }
    case 11265:
    // The A share's value divided by that of the B share (11265) or the H share (11266), each
    // taken from the third id of its block. A near-zero A value shows "0.00" whatever the other
    // share is; a missing or near-zero other share leaves the cell empty and avoids the division.
    case 11266: {
      if (!a) return CString();
      const double first = GetFieldValue(CodeText(a), 11225);
      if (first * first < 0.00001) return "0.00";
      const StockUserInfo* other = line.shares[id == 11265 ? 1 : 2];
      if (!other) return CString();
      const double second = GetFieldValue(CodeText(other), id == 11265 ? 11239 : 11253);
      if (second * second < 0.00001) return CString();
      CString text;
      text.Format("%.2f", first / second);
      return text;
    }
    default: {
      // Ids from 11265 on lie behind the three blocks and are read from the A share.
      const int group = id >= 11265 ? 0 : (id - 11223) / 14;
      const StockUserInfo* share = group >= 0 && group < 3 ? line.shares[group] : nullptr;
      return share ? Amount(GetFieldValue(CodeText(share), id)) : CString();
    }
  }
}

// Fills one column in all rows. A row finds its company through `line`, an index into m_lines that
// sorting doesn't change, so this works in any row order.
void CDlgUniteAnalysis::Compute(size_t column) {
  for (DisplayLineData& row : m_rows) {
    if (row.cells.size() <= column) row.cells.resize(column + 1);
    row.cells[column] = (size_t)row.line < m_lines.size() ? Cell(m_lines[(size_t)row.line], m_columns[column].id) : "";
  }
}

void CDlgUniteAnalysis::ResetColumns() {
  if (!m_list.GetSafeHwnd()) return;
  // Column 0 is deleted until that fails, which empties the header. List columns then have the
  // same indexes as m_columns, and sorting and the column commands count on that.
  while (m_list.DeleteColumn(0)) {
  }
  for (size_t i = 0; i < m_columns.size(); i++) m_list.InsertColumn((int)i, m_columns[i].title, LVCFMT_CENTER, 70);
}

// Item i shows m_rows[i], so the rows have to be in their final order before this is called.
void CDlgUniteAnalysis::FillList() {
  if (!m_list.GetSafeHwnd()) return;
  m_list.DeleteAllItems();
  if (m_columns.empty()) return;
  for (size_t i = 0; i < m_rows.size(); i++) {
    const DisplayLineData& row = m_rows[i];
    int item = m_list.InsertItem((int)i, row.cells.empty() ? CString() : row.cells[0]);
    m_list.SetItemData(item, i);
    for (size_t c = 1; c < row.cells.size() && c < m_columns.size(); c++)
      m_list.SetItemText(item, (int)c, row.cells[c]);
  }
}

BOOL CDlgUniteAnalysis::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  m_list.SubclassDlgItem(IDC_LIST, this);
  m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
  m_list.AttachHeader(1);
  CRect client;
  GetClientRect(&client);
  m_list.MoveWindow(&client);
  ReadLines();
  m_columns = ReadUniteColumns(m_strColumnFile);
  // The rows start in file order, with `line` and `row` equal. The list columns are made before
  // the cells are filled in, since an item's text needs its column.
  m_rows.clear();
  for (size_t i = 0; i < m_lines.size(); i++) {
    DisplayLineData row;
    row.line = (int)i;
    row.row = (int)i;
    row.cells.assign(m_columns.size(), CString());
    m_rows.push_back(row);
  }
  ResetColumns();
  for (size_t c = 0; c < m_columns.size(); c++) Compute(c);
  FillList();
  return TRUE;
}

// Removes the chosen header column, or puts the property with this id in its place. An index past
// the last column appends instead, which is also how the first column gets into an empty list. A
// negative index counts as 0.
void CDlgUniteAnalysis::OnColumnCommand(UINT id) {
  const size_t h = (size_t)std::max(0, m_nHeaderColumn);
  if (id == ID_REMOVE_COLUMN) {
    if (h >= m_columns.size()) return;
    m_columns.erase(m_columns.begin() + (long)h);
    // The cells are erased along with the column, so that cell c of a row keeps belonging to
    // m_columns[c].
    for (DisplayLineData& row : m_rows)
      if (h < row.cells.size()) row.cells.erase(row.cells.begin() + (long)h);
  } else {
    UniteColData column;
    column.id = (WORD)id;
    column.title = ColumnTitle("联动分析", (int)id);
    if (h < m_columns.size()) {
      m_columns[h] = column;
      Compute(h);
    } else {
      m_columns.push_back(column);
      for (DisplayLineData& row : m_rows) row.cells.push_back("0");
      Compute(m_columns.size() - 1);
    }
  }
  ResetColumns();
  FillList();
}

// The first click on a column sorts it descending, and another click on the same one turns the
// order round. Rows with equal cells keep their earlier order.
void CDlgUniteAnalysis::SortBy(int column) {
  if (column < 0 || column >= (int)m_columns.size()) return;
  if (column == m_nSortColumn) {
    m_nSortFlag = !m_nSortFlag;
  } else {
    m_nSortColumn = column;
    m_nSortFlag = 0;
  }
  const bool ascending = m_nSortFlag == 1;
  std::stable_sort(m_rows.begin(), m_rows.end(),
                   [column, ascending](const DisplayLineData& a, const DisplayLineData& b) {
                     const int order = strcmp(a.cells[(size_t)column], b.cells[(size_t)column]);
                     return ascending ? order < 0 : order > 0;
                   });
  // `row` is the row's place in the list, and a double click finds its row by it, so it is
  // renumbered after each sort.
  for (size_t i = 0; i < m_rows.size(); i++) m_rows[i].row = (int)i;
  FillList();
}

void CDlgUniteAnalysis::OnDoubleClick(int item, int subItem) {
  if (item < 0 || subItem >= (int)m_columns.size()) return;
  for (const DisplayLineData& row : m_rows) {
    if (row.row != item || (size_t)row.line >= m_lines.size()) continue;
    // Whichever column was hit, the host shows the line's first share present, in the order A, B,
    // H.
    for (StockUserInfo* share : m_lines[(size_t)row.line].shares) {
      if (!share) continue;
      ShowInstrumentInHost(share->codeInfo);
      return;
    }
    return;
  }
}

BOOL CDlgUniteAnalysis::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // lParam is 0 for a menu command and holds the window handle for a control's notification. The
  // range includes ID_REMOVE_COLUMN, which OnColumnCommand handles apart from the properties.
  if (id >= ID_FIRST && id <= ID_LAST && lParam == 0) {
    OnColumnCommand(id);
    return TRUE;
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

BOOL CDlgUniteAnalysis::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == IDC_LIST && header->code == LVN_COLUMNCLICK)
    SortBy(reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem);
  else if (header && header->idFrom == IDC_LIST && header->code == NM_DBLCLK) {
    const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
    OnDoubleClick(click->iItem, click->iSubItem);
  }
  return CQelBaseDialog::OnNotify(wParam, lParam, result);
}

// The window is modeless, so it is destroyed here instead of ending a modal loop.
void CDlgUniteAnalysis::OnCancel() { DestroyWindow(); }

void CDlgUniteAnalysis::PostNcDestroy() {
  CQelBaseDialog::PostNcDestroy();
  // The object must have been created with new, and nothing may touch it after this call.
  delete this;
}

LRESULT CDlgUniteAnalysis::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisteredMessage(MessageId::CompileData)) {
    if (wParam == kHeaderColumnCode) m_nHeaderColumn = (int)lParam;
    return 0;
  }
  // WM_SIZE can arrive before OnInitDialog has attached the list, hence the handle check.
  if (message == WM_SIZE && m_list.GetSafeHwnd()) {
    LRESULT result = CQelBaseDialog::WindowProc(message, wParam, lParam);
    CRect client;
    GetClientRect(&client);
    m_list.MoveWindow(&client);
    return result;
  }
  // The column choice is saved here, when the window goes, and has to be written before the lists
  // are cleared. m_bSaved keeps a second WM_DESTROY from writing the emptied list over the file.
  if (message == WM_DESTROY && !m_bSaved) {
    m_bSaved = true;
    WriteUniteColumns(m_strColumnFile, m_columns);
    m_rows.clear();
    m_lines.clear();
    m_columns.clear();
  }
  return CQelBaseDialog::WindowProc(message, wParam, lParam);
}

// The block analysis window and its add-project dialog.
#include "formulary/analysis/BlockAnalysis.h"

#include "formulary/analysis/BlockChart.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "formulary/engine/Expression.h"
#include "formulary/engine/LineRecords.h"
#include "formulary/manager/Formulary.h"
#include "formulary/manager/DialogTemplates.h"
#include "formulary/manager/FormulaEditDlg.h"
#include "formulary/manager/FormulaManager.h"
#include "formulary/manager/FormularyResource.h"
#include "formulary/manager/FormularyState.h"
#include "quotation/controls/dialogs/BaseDialog.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/CodeInfo.h"

namespace {

// Shows groups of stock blocks as a table and works out, per block, the mean, weighted mean or sum
// of formula values over its stocks. Window and host talk through one registered message: Start
// requests a computation, the host replies with kComputed, and Aggregate turns the per-stock
// results into the rows FillList displays. Stocks are matched to results through an index sorted
// by code number. The added columns are read from a definition file at init and written back at
// WM_DESTROY; a second dialog edits such a column. The positions in these two arrays are the
// stored method and format numbers.
const char* const kMethods[] = {"算术平均", "流通盘加权平均", "全部累加"};
const char* const kFormats[] = {"123", "123.45", "123.456", "1.2345E+2"};
// The host's codes.
constexpr WPARAM kRegister = 22, kGroups = 10, kCompute = 11, kGone = 12, kProgress = 13, kDone = 14;
// The host's answers.
constexpr WPARAM kGroupList = 0, kComputed = 1, kBlocksLoaded = 2, kEnable = 3;
// Comes with a column index in lParam, which is kept for the edit and delete commands.
constexpr WPARAM kHeaderColumn = 10;
constexpr UINT kColumnMenuId = 7014;

// The number comes from registration at run time, so WindowProc compares it with an if instead of
// a case label.
UINT BlockMessage() { return RegisteredMessage(MessageId::CompileData); }

CDlgBlockAnalysis* g_blockAnalysis = nullptr;

}  // namespace

// Reads up to six leading digits and stops at the first other character: "600036" gives 600036,
// "000001" gives 1, "60A" gives 60, and null or a leading letter gives 0. Different codes can thus
// share a number, which is why the entries also carry the text.
int CodeNumber(const char* code) {
  int number = 0;
  for (int i = 0; code && i < 6 && code[i] >= '0' && code[i] <= '9'; i++) number = number * 10 + (code[i] - '0');
  return number;
}

// upper_bound places an entry behind those with an equal number, so the list stays ordered for the
// binary search in FindPosition and equal numbers keep their order of insertion.
void InsertSorted(StockSortList& list, const StockSortData& entry) {
  auto at = std::upper_bound(list.begin(), list.end(), entry,
                             [](const StockSortData& a, const StockSortData& b) { return a.code < b.code; });
  list.insert(at, entry);
}

namespace {

// Copies at most six characters and stops at a terminator; null gives an empty string.
std::string CodeText(const char* code) {
  size_t length = 0;
  while (code && length < 6 && code[length]) ++length;
  return std::string(code ? code : "", length);
}

// The position of the code among the records of its number around `found`:
// the record of the code on the key's bourse (any bourse with 0 for it or a
// record's 0).
int PositionAmongEqual(const StockSortList& list, size_t found, const char* code, uint16_t bourse) {
  const std::string text = CodeText(code);
  // Widens from the hit to the whole run of equal numbers, since the search may land on any record
  // of it.
  size_t first = found, last = found;
  while (first > 0 && list[first - 1].code == list[found].code) --first;
  while (last + 1 < list.size() && list[last + 1].code == list[found].code) ++last;
  // Tells whether a record in the run carries a code text. If one does and nothing matched, the
  // answer is -1; if the run has no texts, the number alone decides and the record found is taken.
  bool coded = false;
  for (size_t i = first; i <= last; ++i) {
    if (list[i].text == text && (bourse == 0 || list[i].bourse == 0 || list[i].bourse == bourse))
      return list[i].position;
    coded = coded || !list[i].text.empty();
  }
  return coded ? -1 : list[found].position;
}

// Returns the position stored in the record, not its place in the sorted list, or -1 for an absent
// code.
int FindPosition(const StockSortList& list, const char* code, uint16_t bourse) {
  if (list.empty()) return -1;
  const int key = CodeNumber(code);
  // Both ends are tested first because the loop looks strictly between lo and hi; without this the
  // first and last records could not be found.
  if (list.front().code == key) return PositionAmongEqual(list, 0, code, bourse);
  if (list.back().code == key) return PositionAmongEqual(list, list.size() - 1, code, bourse);
  size_t lo = 0, hi = list.size() - 1;
  while (true) {
    size_t mid = (lo + hi) / 2;
    // No record is left between the bounds: with lo 3 and hi 4, mid is 3. This also ends the
    // search in a list of one or two records.
    if (mid == lo || mid == hi) return -1;
    if (list[mid].code == key) return PositionAmongEqual(list, mid, code, bourse);
    if (list[mid].code < key) lo = mid;
    else hi = mid;
  }
}

// The array's size bounds the copy, so a code that fills it without a terminator is not read past
// its end.
std::string KeyCode(const CodeInfo& key) { return CodeText(std::string(key.code, sizeof key.code).c_str()); }

}  // namespace

StockSortData SortEntry(const char* code, int position) { return {CodeNumber(code), position, CodeText(code)}; }

// Adds the bourse, so that equal codes on two bourses can be told apart.
StockSortData SortEntry(const CodeInfo& key, int position) {
  StockSortData entry = SortEntry(KeyCode(key).c_str(), position);
  entry.bourse = GetMarketBourse(key.type);
  return entry;
}

// Bourse 0 accepts a record of any bourse, so the first one with the same text wins.
int FindStockPosition(const StockSortList& list, const char* code) { return FindPosition(list, code, 0); }

int FindStockPosition(const StockSortList& list, const CodeInfo& key) {
  return FindPosition(list, KeyCode(key).c_str(), GetMarketBourse(key.type));
}

CString FormatBlockValue(double value, int format) {
  CString text;
  // Zero is answered first, so the exponent format shows a plain "0" rather than 0.000000e+00.
  if (value == 0) {
    switch (format) {
      case 1:
        return "0.00";
      case 2:
        return "0.000";
      default:
        return "0";
    }
  }
  switch (format) {
    case 0:
      // The cast drops the fraction instead of rounding: 12.9 shows as 12.
      text.Format("%d", (int)value);
      break;
    case 2:
    case 4:
      text.Format("%.3f", value);
      break;
    case 3:
      text.Format("%e", value);
      break;
    default:
      text.Format("%.2f", value);
      break;
  }
  return text;
}

// The first character decides what a line means: a bracketed name opens a column, a semicolon
// gives its formula, a digit its format and method. Thus "[A]", ";MA5" and "1-2" give column A
// with formula MA5, two decimals and the sum. A file that cannot be opened yields an empty list.
std::vector<ListColHandName> ReadBlockColumns(const CString& path) {
  std::vector<ListColHandName> columns;
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return columns;
  std::string text((size_t)file.GetLength(), '\0');
  if (!text.empty()) file.Read(&text[0], (UINT)text.size());
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    // Drops leading blanks and the carriage return of a CRLF line end; a blank line is skipped.
    size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) continue;
    size_t last = line.find_first_of(" \t\r", first);
    std::string word =
        line.substr(first, std::min<size_t>(255, (last == std::string::npos ? line.size() : last) - first));
    if (word.size() >= 2 && word.front() == '[' && word.back() == ']') {
      ListColHandName column;
      column.name = word.substr(1, word.size() - 2).c_str();
      columns.push_back(column);
    } else if (!columns.empty() && word[0] >= '0' && word[0] <= '9') {
      // Format comes before method, as WriteBlockColumns writes them. A line with one number
      // leaves the method as it was.
      sscanf(word.c_str(), "%d-%d", &columns.back().format, &columns.back().method);
      columns.back().width = 70;
    } else if (!columns.empty() && word[0] == ';') {
      columns.back().formula = word.substr(1).c_str();
    }
  }
  return columns;
}

// Replaces the file with three lines per column in the form ReadBlockColumns expects. The caller
// leaves out the two fixed columns, since the window appends what it reads behind them.
bool WriteBlockColumns(const CString& path, const std::vector<ListColHandName>& projects) {
  CFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) return false;
  for (const ListColHandName& column : projects) {
    CString entry;
    entry.Format("[%s]\n;%s\n%d-%d\n", column.name.GetString(), column.formula.GetString(), column.format,
                 column.method);
    file.Write(entry.GetString(), (UINT)entry.GetLength());
  }
  return true;
}

// ---- the window

CDlgBlockAnalysis::CDlgBlockAnalysis(CWnd* parent, int) : CQelBaseDialog(IDD, parent) {
  // Columns 0 and 1 are fixed, the block's name and its stock count. Projects start at index 2,
  // hence the many checks against 2 below.
  ListColHandName name, count;
  name.name = "板块名";
  count.name = "股票数";
  m_columns = {name, count};
  m_strDefinition = GetSystemPath(FolderKind::Setting) + "blockanalyse.def";
}

CDlgBlockAnalysis::~CDlgBlockAnalysis() {
  if (g_blockAnalysis == this) g_blockAnalysis = nullptr;
}

BOOL CDlgBlockAnalysis::CreateWindowIn(CWnd* parent) { return CreateFromTemplate(*this, IDD, parent, 0); }

// Waits for the host and returns its answer, or 0 when there is no live host window.
LRESULT CDlgBlockAnalysis::Send(WPARAM code, LPARAM lParam) {
  HWND host = Library().hostWindow;
  return host && ::IsWindow(host) ? ::SendMessage(host, BlockMessage(), code, lParam) : 0;
}

// Falls back to group 0 while the tab control does not exist or has no selection. The list of
// groups may still be empty, so the result has to be tested against its size.
int CDlgBlockAnalysis::CurrentGroup() const {
  int tab = m_tabs.GetSafeHwnd() ? const_cast<CQelTabCtrl&>(m_tabs).GetCurSel() : 0;
  return tab < 0 ? 0 : tab;
}

BOOL CDlgBlockAnalysis::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  m_tabs.SubclassDlgItem(IDC_TABS, this);
  m_list.SubclassDlgItem(IDC_LIST, this);
  Layout();
  // Registration comes before the request for groups. The tabs are filled from the list a few
  // lines below, so the kGroupList reply has to arrive during the second call.
  Send(kRegister, (LPARAM)GetSafeHwnd());
  Send(kGroups, 0);
  // Rows built during the reply hold just the count, as the projects are appended after it;
  // computed is 2 then and keeps FillList from reading further.
  for (const ListColHandName& column : ReadBlockColumns(m_strDefinition)) m_columns.push_back(column);
  m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
  m_tabs.DeleteAllItems();
  for (size_t i = 0; m_pGroupList && i < m_pGroupList->size(); i++)
    m_tabs.InsertItem((int)i, (*m_pGroupList)[i] ? (*m_pGroupList)[i]->name : CString());
  m_tabs.SetCurSel(0);
  ResetColumns();
  FillList(0);
  m_list.AttachHeader(0);
  RebuildFormulaNames();
  return TRUE;
}

void CDlgBlockAnalysis::Layout() {
  // WM_SIZE can arrive before OnInitDialog has subclassed the controls.
  if (!m_tabs.GetSafeHwnd()) return;
  CRect client, button;
  GetClientRect(&client);
  CWnd* close = GetDlgItem(IDC_CLOSE);
  if (!close) return;
  close->GetWindowRect(&button);
  // The close button's size serves for all four, placed from the right edge. In a client area 600
  // wide with buttons 70 wide, close starts at 520, save at 440, add at 365 and start at 290.
  const int w = button.Width(), h = button.Height();
  m_tabs.MoveWindow(client.left + 10, client.top + 10, client.Width() - 20, 25);
  // The list gets the height left between tabs and buttons, held at 0 when the window is too
  // small.
  m_list.MoveWindow(client.left + 10, client.top + 40, client.Width() - 20,
                    std::max(0, (int)client.bottom - (h + 10) - (int)client.top - 40));
  const int top = client.bottom - h - 5;
  int right = client.right - 10;
  close->MoveWindow(right - w, top, w, h);
  right -= w + 10;
  GetDlgItem(IDC_SAVE)->MoveWindow(right - w, top, w, h);
  right -= w + 5;
  GetDlgItem(IDC_ADD)->MoveWindow(right - w, top, w, h);
  right -= w + 5;
  GetDlgItem(IDC_START)->MoveWindow(right - w, top, w, h);
}

// Rebuilds a group's rows in the order of its blocks; a null block gives an empty name and a count
// of 0.
void CDlgBlockAnalysis::MakeRows(int group) {
  if (!m_pGroupList || group < 0 || group >= (int)m_groups.size() || !(*m_pGroupList)[(size_t)group]) return;
  GroupState& state = m_groups[(size_t)group];
  state.rows.clear();
  // computed is the number of leading columns with valid values; 2 means name and count alone.
  state.computed = 2;
  for (const auto& block : (*m_pGroupList)[(size_t)group]->blocks) {
    Row row;
    row.name = block ? block->name : CString();
    // Column c has its value in numbers[c - 1], as the name is kept apart: the count sits in
    // numbers[0] and the first project in numbers[1].
    row.numbers.assign(m_columns.size() - 1, 0.0);
    row.numbers[0] = block ? (double)block->stocks.size() : 0;
    state.rows.push_back(row);
  }
}

void CDlgBlockAnalysis::ResetColumns() {
  if (!m_list.GetSafeHwnd()) return;
  // DeleteColumn fails once no column is left, which ends the loop.
  while (m_list.DeleteColumn(0)) {
  }
  for (size_t i = 0; i < m_columns.size(); i++)
    m_list.InsertColumn((int)i, m_columns[i].name.Left(255), LVCFMT_CENTER, m_columns[i].width);
}

void CDlgBlockAnalysis::FillList(int group) {
  if (!m_list.GetSafeHwnd()) return;
  m_list.DeleteAllItems();
  if (group < 0 || group >= (int)m_groups.size()) return;
  const GroupState& state = m_groups[(size_t)group];
  for (size_t i = 0; i < state.rows.size(); i++) {
    const Row& row = state.rows[i];
    int item = m_list.InsertItem((int)i, row.name);
    // The item remembers its row index, which OnDoubleClick reads back.
    m_list.SetItemData(item, i);
    CString count;
    count.Format("%d", row.numbers.empty() ? 0 : (int)row.numbers[0]);
    m_list.SetItemText(item, 1, count);
    // Projects not yet computed stay blank instead of showing the zeros held in the row.
    if (state.computed > 2)
      for (int sub = 2; sub < state.computed && sub - 1 < (int)row.numbers.size(); sub++)
        m_list.SetItemText(item, sub, FormatBlockValue(row.numbers[(size_t)sub - 1], m_columns[(size_t)sub].format));
  }
}

// Formula k belongs to column k + 2, the same shift Aggregate applies to the results.
void CDlgBlockAnalysis::RebuildFormulaNames() {
  m_formulas.clear();
  for (size_t i = 2; i < m_columns.size(); i++) m_formulas.push_back(m_columns[i].formula);
  for (size_t i = 0; m_pGroupList && i < m_pGroupList->size(); i++)
    if ((*m_pGroupList)[i]) (*m_pGroupList)[i]->columns = m_formulas;
}

// The tabs are locked too, so a click cannot change the group while a computation runs.
void CDlgBlockAnalysis::EnableControls(bool enable) {
  for (UINT id : {IDC_START, IDC_ADD, IDC_SAVE})
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(enable);
  if (m_tabs.GetSafeHwnd()) m_tabs.EnableWindow(enable);
}

void CDlgBlockAnalysis::Start() {
  if (m_columns.size() <= 2) {
    MessageBox("请增加项目(列)再开始计算!", "提示", MB_ICONINFORMATION);
    return;
  }
  const int group = CurrentGroup();
  // Leaves before the controls are disabled: without a request no reply would come to enable them
  // again.
  if (!m_pGroupList || group >= (int)m_pGroupList->size() || !(*m_pGroupList)[(size_t)group] ||
      (*m_pGroupList)[(size_t)group]->blocks.empty())
    return;
  EnableControls(false);
  // The request carries just the group number, so the formulas must be in the group list before it
  // is sent.
  RebuildFormulaNames();
  Send(kCompute, group);
  GroupState& state = m_groups[(size_t)group];
  // Indexes the group's stocks by code; the stored position also serves as index into results and
  // summaries. Aggregate searches this list, so it must be complete before kComputed is handled.
  state.sorted.clear();
  const BlockTypeInfo& info = *(*m_pGroupList)[(size_t)group];
  for (size_t i = 0; i < info.stocks.size(); i++)
    if (info.stocks[i]) InsertSorted(state.sorted, SortEntry(info.stocks[i]->codeInfo, (int)i));
}

// Reduces the per-stock results to one number per block and project. For values 10 and 20 with
// weights 1 and 3, method 0 gives 15, method 1 gives 70 / 4 = 17.5 and method 2 gives 30.
void CDlgBlockAnalysis::Aggregate(int group) {
  if (!m_pGroupList || group < 0 || group >= (int)m_groups.size() || !(*m_pGroupList)[(size_t)group]) return;
  const BlockTypeInfo& info = *(*m_pGroupList)[(size_t)group];
  GroupState& state = m_groups[(size_t)group];
  const int columns = (int)m_columns.size();
  state.computed = columns;
  if (state.rows.size() != info.blocks.size()) {
    MakeRows(group);
    // MakeRows has put computed back to 2, so it is set once more.
    state.computed = columns;
  }
  const size_t blocks = info.blocks.size();
  for (size_t i = 0; i < blocks; i++) {
    Row& row = state.rows[i];
    row.numbers.assign((size_t)columns - 1, 0.0);
    std::vector<double> sums((size_t)columns - 1, 0.0);
    const BlockInfo* block = info.blocks[i].get();
    const size_t n = block ? block->stocks.size() : 0;
    row.numbers[0] = (double)n;
    double weights = 0;
    for (size_t s = 0; s < n; s++) {
      const StockUserInfo* stock = block->stocks[s];
      if (!stock) continue;
      const int p = FindStockPosition(state.sorted, stock->codeInfo);
      // A stock that is not in the index or has no result adds neither to the sums nor to the
      // weights.
      if (p < 0 || (size_t)p >= info.results.size() || info.results[(size_t)p].empty()) continue;
      // Without a summary the weight is 0: the stock drops out of a weighted mean but still counts
      // in the other methods.
      const double w = (size_t)p < info.summaries.size() ? info.summaries[(size_t)p] : 0;
      const std::vector<double>& values = info.results[(size_t)p];
      for (int k = 0; k + 2 < columns && (size_t)k < values.size(); k++)
        sums[(size_t)k + 1] += m_columns[(size_t)k + 2].method == 1 ? values[(size_t)k] * w : values[(size_t)k];
      weights += w;
    }
    // An empty block keeps its zeros, and the division by n below is not reached.
    if (n == 0) continue;
    for (int k = 0; k + 2 < columns; k++) {
      const int method = m_columns[(size_t)k + 2].method;
      const double sum = sums[(size_t)k + 1];
      // The plain mean divides by the block's whole stock count, so a stock skipped above counts
      // as 0. The weighted mean divides by the weights gathered and gives 0 when they add up to 0.
      row.numbers[(size_t)k + 1] = method == 0   ? sum / (double)n
                                   : method == 1 ? (weights != 0 ? sum / weights : 0)
                                                 : sum;
    }
    // Progress starts at 100 and stays below 200: four blocks with stocks send 100, 125, 150 and
    // 175.
    Send(kProgress, 100 + (LPARAM)(100 * i / blocks));
  }
  Send(kDone, 0);
  FillList(group);
  EnableControls(true);
}

// Names sort upwards by byte value, numbers downwards. The sort is stable, so ties keep the order
// of the previous one.
void CDlgBlockAnalysis::SortBy(int column) {
  const int group = CurrentGroup();
  if (group >= (int)m_groups.size()) return;
  GroupState& state = m_groups[(size_t)group];
  if (column == 0) {
    std::stable_sort(state.rows.begin(), state.rows.end(),
                     [](const Row& a, const Row& b) { return strcmp(a.name, b.name) < 0; });
  } else if (column >= 1 && column < state.computed) {
    std::stable_sort(state.rows.begin(), state.rows.end(), [column](const Row& a, const Row& b) {
      return a.numbers[(size_t)column - 1] > b.numbers[(size_t)column - 1];
    });
  } else {
    return;
  }
  // The rows themselves have moved, so the list is refilled to renew the row indexes in its item
  // data.
  FillList(group);
}

// Old numbers may stay in the rows, but computed at 2 hides them until the next computation; the
// resize fits the rows to the changed column count.
void CDlgBlockAnalysis::DiscardValues() {
  for (GroupState& state : m_groups) {
    state.computed = 2;
    for (Row& row : state.rows) row.numbers.resize(m_columns.size() - 1, 0.0);
  }
}

// A new project voids the computed values of all groups, not just the one shown, so Start has to
// run again.
void CDlgBlockAnalysis::AddColumn(const ListColHandName& column) {
  ListColHandName added = column;
  added.width = 70;
  m_columns.push_back(added);
  ResetColumns();
  DiscardValues();
  FillList(CurrentGroup());
  RebuildFormulaNames();
}

void CDlgBlockAnalysis::EditColumn(int column) {
  if (column < 2 || column >= (int)m_columns.size()) return;
  // The dialog gets a copy, so a cancelled edit leaves the column and the computed values alone.
  ListColHandName edited = m_columns[(size_t)column];
  CString caption = "修改" + edited.name + "项目";
  if (!runProjectDialog(edited, caption)) return;
  m_columns[(size_t)column] = edited;
  ResetColumns();
  DiscardValues();
  FillList(CurrentGroup());
  RebuildFormulaNames();
}

void CDlgBlockAnalysis::DeleteColumn(int column, bool ask) {
  // Refuses the two fixed columns and an index beyond the last column.
  if (column < 2 || column >= (int)m_columns.size()) return;
  if (ask) {
    CString question;
    question.Format("确实要删除第%d列:\"%s\"吗？", column, m_columns[(size_t)column].name.GetString());
    if (MessageBox(question, "提示...", MB_YESNO | MB_ICONINFORMATION) != IDYES) return;
  }
  m_columns.erase(m_columns.begin() + column);
  ResetColumns();
  // Has to come before FillList: computed could still cover the removed column, and FillList would
  // then index past the end of m_columns.
  DiscardValues();
  FillList(CurrentGroup());
  RebuildFormulaNames();
}

// Exports the current group in its present row order, with two decimals whatever the column's
// display format.
bool CDlgBlockAnalysis::SaveResults(const CString& path) {
  CFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) return false;
  CString text;
  for (const ListColHandName& column : m_columns) text += column.name + "\t\t";
  text += "\r\n";
  const int group = CurrentGroup();
  if (group < (int)m_groups.size()) {
    const GroupState& state = m_groups[(size_t)group];
    for (const Row& row : state.rows) {
      CString line;
      const double count = row.numbers.empty() ? 0 : row.numbers[0];
      // A name longer than seven bytes already reaches past the first eight-wide tab stop, so one
      // tab follows instead of two and the counts line up.
      line.Format(row.name.GetLength() > 7 ? "%s\t%.0f\t\t" : "%s\t\t%.0f\t\t", row.name.GetString(), count);
      // Stops at the last valid project: with computed 5, k runs from 1 to 3.
      for (int k = 1; k <= state.computed - 2 && (size_t)k < row.numbers.size(); k++) {
        CString value;
        value.Format("%.2f\t\t", row.numbers[(size_t)k]);
        line += value;
      }
      text += line + "\r\n";
    }
  }
  file.Write(text.GetString(), (UINT)text.GetLength());
  return true;
}

// A computed project column opens the block's chart; the name or count column sends the block's
// name to the host as drag data.
void CDlgBlockAnalysis::OnDoubleClick(int item, int column) {
  const int group = CurrentGroup();
  if (item < 0 || group >= (int)m_groups.size() || column >= m_groups[(size_t)group].computed) return;
  const size_t index = (size_t)m_list.GetItemData(item);
  if (index >= m_groups[(size_t)group].rows.size()) return;
  const Row& row = m_groups[(size_t)group].rows[index];
  if (column >= 2) {
    const BlockTypeInfo* info = m_pGroupList ? (*m_pGroupList)[(size_t)group].get() : nullptr;
    if (!info) return;
    for (size_t b = 0; b < info->blocks.size(); b++)
      if (info->blocks[b] && strcmp(info->blocks[b]->name, row.name) == 0) {
        auto* chart = new CDlgBlockPicAnalysis(this, info, &m_groups[(size_t)group].sorted, (int)b, column);
        if (!chart->CreateWindowIn(this)) {
          delete chart;
          return;
        }
        chart->CenterWindow(this);
        chart->ShowWindow(SW_SHOW);
        break;
      }
    return;
  }
  if (row.name.IsEmpty()) return;
  CompileDragData drag;
  drag.Reset();
  drag.SetName(row.name);
  const UINT message = RegisteredMessage(MessageId::CompileDragData);
  HWND host = Library().hostWindow;
  if (host && ::IsWindow(host)) ::SendMessage(host, message, message - 102, (LPARAM)&drag);
}

BOOL CDlgBlockAnalysis::OnCommand(WPARAM wParam, LPARAM lParam) {
  // A button's other notices (an owner-drawn one tells its press) are no
  // command: 关闭 closed the window and 开始 ran twice on every click.
  if (lParam && HIWORD(wParam) != BN_CLICKED) return CQelBaseDialog::OnCommand(wParam, lParam);
  switch (LOWORD(wParam)) {
    case IDC_START:
      Start();
      return TRUE;
    case IDC_ADD:
    case ID_ADD_COLUMN: {
      ListColHandName column;
      // The window takes no input while the project dialog runs and is enabled again whether or
      // not a column was chosen.
      EnableWindow(FALSE);
      const bool chosen = runProjectDialog(column, CString());
      EnableWindow(TRUE);
      if (chosen) AddColumn(column);
      return TRUE;
    }
    case ID_EDIT_COLUMN:
      EditColumn(m_nHeaderColumn);
      return TRUE;
    case ID_DELETE_COLUMN:
      DeleteColumn(m_nHeaderColumn, true);
      return TRUE;
    case IDC_SAVE: {
      CFileDialog prompt(FALSE, "Bak", "BlockAnalyseResult", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                         "分析结果输出文件(*.Bak)|*.Bak|所有文件|*.*||", this);
      if (prompt.DoModal() == IDOK) SaveResults(prompt.GetPathName());
      return TRUE;
    }
    case IDC_CLOSE:
      DestroyWindow();
      return TRUE;
    default:
      return CQelBaseDialog::OnCommand(wParam, lParam);
  }
}

// The window is modeless, so cancelling destroys it instead of ending a modal loop.
void CDlgBlockAnalysis::OnCancel() { DestroyWindow(); }

BOOL CDlgBlockAnalysis::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == IDC_TABS && header->code == TCN_SELCHANGE) {
    const int group = CurrentGroup();
    // Group 0 gets its rows with the group list; another group is requested once, on the first
    // visit to its tab. FillList then shows whatever has arrived.
    if (group > 0 && group < (int)m_groups.size() && !m_groups[(size_t)group].requested) {
      m_groups[(size_t)group].requested = true;
      Send(kGroups, group);
    }
    FillList(group);
  } else if (header && header->idFrom == IDC_LIST && header->code == LVN_COLUMNCLICK) {
    SortBy(reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem);
  } else if (header && header->idFrom == IDC_LIST && header->code == NM_DBLCLK) {
    const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
    OnDoubleClick(click->iItem, click->iSubItem);
  }
  return CQelBaseDialog::OnNotify(wParam, lParam, result);
}

LRESULT CDlgBlockAnalysis::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE) {
    LRESULT result = CQelBaseDialog::WindowProc(message, wParam, lParam);
    Layout();
    return result;
  }
  // The flag makes this run once. The projects are saved before the columns are cut back to two,
  // and the host is told before its group list is forgotten.
  if (message == WM_DESTROY && !m_bDestroyed) {
    m_bDestroyed = true;
    std::vector<ListColHandName> projects(m_columns.begin() + 2, m_columns.end());
    WriteBlockColumns(m_strDefinition, projects);
    m_columns.resize(2);
    m_groups.clear();
    Send(kGone, 0);
    m_pGroupList = nullptr;
  }
  // Other messages, WM_DESTROY after the steps above included, go on to the base class.
  if (message != BlockMessage()) return CQelBaseDialog::WindowProc(message, wParam, lParam);
  switch (wParam) {
    case kGroupList:
      // A new list discards the rows, indexes and request flags of the old one.
      m_pGroupList = reinterpret_cast<BlockGroupList*>(lParam);
      m_groups.assign(m_pGroupList ? m_pGroupList->size() : 0, GroupState());
      MakeRows(0);
      EnableControls(true);
      return 0;
    case kBlocksLoaded:
      MakeRows((int)lParam);
      // A reply for a hidden tab just fills its rows; they are drawn when the tab is chosen.
      if ((int)lParam == CurrentGroup()) FillList((int)lParam);
      return 0;
    case kComputed:
      Aggregate((int)lParam);
      return 0;
    case kEnable:
      EnableControls(true);
      return 0;
    default:
      if (wParam == kHeaderColumn) m_nHeaderColumn = (int)lParam;
      return 0;
  }
}

// ---- the add-project dialog

CDlgAddProjectToBlock::CDlgAddProjectToBlock(CWnd* parent, const ListColHandName& column, const CString& caption)
    : CQelBaseDialog(IDD, parent), m_column(column), m_strCaption(caption) {}

// With the template name null, CDialog takes the template from memory through m_lpDialogTemplate.
// A template that is not found gives -1, MFC's result for a dialog that could not be created.
INT_PTR CDlgAddProjectToBlock::DoModal() {
  m_lpszTemplateName = nullptr;
  m_lpDialogTemplate = FindFormularyTemplate(IDD);
  return m_lpDialogTemplate ? CDialog::DoModal() : -1;
}

BOOL CDlgAddProjectToBlock::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  // The position in each combo box is the stored number, so the entries must stay in array order.
  for (const char* format : kFormats) SendDlgItemMessage(IDC_FORMAT, CB_ADDSTRING, 0, (LPARAM)format);
  for (const char* method : kMethods) SendDlgItemMessage(IDC_METHOD, CB_ADDSTRING, 0, (LPARAM)method);
  SendDlgItemMessage(IDC_FORMAT, CB_SETCURSEL, m_column.format);
  SendDlgItemMessage(IDC_METHOD, CB_SETCURSEL, m_column.method);
  SetDlgItemText(IDC_NAME, m_column.name);
  SetDlgItemText(IDC_FORMULA, m_column.formula);
  if (!m_strCaption.IsEmpty()) SetWindowText(m_strCaption);
  // Comes last because setting the texts above can raise EN_CHANGE and enable OK. The user has to
  // change something first.
  GetDlgItem(IDOK)->EnableWindow(FALSE);
  return TRUE;
}

void CDlgAddProjectToBlock::EnableOk() {
  CString name, formula;
  GetDlgItemText(IDC_NAME, name);
  GetDlgItemText(IDC_FORMULA, formula);
  GetDlgItem(IDOK)->EnableWindow(!name.IsEmpty() && !formula.IsEmpty());
}

BOOL CDlgAddProjectToBlock::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case IDC_NAME:
    case IDC_FORMULA:
      if (code == EN_CHANGE) EnableOk();
      return TRUE;
    case IDC_FORMAT:
    case IDC_METHOD:
      if (code == CBN_SELCHANGE) EnableOk();
      return TRUE;
    default:
      break;
  }
  // Only a button's click acts: its drawn press and double click are no command.
  if (lParam && code != BN_CLICKED) return CQelBaseDialog::OnCommand(wParam, lParam);
  switch (id) {
    case IDC_CHOOSE: {
      // the formula browser of the manager (request 0x801)
      CString title("选择指标!");
      ExpressRequest request;
      request.Init(0x801);
      // The request holds the address of title, which must live until QelOpenExpress returns.
      request.m_pFirst = &title;
      QelOpenExpress(0, (intptr_t)&request);
      // With m_pSecond null the field keeps its text.
      if (auto* formula = static_cast<CExpression*>(request.m_pSecond)) SetDlgItemText(IDC_FORMULA, formula->GetName());
      EnableOk();
      return TRUE;
    }
    case IDC_NEW:
      NewFormula();
      EnableOk();
      return TRUE;
    case IDC_CANCEL:
      EndDialog(IDCANCEL);
      return TRUE;
    default:
      return CQelBaseDialog::OnCommand(wParam, lParam);
  }
}

void CDlgAddProjectToBlock::NewFormula() {
  CDlgFormulaMan* manager = Library().manager;
  // Without a manager window there is no editor, and the formula field is left alone.
  CDlgFormulaEdit* editor = manager && manager->GetSafeHwnd() ? manager->NewFormulaOfKind(KIND_TECHNICAL, 0) : nullptr;
  if (!editor || !editor->GetSafeHwnd()) return;
  editor->ShowWindow(SW_SHOW);
  // The editor is the manager's modeless one: this dialog waits for it to
  // end (it hides itself) and keeps its own input away meanwhile.
  EnableWindow(FALSE);
  MSG msg;
  while (editor->GetSafeHwnd() && editor->IsWindowVisible()) {
    // GetMessage returns 0 for WM_QUIT; the quit is posted again so that the outer message loops
    // see it too.
    if (!::GetMessage(&msg, nullptr, 0, 0)) {
      ::PostQuitMessage((int)msg.wParam);
      break;
    }
    // Gives MFC windows their PreTranslateMessage, which handles dialog keys, before normal
    // dispatch.
    if (!CWnd::WalkPreTranslateTree(nullptr, &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
  }
  EnableWindow(TRUE);
  SetActiveWindow();
  // An editor that ends without saving leaves the formula field unchanged.
  if (!editor->GetSafeHwnd() || !editor->IsSaved()) return;
  CString name;
  editor->GetDlgItemText(IDC_EDIT_NAME, name);
  name.Trim();
  if (!name.IsEmpty()) SetDlgItemText(IDC_FORMULA, name);
}

void CDlgAddProjectToBlock::OnOK() {
  // CB_GETCURSEL gives -1 without a selection; max turns that into entry 0.
  m_column.format = std::max(0, (int)SendDlgItemMessage(IDC_FORMAT, CB_GETCURSEL));
  m_column.method = std::max(0, (int)SendDlgItemMessage(IDC_METHOD, CB_GETCURSEL));
  GetDlgItemText(IDC_NAME, m_column.name);
  GetDlgItemText(IDC_FORMULA, m_column.formula);
  // m_column is already overwritten here, but the caller takes it over on IDOK alone.
  if (m_column.name.IsEmpty()) {
    MessageBox("名称不能为空", "提示", MB_ICONINFORMATION);
    return;
  }
  EndDialog(IDOK);
}

// ---- the one window

CDlgBlockAnalysis* CurrentBlockAnalysis() { return g_blockAnalysis; }

// Builds the window when none exists and otherwise shows the present one again; null means it
// could not be created.
CDlgBlockAnalysis* OpenBlockAnalysis(CWnd* manager) {
  if (!g_blockAnalysis) {
    auto* window = new CDlgBlockAnalysis(manager, 0);
    // AddColumn and EditColumn rely on this contract: the caller's column is overwritten on OK
    // alone, and false leaves it as it was.
    window->runProjectDialog = [window](ListColHandName& column, const CString& caption) {
      CDlgAddProjectToBlock dialog(window, column, caption);
      if (dialog.DoModal() != IDOK) return false;
      column = dialog.m_column;
      return true;
    };
    g_blockAnalysis = window;
    window->SetOwnerSlot(reinterpret_cast<CQelBaseDialog**>(&g_blockAnalysis));
    if (!window->CreateWindowIn(manager)) {
      // Cleared so that the next call tries again instead of showing a deleted window.
      g_blockAnalysis = nullptr;
      delete window;
      return nullptr;
    }
  }
  g_blockAnalysis->ShowWindow(SW_SHOW);
  return g_blockAnalysis;
}

/*
 * Searches copies of the library's formula texts on a worker thread and lists the hits as they
 * arrive. OnSearch ends any earlier worker, takes the copies on the main thread and starts Work.
 * Work queues rows under m_mutex and posts a notice, which WindowProc answers with TakeRows, the
 * step that fills the list. The closing notice leads to OnFinished, which joins the thread and
 * shows the count.
 */
#include "formulary/manager/FormulaFindDlg.h"

#include <algorithm>

#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/ValueNodes.h"
#include "formulary/manager/DialogTemplates.h"
#include "formulary/manager/FormulaManager.h"
#include "formulary/manager/FormularyResource.h"
#include "formulary/manager/FormularyState.h"
#include "quotation/foundation/config/RegisteredMessages.h"

namespace {

// Notices of the worker: rows are waiting, and the search has ended.
constexpr UINT kMsgFindRows = WM_APP + 71;
constexpr UINT kMsgFindDone = WM_APP + 72;

// The check boxes in the order of the flags, and the scope bit of each.
constexpr UINT kCheckIds[6] = {IDC_FIND_DESCRIPTION, IDC_FIND_EIDOLON, IDC_FIND_NAME,
                               IDC_FIND_TEXT,        IDC_FIND_NOTES,   IDC_FIND_ALL};
constexpr WORD kCheckScopes[6] = {kFindDescription, kFindEidolon, kFindName, kFindText, kFindNotes, 0};
constexpr int kAllFlag = 5;

// A copy with buffers of its own: the worker never shares a string with
// the main thread.
CString Own(const CString& text) { return CString(text.GetString()); }

std::vector<CDlgFormulaFind*>& Windows() {
  static std::vector<CDlgFormulaFind*> windows;
  return windows;
}

}  // namespace

// One formula as the search sees it: a copy of its texts in a formula of
// its own.
struct CDlgFormulaFind::Entry {
  CString key;
  BYTE kind = 0;
  std::unique_ptr<CExpression> texts;
};

CDlgFormulaFind::CDlgFormulaFind(DWORD kindMask, CWnd* owner)
    : CQelBaseDialog(IDD_FORMULA_FIND, owner),
      m_dwKindMask(kindMask),
      m_hOwner(owner ? owner->GetSafeHwnd() : nullptr) {
  Windows().push_back(this);
  CreateFromTemplate(*this, IDD_FORMULA_FIND, owner, WS_POPUP | WS_CAPTION | WS_SYSMENU);
  if (GetSafeHwnd()) ShowWindow(SW_SHOW);
}

// Work uses this object's members, and destroying a std::thread that is still joinable terminates
// the program, so the worker is joined first.
CDlgFormulaFind::~CDlgFormulaFind() {
  StopWorker();
  auto& windows = Windows();
  windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
}

const std::vector<CDlgFormulaFind*>& CDlgFormulaFind::OpenWindows() { return Windows(); }

void CDlgFormulaFind::CloseAll() {
  // Loops over a copy: DestroyWindow leads to PostNcDestroy, which deletes the object, and its
  // destructor erases it from the list itself.
  std::vector<CDlgFormulaFind*> windows = Windows();
  for (CDlgFormulaFind* window : windows)
    if (window->GetSafeHwnd()) window->DestroyWindow();
}

BOOL CDlgFormulaFind::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  CenterWindow(GetParent());
  m_keyword.SubclassDlgItem(IDC_FIND_KEYWORD, this);
  m_list.SubclassDlgItem(IDC_FIND_RESULTS, this);
  m_keyword.SetEditSel(0, -1);
  m_list.ModifyStyle(LVS_TYPEMASK, LVS_REPORT | LVS_SINGLESEL);
  m_list.SetExtendedStyle((m_list.GetExtendedStyle() & ~LVS_EX_ONECLICKACTIVATE) | LVS_EX_UNDERLINEHOT |
                          LVS_EX_TWOCLICKACTIVATE | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  const struct {
    const char* title;
    int width;
  } columns[] = {{"序", 25}, {"名称", 65}, {"描述", 130}, {"位置", 60}};
  // A column is at least as wide as its title with the header's edges and
  // margins (25 pixels cut "序" to an ellipsis).
  const int frame = 2 * 6 + 2 * ::GetSystemMetrics(SM_CXEDGE);
  // With a 2-pixel edge the frame is 16, so a title 12 pixels wide gets 28 instead of 25.
  for (int i = 0; i < 4; ++i)
    m_list.InsertColumn(i, columns[i].title, LVCFMT_CENTER,
                        std::max(columns[i].width, m_list.GetStringWidth(columns[i].title) + frame));
  SetDlgItemText(IDC_FIND_STATUS, "０个对象");
  GetDlgItem(IDC_FIND_SEARCH)->EnableWindow(TRUE);
  GetDlgItem(IDC_FIND_STOP)->EnableWindow(FALSE);
  std::fill(std::begin(m_checks), std::end(m_checks), FALSE);
  m_checks[kAllFlag] = TRUE;
  ShowChecks();
  m_keyword.SetFocus();
  return FALSE;
}

void CDlgFormulaFind::ShowChecks() {
  for (int i = 0; i < 6; ++i) CheckDlgButton(kCheckIds[i], m_checks[i] ? BST_CHECKED : BST_UNCHECKED);
}

// Flips the recorded state, then has ShowChecks write it to the boxes. Ticking the last box clears
// the other five, and ticking one of those clears the last; unticking changes nothing else, so all
// six can end up clear. The id must be one of kCheckIds, or index would be 6, past the array.
void CDlgFormulaFind::OnCheck(UINT id) {
  const int index = static_cast<int>(std::find(std::begin(kCheckIds), std::end(kCheckIds), id) - kCheckIds);
  m_checks[index] = !m_checks[index];
  if (m_checks[index]) {
    if (index == kAllFlag) std::fill(m_checks, m_checks + kAllFlag, FALSE);
    else m_checks[kAllFlag] = FALSE;
  }
  ShowChecks();
}

// Reads the boxes back and joins their bits: name and source give 0x200 | 0x2000 = 0x2200. 0 means
// that nothing is ticked, which OnSearch refuses.
WORD CDlgFormulaFind::GetSearchScope() {
  for (int i = 0; i < 6; ++i) m_checks[i] = IsDlgButtonChecked(kCheckIds[i]) == BST_CHECKED;
  WORD scope = m_checks[kAllFlag] ? kFindAll : 0;
  for (int i = 0; i < kAllFlag; ++i)
    if (m_checks[i]) scope |= kCheckScopes[i];
  m_wScope = scope;
  return scope;
}

// Work tests the flag before each formula, so the join waits at most for the one in hand. Without
// a running thread the call only clears the flag.
void CDlgFormulaFind::StopWorker() {
  m_running = false;
  if (m_thread.joinable()) m_thread.join();
}

void CDlgFormulaFind::OnSearch() {
  m_running = true;
  CString keyword;
  m_keyword.GetWindowText(keyword);
  if (keyword.IsEmpty()) {
    MessageBox("请输入要查找的关键字，谢谢！", "提示", MB_ICONINFORMATION);
    return;
  }
  if (GetSearchScope() == 0) {
    MessageBox("请选择搜索范围，谢谢！", "提示", MB_ICONINFORMATION);
    return;
  }
  bool listed = false;
  // The keyword counts as listed when an entry begins with it, whatever the case: with "MACD" in
  // the box, "ma" is not added.
  for (int i = 0; i < m_keyword.GetCount() && !listed; ++i) {
    CString entry;
    m_keyword.GetLBText(i, entry);
    listed = entry.GetLength() >= keyword.GetLength() && entry.Left(keyword.GetLength()).CompareNoCase(keyword) == 0;
  }
  if (!listed) m_keyword.InsertString(0, keyword);

  // An earlier search ends first; its rows are dropped with the list.
  StopWorker();
  TakeRows();
  m_list.DeleteAllItems();
  m_rowKeys.clear();
  m_nRows = 0;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending.clear();
  }
  // The texts of every formula, copied here on the main thread.
  std::vector<Entry> entries;
  if (CMapVariabile* formulas = Library().formulas) {
    POSITION at = formulas->GetStartPosition();
    while (at) {
      CString key;
      CValue* value = nullptr;
      formulas->GetNextAssoc(at, key, value);
      if (!value || !value->IsStyle(VALUE_FORMULA)) continue;
      CExpression* formula = AsFormulaValue(value)->GetExpression();
      if (!formula) continue;
      Entry entry;
      entry.key = Own(key);
      entry.kind = formula->m_cKind;
      entry.texts.reset(new CExpression);
      entry.texts->SetName(Own(formula->GetName()));
      entry.texts->m_cKind = formula->m_cKind;
      entry.texts->SetDescription(Own(formula->GetDescription()));
      entry.texts->SetNotes(Own(formula->GetNotes()));
      entry.texts->SetEidolon(Own(formula->GetEidolon()));
      // a protected formula's source is read only with its password: the
      // search does not look into it
      if (formula->GetPassword().IsEmpty()) entry.texts->m_strText = Own(formula->GetText());
      entries.push_back(std::move(entry));
    }
  }
  keyword.MakeUpper();
  GetDlgItem(IDC_FIND_SEARCH)->EnableWindow(FALSE);
  GetDlgItem(IDC_FIND_STOP)->EnableWindow(TRUE);
  // StopWorker cleared this flag, so it is set again. Both flags must be set before the thread
  // exists, or they could overwrite what the worker has already stored.
  m_running = true;
  m_finished = false;
  m_bSearching = true;
  // The raised generation makes the closing notice of an earlier search stale. The entries are
  // moved because their unique_ptr cannot be copied.
  m_thread = std::thread(&CDlgFormulaFind::Work, this, std::move(entries), Own(keyword), m_wScope, ++m_nGeneration);
}

// Runs on the worker thread. It reports with PostMessage, which does not wait for the receiver; a
// SendMessage to the window would deadlock while the main thread sits in StopWorker's join.
void CDlgFormulaFind::Work(std::vector<Entry> entries, CString keyword, WORD scope, WPARAM generation) {
  const HWND window = GetSafeHwnd();
  for (Entry& entry : entries) {
    if (!m_running) break;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_strCurrent = "正在查找 --" + entry.key;
    }
    CString match;
    // Only the low four bits of the kind meet the mask: kind 0x12 passes mask 2 and is skipped
    // with mask 1.
    if (!entry.texts->Find(keyword, match, scope) || !(entry.kind & 0xF & m_dwKindMask)) continue;
    Row row;
    row.key = Own(entry.key);
    // Name and description are cut out of the match text by its two markers. The name runs from
    // byte 1 to the first marker; the description begins 8 bytes after that marker's start, past
    // its four double-byte characters. Markers at 5 and 20 give a name of 4 bytes from 1 and a
    // description of 7 bytes from 13. A missing first marker leaves both empty.
    const int nameEnd = match.Find("公式全名");
    row.name = nameEnd > 0 ? match.Mid(1, nameEnd - 1) : CString();
    const int descriptionEnd = match.Find("公式描述");
    if (nameEnd >= 0 && descriptionEnd > nameEnd + 8)
      row.description = match.Mid(nameEnd + 8, descriptionEnd - nameEnd - 8);
    row.place = KindLabel(entry.kind & 0xF);
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_pending.push_back(row);
    }
    ::PostMessage(window, kMsgFindRows, generation, 0);
  }
  // A stopped search also passes here, so it too ends in OnFinished.
  m_finished = true;
  ::PostMessage(window, kMsgFindDone, generation, 0);
}

// Swaps the queue out under the lock and fills the list after releasing it, so the worker never
// waits for the control. One call may take the rows of several notices; the later ones then add
// nothing.
void CDlgFormulaFind::TakeRows() {
  std::vector<Row> rows;
  CString current;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    rows.swap(m_pending);
    current = Own(m_strCurrent);
  }
  for (const Row& row : rows) {
    CString number;
    number.Format("%d", m_nRows + 1);
    const int item = m_list.InsertItem(LVIF_TEXT | LVIF_STATE, m_nRows, number, m_nRows % 2 == 0 ? LVIS_SELECTED : 0,
                                       LVIS_SELECTED, 0, 0);
    m_list.SetItemText(item, 1, row.name);
    if (!row.description.IsEmpty()) m_list.SetItemText(item, 2, row.description);
    m_list.SetItemText(item, 3, row.place);
    // Pushed in step with the items, because OnResultActivate uses the item index to find the key.
    // Sorting the list or deleting single items would break that.
    m_rowKeys.push_back(row.key);
    ++m_nRows;
  }
  // A rows notice can be handled after the worker has ended; the test keeps it from replacing the
  // final count.
  if (!current.IsEmpty() && !m_finished) SetDlgItemText(IDC_FIND_STATUS, current);
}

// After the join no more rows can come, so TakeRows empties the queue for good and the count
// includes every hit.
void CDlgFormulaFind::OnFinished() {
  if (m_thread.joinable()) m_thread.join();
  TakeRows();
  CString status;
  status.Format("找到 %d 个对象", m_nRows);
  SetDlgItemText(IDC_FIND_STATUS, status);
  m_bSearching = false;
  GetDlgItem(IDC_FIND_SEARCH)->EnableWindow(TRUE);
  GetDlgItem(IDC_FIND_STOP)->EnableWindow(FALSE);
}

void CDlgFormulaFind::OnResultActivate(int row) {
  if (row < 0 || row >= static_cast<int>(m_rowKeys.size())) return;
  // The row keeps the formula's key: a formula deleted since is not shown.
  CValue* value = nullptr;
  CMapVariabile* formulas = Library().formulas;
  CExpValue* held =
      formulas && formulas->Lookup(m_rowKeys[static_cast<size_t>(row)], value) ? AsFormulaValue(value) : nullptr;
  CExpression* formula = held && held->IsStyle(VALUE_FORMULA) ? held->GetExpression() : nullptr;
  if (!formula || !::IsWindow(m_hOwner)) return;
  ::SendMessage(m_hOwner, RegisteredMessage(MessageId::CompileDragData), kDragShowFormula,
                reinterpret_cast<LPARAM>(formula));
  if (::IsZoomed(m_hOwner) || ::IsIconic(m_hOwner)) return;
  CRect owner, own, desktop;
  ::GetWindowRect(m_hOwner, &owner);
  GetWindowRect(&own);
  ::GetWindowRect(::GetDesktopWindow(), &desktop);
  // Stands at the owner's right edge, or as far right as the desktop allows: an owner ending at
  // 1500, a width of 500 and a desktop of 1920 give 1420.
  int left = owner.right;
  if (left + own.Width() > desktop.right) left = desktop.right - own.Width();
  SetWindowPos(nullptr, left, own.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CDlgFormulaFind::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // Only a button's click acts: its drawn press and double click are no command.
  if (lParam && HIWORD(wParam) != BN_CLICKED) return CQelBaseDialog::OnCommand(wParam, lParam);
  switch (id) {
    case IDC_FIND_SEARCH:
      OnSearch();
      return TRUE;
    case IDC_FIND_STOP:
      // Does not join, so the window stays responsive; the worker's closing notice restores the
      // buttons.
      m_running = false;
      return TRUE;
    case IDC_FIND_NAME:
    case IDC_FIND_DESCRIPTION:
    case IDC_FIND_NOTES:
    case IDC_FIND_EIDOLON:
    case IDC_FIND_TEXT:
    case IDC_FIND_ALL:
      if (HIWORD(wParam) == BN_CLICKED) OnCheck(id);
      return TRUE;
    default:
      return CQelBaseDialog::OnCommand(wParam, lParam);
  }
}

BOOL CDlgFormulaFind::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == IDC_FIND_RESULTS && header->code == LVN_ITEMACTIVATE) {
    OnResultActivate(reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem);
    *result = 0;
    return TRUE;
  }
  return CQelBaseDialog::OnNotify(wParam, lParam, result);
}

BOOL CDlgFormulaFind::PreTranslateMessage(MSG* msg) {
  // The combo box's inner edit usually has the focus, hence the test of the parent.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN &&
      (msg->hwnd == m_keyword.GetSafeHwnd() || ::GetParent(msg->hwnd) == m_keyword.GetSafeHwnd())) {
    OnSearch();
    return TRUE;
  }
  return CQelBaseDialog::PreTranslateMessage(msg);
}

LRESULT CDlgFormulaFind::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kMsgFindRows:
      // Needs no generation test: OnSearch emptied the queue after joining the earlier worker, so
      // a late notice finds only current rows.
      TakeRows();
      return 0;
    case kMsgFindDone:
      if (wParam == m_nGeneration) OnFinished();  // not an earlier, stopped search's
      return 0;
    case WM_CHAR:
      OnSearch();
      return 0;
    case WM_DESTROY:
      // Work posts to this window, so it must end before the handle does.
      StopWorker();
      break;
    default:
      break;
  }
  return CQelBaseDialog::WindowProc(message, wParam, lParam);
}

void CDlgFormulaFind::OnCancel() { DestroyWindow(); }

// The object must therefore come from new, and no pointer to it may be used once its window is
// gone.
void CDlgFormulaFind::PostNcDestroy() { delete this; }

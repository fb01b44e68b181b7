// The intelligent selection.
#include "formulary/analysis/IntelligentSelectDlg.h"

#include "formulary/analysis/StockRange.h"
#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/manager/DialogTemplates.h"
#include "formulary/manager/FormularyState.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/stocks/CodeInfo.h"

namespace {
// The caption of the notes button is also its state: OnCommand compares it with these two texts,
// so the caption the template starts with has to be one of them.
const char* const kNotesText = "注释...";
const char* const kStocksText = "选出股票...";
UINT IntelligentMessage() { return RegisteredMessage(MessageId::CompileData); }
}  // namespace

// The profile calls return the names packed one after another, each ended by a zero byte. A
// missing or empty file gives an empty vector. Keys MA and KDJ arrive as MA, zero, KDJ, zero: the
// loop reads at 0, then 3, and stops at 7 on the closing zero.
std::vector<CString> ProfileNames(const CString& file, const char* section) {
  std::vector<CString> names;
  CFileStatus status;
  if (!CFile::GetStatus(file, status) || status.m_size <= 0) return names;
  std::vector<char> buffer((size_t)status.m_size + 2, 0);
  DWORD length = section ? GetPrivateProfileString(section, nullptr, "", buffer.data(), (DWORD)buffer.size(), file)
                         : GetPrivateProfileSectionNames(buffer.data(), (DWORD)buffer.size(), file);
  for (DWORD at = 0; at < length && buffer[at];) {
    names.emplace_back(&buffer[at]);
    at += (DWORD)strlen(&buffer[at]) + 1;
  }
  return names;
}

CDlgIntelligentSelStock::CDlgIntelligentSelStock(CWnd* parent)
    : CQelBaseDialog(IDD, parent),
      m_strGroupFile(SettingFolder() + "IntelligentGroup.ini"),
      m_strSelectFile(SettingFolder() + "IntelligentSelect.ini") {}

CDlgIntelligentSelStock::~CDlgIntelligentSelStock() = default;

INT_PTR CDlgIntelligentSelStock::DoModal() {
  // With the template name cleared, CDialog::DoModal uses the template in memory instead of
  // loading a resource. An unknown template gives -1, the value MFC uses for a dialog that could
  // not be created.
  m_lpszTemplateName = nullptr;
  m_lpDialogTemplate = FindFormularyTemplate(IDD);
  return m_lpDialogTemplate ? CDialog::DoModal() : -1;
}

// The call is synchronous, so callers may pass pointers to their locals. Without a live host
// window the answer is 0, which StartBatch takes as a batch that did not start.
LRESULT CDlgIntelligentSelStock::Send(WPARAM code, LPARAM lParam) {
  HWND host = Library().hostWindow;
  return host && ::IsWindow(host) ? ::SendMessage(host, IntelligentMessage(), code, lParam) : 0;
}

BOOL CDlgIntelligentSelStock::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  m_bWaiting = true;  // hidden until the batch is done
  ShowWindow(SW_HIDE);
  m_list.SubclassDlgItem(IDC_LIST, this);
  m_list.InsertColumn(0, "名称", LVCFMT_CENTER, 128);
  m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_UNDERLINEHOT | LVS_EX_TWOCLICKACTIVATE);
  m_tabs.SubclassDlgItem(IDC_TABS, this);
  CFileStatus status;
  if (!CFile::GetStatus(m_strGroupFile, status)) {
    CFile made;
    if (made.Open(m_strGroupFile, CFile::modeCreate | CFile::modeWrite)) made.Close();
  }
  m_groups = ProfileNames(m_strGroupFile, nullptr);
  for (size_t i = 0; i < m_groups.size(); i++) m_tabs.InsertItem((int)i, m_groups[i]);
  // The notes field takes the rectangle of the text field; OnCommand shows one of the two at a
  // time.
  if (CWnd* text = GetDlgItem(IDC_TEXT)) {
    CRect place;
    text->GetWindowRect(&place);
    ScreenToClient(&place);
    GetDlgItem(IDC_NOTES)->MoveWindow(&place);
  }
  GetDlgItem(IDC_NOTES)->ShowWindow(SW_HIDE);
  m_tabs.SetCurSel(0);
  // The program gets the CWnd pointer of the text field, not its window handle, and has it before
  // the batch begins.
  Send(SelectionCode::kProgressText, (LPARAM)GetDlgItem(IDC_TEXT));
  // Sent to the dialog itself, this code arrives in WindowProc and runs StartBatch before
  // OnInitDialog returns.
  SendMessage(IntelligentMessage(), SelectionCode::kAddToBlock, 0);
  return TRUE;
}

// Gathers the strategies of all sections into one group of conditions and hands them over as a
// single request. The dialog then waits for WindowProc to receive the end of the run, or shows at
// once when Send answers 0.
void CDlgIntelligentSelStock::StartBatch() {
  ShowWindow(SW_HIDE);
  m_bWaiting = true;
  auto* group = new UnionSelConditionSub;
  group->m_strName = "批量选股";
  group->m_cValue = 0;
  for (const CString& section : m_groups) {
    if (section.IsEmpty()) continue;
    for (CString key : ProfileNames(m_strGroupFile, section)) {
      key.Trim();
      if (key.IsEmpty()) continue;
      auto* condition = new SingleSelCondition;
      condition->m_nKind = KIND_SELECTION;
      condition->m_strName = key;
      condition->m_item.m_cType = 8;
      group->m_pConditions->Add(condition);
    }
  }
  m_batch.m_pMembers->Add(group);
  m_request = ConditionCalcRequest();
  m_request.m_wFlags = ConditionCalcRequest::kBatch;
  // The request points at members of the dialog, so both have to live until the program has
  // finished the run.
  m_request.m_pCombined = &m_batch;
  m_request.m_nEndDate = TodayNumber();
  // a program that does not run the batch leaves what the file holds
  if (!Send(SelectionCode::kBatch, (LPARAM)&m_request)) BatchDone();
}

void CDlgIntelligentSelStock::BatchDone() {
  // The flag has to fall before ShowWindow, because WindowProc strips the show flag from position
  // changes while it is set.
  m_bWaiting = false;
  // Setting the tab from code raises no TCN_SELCHANGE, so the list is filled explicitly.
  m_tabs.SetCurSel(0);
  FillList(0);
  ShowWindow(SW_SHOW);
}

// Each row owns a heap copy of its name. Clearing the item data after the delete makes repeated
// calls harmless, as when OnOK frees the rows and WM_DESTROY comes here again.
void CDlgIntelligentSelStock::FreeItems() {
  for (int i = 0; m_list.GetSafeHwnd() && i < m_list.GetItemCount(); i++) {
    delete reinterpret_cast<CString*>(m_list.GetItemData(i));
    m_list.SetItemData(i, 0);
  }
}

void CDlgIntelligentSelStock::FillList(int tab) {
  // The strings have to go first: once the rows are deleted their pointers are lost.
  FreeItems();
  m_list.DeleteAllItems();
  if (tab < 0 || tab >= (int)m_groups.size()) return;
  int row = 0;
  for (const CString& key : ProfileNames(m_strGroupFile, m_groups[(size_t)tab])) {
    if (key.IsEmpty()) continue;
    int at = m_list.InsertItem(row++, key);
    m_list.SetItemData(at, (DWORD_PTR) new CString(key));
  }
  // Selecting the first row raises LVN_ITEMCHANGED, which runs ShowStrategy for it. This comes
  // after the loop because the handler needs the row's name in its item data.
  if (m_list.GetItemCount() > 0) m_list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Shows the formula's notes, resolves the instruments stored under the strategy's name through the
// program and has the program display them. Instruments the program does not know are left out of
// the list and of the count.
void CDlgIntelligentSelStock::ShowStrategy(const CString& name) {
  CValue* found = nullptr;
  if (LookupExpression(Library().formulas, name, KIND_SELECTION, found) && found && found->IsStyle(VALUE_FORMULA))
    if (CExpression* formula = static_cast<CExpValue*>(found)->GetExpression())
      SetDlgItemText(IDC_NOTES, formula->GetNotes());
  m_shown.clear();
  for (const CString& key : ProfileNames(m_strSelectFile, name)) {
    if (key.IsEmpty()) continue;
    CodeInfo code{};
    // A key starts with one byte for the market type, sign-extended here (byte 0xFF becomes -1),
    // and ends with the code, of which the last six characters are taken.
    code.type = (short)(signed char)key[0];
    CString digits = key.Right(6);
    memcpy(code.code, digits.GetString(), (size_t)std::min(6, digits.GetLength()));
    if (auto* stock = reinterpret_cast<StockUserInfo*>(Send(SelectionCode::kStockOfCode, (LPARAM)&code)))
      m_shown.push_back(stock);
  }
  CArray<StockUserInfo*, StockUserInfo*> stocks;
  for (StockUserInfo* stock : m_shown) stocks.Add(stock);
  Send(SelectionCode::kShowStocks, (LPARAM)&stocks);
  CString count;
  count.Format("共选中%d支股票！", (int)m_shown.size());
  SetDlgItemText(IDC_COUNT, count);
}

BOOL CDlgIntelligentSelStock::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == IDC_TABS && header->code == TCN_SELCHANGE) FillList(m_tabs.GetCurSel());
  if (header && header->idFrom == IDC_LIST && header->code == LVN_ITEMCHANGED) {
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
    const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
    // Acts on the change that completes the pair of selected and focused. From focused (1) to both
    // (3) the strategy is shown; from 3 to 3 nothing happens, so one pick does not run
    // ShowStrategy twice.
    if (change->iItem >= 0 && (change->uNewState & both) == both && (change->uOldState & both) != both)
      if (auto* name = reinterpret_cast<CString*>(m_list.GetItemData(change->iItem))) ShowStrategy(*name);
  }
  return CQelBaseDialog::OnNotify(wParam, lParam, result);
}

BOOL CDlgIntelligentSelStock::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Only a button's click acts: its drawn press and double click are no command.
  if (lParam && HIWORD(wParam) != BN_CLICKED) return CQelBaseDialog::OnCommand(wParam, lParam);
  switch (LOWORD(wParam)) {
    case IDC_NOTES_BUTTON: {
      CString text;
      GetDlgItemText(IDC_NOTES_BUTTON, text);
      text.Trim();
      const bool notes = text == kNotesText;
      // A caption that is neither text leaves both fields as they are.
      if (!notes && text != kStocksText) return TRUE;
      GetDlgItem(IDC_NOTES)->ShowWindow(notes ? SW_SHOW : SW_HIDE);
      GetDlgItem(IDC_TEXT)->ShowWindow(notes ? SW_HIDE : SW_SHOW);
      SetDlgItemText(IDC_NOTES_BUTTON, notes ? kStocksText : kNotesText);
      return TRUE;
    }
    case IDC_ADD_TO_BLOCK:
      // The same code has another meaning in this direction: sent to the program it carries the
      // dialog, while received by the dialog it starts the batch.
      Send(SelectionCode::kAddToBlock, (LPARAM)this);
      return TRUE;
    default:
      return CQelBaseDialog::OnCommand(wParam, lParam);
  }
}

void CDlgIntelligentSelStock::OnOK() {
  FreeItems();
  CQelBaseDialog::OnOK();
}

void CDlgIntelligentSelStock::OnCancel() {
  FreeItems();
  CQelBaseDialog::OnCancel();
}

LRESULT CDlgIntelligentSelStock::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // MFC's modal loop shows a dialog by itself; removing the show flag keeps the window hidden
  // until BatchDone clears m_bWaiting.
  if (message == WM_WINDOWPOSCHANGING && m_bWaiting && lParam)
    reinterpret_cast<WINDOWPOS*>(lParam)->flags &= ~SWP_SHOWWINDOW;
  if (message == WM_DESTROY) FreeItems();
  // The message number is obtained at run time and so cannot be a case label; it is compared here,
  // and the switch below sorts its codes.
  if (message != IntelligentMessage()) return CQelBaseDialog::WindowProc(message, wParam, lParam);
  switch (wParam) {
    case SelectionCode::kProgress:
      // the program's progress reports carry a record; the batch's answer none
      if (!lParam && m_bWaiting) BatchDone();
      return 0;
    case SelectionCode::kEnd:
      // The run's end may follow an answer that already ended the wait; the check keeps it from
      // resetting the tab the user has chosen since.
      if (m_bWaiting) BatchDone();
      return 0;
    case SelectionCode::kAddToBlock:
      StartBatch();
      return 0;
    default:
      return 0;
  }
}

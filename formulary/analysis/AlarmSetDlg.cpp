/*
 * Edits one alarm condition: its formula or combined condition, its stocks or block, and its
 * options. The constructor and OnInitDialog copy the condition into members; tree picks, dropped
 * stocks and block choices change those copies, and OnOK writes them back. Block names, block
 * stocks and the keyboard wizard are asked of the host window by CompileData messages, with data
 * coming back through WindowProc or buffers passed by pointer. The OK button depends on the name,
 * the stocks and m_strBlock, so a change to them must be followed by UpdateOk. Refilling the stock
 * list loses its selection.
 */
#include "formulary/analysis/AlarmSetDlg.h"

#include <commctrl.h>

#include <cstring>

#include "formulary/analysis/AlarmManager.h"
#include "formulary/analysis/AlarmParamDlg.h"
#include "formulary/analysis/AlarmResource.h"
#include "formulary/analysis/UnionConditions.h"
#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/LineRecords.h"
#include "formulary/engine/SelectionCondition.h"
#include "formulary/engine/ValueNodes.h"
#include "formulary/manager/DialogTemplates.h"
#include "formulary/manager/FormulaManager.h"
#include "formulary/manager/FormularyState.h"
#include "formulary/manager/ManagerDialogs.h"
#include "formulary/manager/NotesDlg.h"
#include "platform/winuser.h"
#include "quotation/foundation/config/RegisteredMessages.h"

namespace {
constexpr int kAlarmNameBytesShown = 8;
constexpr int kAlarmNameBytesCompared = 10;
constexpr int kAlarmDailyPeriodItem = 6;  // "日线" of the hidden period list
constexpr BYTE kAlarmCompareFormula = 8;
constexpr BYTE kAlarmCompareTradeSystem = 9;
constexpr int kAlarmUnionItemImage = 9;
constexpr int kAlarmStockColumnWidth = 70;
// kAlarmDailyPeriodItem is an index into this order: counting from 0, 日线 is item 6.
const char* const kAlarmPeriodNames[] = {"分笔成交", "1分钟线", "5分钟线", "15分钟线", "30分钟线",
                                         "60分钟线", "日线",    "周线",    "月线",     "多日线"};
}  // namespace

// ---- the combined conditions of Union.exp

void CAlarmUnionList::Load(const CString& path) {
  // Frees the conditions of the last load, so pointers handed out earlier by ConditionAt are dead
  // from here on.
  m_conditions.clear();
  LoadUnionFile(path, m_conditions);
}

CString CAlarmUnionList::ConditionName(int index) const {
  return index >= 0 && index < ConditionCount() ? m_conditions[static_cast<size_t>(index)]->m_strName : CString();
}

void* CAlarmUnionList::ConditionAt(int index) const {
  return index >= 0 && index < ConditionCount() ? m_conditions[static_cast<size_t>(index)].get() : nullptr;
}

// ---- the editor

CDlgAlarmSet::CDlgAlarmSet(CWnd* parent, CAdvancedAlarmData* condition, StockUserInfo* firstStock, HWND manager)
    : CQelBaseDialog(IDD_ALARM_SET, parent),
      m_pCondition(condition),
      m_hManager(manager),
      m_pFirstStock(firstStock),
      m_nKind(condition ? condition->m_nKind : kAlarmKindSingle) {
  // The working copy is separate from the condition's own object, so picks in the tree do not
  // touch the condition before OnOK. Only the object that the kind uses is copied; if it is absent
  // the member stays null.
  if (condition && m_nKind != kAlarmKindUnion && condition->m_pSingle) {
    m_pSingle = std::make_unique<SingleSelCondition>();
    m_pSingle->Copy(condition->m_pSingle);
  } else if (condition && m_nKind == kAlarmKindUnion && condition->m_pUnion) {
    m_pUnion = std::make_unique<UnionSelCondition>();
    m_pUnion->Copy(condition->m_pUnion);
  }
}

// Defined here because deleting the unique_ptr members needs the full classes SingleSelCondition
// and UnionSelCondition, which the includes above bring in.
CDlgAlarmSet::~CDlgAlarmSet() = default;

INT_PTR CDlgAlarmSet::DoModal() {
  m_lpszTemplateName = nullptr;
  m_lpDialogTemplate = FindFormularyTemplate(IDD_ALARM_SET);
  return m_lpDialogTemplate ? CDialog::DoModal() : -1;
}

// A missing host answers 0, which callers take as a key not taken or block stocks not copied.
LRESULT CDlgAlarmSet::SendToHost(WPARAM code, LPARAM argument) const {
  HWND host = Library().hostWindow;
  if (!host || !::IsWindow(host)) return 0;
  return ::SendMessage(host, RegisteredMessage(MessageId::CompileData), code, argument);
}

BOOL CDlgAlarmSet::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  m_stockList.SubclassDlgItem(IDC_ALARM_STOCKS, this);
  m_stockList.SetExtendedStyle(m_stockList.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
  if (LoadAlarmImages(m_images)) m_stockList.SetImageList(&m_images, LVSIL_SMALL);
  m_stockList.InsertColumn(0, "股票代码", LVCFMT_CENTER, kAlarmStockColumnWidth);
  m_stockList.InsertColumn(1, "股票名称", LVCFMT_CENTER, kAlarmStockColumnWidth);
  CComboBox* periods = static_cast<CComboBox*>(GetDlgItem(IDC_ALARM_PERIOD));
  for (const char* name : kAlarmPeriodNames) periods->AddString(name);
  SetUpTree();

  // The condition view over its place.
  CRect place;
  // The template control only marks the place: its rectangle is taken in screen coordinates,
  // turned into the dialog's, and used for the read-only edit box made at run time with an id one
  // higher.
  GetDlgItem(IDC_ALARM_VIEW)->GetWindowRect(&place);
  ScreenToClient(&place);
  GetDlgItem(IDC_ALARM_VIEW)->ShowWindow(SW_HIDE);
  m_view.CreateEx(WS_EX_CLIENTEDGE, "Edit", "",
                  WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, place, this,
                  IDC_ALARM_VIEW + 1);
  m_view.SetFont(GetFont());

  if (m_nKind != kAlarmKindUnion && m_pSingle) {
    CValue* value = nullptr;
    // The formula is looked up again by name and kind. If the library does not hold it, the view
    // stays empty, but the copy in m_pSingle is kept for OnOK.
    if (Library().formulas && LookupExpression(Library().formulas, m_pSingle->m_strName, m_pSingle->m_nKind, value)) {
      CExpValue* expression = dynamic_cast<CExpValue*>(value);
      if (CExpression* formula = expression ? expression->GetExpression() : nullptr) {
        if (CFormulaTreeView* tree = m_tabs.GetTree()) tree->SelectValue(value);
        ChooseFormula(formula);
      }
    }
  } else if (m_nKind == kAlarmKindUnion && m_pUnion) {
    SetView(GetUnionText(m_pUnion.get()));
  }

  const WORD flags = m_pCondition->m_wFlags;
  CheckDlgButton(IDC_ALARM_BLOCK_CHECK, (flags & ALARM_BLOCK) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_ALARM_SOUND_CHECK, (flags & ALARM_SOUND) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_ALARM_POPUP_CHECK, (flags & ALARM_POPUP) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_ALARM_KEEP_CHECK, (flags & ALARM_KEEP) ? BST_CHECKED : BST_UNCHECKED);
  // The stocks and the block name must be in the members before the mode is set: SetBlockMode
  // looks for m_strBlock in the box, and a focus event with an empty name would choose a block
  // itself.
  m_stocks = m_pCondition->m_stocks;
  if (!m_pCondition->m_strBlock.IsEmpty()) m_strBlock = m_pCondition->m_strBlock;
  if ((flags & ALARM_BLOCK) || !m_strBlock.IsEmpty()) {
    GetDlgItem(IDC_ALARM_BLOCKS)->EnableWindow(TRUE);
    SetBlockMode(true);
  } else {
    SetBlockMode(false);
  }
  if (m_pFirstStock) {
    // The loop compares pointers, so it finds the record whether it was just added or already
    // listed. The list is filled again below because AddStock drew it before m_nHighlight was set.
    AddStock(m_pFirstStock);
    for (size_t i = 0; i < m_stocks.size(); i++)
      if (m_stocks[i] == m_pFirstStock) m_nHighlight = static_cast<int>(i);
  }
  // The name typed or kept wins over the one a chosen formula proposed.
  SetDlgItemText(IDC_ALARM_NAME, m_pCondition->m_strName);
  FillStockList();
  UpdateButtons();
  UpdateOk();
  return TRUE;
}

void CDlgAlarmSet::SetUpTree() {
  m_tabs.SubclassDlgItem(IDC_ALARM_TABS, this);
  if (!Library().manager) return;
  m_unions.Load(UnionFilePath());
  m_tabs.SetConditions(&m_unions);
  if (CFormulaTreeView* tree = m_tabs.GetTree()) {
    tree->ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    tree->SetTreeOwner(Library().manager);
  }
  m_tabs.SetKindRoots(KIND_SELECTION | KIND_TRADING_SYSTEM, false, true);
}

void CDlgAlarmSet::SetView(const CString& text) {
  if (m_view.GetSafeHwnd()) m_view.SetWindowText(text);
}

void CDlgAlarmSet::ChooseFormula(const CExpression* formula) {
  if (!formula) return;
  // An object already held is changed in place, so its fields other than kind, name and compare
  // type carry over to the newly chosen formula.
  if (!m_pSingle) m_pSingle = std::make_unique<SingleSelCondition>();
  m_pSingle->m_nKind = formula->m_cKind;
  m_pSingle->m_strName = formula->GetName();
  if (formula->m_cKind == KIND_SELECTION) m_pSingle->m_item.m_cType = kAlarmCompareFormula;
  else if (formula->m_cKind == KIND_TRADING_SYSTEM) m_pSingle->m_item.m_cType = kAlarmCompareTradeSystem;
  m_nKind = kAlarmKindSingle;
  CString view = formula->GetDescription();
  CExpression* editable = const_cast<CExpression*>(formula);
  if (view.IsEmpty()) {
    CStringArray& prompt = editable->GetParamPrompt();
    // Prompts stand in for an empty description, one to a line, but only when there are at least
    // two; a single prompt leaves the view empty.
    if (prompt.GetSize() > 1)
      for (INT_PTR i = 0; i < prompt.GetSize(); i++) view += prompt[i] + "\r\n";
  }
  SetView(view);
  if (GetSafeHwnd()) SetDlgItemText(IDC_ALARM_NAME, formula->GetName() + "系统");
  UpdateOk();
}

void CDlgAlarmSet::ChooseUnion(const UnionSelCondition* condition) {
  if (!condition) return;
  if (!m_pUnion) m_pUnion = std::make_unique<UnionSelCondition>();
  // Copying keeps the picked object untouched by the editor. m_pSingle is left alone, so both
  // kinds can be held until OnOK drops the one m_nKind does not name.
  m_pUnion->Copy(condition);
  m_nKind = kAlarmKindUnion;
  SetView(GetUnionText(m_pUnion.get()));
  if (GetSafeHwnd()) SetDlgItemText(IDC_ALARM_NAME, m_pUnion->m_strName + "系统");
  UpdateOk();
}

CString CDlgAlarmSet::GetUnionText(const UnionSelCondition* condition) { return CDlgAlarmMan::GetUnionText(condition); }

LRESULT CDlgAlarmSet::OnTreePick(WPARAM code, LPARAM argument) {
  if (code == kAlarmPickFormula) ChooseFormula(reinterpret_cast<const CExpression*>(argument));
  else if (code == kAlarmPickUnion) ChooseUnion(reinterpret_cast<const UnionSelCondition*>(argument));
  if (code != kAlarmPickGroup && GetSafeHwnd())
    static_cast<CComboBox*>(GetDlgItem(IDC_ALARM_PERIOD))->SetCurSel(kAlarmDailyPeriodItem);
  return 0;
}

// ---- stocks

void CDlgAlarmSet::FillStockList() {
  if (!m_stockList.GetSafeHwnd()) return;
  m_stockList.DeleteAllItems();
  for (size_t i = 0; i < m_stocks.size(); i++) {
    const StockUserInfo* stock = m_stocks[i];
    const int row = static_cast<int>(i);
    const int image = row == m_nHighlight ? kAlarmImageNew : kAlarmImageSeen;
    // The row number equals the index in m_stocks, which DeleteStock and m_nHighlight rely on; a
    // list that sorted itself would break both.
    m_stockList.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, row, AlarmCodeText(stock->codeInfo), 0, 0, image, row);
    int length = 0;
    while (length < kAlarmNameBytesShown && stock->name[length]) length++;
    m_stockList.SetItemText(row, 1, CString(stock->name, length));
  }
}

int CDlgAlarmSet::AddStock(StockUserInfo* stock) {
  if (!stock) return -1;
  // Two entries are the same when the six code characters and ten bytes of the name agree; the
  // code type is not compared. A duplicate is reported and also returns 0, so only null gives -1.
  for (const StockUserInfo* held : m_stocks) {
    if (memcmp(held->codeInfo.code, stock->codeInfo.code, kAlarmCodeLength) == 0 &&
        memcmp(held->name, stock->name, kAlarmNameBytesCompared) == 0) {
      CString text = "已包含股票" + AlarmCodeText(stock->codeInfo) + ".";
      ::MessageBox(GetSafeHwnd(), text, "提示...", MB_OK | MB_ICONINFORMATION);
      return 0;
    }
  }
  m_stocks.push_back(stock);
  FillStockList();
  if (m_stockList.GetSafeHwnd()) {
    const int last = static_cast<int>(m_stocks.size()) - 1;
    m_stockList.SetFocus();
    m_stockList.SetItemState(last, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_stockList.SetSelectionMark(last);
  }
  UpdateButtons();
  UpdateOk();
  return 0;
}

void CDlgAlarmSet::DeleteStock() {
  const int row = m_stockList.GetSafeHwnd() ? m_stockList.GetNextItem(-1, LVNI_SELECTED) : -1;
  if (row < 0 || row >= static_cast<int>(m_stocks.size())) return;
  m_stocks.erase(m_stocks.begin() + row);
  // Keeps the mark on the same stock: with the mark on row 3, deleting row 1 moves it to 2, and
  // deleting row 3 clears it.
  if (m_nHighlight == row) m_nHighlight = -1;
  else if (m_nHighlight > row) m_nHighlight--;
  FillStockList();
  if (!m_stocks.empty()) {
    // The row that moved up takes the selection, or the new last row when the last was deleted:
    // with three stocks, deleting row 2 selects min(2, 1) = 1. The user can so delete several one
    // after another.
    const int next = std::min(row, static_cast<int>(m_stocks.size()) - 1);
    m_stockList.SetFocus();
    m_stockList.SetItemState(next, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_stockList.SetSelectionMark(next);
  }
  UpdateButtons();
  UpdateOk();
}

LRESULT CDlgAlarmSet::OnStockDropped(const CompileDragData* drag) {
  if (!drag) return -1;
  CodeInfo code;
  // The drag data must hold a whole CodeInfo at the start of m_nValues. A code the host does not
  // know is answered with -1; a duplicate still answers 0.
  memcpy(&code, drag->m_nValues, sizeof code);
  StockUserInfo* stock = AlarmStockOfCode(code);
  if (!stock) return -1;
  AddStock(stock);
  return 0;
}

bool CDlgAlarmSet::OfferKey(const MSG& message) {
  // The offer lives on the stack, which works because SendMessage returns only after the host has
  // handled it.
  KeyboardWizardOffer offer{&message, GetSafeHwnd()};
  return SendToHost(AlarmEditorHost::KeyboardWizard, reinterpret_cast<LPARAM>(&offer)) != 0;
}

BOOL CDlgAlarmSet::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) {
    HWND focus = ::GetFocus();
    const bool inView = focus && focus == m_view.GetSafeHwnd();
    const bool inName = focus && focus == GetDlgItem(IDC_ALARM_NAME)->GetSafeHwnd();
    const bool block = IsDlgButtonChecked(IDC_ALARM_BLOCK_CHECK) == BST_CHECKED;
    // Keys are offered before the dialog handles them, so a key the host takes reaches neither the
    // controls nor the Tab and Enter handling. The name box keeps its typing, the view its
    // scrolling keys, and in block mode stocks are not added by hand.
    if (!inView && !inName && !block && OfferKey(*msg)) return TRUE;
  }
  return CQelBaseDialog::PreTranslateMessage(msg);
}

// ---- blocks

void CDlgAlarmSet::FillBlockCombo() {
  CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(IDC_ALARM_BLOCKS));
  if (combo->GetCount() > 0 || m_bBlocksListed) return;
  // Set before sending, so the host is asked at most once, even if its answer leaves the box
  // empty. The names arrive in WindowProc with code 0; SetBlockMode searches the box right after
  // this, and finds a saved block only if they came during the send.
  m_bBlocksListed = true;
  SendToHost(AlarmEditorHost::ListBlocks, reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

void CDlgAlarmSet::SetBlockMode(bool block) {
  CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(IDC_ALARM_BLOCKS));
  if (!block) {
    GetDlgItem(IDC_ALARM_STOCK_ADD)->EnableWindow(TRUE);
    combo->EnableWindow(FALSE);
    m_strBlock.Empty();
    return;
  }
  GetDlgItem(IDC_ALARM_STOCK_ADD)->EnableWindow(FALSE);
  GetDlgItem(IDC_ALARM_STOCK_DELETE)->EnableWindow(FALSE);
  combo->EnableWindow(TRUE);
  FillBlockCombo();
  const int found = m_strBlock.IsEmpty() ? CB_ERR : combo->FindString(-1, m_strBlock);
  if (found != CB_ERR) combo->SetCurSel(found);
  // The focus event reaches OnBlockComboFocus, which chooses the first named block when m_strBlock
  // is still empty; the box must be enabled and filled by then.
  combo->SetFocus();
}

bool CDlgAlarmSet::LoadBlockStocks(const CString& block) {
  const int count =
      static_cast<int>(SendToHost(AlarmEditorHost::CountBlockStocks, reinterpret_cast<LPARAM>((LPCSTR)block)));
  // A negative count is raised to 0 before the conversion to size_t, where -1 would become a huge
  // size; the test below then refuses it. Slots the host leaves null are removed afterwards, so
  // the list can be shorter than the count.
  std::vector<StockUserInfo*> stocks(static_cast<size_t>(std::max(0, count)));
  AlarmBlockRequest request{block, &stocks};
  if (count < 0 || !SendToHost(AlarmEditorHost::CopyBlockStocks, reinterpret_cast<LPARAM>(&request))) {
    ::MessageBox(GetSafeHwnd(), "由于未知的原因,不能得到此板块股票信息,请另选!^_^", "提示...",
                 MB_OK | MB_ICONINFORMATION);
    return false;
  }
  stocks.erase(std::remove(stocks.begin(), stocks.end(), nullptr), stocks.end());
  m_stocks = stocks;
  m_nHighlight = -1;
  return true;
}

void CDlgAlarmSet::OnBlockCheck() {
  if (IsDlgButtonChecked(IDC_ALARM_BLOCK_CHECK) == BST_CHECKED) {
    m_stocks.clear();
    m_nHighlight = -1;
    CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(IDC_ALARM_BLOCKS));
    const int selected = combo->GetCurSel();
    if (selected != CB_ERR) combo->GetLBText(selected, m_strBlock);
    SetBlockMode(true);
  } else {
    // The block's stocks stay in m_stocks and become a list that can be edited by hand.
    m_strBlock.Empty();
    m_strCombo.Empty();
    SetBlockMode(false);
  }
  FillStockList();
  UpdateOk();
  GetDlgItem(IDC_ALARM_STOCK_DELETE)->EnableWindow(FALSE);
}

void CDlgAlarmSet::OnBlockSelected() {
  CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(IDC_ALARM_BLOCKS));
  const int selected = combo->GetCurSel();
  if (selected == CB_ERR) return;
  combo->GetLBText(selected, m_strBlock);
  m_strCombo = m_strBlock;
  if (!m_strBlock.IsEmpty()) LoadBlockStocks(m_strBlock);
  FillStockList();
  UpdateOk();
}

void CDlgAlarmSet::OnBlockComboFocus() {
  CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(IDC_ALARM_BLOCKS));
  if (!combo->IsWindowEnabled() || !m_strBlock.IsEmpty()) return;
  for (int i = 0; i < combo->GetCount(); i++) {
    CString text;
    combo->GetLBText(i, text);
    if (text.IsEmpty()) continue;
    combo->SetCurSel(i);
    m_strBlock = text;
    LoadBlockStocks(m_strBlock);
    FillStockList();
    UpdateOk();
    return;
  }
}

// ---- buttons

void CDlgAlarmSet::UpdateButtons() {
  if (!GetSafeHwnd()) return;
  // The add button's state tells the mode: SetBlockMode disables it for a block, and then no row
  // may be deleted either.
  const bool addEnabled = GetDlgItem(IDC_ALARM_STOCK_ADD)->IsWindowEnabled() != FALSE;
  const bool selected = m_stockList.GetNextItem(-1, LVNI_SELECTED) >= 0;
  GetDlgItem(IDC_ALARM_STOCK_DELETE)->EnableWindow(selected && addEnabled);
}

void CDlgAlarmSet::UpdateOk() {
  if (!GetSafeHwnd()) return;
  CString name;
  GetDlgItemText(IDC_ALARM_NAME, name);
  GetDlgItem(IDOK)->EnableWindow(!name.IsEmpty() && (!m_stocks.empty() || !m_strBlock.IsEmpty()));
}

WORD CDlgAlarmSet::GetFlags() const {
  WORD flags = 0;
  if (IsDlgButtonChecked(IDC_ALARM_BLOCK_CHECK) == BST_CHECKED) flags |= ALARM_BLOCK;
  if (IsDlgButtonChecked(IDC_ALARM_SOUND_CHECK) == BST_CHECKED) flags |= ALARM_SOUND;
  if (IsDlgButtonChecked(IDC_ALARM_POPUP_CHECK) == BST_CHECKED) flags |= ALARM_POPUP;
  if (IsDlgButtonChecked(IDC_ALARM_KEEP_CHECK) == BST_CHECKED) flags |= ALARM_KEEP;
  return flags;
}

void CDlgAlarmSet::ShowNotes() {
  CDlgFormulaMan* manager = Library().manager;
  CDlgNotesAndEidolon* notes = manager ? manager->GetNotesAndEidolonDlg() : nullptr;
  if (!notes) return;
  CString name, text;
  if (m_nKind == kAlarmKindUnion && m_pUnion) {
    name = m_pUnion->m_strName;
    text = GetUnionText(m_pUnion.get());
  } else if (m_pSingle) {
    name = m_pSingle->m_strName;
    m_pSingle->GetDescription(text, nullptr);
  }
  notes->SetNotes(name, text);
  notes->ShowWindow(SW_SHOW);
}

void CDlgAlarmSet::OnAdvanced() {
  // Works on m_pCondition itself, not on a copy: a sound accepted there, and the shared period,
  // stay even if this editor is then cancelled.
  CDlgAlarmParamSet dialog(m_pCondition, -1, 0, this);
  dialog.DoModal();
}

void CDlgAlarmSet::OnOK() {
  CString name;
  GetDlgItemText(IDC_ALARM_NAME, name);
  // An answer of 1 means the name is in use. In other modes, or without a live manager window, the
  // name is taken as typed.
  if (m_nMode == kAlarmSetNew && m_hManager && ::IsWindow(m_hManager) &&
      ::SendMessage(m_hManager, RegisteredMessage(MessageId::CompileData), AlarmRequest::FindName,
                    reinterpret_cast<LPARAM>(&name)) == 1) {
    ::MessageBox(GetSafeHwnd(), "预警名重复,请从新输入!", "提示...", MB_OK | MB_ICONINFORMATION);
    CEdit* edit = static_cast<CEdit*>(GetDlgItem(IDC_ALARM_NAME));
    edit->SetSel(0, -1);
    edit->SetFocus();
    return;
  }
  m_pCondition->m_strName = name;
  // Only the four check-box bits are replaced: 0xC04E without them is 0xC040, and with sound alone
  // ticked becomes 0xC042, so the active and monitoring bits stay as they were.
  m_pCondition->m_wFlags = static_cast<WORD>((m_pCondition->m_wFlags & ~kAlarmOptionBits) | GetFlags());
  m_pCondition->m_nKind = m_nKind;
  if (m_nKind != kAlarmKindUnion) {
    // release hands the object to the condition, which deletes the one it held. With no working
    // object the condition keeps its own, and its object of the other kind is not touched.
    if (m_pSingle) m_pCondition->SetSingleCondition(m_pSingle.release());
    m_pUnion.reset();
  } else {
    if (m_pUnion) m_pCondition->SetUnionCondition(m_pUnion.release());
    m_pSingle.reset();
  }
  m_pCondition->m_strBlock = m_strBlock;
  m_pCondition->m_stocks = m_stocks;
  m_stocks.clear();
  CQelBaseDialog::OnOK();
}

void CDlgAlarmSet::OnCancel() {
  m_pSingle.reset();
  m_pUnion.reset();
  m_stocks.clear();
  CQelBaseDialog::OnCancel();
}

BOOL CDlgAlarmSet::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case IDC_ALARM_STOCK_ADD:
      if (code == BN_CLICKED) {
        // An empty character opens the host's keyboard wizard.
        MSG empty{GetSafeHwnd(), WM_CHAR, 0, 0, 0, {0, 0}};
        OfferKey(empty);
      }
      return TRUE;
    case IDC_ALARM_STOCK_DELETE:
      if (code == BN_CLICKED) DeleteStock();
      return TRUE;
    case IDC_ALARM_BLOCK_CHECK:
      if (code == BN_CLICKED) OnBlockCheck();
      return TRUE;
    case IDC_ALARM_BLOCKS:
      if (code == CBN_SELCHANGE) OnBlockSelected();
      else if (code == CBN_SETFOCUS) OnBlockComboFocus();
      return TRUE;
    case IDC_ALARM_NAME:
      if (code == EN_CHANGE) UpdateOk();
      return TRUE;
    case IDC_ALARM_NOTES:
      if (code == BN_CLICKED) ShowNotes();
      return TRUE;
    case IDC_ALARM_ADVANCED:
      if (code == BN_CLICKED) OnAdvanced();
      return TRUE;
    default:
      return CQelBaseDialog::OnCommand(wParam, lParam);
  }
}

BOOL CDlgAlarmSet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == IDC_ALARM_STOCKS &&
      (header->code == NM_CLICK || header->code == LVN_ITEMCHANGED || header->code == NM_SETFOCUS))
    UpdateButtons();
  return CQelBaseDialog::OnNotify(wParam, lParam, result);
}

LRESULT CDlgAlarmSet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisteredMessage(MessageId::CompileData)) {
    // Only code 0 carries block names, as an array borrowed for the call; other codes answer 0 and
    // do not reach the base class.
    if (wParam != 0) return 0;
    const CStringArray* names = reinterpret_cast<const CStringArray*>(lParam);
    if (!names) return 0;
    CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(IDC_ALARM_BLOCKS));
    combo->ResetContent();
    for (INT_PTR i = 0; i < names->GetSize(); i++) combo->AddString(names->GetAt(i));
    return 0;
  }
  if (message == RegisteredMessage(MessageId::CompileDragData))
    return OnStockDropped(reinterpret_cast<const CompileDragData*>(lParam));
  if (message == kAlarmTreePick) return OnTreePick(wParam, lParam);
  return CQelBaseDialog::WindowProc(message, wParam, lParam);
}

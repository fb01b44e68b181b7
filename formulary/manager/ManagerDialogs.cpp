/*
 * Holds three modal dialogs that load their templates from the library's resources. The stock list
 * passes key messages to the host window, and stocks come back as a drag message that
 * OnStockDropped resolves through the host and adds to m_stocks. The condition chooser works
 * directly on the caller's ICombinedConditions, so deletions take effect at once, even if the
 * dialog is then cancelled. The name dialog just returns its text.
 */
#include "formulary/manager/ManagerDialogs.h"

#include <cstring>

#include "formulary/engine/LineRecords.h"
#include "formulary/manager/DialogTemplates.h"
#include "formulary/manager/FormularyResource.h"
#include "formulary/manager/FormularyState.h"
#include "formulary/manager/ManagerLists.h"
#include "platform/winuser.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/stocks/CodeInfo.h"

namespace {
constexpr int kStockListStyle = 2;
constexpr int kCodeLength = 6;

// Compares the code bytes, not the pointers, so two records of one stock match. A null on either
// side matches nothing, which lets callers pass an absent fixed stock.
bool SameCode(const StockUserInfo* a, const StockUserInfo* b) {
  return a && b && memcmp(a->codeInfo.code, b->codeInfo.code, kCodeLength) == 0;
}
}  // namespace

// ---- the test stocks

CDlgStockList::CDlgStockList(CWnd* parent) : CQelBaseDialog(IDD_STOCK_LIST, parent) {}

INT_PTR CDlgStockList::DoModal() {
  // The template comes from the library's own resources.
  m_lpszTemplateName = nullptr;
  m_lpDialogTemplate = FindFormularyTemplate(IDD_STOCK_LIST);
  // Without a template the result is -1, which callers can tell from IDOK and IDCANCEL.
  return m_lpDialogTemplate ? CDialog::DoModal() : -1;
}

void CDlgStockList::SetStocks(StockUserInfo* fixed, const std::vector<StockUserInfo*>& stocks) {
  m_stocks = stocks;
  m_pFixed = fixed;
  // Stocks may be set before the dialog is shown; the list control does not exist then, and
  // OnInitDialog fills it later from the same members.
  if (m_list.GetSafeHwnd()) FillList();
}

BOOL CDlgStockList::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  m_list.SubclassDlgItem(IDC_STOCK_LIST, this);
  m_list.SetListStyle(kStockListStyle);
  CRect client;
  m_list.GetClientRect(&client);
  // A column is added only when the list has none, so one that is already there is not doubled.
  if (m_list.GetHeaderCtrl() == nullptr || m_list.GetHeaderCtrl()->GetItemCount() == 0)
    m_list.InsertColumn(0, "股票", LVCFMT_LEFT, client.Width());
  FillList();
  return TRUE;
}

int CDlgStockList::AddRow(int row, const StockUserInfo* stock) { return m_list.InsertItem(row, stock->GetName()); }

void CDlgStockList::FillList() {
  m_list.DeleteAllItems();
  int row = 0;
  if (m_pFixed) AddRow(row++, m_pFixed);
  for (const StockUserInfo* stock : m_stocks)
    if (stock) AddRow(row++, stock);
}

bool CDlgStockList::OfferToHost(const MSG& message) {
  HWND host = Library().hostWindow;
  if (!host || !::IsWindow(host)) return false;
  // The wizard reports the stock chosen to this dialog, by dragging it here.
  KeyboardWizardOffer offer{&message, m_hWnd};
  return ::SendMessage(host, RegisteredMessage(MessageId::CompileData), kCompileDataKeyboardWizard,
                       reinterpret_cast<LPARAM>(&offer)) != 0;
}

BOOL CDlgStockList::PreTranslateMessage(MSG* msg) {
  // Keys go to the host before the dialog sees them. Returning TRUE for a taken key stops its
  // translation and dispatch, so it does not also act on the list.
  if ((msg->message == WM_KEYDOWN || msg->message == WM_CHAR) && OfferToHost(*msg)) return TRUE;
  return CQelBaseDialog::PreTranslateMessage(msg);
}

// This does not end the dialog; IDC_STOCK_CANCEL in OnCommand does.
void CDlgStockList::OnCancel() {
  // 加入 (and Esc): an empty character opens the host's keyboard wizard.
  MSG empty{m_hWnd, WM_CHAR, 0, 0, 0, {0, 0}};
  OfferToHost(empty);
}

LRESULT CDlgStockList::OnStockDropped(const CompileDragData* drag) {
  HWND host = Library().hostWindow;
  if (!drag || !host) return -1;
  // The host looks the stock up by the record's part after its type and name.
  LPARAM key = reinterpret_cast<LPARAM>(drag->m_nValues);
  auto* stock = reinterpret_cast<StockUserInfo*>(
      ::SendMessage(host, RegisteredMessage(MessageId::CompileData), kCompileDataStockOfCode, key));
  if (!stock) return -1;
  // The fixed stock counts as well, so it cannot be added a second time as an ordinary one. A
  // duplicate still returns 0, since the host did know the stock.
  bool known = SameCode(stock, m_pFixed);
  for (const StockUserInfo* held : m_stocks) known = known || SameCode(stock, held);
  if (known) {
    MessageBox("重复加入", "提示", MB_OK);
    return 0;
  }
  m_stocks.push_back(stock);
  if (m_list.GetSafeHwnd()) AddRow(m_list.GetItemCount(), stock);
  return 0;
}

void CDlgStockList::DeleteMarked() {
  int row = m_list.GetSelectionMark();
  if (row < 0 || row >= m_list.GetItemCount()) return;
  if (row == 0 && m_pFixed) {
    MessageBox("固定股票，不能删除!", "提示", MB_OK);
    return;
  }
  // The fixed stock occupies row 0 but is not in m_stocks. With one, row 3 is index 2; without
  // one, row 3 is index 3.
  size_t index = (size_t)(row - (m_pFixed ? 1 : 0));
  m_list.DeleteItem(row);
  if (index < m_stocks.size()) m_stocks.erase(m_stocks.begin() + (long)index);
}

BOOL CDlgStockList::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Only a button's click acts: its drawn press and double click are no command.
  if (lParam && HIWORD(wParam) != BN_CLICKED) return CQelBaseDialog::OnCommand(wParam, lParam);
  switch (LOWORD(wParam)) {
    case IDC_STOCK_DELETE:
      DeleteMarked();
      return TRUE;
    case IDC_STOCK_CANCEL:
      EndDialog(IDCANCEL);
      return TRUE;
    default:
      return CQelBaseDialog::OnCommand(wParam, lParam);
  }
}

LRESULT CDlgStockList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A registered message gets its number at run time, so it is compared here and cannot be a case
  // label.
  if (message == RegisteredMessage(MessageId::CompileDragData))
    return OnStockDropped(reinterpret_cast<const CompileDragData*>(lParam));
  return CQelBaseDialog::WindowProc(message, wParam, lParam);
}

// ---- choosing a combined condition

CSelUnionDlg::CSelUnionDlg(ICombinedConditions* conditions, CWnd* parent)
    : CQelBaseDialog(IDD_SELECT_UNION, parent), m_pConditions(conditions) {}

INT_PTR CSelUnionDlg::DoModal() {
  // The template comes from the library's own resources.
  m_lpszTemplateName = nullptr;
  m_lpDialogTemplate = FindFormularyTemplate(IDD_SELECT_UNION);
  return m_lpDialogTemplate ? CDialog::DoModal() : -1;
}

BOOL CSelUnionDlg::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  m_list.SubclassDlgItem(IDC_UNION_LIST, this);
  for (int i = 0; m_pConditions && i < m_pConditions->ConditionCount(); ++i) {
    int at = m_list.AddString(m_pConditions->ConditionName(i));
    // The entry keeps the record's pointer instead of its index, because indexes shift when a
    // condition is deleted. SelectedCondition searches for the pointer to get the current index,
    // which requires ConditionAt to keep returning the same pointer for a record.
    m_list.SetItemDataPtr(at, m_pConditions->ConditionAt(i));
  }
  if (m_list.GetCount() > 0) m_list.SetCurSel(0);
  return TRUE;
}

int CSelUnionDlg::SelectedCondition() const {
  int selected = m_list.GetCurSel();
  if (selected < 0 || !m_pConditions) return -1;
  void* record = m_list.GetItemDataPtr(selected);
  for (int i = 0; i < m_pConditions->ConditionCount(); ++i)
    if (m_pConditions->ConditionAt(i) == record) return i;
  return -1;
}

BOOL CSelUnionDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // 删除 acts on its click only: its drawn press and double click are no command
  if (LOWORD(wParam) == IDC_UNION_DELETE && (!lParam || HIWORD(wParam) == BN_CLICKED)) {
    // A result of 0 or more also means m_pConditions is not null. The list position is read
    // separately, as it need not equal the index in the owner's array.
    int condition = SelectedCondition();
    if (condition < 0) return TRUE;
    int selected = m_list.GetCurSel();
    m_pConditions->DeleteCondition(condition);
    m_list.DeleteString(selected);
    return TRUE;
  }
  if (LOWORD(wParam) == IDC_UNION_LIST && HIWORD(wParam) == LBN_DBLCLK) {
    OnOK();
    return TRUE;
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

void CSelUnionDlg::OnOK() {
  int condition = SelectedCondition();
  // With nothing selected the dialog stays open, so IDOK always means that a condition was
  // applied.
  if (condition < 0) return;
  m_pConditions->ApplyCondition(condition);
  EndDialog(IDOK);
}

// ---- the name of a combined condition

CDlgInputUnionName::CDlgInputUnionName(CWnd* parent) : CQelBaseDialog(IDD_UNION_NAME, parent) {}

INT_PTR CDlgInputUnionName::DoModal() {
  // The template comes from the library's own resources.
  m_lpszTemplateName = nullptr;
  m_lpDialogTemplate = FindFormularyTemplate(IDD_UNION_NAME);
  return m_lpDialogTemplate ? CDialog::DoModal() : -1;
}

// The text is taken as it stands, so IDOK can come with an empty name. After a cancel m_strName
// keeps what it held before.
void CDlgInputUnionName::OnOK() {
  GetDlgItemText(IDC_UNION_NAME, m_strName);
  EndDialog(IDOK);
}

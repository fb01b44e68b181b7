// The evaluation wizard's market model page.
#include "formulary/analysis/ExchModelPage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "formulary/analysis/ConditionDlg.h"
#include "formulary/analysis/ExchSheet.h"
#include "formulary/engine/Expression.h"
#include "formulary/engine/LineRecords.h"
#include "formulary/manager/Formulary.h"
#include "formulary/manager/FormularyState.h"
#include "formulary/manager/ManagerDialogs.h"
#include "quotation/foundation/config/RegisteredMessages.h"

namespace {

// Host services ("Compile Data").
constexpr WPARAM kHostStockOfCode = 19;
constexpr WPARAM kHostKeyboardWizard = 23;
// Sent with a window handle as its argument, not with a pointer to a structure.
constexpr WPARAM kHostTestGroupDialog = 2;
// Sent with the page's TestGroups; the answer is a pointer to a vector of stocks, or null.
constexpr WPARAM kHostTestGroupStocks = 67;
// What the host asks of the page ("Compile Data").
constexpr WPARAM kSetTestGroups = 1;
constexpr WPARAM kGetTestGroups = 3;
// The stock offered when the list would be empty.
constexpr WORD kDefaultStockType = 0x1201;
// The literal takes 7 bytes with its terminator, and OnInitDialog copies kExchCodeChars bytes from
// it, so that count must not exceed 7.
const char* const kDefaultStockCode = "000001";
constexpr int kColumnWidth = 70;
constexpr int kNameBytesShown = 8;

// The length is given explicitly, so the code field needs no terminating zero.
CString CodeText(const StockUserInfo& stock) { return CString(stock.codeInfo.code, kExchCodeChars); }

}  // namespace

CWizPageExchModel::CWizPageExchModel(CWnd* parent)
    : CWizPageExchBase(IDD_EXCH_MODEL, parent, &m_Model), m_pTestGroups(std::make_unique<TestGroups>()) {}

// As on the formula page, the tag guards the downcast and the page keeps its own copy of the
// record.
BOOL CWizPageExchModel::LoadFrom(TExchHead* record) {
  if (!record || record->m_cType != EXCH_MODEL) return FALSE;
  m_Model = *static_cast<TExchModel*>(record);
  return TRUE;
}

// The stock list comes from the current evaluation, while the other settings come from m_Model.
// Null entries are skipped, which lets FillList and AddPickedStock dereference each listed stock
// without a test.
BOOL CWizPageExchModel::OnInitDialog() {
  CWizPageExchBase::OnInitDialog();
  m_arTestStocks.clear();
  if (g_pCurrentCalc) {
    const auto& stocks = g_pCurrentCalc->m_Model.m_arStocks;
    for (INT_PTR i = 0; i < stocks.GetSize(); ++i)
      if (stocks[i]) m_arTestStocks.push_back(stocks[i]);
  }
  if (m_arTestStocks.empty()) {
    CodeInfo code{};
    code.type = (short)kDefaultStockType;
    memcpy(code.code, kDefaultStockCode, kExchCodeChars);
    // If the host does not know the default stock, the list stays empty and the page still opens;
    // SaveControls then asks for a stock.
    if (auto* stock = reinterpret_cast<StockUserInfo*>(SendToHost(kHostStockOfCode, (LPARAM)&code)))
      m_arTestStocks.push_back(stock);
  }
  m_wndStocks.SubclassDlgItem(IDC_STOCKS, this);
  // DeleteColumn returns FALSE once no column is left, which ends the loop.
  while (m_wndStocks.DeleteColumn(0)) {
  }
  m_wndStocks.InsertColumn(0, "股票代码", LVCFMT_CENTER, kColumnWidth);
  m_wndStocks.InsertColumn(1, "股票名称", LVCFMT_CENTER, kColumnWidth);
  LoadControls();
  ShowWholeMarket(m_Model.m_bStockByStock == 0);
  GetDlgItem(IDC_ADD)->EnableWindow(TRUE);
  GetDlgItem(IDC_REMOVE)->EnableWindow(FALSE);
  return TRUE;
}

void CWizPageExchModel::OnSetActive() { SetSheetTitle("市场模型设置"); }

// Each name is followed by a comma, the last one too: groups A and B give "A,B,".
CString CWizPageExchModel::GroupNames() const {
  CString names;
  for (const TestGroup& group : *m_pTestGroups) names += group.name + ",";
  return names;
}

void CWizPageExchModel::LoadControls() {
  // CheckRadioButton clears a whole range of ids, which works here because 1842 and 1843 are
  // neighbours. The ids of the pairs below lie far apart, so both buttons of a pair are set from
  // one flag, one the opposite of the other.
  CheckRadioButton(IDC_SINGLE, IDC_WHOLE, m_Model.m_bStockByStock ? IDC_SINGLE : IDC_WHOLE);
  CheckDlgButton(IDC_BUY_ALL, m_Model.m_bBuyAllStocks ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_BUY_AT_MOST, m_Model.m_bBuyAllStocks ? BST_UNCHECKED : BST_CHECKED);
  CheckDlgButton(IDC_RANDOM, m_Model.m_bRandomBuy ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_BY_INDICATOR, m_Model.m_bRandomBuy ? BST_UNCHECKED : BST_CHECKED);
  CheckDlgButton(IDC_DESCENDING, m_Model.m_bSortDescending ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_ASCENDING, m_Model.m_bSortDescending ? BST_UNCHECKED : BST_CHECKED);
  CString text;
  text.Format("%d", m_Model.m_nMaxHoldStocks);
  SetDlgItemText(IDC_MAX_HOLD, text);
  text.Format("%d", m_Model.m_nMaxBuyStocks);
  SetDlgItemText(IDC_MAX_BUY, text);
  // Printed without decimals, in line with SaveControls, which keeps whole units only.
  text.Format("%.f", m_Model.m_dFunds);
  SetDlgItemText(IDC_FUNDS, text);
  SetDlgItemText(IDC_GROUP_NAMES, GroupNames());
  ShowSortText();
  // The fee rate is a global shared beyond this page's record; 0.003 is shown as "0.0030".
  text.Format("%.4f", g_dFeeRate);
  SetDlgItemText(IDC_FEE_RATE, text);
  FillList();
}

void CWizPageExchModel::ShowSortText() {
  const CString& name = m_Model.m_SortCondition.m_strName;
  // The text stays empty for random buying or while no formula is chosen; a formula named MA gives
  // "按指标MA[日线]". The period suffix is fixed text.
  SetDlgItemText(IDC_SORT_TEXT, m_Model.m_bRandomBuy || name.IsEmpty() ? CString() : "按指标" + name + "[日线]");
}

// Only the controls change here, not m_Model. The limits on holding and buying apply to a
// whole-market test, and the label says whether the funds are shared by all stocks or given to
// each one.
void CWizPageExchModel::ShowWholeMarket(bool show) {
  for (UINT id : {IDC_MAX_HOLD, IDC_HOLD_LABEL, IDC_HOLD_UNIT, IDC_BUY_GROUP, IDC_BUY_ALL, IDC_BUY_AT_MOST,
                  IDC_BUY_UNIT, IDC_MAX_BUY})
    if (CWnd* item = GetDlgItem(id)) item->ShowWindow(show ? SW_SHOW : SW_HIDE);
  SetDlgItemText(IDC_FUNDS_LABEL, show ? "全部股票共投入资金:" : "每只股票投入资金:");
}

// Rows are added in the order of m_arTestStocks because m_nClickedItem, a row number, also serves
// as an index into that vector. Call this after every change to the vector.
void CWizPageExchModel::FillList() {
  if (!m_wndStocks.GetSafeHwnd()) return;
  m_wndStocks.DeleteAllItems();
  for (size_t i = 0; i < m_arTestStocks.size(); ++i) {
    const StockUserInfo& stock = *m_arTestStocks[i];
    const int row = m_wndStocks.InsertItem((int)i, CodeText(stock));
    m_wndStocks.SetItemText(row, 1, CString(stock.name, (int)strnlen(stock.name, kNameBytesShown)));
  }
}

void CWizPageExchModel::SelectRow(int row) {
  m_wndStocks.SetFocus();
  m_wndStocks.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_wndStocks.SetSelectionMark(row);
}

// Removing needs a selected row and is tied to the add button being enabled.
void CWizPageExchModel::UpdateRemoveButton() {
  const bool enable = m_wndStocks.GetSelectedCount() > 0 && GetDlgItem(IDC_ADD)->IsWindowEnabled();
  GetDlgItem(IDC_REMOVE)->EnableWindow(enable);
}

// ---- stocks

bool CWizPageExchModel::OfferKey(const MSG& message) {
  // The offer and the message it points to live only for this call, so the receiver must not keep
  // either pointer.
  KeyboardWizardOffer offer{&message, Sheet() ? Sheet()->GetSafeHwnd() : GetSafeHwnd()};
  return SendToHost(kHostKeyboardWizard, (LPARAM)&offer) != 0;
}

// Returns -1 when there is no pick or the host has no such stock. A stock that is already listed
// gives a notice and 0, the same result as a successful addition.
LRESULT CWizPageExchModel::AddPickedStock(const CompileDragData* pick) {
  if (!pick) return -1;
  CodeInfo code;
  // The pick carries the code as raw bytes in m_nValues, which must hold at least sizeof(CodeInfo)
  // of them.
  memcpy(&code, pick->m_nValues, sizeof code);
  auto* stock = reinterpret_cast<StockUserInfo*>(SendToHost(kHostStockOfCode, (LPARAM)&code));
  if (!stock) return -1;
  // Two stocks count as the same when their code characters match; the type is not compared.
  for (StockUserInfo* listed : m_arTestStocks)
    if (memcmp(listed->codeInfo.code, stock->codeInfo.code, kExchCodeChars) == 0) {
      MessageBox("已包含股票" + CodeText(*stock) + ".", "提示...", MB_ICONWARNING);
      return 0;
    }
  m_arTestStocks.push_back(stock);
  FillList();
  m_nClickedItem = (int)m_arTestStocks.size() - 1;
  SelectRow(m_nClickedItem);
  UpdateRemoveButton();
  return 0;
}

void CWizPageExchModel::RemoveClickedStock() {
  // Also covers -1, the value when no row has been clicked.
  if (m_nClickedItem < 0 || m_nClickedItem >= (int)m_arTestStocks.size()) return;
  m_arTestStocks.erase(m_arTestStocks.begin() + m_nClickedItem);
  FillList();
  if (!m_arTestStocks.empty()) {
    // The selection stays at the same position, which now holds the next stock, unless the last
    // row went: removing row 2 of three leaves two rows, and min(2, 1) selects row 1.
    m_nClickedItem = std::min(m_nClickedItem, (int)m_arTestStocks.size() - 1);
    SelectRow(m_nClickedItem);
  } else {
    m_nClickedItem = -1;
  }
  // Stays disabled although a row is selected again; a click in the list or the list gaining focus
  // enables it through UpdateRemoveButton.
  GetDlgItem(IDC_REMOVE)->EnableWindow(FALSE);
}

void CWizPageExchModel::ChooseSortFormula() {
  CString title("选择指标!");
  ExpressRequest request;
  request.Init(0x801);
  request.m_pFirst = &title;
  QelOpenExpress(0, (intptr_t)&request);
  // Without a formula in the request the previous sort condition is kept, and the controls below
  // are still brought in line with the button.
  if (auto* formula = static_cast<CExpression*>(request.m_pSecond)) {
    m_Model.m_SortCondition.m_strName = formula->GetName();
    const std::vector<CString> lines = FormulaLineNames(formula);
    if (!lines.empty()) m_Model.m_SortCondition.m_strLine = lines[0];
  }
  const bool byIndicator = IsDlgButtonChecked(IDC_BY_INDICATOR) == BST_CHECKED;
  for (UINT id : {IDC_DESCENDING, IDC_ASCENDING, IDC_SORT_TEXT})
    GetDlgItem(id)->ShowWindow(byIndicator ? SW_SHOW : SW_HIDE);
  // Written directly instead of through ShowSortText, because that method tests
  // m_Model.m_bRandomBuy, which does not follow the buttons until SaveControls runs.
  if (byIndicator) SetDlgItemText(IDC_SORT_TEXT, "按指标" + m_Model.m_SortCondition.m_strName + "[日线]");
}

// ---- leaving

BOOL CWizPageExchModel::SaveControls() {
  // Starting from an empty array keeps stocks merged from test groups in an earlier save from
  // staying behind. Only pointers are copied; the records belong to the host.
  auto copyStocks = [this] {
    m_Model.m_arStocks.RemoveAll();
    for (StockUserInfo* stock : m_arTestStocks) m_Model.m_arStocks.Add(stock);
  };
  copyStocks();
  m_Model.m_bStockByStock = IsDlgButtonChecked(IDC_SINGLE) == BST_CHECKED;
  m_Model.m_bBuyAllStocks = IsDlgButtonChecked(IDC_BUY_ALL) == BST_CHECKED;
  m_Model.m_bRandomBuy = IsDlgButtonChecked(IDC_RANDOM) == BST_CHECKED;
  m_Model.m_bSortDescending = IsDlgButtonChecked(IDC_DESCENDING) == BST_CHECKED;
  CString text;
  GetDlgItemText(IDC_MAX_HOLD, text);
  // atoi gives 0 for an empty field.
  m_Model.m_nMaxHoldStocks = (short)atoi(text);
  GetDlgItemText(IDC_MAX_BUY, text);
  m_Model.m_nMaxBuyStocks = (short)atoi(text);
  // Funds of none, or a fee rate that is no fraction of a trade, would run
  // an evaluation that buys nothing or books more than it has: each is
  // named and left in its field, the last good value kept.
  double funds = 0, fee = 0;
  const bool fundsRead = ReadNumber(IDC_FUNDS, funds) && funds >= 1;
  // The fraction is cut off, so 2500.75 becomes 2500, while 0.5 has already failed the test for at
  // least 1.
  if (fundsRead) m_Model.m_dFunds = (double)(long long)funds;
  const bool feeRead = ReadNumber(IDC_FEE_RATE, fee) && fee >= 0 && fee < 1;
  if (feeRead) g_dFeeRate = fee;
  copyStocks();
  // Stocks of the chosen test groups are added to the record only, not to m_arTestStocks, so the
  // list on the page does not show them. The host's vector is read and not freed here.
  if (Library().hostWindow) {
    if (auto* grouped = reinterpret_cast<std::vector<StockUserInfo*>*>(
            SendToHost(kHostTestGroupStocks, (LPARAM)m_pTestGroups.get())))
      for (StockUserInfo* stock : *grouped) {
        bool listed = false;
        // Compares record pointers, so a stock both listed by hand and contained in a group is
        // entered once.
        for (INT_PTR i = 0; i < m_Model.m_arStocks.GetSize() && !listed; ++i) listed = m_Model.m_arStocks[i] == stock;
        if (stock && !listed) m_Model.m_arStocks.Add(stock);
      }
  }
  // Tested after the groups are merged, so a group alone can supply the stocks. The refusals come
  // one at a time, this one before funds and fee rate.
  if (m_Model.m_arStocks.GetSize() == 0) {
    Warn("股票不能为空");
    return FALSE;
  }
  if (!fundsRead) {
    Warn("投入资金必须是大于0的整数元");
    GotoDlgCtrl(GetDlgItem(IDC_FUNDS));
    return FALSE;
  }
  if (!feeRead) {
    Warn("手续费率必须是不小于0且小于1的小数");
    GotoDlgCtrl(GetDlgItem(IDC_FEE_RATE));
    return FALSE;
  }
  // Reached only when all checks pass. A refused save has already changed m_Model, and a valid fee
  // rate is already in g_dFeeRate.
  return ApplyToCalc(nullptr);
}

BOOL CWizPageExchModel::OnKillActive(int direction) {
  // Any other direction leaves without saving, so m_Model keeps its former values.
  return direction == kWizardDirectionNext ? SaveControls() : TRUE;
}

// ---- messages

BOOL CWizPageExchModel::PreTranslateMessage(MSG* msg) {
  // VK_RETURN and the carriage return character are both 13, so one comparison serves both
  // messages.
  if ((msg->message == WM_KEYDOWN || msg->message == WM_CHAR) && msg->wParam == VK_RETURN) {
    SendEnterToSheet();
    return TRUE;
  }
  if (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) {
    const int id = msg->hwnd ? ::GetDlgCtrlID(msg->hwnd) : 0;
    // Keys typed in these number fields must reach the edit control instead of the keyboard
    // wizard. The parent is checked as well because control ids are unique only within one window.
    const bool numberEdit =
        ::GetParent(msg->hwnd) == m_hWnd && (id == IDC_FUNDS || id == IDC_MAX_BUY || id == IDC_MAX_HOLD);
    if (!numberEdit && OfferKey(*msg)) return TRUE;
  }
  return CQelBaseDialog::PreTranslateMessage(msg);
}

BOOL CWizPageExchModel::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) != BN_CLICKED) return CWizPageExchBase::OnCommand(wParam, lParam);
  switch (LOWORD(wParam)) {
    case IDC_WHOLE:
    case IDC_SINGLE:
      UpdateData(TRUE);
      // Follows the button just clicked, since m_Model still holds the old choice at this point.
      ShowWholeMarket(LOWORD(wParam) == IDC_WHOLE);
      return TRUE;
    case IDC_BUY_ALL:
    case IDC_BUY_AT_MOST:
      UpdateData(TRUE);
      return TRUE;
    case IDC_RANDOM:
      UpdateData(TRUE);
      // The sort controls come back through ChooseSortFormula when buying by indicator is
      // selected.
      for (UINT id : {IDC_DESCENDING, IDC_ASCENDING, IDC_SORT_TEXT}) GetDlgItem(id)->ShowWindow(SW_HIDE);
      return TRUE;
    case IDC_BY_INDICATOR:
      ChooseSortFormula();
      return TRUE;
    case IDC_ADD: {
      GetDlgItem(IDC_REMOVE)->EnableWindow(FALSE);
      // A zeroed WM_CHAR, with no window and no character, offers the host a key without one being
      // pressed. The stock picked arrives later in AddPickedStock.
      MSG key{};
      key.message = WM_CHAR;
      OfferKey(key);
      return TRUE;
    }
    case IDC_REMOVE:
      RemoveClickedStock();
      return TRUE;
    case IDC_GROUPS:
      // The groups themselves reach the page separately, through kSetTestGroups in WindowProc.
      SendToHost(kHostTestGroupDialog, (LPARAM)(Sheet() ? Sheet()->GetSafeHwnd() : GetSafeHwnd()));
      return TRUE;
    default:
      return CWizPageExchBase::OnCommand(wParam, lParam);
  }
}

BOOL CWizPageExchModel::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == IDC_STOCKS && (header->code == NM_CLICK || header->code == NM_SETFOCUS)) {
    // Only NM_CLICK carries an NMITEMACTIVATE, so the cast is limited to it. A click beside the
    // rows gives -1, which RemoveClickedStock ignores.
    if (header->code == NM_CLICK) m_nClickedItem = reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem;
    UpdateRemoveButton();
    return FALSE;
  }
  return CWizPageExchBase::OnNotify(wParam, lParam, result);
}

LRESULT CWizPageExchModel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisteredMessage(MessageId::CompileDragData))
    return AddPickedStock(reinterpret_cast<const CompileDragData*>(lParam));
  if (message == RegisteredMessage(MessageId::CompileData)) {
    if (wParam == kSetTestGroups) {
      // A null lParam just empties the groups. Otherwise they are copied, so the sender may
      // discard its vector afterwards, but it must not pass the page's own vector, which is
      // cleared first.
      m_pTestGroups->clear();
      if (auto* groups = reinterpret_cast<const TestGroups*>(lParam)) *m_pTestGroups = *groups;
      SetDlgItemText(IDC_GROUP_NAMES, GroupNames());
      return 0;
    }
    // The page keeps ownership; the pointer is valid only as long as the page exists.
    if (wParam == kGetTestGroups) return (LRESULT)m_pTestGroups.get();
    return 0;
  }
  return CWizPageExchBase::WindowProc(message, wParam, lParam);
}

/*
 * Computes the cost and result of a futures trade and of a spot trade, and keeps the contract
 * terms and limits the futures side needs. CDlgFuturesCalc owns a CFuturesCalcSettings, lends it
 * to the fee-terms dialog by pointer and copies the two limits in and out of CDlg25; the ini file
 * is read in the settings' constructor and rewritten in the destructor. Both calculators compute
 * from member variables, so UpdateData(TRUE) must come before Calculate for typed input to count.
 * The futures results reach the screen through UpdateData(FALSE), whereas the spot Calculate
 * writes its result controls itself. The spot dialog is a heap object held in one global pointer,
 * and it deletes itself when its window goes.
 */
#include "quotation/tools/Calculators.h"

#include <math.h>
#include <cmath>
#include <stdint.h>
#include <stdlib.h>

#include <new>

#include "formulary/engine/LineRecords.h"
#include "platform/paths.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/helpers/TextHelpers.h"
#include "quotation/tools/ToolSupport.h"

namespace {

constexpr char FuturesFile[] = "FuturesCalc.ini";
constexpr char FuturesSection[] = "futures";
constexpr char SystemSection[] = "system";
constexpr char UserData[] = "UserData";
// The wParam with which the wizard's message hands over a code; WizardCode turns down other
// values.
constexpr int ShowCodeAction = 4096;

// `line` is the caller's __LINE__, so the run log points at the place that failed and not at this
// helper.
void LogFutures(int line, const char* text) {
  CString entry;
  entry.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", "Tessel", "DlgFuturesSetting", line, text);
  WriteRunLog(entry);
}

CString ProfilePath() { return GetSystemPath(FolderKind::Setting) + "Orionel.ini"; }

// The fallback stands in for a missing key, but a key present with an empty value gives an empty
// string. Text beyond 255 characters is cut to fit the buffer.
CString ReadProfile(const char* key, const char* fallback) {
  char text[256] = {};
  ::GetPrivateProfileStringA(UserData, key, fallback, text, sizeof text, ProfilePath());
  return text;
}

CString ItemText(CWnd* dialog, UINT id) {
  CString text;
  dialog->GetDlgItemText(id, text);
  return text;
}

// Enter moves on to the next control unless a button has the focus; other
// keys in the given edit open the keyboard wizard.
bool HandleCalculatorKey(CQelBaseDialog* dialog, MSG* msg, UINT codeEdit) {
  // True means the key is used up and the dialog must not pass it on. Enter gives false even after
  // the focus has moved, so the base class still sees it.
  if (msg->message != WM_KEYDOWN) return false;
  CWnd* focus = CWnd::GetFocus();
  const UINT focusId = focus ? static_cast<UINT>(focus->GetDlgCtrlID()) : 0;
  if (msg->wParam == VK_RETURN) {
    if (focusId != IDOK && focusId != IDCANCEL) dialog->SendMessage(WM_NEXTDLGCTL, 0, 0);
    return false;
  }
  return focusId == codeEdit && tools::OpenKeyboardWizardOnKey(dialog, msg);
}

// The code of a keyboard wizard's record (at most 6 characters); false
// for anything else.
bool WizardCode(WPARAM wParam, LPARAM lParam, CString& code) {
  // lParam carries a pointer to the sender's record, so the code is copied out while the message
  // is being handled. When the answer is false, `code` is left as it was.
  if (wParam != ShowCodeAction || !lParam) return false;
  const CodeInfo key = tools::RecordCode(*reinterpret_cast<const CompileDragData*>(lParam));
  code = key.GetCode();
  return true;
}

// Shows six significant digits, not six decimals: 1234.5678 becomes "1234.57", and 1234567 becomes
// "1.23457e+06".
void SetFloatText(CWnd* dialog, UINT id, float value) {
  CString text;
  text.Format("%.*g", 6, static_cast<double>(value));
  dialog->SetDlgItemText(id, text);
}

}  // namespace

// The format must print decimals: the zeros are cut from the right without looking for a point, so
// a bare "100" would shrink to "1". The last test turns a text that was cut down to nothing, or to
// a lone minus sign, back into "0".
CString TrimmedNumber(double value, const char* format) {
  CString text;
  text.Format(format, value);
  text.TrimRight('0');
  text.TrimRight('.');
  if (text.IsEmpty() || text == "-") text = "0";
  return text;
}

// A minus sign or an exponent is refused. The trimming is done on a copy, so a caller that wants
// the trimmed text must trim its own.
bool IsPlainNumber(const CString& given) {
  CString text = given;
  text.Trim();
  for (int i = 0; i < text.GetLength(); ++i)
    if (!((text[i] >= '0' && text[i] <= '9') || text[i] == '.')) return false;
  return true;
}

// ---- the contract list

CFuturesCalcSettings::CFuturesCalcSettings() : m_path(GetSystemPath(FolderKind::Setting) + FuturesFile) { Load(); }

// Save walks the list, so it has to run before the contracts are freed.
CFuturesCalcSettings::~CFuturesCalcSettings() {
  Save();
  RemoveAll();
}

// Replaces the list in memory with the file's. A contract is one key of the futures section, its
// name, whose value holds six pieces split at semicolons: margin ratio, trade fee, lot unit,
// per-lot flag, T+0 fee and T+0 per-lot flag.
int CFuturesCalcSettings::Load() {
  RemoveAll();
  CStringArray keys;
  ReadIniKeys(FuturesSection, keys, m_path);
  for (INT_PTR k = 0; k < keys.GetSize(); ++k) {
    CString value;
    ReadIniString(FuturesSection, keys[k], value, m_path);
    if (value.IsEmpty()) continue;
    CStringArray pieces;
    SplitString(value, ";", pieces);
    // The pieces are read by position up to index 5, so a shorter line is logged and passed over,
    // and the load goes on with the next key.
    if (pieces.GetSize() < 6) {
      LogFutures(__LINE__, value);
      continue;
    }
    CFSItem* item = new (std::nothrow) CFSItem;
    if (!item) {
      LogFutures(__LINE__, "内存分配出错");
      return 0;
    }
    item->name = keys[k];
    item->marginRatio = static_cast<float>(atof(pieces[0]));
    item->tradeFee = static_cast<float>(atof(pieces[1]));
    item->lotUnit = static_cast<float>(atof(pieces[2]));
    item->feePerLot = static_cast<signed char>(atol(pieces[3]));
    item->t0Fee = static_cast<float>(atof(pieces[4]));
    item->t0FeePerLot = static_cast<signed char>(static_cast<int>(atof(pieces[5])));
    Add(item);
  }
  CString text;
  ReadIniString(SystemSection, "Loss", text, m_path);
  m_maxLoss = static_cast<float>(atof(text));
  text.Empty();
  ReadIniString(SystemSection, "minprofit", text, m_path);
  m_minProfit = static_cast<float>(atof(text));
  m_direction = m_selected = m_t0 = 0;
  // The file's key names differ from the fields': "Type" is the direction, 0 for long and anything
  // else for short, and "Market" is the index of the selected contract.
  ReadIniInt(SystemSection, "Type", m_direction, m_path);
  ReadIniInt(SystemSection, "Market", m_selected, m_path);
  ReadIniInt(SystemSection, "T0", m_t0, m_path);
  return static_cast<int>(GetSize());
}

int CFuturesCalcSettings::Save() {
  // made anew: removed contracts and unreadable lines go
  platform::ReplaceFileContents(platform::NativePath(m_path), std::string());
  for (INT_PTR i = 0; i < GetSize(); ++i) {
    const CFSItem* item = GetAt(i);
    if (!item) continue;
    CString value;
    // The pieces must stay in the order in which Load takes them by position. The contract's name
    // is the key, so of two contracts with the same name the later one's line replaces the earlier
    // one's.
    value.Format("%.3f;%.3f;%2f;%d;%.3f;%d", item->marginRatio, item->tradeFee, item->lotUnit, item->feePerLot,
                 item->t0Fee, item->t0FeePerLot);
    ::WritePrivateProfileStringA(FuturesSection, item->name, value, m_path);
  }
  CString text;
  text.Format("%.3f", m_maxLoss);
  ::WritePrivateProfileStringA(SystemSection, "Loss", text, m_path);
  text.Format("%.3f", m_minProfit);
  ::WritePrivateProfileStringA(SystemSection, "minprofit", text, m_path);
  WriteIniInt(SystemSection, "Type", m_direction, m_path);
  WriteIniInt(SystemSection, "Market", m_selected, m_path);
  WriteIniInt(SystemSection, "T0", m_t0, m_path);
  return 1;
}

// The list takes ownership of the item and will delete it. The base class is named in the call
// because this method hides CArray's Add and would otherwise call itself.
int CFuturesCalcSettings::Add(CFSItem* item) {
  if (!item) return -1;
  return static_cast<int>(CArray<CFSItem*, CFSItem*>::Add(item));
}

// Hides CArray's RemoveAt, which would drop the pointer without freeing the contract. An index
// outside the list, such as the -1 of an empty selection, changes nothing.
void CFuturesCalcSettings::RemoveAt(INT_PTR index) {
  if (index < 0 || index >= GetSize()) return;
  delete GetAt(index);
  CArray<CFSItem*, CFSItem*>::RemoveAt(index);
}

// The pointer still belongs to the list and is dead once that contract is removed or the list is
// loaded again.
CFSItem* CFuturesCalcSettings::GetItem(INT_PTR index) const {
  return index >= 0 && index < GetSize() ? GetAt(index) : nullptr;
}

// The contracts are deleted first, while their pointers can still be reached through the array.
void CFuturesCalcSettings::RemoveAll() {
  for (INT_PTR i = 0; i < GetSize(); ++i) delete GetAt(i);
  CArray<CFSItem*, CFSItem*>::RemoveAll();
}

// ---- the fee terms of a contract

CDlgFuturesSetting::CDlgFuturesSetting() : CQelBaseDialog(TemplateId, nullptr) {}

void CDlgFuturesSetting::DoDataExchange(CDataExchange* dx) {
  CQelBaseDialog::DoDataExchange(dx);
  DDX_Text(dx, NameEdit, m_strName);
}

BOOL CDlgFuturesSetting::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  // Stays null when adding and also when the index names no contract; both cases show the empty
  // form with the "per lot" fee preselected.
  const CFSItem* item = m_pSettings && !m_bAdd ? m_pSettings->GetItem(m_nIndex) : nullptr;
  if (m_bAdd || !item) {
    SetDlgItemText(IDOK, "添加");
    CheckDlgButton(FeePerLot, BST_CHECKED);
  } else {
    SetDlgItemText(IDOK, "修改");
    m_strName = item->name;
    SetDlgItemText(MarginEdit, TrimmedNumber(item->marginRatio, "%.3f"));
    SetDlgItemText(FeeEdit, TrimmedNumber(item->tradeFee, "%.3f"));
    SetDlgItemText(LotEdit, TrimmedNumber(item->lotUnit, "%.2f"));
    SetDlgItemText(T0Edit, TrimmedNumber(item->t0Fee, "%.3f"));
    CheckDlgButton(item->feePerLot ? FeePerLot : FeeMille, BST_CHECKED);
    CheckDlgButton(item->t0FeePerLot ? T0PerLot : T0Mille, BST_CHECKED);
  }
  // Carries just the name into its edit; the number fields were set directly above and are not
  // part of the data exchange.
  UpdateData(FALSE);
  return TRUE;
}

void CDlgFuturesSetting::OnOK() {
  UpdateData(TRUE);
  if (!m_pSettings) {
    EndDialog(IDOK);
    return;
  }
  struct Check {
    UINT id;
    const char* message;
  };
  static const Check checks[] = {{MarginEdit, "不合法的保证金比例!"},
                                 {FeeEdit, "不合法的交易手续费!"},
                                 {LotEdit, "不合法的手数单位!"},
                                 {T0Edit, "不合法的T+0手续费!"}};
  // All four fields are checked before the list is touched, so a bad one leaves the contracts
  // unchanged and the dialog open. An empty field passes and is stored as 0.
  for (const Check& check : checks)
    if (!IsPlainNumber(ItemText(this, check.id))) {
      MessageBox(check.message, "提示", MB_OK);
      return;
    }
  CFSItem* item = nullptr;
  if (m_bAdd) {
    // The list owns the new contract from the Add below on; its terms are then filled in through
    // the same pointer that a change uses.
    item = new CFSItem;
    item->name = m_strName;
    m_nIndex = m_pSettings->Add(item);
  } else {
    item = m_pSettings->GetItem(m_nIndex);
  }
  if (item) {
    auto number = [this](UINT id) {
      CString text = ItemText(this, id);
      text.Trim();
      return static_cast<float>(atof(text));
    };
    item->marginRatio = number(MarginEdit);
    item->tradeFee = number(FeeEdit);
    item->lotUnit = number(LotEdit);
    item->feePerLot = GetDlgItem(FeePerLot) && IsDlgButtonChecked(FeePerLot) ? 1 : 0;
    item->t0Fee = number(T0Edit);
    item->t0FeePerLot = GetDlgItem(T0PerLot) && IsDlgButtonChecked(T0PerLot) ? 1 : 0;
  }
  EndDialog(IDOK);
}

BOOL CDlgFuturesSetting::PreTranslateMessage(MSG* msg) {
  if (HandleCalculatorKey(this, msg, NameEdit)) return TRUE;
  return CQelBaseDialog::PreTranslateMessage(msg);
}

LRESULT CDlgFuturesSetting::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == tools::CompileDragDataMessage()) {
    CString code;
    if (WizardCode(wParam, lParam, code)) {
      m_strName = code;
      // The name is the one exchanged field, so numbers already typed in the other edits survive
      // this.
      UpdateData(FALSE);
      SetFocus();
    }
    return 0;
  }
  return CQelBaseDialog::WindowProc(message, wParam, lParam);
}

// ---- the minimum profit and the largest stop-loss

CDlg25::CDlg25() : CQelBaseDialog(TemplateId, nullptr) {}

void CDlg25::DoDataExchange(CDataExchange* dx) {
  CQelBaseDialog::DoDataExchange(dx);
  DDX_Text(dx, ProfitEdit, m_strMinProfit);
  DDX_Text(dx, LossEdit, m_strMaxLoss);
}

BOOL CDlg25::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  UpdateData(FALSE);
  return TRUE;
}

// Both texts must pass before the dialog closes with IDOK. The caller converts the strings with
// atof afterwards, so this is where non-numeric input is stopped.
void CDlg25::OnOK() {
  UpdateData(TRUE);
  m_strMinProfit.Trim();
  if (!IsPlainNumber(m_strMinProfit)) {
    MessageBox("不合法的最小盈利!", "提示", MB_OK);
    return;
  }
  m_strMaxLoss.Trim();
  if (!IsPlainNumber(m_strMaxLoss)) {
    MessageBox("不合法的最大止损!", "提示", MB_OK);
    return;
  }
  UpdateData(FALSE);
  EndDialog(IDOK);
}

// ---- the futures calculator

CDlgFuturesCalc::CDlgFuturesCalc(CWnd* parent) : CQelBaseDialog(TemplateId, parent) {}

void CDlgFuturesCalc::DoDataExchange(CDataExchange* dx) {
  CQelBaseDialog::DoDataExchange(dx);
  DDX_Control(dx, Contracts, m_contracts);
  DDX_Text(dx, OpenPrice, m_fOpenPrice);
  DDX_Text(dx, ClosePrice, m_fClosePrice);
  DDX_Text(dx, Quantity, m_fQuantity);
  // the results are shown, never read back
  if (!dx->m_bSaveAndValidate) {
    // The order here is the order of the control ids: results[0] goes to FirstResult, 10325, and
    // results[14] to 10339. A value inserted in the middle would shift the later ones to the wrong
    // controls.
    const float results[] = {m_fOpenMargin,     m_fCloseMargin,    m_fFee,
                             m_fOpenAmount,     m_fCloseAmount,    m_fNetProfit,
                             m_fNetRate,        m_fBreakEven,      m_fMinProfitPrice,
                             m_fMaxLossPrice,   m_fAccumulated[0], m_fAccumulated[1],
                             m_fAccumulated[2], m_fAccumulated[3], m_fAccumulated[4]};
    for (UINT i = 0; i < sizeof results / sizeof results[0]; ++i) SetFloatText(this, FirstResult + i, results[i]);
  }
}

BOOL CDlgFuturesCalc::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  CheckDlgButton(m_settings.GetDirection() ? Short : Long, BST_CHECKED);
  // Needs m_contracts attached to its control, which DoDataExchange does, so it must stay behind
  // the base class's call.
  FillContractList();
  return TRUE;
}

// Keeps row i of the combo box equal to index i of the list, which Calculate, RunSetting and
// OnRemoveContract rely on when they use GetCurSel as a list index. This holds only while the
// combo box does not sort its strings.
void CDlgFuturesCalc::FillContractList() {
  m_contracts.ResetContent();
  for (INT_PTR i = 0; i < m_settings.GetSize();) {
    CFSItem* item = m_settings.GetAt(i);
    if (!item) {
      // The entry is null, so CArray's own RemoveAt is enough. The index stays put, because the
      // next contract has moved into this place.
      m_settings.CArray<CFSItem*, CFSItem*>::RemoveAt(i);
      continue;
    }
    m_contracts.AddString(item->name);
    ++i;
  }
  const int selected = m_settings.GetSelected();
  // A remembered index that no longer fits gives -1, which clears the selection; Calculate then
  // reports failure instead of using a wrong contract.
  m_contracts.SetCurSel(selected >= 0 && selected < m_contracts.GetCount() ? selected : -1);
}

// Works on the members and the selected contract's terms. Without a contract it shows a message
// and leaves the earlier results standing.
void CDlgFuturesCalc::Calculate() {
  const CFSItem* item = m_settings.GetItem(m_contracts.GetCurSel());
  if (!item) {
    MessageBox("计算失败", "提示", MB_OK);
    return;
  }
  m_fOpenAmount = m_fOpenPrice * m_fQuantity * item->lotUnit;
  m_fCloseAmount = m_fClosePrice * m_fQuantity * item->lotUnit;
  // The ratio is in percent: an amount of 80000 at a ratio of 10 needs a margin of 8000.
  m_fOpenMargin = m_fOpenAmount * item->marginRatio / 100;
  m_fCloseMargin = m_fCloseAmount * item->marginRatio / 100;
  // Both ways cover opening and closing. Per lot, 2 lots at 5 cost 2 * 5 * 2 = 20; per mille,
  // amounts of 80000 and 82000 at 0.1 cost 162000 * 0.1 / 1000 = 16.2.
  if (item->feePerLot) m_fFee = m_fQuantity * item->tradeFee * 2;
  else m_fFee = (m_fOpenAmount + m_fCloseAmount) * item->tradeFee / 1000;
  const float minProfit = m_settings.GetMinProfit(), maxLoss = m_settings.GetMaxLoss();
  const float units = m_fQuantity * item->lotUnit;
  if (m_settings.GetDirection() == 0) {
    m_fNetProfit = m_fCloseAmount - m_fOpenAmount - m_fFee;
    // The fee is spread over the units traded. Opening at 4000 with 2 lots of 10 and a fee of 20
    // breaks even at 4000 + 20 / 20 = 4001. The limits are percentages of the opening price
    // counted from there: a 1% profit gives 4041, a 2% loss 3921.
    m_fBreakEven = m_fOpenPrice + m_fFee / units;
    m_fMinProfitPrice = m_fBreakEven + minProfit * m_fOpenPrice / 100;
    m_fMaxLossPrice = m_fBreakEven - maxLoss * m_fOpenPrice / 100;
  } else {
    // The mirror of the long case, since a short trade gains when the price falls: with the same
    // numbers it breaks even at 3999, reaches the profit at 3959 and the loss at 4079.
    m_fNetProfit = m_fOpenAmount - m_fCloseAmount - m_fFee;
    m_fBreakEven = m_fOpenPrice - m_fFee / units;
    m_fMinProfitPrice = m_fBreakEven - minProfit * m_fOpenPrice / 100;
    m_fMaxLossPrice = m_fBreakEven + maxLoss * m_fOpenPrice / 100;
  }
  // In percent of both margins plus the fee: a net profit of 1980 on margins of 8000 and 8200 with
  // a fee of 20 is 1980 / 16220, about 12.2.
  m_fNetRate = m_fNetProfit / (m_fOpenMargin + m_fCloseMargin + m_fFee) * 100;
}

// Does not call the base class, so the calculator stays open after Enter or the button.
void CDlgFuturesCalc::OnOK() {
  UpdateData(TRUE);
  Calculate();
  UpdateData(FALSE);
}

void CDlgFuturesCalc::RunSetting(bool add) {
  const int selected = m_contracts.GetCurSel();
  // a change needs a contract to change
  if (!add && !m_settings.GetItem(selected)) {
    MessageBox("请先选择要修改的品种!", "提示", MB_OK);
    return;
  }
  CDlgFuturesSetting setting;
  // The dialog edits this list in place, and does so in its OnOK alone; a cancelled dialog
  // therefore needs no undoing here.
  setting.m_pSettings = &m_settings;
  setting.m_bAdd = add;
  setting.m_nIndex = add ? -1 : selected;
  if (setting.DoModal() != IDOK) return;
  FillContractList();
  Calculate();
  UpdateData(FALSE);
}

void CDlgFuturesCalc::OnRemoveContract() {
  if (MessageBox("确实要删除当前选中项吗?", "提示", MB_YESNO | MB_ICONINFORMATION) != IDYES) return;
  UpdateData(TRUE);
  const int selected = m_contracts.GetCurSel();
  m_settings.RemoveAt(selected);
  // Selects the contract that moved into the gap, or the one before it when the last was removed:
  // removing index 2 of three leaves two, so 1 is chosen. It must be set before FillContractList,
  // which reads it; removing the sole contract gives -1.
  m_settings.SetSelected(selected < m_settings.GetSize() ? selected : selected - 1);
  FillContractList();
  Calculate();
  UpdateData(FALSE);
}

void CDlgFuturesCalc::OnChangeLimits() {
  CDlg25 limits;
  limits.m_strMinProfit = TrimmedNumber(m_settings.GetMinProfit(), "%.3f");
  limits.m_strMaxLoss = TrimmedNumber(m_settings.GetMaxLoss(), "%.3f");
  // The limits dialog works on its own strings, so cancelling leaves the settings as they were.
  if (limits.DoModal() != IDOK) return;
  m_settings.SetMinProfit(static_cast<float>(atof(limits.m_strMinProfit)));
  m_settings.SetMaxLoss(static_cast<float>(atof(limits.m_strMaxLoss)));
  Calculate();
  UpdateData(FALSE);
}

BOOL CDlgFuturesCalc::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == Contracts && code == CBN_SELCHANGE) {
    Calculate();
    UpdateData(FALSE);
    return TRUE;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case Clear:
        m_fOpenPrice = m_fClosePrice = m_fQuantity = 0;
        m_fOpenMargin = m_fCloseMargin = m_fFee = m_fOpenAmount = m_fCloseAmount = m_fNetProfit = m_fNetRate =
            m_fBreakEven = m_fMinProfitPrice = m_fMaxLossPrice = 0;
        for (float& value : m_fAccumulated) value = 0;
        UpdateData(FALSE);
        return TRUE;
      case Long:
        // Only stores the choice; the results follow it at the next Calculate.
        m_settings.SetDirection(0);
        return TRUE;
      case Short:
        m_settings.SetDirection(1);
        return TRUE;
      case AddContract:
        RunSetting(true);
        return TRUE;
      case ChangeContract:
        RunSetting(false);
        return TRUE;
      case RemoveContract:
        OnRemoveContract();
        return TRUE;
      case ChangeLimits:
        OnChangeLimits();
        return TRUE;
      default:
        break;
    }
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

// ---- the spot calculator

namespace {
// Set by Open once the constructor is done and cleared in PostNcDestroy, so it does not outlive
// the dialog.
CDlgInvestCalc* g_investCalc = nullptr;

// Compares after cutting both values to five decimals, so float noise beyond them does not make a
// fee count as below the minimum.
bool LessAtFiveDecimals(float a, float b) {
  return static_cast<int64_t>(a * 100000.0f) < static_cast<int64_t>(b * 100000.0f);
}
}  // namespace

CDlgInvestCalc::CDlgInvestCalc(CWnd* parent) : CQelBaseDialog(TemplateId, parent), m_parent(parent) {
  // OnInitDialog runs inside this call, so by the time the constructor returns the profile has
  // been read and a first result shown.
  Create(TemplateId, parent);
  if (::IsWindow(GetSafeHwnd())) CenterWindow(parent);
}

CDlgInvestCalc* CDlgInvestCalc::Instance() { return g_investCalc; }

void CDlgInvestCalc::Open(CWnd* parent) {
  if (!g_investCalc) g_investCalc = new CDlgInvestCalc(parent);
  if (!::IsWindow(g_investCalc->GetSafeHwnd())) return;
  g_investCalc->ShowWindow(SW_SHOW);
  g_investCalc->CenterWindow(AfxGetMainWnd());
  g_investCalc->BringWindowToTop();
}

void CDlgInvestCalc::DoDataExchange(CDataExchange* dx) {
  CQelBaseDialog::DoDataExchange(dx);
  DDX_Text(dx, CodeEdit, m_strCode);
  DDX_Text(dx, SharesEdit, m_nShares);
  DDX_CBString(dx, RateCombo, m_strRate);
  DDX_Text(dx, BuyEdit, m_fBuy);
  DDX_Text(dx, SellEdit, m_fSell);
  DDX_Text(dx, BonusEdit, m_fBonus);
  DDX_Text(dx, RightsEdit, m_fRights);
  DDX_Text(dx, DividendEdit, m_fDividend);
  DDX_Text(dx, RightsPriceEdit, m_fRightsPrice);
  DDX_Text(dx, BaseEdit, m_fBase);
  DDX_Text(dx, MinFeeEdit, m_fMinFee);
}

BOOL CDlgInvestCalc::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  // The list is filled before UpdateData(FALSE) below, so that the stored rate can be found in it.
  if (auto* rates = static_cast<CComboBox*>(GetDlgItem(RateCombo)))
    for (const char* rate : {"5.5", "6.5", "7.5", "1.5", "4.5", "5.0"}) rates->AddString(rate);
  m_strRate = ReadProfile("PoundAge", "5.5");
  m_fMinFee = static_cast<float>(atof(ReadProfile("MinPound", "10")));
  UpdateData(FALSE);
  Calculate();
  return TRUE;
}

// `rate` is a fraction, not per mille. At 0.0055 with a minimum of 10, 1000 shares at 10 cost 55,
// while 100 shares would cost 5.5 and are charged 10.
float CDlgInvestCalc::GetFee(int shares, float price, float rate, float minimum) {
  float fee = static_cast<float>(shares) * price * rate;
  if (LessAtFiveDecimals(fee, minimum)) fee = minimum;
  return fee;
}

float CDlgInvestCalc::GetBreakEvenPrice(int shares, float buy, float rate, float minimum) {
  // A rate of 1 would make the divisor 1 - rate zero, and no shares would divide by zero further
  // down; both give 0.
  if (static_cast<int64_t>(rate * 100000.0f) == 100000 || shares == 0) return 0;
  const float n = static_cast<float>(shares);
  // Solves sell * (1 - rate) = buy * (1 + rate): buying at 10 with 0.0055 gives about 10.111.
  float price = buy * (1 + rate) / (1 - rate);
  // When the proportional fee at that price is below the minimum, the minimum is charged for both
  // trades instead: 100 shares bought at 10 with a minimum of 10 need (1000 + 20) / 100 = 10.20.
  if (LessAtFiveDecimals(n * price * rate, minimum)) price = (n * buy + 2 * minimum) / n;
  return price;
}

void CDlgInvestCalc::Calculate() {
  // The rate is kept as per-mille text, so "5.5" becomes 0.0055, the fraction that GetFee and
  // GetBreakEvenPrice expect.
  const float rate = static_cast<float>(atof(m_strRate)) / 1000;
  auto show = [this](UINT id, const CString& text) {
    if (GetDlgItem(id)) SetDlgItemText(id, text);
  };
  auto number = [](float value) {
    CString text;
    text.Format("%.3f", value);
    return text;
  };
  const int n = m_nShares;
  show(BreakEvenOut, number(GetBreakEvenPrice(n, m_fBuy, rate, m_fMinFee)));
  const float sellFee = GetFee(n, m_fSell, rate, m_fMinFee), buyFee = GetFee(n, m_fBuy, rate, m_fMinFee);
  show(FeeOut, number(sellFee + buyFee));
  // The fee is added to what was paid but taken off what comes back, so the profit below already
  // contains both fees.
  const float cost = m_fBuy * static_cast<float>(n) + buyFee;
  show(CostOut, number(cost));
  const float back = m_fSell * static_cast<float>(n) - sellFee;
  show(ReturnOut, number(back));
  show(ProfitOut, number(back - cost));
  CString ratio = "0.000";
  // A cost whose integer part is 0 keeps the fixed "0.000", which avoids dividing by zero.
  if (static_cast<int64_t>(cost) != 0) ratio.Format("%.2f%%", (back - cost) * 100 / cost);
  show(RatioOut, ratio);
  // Bonus and rights are shares per share held. A base of 10, a dividend of 0.5, a bonus of 0.2
  // and rights of 0.3 at 5 give (10 - 0.5 + 1.5) / 1.5 = 7.333.
  const float exRights = (m_fBase - m_fDividend + m_fRights * m_fRightsPrice) / (1 + m_fBonus + m_fRights);
  // the integer part of a thousand times the price is 0 (a division by
  // zero shows as the format writes it)
  const bool none = std::isfinite(exRights) && fabsf(exRights * 1000) < 1;
  show(ExRightsOut, none ? CString("0.000") : number(exRights));
}

void CDlgInvestCalc::OnOK() {
  UpdateData(TRUE);
  Calculate();
}

void CDlgInvestCalc::OnCancel() {
  // The rate and minimum fee are taken from the controls and saved before DestroyWindow, because
  // PostNcDestroy deletes the object while the window goes; no member may be touched after that
  // call.
  UpdateData(TRUE);
  const CString profile = ProfilePath();
  ::WritePrivateProfileStringA(UserData, "PoundAge", m_strRate, profile);
  CString fee;
  fee.Format("%.3f", m_fMinFee);
  ::WritePrivateProfileStringA(UserData, "MinPound", fee, profile);
  DestroyWindow();
}

void CDlgInvestCalc::PostNcDestroy() {
  if (g_investCalc == this) g_investCalc = nullptr;
  // The dialog must therefore have been made with new, as Open does. The global is cleared first,
  // so the next Open makes a fresh one.
  delete this;
}

BOOL CDlgInvestCalc::PreTranslateMessage(MSG* msg) {
  if (HandleCalculatorKey(this, msg, CodeEdit)) return TRUE;
  return CQelBaseDialog::PreTranslateMessage(msg);
}

BOOL CDlgInvestCalc::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == CodeEdit && code == EN_KILLFOCUS) {
    UpdateData(TRUE);
    return TRUE;
  }
  if (code == BN_CLICKED && id == ResetButton) {
    m_nShares = 0;
    m_fBuy = m_fSell = m_fMinFee = m_fBonus = m_fRights = m_fDividend = m_fRightsPrice = m_fBase = 0;
    // The zeros must reach the controls before OnOK, which starts by reading the controls and
    // would otherwise bring the old values back. The code and the rate are not reset.
    UpdateData(FALSE);
    OnOK();
    return TRUE;
  }
  if (code == BN_CLICKED && id == CalculatorButton) {
    ::ShellExecuteA(GetSafeHwnd(), "open", "calc.exe", nullptr, nullptr, SW_SHOWNORMAL);
    return TRUE;
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

LRESULT CDlgInvestCalc::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == tools::CompileDragDataMessage()) {
    CString code;
    if (WizardCode(wParam, lParam, code)) {
      m_strCode = code;
      UpdateData(FALSE);
      SetFocus();
    }
    return 0;
  }
  return CQelBaseDialog::WindowProc(message, wParam, lParam);
}

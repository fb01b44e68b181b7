// The evaluation wizard's buy page.
#include "formulary/analysis/ExchBuyPage.h"

#include <cstdlib>

#include "formulary/analysis/ConditionDlg.h"
#include "formulary/analysis/ExchSheet.h"
#include "formulary/analysis/StockRange.h"
#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/ValueNodes.h"
#include "formulary/manager/FormularyState.h"

namespace {

// The numbers must match the control ids in the template IDD_EXCH_BUY. GetDlgItem finds nothing
// for a wrong one, and ShowItem and EnableItem then silently skip the control.
enum : UINT {
  IDC_BEGIN = 1019,
  IDC_END = 1020,
  IDC_NO_FORCED_CLOSE = 1838,
  IDC_LINE = 1351,
  IDC_CONDITION = 1465,
  IDC_FIRST = 1258,
  IDC_BETWEEN_WORD = 1805,
  IDC_SECOND = 1278,
  IDC_BETWEEN_END = 1806,
  IDC_BUY_METHOD = 1407,
  IDC_AMOUNT_LABEL = 1835,
  IDC_AMOUNT = 1834,
  IDC_AMOUNT_UNIT = 1836,
  IDC_REPEAT_METHOD = 1839,
  IDC_REPEAT_LABEL = 1871,
  IDC_REPEAT_PERCENT = 1841,
  IDC_IGNORE = 1847,
  IDC_IGNORE_PERIODS = 1840,
};
// The position in this list is the condition code: ConditionRule selects by it and SaveControls
// stores the selection as m_cCond. Reordering the names would change what stored records mean.
const char* const kConditionNames[] = {"大于", "小于", "等于", "介于", "上穿", "下破", "维持", "保持"};
// The position is stored as m_nBuyMethod and read by CExchCalcMain::Buy: 0 all funds, 1 a
// percentage of them, 2 a fixed amount of money, 3 a fixed number of shares.
const char* const kBuyMethodNames[] = {"全部资金买入", "部分资金买入", "固定资金买入", "固定股数买入"};
// The position is stored as m_nRepeatMethod: 0 no further buy, 1 the same amount again, 2 less and
// 3 more by the percentage.
const char* const kRepeatNames[] = {"不再买入", "同等买入", "递减买入", "递增买入"};
constexpr int kSecondsPerDay = 86400;

// Splits a number such as 20240315 into 2024, 3 and 15. CTime rolls a day the month lacks into the
// next month, so 20230231 becomes 3 March; the day then differs from 31 and the fallback is
// returned. The years accepted are those the pickers' range covers.
CTime PickerDate(int date, const CTime& fallback) {
  const int year = date / 10000, month = date / 100 % 100, day = date % 100;
  if (year < 1978 || year > 2037 || month < 1 || month > 12 || day < 1 || day > 31) return fallback;
  CTime time(year, month, day, 0, 0, 0);
  return time.GetDay() == day ? time : fallback;
}

}  // namespace

// The base gets the address of m_Buy before m_Buy is constructed, so its constructor may keep the
// pointer but must not read through it.
CWizPageExchBuy::CWizPageExchBuy(CWnd* parent) : CWizPageExchBase(IDD_EXCH_BUY, parent, &m_Buy) {}

// The type check is what makes the downcast valid. The controls stay as they are until Reload
// runs.
BOOL CWizPageExchBuy::LoadFrom(TExchHead* record) {
  if (!record || record->m_cType != EXCH_BUY) return FALSE;
  m_Buy = *static_cast<TExchBuy*>(record);
  return TRUE;
}

// The method combos are filled and the pickers attached before Reload, because Reload selects
// entries by position and those entries must already exist.
BOOL CWizPageExchBuy::OnInitDialog() {
  CWizPageExchBase::OnInitDialog();
  for (const char* name : kConditionNames) SendDlgItemMessage(IDC_CONDITION, CB_ADDSTRING, 0, (LPARAM)name);
  for (const char* name : kBuyMethodNames) SendDlgItemMessage(IDC_BUY_METHOD, CB_ADDSTRING, 0, (LPARAM)name);
  for (const char* name : kRepeatNames) SendDlgItemMessage(IDC_REPEAT_METHOD, CB_ADDSTRING, 0, (LPARAM)name);
  m_wndBegin.SubclassDlgItem(IDC_BEGIN, this);
  m_wndEnd.SubclassDlgItem(IDC_END, this);
  const CTime first(1978, 1, 1, 0, 0, 0), last(2038, 1, 1, 0, 0, 0);
  for (CDateTimeCtrl* picker : {&m_wndBegin, &m_wndEnd}) {
    picker->SetFormat("yyyy年MM月dd日 dddd");
    picker->SetRange(&first, &last);
  }
  const CTime today = CTime::GetCurrentTime();
  // The day is capped at 28 so that the date exists in any month: on 29 February 2024 this gives
  // 28 February 2023.
  const CTime yearBefore(today.GetYear() - 1, today.GetMonth(), std::min(today.GetDay(), 28), 0, 0, 0);
  // Prefers the very same day a year ago and falls back to the capped one. On 31 March 2025 it is
  // 31 March 2024; on 29 February 2024 the number 20230229 is no date, so 28 February 2023 is
  // taken.
  const CTime sameDay = PickerDate((today.GetYear() - 1) * 10000 + today.GetMonth() * 100 + today.GetDay(), yearBefore);
  // A day count other than 0 means a period was set before, and its dates are taken from the
  // shared globals that SaveControls writes.
  if (m_Buy.m_nDataCount != 0) {
    m_wndBegin.SetTime(PickerDate(g_nBeginDate, sameDay));
    m_wndEnd.SetTime(PickerDate(g_nEndDate, today));
  } else {
    m_wndEnd.SetTime(today);
    m_wndBegin.SetTime(sameDay);
  }
  Reload();
  return TRUE;
}

void CWizPageExchBuy::OnSetActive() {
  SetSheetTitle("买入设置");
  if (GetSafeHwnd()) Reload();
}

// ---- helpers

void CWizPageExchBuy::ShowItem(UINT id, bool show) {
  if (CWnd* item = GetDlgItem(id)) item->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CWizPageExchBuy::EnableItem(UINT id, bool enable) {
  if (CWnd* item = GetDlgItem(id)) item->EnableWindow(enable);
}

int CWizPageExchBuy::Selection(UINT id) { return (int)SendDlgItemMessage(id, CB_GETCURSEL); }

// For the two operand combos the selected list entry wins over the edit text. With nothing
// selected, which is the case for a typed number, the edit text is returned.
CString CWizPageExchBuy::ComboText(UINT id) {
  CString text;
  const int selected = Selection(id);
  if (selected >= 0 && (id == IDC_FIRST || id == IDC_SECOND)) {
    // During a selection change the edit still shows the old text.
    const int length = (int)SendDlgItemMessage(id, CB_GETLBTEXTLEN, selected);
    if (length >= 0) {
      SendDlgItemMessage(id, CB_GETLBTEXT, selected, (LPARAM)text.GetBuffer(length + 1));
      text.ReleaseBuffer();
      return text;
    }
  }
  GetDlgItemText(id, text);
  return text;
}

// Selects the entry equal to the text, upper and lower case distinguished. Without a match an
// operand combo takes the text as typed input, while other combos, and operands with an empty
// text, fall back to the first entry.
void CWizPageExchBuy::SelectText(UINT id, const CString& text) {
  const int count = (int)SendDlgItemMessage(id, CB_GETCOUNT);
  for (int i = 0; i < count; ++i) {
    const int length = (int)SendDlgItemMessage(id, CB_GETLBTEXTLEN, i);
    CString entry;
    SendDlgItemMessage(id, CB_GETLBTEXT, i, (LPARAM)entry.GetBuffer(length + 1));
    entry.ReleaseBuffer();
    if (entry == text) {
      SendDlgItemMessage(id, CB_SETCURSEL, i);
      return;
    }
  }
  const bool editable = id == IDC_FIRST || id == IDC_SECOND;
  if (editable && !text.IsEmpty()) {
    // The selection has to go first, since ComboText would otherwise return the selected entry
    // instead of the text set here.
    SendDlgItemMessage(id, CB_SETCURSEL, (WPARAM)-1);
    SetDlgItemText(id, text);
  } else if (count > 0) {
    SendDlgItemMessage(id, CB_SETCURSEL, 0);
  }
}

// The lines are read only if the library's entry for this name and kind is this very formula
// object. Otherwise, or with a single unnamed line, the result is the one placeholder
// kExchFirstLine, so the list is never empty. CExchCalcMain::PrepareRequest replaces that
// placeholder with the formula's real first line name.
std::vector<CString> CWizPageExchBuy::FormulaLines() const {
  std::vector<CString> names;
  CExpression* formula = SheetFormula();
  CValue* found = nullptr;
  if (formula && Library().formulas &&
      LookupExpression(Library().formulas, formula->GetName(), formula->m_cKind, found) && found &&
      found->IsStyle(VALUE_FORMULA) && static_cast<CExpValue*>(found)->GetExpression() == formula)
    names = FormulaLineNames(formula);
  if (names.empty() || (names.size() == 1 && names[0].IsEmpty())) names.assign(1, CString(kExchFirstLine));
  return names;
}

void CWizPageExchBuy::FillOtherLines(UINT id) {
  // Resetting a combo also clears its edit text, so callers set an operand text afterwards.
  // Leaving out the selected line keeps it from being compared with itself.
  SendDlgItemMessage(id, CB_RESETCONTENT);
  const CString selected = ComboText(IDC_LINE);
  for (const CString& line : m_lines)
    if (line != selected) SendDlgItemMessage(id, CB_ADDSTRING, 0, (LPARAM)(LPCSTR)line);
}

// ---- the rules

void CWizPageExchBuy::SecondFromFirst() {
  // Offers for the second operand the entries of the first one without the chosen entry, so that
  // the two bounds cannot name the same line. The second operand's text goes back to 5, which is
  // why Reload writes the stored text after the rules have run.
  const CString first = ComboText(IDC_FIRST);
  std::vector<CString> entries;
  const int count = (int)SendDlgItemMessage(IDC_FIRST, CB_GETCOUNT);
  for (int i = 0; i < count; ++i) {
    const int length = (int)SendDlgItemMessage(IDC_FIRST, CB_GETLBTEXTLEN, i);
    CString entry;
    SendDlgItemMessage(IDC_FIRST, CB_GETLBTEXT, i, (LPARAM)entry.GetBuffer(length + 1));
    entry.ReleaseBuffer();
    entries.push_back(entry);
  }
  SendDlgItemMessage(IDC_SECOND, CB_RESETCONTENT);
  for (const CString& entry : entries)
    if (entry != first) SendDlgItemMessage(IDC_SECOND, CB_ADDSTRING, 0, (LPARAM)(LPCSTR)entry);
  SetDlgItemText(IDC_SECOND, "5");
}

// What the operands mean depends on the condition. Between takes two bounds; the two "after"
// conditions take a number of periods first, hence an empty list there, and the compared line or
// number second; the others use just the first operand.
void CWizPageExchBuy::OperandsByType(int type) {
  if (type == EXCH_COND_BETWEEN) {
    FillOtherLines(IDC_FIRST);
    SetDlgItemText(IDC_FIRST, "5");
    SecondFromFirst();
  } else if (type == EXCH_COND_ABOVE_AFTER || type == EXCH_COND_BELOW_AFTER) {
    SendDlgItemMessage(IDC_FIRST, CB_RESETCONTENT);
    SetDlgItemText(IDC_FIRST, "5");
    FillOtherLines(IDC_SECOND);
    SetDlgItemText(IDC_SECOND, "5");
  } else {
    FillOtherLines(IDC_FIRST);
    SetDlgItemText(IDC_FIRST, "5");
  }
}

// Shows the controls the condition needs and rebuilds the operand lists. A formula that is no
// technical indicator has a fixed signal, so its line names go straight into the record and the
// condition controls are hidden.
void CWizPageExchBuy::ConditionRule(int type) {
  CExpression* formula = SheetFormula();
  if (formula && formula->m_cKind != KIND_TECHNICAL) {
    if (m_lines.size() > 1) {
      m_Buy.m_strLine = m_lines[0];
      m_Buy.m_strParam1 = m_lines[1];
    } else {
      m_Buy.m_strLine = "ENTERLONG";
      m_Buy.m_strParam1 = "EXITLONG";
    }
    for (UINT id : {IDC_LINE, IDC_CONDITION, IDC_FIRST, IDC_SECOND, IDC_BETWEEN_WORD, IDC_BETWEEN_END})
      ShowItem(id, false);
    return;
  }
  // Also covers -1, which Selection returns when the combo has no selection.
  if (type < 0 || type > EXCH_COND_BELOW_AFTER) type = EXCH_COND_GREATER;
  for (UINT id : {IDC_LINE, IDC_CONDITION, IDC_FIRST}) ShowItem(id, true);
  SendDlgItemMessage(IDC_CONDITION, CB_SETCURSEL, type);
  if (type == EXCH_COND_BETWEEN) {
    ShowItem(IDC_SECOND, true);
    ShowItem(IDC_BETWEEN_WORD, true);
    SetDlgItemText(IDC_BETWEEN_WORD, "与");
    ShowItem(IDC_BETWEEN_END, true);
  } else if (type == EXCH_COND_ABOVE_AFTER || type == EXCH_COND_BELOW_AFTER) {
    ShowItem(IDC_SECOND, true);
    ShowItem(IDC_BETWEEN_WORD, true);
    ShowItem(IDC_BETWEEN_END, false);
    SetDlgItemText(IDC_BETWEEN_WORD, type == EXCH_COND_ABOVE_AFTER ? "周期后上穿" : "周期后下破");
  } else {
    for (UINT id : {IDC_SECOND, IDC_BETWEEN_WORD, IDC_BETWEEN_END}) ShowItem(id, false);
  }
  OperandsByType(type);
}

// The unit doubles as the switch: it stays null for "all funds" and for no selection, which hides
// the amount and disables the controls for repeated buys.
void CWizPageExchBuy::BuyMethodRule(int method) {
  const char* label = "每次投入";
  const char* unit = nullptr;
  switch (method) {
    case 1:
      unit = "%的可用资金";
      break;
    case 2:
      unit = "元资金";
      break;
    case 3:
      label = "每次买入";
      unit = "股";
      break;
    default:
      break;
  }
  for (UINT id : {IDC_AMOUNT_LABEL, IDC_AMOUNT_UNIT, IDC_AMOUNT}) ShowItem(id, unit != nullptr);
  if (!unit) {
    for (UINT id : {IDC_REPEAT_METHOD, IDC_REPEAT_PERCENT, IDC_IGNORE, IDC_IGNORE_PERIODS}) EnableItem(id, false);
    return;
  }
  SetDlgItemText(IDC_AMOUNT_LABEL, label);
  SetDlgItemText(IDC_AMOUNT_UNIT, unit);
  // Only a starting value for a newly chosen method; Reload overwrites it with the amount of the
  // record.
  SetDlgItemText(IDC_AMOUNT, "30");
  EnableItem(IDC_REPEAT_METHOD, true);
  EnableItem(IDC_REPEAT_PERCENT, true);
  RepeatRule(Selection(IDC_REPEAT_METHOD));
}

// The percentage belongs to methods 2 and 3 alone. Ignoring repeated signals needs a method that
// buys again, so 0 and -1 disable those two controls.
void CWizPageExchBuy::RepeatRule(int method) {
  const bool percent = method == 2 || method == 3;
  ShowItem(IDC_REPEAT_LABEL, percent);
  ShowItem(IDC_REPEAT_PERCENT, percent);
  if (percent) SetDlgItemText(IDC_REPEAT_LABEL, method == 2 ? "较上次递减百分之" : "较上次递增百分之");
  EnableItem(IDC_IGNORE, method > 0);
  EnableItem(IDC_IGNORE_PERIODS, method > 0);
}

// The order matters. The line is selected before ConditionRule, because FillOtherLines leaves out
// the selected one, and the rules write their defaults of 5 and 30 before the record's values
// replace them. Selecting by message sends no CBN_SELCHANGE, so the rules have to be called here
// explicitly.
void CWizPageExchBuy::Reload() {
  if (!GetSafeHwnd()) return;
  m_lines = FormulaLines();
  SendDlgItemMessage(IDC_LINE, CB_RESETCONTENT);
  for (const CString& line : m_lines) SendDlgItemMessage(IDC_LINE, CB_ADDSTRING, 0, (LPARAM)(LPCSTR)line);
  SelectText(IDC_LINE, m_Buy.m_strLine);
  ConditionRule(m_Buy.m_cCond);
  BuyMethodRule(m_Buy.m_nBuyMethod);

  CheckDlgButton(IDC_NO_FORCED_CLOSE, m_Buy.m_bNoForcedClose ? BST_CHECKED : BST_UNCHECKED);
  // Selected again because ConditionRule may have put a fixed signal name into the record.
  SelectText(IDC_LINE, m_Buy.m_strLine);
  SelectText(IDC_FIRST, m_Buy.m_strParam1);
  SelectText(IDC_SECOND, m_Buy.m_strParam2);
  SendDlgItemMessage(IDC_CONDITION, CB_SETCURSEL, m_Buy.m_cCond <= EXCH_COND_BELOW_AFTER ? m_Buy.m_cCond : 0);
  SendDlgItemMessage(IDC_BUY_METHOD, CB_SETCURSEL, m_Buy.m_nBuyMethod);
  CString text;
  text.Format("%.2f", m_Buy.m_fBuyParam);
  SetDlgItemText(IDC_AMOUNT, text);
  SendDlgItemMessage(IDC_REPEAT_METHOD, CB_SETCURSEL, m_Buy.m_nRepeatMethod);
  text.Format("%.2f", m_Buy.m_fRepeatPercent);
  SetDlgItemText(IDC_REPEAT_PERCENT, text);
  CheckDlgButton(IDC_IGNORE, m_Buy.m_bIgnoreRepeat ? BST_CHECKED : BST_UNCHECKED);
  text.Format("%d", m_Buy.m_nIgnorePeriods);
  SetDlgItemText(IDC_IGNORE_PERIODS, text);
  // The repeated-signal controls follow the method just shown.
  if (m_Buy.m_nBuyMethod > 0) RepeatRule(m_Buy.m_nRepeatMethod);
}

// ---- leaving

BOOL CWizPageExchBuy::SaveControls() {
  m_Buy.m_bNoForcedClose = IsDlgButtonChecked(IDC_NO_FORCED_CLOSE) == BST_CHECKED;
  m_Buy.m_bIgnoreRepeat = IsDlgButtonChecked(IDC_IGNORE) == BST_CHECKED;
  CTime begin, end;
  if (m_wndBegin.GetTime(begin) != GDT_VALID) begin = CTime::GetCurrentTime();
  if (m_wndEnd.GetTime(end) != GDT_VALID) end = CTime::GetCurrentTime();
  g_nEndDate = DateNumber(end);
  g_nBeginDate = DateNumber(begin);
  // Whole days between the two dates: 1 to 31 March gives 30. The same day gives 0 and an end
  // before the start a negative count, and both are refused.
  m_Buy.m_nDataCount = (int)((end - begin).GetTotalSeconds() / kSecondsPerDay);
  if (m_Buy.m_nDataCount <= 0) {
    Warn("测试时间长度不能为0!");
    return FALSE;
  }
  if (m_Buy.m_bIgnoreRepeat) {
    CString periods;
    GetDlgItemText(IDC_IGNORE_PERIODS, periods);
    if (periods.IsEmpty()) {
      Warn("请填写忽略周期");
      return FALSE;
    }
    // atoi gives 0 for text that is no number, so such input is refused here too.
    if (atoi(periods) <= 0) {
      Warn("忽略周期必须大于0");
      return FALSE;
    }
    m_Buy.m_nIgnorePeriods = (short)atoi(periods);
  }
  CString number;
  GetDlgItemText(IDC_REPEAT_PERCENT, number);
  m_Buy.m_fRepeatPercent = (float)atof(number);
  // The size of a first buy: a share of the funds up to all of it, or an
  // amount or a count above none; anything else is named in a box.
  const int method = Selection(IDC_BUY_METHOD);
  if (method >= 1 && method <= 3) {
    double amount = 0;
    const bool read = ReadNumber(IDC_AMOUNT, amount) && amount > 0 && (method != 1 || amount <= 100);
    if (!read) {
      Warn(method == 1 ? "买入资金比例必须大于0且不大于100" : "买入数量必须是大于0的数");
      GotoDlgCtrl(GetDlgItem(IDC_AMOUNT));
      return FALSE;
    }
  }
  GetDlgItemText(IDC_AMOUNT, number);
  m_Buy.m_fBuyParam = (float)atof(number);
  m_Buy.m_nBuyMethod = (short)method;
  m_Buy.m_nRepeatMethod = (short)Selection(IDC_REPEAT_METHOD);
  CExpression* formula = SheetFormula();
  if (!formula) {
    Warn("公式数据不正确!");
    return FALSE;
  }
  if (formula->m_cKind == KIND_TRADING_SYSTEM) {
    m_Buy.m_cCond = EXCH_COND_TRADE_SYSTEM;
    m_Buy.m_strLine = "ENTERLONG";
    m_Buy.m_strParam1 = "EXITLONG";
    m_Buy.m_strParam2.Empty();
  } else {
    // These two kinds have a condition code of their own that is not in the combo; for them IsBuy
    // tests the line for a value other than 0.
    if (formula->m_cKind == KIND_COLOURED_KLINE) m_Buy.m_cCond = EXCH_COND_COLOURED_KLINE;
    else if (formula->m_cKind == KIND_SELECTION) m_Buy.m_cCond = EXCH_COND_SELECTION;
    else m_Buy.m_cCond = (unsigned char)Selection(IDC_CONDITION);
    GetDlgItemText(IDC_FIRST, m_Buy.m_strParam1);
    GetDlgItemText(IDC_SECOND, m_Buy.m_strParam2);
    GetDlgItemText(IDC_LINE, m_Buy.m_strLine);
  }
  return ApplyToCalc(nullptr);
}

BOOL CWizPageExchBuy::OnKillActive(int direction) {
  // With this direction nothing is read or checked and the page may be left as it is.
  if (direction == kWizardDirectionOther) return TRUE;
  UpdateData(TRUE);
  return SaveControls();
}

BOOL CWizPageExchBuy::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  // Reacts to choices made by the user. The rules rebuild dependent lists and put default operands
  // back, so changing the line or the condition replaces operands entered before.
  if (code == CBN_SELCHANGE) {
    switch (id) {
      case IDC_CONDITION:
        ConditionRule(Selection(IDC_CONDITION));
        return TRUE;
      case IDC_BUY_METHOD:
        BuyMethodRule(Selection(IDC_BUY_METHOD));
        return TRUE;
      case IDC_REPEAT_METHOD:
        RepeatRule(Selection(IDC_REPEAT_METHOD));
        return TRUE;
      case IDC_LINE:
        OperandsByType(Selection(IDC_CONDITION));
        return TRUE;
      case IDC_FIRST:
        SecondFromFirst();
        return TRUE;
      default:
        break;
    }
  }
  // Text typed into the first operand sends no CBN_SELCHANGE, so the second list is brought up to
  // date when the focus leaves.
  if (code == CBN_KILLFOCUS && id == IDC_FIRST) {
    SecondFromFirst();
    return TRUE;
  }
  return CWizPageExchBase::OnCommand(wParam, lParam);
}

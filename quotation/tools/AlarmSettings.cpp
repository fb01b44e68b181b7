/*
 * Runs the alarm settings sheet, with one page for the alarm conditions and one for the
 * instruments and their break prices, both working on the alarm list's calculator. The conditions
 * page writes into the calculator and saves it when the sheet is confirmed, while the instruments
 * page edits its own copy and hands it over in OnOK. On OK the sheet confirms the conditions
 * first, then lets the base class finish the pages, and last notifies the active frame.
 * Instruments join the second page through drag data messages handled by OnDragData.
 */
#include "quotation/tools/AlarmSettings.h"

#include <stdlib.h>
#include <string.h>

#include "formulary/engine/LineRecords.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/FrameServices.h"
#include "quotation/shell/ShellGlobals.h"
#include "quotation/tools/AlarmList.h"
#include "quotation/tools/ToolSupport.h"

using namespace hqalarm;

// 10131 创新高 .. 10141 委差限值, by mask bit
const UINT CHQAlarmSetPageCon::CheckIds[11] = {10131, 10132, 10133, 10134, 10136, 10137,
                                               10138, 10139, 10141, 10135, 10140};
// rise, fall, volume ratio, big-deal ratio, big-deal limit, big-deal share,
// order ratio, order difference
const UINT CHQAlarmSetPageCon::EditIds[ThresholdCount] = {10171, 10172, 10173, 10176, 10043, 10044, 10174, 10175};

namespace {

// The order in which a confirmation checks the thresholds, with the bit of
// each and its message.
struct ThresholdCheck {
  Threshold index;
  uint32_t bit;
  const char* message;
};
// A confirmation stops at the first bad entry in this order. A condition without a row here is
// settled by its check box alone.
const ThresholdCheck Checks[] = {
    {RisePercent, Rise, "请输入正确的涨幅数据"},
    {FallPercent, Fall, "请输入正确的跌幅数据"},
    {VolumeRatioValue, VolumeRatio, "请输入正确的量比数据"},
    {OrderRatioPercent, OrderRatio, "请输入正确的委比数据"},
    {OrderDifferenceValue, OrderDifference, "请输入正确的委差数据"},
    {BigDealRatio, BigDealRiseFall, "请输入正确的异常大笔升跌数据"},
    {BigDealLimitValue, BigDealLimit, "请输入正确的异常大笔限值数据"},
    {BigDealSharePercent, BigDealShare, "请输入正确的异常大笔份额数据"},
};

// Moves a control by `dy` pixels (in its parent's coordinates).
void MoveDown(CWnd* parent, UINT id, int dy) {
  CWnd* control = parent->GetDlgItem(id);
  if (!control) return;
  CRect rect;
  // GetWindowRect gives screen coordinates while MoveWindow expects the parent's client
  // coordinates, so the rectangle is converted in between.
  control->GetWindowRect(&rect);
  parent->ScreenToClient(&rect);
  control->MoveWindow(rect.left, rect.top + dy, rect.Width(), rect.Height());
}

}  // namespace

// ---- the conditions page

BOOL CHQAlarmSetPageCon::OnInitDialog() {
  CQelPropertyPage::OnInitDialog();
  if (CWnd* reset = GetDlgItem(ResetButton)) {
    CRect client, rect;
    GetClientRect(&client);
    reset->GetWindowRect(&rect);
    ScreenToClient(&rect);
    // The distance that brings the button's bottom edge to 30 pixels above the page's: a page
    // bottom of 300 and a button bottom of 250 give 20. The button is only ever moved down; on a
    // page too short for that it stays put.
    const int gain = client.bottom - 30 - rect.bottom;
    if (gain >= 1) reset->MoveWindow(rect.left, rect.top + gain, rect.Width(), rect.Height());
  }
  FillFromCalc();
  return TRUE;
}

// Writes to the controls only and leaves the calculator alone. Bit n of the mask belongs to
// CheckIds[n], and values must hold ThresholdCount numbers.
void CHQAlarmSetPageCon::Show(uint32_t mask, const double* values) {
  if (!::IsWindow(m_hWnd)) return;
  for (int bit = 0; bit < 11; ++bit) CheckDlgButton(CheckIds[bit], (mask >> bit) & 1 ? BST_CHECKED : BST_UNCHECKED);
  for (int i = 0; i < ThresholdCount; ++i) {
    CString text;
    text.Format("%.2f", values[i]);
    SetDlgItemText(EditIds[i], text);
  }
}

void CHQAlarmSetPageCon::FillFromCalc() {
  if (m_calc) Show(m_calc->mask, m_calc->thresholds);
}

// Only the controls go back to the defaults; the calculator takes them over when Confirm runs, so
// cancelling the sheet after a reset keeps the old settings.
void CHQAlarmSetPageCon::ResetToDefaults() { Show(DefaultMask, DefaultThresholds); }

// Returns false to keep the sheet open. Without a calculator or a page window there is nothing to
// read, which counts as success.
bool CHQAlarmSetPageCon::Confirm(const CString& path) {
  if (!m_calc || !::IsWindow(m_hWnd)) return true;
  // Each ticked box sets the bit of its index: boxes 0 and 3 give 1 + 8 = 9.
  uint32_t mask = 0;
  for (int bit = 0; bit < 11; ++bit)
    if (IsDlgButtonChecked(CheckIds[bit]) == BST_CHECKED) mask |= 1u << bit;
  m_calc->mask = mask;
  for (const ThresholdCheck& check : Checks) {
    // The threshold of an unticked condition is not read, so a bad text there doesn't block the OK
    // and the stored value stays.
    if (!(mask & check.bit)) continue;
    CString text;
    GetDlgItemText(EditIds[check.index], text);
    text.Trim();
    if (!IsNumberText(text)) {
      // The stored threshold falls back to its default, while the field keeps the typed text for
      // the user to correct.
      m_calc->thresholds[check.index] = DefaultThresholds[check.index];
      MessageBox(check.message, "提示", MB_OK);
      return false;
    }
    m_calc->thresholds[check.index] = atof(text);
  }
  // A failed save also keeps the sheet open, after naming the file that could not be written.
  if (!m_calc->SaveFile(path)) {
    MessageBox("保存条件时发生意外，文件:" + path + "无法打开!", "提示", MB_OK);
    return false;
  }
  return true;
}

BOOL CHQAlarmSetPageCon::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == ResetButton && HIWORD(wParam) == BN_CLICKED) {
    ResetToDefaults();
    return TRUE;
  }
  return CQelPropertyPage::OnCommand(wParam, lParam);
}

// ---- the instruments page

void CHQAlarmSetPageStock::CopyFrom(CHqAlarmCalc* calc) {
  m_calc = calc;
  // Adding, deleting and modifying work on this copy, so cancelling the sheet drops them. OnOK
  // writes it back.
  m_stocks = calc ? calc->prices : std::vector<HqAlarmStockPriData>();
  m_popUp = PopUpFlag();
}

void CHQAlarmSetPageStock::DoDataExchange(CDataExchange* dx) {
  CQelPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, ListId, m_list);
}

BOOL CHQAlarmSetPageStock::OnInitDialog() {
  CQelPropertyPage::OnInitDialog();
  // the buttons and the box sit 30 pixels above the bottom; the list grows
  CWnd* add = GetDlgItem(AddButton);
  if (add) {
    CRect client, rect;
    GetClientRect(&client);
    add->GetWindowRect(&rect);
    ScreenToClient(&rect);
    // Measured on the add button and applied to the whole row, so the controls keep their places
    // relative to each other. The list grows by the same amount, which keeps its gap to the
    // buttons.
    const int dy = client.bottom - 30 - rect.bottom;
    if (dy > 0) {
      for (UINT id : {AddButton, DeleteButton, ModifyButton, ClearButton, PopUpBox}) MoveDown(this, id, dy);
      CRect list;
      m_list.GetWindowRect(&list);
      ScreenToClient(&list);
      m_list.MoveWindow(list.left, list.top, list.Width(), list.Height() + dy);
    }
  }
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
  if (!m_images.m_hImageList) tools::MakeMarkImages(m_images);
  m_list.SetImageList(&m_images, LVSIL_SMALL);
  int column = 0;
  for (const char* title : {"代  码", "名  称", "上破价", "下破价"})
    m_list.InsertColumn(column++, title, LVCFMT_CENTER, 80);
  FillList();
  CheckDlgButton(PopUpBox, m_popUp ? BST_CHECKED : BST_UNCHECKED);
  UpdateButtons();
  return TRUE;
}

void CHQAlarmSetPageStock::FillList() {
  if (!::IsWindow(m_list.GetSafeHwnd())) return;
  // This drops the selection as well, so callers that want a row selected call SelectRow
  // afterwards.
  m_list.DeleteAllItems();
  try {
    // one row per record, so that rows and records keep their places
    for (const HqAlarmStockPriData& entry : m_stocks) {
      // An instrument the stock manager doesn't find still gets its row, with a placeholder as its
      // name; leaving it out would shift the rows against m_stocks.
      StockUserInfo* stock = GetStockByCodeInfo(&entry.code, 0);
      const int row = m_list.InsertItem(m_list.GetItemCount(), entry.code.GetCode(), 0);
      m_list.SetItemText(row, 1, stock ? CString(stock->GetName()) : CString("___"));
      m_list.SetItemText(row, 2, AlarmPriceText(entry.code, entry.upPrice));
      m_list.SetItemText(row, 3, AlarmPriceText(entry.code, entry.downPrice));
    }
  } catch (...) {
    qshell::ShowErrorPrompt("列出预警数据发生异常!");
  }
}

// The buttons depend on there being records, not on a selection; deleting and modifying check the
// selection themselves.
void CHQAlarmSetPageStock::UpdateButtons() {
  const BOOL any = !m_stocks.empty();
  for (UINT id : {DeleteButton, ModifyButton, ClearButton})
    if (CWnd* button = GetDlgItem(id)) button->EnableWindow(any);
}

void CHQAlarmSetPageStock::SelectRow(int row) {
  if (row < 0 || row >= m_list.GetItemCount()) return;
  // SelectedRow takes the first selected row, so the other selections are removed first; otherwise
  // an earlier row could be acted on instead.
  for (int other = 0; other < m_list.GetItemCount(); ++other) m_list.SetItemState(other, 0, LVIS_SELECTED);
  m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.EnsureVisible(row, FALSE);
  m_list.SetFocus();
}

// The result can index m_stocks directly, as rows and records share positions; -1 means that
// nothing usable is selected.
int CHQAlarmSetPageStock::SelectedRow() {
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  return row >= 0 && row < static_cast<int>(m_stocks.size()) ? row : -1;
}

// Adds the instrument of a drag record. It answers 1 once the record was dealt with, even if a
// duplicate was refused, and -1 for a missing record or an exception outside the insertion.
LRESULT CHQAlarmSetPageStock::OnDragData(WPARAM, LPARAM lParam) {
  const auto* record = reinterpret_cast<const CompileDragData*>(lParam);
  if (!record) return -1;
  try {
    const CodeInfo key = tools::RecordCode(*record);
    StockUserInfo* stock = GetStockByCodeInfo(&key, 1);
    // The stock manager's own code is preferred and the record's is the fallback, so an unknown
    // instrument can be added too, with an empty name in the messages.
    const CodeInfo code = stock ? stock->codeInfo : key;
    const CString name = stock ? stock->GetName() : CString();
    CString text;
    // Codes are compared byte by byte over the whole structure, so a difference in any byte makes
    // another instrument.
    for (const HqAlarmStockPriData& entry : m_stocks)
      if (memcmp(&entry.code, &code, sizeof code) == 0) {
        text.Format("加入股票%s(%s)不成功:已经存在!", name.GetString(), code.GetCode().GetString());
        MessageBox(text, "提示", MB_OK | MB_ICONEXCLAMATION);
        return 1;
      }
    try {
      HqAlarmStockPriData entry;
      const double scale = stock ? static_cast<double>(GetPriceUnit(&code)) : 1000.0;
      // The previous close is divided by the price unit to get a price: 12340 with a unit of 1000
      // gives 12.34. A unit of zero or less is replaced by 1 to avoid the division by zero, and an
      // unknown instrument starts from 0.
      entry.Init(code, stock ? stock->prevClose / (scale > 0 ? scale : 1) : 0, 0.05);
      m_stocks.push_back(entry);
    } catch (const std::bad_alloc&) {
      text.Format("加入股票%s(%s)不成功:未知的原因!", name.GetString(), code.GetCode().GetString());
      MessageBox(text, "提示", MB_OK | MB_ICONEXCLAMATION);
      return 1;
    } catch (...) {
      qshell::ShowErrorPrompt("预警股票加入异常!");
      return 1;
    }
    FillList();
    // New records go to the end, so the last row is the one just added; the list must be refilled
    // before that row exists.
    SelectRow(static_cast<int>(m_stocks.size()) - 1);
    UpdateButtons();
    return 1;
  } catch (...) {
    qshell::ShowErrorPrompt("预警股票加入发生异常!");
    return -1;
  }
}

void CHQAlarmSetPageStock::Modify() {
  const int row = SelectedRow();
  if (row < 0) {
    MessageBox("请先选择一支股票!", "提示", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The editor writes straight into this element of m_stocks, so the vector must not grow or
  // shrink while the dialog is open.
  CDlgHQAlarmParam editor(this, &m_stocks[static_cast<size_t>(row)]);
  if (editor.DoModal() != IDOK) return;
  FillList();
  SelectRow(row);
}

BOOL CHQAlarmSetPageStock::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case AddButton:
        // the keyboard wizard with an empty text, reporting to this page
        qshell::OpenKeyboardWizardAt(m_hWnd, 0);
        return TRUE;
      case DeleteButton: {
        const int row = SelectedRow();
        if (row < 0) MessageBox("请先选择一支股票!", "提示", MB_OK | MB_ICONEXCLAMATION);
        else m_stocks.erase(m_stocks.begin() + row);
        // The refill leaves no row selected, so another deletion first needs a new choice.
        FillList();
        UpdateButtons();
        return TRUE;
      }
      case ModifyButton:
        Modify();
        return TRUE;
      case ClearButton:
        if (MessageBox("真的清空所有股票吗?", "确认", MB_YESNO | MB_ICONEXCLAMATION) == IDYES) {
          m_stocks.clear();
          FillList();
          UpdateButtons();
        }
        return TRUE;
      case PopUpBox:
        // Kept in the page until OnOK stores it, so cancelling leaves the pop-up flag as it was.
        m_popUp = IsDlgButtonChecked(PopUpBox) == BST_CHECKED ? 1 : 0;
        return TRUE;
      default:
        break;
    }
  }
  return CQelPropertyPage::OnCommand(wParam, lParam);
}

BOOL CHQAlarmSetPageStock::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == ListId && header->code == NM_DBLCLK) {
    Modify();
    *result = 0;
    return TRUE;
  }
  return CQelPropertyPage::OnNotify(wParam, lParam, result);
}

BOOL CHQAlarmSetPageStock::PreTranslateMessage(MSG* msg) {
  // The keyboard wizard gets key messages first. Returning TRUE ends the handling, so a key that
  // opened it isn't also processed as dialog input.
  if (msg && (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) && tools::OpenKeyboardWizardOnKey(this, msg))
    return TRUE;
  return CQelPropertyPage::PreTranslateMessage(msg);
}

LRESULT CHQAlarmSetPageStock::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == tools::CompileDragDataMessage()) return OnDragData(wParam, lParam);
  return CQelPropertyPage::WindowProc(message, wParam, lParam);
}

void CHQAlarmSetPageStock::OnOK() {
  if (!m_calc) {
    WriteRunLogFailure("HQAlarmSetPageStock", __LINE__, "设置数据错误");
  } else {
    try {
      m_calc->prices = m_stocks;
    } catch (const std::bad_alloc&) {
      WriteRunLogFailure("HQAlarmSetPageStock", __LINE__, "分配内存错误");
    }
    SetPopUpFlag(m_popUp);
  }
  CQelPropertyPage::OnOK();
}

// ---- the sheet

namespace {
// The sheet posts this to itself from OnInitDialog, so the hook runs from the message loop after
// the initialisation has finished.
constexpr UINT SheetOpenedMessage = WM_APP + 0x51;
// A static inside the function is built on first use, so setting the hook doesn't depend on the
// order in which globals are initialised.
std::function<void(CHQAlarmSetSheet&)>& SheetOpenedHook() {
  static std::function<void(CHQAlarmSetSheet&)> hook;
  return hook;
}
}  // namespace

// Has to be set before the sheet opens, because OnInitDialog posts the message only if a hook is
// there.
void CHQAlarmSetSheet::SetOpenedHook(std::function<void(CHQAlarmSetSheet&)> hook) {
  SheetOpenedHook() = std::move(hook);
}

LRESULT CHQAlarmSetSheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == SheetOpenedMessage) {
    // once: the hook lets go of itself first
    std::function<void(CHQAlarmSetSheet&)> hook = std::move(SheetOpenedHook());
    // A moved-from function has no guaranteed state, so it is emptied explicitly. Doing this
    // before the call lets the hook install a successor without losing it.
    SheetOpenedHook() = nullptr;
    if (hook) hook(*this);
    return 0;
  }
  return CQVPropertySheetBase::WindowProc(message, wParam, lParam);
}

CHQAlarmSetSheet::CHQAlarmSetSheet(LPCSTR caption, CWnd* parent, CHqAlarmCalc* calc)
    : CQVPropertySheetBase(caption, parent, 0), m_calc(calc) {
  AddPage(&m_conditions);
  AddPage(&m_stocks);
  // The pages need the calculator before DoModal creates their windows, since they fill their
  // controls from it. The sheet doesn't own it.
  m_conditions.SetCalc(calc);
  m_stocks.CopyFrom(calc);
}

BOOL CHQAlarmSetSheet::OnInitDialog() {
  const BOOL result = CQVPropertySheetBase::OnInitDialog();
  if (!(GetStyle() & WS_CHILD)) CenterWindow();
  CWnd* apply = GetDlgItem(ID_APPLY_NOW);
  CWnd* cancel = GetDlgItem(IDCANCEL);
  CWnd* ok = GetDlgItem(IDOK);
  if (apply && cancel && ok) {
    // Both rectangles are read before anything moves: cancel takes the place of the hidden apply
    // button, and OK takes the place cancel had until then.
    CRect applyRect, cancelRect;
    apply->GetWindowRect(&applyRect);
    cancel->GetWindowRect(&cancelRect);
    ScreenToClient(&applyRect);
    ScreenToClient(&cancelRect);
    apply->ShowWindow(SW_HIDE);
    cancel->MoveWindow(&applyRect);
    cancel->SetWindowText("取消");
    ok->MoveWindow(&cancelRect);
    ok->SetWindowText("确定");
  }
  m_conditions.FillFromCalc();
  if (SheetOpenedHook()) PostMessage(SheetOpenedMessage);
  return result;
}

BOOL CHQAlarmSetSheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDOK && (HIWORD(wParam) == BN_CLICKED || HIWORD(wParam) == 0)) {
    // Returning before the base class sees the OK keeps the sheet open with the entries as typed.
    if (!m_conditions.Confirm(SettingsFilePath())) return TRUE;
    // the pages hand over their instruments first, so that the rebuilt
    // quote requests cover the instruments just added
    const BOOL handled = CQVPropertySheetBase::OnCommand(wParam, lParam);
    if (CQVChildFrame* frame = tools::ActiveFrame())
      frame->SendMessage(tools::CompileDataMessage(), 43, static_cast<LPARAM>(-1));
    return handled;
  }
  return CQVPropertySheetBase::OnCommand(wParam, lParam);
}

void RunAlarmSettingsSheet(CWnd* parent, CWnd* list) {
  // The given window may be null or of another class; then the program's one list is used and
  // created hidden if needed, because it holds the calculator to be edited.
  auto* alarms = dynamic_cast<CDlgHQAlarmList*>(list);
  if (!alarms) alarms = CDlgHQAlarmList::Get(true);
  if (!alarms) return;
  // The sheet works on the calculator inside the list window, so that window has to exist until
  // DoModal returns.
  CHQAlarmSetSheet sheet("预警设置", parent, &alarms->Alarms());
  sheet.DoModal();
}

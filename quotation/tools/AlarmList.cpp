/*
 * Runs the window that lists fired quote alarms and the small dialog that edits one instrument's
 * two alarm prices. Quote answers enter through WindowProc as CommData messages; while the alarm
 * state is 1 they go to the calculator, and a result of 1 refreshes the list and shows the window,
 * or tells the active frame. Starting, stopping and querying go through OnCompileData, with the
 * request code in WPARAM. The window is one heap object behind g_alarmList that deletes itself
 * when its window is gone. Its rows keep the order of m_alarms.fired, which double clicks rely on.
 */
#include "quotation/tools/AlarmList.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "formulary/engine/LineRecords.h"
#include "platform/idtable.h"
#include "platform/user_test.h"
#include "platform/winstr.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/FrameServices.h"
#include "quotation/shell/ShellGlobals.h"
#include "quotation/tools/ToolSupport.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

namespace {

// Null while there is no list window. Its address is passed to the window as the slot, so
// PostNcDestroy resets it and a later Get(true) can build a new window.
CDlgHQAlarmList* g_alarmList = nullptr;
// 1 runs, -1 is stopped. It lies outside the window, so AlarmState answers without one and the
// value outlasts it.
int g_alarmState = -1;
constexpr int OldRowImage = 0, NewRowImage = 3;

void SetAlarmState(int state) {
  // written until it reads back (another part may switch it meanwhile)
  for (int tries = 0; tries < 100; ++tries) {
    g_alarmState = state;
    if (g_alarmState == state) break;
  }
}

}  // namespace

CDlgHQAlarmList::CDlgHQAlarmList(CWnd* parent, CDlgHQAlarmList** slot)
    : CQelBaseDialog(TemplateId, parent), m_slot(slot) {
  // Creating the window here means OnInitDialog runs before the constructor returns, when
  // g_alarmList is not yet assigned; code reached from there must not expect Get to find this
  // object.
  Create(TemplateId, parent);
}

CDlgHQAlarmList* CDlgHQAlarmList::Get(bool create) {
  if (!g_alarmList && create) {
    CWnd* main = AfxGetMainWnd();
    CWnd* parent = main && ::IsWindow(main->GetSafeHwnd()) ? main : nullptr;
    g_alarmList = new CDlgHQAlarmList(parent, &g_alarmList);
    if (!::IsWindow(g_alarmList->GetSafeHwnd())) {
      delete g_alarmList;
      g_alarmList = nullptr;
      return nullptr;
    }
    // Centred only on creation, so a list the user has moved keeps its place when it is fetched
    // again.
    g_alarmList->CenterWindow(parent);
  }
  return g_alarmList;
}

int CDlgHQAlarmList::AlarmState() { return g_alarmState; }

void CDlgHQAlarmList::DoDataExchange(CDataExchange* dx) {
  CQelBaseDialog::DoDataExchange(dx);
  DDX_Control(dx, ListId, m_list);
}

BOOL CDlgHQAlarmList::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
  if (!m_images.m_hImageList) tools::MakeMarkImages(m_images);
  m_list.SetImageList(&m_images, LVSIL_SMALL);
  SetDlgItemText(NoteId, "注意:双击股票看走势或K线!");
  // The position of a column is the subitem number AddRow writes to (0 code up to 5 reason), so
  // reordering one needs the same change in the other.
  const struct {
    const char* title;
    int width;
  } columns[] = {{"代  码", 60}, {"名  称", 60}, {"时  间", 50}, {"价  格", 50}, {"手  数", 50}, {"预警原因", 100}};
  int index = 0;
  for (const auto& column : columns) m_list.InsertColumn(index++, column.title, LVCFMT_LEFT, column.width);
  FillList(false);
  Layout();
  // the answers of the alarm's requests reach it whichever page is in front
  qshell::AddCommDataReceiver(m_hWnd);
  return TRUE;
}

void CDlgHQAlarmList::AddRow(const HqAlarmData& alarm, bool fresh) {
  const int row = m_list.InsertItem(LVIF_TEXT | LVIF_IMAGE, m_list.GetItemCount(), alarm.code.GetCode(), 0, 0,
                                    fresh ? NewRowImage : OldRowImage, 0);
  m_list.SetItemText(row, 1, alarm.NameText());
  m_list.SetItemText(row, 2, alarm.TimeText());
  m_list.SetItemText(row, 3, AlarmPriceText(alarm.code, alarm.price));
  CString text;
  text.Format("%d", alarm.volume);
  m_list.SetItemText(row, 4, text);
  m_list.SetItemText(row, 5, alarm.reason);
  // prices and the joined reasons are shown whole
  tools::WidenColumnsToTexts(m_list);
}

// Rebuilds all rows from m_alarms.fired. With append, the rows beyond the former count get the new
// mark and the first of them is selected: 5 rows shown and 7 alarms fired mark rows 5 and 6 and
// select row 5. Without append no row is marked and the last one is selected.
void CDlgHQAlarmList::FillList(bool append) {
  const int before = m_list.GetItemCount();
  m_list.DeleteAllItems();
  for (size_t i = 0; i < m_alarms.fired.size(); ++i)
    AddRow(*m_alarms.fired[i], append && static_cast<int>(i) >= before);
  int row = append ? before : m_list.GetItemCount() - 1;
  // When append finds nothing new, the former count points one past the end and is pulled back to
  // the last row; an empty list gives -1 and selects nothing.
  if (row >= m_list.GetItemCount()) row = m_list.GetItemCount() - 1;
  if (row >= 0) {
    m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.EnsureVisible(row, FALSE);
  }
  if (CWnd* clear = GetDlgItem(ClearButton)) clear->EnableWindow(!m_alarms.fired.empty());
}

LRESULT CDlgHQAlarmList::OnCompileData(WPARAM code, LPARAM data) {
  try {
    switch (code) {
      case 0:
        return 0;
      case 3:
      case 4: {
        // The frame is looked up before the state changes, so without an active frame the request
        // fails with -1 and the alarms stay as they were.
        CQVChildFrame* frame = tools::ActiveFrame();
        if (!frame) return -1;
        SetAlarmState(code == 3 ? 1 : -1);
        // Sent after the state is set, so that a code 7 request made while it is handled already
        // gets the answer for the new state.
        frame->SendMessage(tools::CompileDataMessage(), 43, static_cast<LPARAM>(-1));
        return 1;
      }
      case 5:
        return g_alarmState;
      case 6:
        // Anything but 1 stops the alarms. Unlike codes 3 and 4 this needs no active frame and
        // sends it nothing.
        SetAlarmState(data == 1 ? 1 : -1);
        return 0;
      case 7: {
        // The vector belongs to the caller and is appended to, not emptied. Instruments the stock
        // manager doesn't find are skipped, so with three price records and one unknown code the
        // answer is 2.
        auto* stocks = reinterpret_cast<std::vector<StockUserInfo*>*>(data);
        if (g_alarmState != 1 || !stocks) return 0;
        int count = 0;
        for (const HqAlarmStockPriData& entry : m_alarms.prices)
          if (StockUserInfo* stock = GetStockByCodeInfo(&entry.code, 0)) {
            stocks->push_back(stock);
            ++count;
          }
        return count;
      }
      default:
        return 0;
    }
  } catch (...) {
    CString text;
    text.Format("%d:预警消息响应发生异常!", static_cast<int>(code));
    qshell::ShowErrorPrompt(text);
    return 0;
  }
}

BOOL CDlgHQAlarmList::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case SettingsButton:
        if (CQVChildFrame* frame = tools::ActiveFrame()) frame->SendMessage(tools::CompileDataMessage(), 42, 0);
        return TRUE;
      case ClearButton:
        // Only a Yes clears; the refill then brings the rows and the clear button back in line
        // with the calculator.
        if (MessageBox("确实在清空所有预警信息吗？", "提示", MB_YESNO | MB_ICONEXCLAMATION) == IDYES) {
          m_alarms.ClearAlarmData();
          FillList(false);
        }
        return TRUE;
      default:
        break;
    }
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

BOOL CDlgHQAlarmList::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == ListId && header->code == NM_DBLCLK) {
    const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
    // A double click beside the rows reports item -1. The upper bound keeps the index inside the
    // fired alarms, whose positions equal the row numbers.
    if (activate->iItem >= 0 && activate->iItem < static_cast<int>(m_alarms.fired.size())) {
      CompileDragData record;
      tools::MakeCodeRecord(record, m_alarms.fired[static_cast<size_t>(activate->iItem)]->code);
      tools::SendDragToFrame(4096, record);
    }
    *result = 0;
    return TRUE;
  }
  return CQelBaseDialog::OnNotify(wParam, lParam, result);
}

LRESULT CDlgHQAlarmList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == tools::CompileDataMessage()) return OnCompileData(wParam, lParam);
  if (message == RegisteredMessage(MessageId::CommData)) {
    const auto* note = reinterpret_cast<const quotepackets::CommNotifyData*>(lParam);
    // At least two bytes are needed because the packet type is read from the first two.
    if (!note || note->status != 4 || note->total < 2) return 0;
    const auto* data = static_cast<const uint8_t*>(platform::Resolve(note->data));
    if (!data) return 0;
    // The type is stored low byte first: the bytes 03 0A make 0x0A03.
    const uint16_t type = static_cast<uint16_t>(data[0] | (data[1] << 8));
    // the real-time answer and the pushes (the program's common push 0x0A01
    // carries the same entries as 0x0A03)
    if (type != answertype::PushRequested && type != answertype::Push && type != answertype::RealTime) return 0;
    if (g_alarmState != 1) {
      WriteRunLogFailure("DlgHQAlarmList", 411, "没运行预警");
      return 0;
    }
    try {
      // A result of 1 is taken to mean that an alarm has fired: the trace reads fired.back(),
      // which needs a non-empty vector.
      const int result = m_alarms.CalcAnswer(data, note->total);
      if (result == 1 && getenv("QUOTATION_TRACE")) {
        const HqAlarmData& last = *m_alarms.fired.back();
        printf("Quotation: the alarm list raised %d alarms, the last %s %s\n", static_cast<int>(m_alarms.fired.size()),
               last.CodeText().GetString(), platform::GbkToUtf8(last.reason.GetString()).c_str());
        fflush(stdout);
      }
      if (result == 1) {
        if (hqalarm::PopUpFlag()) {
          FillList(true);
          if (!IsWindowVisible()) ShowWindow(SW_SHOW);
          // the demonstration's picture of the list as it popped up
          if (const char* folder = getenv("QUOTATION_PICTURES")) {
            UpdateWindow();
            platform::test::SaveWindowPNG(m_hWnd, (std::string(folder) + "/alarm-list.png").c_str());
          }
        } else {
          // A hidden list is left unfilled on purpose of the count: its old number of rows later
          // tells which alarms are new.
          if (IsWindowVisible()) FillList(true);
          // the page frame blinks the status bar's alarm sign
          if (CQVChildFrame* frame = tools::ActiveFrame()) frame->SendMessage(tools::CompileDataMessage(), 41, 0);
        }
      }
    } catch (...) {
      qshell::ShowErrorPrompt("预警计算发生异常!");
      return -1;
    }
    return 1;
  }
  // Alarms that fired while the list was hidden have no rows yet; showing the window adds them,
  // marked as new.
  if (message == WM_SHOWWINDOW && wParam) FillList(true);
  // Unregistered while the window handle is still valid, the counterpart of the registration in
  // OnInitDialog.
  if (message == WM_DESTROY) qshell::RemoveCommDataReceiver(m_hWnd);
  const LRESULT result = CQelBaseDialog::WindowProc(message, wParam, lParam);
  if (message == WM_SIZE) Layout();
  return result;
}

void CDlgHQAlarmList::Layout() {
  // A WM_SIZE can arrive before DoDataExchange has attached the list control.
  if (!::IsWindow(m_list.GetSafeHwnd())) return;
  CRect client;
  GetClientRect(&client);
  m_list.MoveWindow(0, 0, client.Width(), client.Height() - 40);
  CWnd* clear = GetDlgItem(ClearButton);
  CWnd* settings = GetDlgItem(SettingsButton);
  CWnd* close = GetDlgItem(IDCANCEL);
  CWnd* note = GetDlgItem(NoteId);
  if (!clear || !settings || !close || !note) return;
  CRect button, text;
  clear->GetWindowRect(&button);
  note->GetWindowRect(&text);
  // The list leaves 40 pixels free at the bottom and the button row starts 8 below it. Buttons are
  // placed from the right with gaps of 8: a client width of 400 and buttons 70 wide put them at
  // 166, 244 and 322.
  const int w = button.Width(), h = button.Height(), y = client.bottom - 32;
  note->MoveWindow(8, y, text.Width(), text.Height());
  clear->MoveWindow(client.right - 3 * w - 24, y, w, h);
  settings->MoveWindow(client.right - 2 * w - 16, y, w, h);
  close->MoveWindow(client.right - w - 8, y, w, h);
}

// The object frees itself here, so it must come from new and must not be touched after its window
// is destroyed. The slot is cleared only if it still points to this object.
void CDlgHQAlarmList::PostNcDestroy() {
  if (m_slot && *m_slot == this) *m_slot = nullptr;
  delete this;
}

// ---- one instrument's alarm prices

CDlgHQAlarmParam::CDlgHQAlarmParam(CWnd* parent, HqAlarmStockPriData* alarm)
    : CQelBaseDialog(TemplateId, parent), m_alarm(alarm) {
  // The dialog edits copies, so leaving it without OK keeps the record unchanged. The record isn't
  // owned and must outlive the dialog; without one both prices start at 0.
  if (alarm) {
    m_up = alarm->upPrice;
    m_down = alarm->downPrice;
  }
}

BOOL CDlgHQAlarmParam::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  // the prices with the instrument's decimals
  if (m_alarm) {
    // The shown texts are kept because OnOK compares the fields with them.
    m_shown[0] = AlarmPriceText(m_alarm->code, m_up);
    m_shown[1] = AlarmPriceText(m_alarm->code, m_down);
  } else {
    m_shown[0].Format("%.3f", m_up);
    m_shown[1].Format("%.3f", m_down);
  }
  SetDlgItemText(UpEdit, m_shown[0]);
  SetDlgItemText(DownEdit, m_shown[1]);
  if (!m_alarm) return 0;
  CString text;
  StockUserInfo* stock = GetStockByCodeInfo(&m_alarm->code, 0);
  text.Format("%s %s", stock ? stock->GetName().GetString() : "", m_alarm->code.GetCode().GetString());
  SetDlgItemText(StockLabel, text);
  return TRUE;
}

// Both fields are checked before either price is stored, so a bad second field leaves the first
// one unsaved too and the dialog stays open.
void CDlgHQAlarmParam::OnOK() {
  const struct {
    UINT id;
    const char* bad;
    const char* negative;
    double* value;
  } fields[] = {{UpEdit, "上破价输入不合法!", "上破价不能小于0,请重新输入!", &m_up},
                {DownEdit, "下破价输入不合法!", "下破价不能小于0,请重新输入!", &m_down}};
  double values[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    CString text;
    GetDlgItemText(fields[i].id, text);
    if (!IsPriceText(text)) {
      MessageBox(fields[i].bad, "提示", MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    // The text check allows a leading minus, so negative prices are caught here with their own
    // message.
    if (!text.IsEmpty() && text[0] == '-') {
      MessageBox(fields[i].negative, "提示", MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    // An unchanged text keeps the full stored value: 3.14159 shown as 3.14 stays 3.14159 instead
    // of being cut to 3.14 by a plain OK.
    values[i] = text == m_shown[i] ? *fields[i].value : atof(text);
  }
  m_up = values[0];
  m_down = values[1];
  if (m_alarm) {
    m_alarm->upPrice = m_up;
    m_alarm->downPrice = m_down;
  }
  EndDialog(IDOK);
}

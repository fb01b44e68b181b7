/*
 * Shows and edits the ex-rights records of one instrument and switches those records on or off for
 * a chart. The rows of the record list hold pointers to the records in the program's ex-rights
 * table, so editing a row changes the table itself, and a row has to go before its record is
 * freed. A command takes its input from the one-record dialog, from a question or from a file,
 * changes the table, updates the rows and then sends the active child frame a registered message.
 * One modeless window at a time is held in g_window and deletes itself when its window is
 * destroyed, while mode 1 runs modally from the stack.
 */
#include "quotation/settings/ExRightsDialogs.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "quotation/chart/BaseMainFrame.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/kline/TechAnalysisPane.h"
#include "quotation/shell/FrameServices.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/tools/ToolSupport.h"
#include "quotation/views/ViewCutPage.h"

const char* const exrights::WindowTitle = "高级复权";

namespace exrights_local {

constexpr int MarketClassStocks = 0x1000;
constexpr WPARAM KeyboardWizardSender = 515;
// The one modeless window: Open sets it once creation has succeeded and PostNcDestroy clears it. A
// modal dialog is never stored here, and OnCancel and PostNcDestroy tell the two kinds apart by
// that.
CDlgFinanceData* g_window = nullptr;

// Packs a date as year, month and day digits, so 15 March 2024 becomes 20240315 and comparing two
// numbers compares the dates.
int DateOf(const SYSTEMTIME& time) { return time.wYear * 10000 + time.wMonth * 100 + time.wDay; }

// The inverse of DateOf: 20240315 / 10000 is 2024, 20240315 / 100 % 100 is 3 and 20240315 % 100 is
// 15. The weekday and the time of day stay zero.
SYSTEMTIME TimeOf(int date) {
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(date / 10000);
  time.wMonth = static_cast<WORD>(date / 100 % 100);
  time.wDay = static_cast<WORD>(date % 100);
  return time;
}

// The control macros call SendMessage unqualified; outside the dialogs'
// members they reach the layer's function.
SYSTEMTIME RecordPickerDate(HWND picker) {
  SYSTEMTIME time{};
  DateTime_GetSystemtime(picker, &time);
  return time;
}
void SetPickerDate(HWND picker, const SYSTEMTIME& time) { DateTime_SetSystemtime(picker, GDT_VALID, &time); }
// Limits the picker to 1 January 1978 through 1 January 2038, both ends included.
void SetPickerRange(HWND picker) {
  SYSTEMTIME range[2] = {TimeOf(19780101), TimeOf(20380101)};
  DateTime_SetRange(picker, GDTR_MIN | GDTR_MAX, range);
}

// Tests the type's hex digits: the top one must be 1, the second not 0 and the last 0 or 14. So
// 0x1100 and 0x110E pass, while 0x1101 and 0x1000 do not. OnInitDialog leaves instruments that
// pass out of the list to pick from.
bool IsIndexType(uint16_t type) {
  const uint16_t kind = type & 0x000F;
  return (type & 0xF000) == 0x1000 && (type & 0x0F00) != 0 && (kind == 0 || kind == 14);
}

}  // namespace exrights_local

using namespace exrights_local;

// ---- helpers

CString exrights::ValueText(double value) {
  CString text;
  text.Format("%.3f", value);
  // Zeros are trimmed only behind a point: "2.500" becomes "2.5", and "100.000" stops at "100."
  // before the point goes too, which keeps the zeros of 100.
  if (text.Find('.') >= 0) {
    text.TrimRight('0');
    text.TrimRight('.');
  }
  // Tested after rounding to three decimals, so 0.0004 also shows as nothing, and "-0" is what a
  // tiny negative value leaves.
  if (text == "0" || text == "-0") text.Empty();
  return text;
}

// Checks each character before atof sees the text, because atof would quietly stop at the first
// bad one. "-2.5" and ".5" pass; "1.2.3", "1e5" and "5-" do not. The value is set to 0 up front,
// so it is 0 after a refusal as well.
bool exrights::ReadNumber(const CString& typed, double& value) {
  CString text = typed;
  text.Trim();
  value = 0;
  if (text.IsEmpty()) return true;
  int points = 0, digits = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    const char c = text[i];
    if (c == '-' && i == 0) continue;
    if (c == '.') {
      if (++points > 1) return false;
      continue;
    }
    if (!isdigit(static_cast<unsigned char>(c))) return false;
    ++digits;
  }
  // Refuses a text of signs and points alone, such as "-" or ".".
  if (!digits) return false;
  value = atof(text);
  return true;
}

// Works on values per share, not per ten. With bonus 0.3, rights 0.2, rights price 5 and dividend
// 0.1 the ratio is 1.5 and the offset 0.2 * 5 - 0.1 = 0.9. Run it after any change of the four
// values, since both terms are stored in the record.
void exrights::ComputeTerms(ChuQuanData& record) {
  const float sum = record.bonus + record.rights;
  record.ratio = sum == 0 ? 1.0f : 1.0f + sum;
  record.offset = record.rights * record.rightsPrice - record.dividend;
}

// Relies on the array already being in ascending date order, and skips null entries. With dates
// 20200101 and 20220101 held, 20210101 goes in at index 1. On -1 the caller still owns the record
// and has to free it.
int exrights::InsertByDate(ChuQuanArray& array, ChuQuanData* record) {
  INT_PTR at = array.GetSize();
  for (INT_PTR i = 0; i < array.GetSize(); ++i) {
    const ChuQuanData* held = array.Event(i);
    if (!held) continue;
    if (held->date == record->date) return -1;
    if (held->date > record->date) {
      at = i;
      break;
    }
  }
  array.InsertAt(at, record);
  return static_cast<int>(at);
}

// ---- one record

CDlgExRight::CDlgExRight(CWnd* parent, int mode) : CQelBaseDialog(exrights::RecordTemplate, parent), mode_(mode) {}

BOOL CDlgExRight::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  HWND picker = ::GetDlgItem(GetSafeHwnd(), exrights::DatePicker);
  SetPickerRange(picker);
  // A date of 0 marks a new record; the picker then keeps the date it starts with.
  if (record.date) SetPickerDate(picker, TimeOf(record.date));
  // The record holds values per share and the edits show them per ten shares, so 0.25 appears as
  // 2.5. The rights price is a price per share and is not scaled. OnOK divides the same three
  // values by 10 again.
  if (record.bonus) SetDlgItemText(exrights::BonusEdit, exrights::ValueText(record.bonus * 10));
  if (record.rights) SetDlgItemText(exrights::RightsEdit, exrights::ValueText(record.rights * 10));
  if (record.dividend) SetDlgItemText(exrights::DividendEdit, exrights::ValueText(record.dividend * 10));
  if (record.rightsPrice) SetDlgItemText(exrights::PriceEdit, exrights::ValueText(record.rightsPrice));
  if (mode_ == 2) ::EnableWindow(picker, FALSE);
  return TRUE;
}

// Reads and checks everything before the record is touched, so a refused date or number leaves the
// record as it was and the dialog open.
void CDlgExRight::OnOK() {
  HWND picker = ::GetDlgItem(GetSafeHwnd(), exrights::DatePicker);
  const int date = DateOf(RecordPickerDate(picker));
  if (date > static_cast<int>(GetTodayNumber())) {
    // Either answer keeps the dialog open; Yes also puts the focus on the date picker.
    if (::MessageBox(GetSafeHwnd(), "对不起，您不能选择还没有到来的时间！请选择有效的时间...", "警告：",
                     MB_YESNO | MB_ICONINFORMATION) == IDYES)
      ::SetFocus(picker);
    return;
  }
  double values[4] = {};
  // The order of the edits fixes the meaning of values[0] to values[3] below: bonus, rights,
  // dividend, price.
  const int edits[4] = {exrights::BonusEdit, exrights::RightsEdit, exrights::DividendEdit, exrights::PriceEdit};
  for (int i = 0; i < 4; ++i) {
    CString text;
    GetDlgItemText(edits[i], text);
    if (!exrights::ReadNumber(text, values[i])) {
      ::MessageBox(GetSafeHwnd(), "请输入有效的数值", "提示", MB_OK);
      GetDlgItem(edits[i])->SetFocus();
      return;
    }
  }
  record.date = date;
  record.bonus = static_cast<float>(values[0] / 10);
  record.rights = static_cast<float>(values[1] / 10);
  record.dividend = static_cast<float>(values[2] / 10);
  record.rightsPrice = static_cast<float>(values[3]);
  // A date of 0 tells the caller that nothing was entered. AddRecord then adds no record;
  // EditRecord puts the old date back and stores the zeros.
  if (values[0] == 0 && values[1] == 0 && values[2] == 0 && values[3] == 0) record.date = 0;
  CQelBaseDialog::OnOK();
}

// ---- the instrument's records

CDlgFinanceData::CDlgFinanceData(int mode, StockUserInfo* stock, CWnd* parent)
    : CQelBaseDialog(exrights::FinanceTemplate, parent), mode_(mode) {
  // Without an instrument code_ stays zeroed and hasStock_ false, and FillRecords and AddRecord
  // check that flag before they use the code.
  if (stock) {
    code_ = stock->codeInfo;
    hasStock_ = true;
  }
}

CDlgFinanceData* CDlgFinanceData::Shown() {
  return g_window && ::IsWindow(g_window->GetSafeHwnd()) ? g_window : nullptr;
}

// Mode 1 blocks until the dialog ends and returns its result. The other modes reuse the open
// window if there is one, and a null stock then leaves the instrument shown as it is.
int CDlgFinanceData::Open(int mode, StockUserInfo* stock) {
  if (mode == 1) {
    CDlgFinanceData dialog(mode, stock, AfxGetMainWnd());
    return static_cast<int>(dialog.DoModal());
  }
  if (!Shown()) {
    auto* window = new CDlgFinanceData(mode, stock);
    CWnd* main = AfxGetMainWnd();
    // g_window is still unset while Create runs, so PostNcDestroy does not delete the object if
    // creation fails, and the delete below is the only one.
    if (!window->Create(exrights::FinanceTemplate, main && ::IsWindow(main->GetSafeHwnd()) ? main : nullptr)) {
      delete window;
      return 0;
    }
    window->SetWindowText(exrights::WindowTitle);
    g_window = window;
  } else {
    g_window->mode_ = mode;
    if (stock) g_window->ShowStock(stock->codeInfo);
  }
  g_window->ShowWindow(SW_SHOWNORMAL);
  return 1;
}

void CDlgFinanceData::DoDataExchange(CDataExchange* dx) {
  CQelBaseDialog::DoDataExchange(dx);
  DDX_QelControl(dx, exrights::RecordList, m_records);
  // The data exchange can run more than once, but a control may be subclassed only once, hence the
  // test for a window already attached.
  if (!m_stocks.GetSafeHwnd() && GetDlgItem(exrights::StockList)) m_stocks.SubclassDlgItem(exrights::StockList, this);
}

// The base call comes first because its data exchange attaches the lists that the rest sets up.
// Columns and the instrument list have to be ready before FillRecords adds rows and selects the
// instrument.
BOOL CDlgFinanceData::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  if (mode_ != 2) m_records.SetListStyle(18);
  m_records.ModifyStyle(LVS_TYPEMASK, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
  if (mode_ != 2) m_records.SetExtendedStyle(m_records.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  if (!m_images.m_hImageList) tools::MakeMarkImages(m_images);
  m_records.SetImageList(&m_images, LVSIL_SMALL);
  m_records.InsertColumn(0, "除权日", LVCFMT_LEFT, 87);
  const char* columns[] = {"送股", "配股", "配股价", "红利"};
  for (int i = 0; i < 4; ++i) m_records.InsertColumn(i + 1, columns[i], LVCFMT_RIGHT, 48);
  // a date beside its mark is shown whole, however wide the list's font
  // draws it: its column holds the mark, a date and the label's margins
  IMAGEINFO mark{};
  const int markWidth = m_images.GetImageInfo(0, &mark) ? mark.rcImage.right - mark.rcImage.left : 0;
  const int dateWidth = markWidth + m_records.GetStringWidth("0000/00/00") + 6;
  if (m_records.GetColumnWidth(0) < dateWidth) m_records.SetColumnWidth(0, dateWidth);
  // a heading the list's font makes wider than its column ("配股价") is
  // shown whole
  tools::WidenColumnsToTexts(m_records);
  for (int hidden : {1084, 1611, 1561})
    if (CWnd* button = GetDlgItem(hidden)) button->ShowWindow(SW_HIDE);
  if (mode_ == 1 && m_stocks.GetSafeHwnd()) {
    m_stocks.ModifyStyle(LVS_TYPEMASK, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER);
    m_stocks.InsertColumn(0, "", LVCFMT_LEFT, 120);
    std::vector<StockUserInfo*> stocks;
    CollectStockList(&stocks, MarketClassStocks);
    // While filling_ is set, OnNotify ignores selection changes that the code itself causes in the
    // instrument list.
    filling_ = true;
    for (StockUserInfo* stock : stocks) {
      if (!stock || IsIndexType(static_cast<uint16_t>(stock->codeInfo.type))) continue;
      const int row = m_stocks.InsertItem(m_stocks.GetItemCount(), stock->GetName());
      // Each row carries the instrument's pointer, which OnNotify and FillRecords read back, so
      // the names serve for display only.
      m_stocks.SetItemData(row, reinterpret_cast<DWORD_PTR>(stock));
    }
    filling_ = false;
    // an instrument the program does not list (the placeholder of a page
    // that shows none) counts as none given: the first listed one is used,
    // and without shares the window names none
    if (hasStock_ && !FindStockInfo(&code_, false)) hasStock_ = false;
    if (!hasStock_ && m_stocks.GetItemCount() > 0) {
      code_ = reinterpret_cast<StockUserInfo*>(m_stocks.GetItemData(0))->codeInfo;
      hasStock_ = true;
    }
  }
  Layout();
  CenterWindow();
  FillRecords();
  return TRUE;
}

// Mode 0: the records over both lists' width, below the instrument's name
// (which names the instrument whose records they are); mode 2: over the
// whole client area, following the window's size.
void CDlgFinanceData::Layout() {
  if (mode_ == 1 || !m_records.GetSafeHwnd()) return;
  if (m_stocks.GetSafeHwnd()) m_stocks.ShowWindow(SW_HIDE);
  CRect area;
  if (mode_ == 2) {
    GetClientRect(&area);
  } else {
    CRect records, stocks;
    m_records.GetWindowRect(&records);
    if (m_stocks.GetSafeHwnd()) m_stocks.GetWindowRect(&stocks);
    else stocks = records;
    // The union gives the full width of both lists, and the top is then set back to the record
    // list's so that the name above stays uncovered. Window rectangles are in screen coordinates,
    // while MoveWindow on a child needs client ones, hence the conversion.
    area.UnionRect(&records, &stocks);
    area.top = records.top;
    ScreenToClient(&area);
  }
  m_records.MoveWindow(&area);
}

void CDlgFinanceData::ShowStock(const CodeInfo& code) {
  code_ = code;
  hasStock_ = true;
  FillRecords();
}

// Writes one row, either new or in place. The row keeps the address of the record passed in, so an
// inserted record must be the table's own object and not a local copy. Image 1 marks a record
// whose valid is exactly 1, image 0 any other.
void CDlgFinanceData::SetRow(int row, const ChuQuanData& record, bool insert) {
  CString date;
  // 20240315 is split into 2024, 3 and 15 and shows as 2024/03/15.
  date.Format("%04d/%02d/%02d", record.date / 10000, record.date / 100 % 100, record.date % 100);
  if (insert)
    row = m_records.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, row, date, 0, 0, record.valid == 1 ? 1 : 0,
                               reinterpret_cast<LPARAM>(&record));
  else m_records.SetItem(row, 0, LVIF_TEXT | LVIF_IMAGE, date, record.valid == 1 ? 1 : 0, 0, 0, 0);
  m_records.SetItemText(row, 1, exrights::ValueText(record.bonus * 10));
  m_records.SetItemText(row, 2, exrights::ValueText(record.rights * 10));
  m_records.SetItemText(row, 3, exrights::ValueText(record.rightsPrice));
  m_records.SetItemText(row, 4, exrights::ValueText(record.dividend * 10));
}

// Rebuilds the list from the table for code_. Without an instrument the list is just left empty;
// one that is not found shows its code in place of a name.
void CDlgFinanceData::FillRecords() {
  if (!m_records.GetSafeHwnd()) return;
  m_records.DeleteAllItems();
  if (!hasStock_) return;
  StockUserInfo* stock = FindStockInfo(&code_, false);
  SetDlgItemText(exrights::NameLabel, stock ? stock->GetName() : code_.GetCode());
  if (mode_ == 1 && m_stocks.GetSafeHwnd()) {
    // Selecting a row sends LVN_ITEMCHANGED back to this dialog before SetItemState returns.
    // Without the flag OnNotify would call FillRecords again from inside itself.
    filling_ = true;
    for (int row = 0; row < m_stocks.GetItemCount(); ++row) {
      auto* listed = reinterpret_cast<StockUserInfo*>(m_stocks.GetItemData(row));
      if (listed && memcmp(&listed->codeInfo, &code_, sizeof code_) == 0) {
        m_stocks.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_stocks.EnsureVisible(row, FALSE);
      }
    }
    filling_ = false;
  }
  CPtrArray events;
  GetChuQuanData(&code_, events);
  for (INT_PTR i = 0; i < events.GetSize(); ++i)
    if (const auto* record = static_cast<const ChuQuanData*>(events[i]))
      SetRow(m_records.GetItemCount(), *record, true);
}

int CDlgFinanceData::RowCount() const { return m_records.GetSafeHwnd() ? m_records.GetItemCount() : 0; }

// The pointer returned is the table's record, not a copy; it is null for a row out of range,
// including the -1 that SelectedRow gives without a selection.
ChuQuanData* CDlgFinanceData::RowRecord(int row) const {
  return row >= 0 && row < RowCount() ? reinterpret_cast<ChuQuanData*>(m_records.GetItemData(row)) : nullptr;
}

CString CDlgFinanceData::RowText(int row, int column) const {
  return row >= 0 && row < RowCount() ? m_records.GetItemText(row, column) : CString();
}

int CDlgFinanceData::SelectedRow() const {
  return m_records.GetSafeHwnd() ? m_records.GetNextItem(-1, LVNI_SELECTED) : -1;
}

// SendMessage returns only after the frame has handled the message, so the value may point to a
// local variable of the caller. Without an active child frame nothing is sent.
void CDlgFinanceData::Announce(LPARAM value) {
  const UINT message = RegisteredMessage(MessageId::CompileUpdateData);
  if (CMDIChildWnd* frame = qshell::GetActiveChildFrame()) frame->SendMessage(message, message, value);
}

void CDlgFinanceData::AddRecord() {
  if (!hasStock_) return;
  // a program without ex-rights records yet (no table was ever read) gets
  // its table with the first record entered here
  ChuQuanArray* array = MakeChuQuanArray(&code_);
  if (!array) return;
  CDlgExRight editor(this, 1);
  // A new record starts in use, so its row gets the mark at once.
  editor.record.valid = 1;
  if (editor.DoModal() != IDOK || editor.record.date == 0) return;
  auto* record = new ChuQuanData(editor.record);
  exrights::ComputeTerms(*record);
  // The place in the array serves as the row number too, which holds as long as the rows follow
  // the array one for one.
  const int at = exrights::InsertByDate(*array, record);
  if (at < 0) {
    delete record;  // a record of that date is there
    return;
  }
  SetRow(at, *record, true);
  Announce(reinterpret_cast<LPARAM>(record));
}

// The editor works on a copy, so cancelling changes nothing. The result is copied into the
// existing record, which keeps the pointers in the row and in the array good.
void CDlgFinanceData::EditRecord() {
  ChuQuanData* record = RowRecord(SelectedRow());
  if (!record) return;
  CDlgExRight editor(this, 2);
  editor.record = *record;
  if (editor.DoModal() != IDOK) return;
  ChuQuanData changed = editor.record;
  // The editor also returns date 0 when all four values are zero, and this line undoes that.
  changed.date = record->date;  // the date of a record is not edited
  // The derived terms are computed before the comparison, so that an edit without any change
  // compares equal and is not announced.
  exrights::ComputeTerms(changed);
  if (memcmp(&changed, record, sizeof changed) == 0) return;
  *record = changed;
  SetRow(SelectedRow(), *record, false);
  Announce(reinterpret_cast<LPARAM>(record));
}

void CDlgFinanceData::DeleteRecord() {
  const int row = SelectedRow();
  ChuQuanData* record = RowRecord(row);
  if (!record) return;
  if (::MessageBox(GetSafeHwnd(), "您确认要删除该项数据吗(Y/N)？", "警告", MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
    return;
  ChuQuanArray* array = FindChuQuanArray(&code_);
  // The row goes first because it points to the record freed below.
  m_records.DeleteItem(row);
  if (array)
    for (INT_PTR i = 0; i < array->GetSize(); ++i)
      if (array->Event(i) == record) {
        // Taken out of the array before it is freed, so the array never holds a dead pointer. The
        // loop stops here, since the later entries have moved up by one.
        array->RemoveAt(i);
        delete record;
        break;
      }
  Announce(reinterpret_cast<LPARAM>(array));
}

void CDlgFinanceData::ImportExRightsFile() {
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "除权数据 (*.PWR)|*.PWR||", this);
  dialog.m_ofn.lpstrTitle = "引入数据";
  if (dialog.DoModal() != IDOK) return;
  // The rows point to records that are freed just below, so the list is emptied before them.
  m_records.DeleteAllItems();
  if (hasStock_) {
    if (ChuQuanArray* array = FindChuQuanArray(&code_)) {
      for (INT_PTR i = 0; i < array->GetSize(); ++i) delete array->Event(i);
      array->RemoveAll();
      // Announced before the file is read, so the frame learns that the old records are gone even
      // if the file brings none.
      Announce(reinterpret_cast<LPARAM>(array));
    }
  }
  int groups = LoadChuQuanFile(dialog.GetPathName());
  CString text;
  text.Format("导入了 %i 组除权数据!", groups);
  ::MessageBox(GetSafeHwnd(), text, "提示", MB_OK);
  if (groups != 0) {
    FillRecords();
    // Passes the address of the local count, which stays good because Announce waits for the frame
    // to finish.
    Announce(reinterpret_cast<LPARAM>(&groups));
  }
}

// Only loads the file and reports the count. The rows show ex-rights records alone, so they are
// not refilled and nothing is announced.
void CDlgFinanceData::ImportFinanceFile() {
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "财务数据 (*.FIN)|*.FIN||", this);
  dialog.m_ofn.lpstrTitle = "引入数据";
  if (dialog.DoModal() != IDOK) return;
  const int groups = LoadCurFinanceFile(dialog.GetPathName());
  CString text;
  text.Format("导入了 %i 组财务数据!", groups);
  ::MessageBox(GetSafeHwnd(), text, "提示", MB_OK);
}

BOOL CDlgFinanceData::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Only a button's click acts: its drawn press and double click are no command.
  if (lParam && HIWORD(wParam) != BN_CLICKED) return CQelBaseDialog::OnCommand(wParam, lParam);
  switch (LOWORD(wParam)) {
    case exrights::AddButton:
      AddRecord();
      return TRUE;
    case exrights::EditButton:
      EditRecord();
      return TRUE;
    case exrights::DeleteButton:
      DeleteRecord();
      return TRUE;
    case exrights::ImportExRights:
      ImportExRightsFile();
      return TRUE;
    case exrights::ImportFinance:
      ImportFinanceFile();
      return TRUE;
    case 1084:
    case 1611:
    case 1561:
      return TRUE;  // hidden, they do nothing
    default:
      return CQelBaseDialog::OnCommand(wParam, lParam);
  }
}

BOOL CDlgFinanceData::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == static_cast<UINT_PTR>(exrights::StockList) &&
      header->code == static_cast<UINT>(LVN_ITEMCHANGED) && !filling_) {
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
    // Moving the selection reports the old row losing it and the new row gaining it. Only the gain
    // loads records; changes of focus alone are ignored.
    if ((change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED) && change->iItem >= 0) {
      if (auto* stock = reinterpret_cast<StockUserInfo*>(m_stocks.GetItemData(change->iItem))) {
        code_ = stock->codeInfo;
        hasStock_ = true;
        FillRecords();
      }
    }
  }
  return CQelBaseDialog::OnNotify(wParam, lParam, result);
}

BOOL CDlgFinanceData::PreTranslateMessage(MSG* msg) {
  // Enter edits the selected record. Left to the dialog it could reach OnOK, which here closes the
  // window.
  if ((msg->message == WM_KEYDOWN || msg->message == WM_CHAR) && msg->wParam == VK_RETURN) {
    EditRecord();
    return TRUE;
  }
  if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && msg->wParam != VK_SPACE &&
      tools::OpenKeyboardWizardOnKey(this, msg))
    return TRUE;
  return CQelBaseDialog::PreTranslateMessage(msg);
}

LRESULT CDlgFinanceData::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // One message serves three senders, and wParam tells what lParam points to. The two special
  // senders are tested first, because anything else is read as a CompileDragData.
  if (message == RegisteredMessage(MessageId::CompileDragData) && lParam) {
    if (wParam == KeyboardWizardSender) {
      // a double click on a record edits it
      EditRecord();
      return 1;
    }
    if (wParam == reinterpret_cast<WPARAM>(this)) {
      // the mark of a record toggled: its use flag follows
      const auto* item = reinterpret_cast<const LVITEM*>(lParam);
      if (auto* record = reinterpret_cast<ChuQuanData*>(item->lParam)) {
        // Only the low byte of valid follows the image: 0x0101 with image 0 becomes 0x0100.
        record->valid = (record->valid & ~0xFF) | (item->iImage & 0xFF);
        Announce(reinterpret_cast<LPARAM>(record));
      }
      return 1;
    }
    // an instrument picked in the keyboard wizard
    const CodeInfo code = qshell::DragRecordCode(*reinterpret_cast<const CompileDragData*>(lParam));
    // An instrument that is not found is ignored and the present one stays.
    if (FindStockInfo(&code, false)) ShowStock(code);
    return 1;
  }
  if (message == WM_CLOSE) {
    OnCancel();
    return 0;
  }
  // WM_SIZE can arrive during creation, before the list is attached, hence the handle test.
  if (message == WM_SIZE && mode_ == 2 && m_records.GetSafeHwnd()) {
    CRect client;
    GetClientRect(&client);
    m_records.MoveWindow(&client);
  }
  return CQelBaseDialog::WindowProc(message, wParam, lParam);
}

// A modeless dialog has to be destroyed, since the base class's way of ending a dialog would only
// hide it. The modal one takes the base path, which ends DoModal.
void CDlgFinanceData::OnCancel() {
  if (g_window == this) {
    DestroyWindow();
    return;
  }
  CQelBaseDialog::OnCancel();
}

// The last call a window gets, so the heap object can go here. The pointer is cleared first, and
// no member may be touched after the delete. The modal dialog lives on the stack and is skipped.
void CDlgFinanceData::PostNcDestroy() {
  if (g_window == this) {
    g_window = nullptr;
    delete this;
  }
}

// ---- the records of a chart's instrument switched on or off

namespace exrights_local {

// Adapts a K-line pane to the chart interface. It does not own the pane, which has to outlive it.
class PaneExRightsChart : public exrights::ExRightsChart {
 public:
  explicit PaneExRightsChart(CCutTechAnalysis* pane) : pane_(pane) {}
  void ChartMessage(UINT message, CPtrArray* records) override {
    pane_->Refresh(nullptr, message, reinterpret_cast<LPARAM>(records));
  }
  // the pane's own view redraws it; no recalculation
  void ViewCall(int argument) override { pane_->Refresh(nullptr, static_cast<UINT>(argument), 0); }

 private:
  CCutTechAnalysis* pane_;
};

class PageExRightsChart : public exrights::ExRightsChart {
 public:
  explicit PageExRightsChart(CViewCutPage* page) : page_(page) {}
  void ChartMessage(UINT message, CPtrArray* records) override {
    // The cast gives null when there is no pane or it is of another class; the message is then
    // dropped, while the page can still redraw through ViewCall.
    if (auto* pane = dynamic_cast<CCutTechAnalysis*>(page_->GetKLinePane(4)))
      pane->Refresh(nullptr, message, reinterpret_cast<LPARAM>(records));
  }
  void ViewCall(int argument) override { page_->Redraw(argument, 0); }

 private:
  CViewCutPage* page_;
};

}  // namespace exrights_local

// Null in gives null out, which ApplyExRightsFlag reports as 3, so the overloads below need no
// test of their own.
std::unique_ptr<exrights::ExRightsChart> exrights::MakeExRightsChart(CViewCutPage* page) {
  if (!page) return nullptr;
  return std::make_unique<exrights_local::PageExRightsChart>(page);
}

std::unique_ptr<exrights::ExRightsChart> exrights::MakeExRightsChart(CCutTechAnalysis* pane) {
  if (!pane) return nullptr;
  return std::make_unique<exrights_local::PaneExRightsChart>(pane);
}

int ApplyExRightsFlag(exrights::ExRightsChart* chart, StockUserInfo* stock, int flag) {
  if (!chart) return 3;
  int result = 0;
  if (!stock) {
    result = -1;
  } else {
    // the instrument's own records: the table's, not copies of them
    CPtrArray records;
    if (GetChuQuanData(&stock->codeInfo, records) == 0) {
      result = -2;
    } else {
      for (INT_PTR i = 0; i < records.GetSize(); ++i)
        if (auto* record = static_cast<ChuQuanData*>(records[i])) record->valid = flag;
      chart->ChartMessage(RegisteredMessage(MessageId::CompileUpdateData) - 1, &records);
    }
  }
  // Runs after the failures -1 and -2 too, so the view is called whatever the result.
  chart->ViewCall(0);
  return result;
}

// The adapter lives only for this call and is freed on return; the pane itself is left alone.
int ApplyExRightsFlag(CCutTechAnalysis* pane, StockUserInfo* stock, int flag) {
  std::unique_ptr<exrights::ExRightsChart> chart = exrights::MakeExRightsChart(pane);
  return ApplyExRightsFlag(chart.get(), stock, flag);
}

int ApplyExRightsFlag(CViewCutPage* page, StockUserInfo* stock, int flag) {
  std::unique_ptr<exrights::ExRightsChart> chart = exrights::MakeExRightsChart(page);
  return ApplyExRightsFlag(chart.get(), stock, flag);
}

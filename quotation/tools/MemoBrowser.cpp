/*
 * Keeps dated memos for each instrument in a single modeless window. Each instrument has a folder
 * with an index of fixed-size records and a text file per memo; switching reads the index into
 * list rows, and selecting a row reads its text. Rows carry raw pointers to records owned by
 * m_records, and a record's state says whether it is new, changed or saved. Saving a memo writes
 * its text, while the index is written separately from the rows, so both steps are needed to keep
 * a memo. The m_loading flag marks changes made by the code, so that notifications do not take
 * them for the user's.
 */
#include "quotation/tools/MemoBrowser.h"

#include <string.h>
#include <time.h>

#include <filesystem>

#include "formulary/engine/LineRecords.h"
#include "platform/paths.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/tools/ToolSupport.h"
#include "quotation/views/ViewCutPage.h"

namespace {

constexpr int MemoFolderKind = 13;
// The index file is a plain array of this structure, so a change to its layout makes existing
// index files unreadable.
constexpr int RecordSize = static_cast<int>(sizeof(QelInfoIndex));
// The one open browser: Open sets it and PostNcDestroy clears it.
CMemoInfoDataBrowseDlg* g_browser = nullptr;

// Dates are whole numbers of the form YYYYMMDD, so the picker's lowest day is 19780101.
int32_t Today() {
  const CTime now = CTime::GetCurrentTime();
  return now.GetYear() * 10000 + now.GetMonth() * 100 + now.GetDay();
}

// A subject of the full 64 bytes has no closing NUL, so the length is bounded by the field.
CString SubjectOf(const QelInfoIndex& record) {
  return CString(record.subject, static_cast<int>(strnlen(record.subject, 64)));
}

CString DateText(int32_t date) {
  CString text;
  text.Format("%04d/%02d/%02d", date / 10000, date / 100 % 100, date % 100);
  return text;
}

CString CodeLine(const CodeInfo& code) {
  CString line = code.GetCode();
  if (StockUserInfo* stock = GetStockByCodeInfo(&code, 0)) line += " " + stock->GetName();
  return line;
}

}  // namespace

// These defaults are what OnInitDialog shows before Open can switch to the stock it was given.
CMemoInfoDataBrowseDlg::CMemoInfoDataBrowseDlg(CWnd* parent) : CQelBaseDialog(TemplateId, parent) {
  m_code.type = 0x1201;
  memcpy(m_code.code, "000001", 6);
}

CMemoInfoDataBrowseDlg* CMemoInfoDataBrowseDlg::Current() { return g_browser; }

CMemoInfoDataBrowseDlg* CMemoInfoDataBrowseDlg::Open(const StockUserInfo* stock) {
  if (!g_browser) {
    CWnd* main = AfxGetMainWnd();
    CWnd* parent = main && ::IsWindow(main->GetSafeHwnd()) ? main : nullptr;
    g_browser = new CMemoInfoDataBrowseDlg(parent);
    if (!g_browser->Create(TemplateId, parent)) {
      delete g_browser;
      g_browser = nullptr;
      return nullptr;
    }
    g_browser->CenterWindow(parent);
  }
  // Create has already run OnInitDialog, so the controls and list columns exist when the stock is
  // loaded. Without a stock, an open browser stays on its instrument.
  if (stock) g_browser->SwitchTo(stock->codeInfo);
  g_browser->ShowWindow(g_browser->IsIconic() ? SW_RESTORE : SW_SHOW);
  return g_browser;
}

void CMemoInfoDataBrowseDlg::MakeEditors() {
  // each editor takes the place (and the tab position) of its hidden
  // stand-in on the template, with the dialog's font
  struct Place {
    CRichEditCtrl& editor;
    UINT id, over;
    DWORD style;
  };
  const Place places[] = {
      {m_textEditor, TextEdit, TextFrame, ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL},
      {m_subjectEditor, SubjectEditor, SubjectEdit, ES_AUTOHSCROLL | ES_WANTRETURN},
  };
  for (const Place& place : places) {
    CWnd* holder = GetDlgItem(place.over);
    CRect rect(0, 0, 0, 0);
    if (holder) {
      holder->GetWindowRect(&rect);
      ScreenToClient(&rect);
      holder->ShowWindow(SW_HIDE);
    }
    if (!place.editor.CreateEx(WS_EX_CLIENTEDGE, WS_CHILD | WS_VISIBLE | WS_TABSTOP | place.style, rect, this,
                               place.id))
      continue;
    place.editor.SetFont(GetFont());
    // A rich edit sends EN_CHANGE only when its event mask asks for it; TrackChange depends on
    // that message.
    place.editor.SetEventMask(ENM_CHANGE);
    // Placing the editor right after its holder in the window order gives it the holder's tab
    // position.
    if (holder) place.editor.SetWindowPos(holder, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

// The hidden edit and the visible editor get the same text. The former flag is restored rather
// than cleared, so a caller that is still loading stays guarded.
void CMemoInfoDataBrowseDlg::SetSubject(const CString& subject) {
  const bool loading = m_loading;
  m_loading = true;
  SetDlgItemText(SubjectEdit, subject);
  if (m_subjectEditor.GetSafeHwnd()) m_subjectEditor.SetWindowText(subject);
  m_loading = loading;
}

void CMemoInfoDataBrowseDlg::FocusSubject() {
  // the subject editor stands over the hidden edit and takes its typing
  if (!m_subjectEditor.GetSafeHwnd()) return;
  m_subjectEditor.SetFocus();
  // The whole subject is selected, so typing replaces it.
  m_subjectEditor.SetSel(0, -1);
}

// Gives 1 only when the active page shows the same instrument. The message is sent, not posted, so
// the page has handled it on return.
int CMemoInfoDataBrowseDlg::TellViewOfSavedIndex(const CodeInfo& code) {
  CViewCutPage* page = tools::ActivePage();
  const StockUserInfo* shown = page ? page->GetCurrentStock() : nullptr;
  if (!shown || !::IsWindow(page->GetSafeHwnd())) return 0;
  if (shown->codeInfo.type != code.type || shown->codeInfo.GetCode() != code.GetCode()) return 0;
  page->SendMessage(RegisteredMessage(MessageId::CompileUpdateData), 0, 0);
  return 1;
}

BOOL CMemoInfoDataBrowseDlg::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  // The editors and the list must be ready before SwitchTo, which empties and fills them.
  MakeEditors();
  m_list.SubclassDlgItem(ListId, this);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  if (CWnd* picker = GetDlgItem(DatePicker)) {
    SYSTEMTIME range[2] = {};
    range[0].wYear = 1978, range[0].wMonth = 1, range[0].wDay = 1;
    range[1].wYear = 2038, range[1].wMonth = 1, range[1].wDay = 1;
    // One message sets both limits: the first array element is the lowest day, the second the
    // highest.
    picker->SendMessage(DTM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(range));
    picker->SendMessage(DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>("yyyy-MM-dd dddd"));
  }
  FillCodes();
  SwitchTo(m_code);
  Layout();
  return TRUE;
}

CString CMemoInfoDataBrowseDlg::Folder() const {
  const CString code = m_code.GetCode();
  return GetSystemPath(MemoFolderKind) + (code.IsEmpty() ? CString("default") : code) + "\\";
}

CString CMemoInfoDataBrowseDlg::IndexPath() const {
  const CString code = m_code.GetCode();
  return Folder() + (code.IsEmpty() ? CString("default") : code) + ".idx";
}

CString CMemoInfoDataBrowseDlg::TextPath(const QelInfoIndex& record) const {
  if (m_code.GetCode().IsEmpty()) return Folder() + "default.cnt";
  CString name;
  // The name comes from the creation time and not from date or subject, so editing those leaves
  // the text file where it is.
  name.Format("%d.cnt", record.created);
  return Folder() + name;
}

CString CMemoInfoDataBrowseDlg::EditText(UINT id) {
  CString text;
  GetDlgItemText(id, text);
  return text;
}

int32_t CMemoInfoDataBrowseDlg::PickerDate() {
  SYSTEMTIME time{};
  CWnd* picker = GetDlgItem(DatePicker);
  // 0 stands for no valid date; NewMemo and SetPickerDate then take today instead.
  if (!picker || picker->SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time)) != GDT_VALID) return 0;
  return time.wYear * 10000 + time.wMonth * 100 + time.wDay;
}

void CMemoInfoDataBrowseDlg::SetPickerDate(int32_t date) {
  if (date <= 0) date = Today();
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(date / 10000);
  time.wMonth = static_cast<WORD>(date / 100 % 100);
  time.wDay = static_cast<WORD>(date % 100);
  if (CWnd* picker = GetDlgItem(DatePicker))
    picker->SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
}

void CMemoInfoDataBrowseDlg::FillCodes() {
  CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(CodeCombo));
  if (!combo) return;
  std::error_code error;
  const std::string root = platform::NativePath(GetSystemPath(MemoFolderKind));
  // With the error argument, a missing memo root gives an empty loop instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
    if (!entry.is_directory()) continue;
    CodeInfo code{};
    code.type = 0;
    const std::string name = entry.path().filename().string().substr(0, 6);
    // The code field holds six bytes, hence the cut above; a shorter name keeps the zeros behind
    // it.
    memcpy(code.code, name.data(), name.size());
    // the instrument of that code, when the stock index knows one
    if (StockUserInfo* stock = FindStock(name.c_str(), 0, FindFlag::Code | FindFlag::NoDefault, 0))
      code = stock->codeInfo;
    AddCode(code);
  }
}

// Lines are compared by their first six characters, the code, so an instrument is listed once
// whether or not its name is known.
void CMemoInfoDataBrowseDlg::AddCode(const CodeInfo& code) {
  CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(CodeCombo));
  if (!combo) return;
  const CString key = code.GetCode();
  for (int i = 0; i < combo->GetCount(); ++i) {
    CString line;
    combo->GetLBText(i, line);
    if (line.Left(6) == key.Left(6)) return;
  }
  combo->AddString(CodeLine(code));
}

void CMemoInfoDataBrowseDlg::SwitchTo(const CodeInfo& code) {
  // The code is set first because LoadIndex takes its paths from it. Nothing is saved here: the
  // combo and the drag message save the old instrument before they call.
  m_code = code;
  const CString line = CodeLine(code);
  SetDlgItemText(CodeCombo, line);
  SetWindowText("备忘录 [ " + line + " ] ");
  m_loading = true;
  m_list.DeleteAllItems();
  SetDlgItemText(TextEdit, "");
  SetSubject("");
  m_text.Empty();
  // The columns are made once and sized from the list. A width of 600 gives 480 and 100; at 200
  // the second would be only 20, so it gets 80.
  if (!m_columns) {
    CRect client;
    m_list.GetClientRect(&client);
    const int width = client.Width();
    m_list.InsertColumn(0, "标题", LVCFMT_LEFT, width * 80 / 100);
    m_list.InsertColumn(1, "时间", LVCFMT_LEFT, width * 20 / 100 - 20 > 40 ? width * 20 / 100 - 20 : 80);
    m_columns = true;
  }
  m_loading = false;
  LoadIndex();
}

// A negative row appends and ties the record to the new row; another row only has its texts
// renewed. The record must outlive the row, as its address is kept there.
void CMemoInfoDataBrowseDlg::SetRow(int row, const QelInfoIndex& record) {
  if (row < 0) {
    row = m_list.InsertItem(m_list.GetItemCount(), SubjectOf(record));
    m_list.SetItemData(row, reinterpret_cast<DWORD_PTR>(&record));
  } else {
    m_list.SetItemText(row, 0, SubjectOf(record));
  }
  m_list.SetItemText(row, 1, DateText(record.date));
}

void CMemoInfoDataBrowseDlg::LoadIndex() {
  std::vector<char> bytes;
  const CString path = IndexPath();
  if (!ReadWholeFile(path, bytes)) {
    // an index is made empty in an existing folder; without one, no memos
    std::error_code error;
    if (std::filesystem::is_directory(platform::NativePath(Folder()), error)) WriteWholeFile(path, "", 0);
  }
  m_loading = true;
  // Bytes at the end that do not fill a whole record are ignored.
  for (size_t at = 0; at + RecordSize <= bytes.size(); at += RecordSize) {
    auto record = std::make_unique<QelInfoIndex>();
    memcpy(record.get(), bytes.data() + at, RecordSize);
    record->state = Saved;
    SetRow(-1, *record);
    // Moving the owner into the vector leaves the record at its address, so the pointer in the row
    // stays good when the vector grows.
    m_records.push_back(std::move(record));
  }
  m_loading = false;
  // The flag is off again, so selecting the first row reaches OnNotify, which shows its memo.
  if (m_list.GetItemCount() > 0) m_list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  else ShowMemo(nullptr);
}

QelInfoIndex* CMemoInfoDataBrowseDlg::Selected() {
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  return row >= 0 ? reinterpret_cast<QelInfoIndex*>(m_list.GetItemData(row)) : nullptr;
}

void CMemoInfoDataBrowseDlg::ShowMemo(QelInfoIndex* record) {
  m_loading = true;
  if (record) {
    std::vector<char> bytes;
    // A text file that cannot be read shows as empty. m_text keeps what was loaded, for
    // TrackChange to compare with.
    m_text =
        ReadWholeFile(TextPath(*record), bytes) ? CString(bytes.data(), static_cast<int>(bytes.size())) : CString();
    SetDlgItemText(TextEdit, m_text);
    SetSubject(SubjectOf(*record));
    SetPickerDate(record->date);
  } else {
    m_text.Empty();
    SetDlgItemText(TextEdit, "");
    SetSubject("");
    SetPickerDate(0);
  }
  m_loading = false;
  UpdateButtons();
}

void CMemoInfoDataBrowseDlg::UpdateButtons() {
  // Saving needs a subject or a text; deleting needs a selected row.
  if (CWnd* save = GetDlgItem(SaveButton)) save->EnableWindow(!Subject().IsEmpty() || !Text().IsEmpty());
  if (CWnd* remove = GetDlgItem(DeleteButton)) remove->EnableWindow(Selected() != nullptr);
}

void CMemoInfoDataBrowseDlg::TrackChange() {
  if (m_loading || Subject().IsEmpty()) return;
  QelInfoIndex* record = Selected();
  // A new memo keeps its Fresh state until it is saved. Changed, once set, stays until a save,
  // even when the old text is typed back.
  if (record && record->state != Fresh &&
      (SubjectOf(*record) != Subject() || record->date != PickerDate() || Text() != m_text))
    record->state = Changed;
  UpdateButtons();
}

void CMemoInfoDataBrowseDlg::SaveMemo(bool keepDate) { SaveMemoAt(m_list.GetNextItem(-1, LVNI_SELECTED), keepDate); }

// The row is passed in because OnNotify saves the one being left, while the editors still hold its
// content and the selection has moved on.
void CMemoInfoDataBrowseDlg::SaveMemoAt(int row, bool keepDate) {
  CString text = Text();
  if (text.IsEmpty()) text = "请输入";
  CString subject = Subject();
  if (subject.IsEmpty()) {
    // Without a subject the first line of the text serves, cut to the 64 bytes of the field.
    subject = text;
    const int cut = subject.Find('\r');
    if (cut >= 0) subject = subject.Left(cut);
    subject = subject.Left(64);
    SetSubject(subject);
  }
  QelInfoIndex* record = row >= 0 ? reinterpret_cast<QelInfoIndex*>(m_list.GetItemData(row)) : nullptr;
  if (!record) {
    m_records.push_back(std::make_unique<QelInfoIndex>());
    record = m_records.back().get();
    memset(record, 0, sizeof *record);
    row = -1;
  }
  if (!keepDate) record->date = PickerDate();
  // The field is cleared so that a shorter subject leaves nothing of the longer one before it.
  memset(record->subject, 0, sizeof record->subject);
  memcpy(record->subject, subject.GetString(),
         static_cast<size_t>(subject.GetLength() < 64 ? subject.GetLength() : 64));
  std::error_code error;
  // The folder is made with the first memo of an instrument, which then also joins the combo.
  if (!std::filesystem::is_directory(platform::NativePath(Folder()), error)) {
    CreateDirectoryPath(Folder(), 1);
    AddCode(m_code);
  }
  // When the text cannot be written the state stays as it was, so a Fresh memo still stays out of
  // the index.
  if (!WriteWholeFile(TextPath(*record), text.GetString(), static_cast<UINT>(text.GetLength()))) return;
  m_text = text;
  record->state = Saved;
  if (row >= 0) {
    SetRow(row, *record);
  } else {
    SetRow(-1, *record);
    // The new row is selected under the flag, since the editors already show this memo and need no
    // reload.
    m_loading = true;
    m_list.SetItemState(m_list.GetItemCount() - 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_loading = false;
  }
  UpdateButtons();
}

void CMemoInfoDataBrowseDlg::SaveIndex() {
  const bool hasCode = !m_code.GetCode().IsEmpty();
  // With no rows left the instrument's whole folder goes, text files included, and the page is
  // told. Without a code nothing is removed.
  if (m_list.GetItemCount() == 0) {
    if (hasCode) {
      DeleteDirectory(Folder());
      TellViewOfSavedIndex(m_code);
    }
    return;
  }
  std::error_code error;
  if (!std::filesystem::is_directory(platform::NativePath(Folder()), error)) {
    CreateDirectoryPath(Folder(), 1);
    AddCode(m_code);
  }
  std::vector<char> bytes;
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    const auto* record = reinterpret_cast<const QelInfoIndex*>(m_list.GetItemData(row));
    // A memo that was never saved has no text written for it, so it is left out of the index.
    if (!record || record->state == Fresh) continue;
    // State is only of use in memory; a copy is written with 0, so the live record keeps its own.
    QelInfoIndex copy = *record;
    copy.state = 0;
    const char* from = reinterpret_cast<const char*>(&copy);
    bytes.insert(bytes.end(), from, from + RecordSize);
  }
  // the page showing the instrument refreshes its memo mark
  if (WriteWholeFile(IndexPath(), bytes.data(), static_cast<UINT>(bytes.size()))) TellViewOfSavedIndex(m_code);
}

void CMemoInfoDataBrowseDlg::NewMemo() {
  // Text typed while the list was empty belongs to no row yet; it becomes a memo of its own before
  // the editors are cleared.
  if (m_list.GetItemCount() == 0 && (!Subject().IsEmpty() || !Text().IsEmpty())) SaveMemo(false);
  auto record = std::make_unique<QelInfoIndex>();
  memset(record.get(), 0, sizeof *record);
  record->created = static_cast<int32_t>(time(nullptr));
  record->date = PickerDate() > 0 ? PickerDate() : Today();
  record->state = Fresh;
  m_loading = true;
  SetRow(-1, *record);
  // The plain pointer is taken before ownership moves into m_records.
  QelInfoIndex* fresh = record.get();
  m_records.push_back(std::move(record));
  const int row = m_list.GetItemCount() - 1;
  for (int other = 0; other < row; ++other) m_list.SetItemState(other, 0, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_loading = false;
  // The selection was made under the flag, so OnNotify did not show the memo and it is done here.
  ShowMemo(fresh);
  FocusSubject();
}

// Only the row goes here. The record stays in m_records, and the index on disk changes when
// SaveIndex next runs.
bool CMemoInfoDataBrowseDlg::DeleteMemo() {
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) return false;
  if (MessageBox("你确定要删除此项？", "提示", MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
  const int count = m_list.GetItemCount();
  const int neighbour = row == count - 1 ? row - 1 : row + 1;
  QelInfoIndex* shown =
      neighbour >= 0 && neighbour < count ? reinterpret_cast<QelInfoIndex*>(m_list.GetItemData(neighbour)) : nullptr;
  m_loading = true;
  m_list.DeleteItem(row);
  m_loading = false;
  ShowMemo(shown);
  const int select = row > 0 ? row - 1 : 0;
  if (select < m_list.GetItemCount()) {
    m_loading = true;
    m_list.SetItemState(select, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_loading = false;
  }
  UpdateButtons();
  return true;
}

void CMemoInfoDataBrowseDlg::Close() {
  QelInfoIndex* record = Selected();
  if ((record && record->state == Changed) || !Subject().IsEmpty() || !Text().IsEmpty()) SaveMemo(false);
  // The index is built from the list rows, so it is written before the window goes. DestroyWindow
  // leads to PostNcDestroy, which deletes the object: no member may be used after Close.
  SaveIndex();
  DestroyWindow();
}

void CMemoInfoDataBrowseDlg::Layout() {
  CRect list, window;
  m_list.GetWindowRect(&list);
  GetWindowRect(&window);
  // With the window's top at 100 and the list from 300 to 500, the compact height is 198, ending
  // above the list, and the full height is 432.
  const int bottom = m_compact ? list.top - 2 : list.bottom + 32;
  SetWindowPos(nullptr, 0, 0, window.Width(), bottom - window.top, SWP_NOMOVE | SWP_NOZORDER);
}

BOOL CMemoInfoDataBrowseDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if ((id == SubjectEdit || id == SubjectEditor || id == TextEdit) && code == EN_CHANGE) {
    // the hidden edit's text goes into the subject editor
    if (id == SubjectEdit && !m_loading && m_subjectEditor.GetSafeHwnd()) {
      // Setting the editor's text sends another EN_CHANGE; the flag makes TrackChange ignore that
      // one.
      m_loading = true;
      m_subjectEditor.SetWindowText(EditText(SubjectEdit));
      m_loading = false;
    }
    TrackChange();
    return TRUE;
  }
  if (id == CodeCombo && code == CBN_SELCHANGE) {
    CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(CodeCombo));
    CString line;
    if (combo && combo->GetCurSel() >= 0) combo->GetLBText(combo->GetCurSel(), line);
    const CString key = line.Left(6);
    // Choosing the current instrument again does nothing, so its edits stay in place.
    if (!key.IsEmpty() && key != m_code.GetCode()) {
      QelInfoIndex* record = Selected();
      // The old memo and index are saved first, because their paths come from m_code, which
      // SwitchTo replaces.
      if (record && record->state == Changed) SaveMemo(false);
      SaveIndex();
      StockUserInfo* stock = FindStock(key, 0, FindFlag::Code | FindFlag::NoDefault, 0);
      CodeInfo next{};
      memcpy(next.code, key.GetString(), static_cast<size_t>(key.GetLength()));
      SwitchTo(stock ? stock->codeInfo : next);
    }
    return TRUE;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case SaveButton:
        SaveMemo(false);
        SaveIndex();
        return TRUE;
      case NewButton:
        NewMemo();
        return TRUE;
      case DeleteButton:
        DeleteMemo();
        return TRUE;
      case MoreButton:
        m_compact = !m_compact;
        Layout();
        if (!m_compact) FocusSubject();
        return TRUE;
      case IDCANCEL:
        Close();
        return TRUE;
      default:
        break;
    }
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

BOOL CMemoInfoDataBrowseDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == ListId && header->code == LVN_ITEMCHANGED) {
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
    const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
    // a changed memo is kept, with its own date, before another is shown
    if (!m_loading && (change->uOldState & LVIS_SELECTED) && !(change->uNewState & LVIS_SELECTED)) {
      const auto* left = reinterpret_cast<const QelInfoIndex*>(m_list.GetItemData(change->iItem));
      if (left && left->state == Changed) SaveMemoAt(change->iItem, true);
    }
    // The memo is shown when a row first has both selection and focus. The two can arrive in
    // separate notifications, and this loads the text once.
    if (!m_loading && (change->uNewState & both) == both && (change->uOldState & both) != both) {
      ShowMemo(reinterpret_cast<QelInfoIndex*>(m_list.GetItemData(change->iItem)));
    }
    *result = 0;
    return TRUE;
  }
  if (header && header->idFrom == DatePicker && header->code == DTN_DATETIMECHANGE) {
    TrackChange();
    *result = 0;
    return TRUE;
  }
  return CQelBaseDialog::OnNotify(wParam, lParam, result);
}

BOOL CMemoInfoDataBrowseDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN) {
    CWnd* focus = CWnd::GetFocus();
    const HWND combo = ::GetDlgItem(m_hWnd, CodeCombo);
    // Typing in a combo gives the focus to its inner edit, so the parent of the focus window is
    // checked too.
    const bool inCombo = focus && (focus->m_hWnd == combo || ::GetParent(focus->m_hWnd) == combo);
    const UINT focusId = focus ? static_cast<UINT>(focus->GetDlgCtrlID()) : 0;
    if (msg->wParam == VK_RETURN) {
      if (::GetKeyState(VK_CONTROL) < 0) {
        Close();
        // Close has deleted the object, so the function returns at once without touching a member.
        return TRUE;
      }
      if (focusId == DatePicker && m_textEditor.GetSafeHwnd()) {
        m_textEditor.SetFocus();
        return TRUE;
      }
      if (focusId == ListId && m_subjectEditor.GetSafeHwnd()) {
        m_subjectEditor.SetFocus();
        return TRUE;
      }
      if (focusId == SubjectEdit || focusId == SubjectEditor) {
        // Moves the focus to the next control in tab order, so Enter leads on from the subject.
        SendMessage(WM_NEXTDLGCTL, 0, 0);
        return TRUE;
      }
    }
    if (msg->wParam == VK_DELETE && focusId == ListId) {
      DeleteMemo();
      return TRUE;
    }
    if (inCombo && tools::OpenKeyboardWizardOnKey(this, msg)) return TRUE;
  }
  return CQelBaseDialog::PreTranslateMessage(msg);
}

LRESULT CMemoInfoDataBrowseDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == tools::CompileDragDataMessage()) {
    const auto* record = reinterpret_cast<const CompileDragData*>(lParam);
    // Gives 0 for a message without a record and 1 once the dropped instrument is taken. The old
    // one is saved before the switch, as with the combo.
    if (!record) return 0;
    QelInfoIndex* shown = Selected();
    if (shown && shown->state == Changed) SaveMemo(false);
    SaveIndex();
    const CodeInfo key = tools::RecordCode(*record);
    StockUserInfo* stock = GetStockByCodeInfo(&key, 0);
    SwitchTo(stock ? stock->codeInfo : key);
    if (CWnd* combo = GetDlgItem(CodeCombo)) combo->SetFocus();
    return 1;
  }
  return CQelBaseDialog::WindowProc(message, wParam, lParam);
}

void CMemoInfoDataBrowseDlg::PostNcDestroy() {
  // The shared pointer is cleared before the object deletes itself, so Current gives null and the
  // next Open makes a new browser. The object must therefore come from new, as in Open.
  if (g_browser == this) g_browser = nullptr;
  delete this;
}

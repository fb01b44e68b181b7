/*
 * Edits an ordered choice of technical formulas in two list boxes. Opening the page fills the
 * right list from the current common indicators and the left one from the formula table. The
 * buttons and drags then change rows in the lists, and OK hands the result to the formulas, the
 * formula library and the open pages. A row's item data is a raw pointer to a record in m_records,
 * which only grows while the page lives, so rows can swap or drop records freely. A "*" behind a
 * left row stands for a row on the right, and the row operations change both together.
 */
#include "quotation/settings/CommonIndicators.h"

#include <string.h>

#include <algorithm>
#include <string>

#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/LineRecords.h"
#include "formulary/engine/ValueNodes.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/datalink/LibraryBinders.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/InitialData.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/views/ViewCutPage.h"

namespace {

// The library refreshes a formula's tree item on this "Compile Drag Data".
constexpr WPARAM RefreshFormulaItem = 0x100A;
// The library saves its kind trees on this request.
constexpr WORD SaveTreesRequest = 0x2000;
// The common-indicator mark of a formula.
constexpr DWORD CommonMark = STYLE_FAVOURITE;
// The bytes of a left row's sort key; a longer text is cut to this in the row shown as well.
constexpr int TextKeyLength = 64;

// A null entry, or one that is no CExpValue, gives null, and the callers skip it.
CExpression* FormulaOfEntry(CValue* entry) {
  auto* value = dynamic_cast<CExpValue*>(entry);
  return value ? value->GetExpression() : nullptr;
}

// Without a bound library nothing is sent, so OK can still change the marks on the formulas
// themselves.
void TellLibrary(CExpression* formula) {
  binders::CApiCompile* library = qshell::GetFormulary();
  if (!library || !library->IsBound() || !formula) return;
  library->OnMessage(RegisteredMessage(MessageId::CompileDragData), RefreshFormulaItem,
                     reinterpret_cast<intptr_t>(formula));
}

// The first row whose text contains `text`, or -1.
int FindContaining(CListBox& list, const CString& text) {
  for (int i = 0; i < list.GetCount(); ++i) {
    CString row;
    list.GetText(i, row);
    if (row.Find(text) >= 0) return i;
  }
  return -1;
}

}  // namespace

CCommonTechSetDlg::CCommonTechSetDlg(CWnd* owner) : CQVPropertyPageBase(syssettings::CommonIndicatorPage, owner) {}

CCommonTechSetDlg::~CCommonTechSetDlg() = default;

// Rows keep raw pointers, so the vector holds the records through unique_ptr: when it grows, they
// stay where they are.
CCommonTechSetDlg::ListData* CCommonTechSetDlg::NewRecord(CValue* entry, const CString& text) {
  m_records.push_back(std::make_unique<ListData>());
  ListData* record = m_records.back().get();
  record->entry = entry;
  record->SetText(text);
  return record;
}

// A negative index means the list took no row; it goes back to the caller unchanged.
int CCommonTechSetDlg::AppendRow(CListBox& list, const CString& text, ListData* record) {
  const int index = list.AddString(text);
  if (index >= 0) list.SetItemDataPtr(index, record);
  return index;
}

// A list box cannot change a row's text in place, so the row is deleted and inserted again at the
// same index. The count and the other indexes stay as they were, which lets AddAll loop over the
// list. The row loses its selection and item data, so the record is set again here and a caller
// that needs the selection restores it. The record must not be null.
void CCommonTechSetDlg::SetRow(CListBox& list, int index, const CString& text, ListData* record) {
  list.DeleteString(index);
  record->SetText(text);
  list.InsertString(index, text);
  list.SetItemDataPtr(index, record);
}

BOOL CCommonTechSetDlg::OnInitDialog() {
  CQVPropertyPageBase::OnInitDialog();
  m_all.SubclassDlgItem(commonindicators::AllList, this);
  m_chosen.SubclassDlgItem(commonindicators::ChosenList, this);
  for (CQVDragListBox* list : {&m_all, &m_chosen}) {
    list->m_nListMode = 3;
    list->SetOwner(this);
    list->ResetContent();
  }
  CPublicData* data = GetPublicData();
  // the chosen ones in the list's own order
  if (CMapVariabile* common = data->GetSettingVariableMap())
    for (int i = 0; i < common->GetOrderCount(); ++i)
      if (CExpression* formula = FormulaOfEntry(common->GetOrderAt(i)))
        AppendRow(m_chosen, IndicatorRowText(*formula), NewRecord(common->GetOrderAt(i), IndicatorRowText(*formula)));
  // With no rows there is no selection, and UpdateButtons then disables the right list's buttons.
  m_chosen.SetCurSel(0);
  // every technical indicator, sorted by its text's bytes
  struct Row {
    char key[TextKeyLength];
    CValue* entry;
  };
  std::vector<Row> rows;
  if (CMapVariabile* table = data->GetFormulaTable()) {
    POSITION at = table->GetStartPosition();
    while (at) {
      CString key;
      CValue* entry = nullptr;
      table->GetNextAssoc(at, key, entry);
      CExpression* formula = FormulaOfEntry(entry);
      if (!formula || formula->m_cKind != KIND_TECHNICAL) continue;
      CString text = IndicatorRowText(*formula);
      if (formula->IsStyle(CommonMark)) text += "*";
      // The key is zeroed and strncpy pads it, so comparing 64 bytes puts a text before a longer
      // one that begins with it: "MA" before "MACD". A text of 64 bytes or more leaves no
      // terminator, hence the strnlen below.
      Row row{};
      strncpy(row.key, text, TextKeyLength);
      row.entry = entry;
      rows.push_back(row);
    }
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return memcmp(a.key, b.key, TextKeyLength) < 0; });
  for (const Row& row : rows) {
    const CString text(row.key, static_cast<int>(strnlen(row.key, TextKeyLength)));
    AppendRow(m_all, text, NewRecord(row.entry, text));
  }
  UpdateButtons();
  return TRUE;
}

void CCommonTechSetDlg::MoveSelectedToOtherList(CListBox* list) {
  if (list == &m_all) AddRow();
  else if (list == &m_chosen) RemoveRow();
}

// For "MA" the left row becomes "MA*" and "MA" is appended on the right. A row already marked
// loses its star first, so it stays "MA*", and the right row is found and selected instead of
// added twice.
void CCommonTechSetDlg::AddRow() {
  const int selected = m_all.GetCurSel();
  if (selected < 0) return;
  CString text;
  m_all.GetText(selected, text);
  auto* record = static_cast<ListData*>(m_all.GetItemDataPtr(selected));
  if (text.Find('*') >= 0) text = text.Left(text.GetLength() - 1);
  SetRow(m_all, selected, text + "*", record);
  // The selection steps on, so pressing Add repeatedly walks down the list.
  m_all.SetCurSel(selected + 1 < m_all.GetCount() ? selected + 1 : selected);
  int chosen = m_chosen.FindStringExact(-1, text);
  if (chosen < 0) chosen = AppendRow(m_chosen, text, NewRecord(record ? record->entry : nullptr, text));
  m_chosen.SetCurSel(chosen);
  UpdateButtons();
}

// The text and record are read before the deletion, which takes the row's item data with it. The
// record itself lives on in m_records and goes to the left row.
void CCommonTechSetDlg::RemoveRow() {
  const int selected = m_chosen.GetCurSel();
  if (selected < 0) return;
  CString text;
  m_chosen.GetText(selected, text);
  auto* record = static_cast<ListData*>(m_chosen.GetItemDataPtr(selected));
  m_chosen.DeleteString(selected);
  const int count = m_chosen.GetCount();
  // Of three rows with the last (2) removed, min(2, 1) selects row 1.
  m_chosen.SetCurSel(count == 0 ? -1 : std::min(selected, count - 1));
  const int left = FindContaining(m_all, text);
  if (left >= 0 && record) {
    SetRow(m_all, left, text, record);
    m_all.SetCurSel(left);
  }
  UpdateButtons();
}

void CCommonTechSetDlg::RemoveAll() {
  if (m_chosen.GetCount() <= 0) return;
  // The right rows stay until the loop ends, since their texts and records are read from the list.
  for (int i = 0; i < m_chosen.GetCount(); ++i) {
    CString text;
    m_chosen.GetText(i, text);
    auto* record = static_cast<ListData*>(m_chosen.GetItemDataPtr(i));
    const int left = FindContaining(m_all, text);
    if (left >= 0 && record) SetRow(m_all, left, text, record);
  }
  m_chosen.ResetContent();
  UpdateButtons();
}

void CCommonTechSetDlg::AddAll() {
  if (!::IsWindow(m_all.GetSafeHwnd())) return;
  const int remembered = std::max(m_all.GetCurSel(), 0);
  // AddRow works on the selection and moves it on, so the loop selects row i itself.
  for (int i = 0; i < m_all.GetCount(); ++i) {
    m_all.SetCurSel(i);
    AddRow();
  }
  m_all.SetCurSel(remembered);
  UpdateButtons();
}

void CCommonTechSetDlg::MoveRow(int step) {
  const int selected = m_chosen.GetCurSel();
  const int other = selected + step;
  // Without a selection `selected` is -1 and a step of +1 gives 0, a valid index, so `selected`
  // needs its own test.
  if (selected < 0 || other < 0 || other >= m_chosen.GetCount()) return;
  CString a, b;
  m_chosen.GetText(selected, a);
  m_chosen.GetText(other, b);
  auto* ra = static_cast<ListData*>(m_chosen.GetItemDataPtr(selected));
  auto* rb = static_cast<ListData*>(m_chosen.GetItemDataPtr(other));
  // Text and record move together. With A, B, C and B selected, a step of -1 writes A to row 1 and
  // B to row 0, then selects 0.
  SetRow(m_chosen, selected, b, rb);
  SetRow(m_chosen, other, a, ra);
  m_chosen.SetCurSel(other);
  UpdateButtons();
}

// Derives the button states from the lists as they are, so it must run after a change of rows or
// selection. SetCurSel sends no LBN_SELCHANGE, which is why the row operations call it themselves.
void CCommonTechSetDlg::UpdateButtons() {
  const int chosen = m_chosen.GetCurSel();
  auto enable = [this](int id, bool on) {
    if (CWnd* button = GetDlgItem(id)) button->EnableWindow(on);
  };
  enable(commonindicators::DownButton, chosen >= 0 && chosen < m_chosen.GetCount() - 1);
  enable(commonindicators::UpButton, chosen > 0);
  enable(commonindicators::RemoveButton, chosen >= 0);
  const int left = m_all.GetCurSel();
  CString text;
  if (left >= 0) m_all.GetText(left, text);
  enable(commonindicators::AddButton, left >= 0 && text.Find('*') < 0);
}

BOOL CCommonTechSetDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (code == BN_CLICKED) {
    switch (id) {
      case commonindicators::AddButton:
        AddRow();
        return TRUE;
      case commonindicators::RemoveButton:
        RemoveRow();
        return TRUE;
      case commonindicators::RemoveAllButton:
        RemoveAll();
        return TRUE;
      case commonindicators::AddAllButton:
        AddAll();
        return TRUE;
      case commonindicators::UpButton:
        MoveRow(-1);
        return TRUE;
      case commonindicators::DownButton:
        MoveRow(+1);
        return TRUE;
    }
  }
  if (code == LBN_SELCHANGE && (id == commonindicators::AllList || id == commonindicators::ChosenList)) {
    UpdateButtons();
    return TRUE;
  }
  return CQVPropertyPageBase::OnCommand(wParam, lParam);
}

// The old list's formulas lose the mark before the right list's get it, so a formula in both ends
// up marked; the other order would strip it.
void CCommonTechSetDlg::OnOK() {
  CPublicData* data = GetPublicData();
  CMapVariabile* common = data->GetSettingVariableMap();
  // the marks of the old list go, then the rows make the new list in order
  for (int i = 0; common && i < common->GetOrderCount(); ++i) {
    CExpression* formula = FormulaOfEntry(common->GetOrderAt(i));
    if (!formula || formula->m_cKind != KIND_TECHNICAL) continue;
    formula->RemoveStyle(CommonMark);
    TellLibrary(formula);
  }
  CPublicData::CommonIndicatorCallback(nullptr, 0, 0, 'd');
  for (int i = 0; ::IsWindow(m_chosen.GetSafeHwnd()) && i < m_chosen.GetCount(); ++i) {
    auto* record = static_cast<ListData*>(m_chosen.GetItemDataPtr(i));
    CExpression* formula = record ? FormulaOfEntry(record->entry) : nullptr;
    if (!formula) continue;
    formula->AddStyle(CommonMark);
    TellLibrary(formula);
    CPublicData::CommonIndicatorCallback(record->entry, 0, 0, '+');
  }
  binders::CApiCompile* library = qshell::GetFormulary();
  if (library && library->IsBound()) {
    ExpressRequest request;
    request.m_wCode = SaveTreesRequest;
    library->OpenExpress(0, reinterpret_cast<intptr_t>(&request));
  }
  // the technical-analysis pages rebuild their indicator tabs
  if (auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) {
    // FromHandlePermanent gives null for a window without a permanent CWnd, and the casts let null
    // and other frames drop out. The message is posted, so the pages handle it later from the
    // message loop.
    for (HWND child = ::GetWindow(main->m_hWndMDIClient, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
      if (auto* frame = dynamic_cast<CQVChildFrame*>(CWnd::FromHandlePermanent(child)))
        if (auto* page = dynamic_cast<CViewCutPage*>(frame->GetActiveCutPage()))
          page->PostMessage(cutpage::FillFormulaTabsMessage);
  }
}

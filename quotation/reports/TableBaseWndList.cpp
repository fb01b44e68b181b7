/*
 * Keeps a tab strip, a set of table records and one grid in step for a quote page. m_tabItems owns
 * the records made for configured entries, while the strip holds bare pointers to them as tab
 * data, so both must be rebuilt together. OpenTable rebuilds them, finds or makes the tab for a
 * title and loads the grid; OnTabChange starts from the selected tab and loads its record into the
 * grid. WindowProc leads clicks and registered tab messages into these two paths.
 */
#include "quotation/reports/TableBaseWndList.h"

#include <string.h>

#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/config/TextConstants.h"
#include "quotation/reports/GridTableReport.h"
#include "quotation/reports/ReportTabSet.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/MainFrame.h"

IMPLEMENT_DYNCREATE(CTableBaseWndList, CTableBaseWnd)

namespace {
constexpr const char* kUserSection = "黄金市场";
constexpr DWORD kTabFlags = 9;
constexpr int kDefaultTabId = 49;
constexpr int32_t kQuoteKind = 130;
constexpr uint32_t kGoldCategory = 0x8100;
constexpr short kGoldContracts = 0x6100;
constexpr size_t kListTabTextChars = 128;

CString Trimmed(const CString& text) {
  CString copy = text;
  copy.Trim();
  return copy;
}

// Clearing the whole buffer and copying at most 31 bytes leaves the last byte zero, so the title
// is terminated however long the text is.
void CopyTitle(char (&to)[32], const CString& text) {
  memset(to, 0, sizeof to);
  strncpy(to, text.GetString(), sizeof to - 1);
}
}  // namespace

const char* const CTableBaseWndList::DefaultTitle = "上海黄金";

CTableBaseWndList::CTableBaseWndList() {
  m_bShowTab = 1;
  m_tab.ModifyStyle(0, cooltab::ReportStyle);
  GetReportTabConfig().LoadForList();
}

DisplayRequest CTableBaseWndList::DefaultGoldRecord() {
  DisplayRequest record;
  record.kind = kQuoteKind;
  record.flags = kGoldCategory;
  record.code.type = kGoldContracts;
  SetFixedText(record.name, sizeof record.name, DefaultTitle);
  return record;
}

// Searches the strip rather than m_tabItems, so the index fits m_tab and a tab showing
// m_defaultItem is found too.
int CTableBaseWndList::TabIndexOfTitle(const CString& title) const {
  const CString wanted = Trimmed(title);
  for (int i = 0; i < m_tab.GetItemCount(); ++i)
    if (Trimmed(m_tab.GetTab(i)->text).CompareNoCase(wanted) == 0) return i;
  return -1;
}

bool CTableBaseWndList::AddTab(const ReportTabEntry& entry) {
  const CString title = Trimmed(entry.title);
  for (const TabItemData* item : m_tabItems)
    if (Trimmed(FixedText(item->title, sizeof item->title)).CompareNoCase(title) == 0) return false;
  auto* item = new TabItemData;
  item->owner = this;
  CopyTitle(item->title, entry.title);
  item->record.kind = entry.kind;
  item->record.flags = static_cast<uint32_t>(entry.category);
  // Keeps the low 16 bits: 0x8100 is stored as the short -32512, the same bit pattern.
  item->record.code.type = static_cast<short>(entry.codeType & 0xFFFF);
  m_tabItems.push_back(item);
  m_tab.InsertItem(kTabFlags, m_tab.GetItemCount(), entry.title, 0, item);
  return true;
}

int CTableBaseWndList::AddTabsOfSection(const CString& section) {
  const std::vector<ReportTabEntry> entries = GetReportTabConfig().GetSectionItems(true, section);
  if (entries.empty()) return -1;
  int result = 0;
  // A duplicate does not stop the loop; the entries after it still get their tabs.
  for (const ReportTabEntry& entry : entries)
    if (!AddTab(entry)) result = -2;
  return result;
}

int CTableBaseWndList::ApplyDefaultMarket(DisplayRequest* record, CString* title) {
  CString section;
  CPublicData::ReadIniString("页面", "页面Section", section, ProfileFileName, nullptr);
  AddTabsOfSection(section);
  if (!record || record->kind != kQuoteKind) return 1;
  *record = DefaultGoldRecord();
  if (title) *title = DefaultTitle;
  return 0;
}

bool CTableBaseWndList::RebuildTabs() {
  while (!m_tabItems.empty()) {
    TabItemData* last = m_tabItems.back();
    m_tabItems.pop_back();
    delete last;
  }
  // The records are already freed here, so the strip must drop its tabs before anything reads
  // their data pointers.
  if (m_tab.GetSafeHwnd()) m_tab.DeleteAllItems();
  m_nCurrentTab = -1;
  return AddTabsOfSection(kUserSection) != -1;
}

int CTableBaseWndList::OpenTable(DisplayRequest* record, int mode, int rebuild) {
  if (!record) return 0;
  // the grid's items go with the tabs: the grid stays the window's
  if (!RebuildTabs()) return 0;
  // On this path the record only has to be non-null: the first tab's own record is what gets
  // loaded. The zero lParam makes OnTabChange treat the call as a chosen tab.
  if (rebuild) {
    m_tab.SetCurSel(0, false);
    m_nCurrentTab = 0;
    OnTabChange(0, 0);
    return 1;
  }
  CString category;
  CString title = MakeTableTitle(*record, &category);
  if (!GetReportTabConfig().HasUserTab(title)) {
    // a quote table of no configured tab shows the default gold table; a
    // table of another kind keeps its title under a tab of its own
    const CString own = title;
    title.Empty();
    // For kind 130 the caller's record is itself overwritten with the default gold record, so the
    // lookup, the grid and OpenReport below all work with that one.
    if (ApplyDefaultMarket(record, &title) == 0) category = "6000";
    else title = own;
  }
  int index = -1;
  if (TabItemData* item = GetTabItemData(title, *record, &index)) {
    item->grid = CreateGridTable(title, *record, item, -1, category);
    // From here the item's title holds the category while the tab keeps the title as its text.
    // TabIndexOfTitle goes by the tab's text, and OnTabChange copies that text back into the item.
    CopyTitle(item->title, category);
    SetWindowText(category);
    OnTableOpened(*record, 1);
    SetParentView(GetParent());
  }
  // An empty title gets no item and creates no grid above; a grid left from an earlier opening
  // then takes the record.
  auto* report = dynamic_cast<CGridTableReport*>(m_pGrid);
  if (!m_pGrid) return 0;
  if (report) {
    const int status = report->OpenReport(record, mode);
    if (status != 0 && status != 3) report->RefreshView();
  }
  Relayout();
  return 1;
}

// A title already on the strip has its item's record overwritten, so choosing that tab later loads
// the latest request. Other titles share m_defaultItem, which is a member and not among the
// records RebuildTabs deletes.
TabItemData* CTableBaseWndList::GetTabItemData(const CString& title, const DisplayRequest& record, int* index) {
  if (index) *index = -1;
  if (title.IsEmpty()) return nullptr;
  int found = TabIndexOfTitle(title);
  if (found >= 0) {
    auto* item = static_cast<TabItemData*>(m_tab.GetTab(found)->data);
    if (item) {
      m_tab.SetCurSel(found, false);
      m_nCurrentTab = found;
      item->record = record;
      if (index) *index = found;
      return item;
    }
  }
  m_tab.SetCurSel(-1, false);
  m_defaultItem.record = record;
  CopyTitle(m_defaultItem.title, title);
  m_defaultItem.owner = this;
  // Reached when no tab matched or the matching tab has no data; searching by text again avoids a
  // second tab of the same title.
  found = m_tab.FindItemByText(title);
  if (found < 0) found = m_tab.InsertItem(kTabFlags, m_tab.GetItemCount(), title, kDefaultTabId, &m_defaultItem);
  m_tab.SetCurSel(found, false);
  m_nCurrentTab = found;
  if (index) *index = found;
  return &m_defaultItem;
}

int CTableBaseWndList::GetTabItem(void* description, int index) {
  if (!description) return 0;
  if (index == -1) index = m_tab.GetCurSel();
  if (index < 0 || index >= m_tab.GetItemCount()) return 0;
  return m_tab.GetItem(index, static_cast<TCITEM*>(description)) ? 1 : 0;
}

int CTableBaseWndList::ResetTable(int a, int b) {
  if (m_tab.GetSafeHwnd()) m_tab.RefreshFont();
  Relayout();
  return CTableBaseWnd::ResetTable(a, b);
}

bool CTableBaseWndList::HasActiveChildFrame() {
  return dynamic_cast<CQVChildFrame*>(qshell::GetActiveChildFrame()) != nullptr;
}

LRESULT CTableBaseWndList::OnTabChange(WPARAM, LPARAM lParam) {
  const auto* note = reinterpret_cast<const TabNotify*>(lParam);
  const int code = note ? note->code : cooltab::Chosen;
  if (code == cooltab::Hovered || code == cooltab::ButtonRightClicked || code == cooltab::ButtonClicked ||
      code == cooltab::DoubleClicked)
    return 0;
  if (!HasActiveChildFrame()) return 0;
  if (IsTableValid()) m_pGrid->SetFocus();
  const int current = m_tab.GetCurSel();
  CQelCoolTab::QelTCItem* tab = m_tab.GetTab(current);
  if (!tab || !tab->data) return 0;
  // Set only once the selected tab proves to have a record, so an early return leaves
  // m_nCurrentTab as it was.
  m_nCurrentTab = current;
  auto* item = static_cast<TabItemData*>(tab->data);
  const CString text = tab->text.Left(static_cast<int>(kListTabTextChars));
  CopyTitle(item->title, text);
  // Flags 0x8200 masked with 0xF00 give 0x200, so the record's name follows the tab's text; the
  // gold category 0x8100 gives 0x100 and keeps its name.
  const uint32_t list = item->record.flags & 0xF00;
  if (list == 0x200 || list == 0x300) SetFixedText(item->record.name, sizeof item->record.name, text);
  auto* report = dynamic_cast<CGridTableReport*>(m_pGrid);
  if (report && IsTableValid()) {
    GridTableInit setup;
    FillMarketTypes(&item->record);
    report->SetStock(item->record);
    report->SetTitle(FixedText(item->title, sizeof item->title));
    const CString style = report->LoadHeaderStyle("缺省");
    if (style == "缺省" && !item->styleName.IsEmpty()) setup.layout = item->styleName;
    report->InitTable(setup);
    item->grid = report;
    const int status = report->OpenReport(&item->record, 0);
    if (status != 0 && status != 3) report->RefreshView();
    RequestRealTimeData(-1, -1, nullptr);
  } else {
    // The base version is called by name because this class's OpenTable would rebuild the tabs and
    // could delete the record that item points to. It gets a copy, since OpenTable may write to
    // the record it is given.
    DisplayRequest record = item->record;
    CTableBaseWnd::OpenTable(&record, 0, 0);
    Relayout();
  }
  return 0;
}

void CTableBaseWndList::RecreateTabStrip() {
  if (m_tab.GetSafeHwnd()) m_tab.DestroyWindow();
  m_tab.Create(this, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, static_cast<UINT>(-1));
  m_tab.AddFixedButtons(m_nCategoryButtons);
  Relayout();
}

bool CTableBaseWndList::RunTabSetDialogOfList() { return RunTabSetDialog(this, GetReportTabConfig()); }

void CTableBaseWndList::OnListLButtonDown(UINT flags, CPoint point) {
  if (m_pGrid) {
    CTableBaseWnd::OnLButtonDown(flags, point);
    return;
  }
  if (!RunTabSetDialogOfList()) return;
  // the page's current table record
  DisplayRequest record = GetTableRequest();
  if (record.kind == 0) record = DefaultGoldRecord();
  OpenTable(&record, 0, 1);
  Relayout();
}

LRESULT CTableBaseWndList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN) {
    OnListLButtonDown(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
    return 0;
  }
  // Registered message ids are known only at run time, and a failed registration gives 0; testing
  // message first keeps WM_NULL from matching such an id.
  if (message && message == RegisteredMessage(MessageId::ChangeActiveTab)) return OnTabChange(wParam, lParam);
  if (message && message == RegisteredMessage(MessageId::RightButtonUpTab)) return OnTabRightClick(wParam, lParam);
  return CTableBaseWnd::WindowProc(message, wParam, lParam);
}

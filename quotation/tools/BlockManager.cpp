/*
 * Shows stock blocks in three linked lists, categories, blocks and codes, and edits the block
 * files and index files behind them. Filling runs downwards: FillCategoryList calls FillBlockList,
 * which calls FillCodeList, and each selects its first row so that the next has something to show.
 * m_filling mutes the selection notices this causes; selections by the user arrive in OnNotify and
 * start the same fills. Contents change through ModifyBlockFile, and creating, renaming or
 * deleting a block is announced with TellBlocksChanged. OnOK sends the marked block's name to the
 * notify window, and in add mode its answer decides whether the dialog adds the stocks itself.
 */
#include "quotation/tools/BlockManager.h"

#include <algorithm>

#include "formulary/engine/LineRecords.h"
#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/helpers/BlockFiles.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/grid/QVGridTable.h"
#include "quotation/grid/UserBlocks.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/tools/PublicInput.h"
#include "quotation/tools/ToolSupport.h"
#include "quotation/views/ViewCutPage.h"

namespace {

constexpr int RowIcon = 9;
// The same numbers come back as notice codes in OnListNotify: 16 with a category name, 8 and 1
// with a block name, 2 with a stock. Change both places together.
constexpr int ListCategoriesKind = 16, ListBlocksKind = 8, ListBlocksPickKind = 1, ListCodesKind = 2;
// The buttons UpdateControls switches off as a group before it enables those that fit the mode and
// the lists.
constexpr UINT CommandButtons[] = {1520, 1519, 1517, 259, 1291, 1031, 10161, 1011, 1010};
// OnBnClickedDeleteCategory refuses these names, in addition to the categories of the system
// index.
constexpr const char* FixedCategories[] = {"全部自定板块", "全部系统板块", "常用板块"};
// Operations of ModifyBlockFile. Empty serves both to create a new block and to clear an old one;
// RemoveEntry and WriteEntry together move a block from one category to another.
enum { Append = 1, Empty = 2, Delete = 3, RemoveEntry = 4, WriteEntry = 5 };

// Posted by OnInitDialog to the dialog itself, so that the hook runs from the message loop after
// initialisation has finished.
constexpr UINT ManagerOpenedMessage = WM_APP + 0x51;

// A static inside a function is built on first use, so a hook can be set from other static
// initialisers without depending on their order. SetOpenedHook assigns through the returned
// reference.
std::function<void(CDlgBlockManager&)>& ManagerOpenedHook() {
  static std::function<void(CDlgBlockManager&)> hook;
  return hook;
}

CDlgBlockManager::BlockWizard& InstalledBlockWizard() {
  static CDlgBlockManager::BlockWizard wizard;
  return wizard;
}

// Modes are tested by bit in some places and by equality in others. A mode of -1 has all bits set
// and so passes this test for any nonzero bit.
bool HasBit(int mode, int bit) { return (mode & bit) != 0; }

CString BlockIndex(bool system) { return CPublicData::GetBlockDefPath(system); }

// Asks for the last position, but a sorting list may put the row elsewhere, and the index is not
// returned. Callers that need the row look it up with FindListItem. `data` is the stock pointer in
// the code list and 0 in the other two.
void InsertRow(CListCtrl& list, const CString& text, int image, LPARAM data) {
  LVITEM item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
  item.iItem = list.GetItemCount();
  item.pszText = const_cast<char*>(text.GetString());
  item.iImage = image;
  item.lParam = data;
  list.InsertItem(&item);
}

void ShowFileError(CWnd* owner, const CString& file) {
  CString text;
  text.Format("无法访问文件 %s。", file.GetString());
  owner->MessageBox(text, "错误", MB_OK | MB_ICONEXCLAMATION);
}

void ShowIt(CWnd* dialog, UINT id, bool show) {
  if (CWnd* item = dialog->GetDlgItem(id)) item->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void EnableIt(CWnd* dialog, UINT id, bool on) {
  if (CWnd* item = dialog->GetDlgItem(id)) item->EnableWindow(on);
}

}  // namespace

CDlgBlockManager::CDlgBlockManager(int mode, CWnd* notify)
    : CQelBaseDialog(TemplateId, notify), m_nMode(mode), m_pNotify(notify) {}

void CDlgBlockManager::DoDataExchange(CDataExchange* dx) {
  CQelBaseDialog::DoDataExchange(dx);
  DDX_QelControl(dx, CategoryList, m_categories);
  DDX_QelControl(dx, BlockList, m_blocks);
  DDX_QelControl(dx, CodeList, m_codes);
}

// Returns the first row whose text matches without regard to case, or -1, also when the list has
// no window yet. SelectRow accepts that -1 and does nothing.
int CDlgBlockManager::FindListItem(CListCtrl& list, const char* name) {
  if (!::IsWindow(list.GetSafeHwnd()) || !name) return -1;
  for (int row = 0; row < list.GetItemCount(); ++row)
    if (list.GetItemText(row, 0).CompareNoCase(name) == 0) return row;
  return -1;
}

// The current row is taken from the selection mark, not from the selected state, so code that
// changes the selection has to move the mark too. The range check covers a mark left behind by
// deleted rows.
CString CDlgBlockManager::GetCurrentCategory() {
  const int mark = m_categories.GetSelectionMark();
  return mark >= 0 && mark < m_categories.GetItemCount() ? m_categories.GetItemText(mark, 0) : CString();
}

bool CDlgBlockManager::IsSystemCategory(const CString& name) const {
  for (INT_PTR i = 0; i < m_systemCategories.GetSize(); ++i)
    if (m_systemCategories[i].CompareNoCase(name) == 0) return true;
  return false;
}

// The names read without a section serve as sections of the same index file in FillBlockList, so
// categories and sections are one and the same.
void CDlgBlockManager::LoadSystemCategories() {
  m_systemCategories.RemoveAll();
  CPublicData::GetIniSectionKeys(nullptr, m_systemCategories, BlockIndex(true), nullptr);
}

void CDlgBlockManager::SetCaptionByMode() {
  const char* caption = "板块设置";
  switch (m_nMode) {
    case BlockAddMode:
      caption = "添加到板块...";
      break;
    case BlockSystemView:
      caption = "查看系统板块";
      break;
    case BlockUserMode:
      caption = "自定义板块";
      break;
    case BlockSaveMode:
      caption = "保存到板块...";
      break;
    case BlockChooseMode:
      caption = "选择板块...";
      break;
    case BlockPickMode:
      caption = "选入板块";
      break;
    default:
      break;
  }
  SetWindowText(caption);
  // True for the user mode and for any mode that has no caption of its own above; the other named
  // modes hide the hint.
  const bool hint =
      m_nMode == BlockUserMode || (m_nMode != BlockAddMode && m_nMode != BlockSystemView && m_nMode != BlockSaveMode &&
                                   m_nMode != BlockChooseMode && m_nMode != BlockPickMode);
  ShowIt(this, Hint, hint);
}

// Sets the selection, the focus and the mark together, since SelectedRows reads the state while
// SelectedBlock and GetCurrentCategory read the mark. It does not deselect other rows; callers
// that want one single selection clear them first. An index out of range, such as row 0 of an
// empty list, is ignored.
void CDlgBlockManager::SelectRow(CListCtrl& list, int row) {
  if (row < 0 || row >= list.GetItemCount()) return;
  list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  list.SetSelectionMark(row);
  list.EnsureVisible(row, FALSE);
}

// The user category goes in first and is skipped if the system index names it too, so the list has
// a first row to select even when that index is empty.
void CDlgBlockManager::FillCategoryList() {
  m_filling = true;
  m_categories.DeleteAllItems();
  InsertRow(m_categories, tools::UserCategory, RowIcon, 0);
  for (INT_PTR i = 0; i < m_systemCategories.GetSize(); ++i) {
    CString name = m_systemCategories[i];
    if (name.IsEmpty() || name.CompareNoCase(tools::UserCategory) == 0) continue;
    InsertRow(m_categories, name, RowIcon, 0);
  }
  SelectRow(m_categories, 0);
  // The flag is not a counter, and FillBlockList sets and clears it itself; it is therefore
  // released here, before that call.
  m_filling = false;
  m_currentCategory = GetCurrentCategory();
  FillBlockList(CString());
}

// An empty argument means the marked category. The user category reads the user index and any
// other category the system index, with the category name as the section.
void CDlgBlockManager::FillBlockList(const CString& given) {
  const CString category = given.IsEmpty() ? GetCurrentCategory() : given;
  m_filling = true;
  m_blocks.DeleteAllItems();
  if (!category.IsEmpty()) {
    CStringArray keys;
    if (category.CompareNoCase(tools::UserCategory) == 0) {
      // The favourites block is not taken from the index: it is put on top here and skipped in the
      // loop below, so it appears once whether or not the index lists it. The system view leaves
      // it out.
      if (m_nMode != BlockSystemView) InsertRow(m_blocks, tools::SelfBlock, RowIcon, 0);
      CPublicData::GetIniSectionKeys(tools::UserCategory, keys, BlockIndex(false), nullptr);
      for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
        CString name = keys[i];
        name.Trim();
        if (name.IsEmpty() || name.CompareNoCase(tools::SelfBlock) == 0) continue;
        InsertRow(m_blocks, name, RowIcon, 0);
      }
    } else {
      CPublicData::GetIniSectionKeys(category, keys, BlockIndex(true), nullptr);
      for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
        CString name = keys[i];
        name.Trim();
        if (!name.IsEmpty()) InsertRow(m_blocks, name, RowIcon, 0);
      }
    }
  }
  // Marks the first block, which the FillCodeList call with an empty name then picks up.
  SelectRow(m_blocks, 0);
  m_filling = false;
  FillCodeList(CString());
}

void CDlgBlockManager::SetStatus(const CString& block, int count) {
  m_status.Format("%s 股票数:%4d只", block.GetString(), count);
  SetDlgItemText(StatusText, m_status);
}

// The row text is the name alone; the stock pointer in the item data is what deletion and
// rewriting of the block use, so the stock must outlive its row.
void CDlgBlockManager::AddCodeRow(StockUserInfo* stock) {
  InsertRow(m_codes, stock->GetName(), 0, reinterpret_cast<LPARAM>(stock));
}

// An empty argument means the marked block. If there is none either, the code list is just cleared
// and the status text stays as it was.
void CDlgBlockManager::FillCodeList(const CString& given) {
  CString block = given;
  if (block.IsEmpty()) {
    const int mark = m_blocks.GetSelectionMark();
    if (mark >= 0 && mark < m_blocks.GetItemCount()) block = m_blocks.GetItemText(mark, 0);
  }
  m_filling = true;
  m_codes.DeleteAllItems();
  if (!block.IsEmpty()) {
    std::vector<StockUserInfo*> stocks;
    GetPublicData()->LoadBlockStocks(&stocks, block, false, nullptr, nullptr);
    for (StockUserInfo* stock : stocks) AddCodeRow(stock);
    SetStatus(block, m_codes.GetItemCount());
    SelectRow(m_codes, 0);
  }
  m_filling = false;
}

// Brings buttons, layout and list styles in line with the mode and the row counts. It runs after
// nearly every operation, so repeating it must change nothing more.
void CDlgBlockManager::UpdateControls() {
  ShowIt(this, 1519, false);
  // Everything goes off first, and the rules below go from broad to narrow, later calls overriding
  // earlier ones; their order matters. In mode 0 these buttons all stay off.
  for (UINT id : CommandButtons) EnableIt(this, id, false);
  const bool userCategory = m_currentCategory.CompareNoCase(tools::UserCategory) == 0;
  const int blocks = m_blocks.GetItemCount(), codes = m_codes.GetItemCount();
  if (m_nMode != 0) {
    if (userCategory)
      for (UINT id : CommandButtons) EnableIt(this, id, true);
    // Clearing needs codes on display: a user category with 3 blocks and an empty code list keeps
    // the button off.
    EnableIt(this, ClearButton, codes > 0 && (!userCategory || blocks > 0));
    for (UINT id : {259u, 1517u, 1031u, 1011u, 1010u}) EnableIt(this, id, blocks > 0);
    // a new block goes into the user blocks only
    EnableIt(this, NewBlockButton, userCategory && m_nMode != BlockSystemView);
    EnableIt(this, IDCANCEL, true);
  }
  const bool newBlockShown = m_nMode != BlockSystemView && !HasBit(m_nMode, BlockPickMode);
  ShowIt(this, NewBlockButton, newBlockShown);
  // When picking, the code list is hidden and the block list grows down to the code list's bottom
  // edge. GetWindowRect gives screen coordinates, but MoveWindow expects the dialog's client
  // coordinates, hence the conversions.
  if (HasBit(m_nMode, BlockPickMode)) {
    m_codes.ShowWindow(SW_HIDE);
    CRect blockRect, codeRect;
    m_blocks.GetWindowRect(&blockRect);
    m_codes.GetWindowRect(&codeRect);
    ScreenToClient(&blockRect);
    ScreenToClient(&codeRect);
    blockRect.bottom = codeRect.bottom;
    m_blocks.MoveWindow(&blockRect);
    m_blocks.SetListStyle(ListBlocksPickKind);
    ShowIt(this, 1011, false);
    ShowIt(this, DeleteCodeButton, false);
  } else {
    CRect blockRect, codeRect;
    m_blocks.GetWindowRect(&blockRect);
    m_codes.GetWindowRect(&codeRect);
    ScreenToClient(&blockRect);
    ScreenToClient(&codeRect);
    // Restores the gap of 6 pixels between the two lists: with the code list at 300 the block list
    // ends at 294. The test avoids moving the window on each call.
    if (blockRect.bottom != codeRect.top - 6) {
      blockRect.bottom = codeRect.top - 6;
      m_blocks.MoveWindow(&blockRect);
    }
    m_codes.ShowWindow(SW_SHOW);
    ShowIt(this, DeleteCodeButton, true);
  }
  // ModifyStyle takes the styles to remove first and those to add second, so one call per list
  // covers both cases. The system view loses label editing, and with it renaming.
  const bool editing = !HasBit(m_nMode, BlockSystemView);
  for (CListCtrl* list :
       {static_cast<CListCtrl*>(&m_categories), static_cast<CListCtrl*>(&m_blocks), static_cast<CListCtrl*>(&m_codes)})
    list->ModifyStyle(editing ? 0 : LVS_EDITLABELS, editing ? LVS_EDITLABELS : 0);
  EnableIt(this, IDOK, true);
}

void CDlgBlockManager::EnsureFavouritesFile() {
  const CString path = GetBlockFilePath(tools::SelfBlock);
  if (::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) return;
  CreateDirectoryPath(GetSystemPath(FolderKind::Block), 1);
  // CREATE_NEW fails if the file exists, so a file that appeared since the check above is not
  // truncated.
  HANDLE file = ::CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) ShowFileError(this, path);
  else ::CloseHandle(file);
}

// The list styles come first, because a sorting list orders rows as they are inserted. The system
// categories must be loaded before FillCategoryList, which reads them and starts the fills of the
// other two lists.
BOOL CDlgBlockManager::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  m_codes.SetListStyle(ListCodesKind);
  m_categories.SetListStyle(ListCategoriesKind);
  if (HasBit(m_nMode, BlockSystemView)) m_blocks.ModifyStyle(0, LVS_SORTASCENDING);
  else m_blocks.ModifyStyle(LVS_SORTASCENDING, 0);
  m_blocks.ModifyStyle(0, LVS_EDITLABELS);
  m_blocks.SetListStyle(ListBlocksKind);
  LoadSystemCategories();
  SetCaptionByMode();
  FillCategoryList();
  UpdateControls();
  EnsureFavouritesFile();
  if (CWnd* wizard = GetDlgItem(WizardButton)) wizard->ShowWindow(InstalledBlockWizard() ? SW_SHOW : SW_HIDE);
  if (ManagerOpenedHook()) PostMessage(ManagerOpenedMessage);
  return TRUE;
}

void CDlgBlockManager::SetBlockWizard(BlockWizard wizard) { InstalledBlockWizard() = std::move(wizard); }

void CDlgBlockManager::OnBnClickedWizard() {
  // Works on a copy, so the call stays valid even if the wizard installs another one meanwhile.
  BlockWizard wizard = InstalledBlockWizard();
  if (!wizard) return;
  CString block = SelectedBlock(), category = GetCurrentCategory();
  if (!wizard(this, block, category)) return;
  // The wizard may have changed the index, so everything is read again; afterwards the lists are
  // led back to the category and block named in the two strings.
  LoadSystemCategories();
  FillCategoryList();
  const int row = FindListItem(m_categories, category);
  // FillCategoryList has already selected the first category and filled its blocks, so another
  // fill is needed just for a different one.
  if (row >= 0 && row != m_categories.GetSelectionMark()) {
    SelectRow(m_categories, row);
    m_currentCategory = category;
    FillBlockList(category);
  }
  const int blockRow = FindListItem(m_blocks, block);
  if (blockRow >= 0) {
    SelectRow(m_blocks, blockRow);
    FillCodeList(block);
  }
  UpdateControls();
}

void CDlgBlockManager::SetOpenedHook(std::function<void(CDlgBlockManager&)> hook) {
  ManagerOpenedHook() = std::move(hook);
}

// The marked block, or an empty string. With several blocks selected this is still a single one;
// operations on all of them use SelectedRows.
CString CDlgBlockManager::SelectedBlock() {
  const int mark = m_blocks.GetSelectionMark();
  return mark >= 0 && mark < m_blocks.GetItemCount() ? m_blocks.GetItemText(mark, 0) : CString();
}

// Closes with OK even when no block is marked; then nothing is sent and GetCurrentCategory's
// blocks stay untouched. SendMessage returns after the receiver has finished, so pointers into
// m_chosen and the record on the stack remain valid for it.
void CDlgBlockManager::OnOK() {
  const CString name = SelectedBlock();
  if (!name.IsEmpty()) {
    m_chosen = name;
    const LPARAM text = reinterpret_cast<LPARAM>(m_chosen.GetString());
    if (HasBit(m_nMode, BlockPickMode)) {
      // the selections that ask for a block read a record whose first
      // member is its name
      const char* record[] = {m_chosen.GetString()};
      if (m_pNotify && ::IsWindow(m_pNotify->GetSafeHwnd()))
        m_pNotify->SendMessage(tools::CompileDataMessage(), 2, reinterpret_cast<LPARAM>(record));
    } else {
      LRESULT answer = 0;
      if (m_pNotify && ::IsWindow(m_pNotify->GetSafeHwnd()))
        answer = m_pNotify->SendMessage(tools::CompileDataMessage(), 2, text);
      // An answer of 1 means the receiver added its own stocks, as CBlockBatch does with the
      // marked rows. Without a receiver the answer stays 0 and the active view's stocks are added
      // here.
      if (m_nMode == BlockAddMode && answer != 1) AddActiveViewStocks(name);
    }
  }
  // Comes after the notification, so that the map also reflects what the receiver or the call
  // above wrote to the blocks.
  RebuildUserBlockMap();
  CQelBaseDialog::OnOK();
}

void CDlgBlockManager::AddActiveViewStocks(const CString& block) {
  // the instruments the active page offers: its table's selected rows, or
  // its current instrument
  std::vector<const StockUserInfo*> stocks;
  if (CViewCutPage* page = tools::ActivePage()) {
    if (auto* table = dynamic_cast<CQVGridTable*>(page->GetTableGrid())) {
      CArray<StockUserInfo*, StockUserInfo*> rows;
      table->GetRequestRowStocks(&rows, 3);
      for (INT_PTR i = 0; i < rows.GetSize(); ++i)
        if (rows[i]) stocks.push_back(rows[i]);
    }
    // The current stock is used just when the table is missing or offered no row; without either
    // nothing is written.
    if (stocks.empty())
      if (StockUserInfo* stock = page->GetCurrentStock()) stocks.push_back(stock);
  }
  if (stocks.empty()) return;
  GetPublicData()->ModifyBlockFile(block, Append, &stocks, nullptr, false);
}

// Rows come back in ascending order. The deletion loops rely on that when they correct each index
// by the number of rows already removed.
std::vector<int> CDlgBlockManager::SelectedRows(CListCtrl& list) {
  std::vector<int> rows;
  for (int row = 0; row < list.GetItemCount(); ++row)
    if (list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) rows.push_back(row);
  return rows;
}

// ---- the operations

void CDlgBlockManager::OnBnClickedNewBlock() {
  // The same condition that enables the button in UpdateControls, checked again for calls that
  // arrive another way.
  if (m_currentCategory.CompareNoCase(tools::UserCategory) != 0 || m_nMode == BlockSystemView) return;
  CStringArray taken;
  for (int row = 0; row < m_blocks.GetItemCount(); ++row) taken.Add(m_blocks.GetItemText(row, 0));
  CString name;
  // Asks until the name is valid or the user cancels. The rejected text is offered again for
  // correction.
  for (;;) {
    if (!tools::AskText(this, "新建板块", "请输入新板块的名称", name, &taken, 0, name)) return;
    name.Trim();
    CString why;
    // Row -1 matches no row, so the new name is compared with all the listed blocks.
    if (CheckBlockName(name, -1, why)) break;
    MessageBox(why, "提示", MB_OK | MB_ICONEXCLAMATION);
  }
  // Creates the block as an empty one under the user category. The list is touched only after this
  // succeeded.
  if (!GetPublicData()->ModifyBlockFile(name, Empty, nullptr, tools::UserCategory, false)) {
    ShowFileError(this, GetBlockFilePath(name));
    return;
  }
  InsertRow(m_blocks, name, RowIcon, 0);
  const int row = FindListItem(m_blocks, name);
  // SelectRow adds to the selection, so the old one is cleared first; otherwise a following clear
  // or delete would hit the earlier blocks as well.
  for (int other = 0; other < m_blocks.GetItemCount(); ++other) m_blocks.SetItemState(other, 0, LVIS_SELECTED);
  SelectRow(m_blocks, row);
  FillCodeList(name);
  UpdateControls();
  tools::TellBlocksChanged();
}

// Shared by creating and renaming. `row` is the row being renamed, left out of the duplicate
// search, or -1 for a new block; on failure `why` holds the text to show.
bool CDlgBlockManager::CheckBlockName(const CString& name, int row, CString& why) {
  if (name.IsEmpty()) {
    why = "板块名称不能为空!";
    return false;
  }
  // GetLength counts bytes in this build, so a Chinese character in GBK uses two of the limit: a
  // name of four such characters counts as 8.
  if (name.GetLength() > tools::BlockNameLimit) {
    why.Format(" 板块名称长度超过最大数: %i 个字符,输入将被自动取消! ", tools::BlockNameLimit);
    return false;
  }
  for (int other = 0; other < m_blocks.GetItemCount(); ++other)
    if (other != row && m_blocks.GetItemText(other, 0) == name) {
      why = "板块名重复，改名不起效，输入将被自动取消!";
      return false;
    }
  // the name becomes a file name in the Block folder: no folders, no
  // wildcards, and no other block's file
  if (!CPublicData::IsValidBlockName(name)) {
    why = "板块名称不能含有 \\ / : * ? \" < > | 等字符!";
    return false;
  }
  // The list shows one category, while the file test also finds blocks of the others. The old name
  // is exempt without regard to case, because changing "abc" to "ABC" meets the block's own file.
  if (::GetFileAttributesA(GetBlockFilePath(name)) != INVALID_FILE_ATTRIBUTES && name.CompareNoCase(m_oldName) != 0) {
    why = "板块名重复，改名不起效，输入将被自动取消!";
    return false;
  }
  return true;
}

// Remembers the name before editing, which EndRename and CheckBlockName need. False refuses the
// edit; the favourites block must keep its name, as the code finds it by that name.
bool CDlgBlockManager::BeginRename(int row) {
  if (row < 0 || row >= m_blocks.GetItemCount()) return false;
  m_oldName = m_blocks.GetItemText(row, 0);
  return m_oldName != tools::SelfBlock;
}

// Returns false for an empty or unchanged name without a message. The file is moved first, and a
// failure there leaves list and index as they were.
bool CDlgBlockManager::EndRename(int row, const CString& text) {
  CString name = text;
  name.Trim();
  if (row < 0 || row >= m_blocks.GetItemCount() || name.IsEmpty() || name == m_oldName) return false;
  if (m_oldName == tools::SelfBlock) return false;
  CString why;
  if (!CheckBlockName(name, row, why)) {
    MessageBox(why, "提示", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  const CString from = GetBlockFilePath(m_oldName), to = GetBlockFilePath(name);
  if (!::MoveFileA(from, to)) {
    ShowFileError(this, from);
    return false;
  }
  m_blocks.SetItemText(row, 0, name);
  const CString category = GetCurrentCategory();
  // Chooses the index file that holds the entry: the system one just for a category listed there,
  // otherwise the user one.
  const bool system = category.CompareNoCase(tools::UserCategory) != 0 && IsSystemCategory(category);
  CPublicData::EditIniKey(m_oldName, nullptr, BlockIndex(system), 6, name, nullptr);
  // The old name stops being an exemption for the file test in CheckBlockName.
  m_oldName.Empty();
  tools::TellBlocksChanged();
  return true;
}

// Empties each selected block after one confirmation. The blocks themselves stay in the list.
void CDlgBlockManager::OnBnClickedClearBlock() {
  const std::vector<int> rows = SelectedRows(m_blocks);
  if (rows.empty()) return;
  if (MessageBox("请确认是否清空 ？", "提示：", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  for (int row : rows) GetPublicData()->ModifyBlockFile(m_blocks.GetItemText(row, 0), Empty, nullptr, "", false);
  const CString block = SelectedBlock();
  if (!block.IsEmpty()) SetStatus(block, 0);
  m_codes.DeleteAllItems();
  UpdateControls();
}

void CDlgBlockManager::OnBnClickedDeleteBlock() {
  const std::vector<int> rows = SelectedRows(m_blocks);
  if (rows.empty()) return;
  if (MessageBox("请确认是否删除？", "提示：", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  std::vector<int> handled;
  for (int row : rows) {
    const CString name = m_blocks.GetItemText(row, 0);
    if (name.CompareNoCase(tools::SelfBlock) == 0) {
      MessageBox("对不起,自选板块不能删除!", "警告：", MB_OKCANCEL | MB_ICONEXCLAMATION);
      return;
    }
    GetPublicData()->ModifyBlockFile(name, Delete, nullptr, nullptr, false);
    handled.push_back(row);
  }
  // Rows move up as others are deleted, so each index is lowered by the number already gone: rows
  // 2 and 5 are deleted as 2 and then 4.
  int removed = 0;
  for (int row : handled) m_blocks.DeleteItem(row - removed++);
  SetDlgItemText(StatusText, "");
  m_codes.DeleteAllItems();
  SelectRow(m_blocks, 0);
  FillCodeList(CString());
  UpdateControls();
  tools::TellBlocksChanged();
}

// Removes the selected rows from the list, then writes the marked block again from the rows that
// are left.
void CDlgBlockManager::OnBnClickedDeleteCode() {
  const std::vector<int> rows = SelectedRows(m_codes);
  if (rows.empty()) return;
  int removed = 0, last = 0;
  for (int row : rows) {
    // With rows 1 and 3 of 5 selected, the deletions happen at 1 and 2. `last` ends as 2, now the
    // final one of the 3 remaining rows, and is selected next.
    last = row - removed++;
    m_codes.DeleteItem(last);
  }
  if (last >= m_codes.GetItemCount()) last = m_codes.GetItemCount() - 1;
  SelectRow(m_codes, last);
  std::vector<const StockUserInfo*> remaining;
  for (int row = 0; row < m_codes.GetItemCount(); ++row)
    if (auto* stock = reinterpret_cast<const StockUserInfo*>(m_codes.GetItemData(row))) remaining.push_back(stock);
  const CString block = SelectedBlock();
  if (!block.IsEmpty()) {
    CPublicData* data = GetPublicData();
    // Emptying must come before appending; the other way round would wipe what was just written.
    // The stocks are collected from the rows beforehand.
    data->ModifyBlockFile(block, Empty, nullptr, "", false);
    data->ModifyBlockFile(block, Append, &remaining, "", false);
    SetStatus(block, m_codes.GetItemCount());
  }
  UpdateControls();
}

void CDlgBlockManager::OnBnClickedDeleteCategory() {
  const int mark = m_categories.GetSelectionMark();
  if (mark < 0 || mark >= m_categories.GetItemCount()) {
    UpdateControls();
    return;
  }
  const CString name = m_categories.GetItemText(mark, 0);
  // Refused are the names of the system index and the fixed ones, compared without regard to case.
  bool fixed = IsSystemCategory(name);
  for (const char* kept : FixedCategories) fixed = fixed || name.CompareNoCase(kept) == 0;
  CString text;
  if (fixed) {
    text.Format("对不起，\"%s\"分类不能删除！", name.GetString());
    MessageBox(text, "提示：", MB_OK | MB_ICONINFORMATION);
    return;
  }
  text.Format("请确认是否删除 \"%s\" 分类？", name.GetString());
  if (MessageBox(text, "提示：", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  m_categories.DeleteItem(mark);
  m_blocks.DeleteAllItems();
  m_codes.DeleteAllItems();
  if (name.CompareNoCase(tools::UserCategory) == 0)
    CPublicData::WriteIniString(tools::UserCategory, nullptr, nullptr, BlockIndex(false), nullptr);
  LoadSystemCategories();
  // Inserts the user category again in any case, so its row returns even right after its deletion.
  FillCategoryList();
  UpdateControls();
}

// ---- messages

LRESULT CDlgBlockManager::OnListNotify(WPARAM code, LPARAM data) {
  // Most cases read `data` as a pointer, so a notice without it is dropped before anything
  // happens.
  if (!data) return 0;
  UpdateControls();
  switch (code) {
    case 515:
      // A mode of -1 would pass the bit test, as all its bits are set, and so has to be excluded
      // by itself.
      if (data == 10 && HasBit(m_nMode, BlockAddMode) && m_nMode != -1 && LOWORD(m_nMode) != 241 &&
          LOWORD(m_nMode) != 242)
        OnOK();
      return 0;
    // A stock was activated in the code list: its code goes to the frame, and the frame's answer
    // is returned directly.
    case 2: {
      auto* stock = reinterpret_cast<StockUserInfo*>(data);
      CompileDragData record;
      tools::MakeCodeRecord(record, stock->codeInfo);
      return tools::SendDragToFrame(0x1000, record);
    }
    case 16: {
      const CString name = reinterpret_cast<const char*>(data);
      if (!name.IsEmpty()) {
        m_currentCategory = name;
        FillBlockList(name);
      }
      break;
    }
    case 1: {
      const CString name = reinterpret_cast<const char*>(data);
      FillCodeList(name);
      // Replaces the status text FillCodeList has just set, so this must come after it.
      m_status.Format("%s 股票名称:%4d", name.GetString(), m_codes.GetItemCount());
      SetDlgItemText(StatusText, m_status);
      break;
    }
    case 8:
      FillCodeList(reinterpret_cast<const char*>(data));
      break;
    default:
      // Here the code carries two values: 4 in the low word and the kind of stocks in the high
      // word. The code list then shows the stocks of that kind; without an active frame it stays
      // empty.
      if (LOWORD(code) == 4) {
        m_codes.DeleteAllItems();
        if (tools::ActiveFrame()) {
          for (StockUserInfo* stock : tools::KindStocks(static_cast<short>(HIWORD(code)))) AddCodeRow(stock);
          SelectRow(m_codes, 0);
        }
      }
      break;
  }
  UpdateControls();
  return 0;
}

// Code 0 asks whether blocks may be dropped at a screen point, code 1 drops them there, and any
// other code brings a stock record for the marked block. For 0 and 1 the answer 1 means accepted.
LRESULT CDlgBlockManager::OnDragData(WPARAM code, LPARAM data) {
  if (code == 0 || code == 1) {
    if (!data) return 0;
    CPoint point = *reinterpret_cast<const POINT*>(data);
    m_categories.ScreenToClient(&point);
    UINT flags = 0;
    const int target = m_categories.HitTest(point, &flags);
    if (code == 0) {
      m_categories.SetFocus();
      const int mark = m_categories.GetSelectionMark();
      if (mark >= 0) m_categories.SetItemState(mark, LVIS_FOCUSED, LVIS_FOCUSED);
      if (target >= 0) m_categories.SetItemState(target, LVIS_FOCUSED, LVIS_FOCUSED);
      return target >= 0 ? 1 : 0;
    }
    if (target < 0) return 0;
    const CString to = m_categories.GetItemText(target, 0);
    // User blocks cannot be moved into a category of the system index.
    if (IsSystemCategory(to)) return 0;
    const std::vector<int> rows = SelectedRows(m_blocks);
    if (rows.empty()) return 0;
    const CString from = GetCurrentCategory();
    for (int row : rows) {
      const CString block = m_blocks.GetItemText(row, 0);
      // Removing comes first, so that a drop on the category the blocks came from does not end
      // with their entry removed.
      GetPublicData()->ModifyBlockFile(block, RemoveEntry, nullptr, from, false);
      GetPublicData()->ModifyBlockFile(block, WriteEntry, nullptr, to, false);
    }
    for (int row = 0; row < m_categories.GetItemCount(); ++row)
      m_categories.SetItemState(row, 0, LVIS_SELECTED | LVIS_FOCUSED);
    // The mute keeps the new selection from starting OnNotify's fill, so the block list stays as
    // it is.
    m_filling = true;
    SelectRow(m_categories, target);
    m_filling = false;
    return 1;
  }
  const auto* record = reinterpret_cast<const CompileDragData*>(data);
  if (record && tools::ActiveFrame()) {
    const CodeInfo key = tools::RecordCode(*record);
    // An unknown code gives no stock, and the block is then left unchanged.
    StockUserInfo* stock = FindStockInfo(&key, true);
    const CString block = SelectedBlock();
    if (stock && !block.IsEmpty()) {
      std::vector<const StockUserInfo*> one{stock};
      GetPublicData()->ModifyBlockFile(block, Append, &one, "", false);
      // A stock already listed under this name keeps its row; it is just selected, not shown
      // twice.
      int row = FindListItem(m_codes, stock->GetName());
      if (row < 0) {
        AddCodeRow(stock);
        row = m_codes.GetItemCount() - 1;
      }
      for (int other = 0; other < m_codes.GetItemCount(); ++other) m_codes.SetItemState(other, 0, LVIS_SELECTED);
      m_codes.SetSelectionMark(row);
      m_codes.SetHotItem(row);
      m_codes.EnsureVisible(row, FALSE);
      m_codes.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      SetStatus(block, m_codes.GetItemCount());
    }
  }
  UpdateControls();
  return 0;
}

BOOL CDlgBlockManager::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case NewBlockButton:
        OnBnClickedNewBlock();
        return TRUE;
      case ClearButton:
        OnBnClickedClearBlock();
        return TRUE;
      case DeleteCodeButton:
        OnBnClickedDeleteCode();
        return TRUE;
      case WizardButton:
        OnBnClickedWizard();
        return TRUE;
      default:
        break;
    }
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

BOOL CDlgBlockManager::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == BlockList) {
    const auto* info = reinterpret_cast<const NMLVDISPINFO*>(lParam);
    // For this notice a result of TRUE forbids the edit, hence the reversed answer of BeginRename.
    if (header->code == LVN_BEGINLABELEDIT) {
      *result = BeginRename(info->item.iItem) ? FALSE : TRUE;
      return TRUE;
    }
    // A null text means the user cancelled the edit, so nothing is renamed then.
    if (header->code == LVN_ENDLABELEDIT) {
      // the row's text is set here, so the list keeps it as it is
      if (info->item.pszText) EndRename(info->item.iItem, info->item.pszText);
      *result = FALSE;
      return TRUE;
    }
    if (header->code == LVN_ITEMCHANGED && !m_filling) {
      const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
      // A change of selection also reports the row that lost it. Reacting just to a row that
      // becomes selected avoids filling the code list twice.
      if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED) &&
          !(change->uOldState & LVIS_SELECTED)) {
        // SelectedBlock reads the mark, so it has to follow the selection here before the controls
        // and later commands use it.
        m_blocks.SetSelectionMark(change->iItem);
        FillCodeList(m_blocks.GetItemText(change->iItem, 0));
        UpdateControls();
      }
    }
  }
  if (header && header->idFrom == CategoryList) {
    // Category names are never edited in place, although UpdateControls gives this list the label
    // style as well.
    if (header->code == LVN_BEGINLABELEDIT) {
      *result = TRUE;
      return TRUE;
    }
    if (header->code == LVN_ITEMCHANGED && !m_filling) {
      const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
      if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED) &&
          !(change->uOldState & LVIS_SELECTED)) {
        // choosing a category shows its blocks (the list's own notice)
        m_categories.SetSelectionMark(change->iItem);
        const CString name = m_categories.GetItemText(change->iItem, 0);
        OnListNotify(16, reinterpret_cast<LPARAM>(name.GetString()));
      }
    }
  }
  return CQelBaseDialog::OnNotify(wParam, lParam, result);
}

// The custom messages are answered here and end here, while WM_DESTROY goes on to the base class
// after the category names are dropped.
LRESULT CDlgBlockManager::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == QelListNotify) return OnListNotify(wParam, lParam);
  if (message == tools::CompileDragDataMessage()) return OnDragData(wParam, lParam);
  if (message == WM_DESTROY) m_systemCategories.RemoveAll();
  if (message == ManagerOpenedMessage) {
    // a copy: the hook may replace itself
    if (auto hook = ManagerOpenedHook()) hook(*this);
    return 0;
  }
  return CQelBaseDialog::WindowProc(message, wParam, lParam);
}

BOOL CDlgBlockManager::PreTranslateMessage(MSG* msg) {
  // The Delete key acts on the list that has the focus. During a label edit the focus is in the
  // edit box, not the list, so the key edits the text and deletes no block.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_DELETE) {
    CWnd* focus = GetFocus();
    if (focus == &m_blocks && !SelectedRows(m_blocks).empty()) {
      OnBnClickedDeleteBlock();
      return TRUE;
    }
    if (focus == &m_categories && m_categories.GetSelectedCount() > 0) {
      OnBnClickedDeleteCategory();
      return TRUE;
    }
    if (focus == &m_codes && !SelectedRows(m_codes).empty()) {
      OnBnClickedDeleteCode();
      return TRUE;
    }
  }
  // The label edit box is a child of its list. While one is open, typed keys belong to the new
  // name and must not open the keyboard wizard.
  HWND focus = ::GetFocus();
  const bool inEditBox =
      focus && (::GetParent(focus) == m_blocks.GetSafeHwnd() || ::GetParent(focus) == m_categories.GetSafeHwnd());
  if (!inEditBox && tools::OpenKeyboardWizardOnKey(this, msg)) return TRUE;
  return CQelBaseDialog::PreTranslateMessage(msg);
}

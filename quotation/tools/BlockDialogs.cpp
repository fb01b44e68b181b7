/*
 * Three dialogs show, batch-add and combine blocks, and the last two let the block manager pick
 * the block to work on. They open CDlgBlockManager modally with themselves as its notify window;
 * its OK sends CompileDataMessage with code 2 and the block name, so OnCompileData runs while
 * DoModal has not yet returned. Anything that handler reads, such as the marked rows or m_pending,
 * must therefore be ready before DoModal. List rows carry raw StockUserInfo pointers as item data,
 * and these are what is handed to ModifyBlockFile. CBlockIncludeDlg is modeless instead: it is
 * hidden and shown again, and SetStock has to be followed by RefreshList.
 */
#include "quotation/tools/BlockDialogs.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "formulary/engine/LineRecords.h"
#include "platform/winstr.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/grid/QVGridTable.h"
#include "quotation/tools/BlockManager.h"
#include "quotation/tools/ToolSupport.h"
#include "quotation/views/ViewCutPage.h"

namespace {

constexpr int BlockRowIcon = 4, ResultRowIcon = 3;
constexpr int BatchCheckKind = 18;
// The operation argument of ModifyBlockFile; it has to stay equal to Append in BlockManager.cpp,
// which is passed in the same place.
enum { AppendStocks = 1 };

void AddTwoColumns(CListCtrl& list, const char* first, int firstWidth, const char* second, int secondWidth) {
  list.InsertColumn(0, first, LVCFMT_CENTER, firstWidth);
  list.InsertColumn(1, second, LVCFMT_CENTER, secondWidth);
}

// Appends a row with the code in column 0 and the name, cut to 8 bytes, in column 1. The stock
// pointer itself becomes the item data, so the stock must outlive the row; RowStocks reads it
// back.
int InsertStockRow(CListCtrl& list, StockUserInfo* stock, int image) {
  LVITEM item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
  item.iItem = list.GetItemCount();
  const CString code = stock->GetCode();
  item.pszText = const_cast<char*>(code.GetString());
  item.iImage = image;
  item.lParam = reinterpret_cast<LPARAM>(stock);
  const int row = list.InsertItem(&item);
  // Uses the index InsertItem returned, which is where the row really is, rather than the one
  // asked for.
  list.SetItemText(row, 1, tools::LeftBytes(stock->GetName(), 8));
  return row;
}

// In the batch list the image is the mark: 0 is unmarked, 1 is marked. A failed read gives -1,
// which counts as unmarked.
int RowImage(CListCtrl& list, int row) {
  LVITEM item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  return list.GetItem(&item) ? item.iImage : -1;
}

// Collects the stored stocks in row order. With `markedOnly` just the rows with image 1 are taken;
// rows without a stored pointer are skipped either way.
std::vector<const StockUserInfo*> RowStocks(CListCtrl& list, bool markedOnly) {
  std::vector<const StockUserInfo*> stocks;
  for (int row = 0; row < list.GetItemCount(); ++row) {
    if (markedOnly && RowImage(list, row) != 1) continue;
    if (auto* stock = reinterpret_cast<const StockUserInfo*>(list.GetItemData(row))) stocks.push_back(stock);
  }
  return stocks;
}

}  // namespace

// ---- the blocks of an instrument

CBlockIncludeDlg::CBlockIncludeDlg(StockUserInfo* stock, CWnd* parent)
    : CQelBaseDialog(TemplateId, parent), m_stock(stock), m_parent(parent) {
  // Create runs OnInitDialog before it returns. That works here because the members are already
  // built, m_parent included, which OnInitDialog uses to centre the window. A class derived from
  // this one would not get its own overrides called at this point.
  Create(TemplateId, parent);
  if (::IsWindow(GetSafeHwnd())) ShowWindow(SW_SHOW);
}

// The window goes while this class's overrides are still in force. Its PostNcDestroy is empty, so
// losing the window does not delete the object; that is left to the owner.
CBlockIncludeDlg::~CBlockIncludeDlg() {
  if (::IsWindow(GetSafeHwnd())) DestroyWindow();
}

void CBlockIncludeDlg::DoDataExchange(CDataExchange* dx) {
  CQelBaseDialog::DoDataExchange(dx);
  DDX_Control(dx, ListId, m_list);
}

BOOL CBlockIncludeDlg::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  CenterWindow(m_parent);
  // Clearing the whole type mask first is needed, because the view type is a field of several bits
  // and not a flag that can simply be added.
  m_list.ModifyStyle(LVS_TYPEMASK, LVS_REPORT | LVS_SINGLESEL);
  // LVS_EX_TWOCLICKACTIVATE makes a double-click send LVN_ITEMACTIVATE, the notice OnNotify waits
  // for.
  m_list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_TWOCLICKACTIVATE | LVS_EX_UNDERLINEHOT);
  AddTwoColumns(m_list, "板块名称", 150, "支数", 60);
  return TRUE;
}

// Stores the pointer and nothing else, so caption and list show the previous stock until
// RefreshList runs.
int CBlockIncludeDlg::SetStock(StockUserInfo* stock) {
  if (!stock) return 0;
  m_stock = stock;
  return 1;
}

// Rebuilds everything from the block data: the names of the blocks that hold the stock, then one
// count for each block. Also returns 0 while there is no window.
int CBlockIncludeDlg::RefreshList() {
  if (!m_stock || !::IsWindow(GetSafeHwnd())) return 0;
  CString caption = tools::LeftBytes(m_stock->GetName(), 8) + "(" + m_stock->codeInfo.GetCode() + ")所属板块";
  SetWindowText(caption);
  m_list.DeleteAllItems();
  CStringArray blocks;
  CPublicData* data = GetPublicData();
  data->FindBlocksContaining(m_stock, blocks, nullptr);
  for (INT_PTR i = 0; i < blocks.GetSize(); ++i) {
    const int row = m_list.InsertItem(LVIF_TEXT | LVIF_IMAGE, m_list.GetItemCount(), blocks[i], 0, 0, BlockRowIcon, 0);
    CString count;
    // No output list is passed because just the returned number is wanted.
    count.Format("%i", data->LoadBlockStocks(nullptr, blocks[i], false, nullptr, nullptr));
    m_list.SetItemText(row, 1, count);
  }
  return 1;
}

void CBlockIncludeDlg::Show() {
  if (!::IsWindow(GetSafeHwnd())) return;
  ShowWindow(SW_SHOW);
  SetForegroundWindow();
  // With QUOTATION_TRACE set, the rows are joined as name and count, so two rows print as "A 12, B
  // 3". Texts are converted from GBK to UTF-8, and the flush makes the line available at once to a
  // reader on a pipe.
  if (getenv("QUOTATION_TRACE")) {
    // the program's tests read what the user sees: the caption and the rows
    CString caption;
    GetWindowText(caption);
    std::string rows;
    for (int row = 0; row < m_list.GetItemCount(); ++row)
      rows += std::string(row ? ", " : "") + m_list.GetItemText(row, 0).GetString() + " " +
              m_list.GetItemText(row, 1).GetString();
    printf("Quotation: the window \"%s\" is %s and lists %s\n", platform::GbkToUtf8(caption.GetString()).c_str(),
           IsWindowVisible() ? "shown" : "hidden", rows.empty() ? "no block" : platform::GbkToUtf8(rows).c_str());
    fflush(stdout);
  }
}

// Hiding keeps the window, its list and the stock for the next Show.
void CBlockIncludeDlg::OnCancel() { ShowWindow(SW_HIDE); }

BOOL CBlockIncludeDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == RefreshButton && HIWORD(wParam) == BN_CLICKED) {
    // Without an active page or a current stock the click is still consumed, and the dialog keeps
    // what it shows.
    if (CViewCutPage* page = tools::ActivePage())
      if (StockUserInfo* stock = page->GetCurrentStock()) {
        SetStock(stock);
        RefreshList();
      }
    return TRUE;
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

BOOL CBlockIncludeDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == ListId && header->code == LVN_ITEMACTIVATE) {
    const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
    // An activation can come with iItem -1 when no row was hit, so the index is checked before the
    // block name is read from it.
    if (activate->iItem >= 0 && activate->iItem < m_list.GetItemCount()) {
      CompileDragData record;
      record.Reset();
      record.SetName(m_list.GetItemText(activate->iItem, 0));
      tools::SendDragToFrame(0x1005, record);
    }
    *result = 0;
    return TRUE;
  }
  return CQelBaseDialog::OnNotify(wParam, lParam, result);
}

// ---- batch adding

CBlockBatch::CBlockBatch(CWnd* parent) : CQelBaseDialog(TemplateId, parent) {}

void CBlockBatch::DoDataExchange(CDataExchange* dx) {
  CQelBaseDialog::DoDataExchange(dx);
  DDX_QelControl(dx, ListId, m_list);
}

BOOL CBlockBatch::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  if (CWnd* add = GetDlgItem(AddButton)) add->EnableWindow(FALSE);
  m_list.ShowWindow(SW_SHOW);
  m_list.SetListStyle(BatchCheckKind);
  m_list.ModifyStyle(LVS_TYPEMASK, LVS_REPORT | LVS_SINGLESEL);
  // The rows refer to these images by index, 0 for unmarked and 1 for marked, which is also how
  // RowImage tells them apart.
  if (!m_images.m_hImageList) tools::MakeMarkImages(m_images);
  m_list.SetImageList(&m_images, LVSIL_SMALL);
  AddTwoColumns(m_list, "股票代码", 80, "股票名称", 80);
  FillList();
  return TRUE;
}

// The cast gives null when there is no grid or it is of another type; the list then stays empty.
// New rows start unmarked.
void CBlockBatch::FillList() {
  m_list.DeleteAllItems();
  CViewCutPage* page = tools::ActivePage();
  auto* table = page ? dynamic_cast<CQVGridTable*>(page->GetTableGrid()) : nullptr;
  if (!table) return;
  CArray<StockUserInfo*, StockUserInfo*> rows;
  table->GetRequestRowStocks(&rows, 2);
  for (INT_PTR i = 0; i < rows.GetSize(); ++i)
    if (rows[i]) InsertStockRow(m_list, rows[i], 0);
}

// Sets the same image on every row and updates the add button once at the end. On an empty list
// the button stays disabled even after marking all.
void CBlockBatch::MarkRows(int image) {
  for (int row = 0; row < m_list.GetItemCount(); ++row) m_list.SetItem(row, 0, LVIF_IMAGE, nullptr, image, 0, 0, 0);
  OnCheckChanged();
}

// Looks for one marked row and stops there. It also runs when the list reports a change through
// CompileDragDataMessage.
void CBlockBatch::OnCheckChanged() {
  bool marked = false;
  for (int row = 0; row < m_list.GetItemCount() && !marked; ++row) marked = RowImage(m_list, row) == 1;
  if (CWnd* add = GetDlgItem(AddButton)) add->EnableWindow(marked);
}

// Adds the marked rows to the block picked in the manager. The answer 1 matters: in add mode the
// manager reads anything else as "not handled" and adds the active view's stocks itself.
LRESULT CBlockBatch::OnCompileData(WPARAM code, LPARAM data) {
  if (code != 2 || !data) return 0;
  const std::vector<const StockUserInfo*> marked = RowStocks(m_list, true);
  GetPublicData()->ModifyBlockFile(reinterpret_cast<const char*>(data), AppendStocks, &marked, "", false);
  return 1;
}

BOOL CBlockBatch::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case AddButton: {
        // Passing `this` makes the dialog both parent and receiver of the chosen name; the adding
        // happens inside DoModal, so its result is not needed.
        CDlgBlockManager manager(BlockAddMode, this);
        manager.DoModal();
        return TRUE;
      }
      case MarkAll:
        MarkRows(1);
        return TRUE;
      case MarkNone:
        MarkRows(0);
        return TRUE;
      // The click on button 3 is consumed here and does not reach the base class.
      case 3:
        return TRUE;
      default:
        break;
    }
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

LRESULT CBlockBatch::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == tools::CompileDataMessage()) return OnCompileData(wParam, lParam);
  if (message == tools::CompileDragDataMessage()) {
    OnCheckChanged();
    return 0;
  }
  return CQelBaseDialog::WindowProc(message, wParam, lParam);
}

// ---- block calculation

CBlockCalDlg::CBlockCalDlg(CWnd* parent) : CQelBaseDialog(TemplateId, parent) {}

void CBlockCalDlg::DoDataExchange(CDataExchange* dx) {
  CQelBaseDialog::DoDataExchange(dx);
  DDX_Control(dx, ResultList, m_results);
}

void CBlockCalDlg::Enable(UINT id, bool on) {
  if (CWnd* item = GetDlgItem(id)) item->EnableWindow(on);
}

BOOL CBlockCalDlg::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  m_results.ShowWindow(SW_SHOW);
  if (auto* combo = static_cast<CComboBox*>(GetDlgItem(Operation))) {
    combo->ResetContent();
    // The order must follow BlockCalcOperation, since OnCommand stores the combo index directly as
    // the operation: 0 union, 1 difference, 2 intersection. Sorting the entries would break this.
    for (const char* entry : {"并集 (+)", "差集 (-)", "交集 (*)"}) combo->AddString(entry);
    combo->SetCurSel(0);
  }
  AddTwoColumns(m_results, "股票代码", 80, "股票名称", 80);
  m_results.SetExtendedStyle(m_results.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  m_results.DeleteAllItems();
  Enable(Calculate, false);
  Enable(RemoveResult, false);
  Enable(AddToBlock, false);
  Enable(ChooseSecond, true);
  if (CWnd* first = GetDlgItem(ChooseFirst)) first->SetFocus();
  // FALSE tells the dialog manager that the focus was set here; TRUE would move it to the default
  // control.
  return FALSE;
}

void CBlockCalDlg::OnChooseGroup(int group) {
  // Set before DoModal, because OnCompileData uses it to decide what the arriving name is for.
  m_pending = group;
  CDlgBlockManager manager(BlockChooseMode, this);
  if (manager.DoModal() == IDOK) {
    // A new first block makes the listed result outdated, so the result goes and its two buttons
    // are switched off.
    if (group == 1) {
      m_results.DeleteAllItems();
      Enable(ChooseFirst, true);
      Enable(RemoveResult, false);
      Enable(AddToBlock, false);
      SetDlgItemText(ResultLabel, "计算结果:");
    }
    Enable(ChooseSecond, true);
  }
  // The flags are not reset anywhere, so once both blocks were chosen, even a cancelled choice
  // enables the button again.
  if (m_firstChosen && m_secondChosen) Enable(Calculate, true);
}

// The labels are the storage for the two names: OnCalculate reads them back from there. For group
// 3 all result rows, not just a selected one, are added to the named block.
LRESULT CBlockCalDlg::OnCompileData(WPARAM code, LPARAM data) {
  if (code != 2 || !data) return 0;
  const CString name = reinterpret_cast<const char*>(data);
  switch (m_pending) {
    case 1:
      SetDlgItemText(FirstLabel, name);
      m_firstChosen = true;
      return 0;
    case 2:
      SetDlgItemText(SecondLabel, name);
      m_secondChosen = true;
      return 0;
    case 3: {
      const std::vector<const StockUserInfo*> stocks = RowStocks(m_results, false);
      GetPublicData()->ModifyBlockFile(name, AppendStocks, &stocks, "", false);
      return 1;
    }
    default:
      return 0;
  }
}

// With A = {1,2,3} and B = {3,4} the union is 1,2,3,4, the difference 1,2 and the intersection 3.
// An unknown operation returns A.
std::vector<StockUserInfo*> CBlockCalDlg::Combine(const CString& first, const CString& second, int operation) {
  CPublicData* data = GetPublicData();
  std::vector<StockUserInfo*> a, b;
  data->LoadBlockStocks(&a, first, false, nullptr, nullptr);
  data->LoadBlockStocks(&b, second, false, nullptr, nullptr);
  // For a block with itself, union and intersection are the block and the difference is empty, so
  // no codes need comparing.
  if (first.CompareNoCase(second) == 0) {
    if (operation == BlockDifference) a.clear();
    return a;
  }
  // Membership is tested by code against the block files, not by comparing the loaded pointers.
  const std::vector<CodeInfo> inA = tools::BlockFileCodes(first), inB = tools::BlockFileCodes(second);
  std::vector<StockUserInfo*> result;
  switch (operation) {
    case BlockUnion:
      result = a;
      for (StockUserInfo* stock : b)
        if (!tools::BlockHolds(inA, stock->codeInfo)) result.push_back(stock);
      break;
    case BlockDifference:
      for (StockUserInfo* stock : a)
        if (!tools::BlockHolds(inB, stock->codeInfo)) result.push_back(stock);
      break;
    case BlockIntersection:
      // Walks B, so the result follows the order of the second block.
      for (StockUserInfo* stock : b)
        if (tools::BlockHolds(inA, stock->codeInfo)) result.push_back(stock);
      break;
    default:
      result = a;
      break;
  }
  return result;
}

void CBlockCalDlg::OnCalculate() {
  Enable(Calculate, false);
  // Needed although the button starts disabled: changing the operation enables it before any block
  // is chosen.
  if (!m_firstChosen || !m_secondChosen) {
    const char* text = !m_firstChosen && !m_secondChosen ? "请选择两个股票组合!"
                       : !m_firstChosen                  ? "请选择组合一!"
                                                         : "请选择组合二!";
    MessageBox(text, "提示：", MB_OK | MB_ICONINFORMATION);
    Enable(ChooseFirst, true);
    return;
  }
  CString first, second;
  GetDlgItemText(FirstLabel, first);
  GetDlgItemText(SecondLabel, second);
  const std::vector<StockUserInfo*> result = Combine(first, second, m_operation);
  CString line;
  line.Format("计算结果:共 %4d 只股票", static_cast<int>(result.size()));
  SetDlgItemText(ResultLabel, line);
  m_results.DeleteAllItems();
  if (!result.empty()) {
    Enable(RemoveResult, true);
    Enable(AddToBlock, true);
  }
  for (StockUserInfo* stock : result) InsertStockRow(m_results, stock, ResultRowIcon);
  Enable(ChooseFirst, true);
  Enable(ChooseSecond, true);
}

// Deletes the selected row or, when none is selected, offers to clear the whole list. The label is
// rewritten with the current count in each case, also after a refusal.
void CBlockCalDlg::OnRemoveResult() {
  POSITION position = m_results.GetFirstSelectedItemPosition();
  const int selected = position ? m_results.GetNextSelectedItem(position) : -1;
  if (selected < 0) {
    if (MessageBox("确认要删除全部的结果？", "提示", MB_YESNOCANCEL | MB_ICONINFORMATION) == IDYES) {
      m_results.DeleteAllItems();
      Enable(ChooseFirst, true);
      Enable(ChooseSecond, true);
      Enable(RemoveResult, false);
      Enable(AddToBlock, false);
    }
  } else {
    m_results.DeleteItem(selected);
    int next = selected;
    // The row that moved up gets the selection. Deleting row 4 of 5 leaves 4 rows, so row 3 is
    // taken; deleting the sole row gives -1 and no selection.
    if (next >= m_results.GetItemCount()) next = m_results.GetItemCount() - 1;
    if (next >= 0) {
      m_results.SetItemState(next, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      m_results.SetSelectionMark(next);
    }
  }
  CString line;
  line.Format("删除结果:还有 %4d 只股票", m_results.GetItemCount());
  SetDlgItemText(ResultLabel, line);
  if (m_results.GetItemCount() == 0) {
    Enable(RemoveResult, false);
    Enable(AddToBlock, false);
  }
}

void CBlockCalDlg::OnAddToBlock() {
  if (m_results.GetItemCount() == 0) {
    MessageBox("没有要加入到板块的股票!", "提示", MB_OK | MB_ICONINFORMATION);
    return;
  }
  m_pending = 3;
  CDlgBlockManager manager(BlockSaveMode, this);
  manager.DoModal();
}

BOOL CBlockCalDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == Operation && code == CBN_SELCHANGE) {
    Enable(Calculate, true);
    const int chosen = static_cast<int>(SendDlgItemMessage(Operation, CB_GETCURSEL, 0, 0));
    // CB_GETCURSEL answers -1 without a selection; the range check then keeps the previous
    // operation.
    if (chosen >= BlockUnion && chosen <= BlockIntersection) m_operation = chosen;
    return TRUE;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case ChooseFirst:
        OnChooseGroup(1);
        return TRUE;
      case ChooseSecond:
        OnChooseGroup(2);
        return TRUE;
      case Calculate:
        OnCalculate();
        return TRUE;
      case RemoveResult:
        OnRemoveResult();
        return TRUE;
      case AddToBlock:
        OnAddToBlock();
        return TRUE;
      default:
        break;
    }
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

LRESULT CBlockCalDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == tools::CompileDataMessage()) return OnCompileData(wParam, lParam);
  return CQelBaseDialog::WindowProc(message, wParam, lParam);
}

/*
 * Runs a two-step wizard that edits the instruments of a stock block. The first page picks a
 * category and a block, or takes the name of a new one; the second moves instruments between a
 * found list and a chosen list. Next carries the block name from the first page to the second, and
 * finishing writes the chosen list through ModifyBlockFile. The pages keep their state in their
 * controls and in a few public fields, which the wizard sets before creating them and reads at the
 * end. RunBlockWizard passes block and category in and out, and InstallBlockWizard registers it
 * with its callers.
 */
#include "quotation/settings/BlockWizard.h"

#include <string.h>

#include <algorithm>
#include <set>

#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/helpers/BlockFiles.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/settings/ListBoxRows.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/reports/CoolTab.h"
#include "quotation/tools/BlockManager.h"
#include "quotation/tools/ToolSupport.h"

// Also the section name looked up in UsrDefblock.def, so a changed text would no longer find the
// blocks listed there.
const char* const blockwizard::UserCategory = "自定义板块";
// Stands for no section: FillBlocks answers it by searching the folder for block files.
const char* const blockwizard::AllCategory = "全部板块";
// Put first under the user category, whether or not the file lists it, and left out of the list of
// all blocks.
const char* const blockwizard::SelfBlock = "自选板块";

namespace blockwizard_local {

using listboxrows::ListAdd;
using listboxrows::ListCount;
using listboxrows::ListData;
using listboxrows::ListText;

constexpr int Margin = 10;
struct Market {
  const char* name;
  uint16_t type;
};
// The type is compared with the top four bits of an exchange's market type. The first entry is the
// one selected at the start.
const Market Markets[] = {{"股票", 0x1000}, {"港股", 0x2000}, {"期货", 0x4000},
                          {"外盘", 0x5000}, {"外汇", 0x8000}, {"黄金", 0x6000}};

CString BlockFolder() { return GetSystemPath(FolderKind::Block); }

// The list control's rows.
int ViewCount(HWND list) { return ListView_GetItemCount(list); }
// The buffer holds 127 characters and the terminator; a longer text is cut, and a row that does
// not exist gives an empty string.
CString ViewText(HWND list, int row) {
  char text[128] = {};
  ListView_GetItemText(list, row, 0, text, sizeof text);
  return text;
}
// Inserting at the current count appends. The cast is needed because LVITEM has a non-const text
// pointer, though an insertion just reads it.
void ViewAdd(HWND list, const CString& text) {
  LVITEM item{};
  item.mask = LVIF_TEXT;
  item.iItem = ViewCount(list);
  item.pszText = const_cast<char*>(static_cast<const char*>(text));
  ListView_InsertItem(list, &item);
}
// The control reports the new selection at once with LVN_ITEMCHANGED, so a call from the block
// page re-enters its OnNotify before returning.
void ViewSelect(HWND list, int row) {
  ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}
void ViewClear(HWND list) { ListView_DeleteAllItems(list); }
// Returns -1 when no row is selected.
int ViewSelected(HWND list) { return ListView_GetNextItem(list, -1, LVNI_SELECTED); }

}  // namespace blockwizard_local

using namespace blockwizard_local;

// Gives "code name", or the code alone when there is no name. The lists compare these texts to
// spot an instrument already held, so the code must stay in front.
CString blockwizard::RowText(const StockUserInfo* stock) {
  if (!stock) return CString();
  CString text = stock->GetCode();
  const CString name = stock->GetName();
  if (!name.IsEmpty()) text += " " + name;
  return text;
}

// ---- step 1: the block

BOOL VPKBlockPPageBlock::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  // The name can be typed just for a new block; NewBlock enables the edit.
  if (CWnd* name = GetDlgItem(blockwizard::NameEdit)) name->EnableWindow(FALSE);
  FillCategories();
  return TRUE;
}

// Lists the two fixed categories, then the sections of block.def, and selects the one in
// `category`, or the first row when there is no match.
void VPKBlockPPageBlock::FillCategories() {
  HWND list = ::GetDlgItem(GetSafeHwnd(), blockwizard::CategoryList);
  ViewClear(list);
  ViewAdd(list, blockwizard::UserCategory);
  ViewAdd(list, blockwizard::AllCategory);
  CStringArray sections;
  CPublicData::GetIniSectionKeys(nullptr, sections, BlockFolder() + "block.def", "");
  // Sections named like a fixed category are passed over, so neither appears twice.
  for (INT_PTR i = 0; i < sections.GetSize(); ++i)
    if (sections[i] != blockwizard::UserCategory && sections[i] != blockwizard::AllCategory) ViewAdd(list, sections[i]);
  int chosen = 0;
  for (int row = 0; row < ViewCount(list); ++row)
    if (ViewText(list, row) == category) chosen = row;
  // When this row differs from `category`, the notification already fills the block list through
  // ChooseCategory. The call below fills it again, which adds no duplicates since FillBlocks
  // clears the list first.
  ViewSelect(list, chosen);
  category = ViewText(list, chosen);
  FillBlocks(category);
}

// Takes the names from one of three sources, depending on the category. An empty argument means
// the category selected in the list, and with none selected the block list stays empty.
void VPKBlockPPageBlock::FillBlocks(const CString& given) {
  HWND list = ::GetDlgItem(GetSafeHwnd(), blockwizard::BlockList);
  ViewClear(list);
  CString chosen = given;
  if (chosen.IsEmpty()) {
    HWND categories = ::GetDlgItem(GetSafeHwnd(), blockwizard::CategoryList);
    const int row = ViewSelected(categories);
    if (row < 0) return;
    chosen = ViewText(categories, row);
  }
  std::vector<CString> names;
  if (chosen == blockwizard::UserCategory) {
    names.push_back(blockwizard::SelfBlock);
    CStringArray keys;
    CPublicData::GetIniSectionKeys(blockwizard::UserCategory, keys, BlockFolder() + "UsrDefblock.def", "");
    for (INT_PTR i = 0; i < keys.GetSize(); ++i)
      if (keys[i] != blockwizard::SelfBlock) names.push_back(keys[i]);
  } else if (chosen == blockwizard::AllCategory) {
    WIN32_FIND_DATA found{};
    HANDLE search = ::FindFirstFile(BlockFolder() + "*.blk", &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        // In a do-while loop, continue goes on to the condition, so the next file is still
        // fetched.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        CString title = found.cFileName;
        // Drops the extension: in "abc.blk" the last dot is at 3, which leaves "abc".
        title = title.Left(title.ReverseFind('.'));
        if (title != blockwizard::SelfBlock) names.push_back(title);
      } while (::FindNextFile(search, &found));
      ::FindClose(search);
    }
    // The order of a folder search depends on the file system, so the names are sorted. The other
    // two sources keep the order of their files.
    std::sort(names.begin(), names.end(), [](const CString& a, const CString& b) { return a.Compare(b) < 0; });
  } else {
    CStringArray keys;
    CPublicData::GetIniSectionKeys(chosen, keys, BlockFolder() + "block.def", "");
    for (INT_PTR i = 0; i < keys.GetSize(); ++i) names.push_back(keys[i]);
  }
  for (const CString& name : names) ViewAdd(list, name);
  // Selecting the row leads through OnNotify to ChooseBlock, which sets the name edit as well.
  // After NewBlock the name is empty, so a refill does not select a block over the new one.
  for (int row = 0; row < ViewCount(list); ++row)
    if (ViewText(list, row) == blockName) ViewSelect(list, row);
}

std::vector<CString> VPKBlockPPageBlock::Blocks() const {
  std::vector<CString> names;
  HWND list = ::GetDlgItem(GetSafeHwnd(), blockwizard::BlockList);
  for (int row = 0; row < ViewCount(list); ++row) names.push_back(ViewText(list, row));
  return names;
}

// Leaves newBlock and the typed name alone, so a category chosen after NewBlock can become the new
// block's group in OnOK.
void VPKBlockPPageBlock::ChooseCategory(const CString& chosen) {
  if (chosen.IsEmpty()) return;
  if (CWnd* name = GetDlgItem(blockwizard::NameEdit)) name->EnableWindow(FALSE);
  category = chosen;
  FillBlocks(category);
}

// Ends a new block begun before: the flag is cleared and the typed name is overwritten.
void VPKBlockPPageBlock::ChooseBlock(const CString& block) {
  if (block.IsEmpty()) return;
  if (CWnd* name = GetDlgItem(blockwizard::NameEdit)) name->EnableWindow(FALSE);
  blockName = block;
  newBlock = false;
  SetDlgItemText(blockwizard::NameEdit, blockName);
}

// Empties blockName, so the name comes from the edit when TakeName is called.
void VPKBlockPPageBlock::NewBlock() {
  if (CWnd* name = GetDlgItem(blockwizard::NameEdit)) name->EnableWindow(TRUE);
  SetDlgItemText(blockwizard::NameEdit, "新建板块");
  blockName.Empty();
  newBlock = true;
}

// Reads the edit for a new block and trims it, so a name of spaces comes back empty and Next
// refuses it. For an existing block the name set by ChooseBlock is returned.
CString VPKBlockPPageBlock::TakeName() {
  if (newBlock) {
    GetDlgItemText(blockwizard::NameEdit, blockName);
    blockName.Trim();
  }
  return blockName;
}

BOOL VPKBlockPPageBlock::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->code == static_cast<UINT>(LVN_ITEMCHANGED)) {
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
    // The control also reports lost selection and changes of focus. Just the step from unselected
    // to selected counts, so one click acts once.
    if ((change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED) && change->iItem >= 0) {
      HWND list = header->hwndFrom;
      const CString text = ViewText(list, change->iItem);
      if (header->idFrom == static_cast<UINT_PTR>(blockwizard::CategoryList)) {
        // Selecting the current category again changes nothing. This also spares a second filling
        // when FillCategories selects the row that is already current.
        if (text != category) ChooseCategory(text);
      } else if (header->idFrom == static_cast<UINT_PTR>(blockwizard::BlockList)) {
        ChooseBlock(text);
      }
    }
  }
  return CQelBaseDialog::OnNotify(wParam, lParam, result);
}

BOOL VPKBlockPPageBlock::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == blockwizard::NewBlockButton && HIWORD(wParam) == BN_CLICKED) {
    NewBlock();
    return TRUE;
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

// ---- step 2: the instruments

BOOL VPKBlockPPageT::OnInitDialog() {
  // The order matters: FillKinds reads the selected market, and ListFound reads the kinds and the
  // field. Selecting by CB_SETCURSEL sends no CBN_SELCHANGE, so both are called directly.
  CQelBaseDialog::OnInitDialog();
  for (const Market& market : Markets) {
    const int at = static_cast<int>(
        SendDlgItemMessage(blockwizard::MarketCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(market.name)));
    // The type is attached at the index the combo returned, so text and type stay together
    // wherever the combo placed the row.
    SendDlgItemMessage(blockwizard::MarketCombo, CB_SETITEMDATA, at, market.type);
  }
  SendDlgItemMessage(blockwizard::MarketCombo, CB_SETCURSEL, 0, 0);
  FillKinds();
  for (const char* field : {"代码", "名称"})
    SendDlgItemMessage(blockwizard::FieldCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(field));
  SendDlgItemMessage(blockwizard::FieldCombo, CB_SETCURSEL, 0, 0);
  ListFound(false);
  return TRUE;
}

// Rebuilds the kinds for the selected market. The first row carries 0, which ListFound takes as
// all kinds.
void VPKBlockPPageT::FillKinds() {
  SendDlgItemMessage(blockwizard::KindCombo, CB_RESETCONTENT, 0, 0);
  const int all =
      static_cast<int>(SendDlgItemMessage(blockwizard::KindCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("全部")));
  SendDlgItemMessage(blockwizard::KindCombo, CB_SETITEMDATA, all, 0);
  const int market = static_cast<int>(SendDlgItemMessage(blockwizard::MarketCombo, CB_GETCURSEL, 0, 0));
  const uint16_t marketClass =
      market >= 0 ? static_cast<uint16_t>(SendDlgItemMessage(blockwizard::MarketCombo, CB_GETITEMDATA, market, 0)) : 0;
  for (CQVBourseInfo* bourse : AllBourseInfo()) {
    const uint16_t type = static_cast<uint16_t>(bourse->marketType);
    // With futures selected, an exchange of type 0x4100 passes, as its top four bits give 0x4000.
    // Type 0x1400 and types from 0xF000 up are left out.
    if ((type & 0xF000) != marketClass || type == 0x1400 || type >= 0xF000) continue;
    // The second limit keeps the index within the kinds array even if the count is larger.
    for (int k = 0; k < bourse->kindCount && k < KindSlotCount; ++k) {
      // The length is bounded by the field's size, as a name that fills the field may have no
      // terminating zero.
      const CString name(bourse->kinds[k].name,
                         static_cast<int>(strnlen(bourse->kinds[k].name, sizeof bourse->kinds[k].name)));
      if (name.IsEmpty() || bourse->kinds[k].stockCount == 0) continue;
      const int at = static_cast<int>(SendDlgItemMessage(blockwizard::KindCombo, CB_ADDSTRING, 0,
                                                         reinterpret_cast<LPARAM>(static_cast<const char*>(name))));
      // Kept as 16 unsigned bits and turned back into a short by ListFound: 0x8100 goes in as
      // 33024 and comes out as -32512, the same bits.
      SendDlgItemMessage(blockwizard::KindCombo, CB_SETITEMDATA, at, static_cast<uint16_t>(bourse->kinds[k].type));
    }
  }
  SendDlgItemMessage(blockwizard::KindCombo, CB_SETCURSEL, 0, 0);
}

// Lists the instruments of the selected kind, or of all listed kinds. With `filtered` false the
// text in the filter edit is ignored, so a change of market or kind starts with the full list.
void VPKBlockPPageT::ListFound(bool filtered) {
  HWND found = ::GetDlgItem(GetSafeHwnd(), blockwizard::FoundList);
  ::SendMessage(found, LB_RESETCONTENT, 0, 0);
  CString filter;
  if (filtered) GetDlgItemText(blockwizard::FilterEdit, filter);
  filter.Trim();
  // Index 1 is the name, the second field added in OnInitDialog.
  const bool byName = SendDlgItemMessage(blockwizard::FieldCombo, CB_GETCURSEL, 0, 0) == 1;
  std::vector<short> kinds;
  const int chosen = static_cast<int>(SendDlgItemMessage(blockwizard::KindCombo, CB_GETCURSEL, 0, 0));
  const short chosenType =
      chosen >= 0 ? static_cast<short>(SendDlgItemMessage(blockwizard::KindCombo, CB_GETITEMDATA, chosen, 0)) : 0;
  if (chosenType) {
    kinds.push_back(chosenType);
  } else {
    const int count = static_cast<int>(SendDlgItemMessage(blockwizard::KindCombo, CB_GETCOUNT, 0, 0));
    // Starts at 1 because row 0 is the entry for all kinds and has no type of its own.
    for (int i = 1; i < count; ++i)
      kinds.push_back(static_cast<short>(SendDlgItemMessage(blockwizard::KindCombo, CB_GETITEMDATA, i, 0)));
  }
  // a market's kind of all its instruments ("黄金全部") holds those of its
  // other kinds again: each instrument is listed once
  std::set<StockUserInfo*> listed;
  for (short kind : kinds)
    for (StockUserInfo* stock : tools::KindStocks(kind)) {
      const CString text = blockwizard::RowText(stock);
      // By code, just the code is searched; by name, the whole row text is, so a filter can match
      // the code there too. A match may lie anywhere in the text, and an empty filter lets
      // everything pass.
      if (!filter.IsEmpty() && (byName ? text : stock->GetCode()).Find(filter) < 0) continue;
      if (listed.insert(stock).second) ListAdd(found, text, stock);
    }
}

// Tells whether a chosen row begins with the text, ignoring case: "000001" matches the row "000001
// X". An empty text matches any row, so LoadBlock tests for that first.
bool VPKBlockPPageT::ChosenHasPrefix(const CString& text) const {
  HWND chosen = ::GetDlgItem(GetSafeHwnd(), blockwizard::ChosenList);
  for (int row = 0; row < ListCount(chosen); ++row) {
    const CString held = ListText(chosen, row);
    if (held.GetLength() >= text.GetLength() && held.Left(text.GetLength()).CompareNoCase(text) == 0) return true;
  }
  return false;
}

// Replaces the chosen list with the block's instruments. The list is cleared before the name is
// tested, so an empty name leaves it empty.
void VPKBlockPPageT::LoadBlock(const CString& name) {
  HWND chosen = ::GetDlgItem(GetSafeHwnd(), blockwizard::ChosenList);
  ::SendMessage(chosen, LB_RESETCONTENT, 0, 0);
  if (name.IsEmpty()) return;
  std::vector<StockUserInfo*> stocks;
  ReadBlockStocks(&stocks, name);
  for (StockUserInfo* stock : stocks) {
    const CString text = blockwizard::RowText(stock);
    if (!text.IsEmpty() && !ChosenHasPrefix(text)) ListAdd(chosen, text, stock);
  }
}

// Moves one row or all rows between the two lists, along with the instrument pointer held as item
// data. A row the target already holds is not added again but still leaves the source.
void VPKBlockPPageT::Move(bool toChosen, bool all) {
  HWND from = ::GetDlgItem(GetSafeHwnd(), toChosen ? blockwizard::FoundList : blockwizard::ChosenList);
  HWND to = ::GetDlgItem(GetSafeHwnd(), toChosen ? blockwizard::ChosenList : blockwizard::FoundList);
  auto moveRow = [&](int row) {
    const CString text = ListText(from, row);
    void* data = ListData<void*>(from, row);
    bool held = false;
    // The same prefix test as in ChosenHasPrefix, but on the target list, which may be either of
    // the two. It is needed because ListFound also lists instruments that are already chosen.
    for (int r = 0; r < ListCount(to) && !held; ++r) {
      const CString other = ListText(to, r);
      held = other.GetLength() >= text.GetLength() && other.Left(text.GetLength()).CompareNoCase(text) == 0;
    }
    int at = -1;
    if (!held) at = ListAdd(to, text, data);
    return at;
  };
  if (all) {
    // Rows are copied first and the source cleared afterwards, so the indexes do not shift during
    // the walk.
    for (int row = 0; row < ListCount(from); ++row) moveRow(row);
    ::SendMessage(from, LB_RESETCONTENT, 0, 0);
    ::SendMessage(to, LB_SETCURSEL, 0, 0);
    return;
  }
  const int row = static_cast<int>(::SendMessage(from, LB_GETCURSEL, 0, 0));
  if (row < 0) return;
  const int at = moveRow(row);
  ::SendMessage(from, LB_DELETESTRING, row, 0);
  // Selects the row that moved up into the gap, or the new last row: after removing row 4 of 5,
  // min(4, 3) selects row 3. Repeated clicks thus work through the list.
  if (ListCount(from) > 0) ::SendMessage(from, LB_SETCURSEL, std::min(row, ListCount(from) - 1), 0);
  if (at >= 0) ::SendMessage(to, LB_SETCURSEL, at, 0);
}

// Moves the selected row up (-1) or down (1). Without a selection, or at the end of the list,
// nothing happens.
void VPKBlockPPageT::Shift(int step) {
  HWND chosen = ::GetDlgItem(GetSafeHwnd(), blockwizard::ChosenList);
  const int row = static_cast<int>(::SendMessage(chosen, LB_GETCURSEL, 0, 0));
  const int target = row + step;
  if (row < 0 || target < 0 || target >= ListCount(chosen)) return;
  const CString text = ListText(chosen, row);
  void* data = ListData<void*>(chosen, row);
  ::SendMessage(chosen, LB_DELETESTRING, row, 0);
  // The target still holds after the deletion: in a, b, c, moving row 0 by 1 leaves b, c, and
  // inserting at 1 gives b, a, c.
  ListAdd(chosen, text, data, target);
  ::SendMessage(chosen, LB_SETCURSEL, target, 0);
}

// Returns the instruments in row order, so the order set by Shift is the one passed on for saving.
// The pointers are those stored with the rows, and nothing here frees them.
std::vector<StockUserInfo*> VPKBlockPPageT::Chosen() const {
  std::vector<StockUserInfo*> stocks;
  HWND chosen = ::GetDlgItem(GetSafeHwnd(), blockwizard::ChosenList);
  for (int row = 0; row < ListCount(chosen); ++row)
    stocks.push_back(static_cast<StockUserInfo*>(ListData<void*>(chosen, row)));
  return stocks;
}

std::vector<CString> VPKBlockPPageT::FoundTexts() const {
  std::vector<CString> texts;
  HWND found = ::GetDlgItem(GetSafeHwnd(), blockwizard::FoundList);
  for (int row = 0; row < ListCount(found); ++row) texts.push_back(ListText(found, row));
  return texts;
}

// Combo boxes and list boxes use the same numbers for different notifications, so the control and
// the code are tested together.
BOOL VPKBlockPPageT::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == blockwizard::MarketCombo && code == CBN_SELCHANGE) {
    FillKinds();
    ListFound(false);
    return TRUE;
  }
  if (id == blockwizard::KindCombo && code == CBN_SELCHANGE) {
    ListFound(false);
    return TRUE;
  }
  if (id == blockwizard::FilterEdit && code == EN_CHANGE) {
    // Runs on each change of the text, so the list narrows while the user types.
    ListFound(true);
    return TRUE;
  }
  if (id == blockwizard::FoundList && code == LBN_DBLCLK) {
    Move(true, false);
    return TRUE;
  }
  if (id == blockwizard::ChosenList && code == LBN_DBLCLK) {
    Move(false, false);
    return TRUE;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case blockwizard::FilterButton:
        ListFound(true);
        return TRUE;
      case blockwizard::AddButton:
        Move(true, false);
        return TRUE;
      case blockwizard::AddAllButton:
        Move(true, true);
        return TRUE;
      case blockwizard::RemoveButton:
        Move(false, false);
        return TRUE;
      case blockwizard::RemoveAllButton:
        Move(false, true);
        return TRUE;
      case blockwizard::UpButton:
        Shift(-1);
        return TRUE;
      case blockwizard::DownButton:
        Shift(1);
        return TRUE;
      default:
        break;
    }
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

// ---- the wizard

VPKBlockWIZDlg::VPKBlockWIZDlg(CWnd* parent) : CQelBaseDialog(blockwizard::WizardTemplate, parent) {}

BOOL VPKBlockWIZDlg::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  // Must come before Create, which runs the page's OnInitDialog, where FillCategories and
  // FillBlocks select these names.
  blocks_.blockName = blockName;
  blocks_.category = category;
  blocks_.Create(blockwizard::BlockPageTemplate, this);
  stocks_.Create(blockwizard::StockPageTemplate, this);
  titles_[0] = "选择板块";
  titles_[1] = "选择股票";
  CRect client;
  GetClientRect(&client);
  // Both pages take the same place. A client height of 400 gives pages from 10 to 360, leaving 40
  // pixels free below them.
  for (CWnd* page : {static_cast<CWnd*>(&blocks_), static_cast<CWnd*>(&stocks_)})
    page->SetWindowPos(nullptr, Margin, Margin, client.Width() - 2 * Margin, client.Height() - 50, SWP_NOZORDER);
  stocks_.ShowWindow(SW_HIDE);
  blocks_.ShowWindow(SW_SHOW);
  step_ = 0;
  if (CWnd* back = GetDlgItem(blockwizard::BackButton)) back->EnableWindow(FALSE);
  if (CWnd* next = GetDlgItem(blockwizard::NextButton)) next->EnableWindow(TRUE);
  if (CWnd* finish = GetDlgItem(blockwizard::FinishButton)) finish->EnableWindow(FALSE);
  return TRUE;
}

// Switches the visible page, the title and the buttons together. The step must be 0 or 1, as it
// also indexes titles_.
void VPKBlockWIZDlg::ShowStep(int step) {
  step_ = step;
  blocks_.ShowWindow(step == 0 ? SW_SHOW : SW_HIDE);
  stocks_.ShowWindow(step == 1 ? SW_SHOW : SW_HIDE);
  SetWindowText(titles_[step]);
  if (CWnd* back = GetDlgItem(blockwizard::BackButton)) back->EnableWindow(step > 0);
  if (CWnd* next = GetDlgItem(blockwizard::NextButton)) next->EnableWindow(step < 1);
  if (CWnd* finish = GetDlgItem(blockwizard::FinishButton)) finish->EnableWindow(step == 1);
}

// Leaves the first page once there is a name; an empty one gives a message and the step stays.
void VPKBlockWIZDlg::Next() {
  const CString name = blocks_.TakeName();
  if (name.IsEmpty()) {
    ::MessageBox(GetSafeHwnd(), "请输入或选择维护的板块", "提示", MB_OK);
    return;
  }
  // LoadBlock overwrites the chosen list. Going back and then forward with the same name therefore
  // keeps the changes made there, while another name loads that block.
  if (name != blockName) stocks_.LoadBlock(name);
  blockName = name;
  // Set before ShowStep, which puts this text into the window's title.
  titles_[1] = name + "维护";
  ShowStep(1);
}

void VPKBlockWIZDlg::Back() {
  if (step_ > 0) ShowStep(step_ - 1);
}

BOOL VPKBlockWIZDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == blockwizard::NextButton) {
    Next();
    return TRUE;
  }
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == blockwizard::BackButton) {
    Back();
    return TRUE;
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

// Takes the results from the pages and writes the block. With no instrument chosen or no name
// nothing is written, yet the dialog still closes with IDOK.
void VPKBlockWIZDlg::OnOK() {
  blockName = blocks_.TakeName();
  category = blocks_.category;
  const std::vector<StockUserInfo*> chosen = stocks_.Chosen();
  if (!chosen.empty() && !blockName.IsEmpty()) {
    // True when the category is a section of block.def rather than one of the two fixed entries.
    const bool system = category != blockwizard::UserCategory && category != blockwizard::AllCategory;
    // A new block is registered under its category, or under the user category when a fixed entry
    // was selected. For an existing block the group is empty, so a new block made under "全部板块"
    // goes to "自定义板块".
    const CString group = blocks_.newBlock ? (system ? category : CString(blockwizard::UserCategory)) : CString();
    // A vector of pointers does not convert to a vector of const pointers, so the list is copied.
    std::vector<const StockUserInfo*> stocks(chosen.begin(), chosen.end());
    // the block made (or emptied), registered when new, then its instruments
    GetPublicData()->ModifyBlockFile(blockName, 2, nullptr, group, system);
    GetPublicData()->ModifyBlockFile(blockName, 1, &stocks, "", system);
  }
  CQelBaseDialog::OnOK();
}

// Both strings are input and output: they preselect the rows on the first page and receive the
// final names. After a cancel they keep their old values and false is returned.
bool RunBlockWizard(CWnd* parent, CString& block, CString& category) {
  VPKBlockWIZDlg wizard(parent);
  wizard.blockName = block;
  wizard.category = category;
  if (wizard.DoModal() != IDOK) return false;
  block = wizard.blockName;
  category = wizard.category;
  return true;
}

// The block manager and the tab bar get the same function pointer, so the signature of
// RunBlockWizard has to fit both. Until this has run, neither has been given the wizard from here.
void InstallBlockWizard() {
  CDlgBlockManager::SetBlockWizard(&RunBlockWizard);
  cooltab::SetBlockWizard(&RunBlockWizard);
}

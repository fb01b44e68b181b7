/*
 * Lets the user choose an instrument, or in CategoryMode a category or block, and acts on it as
 * m_wMode says. The left list or the tree picks a group whose instruments fill the right list;
 * OnListNotify turns such a choice into a fill or, in CategoryMode, into a write to m_pRecord.
 * Instruments from the right list, dropped records and OK all go through CarryOut. m_filling mutes
 * the left list's notifications while code fills it, so the fill methods must be bracketed by it.
 */
#include "quotation/tools/SelectStock.h"

#include <string.h>

#include <vector>

#include "formulary/engine/LineRecords.h"
#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/DisplayRequest.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/FrameServices.h"
#include "quotation/tools/ToolSupport.h"
#include "quotation/views/ViewCutPage.h"

namespace {

constexpr int SelPlainKind = 4, SelBlocksKind = 8, SelChooseKind = 2;
// Block kinds for GetBlockNames, unlike the three values above, which are list styles.
constexpr int SelUserKind = 241, SelSystemKind = 242;
constexpr uint16_t SelBlockCodeType = 0x1401;

// Only the top four bits count: 0x1100 and 0x1200 match, 0x1100 and 0x4000 don't.
bool SelSameMarket(uint16_t a, uint16_t b) { return (a & 0xF000) == (b & 0xF000); }

const char* SelInstrumentWord(uint16_t type) {
  switch (type & 0xF000) {
    case 0x4000:
    case 0x5000:
    case 0x6000:
      return "合约";
    case 0x8000:
      return "货币";
    default:
      return "股票";
  }
}

}  // namespace

CDlgSelStock::CDlgSelStock(CWnd* parent) : CQelBaseDialog(TemplateId, parent) {}

void CDlgSelStock::DoDataExchange(CDataExchange* dx) {
  CQelBaseDialog::DoDataExchange(dx);
  DDX_QelControl(dx, RightList, m_right);
  DDX_QelControl(dx, LeftList, m_left);
  DDX_Control(dx, Tabs, m_tab);
  DDX_Control(dx, Tree, m_tree);
}

// A code type of 0 means no restriction, so blocks are offered then too.
bool CDlgSelStock::OffersBlocks() const { return m_wCodeType == 0 || SelSameMarket(m_wCodeType, 0x1000); }

// The data is a kind's type, or 0 for a row known only by its text, such as a block. OnNotify
// later tells the two apart by it. The 9 is the image index, as in the tree.
void CDlgSelStock::AddLeftRow(const CString& text, LPARAM data) {
  m_left.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, m_left.GetItemCount(), text, 0, 0, 9, data);
}

void CDlgSelStock::SelectFirst(CListCtrl& list) {
  if (list.GetItemCount() == 0) return;
  list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // Set along with the item state because UpdateOkButton and OnOK go by the mark, not by the
  // highlighted row.
  list.SetSelectionMark(0);
}

void CDlgSelStock::FillCategories(bool excludeIndexKinds) {
  for (CQVBourseInfo* market : AllBourseInfo()) {
    const auto key = static_cast<uint16_t>(market->marketType);
    if (key == 0x1400 || (key & 0xF000) == 0xF000) continue;
    if (m_wCodeType && !SelSameMarket(key, m_wCodeType)) continue;
    // Both limits are needed: kindCount tells how many kinds there are, KindSlotCount keeps the
    // index within the table whatever that count says.
    for (int k = 0; k < market->kindCount && k < KindSlotCount; ++k) {
      const KindRecord& kind = market->kinds[k];
      // The name field has a fixed size and may be full with no terminator, so its length is
      // bounded by the field.
      CString name(kind.name, static_cast<int>(strnlen(kind.name, sizeof kind.name)));
      name.Trim();
      const auto type = static_cast<uint16_t>(kind.type);
      // Kinds without a name or without stocks get no row.
      if (name.IsEmpty() || GetKindStockCount(kind.type) <= 0) continue;
      if (excludeIndexKinds && (type == 0x1100 || type == 0x1200)) continue;
      AddLeftRow(name, type);
    }
  }
}

void CDlgSelStock::FillBlockNames(int kind) {
  CStringArray names;
  GetPublicData()->GetBlockNames(kind, &names, nullptr);
  for (INT_PTR i = 0; i < names.GetSize(); ++i) AddLeftRow(names[i], 0);
}

// Each row keeps a plain pointer to its stock and doesn't own it, so the stocks must outlive the
// list's rows. OnOK casts the row's data back to that pointer. A stock with no name shows its
// code.
void CDlgSelStock::FillRightWithStocks(const std::vector<StockUserInfo*>& stocks) {
  m_right.DeleteAllItems();
  for (StockUserInfo* stock : stocks) {
    CString text = stock->GetName();
    if (text.IsEmpty()) text = stock->GetCode();
    m_right.InsertItem(LVIF_TEXT | LVIF_PARAM, m_right.GetItemCount(), text, 0, 0, 0, reinterpret_cast<LPARAM>(stock));
  }
  SelectFirst(m_right);
}

void CDlgSelStock::FillRightWithBlock(const CString& name) {
  std::vector<StockUserInfo*> stocks;
  GetPublicData()->LoadBlockStocks(&stocks, name, false, nullptr, nullptr);
  FillRightWithStocks(stocks);
}

BOOL CDlgSelStock::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  CRect left;
  m_left.GetWindowRect(&left);
  ScreenToClient(&left);
  // The tree and the left list share one rectangle; ChangeTab shows one and hides the other.
  m_tree.MoveWindow(&left);
  m_tree.ShowWindow(SW_HIDE);
  m_left.SetListStyle(SelPlainKind);
  if (m_wMode & CategoryMode) m_right.ShowWindow(SW_HIDE);
  else m_right.SetListStyle(SelChooseKind);
  CString title;
  title.Format((m_wMode & OverlayMode) ? "叠加%s" : "选择%s", SelInstrumentWord(m_wCodeType));
  SetWindowText(title);
  // Sections become the tree's top items and their keys the children. The tree is filled once
  // here, and ChangeTab only shows it again.
  if (OffersBlocks()) {
    m_sections.RemoveAll();
    const CString file = CPublicData::GetBlockDefPath(true);
    CPublicData::GetIniSectionKeys(nullptr, m_sections, file, nullptr);
    for (INT_PTR s = 0; s < m_sections.GetSize(); ++s) {
      HTREEITEM root = m_tree.InsertItem(m_sections[s], 9, 9);
      CStringArray keys;
      CPublicData::GetIniSectionKeys(m_sections[s], keys, file, nullptr);
      for (INT_PTR k = 0; k < keys.GetSize(); ++k) m_tree.InsertItem(keys[k], 9, 9, root);
    }
  }
  // Without this, selecting the first row below would pass through OnNotify as a user's choice and
  // write to the caller's record.
  m_filling = true;
  if ((m_wMode & CategoryMode) && m_pRecord) {
    // Only these four bits choose the list: flags of 0x1235 give 0x200.
    const uint32_t listMode = m_pRecord->flags & 0x0F00;
    // The exact types 0x1100 and 0x1200 are left out unless the record's kind is 272.
    const bool exclude = m_pRecord->kind != 272;
    m_left.DeleteAllItems();
    const char* text = "系统分类";
    switch (listMode) {
      case 0x200:
        text = "系统板块";
        FillBlockNames(SelSystemKind);
        break;
      case 0x300:
        text = "自定板块";
        FillBlockNames(SelUserKind);
        break;
      case 0x800:
        text = "自定板块/系统板块";
        FillBlockNames(SelSystemKind);
        FillBlockNames(SelUserKind);
        break;
      case 0x900:
        text = "所有分类";
        FillCategories(exclude);
        FillBlockNames(SelSystemKind);
        FillBlockNames(SelUserKind);
        break;
      default:
        FillCategories(exclude);
        break;
    }
    m_tab.InsertItem(0, text);
    if (listMode >= 0x200) m_left.SetListStyle(SelBlocksKind);
    SelectFirst(m_left);
    m_filling = false;
  } else {
    int count = 0;
    for (const char* text : {"系统分类", "系统板块", "自定板块"}) m_tab.InsertItem(count++, text);
    const bool overlay = (m_wMode & OverlayMode) && OffersBlocks();
    // The fourth tab exists only in this case, which is why index 3 can be chosen below.
    if (overlay) m_tab.InsertItem(count++, "叠加大盘");
    m_filling = false;
    m_tab.SetCurSel(overlay ? 3 : 0);
    // Called directly, since SetCurSel sends no TCN_SELCHANGE.
    ChangeTab(overlay ? 3 : 0);
  }
  Layout();
  UpdateOkButton();
  return TRUE;
}

// Rebuilds both lists for a tab: 0 shows categories, 1 the block tree, 2 the user's own blocks and
// 3 the overlay entry. Both lists are emptied first, so rows of the previous tab never mix with
// the new ones.
void CDlgSelStock::ChangeTab(int index) {
  if (m_tab.GetCurSel() != index) m_tab.SetCurSel(index);
  m_filling = true;
  m_left.DeleteAllItems();
  m_right.DeleteAllItems();
  if (index == 1) {
    m_left.ShowWindow(SW_HIDE);
    CRect left;
    m_left.GetWindowRect(&left);
    ScreenToClient(&left);
    m_tree.MoveWindow(&left);
    m_tree.ShowWindow(SW_SHOW);
    HTREEITEM root = m_tree.GetRootItem();
    HTREEITEM child = root ? m_tree.GetChildItem(root) : nullptr;
    if (root) m_tree.Expand(root, TVE_EXPAND);
    if (child) {
      m_tree.SelectItem(child);
      // Filled by hand because SelectItem reports a change with action 0, which OnNotify ignores.
      if (OffersBlocks()) FillRightWithBlock(m_tree.GetItemText(child));
    }
    m_tree.SetFocus();
  } else {
    m_tree.ShowWindow(SW_HIDE);
    m_left.ShowWindow(SW_SHOW);
    m_left.SetListStyle(index == 3 ? SelBlocksKind : SelPlainKind);
    if (index == 2) FillBlockNames(SelUserKind);
    else if (index == 3) AddLeftRow(OverlayEntry, 0);
    else FillCategories(false);
    SelectFirst(m_left);
  }
  m_filling = false;
  // the first row's instruments, as choosing it does
  if (index != 1 && m_left.GetItemCount() > 0) {
    // m_filling muted the selection of the first row, so its choice is passed on here. The low
    // word holds the code and the high word the type: type 0x1101 on tab 0 gives 0x11010004. The
    // text must live until the call returns, as only its address is passed.
    const CString text = m_left.GetItemText(0, 0);
    const auto type = static_cast<uint16_t>(m_left.GetItemData(0));
    if (index == 0) OnListNotify(MAKEWPARAM(4, type), reinterpret_cast<LPARAM>(text.GetString()));
    else if (index == 2) OnListNotify(MAKEWPARAM(4, 0), reinterpret_cast<LPARAM>(text.GetString()));
    else OnListNotify(8, reinterpret_cast<LPARAM>(text.GetString()));
  }
  UpdateOkButton();
}

void CDlgSelStock::UpdateOkButton() {
  // A mark of -1 means no row. The tree counts only while visible, because it keeps its selected
  // item when hidden.
  const bool any = m_left.GetSelectionMark() >= 0 || m_right.GetSelectionMark() >= 0 ||
                   (m_tree.IsWindowVisible() && m_tree.GetSelectedItem());
  if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(any);
}

// The modes are tested in a fixed order, so with several bits set overlay wins over opening and
// opening over writing. Only writing closes the dialog here. A result of 0 can mean that there was
// no stock, no active page, no record or no fitting mode.
int CDlgSelStock::CarryOut(StockUserInfo* stock) {
  if (!stock) return 0;
  if (m_wMode & OverlayMode) {
    CViewCutPage* page = tools::ActivePage();
    if (!page) return 0;
    qshell::ViewStockRecord record;
    record.view = page;
    record.stock = stock;
    // SendMessage returns after the page has handled the message, so the record may live on the
    // stack.
    page->SendMessage(qshell::ViewStockMessage, qshell::ViewStockFlag, reinterpret_cast<LPARAM>(&record));
    return 1;
  }
  if (m_wMode & OpenMode) {
    CompileDragData record;
    tools::MakeCodeRecord(record, stock->codeInfo);
    return tools::SendDragToFrame(4096, record);
  }
  if (m_wMode & WriteCodeMode) {
    if (!m_pRecord) return 0;
    m_pRecord->code = stock->codeInfo;
    EndDialog(IDOK);
    return 1;
  }
  return 0;
}

// The code decides what the data is: for 2 it is a stock pointer, for 4 and 8 the address of a
// text. Code 4 also carries a kind's type in its high word. The test for 2 must therefore come
// before the data is read as text.
LRESULT CDlgSelStock::OnListNotify(WPARAM code, LPARAM data) {
  UpdateOkButton();
  if (code == 515) {
    if (m_wMode & CategoryMode) EndDialog(IDOK);
    return 0;
  }
  if (code == 2) return CarryOut(reinterpret_cast<StockUserInfo*>(data));
  const CString text = data ? reinterpret_cast<const char*>(data) : "";
  if (LOWORD(code) == 4) {
    const auto type = static_cast<uint16_t>(HIWORD(code));
    if (m_wMode & CategoryMode) {
      if (m_pRecord) m_pRecord->code.type = static_cast<short>(type);
      return 0;
    }
    CString tabText;
    TCITEM item{};
    char buffer[64] = {};
    item.mask = TCIF_TEXT;
    item.pszText = buffer;
    item.cchTextMax = sizeof buffer;
    // Code 4 also comes from the tab of the user's own blocks, where the type is 0 and the text is
    // a block name. The tab's caption tells this case from a real kind.
    if (m_tab.GetCurSel() == 2 && m_tab.GetItem(2, &item)) tabText = buffer;
    if (tabText == "自定板块") {
      FillRightWithBlock(text);
      return 0;
    }
    FillRightWithStocks(tools::KindStocks(static_cast<short>((type & 0xFF00) | (type & 0x00FF))));
    return 0;
  }
  if (LOWORD(code) == 8) {
    if ((m_wMode & OverlayMode) && text.CompareNoCase(OverlayEntry) == 0) {
      std::vector<StockUserInfo*> indexes;
      for (const char* index : {"1A0001", "2A01  "})
        if (StockUserInfo* stock = FindStock(index, 0, FindFlag::Code, 0)) indexes.push_back(stock);
      FillRightWithStocks(indexes);
      // FillRightWithStocks has selected the first row; that is undone so that only the index
      // matching the current stock ends up selected.
      for (int row = 0; row < m_right.GetItemCount(); ++row) m_right.SetItemState(row, 0, LVIS_SELECTED);
      m_right.SetSelectionMark(-1);
      CViewCutPage* page = tools::ActivePage();
      const StockUserInfo* current = page ? page->GetCurrentStock() : nullptr;
      const int market = current ? (current->codeInfo.type & 0xFF00) : 0;
      // The row follows the order of the two codes above. A current stock of type 0x1105 masks to
      // 0x1100 and selects row 0; other markets, or no current stock, select nothing.
      const int row = market == 0x1100 ? 0 : market == 0x1200 ? 1 : -1;
      if (row >= 0 && row < m_right.GetItemCount()) {
        m_right.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_right.SetSelectionMark(row);
      }
      return 0;
    }
    if (!(m_wMode & CategoryMode)) {
      FillRightWithBlock(text);
    } else if (m_pRecord) {
      memset(m_pRecord->name, 0, sizeof m_pRecord->name);
      // A name as long as the field leaves no terminator, so readers must bound it by the field's
      // size. The memset clears what a longer earlier name left behind.
      memcpy(m_pRecord->name, text.GetString(), std::min<size_t>(text.GetLength(), sizeof m_pRecord->name));
      m_pRecord->code.type = static_cast<short>(SelBlockCodeType);
    }
  }
  return 0;
}

LRESULT CDlgSelStock::OnDragData(WPARAM code, LPARAM data) {
  // the left list's own drags carry a cursor position
  if (code == 0 || code == 1) return 0;
  if (!data) return 0;
  if (!tools::ActiveFrame()) return 1;
  const CodeInfo key = tools::RecordCode(*reinterpret_cast<const CompileDragData*>(data));
  StockUserInfo* stock = FindStockInfo(&key, true);
  CarryOut(stock);
  // CarryOut may already have ended the dialog in WriteCodeMode; the flag is tested so that it
  // isn't ended again.
  if (StateFlags() & QelContinueModal) EndDialog(IDOK);
  return reinterpret_cast<LRESULT>(tools::ActiveFrame()->GetSafeHwnd());
}

void CDlgSelStock::OnOK() {
  const int mark = m_right.GetSelectionMark();
  // The mark is checked against the row count before its data is cast to a stock. In CategoryMode
  // the right list is hidden, so OK just closes and the record keeps what OnListNotify wrote.
  if (mark >= 0 && mark < m_right.GetItemCount() && m_right.IsWindowVisible()) {
    const bool writes = (m_wMode & WriteCodeMode) != 0;
    CarryOut(reinterpret_cast<StockUserInfo*>(m_right.GetItemData(mark)));
    if (writes && !(StateFlags() & QelContinueModal)) return;
  }
  EndDialog(IDOK);
}

BOOL CDlgSelStock::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == Tabs && header->code == TCN_SELCHANGE) {
    ChangeTab(m_tab.GetCurSel());
    *result = 0;
    return TRUE;
  }
  if (header && header->idFrom == Tree && header->code == TVN_SELCHANGED) {
    const auto* change = reinterpret_cast<const NMTREEVIEW*>(lParam);
    // Action 0 marks a selection made by code rather than by mouse or keyboard; ChangeTab fills
    // the right list itself in that case.
    if (change->action != 0) {
      m_right.DeleteAllItems();
      HTREEITEM item = m_tree.GetSelectedItem();
      if (item) {
        // Only an item without children names a block. A section just unfolds and leaves the right
        // list empty.
        if (!m_tree.ItemHasChildren(item)) FillRightWithBlock(m_tree.GetItemText(item));
        m_tree.Expand(item, TVE_EXPAND);
      }
    }
    *result = 0;
    return TRUE;
  }
  if (header && header->idFrom == LeftList && header->code == LVN_ITEMCHANGED && !m_filling) {
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
    // Only a change from unselected to selected counts, so losing the selection or moving the
    // focus doesn't fill the right list again.
    if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED) &&
        !(change->uOldState & LVIS_SELECTED)) {
      m_left.SetSelectionMark(change->iItem);
      const CString text = m_left.GetItemText(change->iItem, 0);
      const auto type = static_cast<uint16_t>(m_left.GetItemData(change->iItem));
      const int tab = m_tab.GetCurSel();
      // A row with a type is a kind. A row of type 0 goes as code 4 on the tab of the user's own
      // blocks and as code 8 elsewhere, such as for blocks in CategoryMode, where the record must
      // get a name.
      const bool category = type != 0 || ((m_wMode & CategoryMode) == 0 && tab == 2);
      OnListNotify(category ? MAKEWPARAM(4, type) : 8, reinterpret_cast<LPARAM>(text.GetString()));
    }
  }
  return CQelBaseDialog::OnNotify(wParam, lParam, result);
}

void CDlgSelStock::Layout() {
  CRect client;
  GetClientRect(&client);
  CWnd* ok = GetDlgItem(IDOK);
  CWnd* cancel = GetDlgItem(IDCANCEL);
  if (!ok || !cancel || client.IsRectEmpty()) return;
  // Measured once, before the first move, so later calls reuse the original sizes and the left
  // list keeps its width when the dialog grows.
  if (!m_buttonWidth) {
    CRect button, left;
    ok->GetWindowRect(&button);
    m_left.GetWindowRect(&left);
    m_buttonWidth = button.Width();
    m_buttonHeight = button.Height();
    m_leftWidth = left.Width();
  }
  const int margin = 2;
  // For buttons 24 high in a client 400 high, the tab is 27 high, the lists run from 35 to 370 and
  // the buttons start at 374.
  const int tabHeight = m_buttonHeight - 3 > 0 ? m_buttonHeight - 3 + 6 : 20;
  m_tab.MoveWindow(margin, margin, client.Width() - 2 * margin, tabHeight);
  const int top = margin + tabHeight + 6;
  const int bottom = client.bottom - margin - m_buttonHeight - 4;
  const bool whole = (m_wMode & CategoryMode) != 0;
  // In CategoryMode the left list takes the full width: a client 500 wide gives 488, from 6 to
  // 494. Otherwise a left width of 150 puts the right list from 160 to 494.
  const int leftWidth = whole ? client.Width() - 2 * margin - 8 : m_leftWidth;
  const CRect left(margin + 4, top, margin + 4 + leftWidth, bottom);
  m_left.MoveWindow(&left);
  m_tree.MoveWindow(&left);
  m_right.MoveWindow(left.right + 4, top, client.right - margin - 4 - (left.right + 4), bottom - top);
  const int y = client.bottom - margin - m_buttonHeight;
  cancel->MoveWindow(client.right - margin - 4 - m_buttonWidth, y, m_buttonWidth, m_buttonHeight);
  ok->MoveWindow(client.right - margin - 8 - 2 * m_buttonWidth, y, m_buttonWidth, m_buttonHeight);
}

BOOL CDlgSelStock::PreTranslateMessage(MSG* msg) {
  // Asked first, so a key the wizard takes never reaches the dialog's own key handling.
  if (tools::OpenKeyboardWizardOnKey(this, msg)) return TRUE;
  return CQelBaseDialog::PreTranslateMessage(msg);
}

LRESULT CDlgSelStock::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == QelListNotify) return OnListNotify(wParam, lParam);
  if (message == tools::CompileDragDataMessage()) return OnDragData(wParam, lParam);
  if (message == WM_SIZE) {
    const LRESULT result = CQelBaseDialog::WindowProc(message, wParam, lParam);
    // A size message can arrive during creation, before the controls are attached.
    if (::IsWindow(m_left.GetSafeHwnd())) Layout();
    return result;
  }
  return CQelBaseDialog::WindowProc(message, wParam, lParam);
}

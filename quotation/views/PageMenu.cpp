// The page's context menu: loaded from the page menus and completed for
// what the page shows (the block sub-menu, the table's own items, the
// self-block item, the window operations of an embedded page).
#include <string.h>

#include <vector>

#include "quotation/chart/ChartItems.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/grid/QVGridCtrl.h"
#include "quotation/views/BlockMenu.h"
#include "quotation/views/FinanceView.h"
#include "quotation/views/InsertContent.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/ViewCutPage.h"

namespace {

using namespace pagemenu;

// The position of the first item whose text contains `text` (exactly
// equals it with `exact`), or -1.
int FindItemByText(CMenu* menu, const char* text, bool exact) {
  // Only this level of the menu is searched, and the first match wins. The text is compared as
  // stored, so an exact match has to include an ampersand or shortcut text if the item has one.
  if (!menu) return -1;
  for (int at = 0; at < menu->GetMenuItemCount(); ++at) {
    CString item;
    menu->GetMenuString(at, item, MF_BYPOSITION);
    if (exact ? item == text : item.Find(text) >= 0) return at;
  }
  return -1;
}

// A pop-up item reports the id -1 and a separator 0, so a search for an ordinary command id passes
// over both and does not look inside sub-menus.
int FindItemById(CMenu* menu, UINT id) {
  if (!menu) return -1;
  for (int at = 0; at < menu->GetMenuItemCount(); ++at)
    if (menu->GetMenuItemID(at) == id) return at;
  return -1;
}

// The new item goes before the one now at `position`, so callers adding several items use rising
// positions to keep them in order.
void InsertItem(CMenu* menu, int position, UINT id, const char* text) {
  menu->InsertMenu(position, MF_BYPOSITION | MF_STRING, id, text);
}

void InsertSeparator(CMenu* menu, int position) { menu->InsertMenu(position, MF_BYPOSITION | MF_SEPARATOR); }

// Gives an empty string instead of null, because KindOfGrid passes the result straight to strcmp.
const char* GridClassName(CWnd* grid) {
  CRuntimeClass* runtime = grid ? grid->GetRuntimeClass() : nullptr;
  return runtime && runtime->m_lpszClassName ? runtime->m_lpszClassName : "";
}

// The report tables that bring items of their own.
enum class ReportGrid { Other, Intensity, Phase, TechSort };

// The match is on the exact runtime class name, so a derived class with a runtime class of its own
// counts as Other, as does a page without a table.
ReportGrid KindOfGrid(CWnd* grid) {
  const char* name = GridClassName(grid);
  if (strcmp(name, "CGridIntensityReport") == 0) return ReportGrid::Intensity;
  if (strcmp(name, "CGridPhaseReport") == 0) return ReportGrid::Phase;
  if (strcmp(name, "CGridTechSortResult") == 0) return ReportGrid::TechSort;
  return ReportGrid::Other;
}

// The instrument is in the self-selected block.
bool InSelfBlock(const StockUserInfo* stock) {
  // Asks LoadBlockStocks about one code and uses only the number it returns: above 0 counts as
  // found. An empty configured name falls back to blockmenu::SelfBlock, and no instrument gives
  // false.
  CPublicData* data = GetPublicData();
  if (!stock || !data) return false;
  CString name = data->GetSelfBlockName();
  if (name.IsEmpty()) name = blockmenu::SelfBlock;
  CodeInfo code = stock->codeInfo;
  return data->LoadBlockStocks(nullptr, name, true, &code, nullptr) > 0;
}

}  // namespace

// The listed ids move to their successor, so 24300 becomes 24301. None of the results is itself a
// case, so mapping an id twice gives the same as mapping it once.
UINT pagemenu::MapMenuId(UINT id) {
  switch (id) {
    case 24100:
    case 24200:
    case 24300:
    case 24310:
    case 24400:
    case 24410:
    case 24500:
    case 24600:
    case 24610:
      return id + 1;
    default:
      return id;
  }
}

// Only TableMenu is told apart; another requested value leads to the page's own menu. An embedded
// page gets the page menu even when the table menu was asked for, and the finance menu id is
// returned unmapped.
UINT CViewCutPage::PageMenuId(UINT requested) {
  if (requested == pagemenu::TableMenu)
    return pagemenu::MapMenuId(IsEmbeddedView() ? pagemenu::PageMenu : pagemenu::TableMenu);
  if (dynamic_cast<CQVGraphicFinanceView*>(this)) return pagemenu::FinanceMenu;
  return pagemenu::MapMenuId(pagemenu::PageMenu);
}

// Edits the loaded pop-up in place. Positions shift with each insert and delete, so items are
// looked up just before use, and the fixed positions further down count on the steps above them
// having run. `menuId` is the id that PageMenuId returned.
void CViewCutPage::CompletePageMenu(CMenu* popup, UINT menuId) {
  if (!popup) return;
  // the block sub-menu: every block the instrument can be added to
  const int blocks = FindItemByText(popup, pagemenu::AddToBlockText, true);
  if (blocks >= 0)
    if (CMenu* sub = popup->GetSubMenu(blocks)) {
      // the resource's placeholder gives way to the blocks
      if (sub->GetMenuItemCount() == 1 && sub->GetMenuState(0, MF_BYPOSITION) & MF_SEPARATOR)
        sub->DeleteMenu(0, MF_BYPOSITION);
      BuildBlockMenu(sub, blockmenu::UserBlocksToAdd);
    }

  CWnd* grid = GetTableGrid();
  if (IsReportPage()) {
    auto* table = dynamic_cast<CQVGridCtrl*>(grid);
    // Fixed rows are headings and don't count: one row in all with one fixed row is an empty
    // table. A grid that is no CQVGridCtrl is treated as empty too.
    const bool rows = table && table->GetRowCount() > table->GetFixedRowCount();
    const int batch = FindItemById(popup, pagemenu::BatchAddCommand);
    if (batch >= 0) {
      if (!rows) {
        // an empty table is filled from a file instead
        InsertItem(popup, batch, pagemenu::ImportCommand, pagemenu::ImportText);
        // Deleted by command because the insert has just pushed the batch item from `batch` to
        // `batch + 1`.
        popup->DeleteMenu(pagemenu::BatchAddCommand, MF_BYCOMMAND);
      } else if ((displayRequest.flags & 0xF00) == 0x300) {
        // a user block's report: its own block operations
        CString blockName = blockmenu::SelfBlock;
        // The block's name is taken from the frame's caption. Without a frame it stays
        // blockmenu::SelfBlock, and an empty caption gives ExportText.
        if (CWnd* frame = GetActivePageFrame()) {
          CString caption;
          frame->GetWindowText(caption);
          blockName = caption.IsEmpty() ? CString(pagemenu::ExportText) : caption;
        }
        // The three items go in ahead of the batch item, which stays in the menu: with `batch` at
        // 4 they take 4, 5 and 6, and the batch item moves to 7.
        InsertItem(popup, batch, pagemenu::RemoveFromBlockCommand, pagemenu::RemoveFromBlockText);
        InsertItem(popup, batch + 1, pagemenu::BlockNameCommand, blockName);
        InsertItem(popup, batch + 2, pagemenu::ImportCommand, pagemenu::ImportText);
        popup->DeleteMenu(pagemenu::SelfBlockCommand, MF_BYCOMMAND);
      }
    }
  }
  if (GetRuntimeClass() && strcmp(GetRuntimeClass()->m_lpszClassName, "CViewDetail") == 0) {
    const int batch = FindItemByText(popup, pagemenu::BatchAddText, false);
    if (batch >= 0) popup->DeleteMenu(batch, MF_BYPOSITION);
  }

  const ReportGrid kind = KindOfGrid(grid);
  if (menuId == pagemenu::TableMenu) {
    switch (kind) {
      case ReportGrid::Intensity:
        // The first item of the menu stays in place; the separator follows it at 1 and the table's
        // own items start at 2.
        InsertSeparator(popup, 1);
        InsertItem(popup, 2, pagemenu::IntensityCommand, pagemenu::IntensityText);
        InsertItem(popup, 3, pagemenu::TimeStocksCommand, pagemenu::TimeStocksText);
        break;
      case ReportGrid::Phase:
        InsertSeparator(popup, 1);
        break;
      case ReportGrid::TechSort:
        InsertSeparator(popup, 1);
        InsertItem(popup, 2, pagemenu::TimeStocksCommand, pagemenu::TimeStocksText);
        // The command id is the one the intensity table uses under another text, so the id alone
        // does not say which kind of table the menu was opened on.
        InsertItem(popup, 3, pagemenu::IntensityCommand, pagemenu::ChangeIndicatorText);
        InsertItem(popup, 4, pagemenu::AddIndicatorCommand, pagemenu::AddIndicatorText);
        break;
      case ReportGrid::Other:
        break;
    }
  } else {
    auto* table = dynamic_cast<CQVGridCtrl*>(grid);
    // Without switchable field sets the fields item goes, and with it the item just before it.
    // That neighbour is deleted first, while `fields` still points right, and the test is `> 0`
    // because an item at position 0 has none before it.
    if (!table || !table->CanSwitchFieldSet()) {
      const int fields = FindItemByText(popup, pagemenu::FieldsText, false);
      if (fields > 0) popup->DeleteMenu(fields - 1, MF_BYPOSITION);
      popup->DeleteMenu(pagemenu::FieldsCommand, MF_BYCOMMAND);
    }
    // A fixed position, counted in the menu as the steps above have left it. Moving items in the
    // menu resource means checking this constant as well.
    const int at = pagemenu::ReportItemsPosition;
    switch (kind) {
      case ReportGrid::Intensity:
        InsertItem(popup, at, pagemenu::TimeStocksCommand, pagemenu::TimeStocksText);
        InsertItem(popup, at + 1, pagemenu::IntensityCommand, pagemenu::IntensityText);
        break;
      case ReportGrid::Phase:
        break;
      case ReportGrid::TechSort:
        InsertItem(popup, at, pagemenu::TimeStocksCommand, pagemenu::TimeStocksText);
        InsertItem(popup, at + 1, pagemenu::IntensityCommand, pagemenu::ChangeIndicatorText);
        InsertItem(popup, at + 2, pagemenu::AddIndicatorCommand, pagemenu::AddIndicatorText);
        break;
      case ReportGrid::Other:
        // These tables add nothing here, so the item just ahead of the insertion point is dropped.
        popup->DeleteMenu(at - 1, MF_BYPOSITION);
        break;
    }
  }

  // the self-block item says what Insert does for the current instrument
  if (FindItemByText(popup, pagemenu::AddToSelfText, false) >= 0 && InSelfBlock(GetCurrentStock()))
    popup->ModifyMenu(pagemenu::SelfBlockCommand, MF_BYCOMMAND | MF_STRING, pagemenu::SelfBlockCommand,
                      pagemenu::RemoveFromSelfText);

  // DeleteMenu also destroys a sub-menu hanging on the item, unlike the RemoveMenu call in
  // ShowPageMenu.
  const int unit = FindItemByText(popup, pagemenu::UnitOperationsText, false);
  if (unit >= 0) popup->DeleteMenu(unit, MF_BYPOSITION);

  CPublicData* data = GetPublicData();
  // The window items need the style bits 0x2, 0x4 and 0x1000000 all clear, an embedded page and
  // page style 2. A view style of 0x1 passes the bit tests, 0x5 does not.
  if (!(m_dwViewStyle & (0x2 | 0x1000000)) && IsEmbeddedView() && !(m_dwViewStyle & 0x4) && data &&
      data->IsPageStyle(2)) {
    popup->AppendMenu(MF_SEPARATOR);
    // The pop-up only borrows the sub-menu's handle, so the menu that owns it is a member and
    // outlives this call. The one from the last showing is destroyed before LoadMenu attaches a
    // new handle.
    windowMenu_.DestroyMenu();
    if (windowMenu_.LoadMenu(pagemenu::WindowMenu) && windowMenu_.GetSubMenu(0))
      popup->AppendMenu(MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(windowMenu_.GetSubMenu(0)->GetSafeHmenu()),
                        pagemenu::WindowOperationsText);
    BuildInsertContentMenu();
    if (CMenu* content = GetInsertContentMenu())
      popup->AppendMenu(MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(content->GetSafeHmenu()),
                        insertcontent::MenuText);
  }
}

void CViewCutPage::ShowPageMenu(UINT flags, int x, int y) {
  // `flags` carries the requested menu id. The id that comes back chooses both the resource to
  // load and the layout CompletePageMenu works on.
  const UINT id = PageMenuId(flags);
  CMenu menu;
  if (!menu.LoadMenu(id)) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return;
  CompletePageMenu(popup, id);
  // The active page frame is preferred as the menu's owner, then the frame that holds this page,
  // and last the page itself.
  CWnd* owner = GetActivePageFrame();
  if (!owner) owner = FindPageFrameWindow(this);
  TrackViewMenu(&menu, owner ? owner : this);
  // the borrowed pop-ups stay with their menus
  for (int at = popup->GetMenuItemCount() - 1; at >= 0; --at)
    if (popup->GetSubMenu(at)) {
      // Destroying a menu destroys the sub-menus in it, which would take windowMenu_'s pop-up and
      // the content menu along when `menu` goes out of scope. RemoveMenu only detaches them. They
      // are known by the texts CompletePageMenu appended them with, so both places must use the
      // same constants. Counting down keeps the remaining positions right after a removal.
      CString text;
      popup->GetMenuString(at, text, MF_BYPOSITION);
      if (text == pagemenu::WindowOperationsText || text == insertcontent::MenuText)
        popup->RemoveMenu(at, MF_BYPOSITION);
    }
}

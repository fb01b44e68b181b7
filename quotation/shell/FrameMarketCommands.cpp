// The page frames' market commands and their states.
#include "quotation/shell/FrameMarketCommands.h"

#include "quotation/chart/ChartSettings.h"
#include "quotation/controls/dialogs/SheetBases.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/CommandStates.h"
#include "quotation/shell/PageViews.h"

namespace qshell {
namespace {

// Made on first use: the page views install theirs while the program's
// objects are constructed.
MarketPageServices& MarketServices() {
  static MarketPageServices services;
  return services;
}

constexpr const char* CommonBlocksSection = "常用板块";
constexpr const char* UserBlocksSection = "自定义板块";
constexpr UINT FirstCommonBlockCommand = 26257, LastCommonBlockCommand = 26262;
// One above the first command of the range, so 26257 is accepted as a block command but adds
// nothing.
constexpr UINT FirstCommonBlock = 26258;
constexpr UINT FirstSystemBlockAdd = 26565, LastSystemBlockAdd = 26575;
constexpr UINT SystemBlockMenuCommand = 26263;
constexpr UINT SystemBlocksDialog = 29900;
constexpr int BlockColumn = 20;
constexpr int MarketHotBlockAnalysis = 144;

CString BlockFile(const char* name) { return GetSystemPath(FolderKind::Block) + name; }

bool HasPage(CQVChildFrame* frame) { return frame && MarketServices().hasPage && MarketServices().hasPage(frame); }

// The frame's page, else the market quote page's when it opens.
CQVChildFrame* FrameWithPage(CQVChildFrame* frame) {
  if (HasPage(frame)) return frame;
  const DocumentServices& documents = InstalledDocumentServices();
  CQVChildFrame* opened = documents.openSystemPage ? documents.openSystemPage(MarketQuotePage, true, 0) : nullptr;
  return HasPage(opened) ? opened : nullptr;
}

// The page's current instrument into the named block (written once).
void AddCurrentToBlock(CQVChildFrame* frame, const CString& block) {
  const StockUserInfo* stock = MarketServices().currentStock ? MarketServices().currentStock(frame) : nullptr;
  CPublicData* data = GetPublicData();
  // A missing service, no current instrument or an empty block name ends here, before the block
  // file is touched.
  if (!stock || !data || block.IsEmpty()) return;
  std::vector<const StockUserInfo*> stocks{stock};
  data->ModifyBlockFile(block, 1, &stocks, nullptr, false);
}

void RunTool(const char* name, CWnd* parent, int argument) {
  if (MarketServices().runToolDialog) MarketServices().runToolDialog(name, parent, argument);
  else WriteRunLog(CString("the tool dialog ") + name + " is not in this program");
}

}  // namespace

// Replaces the whole set, so an installer that changes one service must start from a copy of
// GetMarketPageServices().
void SetMarketPageServices(MarketPageServices services) { MarketServices() = std::move(services); }
const MarketPageServices& GetMarketPageServices() { return MarketServices(); }

UINT LastMarketCommand(const CQVChildFrame* frame) { return frame ? frame->m_nLastMarketCommand : 0; }

BOOL CreateFramePopupMenu(CMenu* menu) {
  if (!menu) return FALSE;
  HMENU popup = ::CreatePopupMenu();
  // On success `menu` owns the handle and destroys it with itself.
  return popup && menu->Attach(popup);
}

std::vector<CString> CommonBlockNames() {
  std::vector<CString> names;
  // The user's file comes first and so takes the lowest commands: with three keys there, 26261
  // (index 3) is the first key of block.def. A name in both files is listed twice.
  for (const char* file : {"UsrDefblock.def", "block.def"}) {
    CStringArray keys;
    ReadIniKeys(CommonBlocksSection, keys, BlockFile(file));
    for (INT_PTR i = 0; i < keys.GetSize(); ++i) names.push_back(keys[i]);
  }
  return names;
}

bool ResolveSystemBlock(UINT id, CString& name) {
  CStringArray sections;
  const CString file = BlockFile("block.def");
  // With no section named, the call yields the section names themselves.
  ReadIniKeys(nullptr, sections, file);
  UINT next = FirstSystemBlockCommand;
  // The count runs on across sections: with 3 keys in the first and 4 in the second, 26269 (offset
  // 4) is the second key of the second. Section order and the skipped section must match
  // AppendSystemBlockMenu, or a menu item would resolve to another block.
  for (INT_PTR s = 0; s < sections.GetSize(); ++s) {
    if (sections[s] == UserBlocksSection) continue;
    CStringArray keys;
    ReadIniKeys(sections[s], keys, file);
    for (INT_PTR k = 0; k < keys.GetSize(); ++k, ++next)
      if (next == id) {
        name = keys[k];
        return true;
      }
  }
  return false;
}

int AppendSystemBlockMenu(CMenu* menu, UINT firstId, bool skinned, const CString& checkText) {
  if (!menu || !menu->GetSafeHmenu()) return 0;
  CStringArray sections;
  const CString file = BlockFile("block.def");
  ReadIniKeys(nullptr, sections, file);
  // Returns before the separators are added, so a block.def without sections leaves the menu as it
  // was.
  if (sections.GetSize() == 0) return 0;
  if (skinned) {
    menu->AppendMenu(MF_SEPARATOR, 0, "无");
    menu->AppendMenu(MF_STRING, SystemBlocksDialog, "系统板块...");
    menu->AppendMenu(MF_SEPARATOR, 0, "无");
  } else {
    menu->AppendMenu(MF_SEPARATOR);
  }
  UINT id = firstId;
  int added = 0;
  for (INT_PTR s = 0; s < sections.GetSize(); ++s) {
    if (sections[s] == UserBlocksSection) continue;
    CStringArray keys;
    ReadIniKeys(sections[s], keys, file);
    CMenu popup;
    popup.CreatePopupMenu();
    for (INT_PTR k = 0; k < keys.GetSize(); ++k) {
      UINT flags = MF_STRING;
      // Items 20, 40 and so on open a new column.
      if (k >= BlockColumn && k % BlockColumn == 0) flags |= MF_MENUBREAK | MF_MENUBARBREAK;
      if (!checkText.IsEmpty() && keys[k].CompareNoCase(checkText) == 0) flags |= MF_CHECKED;
      popup.AppendMenu(flags, id++, keys[k]);
      ++added;
    }
    UINT flags = MF_POPUP | MF_STRING;
    // A section without keys still gets its entry but uses up no id.
    if (keys.GetSize() == 0) flags |= MF_GRAYED | MF_DISABLED;
    // the menu owns its pop-ups from here on
    menu->AppendMenu(flags, reinterpret_cast<UINT_PTR>(popup.Detach()), sections[s]);
  }
  return added;
}

BOOL OnFrameMarketCommand(CQVChildFrame* frame, UINT id) {
  if (!frame) return FALSE;
  // Kept before anything can return, so UpdateFrameMarketCommand can also check a command that
  // turns out to do nothing here.
  frame->m_nLastMarketCommand = id;
  // This command and the next two are settled before FrameWithPage, which could open the market
  // quote page for them.
  if (id == 27331) {
    CString item;
    item.Format("%i;%i", 272, 74);
    if (MarketServices().runItemCommand) MarketServices().runItemCommand(frame, item);
    return TRUE;
  }
  if (id == 27191) {
    RunTool("CCatchScreenDlg", frame, 0);
    return TRUE;
  }
  if (id == 26227) return TRUE;
  CQVChildFrame* target = FrameWithPage(frame);
  if (!target) return TRUE;
  if (id >= FirstCommonBlockCommand && id <= LastCommonBlockCommand) {
    const std::vector<CString> blocks = CommonBlockNames();
    // The values are unsigned, so the lower bound must be tested before the subtraction. A command
    // past the last name adds nothing.
    if (id >= FirstCommonBlock && id - FirstCommonBlock < blocks.size())
      AddCurrentToBlock(target, blocks[id - FirstCommonBlock]);
    return TRUE;
  }
  if (id >= FirstSystemBlockAdd && id <= LastSystemBlockAdd) {
    CString block;
    if (ResolveSystemBlock(id, block)) AddCurrentToBlock(target, block);
    return TRUE;
  }
  if (id == 27220) {
    RunTool("CDlgTableSetting", frame, 30842);
    return TRUE;
  }
  // These go to the market quote page even when the frame has a page of its own, and are dropped
  // when that page does not open.
  if (id >= 27221 && id <= 27280) {
    const DocumentServices& documents = InstalledDocumentServices();
    CQVChildFrame* quotes = documents.openSystemPage ? documents.openSystemPage(MarketQuotePage, true, 0) : nullptr;
    if (!HasPage(quotes)) return TRUE;
    target = quotes;
  }
  if (MarketServices().marketCommand) MarketServices().marketCommand(target, id);
  return TRUE;
}

void UpdateFrameMarketCommand(CQVChildFrame* frame, CCmdUI* cmd) {
  if (!cmd || !HasPage(frame)) return;
  CommandPageState page;
  ReadCommandPageState(frame, page);
  const UINT id = cmd->m_nID;
  if (page.pageKind == 15 && id >= 27818 && id <= 27868) {
    cmd->SetCheck(id == LastMarketCommand(frame) ? 1 : 0);
    return;
  }
  switch (id) {
    case SystemBlockMenuCommand:
      // Only a plain placeholder item is expanded; an entry with a pop-up of its own is left
      // alone.
      if (cmd->m_pMenu && !cmd->m_pSubMenu) {
        const UINT index = cmd->m_nIndex;
        AppendSystemBlockMenu(cmd->m_pMenu, AlternateSystemBlockCommand, false, CString());
        cmd->m_pMenu->DeleteMenu(SystemBlockMenuCommand, MF_BYCOMMAND);
        // the update loop goes on behind the new items
        cmd->m_nIndexMax = static_cast<UINT>(cmd->m_pMenu->GetMenuItemCount());
        // The blocks were appended at the menu's end and the placeholder removed from its index,
        // so the items after it moved up one. For a placeholder at 4 the index becomes 3, and the
        // loop's increment lands on the item now at 4.
        cmd->m_nIndex = index > 0 ? index - 1 : 0;
      }
      return;
    case 27332:
      cmd->SetCheck(page.largeTextTable ? 1 : 0);
      return;
    case 26233:
      cmd->Enable(page.storedKind != MarketHotBlockAnalysis);
      return;
    default:
      break;
  }
  // The flags hold the command with bit 0x100 set: 27321 (0x6AB9) is marked when they equal 27577
  // (0x6BB9).
  if (id >= 27321 && id <= 27331 && page.currentKind == 272) cmd->SetRadio((id | 0x100) == page.requestFlags);
}

void OnFrameIndexDisplay(CQVChildFrame* frame, UINT id) {
  if (HasPage(frame) && MarketServices().indexDisplay) MarketServices().indexDisplay(frame, id);
}

void OnFrameFinanceGraph(CQVChildFrame* frame, UINT id) {
  if (id == FinanceGraphCommand && HasPage(frame) && MarketServices().showFinanceGraph)
    MarketServices().showFinanceGraph(frame);
}

void UpdateFrameFinanceGraph(CQVChildFrame* frame, CCmdUI* cmd) {
  if (!cmd || cmd->m_nID != FinanceGraphCommand) return;
  const StockUserInfo* stock =
      HasPage(frame) && MarketServices().currentStock ? MarketServices().currentStock(frame) : nullptr;
  const short type = stock ? stock->codeInfo.type : 0;
  // The top four bits of the type are the market: 0x1101 passes, 0x2101 does not. Without a page
  // or an instrument the command is off.
  cmd->Enable(stock && (static_cast<uint16_t>(type) & 0xF000) == 0x1000 && !IsIndexCode(type));
}

}  // namespace qshell

#pragma once
// What the options dialog knows of its pages: the page ids, the list pages
// with the names of the lists whose columns they edit, and the option tree
// with its captions and the conditions under which an item is present.
// The page id of a list page is also the list id under which the list
// windows ask for their column page (message 1054) and recognise their own
// column notification (message 3036, wParam = page id).
#include <string>
#include <vector>

constexpr int kPageSystem = 0;
constexpr int kPageTradeBlock = 1;
constexpr int kPageTrade = 2;
constexpr int kPageEntryFlow = 3;
constexpr int kPageQuotation = 4;
constexpr int kPageOwnInstruments = 5;
constexpr int kPageTipsAndFeedback = 6;
constexpr int kPageStopPL = 7;
constexpr int kPageRisk = 8;
constexpr int kPageSystemStyle = 9;
constexpr int kPageFonts = 10;
constexpr int kPageColors = 11;
constexpr int kPageShortcuts = 13;

// The notification messages of the pages.
constexpr int kMsgSystemChanged = 3049;
constexpr int kMsgTradeBoardsChanged = 3104;
constexpr int kMsgTradePanelChanged = 3105;
constexpr int kMsgEntryFlowChanged = 3137;
constexpr int kMsgQuotationChanged = 3138;
constexpr int kMsgOwnInstrumentsChanged = 3074;
constexpr int kMsgTipsChanged = 3107;
constexpr int kMsgStopPLChanged = 3108;
constexpr int kMsgSystemStyleChanged = 3109;
constexpr int kMsgFontsChangedPage = 3148;
constexpr int kMsgColorsChangedPage = 3146;
constexpr int kMsgShortcutsChangedPage = 3139;
constexpr int kMsgListColumnsChanged = 3036;

// The notification groups the pages notify.
constexpr int kGroupMainWindow = 53;
constexpr int kGroupTradePanel = 16;
constexpr int kGroupEntryFlow = 17;
constexpr int kGroupLists = 8;
constexpr int kGroupShortcuts = 51;

// The name of the list whose columns the list page `pageId` edits; empty
// when the id has no list page.
std::string ListNameOfPage(int pageId);

// When an item of the option tree is present.
enum class TreeCondition { kAlways, kNotLinkMode, kMenuItem };

struct OptionTreeRow {
  int pageId;
  const char* key;
  bool menuText;        // the caption is the language manager's menu text of key
  const char* caption;  // the Chinese default
  int parent;           // page id of the parent item; -1 top level
  TreeCondition condition;
  int menuCommand;  // for kMenuItem
};

// The rows of the option tree in the order they are appended.
const std::vector<OptionTreeRow>& OptionTreeRows();

#pragma once
// The "插入内容" menu: the contents a cell of a composed page or a tabbed
// container can receive (quote tables, trend and K-line charts, detail
// tables, information panes). Each item is a command id, a text, the view
// class to create and the display request the new view starts from; page
// files store an item's id, and loading looks it up here. Also the menu
// flattener the page view's menus use. Built once, on first use, and kept
// until `DestroyInsertContentMenu`. Main thread only.
//
// Every id names one item: the gold information group takes ids of its own
// (40586 for its last entry, 40587 for its pop-up), so 40584 and 40585
// keep meaning "成交明细表" and "分价表" in stored page files.
#include <afxwin.h>
#include <stdint.h>

#include <functional>
#include <vector>

#include "quotation/chart/DisplayRequest.h"

namespace insertcontent {
constexpr int32_t FirstItemId = 40531;
constexpr int32_t LastItemId = 40595;
constexpr UINT UnitMenuId = 26042;
// A menu starts a new column after every so many entries.
constexpr UINT EntriesPerColumn = 15;
extern const char* const MenuText;  // "插入内容"
}  // namespace insertcontent

struct InsertContentItem {
  uint16_t flags = 0;
  int32_t id = 0;
  CString text;
  CString secondText;
  DisplayRequest request;
  // The name of the view class to create ("CViewReport", "CViewQuote",
  // "CViewDetail", "CViewRight"); `GetViewClass` gives its class.
  CString viewClass;
};

// Builds the items, the content pop-up and the id map; later calls do
// nothing.
void BuildInsertContentMenu();
// A fresh copy of the content pop-up; the copy made by the previous call
// (and its sub-menus) is destroyed.
CMenu* GetInsertContentMenu();
// The item of a command id, or null.
const InsertContentItem* FindInsertContent(int32_t id);
// Deletes the unit menu and every item (at the main frame's closing).
void DestroyInsertContentMenu();
// The unit menu (26042) whose first pop-up holds "插入内容"; null before
// the menu is built.
CMenu* GetUnitMenu();

// Registers an item under `id` (a later item of the same id replaces the
// earlier one) and, with a menu, appends its entry: a pop-up with
// `subMenu`, else a command. An entry after a non-zero multiple of
// fifteen entries starts a new column.
void AddInsertContentItem(int32_t id, const char* text, const DisplayRequest& request, const char* viewClass,
                          CMenu* menu, CMenu* subMenu, uint16_t flags = 0);

// How the report windows adjust a request for a detail table (112 the
// trades, 113 the price table); the report windows install it, and
// without it the request stays as it is.
void SetDetailRequestAdjuster(std::function<void(DisplayRequest&, int detailType)> adjuster);

// One entry of a flattened menu.
struct OutMenuInfo {
  char text[64];
  int32_t id;     // -1 for a sub-menu
  int16_t level;  // -1 for a sub-menu entry
  UINT state;
};
extern const char* const SeparatorText;  // "-"

// Appends the menu's entries to `list` in order: a sub-menu as an entry of
// id and level -1 followed by its own entries at level (its position + 1),
// never skipped; a command at `level`, skipped when `skipDisabled` and it
// is grayed or disabled; a separator as "-". `count` counts what was
// added. False without a menu.
bool ListMenuItems(std::vector<OutMenuInfo>& list, int& count, CMenu* menu, int16_t level, bool skipDisabled);

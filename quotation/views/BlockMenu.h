#pragma once
// The block menus of the pages and tables: the user blocks and the system
// blocks of "block.def" given consecutive command ids, and the way back from
// such an id to the block (its name and the code type its report uses).
// The lists are read fresh on every call, so the ids of a menu hold while
// "block.def" and the user block list do not change. Main thread only.
#include <afxwin.h>

struct DisplayRequest;

namespace blockmenu {
// First ids: the user blocks (at most 20) and the system blocks; with the
// alternate flag 26237 becomes 27476 and 26265 becomes 27497.
constexpr UINT UserBlocks = 26237, UserBlocksToAdd = 26258, AlternateUserBlocks = 27476;
constexpr UINT SystemBlocks = 26265, SystemBlocksToAdd = 26566, AlternateSystemBlocks = 27497;
constexpr UINT SystemBlockItem = 29900;  // "系统板块..."
constexpr int UserKind = 241, SystemKind = 242, AllKinds = 243;
constexpr int MostUserBlocks = 20;
// From the 21st item on every 20th item starts a new column.
constexpr int ColumnLength = 20;
constexpr const char* UserSection = "自定义板块";
constexpr const char* SelfBlock = "自选板块";
}  // namespace blockmenu

// Menu mode: appends the blocks of `firstId` to `menu` (a check mark on the
// item whose text equals `check`, ignoring case); with a section name only
// that section's system blocks, their ids counted on from the sections
// before it. The number of block items appended. A skinned menu's
// separators carry the text "无"; new popups belong to the menu.
int BuildBlockMenu(CMenu* menu, UINT firstId, const char* check = nullptr, bool alternate = false,
                   const char* section = nullptr, bool skinned = false);
// Resolve mode: the block of command `id` among the blocks of `kind` (241
// from 26237, 242 from 26265); empty when there is none. With a request the
// name goes into it and its code type becomes the one "ReportTabUsr.ini"
// (else "ReportTab.ini") gives the block's report under the request's
// market type (or `tabName` when not empty).
CString ResolveBlockCommand(UINT id, int kind, DisplayRequest* request, const char* tabName = nullptr);

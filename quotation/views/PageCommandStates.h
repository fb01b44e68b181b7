#pragma once
// What a page frame's active cut page reports to the frames' command
// states (its kind, its requests, its instrument, pane, period,
// auto-paging and its table's mode); installed in the shell with the
// program's page views.
class CWnd;

namespace qviews {
void InstallPageCommandStates();
// The auto-scroll mode of a page's table grid, -1 for none.
int TableAutoScrollMode(CWnd* grid);
// Whether a page's table grid shows large text (its style 0x100000).
bool TableHasLargeText(CWnd* grid);
}  // namespace qviews

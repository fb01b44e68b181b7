#pragma once
// Colours of the scheme in use for the client's lists, price tables and
// date controls, and the selection of a list row.
#include <afxcmn.h>

class CListCtlEx;

// Ordinary lists: per-cell colours cleared, right-aligned single-line text
// vertically centred, the row height, and the "clrList..." colours.
void ApplyListStyle(CListCtlEx* list, int rowHeight);
// The same with the price-table colours ("clrPrice...").
void ApplyPriceTableStyle(CListCtlEx* list, int rowHeight);
// The drop-down calendar of a date-time control in the scheme's colours.
void ApplyDateTimeColors(CDateTimeCtrl* ctrl);
// Selects and focuses one row; a negative index clears every selection.
// The selection mark is set to the index either way.
void SelectListItem(CListCtrl* list, int index);

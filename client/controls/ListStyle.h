#pragma once
// Colours of the scheme in use for the client's lists and price tables.
class CListCtlEx;

// Ordinary lists: per-cell colours cleared, right-aligned single-line text
// vertically centred, the row height, and the "clrList..." colours.
void ApplyListStyle(CListCtlEx* list, int rowHeight);
// The same with the price-table colours ("clrPrice...").
void ApplyPriceTableStyle(CListCtlEx* list, int rowHeight);

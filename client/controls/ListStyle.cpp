/*
 * Gives a list control and its header the colours of the current scheme. Both public functions run
 * the same routine and differ only in the table of colour names they hand it; the routine looks
 * each name up in the colour manager at the time of the call and passes the result to the list.
 */
#include "client/controls/ListStyle.h"

#include "client/controls/ListControl.h"
#include "client/foundation/ColorFontMgr.h"

namespace {

struct ListKeys {
  const char* even;
  const char* odd;
  const char* text;
  const char* selected;
  const char* border;
  const char* bk;
  const char* splitter;
  const char* headText;
  const char* headBk;
};

const ListKeys kListKeys = {"clrListEven", "clrListOdd",     "clrListText", "clrListSelected", "clrListBorder",
                            "clrListbk",   "clrListSpliter", "clrListText", "clrListHeadBk"};
// The header shares "clrPricebk" with the table body, so both have one background colour; ordinary
// lists name a separate one.
const ListKeys kPriceKeys = {"clrPriceEven", "clrPriceOdd",     "clrPriceText", "clrPriceSelected", "clrPriceBorder",
                             "clrPricebk",   "clrPriceSpliter", "clrText",      "clrPricebk"};

// Right-aligned, vertically centred, one line.
const UINT kCellFormat = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;

void ApplyStyle(CListCtlEx* list, int rowHeight, const ListKeys& k) {
  // Without a created window nothing is applied, so call this after the list exists.
  if (!list || !::IsWindow(list->GetSafeHwnd())) return;
  CColorMgr& colors = CColorMgr::Instance();
  list->ClearCellColors();
  list->SetTextFormat(kCellFormat);
  list->SetItemHeight(rowHeight);
  list->SetEvenRowColor(colors.GetColor(k.even));
  list->SetOddRowColor(colors.GetColor(k.odd));
  list->SetTextColor(colors.GetColor(k.text));
  list->SetSelectedColor(colors.GetColor(k.selected));
  list->SetBorderColor(colors.GetColor(k.border));
  list->SetBkColor(colors.GetColor(k.bk));
  list->SetGridLineColor(colors.GetColor(k.splitter));
  list->SetScrollBarColors(colors.GetColor("ScrollBarSpin"), colors.GetColor("ScrollBarBk"));
  // A list in the scheme's look scrolls by its drawn bars alone: the native
  // ones go out of sight instead of showing greyed beside them.
  if (!list->HasOwnScrollBars()) {
    list->SetOwnScrollBars();
    // SWP_FRAMECHANGED makes Windows recalculate the non-client area, where the native bars sit;
    // the other flags leave position, size, z-order and activation alone.
    list->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  CListHeaderCtrl& header = list->GetListHeader();
  header.SetTextColor(colors.GetColor(k.headText));
  header.SetBkColor(colors.GetColor(k.headBk));
  header.SetSplitterColor(colors.GetColor(k.splitter));
}

}  // namespace

void ApplyListStyle(CListCtlEx* list, int rowHeight) { ApplyStyle(list, rowHeight, kListKeys); }

void ApplyPriceTableStyle(CListCtlEx* list, int rowHeight) { ApplyStyle(list, rowHeight, kPriceKeys); }

/*
 * Colours a date control's drop-down calendar from the colour scheme and sets a list's selection,
 * doing nothing for a null control or one without a window.
 */
#include "client/foundation/ControlStyling.h"

#include "client/foundation/ColorFontMgr.h"

void ApplyDateTimeColors(CDateTimeCtrl* ctrl) {
  if (!ctrl || !::IsWindow(ctrl->GetSafeHwnd())) return;
  CColorMgr& colors = CColorMgr::Instance();
  ctrl->SetMonthCalColor(MCSC_TEXT, colors.GetColor("clrText"));
  ctrl->SetMonthCalColor(MCSC_TITLETEXT, colors.GetColor("clrText"));
  ctrl->SetMonthCalColor(MCSC_TITLEBK, colors.GetColor("DateCtrlTitleBk"));
  ctrl->SetMonthCalColor(MCSC_MONTHBK, colors.GetColor("clrbk"));
}

void SelectListItem(CListCtrl* list, int index) {
  if (!list || !::IsWindow(list->GetSafeHwnd())) return;
  if (index < 0) {
    for (int i = 0, n = list->GetItemCount(); i < n; ++i) list->SetItemState(i, 0, LVIS_SELECTED);
  } else {
    // Other rows keep their state, so in a multi-select list earlier selections remain; a call
    // with a negative index clears them first.
    list->SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  list->SetSelectionMark(index);
}

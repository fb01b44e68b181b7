#pragma once
// The client's list controls, from the sorting list to the image-column
// list: CSortListCtrl, CListControl and CListHeaderCtrl (ListCore.h),
// CScrollBarEx, CScrollListCtrl and CListCtlEx (ScrollList.h),
// CTreeListCtrl (TreeList.h), and CCustomListCtrl, CPosiListCtl,
// CMulLanListCtl and CColCtrlList (CustomLists.h).
#include "client/controls/CustomLists.h"

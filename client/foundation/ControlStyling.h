#pragma once
// Colours of the scheme in use for the client's date controls, and the
// selection of a list row (the lists' colours: client/controls/ListStyle.h).
#include <afxcmn.h>

// The drop-down calendar of a date-time control in the scheme's colours.
void ApplyDateTimeColors(CDateTimeCtrl* ctrl);
// Selects and focuses one row; a negative index clears every selection.
// The selection mark is set to the index either way.
void SelectListItem(CListCtrl* list, int index);

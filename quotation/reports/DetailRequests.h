#pragma once
// How the "插入内容" menu's detail tables ("成交明细表", "分价表") get the
// kind the detail window shows: its F1 and F2 switch of the request's kind
// (CTableBaseWndDetail::SwitchDetailKind), the trade detail for 112 and the
// price table for 113, as fits the instrument (a major index gets its own
// detail kinds). Main thread only.
#include "quotation/chart/DisplayRequest.h"

// Adjusts a detail table's request for a detail type (112, 113); other
// types normalise the kind only.
void AdjustDetailRequest(DisplayRequest& request, int detailType);
// Installs AdjustDetailRequest as the menu's adjuster.
void InstallDetailRequestAdjuster();

/*
 * Maps a detail type to a switch key and lets the detail window's own switch adjust the request.
 */
#include "quotation/reports/DetailRequests.h"

#include "quotation/reports/TableBaseWndDetail.h"
#include "quotation/views/InsertContent.h"

void AdjustDetailRequest(DisplayRequest& request, int detailType) {
  const UINT key =
      detailType == int(CTableBaseWndDetail::F1) || detailType == int(CTableBaseWndDetail::F2) ? UINT(detailType) : 0u;
  // Works on the caller's own request, not a copy; type 114, say, arrives here as key 0.
  CTableBaseWndDetail::SwitchDetailKind(&request, key);
}

void InstallDetailRequestAdjuster() { SetDetailRequestAdjuster(&AdjustDetailRequest); }

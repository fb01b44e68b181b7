#pragma once
// The road of the chart panes' batches while the program's first chart page
// lives. That page sends its own panes' batches at once and without touching
// the push subscriptions (it subscribes its instrument itself after the
// panes' data); the batches of every other pane, on whatever page it lies,
// take the chart library's road with the flags the pane gave: held for the
// batch delay, the subscriptions reset and the frame's instruments
// subscribed with it, as when no chart page is open.
#include <stdint.h>

#include <vector>

#include "quotation/chart/BaseMainFrame.h"

namespace qshell {

// The requester key of a batch: the 32-bit key at offset 4 of its first
// request with a positive length; 0 when it has none.
uint32_t BatchRequester(const RequestList& requests, const LengthList& lengths);

// Posts a pane's batch: at once, without subscriptions, when its requester
// is one of `own` (the chart page's panes), else as the pane asked.
void PostPaneBatch(const std::vector<uint32_t>& own, int serial, RequestList& requests, LengthList& lengths,
                   const StockList& stocks, uint32_t flags);

}  // namespace qshell

#pragma once
// What the page frames make of a keyboard-wizard choice before the page
// view takes it as its Enter.
#include "quotation/chart/DisplayRequest.h"
#include "quotation/foundation/stocks/CodeInfo.h"

class CQVChildFrame;

namespace qshell {

// The request a page view is handed for a choice: its own request with the
// chosen instrument; a choice without an instrument (a shortcut number)
// leaves the page's instrument as it is.
DisplayRequest ChoiceRequest(const DisplayRequest& pageRequest, const CodeInfo& chosen);

// A composite ranking number ("80" to "89", "8000" to "8999") with a
// ranking of the frame's shortcut table: the ranking board of its market,
// shown by the frame's page. True when a board shows.
bool ShowRankingShortcut(CQVChildFrame* frame, const char* text);

}  // namespace qshell

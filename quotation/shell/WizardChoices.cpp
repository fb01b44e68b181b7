/*
 * Turns a wizard choice into a display request, or sends a typed ranking number to the installed
 * market page services.
 */
#include "quotation/shell/WizardChoices.h"

#include <stdlib.h>
#include <string.h>

#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/FrameMarketCommands.h"

namespace qshell {

DisplayRequest ChoiceRequest(const DisplayRequest& pageRequest, const CodeInfo& chosen) {
  DisplayRequest request = pageRequest;
  if (chosen.code[0]) request.code = chosen;
  return request;
}

bool ShowRankingShortcut(CQVChildFrame* frame, const char* text) {
  const size_t length = text ? strlen(text) : 0;
  if (!frame || (length != 2 && length != 4)) return false;
  // atoi would accept a sign or stop at a letter, so anything but digits is refused first.
  for (size_t k = 0; k < length; ++k)
    if (text[k] < '0' || text[k] > '9') return false;
  const int number = atoi(text);
  // "85" passes the first range; "8512" passes the second, as 8512 / 100 is 85.
  const bool ranking = (number >= 80 && number <= 89) || (number / 100 >= 80 && number / 100 <= 89);
  DisplayRequest request;
  if (!ranking || !ShortcutToDisplayRequest(request, number)) return false;
  const MarketPageServices& services = GetMarketPageServices();
  return services.showRankingGrid && services.showRankingGrid(frame, request);
}

}  // namespace qshell

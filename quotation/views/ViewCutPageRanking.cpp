// A page's comprehensive ranking board: the multi-chart page turned to the
// nine ranking tables of a market.
#include "quotation/views/PageFrame.h"
#include "quotation/views/ViewCutPage.h"
#include "quotation/views/ViewMulti.h"

int CViewCutPage::ShowRankingGrid(const DisplayRequest* request) {
  if (!request) return 0;
  const short market = request->code.type;
  if (auto* multi = dynamic_cast<CViewMulti*>(this)) return multi->ShowRankingBoard(market);
  CWnd* opened = OpenSystemPageById(cutpage::MultiChartPageId);
  if (!opened) return 0;
  if (auto* frame = dynamic_cast<CFrameWnd*>(opened)) frame->ActivateFrame();
  CViewCutPage* page = CurrentPageOf(opened);
  CViewCutPage* outer = page ? page->GetOuterCutPage() : nullptr;
  auto* board = dynamic_cast<CViewMulti*>(outer ? outer : page);
  return board ? board->ShowRankingBoard(market) : 0;
}

// The chart page's demonstration of the K-line data tip: the mouse rests on
// a bar of the price figure and the tip it shows is traced.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "platform/user_test.h"
#include "platform/winstr.h"
#include "quotation/controls/dialogs/DataTip.h"
#include "quotation/kline/KLineFigure.h"
#include "quotation/kline/TechAnalysisPane.h"
#include "quotation/shell/ChartPage.h"

namespace chartpage_tip {

// A GBK text in UTF-8 on one line: its line ends as " / ".
std::string OneLine(const CString& text) {
  CString joined = text;
  joined.Replace("\r\n", " / ");
  return platform::GbkToUtf8(joined.GetString());
}

}  // namespace chartpage_tip

namespace qshell {

void CChartPage::DemonstrateKLineTip() {
  if (!getenv("QUOTATION_KLINE_TIP") || m_tipDemonstrated) return;
  m_tipDemonstrated = true;
  // the mouse comes from the message loop, as the user's does
  RunFromMessageLoop(&CChartPage::HoverKLineBar);
}

void CChartPage::HoverKLineBar() {
  auto* kline = dynamic_cast<CCutTechAnalysis*>(m_kline);
  CQVView* view = m_klineHost;
  if (!kline || !view || !::IsWindow(view->GetSafeHwnd())) return;
  CDrawTechKLine* figure = kline->FindFigure(KLineFigureId::KLine);
  if (!figure || !figure->Bars() || figure->DrawEnd() <= figure->FirstShown()) return;
  // a bar a little before the newest, the middle of its body
  const int bar = std::max(figure->FirstShown(), figure->DrawEnd() - 4);
  const KLineBar& record = figure->Bars()[bar];
  const POINT at = view->LPtoDPPoint(figure->PointOfValue(bar, (record.open + record.close) / 2.0));
  POINT screen = at;
  ::ClientToScreen(view->GetSafeHwnd(), &screen);
  ::SetCursorPos(screen.x, screen.y);
  view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
  CQVDataTip* tip = CQVDataTip::VisibleTip();
  printf("Quotation: the K-line data tip of %s over bar %d of %d: %s, \"%s\" | \"%s\"\n",
         kline->GetStock() ? kline->GetStock()->GetCode().GetString() : "", bar, figure->DataCount(),
         tip ? "shown" : "not shown", tip ? chartpage_tip::OneLine(tip->Title()).c_str() : "",
         tip ? chartpage_tip::OneLine(tip->Text()).c_str() : "");
  const char* picture = getenv("QUOTATION_KLINE_TIP");
  if (tip && strcmp(picture, "1") != 0 && platform::test::SaveWindowPNG(tip->GetSafeHwnd(), picture))
    printf("Quotation: picture of the K-line data tip: %s\n", picture);
  fflush(stdout);
}

}  // namespace qshell

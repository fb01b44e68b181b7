#pragma once
// Stand-in of the chart page frames: one page in the MDI client with the
// intraday trend pane and the K-line pane of the first page's instrument,
// made through the pane factories the trend and K-line folders register.
// The frame relays the library's messages to the active page; this page
// takes its panes' answers out of them and passes every message on to the
// page behind it (the stand-in page and its quote link). The panes' requests
// leave on the page frames' road (the chart library's batch, sent at once
// through the page frame behind this page to the program's quote session),
// then the page subscribes its instrument's pushes. With page views installed
// (PageViews.h) each pane lives in a page view of its own below the page's
// title line (a pane empties its view's object list when it lays itself out
// again); otherwise the page draws them itself. The K-line pane is shown
// through its view's display request (a K-line request of the instrument),
// so the view makes, keeps and frees it; the trend pane is the page's.
#include <afxwin.h>

#include <memory>
#include <string>

#include "quotation/chart/ChartView.h"
#include "quotation/datalink/LibraryBinders.h"

class CCutBase;
class StockUserInfo;

namespace qshell {

class CChartStandIn : public CMDIChildWnd {
 public:
  // Creates the page in the frame's MDI client; `next` receives every
  // relayed message after the page.
  static CChartStandIn* Open(CMDIFrameWnd* frame, CWnd* next);
  ~CChartStandIn() override;

  CCutBase* TrendPane() const { return m_trend; }
  CCutBase* KLinePane() const { return m_kline; }
  // The views the panes draw in: the hosted page views, else the page's own.
  CQVView* TrendView() { return m_trendHost ? m_trendHost : &m_view; }
  CQVView* KLineView() { return m_klineHost ? m_klineHost : &m_view; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  CChartStandIn() = default;
  void PostNcDestroy() override;

 private:
  void TakeNotification(LPARAM lParam);
  // Redraws the panes at once (their views, else the page).
  void Repaint();
  void MakePanes(uint16_t codeType, const std::string& code, const std::string& name, int previousClose);
  // The areas of the two panes below the title line (device units).
  void PaneAreas(RECT& trend, RECT& kline);
  void Layout();
  void Paint();
  void TraceDrawn();
  // What a real-time push changed in the panes (with QUOTATION_TRACE).
  void TracePush();
  // A formula dropped on the page goes to the trend pane; whether it took it.
  bool TakeFormulaDrop(void* formula);
  void DemonstrateDrop();
  // The keyboard wizard's instrument (the code words of its record) becomes
  // the chosen instrument the trend pane's Enter takes; whether it did.
  bool TakeWizardChoice(const uint8_t* choice);
  void DemonstrateWizardChoice();
  // QUOTATION_TREND_CURSOR: once the trend is drawn, Left puts the trend
  // pane's cursor on its last point, which fills the pane's information box.
  void DemonstrateTrendCursor();
  // QUOTATION_KLINE_PERIOD names a period kind: once the day bars are drawn
  // the K-line pane turns to it as its period command does.
  void DemonstrateKLinePeriod();

 public:
  // The K-line pane asks for its bars again (F8 with its own period, a
  // forced reload), and what it then holds is traced: with the program's
  // quote link closed, the local store's answer.
  void AskKLineAgain();

 private:
  // QUOTATION_KLINE_FORMULA names a technical formula of the chart settings
  // (the program's formula files fill them at start): once the day bars are
  // drawn it takes the place of the pane's last indicator.
  void DemonstrateKLineFormula();
  // QUOTATION_LINE_STUDY names a drawing command (30095 to 30113): once the
  // day bars are drawn the K-line view takes the command and a stroke of
  // the mouse over the price figure (press, drag, release), and what the
  // figure then holds and shows after a repaint is traced.
  void DemonstrateLineStudy();
  // QUOTATION_KLINE_COMMANDS: the K-line page's menu commands of the list,
  // each as the page's menu sends it, then a double click and a mouse move
  // over the price figure (the crosshair and its info box).
  void DemonstrateKLineCommands();
  // QUOTATION_STAR_FIELD: the K-line page's star-field command (30035), the
  // page's star field then asked for its report and drawn.
  void DemonstrateStarField();
  void ReleasePanes();

  HWND m_next = nullptr;
  CQVView m_view;
  // child windows that delete themselves
  CQVView* m_trendHost = nullptr;
  CQVView* m_klineHost = nullptr;
  std::unique_ptr<StockUserInfo> m_stock;
  CCutBase* m_trend = nullptr;  // owned
  CCutBase* m_kline = nullptr;  // its view's, unless the page had to make it
  bool m_klineOwned = false;
  bool m_trendTraced = false, m_klineTraced = false;
  bool m_dropDemonstrated = false;
  bool m_wizardDemonstrated = false, m_wizardTraced = true;
  bool m_cursorDemonstrated = false;
  bool m_studyDemonstrated = false;
  bool m_commandsDemonstrated = false;
  bool m_starFieldDemonstrated = false;
  int m_klinePeriod = 0;  // the period demonstrated, 0 before
  bool m_klinePeriodTraced = false;
  std::string m_klineFormula;  // the formula placed, empty before
};

}  // namespace qshell

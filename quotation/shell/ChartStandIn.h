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
// (PageViews.h) the panes live in a page view below the page's title line;
// otherwise the page draws them itself.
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
  // The view the panes draw in: the hosted page view, else the page's own.
  CQVView* View() { return m_host ? m_host : &m_view; }
  CQVView* HostedView() const { return m_host; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  CChartStandIn() = default;
  void PostNcDestroy() override;

 private:
  void TakeNotification(LPARAM lParam);
  void MakePanes(uint16_t codeType, const std::string& code, const std::string& name, int previousClose);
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
  // QUOTATION_KLINE_PERIOD names a period kind: once the day bars are drawn
  // the K-line pane turns to it as its period command does.
  void DemonstrateKLinePeriod();
  // QUOTATION_KLINE_FORMULA names a technical formula of the chart settings
  // (the program's formula files fill them at start): once the day bars are
  // drawn it takes the place of the pane's last indicator.
  void DemonstrateKLineFormula();
  void ReleasePanes();

  HWND m_next = nullptr;
  CQVView m_view;
  CQVView* m_host = nullptr;  // a child window that deletes itself
  std::unique_ptr<StockUserInfo> m_stock;
  CCutBase* m_trend = nullptr;  // owned
  CCutBase* m_kline = nullptr;  // owned
  bool m_trendTraced = false, m_klineTraced = false;
  bool m_dropDemonstrated = false;
  bool m_wizardDemonstrated = false, m_wizardTraced = true;
  int m_klinePeriod = 0;  // the period demonstrated, 0 before
  bool m_klinePeriodTraced = false;
  std::string m_klineFormula;  // the formula placed, empty before
};

}  // namespace qshell

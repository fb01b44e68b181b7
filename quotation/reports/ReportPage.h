#pragma once
// The market quote page of the running program: a page frame in the MDI
// client whose client is one report window (CTableBaseWnd) showing the
// market quote table of the first market the server listed. As the active
// page it takes the relayed messages: the quote session's notifications go
// to its table (whose requests leave on that session) and every registered
// message is passed on to the page behind it. After its table's first
// real-time answer it subscribes the pushes (0x0A01) of the table's rows,
// so the pushes that follow are newer than that answer. It stands beside
// File New's first page (26201, still framed by the shell's stand-in page,
// which holds the program's quote link) until the report page view hosts
// this window. Main thread only.
#include <afxwin.h>

#include <stdint.h>

#include "quotation/chart/DisplayRequest.h"
#include "quotation/datalink/LibraryBinders.h"
#include "quotation/reports/TableBaseWnd.h"

class CReportPage : public CMDIChildWnd, public ReportPageHost {
 public:
  // Opens the page maximised in the frame's MDI client; `next` receives
  // every relayed message after the page. Null when it cannot be made.
  static CReportPage* Open(CMDIFrameWnd* frame, CWnd* next);
  ~CReportPage() override;

  CTableBaseWnd* Table() { return &m_table; }
  DWORD GetReportPageState() override { return 0; }
  // The market the page shows: 0x8100 when the program lists it, else the
  // first market with instruments; 0 when none is listed yet.
  static short ChooseMarket();
  // The market quote record of a code type: kind 130, the market category.
  static DisplayRequest MarketRecord(short codeType);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  CReportPage() = default;
  void PostNcDestroy() override;

 private:
  void TakeNotification(LPARAM lParam);
  void OpenMarketTable();
  void TraceRows();
  void TraceChange(int type);
  void SubscribePushes();

  HWND m_next = nullptr;
  uint32_t m_session = 0;
  binders::CApiCommunication m_api;
  CTableBaseWnd m_table;
  bool m_opened = false;
  bool m_traced = false;
  bool m_subscribed = false;
  CString m_shown;  // the first row's price the last change trace wrote
};

// Installs the request services and the grid look, and the opener of the
// market quote page in the shell.
void InstallReportWindows();

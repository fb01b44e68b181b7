#pragma once
// The statement windows: the daily and the monthly statement query, each
// fetching its statement by the report settings (6005) and the report data
// (6007), and the statement dialog that shows it in a report view, exports
// it, previews it and, for a daily statement the customer has not yet
// confirmed, confirms it (2201). One statement window per query window: a
// further query only focuses it; closing it closes its query window too.
#include <memory>
#include <string>

#include "client/controls/Buttons.h"
#include "client/controls/DateTimeCtrls.h"
#include "client/controls/MonCalendarDlg.h"
#include "client/messages/MsgQuery.h"
#include "client/queries/QueryWindowBase.h"
#include "client/queries/ReportView.h"

// The main window's commands of the two query windows.
constexpr int kCommandDailyStatement = 1037, kCommandMonthlyStatement = 1038;
// Messages of the statement windows.
constexpr UINT kMsgRunStatementQuery = WM_USER + 1;  // 1025
constexpr UINT kMsgStatementClosed = WM_USER + 2;    // 1026
// The name the preview's closing is registered under.
inline constexpr const char* kPrintViewCloseName = "CReportDlg::sm_uMsgPrintViewClose";
UINT PrintViewCloseMessage();

class CReportDlg : public CBaseDialog {
 public:
  static constexpr UINT kTemplate = 173;
  static constexpr int kIdPlaceholder = 1369, kIdExcel = 1368, kIdPreview = 1000, kIdConfirm = 1457;
  static constexpr int kWidth = 980, kHeight = 650;

  explicit CReportDlg(CWnd* parent);
  BOOL CreateWindowNow();

  void SetQueryDlg(CWnd* query) { m_queryWnd = query ? query->GetSafeHwnd() : nullptr; }
  // Shows the statement: its view, the confirm button's decision, the size.
  void ShowStatement(bool daily, const RspQueryReportData& data, const std::string& date);
  void SetStatementKind(bool daily);
  void SetStatementDate(const std::string& date) { m_date = date; }
  void KeepReportData(const RspQueryReportData& data) { m_data = data; }
  std::string GetReportTitle() const;
  void ApplyColors() override;

  CReportView* GetView() const { return m_view; }
  const RspQueryReportData& GetReportData() const { return m_data; }
  bool IsConfirmShown() const;
  // The preview this window opened, while it is open.
  class CPrintFrame* GetPreviewFrame() const {
    return m_previewFrame;
  }

  void OnOK() override {}
  void OnCancel() override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  void MakeControls();
  void Layout(int cx, int cy);
  // The daily statement's confirmation asked (1) or given (2); true when
  // answered with success (a failure is tipped).
  bool SendConfirm(int operFlag, RspConfirmDailyStatement& rsp);
  bool ConfirmWanted();
  void OnConfirmStatement();
  void OnPrintPreview();
  void OnReportHeight(int height);

  std::vector<BYTE> m_template;
  CWnd* m_parentWnd;
  bool m_daily = true;
  CReportView* m_view = nullptr;
  class CPrintFrame* m_previewFrame = nullptr;
  RspQueryReportData m_data;
  HWND m_queryWnd = nullptr;  // by handle: the query window may go first
  std::string m_date;
  CStatic m_placeholder;
  CMyButton m_excel, m_preview, m_confirm, m_close;
};

// The daily statement of the last exchange date, opened by the main window
// without a query window (a notice asks for it, message 3147): the window
// it opened before is used again while it lives. Null, after the message
// "交易超时", when either transaction fails.
CReportDlg* ShowSettlementReport(CWnd* mainWindow);

// What the two query windows share: the fetch and the statement window.
class CStatementQueryDlg : public CQueryWindow {
 public:
  CStatementQueryDlg(UINT templateId, CWnd* parent, bool hosted, const std::string& caption, bool daily);
  ~CStatementQueryDlg() override;
  CReportDlg* GetStatementDlg() const { return m_statement; }
  // The date sent: YYYYMMDD or YYYYMM.
  virtual std::string StatementDate() = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnQuery();
  void OnStatementClosed(WPARAM closeToo);

  bool m_daily;
  CReportDlg* m_statement = nullptr;
};

class CQueryDailyStatementDlg : public CStatementQueryDlg {
 public:
  static constexpr int kIdLabel = 1152, kIdDate = 1432, kIdQuery = 1154;
  CQueryDailyStatementDlg(CWnd* parent, bool hosted);
  BOOL OnInitDialog() override;
  void LoadTexts() override;
  std::string StatementDate() override;
  CBaseDateTimeCtrl& GetDate() { return m_date; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  CStatic m_label;
  CBaseDateTimeCtrl m_date;
  CMyButton m_query;
};

class CQueryMonthlyStatementDlg : public CStatementQueryDlg {
 public:
  static constexpr int kIdLabel = 1230, kIdMonth = 1146, kIdDrop = 1147, kIdQuery = 1156;
  CQueryMonthlyStatementDlg(CWnd* parent, bool hosted);
  BOOL OnInitDialog() override;
  void LoadTexts() override;
  std::string StatementDate() override;
  CMonCalendarDlg& GetCalendar() { return m_calendar; }
  CMyButton& GetDropButton() { return m_drop; }
  // The scheme's colours; the drop button's face and focus frame take the
  // background colour again after every scheme change.
  void ApplyColors() override;
  // The month before the month of an exchange date YYYYMMDD.
  static void PreviousMonth(const std::string& exchDate, int& year, int& month);

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void OnDropMonth();
  void ColorDropButton();
  CStatic m_label;
  CEdit m_month;
  CMyButton m_drop, m_query;
  CMonCalendarDlg m_calendar;
};

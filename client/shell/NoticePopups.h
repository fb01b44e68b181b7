#pragma once
// Notices outside the trading panels: a small pop-up that slides in beside
// the task bar, stays and slides out again (CPopupMessageDlg), its two kinds
// (the unconfirmed daily statements and a risk notice, CPoupMessageExDlg)
// whose "查看" opens the statement report or the risk notice window
// (CRiskNotifyDlg).
#include <string>

#include <afxwin.h>

#include "client/controls/BaseDialog.h"

// Asks the main window for the daily statement of the last exchange date.
constexpr UINT kMsgSettlementReport = 3147;

struct RspQueryRiskNotices;

// A risk notice as the status bar takes it from the risk notice query and
// the risk notice window shows it.
struct RiskNotice {
  std::string relatedCode;  // the related transaction code
  std::string riskDegree;   // the customer's risk degree as a fraction
  std::string unshown;
  std::string marginCall;  // the margin call amount
  std::string tradeTime;   // its first eight characters are the date
  std::string title;
  std::string text;
};

// The notice of the one row of a risk notice answer (columns 3, 7, 8, 9, 0,
// 10 and 11); false for any other number of rows.
bool RiskNoticeOfAnswer(const RspQueryRiskNotices& answer, RiskNotice& notice);

// Where a pop-up comes from and where it stops, by the side of the task bar.
struct PopupPath {
  enum Side { kBottom, kRight, kLeft, kTop } side = kBottom;
  int direction = 4;  // 1 down, 2 right, 3 left, 4 up
  int step = 0;       // pixels a tick
  POINT start = {};   // outside the work area
  POINT shown = {};   // inside it, at the task bar's corner
};
// The task bar is on the right when the work area is narrower than the
// screen and starts at x = 0, on the left when narrower and starting
// elsewhere, at the top when lower and not starting at y = 0, else at the
// bottom.
PopupPath PopupPathFor(const RECT& work, SIZE screen, int width, int height);

class CPopupMessageDlg : public CBaseDialog {
 public:
  enum State { kClosing = -1, kNotShown = 0, kComingIn = 1, kStaying = 2, kGoingOut = 3, kKept = 4 };

  explicit CPopupMessageDlg(CWnd* parent = nullptr);
  BOOL CreatePopup(CWnd* parent);
  // Shows the pop-up, or refreshes one already shown: a staying pop-up
  // stays its full time again, one going out comes back. `unused` is kept
  // for the callers' sake. With `keep`, a pop-up coming up from the bottom
  // stays until it is closed.
  void ShowPopup(UINT inMs, UINT stayMs, UINT outMs, int unused, bool keep);
  int GetState() const { return m_state; }
  const PopupPath& GetPath() const { return m_path; }
  POINT GetPosition() const { return m_position; }
  // What "查看" opens; nothing here.
  virtual void OnView() {}

 protected:
  // The work area and the screen size the pop-up places itself in.
  virtual void GetDesktop(RECT& work, SIZE& screen);
  BOOL OnInitDialog() override;
  void OnCancel() override;
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg LRESULT OnCloseMessage(WPARAM, LPARAM);
  afx_msg void OnViewButton();
  DECLARE_MESSAGE_MAP()

 private:
  void MoveTo(POINT at);
  bool StepIn();
  bool StepOut();

  int m_width = 0;
  int m_height = 0;
  UINT m_inMs = 0;
  UINT m_stayMs = 0;
  UINT m_outMs = 0;
  UINT m_inInterval = 0;
  UINT m_outInterval = 0;
  bool m_keep = false;
  int m_state = kNotShown;
  PopupPath m_path;
  POINT m_position = {};
};

class CPoupMessageExDlg : public CPopupMessageDlg {
 public:
  enum Kind { kStatementNotice = 1, kRiskNotice = 2 };
  explicit CPoupMessageExDlg(CWnd* parent = nullptr) : CPopupMessageDlg(parent) {}
  // The number of unconfirmed daily statements of the login answer.
  void SetStatementNotice();
  // The pop-up keeps its own copy of the notice.
  void SetRiskNotice(const RiskNotice& notice);
  // Kind 1 asks the main window for the settlement report (3147), kind 2
  // for the risk notice window (3156).
  void OnView() override;
  int GetKind() const { return m_kind; }
  const std::string& GetText() const { return m_text; }
  const RiskNotice& GetRiskNotice() const { return m_notice; }

 private:
  void SetTexts(const std::string& caption, const std::string& text);

  int m_kind = 0;
  std::string m_text;
  RiskNotice m_notice;
};

class CRiskNotifyDlg : public CBaseDialog {
 public:
  explicit CRiskNotifyDlg(CWnd* parent = nullptr);
  void SetRecord(const RiskNotice& notice) { m_notice = notice; }
  // The texts of the window's edits, as shown.
  static std::string RiskDegreeText(const std::string& fraction);
  static std::string DateText(const std::string& tradeTime);

 protected:
  BOOL OnInitDialog() override;

 private:
  RiskNotice m_notice;
};

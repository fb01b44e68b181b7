#pragma once
// The reference-price input window (command 1095; its silver variant,
// command 1157): the server clock, the next session's start, the
// instrument's state with a countdown to its end, the reference and last
// settlement prices, the member's reported reference prices (4301 query)
// and the report of a new one (4301 report). Hosted by the main window.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "client/trade/TradeRecords.h"
#include "client/controls/BaseDialog.h"
#include "client/controls/CustomLists.h"
#include "client/controls/InstCodeCombo.h"
#include "client/controls/LimitInputEdit.h"
#include "client/fixing/FpFlows.h"
#include "client/fixing/FpModel.h"

class CReferencePriceInputDlg : public CBaseDialog {
 public:
  static constexpr UINT_PTR kClockTimer = 2001;
  static constexpr UINT_PTR kCountdownTimer = 2002;

  CReferencePriceInputDlg(CWnd* parent, bool hosted);
  BOOL Create(CWnd* parent);

  const std::string& CurrentInst() const { return m_inst; }
  const std::string& CurrentGame() const { return m_game; }
  const std::vector<FpRow>& Rows() const { return m_rows; }
  CMulLanListCtl& List() { return m_list; }
  const std::string& LastLogLine() const { return m_lastLog; }
  bool CountdownRunning() const { return m_countdownRunning; }
  const FpClock& Clock() const { return m_clock; }
  void SetTickSource(std::function<uint32_t()> source) { m_tickSource = std::move(source); }
  // The instrument becomes current and the window refreshes for it.
  void SelectInst(const std::string& id);

 protected:
  CReferencePriceInputDlg(UINT templateId, CWnd* parent, bool hosted, bool silverWindow);
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void LoadTexts() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg void OnQuery();
  afx_msg void OnBnClickedOk();
  afx_msg void OnItemChangedList(NMHDR* header, LRESULT* result);
  afx_msg LRESULT OnIgnored(WPARAM, LPARAM) { return 1; }
  afx_msg LRESULT OnInstStateChanged(WPARAM, LPARAM);
  afx_msg LRESULT OnAgInstStateChanged(WPARAM, LPARAM);
  afx_msg LRESULT OnRefPriceChanged(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  std::vector<int> NotifyIds() const;
  bool IsSilverInst() const;
  void SyncServerTime();
  void ShowClock();
  int64_t RemainingSeconds() const;
  void ShowSessionName(const FpFields* record, bool silverRecord);
  void OnInstChanged();
  void QuerySettlePrice();
  void ShowNextSessionStart();
  void ShowRefPrice(const FpFields* record);
  void UpdateStateTime(const FpFields* record, bool silverRecord);
  void RestartCountdown();
  void Log(int line, const char* reason);
  void FpLog();
  std::string Text(int id) const;
  void SetText(int id, const std::string& text);
  void Render();

  const bool m_silverWindow;
  const UINT m_templateId;
  CCmbProcode m_combo;
  CLimitInputEdit m_price;
  CMulLanListCtl m_list;
  std::vector<FpRow> m_rows;
  std::string m_inst, m_game;
  FpClock m_clock;
  // The silver window keeps the end of each instrument's state.
  mutable std::mutex m_endLock;
  std::map<std::string, CTiming> m_ends;
  bool m_countdownRunning = false;
  std::string m_lastLog;
  std::function<uint32_t()> m_tickSource;
};

class CReferencePriceInputAgDlg : public CReferencePriceInputDlg {
 public:
  CReferencePriceInputAgDlg(CWnd* parent, bool hosted);
};

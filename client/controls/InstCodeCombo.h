#pragma once
// The instrument combo of orders, queries and price alarms. It lists
// instrument ids from the customer's instrument list (and, in source mode 1,
// the instrument table), completes typed text against both, keeps the
// current instrument as a key and tells up to two owner windows of every
// change with message 3025: the notification window gets the market kind
// and the instrument kind (a trade-type combo then lists that kind's trade
// codes), the second one gets the combo itself. It reloads when the user
// changes the instrument-selection settings (notification group 10).
#include <string>
#include <vector>

#include "client/trade/TradeRecords.h"
#include "client/controls/BaseComboBox.h"

// Sent to the combo: wParam becomes the current market kind and the list is
// loaded again.
constexpr UINT kMsgInstMarketChanged = 3024;
// Delivered to group 10 when the instrument-selection settings change.
constexpr UINT kMsgInstSelectionSettings = 3074;
constexpr int kGroupInstSelection = 10;

class CCmbProcode : public CAutoComplete {
 public:
  // Source modes: the customer's list; the list and the instrument table.
  static constexpr int kSourceList = 0;
  static constexpr int kSourceListAndTable = 1;

  void SetOptions(int marketKind, int kindFilter, bool addEmpty, int sourceMode, CWnd* secondNotify, CWnd* notify,
                  bool selectFirst, const std::string& filter);
  void SetFilterFlags(bool selectFirst, CWnd* notify, int kindFilter);
  void SetNotifyWnd(CWnd* secondNotify) { m_secondNotify = secondNotify; }
  // Stores the market kind and the kind filter and lists again.
  void SetFilterValues(int marketKind, int kindFilter);
  // The market kinds whose instruments are listed, when not empty.
  void SetMarketKinds(const std::vector<int>& kinds) { m_marketKinds = kinds; }
  InstKey GetSelInst() const { return m_current; }
  // Makes the key current and selects its entry (same id and market kind);
  // without one, only the id goes into the edit.
  void SelectInst(const InstKey& key);

  void ReloadItems(bool reselect) override;
  void CollectCandidates(std::vector<ComboCandidate>& candidates, const std::string& typed) override;
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  void PreSubclassWindow() override;
  void PostNcDestroy() override;
  // The current key from the selected entry, then message 3025 to the
  // owners; nothing when nothing is selected.
  void OnSelectionChanged();
  // The instruments of one market kind from the sources of the mode.
  void QueryMarket(std::vector<InstKey>& out, int marketKind) const;

  afx_msg BOOL OnSelChangeReflect();
  afx_msg BOOL OnEditChangeReflect();
  afx_msg LRESULT OnMarketChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSelectionSettings(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  unsigned char m_addEmpty = 0;
  unsigned char m_selectFirst = 1;
  CWnd* m_notify = nullptr;
  CWnd* m_secondNotify = nullptr;
  // The handle registered for the selection settings; m_hWnd is gone by
  // the time PostNcDestroy runs.
  HWND m_registered = nullptr;
  int m_sourceMode = kSourceList;
  int m_kindFilter = 7;
  std::vector<int> m_marketKinds;
  InstKey m_current;
  std::string m_filter;
};

// The instrument combo in the shared code font.
class CFontCmbProcode : public CCmbProcode {
 protected:
  void PreSubclassWindow() override;
};

#pragma once
// The order-board page (page id 1): the size of the order boards, whether
// it is locked, and how many boards the board panel shows (1 to 10, as many
// as the panel reads back). Width and height must lie in 220 to 370 and
// 176 to 296. A save that changes anything writes Setting\Panel.ini (the
// board lists only when the count changed: new boards take the first own
// instrument, or the first board's instrument, exchange 1 and type 0) and
// tells the board panel (group 13, message 3104, then group 31, 3069).
#include <string>
#include <vector>

#include "client/controls/PriceEdit.h"
#include "client/controls/ScrollEditEx.h"
#include "client/settings/OptionBaseDlg.h"

class COptionTradeBlockDlg : public COptionBaseDlg {
 public:
  explicit COptionTradeBlockDlg(CWnd* parent);

  bool CheckInput() override;
  void LoadValues() override;
  void Save() override;

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  void LoadTexts() override;
  void ApplyColors() override;
  afx_msg void OnLock();
  afx_msg LRESULT OnEditChanged(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  int EditNumber(CWnd& edit) const;
  std::string EditTexts();

  CPriceEdit m_width;
  CPriceEdit m_height;
  CScrollEditEx m_count;
  std::vector<int> m_exchangeIds;
  std::vector<std::string> m_insts;
  std::vector<int> m_types;
  // The texts the edits were opened with: their own change notices of the
  // opening do not mark the page changed.
  std::string m_opened;
};

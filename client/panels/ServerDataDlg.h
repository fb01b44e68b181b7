#pragma once
// The customer's positions, storage and funds straight from the server
// ("即时资金库存及持仓"): three list pages, each asking transaction 1020
// for its own part whenever it is refreshed and listing more fields than
// the trading panels show. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include <afxwin.h>

#include "client/controls/ListBaseDlg.h"
#include "client/controls/TabPanel.h"

struct ReqUserInfo;
struct RspUserInfo;

// One page: its template, list, tab title, refresh command and what of
// the answer it lists.
class CServerDataPage : public CListBaseDlg {
 public:
  enum Kind { kPositions, kStorage, kFunds };
  CServerDataPage(Kind kind, CWnd* parent);
  BOOL CreatePage(CWnd* parent);
  Kind GetKind() const { return m_kind; }
  UINT GetRefreshCommand() const;
  CString GetTabTitle() const;

  // The request flags of the page's part.
  void SetFlags(ReqUserInfo& req) const;
  // The answer's rows as the page lists them (column key, text).
  std::vector<std::vector<std::pair<std::string, std::string>>> Rows(const RspUserInfo& rsp) const;

  // Writes the column file of a page's list with its own columns when it
  // has none.
  static void WriteColumnFile(Kind kind);
  // The page of a list name; false for another list.
  static bool KindOfList(const std::string& listName, Kind* kind);
  void LoadListColumns() override;
  // Empties the list, asks 1020 and lists the answer whatever the result.
  void FillList() override;
  void AppendMenuItems(CMenu* menu) override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  Kind m_kind;
};

class CCurCustomDataDlg : public CTabDlg {
 public:
  static constexpr UINT kTemplateId = 130;
  explicit CCurCustomDataDlg(CWnd* parent = nullptr, bool hosted = false);
  void LoadTexts() override;
  void LoadPages(bool) override;
  BOOL OnInitDialog() override;
  CServerDataPage* Page(int index) { return index >= 0 && index < 3 ? m_pages[index].get() : nullptr; }

 private:
  std::unique_ptr<CServerDataPage> m_pages[3];
};

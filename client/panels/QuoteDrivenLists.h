#pragma once
// The quote-driven market's two lists beside the quotation table: the
// quoted prices ("报价行情", panel kind 15) and the deal statistics of the
// same instruments ("报价成交行情", kind 14). One row per instrument of that
// market, the user's columns, every value zero until the instrument's first
// record; a pushed record's changed cells are lit rising or falling for one
// to two seconds, as in the quotation table. A click on a price of the
// quoted prices opens the quote order dialog. Main thread only.
#include <map>
#include <string>
#include <vector>

#include <afxwin.h>

#include "client/trade/TradeRecords.h"
#include "client/controls/ListBaseDlg.h"
#include "client/panels/OrderBoards.h"
#include "client/panels/QuotationDlg.h"

constexpr int kQuoDealPanelKind = 14;
constexpr int kQuoQuotationPanelKind = 15;
constexpr int kQuoListId = 104;

// The texts of the lists' cells, by column key; empty for an unknown key.
std::string QuotedPriceCellText(const QuotePriceRecord& record, const std::string& key);
std::string QuotedDealCellText(const QuotedDealRecord& record, const std::string& key);

// What both lists share: rows of the market's instruments, the lit cells
// and their timer, the instrument states.
class CQuoListBase : public CListBaseDlg {
 public:
  CQuoListBase(CWnd* parent, UINT_PTR timerId, const char* listName, std::vector<int> groups);
  ~CQuoListBase() override { m_font.Detach(); }
  BOOL OnInitDialog() override;
  void InitListStyle() override;
  CFont* GetListFont() override;
  void FillList() override;
  // Ends the highlights older than the highlight time, as the timer does.
  void ExpireHighlights(DWORD now);
  const std::vector<HighlightCell>& Highlights() const { return m_highlights; }
  void SetClock(DWORD (*clock)()) { m_clock = clock; }

 protected:
  // Writes the row of an instrument from a record holding only its id.
  virtual void WriteZeroRow(int row, const std::string& instId) = 0;
  void LightCell(const std::string& text, const char* key, int row, int direction, DWORD now);
  DWORD Now() const { return m_clock ? m_clock() : ::GetTickCount(); }
  int RowOf(const std::string& instId) const;

  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnQuotedState(WPARAM wParam, LPARAM);
  DECLARE_MESSAGE_MAP()

  std::vector<HighlightCell> m_highlights;

 private:
  UINT_PTR m_timerId;
  std::vector<int> m_groups;
  CFont m_font;
  DWORD (*m_clock)() = nullptr;
  HWND m_registered = nullptr;
};

class CQuoQuotation : public CQuoListBase {
 public:
  explicit CQuoQuotation(CWnd* parent = nullptr);
  void LoadListColumns() override;
  void ApplyRecord(const QuotePriceRecord& record);
  // What a click on the cell of a row and column does: the quote order
  // dialog with the row's price, run by the opener (the dialog modally
  // unless a test put its own).
  void ClickCell(int row, int column);
  using OrderOpener = void (*)(const std::string& instId, const std::string& price, bool buy, CWnd* parent);
  static void SetOrderOpener(OrderOpener opener);

 protected:
  void WriteZeroRow(int row, const std::string& instId) override;
  afx_msg LRESULT OnRecord(WPARAM wParam, LPARAM);
  afx_msg void OnListClick(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  std::map<InstKey, QuotePriceRecord> m_lastQuotes;
};

class CQuoDealQuotation : public CQuoListBase {
 public:
  explicit CQuoDealQuotation(CWnd* parent = nullptr);
  void LoadListColumns() override;
  void ApplyRecord(const QuotedDealRecord& record);

 protected:
  void WriteZeroRow(int row, const std::string& instId) override;
  afx_msg LRESULT OnRecord(WPARAM wParam, LPARAM);
  // Retitles its tab with its own name when the shortcut keys change.
  afx_msg LRESULT OnShortcutsChanged(WPARAM, LPARAM);
  // The quoted prices' key leaves the deals where they are.
  afx_msg LRESULT OnActivatePageKind(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  std::map<InstKey, QuotedDealRecord> m_lastQuotes;
};

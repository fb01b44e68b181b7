#pragma once
// The quotation table ("竞价行情"): one row per instrument (the favourites,
// or every instrument), one column per chosen quote field, kept current
// from the pushed quotes; a changed cell is lit rising or falling for one
// to two seconds. A click or double click proposes an order for the row's
// instrument to the order panels (notification 54). Main thread only.
#include <map>
#include <string>
#include <vector>

#include <afxwin.h>

#include "client/business/QuoteCache.h"
#include "client/trade/TradeRecords.h"
#include "client/controls/ListBaseDlg.h"

constexpr int kQuotationPanelKind = 0;
constexpr int kQuotationListId = 16;
constexpr UINT kCommandSetSelfContract = 1064;
constexpr UINT kCommandToggleAllInst = 1072;
constexpr UINT kHighlightMs = 1000;

// One lit cell.
struct HighlightCell {
  int row;
  int column;
  DWORD start;
};
class CMulLanListCtl;
// Writes a quote cell and lights it in the colour of its direction (up or
// down) from `now`, once per cell; the quote lists' rows alternate their
// backgrounds.
void LightQuoteCell(CMulLanListCtl& list, std::vector<HighlightCell>& lit, const std::string& text, const char* key,
                    int row, int direction, DWORD now);
// Puts the cells lit longer than kHighlightMs back in the plain price colour.
void ExpireQuoteHighlights(CMulLanListCtl& list, std::vector<HighlightCell>& lit, DWORD now);

// The quote field number of a level's price or quantity (level 1 to 10).
int QuoteLevelField(bool ask, int level, bool lots);
// The text of a quote column for the instrument, as the table writes it;
// empty for an unknown key.
std::string QuoteCellText(const QuoteRecord& quote, const std::string& key);
// The order a row of the table proposes for the instrument.
OrderParam MakeQuoteProposal(const std::string& instId);

class CQuotationDlg : public CListBaseDlg {
 public:
  explicit CQuotationDlg(CWnd* parent = nullptr);
  ~CQuotationDlg() override { m_font.Detach(); }
  BOOL OnInitDialog() override;
  void AppendMenuItems(CMenu* menu) override;
  void InitListStyle() override;
  void LoadListColumns() override;
  void FillList() override;
  CFont* GetListFont() override;
  // Writes the cells of a pushed quote that changed since the last one of
  // the instrument and lights them.
  void ApplyQuote(const QuoteRecord& quote);
  // Ends the highlights older than the highlight time, as the timer does.
  void ExpireHighlights(DWORD now);
  const std::vector<HighlightCell>& Highlights() const { return m_highlights; }
  // The tick count the panel reads; tests set their own clock.
  void SetClock(DWORD (*clock)()) { m_clock = clock; }

 protected:
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg void OnListClick(NMHDR* header, LRESULT* result);
  afx_msg void OnListDoubleClick(NMHDR* header, LRESULT* result);
  afx_msg void OnSetSelfContract();
  afx_msg void OnToggleAllInst();
  afx_msg LRESULT OnQuote(WPARAM wParam, LPARAM);
  afx_msg LRESULT OnInstState(WPARAM wParam, LPARAM);
  afx_msg LRESULT OnFavourites(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void FillRow(int row, const QuoteRecord& quote);
  void LightCell(const std::string& text, const char* key, int row, int direction, DWORD now);
  void Propose(int row, LPARAM flag);

  std::vector<HighlightCell> m_highlights;
  std::map<InstKey, QuoteRecord> m_lastQuotes;
  CFont m_font;
  DWORD (*m_clock)() = nullptr;
  HWND m_registered = nullptr;
};

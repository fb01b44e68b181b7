#pragma once
// The report window of the detail page: one trade-detail table of one
// instrument at a time (the tick list, the minute trade list, the price
// distribution, the daily details, the buy and sell details, or a major
// index's one-minute and five-minute details). F1 and F2 switch between the
// kinds that fit the instrument. Each opening replaces the grid by a new
// one of the kind's class; the window keeps no tabs. The grids are made by
// class name (their classes support dynamic creation); a kind whose class
// the program does not have leaves the window without a grid. Main thread
// only.
#include "quotation/reports/TableBaseWnd.h"

class CTableBaseWndDetail : public CTableBaseWnd {
  DECLARE_DYNCREATE(CTableBaseWndDetail)

 public:
  static constexpr UINT F1 = 112, F2 = 113;

  // Adjusts the record's kind for a key (F1, F2, 0 for none): 1 when the
  // kind was switched or normalised, 0 for kind 144 or no record.
  static int SwitchDetailKind(DisplayRequest* record, UINT key);
  // The title of a detail kind; empty for other kinds.
  static CString DetailTitle(int32_t kind);
  // The grid class and help text of a detail kind; null for other kinds.
  static const char* GridClassName(int32_t kind);
  static const char* HelpText(int32_t kind);

  CString MakeTableTitle(const DisplayRequest& record, CString* categoryName) override;
  TabItemData* GetTabItemData(const CString& title, const DisplayRequest& record, int* index) override;
  CQVGridTable* CreateGridTable(const CString& title, const DisplayRequest& record, TabItemData* item, int id,
                                const CString& categoryName) override;
  // The record's kind is normalised first (SwitchDetailKind with no key).
  int OpenTable(DisplayRequest* record, int mode, int rebuild) override;
  int ShowDetail(const DisplayRequest* record, int b, int c, int d, int reopen) override;
  // The grid's answers; with QUOTATION_TRACE set each one the grid takes
  // rows from is written out (the grid, its instrument, its data rows).
  int OnAnswerData(const void* notification) override;
  bool LoadsKind(int32_t kind) override { return kind >= 97 && kind <= 104; }
  // The grid's record matches the request with its kind normalised: an
  // opening of it would only replace the grid by a new one of the same.
  bool ShowsRequest(const DisplayRequest& request) override;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT create);
  DECLARE_MESSAGE_MAP()

 private:
  void DemonstrateBookDetail(CQVGridTable* grid, WORD answer);
  void DemonstrateInstrumentChange(CQVGridTable* grid);
};

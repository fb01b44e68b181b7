#pragma once
// The tool dialogs a page's panes open, standing in until the dialogs are
// built: each runs as a message box that names the dialog, shows what it
// was given and says that the dialog itself is not built yet.
// - CAreaStatisticsDlg, the interval statistics ("阶段统计"): the
//   instrument, the range the pane filled (its first and last time, the
//   number of prices, the first, high, low and last price) and, on K-line
//   pages, whether the period counts in days.
// InstallToolDialogs gives the pages the dialogs their panes open (at
// start), the line-study list (DrawObjListDlg.h) among them. Main thread
// only.
#include <afxwin.h>

#include "quotation/views/ViewCutPage.h"

class CAreaStatisticsDlg {
 public:
  // The short template (21039) of the other pages.
  explicit CAreaStatisticsDlg(const StockUserInfo* stock);
  // The full template (10220) of the K-line pages, with the first bar.
  CAreaStatisticsDlg(const StockUserInfo* stock, const void* firstBar, bool dayBased);
  // The range the pane filled (a TrendRangeStats).
  void SetRange(const void* range) { range_ = range; }
  int TemplateId() const { return templateId_; }
  // The text the stand-in shows.
  CString Text() const;
  INT_PTR DoModal();

  static const char* const Title;  // "阶段统计"

 private:
  int templateId_;
  const StockUserInfo* stock_;
  const void* firstBar_ = nullptr;
  bool dayBased_ = false;
  const void* range_ = nullptr;
};

void InstallToolDialogs();

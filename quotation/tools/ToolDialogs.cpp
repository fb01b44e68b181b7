#include "quotation/tools/ToolDialogs.h"

#include "quotation/tools/DrawObjListDlg.h"

#include "quotation/trend/StockTrendPane.h"
#include "quotation/views/PaneDialogs.h"

const char* const CAreaStatisticsDlg::Title = "阶段统计";

namespace {

const char* const NotBuilt = "（此窗口尚未建成）";

CString StockText(const StockUserInfo* stock) {
  if (!stock) return "无品种";
  CString text;
  text.Format("%s %s", static_cast<const char*>(stock->GetCode()), static_cast<const char*>(stock->GetName()));
  return text;
}

CWnd* Owner() {
  CWnd* main = AfxGetMainWnd();
  return main && ::IsWindow(main->GetSafeHwnd()) ? main : nullptr;
}

}  // namespace

CAreaStatisticsDlg::CAreaStatisticsDlg(const StockUserInfo* stock)
    : templateId_(cutpage::ShortStatisticsTemplate), stock_(stock) {}

CAreaStatisticsDlg::CAreaStatisticsDlg(const StockUserInfo* stock, const void* firstBar, bool dayBased)
    : templateId_(cutpage::FullStatisticsTemplate), stock_(stock), firstBar_(firstBar), dayBased_(dayBased) {}

CString CAreaStatisticsDlg::Text() const {
  CString text = StockText(stock_);
  if (const auto* range = static_cast<const TrendRangeStats*>(range_)) {
    CString line;
    line.Format("\r\n%04d-%04d  %d 笔\r\n开 %d  高 %d  低 %d  收 %d", range->firstTime, range->lastTime, range->count,
                range->firstPrice, range->highPrice, range->lowPrice, range->lastPrice);
    text += line;
  }
  if (templateId_ == cutpage::FullStatisticsTemplate) text += dayBased_ ? "\r\n按日周期" : "\r\n按分钟周期";
  return text + "\r\n" + NotBuilt;
}

INT_PTR CAreaStatisticsDlg::DoModal() {
  CWnd* owner = Owner();
  return ::MessageBox(owner ? owner->GetSafeHwnd() : nullptr, Text(), Title, MB_OK | MB_ICONINFORMATION);
}

void InstallToolDialogs() {
  cutpage::SetStatisticsDialog([](const cutpage::IntervalStatistics& shown) {
    if (shown.templateId == cutpage::FullStatisticsTemplate) {
      CAreaStatisticsDlg dialog(shown.stock, shown.firstBar, shown.dayBased);
      dialog.SetRange(shown.range);
      dialog.DoModal();
    } else {
      CAreaStatisticsDlg dialog(shown.stock);
      dialog.SetRange(shown.range);
      dialog.DoModal();
    }
  });
  InstallLineStudyList();
}

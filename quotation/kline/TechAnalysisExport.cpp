// The K-line pane's text export (the bars on the page with every figure's
// indicator values, then the overlaid instruments' bars) and the display
// form of a bar time.
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <functional>

#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartHelpers.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/kline/KLineIndicators.h"
#include "quotation/kline/TechAnalysisPane.h"

namespace {
constexpr int PictureExport = 2, TextExport = 0;
const char* const SaveFailed = "保存失败";

// Returns -1 so that Export can hand the result straight on: the message and the failure code stay
// together.
int SaveFailedMessage() {
  AfxMessageBox(SaveFailed, MB_OK);
  return -1;
}

// The head line of an instrument's section.
CString HeadLine(const char* name, const CString& code) {
  CString line;
  line.Format("股票名:%s\t股票代码:%s\r\n", name, code.GetString());
  return line;
}

// The bar lines of records first .. end - 1 (those below the record count).
void AppendBars(CString& text, const std::vector<KLineBar>& records, int first, int end, double unit,
                const char* separator, const std::function<void(int)>& more) {
  char cell[64];
  // The range is cut to the records at hand, so a page wider than the data gives fewer lines and
  // an empty record list gives none.
  const int last = std::min(end, static_cast<int>(records.size()));
  for (int i = std::max(first, 0); i < last; ++i) {
    const KLineBar& bar = records[i];
    snprintf(cell, sizeof cell, "%d\t", static_cast<int>(bar.date));
    text += cell;
    // The unit is a double, so an integer price keeps its decimals: 12345 with a unit of 1000
    // prints as 12.345.
    for (int32_t price : {bar.open, bar.high, bar.low, bar.close}) {
      snprintf(cell, sizeof cell, "%-.3f%s", price / unit, separator);
      text += cell;
    }
    snprintf(cell, sizeof cell, "%-d%s", static_cast<int>(bar.volume), separator);
    text += cell;
    snprintf(cell, sizeof cell, "%-.3f%s", bar.amount / 10000.0, separator);
    text += cell;
    // The callback appends to the same text, so it has to run before the line break that closes
    // the bar's line.
    if (more) more(i);
    text += "\r\n";
  }
}

// A unit of 0 becomes 1, because AppendBars divides the prices by it.
double PriceUnitOf(const CodeInfo& code) {
  const int unit = GetPriceUnit(&code);
  return unit ? unit : 1;
}
}  // namespace

CString CCutTechAnalysis::ExportText(int kind, bool* written) const {
  CString text;
  // Cleared before the early return below, so a caller that finds an empty text also finds the
  // failure.
  if (written) *written = false;
  if (!stock_ || road_.Items().empty()) return text;
  const char* s = kind == TextExport ? "\t\t" : "\t";
  const CodeInfo& code = stock_->codeInfo;
  text += HeadLine(FixedText(stock_->name, sizeof stock_->name).GetString(), FixedText(code.code, sizeof code.code));
  for (const char* head : {"日期", "开盘价", "最高价", "最低价", "收盘价", "成交量", "成交额"}) {
    text += head;
    text += s;
  }
  // the columns of every figure's indicator, hidden figures too; the bars
  // on the page from the first figure that scrolled, else the last one
  int first = 0, end = 0;
  bool ranged = false;
  for (const CDrawTechKLine* figure : figures_) {
    if (const CTechAnalysisObj* indicator = IndicatorOf(figure)) text += indicator->FormatExportHeader(s).c_str();
    const int shown = figure->FirstShown();
    const int last = std::min(figure->DataCount(), shown + figure->ShownCount());
    if (!ranged) {
      first = shown;
      end = last;
      // A page that starts at bar 0 leaves the search open and the next figure overwrites its
      // range: with starts of 0, 120 and 130 the second figure supplies the bars.
      ranged = shown != 0 && last != 0;
    }
  }
  text += "\r\n";
  // The lambda walks the figures in the same order as the header loop above, which keeps the
  // values under their heads.
  AppendBars(text, working_, first, end, PriceUnitOf(code), s, [&](int i) {
    for (const CDrawTechKLine* figure : figures_)
      if (const CTechAnalysisObj* indicator = IndicatorOf(figure)) text += indicator->FormatExportRow(i, s).c_str();
  });
  const std::vector<KLineItem>& items = road_.Items();
  if (items.size() > 1) text += "\r\n以下为叠加股票行情数据";
  for (size_t item = 1; item < items.size(); ++item) {
    StockUserInfo* overlay = FindStockInfo(&items[item].code, true);
    if (!overlay) continue;
    text += "\r\n" + HeadLine(overlay->GetName().GetString(), overlay->codeInfo.GetCode());
    for (const char* head : {"日期", "开盘价", "最高价", "最低价", "收盘价", "成交量"}) {
      text += head;
      text += s;
    }
    text += "成交额\r\n";
    // The main item's positions fit here because AlignToMain gives an overlay one record per main
    // bar. A day the overlay lacks is a zero record and prints as zeros.
    AppendBars(text, WorkingOf(item), first, end, PriceUnitOf(overlay->codeInfo), s, nullptr);
  }
  if (written) *written = true;
  return text;
}

// Returns 1 when the text is on disk and -1 otherwise. The text is built before the file is
// opened, so a failed build leaves an existing file untouched.
int CCutTechAnalysis::Export(const char* fileName, int kind, CWnd* window) {
  if (kind == PictureExport) return CCutBase::Export(fileName, kind, window);
  if (!stock_) return SaveFailedMessage();
  if (!GetBaseMainFrame(ownView_)) return -1;
  bool made = false;
  const CString text = ExportText(kind, &made);
  if (!made || !fileName) return SaveFailedMessage();
  CFile file;
  // Binary mode keeps the "\r\n" of the text as written; modeCreate empties a file that is already
  // there.
  if (!file.Open(fileName, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return SaveFailedMessage();
  // Close stands inside the try block because it can still fail on the last write. An MFC
  // exception caught by pointer is released with Delete.
  try {
    file.Write(text.GetString(), static_cast<UINT>(text.GetLength()));
    file.Close();
  } catch (CFileException* error) {
    error->Delete();
    return SaveFailedMessage();
  }
  return 1;
}

CString CCutTechAnalysis::FormatTimeText(const CString& text) const {
  CString formatted;
  if (text.IsEmpty()) return formatted;
  const unsigned long b = strtoul(text.GetString(), nullptr, 0);
  if (b == 0) return formatted;
  auto weekday = [](const CTime& time) { return time.GetTime() ? GetWeekdayText(time.GetDayOfWeek()) : CString(); };
  // The date holds MMDDhhmmss: 1231093015 becomes 12/31-09:30:15.
  if (period_ == 9 && multi_.kind == 2) {
    formatted.Format("%02lu/%02lu-%02lu:%02lu:%02lu", b / 100000000ul, b / 1000000ul % 100, b % 1000000ul / 10000ul,
                     b % 1000000ul / 100ul % 100, b % 100);
  } else if (period_ == 9 && multi_.kind == 1) {
    // The date holds years since 1990, then MMDDhhmm: 3401020935 becomes 2024/01/02-09:35.
    formatted.Format("%04lu/%02lu/%02lu-%02lu:%02lu", b / 100000000ul + 1990, b / 1000000ul % 100, b / 10000ul % 100,
                     b / 100ul % 100, b % 100);
  } else if (period_ >= 6 && period_ <= 9) {
    const CTime time = PackedDateToTime(static_cast<DWORD>(b), 0);
    if (time.GetTime())
      formatted.Format("%04d/%02d/%02d,%s", time.GetYear(), time.GetMonth(), time.GetDay(), weekday(time).GetString());
  } else if ((period_ >= 1 && period_ <= 5) || period_ == 10) {
    // the minute form's day: (year - 1990) * 10^8 + MMDDhhmm
    const unsigned long date = (b / 100000000ul + 1990) * 10000ul + b / 10000ul % 10000;
    const CTime time = PackedDateToTime(static_cast<DWORD>(b), 0);
    if (time.GetTime())
      formatted.Format("%04lu/%02lu/%02lu/%02d:%02d,%s", date / 10000, date / 100 % 100, date % 100, time.GetHour(),
                       time.GetMinute(), weekday(time).GetString());
  }
  // A period or date that none of the branches could format gives the caller's text back
  // unchanged.
  return formatted.IsEmpty() ? text : formatted;
}

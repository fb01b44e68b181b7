// The trend pane's text export: one line per filled point with its time,
// price, change against the previous close, average price and volume.
#include <algorithm>

#include "quotation/chart/ChartHelpers.h"
#include "quotation/chart/ChartView.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/trend/StockTrendPane.h"

namespace {
constexpr int PictureExport = 2;
const char* const SaveFailed = "保存失败";

// A number text without the sign position's "+" or "-" (a blank stays).
CString Unsigned(long value, long reference, int divisor, int decimals) {
  char text[64] = {};
  FormatLongValue(value, reference, divisor, decimals, text, 0);
  // Just one leading character is dropped, so "-1.25" becomes "1.25", while a text without a sign
  // passes through whole.
  return (text[0] == '+' || text[0] == '-') ? CString(text + 1) : CString(text);
}

CString Signed(long value, long reference, int divisor, int decimals) {
  char text[64] = {};
  FormatLongValue(value, reference, divisor, decimals, text, 0);
  return CString(text);
}
}  // namespace

// Kind 0 joins label and value with a colon; other kinds put a tab between them, so the value gets
// its own column. Without a stock the text is empty.
CString CCutStockTrend::ExportText(int kind) {
  CString text, line;
  if (!m_pStock) return text;
  const CodeInfo& code = m_pStock->codeInfo;
  const long previous = m_pStock->prevClose;
  const int unit = GetPriceUnit(&code);
  const int decimals = static_cast<int16_t>(GetPriceDecimals(&code));
  if (kind == 0)
    line.Format("股票名称:%s\t股票代码:%s\r\n\r\n", m_pStock->GetName().GetString(), code.GetCode().GetString());
  else line.Format("股票名称:\t%s\t股票代码:\t%s\r\n\r\n", m_pStock->GetName().GetString(), code.GetCode().GetString());
  text += line;
  text += kind == 0 ? "时间\t\t" : "时间\t";
  text += "最新价\t涨跌幅\t均价\t量\r\n";
  // An index code or a zero unit divides by 1, which also prevents a division by zero below; with
  // a unit of 100, a volume of 12345 prints as 123.
  const int lot = IsIndexCode(code.type) || m_nVolumeUnit == 0 ? 1 : m_nVolumeUnit;
  const int count = std::min<int>(m_nCount, static_cast<int>(m_pPoints.size()));
  for (int i = 0; i < count; ++i) {
    const long price = m_pPoints[i].lPrice;
    // The average and volume arrays may be shorter than the points; a missing entry counts as 0.
    const long average = i < static_cast<int>(m_pAvgPrice.size()) ? m_pAvgPrice[i] : 0;
    const long volume = i < static_cast<int>(m_pVolume.size()) ? m_pVolume[i] / lot : 0;
    text += GetPointTimeText(i, 0) + "\t";
    text += Unsigned(static_cast<long>(static_cast<uint32_t>(price)), previous, unit, decimals) + "\t";
    // A zero price gets the empty text, since the subtraction would show a fall of the whole
    // previous close. A price of 1050 against 1000 formats 50.
    text += (price != 0 ? Signed(price - previous, 0, unit, decimals) : GetEmptyValueText()) + "\t";
    text += Unsigned(average, previous, unit, decimals) + "\t";
    text += Unsigned(volume, 0, 1, 0) + "\r\n";
  }
  return text;
}

// A picture goes to the base class before the checks here. For text the result is 1 once written,
// or -1 after the failure message.
int CCutStockTrend::Export(const char* fileName, int kind, CWnd* window) {
  if (kind == PictureExport) return CCutBase::Export(fileName, kind, window);
  auto fail = [this] {
    if (GetTrendHost().messageBox) GetTrendHost().messageBox(SaveFailed, "", MB_OK);
    else AfxMessageBox(SaveFailed, MB_OK);
    return -1;
  };
  if (!m_pStock || !GetBaseMainFrame(ownView_) || !fileName) return fail();
  // The text is built before the file opens, because modeCreate empties an existing file.
  const CString text = ExportText(kind);
  CFile file;
  if (!file.Open(fileName, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return fail();
  try {
    file.Write(text.GetString(), static_cast<UINT>(text.GetLength()));
    file.Close();
  } catch (CFileException* error) {
    // MFC throws this exception by pointer, so the handler has to release it with Delete.
    error->Delete();
    return fail();
  }
  return 1;
}

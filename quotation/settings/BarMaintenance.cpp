/*
 * Backs a modeless dialog that edits, deletes, loads, saves and uploads the bars of a K-line
 * chart. The dialog reaches the chart through the BarChart interface, which PaneChart implements
 * on a chart pane. ShowBar fills the edits and remembers the bar's index and its bar set;
 * ChangeBars reads the edits back, changes a copy of the bars and hands it to the chart. Files and
 * uploads carry bars as 40-byte StockDay records, so StoreBarOf and ChartBarOf stand between chart
 * and store. A registered window message drives which chart and bar are shown, and the dialog
 * frees itself once its window is destroyed.
 */
#include "quotation/settings/BarMaintenance.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "quotation/chart/BaseMainFrame.h"
#include "quotation/datalink/CommManager.h"
#include "quotation/datalink/SiteConfig.h"
#include "quotation/datalink/StorePaths.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/kline/TechAnalysisPane.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/views/ViewCutPage.h"

namespace barmaintenance {

namespace bar_local {

constexpr int ModifiedDataFolder = 21;  // "修改数据\"
const char* const FileFilter = "数据文件 (*.day;*.min;*.nmn)|*.day;*.min;*.nmn|所有文件 (*.*)|*.*||";
// StockDay is read, written and copied as raw memory, so BarBytes must stay equal to its size.
constexpr size_t UploadHead = 20, PayloadHead = 20, BarBytes = 40;

uint16_t U16Of(int value) { return static_cast<uint16_t>(value); }

// Stores the low byte first whatever the machine: 0x0C01 becomes 01 0C. The caller must have sized
// the buffer, as nothing here grows it.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i) & 0xFF);
}

// The 40 bytes of a bar as the store keeps it; the chart's own mark goes.
store::StockDay StoreBarOf(const KLineBar& bar) {
  store::StockDay day{};
  // The cast keeps the 32 bits and ChartBarOf casts them back. A minute date such as 2212311500
  // lies above the int32_t range and stands here as a negative number.
  day.date = static_cast<int32_t>(bar.date);
  day.open = bar.open;
  day.high = bar.high;
  day.low = bar.low;
  day.close = bar.close;
  day.amount = bar.amount;
  day.volume = bar.volume;
  day.value = bar.extra;
  day.flags = static_cast<int16_t>(bar.flags);
  return day;
}

// The inverse of StoreBarOf. A chart field that the store record does not carry stays zero from
// the initialiser.
KLineBar ChartBarOf(const store::StockDay& day) {
  KLineBar bar{};
  bar.date = static_cast<uint32_t>(day.date);
  bar.open = day.open;
  bar.high = day.high;
  bar.low = day.low;
  bar.close = day.close;
  bar.amount = day.amount;
  bar.volume = day.volume;
  bar.extra = day.value;
  bar.flags = static_cast<uint16_t>(day.flags);
  return bar;
}

// Forwards to the pane and does not own it, so the pane must outlive this object or be replaced
// through SwitchChart.
class PaneChart : public BarChart {
 public:
  explicit PaneChart(CCutTechAnalysis* pane) : pane_(pane) {}
  int PeriodKind() const override { return pane_->PeriodKind(); }
  int CursorIndex() const override { return pane_->GetCursorIndex(); }
  StockUserInfo* Stock() const override { return pane_->GetStock(); }
  void SetStock(StockUserInfo* stock) override { pane_->ChangeStockTo(stock); }
  const std::vector<KLineBar>* Bars() const override {
    // The pointer leads into the pane's own data and is null when the pane has no data set. An
    // empty bar vector is a different case, which callers test separately.
    return pane_->Road().Items().empty() ? nullptr : &pane_->Road().Items()[0].received;
  }
  void ReplaceBars(const std::vector<KLineBar>& bars) override { pane_->SetKLineData(bars); }
  void Reload() override { pane_->RequestData(); }
  const void* Object() const override { return pane_; }

 private:
  CCutTechAnalysis* pane_;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace bar_local

using namespace bar_local;

// The 0 for other kinds also serves as the test by which deleting, loading, saving and uploading
// refuse a period.
int StorePeriodOf(int kind) {
  switch (kind) {
    case 1:
      return 192;
    case 2:
      return 48;
    case 6:
      return 16;
    default:
      return 0;
  }
}

const char* PeriodFolderOf(int kind) {
  switch (kind) {
    case 1:
      return "一分钟\\";
    case 2:
      return "五分钟\\";
    case 6:
      return "日线\\";
    default:
      return nullptr;
  }
}

// Cuts a futures code down to its product letters and two month digits, with the position of the
// digits depending on the exchange in the high byte of the type. On false, `out` is left
// untouched.
bool ContractSeriesCode(const CodeInfo& code, CodeInfo& out) {
  const uint16_t type = static_cast<uint16_t>(code.type);
  if ((type & 0xF000) != 0x4000) return false;
  const std::string text(code.code, strnlen(code.code, sizeof code.code));
  const size_t n = text.size();
  // Both ends are inclusive. A start past the end gives an empty string and a late end is cut to
  // the last character, so short codes need no checks of their own.
  auto part = [&text](size_t from, size_t to) {  // the characters from..to, within the code
    if (from >= text.size()) return std::string();
    return text.substr(from, std::min(to, text.size() - 1) - from + 1);
  };
  std::string result;
  const uint16_t exchange = type & 0xFF00;
  switch (exchange) {
    case 0x4100:
      if (n < 1 || !IsLetter(text[0])) return false;
      // "C1009" gives "C" plus characters 3 to 4, "C09". A code under four characters has no year
      // digits to skip, so "C09" stays "C09".
      result = text.substr(0, 1) + (n < 4 ? part(1, 3) : part(3, 5));
      // For product A, an even two-digit year adds a trailing "A": "A1009" becomes "A09A", while
      // "A1109" becomes "A09".
      if (text[0] == 'A' && n >= 3 && IsDigit(text[1]) && IsDigit(text[2]) &&
          ((text[1] - '0') * 10 + text[2] - '0') % 2 == 0 && !result.empty() && result.size() <= 5)
        result += "A";
      break;
    case 0x4400:
      // A type whose low four bits are 1 has no series code here; the others share the two-letter
      // rule below, by which "CU1012" becomes "CU12".
      if ((type & 0x0F) == 1) return false;
      [[fallthrough]];
    case 0x4200:
    case 0x4500:
      if (n < 2 || !(IsLetter(text[0]) || IsLetter(text[1]))) return false;
      result = text.substr(0, 2) + (n < 5 ? part(2, 3) : part(4, 5));
      break;
    case 0x4300:
      if (n < 2 || !(IsLetter(text[0]) || IsLetter(text[1]))) return false;
      // Codes of five characters have a one-digit year, so the month is at 3 and 4: "SR109" gives
      // "SR09". For WS and SR an even year digit adds "A", so "SR009" gives "SR09A".
      result = text.substr(0, 2) + (n < 5 ? part(2, 3) : part(3, 4));
      if ((text.compare(0, 2, "WS") == 0 || text.compare(0, 2, "SR") == 0) && n >= 3 && IsDigit(text[2]) &&
          (text[2] - '0') % 2 == 0 && !result.empty() && result.size() <= 5)
        result += "A";
      break;
    case 0x4600:
      if (n < 2) return false;
      // Keeps the non-digits and the last two characters: "IF1012" becomes "IF12".
      for (size_t i = 0; i < n; ++i)
        if (!IsDigit(text[i]) || i + 2 >= n) result += text[i];
      break;
    default:
      return false;
  }
  // The copy brings over the type and any other field; then just the text is replaced. A result
  // that fills the array has no terminating zero, which is why codes are read with strnlen.
  out = code;
  memset(out.code, 0, sizeof out.code);
  memcpy(out.code, result.data(), std::min(result.size(), sizeof out.code));
  return true;
}

CString FormatBarDate(uint32_t date, int kind) {
  CString text;
  if (kind == 1 || kind == 2) {
    // A minute date counts years from 1990 in front of MMDDhhmm: 2012311500 gives 20, so 2010,
    // then 12, 31, 15 and 00. The arithmetic must stay unsigned, as dates from 2012 on exceed a
    // signed 32-bit integer.
    const int year = 1990 + static_cast<int>(date / 100000000u);
    text.Format("%02d%02d年%02d月%02d日-%02d:%02d", year / 100, year % 100, int(date / 1000000u % 100),
                int(date / 10000u % 100), int(date / 100u % 100), int(date % 100u));
  } else if (kind == 6) {
    text.Format("%04d年%02d月%02d日", int(date / 10000), int(date / 100 % 100), int(date % 100));
  }
  return text;
}

std::vector<uint8_t> BuildUpload(const CodeInfo& code, int period, const std::vector<KLineBar>& bars) {
  const size_t payload = PayloadHead + BarBytes * bars.size();
  // Three bars make a payload of 20 + 120 = 140 bytes, padded to 144, in a buffer of 164. The
  // length field still says 140, and the padding stays zero.
  std::vector<uint8_t> buffer(UploadHead + (payload + 7) / 8 * 8, 0);
  Put16(buffer, 0, UploadType);
  Put32(buffer, 4, static_cast<uint32_t>(payload));
  Put16(buffer, 16, 0xFFFF);
  Put16(buffer, 18, 4);
  Put16(buffer, UploadHead + 8, U16Of(static_cast<int>(bars.size())));
  Put16(buffer, UploadHead + 10, U16Of(period));
  // The instrument starts at byte 12 of the payload head and the bars at byte 20, which leaves it
  // 8 bytes.
  memcpy(buffer.data() + UploadHead + 12, &code, sizeof code);
  for (size_t i = 0; i < bars.size(); ++i) {
    const store::StockDay day = StoreBarOf(bars[i]);
    memcpy(buffer.data() + UploadHead + PayloadHead + BarBytes * i, &day, BarBytes);
  }
  return buffer;
}

// A null pane gives a null chart, a state the dialog accepts: its methods test chart_ before using
// it.
std::unique_ptr<BarChart> MakePaneChart(CCutTechAnalysis* pane) {
  return pane ? std::make_unique<PaneChart>(pane) : nullptr;
}

}  // namespace barmaintenance

using namespace barmaintenance;

// Create runs OnInitDialog, which already calls ShowBar, so the chart has to be in place from the
// initialiser list.
CDayDataUpdate::CDayDataUpdate(std::unique_ptr<BarChart> chart, CWnd* parent, CWnd** opener)
    : CQelBaseDialog(barmaintenance::Template, parent), chart_(std::move(chart)), opener_(opener) {
  if (Create(barmaintenance::Template, parent)) ShowWindow(SW_SHOW);
}

// The previous dialog is destroyed first, so its PostNcDestroy clears the holder before the new
// window is returned. The holder is not written here; storing the result is left to the caller.
CWnd* CDayDataUpdate::Make(CWnd** holder, CViewCutPage* page, CWnd* previous) {
  if (previous && ::IsWindow(previous->GetSafeHwnd())) previous->DestroyWindow();
  // A missing page or a pane of another class ends as null, and the dialog then opens without a
  // chart.
  auto* pane = page ? dynamic_cast<CCutTechAnalysis*>(page->GetKLinePane(4)) : nullptr;
  CWnd* main = AfxGetMainWnd();
  auto* window =
      new CDayDataUpdate(MakePaneChart(pane), main && ::IsWindow(main->GetSafeHwnd()) ? main : nullptr, holder);
  if (!::IsWindow(window->GetSafeHwnd())) {
    window->opener_ = nullptr;
    delete window;
    return nullptr;
  }
  return window;
}

BOOL CDayDataUpdate::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  ShowBar(-1);
  return TRUE;
}

void CDayDataUpdate::EnableEditButtons(bool on) {
  for (int id : {SaveButton, InsertButton, DeleteButton})
    if (CWnd* button = GetDlgItem(id)) button->EnableWindow(on);
}

void CDayDataUpdate::ClearEdits() {
  // Setting an edit's text sends EN_CHANGE at once. While showing_ is true, OnCommand does not
  // take that for a user's edit, which would set modified_.
  showing_ = true;
  for (int id : {OpenEdit, HighEdit, LowEdit, CloseEdit, VolumeEdit, AmountEdit, DateWords}) SetDlgItemText(id, "");
  showing_ = false;
}

// Edits belong to the old chart, so the modified mark goes before the new chart's bar under the
// cursor is shown.
void CDayDataUpdate::SwitchChart(std::unique_ptr<BarChart> chart) {
  chart_ = std::move(chart);
  modified_ = false;
  ShowBar(-1);
}

// Shows the bar and records what ChangeBars needs to find it again. Without a bar at the index it
// sets index_ to -1 and disables the buttons, leaving the edits' text as it was.
void CDayDataUpdate::ShowBar(int index) {
  const std::vector<KLineBar>* bars = chart_ ? chart_->Bars() : nullptr;
  if (index < 0 && chart_) index = chart_->CursorIndex();
  if (!bars || index < 0 || index >= static_cast<int>(bars->size())) {
    index_ = -1;
    EnableEditButtons(false);
    return;
  }
  EnableEditButtons(true);
  index_ = index;
  // Just the vector's address is kept, as an identity to compare later; it is not read through.
  shownSet_ = bars;
  const KLineBar& bar = (*bars)[static_cast<size_t>(index)];
  StockUserInfo* stock = chart_->Stock();
  // Prices are integers scaled by the unit: 1234 with unit 100 and two decimals shows as 12.34.
  // The lower limit of 1 prevents a division by zero.
  const int unit = std::max(1, stock ? GetPriceUnit(&stock->codeInfo) : 1);
  const int decimals = stock ? GetPriceDecimals(&stock->codeInfo) : 2;
  auto price = [unit, decimals](int32_t value) {
    CString text;
    text.Format("%.*f", decimals, static_cast<double>(value) / unit);
    return text;
  };
  showing_ = true;
  CString text;
  text.Format("%u", bar.date);
  SetDlgItemText(DateEdit, text);
  SetDlgItemText(DateWords, FormatBarDate(bar.date, chart_->PeriodKind()));
  SetDlgItemText(OpenEdit, price(bar.open));
  SetDlgItemText(HighEdit, price(bar.high));
  SetDlgItemText(LowEdit, price(bar.low));
  SetDlgItemText(CloseEdit, price(bar.close));
  text.Format("%.0f", static_cast<double>(bar.volume));
  SetDlgItemText(VolumeEdit, text);
  // The bar holds the amount in thousands, so 5 is shown as 5000; ReadBar divides by 1000 again.
  text.Format("%.0f", static_cast<double>(bar.amount) * 1000);
  SetDlgItemText(AmountEdit, text);
  showing_ = false;
}

// Reverses ShowBar's scaling, so both must use the same unit. Text that is no number counts as 0,
// and a date that reads as 0 makes the bar invalid.
bool CDayDataUpdate::ReadBar(KLineBar& bar) {
  StockUserInfo* stock = chart_->Stock();
  const int unit = std::max(1, stock ? GetPriceUnit(&stock->codeInfo) : 1);
  auto number = [this](int id) {
    CString text;
    GetDlgItemText(id, text);
    return atof(text);
  };
  // Starts from a zeroed bar, so fields without an edit, such as extra and flags, come out as 0.
  bar = KLineBar{};
  CString date;
  GetDlgItemText(DateEdit, date);
  bar.date = static_cast<uint32_t>(strtoul(date, nullptr, 10));
  bar.open = static_cast<int32_t>(number(OpenEdit) * unit);
  bar.high = static_cast<int32_t>(number(HighEdit) * unit);
  bar.low = static_cast<int32_t>(number(LowEdit) * unit);
  bar.close = static_cast<int32_t>(number(CloseEdit) * unit);
  bar.volume = static_cast<uint32_t>(number(VolumeEdit));
  bar.amount = static_cast<int32_t>(number(AmountEdit) / 1000);
  return bar.date != 0;
}

// Saving and inserting need a changed edit, while deleting does not. With bars a, b, c and b
// shown, inserting x gives a, x, b, c and deleting gives a, c.
void CDayDataUpdate::ChangeBars(int operation) {
  if (index_ < 0 || !chart_ || (operation != 2 && !modified_)) return;
  const std::vector<KLineBar>* bars = chart_->Bars();
  // The chart may have changed since ShowBar. The position counts just for the same bar set and
  // while it is still within its size.
  if (!bars || bars != shownSet_ || index_ >= static_cast<int>(bars->size())) return;
  KLineBar bar;
  if (operation != 2 && !ReadBar(bar)) return;
  // Works on a copy because `bars` points into the chart's own data, which ReplaceBars is about to
  // replace.
  std::vector<KLineBar> changed = *bars;
  const auto at = changed.begin() + index_;
  if (operation == 0) *at = bar;
  else if (operation == 1) changed.insert(at, bar);
  else changed.erase(at);
  chart_->ReplaceBars(changed);
  // The old position no longer names the same bar, so editing stays off until ShowBar runs again.
  index_ = -1;
  modified_ = false;
  ClearEdits();
  EnableEditButtons(false);
}

// Creates the folder if needed. Callers check StorePeriodOf first, as PeriodFolderOf returns null
// for other periods.
CString CDayDataUpdate::ModifiedFolder(int kind) {
  CString folder = GetSystemPath(ModifiedDataFolder) + PeriodFolderOf(kind);
  CreateDirectoryPath(folder, 1);
  return folder;
}

// The name of the instrument's store file (code and extension); for futures
// the contract series code when it has one.
CString CDayDataUpdate::StoreFileName(bool series) {
  StockUserInfo* stock = chart_ ? chart_->Stock() : nullptr;
  if (!stock) return CString();
  CodeInfo code = stock->codeInfo;
  CodeInfo rewritten{};
  // Saving asks for the series code and loading for the plain one. When no series code can be
  // made, the instrument's own code stays.
  if (series && ContractSeriesCode(code, rewritten)) code = rewritten;
  CString path;
  store::GetStoreFilePath(path, &code, static_cast<uint16_t>(StorePeriodOf(chart_->PeriodKind())));
  // Keeps what follows the last backslash: "a\b.day" gives "b.day".
  const int slash = path.ReverseFind('\\');
  return slash >= 0 ? path.Mid(slash + 1) : path;
}

void CDayDataUpdate::DeleteStoreFile() {
  if (!chart_ || !StorePeriodOf(chart_->PeriodKind()) || !chart_->Bars() || chart_->Bars()->empty()) return;
  StockUserInfo* stock = chart_->Stock();
  if (!stock) return;
  CString path;
  store::GetStoreFilePath(path, &stock->codeInfo, static_cast<uint16_t>(StorePeriodOf(chart_->PeriodKind())));
  if (!path.IsEmpty()) ::DeleteFile(path);
  // The reload follows whether or not a file was deleted, so the chart shows what the store now
  // has.
  chart_->Reload();
}

// Checks the period, the file's length and the instrument before the chart is touched, so a
// refused file leaves the chart as it was.
void CDayDataUpdate::LoadFromFile() {
  if (!chart_) return;
  const int kind = chart_->PeriodKind();
  if (!StorePeriodOf(kind)) {
    ::MessageBox(GetSafeHwnd(), "只有一分钟、五分钟、日线才能够装入！", "提示", MB_OK);
    return;
  }
  const CString folder = ModifiedFolder(kind);
  CFileDialog dialog(TRUE, nullptr, StoreFileName(false), OFN_HIDEREADONLY, FileFilter, this);
  // The dialog keeps a bare pointer to this text, so `folder` must live until DoModal returns.
  dialog.m_ofn.lpstrInitialDir = folder;
  if (dialog.DoModal() != IDOK) return;
  CFile file;
  if (!file.Open(dialog.GetPathName(), CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone)) {
    ::MessageBox(GetSafeHwnd(), "文件不存在！", "提示", MB_OK);
    return;
  }
  const ULONGLONG length = file.GetLength();
  if (length == 0) return;
  // The file has no header, so its length must be whole bars: 400 bytes are 10 bars, 410 are
  // refused. The upper limit also bounds the allocation below.
  if (length % BarBytes != 0 || length > store::MaximumHistoryBytes) {
    ::MessageBox(GetSafeHwnd(), "无效的文件格式！", "提示", MB_OK);
    return;
  }
  StockUserInfo* stock = chart_->Stock();
  // The chart is given the entry found in the instrument list, not the pointer it already holds.
  StockUserInfo* listed = stock ? FindStockInfo(&stock->codeInfo, false) : nullptr;
  if (!listed) {
    ::MessageBox(GetSafeHwnd(), "无此代码！", "提示", MB_OK);
    return;
  }
  std::vector<store::StockDay> days(static_cast<size_t>(length / BarBytes));
  if (file.Read(days.data(), static_cast<UINT>(length)) != length) {
    ::MessageBox(GetSafeHwnd(), "无效的文件格式！", "提示", MB_OK);
    return;
  }
  std::vector<KLineBar> bars;
  for (const store::StockDay& day : days) bars.push_back(ChartBarOf(day));
  chart_->SetStock(listed);
  chart_->ReplaceBars(bars);
  ShowBar(-1);
}

void CDayDataUpdate::SaveToFile() {
  if (!chart_) return;
  const int kind = chart_->PeriodKind();
  if (!StorePeriodOf(kind)) {
    ::MessageBox(GetSafeHwnd(), "只有一分钟、五分钟、日线才能够保存，其他周期只是参照产生！", "提示", MB_OK);
    return;
  }
  const std::vector<KLineBar>* bars = chart_->Bars();
  if (!bars || bars->empty()) return;
  const CString folder = ModifiedFolder(kind);
  CFileDialog dialog(FALSE, nullptr, StoreFileName(true), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, FileFilter, this);
  dialog.m_ofn.lpstrInitialDir = folder;
  if (dialog.DoModal() != IDOK) return;
  CFile file;
  if (!file.Open(dialog.GetPathName(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return;
  // Writes the records one after another with no header, the form LoadFromFile reads back.
  for (const KLineBar& bar : *bars) {
    const store::StockDay day = StoreBarOf(bar);
    file.Write(&day, sizeof day);
  }
  file.Close();
}

// Sends the bars as the chart holds them, including changes not saved to a file, after the user
// confirms the target server.
void CDayDataUpdate::Upload() {
  if (!chart_ || !StorePeriodOf(chart_->PeriodKind())) return;
  const std::vector<KLineBar>* bars = chart_->Bars();
  StockUserInfo* stock = chart_->Stock();
  if (!bars || bars->empty() || !stock) return;
  commlink::CCommDataManager& manager = commlink::GetManager();
  int siteClass = siteconfig::GetSiteMarketClass(manager.ConfigurationOrNull());
  // A class below 1 means no usable market class was configured; 1 stands in for it in both the
  // connection lookup and the sending.
  if (siteClass < 1) siteClass = 1;
  commlink::CommConnection* connection = manager.FindConnection(siteClass);
  if (!connection) {
    ::MessageBox(GetSafeHwnd(), "没有连接网络！", "提示", MB_OK);
    return;
  }
  CString question;
  question.Format("向服务器 %s:%i 更新数据。\r\n\r\n确定吗？", connection->info.address, int(connection->info.port));
  // No is the default button, so pressing Enter at once sends nothing.
  if (::MessageBox(GetSafeHwnd(), question, "提示", MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) return;
  const std::vector<uint8_t> request = BuildUpload(stock->codeInfo, StorePeriodOf(chart_->PeriodKind()), *bars);
  // The request goes through the active child frame; when that is of another class, nothing is
  // sent.
  if (auto* frame = dynamic_cast<CQVChildFrame*>(qshell::GetActiveChildFrame()))
    frame->SendRequestPacket(request.data(), static_cast<int>(request.size()), 0, siteClass);
}

BOOL CDayDataUpdate::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (HIWORD(wParam) == EN_CHANGE) {
    // Changes made by ShowBar and ClearEdits are left out through showing_. The modified_ set here
    // is what lets ChangeBars save or insert.
    if (!showing_ &&
        (id == OpenEdit || id == HighEdit || id == LowEdit || id == CloseEdit || id == VolumeEdit || id == AmountEdit))
      modified_ = true;
    return CQelBaseDialog::OnCommand(wParam, lParam);
  }
  // Only a button's click acts: its drawn press and double click are no command.
  if (lParam && HIWORD(wParam) != BN_CLICKED) return CQelBaseDialog::OnCommand(wParam, lParam);
  switch (id) {
    case SaveButton:
      ChangeBars(0);
      return TRUE;
    case InsertButton:
      ChangeBars(1);
      return TRUE;
    case DeleteButton:
      ChangeBars(2);
      return TRUE;
    case DeleteAllButton:
      DeleteStoreFile();
      return TRUE;
    case LoadButton:
      LoadFromFile();
      return TRUE;
    case SaveFileButton:
      SaveToFile();
      return TRUE;
    case UploadButton:
      Upload();
      return TRUE;
    default:
      return CQelBaseDialog::OnCommand(wParam, lParam);
  }
}

// The message carries a chart pane in lParam, or 0 to close the dialog.
LRESULT CDayDataUpdate::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisteredMessage(MessageId::CompileData)) {
    if (!lParam) {
      // Destroying the window deletes this object in PostNcDestroy, so no member may be used after
      // it.
      DestroyWindow();
      return 1;
    }
    auto* pane = reinterpret_cast<CCutTechAnalysis*>(lParam);
    // A new pane replaces the chart. The same pane drops unsaved edits and shows the bar now under
    // its cursor.
    if (!chart_ || chart_->Object() != pane) SwitchChart(MakePaneChart(pane));
    else {
      modified_ = false;
      ShowBar(-1);
    }
    return 1;
  }
  if (message == WM_CLOSE) {
    OnCancel();
    return 0;
  }
  return CQelBaseDialog::WindowProc(message, wParam, lParam);
}

// The base class would call EndDialog, which hides a modeless dialog without destroying it.
void CDayDataUpdate::OnCancel() { DestroyWindow(); }

// The opener's pointer is cleared just when it still points here, so a newer dialog stored there
// is kept. The object must come from new, as it deletes itself.
void CDayDataUpdate::PostNcDestroy() {
  if (opener_ && *opener_ == this) *opener_ = nullptr;
  delete this;
}

/*
 * Records buys and sells per instrument and works out the realised result after fees, the floating
 * result at current prices and the funds left. ApplyTrade is the centre: it changes a copy of a
 * row, stores the copy once the checks pass, asks for a price and recomputes the funds. Answers
 * arrive later in WindowProc, and ApplyQuotes turns them into floating results. Two index pairings
 * hold the dialog together: m_rows with the list's lines, and m_stocks with the lines of the
 * instrument box. Rows, funds and rate can be saved to a file, and the rate is also kept in the
 * settings between runs.
 */
#include "quotation/tools/ProfitCalc.h"

#include <stdlib.h>
#include <string.h>

#include "formulary/engine/LineRecords.h"
#include "platform/idtable.h"
#include "quotation/controls/dialogs/Edits.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/FrameServices.h"
#include "quotation/tools/ToolSupport.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

namespace {

constexpr char Section[] = "浮动盈亏计算器";
constexpr char RateKey[] = "税率";
constexpr char Filter[] = "计算历史文件 (*.ykh)|*.ykh||";
constexpr char Title[] = "浮动盈亏计算器";
int g_requests = 0;
constexpr UINT OpenedMessage = WM_APP + 0x52;

std::function<void(CWmrYKCalcDlg&)>& OpenedHook() {
  static std::function<void(CWmrYKCalcDlg&)> hook;
  return hook;
}

CString ProfilePath() { return GetSystemPath(FolderKind::Setting) + "Orionel.ini"; }

CString ReadRate() {
  char text[64] = {};
  ::GetPrivateProfileStringA(Section, RateKey, "", text, sizeof text, ProfilePath());
  return text;
}

void WriteRate(const CString& text) { ::WritePrivateProfileStringA(Section, RateKey, text, ProfilePath()); }

void SerializeList(CArchive& archive, std::vector<tagPrice>& list) {
  // Each entry is stored as quantity, then price, although tagPrice itself starts with the price;
  // both branches must keep that order.
  if (archive.IsStoring()) {
    archive << static_cast<int32_t>(list.size());
    for (const tagPrice& entry : list) archive << entry.quantity << entry.price;
    return;
  }
  int32_t count = 0;
  archive >> count;
  // A negative count would become a huge size in the cast below. Both count checks therefore stand
  // before the vector is sized; the 8 is one entry's bytes, a 4-byte quantity and a 4-byte price.
  if (count < 0) AfxThrowArchiveException(CArchiveException::badIndex);
  archive.CheckItemCount(static_cast<DWORD_PTR>(count), 8);
  list.assign(static_cast<size_t>(count), tagPrice());
  for (tagPrice& entry : list) archive >> entry.quantity >> entry.price;
}

// The amount and quantity of one side: what was added less what was taken
// back; the average price over a positive quantity, else 0.
void TotalSide(const std::vector<tagPrice>& added, const std::vector<tagPrice>& back, float& average,
               int32_t& quantity) {
  // Buys of 100 at 10 and 100 at 12 with 100 at 10 taken back give 1000 + 1200 - 1000 = 1200 over
  // 100 pieces, an average of 12. Taking back at another price than the one entered therefore
  // shifts the average of what remains.
  float amount = 0;
  int32_t count = 0;
  for (const tagPrice& entry : added) {
    amount = static_cast<float>(amount + static_cast<double>(entry.quantity) * entry.price);
    count += entry.quantity;
  }
  for (const tagPrice& entry : back) {
    amount = static_cast<float>(amount - static_cast<double>(entry.quantity) * entry.price);
    count -= entry.quantity;
  }
  quantity = count;
  average = count > 0 ? static_cast<float>(static_cast<double>(amount) / count) : 0.0f;
}

float RealisedResult(const tagYkInfo& row, float rate) {
  // The rate is in thousandths and is charged on both the buying and the selling value, but only
  // for the quantity sold. Bought at 10, sold 100 at 12, rate 10: 200 - 12 - 10 = 178.
  const double b = row.buyPrice, s = row.sellPrice, q = row.sellQuantity;
  float result = static_cast<float>((s - b) * q);
  result = static_cast<float>(result - s * q * rate / 1000);
  result = static_cast<float>(result - b * q * rate / 1000);
  // no sold quantity gives 0, not the -0.00 a product with a loss shows
  return result == 0 ? 0.0f : result;
}

CString FloatText(double value, int digits) {
  CString text;
  // The digits are significant digits, not decimals, and trailing zeros drop out: 12.5 shows as
  // 12.5. Six digits suit a float, fifteen a double, without showing rounding noise.
  text.Format("%.*g", digits, value);
  return text;
}

}  // namespace

// ---- a row

tagYkInfo& tagYkInfo::operator=(const tagYkInfo& other) {
  // Fields are copied by name, so a new field must be added here as well as in Serialize;
  // otherwise ApplyTrade, which works on an assigned copy, would lose it.
  if (this == &other) return *this;
  code = other.code;
  codeText = other.codeText;
  name = other.name;
  buys = other.buys;
  buysBack = other.buysBack;
  sells = other.sells;
  sellsBack = other.sellsBack;
  buyPrice = other.buyPrice;
  buyQuantity = other.buyQuantity;
  sellPrice = other.sellPrice;
  sellQuantity = other.sellQuantity;
  result = other.result;
  floating = other.floating;
  time = other.time;
  return *this;
}

void tagYkInfo::Serialize(CArchive& archive) {
  if (archive.IsStoring()) {
    // The order and widths written here are the file format: six code characters, a 16-bit type,
    // then the fields. The reading branch must mirror them exactly, or saved files no longer load.
    archive.Write(code.code, 6);
    archive << static_cast<WORD>(code.type);
    archive << codeText << name << buyPrice << buyQuantity << sellPrice << sellQuantity << time << result << floating;
  } else {
    // Clears the bytes that the six characters and the type do not fill.
    memset(&code, 0, sizeof code);
    // Throws when the file ends early, where a plain Read would just return fewer bytes.
    archive.EnsureRead(code.code, 6);
    WORD type = 0;
    archive >> type;
    code.type = static_cast<short>(type);
    archive >> codeText >> name >> buyPrice >> buyQuantity >> sellPrice >> sellQuantity >> time >> result >> floating;
  }
  // The totals above are loaded as stored, not summed again from these lists. The next trade does
  // sum its side from them, so lists and totals must be saved together.
  SerializeList(archive, buys);
  SerializeList(archive, buysBack);
  SerializeList(archive, sells);
  SerializeList(archive, sellsBack);
}

// ---- the fee rate

BOOL CTaxDlg::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  SetDlgItemText(RateEdit, FloatText(m_fRate, 6));
  return TRUE;
}

void CTaxDlg::OnOK() {
  CString text;
  GetDlgItemText(RateEdit, text);
  // Text that does not start with a number gives 0, a rate without fees.
  m_fRate = static_cast<float>(atof(text));
  EndDialog(IDOK);
}

// ---- the calculator

CWmrYKCalcDlg::CWmrYKCalcDlg(CWnd* parent) : CQelBaseDialog(TemplateId, parent) {}

int CWmrYKCalcDlg::RequestsSent() { return g_requests; }

void CWmrYKCalcDlg::SetOpenedHook(std::function<void(CWmrYKCalcDlg&)> hook) { OpenedHook() = std::move(hook); }

BOOL CWmrYKCalcDlg::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  // The list and box must be attached before FillList and AddInstrument are used, since both
  // return quietly without a window.
  m_list.SubclassDlgItem(ListId, this);
  m_combo.SubclassDlgItem(StockCombo, this);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  // Nine digits keep atoi in AddFunds within an int: 999999999 is below 2147483647.
  if (CWnd* edit = GetDlgItem(AddFundsEdit)) edit->SendMessage(EM_LIMITTEXT, 9);
  FillList();
  CString rate = ReadRate();
  // With no stored rate, 10 thousandths, that is 1 percent of each side's value, is used and
  // written at once.
  if (rate.IsEmpty()) {
    WriteRate("10");
    rate = "10";
  }
  m_fRate = static_cast<float>(atof(rate));
  m_rateText.Format("千分之%.1f", static_cast<double>(m_fRate));
  ShowValues();
  // the answers to its price requests reach it whichever page is in front
  qshell::AddCommDataReceiver(m_hWnd);
  // Posted rather than called, so that the hook meets a dialog whose initialisation has returned.
  if (OpenedHook()) PostMessage(OpenedMessage);
  return TRUE;
}

void CWmrYKCalcDlg::ReadValues() {
  GetDlgItemText(AddFundsEdit, m_addText);
  CString text;
  GetDlgItemText(PriceEdit, text);
  // Nothing is checked here: unreadable numbers become 0, which ApplyTrade then refuses.
  m_fPrice = static_cast<float>(atof(text));
  GetDlgItemText(QuantityEdit, text);
  m_nQuantity = atoi(text);
  m_nSide = IsDlgButtonChecked(SellRadio) == BST_CHECKED ? 1 : 0;
}

void CWmrYKCalcDlg::ShowValues() {
  // The members overwrite the controls, so text typed since the last ReadValues is replaced.
  SetDlgItemText(AddFundsEdit, m_addText);
  SetDlgItemText(TotalText, FloatText(m_dTotal, 15));
  SetDlgItemText(RemainText, FloatText(m_dRemain, 15));
  SetDlgItemText(RateText, m_rateText);
  SetDlgItemText(PriceEdit, FloatText(m_fPrice, 6));
  CString text;
  text.Format("%d", m_nQuantity);
  SetDlgItemText(QuantityEdit, text);
  SetDlgItemText(ResultText, m_resultText);
  CheckDlgButton(BuyRadio, m_nSide == 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(SellRadio, m_nSide == 1 ? BST_CHECKED : BST_UNCHECKED);
}

void CWmrYKCalcDlg::FillList() {
  if (!::IsWindow(m_list.GetSafeHwnd())) return;
  m_list.DeleteAllItems();
  // The columns move down after each removal, so column 0 is deleted until none is left.
  while (m_list.DeleteColumn(0)) {
  }
  const struct {
    const char* title;
    int width;
  } columns[] = {{"代码", 60}, {"名称", 60}, {"买入价", 60}, {"数量", 60},    {"卖出价", 60},
                 {"数量", 60}, {"时间", 80}, {"盈亏", 60},   {"浮动盈亏", 60}};
  int index = 0;
  for (const auto& column : columns) m_list.InsertColumn(index++, column.title, LVCFMT_LEFT, column.width);
  // Index -1 appends, which puts m_rows[i] on line i; ApplyQuotes and ApplyTrade update lines by
  // that number.
  for (size_t i = 0; i < m_rows.size(); ++i) UpdateRow(m_rows[i], -1);
  FitColumns();
}

void CWmrYKCalcDlg::FitColumns() {
  // a gold contract's results run to seven digits and more
  tools::WidenColumnsToTexts(m_list);
}

void CWmrYKCalcDlg::UpdateRow(const tagYkInfo& row, int index) {
  if (!::IsWindow(m_list.GetSafeHwnd())) return;
  // A negative index appends a line, any other rewrites it. The column numbers below follow the
  // order of the titles in FillList.
  if (index < 0) index = m_list.InsertItem(m_list.GetItemCount(), row.codeText);
  else m_list.SetItemText(index, 0, row.codeText);
  CString text;
  m_list.SetItemText(index, 1, row.name);
  text.Format("%.2f", static_cast<double>(row.buyPrice));
  m_list.SetItemText(index, 2, text);
  text.Format("%d", row.buyQuantity);
  m_list.SetItemText(index, 3, text);
  text.Format("%.2f", static_cast<double>(row.sellPrice));
  m_list.SetItemText(index, 4, text);
  text.Format("%d", row.sellQuantity);
  m_list.SetItemText(index, 5, text);
  m_list.SetItemText(index, 6, row.time);
  text.Format("%.2f", static_cast<double>(row.result));
  m_list.SetItemText(index, 7, text);
  text.Format("%.2f", static_cast<double>(row.floating));
  m_list.SetItemText(index, 8, text);
  FitColumns();
}

int CWmrYKCalcDlg::FindRow(const CString& codeText) const {
  for (size_t i = 0; i < m_rows.size(); ++i)
    if (m_rows[i].codeText == codeText) return static_cast<int>(i);
  return -1;
}

void CWmrYKCalcDlg::ComputeFunds() {
  double used = 0;
  for (const tagYkInfo& row : m_rows) {
    const double bought = static_cast<double>(row.buyQuantity) * row.buyPrice;
    const double sold = static_cast<double>(row.sellQuantity) * row.sellPrice;
    // Money tied up is purchases less sales, plus the fee on both. Bought 200 at 10, sold 100 at
    // 12, rate 10: 800 + 3200 * 10 / 1000 = 832, so funds of 10000 leave 9168.
    used += (bought - sold) + (bought + sold) * m_fRate / 1000;
  }
  m_dRemain = m_dTotal - used;
}

bool CWmrYKCalcDlg::ApplyTrade(bool add, bool recalc, int index) {
  StockUserInfo* stock = nullptr;
  int row = -1;
  // With recalc set, the controls are not read and only the row at index is worked out again at
  // the current rate. Otherwise add chooses between entering a trade and taking one back, on the
  // side the radio buttons show. A false return leaves the rows as they were.
  if (!recalc) {
    ReadValues();
    const int line = ::IsWindow(m_combo.GetSafeHwnd()) ? m_combo.GetCurSel() : -1;
    // The box line is used directly as an index into m_stocks.
    if (line < 0 || line >= static_cast<int>(m_stocks.size())) {
      MessageBox("请选择证券代码！");
      return false;
    }
    // Written as a negation so that a price that is not a number is refused as well.
    if (!(m_fPrice > 0)) {
      MessageBox("请输入价格！");
      return false;
    }
    if (m_nQuantity <= 0) {
      MessageBox("请输入数字！");
      return false;
    }
    stock = m_stocks[static_cast<size_t>(line)];
    row = FindRow(stock->GetCode());
  } else if (index < 0 || index >= static_cast<int>(m_rows.size())) {
    return false;
  }
  tagYkInfo work;
  const tagPrice entry{recalc ? 0.0f : m_fPrice, recalc ? 0 : m_nQuantity};
  if (recalc) {
    row = index;
    work = m_rows[static_cast<size_t>(row)];
  } else if (m_nSide == 0) {
    if (row >= 0) {
      // A trade taken back is not removed from the buys but noted in its own list, which TotalSide
      // subtracts.
      work = m_rows[static_cast<size_t>(row)];
      (add ? work.buys : work.buysBack).push_back(entry);
    } else if (!add) {
      // Without a row there is no purchase to take back.
      return false;
    } else {
      work.codeText = stock->GetCode();
      work.name = stock->GetName();
      work.code = stock->codeInfo;
      const CTime today = CTime::GetCurrentTime();
      work.time.Format("%d/%d/%d", today.GetYear(), today.GetMonth(), today.GetDay());
      work.buys.push_back(entry);
    }
  } else {
    if (row < 0) {
      MessageBox("不存在交易数据！");
      return false;
    }
    work = m_rows[static_cast<size_t>(row)];
    // Sales may not exceed purchases: with 300 bought and 200 sold, selling 200 more fails because
    // 300 < 400.
    if (add && work.buyQuantity < entry.quantity + work.sellQuantity) {
      MessageBox("请正确填写交易数据，买入数量不足卖出！");
      return false;
    }
    (add ? work.sells : work.sellsBack).push_back(entry);
  }
  if (!recalc) {
    ReadValues();
    // Only the traded side is summed again; the other keeps its average and quantity.
    // RealisedResult needs both, so it comes after this.
    if (m_nSide == 0) TotalSide(work.buys, work.buysBack, work.buyPrice, work.buyQuantity);
    else TotalSide(work.sells, work.sellsBack, work.sellPrice, work.sellQuantity);
  }
  work.result = RealisedResult(work, m_fRate);
  // The answer comes later through WindowProc; until then the row keeps its former floating
  // result.
  RequestQuotes(&work.code, 1);
  if (row < 0) {
    if (work.buyQuantity > 0) {
      m_rows.push_back(work);
      UpdateRow(work, -1);
    }
  } else if (!add &&
             (work.buyQuantity < 0 || work.sellQuantity < 0 || (work.buyQuantity == 0 && work.sellQuantity == 0))) {
    // A row goes when a take-back leaves a negative quantity or nothing on either side. The lines
    // after it move up, so the list is rebuilt to keep its numbers equal to those of m_rows.
    m_rows.erase(m_rows.begin() + row);
    FillList();
  } else {
    m_rows[static_cast<size_t>(row)] = work;
    UpdateRow(work, row);
  }
  // Must follow the change to m_rows, from which the funds are computed afresh.
  ComputeFunds();
  ShowValues();
  return true;
}

void CWmrYKCalcDlg::RequestQuotes(const CodeInfo* codes, int count) {
  // TotalUp on an empty table ends here with a count of 0.
  if (count < 1 || !codes) return;
  // A header of 20 bytes, with the type at 0, the index at 2 and the code count at 16, is followed
  // by 8 bytes per code: three codes make 44 bytes. Unset header bytes stay zero, and the count
  // has to fit 16 bits.
  std::vector<uint8_t> request(20 + 8 * static_cast<size_t>(count), 0);
  const uint16_t type = answertype::RealTime;
  memcpy(request.data(), &type, 2);
  // WindowProc looks for the same value in byte 2 to recognise the answers meant for this dialog.
  request[2] = QuoteIndex;
  const int16_t codeCount = static_cast<int16_t>(count);
  memcpy(request.data() + 16, &codeCount, 2);
  memcpy(request.data() + 20, codes, 8 * static_cast<size_t>(count));
  // Counted even when no frame is active to send the request.
  ++g_requests;
  if (CQVChildFrame* frame = tools::ActiveFrame())
    frame->SendRequestPacket(request.data(), static_cast<int>(request.size()), 0, 1);
}

void CWmrYKCalcDlg::ApplyQuotes(const uint8_t* answer, int length) {
  if (!answer || length < 20) return;
  int16_t count = 0;
  memcpy(&count, answer + 16, 2);
  int at = 20;
  for (int i = 0; i < count; ++i) {
    // Each record is 32 bytes that start with the code, then quote data whose size depends on the
    // instrument. A record cut short ends the loop, and rows updated before it keep their new
    // values.
    if (at + 32 > length) break;
    CodeInfo code;
    memcpy(&code, answer + at, sizeof code);
    // Without a valid code the record's size is unknown, so the next one cannot be found and the
    // loop must end.
    if (!IsValidCode(&code)) break;
    const int size = GetRealTimeDataSize(&code, 0);
    // The price is four bytes at offset 12 of the quote data, which therefore needs at least 16
    // bytes.
    if (size < 16 || at + 32 + size > length) break;
    int32_t price = 0;
    memcpy(&price, answer + at + 32 + 12, 4);
    // the record's price counts in its market's price unit (a thousandth of
    // a share's price, a hundredth of a gold contract's); thousandths where
    // the market is not known
    const int unit = GetKindInfo(code.type) ? GetKindPriceUnit(code.type) : 1000;
    for (size_t r = 0; r < m_rows.size(); ++r) {
      tagYkInfo& row = m_rows[r];
      if (memcmp(row.code.code, code.code, sizeof code.code) != 0) continue;
      // Counts the quantity still held, without fees. A price of 12500 in thousandths is 12.5;
      // bought 300 at 10 and sold 100 gives 2.5 * 200 = 500.
      const float floating =
          static_cast<float>((static_cast<double>(price) / unit - row.buyPrice) * (row.buyQuantity - row.sellQuantity));
      row.floating = floating == 0 ? 0.0f : floating;
      UpdateRow(row, static_cast<int>(r));
    }
    at += 32 + size;
  }
  // Summed over all rows, since an answer may cover only one of them.
  double realised = 0, floating = 0;
  for (const tagYkInfo& row : m_rows) {
    realised += row.result;
    floating += row.floating;
  }
  m_resultText.Format("%.2f/%.2f", realised, floating);
  ShowValues();
}

void CWmrYKCalcDlg::SetTitleFromCombo() {
  const int line = ::IsWindow(m_combo.GetSafeHwnd()) ? m_combo.GetCurSel() : -1;
  if (line < 0) return;
  CString text;
  m_combo.GetLBText(line, text);
  SetWindowText(CString(Title) + " [ " + text + " ] ");
}

void CWmrYKCalcDlg::AddInstrument(StockUserInfo* stock) {
  // A null instrument is ignored, so callers can pass a lookup's result straight on.
  if (!stock || !::IsWindow(m_combo.GetSafeHwnd())) return;
  int line = -1;
  for (size_t i = 0; i < m_stocks.size(); ++i)
    if (m_stocks[i] == stock) line = static_cast<int>(i);
  if (line < 0) {
    m_stocks.push_back(stock);
    // Stores m_code, not the instrument's own code, so callers set m_code before the call.
    m_codes.push_back(m_code);
    // The line equals the index in m_stocks only while the box appends, so it must not sort its
    // entries.
    line = m_combo.AddString(stock->GetCode() + " " + stock->GetName());
  }
  m_combo.SetCurSel(line);
  SetTitleFromCombo();
}

void CWmrYKCalcDlg::ChooseComboForRow(int row) {
  if (row < 0 || row >= m_list.GetItemCount()) return;
  const CString code = m_list.GetItemText(row, 0);
  // The box is searched by code because its order differs from the table's; an instrument that is
  // not in it leaves the choice unchanged.
  for (size_t i = 0; i < m_stocks.size(); ++i)
    if (m_stocks[i] && m_stocks[i]->GetCode() == code) {
      m_combo.SetCurSel(static_cast<int>(i));
      SetTitleFromCombo();
      return;
    }
}

void CWmrYKCalcDlg::ChangeRate(float rate) {
  m_fRate = rate;
  m_rateText.Format("千分之%.1f", static_cast<double>(m_fRate));
  ShowValues();
  // The calls pass add as true, and ApplyTrade erases rows only when add is false, so the indices
  // stay valid during the loop. Each call also asks for that row's price.
  for (size_t i = 0; i < m_rows.size(); ++i) ApplyTrade(true, true, static_cast<int>(i));
}

void CWmrYKCalcDlg::AddFunds() {
  ReadValues();
  if (m_addText.GetLength() > 9) return;
  // Whole units only, atoi dropping a fraction; a negative number takes funds out. Total and
  // remainder move by the same amount, as the money in use does not change.
  const double amount = atoi(m_addText);
  m_dTotal += amount;
  m_dRemain += amount;
  ShowValues();
}

void CWmrYKCalcDlg::TotalUp() {
  std::vector<CodeInfo> codes;
  double realised = 0, floating = 0;
  for (const tagYkInfo& row : m_rows) {
    codes.push_back(row.code);
    realised += row.result;
    floating += row.floating;
  }
  RequestQuotes(codes.data(), static_cast<int>(codes.size()));
  // Shows the floating results known so far; ApplyQuotes writes the line again when prices arrive.
  m_resultText.Format("%.2f/%.2f", realised, floating);
  ShowValues();
}

void CWmrYKCalcDlg::ClearRows() {
  m_rows.clear();
  // The list is emptied with m_rows; the instrument box and the fee rate stay.
  FillList();
  m_addText.Empty();
  m_fPrice = 0;
  m_nQuantity = 0;
  m_resultText.Empty();
  ShowValues();
}

void CWmrYKCalcDlg::Serialize(CArchive& archive) {
  if (archive.IsStoring()) {
    // Funds, remainder, rate and row count precede the rows, and loading reads them in the same
    // order.
    archive << m_dTotal << m_dRemain << m_fRate << static_cast<int32_t>(m_rows.size());
    for (tagYkInfo& row : m_rows) row.Serialize(archive);
    return;
  }
  archive >> m_dTotal >> m_dRemain >> m_fRate;
  int32_t count = 0;
  archive >> count;
  if (count < 0) AfxThrowArchiveException(CArchiveException::badIndex);
  for (int32_t i = 0; i < count; ++i) {
    tagYkInfo row;
    row.Serialize(archive);
    // Loaded rows are added to those present, so LoadFile clears m_rows before calling this.
    m_rows.push_back(row);
  }
}

bool CWmrYKCalcDlg::LoadFile(const CString& path) {
  m_path = path;
  m_rows.clear();
  bool whole = true;
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) {
    whole = false;
  } else {
    try {
      // The archive is declared inside the try block so that it is gone before the file it uses.
      CArchive archive(&file, CArchive::load);
      Serialize(archive);
      archive.Close();
    } catch (CException* error) {
      // MFC throws its exceptions as pointers, and the catcher has to release them.
      error->Delete();
      whole = false;
    }
  }
  if (!whole) {
    m_rows.clear();
    MessageBox("打开文档有误!");
  }
  // The box is rebuilt from the loaded rows, so after a failed load it is empty like the table.
  m_stocks.clear();
  m_codes.clear();
  if (::IsWindow(m_combo.GetSafeHwnd())) m_combo.ResetContent();
  for (const tagYkInfo& row : m_rows) {
    m_code = row.code;
    AddInstrument(GetStockByCodeInfo(&m_code, 1));
  }
  // The rate came from the file, so its text must be made again before ShowValues.
  m_rateText.Format("千分之%.1f", static_cast<double>(m_fRate));
  ShowValues();
  FillList();
  return whole;
}

bool CWmrYKCalcDlg::SaveFile(const CString& path) {
  CFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) {
    MessageBox("保存文档有误!");
    return false;
  }
  try {
    CArchive archive(&file, CArchive::store);
    Serialize(archive);
    // Closing writes out what is still buffered. Inside the try, a failure of that last write,
    // such as a full disk, is reported too.
    archive.Close();
  } catch (CException* error) {
    error->Delete();
    MessageBox("保存文档有误!");
    return false;
  }
  return true;
}

CString CWmrYKCalcDlg::AskPath(bool open) {
  CQelFileDialogBase dialog(open ? TRUE : FALSE, "ykh", nullptr,
                            open ? OFN_HIDEREADONLY | OFN_FILEMUSTEXIST : OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                            Filter, this);
  // An empty path means cancelled, and the callers test for it.
  if (dialog.DoModal() != IDOK) return CString();
  return dialog.GetPathName();
}

bool CWmrYKCalcDlg::SaveAs(bool ask) {
  // The path is asked for once and kept in m_path, so later saves go to the same file; a loaded
  // file sets it too.
  if (ask || m_path.IsEmpty()) {
    const CString path = AskPath(false);
    if (path.IsEmpty()) return false;
    m_path = path;
  }
  return SaveFile(m_path);
}

BOOL CWmrYKCalcDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == StockCombo && code == CBN_SELCHANGE) {
    SetTitleFromCombo();
    return TRUE;
  }
  if (code != BN_CLICKED) return CQelBaseDialog::OnCommand(wParam, lParam);
  switch (id) {
    case LoadButton: {
      const CString path = AskPath(true);
      if (!path.IsEmpty()) LoadFile(path);
      return TRUE;
    }
    case SaveButton:
      SaveAs(false);
      return TRUE;
    case SaveAsButton:
      SaveAs(true);
      return TRUE;
    case AddFundsButton:
      AddFunds();
      return TRUE;
    case RateButton: {
      CTaxDlg dialog(this);
      dialog.m_fRate = m_fRate;
      if (dialog.DoModal() == IDOK) ChangeRate(dialog.m_fRate);
      return TRUE;
    }
    case ChooseButton:
      // the keyboard wizard with an empty text, reporting to the dialog
      m_combo.SetFocus();
      qshell::OpenKeyboardWizardAt(m_hWnd, 0);
      return TRUE;
    case TotalButton:
      TotalUp();
      return TRUE;
    case AddButton:
      ApplyTrade(true, false, 0);
      return TRUE;
    case TakeBackButton:
      ApplyTrade(false, false, 0);
      return TRUE;
    case ClearButton:
      ClearRows();
      return TRUE;
    case ExitButton:
    case IDCANCEL:
      EndDialog(IDCANCEL);
      return TRUE;
    default:
      return CQelBaseDialog::OnCommand(wParam, lParam);
  }
}

BOOL CWmrYKCalcDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == ListId) {
    if (header->code == NM_CLICK) {
      // A click beside the rows gives item -1, which ChooseComboForRow ignores.
      ChooseComboForRow(reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem);
    } else if (header->code == LVN_KEYDOWN) {
      const WORD key = reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey;
      // The key arrives before the list moves its selection, so the row it will move to is worked
      // out here: Down on row 2 chooses row 3. With no selection row is -1, and Down takes row 0
      // if there is one.
      const int row = m_list.GetNextItem(-1, LVNI_SELECTED), last = m_list.GetItemCount() - 1;
      if (key == VK_DOWN && row < last) ChooseComboForRow(row + 1);
      if (key == VK_UP && row > 0) ChooseComboForRow(row - 1);
    }
    *result = 0;
    return TRUE;
  }
  return CQelBaseDialog::OnNotify(wParam, lParam, result);
}

BOOL CWmrYKCalcDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) {
    CWnd* focus = CWnd::GetFocus();
    const UINT focusId = focus && (focus->m_hWnd == m_hWnd || ::IsChild(m_hWnd, focus->m_hWnd))
                             ? static_cast<UINT>(focus->GetDlgCtrlID())
                             : 0;
    // Enter is taken before the dialog's default handling. On one of these buttons it clicks that
    // button; elsewhere, as in the price or quantity field, it enters the trade.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
      static const UINT buttons[] = {LoadButton,  SaveButton,     SaveAsButton, AddFundsButton,
                                     TotalButton, TakeBackButton, ClearButton,  ChooseButton,
                                     AddButton,   ExitButton,     RateButton};
      for (UINT id : buttons)
        if (focusId == id) {
          SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(focus->m_hWnd));
          return TRUE;
        }
      ApplyTrade(true, false, 0);
      return TRUE;
    }
    // a key in the instrument box opens the keyboard wizard
    const bool inCombo = focus && (focusId == StockCombo || ::GetParent(focus->m_hWnd) == m_combo.GetSafeHwnd());
    // The second half of the test covers the edit field inside the box, which has the focus while
    // the user types there.
    if (inCombo && tools::OpenKeyboardWizardOnKey(this, msg)) return TRUE;
  }
  return CQelBaseDialog::PreTranslateMessage(msg);
}

LRESULT CWmrYKCalcDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisteredMessage(MessageId::CommData)) {
    const auto* note = reinterpret_cast<const quotepackets::CommNotifyData*>(lParam);
    // The header alone takes 20 bytes, and the count is read from its byte 16.
    if (!note || note->status != 4 || note->total < 20) return 0;
    const auto* data = static_cast<const uint8_t*>(platform::Resolve(note->data));
    if (!data) return 0;
    uint16_t type = 0;
    int16_t count = 0;
    memcpy(&type, data, 2);
    memcpy(&count, data + 16, 2);
    // The dialog is registered as a general receiver, so answers of another type or index are
    // turned away here.
    if (type != answertype::RealTime || data[2] != QuoteIndex || count <= 0) return 0;
    ApplyQuotes(data, note->total);
    return 1;
  }
  if (message == tools::CompileDragDataMessage()) {
    const auto* record = reinterpret_cast<const CompileDragData*>(lParam);
    if (!record) return 0;
    // Set first, because AddInstrument stores it for a new entry.
    m_code = tools::RecordCode(*record);
    AddInstrument(GetStockByCodeInfo(&m_code, 1));
    m_combo.SetFocus();
    return 0;
  }
  if (message == OpenedMessage) {
    // once: the hook lets go of itself first
    std::function<void(CWmrYKCalcDlg&)> hook = std::move(OpenedHook());
    // A moved-from function is left in an unspecified state, so it is emptied explicitly.
    OpenedHook() = nullptr;
    if (hook) hook(*this);
    return 0;
  }
  if (message == WM_DESTROY) {
    // Done while the handle is still valid, so that no answer is sent to a window that is gone.
    qshell::RemoveCommDataReceiver(m_hWnd);
    CString rate;
    rate.Format("%f", static_cast<double>(m_fRate));
    WriteRate(rate);
  }
  return CQelBaseDialog::WindowProc(message, wParam, lParam);
}

/*
 * Lays out a take-delivery application as a single bilingual form. SetData spreads the first row
 * of the answer over a borderless grid of labels and values and keeps variety, weight and operator
 * aside as texts. DrawBody then draws the titles, that grid, the variety table and the signature
 * line from top to bottom, each step moving the shared y on for the next. SetData has to run
 * before drawing, because the drawing methods read what it stored.
 */
#include "client/queries/TakeGoodsReport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
// Two cells to a row, 22 rows: a Chinese row followed by its English row. Cell n is column n % 2
// of row n / 2, so cell 13 is the right cell of the seventh row.
const char* const kLabels[44] = {"提货单编号：",
                                 "提货申请日期：",
                                 "Application of Take-delivery No.",
                                 "Application Date",
                                 "会员代码：",
                                 "会员名称：",
                                 "Member Code",
                                 "Member Name",
                                 "席位代码：",
                                 "席位名称：",
                                 "Seat Code",
                                 "Seat Name",
                                 "客户代码：",
                                 "客户名称：",
                                 "Customer Code",
                                 "Customer Name",
                                 "仓库代码：",
                                 "仓库名称：",
                                 "Vault Code",
                                 "Vault Name",
                                 "仓库地址：",
                                 "",
                                 "Vault Address",
                                 "",
                                 "联系人：",
                                 "联系电话：",
                                 "Vault Contact",
                                 "Vault Contact Telephone",
                                 "提货人：",
                                 "",
                                 "Withdrawing Person",
                                 "",
                                 "证件类型：",
                                 "证件编号：",
                                 "ID Type",
                                 "ID Number",
                                 "提货开始日期：",
                                 "提货截止日期：",
                                 "Start Date of Take-delivery",
                                 "End Date of Take-delivery",
                                 "申请状态：",
                                 "",
                                 "Application Status",
                                 ""};
// The answer's positions of the values, in the order the cells take them.
const int kPositions[] = {1, 22, 32, 33, 5, 6, 2, 4, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24, 25};
// Cells of a value-carrying row pair that stay empty.
bool Skipped(int cell) { return cell == 21 || cell == 29 || cell == 41; }
// These three are cell numbers in the 44-cell grid; the constants on the next line are positions
// in the answer's row.
constexpr int kCustomerNameCell = 13, kVaultNameCell = 19, kAddressCell = 20;
constexpr int kCustomerSuffix = 38, kVaultEnglishName = 39, kVariety = 8, kWeight = 9, kOperator = 3;
// Cell numbers as in kLabels, so they have to be adjusted when a label row is added or moved.
const int kBoldCells[] = {0, 1, 4, 8, 12, 16, 25, 33, 36, 37};

// Matched against the whole value, so a longer text that merely contains one of these stays as it
// is.
const char* const kSuffixes[][2] = {{"身份证", " ID card"},
                                    {"护照", " Passport"},
                                    {"军官证", " Military Officer Certificate"},
                                    {"申请提货", " Application Submitted"}};
}  // namespace

// Gives the text back unchanged, an empty one included, when no entry equals it.
CString CTakeGoodsReport::WithEnglish(const CString& text) {
  for (const auto& suffix : kSuffixes)
    if (text == suffix[0]) return text + suffix[1];
  return text;
}

void CTakeGoodsReport::SetData(const RspAlmList& data) {
  m_info.SetSize(2, 22);
  m_info.SetLabelShare(0.35);
  m_info.SetBorders(false);
  // The English labels stand above values of their own row only.
  m_info.SetLabelsIntoEmptyValues(true);
  CString labels[44];
  for (int i = 0; i < 44; ++i) labels[i] = kLabels[i];
  m_info.SetTexts(labels, 44, CReportGrid::kLabel);

  // Without a row an empty ArrayListMsg takes its place, so the form is still set up, with its
  // labels.
  const ArrayListMsg row = data.list.size() > 0 ? data.list.GetValue(0) : ArrayListMsg();
  auto at = [&](int position) { return CString(row.GetStringEx(position).c_str()); };
  CString values[44];
  bool on = true;
  int next = 0;
  // Row pairs alternate: cells 0 and 1 take positions 1 and 22, cells 2 and 3 stay empty beside
  // the English labels, cells 4 and 5 take 32 and 33. A skipped cell uses up no position, so the
  // 22 cells of the value rows less 3 skipped ones match the 19 entries of kPositions.
  for (int cell = 0; cell < 44; ++cell) {
    if (on && !Skipped(cell)) values[cell] = at(kPositions[next++]);
    if (cell % 2 == 1) on = !on;
  }
  CString english = at(kVaultEnglishName);
  const int comma = english.Find(',');
  // Puts a space after the first comma: "A,B" becomes "A, B". Later commas are left alone.
  if (comma >= 0) english = english.Left(comma) + ", " + english.Mid(comma + 1);
  // Cell 19 lies in an English row, which the loop leaves empty, so the English vault name stands
  // under the Chinese one.
  values[kVaultNameCell] = english;
  // Appended after the loop, which would otherwise overwrite it with position 4.
  values[kCustomerNameCell] += at(kCustomerSuffix);
  // Runs over the whole grid, not just the ID type and the status, and after the customer name is
  // complete.
  for (CString& value : values) value = WithEnglish(value);
  m_info.SetTexts(values, 44, CReportGrid::kValue);

  m_variety = at(kVariety);
  // Grams as kilograms; a text that is no number is shown as it came.
  const std::string grams = row.GetStringEx(kWeight);
  char* end = nullptr;
  const double value = strtod(grams.c_str(), &end);
  // The text counts as a number only if strtod read it to its end: "12kg" stops at the k and is
  // shown as received. strtod also accepts "inf" and "nan", which isfinite turns away. "1234567"
  // becomes "1234.57".
  if (!grams.empty() && end && *end == '\0' && std::isfinite(value)) {
    char weight[64];
    snprintf(weight, sizeof weight, "%.2f", value / 1000);
    m_weight = weight;
  } else {
    m_weight = grams.c_str();
  }
  m_operator = at(kOperator);
}

// The form takes one page whatever its height; the content height passed in is left untouched.
void CTakeGoodsReport::PreparePages(CPrintInfo* info, int&) {
  if (info) info->SetMaxPage(1);
  m_pageCount = 1;
}

void CTakeGoodsReport::DrawTitles(int& y, CDC* dc) {
  CFont font;
  font.CreateFont(ScaleY(14), 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "宋体");
  CFont* previous = dc->SelectObject(&font);
  const int band = ScaleY(2 * m_titleSpacing);
  const CString chinese = "上海黄金交易所提货申请单（交易库）";
  const int h1 = dc->GetTextExtent(chinese).cy;
  // The rectangle is higher than the step of y, so it overlaps the next one. With a band of 20 and
  // a text height of 14 the centres lie at 17 and 31: one text height apart, with half the band
  // above the first.
  CRect rect(0, y, m_pageWidth, y + band + h1);
  dc->DrawText(chinese, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  y += h1;
  const CString english = "Shanghai Gold Exchange Application of Take-delivery(Transaction Vault)";
  const CSize size = dc->GetTextExtent(english);
  rect = CRect(0, y, m_pageWidth, y + band + h1);
  if (size.cx <= m_pageWidth) {
    dc->DrawText(english, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  } else {
    // DT_VCENTER works for single lines only, so the wrapped title is moved down by half the band
    // by hand.
    rect.OffsetRect(0, band / 2);
    dc->DrawText(english, &rect, DT_CENTER | DT_WORDBREAK);
  }
  // Has to happen before the local font goes out of scope, as it may not be deleted while
  // selected.
  dc->SelectObject(previous);
  y += band + size.cy;
}

void CTakeGoodsReport::DrawVariety(int& y, CDC* dc) {
  CReportGrid grid;
  grid.SetSize(1, 4);
  grid.SetLabelShare(0.5);
  grid.SetAllAlignments(CReportGrid::kLabel, kGridAlignCentre);
  grid.SetAllAlignments(CReportGrid::kValue, kGridAlignCentre);
  grid.MergeAbove(0, 0, 1);
  const CString labels[] = {"交割品种", "Deliverable Bullion", m_variety, "合计  Total"};
  // Two heading rows, one item and the total. There is a single item, so the total repeats its
  // weight.
  const CString values[] = {"标准提货重量(千克)", "Standard weight(Kg)", m_weight, m_weight};
  grid.SetTexts(labels, 4, CReportGrid::kLabel);
  grid.SetTexts(values, 4, CReportGrid::kValue);
  const int W = m_pageWidth, H = m_pageHeight;
  // The multiplication has to come first: for a width of 1000, W * 8 / 50 is 160, while 8 / 50
  // alone is 0 in integers.
  const CRect rect(ScaleX(20) + W * 8 / 50, y, W - ScaleX(20) - W * 8 / 50, y + 4 * ScaleY(m_rowUnit) - H * 3 / 70);
  grid.SetRect(rect);
  grid.Draw(dc);
  y += rect.Height();
}

void CTakeGoodsReport::DrawSignatures(int& y, CDC* dc) {
  CReportGrid grid;
  grid.SetSize(1, 2);
  grid.SetLabelShare(0.5);
  grid.SetBorders(false);
  grid.SetAllAlignments(CReportGrid::kLabel, kGridAlignCentre);
  grid.SetAllAlignments(CReportGrid::kValue, kGridAlignCentre);
  const CString labels[] = {"制单(Operator):", "审批(Reviewer):"};
  const CString values[] = {m_operator, ""};
  grid.SetTexts(labels, 2, CReportGrid::kLabel);
  grid.SetTexts(values, 2, CReportGrid::kValue);
  const int W = m_pageWidth, H = m_pageHeight;
  // Takes the left half of the page. With a row unit of 40 and a page height of 700 it runs from y
  // + 10 to y + 70; y then grows by 60 + 40, which leaves 30 free below.
  const CRect rect(ScaleX(20) + W * 8 / 50, y + H / 70, W / 2 - ScaleX(20), y + ScaleY(m_rowUnit) + H * 3 / 70);
  grid.SetRect(rect);
  grid.Draw(dc);
  y += rect.Height() + ScaleY(m_rowUnit);
}

void CTakeGoodsReport::DrawBody(CDC* dc, CPrintInfo*) {
  int y = 0;
  DrawTitles(y, dc);
  const int W = m_pageWidth, H = m_pageHeight;
  // The 22 rows share the height of 19 row units plus 3/70 of the page. The left edge is set in by
  // ScaleX(40) against ScaleX(20) on the right, so the block sits right of centre.
  const CRect rect(ScaleX(40) + W * 2 / 50, y, W - ScaleX(20) - W * 2 / 50, y + 19 * ScaleY(m_rowUnit) + H * 3 / 70);
  m_info.SetRect(rect);
  m_info.DrawEmphasised(dc, kBoldCells, static_cast<int>(sizeof kBoldCells / sizeof kBoldCells[0]), kAddressCell);
  y += rect.Height() + ScaleY(m_rowUnit);
  DrawVariety(y, dc);
  DrawSignatures(y, dc);
  // The final y is the height of the whole form, since it is drawn in one run.
  m_contentHeight = y;
}

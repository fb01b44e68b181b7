/*
 * Extends the list step by step with scroll bar layout, alignment by position side, captions by
 * language and image cells. A layout pass places the bars, then puts the companion window inside
 * the list or gives it back to the parent, tells the parent and repaints. Column texts and widths
 * come from the configuration file in the current language, and in the design mode a header click
 * opens the column editor in place of sorting. Image cells depend on the extended column record
 * that the last class creates.
 */
#include "client/controls/CustomLists.h"

#include "client/controls/ColumnEditor.h"
#include "client/controls/DrawHelpers.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/GDIMgr.h"
#include "client/foundation/LanguageMgr.h"
#include "client/foundation/TextConst.h"

namespace {
constexpr int kListsEnglish = 1;
constexpr int kImageInset = 2;
constexpr BYTE kOpaque = 255;
constexpr int kAlignmentBits = 0xF;

const char* KeyText(const std::string& key) { return key.c_str(); }
}  // namespace

// ---- CCustomListCtrl ----

bool CCustomListCtrl::HasLayoutWindows() const { return ::IsWindow(m_hWnd) && ::IsWindow(m_header.GetSafeHwnd()); }

bool CCustomListCtrl::IsHorzScrollHidden() const { return !(GetStyle() & WS_HSCROLL); }

int CCustomListCtrl::CompanionStripHeight() const {
  return m_companionHeight > m_barWidth ? m_companionHeight : m_barWidth;
}

bool CCustomListCtrl::CompanionFitsInside() const {
  // With bars 16 wide, a companion height of 16 fits and 17 does not.
  return m_companion && (GetStyle() & WS_HSCROLL) && m_companionHeight <= m_barWidth;
}

// Reflects the last UpdateScrollLayout, which is where the inside flag changes.
int CCustomListCtrl::GetExternalBarHeight() const { return m_companionInside ? 0 : CompanionStripHeight(); }

void CCustomListCtrl::PlaceScrollBars() {
  if (!HasLayoutWindows()) return;
  CRect client;
  GetClientRect(&client);
  const bool horizontal = (GetStyle() & WS_HSCROLL) != 0;
  // The bar leaves its right end to a companion only while one sits there.
  const int corner = CompanionFitsInside() ? m_companionWidth : 0;
  if (::IsWindow(m_horizontalBar.GetSafeHwnd()))
    ::SetWindowPos(m_horizontalBar.GetSafeHwnd(), HWND_TOP, client.left, client.bottom - m_barWidth,
                   client.Width() - corner, m_barWidth, 0);
  if (::IsWindow(m_verticalBar.GetSafeHwnd())) {
    CRect header;
    m_header.GetWindowRect(&header);
    // The vertical bar spans the rows only: a client height of 300 with a header of 20 and a
    // horizontal bar of 16 leaves 264.
    const int height = client.Height() - header.Height() - (horizontal ? m_barWidth : 0);
    ::SetWindowPos(m_verticalBar.GetSafeHwnd(), HWND_TOP, client.right - m_barWidth, header.Height(), m_barWidth,
                   height, 0);
  }
}

void CCustomListCtrl::UpdateScrollLayout() {
  if (!HasLayoutWindows()) return;
  PlaceScrollBars();
  if (m_companion && ::IsWindow(m_companion->GetSafeHwnd())) {
    // A companion taller than the bar would be cut off in the bar's strip:
    // it stays under the list, which keeps its whole bar.
    if (CompanionFitsInside()) {
      CRect client;
      GetClientRect(&client);
      // The new parent comes first because the position that follows is in the list's client
      // coordinates.
      m_companion->SetParent(this);
      ::SetWindowPos(m_companion->GetSafeHwnd(), HWND_TOP, client.right - m_companionWidth, client.bottom - m_barWidth,
                     m_companionWidth, m_barWidth, 0);
      m_companionInside = true;
    } else {
      // Only the parent changes here; placing the companion under the list is not done in this
      // class.
      m_companion->SetParent(GetParent());
      m_companionInside = false;
    }
    // Sent after the inside flag is set, so a handler that asks for GetExternalBarHeight gets the
    // new value.
    if (CWnd* parent = GetParent()) parent->SendMessage(kMsgListLayoutChanged, 0, 0);
  }
  m_header.Invalidate(TRUE);
  Invalidate(TRUE);
}

// ---- CPosiListCtl ----

void CPosiListCtl::AdjustCellFormat(UINT& format, const CString& text) {
  if (!m_alignByDirection) return;
  CString trimmed = text;
  trimmed.Trim();
  const CustomTexts& texts = CLanguageMgr::Instance().Custom;
  // An empty cell keeps its format, even if a language left one of the two words blank.
  if (trimmed.IsEmpty()) return;
  if (trimmed == texts.LongPosi.c_str()) format = kCellLeft;
  else if (trimmed == texts.ShortPosi.c_str()) format = kCellRight;
}

// ---- CMulLanListCtl ----

BEGIN_MESSAGE_MAP(CMulLanListCtl, CPosiListCtl)
ON_WM_DESTROY()
END_MESSAGE_MAP()

bool CMulLanListCtl::ReadColumnConfig(const CString& file, ColumnConfig& config) {
  config.userIndexes = ReadConfigNumbers(file, KeyText(COLKEY_UserColumnIndexs));
  config.ids = ReadConfigTexts(file, KeyText(COLKEY_AllColumnIDs));
  config.aligns = ReadConfigNumbers(file, KeyText(COLKEY_AllColumnAligns));
  m_language = CConfigMgr::Instance().GetLanguage();
  const bool english = m_language == kListsEnglish;
  config.names = ReadConfigTexts(file, KeyText(english ? COLKEY_AllColumnNamesEn : COLKEY_AllColumnNames));
  // The fallback replaces the whole list, not single captions. Names and widths fall back
  // separately, so English captions can be paired with the Chinese widths.
  if (config.names.empty()) config.names = ReadConfigTexts(file, KeyText(COLKEY_AllColumnNames));
  // Without any names the read fails, with the indexes, identifiers and alignments already filled
  // in.
  if (config.names.empty()) return false;
  config.widths = ReadConfigNumbers(file, KeyText(english ? COLKEY_AllColumnWidthsEn : COLKEY_AllColumnWidths));
  if (config.widths.empty()) config.widths = ReadConfigNumbers(file, KeyText(COLKEY_AllColumnWidths));
  return true;
}

BOOL CMulLanListCtl::IsColumnSortable(int column) {
  // TRUE lets the click sort. In the design mode a readable column returns FALSE, whether or not
  // the edit was confirmed.
  if (!CConfigMgr::Instance().m_SetListcfg || column < 0) return TRUE;
  ColumnLook look;
  if (!ReadColumn(column, look)) return TRUE;
  // The header's alignment bits are the record's alignment: 0 left, 1
  // right, 2 centre.
  ColumnEditRecord record;
  record.caption = look.caption;
  record.width = look.width;
  record.alignment = look.format & kAlignmentBits;
  if (EditListColumn(record, this)) {
    LVCOLUMN edited{};
    edited.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    edited.pszText = const_cast<char*>(record.caption.GetString());
    // The column's own width is written back, so a width changed in the record has no effect.
    edited.cx = look.width;
    // An alignment outside 0 to 2 is ignored and the column keeps the one it had.
    edited.fmt = record.alignment >= LVCFMT_LEFT && record.alignment <= LVCFMT_CENTER ? record.alignment
                                                                                      : look.format & kAlignmentBits;
    SetColumn(column, &edited);
  }
  return FALSE;
}

void CMulLanListCtl::OnDestroy() {
  CPosiListCtl::OnDestroy();
  if (CConfigMgr::Instance().m_SetListcfg) SaveColumns(m_configPath);
}

// ---- CColCtrlList ----

CColCtrlList::CColCtrlList() {
  for (int index = 0; index < kImageCount; ++index) m_images[index] = CGDIMgr::Instance().GetBitmap(index);
}

// SetColumnKind and DrawCellText cast to this type; a column record of the plain type could not
// hold a kind and would be drawn as text.
CListControl::ColumnInfo* CColCtrlList::NewColumnInfo() { return new ColumnInfoEx; }

void CColCtrlList::SetColumnKind(const CString& key, int kind) {
  if (auto* info = dynamic_cast<ColumnInfoEx*>(FindColumnInfo(key))) info->kind = kind;
}

// The match is exact, so " 1" with a blank gives image 0.
int CColCtrlList::TextToImageIndex(const CString& text) {
  if (text == "1") return 1;
  if (text == "2") return 2;
  return 0;
}

CString CColCtrlList::ImageIndexToText(int index) {
  switch (index) {
    case 0:
      return "0";
    case 1:
      return "1";
    case 2:
      return "2";
    default:
      return "";
  }
}

HBITMAP CColCtrlList::GetImage(int index) const {
  return index >= 0 && index < kImageCount ? m_images[index] : nullptr;
}

void CColCtrlList::DrawCellText(CDC* dc, CRect rect, int column, int row) {
  const auto* info = dynamic_cast<const ColumnInfoEx*>(GetColumnInfo(column));
  if (!info || info->kind == kTextCell) {
    CMulLanListCtl::DrawCellText(dc, rect, column, row);
    return;
  }
  // A kind that is neither text nor image leaves the cell without content.
  if (info->kind != kImageCell) return;
  HBITMAP image = m_images[TextToImageIndex(GetItemText(row, column))];
  SIZE size{0, 0};
  if (!image || !GetBitmapSize(image, size)) return;
  // Centred vertically: a 16 pixel image in an 18 pixel row starts 1 below the top, while a 20
  // pixel image starts 1 above it and reaches into the neighbouring rows.
  const int top = rect.top + (rect.Height() - size.cy) / 2;
  int left = rect.left + kImageInset;
  const UINT format = GetColumnFormat(column);
  // Follows the column's alignment: in a cell 100 wide, a 16 pixel image starts at 42 when
  // centred, at 82 when right-aligned and otherwise at the inset of 2.
  if (format == kCellCentre) left = rect.left + (rect.Width() - size.cx) / 2;
  else if (format == kCellRight) left = rect.right - size.cx - kImageInset;
  DrawBitmapAlpha(dc->GetSafeHdc(), left, top, size.cx, size.cy, &image, 0, 0, size.cx, size.cy, kOpaque);
}

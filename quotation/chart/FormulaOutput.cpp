// The formula engine's drawing records as the plot's mark records.
#include "quotation/chart/FormulaOutput.h"

#include <algorithm>

#include "formulary/engine/DrawItem.h"

namespace {
constexpr int LongestLine = 0xFFFF;  // the slot count is 16 bits

// The mark of one drawing record; kind 0 for none.
FormulaMarkRecord MarkOf(const DrawItem& item) {
  FormulaMarkRecord mark;
  switch (item.m_cKind) {
    case DRAW_ICON:
      mark.kind = DRAW_ICON;
      mark.slots = item.m_cInfo1;  // the icon number
      break;
    case DRAW_LINE:
      // A start that found no end draws nothing.
      if (item.m_nDistance <= 0) break;
      mark.kind = DRAW_LINE;
      mark.slots = static_cast<uint16_t>(std::min(item.m_nDistance, LongestLine));
      mark.value = item.m_dPrice2;
      break;
    case DRAW_TEXT:
    case DRAW_POLYLINE:
      mark.kind = item.m_cKind;
      break;
    case DRAW_STICK:
      mark.kind = DRAW_STICK;
      mark.slots = static_cast<uint16_t>(item.m_cInfo1 | item.m_cInfo2 << 8);  // width, outline flag
      mark.value = item.m_dPrice2;
      break;
    default:  // a bare text is no drawing
      break;
  }
  return mark;
}
}  // namespace

int FormulaLineMarks::Read(const DoubleValue* cells, int count) {
  values_.clear();
  records_.clear();
  marks_.records = nullptr;
  marks_.text.Empty();
  marks_.extend = 0;
  hasMarks_ = false;
  if (!cells || count < 1) return 0;
  values_.resize(count);
  records_.resize(count);
  bool haveText = false, haveExtend = false;
  for (int i = 0; i < count; ++i) {
    values_[i] = cells[i].m_dValue;
    const DrawItem* item = GetDrawItem(cells[i]);
    if (!item) continue;
    records_[i] = MarkOf(*item);
    if (!records_[i].kind) continue;
    hasMarks_ = true;
    // One drawing function makes a line: its text and its extension are the
    // line's.
    if (!haveText && item->m_cKind == DRAW_TEXT && item->m_pText) {
      marks_.text = item->GetText();
      haveText = true;
    }
    if (!haveExtend && item->m_cKind == DRAW_LINE) {
      marks_.extend = item->m_cInfo3;
      haveExtend = true;
    }
  }
  if (hasMarks_) marks_.records = records_.data();
  return hasMarks_ ? 1 : 0;
}

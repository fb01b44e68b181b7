#pragma once
// Records the formula engine shares with the market program and the formula
// manager: the record that receives one calculated output line
// (FormulaLineData) with its line style, and small fixed records exchanged
// with the host or used by the manager's dialogs. A line's values are
// allocated and freed through the host hooks (kind 4), so either side may
// free what the other made.
#include <afx.h>

#include <vector>

#include "formulary/engine/FormulaValue.h"

class CValue;
class StockUserInfo;
class CQVDataSource;

namespace formula {
// The line style of an output line. The market program's chart settings
// have a line-style item of the same name (an item of their colour list);
// this one is the plain record the engine fills.
class CLineProperty {
 public:
  short m_nLineType = -1;
  DWORD m_dwColour = 0xFFFFFF;
  int m_nWidth = 0;
  int m_nExtra = 0;
  CString m_strName;
};
}  // namespace formula

struct FormulaLineData {
  FormulaLineData() = default;
  ~FormulaLineData();
  FormulaLineData(const FormulaLineData&) = delete;
  FormulaLineData& operator=(const FormulaLineData&) = delete;

  bool IsEmpty() const { return m_pValues == nullptr; }
  void FreeValues();
  void FreeExtra();
  // n cells, all without value; the array is kept when n equals current and
  // values exist.
  void SetSize(int n, int current);
  // n cells, as SetSize gives them, for a calculation of a line over all of
  // them that follows at once (CValue::CalcSeries from 0 to n): the cells
  // are not filled now. A calculation that writes every cell owes nothing;
  // one that does not fills them first (PayOwedFill), so the record ends as
  // after SetSize and the calculation. Nothing reads the cells in between.
  void SizeForCalculation(int n);
  // The fill SizeForCalculation left owed, if any: every cell without value.
  void PayOwedFill();
  // The calculation wrote every cell: nothing is owed.
  void SettleOwedFill() { m_bFillOwed = false; }

  // The line's style word (its 16 flag bits).
  WORD IsStyle(WORD mask) const { return m_wFlags & mask; }
  void AddStyle(WORD mask) { m_wFlags |= mask; }
  void RemoveStyle(WORD mask) { m_wFlags &= static_cast<WORD>(~mask); }
  void SetStyle(WORD word) { m_wFlags = word; }
  // The integer part of the value at a bar; 0 without values, outside them
  // or without value.
  int GetIntValue(int bar) const;
  // The line's range before a scan: the minimum (the first of the two
  // values) 2147483647, the maximum -2147483648.
  void ResetRange();
  const DoubleValue& Minimum() const { return m_first; }
  const DoubleValue& Maximum() const { return m_second; }
  // The format text (the extra block, a host text of kind 5): cleared, then
  // a new empty one from the host allocation hook, set to `text` when one
  // came and a text is given.
  void SetFormat(LPCSTR text);
  CString GetFormat() const;
  // The text of a value: the text of its drawing record when it has one;
  // else with a value by the format (see FormatText); empty without value.
  CString FormatValue(const DoubleValue& value) const;
  // The texts of the drawing records of the line's values, in order, with
  // no separator.
  CString GetTexts() const;
  // `attached` when given; else, with a value: by a format holding "%" (as
  // a 64-bit integer when it holds any of "DdIi", else as a double), else
  // "%.3f"; empty without value.
  static CString FormatText(const CString& format, double value, LPCSTR attached);

  int m_nHead = 0;
  CString m_strName;
  DoubleValue* m_pValues = nullptr;
  int m_nCount = 0;
  // The line's style word.
  WORD m_wFlags = 0;
  // SizeForCalculation left the cells unfilled (the byte after the style
  // word, which the layout leaves free).
  bool m_bFillOwed = false;
  int m_nNumber = 0;
  formula::CLineProperty m_style;
  DoubleValue m_first;
  DoubleValue m_second;
  CValue* m_pLine = nullptr;
  CQVDataSource* m_pDataSource = nullptr;
  int m_nTail = -1;
  // The format text: a host text (a CString, kind 5), or null.
  void* m_pExtra = nullptr;

 private:
  // The array of n cells, kept when it has n already; false without one.
  bool Resize(int n);
  void FillNoValue();
};

struct TextItem {
  CString m_strText;
  int m_nValue = 0;
};

// The item of a formula dragged from the formula manager: 80 bytes whose
// fields belong to the manager; Clear zeroes the leading counters and the
// trailing 24 bytes.
struct CompileDragItem {
  static constexpr int kLeadingCounters = 8;
  static constexpr int kTrailingArea = 24;
  BYTE m_bytes[80] = {};
  void Clear();
};
static_assert(sizeof(CompileDragItem) == 80, "the drag item is 80 bytes");

struct CompileDragData {
  static constexpr int kNameSize = 256;
  int m_nType = -1;
  char m_szName[kNameSize] = {};
  int m_nValues[2] = {};
  CompileDragItem m_item;

  void Clear();
  void SetName(LPCSTR text);
  void SetPair(const int pair[2]);
  void SetItem(const CompileDragItem* item);
  void Reset();
};

// The request record of the library's open-formula export.
struct ExpressRequest {
  void* m_pFirst = nullptr;
  void* m_pSecond = nullptr;
  WORD m_wCode = 0;
  int m_nValues[2] = {};
  void Init(WORD code);
};

// Where the keyboard wizard goes (request 0x600): a rectangle in screen
// coordinates, the window the wizard reports to (an id of the layer's id
// table) and how the wizard is placed against the rectangle.
struct KeyboardPosition {
  enum : uint32_t { LEFT = 1, TOP = 2, RIGHT = 4, BOTTOM = 8 };
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  uint32_t window = 0;
  uint32_t flags = 0;
  uint8_t reserved[24] = {};
};
static_assert(sizeof(KeyboardPosition) == 48, "the keyboard position record");

// A range of instruments the market program hands to the keyboard wizard
// (request 0x500): the first index and count of a run inside one market's
// instrument table, the kind's name and code type, and that table.
struct QVStockPosition {
  int32_t first = 0;
  int32_t count = 0;
  CString name;
  int32_t codeType = 0;
  const std::vector<StockUserInfo*>* table = nullptr;
};
// The record request 0x500's second pointer addresses: the third field is
// the id (platform id table) of the list of ranges, a
// std::vector<QVStockPosition*>.
struct KeyboardListRecord {
  int32_t reserved[2];
  uint32_t ranges;
};

// A bar position with a value.
struct IndexedValue {
  int m_nIndex = -1;
  DoubleValue m_value{-1.0, nullptr};
};

// Records of the manager's dialogs kept with the engine.
struct DialogCounters {
  int m_values[8] = {};
};

struct DialogEntry {
  int m_nFirst = 0;
  int m_nSecond = 0;
  CString m_strText;
  int m_nThird = 0;
  int m_nFourth = 0;
  DialogEntry() = default;
  // A copy takes the four numbers, not the text.
  DialogEntry(const DialogEntry& other);
  DialogEntry& operator=(const DialogEntry& other);
};

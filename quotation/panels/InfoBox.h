#pragma once
// CDrawBox, the floating information box a chart pane shows for the bar or
// minute under the cursor: a column of labels, each followed by its value.
// Its rows follow the kind of the figure that shows it (daily data, index,
// fund, futures ...); SetValues writes the values into the value rows and
// fits the box's width to the widest. The detail panels install the maker
// through which the panes make and fill their boxes (InstallInfoBoxMaker).
#include <stdint.h>

#include <vector>

#include "quotation/chart/Pane.h"

class CDrawBox : public CQVDrawObj {
 public:
  explicit CDrawBox(const RECT& rect);

  // Defines the rows for a figure kind and stores the kind; answers the
  // number of rows.
  int DefineBox(CQVView* view, uint32_t kind);
  // Value i goes into value row i; nothing without values. The box takes
  // the width of the widest value plus 8, at its left edge, or at its right
  // edge for a kind with bit 0x4 when the chart settings place boxes at the
  // right edge.
  void SetValues(const std::vector<CString>& values, CQVView* view, CDC* dc);
  // Drawn only while shown.
  void Draw(CDC* dc, const RECT& clip) override;

  struct Row {
    CString label;
    CString value;
    bool isValue = false;
    uint16_t flags = 0;
    int labelColour = 0;  // chart colour item ids
    int valueColour = 0;  // 0: none
  };
  const std::vector<Row>& Rows() const { return rows_; }
  // The labels of the labelled rows, in row order.
  const std::vector<CString>& RowNames() const { return rowNames_; }
  uint32_t GetBoxKind() const { return boxKind_; }

 private:
  void AddPair(const char* label, int valueColour = 0, uint16_t valueFlags = 0x0A00);
  int RowHeight(CDC* dc) const;

  std::vector<Row> rows_;
  std::vector<CString> rowNames_;
  uint32_t boxKind_ = 1;
};

// The maker of the panes' information boxes: a CDrawBox defined for the
// box kind. Filling takes the value texts (a std::vector<CString>) as data.
class DetailInfoBoxMaker : public InfoBoxMaker {
 public:
  CQVDrawObj* MakeInfoBox(const RECT& rect, CQVView* view, uint32_t kind) override;
  void FillInfoBox(CQVDrawObj* box, void* source, void* data) override;
};
void InstallInfoBoxMaker();

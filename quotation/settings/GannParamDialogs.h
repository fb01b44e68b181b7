#pragma once
// The parameter dialogs of the Gann views, run by the views' tool editor
// (CQVView::EditToolParams, installed by InstallGannParamDialogs):
// - CGannSquareParamDlg, "江恩正方参数设置" (template 10144): the start price,
//   the step between numbers (a listed one or a typed positive number), the
//   grid size (odd, 7 to 25), the algorithm (resistance or support), the
//   arrangement (spiral or column by column) and whether numbers are shown.
// - CGannHexagonParamDlg, "江恩六角参数设置" (template 10146): the start date,
//   the start price and the step.
// OK takes the values into the record only when every one is valid; a bad
// start price or step is named in a message box and the dialog stays.
// Main thread only.
#include "quotation/controls/dialogs/BaseDialog.h"
#include "quotation/kline/GannAnalysis.h"

namespace gannparams {
constexpr UINT SquareTemplate = 10144, HexagonTemplate = 10146;
// the square's controls
constexpr int SquarePriceEdit = 10295, SquareStepList = 10296, GridList = 10297, AlgorithmList = 10042,
              ArrangementList = 10043, NumbersCheck = 10131;
// the hexagon's controls
constexpr int DatePicker = 10132, HexagonPriceEdit = 10036, HexagonStepList = 10042;
// The listed steps, as the lists show them.
extern const char* const StepTexts[7];
// The start price a text gives: a number of at least 0 with nothing after
// it; false for anything else.
bool ParsePrice(const char* text, double& price);
// The step a text gives: a positive number with nothing after it.
bool ParseStep(const char* text, double& step);
}  // namespace gannparams

class CGannSquareParamDlg : public CQelBaseDialog {
 public:
  CGannSquareParamDlg(CWnd* parent, GannSquareParams* params);
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  GannSquareParams* m_pParams;
};

class CGannHexagonParamDlg : public CQelBaseDialog {
 public:
  CGannHexagonParamDlg(CWnd* parent, GannHexagonParams* params);
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  GannHexagonParams* m_pParams;
};

// Runs the dialog of the kind (112 the square, 113 the hexagon) over the
// record: 1 when the user confirmed, 0 for Cancel or another kind.
int EditGannParams(CWnd* parent, int kind, void* record);
// Installs EditGannParams as the views' tool editor.
void InstallGannParamDialogs();

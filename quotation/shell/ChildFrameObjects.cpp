// The object commands the charts hand their page frame: the indicator
// commands of a formula (by name and kind), the local-store save, the cost
// distribution and the chart colour schemes; and the list of the program's
// file versions (Ctrl+Alt+Shift+F11).
#include <afxwin.h>
#include <string.h>

#include "formulary/engine/LineRecords.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/CostDistribution.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/FrameServices.h"
#include "quotation/shell/InitialData.h"
#include "quotation/shell/MenuFunctions.h"
#include "quotation/shell/ObjectDialogs.h"

namespace qshell {
namespace {

// The colour item of the cost distribution's scheme.
constexpr int CostSchemeItem = 41;
constexpr uint64_t CostSchemeBits = CostView::FiveShades | CostView::ByAge | CostView::ByRecency;

class FrameObjectHost : public ObjectCommandHost {
 public:
  explicit FrameObjectHost(CQVChildFrame* frame) : frame_(frame) {}
  bool HasLocalStore() override { return GetDiskInstance() != nullptr; }
  void GeneralCommand(UINT id) override { frame_->SendMessage(WM_COMMAND, id); }
  void* FindFormula(const CString& name, BYTE type) override { return GetPublicData()->GetExpression(name, type); }
  int OpenExpress(const ExpressRequest& request) override {
    ExpressRequest copy = request;
    return int(CallOpenExpress(0, &copy));
  }
  uint64_t& ChartOptions() override { return GetPublicData()->chartFlags; }
  void ShowCostDialog() override { ShowCostDistributionDialog(frame_); }
  void ApplyChartColorScheme() override {
    ColorProperty* scheme = GetPublicData()->GetColorItem(CostSchemeItem);
    ::ApplyChartColorScheme(scheme ? *scheme : ColorProperty(-1, RGB(255, 60, 60), PS_SOLID, 1, ""),
                            uint32_t(ChartOptions() & CostSchemeBits), GetMoveCostPalette());
  }
  void RefreshCostPane() override { RefreshActiveChartPane(); }
  void RedrawActivePane() override { frame_->PageAction("RedrawCurrentPane", 0); }

 private:
  CQVChildFrame* frame_;
};

}  // namespace
}  // namespace qshell

using namespace qshell;

int CQVChildFrame::OnTechCommand(int command, const char* formulaName, int formulaKind) {
  FrameObjectHost host(this);
  ObjectRecord record;
  record.name = formulaName ? formulaName : "";
  record.type = static_cast<BYTE>(formulaKind);
  return qshell::OnObjectCommand(host, UINT(command), &record);
}

int CQVChildFrame::OnFrameCommand(int command, void* data) {
  FrameObjectHost host(this);
  if (command == 3089) {
    // the two values of the save
    ObjectRecord record;
    if (data) memcpy(record.values, data, sizeof record.values);
    return qshell::OnObjectCommand(host, UINT(command), data ? &record : nullptr);
  }
  // a number in place of a record (29869), else a command of the frame
  return qshell::OnObjectCommand(host, UINT(command), nullptr, reinterpret_cast<intptr_t>(data));
}

void CQVChildFrame::OnWriteFileVersions() {
  std::vector<FileVersionEntry*> list;
  BuildFileVersionList(list, true);
  while (!list.empty()) {
    delete list.back();
    list.pop_back();
  }
}

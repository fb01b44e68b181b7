#include "quotation/shell/CalcWorkers.h"

#include <algorithm>

#include "formulary/engine/SelectionCondition.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/indicators/FormulaCalc.h"

namespace {

// The kind of a formula the block statistics compute: a technical indicator.
constexpr int IndicatorKind = 1;
// A stock area that names a block.
constexpr int32_t BlockArea = -1;

class CalculationHost : public CompileDataHost {
 public:
  ~CalculationHost() override {
    if (service_) {
      service_->StopCalc();
      service_->StopAlarm();
    }
  }

  bool StartFormulaWorker(const StatisticsRequest& request, CWnd* frame) override {
    indicators::CFormulaCalc& calc = Service();
    if (calc.Running() || !frame || !request.areas || !request.conditions || request.conditions->empty()) return false;
    std::vector<StockUserInfo*> stocks = ResolveStockAreas(*request.areas);
    if (stocks.empty()) return false;
    combined_ = std::make_unique<UnionSelCondition>();
    auto* member = new UnionSelConditionSub;
    for (const CString& name : *request.conditions) {
      auto* condition = new SingleSelCondition;
      condition->m_strName = name;
      condition->m_nKind = IndicatorKind;
      member->m_pConditions->Add(condition);
    }
    combined_->m_pMembers->Add(member);
    request_ = indicators::FormulaCalcRequest();
    request_.flags = request.kind;
    request_.groups = combined_.get();
    request_.rangeEnd = request.date;
    calc.SetRequest(&request_);
    calc.SetInstruments(stocks);
    calc.SetNotifyWindow(frame->GetSafeHwnd());
    return calc.StartCalc() == 1;
  }
  bool FormulaWorkerRunning() override { return service_ && service_->Running(); }
  void RequestFormulaWorkerStop() override {
    if (service_) service_->RequestStop();
  }
  void StopFormulaWorkerAndWait() override {
    if (service_) service_->StopCalc();
  }

  bool StartAlarmWorker(void* alarms, CWnd* frame) override {
    if (!alarms || !frame) return false;
    indicators::CFormulaCalc& calc = Service();
    if (!calc.AlarmRunning()) {
      calc.SetAlarmList(static_cast<const std::vector<indicators::AlarmItem*>*>(alarms));
      calc.SetAlarmNotifyWindow(frame->GetSafeHwnd());
    }
    return calc.StartAlarm() >= 0;
  }
  void RequestAlarmWorkerStop() override {
    if (service_) service_->StopAlarm();
  }

  // The distinct instruments of the areas that name blocks, in order.
  std::vector<StockUserInfo*> ResolveStockAreas(const std::vector<std::unique_ptr<StockArea>>& areas) override {
    std::vector<StockUserInfo*> distinct;
    for (const auto& area : areas) {
      if (!area || area->kind != BlockArea) continue;
      std::vector<StockUserInfo*> stocks;
      GetPublicData()->LoadBlockStocks(&stocks, area->name, false, nullptr, nullptr);
      for (StockUserInfo* stock : stocks)
        if (stock && std::find(distinct.begin(), distinct.end(), stock) == distinct.end()) distinct.push_back(stock);
    }
    return distinct;
  }

 private:
  indicators::CFormulaCalc& Service() {
    if (!service_) service_ = std::make_unique<indicators::CFormulaCalc>();
    return *service_;
  }

  std::unique_ptr<indicators::CFormulaCalc> service_;
  std::unique_ptr<UnionSelCondition> combined_;
  indicators::FormulaCalcRequest request_;
};

}  // namespace

CompileDataHost& ProgramCompileDataHost() {
  static CalculationHost host;
  return host;
}

/*
 * Fills a list window with one row for each instrument the instrument table returns and can still
 * look up. LoadListColumns makes sure the column file exists before the base class loads it, and
 * FillList then writes each cell by its column key, so the keys in kColumns and in FillList have
 * to agree.
 */
#include "client/panels/ContractDetailsDlg.h"

#include <vector>

#include "client/business/CodeTableMgr.h"
#include "client/business/CodeTexts.h"
#include "client/business/InstMgr.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/Formatting.h"
#include "client/panels/HoldingParts.h"
#include "client/panels/PanelsResource.h"

namespace {

constexpr const char kListName[] = "ContractDetails";
constexpr int kAllKinds = 7;
// Pairs of column key and heading for the column file. A key changed here has to change in
// FillList too, which addresses its cells by the same strings.
const std::vector<std::pair<const char*, const char*>> kColumns = {
    {"prod_code", "合约代码"}, {"prod_name", "合约名称"},       {"variety_id", "品种类型"},
    {"tick", "最小变动价位"},  {"upper_limit_value", "涨停板"}, {"lower_limit_value", "跌停板"},
    {"exch_unit", "交易单位"}, {"measure_unit", "计量单位"},    {"market_id", "市场"}};

}  // namespace

CContractDetailsDlg::CContractDetailsDlg(CWnd* parent, bool hosted)
    : CListBaseDlg(IDD_CONTRACT_DETAILS, parent, hosted) {
  SetListName(kListName);
  SetListId(kContractDetailsListId);
}

BOOL CContractDetailsDlg::OnInitDialog() {
  CListBaseDlg::OnInitDialog();
  CConfigMgr& config = CConfigMgr::Instance();
  SetWindowText(config.ReadIniString("Menu", "ContractDetails", config.GetLanguageFilePath(), "合约代码详情").c_str());
  return TRUE;
}

void CContractDetailsDlg::WriteColumnFile() { HoldingColumnFile(kListName, kColumns); }

void CContractDetailsDlg::LoadListColumns() {
  WriteColumnFile();
  CListBaseDlg::LoadListColumns();
}

// Takes the keys first and looks each instrument up on its own; a key without an instrument, or a
// row the list refuses, is skipped and the rest still appear. Tick and limits are passed with 2 as
// the digits argument, the measure unit with 0, and the exchange unit and market go through code
// tables to become names.
void CContractDetailsDlg::FillList() {
  std::vector<InstKey> keys;
  CInstMgr& insts = CInstMgr::Instance();
  insts.FillInstList(keys, 1, kAllKinds);
  for (const InstKey& key : keys) {
    const InstInfo* info = insts.FindInst(key);
    if (!info) continue;
    const int row = m_list.InsertItem(m_list.GetItemCount(), "");
    if (row < 0) continue;
    SetCellByKey(m_list, row, "prod_code", info->key.instId);
    SetCellByKey(m_list, row, "prod_name", info->prodName);
    SetCellByKey(m_list, row, "variety_id", GetVarietyTypeName(info->varietyType));
    SetCellByKey(m_list, row, "tick", FormatRoundedAmount(info->tick, 2));
    SetCellByKey(m_list, row, "upper_limit_value", FormatRoundedAmount(info->upperLimit, 2));
    SetCellByKey(m_list, row, "lower_limit_value", FormatRoundedAmount(info->lowerLimit, 2));
    SetCellByKey(m_list, row, "exch_unit", CCodeTableMgr::GetCodeName("b_exch_unit", info->exchUnit));
    SetCellByKey(m_list, row, "measure_unit", FormatRoundedAmount(info->measureUnit, 0));
    SetCellByKey(m_list, row, "market_id", CCodeTableMgr::GetCodeName("b_market_id", GetMarketId(info->marketKind)));
  }
}

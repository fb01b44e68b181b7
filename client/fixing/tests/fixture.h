/*
 * StartClient puts one logged-in client into process-wide singletons and StopClient empties most
 * of them again, so a test calls the two as a pair and runs alone in between. The caller owns the
 * server and the client folder and keeps both alive for the whole test. The record helpers build
 * state and instrument data around the same SHAU and SHAG ids that StartClient registers.
 */
#pragma once
// What the fixing-price window tests share: a client logged in to the
// simulated trading server with the fixing-price instruments, code tables,
// varieties and windows installed; message boxes answered by a script; and
// the records a test-side producer files.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "client/business/CodeTableMgr.h"
#include "client/business/FpSessionMgr.h"
#include "client/business/InstMgr.h"
#include "client/business/MenuMgr.h"
#include "client/business/SystemParamMgr.h"
#include "client/business/VarietyTables.h"
#include "client/fixing/FixingInstall.h"
#include "client/fixing/FpModel.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/shell/tests/support.h"
#include "client/trade/CommHandler.h"
#include "client/trade/TradeHandler.h"
#include "platform/user_test.h"

namespace fixingtest {

// The texts of the boxes in the order shown. StartClient empties the list but StopClient does not,
// so it stays readable after shutdown.
inline std::vector<std::string> g_boxes;
// Message boxes: Yes for questions (the exit confirmation), OK otherwise.
inline int AnswerByKind(HWND, const char* text, const char*, UINT type) {
  g_boxes.push_back(text);
  // The low four bits of the type hold the button set, above them come icon and default-button
  // flags: MB_YESNO | MB_ICONQUESTION is 0x24, masked to 4, and gets IDYES.
  return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
}

// Time texts of the server's clock, `offset` seconds from now.
inline std::string Stamp(int offset, bool silverForm) {
  std::time_t t = std::time(nullptr) + offset;
  std::tm tm;
  localtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, silverForm ? "%Y%m%d %H:%M:%S" : "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

// Fields not named in the set stay empty, and a position given twice keeps the later text. Each
// position must be below size, as the indexing is unchecked.
inline FpFields Record(std::initializer_list<std::pair<int, std::string>> set, size_t size = 18) {
  std::vector<std::string> f(size);
  for (const auto& p : set) f[size_t(p.first)] = p.second;
  return FpFields(f);
}

// The start is fixed when this is called, so a negative startOffset gives a state already under
// way.
inline FpFields GoldState(const std::string& state, const std::string& game, int startOffset, int duration,
                          const std::string& key = "K1") {
  return Record({{fp::kStateProd, "SHAU"},
                 {fp::kStateKey, key},
                 {fp::kStateCode, state},
                 {fp::kStateGame, game},
                 {fp::kStateRound, "1"},
                 {fp::kStateStart, Stamp(startOffset, false)},
                 {fp::kStateDuration, std::to_string(duration)}});
}

inline InstInfo Inst(const char* id, int varietyType) {
  InstInfo info;
  info.key = InstKey(id);
  info.marketKind = 5;
  info.varietyType = varietyType;
  info.prodName = id;
  info.measureUnit = 1;
  info.priceUnit = 1;
  info.tick = 0.01;
  info.varietyId = id;
  return info;
}

// Starts the server and logs the client in, with the fixing-price windows
// installed; the server's parameter, user-information answers as the tests
// expect them.
inline void StartClient(shelltest::Server& server, std::unique_ptr<shelltest::ClientFolder>& folder,
                        const std::vector<std::string>& serverOptions = {}) {
  // A failed assertion returns from this function only, so the caller carries on unless it checks
  // for a fatal failure itself.
  ASSERT_TRUE(server.Start(false, serverOptions));
  server.Answer("9030", "@code=00000000\n@table htm_para_info\npara_id|para_value\nNormalCustIsFR|1\n@end\n");
  server.Answer("1020",
                "@code=00000000\noper_flag=1\nrsp_msg=查询成功\nf_curr_bal=12000.00\nf_can_use_bal=10000.00\n"
                "@table hlm_stor_info\ns_variety_id|s_curr_amt|s_can_use_amt|s_entr_sell_amt|s_offset_froz\n"
                "SHAU|2500|2000|0|0\n@end\n");
  folder.reset(new shelltest::ClientFolder(server.Address()));
  CConfigMgr::Instance().m_Timeout = 5;
  CCommHandler::Instance().SetApi(nullptr);
  CAppContext::Instance().Reset();
  MessageBoxStandIn::Reset();
  g_boxes.clear();
  // Set before the login, so that a box raised during it is answered by the script.
  SetShellMessageBoxPresenter(&AnswerByKind);
  shelltest::LogIn(server);
  // A fatal failure inside LogIn ends only LogIn; without this check the installation would go on
  // with no logged-in client.
  if (::testing::Test::HasFatalFailure()) return;
  InstallTradeHandlingServices();
  CMenuMgr::GetInstance().LoadMenuFile(folder->File("Setting/Menu.xml"));
  ArrayListMsg codes(std::string("fp_inst_exch_stat｜4｜参考价报入结束｜∧fp_inst_exch_stat｜6｜市场申报｜∧"
                                 "fp_inst_exch_stat｜8｜补充申报｜∧fp_inst_exch_stat｜a｜定盘｜∧"
                                 "fp_ag_round_phase｜2｜市场申报结束｜∧fp_ag_round_phase｜4｜补充申报结束｜∧"),
                     0);
  CCodeTableMgr::Instance().LoadFromList(codes);
  CVarietyMgr::GetInstance().Reset();
  ArrayListMsg varieties(std::string("SHAU｜黄金定价｜金｜1｜1000｜100｜g｜0｜∧"), 0);
  CVarietyMgr::GetInstance().ParseList(varieties);
  CInstMgr::Instance().AddInst(Inst("SHAU", 1));
  CInstMgr::Instance().AddInst(Inst("SHAG", 2));
  CSystemParamMgr::Instance().Clear();
  GoldFpTables().Clear();
  SilverFpTables().Clear();
  GetFpSessionMgr().SetCurrentText("");
  GetFpAgSessionMgr().SetCurrentText("");
  InstallClientFixing();
}

// GoogleTest runs TearDown even after a fatal failure in SetUp, so this can follow a StartClient
// that stopped early. The windows are uninstalled first, while the menus, parameters and tables
// are still filled.
inline void StopClient() {
  UninstallClientFixing();
  platform::test::SetModalHandler({});
  SetShellMessageBoxPresenter(nullptr);
  MessageBoxStandIn::Reset();
  CMenuMgr::GetInstance().Clear();
  CSystemParamMgr::Instance().Clear();
  CVarietyMgr::GetInstance().Reset();
  GoldFpTables().Clear();
  SilverFpTables().Clear();
}

}  // namespace fixingtest

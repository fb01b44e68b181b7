#pragma once
// What the keyboard wizard's tests share: a program folder of their own
// (with the shortcut files a test writes), instruments in one market table
// handed over as the market program hands its ranges, a formula table of
// technical indicators, and a bounded wait for the list's next rows.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formulary/analysis/KeyboardList.h"
#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/LineRecords.h"
#include "formulary/engine/ValueNodes.h"
#include "platform/base/tests/temp_folder.h"
#include "platform/idtable.h"
#include "platform/winbase.h"
#include "quotation/foundation/helpers/SystemPaths.h"

namespace kwtest {

struct Instrument {
  short type;
  const char* code;
  const char* name;
  const char* abbreviation;
};

// Handles the thread's messages until done() holds or the bound has passed.
inline void PumpUntil(const std::function<bool()>& done, int seconds = 20) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    MSG msg;
    if (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    } else {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
  }
}

// Waits (bounded) until the list shows the rows of a pass after `before`.
inline void WaitForPass(CKeyboardDataList& list, int before) {
  PumpUntil([&] { return list.ShownPasses() != before; }, 10);
  EXPECT_NE(before, list.ShownPasses()) << "the list showed no rows in time";
}

class KeyboardFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    UseProgramFolder((folder_.path() + "/").c_str());
    GetSystemPath(FolderKind::Setting);  // made
  }
  void TearDown() override { ClearMap(&map_, FALSE); }

  std::string SettingFile(const char* name) { return folder_.path() + "/Setting/" + name; }
  void WriteIni(const char* file, const char* section, const char* key, const char* value) {
    ASSERT_TRUE(WritePrivateProfileStringA(section, key, value, SettingFile(file).c_str()));
  }
  // The page style of windowstyle.ini and one KeyShortCut.ini entry of it.
  void WriteShortcut(const char* key, const char* value, const char* style = "经典") {
    WriteIni("windowstyle.ini", "页面风格", "当前风格", style);
    WriteIni("KeyShortCut.ini", style, key, value);
  }

  void AddInstruments(const std::vector<Instrument>& list) {
    for (const Instrument& i : list) {
      auto stock = std::make_unique<StockUserInfo>();
      stock->codeInfo.type = i.type;
      strncpy(stock->codeInfo.code, i.code, sizeof stock->codeInfo.code);
      strncpy(stock->name, i.name, sizeof stock->name);
      strncpy(stock->pyjc, i.abbreviation, sizeof stock->pyjc);
      table_.push_back(stock.get());
      stocks_.push_back(std::move(stock));
    }
  }
  // The whole table as one range, handed over as request 0x500.
  void FeedRanges(CKeyboardDataList& list) {
    QVStockPosition range;
    range.first = 0;
    range.count = int(table_.size());
    range.table = &table_;
    std::vector<QVStockPosition*> ranges{&range, nullptr};
    KeyboardListRecord record{};
    record.ranges = platform::IdOf(&ranges);
    ExpressRequest request;
    request.Init(0x500);
    request.m_pSecond = &record;
    list.UpdateData(0x500, request);
    platform::ReleaseId(&ranges);
  }

  CExpression* AddFormula(const char* name, const char* description, int kind = KIND_TECHNICAL, DWORD style = 0) {
    auto* formula = new CExpression;
    formula->SetName(name);
    formula->SetDescription(description);
    formula->m_cKind = BYTE(kind);
    formula->AddStyle(style);
    map_.AddValue(formula->GetKey(), new CExpValue(formula));
    return formula;
  }
  CMapVariabile* Formulas() { return &map_; }

  // Hands the text over and waits (bounded) for the rows of its pass.
  static std::vector<CString> Search(CKeyboardDataList& list, const char* text) {
    const int before = list.ShownPasses();
    if (!list.SetSearchText(text)) return Texts(list);
    WaitForPass(list, before);
    return Texts(list);
  }
  static std::vector<CString> Texts(CKeyboardDataList& list) {
    std::vector<CString> texts;
    for (int i = 0; i < list.GetCount(); ++i) {
      CString text;
      list.GetText(i, text);
      texts.push_back(text);
    }
    return texts;
  }

  suitepaths::TempFolder folder_{"keyboard"};
  std::vector<std::unique_ptr<StockUserInfo>> stocks_;
  std::vector<StockUserInfo*> table_;
  CMapVariabile map_;
};

}  // namespace kwtest

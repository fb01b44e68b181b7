#pragma once
// Helpers of the alarm's tests: a host window that answers the alarm's
// "Compile Data" services from a table of stocks and records every request
// in order, the fixture of the library opened with maps of its own, and
// stocks made to order.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formulary/analysis/AlarmManager.h"
#include "formulary/analysis/AlarmSetDlg.h"
#include "formulary/engine/LineRecords.h"
#include "formulary/manager/tests/own_library.h"
#include "quotation/foundation/stocks/CodeInfo.h"

namespace alarm_test {

inline StockUserInfo MakeStock(short type, const char* code, const char* name) {
  StockUserInfo stock;
  stock.codeInfo.type = type;
  memset(stock.codeInfo.code, 0, sizeof stock.codeInfo.code);
  memcpy(stock.codeInfo.code, code, std::min<size_t>(strlen(code), 6));
  memset(stock.name, 0, sizeof stock.name);
  memcpy(stock.name, name, std::min<size_t>(strlen(name), sizeof stock.name));
  return stock;
}

inline std::string KeyOf(const CodeInfo& code) { return std::string(reinterpret_cast<const char*>(&code), 8); }

// The host: stocks by their key (19), the page's selection (32), the
// blocks (24, 30, 31); every request is kept as (code, argument).
class AlarmHost : public CWnd {
 public:
  AlarmHost() { CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0); }
  ~AlarmHost() override { DestroyWindow(); }
  void Know(StockUserInfo& stock) { stocks[KeyOf(stock.codeInfo)] = &stock; }
  // The codes asked for, in order, leaving out the lookups (19).
  std::vector<WPARAM> Codes() const {
    std::vector<WPARAM> codes;
    for (auto& call : calls)
      if (call.first != 19) codes.push_back(call.first);
    return codes;
  }

  std::map<std::string, StockUserInfo*> stocks;
  std::vector<StockUserInfo*> selected;
  std::map<std::string, std::vector<StockUserInfo*>> blocks;
  std::vector<std::pair<WPARAM, LPARAM>> calls;
  std::vector<CodeInfo> shown;  // "Compile Drag Data" with one instrument
  // Answer of 25 (0: started).
  LRESULT startAnswer = 0;
  std::function<void(WPARAM, LPARAM)> onRequest;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == RegisteredMessage(MessageId::CompileDragData) && lParam) {
      const auto* drag = reinterpret_cast<const CompileDragData*>(lParam);
      CodeInfo code;
      memcpy(&code, drag->m_nValues, sizeof code);
      shown.push_back(code);
      return 0;
    }
    if (message != RegisteredMessage(MessageId::CompileData)) return CWnd::WindowProc(message, wParam, lParam);
    calls.emplace_back(wParam, lParam);
    if (onRequest) onRequest(wParam, lParam);
    switch (wParam) {
      case 19: {
        auto found = stocks.find(KeyOf(*reinterpret_cast<const CodeInfo*>(lParam)));
        return found == stocks.end() ? 0 : reinterpret_cast<LRESULT>(found->second);
      }
      case 24: {
        static CStringArray names;
        names.RemoveAll();
        for (auto& block : blocks) names.Add(block.first.c_str());
        ::SendMessage(reinterpret_cast<HWND>(lParam), RegisteredMessage(MessageId::CompileData), 0,
                      reinterpret_cast<LPARAM>(&names));
        return names.GetSize();
      }
      case 25:
        return startAnswer;
      case 30: {
        const auto* request = reinterpret_cast<const AlarmBlockRequest*>(lParam);
        auto found = blocks.find(request->name);
        if (found == blocks.end() || found->second.size() > request->stocks->size()) return 0;
        std::copy(found->second.begin(), found->second.end(), request->stocks->begin());
        return 1;
      }
      case 31: {
        auto found = blocks.find(reinterpret_cast<const char*>(lParam));
        return found == blocks.end() ? 0 : static_cast<LRESULT>(found->second.size());
      }
      case 32:
        if (lParam != -1 && !selected.empty())
          ::SendMessage(reinterpret_cast<HWND>(lParam), RegisteredMessage(MessageId::CompileData), 0,
                        reinterpret_cast<LPARAM>(&selected));
        return static_cast<LRESULT>(selected.size());
      default:
        return 0;
    }
  }
};

// The library opened with maps of its own over a scratch Setting folder,
// the host above as its host window, message boxes answered OK and kept.
class AlarmTest : public OwnLibraryTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenOwnLibrary("alarm"));
    RecordBoxes();
    Library().hostWindow = host.GetSafeHwnd();
    AlarmCalcPeriod = kDefaultAlarmPeriod;
    AlarmRunning = 0;
  }
  void TearDown() override {
    OwnLibraryTest::CloseOwnLibrary();
    Library().hostWindow = nullptr;
    AlarmRunning = 0;
    OwnLibraryTest::ReleaseOwnLibrary();
  }
  std::string Setting(const char* name) const { return folder_ + "/" + name; }

  AlarmHost host;
};

// Runs the steps at the modal loops' idle times, one each; a step that
// leaves the dialog open posts WM_NULL so that the next one comes.
inline void Steps(std::vector<std::function<void(HWND)>> steps) {
  auto next = std::make_shared<size_t>(0);
  platform::test::SetModalHandler([steps, next](HWND modal) {
    if (!modal || *next >= steps.size()) return;
    steps[(*next)++](modal);
    if (IsWindow(modal)) PostMessage(modal, WM_NULL, 0, 0);
  });
}

inline std::string ReadFile(const std::string& path) {
  std::string bytes;
  if (FILE* in = fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, got);
    fclose(in);
  }
  return bytes;
}

inline std::string ItemText(CListCtrl& list, int row, int column) {
  return std::string((LPCSTR)list.GetItemText(row, column));
}

}  // namespace alarm_test

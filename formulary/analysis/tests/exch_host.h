#pragma once
// The market program as the trade-system evaluation sees it, for the
// evaluation's tests: a host window that answers the evaluation's requests
// (stocks by code, the price unit, the active view's stock, its data
// service) from the stocks a test adds, and records what was asked; its
// data service answers the formula's lines by line name and the day bars
// on the worker's thread; and a bounded wait that handles the messages.
// A test adds its stocks before the run.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "formulary/analysis/ExchCalcMain.h"
#include "formulary/analysis/ExchResource.h"
#include "formulary/analysis/tests/support.h"
#include "quotation/foundation/config/RegisteredMessages.h"

namespace exch_host_support {

constexpr int kExchUnit = 1000;  // prices in thousandths

// The host's request for the stock of the active view, and the keyboard
// wizard's offer of a key.
constexpr WPARAM kHostActiveStock = 71;
constexpr WPARAM kHostKeyboardOffer = 23;

struct ExchStock {
  StockUserInfo info;
  std::vector<StockDay> bars;
  std::map<std::string, std::vector<double>> lines;  // by line name; "" the first line
};

using kwtest::PumpUntil;

class ExchTestHost : public CWnd {
 public:
  ExchTestHost() { CreateEx(0, AfxRegisterWndClass(0), "exch host", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0); }
  ~ExchTestHost() override { DestroyWindow(); }

  // A stock without bars; the name defaults to "股" and the code.
  ExchStock& Add(const char* code, const char* name = nullptr, short type = 0x1101) {
    ExchStock& stock = stocks_[code];
    if (std::find(order_.begin(), order_.end(), code) == order_.end()) order_.push_back(code);
    stock.info.codeInfo.type = type;
    memcpy(stock.info.codeInfo.code, code, 6);
    if (name) strncpy(stock.info.name, name, sizeof stock.info.name - 1);
    else snprintf(stock.info.name, sizeof stock.info.name, "股%s", code);
    return stock;
  }
  // A stock whose day bars close at `closes`, a day apart from `firstDate`.
  ExchStock& Add(const char* code, const std::vector<double>& closes, int firstDate = 20240102) {
    ExchStock& stock = Add(code);
    SetCloses(stock, closes, firstDate);
    return stock;
  }
  static void SetCloses(ExchStock& stock, const std::vector<double>& closes, int firstDate = 20240102) {
    stock.bars.clear();
    for (size_t i = 0; i < closes.size(); i++) {
      StockDay bar{};
      bar.m_lDate = firstDate + (int)i;
      bar.m_lClosePrice = (int)(closes[i] * kExchUnit + 0.5);
      bar.m_lMaxPrice = bar.m_lClosePrice + 100;
      bar.m_lMinPrice = bar.m_lClosePrice - 100;
      stock.bars.push_back(bar);
    }
  }
  ExchStock& Stock(const char* code) { return stocks_[code]; }
  StockUserInfo* Info(const char* code) { return &stocks_[code].info; }
  // The stock added first (the market program's default stock).
  StockUserInfo* First() { return order_.empty() ? nullptr : &stocks_[order_.front()].info; }

  std::vector<std::string> calcs;    // the codes of every calculation request, "?" for an unknown one
  StockUserInfo* current = nullptr;  // the stock of the active view
  int keyboardOffers = 0;
  // Called on each calculation request, on the thread that asks (the
  // worker's), before its answer.
  std::function<void(const indicators::ExchCalcRequest&)> onCalc;
  // Without it the host has no data service to hand over.
  bool offerData = true;
  // The threads the data service was asked on, and the requests that came
  // to the window (wParam) while a run was going.
  std::vector<std::thread::id> dataThreads;
  std::vector<WPARAM> asked;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != RegisteredMessage(MessageId::CompileData)) return CWnd::WindowProc(message, wParam, lParam);
    asked.push_back(wParam);
    switch (wParam) {
      case EXCH_HOST_DATA_SERVICE:
        return offerData ? reinterpret_cast<LRESULT>(&data_) : 0;
      case EXCH_HOST_STOCK_OF_CODE: {
        ExchStock* stock = Find(reinterpret_cast<const CodeInfo*>(lParam));
        return reinterpret_cast<LRESULT>(stock ? &stock->info : nullptr);
      }
      case EXCH_HOST_CALC:
        return Calc(*reinterpret_cast<indicators::ExchCalcRequest*>(lParam));
      case HOST_DAY_HISTORY: {
        ExchStock* stock = Find(&reinterpret_cast<const StockRecord*>(lParam)->m_code);
        if (!stock) return 0;
        list_.m_pBars = stock->bars.data();
        list_.m_nCount = (int)stock->bars.size();
        return reinterpret_cast<LRESULT>(&list_);
      }
      case kHostActiveStock:
        return reinterpret_cast<LRESULT>(current);
      case kHostKeyboardOffer:
        ++keyboardOffers;
        return 0;
      case EXCH_HOST_CODE_PRICE_UNIT:
      case EXCH_HOST_KIND_PRICE_UNIT:
        return kExchUnit;
      default:
        return 0;
    }
  }

 private:
  ExchStock* Find(const CodeInfo* code) {
    if (!code) return nullptr;
    auto found = stocks_.find(std::string(code->code, strnlen(code->code, 6)));
    return found == stocks_.end() ? nullptr : &found->second;
  }
  class Data : public indicators::ExchDataService {
   public:
    explicit Data(ExchTestHost& host) : host_(host) {}
    int Calc(indicators::ExchCalcRequest& request) override {
      std::lock_guard<std::mutex> lock(host_.mutex_);
      host_.dataThreads.push_back(std::this_thread::get_id());
      return (int)host_.Calc(request);
    }
    bool DayHistory(const CodeInfo& code, std::vector<uint8_t>& bars) override {
      std::lock_guard<std::mutex> lock(host_.mutex_);
      host_.dataThreads.push_back(std::this_thread::get_id());
      ExchStock* stock = host_.Find(&code);
      if (!stock || stock->bars.empty()) return false;
      const auto* bytes = reinterpret_cast<const uint8_t*>(stock->bars.data());
      bars.assign(bytes, bytes + stock->bars.size() * sizeof(StockDay));
      return true;
    }

   private:
    ExchTestHost& host_;
  };

  // The formula's lines of the request's dates: 100 without bars in them,
  // 103 when the first line is not there, 1 when the lines do not fit.
  LRESULT Calc(indicators::ExchCalcRequest& request) {
    ExchStock* stock = Find(request.code);
    calcs.push_back(stock ? std::string(request.code->code, strnlen(request.code->code, 6)) : "?");
    if (onCalc) onCalc(request);
    if (!stock || stock->bars.empty()) return 100;
    size_t start = 0;
    while (start < stock->bars.size() && stock->bars[start].m_lDate < request.startDate) start++;
    size_t end = start;
    while (end < stock->bars.size() && stock->bars[end].m_lDate <= request.endDate) end++;
    if (start >= end) return 100;
    request.firstDate = stock->bars[start].m_lDate;
    for (int line = 0; line < 3; line++) {
      const std::string name = request.lineNames[line].GetString();
      if (line > 0 && name.empty()) continue;
      auto values = stock->lines.find(name);
      if (values == stock->lines.end()) {
        if (line == 0) return 103;
        continue;
      }
      indicators::ExchCalcResultLine& out = request.results[line];
      const int count = (int)std::min(end, values->second.size()) - (int)start;
      if (count < 0 || count > out.capacity) return 1;
      for (int i = 0; i < count; i++) out.values[i].m_dValue = values->second[start + i];
      out.count = count;
    }
    return 0;
  }
  std::map<std::string, ExchStock> stocks_;
  std::vector<std::string> order_;
  StockDayList list_{};
  std::mutex mutex_;
  Data data_{*this};
};

}  // namespace exch_host_support

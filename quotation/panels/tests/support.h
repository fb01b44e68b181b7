#pragma once
// Helpers of the panels' tests: a visible host window, a program folder of
// its own and a market whose stocks the program's lookups know.
#include <afxwin.h>
#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "quotation/foundation/tests/test_market.h"

// A visible top-level window, 400 by 400.
class HostWindow : public CWnd {
 public:
  HostWindow();
  ~HostWindow() override;
};

// Points the program folder at a fresh temporary folder.
class PanelsProgramFolder {
 public:
  PanelsProgramFolder();
  ~PanelsProgramFolder();
  std::string native;
};

// Markets of the panels' tests give their prices in hundredths.
using quotetests::TestMarket;

// The simulated quote server on loopback with the data files given (name,
// text), and the program's quote session logged in to it through the quote
// communication library loaded beside the test program. Answers reach the
// windows added as receivers. Start reports why it failed.
class LiveQuotes {
 public:
  LiveQuotes();
  ~LiveQuotes();
  bool Start(const PanelsProgramFolder& folder, const std::vector<std::pair<std::string, std::string>>& files,
             int trendPoints, std::string* why);
  // Sends one packet on the session; false when it did not go.
  bool Send(const std::vector<uint8_t>& packet);
  void AddReceiver(HWND window);
  void RemoveReceiver(HWND window);
  std::string ServerLog() const;
  // Dispatches messages until `done` or 30 seconds; `done` at the end.
  static bool Pump(const std::function<bool()>& done);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

#pragma once
// Helpers of the panels' tests: a visible host window, a program folder of
// its own and a market whose stocks the program's lookups know.
#include <afxwin.h>
#include <stdint.h>

#include <string>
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

#pragma once
// Helpers of the panels' tests: a visible host window, a program folder of
// its own and a market whose stocks the program's lookups know.
#include <afxwin.h>
#include <stdint.h>

#include <string>
#include <vector>

// A visible top-level window, 400 by 400.
class HostWindow : public CWnd {
 public:
  HostWindow();
  ~HostWindow() override;
};

// Points the program folder at a fresh temporary folder.
class TempProgramFolder {
 public:
  TempProgramFolder();
  ~TempProgramFolder();
  std::string native;
};

// One market of one kind with the stocks given (price unit 100); every
// market is removed with the object.
class TestMarket {
 public:
  TestMarket(uint16_t kind, const std::vector<const char*>& codes);
  ~TestMarket();
};

#pragma once
// Test control of the column caption dialog's stand-in: the answer and the
// caption it gives, and what it was shown.
#include <string>

struct ListColumnDlgControl {
  // The result DoModal returns (IDCANCEL until set) and the caption it
  // leaves on IDOK.
  static void SetAnswer(int result, const std::string& caption);
  static int Calls();
  static std::string LastShownCaption();
  static void Reset();
};

#pragma once
// Test control of the account services' stand-in: the answer of each
// account-opening page and of the forgotten-password dialog, and what ran.
#include <vector>

struct AccountServicesControl {
  // The answer of every page (IDCANCEL for pages beyond the list).
  static void SetPageAnswers(const std::vector<int>& answers);
  static std::vector<int> PagesRun();
  static int ResetPasswordRuns();
  static void Reset();
};

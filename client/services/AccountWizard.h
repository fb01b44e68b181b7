#pragma once
// The account-opening wizard's chain: each page runs modally, the next one
// only when the page before it reports that it passed. The field map is
// cleared before the first page and after the last.
#include <functional>
#include <vector>

class CWnd;

// A page run: true when it passed.
using WizardStep = std::function<bool()>;
// Runs the steps in order; the number that passed.
int RunWizardChain(const std::vector<WizardStep>& steps);

// "确定取消开户？": true when the customer confirms (Yes). `owner` may be null.
bool AskCancelOpening(CWnd* owner);

// Installs the wizard as the login window's account opening.
void InstallAccountServicesWindows();

// Installs the analysis tools' openers while the library loads.
#include "formulary/analysis/AnalysisStartup.h"

#include "formulary/analysis/AlarmOpeners.h"
#include "formulary/analysis/ExchOpeners.h"
#include "formulary/analysis/KeyboardWizardWnd.h"
#include "formulary/analysis/SelectOpeners.h"
#include "formulary/manager/AnalysisTools.h"

// Runs the keyboard wizard, selection, alarm and evaluation installers in turn, called from the
// constructor of a static object below.
void InstallAnalysisTools() {
  InstallKeyboardWizardFactory(MakeKeyboardWizard);
  InstallSelectionTools();
  InstallAlarmOpeners();
  InstallEvaluationOpeners();
}

namespace {

// Static initialization constructs the one instance, so no caller is needed.
struct InstallAtLoad {
  InstallAtLoad() { InstallAnalysisTools(); }
} installAtLoad;

}  // namespace

// Vantor1: the first-stage updater with its update dialog.
#include <afxcmn.h>
#include <afxwin.h>

#include "MainDlg.h"
#include "UpdateHelpers.h"

namespace {
// Does the program's whole work inside InitInstance: RunFirstStage gets the raw command line, and
// returning FALSE skips the message loop and goes on to ExitInstance. That removes the temporary
// folder if one is set, logs the exit and ends the helper library that main started.
class CVantor1App : public CWinApp {
 public:
  BOOL InitInstance() override {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    AfxInitRichEdit2();
    RunFirstStage(GetCommandLineA());
    return FALSE;  // the program ends; ExitInstance runs
  }
  int ExitInstance() override {
    if (TempUpdateFolder[0] && !DeleteTree(TempUpdateFolder, kDeleteFolder))
      UpdateLog.Write(LOG_ABNORMAL, "清理临时目录 %s 失败", TempUpdateFolder);
    UpdateLog.Write(LOG_NORMAL, "Vantor1.exe 退出!");
    int code = CWinApp::ExitInstance();
    ShutdownHelperLibrary();
    return code;
  }
};

CVantor1App theApp;
}  // namespace

int main() {
  // Must precede AfxWinMain, which runs both InitInstance and ExitInstance before it returns.
  InitHelperLibrary();
  return AfxWinMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWNORMAL);
}
